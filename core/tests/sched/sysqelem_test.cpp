// System queue elements: the drain's rate and limit, coalescing, elements that set or free
// themselves, and the refresh-rate settings.
#include <functional>

#include "qelem_fixture.h"
#include "systimer_internal.h"
#include "yol/ext_obj.h"
#include "yol/ext_qelem.h"

namespace {

// Runs the system queue against a fake host clock: drain_at sets s_now and calls sysqelem_dequeue,
// which may call run for queued elements. run logs the element and then calls the test's own hook,
// then, if one is set. The time is a global because the host clock is a plain function pointer.
double s_now = 0;
double fake_clock() { return s_now; }

class SysqelemTest : public qtest::QueueFixture {
 protected:
  void SetUp() override {
    QueueFixture::SetUp();
    sysqelem_initclass();
    systimer_sethostclock(fake_clock);
    sysqelem_setflushinterval(1000.0 / 30.0);
    s_now = 1000;
    sysqelem_setlastdrain(0);
    // With the last drain at 0, 1000 ms have passed, well over the interval, so this drain is due.
    // It also makes 1000 the last drain time that the tests count from.
    drain_at(1000);  // empties whatever an earlier test left
    runs.clear();
  }
  void TearDown() override {
    // Frees whatever is still in made, so a test that frees an element itself must first take it
    // out of the list.
    for (t_sysqelem *x : made) object_free(x);
    systimer_sethostclock(nullptr);
    sysqelem_setflushinterval(1000.0 / 30.0);
    QueueFixture::TearDown();
  }

  static void run(SysqelemTest *t, t_sysqelem *x) {
    t->runs.push_back(x);
    if (t->then) t->then(x);
  }
  t_sysqelem *make() {
    auto *x = static_cast<t_sysqelem *>(
        object_new(gensym("nobox"), gensym("sysqelem"), this, yol_method(run), nullptr, nullptr));
    if (x) made.push_back(x);
    return x;
  }
  void drain_at(double t) {
    s_now = t;
    sysqelem_dequeue();
  }

  std::vector<t_sysqelem *> made;
  std::vector<t_sysqelem *> runs;
  std::function<void(t_sysqelem *)> then;
};

// The interval is 33.3 ms. The drains at 1034, 1068 and 1102 each come 34 ms after the last one
// and run 10, 10 and 5 elements. Had the early call at 1020 moved the last drain time, 1034 would
// be too soon.
TEST_F(SysqelemTest, DrainsAtMostTenOncePerInterval) {
  for (int i = 0; i < 25; ++i) sysqelem_set(make());
  drain_at(1020);  // within the interval: nothing, and the last drain time stays
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(sysqelem_getlastdrain(), 1000);
  drain_at(1034);
  EXPECT_EQ(runs.size(), 10u);
  EXPECT_EQ(sysqelem_getlastdrain(), 1034);
  drain_at(1067);  // exactly 33: not more than the interval
  EXPECT_EQ(runs.size(), 10u);
  drain_at(1068);
  drain_at(1102);
  EXPECT_EQ(runs.size(), 25u);
  EXPECT_EQ(runs, made);  // in the order set
  EXPECT_EQ(sysqelem_queuelength(), 0);
}

TEST_F(SysqelemTest, SettingManyTimesRunsOnce) {
  t_sysqelem *x = make();
  for (int i = 0; i < 100; ++i) sysqelem_set(x);
  EXPECT_EQ(sysqelem_queuelength(), 1);
  drain_at(2000);
  drain_at(3000);
  EXPECT_EQ(runs.size(), 1u);
}

// This differs from an ordinary queue element, which runs again on the next tick when its function
// sets it.
TEST_F(SysqelemTest, ElementSetByItsOwnFunctionIsNotRunAgainNorLeftQueued) {
  then = [](t_sysqelem *x) { sysqelem_set(x); };
  sysqelem_set(make());
  drain_at(2000);
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_EQ(sysqelem_queuelength(), 0);
  drain_at(3000);
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(SysqelemTest, ElementMayFreeItselfDuringTheDrain) {
  t_sysqelem *a = make();
  made.clear();  // freed by its own function
  t_sysqelem *b = make();
  // The drain must not touch an element after its function returns, since the memory may be gone,
  // and must still find b behind it.
  then = [a](t_sysqelem *x) {
    if (x == a) object_free(x);
  };
  sysqelem_set(a);
  sysqelem_set(b);
  drain_at(2000);
  EXPECT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1], b);
  EXPECT_EQ(sysqelem_queuelength(), 0);
}

TEST_F(SysqelemTest, MessagesAndFreeingTakeItOut) {
  t_sysqelem *a = make();
  t_sysqelem *b = make();
  object_method(a, gensym("set"));
  object_method(b, gensym("set"));
  EXPECT_EQ(sysqelem_queuelength(), 2);
  object_method(a, gensym("unset"));
  object_method(a, gensym("unset"));  // not queued: nothing
  EXPECT_EQ(sysqelem_queuelength(), 1);
  made.pop_back();
  object_free(b);
  EXPECT_EQ(sysqelem_queuelength(), 0);
  drain_at(2000);
  EXPECT_TRUE(runs.empty());
}

TEST_F(SysqelemTest, RefreshRateSettings) {
  sysqelem_setrefreshrate(60);
  EXPECT_NEAR(sysqelem_getflushinterval(), 16.6666667, 1e-6);
  EXPECT_FLOAT_EQ(sysqelem_getrefreshrate(), 60.0f);
  // A rate of 0 has no interval, as 1000 / 0 is undefined, so the earlier 16.67 ms stays.
  sysqelem_setrefreshrate(0);  // ignored
  EXPECT_NEAR(sysqelem_getflushinterval(), 16.6666667, 1e-6);
  sysqelem_setflushinterval(60);  // the preference is in ms
  EXPECT_EQ(sysqelem_getflushinterval(), 60.0);
  // An interval of 0 is accepted, and the rate then reads 0 instead of the result of a division by
  // zero.
  sysqelem_setflushinterval(0);
  EXPECT_EQ(sysqelem_getrefreshrate(), 0.0f);
}

}  // namespace
