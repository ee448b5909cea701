// Old-format plug-in support: the start-up check of the support libraries and its alerts, the
// switch and flag messages, the installer package, and old-format function pointers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_fixture.h"
#include "bundle_internal.h"
#include "console_capture.h"
#include "macho/cfmglue_internal.h"
#include "obj/console.h"
#include "yol/ext_machoglue.h"
#include "yol/ext_sysmem.h"

namespace {

// Runs the support check with its alerts and the opening of the installer replaced by callbacks
// that write into a Recorder. The callbacks are plain functions and reach the running test's
// Recorder through g_rec, which the fixture sets before installing them and clears after removing
// them. A test lays out library and package files, queues answers, runs the check, then compares
// alerts, opened paths and global flags. Tests outside the fixture put back by hand the settings
// they change.
struct Recorder {
  std::vector<std::string> alerts;  // the message of every alert, in order
  std::vector<std::string> opened;
  std::vector<t_atom_long> answers;  // what the next alerts answer, in order; then 1
  t_atom_long open_result = 0;
};
Recorder *g_rec = nullptr;

// Uses up the queued answers from the front, then answers 1. With only {1} queued, the first alert
// takes the queued 1 and a restart alert after it gets the default 1.
t_atom_long record_alert(void *, const t_alert_request *req) {
  g_rec->alerts.push_back(req->message);
  if (g_rec->answers.empty()) return 1;
  t_atom_long r = g_rec->answers.front();
  g_rec->answers.erase(g_rec->answers.begin());
  return r;
}

t_atom_long record_open(const char *path) {
  g_rec->opened.push_back(path);
  return g_rec->open_result;
}

const char *const k_broken = "Support for external objects from older versions of Yol is broken.";
const char *const k_install = "Would you like to install support for objects from older versions of Yol?";
const char *const k_restart = "Please restart Yol after the installer completes";

class CfmCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    g_rec = &rec;
    post_setalert(record_alert, nullptr);
    machoglue_setopenfn(record_open);
    // The system root is a subfolder, so the application under apps lies outside it and a package
    // found there was not found through the system root.
    bundle_setsystemroot(t.dir("root").c_str());
    t.dir("root/Library/CFMSupport");
    t.dir("apps/yolapp.app/Contents/Resources");
    bundle_setmainpath(t.at("apps/yolapp.app").c_str());
    g_yol_nocfmload = 0;
    g_yol_cfm_dontaskuseragain = 0;
    g_yol_optionsdirty = 0;
  }
  void TearDown() override {
    post_setalert(nullptr, nullptr);
    machoglue_setopenfn(nullptr);
    bundle_setsystemroot(nullptr);
    bundle_setmainpath(nullptr);
    g_rec = nullptr;
    g_yol_nocfmload = 0;
    g_yol_cfm_dontaskuseragain = 0;
    g_yol_optionsdirty = 0;
  }
  void adaptor() { t.file("root/Library/CFMSupport/YolCFMAdaptor.shlb"); }
  void pluglib() { t.file("root/Library/CFMSupport/YolPlugLib.shlb"); }
  std::string beside() { return t.file("apps/YolVrnCFMSupport.pkg"); }
  std::string in_resources() { return t.file("apps/yolapp.app/Contents/Resources/YolVrnCFMSupport.pkg"); }

  apitest::TempTree t;
  Recorder rec;
};

TEST_F(CfmCheck, NothingInstalledSwitchesLoadingOffWithoutAlert) {
  // What every run on this platform finds.
  yoltest::ConsoleCapture cap;
  machoglue_cfmcheck();
  EXPECT_EQ(g_yol_nocfmload, 1);
  EXPECT_TRUE(rec.alerts.empty());
  EXPECT_EQ(cap.count(), 0u);
}

