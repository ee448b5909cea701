// Queue elements and the low-priority queue: coalescing, order, the throttle, unsetting, the owner
// purge and concurrent setting.
#include <atomic>
#include <functional>
#include <thread>

#include "qelem_fixture.h"
#include "yol/ext_obj.h"
#include "yol/ext_qelem.h"

namespace {

using qtest::QueueFixture;

// An element that logs its name when it runs; a hook may run after the log entry.
struct Named {
  std::string name;
  t_qelem *q = nullptr;
  std::function<void()> then;
};

void named_run(Named *n) {
  QueueFixture::current->log.push_back(n->name);
  if (n->then) n->then();
}

class QelemTest : public QueueFixture {
 protected:
  ~QelemTest() override {
    for (Named *n : named_) {
      qelem_free(n->q);
      delete n;
    }
  }
  t_qelem *make(const std::string &name, std::function<void()> then = {}) {
    Named *n = new Named{name, nullptr, std::move(then)};
    n->q = qelem_new(n, yol_method(named_run));
    named_.push_back(n);
    return n->q;
  }
  std::vector<Named *> named_;
};

TEST_F(QelemTest, SettingManyTimesBeforeATickRunsOnce) {
  t_qelem *a = make("a");
  for (int i = 0; i < 100; ++i) qelem_set(a);
  EXPECT_EQ(qelem_queuelength(), 1);
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  tick();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(QelemTest, ThrottleSplitsALongQueueOverTicksInOrder) {
  std::vector<std::string> want;
  for (int i = 0; i < 15; ++i) {
    want.push_back(std::to_string(i));
    qelem_set(make(want.back()));
  }
  tick();
  EXPECT_EQ(log, std::vector<std::string>(want.begin(), want.begin() + 10));
  tick();
  EXPECT_EQ(log, want);
}

TEST_F(QelemTest, ThrottleOfZeroOrBelowRunsNothing) {
  qelem_set(make("a"));
  for (t_atom_long throttle : {0, -1, -100}) {
    sched_setqueuethrottle(throttle, nullptr);
    tick();
    EXPECT_TRUE(log.empty()) << throttle;
  }
  sched_setqueuethrottle(1, nullptr);
  tick();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(QelemTest, CountIsTakenWhenTheDrainBegins) {
  // Three elements whose functions queue five more (one at the front): the five wait for the
  // next tick, the front one first.
  std::vector<t_qelem *> more;
  for (const char *m : {"m0", "m1", "m2", "m3", "m4"}) more.push_back(make(m));
  qelem_set(make("a", [&] { qelem_set(more[0]); qelem_set(more[1]); }));
  qelem_set(make("b", [&] { qelem_set(more[2]); qelem_set(more[3]); }));
  qelem_set(make("c", [&] { qelem_front(more[4]); }));
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  log.clear();
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"m4", "m0", "m1", "m2", "m3"}));
}

TEST_F(QelemTest, ElementThatSetsItselfRunsOncePerTick) {
  t_qelem *self = nullptr;
  self = make("s", [&] { qelem_set(self); });
  qelem_set(self);
  tick();
  tick();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(qelem_queuelength(), 1);
}

TEST_F(QelemTest, FrontMovesOrQueuesAtTheFront) {
  t_qelem *a = make("a"), *b = make("b"), *c = make("c"), *d = make("d");
  qelem_set(a);
  qelem_set(b);
  qelem_set(c);
  qelem_front(c);  // queued at the back: moves
  qelem_front(d);  // not queued: queued at the front
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"d", "c", "a", "b"}));
}

TEST_F(QelemTest, UnsetKeepsTheQueueWhole) {
  t_qelem *a = make("a"), *b = make("b"), *c = make("c"), *d = make("d");
  qelem_set(a);
  qelem_set(b);
  qelem_set(c);
  qelem_unset(c);  // the last: the one before becomes the last
  qelem_unset(a);  // the first
  qelem_unset(a);  // not queued: nothing
  qelem_set(d);
  EXPECT_EQ(qelem_queuelength(), 2);
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"b", "d"}));
  // A queue emptied by unsetting takes new elements.
  qelem_set(a);
  qelem_unset(a);
  qelem_set(b);
  log.clear();
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));
}

