// Set-up of the MIDI byte tools, note filters, the sequencer and the score follower.
#include <cstdio>

#include "midiseq_internal.h"
#include "yol/ext_filetype.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"

YOL_BEGIN_C

void miditools_assist(char *dst, t_atom_long kind, t_atom_long index, const char *const *ins,
                      const char *const *outs) {
  const char *const *table = kind == 1 ? ins : outs;
  const char *text = "";
  for (t_atom_long i = 0; index >= 0 && table[i]; ++i)
    if (i == index) {
      text = table[i];
      break;
    }
  std::snprintf(dst, ASSIST_STRING_MAX, "%s", text);
}

void miditools_init(void) {
  midiparse_init();
  notefilters_init();
  seq_init();
  follow_init();
  // A bare MIDI track has no content test: it is known by this suffix.
  fileformat_add(gensym(".trk"), gensym("9n8n"), 0, gensym("MIDI Track"), nullptr);
}

YOL_END_C
