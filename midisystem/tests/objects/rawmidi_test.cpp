// The raw MIDI objects: midiin, rtin and sysexin send the bytes of their port one number at a time;
// midiout sends every number as one byte.
#include "console_capture.h"
#include "midiobjects_fixture.h"

namespace {

using midiobjtest::Bytes;
using midiobjtest::F;
using midiobjtest::L;
using midiobjtest::MidiObjects;
using midiobjtest::S;
using midiobjtest::Strings;

TEST_F(MidiObjects, RawInputObjectsListenToOnePort) {
  two_ports();  // "loopback" at offset 0, "second" at offset 16
  struct Case {
    const char *text;
    const char *port;
    Bytes bytes;
    Strings heard;
  } cases[] = {
      {"midiin", "loopback", {0x90, 60, 100}, {"0:144", "0:60", "0:100"}},
      {"midiin", "second", {0x90, 60, 100}, {}},
      {"midiin", "loopback", {0xF8}, {}},  // real time goes to rtin only
      {"midiin 1", "second", {0xC0, 5}, {"0:192", "0:5"}},
      {"midiin 1", "loopback", {0xC0, 5}, {}},
      {"midiin 2", "second", {0xC0, 5}, {}},  // no port at offset 32
      {"midiin b", "second", {0xC0, 5}, {"0:192", "0:5"}},
      {"rtin", "loopback", {0xF8}, {"0:248"}},
      {"rtin", "second", {0xF8}, {}},
      {"rtin", "loopback", {0x90, 60, 100}, {}},
      {"rtin 1", "second", {0xFA}, {"0:250"}},
      {"sysexin", "loopback", {0xF0, 0x43, 0x10, 0xF7}, {"0:240", "0:67", "0:16", "0:247"}},
      {"sysexin", "loopback", {0x90, 60, 100}, {}},
      {"sysexin", "second", {0xF0, 0x43, 0x10, 0xF7}, {}},
  };
  for (const Case &c : cases) {
    t_object *x = make(c.text);
    ASSERT_NE(x, nullptr) << c.text;
    arrive(c.port, c.bytes);
    EXPECT_EQ(take(), c.heard) << c.text << " from " << c.port << " first byte " << int(c.bytes[0]);
    in(x, 0, "enable", {L(0)});
    arrive(c.port, c.bytes);
    EXPECT_EQ(take(), Strings{}) << c.text << " disabled";
    drop(x);
  }
}

TEST_F(MidiObjects, SysexinFollowsAMessageAcrossPackets) {
  make("sysexin");
  arrive("loopback", {0xF0, 1, 2});
  arrive("loopback", {3, 0xF7});
  arrive("loopback", {4, 5});  // after the end: not system exclusive
  EXPECT_EQ(take(), (Strings{"0:240", "0:1", "0:2", "0:3", "0:247"}));

  // A message longer than a packet comes through the loopback in pieces, every byte in order.
  std::vector<t_atom> message{L(0xF0)};
  for (int i = 0; i < 600; ++i) message.push_back(L(i % 128));
  message.push_back(L(0xF7));
  in(make("midiout"), 0, "list", message);
  poll();
  Strings expected;
  for (const t_atom &a : message) expected.push_back("0:" + std::to_string(a.a_w.w_long));
  EXPECT_EQ(take(), expected);
}

TEST_F(MidiObjects, MidioutSendsEveryNumberAsOneByte) {
  t_object *x = make("midiout");
  in(x, 0, "list", {L(144), L(60), L(100)});
  in(x, 0, "list", {L(1), S("foo"), L(2)});
  in(x, 0, "int", {L(300)});  // the low eight bits
  in(x, 0, "float", {F(12.7)});
  EXPECT_EQ(take_sent(), (Strings{"loopback: 144", "loopback: 60", "loopback: 100", "loopback: 1",
                                  "loopback: 2", "loopback: 44", "loopback: 12"}));
  in(x, 0, "enable", {L(0)});
  in(x, 0, "int", {L(1)});
  in(x, 0, "list", {L(1), L(2)});
  EXPECT_EQ(take_sent(), Strings{});
}

TEST_F(MidiObjects, MidioutMadeWithAPortNameSendsThereEvenWithIdZero) {
  two_ports();
  outport("second")->p_id = 0;  // the same id as the input port "loopback"
  t_object *x = make("midiout second");
  in(x, 0, "int", {L(7)});
  EXPECT_EQ(take_sent(), Strings{"second: 7"});
}

TEST_F(MidiObjects, MidioutInfoPostsThePortsOnlyWithADriver) {
  t_object *x = make("midiout");
  {
    yoltest::ConsoleCapture cap;
    in(x, 0, "info");
    EXPECT_TRUE(cap.contains("input ports"));
    EXPECT_TRUE(cap.contains(" 1 -- loopback (loopback) - "));
  }
  sysmidi_reset();  // no MIDI system, so no driver
  yoltest::ConsoleCapture cap;
  in(x, 0, "info");
  EXPECT_EQ(cap.count(), 0u);
}

}  // namespace
