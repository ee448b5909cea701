// The client window's box "pattrwin_client": a data view of the storage's clients, one row per
// item, with the active flag, the name, the recall priority, the interpolation mode and its
// argument, and the current value; and what the storage window's box shares with it (the
// registration of the boxes, gathering the rows, the name text and its indentation, updates).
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
#include "yol/ext_post.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jdataview.h"
#include "yol/jgraphics.h"

// Serves as the type tag of these boxes: layout_of compares an object's class with it, and
// pattrwin_client_new allocates from it. It is set at the end of pattrwin_box_register, so no box
// can be made or recognised before pattrwin_client_init has run.
t_class *g_pattrwin_client_class;

// The longest name and value texts, terminating zero included.
enum { PW_TEXTMAX = 256, PW_ROWSTEP = 128, PW_NOMENUITEM = 255 };

// ---- What both boxes share ----------------------------------------------------------------------

void pattrwin_copytext(char *text, t_atom_long size, const char *from) {
  // Without a buffer or with a size of 0 nothing is written. Otherwise the result always ends in a
  // zero: with a size of 4, "linear" becomes "lin". A null source gives an empty text.
  if (!text || size <= 0) return;
  strncpy_zero(text, from ? from : "", (t_ptr_size)size);
}

// The offset must be that of a t_jrgba, since the attribute covers four doubles in a row. The
// default is text parsed for the attribute and is separate from the value the new method puts in
// the field, so a changed colour has to be changed in both places.
void pattrwin_box_addcolour(t_class *c, const char *name, const char *dflt, size_t offset) {
  class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, (method)0L,
                                         (method)jgraphics_attr_setrgba, 0, (t_ptr_int)offset));
  class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, "rgba");
  class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
  class_attr_addattr_parse(c, name, "default", gensym("float64"), 0, dflt);
}

static t_atom_long pattrwin_box_containersizechange(t_object *x, double width, double height,
                                                    double *newwidth, double *newheight) {
  return jdataview_containersizechange(x, width, height, newwidth, newheight, 1, 1);
}

// Both records keep the data view right after the box header.
_Static_assert(offsetof(t_pattrwin_client, dv) == offsetof(t_pattrwin_storage, dv), "the data view's place");
// The cast to the client record also holds for a storage box, but for this field only; the
// assertion above guards it. Any other field of a box of unknown class has to go through its
// layout.
static t_object *box_dv(t_object *x) { return ((t_pattrwin_client *)x)->dv; }

// This and pattrwin_box_freepatcherview form a pair: the data view is told of each patcher view
// that comes and goes. Both do nothing while the box has no data view.
static void pattrwin_box_newpatcherview(t_object *x, t_object *view) {
  if (box_dv(x)) jdataview_patchervis(box_dv(x), view);
}

static void pattrwin_box_freepatcherview(t_object *x, t_object *view) {
  if (box_dv(x)) jdataview_patcherinvis(box_dv(x), view);
}

// The row pointer handed to the data view is the t_pattritem itself, so no lookup is needed.
static void *pattrwin_box_getrowobject(t_object *x, void *row) { return row; }

// Answers the message but does nothing, so selecting a row changes neither the storage nor the
// item.
static void pattrwin_box_selected(t_object *x, t_symbol *column, void *row) {}

// The layout of a box of either class; null for any other object.
static const t_pw_layout *layout_of(t_object *x) {
  // The class pointer decides, not a class name. Before registration the globals are null, and a
  // null class has already been turned away, so an unregistered class cannot match by accident.
  t_class *c = x ? object_class(x) : NULL;
  if (!c) return NULL;
  if (c == g_pattrwin_client_class) return &g_pattrwin_client_layout;
  if (c == g_pattrwin_storage_class) return &g_pattrwin_storage_layout;
  return NULL;
}

// What the rows' code reaches of either box: its view, its storage and its waiting rebuild (all
// null for any other object).
typedef struct _pw_rows {
  t_object *dv;
  t_pattrstorage *owner;
  t_qelem *rebuild;
} t_pw_rows;

// The result is a snapshot taken at the time of the call: a later change of the box's storage does
// not show in it. Callers therefore take a fresh one each time they run.
static t_pw_rows rows_of(t_object *x) {
  t_pw_rows r = {NULL, NULL, NULL};
  const t_pw_layout *l = layout_of(x);
  if (!l) return r;
  const char *p = (const char *)x;
  r.dv = box_dv(x);
  // The two records keep these pointers at different places, so they are copied out of the raw
  // bytes at the offsets the class's layout gives.
  memcpy(&r.owner, p + l->owner, sizeof r.owner);
  memcpy(&r.rebuild, p + l->rebuild, sizeof r.rebuild);
  return r;
}

