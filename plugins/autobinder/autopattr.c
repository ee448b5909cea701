/* The box class "autopattr": it turns boxes of its patcher into parameter clients without a
   "pattr" each. It takes every named box whose object gives and takes a value, or only the boxes
   its leftmost outlet is connected to, less those its second outlet is connected to. Each client is
   an attribute of the object named after the box and an entry of its attach table, which the
   storages above fetch when it announces itself with "autopattr_new". Client values are saved with
   the box under "restore" and given back when the patcher loads. */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "pattr_common.h"
#include "yol/commonsyms.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_script.h"
#include "yol/plugin_commonsyms.h"

// The most atoms a saved value may announce ("prestore").
enum { AP_PRESTORE_MAX = 1 << 20 };

// Validity of an object: a value client, and one whose attributes "greedy" may expose.
enum { AP_VALUE = 1, AP_ATTRS = 16 };

// One saved value waiting for the load. It is filled from the box's dictionary or piece by piece
// by "prestore"; a null av means that no memory has been set aside for the values yet. The record
// and its av are freed by ap_freerestore.
typedef struct _ap_restore {
  t_symbol *name;
  t_atom_long ac;
  t_atom *av;
} t_ap_restore;

// State of one box. attachtab is the truth about which clients exist, and each of its keys should
// have an attribute of the same name on the object, so the two are changed together. excltable
// stays null until autopattr_load has run, which is how the other functions tell whether the
// shared table can be used.
typedef struct _autopattr {
  t_object ob;
  void *obex;
  void *passout, *excludeoutlet, *includeoutlet;
  t_hashtab *attachtab;  // client name -> box
  t_hashtab *excluded;   // name -> box, of the exclude cords
  t_hashtab *excltable;  // the patcher's exclusion table, shared
  t_symbol *excltablename;
  t_symbol *name;
  t_object *patcher, *box;
  // The fields exposed as attributes are registered by offset with type "char" in autobinder_main,
  // so their type cannot change here alone. busy is set around this object's own changes to the
  // exclusion table; loading holds from creation until autopattr_load has read the arguments.
  char loading, autorestore, autoname, includemode, excludemode, busy, dirty, greedy;
  t_atom_long argc;
  t_atom *argv;
  void *loadqelem, *includeqelem, *excludeqelem;
  void *nameclock;
  t_linklist *restorelist;  // of t_ap_restore
} t_autopattr;

static t_class *s_class;
// Shared by all instances, so a name given during one object's rebuild is ignored by the patcher
// notifications of the others too.
static int s_naming;  // set while the include rebuild gives a box a default name
static struct {
  t_symbol *getvalueof, *outlet, *restore, *attributes, *dumpout, *free, *varname_set, *varname_unset,
      *hashtab_entry_new, *hashtab_entry_free, *prestore, *getboxnames, *yol, *getpattr_separator, *atom,
      *invisible, *jboxattr, *alias, *getname, *nobox, *B, *P, *D;
} s;

// ---- Small helpers ------------------------------------------------------------------------------

static int ap_isclient(t_autopattr *x, t_symbol *name) {
  t_object *box = NULL;
  return name && hashtab_lookup(x->attachtab, name, &box) == 0;
}

// Answers 0 for no object, 16 for one that only has attributes to offer and 17 for a value client.
// The two classes of the pattr family are kept from being value clients even when they answer
// getvalueof.
static t_atom_long ap_isvalid(t_object *o) {
  if (!o) return 0;
  t_symbol *cls = object_classname(o);
  t_atom_long v = AP_ATTRS;
  if (pattr_common_validate_method(o, s.getvalueof) && cls != g_pattr.pattr && cls != g_pattr.pattrstorage)
    v |= AP_VALUE;
  return v;
}

// Falls back to "::" when the application object is absent or its answer is null or empty, so
// callers can use the result without a check.
static const char *ap_separator(void) {
  t_object *app = s.yol->s_thing;
  const char *sep = app ? (const char *)object_method(app, s.getpattr_separator) : NULL;
  return sep && *sep ? sep : "::";
}

// True whoever made the entry, this object included; pattr_common_isexcluded is used where the
// owner matters.
static int ap_recorded(t_autopattr *x, t_symbol *name) {
  t_object *owner = NULL;
  return x->excltable && hashtab_lookup(x->excltable, name, &owner) == 0;
}

// The table counts only while excludemode is set, so clearing that flag is enough to turn the
// exclusions off.
static int ap_isexcluded(t_autopattr *x, t_symbol *name) {
  t_object *box = NULL;
  return x->excludemode && hashtab_lookup(x->excluded, name, &box) == 0;
}

// The client's names in sorted order (a new array, or null when there are none).
static t_symbol **ap_sortednames(t_autopattr *x, t_atom_long *n) {
  t_symbol **keys = NULL;
  *n = 0;
  hashtab_getkeys(x->attachtab, n, &keys);
  if (*n > 0 && keys) symbolarray_sort(*n, keys);
  return keys;
}

// ---- Value access -------------------------------------------------------------------------------

static t_yol_err ap_access(t_autopattr *x, t_symbol *name, int set, t_atom_long *ac, t_atom **av) {
  t_object *box = NULL;
  if (!name || hashtab_lookup(x->attachtab, name, &box) != 0 || !box || !jbox_get_object(box)) return -1;
  t_symbol *attr = NULL;
  t_object *b = jpatcher_resolvebox(x->patcher, name, &attr);
  // When the patcher no longer resolves the name, the box remembered in the table stands in.
  t_object *o = jbox_get_object(b ? b : box);
  if (!o) return -1;
  if (b && attr)
    return set ? object_attr_setvalueof(o, attr, *ac, *av) : object_attr_getvalueof(o, attr, ac, av);
  return set ? object_setvalueof(o, *ac, *av) : object_getvalueof(o, ac, av);
}

