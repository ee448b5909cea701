// pvar: stands in for the box of its patcher that has its scripting name. What reaches its inlet
// goes to that box's object; the object's first outlets also feed the pvar's own outlets (the pvar's
// outlets are added as receivers of the target's outlets). The patcher tells every pvar when a
// named box appears or goes (pvar_connectsym, pvar_disconnectsym); "loadbang" and "setname" also
// connect.
//
// The target is reached through the patcher's messages ("getnamedbox", "addpvar", "deletepvar").
// While connected the pvar watches the target (attached as its client): when the target is freed
// its outlets take the connections along, and the pvar only forgets them. The patcher's own news of
// a box going away comes later, from the queue, and then finds nothing left to remove.
#include <cstdio>
#include <vector>

#include "control_internal.h"
#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_linklist.h"
#include "yol/ext_obj.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jpatcher.h"

namespace {

struct t_pvar {
  t_object ob;
  t_symbol *name;       // scripting name of the target box (empty: none)
  t_atom_long count;    // own outlets
  void **outs;          // own outlets, leftmost first
  t_outlet **targetouts;// for each own outlet, the target's outlet that feeds it, or null
  t_object *target;     // the connected object, or null
  char attached;        // watching the target (its "free" clears target)
  char pending;         // connect at "loadbang"
  t_object *patcher;    // the patcher it was made in
};

t_messlist *s_pvar_class = nullptr;

bool blank(t_symbol *s) { return !s || !s->s_name[0]; }

// With the kernel's debug flag on: what happens, with the name.
void debug_post(const char *what, t_symbol *name) {
  if (g_yol_debug) post("%s %s", what, name ? name->s_name : "");
}

bool is_jpatcher(t_object *p) { return p && object_classname(p) == gensym("jpatcher"); }

// The object a box stands for (the box itself for a user-interface box).
t_object *object_of(t_object *box) {
  if (!box) return nullptr;
  t_object *o = reinterpret_cast<t_jbox *>(box)->b_firstin;
  return o ? o : box;
}

// The object of the box named so in the patcher, or null.
t_object *find_target(t_pvar *x, t_symbol *name) {
  if (!x->patcher || blank(name)) return nullptr;
  auto *box = static_cast<t_object *>(object_method(x->patcher, gensym("getnamedbox"), name));
  t_object *o = object_of(box);
  return o == &x->ob ? nullptr : o;
}

// True while the connected object lives: watched, or (when it could not be watched) still one of
// the patcher's.
bool target_alive(t_pvar *x, t_object *target) {
  if (!target) return false;
  if (x->attached) return true;
  if (!x->patcher) return false;
  if (!is_jpatcher(x->patcher)) return find_target(x, x->name) == target;
  t_linklist *boxes = reinterpret_cast<t_jpatcher *>(x->patcher)->p_boxes;
  t_atom_long n = boxes ? linklist_getsize(boxes) : 0;
  for (t_atom_long i = 0; i < n; ++i)
    if (object_of(static_cast<t_object *>(linklist_getindex(boxes, i))) == target) return true;
  return false;
}

// Forgets the connections without touching their outlets.
void forget(t_pvar *x) {
  for (t_atom_long i = 0; i < x->count; ++i) x->targetouts[i] = nullptr;
  x->target = nullptr;
  x->attached = 0;
}

void disconnect(t_pvar *x) {
  if (!x->target) return;
  if (target_alive(x, x->target)) {
    for (t_atom_long i = 0; i < x->count; ++i)
      if (x->targetouts[i]) outlet_rm(x->targetouts[i], static_cast<t_object *>(x->outs[i]));
    if (x->attached) object_detach_byptr(x, x->target);
  }
  forget(x);
}

void connect(t_pvar *x, t_object *target) {
  disconnect(x);
  debug_post("pvar_connect", x->name);
  t_atom_long n = outlet_count(target);
  for (t_atom_long i = 0; i < x->count && i < n; ++i) {
    auto *from = static_cast<t_outlet *>(outlet_nth(target, i));
    if (from && x->outs[i] && outlet_add(from, static_cast<t_object *>(x->outs[i])) == 0) x->targetouts[i] = from;
  }
  x->target = target;
  x->attached = object_attach_byptr_register(x, target, gensym("box")) == YOL_ERR_NONE ? 1 : 0;
  x->pending = 0;
}

// ---- Messages ---------------------------------------------------------------------------------------

void *pvar_anything(t_pvar *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (t_object *o = find_target(x, x->name)) typedmess(o, s, argc, argv);
  return nullptr;
}

void *pvar_bang(t_pvar *x) { return pvar_anything(x, gensym("bang"), 0, nullptr); }
void *pvar_int(t_pvar *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  return pvar_anything(x, gensym("int"), 1, &a);
}
void *pvar_float(t_pvar *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return pvar_anything(x, gensym("float"), 1, &a);
}
void *pvar_list(t_pvar *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  return pvar_anything(x, gensym("list"), argc, argv);
}

void *pvar_loadbang(t_pvar *x) {
  debug_post("pvar_loadbang", x->name);
  if (!x->pending) return nullptr;
  if (t_object *o = find_target(x, x->name)) connect(x, o);
  return nullptr;
}

void *pvar_setname(t_pvar *x, t_symbol *name) {
  if (!name || name == x->name) return nullptr;
  disconnect(x);
  x->name = name;
  if (t_object *o = find_target(x, name)) connect(x, o);
  return nullptr;
}

// The watched target is going away: its outlets take the connections with them.
t_yol_err pvar_notify(t_pvar *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg == gensym("free") && x->target && sender == x->target) forget(x);
  return YOL_ERR_NONE;
}

