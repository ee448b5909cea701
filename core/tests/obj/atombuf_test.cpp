// Atom buffers: text in and out, editing, iteration, argument substitution and saving.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "obj/class_internal.h"
#include "obj/console.h"
#include "obj/lexer_internal.h"
#include "yol/ext_post.h"
#include "console_capture.h"
#include "yol/ext_atom.h"
#include "yol/ext_atombuf.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// The braces zero the whole atom before the setter runs, so no stray bytes remain in the value or
// padding. T sets just the type and leaves the value zero; tests that need a value, such as the
// number of a dollar, store it in a_w afterwards.
t_atom L(t_atom_long v) { t_atom a{}; atom_setlong(&a, v); return a; }
t_atom F(double v) { t_atom a{}; atom_setfloat(&a, v); return a; }
t_atom S(const char *s) { t_atom a{}; atom_setsym(&a, gensym(s)); return a; }
t_atom T(short type) { t_atom a{}; a.a_type = type; return a; }

// A null ab asks atombuf_text for a new buffer, which the caller must release with atombuf_free.
// The call takes the address of a text pointer, so it gets a local copy; the length is passed
// separately and the text needs no terminator.
t_atombuf *FromText(const std::string &text) {
  t_atombuf *ab = nullptr;
  char *p = const_cast<char *>(text.data());
  atombuf_text(&ab, &p, static_cast<t_atom_long>(text.size()));
  return ab;
}

// Starting the length at -1 exposes a call that never sets it. The handle must end up exactly as
// large as the text, with no terminator counted, so the string is built from pointer and length.
std::string ToText(const t_atombuf *ab, t_atom_long *len = nullptr) {
  t_handle h = sysmem_newhandle(0);
  t_atom_long length = -1;
  EXPECT_EQ(atombuf_totext(ab, h, &length), 0);
  EXPECT_EQ(sysmem_handlesize(h), static_cast<t_ptr_size>(length));
  std::string s(*h, static_cast<size_t>(length));
  sysmem_freehandle(h);
  if (len) *len = length;
  return s;
}

// Empty text still gives a real buffer with a count of 0. The iterators answer 1 when they have no
// atom to give and 0 when they do.
TEST(AtomBuf, EmptyTextGivesNoAtoms) {
  t_atombuf *ab = FromText("");
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(atombuf_count(ab), 0);
  t_atom_long i = 0;
  t_atom a;
  EXPECT_EQ(atombuf_next(ab, &i, &a), 1);
  EXPECT_EQ(atombuf_firstatom(ab, &a), 1);
  EXPECT_EQ(ToText(ab), "");
  atombuf_free(ab);
}

// A parsed buffer holds the room of its atoms, not of the most a text may give.
TEST(AtomBuf, TextBufferFitsItsAtoms) {
  t_atombuf *ab = FromText("a b c");
  ASSERT_EQ(atombuf_count(ab), 3);
  // The atoms sit in the same block as the header, in the array at its end. offsetof counts just
  // the fields before that array, so three atoms must cost exactly three atom sizes more.
  EXPECT_EQ(sysmem_ptrsize(ab), offsetof(t_atombuf, a_argv) + 3 * sizeof(t_atom));
  EXPECT_STREQ(ab->a_argv[2].a_w.w_sym->s_name, "c");
  atombuf_free(ab);
}

