// The image class: construction and remaking, copies from other images and drawing objects, file
// loading, pixel and channel editing, chroma keying, resampling and the named-matrix exchange.
#include "sketchimage/sketchimage.h"

#include "obj/obex_internal.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_bitwrap.h"
#include "yol/ext_class.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_qtimage.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Implements an image object that owns one native image of 4-byte pixels, alpha first, and either
// edits it in place or swaps in a new one. Messages arrive as atom lists; small helpers read them
// with defaults for absent entries, and the handlers pass clean values on to the native image
// functions. Whatever changes the dimensions replaces the image and has to keep width and height
// in step with it. Pixels can also come from other images, drawing objects, files and named
// matrices. The init function must run first, since it creates the symbols the handlers compare
// against and the class that construction needs.
t_class *s_class = nullptr;
t_symbol *s_sym_sketch_image, *s_sym_sketch, *s_sym_fsaa, *s_sym_getnative, *s_sym_blendpixels,
    *s_sym_blendchannel, *s_sym_red, *s_sym_lock, *s_sym_getinfo, *s_sym_setinfo, *s_sym_getdata,
    *s_sym_tonamedmatrix;

// Clamps to 0..1: 1.5 gives 1 and -0.2 gives 0. NaN fails both comparisons and so gives 0, which
// keeps the later conversions to bytes in range.
inline float unit(double v) { return v > 1. ? 1.f : (v > 0. ? static_cast<float>(v) : 0.f); }
// Reads an optional argument: a position past the end, or a null list, gives the default, so
// handlers can index without checking argc themselves.
inline double num(t_atom_long argc, t_atom *argv, t_atom_long i, double dflt) {
  return i < argc && argv ? atom_getfloat(argv + i) : dflt;
}
inline t_atom_long lng(t_atom_long argc, t_atom *argv, t_atom_long i, t_atom_long dflt) {
  return i < argc && argv ? atom_getlong(argv + i) : dflt;
}
// An absent channel argument means red.
inline t_atom_long channel_at(t_atom_long argc, t_atom *argv, t_atom_long i) {
  return sketch_native_image_channel_sym2int(i < argc && argv ? atom_getsym(argv + i) : s_sym_red);
}
// The object of the atom at position i, or null.
inline t_object *object_at(t_atom_long argc, t_atom *argv, t_atom_long i) {
  // The type is tested before the cast, so a number or symbol in this position gives null and is
  // not taken for a pointer.
  return i < argc && argv && atom_gettype(argv + i) == A_OBJ ? static_cast<t_object *>(atom_getobj(argv + i))
                                                             : nullptr;
}

// A pixel source: an image's native image, or a drawing object's offscreen (finished) and whether
// it is doubled.
struct Source {
  // Borrowed from the object it was asked of, and valid only while that object keeps this image.
  t_sketch_native_image *image = nullptr;
  bool sketch = false, doubled = false;
};
// Chooses by class name, as the two kinds answer the same getnative message but only a drawing
// object has the fsaa attribute. Any other class, or null, gives a Source without an image.
Source source_of(t_object *o) {
  Source src;
  if (!o) return src;
  t_symbol *cls = object_classname(o);
  if (cls == s_sym_sketch_image) {
    src.image = static_cast<t_sketch_native_image *>(object_method(o, s_sym_getnative));
  } else if (cls == s_sym_sketch) {
    src.sketch = true;
    src.doubled = object_attr_getlong(o, s_sym_fsaa) != 0;
    src.image = static_cast<t_sketch_native_image *>(object_method(o, s_sym_getnative));
  }
  // Callers test only the image pointer, so an image without pixel memory is reported as no image.
  if (src.image && !src.image->data) src.image = nullptr;
  return src;
}

// ---- Attribute and messages ----

t_yol_err attr_size(t_sketch_image *x, void *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return YOL_ERR_NONE;
  x->width = atom_getlong(argv);
  // A single number makes a square: "size 64" gives 64 x 64. The rebuild that follows discards the
  // old pixels; nothing is scaled.
  x->height = argc > 1 ? atom_getlong(argv + 1) : x->width;
  sketch_image_rebuild(x);
  return YOL_ERR_NONE;
}

