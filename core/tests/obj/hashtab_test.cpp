// The hash table: slot counts, keys by symbol and by pointer, value freeing by the modes,
// notifications, key lists, walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console_capture.h"
#include "obj/class_internal.h"
#include "obj/hashtab_internal.h"
#include "obj/mess_internal.h"
#include "obj/sysmem_internal.h"
#include "yol/ext_symbol.h"

namespace {

// Casting through void (*)(void) is the generic route between function pointer types, which GCC's
// -Wcast-function-type accepts. The result may only be called with the signature the function
// really has.
template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// A kernel object that records its own free and the messages it gets.
struct Probe {
  // The header has to stay the first member: object_alloc's result is used as a Probe, and table
  // values are cast back from void * to Probe *, so both addresses must be equal.
  t_object ob;
  int id;
};
// Ids in the order the objects were freed. The log is global because a free method receives
// nothing but the object, and an id listed twice would reveal a double free.
std::vector<int> g_freed;
std::vector<std::pair<int, t_ptr_int>> g_poked;

void probe_free(Probe *x) { g_freed.push_back(x->id); }
// The argument is a plain number carried in a pointer and is not dereferenced: a poke sent with
// reinterpret_cast<void *>(4) is logged as 4.
void *probe_poke(Probe *x, void *a) {
  g_poked.emplace_back(x->id, reinterpret_cast<t_ptr_int>(a));
  return nullptr;
}

Probe *probe_new(int id) {
  // The function-local static builds the class on the first call, and later calls reuse it, so
  // "htprobe" is made once however many probes the tests create.
  static t_mclass *c = [] {
    t_mclass *k = class_new_least("htprobe", nullptr, as_method(probe_free), sizeof(Probe), nullptr, 0);
    class_addmethod_least(k, as_method(probe_poke), "poke", A_CANT, 0);
    return k;
  }();
  auto *x = static_cast<Probe *>(object_alloc(c));
  x->id = id;
  return x;
}
t_object *obj(Probe *p) { return &p->ob; }

// Notifications the tables send.
struct Note {
  // The table and data pointers are kept for comparison by address alone, since the table or entry
  // may be gone by the time a test reads the note. The message name is copied into a string.
  t_object *table;
  std::string msg;
  void *data;
};
std::vector<Note> g_notes;
void record_note(t_object *table, t_symbol *msg, void *data) {
  g_notes.push_back({table, msg->s_name, data});
}

// Reduces the notes to their names, so that one comparison checks the number, the kind and the
// order of the messages.
std::vector<std::string> note_names() {
  std::vector<std::string> out;
  for (const Note &n : g_notes) out.push_back(n.msg);
  return out;
}

using Names = std::vector<std::string>;

// The logs and the notify hook are globals shared by all tests, so they are reset before a test
// runs. Without that, frees or notes left by one test would be counted in the next.
struct TableTest : ::testing::Test {
  void SetUp() override {
    g_freed.clear();
    g_poked.clear();
    g_notes.clear();
    hashtab_setnotify(record_note);
  }
  // The hook belongs to no single table. Left installed, it would go on recording for tables used
  // after this test.
  void TearDown() override { hashtab_setnotify(nullptr); }
};

// Makes a key out of a bare number. It must not be dereferenced as a symbol, so it does not suit
// code that reads s_name, such as by_name. The number picks the slot as n modulo the slot count:
// in a table of 5 slots, keys 1 and 6 both land in slot 1.
t_symbol *key(t_ptr_uint n) { return reinterpret_cast<t_symbol *>(n); }

// Zero and negative requests get the default of 59 slots. Others are kept or raised: 7 and 1
// stand, 16 becomes 17 and 2 becomes 3. Code that walks the slots therefore has to use slotcount,
// not the number asked for.
TEST_F(TableTest, SlotCounts) {
  struct Case {
    t_atom_long asked, made;
  } const cases[] = {{0, 59}, {-3, 59}, {16, 17}, {7, 7}, {1, 1}, {2, 3}};
  for (const Case &c : cases) {
    t_hashtab *x = hashtab_new(c.asked);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->slotcount, c.made) << "asked " << c.asked;
    for (t_atom_long i = 0; i < x->slotcount; ++i) EXPECT_EQ(x->slots[i], nullptr);
    object_free(x);
  }
}

