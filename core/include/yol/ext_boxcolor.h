// The colour numbers of the older colour interface: 16 box colours (0 to 15; 1 to 15 can be
// changed and are kept in "yolboxcolors.txt") and a fixed palette of 48 colours; the reverse look-up
// of a box colour, and the retired colour calls of older plug-ins.
//
//   RGBColor c;
//   palette_getcolor(nullptr, 21, &c);      // 0xDDDD 0xDDDD 0xDDDD
//   boxcolor_rgb2index(&c);                 // -1: no box colour is that
#ifndef YOL_EXT_BOXCOLOR_H
#define YOL_EXT_BOXCOLOR_H

#include "yol/ext_binbuf.h"

YOL_BEGIN_C

// The platform's colour of older files: three unsigned 16-bit channels (0 to 65535).
typedef struct _RGBColor {
  t_uint16 red;
  t_uint16 green;
  t_uint16 blue;
} RGBColor;

enum { BOXCOLOR_COUNT = 16, PALETTE_COUNT = 48 };

// Start-up: runs "yolboxcolors.txt" of the preferences folder (nothing when it is missing).
void boxcolor_init(void);
// Writes the 16 box colours to "yolboxcolors.txt" as "yol boxcolor index red green blue 0" lines
// (the high byte of each channel). 0, or the folder's or the write's error.
t_yol_err boxcolor_saveprefs(void);
// Sets box colour index (1 to 15; others are ignored); a non-zero save writes the file afterwards.
void boxcolor_setcolor(short index, const RGBColor *color, short save);
// Posts a bug report, then copies box colour index (0 to 15; another leaves *color as it is).
void box_getcolor(t_object *box, short index, RGBColor *color);
// The lowest box colour number whose channels all equal the colour's; -1 when none does.
short boxcolor_rgb2index(const RGBColor *color);
// Palette entry index (0 to 47; another leaves *color as it is). patcher_getcolor is the same.
void palette_getcolor(t_object *x, short index, RGBColor *color);
void patcher_getcolor(t_object *patcher, short index, RGBColor *color);
// Appends the message "#B color n;" to the buffer.
void box_savecolor(t_binbuf *b, short color);
// The colour of the screen pixel at a global point, each channel 0 to 255: black here, since the
// toolkit cannot read the screen.
void color_getscreen(short x, short y, t_atom_long *red, t_atom_long *green, t_atom_long *blue);

// Retired calls: each posts that it is not supported; the colour is always in use.
void box_color(t_object *box);
void forecolor(short index, short way);
void backcolor(short index, short way);
void colorinfo(void *info);
t_atom_long patchline_color(t_object *line, short index);
t_atom_long usecolor(t_object *x);
t_atom_long c_usecolor(t_object *x);

YOL_END_C

#endif
