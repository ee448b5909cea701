// Atom setters and getters, conversions, comparison, copying, texts, argument substitution and
// clamping.
#include <gtest/gtest.h>

#include <math.h>
#include <stdarg.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "obj/atom_internal.h"
#include "obj/atomformat_internal.h"
#include "console_capture.h"
#include "obj/class_internal.h"
#include "test_atoms.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

using yoltest::L;
using yoltest::F;
using yoltest::S;
using yoltest::O;
using yoltest::T;
using yoltest::DS;

namespace {


// An object of a class of the given name, laid out as the kernel lays out every object: the
// header's method list points at entry 1, entry 0 holds the class record.
struct FakeObject {
  t_mclass cls{};
  t_messlist ml[2]{};
  t_object obj{};
  // c_messlist and o_messlist hold addresses inside this very object, so a copied or moved
  // FakeObject would still point into the one it came from. Tests keep it in place or reach it
  // through a pointer.
  explicit FakeObject(const char *classname) {
    cls.c_sym = gensym(classname);
    cls.c_messlist = ml;
    // The class record goes into a slot typed as a symbol, hence the cast. Stepping back one entry
    // from o_messlist leads to it, and that is how a lookup of the object's class name arrives at
    // c_sym.
    ml[0].m_sym = reinterpret_cast<t_symbol *>(&cls);
    obj.o_messlist = &ml[1];
    // The magic value marks the object as live. ClassChecksOfObjectAtoms sets it to 0 to make a
    // string object count as freed.
    obj.o_magic = OB_MAGIC;
  }
};

// ---------------------------------------------------------------- setters and getters

TEST(AtomAccess, SettersStoreTypeAndValue) {
  t_atom a;
  EXPECT_EQ(atom_setlong(&a, -7), 0);
  EXPECT_EQ(atom_gettype(&a), A_LONG);
  EXPECT_EQ(atom_getlong(&a), -7);
  EXPECT_EQ(atom_setfloat(&a, 0.1), 0);  // rounded to the nearest 32-bit float
  EXPECT_EQ(atom_gettype(&a), A_FLOAT);
  // The getter returns the stored 32-bit float widened to double. Comparing with plain 0.1 would
  // fail, since 0.1f widens to about 0.10000000149.
  EXPECT_EQ(atom_getfloat(&a), static_cast<double>(0.1f));
  EXPECT_EQ(atom_setsym(&a, gensym("x")), 0);
  EXPECT_EQ(atom_getsym(&a), gensym("x"));
  int thing;
  EXPECT_EQ(atom_setobj(&a, &thing), 0);
  EXPECT_EQ(atom_getobj(&a), &thing);

  // A null atom gives -2 from each setter, unlike the argument getters, which answer -1 for bad
  // input.
  EXPECT_EQ(atom_setlong(nullptr, 1), -2);
  EXPECT_EQ(atom_setfloat(nullptr, 1), -2);
  EXPECT_EQ(atom_setsym(nullptr, ps_), -2);
  EXPECT_EQ(atom_setobj(nullptr, nullptr), -2);
}

TEST(AtomAccess, GettersOfOtherTypesAndNullAreNeutral) {
  const t_atom atoms[] = {L(5), F(1.5f), S("x"), O(nullptr), T(A_SEMI)};
  for (const t_atom &a : atoms) {
    // Each getter is skipped for the one type it really reads. The other types must give its
    // neutral value, the empty symbol or a null object, rather than a reinterpreted word.
    if (a.a_type != A_SYM) {
      EXPECT_EQ(atom_getsym(&a), gensym("")) << a.a_type;
    }
    if (a.a_type != A_OBJ) {
      EXPECT_EQ(atom_getobj(&a), nullptr) << a.a_type;
    }
  }
  EXPECT_EQ(atom_getlong(nullptr), 0);
  EXPECT_EQ(atom_getfloat(nullptr), 0.0);
  EXPECT_EQ(atom_getsym(nullptr), gensym(""));
  EXPECT_EQ(atom_getobj(nullptr), nullptr);
  EXPECT_EQ(atom_gettype(nullptr), 0);
  EXPECT_EQ(atom_getcharfix(nullptr), 0);
  t_atom semi = T(A_SEMI);
  EXPECT_EQ(atom_getlong(&semi), 0);
  EXPECT_EQ(atom_getfloat(&semi), 0.0);
}

struct SymNumberCase {
  const char *text;
  t_atom_long as_long;
  double as_float;
  bool warns;
};

TEST(AtomAccess, SymbolTextsReadAsNumbers) {
  // The leading number counts and trailing text is ignored. The two getters parse separately:
  // "1e3" is 1 as a long, because reading stops at the "e", but 1000 as a float. A long too big
  // for 32 bits stops at 2147483647.
  const SymNumberCase cases[] = {
      {"12abc", 12, 12.0, false},
      {"-3.9", -3, static_cast<double>(-3.9f), false},
      {" 7", 7, 7.0, false},
      {"+5", 5, 5.0, false},
      {"1e3", 1, 1000.0, false},
      {"99999999999", 2147483647, static_cast<double>(99999999999.0f), false},
  };
  for (const SymNumberCase &c : cases) {
    // A fresh capture in each pass makes the count cover just this text's two reads.
    yoltest::ConsoleCapture cap;
    t_atom a = S(c.text);
    EXPECT_EQ(atom_getlong(&a), c.as_long) << c.text;
    EXPECT_EQ(atom_getfloat(&a), c.as_float) << c.text;
    EXPECT_EQ(cap.count(), 0u) << c.text;
  }

  // No number at all: a warning naming the text, and 0.
  yoltest::ConsoleCapture cap;
  t_atom a = S("abc");
  EXPECT_EQ(atom_getlong(&a), 0);
  EXPECT_EQ(atom_getfloat(&a), 0.0);
  // The message appears twice because each of the two getters warns for itself.
  EXPECT_EQ(cap.texts(POST_KIND_WARNING), (std::vector<std::string>{"abc: bad number", "abc: bad number"}));
  t_atom empty = S("");
  EXPECT_EQ(atom_getlong(&empty), 0);
  EXPECT_EQ(cap.last(), ": bad number");
}

TEST(AtomAccess, NumberConversions) {
  // Conversion to long drops the fraction toward zero, so -2.7 gives -2 and not -3. Values outside
  // the 32-bit range stop at the nearest limit, and NaN becomes the lowest long.
  const t_atom m27 = F(-2.7), nan_atom = F(NAN), big = F(1e10), nbig = F(-1e10);
  EXPECT_EQ(atom_getlong(&m27), -2);
  EXPECT_EQ(atom_toint(&m27), -2);
  EXPECT_EQ(atom_getlong(&nan_atom), INT32_MIN);
  EXPECT_EQ(atom_getlong(&big), INT32_MAX);
  EXPECT_EQ(atom_getlong(&nbig), INT32_MIN);

  // A long becomes the nearest 32-bit float, except through atom_tofloat.
  const t_atom odd = L(16777217);
  // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold, so it comes back as
  // 16777216. A double holds it exactly.
  EXPECT_EQ(atom_getfloat(&odd), 16777216.0);
  EXPECT_EQ(atom_tofloat(&odd), 16777217.0);
  // atom_toint and atom_tofloat do not parse symbols: "12" gives 0 here, where atom_getlong would
  // read such a text as a number.
  const t_atom sym = S("12");
  EXPECT_EQ(atom_toint(&sym), 0);
  EXPECT_EQ(atom_tofloat(&sym), 0.0);
  EXPECT_EQ(atom_toint(nullptr), 0);

  // Floats are scaled from 0..1 to 0..255 and cut, so 0.5 gives 127.5 and then 127. Longs are not
  // scaled but just clipped to 0..255: 77 stays 77 and 300 becomes 255. Symbols give 0 without
  // being parsed.
  struct {
    t_atom a;
    t_atom_long fix;
  } charfix[] = {{F(0.5), 127}, {F(1.0), 255}, {F(2.0), 255}, {F(-0.1), 0}, {F(NAN), 0},
                 {L(300), 255}, {L(-4), 0},    {L(77), 77},   {S("9"), 0}};
  for (const auto &c : charfix) EXPECT_EQ(atom_getcharfix(&c.a), c.fix) << atom_string(&c.a);
}

TEST(AtomAccess, ArgumentGettersCheckIndexAndPointers) {
  const t_atom argv[] = {L(4), F(2.5), S("s")};
  // The outputs start with values that no successful read below produces, so a getter that reports
  // success without storing anything is noticed.
  t_atom_long l = 99;
  float f = 9.0f;
  double d = 9.0;
  t_symbol *s = nullptr;
  EXPECT_EQ(atom_arg_getlong(&l, 1, 3, argv), 0);
  EXPECT_EQ(l, 2);
  EXPECT_EQ(atom_arg_getfloat(&f, 0, 3, argv), 0);
  EXPECT_EQ(f, 4.0f);
  EXPECT_EQ(atom_arg_getdouble(&d, 1, 3, argv), 0);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(atom_arg_getsym(&s, 2, 3, argv), 0);
  EXPECT_EQ(s, gensym("s"));
  // A wrong type is not an error for the argument getters. The call succeeds and stores the empty
  // symbol; failure is kept for bad indexes and null pointers.
  EXPECT_EQ(atom_arg_getsym(&s, 0, 3, argv), 0);
  EXPECT_EQ(s, gensym(""));

  l = 99;
  EXPECT_EQ(atom_arg_getlong(&l, 3, 3, argv), -1);  // index equal to argc
  EXPECT_EQ(atom_arg_getlong(&l, -1, 3, argv), -1);
  EXPECT_EQ(atom_arg_getlong(&l, 0, 0, argv), -1);
  EXPECT_EQ(atom_arg_getlong(&l, 0, 3, nullptr), -1);
  // The failed calls above must leave the output as it was, so a caller can preset a default and
  // ignore the result.
  EXPECT_EQ(l, 99);
  EXPECT_EQ(atom_arg_getlong(nullptr, 0, 3, argv), -1);
  EXPECT_EQ(atom_arg_getfloat(nullptr, 0, 3, argv), -1);
  EXPECT_EQ(atom_arg_getdouble(&d, 5, 3, argv), -1);
  EXPECT_EQ(atom_arg_getsym(&s, 5, 3, argv), -1);
}

TEST(AtomAccess, ClassChecksOfObjectAtoms) {
  // These objects share nothing with real strings, arrays or dictionaries except the class name,
  // so the checks have to decide by name alone.
  FakeObject str("string"), arr("atomarray"), dict("dictionary"), other("foo");
  struct {
    t_atom a;
    t_atom_long isstring, isarray, isdict;
  } cases[] = {
      {O(&str.obj), 1, 0, 0}, {O(&arr.obj), 0, 1, 0}, {O(&dict.obj), 0, 0, 1},
      {O(&other.obj), 0, 0, 0}, {O(nullptr), 0, 0, 0}, {S("string"), 0, 0, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(atomisstring(&c.a), c.isstring) << atom_string(&c.a);
    EXPECT_EQ(atomisatomarray(&c.a), c.isarray) << atom_string(&c.a);
    EXPECT_EQ(atomisdictionary(&c.a), c.isdict) << atom_string(&c.a);
  }
  str.obj.o_magic = 0;  // a freed string object is no string
  t_atom dead = O(&str.obj);
  EXPECT_EQ(atomisstring(&dead), 0);
  EXPECT_EQ(atomisstring(nullptr), 0);
}

// ---------------------------------------------------------------- comparison and copying

TEST(AtomCompare, EqualityRules) {
  int thing;
  // Numbers compare across types after conversion to 32-bit float: 16777217 rounds to 16777216 and
  // so equals that float. Symbols are not parsed, so "3" differs from 3. Object and separator
  // atoms are unequal even to themselves, as is NaN.
  struct {
    t_atom a, b;
    t_atom_long equal;
  } cases[] = {
      {L(3), F(3.0), 1},        {F(3.0), L(3), 1},          {L(3), L(3), 1},
      {L(3), L(4), 0},          {F(0.5), F(0.5), 1},        {F(NAN), F(NAN), 0},
      {S("a"), S("a"), 1},      {S("a"), S("b"), 0},        {S("3"), L(3), 0},
      {O(&thing), O(&thing), 0}, {T(A_SEMI), T(A_SEMI), 0}, {L(16777217), F(16777216.0), 1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(atom_equal(&c.a, &c.b), c.equal) << atom_string(&c.a) << " vs " << atom_string(&c.b);
  t_atom one = L(1);
  EXPECT_EQ(atom_equal(&one, nullptr), 0);
}

TEST(AtomCopy, CopyatomsIntoBufferOrNewArray) {
  const t_atom src[5] = {L(1), L(2), L(3), L(4), L(5)};
  t_atom buf[2] = {L(0), L(0)};
  // With a buffer supplied, the count is its room on entry and the number of atoms written on
  // return. Five atoms into room for two is a silent cut, not an error.
  t_atom_long ac = 2;
  t_atom *av = buf;
  EXPECT_EQ(copyatoms(5, src, &ac, &av), 0);
  EXPECT_EQ(ac, 2);
  EXPECT_EQ(av, buf);
  EXPECT_EQ(atom_getlong(&buf[1]), 2);

  // A zero count with a null pointer asks for a new array. It then belongs to the caller, who
  // releases it with sysmem_freeptr.
  ac = 0;
  av = nullptr;
  EXPECT_EQ(copyatoms(5, src, &ac, &av), 0);
  ASSERT_NE(av, nullptr);
  EXPECT_EQ(ac, 5);
  EXPECT_EQ(atom_getlong(&av[4]), 5);
  EXPECT_GE(sysmem_ptrsize(av), 5 * sizeof(t_atom));
  sysmem_freeptr(av);

  EXPECT_EQ(copyatoms(5, src, nullptr, &av), -1);
  EXPECT_EQ(copyatoms(5, src, &ac, nullptr), -1);
}

TEST(AtomCopy, AllocForAttributeGetters) {
  t_atom mine[3];
  t_atom_long ac = 3;
  t_atom *av = mine;
  // 7 is neither of the two answers, so the check for 0 proves that the flag was written.
  char alloced = 7;
  EXPECT_EQ(atom_alloc(&ac, &av, &alloced), 0);
  EXPECT_EQ(alloced, 0);
  EXPECT_EQ(av, mine);

  // With no array supplied, atom_alloc makes room for one atom and sets the flag, which tells the
  // caller to free it.
  ac = 0;
  av = nullptr;
  EXPECT_EQ(atom_alloc(&ac, &av, &alloced), 0);
  EXPECT_EQ(ac, 1);
  EXPECT_EQ(alloced, 1);
  ASSERT_NE(av, nullptr);
  sysmem_freeptr(av);

  ac = 3;
  av = mine;
  EXPECT_EQ(atom_alloc_array(4, &ac, &av, &alloced), -1);  // more than the caller's room
  // The count and pointer are not reset after the refused request, so this call also relies on the
  // refusal leaving the caller's room of 3 in place. On success the count drops to the 2 atoms
  // asked for.
  EXPECT_EQ(atom_alloc_array(2, &ac, &av, &alloced), 0);
  EXPECT_EQ(ac, 2);
  EXPECT_EQ(alloced, 0);

  ac = 0;
  av = nullptr;
  EXPECT_EQ(atom_alloc_array(6, &ac, &av, &alloced), 0);
  EXPECT_EQ(ac, 6);
  EXPECT_EQ(alloced, 1);
  ASSERT_NE(av, nullptr);
  sysmem_freeptr(av);

  EXPECT_EQ(atom_alloc(nullptr, &av, &alloced), -2);
}

TEST(AtomCopy, DynamicArraysUseTheStaticOneWhenItFits) {
  t_atom stat[4];
  // A request equal to the static size still fits. Zero and negative sizes also give the static
  // array, so the result can be used without a null check in these cases.
  EXPECT_EQ(atom_dynamic_start(stat, 4, 4), stat);
  EXPECT_EQ(atom_dynamic_start(stat, 4, 0), stat);
  EXPECT_EQ(atom_dynamic_start(stat, 4, -1), stat);
  t_atom *big = atom_dynamic_start(stat, 4, 100);
  ASSERT_NE(big, stat);
  ASSERT_NE(big, nullptr);
  big[99] = L(1);  // the room is really there (checked under the address sanitizer)
  // The end call recognises a heap array by its differing from the static one, so it must be given
  // the same static array as the start call.
  atom_dynamic_end(stat, big);
  atom_dynamic_end(stat, stat);  // nothing to free
  atom_dynamic_end(stat, nullptr);
}

// ---------------------------------------------------------------- texts

TEST(AtomText, AtomStringAndAttostr) {
  FakeObject obj("metro");
  // Floats get two decimals here: -2.555f is stored as slightly more than 2.555 in size, so it
  // rounds to -2.56. An object's text is its class name.
  struct {
    t_atom a;
    const char *text;
  } cases[] = {
      {F(1.0), "1.00"},       {F(-2.555f), "-2.56"}, {L(-12), "-12"},        {S("abc"), "abc"},
      {T(A_SEMI), ";"},       {T(A_COMMA), ","},     {T(A_DOLLAR, 3), "$3"}, {DS("1-freq"), "$1-freq"},
      {T(A_NOTHING), "(end)"}, {O(&obj.obj), "metro"}, {O(nullptr), "NULL"},  {T(A_GIMME), "?"},
  };
  for (const auto &c : cases) {
    EXPECT_STREQ(atom_string(&c.a), c.text);
    const char *at = attostr(c.a.a_type, &c.a.a_w);
    // attostr gives "?" for a float where atom_string gives the number; for the other types listed
    // both give the same text.
    EXPECT_STREQ(at, c.a.a_type == A_FLOAT ? "?" : c.text);
  }
  // The two buffers are distinct.
  t_atom x = S("x");
  // s1 is read only after attostr has run. With a shared buffer it would then show "5" instead of
  // "x".
  const char *s1 = atom_string(&x);
  const t_atom five = L(5);
  const char *s2 = attostr(A_LONG, &five.a_w);
  EXPECT_STREQ(s1, "x");
  EXPECT_STREQ(s2, "5");

  // The bounded form cuts and terminates.
  char small[4] = "QQQ";
  // A size of 0 leaves no room even for the terminator, so nothing may be written.
  atom_string_bounded(&x, small, 0);
  EXPECT_EQ(small[0], 'Q');
  t_atom longsym = S("abcdefgh");
  EXPECT_STREQ(atom_string_bounded(&longsym, small, sizeof small), "abc");
}

TEST(AtomText, AtomsToText) {
  FakeObject obj("metro");
  // One space goes between atoms that have a text. An empty symbol still counts as a text, so "x",
  // "", "y" gives two spaces in a row, while separators add neither text nor space. Floats have
  // six decimals here, not the two of atom_string.
  struct {
    std::vector<t_atom> atoms;
    const char *text;
  } cases[] = {
      {{L(1), F(2.5), S("x")}, "1 2.500000 x"},
      {{}, ""},
      {{S("a"), T(A_SEMI), S("b"), T(A_COMMA), L(2)}, "a b 2"},  // separators have no text
      {{T(A_DOLLAR, 1), DS("2x"), O(&obj.obj)}, "$1 $2x metro"},
      {{S("x"), S(""), S("y")}, "x  y"},
      {{S(""), S("")}, " "},
      {{T(A_SEMI)}, ""},
      {{L(-2147483647 - 1)}, "-2147483648"},
  };
  for (const auto &c : cases) {
    char text[256];
    // Filling the buffer with X exposes a missing terminator, most of all for the cases whose text
    // is empty.
    memset(text, 'X', sizeof text);
    // This form is not told the buffer's size, so the texts in the table must stay within 255
    // characters.
    atoms_totext(text, static_cast<t_atom_long>(c.atoms.size()), c.atoms.data());
    EXPECT_STREQ(text, c.text);
    memset(text, 'X', sizeof text);
    EXPECT_EQ(atoms_totext_bounded(text, sizeof text, static_cast<t_atom_long>(c.atoms.size()), c.atoms.data()),
              strlen(c.text));
    EXPECT_STREQ(text, c.text);
  }
}

TEST(AtomText, BoundedAtomsToTextCutsAndAnswersTheWholeLength) {
  const t_atom atoms[] = {L(1), F(2.5), S("x")};  // "1 2.500000 x": 12 characters
  // The sizes cover room for the terminator alone (1), one character short (12) and an exact fit
  // (13). The result is the full length of 12 each time, so a caller detects a cut when it is not
  // below the size.
  for (t_ptr_size size : {1u, 2u, 3u, 5u, 12u, 13u}) {
    // The 8 extra bytes lie beyond the size passed in and must still be X afterwards.
    std::vector<char> text(size + 8, 'X');
    EXPECT_EQ(atoms_totext_bounded(text.data(), size, 3, atoms), 12u) << size;
    // One byte of the size goes to the terminator: size 5 keeps the four characters "1 2.".
    EXPECT_EQ(std::string(text.data()), std::string("1 2.500000 x").substr(0, size - 1)) << size;
    for (t_ptr_size i = size; i < text.size(); ++i) ASSERT_EQ(text[i], 'X') << size << " at " << i;
  }
  char untouched = 'X';
  EXPECT_EQ(atoms_totext_bounded(&untouched, 0, 3, atoms), 12u);
  EXPECT_EQ(untouched, 'X');
}

TEST(AtomText, ExportedAtomsToTextNeverWritesMoreThanItsMaximum) {
  // The two words and the space between them come to 40,001 characters, meant to exceed
  // ATOM_TEXT_MAX so that the cut takes place.
  std::string word(20000, 'w');
  const t_atom atoms[] = {S(word.c_str()), S(word.c_str())};
  std::vector<char> text(ATOM_TEXT_MAX + 64, 'X');
  atoms_totext(text.data(), 2, atoms);
  EXPECT_EQ(strlen(text.data()), static_cast<size_t>(ATOM_TEXT_MAX - 1));
  for (size_t i = ATOM_TEXT_MAX; i < text.size(); ++i) ASSERT_EQ(text[i], 'X') << i;
}

TEST(AtomText, AtomprintAndAtomintprint) {
  // "keep" is what the buffer holds beforehand, so it marks the types for which a function writes
  // nothing. atomintprint leaves symbols alone as well, and cuts -2.75 to -2.
  struct {
    t_atom a;
    const char *print, *intprint;
  } cases[] = {
      {T(A_NOTHING), "None", "None"}, {L(42), "42", "42"},    {F(-2.75), "-2.750000", "-2"},
      {S("sym"), "sym", "keep"},      {T(A_SEMI), "keep", "keep"}, {T(A_DOLLAR, 1), "keep", "keep"},
  };
  for (const auto &c : cases) {
    char text[64] = "keep";
    atomprint(&c.a, text);
    EXPECT_STREQ(text, c.print);
    // The first call may have overwritten the buffer, so the marker is put back before the second.
    strcpy(text, "keep");
    atomintprint(&c.a, text);
    EXPECT_STREQ(text, c.intprint);
  }
  // The exported forms write the text and its terminator, nothing beyond.
  char guarded[32];
  memset(guarded, 'X', sizeof guarded);
  t_atom l42 = L(42);
  atomprint(&l42, guarded);
  // The explicit length of 4 makes the comparison go past the terminator to the X behind it; a
  // plain string comparison would stop at the zero.
  EXPECT_EQ(std::string(guarded, 4), std::string("42\0X", 4));
  memset(guarded, 'X', sizeof guarded);
  atomintprint(&l42, guarded);
  EXPECT_EQ(std::string(guarded, 4), std::string("42\0X", 4));

  char small[4];
  t_atom f = F(1.5);
  // The full text is "1.500000", of which three characters and the terminator fit.
  atomprint_bounded(&f, small, sizeof small);
  EXPECT_STREQ(small, "1.5");
  t_atom l = L(-123456);
  atomintprint_bounded(&l, small, sizeof small);
  EXPECT_STREQ(small, "-12");
}

TEST(AtomText, DedollarTurnsDollarsIntoPoundSymbols) {
  t_atom a = T(A_DOLLAR, 3);
  // The atom is changed in place: its type becomes A_SYM, and the dollar's number or text follows
  // a "#" in the new name. Other atoms pass through unchanged.
  atom_dedollar(&a);
  EXPECT_EQ(a.a_type, A_SYM);
  EXPECT_STREQ(a.a_w.w_sym->s_name, "#3");
  a = DS("1-freq");
  atom_dedollar(&a);
  EXPECT_EQ(a.a_type, A_SYM);
  EXPECT_STREQ(a.a_w.w_sym->s_name, "#1-freq");
  a = L(5);
  atom_dedollar(&a);
  EXPECT_EQ(atom_getlong(&a), 5);
  atom_dedollar(nullptr);
}

// ---------------------------------------------------------------- argument substitution

struct ReplaceCase {
  const char *name;
  t_atom in;
  // The character a symbol must start with to be a placeholder. Dollar atoms carry no such
  // character and are replaced just when this is '$'.
  char prefix;
  // Decides what a missing argument becomes: nonzero keeps the placeholder as a "#" symbol, zero
  // puts 0 in its place.
  t_atom_long keep;
  // The expected return value. It is 1 even for a kept placeholder, as in "missing with keep",
  // where the text stays the same.
  t_atom_long changed;
  std::string out;  // atom_string of the result, with its type code
};

// The type code in front tells apart atoms with equal texts: the long 5 gives "1:5", a symbol "5"
// would give "3:5".
std::string typed(const t_atom &a) { return std::to_string(a.a_type) + ":" + atom_string(&a); }

TEST(AtomReplaceArg, SymbolsAndDollarAtoms) {
  const t_atom argv[] = {L(0), L(5), F(1.5), S("foo")};  // "#1" is argv[1]
  // A placeholder that is the whole text takes on the argument's type, so "#1" becomes the long 5.
  // With text behind the number the result is a symbol: "#1-abc" takes "5" from argv[1] and yields
  // "5-abc". Floats are inserted with two decimals, giving "1.50x".
  const ReplaceCase cases[] = {
      {"whole argument", S("#1"), '#', 0, 1, "1:5"},
      {"whole float argument", S("#2"), '#', 0, 1, "2:1.50"},
      {"missing with keep", S("#4"), '#', 1, 1, "3:#4"},
      {"missing without keep", S("#4"), '#', 0, 1, "1:0"},
      {"longer text", S("#1-abc"), '#', 0, 1, "3:5-abc"},
      {"longer text, float argument", S("#2x"), '#', 0, 1, "3:1.50x"},
      {"longer text missing, keep", S("#7-abc"), '#', 1, 1, "3:#7-abc"},
      {"longer text missing", S("#7-abc"), '#', 0, 1, "3:0-abc"},
      {"no digit", S("#a"), '#', 0, 0, "3:#a"},
      {"other prefix", S("$1"), '#', 0, 0, "3:$1"},
      {"dollar-prefixed symbol", S("$3"), '$', 0, 1, "3:foo"},
      {"lone prefix", S("#"), '#', 0, 0, "3:#"},
      {"dollar argument", T(A_DOLLAR, 3), '$', 0, 1, "3:foo"},
      {"dollar argument missing, keep", T(A_DOLLAR, 9), '$', 1, 1, "3:#9"},
      {"dollar argument missing", T(A_DOLLAR, 9), '$', 0, 1, "1:0"},
      {"dollar argument, other prefix", T(A_DOLLAR, 1), '#', 0, 0, "12:$1"},
      {"dollar symbol", DS("1-freq"), '$', 0, 1, "3:5-freq"},
      {"dollar symbol missing, keep", DS("8-freq"), '$', 1, 1, "3:#8-freq"},
      {"dollar symbol missing", DS("8-freq"), '$', 0, 1, "3:0-freq"},
      {"dollar symbol without digit", DS("x"), '$', 0, 0, "13:$x"},
      {"plain long", L(3), '$', 0, 0, "1:3"},
  };
  for (const ReplaceCase &c : cases) {
    // The replacement happens in place, so each case works on a copy of its table entry.
    t_atom a = c.in;
    EXPECT_EQ(atom_replacearg(&a, 4, argv, c.prefix, c.keep, 0), c.changed) << c.name;
    EXPECT_EQ(typed(a), c.out) << c.name;
  }
  // "#2" with two arguments.
  t_atom a = S("#2");
  // argv still has an atom at index 2, but the count of 2 makes it missing: the count decides, not
  // the array's real length.
  EXPECT_EQ(atom_replacearg(&a, 2, argv, '#', 1, 0), 1);
  EXPECT_EQ(typed(a), "3:#2");
  a = S("#2");
  EXPECT_EQ(atom_replacearg(&a, 2, argv, '#', 0, 0), 1);
  EXPECT_EQ(typed(a), "1:0");
  // No arguments at all.
  a = T(A_DOLLAR, 0);
  EXPECT_EQ(atom_replacearg(&a, 0, nullptr, '$', 0, 0), 1);
  EXPECT_EQ(typed(a), "1:0");
  EXPECT_EQ(atom_replacearg(nullptr, 0, nullptr, '$', 0, 0), 0);
}

TEST(AtomReplaceArg, LongResultIsCut) {
  std::string big(ATOM_STRING_SIZE, 'b');
  const t_atom argv[] = {L(0), S(big.c_str())};  // interned as its first 32,767 bytes
  t_atom a = S("#1tail");
  EXPECT_EQ(atom_replacearg(&a, 2, argv, '#', 0, 0), 1);
  // The argument alone fills the room, so "tail" is dropped entirely and one byte is left for the
  // terminator.
  EXPECT_EQ(strlen(a.a_w.w_sym->s_name), static_cast<size_t>(ATOM_STRING_SIZE - 1));
}

// String objects through fake string calls: texts kept in a map, new objects made on demand.
std::map<t_object *, std::string> g_texts;
// Owns the objects made by fake_make; the test deletes them at its end, because the replaced atom
// just points to them.
std::vector<FakeObject *> g_made;
// The returned pointer belongs to the map entry and is good until that text is changed or removed.
const char *fake_getptr(t_object *x) {
  auto it = g_texts.find(x);
  return it == g_texts.end() ? nullptr : it->second.c_str();
}
t_object *fake_make(const char *text) {
  FakeObject *o = new FakeObject("string");
  g_made.push_back(o);
  g_texts[&o->obj] = text;
  return &o->obj;
}

TEST(AtomReplaceArg, StringObjects) {
  FakeObject str("string");
  g_texts[&str.obj] = "#1-abc";
  const t_atom argv[] = {L(0), L(5)};
  t_atom a = O(&str.obj);

  // Without string calls string atoms are no placeholders.
  t_atom_stringcalls none = atom_setstringcalls(nullptr);
  EXPECT_EQ(atom_replacearg(&a, 2, argv, '#', 0, 1), 0);

  t_atom_stringcalls calls = {fake_getptr, fake_make};
  atom_setstringcalls(&calls);
  // The last argument, nofree, has to be 1 here: str lives on the stack and must not be handed to
  // the kernel's free.
  EXPECT_EQ(atom_replacearg(&a, 2, argv, '#', 0, 1), 1);
  ASSERT_EQ(a.a_type, A_OBJ);
  EXPECT_NE(a.a_w.w_obj, &str.obj);
  EXPECT_EQ(g_texts[a.a_w.w_obj], "5-abc");
  EXPECT_EQ(atomisstring(&a), 1);

  g_texts[&str.obj] = "#1";  // the whole text: the argument itself
  a = O(&str.obj);
  EXPECT_EQ(atom_replacearg(&a, 2, argv, '#', 0, 1), 1);
  EXPECT_EQ(typed(a), "1:5");

  g_texts[&str.obj] = "plain";
  a = O(&str.obj);
  EXPECT_EQ(atom_replacearg(&a, 2, argv, '#', 0, 1), 0);
  // Without a placeholder the atom keeps the very same object; no equal copy is made.
  EXPECT_EQ(a.a_w.w_obj, &str.obj);

  // Installed calls outlast the test, so they are put back before the objects and texts behind
  // them go away.
  atom_setstringcalls(&none);
  for (FakeObject *o : g_made) delete o;
  g_made.clear();
  g_texts.clear();
}

// A changed string object of a real class is freed unless nofree is set.
struct t_teststring {
  // The header must come first, because pointers to the object and to its header are cast into
  // each other below.
  t_object ob;
  char text[32];
};
int g_freed = 0;
void teststring_free(t_teststring *) { ++g_freed; }
// The class is made on the first call and reused, so all test strings share one class record.
t_mclass *teststring_class() {
  static t_mclass *c = class_new_least("string", nullptr, reinterpret_cast<method>(reinterpret_cast<void (*)()>(teststring_free)),
                                       sizeof(t_teststring), nullptr, 0);
  return c;
}
t_object *teststring_new(const char *text) {
  // Unlike FakeObject, this is allocated by the kernel, so object_free can release it and will run
  // teststring_free.
  t_teststring *x = static_cast<t_teststring *>(object_alloc(teststring_class()));
  snprintf(x->text, sizeof x->text, "%s", text);
  return &x->ob;
}
const char *teststring_getptr(t_object *x) { return reinterpret_cast<t_teststring *>(x)->text; }

TEST(AtomReplaceArg, ChangedStringObjectIsFreedUnlessNofree) {
  t_atom_stringcalls calls = {teststring_getptr, teststring_new};
  t_atom_stringcalls prev = atom_setstringcalls(&calls);
  const t_atom argv[] = {L(0), S("x")};

  g_freed = 0;
  t_atom a = O(teststring_new("#1"));
  EXPECT_EQ(atom_replacearg(&a, 2, argv, '#', 0, 0), 1);
  EXPECT_EQ(typed(a), "3:x");
  // With nofree 0 the replacement itself frees the old string object, so the test must not free it
  // again.
  EXPECT_EQ(g_freed, 1);

  t_atom b = O(teststring_new("#1y"));
  // The atom is about to be overwritten, and with nofree this copy of the pointer is the last way
  // to free the old object.
  t_object *old = b.a_w.w_obj;
  EXPECT_EQ(atom_replacearg(&b, 2, argv, '#', 0, 1), 1);  // nofree: the caller keeps the old one
  EXPECT_EQ(g_freed, 1);
  ASSERT_EQ(atomisstring(&b), 1);
  EXPECT_STREQ(teststring_getptr(b.a_w.w_obj), "xy");
  object_free(old);
  object_free(b.a_w.w_obj);
  // One free came from the first replacement, and two more from the old and the new object just
  // released.
  EXPECT_EQ(g_freed, 3);

  t_atom c = O(teststring_new("none"));  // unchanged: not freed
  EXPECT_EQ(atom_replacearg(&c, 2, argv, '#', 0, 0), 0);
  EXPECT_EQ(g_freed, 3);
  object_free(c.a_w.w_obj);
  atom_setstringcalls(&prev);
}

// ---------------------------------------------------------------- clamping

TEST(AtomClamp, BoundsApplyOnlyWhenTyped) {
  // An atom of type A_NOTHING, like a null pointer, means no bound on that side.
  const t_atom none = T(A_NOTHING), lo = L(0), hi = L(10), flo = F(-0.5), fhi = F(0.25);
  EXPECT_EQ(aconstrain(-5, &lo, &hi), 0);
  EXPECT_EQ(aconstrain(50, &lo, &hi), 10);
  EXPECT_EQ(aconstrain(5, &lo, &hi), 5);
  EXPECT_EQ(aconstrain(-5, &none, &hi), -5);
  EXPECT_EQ(aconstrain(50, &lo, &none), 50);
  // -0.5 and 0.25 both become 0 as longs, which leaves 0 as the one permitted value.
  EXPECT_EQ(aconstrain(50, &flo, &fhi), 0);  // bounds read as longs
  EXPECT_EQ(aconstrain(3, nullptr, nullptr), 3);

  EXPECT_EQ(fconstrain(-1.0, &flo, &fhi), -0.5);
  EXPECT_EQ(fconstrain(1.0, &flo, &fhi), 0.25);
  EXPECT_EQ(fconstrain(0.1, &flo, &fhi), 0.1);
  EXPECT_EQ(fconstrain(99.0, &lo, &hi), 10.0);
  const t_atom tenth = F(0.1);  // bounds read as 32-bit floats
  EXPECT_EQ(fconstrain(0.0, &tenth, &none), static_cast<double>(0.1f));
}

// ---- atoms from a format and a va_list ----

t_yol_err setformat(t_atom_long *ac, t_atom **av, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const t_yol_err r = atom_setformat_va(ac, av, fmt, args);
  va_end(args);
  return r;
}

TEST(AtomSetformatVa, BuildsAtomsFromTheArguments) {
  // A new array: one atom per letter; other characters are skipped and take no argument.
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // "x" and "!" are skipped, so 1, the symbol and 2.5 go to "l", "s" and "f" and the count is 3.
  ASSERT_EQ(setformat(&ac, &av, "lsx!f", 1, gensym("foo"), 2.5), YOL_ERR_NONE);
  ASSERT_EQ(ac, 3);
  EXPECT_EQ(atom_getlong(&av[0]), 1);
  EXPECT_EQ(atom_getsym(&av[1]), gensym("foo"));
  EXPECT_FLOAT_EQ(atom_getfloat(&av[2]), 2.5f);
  sysmem_freeptr(av);

  // The caller's array bounds what is written.
  t_atom two[2];
  ac = 2;
  av = two;
  const t_atom_long five[5] = {1, 2, 3, 4, 5};
  // "L" takes two arguments, a count and a pointer to that many longs. Five are offered, but the
  // room for two limits the result.
  ASSERT_EQ(setformat(&ac, &av, "L", static_cast<t_atom_long>(5), five), YOL_ERR_NONE);
  EXPECT_EQ(ac, 2);
  EXPECT_EQ(av, two);
  EXPECT_EQ(atom_getlong(&two[1]), 2);

  ac = 0;
  av = nullptr;
  // "z" takes a C string, and a null one becomes the symbol "<NULL>". "p" parses its text into
  // atoms, so "a 3" adds two and the total is 3.
  ASSERT_EQ(setformat(&ac, &av, "zp", static_cast<const char *>(nullptr), "a 3"), YOL_ERR_NONE);
  ASSERT_EQ(ac, 3);
  EXPECT_EQ(atom_getsym(&av[0]), gensym("<NULL>"));
  EXPECT_EQ(atom_getlong(&av[2]), 3);
  sysmem_freeptr(av);

  ac = 0;
  av = nullptr;
  EXPECT_EQ(setformat(&ac, &av, "", 0), YOL_ERR_NONE);
  EXPECT_EQ(ac, 0);
  // No atoms means no allocation, so there is nothing to free here.
  EXPECT_EQ(av, nullptr);
  EXPECT_EQ(setformat(nullptr, &av, "l", 1), YOL_ERR_INVALID_PTR);
}

}  // namespace
