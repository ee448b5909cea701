// Decoding image files held in memory (see imagedecode.h), and reading image files whole.
#include "qtimage/imagedecode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// clang-format off
#include <png.h>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace {

// 2^27 pixels (512 MB as ARGB), 16384 x 8192 for instance.
t_atom_ulong g_pixel_limit = t_atom_ulong(1) << 27;
// Larger files are not image files anyone can load.
constexpr off_t kMaxImageFileBytes = off_t(1) << 30;

bool starts_with(const unsigned char *d, size_t n, const char *sig, size_t len) {
  return n >= len && std::memcmp(d, sig, len) == 0;
}

// ---- PNG ------------------------------------------------------------------------------------------------

juce::Image decode_png(const unsigned char *data, size_t size, bool premultiplied) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) {
    png_image_free(&png);
    return {};
  }
  if (!jgraphics_image_size_allowed(static_cast<t_atom_long>(std::min<png_uint_32>(png.width, 1u << 30)),
                                    static_cast<t_atom_long>(std::min<png_uint_32>(png.height, 1u << 30)))) {
    png_image_free(&png);
    return {};
  }
  // As the toolkit reads PNGs: with alpha (or a transparent colour) ARGB, else RGB.
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  juce::Image image(alpha ? juce::Image::ARGB : juce::Image::RGB, static_cast<int>(png.width),
                    static_cast<int>(png.height), false);
  const juce::Image::BitmapData bits(image, juce::Image::BitmapData::writeOnly);
  if (!png_image_finish_read(&png, nullptr, bits.data, static_cast<png_int_32>(bits.lineStride), nullptr)) {
    png_image_free(&png);
    return {};
  }
  if (alpha && premultiplied)
    for (int y = 0; y < bits.height; y++)
      for (int x = 0; x < bits.width; x++)
        reinterpret_cast<juce::PixelARGB *>(bits.getPixelPointer(x, y))->premultiply();
  return image;
}

// ---- JPEG -----------------------------------------------------------------------------------------------

struct JpegDecoder {
  jpeg_decompress_struct info;
  jpeg_error_mgr err;
  std::jmp_buf jump;
  bool created;
};

// Errors leave through the jump; a file that ends early is an error, not a grey bottom.
void jpeg_fail(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegDecoder *>(c->client_data)->jump, 1); }
void jpeg_message(j_common_ptr c, int level) {
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) jpeg_fail(c);
}
void jpeg_quiet(j_common_ptr) {}

// The two calls below hold only plain data in their frames, so that the jump skips nothing.
bool jpeg_header(JpegDecoder *d, const unsigned char *data, size_t size) {
  d->info.err = jpeg_std_error(&d->err);
  d->err.error_exit = jpeg_fail;
  d->err.emit_message = jpeg_message;
  d->err.output_message = jpeg_quiet;
  d->info.client_data = d;
  if (setjmp(d->jump)) return false;
  jpeg_create_decompress(&d->info);
  d->created = true;
  jpeg_mem_src(&d->info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&d->info, TRUE) != JPEG_HEADER_OK) return false;
  d->info.out_color_space = JCS_RGB;
  jpeg_calc_output_dimensions(&d->info);
  return true;
}

bool jpeg_pixels(JpegDecoder *d, juce::uint8 *dest, int linestride) {
  if (setjmp(d->jump)) return false;
  jpeg_start_decompress(&d->info);
  if (d->info.output_components != 3) return false;
  const JDIMENSION w = d->info.output_width;
  JSAMPARRAY row =
      (*d->info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d->info), JPOOL_IMAGE, w * 3, 1);
  while (d->info.output_scanline < d->info.output_height) {
    juce::uint8 *line = dest + static_cast<size_t>(d->info.output_scanline) * static_cast<size_t>(linestride);
    if (jpeg_read_scanlines(&d->info, row, 1) != 1) return false;
    const JSAMPLE *src = row[0];
    for (JDIMENSION x = 0; x < w; x++, src += 3)
      reinterpret_cast<juce::PixelRGB *>(line + x * 3)->setARGB(0xff, src[0], src[1], src[2]);
  }
  jpeg_finish_decompress(&d->info);
  return true;
}

