// Typed dispatch: lookup by selector, conversion of atoms to declared argument types, the typed
// calls of every argument list, the object maker, and the least call by selector.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/class_internal.h"
#include "obj/mess_internal.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

using yoltest::L;
using yoltest::F;
using yoltest::S;
using yoltest::O;

namespace {

// What the last method call received, as text: the receiver (or "-" for none), then one item per
// argument.
std::vector<std::string> g_calls;
// Text of the newest call. A test clears it before a send when an old value could otherwise pass
// for a new one.
std::string g_last;

// The letter follows the recorder's declared parameter type, while the value is whatever arrived.
// An argument passed in the wrong place therefore shows up as a wrong value behind the right
// letter.
std::string item(t_atom_long v) { return "L" + std::to_string(v); }
std::string item(double v) {
  char b[64];
  // Nine significant digits tell any two 32-bit floats apart, so 0.1 stored as a float and widened
  // prints as 0.100000001, not 0.1.
  std::snprintf(b, sizeof b, "F%.9g", v);
  return b;
}
// A null symbol prints "S(null)" and the empty symbol prints a bare "S", so the two can't be
// confused in an expected string.
std::string item(t_symbol *s) { return std::string("S") + (s ? s->s_name : "(null)"); }
std::string item(t_object *o) {
  char b[64];
  // The text of %p differs between platforms, so tests build the expected text with this same
  // function and don't spell it out.
  std::snprintf(b, sizeof b, "O%p", static_cast<void *>(o));
  return b;
}

template <class... T>
void *record(void *x, T... a) {
  // With no arguments the fold below does nothing and the text is just "x" or "-".
  std::string r = x ? "x" : "-";
  ((r += " " + item(a)), ...);
  g_last = r;
  g_calls.push_back(r);
  // Answering the receiver lets a test tell a completed call from a refused one, which answers
  // null.
  return x;
}

// Object-maker constructors: no object in front; answer a marker object.
t_object g_made{};
// Used for their addresses alone. check_list takes one per position and its longest list has eight
// codes, so the indices run from 0 to 7.
t_object g_objs[8]{};  // values of object atoms
template <class... T>
void *record_maker(T... a) {
  std::string r = "-";
  ((r += " " + item(a)), ...);
  g_last = r;
  g_calls.push_back(r);
  return &g_made;
}

// Takes the selector and the leftover atoms as a count and a pointer. The count goes into the text
// before the atoms, so "x foo 2 1 2" means two atoms, 1 and 2.
void *record_gimme(void *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string r = std::string(x ? "x " : "- ") + s->s_name + " " + std::to_string(argc);
  for (t_atom_long i = 0; i < argc; ++i) r += std::string(" ") + atom_string(argv + i);
  g_last = r;
  g_calls.push_back(r);
  return x;
}

// Same shape as record_gimme without the receiver. It records the count but not the atoms.
void *maker_gimme(t_symbol *s, t_atom_long argc, t_atom *) {
  g_last = std::string("- ") + s->s_name + " " + std::to_string(argc);
  g_calls.push_back(g_last);
  return &g_made;
}

// Gives the recorder for one parameter list. The same T always names the same function, which lets
// FunctionsBySelector compare a looked-up pointer with a fresh fn() call.
template <class... T>
method fn() {
  return yol_method(record<T...>);
}

struct DispObj {
  t_object ob;
};

// Builds a class with one entry for each dispatch rule under test. The types given to fn must
// match the codes after the selector by hand, because the compiler can't check them against each
// other; a mismatch would call the recorder through the wrong signature.
t_mclass *make_class(const char *name, bool with_anything) {
  t_mclass *c = class_new_least(name, nullptr, nullptr, sizeof(DispObj), nullptr, 0);
  EXPECT_NE(c, nullptr);
  class_addmethod_least(c, fn<t_atom_long, t_atom_long>(), "ll", A_LONG, A_LONG, 0);
  class_addmethod_least(c, fn<t_atom_long, t_atom_long>(), "ldl", A_LONG, A_DEFLONG, 0);
  class_addmethod_least(c, fn<t_symbol *>(), "sym", A_SYM, 0);
  class_addmethod_least(c, fn<double>(), "flt", A_FLOAT, 0);
  class_addmethod_least(c, fn<t_object *>(), "obj", A_OBJ, 0);
  // Seven floats are one more than a typed call takes, so this entry exists to be refused. "f6l"
  // has just as many arguments but only six floats, and is called.
  class_addmethod_least(c, fn<double, double, double, double, double, double, double>(), "f7", A_FLOAT, A_FLOAT,
                        A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT, 0);
  class_addmethod_least(c, fn<double, double, double, double, double, double, t_atom_long>(), "f6l", A_FLOAT,
                        A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT, A_LONG, 0);
  // Every argument has a default, so this one may be sent with no atoms at all.
  class_addmethod_least(c, fn<double, t_symbol *, t_atom_long>(), "defs", A_DEFFLOAT, A_DEFSYM, A_DEFLONG, 0);
  class_addmethod_least(c, yol_method(record_gimme), "lgimme", A_LONG, A_GIMME, 0);
  // A typed send to this entry is refused unless a wrapper hook supplies a typed entry in its
  // place.
  class_addmethod_least(c, fn<>(), "direct", A_CANT, 0);
  class_addmethod_least(c, fn<>(), "bad", 12, 0);
  if (with_anything) class_addmethod_least(c, yol_method(record_gimme), "anything", A_GIMME, 0);
  return c;
}


// Gives each test a fresh x, whose class has no "anything", and a fresh y, whose class has one.
// The two classes, like the dispatch hooks, outlive a single test, so a test that changes a class
// flag or installs a hook must put it back.
class Dispatch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_plain = make_class("disptest", false);
    s_any = make_class("dispany", true);
  }
  void SetUp() override {
    g_calls.clear();
    g_last.clear();
    x = static_cast<t_object *>(object_alloc(s_plain));
    y = static_cast<t_object *>(object_alloc(s_any));
    // Fatal checks, since a test body would go on to use both objects.
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
  }
  void TearDown() override {
    object_free(x);
    object_free(y);
  }
  // Takes the atoms by value because typedmess wants a pointer to atoms it could write to. An
  // empty list gives a count of 0.
  void *send(t_object *o, const char *sel, std::vector<t_atom> atoms) {
    return typedmess(o, gensym(sel), static_cast<t_atom_long>(atoms.size()), atoms.data());
  }

  static t_mclass *s_plain;
  static t_mclass *s_any;
  t_object *x = nullptr;
  t_object *y = nullptr;
  yoltest::ConsoleCapture cap;
};
t_mclass *Dispatch::s_plain = nullptr;
t_mclass *Dispatch::s_any = nullptr;

