// Object allocation and the header, the order of freeobject, and kernel classes built from C code.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "obj/dictionary_internal.h"
#include "obj/mess_internal.h"
#include "obj/obex_internal.h"
#include "once_a_process.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

using yoltest::ConsoleCapture;

struct t_box3 {
  t_object ob;
  t_atom_long a, b, c;
};

struct t_tiny {
  // These two words are the whole short header. There are no inlet or outlet fields, so code that
  // handles such an object must check c_tiny before it touches them.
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
  // Both flags are set before the first allocation, since object_alloc reads them to decide what
  // to write.
  nz->c_flags |= CLASS_FLAG_NO_ZERO;
  tiny->c_tiny = 1;

  // Fill the heap's next block of this size with a pattern, so that zeroing is seen.
  void *dirty = sysmem_newptr(sizeof(t_box3));
  std::memset(dirty, 0x5A, sizeof(t_box3));
  sysmem_freeptr(dirty);
  t_box3 *x = static_cast<t_box3 *>(object_alloc(c));
  ASSERT_NE(x, nullptr);
  // The object points at entry 1 of the message list. Entry 0 holds the class pointer in its
  // m_sym, so ob_class can step back one entry from any object to find its class.
  EXPECT_EQ(x->ob.o_messlist, &c->c_messlist[1]);
  EXPECT_EQ(x->ob.o_magic, OB_MAGIC);
  EXPECT_EQ(x->ob.o_inlet, nullptr);
  EXPECT_EQ(x->ob.o_outlet, nullptr);
  EXPECT_EQ(x->a | x->b | x->c, 0);
  EXPECT_EQ(ob_class(&x->ob), c);
  EXPECT_EQ(object_classname(x), gensym("obj_alloc"));

  t_box3 *y = static_cast<t_box3 *>(object_alloc(nz));
  ASSERT_NE(y, nullptr);
  // Only the header is checked here. The data fields of a class with CLASS_FLAG_NO_ZERO have no
  // defined content after allocation.
  EXPECT_EQ(y->ob.o_magic, OB_MAGIC);
  EXPECT_EQ(y->ob.o_inlet, nullptr);  // the header is written all the same

  // A short header stops after the magic word: the class's data starts right there.
  t_tiny *t = static_cast<t_tiny *>(object_alloc(tiny));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->o_magic, OB_MAGIC);
  // In a full header these bytes would belong to the inlet and outlet fields, so a write of the
  // long header would also land here.
  EXPECT_EQ(t->a | t->b, 0);

  EXPECT_EQ(object_alloc(nullptr), nullptr);
  EXPECT_EQ(object_free(x), 0);
  EXPECT_EQ(object_free(y), 0);
  EXPECT_EQ(object_free(t), 0);
}

TEST(Object, NullAndBadObjectsAreRefusedWithoutTouchingThem) {
  EXPECT_EQ(object_free(nullptr), YOL_ERR_INVALID_PTR);
  // A header of zeros has a null message list, so there is no entry to step back from; both
  // functions have to notice this first.
  t_object headless{};
  EXPECT_EQ(object_free(&headless), YOL_ERR_INVALID_PTR);
  EXPECT_EQ(object_classname(nullptr), ps_);
  EXPECT_EQ(object_classname(&headless), ps_);

  ConsoleCapture cap;
  // Two entries, so that stepping back from entry 1 to entry 0 stays inside the array.
  t_messlist list[2] = {};
  // The message list pointer can be followed, but the magic word is not OB_MAGIC, and that alone
  // must get the object refused.
  t_object fake{&list[1], 0x12345678u, nullptr, nullptr};
  // A copy of the header from before the call; the memcmp at the end proves that not one byte of
  // it was written.
  t_object before = fake;
  freeobject(&fake);
  freeobject(nullptr);
  char expect[64];
  // PRIxPTR prints bare lowercase hex without "0x", which is why the null case reads "0".
  std::snprintf(expect, sizeof(expect), "freeobject: %" PRIxPTR ": bad object",
                reinterpret_cast<uintptr_t>(&fake));
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{expect, "freeobject: 0: bad object"}));
  EXPECT_EQ(std::memcmp(&fake, &before, sizeof(fake)), 0);
}

// ---- the order of freeobject ----

std::vector<std::string> g_log;
t_atom_long g_holders = 0;  // further registrations that keep the object alive

