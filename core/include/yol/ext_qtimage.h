// Image import and the native image it decodes into.
//
// A native image is this system's offscreen picture: 4 bytes a pixel in the order alpha, red,
// green, blue (byte 0 alpha, not premultiplied), rows of 4 x width bytes rounded up to a multiple
// of 16, row 0 on top. The drawing object renders into one, the image class holds one, and the
// import makes one from an image file.
//
// The import reads PNG, JPEG and GIF files (a still image is its own only frame; movie files and
// other formats are refused). Files inside collectives are read through temporary copies.
//
//   t_sketch_native_image *im = nullptr;
//   t_qti_extra *opt = qti_extra_new();
//   qti_extra_scalemode_set(opt, QTI_SCALE_RECT);
//   qti_extra_rect_set(opt, &box);
//   t_atom_long err = qtimage_open("picture.png", path, &im, opt);  // im is the caller's
//   qti_extra_free(opt);
//
// Plug-ins reach qtimage_open, qtimage_getrect, handle2tempfile and the options calls other than
// the flags; the rest is the program's.
#ifndef YOL_EXT_QTIMAGE_H
#define YOL_EXT_QTIMAGE_H

#include "yol/ext_filetype.h"
#include "yol/ext_path.h"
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

// A 3 x 3 matrix of the older drawing model (36 bytes). A point (x, y) maps as the row vector
// (x, y, 1) times the matrix: x' = (m[0][0] x + m[1][0] y + m[2][0]) / w and
// y' = (m[0][1] x + m[1][1] y + m[2][1]) / w with w = m[0][2] x + m[1][2] y + m[2][2]. Columns 0 and
// 1 are 16.16 fixed point, column 2 is 2.30 fixed point; the identity is 0x10000 on the first two
// diagonal places and 0x40000000 on the last.
typedef struct _qti_matrix {
  t_int32 m[3][3];
} t_qti_matrix;

// Scale modes of the import.
enum {
  QTI_SCALE_NATURAL = 0,  // the image's own size
  QTI_SCALE_MATRIX = 1,   // the image under the matrix
  QTI_SCALE_RECT = 2,     // the image fitted to the rectangle
  QTI_SCALE_WORLD = 3     // the image fitted to the bounds of the native image passed in
};

// The one pixel format of native images: 32 bits, alpha first.
enum { QTI_PIXELFORMAT_ARGB32 = 32 };

// Answers of the import besides 0 and the file errors of ext_sysfile.h.
enum {
  QTI_ERR_FILEOPEN = -49,  // a temporary file's name is held by another (it keeps a lock on it)
  QTI_ERR_PARAM = -50,     // a null argument, or a pixel format other than 32
  QTI_ERR_NOMEM = -108,    // no memory for the picture
  QTI_ERR_NOIMAGE = -2048  // no image in the file: a movie, another format, damaged or empty data
};

// The import's options.
typedef struct _qti_extra {
  t_atom_long scalemode;    // QTI_SCALE_, 0 by default
  t_qti_matrix *matrix;     // scale mode 1: the identity by default (owned)
  t_rect16 *rect;           // scale mode 2: all 0 by default (owned)
  double time;              // milliseconds: the frame of a movie (a still image has only one)
  t_atom_long flags;        // kept, not used
  t_atom_long pixelformat;  // of a new native image: 32
} t_qti_extra;

// A temporary file of handle2tempfile, named by its native path.
typedef struct _qti_tempfile {
  char path[YOL_PATH_CHARS];
  int lockfd;  // the open file whose lock marks the name as in use; -1 when none is held
} t_qti_tempfile;

// ---- Exported -------------------------------------------------------------------------------------

t_qti_extra *qti_extra_new(void);
void qti_extra_free(t_qti_extra *x);
// Options: 0, or -1 for a null record, a null value pointer or missing storage; the pixel-format
// setter also refuses 0.
t_atom_long qti_extra_scalemode_get(t_qti_extra *x, t_atom_long *scalemode);
t_atom_long qti_extra_scalemode_set(t_qti_extra *x, t_atom_long scalemode);
t_atom_long qti_extra_matrix_get(t_qti_extra *x, t_qti_matrix *matrix);
t_atom_long qti_extra_matrix_set(t_qti_extra *x, const t_qti_matrix *matrix);
t_atom_long qti_extra_rect_get(t_qti_extra *x, t_rect16 *rect);
t_atom_long qti_extra_rect_set(t_qti_extra *x, const t_rect16 *rect);
t_atom_long qti_extra_time_get(t_qti_extra *x, double *time);
t_atom_long qti_extra_time_set(t_qti_extra *x, double time);
t_atom_long qti_extra_pixelformat_get(t_qti_extra *x, t_atom_long *pixelformat);
t_atom_long qti_extra_pixelformat_set(t_qti_extra *x, t_atom_long pixelformat);

// Imports the file into *world: a new native image when *world is null (the caller's, freed with
// sketch_native_image_free), else drawn into the one given without clearing it first. 0, a file
// error (ext_sysfile.h) or a QTI_ERR_ code; nothing is posted.
t_atom_long qtimage_open(const char *name, short path, t_sketch_native_image **world, t_qti_extra *extra);
// The image's bounds: (0, 0, height, width). 0 or an error as above.
t_atom_long qtimage_getrect(const char *name, short path, t_rect16 *rect);
// Writes the handle's bytes to a new file "mtf_<n>-tmp<suffix>" in the temporary folder (the suffix
// of name, none without a name), the first n from 1 whose name is free: a name another holder
// keeps locked, or whose file cannot be deleted, is passed over, at most 1,000 of them. A file of
// type 'PICT' starts with 512 zero bytes. 0 or a file error (the last try's after 1,000 names,
// QTI_ERR_FILEOPEN for a name held).
t_atom_long handle2tempfile(t_qti_tempfile *file, t_fourcc type, t_handle handle, const char *name);

// ---- The program's -------------------------------------------------------------------------------

t_atom_long qti_extra_flags_get(t_qti_extra *x, t_atom_long *flags);
t_atom_long qti_extra_flags_set(t_qti_extra *x, t_atom_long flags);
// As handle2tempfile, but the file stays open and locked (the name in use) until
// qti_tempfile_release.
t_atom_long handle2tempfile_held(t_qti_tempfile *file, t_fourcc type, t_handle handle, const char *name);
void qti_tempfile_release(t_qti_tempfile *file);

YOL_END_C

#endif
