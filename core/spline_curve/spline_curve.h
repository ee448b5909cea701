// Spline curves: points of any number of dimensions, each dimension either a B-spline of its own
// degree (evaluated by de Boor's algorithm over a knot interval at a time) or held at the first
// point's value. Open curves run from the first point to the last; closed ones wrap around.
//
//   t_spline_curve *c = spline_curve_new(3, 3);
//   spline_curve_append(c, p);                            // copies of points, in order
//   t_spline_result *r = spline_curve_evaluate(c, 20);    // (n - 1) x 21 samples when open
//   ... r->dims[0].samples[i] ...
//   spline_result_free(r);
//   spline_curve_free(c);
#ifndef YOL_SPLINE_CURVE_H
#define YOL_SPLINE_CURVE_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

enum { SPLINE_CURVE_CLOSED = 1 };

typedef struct _spline_point {
  t_atom_long flags;
  t_atom_long dimcount;
  double *values;
  t_atom_long reserved;
} t_spline_point;

typedef struct _spline_curve {
  t_atom_long flags;     // SPLINE_CURVE_CLOSED
  t_atom_long dimcount;  // at least 1
  t_atom_long *degrees;  // per dimension: above 0 the degree, else the dimension is constant
  t_spline_point **points;
  t_atom_long pointcount, pointcapacity;
  t_atom_long reserved;
} t_spline_curve;

typedef struct _spline_samples {
  t_atom_long capacity;
  t_atom_long count;
  double *samples;
} t_spline_samples;

typedef struct _spline_result {
  t_atom_long dimcount;
  t_spline_samples *dims;
} t_spline_result;

// A point of dimcount values: the template's values and flags when it has at least as many
// dimensions, else 0. Null without memory.
t_spline_point *spline_point_new(t_atom_long dimcount, const t_spline_point *tmpl);
void spline_point_free(t_spline_point *p);
// A curve of dimcount dimensions (at least 1), each of the degree when it is above 0, else 3.
t_spline_curve *spline_curve_new(t_atom_long dimcount, t_atom_long degree);
// Frees the curve and its points.
void spline_curve_free(t_spline_curve *c);
// Appends a copy of the point: 0, or -1 without memory.
t_atom_long spline_curve_append(t_spline_curve *c, const t_spline_point *p);

// Samples every dimension, segments (at least 1) per knot interval. Null when an interpolated
// dimension has no points or memory ran out. A constant dimension has one sample; every
// interpolated one the same count, none for an open curve of one point.
t_spline_result *spline_curve_evaluate(const t_spline_curve *c, t_atom_long segments);
void spline_result_free(t_spline_result *r);

// De Boor's algorithm: the value at u of the B-spline of degree k over the control values c and
// knots t, in the knot interval l (t[l] <= u <= t[l + 1]).
double spline_deboor(t_atom_long k, const double *c, const double *t, double u, t_atom_long l);

YOL_END_C

#endif
