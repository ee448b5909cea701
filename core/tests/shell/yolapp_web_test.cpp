// Web and reference-page messages and the URL rules: what reaches the desktop's launcher, the
// failure lines, and the launcher itself with a stand-in xdg-open on the search path of programs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "test_atoms.h"
#include "temp_tree.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_path.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"
#include "yol/ext_yolweb.h"

namespace {

std::vector<std::string> g_launched;
t_atom_long g_launch_result = 0;
t_atom_long record_launch(const char *target) {
  g_launched.push_back(target);
  return g_launch_result;
}

void send(const char *text) { yoltest::send_text(gensym("yol")->s_thing, text); }

class Web : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { yolapp_receiver_init(); }
  void SetUp() override {
    g_launched.clear();
    g_launch_result = 0;
    yolweb_setlauncher(record_launch);
  }
  void TearDown() override { yolweb_setlauncher(nullptr); }
};

TEST_F(Web, UrlEncoding) {
  struct Case {
    const char *in;
    const char *encoded;
    const char *fileurl;
  } cases[] = {
      {"a b#c", "a%20b%23c", "file:///a%20b%23c"},
      {"abc", "abc", "file:///abc"},
      {"\xE9", "%E9", "file:///%E9"},
      {"Disk:Folder:file name", "Disk:Folder:file%20name", "file:///Disk/Folder/file%20name"},
      {"a/b<x>%(~)[^]{|}\\", "a/b%3Cx%3E%25%28%7E%29%5B%5E%5D%7B%7C%7D%5C",
       "file:///a%2Fb%3Cx%3E%25%28%7E%29%5B%5E%5D%7B%7C%7D%5C"},
      {"\x01\x7f.-_", "%01%7F.-_", "file:///%01%7F.-_"},
      {"", "", "file:///"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    char out[3 * 64 + 9];
    ASSERT_EQ(yol_urlencode(c.in, out), 0);
    EXPECT_STREQ(out, c.encoded);
    ASSERT_EQ(yol_localpath2url(c.in, out), 0);
    EXPECT_STREQ(out, c.fileurl);
  }
  char out[8];
  EXPECT_EQ(yol_urlencode(nullptr, out), -1);
  EXPECT_EQ(yol_urlencode("a", nullptr), -1);
  EXPECT_EQ(yol_localpath2url(nullptr, out), -1);
  EXPECT_EQ(yol_localpath2url("a", nullptr), -1);
}

TEST_F(Web, LaunchBrowserHandsTheUrlOverAndReportsAFailure) {
  yoltest::ConsoleCapture cap;
  send("launch_browser 42");  // not a symbol: nothing
  send("launchbrowser");
  EXPECT_TRUE(g_launched.empty());
  send("launch_browser http://example.org/a?b=1&c=$(x)");
  send("launchbrowser \"text with spaces\"");
  EXPECT_EQ(g_launched, (std::vector<std::string>{"http://example.org/a?b=1&c=$(x)", "text with spaces"}));
  EXPECT_EQ(cap.count(), 0u);
  g_launch_result = 7;
  send("launch_browser http://example.org");
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"Yol could not launch URL. err = -1"});
}

TEST_F(Web, HtmlRefOpensThePageFromTheSearchPath) {
  yoltest::TempTree tree("yolweb");
  tree.file("yw_page.html", "<html></html>");
  short folder = 0;
  char name[YOL_PATH_CHARS];
  ASSERT_EQ(path_frompathname(tree.at("yw_page.html").c_str(), &folder, name), 0);
  const short olddefault = path_getdefault();
  path_setdefault(folder, 0);  // the default folder is searched first

  yoltest::ConsoleCapture cap;
  send("html_ref yw_page");
  EXPECT_EQ(g_launched, std::vector<std::string>{tree.at("yw_page.html")});
  send("htmlref 3");
  send("htmlref yw_missing");
  EXPECT_EQ(g_launched.size(), 1u);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"Yol could not locate yw_missing.html",
                                                   "Please make sure that the html object ",
                                                   "reference is in the Yol search path."}));
  path_setdefault(olddefault, 0);
}

// Sent from another thread, the work waits for the main thread's queue with its own copy of the
// atoms (the sender's are gone by then), and runs once.
TEST_F(Web, FromAnotherThreadTheWorkRunsOnTheMainThread) {
  std::thread t([] { send("launch_browser http://example.org/t"); });
  t.join();
  EXPECT_TRUE(g_launched.empty());
  yol_tick();
  yol_tick();
  EXPECT_EQ(g_launched, std::vector<std::string>{"http://example.org/t"});
}

// The real launcher runs xdg-open with the text as its one argument, through no shell; without
// xdg-open the launch fails.
TEST(WebLauncher, RunsXdgOpenWithTheTextAsOneArgument) {
  yoltest::TempTree tree("yolxdg");
  const std::string record = tree.at("argv.txt");
  const std::string script =
      tree.file("xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + record + ".tmp\"\nmv \"" + record +
                                ".tmp\" \"" + record + "\"\n");
  chmod(script.c_str(), 0755);
  const char *oldpath = std::getenv("PATH");
  const std::string saved = oldpath ? oldpath : "";
  setenv("PATH", (tree.at() + ":" + saved).c_str(), 1);  // the stand-in comes first
  const std::string url = "http://x/$(touch " + tree.at("pwned") + ")`id` ; echo";
  EXPECT_EQ(yolweb_desktopopen(url.c_str()), 0);
  // the stand-in finishes on its own; wait for what it wrote, for at most a few seconds
  std::string got;
  for (int i = 0; i < 500 && got.empty(); ++i) {
    std::ifstream in(record);
    got.assign(std::istreambuf_iterator<char>(in), {});
    if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(got, "1|" + url + "|");
  struct stat st;
  EXPECT_NE(stat(tree.at("pwned").c_str(), &st), 0);

  setenv("PATH", tree.dir("empty").c_str(), 1);
  EXPECT_EQ(yolweb_desktopopen("http://example.org"), -1);
  EXPECT_EQ(yolweb_desktopopen(nullptr), -1);
  setenv("PATH", saved.c_str(), 1);
}

}  // namespace
