// The patcher's own editing operations: cords from "connect", "fasten" and "disconnect", the box and
// cord notifications, moving, sizing and scaling boxes, restacking them, box names, the new-box log,
// lookups, sending to boxes, listeners, redraws, hidden creation and the selection tinge between
// views. None of them records undo: each document change is bracketed by the transaction step.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "obj/outlet_internal.h"
#include "obj/symtab_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_defaults.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/jpatcher_api.h"
#include "patcher/jpatcher_index.h"

// Named-object proxy bookkeeping of the patcher's lifecycle; absent until that part is built.
extern "C" void jpatcher_connectpvars(t_jpatcher *x, t_symbol *name) __attribute__((weak));
// Weak symbols without a definition have a null address, so connect_names, disconnect_names and
// defer_names compare these two with null before they call or queue anything.
extern "C" void jpatcher_disconnectpvars(t_jpatcher *x, t_symbol *name) __attribute__((weak));

namespace {

t_jpatcher *P(t_object *p) { return reinterpret_cast<t_jpatcher *>(p); }
t_jbox *B(t_object *b) { return reinterpret_cast<t_jbox *>(b); }
template <class F>
method as_method(F *f) {
  // The step through void (*)(void) is the generic function pointer cast that compilers accept
  // without a mismatch warning. The result must still be called with the function's real
  // parameters.
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// Copies the list's pointers into a vector, so a loop body may add, remove or reorder entries of
// the list without upsetting the walk. The copy owns nothing: an item freed during the loop stays
// in the vector as a dead pointer, so loops that can free items must test membership again.
template <class T>
std::vector<T *> items(t_linklist *l) {
  std::vector<T *> v;
  t_atom_long n = linklist_getsize(l);
  for (t_atom_long i = 0; i < n; i++) v.push_back(static_cast<T *>(linklist_getindex(l, i)));
  return v;
}

bool has_box(t_jpatcher *x, t_object *box) { return jpatcher_hasbox(x, box); }
bool has_line(t_jpatcher *x, t_object *line) { return jpatcher_hasline(x, line); }

// Asked by disconnect and remove, which both refuse with -1 before touching anything while it
// holds.
bool debugger_paused() { return g_outlet_trace.intraceloop != 0; }

// Sends a view a message of atoms (its result is ignored).
void tell_view(t_object *view, t_symbol *msg, t_atom_long argc, t_atom *argv) {
  object_method_typed(view, msg, argc, argv, nullptr);
}

// ---- Moniker dictionaries ----

t_dictionary *as_dictionary(const t_atom *a) {
  // The type test comes first because the cast is valid for dictionary atoms alone; callers take
  // null as "not a moniker".
  return atomisdictionary(a) ? static_cast<t_dictionary *>(atom_getobj(a)) : nullptr;
}

// Finds a cord from the ids of its two boxes plus outlet and inlet numbers. Both ids are required,
// while a missing number keeps its preset 0: box1 and box2 alone name the cord from outlet 0 to
// inlet 0.
t_object *resolve_line_moniker(t_jpatcher *x, t_dictionary *d) {
  t_symbol *id1 = nullptr, *id2 = nullptr;
  t_atom_long out = 0, in = 0;
  // dictionary_getsym returns nonzero on failure, so a true result here means that the key could
  // not be read.
  if (dictionary_getsym(d, literal_symbol<"box1">(), &id1) ||
      dictionary_getsym(d, literal_symbol<"box2">(), &id2))
    return nullptr;
  dictionary_getlong(d, literal_symbol<"outletnum">(), &out);
  dictionary_getlong(d, literal_symbol<"inletnum">(), &in);
  t_object *b1 = jpatcher_getboxfromid(x, id1), *b2 = jpatcher_getboxfromid(x, id2);
  return b1 && b2 ? jpatcher_getpatchline(x, b1, out, b2, in) : nullptr;
}

// Turns a moniker dictionary into an object by its "type": a box by id, or a cord by its ends. An
// unknown type, a missing key or an id that matches no box gives null.
t_object *resolve_moniker(t_jpatcher *x, t_dictionary *d) {
  t_symbol *type = nullptr;
  if (dictionary_getsym(d, literal_symbol<"type">(), &type) || !type) return nullptr;
  if (type == literal_symbol<"jbox">()) {
    t_symbol *id = nullptr;
    if (dictionary_getsym(d, literal_symbol<"id">(), &id) || !id) return nullptr;
    t_object *box = jpatcher_getboxfromid(x, id);
    // With "isfirstin" set, the answer is the object inside the box and not the box itself, so a
    // caller that needs a box must check what it got.
    t_atom_long firstin = 0;
    dictionary_getdeflong(d, literal_symbol<"isfirstin">(), &firstin, 0);
    return box && firstin ? jbox_get_object(box) : box;
  }
  if (type == literal_symbol<"jpatchline">()) return resolve_line_moniker(x, d);
  return nullptr;
}

// The boxes named by box references, resolved before anything changes; only boxes of this patcher.
std::vector<t_object *> resolve_boxes(t_jpatcher *x, t_atom_long argc, t_atom *argv) {
  // A box named twice is kept once. Without that, moving by 10 with the same box listed twice
  // would shift it by 20.
  std::vector<t_object *> v;
  for (t_atom_long i = 0; i < argc; i++) {
    t_object *b = jpatcher_resolveboxref(reinterpret_cast<t_object *>(x), argv + i);
    if (has_box(x, b) && std::find(v.begin(), v.end(), b) == v.end()) v.push_back(b);
  }
  return v;
}

// ---- Connect ----

bool is_box_arg(const t_atom *a) { return atom_gettype(a) == A_LONG || atom_gettype(a) == A_OBJ; }

// A number is an index into the patcher's boxes, anything else is read as an object pointer.
// jpatcher_connect has already limited the atom to these two types with is_box_arg.
t_object *box_arg(t_jpatcher *x, const t_atom *a) {
  if (atom_gettype(a) == A_LONG) return jpatcher_getnthobject(x, atom_getlong(a));
  return static_cast<t_object *>(atom_getobj(a));
}

// ---- Per-patcher drag and tinge state of the views ----

struct TingeState {
  // True between "startdrag" and "enddrag" of a view. Selection changes in that span do not tinge;
  // a single tinge follows at the end of the drag.
  bool dragging = false;
  std::vector<std::pair<t_object *, void *>> tinged;  // (view, "tinge" answer) to fade
};
// Keyed by patcher. An entry lives while a drag is running or tinged views wait to be faded, and
// is erased when neither holds.
std::unordered_map<t_object *, TingeState> s_tinge;

// Shows the selection of one view in the patcher's other views. Those told are unlocked and in the
// opposite presentation mode, so a patching view tinges presentation views and the reverse. With
// keep set, each view's answer is stored so that fade can hand it back later.
void tinge(t_jpatcher *x, t_object *view, bool keep) {
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // The attribute call allocates the atom array and the caller owns it, hence the free at the end,
  // which is reached whether or not a view was told.
  object_attr_getvalueof(view, literal_symbol<"selectedboxes">(), &ac, &av);
  char presentation = patcherview_get_presentation(view);
  std::vector<t_object *> others;
  for (t_object *v : items<t_object>(x->p_views))
    if (v != view && !patcherview_get_locked(v) && patcherview_get_presentation(v) != presentation)
      others.push_back(v);
  if (!others.empty() && ac > 0) {
    for (t_object *v : others) {
      void *r =
          object_method(v, literal_symbol<"tinge">(), reinterpret_cast<void *>(static_cast<t_ptr_int>(ac)),
                        av, nullptr, nullptr, reinterpret_cast<void *>(static_cast<t_ptr_int>(keep)));
      if (keep) s_tinge[reinterpret_cast<t_object *>(x)].tinged.emplace_back(v, r);
    }
  }
  if (av) sysmem_freeptr(av);
}

// Ends the tinges that were started with keep, handing each view the answer it gave to "tinge".
void fade(t_jpatcher *x) {
  auto it = s_tinge.find(reinterpret_cast<t_object *>(x));
  if (it == s_tinge.end()) return;
  for (auto &pr : it->second.tinged) object_method(pr.first, literal_symbol<"fadetinge">(), pr.second);
  it->second.tinged.clear();
  // During a drag the entry has to stay, since it also carries the dragging flag.
  if (!it->second.dragging) s_tinge.erase(it);
}

// Reacts to messages from one of the patcher's views. A drag tinges once at its end, a selection
// change outside a drag tinges at once, and a move of boxes holds the tinge from start to end.
void view_notify(t_jpatcher *x, t_object *view, t_symbol *msg, void *data) {
  // A tinge is for the other views, so with a single view there is nothing to do.
  if (jpatcher_getnumviews(x) <= 1) return;
  t_object *key = reinterpret_cast<t_object *>(x);
  if (msg == literal_symbol<"startdrag">()) {
    s_tinge[key].dragging = true;
  } else if (msg == literal_symbol<"enddrag">()) {
    auto it = s_tinge.find(key);
    if (it != s_tinge.end()) {
      // The flag is cleared before the entry is judged: it is erased if no kept tinge is waiting,
      // otherwise left for fade.
      it->second.dragging = false;
      if (it->second.tinged.empty()) s_tinge.erase(it);
    }
    tinge(x, view, false);
  } else if (msg == literal_symbol<"attr_modified">()) {
    // For "attr_modified" the data is the attribute object, which is asked for its name; without
    // data the name stays null and matches nothing below.
    t_symbol *name =
        data ? static_cast<t_symbol *>(object_method(data, literal_symbol<"getname">())) : nullptr;
    auto it = s_tinge.find(key);
    bool dragging = it != s_tinge.end() && it->second.dragging;
    if (name == literal_symbol<"selectedboxes">() && !dragging) tinge(x, view, false);
  } else if (msg == literal_symbol<"startmoveboxes">()) {
    tinge(x, view, true);
  } else if (msg == literal_symbol<"endmoveboxes">()) {
    fade(x);
  }
}

// Tells whether the attribute takes part in the defaults system, judged by its carrying a
// "defaultname" attribute of its own.
bool has_defaultname(t_object *x, t_symbol *attrname) {
  t_object *attr = object_attr_get(x, attrname);
  return attr && object_attr_get(attr, literal_symbol<"defaultname">());
}

// Applies a changed default to the patcher itself and to its boxes. An object takes it when its
// class name equals the record's and its attribute has a default name; others are left alone.
void default_changed(t_jpatcher *x, t_defaultchange *rec) {
  if (!rec) return;
  t_object *p = reinterpret_cast<t_object *>(x);
  if (has_defaultname(p, rec->attrname) && object_classname(p) == rec->classname) defaults_setdefaultvalue(p, rec);
  for (t_object *box : items<t_object>(x->p_boxes))
    if (object_classname(box) == rec->classname && has_defaultname(box, rec->attrname))
      defaults_setdefaultvalue(box, rec);
}

void redraw_views(t_jpatcher *x, t_symbol *, short, t_atom *) {
  jpatcher_patchernotify(x, literal_symbol<"redraw">());
}

// Runs later from the queue with the parameter list that defer_low expects; of the arguments
// beyond the patcher, only the name is used.
void connect_names(t_jpatcher *x, t_symbol *name, short, t_atom *) {
  if (jpatcher_connectpvars) jpatcher_connectpvars(x, name);
}
void disconnect_names(t_jpatcher *x, t_symbol *name, short, t_atom *) {
  if (jpatcher_disconnectpvars) jpatcher_disconnectpvars(x, name);
}

// The proxies are told after the current edit, and only when there are some to tell.
void defer_names(t_jpatcher *x, t_symbol *name, bool connect) {
  // With no proxies registered, nothing is queued.
  if (!linklist_getsize(x->p_pvars)) return;
  if (connect ? !jpatcher_connectpvars : !jpatcher_disconnectpvars) return;
  // defer_low puts the call at the back of the main thread's queue, so the box table has settled
  // by the time the proxies are told.
  defer_low(x, as_method(connect ? connect_names : disconnect_names), name, 0, nullptr);
}

// Sends the box (or object) a message chosen by its first atom.
void send_atoms(t_object *to, t_atom_long argc, t_atom *argv) {
  // The first atom picks the message. A lone 3 is sent as "int 3", 3 4 as "list 3 4", and set 5 as
  // "set" with the argument 5. An empty list, or one that starts with another type such as an
  // object, sends nothing.
  if (!to || argc <= 0) return;
  switch (atom_gettype(argv)) {
    case A_LONG:
    case A_FLOAT:
      if (argc == 1)
        typedmess(to, atom_gettype(argv) == A_LONG ? literal_symbol<"int">() : literal_symbol<"float">(), 1,
                  argv);
      else
        typedmess(to, literal_symbol<"list">(), argc, argv);
      break;
    case A_SYM: typedmess(to, atom_getsym(argv), argc - 1, argv + 1); break;
    default: break;
  }
}

// One edit: fn on each box the atoms name, from the back-most or from the front-most.
template <class Fn>
t_atom_long each_named_box(t_object *p, t_symbol *msg, t_atom_long argc, t_atom *argv, bool fromback, Fn fn) {
  // Marks the named boxes, then walks the stacking list and runs fn on the marked ones. Boxes are
  // thus handled in stacking order, whatever order the atoms name them in, and a box named twice
  // is handled once.
  t_jpatcher *x = P(p);
  jpatcher_edit_begin(p, msg);
  jpatcher_box_marktemp(p, argc, argv);
  // The walk uses a copy because the stacking messages reorder p_boxes while it runs.
  std::vector<t_jbox *> order = items<t_jbox>(x->p_boxes);
  if (!fromback) std::reverse(order.begin(), order.end());
  for (t_jbox *b : order)
    if (b->b_mark) {
      // The mark is dropped before fn runs, so none is left behind for the next user of the shared
      // b_mark field.
      b->b_mark = 0;
      fn(b);
    }
  jpatcher_edit_end(p, msg);
  return 0;
}

// The box does the restacking itself: it is sent a message with the same name as the edit.
t_atom_long stacking(t_object *p, t_symbol *msg, t_atom_long argc, t_atom *argv, bool fromback) {
  return each_named_box(p, msg, argc, argv, fromback, [msg](t_jbox *b) { object_method(b, msg); });
}

t_atom_long background(t_object *p, t_symbol *msg, t_atom_long argc, t_atom *argv, t_atom_long on) {
  return each_named_box(p, msg, argc, argv, false,
                        [on](t_jbox *b) { object_attr_setlong(b, literal_symbol<"background">(), on); });
}

t_atom_long move_or_size(t_object *p, t_symbol *msg, t_atom_long argc, t_atom *argv, bool move) {
  // At least four atoms are needed: the rectangle attribute, dx, dy and one box.
  if (!p || argc < 4) return -1;
  t_jpatcher *x = P(p);
  t_symbol *attr = atom_getsym(argv);
  double dx = atom_getfloat(argv + 1), dy = atom_getfloat(argv + 2);
  // References are resolved before the edit begins, and the full set is needed below to tell
  // whether a cord's other end moves too.
  std::vector<t_object *> boxes = resolve_boxes(x, argc - 3, argv + 3);
  jpatcher_edit_begin(p, msg);
  t_atom_long result = 0;
  for (t_object *box : boxes) {
    // The value returned is that of the last box handled, and 0 if no reference matched; an error
    // on an earlier box is overwritten by the next.
    result = move ? jpatcher_movebox(p, box, attr, dx, dy) : jpatcher_sizebox(p, box, attr, dx, dy);
    if (!move || attr != literal_symbol<"patching_rect">()) continue;
    // The bends of a cord follow only when both of its boxes move. Testing for l_box1 shifts them
    // once: for a cord from A to B with both moved, the turn for A shifts the bends and the turn
    // for B skips them. A cord with one fixed end keeps its bends.
    for (t_object *o : jpatcher_linesofbox(x, box)) {
      auto *l = reinterpret_cast<t_jpatchline *>(o);
      if (l->l_box1 == box && l->l_midpoints && l->l_midpoints->count > 0 &&
          std::find(boxes.begin(), boxes.end(), l->l_box2) != boxes.end())
        jpatchline_offsetmidpoints(l, dx, dy);
    }
  }
  jpatcher_edit_end(p, msg);
  return result;
}

// Adds dx and dy to two fields of the box's rectangle of that attribute.
t_yol_err shift_rect(t_object *box, t_symbol *attr, double t_rect::*fx, double t_rect::*fy, double dx, double dy) {
  // The two member pointers choose the fields, so one routine serves moving (x and y) and sizing
  // (width and height). If the rectangle cannot be read, the error is returned and nothing is
  // written.
  t_rect r;
  t_yol_err err = jbox_get_rect_for_sym(box, attr, &r);
  if (err != YOL_ERR_NONE) return err;
  r.*fx += dx;
  r.*fy += dy;
  return jbox_set_rect_for_sym(box, attr, &r);
}

}  // namespace

YOL_BEGIN_C

// ---- Transactions ----------------------------------------------------------------------------------

void jpatcher_edit_begin(t_object *, t_symbol *) {}
// The edits in this document pass the same symbol to begin and end and do not return between the
// two, so each begin is matched by its end. Keep early exits ahead of jpatcher_edit_begin.
void jpatcher_edit_end(t_object *, t_symbol *) {}

// ---- Box references and marks ----------------------------------------------------------------------

t_object *jpatcher_resolveboxref(t_object *p, const t_atom *a) {
  // Accepts a box id as a symbol, a moniker dictionary or a plain object. Numbers are not resolved
  // here, unlike in box_arg, where they are indices.
  if (!p || !a) return nullptr;
  t_jpatcher *x = P(p);
  switch (atom_gettype(a)) {
    case A_SYM: return jpatcher_getboxfromid(x, atom_getsym(a));
    case A_OBJ: {
      if (t_dictionary *d = as_dictionary(a)) return resolve_moniker(x, d);
      // The pointer is passed through without a check that it belongs to this patcher; that is why
      // marking, moving and removing test it with has_box.
      return static_cast<t_object *>(atom_getobj(a));
    }
    default: return nullptr;
  }
}

t_object *jpatcher_resolvelineref(t_object *p, const t_atom *a) {
  // Cords are named by dictionaries alone, and a null patcher is caught here as well, before P(p)
  // is used below.
  t_dictionary *d = p ? as_dictionary(a) : nullptr;
  t_symbol *type = nullptr;
  if (!d || dictionary_getsym(d, literal_symbol<"type">(), &type) || type != literal_symbol<"jpatchline">())
    return nullptr;
  return resolve_line_moniker(P(p), d);
}

void jpatcher_box_cleartemp(t_object *p) {
  if (!p) return;
  for (t_jbox *b : items<t_jbox>(P(p)->p_boxes)) b->b_mark = 0;
}

// Earlier marks are cleared first, so afterwards exactly the boxes named here are marked. There is
// one mark per box, so two uses cannot overlap.
void jpatcher_box_marktemp(t_object *p, t_atom_long argc, t_atom *argv) {
  if (!p) return;
  jpatcher_box_cleartemp(p);
  for (t_atom_long i = 0; i < argc; i++) {
    t_object *b = jpatcher_resolveboxref(p, argv + i);
    if (has_box(P(p), b)) B(b)->b_mark = 1;
  }
}

// Unlike the box version this does not clear old marks, so successive calls add up.
void jpatcher_patchline_marktemp(t_object *p, t_atom_long argc, t_atom *argv) {
  if (!p) return;
  for (t_atom_long i = 0; i < argc; i++) {
    if (atom_gettype(argv + i) != A_OBJ) continue;
    t_object *l = jpatcher_resolvelineref(p, argv + i);
    // The mark is an attribute here, and a cord that lacks it is passed over.
    if (has_line(P(p), l) && object_attr_get(l, literal_symbol<"mark">()))
      object_attr_setlong(l, literal_symbol<"mark">(), 1);
  }
}

// ---- Cords -----------------------------------------------------------------------------------------

t_atom_long jpatcher_connectobj(t_object *p, t_object *src, t_atom_long outlet, t_object *dst, t_atom_long inlet,
                                t_atom_long, t_atom_long color, t_atom_long hidden) {
  // Makes a cord by creating a "jpatchline" object. A cord that already joins the same outlet and
  // inlet is refused with -1, so no pair is joined twice.
  if (!p || !src || !dst) return -1;
  t_jpatcher *x = P(p);
  if (jpatcher_getpatchline(x, src, outlet, dst, inlet)) return -1;
  // The order is fixed by what the cord's constructor is given: patcher, source box, outlet,
  // destination box, inlet.
  t_atom av[5];
  atom_setobj(av, p);
  atom_setobj(av + 1, src);
  atom_setlong(av + 2, outlet);
  atom_setobj(av + 3, dst);
  atom_setlong(av + 4, inlet);
  jpatcher_edit_begin(p, literal_symbol<"connect">());
  t_object *l = static_cast<t_object *>(
      object_new_typed(literal_symbol<"nobox">(), literal_symbol<"jpatchline">(), 5, av));
  // Stored on failure too, so that p_lastline becomes null and does not go on naming an older
  // cord.
  x->p_lastline = l;
  if (l) {
    if (color) {
      t_jrgba c;
      // Colours count from 1 because 0 means "leave the default": a value of 3 selects palette
      // index 2.
      set_jrgba_from_boxcolor_index(color - 1, &c);
      object_attr_setcolor(l, literal_symbol<"color">(), &c);
    }
    if (hidden) object_attr_setlong(l, literal_symbol<"hidden">(), 1);
  }
  jpatcher_edit_end(p, literal_symbol<"connect">());
  return l ? 0 : -1;
}

t_atom_long jpatcher_connect(t_object *p, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!p) return -1;
  // Expects box, outlet, box, inlet and an optional whole number; each box may be an index or an
  // object.
  bool ok = (argc == 4 || argc == 5) && is_box_arg(argv) && atom_gettype(argv + 1) == A_LONG &&
            is_box_arg(argv + 2) && atom_gettype(argv + 3) == A_LONG && (argc == 4 || atom_gettype(argv + 4) == A_LONG);
  if (!ok) {
    post("patcher: connect: invalid arguments");
    return -1;
  }
  t_jpatcher *x = P(p);
  t_atom_long color = 0, hidden = x->p_hidenewboxes ? 1 : 0;
  if (argc == 5) {
    t_atom_long c = atom_getlong(argv + 4);
    // A fifth atom alone decides visibility and colour, overriding p_hidenewboxes: -1 gives a
    // hidden cord in the default colour, 3 a visible one in colour 3, and 0 a visible one in the
    // default colour.
    hidden = c < 0 ? 1 : 0;
    color = c < 0 ? 0 : c;
  }
  return jpatcher_connectobj(p, box_arg(x, argv), atom_getlong(argv + 1), box_arg(x, argv + 2),
                             atom_getlong(argv + 3), 0, color, hidden);
}