t_yol_err m_read(t_sketch_image *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  // Stays -1 when no name was given. The same number goes out twice, through rv and as the
  // method's error code.
  t_atom_long r = -1;
  if (argc > 0 && argv) r = sketch_image_fromfile(x, atom_getsym(argv));
  if (rv) atom_setlong(rv, r);
  return static_cast<t_yol_err>(r);
}

void m_setpixel(t_sketch_image *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  // The arguments are x, y, red, green, blue, alpha. Missing colours count as 0 and a missing
  // alpha as 1, so "setpixel 3 4" writes opaque black.
  const float rgba[4] = {unit(num(argc, argv, 2, 0)), unit(num(argc, argv, 3, 0)),
                         unit(num(argc, argv, 4, 0)), unit(num(argc, argv, 5, 1))};
  sketch_native_image_setpixelfloat(x->image, lng(argc, argv, 0, 0), lng(argc, argv, 1, 0), rgba);
}

t_yol_err m_getpixel(t_sketch_image *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  float rgba[4] = {0.f, 0.f, 0.f, 1.f};
  if (sketch_native_image_getpixelfloat(x->image, lng(argc, argv, 0, 0), lng(argc, argv, 1, 0), rgba) != 0) {
    // A failed read, such as one that finds no pixel, reports opaque black; the values are set
    // again in case the call had changed some of them.
    rgba[0] = rgba[1] = rgba[2] = 0.f;
    rgba[3] = 1.f;
  }
  t_atom a[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(a + i, rgba[i]);
  if (rv)
    if (t_atomarray *arr = atomarray_new(4, a)) atom_setobj(rv, arr);
  return YOL_ERR_NONE;
}

void m_clear(t_sketch_image *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  // Without arguments this clears to opaque black, the same defaults as in m_setpixel.
  const float rgba[4] = {unit(num(argc, argv, 0, 0)), unit(num(argc, argv, 1, 0)),
                         unit(num(argc, argv, 2, 0)), unit(num(argc, argv, 3, 1))};
  sketch_native_image_clearfloat(x->image, rgba);
}

void m_clearchannel(t_sketch_image *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  sketch_native_image_clearchannelfloat(x->image, channel_at(argc, argv, 0),
                                        static_cast<float>(num(argc, argv, 1, 1.)));
}

// Rewrites only the alpha byte of each pixel, from the distance between its colour and the key
// colour. Arguments: key red, green, blue, tolerance, fade, alpha for a match (default 0), alpha
// elsewhere (default 1).
void m_alphachroma(t_sketch_image *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  t_sketch_native_image *im = x->image;
  if (!im || !im->data) return;
  auto byte = [](double v) { return static_cast<int>(unit(v) * 255.f); };
  // Tolerance and fade are bounded before they are scaled: a distance is at most 765.
  auto scaled = [](double v) {
    v = std::fabs(v);
    return static_cast<int>((v > 1e4 ? 1e4 : v) * 256.);
  };
  const int kr = byte(num(argc, argv, 0, 0)), kg = byte(num(argc, argv, 1, 0)),
            kb = byte(num(argc, argv, 2, 0));
  // Distances are sums of three byte differences, so these are scaled to match: 0.1 becomes 25,
  // and a tolerance of 3 becomes 768, which covers even the greatest distance.
  const int t = scaled(num(argc, argv, 3, 0)), f = scaled(num(argc, argv, 4, 0));
  const int a0 = byte(num(argc, argv, 5, 0)), a1 = byte(num(argc, argv, 6, 1));
  for (t_atom_long y = 0; y < im->height; ++y) {
    unsigned char *p = im->data + y * im->rowstride;
    for (t_atom_long i = 0; i < im->width; ++i, p += 4) {
      // Byte 0 is alpha and takes no part in the distance; bytes 1 to 3 are red, green and blue.
      const int d = std::abs(p[1] - kr) + std::abs(p[2] - kg) + std::abs(p[3] - kb);
      int a;
      // Up to t the pixel matches, then alpha runs linearly to a1 over the next f steps. With t =
      // 25, f = 51, a0 = 0, a1 = 255 and d = 50, the ratio is 25 * 256 / 51 = 125, and 125 * 255
      // >> 8 gives alpha 124. When f is 0 the middle case can't be reached, so there is no
      // division by zero.
      if (d <= t)
        a = a0;
      else if (d < t + f)
        a = a0 + ((((d - t) * 256) / f) * (a1 - a0) >> 8);
      else
        a = a1;
      p[0] = static_cast<unsigned char>(a);
    }
  }
}

// "copypixels" source dx dy sx sy w h; "blendpixels" source alpha dx dy sx sy w h.
void m_copypixels(t_sketch_image *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  const Source src = source_of(object_at(argc, argv, 0));
  if (!src.image || !x->image) return;
  const bool blend = s == s_sym_blendpixels;
  const float alpha = blend ? static_cast<float>(num(argc, argv, 1, 1.)) : 1.f;
  // Blending has an extra alpha argument after the source, which moves the coordinates along by
  // one.
  const t_atom_long o = blend ? 2 : 1;
  // A drawing object's offscreen is copied with the constant-alpha flag, and its doubling is
  // passed on as a flag instead of being worked into the coordinates here.
  t_atom_long flags = src.sketch ? SKETCH_COPY_CONSTALPHA : 0;
  if (src.sketch && src.doubled) flags |= SKETCH_COPY_SRC_DOUBLED;
  if (blend) flags |= SKETCH_COPY_BLEND;
  // One width and height serve both rectangles. "blendpixels src 0.5 10 20 0 0 64 48" takes 64 x
  // 48 from (0, 0) to (10, 20) at alpha 0.5. Left out, both are 0.
  const t_atom_long w = lng(argc, argv, o + 4, 0), h = lng(argc, argv, o + 5, 0);
  sketch_native_image_copypixels(x->image, src.image, flags, lng(argc, argv, o, 0), lng(argc, argv, o + 1, 0),
                                 w, h, lng(argc, argv, o + 2, 0), lng(argc, argv, o + 3, 0), w, h, alpha);
}

// "copychannel" source srcchannel dstchannel [invert]; "blendchannel" source amount srcchannel
// dstchannel [invert].
t_yol_err m_copychannel(t_sketch_image *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
  t_object *o = object_at(argc, argv, 0);
  t_atom_long r = -1;
  // Unlike m_copypixels, this accepts only another image as the source; a drawing object gives -1.
  if (o && object_classname(o) == s_sym_sketch_image) {
    const bool blend = s == s_sym_blendchannel;
    const t_atom_long at = blend ? 2 : 1;
    t_atom_long flags = blend ? SKETCH_CHANNEL_BLEND : 0;
    if (lng(argc, argv, at + 2, 0)) flags |= SKETCH_CHANNEL_INVERT;
    auto *from = static_cast<t_sketch_native_image *>(object_method(o, s_sym_getnative));
    // The message names the source channel first, while the native call takes the destination
    // channel first, hence at + 1 before at.
    r = sketch_native_image_copychannel(x->image, from, flags, channel_at(argc, argv, at + 1),
                                        channel_at(argc, argv, at),
                                        blend ? static_cast<float>(num(argc, argv, 1, 1.)) : 1.f);
  }
  if (rv) atom_setlong(rv, r);
  return static_cast<t_yol_err>(r);
}

void m_flip(t_sketch_image *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  // Both switches default to 1, so a bare "flip" sets both.
  sketch_native_image_flip(x->image, lng(argc, argv, 0, 1), lng(argc, argv, 1, 1));
}

void m_adjustchannel(t_sketch_image *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  sketch_native_image_adjustchannel(x->image, channel_at(argc, argv, 0),
                                    static_cast<float>(num(argc, argv, 1, 1.)),
                                    static_cast<float>(num(argc, argv, 2, 0.)));
}

void m_swapxy(t_sketch_image *x, t_symbol *, t_atom_long, t_atom *) {
  if (!x->image) return;
  // The turned copy is made before the old image is freed, so a failed allocation leaves the
  // object as it was.
  t_sketch_native_image *t = sketch_native_image_new(x->image->height, x->image->width);
  if (!t) return;
  sketch_native_image_swapxy(t, x->image);
  sketch_native_image_free(x->image);
  x->image = t;
  // The fields are set directly. Going through attr_size would rebuild the image and lose the
  // pixels just written.
  x->width = t->width;
  x->height = t->height;
}

void m_scale(t_sketch_image *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!x->image || argc < 1) return;
  // The height defaults to the width as given, before the lower limit of 4 is applied: "scale 100"
  // gives 100 x 100, and "scale 2" gives 4 x 4.
  t_atom_long w = lng(argc, argv, 0, 4), h = lng(argc, argv, 1, w);
  if (w < 4) w = 4;
  if (h < 4) h = 4;
  t_sketch_native_image *to = sketch_native_image_new(w, h);
  if (!to) return;
  t_bitwrap src, dst;
  bitwrap_set(&src, x->image->data, x->image->width, x->image->height, x->image->rowstride, 4, 8);
  bitwrap_set(&dst, to->data, to->width, to->height, to->rowstride, 4, 8);
  // The old image is replaced only after resampling has succeeded; on failure the new one is
  // dropped and the object is unchanged.
  if (bitwrap_interp(&src, &dst, bitwrap_filter_default(), 0) != 0) {
    sketch_native_image_free(to);
    return;
  }
  sketch_native_image_free(x->image);
  x->image = to;
  x->width = w;
  x->height = h;
}

