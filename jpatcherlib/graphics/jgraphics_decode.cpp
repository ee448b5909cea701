// Decoding image files held in memory: PNG through libpng, JPEG through libjpeg, GIF through the
// toolkit's reader. Every decoder rejects damaged data as a whole (a truncated file gives no
// image, never a partial one), and no image larger than the pixel limit is made: a file's header
// cannot make us allocate what its size claims.
#include "graphics/jgraphics_internal.h"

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

bool starts_with(const unsigned char *d, size_t n, const char *sig, size_t len) {
  return n >= len && std::memcmp(d, sig, len) == 0;
}

// ---- PNG ------------------------------------------------------------------------------------------------

juce::Image decode_png(const unsigned char *data, size_t size) {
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
  // As the toolkit reads PNGs: with alpha (or a transparent colour) premultiplied ARGB, else RGB.
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  juce::Image image(alpha ? juce::Image::ARGB : juce::Image::RGB, static_cast<int>(png.width),
                    static_cast<int>(png.height), false);
  const juce::Image::BitmapData bits(image, juce::Image::BitmapData::writeOnly);
  if (!png_image_finish_read(&png, nullptr, bits.data, static_cast<png_int_32>(bits.lineStride), nullptr)) {
    png_image_free(&png);
    return {};
  }
  if (alpha)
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

// The size of the first image of a GIF, found as the toolkit's reader finds it, or false.
bool gif_size(const unsigned char *d, size_t n, int &w, int &h) {
  size_t i = 6 + 4 + 3;  // signature, screen size, flags
  if (n < i) return false;
  if (d[10] & 0x80) i += 3u * (2u << (d[10] & 7));  // the global colour table
  auto skip_blocks = [&]() {
    while (i < n) {
      const size_t len = d[i++];
      if (len == 0) return true;
      i += len;
    }
    return false;
  };
  while (i < n) {
    const unsigned char c = d[i++];
    if (c == ';') return false;
    if (c == '!') {
      if (i++ >= n || !skip_blocks()) return false;
      continue;
    }
    if (c != ',') continue;
    if (i + 9 > n) return false;
    w = d[i + 4] | (d[i + 5] << 8);
    h = d[i + 6] | (d[i + 7] << 8);
    return true;
  }
  return false;
}

juce::Image decode_gif(const unsigned char *data, size_t size) {
  int w = 0, h = 0;
  if (!gif_size(data, size, w, h) || !jgraphics_image_size_allowed(w, h)) return {};
  juce::MemoryInputStream in(data, size, false);
  return juce::GIFImageFormat().decodeImage(in);
}

}  // namespace

void jgraphics_set_image_pixel_limit(t_atom_ulong pixels) { g_pixel_limit = pixels; }

t_atom_ulong jgraphics_get_image_pixel_limit(void) { return g_pixel_limit; }

juce::Image jgraphics_decode_image(const void *data, size_t size) {
  const auto *d = static_cast<const unsigned char *>(data);
  if (!d || size == 0) return {};
  if (starts_with(d, size, "\x89PNG\r\n\x1a\n", 8)) return decode_png(d, size);
  if (starts_with(d, size, "\xff\xd8", 2)) return decode_jpeg(d, size);
  if (starts_with(d, size, "GIF87a", 6) || starts_with(d, size, "GIF89a", 6)) return decode_gif(d, size);
  return {};
}
