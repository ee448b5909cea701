// The scheduler poll: throttles, stopping, Command-period, MIDI hand-over, takeover and aborts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "console_capture.h"
#include "obj/appflags.h"
#include "sched_fixture.h"
#include "yol/ext_symbol.h"

namespace {

using schedtest::Fired;

// Drives the scheduler by hand: a test arms clocks, moves the timer with poll_at, and compares the
// names and logical times that the clock functions recorded in fired. MidiTest adds hooks that log
// each parsed message in the same way, so packets and clocks can be checked within one poll. The
// scheduler, its hooks and the MIDI ring are global, so state would pass from test to test.
// TearDown therefore empties the ring before the base fixture frees the clocks and resets the
// scheduler.
struct SchedTest : schedtest::SchedFixture {
  void TearDown() override {
    midiring_clear();
    schedtest::SchedFixture::TearDown();
  }
};

// The throttle counts passes, and here each pass fires one clock. With a throttle of 20, the 25
// clocks due at 10 split into 20 in the first poll and 5 in the next. Clocks due at the same time
// fire in the order set, which is why c24 is last.
TEST_F(SchedTest, ThrottleBoundsThePassesOfOnePoll) {
  for (int i = 0; i < 25; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "c%d", i);
    clock_fset(named(name), 10);
  }
  poll_at(10);
  EXPECT_EQ(fired.size(), 20u);
  poll_at(11);
  EXPECT_EQ(fired.size(), 25u);
  EXPECT_EQ(fired.back().name, "c24");

  t_atom_long old = 0;
  sched_setpollthrottle(-1, &old);  // only reads
  EXPECT_EQ(old, 20);
  // At zero the poll makes no pass, so "late", due at 20, stays pending at 30 even though the
  // logical time moves on.
  sched_setpollthrottle(0, &old);
  clock_fset(named("late"), 20);
  poll_at(30);
  EXPECT_EQ(fired.size(), 25u);  // no pass
  EXPECT_EQ(clock_gettime(), 30);  // but the time is now
  sched_setqueuethrottle(-1, &old);
  EXPECT_EQ(old, 10);
  {
    yoltest::ConsoleCapture cap;
    // A refused value leaves the earlier setting in force, so the throttle still reads 0 from the
    // call above.
    sched_setpollthrottle(-3, nullptr);  // no bound at all: refused
    EXPECT_EQ(sched_pollthrottle(), 0);
    EXPECT_EQ(cap.texts(), std::vector<std::string>{"sched_setpollthrottle: -3 is not a valid throttle"});
  }
  sched_setqueuethrottle(4, nullptr);
  EXPECT_EQ(sched_queuethrottle(), 4);
}

// Stopping empties the clock list without touching the clocks themselves: the state still says
// listed while no list holds the clock. clock_unset has to cope with that mismatch, and the clock
// must be usable again after a restart.
TEST_F(SchedTest, StoppedSchedulerKeepsItsTimeUntilRestarted) {
  t_clock *a = named("a");
  clock_fset(a, 10);
  poll_at(5);
  sched_stop();
  EXPECT_EQ(g_sched_clocks, nullptr);  // the pending clocks are dropped
  EXPECT_EQ(a->c_state, CLOCK_STATE_LISTED);
  sched_settimertime(20);
  // The timer stands at 20, but a stopped scheduler doesn't take the time over, so the logical
  // time stays at 5.
  sched_takepoll();
  EXPECT_EQ(clock_gettime(), 5);
  clock_unset(a);  // in no list: goes on as for a clock not set
  EXPECT_EQ(a->c_state, CLOCK_STATE_UNSET);
  sched_restart();
  clock_fset(a, 20);
  poll_at(20);
  EXPECT_EQ(fired, (std::vector<Fired>{{"a", 20}}));
}

t_atom_long held() { return 1; }

// Goes through each guard in turn with the keys reported as held, and ends with none in force.
// sched_ignorecancel returns the previous setting. Turned off at 100, it stays effective until a
// clock due at 100 + 1000 = 1100 has run, so a poll at 1099 must not stop the scheduler.
TEST_F(SchedTest, CommandPeriodStopsUnlessADialogWasUpWithinASecond) {
  yoltest::ConsoleCapture cap;
  sched_setcmdperiod(held);
  EXPECT_EQ(sched_ignorecancel(1), 0);  // a dialog comes up
  poll_at(100);
  EXPECT_FALSE(sched_isstopped());
  EXPECT_EQ(sched_ignorecancel(0), 1);  // and goes away: ignored 1000 ms more
  sched_setcmdperiod(nullptr);
  poll_at(1099);  // the re-arming clock is not due yet
  sched_setcmdperiod(held);
  poll_at(1099);
  EXPECT_FALSE(sched_isstopped());
  // With the hook out, the poll at 1100 can only run the re-arming clock. The result then doesn't
  // depend on whether a poll looks at the keys before or after it runs its clocks.
  sched_setcmdperiod(nullptr);
  poll_at(1100);  // the re-arming clock runs
  sched_setcmdperiod(held);
  sched_suspend();
  poll_at(1101);
  EXPECT_FALSE(sched_isstopped());
  sched_resume();
  g_sched_disableschedstop = 1;
  poll_at(1101);
  EXPECT_FALSE(sched_isstopped());
  g_sched_disableschedstop = 0;
  poll_at(1102);
  EXPECT_TRUE(sched_isstopped());
  EXPECT_TRUE(cap.contains("Choose Resume to restart the scheduler."));
}

