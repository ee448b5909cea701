// The event-loop timer runs the program's tick from a message it posts: a modal loop that the tick
// starts (a pop-up menu, a dialog) leaves the toolkit's other timers running.
#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "app_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_qelem.h"

namespace {

int g_ticks_seen = 0;  // the counting timer's firings during the nested loop
bool g_ran = false;

class Counter : public juce::Timer {
 public:
  Counter() { startTimer(10); }
  ~Counter() override { stopTimer(); }
  void timerCallback() override { ++count; }
  int count = 0;
};
Counter *g_counter = nullptr;

// Work of the tick that runs a loop of its own for a quarter of a second, as a modal menu does.
void modal_work(void *, t_symbol *, short, t_atom *) {
  const int before = g_counter->count;
  juce::MessageManager::getInstance()->runDispatchLoopUntil(250);
  g_ticks_seen = g_counter->count - before;
  g_ran = true;
}

TEST(EventTimer, AModalLoopInTheTickLeavesOtherTimersRunning) {
  juce::MessageManager::getInstance();
  tick_setqueues(sched_dequeue, nullptr);  // as the start-up sets it
  yolapplication_initclass();
  t_yolapplication *app = yolapplication_instance();
  ASSERT_NE(app, nullptr);
  Counter counter;
  g_counter = &counter;
  yolapplication_setupeventtimer(app);
  defer_low(nullptr, yol_method(modal_work), nullptr, 0, nullptr);
  for (int i = 0; i < 40 && !g_ran; ++i) juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
  yolapplication_destroyeventtimer(app);
  g_counter = nullptr;
  ASSERT_TRUE(g_ran);
  // Every 10 ms for 250 ms; inside a timer's callback it would not fire at all.
  EXPECT_GE(g_ticks_seen, 8);
}

}  // namespace
