// Where posted lines go: the replaceable console sink and its display-free default, which writes
// each line to standard output.
#include "obj/console.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>

#include <unistd.h>

namespace {

struct SinkSlot {
  t_console_sink fn = nullptr;  // null: the standard-output sink
  void *ctx = nullptr;
};

// Calls into the sink hold the lock shared; replacing the sink holds it exclusively, so a sink is
// never replaced (and its owner never destroyed) while a call is inside it. The lock prefers
// readers, so a sink that posts does not dead-lock against a waiting replacement.
std::shared_mutex &sink_lock() {
  static std::shared_mutex m;
  return m;
}
SinkSlot s_sink;

std::atomic<t_console_refnamefn> s_refname{nullptr};

// Serialises writes to standard output so that lines of different threads never mix.
std::mutex &write_lock() {
  static std::mutex m;
  return m;
}

void write_all(const char *data, size_t len) {
  while (len > 0) {
    ssize_t n = ::write(STDOUT_FILENO, data, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // standard output is gone: nothing else can be done with the text
    }
    data += n;
    len -= static_cast<size_t>(n);
  }
}

}  // namespace

YOL_BEGIN_C

void console_setsink(t_console_sink fn, void *ctx) {
  std::unique_lock<std::shared_mutex> lock(sink_lock());
  s_sink.fn = fn;
  s_sink.ctx = fn ? ctx : nullptr;
}

void console_getsink(t_console_sink *fn, void **ctx) {
  std::shared_lock<std::shared_mutex> lock(sink_lock());
  if (fn) *fn = s_sink.fn;
  if (ctx) *ctx = s_sink.ctx;
}

void console_setrefname(t_console_refnamefn fn) { s_refname.store(fn, std::memory_order_release); }

const char *console_objectname(t_object *x) {
  if (!x) return "";
  t_console_refnamefn fn = s_refname.load(std::memory_order_acquire);
  if (!fn) return "";
  t_symbol *s = fn(x);
  return (s && s->s_name) ? s->s_name : "";
}

void console_write(const char *data, t_ptr_size len) {
  if (!data || len == 0) return;
  std::lock_guard<std::mutex> lock(write_lock());
  write_all(data, len);
}

void console_flush(void) {
  // Console writes go straight to the descriptor; taking the lock waits for one in progress.
  std::lock_guard<std::mutex> lock(write_lock());
  std::fflush(stdout);
}

void console_stdout_sink(void *, t_object *x, t_atom_long, t_atom_long, const char *text) {
  const char *name = console_objectname(x);
  size_t namelen = std::strlen(name);
  size_t textlen = std::strlen(text);
  size_t total = (namelen ? namelen + 2 : 0) + textlen + 1;

  char stackbuf[POST_BUFFER_SIZE + 256];
  std::string heapbuf;
  char *line = stackbuf;
  if (total > sizeof stackbuf) {
    heapbuf.resize(total);
    line = heapbuf.data();
  }
  char *p = line;
  if (namelen) {
    std::memcpy(p, name, namelen);
    p += namelen;
    *p++ = ':';
    *p++ = ' ';
  }
  std::memcpy(p, text, textlen);
  p += textlen;
  *p = '\n';
  console_write(line, total);
}

void object_poststring(t_object *x, t_atom_long kind, t_atom_long level, const char *text) {
  if (!text) text = "";
  std::shared_lock<std::shared_mutex> lock(sink_lock());
  if (s_sink.fn)
    s_sink.fn(s_sink.ctx, x, kind, level, text);
  else
    console_stdout_sink(nullptr, x, kind, level, text);
}

YOL_END_C
