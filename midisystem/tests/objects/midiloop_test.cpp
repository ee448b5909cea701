// The MIDI objects end to end through the loopback driver: what the output objects send comes back
// to the input objects through the input ring and the scheduler's poll; input objects freed by what
// their outlets reach, and input objects made and freed while the timer thread delivers.
#include <atomic>
#include <chrono>
#include <thread>

#include "midiobjects_fixture.h"
#include "sched/abort_internal.h"
#include "systimer_internal.h"
#include "yol/ext_critical.h"

namespace {

using midiobjtest::L;
using midiobjtest::MidiObjects;
using midiobjtest::Strings;

TEST_F(MidiObjects, OutputObjectsReachInputObjectsThroughTheLoopback) {
  two_ports();
  t_object *note = make("notein");
  t_object *notes_b = make("notein b 3");
  t_object *ctl = make("ctlin 7 2");
  t_object *raw = make("midiout");
  for (t_object *x : {note, notes_b, ctl}) ASSERT_NE(x, nullptr);
  t_object *noteout = make("noteout b 3");
  t_object *ctlout = make("ctlout 7 2");
  in(noteout, 1, "int", {L(100)});
  in(noteout, 0, "int", {L(60)});
  poll();
  // Channel 3 of "second" is global channel 19; "notein b 3" hears it, the bare notein with the
  // global channel, the ctlin nothing.
  EXPECT_EQ(take(), (Strings{"1:100", "0:60", "2:19", "1:100", "0:60"}));
  in(ctlout, 0, "int", {L(42)});
  poll();
  EXPECT_EQ(take(), Strings{"0:42"});  // notein hears nothing of a control change
  // midiin hears the raw bytes of what midiout sends, once the message is whole.
  t_object *bytes = make("midiin");
  in(raw, 0, "list", {L(0xC4), L(9)});
  poll();
  EXPECT_EQ(take(), (Strings{"0:196", "0:9"}));
  (void)bytes;
}

// ---- An object freed by what its outlets reach ------------------------------------------------------

struct Freeing : MidiObjects {
  static inline Freeing *current = nullptr;
  static inline t_object *victim = nullptr;
  static void *free_victim(internalstest::Rec *, t_atom_long) {
    if (t_object *v = victim) {
      victim = nullptr;
      current->drop(v);
    }
    return nullptr;
  }
};

TEST_F(Freeing, AnInputObjectFreedDuringTheWalkIsSkipped) {
  static t_class *freer = internalstest::recorder_class("midiobj_freer", sizeof(internalstest::Rec),
                                                        {yol_method(Freeing::free_victim)});
  current = this;
  t_object *older = make("notein 1");
  t_object *newer = typed("notein 1");  // the newest: visited first
  ASSERT_NE(newer, nullptr);
  made_.push_back(newer);
  listen(freer, newer, 0, 0);
  victim = older;
  arrive("loopback", {0x90, 60, 100});
  EXPECT_EQ(victim, nullptr);
  EXPECT_EQ(take(), Strings{});  // the older object went before its turn
  make("notein 1");
  arrive("loopback", {0x90, 61, 100});
  EXPECT_EQ(take(), (Strings{"1:100", "0:61"}));
}

// ---- Overdrive --------------------------------------------------------------------------------------

std::atomic<int> g_counted{0};
void *count_int(internalstest::Rec *, t_atom_long) {
  g_counted.fetch_add(1, std::memory_order_relaxed);
  return nullptr;
}

TEST_F(MidiObjects, ObjectsComeAndGoWhileTheTimerThreadDelivers) {
  static t_class *counter =
      internalstest::recorder_class("midiobj_counter", sizeof(internalstest::Rec), {yol_method(count_int)});
  t_object *steady = typed("notein");
  ASSERT_NE(steady, nullptr);
  made_.push_back(steady);
  listen(counter, steady, 0, 0);
  g_counted = 0;

  critical_setoverdrive(1);
  systimer_start();
  std::atomic<bool> stop{false};
  t_midiportinfo *port = inport("loopback");
  std::thread feeder([&] {
    const t_uint8 note[3] = {0x90, 60, 100};
    while (!stop.load()) {
      sysmidi_enqbigpacket(port, note, 0, 3, 1);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  const char *const texts[] = {"notein", "ctlin 7", "midiin", "rtin", "sysexin", "pgmin 2"};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int cycles = 0;
  while ((cycles < 2000 || g_counted.load() < 2000) && std::chrono::steady_clock::now() < deadline) {
    t_object *x = typed(texts[cycles % 6]);
    ASSERT_NE(x, nullptr);
    object_free(x);
    ++cycles;
  }
  stop = true;
  feeder.join();
  systimer_stop();
  critical_setoverdrive(0);
  EXPECT_GE(cycles, 2000);
  EXPECT_GE(g_counted.load(), 2000);
}

}  // namespace