static t_yol_err autopattr_setvalueof(t_autopattr *x, t_symbol *name, t_atom_long ac, t_atom *av) {
  return ap_access(x, name, 1, &ac, &av);
}

static t_yol_err autopattr_getvalueof(t_autopattr *x, t_symbol *name, t_atom_long *ac, t_atom **av) {
  return ap_access(x, name, 0, ac, av);
}

// Getter shared by all client attributes: the name of the attribute is the client's name, so one
// function serves them all. The setter below works the same way.
static t_yol_err ap_attr_get(t_autopattr *x, t_object *attr, t_atom_long *ac, t_atom **av) {
  return autopattr_getvalueof(x, (t_symbol *)object_method(attr, s.getname), ac, av);
}

static t_yol_err ap_attr_set(t_autopattr *x, t_object *attr, t_atom_long ac, t_atom *av) {
  return autopattr_setvalueof(x, (t_symbol *)object_method(attr, s.getname), ac, av);
}

// ---- Clients ------------------------------------------------------------------------------------

static void ap_notify_new_later(t_autopattr *x, t_symbol *name, short argc, t_atom *argv) {
  (void)argc;
  (void)argv;
  object_notify(x, g_pattr.autopattr_notify_new, name);
}

// Adding a name twice is harmless: the attribute is made only for a new name, while the entry is
// stored again so that it points at the box given last.
static void ap_addclient(t_autopattr *x, t_symbol *name, t_object *box) {
  if (!ap_isclient(x, name)) {
    t_object *attr = attribute_new(name->s_name, s.atom, 0, (method)ap_attr_get, (method)ap_attr_set);
    if (attr) object_addattr((t_object *)x, attr);
  }
  hashtab_store_safe(x->attachtab, name, box);
}

static void ap_record(t_autopattr *x, t_symbol *name) {
  // The table reports its changes to autopattr_notify, which would take this entry for another
  // object's claim and remove the client just added. busy makes it ignore the message.
  x->busy = 1;
  pattr_common_exclude(x->excltablename, name, NULL);
  x->busy = 0;
  // Deferred, so the storages hear of the client after the current call has finished with the
  // tables.
  defer_low(x, (method)ap_notify_new_later, name, 0, NULL);
}

// Removes one client: its attribute and entry, its record in the exclusion table, and tells the
// storages.
static void ap_dropclient(t_autopattr *x, t_symbol *name) {
  x->busy = 1;
  // Sent while the entry and the attribute are still in place, so a listener can still look the
  // client up. It is also sent for a name that is no client, as happens when an exclude cord leads
  // to a box not taken before.
  object_notify(x, g_pattr.autopattr_notify_free, name);
  if (ap_isclient(x, name)) {
    object_deleteattr((t_object *)x, name);
    hashtab_chuckkey(x->attachtab, name);
  }
  pattr_common_include(x->excltablename, name, (t_object *)x);
  x->busy = 0;
}

static void ap_dropall(t_autopattr *x) {
  t_atom_long n = 0;
  // Works on a copy of the keys, because each drop removes an entry from the table being emptied.
  t_symbol **keys = ap_sortednames(x, &n);
  for (t_atom_long i = 0; i < n; ++i) ap_dropclient(x, keys[i]);
  if (keys) sysmem_freeptr(keys);
}

// Takes one box under the name; with expand and "greedy", its visible attributes too.
static void ap_take(t_autopattr *x, t_symbol *name, t_object *box, t_atom_long valid, int expand,
                    t_object *o) {
  if (valid & AP_VALUE) ap_addclient(x, name, box);
  ap_record(x, name);
  // Only the include rebuild passes expand, so "greedy" has no effect on boxes that are taken by
  // name alone.
  if (!expand || !o || !x->greedy || !(valid & AP_ATTRS)) return;
  t_atom_long n = 0;
  t_symbol **names = NULL;
  if (object_attr_getnames(o, &n, &names) != 0 || !names) return;
  const char *sep = ap_separator();
  for (t_atom_long i = 0; i < n; ++i) {
    t_object *attr = object_attr_get(o, names[i]);
    if (!attr) continue;
    t_symbol *alias = object_attr_getsym(attr, s.alias);
    // Skips attributes that are hidden, that belong to the box rather than its object, that are
    // mere aliases, or that the user can neither read nor set.
    if (object_attr_getlong(attr, s.invisible) || object_attr_getlong(attr, s.jboxattr) ||
        (alias && alias->s_name[0]) ||
        (!object_attr_usercanget(o, names[i]) && !object_attr_usercanset(o, names[i])))
      continue;
    // Room for both names, the separator and the terminator: "knob", "::" and "size" need 4 + 2 +
    // 4 + 1 = 11 bytes.
    size_t len = strlen(name->s_name) + strlen(sep) + strlen(names[i]->s_name) + 1;
    char *text = (char *)sysmem_newptr((t_ptr_size)len);
    if (!text) continue;
    snprintf(text, len, "%s%s%s", name->s_name, sep, names[i]->s_name);
    t_symbol *full = gensym(text);
    sysmem_freeptr(text);
    ap_addclient(x, full, box);
    ap_record(x, full);
  }
  sysmem_freeptr(names);
}

// Gives the box the patcher's unique name for its class; the empty symbol when it cannot.
static t_symbol *ap_defaultboxname(t_autopattr *x, t_object *box) {
  t_object *o = jbox_get_object(box);
  if (!o) return g_pattr.empty;
  jbox_set_varname(box, jpatcher_uniqueboxname(x->patcher, object_classname(o)));
  jpatcher_set_dirty(x->patcher, 1);
  t_symbol *name = pattr_common_jbox_get_varname(box);
  if (!name) {
    error("autopattr: could not name box");
    return g_pattr.empty;
  }
  return name;
}

