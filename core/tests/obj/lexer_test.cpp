// Message text into atoms: token boundaries, quoting and backslashes under both rule sets, number
// and dollar classification, the token length limit and the bounded whole-text readers.
#include <gtest/gtest.h>

#include <string.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "obj/atom_internal.h"
#include "obj/lexer_internal.h"
#include "yol/ext_symbol.h"

namespace {

// One atom as a short description: "L:31", "F:0.5", "S:abc", ";", ",", "$1", "D:1x".
std::string describe(const t_atom &a) {
  switch (a.a_type) {
    case A_LONG: return "L:" + std::to_string(a.a_w.w_long);
    case A_FLOAT: {
      char b[64];
      snprintf(b, sizeof b, "F:%g", static_cast<double>(a.a_w.w_float));
      return b;
    }
    case A_SYM: return "S:" + std::string(a.a_w.w_sym->s_name);
    case A_SEMI: return ";";
    case A_COMMA: return ",";
    case A_DOLLAR: return "$" + std::to_string(a.a_w.w_long);
    case A_DOLLSYM: return "D:" + std::string(a.a_w.w_sym->s_name);
    default: return "?" + std::to_string(a.a_type);
  }
}

// Every token of a text (bytes, with its own length) under the given rules, as descriptions.
std::vector<std::string> lex(const std::string &text, bool old = false) {
  t_atom_long prev = cmdlex_setoldreadatom(old ? 1 : 0);
  std::vector<std::string> out;
  std::vector<char> buf(ATOM_TOKEN_SIZE);
  t_ptr_size pos = 0;
  t_atom a;
  while (readatom_bounded(buf.data(), buf.size(), text.data(), &pos, text.size(), &a)) {
    out.push_back(describe(a));
    if (out.size() > 1000) break;  // a lexer that does not advance
  }
  cmdlex_setoldreadatom(prev);
  return out;
}

using V = std::vector<std::string>;

struct LexCase {
  const char *name;
  std::string text;
  V current;  // under the current rules
  V old;      // under the old rules
};

class LexTable : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexTable, ReadsTokens) {
  const LexCase &c = GetParam();
  EXPECT_EQ(lex(c.text, false), c.current) << "current rules: " << c.text;
  EXPECT_EQ(lex(c.text, true), c.old) << "old rules: " << c.text;
}

const std::string Q = "\"";
const std::string OPEN = "\xD4";
const std::string CLOSE = "\xD5";