t_class *pattrwin_box_class(const char *name, method newfn, method freefn, size_t size, const t_pw_layout *layout) {
  t_class *c = class_new(name, newfn, freefn, (t_atom_long)size, (method)0L, A_GIMME, 0);
  if (!c) return NULL;
  // With this flag the new method gets the box's dictionary among its atoms, which is what
  // pattrwin_box_new looks for first.
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, JBOX_COLOR);
  // The flags block setting only: the box creates and frees this object itself, and a pointer set
  // from outside would break that ownership. Reading the attribute stays possible.
  class_addattr(c, attr_offset_new("dv", gensym("object"), ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER, (method)0L,
                                   (method)0L, (t_ptr_int)offsetof(t_pattrwin_client, dv)));
  // Unlike "dv", this field lies at a different offset in each record, so the offset comes from
  // the layout.
  class_addattr(
      c, attr_offset_new("rowheight", gensym("float64"), 0, (method)0L, (method)0L, (t_ptr_int)layout->rowheight));
  class_attr_addattr_parse(c, "rowheight", "default", gensym("float64"), 0, "18");
  // These methods take raw C pointers and doubles, hence A_CANT, which keeps them from being
  // called by an ordinary message in a patcher.
  class_addmethod(c, (method)pattrwin_box_newpatcherview, "newpatcherview", A_CANT, 0);
  class_addmethod(c, (method)pattrwin_box_freepatcherview, "freepatcherview", A_CANT, 0);
  class_addmethod(c, (method)pattrwin_box_containersizechange, "containersizechange", A_CANT, 0);
  class_addmethod(c, (method)pattrwin_box_getrowobject, "getrowobject", A_CANT, 0);
  class_addmethod(c, (method)pattrwin_box_selected, "selected", A_CANT, 0);
  return c;
}

// Finishes a class begun by pattrwin_box_class. The global is written last, so layout_of knows the
// class only once all its methods are in and it is registered.
void pattrwin_box_register(t_class *c, const t_pw_method *methods, t_class **global) {
  for (const t_pw_method *m = methods; m->name; ++m) class_addmethod(c, m->fn, m->name, A_CANT, 0);
  class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
  class_register(CLASS_BOX, c);
  *global = c;
}

t_object *pattrwin_box_new(t_class *c, t_atom_long argc, t_atom *argv, t_dictionary **d) {
  *d = object_dictionaryarg(argc, argv);
  // Tested before the allocation, so there is nothing to release on this path.
  if (!*d) return NULL;
  t_object *x = (t_object *)object_alloc(c);
  if (!x) return NULL;
  t_jbox *box = (t_jbox *)x;
  if (jbox_new(box, JBOX_DRAWFIRSTIN | JBOX_NOOUTLINE | JBOX_DRAWINLAST | JBOX_GROWBOTH, argc, argv) != 0) {
    object_free(x);
    return NULL;
  }
  // Messages that arrive at the box's first inlet go to the object itself.
  box->b_firstin = x;
  return x;
}

// The rebuild goes first so that it can no longer fire on a half-freed box. The data view is freed
// after the box header, so a container message that comes during jbox_free still finds a valid
// view.
void pattrwin_box_free(t_object *x) {
  t_qelem *rebuild = rows_of(x).rebuild;
  if (rebuild) qelem_free(rebuild);
  t_object *dv = box_dv(x);
  jbox_free((t_jbox *)x);
  if (dv) object_free(dv);
  ((t_pattrwin_client *)x)->dv = NULL;
}

t_atom_long pattrwin_iscontainer(t_pattritem *item) { return item->children || item->isautopattr; }

void pattrwin_nametext(t_pattrstorage *owner, t_pattritem *item, char *text, t_atom_long size) {
  // Flat mode drops the container rows, so the short name alone would no longer tell where a
  // client lives; the long name does.
  t_symbol *name = owner && owner->flat ? item->longname : item->name;
  const char *shown = name ? name->s_name : "";
  // The alias is looked up by long name in both modes, so an item without a long name never shows
  // one. A name "freq" with the alias "cutoff" reads "freq (cutoff)".
  t_symbol *alias = owner && item->longname ? pattrstorage_alias_lookup(owner, item->longname) : NULL;
  if (alias) {
    // The text may be cut twice: to 255 characters here, then to the caller's size.
    char both[PW_TEXTMAX];
    snprintf(both, sizeof both, "%s (%s)", shown, alias->s_name);
    pattrwin_copytext(text, size, both);
  } else {
    pattrwin_copytext(text, size, shown);
  }
}

