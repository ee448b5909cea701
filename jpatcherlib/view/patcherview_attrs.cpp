// The patcher view's attributes: geometry (rectangles, view span, visible canvas rectangle), scroll
// bars, presentation, title, selection, toolbar and the attributes that ask the owner first.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

#include "obj/selectorcall.h"
#include "patcherview_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jvalues.h"

namespace {

using Getter = t_yol_err (*)(t_patcherview *, t_object *, t_atom_long *, t_atom **);
using Setter = t_yol_err (*)(t_patcherview *, t_object *, t_atom_long, t_atom *);

t_object *obj(t_patcherview *x) { return &x->ob; }
// One accessor can serve several attributes by asking which of them it was called for. A null
// attribute gives a null name.
t_symbol *attr_name(t_object *attr) { return attr ? reinterpret_cast<t_attr *>(attr)->name : nullptr; }

// An owner hook (owner, view, rectangle): whether the owner has it and answered non-zero.
bool owner_rect_hook(t_patcherview *x, t_symbol *hook, const t_rect *r) {
  // No owner, no such method and an answer of 0 all look alike to the caller, which then carries
  // on with its own handling. A non-zero answer means that the owner has dealt with the rectangle.
  method m = x->owner ? my_object_getmethod(x->owner, hook) : nullptr;
  if (!m) return false;
  return selector_call<t_atom_long (*)(t_object *, t_object *, const t_rect *)>(m, x->owner, obj(x), r) != 0;
}

// ---- Getter results ----

t_yol_err put_doubles(t_atom_long *argc, t_atom **argv, const double *v, t_atom_long n) {
  char alloced = 0;
  // On failure the error goes back before a single atom is written. The other put functions follow
  // the same pattern for one atom.
  if (t_yol_err err = atom_alloc_array(n, argc, argv, &alloced)) return err;
  for (t_atom_long i = 0; i < n; ++i) atom_setfloat(*argv + i, v[i]);
  return YOL_ERR_NONE;
}
t_yol_err put_rect(t_atom_long *argc, t_atom **argv, const t_rect &r) {
  const double v[4] = {r.x, r.y, r.width, r.height};
  return put_doubles(argc, argv, v, 4);
}
t_yol_err put_obj(t_atom_long *argc, t_atom **argv, t_object *o) {
  char alloced = 0;
  if (t_yol_err err = atom_alloc(argc, argv, &alloced)) return err;
  atom_setobj(*argv, o);
  return YOL_ERR_NONE;
}
t_yol_err put_long(t_atom_long *argc, t_atom **argv, t_atom_long v) {
  char alloced = 0;
  if (t_yol_err err = atom_alloc(argc, argv, &alloced)) return err;
  atom_setlong(*argv, v);
  return YOL_ERR_NONE;
}
t_yol_err put_sym(t_atom_long *argc, t_atom **argv, t_symbol *s) {
  char alloced = 0;
  if (t_yol_err err = atom_alloc(argc, argv, &alloced)) return err;
  atom_setsym(*argv, s);
  return YOL_ERR_NONE;
}
// Reads four atoms without checking, in the order x, y, width, height. The caller must have made
// sure of the count, as rect_set does.
t_rect rect_of(t_atom *argv) {
  return t_rect{atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3)};
}

// ---- Accessors ----

t_yol_err visible_set(t_patcherview *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return YOL_ERR_GENERIC;
  // The field behind the attribute is not written here; showing and hiding are left to the two
  // calls.
  if (atom_getlong(argv))
    patcherview_dovisible(obj(x), 1);
  else
    patcherview_invis(obj(x));
  return YOL_ERR_NONE;
}

// Views keep the lock they were made with.
t_yol_err locked_set(t_patcherview *, t_object *, t_atom_long argc, t_atom *argv) {
  // A value is accepted and dropped, so setting the attribute reports success while the field
  // stays as it was.
  return argc < 1 || !argv ? YOL_ERR_GENERIC : YOL_ERR_NONE;
}

t_yol_err presentation_set(t_patcherview *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return YOL_ERR_GENERIC;
  // Goes through the exported call rather than writing the field, so that the component, the title
  // and the patcher hear of the change.
  patcherview_setpresentation(obj(x), atom_getlong(argv));
  return YOL_ERR_NONE;
}

