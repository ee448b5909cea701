// Entry of every test program: starts the kernel base on the main thread, then runs the tests.
// Listing the tests (as test discovery does) starts nothing, so nothing the kernel writes at start
// can mix with the list.
#include <gtest/gtest.h>

#include "obj/kernel_init.h"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests)) kernel_init_base();
  return RUN_ALL_TESTS();
}