TEST_F(TableTest, KeysBySymbolAndByPointer) {
  t_hashtab *x = hashtab_new(7);
  // The values are addresses of ints on the stack, so the table must be told they are plain data
  // before it holds any of them.
  hashtab_flags(x, CONTAINER_FLAG_DATA);
  int cells[4];
  // Symbols, pointers to other things, small integers and the null key, all by identity.
  std::vector<std::pair<t_symbol *, t_object *>> pairs = {
      {gensym("alpha"), reinterpret_cast<t_object *>(&cells[0])},
      {gensym("beta"), reinterpret_cast<t_object *>(&cells[1])},
      {reinterpret_cast<t_symbol *>(&cells[2]), reinterpret_cast<t_object *>(&cells[2])},
      {key(7), reinterpret_cast<t_object *>(&cells[3])},  // same slot as key 14 and 0
      {key(14), nullptr},
      {nullptr, reinterpret_cast<t_object *>(&cells[0])},
  };
  for (auto &p : pairs) EXPECT_EQ(hashtab_store(x, p.first, p.second), 0);
  EXPECT_EQ(hashtab_getsize(x), 6);
  for (auto &p : pairs) {
    // Starts non-null so that the look-up of key 14, whose stored value is null, has to write the
    // result to pass.
    t_object *v = reinterpret_cast<t_object *>(&cells[1]);
    EXPECT_EQ(hashtab_lookup(x, p.first, &v), 0);
    EXPECT_EQ(v, p.second);
  }
  // Keys 7, 14 and null share slot 0 (with any other key that lands there), in storing order.
  std::vector<t_symbol *> slot0;
  // Symbol addresses differ from run to run, so alpha, beta or the cell's address may also fall
  // into slot 0. The expected list is worked out with the same modulus instead of being written
  // down.
  for (auto &p : pairs)
    if (reinterpret_cast<t_ptr_uint>(p.first) % 7 == 0) slot0.push_back(p.first);
  // A fatal check, because the loop below dereferences the entry at each expected index.
  ASSERT_EQ(linklist_getsize(x->slots[0]), static_cast<t_atom_long>(slot0.size()));
  for (size_t i = 0; i < slot0.size(); ++i)
    EXPECT_EQ(
        static_cast<t_hashtab_entry *>(linklist_getindex(x->slots[0], static_cast<t_atom_long>(i)))->key,
        slot0[i]);
  t_object *v = nullptr;
  EXPECT_EQ(hashtab_lookup(x, gensym("gamma"), &v), -1);
  // 21 is a multiple of 7, so this miss has to search the filled list of slot 0 and still find
  // nothing.
  EXPECT_EQ(hashtab_lookup(x, key(21), &v), -1);
  // The key is present; the call fails because there is nowhere to put the value.
  EXPECT_EQ(hashtab_lookup(x, gensym("alpha"), nullptr), -1);
  // Storing a key again replaces: still one entry.
  EXPECT_EQ(hashtab_store(x, gensym("alpha"), nullptr), 0);
  EXPECT_EQ(hashtab_getsize(x), 6);
  object_free(x);
}

