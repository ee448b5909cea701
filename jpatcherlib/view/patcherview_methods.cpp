// The patcher view's own messages: showing, hiding and closing, activation, the notifications of
// its patcher and holder, and the coordinate conversions; and the list of the class's methods.
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "obj/selectorcall.h"
#include "patcherview_internal.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_qelem.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jvalues.h"

namespace {

// Head of a chain of the closes now running, innermost first, null when none runs. Each record is
// a local of patcherview_close, linked through outer, so a close started while another view is
// being hidden stacks on top of the first.
PvClosing *s_closing = nullptr;

t_object *obj(t_patcherview *x) { return &x->ob; }
t_jpatcher *jp(t_patcherview *x) { return reinterpret_cast<t_jpatcher *>(x->patcher); }

// The patcher's boxes, in box-list order (taken first: a message may change the list).
std::vector<t_object *> boxes_of(t_object *patcher) {
  std::vector<t_object *> boxes;
  // A null patcher gives an empty list, so tell_boxes needs no check of its own.
  for (t_object *b = patcher ? jpatcher_get_firstobject(patcher) : nullptr; b; b = jbox_get_nextobject(b))
    boxes.push_back(b);
  return boxes;
}

// Every box gets the message with the view.
void tell_boxes(t_patcherview *x, t_symbol *message) {
  for (t_object *box : boxes_of(x->patcher)) object_method(box, message, obj(x));
}

// ---- Showing and hiding ----

void patcherview_vis(t_patcherview *x) { patcherview_dovisible(obj(x), 1); }
// Passes front 0: the window and boxes are told as for "vis", but the keyboard focus stays where
// it is.
void patcherview_makevisible(t_patcherview *x) { patcherview_dovisible(obj(x), 0); }
void patcherview_invis_m(t_patcherview *x) { patcherview_invis(obj(x)); }
void patcherview_close_m(t_patcherview *x) { patcherview_close(obj(x)); }

// The rectangle is read before hiding and kept in the patcher as its "defrect". The view itself is
// not freed here, unlike in patcherview_close.
void patcherview_hidewindow(t_patcherview *x) {
  if (!x->visible) return;
  t_rect r{};
  patcherview_getrect(obj(x), &r);
  if (x->patcher) object_attr_set_rect(x->patcher, pvnames().defrect, &r);
  patcherview_invis(obj(x));
}

// The answer goes through result: 3 when the patcher has more than one window view, 0 for a single
// one or when the patcher is gone.
void patcherview_okclose(t_patcherview *x, char *, short *result) {
  if (!result) return;
  *result = x->patcher && object_attr_getlong(x->patcher, pvnames().numwindowviews) > 1 ? 3 : 0;
}

// The patcher is asked just for its last view: with "numviews" 2 the answer is 0, since another
// view remains, and with 1 jpatcher_forbidclose decides.
t_atom_long patcherview_forbidclose(t_patcherview *x) {
  if (!x->patcher) return 0;
  if (object_attr_getlong(x->patcher, pvnames().numviews) > 1) return 0;
  return jpatcher_forbidclose(jp(x));
}

t_atom_long patcherview_refcountoverride(t_patcherview *x) {
  return x->patcher && jp(x)->p_modsallowed ? 1 : 0;
}

void patcherview_moveifoffdisplay(t_patcherview *x) {
  if (x->holder) object_method(x->holder, pvnames().moveifoffdisplay);
}

// Asked through object_subpatcher, which passes the index by address.
void *patcherview_subpatcher(t_patcherview *x, t_atom_long *index, void *) {
  // A view shows one patcher, so index 0 gets it and index 1 already gets null.
  return index && *index == 0 ? x->patcher : nullptr;
}

void patcherview_recreate(t_patcherview *x, t_symbol *message) {
  if (x) tell_boxes(x, message);
}
void patcherview_recreate_vis(t_patcherview *x) { patcherview_recreate(x, pvnames().recreate_vis); }
void patcherview_recreate_invis(t_patcherview *x) { patcherview_recreate(x, pvnames().recreate_invis); }

void patcherview_resizenotify(t_patcherview *x) {
  // The attribute object goes along as the notification's data, so a listener can ask it for its
  // name, as patcherview_notify does with the holder's attributes.
  object_notify(obj(x), pvnames().attr_modified, object_attr_get(obj(x), pvnames().rect));
}

void patcherview_screentocanvas(t_patcherview *x, t_atom_long sx, t_atom_long sy, double *cx, double *cy) {
  // Without a component the outputs are left untouched, so a caller should set them beforehand.
  // Either output pointer may be null.
  if (!x->component) return;
  double px = 0.0, py = 0.0;
  x->component->screenToCanvas(static_cast<int>(sx), static_cast<int>(sy), px, py);
  if (cx) *cx = px;
  if (cy) *cy = py;
}

void patcherview_canvastoscreen(t_patcherview *x, double cx, double cy, t_atom_long *sx, t_atom_long *sy) {
  if (!x->component) return;
  int px = 0, py = 0;
  x->component->canvasToScreen(cx, cy, px, py);
  if (sx) *sx = px;
  if (sy) *sy = py;
}

// ---- Activation ----

// Deferred: the "active" objects of the view's own patcher hear the state it was given (one long
// atom), unless the view closed meanwhile.
void patcherview_broadcastactive(t_patcherview *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  // The closing flag is tested here, when the deferred call runs, because "close" may have come
  // after patcherview_activate queued it.
  if (x->closing || !x->patcher || argc < 1 || !argv) return;
  const PvNames &n = pvnames();
  const t_atom_long active = atom_getlong(argv);
  for (t_object *box : boxes_of(x->patcher)) {
    t_object *o = jbox_get_object(box);
    // A box may hold no object; the others are matched by class name, and the state goes to them
    // as an int message.
    if (o && object_classname(o) == n.active) object_method_long(o, n.intsym, active, nullptr);
  }
}

// The component and the frame learn the state at once, the patcher's "active" objects later
// through the deferred broadcast. Any nonzero argument is stored as 1.
void patcherview_activate(t_patcherview *x, t_atom_long active) {
  x->active = active ? 1 : 0;
  if (x->component) x->component->patcherviewnotify_activate(x->active != 0);
  patcherview_framesetactive(x, x->active != 0);
  // The flag silences one broadcast and is used up by it; the component and frame have already
  // been updated by then.
  if (x->skipactivate) {
    x->skipactivate = 0;
    return;
  }
  // The state travels as an argument instead of being read from the view later, so each broadcast
  // reports its own activation: 1 followed quickly by 0 gives one broadcast of each.
  t_atom state;
  atom_setlong(&state, x->active);
  defer_low(x, yol_method(patcherview_broadcastactive), nullptr, 1, &state);
}

// ---- Notifications ----

// From the holder: its "hasgrow" shows or hides the frame's resizable corner. From the find master:
// that it is being freed.
t_yol_err patcherview_notify(t_patcherview *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  const PvNames &n = pvnames();
  // Tested before the holder's conditions, which would turn away a message from any other sender.
  if (msg == n.freesym && sender && sender == x->findmaster) {
    patcherview_findmastergone(x, x->findmaster);
    return YOL_ERR_NONE;
  }
  if (!sender || sender != x->holder || msg != n.attr_modified || !data || !x->frame) return YOL_ERR_NONE;
  // For "attr_modified" the data is the attribute that changed; it is asked its name so that
  // changes other than "hasgrow" are ignored.
  if (static_cast<t_symbol *>(object_method(data, n.getname)) != n.hasgrow) return YOL_ERR_NONE;
  patcherview_framesetresizablecorner(x, object_attr_getchar(x->holder, n.hasgrow) != 0);
  return YOL_ERR_NONE;
}

// The name of a notification (its first atom), or null when it is not a symbol.
t_symbol *notification(t_atom_long argc, t_atom *argv) {
  return argc >= 1 && argv && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : nullptr;
}
t_object *second_object(t_atom_long argc, t_atom *argv) {
  return argc >= 2 && atom_gettype(argv + 1) == A_OBJ ? static_cast<t_object *>(atom_getobj(argv + 1)) : nullptr;
}

void *patcherview_patchernotify(t_patcherview *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  t_symbol *s = notification(argc, argv);
  if (!s) return nullptr;
  const PvNames &n = pvnames();
  PatcherComponent *c = x->component;
  if (s == n.redraw || s == n.snaptogrid) {
    if (c) c->repaint();
  } else if (s == n.title) {
    patcherview_updatetitle(obj(x));
  } else if (s == n.filepath) {
  } else if (s == n.rect) {
    if (c) c->patchernotify_rect();
  } else if (s == n.bgcolor || s == n.bglocked) {
    if (c) c->patchernotify(s);
  } else if (s == n.freesym) {
    // A patcher being freed forgets its views itself (it is telling them now); otherwise the view
    // leaves it, so that no later notification reaches the freed view.
    if (c) c->patchernotify_free();
    if (x->patcher && !jp(x)->p_freed) jpatcher_unlinkview(jp(x), obj(x));
    // Cleared before the view is freed, so that the view no longer points to a patcher that is
    // going.
    x->patcher = nullptr;
    // The record is gone after this call; the rest of the function must not touch x or c.
    object_free(obj(x));
  } else if (s == n.vis) {
    patcherview_dovisible(obj(x), 1);
  } else if (s == n.invis) {
    patcherview_invis(obj(x));
  } else if (s == n.imbed) {
    // The holder changes first, then the title is brought up to date; "unimbed" tells the holder
    // alone.
    if (x->holder) object_method(x->holder, n.imbed);
    patcherview_updatetitle(obj(x));
  } else if (s == n.unimbed) {
    if (x->holder) object_method(x->holder, n.unimbed);
  } else if (s == n.toolbarvisible) {
    if (x->patcher)
      object_attr_setchar(obj(x), n.toolbarvisible, object_attr_getchar(x->patcher, n.toolbarvisible));
  } else if (s == n.obtrusiveerror) {
    patcherview_frameupdateobtrusiveerrors(x);
  }
  return nullptr;
}

void *patcherview_boxnotify(t_patcherview *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  t_symbol *s = notification(argc, argv);
  t_object *box = second_object(argc, argv);
  if (!s || !box) return nullptr;
  const PvNames &n = pvnames();
  if (x->component) x->component->boxnotify(s, box);
  // The search results hold box ids, so a box that appears or goes makes them stale and the search
  // is run again.
  if (s == n.newobject || s == n.freesym) patcherview_updatefind(x);
  return nullptr;
}

void *patcherview_linenotify(t_patcherview *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  t_symbol *s = notification(argc, argv);
  if (!s || argc < 2) return nullptr;
  // A second atom that is not an object is passed on as null here, whereas patcherview_boxnotify
  // drops such a notification.
  if (x->component) x->component->linenotify(s, second_object(argc, argv));
  return nullptr;
}

// The type must fit the function's signature: A_GIMME for those taking a symbol, a count and
// atoms, the default A_CANT for those called with plain C arguments.
void add(t_class *c, method m, const char *name, short type = A_CANT) { class_addmethod(c, m, name, type, 0); }

}  // namespace