// ---- Named matrices (the video/matrix extension, bound only when it is present) ----

using t_pel_method = void *(*)(void *, t_symbol *, void *);
using t_pel_find = void *(*)(t_symbol *, t_symbol *);

// A matrix found by name through the extension, and its calls.
struct Matrix {
  void *m = nullptr;
  t_pel_method call = nullptr;
  // m stays null when the name is null, the extension or its entry points are absent, or nothing
  // is registered under the name. Callers must test m before using the other methods, because call
  // may be null as well.
  explicit Matrix(t_symbol *name) {
    if (!name || !obex_pel_init()) return;
    const t_pel_entrypoints *pel = obex_pel_entrypoints();
    if (!pel || !pel->object_method || !pel->object_findregistered) return;
    call = reinterpret_cast<t_pel_method>(pel->object_method);
    m = reinterpret_cast<t_pel_find>(pel->object_findregistered)(CLASS_BOX, name);
  }
  void *send(t_symbol *s, void *arg) const { return call(m, s, arg); }
  // Sends the wanted state and returns the matrix's answer, which callers hand back in a second
  // lock call to restore the earlier state.
  t_ptr_int lock(t_ptr_int state) const {
    return reinterpret_cast<t_ptr_int>(send(s_sym_lock, reinterpret_cast<void *>(state)));
  }
  // Whether the information and data describe 4-plane byte cells.
  static bool usable(const t_sketch_matrix_info &info, const unsigned char *data) {
    // Accepts one-dimensional matrices, for which dim[1] is not looked at. copy_rows moves 4 bytes
    // per cell and relies on this check.
    return data && info.type == SKETCH_MATRIX_CHAR && info.planecount == 4 && info.dimcount >= 1 &&
           info.dim[0] >= 1 && (info.dimcount < 2 || info.dim[1] >= 1);
  }
  void read(t_sketch_matrix_info &info, unsigned char *&data) const {
    // Cleared first, so that a matrix which doesn't answer leaves a zero plane count and null
    // data, which usable rejects.
    std::memset(&info, 0, sizeof info);
    data = nullptr;
    send(s_sym_getinfo, &info);
    send(s_sym_getdata, &data);
  }
};

