// Fixture trees for the path tests: a fresh folder under the temporary folder, removed at the
// end, with helpers to make folders, files and links inside it.
#ifndef YOL_TESTS_PATH_FIXTURE_H
#define YOL_TESTS_PATH_FIXTURE_H

#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/path_internal.h"

namespace pathtest {

class TempTree {
 public:
  TempTree() {
    char tmpl[] = "/tmp/yolpath.XXXXXX";
    char *d = mkdtemp(tmpl);
    if (!d) {
      ADD_FAILURE() << "mkdtemp failed";
      return;
    }
    char real[PATH_MAX];
    root_ = realpath(d, real) ? real : d;
  }
  ~TempTree() {
    if (!root_.empty())
      nftw(root_.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); }, 16,
           FTW_DEPTH | FTW_PHYS);
  }
  TempTree(const TempTree &) = delete;
  TempTree &operator=(const TempTree &) = delete;

  // The native path of rel inside the tree ("" for the tree itself).
  std::string at(const std::string &rel = "") const { return rel.empty() ? root_ : root_ + "/" + rel; }
  // Makes the folder rel and every folder above it; answers its native path.
  std::string dir(const std::string &rel) const {
    std::string p = root_;
    size_t i = 0;
    while (i <= rel.size()) {
      size_t j = rel.find('/', i);
      if (j == std::string::npos) j = rel.size();
      p += '/';
      p.append(rel, i, j - i);
      mkdir(p.c_str(), 0755);
      i = j + 1;
    }
    return p;
  }
  std::string file(const std::string &rel, const std::string &text = "x") const {
    std::string p = at(rel);
    FILE *f = fopen(p.c_str(), "w");
    if (f) {
      fputs(text.c_str(), f);
      fclose(f);
    }
    return p;
  }
  std::string link(const std::string &rel, const std::string &target) const {
    std::string p = at(rel);
    if (symlink(target.c_str(), p.c_str()) != 0) ADD_FAILURE() << "symlink " << p;
    return p;
  }

 private:
  std::string root_;
};

// The path id of a native folder path (entered if new); 0 when it names no folder.
inline short folder_id(const std::string &native) {
  t_fsref ref;
  if (fsref_fromnative(&ref, native.c_str()) != 0) return 0;
  return path_fromfsref(&ref);
}

}  // namespace pathtest

#endif
