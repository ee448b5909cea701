// A full disk for one test: while it lives, no file of this process may grow past the given size
// (RLIMIT_FSIZE, which holds for every user), so a write past it fails as a full disk would, with
// the signal that would end the process ignored.
//
//   { yoltest::FileSizeLimit full(16);  EXPECT_NE(write_something_longer(), 0); }
#ifndef YOL_TESTSUPPORT_FILE_LIMIT_H
#define YOL_TESTSUPPORT_FILE_LIMIT_H

#include <signal.h>
#include <sys/resource.h>

namespace yoltest {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

 private:
  rlimit saved_{};
  sighandler_t old_handler_ = SIG_DFL;
};

}  // namespace yoltest

#endif
