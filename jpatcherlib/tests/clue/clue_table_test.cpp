// The clue table read from "interfaces/yolclues.json" of the program's bundle: what a good file
// gives, what is skipped, and the one error and empty table that a bad file leaves.
#include <cstdio>
#include <string>

#include "clue/cluetable.h"
#include "menus/app_fixture.h"
#include "patcher_fixture.h"
#include "yol/ext_post.h"

namespace {

class ClueTable : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    PatcherFixture::SetUpTestSuite();
    bundle = new apptest::Bundle();
    bundle->dir("interfaces");
  }
  static void TearDownTestSuite() {
    delete bundle;
    bundle = nullptr;
  }
  // Reads the text as the program's clue file; an empty name removes the file.
  void read(const std::string &text, bool present = true) {
    const std::string file = bundle->dir("interfaces") + "/yolclues.json";
    std::remove(file.c_str());
    if (present) bundle->file("interfaces/yolclues.json", text);
    console.clear();
    cluetable_readinterfaces();
  }
  // The head and text of a clue, "-" for an output left unchanged.
  static std::pair<std::string, std::string> clue(const char *cls, const char *id) {
    const char *head = "-", *text = "-";
    jclue_getmessage(cls, id, &head, &text);
    return {head, text};
  }
  static apptest::Bundle *bundle;
};
apptest::Bundle *ClueTable::bundle = nullptr;

using Clue = std::pair<std::string, std::string>;

TEST_F(ClueTable, AGoodFileGivesEachElementsHeadAndTextAndSkipsWhatIsNotAClue) {
  read(R"({"clues": [
    {"class": "jpatcher", "elements": [
      {"id": "growbox", "head": "Resize", "text": "Drag to resize."},
      {"head": "no id", "text": "skipped"},
      {"id": 7, "head": "a number id", "text": "skipped"},
      "not an entry",
      {"id": "nohead", "text": "Only a text."},
      {"id": "wrongtypes", "head": 3, "text": ["a", "b"]}]},
    {"class": "once", "elements": [{"id": "a", "head": "First", "text": "first"}]},
    {"class": "once", "elements": [{"id": "b", "head": "Second", "text": "second"}]},
    {"class": "bare"},
    {"class": "oneitem", "elements": {"id": "x", "head": "not", "text": "an array"}},
    {"elements": [{"id": "orphan", "head": "h", "text": "t"}]},
    {"class": 12, "elements": [{"id": "orphan", "head": "h", "text": "t"}]},
    [1, 2]]})");
  EXPECT_EQ(console.count(), 0u) << console.last();
  EXPECT_EQ(cluetable_classcount(), 4);  // jpatcher, once, bare, oneitem
  const struct {
    const char *cls, *id;
    Clue want;
  } cases[] = {
      {"jpatcher", "growbox", {"Resize", "Drag to resize."}},
      {"jpatcher", "nohead", {"", "Only a text."}},
      {"jpatcher", "wrongtypes", {"", ""}},
      {"jpatcher", "7", {"-", "-"}},
      {"once", "b", {"Second", "second"}},
      {"once", "a", {"-", "-"}},  // the second entry of a class replaced the first
      {"bare", "anything", {"-", "-"}},
      {"oneitem", "x", {"-", "-"}},
      {"nosuchclass", "growbox", {"-", "-"}},
      {"jpatcher", "nosuchid", {"-", "-"}},
  };
  for (const auto &c : cases) EXPECT_EQ(clue(c.cls, c.id), c.want) << c.cls << " " << c.id;
}

TEST_F(ClueTable, ABadFilePostsOneErrorNamingItAndLeavesTheTableEmpty) {
  const struct {
    const char *what, *text;
    bool present;
  } cases[] = {
      {"missing", "", false},
      {"not JSON", "{\"clues\": [", true},
      {"not JSON at all", "\x01\x02 clues", true},
      {"no clues", R"({"commands": []})", true},
      {"clues not an array", R"({"clues": {"class": "jpatcher"}})", true},
      {"a number", "42", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    read(R"({"clues": [{"class": "jpatcher", "elements": [{"id": "growbox", "head": "h", "text": "t"}]}]})");
    ASSERT_EQ(clue("jpatcher", "growbox"), Clue("h", "t"));
    read(c.text, c.present);
    ASSERT_EQ(console.count(POST_KIND_ERROR), 1u);
    EXPECT_NE(console.last().find("yolclues.json"), std::string::npos) << console.last();
    EXPECT_EQ(cluetable_classcount(), 0);
    EXPECT_EQ(clue("jpatcher", "growbox"), Clue("-", "-"));
  }
}

// Large files are read whole (a text only up to the kernel's symbol length); nesting past the JSON
// reader's depth makes a bad file like any other.
TEST_F(ClueTable, LargeFilesAreReadWholeAndOverDeepOnesAreBadFiles) {
  const std::string longtext(200000, 'w');
  std::string text = R"({"clues": [)";
  for (int c = 0; c < 2000; ++c) {
    if (c) text += ',';
    text += R"({"class": "c)";
    text += std::to_string(c);
    text += R"(", "elements": [)";
    for (int e = 0; e < 5; ++e) {
      if (e) text += ',';
      text += R"({"id": "e)";
      text += std::to_string(e);
      text += R"(", "head": "h", "text": ")";
      text += c == 1999 && e == 4 ? longtext : std::string("t");
      text += "\"}";
    }
    text += "]}";
  }
  text += "]}";
  read(text);
  EXPECT_EQ(console.count(), 0u) << console.last();
  EXPECT_EQ(cluetable_classcount(), 2000);
  EXPECT_EQ(clue("c0", "e0"), Clue("h", "t"));
  // A text past the kernel's symbol length keeps its first 32767 bytes.
  const std::string kept = clue("c1999", "e4").second;
  EXPECT_GE(kept.size(), 32767u);
  EXPECT_EQ(longtext.compare(0, kept.size(), kept), 0);

  std::string deep = R"({"clues": [{"class": "deep", "elements": )";
  for (int i = 0; i < 100000; ++i) deep += "[";
  read(deep);
  EXPECT_EQ(console.count(POST_KIND_ERROR), 1u);
  EXPECT_EQ(cluetable_classcount(), 0);
}

// The program's own file has a clue with a head and a text for every element the program asks for.
TEST_F(ClueTable, TheProgramsFileHasEveryClueTheProgramLooksUp) {
  FILE *f = std::fopen(YOL_INTERFACE_DIR "/yolclues.json", "rb");
  ASSERT_TRUE(f);
  std::string text;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  read(text);
  EXPECT_EQ(console.count(), 0u) << console.last();
  const std::pair<const char *, std::vector<const char *>> wanted[] = {
      {"patchline_badge", {"monitor_break", "monitor", "break_enabled", "break_disabled", "disabled"}},
      {"jpatcher", {"growbox", "inspectorbutton", "objectlistbutton"}},
      {"objectpalette", {"tab", "protobutton"}},
      {"yolwindow", {"order", "object", "message", "ordercell"}},
      {"inspector", {"toolheader", "attrnameheader", "nameheader", "valueheader", "toolcell"}},
      {"tapwindow", {"number", "action", "classname", "patchername", "value", "count", "history"}},
      {"jdataview", {"columnheader"}},
  };
  for (const auto &[cls, ids] : wanted)
    for (const char *id : ids) {
      const Clue c = clue(cls, id);
      EXPECT_TRUE(c.first != "-" && !c.first.empty() && !c.second.empty()) << cls << " " << id;
    }
}

}  // namespace