TEST_F(SchedTest, InPollAnswersOnlyWhileClocksRun) {
  // Static, because a lambda that becomes a plain function pointer can't capture. The start value
  // -1 tells a clock that never ran from one that saw 0.
  static t_atom_long seen = -1;
  t_clock *c = clock_new(nullptr, yol_method(+[](void *) { seen = sched_isinpoll(); }));
  clocks.push_back(c);
  clock_fset(c, 1);
  EXPECT_EQ(sched_isinpoll(), 0);
  poll_at(1);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(sched_isinpoll(), 0);
  // The queue flag is cleared while the poll runs and put back afterwards.
  static t_atom_long inqueue = -1;
  t_clock *q = clock_new(nullptr, yol_method(+[](void *) { inqueue = sched_isinqueue(); }));
  clocks.push_back(q);
  clock_fset(q, 2);
  sched_setinqueue(1);
  poll_at(2);
  EXPECT_EQ(inqueue, 0);
  EXPECT_EQ(sched_isinqueue(), 1);
  sched_setinqueue(0);
}

TEST_F(SchedTest, StartUpBindsItsSymbolsAndTheTakeoverRecord) {
  EXPECT_EQ(gensym("__takeover")->s_thing, reinterpret_cast<t_object *>(&g_sched_takeover));
  // The symbol carries the bare value 1 as a flag, not the address of an object, so it must not be
  // followed as a pointer.
  EXPECT_EQ(gensym("##_initialenable_##")->s_thing, reinterpret_cast<t_object *>(1));
  EXPECT_NE(gensym("##suspend##")->s_thing, nullptr);
  EXPECT_NE(gensym("sched_start")->s_thing, nullptr);
  const t_takeover &t = g_sched_takeover;
  EXPECT_EQ(t.t_switch, sched_set_takeover);
  EXPECT_NE(t.t_run, nullptr);
  EXPECT_DOUBLE_EQ(t.t_samplesperms, 44.1);
  EXPECT_DOUBLE_EQ(t.t_mspersample2, 1 / 44.1);
  EXPECT_EQ(*t.t_zero, 0);
  // The record holds the address of the flag, not a copy, so whoever reads through it sees later
  // changes of overdrive.
  EXPECT_EQ(t.t_overdrive, &g_yol_overdrive);
}

// A timer that counts its starts and stops.
struct FakeTimer {
  // The hooks are plain function pointers without a context argument, so the counters and the time
  // have to be static. install() zeroes them, since they outlast a test.
  static inline int starts = 0, stops = 0;
  static inline double time = 0;
  static void install() {
    starts = stops = 0;
    time = 0;
    t_sched_timerhooks h{};
    h.gettime = [] { return time; };
    h.settime = [](double t) { time = t; };
    h.start = [] { ++starts; };
    h.stop = [] { ++stops; };
    sched_settimerhooks(&h);
  }
};

TEST_F(SchedTest, TakeoverStopsTheTimerOnlyInOverdrive) {
  FakeTimer::install();
  sched_set_takeover(1);  // overdrive off: the timer keeps running
  EXPECT_EQ(FakeTimer::stops, 0);
  EXPECT_EQ(sched_takeover_on(), 1);
  scheduler_settime(nullptr, 777);  // the engine drives the time
  // Ending the takeover writes the scheduler's time back to the timer, so time goes on from 777
  // rather than from where the timer stood. There is no start to count, because the timer was
  // never stopped.
  sched_set_takeover(0);
  EXPECT_EQ(FakeTimer::time, 777);
  EXPECT_EQ(FakeTimer::starts, 0);

  critical_setoverdrive(1);
  sched_set_takeover(1);
  EXPECT_EQ(FakeTimer::stops, 1);
  sched_set_takeover(1);  // already on: nothing
  EXPECT_EQ(FakeTimer::stops, 1);
  sched_preempt(1, 0);  // overdrive switched off under takeover: the timer runs again
  EXPECT_EQ(FakeTimer::starts, 1);
  sched_preempt(0, 1);
  EXPECT_EQ(FakeTimer::stops, 2);
  // Overdrive is still on and the timer stands stopped, so ending the takeover has to start it
  // again. Starts and stops then balance at two each.
  sched_set_takeover(0);
  EXPECT_EQ(FakeTimer::starts, 2);
  critical_setoverdrive(0);
  sched_preempt(0, 1);  // takeover off: nothing
  EXPECT_EQ(FakeTimer::stops, 2);
}

