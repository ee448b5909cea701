// The parameter naming code shared by the parameter-storage plug-ins (see pattr_common.h).
#include "pattr_common.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_api.h"

// Interned symbols that the code below compares by pointer. They are filled in by
// pattr_common_init, which has to run before the other functions here: until then the members are
// null, so a name that falls back to g_pattr.empty or g_pattr.top would come out as a null
// pointer.
t_pattr_syms g_pattr;

// The position in this array is the mode number: pattr_common_init copies the names to
// g_pattr.interp in this order, so moving an entry changes what a number such as 2 ("thresh")
// means to both conversion functions.
static const char *const s_interp_names[7] = {"off", "linear", "thresh", "ithresh", "pow", "exp", "table"};

// ---- pattr_obex ---------------------------------------------------------------------------------

static t_class *s_pattr_obex_class;

// What the kernel answers for a method an object does not have: its own always-false method, which
// is not the framework's function of that name.
static method s_missing_method;

static void pattr_obex_apply(t_pattr_obex *x);
static void pattr_obex_follow(t_pattr_obex *x);

// Finds the box of the object; false once the attempts are used up (the error is posted then).
static int pattr_obex_findbox(t_pattr_obex *x) {
  // The box may not be known yet when the helper is made, so it is looked up in the object's obex
  // on demand and kept. A success also resets the counter, which gives the next search a full set
  // of attempts.
  if (!x->box) {
    t_object *box = NULL;
    if (object_obex_lookup(x->obj, gensym("#B"), &box) == 0) x->box = box;
  }
  if (x->box) {
    x->retries = 0;
    return 1;
  }
  return 0;
}

// Whether to try again after a failed look-up; posts the error when the attempts are used up.
static int pattr_obex_retry(t_pattr_obex *x) {
  // The counter is compared before it is raised: with a limit of 3, the first three failures ask
  // for another try and the fourth posts the error. The queue task and the clock task share this
  // counter.
  if (x->retries++ < PATTR_OBEX_RETRIES) return 1;
  error("error resolving object to box. unable to link object to pattr system");
  return 0;
}

// The name-applying task (queue element).
static void pattr_obex_apply(t_pattr_obex *x) {
  if (!pattr_obex_findbox(x)) {
    // Setting the queue element again retries on a later pass. The pending name is left untouched,
    // so it is still there when the box is found.
    if (pattr_obex_retry(x)) qelem_set(x->qelem);
    return;
  }
  // The pending name is taken and cleared before the attribute is set, so a new name requested
  // from inside the attribute's setter is not wiped out afterwards.
  t_symbol *name = x->pendingname;
  x->pendingname = g_pattr.empty;
  object_attr_setsym(x->obj, gensym("name"), name);
}

// The name-following task (clock).
static void pattr_obex_follow(t_pattr_obex *x) {
  if (!pattr_obex_findbox(x)) {
    if (pattr_obex_retry(x)) clock_delay(x->clock, PATTR_OBEX_FOLLOW_MS);
    return;
  }
  t_symbol *varname = pattr_common_jbox_get_varname(x->box);
  // Symbols are unique, so comparing pointers compares the text. An unnamed box gives null here,
  // which is turned into the empty symbol before it is applied.
  if (varname != x->name) {
    x->pendingname = varname ? varname : g_pattr.empty;
    // Called directly instead of through the queue: the box has just been found, so the look-up
    // inside succeeds at once and the name is set in this same clock tick.
    pattr_obex_apply(x);
  }
}

// The name is stored and applied later from the queue. Of several calls made before the task runs,
// the last name wins, and null counts as the empty name.
static void pattr_obex_setname(t_pattr_obex *x, t_symbol *s) {
  x->pendingname = s ? s : g_pattr.empty;
  qelem_set(x->qelem);
}

// Even with a delay of 0 the look-up runs from the clock and not inside this call, so the caller
// can finish its own set-up first.
static void pattr_obex_startfollow(t_pattr_obex *x) { clock_delay(x->clock, 0); }

