// Preset slots: the used-slot table, closing and opening gaps, deleting, locks, slot names,
// copies within a storage and from another one, the direct calls other objects use, and a preset
// box that hands its slots to the storage.
#include <string>

#include "storage_fixture.h"
#include "yol/jpreset.h"

namespace pvtest {
namespace {

class Slots : public StorageFixture {
 protected:
  // The storage of clients.yolpat with foo's value stored into each slot as that slot's number.
  t_pattrstorage *with_slots(std::initializer_list<int> slots) {
    p_ = loaded("clients.yolpat");
    t_pattrstorage *x = storage(p_, "pv");
    for (int n : slots) {
      send(foo(), "int " + std::to_string(n));
      send(x, "store " + std::to_string(n));
    }
    console.clear();
    return x;
  }
  t_object *foo() const { return obj(p_, "foo"); }
  // foo's value after a whole recall of the slot.
  std::string recalled(t_pattrstorage *x, int slot) {
    send(x, "int " + std::to_string(slot));
    return value(foo());
  }
  t_object *p_ = nullptr;
};

using Slotlist = std::vector<t_atom_long>;

TEST_F(Slots, ANewStorageHasOneUnusedSlot) {
  t_object *p = loaded("alone.yolpat");
  t_pattrstorage *x = storage(p, "pv");
  EXPECT_EQ(table_size(x), 1);
  EXPECT_EQ(said(x, {"getslotlist", "getslotnamelist"}, "pv"),
            (Lines{"slotname 0 (undefined)", "slotname done"}));

  // The direct calls of other storages, the preset box and the windows.
  auto *o = reinterpret_cast<t_object *>(x);
  t_atom_long count = 7;
  t_atom *atoms = nullptr;
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(o, gensym("usedslotlist"), &count, &atoms)), -1);
  EXPECT_EQ(count, 0);
  for (t_ptr_int slot : {-1, 0, 5}) EXPECT_EQ(object_method(o, gensym("isusedslot"), slot), nullptr) << slot;
  EXPECT_EQ(object_method(o, gensym("slotname_get"), static_cast<t_ptr_int>(0)), gensym(""));

  send(x, "store 0");
  send(x, "store 4");
  send(x, "slotname 4 four");
  send(x, "lock 4 1");
  ASSERT_EQ(reinterpret_cast<t_ptr_int>(object_method(o, gensym("usedslotlist"), &count, &atoms)), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(atom_getlong(atoms), 0);
  EXPECT_EQ(atom_getlong(atoms + 1), 4);
  sysmem_freeptr(atoms);
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(o, gensym("isusedslot"), static_cast<t_ptr_int>(4))),
            0x11);
  EXPECT_EQ(object_method(o, gensym("slotname_get"), static_cast<t_ptr_int>(4)), gensym("four"));
  EXPECT_EQ(said(x, {"getslotlist", "getlockedslots"}, "pv"), (Lines{"slotlist 0 4", "lockedslots 4"}));
}

// "remove" closes the gap at a slot: the slots above move down one with their data, names and
// locks, and the current slot follows. The file must be written again.
TEST_F(Slots, RemoveClosesTheGap) {
  t_pattrstorage *x = with_slots({1, 3, 5});
  send(x, "slotname 5 five");
  send(x, "int 3");
  std::vector<std::string> heard;
  listen(x, &heard);
  x->filedirty = 0;
  send(x, "remove 2");
  EXPECT_EQ(used(x), (Slotlist{1, 2, 4}));
  EXPECT_EQ(heard, (Lines{"modified", "slot_modified"}));
  EXPECT_EQ(x->filedirty, 1);
  EXPECT_EQ(said(x, {"getcurrent", "getslotname 4"}, "pv"), (Lines{"current 2", "slotname 4 five"}));
  EXPECT_EQ(recalled(x, 2), "3");
  EXPECT_EQ(recalled(x, 4), "5");
  EXPECT_EQ(table_size(x), 6) << "the table keeps its length";

  // The data of a removed slot answers to no slot, until "delete -1" frees it.
  send(x, "int 2");
  send(x, "remove 2");
  EXPECT_EQ(used(x), (Slotlist{1, 3}));
  EXPECT_EQ(said(x, {"getcurrent"}, "pv"), (Lines{"current -1"}));
  t_pattritem *foo_item = item(x, "foo");
  ASSERT_NE(record(foo_item, -1), nullptr);
  EXPECT_EQ(said(x, {"delete -1"}, "pv"), (Lines{"delete -1"}));
  EXPECT_EQ(record(foo_item, -1), nullptr);

  // Slots that cannot be removed.
  send(x, "lock 3 1");
  heard.clear();
  console.clear();
  for (const char *m : {"remove 3", "remove 0", "remove -2", "remove 9"}) send(x, m);
  EXPECT_EQ(console.texts(), (Lines{"cannot remove locked slot"}));
  EXPECT_EQ(used(x), (Slotlist{1, 3}));
  EXPECT_TRUE(heard.empty());
}

