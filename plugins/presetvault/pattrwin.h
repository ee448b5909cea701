// The storage's two windows (pattrwin.c) and the data-view boxes inside them: the client window's
// "pattrwin_client" (pattrwin_client.c) and the storage window's "pattrwin_storage"
// (pattrwin_storage.c). A window object ("pattrwin_cwin" or "pattrwin_swin") builds a locked patcher
// from attribute text holding one such box, which owns a data view and answers its cell queries;
// the rows are the storage's own items.
#ifndef PRESETVAULT_PATTRWIN_H
#define PRESETVAULT_PATTRWIN_H

#include "pattrstorage.h"
#include "yol/jbox.h"
#include "yol/ext_dictionary.h"
#include "yol/jgraphics_types.h"

// One window object (both classes).
typedef struct _pattrwin {
  t_object ob;
  t_pattrstorage *owner;  // set at creation, never changed
  t_object *patcher;      // the window's patcher; null once it has been freed
  t_object *view;         // the patcher's first view
  t_object *viewer;       // the box's object; null when no box was made
} t_pattrwin;

// The client window's box.
typedef struct _pattrwin_client {
  t_jbox box;
  t_object *dv;
  t_jrgba brgba;   // even rows
  t_jrgba frgba;   // odd rows
  t_jrgba frgba2;  // selected rows
  double rowheight;
  t_pattrstorage *owner;
  t_qelem *rebuild;  // makes the rows again on the next main pass
} t_pattrwin_client;

// The storage window's box.
typedef struct _pattrwin_storage {
  t_jbox box;
  t_object *dv;
  t_jrgba frgba;   // attribute only
  t_jrgba frgba3;  // tint of the highlighted slot
  t_jrgba brgba;   // every other cell
  t_jrgba frgba2;  // selected rows
  double rowheight;
  double fraction;       // between current_slot and next_slot; 0 for one highlighted slot
  t_int32 current_slot;  // -1: none
  t_int32 next_slot;
  t_pattrstorage *owner;
  t_qelem *rebuild;  // makes the rows again on the next main pass
} t_pattrwin_storage;

// The symbols of the windows and their boxes, interned by pattrwin_init.
typedef struct _pw_syms {
  t_symbol *active, *name, *priority, *interp, *interp_arg, *data, *vis, *owner, *locked;
  t_symbol *enablehscroll, *enablevscroll, *setpsto, *showhidden, *columnnamechanged, *free;
  t_symbol *nobox, *jpatcher, *addslot, *removeslot, *slotname, *rebuild, *title;
  t_symbol *clientwindow, *storagewindow, *client_close, *storage_close, *flat, *client_rect, *storage_rect;
} t_pw_syms;
extern t_pw_syms g_pw;

// ---- The boxes' classes ---------------------------------------------------------------------------
void pattrwin_client_init(void);
void pattrwin_storage_init(void);

// What both boxes share. Both records keep the data view right after the box header; where each
// keeps the other fields the shared code reads, its class tells (each class's layout, declared
// below): the row height, the storage and the waiting rebuild.
typedef struct _pw_layout {
  size_t rowheight, owner, rebuild;
} t_pw_layout;
// The class: built from the box dictionary, with the attributes "dv" and "rowheight" and the
// methods of the table's container; then colour attributes; then the box's own methods (a table
// ended by a null name, all direct calls) and the registration in "box". The layout must live as
// long as the class (a static record of the class's file).
typedef struct _pw_method {
  const char *name;
  method fn;
} t_pw_method;
t_class *pattrwin_box_class(const char *name, method newfn, method freefn, size_t size, const t_pw_layout *layout);
// The two box classes (null until registered) and their layouts: a box's class tells its layout.
extern t_class *g_pattrwin_client_class, *g_pattrwin_storage_class;
extern const t_pw_layout g_pattrwin_client_layout, g_pattrwin_storage_layout;
void pattrwin_box_addcolour(t_class *c, const char *name, const char *dflt, size_t offset);
void pattrwin_box_register(t_class *c, const t_pw_method *methods, t_class **global);
// A new box of the class with its header made from the creation atoms, and the box dictionary;
// null without one. Freeing: the rebuild, the box header, then the data view.
t_object *pattrwin_box_new(t_class *c, t_atom_long argc, t_atom *argv, t_dictionary **d);
void pattrwin_box_free(t_object *x);
// A new data view of the box, its client, sized with its container, with the selection colour,
// the row height, the header clues and the columns both boxes begin with ("active", "name");
// null without one.
t_object *pattrwin_box_newdataview(t_object *box, t_jrgba *select, double rowheight);
// A bounded copy of text.
void pattrwin_copytext(char *text, t_atom_long size, const char *from);
// The text of the "name" cell: the long name in flat mode, else the name; with the alias as
// "%s (%s)".
void pattrwin_nametext(t_pattrstorage *owner, t_pattritem *item, char *text, t_atom_long size);
// A container row: an item with children or an autopattr's item.
t_atom_long pattrwin_iscontainer(t_pattritem *item);
// Gathers the rows of the list into *rows (grown in steps of 128 entries; *count counts them):
// flags bit 0 flat, bit 1 show autopattr rows. 0, or -4 when the array could not grow (what was
// gathered stays).
t_yol_err pattrwin_get_rows_for_insertion(t_linklist *list, t_atom_long flags, t_atom_long *count,
                                          void ***rows);
