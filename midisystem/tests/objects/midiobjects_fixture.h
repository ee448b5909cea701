// What the MIDI objects' tests share: the MIDI system started with the loopback driver alone (its
// real bundle, copied into a bundle folder of the test's own), objects made from typed text with
// recorders on every outlet, packets handed to the scheduler's poll, and every call of the
// loopback's output function recorded before it goes on.
#ifndef YOL_MIDISYSTEM_TESTS_OBJECTS_FIXTURE_H
#define YOL_MIDISYSTEM_TESTS_OBJECTS_FIXTURE_H

#include <filesystem>
#include <string>
#include <vector>

#include "bundle_internal.h"
#include "files/path_internal.h"
#include "objects/midiobjects_internal.h"
#include "sched/sched_internal.h"
#include "sysmidi_internal.h"
#include "temp_tree.h"
#include "test_atoms.h"
#include "tests/sysmidi_text.h"
#include "typed_fixture.h"
#include "yol/ext_atom.h"
#include "yol/ext_machoglue.h"
#include "yol/ext_yolapp.h"

namespace midiobjtest {

using Bytes = std::vector<t_uint8>;
using yoltest::F;
using yoltest::L;
using yoltest::S;

// What reached the recorders, "outlet:value", in order.
inline std::vector<std::string> &heard() {
  static std::vector<std::string> h;
  return h;
}
inline void *heard_int(internalstest::Rec *r, t_atom_long n) {
  heard().push_back(std::to_string(r->tag) + ":" + std::to_string(n));
  return nullptr;
}

// The loopback's output calls: "port: b1 b2 b3" with the bytes of the call's count.
inline std::vector<std::string> &sent() {
  static std::vector<std::string> s;
  return s;
}
inline t_midioutfn &loopback_output() {
  static t_midioutfn fn = nullptr;
  return fn;
}
inline t_atom_long record_output(t_object *driver, t_midiportinfo *port, t_atom_long count, t_atom_long b1,
                                 t_atom_long b2, t_atom_long b3) {
  std::string s = std::string(port->p_name->s_name) + ":";
  const t_atom_long b[3] = {b1, b2, b3};
  for (t_atom_long i = 0; i < count && i < 3; ++i) {
    s += ' ';
    s += std::to_string(b[i]);
  }
  sent().push_back(s);
  return loopback_output()(driver, port, count, b1, b2, b3);
}

class MidiObjects : public internalstest::TypedFixture {
 protected:
  static void SetUpTestSuite() {
    bundle_setmainpath(YOL_TEST_APP_BUNDLE);
    machoglue_init();
    yolapp_receiver_init();
    midiobjects_init();
    if (!rec_)
      rec_ =
          internalstest::recorder_class("midiobj_rec", sizeof(internalstest::Rec), {yol_method(heard_int)});
  }
  void SetUp() override {
    heard().clear();
    sent().clear();
    t_fileref self;
    fileref_fromapp(&self);
    ASSERT_EQ(FSRefMakePathFormC(&self.fr_ref, saved_, sizeof saved_), 0);
    // A bundle folder whose "mididrivers" folder holds the loopback alone.
    const std::string drivers = tree.dir("Yol.app/Contents/support/mididrivers");
    tree.dir("Yol.app/Contents/MacOS");
    std::filesystem::copy(std::string(YOL_TEST_APP_BUNDLE) + "/Contents/support/mididrivers/loopback.ylo",
                          drivers + "/loopback.ylo", std::filesystem::copy_options::recursive);
    setenv("XDG_CONFIG_HOME", tree.dir("config").c_str(), 1);
    ASSERT_EQ(path_setappbundle(tree.at("Yol.app").c_str()), 0);
    path_setuplists(1);
    sched_getmidihooks(&hooks_);
    if (start_system_) start();
  }
  void TearDown() override {
    TypedFixture::TearDown();
    sysmidi_reset();
    sched_setmidihooks(&hooks_);
    path_setappbundle(saved_);
    path_setuplists(0);
    unsetenv("XDG_CONFIG_HOME");
  }

  // Start-up's MIDI step; the loopback's output calls are recorded from here on.
  void start() {
    sysmidi_installhooks();
    sched_midiinit(1);
    t_linklist *drivers = sysmidi_getinstance()->s_drivers;
    ASSERT_EQ(linklist_getsize(drivers), 1);
    auto *d = static_cast<t_mididriver *>(linklist_getindex(drivers, 0));
    ASSERT_EQ(d->d_name, gensym("loopback"));
    loopback_output() = d->d_output;
    d->d_output = record_output;
  }
  // A second pair of loopback ports, "second"; then offsets 0 and 16 and the letters a and b.
  static void two_ports() {
    send("createinport second loopback");
    send("createoutport second loopback");
    send("autosetup");
  }
  static void send(const std::string &text) { miditest::send_text(text); }
  static t_midiportinfo *inport(const char *name) {
    return sysmidi_nametoport(sysmidi_getinstance(), gensym(name), 1);
  }
  static t_midiportinfo *outport(const char *name) {
    return sysmidi_nametoport(sysmidi_getinstance(), gensym(name), 0);
  }

  // The object from typed text with a recorder on every outlet (tag: the outlet's index).
  t_object *make(const char *text) { return make_recorded(rec_, text); }
  // Frees an object made here before the end of the test (its recorders stay until then).
  void drop(t_object *x) {
    for (t_atom_long i = 0; i < outlet_count(x); ++i) {
      auto *o = static_cast<t_outlet *>(outlet_nth(x, i));
      for (auto it = cords_.begin(); it != cords_.end();) it = it->from == o ? cords_.erase(it) : it + 1;
    }
    for (auto it = made_.begin(); it != made_.end(); ++it)
      if (*it == x) {
        made_.erase(it);
        break;
      }
    object_free(x);
  }
  // A packet arriving on the input port, through the input ring and the scheduler's poll.
  static void arrive(const char *port, const Bytes &bytes) {
    t_midiportinfo *p = inport(port);
    ASSERT_NE(p, nullptr) << port;
    sysmidi_enqbigpacket(p, bytes.data(), 0, static_cast<t_atom_long>(bytes.size()), 1);
    poll();
  }
  static void poll() {
    for (int i = 0; i < 20; ++i) sched_poll();
  }
  // What the recorders heard since the last take.
  static std::vector<std::string> take() {
    std::vector<std::string> h = heard();
    heard().clear();
    return h;
  }
  static std::vector<std::string> take_sent() {
    std::vector<std::string> s = sent();
    sent().clear();
    return s;
  }
  static inline t_class *rec_ = nullptr;
  bool start_system_ = true;  // cleared by tests that start it themselves
  yoltest::TempTree tree{"yolmidiobj"};
  char saved_[YOL_PATH_CHARS];
  t_sched_midihooks hooks_{};
};

using Strings = std::vector<std::string>;

}  // namespace midiobjtest

#endif
