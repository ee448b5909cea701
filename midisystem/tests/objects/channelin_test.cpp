// The channel input objects: what each sends for the messages of its kind, always right to left,
// and the port, channel and number filters that decide whether it sends at all.
#include "midiobjects_fixture.h"

namespace {

using midiobjtest::Bytes;
using midiobjtest::L;
using midiobjtest::MidiObjects;
using midiobjtest::Strings;

TEST_F(MidiObjects, NoteinSendsChannelVelocityPitchRightToLeft) {
  t_object *all = make("notein");
  EXPECT_EQ(outlet_count(all), 3);
  arrive("loopback", {0x80, 60, 64});  // a note-off: velocity 0
  EXPECT_EQ(take(), (Strings{"2:1", "1:0", "0:60"}));
  arrive("loopback", {0x9F, 62, 100});
  EXPECT_EQ(take(), (Strings{"2:16", "1:100", "0:62"}));
  arrive("loopback", {0x90, 64, 0});  // a note-on with velocity 0 is a note-off
  EXPECT_EQ(take(), (Strings{"2:1", "1:0", "0:64"}));
  drop(all);

  t_object *three = make("notein 3");
  EXPECT_EQ(outlet_count(three), 2);
  arrive("loopback", {0x92, 60, 100});
  EXPECT_EQ(take(), (Strings{"1:100", "0:60"}));
  arrive("loopback", {0x90, 60, 100});
  EXPECT_EQ(take(), Strings{});
}

TEST_F(MidiObjects, PortAndChannelFilters) {
  two_ports();  // "loopback" a at offset 0, "second" b at offset 16: 32 input channels
  struct Case {
    const char *text;
    const char *port;
    Bytes bytes;
    Strings heard;
  } cases[] = {
      // Port b, channel 3 of that port (global channel 19).
      {"notein b 3", "second", {0x92, 60, 1}, {"1:1", "0:60"}},
      {"notein b 3", "loopback", {0x92, 60, 1}, {}},
      {"notein b 3", "second", {0x93, 60, 1}, {}},
      // No port: global channel 3, so channel 3 of the port at offset 0 only.
      {"notein 3", "loopback", {0x92, 60, 1}, {"1:1", "0:60"}},
      {"notein 3", "second", {0x92, 60, 1}, {}},
      // A port and channel 20: channel 4 of that port.
      {"notein second 20", "second", {0x93, 60, 1}, {"1:1", "0:60"}},
      {"notein second 20", "loopback", {0x93, 60, 1}, {}},
      // No port and channel 20: global channel 20, channel 4 of the port at offset 16.
      {"notein 20", "second", {0x93, 60, 1}, {"1:1", "0:60"}},
      {"notein 20", "loopback", {0x93, 60, 1}, {}},
      // A port and every channel: the channel relative to the port.
      {"notein b", "second", {0x95, 60, 1}, {"2:6", "1:1", "0:60"}},
      {"notein b", "loopback", {0x95, 60, 1}, {}},
      // No port and every channel: the global channel.
      {"notein", "second", {0x95, 60, 1}, {"2:22", "1:1", "0:60"}},
      // Above the input channels: every channel.
      {"notein 33", "second", {0x90, 60, 1}, {"2:17", "1:1", "0:60"}},
      // One controller on one channel of the port at offset 16.
      {"ctlin b 7 2", "second", {0xB1, 7, 99}, {"0:99"}},
      {"ctlin b 7 2", "second", {0xB1, 8, 99}, {}},
      {"ctlin b 7 2", "second", {0xB2, 7, 99}, {}},
      {"ctlin b 7 2", "loopback", {0xB1, 7, 99}, {}},
  };
  for (const Case &c : cases) {
    t_object *x = make(c.text);
    ASSERT_NE(x, nullptr) << c.text;
    arrive(c.port, c.bytes);
    EXPECT_EQ(take(), c.heard) << c.text << " from " << c.port << " status " << int(c.bytes[0]);
    drop(x);
  }
}

TEST_F(MidiObjects, DisabledObjectsSendNothing) {
  t_object *note = make("notein 1");
  t_object *pgm = make("pgmin 1");
  for (t_object *x : {note, pgm}) in(x, 0, "enable", {L(0)});
  arrive("loopback", {0x90, 60, 100});
  arrive("loopback", {0xC0, 5});
  EXPECT_EQ(take(), Strings{});
  for (t_object *x : {note, pgm}) in(x, 0, "enable", {L(1)});
  arrive("loopback", {0x90, 60, 100});
  arrive("loopback", {0xC0, 5});
  EXPECT_EQ(take(), (Strings{"1:100", "0:60", "0:6"}));
}

TEST_F(MidiObjects, ControllerAndKeyFilters) {
  struct Case {
    const char *text;
    t_atom_long outlets;
    Bytes bytes;
    Strings heard;
  } cases[] = {
      {"ctlin", 3, {0xB0, 7, 50}, {"2:1", "1:7", "0:50"}},
      {"ctlin 0", 2, {0xB0, 0, 50}, {"1:1", "0:50"}},
      {"ctlin 0", 2, {0xB0, 1, 50}, {}},
      {"ctlin 128", 2, {0xB0, 0, 50}, {"1:1", "0:50"}},
      {"ctlin 128", 2, {0xB0, 1, 50}, {}},
      {"ctlin -5", 3, {0xB0, 9, 50}, {"2:1", "1:9", "0:50"}},
      {"ctlin 300", 3, {0xB0, 9, 50}, {"2:1", "1:9", "0:50"}},
      {"ctlin 7 2", 1, {0xB1, 7, 50}, {"0:50"}},
      {"ctlin 7 2", 1, {0xB0, 7, 50}, {}},
      {"polyin 60 1", 1, {0xA0, 60, 30}, {"0:30"}},
      {"polyin 60 1", 1, {0xA0, 61, 30}, {}},
      {"polyin 60 1", 1, {0xA1, 60, 30}, {}},
      {"polyin", 3, {0xA1, 60, 30}, {"2:2", "1:60", "0:30"}},
  };
  for (const Case &c : cases) {
    t_object *x = make(c.text);
    ASSERT_NE(x, nullptr) << c.text;
    EXPECT_EQ(outlet_count(x), c.outlets) << c.text;
    arrive("loopback", c.bytes);
    EXPECT_EQ(take(), c.heard) << c.text << " status " << int(c.bytes[0]) << " number " << int(c.bytes[1]);
    drop(x);
  }
}

TEST_F(MidiObjects, CtlinSetReplacesTheControllerButNotTheOutlets) {
  t_object *x = make("ctlin 7");
  ASSERT_EQ(outlet_count(x), 2);  // value, channel
  in(x, 0, "set", {L(10)});
  arrive("loopback", {0xB0, 7, 50});
  EXPECT_EQ(take(), Strings{});
  arrive("loopback", {0xB0, 10, 51});
  EXPECT_EQ(take(), (Strings{"1:1", "0:51"}));
  in(x, 0, "set", {L(200)});
  arrive("loopback", {0xB0, 10, 52});
  EXPECT_EQ(take(), Strings{});
  // Every controller again: still the channel and the value, and no controller number, for which
  // the object has no outlet.
  in(x, 0, "set", {L(-1)});
  arrive("loopback", {0xB3, 20, 53});
  EXPECT_EQ(take(), (Strings{"1:4", "0:53"}));
}

TEST_F(MidiObjects, OneDataByteClasses) {
  struct Case {
    const char *text;
    Bytes bytes;
    Strings heard;
  } cases[] = {
      {"pgmin", {0xC0, 0}, {"1:1", "0:1"}},  // programs 1 to 128
      {"pgmin", {0xC1, 127}, {"1:2", "0:128"}},
      {"pgmin 2", {0xC1, 4}, {"0:5"}},
      {"touchin", {0xD2, 33}, {"1:3", "0:33"}},
      {"bendin", {0xE0, 127, 64}, {"1:1", "0:64"}},  // the most significant byte
      {"bendin 1", {0xE1, 0, 64}, {}},
  };
  for (const Case &c : cases) {
    t_object *x = make(c.text);
    arrive("loopback", c.bytes);
    EXPECT_EQ(take(), c.heard) << c.text << " status " << int(c.bytes[0]);
    drop(x);
  }
}

TEST_F(MidiObjects, RunningStatusAndOtherKindsReachOnlyTheirChain) {
  make("notein");
  make("ctlin");
  arrive("loopback", {0x90, 60, 100});
  arrive("loopback", {61, 90});  // running status: another note-on
  arrive("loopback", {0xB0, 1, 2});
  arrive("loopback", {0xF2, 1, 2});  // a system message goes to no channel object
  EXPECT_EQ(take(), (Strings{"2:1", "1:100", "0:60", "2:1", "1:90", "0:61", "2:1", "1:1", "0:2"}));
}

}  // namespace
