// The lifecycle with views: a stand-in "patcherview" class (what the view layer registers) links
// itself into its patcher and records the messages it gets.
#include <cstring>
#include <set>

#include "lifecycle_fixture.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"

namespace lifecycletest {
namespace {

// Checks how a patcher opens, feeds and outlives its views, using a small view class that writes
// the messages it receives into one shared text log. A test builds patchers, sends them messages,
// shows them through "vis" and compares the log with an expected list, so both content and order
// count. Two file-level switches decide what kind of view the next "vis" creates. The fixture
// registers the classes once, resets switches and log before each test, and frees the views itself
// after the base fixture has torn down.
struct View {
  // Has to stay the first member: the tests cast between t_object pointers and View pointers.
  t_object ob;
  t_jpatcher *patcher;
  t_atom_long visible;
  t_object *owner;
  t_object *holder;
};

// One log serves all views and its entries don't say which view wrote them. Tests clear it just
// before the step they measure.
std::vector<std::string> &viewlog() {
  static std::vector<std::string> v;
  return v;
}

t_object *s_jwind = nullptr;  // an object of class "jwind", the holder of windowed views
// Read by view_new only, so a change affects views made later and leaves existing ones as they
// are.
bool s_windowed = true;
bool s_visible = true;

void *view_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  // Needs the patcher as an object atom in first place; anything else makes the creation fail with
  // null.
  if (argc < 1 || atom_gettype(argv) != A_OBJ) return nullptr;
  auto *p = static_cast<t_jpatcher *>(atom_getobj(argv));
  auto *x = static_cast<View *>(object_alloc(class_findbyname(CLASS_NOBOX, gensym("patcherview"))));
  if (!x) return nullptr;
  x->patcher = p;
  x->visible = s_visible ? 1 : 0;
  x->owner = nullptr;
  x->holder = s_windowed ? s_jwind : nullptr;
  // Linking comes after the fields are filled, so the patcher never holds a view with unset
  // members.
  jpatcher_linkview(p, &x->ob);
  viewlog().push_back("new");
  return x;
}
// The pointers in a View are borrowed, so there is nothing to release, and no unlinking from the
// patcher happens here either.
void view_free(View *) {}
void view_patchernotify(View *, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc > 0) viewlog().push_back(std::string("notify ") + atom_getsym(argv)->s_name);
}
void view_begineditbox(View *, t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *b = argc > 0 ? static_cast<t_jbox *>(atom_getobj(argv)) : nullptr;
  viewlog().push_back(std::string("begineditbox ") + (b ? b->b_id->s_name : "?"));
}
void view_region(View *, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc == 2)
    viewlog().push_back("region " + std::to_string(atom_getlong(argv)) + " " + std::to_string(atom_getlong(argv + 1)));
}
// Symbols are logged by name and other atoms as "#", so the atoms size and 1 give "window size #".
// The flags are read from the patcher at the moment of delivery, because they are back to 0 once
// the replay is over.
void view_window(View *x, t_jpatcher *, t_atom_long argc, t_atom *argv) {
  std::string s = "window";
  for (t_atom_long i = 0; i < argc; ++i)
    s += std::string(" ") + (atom_gettype(argv + i) == A_SYM ? atom_getsym(argv + i)->s_name : "#");
  if (x->patcher) s += " flags " + std::to_string(x->patcher->p_windowmsgflags[0]) +
                       std::to_string(x->patcher->p_windowmsgflags[1]);
  viewlog().push_back(s);
}
void view_plain(View *, const char *what) { viewlog().push_back(what); }
void view_moveifoffdisplay(View *x) { view_plain(x, "moveifoffdisplay"); }
void view_wclose(View *x) { view_plain(x, "wclose"); }
void view_fullscreen(View *, t_jpatcher *, t_atom_long on) { viewlog().push_back("fullscreen " + std::to_string(on)); }
t_object *view_getholder(View *x) { return x->holder; }

