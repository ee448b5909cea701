// A fresh folder under the temporary folder for one test, removed with everything in it at the
// end, with helpers to make folders, files and links inside it; and trees kept for a program.
#ifndef YOL_TESTSUPPORT_TEMP_TREE_H
#define YOL_TESTSUPPORT_TEMP_TREE_H

#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace yoltest {

class TempTree {
 public:
  // The folder is /tmp/<prefix>.XXXXXX, by its real path.
  explicit TempTree(const char *prefix = "yoltree") {
    std::string tmpl = std::string("/tmp/") + prefix + ".XXXXXX";
    char *d = mkdtemp(tmpl.data());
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
  // Writes a file (its folder must exist); answers its native path.
  std::string file(const std::string &rel, const std::string &text = "x") const {
    std::string p = at(rel);
    FILE *f = fopen(p.c_str(), "w");
    if (f) {
      fputs(text.c_str(), f);
      fclose(f);
    }
    return p;
  }
  // Makes the symbolic link rel pointing at target; answers its native path.
  std::string link(const std::string &rel, const std::string &target) const {
    std::string p = at(rel);
    if (symlink(target.c_str(), p.c_str()) != 0) ADD_FAILURE() << "symlink " << p;
    return p;
  }

 private:
  std::string root_;
};

// Folder trees kept until the program ends, a new one for each run of a test suite (next(), from
// its SetUpTestSuite): no folder is removed while the program runs, so no new folder takes over
// the identity of a removed one, and a repeated run starts in an empty tree.
class KeptTrees {
 public:
  explicit KeptTrees(const char *prefix) : prefix_(prefix) {}
  void next() { trees_.push_back(std::make_unique<TempTree>(prefix_)); }
  TempTree &current() {
    if (trees_.empty()) next();
    return *trees_.back();
  }

 private:
  const char *prefix_;
  std::vector<std::unique_ptr<TempTree>> trees_;
};

}  // namespace yoltest

#endif
