// Transports and transport clocks: defaults, conversions, running and tempo changes, the registry,
// the tempo refusal, time signatures, one-shot and permanent clocks, seeking and the tick limit.
#include <string>
#include <vector>

#include "console_capture.h"
#include "itm_fixture.h"
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_sysmem.h"

namespace {

using itmtest::ItmFixture;

// Runs a transport by hand-set time and checks its position and which clocks run, and in what
// order. A clock made by the fixture calls back into its own small owner, which appends its id to
// one shared list; tests compare that list after run_to has polled up to a chosen millisecond. The
// list outlives a test, so SetUp empties it. At tempo 120 one millisecond is 0.96 ticks, the
// factor behind the numbers here.
struct t_owner {
  t_object ob;
  int id;
};
std::vector<std::string> g_fired;
t_class *owner_class() {
  static t_class *c = class_new("itm_owner", nullptr, nullptr, sizeof(t_owner), nullptr, 0);
  return c;
}
void fired(t_owner *o) { g_fired.push_back(std::to_string(o->id)); }

class Transport : public ItmFixture {
 protected:
  void SetUp() override {
    ItmFixture::SetUp();
    g_fired.clear();
  }
  // Clocks are freed before the owners they point at, and both before the base class resets the
  // scheduler.
  void TearDown() override {
    for (t_itmclock *c : clocks_) object_free(c);
    for (t_owner *o : owners_) object_free(o);
    ItmFixture::TearDown();
  }
  // Gives the clock an owner of its own, so the id in g_fired tells which clock ran. TearDown
  // frees both, so a test must not.
  t_itmclock *clock(int id, bool permanent = false) {
    auto *o = static_cast<t_owner *>(object_alloc(owner_class()));
    o->id = id;
    owners_.push_back(o);
    t_itmclock *c = itmclock_new(&o->ob, nullptr, yol_method(fired), nullptr, permanent);
    clocks_.push_back(c);
    return c;
  }
  std::vector<t_itmclock *> clocks_;
  std::vector<t_owner *> owners_;
};

TEST_F(Transport, StartsStoppedAtZeroAt120In44) {
  EXPECT_EQ(itm_getticks(itm_), 0);
  EXPECT_EQ(itm_gettempo(itm_), 120);
  t_atom_long num = 0, den = 0;
  itm_gettimesignature(itm_, &num, &den);
  EXPECT_EQ(num, 4);
  EXPECT_EQ(den, 4);
  EXPECT_EQ(itm_getstate(itm_), 0);
  EXPECT_EQ(itm_getname(itm_getglobal()), gensym("__masterclock__"));
}

// A beat is 500 ms and 480 ticks at tempo 120; 500 ms giving 22050 samples means 44100 samples a
// second.
TEST_F(Transport, Conversions) {
  EXPECT_DOUBLE_EQ(itm_mstoticks(itm_, 1000), 960);
  EXPECT_DOUBLE_EQ(itm_tickstoms(itm_, 480), 500);
  EXPECT_EQ(itm_tickstosamps(itm_, 480), 22050);
  EXPECT_EQ(itm_tickstosamps(itm_, 0), 0);
  EXPECT_DOUBLE_EQ(itm_mstosamps(itm_, 500), 22050);
  EXPECT_DOUBLE_EQ(itm_sampstoms(itm_, 22050), 500);
  EXPECT_TRUE(itm_isunitfixed(gensym("hz")));
  EXPECT_FALSE(itm_isunitfixed(gensym("ticks")));
}

// 1000 ms at tempo 120 give 960 ticks. Tempo 60 halves the rate, so the next 1000 ms add 480 and
// reach 1440; the tempo change must not rescale the 960 already run.
TEST_F(Transport, RunningAndATempoChangeKeepThePositionReached) {
  itm_resume(itm_);
  run_to(1000);
  EXPECT_DOUBLE_EQ(itm_getticks(itm_), 960);
  object_attr_setfloat(itm_, gensym("tempo"), 60);
  EXPECT_DOUBLE_EQ(itm_getticks(itm_), 960);
  run_to(2000);
  EXPECT_DOUBLE_EQ(itm_getticks(itm_), 1440);
  itm_pause(itm_);
  run_to(2500);
  EXPECT_DOUBLE_EQ(itm_getticks(itm_), 1440);
}

TEST_F(Transport, NamesAndTheDefault) {
  EXPECT_EQ(itm_getnamed(gensym("<default>"), 0), itm_getglobal());
  EXPECT_EQ(itm_getnamed(gensym(""), 0), itm_getglobal());
  EXPECT_EQ(itm_getnamed(gensym("no such transport"), 0), nullptr);
  t_itm *made = itm_getfromarg(nullptr, gensym("made on demand"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(itm_getnamed(gensym("made on demand"), 0), made);
}

TEST_F(Transport, TempoZeroIsRefused) {
  yoltest::ConsoleCapture cap;
  object_attr_setfloat(itm_, gensym("tempo"), 0);
  EXPECT_EQ(itm_gettempo(itm_), 120);
  EXPECT_TRUE(cap.contains("cannot set master clock tempo negative or zero"));
}

TEST_F(Transport, TimeSignatureWithZeroBeatUnit) {
  itm_settimesignature(itm_, 3, 0);
  t_atom_long num = 0, den = 0;
  itm_gettimesignature(itm_, &num, &den);
  EXPECT_EQ(num, 3);
  EXPECT_EQ(den, 1);
}

// At 999 ms the position is 959.04 and nothing runs, though 960 is less than a tick away. At 1000
// ms the first clock is due and the one at 962 runs along with it, 2 ticks early, while 964 waits.
// Clocks at the same position run in the order they were set.
TEST_F(Transport, OneShotClocksRunInOrderWithinTheTolerance) {
  itm_resume(itm_);
  itmclock_set(clock(1), itm_, nullptr, 960);
  itmclock_set(clock(2), itm_, nullptr, 960);
  itmclock_set(clock(3), itm_, nullptr, 962);
  itmclock_set(clock(4), itm_, nullptr, 964);
  run_to(999);
  EXPECT_TRUE(g_fired.empty());
  run_to(1000);
  EXPECT_EQ(g_fired, (std::vector<std::string>{"1", "2", "3"}));
  run_to(1010);
  EXPECT_EQ(g_fired, (std::vector<std::string>{"1", "2", "3", "4"}));
}

// 500 ms is 480 ticks, past both 100 and 200, so a clock still held at its first place would run
// twice.
TEST_F(Transport, SettingAnInstalledClockAgainMovesIt) {
  itm_resume(itm_);
  t_itmclock *c = clock(1);
  itmclock_set(c, itm_, nullptr, 100);
  itmclock_set(c, itm_, nullptr, 200);
  run_to(500);
  EXPECT_EQ(g_fired, (std::vector<std::string>{"1"}));
}

// 480 ticks fall at 500 ms. That poll runs ten clocks and leaves the eleventh to the next poll.
TEST_F(Transport, ElevenAtOnePlaceRunTenThenOne) {
  itm_resume(itm_);
  for (int i = 0; i < 11; i++) itmclock_set(clock(i), itm_, nullptr, 480);
  run_to(500);
  EXPECT_EQ(g_fired.size(), 10u);
  run_to(501);
  EXPECT_EQ(g_fired.size(), 11u);
}

TEST_F(Transport, PermanentClockRunsEachTimeThePositionIsPassed) {
  itm_resume(itm_);
  itmclock_set(clock(7, true), itm_, nullptr, 480);
  run_to(600);
  EXPECT_EQ(g_fired.size(), 1u);
  itm_seek(itm_, 0);
  run_to(1200);
  EXPECT_EQ(g_fired.size(), 2u);
}

// A seek from 1000 to 2000 keeps the distance: 1100 was 100 ahead and becomes 2100. With a quantum
// of 480 it goes up to the next multiple, 2400, as 1920 would lie behind the new position. The
// clock at 900 was already behind and ends on no transport.
TEST_F(Transport, SeekingMovesPendingClocks) {
  itm_seek(itm_, 1000);
  t_itmclock *ahead = clock(1), *quantised = clock(2), *late = clock(3);
  itmclock_set(ahead, itm_, nullptr, 1100);
  itmclock_set(quantised, itm_, nullptr, 1100);
  quantised->quantum = 480;
  itmclock_set(late, itm_, nullptr, 900);
  itm_seek(itm_, 2000);
  EXPECT_DOUBLE_EQ(ahead->position, 2100);
  EXPECT_DOUBLE_EQ(quantised->position, 2400);
  EXPECT_EQ(late->itm, nullptr);
  EXPECT_EQ(linklist_getsize(itm_->regular), 2);
}

TEST_F(Transport, StoppedTransportRunsNothing) {
  itmclock_set(clock(1), itm_, nullptr, 10);
  itmclock_set(clock(2, true), itm_, nullptr, 10);
  run_to(200);
  EXPECT_TRUE(g_fired.empty());
  itm_resume(itm_);
  run_to(220);
  EXPECT_EQ(g_fired.size(), 2u);
}

// Setting a clock with a list name creates that list. The names array is the caller's to free, and
// deleting the list in use also clears the transport's eventlist pointer.
TEST_F(Transport, EventLists) {
  itmclock_set(clock(1, true), itm_, gensym("verse"), 100);
  t_atom_long n = 0;
  t_symbol **names = nullptr;
  itm_geteventlistnames(itm_, &n, &names);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(names[0], gensym("verse"));
  sysmem_freeptr(names);
  itm_switcheventlist(itm_, nullptr);
  EXPECT_EQ(itm_->eventlist, nullptr);
  itm_switcheventlist(itm_, gensym("verse"));
  EXPECT_NE(itm_->eventlist, nullptr);
  itm_resume(itm_);
  run_to(150);
  EXPECT_EQ(g_fired, (std::vector<std::string>{"1"}));
  itm_deleteeventlist(itm_, gensym("verse"));
  EXPECT_EQ(itm_->eventlist, nullptr);
}

TEST_F(Transport, DumpListsTheClocks) {
  yoltest::ConsoleCapture cap;
  itmclock_set(clock(1), itm_, nullptr, 12.5);
  itm_dump(itm_);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"regular list:", "itm_owner 12.50", "permanent list:",
                                                   "current eventlist:"}));
}

}  // namespace