// Connects like jpatcher_connect, then takes the atoms after the fourth as the cord's midpoints.
// If there are none, the result is a plain connection.
t_atom_long jpatcher_fasten(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!p) return -1;
  t_jpatcher *x = P(p);
  // Cleared so that a cord found here after connecting must come from this call.
  x->p_lastline = nullptr;
  // Only four atoms are passed on, since connect would read a fifth as a colour and reject more
  // than five.
  t_atom_long r = jpatcher_connect(p, s, argc < 4 ? argc : 4, argv);
  if (r != 0 || argc <= 4 || !x->p_lastline) return r;
  // Midpoints come in x, y pairs, so an odd last value is dropped: nine atoms leave five, of which
  // four are used.
  t_atom_long n = (argc - 4) & ~static_cast<t_atom_long>(1);
  if (n <= 0) return r;
  std::vector<double> v(static_cast<size_t>(n));
  for (t_atom_long i = 0; i < n; i++) v[static_cast<size_t>(i)] = static_cast<double>(atom_getlong(argv + 4 + i));
  object_attr_setdouble_array(x->p_lastline, literal_symbol<"midpoints">(), n, v.data());
  return r;
}

// Finding no matching cord, or getting fewer than four atoms, counts as success and returns 0; -1
// is for a null patcher or a paused debugger.
t_atom_long jpatcher_disconnect(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!p || debugger_paused()) return -1;
  if (argc < 4) return 0;
  t_jpatcher *x = P(p);
  t_object *src = static_cast<t_object *>(atom_getobj(argv)), *dst = static_cast<t_object *>(atom_getobj(argv + 2));
  t_atom_long out = atom_getlong(argv + 1), in = atom_getlong(argv + 3);
  if (t_object *l = jpatcher_getpatchline(x, src, out, dst, in)) {
    jpatcher_edit_begin(p, s ? s : literal_symbol<"disconnect">());
    object_free(l);
    jpatcher_edit_end(p, s ? s : literal_symbol<"disconnect">());
  }
  return 0;
}

