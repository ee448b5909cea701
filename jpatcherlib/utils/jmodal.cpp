// Nested modal loops and the one way tests reach into them.
#include "yol/jmodal.h"

#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

#include "windows/raise_x11.h"

namespace {

std::function<void(juce::Component &)> &modalhook() {
  static std::function<void(juce::Component &)> hook;
  return hook;
}

}  // namespace

int jmodal_run(juce::Component &component) {
  if (!component.isCurrentlyModal(false)) component.enterModalState(true);
  if (modalhook()) {
    // Delivered from inside the loop below, once the component is modal.
    juce::Component::SafePointer<juce::Component> target(&component);
    juce::MessageManager::callAsync([target] {
      if (target != nullptr && modalhook()) modalhook()(*target);
    });
  }
  const int result = component.runModalLoop();
  // The window that goes with the loop's end (the caller hides or frees it) took the keys with it.
  yolwindows_givefocusback();
  return result;
}

void jmodal_sethook(std::function<void(juce::Component &)> hook) { modalhook() = std::move(hook); }
