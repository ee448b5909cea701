// The client tree of a storage: the helper classes, registration by bubbling, the harvest, lookups,
// value access, notifications from clients, forgetting, freeing and purging.
//
// The tree mirrors the patcher hierarchy below the storage: one root item for the storage's own
// patcher level, one item per subpatcher level and autopattr box through which clients were found,
// one item per client. Its lists and the storage's tables are kernel containers, which lock
// themselves; the storage takes no lock of its own.
#include <stdlib.h>
#include <string.h>

#include "pattrstorage.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_script.h"

// Registration takes an announced chain of patchers and names, walks it from the storage's level
// down, finds or makes one item per level, and lets pattrstorage_addnew enter each in nametab (by
// long name) and lookuptab (by target object). A harvest forgets the present items, then has the
// clients announce themselves again, so that an item found again keeps its settings. Notifications
// are matched to an item by their sender and refresh its value, add a client or forget one.
// Forgetting clears an item's box but leaves it in the tree; purging or freeing the list destroys
// it. pattrstorage_helpers_init must run before the first item, lookup or slot is made.
static t_class *s_item_class, *s_lookup_class, *s_slot_class;

static int valid_object(void *o) { return o && ((t_object *)o)->o_magic == OB_MAGIC; }

// ---- Helper classes -----------------------------------------------------------------------------

t_pattritem *pattritem_new(t_symbol *name, t_pattrstorage *owner) {
  t_pattritem *x = (t_pattritem *)object_alloc(s_item_class);
  if (!x) return NULL;
  // Both names fall back to the empty symbol and are not left null, because later code reads
  // s_name without a test, as pattrstorage_walk_clients does.
  x->name = name ? name : g_pattr.empty;
  x->longname = g_pattr.empty;
  // Mode 1 is INTERP_LINEAR in recall.c, so a new client is interpolated linearly until told
  // otherwise.
  x->interp = 1;
  x->interp_table = g_pattr.empty;
  x->active = 1;
  x->owner = owner;
  x->slottab = hashtab_new(0);
  return x;
}

// Freeing the children list frees the items in it, and so the whole branch. The storage's nametab
// and lookuptab are not touched here, so the caller must have unregistered the item and its
// descendants before, as pattrstorage_itemlist_free and pattrstorage_dopurge do.
static void pattritem_free(t_pattritem *x) {
  if (x->ac && x->av) sysmem_freeptr(x->av);
  if (x->slotlist) freeobject((t_object *)x->slotlist);
  if (x->slottab) hashtab_chuck(x->slottab);
  if (x->children) freeobject((t_object *)x->children);
}

// lookuptab holds this small wrapper and not the item itself, because the table frees an entry
// that is replaced or deleted. The item belongs to its list and must outlive that.
t_pattrlookup *pattrlookup_new(t_pattritem *item) {
  t_pattrlookup *x = (t_pattrlookup *)object_alloc(s_lookup_class);
  if (x) x->item = item;
  return x;
}

t_pattrslot *pattrslot_new(t_atom_long number) {
  // A negative number marks a record that answers to no slot, so no record may start out with one.
  if (number < 0) return NULL;
  t_pattrslot *x = (t_pattrslot *)object_alloc(s_slot_class);
  if (x) x->number = number;
  return x;
}

static void pattrslot_free(t_pattrslot *x) {
  if (x->ac && x->av) sysmem_freeptr(x->av);
}

void pattrstorage_helpers_init(void) {
  s_item_class = class_new("pattritem", (method)pattritem_new, (method)pattritem_free,
                           (t_atom_long)sizeof(t_pattritem), (method)0L, A_CANT, 0);
  class_register(CLASS_NOBOX, s_item_class);
  s_lookup_class = class_new("pattrlookup", (method)pattrlookup_new, (method)0L,
                             (t_atom_long)sizeof(t_pattrlookup), (method)0L, A_CANT, 0);
  class_register(CLASS_NOBOX, s_lookup_class);
  s_slot_class = class_new("pattrslot", (method)pattrslot_new, (method)pattrslot_free,
                           (t_atom_long)sizeof(t_pattrslot), (method)0L, A_CANT, 0);
  class_register(CLASS_NOBOX, s_slot_class);
}

// ---- Finders and sorting ------------------------------------------------------------------------

t_atom_long pattritem_find_name(void *item, void *name) { return ((t_pattritem *)item)->name == name; }
t_atom_long pattritem_find_obj(void *item, void *obj) { return ((t_pattritem *)item)->obj == obj; }
t_atom_long pattritem_find_live(void *item, void *unused) { return ((t_pattritem *)item)->obj != NULL; }

// Lower priorities come first. Equal ones also answer 1, which counts the pair as already in
// order; out_of_order agrees by testing with a strict "<".
t_atom_long pattrstorage_pattritem_sort(void *a, void *b) {
  return ((t_pattritem *)a)->priority <= ((t_pattritem *)b)->priority;
}

static t_pattritem *find_named(t_linklist *list, t_symbol *name) {
  void *found = NULL;
  linklist_findfirst(list, &found, pattritem_find_name, name);
  return (t_pattritem *)found;
}

typedef struct {
  // Tells the first item, which has nothing before it, from the rest. Without it a first item of
  // priority -1 would be compared with the initial 0 and look out of order.
  int started;
  t_atom_long last;
} t_ordercheck;

