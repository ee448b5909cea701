// The palettes a patcher view opens over itself: the object palette ("objectpalette", sent by the
// patcher component for a double click on empty canvas), whose choice the view then creates at the
// point ("newobjects", "prototype_binbuf"), and the navigator (the command "navigator"). Each
// palette is shown in a palette holder window through a view of its own that works for this view;
// those views go with this one. Without a display nothing opens.
#include "view/patcherview_internal.h"
#include "view/patcherview_services.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/jgraphics_utils.h"
#include "yol/jobjectpalette.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchercontroller.h"
#include "yol/jpatcherlib_ui.h"

namespace {

// The rectangle the views keep for the object palette: width and height 0 take the palette's own.
t_rect s_paletterect = {0, 0, 0, 0};

// A palette view is known again by the name it is registered under: its patcher may free it first.
t_object *palette_view(t_symbol *name) {
  if (!name) return nullptr;
  auto *view = static_cast<t_object *>(object_findregistered(CLASS_NOBOX, name));
  return patcherview_cast(view) ? view : nullptr;
}

t_symbol *registered_name(t_object *view) {
  t_symbol *space = nullptr, *name = nullptr;
  return view && object_findregisteredbyptr(&space, &name, view) == YOL_ERR_NONE ? name : nullptr;
}

// A view of the palette's patcher in a palette holder window that works for the target.
t_object *make_palette_view(t_patcherview *target, t_object *patcher, t_object *palette) {
  if (!patcher || !palette) return nullptr;
  t_atom av[4];
  atom_setobj(av, patcher);
  atom_setsym(av + 1, gensym("jpatcherholder"));
  atom_setobj(av + 2, &target->ob);
  atom_setobj(av + 3, palette);
  return static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("patcherview"), 4, av));
}

// Shows the palette view at the rectangle's size, placed on the screen about the point by the flags
// and kept on its display.
void show_at(t_object *paletteview, t_rect r, t_pt screen, const t_rect *anchor, t_atom_long flags) {
  rect_positionrect(anchor, screen, &r, flags, 10);
  patcherview_set_rect(paletteview, &r);
  patcherview_set_visible(paletteview, 1);
}

bool can_open(t_patcherview *x) { return x && x->component && x->patcher && jpatcherlib_ui_hasdisplay(); }

// "objectpalette" (x, y): the palette opens below the canvas point, which the target mark shows
// until it closes; a box chosen goes there.
void pv_objectpalette(t_patcherview *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!can_open(x) || argc < 2 || !argv) return;
  t_object *palette = objectpalette_startup(&s_paletterect);
  if (!palette) return;
  t_object *view = palette_view(x->paletteview);
  if (!view) {
    view = make_palette_view(x, objectpalette_getpatcher(palette), palette);
    if (!view) return;
    x->paletteview = registered_name(view);
  }
  x->palettepoint = {atom_getfloat(argv), atom_getfloat(argv + 1)};
  object_method(&x->ob, gensym("showtarget"), reinterpret_cast<void *>(1),
                reinterpret_cast<void *>(static_cast<t_ptr_int>(x->palettepoint.x)),
                reinterpret_cast<void *>(static_cast<t_ptr_int>(x->palettepoint.y)));
  t_rect r{};
  object_method(palette, gensym("getrect"), &r);
  int sx = 0, sy = 0;
  x->component->canvasToScreen(x->palettepoint.x, x->palettepoint.y, sx, sy);
  show_at(view, r, {static_cast<double>(sx), static_cast<double>(sy)}, nullptr,
          RECT_POSITION_CENTREX | RECT_POSITION_BELOW);
}

// The controller places what the palette chose at the palette's point, brought to the front and
// selected, with the prototype's name when it is one.
t_object *placing_controller(t_patcherview *x, t_symbol *protoname) {
  t_object *controller = x && x->patcher ? jpatcher_get_controller(x->patcher) : nullptr;
  if (!controller) return nullptr;
  jpatchercontroller_setpatcherview(controller, &x->ob);
  jpatchercontroller_setposition(controller, x->palettepoint);
  jpatchercontroller_setprotoname(controller, protoname);
  return controller;
}

