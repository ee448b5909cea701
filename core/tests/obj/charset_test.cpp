// Text encodings: named conversions, the Mac Roman and 16-bit routines, validity, the encoding
// guess, and UTF-8 counting and stepping.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/charset_internal.h"
#include "yol/ext_charset.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Takes pointer and count together, so zero bytes inside or at the end take part in the
// comparison. A C-string compare would stop early, for example after the first byte of the
// UTF-16LE text 41 00 E9 00.
std::string bytes_of(const char *p, t_atom_long n) { return std::string(p, static_cast<size_t>(n)); }

}  // namespace

TEST(Charset, ConvertMacRomanToUtf8AppendsTerminator) {
  // Both outputs start with junk values, which shows that a successful conversion overwrites them
  // without reading them first.
  char *out = reinterpret_cast<char *>(1);
  t_atom_long size = -5;
  const char in[] = {static_cast<char>(0x8E)};
  ASSERT_EQ(charset_convert(gensym("macroman"), in, 1, gensym("utf-8"), &out, &size), 0);
  // 8E is é in Mac Roman, two bytes in UTF-8, and the size counts the added zero as well: 2 + 1 =
  // 3.
  EXPECT_EQ(size, 3);
  EXPECT_EQ(bytes_of(out, size), std::string("\xC3\xA9\0", 3));
  sysmem_freeptr(out);

  // UTF-8 to UTF-16LE: the converted terminator is kept, none is added.
  ASSERT_EQ(charset_convert(gensym("utf-8"), "A\xC3\xA9", 4, gensym("utf-16le"), &out, &size), 0);
  // The input length 4 takes in the literal's own zero, so the result is 41 00, E9 00 and a
  // converted 00 00. An added terminator would have made it longer than six bytes.
  EXPECT_EQ(bytes_of(out, size), std::string("A\0\xE9\0\0\0", 6));
  sysmem_freeptr(out);
}

TEST(Charset, BadInputIsReportedNotCrashed) {
  // Has to be alive before the first failing call, since the whole list of messages is compared
  // further down.
  yoltest::ConsoleCapture cap;
  char *out = nullptr;
  t_atom_long size = 0;
  EXPECT_EQ(charset_convert(gensym("klingon"), "a", 1, gensym("utf-8"), &out, &size), -1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(charset_converter_new(gensym("utf-8"), nullptr), nullptr);
  // An invalid UTF-8 sequence, and a character Mac Roman has no code for.
  EXPECT_EQ(charset_convert(gensym("utf-8"), "a\xC3(", 3, gensym("utf-16le"), &out, &size), -1);
  // The euro sign is U+20AC, above the 7F limit of us-ascii. The conversion fails as a whole
  // instead of dropping or replacing the character.
  EXPECT_EQ(charset_convert(gensym("utf-8"), "\xE2\x82\xAC", 3, gensym("us-ascii"), &out, &size), -1);
  EXPECT_EQ(out, nullptr);
  // In call order: the unknown source name and the null target both fail while the converter is
  // made, the other two while text is converted.
  std::vector<std::string> want = {
      "charset: could not create new converter (bad or no character set supplied)",
      "charset: could not create new converter (bad or no character set supplied)",
      "charset: error -1 converting character encodings",
      "charset: error -1 converting character encodings",
  };
  EXPECT_EQ(cap.texts(), want);

  // Null and empty arguments are refused quietly.
  EXPECT_EQ(charset_convert(nullptr, "a", 1, gensym("utf-8"), &out, &size), -1);
  EXPECT_EQ(charset_convert(gensym("utf-8"), nullptr, 1, gensym("utf-8"), &out, &size), -1);
  EXPECT_EQ(charset_convert(gensym("utf-8"), "a", 1, gensym("utf-8"), nullptr, &size), -1);
  // The generic name "utf-16" resolves to big-endian, and the converter stores the resolved names,
  // not the ones passed in.
  t_charset_converter *c = charset_converter_new(gensym("utf-8"), gensym("utf-16"));
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->from, "UTF-8");
  EXPECT_STREQ(c->to, "UTF-16BE");
  // An empty input is an error here, not an empty result.
  EXPECT_EQ(charset_converter_convert(c, "a", 0, &out, &size), -1);
  EXPECT_EQ(charset_converter_convert(c, "a", 1, nullptr, &size), -1);
  EXPECT_EQ(charset_converter_convert(nullptr, "a", 1, &out, &size), -1);
  ASSERT_EQ(charset_converter_convert(c, "a", 1, &out, &size), 0);  // no terminator added here
  EXPECT_EQ(bytes_of(out, size), std::string("\0a", 2));
  sysmem_freeptr(out);
  object_free(c);
  // Still the four messages from above, so none of the refusals since then posted anything.
  EXPECT_EQ(cap.count(), 4u);
}