// Every named box of the patcher that is a value object, not excluded and not claimed yet.
static void autopattr_attach(t_autopattr *x) {
  // In include mode the cords alone decide, so a search by name must not add anything.
  if (x->includemode || !x->patcher) return;
  t_atom_long n = 0;
  t_symbol **names = NULL;
  object_method(x->patcher, s.getboxnames, &n, &names);
  for (t_atom_long i = 0; i < n; ++i) {
    t_object *box = jpatcher_resolvebox(x->patcher, names[i], NULL);
    if (!box || box == x->box) continue;
    t_object *o = jbox_get_object(box);
    t_atom_long valid = ap_isvalid(o);
    // A name already in the shared table is skipped even when this object recorded it, so running
    // this again adds only what is new.
    if (!(valid & AP_VALUE) || ap_isexcluded(x, names[i]) || ap_recorded(x, names[i])) continue;
    ap_take(x, names[i], box, valid, 0, o);
  }
  if (names) sysmem_freeptr(names);
}

// ---- Cords --------------------------------------------------------------------------------------

typedef struct _ap_cord {
  t_object *box;
  t_atom_long inlet;
} t_ap_cord;

// The cords of the outlet (a new array, or null when there are none).
static t_ap_cord *ap_cords(t_autopattr *x, t_atom_long outlet, t_atom_long *n) {
  *n = 0;
  if (!x->patcher || !x->box) return NULL;
  t_atom_long count = 0;
  // Counts first and copies in a second walk. Callers need the copy because ap_cordbox may remove
  // cords while they go through the list, which would upset a walk along the patcher's own lines.
  // The array belongs to the caller.
  for (t_object *l = jpatcher_get_firstline(x->patcher); l; l = jpatchline_get_nextline(l))
    if (jpatchline_get_box1(l) == x->box && jpatchline_get_outletnum(l) == outlet) ++count;
  if (!count) return NULL;
  t_ap_cord *cords = (t_ap_cord *)sysmem_newptr((t_ptr_size)(sizeof(t_ap_cord) * (size_t)count));
  if (!cords) return NULL;
  for (t_object *l = jpatcher_get_firstline(x->patcher); l && *n < count; l = jpatchline_get_nextline(l))
    if (jpatchline_get_box1(l) == x->box && jpatchline_get_outletnum(l) == outlet) {
      cords[*n].box = jpatchline_get_box2(l);
      cords[*n].inlet = jpatchline_get_inletnum(l);
      ++*n;
    }
  return cords;
}

// The box a usable cord leads to, named; null (the cord removed, the error posted) for any other.
static t_object *ap_cordbox(t_autopattr *x, const t_ap_cord *c, t_atom_long outlet, t_symbol **name) {
  t_object *o = jbox_get_object(c->box);
  *name = g_pattr.empty;
  if (!o) return NULL;
  if (object_classname(o) == s.outlet) {
    object_error((t_object *)x, outlet ? "autopattr: does not support the outlet object"
                                       : "does not support the outlet object");
    pattr_common_disconnect_box(x->patcher, x->box, outlet, c->box, c->inlet);
    return NULL;
  }
  if (c->inlet != 0) {
    object_error((t_object *)x, "can only connect to a left inlet");
    pattr_common_disconnect_box(x->patcher, x->box, outlet, c->box, c->inlet);
    return NULL;
  }
  if (!ap_isvalid(o)) {
    object_error((t_object *)x, "does not support this object");
    pattr_common_disconnect_box(x->patcher, x->box, outlet, c->box, 0);
    return NULL;
  }
  *name = pattr_common_jbox_get_varname(c->box);
  if (!*name) {
    // The new name makes the patcher send "varname_set". Without the flag autopattr_notify could
    // add the box on its own, while the caller is still deciding whether to take it or to exclude
    // it.
    s_naming = 1;
    *name = ap_defaultboxname(x, c->box);
    s_naming = 0;
  }
  return (*name)->s_name[0] ? c->box : NULL;
}

// Rebuilds the client set from scratch out of the include cords. If no cord yields a client,
// include mode ends and autopattr_attach takes the named boxes instead, so removing the last
// include cord returns the object to its automatic behaviour.
static void autopattr_include(t_autopattr *x) {
  x->includemode = 1;
  // Must come before the cords are read: the drop also withdraws this object's records from the
  // exclusion table, so what is found there below belongs to someone else or is new.
  ap_dropall(x);
  t_atom_long n = 0, taken = 0;
  t_ap_cord *cords = ap_cords(x, 0, &n);
  for (t_atom_long i = 0; i < n; ++i) {
    t_symbol *name;
    t_object *box = ap_cordbox(x, cords + i, 0, &name);
    if (!box) continue;
    t_object *owner = pattr_common_isexcluded(x->excltablename, name);
    // An exclude cord wins over an include cord to the same box, and a name owned by another
    // object cannot be taken. The cord is removed so that the patcher shows what is really
    // connected.
    if (ap_isexcluded(x, name) || (owner && owner != (t_object *)x)) {
      pattr_common_disconnect_box(x->patcher, x->box, 0, box, 0);
      continue;
    }
    t_object *o = jbox_get_object(box);
    ap_take(x, name, box, ap_isvalid(o), 1, o);
    ++taken;
  }
  if (cords) sysmem_freeptr(cords);
  if (!taken) {
    x->includemode = 0;
    autopattr_attach(x);
  }
}