constexpr t_atom_long kPlaced = JPATCHERCONTROLLER_TOFRONT | JPATCHERCONTROLLER_SELECT |
                                JPATCHERCONTROLLER_PROTONAME | JPATCHERCONTROLLER_POSITION;

// "newobjects" (a dictionary with a "box" dictionary): one undoable "Insert Object".
void pv_newobjects(t_patcherview *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != A_OBJ) return;
  auto *d = static_cast<t_dictionary *>(atom_getobj(argv));
  t_object *box = nullptr;
  if (!d || object_classname(d) != gensym("dictionary") || dictionary_getdictionary(d, gensym("box"), &box) != 0 ||
      !box)
    return;
  t_symbol *protoname = nullptr;
  if (dictionary_getsym(reinterpret_cast<t_dictionary *>(box), gensym("prototypename"), &protoname) != 0 ||
      (protoname && !protoname->s_name[0]))
    protoname = nullptr;
  if (t_object *controller = placing_controller(x, protoname)) {
    jpatchercontroller_newobjects(controller, kPlaced, 1, argv);
    jpatchercontroller_setpatcherview(controller, nullptr);
  }
}

// "prototype_binbuf" (binbuf, prototype name): a prototype kept in the old format, pasted.
void pv_prototype_binbuf(t_patcherview *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 2 || !argv || atom_gettype(argv) != A_OBJ || atom_gettype(argv + 1) != A_SYM) return;
  auto *b = static_cast<t_binbuf *>(atom_getobj(argv));
  if (!b || object_classname(b) != gensym("binbuf")) return;
  if (t_object *controller = placing_controller(x, atom_getsym(argv + 1))) {
    jpatchercontroller_pastefrombinbuf(controller, b, 1, kPlaced);
    jpatchercontroller_setpatcherview(controller, nullptr);
  }
}

// The command "navigator": the navigator opens at the view's top-right corner, made on first use
// and taken anew from the patcher on every later one.
void *pv_navigator(t_patcherview *x, t_symbol *, void *, void *, void *) {
  if (!can_open(x)) return nullptr;
  t_object *view = palette_view(x->navigatorview);
  if (!view || !x->navigator) {
    if (x->navigator) object_free(x->navigator);  // its patcher freed its view: start again
    x->navigator = nullptr;
    t_object *patcher = navigatepalette_startup(&x->navigator, &x->ob);
    view = make_palette_view(x, patcher, x->navigator);
    if (!view) return nullptr;
    x->navigatorview = registered_name(view);
  } else {
    navigatepalette_update(x->navigator, view, &x->ob);
  }
  t_rect r{};
  patcherview_get_rect(view, &r);
  const juce::Rectangle<int> b = x->component->getScreenBounds();
  const t_rect anchor = {static_cast<double>(b.getX()), static_cast<double>(b.getY()),
                         static_cast<double>(b.getWidth()), static_cast<double>(b.getHeight())};
  show_at(view, r, {anchor.x, anchor.y}, &anchor, RECT_POSITION_ALIGNRIGHT | RECT_POSITION_ALIGNTOP);
  return reinterpret_cast<void *>(1);
}

void *navigator_enable(t_patcherview *x, t_symbol *) {
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(x && x->component ? 1 : 0));
}

}  // namespace

void patcherview_addpalettemethods(t_class *c) {
  class_addmethod(c, yol_method(pv_objectpalette), "objectpalette", A_GIMME, 0);
  class_addmethod(c, yol_method(pv_newobjects), "newobjects", A_GIMME, 0);
  class_addmethod(c, yol_method(pv_prototype_binbuf), "prototype_binbuf", A_GIMME, 0);
  patcherview_addcommand(c, yol_method(pv_navigator), yol_method(navigator_enable), "navigator");
}

void patcherview_freepalettes(t_patcherview *x) {
  // The navigator's patcher takes its view along; the object palette's stays with the palette.
  if (t_object *view = palette_view(x->paletteview)) object_free(view);
  if (x->navigator) object_free(x->navigator);
  x->paletteview = x->navigatorview = nullptr;
  x->navigator = nullptr;
}
