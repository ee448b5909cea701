// What the transport tests share: the scheduler at its start-up state with a hand-set timer time,
// a fresh transport per test, and a way to let time pass poll by poll.
#ifndef YOL_TESTS_ITM_FIXTURE_H
#define YOL_TESTS_ITM_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "itm_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_itm.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"

namespace itmtest {

class ItmFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    sched_init();
    sched_settimerhooks(nullptr);
    sched_reset();
    now_ = 0;
    sched_settimertime(0);
    sched_poll();
    itm_initclass();
    static int serial = 0;
    itm_ = itm_getnamed(gensym(("test transport " + std::to_string(++serial)).c_str()), 1);
  }
  void TearDown() override { sched_reset(); }

  // Polls once per millisecond up to and including time t.
  void run_to(double t) {
    while (now_ < t) {
      now_ += 1;
      sched_settimertime(now_);
      sched_poll();
    }
  }

  t_itm *itm_ = nullptr;
  double now_ = 0;
};

}  // namespace itmtest

#endif
