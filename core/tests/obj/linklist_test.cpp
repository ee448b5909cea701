// The linked list: order of insertion and sorting, removal while iterating, free modes, locking.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console_capture.h"
#include "obj/class_internal.h"
#include "obj/linklist_internal.h"
#include "obj/mess_internal.h"
#include "obj/sysmem_internal.h"
#include "yol/ext_symbol.h"

namespace {

// A kernel object that records its own free and the messages it gets.
struct Probe {
  // The header stays the first member, because probe_new casts the address from object_alloc
  // straight to Probe.
  t_object ob;
  int id;
};
// Ids in the order their Probes were freed. File-wide state, so it outlives a test unless SetUp
// clears it.
std::vector<int> g_freed;
std::vector<std::pair<int, t_ptr_int>> g_poked;

void probe_free(Probe *x) { g_freed.push_back(x->id); }
// Records the call and answers ten times the id, so the caller can tell which object replied: id 2
// gives 20.
void *probe_poke(Probe *x, void *a) {
  g_poked.emplace_back(x->id, reinterpret_cast<t_ptr_int>(a));
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(x->id * 10));
}

// Registers the class on the first call and answers the same pointer afterwards, since the static
// initialiser runs once.
t_mclass *probe_class() {
  static t_mclass *c = [] {
    t_mclass *k = class_new_least("llprobe", nullptr,
                                  reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(probe_free)),
                                  sizeof(Probe), nullptr, 0);
    // A_CANT leaves the arguments untyped, so probe_poke gets the raw pointer-sized value rather
    // than atoms.
    class_addmethod_least(k, reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(probe_poke)), "poke",
                          A_CANT, 0);
    return k;
  }();
  return c;
}

Probe *probe_new(int id) {
  auto *x = static_cast<Probe *>(object_alloc(probe_class()));
  x->id = id;
  return x;
}

// Test elements are small integers stored as pointers in a data-mode list.
void *num(t_ptr_int n) { return reinterpret_cast<void *>(n); }
t_ptr_int val(void *p) { return reinterpret_cast<t_ptr_int>(p); }

// Data mode matters here: the elements are bare integers, and freeing them as objects would follow
// addresses such as 1 or 2.
t_linklist *data_list(std::initializer_list<t_ptr_int> items) {
  t_linklist *x = linklist_new();
  linklist_flags(x, CONTAINER_FLAG_DATA);
  for (t_ptr_int i : items) linklist_append(x, num(i));
  return x;
}

// Walks the nodes directly and takes no lock, so call it only while no other thread changes the
// list. Every call also checks the back links and the count.
std::vector<t_ptr_int> contents(t_linklist *x) {
  std::vector<t_ptr_int> out;
  for (t_llelem *e = x->head; e; e = e->next) out.push_back(val(e->thing));
  // The backward links must tell the same story.
  std::vector<t_ptr_int> back;
  // Going from the tail and inserting at the front restores head order: for 1 2 3 it puts in 3,
  // then 2, then 1.
  for (t_llelem *e = x->tail; e; e = e->prev) back.insert(back.begin(), val(e->thing));
  EXPECT_EQ(out, back);
  EXPECT_EQ(static_cast<size_t>(x->count), out.size());
  return out;
}

using V = std::vector<t_ptr_int>;

// Sort keys are the value / 10: 20 and 21 compare equal.
t_atom_long less_by_tens(void *a, void *b) { return val(a) / 10 < val(b) / 10; }

struct ListTest : ::testing::Test {
  void SetUp() override {
    g_freed.clear();
    g_poked.clear();
  }
};

// The answer is a count and not an index: the first append gives 1, where linklist_insertindex
// into an empty list gives 0.
TEST_F(ListTest, AppendAnswersTheNewCount) {
  t_linklist *x = data_list({});
  EXPECT_EQ(linklist_append(x, num(1)), 1);
  EXPECT_EQ(linklist_append(x, num(2)), 2);
  EXPECT_EQ(linklist_append(x, num(3)), 3);
  EXPECT_EQ(linklist_append(x, num(4)), 4);
  object_free(x);
}

