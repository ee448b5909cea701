// Error subscription, the built-in "error" object, and the calls kept from the older plug-in
// interface: table data access, string-list resources, old patcher box calls and the editor and
// offscreen calls that now only report that they are gone.
#ifndef YOL_EXT_ERRORSUB_H
#define YOL_EXT_ERRORSUB_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// ---- Error subscription ---------------------------------------------------------------------------

// One subscriber: a block of the subscriber list (a new subscriber goes to the front).
typedef struct _errorsub {
  t_object *e_obj;
  struct _errorsub *e_next;
} t_errorsub;

// Adds the object at the front of the subscriber list; answers its block (null without memory or
// for a null object). An object subscribed twice receives each error twice. Main thread.
t_errorsub *error_subscribe(t_object *x);
// Removes the first entry of the object and frees it; nothing when absent. Main thread.
void error_unsubscribe(t_object *x);
// Sends every subscriber the message "error" with the object's console name as "name:" (when an
// object is given) followed by the atoms of the text, at most ERRORSUB_MAXATOMS in all. Runs with
// the lockout flag set. Nothing without subscribers.
void error_dispatch(t_object *x, const char *text);
enum { ERRORSUB_MAXATOMS = 262 };

// Installs error_dispatch as posting's error hook and adds the "error" object to the object maker.
// Main thread, once (later calls do nothing).
void errorsub_init(void);

// ---- Tables ---------------------------------------------------------------------------------------

// The object bound to name must be a "tabledata" object: asks it for its data ("gettabhandle") and
// size ("getsize"); 0, or -1 (outputs untouched).
t_atom_long table_get(t_symbol *name, t_atom_long ***handle, t_atom_long *size);
// The same test; notifies the object "modified"; 0, or -1.
t_atom_long table_dirty(t_symbol *name);
// Makes no table in this system: null.
void *tabfromhandle(t_atom_long **h, t_atom_long size);

// ---- String-list resources ------------------------------------------------------------------------

// A string-list block: a 16-bit count, then that many strings, each a length byte and its bytes.
// Resource type codes are four characters, the first in the highest byte.

// For "STR#": copies that string list from the open resource files (this system has none, so
// nothing is stored); any other type is reported as no longer supported. 0.
short rescopy(t_int32 type, short id);
// Reports that it is no longer supported; 0.
short resnamecopy(t_int32 type, const char *name);
// Does nothing; 0.
short residcopy(t_int32 type, short id, short newid);
// Stores a string-list block under number (the caller keeps it alive; a null block removes it).
void sysres_addstring(const void *block, short number);
// Copies string index (from 1; below 1 counts as 1) of the list under number into dst (NUL-ended,
// at most 256 bytes). -1 and an empty dst when no list is stored or index exceeds its count; 0.
short sysres_getstring(short number, t_atom_long index, char *dst);
// The copy step of sysres_getstring on a given block.
short sysres_copyindex(const void *block, t_atom_long index, char *dst);

// ---- Old patcher-format boxes ---------------------------------------------------------------------

typedef void *(*t_patchbox_maker)(void *patcher, t_atom_long x, t_atom_long y, t_atom_long w, t_atom_long a4,
                                  t_atom_long a5, t_atom_long a6, t_atom_long a7, t_atom_long a8);
// Calls the maker with the numbers of an old "#P" line: x, y from atoms 0 and 1 when both are longs
// (else 50, 50), w from atom 2 when a long (else def), a4 ... a8 from atoms 3 ... 7 when longs (else
// 0), each taken as a 16-bit signed number. Answers the maker's result.
void *patchbox(void *patcher, t_patchbox_maker maker, short argc, t_atom *argv, short def);
// The same with 32-bit values.
void *lpatchbox(void *patcher, t_patchbox_maker maker, short argc, t_atom *argv, t_atom_long def);

// ---- Gone editor and offscreen calls (they report and answer nothing) -----------------------------

void *ed_new(t_object *owner);
void ed_settext(void *ed, void *text, t_atom_long size);
void ed_vis(void *ed);
void ed_open(void *ed);
void ed_openfile(void *ed);
void ed_binbuf(void *ed);
void *off_new(void *owner);
void off_free(void *off);
void off_copy(void *off);
void off_copyrect(void *off);
void off_tooff(void *off);
void off_maxrect(void *off);
void off_size(void *off);

YOL_END_C

#endif
