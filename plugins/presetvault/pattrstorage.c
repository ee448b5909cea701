// The "pattrstorage" class: attributes, creation, the delayed loading step, the "name" attribute,
// freeing and the object's own small queries.
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "pattrstorage.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"

static t_class *s_pattrstorage_class;

// ---- Helpers ------------------------------------------------------------------------------------

const char *pattrstorage_separator(void) {
  t_object *app = g_pv.yol->s_thing;
  const char *sep = app ? (const char *)object_method(app, g_pv.getpattr_separator) : NULL;
  return sep && *sep ? sep : "::";
}

t_object *pattrstorage_box(t_pattrstorage *x) {
  t_object *box = NULL;
  if (object_obex_lookup(x, g_pv.B, &box) != 0) return NULL;
  return box;
}

void *pattrstorage_parentslot(t_pattrstorage *x) {
  t_object *parent = x->patcher ? jpatcher_get_parentpatcher(x->patcher) : NULL;
  return parent ? (void *)parent : (void *)g_pattr.top;
}

t_atom_long pattrstorage_defer_while_loading(t_pattrstorage *x, method fn, t_symbol *s, t_atom_long argc,
                                             t_atom *argv) {
  if (!x->loading) return 0;
  // A load that stopped at the name stays unfinished: what waits for it is dropped.
  if (x->loadfailed) return 1;
  defer_low(x, fn, s, (short)argc, argv);
  return 1;
}

void pattrstorage_setdirty(t_pattrstorage *x) {
  if (x->dirty && x->patcher) jpatcher_set_dirty(x->patcher, 1);
}

void pattrstorage_send_if(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (pattr_common_validate_method((t_object *)x, s)) typedmess((t_object *)x, s, argc, argv);
}

static t_symbol *xml_name(t_symbol *name) {
  char buf[1024];
  snprintf(buf, sizeof buf, "%s.xml", name->s_name);
  return gensym(buf);
}

// ---- Attributes ---------------------------------------------------------------------------------

static t_yol_err pattrstorage_autorestore_set(t_pattrstorage *x, t_object *attr, t_atom_long argc,
                                              t_atom *argv) {
  if (argc < 1 || !argv) return 0;
  if (argv->a_type == A_SYM) {
    t_symbol *s = atom_getsym(argv);
    if (s && s->s_name[0]) x->filename = s;
  } else {
    x->autorestore = atom_getlong(argv) != 0;
  }
  return 0;
}

static t_yol_err pattrstorage_changemode_set(t_pattrstorage *x, t_object *attr, t_atom_long argc,
                                             t_atom *argv) {
  if (argc > 0 && argv) x->changemode = atom_getlong(argv) != 0;
  x->forcechange = 1;
  return 0;
}

// Takes the name for the object and its box: the box's scripting name when it is a derivative of
// the name, else the name itself (a unique one for the empty name) given to the box. 0, or -1 with
// "could not change object name" posted when the box refuses it.
static t_yol_err pattrstorage_takename(t_pattrstorage *x, t_symbol *name, t_symbol **taken) {
  t_object *box = pattrstorage_box(x);
  t_symbol *varname = pattr_common_jbox_get_varname(box);
  if (varname && pattr_common_derivative_name(name, varname)) {
    *taken = varname;
    return 0;
  }
  if (!name->s_name[0]) name = symbol_unique();
  if (!box || jbox_set_varname(box, name) != 0) {
    object_error((t_object *)x, "could not change object name");
    return -1;
  }
  pattrstorage_setdirty(x);
  varname = pattr_common_jbox_get_varname(box);
  *taken = varname ? varname : name;
  return 0;
}

