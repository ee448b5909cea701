// Time-value atoms: parsing every form into ticks and milliseconds, formatting back, and the
// bars.beats.units arithmetic at a time signature.
#include <string>
#include <vector>

#include "itm_fixture.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_sysmem.h"

namespace {

using itmtest::ItmFixture;
using yoltest::L;
using yoltest::F;
using yoltest::S;

// Feeds atoms to itm_parse and itm_format and compares the results with values worked out at tempo
// 120 in 4/4, where a beat is 480 ticks or 500 ms and a bar 1920 ticks. Two helpers wrap the
// calls: one gathers the parser's outputs in a struct, the other joins the formatted atoms into
// one string. The fixture supplies a fresh transport for each test, so a changed time signature
// does not carry over.
class ItmParse : public ItmFixture {
 protected:
  // Outputs start at zero, so a case that expects 0 cannot tell a written 0 from an output left
  // alone.
  struct Parsed {
    double ticks = 0, ms = 0;
    t_symbol *unit = nullptr;
    t_int32 bbu[3] = {0, 0, 0};
    char bbusource = 0;
  };
  // Expects success, so the failing call with no atoms is made directly on itm_parse.
  Parsed parse(std::vector<t_atom> atoms, t_atom_long flags = 0) {
    Parsed p;
    EXPECT_EQ(itm_parse(itm_, static_cast<t_atom_long>(atoms.size()), atoms.data(), flags, &p.ticks, &p.ms, &p.unit,
                        p.bbu, &p.bbusource),
              0);
    return p;
  }
  std::string format(double ms, double ticks, t_atom_long flags, const char *unit) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    itm_format(itm_, ms, ticks, flags, gensym(unit), &argc, &argv);
    std::string out;
    for (t_atom_long i = 0; i < argc; i++) {
      if (i) out += " ";
      // The text shows the atom's type as well: a float prints six decimals and a whole number
      // none, so "0.000000 notevalues" and "0 bogus" differ in type.
      if (atom_gettype(argv + i) == A_SYM)
        out += atom_getsym(argv + i)->s_name;
      else if (atom_gettype(argv + i) == A_FLOAT)
        out += std::to_string(atom_getfloat(argv + i));
      else
        out += std::to_string(atom_getlong(argv + i));
    }
    if (argv) sysmem_freeptr(argv);
    return out;
  }
};

// With flag 1, "1.2.240" is a position counted from bar 1, beat 1: 0 + 480 + 240 = 720. As a
// duration it is 1920 + 960 + 240 = 3120. The part after the dot in seconds is a count of
// milliseconds, so "0:0:1.5" is 1005 ms, not 1500. An unknown note value such as "5n" gives 0.
TEST_F(ItmParse, Symbols) {
  struct Case {
    const char *text;
    t_atom_long flags;
    double ticks, ms;
    const char *unit;
  } const cases[] = {
      {"4n", 0, 480, 0, "notevalues"},       {"4nt", 0, 320, 0, "notevalues"},
      {"5n", 0, 0, 0, "notevalues"},         {"0:01:30.250", 0, 90250 * 0.96, 90250, "hh:mm:ss"},
      {"0:0:1.5", 0, 1005 * 0.96, 1005, "hh:mm:ss"}, {"1.2.240", 1, 720, 0, "bbu"},
      {"1.2.240", 0, 3120, 0, "bbu"},        {"4n", 4, 0, 500, "ms"},
      {"0:0:2", 2, 1920, 0, "ticks"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " flags " + std::to_string(c.flags));
    Parsed p = parse({S(c.text)}, c.flags);
    EXPECT_DOUBLE_EQ(p.ticks, c.ticks);
    EXPECT_DOUBLE_EQ(p.ms, c.ms);
    EXPECT_EQ(p.unit, gensym(c.unit));
  }
  Parsed p = parse({S("1.2.240")}, 1);
  EXPECT_EQ(p.bbusource, 1);
  EXPECT_EQ(p.bbu[1], 2);
}

