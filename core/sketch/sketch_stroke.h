// The stroke classes of the drawing object ("sketch_stroke_line" and "sketch_stroke_basic2d"): their
// record, kept here for the tests, and their registration.
#ifndef YOL_SKETCH_STROKE_H
#define YOL_SKETCH_STROKE_H

#include "spline_curve/spline_curve.h"
#include "yol/ext_mess.h"

YOL_BEGIN_C

enum { STROKE_CLOSED = 1, STROKE_OUTLINE = 2, STROKE_OUTCOLOR = 4 };

// Dimensions of the two kinds.
enum { STROKE_LINE_X = 0, STROKE_LINE_Y, STROKE_LINE_Z, STROKE_LINE_RED, STROKE_LINE_DIMS = 7 };
enum {
  STROKE_RIB_X = 0,
  STROKE_RIB_Y,
  STROKE_RIB_RED,
  STROKE_RIB_ALPHA = 5,
  STROKE_RIB_OUTRED,
  STROKE_RIB_OUTALPHA = 9,
  STROKE_RIB_WIDTH,
  STROKE_RIB_TEXTURE,
  STROKE_RIB_DIMS = 13
};

typedef struct _sketch_stroke {
  t_object ob;
  void *obex;
  t_atom_long flags;
  t_atom_long pointcount;
  t_atom_long segments;
  t_spline_curve *curve;
  t_spline_point *tmpl;  // the current values, copied into each new point
  char ribbon;           // the 2D ribbon kind
} t_sketch_stroke;

// Registers both classes in "nobox" once.
void sketch_stroke_init(void);

YOL_END_C

#endif
