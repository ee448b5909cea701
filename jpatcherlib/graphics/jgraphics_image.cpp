// Image surfaces: over caller memory, from image files (by name and path, from memory, from a
// bundle's resources, shared by name), written as PNG or JPEG, their pixels, and drawing them.
#include "graphics/jgraphics_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "qtimage/nativeimage.h"

#include "yol/ext_bundle.h"
#include "yol/ext_filetype.h"
#include "yol/ext_mess.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_qtimage.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"

namespace {

// A toolkit image over pixel memory that the caller owns: the toolkit never copies or frees it;
// the caller's free function runs when the last user of the pixels goes.
class ExternalDataImage final : public juce::ImagePixelData {
 public:
  // Takes over the duty to release the pixels but copies nothing. The pixel stride follows from
  // the format (4 bytes for ARGB, 3 for RGB, else 1); the line stride is the caller's and may
  // exceed width times pixel stride where rows are padded.
  ExternalDataImage(juce::Image::PixelFormat format, int w, int h, juce::uint8 *data, int linestride,
                    void (*freefun)(void *), void *freearg)
      : juce::ImagePixelData(format, w, h),
        data_(data),
        line_stride_(linestride),
        pixel_stride_(format == juce::Image::ARGB ? 4 : (format == juce::Image::RGB ? 3 : 1)),
        freefun_(freefun),
        freearg_(freearg) {}
  // The free function gets the separate argument and not the pixel pointer, so the pixels can be
  // part of a larger record that goes with them. A null function leaves the memory to the caller.
  ~ExternalDataImage() override {
    if (freefun_) freefun_(freearg_);
  }
  // A copy would run the free function a second time on the same memory.
  ExternalDataImage(const ExternalDataImage &) = delete;
  ExternalDataImage &operator=(const ExternalDataImage &) = delete;

  // The renderer reaches the pixels through an image on this same object, so drawing lands in the
  // caller's memory. The change message goes out here because the drawing that follows is not
  // announced again by this method.
  std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override {
    sendDataChangeMessage();
    return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(juce::Image(this));
  }
  void initialiseBitmapData(juce::Image::BitmapData &bits, int x, int y,
                            juce::Image::BitmapData::ReadWriteMode mode) override {
    // Widened before multiplying, so that a large image does not overflow an int. With ARGB, x =
    // 10, y = 2 and a line stride of 400 the offset is 40 + 800 = 840.
    const size_t offset = static_cast<size_t>(x) * static_cast<size_t>(pixel_stride_) +
                          static_cast<size_t>(y) * static_cast<size_t>(line_stride_);
    bits.data = data_ + offset;
    // The bytes from that first pixel to the end of the last row: for 100 rows of 400 bytes and
    // the offset 840, 40000 - 840 = 39160.
    bits.size = static_cast<size_t>(height) * static_cast<size_t>(line_stride_) - offset;
    bits.pixelFormat = pixelFormat;
    bits.lineStride = line_stride_;
    bits.pixelStride = pixel_stride_;
    // Write access tells listeners that the pixels change; read access must not, or reading would
    // look like a modification.
    if (mode != juce::Image::BitmapData::readOnly) sendDataChangeMessage();
  }
  // The clone has memory of its own from the toolkit's software type, so it stays valid after the
  // caller's free function has run.
  Ptr clone() override {
    juce::Image copy(juce::SoftwareImageType().create(pixelFormat, width, height, false));
    const juce::Image::BitmapData dest(copy, juce::Image::BitmapData::writeOnly);
    // Row by row, since the two line strides may differ; the padding after the pixels of a row is
    // not copied.
    for (int y = 0; y < height; y++)
      std::memcpy(dest.getLinePointer(y), data_ + static_cast<size_t>(y) * static_cast<size_t>(line_stride_),
                  static_cast<size_t>(width) * static_cast<size_t>(pixel_stride_));
    return copy.getPixelData();
  }
  // Images made to match this one are ordinary software images with their own memory, as no caller
  // memory exists for them.
  std::unique_ptr<juce::ImageType> createType() const override {
    return std::make_unique<juce::SoftwareImageType>();
  }

