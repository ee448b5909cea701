// Entry of every test program: starts the kernel base on the main thread, then runs the tests.
#include <gtest/gtest.h>

#include "obj/kernel_init.h"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  kernel_init_base();
  return RUN_ALL_TESTS();
}
