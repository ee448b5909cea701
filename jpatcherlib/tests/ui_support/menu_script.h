// What the tests of menus shown on the display share: steps run on the message thread while a
// modal menu is up, the menu's window, and the pointer moved over one of its items.
#ifndef YOL_JPATCHER_TESTS_UI_SUPPORT_MENU_SCRIPT_H
#define YOL_JPATCHER_TESTS_UI_SUPPORT_MENU_SCRIPT_H

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "yol/jgraphics_utils.h"
#include "yol/jgraphics_utils_juce.h"

namespace uitest {

// Steps run one after another on the message thread, every period, while a modal menu is up; when
// the steps run out every menu is dismissed, so that no test waits for ever.
class Script : private juce::Timer {
 public:
  explicit Script(std::vector<std::function<void()>> steps, int period = 200) : steps_(std::move(steps)) {
    startTimer(period);
  }
  ~Script() override { stopTimer(); }

 private:
  void timerCallback() override {
    if (next_ < steps_.size()) {
      steps_[next_++]();
    } else {
      stopTimer();
      juce::PopupMenu::dismissAllActiveMenus();
    }
  }
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
};

// The window of the menu that is up, null when none is.
inline juce::Component *menu_window() {
  auto &desktop = juce::Desktop::getInstance();
  for (int i = 0; i < desktop.getNumComponents(); ++i)
    if (auto *c = desktop.getComponent(i); c->getName() == "menu" && c->isShowing()) return c;
  return nullptr;
}

// Moves the pointer over the menu's item of that index (separators count).
inline void point_at_item(int index) {
  juce::Component *w = menu_window();
  ASSERT_NE(w, nullptr);
  ASSERT_LT(index, w->getNumChildComponents());
  const juce::Point<int> p = w->getChildComponent(index)->getScreenBounds().getCentre();
  jmouse_setposition_global(p.x, p.y);
}

}  // namespace uitest

#endif