std::string state(const char *step) {
  // lockout_set returns the previous value, so the current one is read by setting 1 and putting
  // the old value straight back. "+L" then means the lockout was on, and "+F" that the step ran
  // inside freeobject: "free+L+F" has both.
  short lockout = lockout_set(1);
  lockout_set(lockout);
  return std::string(step) + (lockout ? "+L" : "") + (within_freeobject() ? "+F" : "");
}

// A nonzero result tells freeobject that someone still holds the object, and it must stop there.
// With g_holders at 1 the first call returns 1 and the second 0.
t_atom_long h_unregister(t_object *) {
  g_log.push_back(state("unregister"));
  if (g_holders > 0) {
    --g_holders;
    return 1;
  }
  return 0;
}
void h_obex(t_object *x) {
  g_log.push_back(state("obex"));
  // The test's hook replaces the kernel's step, so it has to do the real work too, or the tables
  // would leak.
  object_obex_free_hook(x);  // what the kernel's own step does
}
void h_purge(t_object *) { g_log.push_back(state("purge")); }
void h_enter() { g_log.push_back(state("enter")); }
void h_leave() { g_log.push_back(state("leave")); }
// Does not touch its argument, so it can also serve obj_tinyfree, whose instances have another
// layout.
void owner_free(t_box3 *) { g_log.push_back(state("free")); }

// Stand-ins for outlets and inlets: each unlinks itself from its owner when freed, as the real
// ones do.
struct t_link {
  t_object ob;
  t_object *owner;
  // What the owner's field becomes once this link has taken itself out.
  t_link *next;
  int outlet;  // 1: an outlet, 0: an inlet
  int unlink;  // 0: forgets to unlink itself
};
void link_free(t_link *l) {
  g_log.push_back(std::string(l->outlet ? "outlet" : "inlet") + std::to_string(l->unlink));
  // Leaves the owner's field pointing at this link, which is the case freeobject has to detect.
  if (!l->unlink) return;
  // Moves the owner's head on to the next link. This is right only for the first link in the list,
  // which is the one freeobject frees each time.
  if (l->outlet)
    l->owner->o_outlet = reinterpret_cast<struct outlet *>(l->next);
  else
    l->owner->o_inlet = reinterpret_cast<struct inlet *>(l->next);
}

class FreeOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    obex_init();
    // Saved before the test's hooks go in and restored in TearDown; otherwise tests of other
    // suites would go on logging here.
    freeobject_gethooks(&saved_);
    t_freeobject_hooks h{h_unregister, h_obex, h_purge, h_enter, h_leave};
    freeobject_sethooks(&h);
    g_log.clear();
    g_holders = 0;
    // The classes are static and made by the first test only. A test that changes one has to
    // change it back.
    if (!s_owner) {
      s_owner = class_new_least("obj_owner", nullptr, yol_method(owner_free), sizeof(t_box3), nullptr, 0);
      s_purging = class_new_least("obj_purging", nullptr, yol_method(owner_free), sizeof(t_box3), nullptr, 0);
      s_purging->c_flags |= CLASS_FLAG_PURGE;
      s_tinyc = class_new_least("obj_tinyfree", nullptr, yol_method(owner_free), sizeof(t_tiny), nullptr, 0);
      s_tinyc->c_tiny = 1;
      s_link = class_new_least("obj_link", nullptr, yol_method(link_free), sizeof(t_link), nullptr, 0);
    }
  }
  void TearDown() override { freeobject_sethooks(&saved_); }

  // Puts the new link at the front of its list, so the link added last is freed first.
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
  // Starts with the lockout off, so each "+L" in the log must come from freeobject itself.
  short old = lockout_set(0);
  t_object *x = static_cast<t_object *>(object_alloc(s_purging));
  add_link(x, 0);
  add_link(x, 0);
  add_link(x, 1);
  add_link(x, 1);
  freeobject(x);
  // Each outlet and inlet is itself freed through freeobject: enter, unregister, its free
  // function (outletN/inletN), obex, leave.
  std::vector<std::string> expect = {"enter+L+F", "unregister+L+F", "free+L+F",
                                     "obex+L+F",  "purge+L+F",      "leave+L+F"};
  // Two things about the order are easy to miss. The owner's leave step comes before its links are
  // freed, although the lockout and the region last until they are gone. And outlets go before
  // inlets, whatever order they were added in. The links' class has no purge flag, so they log no
  // purge step.
  for (const char *l : {"outlet1", "outlet1", "inlet1", "inlet1"}) {
    for (const char *s : {"enter+L+F", "unregister+L+F"}) expect.push_back(s);
    expect.push_back(l);
    for (const char *s : {"obex+L+F", "leave+L+F"}) expect.push_back(s);
  }
  EXPECT_EQ(g_log, expect);
  // Returns the value freeobject left behind, and in the same call puts back the one from before
  // the test.
  EXPECT_EQ(lockout_set(old), 0);  // restored
  EXPECT_EQ(within_freeobject(), 0);
}