// Rebuilds the set of excluded names from the cords of the second outlet. It ends with the include
// rebuild because a change here may both free and block names, so a caller need not run
// autopattr_include as well.
static void autopattr_exclude(t_autopattr *x) {
  hashtab_chuck(x->excluded);
  x->excluded = hashtab_new(0);
  x->excludemode = 1;
  t_atom_long n = 0, excluded = 0;
  t_ap_cord *cords = ap_cords(x, 1, &n);
  for (t_atom_long i = 0; i < n; ++i) {
    t_symbol *name;
    t_object *box = ap_cordbox(x, cords + i, 1, &name);
    if (!box) continue;
    hashtab_store_safe(x->excluded, name, box);
    ap_dropclient(x, name);
    ++excluded;
  }
  if (cords) sysmem_freeptr(cords);
  // With no usable exclude cord the mode is switched off before the include rebuild asks
  // ap_isexcluded.
  if (!excluded) x->excludemode = 0;
  autopattr_include(x);
}

static void autopattr_userconnect(t_autopattr *x, void *outlet) {
  // Cords made while the patcher loads are ignored, because autopattr_load reads them all itself.
  if (x->loading) return;
  // Queued instead of run at once: the rebuild may remove the very cord that is being reported.
  if (outlet == x->includeoutlet) qelem_set(x->includeqelem);
  if (outlet == x->excludeoutlet) qelem_set(x->excludeqelem);
}

// ---- Messages -----------------------------------------------------------------------------------

static void autopattr_passbang(t_autopattr *x) { outlet_bang(x->passout); }
static void autopattr_passint(t_autopattr *x, t_atom_long n) { outlet_int(x->passout, n); }
static void autopattr_passfloat(t_autopattr *x, double f) { outlet_float(x->passout, f); }
static void autopattr_passlist(t_autopattr *x, t_symbol *sel, t_atom_long ac, t_atom *av) {
  outlet_list(x->passout, sel, ac, av);
}

// Finds the record of the name or appends an empty one, so that all pieces of one value meet in
// the same record. The search is linear, and null is answered only when memory runs out.
static t_ap_restore *ap_restorerecord(t_autopattr *x, t_symbol *name) {
  t_atom_long n = linklist_getsize(x->restorelist);
  for (t_atom_long i = 0; i < n; ++i) {
    t_ap_restore *r = (t_ap_restore *)linklist_getindex(x->restorelist, i);
    if (r && r->name == name) return r;
  }
  t_ap_restore *r = (t_ap_restore *)sysmem_newptrclear(sizeof(t_ap_restore));
  if (!r) return NULL;
  r->name = name;
  linklist_append(x->restorelist, r);
  return r;
}

// "prestore NAME COUNT OFFSET VALUES...": one piece of a saved value.
static void autopattr_prestore(t_autopattr *x, t_symbol *sel, t_atom_long ac, t_atom *av) {
  (void)sel;
  if (ac < 4 || av[0].a_type != A_SYM) return;
  t_atom_long count = atom_getlong(av + 1), offset = atom_getlong(av + 2), len = ac - 3;
  // offset is known to be at most count before the subtraction, so count - offset cannot be
  // negative and no sum can overflow. With count 10 and offset 8, two values fit and three are
  // refused.
  if (count <= 0 || count > AP_PRESTORE_MAX || offset < 0 || offset > count || len > count - offset) {
    object_error((t_object *)x, "prestore: piece %ld of %ld beyond the count %ld", (long)offset, (long)len,
                 (long)count);
    return;
  }
  t_ap_restore *r = ap_restorerecord(x, atom_getsym(av));
  if (!r) return;
  // The first piece fixes the size of the value. The memory is cleared, so atoms that no piece
  // supplies stay zeroed.
  if (!r->av) {
    r->av = (t_atom *)sysmem_newptrclear((t_ptr_size)(sizeof(t_atom) * (size_t)count));
    if (!r->av) return;
    r->ac = count;
  }
  // Checked against the record as well, because a later piece may announce a larger count than the
  // one the memory was sized for. After a first piece with count 4, a piece at offset 4 of a
  // claimed 8 is refused here.
  if (offset + len > r->ac) {
    object_error((t_object *)x, "prestore: piece %ld of %ld beyond the count %ld", (long)offset, (long)len,
                 (long)r->ac);
    return;
  }
  memcpy(r->av + offset, av + 3, sizeof(t_atom) * (size_t)len);
}

static void autopattr_anything(t_autopattr *x, t_symbol *sel, t_atom_long ac, t_atom *av) {
  if (sel == s.prestore) {
    autopattr_prestore(x, sel, ac, av);
    return;
  }
  // "getfoo" sends the value of the client "foo" out of the dump outlet, while a bare "get" is
  // left alone. If "foo" is no client or has no value, the message goes on to the pass outlet like
  // any unknown one.
  if (!strncmp(sel->s_name, "get", 3) && sel->s_name[3]) {
    t_symbol *name = gensym(sel->s_name + 3);
    t_atom_long vac = 0;
    t_atom *vav = NULL;
    if (ap_isclient(x, name) && autopattr_getvalueof(x, name, &vac, &vav) == 0 && vac > 0) {
      object_obex_dumpout(x, name, vac, vav);
      sysmem_freeptr(vav);
      return;
    }
    // A failed or empty read may still have handed over memory, which is owned here.
    if (vav) sysmem_freeptr(vav);
  } else if (ap_isclient(x, sel)) {
    autopattr_setvalueof(x, sel, ac, av);
    return;
  }
  outlet_anything(x->passout, sel, ac, av);
}

