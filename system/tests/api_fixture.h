// A fresh folder under the temporary folder for the tests of the plug-in API, removed at the end.
#ifndef YOL_SYSTEM_TESTS_API_FIXTURE_H
#define YOL_SYSTEM_TESTS_API_FIXTURE_H

#include "temp_tree.h"

namespace apitest {

// The tree of a plug-in API test: a folder named /tmp/yolapi.XXXXXX.
class TempTree : public yoltest::TempTree {
 public:
  TempTree() : yoltest::TempTree("yolapi") {}
};

}  // namespace apitest

#endif
