// Per-client settings and values: "interp", "priority" and "active" with their queries, stored
// values read and written directly, "dump", "get" followed by a name, the defaults of a "pattr"
// client, and a client that comes back under its name.
#include <string>

#include "storage_fixture.h"
#include "yol/jpatcher_edit.h"

namespace pvtest {
namespace {

class Settings : public StorageFixture {
 protected:
  t_pattrstorage *clients() {
    p_ = loaded("clients.yolpat");
    console.clear();
    return storage(p_, "pv");
  }
  t_object *p_ = nullptr;
};

TEST_F(Settings, Interpolation) {
  t_pattrstorage *x = clients();
  t_pattritem *foo = item(x, "foo");
  struct Case {
    const char *message;
    int mode;
    float arg;
    const char *table, *shown;
  } cases[] = {
      {"interp foo thresh", 2, 0.5f, "", "interp foo thresh 0.5"},
      {"interp foo pow 2", 4, 2.f, "", "interp foo pow 2."},
      {"interp foo pow -3", 4, 1.f, "", "interp foo pow 1."},
      {"interp foo exp", 5, 1.f, "", "interp foo exp 1."},
      {"interp foo ithresh 0.25", 3, 0.25f, "", "interp foo ithresh 0.25"},
      {"interp foo table bar", 6, 0.25f, "bar", "interp foo table bar"},
      {"interp foo 9", 6, 0.25f, "bar", "interp foo table bar"},  // clipped; the table stays
      {"interp foo linear", 1, 0.25f, "bar", "interp foo linear"},
      {"interp foo whatever", 1, 0.25f, "bar", "interp foo linear"},
      {"interp foo -4", 0, 0.25f, "bar", "interp foo off"},
      {"interp foo", 0, 0.25f, "bar", "interp foo off"},
  };
  for (const Case &c : cases) {
    console.clear();
    send(x, c.message);
    send(x, "getinterp foo");
    EXPECT_EQ(foo->interp, c.mode) << c.message;
    EXPECT_EQ(foo->interp_arg, c.arg) << c.message;
    EXPECT_EQ(std::string(foo->interp_table->s_name), c.table) << c.message;
    EXPECT_EQ(out("pv"), (Lines{c.shown})) << c.message;
  }
  // A group has none of its own.
  t_pattritem *voice = item(x, "voice");
  send(x, "interp voice thresh");
  EXPECT_EQ(voice->interp, 1);
  EXPECT_EQ(item(x, "voice::gain")->interp, 1);
}

TEST_F(Settings, PriorityAndActive) {
  t_pattrstorage *x = clients();
  send(x, "priority foo 3");
  send(x, "alias bar b");
  send(x, "priority b -1");
  EXPECT_EQ(said(x, {"getpriority foo", "getpriority b", "getactive voice::gain"}, "pv"),
            (Lines{"priority foo 3", "priority b -1", "active voice::gain 1"}));
  // Lower values first; equal ones in their order of arrival.
  EXPECT_EQ(clientlist(x, "pv"), (Lines{"clientlist bar", "clientlist voice::gain", "clientlist voice::level",
                                        "clientlist foo", "clientlist done"}));
  send(x, "priority voice::level -5");
  send(x, "priority foo");
  EXPECT_EQ(item(x, "foo")->priority, 0);
  EXPECT_EQ(clientlist(x, "pv"), (Lines{"clientlist bar", "clientlist voice::level", "clientlist voice::gain",
                                        "clientlist foo", "clientlist done"}));
  EXPECT_EQ(said(x, {"dump"}, "pv"),
            (Lines{"bar 0", "voice::level 0", "voice::gain 0", "foo 0", "dump done"}));

  // A group switched off switches off every client inside it; a whole recall skips them.
  t_object *gain = obj(p_, "voice::gain");
  send(gain, "int 4");
  send(x, "store 1");
  send(gain, "int 0");
  x->filedirty = 0;
  send(x, "active voice 0");
  EXPECT_EQ(item(x, "voice::gain")->active, 0);
  EXPECT_EQ(item(x, "voice::level")->active, 0);
  EXPECT_EQ(x->filedirty, 0);
  send(x, "int 1");
  EXPECT_EQ(value(gain), "0");
  send(x, "activewritemode 1");
  send(x, "active voice 1");
  EXPECT_EQ(x->filedirty, 1) << "active states are written to the file";
  send(x, "int 1");
  EXPECT_EQ(value(gain), "4");
  send(x, "active voice::gain");
  EXPECT_EQ(said(x, {"getactive voice::gain"}, "pv"), (Lines{"active voice::gain 0"}));

  // Names that find nothing do nothing.
  EXPECT_EQ(said(x, {"getpriority nothing", "priority", "getinterp", "active nothing 0"}, "pv"), Lines{});
}

TEST_F(Settings, StoredValues) {
  t_pattrstorage *x = clients();
  t_object *foo = obj(p_, "foo");
  send(foo, "int 1");
  send(x, "store 1");
  send(x, "store 2");
  send(x, "lock 2 1");
  EXPECT_EQ(said(x, {"getstoredvalue foo 3", "getstoredvalue foo 1", "getstoredvalue foo -1"}, "pv"),
            (Lines{"foo 1"}));

  // Into an unused slot: invisible to the slot list, found by a recall.
  x->edited = 0;
  send(x, "setstoredvalue foo 7 1 2");
  EXPECT_EQ(x->edited, 1);
  EXPECT_EQ(said(x, {"getslotlist", "getstoredvalue foo 7"}, "pv"), (Lines{"slotlist 1 2", "foo 1 2"}));
  send(x, "int 7");
  EXPECT_EQ(value(foo), "1 2");

  // Into every used slot, locked ones too; with no atoms each record is emptied.
  send(x, "setall foo 5");
  EXPECT_EQ(said(x, {"getstoredvalue foo 1", "getstoredvalue foo 2", "getstoredvalue foo 7"}, "pv"),
            (Lines{"foo 5", "foo 5", "foo 1 2"}));
  send(x, "setall foo");
  EXPECT_EQ(record(item(x, "foo"), 2)->ac, 0);
  send(x, "int 2");
  EXPECT_EQ(value(foo), "1 2") << "an empty record sends nothing";
}

// "get" followed by a name outputs the value of any named object that gives one; any other name
// sets the object it names.
TEST_F(Settings, ValuesByName) {
  t_pattrstorage *x = clients();
  send(obj(p_, "dial"), "int 12");
  send(obj(p_, "voice::gain"), "list 1.5 x");
  send(x, "alias foo f");
  EXPECT_EQ(said(x, {"getdial", "getvoice::gain", "getf", "get", "getnothing"}, "pv"),
            (Lines{"dial 12", "voice::gain 1.5 x", "f 0"}));
  send(x, "dial 3");
  send(x, "f 4");
  send(x, "voice::level 2 3");
  EXPECT_EQ(value(obj(p_, "dial")), "3");
  EXPECT_EQ(value(obj(p_, "foo")), "4");
  EXPECT_EQ(value(obj(p_, "voice::level")), "2 3");
  send(x, "nothing 1");
  send(x, "dial");
  EXPECT_EQ(value(obj(p_, "dial")), "3");
}

// While the storage loads, these messages wait; then they run in order.
TEST_F(Settings, MessagesWaitForTheLoad) {
  t_object *p = open("clients.yolpat");
  t_pattrstorage *x = storages(p).at(0);
  for (const char *m : {"priority foo 2", "getpriority foo", "interp foo pow 3", "getinterp foo", "store 1",
                        "getslotlist", "dump", "getfoo"})
    send(x, m);
  EXPECT_EQ(out("pv"), Lines{});
  run(6);
  EXPECT_EQ(out("pv"), (Lines{"priority foo 2", "interp foo pow 3.", "slotlist 1", "bar 0", "voice::gain 0",
                              "voice::level 0", "foo 0", "dump done", "foo 0", "read pv.xml 0"}));
}

// A "pattr" client brings its defaults; one made again under a freed client's name gets back its
// item with its slots.
TEST_F(Settings, PattrDefaultsAndARevivedClient) {
  t_pattrstorage *x = clients();
  newobject_sprintf(p_,
                    "@yolclass newobj @text \"pattr d @default_active 0 @default_priority 4 "
                    "@default_interp thresh\" @patching_rect 200 20 80 22");
  newobject_sprintf(p_,
                    "@yolclass newobj @text \"pattr e @default_interp pow 3\" @patching_rect 200 60 80 22");
  run(2);
  t_pattritem *d = item(x, "d"), *e = item(x, "e");
  ASSERT_TRUE(d && e);
  EXPECT_EQ(d->active, 0);
  EXPECT_EQ(d->priority, 4);
  EXPECT_EQ(d->interp, 2);
  EXPECT_EQ(d->interp_arg, 0.5f);
  EXPECT_EQ(e->active, 1);
  EXPECT_EQ(e->interp, 4);
  EXPECT_EQ(e->interp_arg, 3.f);

  send(obj(p_, "foo"), "int 8");
  send(x, "store 1");
  jpatcher_deleteobj(p_, box(p_, "foo"));
  newobject_sprintf(p_, "@yolclass newobj @text \"pattr foo\" @patching_rect 200 100 80 22");
  run(2);
  EXPECT_EQ(value(obj(p_, "foo")), "0");
  send(x, "int 1");
  EXPECT_EQ(value(obj(p_, "foo")), "8");
}

}  // namespace
}  // namespace pvtest