TEST_F(Dispatch, ConvertsAtomsToDeclaredTypes) {
  struct Case {
    const char *sel;
    std::vector<t_atom> atoms;
    const char *received;
  };
  // 16777217 is 2^24 + 1, the first whole number a 32-bit float can't hold. A long that went
  // through a float on its way to the double would print 16777216.
  const Case cases[] = {
      {"ll", {F(3.7), F(-2.9)}, "x L3 L-2"},  // floats truncate toward zero
      {"ll", {L(4), S("#1")}, "x L4 L0"},     // an unfilled "#" placeholder reads as 0
      {"ldl", {L(9)}, "x L9 L0"},
      {"flt", {L(16777217)}, "x F16777217"},  // a long converts exactly
      {"flt", {F(0.1)}, "x F0.100000001"},    // a float atom widened, not rounded again
      {"flt", {S("#2")}, "x F0"},
      {"defs", {}, "x F0 S L0"},
      {"defs", {F(1.5), S("a")}, "x F1.5 Sa L0"},
  };
  for (const Case &c : cases) {
    // Without this, a row whose method was never called could pass on the text of the row before.
    g_last.clear();
    EXPECT_EQ(send(x, c.sel, c.atoms), x) << c.sel;
    EXPECT_EQ(g_last, c.received) << c.sel;
  }
  // None of these conversions, defaults and placeholders included, may post anything.
  EXPECT_EQ(cap.count(), 0u) << cap.last();
}

