// Attribute objects with an initial value, attributes of attributes (disabled, invisible, local
// copies of class attributes) and freezing attribute values.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/attr_internal.h"
#include "obj/obex_internal.h"
#include "test_atoms.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

using yoltest::ConsoleCapture;
using yoltest::L;
using yoltest::S;

// Runs the attribute calls against two objects of one small class, so that a change made through
// one object can be checked for staying away from the other and from the class. The fixture wraps
// the notify hook, which lets a test compare the list of messages its calls sent. The class is
// built once and shared by the tests, while the two objects and the list of notes are new for
// each. Values are mostly set and read through the attribute calls, and once straight from the
// struct to show that both reach the same memory.
struct t_thing {
  t_object ob;
  t_atom_long a;
  t_atom_long b;
};

// The static is filled on the first call, so the class gets its attributes once. Whatever a test
// adds to the class itself stays there for the tests that run after it in the same process.
t_class *thing_class() {
  static t_class *c = [] {
    t_class *k = class_new("af_thing", nullptr, nullptr, sizeof(t_thing), nullptr, 0);
    class_addattr(k, attr_offset_new("a", gensym("long"), 0, nullptr, nullptr, offsetof(t_thing, a)));
    class_addattr(k, attr_offset_new("b", gensym("long"), 0, nullptr, nullptr, offsetof(t_thing, b)));
    return k;
  }();
  return c;
}

std::vector<std::string> g_notes;
t_yol_err (*g_prev_notify)(t_object *, t_symbol *, void *) = nullptr;
// Leaves attr_modified out, so that setting values between the calls under test does not show up
// in the compared lists. The message still goes on to the hook that was there before, and its
// answer is passed back.
t_yol_err record_notify(t_object *x, t_symbol *msg, void *data) {
  if (std::string(msg->s_name) != "attr_modified") g_notes.push_back(msg->s_name);
  return g_prev_notify ? g_prev_notify(x, msg, data) : 0;
}

struct AttrFreeze : ::testing::Test {
  static void SetUpTestSuite() {
    attr_init();
    attrargs_init();
  }
  void SetUp() override {
    t_obex_hooks h;
    obex_gethooks(&h);
    // Saved before notify is replaced. If TearDown did not put this copy back, the next SetUp
    // would take record_notify for the previous hook and it would then call itself without end.
    saved = h;
    g_prev_notify = h.notify;
    h.notify = record_notify;
    obex_sethooks(&h);
    g_notes.clear();
    x = static_cast<t_object *>(object_alloc(thing_class()));
    y = static_cast<t_object *>(object_alloc(thing_class()));
  }
  void TearDown() override {
    // The objects go while record_notify is still installed. Notes sent by freeing them do no
    // harm, since SetUp clears the list.
    object_free(x);
    object_free(y);
    obex_sethooks(&saved);
  }
  t_obex_hooks saved{};
  t_object *x = nullptr;
  t_object *y = nullptr;
};

// Copies the values out, so the result stays good after the caller frees av.
std::vector<t_atom_long> longs(t_atom_long ac, const t_atom *av) {
  std::vector<t_atom_long> v;
  for (t_atom_long i = 0; i < ac; ++i) v.push_back(atom_getlong(&av[i]));
  return v;
}

TEST_F(AttrFreeze, NewAtomsGivesTheInitialValue) {
  t_atom v[3] = {L(4), L(5), L(6)};
  t_object *attr = attribute_new_atoms("n", gensym("long"), 0, 3, v);
  ASSERT_NE(attr, nullptr);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // With a count of 0 and a null pointer going in, the getter supplies the memory, and the test
  // has to free it with sysmem_freeptr.
  ASSERT_EQ(object_method(attr, gensym("get"), nullptr, &ac, &av), nullptr);
  EXPECT_EQ(longs(ac, av), (std::vector<t_atom_long>{4, 5, 6}));
  sysmem_freeptr(av);
  object_free(attr);

  // No atoms are given here, yet the value read back has one atom rather than none.
  attr = attribute_new_atoms("s", gensym("symbol"), 0, 0, nullptr);
  ASSERT_NE(attr, nullptr);
  ac = 0;
  av = nullptr;
  object_method(attr, gensym("get"), nullptr, &ac, &av);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getsym(av), gensym(""));
  sysmem_freeptr(av);
  object_free(attr);
}

