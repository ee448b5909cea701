// Fixtures of the file-handle, file-operation and watcher tests: one temporary root for the
// program, and a fresh folder inside it, entered as a path, for every test.
#ifndef YOL_TESTS_FILES_FIXTURE_H
#define YOL_TESTS_FILES_FIXTURE_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "path_fixture.h"

namespace filestest {

// The program's temporary root, named after the program and removed when it ends. Folders are
// never deleted while it runs, so no later folder can take over a deleted one's identity. Register
// it once per program: ::testing::AddGlobalTestEnvironment(new TempRoot("name")).
class TempRoot : public ::testing::Environment {
 public:
  explicit TempRoot(const char *name) { name_() = name; }
  static const std::string &root() {
    static std::string r = [] {
      const char *tmp = getenv("TMPDIR");
      std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name_() + ".XXXXXX";
      std::vector<char> buf(pattern.begin(), pattern.end());
      buf.push_back(0);
      return std::string(mkdtemp(buf.data()) ? buf.data() : "");
    }();
    return r;
  }
  void TearDown() override {
    if (!root().empty()) std::system(("rm -rf '" + root() + "'").c_str());
  }

 private:
  static std::string &name_() {
    static std::string n = "files_test";
    return n;
  }
};

using pathtest::folder_id;

// Each test's own folder dir_ under the root, and its path id path_.
class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    ASSERT_FALSE(TempRoot::root().empty());
    dir_ = TempRoot::root() + "/t" + std::to_string(++n);
    ASSERT_EQ(mkdir(dir_.c_str(), 0777), 0);
    path_ = folder_id(dir_);
    ASSERT_LT(path_, 0);
  }

  // The native path of rel inside the test's folder.
  std::string at(const std::string &rel) const { return dir_ + "/" + rel; }
  void put(const std::string &rel, const std::string &bytes) const {
    std::ofstream(at(rel), std::ios::binary) << bytes;
  }
  std::string get(const std::string &rel) const {
    std::ifstream in(at(rel), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string dir_;
  short path_ = 0;
};

}  // namespace filestest

#endif