TEST_F(Dispatch, RefusedArgumentsArePostedAndNotCalled) {
  // One refused message: the kind and text of the single line it posts, and whether that line is
  // tied to the receiver or to no object.
  struct Case {
    const char *sel;
    std::vector<t_atom> atoms;
    t_atom_long kind;
    bool against_object;
    const char *text;
  };
  // "ldl" without atoms fails on its first argument, which has no default; its second would have
  // been filled with 0. "ll" with one atom fails on the second, since neither of its arguments is
  // optional.
  const Case cases[] = {
      {"sym", {L(5)}, POST_KIND_POST, false, "disptest: bad arguments for message \"sym\""},
      {"flt", {S("a")}, POST_KIND_POST, false, "disptest: bad arguments for message \"flt\""},
      {"ll", {L(1), S("a")}, POST_KIND_ERROR, true, "bad arguments for message \"ll\""},
      {"ldl", {}, POST_KIND_ERROR, true, "missing arguments for message \"ldl\""},
      {"ll", {L(1)}, POST_KIND_ERROR, true, "missing arguments for message \"ll\""},
      {"f7", {F(1), F(2), F(3), F(4), F(5), F(6), F(7)}, POST_KIND_ERROR, true, "message too long (\"f7\")"},
      {"obj", {L(3)}, POST_KIND_ERROR, true, "bad arguments for message \"obj\""},
      {"obj", {S("disp-nobody")}, POST_KIND_ERROR, false, "disp-nobody: no such object"},
      {"bad", {L(1)}, POST_KIND_BUG, false, "unknown message argument type"},
      {"direct", {L(1)}, POST_KIND_BUG, false, "unknown message argument type"},
      {"nosuch", {}, POST_KIND_ERROR, true, "doesn't understand \"nosuch\""},
  };
  for (const Case &c : cases) {
    cap.clear();
    g_calls.clear();
    EXPECT_EQ(send(x, c.sel, c.atoms), nullptr) << c.text;
    EXPECT_TRUE(g_calls.empty()) << c.text;
    // Fatal, because the next statement reads the first line.
    ASSERT_EQ(cap.count(), 1u) << c.text;
    auto line = cap.lines()[0];
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.kind, c.kind) << c.text;
    EXPECT_EQ(line.object, c.against_object ? x : nullptr) << c.text;
  }
}

TEST_F(Dispatch, ExtraArgumentsWarnAndCall) {
  // The third atom is dropped, and the method still runs and its result comes back.
  EXPECT_EQ(send(x, "ll", {L(1), L(2), L(3)}), x);
  EXPECT_EQ(g_last, "x L1 L2");
  EXPECT_EQ(cap.texts(POST_KIND_WARNING),
            std::vector<std::string>{"disptest: extra arguments for message \"ll\""});
}

TEST_F(Dispatch, SixFloatsAndALongFit) {
  // 7.9 lands in the long parameter and is truncated to 7. It doesn't count towards the float
  // limit, because the declared type decides that and not the atom's type.
  EXPECT_EQ(send(x, "f6l", {F(1), F(2), F(3), F(4), F(5), F(6), F(7.9)}), x);
  EXPECT_EQ(g_last, "x F1 F2 F3 F4 F5 F6 L7");
}

TEST_F(Dispatch, GimmeTakesTheAtomsNotYetUsed) {
  // The first atom is used up by A_LONG and doesn't reach the recorder, which has no parameter for
  // it. What is left, 2 and b, arrives with a count of 2.
  EXPECT_EQ(send(x, "lgimme", {L(1), L(2), S("b")}), x);
  EXPECT_EQ(g_last, "x lgimme 2 2 b");
  // Nothing remains after the long, yet the method is still called, with a count of 0.
  EXPECT_EQ(send(x, "lgimme", {L(1)}), x);
  EXPECT_EQ(g_last, "x lgimme 0");
}

