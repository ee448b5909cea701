// What the tests through the API framework share: its functions by name, as plug-ins reach them.
#ifndef YOL_JPATCHER_TESTS_GRAPHICS_API_FIXTURE_H
#define YOL_JPATCHER_TESTS_GRAPHICS_API_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>

#include "yol/ext_bundle.h"
#include "yol/ext_machoglue.h"

namespace graphicstest {

// A function of the framework that machoglue_init loaded.
template <typename F>
F api(const char *name) {
  void *p = bundle_getfunctionpointer(machoglue_framework(), name);
  EXPECT_NE(p, nullptr) << name;
  F f = nullptr;
  std::memcpy(&f, &p, sizeof f);
  return f;
}

}  // namespace graphicstest

#endif