// What replacing a value frees.
TEST_F(TableTest, ReplacingAValue) {
  // By default the replaced value is freed. It survives a safe store, a REF or DATA mark on the
  // table, and a REF mark on the entry. Storing the same pointer again must not free it either, or
  // the entry would be left holding a dead object.
  enum How { Store, StoreSafe, SameAgain, OverNull };
  struct Case {
    t_atom_long tableflags, entryflags;
    How how;
    bool freed;
  } const cases[] = {
      {0, 0, Store, true},
      {0, 0, StoreSafe, false},
      {0, 0, SameAgain, false},
      {0, 0, OverNull, false},
      {CONTAINER_FLAG_REF, 0, Store, false},
      {CONTAINER_FLAG_DATA, 0, Store, false},
      {0, CONTAINER_FLAG_REF, Store, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "table " << c.tableflags << " entry " << c.entryflags << " how " << c.how);
    g_freed.clear();
    t_hashtab *x = hashtab_new(0);
    hashtab_flags(x, c.tableflags);
    Probe *first = probe_new(1), *second = probe_new(2);
    t_symbol *k = gensym("k");
    // In the OverNull case the first probe does not enter the table at all, so the cleanup at the
    // end of the loop has to free it.
    hashtab_storeflags(x, k, c.how == OverNull ? nullptr : obj(first), c.entryflags);
    switch (c.how) {
      case Store:
        // This store passes no flags, yet in the case with an entry flag of REF the old value
        // survives: the flags the entry already had decide what happens to the value being
        // replaced.
        hashtab_store(x, k, obj(second));
        break;
      case StoreSafe:
        hashtab_store_safe(x, k, obj(second));
        break;
      case SameAgain:
        hashtab_storeflags(x, k, obj(first), c.entryflags);
        break;
      case OverNull:
        hashtab_store(x, k, obj(second));
        break;
    }
    // Comparing the whole list also proves that the first probe was freed no more than once and
    // that the second was left alone.
    EXPECT_EQ(g_freed, c.freed ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_EQ(hashtab_getsize(x), 1);
    t_object *v = nullptr;
    hashtab_lookup(x, k, &v);
    EXPECT_EQ(v, c.how == SameAgain ? obj(first) : obj(second));
    // Chucking ends the table without freeing its values. With object_free(x), an unflagged table
    // would free the second probe too, and the explicit free below would be a double one.
    hashtab_chuck(x);
    if (!c.freed) object_free(first);
    object_free(second);
  }
  // A safe store keeps the entry's flags; a plain store replaces them.
  t_hashtab *x = hashtab_new(0);
  hashtab_storeflags(x, gensym("k"), nullptr, CONTAINER_FLAG_REF);
  hashtab_store_safe(x, gensym("k"), nullptr);
  EXPECT_EQ(hashtab_getkeyflags(x, gensym("k")), CONTAINER_FLAG_REF);
  hashtab_store(x, gensym("k"), nullptr);
  EXPECT_EQ(hashtab_getkeyflags(x, gensym("k")), 0);
  object_free(x);
}

// What removing a value frees, kernel objects and memory blocks alike.
TEST_F(TableTest, RemovingAValue) {
  // Free and Chuck end the table itself, while Delete, Clear and ChuckKey leave it alive and
  // empty. The code after the switch depends on that split.
  enum Op { Delete, Clear, Free, ChuckKey, Chuck };
  enum Kind { Object, Memory };
  struct Case {
    // Table and key flags work together. MEMORY in either place makes a raw block freeable, but
    // REF beside it on the table, or DATA on the key, keeps the block alive.
    t_atom_long tableflags, keyflags;
    Kind kind;
    Op op;
    bool freed;
  } const cases[] = {
      {0, 0, Object, Delete, true},
      {0, 0, Object, Clear, true},
      {0, 0, Object, Free, true},
      {0, 0, Object, ChuckKey, false},
      {0, 0, Object, Chuck, false},
      {CONTAINER_FLAG_REF, 0, Object, Delete, false},
      {CONTAINER_FLAG_DATA, 0, Object, Clear, false},
      {0, CONTAINER_FLAG_REF, Object, Delete, false},
      {0, CONTAINER_FLAG_REF, Object, Free, false},
      {CONTAINER_FLAG_MEMORY, 0, Memory, Delete, true},
      {CONTAINER_FLAG_MEMORY, 0, Memory, Free, true},
      {0, CONTAINER_FLAG_MEMORY, Memory, Clear, true},
      {CONTAINER_FLAG_MEMORY | CONTAINER_FLAG_REF, 0, Memory, Clear, false},
      {CONTAINER_FLAG_MEMORY, CONTAINER_FLAG_DATA, Memory, Free, false},
      {0, 0, Memory, Delete, false},  // not a kernel object: left alone
  };
  // A freed block is recognised by the heap's count of freed bytes growing by at least this much.
  // Whatever else the operation releases has to stay below 4000 bytes, or the cases expecting no
  // free would fail.
  constexpr t_ptr_size kBlock = 4000;
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "table " << c.tableflags << " key " << c.keyflags << " op " << c.op);
    g_freed.clear();
    t_hashtab *x = hashtab_new(0);
    hashtab_flags(x, c.tableflags);
    void *value = c.kind == Object ? static_cast<void *>(probe_new(5)) : sysmem_newptrclear(kBlock);
    t_symbol *k = gensym("v");
    hashtab_store(x, k, static_cast<t_object *>(value));
    // The flags are set after the store, so they must take effect on an entry that already exists.
    if (c.keyflags) {
      EXPECT_EQ(hashtab_keyflags(x, k, c.keyflags), 0);
    }
    // Read right before the operation, so that memory released during the setup is not counted.
    t_ptr_size before = memoryheap_freed(s_util_heap_yol_mem);
    switch (c.op) {
      case Delete:
        EXPECT_EQ(hashtab_delete(x, k), 0);
        break;
      case Clear:
        EXPECT_EQ(hashtab_clear(x), 0);
        break;
      case Free:
        object_free(x);
        break;
      case ChuckKey:
        EXPECT_EQ(hashtab_chuckkey(x, k), 0);
        break;
      case Chuck:
        EXPECT_EQ(hashtab_chuck(x), 0);
        break;
    }
    // Worked out before the table is freed below, so that it reflects the tested operation alone.
    bool freed = c.kind == Object ? !g_freed.empty() : memoryheap_freed(s_util_heap_yol_mem) - before >= kBlock;
    EXPECT_EQ(freed, c.freed);
    // After Free and Chuck, x points to a table that is gone and must not be touched.
    if (c.op != Free && c.op != Chuck) {
      EXPECT_EQ(hashtab_getsize(x), 0);
      object_free(x);
    }
    // Goes by what was observed, not by c.freed, so a failing case neither leaks the value nor
    // frees it twice. The cast to void is there because both arms of the conditional must have the
    // same type.
    if (!freed) c.kind == Object ? (void)object_free(value) : sysmem_freeptr(value);
  }
}