// Room for one more row; 0, or -4 when the array cannot grow.
static t_yol_err rows_reserve(t_atom_long count, void ***rows) {
  // The capacity is worked out from the size of the block, so only the count travels with the
  // array. With 8-byte pointers a block of 1024 bytes holds 128 rows; the call with a count of 128
  // grows it to 256.
  const t_atom_long capacity = *rows ? (t_atom_long)(sysmem_ptrsize(*rows) / sizeof(void *)) : 0;
  if (count < capacity) return 0;
  const t_ptr_size bytes = (t_ptr_size)(capacity + PW_ROWSTEP) * sizeof(void *);
  void **grown = *rows ? (void **)sysmem_resizeptr(*rows, bytes) : (void **)sysmem_newptr(bytes);
  // *rows is left as it was, so the caller keeps the rows gathered so far and still has the block
  // to free.
  if (!grown) return -4;
  *rows = grown;
  return 0;
}

static t_yol_err rows_add(t_pattritem *item, t_atom_long *count, void ***rows) {
  if (rows_reserve(*count, rows) != 0) return -4;
  (*rows)[(*count)++] = item;
  return 0;
}

typedef struct _pw_gather {
  t_atom_long flags;
  t_atom_long *count;
  void ***rows;
} t_pw_gather;

// Handles one item and, through pattrwin_get_rows_for_insertion, everything below it. A nonzero
// result stops the walk at every level, which is how a failed allocation travels up to the first
// caller.
static t_ptr_int gather_one(void *element, void *arg) {
  t_pattritem *item = (t_pattritem *)element;
  t_pw_gather *g = (t_pw_gather *)arg;
  // An item whose client went is left out together with its children.
  if (!item || !item->obj) return 0;
  // The top item gets no row of its own; its children are gathered in its place.
  if (item->name == g_pattr.top && item->children)
    return pattrwin_get_rows_for_insertion(item->children, g->flags, g->count, g->rows) != 0;
  // An item without children is a row whatever the flags say.
  if (!item->children) return rows_add(item, g->count, g->rows) != 0;
  // The two kinds of container follow different bits. With flags 1 (flat, autopattr rows hidden)
  // neither kind gets a row; with flags 0 only ordinary containers do; with flags 3 only autopattr
  // items do. Their children are gathered in every case.
  const int shown = item->isautopattr ? (g->flags & 2) != 0 : (g->flags & 1) == 0;
  // The container goes in before its children, so the rows come out in tree order and the
  // indentation of the names reads correctly.
  if (shown && rows_add(item, g->count, g->rows) != 0) return 1;
  return pattrwin_get_rows_for_insertion(item->children, g->flags, g->count, g->rows) != 0;
}

t_yol_err pattrwin_get_rows_for_insertion(t_linklist *list, t_atom_long flags, t_atom_long *count,
                                          void ***rows) {
  if (!list) return 0;
  // Sorts the storage's own list in place. As the function is entered again for each list of
  // children, each level is sorted within itself before its rows are taken.
  pattrstorage_sort_items(list);
  t_pw_gather g = {flags, count, rows};
  return linklist_funall_break(list, gather_one, &g) ? -4 : 0;
}

// Whether a forgotten item (one whose client went) is a row of the view, at any depth.
static t_ptr_int forgotten_row(void *element, void *dv) {
  t_pattritem *item = (t_pattritem *)element;
  if (!item) return 0;
  // A missing client alone is not enough: the item must also still be known to the view, which
  // answers a negative id for a pointer that is not a row.
  if (!item->obj && jdataview_row2id((t_object *)dv, item) >= 0) return 1;
  return item->children ? linklist_funall_break(item->children, forgotten_row, dv) : 0;
}

// Only adds; it does not clear what the view already holds. The pointer array lives just for this
// call, but the items in it become the rows and must stay alive as long as the view shows them.
void pattrwin_addrows(t_object *dv, t_pattrstorage *owner) {
  if (!dv || !owner) return;
  t_linklist *list = pattrstorage_getitemlist(owner);
  if (!list) return;
  t_atom_long count = 0;
  void **rows = NULL;
  const t_atom_long flags = (owner->flat ? 1 : 0) | (owner->autopattr_vis ? 2 : 0);
  // The result is not needed: after a failed allocation the rows gathered up to then are still
  // shown.
  pattrwin_get_rows_for_insertion(list, flags, &count, &rows);
  if (count > 0) jdataview_addrows(dv, count, rows);
  if (rows) sysmem_freeptr(rows);
}

t_atom_long pattrwin_getcellindentlevel(t_pattritem *item) {
  const char sep = pattrstorage_separator()[0];
  const char *s = item->longname ? item->longname->s_name : "";
  t_atom_long runs = 0;
  for (const char *p = s; *p; ++p)
    if (*p == sep && (p == s || p[-1] != sep)) ++runs;
  if (runs && item->attr && item->attr->s_name[0]) --runs;
  return runs;
}