// Answers 1 at the first item whose priority is below that of the item before it.
static t_atom_long out_of_order(void *item, void *check) {
  t_ordercheck *c = (t_ordercheck *)check;
  const t_atom_long priority = ((t_pattritem *)item)->priority;
  // With priorities 0, 0, 5, 2 the search stops at the 2, since 2 is below 5; the repeated 0
  // passes.
  if (c->started && priority < c->last) return 1;
  c->started = 1;
  c->last = priority;
  return 0;
}

void pattrstorage_sort_items(t_linklist *list) {
  if (!list) return;
  // The list's sort walks the whole sorted part for every item: skip it when there is nothing to move.
  t_ordercheck check = {0, 0};
  void *found = NULL;
  if (linklist_findfirst(list, &found, out_of_order, &check) >= 0)
    linklist_sort(list, pattrstorage_pattritem_sort);
}

// Calls fn for an item before its members. Level items and forgotten ones (obj null) are passed
// too, so fn has to test for what it needs, as store_item in recall.c does.
void pattrstorage_items_each(t_linklist *list, void (*fn)(t_pattritem *, void *), void *arg) {
  const t_atom_long n = linklist_getsize(list);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattritem *item = (t_pattritem *)linklist_getindex(list, i);
    if (!item) continue;
    fn(item, arg);
    if (item->children) pattrstorage_items_each(item->children, fn, arg);
  }
}

void pattrstorage_walk_clients(t_linklist *list, int sort, void (*fn)(t_pattrstorage *, t_pattritem *),
                               t_pattrstorage *x) {
  if (sort) pattrstorage_sort_items(list);
  const t_atom_long n = linklist_getsize(list);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattritem *item = (t_pattritem *)linklist_getindex(list, i);
    // A forgotten item is skipped together with everything below it.
    if (!item || !item->obj) continue;
    const int members = item->children && linklist_getsize(item->children) > 0;
    // An autopattr may stand in the tree without a name, so its members are visited before the
    // test for an empty name. Any other nameless item is passed over with its branch. fn is called
    // for items without members only, so a subpatcher level that holds clients is not itself
    // reported as one.
    if ((item->name == g_pattr.top || item->isautopattr) && members)
      pattrstorage_walk_clients(item->children, sort, fn, x);
    else if (!item->name->s_name[0])
      continue;
    else if (members)
      pattrstorage_walk_clients(item->children, sort, fn, x);
    else
      fn(x, item);
  }
}

void pattrstorage_list_clients(t_pattrstorage *x, void (*fn)(t_pattrstorage *, t_pattritem *), t_symbol *s) {
  t_linklist *members = pattrstorage_getitemlist(x);
  // A storage without clients sends nothing at all, not even the closing "done".
  if (!members || linklist_getsize(members) < 1) return;
  pattrstorage_walk_clients(members, 1, fn, x);
  t_atom a;
  atom_setsym(&a, g_pv.done);
  object_obex_dumpout(x, s, 1, &a);
}

// ---- Lookups ------------------------------------------------------------------------------------

static t_pattritem *resolve_in(t_linklist *list, t_object *object, t_symbol *attr, t_pattritem **parent) {
  t_atom_long n = linklist_getsize(list);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattritem *it = (t_pattritem *)linklist_getindex(list, i);
    if (it && it->obj == object && (!attr || it->attr == attr)) return it;
  }
  // Deeper levels are searched only after the whole of this level, so a match close to the root
  // wins over one further down.
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattritem *it = (t_pattritem *)linklist_getindex(list, i);
    if (!it || !it->children) continue;
    // p starts as the item whose list is searched, and the inner call overwrites it when the match
    // lies deeper. The caller thus gets the direct parent: for a client in "sub" below the root
    // item it is "sub", not the root. A match in the outermost list leaves the parent null.
    t_pattritem *p = it;
    t_pattritem *found = resolve_in(it->children, object, attr, &p);
    if (found) {
      if (parent) *parent = p;
      return found;
    }
  }
  return NULL;
}

t_pattritem *pattrstorage_resolve_object(void *where, t_object *object, t_symbol *attr,
                                         t_pattritem **parent) {
  if (!where) return NULL;
  // The parent argument decides what "where" is: without it "where" is the lookup table and attr
  // is not used, with it "where" is an item list that is walked. Passing the wrong container for
  // the choice would read it as the other type.
  if (!parent) {
    t_object *entry = NULL;
    if (hashtab_lookup((t_hashtab *)where, (t_symbol *)object, &entry) != 0 || !entry) return NULL;
    return ((t_pattrlookup *)entry)->item;
  }
  *parent = NULL;
  return resolve_in((t_linklist *)where, object, attr, parent);
}

t_pattritem *pattrstorage_resolve_name_long(t_linklist *list, const char *text, t_pattritem **parent) {
  if (!list || !text) return NULL;
  const char sep = pattrstorage_separator()[0];
  // Splits off the first part of the name; the rest is looked up among the children of the item of
  // that name. A row of several separators counts as one.
  size_t len = strcspn(text, (char[]){sep, 0});
  const char *rest = text + len;
  while (*rest == sep) ++rest;
  char part[1024];
  // A part of 1024 bytes or more does not fit with its closing null and is answered as not found,
  // not cut short, since a shortened name could match another item.
  if (len >= sizeof part) return NULL;
  memcpy(part, text, len);
  part[len] = 0;
  t_pattritem *it = find_named(list, gensym(part));
  if (it) {
    if (!*rest) return it;
    if (it->children) {
      if (parent) *parent = it;
      t_pattritem *found = pattrstorage_resolve_name_long(it->children, rest, parent);
      if (found) return found;
    }
  }
  // Long names of an autopattr's clients leave out the autopattr itself, so the text not yet
  // resolved is tried whole inside each autopattr of this level. For "dial" held by autopattr "ap"
  // in "sub", the name is "sub" and "dial" with a separator between; "ap" is found here.
  t_atom_long n = linklist_getsize(list);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattritem *a = (t_pattritem *)linklist_getindex(list, i);
    if (!a || !a->isautopattr || !a->children) continue;
    if (parent) *parent = a;
    t_pattritem *found = pattrstorage_resolve_name_long(a->children, text, parent);
    if (found) return found;
  }
  return NULL;
}