// Rows of 4-byte cells between the image and the matrix (its rows dimstride[1] bytes apart).
void copy_rows(t_sketch_native_image *im, const t_sketch_matrix_info &info, unsigned char *data,
               bool to_matrix) {
  // Only the overlap is copied: a 320 x 240 image and a 300 x 200 matrix exchange 300 x 200 cells.
  // A one-dimensional matrix counts as one row, so its dimstride[1] is only ever multiplied by 0.
  const t_atom_long w = std::min<t_atom_long>(im->width, info.dim[0]);
  const t_atom_long h = std::min<t_atom_long>(im->height, info.dimcount < 2 ? 1 : info.dim[1]);
  for (t_atom_long y = 0; y < h; ++y) {
    unsigned char *row = data + static_cast<t_ptr_int>(y) * info.dimstride[1];
    // Image and matrix can pad their rows differently, so each side steps by its own stride and a
    // single block copy would not do.
    unsigned char *pix = im->data + y * im->rowstride;
    std::memcpy(to_matrix ? row : pix, to_matrix ? pix : row, static_cast<size_t>(4 * w));
  }
}

t_atom_long from_matrix(t_sketch_image *x, t_symbol *name) {
  const Matrix mx(name);
  if (!mx.m) return -1;
  // Locked before the information is read, so that the size, stride and data pointer belong
  // together until the copy is done.
  const t_ptr_int was = mx.lock(1);
  t_sketch_matrix_info info;
  unsigned char *data;
  mx.read(info, data);
  t_atom_long r = -1;
  if (Matrix::usable(info, data)) {
    // The image takes the matrix's size, and only once the matrix has proved usable; otherwise the
    // old image stays and the result is -1.
    x->width = info.dim[0];
    x->height = info.dimcount < 2 ? 1 : info.dim[1];
    sketch_image_rebuild(x);
    if (x->image) {
      copy_rows(x->image, info, data, false);
      r = 0;
    }
  }
  mx.lock(was);
  return r;
}