void pattrwin_columnclue(const t_pw_clue *table, t_object *col, char **title, char **text) {
  t_symbol *name = col ? jcolumn_getname(col) : NULL;
  if (!name || !title || !text) return;
  for (const t_pw_clue *c = table; c->name; ++c) {
    // An entry with an empty name matches any column, so such an entry has to stand last before
    // the end of the table. When nothing matches, title and text keep the values they came with.
    if (!strcmp(c->name, name->s_name) || !c->name[0]) {
      *title = (char *)c->title;
      *text = (char *)c->text;
      return;
    }
  }
}

// For an object that is neither box, or a box without a data view, the column count is 0 and
// nothing happens.
void pattrwin_box_setsortable(t_object *x, t_atom_long flag) {
  t_object *dv = rows_of(x).dv;
  const t_atom_long n = dv ? jdataview_getnumcolumns(dv) : 0;
  for (t_atom_long i = 0; i < n; ++i) {
    t_object *col = jdataview_getnthcolumn(dv, i);
    if (!col || jcolumn_getname(col) == g_pw.interp_arg) continue;
    jcolumn_setsortable(col, flag);
    jcolumn_update(col, g_pw.columnnamechanged);
  }
}

void pattrwin_box_addsomerows(t_object *x) {
  const t_pw_rows r = rows_of(x);
  pattrwin_addrows(r.dv, r.owner);
}

// The flag sets only whether the columns can be sorted. Which rows appear follows owner->flat,
// read in pattrwin_addrows, so the storage's mode must be changed before this call.
void pattrwin_box_flat(t_object *x, t_atom_long flag) {
  const t_pw_rows r = rows_of(x);
  if (!r.dv) return;
  // The rows are made right now, so a rebuild still waiting would only repeat the work.
  if (r.rebuild) qelem_unset(r.rebuild);
  // Must come before the adding: pattrwin_addrows would otherwise put the new rows next to the old
  // ones.
  jdataview_clear(r.dv);
  pattrwin_addrows(r.dv, r.owner);
  pattrwin_box_setsortable(x, flag);
}

// Also the function of the box's qelem. Without a storage the view ends up empty and its columns
// unsortable.
void pattrwin_box_rebuild(t_object *x) {
  const t_pw_rows r = rows_of(x);
  pattrwin_box_flat(x, r.owner ? r.owner->flat : 0);
}

// The deferred update: a repaint of the item's cell (column set) or row. Without an item the rows
// are made again: at once while a row is an item whose client went, which may be freed before
// long; otherwise once on the next main pass, however many rebuilds were asked meanwhile (a
// harvest asks once per client).
static void pattrwin_box_doupdate(t_object *x, t_symbol *column, t_atom_long argc, t_atom *argv) {
  // Read here and not in pattrwin_box_update, so the view and storage are those of the moment the
  // deferred call runs.
  const t_pw_rows r = rows_of(x);
  if (argc < 1 || !argv || !r.dv) return;
  // A null object in the atom is the request to make all rows again; the column is then ignored.
  t_pattritem *item = (t_pattritem *)atom_getobj(argv);
  if (item && column) {
    jdataview_redrawcell(r.dv, column, item);
    return;
  }
  if (item) {
    jdataview_redrawrow(r.dv, item);
    return;
  }
  t_linklist *list = r.owner ? pattrstorage_getitemlist(r.owner) : NULL;
  // A box without a qelem has nothing to wait on and rebuilds at once as well.
  if (r.rebuild && !(list && linklist_funall_break(list, forgotten_row, r.dv)))
    qelem_set(r.rebuild);
  else
    pattrwin_box_rebuild(x);
}

void pattrwin_box_update(t_object *x, t_symbol *column, t_pattritem *item) {
  if (!x) return;
  t_atom a;
  atom_setobj(&a, item);
  // The atom is a local variable, which is fine because defer copies its arguments before it
  // returns. A call already on the main thread runs at once.
  defer(x, (method)pattrwin_box_doupdate, column, 1, &a);
}

// ---- Interpolation modes ------------------------------------------------------------------------

static const char *const s_interp_text[7] = {
    "none", "linear", "threshold", "inverted threshold", "power curve", "exponential curve", "table"};
// The menu's items: modes 0, 1, 2, 3, 5 and 6 (power curve is not offered).
static const t_atom_long s_menu_mode[6] = {0, 1, 2, 3, 5, 6};

// Any mode outside 0 to 6 reads as "none". Mode 4 has its text here although the menu does not
// offer it.
const char *pattrwin_client_interp2text(t_atom_long mode) {
  return mode >= 0 && mode <= 6 ? s_interp_text[mode] : s_interp_text[0];
}

// Turns a mode into its place in the menu, the reverse of what pattrwin_client_interp_setvalue
// does: mode 5 is item 4 and mode 6 is item 5. A mode the menu lacks gives 0.
static t_atom_long interp2index(t_atom_long mode) {
  for (t_atom_long i = 0; i < 6; ++i)
    if (s_menu_mode[i] == mode) return i;
  return 0;
}