t_pattritem *pattrstorage_item_named(t_pattrstorage *x, t_symbol *longname) {
  t_object *item = NULL;
  if (!x->itemlist || !longname || hashtab_lookup(x->nametab, longname, &item) != 0) return NULL;
  return (t_pattritem *)item;
}

// A long name wins over an alias of the same spelling. The alias table holds the client's long
// name, a symbol stored as an object pointer, and not the item, so an alias takes a second lookup
// in nametab and finds nothing while the client is not registered.
t_pattritem *pattrstorage_find_client(t_pattrstorage *x, t_symbol *name) {
  if (!x->itemlist || !name || !name->s_name[0]) return NULL;
  t_pattritem *item = pattrstorage_item_named(x, name);
  t_object *longname = NULL;
  if (!item && hashtab_lookup(x->aliastab, name, &longname) == 0 && longname)
    item = pattrstorage_item_named(x, (t_symbol *)longname);
  return item;
}

t_linklist *pattrstorage_getitemlist(t_pattrstorage *x) {
  // itemlist holds the root item for the storage's own level at index 0; what users see as the
  // first level are its children. Before the first registration there is no root and the answer is
  // null.
  t_pattritem *root = x->itemlist ? (t_pattritem *)linklist_getindex(x->itemlist, 0) : NULL;
  return root ? root->children : NULL;
}

// ---- Value access -------------------------------------------------------------------------------

// The object whose attribute is read: the box's object, else the object its "object" attribute
// names; null when neither has the attribute.
static t_object *attribute_owner(t_object *o, t_symbol *attr) {
  if (object_attr_get(o, attr)) return o;
  t_atom_long n = 0;
  t_atom *av = NULL;
  t_object *other = NULL;
  if (object_attr_getvalueof(o, g_pv.object, &n, &av) == 0 && n > 0 && av)
    other = (t_object *)atom_getobj(av);
  // The object pointer has been read out by now, and the array that came with it is this
  // function's to free, also when the call failed after making one.
  if (av) sysmem_freeptr(av);
  return other ? jbox_get_object(other) : NULL;
}

t_yol_err pattrstorage_getvalueof(t_object *box, t_symbol *attr, t_atom_long *ac, t_atom **av) {
  if (!ac || !av) return 0;
  // Items keep the box, while values belong to the object inside it. Without an attribute the
  // object's own value is read; with one, the value comes from whichever object attribute_owner
  // finds, and -1 is answered when there is none.
  t_object *o = jbox_get_object(box);
  if (!attr) return object_getvalueof(o, ac, av);
  t_object *target = attribute_owner(o, attr);
  return target ? object_attr_getvalueof(target, attr, ac, av) : -1;
}

t_yol_err pattrstorage_setvalueof(t_object *box, t_symbol *attr, t_atom_long ac, t_atom *av) {
  if (!av) return 0;
  t_object *o = jbox_get_object(box);
  if (!attr) return object_setvalueof(o, ac, av);
  t_object *target = attribute_owner(o, attr);
  return target ? object_attr_setvalueof(target, attr, ac, av) : -1;
}

// ---- Long names ---------------------------------------------------------------------------------

// A growing text of kernel memory.
typedef struct {
  char *s;
  size_t len, cap;
} t_text;

static void text_append(t_text *t, const char *s) {
  size_t n = strlen(s);
  if (t->len + n + 1 > t->cap) {
    // Takes twice the room needed, so that short appends seldom reallocate: with len 10 and a
    // piece of 5 bytes, 16 are needed and 32 are taken.
    size_t cap = (t->len + n + 1) * 2;
    char *grown = t->s ? (char *)sysmem_resizeptr(t->s, cap) : (char *)sysmem_newptr(cap);
    if (!grown) return;
    t->s = grown;
    t->cap = cap;
  }
  memcpy(t->s + t->len, s, n + 1);
  t->len += n;
}

// A text nothing was appended to has no memory, so its null pointer must not reach gensym.
static t_symbol *text_sym(t_text *t) { return t->len ? gensym(t->s) : g_pattr.empty; }

static void text_free(t_text *t) {
  if (t->s) sysmem_freeptr(t->s);
  t->s = NULL;
  t->len = t->cap = 0;
}

// ---- Registration -------------------------------------------------------------------------------

static void dump(t_pattrstorage *x, t_symbol *s, t_symbol *arg) {
  t_atom a;
  atom_setsym(&a, arg ? arg : g_pattr.empty);
  object_obex_dumpout(x, s, 1, &a);
}

// Removes the item's entries from the two tables, where they still stand for it.
static void unregister_item(t_pattrstorage *x, t_pattritem *item) {
  // Another item may have taken over the same long name or target since, and its entry has to
  // stay; hence each entry is removed only when it still leads to this item. The name entry is the
  // item itself and is only taken out, while the lookup wrapper is deleted with its entry.
  if (pattrstorage_item_named(x, item->longname) == item) hashtab_chuckkey(x->nametab, item->longname);
  if (item->target) {
    if (pattrstorage_resolve_object(x->lookuptab, (t_object *)item->target, NULL, NULL) == item)
      hashtab_delete(x->lookuptab, (t_symbol *)item->target);
    item->target = NULL;
  }
}

