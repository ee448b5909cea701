// Native images and their pixel operations.
#include "qtimage/nativeimage.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

namespace {

// Null selects sysmem_newptr. Any allocator set here must return memory that sysmem_freeptr can
// release, because sketch_native_image_free uses that whichever allocator supplied the pixels.
t_sketch_allocfn s_alloc = nullptr;

inline bool usable(const t_sketch_native_image *x) { return x && x->data; }
// Coordinates count real pixels from the top left; width and height themselves are already
// outside.
inline bool inside(const t_sketch_native_image *x, t_atom_long px, t_atom_long py) {
  return px >= 0 && py >= 0 && px < x->width && py < x->height;
}
// Does no checking of its own, so callers test usable() and inside() first or keep their loops
// within the image. Rows are rowstride bytes apart, which can be more than 4 * width.
inline unsigned char *pixel(t_sketch_native_image *x, t_atom_long px, t_atom_long py) {
  return x->data + py * x->rowstride + 4 * px;
}
// Scales by 255 and drops the fraction: 0.5 gives 127, and only values that reach 255 after
// scaling give 255. The negated test catches NaN before the cast, where it would have no defined
// result.
inline unsigned char unit_to_byte(float v) {
  if (!(v > 0.f)) return 0;  // also NaN
  if (v > 1.f) v = 1.f;
  return static_cast<unsigned char>(v * 255.f);
}
// NaN fails both comparisons and comes out as 0.
inline float clamp_unit(float v) { return v > 1.f ? 1.f : (v > 0.f ? v : 0.f); }
inline bool channel_ok(t_atom_long c) { return c >= 0 && c <= 3; }
// memcpy lets a word be read from a byte pointer without breaking the alignment or aliasing rules;
// store_word does the same for writing.
inline uint32_t load_word(const unsigned char *p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
inline void store_word(unsigned char *p, uint32_t w) { std::memcpy(p, &w, 4); }

// Pixels as 32-bit words: byte 0 (alpha) is the low byte on this little-endian machine. Channel
// arithmetic runs on two 16-bit lanes at once: (alpha, green) and (red, blue).
static_assert(std::endian::native == std::endian::little, "pixel words assume a little-endian machine");
// Selects bytes 0 and 2 of a word and leaves eight clear bits above each, the headroom that sums
// and products need so that one lane never carries into the other.
constexpr uint32_t kLanes = 0x00FF00FFu;

// The mean of a 2 x 2 block, channel by channel.
inline uint32_t mean4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  // Four bytes add up to at most 1020, which fits a 16-bit lane. Shifting by 2 pushes the low bits
  // of the upper lane into the top of the lower one, and the mask then removes them. The mean is
  // rounded down: 1, 2, 2, 2 gives 7 >> 2 = 1.
  const uint32_t even = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes);
  const uint32_t odd = ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) + ((d >> 8) & kLanes);
  return ((even >> 2) & kLanes) | (((odd >> 2) & kLanes) << 8);
}

// d = (a x s + (256 - a) x d) >> 8 for red, green and blue with a weight a of 0..256; the
// destination keeps its alpha.
inline uint32_t blend(uint32_t s, uint32_t d, uint32_t a) {
  // The two weights add up to 256, so a lane holds at most 256 * 255 = 65280 and cannot overflow
  // into its neighbour. With a = 64, source 200 and destination 100 the result is (12800 + 19200)
  // >> 8 = 125.
  const uint32_t na = 256 - a;
  const uint32_t ag = ((a * (s & kLanes) + na * (d & kLanes)) >> 8) & kLanes;
  const uint32_t rb = ((a * ((s >> 8) & kLanes) + na * ((d >> 8) & kLanes)) >> 8) & kLanes;
  // Only green is taken from the first pair; the blended alpha in its low lane is dropped in
  // favour of the destination's own alpha byte.
  return (d & 0xFFu) | (ag & 0x00FF0000u) | (rb << 8);
}