TEST_F(FreeOrder, NoPurgeWithoutTheFlagAndNoExtensionsForShortHeaders) {
  t_object *x = static_cast<t_object *>(object_alloc(s_owner));
  freeobject(x);
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"enter+L+F", "unregister+L+F", "free+L+F", "obex+L+F", "leave+L+F"}));
  g_log.clear();
  t_object *t = static_cast<t_object *>(object_alloc(s_tinyc));
  freeobject(t);
  EXPECT_EQ(g_log, (std::vector<std::string>{"enter+L+F", "unregister+L+F", "free+L+F", "leave+L+F"}));
  // A short header that keeps its table inside the instance has one to free.
  g_log.clear();
  // Field "a" now serves as the table pointer. Any offset above 0 will do for that; with 0 a short
  // header has no table.
  s_tinyc->c_obexoffset = offsetof(t_tiny, a);
  t = static_cast<t_object *>(object_alloc(s_tinyc));
  EXPECT_NE(reinterpret_cast<t_tiny *>(t)->a, 0);  // the table made at allocation
  freeobject(t);
  // Back to 0 because the class is shared with the other tests of this fixture.
  s_tinyc->c_obexoffset = 0;
  // The obex step frees the table, itself an object (enter ... leave inside it).
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"enter+L+F", "unregister+L+F", "free+L+F", "obex+L+F", "enter+L+F",
                                      "unregister+L+F", "obex+L+F", "leave+L+F", "leave+L+F"}));
}

TEST_F(FreeOrder, AnObjectHeldTwiceOnlyDropsOneReference) {
  // Both starting values are tried to show that the lockout goes back to what it was and is not
  // simply cleared.
  for (short old : {0, 1}) {
    SCOPED_TRACE(old);
    short saved = lockout_set(old);
    g_log.clear();
    t_box3 *x = static_cast<t_box3 *>(object_alloc(s_owner));
    // A mark in the instance data: it must survive the first freeobject, which may only drop a
    // reference.
    x->a = 42;
    g_holders = 1;
    freeobject(&x->ob);
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter+L+F", "unregister+L+F", "leave+L+F"}));
    EXPECT_EQ(x->ob.o_magic, OB_MAGIC);
    EXPECT_EQ(x->a, 42);
    EXPECT_EQ(lockout_set(saved), old);
    EXPECT_EQ(within_freeobject(), 0);
    freeobject(&x->ob);  // the last holder lets go
    // Three steps from the first call and the full five from the second make 8.
    EXPECT_EQ(g_log.size(), 8u);
  }
}

TEST_F(FreeOrder, ALinkThatStaysInPlaceIsDroppedNotFreedAgain) {
  // None of the test's hooks run with null, so the log holds only the lines of the free functions.
  freeobject_sethooks(nullptr);
  ConsoleCapture cap;
  t_object *x = static_cast<t_object *>(object_alloc(s_owner));
  add_link(x, 1, 1);
  add_link(x, 1, 0);  // first outlet: never unlinks itself
  freeobject(x);
  // The link that stays put was added last, so it is at the head and is freed first. freeobject
  // finds it still there, posts the bug and drops the list with it: "outlet1" behind it is not
  // freed. Trying the head again would free the same link twice.
  EXPECT_EQ(g_log, (std::vector<std::string>{"free+L+F", "outlet0"}));
  EXPECT_EQ(cap.texts(POST_KIND_BUG),
            (std::vector<std::string>{"freeobject: outlet was not unlinked from its owner"}));
}

// ---- kernel classes built from C code ----

void *k_new() { return nullptr; }
void *k_m() { return nullptr; }

