// Bundle references, the bundle helpers and the plug-in library locator, on folders made for the
// test (the fixed system folders are moved under a temporary root).
#include <gtest/gtest.h>

#include <string>

#include "api_fixture.h"
#include "bundle_internal.h"
#include "yol/ext_bundle.h"

namespace {

// Points the fixed system folders at a fresh temporary tree before each fixture test; the test
// lays out folders in t and checks what the bundle and plug-in library functions find there. The
// system root and the main bundle path outlive a test, so teardown puts both back to null whether
// or not the test set them. References that a lookup hands out are released by the test. The one
// test outside the fixture works on path strings alone and needs no folders.
class Bundles : public ::testing::Test {
 protected:
  void SetUp() override { bundle_setsystemroot(t.at().c_str()); }
  void TearDown() override {
    bundle_setsystemroot(nullptr);
    bundle_setmainpath(nullptr);
  }
  // A null reference becomes an empty string, so a lookup that finds nothing compares with ""
  // instead of handing std::string a null pointer.
  static std::string path_of(t_bundleref b) { return b ? bundle_getpath(b) : ""; }
  apitest::TempTree t;
};

TEST(BundleFolder, IsThePathCutBeforeTheFirstContentsFolder) {
  struct Case {
    const char *path;
    const char *folder;  // null: none
  } cases[] = {
      {"/a/yolapp.app/Contents/MacOS/yolapp", "/a/yolapp.app"},
      {"/a/x.app/Contents/Frameworks/YolAPI.framework/libYolAPI.so.1", "/a/x.app"},
      {"/a/Contents/b.ylo/Contents/MacOS/b", "/a"},  // Contents twice: the first one
      {"/a/b.ylo/Contents", "/a/b.ylo"},
      {"/home/MyContents/b.ylo/Contents/MacOS/b", "/home/MyContents/b.ylo"},  // a whole folder name only
      {"/usr/lib/libtool.so", nullptr},                                       // no bundle
      {"/a/Contentsfolder/tool", nullptr},
      {"/Contents/MacOS/x", nullptr},
  };
  for (const Case &c : cases) {
    char buf[BUNDLE_PATH_MAX];
    t_atom_long r = bundle_folderofexecutable(c.path, buf);
    EXPECT_EQ(r, c.folder ? 1 : 0) << c.path;
    if (c.folder) {
      EXPECT_STREQ(buf, c.folder) << c.path;
    }
  }
  // The folder part is 601 characters long; a folder that does not fit the buffer is refused with
  // 0, not cut short.
  std::string longpath = "/" + std::string(600, 'a') + "/Contents/MacOS/x";
  char buf[BUNDLE_PATH_MAX];
  EXPECT_EQ(bundle_folderofexecutable(longpath.c_str(), buf), 0);
}

TEST_F(Bundles, ReferenceNeedsAFolderAndFindsItsExecutable) {
  EXPECT_EQ(bundle_create(t.at("missing").c_str()), nullptr);
  t.file("plain.ylo");
  EXPECT_EQ(bundle_create(t.at("plain.ylo").c_str()), nullptr);  // a plain file is no bundle

  t.dir("p.ylo/Contents/MacOS");
  t.file("p.ylo/Contents/MacOS/p");
  t.dir("F.framework");
  t.file("F.framework/libF.so.1");
  t.dir("empty.ylo");
  struct Case {
    const char *folder;
    const char *executable;  // relative; null: none
  } cases[] = {
      {"p.ylo", "p.ylo/Contents/MacOS/p"}, {"F.framework/", "F.framework/libF.so.1"}, {"empty.ylo", nullptr}};
  // The second folder is given with a trailing slash, yet its executable's path must come back
  // without a doubled one.
  for (const Case &c : cases) {
    t_bundleref b = bundle_create(t.at(c.folder).c_str());
    ASSERT_NE(b, nullptr) << c.folder;
    const char *exe = bundle_getexecutablepath(b);
    EXPECT_EQ(exe ? std::string(exe) : "", c.executable ? t.at(c.executable) : "") << c.folder;
    // Not shared objects: they do not load.
    EXPECT_EQ(bundle_loadexecutable(b), BUNDLE_ERR_UNKNOWN);
    EXPECT_EQ(bundle_getfunctionpointer(b, "main"), nullptr);
    bundle_release(b);
  }
}

TEST_F(Bundles, LoadFrameworkBundle) {
  // A non-null junk value: the null checks below then prove that a failing call writes the out
  // parameter.
  t_bundleref b = reinterpret_cast<t_bundleref>(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadFrameworkBundle("YolAPI.framework", nullptr), BUNDLE_ERR_PARAM);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("MoreAssertQ failure: bundlePtr != nil"),
            std::string::npos);

