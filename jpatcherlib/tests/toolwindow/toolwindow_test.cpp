// The tool windows' shared set-up without a display: the window's patcher and its box, and the window
// following both through their "free" notifications until it lets them go.
#include <string>
#include <vector>

#include "patcher_fixture.h"
#include "toolwindow/toolwindow.h"
#include "yol/ext_attr.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/jpatcher_api.h"

namespace {

// A window that keeps its parts and records which of them it heard going.
struct Window {
  t_object ob;
  t_object *patcher;
  t_object *box;
  std::vector<std::string> *heard;
};

void window_notify(Window *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  switch (toolwindow_freeing(msg, sender, x->patcher, x->box)) {
    case t_toolwindow_part::box:
      x->heard->push_back("box");
      toolwindow_letgo(&x->ob, {&x->box});
      break;
    case t_toolwindow_part::patcher:
      x->heard->push_back("patcher");
      toolwindow_letgo(&x->ob, {&x->box, &x->patcher});
      break;
    case t_toolwindow_part::other:
      break;
  }
}

class ToolWindow : public patchertest::PatcherFixture {
 protected:
  void SetUp() override {
    static t_class *c = [] {
      t_class *k = class_new("toolwindowtest", nullptr, nullptr, sizeof(Window), nullptr, 0);
      toolwindow_addmethods(k, {{"notify", yol_method(window_notify)}});
      class_register(CLASS_NOBOX, k);
      return k;
    }();
    x_ = static_cast<Window *>(object_alloc(c));
    x_->heard = &heard_;
  }
  void TearDown() override {
    toolwindow_free(&x_->ob, &x_->patcher, {&x_->box});
    object_free(x_);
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
