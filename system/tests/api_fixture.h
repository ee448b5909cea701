// A fresh folder under the temporary folder for the tests of the plug-in API, removed at the end.
#ifndef YOL_SYSTEM_TESTS_API_FIXTURE_H
#define YOL_SYSTEM_TESTS_API_FIXTURE_H

#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace apitest {

class TempTree {
 public:
  TempTree() {
    char tmpl[] = "/tmp/yolapi.XXXXXX";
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
      nftw(
          root_.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); }, 16,
          FTW_DEPTH | FTW_PHYS);
  }
  TempTree(const TempTree &) = delete;
  TempTree &operator=(const TempTree &) = delete;

  std::string at(const std::string &rel = "") const { return rel.empty() ? root_ : root_ + "/" + rel; }
  // Makes the folder rel and every folder above it.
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
  // Writes a file (its folder must exist).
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

}  // namespace apitest

#endif