// The pixel loop of the block copy for one case; the compiler specialises each combination.
template <bool SrcDoubled, bool DstDoubled, bool Blend, bool ConstAlpha>
void copy_block(unsigned char *d, t_atom_long dstride, const unsigned char *s, t_atom_long sstride,
                t_atom_long w, t_atom_long h, unsigned A) {
  // w and h count logical pixels. On a doubled side a logical pixel is a 2 x 2 block of real ones,
  // so both the step along a row and the step between rows double.
  const t_atom_long sstep = SrcDoubled ? 8 : 4, dstep = DstDoubled ? 8 : 4;
  const t_atom_long srow = SrcDoubled ? 2 * sstride : sstride, drow = DstDoubled ? 2 * dstride : dstride;
  for (t_atom_long y = 0; y < h; ++y, d += drow, s += srow) {
    if (!SrcDoubled && !DstDoubled && !Blend && !ConstAlpha) {
      std::memmove(d, s, static_cast<size_t>(4 * w));  // a sketch may copy from itself
      continue;
    }
    const unsigned char *sp = s;
    unsigned char *dp = d;
    for (t_atom_long x = 0; x < w; ++x, sp += sstep, dp += dstep) {
      // A doubled source is reduced to the mean of its block, alpha included, before any
      // weighting, so the blend below sees a single pixel value.
      const uint32_t v = SrcDoubled ? mean4(load_word(sp), load_word(sp + 4), load_word(sp + sstride),
                                            load_word(sp + sstride + 4))
                                    : load_word(sp);
      uint32_t a = 0;
      if (Blend) {
        // With a constant alpha the pixel's own alpha is ignored; otherwise it scales A. The
        // source colours are multiplied by this weight in blend(), so they are treated as not
        // premultiplied.
        a = ConstAlpha ? A : (A * (v & 0xFFu)) >> 8;
        // Full opacity has to be 256 for the source to replace the destination exactly. An opaque
        // pixel at A = 256 gives (256 * 255) >> 8 = 255, and a constant alpha of 1 also arrives as
        // 255; both are raised here.
        if (a == 255) a = 256;
      }
      const int blocks = DstDoubled ? 4 : 1;
      for (int b = 0; b < blocks; ++b) {
        // Bit 0 of b picks the column and bit 1 the row, so b = 0 to 3 visits the left and right
        // pixels of the upper row, then of the lower one. When blending, each of the four is mixed
        // with its own old value.
        unsigned char *q = dp + (b & 1) * 4 + (b >> 1) * dstride;
        if (Blend)
          store_word(q, blend(v, load_word(q), a));
        else if (ConstAlpha)
          store_word(q, (v & 0xFFFFFF00u) | A);
        else
          store_word(q, v);
      }
    }
  }
}

using t_copyfn = void (*)(unsigned char *, t_atom_long, const unsigned char *, t_atom_long, t_atom_long,
                          t_atom_long, unsigned);
// Turns a four-bit case number into template arguments: bit 0 source doubled, bit 1 destination
// doubled, bit 2 blend, bit 3 constant alpha.
template <int F>
constexpr t_copyfn copy_case() {
  return copy_block<(F & 1) != 0, (F & 2) != 0, (F & 4) != 0, (F & 8) != 0>;
}
// Entry i must be copy_case<i>, because copy_pixels indexes this table directly with the low four
// bits of its flags. The SKETCH_COPY_ flag values and the bit order in copy_case therefore have to
// change together.
constexpr t_copyfn s_copy_cases[16] = {copy_case<0>(),  copy_case<1>(),  copy_case<2>(),  copy_case<3>(),
                                       copy_case<4>(),  copy_case<5>(),  copy_case<6>(),  copy_case<7>(),
                                       copy_case<8>(),  copy_case<9>(),  copy_case<10>(), copy_case<11>(),
                                       copy_case<12>(), copy_case<13>(), copy_case<14>(), copy_case<15>()};

}  // namespace

YOL_BEGIN_C

// ---- Memory -----------------------------------------------------------------------------------------

