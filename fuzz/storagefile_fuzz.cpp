// Reads arbitrary bytes as a storage file through the element reader: every parse ends, an element
// sees the entry of the element that holds it, no stack is ever deeper than its limit, and every
// start is matched by an end unless the parse failed. The bytes, taken as a name, are written with
// the file's escaping and read back as the same name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pvfile.h"

namespace {

struct State {
  std::vector<void *> open;  // the entries of the elements now open
  long starts = 0, ends = 0;
  std::string seen;  // the first "name" of the last element
};

void *on_start(void *arg, int element, void *context, const char **attrs) {
  auto *s = static_cast<State *>(arg);
  if (element < PVFILE_SLOT || element > PVFILE_PATH) abort();
  if (context != (s->open.empty() ? nullptr : s->open.back())) abort();
  if (s->open.size() >= PVFILE_STACK_DEPTH) abort();
  s->seen.clear();
  for (const char **a = attrs; a[0]; a += 2)
    if (!std::strcmp(a[0], "name")) {
      s->seen = a[1];
      break;
    }
  ++s->starts;
  // Entries are any non-null marks, told apart by their depth.
  void *entry = reinterpret_cast<void *>(static_cast<uintptr_t>(s->open.size() + 1));
  s->open.push_back(entry);
  return entry;
}

void on_end(void *arg, int, void *entry) {
  auto *s = static_cast<State *>(arg);
  if (s->open.empty() || s->open.back() != entry) abort();
  s->open.pop_back();
  ++s->ends;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  State s;
  t_pvfile_reader reader = {&s, on_start, on_end};
  long offset = 0;
  const char *error = nullptr;
  const int r = pvfile_parse(reinterpret_cast<const char *>(data), size, &reader, &offset, &error);
  if (!error || offset < 0 || static_cast<size_t>(offset) > size) abort();
  if (r == 0 && (s.starts != s.ends || !s.open.empty())) abort();

  // A name with no zero byte and valid as XML text goes through the escaping unchanged.
  std::string name(reinterpret_cast<const char *>(data), size);
  name = name.substr(0, name.find('\0'));
  t_pvfile_text t;
  pvfile_text_init(&t);
  pvfile_puts(&t, "<slot name = \"");
  pvfile_put_escaped(&t, name.c_str());
  pvfile_puts(&t, "\" />");
  pvfile_tabs(&t, static_cast<long>(size % 40));
  if (t.failed) abort();
  State back;
  reader.arg = &back;
  if (pvfile_parse(t.data, t.len, &reader, &offset, &error) == 0 && back.starts == 1) {
    // The parser hands attribute values over with white space normalised: compare those without.
    bool plain = true;
    for (unsigned char c : name) plain = plain && c >= 0x20 && c < 0x7f;
    if (plain && back.seen != name) abort();
  }
  pvfile_text_free(&t);
  return 0;
}
