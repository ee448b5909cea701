// Font information: font numbers and family names both ways (the built-in list, its later rows
// winning, and rows the "fontinfo" message adds), imported sizes, and old text converted to UTF-8
// through iconv with the two success statuses and the posted error.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console_capture.h"
#include "test_atoms.h"
#include "yol/ext_fontinfo.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"

namespace {

std::string name_of(short n) { return fontinfo_getname(n)->s_name; }

std::string repeat(const std::string &s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}

// One program, one set of tables: the cases run in order.
TEST(FontInfo, NumbersAndNamesBothWays) {
  // Before the tables exist there is nothing to ask but the fallbacks.
  EXPECT_EQ(name_of(3), "Arial");
  EXPECT_EQ(fontinfo_getnumber(gensym("Geneva")), -1);
  fontinfo_init();
  fontinfo_init();  // once only
  struct {
    short number;
    const char *name;
  } const names[] = {
      {3, "Geneva"},  // the row added after the list replaces "Arial"
      {0, "Arial"},
      {139, "Arial"},
      {2, "Times New Roman"},
      {23, "Symbol"},
      {12077, "Arial Black"},
      {142, "@Arial Unicode MS"},
      {152, "Baskerville Old Face"},
      {315, "WST_Span"},
      {316, "Arial"},
      {-7, "Arial"},  // in no table
  };
  for (const auto &c : names) EXPECT_EQ(name_of(c.number), c.name) << c.number;
  struct {
    const char *name;
    short number;
  } const numbers[] = {
      {"Arial", 139},         {"ARIAL", 139},         {"arial", 139},  // later rows win, letter case ignored
      {"Geneva", 3},          {"Wingdings", 24},      {"times new roman", 140}, {"Baskerville Old Face", 152},
      {"MS Sans Serif", 133}, {"Arial Black", 12077}, {"Helvetica", -1},
  };
  for (const auto &c : numbers) EXPECT_EQ(fontinfo_getnumber(gensym(c.name)), c.number) << c.name;
  EXPECT_EQ(fontinfo_getnumber(nullptr), -1);
  // A name longer than the lower-casing buffer is cut there, on both sides of the table.
  const std::string longname(1500, 'Q');
  fontinfo_add(nullptr, 700, gensym(longname.c_str()));
  EXPECT_EQ(fontinfo_getnumber(gensym(std::string(1400, 'q').c_str())), 700);
}

TEST(FontInfo, TheFontinfoMessageEntersARow) {
  yolapp_receiver_init();
  yoltest::send_text(gensym("yol")->s_thing, "fontinfo 400 Fooface");
  EXPECT_EQ(name_of(400), "Fooface");
  EXPECT_EQ(fontinfo_getnumber(gensym("fooface")), 400);
  yoltest::send_text(gensym("yol")->s_thing, "fontinfo 3 Monaco");  // a number entered again: the new name
  EXPECT_EQ(name_of(3), "Monaco");
  EXPECT_EQ(fontinfo_getnumber(gensym("Monaco")), 3);
  fontinfo_add(nullptr, 3, gensym("Geneva"));
}

TEST(FontInfo, SizesScaleAndEveryFontIsMacRoman) {
  EXPECT_DOUBLE_EQ(fontinfo_getsize(12), 12.);
  g_yol_importfontscale = 2.;
  EXPECT_DOUBLE_EQ(fontinfo_getsize(12), 24.);
  g_yol_importfontscale = 1.;
  for (short n : {0, 3, 139, 12077, -1}) EXPECT_EQ(fontinfo_getencoding(n), 0);
  EXPECT_EQ(fontinfo_prefcheckencoding(), 1);
}

TEST(FontInfo, ConvertsOldTextToUtf8) {
  yoltest::ConsoleCapture console;
  struct Case {
    t_atom_long encoding;
    std::string in;
    std::string out;
    t_atom_long status;
  } const cases[] = {
      {0, "\x8E", "\xC3\xA9", 0},                        // Mac Roman: é
      {0x20000, "caf\x8E", "caf\xC3\xA9", 0},            // Mac Roman, variant 2
      {0x500, "\x80 \xE9", "\xE2\x82\xAC \xC3\xA9", 0},  // Windows Latin 1
      {0x500, "a\x81z", "a\xEF\xBF\xBDz", -8783},        // a byte it lacks: a fallback character
      {0x502, "\xCF", "\xD0\x9F", 0},                    // Windows Cyrillic
      {0xA01, "\x82\xA0", "\xE3\x81\x82", 0},            // Shift-JIS
      {0xA01, "a\x82", "a\xEF\xBF\xBD", -8783},          // cut inside a character
      {0x8000100, "\xC3\xA9", "\xC3\xA9", 0},            // Unicode, UTF-8 format
      // The byte count rules, not a 0 inside the text (the output is sized from it).
      {0, std::string("a\0", 2) + std::string(20, '\x8E'), std::string("a\0", 2) + repeat("\xC3\xA9", 20), 0},
      {0, "", "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.in);
    char *out = nullptr;
    EXPECT_EQ(fontinfo_convert(nullptr, c.in.data(), static_cast<t_atom_long>(c.in.size()), c.encoding, &out),
              c.status);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out, c.out.size()), c.out);
    EXPECT_EQ(out[c.out.size()], 0);
    sysmem_freeptr(out);
  }
  EXPECT_EQ(console.count(), 0u);
  // An encoding no converter knows: posted, nothing handed out.
  char *out = reinterpret_cast<char *>(1);
  EXPECT_EQ(fontinfo_convert(nullptr, "abc", 3, 0x1234, &out), -8738);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(console.texts(), std::vector<std::string>{"error -8738 converting text"});
}

TEST(FontInfo, ALongTextConvertsWhole) {
  const std::string in(1 << 20, '\x8E');
  char *out = nullptr;
  ASSERT_EQ(fontinfo_convert(nullptr, in.data(), static_cast<t_atom_long>(in.size()), 0, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::strlen(out), 2 * in.size());
  EXPECT_EQ(std::string(out + 2 * in.size() - 2), "\xC3\xA9");
  sysmem_freeptr(out);
}

TEST(FontInfo, ReconvertingTextDecodedAsMacRoman) {
  yoltest::ConsoleCapture console;
  // "œ" is how Windows Cyrillic "П" (0xCF) reads as Mac Roman.
  char *out = nullptr;
  EXPECT_EQ(fontinfo_reconvert(nullptr, "\xC5\x93", 2, 0x502, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "\xD0\x9F");
  sysmem_freeptr(out);
  // Text Mac Roman cannot hold: -1 and nothing posted.
  out = nullptr;
  EXPECT_EQ(fontinfo_reconvert(nullptr, "\xE4\xB8\xAD", 3, 0x502, &out), -1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(console.count(), 0u);

  auto handle_with = [](const char *text) {
    t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(std::strlen(text) + 1));
    std::memcpy(*h, text, std::strlen(text) + 1);
    return h;
  };
  t_handle h = handle_with("\xC5\x93!");
  fontinfo_reconverthandle(nullptr, h, 0x502);
  EXPECT_STREQ(*h, "\xD0\x9F!");
  sysmem_freehandle(h);
  // "è" is Mac Roman 0x8F, which Windows Latin 1 lacks: fallback characters leave the text as it was.
  h = handle_with("\xC3\xA8t\xC3\xA9");
  fontinfo_reconverthandle(nullptr, h, 0x500);
  EXPECT_STREQ(*h, "\xC3\xA8t\xC3\xA9");
  sysmem_freehandle(h);
  fontinfo_reconverthandle(nullptr, nullptr, 0);
}

}  // namespace
