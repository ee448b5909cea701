// Box layers: the "boxlayer" class, the box component's table of layers, the view's answers and the
// functions boxes and plug-ins draw their layers with.
#include "yol/jbox_layers.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/jgraphics_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"

// The part of a layer's image that its drawing painted (pixels that are not all zero), as
// rectangles in image pixels and the image's parts under them (sharing its pixels); empty when
// nothing was painted.
struct _boxlayer_painted {
  std::vector<juce::Rectangle<int>> areas;
  std::vector<juce::Image> parts;
};

namespace {

t_class *s_boxlayer_class = nullptr;

struct Symbols {
  t_symbol *boxlayer = gensym("boxlayer");
  t_symbol *invalidate = gensym("invalidate");
  t_symbol *getboxlayer = gensym("getboxlayer");
  t_symbol *invalidateboxlayer = gensym("invalidateboxlayer");
  t_symbol *invalidateallboxlayers = gensym("invalidateallboxlayers");
  t_symbol *removeboxlayer = gensym("removeboxlayer");
};
const Symbols &syms() {
  static const Symbols s;
  return s;
}

void *boxlayer_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<t_boxlayer *>(object_alloc(s_boxlayer_class));
  if (!x) return nullptr;
  x->name = argc > 0 && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : gensym("");
  x->invalid = 1;
  return x;
}

// Drops the image (and a drawing left open) with what it covered.
void boxlayer_clear(t_boxlayer *x) {
  if (x->graphics) jgraphics_destroy(x->graphics);
  if (x->surface) jgraphics_surface_destroy(x->surface);
  delete x->painted;
  x->graphics = nullptr;
  x->surface = nullptr;
  x->painted = nullptr;
}

void boxlayer_free(t_boxlayer *x) { boxlayer_clear(x); }

void boxlayer_invalidate(t_boxlayer *x) { x->invalid = 1; }

// What one more image to draw costs, in blended pixels: runs of a band are joined across a gap,
// and neighbouring bands into one, while that blends fewer pixels than it saves in images.
constexpr long long kImageCost = 48;
// Beyond this many rectangles the bounds of the painted pixels are drawn instead.
constexpr size_t kMostRectangles = 12;

// Rows [top, bottom) with the same runs [start, end) of painted pixels, sorted (a row of more runs
// than a band holds has its last ones joined: they cover more, never less).
struct Band {
  static constexpr int kMostRuns = 8;
  int top = 0, bottom = 0, count = 0;
  int start[kMostRuns], end[kMostRuns];

  void add(int s, int e) {
    if (count == kMostRuns)
      end[count - 1] = std::max(end[count - 1], e);
    else {
      start[count] = s;
      end[count++] = e;
    }
  }
  bool sameRuns(const Band &o) const {
    return count == o.count && std::equal(start, start + count, o.start) &&
           std::equal(end, end + count, o.end);
  }
  long long pixels() const {
    long long n = 0;
    for (int i = 0; i < count; ++i) n += end[i] - start[i];
    return n * (bottom - top);
  }
  // Joins runs that overlap, and those whose gap over the band's height blends fewer pixels than
  // another image costs.
  void compact() {
    int n = 0;
    for (int i = 0; i < count; ++i) {
      if (n > 0 && static_cast<long long>(start[i] - end[n - 1]) * (bottom - top) <= kImageCost) {
        end[n - 1] = std::max(end[n - 1], end[i]);
      } else {
        start[n] = start[i];
        end[n++] = end[i];
      }
    }
    count = n;
  }
};

// Whether four pixels are all zero.
bool clear4(const uint32_t *p) {
  uint64_t a, b;
  std::memcpy(&a, p, sizeof a);
  std::memcpy(&b, p + 2, sizeof b);
  return (a | b) == 0;
}