// Look-ups by index remember their place; every kind of change of the chain must leave them right.
TEST_F(ListTest, IndexLookupsStayRightAcrossEveryChange) {
  t_linklist *x = data_list({});
  // A fixed seed repeats the same run of changes each time, so a failing round can be reproduced.
  std::mt19937 rng(7);
  // Compares look-ups with contents, which follows the links itself and so does not depend on any
  // remembered place. A failed ASSERT leaves only this lambda; the rounds go on.
  auto check = [&](const char *after) {
    const V want = contents(x);
    for (int k = 0; k < 20 && !want.empty(); ++k) {  // jumping about, then forwards and backwards
      const size_t i = rng() % want.size();
      ASSERT_EQ(val(linklist_getindex(x, static_cast<t_atom_long>(i))), want[i]) << after;
    }
    for (size_t i = 0; i < want.size(); ++i)
      ASSERT_EQ(val(linklist_getindex(x, static_cast<t_atom_long>(i))), want[i]) << after;
    // The comparison comes before the decrement, so the unsigned i runs from size - 1 down to 0,
    // and an empty list skips the body.
    for (size_t i = want.size(); i-- > 0;)
      ASSERT_EQ(val(linklist_getindex(x, static_cast<t_atom_long>(i))), want[i]) << after;
    EXPECT_EQ(linklist_getindex(x, static_cast<t_atom_long>(want.size())), nullptr);
  };
  t_ptr_int next = 1;
  for (int round = 0; round < 200; ++round) {
    const t_atom_long n = linklist_getsize(x);
    // Done just before the change, so that a place remembered from the old chain would show up as
    // a wrong answer in check. The guard also keeps rng() % n from dividing by zero.
    if (n > 0) linklist_getindex(x, static_cast<t_atom_long>(rng() % n));  // a remembered place
    switch (rng() % 8) {
      case 0: linklist_append(x, num(next++)); break;
      // The index is below n, so on a non-empty list this lands before an existing element; adding
      // at the end is left to the append cases.
      case 1: linklist_insertindex(x, num(next++), n ? static_cast<t_atom_long>(rng() % n) : 0); break;
      case 2: if (n) linklist_chuckindex(x, static_cast<t_atom_long>(rng() % n)); break;
      case 3: linklist_reverse(x); break;
      // The cast to a signed type comes before the subtraction, giving steps from -2 to 2 instead
      // of a huge unsigned value.
      case 4: linklist_rotate(x, static_cast<t_atom_long>(rng() % 5) - 2); break;
      case 5: linklist_sort(x, less_by_tens); break;
      case 6: if (n > 1) linklist_swap(x, 0, n - 1); break;
      // Clears only when this case falls on round 0, 50, 100 or 150 and appends otherwise, so the
      // list has time to grow between clears.
      case 7: if (round % 50 == 0) linklist_clear(x); else linklist_append(x, num(next++)); break;
    }
    check(("change " + std::to_string(round)).c_str());
  }
  object_free(x);
}

TEST_F(ListTest, InsertIndex) {
  struct Case {
    t_atom_long index;
    V after;
    // Not always the place where the element ends up: indexes 3 and 10 both put 9 at position 3
    // but answer 2.
    t_atom_long result;
  } const cases[] = {
      {-5, {9, 1, 2, 3}, 0}, {0, {9, 1, 2, 3}, 0}, {1, {1, 9, 2, 3}, 1},
      {2, {1, 2, 9, 3}, 2},  {3, {1, 2, 3, 9}, 2}, {10, {1, 2, 3, 9}, 2},
  };
  for (const Case &c : cases) {
    t_linklist *x = data_list({1, 2, 3});
    EXPECT_EQ(linklist_insertindex(x, num(9), c.index), c.result) << "index " << c.index;
    EXPECT_EQ(contents(x), c.after) << "index " << c.index;
    object_free(x);
  }
  // On an empty list an index past the end is accepted too, and the answer is 0.
  t_linklist *x = data_list({});
  EXPECT_EQ(linklist_insertindex(x, num(9), 4), 0);
  EXPECT_EQ(contents(x), V{9});
  object_free(x);
}

