// A console sink for tests: collects every posted line while it lives.
//
//   yoltest::ConsoleCapture cap;              // installs itself as the console sink
//   error("bad %d", 3);
//   EXPECT_EQ(cap.texts(), std::vector<std::string>{"bad 3"});
//   EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
//
// The previous sink comes back when the capture is destroyed. Lines posted from any thread are
// collected; destroy the capture only after the threads that post into it have finished.
#ifndef YOL_TESTSUPPORT_CONSOLE_CAPTURE_H
#define YOL_TESTSUPPORT_CONSOLE_CAPTURE_H

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "obj/console.h"

namespace yoltest {

struct CapturedLine {
  t_object *object;
  t_atom_long kind;   // POST_KIND_POST, _ERROR, _WARNING, _BUG
  t_atom_long level;  // 7 for the kernel's posting calls
  std::string text;
};

class ConsoleCapture {
 public:
  // With passthrough, each line also goes on to the sink that was installed before.
  explicit ConsoleCapture(bool passthrough = false);
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture &) = delete;
  ConsoleCapture &operator=(const ConsoleCapture &) = delete;

  std::vector<CapturedLine> lines() const;
  std::vector<std::string> texts() const;                  // every line's text, in order
  std::vector<std::string> texts(t_atom_long kind) const;  // the texts of one kind
  std::size_t count() const;
  std::size_t count(t_atom_long kind) const;
  bool contains(const std::string &part) const;  // some line's text contains part
  std::string last() const;                      // text of the last line, "" when none
  void clear();

 private:
  static void sink(void *ctx, t_object *x, t_atom_long kind, t_atom_long level, const char *text);

  mutable std::mutex mutex_;
  std::vector<CapturedLine> lines_;
  t_console_sink prev_fn_ = nullptr;
  void *prev_ctx_ = nullptr;
  bool passthrough_;
};

}  // namespace yoltest

#endif