void sketch_sys_setallocator(t_sketch_allocfn fn) { s_alloc = fn; }
void *sketch_sys_alloc(t_ptr_size size) { return s_alloc ? s_alloc(size) : sysmem_newptr(size); }

// ---- Native images --------------------------------------------------------------------------------

t_sketch_native_image *sketch_native_image_new(t_atom_long width, t_atom_long height) {
  if (width < 1 || height < 1) return nullptr;
  // Rows are padded to a multiple of 16 bytes: a width of 5 needs 20 bytes and gets a stride of
  // 32.
  const t_ptr_size stride = (4 * static_cast<t_ptr_size>(width) + 15) & ~static_cast<t_ptr_size>(15);
  auto *x = static_cast<t_sketch_native_image *>(sysmem_newptrclear(sizeof(t_sketch_native_image)));
  if (!x) return nullptr;
  const t_ptr_size bytes = stride * static_cast<t_ptr_size>(height);
  x->data = static_cast<unsigned char *>(sketch_sys_alloc(bytes));
  if (!x->data) {
    sysmem_freeptr(x);
    return nullptr;
  }
  // The pixels may come from a replaced allocator, so they are cleared here; a new image is
  // transparent black.
  std::memset(x->data, 0, bytes);
  x->width = width;
  x->height = height;
  x->rowstride = static_cast<t_atom_long>(stride);
  return x;
}

// Null is accepted. The pixels go first, since their pointer is stored in the structure.
void sketch_native_image_free(t_sketch_native_image *x) {
  if (!x) return;
  if (x->data) sysmem_freeptr(x->data);
  sysmem_freeptr(x);
}

t_atom_long sketch_native_image_getformat(t_sketch_native_image *) { return 0; }
t_atom_long sketch_native_image_getwidth(t_sketch_native_image *x) { return x ? x->width : -1; }
t_atom_long sketch_native_image_getheight(t_sketch_native_image *x) { return x ? x->height : -1; }
t_atom_long sketch_native_image_getrowstride(t_sketch_native_image *x) { return x ? x->rowstride : -1; }
unsigned char *sketch_native_image_getdata(t_sketch_native_image *x) { return x ? x->data : nullptr; }

// Pixels are stored as alpha, red, green, blue, while callers pass and receive red, green, blue,
// alpha; this and the setter convert between the two. On failure the result is -1 and rgba is left
// untouched.
t_atom_long sketch_native_image_getpixelchar(t_sketch_native_image *x, t_atom_long px, t_atom_long py,
                                             unsigned char *rgba) {
  if (!usable(x) || !rgba || !inside(x, px, py)) return -1;
  const unsigned char *p = pixel(x, px, py);
  rgba[0] = p[1];
  rgba[1] = p[2];
  rgba[2] = p[3];
  rgba[3] = p[0];
  return 0;
}

t_atom_long sketch_native_image_setpixelchar(t_sketch_native_image *x, t_atom_long px, t_atom_long py,
                                             const unsigned char *rgba) {
  if (!usable(x) || !rgba || !inside(x, px, py)) return -1;
  unsigned char *p = pixel(x, px, py);
  p[0] = rgba[3];
  p[1] = rgba[0];
  p[2] = rgba[1];
  p[3] = rgba[2];
  return 0;
}

t_atom_long sketch_native_image_getpixelfloat(t_sketch_native_image *x, t_atom_long px, t_atom_long py,
                                              float *rgba) {
  unsigned char c[4];
  // c is filled only when the byte version succeeds, so its result is tested before anything is
  // converted; it also checks the image and the position.
  if (!rgba || sketch_native_image_getpixelchar(x, px, py, c) != 0) return -1;
  for (int i = 0; i < 4; ++i) rgba[i] = c[i] / 255.f;
  return 0;
}

