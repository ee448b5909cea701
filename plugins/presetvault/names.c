// Names of a storage's clients: aliases, subscriptions with their test, the client list and
// "locate".
#include <string.h>

#include "pattrstorage.h"
#include "yol/ext_atom.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_script.h"

static t_symbol *arg_sym(t_atom_long argc, t_atom *argv, t_atom_long i) {
  return i < argc && argv[i].a_type == A_SYM ? atom_getsym(argv + i) : g_pattr.empty;
}

static void output2(t_pattrstorage *x, t_symbol *s, t_symbol *a, t_symbol *b) {
  t_atom av[2];
  atom_setsym(av, a ? a : g_pattr.empty);
  atom_setsym(av + 1, b ? b : g_pattr.empty);
  object_obex_dumpout(x, s, 2, av);
}

// ---- Aliases ------------------------------------------------------------------------------------

static t_symbol *alias_target(t_pattrstorage *x, t_symbol *alias) {
  t_object *longname = NULL;
  if (!alias || !alias->s_name[0] || hashtab_lookup(x->aliastab, alias, &longname) != 0) return NULL;
  return (t_symbol *)longname;
}

void pattrstorage_alias(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  const char *sep = pattrstorage_separator();
  t_symbol *longname = arg_sym(argc, argv, 0), *alias = arg_sym(argc, argv, 1);
  if (!longname->s_name[0]) return;
  if (x->loading) {
    // Bound to its client by the loading step.
    if (alias->s_name[0]) hashtab_store_safe(x->aliastab, alias, (t_object *)longname);
    return;
  }
  t_pattritem *item = pattrstorage_item_named(x, longname);
  if (!item || item->alias == alias) return;
  if (!alias->s_name[0]) {
    if (!item->alias) return;
    hashtab_chuckkey(x->aliastab, item->alias);
    item->alias = NULL;
  } else if (strchr(alias->s_name, sep[0])) {
    object_error((t_object *)x, "alias cannot contain separator ('%s')", sep);
    return;
  } else if (alias_target(x, alias)) {
    object_error((t_object *)x, "alias must be unique");
    return;
  } else {
    if (item->alias) hashtab_chuckkey(x->aliastab, item->alias);
    hashtab_store_safe(x->aliastab, alias, (t_object *)longname);
    item->alias = alias;
  }
  pattrstorage_setdirty(x);
  pattrstorage_pattrwin_q(x);
}

void pattrstorage_alias_attach(t_pattrstorage *x) {
  t_atom_long n = 0;
  t_symbol **keys = NULL;
  hashtab_getkeys(x->aliastab, &n, &keys);
  for (t_atom_long i = 0; i < n; ++i) {
    t_symbol *longname = alias_target(x, keys[i]);
    if (!longname || !x->itemlist) continue;
    t_pattritem *item = pattrstorage_item_named(x, longname);
    if (item && !item->alias)
      item->alias = keys[i];
    else
      hashtab_chuckkey(x->aliastab, keys[i]);
  }
  if (keys) sysmem_freeptr(keys);
}

t_symbol *pattrstorage_alias_lookup(t_pattrstorage *x, t_symbol *longname) {
  t_pattritem *item = pattrstorage_item_named(x, longname);
  return item ? item->alias : NULL;
}

void pattrstorage_alias_getalias(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (pattrstorage_defer_while_loading(x, (method)pattrstorage_alias_getalias, s, argc, argv)) return;
  if (argc < 1 || !argv) return;
  t_symbol *longname = atom_getsym(argv);
  output2(x, g_pv.alias, longname, pattrstorage_alias_lookup(x, longname));
}

void pattrstorage_alias_resolvealias(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (pattrstorage_defer_while_loading(x, (method)pattrstorage_alias_resolvealias, s, argc, argv)) return;
  if (argc < 1 || !argv) return;
  t_symbol *alias = atom_getsym(argv);
  output2(x, g_pv.resolvealias, alias, alias_target(x, alias));
}

// ---- Subscriptions ------------------------------------------------------------------------------

static t_atom_long subscription_index(t_pattrstorage *x, t_symbol *name) {
  t_atom_long n = linklist_getsize(x->subscriptions);
  for (t_atom_long i = 0; i < n; ++i)
    if (linklist_getindex(x->subscriptions, i) == name) return i;
  return -1;
}

void pattrstorage_subscribe(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  for (t_atom_long i = 0; i < argc; ++i) {
    t_symbol *name = atom_getsym(argv + i);
    if (subscription_index(x, name) < 0) linklist_append(x->subscriptions, name);
  }
  pattrstorage_greedy(x, NULL, 0, NULL);
}