t_yol_err zoom_get(t_patcherview *x, t_object *, t_atom_long *argc, t_atom **argv) {
  // Without a component the view reads as unzoomed, not as an error.
  const double z = x->component ? x->component->getZoomFactor() : 1.0;
  return put_doubles(argc, argv, &z, 1);
}
t_yol_err zoom_set(t_patcherview *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return YOL_ERR_GENERIC;
  if (x->component) x->component->ZoomTo(atom_getfloat(argv));
  return YOL_ERR_NONE;
}

// Finds the view in its patcher's list and takes the one after it. With views A, B, C, asking B
// stops at index 1 and answers index 2, C. Asking C looks past the end and gets null, which is
// returned as a null object with no error. A view missing from the list gives null as well.
t_yol_err nextview_get(t_patcherview *x, t_object *, t_atom_long *argc, t_atom **argv) {
  t_object *next = nullptr;
  auto *p = reinterpret_cast<t_jpatcher *>(x->patcher);
  for (t_atom_long i = 0; p; ++i) {
    t_object *v = jpatcher_getnthview(p, i);
    if (!v) break;
    if (v == obj(x)) {
      next = jpatcher_getnthview(p, i + 1);
      break;
    }
  }
  return put_obj(argc, argv, next);
}

// The rectangle attributes, each through its call.
template <void (*Get)(t_object *, t_rect *)>
t_yol_err rect_get(t_patcherview *x, t_object *, t_atom_long *argc, t_atom **argv) {
  // Cleared first because the call may leave the rectangle untouched, as patcherview_getrect does
  // when there is no owner, holder or patcher to answer.
  t_rect r{};
  Get(obj(x), &r);
  return put_rect(argc, argv, r);
}
template <void (*Set)(t_object *, const t_rect *)>
t_yol_err rect_set(t_patcherview *x, t_object *, t_atom_long argc, t_atom *argv) {
  // Fewer than four values are refused as a whole, so a rectangle is never set in part.
  if (argc < 4 || !argv) return YOL_ERR_GENERIC;
  const t_rect r = rect_of(argv);
  Set(obj(x), &r);
  return YOL_ERR_NONE;
}

// "enablehscroll" (and "hashorizscroll"), "enablevscroll" (and "hasvertscroll"): integers only.
template <bool Horizontal>
t_yol_err scroll_set(t_patcherview *x, t_object *, t_atom_long argc, t_atom *argv) {
  // A float is refused even if it is a whole number: 1 is taken, 1.0 is an error.
  if (argc < 1 || !argv || atom_gettype(argv) != A_LONG) return YOL_ERR_GENERIC;
  const t_atom_long v = atom_getlong(argv);
  // The call sets both directions at once, so the one not being changed is passed its present
  // value.
  if (Horizontal)
    patcherview_setenablescrollbars(obj(x), v, x->enablevscroll);
  else
    patcherview_setenablescrollbars(obj(x), x->enablehscroll, v);
  return YOL_ERR_NONE;
}

// "selectedboxes", and "fonttarget" through it: the owner's attribute of the name read, else the
// component's selection; "fonttarget" of an empty selection is the patcher.
t_yol_err selectedboxes_get(t_patcherview *x, t_object *attr, t_atom_long *argc, t_atom **argv) {
  t_symbol *name = attr_name(attr);
  if (x->owner) {
    object_attr_getvalueof(x->owner, name, argc, argv);
    return YOL_ERR_NONE;
  }
  if (!x->component) return YOL_ERR_GENERIC;
  // The name tells the two uses apart, since fonttarget_get passes its own attribute on to here.
  // An empty "selectedboxes" stays empty, while an empty "fonttarget" yields the patcher.
  if (x->component->boxselectcount() == 0 && name == pvnames().fonttarget)
    return put_obj(argc, argv, x->patcher);
  // The caller lends an array only when both the count and the pointer are non-zero. In the other
  // cases both are cleared, so that the component is not handed a count without an array, or an
  // array without a count.
  const bool lent = *argc && *argv;
  if (!lent) {
    *argc = 0;
    *argv = nullptr;
  }
  return x->component->getSelectedBoxes(argc, argv);
}
t_yol_err selectedboxes_set(t_patcherview *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (!x->component) return YOL_ERR_GENERIC;
  return x->component->setSelectedBoxes(argc, argv);
}
t_yol_err selectedlines_get(t_patcherview *x, t_object *, t_atom_long *argc, t_atom **argv) {
  if (!x->component) return YOL_ERR_GENERIC;
  // The same rule for a lent array as in selectedboxes_get.
  const bool lent = *argc && *argv;
  if (!lent) {
    *argc = 0;
    *argv = nullptr;
  }
  return x->component->getSelectedLines(argc, argv);
}
t_yol_err selectedlines_set(t_patcherview *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (!x->component) return YOL_ERR_GENERIC;
  return x->component->setSelectedLines(argc, argv);
}

