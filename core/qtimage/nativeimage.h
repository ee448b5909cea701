// Native images: the 32-bit offscreen pictures (yol/ext_qtimage.h) and their pixel operations.
// Main thread only.
#ifndef YOL_QTIMAGE_NATIVEIMAGE_H
#define YOL_QTIMAGE_NATIVEIMAGE_H

#include "yol/ext_prefix.h"
#include "yol/ext_qtimage.h"
#include "yol/ext_symbol.h"

YOL_BEGIN_C

// Byte index of each channel in a pixel.
enum { SKETCH_CHANNEL_ALPHA = 0, SKETCH_CHANNEL_RED = 1, SKETCH_CHANNEL_GREEN = 2, SKETCH_CHANNEL_BLUE = 3 };

// Flags of the block copy.
enum {
  SKETCH_COPY_SRC_DOUBLED = 1,  // the source is a doubled bitmap: each logical pixel is a 2 x 2 block
  SKETCH_COPY_DST_DOUBLED = 2,  // the destination is doubled
  SKETCH_COPY_BLEND = 4,        // blend by alpha instead of replacing
  SKETCH_COPY_CONSTALPHA = 8    // the alpha argument is the alpha of the written pixels
};
// Flags of the channel copy.
enum { SKETCH_CHANNEL_BLEND = 4, SKETCH_CHANNEL_INVERT = 16 };

// Null for a width or height below 1 or without memory.
t_sketch_native_image *sketch_native_image_new(t_atom_long width, t_atom_long height);
void sketch_native_image_free(t_sketch_native_image *x);
t_atom_long sketch_native_image_getformat(t_sketch_native_image *x);  // 0: the one format
t_atom_long sketch_native_image_getwidth(t_sketch_native_image *x);   // -1 for null
t_atom_long sketch_native_image_getheight(t_sketch_native_image *x);
t_atom_long sketch_native_image_getrowstride(t_sketch_native_image *x);
unsigned char *sketch_native_image_getdata(t_sketch_native_image *x);

// Single pixels: components 0..1 (floats) or bytes, in the order red, green, blue, alpha. 0, or -1
// without a buffer or for a pixel outside the image. Floats are clamped to 0..1, times 255,
// truncated.
t_atom_long sketch_native_image_getpixelfloat(t_sketch_native_image *x, t_atom_long px, t_atom_long py,
                                              float *rgba);
t_atom_long sketch_native_image_setpixelfloat(t_sketch_native_image *x, t_atom_long px, t_atom_long py,
                                              const float *rgba);
t_atom_long sketch_native_image_getpixelchar(t_sketch_native_image *x, t_atom_long px, t_atom_long py,
                                             unsigned char *rgba);
t_atom_long sketch_native_image_setpixelchar(t_sketch_native_image *x, t_atom_long px, t_atom_long py,
                                             const unsigned char *rgba);

// Clearing the whole image, or one channel (a byte index 0..3) of every pixel.
t_atom_long sketch_native_image_clearchar(t_sketch_native_image *x, const unsigned char *rgba);
t_atom_long sketch_native_image_clearfloat(t_sketch_native_image *x, const float *rgba);
t_atom_long sketch_native_image_clearchannelchar(t_sketch_native_image *x, t_atom_long channel,
                                                 unsigned char value);
t_atom_long sketch_native_image_clearchannelfloat(t_sketch_native_image *x, t_atom_long channel, float value);

// Block copy in logical pixels (a doubled image counts half its size). A width or height below 1
// means the source's; the block has the source width and height and is clipped to both images.
// -1 for a missing image or buffer, else 0.
t_atom_long sketch_native_image_copypixels(t_sketch_native_image *dst, t_sketch_native_image *src,
                                           t_atom_long flags, t_atom_long dx, t_atom_long dy, t_atom_long dw,
                                           t_atom_long dh, t_atom_long sx, t_atom_long sy, t_atom_long sw,
                                           t_atom_long sh, float alpha);
// One channel of the source into one of the destination, over the smaller size of the two.
t_atom_long sketch_native_image_copychannel(t_sketch_native_image *dst, t_sketch_native_image *src,
                                            t_atom_long flags, t_atom_long dstchannel, t_atom_long srcchannel,
                                            float amount);
// c = offset x 255 + (scale x 256 x c) >> 8, clamped to 0..255.
t_atom_long sketch_native_image_adjustchannel(t_sketch_native_image *x, t_atom_long channel, float scale,
                                              float offset);
t_atom_long sketch_native_image_channel_sym2int(t_symbol *s);  // "alpha" 0 .. "blue" 3, else -1
t_atom_long sketch_native_image_flip(t_sketch_native_image *x, t_atom_long horizontal, t_atom_long vertical);
t_atom_long sketch_native_image_swapxy(t_sketch_native_image *dst, t_sketch_native_image *src);

// The allocator of image and texture buffers (kernel memory by default); tests put one in that
// fails. Null restores the default.
typedef void *(*t_sketch_allocfn)(t_ptr_size size);
void sketch_sys_setallocator(t_sketch_allocfn fn);
void *sketch_sys_alloc(t_ptr_size size);

YOL_END_C

#endif