static void autopattr_getattributes(t_autopattr *x) {
  t_atom_long n = 0;
  t_symbol **keys = ap_sortednames(x, &n);
  t_atom *av = n ? (t_atom *)sysmem_newptr((t_ptr_size)(sizeof(t_atom) * (size_t)n)) : NULL;
  // After the error n is 0, so the loop is skipped and an empty list is still sent.
  if (n && !av) {
    object_error((t_object *)x, "could not allocate memory for attribute list");
    n = 0;
  }
  for (t_atom_long i = 0; i < n; ++i) atom_setsym(av + i, keys[i]);
  object_obex_dumpout(x, s.attributes, n, av);
  if (av) sysmem_freeptr(av);
  if (keys) sysmem_freeptr(keys);
}

static void autopattr_getstate(t_autopattr *x) {
  t_atom_long n = 0;
  t_symbol **keys = ap_sortednames(x, &n);
  for (t_atom_long i = 0; i < n; ++i) {
    t_atom_long ac = 0;
    t_atom *av = NULL;
    if (autopattr_getvalueof(x, keys[i], &ac, &av) == 0) object_obex_dumpout(x, keys[i], ac, av);
    if (av) sysmem_freeptr(av);
  }
  if (keys) sysmem_freeptr(keys);
}

static t_object *autopattr_getp(t_autopattr *x) { return x->patcher; }
static t_symbol *autopattr_getn(t_autopattr *x) { return x->name; }
static t_hashtab *autopattr_getattachtab(t_autopattr *x, void *a, void *b) {
  (void)a;
  (void)b;
  return x->attachtab;
}
static t_object *autopattr_resolvename(t_autopattr *x, t_symbol *name) {
  t_object *box = NULL;
  return name && hashtab_lookup(x->attachtab, name, &box) == 0 ? box : NULL;
}
// Does nothing while loading, since autopattr_load announces the object itself once its clients
// are ready.
static void autopattr_bubble_now(t_autopattr *x, void *unused) {
  (void)unused;
  if (!x->loading) pattr_common_bubble((t_object *)x, g_pattr.autopattr_new);
}

static void autopattr_appendtodictionary(t_autopattr *x, t_dictionary *d) {
  t_atom_long n = 0;
  t_symbol **keys = ap_sortednames(x, &n);
  // Without clients no "restore" entry is written, and a client whose value is empty or cannot be
  // read is left out of the entry.
  if (!n || !d) {
    if (keys) sysmem_freeptr(keys);
    return;
  }
  t_dictionary *r = dictionary_new();
  for (t_atom_long i = 0; r && i < n; ++i) {
    t_atom_long ac = 0;
    t_atom *av = NULL;
    if (autopattr_getvalueof(x, keys[i], &ac, &av) == 0 && ac > 0) dictionary_appendatoms(r, keys[i], ac, av);
    if (av) sysmem_freeptr(av);
  }
  if (r) dictionary_appenddictionary(d, s.restore, (t_object *)r);
  sysmem_freeptr(keys);
}

static void autopattr_assist(t_autopattr *x, void *b, t_atom_long m, t_atom_long a, char *text) {
  (void)x;
  (void)b;
  static const char *const outs[] = {"include connection", "exclude connection", "passout", "dumpout"};
  const char *t = m == 1 ? "messages or data in" : (a >= 0 && a < 4 ? outs[a] : "");
  snprintf(text, 512, "%s", t);
}

// ---- Names --------------------------------------------------------------------------------------

// Gives the own box the name (a fresh one for the empty name) unless its name derives from it;
// answers the box's name afterwards, or null when the box refused it.
static t_symbol *ap_nameownbox(t_autopattr *x, t_symbol *want) {
  t_symbol *have = pattr_common_jbox_get_varname(x->box);
  // A name that derives from the wanted one is kept, so a box the patcher has already renamed to
  // keep names apart is not renamed again at each load.
  if (have && want && want->s_name[0] && pattr_common_derivative_name(want, have)) return have;
  jbox_set_varname(x->box, want && want->s_name[0] ? want : symbol_unique());
  t_symbol *back = pattr_common_jbox_get_varname(x->box);
  // Marks the patcher as changed only if the user asked for it with "dirty"; naming a box on load
  // would otherwise leave a freshly opened patcher modified.
  if (back && x->dirty) jpatcher_set_dirty(x->patcher, 1);
  return back;
}

static t_yol_err autopattr_setname(t_autopattr *x, t_object *attr, t_atom_long ac, t_atom *av) {
  (void)attr;
  // With a box, the box has the last word on the name, and x->name takes what it really accepted.
  // Without one, the name is simply stored.
  if (ac > 0 && av && av[0].a_type == A_SYM && x->box) {
    t_symbol *now = ap_nameownbox(x, atom_getsym(av));
    if (!now) {
      object_error((t_object *)x, "could not change name");
      return -1;
    }
    if (now != x->name) {
      pattr_common_attach_byptr((t_object *)x, x->box);
      x->name = now;
    }
  } else if (ac > 0 && av && av[0].a_type == A_SYM) {
    x->name = atom_getsym(av);
  }
  // While loading the announcement is left to the end of autopattr_load; before that the attach
  // table is not filled.
  if (!x->loading) pattr_common_bubble((t_object *)x, g_pattr.autopattr_new);
  return 0;
}

static t_yol_err autopattr_setautoname(t_autopattr *x, t_object *attr, t_atom_long ac, t_atom *av) {
  (void)attr;
  // With no argument the attribute is switched on. Switching it on names the unnamed value boxes
  // present at that moment, leaving out the object's own box; boxes added later are not watched by
  // this function.
  x->autoname = ac > 0 && av ? atom_getlong(av) != 0 : 1;
  if (!x->autoname || !x->patcher) return 0;
  for (t_object *box = jpatcher_get_firstobject(x->patcher); box; box = jbox_get_nextobject(box))
    if (box != x->box && (ap_isvalid(jbox_get_object(box)) & AP_VALUE) && !pattr_common_jbox_get_varname(box))
      ap_defaultboxname(x, box);
  return 0;
}

