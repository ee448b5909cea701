// The start of a test suite that opens windows on the display the test command starts: the display
// made ready for the toolkit, X errors made harmless, the user-interface library told there is a
// display (before the toolkit's desktop is touched) and, unless the suite installs it its own way,
// the library's hooks installed. Without a display nothing is done, and the tests skip on
// jpatcherlib_ui_hasdisplay().
//
//   static void SetUpTestSuite() {
//     if (!uitest::display_setup()) return;
//     PatcherFixture::SetUpTestSuite();
//   }
#ifndef YOL_JPATCHER_TESTS_UI_SUPPORT_DISPLAY_SETUP_H
#define YOL_JPATCHER_TESTS_UI_SUPPORT_DISPLAY_SETUP_H

#include "display_support.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcherlib_ui.h"

namespace uitest {

inline bool display_setup(bool install = true) {
  if (!texttest::prepare_display()) return false;
  texttest::ignore_x_errors();
  jpatcherlib_ui_decidedisplay();
  if (install) jpatcherlib_ui_install();
  return true;
}

// The display set up as above, then the program's classes as its start-up makes them: the
// application receiver object (the preferences live on it), the built-in objects and the patcher
// and user-interface classes. False without a display.
inline bool display_start_program() {
  if (!display_setup()) return false;
  yolapp_receiver_init();
  internals_init();
  jpatcherlib_init();
  return true;
}

}  // namespace uitest

#endif