// Texts at the edges of the short reading (64 and 65 atoms, a word of 255 and of 256 bytes, 255
// bytes of escapes and quotes) read, under both rule sets, into the atoms the lexer reads, in a
// buffer of exactly those atoms.
TEST(AtomBuf, TextsAtTheEdgesOfTheShortReadingReadAsTheLexerDoes) {
  // The 64 words take 245 bytes and the 65-atom text 249, so both stay below the 255-byte edge and
  // just the number of atoms crosses a limit.
  std::string atoms64, atoms65;
  for (int i = 0; i < 64; ++i) atoms64 += (i ? " w" : "w") + std::to_string(i);
  atoms65 = atoms64 + " 1.5";
  std::string quoted;
  while (quoted.size() < 255) quoted += "\\; \"a b\" \"\" x\\ y ";
  // One piece is 17 bytes, so fifteen of them already make 255. The resize keeps that length if
  // the piece is ever changed.
  quoted.resize(255);
  const std::string texts[] = {atoms64, atoms65, std::string(255, 'w'), std::string(256, 'w'), quoted};
  for (t_atom_long old : {0, 1}) {
    // The setter returns the rule set that was active. It is put back after the inner loop, since
    // the setting is shared with the other tests of the process.
    const t_atom_long was = cmdlex_setoldreadatom(old);
    for (const std::string &text : texts) {
      SCOPED_TRACE(testing::Message() << old << " " << text.size() << " " << text.substr(0, 20));
      // No text here is longer than 256 bytes, so 512 slots leave ample room and the reference
      // reading isn't cut short.
      std::vector<t_atom> want(512);
      t_atom_long n = 0;
      ASSERT_EQ(strtoatoms_bounded(text.c_str(), &n, want.data(), 512), 0);
      t_atombuf *ab = FromText(text);
      ASSERT_NE(ab, nullptr);
      ASSERT_EQ(ab->a_argc, n);
      EXPECT_EQ(sysmem_ptrsize(ab), offsetof(t_atombuf, a_argv) + static_cast<size_t>(n) * sizeof(t_atom));
      for (t_atom_long i = 0; i < n; ++i) {
        EXPECT_EQ(ab->a_argv[i].a_type, want[i].a_type) << i;
        // Comparing raw bytes covers whichever union member the type uses. Floats must agree bit
        // for bit, and symbols must be the same pointer, which holds because gensym gives one
        // symbol per name.
        EXPECT_EQ(std::memcmp(&ab->a_argv[i].a_w, &want[i].a_w, sizeof(want[i].a_w)), 0) << i;
      }
      atombuf_free(ab);
    }
    cmdlex_setoldreadatom(was);
  }
}

TEST(AtomBuf, TotextWritesTextFormWithLength) {
  t_atom atoms[] = {L(1), F(2.5), S("a b")};
  auto *ab = static_cast<t_atombuf *>(atombuf_new(3, atoms));
  t_atom_long len = 0;
  EXPECT_EQ(ToText(ab, &len), "1 2.5 \"a b\"");
  // The count covers the blanks and quotes: 1 for "1", 3 for "2.5", 5 for the quoted symbol and 2
  // blanks make 11.
  EXPECT_EQ(len, 11);
  atombuf_free(ab);
}

TEST(AtomBuf, TotextSeparatorsEscapesAndFloats) {
  struct Case { std::vector<t_atom> atoms; std::string text; };
  // A dollar atom keeps its number in w_long, while a dollar symbol keeps its name without the
  // sign. The writer puts the sign back, so these two give "$2 $1-x".
  t_atom d1 = T(A_DOLLAR); d1.a_w.w_long = 2;
  t_atom ds = T(A_DOLLSYM); ds.a_w.w_sym = gensym("1-x");
  // Separators attach to the atom before them: a semicolon is followed by a carriage return, a
  // comma by a blank unless it ends the text. A semicolon inside a symbol is escaped in a bare
  // word but stays plain inside quotes, while a quote character is escaped in both. The float rows
  // rely on g_yol_floatcorrect being on, without which 2.129998 would not become "2.13".
  const std::vector<Case> cases = {
      {{S("set"), L(1), F(2.5), T(A_SEMI), S("bang")}, "set 1 2.5;\rbang"},
      {{S("a"), T(A_COMMA), S("b"), T(A_COMMA)}, "a, b,"},
      {{S("x;y"), S("$1"), S("q\"r s")}, "x\\;y \\$1 \"q\\\"r s\""},
      {{S("p;q r")}, "\"p;q r\""},
      {{F(1.0f), F(2.129998f), F(3.999997f), F(-3.999997f), F(0.5f)}, "1. 2.13 4. -4. 0.5"},
      {{F(12.000001f), F(1e20f)}, "12. 100000002004087734272."},
      {{d1, ds}, "$2 $1-x"},
  };
  for (const auto &c : cases) {
    auto *ab = static_cast<t_atombuf *>(atombuf_new(static_cast<t_atom_long>(c.atoms.size()), c.atoms.data()));
    EXPECT_EQ(ToText(ab), c.text);
    atombuf_free(ab);
  }
}

