// The storage window's box "pattrwin_storage": the storage's clients as rows (gathered as the
// client window gathers them) with the active flag, the name and one column per used slot, whose
// cells show and edit what each client holds in that slot. The slot recalled last is tinted; after
// an interpolated recall the tint is shared between the two slots by the fraction.
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "pattrwin.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jdataview.h"

// Draws and edits a grid in which each slot column carries its slot number in the column's
// reference. Cell callbacks receive a row pointer and a column symbol, turn them into a client
// item and a slot record through cell_slot, and read or replace that record's atoms. addslot,
// removeslot and setslot keep the columns in step with the storage and share current_slot,
// next_slot and fraction with getcellcolor, which derives the tint from them.
// pattrwin_storage_init must register the class before an instance can be made, and the setpsto
// message supplies the owner that several callbacks consult.
t_class *g_pattrwin_storage_class;

// Limits a column label to 255 characters plus the terminator; snprintf cuts off a longer slot
// name.
enum { PW_LABELMAX = 256 };

static t_pattritem *item_of(void *row) { return (t_pattritem *)row; }

// Column names are the decimal slot number, so slot 12 lives in column "12". gensym returns the
// same pointer for the same text, which lets every lookup rebuild the name instead of storing it.
// Even a 64-bit number with its sign fits in the 32 bytes.
static t_symbol *slot_symbol(t_atom_long slot) {
  char name[32];
  snprintf(name, sizeof name, "%ld", (long)slot);
  return gensym(name);
}

// Undoes the cast made in addslot, where the number itself is stored in the reference pointer. The
// pointer is never dereferenced, and slot 0 is indistinguishable from a column without a
// reference, so callers rule out the fixed columns first.
static t_atom_long column_slot(t_object *col) { return (t_atom_long)(t_ptr_int)jcolumn_getreference(col); }

// The record of what the client holds in the slot column, or null (no column, no value, or the
// column is "name" or "active").
static t_pattrslot *cell_slot(t_pattrwin_storage *x, t_symbol *column, t_pattritem *item) {
  // The two fixed columns must be turned away here because their reference holds no slot number.
  // Containers and items without a slot list have no stored values to look up.
  if (!item || !item->slotlist || pattrwin_iscontainer(item) || column == g_pw.name || column == g_pw.active)
    return NULL;
  t_object *col = jdataview_getnamedcolumn(x->dv, column);
  return col ? pattrstorage_findslot(item, column_slot(col)) : NULL;
}

// ---- Cells --------------------------------------------------------------------------------------

static void pattrwin_storage_getcelltext(t_pattrwin_storage *x, t_symbol *column, void *row, char *text,
                                         t_atom_long size) {
  t_pattritem *item = item_of(row);
  if (!item || !text || size <= 0) return;
  if (column == g_pw.name) {
    pattrwin_nametext(x->owner, item, text, size);
    return;
  }
  t_pattrslot *slot = cell_slot(x, column, item);
  if (slot) pattrwin_atomstext(slot->ac, slot->av, text, size);
}

static void pattrwin_storage_getcellvalue(t_pattrwin_storage *x, t_symbol *column, void *row,
                                          t_atom_long *count, t_atom *av) {
  t_pattritem *item = item_of(row);
  if (!item || !count || !av) return;
  // The active flag is a field of the item and not a slot record, so it is wrapped in one
  // temporary atom to go through the same copying helper as slot values.
  if (column == g_pw.active) {
    t_atom a;
    atom_setlong(&a, item->active);
    pattrwin_getatoms(1, &a, count, av);
    return;
  }
  t_pattrslot *slot = cell_slot(x, column, item);
  if (slot) pattrwin_getatoms(slot->ac, slot->av, count, av);
}

static t_atom_long pattrwin_storage_getcellindentlevel(t_pattrwin_storage *x, t_symbol *column, void *row) {
  // Only the name column of a hierarchical list is indented; a flat list shows no nesting, and
  // without an owner the mode is unknown, so both give 0.
  if (!item_of(row) || !x->owner || x->owner->flat || column != g_pw.name) return 0;
  return pattrwin_getcellindentlevel(item_of(row));
}

static const t_pw_clue s_storage_clues[] = {
    {"active", "Active", "Sets the 'active' state for client objects."},
    {"name", "Name", "Name of client objects."},
    {"", "Storage Slot", "Data stored at numbered preset location."},
    {NULL, NULL, NULL}};