t_yol_err editbox_get(t_patcherview *x, t_object *, t_atom_long *argc, t_atom **argv) {
  BoxComponent *b = x->component ? x->component->getCurrentEditBox() : nullptr;
  // No box being edited is an ordinary answer: success with a count of 0. The value pointer is
  // left alone, so callers have to look at the count before reading an atom.
  if (!b) {
    *argc = 0;
    return YOL_ERR_NONE;
  }
  return put_obj(argc, argv, b->getBox());
}

t_yol_err fonttarget_get(t_patcherview *x, t_object *attr, t_atom_long *argc, t_atom **argv) {
  // A box whose text is being edited comes before the selection. Otherwise the attribute itself is
  // passed on, which lets selectedboxes_get see the name "fonttarget".
  if (x->component && x->component->getCurrentEditBox()) return editbox_get(x, attr, argc, argv);
  return selectedboxes_get(x, attr, argc, argv);
}

// The owner's attribute of the same name when it answers, else the patcher's.
t_yol_err ownerfirst_get(t_patcherview *x, t_object *attr, t_atom_long *argc, t_atom **argv) {
  // The name comes from the attribute being read, so this one function serves "dirty", "name",
  // "filepath", "savefilepath" and "filename".
  t_symbol *name = attr_name(attr);
  if (x->owner && object_attr_getvalueof(x->owner, name, argc, argv) == YOL_ERR_NONE) return YOL_ERR_NONE;
  if (!x->patcher) return YOL_ERR_GENERIC;
  return object_attr_getvalueof(x->patcher, name, argc, argv);
}
t_yol_err ownerfirst_set(t_patcherview *x, t_object *attr, t_atom_long argc, t_atom *argv) {
  t_symbol *name = attr_name(attr);
  // An error from the owner is not reported; it only means that the patcher is tried next, and the
  // patcher's result is the one returned.
  if (x->owner && object_attr_setvalueof(x->owner, name, argc, argv) == YOL_ERR_NONE) return YOL_ERR_NONE;
  if (!x->patcher) return YOL_ERR_GENERIC;
  return object_attr_setvalueof(x->patcher, name, argc, argv);
}

// The title built from the patcher's window title: "[name]" for a patcher in a box that may not be
// changed in place, the window title itself in a locked patching view, else the name.
t_symbol *built_title(t_patcherview *x) {
  const PvNames &n = pvnames();
  auto *p = reinterpret_cast<t_jpatcher *>(x->patcher);
  if (!p) return n.empty;
  t_symbol *wt = jpatcher_get_windowtitle(p, nullptr);
  const bool blank = !wt || !wt->s_name[0];
  // Bracketed needs both: the patcher sits in a box, and its p_modsallowed is 0. With
  // modifications allowed, a patcher in a box is titled like a top-level one.
  const bool bracketed = jpatcher_get_box(x->patcher) && !p->p_modsallowed;
  // The only path that may return a blank title. The paths below put "sub patch" in its place: a
  // title of foo gives "[foo]" when bracketed, and a blank one gives "[sub patch]", or plain "sub
  // patch" in an unlocked view.
  if (!bracketed && x->locked && !x->presentation) return wt ? wt : n.empty;
  // snprintf cuts the text to fit, so a built title has at most 511 characters and is always
  // terminated.
  char text[512];
  const char *shown = blank ? n.subpatch->s_name : wt->s_name;
  if (bracketed)
    std::snprintf(text, sizeof text, "[%s]", shown);
  else
    std::snprintf(text, sizeof text, "%s", shown);
  return gensym(text);
}

