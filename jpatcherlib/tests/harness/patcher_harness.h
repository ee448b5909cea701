// Runs a patcher file the way the program would, without a display and without waiting for time:
// starts what it needs (the kernel base when asked, the built-in objects, the patcher model), loads
// the file, lets the load deliver "loadbang", then runs the main tick by hand a number of times,
// the scheduler's time advanced by a fixed step before each tick, and frees the patcher. Everything
// posted meanwhile is collected as console lines: "name: text", or the text alone for a line
// without a posting object.
//
//   patcherharness::start(false);  // in a test program, whose main has started the kernel base
//   patcherharness::Result r = patcherharness::run(YOL_TEST_DATA_DIR "/file/counter.yolpat");
//   EXPECT_EQ(r.lines, (std::vector<std::string>{"print: 1", "print: 2"}));
//
// Arguments (as an abstraction's box arguments) fill "#1" .. "#9" and give the patcher its own
// "#0"; without arguments the file is opened as a document, its placeholders left as they are.
// The program `patcher_harness` (patcher_harness_main.cpp) is this call on the command line.
#ifndef YOL_JPATCHER_TESTS_PATCHER_HARNESS_H
#define YOL_JPATCHER_TESTS_PATCHER_HARNESS_H

#include <cstring>
#include <string>
#include <vector>

#include "obj/console.h"
#include "obj/kernel_init.h"
#include "sched/sched_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_loader.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_sched.h"
#include "yol/jpatcher_file.h"
#include "yol/jsubpatch.h"

namespace patcherharness {

struct Options {
  std::vector<t_atom> args;  // the patcher's arguments; none: opened as a document
  int ticks = 10;            // main ticks run after the load
  double step_ms = 1.;       // scheduler time added before each tick
};

struct Result {
  bool loaded = false;             // the file gave a patcher
  std::vector<std::string> lines;  // every console line, in order
};

// Starts what a patcher needs, once: the kernel base (only when kernel_base is set: test programs
// start it in their main), the built-in objects, the load-time queue and the patcher model with its
// subpatcher inlets and outlets.
inline void start(bool kernel_base) {
  static bool started = false;
  if (started) return;
  started = true;
  if (kernel_base) kernel_init_base();
  internals_init();
  loadbang_init();
  jpatcherlib_init();
  // Also when the model's set-up does not reach them yet.
  jpatcherfile_classinit();
  jsubpatch_classinit();
}

namespace detail {

inline void sink(void *ctx, t_object *x, t_atom_long, t_atom_long, const char *text) {
  auto *lines = static_cast<std::vector<std::string> *>(ctx);
  const char *name = console_objectname(x);
  std::string line = name && *name ? std::string(name) + ": " : std::string();
  line += text ? text : "";
  lines->push_back(line);
}

}  // namespace detail

// Collects the console lines ("name: text") while it lives; the previous sink comes back afterwards.
class Capture {
 public:
  explicit Capture(std::vector<std::string> *lines) {
    console_getsink(&prev_fn_, &prev_ctx_);
    console_setsink(detail::sink, lines);
  }
  ~Capture() { console_setsink(prev_fn_, prev_ctx_); }
  Capture(const Capture &) = delete;
  Capture &operator=(const Capture &) = delete;

 private:
  t_console_sink prev_fn_ = nullptr;
  void *prev_ctx_ = nullptr;
};

// Loads the file (a full path name) with the arguments (none: as a document); loadbang is delivered
// when the load ends. The patcher, or null (with a line posted when the file cannot be found).
inline t_object *load(const std::string &file, const std::vector<t_atom> &arguments = {}) {
  char name[YOL_PATH_CHARS] = "";
  short path = 0;
  if (path_frompathname(file.c_str(), &path, name) != 0) {
    error("patcher_harness: can't find %s", file.c_str());
    return nullptr;
  }
  if (arguments.empty()) return static_cast<t_object *>(fileload(name, path));
  std::vector<t_atom> args = arguments;
  return static_cast<t_object *>(intload(name, path, nullptr, static_cast<short>(args.size()), args.data(), 0));
}

// Runs the main tick by hand: before each tick the scheduler's time moves on by the step.
inline void tick(int ticks, double step_ms) {
  double now = sched_timertime();
  for (int i = 0; i < ticks; ++i) {
    now += step_ms;
    sched_settimertime(now);
    yol_tick();
  }
}

// Loads, runs and frees the patcher; see the top of the file.
inline Result run(const std::string &file, const Options &options = {}) {
  Result result;
  Capture capture(&result.lines);
  t_object *x = load(file, options.args);
  result.loaded = x != nullptr;
  tick(options.ticks, options.step_ms);
  if (x) object_free(x);
  return result;
}

}  // namespace patcherharness

#endif
