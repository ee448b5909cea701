// Plug-in bundle loading: a bundle built against the API framework loads when a box names its
// class; broken bundles are reported once until the low-priority queue has run; the loader's
// diagnostics on standard error are captured and posted; files that are no bundle are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console_capture.h"
#include "files/loader_internal.h"
#include "locate_fixture.h"
#include "obj/class_internal.h"
#include "sched/qelem_internal.h"
#include "test_atoms.h"
#include "yol/ext_object.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"

#ifdef YOL_TEST_LOADER_BUNDLES
#include "bundle_internal.h"
#include "yol/ext_machoglue.h"
#endif

namespace {

// A failed load leaves a mark that outlives the call, so each test begins and ends with
// loader_reset and an emptied low-priority queue. A leftover mark would silence the error that a
// later test waits for.
class BundleLoadTest : public locatetest::LocateTest {
 protected:
  static void SetUpTestSuite() {
    locatetest::LocateTest::SetUpTestSuite();
    loader_init();
#ifdef YOL_TEST_LOADER_BUNDLES
    bundle_setmainpath(YOL_TEST_APP_BUNDLE);
    machoglue_init();
#endif
  }
  void SetUp() override {
    locatetest::LocateTest::SetUp();
    loader_reset();
    qelem_clearqueue();
    dir_ = search("plugins");
  }
  void TearDown() override {
    qelem_clearqueue();
    loader_reset();
    // A test may have handed over the address of one of its locals, which is gone by now; null
    // withdraws it.
    loader_setnocfmflag(nullptr);
    locatetest::LocateTest::TearDown();
  }
  // A bundle folder whose executable holds these bytes.
  void bundle(const std::string &name, const std::string &exe_bytes) {
    // Drops the last suffix, so "broken.ylo" gets the executable Contents/MacOS/broken. A name
    // without a dot is kept whole.
    const std::string stem = name.substr(0, name.rfind('.'));
    tree.dir("plugins/" + name + "/Contents/MacOS");
    tree.file("plugins/" + name + "/Contents/MacOS/" + stem, exe_bytes);
  }
  std::string full(const std::string &name) {
    char buf[YOL_PATH_CHARS];
    path_topathname(dir_, name.c_str(), buf);
    return buf;
  }
  short dir_ = 0;
};

TEST_F(BundleLoadTest, BrokenExecutableIsReportedOnceUntilTheQueueRuns) {
  bundle("broken.ylo", "this is not an executable");
  std::vector<std::string> first;
  {
    yoltest::ConsoleCapture cap;
    EXPECT_EQ(newload(gensym("broken"), 0, nullptr), nullptr);
    first = cap.texts();
    // Guards the indexing below: one line from the loader, at least one captured from standard
    // error and the closing "No such object". The number in the middle depends on the platform.
    ASSERT_GE(first.size(), 3u) << testing::PrintToString(first);
    EXPECT_EQ(first.front(), "broken: unable to load object bundle executable");
    // The dynamic loader's own words, captured from standard error.
    EXPECT_EQ(first[1].rfind(" ", 0), 0u);
    // The wording belongs to the dynamic loader, so only the file's name is looked for.
    EXPECT_NE(first[1].find("broken"), std::string::npos) << first[1];
    EXPECT_EQ(first.back(), "broken: No such object");
  }
  // The mark is kept under the folder and the full file name with its suffix, although newload was
  // given the bare class name.
  EXPECT_EQ(external_loadfailcheck(dir_, "broken.ylo"), 1);
  {
    yoltest::ConsoleCapture cap;
    EXPECT_EQ(newload(gensym("broken"), 0, nullptr), nullptr);
    // The marked file is passed over without a second attempt, which leaves just the line for the
    // missing object.
    EXPECT_EQ(cap.texts(), std::vector<std::string>{"broken: No such object"});
  }
  sched_dequeue();  // the low-priority queue clears the marks
  EXPECT_EQ(external_loadfailcheck(dir_, "broken.ylo"), 0);
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(newload(gensym("broken"), 0, nullptr), nullptr);
  EXPECT_EQ(cap.texts().front(), "broken: unable to load object bundle executable");
}

TEST_F(BundleLoadTest, FilesThatAreNoBundleAreRefused) {
  tree.file("plugins/plain", "x");
  bundle("other.YLO", "x");
  // Gives the folder a type other than the plug-in type, so that its upper-case suffix alone has
  // to decide.
  tree.file("plugins/other.YLO/Contents/PkgInfo", "APPLyolp");
  bundle("mem.ylo", "x");
  yoltest::ConsoleCapture cap;
  EXPECT_NE(external_load("plain", dir_, gensym("plain")), 0);
  EXPECT_EQ(cap.last(), "plain: unknown external object type");
  // The suffix must be exactly ".ylo" when the type is not the plug-in type.
  const size_t before = cap.count();
  EXPECT_NE(external_load("other.YLO", dir_, gensym("other")), 0);
  // This refusal is silent, unlike the one for "plain".
  EXPECT_EQ(cap.count(), before);
  // The address 1 cannot be read, so the call has to refuse before it touches the memory.
  EXPECT_EQ(external_bundleload(reinterpret_cast<void *>(1), "mem.ylo", "mem", dir_), -1);
  EXPECT_EQ(cap.last(), "can't load extern mem.ylo from memory");
  // Refusing a load from memory says nothing about the file on disk, so no mark is set.
  EXPECT_EQ(external_loadfailcheck(dir_, "mem.ylo"), 0);
}

TEST_F(BundleLoadTest, StandardErrorIsCapturedLineByLine) {
  yoltest::ConsoleCapture cap;
  install_openredirect();
  std::fprintf(stderr, "first line\nsecond line\n");
  // Standard error is given back before the captured text is posted.
  install_closeredirect();
  install_postredirect();
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{" first line", " second line"}));
  install_postredirect();  // the file is gone: nothing more
  EXPECT_EQ(cap.count(), 2u);
}