t_yol_err title_get(t_patcherview *x, t_object *attr, t_atom_long *argc, t_atom **argv) {
  if (x->owner && object_attr_getvalueof(x->owner, attr_name(attr), argc, argv) == YOL_ERR_NONE)
    return YOL_ERR_NONE;
  // The view's own title comes second, after the owner's. Only when neither exists is one built,
  // and it is built anew on each read and not stored, so it follows the lock, the presentation
  // mode and the patcher's title.
  return put_sym(argc, argv, x->title ? x->title : built_title(x));
}

t_yol_err titleoverride_get(t_patcherview *x, t_object *, t_atom_long *argc, t_atom **argv) {
  // Stays 0 when there is no patcher to ask.
  t_atom_long istitle = 0;
  if (x->patcher) jpatcher_get_windowtitle(reinterpret_cast<t_jpatcher *>(x->patcher), &istitle);
  // Asks only whether the owner has a "title" attribute; what it holds, even a blank, makes no
  // difference.
  const bool owner = x->owner && object_attr_get(x->owner, pvnames().title);
  return put_long(argc, argv, owner || x->title || istitle ? 1 : 0);
}

t_yol_err bgcolor_get(t_patcherview *x, t_object *, t_atom_long *argc, t_atom **argv) {
  if (!x->patcher) return YOL_ERR_GENERIC;
  // The colour belongs to the patcher, not to the view, so setting it through one view changes it
  // for the patcher's other views too.
  return object_attr_getvalueof(x->patcher, pvnames().bgcolor, argc, argv);
}
t_yol_err bgcolor_set(t_patcherview *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (!x->patcher) return YOL_ERR_GENERIC;
  return object_attr_setvalueof(x->patcher, pvnames().bgcolor, argc, argv);
}

t_yol_err grid_set(t_patcherview *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return YOL_ERR_GENERIC;
  const char flag = atom_getlong(argv) ? 1 : 0;
  // The value is reduced to 0 or 1 before the comparison, so setting 5 on a grid that is already
  // on does not notify the component again.
  if (flag != x->grid) {
    x->grid = flag;
    if (x->component) x->component->patcherviewnotify_grid();
  }
  return YOL_ERR_NONE;
}

// Showing or hiding the toolbar keeps the patcher area's size: the window grows or shrinks.
t_yol_err toolbarvisible_set(t_patcherview *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return YOL_ERR_GENERIC;
  const char flag = atom_getlong(argv) ? 1 : 0;
  if (flag == x->toolbarvisible) return YOL_ERR_NONE;
  t_rect r{};
  // The order matters. The rectangle is read under the old flag, which leaves out a toolbar still
  // showing, and is set under the new flag, which adds the height of one now shown. With an area
  // 400 high and a 30 high toolbar, showing it reads 400 and sends 430; hiding it again reads 430
  // less 30 and sends 400.
  patcherview_getrect(obj(x), &r);
  patcherview_framesettoolbarvisible(x, flag != 0);
  x->toolbarvisible = flag;
  patcherview_setrect(obj(x), &r);
  return YOL_ERR_NONE;
}

// ---- Registration ----

constexpr t_atom_long kReadOnly = ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER;

// For attributes kept in a field of the view. The type name has to agree with the field at the
// offset. A setter is given only where a change needs more than storing the value.
void add_offset(t_class *c, const char *name, const char *type, t_atom_long flags, size_t offset,
                Setter set = nullptr) {
  class_addattr(c, attr_offset_new(name, gensym(type), flags, nullptr, yol_method(set),
                                   static_cast<t_ptr_int>(offset)));
}
// For attributes with no field of their own: the getter works the value out on each read. Those
// without a setter here are registered with kReadOnly.
void add_computed(t_class *c, const char *name, const char *type, t_atom_long flags, Getter get,
                  Setter set = nullptr) {
  class_addattr(c, attribute_new(name, gensym(type), flags, yol_method(get), yol_method(set)));
}