TEST_F(TableTest, ChuckKeyKeepsTheValueUsable) {
  t_hashtab *x = hashtab_new(0);
  Probe *p = probe_new(8);
  hashtab_store(x, gensym("p"), obj(p));
  EXPECT_EQ(hashtab_chuckkey(x, gensym("p")), 0);
  EXPECT_EQ(p->id, 8);
  // The key left with the first call, so a second chuck and a delete both report -1.
  EXPECT_EQ(hashtab_chuckkey(x, gensym("p")), -1);
  EXPECT_EQ(hashtab_delete(x, gensym("p")), -1);
  // The table goes first: had it kept a hold on the probe, id 8 would appear twice in g_freed.
  object_free(x);
  object_free(p);
  EXPECT_EQ(g_freed, std::vector<int>{8});
}

TEST_F(TableTest, Notifications) {
  t_hashtab *x = hashtab_new(0);
  t_symbol *a = gensym("a"), *b = gensym("b");
  hashtab_store(x, a, nullptr);
  hashtab_store(x, a, nullptr);  // a replacing store too
  hashtab_storeflags(x, b, nullptr, CONTAINER_FLAG_SILENT);
  hashtab_delete(x, b);
  hashtab_delete(x, a);
  // Both stores of a announce a new entry, and its delete announces the free. The SILENT flag on
  // b's entry mutes its store as well as its later delete, so five calls leave three notes.
  EXPECT_EQ(note_names(), (Names{"hashtab_entry_new", "hashtab_entry_new", "hashtab_entry_free"}));
  EXPECT_EQ(g_notes[0].table, &x->ob);
  EXPECT_EQ(g_notes[0].data, a);
  EXPECT_EQ(g_notes[2].data, a);

  g_notes.clear();
  hashtab_store(x, a, nullptr);
  EXPECT_EQ(hashtab_clear(x), 0);
  EXPECT_EQ(hashtab_getsize(x), 0);
  // Clearing sends one message for the whole table, with null data, and none for the entry it
  // removes.
  EXPECT_EQ(note_names(), (Names{"hashtab_entry_new", "hashtab_free"}));
  EXPECT_EQ(g_notes[1].data, nullptr);

  g_notes.clear();
  // Set on the table, the flag also mutes the messages of clearing and of freeing the table, not
  // just those about entries.
  hashtab_flags(x, CONTAINER_FLAG_SILENT);
  hashtab_store(x, a, nullptr);
  hashtab_delete(x, a);
  hashtab_clear(x);
  object_free(x);
  EXPECT_TRUE(g_notes.empty());

  x = hashtab_new(0);
  object_free(x);
  EXPECT_EQ(note_names(), Names{"hashtab_free"});
  g_notes.clear();
  x = hashtab_new(0);
  hashtab_chuck(x);
  // An empty table still announces its end: object_free sends the message once, hashtab_chuck
  // twice.
  EXPECT_EQ(note_names(), (Names{"hashtab_free", "hashtab_free"}));
}

// Five keys in three slots must share, so the order within a slot is tested as well as the order
// of the slots.
TEST_F(TableTest, GetKeys) {
  t_hashtab *x = hashtab_new(3);
  std::vector<t_symbol *> keys;
  for (const char *name : {"k0", "k1", "k2", "k3", "k4"}) {
    keys.push_back(gensym(name));
    hashtab_store(x, keys.back(), nullptr);
  }
  t_symbol *mine[2] = {};
  t_symbol **kv = mine;
  // On entry kc is the room in the caller's array. With room for 2 of the 5 keys, the call fills
  // two, leaves kv pointing at the same array and still returns 0.
  t_atom_long kc = 2;
  EXPECT_EQ(hashtab_getkeys(x, &kc, &kv), 0);
  EXPECT_EQ(kc, 2);
  EXPECT_EQ(kv, mine);

  // A zero count with a null array asks the table to allocate one large enough for every key. The
  // caller owns it and releases it with sysmem_freeptr.
  kc = 0;
  kv = nullptr;
  EXPECT_EQ(hashtab_getkeys(x, &kc, &kv), 0);
  ASSERT_EQ(kc, 5);
  std::vector<t_symbol *> got(kv, kv + kc);
  // Slot order, then insertion order within a slot.
  std::vector<t_symbol *> expected;
  for (t_atom_long s = 0; s < 3; ++s)
    for (t_symbol *k : keys)
      if (reinterpret_cast<t_ptr_uint>(k) % 3 == static_cast<t_ptr_uint>(s)) expected.push_back(k);
  EXPECT_EQ(got, expected);
  // The short list from the first call must be the start of the full one. It is checked here
  // because the expected order is known only now.
  EXPECT_EQ(mine[0], expected[0]);
  EXPECT_EQ(mine[1], expected[1]);
  sysmem_freeptr(kv);
  object_free(x);

  x = hashtab_new(0);
  kc = 0;
  // kv starts out pointing at a real array to show that an empty table sets it to null.
  kv = mine;
  EXPECT_EQ(hashtab_getkeys(x, &kc, &kv), 0);
  EXPECT_EQ(kc, 0);
  EXPECT_EQ(kv, nullptr);
  object_free(x);
}

