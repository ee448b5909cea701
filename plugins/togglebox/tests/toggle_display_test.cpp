// A toggle clicked in a locked patcher window on the display the test command starts: a patcher
// file shown in its window by the patcher view, the press sent in through the window's peer as the
// toolkit would send it. The state goes downstream inside the press, and the window shows the X
// once the main tick has run the patcher's redraw. Without a display the test skips.
#include "ui_support/display_setup.h"
#include "uibox_display.h"
#include "uibox_fixture.h"

namespace uiboxtest {
namespace {

class ToggleDisplay : public UiBoxFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup(false)) return;
    load("togglebox");
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    UiBoxFixture::SetUp();
  }
  void TearDown() override {
    if (!jpatcherlib_ui_hasdisplay()) return;
    if (shown_) object_free(shown_);
    UiBoxFixture::TearDown();
    settle();
  }
  void mouse(juce::ComponentPeer *peer, juce::Point<int> p, juce::ModifierKeys buttons) {
    time_ += 20;
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), buttons, 0.0f, 0.0f,
                           time_);
  }

  t_object *shown_ = nullptr;
  juce::int64 time_ = 1000;
};

TEST_F(ToggleDisplay, AClickSendsTheStateDownstreamAndTheWindowShowsTheX) {
  shown_ = patcherharness::load(std::string(YOL_TEST_DATA_DIR) + "/click.yolpat");
  ASSERT_NE(shown_, nullptr);
  t_object *toggle = jpatcher_get_firstobject(shown_);
  while (toggle && object_classname(toggle) != gensym("toggle")) toggle = jbox_get_nextobject(toggle);
  ASSERT_NE(toggle, nullptr);
  object_method(shown_, gensym("vis"));
  t_object *view = jpatcher_get_firstview(shown_);
  ASSERT_NE(view, nullptr);
  patcherview_set_locked(view, 1);
  PatcherComponent *c = nullptr;
  object_method(view, gensym("patchercomponent"), &c);
  ASSERT_NE(c, nullptr);
  for (int i = 0; i < 100 && !(c->isShowing() && c->getPeer()); ++i) settle(20);
  ASSERT_TRUE(c->isShowing());
  settle(200);
  juce::ComponentPeer *peer = c->getPeer();
  const juce::Point<int> press = in_window(c, 60, 60), stroke = in_window(c, 50.5, 50.5);
  EXPECT_GT(window_pixel(peer, stroke).getBrightness(), 0.9f);  // the white background, no X

  mouse(peer, press, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
  EXPECT_EQ(take(), (Lines{"out: int 1"}));  // inside the press
  mouse(peer, press, juce::ModifierKeys());
  EXPECT_EQ(take(), Lines{});
  EXPECT_NE(reinterpret_cast<t_jbox *>(toggle)->b_redrawpending, 0);

  // The redraw waits for the main tick, which tells the view; the toolkit then repaints.
  for (int i = 0; i < 40 && window_pixel(peer, stroke).getBrightness() > 0.5f; ++i) {
    patcherharness::tick(1, 1.);
    settle(25);
  }
  EXPECT_EQ(reinterpret_cast<t_jbox *>(toggle)->b_redrawpending, 0);
  EXPECT_LT(window_pixel(peer, stroke).getBrightness(), 0.5f);
}

}  // namespace
}  // namespace uiboxtest
