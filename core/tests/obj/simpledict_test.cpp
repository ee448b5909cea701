/*
 * Exercises the dictionary and array calls on a dictionary that the fixture makes before each test
 * and frees after it. Values travel in atoms: dict_new and dictarray_new fill an atom,
 * dict_appendatom enters it under a key, and from then on the outer dictionary releases what it
 * refers to. The getters write their result through a pointer and return a status: 0 for success,
 * -1 for a missing key, a bad index or an atom that is no array, and -2 for a value of the wrong
 * type.
 */
#include <gtest/gtest.h>

#include "yol/ext_atom.h"
#include "yol/ext_object.h"
#include "yol/ext_simpledict.h"
#include "yol/ext_symbol.h"

namespace {

struct SimpleDictTest : ::testing::Test {
  t_linklist *d = nullptr;
  void SetUp() override {
    d = dict_new(nullptr);
    ASSERT_NE(d, nullptr);
  }
  void TearDown() override { object_free(d); }
};

TEST_F(SimpleDictTest, DuplicateKeysAppendAndFirstWins) {
  EXPECT_EQ(dict_appendlong(d, "k", 1), 1);
  // Append returns the new entry count, so the second "k" gives 2 instead of replacing the first,
  // and the lookup below still finds 1.
  EXPECT_EQ(dict_appendlong(d, "k", 2), 2);
  EXPECT_EQ(dict_getentrycount(d), 2);
  t_atom_long v = 0;
  EXPECT_EQ(dict_getlong(d, "k", &v), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(dict_getlong(d, "missing", &v), -1);
  t_atom a;
  EXPECT_EQ(dict_getatom2(d, gensym("nope"), &a), -1);
}

TEST_F(SimpleDictTest, TypedGettersConvertOrRefuse) {
  dict_appendfloat(d, "pos", 2.7);
  dict_appendfloat(d, "neg", -2.7);
  dict_appendsym(d, "s", gensym("foo"));
  dict_appendlong(d, "n", 3);
  t_atom_long l = 0;
  EXPECT_EQ(dict_getlong(d, "pos", &l), 0);
  // The fraction is dropped toward zero: 2.7 gives 2 and -2.7 gives -2, where rounding down would
  // give -3.
  EXPECT_EQ(l, 2);
  EXPECT_EQ(dict_getlong(d, "neg", &l), 0);
  EXPECT_EQ(l, -2);
  EXPECT_EQ(dict_getlong(d, "s", &l), -2);
  double f = 0;
  EXPECT_EQ(dict_getfloat(d, "n", &f), 0);
  EXPECT_DOUBLE_EQ(f, 3.0);
  EXPECT_EQ(dict_getfloat(d, "s", &f), -2);
  t_symbol *s = nullptr;
  EXPECT_EQ(dict_getsym(d, "s", &s), 0);
  EXPECT_EQ(s, gensym("foo"));
  EXPECT_EQ(dict_getsym(d, "n", &s), -2);
  EXPECT_EQ(dict_getsym(d, "x", &s), -1);
}

TEST_F(SimpleDictTest, ArrayGrowthClearsNewAtoms) {
  t_atom arr;
  ASSERT_NE(dictarray_new(0, nullptr, &arr), nullptr);
  t_atom_long n = -1;
  EXPECT_EQ(dictarray_getlength(&arr, &n), 0);
  EXPECT_EQ(n, 0);
  // Writing index 5 of an empty array makes its length 6. Slots 0 to 4 then have type 0, so
  // reading slot 0 as a long gives -2, while index 6 gives -1.
  dictarray_setlong(&arr, 5, 42);
  EXPECT_EQ(dictarray_getlength(&arr, &n), 0);
  EXPECT_EQ(n, 6);
  t_atom_long v = 0;
  EXPECT_EQ(dictarray_getlong(&arr, 5, &v), 0);
  EXPECT_EQ(v, 42);
  for (t_atom_long i = 0; i < 5; i++) EXPECT_EQ(dictarray_gettype(&arr, i), 0) << i;
  t_atom a;
  EXPECT_EQ(dictarray_getatom(&arr, -1, &a), -1);
  EXPECT_EQ(dictarray_getatom(&arr, 6, &a), -1);
  EXPECT_EQ(dictarray_getlong(&arr, 0, &v), -2);
  dictarray_setsym(&arr, 1, gensym("x"));
  t_symbol *s = nullptr;
  EXPECT_EQ(dictarray_getsym(&arr, 1, &s), 0);
  EXPECT_EQ(s, gensym("x"));
  dict_appendatom(d, "arr", &arr);  // the dictionary frees it
  EXPECT_EQ(dict_entryisarray(d, gensym("arr")), 1);
  EXPECT_EQ(dict_entryisdict(d, gensym("arr")), 0);
}

TEST_F(SimpleDictTest, NewArrayCopiesOrClearsAtoms) {
  t_atom src[2];
  atom_setlong(src, 7);
  atom_setfloat(src + 1, 1.5);
  t_atom arr;
  ASSERT_NE(dictarray_new(2, src, &arr), nullptr);
  double f = 0;
  EXPECT_EQ(dictarray_getfloat(&arr, 1, &f), 0);
  EXPECT_DOUBLE_EQ(f, 1.5);
  EXPECT_EQ(dictarray_getfloat(&arr, 0, &f), 0);
  EXPECT_DOUBLE_EQ(f, 7.0);
  dict_appendatom(d, "a", &arr);
  t_atom blank;
  ASSERT_NE(dictarray_new(3, nullptr, &blank), nullptr);
  for (t_atom_long i = 0; i < 3; i++) EXPECT_EQ(dictarray_gettype(&blank, i), 0);
  dict_appendatom(d, "b", &blank);
}

TEST_F(SimpleDictTest, NonArrayAtomsAreRefused) {
  t_atom num;
  atom_setlong(&num, 3);
  t_atom_long n = 0;
  EXPECT_EQ(dictarray_getlength(&num, &n), -1);
  dictarray_setlong(&num, 0, 9);  // ignored
  EXPECT_EQ(atom_getlong(&num), 3);
  t_atom list;
  atom_setobj(&list, d);
  // A dictionary is an object as well, but the array calls still refuse it.
  EXPECT_EQ(dictarray_gettype(&list, 0), 0);
  t_atom a;
  EXPECT_EQ(dictarray_getatom(&list, 0, &a), -1);
}

TEST_F(SimpleDictTest, FreeingReleasesNestedValues) {
  // Run under the sanitizers: the nested dictionary, the array and the objects in the array must
  // all be released with the outer dictionary.
  t_atom inner;
  t_linklist *sub = dict_new(&inner);
  ASSERT_NE(sub, nullptr);
  dict_appendlong(sub, "x", 1);
  dict_appendatom(d, "sub", &inner);
  EXPECT_EQ(dict_entryisdict(d, gensym("sub")), 1);
  EXPECT_EQ(dict_entryisarray(d, gensym("sub")), 0);

  t_atom arr;
  ASSERT_NE(dictarray_new(0, nullptr, &arr), nullptr);
  t_atom held;
  dict_new(&held);
  // Setting index 2 first grows the array to three slots, so slot 0 can take the inner array
  // afterwards.
  dictarray_setatom(&arr, 2, &held);
  t_atom inner_arr;
  dictarray_new(1, nullptr, &inner_arr);
  dictarray_setatom(&arr, 0, &inner_arr);
  dict_appendatom(d, "arr", &arr);
  // Just the top-level entries "sub" and "arr" count, not the "x" inside "sub".
  EXPECT_EQ(dict_getentrycount(d), 2);
}

}  // namespace
