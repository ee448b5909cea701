// Reads arbitrary bytes as a standard MIDI file and as a bare track into a sequence, writes the
// sequence as a MIDI file and reads that again. Reading must end, read nothing past the bytes,
// keep the sequence's blocks whole, and never make a sequence longer than its limit.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "midi/midiseq_internal.h"
#include "obj/console.h"
#include "obj/kernel_init.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

void quiet(void *, t_object *, t_atom_long, t_atom_long, const char *) {}

t_midiseq *start() {
  kernel_init_base();
  internals_init();
  console_setsink(quiet, nullptr);
  return static_cast<t_midiseq *>(newinstance(gensym("seq"), 0, nullptr));
}

// Every block but the last is full; the time of the whole sequence stays within its limit.
void check(const t_midiseq *x) {
  if (x->s_lastcount < 0 || x->s_lastcount > MIDISEQ_BLOCKEVENTS) __builtin_trap();
  double total = 0;
  for (const t_msblock *b = &x->s_first; b; b = b->b_next) {
    const t_atom_long n = midiseq_blockcount(x, b);
    if (b->b_next && x->s_lastcount == 0 && n != MIDISEQ_BLOCKEVENTS) __builtin_trap();
    for (t_atom_long i = 0; i < n; ++i) total += b->b_events[i].e_delta;
  }
  if (total > MIDISEQ_MAXTIME + 4 * 65536.0) __builtin_trap();
}

void read(t_midiseq *x, t_handle h, t_atom_long size, t_fourcc type) {
  t_toolfile *f = toolfile_fromhandle(h, size);
  if (!f) return;
  midiseq_readmidi(x, f, type, "fuzz");
  freeobject(reinterpret_cast<t_object *>(f));
  check(x);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static t_midiseq *x = start();
  if (!x || size > (1u << 16)) return 0;
  // The reader gets a handle of exactly the input, so that the sanitizer sees any read past it.
  t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(size));
  if (!h) return 0;
  if (size) std::memcpy(*h, data, size);
  read(x, h, static_cast<t_atom_long>(size), MIDISEQ_TYPE_TRACK);
  read(x, h, static_cast<t_atom_long>(size), MIDISEQ_TYPE_MIDI);
  sysmem_freehandle(h);

  t_handle out = sysmem_newhandle(0);
  if (!out) return 0;
  if (t_toolfile *w = toolfile_tohandle(out)) {
    midiseq_writemidi(x, w);
    freeobject(reinterpret_cast<t_object *>(w));
    read(x, out, static_cast<t_atom_long>(sysmem_handlesize(out)), MIDISEQ_TYPE_MIDI);
  }
  sysmem_freehandle(out);
  midiseq_clear(x);
  return 0;
}
