// Atom conversions: plain arrays, format strings in both directions, message text, object values,
// the text form of atoms and the typed-call wrappers.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "obj/obex_internal.h"
#include "test_atoms.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_sysmem.h"
#include "obj/attr_internal.h"
#include "yol/ext_string.h"

namespace {

using yoltest::DS;
using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;
using yoltest::T;

// A compact description of atoms: "1 2.5 foo ; ,", objects as "<obj>".
std::string desc(t_atom_long ac, const t_atom *av) {
  // Separators and other types without a case of their own appear as their type number in angle
  // brackets. Floats use the short form, so 3.0 reads "3", and a symbol name longer than 63
  // characters is cut. No atoms give an empty string.
  std::string s;
  for (t_atom_long i = 0; i < ac; ++i) {
    if (i) s += ' ';
    char buf[64];
    switch (av[i].a_type) {
      case A_LONG: std::snprintf(buf, sizeof buf, "%d", static_cast<int>(av[i].a_w.w_long)); break;
      case A_FLOAT: std::snprintf(buf, sizeof buf, "%g", static_cast<double>(av[i].a_w.w_float)); break;
      case A_SYM: std::snprintf(buf, sizeof buf, "%s", av[i].a_w.w_sym->s_name); break;
      case A_OBJ: std::snprintf(buf, sizeof buf, "<obj>"); break;
      default: std::snprintf(buf, sizeof buf, "<%d>", av[i].a_type); break;
    }
    s += buf;
  }
  return s;
}

// A null text pointer with size 0 asks atom_gettext to allocate, and the block must then be
// released here. For a list with atoms the size counts the terminator, so "3." reports 3.
std::string text_of(const std::vector<t_atom> &atoms, t_atom_long flags = 0) {
  t_ptr_size size = 0;
  char *text = nullptr;
  EXPECT_EQ(atom_gettext(static_cast<t_atom_long>(atoms.size()), atoms.data(), &size, &text, flags), 0);
  if (!text) return "<null>";
  std::string s = text;
  EXPECT_EQ(size, s.size() + 1);
  sysmem_freeptr(text);
  return s;
}

// ---- A test class: records typed calls, answers values and text ---------------------------------

struct t_probe {
  t_object ob;
};

std::string g_last;  // selector and atoms of the last call
// The result 7 differs from the success and error codes used elsewhere in these tests, so a
// wrapper that returns it must have passed on the method's own result. The atom count goes into rv
// when the caller gives one.
t_yol_err probe_back(t_probe *, t_symbol *s, t_atom_long ac, t_atom *av, t_atom *rv) {
  g_last = std::string(s->s_name) + ":" + desc(ac, av);
  if (rv) atom_setlong(rv, ac);
  return 7;
}
t_yol_err probe_getvalueof(t_probe *, t_atom_long *ac, t_atom **av) {
  char alloced = 0;
  // The helper follows the caller's count and pointer, so the three values below are written
  // through *av and not into a local array. The atoms then belong to the caller.
  if (atom_alloc_array(3, ac, av, &alloced)) return -4;
  atom_setlong(*av, 4);
  atom_setsym(*av + 1, gensym("five"));
  atom_setfloat(*av + 2, 6.5);
  return 0;
}
t_yol_err probe_getvaluetext(t_probe *, t_ptr_size *size, char **text) {
  *text = static_cast<char *>(sysmem_newptr(6));
  // The five letters and the terminator fill the 6 bytes exactly. The block and its size,
  // terminator included, pass to the caller.
  std::strcpy(*text, "hello");
  *size = 6;
  return 0;
}
void *probe_new(t_symbol *s, t_atom_long ac, t_atom *av) {
  // The arguments are recorded before the object exists. The fixture allocates its objects with
  // object_alloc and doesn't come through here, so a "new:" entry shows that one of the object_new
  // wrappers ran.
  g_last = std::string("new:") + desc(ac, av);
  // The constructor receives no class pointer and looks its class up by name, which works because
  // probe_class has registered it by then.
  return object_alloc(static_cast<t_class *>(class_findbyname(CLASS_NOBOX, gensym("ac_probe"))));
}

t_class *probe_class() {
  // The static keeps the class for the whole process, so the fixture can ask for it before each
  // test without building it again.
  static t_class *c = [] {
    t_class *k = class_new("ac_probe", yol_method(probe_new), nullptr, sizeof(t_probe), nullptr, A_GIMME, 0);
    // This signature type gives the method a place for its result as well as the atom list,
    // matching the last parameter of probe_back. The two methods below have their own C parameters
    // and are called directly with them.
    class_addmethod(k, yol_method(probe_back), "back", A_GIMMEBACK, 0);
    class_addmethod(k, yol_method(probe_getvalueof), "getvalueof", A_CANT, 0);
    class_addmethod(k, yol_method(probe_getvaluetext), "getvaluetext", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}
// This class has no value or text methods, so text made from its objects has to fall back on the
// class name.
t_class *plain_class() {
  static t_class *c = [] {
    t_class *k = class_new("ac_plain", nullptr, nullptr, sizeof(t_probe), nullptr, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

class AtomConv : public ::testing::Test {
 protected:
  void SetUp() override {
    // The object system is set up before the first class is made; both class functions build their
    // class on first use, in the lines below.
    obex_init();
    probe_ = static_cast<t_object *>(object_alloc(probe_class()));
    plain_ = static_cast<t_object *>(object_alloc(plain_class()));
    ASSERT_NE(probe_, nullptr);
    ASSERT_NE(plain_, nullptr);
    // Cleared last, so that nothing recorded during setup can satisfy a check in the test body.
    g_last.clear();
  }
  void TearDown() override {
    object_free(probe_);
    object_free(plain_);
  }
  t_object *probe_ = nullptr;
  t_object *plain_ = nullptr;
};

// ---- Plain arrays --------------------------------------------------------------------------------

TEST(AtomConvArrays, SettersAndGettersCompareCountsAndProcessTheShorter) {
  // Each call handles the smaller of the two counts and then reports whether its source fitted.
  // With 2 atoms and 3 values the setter answers -1 because one value has no atom, while the
  // getter answers 0 because both atoms found a slot; 3 and 2 turn this round. A result of -1
  // doesn't mean that nothing was written.
  struct Case {
    t_atom_long ac, count;
    t_yol_err set_result, get_result;
    int processed;
  } cases[] = {
      {2, 3, -1, 0, 2}, {3, 2, 0, -1, 2}, {3, 3, 0, 0, 3}, {0, 2, -1, 0, 0}, {2, 0, 0, -1, 0},
  };
  const t_atom_long values[] = {10, 20, 30};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "ac " << c.ac << " count " << c.count);
    // The symbols mark the slots a setter must leave alone, as the -1 values do for the getter
    // below.
    t_atom atoms[3] = {S("x"), S("x"), S("x")};
    EXPECT_EQ(atom_setlong_array(c.ac, atoms, c.count, values), c.set_result);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(atoms[i].a_type, i < c.processed ? A_LONG : A_SYM);
    t_atom_long out[3] = {-1, -1, -1};
    const t_atom src[3] = {L(1), L(2), L(3)};
    EXPECT_EQ(atom_getlong_array(c.ac, src, c.count, out), c.get_result);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], i < c.processed ? i + 1 : -1);
  }
  // Null pointers write nothing but answer the same comparison.
  EXPECT_EQ(atom_setlong_array(2, nullptr, 3, values), -1);
  EXPECT_EQ(atom_getlong_array(3, nullptr, 2, nullptr), -1);
}

TEST(AtomConvArrays, EachKindConvertsWithTheAtomGetters) {
  t_atom a[3];
  // 255 must come back as 255 and not -1, so the bytes have to be read as unsigned.
  const unsigned char chars[] = {1, 255, 7};
  atom_setchar_array(3, a, 3, chars);
  EXPECT_EQ(desc(3, a), "1 255 7");
  const double doubles[] = {1.5, -2.25, 3};
  atom_setdouble_array(3, a, 3, doubles);
  EXPECT_EQ(desc(3, a), "1.5 -2.25 3");
  t_symbol *syms[] = {gensym("p"), gensym("q")};
  atom_setsym_array(2, a, 2, syms);
  EXPECT_EQ(desc(2, a), "p q");

  // The three sources test range, truncation and text: 300 keeps its low byte, 44; -2.75 is cut to
  // -2, which is 254 as a byte; and the symbol "12" is read as the number 12.
  const t_atom src[] = {L(300), F(-2.75), S("12")};
  unsigned char c[3];
  EXPECT_EQ(atom_getchar_array(3, src, 3, c), 0);
  EXPECT_EQ(c[0], 300 & 0xff);  // low 8 bits
  EXPECT_EQ(c[1], static_cast<unsigned char>(-2));
  EXPECT_EQ(c[2], 12);
  t_atom_long l[3];
  atom_getlong_array(3, src, 3, l);
  EXPECT_EQ(l[1], -2);  // truncated toward zero
  float f[3];
  atom_getfloat_array(3, src, 3, f);
  EXPECT_FLOAT_EQ(f[0], 300.f);
  EXPECT_FLOAT_EQ(f[2], 12.f);
  t_symbol *s[3];
  atom_getsym_array(3, src, 3, s);
  EXPECT_STREQ(s[2]->s_name, "12");
  // A number has no symbol to give, so the getter answers the empty symbol and not a null pointer.
  // That is why s_name can be read here without a check.
  EXPECT_STREQ(s[0]->s_name, "");
  t_atom copy[3];
  atom_getatom_array(3, src, 3, copy);
  EXPECT_EQ(desc(3, copy), "300 -2.75 12");
}

// ---- Format strings ----------------------------------------------------------------------------------

TEST_F(AtomConv, SetformatLettersBuildAtoms) {
  // The values live outside the table because several rows pass their addresses, and the calls run
  // later, in the loop.
  const t_atom one = S("one");
  const t_atom_long longs[] = {1, 2, 3};
  const float floats[] = {0.5f, 1.5f};
  const char *texts[] = {"t1", nullptr};
  const t_atom atoms[] = {L(8), S("nine")};
  t_symbol *syms[] = {gensym("u"), gensym("v")};
  const unsigned char chars[] = {65, 66};
  using Build = std::function<t_yol_err(t_atom_long *, t_atom **)>;
  // Each row wraps its call in a function, since the argument types differ with the letters. A
  // small letter takes one value, a capital a count and an array, so "LF" with 3 integers and 2
  // floats gives five atoms. Characters that are no letter of the format take no argument. A null
  // is an atom 0 for "a", the text <NULL> for "z" and nothing for "p", and a negative count adds
  // nothing.
  struct Case {
    const char *name;
    Build build;
    const char *expected;
  } cases[] = {
      {"lsf", [](auto ac, auto av) { return atom_setformat(ac, av, "lsf", 1, gensym("foo"), 2.5); }, "1 foo 2.5"},
      {"skipped", [](auto ac, auto av) { return atom_setformat(ac, av, "x!l", 9); }, "9"},
      {"outside range", [](auto ac, auto av) { return atom_setformat(ac, av, " 1l~", 4); }, "4"},
      {"c d", [](auto ac, auto av) { return atom_setformat(ac, av, "cd", 'A', 0.25); }, "65 0.25"},
      {"a", [&](auto ac, auto av) { return atom_setformat(ac, av, "aa", &one, nullptr); }, "one 0"},
      {"z", [](auto ac, auto av) { return atom_setformat(ac, av, "zz", "txt", nullptr); }, "txt <NULL>"},
      {"p", [](auto ac, auto av) { return atom_setformat(ac, av, "lpl", 1, "a 2 b", 3); }, "1 a 2 b 3"},
      {"p null", [](auto ac, auto av) { return atom_setformat(ac, av, "pl", nullptr, 3); }, "3"},
      {"v", [&](auto ac, auto av) { return atom_setformat(ac, av, "vl", probe_, 1); }, "4 five 6.5 1"},
      {"o", [&](auto ac, auto av) { return atom_setformat(ac, av, "o", probe_); }, "<obj>"},
      {"L F", [&](auto ac, auto av) { return atom_setformat(ac, av, "LF", 3, longs, 2, floats); },
       "1 2 3 0.5 1.5"},
      {"C S", [&](auto ac, auto av) { return atom_setformat(ac, av, "CS", 2, chars, 2, syms); }, "65 66 u v"},
      {"Z", [&](auto ac, auto av) { return atom_setformat(ac, av, "Z", 2, texts); }, "t1 <NULL>"},
      {"Z null array", [](auto ac, auto av) { return atom_setformat(ac, av, "Z", 1, nullptr); }, "<NULL>"},
      {"A", [&](auto ac, auto av) { return atom_setformat(ac, av, "A", 2, atoms); }, "8 nine"},
      {"negative count", [&](auto ac, auto av) { return atom_setformat(ac, av, "Ll", -3, longs, 5); }, "5"},
      {"empty", [](auto ac, auto av) { return atom_setformat(ac, av, ""); }, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A count of 0 and a null pointer ask for a new array, which the test must release. A format
    // that yields no atoms leaves the pointer null, as the check below requires.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(c.build(&ac, &av), 0);
    EXPECT_EQ(desc(ac, av), c.expected);
    if (ac == 0) {
      EXPECT_EQ(av, nullptr);
    }
    sysmem_freeptr(av);
  }
}

TEST(AtomConvFormat, CallerArrayBoundsEveryLetter) {
  const t_atom_long longs[] = {1, 2, 3, 4, 5};
  t_atom buf[3] = {S("keep"), S("keep"), S("keep")};
  t_atom *av = buf;
  // With an array supplied, the count is its capacity on the way in and the number of atoms on the
  // way out. It has to be set again before the second call.
  t_atom_long ac = 2;
  EXPECT_EQ(atom_setformat(&ac, &av, "L", 5, longs), 0);
  EXPECT_EQ(ac, 2);
  EXPECT_EQ(av, buf);
  EXPECT_EQ(desc(3, buf), "1 2 keep");
  ac = 2;
  // The 7 takes the first slot, the parsed text has room for "a" alone, and the 9 finds none.
  // Running out of room isn't an error: the call still answers 0.
  EXPECT_EQ(atom_setformat(&ac, &av, "lpl", 7, "a b c", 9), 0);  // the parse fills the last slot
  EXPECT_EQ(desc(ac, av), "7 a");
}

TEST(AtomConvFormat, OwnBufferHolds2048Atoms) {
  // The 3000 values overrun the 2048 slots, so the final 5 has no place and the last atom is still
  // a 1.
  std::vector<t_atom_long> many(3000, 1);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(atom_setformat(&ac, &av, "Ll", static_cast<t_atom_long>(many.size()), many.data(), 5), 0);
  EXPECT_EQ(ac, 2048);
  EXPECT_EQ(av[2047].a_w.w_long, 1);
  sysmem_freeptr(av);
}

TEST(AtomConvFormat, GetformatReadsIntoAddresses) {
  // The list mixes types on purpose, so that the same atoms show plain reading, conversion and a
  // value that can't be converted.
  const t_atom src[] = {F(-3.75), S("foo"), L(66), S("bar"), L(1), L(2), L(3)};
  t_symbol *s = nullptr;
  EXPECT_EQ(atom_getformat(7, src, "ls", nullptr, &s), 0);  // null address: skipped, still moves on
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->s_name, "foo");

  t_atom_long l = 0;
  double d = 0;
  unsigned char c = 0;
  const char *z = nullptr;
  t_atom_long arr[5] = {0, 0, 0, -1, -1};
  // The "!" and the blank use up neither an atom nor an address. The first four letters take one
  // atom each, which leaves 3 of the 7 for the array, though it has room for 5.
  atom_getformat(7, src, "l!dcz L", &l, &d, &c, &z, 5, arr);
  EXPECT_EQ(l, -3);  // truncated toward zero
  EXPECT_DOUBLE_EQ(d, 0.0);  // "foo" holds no number (warned by the getter)
  EXPECT_EQ(c, 66);
  // z receives a pointer to existing text, which the test doesn't free.
  EXPECT_STREQ(z, "bar");
  EXPECT_EQ(arr[0], 1);
  EXPECT_EQ(arr[2], 3);
  EXPECT_EQ(arr[3], -1);  // cut to the atoms left

  // Reading stops when the atoms are used up: later addresses stay untouched.
  float f = 42.f;
  t_atom_long l2 = 0;
  // The single atom goes to the first letter, so f keeps its 42.
  atom_getformat(1, src, "lf", &l2, &f);
  EXPECT_FLOAT_EQ(f, 42.f);
}

// ---- Message text -------------------------------------------------------------------------------------

TEST(AtomConvParse, TextBecomesAtoms) {
  // A null text behaves like an empty one: no atoms and no error. In the last row the comma
  // touches its word and still becomes an atom of its own, while the blanks at the start vanish.
  struct Case {
    const char *text;
    const char *expected;
  } cases[] = {{"a b 3", "a b 3"}, {"", ""}, {nullptr, ""}, {"  1.5 ; x, y", "1.5 <10> x <11> y"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(atom_setparse(&ac, &av, c.text), 0);
    EXPECT_EQ(desc(ac, av), c.expected);
    sysmem_freeptr(av);
  }
  // Texts of about as many atoms as a short text's read holds, and far more, come back whole.
  for (int n : {15, 16, 17, 300}) {
    std::string text;
    for (int i = 0; i < n; ++i) {
      if (i) text += ' ';
      // Every third item is a word, so symbols and integers alternate as in "w0 1 2 w3". The text
      // has single blanks and no special characters, so desc must give it back letter for letter.
      if (i % 3 == 0) text += 'w';
      text += std::to_string(i);
    }
    SCOPED_TRACE(n);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(atom_setparse(&ac, &av, text.c_str()), 0);
    EXPECT_EQ(ac, n);
    EXPECT_EQ(desc(ac, av), text);
    sysmem_freeptr(av);
  }
  // Past the limit the first ATOM_SETPARSE_MAXATOMS atoms come back.
  {
    std::string text;
    // Even positions hold x and odd ones 7. The last atom kept is therefore a 7 as long as the
    // limit is an even number; changing it to an odd one would need another check below.
    for (t_atom_long i = 0; i < ATOM_SETPARSE_MAXATOMS + 3; ++i) text += i % 2 ? "7 " : "x ";
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(atom_setparse(&ac, &av, text.c_str()), 0);
    ASSERT_EQ(ac, ATOM_SETPARSE_MAXATOMS);
    EXPECT_EQ(atom_getsym(av)->s_name, std::string("x"));
    EXPECT_EQ(atom_getlong(av + ac - 1), 7);
    sysmem_freeptr(av);
  }
  // A supplied array limits the parse in the same way as it limits a format: two of the four words
  // are kept, with no error.
  t_atom buf[2];
  t_atom *av = buf;
  t_atom_long ac = 2;
  EXPECT_EQ(atom_setparse(&ac, &av, "p q r s"), 0);
  EXPECT_EQ(desc(ac, av), "p q");
}

TEST_F(AtomConv, ObjectValueAndMissingAttributeModule) {
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // The values come from the object's own getvalueof method, so the three atoms are those that
  // probe_getvalueof writes. The array is the caller's to free.
  EXPECT_EQ(atom_setobjval(&ac, &av, probe_), 0);
  EXPECT_EQ(desc(ac, av), "4 five 6.5");
  sysmem_freeptr(av);
  EXPECT_EQ(atom_setbinbuf(&ac, &av, nullptr), 0);  // null binbuf: no atoms
  EXPECT_EQ(ac, 0);
}

// ---- Text of atoms ---------------------------------------------------------------------------------

TEST(AtomConvText, AtomsAndFlags) {
  // Each row pairs atoms with flags. With 0, a symbol holding a blank is quoted and special
  // characters are escaped; with 2 both are left out, and 2 | 4 brings the backslash back. The
  // float rows show 3.0 as "3.", "3.000000" or "3.00" depending on the flags. Flag 8 puts a comma
  // between atoms. A semicolon stands between blanks here, unlike in atombuf_totext, which adds a
  // carriage return. Types that have no value or no text form give "<unknown>".
  struct Case {
    std::vector<t_atom> atoms;
    t_atom_long flags;
    const char *expected;
  } cases[] = {
      {{L(1), F(2.5), S("a b"), T(A_COMMA)}, 0, "1 2.5 \"a b\","},
      {{F(3.0)}, 0, "3."},
      {{F(3.0)}, 16, "3.000000"},
      {{F(3.0)}, 64, "3."},
      {{F(3.0)}, 64 | 16, "3.00"},
      {{F(0.1f)}, 32, "0.1000000015"},
      {{F(10.0)}, 0, "10."},
      {{F(-0.5)}, 0, "-0.5"},
      {{S("a;b")}, 0, "a\\;b"},
      {{S("a;b")}, 2, "a;b"},
      {{S("a;b")}, 2 | 4, "a\\;b"},
      {{S("q\"\\,$")}, 0, "q\\\"\\\\\\,\\$"},
      {{S("say \"hi\" \\")}, 0, "\"say \\\"hi\\\" \\\\\""},
      {{S("a b")}, 2, "a b"},
      {{DS("1-x")}, 0, "$1-x"},
      {{DS("a b")}, 0, "\"$a b\""},
      {{T(A_DOLLAR, 2), T(A_SEMI), L(-4)}, 0, "$2 ; -4"},
      {{L(1), L(2), L(3)}, 8, "1, 2, 3"},
      {{L(1), T(A_COMMA), L(3)}, 8, "1,, 3"},
      {{T(A_SYM)}, 0, "<unknown>"},
      {{T(A_OBJ)}, 0, "<unknown>"},
      {{T(A_GIMME)}, 0, "<unknown>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(text_of(c.atoms, c.flags), c.expected);
  }
}

TEST_F(AtomConv, ObjectsGiveTheirTextOrClassName) {
  // An object with a getvaluetext method gives that text, and one without it gives its class name.
  EXPECT_EQ(text_of({O(probe_), O(plain_), L(1)}), "hello ac_plain 1");
  // This one lives on the stack and was never allocated as an object, so its zeroed header must be
  // recognised as not live and not followed to a class.
  t_probe fake{};
  EXPECT_EQ(text_of({O(&fake)}), "<unknown>");  // not a live object
}

TEST(AtomConvText, BuffersAndSizes) {
  const t_atom atoms[] = {S("abc"), L(12345)};
  // The full text "abc 12345" needs 10 bytes. In 5 there is room for four characters and the
  // terminator, and the old filling must be overwritten.
  char small[5] = "zzzz";
  char *text = small;
  t_ptr_size size = sizeof small;
  EXPECT_EQ(atom_gettext(2, atoms, &size, &text, 0), 0);
  EXPECT_STREQ(small, "abc ");
  // With the caller's buffer the size stays its capacity and doesn't become the length of the
  // text.
  EXPECT_EQ(size, sizeof small);

  text = nullptr;
  size = 0;
  // Even without atoms a block is allocated and must be freed, but the size is 0 and doesn't count
  // the terminator as it does for other texts. A null atom pointer is accepted here because the
  // count is 0.
  EXPECT_EQ(atom_gettext(0, nullptr, &size, &text, 0), 0);  // no atoms: empty, size 0
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(size, 0u);
  sysmem_freeptr(text);

  text = small;
  size = sizeof small;
  EXPECT_EQ(atom_gettext(0, atoms, &size, &text, 0), 0);
  EXPECT_STREQ(small, "");

  text = nullptr;
  size = 0;
  // A negative count, missing atoms and a missing size pointer are each refused with -1, and the
  // text pointer stays null, so there is nothing to free afterwards.
  EXPECT_EQ(atom_gettext(-1, atoms, &size, &text, 0), -1);
  EXPECT_EQ(atom_gettext(1, nullptr, &size, &text, 0), -1);
  EXPECT_EQ(atom_gettext(1, atoms, nullptr, &text, 0), -1);
  EXPECT_EQ(text, nullptr);

  // No length limit: a long text round-trips through the growing buffer.
  std::vector<t_atom> many(5000, S("word"));
  const std::string t = text_of(many);
  // Each word has four letters and a blank follows all but the last: 20000 letters and 4999 blanks
  // make 24999.
  EXPECT_EQ(t.size(), 5000u * 5 - 1);
}

TEST(AtomConvText, StringObjectsGiveTheirText) {
  t_string *str = string_new("hello");
  ASSERT_NE(str, nullptr);
  // A string object gives its contents, not its class name. Making the text doesn't take the
  // object over, so it is still freed below.
  EXPECT_EQ(text_of({O(str), S("x")}), "hello x");
  object_free(str);
}

struct t_levelled {
  t_object ob;
  // The attributes reach these two fields by their offset and as type "long", so a change of field
  // type has to be made in the class setup too.
  t_atom_long level;
  t_atom_long other;
};

TEST(AtomConvAttr, AttributeValuesInAndOut) {
  // The attribute module has to be ready before the class adds its first attribute.
  attr_init();
  static t_class *c = [] {
    t_class *k = class_new("ac_levelled", nullptr, nullptr, sizeof(t_levelled), nullptr, 0);
    // The name is tied to a place in the struct, which is why the checks below can read x->level
    // directly after setting the attribute by name.
    class_addattr(k, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, offsetof(t_levelled, level)));
    class_addattr(k, attr_offset_new("other", gensym("long"), 0, nullptr, nullptr, offsetof(t_levelled, other)));
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  auto *x = static_cast<t_levelled *>(object_alloc(c));
  ASSERT_NE(x, nullptr);
  t_object *o = &x->ob;
  EXPECT_EQ(object_attr_setparse(o, gensym("level"), "12"), 0);
  EXPECT_EQ(x->level, 12);
  EXPECT_EQ(object_attr_setformat(o, gensym("other"), "l", 3), 0);
  EXPECT_EQ(x->other, 3);
  // The target and its attribute come first, the source attribute and its object last. The 12 in
  // level replaces the 3 just stored in other; with the pairs swapped, level would become 3
  // instead.
  EXPECT_EQ(object_attr_setattrval(o, gensym("other"), gensym("level"), o), 0);
  EXPECT_EQ(x->other, 12);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // The "@" letter takes two arguments, an attribute name and its object, and adds the attribute's
  // current value after the plain 1.
  EXPECT_EQ(atom_setformat(&ac, &av, "l@", 1, gensym("level"), o), 0);
  EXPECT_EQ(desc(ac, av), "1 12");
  sysmem_freeptr(av);
  // An unknown attribute name is reported with a nonzero result.
  EXPECT_NE(object_attr_setparse(o, gensym("missing"), "1"), 0);
  object_free(o);
}

// ---- Wrappers --------------------------------------------------------------------------------------

TEST_F(AtomConv, ObjectMethodWrappersBuildAtomsAndPassResults) {
  t_symbol *back = gensym("back");
  const t_atom_long longs[] = {1, 2};
  const double doubles[] = {0.5};
  // The object_method rows find the method through its name, while the call_method rows get the
  // function itself. Both pass the selector on, so each record starts with "back:". In the objval
  // row the same object receives the call and supplies the three values.
  struct Case {
    const char *name;
    std::function<t_yol_err(t_atom *)> call;
    const char *expected;
  } cases[] = {
      {"long", [&](t_atom *rv) { return object_method_long(probe_, back, 5, rv); }, "back:5"},
      {"char", [&](t_atom *rv) { return object_method_char(probe_, back, 200, rv); }, "back:200"},
      {"double", [&](t_atom *rv) { return object_method_double(probe_, back, 1.25, rv); }, "back:1.25"},
      {"sym", [&](t_atom *rv) { return object_method_sym(probe_, back, gensym("s"), rv); }, "back:s"},
      {"long_array", [&](t_atom *rv) { return object_method_long_array(probe_, back, 2, longs, rv); },
       "back:1 2"},
      {"double_array", [&](t_atom *rv) { return object_method_double_array(probe_, back, 1, doubles, rv); },
       "back:0.5"},
      {"parse", [&](t_atom *rv) { return object_method_parse(probe_, back, "x 1", rv); }, "back:x 1"},
      {"objval", [&](t_atom *rv) { return object_method_objval(probe_, back, probe_, rv); }, "back:4 five 6.5"},
      {"format", [&](t_atom *rv) { return object_method_format(probe_, back, rv, "sl", gensym("f"), 3); },
       "back:f 3"},
      {"call long", [&](t_atom *rv) { return call_method_long(yol_method(probe_back), probe_, back, 9, rv); },
       "back:9"},
      {"call format",
       [&](t_atom *rv) { return call_method_format(yol_method(probe_back), probe_, back, rv, "zz", "a", "b"); },
       "back:a b"},
      {"call parse",
       [&](t_atom *rv) { return call_method_parse(yol_method(probe_back), probe_, back, "1 2 3", rv); },
       "back:1 2 3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a wrapper that never reached the method could pass on what the row before it
    // recorded.
    g_last.clear();
    t_atom rv = S("unset");
    // The 7 is the return value of probe_back, so the wrapper must not replace it with a result of
    // its own.
    EXPECT_EQ(c.call(&rv), 7);
    EXPECT_EQ(g_last, c.expected);
  }
}

TEST_F(AtomConv, ArrayWrappersAboveTheLocalBuffer) {
  std::vector<float> many(5000, 0.5f);
  t_atom rv;
  EXPECT_EQ(call_method_float_array(yol_method(probe_back), probe_, gensym("back"),
                                    static_cast<t_atom_long>(many.size()), many.data(), &rv),
            7);
  // probe_back stores the number of atoms it got, so this proves that all 5000 arrived, well
  // beyond the 2048 that atom_setformat keeps in an array of its own.
  EXPECT_EQ(atom_getlong(&rv), 5000);
}

TEST_F(AtomConv, CallMethodTypedNeedsAFunction) {
  t_atom rv;
  // A null function is answered with -2 before anything is called. The wrappers that build atoms
  // first give the same code, even for an empty array.
  EXPECT_EQ(call_method_typed(nullptr, probe_, gensym("back"), 0, nullptr, &rv), -2);
  EXPECT_EQ(call_method_long(nullptr, probe_, gensym("back"), 1, &rv), -2);
  EXPECT_EQ(call_method_long_array(nullptr, probe_, gensym("back"), 0, nullptr, &rv), -2);
}

TEST_F(AtomConv, ObjectNewWrappers) {
  // The fixture has already registered the class, which is what makes it possible to create the
  // object by name. The text is parsed into atoms, so the constructor sees the symbol a and the
  // integer 1.
  t_object *x = static_cast<t_object *>(object_new_parse(CLASS_NOBOX, gensym("ac_probe"), "a 1"));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(g_last, "new:a 1");
  object_free(x);
  // The format version builds its atoms from typed arguments and reaches the same constructor,
  // which overwrites the earlier record.
  x = static_cast<t_object *>(object_new_format(CLASS_NOBOX, gensym("ac_probe"), "lz", 2, "b"));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(g_last, "new:2 b");
  object_free(x);
}

}  // namespace