// ---- MIDI ----------------------------------------------------------------------------------------

struct Delivery {
  // The class, then the data bytes followed by the channel, or the raw bytes for what comes
  // through iterate. The time is the logical time during the delivery.
  t_atom_long cls;
  std::vector<t_atom_long> values;
  double time;
  bool operator==(const Delivery &o) const { return cls == o.cls && values == o.values && time == o.time; }
};

struct MidiTest : SchedTest {
  static inline std::vector<Delivery> got;
  static inline bool sysex_listeners = false;
  void SetUp() override {
    SchedTest::SetUp();
    got.clear();
    sysex_listeners = false;
    t_sched_midihooks h{};
    h.usingdriver = [] { return t_atom_long{1}; };
    h.haslisteners = [](t_atom_long cls) { return t_atom_long{cls == MIDICLASS_SYSEXIN && sysex_listeners}; };
    h.iterate = [](t_atom_long cls, t_midiportinfo *, const t_uint8 *b, t_atom_long n) {
      // The raw input class is dropped, so got holds just the parsed messages and the system
      // exclusive chunks.
      if (cls == MIDICLASS_MIDIIN) return;
      Delivery d{cls, {}, clock_gettime()};
      for (t_atom_long i = 0; i < n; ++i) d.values.push_back(b[i]);
      got.push_back(d);
    };
    h.iterate1 = [](t_atom_long cls, t_midiportinfo *, t_atom_long v, t_atom_long ch) {
      got.push_back({cls, {v, ch}, clock_gettime()});
    };
    h.iterate2 = [](t_atom_long cls, t_midiportinfo *, t_atom_long a, t_atom_long b, t_atom_long ch) {
      got.push_back({cls, {a, b, ch}, clock_gettime()});
    };
    sched_setmidihooks(&h);
  }
  // Hands a packet over from a heap block of exactly its size.
  void hand(t_midiportinfo *p, std::vector<t_uint8> bytes, double time = 0) {
    // With no spare room behind the last byte, a read past the packet leaves the allocation, where
    // a memory checker can report it.
    std::unique_ptr<t_uint8[]> b(new t_uint8[bytes.size()]);
    std::memcpy(b.get(), bytes.data(), bytes.size());
    sched_midipacket(p, b.get(), time, static_cast<t_atom_long>(bytes.size()));
  }
};

TEST_F(MidiTest, ChannelMessagesAddThePortsOffsetAndKeepRunningStatus) {
  t_midiportinfo port{};
  port.p_offset = 16;
  hand(&port, {0x92, 60, 100});
  hand(&port, {61, 90});  // running status: another note-on
  hand(&port, {0x82, 60, 30});
  hand(&port, {0xB0, 7, 127});
  hand(&port, {0xC5, 12});
  hand(&port, {0xE1, 0, 64});
  hand(&port, {0xD0, 5});
  hand(&port, {0xA3, 60, 9});
  // The channel is the low four bits of the status plus 1 plus the port's offset: 0x92 gives 2 + 1
  // + 16 = 19. A note-off arrives as a note with velocity 0, whatever its release velocity (30
  // here), and the bend passes on only its second data byte, 64.
  EXPECT_EQ(got, (std::vector<Delivery>{{MIDICLASS_NOTEIN, {60, 100, 19}, 0},
                                        {MIDICLASS_NOTEIN, {61, 90, 19}, 0},
                                        {MIDICLASS_NOTEIN, {60, 0, 19}, 0},
                                        {MIDICLASS_CTLIN, {7, 127, 17}, 0},
                                        {MIDICLASS_PGMIN, {12, 22}, 0},
                                        {MIDICLASS_BENDIN, {64, 18}, 0},
                                        {MIDICLASS_TOUCHIN, {5, 17}, 0},
                                        {MIDICLASS_POLYIN, {60, 9, 20}, 0}}));
  got.clear();
  hand(&port, {0xF8});  // real time
  EXPECT_EQ(got, (std::vector<Delivery>{{MIDICLASS_RTIN, {0xF8}, 0}}));
  sched_midipacket(nullptr, nullptr, 0, 0);  // nothing
}

