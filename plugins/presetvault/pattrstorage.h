// The "pattrstorage" object of the presetvault plug-in: its record, the records of its client tree,
// and the functions its source files share.
//
// Source files: presetvault.c (the entry point), pattrstorage.c (the class, attributes, creation,
// loading, freeing and the object's own queries), registry.c (the client tree: registration,
// harvest, notifications, forgetting and purging), names.c (aliases, subscriptions, the client
// list and "locate"), values.c (clients' cached values), slots.c (preset slots: the used-slot
// table, slot names, slot records and the messages that manage them), recall.c (store, recall with
// interpolation, weighted recall, "grab"), settings.c (per-client settings, stored values, "dump"
// and messages named after a client), storagefile.c (the storage file: writing with backups,
// reading, watching, the automatic writes and the saved lines), pvfile.c (the file's text and its
// element reader, apart from the storage), pattrwin.c (the client and storage windows),
// pattrwin_client.c and pattrwin_storage.c (the windows' data-view boxes).
#ifndef PRESETVAULT_PATTRSTORAGE_H
#define PRESETVAULT_PATTRSTORAGE_H

#include "pattr_common.h"
#include "yol/ext_atom.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_qelem.h"

struct _pattrwin;
struct _filewatcher;

// The storage object. Attributes are the char and symbol fields named by their attribute.
typedef struct _pattrstorage {
  t_object ob;
  void *obex;
  t_object *patcher;                // the patcher that holds the object ("#P" at creation)
  t_symbol *name;                   // "name"; the box's scripting name once loaded
  t_symbol *filename;               // storage file name
  struct _pattrwin *clientwindow;   // open client window, or null
  struct _pattrwin *storagewindow;  // open storage window, or null
  t_linklist *itemlist;             // holds the root item of the client tree; null before loading
  t_hashtab *aliastab;              // alias -> long name (symbols)
  t_hashtab *lookuptab;             // client box or attribute object -> t_pattrlookup (owned)
  t_hashtab *nametab;               // long name -> t_pattritem (not owned)
  t_atom_long curslot, curslot2, lastslot;
  t_atom_long curcount;  // meaningful atoms of curatoms (1 or 3)
  t_atom curatoms[3];    // slot, second slot, fraction
  void *parsestack;
  t_atom_long parsedepth;
  t_atom_long parseslot, parselock;
  t_symbol *parseslotname;
  char flat;
  char autopattr_vis;
  char dirty;   // changes mark the patcher modified
  char edited;  // the clients' state differs from the current slot
  char filedirty;
  char savemode;
  char recalling;  // a recall is running
  char loading;    // from creation until the loading step ends
  t_uint8 *usedslots;
  t_linklist *slotnames;
  char outputmode;  // 0 to 4
  char greedy;      // 0 to 2
  char autorestore;
  char notifymode;  // "client_add" / "client_remove" out of the dump outlet
  char changemode;
  char forcechange;
  t_symbol *watchfile;
  short watchpath;
  t_qelem *loadqelem;      // set at creation; sets loadbangqelem
  t_qelem *loadbangqelem;  // runs the loading step
  char autowatch;
  struct _filewatcher *filewatcher;
  t_qelem *reharvestqelem;  // rebuilds the client tree, keeping the items
  char *writebuf;
  t_atom_long writelen;
  char backupmode;
  char autorestoring;
  char activewritemode;
  char parseclientstate;
  char subscribemode;
  t_linklist *subscriptions;  // subscribed names (symbols, not owned)
  char harvestguard;          // set while a nested storage's arrival rebuilds the tree
  char loadfailed;            // the loading step stopped: the box refused its name
} t_pattrstorage;

// One node of a storage's client tree (class "pattritem").
typedef struct _pattritem {
  t_object ob;
  t_symbol *name;      // short name
  t_symbol *longname;  // name relative to the storage
  t_symbol *alias;     // or null
  t_object *obj;       // the client's box ("<<top>>" for a root without parent); null: forgotten
  t_symbol *attr;      // attribute of the box's object, or null for the whole value
  t_atom_long priority;
  char isautopattr;
  char interp;
  char isstorage;
  float interp_arg;
  t_symbol *interp_table;
  char active;
  t_atom_long ac;  // the last known value, owned
  t_atom *av;
  t_linklist *slotlist;  // slot records
  t_linklist *children;  // child items (owned)
  void *target;          // key in lookuptab: the attribute object, else obj
  t_pattrstorage *owner;
  char fromautopattr;
  t_hashtab *slottab;  // slot records by number (not owned)
} t_pattritem;

