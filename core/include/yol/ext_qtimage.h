// Image import and the native image it decodes into.
//
// A native image is this system's offscreen picture: 4 bytes a pixel in the order alpha, red,
// green, blue (byte 0 alpha, not premultiplied), rows of 4 x width bytes rounded up to a multiple
// of 16, row 0 on top. The drawing object renders into one, the image class holds one, and the
// import makes one from an image file.
#ifndef YOL_EXT_QTIMAGE_H
#define YOL_EXT_QTIMAGE_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

typedef struct _sketch_native_image {
  t_atom_long width;
  t_atom_long height;
  t_atom_long rowstride;  // bytes per row
  unsigned char *data;    // height x rowstride bytes, owned by the image
} t_sketch_native_image;

// A rectangle of the older drawing model: edges, not a size.
typedef struct _rect16 {
  t_int16 top, left, bottom, right;
} t_rect16;

YOL_END_C

#endif
