// Image resampling: a 4-plane, 8-bit pixel buffer scaled to the size of another with a separable
// filter (rows first into a floating-point intermediate, then columns into the destination). The
// corners of the two images correspond: source pixel (0, 0) lands on destination pixel (0, 0) and
// the last on the last.
//
//   t_bitwrap src, dst;
//   bitwrap_set(&src, from->data, from->width, from->height, from->rowstride, 4, 8);
//   bitwrap_set(&dst, to->data, to->width, to->height, to->rowstride, 4, 8);
//   bitwrap_interp(&src, &dst, bitwrap_filter_default(), 0);
//
// Plug-ins reach bitwrap_interp, bitwrap_filter_default, bitwrap_wrap_gworld and the seven filter
// functions; the rest is the program's.
#ifndef YOL_EXT_BITWRAP_H
#define YOL_EXT_BITWRAP_H

#include "yol/ext_prefix.h"
#include "yol/ext_qtimage.h"

YOL_BEGIN_C

// A pixel buffer, filled by the caller.
typedef struct _bitwrap {
  void *data;              // the first pixel
  t_atom_long width;       // pixels per row
  t_atom_long height;      // rows
  t_atom_long rowbytes;    // bytes from one row to the next
  t_atom_long planecount;  // bytes per pixel, one per plane (4 for resampling)
  t_atom_long bitdepth;    // bits per plane (8)
  t_atom_long reserved[2];
} t_bitwrap;

// A filter kernel: its weight at a distance t in source pixels.
typedef double (*t_bitwrap_filter)(double t);

// ---- Exported -------------------------------------------------------------------------------------

// Resamples src into dst. The support of a built-in filter is its own (the argument is not used);
// any other filter is used with the support given. 0; -1 when the two buffers differ in plane
// count or bit depth, the plane count is not 4, the filter is null, no positive support is known,
// a buffer is missing or its rows are shorter than its width, or memory ran out. The destination
// is not touched then. A source or destination one pixel wide (or high) scales by 1 along that
// side; a filter reaching past the source edge reads the pixel reflected at the edge, and a
// reflection that still falls outside (a wide filter on a small source) reads the edge pixel.
t_atom_long bitwrap_interp(t_bitwrap *src, t_bitwrap *dst, t_bitwrap_filter filter, double support);
t_bitwrap_filter bitwrap_filter_default(void);  // the Mitchell filter
// Describes the rectangle of a native image (4 planes of 8 bits, its row stride). 0; 1 when an
// argument is null, the image has no pixels, or the rectangle is empty or not inside the image.
t_atom_long bitwrap_wrap_gworld(t_bitwrap *x, t_sketch_native_image *world, const t_rect16 *rect);

double bitwrap_box_filter(double t);       // support 0.5: 1 for -0.5 < t <= 0.5
double bitwrap_triangle_filter(double t);  // support 1
double bitwrap_bell_filter(double t);      // support 1.5
double bitwrap_bspline_filter(double t);   // support 2
double bitwrap_mitchell_filter(double t);  // support 2, B = C = 1/3
double bitwrap_lanczos3_filter(double t);  // support 3
double bitwrap_filter_filter(double t);    // support 1, the cubic 2|t|^3 - 3t^2 + 1

// ---- The program's -------------------------------------------------------------------------------

double bitwrap_sinc(double x);  // sin(pi x) / (pi x), 1 at 0
// For a built-in filter: its support and its table (null before bitwrap_init), answering 1. For any
// other function nothing changes and the answer is 0.
t_atom_long bitwrap_filter_support(t_bitwrap_filter filter, double *support, const double **table);
// The kernel tables of the built-in filters: asked for at start-up (each is made when first asked
// for), freed at shutdown. Each holds trunc(support x 16384) + 1 samples of its filter from 0 to
// the support.
void bitwrap_init(void);
void bitwrap_quit(void);

// The descriptor's fields. Setters and bitwrap_set answer 1 for a null descriptor, else 0; getters
// answer 0 for a null descriptor.
t_atom_long bitwrap_set(t_bitwrap *x, void *data, t_atom_long width, t_atom_long height, t_atom_long rowbytes,
                        t_atom_long planecount, t_atom_long bitdepth);
t_atom_long bitwrap_data_set(t_bitwrap *x, void *data);
void *bitwrap_data_get(t_bitwrap *x);
t_atom_long bitwrap_width_set(t_bitwrap *x, t_atom_long v);
t_atom_long bitwrap_width_get(t_bitwrap *x);
t_atom_long bitwrap_height_set(t_bitwrap *x, t_atom_long v);
t_atom_long bitwrap_height_get(t_bitwrap *x);
t_atom_long bitwrap_rowbytes_set(t_bitwrap *x, t_atom_long v);
t_atom_long bitwrap_rowbytes_get(t_bitwrap *x);
t_atom_long bitwrap_planecount_set(t_bitwrap *x, t_atom_long v);
t_atom_long bitwrap_planecount_get(t_bitwrap *x);
t_atom_long bitwrap_bitdepth_set(t_bitwrap *x, t_atom_long v);
t_atom_long bitwrap_bitdepth_get(t_bitwrap *x);

YOL_END_C

#endif