// A null box is allowed, because the tasks search for it later. Neither task is started here:
// "setname" sets the queue element and "follow" starts the clock.
static void *pattr_obex_new(t_object *obj, t_object *patcher, t_object *box, t_symbol *name) {
  t_pattr_obex *x = (t_pattr_obex *)object_alloc(s_pattr_obex_class);
  if (!x) return NULL;
  x->obj = obj;
  x->name = name ? name : g_pattr.empty;
  x->patcher = patcher;
  x->box = box;
  x->pendingname = g_pattr.empty;
  x->retries = 0;
  x->qelem = qelem_new(x, (method)pattr_obex_apply);
  x->clock = clock_new(x, (method)pattr_obex_follow);
  return x;
}

static void pattr_obex_free(t_pattr_obex *x) {
  if (x->box && x->obj) object_detach_byptr(x->obj, x->box);
  // The queue element and the clock both hold a pointer to x, so each is cancelled before it is
  // freed; a task still waiting would otherwise run on freed memory.
  if (x->qelem) {
    qelem_unset(x->qelem);
    qelem_free(x->qelem);
  }
  if (x->clock) {
    clock_unset(x->clock);
    freeobject((t_object *)x->clock);
  }
}

// ---- Set-up -------------------------------------------------------------------------------------

void pattr_common_init(void) {
  g_pattr.X = gensym("#X");
  g_pattr.top = gensym("<<top>>");
  g_pattr.pattr = gensym("pattr");
  g_pattr.ispattr = gensym("ispattr");
  g_pattr.pattrstorage = gensym("pattrstorage");
  g_pattr.ispattrstorage = gensym("ispattrstorage");
  g_pattr.autopattr = gensym("autopattr");
  g_pattr.isautopattr = gensym("isautopattr");
  g_pattr.pattr_new = gensym("pattr_new");
  g_pattr.patcher = gensym("patcher");
  g_pattr.bpatcher = gensym("bpatcher");
  g_pattr.poly = gensym("poly~");
  g_pattr.pname = gensym("pname");
  g_pattr.subpatcher = gensym("subpatcher");
  g_pattr.parentpatcher = gensym("parentpatcher");
  g_pattr.getp = gensym("getp");
  g_pattr.getn = gensym("getn");
  g_pattr.autopattr_new = gensym("autopattr_new");
  g_pattr.autopattr_notify_free = gensym("autopattr_notify_free");
  g_pattr.autopattr_notify_new = gensym("autopattr_notify_new");
  g_pattr.resolvename = gensym("resolvename");
  for (int i = 0; i < 7; ++i) g_pattr.interp[i] = gensym(s_interp_names[i]);
  g_pattr.empty = gensym("");
  // A throw-away list is asked for a selector that no class defines, and the answer is kept as the
  // "missing" marker. If the list can't be made, the marker stays null and
  // pattr_common_validate_method relies on its other tests.
  t_linklist *probe = linklist_new();
  if (probe) {
    s_missing_method = object_getmethod(probe, gensym("<<no such method>>"));
    freeobject((t_object *)probe);
  }

  // One class for both plug-ins: whichever initialises first makes it.
  s_pattr_obex_class = class_findbyname(CLASS_NOBOX, gensym("pattr_obex"));
  if (s_pattr_obex_class) return;
  t_class *c = class_new("pattr_obex", (method)pattr_obex_new, (method)pattr_obex_free,
                         (t_atom_long)sizeof(t_pattr_obex), (method)0L, A_CANT, 0);
  class_addmethod(c, (method)pattr_obex_setname, "setname", A_CANT, 0);
  class_addmethod(c, (method)pattr_obex_startfollow, "follow", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_pattr_obex_class = c;
}

// ---- Names --------------------------------------------------------------------------------------

t_symbol *pattr_common_jbox_get_varname(t_object *box) {
  if (!box) return NULL;
  t_symbol *s = jbox_get_varname(box);
  return s && s->s_name[0] ? s : NULL;
}

// Symbols are shared, so the text is not edited in place: the caller's pointer is moved to a new
// symbol that carries the index after a dot.
void pattr_common_adorn_name(t_symbol **name, t_atom_long index) {
  if (!name || !*name) return;
  char buf[1024];
  snprintf(buf, sizeof buf, "%s.%" PRId32, (*name)->s_name, index);
  *name = gensym(buf);
}

// True when the names are equal up to a "[". "gain" and "gain[1]" match, as do "gain[1]" and
// "gain[2]"; "gain" and "gains" do not, because the loop ends at the "s" and neither side holds a
// bracket.
t_atom_long pattr_common_derivative_name(t_symbol *a, t_symbol *b) {
  if (a == b) return 1;
  if (!a || !b) return 0;
  const char *p = a->s_name, *q = b->s_name;
  for (; *p && *q; ++p, ++q) {
    if (*p == '[') return *q == '[';
    if (*p != *q) return 0;
  }
  return *p == '[' || *q == '[';
}

// The result keeps its dot and starts at the last one: "a.b.txt" gives ".txt". Null text or text
// without a dot leaves an empty string.
void pattr_suffix(const char *text, char *buf, size_t size) {
  if (!buf || !size) return;
  buf[0] = 0;
  const char *dot = text ? strrchr(text, '.') : NULL;
  if (!dot) return;
  snprintf(buf, size, "%s", dot);
}

// Cuts the text in place, so it must be writable. One known ending is removed at most: "a.pat.txt"
// becomes "a.pat", while "v1.5" stays whole because ".5" is not in the list. The comparison is
// case-sensitive.
void pattr_stripsuffix(char *text) {
  static const char *const known[] = {".ylb", ".pat", ".help", ".txt", ".ylt", ".js", ".java", ".xml"};
  char *dot = text ? strrchr(text, '.') : NULL;
  if (!dot) return;
  for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i) {
    if (strcmp(dot, known[i]) == 0) {
      *dot = 0;
      return;
    }
  }
}