// ---- Cells --------------------------------------------------------------------------------------

static t_pattritem *item_of(void *row) { return (t_pattritem *)row; }

// Flat mode shows an autopattr's row as plain cells.
static int plain_row(t_pattrstorage *owner, t_pattritem *item) {
  return owner && owner->flat && item->isautopattr;
}

void pattrwin_atomstext(t_atom_long ac, t_atom *av, char *text, t_atom_long size) {
  if (ac <= 0 || !av || !text || size <= 0) return;
  char buf[PW_TEXTMAX];
  char *p = buf;
  // atom_gettext writes into a given buffer when the pointer is not null, so nothing is allocated
  // and nothing has to be freed here.
  t_ptr_size bufsize = sizeof buf;
  buf[0] = 0;
  if (atom_gettext(ac, av, &bufsize, &p, 0) == 0) pattrwin_copytext(text, size, buf);
}

// A cell with nothing to show leaves the text untouched. The order of the tests matters: name and
// priority come before the container test because containers show them too, while the columns
// after it belong to real clients only.
static void pattrwin_client_getcelltext(t_pattrwin_client *x, t_symbol *column, void *row, char *text,
                                        t_atom_long size) {
  t_pattritem *item = item_of(row);
  if (!item || !text || size <= 0) return;
  char buf[64];
  const int container = pattrwin_iscontainer(item) != 0;
  if (column == g_pw.name) {
    pattrwin_nametext(x->owner, item, text, size);
  } else if (column == g_pw.priority) {
    // A container shows its priority only when one was set: 0 stays blank, 3 reads "3".
    if (container && item->priority == 0) return;
    snprintf(buf, sizeof buf, "%ld", (long)item->priority);
    pattrwin_copytext(text, size, buf);
  } else if (container) {
    return;
  } else if (column == g_pw.interp) {
    pattrwin_copytext(text, size, pattrwin_client_interp2text(item->interp));
  } else if (column == g_pw.interp_arg) {
    // The argument's meaning follows the mode: a table name for 6, nothing for 0 and 1, otherwise
    // the number with two decimals, so 0.5 reads "0.50".
    if (item->interp == 6) {
      pattrwin_copytext(text, size, item->interp_table ? item->interp_table->s_name : "");
    } else if (item->interp != 0 && item->interp != 1) {
      snprintf(buf, sizeof buf, "%.2f", (double)item->interp_arg);
      pattrwin_copytext(text, size, buf);
    }
  } else if (column == g_pw.data) {
    pattrwin_atomstext(item->ac, item->av, text, size);
  }
}

void pattrwin_getatoms(t_atom_long ac, const t_atom *from, t_atom_long *count, t_atom *av) {
  const t_atom_long room = *count > 0 ? *count : 0;
  // On entry *count is the room, on return the number copied: 5 atoms into a room of 3 give 3. A
  // negative room counts as 0, and a null source or an empty list gives 0.
  const t_atom_long n = from && ac > 0 ? (ac < room ? ac : room) : 0;
  if (n > 0) memcpy(av, from, (size_t)n * sizeof(t_atom));
  *count = n;
}

static void pattrwin_client_getcellvalue(t_pattrwin_client *x, t_symbol *column, void *row,
                                         t_atom_long *count, t_atom *av) {
  t_pattritem *item = item_of(row);
  if (!item || !count || !av) return;
  const int container = pattrwin_iscontainer(item) != 0;
  t_atom a;
  if (column == g_pw.active) {
    atom_setlong(&a, item->active);
  } else if (column == g_pw.priority) {
    atom_setlong(&a, item->priority);
  } else if (column == g_pw.interp) {
    // A container has no interpolation mode, so it gets an index beyond the six menu items instead
    // of 0, which would read as "none".
    atom_setlong(&a, container ? PW_NOMENUITEM : interp2index(item->interp));
  } else if (container) {
    return;
  } else if (column == g_pw.interp_arg) {
    // The type of the atom changes with the mode, a symbol for a table and a float otherwise, the
    // same split as in the cell's text.
    if (item->interp == 6)
      atom_setsym(&a, item->interp_table ? item->interp_table : g_pattr.empty);
    else
      atom_setfloat(&a, item->interp_arg);
  } else if (column == g_pw.data) {
    pattrwin_getatoms(item->ac, item->av, count, av);
    return;
  } else {
    return;
  }
  // Goes through the shared copy so that a caller with no room gets a count of 0 instead of a
  // write past its array.
  pattrwin_getatoms(1, &a, count, av);
}

