// The client tree of a storage: long names and level items, the separator, admission between
// storages ("greedy"), nested storages, value notifications, forgetting, reviving and purging,
// renaming, and a client nested deeper than the naming chains reach.
#include <string>

#include "storage_fixture.h"

namespace pvtest {
namespace {

int g_freed = 0;
void count_free(t_object *) { ++g_freed; }

class Registry : public StorageFixture {
 protected:
  // Whether a long name of the storage's tables ends in that client name.
  static bool holds_client_named(t_pattrstorage *x, const std::string &name) {
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(x->nametab, &n, &keys);
    bool found = false;
    for (t_atom_long i = 0; i < n; ++i) {
      const std::string k = keys[i]->s_name;
      found = found || (k.size() >= name.size() && k.compare(k.size() - name.size(), name.size(), name) == 0);
    }
    if (keys) sysmem_freeptr(keys);
    return found;
  }
  static t_atom_long announcements(t_object *client) {
    return object_attr_getlong(client, gensym("announcements"));
  }
};

TEST_F(Registry, TheTreeMirrorsThePatcherHierarchy) {
  t_object *p = open("tree.yolpat");
  t_pattrstorage *x = storages(p).at(0);
  send(x, "notifymode 1");
  run();
  EXPECT_EQ(clientlist(x, "pv"),
            (Lines{"clientlist gain", "clientlist voice::gain", "clientlist synth::osc::freq",
                   "clientlist mixer::level", "clientlist done"}));
  // The root stands for the top patcher; the level items are registered too.
  auto *root = static_cast<t_pattritem *>(linklist_getindex(x->itemlist, 0));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, gensym("<<top>>"));
  EXPECT_EQ(root->obj, reinterpret_cast<t_object *>(gensym("<<top>>")));
  ASSERT_NE(item(x, "voice"), nullptr);
  EXPECT_EQ(linklist_getsize(item(x, "voice")->children), 1);
  EXPECT_EQ(item(x, "voice")->obj, box(p, "voice"));
  EXPECT_EQ(item(x, "gain")->obj, box(p, "gain"));
  // A subpatcher box without a scripting name took its patcher's name.
  EXPECT_NE(box(p, "mixer"), nullptr);

  // Two levels down with "notifymode" 1: each level item and the client are announced.
  console.clear();
  send(x, "greedy 0");
  Lines adds;
  for (const std::string &l : out("pv"))
    if (l.rfind("client_add synth", 0) == 0) adds.push_back(l);
  EXPECT_EQ(adds, (Lines{"client_add synth", "client_add synth::osc", "client_add synth::osc::freq"}));