t_atom_long sketch_native_image_setpixelfloat(t_sketch_native_image *x, t_atom_long px, t_atom_long py,
                                              const float *rgba) {
  // rgba is read before the byte version is called, so it needs its own null check; the image and
  // position are checked there.
  if (!rgba) return -1;
  const unsigned char c[4] = {unit_to_byte(rgba[0]), unit_to_byte(rgba[1]), unit_to_byte(rgba[2]),
                              unit_to_byte(rgba[3])};
  return sketch_native_image_setpixelchar(x, px, py, c);
}

t_atom_long sketch_native_image_clearchar(t_sketch_native_image *x, const unsigned char *rgba) {
  if (!usable(x) || !rgba) return -1;
  // The colour is put into storage order once and then written as whole words. Only width pixels
  // of each row are written; the row padding keeps its contents.
  const unsigned char b[4] = {rgba[3], rgba[0], rgba[1], rgba[2]};
  const uint32_t w = load_word(b);
  for (t_atom_long y = 0; y < x->height; ++y) {
    unsigned char *row = x->data + y * x->rowstride;
    for (t_atom_long i = 0; i < x->width; ++i) store_word(row + 4 * i, w);
  }
  return 0;
}

t_atom_long sketch_native_image_clearfloat(t_sketch_native_image *x, const float *rgba) {
  if (!rgba) return -1;
  const unsigned char c[4] = {unit_to_byte(rgba[0]), unit_to_byte(rgba[1]), unit_to_byte(rgba[2]),
                              unit_to_byte(rgba[3])};
  return sketch_native_image_clearchar(x, c);
}

// The channel number is the byte offset inside a stored pixel: 0 alpha, 1 red, 2 green, 3 blue. It
// is not an index into the rgba arrays used by the pixel calls.
t_atom_long sketch_native_image_clearchannelchar(t_sketch_native_image *x, t_atom_long channel,
                                                 unsigned char value) {
  if (!usable(x) || !channel_ok(channel)) return -1;
  for (t_atom_long y = 0; y < x->height; ++y) {
    unsigned char *p = x->data + y * x->rowstride + channel;
    for (t_atom_long i = 0; i < x->width; ++i, p += 4) *p = value;
  }
  return 0;
}

t_atom_long sketch_native_image_clearchannelfloat(t_sketch_native_image *x, t_atom_long channel,
                                                  float value) {
  return sketch_native_image_clearchannelchar(x, channel, unit_to_byte(value));
}

YOL_END_C

