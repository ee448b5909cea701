// Bounded copies, length-prefixed strings, quoting, note names, sorting and bit arrays.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "obj/strings_internal.h"

namespace {

// A length-prefixed string in a 256-byte buffer.
struct PStr {
  // Byte 0 holds the length and bytes 1 to 255 the text, with no terminator needed. The zeros make
  // a default PStr an empty string.
  unsigned char b[256] = {};
  PStr() = default;
  // The text may have at most 255 characters, since one byte holds the length and the buffer has
  // room for no more.
  explicit PStr(const std::string &s) {
    b[0] = static_cast<unsigned char>(s.size());
    memcpy(b + 1, s.data(), s.size());
  }
  std::string str() const { return std::string(reinterpret_cast<const char *>(b + 1), b[0]); }
};

TEST(BoundedStrings, CopyAppendAndFormatAlwaysTerminate) {
  char buf[8];
  memset(buf, 'X', sizeof buf);
  // The limit counts the terminator, so 4 keeps three characters.
  strncpy_zero(buf, "abcdef", 4);
  EXPECT_STREQ(buf, "abc");
  memset(buf, 'X', sizeof buf);
  strncpy_zero(buf, "ab", sizeof buf);  // shorter sources are padded with zeros
  for (size_t i = 2; i < sizeof buf; ++i) EXPECT_EQ(buf[i], 0) << i;
  memset(buf, 'X', sizeof buf);
  // A limit of 0 leaves no room even for a terminator, so the buffer must stay untouched.
  strncpy_zero(buf, "abc", 0);
  EXPECT_EQ(buf[0], 'X');

  strcpy(buf, "ab");
  // The limit is the size of the whole destination, not the number of characters to add: "ab", one
  // more character and the zero make 4.
  strncat_zero(buf, "xyz", 4);
  EXPECT_STREQ(buf, "abx");
  strcpy(buf, "abc");
  strncat_zero(buf, "xyz", 4);  // full already
  EXPECT_STREQ(buf, "abc");
  memset(buf, 'X', sizeof buf);  // an unterminated destination gets terminated, not overrun
  strncat_zero(buf, "xyz", 4);
  EXPECT_EQ(buf[3], 0);

  memset(buf, 'X', sizeof buf);
  // The return value is the length of the full text, not of what was stored: 5 with room for the
  // terminator alone, and 4 for "ab-7" cut to "ab-". A limit of 0 returns 0.
  EXPECT_EQ(snprintf_zero(buf, 1, "%d", 12345), 5);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(snprintf_zero(buf, 4, "%s-%d", "ab", 7), 4);
  EXPECT_STREQ(buf, "ab-");
  buf[0] = 'X';
  EXPECT_EQ(snprintf_zero(buf, 0, "%d", 1), 0);
  EXPECT_EQ(buf[0], 'X');
}

TEST(BoundedStrings, DebugPrintfWritesOneCutLineToStandardError) {
  // Flushing before the switch keeps earlier output out of the temporary file; the flush further
  // down pushes the test's own lines out before standard error is restored.
  fflush(stderr);
  char path[] = "/tmp/yol_debug_printf_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  int saved = dup(STDERR_FILENO);
  dup2(fd, STDERR_FILENO);
  debug_printf("value %d", 42);
  debug_printf("%s", std::string(300, 'a').c_str());
  fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text(400, 0);
  // The writes moved the file offset to the end, so the read names offset 0 itself.
  ssize_t n = pread(fd, text.data(), text.size(), 0);
  close(fd);
  unlink(path);
  ASSERT_GT(n, 0);
  text.resize(static_cast<size_t>(n));
  // The 300 characters are cut to 255, and the newline is added after the cut, so it is not lost.
  // Both lines take 265 bytes, well inside the 400 read.
  EXPECT_EQ(text, "value 42\n" + std::string(255, 'a') + "\n");
}

TEST(PStrings, ConversionsAndCopies) {
  PStr p;
  ctopcpy(p.b, "hello");
  EXPECT_EQ(p.b[0], 5);
  EXPECT_EQ(p.str(), "hello");
  // The length byte cannot exceed 255, so the other 45 characters are dropped.
  ctopcpy(p.b, std::string(300, 'z').c_str());
  EXPECT_EQ(p.b[0], 255);
  char c[256];
  ptoccpy(c, p.b);
  EXPECT_EQ(strlen(c), 255u);
  PStr q;
  // The source comes first here and in pstrapp, while pstrcat and pstrinsert take the destination
  // first.
  pstrcpy(PStr("abc").b, q.b);
  EXPECT_EQ(q.str(), "abc");
}

// The sign is the reverse of strcmp: 1 means that the first string sorts before the second, as
// with "ab" and "abc".
TEST(PStrings, CompareSigns) {
  struct Case { const char *a, *b; int want; };
  const Case cases[] = {
      {"ab", "abc", 1}, {"abc", "ab", -1}, {"b", "a", -1}, {"a", "b", 1}, {"abc", "abc", 0},
      {"", "", 0}, {"", "a", 1}, {"\xff", "a", -1},  // bytes compare unsigned
  };
  for (const Case &k : cases)
    EXPECT_EQ(pstrcmp(PStr(k.a).b, PStr(k.b).b), k.want) << k.a << " vs " << k.b;
}

TEST(PStrings, AppendInsertAndPathParts) {
  PStr d("ab");
  pstrapp(PStr("cd").b, d.b);
  EXPECT_EQ(d.str(), "abcd");
  pstrcat(d.b, PStr("ef").b);
  EXPECT_EQ(d.str(), "abcdef");
  pstrinsert(d.b, PStr("01").b);
  EXPECT_EQ(d.str(), "01abcdef");

  PStr big(std::string(250, 'x'));
  // Appending stops at 255 characters: 250 are there already, so five of the ten digits fit.
  pstrcat(big.b, PStr("0123456789").b);
  EXPECT_EQ(big.str(), std::string(250, 'x') + "01234");
  PStr front(std::string(250, 'x'));
  // Inserting keeps all ten new characters and drops the overflow from the end of the old text,
  // leaving 245 of its 250.
  pstrinsert(front.b, PStr("0123456789").b);
  EXPECT_EQ(front.str(), "0123456789" + std::string(245, 'x'));

  struct Case { const char *in, *vol, *novol, *depath; };
  // The volume ends at the first colon, and the remainder keeps that colon. DePath instead cuts
  // through the last colon and the spaces after it, so "a:b:  c" becomes "c". A name without a
  // colon counts as all volume.
  const Case cases[] = {
      {"Disk:/a/b", "Disk:", ":/a/b", "/a/b"},
      {"a:b:  c", "a:", ":b:  c", "c"},
      {"nocolon", "nocolon:", ":", "nocolon"},
      {"Disk:", "Disk:", ":", ""},
  };
  for (const Case &k : cases) {
    PStr out;
    pstrvolcpy(PStr(k.in).b, out.b);
    EXPECT_EQ(out.str(), k.vol) << k.in;
    pstrnovolcpy(PStr(k.in).b, out.b);
    EXPECT_EQ(out.str(), k.novol) << k.in;
    // DePath edits its argument in place, so it gets a copy of its own.
    PStr dp(k.in);
    DePath(dp.b);
    EXPECT_EQ(dp.str(), k.depath) << k.in;
  }
  PStr full(std::string(255, 'v'));  // the colon still fits: the name is cut by one
  PStr out;
  pstrvolcpy(full.b, out.b);
  EXPECT_EQ(out.str(), std::string(254, 'v') + ":");
}

TEST(PStrings, IndStringCopyWalksTheListAndStaysInsideTheHandle) {
  // The list is a 2-byte count in the machine's byte order, followed by the strings, each with a
  // length byte in front.
  std::string list;
  t_int16 count = 3;
  list.append(reinterpret_cast<const char *>(&count), 2);
  for (const char *s : {"one", "", "three"}) {
    list.push_back(static_cast<char>(strlen(s)));
    list.append(s);
  }
  t_handle h = sysmem_newhandle(list.size());
  ASSERT_NE(h, nullptr);
  memcpy(*h, list.data(), list.size());
  char out[256];
  // Indexes start at 1; 0, negative ones and those past the count give an empty string.
  const struct { t_atom_long index; const char *want; } cases[] = {
      {1, "one"}, {2, ""}, {3, "three"}, {0, ""}, {4, ""}, {-1, ""}};
  for (const auto &k : cases) {
    // Old content in the buffer shows that an empty result is really written.
    strcpy(out, "junk");
    IndStringCopy(h, k.index, out);
    EXPECT_STREQ(out, k.want) << k.index;
  }
  sysmem_freehandle(h);

  // A list whose count promises more than the handle holds.
  t_handle short_h = sysmem_newhandle(4);
  count = 5;
  memcpy(*short_h, &count, 2);
  (*short_h)[2] = 100;  // claims 100 characters, holds 1
  (*short_h)[3] = 'q';
  IndStringCopy(short_h, 1, out);
  EXPECT_STREQ(out, "q");
  // Index 3 is within the promised count of 5, but the first string's claimed length already leads
  // past the 4-byte handle, so the walk must end with an empty result.
  IndStringCopy(short_h, 3, out);
  EXPECT_STREQ(out, "");
  sysmem_freehandle(short_h);
}

TEST(PStrings, NewstrAndOSTypeString) {
  char *s = newstr("copy me");
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "copy me");
  freestring(s);
  EXPECT_EQ(newstr(nullptr), nullptr);
  // The most significant byte gives the first character, whatever the machine's byte order.
  EXPECT_STREQ(OSTypeString(0x4A534F4Eu), "JSON");
  EXPECT_STREQ(OSTypeString(0x3F3F3F3Fu), "????");
}