TEST_F(TableTest, FindFirstAndLookupForms) {
  t_hashtab *x = hashtab_new(0);
  hashtab_flags(x, CONTAINER_FLAG_DATA);
  // Pointing o at itself gives it a non-null start, so the null expected after the failed search
  // must have been written by the call.
  void *o = &o;
  EXPECT_EQ(hashtab_findfirst(x, &o, linklist_match, nullptr), -1);
  EXPECT_EQ(o, nullptr);
  int cells[3];
  // In 59 slots, keys 100, 101 and 102 fall into slots 41, 42 and 43, so walks meet them in
  // ascending order. Their flags are 0, 1 and 2, which makes a mixed-up entry show.
  for (int i = 0; i < 3; ++i) hashtab_storeflags(x, key(100 + i), reinterpret_cast<t_object *>(&cells[i]), i);
  EXPECT_EQ(hashtab_findfirst(x, &o, linklist_match, &cells[2]), 0);
  EXPECT_EQ(o, &cells[2]);
  EXPECT_EQ(hashtab_findfirst(x, nullptr, linklist_match, &cells[2]), -1);
  // The test runs outside the slot locks: it may look into the table it searches.
  struct Looker {
    t_hashtab *table;
    int looked;
  } probe{x, 0};
  auto looks_in = [](void *value, void *arg) -> t_atom_long {
    auto *p = static_cast<Looker *>(arg);
    t_object *other = nullptr;
    p->looked += hashtab_lookup(p->table, key(100), &other) == 0 ? 1 : 0;
    // Zero means found and ends the search.
    return value == other ? 0 : 1;  // the first value that is not the one under key 100
  };
  EXPECT_EQ(hashtab_findfirst(x, &o, looks_in, &probe), 0);
  EXPECT_EQ(o, &cells[1]);
  // The search calls the test for key 100, which is rejected, then for key 101, which matches and
  // stops it before key 102. Both nested look-ups succeeded.
  EXPECT_EQ(probe.looked, 2);

  t_object *v = nullptr;
  t_atom_long flags = -1;
  EXPECT_EQ(hashtab_lookupflags(x, key(101), &v, &flags), 0);
  EXPECT_EQ(v, reinterpret_cast<t_object *>(&cells[1]));
  EXPECT_EQ(flags, 1);
  // A miss overwrites both results, so the value and the flags of the previous look-up do not
  // linger.
  EXPECT_EQ(hashtab_lookupflags(x, key(9), &v, &flags), -1);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(hashtab_lookupflags(x, key(101), &v, nullptr), -1);
  t_hashtab_entry *e = nullptr;
  EXPECT_EQ(hashtab_lookupentry(x, key(102), &e), 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->key, key(102));
  EXPECT_EQ(e->owner, x);
  // 1 means equal here, unlike strcmp, where equality is 0.
  EXPECT_EQ(entry_symcompare(e, key(102)), 1);
  EXPECT_EQ(entry_symcompare(e, nullptr), 0);
  EXPECT_EQ(hashtab_keyflags(x, key(9), 1), -1);
  // An absent key reads as 0, the same as an entry without flags, so this call cannot tell whether
  // a key exists.
  EXPECT_EQ(hashtab_getkeyflags(x, key(9)), 0);
  object_free(x);
}

