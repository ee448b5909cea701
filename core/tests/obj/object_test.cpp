// Object allocation and the header, the order of freeobject, and kernel classes built from C code.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

using yoltest::ConsoleCapture;

// Any function as a method (methods are called through the type they are written with).
template <typename F>
method M(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

struct t_box3 {
  t_object ob;
  t_atom_long a, b, c;
};

struct t_tiny {
  t_messlist *o_messlist;
  t_ptr_uint o_magic;
  t_atom_long a, b;
};

// ---- allocation ----

TEST(Object, AllocWritesHeaderAndZeroesUnlessAsked) {
  t_mclass *c = class_new_least("obj_alloc", nullptr, nullptr, sizeof(t_box3), nullptr, 0);
  t_mclass *nz = class_new_least("obj_alloc_nz", nullptr, nullptr, sizeof(t_box3), nullptr, 0);
  t_mclass *tiny = class_new_least("obj_alloc_tiny", nullptr, nullptr, sizeof(t_tiny), nullptr, 0);
  ASSERT_TRUE(c && nz && tiny);
  nz->c_flags |= CLASS_FLAG_NO_ZERO;
  tiny->c_tiny = 1;

  // Fill the heap's next block of this size with a pattern, so that zeroing is seen.
  void *dirty = sysmem_newptr(sizeof(t_box3));
  std::memset(dirty, 0x5A, sizeof(t_box3));
  sysmem_freeptr(dirty);
  t_box3 *x = static_cast<t_box3 *>(object_alloc(c));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->ob.o_messlist, &c->c_messlist[1]);
  EXPECT_EQ(x->ob.o_magic, OB_MAGIC);
  EXPECT_EQ(x->ob.o_inlet, nullptr);
  EXPECT_EQ(x->ob.o_outlet, nullptr);
  EXPECT_EQ(x->a | x->b | x->c, 0);
  EXPECT_EQ(ob_class(&x->ob), c);
  EXPECT_EQ(object_classname(x), gensym("obj_alloc"));

  t_box3 *y = static_cast<t_box3 *>(object_alloc(nz));
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->ob.o_magic, OB_MAGIC);
  EXPECT_EQ(y->ob.o_inlet, nullptr);  // the header is written all the same

  // A short header stops after the magic word: the class's data starts right there.
  t_tiny *t = static_cast<t_tiny *>(object_alloc(tiny));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->o_magic, OB_MAGIC);
  EXPECT_EQ(t->a | t->b, 0);

  EXPECT_EQ(object_alloc(nullptr), nullptr);
  EXPECT_EQ(object_free(x), 0);
  EXPECT_EQ(object_free(y), 0);
  EXPECT_EQ(object_free(t), 0);
}

TEST(Object, NullAndBadObjectsAreRefusedWithoutTouchingThem) {
  EXPECT_EQ(object_free(nullptr), YOL_ERR_INVALID_PTR);
  t_object headless{};
  EXPECT_EQ(object_free(&headless), YOL_ERR_INVALID_PTR);
  EXPECT_EQ(object_classname(nullptr), ps_);
  EXPECT_EQ(object_classname(&headless), ps_);

  ConsoleCapture cap;
  t_messlist list[2] = {};
  t_object fake{&list[1], 0x12345678u, nullptr, nullptr};
  t_object before = fake;
  freeobject(&fake);
  freeobject(nullptr);
  char expect[64];
  std::snprintf(expect, sizeof(expect), "freeobject: %" PRIxPTR ": bad object", reinterpret_cast<uintptr_t>(&fake));
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{expect, "freeobject: 0: bad object"}));
  EXPECT_EQ(std::memcmp(&fake, &before, sizeof(fake)), 0);
}

// ---- the order of freeobject ----

std::vector<std::string> g_log;
t_atom_long g_holders = 0;  // further registrations that keep the object alive

std::string state(const char *step) {
  short lockout = lockout_set(1);
  lockout_set(lockout);
  return std::string(step) + (lockout ? "+L" : "") + (within_freeobject() ? "+F" : "");
}

t_atom_long h_unregister(t_object *) {
  g_log.push_back(state("unregister"));
  if (g_holders > 0) {
    --g_holders;
    return 1;
  }
  return 0;
}
void h_obex(t_object *) { g_log.push_back(state("obex")); }
void h_purge(t_object *) { g_log.push_back(state("purge")); }
void h_enter() { g_log.push_back(state("enter")); }
void h_leave() { g_log.push_back(state("leave")); }
void owner_free(t_box3 *) { g_log.push_back(state("free")); }

