// The image class "sketch_image" (namespace "nobox"): one native image (A, R, G, B bytes) that
// clients fill from a file, from a drawing object, from another image or from a named matrix, edit
// by pixel and by channel, key out by colour, resample, and hand to a drawing object as a texture
// or a source of pixel copies. Main thread only.
#ifndef YOL_SKETCHIMAGE_H
#define YOL_SKETCHIMAGE_H

#include "qtimage/nativeimage.h"
#include "yol/ext_mess.h"
#include "yol/ext_filetype.h"

YOL_BEGIN_C

typedef struct _sketch_image {
  t_object ob;
  void *obex;
  t_atom_long width, height;     // attribute "size"
  t_sketch_native_image *image;  // owned; null after a failed remake or a file not found at first
} t_sketch_image;

// The information record of a named matrix of the video/matrix extension, as the extension lays it
// out (4-byte fields). The cell type is a four-character code: SKETCH_MATRIX_CHAR for bytes, whose
// 4-plane cells hold alpha, red, green, blue as a native image does.
typedef struct _sketch_matrix_info {
  t_int32 size;
  t_fourcc type;
  t_int32 flags;
  t_int32 dimcount;
  t_int32 dim[32];        // cells along each dimension
  t_int32 dimstride[32];  // bytes from one cell to the next along each dimension
  t_int32 planecount;
} t_sketch_matrix_info;
enum { SKETCH_MATRIX_CHAR = YOL_FOURCC('c', 'h', 'a', 'r') };

// Registers the class once.
void sketch_image_init(void);

void *sketch_image_new(t_symbol *s, t_atom_long argc, t_atom *argv);
void sketch_image_free(t_sketch_image *x);
// A new blank image of width x height, cleared to opaque black.
void sketch_image_rebuild(t_sketch_image *x);
// Takes the size and the pixels of a "sketch_image" or a "sketch": 0, or -1 (a blank image) for any
// other object or one without pixels.
t_atom_long sketch_image_fromobject(t_sketch_image *x, t_object *o);
// Loads an image file found on the search path: 0, or -1 after a posted error. A file that is not
// found is posted and answers 0; the image stays as it was.
t_atom_long sketch_image_fromfile(t_sketch_image *x, t_symbol *name);
t_sketch_native_image *sketch_image_getnative(t_sketch_image *x);

YOL_END_C

#endif
