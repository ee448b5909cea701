// The index map: positions after appends, deletes, moves and sorts; growth and clearing; pointers
// appended twice; the sort's order against the kernel's insertion sort with equal keys; readers on
// another thread while rows change.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "patcher_fixture.h"
#include "yol/ext_linklist.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/indexmap.h"

namespace {

// Each test gets its own map, and the rows put in it are bare addresses that the map neither owns
// nor frees. The members are public because the change functions in the case table reach map and
// row() through a plain IndexMap reference.
class IndexMap : public patchertest::PatcherFixture {
 public:
  void SetUp() override { map = indexmap_new(); }
  void TearDown() override { object_free(map); }

  // Rows named by one character each, as pointers into a fixed string.
  void *row(char c) { return const_cast<char *>(&kRows[c - 'A']); }
  // A letter that occurs twice in the string appends the same pointer twice.
  void append(const char *rows) {
    for (const char *p = rows; *p; ++p) indexmap_append(map, row(*p));
  }
  // The rows in position order, checking each entry's index and its lookup on the way.
  std::string rows() {
    std::string s;
    for (t_atom_long i = 0; i < indexmap_getsize(map); ++i) {
      // The entry's stored index is compared directly, apart from the lookup below, so a change
      // that moves entries without renumbering them shows here.
      EXPECT_EQ(map->entries[i]->index, i);
      auto *r = static_cast<const char *>(indexmap_datafromindex(map, i));
      t_atom_long found = -1;
      EXPECT_EQ(indexmap_indexfromdata(map, const_cast<char *>(r), &found), 0);
      // This holds only while each pointer is in the map once: a lookup of a repeated pointer
      // answers the newer position, so in "ABA" the A at 0 would be found at 2.
      EXPECT_EQ(found, i) << *r;
      s += *r;
    }
    return s;
  }