t_object *jpatcher_get_lastconnected(t_object *p) { return p ? P(p)->p_lastline : nullptr; }

// ---- Notifications ---------------------------------------------------------------------------------

void jpatcher_boxnotify(t_object *p, t_object *box, t_symbol *msg) {
  // The central point for changes to a box: it keeps the new-box log and the name table in step,
  // tells the views, then frees or updates the box's cords. "free" has to be sent while the box
  // still exists, because its name and cords are read here.
  if (!p || !box || !msg) return;
  t_jpatcher *x = P(p);
  t_jbox *b = B(box);
  bool isfree = msg == literal_symbol<"free">();
  // The log holds bare pointers, so a dying box must leave it or jpatcher_getnewobjects would hand
  // out a dead one.
  if (isfree && x->p_newobjlog) linklist_chuckobject(x->p_newobjlog, box);
  t_symbol *name = b->b_name;
  bool named = name && name->s_name[0];
  if ((isfree || msg == literal_symbol<"varname_unset">()) && named) {
    object_notify(p, literal_symbol<"varname_unset">(), name);
    t_object *held = nullptr;
    // The entry goes only if it still belongs to this box. If A was named x and B has since taken
    // x, the table maps x to B, and freeing A must not remove B's entry.
    if (hashtab_lookup(x->p_boxnames, name, &held) == YOL_ERR_NONE && held == box)
      hashtab_chuckkey(x->p_boxnames, name);
    defer_names(x, name, false);
  } else if (msg == literal_symbol<"varname_set">() && named) {
    // The old entry is removed before the new one is stored, so the latest box to take a name
    // holds it.
    hashtab_chuckkey(x->p_boxnames, name);
    hashtab_store(x->p_boxnames, name, box);
    defer_names(x, name, true);
    // Sent after the table is updated, so a listener that looks the name up finds the new box. For
    // "varname_unset" the notice goes out before the entry is removed.
    object_notify(p, literal_symbol<"varname_set">(), name);
  }
  t_atom av[2];
  atom_setsym(av, msg);
  atom_setobj(av + 1, box);
  for (t_object *v : items<t_object>(x->p_views)) tell_view(v, literal_symbol<"boxnotify">(), 2, av);
  if (!x->p_lines) return;
  if (isfree) {
    jpatcher_freelinesofbox(x, box);
  } else if (msg == literal_symbol<"patching_rect">()) {
    // A moved box changes the geometry of its cords. Each one gets its inlet and outlet numbers
    // brought up to date and is straightened before the views hear "linechanged".
    for (t_object *o : jpatcher_linesofbox(x, box)) {
      auto *l = reinterpret_cast<t_jpatchline *>(o);
      if (l->l_box1 != box && l->l_box2 != box) continue;
      jpatchline_updateinletnum(l);
      jpatchline_updateoutletnum(l);
      // The moved box is the destination here, so the cords of the source's outlet are sorted
      // again.
      if (l->l_box2 == box && l->l_box1 && l->l_outlet) jbox_sort_outlet(l->l_box1, l->l_outlet);
      object_method_typed(l, literal_symbol<"straighten">(), 0, nullptr, nullptr);  // its atoms: none given
      jpatcher_linenotify(p, reinterpret_cast<t_object *>(l), literal_symbol<"linechanged">());
    }
  }
}