TEST_F(Dispatch, ObjectArgumentsByAtomOrBoundSymbol) {
  EXPECT_EQ(send(x, "obj", {O(y)}), x);
  EXPECT_EQ(g_last, "x " + item(y));

  t_symbol *name = gensym("disp-bound");
  // A symbol atom given for an A_OBJ argument is resolved through s_thing. An unbound name is the
  // "no such object" case in the refusal table.
  name->s_thing = y;
  EXPECT_EQ(send(x, "obj", {S("disp-bound")}), x);
  EXPECT_EQ(g_last, "x " + item(y));

  t_object dead{};  // magic word 0
  name->s_thing = &dead;
  // The two sends above were recorded, so the log has to be emptied before it can prove that
  // nothing was called.
  g_calls.clear();
  EXPECT_EQ(send(x, "obj", {S("disp-bound")}), nullptr);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(cap.texts(POST_KIND_BUG), std::vector<std::string>{"disp-bound: garbage object"});
  // The symbol outlives this test while dead is on the stack, so the binding would be left
  // dangling.
  name->s_thing = nullptr;
}

TEST_F(Dispatch, AnythingIsTheFallbackUnlessExact) {
  EXPECT_EQ(send(y, "foo", {L(1), L(2)}), y);
  EXPECT_EQ(g_last, "x foo 2 1 2");
  EXPECT_EQ(cap.count(), 0u);

  // The last argument asks for an exact match. The entry for "anything", which answered the same
  // selector just above, is now passed over and the failure is posted against y.
  EXPECT_EQ(typedmess_lookup(y, gensym("foo"), 1), nullptr);
  ASSERT_EQ(cap.count(), 1u);
  EXPECT_EQ(cap.lines()[0].text, "doesn't understand \"foo\"");
  EXPECT_EQ(cap.lines()[0].object, y);

  // A class's own method wins over "anything".
  EXPECT_EQ(send(y, "ll", {L(1), L(2)}), y);
  EXPECT_EQ(g_last, "x L1 L2");
}

TEST_F(Dispatch, CorruptObjectsAreRefused) {
  // Kept so that it can be put back before TearDown frees x.
  t_ptr_uint magic = x->o_magic;
  x->o_magic = 0;
  EXPECT_EQ(send(x, "ll", {L(1), L(2)}), nullptr);
  // The three lookups answer nullfn and not null, so a caller that calls the result at once still
  // has a function to call.
  EXPECT_EQ(getfn(x, gensym("ll")), method(nullfn));
  EXPECT_EQ(egetfn(x, gensym("ll")), method(nullfn));
  EXPECT_EQ(zgetfn(x, gensym("ll")), method(nullfn));
  // A null receiver is refused with the same report as one with a bad magic word.
  EXPECT_EQ(typedmess(nullptr, gensym("ll"), 0, nullptr), nullptr);
  x->o_magic = magic;
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(cap.texts(POST_KIND_BUG),
            (std::vector<std::string>{"typedmess: ll: corrupt object", "getfn (ll): corrupt object",
                                      "egetfn (ll): corrupt object", "zgetfn (ll): corrupt object",
                                      "typedmess: ll: corrupt object"}));
}

TEST_F(Dispatch, FunctionsBySelector) {
  method ll = fn<t_atom_long, t_atom_long>();
  EXPECT_EQ(getfn(x, gensym("ll")), ll);
  EXPECT_EQ(egetfn(x, gensym("ll")), ll);
  EXPECT_EQ(zgetfn(x, gensym("ll")), ll);
  EXPECT_EQ(cap.count(), 0u);

  // "anything" is no fallback here.
  EXPECT_EQ(zgetfn(y, gensym("foo")), nullptr);
  EXPECT_EQ(egetfn(y, gensym("foo")), method(nullfn));
  EXPECT_EQ(cap.count(), 0u);
  EXPECT_EQ(getfn(y, gensym("foo")), method(nullfn));
  ASSERT_EQ(cap.count(), 1u);
  EXPECT_EQ(cap.lines()[0].text, "doesn't understand \"foo\"");
  EXPECT_EQ(cap.lines()[0].object, y);

  EXPECT_EQ(getml(x, gensym("sym"))->m_fun, fn<t_symbol *>());
  EXPECT_EQ(getml(x, gensym("nosuch")), nullptr);
  // Looks in the class itself, not through an object. make_class adds no "classname", so the entry
  // comes with every class made this way.
  EXPECT_EQ(class_fastmess(s_plain, gensym("classname"))->m_fun, yol_method(object_classname));
  EXPECT_EQ(nullfn(nullptr, 1, 2.0), nullptr);
}

