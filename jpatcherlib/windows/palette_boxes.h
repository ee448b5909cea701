// The box classes "fpic", "zoomer" and "tab" that the palettes are made of.
#ifndef YOL_PALETTE_BOXES_H
#define YOL_PALETTE_BOXES_H

// Registers the three classes in "box" (once).
void paletteboxes_initclasses();

#endif