void pvar_assist(t_pvar *x, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  const char *state = x->target ? "Connected" : "Disconnected";
  if (msg == 2) {
    bool used = arg >= 0 && arg < x->count && x->targetouts[arg];
    std::snprintf(dst, ASSIST_STRING_MAX, "Object %s (%s) output %ld (%s)", x->name->s_name, state,
                  static_cast<long>(arg + 1), used ? "In Use" : "Not In Use");
  } else {
    std::snprintf(dst, ASSIST_STRING_MAX, "Messages for Object %s (%s)", x->name->s_name, state);
  }
}

void pvar_free(t_pvar *x) {
  disconnect(x);
  if (x->outs) sysmem_freeptr(x->outs);
  if (x->targetouts) sysmem_freeptr(x->targetouts);
  x->outs = nullptr;
  x->targetouts = nullptr;
  x->count = 0;
  if (x->patcher) object_method(x->patcher, gensym("deletepvar"), x);
}

void pvar_setup(t_atom_long) {
  c_new(gensym("pvar"), yol_method(pvar_free), sizeof(t_pvar), 0, 0);
  c_addmess(yol_method(pvar_bang), gensym("bang"), 0);
  c_addmess(yol_method(pvar_int), gensym("int"), A_LONG, 0);
  c_addmess(yol_method(pvar_float), gensym("float"), A_FLOAT, 0);
  c_addmess(yol_method(pvar_list), gensym("list"), A_GIMME, 0);
  c_addmess(yol_method(pvar_loadbang), gensym("loadbang"), 0);
  c_addmess(yol_method(pvar_setname), gensym("setname"), A_SYM, 0);
  c_addmess(yol_method(pvar_assist), gensym("assist"), A_CANT, 0);
  c_addmess(yol_method(pvar_notify), gensym("notify"), A_CANT, 0);
  c_addmess(yol_method(pvar_anything), gensym("anything"), A_GIMME, 0);
}

// The most outlets a pvar makes: far more than a target has, and a mistyped count cannot take all
// memory.
constexpr t_atom_long kMaxOutlets = 65536;

void *pvar_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_symbol *name = gensym("");
  t_atom_long count = 1;
  if (argc > 0 && atom_gettype(argv) == A_SYM) {
    name = atom_getsym(argv);
    if (argc > 1 && (atom_gettype(argv + 1) == A_LONG || atom_gettype(argv + 1) == A_FLOAT))
      count = atom_getlong(argv + 1);
  } else if (argc > 0 && (atom_gettype(argv) == A_LONG || atom_gettype(argv) == A_FLOAT)) {
    count = atom_getlong(argv);
  }
  if (count < 0) {
    post("pvar: bad outlet count argument");
    count = 0;
  } else if (count > kMaxOutlets) {
    error("pvar: outlet count %lld is more than %lld, %lld made", static_cast<long long>(count),
          static_cast<long long>(kMaxOutlets), static_cast<long long>(kMaxOutlets));
    count = kMaxOutlets;
  }
  auto *x = static_cast<t_pvar *>(box_obj_new(&s_pvar_class, pvar_setup));
  if (!x) return nullptr;
  x->name = name;
  x->patcher = control_currentpatcher();
  x->target = nullptr;
  x->attached = 0;
  x->pending = 0;
  x->count = 0;
  x->outs = nullptr;
  x->targetouts = nullptr;
  if (count > 0) {
    x->outs = static_cast<void **>(sysmem_newptrclear(static_cast<t_ptr_size>(count) * sizeof(void *)));
    x->targetouts = static_cast<t_outlet **>(sysmem_newptrclear(static_cast<t_ptr_size>(count) * sizeof(t_outlet *)));
    if (!x->outs || !x->targetouts) {
      freeobject(&x->ob);
      return nullptr;
    }
    x->count = count;
    for (t_atom_long i = count; i-- > 0;) x->outs[i] = outlet_new(x, nullptr);
  }
  if (x->patcher) object_method(x->patcher, gensym("addpvar"), x);
  if (!blank(name)) {
    if (t_object *o = find_target(x, name))
      connect(x, o);
    else
      x->pending = 1;
  }
  return x;
}

}  // namespace

YOL_BEGIN_C

void pvar_init(void) { objmaker_addmess(yol_method(pvar_new), "pvar", A_GIMME, 0); }

// The patcher's notifications: a named box appeared, went, or is being freed.
void pvar_connectsym(t_object *pvar, t_symbol *name) {
  auto *x = reinterpret_cast<t_pvar *>(pvar);
  if (!x || blank(name) || name != x->name) return;
  if (t_object *o = find_target(x, name)) connect(x, o);
}

void pvar_disconnectsym(t_object *pvar, t_symbol *name) {
  auto *x = reinterpret_cast<t_pvar *>(pvar);
  if (!x || blank(name) || name != x->name) return;
  debug_post("disconnect", name);
  disconnect(x);
}

void pvar_clearconnectsym(t_object *pvar, t_symbol *name) {
  auto *x = reinterpret_cast<t_pvar *>(pvar);
  if (!x || blank(name) || name != x->name) return;
  debug_post("clearconnect", name);
  forget(x);
}

YOL_END_C
