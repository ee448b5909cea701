// What the demonstration box and its drawings share.
#ifndef YOL_GRAPHICSTESTER_TESTER_INTERNAL_H
#define YOL_GRAPHICSTESTER_TESTER_INTERNAL_H

#include "yol/jbox.h"
#include "yol/jgraphics.h"

// A drawing of the box: into the context, for a box of w x h (1 x 1 when it scales itself).
typedef void (*t_jgraphics_tester_snippet)(t_jgraphics *g, double w, double h);

struct t_jgraphics_tester_stop {
  double offset, red, green, blue, alpha;
};

struct t_jgraphics_tester {
  t_jbox b;
  t_atom_long cursor;  // "setmouse": a cursor kind (0 or more), -2 the drawn circle, else none
  t_jgraphics_tester_snippet snippet;
  double param[4];
  t_jmatrix transform;
  t_jpattern *pattern;  // owned
  t_jmatrix patterntransform;
  t_jsurface *picture;  // owned
  t_jsvg *svg;          // owned
  double x0, y0, r0;
  double x1, y1, r1;
  t_atom_long gradientkind;  // 0 linear, 1 radial
  t_atom_long stopcount;
  t_jgraphics_tester_stop *stops;  // owned
  t_atom_long autoscale;
};

// The snippets by number, 0 to 28.
enum { JGRAPHICS_TESTER_SNIPPETS = 29 };
extern const t_jgraphics_tester_snippet g_jgraphics_tester_snippets[JGRAPHICS_TESTER_SNIPPETS];

// The box being painted, while a snippet draws (the picture and SVG drawings read it).
extern t_jgraphics_tester *g_jgraphics_tester_current;

// The box's picture stretched over it, and its SVG drawing side by side.
void jgraphics_tester_picture(t_jgraphics *g, double w, double h);
void jgraphics_tester_svg(t_jgraphics *g, double w, double h);

#endif