// Box text and binbuf text come from one writer: the same atoms give the same text, with the
// float display correction on or off.
TEST(AtomBuf, TotextMatchesBinbufText) {
  t_atom ds = T(A_DOLLSYM); ds.a_w.w_sym = gensym("2;x");
  const std::vector<std::vector<t_atom>> cases = {
      {F(2.129998f), F(3.999997f), F(-7.000001f), F(1.5f)},
      {F(3.4e38f), F(-3.4e38f), F(1e-9f)},
      {L(0), L(-2147483647 - 1), L(2147483647), L(-7)},
      {S("$1 x"), S("tab\there"), S("a,b"), ds, T(A_SEMI), S("after")},
  };
  for (t_atom_long correct : {1, 0}) {
    // The flag is global and the loop ends with it off, so it has to be set back to 1 after the
    // loop for the checks that follow and for later tests.
    g_yol_floatcorrect = correct;
    for (const auto &c : cases) {
      auto *ab = static_cast<t_atombuf *>(atombuf_new(static_cast<t_atom_long>(c.size()), c.data()));
      auto *b = static_cast<t_binbuf *>(binbuf_new());
      // The binbuf receives the same atoms as the atom buffer, so a difference in the text can
      // come just from the writing.
      binbuf_insq(b, static_cast<t_atom_long>(c.size()), c.data(), 0, 0);
      t_handle h = sysmem_newhandle(0);
      t_atom_long n = 0;
      ASSERT_EQ(binbuf_totext(b, h, &n), 0);
      EXPECT_EQ(ToText(ab), std::string(*h, static_cast<size_t>(n))) << "correction " << correct;
      sysmem_freehandle(h);
      freeobject(reinterpret_cast<t_object *>(b));
      atombuf_free(ab);
    }
  }
  g_yol_floatcorrect = 1;
  // The temporary vector dies at the end of this statement, so the buffer must hold its own copy
  // of the atom by then.
  auto *ab = static_cast<t_atombuf *>(atombuf_new(1, std::vector<t_atom>{F(2.129998f)}.data()));
  EXPECT_EQ(ToText(ab), "2.13");
  g_yol_floatcorrect = 0;
  // The same buffer gives another text once the flag changes. The correction is therefore applied
  // while writing, and the stored float keeps its full value.
  EXPECT_EQ(ToText(ab), "2.129998");
  g_yol_floatcorrect = 1;
  atombuf_free(ab);
  // The lowest 32-bit value is spelled as a subtraction because 2147483648 doesn't fit a 32-bit
  // int, so negating that literal would not give an int.
  const std::vector<t_atom> longs = {L(0), L(-2147483647 - 1), L(2147483647), L(-7)};
  ab = static_cast<t_atombuf *>(atombuf_new(4, longs.data()));
  EXPECT_EQ(ToText(ab), "0 -2147483648 2147483647 -7");
  atombuf_free(ab);
  // Symbols with a blank are quoted after escaping, whitespace of any kind counting as a blank.
  const std::vector<t_atom> q = {S("$1 x"), S("tab\there")};
  ab = static_cast<t_atombuf *>(atombuf_new(2, q.data()));
  EXPECT_EQ(ToText(ab), "\"\\$1 x\" \"tab\there\"");
  // The tab is written raw between the quotes. Reading the text back must give two atoms again,
  // which shows that the quotes hold a symbol together across any blank inside it.
  t_atombuf *back = FromText(ToText(ab));
  ASSERT_EQ(atombuf_count(back), 2);
  EXPECT_STREQ(back->a_argv[1].a_w.w_sym->s_name, "tab\there");
  atombuf_free(back);
  atombuf_free(ab);
}

TEST(AtomBuf, TextRoundTrip) {
  // The text is already in the writer's own form, with a carriage return after the semicolon and
  // the comma attached to its word, so output and input can be compared exactly. Both separators
  // count as atoms: set, 1, 2.5, semicolon, bang, "a b", x;y, comma and -7 make 9.
  const std::string text = "set 1 2.5;\rbang \"a b\" x\\;y, -7";
  t_atombuf *ab = FromText(text);
  ASSERT_EQ(atombuf_count(ab), 9);
  EXPECT_EQ(ab->a_argv[3].a_type, A_SEMI);
  EXPECT_EQ(ab->a_argv[5].a_w.w_sym, gensym("a b"));
  EXPECT_EQ(ToText(ab), text);
  t_atombuf *again = nullptr;
  std::string out = ToText(ab);
  char *p = out.data();
  atombuf_text(&again, &p, static_cast<t_atom_long>(out.size()));
  // Equal text alone would not show equal types, so the second reading is also matched atom by
  // atom against the first.
  EXPECT_EQ(atombuf_match(again, ab->a_argc, ab->a_argv), 1);
  atombuf_free(again);
  atombuf_free(ab);
}

