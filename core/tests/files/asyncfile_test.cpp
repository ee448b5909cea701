// Asynchronous file access: waiting and queued requests, order, the queue limit, shutdown.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "files_fixture.h"
// (the fixture first: it includes the standard streams)
#include "files/asyncfile_internal.h"
#include "yol/ext_filetype.h"

namespace {

// Drives the file thread with requests that wait and requests that are queued, and checks their
// results, their order, the refusal by a full queue and the shutdown. Request records and buffers
// belong to the tests and have to outlive the request, since the thread fills them in. Callbacks
// receive just the record, so they report through shared state kept under a mutex or in an atomic.
class AsyncFileTest : public filestest::FolderTest {
 protected:
  t_asyncfile *open(const std::string &name, t_atom_long perm) {
    t_asyncfile *af = nullptr;
    t_yol_err err = asyncfile_create(name.c_str(), path_, perm, YOL_FOURCC('T', 'E', 'X', 'T'), &af, 7);
    EXPECT_EQ(err, 0) << name;
    EXPECT_NE(af, nullptr);
    return af;
  }
};

// Filled by log_done on the file thread and read by the test, hence the mutex. caller is the
// thread that creates the Log, so on_caller tells whether a callback ran there.
struct Log {
  std::mutex m;
  std::vector<t_ptr_int> order;
  std::vector<bool> on_caller;
  pthread_t caller = pthread_self();
};
Log *g_log = nullptr;

void log_done(t_asyncfile_params *p) {
  std::lock_guard<std::mutex> g(g_log->m);
  g_log->order.push_back(p->user1);
  g_log->on_caller.push_back(pthread_equal(pthread_self(), g_log->caller) != 0);
}

TEST_F(AsyncFileTest, WaitingReadWriteAndLength) {
  put("data.bin", "0123456789");
  t_asyncfile *af = open("data.bin", SYSFILE_READ_PERM);
  ASSERT_NE(af->file, nullptr);
  EXPECT_EQ(af->flags, 7);
  EXPECT_EQ(af->perm, SYSFILE_READ_PERM);
  char buf[16] = {};
  t_asyncfile_params p;
  asyncfile_params_default(&p);
  p.file = af;
  // With this flag the call returns once the request is served, so done and result can be read at
  // once. p is reused below and keeps the flag.
  p.flags = ASYNCFILE_WAIT;
  p.buffer = buf;
  p.count = 4;
  p.position = 3;
  p.user1 = 11;
  p.user2 = 22;
  ASSERT_EQ(asyncfile_read(&p), 0);
  EXPECT_EQ(std::string(buf, 4), "3456");
  EXPECT_EQ(p.done, 4);
  EXPECT_EQ(p.count, 4);
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.code, ASYNCFILE_READ);
  EXPECT_EQ(p.user1, 11);
  EXPECT_EQ(p.user2, 22);
  // Past the end: the bytes there are, and the end-of-file code.
  p.position = 8;
  p.count = 5;
  // The return value tells only that the request was taken; the outcome is in result. Of the 5
  // bytes asked for at position 8 of 10, 2 exist.
  ASSERT_EQ(asyncfile_read(&p), 0);
  EXPECT_EQ(p.done, 2);
  EXPECT_EQ(p.result, SYSFILE_ERR_EOF);
  t_atom_long len = 0;
  EXPECT_EQ(asyncfile_geteof(af, &len), 0);
  EXPECT_EQ(len, 10);
  EXPECT_EQ(asyncfile_close(af), 0);

  af = open("out.bin", SYSFILE_RW_PERM);
  ASSERT_NE(af->file, nullptr);
  p.file = af;
  p.buffer = const_cast<char *>("abcdef");
  p.count = 6;
  p.position = 0;
  ASSERT_EQ(asyncfile_write(&p), 0);
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.done, 6);
  EXPECT_EQ(asyncfile_seteof(af, 4), 0);
  EXPECT_EQ(asyncfile_geteof(af, &len), 0);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(asyncfile_close(af), 0);
  EXPECT_EQ(get("out.bin"), "abcd");
}

TEST_F(AsyncFileTest, QueuedRequestsCompleteInOrderOnTheFileThread) {
  put("seq.bin", std::string(64, 'x'));
  t_asyncfile *af = open("seq.bin", SYSFILE_READ_PERM);
  Log log;
  g_log = &log;
  constexpr int kN = 50;
  std::vector<std::unique_ptr<t_asyncfile_params, void (*)(t_asyncfile_params *)>> reqs;
  // All strings exist before the first request and the vector does not grow, so each data()
  // pointer stays valid while reads are queued.
  std::vector<std::string> bufs(kN, std::string(8, 0));
  for (int i = 0; i < kN; ++i) {
    reqs.emplace_back(asyncfile_params_new(), asyncfile_params_free);
    t_asyncfile_params *p = reqs.back().get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->callback, nullptr);
    p->file = af;
    p->buffer = bufs[i].data();
    p->count = 8;
    p->position = i;
    p->user1 = i;
    p->callback = log_done;
    ASSERT_EQ(asyncfile_read(p), 0);
  }
  t_atom_long len = 0;
  ASSERT_EQ(asyncfile_geteof(af, &len), 0);  // waits: served after every read queued before it
  std::lock_guard<std::mutex> g(log.m);
  ASSERT_EQ(log.order.size(), static_cast<size_t>(kN));
  for (int i = 0; i < kN; ++i) {
    EXPECT_EQ(log.order[i], i);
    EXPECT_FALSE(log.on_caller[i]);
    EXPECT_EQ(reqs[i]->done, i <= 56 ? 8 : 64 - i);
  }
  g_log = nullptr;
  asyncfile_close(af);
}