 private:
  // Released through freefun_ alone, never by delete here.
  juce::uint8 *data_;
  int line_stride_, pixel_stride_;
  void (*freefun_)(void *);
  void *freearg_;
};

// Caller pixels 0xAARRGGBB made premultiplied: each colour channel c becomes (c * a + 127) / 255.
void premultiply(unsigned char *data, t_atom_long width, t_atom_long height, t_atom_long rowbytes) {
  // Works in place. For alpha 128 a channel of 200 becomes (200 * 128 + 127) / 255 = 100; the 127
  // rounds to the nearest value instead of down.
  for (t_atom_long y = 0; y < height; y++) {
    auto *row = reinterpret_cast<t_uint32 *>(data + static_cast<ptrdiff_t>(y) * rowbytes);
    for (t_atom_long x = 0; x < width; x++) {
      t_uint32 p;
      // Copied out and back with memcpy, because a caller's row need not be aligned for 32-bit
      // access.
      std::memcpy(&p, row + x, sizeof p);
      const t_uint32 a = p >> 24;
      // An opaque pixel is the same in both forms, so it is neither computed nor written.
      if (a == 255) continue;
      if (a == 0) {
        // No channel may exceed alpha in premultiplied form, so a fully transparent pixel loses
        // whatever colour it carried.
        p = 0;
      } else {
        auto mul = [a](t_uint32 c) { return (c * a + 127) / 255; };
        p = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
      }
      std::memcpy(row + x, &p, sizeof p);
    }
  }
}

// The shared image table: key "%s_%d" of a file name and path id to its surface. It holds no
// reference: a surface leaves it when its last holder destroys it.
std::unordered_map<t_symbol *, t_jsurface *> &shared_surfaces() {
  // Made at the first use and never deleted, so a surface destroyed late, while the program exits,
  // still finds a valid table.
  static auto *table = new std::unordered_map<t_symbol *, t_jsurface *>();
  return *table;
}

// An image surface of the decoded image: an image with alpha as it is, any other drawn into ARGB.
t_jsurface *surface_from_image(juce::Image image, bool argb) {
  // A failed decode arrives here as an invalid image and leaves as null, which is what the
  // creating functions return to their callers.
  if (!image.isValid()) return nullptr;
  if (argb && image.getFormat() != juce::Image::ARGB) image = image.convertedToFormat(juce::Image::ARGB);
  // The surface record takes ownership of the heap image.
  return jgraphics_surface_new(new juce::Image(std::move(image)));
}

// Reads the whole file and decodes it by its signature, always to ARGB. Null means an unreadable
// file or data the decoder rejects; the caller then tries another reader.
t_jsurface *load_native(const char *native) {
  juce::MemoryBlock bytes;
  if (!jgraphics_read_file(native, bytes)) return nullptr;
  return surface_from_image(jgraphics_decode_image(bytes.getData(), bytes.getSize()), true);
}

// The size is compared with what remains after x and y, so no sum can overflow. In an image 100
// wide, x = 90 passes with w = 10 and fails with w = 11; an empty rectangle at the far edge
// passes.
bool bounded_rect(const juce::Image &img, t_atom_long x, t_atom_long y, t_atom_long w, t_atom_long h) {
  return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x <= img.getWidth() && y <= img.getHeight() &&
         w <= img.getWidth() - x && h <= img.getHeight() - y;
}

// Serves both kinds of pixel access; the mode is the difference between them. A rectangle that
// leaves the image is refused, not clipped: the result is null and the strides stay unset, so
// callers must test the pointer first.
unsigned char *lock(t_jsurface *s, t_atom_long x, t_atom_long y, t_atom_long width, t_atom_long height,
                    t_atom_long *linestride, t_atom_long *pixelstride,
                    juce::Image::BitmapData::ReadWriteMode mode) {
  if (!s || !s->image || !s->image->isValid() || !bounded_rect(*s->image, x, y, width, height))
    return nullptr;
  // Software images keep their pixels in place: the pointer stays good after the bitmap record.
  const juce::Image::BitmapData bits(*s->image, x, y, width, height, mode);
  // Both strides are optional. A caller that steps through rows needs the line stride, as it need
  // not equal width times pixel stride.
  if (linestride) *linestride = bits.lineStride;
  if (pixelstride) *pixelstride = bits.pixelStride;
  return bits.data;
}

}  // namespace