INSTANTIATE_TEST_SUITE_P(
    Lexer, LexTable,
    ::testing::Values(
        // Separators.
        LexCase{"Semicolon", "a;b", {"S:a", ";", "S:b"}, {"S:a", ";", "S:b"}},
        LexCase{"Comma", "a , b", {"S:a", ",", "S:b"}, {"S:a", ",", "S:b"}},
        LexCase{"WhiteSpaceKinds", "\ta\nb\rc\vd\fe  ", {"S:a", "S:b", "S:c", "S:d", "S:e"},
                {"S:a", "S:b", "S:c", "S:d", "S:e"}},
        LexCase{"OnlyBlanks", "   ", {}, {}},
        LexCase{"Empty", "", {}, {}},
        // Numbers.
        LexCase{"Numbers", "12 -3 007 5. .5 -0.5 -.", {"L:12", "L:-3", "L:7", "F:5", "F:0.5", "F:-0.5", "F:0"},
                {"L:12", "L:-3", "L:7", "F:5", "F:0.5", "F:-0.5", "F:0"}},
        LexCase{"NotNumbers", "+5 1e3 12abc 1.2.3 - . --5", {"S:+5", "S:1e3", "S:12abc", "S:1.2.3", "S:-", "S:.", "S:--5"},
                {"S:+5", "S:1e3", "S:12abc", "S:1.2.3", "S:-", "S:.", "S:--5"}},
        LexCase{"Hex", "0x1F 0xff -0x1F 0x 0X1F 00x1 0xg 0xFFFFFFFF",
                {"L:31", "L:255", "S:-0x1F", "S:0x", "S:0X1F", "S:00x1", "S:0xg", "L:-1"},
                {"L:31", "L:255", "S:-0x1F", "S:0x", "S:0X1F", "S:00x1", "S:0xg", "L:-1"}},
        LexCase{"LongsSaturate", "99999999999 -99999999999", {"L:2147483647", "L:-2147483648"},
                {"L:2147483647", "L:-2147483648"}},
        // Dollars.
        LexCase{"Dollars", "$1 $0 $1x $12 $10 $1-freq $ $x $1.5",
                {"$1", "$0", "D:1x", "S:$12", "D:10", "D:1-freq", "S:$", "S:$x", "D:1.5"},
                {"$1", "$0", "D:1x", "S:$12", "D:10", "D:1-freq", "S:$", "S:$x", "D:1.5"}},
        LexCase{"EscapedDollar", "\\$1", {"S:$1"}, {"S:$1"}},
        // Backslashes.
        LexCase{"BackslashLiterals", "a\\ b c\\;d e\\,f \\\\", {"S:a b", "S:c;d", "S:e,f", "S:\\"},
                {"S:a b", "S:c;d", "S:e,f", "S:\\"}},
        LexCase{"TrailingBackslashDropped", "ab\\", {"S:ab"}, {"S:ab"}},
        LexCase{"LoneTrailingBackslash", "\\", {}, {}},
        // Quoting.
        LexCase{"QuotedSemicolon", Q + "a;b" + Q, {"S:a;b"}, {"S:a", ";", "S:b"}},
        LexCase{"QuotedBlank", Q + "a b" + Q, {"S:a b"}, {"S:" + Q + "a b" + Q}},
        LexCase{"MixedParts", "a" + Q + "b c" + Q + "d", {"S:ab cd"}, {"S:a" + Q + "b c" + Q + "d"}},
        LexCase{"QuotesWithoutWhiteSpaceDropped", Q + "ab" + Q, {"S:ab"}, {"S:ab"}},
        LexCase{"QuotedNumber", Q + "12" + Q + " " + Q + "1.5" + Q, {"L:12", "F:1.5"}, {"L:12", "F:1.5"}},
        LexCase{"EmptyQuotes", Q + Q + " x", {"S:", "S:x"}, {}},
        LexCase{"UnterminatedQuote", Q + "a b", {"S:a b"}, {"S:a b"}},
        LexCase{"EscapedQuote", "a\\" + Q + "b", {"S:a" + Q + "b"}, {"S:a" + Q + "b"}},
        LexCase{"CurlyQuotes", OPEN + "a b" + CLOSE + " " + OPEN + "ab" + CLOSE,
                {"S:" + OPEN + "a", "S:b" + CLOSE, "S:" + OPEN + "ab" + CLOSE},
                {"S:" + OPEN + "a b" + CLOSE, "S:ab"}},
        LexCase{"StrayClosingMarkDropped", "a" + CLOSE + "b", {"S:a" + CLOSE + "b"}, {"S:ab"}},
        LexCase{"OpeningMarkInsideIsOrdinary", Q + "a" + OPEN + "b" + Q, {"S:a" + OPEN + "b"}, {"S:a" + OPEN + "b"}},
        // Old rules: a ";" right after the opening double quote stores one blank.
        LexCase{"OldBlankBeforeSemicolon", Q + ";", {"S:;"}, {"S: ", ";"}},
        LexCase{"OldNoBlankAfterKeptMarks", Q + "a b" + Q + Q + ";", {"S:a b;"},
                {"S:" + Q + "a b" + Q, ";"}},
        // NUL bytes in a text with its own length.
        LexCase{"NulSeparates", std::string("a\0b", 3), {"S:a", "S:b"}, {"S:a", "S:b"}}),
    [](const ::testing::TestParamInfo<LexCase> &p) { return std::string(p.param.name); });

TEST(Lexer, NumbersAreReadAsTheCLibraryReadsThem) {
  // Decimals as the "%ld" conversion of a 32-bit long (clamped), floats as strtof, at any length,
  // in a long text the fast scans read sixteen bytes at a time.
  const char *texts[] = {"0",
                         "-0",
                         "123456789",
                         "-123456789",
                         "1234567890",
                         "99999999999",
                         "-99999999999",
                         "0.25",
                         "-1.",
                         ".5",
                         "-.",
                         "3.14159274",
                         "123456789.123456",
                         "0.000000000000000000000000000000000000000000001",
                         "1000000000000000000000000000000000000000000.0"};
  std::string text;
  for (const char *t : texts) text += std::string(t) + "    \t";
  std::vector<char> buf(ATOM_TOKEN_SIZE);
  t_ptr_size pos = 0;
  for (const char *t : texts) {
    SCOPED_TRACE(t);
    t_atom a;
    ASSERT_EQ(readatom_bounded(buf.data(), buf.size(), text.data(), &pos, text.size(), &a), 1);
    if (!strchr(t, '.')) {
      long long v = std::strtoll(t, nullptr, 10);
      v = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v;
      ASSERT_EQ(a.a_type, A_LONG);
      EXPECT_EQ(a.a_w.w_long, static_cast<t_atom_long>(v));
    } else {
      ASSERT_EQ(a.a_type, A_FLOAT);
      const float want = std::strtof(t, nullptr);
      EXPECT_EQ(memcmp(&a.a_w.w_float, &want, sizeof want), 0) << a.a_w.w_float << " " << want;
    }
  }
}