// An entry of lookuptab (class "pattrlookup").
typedef struct _pattrlookup {
  t_object ob;
  t_atom_long reserved;  // stays 0
  t_pattritem *item;
} t_pattrlookup;

// One client's value in one slot (class "pattrslot").
typedef struct _pattrslot {
  t_object ob;
  t_atom_long number;
  t_atom_long ac;
  t_atom *av;  // owned
} t_pattrslot;

// The storage's selectors and output words, interned once by the entry point.
typedef struct _pv_syms {
  t_symbol *current, *edited, *dumpout, *name, *varname, *modified, *attr_modified, *free, *notify;
  t_symbol *client_add, *client_remove, *clientlist, *done, *subscriptionlist, *alias, *resolvealias;
  t_symbol *getpattr_separator, *yol, *newobj, *getname, *front, *isgreedy, *bubble_now, *getvalueof;
  t_symbol *getattachtab, *object, *default_active, *default_priority, *default_interp, *active, *priority;
  t_symbol *interp, *read, *B;
  t_symbol *delete_, *slot_modified, *lockedslots, *slotname, *slotlist, *undefined, *unnamed;
  t_symbol *isusedslot, *getitemlist, *slotname_get, *recall, *store, *storenext, *storeagain;
  t_symbol *dump, *data, *interp_arg;
  t_symbol *write, *writeagain, *readagain, *autorestore;
} t_pv_syms;
extern t_pv_syms g_pv;

// ---- Classes (pattrstorage.c, registry.c) ------------------------------------------------------
void pattrstorage_initclass(void);
void pattrstorage_helpers_init(void);  // "pattritem", "pattrlookup", "pattrslot"
t_pattritem *pattritem_new(t_symbol *name, t_pattrstorage *owner);
t_pattrlookup *pattrlookup_new(t_pattritem *item);
t_pattrslot *pattrslot_new(t_atom_long number);

// ---- Helpers (pattrstorage.c) ------------------------------------------------------------------
// The separator text asked of the application object ("::" when there is none).
const char *pattrstorage_separator(void);
// The box of the storage, or null.
t_object *pattrstorage_box(t_pattrstorage *x);
// The parent of the storage's patcher, or the symbol "<<top>>".
void *pattrstorage_parentslot(t_pattrstorage *x);
// While loading, puts the call off to the low-priority queue with its arguments and answers 1;
// after a failed load drops it and answers 1; otherwise 0.
t_atom_long pattrstorage_defer_while_loading(t_pattrstorage *x, method fn, t_symbol *s, t_atom_long argc,
                                             t_atom *argv);
// Marks the patcher modified when "dirty" is set.
void pattrstorage_setdirty(t_pattrstorage *x);
// Sends the storage the message when its class has a handler for it (handlers of other parts).
void pattrstorage_send_if(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);

// ---- The client tree (registry.c) --------------------------------------------------------------
t_ptr_int pattrstorage_pattr_new(t_pattrstorage *x, void **patchers, t_symbol **names, t_atom_long n,
                                 t_atom_long found);
t_ptr_int pattrstorage_autopattr_new(t_pattrstorage *x, void **patchers, t_symbol **names, t_atom_long n,
                                     t_atom_long found);
