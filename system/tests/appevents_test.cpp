// Documents handed over by the desktop: the walk over a list of files to open, where the first file
// the loader refuses stops the rest, and the print walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "doc_marks.h"
#include "temp_tree.h"
#include "yol/ext_appevents.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_object.h"
#include "yol/ext_sched.h"

namespace {

using V = std::vector<std::string>;

class AppEvents : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    internals_init();
    jpatcherlib_init();
  }
  void SetUp() override { marks.take(); }
  void TearDown() override { yol_tick(); }
  // The walk over these files (native paths in the tree).
  t_atom_long open(const std::vector<std::string> &files) {
    std::vector<std::string> paths;
    for (const auto &f : files) paths.push_back(tree.at(f));
    std::vector<const char *> list;
    for (const auto &p : paths) list.push_back(p.c_str());
    const t_sysiac_event ev = {static_cast<t_atom_long>(list.size()), list.data()};
    return ae_docopen(&ev, nullptr, 0);
  }
  void free_opened(std::initializer_list<const char *> tags) {
    for (const char *t : tags)
      if (t_object *p = marks.patcher_of(t)) object_free(p);
    marks.take();
  }
  yoltest::TempTree tree{"yolae"};
  yoltest::DocMarks marks;
};

TEST_F(AppEvents, EveryPatcherOfTheListOpens) {
  for (const char *t : {"a", "b", "c"}) marks.write(tree, std::string(t) + ".yolpat", t);
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(open({"a.yolpat", "b.yolpat", "c.yolpat"}), 0);
  EXPECT_EQ(marks.take(), (V{"open a", "open b", "open c"}));
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 0u);
  free_opened({"a", "b", "c"});
}

TEST_F(AppEvents, TheFirstFileTheLoaderRefusesStopsTheRest) {
  marks.write(tree, "a.yolpat", "a");
  marks.write(tree, "c.yolpat", "c");
  tree.file("data.bin", "\x01\x02\xfe\xff");  // no type the loader takes
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(open({"a.yolpat", "data.bin", "c.yolpat"}), -1);
  EXPECT_EQ(marks.take(), V{"open a"});
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"data.bin: error opening file"});

  // a path that names no file stops the walk too, with no text
  cap.clear();
  EXPECT_EQ(open({"missing.yolpat", "c.yolpat"}), -1);
  EXPECT_TRUE(marks.take().empty());
  EXPECT_EQ(cap.count(), 0u);
  free_opened({"a"});
}

// A damaged patcher is the loader's to report; it counts as handled and the walk goes on.
TEST_F(AppEvents, ADamagedPatcherIsReportedAndTheWalkGoesOn) {
  marks.write(tree, "a.yolpat", "a");
  tree.file("broken.yolpat",
            "{ \"patcher\" : { \"boxes\" : [ { \"box\" : { \"yolclass\" : \"newobj\", \"text\" : \"docm");
  marks.write(tree, "c.yolpat", "c");
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(open({"a.yolpat", "broken.yolpat", "c.yolpat"}), 0);
  EXPECT_EQ(marks.take(), (V{"open a", "open c"}));  // nothing of the damaged file was made
  EXPECT_GE(cap.count(POST_KIND_ERROR), 1u);
  for (const auto &line : cap.texts()) EXPECT_EQ(line.find("error opening file"), std::string::npos) << line;
  free_opened({"a", "c"});
}

TEST_F(AppEvents, PrintingOnlyPostsALinePerFile) {
  marks.write(tree, "a.yolpat", "a");
  const std::string a = tree.at("a.yolpat"), b = tree.at("b.txt");
  const char *list[] = {a.c_str(), b.c_str()};
  const t_sysiac_event ev = {2, list};
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(ae_docprint(&ev, nullptr, 0), 0);
  EXPECT_EQ(cap.texts(POST_KIND_BUG),
            (V{"ae_printfs: jpatcher has to print", "ae_printfs: jpatcher has to print"}));
  EXPECT_TRUE(marks.take().empty());
}

TEST_F(AppEvents, TheOtherRequestsAndBadLists) {
  EXPECT_EQ(ae_init(), 0);
  EXPECT_EQ(ae_appopen(nullptr, nullptr, 0), 0);
  const t_sysiac_event empty = {0, nullptr};
  EXPECT_EQ(ae_docopen(&empty, nullptr, 0), 0);
  EXPECT_EQ(ae_docopen(nullptr, nullptr, 0), -2);
  const char *holes[] = {nullptr};
  const t_sysiac_event withhole = {1, holes};
  EXPECT_EQ(ae_docopen(&withhole, nullptr, 0), -2);
  const t_sysiac_event nolist = {2, nullptr};
  EXPECT_EQ(ae_docopen(&nolist, nullptr, 0), -2);
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(sysiac_returnerror(-1, "x.pat: error opening file"), 1);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"x.pat: error opening file"});
}

}  // namespace
