// Fixture of the locate and name-cache tests: a fresh tree, empty default and search lists, no
// cache and no collectives; the application's lists come back afterwards.
#ifndef YOL_TESTS_LOCATE_FIXTURE_H
#define YOL_TESTS_LOCATE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "files/locate_internal.h"
#include "path_fixture.h"

namespace locatetest {

constexpr t_fourcc kJSON = YOL_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc kYolb = YOL_FOURCC('y', 'o', 'l', 'b');
constexpr t_fourcc kText = YOL_FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc kFold = YOL_FOURCC('f', 'o', 'l', 'd');

class LocateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    path_init();
    fileformat_init();
  }
  void SetUp() override {
    t_fileref self;
    fileref_fromapp(&self);
    ASSERT_EQ(FSRefMakePathFormC(&self.fr_ref, exe_, sizeof exe_), 0);
    path_freecache();
    path_freelist(&g_path_pathlist_search);
    path_freelist(&g_path_pathlist_default);
    path_freelist(&g_path_pathlist_support);
    g_collective_exclusive = 0;
  }
  void TearDown() override {
    path_freecache();
    locate_setcollectivehooks(nullptr);
    g_collective_exclusive = 0;
    path_setappbundle(exe_);
    path_setuplists(0);
  }
  // Makes the folder and appends it to the search list; its id.
  short search(const std::string &rel) {
    short id = pathtest::folder_id(tree.dir(rel));
    path_addsearchpath(id, 0);
    return id;
  }
  // Makes the folder and makes it the default folder; its id.
  short default_folder(const std::string &rel) {
    short id = pathtest::folder_id(tree.dir(rel));
    path_setdefault(id, 0);
    return id;
  }
  short id_of(const std::string &rel) { return pathtest::folder_id(tree.at(rel)); }
  // A file of exactly these bytes (zero bytes included).
  void bytes(const std::string &rel, const std::string &data) {
    FILE *f = fopen(tree.at(rel).c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
  }

  pathtest::TempTree tree;
  char exe_[YOL_PATH_CHARS];
};

// A name buffer of the size the locate calls require.
struct Name {
  explicit Name(const std::string &s) { snprintf(buf, sizeof buf, "%s", s.c_str()); }
  char buf[YOL_PATH_CHARS];
  std::string str() const { return buf; }
};

}  // namespace locatetest

#endif