// Replaces one accessor of an attribute that is already in the class and leaves the other as it
// was. It must run after the attribute has been added; an unknown name is passed over silently.
void set_accessor(t_class *c, const char *name, const char *which, method fn) {
  if (t_object *attr = class_attr_get(c, gensym(name))) object_method(attr, gensym("setmethod"), gensym(which), fn);
}

}  // namespace

// Called by patcherview_initclass before the class is registered. Several entries share an
// accessor, so a change to one getter or setter may alter more than one attribute.
void patcherview_addattributes(t_class *c) {
  using V = t_patcherview;
  add_offset(c, "visible", "char", 0, offsetof(V, visible), visible_set);
  add_offset(c, "locked", "char", 0, offsetof(V, locked), locked_set);
  add_offset(c, "unlockedinteraction", "char", 0, offsetof(V, unlockedinteraction));
  add_offset(c, "presentation", "char", 0, offsetof(V, presentation), presentation_set);
  add_computed(c, "zoomfactor", "float64", 0, zoom_get, zoom_set);
  add_computed(c, "nextview", "object", kReadOnly, nextview_get);
  add_computed(c, "rect", "float64", 0, rect_get<patcherview_getrect>, rect_set<patcherview_setrect>);
  add_computed(c, "windowrect", "float64", 0, rect_get<patcherview_getwindowrect>,
               rect_set<patcherview_setwindowrect>);
  add_computed(c, "viewspan", "float64", kReadOnly, rect_get<patcherview_getviewspan>);
  // Four doubles in a row, which patcherview_new sets to 0.
  class_addattr(c, attr_offset_array_new("minimumviewspan", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(V, minimumviewspan)));
  add_computed(c, "visiblecanvasrect", "float64", 0, rect_get<patcherview_getvisiblecanvasrect>,
               rect_set<patcherview_setvisiblecanvasrect>);
  add_offset(c, "patcher", "object", kReadOnly, offsetof(V, patcher));
  add_offset(c, "owner", "object", 0, offsetof(V, owner));
  add_offset(c, "listwindow", "char", 0, offsetof(V, listwindow));
  add_offset(c, "enablehscroll", "char", 0, offsetof(V, enablehscroll), scroll_set<true>);
  add_offset(c, "enablevscroll", "char", 0, offsetof(V, enablevscroll), scroll_set<false>);
  // A second name for the field and setter of "enablehscroll", so the two cannot disagree. The
  // next line does the same for the vertical bar.
  add_offset(c, "hashorizscroll", "char", 0, offsetof(V, enablehscroll), scroll_set<true>);
  add_offset(c, "hasvertscroll", "char", 0, offsetof(V, enablevscroll), scroll_set<false>);
  add_computed(c, "selectedboxes", "object", 0, selectedboxes_get, selectedboxes_set);
  add_computed(c, "fonttarget", "object", kReadOnly, fonttarget_get);
  add_computed(c, "selectedlines", "object", 0, selectedlines_get, selectedlines_set);
  add_computed(c, "editbox", "object", kReadOnly, editbox_get);
  add_computed(c, "dirty", "char", 0, ownerfirst_get, ownerfirst_set);
  add_offset(c, "title", "symbol", 0, offsetof(V, title));
  // Only reading is replaced. A title that is set goes into the field, and title_get decides
  // whether that field, the owner's title or a built one is shown.
  set_accessor(c, "title", "get", yol_method(title_get));
  add_computed(c, "titleoverride", "char", kReadOnly, titleoverride_get);
  for (const char *name : {"name", "filepath", "savefilepath", "filename"})
    add_computed(c, name, "symbol", kReadOnly, ownerfirst_get);
  add_computed(c, "bgcolor", "float64", 0, bgcolor_get, bgcolor_set);
  add_offset(c, "grid", "char", 0, offsetof(V, grid), grid_set);
  add_offset(c, "gridsnap", "char", 0, offsetof(V, gridsnap));
  add_offset(c, "toolbarid", "symbol", 0, offsetof(V, toolbarid));
  add_offset(c, "toolbarheight", "long", 0, offsetof(V, toolbarheight));
  add_offset(c, "toolbarvisible", "char", 0, offsetof(V, toolbarvisible));
  set_accessor(c, "toolbarvisible", "set", yol_method(toolbarvisible_set));
  // The drawing context of the paint in progress, which the box components set and the objects'
  // paint methods read (patcherview_set_jgraphics, patcherview_get_jgraphics): not the user's.
  add_offset(c, "jgraphics", "object", ATTR_GET_OPAQUE_USER | ATTR_SET_OPAQUE_USER, offsetof(V, jgraphics));
}