juce::Image decode_jpeg(const unsigned char *data, size_t size) {
  JpegDecoder d{};
  juce::Image image;
  if (jpeg_header(&d, data, size) &&
      jgraphics_image_size_allowed(
          static_cast<t_atom_long>(std::min<JDIMENSION>(d.info.output_width, 1u << 30)),
          static_cast<t_atom_long>(std::min<JDIMENSION>(d.info.output_height, 1u << 30)))) {
    // As the toolkit reads JPEGs: RGB.
    image = juce::Image(juce::Image::RGB, static_cast<int>(d.info.output_width),
                        static_cast<int>(d.info.output_height), false);
    const juce::Image::BitmapData bits(image, juce::Image::BitmapData::writeOnly);
    if (bits.pixelStride != 3 || !jpeg_pixels(&d, bits.data, bits.lineStride)) image = juce::Image();
  }
  if (d.created) jpeg_destroy_decompress(&d.info);
  return image;
}

// ---- GIF ------------------------------------------------------------------------------------------------
// The toolkit's GIF reader trusts the file's codes (a code past the colour table reads outside it),
// so GIFs are read here: the first image of the file, as the toolkit reads it (its own size, RGB,
// or ARGB when a transparent colour is set), interlaced or not. A file whose pixels end early is
// refused.

struct GifReader {
  const unsigned char *d;
  size_t n, i = 0;
  bool ok = true;

  unsigned byte() {
    if (i >= n) {
      ok = false;
      return 0;
    }
    return d[i++];
  }
  unsigned word() {
    const unsigned lo = byte();
    return lo | (byte() << 8);
  }
  void skip(size_t k) {
    if (k > n - std::min(i, n)) ok = false;
    i = ok ? i + k : n;
  }
  void skip_blocks() {
    for (unsigned len = byte(); ok && len; len = byte()) skip(len);
  }
  void colours(unsigned count, juce::PixelARGB *table) {
    for (unsigned c = 0; c < count && ok; c++) {
      const auto r = static_cast<juce::uint8>(byte()), g = static_cast<juce::uint8>(byte()),
                 b = static_cast<juce::uint8>(byte());
      table[c].setARGB(0xff, r, g, b);
    }
  }
};

// The LZW codes of the image's data blocks, least significant bit first.
struct GifCodes {
  GifReader &in;
  unsigned block = 0;  // bytes left in the current data block
  bool ended = false;  // the terminating empty block was read
  uint32_t bits = 0;
  int have = 0;

  int next(int width) {
    while (have < width) {
      if (block == 0) {
        if (ended) return -1;
        block = in.byte();
        if (!in.ok) return -1;
        if (block == 0) {
          ended = true;
          return -1;
        }
      }
      bits |= static_cast<uint32_t>(in.byte()) << have;
      if (!in.ok) return -1;
      block--;
      have += 8;
    }
    const int code = static_cast<int>(bits & ((1u << width) - 1));
    bits >>= width;
    have -= width;
    return code;
  }
};

