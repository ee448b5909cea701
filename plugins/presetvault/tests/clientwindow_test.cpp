// The storage's client window without a display: the window object and its locked patcher, the
// rows of the client tree in hierarchical and flat mode, the cells' texts, values, menus and
// components, the edits, and the window's life (closing by message, by the user, with the
// storage) and its rectangle.
#include <algorithm>
#include <cstring>
#include <string>

#include "window_fixture.h"

namespace pvtest {
namespace {

class ClientWindow : public WindowFixture {
 protected:
  // The storage of the fixture with its client window open.
  t_pattrstorage *opened(const char *file) {
    p_ = loaded(file);
    t_pattrstorage *x = storages(p_).at(0);
    send(x, "clientwindow");
    run();
    return x;
  }
  t_object *p_ = nullptr;
};

TEST_F(ClientWindow, OneWindowALockedPatcherWithTheClientBox) {
  t_pattrstorage *x = opened("tree.yolpat");
  t_pattrwin *w = cwin(x);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(object_classname(w), gensym("pattrwin_cwin"));
  ASSERT_NE(w->patcher, nullptr);
  EXPECT_STREQ(object_attr_getsym(w->patcher, gensym("title"))->s_name, "Client Objects [pv]");
  EXPECT_EQ(object_attr_getlong(w->patcher, gensym("locked")), 1);
  EXPECT_EQ(object_attr_getsym(w->patcher, gensym("toolbarid")), gensym(""));
  ASSERT_NE(w->viewer, nullptr);
  EXPECT_EQ(object_classname(w->viewer), gensym("pattrwin_client"));
  EXPECT_EQ(reinterpret_cast<t_pattrwin_client *>(w->viewer)->owner, x);
  EXPECT_EQ(object_method(x, gensym("clientwindow_get")), w);
  t_object *viewer = nullptr;
  object_method(w, gensym("getviewer"), &viewer);
  EXPECT_EQ(viewer, w->viewer);
  t_object *d = dv(w);
  EXPECT_EQ(columns(d), (Lines{"active:", "name:Name", "priority:Priority", "interp:Interp",
                               "interp_arg:", "data:Data"}));
  EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(d, gensym("name"))), 120);
  EXPECT_EQ(jcolumn_getmaxwidth(jdataview_getnamedcolumn(d, gensym("name"))), 768);

  // A second "clientwindow" (or a double click) only brings it to the front.
  send(x, "clientwindow");
  object_method(x, gensym("dblclick"));
  EXPECT_EQ(cwin(x), w);

  // Every command the patcher view asks its owner about is disabled, and reported as handled.
  t_atom_long handled = 0;
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(w, gensym("updatecommand"), gensym("cut"), &handled)),
            0);
  EXPECT_EQ(handled, 1);

  send(x, "client_close");
  EXPECT_EQ(cwin(x), nullptr);
  send(x, "client_close");  // nothing to close
}

TEST_F(ClientWindow, RowsFollowTheHierarchyOrLongNamesWhenFlat) {
  t_pattrstorage *x = opened("tree.yolpat");
  t_object *d = dv(cwin(x));
  EXPECT_EQ(column(d, "name"),
            (Lines{"gain", "voice", "gain @15", "synth", "osc @15", "freq @30", "mixer", "level @15"}));
  for (const char *c : {"active", "name", "priority", "interp", "data", "interp_arg"})
    EXPECT_EQ(jcolumn_getsortable(jdataview_getnamedcolumn(d, gensym(c))), 0) << c;

  send(x, "flat 1");
  EXPECT_EQ(column(d, "name"), (Lines{"gain", "voice::gain", "synth::osc::freq", "mixer::level"}));
  for (const char *c : {"active", "name", "priority", "interp", "data"})
    EXPECT_EQ(jcolumn_getsortable(jdataview_getnamedcolumn(d, gensym(c))), 1) << c;
  EXPECT_EQ(jcolumn_getsortable(jdataview_getnamedcolumn(d, gensym("interp_arg"))), 0);

  // Any non-zero value is flat; an empty value changes nothing.
  send(x, "flat -1");
  EXPECT_EQ(x->flat, 1);
  object_attr_setvalueof(reinterpret_cast<t_object *>(x), gensym("flat"), 0, nullptr);
  EXPECT_EQ(x->flat, 1);
  send(x, "flat 0");
  EXPECT_EQ(nrows(d), 8);

  // Lower priorities come first at their level, equal ones keep their order.
  send(x, "priority voice::gain -1");
  send(x, "priority gain 3");
  run();
  EXPECT_EQ(column(d, "name"),
            (Lines{"voice", "gain @15", "synth", "osc @15", "freq @30", "mixer", "level @15", "gain"}));
}