TEST_F(ListTest, InsertSortedPutsTheNewElementAfterItsEquals) {
  t_linklist *x = data_list({10, 30, 50});
  // 31 and 30 share the key 3, so 31 goes behind 30 and before 50, at index 2.
  EXPECT_EQ(linklist_insert_sorted(x, num(31), less_by_tens), 2);
  EXPECT_EQ(contents(x), (V{10, 30, 31, 50}));
  EXPECT_EQ(linklist_insert_sorted(x, num(60), less_by_tens), 4);
  EXPECT_EQ(linklist_insert_sorted(x, num(0), less_by_tens), 0);
  EXPECT_EQ(contents(x), (V{0, 10, 30, 31, 50, 60}));
  object_free(x);
}

// The opposite of linklist_insert_sorted: 20 and 21 share the key 2, and 21, which stood later,
// comes out first. Callers cannot rely on a stable sort.
TEST_F(ListTest, SortLeavesEqualElementsInReverseOrder) {
  t_linklist *x = data_list({20, 10, 21});
  linklist_sort(x, less_by_tens);
  EXPECT_EQ(contents(x), (V{10, 21, 20}));
  object_free(x);

  // Larger: ascending by key; within a key, later elements first.
  std::mt19937 gen(7);
  std::vector<t_ptr_int> items;
  // Each value packs a key and its place of insertion: key 3 at i = 5 gives 3005. Since i stays
  // below 1000, dividing by 1000 gives the key back.
  for (int i = 0; i < 200; ++i) items.push_back((gen() % 8) * 1000 + i);
  x = data_list({});
  for (t_ptr_int i : items) linklist_append(x, num(i));
  linklist_sort(x, [](void *a, void *b) -> t_atom_long { return val(a) / 1000 < val(b) / 1000; });
  std::vector<t_ptr_int> expected = items;
  // Within a key the larger value was added later, so it sorts first. No two values are equal,
  // which leaves std::sort just one possible result.
  std::sort(expected.begin(), expected.end(),
            [](t_ptr_int a, t_ptr_int b) { return a / 1000 != b / 1000 ? a / 1000 < b / 1000 : a > b; });
  EXPECT_EQ(contents(x), expected);
  object_free(x);

  // A comparison that unwinds leaves every element in the list.
  x = data_list({5, 4, 3, 2, 1});
  // Static because the comparison is passed as a plain function pointer, so its lambda cannot
  // capture a local.
  static int s_calls;
  s_calls = 0;
  EXPECT_THROW(linklist_sort(x,
                             [](void *a, void *b) -> t_atom_long {
                               // Ordering five elements takes at least four comparisons, so the
                               // third one throws while the sort is still under way.
                               if (++s_calls == 3) throw 1;
                               return val(a) < val(b);
                             }),
               int);
  V left = contents(x);
  // The order after an unwound sort is left open; only the set of elements is checked.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (V{1, 2, 3, 4, 5}));
  linklist_append(x, num(6));  // and the list still works
  EXPECT_EQ(linklist_getsize(x), 6);
  object_free(x);
}