t_atom_long to_matrix(t_sketch_image *x, t_symbol *name) {
  const Matrix mx(name);
  if (!mx.m || !x->image) return -1;
  t_sketch_matrix_info info;
  unsigned char *data;
  // Read first so that the fields not set below go back to the matrix with the values it already
  // had.
  mx.read(info, data);
  info.dim[0] = static_cast<t_int32>(x->image->width);
  info.dim[1] = static_cast<t_int32>(x->image->height);
  info.dimcount = 2;
  info.type = SKETCH_MATRIX_CHAR;
  mx.send(s_sym_setinfo, &info);
  const t_ptr_int was = mx.lock(1);
  // Read again after setinfo, as the stride and data pointer fetched earlier describe the matrix
  // before its change of size. If it did not take the 4-plane byte format, usable fails and
  // nothing is copied.
  mx.read(info, data);
  t_atom_long r = -1;
  if (Matrix::usable(info, data)) {
    copy_rows(x->image, info, data, true);
    r = 0;
  }
  mx.lock(was);
  return r;
}

t_yol_err m_namedmatrix(t_sketch_image *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
  t_symbol *name = argc > 0 && argv ? atom_getsym(argv) : nullptr;
  // One handler serves both messages and tells them apart by the selector.
  const t_atom_long r = s == s_sym_tonamedmatrix ? to_matrix(x, name) : from_matrix(x, name);
  if (rv) atom_setlong(rv, r);
  return static_cast<t_yol_err>(r);
}

}  // namespace

YOL_BEGIN_C

void sketch_image_rebuild(t_sketch_image *x) {
  // The old image goes first, so after a failed allocation the object has no image at all.
  // Handlers that touch x->image directly therefore test it.
  sketch_native_image_free(x->image);
  x->image = sketch_native_image_new(x->width, x->height);
  if (!x->image) {
    error("sketch_image: could not create image");
    return;
  }
  const unsigned char black[4] = {0, 0, 0, 255};
  sketch_native_image_clearchar(x->image, black);
}

