// What the patcher tells its views: box and cord notifications, redraws, and the tinge that shows in
// one view what is selected in another. The views are small stand-ins that log what they are told.
#include <cstddef>

#include "api_fixture.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_register.h"
#include "yol/ext_sysmem.h"

namespace apitest {
namespace {

// Registers a small view class, links instances of it to a patcher and compares the text they log
// with what the patcher should have told them. The class offers its layout, lock and selection as
// attributes, and its notification and tinge methods write to one list, viewlog(), shared by the
// views. Tests therefore clear the list just before each step they check. The fixture links a view
// when it is made and unlinks it before freeing it.
struct FakeView {
  // The object header has to stay first, because the record is handed around as a t_object.
  t_object ob;
  void *obex;
  char presentation, locked;
  // Room for four boxes, the same number fakeview_getselected allocates, so nselected must not go
  // above 4.
  t_atom selected[4];
  t_atom_long nselected;
  std::vector<std::string> *log;
};

// Entries do not say which view wrote them; a test that needs to know how many views were reached
// counts equal lines.
std::vector<std::string> &viewlog() {
  static std::vector<std::string> l;
  return l;
}

void *fakeview_new() {
  FakeView *v = static_cast<FakeView *>(object_alloc(class_findbyname(gensym("nobox"), gensym("apiview"))));
  return v;
}
// One handler serves all three notification messages and logs the message name followed by the
// symbol in the first atom, as in "boxnotify color".
void *fakeview_notify(FakeView *, t_symbol *s, t_atom_long argc, t_atom *argv) {
  viewlog().push_back(std::string(s->s_name) + " " + (argc > 0 ? atom_getsym(argv)->s_name : ""));
  return nullptr;
}
// Returns the view itself as the token for this tinge, which lets fakeview_fadetinge tell whether
// the patcher gave the right token back to the right view.
void *fakeview_tinge(FakeView *v, t_atom_long count, t_atom *, void *, void *, t_atom_long keep) {
  viewlog().push_back("tinge " + std::to_string(count) + " keep " + std::to_string(keep));
  return v;
}
void *fakeview_fadetinge(FakeView *v, void *token) {
  viewlog().push_back(std::string("fadetinge ") + (token == v ? "own" : "other"));
  return nullptr;
}
// Getter behind "selectedboxes". It allocates a new array on every call and hands it over to the
// caller, even when nothing is selected.
t_yol_err fakeview_getselected(FakeView *v, t_object *, t_atom_long *argc, t_atom **argv) {
  *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * 4));
  *argc = v->nselected;
  for (t_atom_long i = 0; i < v->nselected; i++) (*argv)[i] = v->selected[i];
  return 0;
}

void fakeview_register() {
  // The class outlives a single test, so every SetUp after the first finds it and must not
  // register it again.
  if (class_findbyname(gensym("nobox"), gensym("apiview"))) return;
  t_class *c = class_new("apiview", yol_method(fakeview_new), nullptr, sizeof(FakeView), nullptr, 0);
  class_obexoffset_set(c, offsetof(FakeView, obex));
  for (const char *m : {"boxnotify", "linenotify", "patchernotify"})
    class_addmethod(c, yol_method(fakeview_notify), m, A_GIMME, 0);
  // tinge and fadetinge take raw pointers and numbers rather than atoms, hence A_CANT, which keeps
  // them from being called with typed messages.
  class_addmethod(c, yol_method(fakeview_tinge), "tinge", A_CANT, 0);
  class_addmethod(c, yol_method(fakeview_fadetinge), "fadetinge", A_CANT, 0);
  class_addattr(c, attr_offset_new("presentation", gensym("char"), 0, nullptr, nullptr, offsetof(FakeView, presentation)));
  class_addattr(c, attr_offset_new("locked", gensym("char"), 0, nullptr, nullptr, offsetof(FakeView, locked)));
  class_addattr(c, attribute_new("selectedboxes", gensym("atom"), 0, yol_method(fakeview_getselected), nullptr));
  class_register(gensym("nobox"), c);
}

class ViewNotify : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    fakeview_register();
    viewlog().clear();
  }
  // Views are unlinked before they are freed so that the patcher never holds a pointer to a dead
  // view, and all this happens while jp() still has its patcher, before the base teardown.
  void TearDown() override {
    for (FakeView *v : views) {
      jpatcher_unlinkview(jp(), &v->ob);
      object_free(v);
    }
    views.clear();
    ApiFixture::TearDown();
  }
  FakeView *view(char presentation, char locked = 0) {
    FakeView *v = static_cast<FakeView *>(object_new_typed(gensym("nobox"), gensym("apiview"), 0, nullptr));
    // Both states are set before linking, so the patcher first meets the view in its final state.
    v->presentation = presentation;
    v->locked = locked;
    jpatcher_linkview(jp(), &v->ob);
    views.push_back(v);
    return v;
  }
  std::vector<FakeView *> views;
};