// Passes the message and the cord to each view; the cord itself is not read here.
void jpatcher_linenotify(t_object *p, t_object *line, t_symbol *msg) {
  if (!p || !msg) return;
  t_atom av[2];
  atom_setsym(av, msg);
  atom_setobj(av + 1, line);
  for (t_object *v : items<t_object>(P(p)->p_views)) tell_view(v, literal_symbol<"linenotify">(), 2, av);
}

void jpatcher_viewnotify(t_object *, t_object *, t_symbol *) {}

void jpatcher_deleteobj(t_object *p, t_object *box) {
  if (!p || !box) return;
  jpatcher_edit_begin(p, literal_symbol<"deleteobj">());
  // The notice goes first: it clears the name, the log entry and the cords, and it needs the live
  // box.
  jpatcher_boxnotify(p, box, literal_symbol<"free">());
  object_free(box);
  jpatcher_edit_end(p, literal_symbol<"deleteobj">());
}

t_atom_long jpatcher_remove(t_object *p, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!p || argc <= 0 || debugger_paused()) return -1;
  jpatcher_edit_begin(p, literal_symbol<"remove">());
  // References are resolved one at a time, not up front, because a removal can make a later
  // reference stale. An id given twice finds its box on the first turn and is skipped on the
  // second.
  for (t_atom_long i = 0; i < argc; i++) {
    t_object *box = jpatcher_resolveboxref(p, argv + i);
    if (!has_box(P(p), box)) continue;  // nothing, or already removed
    jpatcher_boxnotify(p, box, literal_symbol<"free">());
    object_free(box);
  }
  jpatcher_edit_end(p, literal_symbol<"remove">());
  return 0;
}