TEST_F(AttrFreeze, ParsedInitialValueAndFailedAdds) {
  ASSERT_EQ(object_addattr_parse(x, "p", gensym("long"), 0, "1 2 3"), 0);
  t_atom_long out[4] = {};
  // The answer is the number of values the attribute holds, 3, not the room offered, 4.
  EXPECT_EQ(object_attr_getlong_array(x, gensym("p"), 4, out), 3);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(object_attr_getlong(y, gensym("p")), 0);  // an instance attribute of x only
  // Adding to a missing attribute fails (and the new attribute is not leaked).
  t_atom v = L(1);
  ConsoleCapture cap;
  // The posted text names object_attr_enforcelocal: a sub-attribute is added to the object's own
  // copy of an attribute, and here there is nothing to copy. The failure code is -1, while a null
  // class below gives -2.
  EXPECT_EQ(object_attr_addattr_atoms(x, "nosuch", "label", gensym("long"), 0, 1, &v), -1);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR),
            (std::vector<std::string>{"object_attr_enforcelocal: could not enforce nosuch in af_thing"}));
  EXPECT_EQ(class_addattr_atoms(nullptr, "q", gensym("long"), 0, 1, &v), -2);
}

// The initial value parsed from a text is the same whether the text was parsed before or not: a
// text given again from the same place, a reused buffer holding another text, and a local name
// ("---") that stands for another symbol once the context changes.
TEST_F(AttrFreeze, ParsedTextsGiveTheirOwnAtomsEveryTime) {
  // The value as "type:value" words, symbols by their own names.
  auto parsed = [](const char *text) {
    // Each call builds an attribute of its own and frees it again, so a repeated text cannot get
    // its value from an earlier attribute.
    t_object *attr = attribute_new_parse("pt", gensym("atom"), 0, text);
    t_atom_long n = 0;
    t_atom *av = nullptr;
    object_method(attr, gensym("get"), nullptr, &n, &av);
    std::string out;
    for (t_atom_long i = 0; i < n; ++i) {
      char word[96];
      if (atom_gettype(av + i) == A_SYM)
        std::snprintf(word, sizeof word, "s:%s ", atom_getsym(av + i)->s_name);
      else if (atom_gettype(av + i) == A_FLOAT)
        std::snprintf(word, sizeof word, "f:%g ", atom_getfloat(av + i));
      else
        std::snprintf(word, sizeof word, "%d:%ld ", atom_gettype(av + i), static_cast<long>(atom_getlong(av + i)));
      out += word;
    }
    if (av) sysmem_freeptr(av);
    object_free(attr);
    return out;
  };
  EXPECT_EQ(parsed("1 2.5 label"), "1:1 f:2.5 s:label ");
  EXPECT_EQ(parsed("1 2.5 label"), "1:1 f:2.5 s:label ");
  char buffer[32] = "7 seven";
  EXPECT_EQ(parsed(buffer), "1:7 s:seven ");
  // The address stays the same and only the contents change. A result remembered by address alone
  // would give "1:7 s:seven " again.
  std::snprintf(buffer, sizeof buffer, "%s", "8 eight 8.5");
  EXPECT_EQ(parsed(buffer), "1:8 s:eight f:8.5 ");
  EXPECT_EQ(parsed(""), "");

  // Keeps the former setting so that it can be put back once both texts are parsed.
  const short used = utils_usecontext(1);
  utils_setcontext(nullptr, 11);
  // In context 11 the three dashes become 011 and in context 12 they become 012. Reusing the atoms
  // of the first parse would give 011x both times.
  const std::string in11 = parsed("---x 1");
  utils_setcontext(nullptr, 12);
  const std::string in12 = parsed("---x 1");
  utils_usecontext(used);
  EXPECT_EQ(in11, "s:011x 1:1 ");
  EXPECT_EQ(in12, "s:012x 1:1 ");
}

TEST_F(AttrFreeze, DisabledMakesOneLocalCopy) {
  t_object *cls_attr = object_attr_get(x, gensym("a"));
  EXPECT_EQ(object_attr_setdisabled(x, gensym("a"), 1), 0);
  t_object *local = object_attr_get(x, gensym("a"));
  // The first change gives x an attribute object of its own, so the pointer no longer matches the
  // class's.
  EXPECT_NE(local, cls_attr);
  EXPECT_EQ(object_attr_attr_getlong(x, gensym("a"), gensym("disabled")), 1);
  EXPECT_EQ(object_attr_setdisabled(x, gensym("a"), 0), 0);
  EXPECT_EQ(object_attr_get(x, gensym("a")), local);  // not cloned again
  EXPECT_EQ(object_attr_attr_getlong(x, gensym("a"), gensym("disabled")), 0);
  // Other instances still see the class attribute, without the sub-attribute.
  EXPECT_EQ(object_attr_get(y, gensym("a")), cls_attr);
  EXPECT_EQ(object_attr_attr_get(y, gensym("a"), gensym("disabled")), nullptr);
  EXPECT_EQ(object_attr_setinvisible(x, gensym("a"), 1), 0);
  EXPECT_EQ(object_attr_attr_getlong(x, gensym("a"), gensym("invisible")), 1);
  EXPECT_EQ(object_attr_setdisabled(x, gensym("nosuch"), 1), -1);
  // Three of the four calls are listed: the one on the missing attribute failed and sent nothing.
  EXPECT_EQ(g_notes, (std::vector<std::string>{"attr_setdisabled", "attr_setdisabled", "attr_setinvisible"}));
  // The local copy still reaches the object's data.
  object_attr_setlong(x, gensym("a"), 9);
  EXPECT_EQ(reinterpret_cast<t_thing *>(x)->a, 9);
}

