// Store and recall: whole and fractional recalls with each interpolation mode, "changemode",
// the forms of "store", named stores and recalls, inactive clients, weighted recalls, nested
// storages, table shaping, "outputmode" and "grab".
#include <string>

#include "storage_fixture.h"
#include "table_double.h"

namespace pvtest {
namespace {

class Recall : public StorageFixture {
 protected:
  // clients.yolpat with foo holding the longs 0 in slot 2 and 10 in slot 3.
  t_pattrstorage *two_slots() {
    p_ = loaded("clients.yolpat");
    t_pattrstorage *x = storage(p_, "pv");
    send(foo(), "int 0");
    send(x, "store 2");
    send(foo(), "int 10");
    send(x, "store 3");
    console.clear();
    return x;
  }
  t_object *foo() const { return obj(p_, "foo"); }
  t_object *bar() const { return obj(p_, "bar"); }
  // foo's value after the message, foo first set to a mark that no recall sends.
  std::string after(t_pattrstorage *x, const std::string &message) {
    send(foo(), "int -99");
    send(x, message);
    return value(foo());
  }
  t_object *p_ = nullptr;
};

TEST_F(Recall, FractionalRecallByMode) {
  t_pattrstorage *x = two_slots();
  struct Case {
    const char *interp, *message, *foo;
  } cases[] = {
      {"linear", "recall 2.5", "5f"},
      {"linear", "recall 2 3 0.25", "2.5f"},
      {"linear", "recall 2 3 1", "10"},  // whole recalls send the stored longs
      {"linear", "recall 2 3 0", "0"},
      {"linear", "recall 2 3 -1", "0"},
      {"linear", "float 3.", "10"},
      {"linear", "fade 2 3 0.75", "7.5f"},
      {"off", "recall 2 3 0.75", "0"},
      {"thresh", "recall 2 3 0.25", "0"},
      {"thresh", "recall 2 3 0.5", "10"},
      {"ithresh", "recall 2 3 0.25", "10"},
      {"ithresh", "recall 2 3 0.5", "0"},
      {"thresh 0.8", "recall 2 3 0.75", "0"},
      {"pow 2", "recall 2 3 0.5", "2.5f"},
      {"exp 0", "recall 2 3 0.25", "2.5f"},          // linear
      {"exp", "recall 2 3 0.5", "3.77541f"},         // (e^0.5 - 1) / (e - 1)
      {"exp 2", "recall 2 3 0.5", "2.68941f"},       // (e - 1) / (e^2 - 1)
      {"exp -2", "recall 2 3 0.5", "3.77541f"},      // a negative argument is the default
      {"table nosuchtable", "recall 2 3 0.5", "0"},  // no table: slot A's value
      {"linear", "recall 2 -1 0.5", "-99"},
      {"linear", "recall -1 3", "-99"},
      {"linear", "recall 7", "-99"},  // an unused slot
  };
  for (const Case &c : cases) {
    send(x, std::string("interp foo ") + c.interp);
    EXPECT_EQ(after(x, c.message), c.foo) << c.interp << " / " << c.message;
  }
}

// Numbers come out as one fused single-precision multiply-add per element; symbols come from slot
// A; the shorter value sets the count.
TEST_F(Recall, TheInterpolatedValue) {
  t_pattrstorage *x = two_slots();
  send(foo(), "float 0.1");
  send(x, "store 4");
  send(foo(), "float 0.2");
  send(x, "store 5");
  send(x, "recall 4 5 0.3");
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(object_getvalueof(foo(), &ac, &av), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getfloat(av), 0x1.0a3d72p-3f) << "not 0x1.0a3d7p-3, the product rounded before the sum";
  sysmem_freeptr(av);

  send(bar(), "list one 0 x");
  send(x, "store 6");
  send(bar(), "list two 10");
  send(x, "store 7");
  send(x, "recall 6 7 0.5");
  EXPECT_EQ(value(bar()), "one 5f");
  EXPECT_EQ(said(x, {"recall 6 7 0.5 9", "getcurrent"}, "pv"), (Lines{"recall 6 7 0.5", "current 6 7 0.5"}));
  EXPECT_EQ(x->edited, 1);
  EXPECT_EQ(said(x, {"recall bar 6.5"}, "pv"), (Lines{"recall bar 6.5"}));
}

TEST_F(Recall, ChangeModeSendsOnlyChangedValues) {
  t_pattrstorage *x = two_slots();
  send(x, "changemode 1");
  EXPECT_EQ(said(x, {"int 3"}, "foo"), (Lines{"10"})) << "the first recall after setting it sends all";
  EXPECT_EQ(said(x, {"int 3"}, "foo"), Lines{});
  send(foo(), "int 4");
  EXPECT_EQ(said(x, {"int 3"}, "foo"), (Lines{"10"}));
  EXPECT_EQ(said(x, {"recall 2 3 0.5", "recall 2 3 0.5"}, "foo"), (Lines{"5.000000"}))
      << "the client's notice of its new value refreshes the cached one";
  send(x, "changemode 0");
  EXPECT_EQ(said(x, {"int 3", "int 3"}, "foo"), (Lines{"10", "10"}));
}

TEST_F(Recall, TheFormsOfStore) {
  t_pattrstorage *x = two_slots();
  send(x, "storeagain");
  EXPECT_EQ(used(x), (std::vector<t_atom_long>{2, 3}));
  struct Case {
    const char *message, *error;
  } errors[] = {
      {"store -1", "invalid slot number"},
      {"lock 3 1", nullptr},
      {"store 3", "cannot overwrite locked slot"},
      {"store foo 3", "cannot overwrite locked slot"},
      {"store", nullptr},
      {"store foo", nullptr},
  };
  for (const Case &c : errors) {
    console.clear();
    send(x, c.message);
    EXPECT_EQ(console.texts(), c.error ? Lines{c.error} : Lines{}) << c.message;
  }
  send(x, "lock 3 0");

  // "storenext" takes the first free slot; "storeagain" the last stored one.
  send(x, "store 1");
  send(x, "store 5");
  x->filedirty = 0;
  send(foo(), "int 4");
  EXPECT_EQ(said(x, {"storenext", "getcurrent"}, "pv"), (Lines{"current 4"}));
  EXPECT_EQ(x->filedirty, 1);
  send(foo(), "int 44");
  send(x, "storeagain");
  EXPECT_EQ(after(x, "int 4"), "44");
  EXPECT_EQ(said(x, {"storenext 0 fifth", "getslotname 6"}, "pv"), (Lines{"slotname 6 fifth"}));

  // A named store: only that client (or a group's members), and only the last stored slot moves.
  send(x, "int 3");
  send(foo(), "int 7");
  send(bar(), "int 8");
  send(obj(p_, "voice::gain"), "int 9");
  send(x, "store foo 9");
  send(x, "store voice 9");
  EXPECT_EQ(said(x, {"getcurrent"}, "pv"), (Lines{"current 3"}));
  EXPECT_EQ(x->lastslot, 9);
  EXPECT_EQ(record(item(x, "bar"), 9), nullptr);
  ASSERT_NE(record(item(x, "voice::gain"), 9), nullptr);
  EXPECT_EQ(atom_getlong(record(item(x, "voice::gain"), 9)->av), 9);
  EXPECT_EQ(after(x, "int 9"), "7");
}

TEST_F(Recall, NamedRecallsAndInactiveClients) {
  t_pattrstorage *x = two_slots();
  t_object *gain = obj(p_, "voice::gain"), *level = obj(p_, "voice::level");
  send(gain, "int 1");
  send(level, "int 2");
  send(bar(), "int 3");
  send(x, "store 4");
  send(gain, "int 0");
  send(level, "int 0");
  send(bar(), "int 0");

  // A group by name: its members only; the clients now differ from the current slot.
  send(x, "int 3");
  EXPECT_EQ(x->edited, 0);
  send(x, "recall voice 4");
  EXPECT_EQ(value(gain), "1");
  EXPECT_EQ(value(level), "2");
  EXPECT_EQ(value(bar()), "0");
  EXPECT_EQ(x->edited, 1);
  EXPECT_EQ(said(x, {"getcurrent"}, "pv"), (Lines{"current 3"}));

  // An inactive client is stored but never recalled.
  send(x, "active bar 0");
  send(bar(), "int 5");
  send(x, "store 6");
  send(bar(), "int 0");
  for (const char *m : {"int 6", "recall 4 6 0.5", "recall bar 6", "recallmulti 6"}) send(x, m);
  EXPECT_EQ(value(bar()), "0");
  EXPECT_EQ(atom_getlong(record(item(x, "bar"), 6)->av), 5);
}

TEST_F(Recall, WeightedRecall) {
  t_pattrstorage *x = two_slots();
  send(x, "store 1");  // foo holds 10 in slots 1 and 3
  send(bar(), "list a 1");
  send(x, "store 7");
  send(bar(), "list b 3");
  send(x, "store 8");
  send(x, "int 2");
  console.clear();
  struct Case {
    const char *message, *foo;
  } cases[] = {
      {"recallmulti 1 3", "10.0001f"},  // 5.00005 after the first slot, 10.0001 after the second
      {"recallmulti 2 3", "5.00005f"},   {"recallmulti 3.", "0f"},  // weight 0 for all, every number 0
      {"recallmulti 2.5 3", "6.66672f"},                            // weights 1/3 and 2/3
      {"recallmulti foo 3", "-99"},                                 // a name: nothing
      {"recallmulti 9", "-99"},                                     // no record
  };
  for (const Case &c : cases) EXPECT_EQ(after(x, c.message), c.foo) << c.message;
  // Symbols come from the first slot named only.
  send(x, "recallmulti 7 8");
  EXPECT_EQ(value(bar()), "a 2.0001f");
  send(x, "recallmulti 9 8");
  EXPECT_EQ(value(bar()), "0f 1.50005f");
  // It leaves the current slot alone and outputs nothing.
  EXPECT_EQ(said(x, {"recallmulti 1 3", "getcurrent"}, "pv"), (Lines{"current 2"}));
}

// A storage inside another is a client whose value is its current slot state: the outer storage
// recalls it by slot numbers, and between its slots with a fraction.
TEST_F(Recall, ANestedStorageRecallsItsOwnSlots) {
  t_object *p = loaded("nested.yolpat");
  t_pattrstorage *top = storage(p, "top"), *inner = storage(p, "voice::inner");
  t_object *gain = obj(p, "voice::gain");
  send(gain, "int 1");
  send(inner, "store 5");
  send(top, "store 2");
  send(gain, "int 3");
  send(inner, "store 7");
  send(top, "store 3");
  EXPECT_EQ(item(top, "voice::inner")->isstorage, 1);

  send(top, "recall 2 3 0.5");
  EXPECT_EQ(value(gain), "2f");
  EXPECT_EQ(said(inner, {"getcurrent"}, "inner"), (Lines{"current 5 7 0.5"}));
  send(top, "int 2");
  EXPECT_EQ(value(gain), "1");
  EXPECT_EQ(said(inner, {"getcurrent"}, "inner"), (Lines{"current 5"}));
  send(top, "interp voice::inner thresh");
  send(top, "recall 2 3 0.75");
  EXPECT_EQ(value(gain), "3");
}

TEST_F(Recall, TableShaping) {
  t_pattrstorage *x = two_slots();
  yoltest::Table steps("steps", {0, 50, 100, 100}), one("one", {40}), none("none", {});
  std::vector<t_atom_long> long_table(20, 0);
  yoltest::Table twenty("twenty", long_table);
  struct Case {
    const char *table, *message, *foo;
  } cases[] = {
      {"steps", "recall 2 3 0.5", "7.5f"},                                   // halfway between 50 and 100
      {"steps", "recall 2 3 0.8", "10f"},  {"one", "recall 2 3 0.5", "4f"},  // a single entry
      {"none", "recall 2 3 0.5", "0"},                                       // an empty table: slot A's value
      {"twenty", "recall 2 3 0.5", "0f"},
  };
  for (const Case &c : cases) {
    send(x, std::string("interp foo table ") + c.table);
    EXPECT_EQ(after(x, c.message), c.foo) << c.table << " / " << c.message;
  }
  // Before the table's start (a negative float between slot 0 and itself) its first entry is read.
  send(foo(), "int 6");
  send(x, "store 0");
  EXPECT_EQ(after(x, "recall -0.9"), "6f");
  send(x, "interp foo pow 1.5");
  EXPECT_EQ(after(x, "recall -0.5"), "6f");
}

TEST_F(Recall, OutputModes) {
  t_pattrstorage *x = two_slots();
  struct Case {
    int mode;
    Lines shown;  // for foo set twice to 5 by itself, then to 6 by the storage, then a recall
  } cases[] = {
      {0, {}},
      {1, {"foo 5", "foo 5", "foo 6", "foo 10"}},
      {2, {"foo 5", "foo 6", "foo 10"}},
      {3, {"foo 5", "foo 5", "foo 10"}},
      {4, {"foo 5", "foo 10"}},
  };
  for (const Case &c : cases) {
    send(foo(), "int 0");
    send(x, "outputmode " + std::to_string(c.mode));
    console.clear();
    send(foo(), "int 5");
    send(foo(), "int 5");
    send(x, "foo 6");
    send(x, "int 3");
    Lines shown;
    for (const std::string &l : out("pv"))
      if (l.rfind("foo", 0) == 0) shown.push_back(l);
    EXPECT_EQ(shown, c.shown) << "outputmode " << c.mode;
    EXPECT_EQ(value(foo()), "10");
  }
}

TEST_F(Recall, GrabRefreshesTheCachedValues) {
  t_pattrstorage *x = two_slots();
  t_pattritem *it = item(x, "foo");
  it->av[0] = yoltest::L(77);  // the cache no longer knows foo's value
  send(x, "store 4");
  EXPECT_EQ(atom_getlong(record(it, 4)->av), 77);
  send(x, "grab");
  send(x, "store 4");
  EXPECT_EQ(atom_getlong(record(it, 4)->av), 10);
}

}  // namespace
}  // namespace pvtest