TEST_F(ClientWindow, CellsShowTheClientsSettingsAndValues) {
  t_pattrstorage *x = opened("clients.yolpat");
  t_object *d = dv(cwin(x));
  void *foo = row_of(x, d, "foo");
  void *voice = row_of(x, d, "voice");
  ASSERT_TRUE(foo && voice);
  struct Case {
    const char *message, *interp, *arg, *value;
  } cases[] = {
      {"interp foo off", "none", "", "0"},
      {"interp foo linear", "linear", "", "1"},
      {"interp foo thresh 0.25", "threshold", "0.25", "2"},
      {"interp foo ithresh", "inverted threshold", "0.50", "3"},
      {"interp foo pow 2", "power curve", "2.00", "0"},  // not in the menu: its index is "none"'s
      {"interp foo exp", "exponential curve", "1.00", "4"},
      {"interp foo table curve", "table", "curve", "5"},
  };
  for (const Case &c : cases) {
    send(x, c.message);
    EXPECT_EQ(text(d, "interp", foo), c.interp) << c.message;
    EXPECT_EQ(text(d, "interp_arg", foo), c.arg) << c.message;
    EXPECT_EQ(value_of(d, "interp", foo), c.value) << c.message;
  }
  EXPECT_EQ(value_of(d, "interp_arg", foo), "curve");

  send(obj(p_, "foo"), "list 1.5 x 2");
  EXPECT_EQ(text(d, "data", foo), "1.5 x 2");
  EXPECT_EQ(value_of(d, "data", foo), "1.5f x 2");
  send(x, "priority foo 7");
  EXPECT_EQ(text(d, "priority", foo), "7");
  EXPECT_EQ(value_of(d, "priority", foo), "7");
  EXPECT_EQ(value_of(d, "active", foo), "1");
  EXPECT_EQ(value_of(d, "name", foo), "(untouched)");

  // A container row shows its priority only when it is not 0, and no interpolation.
  EXPECT_EQ(text(d, "priority", voice), "");
  send(x, "priority voice 2");
  EXPECT_EQ(text(d, "priority", voice), "2");
  EXPECT_EQ(text(d, "interp", voice), "");
  EXPECT_EQ(text(d, "data", voice), "");
  EXPECT_EQ(value_of(d, "interp", voice), "255");
  EXPECT_EQ(value_of(d, "interp_arg", voice), "(untouched)");

  // An alias follows the name; a value text is cut to 255 characters.
  send(x, "alias foo f");
  EXPECT_EQ(text(d, "name", foo), "foo (f)");
  std::string many = "list";
  for (int i = 0; i < 20; ++i) many += " abcdefghijklmnopqrs";
  send(obj(p_, "foo"), many);
  EXPECT_EQ(text(d, "data", foo), many.substr(5, 255));
  // No text is longer than the room the view gives, and nothing is written past it.
  char small[8];
  for (const char *c : {"data", "name", "interp"}) {
    std::memset(small, 'x', sizeof small);
    jdataview_getcelltext(d, gensym(c), foo, small, 4);
    EXPECT_EQ(small[4], 'x') << c;
    EXPECT_EQ(std::strlen(small), 3u) << c;
  }

  // The interpolation menu: six modes, all enabled, power curve left out.
  t_atom av[16];
  t_atom_long ac = 16;
  char *enabled = nullptr;
  jdataview_getcellmenu(d, gensym("interp"), foo, &ac, av, &enabled);
  ASSERT_EQ(ac, 6);
  Lines items;
  for (t_atom_long i = 0; i < ac; ++i) items.push_back(atom_getsym(av + i)->s_name);
  EXPECT_EQ(items,
            (Lines{"none", "linear", "threshold", "inverted threshold", "exponential curve", "table"}));
  ASSERT_NE(enabled, nullptr);
  EXPECT_EQ(std::string(enabled, 6), std::string(6, '\1'));
  sysmem_freeptr(enabled);
  // Less room than six items: no more than the room is written.
  ac = 2;
  jdataview_getcellmenu(d, gensym("interp"), foo, &ac, av, &enabled);
  EXPECT_EQ(ac, 2);
  sysmem_freeptr(enabled);
}

