// A toggle clicked in a locked patcher window on the display the test command starts, through the
// window's peer as the toolkit would send the press: the state goes downstream inside the click,
// and the window shows the X after the main tick has run the patcher's redraw. Without a display
// the test skips.
#include "display_support.h"
#include "uibox_fixture.h"
#include "yol/jpatcher_component.h"

// After the toolkit's and the test framework's headers, whose names its macros would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace uiboxtest {
namespace {

void settle(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The window's pixel as the server holds it (the test command's display is 24-bit true colour).
juce::Colour window_pixel(juce::ComponentPeer *peer, int x, int y) {
  Display *d = XOpenDisplay(nullptr);
  if (!d) return {};
  const auto w = static_cast<Window>(reinterpret_cast<uintptr_t>(peer->getNativeHandle()));
  juce::Colour c;
  if (XImage *xi = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap)) {
    c = juce::Colour(static_cast<juce::uint32>(XGetPixel(xi, 0, 0) & 0xffffff) | 0xff000000u);
    XDestroyImage(xi);
  }
  XCloseDisplay(d);
  return c;
}

class ToggleDisplay : public UiBoxFixture {
 protected:
  static void SetUpTestSuite() {
    if (!texttest::prepare_display()) return;
    texttest::ignore_x_errors();
    jpatcherlib_ui_decidedisplay();
    load("togglebox");
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    UiBoxFixture::SetUp();
  }
  void TearDown() override {
    if (window_) window_->component->removeFromDesktop();
    UiBoxFixture::TearDown();
    settle();
  }
  void send_mouse(juce::Point<float> p, juce::ModifierKeys buttons) {
    time_ += 20;
    window_->component->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p,
                                                    buttons, 0.0f, 0.0f, time_);
  }

  yoltest::StandinView *window_ = nullptr;
  juce::int64 time_ = 1000;
};

TEST_F(ToggleDisplay, AClickSendsTheStateDownstreamAndTheWindowShowsTheX) {
  t_object *b = make("@yolclass toggle @patching_rect 40 40 40 40");
  connect(b, 0, recorder("out"));
  window_ = view();  // locked, as a patcher is
  PatcherComponent &c = *window_->component;
  c.setTopLeftPosition(100, 100);
  c.addToDesktop(0);
  c.setVisible(true);
  settle(200);
  const juce::Point<int> mid = window_->at(60, 60), stroke = window_->at(50, 50);
  ASSERT_NE(c.getPeer(), nullptr);
  const juce::Colour before = window_pixel(c.getPeer(), stroke.x, stroke.y);
  EXPECT_GT(before.getBrightness(), 0.9f);  // the white background

  send_mouse(mid.toFloat(), juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
  EXPECT_EQ(take(), (Lines{"out: int 1"}));  // inside the press
  send_mouse(mid.toFloat(), juce::ModifierKeys());
  EXPECT_EQ(take(), Lines{});
  EXPECT_NE(reinterpret_cast<t_jbox *>(b)->b_redrawpending, 0);

  // The redraw waits for the main tick, which tells the view; the toolkit then repaints.
  for (int i = 0; i < 40 && window_pixel(c.getPeer(), stroke.x, stroke.y).getBrightness() > 0.5f; ++i) {
    patcherharness::tick(1, 1.);
    settle(25);
  }
  EXPECT_EQ(reinterpret_cast<t_jbox *>(b)->b_redrawpending, 0);
  EXPECT_LT(window_pixel(c.getPeer(), stroke.x, stroke.y).getBrightness(), 0.5f);
}

}  // namespace
}  // namespace uiboxtest