  static constexpr const char kRows[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  t_indexmap *map = nullptr;
};

TEST_F(IndexMap, ChangesKeepEveryPositionInStep) {
  struct Case {
    const char *name, *start;
    // A plain function pointer takes only lambdas without captures, so the fixture is handed in as
    // the argument.
    void (*change)(IndexMap &);
    const char *after;
  };
  const Case cases[] = {
      {"multiple delete by position", "ABCD",
       [](IndexMap &t) {
         // Both positions count in the map as it was before the call. Deleting one after the other
         // would take A, then D from "BCD", and leave "BC" instead of "BD".
         t_atom_long ix[] = {0, 2};
         EXPECT_EQ(indexmap_delete_index_multi(t.map, 2, ix), 0);
       },
       "BD"},
      {"multiple delete by pointer, skipping an absent one", "ABCD",
       [](IndexMap &t) {
         // Z was never appended; it stands in the middle to show that the pointer after it is
         // still deleted and the call still answers 0.
         void *rows[] = {t.row('D'), t.row('Z'), t.row('A')};
         EXPECT_EQ(indexmap_delete_multi(t.map, 3, rows), 0);
       },
       "BC"},
      {"positions past the count are skipped", "ABC",
       [](IndexMap &t) {
         // With three rows, 3 is the first position past the end and -1 lies before the start, so
         // only position 1, the B, goes.
         t_atom_long ix[] = {3, -1, 1};
         indexmap_delete_index_multi(t.map, 3, ix);
       },
       "AC"},
      {"single delete", "ABCD", [](IndexMap &t) { EXPECT_EQ(indexmap_delete(t.map, t.row('B')), 0); }, "ACD"},
      {"delete at a position", "ABCD", [](IndexMap &t) { EXPECT_EQ(indexmap_delete_index(t.map, 3), 0); }, "ABC"},
      {"move the last to the front", "ABC", [](IndexMap &t) { EXPECT_EQ(indexmap_move(t.map, t.row('C'), 0), 0); },
       "CAB"},
      {"move the first to the end", "ABC", [](IndexMap &t) { EXPECT_EQ(indexmap_move(t.map, t.row('A'), 2), 0); },
       "BCA"},
      {"move within", "ABCDE", [](IndexMap &t) { indexmap_move(t.map, t.row('B'), 3); }, "ACDBE"},
      {"move in place", "ABC", [](IndexMap &t) { indexmap_move(t.map, t.row('B'), 1); }, "ABC"},
      {"move past the end goes to the end", "ABC", [](IndexMap &t) { indexmap_move(t.map, t.row('A'), 9); }, "BCA"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    indexmap_clear(map);
    append(c.start);
    c.change(*this);
    EXPECT_EQ(rows(), c.after);
  }
  // A sort with a comparison that answers first < second: ascending, renumbered.
  indexmap_clear(map);
  append("DBCA");
  // The comparison is a yes or no answer, not a negative, zero or positive one: nonzero means that
  // the first row belongs before the second.
  indexmap_sort(map, [](void *a, void *b) -> t_atom_long { return *(char *)a < *(char *)b; });
  EXPECT_EQ(rows(), "ABCD");
}

TEST_F(IndexMap, FailuresChangeNothing) {
  append("AB");
  EXPECT_EQ(indexmap_delete(map, row('Z')), -1);
  EXPECT_EQ(indexmap_delete_index(map, 2), -1);
  EXPECT_EQ(indexmap_delete_index(map, -1), -1);
  EXPECT_NE(indexmap_move(map, row('Z'), 0), 0);
  EXPECT_EQ(indexmap_datafromindex(map, 2), nullptr);  // at the count
  EXPECT_EQ(indexmap_datafromindex(map, -1), nullptr);
  // 77 is a marker: a failed lookup must leave the caller's variable as it was.
  t_atom_long index = 77;
  EXPECT_NE(indexmap_indexfromdata(map, row('Z'), &index), 0);
  EXPECT_EQ(index, 77);
  EXPECT_EQ(rows(), "AB");
}

TEST_F(IndexMap, GrowsByHundredsAndClearsToANewMap) {
  // Only the addresses of these elements serve as rows. The vector gets its full size at once, so
  // they never move.
  std::vector<t_atom_long> ids(250);
  for (t_atom_long i = 0; i < 100; ++i) indexmap_append(map, &ids[i]);
  EXPECT_EQ(map->capacity, 100);
  // The hundredth row still fits; the 101st is the one that makes the array grow.
  indexmap_append(map, &ids[100]);
  EXPECT_EQ(map->capacity, 200);
  EXPECT_EQ(indexmap_getsize(map), 101);
  for (t_atom_long i = 0; i <= 100; ++i) ASSERT_EQ(indexmap_datafromindex(map, i), &ids[i]);
  for (t_atom_long i = 101; i < 250; ++i) indexmap_append(map, &ids[i]);
  EXPECT_EQ(map->capacity, 300);
  indexmap_clear(map);
  EXPECT_EQ(map->capacity, 100);
  EXPECT_EQ(indexmap_getsize(map), 0);
  // The index pointer may be null when only the presence of a row matters.
  EXPECT_NE(indexmap_indexfromdata(map, &ids[5], nullptr), 0);
  indexmap_append(map, &ids[0]);
  EXPECT_EQ(indexmap_datafromindex(map, 0), &ids[0]);
}

TEST_F(IndexMap, APointerAppendedTwiceIsANewerRowThatLookupsFind) {
  append("AB");
  indexmap_append(map, row('A'));
  EXPECT_EQ(indexmap_getsize(map), 3);
  t_atom_long index = -1;
  EXPECT_EQ(indexmap_indexfromdata(map, row('A'), &index), 0);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(indexmap_delete(map, row('A')), 0);  // the newer row goes
  EXPECT_EQ(indexmap_getsize(map), 2);
  EXPECT_EQ(indexmap_datafromindex(map, 0), row('A'));
  EXPECT_EQ(indexmap_datafromindex(map, 1), row('B'));
  // The older row is found and deleted in its turn, also by a multiple delete.
  EXPECT_EQ(rows(), "AB");
  // With the newer entry gone, the lookup has to fall back to the older A at position 0.
  EXPECT_EQ(indexmap_delete(map, row('A')), 0);
  EXPECT_EQ(rows(), "B");
  // The map is now "BACA". One pointer in a multiple delete removes one row, the newest: first the
  // A at 3, then the A at 1.
  append("ACA");
  void *a[] = {row('A')};
  EXPECT_EQ(indexmap_delete_multi(map, 1, a), 0);
  EXPECT_EQ(rows(), "BAC");
  EXPECT_EQ(indexmap_delete_multi(map, 1, a), 0);
  EXPECT_EQ(rows(), "BC");
}

// Rows with a key and a tag that tells equal keys apart.
struct Keyed {
  int key;
  int tag;
};
t_atom_long key_less(void *a, void *b) { return static_cast<Keyed *>(a)->key < static_cast<Keyed *>(b)->key; }
// For equal keys this answers yes in both directions, so it is no strict ordering, and where equal
// rows end up depends on which pairs the sort compares and in what order.
t_atom_long key_lesseq(void *a, void *b) { return static_cast<Keyed *>(a)->key <= static_cast<Keyed *>(b)->key; }
t_atom_long key_greatereq(void *a, void *b) { return static_cast<Keyed *>(a)->key >= static_cast<Keyed *>(b)->key; }
t_atom_long key_notless(void *a, void *b) { return !(static_cast<Keyed *>(a)->key < static_cast<Keyed *>(b)->key); }

TEST_F(IndexMap, SortGivesTheOrderOfTheKernelsInsertionSort) {
  // The comparisons the data view sorts with: numeric (< and its negation) and text (<= and >=).
  const t_indexmap_cmpfn cmps[] = {key_less, key_lesseq, key_greatereq, key_notless};
  const std::vector<std::vector<int>> inputs = {
      {},
      {4},
      {2, 2, 2, 2},
      {1, 2, 3, 4, 5},
      {5, 4, 3, 2, 1},
      {3, 1, 3, 2, 1, 3, 2},
      {0, 9, 0, 9, 5, 5, 0, 9, 5},
      {7, 7, 1, 7, 1, 1, 7, 3, 3, 7, 1, 3, 7, 7, 1, 3},
  };
  for (const auto &keys : inputs) {
    for (t_indexmap_cmpfn cmp : cmps) {
      std::vector<Keyed> rows;
      // The vector is filled completely before any address is taken, since a later push_back could
      // move the rows.
      for (size_t i = 0; i < keys.size(); ++i) rows.push_back({keys[i], static_cast<int>(i)});
      t_linklist *ll = linklist_new();
      linklist_flags(ll, CONTAINER_FLAG_DATA);
      // The map still holds addresses from the previous round, whose vector is already gone, so
      // clearing must not look into the rows.
      indexmap_clear(map);
      for (Keyed &r : rows) {
        indexmap_append(map, &r);
        linklist_append(ll, &r);
      }
      linklist_sort(ll, cmp);
      indexmap_sort(map, cmp);
      ASSERT_EQ(indexmap_getsize(map), static_cast<t_atom_long>(rows.size()));
      for (t_atom_long i = 0; i < indexmap_getsize(map); ++i) {
        // Pointers are compared, not keys, so two rows with equal keys in swapped places count as
        // a difference.
        EXPECT_EQ(indexmap_datafromindex(map, i), linklist_getindex(ll, i)) << "position " << i;
        t_atom_long index = -1;
        indexmap_indexfromdata(map, indexmap_datafromindex(map, i), &index);
        EXPECT_EQ(index, i);
      }
      linklist_chuck(ll);
    }
  }
}

TEST_F(IndexMap, ReadersOnAnotherThreadSeeTheMapBetweenChanges) {
  std::vector<t_atom_long> ids(1000);
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!done) {
      // Rows read at positions below a count read before are ours or null (the map changed).
      const t_atom_long n = indexmap_getsize(map);
      // The count may be out of date as soon as it is read. Going down from the top tries first
      // the positions that disappear soonest when the map is cleared.
      for (t_atom_long i = n - 1; i >= 0; --i) {
        void *p = indexmap_datafromindex(map, i);
        if (p && (p < &ids[0] || p > &ids[999])) ++bad;
      }
    }
  });
  for (int round = 0; round < 20; ++round) {
    // Growing in steps of 100, the array is replaced nine times in each round while the reader is
    // looking things up.
    for (t_atom_long i = 0; i < 1000; ++i) indexmap_append(map, &ids[i]);  // the array moves
    indexmap_clear(map);                                                   // and goes
  }
  // The flag has to be set before the join, or the reader would loop forever. Its findings are
  // counted in bad and checked only once the thread has ended.
  done = true;
  reader.join();
  EXPECT_EQ(bad, 0);
}

}  // namespace
