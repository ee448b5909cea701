// Fixture trees for the path tests: a fresh folder under the temporary folder, removed at the
// end, with helpers to make folders, files and links inside it.
#ifndef YOL_TESTS_PATH_FIXTURE_H
#define YOL_TESTS_PATH_FIXTURE_H

#include <string>

#include "files/path_internal.h"
#include "temp_tree.h"

namespace pathtest {

// The tree of a path test: a folder named /tmp/yolpath.XXXXXX.
class TempTree : public yoltest::TempTree {
 public:
  TempTree() : yoltest::TempTree("yolpath") {}
};

// The path id of a native folder path (entered if new); 0 when it names no folder.
inline short folder_id(const std::string &native) {
  t_fsref ref;
  if (fsref_fromnative(&ref, native.c_str()) != 0) return 0;
  return path_fromfsref(&ref);
}

}  // namespace pathtest

#endif