TEST(KernelClass, ShapeOfANewClassAndItsMethods) {
  YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
  // Seven type codes are passed on purpose, one more than the constructor entry keeps.
  t_mclass *c = class_new_least("kc_shape", yol_method(k_new), nullptr, sizeof(t_box3), nullptr, A_LONG, A_LONG,
                                A_LONG, A_LONG, A_LONG, A_LONG, A_LONG, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->c_sym, gensym("kc_shape"));
  EXPECT_EQ(c->c_filename, gensym("kc_shape"));
  // The count takes in entry 0 with the class pointer, "classname" and the empty entry that ends
  // the list.
  EXPECT_EQ(c->c_messcount, 3);
  EXPECT_EQ(class_entry_tag(c), CLASS_TAG_OBEX);
  EXPECT_EQ(c->c_messlist[0].m_sym, reinterpret_cast<t_symbol *>(c));
  EXPECT_EQ(c->c_messlist[1].m_sym, gensym("classname"));
  EXPECT_EQ(c->c_messlist[1].m_fun, yol_method(object_classname));
  EXPECT_EQ(c->c_messlist[1].m_type[0], A_CANT);
  EXPECT_EQ(c->c_messlist[2].m_sym, nullptr);
  // The constructor entry keeps at most six codes.
  ASSERT_NE(c->c_newmess, nullptr);
  EXPECT_EQ(c->c_newmess->m_sym, c->c_sym);
  // Index 5 holds the sixth code and index 6 the 0 that ends the list, so the seventh A_LONG was
  // dropped.
  EXPECT_EQ(c->c_newmess->m_type[5], A_LONG);
  EXPECT_EQ(c->c_newmess->m_type[6], 0);

  for (const char *sel : {"one", "two", "three"}) class_addmethod_least(c, yol_method(k_m), sel, A_CANT, 0);
  class_addmethod_least(c, yol_method(k_m), "many", A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT,
                        A_FLOAT, 0);
  // Four methods were added to the three entries. They go in before the end marker, which moves
  // from index 2 to index 6; a search stops at that marker.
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
  // A ".ylo" ending is taken off the name before the search, in upper or lower case, but only as a
  // whole ending: "kc_shape.ylox" keeps it and is not found.
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("kc_shape.ylo")), c);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("kc_shape.YLO")), c);
  EXPECT_EQ(class_findbyname(gensym("box"), nullptr), nullptr);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("kc_shape.ylox")), nullptr);
}

TEST(KernelClass, BadArgumentsAreReported) {
  ConsoleCapture cap;
  // Sizes below and above what a class may have; 8 bytes cannot even hold the header on a 64-bit
  // system.
  EXPECT_EQ(class_new_least("kc_small", nullptr, nullptr, 8, nullptr, 0), nullptr);
  EXPECT_EQ(class_new_least("kc_huge", nullptr, nullptr, 40000, nullptr, 0), nullptr);
  EXPECT_EQ(class_new_least(nullptr, nullptr, nullptr, sizeof(t_box3), nullptr, 0), nullptr);
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 3u);
  EXPECT_EQ(class_register_least(nullptr, nullptr), YOL_ERR_INVALID_PTR);
}

// ---- creation by class name ----

using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;

// Joins the atoms with single spaces, so 1, "@color" and 2 give "1 @color 2". Other atom types
// show as their number in angle brackets, and snprintf cuts text that is longer than the buffer.
std::string atoms_text(t_atom_long argc, const t_atom *argv) {
  std::string s;
  for (t_atom_long i = 0; i < argc; ++i) {
    char buf[64];
    const t_atom &a = argv[i];
    if (a.a_type == A_LONG)
      std::snprintf(buf, sizeof buf, "%d", static_cast<int>(a.a_w.w_long));
    else if (a.a_type == A_FLOAT)
      std::snprintf(buf, sizeof buf, "%g", static_cast<double>(a.a_w.w_float));
    else if (a.a_type == A_SYM)
      std::snprintf(buf, sizeof buf, "%s", a.a_w.w_sym->s_name);
    else
      std::snprintf(buf, sizeof buf, "<%d>", a.a_type);
    if (!s.empty()) s += ' ';
    s += buf;
  }
  return s;
}

// The entries of a dictionary as text, in entry order: "key: atoms" (several atoms in brackets).
std::string dict_text(t_dictionary *d) {
  std::string out;
  const t_atom_long n = dictionary_getentrycount(d);
  for (t_atom_long i = 0; i < n; ++i) {
    t_symbol *key = dictionary_keyatindex(d, i);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    dictionary_getatoms(d, key, &ac, &av);
    if (!out.empty()) out += "; ";
    out += key->s_name;
    out += ": ";
    if (ac > 1) out += '[';
    out += atoms_text(ac, av);
    if (ac > 1) out += ']';
  }
  return out;
}

// What the constructors were given.
std::vector<std::string> g_made;
struct t_made {
  t_object ob;
  t_atom_long n;
};
// Filled by Creation's SetUpTestSuite; the constructors below need them to allocate their own
// object.
t_class *s_plainctor, *s_gimmector, *s_cantctor, *s_dictctor;

