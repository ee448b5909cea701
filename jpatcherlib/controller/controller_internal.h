// What the editing controller's files share: the record, transactions as scopes, recording,
// resolving references, and the method functions of the edits (each also the class's method of its
// selector: (controller, selector, count, atoms) → answer).
#ifndef YOL_JPATCHER_CONTROLLER_INTERNAL_H
#define YOL_JPATCHER_CONTROLLER_INTERNAL_H

#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_linklist.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher.h"
#include "yol/jpatchercontroller.h"

namespace ctl {

using Ctl = t_jpatchercontroller;
using Atoms = std::vector<t_atom>;

inline Ctl *C(t_object *c) { return reinterpret_cast<Ctl *>(c); }
inline t_object *O(Ctl *x) { return reinterpret_cast<t_object *>(x); }
inline t_jpatcher *P(Ctl *x) { return reinterpret_cast<t_jpatcher *>(x->c_patcher); }
inline t_symbol *sym(const char *s) { return gensym(s); }

inline t_atom obj_atom(void *o) {
  t_atom a;
  atom_setobj(&a, o);
  return a;
}
inline t_atom long_atom(t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}
inline t_atom float_atom(double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return a;
}
inline t_atom sym_atom(t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  return a;
}
inline bool is_number(const t_atom *a) { return atom_gettype(a) == A_LONG || atom_gettype(a) == A_FLOAT; }
inline bool is_boxref(const t_atom *a) { return atom_gettype(a) == A_SYM || atom_gettype(a) == A_OBJ; }

// The elements of a list, taken in one walk.
template <class T>
std::vector<T *> elements(t_linklist *l) {
  const t_atom_long n = l ? linklist_getsize(l) : 0;
  std::vector<T *> v(static_cast<size_t>(n > 0 ? n : 0));
  if (n > 0) {
    const t_atom_long got = linklist_makearray(l, reinterpret_cast<void **>(v.data()), n);
    v.resize(static_cast<size_t>(got > 0 ? got : 0));
  }
  return v;
}

// The edit's transaction for as long as the scope lasts (closed also when unwinding).
class Transaction {
 public:
  Transaction(Ctl *x, const char *name) : x_(x) { jpatchercontroller_begintransaction(O(x), name); }
  ~Transaction() { jpatchercontroller_endtransaction(O(x_)); }
  Transaction(const Transaction &) = delete;
  Transaction &operator=(const Transaction &) = delete;

 private:
  Ctl *x_;
};

// The innermost open transaction, or null.
t_jundo_commandgroup *top(Ctl *x);
// Puts a command at the front of the group (it runs before what was recorded earlier). The
// command owns the objects in the atoms from now on; they are freed when it cannot be made.
t_yol_err record(t_jundo_commandgroup *group, const char *name, t_symbol *message, Atoms atoms);
// An undo or a redo is running.
bool replaying(Ctl *x);

// A box of the patcher named by a reference, or null; any object a reference names (a cord too).
t_object *box_of(Ctl *x, const t_atom *a);
t_object *object_of(Ctl *x, const t_atom *a);
// A cord of the patcher named by a cord atom (the cord or its moniker), or null.
t_object *cord_of(Ctl *x, const t_atom *a);
// An object atom holding a new moniker of the box or cord; false when it has none.
bool moniker(Ctl *x, t_object *o, t_atom *out);
// The boxes the references name, each once, in argument order.
std::vector<t_object *> boxes_of(Ctl *x, t_atom_long argc, const t_atom *argv);
// Each cord's place in the patcher's cord list (0 the newest), from one walk of it.
std::unordered_map<t_object *, t_atom_long> cord_positions(Ctl *x);
// An object atom holding a new moniker of a box or a cord known to be the patcher's.
bool box_moniker(t_object *box, t_atom *out);
bool cord_moniker(t_object *cord, t_atom *out);
// Object atoms of the boxes.
Atoms atoms_of(const std::vector<t_object *> &objects);
// A rectangle name atom: "patching_rect" or "presentation_rect"; null for anything else.
t_symbol *rectname_of(const t_atom *a);
// The rectangle a view shows ("presentation_rect" in presentation), "patching_rect" without one.
t_symbol *rectname_for_view(t_object *view);
// Frees the objects object atoms hold (atoms meant for a command that was not made).
void free_objects(Atoms &atoms);

// ---- Method functions (selector, count, atoms) -------------------------------------------------
#define YOL_CTL_METHOD(name) t_atom_long name(Ctl *x, t_symbol *s, t_atom_long argc, t_atom *argv)
YOL_CTL_METHOD(moveboxes_imp);
YOL_CTL_METHOD(sizeboxes_imp);
YOL_CTL_METHOD(setboxrect_imp);
YOL_CTL_METHOD(fixwidth_imp);
YOL_CTL_METHOD(alignboxes_imp);
YOL_CTL_METHOD(setzorder_imp);
YOL_CTL_METHOD(zorder_imp);      // bringtofront, sendtoback, bringforward, sendbackward
YOL_CTL_METHOD(background_imp);  // includebg, excludebg
YOL_CTL_METHOD(setattr_imp);
YOL_CTL_METHOD(
    boxflag_imp);  // hide, show, ignoreclick, respondtoclick, addtopresentation, removefrompresentation
YOL_CTL_METHOD(setpatcherattr_imp);
YOL_CTL_METHOD(entertext_imp);
YOL_CTL_METHOD(newobjects_imp);
YOL_CTL_METHOD(removeobjects_imp);
YOL_CTL_METHOD(cut_imp);
YOL_CTL_METHOD(replace_imp);
YOL_CTL_METHOD(newlines_imp);
YOL_CTL_METHOD(removelines_imp);
YOL_CTL_METHOD(completeconnection_imp);
YOL_CTL_METHOD(movesegment_imp);
YOL_CTL_METHOD(movelines_imp);
YOL_CTL_METHOD(alignlines_imp);
YOL_CTL_METHOD(copy_imp);  // copy, copycompressed
YOL_CTL_METHOD(paste_imp);
YOL_CTL_METHOD(pastereplace_imp);
YOL_CTL_METHOD(duplicate_imp);
YOL_CTL_METHOD(setdirty_imp);

// Calls a method function with atoms (the selector interned from its name).
inline t_atom_long run(Ctl *x, decltype(&moveboxes_imp) fn, const char *selector, Atoms atoms) {
  return fn(x, gensym(selector), static_cast<t_atom_long>(atoms.size()), atoms.data());
}

// Sets a rectangle of one box, recording its old value: "setboxrect" rectname 1 box x y w h.
t_atom_long set_rect_recorded(Ctl *x, t_object *box, t_symbol *rectname, const t_rect &r);
// Moves boxes by dx, dy through "moveboxes".
t_atom_long move_recorded(Ctl *x, const Atoms &boxes, t_symbol *rectname, double dx, double dy);

}  // namespace ctl

#endif
