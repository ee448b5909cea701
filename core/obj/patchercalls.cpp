// Patcher calls by class name and message: the patcher layer is reached only through names.
#include "obj/selectorcall.h"
#include "obj/class_internal.h"
#include "obj/mess_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_object.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_symbol.h"

namespace {

// Answers class questions by name, walks the top-level patchers behind the windows and makes
// patchers for the "vpatcher" message. patcher_eachdo gives visit_window to the window class's
// "iterate" method; visit_window draws subpatchers from object_subpatcher one by one and sends the
// top-level ones "traverseunique" with the caller's function. One EachState on patcher_eachdo's
// stack carries the function, its argument and a shared hash table through the whole walk.
// patchercalls_init has to run before vpatcher_new can be reached by message.
t_atom_long has_class(t_object *x, const char *name) {
  if (!x) return 0;
  t_symbol *c = object_classname(x);
  return c == gensym(name) ? 1 : 0;
}

struct EachState {
  t_patcher_eachfn fn;
  void *arg;
  t_hashtab *seen;
};

// A patcher that sits in a box or has a parent patcher is reached through its top-level patcher.
bool is_toplevel(void *patcher) {
  // Both start null, so a method that writes nothing counts as "no box" or "no parent".
  void *box = nullptr;
  void *parent = nullptr;
  object_method(patcher, gensym("getvnewobj"), &box);
  object_method(patcher, gensym("getparent"), &parent);
  return !box && !parent;
}

// The window class calls it with the type of its "iterate" callbacks.
t_atom_long visit_window(t_object *associated, void *data, void *) {
  auto *state = static_cast<EachState *>(data);
  // A cursor that object_subpatcher moves on; the loop ends at the first null answer.
  t_atom_long index = 0;
  while (void *sub = object_subpatcher(associated, &index, state->arg)) {
    if (!is_toplevel(sub)) continue;
    t_atom_long stop = 0;
    object_method(sub, gensym("traverseunique"), reinterpret_cast<void *>(state->fn), state->arg, state->seen, &stop);
    if (stop) return 1;
  }
  return 0;
}

}  // namespace

YOL_BEGIN_C

t_atom_long ispatcher(t_object *x) { return has_class(x, "jpatcher"); }
t_atom_long isnewex(t_object *x) { return has_class(x, "newobj"); }
t_atom_long isbpatcher(t_object *x) { return has_class(x, "bpatcher"); }
void helpstring(void *, ...) {}

// Serves two method shapes: A_GIMMEBACK gets the index as a number in an atom, the plain one gets
// the pointer itself and arg. The index moves on by one after either call, but stays as it was
// when x has no "subpatcher" method.
void *object_subpatcher(t_object *x, t_atom_long *index, void *arg) {
  if (!x || !index) return nullptr;
  t_messlist *m = getml(x, gensym("subpatcher"));
  if (!m || !m->m_fun) return nullptr;
  void *result;
  if (m->m_type[0] == A_GIMMEBACK) {
    t_atom in, rv;
    atom_setlong(&in, *index);
    // Gives the answer a defined value, in case the method writes none.
    atom_setlong(&rv, 0);
    using gimmeback = t_yol_err (*)(t_object *, t_symbol *, t_atom_long, t_atom *, t_atom *);
    selector_call<gimmeback>(m->m_fun, x, gensym("subpatcher"), 1, &in, &rv);
    result = atom_getobj(&rv);
  } else {
    using plain = void *(*)(t_object *, t_atom_long *, void *);
    result = selector_call<plain>(m->m_fun, x, index, arg);
  }
  ++*index;
  return result;
}

t_atom_long patcher_eachdo(t_patcher_eachfn fn, void *arg) {
  t_class *wind = class_findbyname(CLASS_NOBOX, gensym("jwind"));
  if (!wind) return 0;
  method iterate = class_method(wind, gensym("iterate"));
  if (!iterate) return 0;
  // The state and its table last only until iterate returns, so a callback must keep neither.
  EachState state{fn, arg, hashtab_new(0)};
  using iteratefn = t_atom_long (*)(void *, void *, void *);
  // Called as a class method: there is no window instance, hence the null receiver.
  selector_call<iteratefn>(iterate, nullptr, reinterpret_cast<void *>(visit_window), &state);
  if (state.seen) hashtab_chuck(state.seen);
  return 0;
}

// Turns corners into position and size: 10, 20, 110, 70 gives 10, 20, 100, 50. A patcher left in
// "#PO" is handed out instead, and the corners are then ignored.
void *vpatcher_new(t_atom_long left, t_atom_long top, t_atom_long right, t_atom_long bottom, t_atom_long) {
  t_symbol *po = gensym("#PO");
  if (po->s_thing) {
    void *p = po->s_thing;
    // Cleared so that the same patcher is not handed out twice.
    po->s_thing = nullptr;
    return p;
  }
  t_atom av[6];
  atom_setfloat(av + 0, static_cast<double>(left));
  atom_setfloat(av + 1, static_cast<double>(top));
  // The sizes in doubles: a file's numbers may be any longs, whose difference a long cannot hold.
  atom_setfloat(av + 2, static_cast<double>(right) - static_cast<double>(left));
  atom_setfloat(av + 3, static_cast<double>(bottom) - static_cast<double>(top));
  atom_setlong(av + 4, 1);
  atom_setlong(av + 5, 0);
  return object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 6, av);
}

void patchercalls_init(void) {
  objmaker_addmess(yol_method(vpatcher_new), "vpatcher", A_LONG, A_LONG, A_LONG, A_LONG, A_DEFLONG, 0);
}

YOL_END_C