YOL_BEGIN_C

// ---- Rectangles ------------------------------------------------------------------------------------------

void patcherview_getrect(t_object *view, t_rect *r) {
  t_patcherview *x = patcherview_cast(view);
  if (!x || !r) return;
  const PvNames &n = pvnames();
  // The sources are asked in turn: the owner, the holder, then the patcher's default rectangle.
  // The first that answers wins, and if none does the caller's rectangle is left unchanged.
  if (owner_rect_hook(x, n.getrect, r)) return;
  if (x->holder && object_method(x->holder, n.getrect, r)) {
    // The holder's rectangle covers the toolbar as well, while this call answers for the patcher
    // area alone. A 430 high holder with a 30 high toolbar gives 400.
    if (x->toolbarvisible && x->frame) r->height -= static_cast<double>(patcherview_frametoolbarheight(x));
    return;
  }
  if (x->patcher) jpatcher_get_defrect(x->patcher, r);
}

void patcherview_setrect(t_object *view, const t_rect *r) {
  t_patcherview *x = patcherview_cast(view);
  if (!x || !r) return;
  const PvNames &n = pvnames();
  if (owner_rect_hook(x, n.setrect, r)) return;
  if (!x->holder) return;
  // The caller's rectangle is const, so the toolbar's height is added to a copy. This mirrors
  // patcherview_getrect: what that call reads can be set again without the window changing size.
  t_rect sent = *r;
  if (x->toolbarvisible && x->frame) sent.height += static_cast<double>(patcherview_frametoolbarheight(x));
  object_method(x->holder, n.setrect, &sent);
}

void patcherview_getwindowrect(t_object *view, t_rect *r) {
  t_patcherview *x = patcherview_cast(view);
  if (!x || !r) return;
  if (owner_rect_hook(x, pvnames().getwindowrect, r)) return;
  // Starts from the patcher area and puts the toolbar's height back on, which gives the outer
  // size. An owner that answers for the window rectangle is taken at its word, with nothing added.
  patcherview_getrect(view, r);
  r->height += static_cast<double>(patcherview_frametoolbarheight(x));
}

void patcherview_setwindowrect(t_object *view, const t_rect *r) {
  t_patcherview *x = patcherview_cast(view);
  if (!x || !r) return;
  const PvNames &n = pvnames();
  if (owner_rect_hook(x, n.setwindowrect, r)) return;
  // Sent without adding the toolbar's height, as a window rectangle already includes it. The copy
  // is there because the holder's method is not given the caller's const rectangle.
  t_rect sent = *r;
  if (x->holder) object_method(x->holder, n.setrect, &sent);
}

// ---- The canvas shown --------------------------------------------------------------------------------------

void patcherview_getviewspan(t_object *view, t_rect *r) {
  t_patcherview *x = patcherview_cast(view);
  if (!x || !r) return;
  *r = t_rect{};
  if (!x->component) return;
  juce::Component *content = x->component->getViewport().getViewedComponent();
  if (!content) return;
  double x1 = 0.0, y1 = 0.0;
  // Two opposite corners of the whole viewed component are converted to canvas coordinates, and
  // the size is their difference. Zoom and origin are thus left to the conversion.
  x->component->componentPositionToCanvas(content, 0, 0, r->x, r->y);
  x->component->componentPositionToCanvas(content, content->getWidth(), content->getHeight(), x1, y1);
  r->width = x1 - r->x;
  r->height = y1 - r->y;
}