TEST(Charset, EveryTableEncodingOpensAndUnknownsAreInvalid) {
  const char *names[] = {"utf-8",    "utf-16",   "utf-16be", "utf-16le", "iso-8859-1",
                         "us-ascii", "macroman", "ms-ansi",  "shift_jis"};
  for (const char *n : names) {
    SCOPED_TRACE(n);
    // gensym returns one symbol for equal text, so this compares pointers: a valid name comes back
    // as the very symbol passed in.
    EXPECT_EQ(charset_encoding_checkvalid(gensym(n)), gensym(n));
    EXPECT_NE(charset_encoding_sym2enc(gensym(n)), nullptr);
    t_charset_converter *c = charset_converter_new(gensym(n), gensym("utf-8"));
    ASSERT_NE(c, nullptr);
    object_free(c);
  }
  EXPECT_STREQ(charset_encoding_sym2enc(gensym("macroman")), "MACROMAN");
  // The lookup goes by exact spelling: "utf-8" is in the table, its upper-case form is not.
  EXPECT_EQ(charset_encoding_sym2enc(gensym("UTF-8")), nullptr);
  EXPECT_EQ(charset_encoding_checkvalid(gensym("latin1")), nullptr);
  EXPECT_EQ(charset_encoding_checkvalid(nullptr), nullptr);
}

TEST(Charset, MacRomanRoutinesAndSymbols) {
  t_atom_long n = 0;
  char *u = charset_macromantoutf8("caf\x8E", 0, &n);  // length 0: terminator included
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(bytes_of(u, n), std::string("caf\xC3\xA9\0", 6));
  // Feeds the UTF-8 result back with length 0, so it is read up to its zero. The count drops from
  // 6 to 5 because é shrinks from two bytes to one.
  char *m = charset_utf8tomacroman(u, 0, &n);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(bytes_of(m, n), std::string("caf\x8E\0", 5));
  sysmem_freeptr(u);
  sysmem_freeptr(m);
  EXPECT_EQ(charset_macromantoutf8(nullptr, 0, &n), nullptr);
  // The count still held 5 from the conversion before, so the null call must have reset it.
  EXPECT_EQ(n, 0);

  {
    yoltest::ConsoleCapture cap;  // a character Mac Roman lacks: reported, null
    EXPECT_EQ(charset_utf8tomacroman("\xE4\xB8\xAD", 0, &n), nullptr);
    EXPECT_EQ(cap.count(), 1u);
  }

  t_symbol *plain = gensym("plain");
  // Plain ASCII is the same in both encodings, and the same symbol comes back.
  EXPECT_EQ(charset_macromantoutf8_sym(plain), plain);
  EXPECT_EQ(charset_utf8tomacroman_sym(plain), plain);
  EXPECT_EQ(charset_macromantoutf8_sym(gensym("caf\x8E")), gensym("caf\xC3\xA9"));
  EXPECT_EQ(charset_utf8tomacroman_sym(gensym("caf\xC3\xA9")), gensym("caf\x8E"));
  // A lone 8E is a UTF-8 continuation byte without a lead byte. The symbol routine hands such a
  // symbol back unchanged, where a failed buffer conversion gives null.
  t_symbol *notutf8 = gensym("caf\x8E");
  EXPECT_EQ(charset_utf8tomacroman_sym(notutf8), notutf8);
}