namespace {

// The block copy past the checks, in 64 bits so that no sum of message numbers overflows.
t_atom_long copy_pixels(t_sketch_native_image *dst, t_sketch_native_image *src, t_atom_long flags,
                        long long dx, long long dy, long long dw, long long dh, long long sx, long long sy,
                        long long sw, long long sh, float alpha) {
  const bool sdbl = (flags & SKETCH_COPY_SRC_DOUBLED) != 0, ddbl = (flags & SKETCH_COPY_DST_DOUBLED) != 0;
  // All positions and sizes below are in logical pixels, so a doubled image counts half its width
  // and height. An odd last column or row is left out: a width of 5 gives 2.
  const long long dW = ddbl ? dst->width >> 1 : dst->width, dH = ddbl ? dst->height >> 1 : dst->height;
  const long long sW = sdbl ? src->width >> 1 : src->width, sH = sdbl ? src->height >> 1 : src->height;
  // A size below 1 means the whole source size. dw and dh only help decide whether the block
  // misses the destination altogether; they never scale or clip the copy.
  if (dw < 1) dw = sW;
  if (dh < 1) dh = sH;
  if (sw < 1) sw = sW;
  if (sh < 1) sh = sH;
  if (sx < 0) sx = 0;
  if (sy < 0) sy = 0;
  auto outside = [&](long long w, long long h, bool with_dst_size) {
    return dx > dW || dy > dH || sx > sW || sy > sH || (with_dst_size && (dx + dw <= 0 || dy + dh <= 0)) ||
           sx + w <= 0 || sy + h <= 0;
  };
  // A block that lies wholly outside is no error: nothing is copied and the result is still 0.
  if (outside(sw, sh, true)) return 0;

  // The block has the source size, clipped to both images.
  long long w = sw, h = sh;
  // A part cut off at the left or top also moves the source origin, so that the remaining pixels
  // keep their places. With dx = -3 and sw = 10, w becomes 7, sx grows by 3 and dx becomes 0.
  if (dx < 0) {
    w += dx;
    sx -= dx;
    dx = 0;
  }
  if (dy < 0) {
    h += dy;
    sy -= dy;
    dy = 0;
  }
  // Each test can only shrink the block, so it ends within both images. If the shift above took sx
  // past the source's edge, w turns negative here and the next check stops the copy.
  if (dx + w > dW) w = dW - dx;
  if (sx + w > sW) w = sW - sx;
  if (dy + h > dH) h = dH - dy;
  if (sy + h > sH) h = sH - sy;
  if (w <= 0 || h <= 0 || outside(w, h, false)) return 0;

  // Logical pixel (dx, dy) of a doubled image starts at real pixel (2 dx, 2 dy), hence the factor
  // 2 on both the row and the column offset.
  unsigned char *d = dst->data + (ddbl ? 2 : 1) * (dy * dst->rowstride + 4 * dx);
  const unsigned char *s = src->data + (sdbl ? 2 : 1) * (sy * src->rowstride + 4 * sx);
  const float a = clamp_unit(alpha);
  // A constant alpha may be stored as a pixel's alpha byte, so it must stay within 255. Otherwise
  // A is a multiplier, where 256 stands for 1 and leaves a pixel's alpha unchanged after the shift
  // by 8.
  const unsigned A =
      (flags & SKETCH_COPY_CONSTALPHA) ? static_cast<unsigned>(a * 255.f) : static_cast<unsigned>(a * 256.f);
  s_copy_cases[flags & 15](d, dst->rowstride, s, src->rowstride, static_cast<t_atom_long>(w),
                           static_cast<t_atom_long>(h), A);
  return 0;
}

}  // namespace

YOL_BEGIN_C

t_atom_long sketch_native_image_copypixels(t_sketch_native_image *dst, t_sketch_native_image *src,
                                           t_atom_long flags, t_atom_long dx, t_atom_long dy, t_atom_long dw,
                                           t_atom_long dh, t_atom_long sx, t_atom_long sy, t_atom_long sw,
                                           t_atom_long sh, float alpha) {
  if (!usable(dst) || !usable(src)) return -1;
  return copy_pixels(dst, src, flags, dx, dy, dw, dh, sx, sy, sw, sh, alpha);
}

// Works on the top left area common to both images. Each step reads and writes within one pixel
// position, so dst and src may be the same image, for instance to copy red into alpha.
t_atom_long sketch_native_image_copychannel(t_sketch_native_image *dst, t_sketch_native_image *src,
                                            t_atom_long flags, t_atom_long dstchannel, t_atom_long srcchannel,
                                            float amount) {
  if (!usable(dst) || !usable(src) || !channel_ok(dstchannel) || !channel_ok(srcchannel)) return -1;
  const t_atom_long w = dst->width < src->width ? dst->width : src->width;
  const t_atom_long h = dst->height < src->height ? dst->height : src->height;
  // An amount from 0 to 1 becomes a weight from 0 to 256, so 1 yields exactly the source value and
  // 0 keeps the destination.
  const int m = static_cast<int>(amount * 256.f);
  const bool blend = (flags & SKETCH_CHANNEL_BLEND) != 0, invert = (flags & SKETCH_CHANNEL_INVERT) != 0;
  for (t_atom_long y = 0; y < h; ++y) {
    unsigned char *d = dst->data + y * dst->rowstride + dstchannel;
    const unsigned char *s = src->data + y * src->rowstride + srcchannel;
    for (t_atom_long i = 0; i < w; ++i, d += 4, s += 4) {
      if (blend) {
        const int v = invert ? 255 - *s : *s;
        *d = static_cast<unsigned char>((v * m + (256 - m) * *d) >> 8);
      } else {
        *d = invert ? static_cast<unsigned char>(~*s) : *s;
      }
    }
  }
  return 0;
}

