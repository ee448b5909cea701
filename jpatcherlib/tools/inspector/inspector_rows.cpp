// The inspector's rows: which attributes get one, their order (object rows first, then by category,
// "order" and label), the choice of a category, and the colours of categories.
#include <algorithm>
#include <cstring>

#include "tools/inspector/inspector_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"

namespace {

t_object *O(void *x) { return static_cast<t_object *>(x); }

// ---- Category colours ----

constexpr double B(int n) { return n / 255.0; }
constexpr t_jrgba C(double r, double g, double b) { return t_jrgba{r, g, b, 1.0}; }

const t_jrgba kLight[17] = {
    C(B(226), B(236), B(252)), C(B(240), B(250), B(210)), C(B(239), B(227), B(241)),
    C(B(219), B(247), B(188)), C(1.0, B(240), B(190)),    C(B(212), B(244), B(245)),
    C(B(253), B(251), B(198)), C(B(254), 0.851, B(209)),  C(B(238), 0.898, B(227)),
    C(B(231), B(228), B(253)), C(B(246), B(233), B(210)), C(0.86, 0.98, 0.77),
    C(0.95, 0.86, 0.7),        C(0.91, 0.93, 0.99),       C(1.0, 0.9, 0.87),
    C(0.7, 0.94, 0.86),        C(0.84, 0.96, 0.84),
};
const t_jrgba kDark[17] = {
    C(0.851, B(232), B(247)),  C(0.902, B(240), B(200)),  C(B(239), B(218), B(240)),
    C(B(205), B(245), B(170)), C(B(253), 0.902, B(170)),  C(B(199), B(237), B(238)),
    C(B(246), B(243), B(165)), C(1.0, B(202), 0.749),     C(B(224), B(212), B(209)),
    C(B(226), B(222), B(254)), C(B(238), B(220), B(188)), C(0.78, 0.91, 0.61),
    C(0.92, 0.8, 0.62),        C(0.83, 0.88, 0.9),        C(0.99, 0.85, 0.75),
    C(0.55, 0.95, 0.83),       C(0.8, 1.0, 0.79),
};
const t_jrgba kLightRest = C(1.0, 1.0, 1.0);
const t_jrgba kDarkRest = C(0.92, 0.92, 0.95);

// ---- Order ----

t_symbol *category_of(t_object *o, t_symbol *name) {
  t_symbol *c = attr_meta_sym(o, name, "category");
  return c && c->s_name[0] ? c : nullptr;
}

// Positive orders first (ascending), then none, then negative ones (-1, -2, ...).
int order_rank(t_atom_long order, t_atom_long *key) {
  if (order > 0) {
    *key = order;
    return 0;
  }
  *key = -order;
  return order == 0 ? 1 : 2;
}

// Below 0 when the first attribute goes first (rules: category, order, label).
int compare_attrs(t_object *oa, t_symbol *a, t_object *ob, t_symbol *b) {
  t_symbol *ca = category_of(oa, a), *cb = category_of(ob, b);
  if (int c = std::strcmp(ca ? ca->s_name : "zzz", cb ? cb->s_name : "zzz")) return c;
  t_atom_long ka = 0, kb = 0;
  const int ra = order_rank(attr_meta_long(oa, a, "order"), &ka);
  const int rb = order_rank(attr_meta_long(ob, b, "order"), &kb);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ka != kb) return ka < kb ? -1 : 1;
  if (int c = std::strcmp(object_attr_getlabel(oa, a)->s_name, object_attr_getlabel(ob, b)->s_name)) return c;
  return std::strcmp(a->s_name, b->s_name);  // one order for equal labels, whatever the tables' order
}

int compare_rows(t_attreditor *a, t_attreditor *b) {
  if (a->objectrow != b->objectrow) return a->objectrow ? -1 : 1;
  return compare_attrs(attreditor_first(a), a->name, attreditor_first(b), b->name);
}

std::vector<t_attreditor *> rows_of(t_hashtab *t) {
  std::vector<t_attreditor *> out;
  t_atom_long n = 0;
  t_symbol **keys = nullptr;
  if (!t || hashtab_getkeys(t, &n, &keys) != 0) return out;
  for (t_atom_long i = 0; i < n; ++i) {
    t_object *v = nullptr;
    if (hashtab_lookup(t, keys[i], &v) == 0 && v) out.push_back(reinterpret_cast<t_attreditor *>(v));
  }
  if (keys) sysmem_freeptr(keys);
  return out;
}

void sort_rows(std::vector<t_attreditor *> &rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](t_attreditor *a, t_attreditor *b) { return compare_rows(a, b) < 0; });
}