TEST(Charset, SixteenBitUnicodeRoundTrip) {
  t_atom_long n = -1;
  unsigned short *w = charset_utf8tounicode("a\xE2\x82\xAC\xF0\x9F\x8E\xB5", &n);
  ASSERT_NE(w, nullptr);
  // Counts 16-bit units without the terminator: one for a, one for the euro sign, two for U+1F3B5.
  // That last one less 0x10000 is F3B5, whose upper bits 3C give D83C and whose lower ten bits 3B5
  // give DFB5.
  ASSERT_EQ(n, 4);
  EXPECT_EQ(w[0], 'a');
  EXPECT_EQ(w[1], 0x20AC);
  EXPECT_EQ(w[2], 0xD83C);
  EXPECT_EQ(w[3], 0xDFB5);
  EXPECT_EQ(w[4], 0);
  t_atom_long units = 0;
  char *back = charset_unicodetoutf8(w, 0, &units);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back, "a\xE2\x82\xAC\xF0\x9F\x8E\xB5");
  // The count is in 16-bit units read, 4, and not in the 8 UTF-8 bytes written.
  EXPECT_EQ(units, 4);
  sysmem_freeptr(back);
  sysmem_freeptr(w);

  {
    yoltest::ConsoleCapture cap;  // bytes that are not UTF-8 read as '*'
    w = charset_utf8tounicode("x\xE9y", &n);
    ASSERT_NE(w, nullptr);
    // E9 announces two more bytes but y follows, so only E9 is replaced and y survives: three
    // units.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(w[1], '*');
    sysmem_freeptr(w);
    EXPECT_EQ(cap.texts().front(), "Attempting to convert non UTF-8 characters");
  }
  w = charset_utf8tounicode("", &n);
  ASSERT_NE(w, nullptr);
  // An empty string still yields an allocated buffer holding just the terminator, which the caller
  // must free.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(w[0], 0);
  sysmem_freeptr(w);

  // D800 is the first half of a surrogate pair and 0x42 cannot be the second, so the whole
  // conversion is refused.
  const unsigned short lone[] = {0x41, 0xD800, 0x42, 0};
  EXPECT_EQ(charset_unicodetoutf8(lone, 0, &units), nullptr);
  EXPECT_EQ(charset_unicodetoutf8(nullptr, 0, &units), nullptr);
  EXPECT_EQ(charset_utf8tounicode(nullptr, &n), nullptr);
}

TEST(Charset, ValidUtf8Table) {
  // A zero may only be the last counted byte: A 00 B with length 3 is invalid, A B 00 is valid.
  // The rows with 19 and 23 letters repeat this inside the third group of eight bytes.
  struct Case {
    std::string bytes;
    t_atom_long length;  // 0: up to the terminator
    t_atom_long valid, ascii;
  } const cases[] = {
      {"\xC0\x80", 2, 0, 0},
      {"\xE9", 0, 0, 0},
      {"\xC3\xA9", 0, 1, 0},
      {"plain", 0, 1, 1},
      {std::string("A\0B", 3), 3, 0, 1},
      {std::string("AB\0", 3), 3, 1, 1},
      {"\xE2\x82", 0, 0, 0},
      {"\xF4\x8F\xBF\xBF", 0, 1, 0},
      {"\xF5\x80\x80\x80", 0, 0, 0},
      {"\xE2\x82\xAC", 2, 0, 0},  // the character runs past the length
      // Past the first eight and sixteen bytes (read eight at a time while plain).
      {std::string(20, 'a') + "\xC3\xA9" + std::string(9, 'b'), 0, 1, 0},
      {std::string(20, 'a') + "\xC3" + std::string(9, 'b'), 0, 0, 0},
      {std::string(19, 'a') + std::string("\0", 1) + "bcdefghij", 29, 0, 1},
      {std::string(23, 'a') + std::string("\0", 1), 24, 1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bytes);
    t_atom_long ascii = -1;
    EXPECT_EQ(charset_isvalidutf8(c.bytes.data(), c.length, &ascii), c.valid);
    // The ASCII answer is compared for valid rows only, so that column has no effect in the
    // others.
    if (c.valid) {
      EXPECT_EQ(ascii, c.ascii);
    }
  }
  EXPECT_EQ(charset_isvalidutf8(nullptr, 0, nullptr), 0);
}

