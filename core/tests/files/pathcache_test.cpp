// The fast file-name cache: duplicates, type order, exact names, files that have gone, following
// the search list, and look-ups that never walk the folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "console_capture.h"
#include "locate_fixture.h"
#include "yol/ext_post.h"

using locatetest::kJSON;
using locatetest::kText;
using locatetest::kYolb;
using locatetest::LocateTest;
using locatetest::Name;

namespace {

using PathCache = LocateTest;

const std::string kBinPatcher("\x02\0\0\0\x70rest", 9);

TEST_F(PathCache, DuplicatesWarnAndTheFolderAddedFirstAnswers) {
  short one = search("one");
  short two = search("two");
  tree.file("one/Sine.yolpat", "{}");
  tree.file("two/sine.yolpat", "{}");
  path_buildcache();
  ASSERT_NE(path_getcache(), nullptr);
  EXPECT_EQ(pathcache_fast_getsize(path_getcache()), 1);
  yoltest::ConsoleCapture cap;
  Name n("sine.yolpat");
  short path = 0;
  t_fourcc type = 0;
  EXPECT_EQ(locatefile_extended(n.buf, &path, &type, &kJSON, 1), 0);
  EXPECT_EQ(path, one);
  EXPECT_EQ(n.str(), "Sine.yolpat");
  char full[YOL_PATH_CHARS];
  ASSERT_EQ(path_topathname(one, "Sine.yolpat", full), 0);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{
                             "Warning: you have multiple files in your search path with the name Sine.yolpat",
                             std::string("  using this file: ") + full}));

  // When the first folder leaves, the other file answers for the name, without a warning.
  cap.clear();
  path_remove(&g_path_pathlist_search, one, 0);
  Name again("SINE.yolpat");
  EXPECT_EQ(locatefile_extended(again.buf, &path, &type, &kJSON, 1), 0);
  EXPECT_EQ(path, two);
  EXPECT_EQ(again.str(), "sine.yolpat");
  EXPECT_EQ(cap.count(), 0u);
}

TEST_F(PathCache, TheEarliestListedTypeWinsAndAnExactNameComesFirst) {
  short s = search("s");
  bytes("s/foo.ylb", kBinPatcher);
  tree.file("s/foo.yolpat", "{}");
  tree.file("s/bar.yolpat", "{}");
  tree.file("s/bar", "plain text");
  path_buildcache();
  t_pathcache_fast *c = path_getcache();
  struct Case {
    const char *name;
    std::vector<t_fourcc> types;
    short answer;
    const char *found;
    t_fourcc type;
  } const cases[] = {
      {"foo", {kJSON, kYolb}, 0, "foo.yolpat", kJSON},
      {"foo", {kYolb, kJSON}, 0, "foo.ylb", kYolb},
      {"foo", {kText}, -1, "foo", 0},
      {"bar", {kJSON, kText}, 0, "bar", kText},  // named exactly as asked
      {"Bar.yolpat", {kJSON}, 0, "bar.yolpat", kJSON},
      {"foo.ylb", {}, 0, "foo.ylb", kYolb},  // no types: by full name
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.name) + " " + std::to_string(k.types.size()));
    Name n(k.name);
    short path = 0;
    t_fourcc type = 0;
    EXPECT_EQ(pathcache_fast_locatefile(c, n.buf, &path, &type, k.types.data(), (short)k.types.size()),
              k.answer);
    if (k.answer) continue;
    EXPECT_EQ(n.str(), k.found);
    EXPECT_EQ(path, s);
    EXPECT_EQ(type, k.type);
  }
}

