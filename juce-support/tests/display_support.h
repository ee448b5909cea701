// The display of the tests that open windows, made ready for the toolkit.
#ifndef YOL_JUCESUPPORT_TESTS_DISPLAY_SUPPORT_H
#define YOL_JUCESUPPORT_TESTS_DISPLAY_SUPPORT_H

namespace texttest {

// True when DISPLAY names a server that accepts a connection; the server then has the atoms the
// toolkit's windows need.
bool prepare_display();

// Makes X errors harmless for the rest of the program. A test program is no toolkit application, so
// the toolkit installs no handler, and the X library's default one ends the program on any error.
void ignore_x_errors();

// The size of the default screen of the prepared display (0 x 0 without one).
void screen_size(int *width, int *height);

}  // namespace texttest

#endif
