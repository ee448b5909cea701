// File types: the format table, suffix operations, content sniffing, packages and a file's type.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console_capture.h"
#include "files/filetype_internal.h"
#include "path_fixture.h"
#include "files/sysfile_internal.h"
#include "once_a_process.h"
#include "test_atoms.h"
#include "yol/ext_filetype.h"
#include "yol/ext_sysmem.h"

namespace {

using yoltest::L;
using yoltest::S;

// Type codes are compared as whole four-character values and letter case counts, so Midi and MIDI
// would be two types. A shorter word is filled up with spaces: "TX" becomes "TX  " in the message
// test below.
constexpr t_fourcc kTEXT = YOL_FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc kYolb = YOL_FOURCC('y', 'o', 'l', 'b');
constexpr t_fourcc kJSON = YOL_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc kMidi = YOL_FOURCC('M', 'i', 'd', 'i');
constexpr t_fourcc kAIFF = YOL_FOURCC('A', 'I', 'F', 'F');
constexpr t_fourcc kWAVE = YOL_FOURCC('W', 'A', 'V', 'E');
constexpr t_fourcc kJPEG = YOL_FOURCC('J', 'P', 'E', 'G');
constexpr t_fourcc kiLaX = YOL_FOURCC('i', 'L', 'a', 'X');
constexpr t_fourcc kAPPL = YOL_FOURCC('A', 'P', 'P', 'L');
constexpr t_fourcc kFold = YOL_FOURCC('f', 'o', 'l', 'd');

// Gives a code as text, so that a failed comparison prints letters and not a number. The buffer
// holds the four characters and the terminating zero. Where a code may be 0, the tests pass both
// sides through here and need not know how 0 is written.
std::string type_text(t_fourcc t) {
  char s[5];
  fileformat_typetostring(t, s);
  return s;
}

// One tree for the whole program (removed when it ends), a fresh folder of it for each test.
pathtest::TempTree &shared_tree() {
  // Made at the first call, not at program start, and kept until the program exits. The folders of
  // finished tests stay in place beside those of later ones.
  static pathtest::TempTree t;
  return t;
}

class FiletypeTest : public ::testing::Test {
 protected:
  // The format and sniffer tables belong to the process and nothing here empties them between
  // tests. A test that adds a row therefore changes what later tests see. That is why those with
  // exact counts or first-time registrations carry YOLTEST_ONCE_A_PROCESS, and why others use type
  // codes of their own.
  static void SetUpTestSuite() {
    path_init();
    fileformat_init();
  }
  void SetUp() override {
    // The counter lives as long as the process and is never reset, so the folders are t1, t2, t3
    // and so on, and a test that is run again gets a new empty folder.
    static int n = 0;
    sub_ = "t" + std::to_string(++n);
    shared_tree().dir(sub_);
    path_ = pathtest::folder_id(shared_tree().at(sub_));
    ASSERT_NE(path_, 0);
  }
  // Writes the bytes exactly, zero bytes included.
  std::string put(const std::string &name, const std::string &bytes) {
    // The name may contain folders, but fopen makes none: the package tests call dir for
    // "Tool.app/Contents" before they put PkgInfo into it. Mode "wb" empties an existing file,
    // which lets the sniffing loop use one name for all its cases.
    std::string p = shared_tree().at(sub_ + "/" + name);
    FILE *f = fopen(p.c_str(), "wb");
    if (!f) {
      // A failure is recorded without ending the test, since the function has to return a string.
      // The checks that follow then run against a file that is not there.
      ADD_FAILURE() << "cannot write " << p;
      return p;
    }
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return p;
  }
  // Takes a path of several levels, as "Plug.ylo/Contents/MacOS"; the tests count on the levels
  // between being made too.
  std::string dir(const std::string &rel) { return shared_tree().dir(sub_ + "/" + rel); }