static t_yol_err pattrstorage_name(t_pattrstorage *x, t_object *attr, t_atom_long argc, t_atom *argv) {
  t_symbol *name = argc > 0 && argv ? atom_getsym(argv) : g_pattr.empty;
  t_symbol *taken = NULL;
  if (x->loading && !pattrstorage_box(x)) {
    // Still being made ("@name"): the loading step gives the box this name.
    taken = name->s_name[0] ? name : symbol_unique();
  } else if (pattrstorage_takename(x, name, &taken) != 0) {
    return -1;
  }
  x->name = taken;
  pattrstorage_setdirty(x);
  x->filename = xml_name(x->name);
  return 0;
}

static void addattr(t_class *c, const char *name, const char *type, method set, size_t offset) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, (method)0L, set, (t_ptr_int)offset));
}

static void pattrstorage_addattributes(t_class *c) {
  addattr(c, "autorestore", "char", (method)pattrstorage_autorestore_set,
          offsetof(t_pattrstorage, autorestore));
  t_object *outputmode = attr_offset_new("outputmode", gensym("char"), 0, (method)0L, (method)0L,
                                         offsetof(t_pattrstorage, outputmode));
  attr_addfilterset_clip(outputmode, 0, 4, 1, 1);
  class_addattr(c, outputmode);
  addattr(c, "greedy", "char", (method)pattrstorage_greedy, offsetof(t_pattrstorage, greedy));
  addattr(c, "flat", "char", (method)pattrstorage_flat_set, offsetof(t_pattrstorage, flat));
  addattr(c, "autopattr_vis", "char", (method)pattrstorage_autopattr_vis_set, offsetof(t_pattrstorage, autopattr_vis));
  addattr(c, "name", "symbol", (method)pattrstorage_name, offsetof(t_pattrstorage, name));
  addattr(c, "savemode", "char", (method)0L, offsetof(t_pattrstorage, savemode));
  addattr(c, "changemode", "char", (method)pattrstorage_changemode_set, offsetof(t_pattrstorage, changemode));
  addattr(c, "notifymode", "char", (method)0L, offsetof(t_pattrstorage, notifymode));
  addattr(c, "autowatch", "char", (method)pattrstorage_autowatch_set, offsetof(t_pattrstorage, autowatch));
  addattr(c, "backupmode", "char", (method)0L, offsetof(t_pattrstorage, backupmode));
  addattr(c, "activewritemode", "char", (method)0L, offsetof(t_pattrstorage, activewritemode));
  addattr(c, "dirty", "char", (method)0L, offsetof(t_pattrstorage, dirty));
  addattr(c, "subscribemode", "char", (method)pattrstorage_subscribemode,
          offsetof(t_pattrstorage, subscribemode));
  pattrwin_addstorageattributes(c);
}

// ---- The object's own queries -------------------------------------------------------------------

static void pattrstorage_getedited(t_pattrstorage *x) {
  t_atom a;
  atom_setlong(&a, x->edited ? 1 : 0);
  object_obex_dumpout(x, g_pv.edited, 1, &a);
}

static void pattrstorage_getcurrent_now(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (pattrstorage_defer_while_loading(x, (method)pattrstorage_getcurrent_now, NULL, 0, NULL)) return;
  object_obex_dumpout(x, g_pv.current, x->curcount, x->curatoms);
}

static void pattrstorage_getcurrent(t_pattrstorage *x) { pattrstorage_getcurrent_now(x, NULL, 0, NULL); }

static t_ptr_int pattrstorage_isgreedy(t_pattrstorage *x) { return x->greedy == 1; }

static void *pattrstorage_pattrstorage_new(t_pattrstorage *x, void *p) { return p; }

static t_object *pattrstorage_getp(t_pattrstorage *x) { return x->patcher; }

static t_symbol *pattrstorage_getn(t_pattrstorage *x) { return x->name; }