t_atom_long jpatcher_grabfocus(t_object *p, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!p || argc <= 0) return -1;
  // Focus is not changed here; the request goes out to the views as a box notification.
  if (t_object *box = static_cast<t_object *>(atom_getobj(argv)))
    jpatcher_boxnotify(p, box, literal_symbol<"grabfocus">());
  return 0;
}

// Receives notices from objects that the patcher listens to. A changed default and an inspector
// change are handled whoever sent them; other messages count only when the sender is one of the
// patcher's views.
t_yol_err jpatcher_notify(t_object *p, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (!p || !msg) return YOL_ERR_NONE;
  t_jpatcher *x = P(p);
  if (msg == literal_symbol<"defaultvaluechanged">()) {
    default_changed(x, static_cast<t_defaultchange *>(data));
  } else if (msg == literal_symbol<"inspectorchange">()) {
    jpatcher_dirty(x);
  } else if (sender && linklist_objptr2index(x->p_views, sender) >= 0) {
    // linklist_objptr2index gives a negative index for an object that is not in the list, so the
    // sender here is a view and the cast holds.
    view_notify(x, static_cast<t_object *>(sender), msg, data);
  }
  return YOL_ERR_NONE;
}

// ---- Moving, sizing, scaling -----------------------------------------------------------------------

