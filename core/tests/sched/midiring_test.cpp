// The MIDI input ring: stamps and order, empty and zero-length packets, splitting, wrapping at the
// end, a full ring, packets of deleted ports, and writer threads against the hand-cranked poll.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "obj/appflags.h"
#include "sched_fixture.h"

namespace {

struct Packet {
  t_midiportinfo *port = nullptr;
  std::vector<t_uint8> bytes;
  double time = -1;
  bool operator==(const Packet &o) const { return port == o.port && bytes == o.bytes && time == o.time; }
};

struct MidiRing : schedtest::SchedFixture {
  void SetUp() override {
    schedtest::SchedFixture::SetUp();
    midiring_clear();
    midiring_takedropped();
  }
  void TearDown() override {
    midiring_clear();
    midiring_takedropped();
    midiring_setdropnotify(nullptr);
    schedtest::SchedFixture::TearDown();
  }
  static void put(t_midiportinfo *port, const std::vector<t_uint8> &b, double stamp = 0, bool nostamp = true) {
    sysmidi_enqbigpacket(port, b.data(), stamp, static_cast<t_atom_long>(b.size()), nostamp ? 1 : 0);
  }
  // The next packet, or one with time -1 when there is none.
  static Packet take() {
    Packet p;
    const t_uint8 *bytes = nullptr;
    t_atom_long n = -5;
    if (sysmidi_rcvpacket(&p.port, &bytes, &p.time, &n) != 0) return Packet{};
    p.bytes.assign(bytes, bytes + n);
    return p;
  }
  static std::vector<t_uint8> filled(size_t n, t_uint8 first) {
    std::vector<t_uint8> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<t_uint8>(first + i);
    return v;
  }
  t_midiportinfo a{}, b{};
};

TEST_F(MidiRing, StampsOrderEmptyAndZeroLengthPackets) {
  // Empty: -1, and nothing handed back is touched.
  t_midiportinfo *port = &a;
  const t_uint8 *bytes = nullptr;
  double t = 12;
  t_atom_long n = 34;
  EXPECT_EQ(sysmidi_rcvpacket(&port, &bytes, &t, &n), -1);
  EXPECT_EQ(port, &a);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(t, 12);
  EXPECT_EQ(n, 34);

  sched_settime_value(10);
  put(&a, {0x90, 60, 100});               // stamped when taken
  put(&b, {0x80, 60, 0}, 7.5, false);     // keeps its stamp
  put(&a, {}, 0, true);                   // zero-length, either way
  put(&b, {}, 3.25, false);
  sched_settime_value(25);
  EXPECT_EQ(take(), (Packet{&a, {0x90, 60, 100}, 25}));
  EXPECT_EQ(take(), (Packet{&b, {0x80, 60, 0}, 7.5}));
  EXPECT_EQ(take(), (Packet{&a, {}, 25}));
  EXPECT_EQ(take(), (Packet{&b, {}, 3.25}));
  EXPECT_EQ(take().time, -1);

  // More than one packet's worth comes out in pieces of at most 256 bytes, in order.
  const std::vector<t_uint8> big = filled(600, 0);
  put(&a, big, 4, false);
  EXPECT_EQ(take(), (Packet{&a, std::vector<t_uint8>(big.begin(), big.begin() + 256), 4}));
  EXPECT_EQ(take(), (Packet{&a, std::vector<t_uint8>(big.begin() + 256, big.begin() + 512), 4}));
  EXPECT_EQ(take(), (Packet{&a, std::vector<t_uint8>(big.begin() + 512, big.end()), 4}));
  EXPECT_EQ(take().time, -1);

  // Bad calls write nothing.
  sysmidi_enqbigpacket(&a, nullptr, 0, 3, 1);
  sysmidi_enqbigpacket(&a, big.data(), 0, -1, 1);
  EXPECT_EQ(take().time, -1);

  // With the debug switch on, every packet taken is posted.
  yoltest::ConsoleCapture cap;
  const short debug = g_yol_debug;
  g_yol_debug = 1;
  put(&a, {0xC0, 5});
  take();
  g_yol_debug = debug;
  EXPECT_TRUE(cap.contains("got data 2 bytes port ")) << cap.last();
}

TEST_F(MidiRing, APacketThatMeetsTheEndStartsWholeAtTheBeginning) {
  // Move the write position to 149990: 557 records of 256 bytes (269 each) and one of 144 (157),
  // each taken as it is written.
  for (int i = 0; i < 557; ++i) {
    put(&a, filled(256, static_cast<t_uint8>(i)));
    ASSERT_EQ(take().bytes.size(), 256u);
  }
  put(&a, filled(144, 0));
  ASSERT_EQ(take().bytes.size(), 144u);
  // A three-byte packet without a stamp would end at 150006.
  put(&a, {0x90, 1, 2});
  put(&b, {0x90, 3, 4});
  sched_settime_value(5);
  EXPECT_EQ(take(), (Packet{&a, {0x90, 1, 2}, 5}));
  EXPECT_EQ(take(), (Packet{&b, {0x90, 3, 4}, 5}));
  EXPECT_EQ(take().time, -1);
}

TEST_F(MidiRing, ManyWrapsKeepTheLastPacketAndAFullRingDropsAndCounts) {
  static std::atomic<int> notified{0};
  notified = 0;
  midiring_setdropnotify([] { ++notified; });
  int written = 0, taken = 0;
  const t_uint8 *prev = nullptr;
  t_uint8 prevfirst = 0;
  for (int round = 0; round < 4000; ++round) {
    // Two in, one out, and every fourth round a drain: the ring fills and wraps.
    for (int k = 0; k < 2 && written - taken < 500; ++k) {
      put(&a, filled(256, static_cast<t_uint8>(written)), written, false);
      ++written;
    }
    for (int k = 0; k < (round % 4 == 3 ? 100 : 1); ++k) {
      if (prev) {
        ASSERT_EQ(*prev, prevfirst) << "the last packet stays untouched until the next take";
      }
      t_midiportinfo *p;
      const t_uint8 *bytes;
      double t;
      t_atom_long n;
      if (sysmidi_rcvpacket(&p, &bytes, &t, &n) != 0) break;
      ASSERT_EQ(p, &a);
      ASSERT_EQ(n, 256);
      ASSERT_EQ(t, taken);
      for (int i = 0; i < 256; ++i) ASSERT_EQ(bytes[i], static_cast<t_uint8>(taken + i));
      prev = bytes;
      prevfirst = bytes[0];
      ++taken;
    }
  }
  EXPECT_GT(written, 1000);
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(midiring_takedropped(), 0);

  // Full: what does not fit is dropped and counted, the one notice comes once, nothing queued is
  // lost, and a packet split in pieces loses the pieces that found no room.
  midiring_clear();
  int n = 0;
  while (midiring_takedropped() == 0) {
    put(&a, filled(256, static_cast<t_uint8>(n)));
    ++n;
  }
  const int fitted = n - 1;
  EXPECT_EQ(fitted, MIDIRING_SIZE / (256 + 13));
  EXPECT_EQ(notified, 1);
  put(&a, filled(256, 0));
  put(&a, filled(700, 0));
  EXPECT_EQ(notified, 2);  // once more: the count was taken
  EXPECT_EQ(midiring_takedropped(), 4);
  for (int i = 0; i < fitted; ++i) ASSERT_EQ(take().bytes, filled(256, static_cast<t_uint8>(i)));
  EXPECT_EQ(take().time, -1);
}

TEST_F(MidiRing, PacketsOfAForgottenPortComeOutWithoutIt) {
  // Some records before the end, some after the wrap.
  for (int i = 0; i < 550; ++i) {
    put(&a, filled(256, 0));
    take();
  }
  for (int i = 0; i < 12; ++i) put(i % 3 ? &a : &b, filled(256, static_cast<t_uint8>(i)));
  midiring_forgetport(&a);
  midiring_forgetport(nullptr);
  for (int i = 0; i < 12; ++i) {
    Packet p = take();
    EXPECT_EQ(p.port, i % 3 ? nullptr : &b) << i;
    EXPECT_EQ(p.bytes, filled(256, static_cast<t_uint8>(i)));
  }
}

TEST_F(MidiRing, WriterThreadsAgainstThePollLoseNothing) {
  constexpr int kThreads = 4, kEach = 20000;
  static t_midiportinfo ports[kThreads];
  static std::vector<int> next;
  static std::atomic<int> received{0};
  static bool bad = false;
  next.assign(kThreads, 0);
  received = 0;
  bad = false;
  t_sched_midihooks h{};
  h.usingdriver = [] { return t_atom_long{1}; };
  h.iterate = [](t_atom_long cls, t_midiportinfo *p, const t_uint8 *bytes, t_atom_long n) {
    if (cls != MIDICLASS_MIDIIN) return;
    const int k = static_cast<int>(p - ports);
    int seq;
    std::memcpy(&seq, bytes + 2, sizeof seq);
    if (n != 7 || k < 0 || k >= kThreads || bytes[0] != 0xF0 || bytes[1] != k || bytes[6] != 0x7F ||
        seq != next[k]) {
      bad = true;
    }
    next[k] = seq + 1;
    ++received;
  };
  sched_setmidihooks(&h);
  std::vector<std::thread> writers;
  for (int k = 0; k < kThreads; ++k) {
    writers.emplace_back([k] {
      for (int i = 0; i < kEach; ++i) {
        while (i - received.load() / kThreads > 1500) std::this_thread::yield();  // stay behind the poll
        t_uint8 msg[7] = {0xF0, static_cast<t_uint8>(k), 0, 0, 0, 0, 0x7F};
        std::memcpy(msg + 2, &i, sizeof i);
        sysmidi_enqbigpacket(&ports[k], msg, 0, 7, 1);
      }
    });
  }
  while (received < kThreads * kEach && !bad) sched_poll();
  for (std::thread &w : writers) w.join();
  EXPECT_FALSE(bad);
  EXPECT_EQ(received, kThreads * kEach);
  EXPECT_EQ(midiring_takedropped(), 0);
}

}  // namespace