TEST(TextEdits, InPlaceEdits) {
  using Edit = char *(*)(char *);
  struct Case { Edit edit; const char *name, *in, *want; };
  // Several edits have limits: debracket strips leading brackets alone, eattrailingspaces ignores
  // tabs and keeps the first character, and truncate_zeros needs no decimal point, so "100"
  // becomes "1", but it leaves one digit.
  const Case cases[] = {
      {upper_string, "upper", "abC1", "ABC1"},
      {lower_string, "lower", "ABc1", "abc1"},
      {debracket, "debracket", "[[a[b", "a[b"},
      {debracket, "debracket", "ab", "ab"},
      {eattrailingspaces, "eattrailingspaces", "a b  ", "a b"},
      {eattrailingspaces, "eattrailingspaces", "   ", " "},
      {eattrailingspaces, "eattrailingspaces", "ab\t", "ab\t"},
      {despace, "despace", " a b  c ", "abc"},
      {truncate_zeros, "truncate_zeros", "1.500", "1.5"},
      {truncate_zeros, "truncate_zeros", "100", "1"},
      {truncate_zeros, "truncate_zeros", "0", "0"},
      {truncate_zeros, "truncate_zeros", "000", "0"},
  };
  for (const Case &k : cases) {
    char buf[32];
    strcpy(buf, k.in);
    // Each edit returns the pointer it was given, so calls can be nested.
    EXPECT_EQ(k.edit(buf), buf);
    EXPECT_STREQ(buf, k.want) << k.name << "(\"" << k.in << "\")";
  }
}