// Stops hearing the item's box.
static void detach_item(t_pattrstorage *x, t_pattritem *item) {
  // level_box gives the top level a symbol in place of a box, and there is nothing to detach from
  // that.
  if (item->obj && item->name != g_pattr.top && valid_object(item->obj)) object_detach_byptr(x, item->obj);
}

// Registers the item under its long name and its target, and attaches the storage to its box.
static void pattrstorage_addnew(t_pattrstorage *x, t_pattritem *item, int isclient) {
  t_symbol *attr = NULL;
  // The long name may end in an attribute of a box, which is then returned in attr. If it finds no
  // box, the item stays in the tree but enters neither table and is not attached.
  t_object *box = jpatcher_resolvebox(x->patcher, item->longname, &attr);
  if (!box) return;
  void *target = item->obj;
  if (attr) {
    item->attr = attr;
    t_object *a = object_attr_get(jbox_get_object(box), attr);
    // For an attribute client the target is the attribute object, else it is the box.
    // Notifications carry both, which is why item_of_sender tries the attribute first.
    if (a) target = a;
  }
  if (isclient) {
    if (item->av) sysmem_freeptr(item->av);
    item->ac = 0;
    item->av = NULL;
    pattrstorage_getvalueof(item->obj, item->attr, &item->ac, &item->av);
  }
  // The old entry must go before target is overwritten, since target is the only record of the key
  // it stands under.
  if (item->target && item->target != target) unregister_item(x, item);
  item->target = target;
  t_pattrlookup *lookup = pattrlookup_new(item);
  if (!lookup) {
    object_error((t_object *)x, "could not create quick-lookup object for this item %s",
                 item->longname->s_name);
  } else {
    hashtab_store(x->lookuptab, (t_symbol *)target, (t_object *)lookup);  // frees an entry it replaces
    hashtab_store_safe(x->nametab, item->longname, (t_object *)item);
  }
  // pattrstorage_reharvest clears outputmode for its duration, which keeps this line from sending
  // each client's value again.
  if (isclient && x->outputmode) pattrstorage_item_output(x, item);
  if (item->name != g_pattr.top && valid_object(item->obj))
    pattr_common_attach_byptr((t_object *)x, item->obj);
  if (x->notifymode) dump(x, g_pv.client_add, item->longname);
}

// The "pattr" class's defaults, as if the messages that set them had come in.
static void apply_pattr_defaults(t_pattrstorage *x, t_pattritem *item, t_object *o) {
  // Only settings that differ from those of a new item are sent on: active 0, a priority other
  // than 0, and an interpolation if one is given. The messages name the client by its long name,
  // so pattrstorage_addnew must have come first.
  t_atom av[2];
  atom_setsym(av, item->longname);
  if (object_attr_getlong(o, g_pv.default_active) == 0) {
    atom_setlong(av + 1, 0);
    pattrstorage_send_if(x, g_pv.active, 2, av);
  }
  t_atom_long priority = object_attr_getlong(o, g_pv.default_priority);
  if (priority != 0) {
    atom_setlong(av + 1, priority);
    pattrstorage_send_if(x, g_pv.priority, 2, av);
  }
  t_atom_long n = 0;
  t_atom *interp = NULL;
  if (object_attr_getvalueof(o, g_pv.default_interp, &n, &interp) == 0 && n > 0 && interp) {
    // One atom more than the interpolation has, for the long name in front: a mode with one
    // argument makes a message of three atoms.
    t_atom *msg = (t_atom *)sysmem_newptr(sizeof(t_atom) * (size_t)(n + 1));
    if (msg) {
      atom_setsym(msg, item->longname);
      memcpy(msg + 1, interp, sizeof(t_atom) * (size_t)n);
      pattrstorage_send_if(x, g_pv.interp, n + 1, msg);
      sysmem_freeptr(msg);
    }
  }
  if (interp) sysmem_freeptr(interp);
}

// The announcement goes on past this storage when a greedy storage waits for it: in this storage's
// own patcher (where it is told after this one) or in any patcher above.
t_ptr_int pattrstorage_greedy_search(t_pattrstorage *x) {
  // An answer of 1 lets the announcement travel on, 0 ends it. A storage in subscribe mode does
  // not claim its clients for itself, so it lets them go on without looking at others.
  if (x->subscribemode) return 1;
  for (t_object *p = x->patcher; p; p = jpatcher_get_parentpatcher(p)) {
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
      t_object *o = jbox_get_object(b);
      // Only a storage with a name counts, and this one is left out because it has just been told.
      if (o != (t_object *)x && pattr_common_jbox_get_varname(b) && o &&
          object_classname(o) == g_pattr.pattrstorage && object_method(o, g_pv.isgreedy))
        return 1;
    }
  }
  return 0;
}