// Logs the call and then allocates. It uses object_alloc, because object_new would run the
// constructor again.
void *made(t_class *c, const std::string &what) {
  g_made.push_back(what);
  return object_alloc(c);
}
// The parameters match the type codes A_LONG, A_FLOAT and A_SYM; the float arrives as a double.
// std::to_string prints six decimals, so 2.5 is logged as "2.500000".
void *plain_new(t_atom_long a, double d, t_symbol *s) {
  return made(s_plainctor, std::to_string(a) + " " + std::to_string(d) + " " + s->s_name);
}
void *gimme_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  return made(s_gimmector, std::string(s->s_name) + ": " + atoms_text(argc, argv));
}
// An A_CANT constructor gets its arguments raw, without type checks, so each has to be
// pointer-sized at the call.
void *cant_new(t_ptr_int a, t_ptr_int b) { return made(s_cantctor, "cant " + std::to_string(a + b)); }
// Atoms cannot be matched to an A_CANT constructor, so this typed wrapper is what object_new_typed
// runs instead.
void *cant_new_typed(t_atom_long a) { return made(s_cantctor, "typed " + std::to_string(a)); }
// Good for comparing pointers only: a dictionary made just for the call is already freed when
// creation returns.
t_dictionary *g_seen_dict = nullptr;
void *dict_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = object_dictionaryarg(argc, argv);
  g_seen_dict = d;
  std::string what = std::to_string(argc) + " atom(s)";
  if (d && dictionary_getentrycount(d) > 0) what += "; " + dict_text(d);
  return made(s_dictctor, what);
}
// Adds an entry of its own, so its place in the log line shows when it ran: "from" comes after the
// prototype's entries and before those of the "@" groups.
void *dict_stdargs(t_dictionary *d, t_symbol *s, t_atom_long argc, t_atom *argv) {
  g_made.push_back(std::string("stdargs ") + s->s_name + ": " + atoms_text(argc, argv));
  dictionary_appendsym(d, gensym("from"), gensym("stdargs"));
  return nullptr;
}

class Creation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    obex_init();
    s_plainctor =
        class_new("obj_plainctor", yol_method(plain_new), nullptr, sizeof(t_made), nullptr, A_LONG, A_FLOAT, A_SYM, 0);
    s_gimmector = class_new("obj_gimmector", yol_method(gimme_new), nullptr, sizeof(t_made), nullptr, A_GIMME, 0);
    s_cantctor = class_new("obj_cantctor", yol_method(cant_new), nullptr, sizeof(t_made), nullptr, A_CANT, 0);
    s_dictctor = class_new("obj_dictctor", yol_method(dict_new), nullptr, sizeof(t_made), nullptr, A_GIMME, 0);
    // The flag switches creation to the dictionary path, where the constructor gets a single atom
    // holding the dictionary, however many atoms the caller passed.
    s_dictctor->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
    class_addmethod(s_dictctor, yol_method(dict_stdargs), "stdargs", A_CANT, 0);
    class_addtypedwrapper(s_cantctor, yol_method(cant_new_typed), "new", A_LONG, 0);
    for (t_class *c : {s_plainctor, s_gimmector, s_cantctor}) class_register(CLASS_BOX, c);
    class_register(CLASS_NOBOX, s_dictctor);
  }
  void SetUp() override {
    g_made.clear();
    // The count before the test; dictionaries that creation makes and forgets to free would push
    // the later count above it.
    dicts_before_ = dictionary_instancecount();
  }
  void TearDown() override {
    for (t_object *o : made_) object_free(o);
  }
  // Passes null through without recording it, so the call can sit inside a check, and TearDown
  // frees the rest.
  t_object *keep(void *o) {
    if (o) made_.push_back(static_cast<t_object *>(o));
    return static_cast<t_object *>(o);
  }
  std::vector<t_object *> made_;
  t_atom_long dicts_before_ = 0;
};

