// Native images: layout, single pixels, clears, the block copy with its clipping and blending, the
// channel operations, flips and transposition, and the refusals of every operation.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "qtimage/nativeimage.h"
#include "yol/ext_symbol.h"

namespace {

using Px = std::array<int, 4>;  // bytes a, r, g, b as stored

// The pointer's destructor skips the deleter when it holds null, so an Image made from a refused
// size is harmless to destroy.
struct ImageDeleter {
  void operator()(t_sketch_native_image *x) const { sketch_native_image_free(x); }
};
using Image = std::unique_ptr<t_sketch_native_image, ImageDeleter>;

// Holds null if the library refuses the size. Most tests use the result unchecked, so they must
// pass sides of at least 1.
Image make(t_atom_long w, t_atom_long h) { return Image(sketch_native_image_new(w, h)); }

// Reads the stored bytes directly, so the layout is checked without relying on the library's own
// pixel getters. Rows are stepped by rowstride, not 4 x width: a 5 pixel row takes 20 bytes but
// the next starts at 32. There is no bounds check; x and y must lie inside the image.
Px raw(t_sketch_native_image *im, t_atom_long x, t_atom_long y) {
  const unsigned char *p = im->data + y * im->rowstride + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}
// The counterpart of raw, with the same need for coordinates inside the image. Each value must be
// within 0..255, as the cast keeps just the low byte.
void put(t_sketch_native_image *im, t_atom_long x, t_atom_long y, Px v) {
  unsigned char *p = im->data + y * im->rowstride + 4 * x;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v[i]);
}
// Fills every pixel with a value made of its position: a = 255, r = x, g = y, b = 7.
void number(t_sketch_native_image *im) {
  // Coordinates are stored as bytes, so pixels stay distinguishable up to 256 per side; the widest
  // image numbered here is 100.
  for (t_atom_long y = 0; y < im->height; ++y)
    for (t_atom_long x = 0; x < im->width; ++x)
      put(im, x, y, {255, static_cast<int>(x), static_cast<int>(y), 7});
}

TEST(NativeImage, LayoutAndRefusedSizes) {
  struct Case {
    t_atom_long w, h, stride;
  };
  // The strides are 4 x width rounded up to a multiple of 16: 5 pixels need 20 bytes and get 32, 1
  // pixel needs 4 and gets 16, while 4 and 8 pixels fit exactly at 16 and 32.
  for (const Case &c : {Case{5, 3, 32}, Case{4, 1, 16}, Case{1, 1, 16}, Case{8, 2, 32}}) {
    Image im = make(c.w, c.h);
    ASSERT_TRUE(im);
    EXPECT_EQ(sketch_native_image_getrowstride(im.get()), c.stride) << c.w << " x " << c.h;
    EXPECT_EQ(sketch_native_image_getwidth(im.get()), c.w);
    EXPECT_EQ(sketch_native_image_getheight(im.get()), c.h);
    EXPECT_EQ(sketch_native_image_getformat(im.get()), 0);
  }
  // An image is never made with a side below 1.
  for (auto wh : {std::array<t_atom_long, 2>{0, 4}, {4, 0}, {-3, 4}, {4, -1}})
    EXPECT_EQ(sketch_native_image_new(wh[0], wh[1]), nullptr);
}

TEST(NativeImage, PixelsAreStoredAlphaRedGreenBlue) {
  Image im = make(5, 3);
  const float in[4] = {1.5f, -0.2f, 0.5f, 1.f};
  // Callers pass red, green, blue, alpha, while storage puts alpha first. Floats are clamped to
  // 0..1 and then truncated: 1.5 becomes 255, -0.2 becomes 0, and 0.5 x 255 = 127.5 becomes 127.
  ASSERT_EQ(sketch_native_image_setpixelfloat(im.get(), 4, 2, in), 0);
  EXPECT_EQ(raw(im.get(), 4, 2), (Px{255, 255, 0, 127}));
  float out[4];
  ASSERT_EQ(sketch_native_image_getpixelfloat(im.get(), 4, 2, out), 0);
  EXPECT_FLOAT_EQ(out[0], 1.f);
  EXPECT_FLOAT_EQ(out[1], 0.f);
  // Going through bytes loses precision: the 0.5 written comes back as 127/255, about 0.498.
  EXPECT_FLOAT_EQ(out[2], 127.f / 255.f);
  EXPECT_FLOAT_EQ(out[3], 1.f);
  const unsigned char c[4] = {10, 20, 30, 40};
  ASSERT_EQ(sketch_native_image_setpixelchar(im.get(), 0, 0, c), 0);
  EXPECT_EQ(raw(im.get(), 0, 0), (Px{40, 10, 20, 30}));

  ASSERT_EQ(sketch_native_image_clearchar(im.get(), c), 0);
  EXPECT_EQ(raw(im.get(), 4, 2), (Px{40, 10, 20, 30}));
  // Follows the clear to {40, 10, 20, 30}, so the other three bytes show that a channel clear
  // leaves them alone; 2.0 is clamped to 255.
  ASSERT_EQ(sketch_native_image_clearchannelfloat(im.get(), SKETCH_CHANNEL_GREEN, 2.f), 0);
  EXPECT_EQ(raw(im.get(), 3, 1), (Px{40, 10, 255, 30}));
  // The padding after the last pixel of a row is not written.
  EXPECT_EQ(im->data[20], 0);
}

