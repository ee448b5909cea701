// "fcb": a grid of numbers in a data view that can grow and whose cells are set and read by
// messages. Rows are the row numbers counted from 1 used as pointers; columns are named "c 0",
// "c 1" ... and their index is read back from the name.
#include <cstdio>
#include <cstring>

#include "dataview/demo/demo_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jdataview.h"

namespace {

// Shows a growable grid of doubles in a data view that has the box itself as its client. The data
// view asks for text and colours by column name and row reference, and cell() turns these into one
// index that serves both the values and the selection marks. Messages from a patch count rows from
// 0 and row references count from 1, so code that crosses between them adds or takes away one.
// Growing replaces the arrays before the data view is told, so a query for a new cell finds it
// inside the grid.
constexpr t_atom_long kCreationFlags = 71;

struct t_fcb {
  t_jbox b;
  t_outlet *outlet;
  t_object *dv;
  t_atom_long rows, columns;
  double *values;  // rows x columns, row-major
  // 1 for a selected cell, 0 otherwise. It is replaced together with values, so one index always
  // fits both.
  char *selected;  // rows x columns, row-major
};

t_class *s_fcb_class = nullptr;

t_object *obj(t_fcb *x) { return reinterpret_cast<t_object *>(x); }
t_atom_long num(void *row) { return dataview_demo_num(row); }
// Counting starts at 1 because row 0 would become a null pointer, which the data view's cell
// queries refuse as no row.
void *rowref(t_atom_long n) { return dataview_demo_row(n); }

// The column index of a name "c N", or -1.
t_atom_long column_of(t_symbol *name) {
  int n = -1;
  // "c 12" gives 12, while a name without a number gives -1. A negative number is passed on as it
  // is, and inside() rejects it.
  if (!name || std::sscanf(name->s_name, "c %d", &n) != 1) return -1;
  return n;
}

// Whether (row from 0, column from 0) lies in the grid; messages name cells unchecked.
bool inside(t_fcb *x, t_atom_long r, t_atom_long c) { return r >= 0 && r < x->rows && c >= 0 && c < x->columns; }
// Does no checking, so inside() has to come first. With 10 columns, row 2 and column 3 give 23.
t_atom_long at(t_fcb *x, t_atom_long r, t_atom_long c) { return r * x->columns + c; }

// The cell of a row reference and column name, or -1 outside the grid.
t_atom_long cell(t_fcb *x, void *row, t_symbol *colname) {
  const t_atom_long r = num(row) - 1, c = column_of(colname);
  return inside(x, r, c) ? at(x, r, c) : -1;
}

void add_column(t_fcb *x, t_atom_long index) {
  char name[32];
  std::snprintf(name, sizeof name, "c %ld", static_cast<long>(index));
  // The name made here is the column's only link to its index: column_of() reads it back, so both
  // must keep the same format.
  t_object *col = jdataview_addcolumn(x->dv, gensym(name), nullptr, 1);
  if (!col) return;
  jcolumn_setsortable(col, 0);
  jcolumn_sethideable(col, 0);
  jcolumn_setdraggable(col, 0);
  // Names the message that jdataview_setcellvalue sends for this column; without it an edited
  // value would not reach m_setcellvalue.
  jcolumn_setvaluemsg(col, gensym("setcellvalue"), nullptr, nullptr);
}

// New arrays of the given size with the old cells copied and the new ones 0 and unselected.
bool resize(t_fcb *x, t_atom_long rows, t_atom_long columns) {
  const auto n = static_cast<t_ptr_size>(rows * columns);
  auto *values = static_cast<double *>(sysmem_newptrclear(n * sizeof(double)));
  auto *selected = static_cast<char *>(sysmem_newptrclear(n));
  // Nothing in the box has changed yet, so a failure leaves the old grid whole and usable.
  if (!values || !selected) {
    sysmem_freeptr(values);
    sysmem_freeptr(selected);
    object_error(obj(x), "out of memory");
    return false;
  }
  for (t_atom_long r = 0; r < x->rows && r < rows; ++r)
    for (t_atom_long c = 0; c < x->columns && c < columns; ++c) {
      // The two indices differ on purpose. When a tenth column becomes an eleventh, row 1 column 0
      // moves from index 10 to 11, so a plain block copy would scramble the rows.
      values[r * columns + c] = x->values[at(x, r, c)];
      selected[r * columns + c] = x->selected[at(x, r, c)];
    }
  sysmem_freeptr(x->values);
  sysmem_freeptr(x->selected);
  x->values = values;
  x->selected = selected;
  x->rows = rows;
  x->columns = columns;
  return true;
}

// Selects the cell alone.
void select_alone(t_fcb *x, t_atom_long index) {
  std::memset(x->selected, 0, static_cast<size_t>(x->rows * x->columns));
  x->selected[index] = 1;
}

// ---- The client protocol ----

void m_getcelltext(t_fcb *x, t_symbol *colname, void *row, char *text, t_atom_long maxlen) {
  const t_atom_long i = cell(x, row, colname);
  // A cell outside the grid reads as "0.00". The data view passes on only buffers with a maxlen
  // above 0, which snprintf needs to end the string.
  std::snprintf(text, static_cast<size_t>(maxlen), "%.2f", i < 0 ? 0. : x->values[i]);
}

void m_getcellvalue(t_fcb *, t_symbol *, void *, t_atom_long *argc, t_atom *argv) {
  if (!argc || *argc < 1 || !argv) return;
  atom_setlong(argv, 0);
  *argc = 1;
}

void m_setcellvalue(t_fcb *x, t_symbol *colname, void *row, t_atom_long argc, t_atom *argv) {
  const t_atom_long i = cell(x, row, colname);
  // Only a float atom is stored; any other type, an integer included, leaves the cell as it was.
  if (i >= 0 && argc > 0 && atom_gettype(argv) == A_FLOAT) x->values[i] = atom_getfloat(argv);
}

void m_getcellcolor(t_fcb *x, t_symbol *colname, void *row, t_atom_long, t_jrgba *c) {
  const t_atom_long i = cell(x, row, colname);
  // The selection colour is drawn here, which is why fcb_new turns on the data view's custom
  // select colour.
  if (i >= 0 && x->selected[i]) {
    *c = {0.67, 0.67, 0.67, 1};
    return;
  }
  // Row references count from 1, so the first row is white and the second grey. Odd columns lose
  // some red: row reference 2 in "c 1" gets 0.7, 0.8, 0.8.
  const double grey = num(row) % 2 ? 1. : 0.8;
  *c = {grey, grey, grey, 1};
  if (column_of(colname) % 2) c->red -= 0.1;
}

void m_selected(t_fcb *x, t_symbol *colname, void *row) {
  const t_atom_long i = cell(x, row, colname);
  if (i < 0) return;
  const t_atom_long r = num(row) - 1;
  // Looks for another marked cell in the same row. This has to happen before select_alone(), which
  // wipes the marks it reads.
  bool other = false;
  for (t_atom_long c = 0; c < x->columns; ++c)
    if (x->selected[at(x, r, c)] && at(x, r, c) != i) other = true;
  select_alone(x, i);
  if (other) jdataview_redrawrow(x->dv, row);
}

// ---- Messages ----


void set_cell(t_fcb *x, t_atom *argv) {
  const t_atom_long r = atom_getlong(argv), c = atom_getlong(argv + 1);
  if (!inside(x, r, c)) return;
  x->values[at(x, r, c)] = atom_getfloat(argv + 2);
  // The message's row counts from 0, so one is added to make the reference.
  jdataview_redrawrow(x->dv, rowref(r + 1));
}

void m_setcell(t_fcb *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc >= 3) set_cell(x, argv);
}