  // Must run before the folder is made below: without a Frameworks folder the error is
  // BUNDLE_ERR_FNF, with one a missing framework gives BUNDLE_ERR_UNKNOWN.
  EXPECT_EQ(LoadFrameworkBundle("YolAPI.framework", &b), BUNDLE_ERR_FNF);  // no Frameworks folder
  EXPECT_EQ(b, nullptr);
  // Broken has the layout of a framework but text for its library, so it fails at loading, not at
  // lookup. Good links to the framework of the build and really loads.
  t.dir("Library/Frameworks/Broken.framework");
  t.file("Library/Frameworks/Broken.framework/libBroken.so.1", "no code");
  t.dir("Library/Frameworks/Good.framework");
  t.link("Library/Frameworks/Good.framework/libGood.so.1", YOL_TEST_FRAMEWORK);
  b = reinterpret_cast<t_bundleref>(1);
  EXPECT_EQ(LoadFrameworkBundle("Missing.framework", &b), BUNDLE_ERR_UNKNOWN);
  EXPECT_EQ(b, nullptr);
  b = reinterpret_cast<t_bundleref>(1);
  EXPECT_EQ(LoadFrameworkBundle("Broken.framework", &b), BUNDLE_ERR_UNKNOWN);
  EXPECT_EQ(b, nullptr);
  ASSERT_EQ(LoadFrameworkBundle("Good.framework", &b), 0);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(bundle_isloaded(b));
  EXPECT_NE(bundle_getfunctionpointer(b, "abi_set"), nullptr);
  bundle_release(b);
}

TEST_F(Bundles, CodeOutsideAnyBundleHasNone) {
  // The test program lies in the build tree, in no bundle.
  EXPECT_EQ(GetCurrentlyExecutingBundle(), nullptr);
  EXPECT_EQ(GetCurrentlyExecutingBundleOfFunction(nullptr), nullptr);
}

TEST_F(Bundles, MainBundleAndItsFolders) {
  // An empty path means that there is no application bundle; the getters then answer null or 0.
  bundle_setmainpath("");
  char buf[BUNDLE_PATH_MAX];
  EXPECT_EQ(bundle_getmain(), nullptr);
  EXPECT_EQ(bundle_getresourcespath(buf), 0);
  t.dir("yolapp.app/Contents/Resources");
  bundle_setmainpath(t.at("yolapp.app").c_str());
  t_bundleref app = bundle_getmain();
  EXPECT_EQ(path_of(app), t.at("yolapp.app"));
  bundle_release(app);
  // Only Contents/Resources was made, so this path is given without its folder existing.
  ASSERT_EQ(bundle_getprivateframeworkspath(buf), 1);
  EXPECT_EQ(std::string(buf), t.at("yolapp.app/Contents/Frameworks"));
  ASSERT_EQ(bundle_getresourcespath(buf), 1);
  EXPECT_EQ(std::string(buf), t.at("yolapp.app/Contents/Resources"));
}

TEST_F(Bundles, LocationFileGivesItsFirstLine) {
  // Filled beforehand, so the empty string below shows that the buffer is cleared even when there
  // is no file.
  char buf[BUNDLE_PATH_MAX] = "junk";
  EXPECT_EQ(pluginlib_getlocation(buf), 0);  // no file
  EXPECT_STREQ(buf, "");
  struct Case {
    std::string text, folder;
  } cases[] = {{"/opt/support\n", "/opt/support"},
               {"/opt/support\nsecond line\n", "/opt/support"},
               {"/no/line/feed", "/no/line/feed"},
               {"", ""},
               {std::string(700, 'a'), std::string(511, 'a')}};
  // A file that exists answers 1 even when empty. A long line is cut rather than refused: 700
  // letters come back as the first 511.
  for (const Case &c : cases) {
    t.file("Hv9PlugInLibraryLocation.txt", c.text);
    EXPECT_EQ(pluginlib_getlocation(buf), 1);
    EXPECT_EQ(std::string(buf), c.folder);
  }
}

TEST_F(Bundles, FindLooksInTheLocationFolderThenTheDefaultFolder) {
  // InBoth.bundle exists in both folders, so the path returned for it tells which one is searched
  // first.
  const std::string def = "Library/Application Support/Hv9 Plug-in Support";
  t.dir(def + "/InDefault.bundle");
  t.dir(def + "/InBoth.bundle");
  t.dir("located/InLocated.bundle");
  t.dir("located/InBoth.bundle");
  // Has to come before the location file is written, which would make this bundle findable.
  EXPECT_EQ(path_of(pluginlib_find("InLocated.bundle")), "");  // no location file: default only
  t_bundleref b = pluginlib_find("InDefault.bundle");
  EXPECT_EQ(path_of(b), t.at(def + "/InDefault.bundle"));
  bundle_release(b);

  t.file("Hv9PlugInLibraryLocation.txt", t.at("located") + "\n");
  struct Case {
    const char *name;
    std::string folder;
  } cases[] = {{"InLocated.bundle", t.at("located/InLocated.bundle")},
               {"InBoth.bundle", t.at("located/InBoth.bundle")},
               {"InDefault.bundle", t.at(def + "/InDefault.bundle")},
               {"Nowhere.bundle", ""}};
  for (const Case &c : cases) {
    b = pluginlib_find(c.name);
    EXPECT_EQ(path_of(b), c.folder) << c.name;
    // Nowhere.bundle leaves b null here, so the loop relies on bundle_release accepting null.
    bundle_release(b);
  }
}

}  // namespace