// The exact-division reader of plain decimals gives strtof's float bit for bit where it answers,
// and leaves the rest (exponents, too many digits, stray characters) to the slow reader.
TEST(Lexer, PlainDecimalsReadByDivisionMatchStrtof) {
  auto same = [](const char *t) {
    float f = 0;
    if (!float_fromdecimal(t, strlen(t), &f)) return true;
    const float want = std::strtof(t, nullptr);
    return memcmp(&f, &want, sizeof f) == 0;
  };
  struct Case {
    const char *text;
    bool read;
  };
  for (const Case &c : {Case{"0", true}, Case{"-0.0", true}, Case{"30.750000", true}, Case{"16777215", true},
                        Case{"1677721.5", true}, Case{"16777216", false}, Case{"0.0000000001", true},
                        Case{"0.00000000001", false}, Case{"1e5", false}, Case{"1.2.3", false},
                        Case{"-", false}, Case{".", false}, Case{".5", true}, Case{"5.", true},
                        Case{"12a", false}, Case{"0.100", true}, Case{"99999999.000", false}}) {
    SCOPED_TRACE(c.text);
    float f = 0;
    EXPECT_EQ(float_fromdecimal(c.text, strlen(c.text), &f) != 0, c.read);
    EXPECT_TRUE(same(c.text));
  }
  float z = 1;
  ASSERT_TRUE(float_fromdecimal("-0.000", 6, &z));
  EXPECT_TRUE(std::signbit(z));
  // Decimals of every shape the readers meet: up to eight digits, the point anywhere, zeros after.
  srand(7);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + rand() % 8, at = rand() % (digits + 1);
    char t[16];
    size_t n = 0;
    if (rand() % 2) t[n++] = '-';
    for (int k = 0; k < digits; ++k) {
      if (k == at) t[n++] = '.';
      t[n++] = static_cast<char>('0' + rand() % 10);
    }
    for (int zeros = rand() % 3; zeros > 0; --zeros) t[n++] = '0';
    t[n] = 0;
    ASSERT_TRUE(same(t)) << t;
  }
}

TEST(Lexer, LongTokensAndQuotedPartsAcrossTheFastScan) {
  // Words longer than sixteen bytes, quoted parts and escapes inside them read as one at a time.
  const std::string word(40, 'w');
  EXPECT_EQ(lex(word + " a\\ b\"" + word + " q\"x;" + word),
            (std::vector<std::string>{"S:" + word, "S:a b" + word + " qx", ";", "S:" + word}));
}

TEST(Lexer, WordsReadAgainGiveTheSymbolsOfTheirText) {
  // Words of one length with the same first and last bytes, read in turn and again: each is the
  // symbol of its own text, as a word and as a dollar symbol.
  EXPECT_EQ(lex("axb ayb axb $1axb $1ayb ayb $1axb"),
            (V{"S:axb", "S:ayb", "S:axb", "D:1axb", "D:1ayb", "S:ayb", "D:1axb"}));
  // A local name takes the context of each read.
  const short used = utils_usecontext(1);
  utils_setcontext(nullptr, 1);
  EXPECT_EQ(lex("---w ---w"), (V{"S:001w", "S:001w"}));
  utils_setcontext(nullptr, 2);
  EXPECT_EQ(lex("---w"), V{"S:002w"});
  utils_usecontext(0);
  EXPECT_EQ(lex("---w"), V{"S:---w"});
  utils_setcontext(nullptr, 0);
  utils_usecontext(used);
}