// Two adjacent bands as one, over the union of their runs.
Band joined(const Band &a, const Band &b) {
  Band j;
  j.top = a.top;
  j.bottom = b.bottom;
  int i = 0, k = 0;
  while (i < a.count || k < b.count) {
    if (k == b.count || (i < a.count && a.start[i] <= b.start[k])) {
      j.add(a.start[i], a.end[i]);
      ++i;
    } else {
      j.add(b.start[k], b.end[k]);
      ++k;
    }
  }
  // Sorted by start but possibly overlapping: compact joins those.
  j.compact();
  return j;
}

// The painted part of an image: the runs of pixels that are not all zero in each row, rows of the
// same runs (or close enough) joined into bands. Null (draw all of it) when that is nearly the
// whole image.
std::unique_ptr<_boxlayer_painted> painted_part(const juce::Image &image) {
  if (!image.isValid() || image.getFormat() != juce::Image::ARGB) return nullptr;
  const int w = image.getWidth(), h = image.getHeight();
  std::vector<Band> bands;
  {
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    if (pixels.pixelStride != 4) return nullptr;
    Band row;
    for (int y = 0; y < h; ++y) {
      row.top = y;
      row.bottom = y + 1;
      row.count = 0;
      // A pixel leaves what is under it unchanged only when all of it is zero (premultiplied, a
      // pixel of alpha 0 may still add colour).
      const auto *line = reinterpret_cast<const uint32_t *>(pixels.getLinePointer(y));
      for (int x = 0; x < w;) {
        while (x + 4 <= w && clear4(line + x)) x += 4;  // most of a layer is clear
        while (x < w && line[x] == 0) ++x;
        if (x == w) break;
        const int start = x;
        while (x < w && line[x] != 0) ++x;
        row.add(start, x);
      }
      if (!bands.empty() && bands.back().sameRuns(row))
        bands.back().bottom = row.bottom;
      else
        bands.push_back(row);
    }
  }
  // Join neighbouring bands while the pixels it adds cost less than the images it saves.
  size_t n = 0;
  for (Band &b : bands) {
    b.compact();
    if (n > 0) {
      Band &last = bands[n - 1];
      const Band j = joined(last, b);
      if (j.pixels() - last.pixels() - b.pixels() <= kImageCost * (last.count + b.count - j.count)) {
        last = j;
        continue;
      }
    }
    bands[n++] = b;
  }
  bands.resize(n);

  auto part = std::make_unique<_boxlayer_painted>();
  juce::Rectangle<int> bounds;
  long long covered = 0;
  for (const Band &b : bands)
    for (int i = 0; i < b.count; ++i) {
      const juce::Rectangle<int> r(b.start[i], b.top, b.end[i] - b.start[i], b.bottom - b.top);
      part->areas.push_back(r);
      bounds = bounds.isEmpty() ? r : bounds.getUnion(r);
      covered += static_cast<long long>(r.getWidth()) * r.getHeight();
    }
  if (part->areas.size() > kMostRectangles) {
    part->areas.assign(1, bounds);
    covered = static_cast<long long>(bounds.getWidth()) * bounds.getHeight();
  }
  if (covered + kImageCost * (static_cast<long long>(part->areas.size()) - 1) >=
      static_cast<long long>(w) * h)
    return nullptr;
  for (const juce::Rectangle<int> &r : part->areas) part->parts.push_back(image.getClippedImage(r));
  return part;
}

t_boxlayer *boxlayer_make(t_symbol *name) {
  boxlayer_initclass();
  t_atom a;
  atom_setsym(&a, name);
  return static_cast<t_boxlayer *>(object_new_typed(CLASS_NOBOX, syms().boxlayer, 1, &a));
}

// The layer through the view, made when missing; null when the view has no component for the box.
t_boxlayer *layer_of(t_object *box, t_object *view, t_symbol *name) {
  if (!box || !view || !name) return nullptr;
  return static_cast<t_boxlayer *>(object_method(view, syms().getboxlayer, box, name));
}

// The view's answer to a layer message; -1 when it has no such message.
t_yol_err ask_view(t_object *view, t_symbol *message, t_object *box, t_symbol *name) {
  if (!object_getmethod(view, message)) return -1;
  void *r = name ? object_method(view, message, box, name) : object_method(view, message, box);
  return static_cast<t_yol_err>(reinterpret_cast<t_ptr_int>(r));
}