TEST(AtomBuf, TotextKeepsLockAndStringConversions) {
  t_atombuf *ab = FromText("abc 12");
  // The handle starts larger than the text and locked. Writing "abc 12" must shrink it from 100 to
  // 6 bytes and leave the lock as it was; the unlocking call below reports the earlier state,
  // which is how the test sees it.
  t_handle h = sysmem_newhandle(100);
  sysmem_hlock(h);
  t_atom_long len = 0;
  EXPECT_EQ(atombuf_totext(ab, h, &len), 0);
  EXPECT_EQ(len, 6);
  EXPECT_EQ(sysmem_handlesize(h), 6u);
  EXPECT_EQ(sysmem_lockhandle(h, 0), 128);
  sysmem_freehandle(h);

  char small[5];
  // The size includes the terminator, so 5 bytes keep the four characters "abc " of the six in the
  // text.
  atoms_converttotext(small, ab->a_argc, ab->a_argv, sizeof small);
  EXPECT_STREQ(small, "abc ");
  t_atom atoms[4];
  short n = 0;
  // The limit of 3 is below both the five words of the text and the four slots of the array. The
  // words beyond it are dropped and n reports what was stored.
  text_converttoatoms("a b c d e", &n, atoms, 3);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(atoms[2].a_w.w_sym, gensym("c"));
  atombuf_free(ab);
}

// However long the text, one line says what was kept of how many.
TEST(AtomBuf, OverlongTextKeepsFirstAtomsAndReportsOnce) {
  // The second count is more than three times the limit, so a report made once per full buffer
  // would show up as several lines.
  for (int n : {ATOMBUF_TEXT_MAXATOMS + 10, 3 * ATOMBUF_TEXT_MAXATOMS + 1}) {
    std::string text;
    for (int i = 0; i < n; ++i) text += std::to_string(i) + " ";
    yoltest::ConsoleCapture cap;
    t_atombuf *ab = FromText(text);
    ASSERT_EQ(atombuf_count(ab), ATOMBUF_TEXT_MAXATOMS);
    EXPECT_EQ(ab->a_argv[0].a_w.w_long, 0);
    // Comparing the whole list, not searching it, proves that exactly one line was posted. The
    // total in it counts the dropped atoms too, so the reading has to go on to the end of the
    // text.
    EXPECT_EQ(cap.texts(POST_KIND_BUG), std::vector<std::string>{"atombuf_text: text cut to its first 4096 of " +
                                                                  std::to_string(n) + " atoms"});
    atombuf_free(ab);
  }
}