// Inside a long text a token of plain bytes is copied and told apart sixteen bytes at a time; each
// reads there as it does alone at the end of a short text, whatever ends it, through the reader of
// one atom and the reader of many.
TEST(Lexer, TokensInALongTextReadAsTheyDoAlone) {
  std::vector<std::string> tokens;
  std::istringstream list(
      "12 -3 007 5. .5 -0.5 -. +5 1e3 12abc 1.2.3 - . --5 .. -.. 0x1F 0xff -0x1F 0x 0X1F 00x1 0xg "
      "0xFFFFFFFF 0x1.8 99999999999 -99999999999 123456789 1234567890 30.750000 0.00000000001 "
      "123456789012345 $1 $0 $1x $12 $10 $1-freq $ $x $1.5 axb ayb axb a route3 abcdefghijklmno "
      "abcdefghijklmnop abcdefghijklmnopq \xC3\xA9t\xC3\xA9");
  for (std::string t; list >> t;) tokens.push_back(t);
  const std::string filler(20, ' ');
  std::string all;
  V want_all;
  for (const std::string &t : tokens) {
    SCOPED_TRACE(t);
    const V alone = lex(t);
    for (const std::string &end :
         {std::string(";"), std::string(","), std::string("\t"), std::string(1, '\0')}) {
      V want = alone;
      if (end == ";" || end == ",") want.push_back(end);
      EXPECT_EQ(lex(t + end + filler), want) << "ended by byte " << static_cast<int>(end[0]);
    }
    all += t + " ";
    want_all.insert(want_all.end(), alone.begin(), alone.end());
  }
  all += filler;
  EXPECT_EQ(lex(all), want_all);

  std::vector<t_atom> atoms(want_all.size() + 1);
  char buf[ATOM_TOKEN_SIZE];
  t_ptr_size pos = 0;
  ASSERT_EQ(readatoms_bounded(buf, sizeof buf, all.data(), &pos, all.size(), atoms.data(), 5), 5);
  const t_atom_long rest = static_cast<t_atom_long>(atoms.size()) - 5;
  EXPECT_EQ(readatoms_bounded(buf, sizeof buf, all.data(), &pos, all.size(), atoms.data() + 5, rest),
            rest - 1);
  EXPECT_EQ(pos, all.size());
  V got;
  for (size_t i = 0; i + 1 < atoms.size(); ++i) got.push_back(describe(atoms[i]));
  EXPECT_EQ(got, want_all);
  EXPECT_STREQ(buf, "\xC3\xA9t\xC3\xA9");  // the last token's text

  // A buffer with no room for sixteen bytes bounds the tokens of a long text as it does any.
  char small[16];
  pos = 0;
  t_atom a;
  const std::string words = "abcdefghijklmnopqrstuvwxyz 1234567890123456789 " + filler;
  for (const char *w : {"abcdefghijklmno", "pqrstuvwxyz", "123456789012345"}) {
    ASSERT_EQ(readatom_bounded(small, sizeof small, words.data(), &pos, words.size(), &a), 1);
    EXPECT_STREQ(small, w);
  }
}

TEST(Lexer, PositionAdvancesPastTokenAndStopsAtEnd) {
  const char *text = "ab;  ";
  char buf[ATOM_TOKEN_SIZE];
  t_ptr_size pos = 0;
  t_atom a;
  ASSERT_EQ(readatom_bounded(buf, sizeof buf, text, &pos, strlen(text), &a), 1);
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(pos, 2u);  // the ";" that ended the token is not consumed
  ASSERT_EQ(readatom_bounded(buf, sizeof buf, text, &pos, strlen(text), &a), 1);
  EXPECT_EQ(a.a_type, A_SEMI);
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(readatom_bounded(buf, sizeof buf, text, &pos, strlen(text), &a), 0);  // trailing blanks
  EXPECT_EQ(pos, strlen(text));

  // The length bounds the text: a word cut by it ends there.
  pos = 0;
  ASSERT_EQ(readatom_bounded(buf, sizeof buf, "12345", &pos, 3, &a), 1);
  EXPECT_EQ(describe(a), "L:123");
  EXPECT_EQ(pos, 3u);
}

TEST(Lexer, ExportedReadatomTakesATextHandle) {
  char storage[] = "set 5";
  char *text = storage;
  char **handle = &text;
  char buf[ATOM_TOKEN_SIZE];
  t_atom_long pos = 0;
  t_atom a;
  ASSERT_EQ(readatom(buf, handle, &pos, 5, &a), 1);
  EXPECT_EQ(describe(a), "S:set");
  ASSERT_EQ(readatom(buf, handle, &pos, 5, &a), 1);
  EXPECT_EQ(describe(a), "L:5");
  EXPECT_EQ(readatom(buf, handle, &pos, 5, &a), 0);
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(readatom(nullptr, handle, &pos, 5, &a), 0);
}