// The inspectable attribute names of the object, in row order.
std::vector<t_symbol *> sorted_names(t_object *o) {
  std::vector<t_symbol *> out;
  t_atom_long n = 0;
  t_symbol **names = nullptr;
  if (object_attr_getnames(o, &n, &names) == 0 && names)
    for (t_atom_long i = 0; i < n; ++i)
      if (names[i] && object_attr_inspectable(o, names[i])) out.push_back(names[i]);
  if (names) sysmem_freeptr(names);
  std::stable_sort(out.begin(), out.end(),
                   [o](t_symbol *a, t_symbol *b) { return inspector_namebefore(o, a, b); });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The objects inside the inspected boxes (an object box's object; a box standing for itself or
// holding none is itself).
std::vector<t_object *> inner_objects(t_objectlist *l) {
  std::vector<t_object *> out;
  for (t_int32 i = 0; l && i < l->count; ++i) {
    t_object *box = l->objects[i];
    t_object *o = inspector_isbox(box) ? jbox_get_object(box) : nullptr;
    out.push_back(o ? o : box);
  }
  return out;
}

// A parameter attribute that can be purged: "parameter_enable" of the object is 0, and the row is
// another attribute of the "Parameter" category.
bool purged(t_attreditor *row) {
  t_object *o = attreditor_first(row);
  t_symbol *enable = gensym("parameter_enable");
  if (!o || row->name == enable || !object_attr_get(o, enable) || object_attr_getlong(o, enable) != 0)
    return false;
  return inspector_rowcategory(row) == gensym("Parameter");
}

void add_to_dataview(t_jinspector *x, t_attreditor *row) {
  row->shown = 1;
  jdataview_addrow(x->dv, row);
  if (object_attr_disabled(attreditor_first(row), row->name)) jdataview_enablerow(x->dv, row, 0);
}

}  // namespace

// Box classes carry the user-interface flag (their records start with the box header); the classes of
// the objects inside object boxes do not.
bool inspector_isbox(t_object *o) {
  t_class *c = o && o->o_magic == OB_MAGIC ? object_class(o) : nullptr;
  return c && (c->c_flags & CLASS_FLAG_BOX) && (c->c_flags & CLASS_FLAG_USER_INTERFACE);
}

t_object *inspector_patcherof(t_object *o) {
  if (o && object_classname(o) == gensym("jpatcher")) return o;
  return inspector_isbox(o) ? jbox_get_patcher(o) : nullptr;
}

t_symbol *inspector_sharedclass(const t_objectlist *l) {
  t_symbol *name = nullptr;
  for (t_int32 i = 0; l && i < l->count; ++i) {
    t_symbol *c = object_classname(l->objects[i]);
    if (name && c != name) return nullptr;
    name = c;
  }
  return name;
}

bool inspector_namebefore(t_object *o, t_symbol *a, t_symbol *b) { return compare_attrs(o, a, o, b) < 0; }

t_atom_long inspector_rowbefore(t_attreditor *a, t_attreditor *b) {
  if (!a || !b) return 0;
  const int c = compare_rows(a, b);
  const bool fwd = !a->inspector || a->inspector->sortfwd;
  return (fwd ? c < 0 : c > 0) ? 1 : 0;
}

t_symbol *inspector_rowcategory(const t_attreditor *row) {
  return category_of(attreditor_first(row), row->name);
}

std::vector<t_attreditor *> inspector_rows(t_jinspector *x) {
  std::vector<t_attreditor *> rows = rows_of(x->objrows);
  std::vector<t_attreditor *> own = rows_of(x->ownrows);
  rows.insert(rows.end(), own.begin(), own.end());
  sort_rows(rows);
  return rows;
}

t_attreditor *inspector_row(t_jinspector *x, t_symbol *name, bool objectrow) {
  t_object *v = nullptr;
  t_hashtab *t = objectrow ? x->objrows : x->ownrows;
  if (!t || !name || hashtab_lookup(t, name, &v) != 0) return nullptr;
  return reinterpret_cast<t_attreditor *>(v);
}

t_attreditor *inspector_makerow(t_jinspector *x, t_objectlist *list, t_symbol *name, bool objectrow,
                                bool show) {
  t_attreditor *row = attreditor_new(x, list, name, objectrow);
  if (!row) {
    if (list) object_free(list);
    return nullptr;
  }
  hashtab_store(objectrow ? x->objrows : x->ownrows, name, O(row));
  if (show && x->dv) add_to_dataview(x, row);
  return row;
}

void inspector_droprow(t_jinspector *x, t_attreditor *row) {
  if (!row) return;
  if (x->dv) jdataview_deleterow(x->dv, row);
  hashtab_delete(row->objectrow ? x->objrows : x->ownrows, row->name);  // frees the row
}

void inspector_buildrows(t_jinspector *x) {
  t_objectlist *l = x->inspectees;
  t_object *first = objectlist_first(l);
  if (!first) return;
  // Object rows: the objects inside inspected boxes, when they are of one class (not patchers).
  bool objrows = false;
  if (inspector_isbox(first) && !reinterpret_cast<t_jbox *>(first)->b_inspectbox) {
    std::vector<t_object *> inner = inner_objects(l);
    t_objectlist *innerlist = objectlist_new(static_cast<t_atom_long>(inner.size()), inner.data());
    t_symbol *cls = inspector_sharedclass(innerlist);
    if (innerlist && !objectlist_same(innerlist, l) && cls && cls != gensym("jpatcher")) {
      for (t_symbol *name : sorted_names(innerlist->objects[0]))
        objrows |= inspector_makerow(x, objectlist_new(innerlist->count, innerlist->objects), name, true,
                                     true) != nullptr;
    }
    if (objrows)
      x->inner = innerlist;
    else if (innerlist)
      object_free(innerlist);
  }
  // Own rows: the first inspectee's attributes that every other one has, shows and may share.
  bool ownrows = false;
  for (t_symbol *name : sorted_names(first)) {
    bool keep = true;
    for (t_int32 i = 0; keep && i < l->count; ++i) {
      t_object *o = l->objects[i];
      if (!object_attr_get(o, name) || !object_attr_inspectable(o, name)) keep = false;
      if (l->count > 1 && object_attr_unique(o, name)) keep = false;
    }
    if (keep)
      ownrows |= inspector_makerow(x, objectlist_new(l->count, l->objects), name, false, true) != nullptr;
  }
  // Listened to whenever a row shows them (with object rows only too), so that none is read once freed.
  if (ownrows || objrows) {
    objectlist_attach(l, O(x), CLASS_BOX);
    if (x->inner) objectlist_attach(x->inner, O(x), CLASS_BOX);
  }
  // The columns.
  struct Shown {
    const char *name;
    bool visible;
    double width;
  } const shown[] = {
      {"tool", true, 21},
      {"attrname", x->attrvisible != 0, x->attrname_width},
      {"name", true, x->name_width},
      {"value", true, x->value_width},
  };
  for (const Shown &s : shown) {
    t_object *col = jdataview_getnamedcolumn(x->dv, gensym(s.name));
    if (!col) continue;
    jcolumn_setwidth(col, static_cast<t_atom_long>(s.width));
    jcolumn_setvisible(col, s.visible ? 1 : 0);
  }
}

void inspector_selectcategory(t_jinspector *x, t_symbol *category) {
  if (!x->dv || !category) return;
  t_symbol *all = gensym("All");
  std::vector<t_attreditor *> add;
  for (t_attreditor *row : inspector_rows(x)) {
    bool show = false;
    if (!purged(row))
      show = category == all || category == inspector_rowcategory(row) ||
             category == inspector_sharedclass(row->list);
    if (show && !row->shown) {
      add.push_back(row);
    } else if (!show && row->shown) {
      row->shown = 0;
      jdataview_deleterow(x->dv, row);
    }
  }
  // Rows in sorted order, so that a table without a sort column lists them so.
  for (t_attreditor *row : add) add_to_dataview(x, row);
  if (category == all) {
    jdataview_sort(x->dv, gensym("tool"), 1);
    jdataview_sortcolumn(x->dv, gensym("tool"), 1);
  } else if (jdataview_getsortcolumn(x->dv)) {
    jdataview_resort(x->dv);
  } else {
    // No table says how it sorts: rows shown before stay in the order of the rows.
    jdataview_sort(x->dv, gensym("tool"), x->sortfwd);
  }
  // The choice is kept for the class and on a single inspectee.
  if (t_symbol *cls = inspector_sharedclass(x->inspectees)) inspector_settabforclass(cls, category);
  if (x->inspectees && x->inspectees->count == 1)
    object_obex_store_symbol(x->inspectees->objects[0], gensym("inspector_tab"), category);
}

t_atom_long inspector_standardindex(t_symbol *category) {
  const char *names[] = {"Appearance", "Font", "Behavior", "Color", "Hint"};
  for (t_atom_long i = 0; i < 5; ++i)
    if (category == gensym(names[i])) return i;
  return -1;
}

t_atom_long inspector_categoryindex(t_jinspector *x, t_symbol *category) {
  t_object *v = nullptr;
  if (category && x->catindex && hashtab_lookup(x->catindex, category, &v) == 0)
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(v)) - 1;
  const t_atom_long standard = inspector_standardindex(category);
  return standard >= 0 ? standard : 31;
}

void inspector_setcategoryindex(t_jinspector *x, t_symbol *category, t_atom_long index) {
  if (x->catindex && category)
    hashtab_store(x->catindex, category, reinterpret_cast<t_object *>(static_cast<t_ptr_int>(index + 1)));
}

void inspector_clearcategoryindex(t_jinspector *x) {
  if (x->catindex) hashtab_clear(x->catindex);
}

// Indices past the tables take the colour of the last entries.
const t_jrgba &inspector_lightcolor(t_atom_long index) {
  return index >= 0 && index < 17 ? kLight[index] : kLightRest;
}
const t_jrgba &inspector_darkcolor(t_atom_long index) {
  return index >= 0 && index < 17 ? kDark[index] : kDarkRest;
}
