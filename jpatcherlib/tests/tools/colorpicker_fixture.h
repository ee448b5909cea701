// What the colour picker's tests share: the user-interface library installed and the toolkit
// started for the suite; for each test a preferences folder of its own, the default swatches and
// the "0-1" display mode; and the message loop run while the picker's change messages arrive.
#ifndef YOL_JPATCHER_TESTS_TOOLS_COLORPICKER_FIXTURE_H
#define YOL_JPATCHER_TESTS_TOOLS_COLORPICKER_FIXTURE_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcher_fixture.h"
#include "prefs_home.h"
#include "tools/colorpicker/colorpicker_internal.h"
#include "yol/ext_qelem.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcherlib_ui.h"

namespace pickertest {

inline void settle(int ms = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// Runs the loop and the main thread's queue until done holds, up to two seconds: whether it held.
template <typename Done>
bool settle_until(Done done) {
  for (int waited = 0; !done() && waited < 2000; waited += 20) {
    settle(20);
    sched_dequeue();
  }
  return done();
}

class PickerFixture : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    yolapp_receiver_init();
    PatcherFixture::SetUpTestSuite();
    toolkit() = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
  }
  static void TearDownTestSuite() { toolkit().reset(); }
  void SetUp() override {
    swatches::reset();
    colourpicker_displaymode() = COLOUR_MODE_UNIT;
  }
  void TearDown() override {
    swatches::reset();
    colourpicker_displaymode() = COLOUR_MODE_UNIT;
  }

  yoltest::PrefsHome home;

 private:
  static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> &toolkit() {
    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> t;
    return t;
  }
};

}  // namespace pickertest

#endif