  std::string sub_;
  short path_ = 0;
};

// ---- The table ---------------------------------------------------------------------------------

TEST_F(FiletypeTest, StandardTableMapsSuffixesInRegistrationOrder) {
  YOLTEST_ONCE_A_PROCESS("its formats and sniffers join the tables of the process");
  // ".pat" stands in two rows of the table, and the lookup answers the type of the first. Case is
  // ignored, and an unregistered suffix gives 0.
  EXPECT_EQ(fileformat_suffixtotype(gensym(".pat")), kYolb);
  EXPECT_EQ(fileformat_suffixtotype(gensym(".PAT")), kYolb);
  EXPECT_EQ(fileformat_suffixtotype(gensym(".yolpat")), kJSON);
  EXPECT_EQ(fileformat_suffixtotype(gensym(".nothing")), 0u);

  // The caller supplies the array, with room for FILEFORMAT_MAXSUFFIXES symbols. The number filled
  // in comes back twice, as the result and in n.
  t_symbol *s[FILEFORMAT_MAXSUFFIXES];
  short n = 0;
  EXPECT_EQ(fileformat_typetosuffix(kYolb, s, &n), 3);
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(s[0]->s_name, ".pat");
  EXPECT_STREQ(s[1]->s_name, ".ylb");
  EXPECT_STREQ(s[2]->s_name, ".help");

  EXPECT_EQ(fileformat_subok(gensym(".pat")), 1);
  EXPECT_EQ(fileformat_subok(gensym(".help")), 0);  // help suffix
  EXPECT_EQ(fileformat_subok(gensym(".nothing")), 0);

  // Ambiguity is marked on every row of a suffix registered twice.
  std::vector<std::string> ambiguous;
  for (t_llelem *e = fileformat_table()->head; e; e = e->next) {
    t_filemap *m = static_cast<t_filemap *>(e->thing);
    if (m->ambiguous) ambiguous.push_back(m->suffix->s_name);
  }
  // Each of the two shared suffixes has two rows, hence four entries. A mark on the later row
  // alone would give only two.
  EXPECT_EQ(ambiguous, (std::vector<std::string>{".pat", ".pat", ".help", ".help"}));

  yoltest::ConsoleCapture cap;
  fileformat_printlist();
  // An exact count: it holds only while the table has no rows but the standard ones, so a format
  // added earlier in the same process would break it.
  EXPECT_EQ(cap.count(), 11u);
  EXPECT_TRUE(cap.contains(".pat -> yolb, nosub 0, ambiguous 1"));
  EXPECT_TRUE(cap.contains(".yolhelp -> JSON, nosub 1, ambiguous 0"));
}

TEST_F(FiletypeTest, FileformatMessageAddsOnceAndChecksItsArguments) {
  YOLTEST_ONCE_A_PROCESS("its formats and sniffers join the tables of the process");
  t_linklist *table = fileformat_table();
  t_atom_long before = linklist_getsize(table);
  t_atom args[] = {S(".foo"), S("TEXT")};
  fileformat_addmessage(nullptr, gensym("fileformat"), 2, args);
  fileformat_addmessage(nullptr, gensym("fileformat"), 2, args);
  t_atom upper[] = {S(".FOO"), S("TEXT")};
  fileformat_addmessage(nullptr, gensym("fileformat"), 2, upper);  // same pair ignoring case
  // Three messages, one new row: the second repeats the first, and the third differs from it only
  // in letter case.
  EXPECT_EQ(linklist_getsize(table), before + 1);
  EXPECT_EQ(fileformat_suffixtotype(gensym(".foo")), kTEXT);

  t_atom bad[] = {S(".bar"), L(3)};
  // A number where the type symbol belongs, and then a suffix with no type at all. Both are
  // dropped without adding a row, which the unchanged size shows.
  fileformat_addmessage(nullptr, gensym("fileformat"), 2, bad);
  fileformat_addmessage(nullptr, gensym("fileformat"), 1, args);
  EXPECT_EQ(linklist_getsize(table), before + 1);

  // A second type for the suffix makes both rows ambiguous; a short type is padded.
  t_atom second[] = {S(".foo"), S("TX"), L(1), S("Foo text")};
  fileformat_addmessage(nullptr, gensym("fileformat"), 4, second);
  // New rows go to the end of the list. Because the refused messages added nothing, the row before
  // the tail is still ".foo" with TEXT, and it has been marked ambiguous after the fact.
  t_filemap *last = static_cast<t_filemap *>(table->tail->thing);
  EXPECT_EQ(type_text(last->type), "TX  ");
  EXPECT_EQ(last->flags, 1);
  EXPECT_STREQ(last->description->s_name, "Foo text");
  EXPECT_EQ(last->ambiguous, 1);
  EXPECT_EQ(static_cast<t_filemap *>(table->tail->prev->thing)->ambiguous, 1);
}

// ---- Suffixes ------------------------------------------------------------------------------------

TEST_F(FiletypeTest, SuffixSplitting) {
  // The columns differ on purpose. For "a.b.c.d" the suffix is ".d", the two-part suffix ".c.d",
  // and the division leaves "a.b.c". A name with a single dot has no two-part suffix. For
  // ".hidden" the plain suffix call answers the whole name, while the division takes a leading dot
  // as part of the name and finds no suffix.
  struct Case {
    const char *name, *suffix, *suffix2, *divsuffix, *base;
  } const cases[] = {
      {"foo.yolpat", ".yolpat", "", ".yolpat", "foo"},
      {"x.yolref.xml", ".xml", ".yolref.xml", ".xml", "x.yolref"},
      {".hidden", ".hidden", "", "", ".hidden"},
      {"plain", "", "", "", "plain"},
      {"dots.", ".", "", ".", "dots"},
      {"a.b.c.d", ".d", ".c.d", ".d", "a.b.c"},
  };
  for (const Case &c : cases) {
    char s[FILEFORMAT_SUFFIX_CHARS], s2[FILEFORMAT_SUFFIX_CHARS], ds[FILEFORMAT_SUFFIX_CHARS], base[64];
    fileformat_suffix(c.name, s);
    fileformat_suffix2(c.name, s2);
    fileformat_divide(c.name, ds, base);
    EXPECT_STREQ(s, c.suffix) << c.name;
    EXPECT_STREQ(s2, c.suffix2) << c.name;
    EXPECT_STREQ(ds, c.divsuffix) << c.name;
    EXPECT_STREQ(base, c.base) << c.name;
  }
  // A suffix longer than a suffix buffer is cut, never written past it.
  std::string longname = "a." + std::string(1500, 'x');
  char s[FILEFORMAT_SUFFIX_CHARS];
  // The suffix here is the dot and 1500 letters, 1501 characters. A length one below the buffer
  // size shows that the last place was kept for the terminating zero.
  fileformat_suffix(longname.c_str(), s);
  EXPECT_EQ(strlen(s), static_cast<size_t>(FILEFORMAT_SUFFIX_CHARS - 1));
}

TEST_F(FiletypeTest, StrippingAndMatchingSuffixesForTypes) {
  const t_fourcc yolb[] = {kYolb};
  const t_fourcc plugins[] = {kiLaX};
  // A list limits stripping to suffixes of its types, so ".txt" stays when only plugins are asked
  // for. A null list with count 0 stands for all registered types, and even then ".bar" stays
  // because no row has it.
  struct Case {
    const char *name;
    const t_fourcc *types;
    short count;
    short allowhelp;
    const char *result;
  } const cases[] = {
      {"x.help", yolb, 1, 0, "x.help"},  // a help suffix stays
      {"x.help", yolb, 1, 1, "x"},       // unless asked
      {"foo.ylo", plugins, 1, 0, "foo"},     {"foo.txt", plugins, 1, 0, "foo.txt"},
      {"foo.YLO", plugins, 1, 0, "foo"},  // suffixes compare ignoring case
      {"foo.ylb", nullptr, 0, 0, "foo"},  // no list: any registered suffix
      {"foo.bar", nullptr, 0, 0, "foo.bar"},
  };
  for (const Case &c : cases) {
    // Stripping shortens the string in place, so each name is first copied from its literal into a
    // buffer that can be written.
    char name[64];
    strcpy(name, c.name);
    fileformat_stripsuffixnosub(name, c.types, c.count, c.allowhelp);
    EXPECT_STREQ(name, c.result) << c.name << " help " << c.allowhelp;
  }

  char base[64];
  t_fourcc type = 0;
  const t_fourcc json[] = {kJSON};
  // On a match the base name and the type found are filled in. The second call fails although
  // ".pat" is a registered suffix, because its types are not in the list.
  EXPECT_EQ(fileformat_match("foo.yolpat", json, 1, base, &type), 1);
  EXPECT_STREQ(base, "foo");
  EXPECT_EQ(type, kJSON);
  EXPECT_EQ(fileformat_match("foo.pat", json, 1, base, &type), 0);

  // The question is whether the name could be of the type, not whether it is: "foo" has no suffix
  // that speaks against it and passes, while the suffix of "foo.txt" rules JSON out.
  EXPECT_EQ(fileformat_suffixcouldmap("foo", kJSON), 1);
  EXPECT_EQ(fileformat_suffixcouldmap("foo.YOLPAT", kJSON), 1);
  EXPECT_EQ(fileformat_suffixcouldmap("foo.txt", kJSON), 0);
}

TEST_F(FiletypeTest, TypeSuffixPrefersRegisteredTwoPartXmlSuffixes) {
  // A type used by no other test here, so the answers below depend only on the two rows added
  // next.
  const t_fourcc ref[] = {YOL_FOURCC('R', 'E', 'F', 'X')};
  fileformat_add(gensym(".xml"), gensym("REFX"), 0, ps_, ps_);
  fileformat_add(gensym(".yolref.xml"), gensym("REFX"), 0, ps_, ps_);
  char s[FILEFORMAT_SUFFIX_CHARS];
  fileformat_typesuffix("a.yolref.xml", s, ref, 1);
  EXPECT_STREQ(s, ".yolref.xml");
  fileformat_typesuffix("a.xml", s, ref, 1);
  EXPECT_STREQ(s, ".xml");
  // The name has a two-part suffix, ".b.xml", that is not registered. The answer is empty; there
  // is no falling back to ".xml", although that row exists and served "a.xml" just above.
  fileformat_typesuffix("a.b.xml", s, ref, 1);
  EXPECT_STREQ(s, "");
  fileformat_typesuffix("a.txt", s, ref, 1);
  EXPECT_STREQ(s, "");
  // An array and not a pointer to a literal, since the name is cut in place. The whole two-part
  // suffix goes, ignoring case: removing only ".XML" would leave "a.YOLREF".
  char name[] = "a.YOLREF.XML";
  fileformat_stripsuffix(name, ref, 1);
  EXPECT_STREQ(name, "a");
}

TEST_F(FiletypeTest, TypeWords) {
  t_fourcc t = 0;
  // A word becomes exactly four characters: "TXT" gains a space and "TEXTFILE" is cut to TEXT. The
  // way back drops the padding, so "TXT " gives "TXT" again.
  fileformat_symtofiletype(gensym("TXT"), &t);
  EXPECT_EQ(type_text(t), "TXT ");
  fileformat_symtofiletype(gensym("TEXTFILE"), &t);
  EXPECT_EQ(t, kTEXT);
  t_symbol *s = nullptr;
  fileformat_filetypetosym(YOL_FOURCC('T', 'X', 'T', ' '), &s);
  EXPECT_STREQ(s->s_name, "TXT");
  fileformat_filetypetosym(kYolb, &s);
  EXPECT_STREQ(s->s_name, "yolb");
}

// ---- Sniffing ------------------------------------------------------------------------------------

TEST_F(FiletypeTest, SniffingWholeFilesAndTypeLists) {
  using B = std::string;
  // Contents with zero bytes are built with an explicit length, because a plain literal would end
  // at the first zero. In the AIFF cases the literal is split after \x20 since a hex escape takes
  // in every hex digit that follows, and the A of "AIFF" is one.
  struct Case {
    const char *what;
    std::string bytes;
    std::vector<t_fourcc> list;  // empty: all sniffers
    t_fourcc expected;           // 0: nothing recognised
  } const cases[] = {
      {"midi header", B("MThd\0\0\0\x06", 8), {}, kMidi},
      {"2-byte MT over all", "MT", {}, kTEXT},
      {"2-byte MT as Midi only", "MT", {kMidi}, 0},  // the pattern is required whole
      {"empty file over all", "", {}, kTEXT},
      {"empty file as AIFF", "", {kAIFF}, 0},
      {"aiff",
       B("FORM\0\0\0\x20"
         "AIFF",
         12),
       {},
       kAIFF},
      {"short aiff",
       B("FORM\0\0\0\x20"
         "AI",
         10),
       {kAIFF},
       0},
      {"wave", B("RIFF\x10\0\0\0WAVEfmt ", 16), {}, kWAVE},
      {"jpeg", B("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), {}, kJPEG},
      {"text with tab and line feed", "a\tb\nc d", {}, kTEXT},
      {"zero byte is no text", B("abc\0def", 7), {kTEXT}, 0},
      {"binary patcher", B("\x03\0\0\0\x70yol\0\0\0\0", 12), {}, kYolb},
      {"version 2 patcher", B("\x02\0\0\0\x70yol", 8), {kYolb}, kYolb},
      {"not a new symbol", B("\x03\0\0\0\x71yol", 8), {kYolb}, 0},
      {"short binary patcher", B("\x03\0\0\0", 4), {kYolb}, 0},
      // The list order decides; each test sees the file's first bytes up to its need, whatever
      // ran before it: the text test here sees the zero byte although Midi read only 4 bytes.
      {"list order", B("abcd\0efghi", 10), {kMidi, kTEXT}, 0},
      {"list order 2", "MThd", {kTEXT, kMidi}, kTEXT},
  };
  for (const Case &c : cases) {
    put("sniff.xyz", c.bytes);
    // A value no sniffer answers, so the cases that expect nothing can tell that the type was left
    // alone and not set to 0.
    t_fourcc type = 0x12345678;
    // An empty list goes in as null with count 0, which asks all sniffers in their own order;
    // otherwise only the listed types are tried, in list order.
    short r = fileformat_sniff("sniff.xyz", path_, &type, c.list.empty() ? nullptr : c.list.data(),
                               static_cast<short>(c.list.size()));
    if (c.expected) {
      EXPECT_EQ(r, 1) << c.what;
      EXPECT_EQ(type_text(type), type_text(c.expected)) << c.what;
    } else {
      EXPECT_EQ(r, 0) << c.what;
      EXPECT_EQ(type, 0x12345678u) << c.what;  // untouched
    }
  }
  t_fourcc type = 7;
  EXPECT_EQ(fileformat_sniff("missing.xyz", path_, &type, nullptr, 0), 0);
  EXPECT_EQ(type, 7u);
}

TEST_F(FiletypeTest, DefinedSniffers) {
  // 'xxxx' 'A' '*' 66: the first character of a symbol, any byte, and a number.
  t_atom args[] = {S("xxxx"), S("A"), S("*"), L(66)};
  fileformat_definesniffer(nullptr, gensym("definesniffer"), 4, args);
  const t_fourcc xxxx[] = {YOL_FOURCC('x', 'x', 'x', 'x')};
  t_fourcc type = 0;
  // "AzB" fits byte by byte: A equals A, the star takes z, and B is 66. "AzC" fails at the third
  // byte, 67, and "Az" is one byte short of the pattern.
  put("a.bin", "AzB");
  EXPECT_EQ(fileformat_sniff("a.bin", path_, &type, xxxx, 1), 1);
  EXPECT_EQ(type, xxxx[0]);
  put("b.bin", "AzC");
  EXPECT_EQ(fileformat_sniff("b.bin", path_, &type, xxxx, 1), 0);
  put("c.bin", "Az");
  EXPECT_EQ(fileformat_sniff("c.bin", path_, &type, xxxx, 1), 0);

  // A second definition for the type is ignored; a first atom that is no symbol does nothing.
  t_atom again[] = {S("xxxx"), S("Q")};
  fileformat_definesniffer(nullptr, gensym("definesniffer"), 2, again);
  // Had the second definition replaced the first, the pattern would be "Q" and this file, which
  // starts with A, would no longer match.
  EXPECT_EQ(fileformat_sniff("a.bin", path_, &type, xxxx, 1), 1);
  // Counted before the two faulty definitions and compared after both, so one check covers the
  // missing type and the missing pattern.
  t_atom_long before = linklist_getsize(fileformat_sniffers());
  t_atom notype[] = {L(1), S("A")};
  fileformat_definesniffer(nullptr, gensym("definesniffer"), 2, notype);
  // A type without pattern bytes would claim every file: nothing is defined.
  t_atom nopattern[] = {S("none")};
  fileformat_definesniffer(nullptr, gensym("definesniffer"), 1, nopattern);
  EXPECT_EQ(linklist_getsize(fileformat_sniffers()), before);

  // A character above 127 is taken as a signed byte and never matches.
  t_atom high[] = {S("hhhh"), S("\xC3\xA9")};
  fileformat_definesniffer(nullptr, gensym("definesniffer"), 2, high);
  const t_fourcc hhhh[] = {YOL_FOURCC('h', 'h', 'h', 'h')};
  put("d.bin", "\xC3\xA9");
  EXPECT_EQ(fileformat_sniff("d.bin", path_, &type, hhhh, 1), 0);
}

TEST_F(FiletypeTest, DefinedSnifferKeepsAtMost256PatternBytes) {
  YOLTEST_ONCE_A_PROCESS("its formats and sniffers join the tables of the process");
  std::vector<t_atom> args;
  args.push_back(S("long"));
  for (int i = 0; i < 300; ++i) args.push_back(S("*"));
  // The first atom is the type, so this sets the first of the 300 pattern bytes. It leaves one
  // fixed byte, Q, followed by 299 that take any value.
  args[1] = S("Q");
  yoltest::ConsoleCapture cap;
  fileformat_definesniffer(nullptr, gensym("definesniffer"), static_cast<t_atom_long>(args.size()),
                           args.data());
  EXPECT_EQ(cap.count(POST_KIND_WARNING), 1u);
  EXPECT_TRUE(cap.contains("definesniffer: long: pattern of 300 bytes cut to 256"));
  // A new sniffer is appended, so the one just defined is the last in the list.
  t_sniffer *s = static_cast<t_sniffer *>(fileformat_sniffers()->tail->thing);
  EXPECT_EQ(s->bytes, 256);
  const t_fourcc lng[] = {YOL_FOURCC('l', 'o', 'n', 'g')};
  t_fourcc type = 0;
  // 300 bytes satisfy the 256 that were kept. The second file also starts with Q, but has 201
  // bytes and is refused because the pattern must be there whole.
  put("big.bin", "Q" + std::string(299, 'z'));
  EXPECT_EQ(fileformat_sniff("big.bin", path_, &type, lng, 1), 1);
  put("small.bin", "Q" + std::string(200, 'z'));
  EXPECT_EQ(fileformat_sniff("small.bin", path_, &type, lng, 1), 0);
}

// A sniffer test that records what it was given.
struct Seen {
  // The installed test is a plain function pointer with no place for an object, so what it saw is
  // kept in static members. The pattern parameter has no name because this sniffer is installed
  // without a pattern.
  static t_atom_long test(t_filehandle fh, const unsigned char *bytes, t_atom_long offset,
                          t_atom_long available, t_atom_long length, const t_uint16 *) {
    last_available = available;
    last_length = length;
    last_offset = offset;
    // Asks the open file itself where it stands, which shows what a sniffer finds if it goes on
    // reading from the handle.
    t_atom_long pos = -1;
    sysfile_getpos(fh, &pos);
    last_pos = pos;
    return bytes[0] == 'S';
  }
  static inline t_atom_long last_available, last_length, last_offset, last_pos;
};

TEST_F(FiletypeTest, InstalledSnifferGetsTheFileAndACopiedPattern) {
  YOLTEST_ONCE_A_PROCESS("its formats and sniffers join the tables of the process");
  const t_fourcc seen[] = {YOL_FOURCC('S', 'e', 'e', 'n')};
  EXPECT_EQ(fileformat_installsniffer(seen[0], Seen::test, 1000, nullptr), 0);  // need clipped to 256
  EXPECT_EQ(fileformat_installsniffer(seen[0], Seen::test, 4, nullptr), -1);
  // The type already has a sniffer, yet the answer is -2 and not -1: a missing test function is
  // noticed before a duplicate type.
  EXPECT_EQ(fileformat_installsniffer(seen[0], nullptr, 4, nullptr), -2);
  put("s.dat", "S" + std::string(399, '-'));
  t_fourcc type = 0;
  EXPECT_EQ(fileformat_sniff("s.dat", path_, &type, seen, 1), 1);
  // The file has 400 bytes and the need was clipped to 256. The test is therefore given 256 bytes
  // but told the full length of 400, and the file position stands at 256, just past the bytes
  // already read.
  EXPECT_EQ(Seen::last_available, 256);
  EXPECT_EQ(Seen::last_length, 400);
  EXPECT_EQ(Seen::last_offset, 0);
  EXPECT_EQ(Seen::last_pos, 256);

  // The pattern is copied: changing the caller's array afterwards changes nothing.
  t_uint16 pattern[2] = {'P', 'Q'};
  const t_fourcc pq[] = {YOL_FOURCC('P', 'Q', 'P', 'Q')};
  fileformat_installsniffer(pq[0], fileformat_patterntest, 2, pattern);
  pattern[0] = 'X';
  put("p.dat", "PQ");
  EXPECT_EQ(fileformat_sniff("p.dat", path_, &type, pq, 1), 1);
}

// ---- A file's type -------------------------------------------------------------------------------

TEST_F(FiletypeTest, FileTypeFromFolderSuffixAndContent) {
  dir("sub");
  put("bin.pat", std::string("\x03\0\0\0\x70yol", 8));
  put("text.pat", "max v2;");
  put("song.yolpat", "{}");
  put("notes.xyz", std::string("\x01\x02", 2));
  put("readme", "hello");
  put("UPPER.TXT", "x");
  // The answer and the type are separate results. "notes.xyz" without a content test is answered
  // with 1 and type 0, because it has a suffix, though an unknown one; "readme" has none and gives
  // 0.
  struct Case {
    const char *name;
    short testcontent;
    short answer;
    t_fourcc type;
  } const cases[] = {
      {"sub", 0, 1, kFold},
      {"bin.pat", 1, 1, kYolb},  // ambiguous: sniffed
      {"text.pat", 1, 1, kTEXT},
      {"text.pat", 0, 1, kYolb},  // not sniffed: the first row
      {"song.yolpat", 1, 1, kJSON},
      {"UPPER.TXT", 0, 1, kTEXT},
      {"notes.xyz", 0, 1, 0},  // unknown suffix, no content test: answered, no type
      {"notes.xyz", 1, 0, 0},  // sniffed: nothing
      {"readme", 0, 0, 0},
      {"readme", 1, 1, kTEXT},
      // Content settles only a suffix several types share: as without content otherwise.
      {"bin.pat", FILEFORMAT_CONTENT_AMBIGUOUS, 1, kYolb},
      {"text.pat", FILEFORMAT_CONTENT_AMBIGUOUS, 1, kTEXT},
      {"notes.xyz", FILEFORMAT_CONTENT_AMBIGUOUS, 1, 0},
      {"readme", FILEFORMAT_CONTENT_AMBIGUOUS, 0, 0},
  };
  for (const Case &c : cases) {
    // Filled with a value that is no expected type, so a case answered with type 0 proves that 0
    // was written. Where the answer is 0 the type is not checked.
    t_fourcc type = 0xAAAAAAAA;
    short r = fileformat_filetype(c.name, path_, &type, nullptr, 0, c.testcontent);
    EXPECT_EQ(r, c.answer) << c.name << " content " << c.testcontent;
    if (c.answer) {
      EXPECT_EQ(type_text(type), type_text(c.type)) << c.name << " content " << c.testcontent;
    }
  }
  // Without the folder test a folder is typed by its name.
  t_fourcc type = 0;
  // The last argument turns the folder test off. "sub" is then a name without a suffix and, with
  // no content test either, ends like "readme" with 0.
  EXPECT_EQ(fileformat_filetype_foldertest("sub", path_, &type, nullptr, 0, 0, 0), 0);
}

TEST_F(FiletypeTest, PackagesAreFoldersWithASuffixAndContents) {
  dir("Plug.ylo/Contents/MacOS");
  dir("Tool.app/Contents");
  put("Tool.app/Contents/PkgInfo", "APPLtool");
  dir("Odd.bundle/Contents");
  dir("NoContents.ylo");
  dir("Contents/Contents");  // no suffix: no package

  char suffix[256];
  t_fourcc type = 0;
  EXPECT_EQ(fileformat_ispkg("Plug.ylo", path_, suffix, &type), 1);
  EXPECT_STREQ(suffix, ".ylo");
  EXPECT_EQ(type, kiLaX);
  EXPECT_EQ(fileformat_ispkg("Tool.app", path_, suffix, &type), 1);
  EXPECT_EQ(type, kAPPL);
  EXPECT_EQ(fileformat_ispkg("Odd.bundle", path_, nullptr, &type), 1);
  EXPECT_EQ(type_text(type), "????");
  EXPECT_EQ(fileformat_ispkg("NoContents.ylo", path_, suffix, &type), 0);
  EXPECT_EQ(fileformat_ispkg("Contents", path_, suffix, &type), 0);
  EXPECT_EQ(fileformat_ispkg("missing.ylo", path_, suffix, &type), 0);

  t_fsref ref;
  ASSERT_EQ(path_tofsref(path_, "Plug.ylo", &ref), 0);
  char ext[FILEFORMAT_SUFFIX_CHARS];
  // Here the suffix is given without its dot, "ylo", where fileformat_ispkg gives ".ylo". The type
  // pointer may be null.
  EXPECT_EQ(fileformat_ispackage(&ref, ext, nullptr), 1);
  EXPECT_STREQ(ext, "ylo");

  // A file's type and the paths' view of the folder.
  type = 0;
  EXPECT_EQ(fileformat_filetype("Plug.ylo", path_, &type, nullptr, 0, 1), 1);
  EXPECT_EQ(type, kiLaX);
  EXPECT_EQ(fileformat_filetype("Odd.bundle", path_, &type, nullptr, 0, 1), 1);
  EXPECT_EQ(type_text(type), "????");
  // The registered suffix alone does not make a plugin: without Contents the item is typed as a
  // folder. The path functions agree below, where a package does not count as a folder and this
  // one does.
  EXPECT_EQ(fileformat_filetype("NoContents.ylo", path_, &type, nullptr, 0, 1), 1);
  EXPECT_EQ(type, kFold);
  EXPECT_EQ(path_namesfolder(path_, "Plug.ylo", 1), 0);
  EXPECT_EQ(path_namesfolder(path_, "NoContents.ylo", 1), 1);

  t_pathobject po;
  t_fileref fr;
  ASSERT_EQ(pathobject_frompath(&po, path_), 0);
  ASSERT_EQ(pathobject_getfileref_name(&po, &fr, "Plug.ylo"), 0);
  EXPECT_EQ(fileref_getfiletype(&fr, 0), kiLaX);
}

TEST_F(FiletypeTest, FolderIterationTypesItemsThroughTheFileTypes) {
  dir("Plug.ylo/Contents");
  dir("plain");
  put("a.yolpat", "{}");
  put("b.pat", std::string("\x03\0\0\0\x70yol", 8));
  put("readme", "hello");
  // Flag 2 reads every file its name leaves untyped; flag 4 only those whose suffix is shared.
  for (short flags : {2, 4}) {
    SCOPED_TRACE(flags);
    // One pass uses the iterator up, so each flag value opens the folder again and closes it
    // before the checks.
    t_folderstate *it = path_openfolder(path_);
    ASSERT_NE(it, nullptr);
    // Collected by name, because the order in which a folder lists its items is not fixed. An item
    // that never came up reads as an empty string and fails its check.
    std::map<std::string, std::string> seen;
    t_int32 type = 0;
    char name[MAX_FILENAME_CHARS];
    while (path_foldernextfile(it, &type, name, flags)) seen[name] = type_text(static_cast<t_fourcc>(type));
    path_closefolder(it);
    EXPECT_EQ(seen["Plug.ylo"], "iLaX");
    EXPECT_EQ(seen["plain"], "fold");
    EXPECT_EQ(seen["a.yolpat"], "JSON");
    EXPECT_EQ(seen["b.pat"], "yolb");
    // The two flags part only here: "readme" has no suffix, so flag 2 reads it and finds text,
    // while flag 4 leaves it untyped. "b.pat" has a shared suffix and is read under both.
    EXPECT_EQ(seen["readme"], flags == 2 ? "TEXT" : type_text(0));
  }
}

}  // namespace
