// The columns of a data view: adding, deleting and finding them, and their settings.
#include "dataview/dataview_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"

using namespace dataview;

namespace {

// Keeps the columns of a data view in step across three places: an ordered list, a table by name
// and a table by id. Adding goes through add() and looking up by name through named(), while
// deletion takes a column out of the list and tables and parks it in a list of deleted columns.
// The generated setters pass through set_col, which stores a value and, where a notification name
// is given, tells the view's components of a change by way of jcolumn_update.
t_class *s_jcolumn_class = nullptr;
// Starts at 1, which leaves 0 free: jdataview_getnthcolumn reads an id of 0 as no column. The
// number only goes up, so the id of a deleted column is not given out again.
t_atom_long s_nextid = 1;  // column ids count across every data view of the process

// The number itself becomes the key pointer, so id 7 is the address 7. It must not be read as a
// symbol.
t_symbol *id_key(t_atom_long id) { return reinterpret_cast<t_symbol *>(static_cast<t_ptr_int>(id)); }

t_object *add(t_object *dv, t_symbol *colname, t_symbol *insertbefore, bool hidden) {
  if (!dv) return nullptr;
  t_jdataview *x = dv_of(dv);
  t_jcolumn *col = jcolumn_new();
  if (!col) return nullptr;
  col->c_dataview = x;
  if (colname) col->c_name = colname;
  col->c_insertbefore = insertbefore;
  t_jcolumn *before = named(x, insertbefore);
  // A null or unknown insertbefore makes named() answer null, and the column goes to the end. A
  // failed insert ends there as well.
  if (!before || !linklist_insertbeforeobjptr(x->d_columns, col, before)) linklist_append(x->d_columns, col);
  if (col->c_name) hashtab_store(x->d_colname, col->c_name, reinterpret_cast<t_object *>(col));
  hashtab_store(x->d_colid, id_key(col->c_id), reinterpret_cast<t_object *>(col));
  // Set before the notification, so components told of "columnadded_hidden" already find the flag.
  if (hidden) col->c_hidden = 1;
  jdataview_notifycomponents(dv, gensym(hidden ? "columnadded_hidden" : "columnadded"), col);
  // Raised only after the components have been told: while a fifth column is being announced,
  // jdataview_getnumcolumns still answers 4.
  x->d_numcols++;
  return reinterpret_cast<t_object *>(col);
}

// Stores the value and tells the views under the name, only when it changed.
template <typename T>
void set_col(t_object *col, T t_jcolumn::*field, T value, const char *name) {
  if (!col) return;
  t_jcolumn *c = col_of(col);
  // An equal value ends here: width 50 on a new column sends nothing, width 60 sends
  // "columnwidthchanged". The store comes before the update so that components read the new value.
  if (c->*field == value) return;
  c->*field = value;
  if (name) jcolumn_update(col, gensym(name));
}

}  // namespace

namespace dataview {

t_jcolumn *named(t_jdataview *x, t_symbol *colname) {
  t_object *col = nullptr;
  // hashtab_lookup answers nonzero when the key is missing, so null stands for a miss as well as
  // for a null view or name.
  if (!x || !colname || !x->d_colname || hashtab_lookup(x->d_colname, colname, &col)) return nullptr;
  return col_of(col);
}

}  // namespace dataview

YOL_BEGIN_C

void jcolumn_initclass(void) {
  if (s_jcolumn_class) return;
  s_jcolumn_class = class_new("jcolumn", yol_method(jcolumn_new), nullptr, sizeof(t_jcolumn), nullptr, 0);
  class_register(CLASS_NOBOX, s_jcolumn_class);
}

t_jcolumn *jcolumn_new(void) {
  // Lets a column be made before jcolumn_initclass has been called.
  if (!s_jcolumn_class) jcolumn_initclass();
  auto *x = static_cast<t_jcolumn *>(object_alloc(s_jcolumn_class));
  if (!x) return nullptr;
  x->c_name = gensym("");
  x->c_id = s_nextid++;
  x->c_width = 50;
  x->c_maxwidth = 100;
  x->c_minwidth = 50;
  x->c_label = gensym("");
  x->c_sortable = 1;
  x->c_sortdirection = 1;
  x->c_draggable = 1;
  return x;
}