// The answer of the one view, or with a null view the last answer of every view of the box's patcher.
template <class F>
t_yol_err each_view(t_object *box, t_object *view, F &&one) {
  if (view) return one(view);
  t_yol_err result = -1;
  t_object *patcher = jbox_get_patcher(box);
  for (t_object *v = patcher ? jpatcher_get_firstview(patcher) : nullptr; v; v = patcherview_get_nextview(v))
    result = one(v);
  return result;
}

}  // namespace

YOL_BEGIN_C

void boxlayer_initclass(void) {
  if (s_boxlayer_class) return;
  syms();
  t_class *c = class_new("boxlayer", yol_method(boxlayer_new), yol_method(boxlayer_free), sizeof(t_boxlayer),
                         nullptr, A_GIMME, 0);
  class_addmethod(c, yol_method(boxlayer_invalidate), "invalidate", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_boxlayer_class = c;
}

t_jgraphics *jbox_start_layer(t_object *box, t_object *view, t_symbol *name, double width, double height) {
  t_boxlayer *l = layer_of(box, view, name);
  if (!l) return nullptr;
  if (width == 0.0 || height == 0.0) {
    t_rect r{};
    jbox_get_rect_for_view(box, view, &r);
    if (width == 0.0) width = r.width;
    if (height == 0.0) height = r.height;
  }
  return boxlayer_start(l, patcherview_get_zoomfactor(view), width, height);
}

t_yol_err jbox_end_layer(t_object *box, t_object *view, t_symbol *name) {
  t_boxlayer *l = layer_of(box, view, name);
  if (!l || !l->graphics) return -1;
  boxlayer_end(l);
  return 0;
}

t_yol_err jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double x, double y) {
  t_boxlayer *l = layer_of(box, view, name);
  if (!l || !l->surface) return -1;
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return -1;
  juce::Graphics *gr = jgraphics_get_juce_graphics(g);
  if (!gr) return 0;
  // As the context draws an image: unscaled, at the pixel its user point (x, y) maps to.
  jgraphics_translate(g, x, y);
  float px = 0.f, py = 0.f;
  jgraphics_get_user_to_screen_transform(g).transformPoint(px, py);
  jgraphics_translate(g, -x, -y);
  gr->setColour(g->state->colour);
  boxlayer_draw(l, *gr, jgraphics_trunc(px), jgraphics_trunc(py));
  return 0;
}

t_yol_err jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *name) {
  if (!box) return -1;
  return each_view(box, view, [&](t_object *v) {
    return name ? ask_view(v, syms().invalidateboxlayer, box, name)
                : ask_view(v, syms().invalidateallboxlayers, box, nullptr);
  });
}

t_yol_err jbox_remove_layer(t_object *box, t_object *view, t_symbol *name) {
  if (!box || !name) return -1;
  return each_view(box, view, [&](t_object *v) { return ask_view(v, syms().removeboxlayer, box, name); });
}

YOL_END_C

// ---- Drawing a layer ----------------------------------------------------------------------------------

t_jgraphics *boxlayer_start(t_boxlayer *l, double zoom, double width, double height) {
  const double pw = std::trunc(width * zoom), ph = std::trunc(height * zoom);
  if (!l->invalid &&
      (!l->surface || static_cast<double>(jgraphics_image_surface_get_width(l->surface)) != pw ||
       static_cast<double>(jgraphics_image_surface_get_height(l->surface)) != ph))
    l->invalid = 1;
  if (!l->invalid) return nullptr;

  t_jsurface *s = l->surface;
  if (s && s->refcount == 1 && s->image && s->image->getWidth() == pw && s->image->getHeight() == ph) {
    // The same size: the image is cleared and drawn again, with a toolkit context of its own anew.
    if (l->graphics) jgraphics_destroy(l->graphics);  // a start never ended
    l->graphics = nullptr;
    delete l->painted;
    l->painted = nullptr;
    if (s->owns_graphics) delete s->graphics;
    s->graphics = nullptr;
    s->owns_graphics = 0;
    const juce::Image::BitmapData pixels(*s->image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < pixels.height; ++y)
      std::memset(pixels.getLinePointer(y), 0, static_cast<size_t>(pixels.width * pixels.pixelStride));
  } else {
    boxlayer_clear(l);  // with a start never ended
    // A pixel size of zero, a negative one or one beyond a long gives no image (the surface refuses
    // sizes beyond what an image may have).
    if (pw >= 1.0 && ph >= 1.0 && pw < 2147483647.0 && ph < 2147483647.0)
      l->surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, static_cast<t_atom_long>(pw),
                                                  static_cast<t_atom_long>(ph));
  }
  l->width = width;
  l->height = height;
  l->zoom = zoom;
  l->invalid = 0;
  if (!l->surface) return nullptr;
  l->graphics = jgraphics_create_zoomed(l->surface, zoom);
  return l->graphics;
}