TEST_F(AttrFreeze, UnfreezingNeverFrozenFailsAndAddsNothing) {
  EXPECT_EQ(object_attr_freeze(x, gensym("a"), 0), -1);
  // Both objects answer with the same pointer, which shows that the failed call left no local copy
  // behind in x.
  EXPECT_EQ(object_attr_get(x, gensym("a")), object_attr_get(y, gensym("a")));  // still the class's
  EXPECT_EQ(object_attr_attr_get(x, gensym("a"), gensym("frozen")), nullptr);
  EXPECT_EQ(object_attr_freeze(x, gensym("nosuch"), 1), -1);
  EXPECT_TRUE(g_notes.empty());
}

TEST_F(AttrFreeze, FrozenValueIsKeptAndCopiedBack) {
  object_attr_setlong(x, gensym("a"), 3);
  ASSERT_EQ(object_attr_freeze(x, gensym("a"), 1), 0);
  // Setting a frozen attribute is not refused. It changes the live value to 8, and the captured 3
  // stays as it was.
  object_attr_setlong(x, gensym("a"), 8);

  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // The 1 asks for the frozen value, so the result is 3 although the live value is 8.
  ASSERT_EQ(object_attr_getvalueof_frozen(x, gensym("a"), 1, &ac, &av), 0);
  EXPECT_EQ(longs(ac, av), (std::vector<t_atom_long>{3}));
  sysmem_freeptr(av);

  EXPECT_EQ(object_attr_copyfrozenvalue(x, gensym("a")), 0);
  EXPECT_EQ(object_attr_getlong(x, gensym("a")), 3);

  // Unfrozen: only the live value, and nothing to copy back.
  object_attr_setlong(x, gensym("a"), 5);
  ASSERT_EQ(object_attr_freeze(x, gensym("a"), 0), 0);
  // av still holds the address freed above and ac still holds 1, so both are cleared before they
  // are passed in again.
  ac = 0;
  av = nullptr;
  EXPECT_EQ(object_attr_getvalueof_frozen(x, gensym("a"), 1, &ac, &av), -1);
  ASSERT_EQ(object_attr_getvalueof_frozen(x, gensym("a"), 0, &ac, &av), 0);
  EXPECT_EQ(longs(ac, av), (std::vector<t_atom_long>{5}));
  sysmem_freeptr(av);
  EXPECT_EQ(object_attr_copyfrozenvalue(x, gensym("a")), -1);
  EXPECT_EQ(object_attr_getlong(x, gensym("a")), 5);

  // Freezing again captures the value current at that moment.
  ASSERT_EQ(object_attr_freeze(x, gensym("a"), 1), 0);
  object_attr_setlong(x, gensym("a"), 6);
  EXPECT_EQ(object_attr_copyfrozenvalue(x, gensym("a")), 0);
  EXPECT_EQ(object_attr_getlong(x, gensym("a")), 5);
  // Freezing and unfreezing send the same message: freeze, unfreeze and freeze make three. The
  // failed and successful copies back add none.
  EXPECT_EQ(g_notes, (std::vector<std::string>{"attr_freeze", "attr_freeze", "attr_freeze"}));
  // The other instance is not frozen.
  EXPECT_EQ(object_attr_getvalueof_frozen(y, gensym("a"), 1, &ac, &av), -1);
}

TEST_F(AttrFreeze, ClassAttributeOfAttribute) {
  t_atom st = S("onoff");
  // Uses b because the addition stays with the shared class. The other tests work on a and expect
  // it to have no extra sub-attributes on the class.
  EXPECT_EQ(class_attr_addattr_atoms(thing_class(), "b", "style", gensym("symbol"), 0, 1, &st), 0);
  EXPECT_NE(class_attr_attr_get(thing_class(), gensym("b"), gensym("style")), nullptr);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // y has no local copy of b, so the value is found through the class's attribute.
  ASSERT_EQ(object_attr_attr_getvalueof(y, gensym("b"), gensym("style"), &ac, &av), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getsym(av), gensym("onoff"));
  sysmem_freeptr(av);
  EXPECT_EQ(class_attr_addattr_atoms(thing_class(), "nosuch", "style", gensym("symbol"), 0, 1, &st), -1);
}

}  // namespace
