// Image files in memory decoded: PNG through libpng, JPEG through libjpeg, GIF by a reader of our
// own. The toolkit's own readers are not used: they crash on truncated PNGs, return partial JPEGs
// and read outside a GIF's colour table. Every decoder rejects damaged data as a whole (a
// truncated file gives no image, never a partial one), and no image larger than the pixel limit is
// made: a file's header cannot make us allocate what its size claims.
#ifndef YOL_QTIMAGE_IMAGEDECODE_H
#define YOL_QTIMAGE_IMAGEDECODE_H

// The toolkit first: the kernel's headers rename `error` inside the program.
#include <juce_graphics/juce_graphics.h>

#include "yol/ext_prefix.h"

// The image of PNG, JPEG or GIF bytes: ARGB when the file has alpha (a PNG with an alpha channel
// or a transparent colour, a GIF with a transparent colour), else RGB. ARGB pixels are
// premultiplied, as the toolkit expects, unless premultiplied is false: then they hold the file's
// colours and alpha as they are (the import's native images keep them so). Invalid when no
// decoder accepts the bytes or the image would hold more pixels than the limit.
juce::Image jgraphics_decode_image(const void *data, size_t size, bool premultiplied = true);
// The pixel limit guards against files that claim sizes no one can hold; tests and fuzzing lower
// it.
void jgraphics_set_image_pixel_limit(t_atom_ulong pixels);
t_atom_ulong jgraphics_get_image_pixel_limit(void);
// Whether an image of that size may be made: both sides from 1 to 65535 and no more pixels than
// the limit.
bool jgraphics_image_size_allowed(t_atom_long width, t_atom_long height);
// The whole of a file by its native path, or false (missing, not a regular file, unreadable, or
// larger than an image file can be). The path is bytes as the system takes them, whatever their
// encoding.
bool jgraphics_read_file(const char *nativepath, juce::MemoryBlock &out);

#endif