void m_list(t_fcb *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc >= 3) {
    set_cell(x, argv);
    return;
  }
  if (argc != 2) return;
  const t_atom_long r = atom_getlong(argv), c = atom_getlong(argv + 1);
  if (!inside(x, r, c)) return;
  t_atom out[3];
  atom_setlong(out, r);
  atom_setlong(out + 1, c);
  atom_setfloat(out + 2, x->values[at(x, r, c)]);
  // Sends row, column and value: "2 3" on a fresh grid gives 2 3 26. Objects connected to the
  // outlet run inside this call and may add a column, so the index is worked out again afterwards
  // instead of being kept.
  outlet_list(x->outlet, nullptr, 3, out);
  select_alone(x, at(x, r, c));
  jdataview_redrawrow(x->dv, rowref(r + 1));
}

void m_addrow(t_fcb *x) {
  // resize() has already raised x->rows, so it is the new row's reference: from 10 rows, the row
  // added is 11.
  if (resize(x, x->rows + 1, x->columns)) jdataview_addrow(x->dv, rowref(x->rows));
}

void m_addcolumn(t_fcb *x) {
  // Columns count from 0, hence the minus one: the eleventh column is "c 10".
  if (resize(x, x->rows, x->columns + 1)) add_column(x, x->columns - 1);
}