t_yol_err pattrstorage_notify(t_pattrstorage *x, t_symbol *s, t_symbol *msg, void *sender, void *data);
t_linklist *pattrstorage_getitemlist(t_pattrstorage *x);
void pattrstorage_purge(t_pattrstorage *x);
t_yol_err pattrstorage_greedy(t_pattrstorage *x, t_object *attr, t_atom_long argc, t_atom *argv);
void pattrstorage_reharvest(t_pattrstorage *x);
void pattrstorage_harvest_start(t_pattrstorage *x, t_atom_long fresh);
// The continuation answer of a registration.
t_ptr_int pattrstorage_greedy_search(t_pattrstorage *x);
t_pattritem *pattrstorage_resolve_object(void *where, t_object *object, t_symbol *attr, t_pattritem **parent);
t_pattritem *pattrstorage_resolve_name_long(t_linklist *list, const char *text, t_pattritem **parent);
// The item registered under the long name, or null (also before the tree exists).
t_pattritem *pattrstorage_item_named(t_pattrstorage *x, t_symbol *longname);
t_yol_err pattrstorage_getvalueof(t_object *box, t_symbol *attr, t_atom_long *ac, t_atom **av);
t_yol_err pattrstorage_setvalueof(t_object *box, t_symbol *attr, t_atom_long ac, t_atom *av);
void pattrstorage_item_forget(t_pattrstorage *x, t_pattritem *item);
void pattrstorage_itemlist_forget(t_pattrstorage *x, t_linklist *list);
void pattrstorage_itemlist_free(t_pattrstorage *x, t_linklist *list);
void pattrstorage_active_iter(t_linklist *list, t_atom_long value);
t_atom_long pattrstorage_pattritem_sort(void *a, void *b);
// Finders for linklist_findfirst.
t_atom_long pattritem_find_name(void *item, void *name);
t_atom_long pattritem_find_obj(void *item, void *obj);
t_atom_long pattritem_find_live(void *item, void *unused);