static t_yol_err autopattr_setgreedy(t_autopattr *x, t_object *attr, t_atom_long ac, t_atom *av) {
  (void)attr;
  char g = ac > 0 && av ? (char)(atom_getlong(av) != 0) : 0;
  if (g == x->greedy) return 0;
  x->greedy = g;
  // Only a change gets here, because the include rebuild drops and takes back all clients. While
  // loading, autopattr_load does the rebuild after it has read the arguments.
  if (!x->loading) autopattr_include(x);
  return 0;
}

static void autopattr_nametick(t_autopattr *x) {
  t_symbol *now = x->box ? pattr_common_jbox_get_varname(x->box) : NULL;
  // Goes through the attribute, so that autopattr_setname does the attaching and tells the
  // storages.
  if (now && now != x->name) object_attr_setsym(x, gensym("name"), now);
}

// Messages come from three senders: the own box, the shared exclusion table and the patcher. For
// the last two data is the name concerned, and a null name is ignored. Each sender is handled
// apart, by comparing pointers.
static t_yol_err autopattr_notify(t_autopattr *x, t_symbol *sender, t_symbol *msg, void *who, void *data) {
  (void)sender;
  if (who == (void *)x->box) {
    if (msg == s.free) clock_fdelay(x->nameclock, 250.);
    return 0;
  }
  if (who == (void *)x->excltable) {
    t_symbol *name = (t_symbol *)data;
    if (x->busy || !name) return 0;
    // The name was claimed from outside, so this object gives the client up. ap_dropclient is not
    // used, because it would also call pattr_common_include for the entry that has just been made.
    if (msg == s.hashtab_entry_new && ap_isclient(x, name)) {
      object_deleteattr((t_object *)x, name);
      hashtab_chuckkey(x->attachtab, name);
      object_notify(x, g_pattr.autopattr_notify_free, name);
    } else if (msg == s.hashtab_entry_free && !ap_isexcluded(x, name) && !x->includemode && !x->loading) {
      t_object *box = jpatcher_resolvebox(x->patcher, name, NULL);
      if (box && box != x->box && jbox_get_object(box)) ap_take(x, name, box, AP_VALUE, 0, NULL);
    }
    return 0;
  }
  // Names appear in large numbers while the patcher loads; they are ignored here and picked up in
  // one go by autopattr_load.
  if (who == (void *)x->patcher && !x->loading) {
    t_symbol *name = (t_symbol *)data;
    if (!name) return 0;
    if (msg == s.varname_set && !s_naming) {
      t_object *box = jpatcher_resolvebox(x->patcher, name, NULL);
      t_object *o = box ? jbox_get_object(box) : NULL;
      if (!o || box == x->box || ap_isclient(x, name)) return 0;
      if (x->includemode) return 0;  // only the include cords decide
      t_atom_long valid = ap_isvalid(o);
      t_object *owner = pattr_common_isexcluded(x->excltablename, name);
      // A box is taken only if it holds a value, has no exclude cord and its name is free or
      // already recorded for this object.
      if ((valid & AP_VALUE) && !ap_isexcluded(x, name) && (!owner || owner == (t_object *)x))
        ap_take(x, name, box, valid, 0, o);
    } else if (msg == s.varname_unset && ap_isclient(x, name)) {
      ap_dropclient(x, name);
    }
  }
  return 0;
}

// ---- Creation, load and freeing -----------------------------------------------------------------

static void ap_freerestore(t_autopattr *x) {
  if (!x->restorelist) return;
  t_atom_long n = linklist_getsize(x->restorelist);
  for (t_atom_long i = 0; i < n; ++i) {
    t_ap_restore *r = (t_ap_restore *)linklist_getindex(x->restorelist, i);
    if (r && r->av) sysmem_freeptr(r->av);
    if (r) sysmem_freeptr(r);
  }
  linklist_chuck(x->restorelist);
  // Null makes a second call do nothing. A caller that goes on using the object has to make a new
  // list, as autopattr_load does.
  x->restorelist = NULL;
}

// Second half of the creation, run from a queue element so that the box, its cords and its
// neighbours are there. The order matters: the name, the attachments, the exclusion table, the
// arguments, the clients, the announcement and last the saved values.
static void autopattr_load(t_autopattr *x) {
  t_symbol *now = ap_nameownbox(x, x->name);
  if (now)
    x->name = now;
  else
    object_error((t_object *)x, "error instantiating object");
  pattr_common_attach_byptr((t_object *)x, x->box);
  pattr_common_attach_byptr((t_object *)x, x->patcher);
  x->excltablename = pattr_common_exclude_tablename(x->patcher);
  // The table is shared by the objects that use the same patcher's table name. The first to load
  // creates and registers it, and the others find it.
  t_hashtab *table = (t_hashtab *)object_findregistered(s.nobox, x->excltablename);
  if (!table) {
    table = hashtab_new(0);
    object_register(s.nobox, x->excltablename, table);
    quittask_install((method)pattr_common_quittask_exclude, x->patcher);
  }
  // From here on changes to the table arrive in autopattr_notify.
  object_attach(s.nobox, x->excltablename, x);
  x->excltable = table;
  // Runs while loading is still set, so the setters of "name" and "greedy" store their values
  // without an early announcement or rebuild.
  if (x->argc) attr_args_process(x, (short)x->argc, x->argv);
  t_atom_long n = 0;
  t_ap_cord *cords = ap_cords(x, 1, &n);
  // Only the count was wanted; the rebuilds fetch the cords again.
  if (cords) sysmem_freeptr(cords);
  if (n) autopattr_exclude(x);  // runs the include rebuild too
  x->loading = 0;
  if (!n) {
    cords = ap_cords(x, 0, &n);
    if (cords) sysmem_freeptr(cords);
    if (n)
      autopattr_include(x);
    else
      autopattr_attach(x);
  }
  // Sent after the clients are in place, because a storage that hears it fetches the attach table.
  pattr_common_bubble((t_object *)x, g_pattr.autopattr_new);
  if (x->restorelist && linklist_getsize(x->restorelist)) {
    t_atom_long k = linklist_getsize(x->restorelist);
    for (t_atom_long i = 0; i < k; ++i) {
      t_ap_restore *r = (t_ap_restore *)linklist_getindex(x->restorelist, i);
      // Values are set only now, since autopattr_setvalueof refuses a name that is no client yet.
      // With "autorestore" off they are dropped unused.
      if (r && r->av && x->autorestore) autopattr_setvalueof(x, r->name, r->ac, r->av);
    }
    ap_freerestore(x);
    // A "prestore" may still arrive later and needs a list to append to.
    x->restorelist = linklist_new();
    object_obex_dumpout(x, s.restore, 0, NULL);
  }
}