// The last argument is ignored, here and in the hidden variant.
t_object *jdataview_addcolumn(t_object *dv, t_symbol *colname, t_symbol *insertbefore, t_atom_long) {
  return add(dv, colname, insertbefore, false);
}

t_object *jdataview_addcolumn_hidden(t_object *dv, t_symbol *colname, t_symbol *insertbefore, t_atom_long) {
  return add(dv, colname, insertbefore, true);
}

void jdataview_deletecolumn(t_object *dv, t_object *col) {
  if (!dv || !col) return;
  t_jdataview *x = dv_of(dv);
  t_jcolumn *c = col_of(col);
  // A column of another view, or one already deleted, is not in the list and gives a negative
  // index, so deleting twice has no effect.
  if (linklist_objptr2index(x->d_columns, c) < 0) return;
  // Sent first, while the column is still in the list and the id table, so a component can still
  // look it up by id.
  jdataview_notifycomponents(dv, gensym("columndeleted"), c);
  // Chucking removes the column from the list without freeing it, so it can move on to
  // d_deletedcolumns.
  linklist_chuckobject(x->d_columns, c);
  linklist_append(x->d_deletedcolumns, c);
  c->c_dataview = nullptr;  // its setters tell no view of a column the views no longer show
  x->d_numcols--;
  // Another column of the same name may hold the table entry, which must then stay. Ids are
  // unique, so the id table needs no such test.
  if (named(x, c->c_name) == c) hashtab_chuckkey(x->d_colname, c->c_name);
  hashtab_chuckkey(x->d_colid, id_key(c->c_id));
  // The view must not keep pointing at a column that has left its list.
  if (x->d_searchcolumn == c) x->d_searchcolumn = nullptr;
  if (x->d_returnkeycolumn == c) x->d_returnkeycolumn = nullptr;
}

void jdataview_colname_delete(t_object *dv, t_symbol *colname) {
  if (!dv) return;
  if (t_jcolumn *c = named(dv_of(dv), colname))
    jdataview_deletecolumn(dv, reinterpret_cast<t_object *>(c));
  else
    error("jdataview: no column %s to delete", colname ? colname->s_name : "");
}

t_object *jdataview_getnamedcolumn(t_object *dv, t_symbol *colname) {
  return reinterpret_cast<t_object *>(named(dv_of(dv), colname));
}

t_object *jdataview_id2column(t_object *dv, t_atom_long colid) {
  t_object *col = nullptr;
  if (!dv || hashtab_lookup(dv_of(dv)->d_colid, id_key(colid), &col)) return nullptr;
  return col;
}

t_object *jdataview_getnthcolumn(t_object *dv, t_atom_long n) {
  if (!dv) return nullptr;
  // The first component is asked before the list, so its own order of columns wins over that of
  // d_columns. Without a component, or with an id of 0 or one not in the table, the list order
  // decides.
  if (yol::DataViewComponentBase *c = first_component(dv_of(dv)))
    if (t_atom_long id = c->getColumnIdOfIndex(static_cast<int>(n), 0))
      if (t_object *col = jdataview_id2column(dv, id)) return col;
  return obj_of(linklist_getindex(dv_of(dv)->d_columns, n));
}

t_atom_long jdataview_getnumcolumns(t_object *dv) { return dv ? dv_of(dv)->d_numcols : 0; }

t_symbol *jdataview_id2colname(t_object *dv, t_atom_long colid) {
  t_object *col = jdataview_id2column(dv, colid);
  return col ? col_of(col)->c_name : nullptr;
}

t_atom_long jdataview_colname2id(t_object *dv, t_symbol *colname) {
  t_jcolumn *c = named(dv_of(dv), colname);
  // A miss is -1 here, whereas jdataview_id2colname answers null.
  return c ? c->c_id : -1;
}