// ---- Every argument list reaches its method with the declared types ----

struct Maker {};  // marks the object maker's table

// Maps a parameter type to its type code and to a sample atom for position i. It is only declared
// here, so a type without a specialization fails to compile.
template <class T>
struct Arg;
template <>
struct Arg<t_atom_long> {
  static constexpr char code = A_LONG;
  // Negative and different at each position: -1007 at 0, -2007 at 1. A lost sign or two swapped
  // arguments would change the text.
  static t_atom atom(int i) { return L(-1000 * (i + 1) - 7); }
};
template <>
struct Arg<double> {
  static constexpr char code = A_FLOAT;
  // Quarters are exact in a 32-bit float, so widening to double doesn't alter the printed value:
  // position 2 gives 2.25.
  static t_atom atom(int i) { return F(i + 0.25); }
};
template <>
struct Arg<t_symbol *> {
  static constexpr char code = A_SYM;
  static t_atom atom(int i) { return S(("s" + std::to_string(i)).c_str()); }
};
template <>
struct Arg<t_object *> {
  static constexpr char code = A_OBJ;
  static t_atom atom(int i) { return O(&g_objs[i]); }
};

// Builds the text a recorder should leave, from the atoms alone. Floats are widened just as the
// recorder's double parameter receives them. The default branch is for object atoms, the one other
// type that Arg makes.
std::string expected_of(const char *head, const std::vector<t_atom> &atoms) {
  std::string r = head;
  for (const t_atom &a : atoms) {
    switch (a.a_type) {
      case A_LONG: r += " " + item(a.a_w.w_long); break;
      case A_FLOAT: r += " " + item(static_cast<double>(a.a_w.w_float)); break;
      case A_SYM: r += " " + item(a.a_w.w_sym); break;
      default: r += " " + item(a.a_w.w_obj); break;
    }
  }
  return r;
}

// Sends one argument list twice through a hand-made entry, first to an ordinary object and then to
// the object maker. typedmess_fun is given the entry directly, so no class needs a method for each
// list. objmaker_init must have run before this.
template <class... T>
void check_list(t_object *x) {
  std::vector<t_atom> atoms;
  int i = 0;
  ((atoms.push_back(Arg<T>::atom(i++))), ...);
  t_messlist m{};
  m.m_sym = gensym("typed");
  // The closing 0 keeps the array from having no elements when T is empty. It isn't copied, as m
  // was zeroed and its type list already ends in 0.
  char codes[] = {Arg<T>::code..., 0};
  for (std::size_t k = 0; k < sizeof...(T); ++k) m.m_type[k] = codes[k];

  m.m_fun = yol_method(record<T...>);
  g_last.clear();
  EXPECT_EQ(typedmess_fun(x, &m, m.m_sym, static_cast<t_atom_long>(atoms.size()), atoms.data()), x);
  EXPECT_EQ(g_last, expected_of("x", atoms)) << "codes " << sizeof...(T);

  // The same codes now go to a function without a receiver parameter. If the maker object were
  // passed along, every argument would move by one place.
  m.m_fun = yol_method(record_maker<T...>);
  g_last.clear();
  // Cleared so that the last check proves this very call stored its result there.
  g_yol_newest = nullptr;
  EXPECT_EQ(typedmess_fun(g_yol_qnewobj, &m, m.m_sym, static_cast<t_atom_long>(atoms.size()), atoms.data()), &g_made);
  EXPECT_EQ(g_last, expected_of("-", atoms));
  EXPECT_EQ(g_yol_newest, &g_made);
}