// The rows of the owner's client tree put into the data view (nothing without an owner or tree).
void pattrwin_addrows(t_object *dv, t_pattrstorage *owner);
// The base indentation of an item's name: the runs of the separator in its long name, less one
// for an attribute client.
t_atom_long pattrwin_getcellindentlevel(t_pattritem *item);
// The header clue of a column from a table of {name, title, text}; null name ends it.
typedef struct _pw_clue {
  const char *name, *title, *text;
} t_pw_clue;
void pattrwin_columnclue(const t_pw_clue *table, t_object *col, char **title, char **text);
// The atoms' text (at most 255 characters), and the atoms copied into a caller's array whose room
// *count gives (*count becomes the number copied).
void pattrwin_atomstext(t_atom_long ac, t_atom *av, char *text, t_atom_long size);
void pattrwin_getatoms(t_atom_long ac, const t_atom *from, t_atom_long *count, t_atom *av);
// The check box of an "active" cell.
void pattrwin_box_checkbox(t_object *x, t_symbol *column, void *row, t_atom_long *kind, t_atom_long *options);
// An edit of the item's active flag or priority as the storage's own message: the long name and
// the first atom's integer (0 without one).
void pattrwin_send_setting(t_pattrstorage *owner,
                           void (*fn)(t_pattrstorage *, t_symbol *, t_atom_long, t_atom *), t_symbol *s,
                           t_pattritem *item, t_atom_long argc, t_atom *argv);
// The rows of either box (null: nothing): its columns made sortable or not (all but "interp_arg",
// which never is); the rows of its storage's tree added; the rows made again for a mode, then the
// columns sortable by it; the same for the storage's mode (the boxes' waiting rebuild); and the
// update from any thread, on the main thread: a repaint of the item's cell (column set) or row, or
// without an item the rows made again (at once while a row is an item whose client went, else once
// on the next main pass).
void pattrwin_box_setsortable(t_object *box, t_atom_long flag);
void pattrwin_box_addsomerows(t_object *box);
void pattrwin_box_flat(t_object *box, t_atom_long flag);
void pattrwin_box_rebuild(t_object *box);
void pattrwin_box_update(t_object *box, t_symbol *column, t_pattritem *item);

// ---- The client box (pattrwin_client.c) ---------------------------------------------------------
const char *pattrwin_client_interp2text(t_atom_long mode);

// ---- The storage box (pattrwin_storage.c) -------------------------------------------------------
void pattrwin_storage_addslot(t_pattrwin_storage *x, t_atom_long slot, t_atom_long visible);
void pattrwin_storage_removeslot(t_pattrwin_storage *x, t_atom_long slot);
void pattrwin_storage_setslot(t_pattrwin_storage *x, t_atom_long slot, t_atom_long next, double fraction);
void pattrwin_storage_slotname(t_pattrwin_storage *x, t_atom_long slot, t_symbol *name, t_atom_long locked);

#endif