void patcherview_forgetclosing(t_patcherview *x) {
  // The whole chain is walked because one view can be in it twice, when hiding it leads to a
  // second close of it. The inner close frees the view, and both records must be cleared for the
  // outer one to stop.
  for (PvClosing *c = s_closing; c; c = c->outer)
    if (c->view == x) c->view = nullptr;
}

void patcherview_addmethods(t_class *c) {
  add(c, yol_method(patcherview_notify), "notify");
  add(c, yol_method(patcherview_refcountoverride), "refcountoverride");
  add(c, yol_method(patcherview_okclose), "okclose");
  add(c, yol_method(patcherview_forbidclose), "forbidclose");
  add(c, yol_method(patcherview_close_m), "close");
  add(c, yol_method(patcherview_hidewindow), "hidewindow");
  add(c, yol_method(patcherview_activate), "activate");
  add(c, yol_method(patcherview_vis), "vis");
  add(c, yol_method(patcherview_makevisible), "makevisible");
  // The same function as "vis": both bring the window to the front and may move the focus.
  add(c, yol_method(patcherview_vis), "makefrontmost");
  add(c, yol_method(patcherview_invis_m), "invis");
  add(c, yol_method(patcherview_moveifoffdisplay), "moveifoffdisplay");
  add(c, yol_method(patcherview_patchernotify), "patchernotify", A_GIMME);
  add(c, yol_method(patcherview_linenotify), "linenotify", A_GIMME);
  add(c, yol_method(patcherview_boxnotify), "boxnotify", A_GIMME);
  add(c, yol_method(patcherview_screentocanvas), "screentocanvas");
  add(c, yol_method(patcherview_canvastoscreen), "canvastoscreen");
  add(c, yol_method(patcherview_subpatcher), "subpatcher");
  add(c, yol_method(patcherview_recreate_vis), "recreate_vis");
  add(c, yol_method(patcherview_recreate_invis), "recreate_invis");
  add(c, yol_method(patcherview_resizenotify), "resizenotify");
  // The commands and service methods, then the find bar's.
  patcherview_addcommands(c);
  patcherview_addfindmethods(c);
}

