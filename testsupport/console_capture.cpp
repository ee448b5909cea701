/*
 * Takes the place of the console's sink for the object's lifetime, appends each posted line under
 * a mutex and hands copies to the tests. The constructor saves the sink it replaces and the
 * destructor puts it back, so nested captures must end in the reverse order of their creation.
 * Queries take the same mutex and answer by value, so a result stays valid while other threads
 * post.
 */
#include "console_capture.h"

namespace yoltest {

ConsoleCapture::ConsoleCapture(bool passthrough) : passthrough_(passthrough) {
  // Read before the replacement: afterwards the answer would be this capture, and the destructor
  // would reinstall a dead object.
  console_getsink(&prev_fn_, &prev_ctx_);
  console_setsink(&ConsoleCapture::sink, this);
}

ConsoleCapture::~ConsoleCapture() { console_setsink(prev_fn_, prev_ctx_); }

void ConsoleCapture::sink(void *ctx, t_object *x, t_atom_long kind, t_atom_long level, const char *text) {
  auto *self = static_cast<ConsoleCapture *>(ctx);
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->lines_.push_back(CapturedLine{x, kind, level, text});
  }
  // The lock is already released here, so a sink that posts again or queries this capture does not
  // deadlock on the mutex.
  if (self->passthrough_) {
    if (self->prev_fn_)
      self->prev_fn_(self->prev_ctx_, x, kind, level, text);
    else
      console_stdout_sink(nullptr, x, kind, level, text);
  }
}

std::vector<CapturedLine> ConsoleCapture::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<std::string> ConsoleCapture::texts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const auto &l : lines_) out.push_back(l.text);
  return out;
}

std::vector<std::string> ConsoleCapture::texts(t_atom_long kind) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const auto &l : lines_)
    if (l.kind == kind) out.push_back(l.text);
  return out;
}

std::size_t ConsoleCapture::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_.size();
}

std::size_t ConsoleCapture::count(t_atom_long kind) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t n = 0;
  for (const auto &l : lines_) n += (l.kind == kind);
  return n;
}

bool ConsoleCapture::contains(const std::string &part) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto &l : lines_)
    if (l.text.find(part) != std::string::npos) return true;
  return false;
}

std::string ConsoleCapture::last() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_.empty() ? std::string() : lines_.back().text;
}

void ConsoleCapture::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

}  // namespace yoltest