// ---- Names (names.c) ---------------------------------------------------------------------------
void pattrstorage_alias(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_alias_getalias(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_alias_resolvealias(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_alias_attach(t_pattrstorage *x);
t_symbol *pattrstorage_alias_lookup(t_pattrstorage *x, t_symbol *longname);
void pattrstorage_subscribe(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_unsubscribe(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_getsubscriptionlist(t_pattrstorage *x);
t_yol_err pattrstorage_subscribemode(t_pattrstorage *x, t_object *attr, t_atom_long argc, t_atom *argv);
t_atom_long pattrstorage_matches_subscription(t_pattrstorage *x, void **patchers, t_symbol **names,
                                              t_atom_long n);
void pattrstorage_getclientlist(t_pattrstorage *x);
void pattrstorage_locate(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);

// ---- Values (values.c) -------------------------------------------------------------------------
// Refreshes the item's cached value from its client; 1 when the change is to be output.
t_atom_long pattrstorage_item_data_get(t_pattrstorage *x, t_pattritem *item);
// 1 when the two values are equal (never while forcechange is set).
t_atom_long pattrstorage_compare_atoms(t_pattrstorage *x, t_atom_long ac1, t_atom *av1, t_atom_long ac2,
                                       t_atom *av2);
// Outputs the item's long name followed by its cached value.
void pattrstorage_item_output(t_pattrstorage *x, t_pattritem *item);

// The item of a client name: its long name, else an alias; null when there is no tree, the name is
// empty or nothing is found.
t_pattritem *pattrstorage_find_client(t_pattrstorage *x, t_symbol *name);
// Calls fn on every item of the list and of its descendants, depth first in list order.
void pattrstorage_items_each(t_linklist *list, void (*fn)(t_pattritem *, void *), void *arg);
// Sorts the list by ascending priority, keeping the order of equal ones; a sorted list is left as
// it is after one look at it.
void pattrstorage_sort_items(t_linklist *list);
// The walk of the clients that "getclientlist", "dump" and "grab" share: the items of the list that
// are bound to an object (sorted first when sort is set), depth first; the items of the top level
// and of autopattr groups with members are entered, other items with an empty name skipped, other
// groups entered, and fn called with every remaining item.
void pattrstorage_walk_clients(t_linklist *list, int sort, void (*fn)(t_pattrstorage *, t_pattritem *),
                               t_pattrstorage *x);
// Calls fn with every client in the order of the walk above (sorted), then outputs the selector
// with "done"; nothing at all without members.
void pattrstorage_list_clients(t_pattrstorage *x, void (*fn)(t_pattrstorage *, t_pattritem *), t_symbol *s);
// Copies the atoms into the target: into its array when the counts are equal, else into a fresh
// array of exactly that count, freeing the old one; -4 when the array cannot be made (the target
// is then empty).
t_yol_err pattrstorage_copy_atoms(t_atom_long *dstc, t_atom **dstv, t_atom_long ac, const t_atom *av);

// ---- Slots (slots.c) ---------------------------------------------------------------------------
// Bytes of the used-slot table: 0 unused, any other value used, with bit 0x10 for a lock.
enum { PATTR_SLOT_USED = 1, PATTR_SLOT_LOCKED = 0x10 };
// The table's length (0 without a table), the table itself for reading.
t_atom_long pattrstorage_usedslots_size(t_pattrstorage *x);
// Whether a message may store into the slot: from 0 up to the largest a file may hold
// (PATTR_FILE_MAXSLOT; the table takes a byte per slot up to it); else "invalid slot number" is
// posted and the answer is 0.
int pattrstorage_storable_slot(t_pattrstorage *x, t_atom_long slot);
t_uint8 *pattrstorage_usedslots_get(t_pattrstorage *x);
void pattrstorage_usedslots_add(t_pattrstorage *x, t_atom_long slot);
void pattrstorage_usedslots_remove(t_pattrstorage *x, t_atom_long slot);
t_atom_long pattrstorage_islockedslot(t_pattrstorage *x, t_atom_long slot);
// The first unused slot from 1 upward, or the table's length when every one is used.
t_atom_long pattrstorage_firstfreeslot(t_pattrstorage *x);
void pattrstorage_slotname_set(t_pattrstorage *x, t_atom_long slot, t_symbol *name);
// The same for a slot at or above every named slot, whose name can only be the last one: reading a
// file of ascending slots names each without walking the names.
void pattrstorage_slotname_set_last(t_pattrstorage *x, t_atom_long slot, t_symbol *name);
// The table made len bytes long before a run of additions below it (reading a file).
void pattrstorage_usedslots_reserve(t_pattrstorage *x, t_atom_long len);
void pattrstorage_slotname_clear(t_pattrstorage *x);
void pattrstorage_slotname_free(t_pattrstorage *x);
// Frees every item's slot records and slot list, depth first.
void pattrstorage_slots_purge(t_linklist *items);
t_pattrslot *pattrstorage_findslot(t_pattritem *item, t_atom_long slot);
void pattrstorage_slot2slotlist(t_pattritem *item, t_pattrslot *record);
t_atom_long pattrstorage_slot0slotlist(t_pattritem *item, t_atom_long slot);
// The item's record of the slot made to hold a copy of the atoms (made when missing, the slot list
// too); null when it cannot be made.
t_pattrslot *pattrstorage_slot_write(t_pattritem *item, t_atom_long slot, t_atom_long ac, const t_atom *av);
// The same for a slot at or above every slot the item holds, whose record can only be the last one.
t_pattrslot *pattrstorage_slot_write_last(t_pattritem *item, t_atom_long slot, t_atom_long ac,
                                          const t_atom *av);
void pattrstorage_insert(t_pattrstorage *x, t_atom_long slot);
void pattrstorage_remove(t_pattrstorage *x, t_atom_long slot);
void pattrstorage_renumber(t_pattrstorage *x);
void pattrstorage_delete(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_clear(t_pattrstorage *x);
void pattrstorage_copy(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_lock(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_lockall(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_getlockedslots(t_pattrstorage *x);
void pattrstorage_slotname(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_getslotname(t_pattrstorage *x, t_atom_long slot);
void pattrstorage_getslotnamelist(t_pattrstorage *x, t_atom_long usedonly);
void pattrstorage_getslotlist(t_pattrstorage *x);
t_ptr_int pattrstorage_isusedslot(t_pattrstorage *x, t_atom_long slot);
t_ptr_int pattrstorage_usedslotlist(t_pattrstorage *x, t_atom_long *count, t_atom **atoms);
t_symbol *pattrstorage_slotname_get(t_pattrstorage *x, t_atom_long slot);

// ---- Store and recall (recall.c) ---------------------------------------------------------------
// "store", "storenext" and "storeagain", told apart by the selector.
void pattrstorage_store(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// Stores every client into the slot, as "store" with that number does.
void pattrstorage_store_slot(t_pattrstorage *x, t_atom_long slot);
void pattrstorage_recall_gimme(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_int(t_pattrstorage *x, t_atom_long n);
void pattrstorage_float(t_pattrstorage *x, double f);
t_ptr_int pattrstorage_setvalueof_self(t_pattrstorage *x, t_atom_long ac, t_atom *av);
void pattrstorage_recall_multi(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_grab(t_pattrstorage *x);

// ---- Per-client settings and values (settings.c) -----------------------------------------------
void pattrstorage_priority(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_getpriority(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_interp(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_interp_get(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_active(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_getactive(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_getstoredvalue(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_setstoredvalue(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_setall(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_dump(t_pattrstorage *x);
void pattrstorage_anything(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// The client's new value as a change the storage makes by name (not output in modes 3 and 4).
void pattrstorage_setvalue_byname(t_pattrstorage *x, t_object *box, t_symbol *attr, t_atom_long argc,
                                  t_atom *argv);

// ---- The storage file (storagefile.c) ----------------------------------------------------------
// The largest slot number a file may hold: the used-slot table takes one byte per slot up to it.
enum { PATTR_FILE_MAXSLOT = 1 << 24 };
// "write" and "writeagain", "read" and "readagain", told apart by the selector: put off while
// loading, then handed to the main thread.
void pattrstorage_write(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void pattrstorage_read(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// Parses the storage file's text into the storage (the storage is left as it was unless the
// whole text is read). 1 when it was read, 0 with the error posted.
t_atom_long pattrstorage_read_text(t_pattrstorage *x, const char *text, size_t len);
void pattrstorage_filechanged(t_pattrstorage *x, const char *name, short path);
void pattrstorage_autowatch_update(t_pattrstorage *x, t_symbol *name, short path);
t_yol_err pattrstorage_autowatch_set(t_pattrstorage *x, t_object *attr, t_atom_long argc, t_atom *argv);
void pattrstorage_freebang(t_pattrstorage *x);
// Adds the storage's lines to the box's saved lines ("#X" and a message each), then runs the
// "savemode" 2 write.
void pattrstorage_save2(t_pattrstorage *x, void *b);
void pattrstorage_assist(t_pattrstorage *x, void *box, t_atom_long m, t_atom_long a, char *s);
// The loading step (pattrstorage.c).
void pattrstorage_loadbang(t_pattrstorage *x);

// ---- Windows (pattrwin.c) ----------------------------------------------------------------------
void pattrwin_init(void);
// The storage's messages and attributes of the windows, and the setters of "flat" and
// "autopattr_vis", which rebuild the open windows' rows.
void pattrwin_addstoragemethods(t_class *c);
void pattrwin_addstorageattributes(t_class *c);
t_yol_err pattrstorage_flat_set(t_pattrstorage *x, t_object *attr, t_atom_long argc, t_atom *argv);
t_yol_err pattrstorage_autopattr_vis_set(t_pattrstorage *x, t_object *attr, t_atom_long argc, t_atom *argv);
void pattrstorage_pattrwin_q(t_pattrstorage *x);
// Queues pattrstorage_pattrwin_q on the low-priority queue.
void pattrstorage_pattrwin_defer(t_pattrstorage *x);
// Repaints one cell of an item's row in the client window ("data", "priority", "interp" ...).
void pattrwin_cwin_setcellvalue(t_pattrstorage *x, t_pattritem *item, t_symbol *column);
void pattrwin_cwin_update(t_pattrstorage *x, t_pattritem *item);
void pattrstorage_closewindows(t_pattrstorage *x);
// The storage window's slot columns: one added, one removed (-1: all), all made again, a name or
// lock shown, the current slots highlighted, the cells of one item (null: all) shown again.
void pattrwin_swin_addslot(t_pattrstorage *x, t_atom_long slot);
void pattrwin_swin_removeslot(t_pattrstorage *x, t_atom_long slot);
void pattrwin_swin_rebuild(t_pattrstorage *x);
void pattrwin_swin_slotname(t_pattrstorage *x, t_atom_long slot, t_symbol *name, t_atom_long locked);
void pattrwin_swin_setslot(t_pattrstorage *x, t_atom_long slot, t_atom_long slot2, double fraction);
void pattrwin_swin_update(t_pattrstorage *x, t_pattritem *item);

#endif