// The box of the holding patcher whose object is the owner, in box order; null when none.
static t_object *box_of_object(t_object *patcher, t_object *o) {
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
    if (jbox_get_object(b) == o) return b;
  return NULL;
}

// Gives the box the scripting name and answers the name it reads back (null when it has none),
// marking the box's patcher modified.
static t_symbol *name_box(t_object *box, t_object *holder, t_symbol *name) {
  jbox_set_varname(box, name);
  t_symbol *back = pattr_common_jbox_get_varname(box);
  if (holder) jpatcher_set_dirty(holder, 1);
  return back;
}

// Answers the name by which a patcher is known one level up. A patcher in a box uses the box's
// scripting name, then its own name, then "patcher"; one held by an owner object uses the owner's
// box and its index; anything else is "<<top>>". With create set, a name chosen for an unnamed box
// is also written to that box, which marks the parent modified.
t_symbol *pattr_common_patchername(t_object *obj, t_object *patcher, t_atom_long create) {
  (void)obj;
  if (!patcher) return g_pattr.top;
  t_object *box = jpatcher_get_box(patcher);
  t_object *parent = box ? jbox_get_patcher(box) : NULL;
  if (box && parent) {
    t_symbol *name = pattr_common_jbox_get_varname(box);
    if (name) return name;
    name = jpatcher_get_name(patcher);
    if (!name || !name->s_name[0]) name = g_pattr.patcher;
    return create ? name_box(box, parent, name) : name;
  }

  // A patcher held by an owner object (a polyphonic host and the like).
  t_object *owner = NULL;
  object_method(patcher, gensym("getassoc"), &owner);
  if (!owner) return g_pattr.top;
  t_object *holder = NULL;
  // The method is checked first because an object without it would still answer the call through
  // the kernel's always-false method.
  if (pattr_common_validate_method(owner, g_pattr.parentpatcher))
    holder = (t_object *)object_method(owner, g_pattr.parentpatcher);
  if (!holder) return g_pattr.top;
  t_object *ownerbox = box_of_object(holder, owner);
  if (!ownerbox) return g_pattr.top;
  t_atom_long index = 0;
  if (pattr_common_validate_method(owner, gensym("getindex")))
    index = (t_atom_long)(t_ptr_int)object_method(owner, gensym("getindex"), patcher);

  t_symbol *name = pattr_common_jbox_get_varname(ownerbox);
  if (name) {
    // Index 0 leaves a named box's name plain: "synth" stays "synth", while index 2 gives
    // "synth.2".
    if (index != 0) pattr_common_adorn_name(&name, index);
    return name;
  }
  name = g_pattr.poly;
  if (pattr_common_validate_method(owner, g_pattr.subpatcher)) {
    t_atom_long first = 0;
    t_object *sub = (t_object *)object_subpatcher(owner, &first, NULL);
    t_symbol *title = sub ? object_attr_getsym(sub, gensym("title")) : NULL;
    if (title && title->s_name[0]) {
      char buf[1024];
      // The title is copied because stripping the suffix writes into the text, and a symbol's text
      // is shared by everyone who holds it.
      snprintf(buf, sizeof buf, "%s", title->s_name);
      pattr_stripsuffix(buf);
      name = gensym(buf);
    }
  }
  // The box gets the name without the index, since all patchers of one owner share that box; the
  // index is added afterwards to the returned name alone.
  if (create) {
    t_symbol *back = name_box(ownerbox, holder, name);
    if (back) name = back;
  }
  pattr_common_adorn_name(&name, index);
  return name;
}

