// Box layers: the "boxlayer" class, the box component's table of layers, the view's answers and the
// functions boxes and plug-ins draw their layers with.
#include "yol/jbox_layers.h"

#include <cmath>

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"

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

void boxlayer_free(t_boxlayer *x) {
  if (x->graphics) jgraphics_destroy(x->graphics);
  if (x->surface) jgraphics_surface_destroy(x->surface);
  x->graphics = nullptr;
  x->surface = nullptr;
}

void boxlayer_invalidate(t_boxlayer *x) { x->invalid = 1; }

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
  const double zoom = patcherview_get_zoomfactor(view);
  if (width == 0.0 || height == 0.0) {
    t_rect r{};
    jbox_get_rect_for_view(box, view, &r);
    if (width == 0.0) width = r.width;
    if (height == 0.0) height = r.height;
  }
  const double pw = std::trunc(width * zoom), ph = std::trunc(height * zoom);
  if (!l->invalid &&
      (!l->surface || static_cast<double>(jgraphics_image_surface_get_width(l->surface)) != pw ||
       static_cast<double>(jgraphics_image_surface_get_height(l->surface)) != ph))
    l->invalid = 1;
  if (!l->invalid) return nullptr;

  if (l->graphics) jgraphics_destroy(l->graphics);  // a start never ended
  l->graphics = nullptr;
  if (l->surface) jgraphics_surface_destroy(l->surface);
  l->surface = nullptr;
  // A pixel size of zero, a negative one or one beyond a long gives no image (the surface refuses
  // sizes beyond what an image may have).
  if (pw >= 1.0 && ph >= 1.0 && pw < 2147483647.0 && ph < 2147483647.0)
    l->surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, static_cast<t_atom_long>(pw),
                                                static_cast<t_atom_long>(ph));
  l->width = width;
  l->height = height;
  l->zoom = zoom;
  l->invalid = 0;
  if (!l->surface) return nullptr;
  l->graphics = jgraphics_create_zoomed(l->surface, zoom);
  return l->graphics;
}

t_yol_err jbox_end_layer(t_object *box, t_object *view, t_symbol *name) {
  t_boxlayer *l = layer_of(box, view, name);
  if (!l || !l->graphics) return -1;
  jgraphics_destroy(l->graphics);
  l->graphics = nullptr;
  return 0;
}

t_yol_err jbox_paint_layer(t_object *box, t_object *view, t_symbol *name, double x, double y) {
  t_boxlayer *l = layer_of(box, view, name);
  if (!l || !l->surface) return -1;
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return -1;
  jgraphics_translate(g, x, y);
  jgraphics_image_surface_draw_fast(g, l->surface);
  jgraphics_translate(g, -x, -y);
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
  t_object *found = nullptr;
  if (layers_ && hashtab_lookup(layers_, name, &found) == 0) return reinterpret_cast<t_boxlayer *>(found);
  if (!create) return nullptr;
  if (!layers_) layers_ = hashtab_new(0);
  t_boxlayer *l = layers_ ? boxlayer_make(name) : nullptr;
  if (!l) return nullptr;
  if (hashtab_store(layers_, name, &l->ob) != 0) {
    object_free(l);
    return nullptr;
  }
  return l;
}

t_yol_err BoxComponent::invalidateLayer(t_symbol *name) {
  t_boxlayer *l = getLayer(name, false);
  if (!l) return -1;
  boxlayer_invalidate(l);
  return 0;
}

void BoxComponent::invalidateAllLayers() {
  if (layers_) hashtab_methodall(layers_, syms().invalidate);
}

t_yol_err BoxComponent::removeLayer(t_symbol *name) { return layers_ ? hashtab_delete(layers_, name) : -1; }
