// What the patcher model's tests share: the built-in objects and the model's classes installed, and
// the console captured.
#ifndef YOL_JPATCHER_TESTS_PATCHER_FIXTURE_H
#define YOL_JPATCHER_TESTS_PATCHER_FIXTURE_H

#include <gtest/gtest.h>

#include "console_capture.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"

namespace patchertest {

class PatcherFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    internals_init();
    jpatcherlib_init();
  }
  yoltest::ConsoleCapture console;
};

}  // namespace patchertest

#endif