void register_view_classes() {
  // The classes and s_jwind outlive a suite, so a second call must leave them alone.
  if (class_findbyname(CLASS_NOBOX, gensym("patcherview"))) return;
  t_class *w = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_register(CLASS_NOBOX, w);
  s_jwind = static_cast<t_object *>(object_alloc(w));
  t_class *c = class_new("patcherview", yol_method(view_new), yol_method(view_free), sizeof(View), nullptr, A_GIMME, 0);
  class_addmethod(c, yol_method(view_patchernotify), "patchernotify", A_GIMME, 0);
  class_addmethod(c, yol_method(view_begineditbox), "begineditbox", A_GIMME, 0);
  class_addmethod(c, yol_method(view_region), "seteditboxhighlightedregion", A_GIMME, 0);
  // The A_CANT methods take plain C arguments instead of a selector and an atom list, so their
  // signatures have to match what the caller passes.
  class_addmethod(c, yol_method(view_window), "window", A_CANT, 0);
  class_addmethod(c, yol_method(view_moveifoffdisplay), "moveifoffdisplay", A_CANT, 0);
  class_addmethod(c, yol_method(view_wclose), "wclose", A_CANT, 0);
  class_addmethod(c, yol_method(view_fullscreen), "fullscreen", A_CANT, 0);
  class_addmethod(c, yol_method(view_getholder), "getholder", A_CANT, 0);
  // The attributes are backed directly by the struct fields, so a value set through one shows up
  // when a test reads the field.
  class_addattr(c, attr_offset_new("visible", gensym("long"), 0, nullptr, nullptr, offsetof(View, visible)));
  class_addattr(c, attr_offset_new("owner", gensym("object"), 0, nullptr, nullptr, offsetof(View, owner)));
  class_register(CLASS_NOBOX, c);
}

class Views : public LifecycleFixture {
 protected:
  static void SetUpTestSuite() {
    // This static function hides the one of the base class, which therefore has to be called by
    // name.
    LifecycleFixture::SetUpTestSuite();
    register_view_classes();
  }
  void SetUp() override {
    // GetviewFlags leaves s_windowed false, so both switches are set again for each test.
    s_windowed = s_visible = true;
    // New subpatchers would show themselves: here only what a test shows has a view.
    jpatcher_setsuppresssubpatchers(1);
    LifecycleFixture::SetUp();
    viewlog().clear();
  }
  void TearDown() override {
    // The views belong to their windows: the patcher only forgets them.
    std::set<t_object *> views;
    // Views are collected before the base TearDown, while the patchers can still be asked. The set
    // matters because GetviewFlags records the same patcher twice, and its view must be freed
    // once.
    for (t_jpatcher *p : all)
      for (t_atom_long i = 0; i < jpatcher_getnumviews(p); ++i) views.insert(jpatcher_getnthview(p, i));
    LifecycleFixture::TearDown();
    for (t_object *v : views) object_free(v);
    all.clear();
    jpatcher_setsuppresssubpatchers(0);
  }
  // Records the patcher so that TearDown finds its views. A test that frees the patcher itself has
  // to take it out of the list again.
  t_object *show(t_jpatcher *p) {
    all.push_back(p);
    return static_cast<t_object *>(object_method(p, gensym("vis")));
  }
  std::vector<t_jpatcher *> all;
};

TEST_F(Views, FirstShowReplaysTheWaitingMessagesInOrder) {
  t_jbox *b = rec(top, 10);
  t_atom w1[2] = {S("size"), L(1)};
  object_method_typed(top, gensym("window"), 2, w1, nullptr);
  // The box is named by its id symbol here; the next test passes the box object instead.
  t_atom id = S(b->b_id->s_name);
  object_method_typed(top, gensym("selectbox"), 1, &id, nullptr);
  t_atom w2[1] = {S("exec")};
  object_method_typed(top, gensym("window"), 1, w2, nullptr);
  viewlog().clear();
  t_object *v = show(top);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(top->p_vismessages, nullptr);
  // The single selectbox message produces two entries, begineditbox and region. The window flags
  // read 00 at the first window message and 11 at "exec", the last one.
  const std::vector<std::string> expected = {
      "new",           "window size # flags 00", std::string("begineditbox ") + b->b_id->s_name,
      "region 0 -1",   "window exec flags 11",   "moveifoffdisplay",
      "notify vis"};
  EXPECT_EQ(viewlog(), expected);
  EXPECT_EQ(top->p_windowmsgflags[0], 0);
  EXPECT_EQ(top->p_windowmsgflags[1], 0);
  // Showing again makes no second view; frontnocheck does not move the window on screen.
  viewlog().clear();
  object_method(top, gensym("frontnocheck"));
  // Runs the queued work before the log is read, so a deferred notification is counted as well.
  sched_dequeue();
  EXPECT_EQ(viewlog(), std::vector<std::string>{"notify vis"});
  EXPECT_EQ(jpatcher_getnumviews(top), 1);
}

TEST_F(Views, MessagesForAViewGoStraightToIt) {
  t_jbox *b = rec(top, 10);
  show(top);
  viewlog().clear();
  t_atom a = O(b);
  object_method_typed(top, gensym("selectbox"), 1, &a, nullptr);
  object_method(top, gensym("fullscreen"), static_cast<t_ptr_int>(1));
  object_method(top, gensym("wclose"));
  // One change of file name yields two notifications, first the path and then the title.
  object_method(top, gensym("filename"), "x.yolpat", static_cast<t_ptr_int>(0));
  const std::vector<std::string> expected = {std::string("begineditbox ") + b->b_id->s_name, "region 0 -1",
                                             "fullscreen 1", "wclose", "notify filepath", "notify title"};
  EXPECT_EQ(viewlog(), expected);
  EXPECT_EQ(top->p_vismessages, nullptr);
}

