// Per-patcher defaults and binary data in dictionaries.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "test_atoms.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_default.h"
#include "yol/ext_object.h"
#include "yol/ext_string.h"
#include "yol/ext_sysmem.h"

namespace {

// Checks that binary data survives the way to text and back, and that a default is looked up from
// a patcher through its parent to the global value. encode and decode wrap the two conversions, so
// the tests compare plain strings and byte vectors. The lookup test links Fake objects, whose
// class fake_class registers on first use. It also removes the defaults it sets, the global one
// included.
std::string encode(const std::vector<unsigned char> &bytes) {
  std::string text((bytes.size() * 8 + 5) / 6, '?');
  binarydata_encode(bytes.data(), static_cast<t_atom_long>(bytes.size()), text.data());
  return text;
}

TEST(BinaryData, EncodesSixBitsAtATimeLowBitsFirst) {
  EXPECT_EQ(encode({0, 0, 0}), "....");
  // The low six bits of 0xFF make the first character and the two left over make the second.
  EXPECT_EQ(encode({0xFF}), "+C");
  EXPECT_EQ(encode({0x61, 0x62, 0x63}), "gI1X");
}

TEST(BinaryData, RoundTripsThroughADictionary) {
  t_dictionary *d = dictionary_new();
  std::vector<unsigned char> bytes;
  // Since 37 is odd, the first 256 bytes take each value from 0 to 255 exactly once.
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<unsigned char>(i * 37 + 11));
  ASSERT_EQ(binarydata_appendtodictionary(bytes.data(), 300, gensym("blob"), gensym("raw"), d), 0);
  t_object *array = nullptr;
  ASSERT_EQ(dictionary_getatomarray(d, gensym("blob"), &array), 0);
  char *data = nullptr;
  t_atom_long count = 0;
  t_symbol *type = nullptr;
  ASSERT_EQ(atomarray_decodebinarydata(reinterpret_cast<t_atomarray *>(array), &data, &count, &type), 0);
  EXPECT_EQ(count, 300);
  EXPECT_EQ(type, gensym("raw"));
  EXPECT_EQ(std::vector<unsigned char>(data, data + count), bytes);
  sysmem_freeptr(data);
  object_free(d);
}

// Decoding an atom array [count, type, string text].
struct Decoded {
  t_yol_err err;
  std::vector<unsigned char> bytes;
};
Decoded decode(t_atom_long count, const char *text) {
  t_atom av[3];
  atom_setlong(&av[0], count);
  atom_setsym(&av[1], gensym("t"));
  t_string *s = string_new(text);
  atom_setobj(&av[2], s);
  t_atomarray *array = atomarray_new(3, av);
  char *data = nullptr;
  t_atom_long n = 0;
  t_symbol *type = nullptr;
  Decoded r{atomarray_decodebinarydata(array, &data, &n, &type), {}};
  // The bytes are copied out before the buffer is released, so the returned record has its own.
  if (data) r.bytes.assign(data, data + n);
  sysmem_freeptr(data);
  object_free(array);
  object_free(s);
  return r;
}

TEST(BinaryData, DecodesIntoTheRecordedCount) {
  EXPECT_EQ(decode(1, "+C").bytes, (std::vector<unsigned char>{0xFF}));
  // Two characters carry 12 bits: eight make 0xFF and the four left are 0, so the second byte is
  // 0x00.
  EXPECT_EQ(decode(2, "+C").bytes, (std::vector<unsigned char>{0xFF, 0x00}));
  EXPECT_EQ(decode(1, "+=").err, -1);  // outside the alphabet
  EXPECT_EQ(decode(0, "+C").err, -1);  // a count of at least 1
  t_atomarray *two = atomarray_new(0, nullptr);
  // The outputs start with non-empty values, so the null and the 0 below can only come from the
  // call.
  char *data = reinterpret_cast<char *>(1);
  t_atom_long n = 5;
  t_symbol *type = gensym("x");
  EXPECT_EQ(atomarray_decodebinarydata(two, &data, &n, &type), -1);
  EXPECT_EQ(data, nullptr);  // the outputs start empty
  EXPECT_EQ(n, 0);
  object_free(two);
}

// Patchers stand-ins: an object whose "parentpatcher" attribute names its parent.
struct Fake {
  // This is the first member, so a pointer to a Fake and a pointer to its ob hold the same
  // address.
  t_object ob;
  t_object *parent;
};
t_class *fake_class() {
  static t_class *c = [] {
    t_class *k = class_new("default_fakepatcher", yol_method(+[]() -> void * { return nullptr; }), nullptr,
                           sizeof(Fake), nullptr, 0);
    // The attribute reads the parent member by its offset, so assigning sub->parent is enough to
    // link two objects.
    class_addattr(k, attr_offset_new("parentpatcher", gensym("object"), 0, nullptr, nullptr,
                                     static_cast<t_atom_long>(offsetof(Fake, parent))));
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

TEST(PatcherDefaults, NearestPatcherThenGlobal) {
  auto *top = static_cast<Fake *>(object_alloc(fake_class()));
  auto *sub = static_cast<Fake *>(object_alloc(fake_class()));
  sub->parent = &top->ob;
  t_symbol *name = gensym("default_test_size");
  t_atom out[4];
  t_atom_long n = 0;
  EXPECT_EQ(patcher_getdefault(&sub->ob, name, &n, out), -1);  // never set

  t_atom a[2];
  atom_setlong(&a[0], 9);
  ASSERT_EQ(patcher_setdefault(PATCHER_DEFAULT_GLOBAL, name, 1, a), 0);
  ASSERT_EQ(patcher_getdefault(&sub->ob, name, &n, out), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(atom_getlong(&out[0]), 9);

  atom_setlong(&a[0], 1);
  atom_setsym(&a[1], gensym("top"));
  ASSERT_EQ(patcher_setdefault(&top->ob, name, 2, a), 0);
  ASSERT_EQ(patcher_getdefault(&sub->ob, name, &n, out), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(atom_getsym(&out[1]), gensym("top"));
  ASSERT_EQ(patcher_getdefault(nullptr, name, &n, out), 0);  // no patcher: the global value
  EXPECT_EQ(atom_getlong(&out[0]), 9);

  // A lookup from sub finds top's value, yet removal does not climb: it needs the very object the
  // value was set for.
  EXPECT_EQ(patcher_removedefault(&sub->ob, name), -1);  // only set for others
  EXPECT_EQ(patcher_removedefault(&top->ob, name), 0);
  ASSERT_EQ(patcher_getdefault(&sub->ob, name, &n, out), 0);
  EXPECT_EQ(atom_getlong(&out[0]), 9);
  EXPECT_EQ(patcher_removedefault(PATCHER_DEFAULT_GLOBAL, name), 0);
  EXPECT_EQ(patcher_getdefault(&sub->ob, name, &n, out), -1);
  // sub goes first, while the parent it points to still exists.
  object_free(sub);
  object_free(top);
}

}  // namespace