TEST_F(ClientWindow, EditsReachTheStorageOrTheItem) {
  t_pattrstorage *x = opened("clients.yolpat");
  t_object *d = dv(cwin(x));
  void *foo = row_of(x, d, "foo");
  t_pattritem *it = item(x, "foo");
  ASSERT_TRUE(foo && it);

  edit_long(d, "active", foo, 0);
  EXPECT_EQ(it->active, 0);
  jdataview_setcellvalue(d, gensym("active"), foo, 0, nullptr);  // no atom: 0
  EXPECT_EQ(it->active, 0);
  edit(d, "priority", foo, "4");
  EXPECT_EQ(it->priority, 4);

  // The menu delivers an index: "table" is mode 6, whose argument is a table name.
  edit_long(d, "interp", foo, 5);
  EXPECT_EQ(it->interp, 6);
  EXPECT_EQ(text(d, "interp_arg", foo), "");
  edit(d, "interp_arg", foo, "ramp");
  EXPECT_EQ(text(d, "interp_arg", foo), "ramp");
  edit_long(d, "interp", foo, 2);
  edit(d, "interp_arg", foo, "0.75");
  EXPECT_FLOAT_EQ(it->interp_arg, 0.75f);
  // In mode 1 the argument cell takes nothing; an index past the menu is "none".
  edit_long(d, "interp", foo, 1);
  edit(d, "interp_arg", foo, "0.1");
  EXPECT_FLOAT_EQ(it->interp_arg, 0.75f);
  edit_long(d, "interp", foo, 9);
  EXPECT_EQ(it->interp, 0);

  // The value goes to the client, also to one whose name begins with "get" (which as a message to
  // the storage would read a value instead).
  edit(d, "data", foo, "12");
  EXPECT_EQ(value(obj(p_, "foo")), "12");
  EXPECT_EQ(text(d, "data", foo), "12");
  ASSERT_NE(newobject_sprintf(p_, "@yolclass newobj @text \"pattr getfoo\" @patching_rect 200 200 80 20"),
            nullptr);
  send(x, "greedy 0");
  run();
  void *getfoo = row_of(x, d, "getfoo");
  ASSERT_NE(getfoo, nullptr);
  console.clear();
  edit(d, "data", getfoo, "7");
  EXPECT_EQ(value(obj(p_, "getfoo")), "7");
  EXPECT_EQ(value(obj(p_, "foo")), "12");
  EXPECT_EQ(out("pv"), Lines{}) << "nothing is read out";

  EXPECT_EQ(component(d, "active", foo), std::make_pair(t_atom_long{1}, t_atom_long{0}));
  EXPECT_EQ(component(d, "priority", foo), std::make_pair(t_atom_long{2}, t_atom_long{0}));
  EXPECT_EQ(component(d, "interp", foo), std::make_pair(t_atom_long{5}, t_atom_long{1}));
  EXPECT_EQ(component(d, "data", foo), std::make_pair(t_atom_long{2}, t_atom_long{0}));
}

TEST_F(ClientWindow, AutopattrRowsShowOnlyWhenAskedAndArePlainWhenFlat) {
  t_pattrstorage *x = opened("autopattr.yolpat");
  t_object *d = dv(cwin(x));
  // The autopattr's clients a and b: no row of the autopattr "ap", and no extra indentation, until
  // "autopattr_vis" shows it above them.
  EXPECT_EQ(column(d, "name"), (Lines{"voice", "a @15", "b @15", "solo @15"}));
  send(x, "autopattr_vis 1");
  run();
  EXPECT_EQ(column(d, "name"), (Lines{"voice", "ap @15", "a @30", "b @30", "solo @15"}));
  send(x, "flat 1");
  run();
  t_pattritem *ap = nullptr;
  for (t_atom_long i = 0; i < nrows(d); ++i)
    if (static_cast<t_pattritem *>(row(d, i))->isautopattr) ap = static_cast<t_pattritem *>(row(d, i));
  ASSERT_NE(ap, nullptr) << ::testing::PrintToString(column(d, "name"));
  EXPECT_EQ(component(d, "data", ap).first, 0);
  EXPECT_EQ(component(d, "priority", ap).first, 0);
  EXPECT_EQ(component(d, "active", ap).first, 1);
  send(x, "autopattr_vis 0");
  run();
  EXPECT_EQ(jdataview_row2id(d, ap), -1);
}

TEST_F(ClientWindow, HeaderClues) {
  t_pattrstorage *x = opened("alone.yolpat");
  t_object *d = dv(cwin(x));
  ASSERT_NE(d, nullptr);
  char *title = nullptr, *body = nullptr;
  char flag = 0;
  object_method(cwin(x)->viewer, gensym("columnclue"), jdataview_getnamedcolumn(d, gensym("interp_arg")), 0,
                &title, &body, &flag);
  ASSERT_TRUE(title && body);
  EXPECT_EQ(std::string(title), "Interpolation Extra Data");
  EXPECT_EQ(std::string(body), "Additional data used by some interpolation modes.");
  EXPECT_EQ(flag, 0);
}

// ---- Life and rectangle ----

TEST_F(ClientWindow, ClosedByTheUserTheWindowGoesOnceAndTheStorageForgetsIt) {
  t_pattrstorage *x = opened("tree.yolpat");
  t_pattrwin *w = cwin(x);
  ASSERT_NE(w, nullptr);
  // The user's close frees the window's patcher; the window goes with it, and nothing frees the
  // patcher again.
  object_free(w->patcher);
  EXPECT_EQ(cwin(x), nullptr);
  send(x, "client_close");
  // A later change of the tree reaches no window.
  send(x, "flat 1");
  send(x, "clientwindow");
  ASSERT_NE(cwin(x), nullptr);
  EXPECT_EQ(nrows(dv(cwin(x))), 4);
}

