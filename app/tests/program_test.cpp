// The program itself, run as a child process without a display, as a script runs it: what it writes
// and the status it exits with when the command line cannot run, and the overflow report of a loop
// met while the start-up loads files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_env.h"
#include "program_run.h"
#include "temp_tree.h"

namespace {

struct Outcome {
  int status = -1;  // the exit status; -1 when the program had to be killed
  std::string out;  // standard output and standard error, as written
  std::vector<std::string> lines() const {
    std::vector<std::string> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
  bool has(const std::string &line) const {
    for (const std::string &l : lines())
      if (l == line) return true;
    return false;
  }
};

// Runs the program with the arguments in the folder cwd, without DISPLAY (or with the one given) and
// with its preferences in the build tree (or in the user preferences folder given) and its
// temporary folder in cwd (programs that run at once would otherwise share one); a program still
// running after the deadline is killed.
Outcome run_program(const std::string &program, const std::vector<std::string> &args, const std::string &cwd,
                    const std::string &display = "", const std::string &config = "") {
  const std::vector<std::string> env =
      yoltest::program_environment(config.empty() ? std::string(YOL_TEST_HOME) + "/config" : config,
                                   std::string(YOL_TEST_HOME) + "/data", cwd, display.c_str());
  const yoltest::ChildRun run = yoltest::run_child(program, args, env, cwd, true, std::chrono::seconds(60));
  Outcome r;
  r.status = run.status;
  r.out = run.out;
  return r;
}

Outcome run_program(const std::vector<std::string> &args, const std::string &cwd) {
  return run_program(YOL_PROGRAM, args, cwd);
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Copies a file of the sources into the tree under its own name.
void copy_in(const yoltest::TempTree &tree, const std::string &from, const std::string &rel) {
  tree.file(rel, read_file(from));
}

// The report's three lines, one after another (the first names one of the loop's objects, "int" or
// "+"), and never the line of a loop met where no abort point is.
void expect_overflow_report(const Outcome &r) {
  const std::vector<std::string> lines = r.lines();
  const std::string involved = ": this object was involved in a stack overflow";
  bool found = false;
  for (size_t i = 0; i + 3 <= lines.size() && !found; ++i) {
    const std::string &l = lines[i];
    found =
        (l == "int" + involved || l == "+" + involved) && lines[i + 1] == "Stack overflow." &&
        lines[i + 2] == "Objects are probably connected in a loop. Choose Resume to restart the scheduler.";
  }
  EXPECT_TRUE(found) << r.out;
  EXPECT_FALSE(r.has("no matching exception")) << r.out;
}

// ---- Command lines that cannot run ----

struct Unrunnable {
  const char *what;
  std::vector<std::string> args;
  const char *file;      // made in the folder the program runs in (null: none)
  const char *contents;  // its text; null makes a folder of that name
  int status;
  const char *reason;        // the program's own line, which ends the output, is "yolapp: <args>: <reason>"
  size_t loader_lines;       // the loader's lines before it
  const char *loader_first;  // the first of them
};

TEST(Program, ACommandLineThatCannotRunSaysWhyInOneLineAndExits) {
  const char *failed = "cannot be opened: it failed to load";
  const char *notdoc = "cannot be opened: not a patcher or a message-text file";
  const char *parse = "error parsing patcher file ";
  // clang-format off
  const std::vector<Unrunnable> cases = {
      {"nothing", {}, nullptr, nullptr, 2, nullptr, 0, ""},
      {"a typo", {"missing.yolpat"}, nullptr, nullptr, 1, "no such file", 0, ""},
      {"two words", {"a", "b"}, "a", "yol quit;\n", 1, "no such file", 0, ""},
      {"truncated", {"cut.yolpat"}, "cut.yolpat", "{ \"patcher\" : { \"boxes\" : [", 1, failed, 2, parse},
      {"invalid JSON", {"bad.yolpat"}, "bad.yolpat", "{ \"patcher\" : }", 1, failed, 2, parse},
      {"empty", {"empty.yolpat"}, "empty.yolpat", "", 1, failed, 2, parse},
      {"JSON that is no patcher", {"other.yolpat"}, "other.yolpat", "{ \"hello\" : 1 }", 1, failed, 1,
       "patcher file other.yolpat missing patcher!"},
      {"text that is neither patcher nor messages", {"notes.txt"}, "notes.txt", "just some words\n", 1, notdoc, 0, ""},
      {"an unknown type", {"picture.png"}, "picture.png", "\x89PNG\r\n\x1a\n", 1, notdoc, 0, ""},
      {"a folder", {"folder.yolpat"}, "folder.yolpat", nullptr, 1, "cannot be opened: it is a folder", 0, ""},
  };
  // clang-format on
  for (const Unrunnable &c : cases) {
    SCOPED_TRACE(c.what);
    yoltest::TempTree tree("yolprogram");
    if (c.file && c.contents) tree.file(c.file, c.contents);
    if (c.file && !c.contents) tree.dir(c.file);
    const Outcome r = run_program(c.args, tree.at());
    EXPECT_EQ(r.status, c.status) << r.out;
    const std::vector<std::string> lines = r.lines();
    ASSERT_FALSE(lines.empty());
    std::string given;
    for (const std::string &a : c.args) given += (given.empty() ? "" : " ") + a;
    EXPECT_EQ(lines.back(), c.reason ? "yolapp: " + given + ": " + c.reason
                                     : "usage: yolapp FILE (a patcher or a message-text file)");
    // One line of the program's own; only the loader's lines come before it.
    EXPECT_EQ(lines.size(), c.loader_lines + 1) << r.out;
    if (c.loader_lines) {
      EXPECT_EQ(lines.front().rfind(c.loader_first, 0), 0u) << lines.front();
    }
  }
}

// DISPLAY names a server that does not answer: that is no display either.
TEST(Program, ADisplayThatDoesNotOpenCountsAsNone) {
  yoltest::TempTree tree("yolprogram");
  const Outcome r = run_program(YOL_PROGRAM, {"missing.yolpat"}, tree.at(), ":1999");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.has("yolapp: missing.yolpat: no such file")) << r.out;
}

TEST(Program, AnUnreadableFileNamesTheSystemsReason) {
  if (geteuid() == 0) GTEST_SKIP() << "every file is readable to the superuser";
  yoltest::TempTree tree("yolprogram");
  chmod(tree.file("locked.yolpat", "{ }").c_str(), 0);
  const Outcome r = run_program({"locked.yolpat"}, tree.at());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "yolapp: locked.yolpat: cannot be opened: Permission denied\n");
}

// A file that opens runs until something quits the program, which then exits with 0.
TEST(Program, AFileThatOpensRunsUntilItQuits) {
  yoltest::TempTree tree("yolprogram");
  copy_in(tree, YOL_EXAMPLES "/quit.txt", "quit text.txt");  // a name with a space is one word
  const Outcome r = run_program({"quit text.txt"}, tree.at());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

// ---- Loops met while the start-up loads files ----

// The command-line file: its loadbang asks for quit.txt, then runs into the loop.
TEST(Program, ALoopInTheCommandLineFileGetsTheOverflowReportAndTheProgramRunsOn) {
  yoltest::TempTree tree("yolprogram");
  copy_in(tree, YOL_APP_TESTDATA "/loopquit.yolpat", "loopquit.yolpat");
  copy_in(tree, YOL_EXAMPLES "/quit.txt", "quit.txt");
  const Outcome r = run_program({"loopquit.yolpat"}, tree.at());
  EXPECT_EQ(r.status, 0) << r.out;  // quit.txt was loaded on a later main tick
  expect_overflow_report(r);
}

// A patcher of the start-up folder "init" of a bundle of the program's own: the report comes, and the
// start-up goes on to the command-line file, whose loadbangs run (or, when it names no file, to the
// one-line refusal, after the report).
// The program in a bundle of its own in the tree, with the build's frameworks and an empty support
// folder; its path.
std::string bundle_copy(const yoltest::TempTree &tree) {
  tree.dir("yolapp.app/Contents/MacOS");
  tree.dir("yolapp.app/Contents/support");
  const std::string bundle = std::string(YOL_PROGRAM).substr(0, std::string(YOL_PROGRAM).rfind("/MacOS/"));
  tree.link("yolapp.app/Contents/Frameworks", bundle + "/Frameworks");
  const std::string program = tree.at("yolapp.app/Contents/MacOS/yolapp");
  if (link(YOL_PROGRAM, program.c_str()) != 0) {  // another file system: a copy
    copy_in(tree, YOL_PROGRAM, "yolapp.app/Contents/MacOS/yolapp");
    chmod(program.c_str(), 0755);
  }
  return program;
}

TEST(Program, ALoopInAStartupFolderFileGetsTheOverflowReportAndStartupGoesOn) {
  yoltest::TempTree tree("yolprogram");
  const std::string program = bundle_copy(tree);
  tree.dir("yolapp.app/Contents/support/init");
  copy_in(tree, YOL_APP_TESTDATA "/loop.yolpat", "yolapp.app/Contents/support/init/loop.yolpat");
  copy_in(tree, YOL_EXAMPLES "/hello.yolpat", "hello.yolpat");
  copy_in(tree, YOL_EXAMPLES "/quit.txt", "quit.txt");

  Outcome r = run_program(program, {"hello.yolpat"}, tree.at());
  EXPECT_EQ(r.status, 0) << r.out;
  expect_overflow_report(r);
  EXPECT_TRUE(r.has("yolapp: hello")) << r.out;
  EXPECT_TRUE(r.has("yolapp: 26")) << r.out;

  r = run_program(program, {"missing.yolpat"}, tree.at());
  EXPECT_EQ(r.status, 1) << r.out;
  expect_overflow_report(r);
  EXPECT_TRUE(r.has("yolapp: missing.yolpat: no such file")) << r.out;
}

// ---- Menus ----

// The program's menus come from its interface file: read without a complaint; without an
// "interfaces" folder one line says so and the program runs on without menus.
TEST(Program, TheInterfaceFileBuildsTheMenusAndItsAbsenceIsReported) {
  yoltest::TempTree tree("yolprogram");
  copy_in(tree, YOL_EXAMPLES "/hello.yolpat", "hello.yolpat");
  copy_in(tree, YOL_EXAMPLES "/quit.txt", "quit.txt");
  Outcome r = run_program({"hello.yolpat"}, tree.at());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("no interfaces folder, you are in serious trouble!")) << r.out;
  for (const std::string &l : r.lines()) EXPECT_EQ(l.find("jmenu"), std::string::npos) << l;

  const std::string program = bundle_copy(tree);
  r = run_program(program, {"hello.yolpat"}, tree.at());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("no interfaces folder, you are in serious trouble!")) << r.out;
  EXPECT_TRUE(r.has("yolapp: hello")) << r.out;
}