static void pattrwin_storage_columnclue(t_pattrwin_storage *x, t_object *col, t_atom_long kind, char **title,
                                        char **text, char *flag) {
  pattrwin_columnclue(s_storage_clues, col, title, text);
}

// Moves linearly from tint at f = 0 to base at f = 1. With tint 0.84, base 1 and f = 0.25 the
// result is 0.84 + 0.25 * 0.16 = 0.88.
static double mix(double tint, double base, double f) { return tint + f * (base - tint); }

static void pattrwin_storage_getcellcolor(t_pattrwin_storage *x, t_symbol *column, void *row, t_atom_long odd,
                                          t_jrgba *c) {
  if (!c) return;
  *c = x->brgba;
  t_object *col =
      column == g_pw.name || column == g_pw.active ? NULL : jdataview_getnamedcolumn(x->dv, column);
  if (col) {
    const t_atom_long slot = column_slot(col);
    // A negative f means the column takes no part in the recall and keeps the background.
    // Otherwise f is the distance from the full tint: at fraction 0.25 the current slot gets 0.25
    // and the next slot 0.75, so the current one is tinted more strongly. At fraction 0 next_slot
    // is not consulted at all.
    double f = -1;
    if (x->fraction == 0.)
      f = slot == x->current_slot ? 0. : -1;
    else if (slot == x->current_slot)
      f = x->fraction;
    else if (slot == x->next_slot)
      f = 1. - x->fraction;
    if (f == 0.) {
      *c = x->frgba3;
    } else if (f > 0.) {
      c->red = mix(x->frgba3.red, x->brgba.red, f);
      c->green = mix(x->frgba3.green, x->brgba.green, f);
      c->blue = mix(x->frgba3.blue, x->brgba.blue, f);
      c->alpha = 1.;
    }
  }
  // Darkening comes after the tint, so the striping of odd rows stays visible in tinted columns
  // too; alpha is left alone.
  if (odd) {
    c->red *= 0.9;
    c->green *= 0.9;
    c->blue *= 0.9;
  }
}

// ---- Editing components and edits ---------------------------------------------------------------

static void pattrwin_storage_preset_rowcomponent(t_pattrwin_storage *x, t_symbol *column, void *row,
                                                 t_atom_long *kind, t_atom_long *options) {
  // In a flat list the items marked isautopattr get no component in slot columns, and options is
  // then left unwritten.
  if (item_of(row) && x->owner && x->owner->flat && item_of(row)->isautopattr) {
    *kind = JCOLUMN_COMPONENT_NONE;
    return;
  }
  *kind = JCOLUMN_COMPONENT_LABEL;
  *options = 0;
}

static void pattrwin_storage_active_setvalue(t_pattrwin_storage *x, t_symbol *column, void *row,
                                             t_atom_long argc, t_atom *argv) {
  // The change is handed to the owner's shared setting code together with the setter, and
  // item->active is not written here.
  pattrwin_send_setting(x->owner, pattrstorage_active, g_pw.active, item_of(row), argc, argv);
}

// The stored value becomes a copy of the edited atoms; only a slot that holds a value is edited.
static void pattrwin_storage_preset_setvalue(t_pattrwin_storage *x, t_symbol *column, void *row,
                                             t_atom_long argc, t_atom *argv) {
  t_pattrslot *slot = cell_slot(x, column, item_of(row));
  if (!slot || slot->ac < 1 || argc < 0 || (argc > 0 && !argv)) return;
  // The copy is made before the old atoms are freed, so a failed allocation loses nothing. An
  // empty edit allocates nothing and leaves av null with ac 0, after which the ac test above turns
  // down further edits of this record.
  t_atom *copy = argc > 0 ? (t_atom *)sysmem_newptr((t_ptr_size)argc * sizeof(t_atom)) : NULL;
  if (argc > 0 && !copy) return;  // the stored value stays
  if (argc > 0) memcpy(copy, argv, (size_t)argc * sizeof(t_atom));
  if (slot->av) sysmem_freeptr(slot->av);
  slot->av = copy;
  slot->ac = argc;
}

// Keeps a plain pointer; the box neither copies nor frees the storage.
static void pattrwin_storage_setpsto(t_pattrwin_storage *x, t_pattrstorage *owner) { x->owner = owner; }