// The first steps of both registrations: 1 when the client is to be taken; else *answer is the
// registration's answer.
static int admit(t_pattrstorage *x, void **patchers, t_symbol **names, t_atom_long n, t_atom_long found,
                 int autopattr, t_ptr_int *answer) {
  // The chain runs from the client at index 0 up to the outermost level at n - 1, so it needs at
  // least two entries. A chain that does not fit is no client of this storage, and the search goes
  // on.
  if (n < 2 || n > PATTR_CHAIN_MAX || !patchers || !names) {
    *answer = pattrstorage_greedy_search(x);
    return 0;
  }
  if (x->subscribemode) {
    // An autopattr is let in without a match because autopattr_clients checks its clients against
    // the subscription one by one.
    if (!autopattr && !pattrstorage_matches_subscription(x, patchers, names, n)) {
      *answer = 1;
      return 0;
    }
  } else {
    // A client announced with found set is taken only in greedy mode 1. Mode 2 also requires the
    // client to sit in the storage's own patcher. So with found 0 a client in a subpatcher is
    // taken in modes 0 and 1 and declined in mode 2.
    if ((found && x->greedy != 1) || (x->greedy == 2 && patchers[0] != (void *)x->patcher)) {
      *answer = 0;
      return 0;
    }
  }
  if (!x->itemlist || patchers[n - 1] != pattrstorage_parentslot(x)) {
    *answer = pattrstorage_greedy_search(x);
    return 0;
  }
  return 1;
}

// One level of a registration's walk: the item of that short name in the list (made when missing),
// now standing for the box. Null when it cannot be made (posted).
static t_pattritem *level_item(t_pattrstorage *x, t_linklist *list, t_symbol *s, t_object *b,
                               const char *error_text) {
  // An existing item is used again, whether live or forgotten, and that is how a client that comes
  // back under its old name and place regains its settings and slots.
  t_pattritem *item = find_named(list, s);
  if (!item) {
    item = pattritem_new(s, x);
    if (!item) {
      object_error((t_object *)x, "%s", error_text);
      return NULL;
    }
    linklist_append(list, item);
  }
  // Another box under the same name at the same place takes the item over.
  if (item->obj && item->obj != b) pattrstorage_item_forget(x, item);
  item->obj = b;
  return item;
}

// The box of a level: the patcher itself at the top, else the box of that name in it.
static t_object *level_box(void *p, t_symbol *s) {
  if (p == (void *)g_pattr.top) return (t_object *)g_pattr.top;
  return jpatcher_resolvebox((t_object *)p, s, NULL);
}

static t_linklist *children_of(t_pattrstorage *x, t_pattritem *item) {
  if (!item->children) {
    item->children = linklist_new();
    if (!item->children) object_error((t_object *)x, "could not iterate patcher tree.");
  }
  return item->children;
}

static void nested_storage(t_pattrstorage *x, t_pattritem *item) {
  item->isstorage = 1;
  // A harvest can meet this or another nested storage again and come back here. While the guard is
  // set the item is only marked, which ends what would otherwise be an endless recursion.
  if (x->harvestguard) return;
  x->harvestguard = 1;
  // The 0 matters: register_path still holds this item and its list, and a fresh harvest would
  // free them. This one only forgets items.
  pattrstorage_harvest_start(x, 0);
  x->harvestguard = 0;
}

// Registers the named boxes of an autopattr (its attach table) under its item.
static t_ptr_int autopattr_clients(t_pattrstorage *x, t_pattritem *item, t_object *o, void *patcher,
                                   const char *prefix) {
  t_hashtab *tab = (t_hashtab *)object_method(o, g_pv.getattachtab, NULL, NULL);
  if (!tab) return 1;
  t_atom_long kc = 0;
  t_symbol **kv = NULL;
  hashtab_getkeys(tab, &kc, &kv);
  // Sorted so that clients are registered in order of name and not in the order of the hash table.
  if (kv) symbolarray_sort(kc, kv);
  t_linklist *children = item->children;
  for (t_atom_long i = 0; i < kc && children; ++i) {
    t_text full = {0};
    text_append(&full, prefix);
    text_append(&full, kv[i]->s_name);
    t_symbol *fullname = text_sym(&full);
    text_free(&full);
    // The subscription test takes a chain of patchers and names. One entry is enough here, because
    // the full name already contains the levels between.
    void *p1[1] = {patcher};
    t_symbol *n1[1] = {fullname};
    if (x->subscribemode && !pattrstorage_matches_subscription(x, p1, n1, 1)) continue;
    t_pattritem *child = find_named(children, kv[i]);
    if (!child) {
      child = pattritem_new(kv[i], x);
      if (!child) {
        object_error((t_object *)x, "pattrstorage: error allocating autopattr contents");
        sysmem_freeptr(kv);
        return 0;
      }
      linklist_append(children, child);
    }
    t_object *cbox = NULL;
    if (hashtab_lookup(tab, kv[i], &cbox) == 0 && cbox) {
      // The order counts: forgetting uses the old long name to clear nametab and to report the
      // removal, so the new name may be set only after it, and pattrstorage_addnew resolves the
      // box by the new one, so it comes last.
      if (child->obj && child->obj != cbox) pattrstorage_item_forget(x, child);
      child->longname = fullname;
      child->obj = cbox;
      child->fromautopattr = 1;
      pattrstorage_addnew(x, child, 1);
    }
  }
  if (kv) sysmem_freeptr(kv);
  return 1;
}