TEST(AtomBuf, AppendPrependReplaceConvert) {
  t_atombuf *ab = FromText("x");
  // Appending converts symbols as if they were typed: "$1" becomes a dollar atom, "$1abc" a dollar
  // symbol without its sign, a lone ";" or "," a separator, and an escaped semicolon loses its
  // backslash. "$12" stays a plain symbol.
  t_atom add[] = {S("$1"), S("a\\;b"), S(";"), S(","), S("$1abc"), S("$12")};
  // The buffer is passed by address because a change of size can give it another block. Don't keep
  // an older copy of the pointer across append, prepend or replace.
  atombuf_append(&ab, nullptr, 6, add);
  ASSERT_EQ(atombuf_count(ab), 7);
  EXPECT_EQ(ab->a_argv[0].a_w.w_sym, gensym("x"));
  EXPECT_EQ(ab->a_argv[1].a_type, A_DOLLAR);
  EXPECT_EQ(ab->a_argv[1].a_w.w_long, 1);
  EXPECT_EQ(ab->a_argv[2].a_w.w_sym, gensym("a;b"));
  EXPECT_EQ(ab->a_argv[3].a_type, A_SEMI);
  EXPECT_EQ(ab->a_argv[4].a_type, A_COMMA);
  EXPECT_EQ(ab->a_argv[5].a_type, A_DOLLSYM);
  EXPECT_EQ(ab->a_argv[5].a_w.w_sym, gensym("1abc"));
  EXPECT_EQ(ab->a_argv[6].a_type, A_SYM);

  t_atom pre[] = {S("p\\,q"), L(4)};
  // Prepending unescapes its symbols like appending does, and the old atoms move up: x goes from
  // index 0 to index 2.
  atombuf_prepend(&ab, nullptr, 2, pre);
  ASSERT_EQ(atombuf_count(ab), 9);
  EXPECT_EQ(ab->a_argv[0].a_w.w_sym, gensym("p,q"));
  EXPECT_EQ(ab->a_argv[2].a_w.w_sym, gensym("x"));

  t_atom rep[] = {S("$3")};
  // Replacing discards the nine old atoms, and "$3" is converted on the way in. The substitution
  // after it then overwrites the dollar in place.
  atombuf_replace(&ab, nullptr, 1, rep);
  ASSERT_EQ(atombuf_count(ab), 1);
  EXPECT_EQ(ab->a_argv[0].a_type, A_DOLLAR);
  t_atom nine = L(9);
  atombuf_subst(ab, &nine, 0);
  atombuf_subst(ab, &nine, 1);  // out of range: nothing
  EXPECT_EQ(ab->a_argv[0].a_w.w_long, 9);
  atombuf_free(ab);
}

TEST(AtomBuf, ReplacePoundArgs) {
  t_atombuf *ab = FromText("#1 foo #2");
  // The numbers index the array directly, so "#1" takes args[1] and args[0] is passed over; the 7
  // must not appear in the result.
  t_atom args[] = {L(7), L(1), L(2)};
  EXPECT_EQ(atombuf_replacepoundargs(ab, 3, args), 1);
  EXPECT_EQ(ToText(ab), "1 foo 2");
  atombuf_free(ab);
  ab = FromText("#1 foo #2");
  // With one argument there is nothing at index 1 or 2, and both places become 0. The result tells
  // whether something was replaced, so a second pass over the same buffer answers 0.
  EXPECT_EQ(atombuf_replacepoundargs(ab, 1, args), 1);
  EXPECT_EQ(ToText(ab), "0 foo 0");
  EXPECT_EQ(atombuf_replacepoundargs(ab, 1, args), 0);
  atombuf_free(ab);
}

TEST(AtomBuf, IterationAndMoveArgc) {
  t_atombuf *ab = FromText("a b ; c");
  t_atom_long i = 0;
  // The count runs up to the separator and the index lands behind it: two atoms, then index 3. In
  // the last message no separator follows, so the index stays where it was, and a loop that waits
  // for it to reach the end would not finish.
  EXPECT_EQ(atombuf_moveargc(ab, &i), 2);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(atombuf_moveargc(ab, &i), 1);
  EXPECT_EQ(i, 3);
  i = 4;
  EXPECT_EQ(atombuf_moveargc(ab, &i), 0);
  // This counts the atoms left to the end of the buffer, separators included: 4 minus 1 is 3. An
  // index past the end gives 0, and a null pointer from atombuf_nextargv.
  EXPECT_EQ(atombuf_nextargc(ab, 1), 3);
  EXPECT_EQ(atombuf_nextargc(ab, 9), 0);
  EXPECT_EQ(atombuf_nextargv(ab, 3), ab->a_argv + 3);
  EXPECT_EQ(atombuf_nextargv(ab, 4), nullptr);

  t_symbol *s = nullptr;
  t_atom_long v = 0;
  i = 0;
  EXPECT_EQ(atombuf_nextsymbol(ab, &i, &s), 0);
  EXPECT_EQ(s, gensym("a"));
  EXPECT_EQ(atombuf_nextint(ab, &i, &v), 1);  // "b": wrong type, index still moves on
  EXPECT_EQ(i, 2);
  i = 4;
  EXPECT_EQ(atombuf_nextsymbol(ab, &i, &s), 1);
  EXPECT_EQ(i, 4);
  // Just the first atom is compared, so "b" fails although it is in the buffer.
  EXPECT_EQ(atombuf_issym(ab, gensym("a")), 1);
  EXPECT_EQ(atombuf_issym(ab, gensym("b")), 0);
  atombuf_free(ab);
}