// The entry goes only if it points to this very surface; another surface registered under the same
// name keeps its place. Without this step the table would hand out a dangling pointer.
void jgraphics_forget_shared_surface(t_jsurface *s) {
  auto &table = shared_surfaces();
  auto it = table.find(s->name);
  if (it != table.end() && it->second == s) table.erase(it);
}

bool jgraphics_read_resource(const void *bundle, const char *name,
                             std::initializer_list<const char *> extensions, juce::MemoryBlock &out) {
  if (!bundle || !name || !*name) return false;
  // The bundle comes as a plain const pointer so that the callers need no bundle type; the cast
  // restores the type bundle_getpath takes.
  const char *root = bundle_getpath(reinterpret_cast<t_bundleref>(const_cast<void *>(bundle)));
  if (!root) return false;
  // Names stay the bytes they are: they need not be UTF-8.
  const std::string base = std::string(root) + "/Contents/Resources/" + name;
  // stat follows symbolic links, so a link to a regular file counts, while a folder of that name
  // does not.
  auto is_file = [](const std::string &p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  };
  // The first extension whose file exists decides the result: if that file cannot be read, the
  // answer is false and no later extension is tried.
  for (const char *ext : extensions) {
    const std::string p = base + "." + ext;
    if (is_file(p)) return jgraphics_read_file(p.c_str(), out);
  }
  // Last comes the bare name, for names that already have an extension: "knob.png" with png and
  // jpg is looked up as knob.png.png, knob.png.jpg and then knob.png.
  return is_file(base) && jgraphics_read_file(base.c_str(), out);
}

// Two steps: name and path id to a full path, then that to the system's slash form. Both calls
// report failure with a nonzero value. The callers here give native a buffer of MAX_PATH_CHARS.
bool jgraphics_native_path(const char *filename, short path, char *native) {
  char full[MAX_PATH_CHARS];
  if (!filename || path_topathname(path, filename, full)) return false;
  return path_nameconform(full, native, YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_BOOT) == 0;
}

YOL_BEGIN_C

// ---- Making image surfaces -----------------------------------------------------------------------------

t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, t_jgraphics_format format,
                                                    t_atom_long width, t_atom_long height,
                                                    t_atom_long rowbytes, void (*freefun)(void *),
                                                    void *freearg) {
  const juce::Image::PixelFormat f = jgraphics_juce_format(format);
  const int stride = f == juce::Image::ARGB ? 4 : (f == juce::Image::RGB ? 3 : 1);
  // A row must hold its pixels: 100 ARGB pixels need at least 400 bytes. The product is taken in
  // 64 bits so that a huge width cannot wrap round and pass. On null the free function has not
  // run, and the memory is still the caller's.
  if (!data || f == juce::Image::UnknownFormat || width <= 0 || height <= 0 ||
      rowbytes < static_cast<int64_t>(width) * stride)
    return nullptr;
  // From here the image's reference count rules the memory: when the last image sharing these
  // pixels goes, the free function runs.
  return jgraphics_surface_new(
      new juce::Image(new ExternalDataImage(f, width, height, data, rowbytes, freefun, freearg)));
}

