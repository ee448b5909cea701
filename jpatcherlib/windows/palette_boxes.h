// The box classes "fpic", "zoomer" and "tab" that the palettes are made of.
#ifndef YOL_PALETTE_BOXES_H
#define YOL_PALETTE_BOXES_H

#include <vector>

#include "yol/ext_dictionary.h"
#include "yol/jgraphics_types.h"

// Registers the three classes in "box" (once).
void paletteboxes_initclasses();
// A palette's patcher (locked, as every new patcher), without presentation, box fading or toolbar,
// at the rectangle with the title and background colour; without scrolls its view has no scroll
// bars. Null when it cannot be made.
t_object *paletteboxes_makepatcher(const t_rect &rect, const char *title, const t_jrgba &colour, bool scrolls);
// Makes a box in the patcher from its box dictionary, which it frees; the box or null.
t_object *paletteboxes_make(t_object *patcher, t_dictionary *box);
// The plain atoms of argv (longs, floats, symbols; a string object as the symbol of its text),
// what a picture may keep without owning objects: other objects are left out.
std::vector<t_atom> paletteboxes_plainatoms(t_atom_long argc, const t_atom *argv);

#endif
