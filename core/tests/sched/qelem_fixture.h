// What the tests of queue elements, deferred calls and the system queue share: a fixture that
// empties the queues and puts the scheduler and the timer-level flags back to their start-up state,
// and a minimal object class to serve as owners and targets.
#ifndef YOL_TESTS_QELEM_FIXTURE_H
#define YOL_TESTS_QELEM_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "obj/appflags.h"
#include "sched/abort_internal.h"
#include "sched/qelem_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace qtest {

struct Thing {
  t_object ob;
  t_atom_long value;
};

inline t_class *thing_class() {
  static t_class *c = [] {
    t_class *k = class_new("qtest_thing", nullptr, nullptr, sizeof(Thing), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

inline t_object *new_thing() { return static_cast<t_object *>(object_alloc(thing_class())); }

class QueueFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    sched_init();
    defer_init();
    sched_settimerhooks(nullptr);
    sched_reset();
    sched_settimertime(0);
    scheduler_set(nullptr);
    critical_setoverdrive(0);
    g_timer_in_isr = 0;
    inISR = 0;
    qelem_clearqueue();
    log.clear();
    current = this;
  }
  void TearDown() override {
    g_timer_in_isr = 0;
    inISR = 0;
    qelem_clearqueue();
    sched_reset();
    current = nullptr;
  }

  // Runs the main tick's drain of the low-priority queue.
  void tick() { sched_dequeue(); }
  // One poll with the scheduler time at t.
  void poll_at(double t) {
    sched_settimertime(t);
    sched_poll();
  }

 public:
  std::vector<std::string> log;
  static inline QueueFixture *current = nullptr;
};

}  // namespace qtest

#endif
