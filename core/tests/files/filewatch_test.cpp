// The file watcher, driven by hand: the timer time is cranked, the scheduler poll and the
// low-priority queue are run, and file dates are set with utimensat.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "console_capture.h"
#include "files_fixture.h"
#include "files/path_internal.h"
#include "files/sysfile_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_qelem.h"

namespace {

[[maybe_unused]] ::testing::Environment *const s_root_env =
    ::testing::AddGlobalTestEnvironment(new filestest::TempRoot("filewatch_test"));

// A target that records every "filechanged" it hears.
struct t_target {
  t_object ob;
  std::vector<std::pair<std::string, short>> *heard;
};
void target_filechanged(t_target *x, char *name, short path) { x->heard->emplace_back(name, path); }

t_class *target_class() {
  static t_class *c = [] {
    t_class *made = class_new("filewatch_target", nullptr, nullptr, sizeof(t_target), nullptr, 0);
    class_addmethod(made, yol_method(target_filechanged), "filechanged", A_CANT, 0);
    class_register(CLASS_NOBOX, made);
    return made;
  }();
  return c;
}

class FilewatchTest : public filestest::FolderTest {
 protected:
  void SetUp() override {
    filewatch_setbackground(0);  // folder notices are delivered by hand
    FolderTest::SetUp();
    if (HasFatalFailure()) return;
    target_ = static_cast<t_target *>(object_alloc(target_class()));
    ASSERT_NE(target_, nullptr);
    target_->heard = &heard_;
    now_ = sched_timertime();
  }
  void TearDown() override { object_free(target_); }

  void put(const std::string &rel, time_t mtime) const {
    std::ofstream(at(rel)) << "x";
    setdate(rel, mtime);
  }
  void setdate(const std::string &rel, time_t mtime) const {
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, at(rel).c_str(), times, 0), 0);
  }
  // Moves time on by ms and runs what falls due: the clocks, then the queue they set.
  void crank(double ms) {
    now_ += ms;
    sched_settimertime(now_);
    sched_settime();
    sched_poll();
    sched_dequeue();
  }
  t_object *target() { return &target_->ob; }

  t_target *target_ = nullptr;
  std::vector<std::pair<std::string, short>> heard_;
  double now_ = 0;
};

constexpr time_t kT0 = 1500000000;

TEST_F(FilewatchTest, FilePolledEveryPeriodWithOneNoticeEach) {
  put("f.txt", kT0);
  t_filewatcher *w = filewatcher_new(target(), path_, "f.txt");
  ASSERT_NE(w, nullptr);
  filewatcher_start(w);
  crank(0);
  EXPECT_TRUE(heard_.empty());  // the date seen at start is no change
  setdate("f.txt", kT0 + 1);
  crank(1499);
  EXPECT_TRUE(heard_.empty());
  crank(1);
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0], std::make_pair(std::string("f.txt"), path_));
  // Saved twice within one period: one notice.
  setdate("f.txt", kT0 + 2);
  setdate("f.txt", kT0 + 3);
  crank(1500);
  EXPECT_EQ(heard_.size(), 2u);
  // Touched back to an older date: no notice.
  setdate("f.txt", kT0 + 1);
  crank(1500);
  EXPECT_EQ(heard_.size(), 2u);
  freeobject(reinterpret_cast<t_object *>(w));
}

TEST_F(FilewatchTest, DeletedFileIsNoChangeAndPollingGoesOn) {
  put("d.txt", kT0);
  t_filewatcher *w = filewatcher_new(target(), path_, "d.txt");
  filewatcher_start(w);
  crank(0);
  ASSERT_EQ(unlink(at("d.txt").c_str()), 0);
  crank(1500);
  crank(1500);
  EXPECT_TRUE(heard_.empty());
  put("d.txt", kT0 + 60);
  crank(1500);
  EXPECT_EQ(heard_.size(), 1u);
  freeobject(reinterpret_cast<t_object *>(w));
}