TEST_F(Slots, RenumberClosesEveryGapKeepingNamesAndLocks) {
  t_pattrstorage *x = with_slots({2, 5, 9});
  send(x, "slotname 5 b");
  send(x, "lock 5 1");
  send(x, "int 9");
  x->filedirty = 0;
  send(x, "renumber");
  EXPECT_EQ(used(x), (Slotlist{1, 2, 3}));
  EXPECT_EQ(said(x, {"getlockedslots", "getslotname 2", "getcurrent"}, "pv"),
            (Lines{"lockedslots 2", "slotname 2 b", "current 3"}));
  EXPECT_EQ(x->filedirty, 1);
  EXPECT_EQ(recalled(x, 1), "2");
  EXPECT_EQ(recalled(x, 2), "5");
  EXPECT_EQ(recalled(x, 3), "9");

  // Nothing to close: nothing changes.
  x->filedirty = 0;
  send(x, "renumber");
  EXPECT_EQ(used(x), (Slotlist{1, 2, 3}));
  EXPECT_EQ(x->filedirty, 0);
}

// Closing the gaps does what removing each unused slot from the top down does: the data and the
// name of an unused slot answer to no slot afterwards, a current slot on a gap is no longer current,
// the second current slot follows; and the largest slot a file holds moves down at once (one removal
// at a time walked the whole table and every record for each of the 16 million gaps).
TEST_F(Slots, RenumberClosesGapsUpToTheLargestSlotAtOnce) {
  t_pattrstorage *x = with_slots({3, 7, PATTR_FILE_MAXSLOT});
  send(x, "slotname 16777216 last");
  send(x, "setstoredvalue foo 5 55");  // data of an unused slot
  send(x, "recall 3 7 0.5");           // current 3, second current 7
  send(x, "renumber");
  EXPECT_EQ(used(x), (Slotlist{1, 2, 3}));
  EXPECT_EQ(said(x, {"getslotname 3", "getcurrent"}, "pv"), (Lines{"slotname 3 last", "current 1 2 0.5"}));
  EXPECT_EQ(recalled(x, 2), "7");
  EXPECT_EQ(recalled(x, 3), std::to_string(PATTR_FILE_MAXSLOT));
  EXPECT_NE(record(item(x, "foo"), -1), nullptr) << "slot 5's data answers to no slot";
  EXPECT_EQ(record(item(x, "foo"), 5), nullptr);
  EXPECT_EQ(table_size(x), PATTR_FILE_MAXSLOT + 1) << "the table keeps its length";

  // A current slot on a gap is current no more.
  send(x, "store 9");
  x->curslot = 6;
  send(x, "renumber");
  EXPECT_EQ(used(x), (Slotlist{1, 2, 3, 4}));
  EXPECT_EQ(said(x, {"getcurrent"}, "pv"), (Lines{"current -1"}));
}

