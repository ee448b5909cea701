// The patcher library's word list, interned once.
#include "yol/jpatcher_syms.h"

#include <cstddef>

// JPATCHER_WORDS expands twice, into null globals and into a table pairing the text of a word with
// the address of its global, so jpatcher_syms_init must run before either gives a symbol.
YOL_BEGIN_C

#define JPATCHER_WORD_DEFINE(w) t_symbol *jps_##w = nullptr;
JPATCHER_WORDS(JPATCHER_WORD_DEFINE)
#undef JPATCHER_WORD_DEFINE

YOL_END_C

namespace {

struct Word {
  const char *text;
  t_symbol **global;
};

#define JPATCHER_WORD_ENTRY(w) {#w, &jps_##w},
const Word s_words[] = {JPATCHER_WORDS(JPATCHER_WORD_ENTRY)};
#undef JPATCHER_WORD_ENTRY

constexpr t_atom_long kCount = static_cast<t_atom_long>(sizeof s_words / sizeof s_words[0]);

}  // namespace

YOL_BEGIN_C

void jpatcher_syms_init(void) {
  // Globals already set are skipped, so calling this again is harmless.
  for (const Word &w : s_words)
    if (!*w.global) *w.global = gensym(w.text);
}

t_atom_long jpatcher_syms_count(void) { return kCount; }

t_symbol *jpatcher_syms_get(t_atom_long index) {
  return index >= 0 && index < kCount ? *s_words[index].global : nullptr;
}

YOL_END_C