// ---- Slot columns -------------------------------------------------------------------------------

void pattrwin_storage_addslot(t_pattrwin_storage *x, t_atom_long slot, t_atom_long visible) {
  if (!x || !x->dv) return;
  t_symbol *name = slot_symbol(slot);
  if (!jdataview_getnamedcolumn(x->dv, name)) {
    t_symbol *before = NULL;
    const t_uint8 *used = x->owner ? pattrstorage_usedslots_get(x->owner) : NULL;
    const t_atom_long size = x->owner ? pattrstorage_usedslots_size(x->owner) : 0;
    // Finds the nearest higher used slot that already has a column, so the columns stay in numeric
    // order. With columns 1, 3 and 7, adding 5 passes 6 and stops at 7, and the new column goes
    // before "7". A slot outside the used table skips the search and before stays NULL.
    for (t_atom_long i = slot + 1; used && slot >= 0 && slot < size && i < size; ++i) {
      if (used[i] && jdataview_getnamedcolumn(x->dv, slot_symbol(i))) {
        before = slot_symbol(i);
        break;
      }
    }
    t_object *col = visible ? jdataview_addcolumn(x->dv, name, before, 1)
                            : jdataview_addcolumn_hidden(x->dv, name, before, 1);
    if (col) {
      jcolumn_setlabel(col, name);
      // The two message names set here must match entries in the method table of
      // pattrwin_storage_init.
      jcolumn_setrowcomponentmsg(col, gensym("preset_rowcomponent"));
      jcolumn_setvaluemsg(col, gensym("preset_setvalue"), NULL, NULL);
      // column_slot reads this number back; without it cells could not find their slot records.
      jcolumn_setreference(col, (void *)(t_ptr_int)slot);
      // Sorting is offered only in flat mode.
      jcolumn_setsortable(col, x->owner && x->owner->flat);
    }
  }
  // Runs even when the column already existed, so storing again into a slot also moves the full
  // tint to it.
  x->current_slot = (t_int32)slot;
  x->fraction = 0.;
}

void pattrwin_storage_slotname(t_pattrwin_storage *x, t_atom_long slot, t_symbol *name, t_atom_long locked) {
  t_object *col = x && x->dv ? jdataview_getnamedcolumn(x->dv, slot_symbol(slot)) : NULL;
  if (!col) return;
  const char *n = name ? name->s_name : "";
  char label[PW_LABELMAX];
  // Slot 3 named "intro" reads "3: intro", or "[3]: intro" when locked; with an empty name the
  // colon is dropped and "3" or "[3]" remains. Only the label changes, so the column is still
  // found by its number.
  snprintf(label, sizeof label, locked ? "[%ld]%s%s" : "%ld%s%s", (long)slot, n[0] ? ": " : "", n);
  jcolumn_setlabel(col, gensym(label));
}

void pattrwin_storage_removeslot(t_pattrwin_storage *x, t_atom_long slot) {
  if (!x || !x->dv) return;
  if (slot < 0) {
    // A negative slot clears every slot column. Counting down matters because a deletion shifts
    // the indexes of the columns after it.
    for (t_atom_long i = jdataview_getnumcolumns(x->dv) - 1; i >= 0; --i) {
      t_object *col = jdataview_getnthcolumn(x->dv, i);
      t_symbol *name = col ? jcolumn_getname(col) : NULL;
      if (col && name != g_pw.name && name != g_pw.active) jdataview_deletecolumn(x->dv, col);
    }
    x->current_slot = -1;
    x->fraction = 0.;
    return;
  }
  t_object *col = jdataview_getnamedcolumn(x->dv, slot_symbol(slot));
  if (col) jdataview_deletecolumn(x->dv, col);
  // Losing either end of an interpolation drops the whole tint. next_slot may keep its old number,
  // which getcellcolor ignores while fraction is 0.
  if (slot == x->current_slot || slot == x->next_slot) {
    x->current_slot = -1;
    x->fraction = 0.;
  }
}

void pattrwin_storage_setslot(t_pattrwin_storage *x, t_atom_long slot, t_atom_long next, double fraction) {
  if (!x) return;
  x->current_slot = (t_int32)slot;
  x->next_slot = (t_int32)next;
  x->fraction = fraction;
  // The redraw follows the three assignments so that getcellcolor sees a consistent set; the
  // values are kept even without a view.
  if (x->dv) jdataview_redrawrow(x->dv, NULL);
}

