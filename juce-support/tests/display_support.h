// The display of the tests that open windows, made ready for the toolkit.
#ifndef YOL_JUCESUPPORT_TESTS_DISPLAY_SUPPORT_H
#define YOL_JUCESUPPORT_TESTS_DISPLAY_SUPPORT_H

namespace texttest {

// True when DISPLAY names a server that accepts a connection; the server then has the atoms the
// toolkit's windows need.
bool prepare_display();

}  // namespace texttest

#endif
