// Preference folders and text preference files: the folder of a name and of the application,
// buffers written as message text, a file that takes the old one's place only once complete, and
// files evaluated when read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <set>
#include <string>

#include "console_capture.h"
#include "file_limit.h"
#include "prefs_home.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_yolapp.h"

namespace {

bool is_folder(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string text_of(t_binbuf *b) {
  t_handle h = nullptr;
  t_atom_long n = -1;
  EXPECT_EQ(textpreferences_closetohandle(b, &h, &n), 0);
  std::string s = h ? std::string(*h, static_cast<size_t>(n)) : std::string();
  if (h) sysmem_freehandle(h);
  return s;
}

class TextPrefs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { yolapp_receiver_init(); }
  short folder() {
    short id = 0;
    EXPECT_EQ(preferences_path("", 1, &id), 0);
    return id;
  }
  yoltest::PrefsHome home;
};

TEST_F(TextPrefs, FolderOfANameAndOfTheApplication) {
  short named = 0, again = 0;
  EXPECT_NE(preferences_path("yt", 0, &named), 0);  // missing and not to be made
  EXPECT_FALSE(is_folder(home.config() + "/yt Folder"));
  EXPECT_EQ(preferences_path("yt", 1, &named), 0);
  EXPECT_TRUE(is_folder(home.config() + "/yt Folder"));
  EXPECT_EQ(preferences_path("yt", 0, &again), 0);
  EXPECT_EQ(again, named);

  short app = 0;
  EXPECT_EQ(preferences_path(nullptr, 1, &app), 0);
  EXPECT_TRUE(is_folder(home.config() + "/yolapp Folder"));
  EXPECT_NE(app, named);
  EXPECT_EQ(preferences_path("", 0, &again), 0);
  EXPECT_EQ(again, app);

  short inner = 0;
  EXPECT_EQ(preferences_subpath("inner", app, 0, &inner), -1);
  EXPECT_EQ(preferences_subpath("inner", app, 1, &inner), 0);
  EXPECT_TRUE(is_folder(home.folder() + "/inner"));
  EXPECT_EQ(preferences_subpath("inner", app, 0, &again), 0);
  EXPECT_EQ(again, inner);

  // Without a user preferences folder there is none of the application either, and none is made.
  setenv("XDG_CONFIG_HOME", (home.config() + "/absent").c_str(), 1);
  EXPECT_NE(preferences_path("", 1, &again), 0);
  EXPECT_FALSE(is_folder(home.config() + "/absent"));
}

TEST_F(TextPrefs, AUserFolderNamedPastTheLongestPathNameIsRefusedAndNothingIsMade) {
  // The folder exists, but its name (from the environment) is longer than a path name can be: it is
  // refused whole, never cut to a shorter name that would be some other folder.
  std::string deep = home.config();
  while (deep.size() < 2100) {
    deep += "/" + std::string(200, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  }
  setenv("XDG_CONFIG_HOME", deep.c_str(), 1);
  short id = 0;
  EXPECT_NE(preferences_path("", 1, &id), 0);
  EXPECT_FALSE(is_folder(deep + "/yolapp Folder"));
  EXPECT_EQ(textpreferences_read("yolboxcolors.txt", 0, 0), SYSFILE_ERR_DIRNOTFOUND);
}

TEST_F(TextPrefs, MessagesAreWrittenAsLinesOfMessageText) {
  struct Case {
    const char *what;
    std::function<void(t_binbuf *)> add;
    const char *text;
  } cases[] = {
      {"option", [](t_binbuf *b) { textpreferences_addoption(b, "sl", gensym("overdrive"), t_atom_long{1}); },
       "yol setoption overdrive 1;\r"},
      {"rectangle", [](t_binbuf *b) { textpreferences_addrect(b, "yt_window", 10, 20, 300, 400); },
       "yol yt_window 10 20 300 400;\r"},
      {"other letters take no value",
       [](t_binbuf *b) { textpreferences_add(b, "lx-qs", t_atom_long{5}, gensym("after")); },
       "yol 5 after;\r"},
      {"raw",
       [](t_binbuf *b) {
         textpreferences_addraw(b, "ssl", gensym("#SM"), gensym("portoffset"), t_atom_long{3});
       },
       "#SM portoffset 3;\r"},
      {"float and two messages",
       [](t_binbuf *b) {
         textpreferences_add(b, "sf", gensym("x"), 2.5);
         textpreferences_add(b, "s", gensym("y"));
       },
       "yol x 2.5;\ryol y;\r"},
      {"at most 32 values",
       [](t_binbuf *b) {
         textpreferences_add(b, "lllllllllllllllllllllllllllllllllll", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                             13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                             33, 34, 35);
       },
       "yol 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32;\r"},
  };
  for (const Case &c : cases) {
    t_binbuf *b = textpreferences_open();
    c.add(b);
    EXPECT_EQ(text_of(b), c.text) << c.what;
  }
  // The file holds the same bytes.
  t_binbuf *b = textpreferences_open();
  textpreferences_addrect(b, "yt_window", 10, 20, 300, 400);
  ASSERT_EQ(textpreferences_close(b, "yt.txt", folder()), 0);
  EXPECT_EQ(home.read("yt.txt"), "yol yt_window 10 20 300 400;\r");
}

TEST_F(TextPrefs, ANewFileTakesTheOldOnesPlaceOnlyOnceComplete) {
  home.write("yt.txt", "yol a much longer line that was there before;\r");
  t_binbuf *b = textpreferences_open();
  textpreferences_add(b, "s", gensym("short"));
  ASSERT_EQ(textpreferences_close(b, "yt.txt", folder()), 0);
  EXPECT_EQ(home.read("yt.txt"), "yol short;\r");  // nothing of the old file remains

  // The disk fills while the new file is written: an error, the old file untouched, nothing left
  // beside it.
  b = textpreferences_open();
  for (int i = 0; i < 20; ++i) textpreferences_add(b, "sl", gensym("line"), t_atom_long{i});
  {
    yoltest::FileSizeLimit full(16);
    EXPECT_NE(textpreferences_close(b, "yt.txt", folder()), 0);
  }
  EXPECT_EQ(home.read("yt.txt"), "yol short;\r");
  EXPECT_EQ(home.names(), std::set<std::string>{"yt.txt"});
}

TEST_F(TextPrefs, ReadingEvaluatesEveryMessageOfTheFile) {
  const t_int32 sleep = g_yol_sleep;
  home.write("yt.txt", "yol setsleep 7;\ryol yt_nosuchmessage 1;\ryol setsleep 9;\r");
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(textpreferences_read("yt.txt", 0, 0), 0);
  EXPECT_EQ(g_yol_sleep, 9);  // the line the receiver does not understand does not stop the others
  EXPECT_TRUE(cap.contains("doesn't understand \"yt_nosuchmessage\""));

  // Only the preferences folder is read from.
  g_yol_sleep = 1;
  EXPECT_EQ(textpreferences_read("yt.txt", folder(), 0), 0);
  EXPECT_EQ(g_yol_sleep, 1);
  g_yol_sleep = sleep;
}

TEST_F(TextPrefs, AMissingFileFallsBackOnlyWhenAsked) {
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(textpreferences_read("yt_missing.txt", 0, 0), -1);
  EXPECT_EQ(cap.count(), 0u);
  EXPECT_EQ(textpreferences_read("yt_missing.txt", 0, 1), -1);
  EXPECT_EQ(cap.texts(POST_KIND_BUG),
            std::vector<std::string>{"textprefernces_default: not longer supported"});
}

}  // namespace
