// Time values: units and flags kept by the kernel, time-signature changes, quantised starts, the
// rate limiter, phase, the attribute getter and setter, and the transport attribute.
#include <cstddef>
#include <string>
#include <vector>

#include "itm_fixture.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_sysmem.h"

namespace {

using itmtest::ItmFixture;
using yoltest::L;
using yoltest::S;

// Exercises time values through a small owner object whose callback counts its calls. The owner's
// class declares an "interval" attribute, and the fixture makes the matching time value under the
// same name, so attribute calls and direct calls reach the same data. These time values follow the
// default transport, which lives on between tests, while time passes through run_to as in the
// other transport tests.
struct t_metro {
  t_object ob;
  t_time *interval;
  double ms;  // mirrored
  int ticks;  // callback count
};
void metro_tick(t_metro *x, t_atom_long) { x->ticks++; }

// The class flags decide which extra attributes exist, here "transport" and "defer"; the flags
// given to time_new separately decide on clocks. "ms" is a plain field attribute, so mirroring
// writes straight into t_metro.
t_class *metro_class() {
  static t_class *c = [] {
    t_class *k = class_new("tv_metro", nullptr, nullptr, sizeof(t_metro), nullptr, 0);
    class_time_addattr(k, "interval", "Interval", TIME_FLAGS_USECLOCK | TIME_FLAGS_TRANSPORT | TIME_FLAGS_USEQELEM);
    class_addattr(k, attr_offset_new("ms", gensym("float64"), 0, nullptr, nullptr, offsetof(t_metro, ms)));
    return k;
  }();
  return c;
}

class TimeValue : public ItmFixture {
 protected:
  // The time values follow the default transport: put it back to its start each time.
  void SetUp() override {
    // Goes first because it sets up the transport classes before the default transport is asked
    // for.
    ItmFixture::SetUp();
    t_itm *g = itm_getglobal();
    itm_pause(g);
    itm_seek(g, 0);
    itm_settimesignature(g, 4, 4);
    object_attr_setfloat(g, gensym("tempo"), 120);
  }
  t_metro *metro(t_atom_long flags) {
    auto *m = static_cast<t_metro *>(object_alloc(metro_class()));
    m->interval = time_new(&m->ob, gensym("interval"), yol_method(metro_tick), flags);
    made_.push_back(m);
    return m;
  }
  void set(t_time *t, std::vector<t_atom> atoms) { time_setvalue(t, nullptr, static_cast<t_atom_long>(atoms.size()), atoms.data()); }
  void TearDown() override {
    // The time value goes before its owner, because time_free still looks up the owner's interface
    // record.
    for (t_metro *m : made_) {
      object_free(m->interval);
      object_free(m);
    }
    ItmFixture::TearDown();
  }
  std::vector<t_metro *> made_;
};

// Bar 2, beat 1 lies one bar in: 4 * 480 = 1920 ticks, and 3 * 480 = 1440 after the change to 3/4.
TEST_F(TimeValue, BarsBeatsUnitsFollowTheTimeSignature) {
  t_itm *g = itm_getglobal();
  t_metro *m = metro(TIME_FLAGS_POSITION | TIME_FLAGS_USECLOCK | TIME_FLAGS_PERMANENT);
  t_time *t = m->interval;
  set(t, {S("1.1.0")});
  EXPECT_DOUBLE_EQ(time_getticks(t), 0);
  EXPECT_TRUE(t->flags & TIME_FLAGS_BBUSOURCE);
  set(t, {S("2.1.0")});
  EXPECT_DOUBLE_EQ(time_getticks(t), 1920);
  itm_settimesignature(g, 3, 4);
  EXPECT_DOUBLE_EQ(time_getticks(t), 1440);
  // A value in ms is left alone by the next change.
  set(t, {L(500), S("ms")});
  EXPECT_FALSE(t->flags & TIME_FLAGS_BBUSOURCE);
  EXPECT_TRUE(time_isfixedunit(t));
  itm_settimesignature(g, 4, 4);
  EXPECT_DOUBLE_EQ(time_getms(t), 500);
}

TEST_F(TimeValue, NoteValueAtTempo120Is500Ms) {
  t_metro *m = metro(0);
  set(m->interval, {S("4n")});
  EXPECT_DOUBLE_EQ(time_getms(m->interval), 500);
  EXPECT_FALSE(time_isfixedunit(m->interval));
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  ASSERT_EQ(object_attr_getvalueof(&m->ob, gensym("interval"), &argc, &argv), 0);
  ASSERT_EQ(argc, 2);
  EXPECT_EQ(atom_getsym(argv), gensym("4n"));
  EXPECT_EQ(atom_getsym(argv + 1), gensym("notevalues"));
  sysmem_freeptr(argv);
  // Through the attribute setter, with the ms attribute mirrored.
  time_listen(m->interval, gensym("ms"), 0);
  t_atom two[2] = {L(250), S("ms")};
  object_attr_setvalueof(&m->ob, gensym("interval"), 2, two);
  EXPECT_DOUBLE_EQ(m->ms, 250);
}

// From 1000 the next multiple of 480 is 1440, so the clock is set 440 ticks ahead.
TEST_F(TimeValue, QuantisedStartWaitsForTheGrid) {
  t_itm *g = itm_getglobal();
  itm_seek(g, 1000);
  t_metro *m = metro(TIME_FLAGS_USECLOCK | TIME_FLAGS_USEQELEM);
  t_metro *grid = metro(0);
  set(m->interval, {L(0), S("ticks")});
  set(grid->interval, {L(480), S("ticks")});
  time_now(m->interval, grid->interval);
  EXPECT_DOUBLE_EQ(m->interval->itmclock->position, 1440);
  time_stop(m->interval);
  EXPECT_EQ(m->interval->itmclock->itm, nullptr);
}

// The first call runs and sets the next permitted position to 480. The second finds the transport
// still at 0 and arms the clock, and the other 98 return because pending is set. 480 ticks take
// 500 ms, so 501 ms is enough for the one delayed call.
TEST_F(TimeValue, RateLimiterCallsOnceAndArmsOneClock) {
  t_itm *g = itm_getglobal();
  itm_resume(g);
  t_metro *m = metro(TIME_FLAGS_USECLOCK | TIME_FLAGS_USEQELEM);
  set(m->interval, {L(480), S("ticks")});
  for (int i = 0; i < 100; i++) time_schedule_limit(m->interval, nullptr);
  EXPECT_EQ(m->ticks, 1);  // the first call runs at once, the second arms the clock
  EXPECT_EQ(m->interval->pending, 1);
  EXPECT_EQ(linklist_getsize(g->regular), 1);
  run_to(now_ + 501);
  EXPECT_EQ(m->ticks, 2);
  EXPECT_EQ(m->interval->pending, 0);
  itm_pause(g);
}

// 720 mod 480 is 240, half of 480. A fixed unit has no place on the transport, so its phase is 0.
TEST_F(TimeValue, PhaseAlongTheValue) {
  t_itm *g = itm_getglobal();
  itm_seek(g, 720);
  t_metro *m = metro(0);
  set(m->interval, {L(480), S("ticks")});
  double phase = -1, slope = -1;
  time_getphase(m->interval, &phase, &slope);
  EXPECT_DOUBLE_EQ(phase, 0.5);
  EXPECT_DOUBLE_EQ(slope, 0);  // stopped
  set(m->interval, {L(100), S("ms")});
  time_getphase(m->interval, &phase, nullptr);
  EXPECT_DOUBLE_EQ(phase, 0);
}

// Flags of 0 make no clocks, so the new transport is stored without a reschedule message to the
// owner.
TEST_F(TimeValue, TransportAttributeNamesTheDefault) {
  t_metro *m = metro(0);
  EXPECT_EQ(object_attr_getsym(&m->ob, gensym("transport")), gensym("<default>"));
  EXPECT_EQ(time_getitm(m->interval), itm_getglobal());
  object_attr_setsym(&m->ob, gensym("transport"), gensym("tv other"));
  EXPECT_EQ(object_attr_getsym(&m->ob, gensym("transport")), gensym("tv other"));
  EXPECT_EQ(time_getnamed(&m->ob, gensym("interval")), m->interval);
  EXPECT_EQ(time_getnamed(&m->ob, gensym("nothing")), nullptr);
}

// 200 atoms overrun the copy limit and the surplus is dropped. The second call shows that a
// selector other than "list" counts as the first atom, even with no arguments.
TEST_F(TimeValue, SetValueKeepsAtMost65Atoms) {
  t_metro *m = metro(0);
  std::vector<t_atom> many(200, L(1));
  time_setvalue(m->interval, gensym("list"), 200, many.data());
  EXPECT_EQ(m->interval->unit, gensym("bars.beats.units"));
  time_setvalue(m->interval, gensym("4n"), 0, nullptr);  // the selector leads
  EXPECT_DOUBLE_EQ(time_getticks(m->interval), 480);
}

}  // namespace