// Takes over size and pixels of another object. The source must not be x itself, since the rebuild
// frees x's image before the pixels are read. Without a usable source, x gets a blank image at its
// present size and the result is -1.
t_atom_long sketch_image_fromobject(t_sketch_image *x, t_object *o) {
  const Source src = source_of(o);
  if (!src.image) {
    sketch_image_rebuild(x);
    return -1;
  }
  const t_sketch_native_image *from = src.image;
  const bool dbl = src.sketch && src.doubled;
  // A doubled offscreen is halved, rounding down: 101 pixels across become 50, and the last column
  // is not used.
  x->width = dbl ? from->width / 2 : from->width;
  x->height = dbl ? from->height / 2 : from->height;
  sketch_image_rebuild(x);
  t_sketch_native_image *to = x->image;
  if (!to) return -1;
  for (t_atom_long y = 0; y < to->height; ++y) {
    unsigned char *d = to->data + y * to->rowstride;
    // Both images have the same width here, so whole rows are copied, alpha included.
    if (!src.sketch) {
      std::memcpy(d, from->data + y * from->rowstride, static_cast<size_t>(4 * to->width));
      continue;
    }
    for (t_atom_long i = 0; i < to->width; ++i, d += 4) {
      if (dbl) {
        // a and b point at the upper and lower rows of a 2 x 2 block. Each colour is the mean of
        // four bytes, rounded down: 10, 20, 30 and 41 sum to 101 and give 25.
        const unsigned char *a = from->data + 2 * y * from->rowstride + 8 * i, *b = a + from->rowstride;
        for (int c = 1; c < 4; ++c)
          d[c] = static_cast<unsigned char>((a[c] + a[4 + c] + b[c] + b[4 + c]) >> 2);
      } else {
        std::memcpy(d, from->data + y * from->rowstride + 4 * i, 4);
      }
      // Pixels from a drawing object are made opaque, whatever alpha its offscreen held.
      d[0] = 255;
    }
  }
  return 0;
}

t_atom_long sketch_image_fromfile(t_sketch_image *x, t_symbol *name) {
  char found[MAX_PATH_CHARS];
  // The search works on this local copy, so the symbol's own text, which is shared, is not handed
  // over for writing.
  strncpy_zero(found, name ? name->s_name : "", sizeof found);
  short path = 0;
  t_fourcc type = 0;
  if (!found[0] || locatefile_extended(found, &path, &type, nullptr, 0) != 0) {
    error("sketch_image: can't find file %s", name ? name->s_name : "");
    return 0;
  }
  t_qti_extra *opt = qti_extra_new();
  t_sketch_native_image *im = nullptr;
  // A failed allocation of the options is reported through the same path as running out of memory
  // while opening.
  const t_atom_long err = opt ? qtimage_open(found, path, &im, opt) : QTI_ERR_NOMEM;
  qti_extra_free(opt);
  if (err) {
    sketch_native_image_free(im);
    if (err == QTI_ERR_NOMEM)
      error("sketch_image: not enough memory to open %s", found);
    else
      error("sketch_image: %s error %ld opening file", found, static_cast<long>(err));
    // A failed open keeps the image the object already had. A new object has none yet and gets a
    // blank one at its current size.
    if (!x->image) sketch_image_rebuild(x);
    return -1;
  }
  // The loaded image is adopted, not copied: x now owns it, and the size fields follow the file.
  if (im) {
    sketch_native_image_free(x->image);
    x->image = im;
    x->width = im->width;
    x->height = im->height;
  } else if (!x->image) {
    sketch_image_rebuild(x);
  }
  return 0;
}

t_sketch_native_image *sketch_image_getnative(t_sketch_image *x) { return x ? x->image : nullptr; }

void *sketch_image_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!s_class) return nullptr;
  auto *x = static_cast<t_sketch_image *>(object_alloc(s_class));
  if (!x) return nullptr;
  // The size when no arguments are given. The image is set to null because the rebuild and loading
  // steps free whatever it points to.
  x->width = x->height = 32;
  x->image = nullptr;
  t_symbol *file = nullptr;
  t_object *from = nullptr;
  if (argc > 0 && argv && atom_gettype(argv) == A_SYM) file = atom_getsym(argv);
  if (argc > 0 && argv && atom_gettype(argv) == A_OBJ) from = static_cast<t_object *>(atom_getobj(argv));
  // A leading file name or object is consumed, so that any size arguments start at argv in every
  // form of the call.
  if (file || from) {
    --argc;
    ++argv;
  }
  if (argc > 0) {
    x->width = atom_getlong(argv);
    x->height = argc > 1 ? atom_getlong(argv + 1) : x->width;
    // Raised to at least 1: "0 20" gives 1 x 20. With a source or file these sizes serve only as
    // the fallback, since a successful copy or load replaces them.
    if (x->width < 1) x->width = 1;
    if (x->height < 1) x->height = 1;
  }
  if (from)
    sketch_image_fromobject(x, from);
  else if (file)
    sketch_image_fromfile(x, file);
  else
    sketch_image_rebuild(x);
  return x;
}