t_yol_err jpatcher_movebox(t_object *, t_object *box, t_symbol *attr, double dx, double dy) {
  return shift_rect(box, attr, &t_rect::x, &t_rect::y, dx, dy);
}

t_yol_err jpatcher_sizebox(t_object *, t_object *box, t_symbol *attr, double dx, double dy) {
  return shift_rect(box, attr, &t_rect::width, &t_rect::height, dx, dy);
}

t_atom_long jpatcher_moveboxes(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv) {
  return move_or_size(p, s ? s : literal_symbol<"moveboxes">(), argc, argv, true);
}

t_atom_long jpatcher_sizeboxes(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv) {
  return move_or_size(p, s ? s : literal_symbol<"sizeboxes">(), argc, argv, false);
}

// Keeps a factor between 1 and 10 and turns a value that is not a number into 1: 0.5 becomes 1 and
// 25 becomes 10.
static double clamp_scale(double f) { return std::isnan(f) ? 1. : std::min(10., std::max(1., f)); }

// The factor is absolute, measured from the unscaled patcher, so boxes are multiplied by new over
// old. Going from 2 to 3 gives a ratio of 1.5, and a box at x 100 moves to 150. A stored scale
// that is not positive counts as 1.
void jpatcher_scale(t_object *p, double factor) {
  if (!p) return;
  t_jpatcher *x = P(p);
  double f = clamp_scale(factor), ratio = f / (x->p_scale > 0 ? x->p_scale : 1.);
  jpatcher_edit_begin(p, literal_symbol<"scale">());
  for (t_object *box : items<t_object>(x->p_boxes))
    for (t_symbol *which : {literal_symbol<"patching_rect">(), literal_symbol<"presentation_rect">()}) {
      t_rect r;
      // A box without a usable rectangle for this attribute is skipped; its other one is still
      // scaled.
      if (jbox_get_rect_for_sym(box, which, &r) != YOL_ERR_NONE) continue;
      t_rect s = {r.x * ratio, r.y * ratio, r.width * ratio, r.height * ratio};
      jbox_set_rect_for_sym(box, which, &s);
    }
  // The stored scale must match what was applied to the boxes, since the next call works out its
  // ratio from it.
  x->p_scale = f;
  jpatcher_edit_end(p, literal_symbol<"scale">());
}

// Works like jpatcher_scale, with its own stored factor. A size of 12 at factor 1 becomes 24 at 2;
// a later 1.5 gives a ratio of 0.75 and a size of 18.
void jpatcher_scalefonts(t_object *p, double factor) {
  if (!p) return;
  t_jpatcher *x = P(p);
  double f = clamp_scale(factor), ratio = f / (x->p_fontscale > 0 ? x->p_fontscale : 1.);
  jpatcher_edit_begin(p, literal_symbol<"scalefonts">());
  for (t_object *box : items<t_object>(x->p_boxes)) jbox_set_fontsize(box, jbox_get_fontsize(box) * ratio);
  x->p_fontscale = f;
  jpatcher_edit_end(p, literal_symbol<"scalefonts">());
}

// ---- Stacking order and background -------------------------------------------------------------------
// Whole-way moves walk toward their goal's far end first, one-step moves from the goal's end, so that
// the moved boxes keep their order among themselves (neighbours included).