TEST(AtomBuf, MiscMatchSubset) {
  struct Case { const char *text; t_atom_long misc; };
  // A separator counts here when something follows it, so "a b ;" gives 0 like the empty buffer,
  // while a semicolon or comma in the middle gives 2 or 3.
  for (const Case &c : {Case{"a ; b", 2}, Case{"a b ;", 0}, Case{"patcher x", 1}, Case{"p , x", 3}, Case{"", 0}}) {
    t_atombuf *ab = FromText(c.text);
    EXPECT_EQ(atombuf_misc(ab), c.misc) << c.text;
    atombuf_free(ab);
  }
  t_atombuf *a = FromText("x 1 y 2 3");  // atoms of another type are passed over
  t_atombuf *b = FromText("1 2 3");
  t_atombuf *c = FromText("1 3");
  t_atombuf *e = FromText("");
  EXPECT_EQ(atombuf_subset(a, b), 1);
  // After the 1 matches, y is passed over, but the 2 has the same type as the wanted 3 and
  // differs, so the search fails. An empty buffer is no subset either.
  EXPECT_EQ(atombuf_subset(a, c), 0);
  EXPECT_EQ(atombuf_subset(a, e), 0);
  t_atom same[] = {L(1), L(3)};
  // A float 3 doesn't match an integer 3, and a shorter list doesn't match even when its atoms
  // agree: type, value and count must all be equal.
  t_atom other[] = {L(1), F(3)};
  EXPECT_EQ(atombuf_match(c, 2, same), 1);
  EXPECT_EQ(atombuf_match(c, 2, other), 0);
  EXPECT_EQ(atombuf_match(c, 1, same), 0);
  for (t_atombuf *x : {a, b, c, e}) atombuf_free(x);
}

TEST(AtomBuf, SaveConvertsForStorage) {
  t_atom d = T(A_DOLLAR); d.a_w.w_long = 3;
  t_atom ds = T(A_DOLLSYM); ds.a_w.w_sym = gensym("1x");
  // Saving is the reverse of the conversion done on append: separators and dollars turn into
  // symbols that spell them, and a special character inside a symbol gets its backslash. Numbers
  // and plain symbols pass unchanged.
  t_atom in[] = {L(5), F(1.5), S("a;b"), T(A_SEMI), T(A_COMMA), d, ds, S("plain")};
  auto *ab = static_cast<t_atombuf *>(atombuf_new(8, in));
  t_atom out[8];
  atombuf_save(ab, out, 8);
  EXPECT_EQ(out[0].a_w.w_long, 5);
  EXPECT_EQ(out[1].a_type, A_FLOAT);
  EXPECT_EQ(out[2].a_w.w_sym, gensym("a\\;b"));
  EXPECT_EQ(out[3].a_w.w_sym, gensym(";"));
  EXPECT_EQ(out[4].a_w.w_sym, gensym(","));
  EXPECT_EQ(out[5].a_w.w_sym, gensym("$3"));
  EXPECT_EQ(out[6].a_w.w_sym, gensym("$1x"));
  EXPECT_EQ(out[7].a_w.w_sym, gensym("plain"));
  // The second slot lies beyond the limit of 1 and must keep its 0, though the buffer has eight
  // atoms to give.
  t_atom two[2] = {L(0), L(0)};
  atombuf_save(ab, two, 1);
  EXPECT_EQ(two[1].a_w.w_long, 0);
  atombuf_free(ab);
}