// Tells a type word from an object name in the first argument: "autopattr float32" leaves the
// object unnamed, "autopattr mixer" names it "mixer".
static int ap_istypename(t_symbol *sym) {
  static const char *const types[] = {"char",   "long",   "float32", "float64",
                                      "symbol", "object", "pointer", "atom"};
  for (size_t i = 0; i < sizeof types / sizeof *types; ++i)
    if (!strcmp(sym->s_name, types[i])) return 1;
  return 0;
}

// The saved values of the box's dictionary ("restore"), from the last key to the first.
static void ap_takerestore(t_autopattr *x, t_dictionary *d) {
  t_dictionary *r = NULL;
  if (!d || dictionary_getdictionary(d, s.restore, (t_object **)&r) != 0 || !r) return;
  t_atom_long n = 0;
  t_symbol **keys = NULL;
  dictionary_getkeys(r, &n, &keys);
  if (n > 0 && keys) symbolarray_sort(n, keys);
  // Memory running out ends the loop but keeps the records made so far. autopattr_load applies
  // them in list order, so the last sorted key is set first.
  for (t_atom_long i = n - 1; i >= 0; --i) {
    t_ap_restore *rec = (t_ap_restore *)sysmem_newptrclear(sizeof(t_ap_restore));
    if (!rec) break;
    rec->name = keys[i];
    if (dictionary_copyatoms(r, keys[i], &rec->ac, &rec->av) != 0) rec->ac = 0;
    linklist_append(x->restorelist, rec);
  }
  if (keys) sysmem_freeptr(keys);
}

static void *autopattr_new(t_symbol *sel, t_atom_long argc, t_atom *argv) {
  (void)sel;
  t_autopattr *x = (t_autopattr *)object_alloc(s_class);
  if (!x) return NULL;
  // Number of arguments before the first attribute argument; only such a leading symbol can be the
  // name.
  t_atom_long lead = attr_args_offset((short)argc, argv);
  x->name = g_pattr.empty;
  if (lead > 0 && argv[0].a_type == A_SYM && !ap_istypename(atom_getsym(argv))) x->name = atom_getsym(argv);
  x->patcher = s.P->s_thing;
  x->box = s.B->s_thing;
  x->restorelist = linklist_new();
  ap_takerestore(x, (t_dictionary *)s.D->s_thing);
  // Outlets are made from right to left: the dump outlet comes first and the include outlet, made
  // last, is the leftmost.
  object_obex_store(x, s.dumpout, (t_object *)outlet_new(x, NULL));
  x->passout = outlet_new(x, NULL);
  x->excludeoutlet = outlet_new(x, NULL);
  x->includeoutlet = outlet_new(x, NULL);
  x->attachtab = hashtab_new(0);
  x->excluded = hashtab_new(0);
  x->loading = 1;
  x->autorestore = 1;
  if (argc > 0) {
    // The arguments are kept as a copy because they are processed in autopattr_load, after the
    // caller's array may be gone.
    x->argv = (t_atom *)sysmem_newptr((t_ptr_size)(sizeof(t_atom) * (size_t)argc));
    if (x->argv) {
      sysmem_copyptr(argv, x->argv, (t_ptr_int)(sizeof(t_atom) * (size_t)argc));
      x->argc = argc;
    }
  }
  x->loadqelem = qelem_new(x, (method)autopattr_load);
  x->includeqelem = qelem_new(x, (method)autopattr_include);
  x->excludeqelem = qelem_new(x, (method)autopattr_exclude);
  x->nameclock = clock_new(x, (method)autopattr_nametick);
  g_pattr.X->s_thing = (t_object *)x;
  // Without a patcher and a box the load is not queued, so loading stays set and the functions
  // that test it remain passive.
  if (x->patcher && x->box) qelem_set(x->loadqelem);
  return x;
}

