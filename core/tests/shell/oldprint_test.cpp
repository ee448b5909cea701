// Printing an old editor's text page by page into a recording port: lines, empty lines, the end
// of the text, pages, tab stops and the font taken from the editor's port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "yol/ext_oldprint.h"

namespace {

// Every character is 10 wide; lines are 12 high (ascent 9, descent 2, leading 1) unless changed.
struct Recording {
  t_oldport port = {};
  std::vector<std::string> drawn;  // "text@h,v"
  t_int16 lineheight = 12;
  t_int16 charwidth = 10;
  t_oldfontinfo seen = {};
};
Recording *rec(t_oldport *p) { return static_cast<Recording *>(p->ctx); }
void fontinfo(t_oldport *p, t_oldfontinfo *info) {
  *info = {9, 2, 10, static_cast<t_int16>(rec(p)->lineheight - 11)};
  rec(p)->seen = {p->font, p->size, 0, 0};
}
t_int16 textwidth(t_oldport *p, const char *, t_atom_long length) {
  return static_cast<t_int16>(length * rec(p)->charwidth);
}
void drawtext(t_oldport *p, const char *text, t_atom_long length) {
  rec(p)->drawn.push_back(std::string(text, static_cast<size_t>(length)) + "@" + std::to_string(p->penh) +
                          "," + std::to_string(p->penv));
}
const t_oldport_ops kOps = {fontinfo, textwidth, drawtext};

class OldPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    r.port.ops = &kOps;
    r.port.ctx = &r;
    oldport_setcurrent(&r.port);
  }
  void TearDown() override { oldport_setcurrent(nullptr); }
  // Prints every page; answers the lines drawn per page.
  std::vector<std::vector<std::string>> print(const std::string &text, t_oldrect page = {0, 0, 520, 400}) {
    const t_oldeditor ed = {text.data(), static_cast<t_atom_long>(text.size())};
    const t_oldport edport = {nullptr, nullptr, 4, 9, 0, 0};
    std::vector<std::vector<std::string>> pages;
    t_int16 n = 1;
    for (int calls = 0; n != -1 && calls < 100; ++calls) {
      r.drawn.clear();
      const t_int16 before = n;
      ed_doprint(&ed, &page, &n, &edport);
      pages.push_back(r.drawn);
      if (n != -1) {
        EXPECT_EQ(n, before + 1);
      }
    }
    return pages;
  }
  Recording r;
};

TEST_F(OldPrint, LinesEndAtCarriageReturns) {
  using Pages = std::vector<std::vector<std::string>>;
  EXPECT_EQ(print(""), (Pages{{}}));  // one empty page
  EXPECT_EQ(print("ab\r"), (Pages{{"ab@20,12"}}));
  EXPECT_EQ(print("ab\rcd"), (Pages{{"ab@20,12", "cd@20,24"}}));
  EXPECT_EQ(print("ab\r\rcd"), (Pages{{"ab@20,12", "cd@20,36"}}));  // one empty line between
  EXPECT_EQ(print("x", {100, 30, 620, 400}), (Pages{{"x@50,112"}}));
  EXPECT_EQ(r.seen.ascent, 4);  // the editor port's font and size
  EXPECT_EQ(r.seen.descent, 9);
}

TEST_F(OldPrint, AsManyLinesAsFitGoOnAPage) {
  std::string text;
  for (int i = 0; i < 100; ++i) {
    text += 'l';
    text += std::to_string(i);
    text += '\r';
  }
  const auto pages = print(text);
  ASSERT_EQ(pages.size(), 3u);  // 480 / 12 = 40 lines a page
  EXPECT_EQ(pages[0].size(), 40u);
  EXPECT_EQ(pages[1].front(), "l40@20,12");
  EXPECT_EQ(pages[2].size(), 20u);
  EXPECT_EQ(pages[2].back(), "l99@20,240");

  // A page too short for a line, or a zero line height, takes the rest of the text.
  EXPECT_EQ(print(text, {0, 0, 40, 400}).size(), 1u);
  r.lineheight = 0;
  EXPECT_EQ(print(text).size(), 1u);
}

TEST_F(OldPrint, TabsMoveThePenToTheNextStop) {
  const struct {
    const char *text;
    std::vector<std::string> drawn;
  } cases[] = {
      {"a\tb", {"a@20,12", "b@60,12"}},
      {"\tb", {"b@60,12"}},  // on a stop: a whole tab width
      {"abcd\tb", {"abcd@20,12", "b@100,12"}},
      {"a\t\tb", {"a@20,12", "b@100,12"}},
  };
  for (const auto &c : cases) EXPECT_EQ(print(c.text)[0], c.drawn) << c.text;
  r.charwidth = 0;  // a zero tab width moves the pen nothing
  EXPECT_EQ(print("a\tb")[0], (std::vector<std::string>{"a@20,12", "b@20,12"}));
  EXPECT_EQ(ed_isreturnchar(13), 1);
  EXPECT_EQ(ed_isreturnchar(10), 0);
}

TEST_F(OldPrint, AnAbandonedJobStartsAgainAtPageOne) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "x\r";
  const t_oldeditor ed = {text.data(), static_cast<t_atom_long>(text.size())};
  const t_oldrect page = {0, 0, 520, 400};
  t_int16 n = 1;
  ed_doprint(&ed, &page, &n, nullptr);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(print("y").size(), 1u);  // a new job; the old copy is released
  oldport_setcurrent(nullptr);
  n = 1;
  ed_doprint(&ed, &page, &n, nullptr);  // no port: nothing
  EXPECT_EQ(n, 1);
}

}  // namespace
