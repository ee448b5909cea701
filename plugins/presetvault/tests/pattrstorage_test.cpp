// The storage object: the bundle and its classes, creation and the delayed loading step, the
// "name" and "autorestore" attributes, the object's own queries, queries put off while it loads,
// a load that stops at the box's name, and the shared class "pattr_obex".
#include <dlfcn.h>

#include <cstring>

#include "obj/class_internal.h"
#include "storage_fixture.h"

namespace pvtest {
namespace {

using yoltest::L;

class StorageObject : public StorageFixture {};

// Objects that answer "bubble_now" but are no clients: without "ispattr", or with the kernel's
// always-false method for it.
int g_bubbles = 0;
t_class *s_noclient, *s_falseclient;
void *counting_bubble(t_object *, void *) {
  ++g_bubbles;
  return nullptr;
}
void *noclient_new() { return object_alloc(s_noclient); }
void *falseclient_new() { return object_alloc(s_falseclient); }
void register_nonclients() {
  if (s_noclient) return;
  s_noclient = class_new("noclient", yol_method(noclient_new), nullptr, sizeof(t_object) + 8, nullptr, 0);
  s_falseclient =
      class_new("falseclient", yol_method(falseclient_new), nullptr, sizeof(t_object) + 8, nullptr, 0);
  for (t_class *c : {s_noclient, s_falseclient})
    class_addmethod(c, yol_method(counting_bubble), "bubble_now", A_CANT, 0);
  class_addmethod(s_falseclient, yol_method(method_false), "ispattr", A_CANT, 0);
  for (t_class *c : {s_noclient, s_falseclient}) class_register(CLASS_BOX, c);
}

TEST_F(StorageObject, TheBundleRegistersTheStorageAndItsHelperClasses) {
  EXPECT_NE(class_findbyname(CLASS_BOX, gensym("pattrstorage")), nullptr);
  for (const char *c : {"pattritem", "pattrlookup", "pattrslot", "pattr_obex"})
    EXPECT_NE(class_findbyname(CLASS_NOBOX, gensym(c)), nullptr) << c;
  t_object *p = loaded("tree.yolpat");
  t_pattrstorage *x = storage(p, "pv");
  ASSERT_NE(x, nullptr) << "a box \"pattrstorage\" makes one";
  EXPECT_EQ(object_classname(x), gensym("pattrstorage"));
  // The file named for autorestore is not there: its read reports so.
  EXPECT_EQ(all(), (Lines{"pv: read pv.xml 0"}));

  // The harvest asks only real clients to announce themselves.
  register_nonclients();
  newobject_sprintf(p, "@yolclass newobj @text noclient @patching_rect 10 300 40 22");
  newobject_sprintf(p, "@yolclass newobj @text falseclient @patching_rect 60 300 40 22");
  g_bubbles = 0;
  send(x, "greedy 0");
  EXPECT_EQ(g_bubbles, 0);
}

// The double of "pattr" was loaded first: its copy of the naming code made the class, and the
// storage's copy took it as it was.
TEST_F(StorageObject, TheFirstPlugInToStartMakesTheSharedClass) {
  auto *c = reinterpret_cast<t_mclass *>(class_findbyname(CLASS_NOBOX, gensym("pattr_obex")));
  ASSERT_NE(c, nullptr);
  Dl_info info{};
  ASSERT_NE(dladdr(reinterpret_cast<void *>(c->c_newmess->m_fun), &info), 0);
  EXPECT_NE(std::strstr(info.dli_fname, "pattr.ylo"), nullptr) << info.dli_fname;
}

TEST_F(StorageObject, NamesAndFileNamesAtCreationAndLoading) {
  t_object *p = open("named.yolpat");
  const std::vector<t_pattrstorage *> made = storages(p);
  ASSERT_EQ(made.size(), 3u);
  t_pattrstorage *a = made[0], *b = made[1], *c = made[2];
  // Without arguments: a unique name and its file name.
  EXPECT_EQ(a->name->s_name[0], 'u');
  EXPECT_EQ(std::string(a->filename->s_name), std::string(a->name->s_name) + ".xml");
  EXPECT_EQ(std::string(b->name->s_name), "gain");
  EXPECT_EQ(std::string(c->filename->s_name), "presets.xml");

  // The first pass of the queue only sets the second, which loads.
  run(1);
  EXPECT_EQ(a->loading, 1);
  run(1);
  EXPECT_EQ(a->loading, 0);
  EXPECT_EQ(b->loading, 0);
  t_symbol *unique = a->name;
  EXPECT_EQ(jbox_get_varname(box(p, unique->s_name)), unique) << "the box takes the storage's name";
  EXPECT_EQ(std::string(b->name->s_name), "gain[2]") << "a box named as a derivative keeps its name";
  EXPECT_EQ(std::string(b->filename->s_name), "gain.xml");
  EXPECT_EQ(jbox_get_varname(box(p, "x")), gensym("x"));

  // "name" renames the box and resets the file name, also one given at creation.
  send(b, "name foo");
  EXPECT_EQ(b->name, gensym("foo"));
  EXPECT_NE(box(p, "foo"), nullptr);
  EXPECT_EQ(b->filename, gensym("foo.xml"));
  send(c, "name y");
  EXPECT_EQ(c->filename, gensym("y.xml"));

  // "autorestore": a symbol is only the file name; a number switches the automatic read.
  send(a, "autorestore other.xml");
  EXPECT_EQ(a->filename, gensym("other.xml"));
  EXPECT_EQ(a->autorestore, 1);
  send(a, "autorestore 0");
  EXPECT_EQ(a->autorestore, 0);
  EXPECT_EQ(a->filename, gensym("other.xml"));
  send(a, "autorestore 7");
  EXPECT_EQ(a->autorestore, 1);
}

TEST_F(StorageObject, OwnQueries) {
  t_object *p = loaded("tree.yolpat");
  t_pattrstorage *x = storage(p, "pv");
  console.clear();
  send(x, "getcurrent");
  send(x, "getedited");
  EXPECT_EQ(out("pv"), (Lines{"current -1", "edited 0"}));

  int probe = 0;
  EXPECT_EQ(object_method(x, gensym("pattrstorage_new"), &probe), &probe);
  EXPECT_EQ(object_method(x, gensym("getp")), p);
  EXPECT_EQ(object_method(x, gensym("getn")), gensym("pv"));

  // As a client of another storage its value is its current slot state.
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(object_method(x, gensym("getvalueof"), nullptr, &av), nullptr);
  EXPECT_EQ(object_getvalueof(reinterpret_cast<t_object *>(x), &ac, &av), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(av), -1);
  atom_setlong(av, 99);
  EXPECT_EQ(object_getvalueof(reinterpret_cast<t_object *>(x), &ac, &av), 0) << "into the caller's array";
  EXPECT_EQ(atom_getlong(av), -1);
  sysmem_freeptr(av);

  EXPECT_EQ(object_method(x, gensym("isgreedy")), nullptr);
  send(x, "greedy 1");
  EXPECT_NE(object_method(x, gensym("isgreedy")), nullptr);
  send(x, "greedy 5");
  EXPECT_EQ(x->greedy, 2) << "clipped";
  EXPECT_EQ(object_method(x, gensym("isgreedy")), nullptr);
  send(x, "outputmode 9");
  EXPECT_EQ(x->outputmode, 4);
}

TEST_F(StorageObject, QueriesWhileLoadingAnswerOnceLoaded) {
  t_object *p = open("tree.yolpat");
  t_pattrstorage *x = storages(p).at(0);
  for (const char *m : {"getcurrent", "getclientlist", "subscribe x", "getsubscriptionlist", "alias gain g",
                        "getalias gain", "resolvealias g"})
    send(x, m);
  send(x, "getedited");  // never put off
  EXPECT_EQ(out("pv"), (Lines{"edited 0"}));
  run(6);
  EXPECT_EQ(x->loading, 0);
  EXPECT_EQ(out("pv"),
            (Lines{"edited 0", "current -1", "clientlist gain", "clientlist voice::gain",
                   "clientlist synth::osc::freq", "clientlist mixer::level", "clientlist done",
                   "subscriptionlist x", "subscriptionlist done", "alias gain g", "resolvealias g gain",
                   "read pv.xml 0"}));
}

// A storage without a box cannot give it its name: the load stops there and stays unfinished, and
// the queries that wait for it are dropped instead of waiting for ever.
TEST_F(StorageObject, ALoadThatStopsAtTheNameDropsWhatWaitsForIt) {
  t_object *saved = gensym("#P")->s_thing;
  gensym("#P")->s_thing = nullptr;
  auto *x = static_cast<t_pattrstorage *>(object_new_typed(CLASS_BOX, gensym("pattrstorage"), 0, nullptr));
  gensym("#P")->s_thing = saved;
  ASSERT_NE(x, nullptr);
  send(x, "getcurrent");
  run(3);
  EXPECT_EQ(console.count(POST_KIND_ERROR), 1u);
  EXPECT_TRUE(console.contains("could not change object name"));
  EXPECT_EQ(x->loading, 1);
  send(x, "getclientlist");
  send(x, "getalias gain");
  run(3);
  EXPECT_EQ(qelem_queuelength(), 0);
  EXPECT_EQ(console.count(), 1u);

  // Its lines of a saved patcher reach it while it lives, never once it is gone.
  EXPECT_EQ(gensym("#X")->s_thing, reinterpret_cast<t_object *>(x));
  object_free(x);
  EXPECT_EQ(gensym("#X")->s_thing, nullptr);
}

// "pattr_obex" applies a name to its object once the object's box is known; an object that never
// gets a box is given up after ten more looks, by the queue element and by the clock alike.
TEST_F(StorageObject, TheNamerLooksForTheBoxTenTimesMore) {
  t_object *p = loaded("tree.yolpat");
  EXPECT_NE(box(p, "gain"), nullptr) << "the client's box took the client's name";

  t_object *loose = static_cast<t_object *>(
      object_new_typed(CLASS_BOX, gensym("pattr"), 1, std::vector<t_atom>{yoltest::S("loose")}.data()));
  ASSERT_NE(loose, nullptr);
  console.clear();
  run(10);
  EXPECT_TRUE(console.texts().empty());
  run(1);
  EXPECT_EQ(console.texts(), (Lines{"error resolving object to box. unable to link object to pattr system"}));
  run(5);
  EXPECT_EQ(console.count(), 1u);

  auto *namer = static_cast<t_object *>(
      object_new(CLASS_NOBOX, gensym("pattr_obex"), loose, nullptr, nullptr, gensym("loose")));
  ASSERT_NE(namer, nullptr);
  console.clear();
  object_method(namer, gensym("follow"));
  patcherharness::tick(10, 300.);
  EXPECT_EQ(console.count(), 0u);
  patcherharness::tick(1, 300.);
  EXPECT_EQ(console.count(), 1u);
  object_free(namer);
  object_free(loose);
}

}  // namespace
}  // namespace pvtest