t_atom_long jpatcher_bringtofront(t_object *p, t_symbol *, t_atom_long argc, t_atom *argv) {
  // With A B C D from back to front, bringing A and C to the front moves A first (B C D A), then C
  // (B D A C), so A stays behind C.
  return p ? stacking(p, literal_symbol<"bringtofront">(), argc, argv, true) : -1;
}
t_atom_long jpatcher_bringforward(t_object *p, t_symbol *, t_atom_long argc, t_atom *argv) {
  // The front-most goes first. With A B C D and a step for A and B, B passes C, then A passes C,
  // giving C A B D. Starting with A would make the two swap places twice and end where they began.
  return p ? stacking(p, literal_symbol<"bringforward">(), argc, argv, false) : -1;
}
t_atom_long jpatcher_sendtoback(t_object *p, t_symbol *, t_atom_long argc, t_atom *argv) {
  // The front-most goes first: for B and D in A B C D, D goes to the back, then B behind it,
  // giving B D A C.
  return p ? stacking(p, literal_symbol<"sendtoback">(), argc, argv, false) : -1;
}
t_atom_long jpatcher_sendbackward(t_object *p, t_symbol *, t_atom_long argc, t_atom *argv) {
  return p ? stacking(p, literal_symbol<"sendbackward">(), argc, argv, true) : -1;
}
t_atom_long jpatcher_includebg(t_object *p, t_symbol *, t_atom_long argc, t_atom *argv) {
  return p ? background(p, literal_symbol<"includebg">(), argc, argv, 1) : -1;
}
t_atom_long jpatcher_excludebg(t_object *p, t_symbol *, t_atom_long argc, t_atom *argv) {
  return p ? background(p, literal_symbol<"excludebg">(), argc, argv, 0) : -1;
}

// ---- Box names and the new-box log -----------------------------------------------------------------

void jpatcher_deleteboxname(t_object *, t_object *box) {
  // Setting the attribute to the empty symbol is how a name is removed; jpatcher_boxnotify
  // likewise treats an empty name as no name.
  if (box) object_attr_setsym(box, literal_symbol<"varname">(), literal_symbol<"">());
}

// Gives the name to this box even if another holds it. The other box loses it first, so the two
// never share it; a box that already holds the name is not cleared.
void jpatcher_forceboxname(t_object *p, t_object *box, t_symbol *name) {
  if (!p || !box || !name) return;
  t_object *other = jpatcher_getnamedbox(P(p), name);
  if (other && other != box) jpatcher_deleteboxname(p, other);
  object_attr_setsym(box, literal_symbol<"varname">(), name);
}

void jpatcher_beginlognewobjects(t_object *p) {
  // A log that is already open is kept with its contents, so nested begins share one log and the
  // first end closes it.
  if (!p || P(p)->p_newobjlog) return;
  t_linklist *l = linklist_new();
  // The list only refers to the boxes, so disposing of it must not free them.
  if (l) linklist_flags(l, CONTAINER_FLAG_REF);
  P(p)->p_newobjlog = l;
}

// Returns the logged boxes in a new array that the caller must release with sysmem_freeptr. The
// log stays open and may be read again. No boxes is reported as an error, with the count 0 and the
// array null.
t_yol_err jpatcher_getnewobjects(t_object *p, t_atom_long *argc, t_atom **argv) {
  if (!p || !argc || !argv) return YOL_ERR_GENERIC;
  *argc = 0;
  *argv = nullptr;
  std::vector<t_object *> boxes = items<t_object>(P(p)->p_newobjlog);
  if (boxes.empty()) return YOL_ERR_GENERIC;
  *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * boxes.size()));
  if (!*argv) return YOL_ERR_OUT_OF_MEM;
  for (size_t i = 0; i < boxes.size(); i++) atom_setobj(*argv + i, boxes[i]);
  *argc = static_cast<t_atom_long>(boxes.size());
  return YOL_ERR_NONE;
}

void jpatcher_endlognewobjects(t_object *p) {
  if (!p || !P(p)->p_newobjlog) return;
  // linklist_chuck frees the list without its items, so the boxes live on.
  linklist_chuck(P(p)->p_newobjlog);
  P(p)->p_newobjlog = nullptr;
}

// ---- Lookups and sending ---------------------------------------------------------------------------

t_yol_err jpatcher_getsemiconnectedlines(t_object *p, t_atom_long argc, t_atom *argv, t_atom_long *linec,
                                         t_atom **linev) {
  // Collects the cords with at least one end on a named box, including those with both ends on
  // named boxes. The caller owns the array; finding none is a success with count 0 and a null
  // array.
  if (!p || !linec || !linev) return YOL_ERR_GENERIC;
  *linec = 0;
  *linev = nullptr;
  jpatcher_box_marktemp(p, argc, argv);
  // The loop runs over cords, not boxes, so a cord between two named boxes is listed once.
  std::vector<t_object *> found;
  for (t_jpatchline *l : items<t_jpatchline>(P(p)->p_lines))
    if ((l->l_box1 && B(l->l_box1)->b_mark) || (l->l_box2 && B(l->l_box2)->b_mark))
      found.push_back(reinterpret_cast<t_object *>(l));
  // The marks were needed for this search alone and are cleared before any return below.
  jpatcher_box_cleartemp(p);
  if (found.empty()) return YOL_ERR_NONE;
  *linev = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * found.size()));
  if (!*linev) return YOL_ERR_OUT_OF_MEM;
  for (size_t i = 0; i < found.size(); i++) atom_setobj(*linev + i, found[i]);
  *linec = static_cast<t_atom_long>(found.size());
  return YOL_ERR_NONE;
}

// Finds the box that holds an object, first through the object's "#B" record, then by searching
// this patcher's boxes. The second way needs a patcher, so a null p leaves just the first.
t_object *jpatcher_getjboxfromobj(t_object *p, t_object *obj) {
  if (!obj) return nullptr;
  t_object *box = nullptr;
  if (object_obex_lookup(obj, literal_symbol<"#B">(), &box) == YOL_ERR_NONE && box) return box;
  // Objects without an extension record: the box of this patcher that stands for them.
  if (p)
    for (t_jbox *b : items<t_jbox>(P(p)->p_boxes))
      if (b->b_firstin == obj) return reinterpret_cast<t_object *>(b);
  return nullptr;
}

void jpatcher_sendbox(t_object *, t_object *box, t_atom_long argc, t_atom *argv) { send_atoms(box, argc, argv); }

void jpatcher_sendobj(t_object *, t_object *box, t_atom_long argc, t_atom *argv) {
  if (!box) return;
  t_object *obj = B(box)->b_firstin;
  // A box with no separate object inside gets the message itself.
  send_atoms(obj ? obj : box, argc, argv);
}