TEST(NativeImage, EveryOperationRefusesMissingImagesOutsidePixelsAndBadChannels) {
  Image im = make(4, 4);
  // Its size and stride are plausible, so a refusal has to come from checking the null buffer
  // itself. It lives on the stack and must not be passed to sketch_native_image_free.
  t_sketch_native_image nobuf = {4, 4, 16, nullptr};
  float f[4] = {0, 0, 0, 0};
  unsigned char c[4] = {0, 0, 0, 0};
  for (t_sketch_native_image *x : {static_cast<t_sketch_native_image *>(nullptr), &nobuf}) {
    EXPECT_EQ(sketch_native_image_getpixelfloat(x, 0, 0, f), -1);
    EXPECT_EQ(sketch_native_image_setpixelchar(x, 0, 0, c), -1);
    EXPECT_EQ(sketch_native_image_clearchar(x, c), -1);
    EXPECT_EQ(sketch_native_image_clearchannelchar(x, 0, 1), -1);
    // The bad image is tried as destination here and as source in the next call, since either one
    // alone must cause the refusal.
    EXPECT_EQ(sketch_native_image_copypixels(x, im.get(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.f), -1);
    EXPECT_EQ(sketch_native_image_copypixels(im.get(), x, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.f), -1);
    EXPECT_EQ(sketch_native_image_copychannel(x, im.get(), 0, 0, 0, 1.f), -1);
    EXPECT_EQ(sketch_native_image_adjustchannel(x, 0, 1.f, 0.f), -1);
    EXPECT_EQ(sketch_native_image_flip(x, 1, 1), -1);
    EXPECT_EQ(sketch_native_image_swapxy(x, im.get()), -1);
  }
  EXPECT_EQ(sketch_native_image_getwidth(nullptr), -1);
  EXPECT_EQ(sketch_native_image_getrowstride(nullptr), -1);
  EXPECT_EQ(sketch_native_image_getdata(nullptr), nullptr);
  sketch_native_image_free(nullptr);  // nothing
  // Valid coordinates run from 0 to 3, so each pair is one step past a different edge.
  for (auto xy : {std::array<t_atom_long, 2>{-1, 0}, {0, -1}, {4, 0}, {0, 4}}) {
    EXPECT_EQ(sketch_native_image_getpixelchar(im.get(), xy[0], xy[1], c), -1);
    EXPECT_EQ(sketch_native_image_setpixelfloat(im.get(), xy[0], xy[1], f), -1);
  }
  // These are the values just outside the channel range 0..3. In copychannel the destination and
  // source channels are tested separately, each with the other one valid.
  for (t_atom_long ch : {-1, 4}) {
    EXPECT_EQ(sketch_native_image_clearchannelchar(im.get(), ch, 1), -1);
    EXPECT_EQ(sketch_native_image_copychannel(im.get(), im.get(), 0, ch, 0, 1.f), -1);
    EXPECT_EQ(sketch_native_image_copychannel(im.get(), im.get(), 0, 0, ch, 1.f), -1);
    EXPECT_EQ(sketch_native_image_adjustchannel(im.get(), ch, 1.f, 0.f), -1);
  }
}

TEST(NativeImage, ChannelNames) {
  struct Case {
    const char *name;
    t_atom_long index;
  };
  // The index is also the channel's byte offset within a stored pixel. Matching is case-sensitive,
  // and an unknown name gives -1, which the channel operations refuse in turn.
  for (const Case &c : {Case{"alpha", 0}, Case{"red", 1}, Case{"green", 2}, Case{"blue", 3},
                        Case{"luminance", -1}, Case{"Red", -1}, Case{"", -1}})
    EXPECT_EQ(sketch_native_image_channel_sym2int(gensym(c.name)), c.index) << c.name;
  EXPECT_EQ(sketch_native_image_channel_sym2int(nullptr), -1);
}

TEST(NativeImageCopy, ClipsAtTheEdgesOfBothImages) {
  Image src = make(10, 2), dst = make(8, 2);
  number(src.get());
  // Destination x -3: the first three source columns fall outside; 7 columns from source column 3.
  ASSERT_EQ(sketch_native_image_copypixels(dst.get(), src.get(), 0, -3, 0, 0, 0, 0, 0, 0, 0, 1.f), 0);
  for (t_atom_long x = 0; x < 7; ++x)
    EXPECT_EQ(raw(dst.get(), x, 0), (Px{255, static_cast<int>(x + 3), 0, 7}));
  // The copy ends at column 6, so this pixel still has the zeros that a new image starts with.
  EXPECT_EQ(raw(dst.get(), 7, 0), (Px{0, 0, 0, 0}));

  // A block starting at the destination's width, or past the source, copies nothing.
  Image fresh = make(8, 2);
  // Nothing left after clipping counts as success, hence 0 and not -1. The three calls miss in
  // different ways: destination x equal to the width 8, source x 11 beyond the width 10, and a
  // shift of -10 that pushes all ten columns off the left edge.
  EXPECT_EQ(sketch_native_image_copypixels(fresh.get(), src.get(), 0, 8, 0, 0, 0, 0, 0, 0, 0, 1.f), 0);
  EXPECT_EQ(sketch_native_image_copypixels(fresh.get(), src.get(), 0, 0, 0, 0, 0, 11, 0, 0, 0, 1.f), 0);
  EXPECT_EQ(sketch_native_image_copypixels(fresh.get(), src.get(), 0, -10, 0, 0, 0, 0, 0, 0, 0, 1.f), 0);
  for (t_atom_long x = 0; x < 8; ++x) EXPECT_EQ(raw(fresh.get(), x, 1), (Px{0, 0, 0, 0}));

  // A sub-block: source (2, 1), 3 x 1, at destination (4, 0); it ends inside the destination.
  ASSERT_EQ(sketch_native_image_copypixels(fresh.get(), src.get(), 0, 4, 0, 3, 1, 2, 1, 3, 1, 1.f), 0);
  // Red and green carry the source position, so {255, 2, 1, 7} proves the pixel came from (2, 1).
  // Column 7 and row 1 must stay zero because the block is 3 wide and 1 high.
  EXPECT_EQ(raw(fresh.get(), 4, 0), (Px{255, 2, 1, 7}));
  EXPECT_EQ(raw(fresh.get(), 6, 0), (Px{255, 4, 1, 7}));
  EXPECT_EQ(raw(fresh.get(), 7, 0), (Px{0, 0, 0, 0}));
  EXPECT_EQ(raw(fresh.get(), 4, 1), (Px{0, 0, 0, 0}));
}

TEST(NativeImageCopy, BlendsAndReplacesByTheFlags) {
  struct Case {
    const char *what;
    // Bits combine: 4 blends over the destination and keeps its alpha, 8 uses the constant alpha
    // in place of the source's, and 0 ignores the alpha argument.
    t_atom_long flags;
    float alpha;
    Px src, dst, expected;
  };
  // The half-alpha results fit a weight of 127 out of 256, as 0.5 x 255 is truncated: red 200 x
  // 127 >> 8 = 99, green (100 x 127 + 50 x 129) >> 8 = 74, blue 200 x 129 >> 8 = 100. Full opacity
  // has to give the source exactly, with no loss from the shift.
  const Case cases[] = {
      {"an opaque source at alpha 1 replaces the colour exactly",
       4,
       1.f,
       {255, 200, 100, 3},
       {17, 0, 50, 250},
       {17, 200, 100, 3}},
      {"half alpha mixes half and keeps the destination's alpha",
       4,
       0.5f,
       {255, 200, 100, 0},
       {9, 0, 50, 200},
       {9, 99, 74, 100}},
      {"the source alpha weights the blend",
       4,
       1.f,
       {128, 255, 255, 255},
       {255, 0, 0, 0},
       {255, 127, 127, 127}},
      {"a constant alpha blends by itself", 12, 0.5f, {0, 200, 100, 0}, {9, 0, 50, 200}, {9, 99, 74, 100}},
      {"a constant alpha without blending is the written alpha",
       8,
       0.5f,
       {3, 200, 100, 1},
       {9, 0, 50, 200},
       {127, 200, 100, 1}},
      {"plain copies every byte", 0, 0.f, {3, 200, 100, 1}, {9, 0, 50, 200}, {3, 200, 100, 1}},
      {"alpha is clamped to 0..1", 4, 7.f, {255, 200, 100, 3}, {17, 0, 50, 250}, {17, 200, 100, 3}},
  };
  // Fresh images for each case, because a blend depends on what the destination already holds.
  for (const Case &c : cases) {
    Image src = make(1, 1), dst = make(1, 1);
    put(src.get(), 0, 0, c.src);
    put(dst.get(), 0, 0, c.dst);
    ASSERT_EQ(sketch_native_image_copypixels(dst.get(), src.get(), c.flags, 0, 0, 0, 0, 0, 0, 0, 0, c.alpha),
              0);
    EXPECT_EQ(raw(dst.get(), 0, 0), c.expected) << c.what;
  }
}

TEST(NativeImageCopy, DoubledImagesAverageOrSpreadBlocks) {
  // A doubled 2 x 1 source (4 x 2 bitmap): logical pixel 1 is the mean of its 2 x 2 block.
  Image src = make(4, 2), dst = make(2, 1);
  put(src.get(), 2, 0, {255, 100, 0, 8});
  put(src.get(), 3, 0, {255, 200, 40, 8});
  put(src.get(), 2, 1, {55, 0, 80, 8});
  put(src.get(), 3, 1, {55, 100, 120, 9});
  // The source x of 1 counts logical pixels, so it selects bitmap columns 2 and 3. The means are
  // alpha 620 / 4 = 155, red 400 / 4 = 100, green 240 / 4 = 60 and blue 33 / 4, truncated to 8.
  ASSERT_EQ(sketch_native_image_copypixels(dst.get(), src.get(), 1, 0, 0, 0, 0, 1, 0, 0, 0, 1.f), 0);
  EXPECT_EQ(raw(dst.get(), 0, 0), (Px{155, 100, 60, 8}));
  // With blending the mean alpha weights it: 155 x 256 >> 8 = 155 over black.
  Image black = make(1, 1);
  put(black.get(), 0, 0, {255, 0, 0, 0});
  // Flags 5 are 1 (doubled source) plus 4 (blend). Averaging comes first, then the weight of 155:
  // 100 x 155 >> 8 = 60, 60 x 155 >> 8 = 36, 8 x 155 >> 8 = 4.
  ASSERT_EQ(sketch_native_image_copypixels(black.get(), src.get(), 5, 0, 0, 0, 0, 1, 0, 0, 0, 1.f), 0);
  EXPECT_EQ(raw(black.get(), 0, 0), (Px{255, 60, 36, 4}));

  // A doubled destination gets each source pixel as a 2 x 2 block at twice the position.
  Image one = make(1, 1), big = make(6, 4);
  put(one.get(), 0, 0, {255, 1, 2, 3});
  ASSERT_EQ(sketch_native_image_copypixels(big.get(), one.get(), 2, 1, 1, 0, 0, 0, 0, 0, 0, 1.f), 0);
  for (t_atom_long y = 0; y < 4; ++y)
    for (t_atom_long x = 0; x < 6; ++x) {
      // Destination (1, 1) is logical too, so it covers bitmap columns and rows 2 to 3.
      const bool in = x >= 2 && x < 4 && y >= 2 && y < 4;
      EXPECT_EQ(raw(big.get(), x, y), in ? (Px{255, 1, 2, 3}) : (Px{0, 0, 0, 0})) << x << ", " << y;
    }
}

TEST(NativeImage, ChannelCopyAndAdjust) {
  struct Case {
    const char *what;
    t_atom_long flags;
    float amount;
    int expected;  // the destination's red after copying the source's green (200) over red 100
  };
  // Flag 16 inverts the source first: 255 - 200 = 55. A half here weighs 128 of 256, unlike the
  // 127 in the block copy: (200 + 100) / 2 = 150, and (55 + 100) / 2 = 77.5 gives 77.
  const Case cases[] = {{"plain", 0, 1.f, 200},
                        {"inverted", 16, 1.f, 55},
                        {"blend by a half", 4, 0.5f, 150},
                        {"blend the inverse by a half", 20, 0.5f, 77},
                        {"blend by nothing", 4, 0.f, 100}};
  for (const Case &c : cases) {
    Image src = make(2, 1), dst = make(3, 2);
    put(src.get(), 0, 0, {1, 2, 200, 4});
    put(dst.get(), 0, 0, {9, 100, 9, 9});
    put(dst.get(), 2, 0, {9, 100, 9, 9});
    // The destination channel comes before the source channel. The shapes differ on purpose: only
    // the shared 2 x 1 area may be written, so the pixel at column 2 keeps its red.
    ASSERT_EQ(sketch_native_image_copychannel(dst.get(), src.get(), c.flags, SKETCH_CHANNEL_RED,
                                              SKETCH_CHANNEL_GREEN, c.amount),
              0);
    EXPECT_EQ(raw(dst.get(), 0, 0), (Px{9, c.expected, 9, 9})) << c.what;
    EXPECT_EQ(raw(dst.get(), 2, 0), (Px{9, 100, 9, 9})) << c.what << ": outside the smaller width";
  }
  Image im = make(3, 1);
  put(im.get(), 0, 0, {0, 0, 0, 10});
  put(im.get(), 1, 0, {0, 0, 0, 200});
  put(im.get(), 2, 0, {0, 0, 0, 100});
  // blue = 0.1 x 255 + (2 x 256 x blue) >> 8, clamped.
  ASSERT_EQ(sketch_native_image_adjustchannel(im.get(), SKETCH_CHANNEL_BLUE, 2.f, 0.1f), 0);
  // The offset 0.1 x 255 is truncated to 25, and 2 x 10 adds 20, giving 45. The next pixel would
  // reach 25 + 400 = 425 and is held at 255.
  EXPECT_EQ(raw(im.get(), 0, 0)[3], 45);
  EXPECT_EQ(raw(im.get(), 1, 0)[3], 255);
  ASSERT_EQ(sketch_native_image_adjustchannel(im.get(), SKETCH_CHANNEL_BLUE, 1.f, -1.f), 0);
  // An offset of -1 subtracts 255, so 100 would go negative and must stop at 0 without wrapping.
  EXPECT_EQ(raw(im.get(), 2, 0)[3], 0);
}

TEST(NativeImage, FlipsAndTransposes) {
  Image row = make(3, 1);
  number(row.get());
  // The first switch mirrors columns, the second rows. With an odd width the middle pixel has no
  // partner and stays in place.
  ASSERT_EQ(sketch_native_image_flip(row.get(), 1, 0), 0);
  EXPECT_EQ(raw(row.get(), 0, 0)[1], 2);
  EXPECT_EQ(raw(row.get(), 1, 0)[1], 1);
  EXPECT_EQ(raw(row.get(), 2, 0)[1], 0);

  Image col = make(2, 3);
  number(col.get());
  ASSERT_EQ(sketch_native_image_flip(col.get(), 0, 1), 0);
  EXPECT_EQ(raw(col.get(), 1, 0), (Px{255, 1, 2, 7}));
  EXPECT_EQ(raw(col.get(), 1, 1), (Px{255, 1, 1, 7}));
  EXPECT_EQ(raw(col.get(), 0, 2), (Px{255, 0, 0, 7}));

  // A wide row is exchanged whole.
  Image wide = make(100, 2);
  number(wide.get());
  ASSERT_EQ(sketch_native_image_flip(wide.get(), 1, 1), 0);
  // With both switches on, each corner receives the opposite one: (0, 0) now holds what was at
  // (99, 1).
  EXPECT_EQ(raw(wide.get(), 0, 0), (Px{255, 99, 1, 7}));
  EXPECT_EQ(raw(wide.get(), 99, 1), (Px{255, 0, 0, 7}));

  // Transposition over the overlap of the two shapes.
  Image src = make(3, 2), dst = make(2, 2);
  number(src.get());
  // Destination (x, y) takes source (y, x), so (1, 0) receives (0, 1). A full transpose of 3 x 2
  // needs three rows; with two, source column 2 is dropped.
  ASSERT_EQ(sketch_native_image_swapxy(dst.get(), src.get()), 0);
  EXPECT_EQ(raw(dst.get(), 1, 0), (Px{255, 0, 1, 7}));
  EXPECT_EQ(raw(dst.get(), 0, 1), (Px{255, 1, 0, 7}));
  EXPECT_EQ(raw(dst.get(), 1, 1), (Px{255, 1, 1, 7}));
}

}  // namespace