TEST(Lexer, LongWordIsCutIntoTokensOfTheLimit) {
  std::string word(40000, 'w');
  for (bool old : {false, true}) {
    V got = lex(word, old);
    ASSERT_EQ(got.size(), 2u) << old;
    EXPECT_EQ(got[0], "S:" + std::string(32767, 'w')) << old;
    EXPECT_EQ(got[1], "S:" + std::string(7233, 'w')) << old;
  }
  // Quoted and escaped characters count toward the limit too.
  std::string quoted = Q + std::string(32766, 'q') + "\\" + "x" + "yz" + Q;
  V got = lex(quoted);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "S:" + std::string(32766, 'q') + "x");
}

TEST(Lexer, OldRulesKeptMarksCountTowardTheLimit) {
  // A quoted part with white space that closes just below the limit keeps its opening mark; the
  // closing one no longer fits, and the token ends there.
  std::string text = Q + std::string(32765, 'a') + " " + Q + "b";
  V got = lex(text, true);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "S:" + Q + std::string(32765, 'a') + " ");
  EXPECT_EQ(got[0].size(), 2u + 32767u);
  EXPECT_EQ(got[1], "S:b");
}

TEST(Lexer, SmallTokenBufferBoundsTheToken) {
  char buf[4];
  t_ptr_size pos = 0;
  t_atom a;
  const char *text = "abcdefg";
  ASSERT_EQ(readatom_bounded(buf, sizeof buf, text, &pos, 7, &a), 1);
  EXPECT_EQ(describe(a), "S:abc");
  ASSERT_EQ(readatom_bounded(buf, sizeof buf, text, &pos, 7, &a), 1);
  EXPECT_EQ(describe(a), "S:def");
  ASSERT_EQ(readatom_bounded(buf, sizeof buf, text, &pos, 7, &a), 1);
  EXPECT_EQ(describe(a), "S:g");
  EXPECT_EQ(readatom_bounded(buf, sizeof buf, text, &pos, 7, &a), 0);
}

TEST(Lexer, RulesFlagAnswersPreviousValue) {
  EXPECT_EQ(cmdlex_setoldreadatom(1), 0);
  EXPECT_EQ(cmdlex_getoldreadatom(), 1);
  EXPECT_EQ(cmdlex_setoldreadatom(0), 1);
}

TEST(WholeText, BoundedReaderStopsAtCapacity) {
  t_atom atoms[3];
  t_atom_long n = -1;
  EXPECT_EQ(strtoatoms_bounded("a 1 2.5", &n, atoms, 3), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(describe(atoms[2]), "F:2.5");

  t_atom guarded[4];
  atom_setlong(&guarded[2], 77);
  EXPECT_EQ(text_toatoms_bounded("a b c d e", &n, guarded, 2), -1);  // more text than room
  EXPECT_EQ(n, 2);
  EXPECT_EQ(describe(guarded[1]), "S:b");
  EXPECT_EQ(describe(guarded[2]), "L:77");  // untouched

  EXPECT_EQ(strtoatoms_bounded("", &n, atoms, 3), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(strtoatoms_bounded(nullptr, &n, atoms, 3), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(strtoatoms_bounded("a", &n, nullptr, 3), -1);
  EXPECT_EQ(strtoatoms_bounded("a", nullptr, atoms, 3), -1);
}

TEST(WholeText, OldRulesEmptyQuotesEndTheRead) {
  t_atom atoms[8];
  t_atom_long n = 0;
  cmdlex_setoldreadatom(1);
  EXPECT_EQ(strtoatoms_bounded("a \"\" b", &n, atoms, 8), 0);
  cmdlex_setoldreadatom(0);
  EXPECT_EQ(n, 1);
}

TEST(WholeText, ExportedFormsTakeAPositiveCountAsCapacity) {
  t_atom atoms[4];
  atom_setlong(&atoms[2], 77);
  short n = 2;  // room for two
  strtoatoms("x y z w", &n, atoms);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(describe(atoms[2]), "L:77");

  n = 2;
  text_toatoms("1;2", &n, atoms);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(describe(atoms[1]), ";");

  // No capacity given: the whole text is read.
  t_atom many[10];
  n = 0;
  textToAtoms("a b c d e f", &n, many);
  EXPECT_EQ(n, 6);
}

}  // namespace