void patcherview_getvisiblecanvasrect(t_object *view, t_rect *r) {
  t_patcherview *x = patcherview_cast(view);
  // Only a null rectangle is tested before the clearing below, so an object that is not a patcher
  // view gives an empty rectangle here. patcherview_getviewspan leaves the rectangle untouched in
  // that case.
  if (!r) return;
  *r = t_rect{};
  if (!x || !x->component) return;
  juce::Viewport &vp = x->component->getViewport();
  juce::Component *content = vp.getViewedComponent();
  if (!content) return;
  // Asked of the PatcherViewport and not through vp, whose type is the base class. Only the
  // derived getters answer the target during an animated scroll, so the rectangle is the one the
  // view will settle on.
  const int vx = x->component->getPatcherViewport().getViewPositionX();
  const int vy = x->component->getPatcherViewport().getViewPositionY();
  double x1 = 0.0, y1 = 0.0;
  x->component->componentPositionToCanvas(content, vx, vy, r->x, r->y);
  x->component->componentPositionToCanvas(content, vx + vp.getMaximumVisibleWidth(),
                                          vy + vp.getMaximumVisibleHeight(), x1, y1);
  r->width = x1 - r->x;
  r->height = y1 - r->y;
}

void patcherview_setvisiblecanvasrect(t_object *view, const t_rect *r) {
  t_patcherview *x = patcherview_cast(view);
  // Written as a negated comparison so that a size that is not a number is refused along with zero
  // and negative ones. Both sizes are divisors below.
  if (!x || !r || !x->component || !(r->width > 0.0) || !(r->height > 0.0)) return;
  PatcherViewport &vp = x->component->getPatcherViewport();
  t_rect s{};
  patcherview_getviewspan(view, &s);
  const double t = vp.getScrollBarThickness();
  double w = vp.getWidth(), h = vp.getHeight();
  // The zoom that would fit the rectangle if no scroll bar took up room. The smaller ratio is used
  // so that both directions fit.
  const double z0 = std::min(w / r->width, h / r->height);
  // A bar takes room only if it is enabled and the rectangle leaves out part of the span in its
  // direction. The horizontal bar costs height, the vertical one width.
  if (vp.isHorizontalScrollBarShown() && (r->x > s.x || r->x + r->width < s.x + s.width)) h -= t;
  if (vp.isVerticalScrollBarShown() && (r->y > s.y || r->y + r->height < s.y + s.height)) w -= t;
  const double z1 = std::min(w / r->width, h / r->height);
  // Where only the scroll bars push the zoom below 1, exactly 1 is used. For a rectangle 800 wide
  // in a view 810 wide with a 20 pixel bar, z0 is 1.0125 and z1 is 0.9875, so the zoom becomes 1.
  const double zoom = z1 < 1.0 && z0 > 1.0 ? 1.0 : z1;
  // Has to come before the conversion below, because where a canvas point lies in the component
  // depends on the zoom.
  object_attr_setfloat(view, pvnames().zoomfactor, zoom);
  int px = 0, py = 0;
  x->component->canvasToComponentPosition(vp.getViewedComponent(), r->x, r->y, px, py);
  vp.setViewPosition(px, py);
}

void patcherview_setenablescrollbars(t_object *view, t_atom_long horizontal, t_atom_long vertical) {
  t_patcherview *x = patcherview_cast(view);
  if (!x) return;
  x->enablehscroll = horizontal ? 1 : 0;
  x->enablevscroll = vertical ? 1 : 0;
  // The toolkit's call takes the vertical flag first, the reverse of this function's own order.
  if (x->component) x->component->getViewport().setScrollBarsShown(vertical != 0, horizontal != 0);
}

// ---- Presentation and title -----------------------------------------------------------------------------

void patcherview_setpresentation(t_object *view, t_atom_long value) {
  t_patcherview *x = patcherview_cast(view);
  if (!x || !x->patcher) return;
  // Stored before the notices go out, since built_title reads the field and would otherwise still
  // give the title of the old mode.
  x->presentation = value ? 1 : 0;
  if (x->component) x->component->patcherviewnotify_presentation();
  patcherview_updatetitle(view);
  jpatcher_viewnotify(x->patcher, view, pvnames().presentation);
}

void patcherview_updatetitle(t_object *view) {
  if (!patcherview_cast(view)) return;
  // A built title changes without anyone setting it, so whoever listens to the view is told by
  // hand that the attribute was modified and can read it afresh through title_get.
  object_notify(view, pvnames().attr_modified, object_attr_get(view, pvnames().title));
}

YOL_END_C