TEST_F(ListTest, RotateReverseSwap) {
  // A positive n carries elements from the tail to the head, a negative one the other way, and
  // full turns drop out. For four elements 5 acts as 1, -6 as -2, and 2147483647 leaves remainder
  // 3, the same as -1.
  struct Case {
    t_atom_long n;
    V after;
  } const rotations[] = {
      {1, {4, 1, 2, 3}}, {-1, {2, 3, 4, 1}}, {0, {1, 2, 3, 4}},
      {5, {4, 1, 2, 3}}, {-6, {3, 4, 1, 2}}, {2147483647, {2, 3, 4, 1}},
  };
  for (const Case &c : rotations) {
    t_linklist *x = data_list({1, 2, 3, 4});
    linklist_rotate(x, c.n);
    EXPECT_EQ(contents(x), c.after) << "rotate " << c.n;
    object_free(x);
  }
  t_linklist *x = data_list({1});
  linklist_rotate(x, 3);
  EXPECT_EQ(contents(x), V{1});
  object_free(x);

  x = data_list({1, 2, 3});
  linklist_reverse(x);
  // Appending after the reversal shows that the tail moved as well: 4 must land behind 1, the
  // former head.
  linklist_append(x, num(4));
  EXPECT_EQ(contents(x), (V{3, 2, 1, 4}));
  linklist_swap(x, 0, 3);
  EXPECT_EQ(contents(x), (V{4, 2, 1, 3}));
  // Index 4 is one past the end and -1 lies before the start; a swap with either bad index changes
  // nothing.
  linklist_swap(x, 1, 4);
  linklist_swap(x, -1, 0);
  EXPECT_EQ(contents(x), (V{4, 2, 1, 3}));
  linklist_shuffle(x);
  V shuffled = contents(x);
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, (V{1, 2, 3, 4}));
  object_free(x);
}

