// Names of a storage's clients: aliases, subscriptions, the client list and "locate".
#include <algorithm>
#include <string>

#include "recording_view.h"
#include "storage_fixture.h"

namespace pvtest {
namespace {

// Drives a storage with text messages and compares what it sends out and what it posts to the
// console. The capture is cleared just before the messages of interest, so a comparison sees only
// their answers. Aliases are checked both ways: "getalias" goes from the long name to the alias
// and "resolvealias" goes back. Each test loads its own patcher file, and messages within a test
// build on the state that earlier ones left.
class Names : public StorageFixture {};

TEST_F(Names, Aliases) {
  t_object *p = loaded("tree.yolpat");
  t_pattrstorage *x = storage(p, "pv");
  console.clear();
  send(x, "alias gain g");
  send(x, "alias gain g");  // the same again: nothing
  send(x, "getalias gain");
  send(x, "resolvealias g");
  EXPECT_EQ(all(), (Lines{"pv: alias gain g", "pv: resolvealias g gain"}));

  struct Refused {
    const char *message, *error;
  } refused[] = {
      {"alias voice::gain g", "alias must be unique"},
      {"alias voice::gain a::b", "alias cannot contain separator ('::')"},
      {"alias voice::gain a:b", "alias cannot contain separator ('::')"},
  };
  // The first case needs gain to still hold the alias g from above. Asking for the alias
  // afterwards shows that a refusal leaves none behind: the answer ends in a blank with nothing
  // after it.
  for (const Refused &r : refused) {
    console.clear();
    send(x, r.message);
    EXPECT_EQ(console.texts(POST_KIND_ERROR), Lines{r.error}) << r.message;
    send(x, "getalias voice::gain");
    EXPECT_EQ(out("pv"), Lines{"alias voice::gain "}) << r.message;
  }

  // Only the long name: the alias goes.
  console.clear();
  send(x, "alias gain");
  send(x, "getalias gain");
  send(x, "resolvealias g");
  EXPECT_EQ(out("pv"), (Lines{"alias gain ", "resolvealias g "}));

  // An alias of a client that was purged still names it.
  send(x, "alias voice::gain vg");
  object_free(box(p, "voice::gain"));
  send(x, "purge");
  console.clear();
  send(x, "resolvealias vg");
  send(x, "getalias voice::gain");
  // After the purge the two directions differ: vg still resolves to the long name, while the long
  // name no longer gives an alias.
  EXPECT_EQ(out("pv"), (Lines{"resolvealias vg voice::gain", "alias voice::gain "}));
}

TEST_F(Names, AliasesSentBeforeLoadingAreBoundToClientsWithoutOne) {
  t_object *p = open("tree.yolpat");
  t_pattrstorage *x = storages(p).at(0);
  send(x, "alias gain g");
  send(x, "alias voice::gain vg");
  // No client has this name, so the alias is never bound and n resolves to nothing.
  send(x, "alias nobody n");
  run();
  console.clear();
  for (const char *m : {"getalias gain", "getalias voice::gain", "resolvealias n"}) send(x, m);
  EXPECT_EQ(out("pv"), (Lines{"alias gain g", "alias voice::gain vg", "resolvealias n "}));
}

TEST_F(Names, Subscriptions) {
  t_object *p = loaded("subscribe.yolpat");
  t_pattrstorage *pv = storage(p, "pv"), *s2 = storage(p, "solo::s2");
  ASSERT_TRUE(pv && s2);
  console.clear();
  send(pv, "getsubscriptionlist");
  EXPECT_TRUE(out("pv").empty()) << "none: not even done";

  send(pv, "subscribe voice");
  // A repeated subscription must not add a second entry to the list.
  send(pv, "subscribe voice");
  console.clear();
  send(pv, "getsubscriptionlist");
  EXPECT_EQ(out("pv"), (Lines{"subscriptionlist voice", "subscriptionlist done"}));

  // In subscribe mode a level's clients pass by the level's name; voicebox is another level.
  send(pv, "subscribemode 1");
  // The match is on the whole level name, not on its first letters, or voicebox would pass as
  // well.
  const Lines clients = clientlist(pv, "pv");
  EXPECT_NE(std::find(clients.begin(), clients.end(), "clientlist voice::gain"), clients.end());
  EXPECT_EQ(std::find(clients.begin(), clients.end(), "clientlist voicebox::gain"), clients.end());
  // A client named voice passes.
  send(s2, "subscribe voice");
  EXPECT_EQ(clientlist(s2, "s2"), (Lines{"clientlist voice", "clientlist done"}));

  send(pv, "unsubscribe voice");
  console.clear();
  send(pv, "getsubscriptionlist");
  EXPECT_TRUE(out("pv").empty());
  // With clients forgotten the list still ends in "done", unlike that of a storage that never had
  // a client, which stays silent.
  EXPECT_EQ(clientlist(pv, "pv"), (Lines{"clientlist done"})) << "every item is forgotten";
}

TEST_F(Names, TheClientList) {
  t_object *alone = loaded("alone.yolpat");
  console.clear();
  send(storage(alone, "pv"), "getclientlist");
  EXPECT_TRUE(out("pv").empty()) << "no clients: nothing, not even done";

  // Each level in ascending priority, equal priorities in their order of arrival, also when listed
  // again.
  t_object *p = loaded("tree.yolpat");
  t_pattrstorage *x = storage(p, "pv");
  t_object *found = nullptr;
  hashtab_lookup(x->nametab, gensym("gain"), &found);
  ASSERT_NE(found, nullptr);
  // Written straight into the item, past the "priority" message, so the list has to sort when it
  // is asked for. At 1, gain moves behind the three others.
  reinterpret_cast<t_pattritem *>(found)->priority = 1;
  const Lines sorted{"clientlist voice::gain", "clientlist synth::osc::freq", "clientlist mixer::level",
                     "clientlist gain", "clientlist done"};
  EXPECT_EQ(clientlist(x, "pv"), sorted);
  EXPECT_EQ(clientlist(x, "pv"), sorted);
}

TEST_F(Names, LocateBringsTheClientsPatcherToTheFront) {
  t_object *p = loaded("tree.yolpat");
  t_pattrstorage *x = storage(p, "pv");
  auto *voice = reinterpret_cast<t_jpatcher *>(obj(p, "voice"));
  yoltest::RecordingView *view = yoltest::RecordingView::make({0, 0, 400, 300});
  // The view stands in the patcher's own list of views, where it records the notifications the
  // patcher gets.
  linklist_append(voice->p_views, view);
  send(x, "alias voice::gain vg");
  for (const char *name : {"voice::gain", "vg"}) {
    view->log->clear();
    send(x, std::string("locate ") + name);
    run(1);
    EXPECT_EQ(view->of("patchernotify vis").size(), 1u) << name;
  }
  console.clear();
  send(x, "locate nowhere");
  EXPECT_EQ(all(), (Lines{"pattrstorage: no parent patcher found"}));
  // Takes the view out of the list without freeing it. It has to leave the list before it is
  // freed, or the patcher would keep a dangling pointer.
  linklist_chuckobject(voice->p_views, view);
  object_free(view);
}

}  // namespace
}  // namespace pvtest
