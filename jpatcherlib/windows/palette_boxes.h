// The box classes "fpic", "zoomer" and "tab" that the palettes are made of.
#ifndef YOL_PALETTE_BOXES_H
#define YOL_PALETTE_BOXES_H

#include "yol/ext_dictionary.h"

// Registers the three classes in "box" (once).
void paletteboxes_initclasses();
// Makes a box in the patcher from its box dictionary, which it frees; the box or null.
t_object *paletteboxes_make(t_object *patcher, t_dictionary *box);

#endif
