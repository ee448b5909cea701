// What the scheduler's tests share: a fixture that puts the scheduler back to its start-up state
// with the plain, hand-set timer time, and recording clock functions.
#ifndef YOL_TESTS_SCHED_FIXTURE_H
#define YOL_TESTS_SCHED_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sched/abort_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_sched.h"

namespace schedtest {

// One firing: the clock's name and the logical time it saw.
struct Fired {
  std::string name;
  double time;
  bool operator==(const Fired &o) const { return name == o.name && time == o.time; }
};

class SchedFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    sched_init();
    sched_settimerhooks(nullptr);
    sched_setmidihooks(nullptr);
    sched_setcmdperiod(nullptr);
    sched_reset();
    sched_settimertime(0);
    scheduler_set(nullptr);
    critical_setoverdrive(0);
    fired.clear();
    current = this;
  }
  void TearDown() override {
    for (t_clock *c : clocks) clock_free(c);
    clocks.clear();
    sched_reset();
    scheduler_set(nullptr);
    current = nullptr;
  }

  // A clock that records its name and the logical time when it fires.
  struct Tag {
    SchedFixture *owner;
    std::string name;
  };
  t_clock *named(const std::string &name) {
    tags.push_back(new Tag{this, name});
    t_clock *c = clock_new(tags.back(), yol_method(record));
    clocks.push_back(c);
    return c;
  }
  ~SchedFixture() override {
    for (Tag *t : tags) delete t;
  }

  // One poll of the main tick with the timer at t.
  void poll_at(double t) {
    sched_settimertime(t);
    sched_poll();
  }

  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (const Fired &f : fired) v.push_back(f.name);
    return v;
  }

  static void record(Tag *t) { t->owner->fired.push_back({t->name, clock_gettime()}); }

  std::vector<Fired> fired;
  std::vector<t_clock *> clocks;
  std::vector<Tag *> tags;
  static inline SchedFixture *current = nullptr;
};

}  // namespace schedtest

#endif