void sketch_image_free(t_sketch_image *x) {
  sketch_native_image_free(x->image);
  x->image = nullptr;
}

void sketch_image_init(void) {
  // Repeated calls do nothing once the class exists. After a failed class_new s_class is still
  // null, so a later call tries again.
  if (s_class) return;
  s_sym_sketch_image = gensym("sketch_image");
  s_sym_sketch = gensym("sketch");
  s_sym_fsaa = gensym("fsaa");
  s_sym_getnative = gensym("getnative");
  s_sym_blendpixels = gensym("blendpixels");
  s_sym_blendchannel = gensym("blendchannel");
  s_sym_red = gensym("red");
  s_sym_lock = gensym("lock");
  s_sym_getinfo = gensym("getinfo");
  s_sym_setinfo = gensym("setinfo");
  s_sym_getdata = gensym("getdata");
  s_sym_tonamedmatrix = gensym("tonamedmatrix");
  gensym("green");
  gensym("blue");
  gensym("alpha");
  t_class *c = class_new("sketch_image", yol_method(sketch_image_new), yol_method(sketch_image_free),
                         sizeof(t_sketch_image), nullptr, A_GIMME, 0);
  if (!c) return;
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_sketch_image, obex)));
  // The attribute covers two longs starting at width, so height has to stay directly after width
  // in the record.
  class_addattr(c, attr_offset_array_new("size", gensym("long"), 2, 0, nullptr, yol_method(attr_size), 0,
                                         offsetof(t_sketch_image, width)));
  class_addmethod(c, yol_method(m_read), "read", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(m_setpixel), "setpixel", A_GIMME, 0);
  class_addmethod(c, yol_method(m_getpixel), "getpixel", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(m_clear), "clear", A_GIMME, 0);
  class_addmethod(c, yol_method(m_clearchannel), "clearchannel", A_GIMME, 0);
  class_addmethod(c, yol_method(m_alphachroma), "alphachroma", A_GIMME, 0);
  class_addmethod(c, yol_method(m_copypixels), "copypixels", A_GIMME, 0);
  // Registered with the same handler as copypixels, which looks at the selector to find its
  // argument layout; blendchannel below works likewise.
  class_addmethod(c, yol_method(m_copypixels), "blendpixels", A_GIMME, 0);
  class_addmethod(c, yol_method(m_copychannel), "copychannel", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(m_copychannel), "blendchannel", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(m_flip), "flip", A_GIMME, 0);
  class_addmethod(c, yol_method(m_adjustchannel), "adjustchannel", A_GIMME, 0);
  class_addmethod(c, yol_method(m_swapxy), "swapxy", A_GIMME, 0);
  class_addmethod(c, yol_method(m_scale), "scale", A_GIMME, 0);
  class_addmethod(c, yol_method(m_namedmatrix), "fromnamedmatrix", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(m_namedmatrix), "tonamedmatrix", A_GIMMEBACK, 0);
  // Returns a raw pointer, not atoms. source_of and m_copychannel reach other images through this
  // message.
  class_addmethod(c, yol_method(sketch_image_getnative), "getnative", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  // Set last, so sketch_image_new returns null until the class is complete.
  s_class = c;
}

// getinfo and setinfo pass this record by address, so a moved field would make the two sides read
// different values. dim and dimstride take 128 bytes each: 16 + 128 = 144, and 144 + 128 = 272.
static_assert(offsetof(t_sketch_matrix_info, dim) == 16 && offsetof(t_sketch_matrix_info, dimstride) == 144 &&
                  offsetof(t_sketch_matrix_info, planecount) == 272,
              "the layout the extension exchanges");

YOL_END_C
