// What the drivers' tests share: the MIDI system started on the program's bundle folder, so that
// it loads the real driver bundles of its "mididrivers" folder through the API framework, with a
// preferences folder of the test's own; the packets that the scheduler's poll decodes, recorded.
#ifndef YOL_MIDIDRIVERS_TESTS_DRIVER_FIXTURE_H
#define YOL_MIDIDRIVERS_TESTS_DRIVER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bundle_internal.h"
#include "console_capture.h"
#include "files/path_internal.h"
#include "sched/sched_internal.h"
#include "sysmidi_internal.h"
#include "temp_tree.h"
#include "tests/sysmidi_text.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_machoglue.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"

namespace drivertest {

using Bytes = std::vector<t_uint8>;

// What reached the raw input listeners: the port's name and the packet's bytes.
struct Received {
  std::string port;
  Bytes bytes;
  bool operator==(const Received &o) const { return port == o.port && bytes == o.bytes; }
};
inline std::vector<Received> &received() {
  static std::vector<Received> r;
  return r;
}

class Drivers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bundle_setmainpath(YOL_TEST_APP_BUNDLE);
    machoglue_init();
    yolapp_receiver_init();
  }
  void SetUp() override {
    received().clear();
    t_fileref self;
    fileref_fromapp(&self);
    ASSERT_EQ(FSRefMakePathFormC(&self.fr_ref, saved_, sizeof saved_), 0);
    config_ = tree.dir("config");
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    ASSERT_EQ(path_setappbundle(YOL_TEST_APP_BUNDLE), 0);
    path_setuplists(1);
    sched_getmidihooks(&hooks_);
    start();
  }
  void TearDown() override {
    sysmidi_reset();
    sched_setmidihooks(&hooks_);
    path_setappbundle(saved_);
    path_setuplists(0);
    unsetenv("XDG_CONFIG_HOME");
  }
  // Start-up's MIDI step; the raw input listeners record.
  void start() {
    sysmidi_installhooks();
    t_sched_midihooks h;
    sched_getmidihooks(&h);
    h.iterate = [](t_atom_long cls, t_midiportinfo *p, const t_uint8 *b, t_atom_long n) {
      if (cls == MIDICLASS_MIDIIN || cls == MIDICLASS_RTIN) received().push_back({p->p_name->s_name, Bytes(b, b + n)});
    };
    sched_setmidihooks(&h);
    sched_midiinit(1);
  }
  void restart() {
    sched_close();
    sysmidi_reset();
    start();
  }
  // The scheduler's poll, until the ring is empty.
  static void poll() {
    for (int i = 0; i < 100; ++i) sched_poll();
  }
  static void send(const std::string &text) { miditest::send_text(text); }
  static t_midiportinfo *port(const char *name, t_atom_long input) {
    return sysmidi_nametoport(sysmidi_getinstance(), gensym(name), input);
  }
  static std::vector<std::string> drivers() {
    std::vector<std::string> v;
    t_linklist *l = sysmidi_getinstance()->s_drivers;
    for (t_atom_long i = 0; i < linklist_getsize(l); ++i)
      v.push_back(static_cast<t_mididriver *>(linklist_getindex(l, i))->d_name->s_name);
    return v;
  }
  // Bytes to a port, one call per byte, as the raw output object sends them.
  static void bytes_to(t_midiportinfo *p, const Bytes &b) {
    for (t_uint8 c : b) sysmidi_sendbytes(p, 1, c, 0, 0);
  }

  yoltest::TempTree tree{"yolmididrv"};
  std::string config_;
  char saved_[YOL_PATH_CHARS];
  t_sched_midihooks hooks_{};
};

}  // namespace drivertest

#endif