// Stand-ins for outlets and inlets: each unlinks itself from its owner when freed, as the real
// ones do.
struct t_link {
  t_object ob;
  t_object *owner;
  t_link *next;
  int outlet;  // 1: an outlet, 0: an inlet
  int unlink;  // 0: forgets to unlink itself
};
void link_free(t_link *l) {
  g_log.push_back(std::string(l->outlet ? "outlet" : "inlet") + std::to_string(l->unlink));
  if (!l->unlink) return;
  if (l->outlet)
    l->owner->o_outlet = reinterpret_cast<struct outlet *>(l->next);
  else
    l->owner->o_inlet = reinterpret_cast<struct inlet *>(l->next);
}

class FreeOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    freeobject_gethooks(&saved_);
    t_freeobject_hooks h{h_unregister, h_obex, h_purge, h_enter, h_leave};
    freeobject_sethooks(&h);
    g_log.clear();
    g_holders = 0;
    if (!s_owner) {
      s_owner = class_new_least("obj_owner", nullptr, M(owner_free), sizeof(t_box3), nullptr, 0);
      s_purging = class_new_least("obj_purging", nullptr, M(owner_free), sizeof(t_box3), nullptr, 0);
      s_purging->c_flags |= CLASS_FLAG_PURGE;
      s_tinyc = class_new_least("obj_tinyfree", nullptr, M(owner_free), sizeof(t_tiny), nullptr, 0);
      s_tinyc->c_tiny = 1;
      s_link = class_new_least("obj_link", nullptr, M(link_free), sizeof(t_link), nullptr, 0);
    }
  }
  void TearDown() override { freeobject_sethooks(&saved_); }

  t_link *add_link(t_object *owner, int outlet, int unlink = 1) {
    t_link *l = static_cast<t_link *>(object_alloc(s_link));
    l->owner = owner;
    l->outlet = outlet;
    l->unlink = unlink;
    if (outlet) {
      l->next = reinterpret_cast<t_link *>(owner->o_outlet);
      owner->o_outlet = reinterpret_cast<struct outlet *>(l);
    } else {
      l->next = reinterpret_cast<t_link *>(owner->o_inlet);
      owner->o_inlet = reinterpret_cast<struct inlet *>(l);
    }
    return l;
  }

  t_freeobject_hooks saved_{};
  static t_mclass *s_owner, *s_purging, *s_tinyc, *s_link;
};
t_mclass *FreeOrder::s_owner = nullptr;
t_mclass *FreeOrder::s_purging = nullptr;
t_mclass *FreeOrder::s_tinyc = nullptr;
t_mclass *FreeOrder::s_link = nullptr;

TEST_F(FreeOrder, StepsRunInOrderUnderLockoutAndRegion) {
  short old = lockout_set(0);
  t_object *x = static_cast<t_object *>(object_alloc(s_purging));
  add_link(x, 0);
  add_link(x, 0);
  add_link(x, 1);
  add_link(x, 1);
  freeobject(x);
  // Each outlet and inlet is itself freed through freeobject: enter, unregister, its free
  // function (outletN/inletN), obex, leave.
  std::vector<std::string> expect = {"enter+L+F", "unregister+L+F", "free+L+F", "obex+L+F", "purge+L+F", "leave+L+F"};
  for (const char *l : {"outlet1", "outlet1", "inlet1", "inlet1"}) {
    for (const char *s : {"enter+L+F", "unregister+L+F"}) expect.push_back(s);
    expect.push_back(l);
    for (const char *s : {"obex+L+F", "leave+L+F"}) expect.push_back(s);
  }
  EXPECT_EQ(g_log, expect);
  EXPECT_EQ(lockout_set(old), 0);  // restored
  EXPECT_EQ(within_freeobject(), 0);
}

TEST_F(FreeOrder, NoPurgeWithoutTheFlagAndNoExtensionsForShortHeaders) {
  t_object *x = static_cast<t_object *>(object_alloc(s_owner));
  freeobject(x);
  EXPECT_EQ(g_log, (std::vector<std::string>{"enter+L+F", "unregister+L+F", "free+L+F", "obex+L+F", "leave+L+F"}));
  g_log.clear();
  t_object *t = static_cast<t_object *>(object_alloc(s_tinyc));
  freeobject(t);
  EXPECT_EQ(g_log, (std::vector<std::string>{"enter+L+F", "unregister+L+F", "free+L+F", "leave+L+F"}));
}

TEST_F(FreeOrder, AnObjectHeldTwiceOnlyDropsOneReference) {
  for (short old : {0, 1}) {
    SCOPED_TRACE(old);
    short saved = lockout_set(old);
    g_log.clear();
    t_box3 *x = static_cast<t_box3 *>(object_alloc(s_owner));
    x->a = 42;
    g_holders = 1;
    freeobject(&x->ob);
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter+L+F", "unregister+L+F", "leave+L+F"}));
    EXPECT_EQ(x->ob.o_magic, OB_MAGIC);
    EXPECT_EQ(x->a, 42);
    EXPECT_EQ(lockout_set(saved), old);
    EXPECT_EQ(within_freeobject(), 0);
    freeobject(&x->ob);  // the last holder lets go
    EXPECT_EQ(g_log.size(), 8u);
  }
}

