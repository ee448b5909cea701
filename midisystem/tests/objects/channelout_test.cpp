// The channel output objects: the bytes each hands to the MIDI system's output path, the values
// clipped, the channel choosing the status byte and, without a named port, the port.
#include "midiobjects_fixture.h"

namespace {

using midiobjtest::MidiObjects;
using midiobjtest::Strings;

TEST_F(MidiObjects, NoteoutSendsPitchWithTheKeptVelocity) {
  t_object *x = make("noteout");
  in(x, 1, "int", {num(100)});
  EXPECT_EQ(take_sent(), Strings{});  // only the left inlet sends
  in(x, 0, "int", {num(60)});
  in(x, 0, "int", {num(200)});
  in(x, 0, "int", {num(-3)});
  in(x, 0, "float", {[] {
       t_atom a;
       atom_setfloat(&a, 64.9);
       return a;
     }()});
  in(x, 1, "int", {num(300)});
  in(x, 2, "int", {num(2)});
  in(x, 0, "int", {num(61)});
  EXPECT_EQ(take_sent(), (Strings{"loopback: 144 60 100", "loopback: 144 127 100", "loopback: 144 0 100",
                                  "loopback: 144 64 100", "loopback: 145 61 127"}));
  t_object *two = make("noteout 2");
  in(two, 1, "int", {num(100)});
  in(two, 0, "int", {num(60)});
  EXPECT_EQ(take_sent(), Strings{"loopback: 145 60 100"});
}

TEST_F(MidiObjects, EachClassSendsItsBytes) {
  two_ports();  // 32 output channels: offset 0 "loopback", offset 16 "second"
  auto flt = [](double f) {
    t_atom a;
    atom_setfloat(&a, f);
    return a;
  };
  struct Step {
    t_atom_long inlet;
    t_atom value;
  };
  struct Case {
    const char *text;
    std::vector<Step> steps;
    Strings sent;
  } cases[] = {
      {"ctlout", {{0, num(50)}}, {"loopback: 176 1 50"}},  // controller 1 without numbers
      {"ctlout 0", {{0, num(50)}}, {"loopback: 176 0 50"}},
      {"ctlout 7 3", {{0, num(50)}}, {"loopback: 178 7 50"}},
      {"ctlout 200", {{0, num(50)}}, {"loopback: 176 127 50"}},
      {"ctlout", {{1, num(9)}, {2, num(16)}, {0, num(1)}}, {"loopback: 191 9 1"}},
      {"polyout", {{0, num(30)}}, {"loopback: 160 0 30"}},
      {"polyout 60 2", {{0, num(30)}}, {"loopback: 161 60 30"}},
      {"pgmout",
       {{0, num(1)}, {0, num(0)}, {0, num(129)}, {0, flt(5.9)}},
       {"loopback: 192 0", "loopback: 192 0", "loopback: 192 127", "loopback: 192 4"}},
      {"pgmout", {{1, num(3)}, {0, num(10)}}, {"loopback: 194 9"}},
      {"touchout", {{0, num(70)}}, {"loopback: 208 70"}},
      {"touchout 17", {{0, num(70)}}, {"second: 208 70"}},
      {"bendout", {{0, num(64)}, {0, num(-1)}}, {"loopback: 224 0 64", "loopback: 224 0 0"}},
      // Channel 40 is the last of 32: channel 16 of the port at offset 16.
      {"noteout 40", {{0, num(60)}}, {"second: 159 60 0"}},
      {"noteout", {{2, num(-7)}, {0, num(60)}}, {"loopback: 144 60 0"}},
      // The channel chooses the port again, unless a port was named.
      {"noteout",
       {{2, num(18)}, {0, num(60)}, {2, num(3)}, {0, num(61)}},
       {"second: 145 60 0", "loopback: 146 61 0"}},
      {"noteout b", {{2, num(3)}, {0, num(60)}}, {"second: 146 60 0"}},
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
  in(x, 0, "enable", {num(0)});
  in(x, 1, "int", {num(90)});
  in(x, 2, "int", {num(3)});
  in(x, 0, "int", {num(60)});
  EXPECT_EQ(take_sent(), Strings{});
  in(x, 0, "enable", {num(1)});
  in(x, 0, "int", {num(60)});
  EXPECT_EQ(take_sent(), Strings{"loopback: 146 60 90"});
}

TEST_F(MidiObjects, WithoutOutputPortsTheChannelStaysAboveZero) {
  send("deleteoutport loopback");
  ASSERT_EQ(sysmidi_numoutports(), 0);
  t_object *x = make("noteout 5");
  in(x, 0, "int", {num(60)});
  EXPECT_EQ(take_sent(), Strings{});  // no port to send to
  send("createoutport loopback loopback");
  in(x, 0, "int", {num(60)});
  EXPECT_EQ(take_sent(), Strings{"loopback: 148 60 0"});  // channel 5, never a status below 144
}

}  // namespace
