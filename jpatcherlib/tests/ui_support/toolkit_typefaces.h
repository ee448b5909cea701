// For a test suite that makes the toolkit again (an earlier suite, or an earlier run of the same
// one, shut it down): the toolkit makes its default look-and-feel on first use, and making a
// look-and-feel takes the typeface look-up over. Called once the toolkit is made, it makes that
// look now and takes the look-up back, as the program's start-up leaves it.
#ifndef YOL_JPATCHER_TESTS_UI_SUPPORT_TOOLKIT_TYPEFACES_H
#define YOL_JPATCHER_TESTS_UI_SUPPORT_TOOLKIT_TYPEFACES_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "yol/juce_nativetext.h"

namespace uitest {

inline void take_typefaces_back() {
  juce::LookAndFeel::getDefaultLookAndFeel();
  yol::installTypefaces();
}

}  // namespace uitest

#endif