// Both registrations: the walk from the storage's level down to the client, one item per level.
// For an autopattr every level is a level (with children), the last one the autopattr's, whose
// clients come from its attach table under the prefix of the levels between.
static t_ptr_int register_path(t_pattrstorage *x, void **patchers, t_symbol **names, t_atom_long n,
                               t_atom_long found, int autopattr) {
  t_ptr_int answer = 0;
  if (!admit(x, patchers, names, n, found, autopattr, &answer)) return answer;
  const char *sep = pattrstorage_separator();
  t_linklist *list = x->itemlist;
  t_text longname = {0}, prefix = {0};
  t_ptr_int ok = 1;
  // For names "dial", "sub" and the top level (n = 3), k = 2 gives the root item an empty long
  // name, k = 1 gives "sub", and k = 0 gives "sub" and "dial" joined by the separator. The prefix
  // is then "sub" with its separator, because the last level is not added to it.
  for (t_atom_long k = n - 1; k >= 0 && list; --k) {
    t_symbol *s = names[k] ? names[k] : g_pattr.empty;
    t_object *b = level_box(patchers[k], s);
    if (k < n - 1) {
      if (longname.len) text_append(&longname, sep);
      text_append(&longname, s->s_name);
      if (k > 0) {
        text_append(&prefix, s->s_name);
        text_append(&prefix, sep);
      }
    }
    // A level that cannot be resolved ends the walk without counting as a failure; the items made
    // above it stay in the tree.
    if (!b) break;
    t_pattritem *item = level_item(x, list, s, b, "could not allocate internal patcher storage item");
    if (!item) {
      ok = 0;
      // Leaves by break and not by return, so that both texts are freed below.
      break;
    }
    item->longname = text_sym(&longname);
    pattrstorage_addnew(x, item, !autopattr && k == 0);
    if (k > 0 || autopattr) list = children_of(x, item);
    // What follows is for the last level only, and for an autopattr only when it has a children
    // list to fill.
    if (k > 0 || !list) continue;
    t_object *o = jbox_get_object(b);
    if (autopattr) {
      item->isautopattr = 1;
      if (!autopattr_clients(x, item, o, patchers[0], prefix.len ? prefix.s : "")) ok = 0;
    } else if (o && object_classname(o) == g_pattr.pattrstorage) {
      nested_storage(x, item);
    } else if (o && object_classname(o) == g_pattr.pattr) {
      apply_pattr_defaults(x, item, o);
    }
  }
  text_free(&longname);
  text_free(&prefix);
  if (!ok) return 0;
  pattrstorage_pattrwin_q(x);
  return pattrstorage_greedy_search(x);
}

t_ptr_int pattrstorage_pattr_new(t_pattrstorage *x, void **patchers, t_symbol **names, t_atom_long n,
                                 t_atom_long found) {
  return register_path(x, patchers, names, n, found, 0);
}

t_ptr_int pattrstorage_autopattr_new(t_pattrstorage *x, void **patchers, t_symbol **names, t_atom_long n,
                                     t_atom_long found) {
  return register_path(x, patchers, names, n, found, 1);
}

// ---- Harvest ------------------------------------------------------------------------------------

static void pattrstorage_harvest(t_pattrstorage *x, t_object *patcher) {
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
    t_object *o = jbox_get_object(b);
    if (!o || o == (t_object *)x) continue;
    t_symbol *cls = object_classname(o);
    if (pattr_common_validate_method(o, g_pattr.ispattr) || cls == g_pattr.pattrstorage ||
        cls == g_pattr.autopattr)
      object_method(o, g_pv.bubble_now, NULL);
  }
  // Mode 2 takes clients of the storage's own patcher only (see admit), so there is no need to go
  // deeper.
  if (x->greedy == 2) return;
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
    t_object *o = jbox_get_object(b);
    if (!o) continue;
    // One object can hold several subpatchers; they are asked for by rising index until none is
    // returned. The call gets a copy of the index because it takes its address and may change it.
    for (t_atom_long i = 0;; ++i) {
      t_atom_long index = i;
      t_object *sub = (t_object *)object_subpatcher(o, &index, NULL);
      if (!sub) break;
      pattrstorage_harvest(x, sub);
    }
  }
}

void pattrstorage_harvest_start(t_pattrstorage *x, t_atom_long fresh) {
  // A fresh harvest frees the items with their slot records. Otherwise they are only forgotten,
  // and those that register again pick up where they were, while the others stay without a box
  // until pattrstorage_purge.
  if (x->itemlist && fresh) {
    pattrstorage_itemlist_free(x, x->itemlist);
    x->itemlist = NULL;
  } else if (x->itemlist) {
    pattrstorage_itemlist_forget(x, x->itemlist);
  }
  if (!x->itemlist) x->itemlist = linklist_new();
  if (x->itemlist && x->patcher) pattrstorage_harvest(x, x->patcher);
}

t_yol_err pattrstorage_greedy(t_pattrstorage *x, t_object *attr, t_atom_long argc, t_atom *argv) {
  if (argc > 0 && argv) {
    t_atom_long v = atom_getlong(argv);
    // Values outside 0 to 2 are brought to the nearer end: -3 becomes 0 and 7 becomes 2.
    x->greedy = (char)(v < 0 ? 0 : v > 2 ? 2 : v);
  }
  pattrstorage_reharvest(x);
  return 0;
}

void pattrstorage_reharvest(t_pattrstorage *x) {
  if (x->loading) return;
  const char outputmode = x->outputmode;
  x->outputmode = 0;
  pattrstorage_harvest_start(x, 0);
  x->outputmode = outputmode;
  pattrstorage_pattrwin_q(x);
}

// ---- Forgetting, freeing, purging ---------------------------------------------------------------

void pattrstorage_item_forget(t_pattrstorage *x, t_pattritem *item) {
  // Comes before the test of obj, so table entries go even for an item that has no box any more.
  // Detaching needs obj and must therefore come before it is cleared.
  unregister_item(x, item);
  if (!item->obj) return;
  detach_item(x, item);
  // Levels are not clients, so an item with a children list goes unreported.
  if (x->notifymode && !item->children) dump(x, g_pv.client_remove, item->longname);
  // A null obj is the mark of a forgotten item. The item itself stays in its list with its name,
  // settings and slots, ready for level_item to find it again.
  item->obj = NULL;
  if (item->av) sysmem_freeptr(item->av);
  item->ac = 0;
  item->av = NULL;
}