TEST_F(CfmCheck, AdaptorAloneSwitchesLoadingOnAndLooksForNoInstaller) {
  adaptor();
  beside();
  // Starts at 1 so that the 0 below proves the check clears the switch; the package laid out above
  // must not lead to an alert.
  g_yol_nocfmload = 1;
  machoglue_cfmcheck();
  EXPECT_EQ(g_yol_nocfmload, 0);
  EXPECT_TRUE(rec.alerts.empty());
}

TEST_F(CfmCheck, BothLibrariesWithoutInstallerKeepTheSwitch) {
  adaptor();
  pluglib();
  // Both start values are needed: a check that forced the switch to either one would pass with the
  // other left out.
  for (t_uint8 before : {0, 1}) {
    g_yol_nocfmload = before;
    machoglue_cfmcheck();
    EXPECT_EQ(g_yol_nocfmload, before);
  }
  EXPECT_TRUE(rec.alerts.empty());
}

TEST_F(CfmCheck, BrokenSupportOffersFixOrDisable) {
  adaptor();
  pluglib();
  std::string pkg = beside();
  // With a package in both places, the path opened further down shows which one is preferred.
  in_resources();
  rec.answers = {2};  // Disable
  machoglue_cfmcheck();
  EXPECT_EQ(rec.alerts, std::vector<std::string>{k_broken});
  EXPECT_TRUE(rec.opened.empty());
  EXPECT_EQ(g_yol_nocfmload, 1);

  // The first run left the switch at 1, so it is cleared to show that answer 1 sets it as well.
  g_yol_nocfmload = 0;
  rec.alerts.clear();
  rec.answers = {1};  // Fix: the package beside the application is opened first
  machoglue_cfmcheck();
  EXPECT_EQ(rec.alerts, (std::vector<std::string>{k_broken, k_restart}));
  EXPECT_EQ(rec.opened, std::vector<std::string>{pkg});
  EXPECT_EQ(g_yol_nocfmload, 1);
}

TEST_F(CfmCheck, MissingAdaptorOffersTheInstallerInResources) {
  std::string pkg = in_resources();
  struct Case {
    t_atom_long answer;
    bool opened;
    t_uint8 dontask;
  } cases[] = {{1, true, 0}, {2, false, 0}, {3, false, 1}};
  for (const Case &c : cases) {
    // Assigning to rec keeps its address, so g_rec still points to it while the records of the
    // previous round are dropped.
    rec = Recorder();
    rec.answers = {c.answer};
    g_yol_nocfmload = 0;
    g_yol_cfm_dontaskuseragain = 0;
    g_yol_optionsdirty = 0;
    machoglue_cfmcheck();
    // Only the first alert is compared, because opening the package can bring up the restart alert
    // after it.
    EXPECT_EQ(rec.alerts.front(), k_install) << c.answer;
    EXPECT_EQ(rec.opened, c.opened ? std::vector<std::string>{pkg} : std::vector<std::string>{}) << c.answer;
    EXPECT_EQ(g_yol_nocfmload, 1) << c.answer;
    EXPECT_EQ(g_yol_cfm_dontaskuseragain, c.dontask) << c.answer;
    // Answer 3 sets the flag and marks the options dirty along with it; answers 1 and 2 leave both
    // at 0.
    EXPECT_EQ(g_yol_optionsdirty, c.dontask) << c.answer;
  }
}

TEST_F(CfmCheck, DontAskAgainSetByMessageSkipsTheAlert) {
  beside();
  // A package without the adaptor would normally bring up the install question; the flag drops the
  // question, but loading is still switched off.
  machoglue_userprefcfminstall(1);
  machoglue_cfmcheck();
  EXPECT_TRUE(rec.alerts.empty());
  EXPECT_EQ(g_yol_nocfmload, 1);
}

TEST_F(CfmCheck, InstallerThatDoesNotOpenIsReported) {
  std::string pkg = beside();
  rec.open_result = -5;
  yoltest::ConsoleCapture cap;
  // The opener's result is returned unchanged and also posted, with the package's file name
  // instead of its full path. The restart alert appears even though opening failed.
  EXPECT_EQ(machoglue_launchcfminstaller(pkg.c_str()), -5);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR),
            std::vector<std::string>{"unable to install YolVrnCFMSupport.pkg, error -5"});
  EXPECT_EQ(rec.alerts, std::vector<std::string>{k_restart});
}