TEST_F(Creation, ByNameWithPlainArguments) {
  t_symbol *s = gensym("word");
  // The cast gives the argument the full width that the constructor's parameter reads; a plain int
  // could be narrower.
  EXPECT_NE(keep(object_new(CLASS_BOX, gensym("obj_plainctor"), static_cast<t_atom_long>(-4), 2.5, s)),
            nullptr);
  EXPECT_NE(keep(object_new(CLASS_BOX, gensym("obj_cantctor"), static_cast<t_ptr_int>(40),
                            static_cast<t_ptr_int>(2))),
            nullptr);
  EXPECT_EQ(g_made, (std::vector<std::string>{"-4 2.500000 word", "cant 42"}));
  EXPECT_EQ(object_new(CLASS_BOX, gensym("obj_nosuch")), nullptr);
  EXPECT_EQ(object_new(nullptr, gensym("obj_plainctor")), nullptr);  // null is "nobox"
  EXPECT_EQ(object_new(CLASS_BOX, nullptr), nullptr);
}

TEST_F(Creation, ByNameWithAtoms) {
  // The atom types differ from the constructor's on purpose: the float 3.7 is cut to 3 for the
  // integer parameter, and the integer 2 becomes 2.0 for the double.
  t_atom a[3] = {F(3.7), L(2), S("sym")};
  t_object *x = keep(object_new_typed(CLASS_BOX, gensym("obj_plainctor"), 3, a));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(g_yol_newest, x);
  // For a class without the dictionary flag the "@" words have no special meaning here, and the
  // constructor sees them as ordinary atoms.
  t_atom b[3] = {L(1), S("@color"), L(2)};
  keep(object_new_typed(CLASS_BOX, gensym("obj_gimmector"), 3, b));
  keep(object_new_typed(CLASS_BOX, gensym("obj_gimmector"), 0, nullptr));
  t_atom c[1] = {L(5)};
  keep(object_new_typed(CLASS_BOX, gensym("obj_cantctor"), 1, c));  // through its typed wrapper for "new"
  EXPECT_EQ(g_made, (std::vector<std::string>{"3 2.000000 sym", "obj_gimmector: 1 @color 2",
                                              "obj_gimmector: ", "typed 5"}));
  ConsoleCapture cap;
  EXPECT_EQ(object_new_typed(CLASS_BOX, gensym("obj_plainctor"), 1, c), nullptr);  // too few atoms
  EXPECT_EQ(object_new_typed(CLASS_BOX, gensym("obj_nosuch"), 1, c), nullptr);
  // Two calls failed but one error was posted, so a null result does not always come with a
  // message.
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
}

TEST_F(Creation, DictionaryConstructorsGetOneDictionary) {
  YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
  // Another class registered under the dictionary's name must not stand in for the dictionaries
  // creation makes (registering it fails: the name is taken at start-up).
  t_class *impostor = class_new("dictionary", nullptr, nullptr, sizeof(t_made), nullptr, 0);
  EXPECT_EQ(class_register(CLASS_NOBOX, impostor), YOL_ERR_DUPLICATE);
  // Nor is an object of it taken for a dictionary when it is given as the first atom.
  t_object *fake = static_cast<t_object *>(object_alloc(impostor));
  t_atom f = O(fake);
  EXPECT_EQ(object_dictionaryarg(1, &f), nullptr);
  object_free(fake);

  t_atom a[4] = {S("@color"), L(1), L(0), L(0)};
  ASSERT_NE(keep(object_new_typed(CLASS_NOBOX, gensym("obj_dictctor"), 4, a)), nullptr);
  // No atoms come before "@color", yet "stdargs" is still called, with an empty list. The three
  // values of the group become one entry.
  EXPECT_EQ(g_made,
            (std::vector<std::string>{"stdargs obj_dictctor: ", "1 atom(s); from: stdargs; color: [1 0 0]"}));
  EXPECT_EQ(dictionary_instancecount(), dicts_before_);  // the dictionary made for the call is gone

  // A dictionary given as the first atom is used as it is; the atoms before the first "@" go to
  // "stdargs", the "@" groups become entries, a last "@" without values none.
  g_made.clear();
  t_dictionary *given = dictionary_new();
  t_atom c[5] = {O(given), L(7), S("@name"), S("bar"), S("@empty")};
  keep(object_new_typed(CLASS_NOBOX, gensym("obj_dictctor"), 5, c));
  EXPECT_EQ(g_seen_dict, given);
  EXPECT_EQ(g_made,
            (std::vector<std::string>{"stdargs obj_dictctor: 7", "1 atom(s); from: stdargs; name: bar"}));

  // All atoms to "stdargs", by the class's flag or the caller's.
  g_made.clear();
  // The same dictionary is used again, so the entries from the last call have to go first.
  dictionary_clear(given);
  t_atom d[3] = {O(given), L(7), S("@x")};
  keep(object_new_typed_flags(CLASS_NOBOX, gensym("obj_dictctor"), 3, d, OBJECT_NEW_ALL_TO_STDARGS));
  // The same atoms take the class's flag this time instead of the caller's; the matching texts
  // show that "@x" was not treated as a group either way.
  s_dictctor->c_flags |= CLASS_FLAG_ALL_ARGUMENTS_TO_STDARGS;
  keep(object_new_typed(CLASS_NOBOX, gensym("obj_dictctor"), 3, d));
  // The class is shared by the whole suite, so the flag has to come off again.
  s_dictctor->c_flags &= ~static_cast<t_uint32>(CLASS_FLAG_ALL_ARGUMENTS_TO_STDARGS);
  ASSERT_EQ(g_made.size(), 4u);
  EXPECT_EQ(g_made[0], "stdargs obj_dictctor: 7 @x");
  EXPECT_EQ(g_made[2], "stdargs obj_dictctor: 7 @x");
  object_free(given);
  class_free(impostor);
}