// A message cannot make a slot past the largest a file holds (16,777,216): the table would take a
// byte for each, and a file would not read it back.
TEST_F(Slots, SlotsPastTheLargestAFileHoldsAreRefused) {
  t_pattrstorage *x = with_slots({1});
  for (const char *m : {"store 16777217", "store 2000000000", "copy 1 16777217", "insert 16777217"}) {
    SCOPED_TRACE(m);
    console.clear();
    send(x, m);
    EXPECT_EQ(console.texts(), (Lines{"invalid slot number"}));
    EXPECT_EQ(used(x), (Slotlist{1}));
  }
  send(x, "store 16777216");
  EXPECT_EQ(used(x), (Slotlist{1, PATTR_FILE_MAXSLOT}));
  console.clear();
  send(x, "insert 5");  // the last slot would move past the largest
  EXPECT_EQ(console.texts(), (Lines{"invalid slot number"}));
  EXPECT_EQ(used(x), (Slotlist{1, PATTR_FILE_MAXSLOT}));
}

TEST_F(Slots, InsertOpensAGapAndStoresIntoIt) {
  t_pattrstorage *x = with_slots({1, 2, 3});
  send(x, "slotname 3 c");
  send(x, "lock 3 1");
  send(foo(), "int 20");
  std::vector<std::string> heard;
  listen(x, &heard);
  send(x, "insert 2");
  EXPECT_EQ(used(x), (Slotlist{1, 2, 3, 4}));
  EXPECT_EQ(said(x, {"getslotname 4", "getlockedslots", "getcurrent"}, "pv"),
            (Lines{"slotname 4 c", "lockedslots 4", "current 2"}));
  EXPECT_EQ(heard.back(), "slot_modified");
  EXPECT_EQ(recalled(x, 2), "20");
  EXPECT_EQ(recalled(x, 3), "2");
  EXPECT_EQ(recalled(x, 4), "3");

  // At or past the table's end it only stores; slot 0 never moves.
  send(x, "store 5");
  ASSERT_EQ(table_size(x), 6);
  send(foo(), "int 10");
  send(x, "insert 10");
  EXPECT_EQ(used(x), (Slotlist{1, 2, 3, 4, 5, 10}));
  EXPECT_EQ(recalled(x, 5), "3");
  EXPECT_EQ(recalled(x, 10), "10");
  send(x, "insert 0");
  EXPECT_EQ(used(x), (Slotlist{1, 2, 3, 4, 5, 10}));
}

TEST_F(Slots, DeleteAndClear) {
  t_pattrstorage *x = with_slots({1, 2, 3, 4, 5});
  send(x, "lock 4 1");
  send(x, "int 2");
  EXPECT_EQ(said(x, {"delete 7", "delete 4", "delete -3"}, "pv"), Lines{});
  EXPECT_EQ(console.texts(), (Lines{"cannot delete locked slot"}));
  std::vector<std::string> heard;
  listen(x, &heard);
  x->filedirty = 0;
  EXPECT_EQ(said(x, {"delete 2", "getcurrent"}, "pv"), (Lines{"delete 2", "current -1"}));
  EXPECT_EQ(heard, (Lines{"modified", "slot_modified"}));
  EXPECT_EQ(x->filedirty, 1);
  EXPECT_EQ(record(item(x, "foo"), 2), nullptr);

  // "clear" spares the locked slot and shrinks the table to it.
  EXPECT_EQ(said(x, {"clear"}, "pv"), (Lines{"delete 1", "delete 3", "delete 5"}));
  EXPECT_EQ(used(x), (Slotlist{4}));
  EXPECT_EQ(table_size(x), 5);
  EXPECT_EQ(recalled(x, 4), "4");
}

TEST_F(Slots, LocksHoldOnlyOnUsedSlots) {
  t_pattrstorage *x = with_slots({1, 2});
  EXPECT_EQ(said(x, {"lock 3 1", "getlockedslots"}, "pv"), (Lines{"lockedslots"}));
  EXPECT_EQ(said(x, {"lock 2 1", "getlockedslots", "lock 2", "getlockedslots"}, "pv"),
            (Lines{"lockedslots 2", "lockedslots"}));
  EXPECT_EQ(said(x, {"lockall 1", "getlockedslots", "lockall 0", "getlockedslots"}, "pv"),
            (Lines{"lockedslots 1 2", "lockedslots"}));
  EXPECT_EQ(used(x), (Slotlist{1, 2}));
}