void jpatcher_addboxlistener(t_object *p, t_object *listener) {
  if (!p || !listener) return;
  t_jpatcher *x = P(p);
  // The list is made for the first listener and, in jpatcher_removeboxlistener, disposed of with
  // the last, so a null pointer means that there are none.
  if (!x->p_boxlisteners) {
    x->p_boxlisteners = linklist_new();
    if (!x->p_boxlisteners) return;
    linklist_flags(x->p_boxlisteners, CONTAINER_FLAG_REF);
  }
  // Duplicates are not filtered out here, so adding a listener twice appends it twice.
  linklist_append(x->p_boxlisteners, listener);
}

void jpatcher_removeboxlistener(t_object *p, t_object *listener) {
  if (!p || !P(p)->p_boxlisteners) return;
  t_jpatcher *x = P(p);
  linklist_chuckobject(x->p_boxlisteners, listener);
  if (linklist_getsize(x->p_boxlisteners) == 0) {
    linklist_chuck(x->p_boxlisteners);
    x->p_boxlisteners = nullptr;
  }
}

// ---- Redraw, background and hidden creation --------------------------------------------------------

void jpatcher_redraw(t_object *p) {
  // Deferred so that the views are told from the main thread, even when the request comes from the
  // scheduler.
  if (p) defer(p, as_method(redraw_views), nullptr, 0, nullptr);
}

// Turns the redraws noted on the boxes into notifications, one per box however many requests were
// merged into its flags.
void jpatcher_redrawqfn(t_object *p) {
  if (!p) return;
  for (t_jbox *b : items<t_jbox>(P(p)->p_boxes)) {
    t_int8 pending = b->b_redrawpending;
    if (!pending) continue;
    // Cleared before the notice, so that a redraw asked for while the views react is kept for the
    // next pass.
    b->b_redrawpending = 0;
    // Bit 0 asks for the contents to be drawn again and wins over the rest: pending 1 or 3 sends
    // "redrawcontents", pending 2 sends "redraw".
    jpatcher_boxnotify(p, reinterpret_cast<t_object *>(b),
                       pending & 1 ? literal_symbol<"redrawcontents">() : literal_symbol<"redraw">());
  }
}

t_atom_long jpatcher_brgba(t_object *p, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!p) return -1;
  atomstojrgba(argc, argv, &P(p)->p_bgcolor);
  jpatcher_redraw(p);
  return 0;
}

t_atom_long jpatcher_brgb(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_atom av[4];
  // Channels come as 0 to 255 and are stored as 0 to 1, with missing ones taken as 0: "brgb 255
  // 51" gives 1, 0.2, 0 and the full alpha set below.
  for (int i = 0; i < 3; i++) atom_setfloat(av + i, i < argc ? atom_getlong(argv + i) / 255. : 0.);
  atom_setfloat(av + 3, 1.);
  return jpatcher_brgba(p, s, 4, av);
}

// The cords are copied first and has_line is asked before each call, because fn may delete cords
// that are still to come.
void jpatcher_applytolines(t_object *p, t_jpatcher_linefn fn, void *a, void *b, void *c) {
  if (!p || !fn) return;
  for (t_object *l : items<t_object>(P(p)->p_lines))
    if (has_line(P(p), l)) fn(l, a, b, c);
}

// Runs another patcher message with p_hidenewboxes on. For "hidden connect 1 0 2 0" the message is
// connect with four atoms, and the new cord is hidden because jpatcher_connect reads the flag.
t_atom_long jpatcher_hidden(t_object *p, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!p || argc <= 0 || atom_gettype(argv) != A_SYM) return 0;
  t_jpatcher *x = P(p);
  // The old value is put back, not just 0, so that a hidden message inside another leaves the
  // outer one still in force.
  t_atom_long saved = x->p_hidenewboxes;
  x->p_hidenewboxes = 1;
  void *r = typedmess(p, atom_getsym(argv), argc - 1, argv + 1);
  x->p_hidenewboxes = saved;
  return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(r));
}

// ---- Set-up ----------------------------------------------------------------------------------------
// The patcher's editing messages are handed to the patcher class (defined here, with the messages,
// so that linking any edit pulls the set-up in).

void jpatcherapi_classinit(void) {
  // Pairs each selector with its handler. The cast drops the parameter types, so the compiler
  // cannot check that a handler fits the way its message is sent; a new editing message needs a
  // row here to be reachable by name.
  struct {
    const char *selector;
    method fn;
  } const messages[] = {
      {"connect", as_method(jpatcher_connect)},         {"disconnect", as_method(jpatcher_disconnect)},
      {"fasten", as_method(jpatcher_fasten)},           {"remove", as_method(jpatcher_remove)},
      {"deleteobj", as_method(jpatcher_deleteobj)},     {"grabfocus", as_method(jpatcher_grabfocus)},
      {"moveboxes", as_method(jpatcher_moveboxes)},     {"sizeboxes", as_method(jpatcher_sizeboxes)},
      {"scale", as_method(jpatcher_scale)},             {"scalefonts", as_method(jpatcher_scalefonts)},
      {"bringtofront", as_method(jpatcher_bringtofront)}, {"sendtoback", as_method(jpatcher_sendtoback)},
      {"bringforward", as_method(jpatcher_bringforward)}, {"sendbackward", as_method(jpatcher_sendbackward)},
      {"includebg", as_method(jpatcher_includebg)},     {"excludebg", as_method(jpatcher_excludebg)},
      {"brgb", as_method(jpatcher_brgb)},               {"brgba", as_method(jpatcher_brgba)},
      {"hidden", as_method(jpatcher_hidden)},           {"notify", as_method(jpatcher_notify)},
  };
  for (const auto &m : messages) jpatcher_setmessage(m.selector, m.fn);
}

YOL_END_C
