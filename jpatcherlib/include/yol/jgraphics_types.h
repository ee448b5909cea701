// Geometry and colour records shared by the patcher model, the boxes and the views: colours,
// rectangles, points and sizes in 64-bit floats, the affine matrix, and the platform's 16-bit
// colour and integer rectangle records of older files.
#ifndef YOL_JGRAPHICS_TYPES_H
#define YOL_JGRAPHICS_TYPES_H

#include "yol/ext_boxcolor.h"  // RGBColor, the platform's 16-bit colour of older files

YOL_BEGIN_C

// A colour: red, green, blue, alpha, each from 0 to 1.
typedef struct _jrgba {
  double red;
  double green;
  double blue;
  double alpha;
} t_jrgba;

// A rectangle: x, y of the top-left corner, width, height.
typedef struct _rect {
  double x;
  double y;
  double width;
  double height;
} t_rect;

// A point.
typedef struct _pt {
  double x;
  double y;
} t_pt;

// A size.
typedef struct _size {
  double width;
  double height;
} t_size;

// An affine matrix: x' = xx * x + xy * y + x0, y' = yx * x + yy * y + y0.
typedef struct _jmatrix {
  double xx;
  double yx;
  double xy;
  double yy;
  double x0;
  double y0;
} t_jmatrix;

// The platform's integer rectangle of older files.
typedef struct _Rect {
  t_int16 top;
  t_int16 left;
  t_int16 bottom;
  t_int16 right;
} Rect;

// The platform's integer point of older drawing code: vertical first. Plug-ins compile against this
// layout; passed by value it is one 32-bit word (here v in the low half).
typedef struct _Point {
  t_int16 v;
  t_int16 h;
} Point;

YOL_END_C

#endif