YOL_BEGIN_C

void patcherview_dovisible(t_object *view, t_atom_long front) {
  t_patcherview *x = patcherview_cast(view);
  if (!x) return;
  const PvNames &n = pvnames();
  // Set before the holder and boxes are told, so that whatever they run already finds the view
  // visible.
  x->visible = 1;
  juce::Component *focus = nullptr;
  if (x->holder) {
    object_method(x->holder, n.vis, reinterpret_cast<void *>(static_cast<t_ptr_int>(front)));
    if (front && my_object_getmethod(x->holder, n.getdefaultfocuscomponent))
      focus = static_cast<juce::Component *>(object_method(x->holder, n.getdefaultfocuscomponent));
  }
  tell_boxes(x, n.patcherview_vis);
  PatcherComponent *c = x->component;
  if (c) c->patcherviewnotify_viewspan();
  juce::Component *candidate = nullptr;
  // The fallback when the holder named no focus component: it must answer "focusonvis" with
  // nonzero. The candidate is then the patcher component, or the box named by the patcher's
  // "defaultfocusbox".
  if (front && !focus && x->holder && object_method(x->holder, n.focusonvis) && c) {
    t_symbol *name = x->patcher ? object_attr_getsym(x->patcher, n.defaultfocusbox) : nullptr;
    // A box being edited has its editing begun again and no candidate is set, so the focus stays
    // with the editor unless a default box is found below.
    if (BoxComponent *editing = c->getCurrentEditBox())
      c->beginEditBox(editing->getBox(), nullptr);
    else
      candidate = c;
    if (name && name->s_name[0] && x->patcher) {
      // The name is tried as a box name first, then as a box id.
      t_object *box = jpatcher_getnamedbox(jp(x), name);
      if (!box) box = jpatcher_getboxfromid(jp(x), name);
      if (BoxComponent *b = box ? c->boxComponentFromBox(box) : nullptr)
        candidate = b->getContainedComponent() ? b->getContainedComponent() : b;
    }
  }
  if (!front) return;
  juce::Component *target = focus ? focus : candidate;
  // JUCE can focus a component only while it is showing on screen, which a holder need not have
  // achieved yet.
  if (target && target->isShowing()) target->grabKeyboardFocus();
}