void boxlayer_end(t_boxlayer *l) {
  if (!l->graphics) return;
  jgraphics_destroy(l->graphics);
  l->graphics = nullptr;
  delete l->painted;
  l->painted = l->surface && l->surface->image ? painted_part(*l->surface->image).release() : nullptr;
}

void boxlayer_draw(const t_boxlayer *l, juce::Graphics &g, int x, int y) {
  if (!l->surface || !l->surface->image || !l->surface->image->isValid()) return;
  if (!l->painted) {
    g.drawImageAt(*l->surface->image, x, y);
    return;
  }
  // Only the painted parts: the toolkit blends every pixel it is given, clear ones too.
  for (size_t i = 0; i < l->painted->parts.size(); ++i)
    g.drawImageAt(l->painted->parts[i], x + l->painted->areas[i].getX(), y + l->painted->areas[i].getY());
}

// ---- The view's answers -------------------------------------------------------------------------------

t_boxlayer *patchercomponent_getboxlayer(PatcherComponent *pc, t_object *box, t_symbol *name) {
  BoxComponent *c = pc ? pc->boxComponentFromBox(box) : nullptr;
  return c && name ? c->getLayer(name, true) : nullptr;
}

t_yol_err patchercomponent_invalidateboxlayer(PatcherComponent *pc, t_object *box, t_symbol *name) {
  BoxComponent *c = pc ? pc->boxComponentFromBox(box) : nullptr;
  return c ? c->invalidateLayer(name) : -1;
}

t_yol_err patchercomponent_invalidateallboxlayers(PatcherComponent *pc, t_object *box) {
  BoxComponent *c = pc ? pc->boxComponentFromBox(box) : nullptr;
  if (!c) return -1;
  c->invalidateAllLayers();
  return 0;
}

t_yol_err patchercomponent_removeboxlayer(PatcherComponent *pc, t_object *box, t_symbol *name) {
  BoxComponent *c = pc ? pc->boxComponentFromBox(box) : nullptr;
  return c ? c->removeLayer(name) : -1;
}

// ---- The box component's table ------------------------------------------------------------------------

t_boxlayer *BoxComponent::getLayer(t_symbol *name, bool create) {
  if (!name) return nullptr;
  for (t_boxlayer *l : layers_)
    if (l->name == name) return l;
  if (!create) return nullptr;
  t_boxlayer *l = boxlayer_make(name);
  if (l) layers_.push_back(l);
  return l;
}

t_yol_err BoxComponent::invalidateLayer(t_symbol *name) {
  t_boxlayer *l = getLayer(name, false);
  if (!l) return -1;
  boxlayer_invalidate(l);
  return 0;
}

void BoxComponent::invalidateAllLayers() {
  for (t_boxlayer *l : layers_) boxlayer_invalidate(l);
}

t_yol_err BoxComponent::removeLayer(t_symbol *name) {
  t_boxlayer *l = getLayer(name, false);
  if (!l) return -1;
  std::erase(layers_, l);
  object_free(l);
  return 0;
}

void BoxComponent::freeLayers() {
  for (t_boxlayer *l : layers_) object_free(l);
  layers_.clear();
}
