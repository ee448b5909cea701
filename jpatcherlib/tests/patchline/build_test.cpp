// Building inside a patcher from descriptions: boxes and placeholders from box entries, pastes of
// whole patcher dictionaries with their ids remapped, the paste offset, names and ids, closing an
// older-format patcher, replacing a box, and the loadbang and closebang passes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cords_fixture.h"
#include "obj/mess_internal.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_fontinfo.h"
#include "yol/ext_loader.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_sched.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcher_api.h"

namespace {

using V = std::vector<std::string>;

class BuildTest : public cordstest::CordsFixture {
 protected:
  // A patcher dictionary {"patcher": {"boxes": [...], "lines": [...]}}, freed at the end with its entries.
  t_dictionary *patcher_dict(std::vector<t_dictionary *> boxes, std::vector<t_dictionary *> lines) {
    auto array = [](std::vector<t_dictionary *> &v) {
      std::vector<t_atom> a(v.size());
      for (size_t i = 0; i < v.size(); ++i) atom_setobj(&a[i], v[i]);
      return a;
    };
    t_dictionary *pd = dictionary_new();
    std::vector<t_atom> b = array(boxes), l = array(lines);
    dictionary_appendatoms(pd, gensym("boxes"), static_cast<t_atom_long>(b.size()), b.data());
    dictionary_appendatoms(pd, gensym("lines"), static_cast<t_atom_long>(l.size()), l.data());
    t_dictionary *d = dictionary_new();
    dictionary_appenddictionary(d, gensym("patcher"), reinterpret_cast<t_object *>(pd));
    owned_.push_back(d);  // the entries go with it
    return d;
  }
  void TearDown() override {
    cordstest::CordsFixture::TearDown();
    for (t_dictionary *d : owned_) object_free(d);
    owned_.clear();
  }
  t_object *nth(t_atom_long i) const { return static_cast<t_object *>(linklist_getindex(jp()->p_boxes, i)); }
  static t_jbox *B(t_object *b) { return reinterpret_cast<t_jbox *>(b); }
  std::vector<t_dictionary *> owned_;
};

TEST_F(BuildTest, AnUnknownClassBecomesAPlaceholderAtItsPosition) {
  t_dictionary *inner = dictionary_new();
  dictionary_appendsym(inner, gensym("yolclass"), gensym("cordstest_nosuchclass"));
  t_atom pos[2];
  atom_setlong(pos, 10);
  atom_setlong(pos + 1, 20);
  dictionary_appendatoms(inner, gensym("patching_position"), 2, pos);
  t_object *b = box(p, inner);  // the box dictionary itself, without "box" around it
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(jbox_get_bogus(B(b)));
  const t_rect r = B(b)->b_patching_rect;
  EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}), (std::vector<double>{10, 20, 100, 20}));
  EXPECT_TRUE(console.contains("cordstest_nosuchclass: no such object"));
  EXPECT_EQ(jp()->p_lastbox, b);

  t_dictionary *noclass = dictionary_new();  // no "yolclass": nothing made
  t_atom a, rv;
  atom_setobj(&a, noclass);
  EXPECT_NE(jpatcher_newobject(p, gensym("newobject"), 1, &a, &rv), 0);
  EXPECT_EQ(atom_getobj(&rv), nullptr);
  object_free(noclass);
  EXPECT_EQ(boxes(), 1);
}

TEST_F(BuildTest, PastingTheSameBoxesTwiceGivesNewIdsAndConnectsTheCopies) {
  auto paste = [&] {
    t_dictionary *d = patcher_dict(
        {box_entry("newobj", "+ 5", 10, 10, "obj-1"), box_entry("newobj", "+ 1", 10, 90, "obj-2"),
         dictionary_new()},  // an entry without a class is skipped
        {line_entry("obj-1", 0, "obj-2", 1)});
    jpatcher_pastefromdictionary(p, d);
  };
  paste();
  paste();
  ASSERT_EQ(boxes(), 4);
  ASSERT_EQ(lines(), 2);
  std::set<t_symbol *> ids;
  for (t_atom_long i = 0; i < 4; ++i) ids.insert(B(nth(i))->b_id);
  EXPECT_EQ(ids.size(), 4u);
  // The newest cord joins the newest pair (the box list holds the newest first).
  auto *newest = static_cast<t_jpatchline *>(linklist_getindex(jp()->p_lines, 0));
  auto *first = static_cast<t_jpatchline *>(linklist_getindex(jp()->p_lines, 1));
  EXPECT_EQ(newest->l_box1, nth(1));
  EXPECT_EQ(newest->l_box2, nth(0));
  EXPECT_EQ(first->l_box1, nth(3));
  EXPECT_EQ(first->l_box2, nth(2));
  EXPECT_EQ(jp()->p_namechangelog, nullptr);  // the paste's own log is closed again
}

