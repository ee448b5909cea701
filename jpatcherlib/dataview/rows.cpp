// The rows of a data view: the row map's changes, lookups, the first view's selection, and the
// text of rows.
#include <string>
#include <vector>

#include "dataview/dataview_internal.h"
#include "yol/ext_sysmem.h"

using namespace dataview;

namespace {

void rows_changed(t_object *dv) { jdataview_notifycomponents(dv, gensym("numrowschanged"), nullptr); }

t_atom_long block_count(void **rows) {
  t_atom_long n = 0;
  while (rows && rows[n]) ++n;
  return n;
}

}  // namespace

YOL_BEGIN_C

void jdataview_addrow(t_object *dv, void *row) {
  if (!dv) return;
  indexmap_append(dv_of(dv)->d_rowmap, row);
  rows_changed(dv);
}

void jdataview_addrows(t_object *dv, t_atom_long count, void **rows) {
  if (!dv) return;
  for (t_atom_long i = 0; rows && i < count; ++i) indexmap_append(dv_of(dv)->d_rowmap, rows[i]);
  rows_changed(dv);
}

void jdataview_deleterow(t_object *dv, void *row) {
  if (!dv) return;
  indexmap_delete(dv_of(dv)->d_rowmap, row);
  rows_changed(dv);
}

void jdataview_deleterows(t_object *dv, t_atom_long count, void **rows) {
  if (!dv) return;
  indexmap_delete_multi(dv_of(dv)->d_rowmap, count, rows);
  rows_changed(dv);
}

void jdataview_clear(t_object *dv) {
  if (!dv) return;
  indexmap_clear(dv_of(dv)->d_rowmap);
  rows_changed(dv);
}

t_atom_long jdataview_getnumrows(t_object *dv) { return dv ? indexmap_getsize(dv_of(dv)->d_rowmap) : 0; }

t_atom_long jdataview_row2id(t_object *dv, void *row) {
  t_atom_long index = -1;
  if (!dv || indexmap_indexfromdata(dv_of(dv)->d_rowmap, row, &index)) return -1;
  return index;
}

void *jdataview_id2row(t_object *dv, t_atom_long rownum) {
  return dv ? indexmap_datafromindex(dv_of(dv)->d_rowmap, rownum) : nullptr;
}

void jdataview_celldesc(t_object *dv, t_symbol *colname, void *row, t_celldesc *desc) {
  if (!desc) return;
  desc->row = jdataview_row2id(dv, row);
  desc->col = jdataview_colname2id(dv, colname);
}

void **jdataview_getallrows(t_object *dv) {
  if (!first_component(dv_of(dv))) return nullptr;
  t_indexmap *m = dv_of(dv)->d_rowmap;
  const t_atom_long n = indexmap_getsize(m);
  auto **block = static_cast<void **>(sysmem_newptrclear(static_cast<t_ptr_size>(n + 1) * sizeof(void *)));
  for (t_atom_long i = 0; block && i < n; ++i) block[i] = indexmap_datafromindex(m, i);
  return block;
}

void **jdataview_getselectedrows(t_object *dv) {
  yol::DataViewComponentBase *c = first_component(dv_of(dv));
  return c ? c->getSelection() : nullptr;
}

t_atom_long jdataview_selectedrowcount(t_object *dv) {
  yol::DataViewComponentBase *c = first_component(dv_of(dv));
  return c ? c->selectedRowCount() : 0;
}

void jdataview_selectall(t_object *dv) {
  if (yol::DataViewComponentBase *c = first_component(dv_of(dv))) c->selectAll();
}

void jdataview_selectnone(t_object *dv) {
  if (yol::DataViewComponentBase *c = first_component(dv_of(dv))) c->deselect();
}

void jdataview_deleteselectedrows(t_object *dv) {
  yol::DataViewComponentBase *c = first_component(dv_of(dv));
  if (!c) return;
  void **rows = c->getSelection();
  if (!rows) return;
  // The selection goes first: a table that kept it by row number while the rows go would report
  // rows nobody picked as selected.
  c->deselect();
  jdataview_deleterows(dv, block_count(rows), rows);
  sysmem_freeptr(rows);
}

void jdataview_applytoselectedrows(t_object *dv, t_symbol *msg, t_atom_long bycell) {
  if (!dv || !msg) return;
  t_jdataview *x = dv_of(dv);
  void **rows = jdataview_getselectedrows(dv);
  for (t_atom_long i = 0; rows && rows[i]; ++i) {
    if (!x->d_client) break;
    if (bycell)
      for_each_column_in_display_order(x, [&](t_jcolumn *col) { object_method(x->d_client, msg, col->c_name, rows[i]); });
    else
      object_method(x->d_client, msg, rows[i]);
  }
  sysmem_freeptr(rows);
}

void jdataview_showrow(t_object *dv, void *row) { jdataview_notifycomponents(dv, gensym("showrow"), row); }

void jdataview_enablerow(t_object *dv, void *row, t_atom_long enable) {
  t_privatecelldesc rec = {jdataview_row2id(dv, row), 0, enable};
  jdataview_notifycomponents(dv, gensym("rowenabled"), &rec);
}

void jdataview_enablecell(t_object *dv, t_symbol *colname, void *row, t_atom_long enable) {
  t_privatecelldesc rec = {jdataview_row2id(dv, row), jdataview_colname2id(dv, colname), enable};
  jdataview_notifycomponents(dv, gensym("cellenabled"), &rec);
}

void jdataview_gettextinrows(t_object *dv, void **rows, char *separator, char **text) {
  if (!dv || !rows || !text) return;
  t_jdataview *x = dv_of(dv);
  std::vector<t_symbol *> shown;  // the shown columns in display order, found once
  for_each_column_in_display_order(x, [&](t_jcolumn *col) {
    if (!col->c_hidden) shown.push_back(col->c_name);
  });
  std::string out;
  char cell[512];
  for (t_atom_long i = 0; rows[i]; ++i) {
    bool any = false;
    for (t_symbol *name : shown) {
      jdataview_getcelltext(dv, name, rows[i], cell, sizeof cell);
      if (!cell[0]) continue;
      if (any && separator) out += separator;
      out += cell;
      any = true;
    }
    if (any) out += '\r';
  }
  if (out.empty()) return;
  auto *block = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(out.size() + 1)));
  if (!block) return;
  out.copy(block, out.size());
  block[out.size()] = 0;
  *text = block;
}

YOL_END_C
