// The patcher view in its window on the display the test command starts: activation of the window
// reaching the "active" objects, the window's rectangle with the toolbar, and the view found under a
// screen point. Plain Xvfb has no window manager.
// Without a display every test skips.
#include <memory>
#include <vector>

#include "ui_support/display_setup.h"
#include "view/patcherview_fixture.h"
#include "view/toolbar_fixture.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcher_frame.h"
#include "yol/jtoplevel_window.h"
#include "yol/jwind.h"

namespace {

using namespace pvtest;
using yoltest::F;
using yoltest::L;
using yoltest::O;

void settle(int ms = 100) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The server answers when it answers: wait, up to two seconds.
template <typename Done>
void settle_until(Done done) {
  for (int waited = 0; !done() && waited < 2000; waited += 20) {
    settle(20);
    sched_dequeue();
  }
}

class PatcherViewDisplay : public apitest::ApiFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup()) return;
    ApiFixture::SetUpTestSuite();
    yolapp_receiver_init();
    pvholder_register();
    toolbartest::load_interface();
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    ApiFixture::SetUp();
    YolTopLevelWindow::cascadeSlots() = {};
  }
  void TearDown() override {
    if (!jpatcherlib_ui_hasdisplay()) return;
    ApiFixture::TearDown();
    settle();
  }
  // A window view of the patcher, or one held by a recording holder.
  static t_object *windowView(t_object *p, bool recorded = false) {
    t_atom a[2] = {O(p), yoltest::S("pvholder")};
    return static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("patcherview"), recorded ? 2 : 1, a));
  }
  static t_object *newPatcher() {
    return static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  }
  // An "active" object whose outlet reaches a recorder.
  void activeObject(double x) {
    t_object *a = newobject_sprintf(patcher, "@yolclass newobj @text active @patching_rect %g 10 40 20", x);
    connect(a, 0, box(x, 60), 0);
  }
  static std::vector<t_atom_long> heard() {
    std::vector<t_atom_long> v;
    for (const apitest::Received &r : apitest::received()) v.push_back(r.value);
    return v;
  }
};

// The window that becomes active tells its view, which tells the "active" objects later; another
// window taking over makes it inactive again.
TEST_F(PatcherViewDisplay, TheActiveWindowTellsTheActiveObjects) {
  activeObject(10);
  t_object *v = windowView(patcher);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(object_classname(as_view(v)->holder), gensym("jwind"));
  object_method(v, gensym("vis"));
  settle_until([] { return !heard().empty(); });
  EXPECT_EQ(heard(), std::vector<t_atom_long>{1});
  EXPECT_EQ(as_view(v)->active, 1);

  t_object *other = newPatcher();
  t_object *w = windowView(other);
  object_method(w, gensym("vis"));
  settle_until([&] { return heard().size() > 1; });
  EXPECT_EQ(heard(), (std::vector<t_atom_long>{1, 0}));
  object_free(other);
}

// The view under a screen point: the patcher component's, through any of its children; none where
// no patcher component is.
TEST_F(PatcherViewDisplay, TheViewUnderAScreenPointIsFoundThroughItsComponent) {
  t_object *a = box(40, 40);
  t_object *v = windowView(patcher, true);
  PatcherComponent *c = as_view(v)->component;
  juce::DocumentWindow window("holder", juce::Colours::white, 0);
  window.setUsingNativeTitleBar(true);
  window.setContentNonOwned(c, false);
  window.setBounds(200, 200, 300, 200);
  window.setVisible(true);
  settle_until([&] { return c->isShowing(); });
  ASSERT_TRUE(c->isShowing());
  int sx = 0, sy = 0;
  c->canvasToScreen(60, 50, sx, sy);  // inside the box's component
  ASSERT_NE(c->boxComponentFromBox(a), nullptr);
  EXPECT_EQ(patcherview_findpatcherview(sx, sy), v);
  c->canvasToScreen(250, 150, sx, sy);  // empty space of the view
  EXPECT_EQ(patcherview_findpatcherview(sx, sy), v);
  EXPECT_EQ(patcherview_findpatcherview(900, 900), nullptr);
  window.clearContentComponent();
}

// The toolbar below the patcher belongs to the window: "rect" is the patcher's area without it,
// "windowrect" the window with it while it is shown; hiding it keeps the patcher's area.
TEST_F(PatcherViewDisplay, TheWindowIsTheRectangleWithTheToolbar) {
  object_attr_setsym(patcher, gensym("toolbarid"), gensym("tbt_six"));
  object_attr_setchar(patcher, gensym("toolbarvisible"), 1);
  t_object *v = windowView(patcher);
  ASSERT_NE(as_view(v)->frame, nullptr);
  const t_atom_long h = as_view(v)->frame->getCurrentToolbarHeight();
  ASSERT_GT(h, 0);
  auto *jw = reinterpret_cast<t_jwind *>(as_view(v)->holder);
  auto window_rect = [&] {
    t_rect r{};
    object_method(jw, gensym("getrect"), &r);
    return std::vector<double>{r.x, r.y, r.width, r.height};
  };
  auto attr_rect = [&](const char *name) {
    t_rect r{};
    object_attr_get_rect(v, gensym(name), &r);
    return std::vector<double>{r.x, r.y, r.width, r.height};
  };
  t_rect r{10, 20, 300, 200};
  object_attr_set_rect(v, gensym("rect"), &r);
  EXPECT_EQ(window_rect(), (std::vector<double>{10, 20, 300, 200.0 + double(h)}));
  EXPECT_EQ(attr_rect("rect"), (std::vector<double>{10, 20, 300, 200}));
  EXPECT_EQ(attr_rect("windowrect"), (std::vector<double>{10, 20, 300, 200.0 + double(h)}));

  object_attr_setchar(v, gensym("toolbarvisible"), 0);
  EXPECT_EQ(window_rect(), (std::vector<double>{10, 20, 300, 200}));
  EXPECT_EQ(attr_rect("rect"), (std::vector<double>{10, 20, 300, 200}));
  EXPECT_EQ(attr_rect("windowrect"), (std::vector<double>{10, 20, 300, 200}));
}

}  // namespace