TEST_F(TableTest, WalksMayRemoveEntries) {
  t_hashtab *x = hashtab_new(3);
  // Three slots of three keys: 3, 6, 9 in slot 0, 1, 4, 7 in slot 1 and 2, 5, 8 in slot 2.
  for (t_ptr_uint i = 1; i <= 9; ++i) hashtab_store(x, key(i), nullptr);
  struct Ctx {
    t_hashtab *x;
    std::vector<t_ptr_uint> seen;
  } ctx{x, {}};
  hashtab_funall(
      x,
      [](void *entry, void *arg) -> t_ptr_int {
        auto *c = static_cast<Ctx *>(arg);
        auto *e = static_cast<t_hashtab_entry *>(entry);
        // The key is copied out first, because the entry must not be read once it has been
        // deleted.
        t_ptr_uint k = reinterpret_cast<t_ptr_uint>(e->key);
        c->seen.push_back(k);
        hashtab_delete(c->x, e->key);      // the current entry
        // When the walk stands on 7, 8 or 9, this names key 10, 11 or 12, which was not stored,
        // and the delete changes nothing.
        hashtab_delete(c->x, key(k + 3));  // the next one in the same slot
        return 0;
      },
      &ctx);
  // Slot 0: 3 (deletes 6), 9; slot 1: 1 (deletes 4), 7; slot 2: 2 (deletes 5), 8.
  EXPECT_EQ(ctx.seen, (std::vector<t_ptr_uint>{3, 9, 1, 7, 2, 8}));
  EXPECT_EQ(hashtab_getsize(x), 0);
  object_free(x);
}

// The two walks filter differently. The message walk skips b because of its DATA flag, while the
// function walk still visits it; both pass over the text and the number 1, which are no kernel
// objects.
TEST_F(TableTest, MethodallAndObjfunallReachObjectsOnly) {
  t_hashtab *x = hashtab_new(0);
  Probe *a = probe_new(1), *b = probe_new(2), *c = probe_new(3);
  hashtab_store(x, gensym("a"), obj(a));
  hashtab_storeflags(x, gensym("b"), obj(b), CONTAINER_FLAG_DATA);  // no messages for this one
  hashtab_store(x, gensym("c"), obj(c));
  char text[32] = "not an object";
  hashtab_storeflags(x, gensym("t"), reinterpret_cast<t_object *>(text), CONTAINER_FLAG_REF);
  // The address 1 cannot be read, so the walks have to reject the value without dereferencing it.
  hashtab_storeflags(x, gensym("n"), reinterpret_cast<t_object *>(1), CONTAINER_FLAG_REF);
  EXPECT_EQ(hashtab_methodall(x, gensym("poke"), reinterpret_cast<void *>(4)), 0);
  std::vector<std::pair<int, t_ptr_int>> poked = g_poked;
  // Visiting order follows the symbols' addresses, which vary between runs, so the results are
  // sorted before comparing.
  std::sort(poked.begin(), poked.end());
  EXPECT_EQ(poked, (std::vector<std::pair<int, t_ptr_int>>{{1, 4}, {3, 4}}));

  std::vector<int> ids;
  hashtab_objfunall(
      x,
      [](void *value, void *arg) -> t_ptr_int {
        // The cast holds only because the values that are not objects have been filtered out by
        // the walk.
        static_cast<std::vector<int> *>(arg)->push_back(static_cast<Probe *>(value)->id);
        return 0;
      },
      &ids);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  object_free(x);  // frees a and c; b is plain data to the table
  std::sort(g_freed.begin(), g_freed.end());
  EXPECT_EQ(g_freed, (std::vector<int>{1, 3}));
  object_free(b);
}

// A less-than test, not a three-way comparison: it gives 1 when a goes before b and 0 otherwise,
// equal names included. It reads s_name, so the keys must be real symbols.
t_atom_long by_name(void *a, void *b) {
  return std::strcmp(static_cast<t_hashtab_entry *>(a)->key->s_name,
                     static_cast<t_hashtab_entry *>(b)->key->s_name) < 0;
}

TEST_F(TableTest, SortedWalks) {
  t_hashtab *x = hashtab_new(0), *y = hashtab_new(5), *empty = hashtab_new(0);
  for (const char *n : {"delta", "alpha", "charlie"}) hashtab_store(x, gensym(n), nullptr);
  for (const char *n : {"echo", "bravo"}) hashtab_store(y, gensym(n), nullptr);
  // Without captures the lambda converts to a plain function pointer; the list to fill travels
  // through arg.
  auto collect = [](void *entry, void *arg) -> t_ptr_int {
    static_cast<Names *>(arg)->push_back(static_cast<t_hashtab_entry *>(entry)->key->s_name);
    return 0;
  };
  Names seen;
  hashtab_funall_sorted(x, collect, &seen, by_name);
  EXPECT_EQ(seen, (Names{"alpha", "charlie", "delta"}));
  seen.clear();
  // The tables have 59 and 5 slots, so the merge cannot rely on matching layouts. It yields one
  // sorted sequence from both and leaves their entries in place for the walk below.
  hashtab_merge_funall_sorted(x, y, collect, &seen, by_name);
  EXPECT_EQ(seen, (Names{"alpha", "bravo", "charlie", "delta", "echo"}));
  seen.clear();
  hashtab_merge_funall_sorted(empty, y, collect, &seen, by_name);
  EXPECT_EQ(seen, (Names{"bravo", "echo"}));
  object_free(x);
  object_free(y);
  object_free(empty);
}