TEST_F(QelemTest, FreeingAQueuedElementTakesItOut) {
  Named n{"x", nullptr, {}};
  t_qelem *q = qelem_new(&n, yol_method(named_run));
  qelem_set(make("a"));
  qelem_set(q);
  qelem_set(make("b"));
  qelem_free(q);
  qelem_free(nullptr);
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(QelemTest, FreeingTheOwnerRemovesItsQueuedElements) {
  t_object *owner = qtest::new_thing();
  t_qelem *a = make("a"), *b = make("b"), *c = make("c");
  qelem_setowner(a, owner);
  qelem_setowner(c, owner);
  EXPECT_EQ(sched_purge_get(owner), 1);
  qelem_set(a);
  qelem_set(b);
  qelem_set(c);
  object_free(owner);
  EXPECT_EQ(qelem_queuelength(), 1);
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));
  // The removed elements still work once set again.
  qelem_set(c);
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"b", "c"}));
}

TEST_F(QelemTest, OwnerSettingIsBoundByName) {
  qelem_free(qelem_new(nullptr, nullptr));
  EXPECT_EQ(reinterpret_cast<void *>(gensym("qelem_setowner")->s_thing),
            reinterpret_cast<void *>(&qelem_setowner));
}

// Counts its runs; the counter is atomic so that setting threads may read it.
struct Counted {
  t_qelem *q;
  std::atomic<int> runs{0};
};
void counted_run(Counted *c) { c->runs.fetch_add(1); }

TEST_F(QelemTest, ConcurrentSetFrontAndUnsetKeepTheQueueWhole) {
  constexpr int kThreads = 4, kEach = 50, kRounds = 200;
  std::vector<Counted> items(kThreads * kEach);
  for (Counted &c : items) c.q = qelem_new(&c, yol_method(counted_run));
  sched_setqueuethrottle(10000, nullptr);
  std::atomic<int> done{0};
  std::vector<std::thread> setters;
  for (int t = 0; t < kThreads; ++t) {
    setters.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r)
        for (int i = 0; i < kEach; ++i) {
          t_qelem *q = items[static_cast<size_t>(t * kEach + i)].q;
          if ((r + i) % 7 == 0) qelem_unset(q);
          else if ((r + i) % 5 == 0) qelem_front(q);
          else qelem_set(q);
        }
      done.fetch_add(1);
    });
  }
  while (done.load() < kThreads) {
    tick();
    ASSERT_LE(qelem_queuelength(), static_cast<t_atom_long>(items.size()));
  }
  for (std::thread &t : setters) t.join();
  tick();
  ASSERT_EQ(qelem_queuelength(), 0);
  // Every element is queued exactly once more and runs exactly once.
  std::vector<int> before;
  for (Counted &c : items) {
    before.push_back(c.runs.load());
    qelem_set(c.q);
  }
  EXPECT_EQ(qelem_queuelength(), static_cast<t_atom_long>(items.size()));
  tick();
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].runs.load(), before[i] + 1) << i;
  for (Counted &c : items) qelem_free(c.q);
}

TEST_F(QelemTest, OtherThreadsSettingElementsLeaveTheMainThreadsLockoutAlone) {
  Counted c;
  c.q = qelem_new(&c, yol_method(counted_run));
  std::atomic<bool> stop{false};
  std::atomic<long> ops{0};
  std::thread setter([&] {
    while (!stop.load()) {
      qelem_set(c.q);
      qelem_unset(c.q);
      ops.fetch_add(1);
    }
  });
  const short saved = lockout_set(0);
  int changed = 0;
  while (ops.load() < 200000) {
    if (lockout_set(1) != 0) ++changed;  // nobody but this thread changes the flag
    if (lockout_set(0) != 1) ++changed;
  }
  stop.store(true);
  setter.join();
  lockout_set(saved);
  EXPECT_EQ(changed, 0);
  qelem_free(c.q);
}

}  // namespace
