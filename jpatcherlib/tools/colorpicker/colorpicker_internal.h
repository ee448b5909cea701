// What the colour picker's files and their tests share: the palette's flags, the lazy load, and the
// display mode of the slider numbers that every picker shows.
#ifndef YOL_JPATCHERLIB_TOOLS_COLORPICKER_INTERNAL_H
#define YOL_JPATCHERLIB_TOOLS_COLORPICKER_INTERNAL_H

#include "yol/jswatches.h"

namespace swatches {

// Reads the swatch files on the first call (swatches_init); later calls do nothing, whatever the
// first one found.
void ensure_loaded();
bool loaded();
// Set by every change of a swatch and by loading a file through a picker; tested at quit.
bool dirty();
void set_dirty();
// The default palette and the dirty flag cleared, as at start; loaded set as given (set: no file
// is read later).
void reset(bool loaded = false);
// Swatch i as it is now, without reading the files first (opaque black out of range).
t_jrgba colour(int index);

}  // namespace swatches

// How the sliders show their numbers, shared by every picker: 1 "0-255", 2 "0-1", 3 "hex".
enum { COLOUR_MODE_255 = 1, COLOUR_MODE_UNIT = 2, COLOUR_MODE_HEX = 3 };
int &colourpicker_displaymode();

#endif
