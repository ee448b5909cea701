// The data view's scroll bars and its column layout in a dictionary.
#include "dataview/dataview_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_dictionary.h"

using namespace dataview;

namespace {

// The widest column a saved layout may ask for, in pixels.
constexpr double kMaxWidth = 65535;

t_yol_err scroll_values(t_object *dv, bool vertical, double *min, double *max, double *start, double *size) {
  yol::DataViewComponentBase *c = first_component(dv_of(dv));
  if (!c) return -1;
  double v[4] = {0, 0, 0, 0};
  if (c->getScrollValues(vertical, &v[0], &v[1], &v[2], &v[3])) return -1;
  if (min) *min = v[0];
  if (max) *max = v[1];
  if (start) *start = v[2];
  if (size) *size = v[3];
  return 0;
}

void set_scroll_values(t_object *dv, bool vertical, double start, double size) {
  for_each_component(dv_of(dv), [&](yol::DataViewComponentBase *c) { c->setScrollValues(vertical, start, size); });
}

}  // namespace

YOL_BEGIN_C

t_yol_err jdataview_gethorizscrollvalues(t_object *dv, double *min, double *max, double *start, double *size) {
  return scroll_values(dv, false, min, max, start, size);
}

t_yol_err jdataview_getvertscrollvalues(t_object *dv, double *min, double *max, double *start, double *size) {
  return scroll_values(dv, true, min, max, start, size);
}

void jdataview_sethorizscrollvalues(t_object *dv, double start, double size) { set_scroll_values(dv, false, start, size); }

void jdataview_setvertscrollvalues(t_object *dv, double start, double size) { set_scroll_values(dv, true, start, size); }

t_yol_err jdataview_setscrollvisible(t_object *dv, t_atom_long vertical, t_atom_long horizontal) {
  if (!dv) return -1;
  t_jdataview *x = dv_of(dv);
  x->d_vertscrollvisible = vertical ? 1 : 0;
  x->d_horizscrollvisible = horizontal ? 1 : 0;
  x->d_scrollvisibilityset = 1;
  t_yol_err err = 0;
  for_each_component(x, [&](yol::DataViewComponentBase *c) {
    if (c->setScrollVisible(x->d_vertscrollvisible, x->d_horizscrollvisible)) err = -1;
  });
  return err;
}

void jdataview_savecolumnwidths(t_object *dv, struct _dictionary **d) {
  if (!d) return;
  *d = dictionary_new();
  yol::DataViewComponentBase *c = dv ? first_component(dv_of(dv)) : nullptr;
  if (c && *d) c->appendColumnInfo(*d);
}

void jdataview_restorecolumnwidths(t_object *dv, struct _dictionary *d) {
  if (!dv || !d) return;
  t_atom_long n = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys(d, &n, &keys)) return;
  for (t_atom_long i = 0; i < n; ++i) {
    t_object *col = jdataview_getnamedcolumn(dv, keys[i]);
    t_atom value;
    // The dictionary comes from a file: a value that is not a number says nothing of the column.
    if (!col || dictionary_getatom(d, keys[i], &value)) continue;
    if (atom_gettype(&value) != A_LONG && atom_gettype(&value) != A_FLOAT) continue;
    const double given = atom_getfloat(&value);
    if (!(given >= 0 && given <= kMaxWidth)) continue;  // no width a window could show
    const auto width = static_cast<t_atom_long>(given);
    if (width == 0) {
      jcolumn_setvisible(col, 0);
    } else {
      jcolumn_setvisible(col, 1);
      jcolumn_setwidth(col, width);
    }
  }
  dictionary_freekeys(d, n, keys);
}

YOL_END_C