TEST_F(ListTest, AccessAndSearch) {
  t_linklist *x = data_list({0, 1, 2, 3});
  // A null element is legal and keeps its index, so 2 is still found at index 2 below.
  x->head->thing = nullptr;  // [null 1 2 3]
  void *o = num(99);
  EXPECT_EQ(linklist_findfirst(x, &o, linklist_match, num(2)), 2);
  EXPECT_EQ(val(o), 2);
  EXPECT_EQ(linklist_findfirst(x, &o, linklist_match, num(7)), -1);
  EXPECT_EQ(o, nullptr);
  EXPECT_EQ(linklist_objptr2index(x, num(3)), 3);
  // Answers -1 although index 0 holds null: a null element cannot be looked up by its pointer.
  EXPECT_EQ(linklist_objptr2index(x, nullptr), -1);
  EXPECT_EQ(linklist_getindex(x, 4), nullptr);
  EXPECT_EQ(linklist_getindex(x, -1), nullptr);
  EXPECT_EQ(val(linklist_getindex(x, 1)), 1);

  t_linklist *found = nullptr;
  // The callback would accept null, as 0 != 2, yet the result is 1 and 3 only, so null elements
  // are left out.
  linklist_findall(
      x, &found, [](void *e, void *) -> t_atom_long { return val(e) != 2; }, nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(contents(found), (V{1, 3}));
  linklist_chuck(found);
  // found still holds the pointer to the chucked list here; a search without a match must
  // overwrite it with null.
  linklist_findall(x, &found, linklist_match, num(42));
  EXPECT_EQ(found, nullptr);

  void *arr[4] = {};
  // The limit of 2 cuts the copy of four elements short, and the null takes up slot 0, which puts
  // 1 in arr[1].
  EXPECT_EQ(linklist_makearray(x, arr, 2), 2);
  EXPECT_EQ(arr[0], nullptr);
  EXPECT_EQ(val(arr[1]), 1);
  EXPECT_EQ(linklist_makearray(x, nullptr, 2), -1);

  // Walking forward through the cache, and back.
  void *n = nullptr;
  linklist_next(x, num(1), &n);
  EXPECT_EQ(val(n), 2);
  // The cache points at the node just answered, the one the next step starts from.
  EXPECT_EQ(x->cache->thing, n);
  linklist_next(x, n, &n);
  EXPECT_EQ(val(n), 3);
  linklist_next(x, n, &n);
  EXPECT_EQ(n, nullptr);
  linklist_prev(x, num(2), &n);
  EXPECT_EQ(val(n), 1);
  linklist_last(x, &n);
  EXPECT_EQ(val(n), 3);
  object_free(x);

  x = data_list({});
  // An empty list answers -1, not a count of 0.
  EXPECT_EQ(linklist_makearray(x, arr, 2), -1);
  object_free(x);
}

TEST_F(ListTest, InsertAndMoveByReference) {
  t_linklist *x = data_list({1, 2, 3});
  EXPECT_NE(linklist_insertafterobjptr(x, num(4), num(3)), 0);
  // An unknown reference element refuses the insertion with 0, and 5 never enters the list.
  EXPECT_EQ(linklist_insertafterobjptr(x, num(5), num(42)), 0);
  EXPECT_NE(linklist_insertbeforeobjptr(x, num(0), num(1)), 0);
  EXPECT_EQ(contents(x), (V{0, 1, 2, 3, 4}));
  // Moves 0 to the end, giving 1 2 3 4 0; the next call then brings 4 to the front.
  EXPECT_NE(linklist_moveafterobjptr(x, num(0), num(4)), 0);
  EXPECT_NE(linklist_movebeforeobjptr(x, num(4), num(1)), 0);
  // Moving an element next to itself counts as success and leaves the order alone.
  EXPECT_NE(linklist_moveafterobjptr(x, num(2), num(2)), 0);
  EXPECT_EQ(linklist_movebeforeobjptr(x, num(2), num(42)), 0);
  EXPECT_EQ(contents(x), (V{4, 1, 2, 3, 0}));
  linklist_substitute(x, num(2), num(7));
  // The answer is the index the element had: in 4 1 7 3 0, the 3 stands at index 3.
  EXPECT_EQ(linklist_chuckobject(x, num(3)), 3);
  EXPECT_EQ(linklist_chuckindex(x, 9), -1);
  EXPECT_EQ(contents(x), (V{4, 1, 7, 0}));
  object_free(x);
}

// Deletes the visited element and the one after it when it reaches the trigger.
struct DeleteDuringWalk {
  t_linklist *x;
  t_ptr_int trigger;
  V visited;
};

TEST_F(ListTest, RemovingElementsWhileIteratingIsSafe) {
  DeleteDuringWalk d{data_list({1, 2, 3, 4, 5}), 2, {}};
  linklist_funall(
      d.x,
      [](void *e, void *arg) -> t_ptr_int {
        auto *dd = static_cast<DeleteDuringWalk *>(arg);
        dd->visited.push_back(val(e));
        if (val(e) == dd->trigger) {
          linklist_chuckobject(dd->x, e);
          // The index is looked up after the removal above, when the list is 1 3 4 5, so 3 is at
          // index 1. That is the node the walk would have visited next.
          linklist_deleteindex(dd->x, linklist_objptr2index(dd->x, num(dd->trigger + 1)));
          linklist_insertafterobjptr(dd->x, num(9), num(1));  // before the walk's position: not visited
        }
        return 0;
      },
      &d);
  EXPECT_EQ(d.visited, (V{1, 2, 4, 5}));
  EXPECT_EQ(contents(d.x), (V{1, 9, 4, 5}));
  // No walk may stay registered once linklist_funall has returned.
  EXPECT_EQ(d.x->walks, nullptr);
  EXPECT_EQ(d.x->cursor, nullptr);

  // Clearing the list from the callback ends the walk.
  d.visited.clear();
  linklist_funall(
      d.x,
      [](void *e, void *arg) -> t_ptr_int {
        auto *dd = static_cast<DeleteDuringWalk *>(arg);
        dd->visited.push_back(val(e));
        // Starts from 1 9 4 5 and empties it at the first element, so the walk must end without
        // touching the nodes that followed.
        linklist_clear(dd->x);
        return 0;
      },
      &d);
  EXPECT_EQ(d.visited, V{1});
  EXPECT_EQ(linklist_getsize(d.x), 0);
  object_free(d.x);
}

// An inner walk started from a callback removes the node the outer walk visits next.
TEST_F(ListTest, NestedWalkRemovingTheOuterNextElement) {
  DeleteDuringWalk d{data_list({1, 2, 3, 4}), 2, {}};
  linklist_funall(
      d.x,
      [](void *e, void *arg) -> t_ptr_int {
        auto *dd = static_cast<DeleteDuringWalk *>(arg);
        dd->visited.push_back(val(e));
        // The outer walk stands at 2 with 3 due next. The inner walk takes 3 out, and the outer
        // one must go on to 4.
        if (val(e) == 2)
          linklist_funall(
              dd->x,
              [](void *inner, void *a) -> t_ptr_int {
                if (val(inner) == 3) linklist_chuckobject(static_cast<t_linklist *>(a), inner);
                return 0;
              },
              dd->x);
        return 0;
      },
      &d);
  EXPECT_EQ(d.visited, (V{1, 2, 4}));
  object_free(d.x);
}

TEST_F(ListTest, FunallBreakAndFunindex) {
  t_linklist *x = data_list({1, 2, 3});
  V seen;
  auto stop_at_2 = [](void *e, void *arg) -> t_ptr_int {
    static_cast<V *>(arg)->push_back(val(e));
    // A nonzero answer stops the walk, so 3 is never seen.
    return val(e) == 2;
  };
  EXPECT_EQ(linklist_funall_break(x, stop_at_2, &seen), 1);
  EXPECT_EQ(seen, (V{1, 2}));
  // A walk cut short must be unregistered just like one that runs to the end.
  EXPECT_EQ(x->walks, nullptr);
  seen.clear();
  EXPECT_EQ(linklist_funall_break(
                x, [](void *, void *) -> t_ptr_int { return 0; }, &seen),
            0);
  // The index counts from zero: 2 picks the element 3, and 3 * 7 = 21.
  EXPECT_EQ(linklist_funindex(
                x, 2, [](void *e, void *) -> t_ptr_int { return val(e) * 7; }, nullptr),
            21);
  // Index 3 is out of range, so the answer is 0 and not the callback's 1.
  EXPECT_EQ(linklist_funindex(
                x, 3, [](void *e, void *) -> t_ptr_int { return 1; }, nullptr),
            0);
  object_free(x);
}

// Which removals free the element: a kernel object (modes 0 to 2, node flags) or a memory block
// (mode 4, bits 1 and 2 winning over it).
TEST_F(ListTest, FreeModes) {
  // The kind decides how the element is made, how its release is noticed and how the test frees it
  // if the list did not.
  enum Kind { Object, Memory };
  struct Case {
    t_atom_long listflags;
    t_atom_long nodeflags;
    Kind kind;
    bool freed;
  } const cases[] = {
      {0, 0, Object, true},
      {CONTAINER_FLAG_REF, 0, Object, false},
      {CONTAINER_FLAG_DATA, 0, Object, false},
      {0, CONTAINER_FLAG_REF, Object, false},
      {0, CONTAINER_FLAG_DATA, Object, false},
      {CONTAINER_FLAG_MEMORY, 0, Memory, true},
      {CONTAINER_FLAG_MEMORY | CONTAINER_FLAG_REF, 0, Memory, false},
      {CONTAINER_FLAG_MEMORY | CONTAINER_FLAG_DATA, 0, Memory, false},
      {CONTAINER_FLAG_MEMORY, CONTAINER_FLAG_REF, Memory, false},
  };
  constexpr t_ptr_size kBlock = 4000;  // far larger than a node
  enum Op { Delete, Clear, Free };
  for (const Case &c : cases) {
    for (Op op : {Delete, Clear, Free}) {
      SCOPED_TRACE(::testing::Message()
                   << "flags " << c.listflags << " node " << c.nodeflags << " op " << op);
      g_freed.clear();
      t_linklist *x = linklist_new();
      linklist_flags(x, c.listflags);
      void *elem = c.kind == Object ? static_cast<void *>(probe_new(1)) : sysmem_newptr(kBlock);
      linklist_append(x, elem);
      linklist_objptrflags(x, elem, c.nodeflags);
      EXPECT_EQ(linklist_getobjptrflags(x, elem), c.nodeflags);
      // Taken after the append and the flags, so the difference covers only what the operation
      // itself releases.
      t_ptr_size before = memoryheap_freed(s_util_heap_yol_mem);
      switch (op) {
        case Delete:
          EXPECT_EQ(linklist_deleteindex(x, 0), 0);
          break;
        case Clear:
          linklist_clear(x);
          break;
        case Free:
          object_free(x);
          break;
      }
      // A Probe reports its own free through g_freed. A memory block cannot, so the heap's freed
      // total must grow by at least the block's size, which the release of a node does not reach.
      bool freed = c.kind == Object ? !g_freed.empty() : memoryheap_freed(s_util_heap_yol_mem) - before >= kBlock;
      EXPECT_EQ(freed, c.freed);
      // An element the list left alone still belongs to the test, even after the list itself is
      // gone.
      if (!freed) c.kind == Object ? (void)object_free(elem) : sysmem_freeptr(elem);
      if (op != Free) object_free(x);
    }
  }
  // linklist_chuck never frees elements.
  g_freed.clear();
  t_linklist *x = linklist_new();
  Probe *p = probe_new(3);
  linklist_append(x, p);
  linklist_chuck(x);
  EXPECT_TRUE(g_freed.empty());
  object_free(p);
}

TEST_F(ListTest, MethodallAndMethodindexFollowTheMode) {
  Probe *a = probe_new(1), *b = probe_new(2);
  t_linklist *x = linklist_new();
  linklist_flags(x, CONTAINER_FLAG_REF);
  linklist_append(x, a);
  linklist_append(x, nullptr);
  linklist_append(x, b);
  t_symbol *poke = gensym("poke");
  linklist_methodall(x, poke, num(5));
  EXPECT_EQ(g_poked, (std::vector<std::pair<int, t_ptr_int>>{{1, 5}, {2, 5}}));
  // The null at index 1 keeps its place, so index 2 is b, and its id 2 answers 20.
  EXPECT_EQ(val(linklist_methodindex(x, 2, poke, num(6))), 20);
  EXPECT_EQ(linklist_methodindex(x, 3, poke, num(6)), nullptr);
  // Elements in these modes are not objects, so no message may be sent to them.
  for (t_atom_long mode : {CONTAINER_FLAG_DATA, CONTAINER_FLAG_MEMORY}) {
    g_poked.clear();
    linklist_flags(x, mode);
    linklist_methodall(x, poke, num(7));
    EXPECT_EQ(linklist_methodindex(x, 0, poke, num(7)), nullptr);
    EXPECT_TRUE(g_poked.empty()) << "mode " << mode;
  }
  // Mode 0 makes the list the owner again; in the modes used above, freeing it would leave both
  // Probes alive.
  linklist_flags(x, 0);
  object_free(x);  // frees a and b
  EXPECT_EQ(g_freed, (std::vector<int>{1, 2}));
}

// Comparisons run with the lock held, callbacks without it; a readonly list never locks.
TEST_F(ListTest, LockingFollowsTheMode) {
  for (t_atom_long ro : {0, 1}) {
    // Static so that the captureless lambdas below can reach it; they are passed as plain function
    // pointers.
    static t_linklist *s_list;
    static std::vector<t_atom_long> s_trylocks;
    s_trylocks.clear();
    s_list = data_list({1, 2});
    linklist_readonly(s_list, ro);
    auto probe_lock = [] {
      // A zero means the lock was free and is now taken, so it is given back at once. Otherwise
      // the list itself held it.
      t_atom_long busy = systhread_mutex_trylock(s_list->lock);
      if (busy == 0) systhread_mutex_unlock(s_list->lock);
      s_trylocks.push_back(busy != 0);
    };
    static void (*s_probe)() = nullptr;
    // The unary plus turns the captureless lambda into a plain function pointer.
    s_probe = +probe_lock;
    linklist_insert_sorted(s_list, num(3), [](void *a, void *b) -> t_atom_long {
      s_probe();
      return val(a) < val(b);
    });
    linklist_funall(
        s_list,
        [](void *, void *) -> t_ptr_int {
          s_probe();
          return 0;
        },
        nullptr);
    // Held during the comparisons only, and only when not readonly.
    std::vector<t_atom_long> expected = {!ro, !ro, 0, 0, 0};
    // Placing 3 behind 1 and 2 takes two comparisons, and the walk then calls back for three
    // elements: 1 1 0 0 0 normally, five zeros when readonly.
    EXPECT_EQ(s_trylocks, expected) << "readonly " << ro;
    object_free(s_list);
  }
}

TEST_F(ListTest, ConcurrentAppendsAndRemovals) {
  t_linklist *x = data_list({});
  constexpr int kThreads = 4, kEach = 3000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([x, t] {
      for (int i = 0; i < kEach; ++i) {
        // Each thread has its own range of values, and the + 1 keeps the first one from being a
        // null pointer.
        linklist_append(x, num(t * kEach + i + 1));
        // Removes the value just added for every odd i, leaving 1500 per thread and 6000 in all.
        if (i % 2) linklist_chuckobject(x, num(t * kEach + i + 1));
      }
    });
  // All threads must finish first, since contents reads the chain without the lock.
  for (auto &th : threads) th.join();
  V items = contents(x);
  EXPECT_EQ(items.size(), static_cast<size_t>(kThreads * kEach / 2));
  object_free(x);
}

TEST_F(ListTest, NullListAndPrint) {
  void *o = num(1);
  EXPECT_EQ(linklist_getsize(nullptr), 0);
  EXPECT_EQ(linklist_append(nullptr, o), -1);
  EXPECT_EQ(linklist_insertindex(nullptr, o, 0), -1);
  EXPECT_EQ(linklist_insert_sorted(nullptr, o, less_by_tens), -1);
  EXPECT_EQ(linklist_insertafterobjptr(nullptr, o, o), 0);
  EXPECT_EQ(linklist_moveafterobjptr(nullptr, o, o), 0);
  EXPECT_EQ(linklist_objptr2index(nullptr, o), -1);
  EXPECT_EQ(linklist_makearray(nullptr, &o, 1), -1);
  EXPECT_EQ(linklist_deleteindex(nullptr, 0), -1);
  EXPECT_EQ(linklist_findfirst(nullptr, &o, linklist_match, nullptr), -1);
  EXPECT_EQ(o, nullptr);
  // Set again because the search above nulled it; otherwise the next check could not show that
  // linklist_next clears its output.
  o = num(1);
  EXPECT_EQ(linklist_next(nullptr, o, &o), 0);
  EXPECT_EQ(o, nullptr);
  EXPECT_EQ(linklist_getflags(nullptr), 0);
  // These calls answer nothing that is checked here; the test is that they return at all.
  linklist_clear(nullptr);
  linklist_chuck(nullptr);
  linklist_sort(nullptr, less_by_tens);
  linklist_methodall(nullptr, gensym("poke"));

  t_linklist *x = data_list({1, 2});
  yoltest::ConsoleCapture cap;
  linklist_print(x);
  std::vector<std::string> t = cap.texts();
  // Six lines describe the list itself, so the elements start at t[6].
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[3], "count: 2");
  EXPECT_EQ(t[4], "readonly: 0");
  // The 2 is the data mode that data_list set.
  EXPECT_EQ(t[5], "flags: 2");
  // A match at position 0 means the line starts with this text; what follows is not checked.
  EXPECT_EQ(t[6].rfind("index[0]: ", 0), 0u);
  object_free(x);
}

TEST_F(ListTest, TheClassAnswersItsMessages) {
  t_linklist *x = data_list({1});
  EXPECT_STREQ(object_classname(x)->s_name, "linklist");
  // object_method answers a pointer, so val turns it back into a number, here the new count.
  EXPECT_EQ(val(object_method(x, gensym("append"), num(2))), 2);
  EXPECT_EQ(val(object_method(x, gensym("getsize"))), 2);
  EXPECT_EQ(val(object_method(x, gensym("getindex"), num(1))), 2);
  EXPECT_EQ(contents(x), (V{1, 2}));
  object_free(x);
}

}  // namespace