TEST_F(ItmParse, NumbersAndLists) {
  Parsed p = parse({L(2), L(1), L(0)}, 1);
  EXPECT_DOUBLE_EQ(p.ticks, 1920);
  EXPECT_EQ(p.unit, gensym("bars.beats.units"));
  // Short lists fill from the right: 1 beat and 240 units are 480 + 240 = 720.
  p = parse({L(1), L(240)});
  EXPECT_DOUBLE_EQ(p.ticks, 720);
  p = parse({L(2), S("hz")});
  EXPECT_DOUBLE_EQ(p.ms, 500);
  EXPECT_EQ(p.unit, gensym("hz"));
  p = parse({L(0), S("hz")});
  EXPECT_DOUBLE_EQ(p.ms, 0);
  p = parse({L(22050), S("samples")});
  EXPECT_DOUBLE_EQ(p.ms, 500);
  EXPECT_EQ(p.unit, gensym("samples"));
  p = parse({L(22050), S("samples")}, 2);
  EXPECT_DOUBLE_EQ(p.ticks, 480);
  EXPECT_EQ(p.unit, gensym("ticks"));
  p = parse({F(250)});
  EXPECT_DOUBLE_EQ(p.ms, 250);
  EXPECT_EQ(p.unit, gensym("ms"));
  p = parse({L(1), L(2), L(3), S("ms")});  // a fixed unit reads hh:mm:ss from the right
  EXPECT_DOUBLE_EQ(p.ms, 3723000);
  p = parse({L(-100)}, 16384);
  EXPECT_DOUBLE_EQ(p.ms, 0);
  double t = 1, m = 1;
  EXPECT_EQ(itm_parse(itm_, 0, nullptr, 0, &t, &m, nullptr, nullptr, nullptr), -1);
}

// 1000 ticks are 0 bars, 2 beats and 40 units; as a position, bar and beat each count from 1,
// giving 1 3 40. 481 ticks match no note value, so a float 0 stands in for the name.
TEST_F(ItmParse, Formatting) {
  EXPECT_EQ(format(0, 1000, 1, "bars.beats.units"), "1 3 40 bars.beats.units");
  EXPECT_EQ(format(0, 1000, 0, "bars.beats.units"), "0 2 40 bars.beats.units");
  EXPECT_EQ(format(3725250, 0, 0, "hh:mm:ss"), "1 2 5 250 hh:mm:ss");
  EXPECT_EQ(format(3725250, 0, 4096, "hh:mm:ss"), "1 2 5 250");
  EXPECT_EQ(format(0, 480, 0, "notevalues"), "4n notevalues");
  EXPECT_EQ(format(0, 481, 0, "notevalues"), "0.000000 notevalues");
  EXPECT_EQ(format(500, 0, 0, "hz"), "2.000000 hz");
  EXPECT_EQ(format(0, 0, 0, "hz"), "0.000000 hz");
  EXPECT_EQ(format(500, 0, 0, "samples"), "22050.000000 samples");
  EXPECT_EQ(format(0, 0, 0, "bogus"), "0 bogus");  // an unknown unit leaves a defined atom
}

// Negative durations wrap within one bar while the bar count stays 0: -500 + 1920 = 1420, which is
// 2 beats and 460 units.
TEST_F(ItmParse, BarsBeatsUnitsArithmetic) {
  struct Case {
    double ticks;
    char position;
    t_int32 bars, beats;
    double units;
  } const cases[] = {
      {0, 1, 1, 1, 0}, {1920, 1, 2, 1, 0}, {1000, 0, 0, 2, 40}, {-480, 0, 0, 3, 0}, {-500, 0, 0, 2, 460},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.ticks) + (c.position ? " position" : " duration"));
    // Starting at -9, which no case expects, shows up an output that was never written.
    t_int32 bars = -9, beats = -9;
    double units = -9;
    itm_tickstobarbeatunits(itm_, c.ticks, &bars, &beats, &units, c.position);
    EXPECT_EQ(bars, c.bars);
    EXPECT_EQ(beats, c.beats);
    EXPECT_DOUBLE_EQ(units, c.units);
  }
  double t = 0;
  itm_barbeatunitstoticks(itm_, 2, 1, 0, &t, 1);
  EXPECT_DOUBLE_EQ(t, 1920);
  itm_settimesignature(itm_, 3, 4);
  itm_barbeatunitstoticks(itm_, 2, 1, 0, &t, 1);
  EXPECT_DOUBLE_EQ(t, 1440);
}

}  // namespace
