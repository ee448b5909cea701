// midiparse and midiformat, and the note filters stripnote and sustain, made from typed text.
#include "midi_fixture.h"

namespace {

using namespace miditest;

// Makes midiparse, midiformat, stripnote and sustain from typed text, sends to their inlets and
// compares what leaves their outlets with lines such as "0:list 60 100", where the outlet number
// stands before the colon. Reading the log also empties it, so each check covers only what was
// sent since the check before it, and the order of sends and checks matters. The objects of one
// test share that log, while their stored bytes, channel, velocity and pedal state carry over from
// step to step.
class MidiBytesTest : public MidiFixture {};

// Outlets of midiparse: 0 notes, 1 key pressure, 2 control change, 3 program change, 4 channel
// pressure, 5 pitch bend, 6 channel.
TEST_F(MidiBytesTest, ParserSendsEachChannelMessageByKind) {
  // The channel goes out before the data, and is the low four bits of the status plus 1: 162 is
  // 160 + 2, so key pressure on channel 3. Values from 128 up are taken as a status and cut to
  // eight bits, so 300 becomes 44, which matches no kind. Negative values count as data: -68 keeps
  // 60 and -28 keeps 100.
  struct Case {
    const char *what;
    std::vector<t_atom_long> bytes;
    V out;
  } cases[] = {
      {"note-on, then running status",
       {144, 60, 100, 62, 0},
       {"6:int 1", "0:list 60 100", "6:int 1", "0:list 62 0"}},
      {"note-off velocity becomes 0", {128, 60, 64}, {"6:int 1", "0:list 60 0"}},
      {"key pressure on channel 3", {162, 60, 9}, {"6:int 3", "1:list 60 9"}},
      {"control change on channel 16", {191, 7, 127}, {"6:int 16", "2:list 7 127"}},
      {"program change", {192, 5}, {"6:int 1", "3:int 5"}},
      {"channel pressure, then running status",
       {209, 40, 41},
       {"6:int 2", "4:int 40", "6:int 2", "4:int 41"}},
      {"pitch bend sends its second byte", {224, 0, 64}, {"6:int 1", "5:int 64"}},
      {"no kind: 300 is status 44", {300, 60, 100}, {}},
      {"a real-time byte replaces the status", {144, 60, 248, 100}, {}},
      {"data before any status", {60, 100}, {}},
      {"data bytes keep their low seven bits", {144, -68, -28}, {"6:int 1", "0:list 60 100"}},
      {"a status does not clear a stored first byte", {144, 60, 176, 7}, {"6:int 1", "2:list 60 7"}},
  };
  for (const Case &c : cases) {
    // A new object for each case, so that no running status or stored first byte leaks into the
    // next one.
    t_object *x = make("midiparse");
    ASSERT_NE(x, nullptr);
    for (t_atom_long b : c.bytes) in(x, 0, ps_int, {L(b)});
    EXPECT_EQ(log(), c.out) << c.what;
  }
}

TEST_F(MidiBytesTest, ParserBangForgetsAndFloatsTruncate) {
  t_object *x = make("midiparse");
  ints(x, {144, 60});
  // Without the bang, the 100 that follows would complete 144 60 and send a note-on.
  msg(x, "bang");
  ints(x, {100});
  EXPECT_EQ(log(), V{});
  ints(x, {192});
  in(x, 0, ps_float, {F(5.9)});
  EXPECT_EQ(log(), (V{"6:int 1", "3:int 5"}));
}

TEST_F(MidiBytesTest, FormatterBuildsMessagesOnItsChannel) {
  t_object *x = make("midiformat 2");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 7);
  // The class has no input of its own: its inlets are inputs 1 to 7.
  auto inlet = [&](int n, const char *sel, std::vector<t_atom> args) {
    typedmess(static_cast<t_object *>(inlet_nth(x, n + 1)), gensym(sel),
              static_cast<t_atom_long>(args.size()), args.data());
  };
  // The typed argument 2 sets the channel, so the note status is 144 + 2 - 1 = 145.
  inlet(0, "list", {L(60), L(100)});
  EXPECT_EQ(log(), (V{"0:int 145", "0:int 60", "0:int 100"}));
  // A list with one value is too short for a note message and sends nothing, not even the status.
  inlet(0, "list", {L(60)});
  EXPECT_EQ(log(), V{});
  inlet(1, "list", {F(61.7), S("x")});  // a float truncates, anything else counts as 0
  inlet(2, "list", {L(7), L(300)});     // values are neither clipped nor masked
  inlet(3, "int", {L(5)});
  inlet(4, "int", {L(40)});
  EXPECT_EQ(log(), (V{"0:int 161", "0:int 61", "0:int 0", "0:int 177", "0:int 7", "0:int 300", "0:int 193",
                      "0:int 5", "0:int 209", "0:int 40"}));
  // One value becomes two data bytes, the value itself going second. For these inputs the first
  // byte is twice the distance above 64: 127 gives 126, 66 gives 4, and the centre 64 gives 0.
  for (t_atom_long v : {127, 64, 66}) inlet(5, "int", {L(v)});
  EXPECT_EQ(log(), (V{"0:int 225", "0:int 126", "0:int 127", "0:int 225", "0:int 0", "0:int 64", "0:int 225",
                      "0:int 4", "0:int 66"}));
  // The channel: 17 is channel 1 again; 0 and negative channels wrap into 1 ... 16.
  struct Channel {
    // The status is 144 plus (channel - 1) wrapped into 0 to 15: channel 0 gives -1, which wraps
    // to 15 and makes 159.
    t_atom_long set;
    t_atom_long note_status;
  } channels[] = {{17, 144}, {0, 159}, {-1, 158}, {-15, 144}, {16, 159}};
  for (const Channel &c : channels) {
    inlet(6, "int", {L(c.set)});
    EXPECT_EQ(log(), V{}) << "inlet 7 is cold";
    inlet(0, "list", {L(1), L(2)});
    inlet(5, "int", {L(64)});
    // Pitch bend statuses start at 224, which is 80 above note-on, so both inlets must use the
    // same wrapped channel.
    EXPECT_EQ(log(), (V{"0:int " + std::to_string(c.note_status), "0:int 1", "0:int 2",
                        "0:int " + std::to_string(c.note_status + 80), "0:int 0", "0:int 64"}))
        << "channel " << c.set;
  }
  t_object *plain = make("midiformat");
  // With no argument the channel is 1, giving 192 + 0. The temporary vector lives until the end of
  // the full expression, so its data stays valid during the call.
  typedmess(static_cast<t_object *>(inlet_nth(plain, 4)), ps_int, 1, std::vector<t_atom>{L(9)}.data());
  EXPECT_EQ(log(), (V{"0:int 192", "0:int 9"}));
}