t_atom_long jdataview_column2id(t_object *, t_object *col) { return jcolumn_getid(col); }

t_object *jdataview_addcolumnfromdictionary(t_object *, struct _dictionary *) { return nullptr; }
void jdataview_colname_setvisible(t_object *, t_symbol *, t_atom_long) {}
t_atom_long jdataview_colname_getvisible(t_object *, t_symbol *) { return 1; }

void jcolumn_update(t_object *col, t_symbol *name) {
  if (col && col_of(col)->c_dataview)
    jdataview_notifycomponents(reinterpret_cast<t_object *>(col_of(col)->c_dataview), name, col);
}

// ---- Settings ----

#define YOL_COL_GET(NAME, TYPE, FIELD) \
  TYPE jcolumn_get##NAME(t_object *col) {  \
    if (!col) return {};                   \
    return col_of(col)->FIELD;             \
  }
// These symbols are stored without a notification. The paired getter answers null for a null
// column.
#define YOL_COL_SYM(NAME, FIELD)                                                              \
  void jcolumn_set##NAME(t_object *col, t_symbol *s) { set_col(col, &t_jcolumn::FIELD, s, nullptr); } \
  YOL_COL_GET(NAME, t_symbol *, FIELD)
// The flag is narrowed to a char to match the field it is compared with, and the getter widens it
// again. A null NOTE makes the setter silent.
#define YOL_COL_FLAG(NAME, FIELD, NOTE)                                                                        \
  void jcolumn_set##NAME(t_object *col, t_atom_long way) { set_col(col, &t_jcolumn::FIELD, static_cast<char>(way), NOTE); } \
  YOL_COL_GET(NAME, t_atom_long, FIELD)
#define YOL_COL_LONG(NAME, FIELD, NOTE)                                                           \
  void jcolumn_set##NAME(t_object *col, t_atom_long v) { set_col(col, &t_jcolumn::FIELD, v, NOTE); } \
  YOL_COL_GET(NAME, t_atom_long, FIELD)

// Entries with a string notify the views, those with nullptr only store. Both width limits share
// "columnminmaxchanged", so a receiver cannot tell from the name which one moved.
YOL_COL_SYM(insertbefore, c_insertbefore)
YOL_COL_SYM(customsort, c_customsort)
YOL_COL_SYM(custompaint, c_custompaint)
YOL_COL_SYM(rowcomponentmsg, c_rowcomponentmsg)
YOL_COL_SYM(cellcluemsg, c_cellcluemsg)
YOL_COL_SYM(celltextcolormsg, c_celltextcolormsg)
YOL_COL_SYM(celltextstylemsg, c_celltextstylemsg)
YOL_COL_FLAG(numeric, c_numeric, nullptr)
YOL_COL_FLAG(overridesort, c_overridesort, nullptr)
YOL_COL_FLAG(sortable, c_sortable, "sortablechanged")
YOL_COL_FLAG(draggable, c_draggable, "draggablechanged")
YOL_COL_FLAG(hideable, c_hideable, "hideablechanged")
YOL_COL_FLAG(casesensitive, c_casesensitive, nullptr)
YOL_COL_LONG(width, c_width, "columnwidthchanged")
YOL_COL_LONG(maxwidth, c_maxwidth, "columnminmaxchanged")
YOL_COL_LONG(minwidth, c_minwidth, "columnminmaxchanged")
YOL_COL_LONG(initiallysorted, c_initiallysorted, nullptr)
YOL_COL_GET(id, t_atom_long, c_id)
YOL_COL_GET(autosize, t_atom_long, c_autosize)
YOL_COL_GET(component, t_atom_long, c_component)
YOL_COL_GET(reference, void *, c_reference)
YOL_COL_GET(indentspacing, double, c_indentspacing)
YOL_COL_GET(valuemsg, t_symbol *, c_valuemsg)
YOL_COL_GET(beginchangemsg, t_symbol *, c_beginchangemsg)
YOL_COL_GET(endchangemsg, t_symbol *, c_endchangemsg)
YOL_COL_GET(custommenu_setmsg, t_symbol *, c_custommenu_setmsg)
YOL_COL_GET(custommenu_resultmsg, t_symbol *, c_custommenu_resultmsg)
#undef YOL_COL_GET
#undef YOL_COL_SYM
#undef YOL_COL_FLAG
#undef YOL_COL_LONG