TEST(TextEdits, LowerCaseCopiesAndComparisons) {
  char buf[16];
  lowstrcpy(buf, "AbZ\xC4");
  EXPECT_STREQ(buf, "abz\xC4");  // only A-Z change
  EXPECT_EQ(lowstrcmp("ABC", "abc"), 0);
  EXPECT_LT(lowstrcmp("ABC", "abd"), 0);
  EXPECT_GT(lowstrcmp("b", "A"), 0);
  std::string long_a = std::string(3000, 'A') + "x", long_b = std::string(3000, 'a') + "y";
  EXPECT_LT(lowstrcmp(long_a.c_str(), long_b.c_str()), 0);  // differences past 2,047 still count
  const struct { const char *a, *b; int want; } cases[] = {
      {"Hello", "hELLO", 0}, {"abc", "ABD", -1}, {"b", "A", 1}, {"ab", "a", 1}, {"", "x", -1}};
  for (const auto &k : cases) EXPECT_EQ(stringcasecmp(k.a, k.b), k.want) << k.a << " vs " << k.b;
}

TEST(Quoting, QuotestringUsesItsBufferOnlyForWhiteSpace) {
  const char *plain = "abc";
  // Comparing pointers, not texts, shows that the argument itself comes back when no quotes are
  // needed.
  EXPECT_EQ(quotestring(plain), plain);
  EXPECT_STREQ(quotestring("a b"), "\"a b\"");
  EXPECT_STREQ(quotestring("tab\there"), "\"tab\there\"");
  std::string fits = std::string(2044, 'x') + " ";  // 2,045 characters: the largest that fits
  // The 2,045 characters, two quotes and a terminator make 2,048 bytes.
  EXPECT_EQ(std::string(quotestring(fits.c_str())), "\"" + fits + "\"");
  std::string too_long = fits + "y";
  EXPECT_EQ(quotestring(too_long.c_str()), too_long.c_str());  // returned as it is
}