TEST_F(MidiBytesTest, HintsAndColdInlets) {
  t_object *p = make("midiparse");
  EXPECT_EQ(assist(p, 1, 0), " MIDI Message Input");
  const char *outs[] = {"Note-on and Note-off (list: Pitch, Velocity)",
                        "Poly Key Pressure (list: Key, Value)",
                        "Control Change (list: Controller Number, Value)",
                        "Program Change",
                        "Aftertouch",
                        "Pitch Bend",
                        "MIDI Channel"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(assist(p, 2, i), outs[i]);

  t_object *f = make("midiformat");
  const char *ins[] = {" Note-on or Note-off (list: Pitch, Velocity)",
                       " Poly Key Pressure (list: Key, Value)",
                       " Control Change (list: Controller Number, Value)",
                       " Program Change",
                       " After Touch",
                       " Pitch Bend",
                       " Set MIDI Channel"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(assist(f, 1, i), ins[i]);
    // Starts at a value that is neither 0 nor 1, so the check fails if the method leaves it
    // unwritten.
    char cold = 9;
    object_method(f, gensym("inletinfo"), nullptr, reinterpret_cast<void *>(static_cast<t_ptr_int>(i)),
                  &cold);
    EXPECT_EQ(cold, i == 6 ? 1 : 0) << "inlet " << i;
  }
  EXPECT_EQ(assist(f, 2, 0), " MIDI Message Output");

  t_object *s = make("stripnote");
  EXPECT_EQ(assist(s, 1, 0), " Pitch (from notein Left Outlet)");
  EXPECT_EQ(assist(s, 1, 1), " Velocity (from notein Velocity Outlet)");
  EXPECT_EQ(assist(s, 2, 0), " Pitch");
  EXPECT_EQ(assist(s, 2, 1), " Velocity if Note-on Message");
  t_object *u = make("sustain");
  EXPECT_EQ(assist(u, 1, 0), " Pitch");
  EXPECT_EQ(assist(u, 1, 1), " Velocity");
  EXPECT_EQ(assist(u, 1, 2), " Sustain On = 1, Off = 0");
  EXPECT_EQ(assist(u, 2, 0), " Pitch");
  EXPECT_EQ(assist(u, 2, 1), " Velocity");
  for (t_object *x : {s, u}) {
    char cold = 9;
    object_method(x, gensym("inletinfo"), nullptr, reinterpret_cast<void *>(static_cast<t_ptr_int>(1)),
                  &cold);
    EXPECT_EQ(cold, 1);
  }
}

// Outlets of the note filters: 0 pitch, 1 velocity.
TEST_F(MidiBytesTest, StripnotePassesNoteOnsOnly) {
  t_object *x = make("stripnote");
  // The velocity is only stored; the pitch triggers the output, velocity first.
  ints(x, {100}, 1);
  ints(x, {60});
  EXPECT_EQ(log(), (V{"1:int 100", "0:int 60"}));
  // A float pitch truncates to 60 and goes out without the velocity, unlike an int.
  in(x, 0, ps_float, {F(60.7)});
  EXPECT_EQ(log(), V{"0:int 60"});
  ints(x, {0}, 1);
  ints(x, {60});
  in(x, 0, ps_float, {F(61.2)});
  EXPECT_EQ(log(), V{});
}

TEST_F(MidiBytesTest, SustainHoldsNoteOffsWhileThePedalIsDown) {
  // The arguments start it with velocity 0 and the pedal down, so the first 60 is a note-off and
  // is held.
  t_object *x = make("sustain 0 1");
  ASSERT_NE(x, nullptr);
  ints(x, {60});
  EXPECT_EQ(log(), V{});
  ints(x, {0}, 2);
  EXPECT_EQ(log(), (V{"1:int 0", "0:int 60"}));

  // Held newest first; a note-on passes while its held note-off waits; repeats are not merged.
  ints(x, {1}, 2);
  // The velocity is still 0, so all four are held, 62 twice.
  ints(x, {60, 62, 64, 62});
  ints(x, {90}, 1);
  ints(x, {62});
  EXPECT_EQ(log(), (V{"1:int 90", "0:int 62"}));
  ints(x, {0}, 1);
  // The release runs backwards through the held notes, 62 64 62 60, each with velocity 0 ahead of
  // its pitch.
  ints(x, {0}, 2);
  EXPECT_EQ(log(),
            (V{"1:int 0", "0:int 62", "1:int 0", "0:int 64", "1:int 0", "0:int 62", "1:int 0", "0:int 60"}));

  // Pedal up: everything passes as it comes.
  ints(x, {100}, 1);
  ints(x, {60});
  ints(x, {0}, 1);
  ints(x, {60});
  EXPECT_EQ(log(), (V{"1:int 100", "0:int 60", "1:int 0", "0:int 60"}));

  // "clear" forgets the held notes.
  ints(x, {1}, 2);
  // These are held because the velocity was left at 0 above; with another velocity they would pass
  // at once and prove nothing about "clear".
  ints(x, {60, 61});
  msg(x, "clear");
  ints(x, {0}, 2);
  EXPECT_EQ(log(), V{});

  // Notes still held when the object is freed go with it (the leak check sees them).
  ints(x, {1}, 2);
  ints(x, {70, 71});

  // A "clear" from what the pitch outlet reaches, during the release, forgets no note being sent.
  t_object *y = make("sustain 0 1");
  // The "clear" arrives while the release is still running, after 64 has gone out; 62 and 60 must
  // still follow, so the release may not depend on a list that "clear" can empty.
  feedback(y, 0, y, "clear", 3);
  ints(y, {60, 62, 64});
  ints(y, {0}, 2);
  EXPECT_EQ(log(), (V{"1:int 0", "0:int 64", "1:int 0", "0:int 62", "1:int 0", "0:int 60"}));
}

}  // namespace
