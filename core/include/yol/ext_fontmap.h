// The font-name map: font names of older patcher files replaced by names of fonts the system has.
// The load map answers the patcher model when an older patcher names its font; the save map is
// kept for the opposite direction. Both are filled by the application messages "fontmap",
// "genericfontmap", "savefontmap" and "genericsavefontmap" (name to replace, name to use) and only
// grow. Names compare as symbols: exactly, case included.
//
//   fontmap_add(gensym("Geneva"), gensym("Arial"));
//   char found = 0;
//   fontmap_getmapping(gensym("Geneva"), &found);   // Arial, found 1
#ifndef YOL_EXT_FONTMAP_H
#define YOL_EXT_FONTMAP_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// One mapping; generic is 1 for the generic messages (stored, read by nothing).
typedef struct _fontmapping {
  t_symbol *from;
  t_symbol *to;
  t_atom_long generic;
} t_fontmapping;

// Makes the two empty maps (start-up; a second call does nothing). A lookup before it finds
// nothing; a mapping added before it makes the maps itself.
void fontmap_init(void);
// Load map: a name mapped already gets the new name to use (its generic mark stays); otherwise a
// mapping is appended (generic 0, or 1 for the generic form).
void fontmap_add(t_symbol *from, t_symbol *to);
void fontmap_addgeneric(t_symbol *from, t_symbol *to);
// Save map: always appended; the first mapping of a name wins.
void fontmap_addsave(t_symbol *from, t_symbol *to);
void fontmap_addsavegeneric(t_symbol *from, t_symbol *to);
// The name to use for a name of the load map, *found set to 1; the name itself and 0 when it has
// none. found may be null.
t_symbol *fontmap_getmapping(t_symbol *name, char *found);
t_symbol *fontmap_getsavemapping(t_symbol *name);
// The index-th mapping of the load map (save 0) or the save map (save 1), null past the end.
const t_fontmapping *fontmap_getentry(t_atom_long save, t_atom_long index);

YOL_END_C

#endif
