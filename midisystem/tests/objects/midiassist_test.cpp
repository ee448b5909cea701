// The MIDI objects' hint texts, exactly as the boxes show them, and which inlets are cold.
#include "midiobjects_fixture.h"

namespace {

using midiobjtest::MidiObjects;

// The kind given to assist() along with an index; line text in a failure is also chosen from it.
constexpr t_atom_long kInlet = 1, kOutlet = 2;
// The leading space is part of the expected text, as in the other hints of the table. Every input
// object in the table has this one hint on inlet 0.
const char *const kPort = " port Message Sets MIDI Input Port/Device";

// Each row makes its own object, because typed arguments can change the outlets: "ctlin" has the
// controller number at outlet 1 and the channel at 2, while "ctlin 7" has the channel at 1.
// "notein 3" still has the velocity at 1.
TEST_F(MidiObjects, HintTexts) {
  struct Case {
    const char *text;
    // The index counts from 0 at the left, separately for inlets and outlets.
    t_atom_long kind, index;
    const char *hint;
  } cases[] = {
      {"midiin", kInlet, 0, kPort},
      {"midiin", kOutlet, 0, " Raw MIDI Messages"},
      {"midiout", kInlet, 0, " Raw MIDI Messages"},
      {"rtin", kInlet, 0, kPort},
      {"rtin", kOutlet, 0, " Incoming MIDI Clock Messages"},
      {"sysexin", kInlet, 0, kPort},
      {"sysexin", kOutlet, 0, " System-Exclusive Messages"},
      {"notein", kInlet, 0, kPort},
      {"notein", kOutlet, 0, " Pitch"},
      {"notein", kOutlet, 1, " Velocity"},
      {"notein", kOutlet, 2, " MIDI Channel"},
      {"notein 3", kOutlet, 1, " Velocity"},
      {"ctlin", kInlet, 0, kPort},
      {"ctlin", kOutlet, 0, " Controller Value"},
      {"ctlin", kOutlet, 1, " Controller Number"},
      {"ctlin", kOutlet, 2, " MIDI Channel"},
      {"ctlin 7", kOutlet, 1, " MIDI Channel"},  // a single controller: outlet 1 is the channel
      {"ctlin 7 2", kOutlet, 0, " Controller Value"},
      {"polyin", kInlet, 0, kPort},
      {"polyin", kOutlet, 0, " Key Pressure"},
      {"polyin", kOutlet, 1, " Key Number"},
      {"polyin", kOutlet, 2, " MIDI Channel"},
      {"polyin 60", kOutlet, 1, " MIDI Channel"},
      {"pgmin", kInlet, 0, kPort},
      {"pgmin", kOutlet, 0, " Program Change"},
      {"pgmin", kOutlet, 1, " MIDI Channel"},
      {"touchin", kInlet, 0, kPort},
      {"touchin", kOutlet, 0, " After Touch"},
      {"touchin", kOutlet, 1, " MIDI Channel"},
      {"bendin", kInlet, 0, kPort},
      {"bendin", kOutlet, 0, " Pitch Bend Amount"},
      {"bendin", kOutlet, 1, " MIDI Channel"},
      {"noteout", kInlet, 0, " Pitch"},
      {"noteout", kInlet, 1, " Velocity (0 for Note-off)"},
      {"noteout", kInlet, 2, " MIDI Channel"},
      {"ctlout", kInlet, 0, " Controller Value"},
      {"ctlout", kInlet, 1, " Controller Number"},
      {"ctlout", kInlet, 2, " MIDI Channel"},
      {"polyout", kInlet, 0, " Key Pressure"},
      {"polyout", kInlet, 1, " Key Number"},
      {"polyout", kInlet, 2, " MIDI Channel"},
      {"pgmout", kInlet, 0, " Program Change"},
      {"pgmout", kInlet, 1, " MIDI Channel"},
      {"touchout", kInlet, 0, " After Touch"},
      {"touchout", kInlet, 1, " MIDI Channel"},
      {"bendout", kInlet, 0, " Pitch Bend Amount"},
      {"bendout", kInlet, 1, " MIDI Channel"},
  };
  for (const Case &c : cases) {
    t_object *x = make(c.text);
    // A null object ends the whole test here, before assist() is asked about it; a wrong hint
    // below fails its own row and the remaining rows still run.
    ASSERT_NE(x, nullptr) << c.text;
    EXPECT_EQ(assist(x, c.kind, c.index), c.hint)
        << c.text << (c.kind == kInlet ? " inlet " : " outlet ") << c.index;
  }
}

// Asks each object about its inlets through "inletinfo", which answers through a pointer: 0 for
// the left inlet, 1 for the others. For "noteout" the answers are 0, 1, 1; "ctlin" covers an
// object with the left inlet alone.
TEST_F(MidiObjects, EveryInletButTheLeftOneIsCold) {
  const struct {
    const char *text;
    t_atom_long inlets;
  } cases[] = {{"noteout", 3},  {"ctlout", 3},  {"polyout", 3}, {"pgmout", 2},
               {"touchout", 2}, {"bendout", 2}, {"ctlin", 1}};
  for (const auto &[text, inlets] : cases) {
    t_object *x = make(text);
    // The count is settled first because it bounds the loop, so no index past the last inlet is
    // asked for.
    ASSERT_EQ(inlet_count(x), inlets) << text;
    for (t_atom_long i = 0; i < inlets; ++i) {
      // Reset for each inlet, so a 1 from the previous one cannot carry over. The left inlet
      // passes if the method writes 0 or leaves the value alone; the others need a written 1.
      char cold = 0;
      // The index itself travels in the pointer argument, widened to pointer size first; it is not
      // an address to read from.
      object_method(x, gensym("inletinfo"), nullptr, reinterpret_cast<void *>(static_cast<t_ptr_int>(i)),
                    &cold);
      EXPECT_EQ(cold, i == 0 ? 0 : 1) << text << " inlet " << i;
    }
  }
}

}  // namespace
