// The string object: its text, the value calls, cloning, and the atom utilities seeing it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "obj/dataclasses_internal.h"
#include "test_atoms.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_string.h"
#include "yol/ext_sysmem.h"

using yoltest::L;
using yoltest::O;
using yoltest::S;

TEST(StringObject, NewCopiesAndNullGivesNoText) {
  char buf[] = "hello";
  t_string *x = string_new(buf);
  ASSERT_NE(x, nullptr);
  // Changing the source buffer after the call shows whether the object kept its own copy of the
  // text.
  buf[0] = 'j';
  EXPECT_STREQ(string_getptr(x), "hello");
  EXPECT_EQ(object_classname(x), gensym("string"));
  object_free(x);

  t_string *n = string_new(nullptr);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(string_getptr(n), nullptr);
  object_free(n);
}

TEST(StringObject, GetValueText) {
  t_string *x = string_new("abc");
  // The size is the room in the buffer including the terminator: 2 leaves space for "a", 1 for
  // nothing but the zero, and 4 holds "abc" exactly.
  struct {
    t_atom_long size;
    const char *expect;
  } const cases[] = {{2, "a"}, {1, ""}, {4, "abc"}, {10, "abc"}};
  for (const auto &c : cases) {
    char buf[16];
    // The filler leaves no zero in the buffer, so the call itself must write the terminator.
    std::memset(buf, 'z', sizeof buf);
    t_atom_long size = c.size;
    char *p = buf;
    EXPECT_EQ(string_getvaluetext(x, &size, &p), 0);
    EXPECT_STREQ(buf, c.expect) << c.size;
  }
  // With size 0 and a null pointer the call allocates the text and reports 4 bytes, three
  // characters and the terminator. The caller must free it.
  t_atom_long size = 0;
  char *p = nullptr;
  ASSERT_EQ(string_getvaluetext(x, &size, &p), 0);
  EXPECT_EQ(size, 4);
  EXPECT_STREQ(p, "abc");
  sysmem_freeptr(p);
  EXPECT_EQ(string_getvaluetext(x, nullptr, &p), -1);
  object_free(x);
}

TEST(StringObject, SetCalls) {
  t_string *x = string_new("old");
  EXPECT_EQ(string_setvaluetext(x, "new"), 0);
  EXPECT_STREQ(string_getptr(x), "new");
  // The block comes from sysmem_newptr because the string object takes it over, so the test must
  // not free it. Five bytes hold "mine" and its terminator.
  auto *block = static_cast<char *>(sysmem_newptr(5));
  std::strcpy(block, "mine");
  string_setptr(x, block);
  EXPECT_EQ(string_getptr(x), block);  // taken over, not copied
  string_setptr(x, block);             // the same block again is kept, not freed
  EXPECT_STREQ(string_getptr(x), "mine");
  EXPECT_EQ(string_setvaluetext(x, nullptr), 0);
  EXPECT_EQ(string_getptr(x), nullptr);
  object_free(x);
}

TEST(StringObject, ValueOfRoundTrip) {
  t_string *x = string_new("foo 12 bar");
  t_atom_long n = 0;
  t_atom *av = nullptr;
  // The text is split at spaces into atoms, and "12" becomes a long rather than a symbol. The atom
  // array belongs to the caller.
  ASSERT_EQ(string_getvalueof(x, &n, &av), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(av[0].a_w.w_sym, gensym("foo"));
  EXPECT_EQ(av[1].a_type, A_LONG);
  EXPECT_EQ(av[1].a_w.w_long, 12);
  sysmem_freeptr(av);

  t_atom a[] = {S("x"), L(7)};
  EXPECT_EQ(string_setvalueof(x, 2, a), 0);
  EXPECT_STREQ(string_getptr(x), "x 7");
  // Through the kernel's value calls.
  n = 0;
  // Clearing both outputs keeps the call from seeing the array that was freed above.
  av = nullptr;
  EXPECT_EQ(object_getvalueof(&x->ob, &n, &av), 0);
  EXPECT_EQ(n, 2);
  sysmem_freeptr(av);
  object_free(x);
}

TEST(StringObject, CloneOwnsItsText) {
  t_string *x = string_new("text");
  auto *y = static_cast<t_string *>(object_clone(&x->ob));
  ASSERT_NE(y, nullptr);
  EXPECT_NE(y->text, x->text);
  EXPECT_STREQ(string_getptr(y), "text");
  object_free(x);  // the clone's text survives
  EXPECT_STREQ(string_getptr(y), "text");
  object_free(y);
}

TEST(StringObject, ByNameAndAtomsSeeIt) {
  // The class is set up first because object_new looks it up by name.
  string_init();
  auto *x = static_cast<t_string *>(object_new(CLASS_NOBOX, gensym("string"), "named"));
  ASSERT_NE(x, nullptr);
  EXPECT_STREQ(static_cast<const char *>(object_method(x, gensym("getptr"))), "named");
  object_method(x, gensym("setvaluetext"), "other");
  EXPECT_STREQ(string_getptr(x), "other");
  t_atom a = O(x);
  EXPECT_EQ(atomisstring(&a), 1);
  object_free(x);
}