TEST(AtomBuf, GetHandle) {
  t_atom atoms[] = {S("table"), L(1), L(-2), L(3)};
  t_handle h = nullptr;
  t_atom_long n = 0;
  // The first atom must be the given name; the integers after it are stored as 32-bit words in a
  // new handle that the caller frees. Another name gives 1.
  EXPECT_EQ(atombuf_gethandle(4, atoms, &h, &n, gensym("table")), 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(n, 3);
  int32_t words[3];
  std::memcpy(words, *h, sizeof words);
  EXPECT_EQ(words[1], -2);
  sysmem_freehandle(h);
  EXPECT_EQ(atombuf_gethandle(4, atoms, &h, &n, gensym("other")), 1);

  // Collecting stops at the first atom that isn't an integer. The 1 before it is kept, the call
  // still succeeds, and the warning names the head symbol.
  t_atom extra[] = {S("table"), L(1), S("z")};
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(atombuf_gethandle(3, extra, &h, &n, gensym("table")), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(cap.texts(POST_KIND_WARNING), std::vector<std::string>{"extra baggage after table"});
  sysmem_freehandle(h);
}

// The object header has to come first, because the same pointer is used both as a Receiver and as
// an object.
struct Receiver {
  t_object ob;
  std::vector<std::string> *log;
};

void *rcv_anything(Receiver *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string r = s->s_name;
  for (t_atom_long i = 0; i < argc; ++i) r += std::string(" ") + atom_string(argv + i);
  x->log->push_back(r);
  // Returning the receiver lets the test see that atombuf_eval hands back the result of the method
  // it called.
  return x;
}

TEST(AtomBuf, EvalNumbersArgumentsFromOne) {
  static t_mclass *cls = [] {
    t_mclass *k = class_new_least("abufrcv", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    class_addmethod_least(k, yol_method(rcv_anything), "anything", A_GIMME, 0);
    return k;
  }();
  auto *r = static_cast<Receiver *>(object_alloc(cls));
  ASSERT_NE(r, nullptr);
  std::vector<std::string> log;
  r->log = &log;
  // Binding the object to the symbol makes the name a message target. The text starts with a
  // semicolon, so the atom after it names the receiver, and atombuf_eval needs no target of its
  // own.
  gensym("abuf_r")->s_thing = &r->ob;
  t_atombuf *ab = FromText("; abuf_r go $1 $2");
  t_atom args[] = {L(5), L(6)};
  // Here "$1" takes args[0], unlike the pound arguments, whose numbers index the array directly.
  EXPECT_EQ(atombuf_eval(ab, 2, args, nullptr), r);
  {
    yoltest::ConsoleCapture cap;
    atombuf_eval(ab, 0, args, nullptr);  // no arguments: the dollars have nothing to take
    // One error is expected for each of the two dollars left without a value.
    EXPECT_EQ(cap.count(POST_KIND_ERROR), 2u);
  }
  ASSERT_GE(log.size(), 1u);
  EXPECT_EQ(log[0], "go 5 6");
  // The symbol must let go before the object is freed, or it would keep pointing at released
  // memory.
  gensym("abuf_r")->s_thing = nullptr;
  atombuf_free(ab);
  object_free(r);
}

// A saved box line: the full head (hidden and user both set) before the converted atoms, also when
// the buffer holds as many atoms as one line may save.
TEST(AtomBuf, SaveboxWritesTheHeadBeforeTheAtoms) {
  for (t_atom_long n : {2, static_cast<t_atom_long>(ATOMBUF_TEXT_MAXATOMS)}) {
    std::vector<t_atom> v(static_cast<size_t>(n), L(7));
    v[0] = S("x;y");
    // The first symbol needs escaping and the rest are sevens, so both the conversion and the
    // order can be checked from the first two saved atoms.
    auto *ab = static_cast<t_atombuf *>(atombuf_new(n, v.data()));
    ASSERT_NE(ab, nullptr);
    auto *dst = static_cast<t_binbuf *>(binbuf_new());
    {
      yoltest::ConsoleCapture cap;  // the longest line is cut by the insert
      atombuf_savebox(ab, dst, gensym("c"), 1, 2, 3, 4, 1, 1);
    }
    std::vector<t_atom> got;
    t_atom_long index = 0, offset = 0;
    t_atom a;
    while (got.size() < 10 && binbuf_getatom(dst, &index, &offset, &a) == 0) got.push_back(a);
    ASSERT_EQ(got.size(), 10u) << n;
    const char *syms[] = {"#P", "hidden", "user", "c"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(atom_getsym(&got[static_cast<size_t>(i)]), gensym(syms[i])) << i;
    // Positions 4 to 7 hold the four numbers given to atombuf_savebox, so i - 3 runs from 1 to 4.
    for (int i = 4; i < 8; ++i) EXPECT_EQ(atom_getlong(&got[static_cast<size_t>(i)]), i - 3) << i;
    EXPECT_EQ(atom_getsym(&got[8]), gensym("x\\;y"));
    EXPECT_EQ(atom_getlong(&got[9]), 7);
    freeobject(reinterpret_cast<t_object *>(dst));
    atombuf_free(ab);
  }
}

}  // namespace
