// What the tests of the parameter-storage plug-in share: the plug-in and the test doubles of the
// "pattr" and "autopattr" classes loaded through the loader from their bundles, as the program
// loads plug-ins; the application object (it answers the name separator); patchers from the
// fixture files; the main tick run by hand; the console lines "name: text" of the print objects
// the fixtures connect to the storages.
#ifndef PRESETVAULT_TESTS_STORAGE_FIXTURE_H
#define PRESETVAULT_TESTS_STORAGE_FIXTURE_H

#include <gtest/gtest.h>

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
#include "yol/ext_yolapp.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_script.h"

namespace pvtest {

inline std::string data(const std::string &name) { return std::string(YOL_TEST_DATA_DIR) + "/" + name; }

class StorageFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    patcherharness::start(false);
    yolapp_receiver_init();
    static const bool loaded = yoltest::load_bundle(YOL_TEST_APP_BUNDLE, YOL_TEST_BUNDLES, "pattr") &&
                               yoltest::load_bundle(YOL_TEST_APP_BUNDLE, YOL_TEST_EXTENSIONS, "presetvault");
    ASSERT_TRUE(loaded);
  }
  void TearDown() override {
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
  // The names "getclientlist" puts out, "done" included.
  std::vector<std::string> clientlist(t_pattrstorage *x, const std::string &print) {
    console.clear();
    send(x, "getclientlist");
    return out(print);
  }

  yoltest::ConsoleCapture console;
  std::vector<t_object *> owned_;
};

using Lines = std::vector<std::string>;

}  // namespace pvtest

#endif