// This object's value as a client of another storage: its current slot state.
static t_ptr_int pattrstorage_getvalueof_self(t_pattrstorage *x, t_atom_long *ac, t_atom **av) {
  if (!ac || !av) return 0;
  if (!*ac || !*av) {
    *av = (t_atom *)sysmem_newptr(sizeof(t_atom) * (size_t)x->curcount);
    if (!*av) {
      *ac = 0;
      return 0;
    }
  }
  *ac = x->curcount;
  (*av)[0] = x->curatoms[0];
  if (x->curcount > 1) {
    (*av)[1] = x->curatoms[1];
    (*av)[2] = x->curatoms[2];
  }
  return 0;
}

static void pattrstorage_bubble_now(t_pattrstorage *x, void *unused) {
  pattr_common_bubble((t_object *)x, NULL);
}

// ---- Loading ------------------------------------------------------------------------------------

static void pattrstorage_load(t_pattrstorage *x) { qelem_set(x->loadbangqelem); }

void pattrstorage_loadbang(t_pattrstorage *x) {
  t_symbol *taken = NULL;
  if (pattrstorage_takename(x, x->name, &taken) != 0) {
    x->loadfailed = 1;
    return;
  }
  x->loadfailed = 0;
  x->name = taken;
  pattrstorage_harvest_start(x, 1);
  if (x->autorestore) {
    t_atom a;
    atom_setsym(&a, x->watchfile && x->watchfile->s_name[0] ? x->watchfile : x->filename);
    x->autorestoring = 1;
    pattrstorage_send_if(x, g_pv.read, 1, &a);
  }
  pattrstorage_alias_attach(x);
  pattrstorage_pattrwin_q(x);
  x->loading = 0;
  pattr_common_bubble((t_object *)x, NULL);
}

// ---- Creation and freeing -----------------------------------------------------------------------

static t_symbol *leading_sym(t_atom *a) { return a->a_type == A_SYM ? atom_getsym(a) : g_pattr.empty; }

static void *pattrstorage_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_atom_long lead = attr_args_offset(argc, argv);
  t_symbol *name = lead > 0 ? leading_sym(argv) : g_pattr.empty;
  t_symbol *file = lead > 1 ? leading_sym(argv + 1) : g_pattr.empty;
  t_pattrstorage *x = (t_pattrstorage *)object_alloc(s_pattrstorage_class);
  if (!x) return NULL;
  x->patcher = gensym("#P")->s_thing;
  x->name = name->s_name[0] ? name : symbol_unique();
  object_obex_store(x, g_pv.dumpout, (t_object *)outlet_new(x, NULL));
  x->filename = file->s_name[0] ? file : xml_name(x->name);
  x->curslot = x->curslot2 = x->lastslot = -1;
  x->curcount = 1;
  atom_setlong(x->curatoms, -1);
  atom_setlong(x->curatoms + 1, -1);
  atom_setfloat(x->curatoms + 2, 0.);
  x->parseslot = -1;
  x->parseslotname = g_pattr.empty;
  x->savemode = 1;
  x->loading = 1;
  x->autorestore = 1;
  x->forcechange = 1;
  x->watchfile = g_pattr.empty;
  x->usedslots = (t_uint8 *)sysmem_newptrclear(1);
  x->slotnames = linklist_new();
  x->aliastab = hashtab_new(0);
  x->lookuptab = hashtab_new(0);
  x->nametab = hashtab_new(0);
  x->subscriptions = linklist_new();
  x->loadqelem = qelem_new(x, (method)pattrstorage_load);
  x->loadbangqelem = qelem_new(x, (method)pattrstorage_loadbang);
  x->reharvestqelem = qelem_new(x, (method)pattrstorage_reharvest);
  g_pattr.X->s_thing = (t_object *)x;
  attr_args_process(x, argc, argv);
  qelem_set(x->loadqelem);
  return x;
}