// ---- Preferences ----

// Quitting writes every saved option to the preferences file, which the next start reads: a value it
// holds comes back, a name nobody defines is dropped, and the sleep value is 2 after every start. No
// recent-files list is written.
TEST(Program, PreferencesAreWrittenAtQuitAndReadAtTheNextStart) {
  yoltest::TempTree tree("yolprogram");
  copy_in(tree, YOL_EXAMPLES "/quit.txt", "quit.txt");
  const std::string config = tree.dir("config");
  const std::string file = config + "/yolapp Folder/yolpreferences.yolpref";
  Outcome r = run_program(YOL_PROGRAM, {"quit.txt"}, tree.at(), "", config);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string text = read_file(file);
  EXPECT_NE(text.find("\"default_fontname\" : \"Arial\""), std::string::npos) << text;  // in any place
  EXPECT_NE(text.find("\"setpollthrottle\" : 20"), std::string::npos) << text;
  EXPECT_NE(text.find("\"gridsizedefault\" : [ 15.0, 15.0 ]"), std::string::npos)
      << text;  // the patcher model's
  struct stat st;
  EXPECT_NE(stat((config + "/yolapp Folder/recentitems.txt").c_str(), &st), 0);

  tree.file("config/yolapp Folder/yolpreferences.yolpref",
            R"({"preferences": {"setpollthrottle": 5, "setsleep": 7, "yt_nobody": 1}})");
  r = run_program(YOL_PROGRAM, {"quit.txt"}, tree.at(), "", config);
  ASSERT_EQ(r.status, 0) << r.out;
  text = read_file(file);
  EXPECT_NE(text.find("\"setpollthrottle\" : 5"), std::string::npos) << text;
  EXPECT_NE(text.find("\"setsleep\" : 2.0"), std::string::npos) << text;
  EXPECT_EQ(text.find("yt_nobody"), std::string::npos) << text;
  EXPECT_NE(text.find("\"export_dpi\" : 72"), std::string::npos) << text;

  // A run that changes nothing leaves the file as it was (its keys come in the same order).
  struct stat before{}, after{};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  r = run_program(YOL_PROGRAM, {"quit.txt"}, tree.at(), "", config);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(read_file(file), text);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// ---- Font lists ----

// Quitting writes a font list only when the run changed it; the next start reads it back.
TEST(Program, TheFavouriteFontsAreWrittenAtQuitWhenTheyChanged) {
  yoltest::TempTree tree("yolprogram");
  copy_in(tree, YOL_EXAMPLES "/quit.txt", "quit.txt");
  tree.file("favourite.txt", "yol favoritefont Monaco;\nyol quit;\n");
  const std::string config = tree.dir("config");
  const std::string favourites = config + "/yolapp Folder/favoritefonts.yolfonts";
  const std::string recent = config + "/yolapp Folder/recentfonts.yolfonts";
  Outcome r = run_program(YOL_PROGRAM, {"quit.txt"}, tree.at(), "", config);
  ASSERT_EQ(r.status, 0) << r.out;
  struct stat st;
  EXPECT_NE(stat(favourites.c_str(), &st), 0);

  r = run_program(YOL_PROGRAM, {"favourite.txt"}, tree.at(), "", config);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string text = read_file(favourites);
  EXPECT_NE(text.find("\"Monaco\""), std::string::npos) << text;
  EXPECT_NE(stat(recent.c_str(), &st), 0) << "the recent list did not change";

  // A later run that changes nothing leaves the file as it was.
  tree.file("config/yolapp Folder/favoritefonts.yolfonts", R"({"Geneva": ""})");
  r = run_program(YOL_PROGRAM, {"quit.txt"}, tree.at(), "", config);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(read_file(favourites), R"({"Geneva": ""})");
}

// ---- Object defaults ----

// A run that changes no default leaves no user defaults file; a changed default is written at quit,
// and the next start reads it back, a name nobody defines included.
TEST(Program, ObjectDefaultsAreKeptWhenTheyChanged) {
  yoltest::TempTree tree("yolprogram");
  copy_in(tree, YOL_EXAMPLES "/quit.txt", "quit.txt");
  tree.file("grey.txt", "yol setsleep 2;\ndefs jpatcher_bgcolor 0.5 0.5 0.5 1.;\nyol quit;\n");
  const std::string config = tree.dir("config");
  const std::string file = config + "/yolapp Folder/defaults.yoldefaults";
  Outcome r = run_program(YOL_PROGRAM, {"quit.txt"}, tree.at(), "", config);
  ASSERT_EQ(r.status, 0) << r.out;
  struct stat st;
  EXPECT_NE(stat(file.c_str(), &st), 0);

  r = run_program(YOL_PROGRAM, {"grey.txt"}, tree.at(), "", config);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string text = read_file(file);
  EXPECT_NE(text.find("\"jpatcher_bgcolor\" : [ 0.5, 0.5, 0.5, 1.0 ]"), std::string::npos) << text;

  tree.file("config/yolapp Folder/defaults.yoldefaults",
            R"({"defaults": {"jpatcher_bgcolor": [0.25, 0.25, 0.25, 1], "yt_nobody_x": 3}})");
  r = run_program(YOL_PROGRAM, {"quit.txt"}, tree.at(), "", config);
  ASSERT_EQ(r.status, 0) << r.out;
  text = read_file(file);
  EXPECT_NE(text.find("\"jpatcher_bgcolor\" : [ 0.25, 0.25, 0.25, 1 ]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"yt_nobody_x\" : 3"), std::string::npos) << text;
}

}  // namespace