TEST_F(PathCache, AFileThatHasGoneIsForgotten) {
  short one = search("one");
  short two = search("two");
  tree.file("one/gone.txt");
  tree.file("two/gone.txt");
  tree.file("one/lost.yolpat", "{}");
  path_buildcache();
  t_pathcache_fast *c = path_getcache();
  EXPECT_EQ(pathcache_fast_getsize(c), 2);
  ASSERT_EQ(unlink(tree.at("one/lost.yolpat").c_str()), 0);
  ASSERT_EQ(unlink(tree.at("one/gone.txt").c_str()), 0);
  short path = 0;
  t_fourcc type = 0;
  // By base name: the entry goes, and no folder is walked instead.
  Name lost("lost");
  EXPECT_EQ(locatefile_extended(lost.buf, &path, &type, &kJSON, 1), 1);
  EXPECT_EQ(lost.str(), "lost");
  EXPECT_EQ(pathcache_fast_getsize(c), 1);
  // By full name: not found this time; the other folder's file answers from then on.
  Name gone("gone.txt");
  EXPECT_EQ(locatefile_extended(gone.buf, &path, &type, nullptr, 0), 1);
  EXPECT_EQ(locatefile_extended(gone.buf, &path, &type, nullptr, 0), 0);
  EXPECT_EQ(path, two);
  (void)one;
}

TEST_F(PathCache, LookUpsAnswerFromTheTablesAndFollowTheSearchList) {
  search("s");
  tree.file("s/early.txt");
  tree.file("s/.hidden.txt");
  path_buildcache();
  tree.file("s/late.txt");  // not reported: the cache does not know it
  short path = 0;
  t_fourcc type = 0;
  Name early("early.txt"), late("late.txt"), hidden(".hidden.txt");
  EXPECT_EQ(locatefile_extended(early.buf, &path, &type, nullptr, 0), 0);
  EXPECT_EQ(locatefile_extended(late.buf, &path, &type, nullptr, 0), 1);
  EXPECT_EQ(locatefile_extended(hidden.buf, &path, &type, nullptr, 0), 1);
  // The folder's watcher reports the change: the folder is read again.
  path_watch_filechanged(path_watcher(), "", id_of("s"));
  EXPECT_EQ(locatefile_extended(late.buf, &path, &type, nullptr, 0), 0);
  EXPECT_EQ(pathcache_fast_getsize(path_getcache()), 2);

  // A folder joining the list is read; one leaving it is dropped.
  short more = pathtest::folder_id(tree.dir("more"));
  tree.file("more/added.txt");
  path_addsearchpath(more, 0);
  Name added("added.txt");
  EXPECT_EQ(locatefile_extended(added.buf, &path, &type, nullptr, 0), 0);
  EXPECT_EQ(path, more);
  path_remove(&g_path_pathlist_search, more, 0);
  EXPECT_EQ(locatefile_extended(added.buf, &path, &type, nullptr, 0), 1);
  path_freelist(&g_path_pathlist_search);
  EXPECT_EQ(pathcache_fast_getsize(path_getcache()), 0);
}

TEST_F(PathCache, BuildingFollowsTheSetting) {
  search("s");
  tree.file("s/a.txt");
  g_yol_enablepathcache = 0;
  path_buildcache();
  EXPECT_EQ(path_getcache(), nullptr);
  g_yol_enablepathcache = 1;
  path_buildcache();
  t_pathcache_fast *first = path_getcache();
  ASSERT_NE(first, nullptr);
  path_buildcache();  // a second build replaces the first
  ASSERT_NE(path_getcache(), nullptr);
  EXPECT_EQ(pathcache_fast_getsize(path_getcache()), 1);
  pathcache_fast_clear(path_getcache());
  EXPECT_EQ(pathcache_fast_getsize(path_getcache()), 0);
  EXPECT_EQ(pathcache_fast_addfolder(path_getcache(), 0x7000), -1);
  EXPECT_EQ(pathcache_fast_addfile(path_getcache(), ".dot", id_of("s"), kText), 0);
  EXPECT_EQ(pathcache_fast_getsize(path_getcache()), 0);
  EXPECT_EQ(pathcache_sql(), 0);
}

}  // namespace