t_atom_long sketch_native_image_adjustchannel(t_sketch_native_image *x, t_atom_long channel, float scale,
                                              float offset) {
  if (!usable(x) || !channel_ok(channel)) return -1;
  // The offset is in byte units and the scale in 256ths. With scale 0.5 and offset 0.1, a byte of
  // 200 becomes 25 + ((128 * 200) >> 8) = 125. Scale -1 with offset 1 inverts the channel; results
  // are clamped to 0..255.
  const int off = static_cast<int>(offset * 255.f), sc = static_cast<int>(scale * 256.f);
  for (t_atom_long y = 0; y < x->height; ++y) {
    unsigned char *p = x->data + y * x->rowstride + channel;
    for (t_atom_long i = 0; i < x->width; ++i, p += 4) {
      const int c = off + ((sc * *p) >> 8);
      *p = static_cast<unsigned char>(c < 0 ? 0 : (c > 255 ? 255 : c));
    }
  }
  return 0;
}

t_atom_long sketch_native_image_channel_sym2int(t_symbol *s) {
  // gensym gives one pointer per name, so comparing pointers is enough. The order of the names is
  // the byte order of a stored pixel, and the -1 for other names is refused by channel_ok.
  static t_symbol *const names[4] = {gensym("alpha"), gensym("red"), gensym("green"), gensym("blue")};
  for (int i = 0; i < 4; ++i)
    if (s == names[i]) return i;
  return -1;
}

t_atom_long sketch_native_image_flip(t_sketch_native_image *x, t_atom_long horizontal, t_atom_long vertical) {
  if (!usable(x)) return -1;
  if (horizontal) {
    for (t_atom_long y = 0; y < x->height; ++y) {
      unsigned char *row = x->data + y * x->rowstride;
      // Stops at half the width, because going further would swap the pairs back. The middle
      // column of an odd width stays where it is.
      for (t_atom_long i = 0; i < x->width / 2; ++i) {
        unsigned char *a = row + 4 * i, *b = row + 4 * (x->width - 1 - i);
        const uint32_t t = load_word(a);
        store_word(a, load_word(b));
        store_word(b, t);
      }
    }
  }
  if (vertical) {
    // Rows are swapped through a small fixed buffer, so no allocation that could fail is needed. A
    // row of 100 pixels, 400 bytes, goes in pieces of 256 and 144; the padding is not touched.
    const size_t n = static_cast<size_t>(4 * x->width);
    unsigned char tmp[256];
    for (t_atom_long y = 0; y < x->height / 2; ++y) {
      unsigned char *a = x->data + y * x->rowstride, *b = x->data + (x->height - 1 - y) * x->rowstride;
      for (size_t off = 0; off < n; off += sizeof tmp) {
        const size_t k = n - off < sizeof tmp ? n - off : sizeof tmp;
        std::memcpy(tmp, a + off, k);
        std::memcpy(a + off, b + off, k);
        std::memcpy(b + off, tmp, k);
      }
    }
  }
  return 0;
}

t_atom_long sketch_native_image_swapxy(t_sketch_native_image *dst, t_sketch_native_image *src) {
  if (!usable(dst) || !usable(src)) return -1;
  // Rows of the destination are columns of the source, so each limit pairs one image's width with
  // the other's height. Destination pixels beyond the source keep their values. The images are
  // taken to be distinct, since pixels are written while others are still to be read.
  const t_atom_long ymax = src->width < dst->height ? src->width : dst->height;
  const t_atom_long xmax = src->height < dst->width ? src->height : dst->width;
  for (t_atom_long y = 0; y < ymax; ++y)
    for (t_atom_long x = 0; x < xmax; ++x) store_word(pixel(dst, x, y), load_word(pixel(src, y, x)));
  return 0;
}

YOL_END_C