TEST_F(Slots, SlotNames) {
  t_pattrstorage *x = with_slots({1, 5});
  struct Case {
    const char *messages;  // sent before "getslotname N"
    int slot;
    const char *shown;  // as the print object shows it
  } cases[] = {
      {"slotname 3 hello 2 2.5", 3, "\"(hello 2 2.5000)\""},  // inside the table, unused
      {"store 3", 3, "\"hello 2 2.5000\""},
      {"slotname 3", 3, "<(unnamed)>"},  // used and unnamed
      {"", 4, "(undefined)"},            // inside, unused, unnamed
      {"", 9, "<(unnamed)>"},            // past the table's end
      {"slotname 9 far", 9, "far"},
      {"store 2 second", 2, "second"},  // a store names its slot
      {"store 2 2.5", 2, "2.500000"},
      {"slotname -1 x", -1, nullptr},
  };
  for (const Case &c : cases) {
    console.clear();
    if (*c.messages) send(x, c.messages);
    send(x, "getslotname " + std::to_string(c.slot));
    EXPECT_EQ(out("pv"), c.shown ? Lines{"slotname " + std::to_string(c.slot) + " " + c.shown} : Lines{})
        << c.messages;
  }

  // A locked slot takes no new name, but loses its name.
  send(x, "slotname 5 five");
  send(x, "lock 5 1");
  EXPECT_EQ(said(x, {"slotname 5 other", "getslotname 5", "slotname 5", "getslotname 5"}, "pv"),
            (Lines{"slotname 5 five", "slotname 5 <(unnamed)>"}));
  EXPECT_EQ(console.count(POST_KIND_ERROR), 1u);
  EXPECT_TRUE(console.contains("cannot set name of locked slot"));

  EXPECT_EQ(said(x, {"getslotnamelist 1"}, "pv"),
            (Lines{"slotname 1 <(unnamed)>", "slotname 2 2.500000", "slotname 3 <(unnamed)>",
                   "slotname 5 <(unnamed)>", "slotname done"}));
  EXPECT_EQ(said(x, {"getslotnamelist"}, "pv").size(), 7u) << "every slot of the table and done";
}

// Names joined from atoms hold at most 2047 characters: the text before the atom that does not
// fit, or the first 2047 of a first atom that alone is longer.
TEST_F(Slots, ALongNameIsCutAtTheAtomThatDoesNotFit) {
  t_pattrstorage *x = with_slots({1});
  const std::string a(1000, 'a'), b(1000, 'b'), c(100, 'c'), long_one(3000, 'z');
  struct Case {
    std::string atoms, name;
  } cases[] = {
      {a + " " + b + " " + c, a + " " + b},
      {a + " " + std::string(1046, 'b'), a + " " + std::string(1046, 'b')},  // 2047 exactly
      {long_one + " " + c, long_one.substr(0, 2047)},
  };
  for (const Case &k : cases) {
    console.clear();
    send(x, "slotname 1 " + k.atoms);
    EXPECT_EQ(slot_name(x, 1), k.name);
    EXPECT_EQ(console.texts(),
              k.name.size() < k.atoms.size() ? Lines{"symbol too large, truncating."} : Lines{});
  }
}

TEST_F(Slots, CopyWithinTheStorage) {
  t_pattrstorage *x = with_slots({1, 2, 3});
  send(x, "slotname 2 two");
  x->filedirty = 0;
  send(x, "copy 2");
  EXPECT_EQ(used(x), (Slotlist{1, 2, 3, 4}));
  EXPECT_EQ(said(x, {"getslotname 4"}, "pv"), (Lines{"slotname 4 two"}));
  EXPECT_EQ(x->filedirty, 1);
  EXPECT_EQ(recalled(x, 4), "2");

  EXPECT_EQ(said(x, {"copy 2 2", "copy 2 -4", "copy 9 1"}, "pv"), Lines{});
  EXPECT_EQ(console.texts(), (Lines{"invalid source slot specified"}));
  EXPECT_EQ(used(x), (Slotlist{1, 2, 3, 4}));

  // Onto a used slot: deleted first, its name taken from the source (or dropped).
  send(x, "slotname 3 three");
  EXPECT_EQ(said(x, {"copy 1 3", "getslotname 3"}, "pv"), (Lines{"delete 3", "slotname 3 <(unnamed)>"}));
  EXPECT_EQ(recalled(x, 3), "1");
  send(x, "lock 3 1");
  console.clear();
  send(x, "copy 2 3");
  EXPECT_EQ(console.texts(), (Lines{"cannot overwrite locked slot"}));
  EXPECT_EQ(recalled(x, 3), "1");

  // A value written into an unused slot does not survive a copy there.
  send(x, "setstoredvalue foo 6 99");
  send(x, "copy 2 6");
  EXPECT_EQ(recalled(x, 6), "2");
}