TEST_F(BuildTest, ThePasteOffsetMovesNewBoxesAndOnlyRealPresentationRectangles) {
  const double off[2] = {10, 10};
  jpatcher_setoffset(p, off);
  double back[2];
  jpatcher_getoffset(p, back);
  EXPECT_EQ(back[0], 10);
  t_dictionary *withpres = box_entry("newobj", "+ 5", 30, 40);
  t_dictionary *inner = nullptr;
  dictionary_getdictionary(withpres, gensym("box"), reinterpret_cast<t_object **>(&inner));
  t_atom r[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(r + i, 50 + i);
  dictionary_appendatoms(inner, gensym("presentation_rect"), 4, r);
  dictionary_appendlong(inner, gensym("presentation"), 1);
  t_object *a = box(p, withpres);
  t_object *b = obox("+ 1", 30, 40);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(B(a)->b_patching_rect.x, 40);
  EXPECT_EQ(B(a)->b_patching_rect.y, 50);
  EXPECT_EQ(B(b)->b_patching_rect.x, 40);
  EXPECT_EQ(B(a)->b_presentation_rect.x, 60);
  EXPECT_EQ(B(a)->b_presentation_rect.y, 61);
  EXPECT_EQ(B(b)->b_presentation_rect.width, 0);  // none: left alone
  EXPECT_EQ(B(b)->b_presentation_rect.x, 0);
}

TEST_F(BuildTest, IdsAndNamesAreMadeUniqueInThePatcher) {
  t_object *a = obox("+ 5", 10, 10, "obj-1");
  ASSERT_NE(a, nullptr);
  jp()->p_nextobjectid = 1;
  EXPECT_EQ(jpatcher_newobjid(p), gensym("obj-2"));  // obj-1 is taken
  EXPECT_EQ(jpatcher_newobjid(p), gensym("obj-3"));
  EXPECT_EQ(jpatcher_uniqueboxname(p, gensym("osc")), gensym("osc"));
  jbox_set_varname(a, gensym("osc"));
  EXPECT_EQ(jpatcher_uniqueboxname(p, gensym("osc")), gensym("osc[1]"));

  EXPECT_EQ(jpatcher_getnamechange(p, gensym("obj-9")), gensym("obj-9"));  // no log
  EXPECT_EQ(jpatcher_appendnamechange(p, gensym("obj-9"), gensym("obj-4")), 0);
  jpatcher_beginlognamechanges(p);
  jpatcher_appendnamechange(p, gensym("obj-9"), gensym("obj-4"));
  EXPECT_EQ(jpatcher_getnamechange(p, gensym("obj-9")), gensym("obj-4"));
  jpatcher_endlognamechanges(p);
  EXPECT_EQ(jpatcher_getnamechange(p, gensym("obj-9")), gensym("obj-9"));
}

TEST_F(BuildTest, CreationMessagesLogAndHideTheirBoxes) {
  EXPECT_EQ(jpatcher_getnewobjectssize(p), 0);
  jp()->p_newobjlog = linklist_new();
  linklist_flags(jp()->p_newobjlog, CONTAINER_FLAG_REF);
  jp()->p_hidenewboxes = 1;
  t_object *a = obox("+ 5");
  jpatcher_appendnewobject(p, a);  // already the last: not twice
  t_object *b = obox("+ 1");
  EXPECT_EQ(jpatcher_getnewobjectssize(p), 2);
  EXPECT_TRUE(B(a)->b_hidden && B(b)->b_hidden);
  object_free(jp()->p_newobjlog);
  jp()->p_newobjlog = nullptr;
  jp()->p_hidenewboxes = 0;
}

// ---- loading passes --------------------------------------------------------------------------------

// A stand-in for a preset box in the box list: only its class name and its loadbang matter.
// Its loadbang frees g_doomed when that is set, as a preset box's recall may free a box.
struct FakePreset {
  t_object ob;
};
t_object *g_doomed = nullptr;
t_class *fake_preset_class() {
  static t_class *c = [] {
    t_class *k = class_new("preset", nullptr, nullptr, sizeof(FakePreset), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(+[](FakePreset *) -> void * {
                      cordstest::g_log.push_back("preset");
                      if (t_object *b = std::exchange(g_doomed, nullptr)) object_free(b);
                      return nullptr;
                    }),
                    "loadbang", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(BuildTest, LoadbangRunsOncePerTickPresetBoxesFirst) {
  t_object *l1 = obox("loadbang", 10, 10);
  t_object *l2 = obox("loadbang", 10, 60);
  ASSERT_TRUE(l1 && l2);
  tap(l1, 0, 1);
  tap(l2, 0, 2);
  auto *preset = static_cast<t_object *>(object_alloc(fake_preset_class()));
  linklist_append(jp()->p_boxes, preset);  // the front-most box
  jpatcher_loadbang(p);
  EXPECT_EQ(log(), (V{"preset", "2:bang", "1:bang"}));  // the box list runs from the back-most
  object_method(p, gensym("loadbang"));
  EXPECT_TRUE(log().empty());
  // The stand-in is no box: it leaves the list while the tick's redraw pass walks the boxes.
  linklist_chuckobject(jp()->p_boxes, preset);
  yol_tick();
  linklist_append(jp()->p_boxes, preset);
  object_method(p, gensym("loadbang"));
  EXPECT_EQ(log(), (V{"preset", "2:bang", "1:bang"}));
  linklist_chuckobject(jp()->p_boxes, preset);
  object_free(preset);
}

// A box that a preset box's loadbang frees is skipped by the second pass, which never reads it.
TEST_F(BuildTest, ABoxFreedByAPresetsLoadbangGetsNoLoadbang) {
  t_object *l1 = obox("loadbang", 10, 10);
  t_object *l2 = obox("loadbang", 10, 60);
  ASSERT_TRUE(l1 && l2);
  tap(l2, 0, 2);
  auto *preset = static_cast<t_object *>(object_alloc(fake_preset_class()));
  linklist_append(jp()->p_boxes, preset);
  g_doomed = l1;
  jpatcher_loadbang(p);
  EXPECT_EQ(g_doomed, nullptr);
  EXPECT_EQ(log(), (V{"preset", "2:bang"}));
  linklist_chuckobject(jp()->p_boxes, preset);
  object_free(preset);
}

// A new patcher's first pass always runs: the tick serial starts above the patcher's zero.
TEST_F(BuildTest, ANewPatchersFirstPassRunsAndTheQueueDeliversIt) {
  EXPECT_GE(yol_serialno(), 1u);
  t_object *q = make_patcher();
  EXPECT_EQ(reinterpret_cast<t_jpatcher *>(q)->p_loadbangserial, 0);
  t_object *b = box(q, box_entry("newobj", "loadbang", 10, 10));
  ASSERT_NE(b, nullptr);
  tap(b, 0, 7);
  loadbang_suspend();
  jpatcher_pop(q, 0);  // queued
  EXPECT_TRUE(log().empty());
  loadbang_resume();  // the loader drains the queue through the load-time queue's calls
  EXPECT_EQ(log(), V{"7:bang"});
}

TEST_F(BuildTest, PopRestoresTheBindingsAndQueuesThePatcher) {
  t_object *before = gensym("#P")->s_thing;
  auto *q = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(q, nullptr);
  patchers_.push_back(q);
  EXPECT_EQ(gensym("#P")->s_thing, q);  // the old form builds until "pop"
  EXPECT_EQ(reinterpret_cast<t_jpatcher *>(q)->p_importing, 1);
  object_method(q, gensym("pop"), static_cast<t_ptr_int>(0));
  EXPECT_EQ(gensym("#P")->s_thing, before);
  EXPECT_EQ(reinterpret_cast<t_jpatcher *>(q)->p_importing, 0);
  EXPECT_EQ(g_yol_newest, q);
  t_object *next = reinterpret_cast<t_object *>(1);
  object_method(q, gensym("getnextloadbang"), &next);
  EXPECT_EQ(next, nullptr);  // at the head of the queue
  loadbang_clearqueue();
}

TEST_F(BuildTest, ClosebangReachesOnlyClosebangObjects) {
  t_object *c = obox("closebang", 10, 10);
  t_object *l = obox("loadbang", 10, 60);
  ASSERT_TRUE(c && l);
  tap(c, 0, 1);
  tap(l, 0, 2);
  object_method(p, gensym("closebang"));
  EXPECT_EQ(log(), V{"1:bang"});
}

TEST_F(BuildTest, ReplaceKeepsTheIdPositionAndCordsButNotTheNameUnlessAsked) {
  t_object *src = obox("+ 5", 10, 10, "obj-1");
  t_object *old = obox("+ 1", 200, 100, "obj-2");
  ASSERT_TRUE(src && old);
  jbox_set_varname(old, gensym("adder"));
  ASSERT_NE(cord(src, 0, old, 1), nullptr);
  for (t_atom_long keep : {0, 1}) {
    SCOPED_TRACE(keep);
    t_object *target = jpatcher_getboxfromid(jp(), gensym("obj-2"));
    ASSERT_NE(target, nullptr);
    t_dictionary *d = patcher_dict({box_entry("newobj", "* 3", 0, 0)}, {});
    t_dictionary *pd = nullptr;
    dictionary_getdictionary(d, gensym("patcher"), reinterpret_cast<t_object **>(&pd));
    t_atom av[3];
    atom_setobj(av, pd);
    atom_setlong(av + 1, keep);
    atom_setobj(av + 2, target);
    EXPECT_EQ(jpatcher_replace(p, gensym("replace"), 3, av), 0);
    t_object *nb = jpatcher_getboxfromid(jp(), gensym("obj-2"));
    ASSERT_NE(nb, nullptr);
    EXPECT_EQ(object_classname(jbox_get_object(nb)), gensym("*"));  // the new box, perhaps at the old address
    EXPECT_EQ(B(nb)->b_patching_rect.x, 200);
    EXPECT_EQ(B(nb)->b_patching_rect.y, 100);
    EXPECT_EQ(boxes(), 2);
    ASSERT_EQ(lines(), 1);
    auto *l = static_cast<t_jpatchline *>(linklist_getindex(jp()->p_lines, 0));
    EXPECT_EQ(l->l_box2, nb);
    EXPECT_EQ(l->l_inletnum, 1);
    if (keep)
      EXPECT_EQ(B(nb)->b_name, gensym("adder"));
    else
      EXPECT_NE(B(nb)->b_name, gensym("adder"));
    jbox_set_varname(nb, gensym("adder"));
  }
  t_atom one;
  atom_setlong(&one, 0);
  EXPECT_EQ(jpatcher_replace(p, gensym("replace"), 1, &one), -1);
}

TEST_F(BuildTest, ReplaceMakesTheCordsAgainInTheirOldOrder) {
  t_object *src = obox("+ 5", 10, 10, "obj-1");
  t_object *a = obox("+ 1", 100, 100, "obj-2");
  t_object *b = obox("+ 2", 100, 100, "obj-3");  // at one place: fed in connection order
  ASSERT_TRUE(src && a && b);
  ASSERT_NE(cord(src, 0, a, 0), nullptr);
  ASSERT_NE(cord(src, 0, b, 0), nullptr);
  auto order = [&] {
    std::vector<t_symbol *> ids;
    for (t_atom_long i = 0; i < lines(); ++i)
      ids.push_back(B(static_cast<t_jpatchline *>(linklist_getindex(jp()->p_lines, i))->l_box2)->b_id);
    return ids;
  };
  const std::vector<t_symbol *> before = order();
  t_dictionary *d = patcher_dict({box_entry("newobj", "* 3", 0, 0)}, {});
  t_dictionary *pd = nullptr;
  dictionary_getdictionary(d, gensym("patcher"), reinterpret_cast<t_object **>(&pd));
  t_atom av[3];
  atom_setobj(av, pd);
  atom_setlong(av + 1, 0);
  atom_setobj(av + 2, src);
  ASSERT_EQ(jpatcher_replace(p, gensym("replace"), 3, av), 0);
  EXPECT_EQ(order(), before);
}

TEST_F(BuildTest, BaggedCordsComeBackAfterTheirBoxesReturn) {
  t_object *a = obox("+ 5", 10, 10, "obj-1");
  t_object *b = obox("+ 1", 10, 90, "obj-2");
  t_object *c = obox("+ 2", 90, 90, "obj-3");
  ASSERT_NE(cord(a, 0, b, 0), nullptr);
  ASSERT_NE(cord(a, 0, c, 1), nullptr);
  ASSERT_NE(cord(b, 0, c, 0), nullptr);
  t_atom_long n = 0;
  t_atom *bag = nullptr;
  EXPECT_EQ(jpatcher_baglines(p, a, &n, &bag), 0);
  EXPECT_EQ(n, 2);
  while (lines() > 0) object_free(linklist_getindex(jp()->p_lines, 0));
  EXPECT_EQ(jpatcher_restorelines(p, n, bag), 0);
  EXPECT_EQ(lines(), 2);
  for (t_atom_long i = 0; i < n; ++i) object_free(atom_getobj(bag + i));
  sysmem_freeptr(bag);
}

}  // namespace

namespace {

// Inner patchers are queued first; the outer pass reaches the box holding one that already ran in
// this tick and does not run it again.
TEST_F(BuildTest, ASubpatcherGetsItsLoadbangOnceDuringTheDrain) {
  t_object *holder = obox("p inner", 10, 10);
  ASSERT_NE(holder, nullptr);
  t_object *sub = jbox_get_object(holder);
  ASSERT_TRUE(sub && object_classname(sub) == gensym("jpatcher"));
  loadbang_clearqueue();
  t_object *b = box(sub, box_entry("newobj", "loadbang", 10, 10));
  ASSERT_NE(b, nullptr);
  tap(b, 0, 3);
  yol_tick();  // a fresh tick: neither patcher ran in it
  loadbang_queueobject(sub);
  loadbang_queueobject(p);
  loadbang_dequeue();
  EXPECT_EQ(log(), V{"3:bang"});
}

}  // namespace

namespace {

// Older message-list text pasted into a patcher: its box messages make boxes, "objectname",
// "noclick" and "background" act on the boxes just made.
TEST_F(BuildTest, OlderPatcherTextBuildsBoxesAndNamesThem) {
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  const char *text =
      "#P newex 10 20 50 196617 + 5; #P objectname adder; #P noclick; #P newex 10 80 50 196617 * 2; #P "
      "background;";
  char *t = const_cast<char *>(text);
  binbuf_text(b, &t, static_cast<t_atom_long>(std::strlen(text)));
  t_object *before = gensym("#P")->s_thing;
  EXPECT_EQ(jpatcher_pastefrombinbuf(p, b, 0), 0);
  object_free(b);
  EXPECT_EQ(gensym("#P")->s_thing, before);
  ASSERT_EQ(boxes(), 2);
  t_object *adder = jpatcher_getnamedbox(jp(), gensym("adder"));
  ASSERT_NE(adder, nullptr);
  EXPECT_EQ(object_classname(jbox_get_object(adder)), gensym("+"));
  EXPECT_EQ(B(adder)->b_ignoreclick, 1);
  EXPECT_EQ(B(adder)->b_patching_rect.x, 10);
  t_object *times = nth(0);
  EXPECT_EQ(object_classname(jbox_get_object(times)), gensym("*"));
  EXPECT_EQ(B(times)->b_background, 1);
  EXPECT_EQ(B(adder)->b_background, 0);
  EXPECT_EQ(jpatcher_getlinecount(p), 0);
}

// The size of an older text's "setfont" goes through the font information's import scale, which
// hands back a double; a size past what such a file could hold is read as the largest it could.
TEST_F(BuildTest, OlderTextFontSizesTakeTheImportScale) {
  fontinfo_init();
  auto paste = [&](const char *size) {
    t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
    const std::string text =
        std::string("#P window setfont \"Sans Serif\" ") + size + "; #P newex 10 20 50 196617 + 5;";
    char *t = const_cast<char *>(text.c_str());
    binbuf_text(b, &t, static_cast<t_atom_long>(text.size()));
    EXPECT_EQ(jpatcher_pastefrombinbuf(p, b, 0), 0);
    object_free(b);
    return B(nth(0))->b_fontsize;
  };
  g_yol_importfontscale = 2.;
  EXPECT_DOUBLE_EQ(paste("12."), 24.);
  g_yol_importfontscale = 1.;
  EXPECT_DOUBLE_EQ(paste("1000000000."), 32767.);
  EXPECT_DOUBLE_EQ(paste("-1000000000."), 4.);  // the least box font size
}

}  // namespace
