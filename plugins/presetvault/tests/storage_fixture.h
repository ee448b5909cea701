// What the tests of the parameter-storage plug-ins share: the two plug-ins and the test double of
// the "pattr" class loaded through the loader from their bundles, as the program
// loads plug-ins; the application object (it answers the name separator); patchers from the
// fixture files; the main tick run by hand; the console lines "name: text" of the print objects
// the fixtures connect to the storages.
#ifndef PRESETVAULT_TESTS_STORAGE_FIXTURE_H
#define PRESETVAULT_TESTS_STORAGE_FIXTURE_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bundle_loader.h"
#include "console_capture.h"
#include "harness/patcher_harness.h"
#include "pattrstorage.h"
#include "sched/qelem_internal.h"
#include "test_atoms.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_register.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatcher_script.h"

namespace pvtest {

using Lines = std::vector<std::string>;

// An object that keeps the names of the notifications it hears from what it is attached to.
struct Listener {
  t_object ob;
  std::vector<std::string> *heard;
};
inline t_yol_err listener_notify(Listener *x, t_symbol *, t_symbol *msg, void *, void *) {
  x->heard->push_back(msg->s_name);
  return 0;
}
inline t_class *listener_class() {
  static t_class *c = [] {
    t_class *k = class_new("pvtest_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, yol_method(listener_notify), "notify", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

inline std::string data(const std::string &name) { return std::string(YOL_TEST_DATA_DIR) + "/" + name; }

// A file's bytes, and a file made of bytes.
inline std::string slurp(const std::filesystem::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
inline void spill(const std::filesystem::path &p, const std::string &text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// An empty folder of the running test's own, removed with it.
struct TempFolder {
  TempFolder() {
    dir = std::filesystem::temp_directory_path() /
          ("pvtest-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~TempFolder() { std::filesystem::remove_all(dir); }
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;
  std::string path(const char *name) const { return (dir / name).string(); }
  std::filesystem::path dir;
};

class StorageFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    patcherharness::start(false);
    yolapp_receiver_init();
    static const bool loaded =
        yoltest::load_bundle(YOL_TEST_APP_BUNDLE, YOL_TEST_BUNDLES, "pattr") &&
        yoltest::load_bundle(YOL_TEST_APP_BUNDLE, YOL_TEST_EXTENSIONS, "presetvault") &&
        yoltest::load_bundle(YOL_TEST_APP_BUNDLE, YOL_TEST_EXTENSIONS, "autobinder");
    ASSERT_TRUE(loaded);
  }
  void TearDown() override {
    for (auto &[l, x] : listeners_) {
      object_detach_byptr(l, x);
      object_free(l);
    }
    listeners_.clear();
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) object_free(*it);
    owned_.clear();
    run(3);
    qelem_clearqueue();
  }

  // A patcher of the fixture file, freed at the end of the test; its loadbang delivered, the queue
  // not yet run (its storages are still loading).
  t_object *open(const std::string &file) {
    t_object *p = patcherharness::load(data(file));
    EXPECT_NE(p, nullptr) << file;
    if (p) owned_.push_back(p);
    return p;
  }
  // Opens the file and runs the queue until its storages have loaded.
  t_object *loaded(const std::string &file) {
    t_object *p = open(file);
    run();
    return p;
  }
  // Passes of the main tick (each runs the queue once).
  static void run(int passes = 4) { patcherharness::tick(passes, 1.); }

  // The box or object a name path names from the patcher.
  static t_object *box(t_object *p, const char *path) {
    return jpatcher_resolvebox(p, gensym(path), nullptr);
  }
  static t_object *obj(t_object *p, const char *path) { return jbox_get_object(box(p, path)); }
  static t_pattrstorage *storage(t_object *p, const char *path) {
    return reinterpret_cast<t_pattrstorage *>(obj(p, path));
  }
  // The storages of the patcher, in box order.
  static std::vector<t_pattrstorage *> storages(t_object *p) {
    std::vector<t_pattrstorage *> v;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
      if (object_classname(jbox_get_object(b)) == gensym("pattrstorage"))
        v.push_back(reinterpret_cast<t_pattrstorage *>(jbox_get_object(b)));
    return v;
  }

  // The items of the storage's own patcher (the root's children), or null.
  static t_linklist *root_children(t_pattrstorage *x) {
    auto *root = x->itemlist ? static_cast<t_pattritem *>(linklist_getindex(x->itemlist, 0)) : nullptr;
    return root ? root->children : nullptr;
  }

  // A message typed as text ("alias gain g").
  static void send(void *x, const std::string &text) {
    yoltest::send_text(static_cast<t_object *>(x), text.c_str());
  }

  // The lines posted by objects of that console name ("pv"), as "text"; cleared with the console.
  std::vector<std::string> out(const std::string &name) const {
    std::vector<std::string> v;
    for (const yoltest::CapturedLine &l : console.lines()) {
      const char *n = console_objectname(l.object);
      if (n && name == n) v.push_back(l.text);
    }
    return v;
  }
  // Every line as "name: text" (just the text for a line without an object).
  std::vector<std::string> all() const {
    std::vector<std::string> v;
    for (const yoltest::CapturedLine &l : console.lines()) {
      const char *n = console_objectname(l.object);
      v.push_back(n && *n ? std::string(n) + ": " + l.text : l.text);
    }
    return v;
  }
  // The value of a value box ("pattr", "knob") as text: longs as they are, floats followed by "f"
  // ("5f", "2.5f"), symbols as their text, separated by spaces.
  static std::string value(t_object *o) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_getvalueof(o, &ac, &av);
    std::string v;
    for (t_atom_long i = 0; i < ac; ++i) {
      char b[64];
      if (av[i].a_type == A_FLOAT)
        std::snprintf(b, sizeof b, "%.6gf", static_cast<double>(atom_getfloat(av + i)));
      else if (av[i].a_type == A_LONG)
        std::snprintf(b, sizeof b, "%ld", static_cast<long>(atom_getlong(av + i)));
      else
        std::snprintf(b, sizeof b, "%s", atom_getsym(av + i)->s_name);
      if (i) v += ' ';
      v += b;
    }
    if (av) sysmem_freeptr(av);
    return v;
  }
  // The item registered under the long name, or null.
  static t_pattritem *item(t_pattrstorage *x, const char *longname) {
    t_object *found = nullptr;
    return hashtab_lookup(x->nametab, gensym(longname), &found) == 0 ? reinterpret_cast<t_pattritem *>(found)
                                                                     : nullptr;
  }
  // The item's first record of the slot, or null.
  static t_pattrslot *record(t_pattritem *item, t_atom_long slot) {
    const t_atom_long n = item && item->slotlist ? linklist_getsize(item->slotlist) : 0;
    for (t_atom_long i = 0; i < n; ++i) {
      auto *r = static_cast<t_pattrslot *>(linklist_getindex(item->slotlist, i));
      if (r->number == slot) return r;
    }
    return nullptr;
  }
  // The length of the used-slot table.
  static t_atom_long table_size(t_pattrstorage *x) {
    return x->usedslots ? static_cast<t_atom_long>(sysmem_ptrsize(x->usedslots)) : 0;
  }
  // The slot's name as "slotname_get" answers it.
  static std::string slot_name(t_pattrstorage *x, t_atom_long slot) {
    auto *s = static_cast<t_symbol *>(object_method(x, gensym("slotname_get"), static_cast<t_ptr_int>(slot)));
    return s ? s->s_name : "(null)";
  }
  // The used slots, ascending.
  static std::vector<t_atom_long> used(t_pattrstorage *x) {
    std::vector<t_atom_long> v;
    const t_atom_long n = table_size(x);
    for (t_atom_long i = 0; i < n; ++i)
      if (x->usedslots[i]) v.push_back(i);
    return v;
  }
  // The lines that print objects of that console name post while the messages go to x.
  Lines said(void *x, const std::vector<std::string> &messages, const std::string &print) {
    console.clear();
    for (const std::string &m : messages) send(x, m);
    return out(print);
  }
  // A listener attached to the storage, freed at the end of the test; it fills `heard`.
  void listen(t_pattrstorage *x, std::vector<std::string> *heard) {
    auto *l = static_cast<Listener *>(object_alloc(listener_class()));
    l->heard = heard;
    object_attach_byptr_register(l, x, CLASS_BOX);
    listeners_.push_back({l, x});
  }

  // A patcher made again from the patcher's dictionary (as copy and undo do), freed at the end of
  // the test; the console cleared before, the queue run after.
  t_object *remade(t_object *p) {
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(p, d);
    t_dictionary *pd = nullptr;
    dictionary_getdictionary(d, gensym("patcher"), reinterpret_cast<t_object **>(&pd));
    t_atom a;
    atom_setobj(&a, pd);
    console.clear();
    auto *copy = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    if (copy) owned_.push_back(copy);
    run();
    freeobject(reinterpret_cast<t_object *>(d));
    return copy;
  }

  // The names "getclientlist" puts out, "done" included.
  std::vector<std::string> clientlist(t_pattrstorage *x, const std::string &print) {
    console.clear();
    send(x, "getclientlist");
    return out(print);
  }

  yoltest::ConsoleCapture console;
  std::vector<t_object *> owned_;
  std::vector<std::pair<Listener *, t_pattrstorage *>> listeners_;
};

}  // namespace pvtest

#endif