// Changes the caller's buffer itself before wrapping it, so a second call over the same pixels
// would multiply translucent ones again.
t_jsurface *jgraphics_image_surface_create_for_data_premult(unsigned char *data, t_jgraphics_format format,
                                                            t_atom_long width, t_atom_long height,
                                                            t_atom_long rowbytes, void (*freefun)(void *),
                                                            void *freearg) {
  // Checked before any pixel is touched, since premultiply trusts its sizes; bad arguments then
  // fail in the call below with the buffer unchanged.
  if (format == JGRAPHICS_FORMAT_ARGB32 && data && width > 0 && height > 0 &&
      static_cast<int64_t>(rowbytes) >= 4 * static_cast<int64_t>(width))
    premultiply(data, width, height, rowbytes);
  return jgraphics_image_surface_create_for_data(data, format, width, height, rowbytes, freefun, freearg);
}

// Keeps the decoded format, so an image without alpha stays RGB here, whereas the built-in
// decoding of files by name gives ARGB.
t_jsurface *jgraphics_image_surface_create_from_filedata(const void *data, t_atom_ulong datasize) {
  if (!data || datasize == 0) return nullptr;
  return surface_from_image(jgraphics_decode_image(data, datasize), false);
}

t_jsurface *jgraphics_image_surface_create_from_file(const char *filename, short path) {
  if (!filename) return nullptr;
  char name[MAX_PATH_CHARS];
  // A copy of its own, because the name may be replaced by that of the temporary file below.
  strncpy_zero(name, filename, sizeof name);
  // Files in collectives are read from a temporary copy.
  char tmpname[MAX_FILENAME_CHARS];
  short tmppath = 0;
  // Remembered now, since path is overwritten with the temporary file's folder and could no longer
  // tell.
  const bool copied = path > 0;
  if (copied) {
    if (path_copytotempfile(path, name, &tmppath, tmpname)) {
      post("jgraphics_image_surface_create_from_file: unable to write temp file");
      return nullptr;
    }
    // From here name and path mean the temporary copy, so loading and the fallback need no special
    // case.
    strncpy_zero(name, tmpname, sizeof name);
    path = tmppath;
  }
  char native[MAX_PATH_CHARS];
  t_jsurface *s = nullptr;
  if (!jgraphics_native_path(name, path, native)) {
    error("jgraphics_image_surface_create_from_file: can't get pathname");
  } else {
    s = load_native(native);
    // Data that the built-in decoders refuse gets a second chance with the system's image reader.
    if (!s) s = jgraphics_image_surface_create_from_qtfile(name, path);
  }
  // After both attempts, as both read this file, and also when no native path was found. The flag
  // matters: without it the user's own file would be deleted.
  if (copied) path_deletefile(name, path);
  return s;
}

// The returned surface counts as one reference for the caller, whether it was found in the table
// or newly loaded.
t_jsurface *jgraphics_image_surface_create_referenced(const char *filename, short path) {
  if (!filename) return nullptr;
  // The extra 16 bytes hold the underscore, a path id of up to six characters such as -32768, and
  // the final zero.
  char key[MAX_PATH_CHARS + 16];
  std::snprintf(key, sizeof key, "%s_%d", filename, static_cast<int>(path));
  // gensym gives the same symbol for the same text, so the table can compare pointers in place of
  // strings.
  t_symbol *sym = gensym(key);
  auto &table = shared_surfaces();
  if (auto it = table.find(sym); it != table.end()) {
    jgraphics_surface_reference(it->second);
    return it->second;
  }
  t_jsurface *s = jgraphics_image_surface_create_from_file(filename, path);
  // A failed load is not entered, so the next request tries the file again.
  if (s) {
    // The name lets jgraphics_forget_shared_surface find the entry when the surface is destroyed.
    s->name = sym;
    table[sym] = s;
  }
  return s;
}

t_jsurface *jgraphics_image_surface_create_from_resource(const void *bundle, const char *resource_name) {
  juce::MemoryBlock bytes;
  if (!jgraphics_read_resource(bundle, resource_name, {"png", "jpg"}, bytes)) return nullptr;
  return jgraphics_image_surface_create_from_filedata(bytes.getData(), bytes.getSize());
}