// The interpolation menu: the six offered modes, all enabled. The count on entry is the room of
// the atom array.
static void pattrwin_client_getcellmenu(t_pattrwin_client *x, t_symbol *column, void *row, t_atom_long *count,
                                        t_atom *av, char **enabled) {
  if (!count || !av || !enabled) return;
  // With a room of 4 only the first four modes are listed. The order must stay that of
  // s_menu_mode, since an edit comes back as an index into it.
  const t_atom_long n = *count < 6 ? (*count > 0 ? *count : 0) : 6;
  for (t_atom_long i = 0; i < n; ++i) atom_setsym(av + i, gensym(s_interp_text[s_menu_mode[i]]));
  *count = n;
  *enabled = n ? (char *)sysmem_newptr((t_ptr_size)n) : NULL;
  if (*enabled) memset(*enabled, 1, (size_t)n);
}

static t_atom_long pattrwin_client_getcellindentlevel(t_pattrwin_client *x, t_symbol *column, void *row) {
  t_pattritem *item = item_of(row);
  if (!item || !x->owner || x->owner->flat || column != g_pw.name) return 0;
  // While autopattr rows are shown, a client that came from an autopattr sits one level deeper: 2
  // runs in its long name give an indentation of 3.
  return pattrwin_getcellindentlevel(item) + (x->owner->autopattr_vis && item->fromautopattr ? 1 : 0);
}

static const t_pw_clue s_client_clues[] = {
    {"active", "Active", "Sets the 'active' state for client objects."},
    {"name", "Name", "Name of client objects."},
    {"interp", "Interpolation Mode", "Interpolation mode of client objects."},
    {"interp_arg", "Interpolation Extra Data", "Additional data used by some interpolation modes."},
    {"priority", "Priority",
     "Recall priority of client objects. At any particular hierarchical level of the patcher, clients with "
     "lower "
     "priority values are recalled before those with higher."},
    {"data", "Client Data", "Current value of the client object."},
    {NULL, NULL, NULL}};

static void pattrwin_client_columnclue(t_pattrwin_client *x, t_object *col, t_atom_long kind, char **title,
                                       char **text, char *flag) {
  pattrwin_columnclue(s_client_clues, col, title, text);
}

// ---- Editing components and edits ---------------------------------------------------------------

void pattrwin_box_checkbox(t_object *x, t_symbol *column, void *row, t_atom_long *kind,
                           t_atom_long *options) {
  *kind = JCOLUMN_COMPONENT_CHECKBOX;
  *options = 0;
}

// A component for the row, or the plain cell of an autopattr row in flat mode.
static void component(t_pattrwin_client *x, void *row, t_atom_long *kind, t_atom_long *options,
                      t_atom_long want, t_atom_long wantoptions) {
  // The options are not written for a plain cell, only the kind.
  if (item_of(row) && plain_row(x->owner, item_of(row))) {
    *kind = JCOLUMN_COMPONENT_NONE;
    return;
  }
  *kind = want;
  *options = wantoptions;
}

static void pattrwin_client_text_rowcomponent(t_pattrwin_client *x, t_symbol *column, void *row,
                                              t_atom_long *kind, t_atom_long *options) {
  component(x, row, kind, options, JCOLUMN_COMPONENT_LABEL, 0);
}

static void pattrwin_client_interp_rowcomponent(t_pattrwin_client *x, t_symbol *column, void *row,
                                                t_atom_long *kind, t_atom_long *options) {
  component(x, row, kind, options, JCOLUMN_COMPONENT_MENU, 1);
}

void pattrwin_send_setting(t_pattrstorage *owner,
                           void (*fn)(t_pattrstorage *, t_symbol *, t_atom_long, t_atom *), t_symbol *s,
                           t_pattritem *item, t_atom_long argc, t_atom *argv) {
  // The storage finds its client by long name, so an item without one cannot be addressed and the
  // edit is dropped.
  if (!owner || !item || !item->longname) return;
  t_atom av[2];
  atom_setsym(av, item->longname);
  // The first atom is read as an integer, so an edit of 2.7 arrives as 2.
  atom_setlong(av + 1, argc > 0 && argv ? atom_getlong(argv) : 0);
  fn(owner, s, 2, av);
}

static void pattrwin_client_active_setvalue(t_pattrwin_client *x, t_symbol *column, void *row,
                                            t_atom_long argc, t_atom *argv) {
  pattrwin_send_setting(x->owner, pattrstorage_active, g_pw.active, item_of(row), argc, argv);
}

static void pattrwin_client_priority_setvalue(t_pattrwin_client *x, t_symbol *column, void *row,
                                              t_atom_long argc, t_atom *argv) {
  pattrwin_send_setting(x->owner, pattrstorage_priority, g_pw.priority, item_of(row), argc, argv);
}