// ---- Bubbling -----------------------------------------------------------------------------------

void pattr_common_bubble(t_object *obj, t_symbol *selector) {
  if (!obj) return;
  void *patchers[PATTR_CHAIN_MAX];
  t_symbol *names[PATTR_CHAIN_MAX];
  t_object *patcher = (t_object *)object_method(obj, g_pattr.getp);
  t_symbol *name = (t_symbol *)object_method(obj, g_pattr.getn);
  if (!patcher) return;
  patchers[0] = patcher;
  names[0] = name ? name : g_pattr.empty;
  pattr_common_bubbleup(obj, patcher, patchers, names, 1, selector);
}

// Both arrays need room for PATTR_CHAIN_MAX entries, filled below level. names[i] is the name
// within patchers[i]: for an object in patcher A inside B, the first round hands A's storages the
// patchers {A, B}, the names {object, A's name} and a count of 2. Naming runs with create set, so
// climbing can name boxes.
void pattr_common_bubbleup(t_object *obj, t_object *patcher, void **patchers, t_symbol **names,
                           t_atom_long level, t_symbol *selector) {
  if (!selector) selector = g_pattr.pattr_new;
  for (t_object *current = patcher; current && level < PATTR_CHAIN_MAX; ++level) {
    t_object *parent = jpatcher_get_parentpatcher(current);
    // Above the outermost patcher the slot holds the "<<top>>" symbol, not a patcher object, so a
    // receiver has to compare before using it.
    patchers[level] = parent ? (void *)parent : (void *)g_pattr.top;
    names[level] = pattr_common_patchername(obj, current, 1);
    t_atom_long found = 0;
    for (t_object *b = jpatcher_get_firstobject(current); b; b = jbox_get_nextobject(b)) {
      t_object *o = jbox_get_object(b);
      if (!o || o == obj || object_classname(o) != g_pattr.pattrstorage) continue;
      t_atom_long go = (t_atom_long)(t_ptr_int)object_method(o, selector, patchers, names,
                                                             (t_ptr_int)(level + 1), (t_ptr_int)found);
      // A zero answer from the first storage asked in a patcher ends the whole climb. Once one has
      // accepted, the others there are still told, with found set to 1, and their answers no
      // longer matter. found starts again at 0 one level up.
      if (!go && !found) return;
      found = 1;
    }
    current = parent;
  }
}

// ---- Interpolation modes ------------------------------------------------------------------------

