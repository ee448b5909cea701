// The image import: options, importing a file into a native image (scaled as the options say,
// alpha kept only where the file has some), its bounds, and temporary files for files inside
// collectives.
#include "qtimage/imagedecode.h"
#include "qtimage/nativeimage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "yol/ext_locate.h"
#include "yol/ext_qtimage.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"

namespace {

// Fixed-point values of 1.0: kFixedOne has 16 fraction bits, kFractOne has 30. A t_qti_matrix
// mixes the two, with the third column in the second form and the rest in the first.
constexpr t_int32 kFixedOne = 0x10000, kFractOne = 0x40000000;
constexpr int kTempNameTries = 1000;

// ---- Names ----

// The native path of a file by name and path id (the file need not exist), or false.
bool native_path(const char *name, short path, char *out) {
  char full[MAX_PATH_CHARS];
  // A nonzero result from either path call counts as failure; out is meant to be used only after
  // true.
  if (path_topotentialname(path, name, full, 0)) return false;
  return path_nameconform(full, out, YOL_NAMESTYLE_NATIVE, YOL_NAMETYPE_NATIVE) == 0;
}

// A file to read: the file itself, or a temporary copy of a file inside a collective (deleted
// when this goes).
struct Source {
  // A non-empty tmpname is the sign that a copy exists and belongs to this object; the destructor
  // goes by it alone. Copying is disabled because two owners would each delete the same file.
  char native[MAX_PATH_CHARS] = "";
  char tmpname[MAX_FILENAME_CHARS] = "";
  short tmppath = 0;
  Source() = default;
  Source(const Source &) = delete;
  Source &operator=(const Source &) = delete;
  ~Source() {
    if (tmpname[0]) path_deletefile(tmpname, tmppath);
  }
  // Must succeed before native is used. With a path id above 0 the file is first copied out, and
  // name and path are then pointed at the copy, so the last line resolves either case the same
  // way.
  t_atom_long open(const char *name, short path) {
    if (path > 0) {
      if (t_atom_long err = path_copytotempfile(path, name, &tmppath, tmpname)) return err;
      name = tmpname;
      path = tmppath;
    }
    return native_path(name, path, native) ? 0 : -1;
  }
};

// The image of a file by its native path: 0 or an error.
t_atom_long decode_file(const char *native, juce::Image &image) {
  juce::MemoryBlock bytes;
  // errno is taken straight after the failed read, before another call can change it. A missing
  // file or a missing folder on the way (ENOENT, ENOTDIR) is told apart from the rest; other read
  // errors give the same code as data that does not decode.
  if (!jgraphics_read_file(native, bytes)) {
    const int e = errno;
    return e == ENOENT || e == ENOTDIR ? static_cast<t_atom_long>(SYSFILE_ERR_NOTFOUND) : QTI_ERR_NOIMAGE;
  }
  image = jgraphics_decode_image(bytes.getData(), bytes.getSize(), false);
  return image.isValid() ? 0 : QTI_ERR_NOIMAGE;
}

// ---- Drawing ----

// The decoded image as native pixels (A, R, G, B, colours as the file has them).
t_sketch_native_image *to_native(const juce::Image &image) {
  // The caller owns the result. Null means the native image could not be made.
  t_sketch_native_image *im = sketch_native_image_new(image.getWidth(), image.getHeight());
  if (!im) return nullptr;
  const juce::Image::BitmapData bits(image, juce::Image::BitmapData::readOnly);
  const bool argb = image.getFormat() == juce::Image::ARGB;
  for (int y = 0; y < bits.height; ++y) {
    // Each row is found through rowstride rather than by running on from the previous one, so
    // padding at the end of a row would do no harm.
    unsigned char *out = im->data + static_cast<t_ptr_size>(y) * static_cast<t_ptr_size>(im->rowstride);
    for (int x = 0; x < bits.width; ++x, out += 4) {
      const juce::uint8 *p = bits.getPixelPointer(x, y);
      // The channels are read through the pixel classes because their order in memory differs
      // between platforms. Anything that is not ARGB is read as RGB and gets alpha 255.
      if (argb) {
        const auto *q = reinterpret_cast<const juce::PixelARGB *>(p);
        out[0] = q->getAlpha();
        out[1] = q->getRed();
        out[2] = q->getGreen();
        out[3] = q->getBlue();
      } else {
        const auto *q = reinterpret_cast<const juce::PixelRGB *>(p);
        out[0] = 255;
        out[1] = q->getRed();
        out[2] = q->getGreen();
        out[3] = q->getBlue();
      }
    }
  }
  return im;
}

// A projective map of the plane in double precision, row-vector convention as t_qti_matrix.
struct Map {
  // A point is the row (x, y, 1) multiplied from the left: row 2 holds the translation and column
  // 2 the perspective terms. The default is the identity, which qtimage_open relies on for natural
  // size.
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  static Map from(const t_qti_matrix &q) {
    Map r;
    for (int i = 0; i < 3; ++i) {
      r.m[i][0] = q.m[i][0] / double(kFixedOne);
      r.m[i][1] = q.m[i][1] / double(kFixedOne);
      // The third column has its own divisor: 0x40000000 becomes 1.0 here, while in the other
      // columns 0x10000 does.
      r.m[i][2] = q.m[i][2] / double(kFractOne);
    }
    return r;
  }
  // The map of the rectangle (0, 0, w, h) onto the box.
  static Map fit(double w, double h, const t_rect16 &box) {
    // For a 200 x 100 image and a box with left 10, top 20, right 110, bottom 70, both scales are
    // 0.5 and the corner (200, 100) lands on (110, 70). A box without width or height gives a zero
    // scale, which inverse() refuses, so draw() then leaves the target alone.
    Map r;
    r.m[0][0] = (box.right - box.left) / w;
    r.m[1][1] = (box.bottom - box.top) / h;
    r.m[2][0] = box.left;
    r.m[2][1] = box.top;
    return r;
  }
  bool apply(double x, double y, double *ox, double *oy) const {
    const double w = m[0][2] * x + m[1][2] * y + m[2][2];
    // Points that go to infinity under the perspective are refused. Written as a negated
    // comparison so that a NaN fails as well.
    if (!(std::fabs(w) > 1e-12)) return false;
    *ox = (m[0][0] * x + m[1][0] * y + m[2][0]) / w;
    *oy = (m[0][1] * x + m[1][1] * y + m[2][1]) / w;
    return std::isfinite(*ox) && std::isfinite(*oy);
  }
  // The adjugate divided by the determinant. False for a singular or non-finite matrix, with out
  // untouched. out must be a different Map, because entries of this one are still read after the
  // first ones of out are written.
  bool inverse(Map *out) const {
    const double(&a)[3][3] = m;
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (!(std::fabs(det) > 1e-18) || !std::isfinite(det)) return false;
    double(&b)[3][3] = out->m;
    b[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    b[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    b[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    b[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
    b[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    b[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    b[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    b[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    b[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    return true;
  }
};

inline t_int16 to16(double v) {
  // NaN is the one value unequal to itself; it becomes 0, since converting it to an integer is
  // undefined. The clamp comes before the cast for the same reason. floor rounds down for
  // negatives too: -0.5 gives -1.
  if (!(v == v)) return 0;
  return static_cast<t_int16>(v < -32768 ? -32768 : (v > 32767 ? 32767 : std::floor(v)));
}

// The bounds of the image under the map.
t_rect16 mapped_bounds(const Map &map, double w, double h) {
  // Only the corners are mapped, as straight edges stay straight under a projective map. If one
  // corner has no finite image, the bounds are empty. The near sides round down and the far sides
  // up, so partly covered pixels are included: a 3 x 2 image scaled by 1.5 reaches (4.5, 3) and
  // gives right 5, bottom 3. The initialisers of t_rect16 run top, left, bottom, right.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  const double cx[4] = {0, w, 0, w}, cy[4] = {0, 0, h, h};
  for (int i = 0; i < 4; ++i) {
    double x, y;
    if (!map.apply(cx[i], cy[i], &x, &y)) return {0, 0, 0, 0};
    x0 = std::fmin(x0, x);
    y0 = std::fmin(y0, y);
    x1 = std::fmax(x1, x);
    y1 = std::fmax(y1, y);
  }
  return {to16(y0), to16(x0), to16(std::ceil(y1)), to16(std::ceil(x1))};
}

// Draws src into dst under the map, over the box (clipped to dst): each destination pixel takes
// the source at the inverse image of its centre, interpolated between the four nearest pixels
// (premultiplied on the way, so that transparent pixels do not darken their neighbours). Pixels
// whose centre maps outside the source are left as they are. An identity map copies exactly.
void draw(const t_sketch_native_image *src, t_sketch_native_image *dst, const Map &map, const t_rect16 &box) {
  // Working backwards from destination to source gives every covered pixel exactly one value,
  // without the holes that pushing source pixels forward would leave when enlarging.
  Map inv;
  if (!map.inverse(&inv)) return;
  const t_atom_long x0 = box.left < 0 ? 0 : box.left, y0 = box.top < 0 ? 0 : box.top;
  const t_atom_long x1 = box.right > dst->width ? dst->width : box.right;
  const t_atom_long y1 = box.bottom > dst->height ? dst->height : box.bottom;
  const double sw = static_cast<double>(src->width), sh = static_cast<double>(src->height);
  // Coordinates outside the source are pulled to its edge, so the border pixel is repeated where
  // the four neighbours reach past it.
  auto at = [src](t_atom_long x, t_atom_long y) {
    x = x < 0 ? 0 : (x >= src->width ? src->width - 1 : x);
    y = y < 0 ? 0 : (y >= src->height ? src->height - 1 : y);
    return src->data + y * src->rowstride + 4 * x;
  };
  for (t_atom_long y = y0; y < y1; ++y) {
    unsigned char *out = dst->data + y * dst->rowstride + 4 * x0;
    for (t_atom_long x = x0; x < x1; ++x, out += 4) {
      double u, v;
      if (!inv.apply(static_cast<double>(x) + 0.5, static_cast<double>(y) + 0.5, &u, &v)) continue;
      if (u < 0 || v < 0 || u >= sw || v >= sh) continue;
      // Pixel centres lie at half coordinates; the shift puts them on whole numbers, so that floor
      // finds the upper left neighbour. With an identity map, x = 3 gives u = 3.5, then 3 with du
      // = 0, and a single pixel has all the weight. Near the left edge, u = 0.25 becomes -0.25,
      // with iu = -1 and du = 0.75, and at() turns both neighbours into column 0.
      u -= 0.5;
      v -= 0.5;
      const double fu = std::floor(u), fv = std::floor(v);
      const auto iu = static_cast<t_atom_long>(fu), iv = static_cast<t_atom_long>(fv);
      const double du = u - fu, dv = v - fv;
      const unsigned char *p[4] = {at(iu, iv), at(iu + 1, iv), at(iu, iv + 1), at(iu + 1, iv + 1)};
      const double wt[4] = {(1 - du) * (1 - dv), du * (1 - dv), (1 - du) * dv, du * dv};
      double a = 0, c[3] = {0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        // Colours are weighted by alpha as well as by distance. Halfway between a pixel of alpha
        // 255 and red 200 and a fully transparent one, a is 127.5 and the red sum 25500; dividing
        // gives red 200 again, with alpha rounded to 128.
        const double pa = wt[k] * p[k][0];
        a += pa;
        for (int j = 0; j < 3; ++j) c[j] += pa * p[k][1 + j];
      }
      // The result replaces the destination pixel, alpha included; nothing is blended with what
      // was there. Adding 0.5 before the truncating cast rounds to nearest.
      out[0] = static_cast<unsigned char>(a + 0.5 > 255 ? 255 : a + 0.5);
      for (int j = 0; j < 3; ++j) {
        // Where all the weighted alpha is 0 there is no colour to recover, so 0 is written and the
        // division is avoided.
        const double cv = a > 0 ? c[j] / a + 0.5 : 0;
        out[1 + j] = static_cast<unsigned char>(cv > 255 ? 255 : cv);
      }
    }
  }
}

// Alpha is kept when the file has an alpha channel and some pixel of the picture is not fully
// transparent; otherwise the picture is made opaque.
void settle_alpha(t_sketch_native_image *world, bool file_has_alpha) {
  // The whole target is scanned, including pixels that draw() did not touch. One nonzero alpha
  // ends the scan and leaves everything as it is.
  if (file_has_alpha)
    for (t_atom_long y = 0; y < world->height; ++y) {
      const unsigned char *p = world->data + y * world->rowstride;
      for (t_atom_long x = 0; x < world->width; ++x, p += 4)
        if (p[0]) return;
    }
  sketch_native_image_clearchannelchar(world, SKETCH_CHANNEL_ALPHA, 255);
}

// ---- Temporary files ----

t_atom_long write_all(int fd, const void *data, size_t n) {
  const auto *p = static_cast<const unsigned char *>(data);
  while (n > 0) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped, and a call
    // interrupted by a signal is repeated.
    const ssize_t k = ::write(fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return sysfile_errno(errno);
    }
    p += k;
    n -= static_cast<size_t>(k);
  }
  return 0;
}

// A fresh file of the name, opened and locked; -1 (errno set) when it cannot be made.
int create_locked(const char *path) {
  // O_EXCL makes the call fail with EEXIST when the name is in use, so an existing file is never
  // opened or overwritten here. Mode 0600 keeps the file to its user.
  const int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    ::unlink(path);
    // close and unlink can change errno, and make_tempfile decides by it what to do next, so the
    // value from flock is put back.
    errno = e;
    return -1;
  }
  return fd;
}

// Takes the name from a file left there that no one holds: 0 with the file deleted, else the
// reason it stays (QTI_ERR_FILEOPEN while another holder keeps it locked).
t_atom_long take_name(const char *path) {
  // O_NONBLOCK keeps the open from waiting on a pipe of that name, and O_NOFOLLOW makes it fail on
  // a symbolic link. A failed open is no obstacle: the unlink is still tried, and on a link it
  // removes the link, not its target.
  const int old = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (old >= 0 && flock(old, LOCK_EX | LOCK_NB) != 0) {
    ::close(old);
    return QTI_ERR_FILEOPEN;
  }
  // The error is fixed before the close, which could change errno, and the lock is kept until the
  // name is gone.
  const t_atom_long err = ::unlink(path) == 0 ? 0 : sysfile_errno(errno);
  if (old >= 0) ::close(old);
  return err;
}

// Makes a file in the temporary folder under the first numbered name that is free or can be taken
// over, then writes the handle's data into it. With hold, the caller gets the open, locked
// descriptor in lockfd and must pass the struct to qti_tempfile_release.
t_atom_long make_tempfile(t_qti_tempfile *file, t_fourcc type, t_handle handle, const char *name, bool hold) {
  if (!file) return QTI_ERR_PARAM;
  // Set before anything can fail, so that a caller can test path and release the struct after an
  // error.
  file->path[0] = 0;
  file->lockfd = -1;
  const short folder = path_tempfolder();
  char dir[MAX_PATH_CHARS];
  if (!folder || !native_path("", folder, dir)) return SYSFILE_ERR_DIRNOTFOUND;
  char suffix[FILEFORMAT_SUFFIX_CHARS] = "";
  // The suffix of the original name is carried over: the first try is mtf_1-tmp followed by it.
  if (name) fileformat_suffix(name, suffix);
  t_atom_long err = SYSFILE_ERR_DUPLICATE;
  for (int n = 1; n <= kTempNameTries; ++n) {
    char leaf[MAX_FILENAME_CHARS], path[MAX_PATH_CHARS];
    std::snprintf(leaf, sizeof leaf, "mtf_%ld-tmp%s", static_cast<long>(n), suffix);
    const size_t len = std::strlen(dir);
    // snprintf returns the length it needed, so a value at or above the buffer size means the path
    // was cut short. A slash is added only if the folder does not already end in one.
    if (std::snprintf(path, sizeof path, "%s%s%s", dir, len && dir[len - 1] == '/' ? "" : "/", leaf) >=
        static_cast<int>(sizeof path))
      return SYSFILE_ERR_BADNAME;
    int fd = create_locked(path);
    // A name in use may be a leftover. take_name deletes it if no one holds its lock, and creation
    // is tried once more; if it stays, the next number is tried.
    if (fd < 0 && errno == EEXIST) {
      err = take_name(path);
      if (err) continue;
      fd = create_locked(path);
    }
    if (fd < 0) {
      err = sysfile_errno(errno);
      // Someone else made the name between the deletion and the second try, so the search moves
      // on. Other errors would most likely recur for the next number and end it.
      if (errno == EEXIST) continue;
      return err;
    }
    t_fileinfo info = {};
    info.type = static_cast<t_int32>(type);
    info.creator = static_cast<t_int32>(YOL_FOURCC('y', 'o', 'l', '2'));
    // The result is not looked at: a file without its type and creator still counts as made.
    path_setfileinfo(leaf, folder, &info);
    err = 0;
    // A PICT file starts with a 512-byte header ahead of the picture data; it is written as zeros.
    if (type == YOL_FOURCC('P', 'I', 'C', 'T')) {
      static const unsigned char header[512] = {};
      err = write_all(fd, header, sizeof header);
    }
    if (!err && handle && *handle) err = write_all(fd, *handle, sysmem_handlesize(handle));
    // Filled in even when writing failed, so that the caller can delete the incomplete file.
    std::snprintf(file->path, sizeof file->path, "%s", path);
    // The lock lasts as long as the descriptor. While it is held, take_name refuses the file and
    // later calls go on to another number. Once it is closed, a later call with the same suffix
    // may delete the file and reuse its name.
    if (hold) {
      file->lockfd = fd;
    } else {
      ::close(fd);
    }
    return err;
  }
  return err;
}

}  // namespace

YOL_BEGIN_C

// ---- Options ---------------------------------------------------------------------------------------

t_qti_extra *qti_extra_new(void) {
  // Cleared memory matters for the failure path: if one of the two inner blocks is missing, its
  // pointer is null and qti_extra_free skips it.
  auto *x = static_cast<t_qti_extra *>(sysmem_newptrclear(sizeof(t_qti_extra)));
  if (!x) return nullptr;
  x->matrix = static_cast<t_qti_matrix *>(sysmem_newptrclear(sizeof(t_qti_matrix)));
  x->rect = static_cast<t_rect16 *>(sysmem_newptrclear(sizeof(t_rect16)));
  if (!x->matrix || !x->rect) {
    qti_extra_free(x);
    return nullptr;
  }
  // The identity in fixed point; the corner element belongs to the third column and so needs the
  // other unit.
  x->matrix->m[0][0] = x->matrix->m[1][1] = kFixedOne;
  x->matrix->m[2][2] = kFractOne;
  x->pixelformat = QTI_PIXELFORMAT_ARGB32;
  return x;
}

void qti_extra_free(t_qti_extra *x) {
  if (!x) return;
  if (x->matrix) sysmem_freeptr(x->matrix);
  if (x->rect) sysmem_freeptr(x->rect);
  sysmem_freeptr(x);
}

// Generates a getter and a setter for one integer field, returning 0 or -1. check is an expression
// over the new value v; when it is false the field keeps its old value.
#define QTI_LONG_FIELD(name, check)                                    \
  t_atom_long qti_extra_##name##_get(t_qti_extra *x, t_atom_long *v) { \
    if (!x || !v) return -1;                                           \
    *v = x->name;                                                      \
    return 0;                                                          \
  }                                                                    \
  t_atom_long qti_extra_##name##_set(t_qti_extra *x, t_atom_long v) {  \
    if (!x || !(check)) return -1;                                     \
    x->name = v;                                                       \
    return 0;                                                          \
  }
// Any scale mode is accepted here; one that qtimage_open does not recognise is imported at natural
// size. A pixel format of 0 is refused, while other formats are stored and only turned down on
// import.
QTI_LONG_FIELD(scalemode, true)
QTI_LONG_FIELD(flags, true)
QTI_LONG_FIELD(pixelformat, v != 0)
#undef QTI_LONG_FIELD

t_atom_long qti_extra_matrix_get(t_qti_extra *x, t_qti_matrix *matrix) {
  if (!x || !x->matrix || !matrix) return -1;
  *matrix = *x->matrix;
  return 0;
}
t_atom_long qti_extra_matrix_set(t_qti_extra *x, const t_qti_matrix *matrix) {
  // The matrix is copied into the block the options own, so the caller's may go away afterwards.
  // The rectangle setter works the same way.
  if (!x || !x->matrix || !matrix) return -1;
  *x->matrix = *matrix;
  return 0;
}
t_atom_long qti_extra_rect_get(t_qti_extra *x, t_rect16 *rect) {
  if (!x || !x->rect || !rect) return -1;
  *rect = *x->rect;
  return 0;
}
t_atom_long qti_extra_rect_set(t_qti_extra *x, const t_rect16 *rect) {
  if (!x || !x->rect || !rect) return -1;
  *x->rect = *rect;
  return 0;
}
t_atom_long qti_extra_time_get(t_qti_extra *x, double *time) {
  if (!x || !time) return -1;
  *time = x->time;
  return 0;
}
t_atom_long qti_extra_time_set(t_qti_extra *x, double time) {
  if (!x) return -1;
  x->time = time;
  return 0;
}

// ---- Importing -------------------------------------------------------------------------------------

t_atom_long qtimage_open(const char *name, short path, t_sketch_native_image **world, t_qti_extra *extra) {
  // *world is both input and output. If it holds an image, the picture is drawn into that one; if
  // it is null, a new image is made, which the caller then owns. It is assigned only on success.
  if (!name || !world) return QTI_ERR_PARAM;
  if ((extra ? extra->pixelformat : QTI_PIXELFORMAT_ARGB32) != QTI_PIXELFORMAT_ARGB32) return QTI_ERR_PARAM;
  // Lives until the function returns, so a temporary copy is still there for decoding and is
  // deleted on each way out.
  Source file;
  if (t_atom_long err = file.open(name, path)) return err;
  juce::Image image;
  if (t_atom_long err = decode_file(file.native, image)) return err;
  const double iw = image.getWidth(), ih = image.getHeight();
  const bool has_alpha = image.hasAlphaChannel();

  // Where the picture goes: its box, and the map from the image onto it.
  Map map;
  t_rect16 box = {0, 0, static_cast<t_int16>(image.getHeight()), static_cast<t_int16>(image.getWidth())};
  const t_atom_long mode = extra ? extra->scalemode : QTI_SCALE_NATURAL;
  // Every mode but the natural one can only come from extra, so extra is not null here. A mode
  // whose data is missing, such as the world mode with no image in *world, keeps the natural box
  // and the identity map.
  if (mode == QTI_SCALE_MATRIX && extra->matrix) {
    map = Map::from(*extra->matrix);
    box = mapped_bounds(map, iw, ih);
  } else if (mode == QTI_SCALE_RECT && extra->rect) {
    box = *extra->rect;
    map = Map::fit(iw, ih, box);
  } else if (mode == QTI_SCALE_WORLD && *world) {
    box = {0, 0, to16(static_cast<double>((*world)->height)), to16(static_cast<double>((*world)->width))};
    map = Map::fit(iw, ih, box);
  }

  t_sketch_native_image *decoded = to_native(image);
  if (!decoded) return QTI_ERR_NOMEM;
  t_sketch_native_image *target = *world;
  if (!target) {
    // A new picture from (0, 0) to the box's far corner.
    if (box.bottom < box.top) box.bottom = box.top;
    if (box.right < box.left) box.right = box.left;
    // The size runs from the origin, not from the box's own corner, and is at least 1 x 1. A box
    // with left 10, top 20, right 110, bottom 70 gives a 110 x 70 image with the picture starting
    // at (10, 20).
    const t_atom_long w = box.right < 1 ? 1 : box.right, h = box.bottom < 1 ? 1 : box.bottom;
    // At natural size the decoded image is handed over instead of being redrawn. For a matrix the
    // box alone is not proof enough: a square turned about its centre has the same box, so the map
    // itself must be the identity.
    const bool natural = box.top == 0 && box.left == 0 && w == decoded->width && h == decoded->height &&
                         (mode != QTI_SCALE_MATRIX || std::memcmp(map.m, Map().m, sizeof map.m) == 0);
    if (natural) {
      target = decoded;
      decoded = nullptr;
    } else {
      target = jgraphics_image_size_allowed(w, h) ? sketch_native_image_new(w, h) : nullptr;
      if (!target) {
        sketch_native_image_free(decoded);
        return QTI_ERR_NOMEM;
      }
      // Cleared to white, transparent.
      const unsigned char white[4] = {255, 255, 255, 0};
      // The bytes go in as red, green, blue, alpha, unlike the stored order, which has alpha
      // first.
      sketch_native_image_clearchar(target, white);
    }
  }
  // decoded is null when it has itself become the target.
  if (decoded) draw(decoded, target, map, box);
  sketch_native_image_free(decoded);
  // Must come after drawing, as it judges the finished picture. For a file without an alpha
  // channel the whole target becomes opaque, so a margin cleared above shows as solid white.
  settle_alpha(target, has_alpha);
  *world = target;
  return 0;
}

t_atom_long qtimage_getrect(const char *name, short path, t_rect16 *rect) {
  if (!name || !rect) return QTI_ERR_PARAM;
  char native[MAX_PATH_CHARS];
  // An empty path and a lockfd of -1 mean no temporary file, so the shared clean-up at the end
  // also suits a file read in place.
  t_qti_tempfile file = {"", -1};
  t_atom_long err = 0;
  if (path > 0) {
    // A file inside a collective is read whole and written to a temporary file of ours.
    t_fileinfo info = {};
    t_filehandle fh = nullptr;
    t_handle h = nullptr;
    if (path_fileinfo(name, path, &info)) return SYSFILE_ERR_NOTFOUND;
    if ((err = path_opensysfile(name, path, &fh, SYSFILE_READ_PERM))) return err;
    h = sysmem_newhandle(0);
    err = h ? sysfile_readtohandle(fh, &h) : QTI_ERR_NOMEM;
    sysfile_close(fh);
    // The held form keeps the lock during decoding, so another call cannot take over the name in
    // the meantime.
    if (!err) err = handle2tempfile_held(&file, static_cast<t_fourcc>(info.type), h, name);
    if (h) sysmem_freehandle(h);
    if (err) {
      // A failed write can leave a partial file behind; path tells whether there is one.
      if (file.path[0]) ::unlink(file.path);
      qti_tempfile_release(&file);
      return err;
    }
    std::snprintf(native, sizeof native, "%s", file.path);
  } else if (!native_path(name, path, native)) {
    return SYSFILE_ERR_NOTFOUND;
  }
  juce::Image image;
  err = decode_file(native, image);
  // Written only on success. Sizes are clamped, so a width of 40000 is reported as 32767.
  if (!err) *rect = {0, 0, to16(image.getHeight()), to16(image.getWidth())};
  // Deleted while still locked, then released, so the name is gone before anyone else could get
  // the lock.
  if (file.path[0]) ::unlink(file.path);
  qti_tempfile_release(&file);
  return err;
}

// The file is left closed and unlocked; the caller has the path only and nothing to release.
t_atom_long handle2tempfile(t_qti_tempfile *file, t_fourcc type, t_handle handle, const char *name) {
  return make_tempfile(file, type, handle, name, false);
}

t_atom_long handle2tempfile_held(t_qti_tempfile *file, t_fourcc type, t_handle handle, const char *name) {
  return make_tempfile(file, type, handle, name, true);
}

void qti_tempfile_release(t_qti_tempfile *file) {
  // Closes the descriptor, which drops the lock, but does not delete the file. Setting lockfd to
  // -1 makes a second call do nothing; 0 is a valid descriptor, hence the test for below 0.
  if (!file || file->lockfd < 0) return;
  ::close(file->lockfd);
  file->lockfd = -1;
}

YOL_END_C