TEST_F(CfmCheck, FindInstallerPrefersTheFolderOfTheApplication) {
  EXPECT_EQ(machoglue_findcfminstaller(), nullptr);
  std::string res = in_resources();
  char *p = machoglue_findcfminstaller();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p), res);
  // The path belongs to the caller, so it is freed before p takes the next one.
  sysmem_freeptr(p);
  std::string bes = beside();
  p = machoglue_findcfminstaller();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p), bes);
  sysmem_freeptr(p);
  // Both packages are still in the tree, so the null comes from the empty main path alone.
  bundle_setmainpath("");  // no application bundle: nothing to look in
  EXPECT_EQ(machoglue_findcfminstaller(), nullptr);
}

TEST(CfmFlags, MessagesKeepTheLowEightBits) {
  struct Case {
    t_atom_long value;
    t_uint8 stored;
  } cases[] = {{1, 1}, {0, 0}, {0x101, 1}, {256, 0}, {-1, 255}};
  // 0x101 is 257 and keeps 1, but 256 keeps 0, so a nonzero message can clear a flag; -1 keeps
  // 255.
  for (const Case &c : cases) {
    machoglue_disablecfmobjects(c.value);
    EXPECT_EQ(g_yol_nocfmload, c.stored) << c.value;
    machoglue_userprefcfminstall(c.value);
    EXPECT_EQ(g_yol_cfm_dontaskuseragain, c.stored) << c.value;
  }
  machoglue_disablecfmobjects(0);
  machoglue_userprefcfminstall(0);
}

TEST(CfmPointers, AnOldFormatPointerComesBackAsItIs) {
  int a = 0, b = 0;
  EXPECT_EQ(MachOFunctionPointerForCFMFunctionPointer(&a), &a);
  EXPECT_EQ(MachOFunctionPointerForCFMFunctionPointer(&a), MachOFunctionPointerForCFMFunctionPointer(&a));
  EXPECT_EQ(MachOFunctionPointerForCFMFunctionPointer(&b), &b);
  EXPECT_EQ(MachOFunctionPointerForCFMFunctionPointer(nullptr), nullptr);
}

TEST(CfmPointers, MachoFunRecognisesATrampolineStart) {
  struct Case {
    t_uint32 words[3];
    t_atom_long result;
  } cases[] = {{{0x3D801234, 0x618C5678, 0}, 1},
               {{0x60000000, 0x60000000, 0x60000000}, 1},
               {{0x60000000, 0x60000000, 0x4E800020}, 0},
               {{0x3D801234, 0x618D0000, 0}, 0},
               {{0, 0, 0}, 0}};
  // The rows come in near pairs. Rows one and four share their first word and differ in the
  // second, which turns 1 into 0; rows two and three differ only in the third word, so all three
  // words can matter.
  for (const Case &c : cases) EXPECT_EQ(macho_fun(c.words), c.result) << std::hex << c.words[0];
  EXPECT_EQ(macho_fun(nullptr), 0);
}

TEST(CfmPlatform, NoOldFormatLibrariesAndTheExecutableOfTheBundle) {
  EXPECT_NE(machoglue_load_adaptor(), 0);
  char buf[BUNDLE_PATH_MAX];
  bundle_setmainpath("");
  EXPECT_EQ(path_getappexecspec(buf), -43);
  apitest::TempTree t;
  bundle_setmainpath(t.dir("yolapp.app").c_str());
  // The bundle folder is empty, yet the call succeeds; only a non-empty path is asked for, not its
  // text.
  EXPECT_EQ(path_getappexecspec(buf), 0);
  EXPECT_NE(buf[0], 0);
  bundle_setmainpath(nullptr);
}

}  // namespace
