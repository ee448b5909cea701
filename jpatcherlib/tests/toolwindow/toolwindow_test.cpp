// The tool windows' shared set-up without a display: the window's patcher and its box, and the window
// following both through their "free" notifications until it lets them go, also while a view that
// answers to it shows the patcher (a stand-in view that, like the patcher view, tells its owner when it
// hides).
#include <algorithm>
#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include "patcher_fixture.h"
#include "standin_patcherview.h"
#include "toolwindow/bad_places.h"
#include "toolwindow/toolwindow.h"
#include "yol/ext_attr.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"

namespace {

// A window that keeps its parts and records which of them it heard going and which views told it
// they hide; one that goes with its patcher frees itself then, as most tool windows do.
struct Window {
  t_object ob;
  t_object *patcher;
  t_object *box;
  std::vector<std::string> *heard;
  char goeswithpatcher;
  Window **self;  // cleared when it frees itself
};

void window_notify(Window *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  switch (toolwindow_freeing(msg, sender, x->patcher, x->box)) {
    case t_toolwindow_part::box:
      x->heard->push_back("box");
      toolwindow_letgo(&x->ob, {&x->box});
      break;
    case t_toolwindow_part::patcher:
      x->heard->push_back("patcher");
      toolwindow_patchergone(&x->ob, &x->patcher, {&x->box});
      if (x->goeswithpatcher) {
        *x->self = nullptr;
        object_free(x);
      }
      break;
    case t_toolwindow_part::other:
      break;
  }
}

void window_patcherview_invis(Window *x, t_object *view) {
  x->heard->push_back(std::string("invis ") + object_attr_getsym(view, gensym("name"))->s_name +
                      (x->box ? " with the box" : " without the box"));
}

using View = yoltest::StandinPatcherView;

class ToolWindow : public patchertest::PatcherFixture {
 protected:
  void SetUp() override {
    static t_class *c = [] {
      t_class *k = class_new("toolwindowtest", nullptr, nullptr, sizeof(Window), nullptr, 0);
      toolwindow_addmethods(k, {{"notify", yol_method(window_notify)},
                                {"patcherview_invis", yol_method(window_patcherview_invis)}});
      class_register(CLASS_NOBOX, k);
      return k;
    }();
    x_ = static_cast<Window *>(object_alloc(c));
    x_->heard = &heard_;
    x_->self = &x_;
  }
  void TearDown() override {
    if (!x_) return;
    toolwindow_free(&x_->ob, &x_->patcher, {&x_->box});
    object_free(x_);
  }
  // A view of the window's patcher, after the ones it has.
  View *view(const char *name, t_object *owner, char visible) {
    return yoltest::standin_patcherview(x_->patcher, name, owner, visible, &heard_);
  }
  void open(const t_rect &r) {
    x_->patcher = toolwindow_newpatcher(
        &x_->ob, r, {"Tool Test", {0.5, 0.25, 1., 1.}, "\"\"", "@defaultfocusbox thebox"});
    ASSERT_NE(x_->patcher, nullptr);
    const t_rect at = toolwindow_defrect(x_->patcher, t_rect{});
    x_->box =
        toolwindow_newbox(&x_->ob, x_->patcher, "newobj",
                          "@text \"+ 1\" @varname thebox @patching_rect 0. 0. %.1f %.1f", at.width, 22.);
    ASSERT_NE(x_->box, nullptr);
  }
  Window *x_ = nullptr;
  std::vector<std::string> heard_;
};

TEST_F(ToolWindow, ThePatcherIsLockedWithoutScrollBarsAndHoldsTheBox) {
  open(t_rect{30, 40, 300, 200});
  t_object *p = x_->patcher;
  EXPECT_TRUE(object_attr_getlong(p, gensym("locked")));
  EXPECT_FALSE(object_attr_getlong(p, gensym("enablehscroll")));
  EXPECT_FALSE(object_attr_getlong(p, gensym("enablevscroll")));
  EXPECT_FALSE(object_attr_getlong(p, gensym("presentation")));
  EXPECT_EQ(object_attr_getsym(p, gensym("title")), gensym("Tool Test"));
  EXPECT_EQ(object_attr_getsym(p, gensym("defaultfocusbox")), gensym("thebox")) << "the further attributes";
  double bg[4] = {};
  object_attr_getdouble_array(p, gensym("bgcolor"), 4, bg);
  EXPECT_EQ(std::vector<double>(bg, bg + 4), (std::vector<double>{0.5, 0.25, 1., 1.}));
  const t_rect at = toolwindow_defrect(p, t_rect{});
  EXPECT_EQ(std::vector<double>({at.x, at.y, at.width, at.height}), (std::vector<double>{30, 40, 300, 200}));

  EXPECT_EQ(jpatcher_get_firstobject(p), x_->box);
  t_rect r{};
  jbox_get_patching_rect(x_->box, &r);
  EXPECT_EQ(r.width, 300) << "the box text is formatted";
  EXPECT_EQ(console.count(POST_KIND_ERROR), 0u) << console.last();
}

// The patcher's "defrect" (and a view's "rect") is the window's place only when it holds one: a
// partial answer (fewer than four numbers, here an object whose "defrect" has two) or a rectangle no
// window may take leaves the fallback whole.
TEST_F(ToolWindow, ThePlaceIsTheDefrectOrTheViewsRectOnlyWhenItHoldsOne) {
  const t_rect fallback{1, 2, 3, 4};
  auto place = [](const t_rect &r) { return std::vector<double>{r.x, r.y, r.width, r.height}; };
  EXPECT_EQ(place(toolwindow_defrect(nullptr, fallback)), place(fallback));

  struct Partial {
    t_object ob;
    double defrect[2];
  };
  static t_class *c = [] {
    t_class *k = class_new("toolwindowtestpartial", nullptr, nullptr, sizeof(Partial), nullptr, 0);
    class_addattr(k, attr_offset_array_new("defrect", gensym("float64"), 2, 0, nullptr, nullptr, 0,
                                           static_cast<t_ptr_int>(offsetof(Partial, defrect))));
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  auto *partial = static_cast<Partial *>(object_alloc(c));
  partial->defrect[0] = 50;
  partial->defrect[1] = 60;
  EXPECT_EQ(place(toolwindow_defrect(&partial->ob, fallback)), place(fallback)) << "two of four";
  object_free(partial);

  open(t_rect{30, 40, 300, 200});
  EXPECT_EQ(place(toolwindow_defrect(x_->patcher, fallback)), (std::vector<double>{30, 40, 300, 200}));
  for (const toolwindowtest::BadPlace &r : toolwindowtest::bad_places()) {
    const bool numbers = std::all_of(r.place.begin(), r.place.end(), [](const t_atom &a) { return atom_gettype(&a) == A_FLOAT; });
    if (r.place.size() != 4 || !numbers) continue;  // a "defrect" holds four numbers
    SCOPED_TRACE(r.what);
    double d[4];
    for (int i = 0; i < 4; ++i) d[i] = atom_getfloat(&r.place[static_cast<size_t>(i)]);
    object_attr_setdouble_array(x_->patcher, gensym("defrect"), 4, d);
    EXPECT_EQ(place(toolwindow_defrect(x_->patcher, fallback)), place(fallback));
  }

  View *v = view("shown", &x_->ob, 1);
  t_rect kept = fallback;
  EXPECT_FALSE(toolwindow_viewplace(nullptr, &kept));
  const double good[4] = {5, 6, 70, 80}, flat[4] = {5, 6, 70, 0};
  std::copy(flat, flat + 4, v->rect);
  EXPECT_FALSE(toolwindow_viewplace(&v->ob, &kept));
  EXPECT_EQ(place(kept), place(fallback)) << "a view without height";
  std::copy(good, good + 4, v->rect);
  EXPECT_TRUE(toolwindow_viewplace(&v->ob, &kept));
  EXPECT_EQ(place(kept), (std::vector<double>{5, 6, 70, 80}));
}

TEST_F(ToolWindow, TheWindowFollowsItsPartsUntilItLetsThemGo) {
  open(t_rect{0, 0, 100, 100});
  object_free(x_->box);  // a box removed from the patcher
  EXPECT_EQ(heard_, std::vector<std::string>{"box"});
  EXPECT_EQ(x_->box, nullptr);

  EXPECT_EQ(toolwindow_newbox(&x_->ob, nullptr, "tapviewer", "@patching_rect 0. 0. 10. 10."), nullptr);
  EXPECT_TRUE(console.contains("could not make tapviewer")) << console.last();

  x_->box = toolwindow_newbox(&x_->ob, x_->patcher, "newobj", "@text \"+ 2\" @patching_rect 0. 0. 40. 22.");
  heard_.clear();
  object_free(x_->patcher);  // the user closed the window
  EXPECT_EQ(heard_, std::vector<std::string>{"patcher"}) << "the box went with it, no longer heard";
  EXPECT_EQ(x_->patcher, nullptr);
  EXPECT_EQ(x_->box, nullptr);

  // Freed by the window: the patcher and its box go unheard, the pointers cleared.
  open(t_rect{0, 0, 100, 100});
  heard_.clear();
  toolwindow_free(&x_->ob, &x_->patcher, {&x_->box});
  EXPECT_TRUE(heard_.empty());
  EXPECT_EQ(x_->patcher, nullptr);
  EXPECT_EQ(x_->box, nullptr);
}

}  // namespace

namespace {

// The patcher goes while views show it (the program quits, a script frees it): each shown view that
// answers to the window tells it now that it hides, while the box is there; then no view asks the
// window again, so it may free itself (the sanitizers would report a view calling the freed window).
TEST_F(ToolWindow, APatcherFreedWhileItsViewsShowLeavesNoViewAskingTheWindow) {
  open(t_rect{0, 0, 100, 100});
  x_->goeswithpatcher = 1;
  view("shown", &x_->ob, 1);
  view("hidden", &x_->ob, 0);
  view("other's", nullptr, 1);
  object_free(x_->patcher);
  EXPECT_EQ(x_, nullptr) << "it freed itself";
  EXPECT_EQ(heard_, (std::vector<std::string>{"patcher", "invis shown with the box"}));

  // Freed by the window while a view shows: the view no longer asks it either.
  SetUp();
  open(t_rect{0, 0, 100, 100});
  view("shown", &x_->ob, 1);
  heard_.clear();
  toolwindow_free(&x_->ob, &x_->patcher, {&x_->box});
  EXPECT_TRUE(heard_.empty());
}

}  // namespace