void pattrstorage_unsubscribe(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  for (t_atom_long i = 0; i < argc; ++i) {
    t_atom_long at = subscription_index(x, atom_getsym(argv + i));
    if (at >= 0) linklist_chuckindex(x->subscriptions, at);
  }
  pattrstorage_greedy(x, NULL, 0, NULL);
}

t_yol_err pattrstorage_subscribemode(t_pattrstorage *x, t_object *attr, t_atom_long argc, t_atom *argv) {
  x->subscribemode = argc > 0 && argv ? atom_getlong(argv) != 0 : 0;
  return pattrstorage_greedy(x, NULL, 0, NULL);
}

static void getsubscriptionlist_now(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (pattrstorage_defer_while_loading(x, (method)getsubscriptionlist_now, NULL, 0, NULL)) return;
  t_atom_long n = linklist_getsize(x->subscriptions);
  if (n < 1) return;
  t_atom a;
  for (t_atom_long i = 0; i < n; ++i) {
    atom_setsym(&a, (t_symbol *)linklist_getindex(x->subscriptions, i));
    object_obex_dumpout(x, g_pv.subscriptionlist, 1, &a);
  }
  atom_setsym(&a, g_pv.done);
  object_obex_dumpout(x, g_pv.subscriptionlist, 1, &a);
}

void pattrstorage_getsubscriptionlist(t_pattrstorage *x) { getsubscriptionlist_now(x, NULL, 0, NULL); }

// Whether the subscribed name occurs in the name, ending there or at a separator.
static int occurs_as_level(const char *name, const char *sub, char sep) {
  size_t n = strlen(sub);
  if (!n) return 0;
  for (const char *p = strstr(name, sub); p; p = strstr(p + 1, sub))
    if (p[n] == 0 || p[n] == sep) return 1;
  return 0;
}

t_atom_long pattrstorage_matches_subscription(t_pattrstorage *x, void **patchers, t_symbol **names,
                                              t_atom_long n) {
  if (n < 1 || !patchers || !names) return 0;
  t_linklist *search = pattrstorage_getitemlist(x);
  const char *sep = pattrstorage_separator();
  void *parent = pattrstorage_parentslot(x);
  // The client's name relative to the storage.
  t_atom_long start = n - 1;
  if (n >= 2 && (patchers[n - 1] == (void *)g_pattr.top || patchers[n - 1] == parent)) start = n - 2;
  size_t size = strlen(names[start]->s_name) + 1;
  for (t_atom_long i = start - 1; i >= 0; --i) size += strlen(sep) + strlen(names[i]->s_name);
  char *rel = (char *)sysmem_newptr(size);
  if (!rel) return 0;
  strcpy(rel, names[start]->s_name);
  for (t_atom_long i = start - 1; i >= 0; --i) {
    if (patchers[i] == (void *)g_pattr.top || patchers[i] == parent) break;
    strcat(rel, sep);
    strcat(rel, names[i]->s_name);
  }
  t_symbol *relname = gensym(rel);
  t_atom_long pass = 0;
  t_atom_long count = linklist_getsize(x->subscriptions);
  for (t_atom_long i = 0; i < count && !pass; ++i) {
    t_symbol *sub = (t_symbol *)linklist_getindex(x->subscriptions, i);
    if (!sub) continue;
    if (sub == relname) {
      pass = 1;
    } else if (search && occurs_as_level(rel, sub->s_name, sep[0])) {
      t_pattritem *level = pattrstorage_resolve_name_long(search, sub->s_name, NULL);
      pass = level && level->children && linklist_getsize(level->children) > 0;
    }
  }
  sysmem_freeptr(rel);
  return pass;
}

// ---- The client list ----------------------------------------------------------------------------

static void output_clientname(t_pattrstorage *x, t_pattritem *item) {
  t_atom a;
  atom_setsym(&a, item->longname);
  object_obex_dumpout(x, g_pv.clientlist, 1, &a);
}

static void getclientlist_now(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (pattrstorage_defer_while_loading(x, (method)getclientlist_now, NULL, 0, NULL)) return;
  pattrstorage_list_clients(x, output_clientname, g_pv.clientlist);
}

void pattrstorage_getclientlist(t_pattrstorage *x) { getclientlist_now(x, NULL, 0, NULL); }

// ---- locate -------------------------------------------------------------------------------------

void pattrstorage_locate(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv || !x->patcher) return;
  t_symbol *name = atom_getsym(argv);
  t_object *owner = NULL;
  t_object *box = jpatcher_resolvebox_ex(x->patcher, name, NULL, &owner);
  if (!box && name->s_name[0]) {
    t_symbol *longname = alias_target(x, name);
    if (longname && !jpatcher_resolvebox_ex(x->patcher, longname, NULL, &owner)) return;
  }
  if (owner)
    typedmess(owner, g_pv.front, 0, NULL);
  else
    object_post((t_object *)x, "no parent patcher found");
}