// Holds the file thread inside a callback until released.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, open = false;
} g_gate;

// The wait lets go of the mutex while it sleeps, so the test can take it to set open. The flags
// carry the state, not the notifications, so a notify sent before the other side waits does no
// harm.
void hold_thread(t_asyncfile_params *) {
  std::unique_lock<std::mutex> lk(g_gate.m);
  g_gate.entered = true;
  g_gate.cv.notify_all();
  g_gate.cv.wait(lk, [] { return g_gate.open; });
}

TEST_F(AsyncFileTest, QueueRefusesBeyondItsSize) {
  put("q.bin", "abc");
  t_asyncfile *af = open("q.bin", SYSFILE_READ_PERM);
  t_asyncfile_params blocker;
  asyncfile_params_default(&blocker);
  blocker.file = af;
  blocker.callback = hold_thread;
  ASSERT_EQ(asyncfile_read(&blocker), 0);
  {
    // Once entered is true, the blocker has left the queue and the thread is busy, so no slot
    // empties while the loop below fills them. Without this wait the blocker might still take up a
    // slot itself.
    std::unique_lock<std::mutex> lk(g_gate.m);
    g_gate.cv.wait(lk, [] { return g_gate.entered; });
  }
  std::vector<t_asyncfile_params> reqs(ASYNCFILE_QUEUE_SIZE + 1);
  for (int i = 0; i < ASYNCFILE_QUEUE_SIZE; ++i) {
    asyncfile_params_default(&reqs[i]);
    reqs[i].file = af;
    ASSERT_EQ(asyncfile_read(&reqs[i]), 0) << i;
  }
  EXPECT_EQ(asyncfile_queuecount(), ASYNCFILE_QUEUE_SIZE);
  asyncfile_params_default(&reqs.back());
  reqs.back().file = af;
  EXPECT_EQ(asyncfile_read(&reqs.back()), -1);
  EXPECT_EQ(asyncfile_read(nullptr), -1);
  {
    // The gate has to open before the close, which would otherwise wait behind a thread that never
    // moves on.
    std::lock_guard<std::mutex> lk(g_gate.m);
    g_gate.open = true;
  }
  g_gate.cv.notify_all();
  EXPECT_EQ(asyncfile_close(af), 0);  // waits behind every queued read
  for (int i = 0; i < ASYNCFILE_QUEUE_SIZE; ++i) ASSERT_EQ(reqs[i].result, 0) << i;
}

// A callback asking for a request that waits would wait for itself: refused.
std::atomic<t_yol_err> g_inner{1};
// g_inner starts at 1, so reading -1 later proves both that this callback ran and that the inner
// call was refused.
void wait_inside(t_asyncfile_params *p) {
  t_atom_long len = 0;
  g_inner = asyncfile_geteof(p->file, &len);
}

TEST_F(AsyncFileTest, MissingFileAndWaitFromTheFileThread) {
  t_asyncfile *af = nullptr;
  // A failed open still hands out a record, with a null file. It accepts requests, which then fail
  // through result, and it has to be closed like any other.
  EXPECT_NE(asyncfile_create("missing.bin", path_, SYSFILE_READ_PERM, 0, &af, 0), 0);
  ASSERT_NE(af, nullptr);
  EXPECT_EQ(af->file, nullptr);
  char buf[4];
  t_asyncfile_params p;
  asyncfile_params_default(&p);
  p.file = af;
  p.flags = ASYNCFILE_WAIT;
  p.buffer = buf;
  p.count = 4;
  ASSERT_EQ(asyncfile_read(&p), 0);
  EXPECT_EQ(p.result, -1);
  EXPECT_EQ(asyncfile_close(af), 0);

  put("w.bin", "abc");
  af = open("w.bin", SYSFILE_READ_PERM);
  asyncfile_params_default(&p);
  p.file = af;
  p.flags = ASYNCFILE_WAIT;
  p.callback = wait_inside;
  ASSERT_EQ(asyncfile_read(&p), 0);
  EXPECT_EQ(g_inner.load(), -1);
  // A read with no buffer is refused by the file thread, not followed.
  asyncfile_params_default(&p);
  p.file = af;
  p.flags = ASYNCFILE_WAIT;
  p.count = 3;
  ASSERT_EQ(asyncfile_read(&p), 0);
  EXPECT_EQ(p.result, -1);
  EXPECT_EQ(p.done, 0);
  EXPECT_EQ(asyncfile_close(af), 0);
}

// Last in this program: shutdown ends the machinery for good.
TEST_F(AsyncFileTest, ShutdownServesQueuedRequestsThenRefuses) {
  put("s.bin", "hello");
  t_asyncfile *af = open("s.bin", SYSFILE_READ_PERM);
  char buf[5];
  t_asyncfile_params p;
  asyncfile_params_default(&p);
  p.file = af;
  p.buffer = buf;
  p.count = 5;
  // There is no wait flag here, so buf and p may be filled as late as during the shutdown and are
  // read only after it returns.
  ASSERT_EQ(asyncfile_read(&p), 0);
  asyncfile_shutdown();
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.done, 5);
  EXPECT_EQ(asyncfile_read(&p), -1);
  EXPECT_EQ(asyncfile_close(af), 0);  // the file is still closed and the record freed
}

}  // namespace

// Initialising this variable runs the lambda, so the environment is registered before the tests
// start. GoogleTest takes ownership of the object.
int main_registration = [] {
  ::testing::AddGlobalTestEnvironment(new filestest::TempRoot("asyncfile_test"));
  return 0;
}();