// A client that goes leaves the rows at once, so that a purge that frees its item leaves none
// behind; other rebuilds wait for the next main pass.
TEST_F(ClientWindow, AClientThatGoesLeavesTheRowsAtOnce) {
  t_pattrstorage *x = opened("clients.yolpat");
  t_object *d = dv(cwin(x));
  ASSERT_NE(row_of(x, d, "bar"), nullptr);
  const t_atom_long before = nrows(d);
  object_free(box(p_, "bar"));
  EXPECT_EQ(nrows(d), before - 1);
  send(x, "purge");
  const Lines names = column(d, "name");
  EXPECT_EQ(std::find(names.begin(), names.end(), "bar"), names.end());
  send(x, "greedy 0");  // every client registers again: the rows are made once, on the next pass
  run(1);
  EXPECT_EQ(nrows(d), before - 1);
  EXPECT_NE(row_of(x, d, "foo"), nullptr);
}

TEST_F(ClientWindow, FreeingTheStorageClosesBothWindows) {
  t_object *p = loaded("tree.yolpat");
  t_pattrstorage *x = storages(p).at(0);
  send(x, "clientwindow");
  send(x, "storagewindow");
  ASSERT_TRUE(cwin(x) && swin(x));
  std::vector<std::string> heard;
  auto *l = static_cast<Listener *>(object_alloc(listener_class()));
  l->heard = &heard;
  object_attach_byptr_register(l, cwin(x)->patcher, CLASS_NOBOX);
  object_free(box(p, "pv"));
  EXPECT_NE(std::find(heard.begin(), heard.end(), "free"), heard.end());
  object_free(l);
}

TEST_F(ClientWindow, TheRectangleAttributeIsLeftTopRightBottomAndShared) {
  t_pattrstorage *x = opened("two.yolpat");
  send(x, "client_close");
  send(x, "client_rect 50 50 400 500");
  EXPECT_EQ(rect(x, "client_rect"), (std::vector<t_atom_long>{50, 50, 400, 500}));
  send(x, "client_rect 1 2 3");  // fewer than four: nothing
  EXPECT_EQ(rect(x, "client_rect"), (std::vector<t_atom_long>{50, 50, 400, 500}));
  // A rectangle without width or height (as a patcher file may hold) changes nothing either; one
  // too large for a window is cut to what a window can take.
  for (const char *none :
       {"client_rect 500 500 100 100", "client_rect 10 10 10 300", "client_rect 0 0 300 -5"}) {
    send(x, none);
    EXPECT_EQ(rect(x, "client_rect"), (std::vector<t_atom_long>{50, 50, 400, 500})) << none;
  }
  send(x, "client_rect -100000000 20 100000000 30");
  EXPECT_EQ(rect(x, "client_rect"), (std::vector<t_atom_long>{-16384, 20, -16384 + 8192, 30}));
  send(x, "client_rect 50 50 400 500");
  send(x, "clientwindow");
  ASSERT_NE(cwin(x), nullptr);
  EXPECT_EQ(defrect(cwin(x)), (std::vector<double>{50, 50, 350, 450}));
  // Another storage's next client window opens there too; the storage window has its own.
  t_pattrstorage *other = storages(p_).at(1);
  send(other, "clientwindow");
  ASSERT_NE(cwin(other), nullptr);
  EXPECT_EQ(defrect(cwin(other)), (std::vector<double>{50, 50, 350, 450}));
  send(other, "storage_rect 600 50 1000 550");
  send(other, "storagewindow");
  ASSERT_NE(swin(other), nullptr);
  EXPECT_EQ(defrect(swin(other)), (std::vector<double>{600, 50, 400, 500}));
  EXPECT_EQ(rect(x, "storage_rect"), (std::vector<t_atom_long>{600, 50, 1000, 550}));

  // Saved with the patcher, the rectangle is where the next window opens once the patcher loads.
  t_dictionary *saved = dictionary_new();
  jpatcher_appendtodictionary(p_, saved);
  send(x, "client_rect 0 0 10 10");
  t_dictionary *pd = nullptr;
  dictionary_getdictionary(saved, gensym("patcher"), reinterpret_cast<t_object **>(&pd));
  t_atom a;
  atom_setobj(&a, pd);
  auto *copy = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
  ASSERT_NE(copy, nullptr);
  owned_.push_back(copy);
  freeobject(reinterpret_cast<t_object *>(saved));
  EXPECT_EQ(rect(x, "client_rect"), (std::vector<t_atom_long>{50, 50, 400, 500}));
}

}  // namespace
}  // namespace pvtest