// The strict form: what the byte pattern check passes, less longer forms than a character's
// shortest, characters past U+10FFFF and surrogates.
TEST(Charset, StrictUtf8Table) {
  // E0 8B 9F fits the three-byte pattern but decodes to U+02DF, which two bytes can hold, so only
  // the strict form refuses it. ED A0 80 is the surrogate D800 and F4 90 80 80 is U+110000, one
  // past the end.
  struct Case {
    std::string bytes;
    t_atom_long pattern, strict;
  } const cases[] = {
      {"plain \xC3\xA9", 1, 1},           {"\xC0\x80", 0, 0},         {"\xE0\x8B\x9F", 1, 0},
      {"\xE0\xA0\x80", 1, 1},            {"\xED\x9F\xBF", 1, 1},     {"\xED\xA0\x80", 1, 0},
      {"\xF0\x8F\xBF\xBF", 1, 0},        {"\xF0\x90\x80\x80", 1, 1}, {"\xF4\x8F\xBF\xBF", 1, 1},
      {"\xF4\x90\x80\x80", 1, 0},        {"\xE2\x82", 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto n = static_cast<t_atom_long>(c.bytes.size());
    EXPECT_EQ(charset_isvalidutf8(c.bytes.data(), n, nullptr), c.pattern);
    EXPECT_EQ(charset_isstrictutf8(c.bytes.data(), n), c.strict);
  }
  EXPECT_EQ(charset_isstrictutf8(nullptr, 0), 0);
  EXPECT_EQ(charset_isstrictutf8("", 0), 1);
}

TEST(Charset, EncodingGuess) {
  // Without a byte order mark the position of the zeros decides: after each letter means
  // little-endian, before it big-endian.
  EXPECT_EQ(charset_whichencoding("A\0B\0", 4, nullptr), gensym("utf-16le"));
  EXPECT_EQ(charset_whichencoding(std::string("\0A\0B", 4).data(), 4, nullptr), gensym("utf-16be"));
  // The mark decides even though three bytes are not a whole number of 16-bit units.
  EXPECT_EQ(charset_whichencoding("\xFF\xFE\x41", 3, nullptr), gensym("utf-16le"));
  EXPECT_EQ(charset_whichencoding("\xFE\xFF\x41", 3, nullptr), gensym("utf-16be"));
  std::string roman(50, '\x8E');
  EXPECT_EQ(charset_whichencoding(roman.data(), 50, nullptr), gensym("macroman"));
  t_atom_long ascii = 0;
  EXPECT_EQ(charset_whichencoding("hello world", 11, &ascii), gensym("utf-8"));
  EXPECT_EQ(ascii, 1);
  EXPECT_EQ(charset_whichencoding("\x8E", 1, nullptr), gensym("macroman"));
  EXPECT_EQ(charset_whichencoding(nullptr, 0, nullptr), gensym("macroman"));
}

TEST(Charset, CountAndStep) {
  // The literal is split because a hex escape takes every hex digit that follows, and b is one.
  // The characters start at offsets 0, 1 and 4, with the terminator at 5.
  char text[] = "a\xE2\x82\xAC" "b";
  t_atom_long bytes = 0;
  EXPECT_EQ(charset_utf8_count(text, &bytes), 3);
  EXPECT_EQ(bytes, 5);
  EXPECT_EQ(charset_utf8_count("\xE0\xA4\x85\xF0\x9F\x8E\xB5", nullptr), 2);
  EXPECT_EQ(charset_utf8_count("\x80\xFF", &bytes), 2);  // stray bytes count one each
  EXPECT_EQ(charset_utf8_count("\xE2\x82", &bytes), 1);   // cut short at the terminator
  EXPECT_EQ(bytes, 2);
  EXPECT_EQ(charset_utf8_count(nullptr, &bytes), 0);

  char *b = charset_utf8_offset(text, 2, &bytes);
  EXPECT_EQ(b, text + 4);
  EXPECT_EQ(bytes, 4);
  // Stepping back from b skips the continuation bytes at 3 and 2 and lands on the lead byte at 1,
  // so the byte distance is negative.
  EXPECT_EQ(charset_utf8_offset(b, -1, &bytes), text + 1);
  EXPECT_EQ(bytes, -3);
  EXPECT_EQ(charset_utf8_offset(text, 10, &bytes), text + 5);  // stops at the terminator
  EXPECT_EQ(bytes, 5);
  char cut[] = "\xE2\x82";
  // The lead byte promises three bytes, but the step ends at the terminator after two and does not
  // run past it.
  EXPECT_EQ(charset_utf8_offset(cut, 1, &bytes), cut + 2);
  EXPECT_EQ(charset_utf8_offset(nullptr, 1, &bytes), nullptr);
}
