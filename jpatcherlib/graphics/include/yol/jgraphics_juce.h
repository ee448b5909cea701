// The graphics layer's records and its toolkit side, for the user-interface libraries (C++ only;
// plug-ins see jgraphics.h). Every context ends in the toolkit's software renderer: a
// juce::Graphics over a juce::Image, or one that a component paints with.
#ifndef YOL_JGRAPHICS_JUCE_H
#define YOL_JGRAPHICS_JUCE_H

// The toolkit first: the kernel's headers rename `error` inside the program.
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

#include "qtimage/imagedecode.h"  // decoding image files, and their pixel limit
#include "yol/jgraphics.h"

namespace yol {
class NativeGlyphArrangement;
}

// A font: a reference count and the toolkit's font (family, height, bold, italic, underline).
// Every graphics state holds one by value.
struct _jfont {
  t_int32 refcount;
  juce::Font font;
};

// A text layout: the arrangement it owns and the colour it draws in.
struct _jtextlayout {
  yol::NativeGlyphArrangement *arrangement;
  t_jrgba color;
};

// The colour transform of solid sources: c * scale + offset per channel, not clamped.
struct t_jcolortransform {
  double red_scale, red_offset;
  double green_scale, green_offset;
  double blue_scale, blue_offset;
  double alpha_scale, alpha_offset;
};

// A drawing target.
struct _jsurface {
  juce::Image *image;        // owned; null for a surface over a toolkit context
  juce::Graphics *graphics;  // paints into the image or a component; may be null
  t_int32 owns_graphics;     // 1 when the surface deletes the graphics
  double width, height;      // recorded only for surfaces over a toolkit context
  double device_offset_x, device_offset_y;
  t_int32 refcount;
  t_symbol *name;  // the key of the shared image table, or null
};

// One graphics state. A state holds one reference to its surface and one to its source.
struct t_jgraphics_state {
  t_jsurface *surface;
  juce::AffineTransform base;           // device space to the toolkit context
  juce::AffineTransform user;           // user space to device space
  juce::AffineTransform inverse;        // always the inverse of user
  juce::AffineTransform source_matrix;  // the user matrix when the source was set
  t_jcolortransform colortransform;
  t_int32 fill_rule;
  t_int32 line_cap;
  t_int32 line_join;
  double line_width;
  t_int32 dash_count;
  float *dashes;  // dash_count lengths (C heap), or null
  double dash_offset;
  t_jfont font;
  t_jpattern *source;   // may be null
  juce::Colour colour;  // the last solid source, for the fast calls, images and text
};

// A drawing context. It owns its current state and every saved one.
struct _jgraphics {
  t_jgraphics_state *state;
  juce::Path path;  // in device space
  std::vector<t_jgraphics_state *> stack;
  t_jsurface *target;  // one reference
  t_int32 refcount;
};

// A source pattern. getBrush answers a fill for one request (its transform maps pattern space to
// the toolkit context; alpha < 1 lowers its opacity); the fill stays the pattern's.
struct _jpattern {
  explicit _jpattern(t_int32 ext) : extend(ext) {}
  virtual ~_jpattern() = default;
  _jpattern(const _jpattern &) = delete;
  _jpattern &operator=(const _jpattern &) = delete;
  virtual t_atom_long getType() const = 0;
  virtual const juce::FillType *getBrush(const juce::AffineTransform &transform, double alpha) = 0;
  void clearBrush() { brush.reset(); }

  t_int32 refcount = 1;
  juce::AffineTransform matrix;  // user space to pattern space
  t_int32 extend;
  std::unique_ptr<juce::FillType> brush;  // the fill last handed out
};

// A stored path.
struct _jpath {
  juce::Path path;
};

// A context over a toolkit context that a component paints with: the surface refers to the
// graphics without owning it; width and height (device units) are recorded for groups.
t_jgraphics *jgraphics_create_internal(juce::Graphics &g, const juce::AffineTransform &base, double width,
                                       double height);
// A surface that takes ownership of the image.
t_jsurface *jgraphics_image_surface_create_from_juce_image(juce::Image *image);
// The user matrix followed by the base transform.
juce::AffineTransform jgraphics_get_user_to_screen_transform(t_jgraphics *g);
// The toolkit context that drawing goes into now (null when there is none).
inline juce::Graphics *jgraphics_get_juce_graphics(t_jgraphics *g) {
  return g && g->state->surface ? g->state->surface->graphics : nullptr;
}

// The toolkit drawing of SVG text, read as jsvg_create_from_xmlstring reads it; null when the text
// is no SVG drawing. (The drawing classes are the toolkit's interface module's.)
namespace juce {
class Drawable;
}
std::unique_ptr<juce::Drawable> jsvg_drawable_from_text(const char *text, size_t length);

// A new font copying a toolkit font; the toolkit font inside a font (null for null).
t_jfont *jfont_create_from_juce_font(const juce::Font &font);
juce::Font *jfont_get_juce_font(t_jfont *font);

// Colours: each channel clamped to 0..1 (NaN gives 0), times 255, rounded as jgraphics_round.
juce::Colour juce_color_from_doubles(double r, double g, double b, double a);
juce::Colour juce_color_from_jrgba(const t_jrgba *c);
t_jrgba jrgba_from_juce_color(juce::Colour c);

// Matrices and toolkit transforms (single precision).
juce::AffineTransform jgraphics_jmatrix_to_transform(const t_jmatrix *m);
void jgraphics_transform_to_jmatrix(const juce::AffineTransform &t, t_jmatrix *m);

#endif
