// The quickmap: both directions, replacement, plain-data storage and its messages.
#include <gtest/gtest.h>

#include "obj/dataclasses_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_quickmap.h"

namespace {
template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}
int g_freed = 0;
void counted_free(t_object *) { ++g_freed; }
}  // namespace

TEST(Quickmap, BothDirectionsAndMisses) {
  t_quickmap *m = quickmap_new();
  ASSERT_NE(m, nullptr);
  int a = 0, b = 0, c = 0;
  EXPECT_EQ(quickmap_add(m, &a, &b), 0);
  void *out = nullptr;
  EXPECT_EQ(quickmap_lookup_key2(m, &b, &out), 0);
  EXPECT_EQ(out, &a);
  EXPECT_EQ(quickmap_lookup_key1(m, &a, &out), 0);
  EXPECT_EQ(out, &b);
  out = &c;
  EXPECT_EQ(quickmap_lookup_key1(m, &b, &out), -1);  // b is only a key2
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(quickmap_lookup_key1(nullptr, &a, &out), -1);

  // A new mapping of key1 replaces its forward entry.
  EXPECT_EQ(quickmap_add(m, &a, &c), 0);
  EXPECT_EQ(quickmap_lookup_key1(m, &a, &out), 0);
  EXPECT_EQ(out, &c);
  EXPECT_EQ(quickmap_lookup_key2(m, &c, &out), 0);
  EXPECT_EQ(out, &a);

  quickmap_readonly(m, 1);
  EXPECT_EQ(quickmap_lookup_key2(m, &c, &out), 0);
  object_free(m);
}

TEST(Quickmap, StoredObjectsAreNeverFreed) {
  static t_class *k = class_new("qm_counted", nullptr, as_method(counted_free), sizeof(t_object), nullptr, 0);
  auto *o1 = static_cast<t_object *>(object_alloc(k));
  auto *o2 = static_cast<t_object *>(object_alloc(k));
  auto *o3 = static_cast<t_object *>(object_alloc(k));
  t_quickmap *m = quickmap_new();
  g_freed = 0;
  quickmap_add(m, o1, o2);
  quickmap_add(m, o1, o3);  // replaces o2 in the forward table
  object_free(m);
  EXPECT_EQ(g_freed, 0);
  object_free(o1);
  object_free(o2);
  object_free(o3);
  EXPECT_EQ(g_freed, 3);
}

TEST(Quickmap, ByNameAndByMessage) {
  quickmap_init();
  auto *m = static_cast<t_quickmap *>(object_new(CLASS_NOBOX, gensym("quickmap")));
  ASSERT_NE(m, nullptr);
  int a = 0, b = 0;
  object_method(m, gensym("add"), &a, &b);
  void *out = nullptr;
  object_method(m, gensym("lookup_key2"), &b, &out);
  EXPECT_EQ(out, &a);
  object_free(m);
}
