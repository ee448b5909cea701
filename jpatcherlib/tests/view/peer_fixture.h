// What the tests of mouse and key events share: a patcher component in a window of its own on the
// display the test command starts, and events sent in through the window's peer as the toolkit would
// send them (increasing time stamps, the keyboard's modifier keys set as the toolkit keeps them).
// Without a display every test skips.
#ifndef YOL_JPATCHER_TESTS_VIEW_PEER_FIXTURE_H
#define YOL_JPATCHER_TESTS_VIEW_PEER_FIXTURE_H

#include <string>
#include <vector>

#include "api/api_fixture.h"
#include "patcherview_standin.h"
#include "ui_support/display_setup.h"
#include "view/click_testclass.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_preferences.h"
#include "yol/jbox_component.h"
#include "yol/jpatcherlib_ui.h"

namespace clicktest {

using juce::ModifierKeys;

inline void settle(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

class PeerFixture : public apitest::ApiFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup(false)) return;
    ApiFixture::SetUpTestSuite();
    gui_ = new juce::ScopedJuceInitialiser_GUI;
  }
  static void TearDownTestSuite() {
    delete gui_;
    gui_ = nullptr;
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    ApiFixture::SetUp();
    clicktest::clickbox_register();
    recorder() = clicktest::Recorder{};
    ModifierKeys::currentModifiers = ModifierKeys();
    // The real pointer lies where an earlier test left it, perhaps where this test's window comes,
    // which would then hear it enter and hover (hints the test does not expect): it starts in the
    // screen's corner, off the windows the tests show.
    juce::Desktop::setMousePosition({0, 0});
  }
  void TearDown() override {
    ModifierKeys::currentModifiers = ModifierKeys();
    g_yol_helpinlocked = 0;
    recorder() = clicktest::Recorder{};
    closeView();
    settle();
    ApiFixture::TearDown();
  }
  void closeView() {
    if (view) {
      view->component->removeFromDesktop();
      object_free(view);
    }
    view = nullptr;
  }

  // A view of the patcher in a window of its own at (100, 100), locked or not.
  PatcherComponent &show(bool locked, double zoom = 1.0) {
    view = yoltest::StandinView::make(patcher, 300, 200);
    view->setLocked(locked);
    PatcherComponent &c = *view->component;
    if (zoom != 1.0) c.ZoomTo(zoom);
    c.setTopLeftPosition(100, 100);
    c.addToDesktop(0);
    c.setVisible(true);
    settle();
    return c;
  }
  juce::ComponentPeer *peer() { return view->component->getPeer(); }
  BoxComponent *component(t_object *box) { return view->component->boxComponentFromBox(box); }

  // A mouse event at a canvas point (or a point of the window, for points outside the canvas).
  void send(juce::Point<float> p, ModifierKeys buttons) {
    time_ += 20;
    peer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p, buttons, 0.0f, 0.0f, time_);
  }
  juce::Point<float> at(double x, double y) { return view->at(x, y).toFloat(); }
  // Keys held during the next events: the toolkit's own record of the keyboard.
  static void hold(int keys) { ModifierKeys::currentModifiers = ModifierKeys(keys); }
  void move(double x, double y) { send(at(x, y), ModifierKeys()); }
  void press(double x, double y, int keys = 0) {
    hold(keys);
    send(at(x, y), ModifierKeys(ModifierKeys::leftButtonModifier));
  }
  void drag(double x, double y) { send(at(x, y), ModifierKeys(ModifierKeys::leftButtonModifier)); }
  void release(double x, double y) { send(at(x, y), ModifierKeys()); }
  void click(double x, double y, int keys = 0) {
    press(x, y, keys);
    release(x, y);
  }
  bool interaction() { return object_attr_getchar(&view->ob, gensym("unlockedinteraction")) != 0; }
  // The mouse messages the object got, of the press road only.
  static std::vector<std::string> pressRoad() {
    std::vector<std::string> s;
    for (const std::string &m : recorder().selectors())
      if (m == "mousedown" || m == "mousedrag" || m == "mouseup" || m == "help" || m == "mousedragdelta")
        s.push_back(m);
    return s;
  }

  t_object *clickbox(double x, double y, double w = 60, double h = 30) {
    return clicktest::clickbox(patcher, x, y, w, h);
  }

  yoltest::StandinView *view = nullptr;
  juce::int64 time_ = 1000;
  static juce::ScopedJuceInitialiser_GUI *gui_;
};
inline juce::ScopedJuceInitialiser_GUI *PeerFixture::gui_ = nullptr;

}  // namespace clicktest

#endif