static void pattrwin_client_interp_setvalue(t_pattrwin_client *x, t_symbol *column, void *row,
                                            t_atom_long argc, t_atom *argv) {
  t_pattritem *item = item_of(row);
  if (!item) return;
  // The menu gives an index, not a mode: index 4 stores mode 5. An index outside the menu stores
  // 0, "none".
  const t_atom_long index = argc > 0 && argv ? atom_getlong(argv) : 0;
  item->interp = (char)(index >= 0 && index < 6 ? s_menu_mode[index] : 0);
  // The neighbouring cell shows a number, a table name or nothing depending on the mode, so it has
  // to be painted again along with this change.
  jdataview_redrawcell(x->dv, g_pw.interp_arg, item);
}

static void pattrwin_client_interp_arg_setvalue(t_pattrwin_client *x, t_symbol *column, void *row,
                                                t_atom_long argc, t_atom *argv) {
  t_pattritem *item = item_of(row);
  if (!item) return;
  const int given = argc > 0 && argv;
  // The mode picks the field that is written and the other one keeps its value, so switching
  // between a curve and a table loses neither. In modes 0 and 1 the edit changes nothing, and the
  // redraw below restores the cell.
  if (item->interp >= 2 && item->interp <= 5)
    item->interp_arg = given ? (float)atom_getfloat(argv) : 0.f;
  else if (item->interp == 6)
    item->interp_table = given && argv->a_type == A_SYM ? atom_getsym(argv) : g_pattr.empty;
  jdataview_redrawcell(x->dv, column, item);
}

// The value goes to the client as a message named after it would take it, but straight to the
// client: as a message, a client whose name begins with "get" would be read instead.
static void pattrwin_client_data_setvalue(t_pattrwin_client *x, t_symbol *column, void *row, t_atom_long argc,
                                          t_atom *argv) {
  t_pattritem *item = item_of(row);
  t_pattrstorage *owner = x->owner;
  // An item can still be a row after its client went, hence the test of obj. An empty edit is
  // ignored here, where the other columns fall back to a default.
  if (item && owner && item->obj && argc > 0 && argv)
    pattrstorage_setvalue_byname(owner, item->obj, item->attr, argc, argv);
}

// Only stores the pointer; no rows are added. Until it is called the box has no storage and the
// functions that make rows find nothing to add.
static void pattrwin_client_setpsto(t_pattrwin_client *x, t_pattrstorage *owner) { x->owner = owner; }

// ---- Life ---------------------------------------------------------------------------------------

static t_object *add_column(t_object *dv, t_symbol *name, const char *label, double indent,
                            t_symbol *component, t_symbol *value) {
  // The component and value arguments are names of messages that the view sends to its client, the
  // box, so each must also be a method name in the box's class. Zero or null arguments leave the
  // column's setting alone.
  t_object *col = jdataview_addcolumn(dv, name, NULL, 1);
  if (!col) return NULL;
  jcolumn_setlabel(col, gensym(label));
  if (indent > 0) jcolumn_setindentspacing(col, indent);
  if (component) jcolumn_setrowcomponentmsg(col, component);
  if (value) jcolumn_setvaluemsg(col, value, NULL, NULL);
  return col;
}

t_object *pattrwin_box_newdataview(t_object *box, t_jrgba *select, double rowheight) {
  t_object *dv = jdataview_new();
  if (!dv) return NULL;
  // Set before any column is added, as the columns' messages are meant for this client.
  jdataview_setclient(dv, box);
  jdataview_setautosizeright(dv, 1);
  jdataview_setautosizebottom(dv, 1);
  jdataview_setselectcolor(dv, select);
  // The view takes whole pixels: a row height of 18.5 becomes 18.
  jdataview_setheight(dv, (t_atom_long)rowheight);
  jdataview_setcolumnheadercluemsg(dv, gensym("columnclue"));
  t_object *col =
      add_column(dv, g_pw.active, "", 15, gensym("active_rowcomponent"), gensym("active_setvalue"));
  if (col) {
    // Equal minimum and maximum keep the check box column at a fixed width.
    jcolumn_setwidth(col, 20);
    jcolumn_setminwidth(col, 20);
    jcolumn_setmaxwidth(col, 20);
  }
  // Has neither a component nor a value message, so names cannot be edited from the table.
  col = add_column(dv, g_pw.name, "Name", 15, NULL, NULL);
  if (col) {
    jcolumn_setwidth(col, 120);
    jcolumn_setmaxwidth(col, 768);
  }
  return dv;
}