TEST_F(Creation, DictionaryConstructorsStartFromThePrototype) {
  YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
  t_dictionary *proto = dictionary_new();
  dictionary_appendlong(proto, gensym("size"), 1);
  // The class owns the prototype from here on. Storing null at the end frees it, which the final
  // dictionary count relies on.
  class_extra_store(s_dictctor, gensym("prototype"), reinterpret_cast<t_object *>(proto));

  // Without a dictionary: a copy of the prototype, freed after the call.
  t_atom b[4] = {L(5), L(6), S("@name"), S("foo")};
  keep(object_new_typed(CLASS_NOBOX, gensym("obj_dictctor"), 4, b));
  EXPECT_EQ(g_made, (std::vector<std::string>{"stdargs obj_dictctor: 5 6",
                                              "1 atom(s); size: 1; from: stdargs; name: foo"}));
  // The "from" and "name" entries went into the copy; the prototype still has just "size".
  EXPECT_EQ(dictionary_getentrycount(proto), 1);

  // A given dictionary gets the defaults it lacks, and keeps what it has.
  g_made.clear();
  t_dictionary *given = dictionary_new();
  dictionary_appendlong(given, gensym("other"), 2);
  t_atom c[1] = {O(given)};
  keep(object_new_typed(CLASS_NOBOX, gensym("obj_dictctor"), 1, c));
  // The defaults are added behind the entries already there. With the dictionary as the only atom,
  // "stdargs" is not called, so there is no line for it.
  EXPECT_EQ(g_made, (std::vector<std::string>{"1 atom(s); other: 2; size: 1"}));
  object_free(given);
  class_extra_store(s_dictctor, gensym("prototype"), nullptr);  // frees the prototype
  EXPECT_EQ(dictionary_instancecount(), dicts_before_);
}

TEST(AttrArgs, OffsetsAndGroups) {
  // The offset is the index of the first atom whose symbol begins with "@", or the number of atoms
  // if there is none. A lone "@" counts, but "a@b" does not: with "a@b", 1.5 and "@b" the result
  // is 2.
  struct Case {
    std::vector<t_atom> atoms;
    t_atom_long offset;
  } const cases[] = {
      {{L(1), L(2), S("@foo"), L(3)}, 2}, {{L(1), L(2)}, 2}, {{S("@"), L(2)}, 0},
      {{S("a@b"), F(1.5), S("@b")}, 2},   {{}, 0},
  };
  for (const Case &c : cases) {
    std::vector<t_atom> v = c.atoms;
    EXPECT_EQ(attr_args_offset(static_cast<t_atom_long>(v.size()), v.data()), c.offset);
  }
  // Without an array there is nothing to search, so the count comes back as it is.
  EXPECT_EQ(attr_args_offset(3, nullptr), 3);
}

std::vector<std::string> g_applied;
void apply_group(t_object *, t_symbol *name, t_atom_long argc, t_atom *argv) {
  g_applied.push_back(std::string(name->s_name) + ": " + atoms_text(argc, argv));
}