TEST_F(ViewNotify, BoxAndCordNotificationsReachEveryView) {
  view(0);
  view(1);
  t_object *a = box(0), *b = box(100);
  // Drops whatever making the views and boxes has logged.
  viewlog().clear();
  ASSERT_EQ(connect(a, 0, b, 0), 0);
  jpatcher_boxnotify(patcher, a, gensym("color"));
  jpatcher_linenotify(patcher, jpatcher_get_lastconnected(patcher), gensym("linechanged"));
  jpatcher_viewnotify(patcher, nullptr, gensym("anything"));  // nothing
  std::vector<std::string> log = viewlog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "boxnotify color"), 2);
  // At least two rather than exactly two, since connecting the boxes after the log was cleared may
  // have sent the same message already.
  EXPECT_GE(std::count(log.begin(), log.end(), "linenotify linechanged"), 2);
  viewlog().clear();
  jpatcher_redraw(patcher);  // on the main thread the deferred call runs at once
  log = viewlog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "patchernotify redraw"), 2);
}

TEST_F(ViewNotify, SelectionTingesOtherUnlockedViewsOfTheOtherLayout) {
  FakeView *from = view(0);
  view(1);        // the other layout: tinged
  view(0);        // the same layout: not tinged
  view(1, 1);     // locked: not tinged
  t_object *a = box(0);
  from->selected[0] = O(a);
  from->nselected = 1;
  // The attribute object goes along as the data of attr_modified and says which attribute changed.
  t_object *attr = object_attr_get(&from->ob, gensym("selectedboxes"));
  viewlog().clear();
  jpatcher_notify(patcher, gensym("nobox"), gensym("attr_modified"), from, attr);
  // The exact comparison proves that just one of the three other views was told, and that the
  // sender did not tinge itself.
  EXPECT_EQ(viewlog(), (std::vector<std::string>{"tinge 1 keep 0"}));
  // While a drag runs the selection does not tinge; its end does.
  viewlog().clear();
  jpatcher_notify(patcher, gensym("nobox"), gensym("startdrag"), from, nullptr);
  jpatcher_notify(patcher, gensym("nobox"), gensym("attr_modified"), from, attr);
  EXPECT_TRUE(viewlog().empty());
  jpatcher_notify(patcher, gensym("nobox"), gensym("enddrag"), from, nullptr);
  EXPECT_EQ(viewlog(), (std::vector<std::string>{"tinge 1 keep 0"}));
  // Moving keeps the tinge until the move ends, then fades what was kept.
  viewlog().clear();
  jpatcher_notify(patcher, gensym("nobox"), gensym("startmoveboxes"), from, nullptr);
  jpatcher_notify(patcher, gensym("nobox"), gensym("endmoveboxes"), from, nullptr);
  // A move tinges with keep 1, and "own" shows that the token from that tinge came back to the
  // view that issued it.
  EXPECT_EQ(viewlog(), (std::vector<std::string>{"tinge 1 keep 1", "fadetinge own"}));
  // Nothing selected, or a sender that is not a view of the patcher: nothing.
  viewlog().clear();
  from->nselected = 0;
  jpatcher_notify(patcher, gensym("nobox"), gensym("attr_modified"), from, attr);
  // The sender here is a box, which was never linked as a view.
  jpatcher_notify(patcher, gensym("nobox"), gensym("startmoveboxes"), a, nullptr);
  EXPECT_TRUE(viewlog().empty());
}

}  // namespace
}  // namespace apitest

namespace apitest {
namespace {

// A null view counts as the patching layout, so the first two cases read x 10 and only the
// presentation view reads 100. Writing through a view follows the same choice and leaves the other
// rectangle alone.
TEST_F(ViewNotify, TheRectangleForAViewFollowsItsLayout) {
  FakeView *patching = view(0), *presenting = view(1);
  t_object *a = box(10, 20);
  const t_rect shown{100, 200, 50, 60};
  ASSERT_EQ(jbox_set_presentation_rect(a, &shown), 0);
  struct Case {
    const char *what;
    t_object *view;
    double x;
  };
  const Case cases[] = {{"no view", nullptr, 10}, {"patching view", &patching->ob, 10}, {"presentation view", &presenting->ob, 100}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_rect r{};
    ASSERT_EQ(jbox_get_rect_for_view(a, c.view, &r), 0);
    EXPECT_EQ(r.x, c.x);
  }
  const t_rect moved{300, 300, 50, 60};
  ASSERT_EQ(jbox_set_rect_for_view(a, &presenting->ob, &moved), 0);
  t_rect r{};
  ASSERT_EQ(jbox_get_patching_rect(a, &r), 0);
  EXPECT_EQ(r.x, 10);  // the patching layout is untouched
  ASSERT_EQ(jbox_get_presentation_rect(a, &r), 0);
  EXPECT_EQ(r.x, 300);
}

}  // namespace
}  // namespace apitest