// A new name also keys the column in its data view's name table.
void jcolumn_setname(t_object *col, t_symbol *name) {
  if (!col || !name) return;
  t_jcolumn *c = col_of(col);
  t_jdataview *x = c->c_dataview;
  // The old key has to go while c_name still holds it, so c_name changes last. The table is
  // touched only if its entry for the old name is this very column.
  if (x && x->d_colname && named(x, c->c_name) == c) {
    hashtab_chuckkey(x->d_colname, c->c_name);
    hashtab_store(x->d_colname, name, col);
  }
  c->c_name = name;
}
t_symbol *jcolumn_getname(t_object *col) { return col ? col_of(col)->c_name : nullptr; }

void jcolumn_setlabel(t_object *col, t_symbol *label) { set_col(col, &t_jcolumn::c_label, label, "columnnamechanged"); }
t_symbol *jcolumn_getlabel(t_object *col) { return col ? col_of(col)->c_label : nullptr; }

void jcolumn_setdataview(t_object *col, t_object *dv) {
  // Changes the back pointer alone; entering the column in the view's list and tables is the work
  // of add().
  if (col) col_of(col)->c_dataview = dv_of(dv);
}

void jcolumn_setvisible(t_object *col, t_atom_long way) {
  if (!col) return;
  t_jcolumn *c = col_of(col);
  // c_hidden holds the opposite of the argument. Setting 1 on a visible column changes nothing and
  // sends nothing, and neither does a value such as 2.
  if ((way == 1 && c->c_hidden) || (way == 0 && !c->c_hidden)) {
    c->c_hidden = way ? 0 : 1;
    jcolumn_update(col, gensym("visibilitychanged"));
  }
}
// A null column counts as not visible.
t_atom_long jcolumn_getvisible(t_object *col) { return col && !col_of(col)->c_hidden ? 1 : 0; }

void jcolumn_setreference(t_object *col, void *ref) {
  if (col) col_of(col)->c_reference = ref;
}

void jcolumn_setcheckbox(t_object *col, t_symbol *msg) {
  if (!col) return;
  t_jcolumn *c = col_of(col);
  // Three settings change together, without a notification. A null message also clears the numeric
  // flag and a value message set earlier by jcolumn_setvaluemsg, since both functions share
  // c_valuemsg.
  c->c_valuemsg = msg;
  c->c_numeric = msg ? 1 : 0;
  c->c_component = msg ? JCOLUMN_COMPONENT_CHECKBOX : JCOLUMN_COMPONENT_NONE;
}

void jcolumn_setvaluemsg(t_object *col, t_symbol *valuemsg, t_symbol *beginmsg, t_symbol *endmsg) {
  if (!col) return;
  // Leaves c_component as it is, unlike jcolumn_setcheckbox.
  col_of(col)->c_valuemsg = valuemsg;
  col_of(col)->c_beginchangemsg = beginmsg;
  col_of(col)->c_endchangemsg = endmsg;
}

void jcolumn_setcustommenu(t_object *col, t_symbol *setmsg, t_symbol *resultmsg) {
  if (!col) return;
  // The two messages are replaced as a pair, so changing one means passing the other again.
  col_of(col)->c_custommenu_setmsg = setmsg;
  col_of(col)->c_custommenu_resultmsg = resultmsg;
}

void jcolumn_setindentspacing(t_object *col, double spacing) {
  if (col) col_of(col)->c_indentspacing = spacing;
}

YOL_END_C