TEST_F(MidiTest, SystemExclusiveIsHandedOverExactlyAsReceived) {
  t_midiportinfo port{};
  sysex_listeners = true;
  hand(&port, {0xF0, 1, 2});
  hand(&port, {3, 4});
  // A channel message arriving inside the message: its data bytes go on, and no byte beyond them.
  hand(&port, {0x90, 5, 6});
  hand(&port, {7, 0xF7});
  hand(&port, {8});  // the message has ended
  // The port's p_insysex carries the open message from one packet to the next, so {3, 4} still
  // counts as part of it. The last packet has one data byte under running status, and the absent
  // second one is delivered as 0.
  EXPECT_EQ(got, (std::vector<Delivery>{{MIDICLASS_SYSEXIN, {0xF0, 1, 2}, 0},
                                        {MIDICLASS_SYSEXIN, {3, 4}, 0},
                                        {MIDICLASS_NOTEIN, {5, 6, 1}, 0},
                                        {MIDICLASS_SYSEXIN, {5, 6}, 0},
                                        {MIDICLASS_NOTEIN, {7, 0xF7, 1}, 0},
                                        {MIDICLASS_SYSEXIN, {7, 0xF7}, 0},
                                        {MIDICLASS_NOTEIN, {8, 0, 1}, 0}}));
  EXPECT_EQ(port.p_insysex, 0);
  // Without listeners the flag is never set.
  got.clear();
  sysex_listeners = false;
  hand(&port, {0xF0, 1, 0xF7});
  EXPECT_EQ(port.p_insysex, 0);
  EXPECT_TRUE(got.empty());
}

// Packets come out in ring order, not sorted by stamp: 3500 is delivered before 2001. A stamp 999
// ms old is kept, while one 1500 ms old is replaced by the poll's time, 3000.
TEST_F(MidiTest, PollTakesOnePacketPerPassAndReplacesStaleStamps) {
  t_midiportinfo port{};
  const t_uint8 a[] = {0x90, 60, 1}, b[] = {0x90, 61, 1}, c[] = {0x90, 62, 1};
  const double s1 = 3500, s2 = 2001;
  sysmidi_enqbigpacket(&port, a, s1, 3, 0);
  sysmidi_enqbigpacket(&port, b, s2, 3, 0);  // 999 ms old: kept
  sysmidi_enqbigpacket(&port, c, 0, 3, 1);   // no stamp: the scheduler time
  t_clock *k = named("k");
  clock_fset(k, 3000);
  scheduler_settime(nullptr, 1);
  const double old = 1500;
  poll_at(3000);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].time, 3500);
  EXPECT_EQ(got[1].time, 2001);
  EXPECT_EQ(got[2].time, 3000);
  EXPECT_EQ(fired, (std::vector<Fired>{{"k", 3000}}));
  sysmidi_enqbigpacket(&port, a, old, 3, 0);  // 1500 ms before now
  poll_at(3000);
  EXPECT_EQ(got.back().time, 3000);
  // A packet's stamp is the logical time only during its own delivery. Afterwards the scheduler is
  // back at the time of the poll.
  EXPECT_EQ(clock_gettime(), 3000);
}

// ---- Aborts --------------------------------------------------------------------------------------

void overflow(void *) { sysexception_restore(reinterpret_cast<void *>(sched_abort)); }

// The first clock's function aborts instead of returning, and the same poll must still reach
// "after", due at the same time. The defer hook only stores the report function, so the test can
// look at the state before and after the report runs.
TEST_F(SchedTest, OverflowOnTheTimerThreadGoesOnWithTheNextClock) {
  yoltest::ConsoleCapture cap;
  static void (*s_later)(void *) = nullptr;
  sched_setdefer([](void (*fn)(void *), void *) { s_later = fn; });
  t_clock *bad = clock_new(nullptr, yol_method(overflow));
  clocks.push_back(bad);
  clock_fset(bad, 1);
  clock_fset(named("after"), 1);
  sched_settimertime(1);
  std::thread t([] {
    sysexception_set(0);  // a thread of its own with an abort record, as the timer's
    sched_poll();
  });
  t.join();
  EXPECT_EQ(names(), (std::vector<std::string>{"after"}));
  // The aborted function never returned to the poll, yet the in-poll flag and the lockout must
  // both be clear, or later polls would start from a wrong state.
  EXPECT_EQ(sched_isinpoll(), 0);
  EXPECT_EQ(lockout_set(0), 0);
  EXPECT_FALSE(sched_isstopped());
  ASSERT_NE(s_later, nullptr);  // the report is deferred to the main thread
  sched_setdefer(nullptr);
  s_later(nullptr);
  EXPECT_TRUE(sched_isstopped());  // and stops the scheduler
  EXPECT_TRUE(cap.contains("Stack overflow"));
}

}  // namespace