// Every slot of a new table reads as empty, its own row of slots comes with the first entry, and a
// readonly mark given before then reaches the slot lists made after.
TEST_F(TableTest, SlotsOfANewTableReadEmptyUntilTheFirstStore) {
  for (t_atom_long n : {7, 59, 63, 65, 101}) {
    SCOPED_TRACE(n);
    t_hashtab *x = hashtab_new(n);
    ASSERT_NE(x, nullptr);
    for (t_atom_long i = 0; i < x->slotcount; ++i) EXPECT_EQ(x->slots[i], nullptr);
    EXPECT_EQ(hashtab_getsize(x), 0);
    // No slot list exists yet, so the table itself has to remember the mark.
    EXPECT_EQ(hashtab_readonly(x, 1), 0);
    // The mark does not stop a store into the table. Key 3 falls into slot 3 at every size tried,
    // since all are above 3.
    hashtab_store(x, key(3), nullptr);
    ASSERT_NE(x->slots[3], nullptr);
    EXPECT_EQ(x->slots[3]->readonly, 1);
    for (t_atom_long i = 0; i < x->slotcount; ++i) EXPECT_EQ(x->slots[i], i == 3 ? x->slots[3] : nullptr);
    t_hashtab *y = hashtab_new(n);  // an empty table beside it stays empty
    for (t_atom_long i = 0; i < y->slotcount; ++i) EXPECT_EQ(y->slots[i], nullptr);
    EXPECT_EQ(hashtab_clear(y), 0);
    object_free(y);
    object_free(x);
  }
}

TEST_F(TableTest, ReadonlyReachesEverySlotList) {
  t_hashtab *x = hashtab_new(5);
  hashtab_store(x, key(1), nullptr);
  EXPECT_EQ(hashtab_readonly(x, 1), 0);
  // Slot 1 has its list when the mark is set and slot 2 gets one only now, so both ways of passing
  // the mark on are covered.
  hashtab_store(x, key(2), nullptr);
  EXPECT_EQ(x->slots[1]->readonly, 1);
  EXPECT_EQ(x->slots[2]->readonly, 1);
  hashtab_readonly(x, 0);
  EXPECT_EQ(x->slots[1]->readonly, 0);
  EXPECT_EQ(x->slots[2]->readonly, 0);
  object_free(x);
}

// Threads storing the same keys at once: every key stands once, nothing is lost.
TEST_F(TableTest, ConcurrentStoresOfTheSameKeys) {
  // The recorder appends to a global vector without a lock, so stores from several threads would
  // race on it.
  hashtab_setnotify(nullptr);
  t_hashtab *x = hashtab_new(0);
  hashtab_flags(x, CONTAINER_FLAG_DATA);
  constexpr t_ptr_uint kKeys = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([x, t] {
      // The keys are 8, 16 and so on up to 16000, spaced like aligned addresses. As 8 and 59 share
      // no factor, they still spread over all the slots.
      for (t_ptr_uint i = 0; i < kKeys; ++i)
        hashtab_store(x, key(8 * (i + 1)), reinterpret_cast<t_object *>(t + 1));
    });
  for (auto &th : threads) th.join();
  // Four threads make 8000 stores, but every key was stored by all of them and may count once.
  EXPECT_EQ(hashtab_getsize(x), static_cast<t_atom_long>(kKeys));
  object_free(x);
}