TEST(Quoting, QuotestringCopyNestedRules) {
  // With nested set, the result is quoted even without white space, and quotes that the text
  // itself needs are escaped inside the outer pair.
  const struct { const char *src; t_atom_long nested; const char *want; } cases[] = {
      {"a b", 0, "\"a b\""},
      {"ab", 1, "\"ab\""},
      {"a b", 1, "\"\\\"a b\\\"\""},
      {"ab", 0, "ab"},
      {"", 1, "\"\""},
  };
  for (const auto &k : cases) {
    char dst[64];
    quotestring_copy(k.src, dst, k.nested, sizeof dst);
    EXPECT_STREQ(dst, k.want) << k.src << " nested " << k.nested;
  }
  // A quoted form that does not fit leaves the text unquoted and cut.
  char small[6];
  // Quoted, "a b c" needs 8 bytes with its terminator; unquoted it fills the 6 exactly.
  quotestring_copy("a b c", small, 0, sizeof small);
  EXPECT_STREQ(small, "a b c");
  quotestring_copy("a b c", small, 1, sizeof small);
  EXPECT_STREQ(small, "a b c");
  quotestring_copy("abcdefgh", small, 1, sizeof small);
  EXPECT_STREQ(small, "abcde");
  char eight[8];
  quotestring_copy("a b", eight, 1, sizeof eight);  // needs 10 bytes
  EXPECT_STREQ(eight, "a b");
}

TEST(Quoting, EnquoteText) {
  char *out = nullptr;
  t_ptr_size length = 0;
  // Quotes inside the text are escaped, but no outer pair is added. The length includes the
  // terminator, 11 here, and the caller frees the result.
  ASSERT_EQ(enquote_text("say \"hi\"", &out, &length), 0);
  EXPECT_STREQ(out, "say \\\"hi\\\"");
  EXPECT_EQ(length, strlen(out) + 1);
  sysmem_freeptr(out);
  EXPECT_EQ(enquote_text(nullptr, &out, &length), -1);
  EXPECT_EQ(enquote_text("x", nullptr, &length), -1);
}

TEST(TextEdits, FirstNCharsAndNumbersAtTheStart) {
  char buf[16];
  // The return value is the source's full length. A cut text gets one extra byte as a mark, so the
  // buffer needs n + 2 bytes: 6 for n = 4.
  EXPECT_EQ(firstNChars(buf, 4, "abcdef"), 6u);
  EXPECT_STREQ(buf, "abcd\xC9");
  EXPECT_EQ(firstNChars(buf, 4, "abcd"), 4u);
  EXPECT_STREQ(buf, "abcd");

  // Both stop at the first character that is no digit, and atoul accepts no minus sign. atosl
  // wraps at 32 bits, so "4294967295" becomes -1.
  const struct { const char *text; t_atom_ulong u; t_atom_long s; } cases[] = {
      {"123abc", 123u, 123}, {"-45", 0u, -45}, {"", 0u, 0}, {"x9", 0u, 0},
      {"4294967295", 4294967295u, -1}, {"-2147483648", 0u, -2147483647 - 1}};
  for (const auto &k : cases) {
    EXPECT_EQ(atoul(k.text), k.u) << k.text;
    EXPECT_EQ(atosl(k.text), k.s) << k.text;
  }
  setmem(buf, 3, 'z');
  // setmem writes no terminator, so the length is given explicitly.
  EXPECT_EQ(std::string(buf, 3), "zzz");
}

TEST(TextEdits, GettextlineReadsFieldPairs) {
  // The text must be a writable array because gettextline changes line ends in it. A run of tabs
  // and spaces separates the two fields, yet the space within "value one" stays part of the
  // second.
  char text[] = "name\t \tvalue one\nsecond\tx\rlonelyfield\nlast\tend";
  t_ptr_size size = strlen(text), pos = 0;
  char first[8], second[8];
  std::vector<std::pair<std::string, std::string>> got;
  // The position carries over from call to call, and a return of 0 ends the loop once the text is
  // used up.
  while (gettextline(text, size, &pos, first, sizeof first, second, sizeof second))
    got.emplace_back(first, second);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"name", "value o"}, {"second", "x"}, {"lonelyf", ""}, {"last", "end"}};  // cut to 7
  EXPECT_EQ(got, want);
  EXPECT_EQ(pos, size);
  EXPECT_EQ(text[strlen("name\t \tvalue one")], '\r');  // the line feed became a carriage return
  pos = 0;
  char empty[] = "";
  EXPECT_EQ(gettextline(empty, 0, &pos, first, sizeof first, second, sizeof second), 0);
}