void patcherview_invis(t_object *view) {
  t_patcherview *x = patcherview_cast(view);
  // A view already hidden returns here, so hiding twice sends one "closebang".
  if (!x || !x->visible) return;
  const PvNames &n = pvnames();
  // The owner and the patcher's "closebang" come while the view still counts as visible.
  if (x->owner) object_method(x->owner, n.patcherview_invis, view);
  if (x->patcher && !x->recreating) object_method(x->patcher, n.closebang);
  // Cleared before the holder hides its window, so that an "invis" coming back from the holder
  // ends at the test above.
  x->visible = 0;
  if (x->holder) object_method(x->holder, n.invis);
  tell_boxes(x, n.patcherview_invis);
  if (x->component) x->component->freeCachedImages();
}

void patcherview_close(t_object *view) {
  t_patcherview *x = patcherview_cast(view);
  if (!x) return;
  x->closing = 1;
  // Decided before hiding: what hiding tells the patcher and the owner may change the patcher. A
  // patcher that its box or an associated object still holds stays, and only the view goes.
  t_object *patcher = x->patcher;
  // The patcher goes with the view when this is its one view and neither a box nor an associated
  // object holds it. With "numviews" 2, for example, the view alone is freed.
  const bool freepatcher = patcher && object_attr_getlong(patcher, pvnames().numviews) == 1 &&
                           !jpatcher_get_box(patcher) && !jp(x)->p_assoc;
  PvClosing closing{x, s_closing};
  s_closing = &closing;
  patcherview_invis(view);
  // The record is a local, so it is unlinked before any return.
  s_closing = closing.outer;
  if (!closing.view) return;  // gone with its patcher while it was hidden
  // Compared again because hiding may have cleared the view's patcher; then the view alone is
  // freed below.
  if (freepatcher && x->patcher == patcher) {
    x->patcher = nullptr;
    object_free(patcher);  // its views with it, this one included
    return;
  }
  object_free(view);
}

YOL_END_C