// Checks the list built so far, then extends it by each of the four types until Depth reaches 0.
// From Depth 3 that makes 1 + 4 + 16 + 64 = 85 lists. The test must be "if constexpr", or the
// templates would be instantiated without end.
template <int Depth, class... T>
void check_all(t_object *x) {
  check_list<T...>(x);
  if constexpr (Depth > 0) {
    check_all<Depth - 1, T..., t_atom_long>(x);
    check_all<Depth - 1, T..., double>(x);
    check_all<Depth - 1, T..., t_symbol *>(x);
    check_all<Depth - 1, T..., t_object *>(x);
  }
}

TEST_F(Dispatch, EveryShortArgumentListIsCalledAsDeclared) {
  objmaker_init();
  ASSERT_NE(g_yol_qnewobj, nullptr);
  check_all<3>(x);  // all 85 lists of up to three codes, in both tables
  EXPECT_EQ(cap.count(), 0u) << cap.last();
}

TEST_F(Dispatch, EightCodeListsWithFloatsAnywhere) {
  objmaker_init();
  using l = t_atom_long;
  using d = double;
  using s = t_symbol *;
  using o = t_object *;
  // The lists put floats nowhere, at alternating places, at the end and at the front, since many
  // calling conventions pass floats and integers in separate registers. None has more than six
  // floats.
  check_list<l, s, o, l, s, o, l, s>(x);
  check_list<d, l, d, l, d, l, d, l>(x);
  check_list<l, d, l, d, l, d, l, d>(x);
  check_list<s, o, l, d, d, d, d, d>(x);
  check_list<d, d, d, d, d, s, o, l>(x);
  check_list<d, d, d, d, d, d, l>(x);
  EXPECT_EQ(cap.count(), 0u) << cap.last();
}

// ---- The object maker ----

TEST_F(Dispatch, ObjectMakerConstructorsTakeNoObject) {
  objmaker_addmess(yol_method(record_maker<t_atom_long, double>), "disp-made", A_LONG, A_DEFFLOAT, 0);
  objmaker_addmess(yol_method(maker_gimme), "disp-made-gimme", A_GIMME, 0);
  g_yol_newest = nullptr;
  // 2.5 is truncated for the long, and the missing float takes its default of 0.
  EXPECT_EQ(send(g_yol_qnewobj, "disp-made", {F(2.5)}), &g_made);
  EXPECT_EQ(g_last, "- L2 F0");
  EXPECT_EQ(g_yol_newest, &g_made);

  g_yol_newest = nullptr;
  EXPECT_EQ(send(g_yol_qnewobj, "disp-made-gimme", {L(1), L(2)}), &g_made);
  EXPECT_EQ(g_last, "- disp-made-gimme 2");
  EXPECT_EQ(g_yol_newest, &g_made);

  t_atom arg = L(4);
  // newinstance reaches the same constructor by its name, with no receiver given by the caller.
  EXPECT_EQ(newinstance(gensym("disp-made"), 1, &arg), &g_made);
  EXPECT_EQ(g_last, "- L4 F0");
}

// ---- Hooks: typed wrappers and attributes ----

t_messlist g_wrapper;
t_messlist *wrapper_for(t_mclass *, t_symbol *s) { return s == gensym("direct") ? &g_wrapper : nullptr; }

t_messlist g_getter;
// Answers 1 with an entry to call, 1 with a null entry to refuse the message, or 0 when the
// selector is no attribute and the search should go on.
t_atom_long attr_lookup(t_object *, t_symbol *s, t_messlist **entry) {
  if (s == gensym("getcolor")) {
    *entry = &g_getter;
    return 1;
  }
  if (s == gensym("secret")) {  // an attribute users may not set
    *entry = nullptr;
    return 1;
  }
  return 0;
}