TEST(AttrArgs, ProcessHandsEachGroupToTheAttributes) {
  YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
  obex_init();
  t_obex_hooks saved;
  obex_gethooks(&saved);
  // An empty object is enough, since apply_group does not look at it.
  t_object dummy{};
  t_atom a[5] = {S("@a"), L(1), S("@b"), S("@c"), L(2)};
  // Starts from the installed hooks, so that only the one under test changes.
  t_obex_hooks h = saved;
  h.attrargs_apply = nullptr;
  obex_sethooks(&h);
  {
    ConsoleCapture cap;
    attr_args_process(&dummy, 5, a);  // no attribute layer: nothing happens, nothing is posted
    EXPECT_TRUE(cap.lines().empty());
  }
  EXPECT_TRUE(g_applied.empty());

  h.attrargs_apply = apply_group;
  obex_sethooks(&h);
  attr_args_process(&dummy, 5, a);
  // Names arrive without the "@". An empty group in the middle, "@b", is still handed over with no
  // atoms, unlike one at the very end.
  EXPECT_EQ(g_applied, (std::vector<std::string>{"a: 1", "b: ", "c: 2"}));
  g_applied.clear();
  t_atom b[4] = {L(9), S("@a"), L(1), S("@b")};  // an attribute argument at the end is not applied
  attr_args_process(&dummy, 4, b);
  EXPECT_EQ(g_applied, (std::vector<std::string>{"a: 1"}));
  obex_sethooks(&saved);
}

TEST(AttrArgs, DictionaryGroups) {
  obex_init();
  t_dictionary *d = dictionary_new();
  t_atom a[8] = {L(3), S("@rect"), L(0), L(0), L(50), L(20), S("@name"), S("foo")};
  // The 3 before the first "@" belongs to no group and is skipped. The four numbers after "@rect"
  // become one atom array, and the single symbol after "@name" a plain value.
  attr_args_dictionary(d, 8, a);
  // Neither group has values, so neither makes an entry, wherever it stands in the list.
  t_atom b[2] = {S("@none"), S("@last")};
  attr_args_dictionary(d, 2, b);
  EXPECT_EQ(dict_text(d), "rect: [0 0 50 20]; name: foo");
  EXPECT_EQ(dictionary_entryisatomarray(d, gensym("rect")), 1);
  object_free(d);
  EXPECT_EQ(object_dictionaryarg(1, a), nullptr);
  EXPECT_EQ(object_dictionaryarg(0, nullptr), nullptr);
}

// ---- cloning ----

struct t_clonable {
  t_object ob;
  // The fields around the table pointer check that the copy covers the data on both sides of it.
  t_atom_long a;
  t_hashtab *obex;
  double d;
};
std::vector<std::string> g_attrs_added;
// Stands in for the attribute layer. The cloned attribute is handed over with the call, so it has
// to be freed here or it would leak. A missing target would show as " (null)" in the log.
t_yol_err add_attr(t_object *x, t_object *attr) {
  g_attrs_added.push_back(std::string(object_classname(attr)->s_name) + (x ? "" : " (null)"));
  object_free(attr);
  return 0;
}

TEST(Clone, GenericCopiesDataButNotTheTable) {
  YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
  obex_init();
  t_class *c = class_new("obj_clonable", nullptr, nullptr, sizeof(t_clonable), nullptr, 0);
  class_obexoffset_set(c, offsetof(t_clonable, obex));
  // object_clone looks for this method on the class; the class made for the plain constructor
  // lacks it, so cloning its object gives null.
  class_addmethod(c, yol_method(object_clone_generic), "object_clone", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  auto *x = static_cast<t_clonable *>(object_alloc(c));
  x->a = 11;
  x->d = 0.5;
  // An instance attribute stand-in: anything clonable stored in the "attributes" table.
  t_hashtab *attrs = hashtab_new(13);
  hashtab_store(attrs, gensym("attr"), static_cast<t_object *>(object_alloc(c)));
  object_obex_store(x, gensym("attributes"), &attrs->ob);

  t_obex_hooks saved;
  obex_gethooks(&saved);
  t_obex_hooks h = saved;
  h.addattr = add_attr;
  obex_sethooks(&h);
  auto *y = static_cast<t_clonable *>(object_clone(&x->ob));
  obex_sethooks(&saved);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->a, 11);
  EXPECT_EQ(y->d, 0.5);
  ASSERT_NE(y->obex, nullptr);
  // The copy must have a table of its own. With the pointer copied along with the data, freeing
  // both objects would free one table twice.
  EXPECT_NE(y->obex, x->obex);
  EXPECT_EQ(g_attrs_added, (std::vector<std::string>{"obj_clonable"}));
  EXPECT_EQ(object_clone_generic(nullptr), nullptr);

  t_object *plain = static_cast<t_object *>(object_alloc(s_plainctor));
  EXPECT_EQ(object_clone(plain), nullptr);  // a class without "object_clone"
  object_free(plain);
  object_free(y);
  object_free(x);
}

}  // namespace