void pattrstorage_itemlist_forget(t_pattrstorage *x, t_linklist *list) {
  t_atom_long n = linklist_getsize(list);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattritem *item = (t_pattritem *)linklist_getindex(list, i);
    if (!item) continue;
    pattrstorage_item_forget(x, item);
    if (item->children) pattrstorage_itemlist_forget(x, item->children);
  }
}

// Forgets the item with all its descendants.
static void forget_tree(t_pattrstorage *x, t_pattritem *item) {
  pattrstorage_item_forget(x, item);
  if (item->children) pattrstorage_itemlist_forget(x, item->children);
}

void pattrstorage_itemlist_free(t_pattrstorage *x, t_linklist *list) {
  t_atom_long n = linklist_getsize(list);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattritem *item = (t_pattritem *)linklist_getindex(list, i);
    if (!item) continue;
    if (item->children) {
      pattrstorage_itemlist_free(x, item->children);
      // The call has freed the list already; left in place, the pointer would be freed a second
      // time by pattritem_free.
      item->children = NULL;
    }
    if (item->alias) hashtab_chuckkey(x->aliastab, item->alias);
    unregister_item(x, item);
    detach_item(x, item);
    if (x->notifymode) dump(x, g_pv.client_remove, item->longname);
    freeobject((t_object *)item);
  }
  // The items were freed one by one above, so only the list itself is left to drop.
  linklist_chuck(list);
}

// Removes the forgotten items of the list, last to first; 1 when the list ends empty.
static int pattrstorage_dopurge(t_pattrstorage *x, t_linklist *list) {
  // Goes backwards because taking out an entry moves the later ones down: removing index 3 of 5
  // leaves indices 2 to 0, still to be visited, where they were.
  for (t_atom_long i = linklist_getsize(list) - 1; i >= 0; --i) {
    t_pattritem *item = (t_pattritem *)linklist_getindex(list, i);
    if (!item) continue;
    if (!item->obj) {
      linklist_chuckindex(list, i);
      // Live items below a forgotten level leave the tables before they go.
      if (item->children) pattrstorage_itemlist_forget(x, item->children);
      freeobject((t_object *)item);
    } else if (item->children && pattrstorage_dopurge(x, item->children)) {
      freeobject((t_object *)item->children);
      item->children = NULL;
    }
  }
  return linklist_getsize(list) == 0;
}

void pattrstorage_purge(t_pattrstorage *x) {
  if (x->itemlist) pattrstorage_dopurge(x, x->itemlist);
}

void pattrstorage_active_iter(t_linklist *list, t_atom_long value) {
  t_atom_long n = linklist_getsize(list);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattritem *item = (t_pattritem *)linklist_getindex(list, i);
    if (!item) continue;
    item->active = value != 0;
    if (item->children) pattrstorage_active_iter(item->children, value);
  }
}

// ---- Notifications ------------------------------------------------------------------------------

// The item of a notification's sender: by the changed attribute, else by the sender.
static t_pattritem *item_of_sender(t_pattrstorage *x, t_symbol *msg, void *sender, void *data) {
  t_pattritem *item = NULL;
  // For attr_modified, data is the attribute object, and that is the target an attribute client is
  // registered under. When it is not in the table, the sender's box may still be.
  if (msg == g_pv.attr_modified && data) item = pattrstorage_resolve_object(x->lookuptab, data, NULL, NULL);
  if (!item) item = pattrstorage_resolve_object(x->lookuptab, sender, NULL, NULL);
  return item;
}

static t_symbol *attribute_name(void *data) {
  t_symbol *s = data ? (t_symbol *)object_method(data, g_pv.getname) : NULL;
  return s ? s : g_pattr.empty;
}

static void value_changed(t_pattrstorage *x, t_symbol *msg, void *sender, void *data) {
  // During a recall the storage itself causes the change, so the cached value is refreshed and
  // sent out, but the window cell is not updated here and the slot is not marked as edited.
  if (x->recalling) {
    t_pattritem *item = item_of_sender(x, msg, sender, data);
    if (!item || (msg == g_pv.attr_modified && attribute_name(data) != item->attr)) return;
    if (pattrstorage_item_data_get(x, item)) pattrstorage_item_output(x, item);
    return;
  }
  if (!x->itemlist) return;
  t_pattritem *item = item_of_sender(x, msg, sender, data);
  if (!item) return;
  t_symbol *attrname = attribute_name(data);
  t_object *o = (t_object *)sender;
  // The sender may be the box around an object; the class test below needs the object itself.
  if (object_classname(o) == g_pv.newobj) o = jbox_get_object(o);
  // Three things count as a change of the value: a general "modified", the very attribute the item
  // stands for, and, for a pattr, an attribute that carries the item's short name.
  if (msg == g_pv.modified || attrname == item->attr ||
      (o && object_classname(o) == g_pattr.pattr && attrname == item->name)) {
    if (pattrstorage_item_data_get(x, item)) pattrstorage_item_output(x, item);
    pattrwin_cwin_setcellvalue(x, item, g_pv.data);
    x->edited = 1;
  } else if (msg == g_pv.attr_modified && attrname == g_pv.varname) {
    // A changed scripting name makes the long names in the tree out of date. The harvest is
    // queued, because running it here would forget items in the middle of a notification.
    qelem_set(x->reharvestqelem);
  }
}