TEST_F(Dispatch, DirectCallEntriesUseTheClassWrapper) {
  g_wrapper = t_messlist{gensym("direct"), fn<t_atom_long>(), {A_LONG}};
  mess_settypedwrapper(wrapper_for);
  EXPECT_EQ(send(x, "direct", {L(6)}), x);
  // Removed before the checks, because the hook is global and the refusal table relies on "direct"
  // having no wrapper.
  mess_settypedwrapper(nullptr);
  EXPECT_EQ(g_last, "x L6");
  EXPECT_EQ(cap.count(), 0u);
}

TEST_F(Dispatch, AttributeMessagesComeBeforeAnything) {
  g_getter = t_messlist{gensym("getcolor"), yol_method(record_gimme), {A_GIMME}};
  mess_setattrlookup(attr_lookup);
  EXPECT_EQ(send(y, "getcolor", {}), y);
  EXPECT_EQ(g_last, "x getcolor 0");
  g_calls.clear();
  EXPECT_EQ(send(y, "secret", {L(1)}), nullptr);  // refused: no call, no report, no "anything"
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(cap.count(), 0u);

  // With this flag the class skips the attribute hook, so the selector that was just refused falls
  // through to "anything". The class is shared by the suite, hence the flag is cleared again
  // below.
  s_any->c_flags |= CLASS_FLAG_NO_ATTRIBUTE_MESSAGES;
  EXPECT_EQ(send(y, "secret", {L(1)}), y);  // now "anything" answers
  EXPECT_EQ(g_last, "x secret 1 1");
  s_any->c_flags &= ~static_cast<t_uint32>(CLASS_FLAG_NO_ATTRIBUTE_MESSAGES);
  mess_setattrlookup(nullptr);
}

// ---- Calls by selector ----

t_messlist *s_oldclass = nullptr;
// The arguments come as untyped pointer-sized words. Casting back to a signed integer restores -4
// as it was sent.
void *old_words(t_object *x, void *a, void *b) {
  g_last = "old " + std::to_string(reinterpret_cast<t_ptr_int>(a)) + " " + std::to_string(reinterpret_cast<t_ptr_int>(b));
  return x;
}
int g_freed = 0;
void old_free(t_object *) { ++g_freed; }
// Sets up the old-style class on behalf of obj_new. addmess names no class, so it has to come
// after c_new.
void old_init(t_atom_long) {
  c_new(gensym("dispold"), yol_method(old_free), sizeof(t_object), 0, 0);
  addmess(yol_method(old_words), "words", A_CANT, 0);
}

TEST_F(Dispatch, ObjectMethodPassesWordsOn) {
  t_object *o = static_cast<t_object *>(obj_new(&s_oldclass, old_init));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(object_method(o, gensym("words"), reinterpret_cast<void *>(3), reinterpret_cast<void *>(-4)), o);
  EXPECT_EQ(g_last, "old 3 -4");
  // An unknown selector answers null in silence here, unlike typedmess, which posts an error.
  EXPECT_EQ(object_method(o, gensym("nosuch")), nullptr);
  EXPECT_EQ(cap.count(), 0u);

  EXPECT_EQ(object_method(nullptr, gensym("words")), nullptr);
  EXPECT_EQ(object_method(o, nullptr), nullptr);
  EXPECT_EQ(cap.texts(POST_KIND_WARNING),
            (std::vector<std::string>{"method words called on invalid object", "trying to call NULL method"}));

  g_freed = 0;
  // "free" was never added with addmess; it reaches the function handed to c_new, which only
  // counts.
  EXPECT_EQ(object_method(o, gensym("free")), nullptr);
  EXPECT_EQ(g_freed, 1);

  // An extended-class object answers by its class's entries.
  t_object *e = static_cast<t_object *>(object_alloc(s_plain));
  EXPECT_EQ(object_method(e, gensym("classname")), gensym("disptest"));
  EXPECT_EQ(object_method(e, gensym("free")), nullptr);
}

}  // namespace
