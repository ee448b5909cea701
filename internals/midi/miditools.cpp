// Set-up of the MIDI byte tools, note filters, the sequencer and the score follower.
#include "midiseq_internal.h"
#include "yol/ext_filetype.h"
#include "yol/ext_internals.h"
#include "yol/ext_symbol.h"

YOL_BEGIN_C

void miditools_init(void) {
  midiparse_init();
  notefilters_init();
  seq_init();
  follow_init();
  // A bare MIDI track has no content test: it is known by this suffix.
  fileformat_add(gensym(".trk"), gensym("9n8n"), 0, gensym("MIDI Track"), nullptr);
}

YOL_END_C