TEST(NumbersAsText, NoteNames) {
  // The octave is n / 12 - 2 and the name comes from n % 12: 70 is 5 * 12 + 10, so A# in octave 3.
  const struct { t_atom_long n; const char *want; } notes[] = {
      {60, "C3"}, {0, "C-2"}, {13, "C#-1"}, {127, "G8"}, {11, "B-2"}, {24, "C0"}, {70, "A#3"}};
  for (const auto &k : notes) {
    PStr p;
    NumToNote(k.n, p.b);
    EXPECT_EQ(p.str(), k.want) << k.n;
  }
  // Flag 1 raises the octave number by one. Notes below 0 or above 127 give just "-" or "+".
  const struct { t_atom_long n, flag; const char *want; } cnotes[] = {
      {60, 0, "C3"}, {60, 1, "C4"}, {127, 1, "G9"}, {-1, 0, "-"}, {128, 0, "+"}, {0, 0, "C-2"}};
  for (const auto &k : cnotes) {
    char buf[8];
    cnote2str(k.n, buf, k.flag);
    EXPECT_STREQ(buf, k.want) << k.n << " flag " << k.flag;
  }
}

TEST(NumbersAsText, OctalPairsAndBinary) {
  // Each octal digit is shown plus one: 9 is 1 * 8 + 1 and gives "22", and 63 is 7 * 8 + 7 and
  // gives "88".
  const struct { t_atom_long n; const char *octal, *binary; } cases[] = {
      {0, "11", "0"}, {9, "22", "1001"}, {7, "18", "111"}, {63, "88", "111111"}, {1, "12", "1"}};
  for (const auto &k : cases) {
    char buf[40];
    NumToCOctal(k.n, buf);
    EXPECT_STREQ(buf, k.octal) << k.n;
    NumToCBinary(k.n, buf);
    EXPECT_STREQ(buf, k.binary) << k.n;
  }
  char buf[40];
  NumToCBinary(-1, buf);
  EXPECT_EQ(std::string(buf), std::string(32, '1'));
}

// A sort of a vector of ints through the callbacks, counting calls.
std::vector<int> g_items;
long g_compares;
// The sort passes positions, not items, so the callbacks must reach the data through the global
// vector.
t_atom_long int_compare(t_atom_long i, t_atom_long j) {
  ++g_compares;
  return g_items[i] < g_items[j] ? -1 : (g_items[i] > g_items[j] ? 1 : 0);
}
void int_swap(t_atom_long i, t_atom_long j) { std::swap(g_items[i], g_items[j]); }

TEST(Sorting, UsortSortsThroughTheCallbacks) {
  const std::vector<std::vector<int>> inputs = {
      {}, {1}, {2, 1}, {3, 1, 2, 5, 4}, {5, 5, 1, 5, 0, 5}, {1, 2, 3, 4, 5, 6, 7}, {9, 8, 7, 6, 5, 4}};
  for (const auto &in : inputs) {
    g_items = in;
    _usort(static_cast<t_atom_long>(in.size()), int_compare, int_swap);
    auto want = in;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(g_items, want);
  }
  // Sorted input is the first-item pivot's worst case: every item is compared with each pivot.
  g_items.resize(2000);
  for (int i = 0; i < 2000; ++i) g_items[i] = i;
  g_compares = 0;
  _usort(2000, int_compare, int_swap);
  EXPECT_TRUE(std::is_sorted(g_items.begin(), g_items.end()));
  // The pivots are compared with 1999, 1998, ... and finally 1 other item, which adds up to
  // 1,999,000.
  EXPECT_EQ(g_compares, 2000L * 1999 / 2);
}