void m_nothing(t_fcb *) {}
void m_nothing_long(t_fcb *, t_atom_long) {}

void m_setscroll(t_fcb *x, t_atom_long vertical, t_atom_long horizontal) {
  if (jdataview_setscrollvisible(x->dv, vertical, horizontal) == 0)
    object_post(obj(x), "scroller call succeeded");
  else
    object_post(obj(x), "scroller call problematic");
}

// ---- Life ----

void *fcb_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = object_dictionaryarg(argc, argv);
  if (!d) return nullptr;
  auto *x = static_cast<t_fcb *>(object_alloc(s_fcb_class));
  if (!x) return nullptr;
  if (jbox_new(&x->b, kCreationFlags, argc, argv) != 0) {
    object_free(x);
    return nullptr;
  }
  x->b.b_firstin = obj(x);
  // The first call finds rows and columns at 0 in the new record, so nothing is copied and the
  // grid starts cleared.
  if (!resize(x, 10, 10)) {
    object_free(x);
    return nullptr;
  }
  // Each cell starts at row times column plus 20, both from 0: row 3, column 4 holds 32.
  for (t_atom_long r = 0; r < x->rows; ++r)
    for (t_atom_long c = 0; c < x->columns; ++c) x->values[at(x, r, c)] = static_cast<double>(r * c + 20);
  attr_dictionary_process(x, d);
  x->dv = jdataview_new();
  if (!x->dv) {
    object_free(x);
    return nullptr;
  }
  jdataview_setclient(x->dv, obj(x));
  jdataview_setcustomselectcolor(x->dv, 1);
  jdataview_setborderthickness(x->dv, 1);
  for (t_atom_long c = 0; c < x->columns; ++c) add_column(x, c);
  for (t_atom_long r = 1; r <= x->rows; ++r) jdataview_addrow(x->dv, rowref(r));
  x->outlet = static_cast<t_outlet *>(outlet_new(x, nullptr));
  jbox_ready(&x->b);
  return x;
}

void fcb_free(t_fcb *x) {
  jbox_free(&x->b);
  // The test is needed because fcb_new also frees a box whose data view was not made yet.
  if (x->dv) object_free(x->dv);
  x->dv = nullptr;
  sysmem_freeptr(x->values);
  sysmem_freeptr(x->selected);
  x->values = nullptr;
  x->selected = nullptr;
}

}  // namespace

void fcb_initclass(void) {
  // A second call returns at once, so the class is registered a single time.
  if (s_fcb_class) return;
  t_class *c = class_new("fcb", yol_method(fcb_new), yol_method(fcb_free), sizeof(t_fcb), nullptr, A_GIMME, 0);
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, 0);
  const t_dataview_demo_method cant[] = {
      {"getcelltext", yol_method(m_getcelltext)},   {"getcellvalue", yol_method(m_getcellvalue)},
      {"setcellvalue", yol_method(m_setcellvalue)}, {"getcellcolor", yol_method(m_getcellcolor)},
      {"selected", yol_method(m_selected)},         {"newpatcherview", yol_method(dataview_demo_newpatcherview<t_fcb>)},
      {"freepatcherview", yol_method(dataview_demo_freepatcherview<t_fcb>)},
  };
  // These take pointers and are called by code, so they are added as A_CANT, which keeps a patch
  // from sending them as messages. Those added below have typed arguments and are open to patches.
  dataview_demo_addcantmethods(c, cant);
  class_addmethod(c, yol_method(m_setcell), "setcell", A_GIMME, 0);
  class_addmethod(c, yol_method(m_list), "list", A_GIMME, 0);
  class_addmethod(c, yol_method(m_addrow), "addrow", 0);
  class_addmethod(c, yol_method(m_addcolumn), "addcolumn", 0);
  class_addmethod(c, yol_method(m_nothing_long), "deleterow", A_LONG, 0);
  class_addmethod(c, yol_method(m_nothing_long), "deletecolumn", A_LONG, 0);
  class_addmethod(c, yol_method(m_nothing), "bang", 0);
  class_addmethod(c, yol_method(m_setscroll), "setscroll", A_LONG, A_LONG, 0);
  class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
  class_register(CLASS_BOX, c);
  s_fcb_class = c;
}