// Threads storing, finding and removing keys of their own in every slot of one table: the slot
// lists lock (a small table's with one mutex it lends them all, a larger one's with one of eight by
// the slot), so no store, look-up or removal is lost; the table is then cleared, refilled and
// freed, its mutexes with it.
TEST_F(TableTest, ThreadsWorkingOnDifferentSlotsOfOneTable) {
  hashtab_setnotify(nullptr);
  // One size on either side of 8, the limit at which the locking changes from a single mutex to
  // eight.
  for (const t_atom_long slots : {7, 59}) {
    SCOPED_TRACE(slots);
    t_hashtab *x = hashtab_new(slots);
    hashtab_flags(x, CONTAINER_FLAG_DATA);
    constexpr int kThreads = 4;
    constexpr t_ptr_uint kKeys = 3000;
    // One counter per thread, so the threads write to separate elements and need no lock. They are
    // read after the joins.
    std::vector<int> misses(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([x, t, &misses] {
        for (t_ptr_uint i = 0; i < kKeys; ++i) {
          // Thread 0 takes 1, 5, 9 and thread 1 takes 2, 6, 10, so the key sets are disjoint.
          // Starting from 1 avoids the null key.
          t_symbol *k = key(1 + kThreads * i + static_cast<t_ptr_uint>(t));  // every slot, no key shared
          hashtab_store(x, k, reinterpret_cast<t_object *>(k));
          t_object *v = nullptr;
          if (hashtab_lookup(x, k, &v) != 0 || v != reinterpret_cast<t_object *>(k)) ++misses[t];
          // Entries with an odd i are removed again, which leaves 1500 of each thread's 3000, or
          // 6000 in all.
          if (i % 2 && hashtab_delete(x, k) != 0) ++misses[t];
        }
      });
    for (auto &th : threads) th.join();
    EXPECT_EQ(misses, std::vector<int>(kThreads, 0));
    EXPECT_EQ(hashtab_getsize(x), static_cast<t_atom_long>(kThreads * kKeys / 2));
    const t_atom_long stripes = slots > 8 ? 8 : 1;
    for (t_atom_long i = 0; i < x->slotcount; ++i) {
      ASSERT_NE(x->slots[i], nullptr);
      EXPECT_NE(x->slots[i]->lock, nullptr);
      // Slots a multiple of the stripe count apart share a mutex: with 59 slots, slot 9 uses that
      // of slot 1. With 7 slots the stripe count is 1 and all of them use slot 0's.
      EXPECT_EQ(x->slots[i]->lock, x->slots[i % stripes]->lock);
    }
    if (stripes > 1) {
      EXPECT_NE(x->slots[0]->lock, x->slots[1]->lock);
    }
    EXPECT_EQ(hashtab_clear(x), 0);
    EXPECT_EQ(hashtab_getsize(x), 0);
    for (t_ptr_uint i = 1; i <= 20; ++i) hashtab_store(x, key(i), nullptr);
    EXPECT_EQ(hashtab_getsize(x), 20);
    object_free(x);
  }
}

TEST_F(TableTest, NullTableAndPrint) {
  t_object *v = nullptr;
  EXPECT_EQ(hashtab_store(nullptr, key(1), nullptr), -1);
  EXPECT_EQ(hashtab_lookup(nullptr, key(1), &v), -1);
  EXPECT_EQ(hashtab_delete(nullptr, key(1)), -1);
  EXPECT_EQ(hashtab_chuckkey(nullptr, key(1)), -1);
  EXPECT_EQ(hashtab_clear(nullptr), -1);
  EXPECT_EQ(hashtab_chuck(nullptr), -1);
  EXPECT_EQ(hashtab_getsize(nullptr), 0);
  // With no table there is nothing to visit, so the null function is not called and the result is
  // 0, not the -1 of the operations above.
  EXPECT_EQ(hashtab_funall(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(hashtab_getflags(nullptr), 0);
  // Starts at 3 so that the zero expected below has to be written by the call.
  t_atom_long kc = 3;
  t_symbol **kv = nullptr;
  EXPECT_EQ(hashtab_getkeys(nullptr, &kc, &kv), 0);
  EXPECT_EQ(kc, 0);

  // Keys 1 and 6 share slot 1 and key 3 takes slot 3: three entries in two used slots average 1.5,
  // with at most two in one slot.
  t_hashtab *x = hashtab_new(5);
  hashtab_store(x, key(1), nullptr);
  hashtab_store(x, key(6), nullptr);
  hashtab_store(x, key(3), nullptr);
  yoltest::ConsoleCapture cap;
  hashtab_print(x);
  EXPECT_EQ(cap.texts(),
            (Names{"slot[1] contains 2 entries", "slot[3] contains 1 entries", "total size is 3 entries",
                   "using 2 out of 5 slots", "average entries per non-empty slot is 1.500000",
                   "maximum entries in a slot is 2"}));
  object_free(x);
}

TEST_F(TableTest, TheClassesAreKernelClasses) {
  t_hashtab *x = hashtab_new(0);
  EXPECT_STREQ(object_classname(x)->s_name, "hashtab");
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("hashtab")), ob_class(&x->ob));
  EXPECT_NE(class_findbyname(gensym("nobox"), gensym("hashtab_entry")), nullptr);
  // object_method returns a pointer-sized result, so the number is cast back to an integer before
  // it is compared.
  EXPECT_EQ(static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(object_method(x, gensym("class_hashtab")))),
            1);
  hashtab_store(x, gensym("p"), nullptr);
  EXPECT_EQ(static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(object_method(x, gensym("getsize")))), 1);
  // Entries are kernel objects with a class of their own, so object_classname works on them as it
  // does on the table.
  t_hashtab_entry *e = nullptr;
  hashtab_lookupentry(x, gensym("p"), &e);
  EXPECT_STREQ(object_classname(e)->s_name, "hashtab_entry");
  object_free(x);
}

}  // namespace