TEST_F(FreeOrder, ALinkThatStaysInPlaceIsDroppedNotFreedAgain) {
  freeobject_sethooks(nullptr);
  ConsoleCapture cap;
  t_object *x = static_cast<t_object *>(object_alloc(s_owner));
  add_link(x, 1, 1);
  add_link(x, 1, 0);  // first outlet: never unlinks itself
  freeobject(x);
  EXPECT_EQ(g_log, (std::vector<std::string>{"free+L+F", "outlet0"}));
  EXPECT_EQ(cap.texts(POST_KIND_BUG), (std::vector<std::string>{"freeobject: outlet was not unlinked from its owner"}));
}

// ---- kernel classes built from C code ----

void *k_new() { return nullptr; }
void *k_m() { return nullptr; }

TEST(KernelClass, ShapeOfANewClassAndItsMethods) {
  t_mclass *c = class_new_least("kc_shape", M(k_new), nullptr, sizeof(t_box3), nullptr,
                                A_LONG, A_LONG, A_LONG, A_LONG, A_LONG, A_LONG, A_LONG, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->c_sym, gensym("kc_shape"));
  EXPECT_EQ(c->c_filename, gensym("kc_shape"));
  EXPECT_EQ(c->c_messcount, 3);
  EXPECT_EQ(class_entry_tag(c), CLASS_TAG_OBEX);
  EXPECT_EQ(c->c_messlist[0].m_sym, reinterpret_cast<t_symbol *>(c));
  EXPECT_EQ(c->c_messlist[1].m_sym, gensym("classname"));
  EXPECT_EQ(c->c_messlist[1].m_fun, M(object_classname));
  EXPECT_EQ(c->c_messlist[1].m_type[0], A_CANT);
  EXPECT_EQ(c->c_messlist[2].m_sym, nullptr);
  // The constructor entry keeps at most six codes.
  ASSERT_NE(c->c_newmess, nullptr);
  EXPECT_EQ(c->c_newmess->m_sym, c->c_sym);
  EXPECT_EQ(c->c_newmess->m_type[5], A_LONG);
  EXPECT_EQ(c->c_newmess->m_type[6], 0);

  for (const char *sel : {"one", "two", "three"}) class_addmethod_least(c, M(k_m), sel, A_CANT, 0);
  class_addmethod_least(c, M(k_m), "many", A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT,
                        A_FLOAT, A_FLOAT, 0);
  EXPECT_EQ(c->c_messcount, 7);
  EXPECT_EQ(c->c_messlist[2].m_sym, gensym("one"));
  EXPECT_EQ(c->c_messlist[3].m_sym, gensym("two"));
  EXPECT_EQ(c->c_messlist[4].m_sym, gensym("three"));
  EXPECT_EQ(c->c_messlist[5].m_type[6], A_FLOAT);  // seven codes kept, then 0
  EXPECT_EQ(c->c_messlist[5].m_type[7], 0);
  EXPECT_EQ(c->c_messlist[6].m_sym, nullptr);
  EXPECT_EQ(class_addmethod_least(nullptr, nullptr, "x", 0), YOL_ERR_INVALID_PTR);

  // Registered in "box", it becomes a box class with "sendbox".
  EXPECT_EQ(class_register_least(gensym("box"), c), 0);
  EXPECT_TRUE(c->c_flags & CLASS_FLAG_BOX);
  EXPECT_EQ(c->c_messlist[6].m_sym, gensym("sendbox"));
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("kc_shape.ylo")), c);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("kc_shape.YLO")), c);
  EXPECT_EQ(class_findbyname(gensym("box"), nullptr), nullptr);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("kc_shape.ylox")), nullptr);
}

TEST(KernelClass, BadArgumentsAreReported) {
  ConsoleCapture cap;
  EXPECT_EQ(class_new_least("kc_small", nullptr, nullptr, 8, nullptr, 0), nullptr);
  EXPECT_EQ(class_new_least("kc_huge", nullptr, nullptr, 40000, nullptr, 0), nullptr);
  EXPECT_EQ(class_new_least(nullptr, nullptr, nullptr, sizeof(t_box3), nullptr, 0), nullptr);
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 3u);
  EXPECT_EQ(class_register_least(nullptr, nullptr), YOL_ERR_INVALID_PTR);
}

}  // namespace