// The remote form copies a slot of another storage into this one, client by long name.
TEST_F(Slots, CopyFromAnotherStorage) {
  t_object *p = loaded("two.yolpat");
  t_pattrstorage *a = storage(p, "a"), *b = storage(p, "b");
  send(b, "greedy 1");
  t_object *gain = obj(p, "gain"), *inner = obj(p, "voice::x");
  send(gain, "int 7");
  send(inner, "int 8");
  send(a, "store 2");
  send(a, "slotname 2 froma");
  send(b, "copy a 2 5");
  EXPECT_EQ(used(b), (Slotlist{5}));
  send(gain, "int 0");
  send(inner, "int 0");
  send(b, "int 5");
  EXPECT_EQ(value(gain), "7");
  EXPECT_EQ(value(inner), "8");
  EXPECT_EQ(slot_name(b, 5), "froma");

  // Through an alias of a client of b (a is one), to the first free slot.
  send(b, "alias a other");
  send(b, "copy other 2");
  EXPECT_EQ(used(b), (Slotlist{1, 5}));

  console.clear();
  for (const char *m : {"copy a 9", "copy gain 2", "copy nothing 2"}) send(b, m);
  EXPECT_EQ(console.texts(), (Lines{"invalid source slot in remote object specified",
                                    "path does not refer to a pattrstorage"}));

  // Naming itself with the same slot copies nothing, and deletes nothing.
  send(a, "copy a 2 2");
  EXPECT_EQ(used(a), (Slotlist{2}));
  send(gain, "int 0");
  send(a, "int 2");
  EXPECT_EQ(value(gain), "7");
}

// A preset box linked to the storage: its "store", "int" and "clear" reach the storage, and its
// slot marks follow the storage's used slots through "slot_modified".
TEST_F(Slots, APresetBoxKeepsItsMarksInStepWithTheStorage) {
  t_object *p = loaded("preset.yolpat");
  t_pattrstorage *x = storage(p, "pv");
  auto *presets = reinterpret_cast<t_jpreset *>(box(p, "presets"));
  ASSERT_NE(presets, nullptr);
  ASSERT_EQ(presets->p_storage, reinterpret_cast<t_object *>(x));
  t_object *foo = obj(p, "foo");
  // The preset box's stored slots.
  auto marked = [presets] {
    Slotlist v;
    for (t_atom_long n = 1; n <= jpreset_getslotcount(presets); ++n) {
      t_atom_long stored = 0;
      if (jpreset_getslot(presets, n, &stored, nullptr, nullptr) == 0 && stored) v.push_back(n);
    }
    return v;
  };
  auto *o = reinterpret_cast<t_object *>(presets);
  send(foo, "int 3");
  send(o, "store 2");
  send(foo, "int 5");
  send(o, "store 4");
  EXPECT_EQ(used(x), (Slotlist{2, 4}));
  EXPECT_EQ(marked(), (Slotlist{2, 4}));
  send(o, "int 2");
  EXPECT_EQ(value(foo), "3");

  // Changes made at the storage reach the marks.
  send(x, "remove 3");
  EXPECT_EQ(marked(), (Slotlist{2, 3}));
  send(x, "copy 2 5");
  EXPECT_EQ(marked(), (Slotlist{2, 3, 5}));
  send(x, "renumber");
  EXPECT_EQ(marked(), (Slotlist{1, 2, 3}));
  send(o, "clear 2");
  EXPECT_EQ(used(x), (Slotlist{1, 3}));
  EXPECT_EQ(marked(), (Slotlist{1, 3}));
  send(x, "insert 1");
  EXPECT_EQ(marked(), (Slotlist{1, 2, 4}));
}

}  // namespace
}  // namespace pvtest