  // The separator is asked each time the names are joined.
  yol_pattr_separator(yolapp_receiver(), gensym("osc"));
  send(x, "greedy 0");
  EXPECT_EQ(clientlist(x, "pv"),
            (Lines{"clientlist gain", "clientlist voice/gain", "clientlist synth/osc/freq",
                   "clientlist mixer/level", "clientlist done"}));
  yol_pattr_separator(yolapp_receiver(), nullptr);
  send(x, "greedy 0");
  EXPECT_NE(item(x, "voice::gain"), nullptr);
}

TEST_F(Registry, TheFirstStorageOfAPatcherTakesTheClientTheSecondOnlyWhenGreedy) {
  t_object *p = loaded("two.yolpat");
  t_pattrstorage *a = storage(p, "a"), *b = storage(p, "b");
  ASSERT_TRUE(a && b);
  // The storages are each other's clients (b loaded first: the file holds it in front of a);
  // gain and voice::x belong to the first only.
  EXPECT_EQ(clientlist(a, "a"),
            (Lines{"clientlist b", "clientlist gain", "clientlist voice::x", "clientlist done"}));
  EXPECT_EQ(clientlist(b, "b"), (Lines{"clientlist a", "clientlist done"}));
  EXPECT_EQ(item(a, "b")->isstorage, 1);

  send(b, "greedy 1");
  EXPECT_EQ(clientlist(b, "b"),
            (Lines{"clientlist a", "clientlist gain", "clientlist voice::x", "clientlist done"}));
  EXPECT_EQ(clientlist(a, "a"),
            (Lines{"clientlist b", "clientlist gain", "clientlist voice::x", "clientlist done"}));

  // "greedy" 2: no client from subpatchers, and the harvest does not enter them.
  send(b, "greedy 0");
  t_object *gain = obj(p, "gain"), *x = obj(p, "voice::x");
  object_attr_setlong(gain, gensym("announcements"), 0);
  object_attr_setlong(x, gensym("announcements"), 0);
  send(a, "greedy 2");
  EXPECT_GT(announcements(gain), 0);
  EXPECT_EQ(announcements(x), 0);
  EXPECT_EQ(clientlist(a, "a"), (Lines{"clientlist b", "clientlist gain", "clientlist done"}));
  object_method(x, gensym("bubble_now"), nullptr);
  EXPECT_EQ(item(a, "voice::x"), nullptr) << "nor from its own announcement";
}

TEST_F(Registry, AStorageBelowStopsTheBubblingUnlessTheOneAboveIsGreedy) {
  t_object *p = loaded("nested.yolpat");
  t_pattrstorage *top = storage(p, "top"), *inner = storage(p, "voice::inner");
  ASSERT_TRUE(top && inner);
  EXPECT_EQ(clientlist(inner, "inner"), (Lines{"clientlist gain", "clientlist done"}));
  EXPECT_EQ(clientlist(top, "top"), (Lines{"clientlist voice::inner", "clientlist done"}));
  ASSERT_NE(item(top, "voice::inner"), nullptr);
  EXPECT_EQ(item(top, "voice::inner")->isstorage, 1) << "a nested storage is a client";
  EXPECT_EQ(top->harvestguard, 0);

  send(top, "greedy 1");
  EXPECT_EQ(clientlist(top, "top"),
            (Lines{"clientlist voice::inner", "clientlist voice::gain", "clientlist done"}));
  EXPECT_EQ(clientlist(inner, "inner"), (Lines{"clientlist gain", "clientlist done"}));
}

// An autopattr level is transparent: its clients are named from the level that holds it, its own
// item by its name; it adds and drops clients by notification (here as box b loses and regains its
// name), and a subscription admits each of its clients by its full name alone.
TEST_F(Registry, TheClientsOfAnAutopattr) {
  t_object *p = loaded("autopattr.yolpat");
  t_pattrstorage *x = storage(p, "pv");
  EXPECT_EQ(clientlist(x, "pv"), (Lines{"clientlist voice::a", "clientlist voice::b",
                                        "clientlist voice::solo", "clientlist done"}));
  t_pattritem *ap = item(x, "voice::ap");
  ASSERT_NE(ap, nullptr);
  EXPECT_EQ(ap->isautopattr, 1);
  ASSERT_NE(item(x, "voice::a"), nullptr);
  EXPECT_EQ(item(x, "voice::a")->fromautopattr, 1);
  EXPECT_EQ(item(x, "voice::a")->obj, box(p, "voice::a"));

  send(x, "outputmode 1");
  console.clear();
  send(obj(p, "voice::a"), "int 3");
  EXPECT_EQ(out("pv"), (Lines{"voice::a 3"}));
  send(x, "outputmode 0");

  t_object *b = box(p, "voice::b");
  auto drop = [&] { jbox_set_varname(b, gensym("")); };
  auto add = [&] {
    jbox_set_varname(b, gensym("b"));
    run();
  };
  drop();
  EXPECT_EQ(clientlist(x, "pv"), (Lines{"clientlist voice::a", "clientlist voice::solo", "clientlist done"}));
  add();
  EXPECT_EQ(clientlist(x, "pv"), (Lines{"clientlist voice::a", "clientlist voice::b",
                                        "clientlist voice::solo", "clientlist done"}));

  send(x, "subscribe voice::a");
  send(x, "subscribemode 1");
  EXPECT_EQ(clientlist(x, "pv"), (Lines{"clientlist voice::a", "clientlist done"}));
  drop();
  add();
  EXPECT_EQ(clientlist(x, "pv"), (Lines{"clientlist voice::a", "clientlist done"}));
}

TEST_F(Registry, AClientsChangeRefreshesItsItem) {
  t_object *p = loaded("tree.yolpat");
  t_pattrstorage *x = storage(p, "pv");
  t_object *gain = obj(p, "gain");
  console.clear();
  send(x, "outputmode 1");
  send(gain, "int 5");
  EXPECT_EQ(out("pv"), (Lines{"gain 5"}));
  EXPECT_EQ(x->edited, 1);
  send(x, "outputmode 0");
  send(obj(p, "synth::osc::freq"), "list 1 2.5 x");
  t_pattritem *freq = item(x, "synth::osc::freq");
  ASSERT_EQ(freq->ac, 3);
  EXPECT_EQ(atom_getlong(freq->av), 1);
  EXPECT_EQ(atom_getsym(freq->av + 2), gensym("x"));
  EXPECT_EQ(out("pv"), (Lines{"gain 5"}));

  // Announced again, the client keeps one lookup entry: the one it replaces is freed.
  const t_atom_long entries = hashtab_getsize(x->lookuptab);
  auto *lookups = reinterpret_cast<t_mclass *>(class_findbyname(CLASS_NOBOX, gensym("pattrlookup")));
  ASSERT_EQ(lookups->c_freefun, nullptr);
  lookups->c_freefun = yol_method(count_free);
  g_freed = 0;
  object_method(gain, gensym("bubble_now"), nullptr);
  object_method(gain, gensym("bubble_now"), nullptr);
  lookups->c_freefun = nullptr;
  EXPECT_EQ(g_freed, 2);
  EXPECT_EQ(hashtab_getsize(x->lookuptab), entries);
}

TEST_F(Registry, AFreedClientIsForgottenRevivedByItsNameAndPurged) {
  t_object *p = loaded("tree.yolpat");
  t_pattrstorage *x = storage(p, "pv");
  t_pattritem *gain = item(x, "gain");
  ASSERT_NE(gain, nullptr);
  gain->priority = 0;
  gain->active = 0;  // a setting the item keeps while forgotten

  // With every client live, "purge" changes nothing.
  send(x, "purge");
  EXPECT_EQ(item(x, "gain"), gain);
  EXPECT_EQ(linklist_getsize(root_children(x)), 4);

  object_free(box(p, "gain"));
  EXPECT_EQ(gain->obj, nullptr);
  EXPECT_EQ(item(x, "gain"), nullptr);
  EXPECT_EQ(clientlist(x, "pv"), (Lines{"clientlist voice::gain", "clientlist synth::osc::freq",
                                        "clientlist mixer::level", "clientlist done"}));

  // A box of the same scripting name made later revives the item.
  t_object *again = newobject_sprintf(p, "@yolclass newobj @text \"pattr gain\" @patching_rect 200 20 80 22");
  ASSERT_NE(again, nullptr);
  run(2);
  EXPECT_EQ(item(x, "gain"), gain);
  EXPECT_EQ(gain->obj, again);
  EXPECT_EQ(gain->active, 0);

  object_free(again);
  send(x, "purge");
  EXPECT_EQ(item(x, "gain"), nullptr);
  EXPECT_EQ(linklist_getsize(root_children(x)), 3) << "the forgotten item went with its data";
  EXPECT_EQ(clientlist(x, "pv"), (Lines{"clientlist voice::gain", "clientlist synth::osc::freq",
                                        "clientlist mixer::level", "clientlist done"}));
}

TEST_F(Registry, RenamingABoxRebuildsTheTreeOnTheNextPass) {
  t_object *p = loaded("tree.yolpat");
  t_pattrstorage *x = storage(p, "pv");
  jbox_set_varname(box(p, "voice"), gensym("choir"));
  EXPECT_NE(item(x, "voice::gain"), nullptr) << "not at once";
  run(1);
  // The new level arrives after the others; the old one stays forgotten.
  EXPECT_EQ(clientlist(x, "pv"),
            (Lines{"clientlist gain", "clientlist synth::osc::freq", "clientlist mixer::level",
                   "clientlist choir::gain", "clientlist done"}));
  EXPECT_EQ(item(x, "voice"), nullptr);
}

// A client 300 patchers down: the chains hold 256 entries, so its announcement reaches the storage
// 254 levels above it, which takes it, and nothing beyond, greedy or not.
TEST_F(Registry, AnAnnouncementStopsWhereTheChainsEnd) {
  t_object *p = loaded("alone.yolpat");
  t_pattrstorage *top = storage(p, "pv");
  send(top, "greedy 1");
  t_object *level = p;
  t_pattrstorage *over = nullptr, *deep = nullptr;
  for (int i = 1; i <= 300; ++i) {
    t_object *b = newobject_sprintf(level, "@yolclass newobj @text \"p l\" @patching_rect 10 10 40 22");
    ASSERT_NE(b, nullptr);
    level = jbox_get_object(b);
    if (i == 45 || i == 46) {
      t_object *s =
          newobject_sprintf(level, "@yolclass newobj @text pattrstorage @patching_rect 10 40 80 22");
      (i == 45 ? over : deep) = reinterpret_cast<t_pattrstorage *>(jbox_get_object(s));
    }
  }
  newobject_sprintf(level, "@yolclass newobj @text \"pattr leaf\" @patching_rect 10 40 80 22");
  run(6);
  ASSERT_TRUE(over && deep);
  EXPECT_EQ(deep->loading, 0);
  std::string path;
  for (int i = 0; i < 254; ++i) path += "l::";
  ASSERT_NE(item(deep, (path + "leaf").c_str()), nullptr);
  EXPECT_FALSE(holds_client_named(over, "leaf"));
  EXPECT_FALSE(holds_client_named(top, "leaf"));
}

}  // namespace
}  // namespace pvtest