juce::Image decode_gif(const unsigned char *data, size_t size) {
  GifReader in{data, size};
  in.skip(6);  // the signature
  in.skip(4);  // the screen size
  const unsigned flags = in.byte();
  in.skip(2);
  juce::PixelARGB global[256], local[256];
  unsigned global_count = 0;
  if (flags & 0x80) in.colours(global_count = 2u << (flags & 7), global);
  int transparent = -1;
  while (in.ok) {
    const unsigned c = in.byte();
    if (!in.ok || c == ';') return {};
    if (c == '!') {
      const unsigned label = in.byte();
      if (label == 0xf9) {
        const unsigned len = in.byte();
        const size_t start = in.i;
        const unsigned gflags = in.byte();
        in.skip(2);
        const unsigned index = in.byte();
        if (in.ok && len >= 4) transparent = (gflags & 1) ? static_cast<int>(index) : transparent;
        in.i = start;
        in.skip(len);
      }
      in.skip_blocks();
      continue;
    }
    if (c != ',') continue;  // stray bytes between blocks are passed over
    in.skip(4);              // the image's place on the screen
    const int w = static_cast<int>(in.word()), h = static_cast<int>(in.word());
    const unsigned iflags = in.byte();
    const juce::PixelARGB *table = global;
    unsigned count = global_count;
    if (iflags & 0x80) {
      in.colours(count = 2u << (iflags & 7), local);
      table = local;
    }
    const unsigned min_size = in.byte();
    if (!in.ok || min_size < 1 || min_size > 11 || !jgraphics_image_size_allowed(w, h)) return {};
    const bool alpha = transparent >= 0;
    juce::Image image(alpha ? juce::Image::ARGB : juce::Image::RGB, w, h, true);
    const juce::Image::BitmapData bits(image, juce::Image::BitmapData::writeOnly);

    // Rows in the order they come: straight down, or the four passes of an interlaced image.
    const bool interlaced = (iflags & 0x40) != 0;
    int pass = 0, row = 0, x = 0;
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    const int step = interlaced ? steps[0] : 1;
    int row_step = step;
    int64_t left = static_cast<int64_t>(w) * h;
    auto put = [&](unsigned index) {
      juce::PixelARGB p(0xff, 0, 0, 0);  // a code past the colour table is black
      if (static_cast<int>(index) == transparent)
        p = juce::PixelARGB(0, 0, 0, 0);
      else if (index < count)
        p = table[index];
      juce::uint8 *dest = bits.getPixelPointer(x, row);
      if (alpha)
        *reinterpret_cast<juce::PixelARGB *>(dest) = p;
      else
        reinterpret_cast<juce::PixelRGB *>(dest)->set(p);
      --left;
      if (++x == w) {
        x = 0;
        row += row_step;
        while (interlaced && row >= h && pass < 3) {
          row = starts[++pass];
          row_step = steps[pass];
        }
      }
    };

    const int clear = 1 << min_size, end = clear + 1;
    uint16_t prefix[4096];
    juce::uint8 suffix[4096];
    juce::uint8 stack[4097];
    for (int k = 0; k < clear; k++) suffix[k] = static_cast<juce::uint8>(k);
    int width = static_cast<int>(min_size) + 1, next = clear + 2, prev = -1;
    juce::uint8 first = 0;
    GifCodes codes{in};
    while (left > 0) {
      int code = codes.next(width);
      if (code < 0) return {};  // the pixels end early
      if (code == clear) {
        width = static_cast<int>(min_size) + 1;
        next = clear + 2;
        prev = -1;
        continue;
      }
      if (code == end) break;
      if (prev < 0) {
        if (code >= clear) return {};
        first = suffix[code];
        put(first);
        prev = code;
        continue;
      }
      const int incode = code;
      int depth = 0;
      if (code > next) return {};
      if (code == next) {
        stack[depth++] = first;
        code = prev;
      }
      while (code >= clear) {  // each entry's prefix is an older entry: the chain ends
        stack[depth++] = suffix[code];
        code = prefix[code];
      }
      first = suffix[code];
      stack[depth++] = first;
      while (depth > 0 && left > 0) put(stack[--depth]);
      if (next < 4096) {
        prefix[next] = static_cast<uint16_t>(prev);
        suffix[next] = first;
        if (++next == (1 << width) && width < 12) width++;
      }
      prev = incode;
    }
    if (left > 0) return {};
    return image;
  }
  return {};
}

}  // namespace

void jgraphics_set_image_pixel_limit(t_atom_ulong pixels) { g_pixel_limit = pixels; }

t_atom_ulong jgraphics_get_image_pixel_limit(void) { return g_pixel_limit; }

bool jgraphics_image_size_allowed(t_atom_long width, t_atom_long height) {
  return width > 0 && height > 0 && static_cast<t_atom_ulong>(width) <= 65535 &&
         static_cast<t_atom_ulong>(height) <= 65535 &&
         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= jgraphics_get_image_pixel_limit();
}

bool jgraphics_read_file(const char *nativepath, juce::MemoryBlock &out) {
  // Regular files only: a device or a pipe never ends, or never answers. The name goes to the
  // system as the bytes it is.
  errno = 0;
  if (!nativepath) return false;
  const int fd = ::open(nativepath, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && (!S_ISREG(st.st_mode) || st.st_size > kMaxImageFileBytes)) {
    errno = 0;
    ok = false;
  }
  if (ok) {
    out.setSize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (ok && done < out.getSize()) {
      const ssize_t n = ::read(fd, static_cast<char *>(out.getData()) + done, out.getSize() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        ok = false;
      else
        done += static_cast<size_t>(n);
    }
  }
  const int e = errno;
  ::close(fd);
  errno = e;
  return ok;
}

juce::Image jgraphics_decode_image(const void *data, size_t size, bool premultiplied) {
  const auto *d = static_cast<const unsigned char *>(data);
  if (!d || size == 0) return {};
  if (starts_with(d, size, "\x89PNG\r\n\x1a\n", 8)) return decode_png(d, size, premultiplied);
  if (starts_with(d, size, "\xff\xd8", 2)) return decode_jpeg(d, size);
  if (starts_with(d, size, "GIF87a", 6) || starts_with(d, size, "GIF89a", 6)) return decode_gif(d, size);
  return {};
}
