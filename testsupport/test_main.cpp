// Entry of every test program: starts the kernel base on the main thread, then runs the tests.
// Listing the tests (as test discovery does) starts nothing, so nothing the kernel writes at start
// can mix with the list.
#include <gtest/gtest.h>

#include "obj/kernel_init.h"

// The leak checker of the sanitizer build: the offscreen GL library and the font library keep
// caches of their own until the process ends, which are no leak of ours.
extern "C" const char *__lsan_default_suppressions() { return "leak:libOSMesa\nleak:libfontconfig\n"; }

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests)) kernel_init_base();
  return RUN_ALL_TESTS();
}