static void autopattr_free(t_autopattr *x) {
  if (x->argv) sysmem_freeptr(x->argv);
  // The queue elements go first, so no load or rebuild can start on a half-freed object.
  qelem_free(x->loadqelem);
  qelem_free(x->includeqelem);
  qelem_free(x->excludeqelem);
  if (g_pattr.X->s_thing == (t_object *)x) g_pattr.X->s_thing = NULL;
  // Needs the table name set by autopattr_load and the attach table, so it runs before the
  // detaching and before the tables are freed. It tells the storages about each client and returns
  // the names to the shared table.
  if (x->excltable) ap_dropall(x);
  if (x->box) object_detach_byptr(x, x->box);
  if (x->patcher) object_detach_byptr(x, x->patcher);
  // Only this object lets go of the table; others in the patcher may still use it, so it is not
  // freed here.
  if (x->excltable) object_detach(s.nobox, x->excltablename, x);
  t_atom_long n = 0;
  t_symbol **keys = ap_sortednames(x, &n);
  for (t_atom_long i = 0; i < n; ++i) object_deleteattr((t_object *)x, keys[i]);
  if (keys) sysmem_freeptr(keys);
  hashtab_chuck(x->attachtab);
  hashtab_chuck(x->excluded);
  // Stopped before it is freed, as a tick may still be pending from the 250 ms delay set in
  // autopattr_notify.
  clock_unset(x->nameclock);
  freeobject((t_object *)x->nameclock);
  ap_freerestore(x);
  object_obex_free(x);
}

// ---- Class --------------------------------------------------------------------------------------

static void addmethod(t_class *c, method m, const char *name, short type) {
  class_addmethod(c, m, name, type, 0);
}

// Must run before the first object is made. The code compares symbols by pointer, which works
// because gensym answers the same symbol for the same text.
static void autopattr_symbols(void) {
  s.getvalueof = gensym("getvalueof");
  s.outlet = gensym("outlet");
  s.restore = gensym("restore");
  s.attributes = gensym("attributes");
  s.dumpout = gensym("dumpout");
  s.free = gensym("free");
  s.varname_set = gensym("varname_set");
  s.varname_unset = gensym("varname_unset");
  s.hashtab_entry_new = gensym("hashtab_entry_new");
  s.hashtab_entry_free = gensym("hashtab_entry_free");
  s.prestore = gensym("prestore");
  s.getboxnames = gensym("getboxnames");
  s.yol = gensym("yol");
  s.getpattr_separator = gensym("getpattr_separator");
  s.atom = gensym("atom");
  s.invisible = gensym("invisible");
  s.jboxattr = gensym("jboxattr");
  s.alias = gensym("alias");
  s.getname = gensym("getname");
  s.nobox = gensym("nobox");
  s.B = gensym("#B");
  s.P = gensym("#P");
  s.D = gensym("#D");
}

// The label exports the function under the symbol "main", while the C name stays an ordinary one
// without the special rules for a program's main.
__attribute__((visibility("default"))) int autobinder_main(void *bundle) __asm__("main");

int autobinder_main(void *bundle) {
  (void)bundle;
  // The symbol table comes first, then the shared pattr data and the symbols of this class, which
  // its methods rely on.
  common_symbols_init();
  pattr_common_init();
  autopattr_symbols();
  t_class *c = class_new("autopattr", (method)autopattr_new, (method)autopattr_free,
                         (t_atom_long)sizeof(t_autopattr), (method)0L, A_GIMME, 0);
  class_obexoffset_set(c, (t_atom_long)offsetof(t_autopattr, obex));
  t_symbol *ch = gensym("char");
  class_addattr(
      c, attr_offset_new("autorestore", ch, 0, (method)0L, (method)0L, offsetof(t_autopattr, autorestore)));
  class_addattr(c, attr_offset_new("autoname", ch, 0, (method)0L, (method)autopattr_setautoname,
                                   offsetof(t_autopattr, autoname)));
  class_addattr(c, attr_offset_new("dirty", ch, 0, (method)0L, (method)0L, offsetof(t_autopattr, dirty)));
  class_addattr(c, attr_offset_new("name", gensym("symbol"), 0, (method)0L, (method)autopattr_setname,
                                   offsetof(t_autopattr, name)));
  class_addattr(c, attr_offset_new("greedy", ch, 0, (method)0L, (method)autopattr_setgreedy,
                                   offsetof(t_autopattr, greedy)));
  // Methods marked A_CANT are for calls from C code with their own argument lists and cannot be
  // reached by a typed message.
  addmethod(c, (method)autopattr_setvalueof, "ap_setvalueof", A_CANT);
  addmethod(c, (method)autopattr_getvalueof, "ap_getvalueof", A_CANT);
  addmethod(c, (method)autopattr_passbang, "bang", A_NOTHING);
  addmethod(c, (method)autopattr_passint, "int", A_LONG);
  addmethod(c, (method)autopattr_passfloat, "float", A_FLOAT);
  addmethod(c, (method)autopattr_passlist, "list", A_GIMME);
  addmethod(c, (method)autopattr_anything, "anything", A_GIMME);
  addmethod(c, (method)autopattr_prestore, "prestore", A_GIMME);
  addmethod(c, (method)autopattr_getattributes, "getattributes", A_NOTHING);
  addmethod(c, (method)autopattr_getstate, "getstate", A_NOTHING);
  addmethod(c, (method)method_true, "isautopattr", A_CANT);
  addmethod(c, (method)autopattr_getp, "getp", A_CANT);
  addmethod(c, (method)autopattr_getn, "getn", A_CANT);
  addmethod(c, (method)autopattr_bubble_now, "bubble_now", A_CANT);
  addmethod(c, (method)autopattr_getattachtab, "getattachtab", A_CANT);
  addmethod(c, (method)autopattr_resolvename, "resolvename", A_CANT);
  addmethod(c, (method)autopattr_userconnect, "userconnect", A_CANT);
  addmethod(c, (method)autopattr_notify, "notify", A_CANT);
  addmethod(c, (method)autopattr_appendtodictionary, "appendtodictionary", A_CANT);
  addmethod(c, (method)autopattr_assist, "assist", A_CANT);
  addmethod(c, (method)object_obex_dumpout, "dumpout", A_CANT);
  class_register(CLASS_BOX, c);
  s_class = c;
  return 0;
}