// ---- Life ---------------------------------------------------------------------------------------

// The view's row colours stay unset: the box answers every cell's colour.
static void pattrwin_storage_initdataview(t_pattrwin_storage *x) {
  x->dv = pattrwin_box_newdataview((t_object *)x, &x->frgba2, x->rowheight);
}

static void *pattrwin_storage_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = NULL;
  t_pattrwin_storage *x = (t_pattrwin_storage *)pattrwin_box_new(g_pattrwin_storage_class, argc, argv, &d);
  if (!x) return NULL;
  // Defaults come before attr_dictionary_process, so that attributes saved in the dictionary
  // override them and not the reverse.
  x->brgba = (t_jrgba){1., 1., 1., 1.};
  x->frgba = x->frgba2 = (t_jrgba){0.85, 0.87, 0.95, 1.};
  x->frgba3 = (t_jrgba){0.84, 0.91, 0.54, 1.};
  x->rowheight = 18;
  x->current_slot = -1;
  x->next_slot = -1;
  x->fraction = 0.;
  attr_dictionary_process(x, d);
  x->rebuild = qelem_new(x, (method)pattrwin_box_rebuild);
  // The view takes frgba2 and rowheight, so it is built only after the attributes have been read.
  pattrwin_storage_initdataview(x);
  jbox_ready(&x->box);
  return x;
}

static void pattrwin_storage_free(t_pattrwin_storage *x) {
  // Dropped before the shared teardown, so nothing there reaches the storage through this field.
  x->owner = NULL;
  pattrwin_box_free((t_object *)x);
}

// Tells the shared box code where these fields lie, so it can work on this struct without knowing
// its type. The initializers are positional and must follow the member order of t_pw_layout.
const t_pw_layout g_pattrwin_storage_layout = {offsetof(t_pattrwin_storage, rowheight),
                                               offsetof(t_pattrwin_storage, owner),
                                               offsetof(t_pattrwin_storage, rebuild)};

void pattrwin_storage_init(void) {
  t_class *c = pattrwin_box_class("pattrwin_storage", (method)pattrwin_storage_new, (method)pattrwin_storage_free,
                                  sizeof(t_pattrwin_storage), &g_pattrwin_storage_layout);
  // The default strings repeat the values set in pattrwin_storage_new; change both together.
  pattrwin_box_addcolour(c, "brgba", "1. 1. 1. 1.", offsetof(t_pattrwin_storage, brgba));
  pattrwin_box_addcolour(c, "frgba", "0.85 0.87 0.95 1.", offsetof(t_pattrwin_storage, frgba));
  pattrwin_box_addcolour(c, "frgba2", "0.85 0.87 0.95 1.", offsetof(t_pattrwin_storage, frgba2));
  pattrwin_box_addcolour(c, "frgba3", "0.84 0.91 0.54 1.", offsetof(t_pattrwin_storage, frgba3));
  // The views and columns call these by name, so a renamed entry must also change where the name
  // is set. The NULL pair ends the table.
  static const t_pw_method methods[] = {{"getcelltext", (method)pattrwin_storage_getcelltext},
                                        {"getcellvalue", (method)pattrwin_storage_getcellvalue},
                                        {"getcellindentlevel", (method)pattrwin_storage_getcellindentlevel},
                                        {"columnclue", (method)pattrwin_storage_columnclue},
                                        {"getcellcolor", (method)pattrwin_storage_getcellcolor},
                                        {"active_rowcomponent", (method)pattrwin_box_checkbox},
                                        {"preset_rowcomponent", (method)pattrwin_storage_preset_rowcomponent},
                                        {"active_setvalue", (method)pattrwin_storage_active_setvalue},
                                        {"preset_setvalue", (method)pattrwin_storage_preset_setvalue},
                                        {"setpsto", (method)pattrwin_storage_setpsto},
                                        {"addslot", (method)pattrwin_storage_addslot},
                                        {"removeslot", (method)pattrwin_storage_removeslot},
                                        {"setslot", (method)pattrwin_storage_setslot},
                                        {"slotname", (method)pattrwin_storage_slotname},
                                        {NULL, NULL}};
  pattrwin_box_register(c, methods, &g_pattrwin_storage_class);
}