static void pattrwin_client_initdataview(t_pattrwin_client *x) {
  t_object *dv = pattrwin_box_newdataview((t_object *)x, &x->frgba2, x->rowheight);
  // Stored even when null; the code that uses the view later tests for that.
  x->dv = dv;
  if (!dv) return;
  // The view gets the addresses of the box's own fields, so this has to run after the colours have
  // their final values.
  jdataview_setrowcolor1(dv, &x->brgba);
  jdataview_setrowcolor2(dv, &x->frgba);
  add_column(dv, g_pw.priority, "Priority", 0, gensym("priority_rowcomponent"), gensym("priority_setvalue"));
  add_column(dv, g_pw.interp, "Interp", 0, gensym("interp_rowcomponent"), gensym("interp_setvalue"));
  t_object *col = add_column(dv, g_pw.interp_arg, "", 0, gensym("interp_arg_rowcomponent"),
                             gensym("interp_arg_setvalue"));
  if (col) jcolumn_setsortable(col, 0);  // never sorted by
  col = add_column(dv, g_pw.data, "Data", 0, gensym("data_rowcomponent"), gensym("data_setvalue"));
  if (col) jcolumn_setmaxwidth(col, -1);
  jdataview_setautosizerightcolumn(dv, 1);
}

static void *pattrwin_client_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = NULL;
  t_pattrwin_client *x = (t_pattrwin_client *)pattrwin_box_new(g_pattrwin_client_class, argc, argv, &d);
  if (!x) return NULL;
  // Defaults first, then the dictionary below replaces those the patcher text gives. The other way
  // round, saved colours and row height would be lost.
  x->brgba = (t_jrgba){1., 1., 1., 1.};
  x->frgba = (t_jrgba){0.95, 0.95, 0.95, 1.};
  x->frgba2 = (t_jrgba){0.65, 0.67, 0.75, 1.};
  x->rowheight = 18;
  attr_dictionary_process(x, d);
  x->rebuild = qelem_new(x, (method)pattrwin_box_rebuild);
  // Comes after the attributes because it hands the row height and colours to the view.
  pattrwin_client_initdataview(x);
  // Stands last because it declares the box complete; from then on it may be drawn and sent
  // messages.
  jbox_ready(&x->box);
  return x;
}

static void pattrwin_client_free(t_pattrwin_client *x) {
  // The storage is not the box's to free. Clearing the pointer first means that anything still
  // reaching the rows during the freeing finds no storage to read.
  x->owner = NULL;
  pattrwin_box_free((t_object *)x);
}

// Filled by position, so the order must be that of t_pw_layout. Swapping two entries would compile
// without complaint, and rows_of would then read the wrong bytes as pointers.
const t_pw_layout g_pattrwin_client_layout = {offsetof(t_pattrwin_client, rowheight),
                                              offsetof(t_pattrwin_client, owner), offsetof(t_pattrwin_client, rebuild)};

void pattrwin_client_init(void) {
  t_class *c = pattrwin_box_class("pattrwin_client", (method)pattrwin_client_new, (method)pattrwin_client_free,
                                  sizeof(t_pattrwin_client), &g_pattrwin_client_layout);
  pattrwin_box_addcolour(c, "brgba", "1. 1. 1. 1.", offsetof(t_pattrwin_client, brgba));
  pattrwin_box_addcolour(c, "frgba", "0.95 0.95 0.95 1.", offsetof(t_pattrwin_client, frgba));
  pattrwin_box_addcolour(c, "frgba2", "0.65 0.67 0.75 1.", offsetof(t_pattrwin_client, frgba2));
  // The names ending in "_rowcomponent" and "_setvalue" must match, letter for letter, those given
  // to add_column. They meet only as symbols at run time, so the compiler does not catch a
  // difference.
  static const t_pw_method methods[] = {
      {"getcelltext", (method)pattrwin_client_getcelltext},
      {"getcellmenu", (method)pattrwin_client_getcellmenu},
      {"getcellvalue", (method)pattrwin_client_getcellvalue},
      {"getcellindentlevel", (method)pattrwin_client_getcellindentlevel},
      {"columnclue", (method)pattrwin_client_columnclue},
      {"active_rowcomponent", (method)pattrwin_box_checkbox},
      {"priority_rowcomponent", (method)pattrwin_client_text_rowcomponent},
      {"interp_rowcomponent", (method)pattrwin_client_interp_rowcomponent},
      {"interp_arg_rowcomponent", (method)pattrwin_client_text_rowcomponent},
      {"data_rowcomponent", (method)pattrwin_client_text_rowcomponent},
      {"active_setvalue", (method)pattrwin_client_active_setvalue},
      {"priority_setvalue", (method)pattrwin_client_priority_setvalue},
      {"interp_setvalue", (method)pattrwin_client_interp_setvalue},
      {"interp_arg_setvalue", (method)pattrwin_client_interp_arg_setvalue},
      {"data_setvalue", (method)pattrwin_client_data_setvalue},
      {"setpsto", (method)pattrwin_client_setpsto},
      {NULL, NULL}};
  pattrwin_box_register(c, methods, &g_pattrwin_client_class);
}