// The item of an autopattr box that has children, or null.
static t_pattritem *autopattr_item(t_pattrstorage *x, void *sender) {
  if (!x->itemlist) return NULL;
  t_pattritem *item = pattrstorage_resolve_object(x->lookuptab, sender, NULL, NULL);
  return item && item->children ? item : NULL;
}

static void autopattr_added(t_pattrstorage *x, void *sender, t_symbol *name) {
  t_pattritem *ap = autopattr_item(x, sender);
  if (!ap || !name) return;
  const char sep = pattrstorage_separator()[0];
  // Keeps the autopattr's long name up to and including its last separator, dropping the
  // autopattr's own name: for "ap" in "sub" that leaves "sub" and the separator. An autopattr on
  // the storage's own level has no separator and its clients get their bare names, which is the
  // form autopattr_clients gives them.
  const char *last = strrchr(ap->longname->s_name, sep);
  t_text full = {0};
  if (last) {
    size_t n = (size_t)(last - ap->longname->s_name) + 1;
    char *head = (char *)sysmem_newptr(n + 1);
    if (!head) return;
    memcpy(head, ap->longname->s_name, n);
    head[n] = 0;
    text_append(&full, head);
    sysmem_freeptr(head);
  }
  text_append(&full, name->s_name);
  t_symbol *fullname = text_sym(&full);
  text_free(&full);
  t_object *box = (t_object *)object_method(jbox_get_object((t_object *)sender), g_pattr.resolvename, name);
  if (!box) return;
  void *p1[1] = {jbox_get_patcher((t_object *)sender)};
  t_symbol *n1[1] = {fullname};
  if (x->subscribemode && !pattrstorage_matches_subscription(x, p1, n1, 1)) return;
  t_pattritem *child = find_named(ap->children, name);
  if (!child) {
    child = pattritem_new(name, x);
    if (!child) {
      object_error((t_object *)x, "error allocating autopattr contents");
      return;
    }
    linklist_append(ap->children, child);
  }
  // A repeated announcement of the same box changes nothing, so the value is not read and the
  // client not reported a second time.
  if (child->obj == box) return;
  if (child->obj) pattrstorage_item_forget(x, child);
  child->obj = box;
  child->longname = fullname;
  child->fromautopattr = 1;
  pattrstorage_addnew(x, child, 1);
  pattrstorage_pattrwin_q(x);
}

static void autopattr_removed(t_pattrstorage *x, void *sender, t_symbol *name) {
  t_pattritem *ap = autopattr_item(x, sender);
  if (!ap || !name) return;
  t_pattritem *child = find_named(ap->children, name);
  if (child) forget_tree(x, child);
  pattrstorage_pattrwin_q(x);
}

static void client_freed(t_pattrstorage *x, void *sender, void *data) {
  // The storage's two windows report their end here as well. They are no clients, so only the
  // pointer is cleared.
  if (sender == (void *)x->clientwindow) {
    x->clientwindow = NULL;
    return;
  }
  if (sender == (void *)x->storagewindow) {
    x->storagewindow = NULL;
    return;
  }
  if (!x->itemlist) return;
  t_pattritem *parent = NULL;
  // Walks the tree and not the lookup table, because the parent is needed below to see whether its
  // level has become empty.
  t_pattritem *item = pattrstorage_resolve_object(x->itemlist, sender, NULL, &parent);
  if (!item) {
    object_detach_byptr(x, sender);
    return;
  }
  // Three cases: an item without children is forgotten alone; a level whose notification names a
  // child loses that child's branch; a level without such a name goes with everything below it.
  if (!item->children) {
    pattrstorage_item_forget(x, item);
  } else if (data) {
    t_pattritem *child = find_named(item->children, (t_symbol *)data);
    if (child) forget_tree(x, child);
  } else {
    forget_tree(x, item);
  }
  int emptied = 0;
  if (parent) {
    void *live = NULL;
    // The freed client has lost its obj by now, so a search that finds no live item means that it
    // was the last one. An autopattr as parent counts as emptied in any case.
    emptied = parent->isautopattr || (parent->children && linklist_findfirst(parent->children, &live,
                                                                             pattritem_find_live, NULL) < 0);
  }
  t_object *o = valid_object(sender) ? jbox_get_object((t_object *)sender) : NULL;
  if (valid_object(o)) {
    t_atom_long first = 0;
    // Clients may have come or gone with a subpatcher, a nested storage or an emptied level, so
    // the tree is gathered anew. This is queued because the sender is still being freed.
    if (isbpatcher((t_object *)sender) || object_subpatcher(o, &first, NULL) || emptied ||
        object_classname(o) == g_pattr.pattrstorage)
      qelem_set(x->reharvestqelem);
  }
  pattrstorage_pattrwin_q(x);
}

t_yol_err pattrstorage_notify(t_pattrstorage *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  // An attr_modified without its attribute object cannot be matched to an item and is ignored,
  // like messages not listed here.
  if (msg == g_pv.modified || (msg == g_pv.attr_modified && data))
    value_changed(x, msg, sender, data);
  else if (msg == g_pattr.autopattr_notify_new)
    autopattr_added(x, sender, (t_symbol *)data);
  else if (msg == g_pattr.autopattr_notify_free)
    autopattr_removed(x, sender, (t_symbol *)data);
  else if (msg == g_pv.free)
    client_freed(x, sender, data);
  return 0;
}
