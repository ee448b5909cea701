// What the dialogs' display tests share: clicks and keys sent in through a window's peer as the
// toolkit would send them (increasing time stamps), and a watchdog that ends a modal loop that the
// test's events fail to close, so that nothing hangs.
#ifndef YOL_JPATCHER_TESTS_TOOLS_DIALOG_DISPLAY_SUPPORT_H
#define YOL_JPATCHER_TESTS_TOOLS_DIALOG_DISPLAY_SUPPORT_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace dialogtest {

inline void settle(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The left button down or up at a point of the window.
inline void mouse(juce::Component &window, juce::Point<int> at, bool down) {
  static juce::int64 time = 1000;
  using Source = juce::MouseInputSource;
  window.getPeer()->handleMouseEvent(Source::InputSourceType::mouse, at.toFloat(),
                                     down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                     Source::defaultPressure, Source::defaultOrientation, time += 20);
}
// A press and a release at the middle of a component of the window.
inline void click(juce::Component &window, juce::Component &child) {
  const juce::Point<int> at = window.getLocalPoint(&child, child.getLocalBounds().getCentre());
  mouse(window, at, true);
  mouse(window, at, false);
}
inline void key(juce::Component &window, const juce::KeyPress &k) { window.getPeer()->handleKeyPress(k); }
inline void type(juce::Component &window, const juce::String &text) {
  for (const juce::juce_wchar ch : text) key(window, juce::KeyPress(static_cast<int>(ch), {}, ch));
}
inline const juce::KeyPress kReturn(juce::KeyPress::returnKey), kEscape(juce::KeyPress::escapeKey);

// Ends the loop of the component it watches with -7 after three seconds.
struct Watchdog : juce::Timer {
  void watch(juce::Component &c) {
    target = &c;
    startTimer(3000);
  }
  void timerCallback() override {
    stopTimer();
    if (target != nullptr && target->isCurrentlyModal(false)) target->exitModalState(-7);
  }
  juce::Component::SafePointer<juce::Component> target;
};

}  // namespace dialogtest

#endif