TEST(Sorting, StringHandlesAndSlotsSortFromLastToFirstWithTheirWords) {
  std::vector<PStr> texts = {PStr("b"), PStr("abc"), PStr("ab"), PStr("c")};
  std::vector<char *> masters;
  for (auto &t : texts) masters.push_back(reinterpret_cast<char *>(t.b));
  std::vector<t_handle> handles;
  // Each handle is the address of an element of masters, so that vector must be complete before
  // this loop: growing it later could move its elements and leave the handles dangling.
  for (auto &m : masters) handles.push_back(&m);
  t_ptr_int words[] = {0, 1, 2, 3};
  SortStringHandles(handles.data(), words, 4);
  std::vector<std::string> got;
  for (t_handle h : handles) got.push_back(reinterpret_cast<PStr *>(*h)->str());
  EXPECT_EQ(got, (std::vector<std::string>{"c", "b", "abc", "ab"}));
  // The words move with their strings: "c" started at position 3, so 3 now comes first.
  EXPECT_EQ(std::vector<t_ptr_int>(words, words + 4), (std::vector<t_ptr_int>{3, 0, 1, 2}));

  unsigned char slots[4][256];
  const char *names[] = {"b", "abc", "ab", "c"};
  for (int i = 0; i < 4; ++i) ctopcpy(slots[i], names[i]);
  t_ptr_int words2[] = {10, 11, 12, 13};
  SortStringPointers(slots, words2, 4);
  got.clear();
  for (auto &s : slots) got.emplace_back(reinterpret_cast<char *>(s + 1), s[0]);
  EXPECT_EQ(got, (std::vector<std::string>{"c", "b", "abc", "ab"}));
  EXPECT_EQ(std::vector<t_ptr_int>(words2, words2 + 4), (std::vector<t_ptr_int>{13, 10, 11, 12}));
  SortStringPointers(slots, nullptr, 4);  // no parallel words
}

TEST(BitArrays, SingleBitsAndWholeWords) {
  // The third word is a guard that no call below may change.
  t_uint32 bits[3] = {0, 0, 0xDEADBEEF};
  BSet1(bits, 0);
  BSet1(bits, 33);
  BSet1(bits, 31);
  // Bit 31 is the top bit of word 0, while bit 33 is bit 1 of word 1, hence 0x2.
  EXPECT_EQ(bits[0], 0x80000001u);
  EXPECT_EQ(bits[1], 0x2u);
  EXPECT_EQ(BGet1(bits, 33), 1);
  EXPECT_EQ(BGet1(bits, 32), 0);
  BClear1(bits, 31);
  EXPECT_EQ(bits[0], 1u);
  BSetAll(bits, 33);  // the words holding bits 0 ... 32
  EXPECT_EQ(bits[0], 0xFFFFFFFFu);
  EXPECT_EQ(bits[1], 0xFFFFFFFFu);
  EXPECT_EQ(bits[2], 0xDEADBEEFu);
  // A count of 32 ends exactly at a word boundary, so word 1 keeps its ones.
  BClearAll(bits, 32);
  EXPECT_EQ(bits[0], 0u);
  EXPECT_EQ(bits[1], 0xFFFFFFFFu);
}

TEST(BitArrays, GetbitsAndSetbits) {
  // pos names the highest bit of the field and n its width, so 7 and 4 mean bits 7 to 4: 0xF0
  // yields 15, and storing 5 there yields 0x50. The 32-bit field needs care, since shifting a
  // 32-bit value by 32 is undefined in C++.
  const struct { t_uint32 x; t_atom_long pos, n; t_uint32 get; t_uint32 y, set; } cases[] = {
      {0xF0, 7, 4, 15, 0, 0x00},
      {0, 7, 4, 0, 5, 0x50},
      {0xFFFFFFFF, 31, 32, 0xFFFFFFFF, 0x12345678, 0x12345678},
      {0x80000000, 31, 1, 1, 0, 0},
      {0xABCD, 3, 8, 0xD, 0xF, 0xABCF},  // a field reaching below bit 0 keeps bits 3 ... 0
      {0xABCD, 32, 4, 0, 0, 0xABCD},      // no such bit: nothing
      {0xABCD, 7, 0, 0, 0, 0xABCD},
  };
  for (const auto &k : cases) {
    EXPECT_EQ(getbits(k.x, k.pos, k.n), k.get) << std::hex << k.x << " " << k.pos << " " << k.n;
    EXPECT_EQ(setbits(k.x, k.pos, k.n, k.y), k.set) << std::hex << k.x << " " << k.pos << " " << k.n;
  }
}

}  // namespace
