// What the parts of the graphics layer share among themselves.
#ifndef YOL_GRAPHICS_JGRAPHICS_INTERNAL_H
#define YOL_GRAPHICS_JGRAPHICS_INTERNAL_H

#include "yol/jgraphics_juce.h"

#include <algorithm>
#include <cmath>

// A coordinate as an int, truncated toward zero (0 for values that are not finite).
inline int jgraphics_trunc(double v) {
  return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1e9, 1e9)) : 0;
}

// The toolkit's pixel format of a surface format: 0, 1, 2 as listed, the toolkit's single channel
// (3) as it is; any other value is a format the toolkit does not know.
juce::Image::PixelFormat jgraphics_juce_format(t_jgraphics_format format);
// A surface record over the image (owned; may be null), reference count 1.
t_jsurface *jgraphics_surface_new(juce::Image *image);
// Hands the source's fill for one drawing (alpha lowers its opacity) to the toolkit context;
// without a source the context keeps what it holds.
void jgraphics_install_source(t_jgraphics_state *st, juce::Graphics &gr, double alpha);
// Removes from a list of font names, from the last to the first, each name that is a style
// variant of another: a name ending in a style (" bold", " italic" ...) whose base, or the base
// followed by " plain", is in the list.
void jfont_remove_style_variants(juce::StringArray &names);
// Maps the point in place in single precision.
void jgraphics_map_point(const juce::AffineTransform &t, double *x, double *y);
// Removes a named surface from the shared image table (its last reference is going).
void jgraphics_forget_shared_surface(t_jsurface *s);
// The first of the bundle's resources name.ext (for each extension in order), then name, that
// exists, read whole; false when none exists or none can be read.
bool jgraphics_read_resource(const void *bundle, const char *name,
                             std::initializer_list<const char *> extensions, juce::MemoryBlock &out);
// The native path of a file by name and path id (which must exist), or false.
bool jgraphics_native_path(const char *filename, short path, char *native);

#endif
