// Reads arbitrary text as the sequence text form, writes the sequence as text and reads that
// again: reading must end, never crash, and what was written must read back to the same sequence.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "midi/midiseq_internal.h"
#include "obj/console.h"
#include "obj/kernel_init.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"

namespace {

void quiet(void *, t_object *, t_atom_long, t_atom_long, const char *) {}

void start() {
  kernel_init_base();
  internals_init();
  console_setsink(quiet, nullptr);
}

t_midiseq *make() { return static_cast<t_midiseq *>(newinstance(gensym("seq"), 0, nullptr)); }

std::string events(const t_midiseq *x) {
  std::string out;
  for (const t_msblock *b = &x->s_first; b; b = b->b_next) {
    const t_atom_long n = midiseq_blockcount(x, b);
    for (t_atom_long i = 0; i < n; ++i)
      out.append(reinterpret_cast<const char *>(&b->b_events[i]), sizeof(t_seqevent));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (start(), true);
  (void)started;
  if (size > (1u << 16)) return 0;
  std::string text(reinterpret_cast<const char *>(data), size);
  t_binbuf *in = static_cast<t_binbuf *>(binbuf_new());
  char *p = text.data();
  binbuf_text(in, &p, static_cast<t_atom_long>(size));
  t_midiseq *a = make();
  t_midiseq *b = make();
  midiseq_readtext(a, in, "fuzz");

  t_binbuf *out = static_cast<t_binbuf *>(binbuf_new());
  midiseq_writetext(a, out);
  midiseq_readtext(b, out, "fuzz");
  if (events(a) != events(b)) __builtin_trap();
  freeobject(reinterpret_cast<t_object *>(in));
  freeobject(reinterpret_cast<t_object *>(out));
  freeobject(&a->s_ob);
  freeobject(&b->s_ob);
  return 0;
}