TEST_F(Views, OwnervisSetsTheOwnerOfTheFirstView) {
  t_jbox *b = rec(top, 10);
  object_method(top, gensym("ownervis"), b);
  // "ownervis" made the view without show(), so the patcher is recorded by hand or the view would
  // not be freed.
  all.push_back(top);
  auto *v = reinterpret_cast<View *>(jpatcher_getfirstview(top));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->owner, &b->b_ob);
}

TEST_F(Views, GetviewFlags) {
  t_jpatcher *sub = subpatcher(top, "inner");
  s_visible = false;
  show(top);
  // If the next show did make a second view, it would be visible, and the case {top, 1} could find
  // it.
  s_visible = true;
  s_windowed = false;
  show(top);  // no second view: the first exists
  struct Case {
    t_jpatcher *from;
    t_atom_long flags;
    bool found;
  };
  // The only view has a holder but is not visible, so flags containing 1 fail while 0 and 2 find
  // it. The subpatcher has no view of its own and reaches its parent's only with 4; 7 still fails
  // because it includes 1.
  const Case cases[] = {{top, 0, true}, {top, 1, false}, {top, 2, true}, {top, 3, false},
                        {sub, 0, false}, {sub, 4, true},  {sub, 7, false}};
  for (const Case &c : cases) EXPECT_EQ(jpatcher_getview(c.from, c.flags) != nullptr, c.found) << c.flags;
  reinterpret_cast<View *>(jpatcher_getfirstview(top))->visible = 1;
  EXPECT_EQ(jpatcher_getview(sub, 7), jpatcher_getfirstview(top));
}

TEST_F(Views, ObtrusiveErrorsGoToTheNearestVisibleWindowOnce) {
  t_jbox *holder = nullptr;
  t_jpatcher *sub = subpatcher(top, "inner", &holder);
  t_jbox *b = rec(sub, 5);
  show(top);
  viewlog().clear();
  // The subpatcher has no view, so its error is stored at top. The repeated call has the same
  // object and text and adds nothing: three calls leave two errors and two notifications.
  jpatcher_error_obtrusive(sub, &b->b_ob, "bad thing");
  jpatcher_error_obtrusive(sub, &b->b_ob, "bad thing");
  jpatcher_error_obtrusive(top, nullptr, "other thing");
  EXPECT_EQ(console.count(), 0u) << console.last();
  EXPECT_EQ(jpatcher_count_obtrusiveerrors(sub), 0);
  ASSERT_EQ(jpatcher_count_obtrusiveerrors(top), 2);
  EXPECT_EQ(viewlog(), (std::vector<std::string>{"notify obtrusiveerror", "notify obtrusiveerror"}));
  t_object *o = nullptr;
  const char *m = nullptr;
  ASSERT_EQ(jpatcher_get_obtrusiveerror(top, 0, &o, &m), 0);
  EXPECT_EQ(o, &b->b_ob);
  EXPECT_STREQ(m, "bad thing");
  ASSERT_EQ(jpatcher_get_obtrusiveerror(top, 1, &o, &m), 0);
  EXPECT_EQ(o, nullptr);
  EXPECT_STREQ(m, "other thing");
  EXPECT_EQ(jpatcher_get_obtrusiveerror(top, 2, &o, &m), -1);
  // The object of an error may be freed: the error stays, its object is no longer handed out.
  object_free(holder);
  ASSERT_EQ(jpatcher_get_obtrusiveerror(top, 0, &o, &m), 0);
  EXPECT_EQ(o, nullptr);
  EXPECT_STREQ(m, "bad thing");
  viewlog().clear();
  // Later errors move down by one: "other thing" goes from index 1 to index 0.
  EXPECT_EQ(jpatcher_clear_obtrusiveerror(top, 0), 0);
  EXPECT_EQ(viewlog(), std::vector<std::string>{"notify obtrusiveerror"});
  ASSERT_EQ(jpatcher_get_obtrusiveerror(top, 0, &o, &m), 0);
  EXPECT_STREQ(m, "other thing");
}

TEST_F(Views, FreeingTellsTheViewsAndLeavesThem) {
  t_jpatcher *p = patcher();
  t_object *v = show(p);
  // The patcher is freed below, and TearDown would otherwise ask a freed object for its views.
  all.pop_back();
  ASSERT_NE(v, nullptr);
  viewlog().clear();
  object_free(p);
  EXPECT_EQ(viewlog(), std::vector<std::string>{"notify free"});
  EXPECT_EQ(reinterpret_cast<t_object *>(v)->o_magic, OB_MAGIC) << "the view was not freed";
  object_free(v);
}

}  // namespace
}  // namespace lifecycletest