TEST_F(BundleLoadTest, OldFragmentsAndOldCalls) {
  tree.file("plugins/old", "x");
  t_uint8 off = 1;
  loader_setnocfmflag(&off);
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(external_fragload(nullptr, "old", "old", dir_, 0), nullptr);
  EXPECT_EQ(cap.last(), full("old") + ": loading old CFM externals disabled");
  EXPECT_EQ(force_install(), nullptr);
  EXPECT_EQ(cap.last(), "force_install: no longer supported");
  EXPECT_EQ(resource_install("nosuchthing"), nullptr);
  EXPECT_EQ(cap.last(), "can't find nosuchthing to install");
}

#ifdef YOL_TEST_LOADER_BUNDLES

// Uses bundles made by the build. Their folder joins the search path so that newload can find one
// from the class name alone.
class RealBundleTest : public BundleLoadTest {
 protected:
  void SetUp() override {
    BundleLoadTest::SetUp();
    data_ = pathtest::folder_id(YOL_TEST_LOADER_BUNDLES);
    ASSERT_NE(data_, 0);
    path_addsearchpath(data_, 0);
  }
  short data_ = 0;
};

TEST_F(RealBundleTest, BoxNamingTheClassLoadsTheBundle) {
  // If the class were already registered, newload would use it at once and the entry point would
  // not run under the capture.
  ASSERT_EQ(class_getifloaded(gensym("box"), gensym("loadertest")), nullptr);
  yoltest::ConsoleCapture cap;
  t_atom a = yoltest::L(42);
  auto *x = static_cast<t_object *>(newload(gensym("loadertest"), 1, &a));
  ASSERT_NE(x, nullptr) << (cap.count() ? cap.last() : "");
  EXPECT_TRUE(cap.contains("loadertest: main ran"));
  // The object's "value" method returns its stored number as a pointer, so the argument 42 comes
  // back as the address 42.
  EXPECT_EQ(object_method(x, gensym("value")), reinterpret_cast<void *>(42));
  EXPECT_EQ(classname_getpath(gensym("loadertest")), data_);
  object_free(x);
  // Loaded once: the next box makes its object from the registered class.
  const size_t n = cap.count();
  x = static_cast<t_object *>(newload(gensym("loadertest"), 0, nullptr));
  ASSERT_NE(x, nullptr);
  // The entry point posts a line when it runs, so an unchanged count shows that it did not run
  // again.
  EXPECT_EQ(cap.count(), n);
  object_free(x);
}

TEST_F(RealBundleTest, BundleWithoutMainRegistersNothingAndIsMarked) {
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(external_load("loadernomain.ylo", data_, gensym("loadernomain")), -1);
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"loadernomain: unable to load extern, object has no 'main' function"});
  EXPECT_EQ(class_getifloaded(gensym("box"), gensym("loadernomain")), nullptr);
  EXPECT_EQ(external_loadfailcheck(data_, "loadernomain.ylo"), 1);
  EXPECT_EQ(external_load("loadernomain.ylo", data_, gensym("loadernomain")), -1);
  // The second call fails on the mark alone: same result, no second message.
  EXPECT_EQ(cap.count(), 1u);
}

#endif

}  // namespace
