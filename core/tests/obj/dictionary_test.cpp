#include <gtest/gtest.h>

#include <cstring>

#include "yol/ext_atomarray.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_string.h"
#include "yol/ext_symbol.h"

namespace {

struct Dict : ::testing::Test {
  t_dictionary *d = nullptr;
  void SetUp() override {
    d = dictionary_new();
    ASSERT_NE(d, nullptr);
  }
  void TearDown() override { object_free(d); }
};

TEST_F(Dict, ReappendMovesKeyLastAndReplacesValue) {
  dictionary_appendlong(d, gensym("a"), 1);
  dictionary_appendlong(d, gensym("b"), 2);
  dictionary_appendlong(d, gensym("a"), 3);
  ASSERT_EQ(dictionary_getentrycount(d), 2);
  EXPECT_EQ(dictionary_keyatindex(d, 0), gensym("b"));
  EXPECT_EQ(dictionary_keyatindex(d, 1), gensym("a"));
  t_atom_long v = 0;
  EXPECT_EQ(dictionary_getlong(d, gensym("a"), &v), 0);
  EXPECT_EQ(v, 3);
}

TEST_F(Dict, TypedReadersAndDefaults) {
  dictionary_appendfloat(d, gensym("f"), 2.5);
  dictionary_appendsym(d, gensym("s"), gensym("hello"));
  dictionary_appendlong(d, gensym("l"), 7);
  double f = 0;
  EXPECT_EQ(dictionary_getfloat(d, gensym("f"), &f), 0);
  EXPECT_DOUBLE_EQ(f, 2.5);
  t_symbol *s = nullptr;
  EXPECT_EQ(dictionary_getsym(d, gensym("s"), &s), 0);
  EXPECT_EQ(s, gensym("hello"));
  EXPECT_NE(dictionary_getsym(d, gensym("l"), &s), 0);
  EXPECT_EQ(s, gensym(""));
  t_atom_long l = 0;
  EXPECT_NE(dictionary_getdeflong(d, gensym("missing"), &l, 42), 0);
  EXPECT_EQ(l, 42);
  EXPECT_NE(dictionary_getdeffloat(d, gensym("missing"), &f, 1.5), 0);
  EXPECT_DOUBLE_EQ(f, 1.5);
  EXPECT_NE(dictionary_getdefsym(d, gensym("missing"), &s, gensym("x")), 0);
  EXPECT_EQ(s, gensym("x"));
  const char *t = nullptr;
  EXPECT_NE(dictionary_getdefstring(d, gensym("missing"), &t, "dflt"), 0);
  EXPECT_STREQ(t, "dflt");
  EXPECT_EQ(dictionary_hasentry(d, gensym("l")), 1);
  EXPECT_EQ(dictionary_hasentry(d, gensym("missing")), 0);
}

TEST_F(Dict, NestedDictionaryOwnershipAndFreeModes) {
  t_dictionary *inner = dictionary_new();
  dictionary_appendlong(inner, gensym("k"), 1);
  ASSERT_EQ(dictionary_appenddictionary(d, gensym("x"), reinterpret_cast<t_object *>(inner)), 0);
  // Same object again under its own key: stays alive.
  ASSERT_EQ(dictionary_appenddictionary(d, gensym("x"), reinterpret_cast<t_object *>(inner)), 0);
  EXPECT_EQ(dictionary_entryisdictionary(d, gensym("x")), 1);
  t_object *o = nullptr;
  EXPECT_EQ(dictionary_getdictionary(d, gensym("x"), &o), 0);
  t_atom_long v = 0;
  EXPECT_EQ(dictionary_getlong(reinterpret_cast<t_dictionary *>(o), gensym("k"), &v), 0);
  EXPECT_EQ(v, 1);
  EXPECT_NE(dictionary_appenddictionary(d, gensym("y"), nullptr), 0);

  // Chuck hands the value back alive; a reference entry survives the dictionary.
  t_dictionary *kept = dictionary_new();
  dictionary_appenddictionary(d, gensym("c"), reinterpret_cast<t_object *>(kept));
  EXPECT_EQ(dictionary_chuckentry(d, gensym("c")), 0);
  EXPECT_EQ(dictionary_hasentry(d, gensym("c")), 0);
  t_dictionary *ref = dictionary_new();
  dictionary_appendobject_flags(d, gensym("r"), reinterpret_cast<t_object *>(ref), 1);
  object_free(d);
  d = dictionary_new();
  dictionary_appendlong(ref, gensym("alive"), 1);  // still usable under the sanitizer
  object_free(ref);
  object_free(kept);
}

TEST_F(Dict, AtomsAreHandedOutInPlace) {
  t_atom one;
  atom_setlong(&one, 5);
  ASSERT_EQ(dictionary_appendatoms(d, gensym("a"), 1, &one), 0);
  EXPECT_EQ(dictionary_entryisatomarray(d, gensym("a")), 1);
  t_atom_long n = 0;
  t_atom *av = nullptr, *av2 = nullptr;
  EXPECT_EQ(dictionary_getatoms(d, gensym("a"), &n, &av), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(atom_getlong(av), 5);
  t_atom def;
  EXPECT_EQ(dictionary_copydefatoms(d, gensym("a"), &n, &av2, &def), 0);
  EXPECT_EQ(av2, av);
  n = 9;
  EXPECT_NE(dictionary_getdefatoms(d, gensym("missing"), &n, &av2, &def), 0);
  EXPECT_EQ(av2, &def);
  EXPECT_EQ(n, 9);
}

TEST_F(Dict, StringValuesConvertOnTypedRead) {
  dictionary_appendstring(d, gensym("s"), "$3");
  const char *t = nullptr;
  EXPECT_EQ(dictionary_getstring(d, gensym("s"), &t), 0);
  EXPECT_STREQ(t, "$3");
  t_atom a;
  EXPECT_EQ(dictionary_getatom(d, gensym("s"), &a), 0);
  EXPECT_EQ(a.a_type, A_DOLLAR);
  EXPECT_EQ(a.a_w.w_long, 3);
  EXPECT_EQ(dictionary_entryisstring(d, gensym("s")), 0);

  dictionary_appendstring(d, gensym("w"), "two words");
  t_symbol *s = nullptr;
  EXPECT_EQ(dictionary_getsym(d, gensym("w"), &s), 0);
  EXPECT_STREQ(s->s_name, "two words");
}

TEST_F(Dict, DollarArgumentAboveNineKeepsItsNumber) {
  t_atom a;
  a.a_type = A_DOLLAR;
  a.a_w.w_long = 12;
  dictionary_appendatom(d, gensym("d"), &a);
  const char *t = nullptr;
  EXPECT_EQ(dictionary_getstring(d, gensym("d"), &t), 0);
  EXPECT_STREQ(t, "$12");
}

TEST_F(Dict, KeysAndDeletion) {
  t_atom_long n = 5;
  t_symbol **keys = reinterpret_cast<t_symbol **>(&n);
  EXPECT_EQ(dictionary_getkeys(d, &n, &keys), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(keys, nullptr);
  dictionary_appendlong(d, gensym("a"), 1);
  dictionary_appendlong(d, gensym("b"), 1);
  EXPECT_EQ(dictionary_getkeys(d, &n, &keys), 0);
  EXPECT_EQ(n, 2);
  dictionary_freekeys(d, n, keys);
  EXPECT_EQ(dictionary_deleteentry(d, gensym("a")), 0);
  EXPECT_NE(dictionary_deleteentry(d, gensym("a")), 0);
  EXPECT_EQ(dictionary_getentrycount(d), 1);
  EXPECT_EQ(dictionary_clear(d), 0);
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  EXPECT_NE(dictionary_appendatom(d, gensym("z"), nullptr), 0);
}

}  // namespace