TEST_F(FilewatchTest, StopEndsPollingAndStartReadsTheDateAnew) {
  put("s.txt", kT0);
  t_filewatcher *w = filewatcher_new(target(), path_, "s.txt");
  filewatcher_start(w);
  crank(0);
  filewatcher_stop(w);
  setdate("s.txt", kT0 + 5);
  crank(1500);
  crank(3000);
  EXPECT_TRUE(heard_.empty());
  filewatcher_start(w);  // the new date is the one seen at start
  crank(0);
  crank(1500);
  EXPECT_TRUE(heard_.empty());
  setdate("s.txt", kT0 + 6);
  crank(1500);
  EXPECT_EQ(heard_.size(), 1u);
  // Freeing a started watcher after a stop stops it again, with nothing left to cancel.
  filewatcher_stop(w);
  freeobject(reinterpret_cast<t_object *>(w));
  crank(3000);
  EXPECT_EQ(heard_.size(), 1u);
}

TEST_F(FilewatchTest, FreeingARunningWatcherCancelsItsPoll) {
  put("r.txt", kT0);
  t_filewatcher *w = filewatcher_new(target(), path_, "r.txt");
  filewatcher_start(w);
  crank(0);
  crank(1499);                  // a poll is pending
  setdate("r.txt", kT0 + 9);
  freeobject(reinterpret_cast<t_object *>(w));
  crank(1);
  crank(1500);
  EXPECT_TRUE(heard_.empty());
}

TEST_F(FilewatchTest, FolderNoticedOnlyWhenItsContentsChange) {
  ASSERT_EQ(mkdir(at("sub").c_str(), 0777), 0);
  setdate("sub", kT0);
  t_filewatcher *w = filewatcher_new(target(), path_, "sub");
  ASSERT_NE(w, nullptr);
  filewatcher_start(w);
  EXPECT_EQ(filewatcher_issubscribed(w), 1);
  short sub = 0;
  ASSERT_EQ(path_getpath(path_, "sub", &sub), 0);
  crank(3000);
  EXPECT_TRUE(heard_.empty());  // a folder is not polled
  std::ofstream(at("sub/new.txt")) << "n";
  filewatch_dispatch();
  crank(0);
  ASSERT_EQ(heard_.size(), 1u);
  EXPECT_EQ(heard_[0], std::make_pair(std::string(), sub));  // empty name, the folder's own id
  // A second watcher of the same folder shares the subscription; stopping one keeps the other's.
  t_filewatcher *w2 = filewatcher_new(target(), sub, "");
  filewatcher_start(w2);
  filewatcher_stop(w);
  EXPECT_EQ(filewatcher_issubscribed(w), 0);
  std::ofstream(at("sub/other.txt")) << "o";
  setdate("sub", time(nullptr) + 1000);  // file times are coarse: make sure the date moves on
  filewatch_dispatch();
  crank(0);
  EXPECT_EQ(heard_.size(), 2u);
  freeobject(reinterpret_cast<t_object *>(w2));
  freeobject(reinterpret_cast<t_object *>(w));
  std::ofstream(at("sub/third.txt")) << "t";
  filewatch_dispatch();
  crank(0);
  EXPECT_EQ(heard_.size(), 2u);
}

TEST_F(FilewatchTest, StartFailuresAndCollectives) {
  yoltest::ConsoleCapture cap;
  t_filewatcher *w = filewatcher_new(target(), path_, "ghost.txt");
  filewatcher_start(w);
  EXPECT_TRUE(cap.contains("filewatcher_start: file [")) << cap.last();
  EXPECT_TRUE(cap.contains("ghost.txt] doesn't appear to exist"));
  crank(3000);
  EXPECT_TRUE(heard_.empty());
  freeobject(reinterpret_cast<t_object *>(w));
  cap.clear();
  t_filewatcher *c = filewatcher_new(target(), 12, "entry.txt");  // a collective's file
  filewatcher_start(c);
  EXPECT_EQ(cap.count(), 0u);
  crank(3000);
  EXPECT_TRUE(heard_.empty());
  freeobject(reinterpret_cast<t_object *>(c));
}

}  // namespace
