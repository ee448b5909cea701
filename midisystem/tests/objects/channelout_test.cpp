// The channel output objects: the bytes each hands to the MIDI system's output path, the values
// clipped, the channel choosing the status byte and, without a named port, the port.
#include "midiobjects_fixture.h"

namespace {

using midiobjtest::F;
using midiobjtest::L;
using midiobjtest::MidiObjects;
using midiobjtest::Strings;

TEST_F(MidiObjects, NoteoutSendsPitchWithTheKeptVelocity) {
  t_object *x = make("noteout");
  in(x, 1, "int", {L(100)});
  EXPECT_EQ(take_sent(), Strings{});  // only the left inlet sends
  in(x, 0, "int", {L(60)});
  in(x, 0, "int", {L(200)});
  in(x, 0, "int", {L(-3)});
  in(x, 0, "float", {[] {
       t_atom a;
       atom_setfloat(&a, 64.9);
       return a;
     }()});
  in(x, 1, "int", {L(300)});
  in(x, 2, "int", {L(2)});
  in(x, 0, "int", {L(61)});
  EXPECT_EQ(take_sent(), (Strings{"loopback: 144 60 100", "loopback: 144 127 100", "loopback: 144 0 100",
                                  "loopback: 144 64 100", "loopback: 145 61 127"}));
  t_object *two = make("noteout 2");
  in(two, 1, "int", {L(100)});
  in(two, 0, "int", {L(60)});
  EXPECT_EQ(take_sent(), Strings{"loopback: 145 60 100"});
}

TEST_F(MidiObjects, EachClassSendsItsBytes) {
  two_ports();  // 32 output channels: offset 0 "loopback", offset 16 "second"
  struct Step {
    t_atom_long inlet;
    t_atom value;
  };
  struct Case {
    const char *text;
    std::vector<Step> steps;
    Strings sent;
  } cases[] = {
      {"ctlout", {{0, L(50)}}, {"loopback: 176 1 50"}},  // controller 1 without numbers
      {"ctlout 0", {{0, L(50)}}, {"loopback: 176 0 50"}},
      {"ctlout 7 3", {{0, L(50)}}, {"loopback: 178 7 50"}},
      {"ctlout 200", {{0, L(50)}}, {"loopback: 176 127 50"}},
      {"ctlout", {{1, L(9)}, {2, L(16)}, {0, L(1)}}, {"loopback: 191 9 1"}},
      {"polyout", {{0, L(30)}}, {"loopback: 160 0 30"}},
      {"polyout 60 2", {{0, L(30)}}, {"loopback: 161 60 30"}},
      {"pgmout",
       {{0, L(1)}, {0, L(0)}, {0, L(129)}, {0, F(5.9)}},
       {"loopback: 192 0", "loopback: 192 0", "loopback: 192 127", "loopback: 192 4"}},
      {"pgmout", {{1, L(3)}, {0, L(10)}}, {"loopback: 194 9"}},
      {"touchout", {{0, L(70)}}, {"loopback: 208 70"}},
      {"touchout 17", {{0, L(70)}}, {"second: 208 70"}},
      {"bendout", {{0, L(64)}, {0, L(-1)}}, {"loopback: 224 0 64", "loopback: 224 0 0"}},
      // Channel 40 is the last of 32: channel 16 of the port at offset 16.
      {"noteout 40", {{0, L(60)}}, {"second: 159 60 0"}},
      {"noteout", {{2, L(-7)}, {0, L(60)}}, {"loopback: 144 60 0"}},
      // The channel chooses the port again, unless a port was named.
      {"noteout",
       {{2, L(18)}, {0, L(60)}, {2, L(3)}, {0, L(61)}},
       {"second: 145 60 0", "loopback: 146 61 0"}},
      {"noteout b", {{2, L(3)}, {0, L(60)}}, {"second: 146 60 0"}},
  };
  for (const Case &c : cases) {
    t_object *x = make(c.text);
    ASSERT_NE(x, nullptr) << c.text;
    for (const Step &s : c.steps) in(x, s.inlet, s.value.a_type == A_FLOAT ? "float" : "int", {s.value});
    EXPECT_EQ(take_sent(), c.sent) << c.text;
    drop(x);
  }
}

TEST_F(MidiObjects, DisabledOutputKeepsWhatTheOtherInletsSet) {
  t_object *x = make("noteout");
  in(x, 0, "enable", {L(0)});
  in(x, 1, "int", {L(90)});
  in(x, 2, "int", {L(3)});
  in(x, 0, "int", {L(60)});
  EXPECT_EQ(take_sent(), Strings{});
  in(x, 0, "enable", {L(1)});
  in(x, 0, "int", {L(60)});
  EXPECT_EQ(take_sent(), Strings{"loopback: 146 60 90"});
}

TEST_F(MidiObjects, WithoutOutputPortsTheChannelStaysAboveZero) {
  send("deleteoutport loopback");
  ASSERT_EQ(sysmidi_numoutports(), 0);
  t_object *x = make("noteout 5");
  in(x, 0, "int", {L(60)});
  EXPECT_EQ(take_sent(), Strings{});  // no port to send to
  send("createoutport loopback loopback");
  in(x, 0, "int", {L(60)});
  EXPECT_EQ(take_sent(), Strings{"loopback: 148 60 0"});  // channel 5, never a status below 144
}

}  // namespace