t_jsurface *jgraphics_image_surface_create_from_qtfile(const char *filename, short path) {
  t_sketch_native_image *im = nullptr;
  // Success needs both a zero result and a picture.
  if (qtimage_open(filename, path, &im, nullptr) != 0 || !im) return nullptr;
  // The picture's A, R, G, B bytes become the toolkit's premultiplied ARGB32 in place: one word
  // 0xAARRGGBB, which is B, G, R, A in memory here.
  for (t_atom_long y = 0; y < im->height; y++) {
    unsigned char *p = im->data + static_cast<ptrdiff_t>(y) * im->rowstride;
    for (t_atom_long x = 0; x < im->width; x++, p += 4) {
      // All four bytes are read before the word is written, because it overwrites them. A, R, G, B
      // of 128, 200, 0, 0 gives 0x80640000, as 200 becomes 100 (0x64).
      const t_uint32 a = p[0], r = p[1], g = p[2], b = p[3];
      auto mul = [a](t_uint32 c) { return a == 255 ? c : (c * a + 127) / 255; };
      const t_uint32 w = (a << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
      std::memcpy(p, &w, sizeof w);
    }
  }
  // The picture record is the free argument, so the record and its pixels are released together
  // once the surface no longer uses them.
  auto release = [](void *arg) { sketch_native_image_free(static_cast<t_sketch_native_image *>(arg)); };
  t_jsurface *s = jgraphics_image_surface_create_for_data(im->data, JGRAPHICS_FORMAT_ARGB32, im->width,
                                                          im->height, im->rowstride, release, im);
  // The free function does not run for a surface that was not made, so the picture is released
  // here.
  if (!s) sketch_native_image_free(im);
  return s;
}

void jgraphics_getfiletypes(void *dummy, t_atom_long *count, t_atom_long **filetypes, char *alloc) {
  (void)dummy;
#define T(a, b, c, d) static_cast<t_atom_long>(YOL_FOURCC(a, b, c, d))
  // Static, so the returned pointer stays valid and belongs to no caller. The length is written
  // again below as the count; both must change together.
  static t_atom_long types[34] = {
      T('M', 'o', 'o', 'V'), T('s', 'o', 'o', 'V'), T('T', 'V', 'e', 'x'), T('M', 'P', 'G', ' '),
      T('M', 'P', 'E', 'G'), T('V', 'f', 'W', ' '), T('d', 'v', 'c', '!'), T('F', 'L', 'I', ' '),
      T('G', 'I', 'F', 'f'), T('B', 'I', 'N', 'A'), T('q', 'm', 'e', 'd'), T('C', 'a', 'c', 'h'),
      T('S', 'W', 'F', 'L'), T('R', 'T', 'S', 'P'), T('S', 'D', 'P', ' '), T('S', 'w', 'a', 'T'),
      T('.', 'S', 'M', 'I'), T('J', 'P', 'E', 'G'), T('3', 'D', 'M', 'F'), T('M', 'P', 'G', 'v'),
      T('M', 'P', 'G', 'x'), T('B', 'M', 'P', ' '), T('8', 'B', 'P', 'S'), T('P', 'N', 'G', 'f'),
      T('P', 'N', 'G', ' '), T('q', 'd', 'g', 'x'), T('q', 't', 'i', 'f'), T('S', 'G', 'I', ' '),
      T('T', 'P', 'I', 'C'), T('T', 'I', 'F', 'F'), T('F', 'L', 'I', ' '), T('P', 'I', 'C', 'S'),
      T('P', 'I', 'C', 'T'), T('s', 'v', 'g', ' ')};
#undef T
  if (count) *count = 34;
  if (filetypes) *filetypes = types;
  // Zero because there is nothing for the caller to free.
  if (alloc) *alloc = 0;
}

// ---- Writing ---------------------------------------------------------------------------------------------

void jgraphics_write_image_surface_to_filedata(t_jsurface *s, t_atom_long fmt, void **data,
                                               t_atom_long *size) {
  // Cleared first, so that each early return below leaves null and 0.
  if (data) *data = nullptr;
  if (size) *size = 0;
  if (!s || !s->image || !s->image->isValid() || !data || !size) return;
  juce::MemoryOutputStream out;
  bool ok = false;
  if (fmt == JGRAPHICS_FILEFORMAT_PNG)
    ok = juce::PNGImageFormat().writeImageToStream(*s->image, out);
  else if (fmt == JGRAPHICS_FILEFORMAT_JPEG)
    ok = juce::JPEGImageFormat().writeImageToStream(*s->image, out);
  // An unknown format leaves ok false and ends here too. The upper limit keeps the size within a
  // 32-bit count.
  if (!ok || out.getDataSize() == 0 || out.getDataSize() > static_cast<size_t>(INT32_MAX)) return;
  // The caller owns this block, which outlives the stream, and must release it with the matching
  // sysmem function.
  void *block = sysmem_newptr(out.getDataSize());
  if (!block) return;
  std::memcpy(block, out.getData(), out.getDataSize());
  *data = block;
  *size = static_cast<t_atom_long>(out.getDataSize());
}

t_atom_long jgraphics_image_surface_writepng(t_jsurface *s, const char *filename, short path,
                                             t_atom_long dpi) {
  (void)dpi;
  if (!s || !s->image || !s->image->isValid() || !filename) return -1;
  char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
  // The potential name is asked for because the file need not exist yet.
  if (path_topotentialname(path, filename, full, 0) ||
      path_nameconform(full, native, YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_BOOT))
    return -1;
  // The name goes to the system as the bytes it is (it need not be UTF-8).
  juce::MemoryOutputStream png;
  // Encoded in memory before the old file is removed, so an encoding failure leaves that file as
  // it was.
  if (!juce::PNGImageFormat().writeImageToStream(*s->image, png)) return -1;
  // Removing the name first makes a new file, so other hard links or the target of a symbolic link
  // keep their contents. A file that does not exist is no error.
  if (::unlink(native) != 0 && errno != ENOENT) return -1;
  const int fd = ::open(native, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  const char *p = static_cast<const char *>(png.getData());
  size_t left = png.getDataSize();
  // One write may take fewer bytes than asked, so it goes on from where it stopped; a call
  // interrupted by a signal is repeated.
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Closing can report a delayed write error, so success needs it as well as all the bytes
  // written.
  return ::close(fd) == 0 && left == 0 ? 0 : -1;
}

// ---- Pixels ----------------------------------------------------------------------------------------------

void jgraphics_image_surface_get_pixel(t_jsurface *s, t_atom_long x, t_atom_long y, t_jrgba *color) {
  if (!color) return;
  *color = s && s->image ? jrgba_from_juce_color(s->image->getPixelAt(x, y)) : t_jrgba{0., 0., 0., 0.};
}

// The toolkit ignores a point outside the image.
void jgraphics_image_surface_set_pixel(t_jsurface *s, t_atom_long x, t_atom_long y, t_jrgba color) {
  if (s && s->image) s->image->setPixelAt(x, y, juce_color_from_jrgba(&color));
}

// Nothing is held locked: the result is a pointer into the surface's own pixels, valid while its
// image lives.
unsigned char *jgraphics_image_surface_lockpixels(t_jsurface *s, t_atom_long x, t_atom_long y,
                                                  t_atom_long width, t_atom_long height,
                                                  t_atom_long *linestride, t_atom_long *pixelstride) {
  return lock(s, x, y, width, height, linestride, pixelstride, juce::Image::BitmapData::readWrite);
}

void jgraphics_image_surface_unlockpixels(t_jsurface *s, unsigned char *data) {
  (void)s;
  (void)data;  // the pixels were written in place
}

// Read mode sends no change message for images over caller memory, so anything written through
// this pointer would go unannounced.
unsigned char *jgraphics_image_surface_lockpixels_readonly(t_jsurface *s, t_atom_long x, t_atom_long y,
                                                           t_atom_long width, t_atom_long height,
                                                           t_atom_long *linestride,
                                                           t_atom_long *pixelstride) {
  return lock(s, x, y, width, height, linestride, pixelstride, juce::Image::BitmapData::readOnly);
}

void jgraphics_image_surface_unlockpixels_readonly(t_jsurface *s, unsigned char *data) {
  (void)s;
  (void)data;
}

void jgraphics_image_surface_clear(t_jsurface *s, t_atom_long x, t_atom_long y, t_atom_long width,
                                   t_atom_long height) {
  // Replaces the pixels with transparent black, not blending over them; the toolkit clips the
  // rectangle to the image.
  if (s && s->image && s->image->isValid()) s->image->clear(juce::Rectangle<int>(x, y, width, height));
}

// The image is moved within itself. On an early return exposed is not written, so the caller
// should set it beforehand.
void jgraphics_image_surface_scroll(t_jsurface *s, t_atom_long x, t_atom_long y, t_atom_long width,
                                    t_atom_long height, t_atom_long dx, t_atom_long dy, t_jpath **exposed) {
  if (!s || !s->image || !s->image->isValid()) return;
  constexpr int64_t kFar = int64_t(1) << 30;  // past any image: the sums below stay in range
  for (int64_t v : {int64_t(x), int64_t(y), int64_t(width), int64_t(height), int64_t(dx), int64_t(dy)})
    if (v > kFar || v < -kFar) return;
  const juce::Rectangle<int> area(x, y, width, height);
  // The exposed part is the area less the same area moved: 100 x 50 at the origin moved by dx = 10
  // leaves the strip 10 x 50 at the left. The path is the caller's, to be freed with
  // jgraphics_path_destroy.
  if (exposed) {
    juce::RectangleList<int> left(area);
    left.subtract(area.translated(dx, dy));
    *exposed = new t_jpath{left.toPath()};
  }
  s->image->moveImageSection(x + dx, y + dy, x, y, width, height);
}

// ---- Drawing surfaces
// --------------------------------------------------------------------------------------

void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect srcRect, t_rect destRect) {
  juce::Graphics *gr = jgraphics_get_juce_graphics(g);
  if (!gr || !s || !s->image || !s->image->isValid()) return;
  const juce::AffineTransform t = jgraphics_get_user_to_screen_transform(g);
  double x1 = destRect.x, y1 = destRect.y, x2 = destRect.x + destRect.width,
         y2 = destRect.y + destRect.height;
  // Two opposite corners are mapped, so the image is scaled and moved but stays upright even under
  // a rotation.
  jgraphics_map_point(t, &x1, &y1);
  jgraphics_map_point(t, &x2, &y2);
  // The toolkit draws images with the opacity of its current colour, so the alpha of the state's
  // colour fades the image.
  gr->setColour(g->state->colour);
  gr->drawImage(*s->image, jgraphics_round(x1), jgraphics_round(y1), jgraphics_round(x2 - x1),
                jgraphics_round(y2 - y1), jgraphics_round(srcRect.x), jgraphics_round(srcRect.y),
                jgraphics_round(srcRect.width), jgraphics_round(srcRect.height));
}

void jgraphics_image_surface_draw_fast(t_jgraphics *g, t_jsurface *s) {
  juce::Graphics *gr = jgraphics_get_juce_graphics(g);
  if (!gr || !s || !s->image || !s->image->isValid()) return;
  double x = 0., y = 0.;
  // Only the origin is mapped: the image keeps its own pixel size whatever the scale. Truncation
  // takes 10.7 to 10 and -0.5 to 0.
  jgraphics_map_point(jgraphics_get_user_to_screen_transform(g), &x, &y);
  gr->setColour(g->state->colour);
  gr->drawImageAt(*s->image, jgraphics_trunc(x), jgraphics_trunc(y));
}

YOL_END_C
