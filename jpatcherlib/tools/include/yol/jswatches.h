// The colour swatches: one palette of 56 colours for every colour picker of the program, read from
// the preferences folder when a picker with swatches first lays out and written back at quit when
// the user changed it. A swatch file is a JSON dictionary whose "swatches" array holds one
// dictionary a swatch, each with its "color" as four numbers red, green, blue, alpha (0 to 1):
//
//   {"swatches": [{"color": [0.0, 0.0, 0.0, 1.0]}, {"color": [1.0, 1.0, 1.0, 1.0]}, ...]}
//
// Main thread only.
#ifndef YOL_JSWATCHES_H
#define YOL_JSWATCHES_H

#include "yol/ext_dictionary.h"
#include "yol/jgraphics_types.h"

YOL_BEGIN_C

enum { SWATCHES_COUNT = 56 };

// Reads a swatch file into the palette: its first 56 entries replace the swatches of their places;
// an entry that is no dictionary or whose "color" is not four numbers keeps its swatch (values are
// clamped to 0..1). 0 when the file held a "swatches" array with a dictionary in it; -1 otherwise.
// A missing file fails quietly; a file that is there but cannot be read or has no such array posts
// one error naming it, and the palette stays as it was.
t_yol_err swatches_read(const char *filename, short path);
// The same for a dictionary already read; filename names it in the error.
t_yol_err swatches_fromdictionary(t_dictionary *d, const char *filename);
// Reads "swatches.yolswatches" in the preferences folder (made when missing), else
// "swatches.yolpref" there: the last read's result, or the folder's error.
t_yol_err swatches_init(void);
// Writes the whole palette as a swatch file: 0, or the error of writing it.
t_yol_err swatches_write(const char *filename, short path);
// At quit: writes "swatches.yolswatches" in the preferences folder when the swatches changed.
void swatches_shutdown(void);

// Swatch i (0 to 55); opaque black out of range.
t_jrgba swatches_get(t_atom_long index);
// Sets swatch i (nothing out of range) and marks the palette changed.
void swatches_set(t_atom_long index, const t_jrgba *colour);

YOL_END_C

#endif