static void pattrstorage_free(t_pattrstorage *x) {
  if (x->filewatcher) freeobject((t_object *)x->filewatcher);
  qelem_free(x->loadqelem);
  qelem_free(x->loadbangqelem);
  qelem_free(x->reharvestqelem);
  pattrstorage_closewindows(x);
  if (x->itemlist) {
    pattrstorage_itemlist_free(x, x->itemlist);
    x->itemlist = NULL;
  }
  sysmem_freeptr(x->usedslots);
  pattrstorage_slotname_free(x);
  if (x->aliastab) hashtab_chuck(x->aliastab);
  if (x->lookuptab) freeobject((t_object *)x->lookuptab);
  if (x->nametab) hashtab_chuck(x->nametab);
  if (x->subscriptions) linklist_chuck(x->subscriptions);
  // The saved lines of a later storage must never reach this one.
  if (g_pattr.X->s_thing == (t_object *)x) g_pattr.X->s_thing = NULL;
  object_obex_free(x);
}

// ---- The class ----------------------------------------------------------------------------------

static void addmethod(t_class *c, method m, const char *name, int type) {
  if (type)
    class_addmethod(c, m, name, type, 0);
  else
    class_addmethod(c, m, name, 0);
}

// The messages, in the order of registration. Slots, recall, per-client settings, the storage file
// and the windows register their handlers at their places here.
static void pattrstorage_addmethods(t_class *c) {
  addmethod(c, (method)pattrstorage_store, "store", A_GIMME);
  addmethod(c, (method)pattrstorage_store, "storenext", A_GIMME);
  addmethod(c, (method)pattrstorage_store, "storeagain", A_GIMME);
  addmethod(c, (method)pattrstorage_int, "int", A_LONG);
  addmethod(c, (method)pattrstorage_float, "float", A_FLOAT);
  addmethod(c, (method)pattrstorage_recall_gimme, "recall", A_GIMME);
  addmethod(c, (method)pattrstorage_recall_multi, "recallmulti", A_GIMME);
  addmethod(c, (method)pattrstorage_recall_gimme, "fade", A_GIMME);
  addmethod(c, (method)pattrstorage_grab, "grab", 0);
  addmethod(c, (method)pattrstorage_anything, "anything", A_GIMME);
  addmethod(c, (method)pattrstorage_getslotlist, "getslotlist", 0);
  addmethod(c, (method)pattrstorage_getclientlist, "getclientlist", 0);
  addmethod(c, (method)pattrstorage_getstoredvalue, "getstoredvalue", A_GIMME);
  addmethod(c, (method)pattrstorage_setstoredvalue, "setstoredvalue", A_GIMME);
  addmethod(c, (method)pattrstorage_setall, "setall", A_GIMME);
  addmethod(c, (method)pattrstorage_dump, "dump", 0);
  addmethod(c, (method)pattrstorage_slotname, "slotname", A_GIMME);
  addmethod(c, (method)pattrstorage_getslotname, "getslotname", A_LONG);
  addmethod(c, (method)pattrstorage_getslotnamelist, "getslotnamelist", A_DEFLONG);
  addmethod(c, (method)pattrstorage_locate, "locate", A_GIMME);
  addmethod(c, (method)pattrstorage_purge, "purge", 0);
  addmethod(c, (method)pattrstorage_getedited, "getedited", 0);
  addmethod(c, (method)pattrstorage_getcurrent, "getcurrent", 0);
  addmethod(c, (method)pattrstorage_insert, "insert", A_LONG);
  addmethod(c, (method)pattrstorage_remove, "remove", A_LONG);
  addmethod(c, (method)pattrstorage_renumber, "renumber", 0);
  addmethod(c, (method)pattrstorage_delete, "delete", A_GIMME);
  addmethod(c, (method)pattrstorage_clear, "clear", 0);
  addmethod(c, (method)pattrstorage_copy, "copy", A_GIMME);
  addmethod(c, (method)pattrstorage_interp, "interp", A_GIMME);
  addmethod(c, (method)pattrstorage_priority, "priority", A_GIMME);
  addmethod(c, (method)pattrstorage_active, "active", A_GIMME);
  addmethod(c, (method)pattrstorage_interp_get, "getinterp", A_GIMME);
  addmethod(c, (method)pattrstorage_getpriority, "getpriority", A_GIMME);
  addmethod(c, (method)pattrstorage_getactive, "getactive", A_GIMME);
  addmethod(c, (method)pattrstorage_alias, "alias", A_GIMME);
  addmethod(c, (method)pattrstorage_alias_getalias, "getalias", A_GIMME);
  addmethod(c, (method)pattrstorage_alias_resolvealias, "resolvealias", A_GIMME);
  addmethod(c, (method)pattrstorage_subscribe, "subscribe", A_GIMME);
  addmethod(c, (method)pattrstorage_unsubscribe, "unsubscribe", A_GIMME);
  addmethod(c, (method)pattrstorage_getsubscriptionlist, "getsubscriptionlist", 0);
  addmethod(c, (method)pattrstorage_lock, "lock", A_GIMME);
  addmethod(c, (method)pattrstorage_lockall, "lockall", A_GIMME);
  addmethod(c, (method)pattrstorage_getlockedslots, "getlockedslots", 0);
  pattrwin_addstoragemethods(c);
  addmethod(c, (method)pattrstorage_write, "write", A_GIMME);
  addmethod(c, (method)pattrstorage_write, "writeagain", A_GIMME);
  addmethod(c, (method)pattrstorage_read, "read", A_GIMME);
  addmethod(c, (method)pattrstorage_read, "readagain", A_GIMME);
  addmethod(c, (method)pattrstorage_filechanged, "filechanged", A_CANT);
  addmethod(c, (method)pattrstorage_freebang, "freebang", A_CANT);
  addmethod(c, (method)pattrstorage_save2, "save2", A_CANT);
  addmethod(c, (method)pattrstorage_assist, "assist", A_CANT);
  addmethod(c, (method)pattrstorage_isgreedy, "isgreedy", A_CANT);
  addmethod(c, (method)method_true, "ispattrstorage", A_CANT);
  addmethod(c, (method)pattrstorage_bubble_now, "bubble_now", A_CANT);
  addmethod(c, (method)pattrstorage_pattr_new, "pattr_new", A_CANT);
  addmethod(c, (method)pattrstorage_autopattr_new, "autopattr_new", A_CANT);
  addmethod(c, (method)pattrstorage_pattrstorage_new, "pattrstorage_new", A_CANT);
  addmethod(c, (method)pattrstorage_getp, "getp", A_CANT);
  addmethod(c, (method)pattrstorage_getn, "getn", A_CANT);
  addmethod(c, (method)pattrstorage_getvalueof_self, "getvalueof", A_CANT);
  addmethod(c, (method)pattrstorage_setvalueof_self, "setvalueof", A_CANT);
  addmethod(c, (method)pattrstorage_getitemlist, "getitemlist", A_CANT);
  addmethod(c, (method)pattrstorage_usedslotlist, "usedslotlist", A_CANT);
  addmethod(c, (method)pattrstorage_isusedslot, "isusedslot", A_CANT);
  addmethod(c, (method)pattrstorage_slotname_get, "slotname_get", A_CANT);
  addmethod(c, (method)pattrstorage_notify, "notify", A_CANT);
  addmethod(c, (method)object_obex_dumpout, "dumpout", A_CANT);
  addmethod(c, (method)object_obex_quickref, "quickref", A_CANT);
}

void pattrstorage_initclass(void) {
  t_class *c = class_new("pattrstorage", (method)pattrstorage_new, (method)pattrstorage_free,
                         (t_atom_long)sizeof(t_pattrstorage), (method)0L, A_GIMME, 0);
  class_obexoffset_set(c, (t_atom_long)offsetof(t_pattrstorage, obex));
  pattrstorage_addattributes(c);
  pattrstorage_addmethods(c);
  class_register(CLASS_BOX, c);
  s_pattrstorage_class = c;
}
