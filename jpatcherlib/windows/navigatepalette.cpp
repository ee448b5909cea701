// The navigation palette ("navigatepalette"): a miniature of a whole patcher with a zoom rectangle
// over the part its window shows. Dragging the rectangle sets what the target view shows; resizing
// the palette sets the size later navigators open at.
#include <juce_gui_basics/juce_gui_basics.h>

#include "navigator_internal.h"
#include "palette_boxes.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/jgraphics.h"
#include "yol/jobjectpalette.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcherview.h"

namespace {

struct t_navigatepalette {
  t_object ob;
  t_object *picture;  // the "fpic" box
  t_object *patcher;
  t_object *zoomer;  // the "zoomer" box
  t_object *target;
  t_rect span;  // the target's "viewspan"
  double natural_width, natural_height;
  char updating;
};

t_class *s_class = nullptr;
// Shared by every navigator: the size the user last gave one (0 until then).
double s_preferred_width = 0, s_preferred_height = 0;
const t_jrgba kColour = {0, 0, 0, 0.4};

t_symbol *sym(const char *s) { return gensym(s); }

// Asks the target for an image of its whole patcher at its zoom (at most 1); the image's size is
// the miniature's natural size. The target's bounds first take in what changed since their last
// update (which waits for the low-priority queue), so boxes made in this pass are in the image and
// the span. The caller releases the image.
t_jsurface *take_miniature(t_navigatepalette *x, t_object *target) {
  x->target = target;
  PatcherComponent *pc = nullptr;
  object_method(target, sym("patchercomponent"), &pc);
  if (pc) pc->updateBounds(false);
  double zoom = object_attr_getfloat(target, sym("zoomfactor"));
  if (!(zoom > 0) || zoom > 1.0) zoom = 1.0;
  auto *image = static_cast<t_jsurface *>(object_method(target, sym("getzoomedimage"), nullptr, zoom));
  x->natural_width = image ? static_cast<double>(jgraphics_image_surface_get_width(image)) : 0;
  x->natural_height = image ? static_cast<double>(jgraphics_image_surface_get_height(image)) : 0;
  double v[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(target, sym("viewspan"), 4, v);
  x->span = {v[0], v[1], v[2], v[3]};
  return image;
}

navigator::Size fitted(const t_navigatepalette *x) {
  return navigator::fit(x->natural_width, x->natural_height, s_preferred_width, s_preferred_height);
}

void place(t_object *box, const navigator::Size &s) {
  if (!box) return;
  const t_rect r = {navigator::kMargin, navigator::kMargin, s.width, s.height};
  jbox_set_patching_rect(box, &r);
}

void show_image(t_navigatepalette *x, t_jsurface *image) {
  if (x->picture && image) object_method(jbox_get_object(x->picture), sym("surfacebuffer"), image);
}

// The zoom rectangle follows what the target's viewport shows.
void update_zoomer(t_navigatepalette *x) {
  PatcherComponent *pc = nullptr;
  object_method(x->target, sym("patchercomponent"), &pc);
  if (!pc || !x->zoomer) return;
  juce::Viewport &vp = pc->getViewport();
  juce::Component *viewed = vp.getViewedComponent();
  const double cw = viewed ? viewed->getWidth() : 0, ch = viewed ? viewed->getHeight() : 0;
  if (cw <= 0 || ch <= 0) return;
  const double vx = vp.getViewPositionX(), vy = vp.getViewPositionY();
  const double vw = vp.getViewWidth(), vh = vp.getViewHeight();
  t_object *z = jbox_get_object(x->zoomer);
  t_atom list[4];
  atom_setfloat(list, vx / cw);
  atom_setfloat(list + 1, vy / ch);
  atom_setfloat(list + 2, vw / cw);
  atom_setfloat(list + 3, vh / ch);
  object_method_typed(z, sym("list"), 4, list, nullptr);
  t_atom aspect[2];
  atom_setfloat(aspect, vw);
  atom_setfloat(aspect + 1, vh);
  object_method_typed(z, sym("aspect"), 2, aspect, nullptr);
  if (object_attr_getfloat(z, sym("normalwidth")) <= 0) object_attr_setfloat(z, sym("normalwidth"), vw / cw);
  if (object_attr_getfloat(z, sym("normalheight")) <= 0)
    object_attr_setfloat(z, sym("normalheight"), vh / ch);
}

// The miniature shown at its fitted size: both boxes placed, the picture given the image (which is
// released) and the zoom rectangle moved to what the target shows, without telling the target.
void show_miniature(t_navigatepalette *x, t_jsurface *image, const navigator::Size &s) {
  place(x->picture, s);
  show_image(x, image);
  place(x->zoomer, s);
  x->updating = 1;
  update_zoomer(x);
  x->updating = 0;
  if (image) jgraphics_surface_destroy(image);
}

void make(t_navigatepalette *x, t_object *target) {
  t_jsurface *image = take_miniature(x, target);
  const navigator::Size s = fitted(x);
  const t_rect r = {0, 0, s.width + 2 * navigator::kMargin, s.height + 2 * navigator::kMargin};
  x->patcher = paletteboxes_makepatcher(r, "navigator", kColour, true);
  if (x->patcher) {
    const double m = navigator::kMargin;
    x->picture = paletteboxes_make(
        x->patcher, dictionary_sprintf("@yolclass fpic @patching_rect %.6f %.6f %.6f %.6f @autofit 1", m, m,
                                       s.width, s.height));
    x->zoomer = paletteboxes_make(
        x->patcher, dictionary_sprintf("@yolclass zoomer @patching_rect %.6f %.6f %.6f %.6f @orderfront 1", m,
                                       m, s.width, s.height));
  }
  show_miniature(x, image, s);
  if (x->zoomer) object_attach_byptr_register(x, x->zoomer, CLASS_BOX);
}

// ---- Handlers -----------------------------------------------------------------------------------

t_yol_err np_press(t_navigatepalette *, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
  atom_setlong(rv, -1);
  return YOL_ERR_NONE;
}

t_yol_err np_track(t_navigatepalette *, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
  atom_setsym(rv, sym("__track__"));
  return YOL_ERR_NONE;
}

t_yol_err np_nothing(t_navigatepalette *, t_symbol *, t_atom_long, t_atom *, t_atom *) {
  return YOL_ERR_NONE;
}

// The palette view's new size, as the last two atoms.
t_yol_err np_resizeaction(t_navigatepalette *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *) {
  if (argc < 2 || !argv) return YOL_ERR_NONE;
  s_preferred_width = static_cast<float>(atom_getfloat(argv + argc - 2) - 2 * navigator::kMargin);
  s_preferred_height = static_cast<float>(atom_getfloat(argv + argc - 1) - 2 * navigator::kMargin);
  const navigator::Size s = fitted(x);
  place(x->picture, s);
  place(x->zoomer, s);
  return YOL_ERR_NONE;
}

void np_holderoptions(t_navigatepalette *, t_atom_long *options) {
  if (options) *options = 5;
}

void np_resizelimits(t_navigatepalette *, double *limits) {
  if (!limits) return;
  limits[0] = limits[1] = 50;
  limits[2] = limits[3] = 5000;
}

void np_notify(t_navigatepalette *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (x->updating || !x->zoomer || msg != sym("attr_modified") || !data || !x->target) return;
  if (sender != x->zoomer && sender != jbox_get_object(x->zoomer)) return;
  if (static_cast<t_symbol *>(object_method(data, sym("getname"))) != sym("zoombox")) return;
  double z[4] = {0, 0, 0, 0};
  if (object_attr_getdouble_array(jbox_get_object(x->zoomer), sym("zoombox"), 4, z) < 4) return;
  const t_rect r = navigator::visible_rect(x->span, z[0], z[1], z[2], z[3]);
  const double v[4] = {r.x, r.y, r.width, r.height};
  object_attr_setdouble_array(x->target, sym("visiblecanvasrect"), 4, v);
}

void np_free(t_navigatepalette *x) {
  if (x->zoomer) object_detach_byptr(x, x->zoomer);
  if (x->patcher) object_free(x->patcher);
}

void initclass() {
  if (s_class) return;
  paletteboxes_initclasses();
  t_class *c =
      class_new("navigatepalette", nullptr, yol_method(np_free), sizeof(t_navigatepalette), nullptr, 0);
  class_addmethod(c, yol_method(np_press), "clickaction", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(np_press), "doubleclickaction", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(np_track), "trackaction", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(np_nothing), "keyaction", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(np_nothing), "caption", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(np_resizeaction), "resizeaction", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(np_holderoptions), "holderoptions", A_CANT, 0);
  class_addmethod(c, yol_method(np_resizelimits), "resizelimits", A_CANT, 0);
  class_addmethod(c, yol_method(np_notify), "notify", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_class = c;
}

}  // namespace

namespace navigator {

void reset_preferred_size() { s_preferred_width = s_preferred_height = 0; }
t_object *picture_box(t_object *palette) {
  return palette ? reinterpret_cast<t_navigatepalette *>(palette)->picture : nullptr;
}
t_object *zoomer_box(t_object *palette) {
  return palette ? reinterpret_cast<t_navigatepalette *>(palette)->zoomer : nullptr;
}

}  // namespace navigator

YOL_BEGIN_C

t_object *navigatepalette_startup(t_object **palette, t_object *target) {
  if (palette) *palette = nullptr;
  if (!palette || !target) return nullptr;
  initclass();
  auto *x = static_cast<t_navigatepalette *>(object_alloc(s_class));
  if (!x) return nullptr;
  make(x, target);
  *palette = &x->ob;
  return x->patcher;
}

void navigatepalette_update(t_object *palette, t_object *paletteview, t_object *target) {
  if (!palette || !target || object_classname(palette) != sym("navigatepalette")) return;
  auto *x = reinterpret_cast<t_navigatepalette *>(palette);
  t_jsurface *image = take_miniature(x, target);
  const navigator::Size s = fitted(x);
  if (paletteview) {
    t_rect r{};
    patcherview_get_rect(paletteview, &r);
    r.width = s.width + 2 * navigator::kMargin;
    r.height = s.height + 2 * navigator::kMargin;
    patcherview_set_rect(paletteview, &r);
  }
  show_miniature(x, image, s);
}

YOL_END_C