t_atom_long pattr_common_sym2interp(t_symbol *s) {
  // Null and unknown symbols fall back to 1, "linear", the same default that
  // pattr_common_interp2sym uses for numbers outside 0 ... 6.
  for (t_atom_long i = 0; i < 7; ++i)
    if (s && s == g_pattr.interp[i]) return i;
  return 1;
}

t_symbol *pattr_common_interp2sym(t_atom_long mode) {
  return mode >= 0 && mode < 7 ? g_pattr.interp[mode] : g_pattr.interp[1];
}

// ---- Exclusion tables ---------------------------------------------------------------------------

t_symbol *pattr_common_exclude_tablename(t_object *patcher) {
  // The patcher's address makes the name, so each living patcher has its own table and the same
  // patcher leads back to the same symbol. The prefix and 16 hexadecimal digits fit easily in 64
  // bytes.
  char buf[64];
  snprintf(buf, sizeof buf, "__exclude_%" PRIXPTR, (uintptr_t)patcher);
  return gensym(buf);
}

static t_hashtab *exclude_table(t_symbol *table) {
  return table ? (t_hashtab *)object_findregistered(CLASS_NOBOX, table) : NULL;
}

// The answer is the excluding owner itself, so an entry stored with a null owner reads as not
// excluded.
t_object *pattr_common_isexcluded(t_symbol *table, t_symbol *name) {
  t_hashtab *h = exclude_table(table);
  t_object *owner = NULL;
  if (!h || !name || hashtab_lookup(h, name, &owner) != 0) return NULL;
  return owner;
}

t_yol_err pattr_common_exclude(t_symbol *table, t_symbol *name, t_object *owner) {
  t_hashtab *h = exclude_table(table);
  if (!h || !name) return -1;
  hashtab_store_safe(h, name, owner);
  return 0;
}

t_yol_err pattr_common_include(t_symbol *table, t_symbol *name, t_object *owner) {
  t_hashtab *h = exclude_table(table);
  t_object *there = NULL;
  if (!h || !name || hashtab_lookup(h, name, &there) != 0) return -1;
  // An entry can be removed by the owner that made it; one stored without an owner can be removed
  // by anybody.
  if (there && there != owner) return -1;
  hashtab_chuckkey(h, name);
  return 0;
}

void pattr_common_quittask_exclude(t_object *patcher) {
  t_hashtab *h = exclude_table(pattr_common_exclude_tablename(patcher));
  if (!h) return;
  // Unregistered before it is destroyed, so that later look-ups by name find nothing and take the
  // null path. A second call for the same patcher returns early for that reason.
  object_unregister(h);
  hashtab_chuck(h);
}

// ---- Object helpers -----------------------------------------------------------------------------

method pattr_common_validate_method(t_object *obj, t_symbol *selector) {
  method m = obj && selector ? object_getmethod(obj, selector) : NULL;
  // A plain null test is not enough, since a missing method can come back as one of two
  // always-false functions. Both are turned into null here.
  return m && m != (method)method_false && m != s_missing_method ? m : NULL;
}

t_yol_err pattr_common_attach_byptr(t_object *x, t_object *target) {
  t_symbol *ns = NULL, *name = NULL;
  // Attaching works by namespace and name, so an unregistered target is first registered under a
  // unique name and then looked up again to fill ns and name. An already registered target keeps
  // its name.
  if (object_findregisteredbyptr(&ns, &name, target) != 0) {
    object_register(CLASS_BOX, symbol_unique(), target);
    t_yol_err err = object_findregisteredbyptr(&ns, &name, target);
    if (err != 0) return err;
  }
  return object_attach(ns, name, x) ? 0 : -1;
}

void pattr_common_disconnect_box(t_object *patcher, t_object *src, t_atom_long outlet, t_object *dst,
                                 t_atom_long inlet) {
  // The message expects source, outlet, destination and inlet in this order.
  t_atom av[4];
  atom_setobj(av, src);
  atom_setlong(av + 1, outlet);
  atom_setobj(av + 2, dst);
  atom_setlong(av + 3, inlet);
  typedmess(patcher, gensym("disconnect"), 4, av);
}
