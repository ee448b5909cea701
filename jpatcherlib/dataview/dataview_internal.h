// What the data view's source files share: the record behind a data view or column argument, the
// first view's component, the client's methods, and the names the data view sends.
#ifndef YOL_JPATCHERLIB_DATAVIEW_INTERNAL_H
#define YOL_JPATCHERLIB_DATAVIEW_INTERNAL_H

#include <type_traits>

#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jdataview.h"

namespace dataview {

inline t_jdataview *dv_of(t_object *dv) { return reinterpret_cast<t_jdataview *>(dv); }
inline t_jcolumn *col_of(t_object *col) { return reinterpret_cast<t_jcolumn *>(col); }
inline t_object *obj_of(void *p) { return static_cast<t_object *>(p); }

// The component of the first view, or null.
yol::DataViewComponentBase *first_component(t_jdataview *x);

// Whether the client has a method of that name (one that only answers false counts as none).
bool client_has(t_jdataview *x, t_symbol *msg);

// The column of that name, or null (also for a null name).
t_jcolumn *named(t_jdataview *x, t_symbol *colname);

// Frees the type-ahead search cache; the next search builds it anew.
inline void drop_cache(t_jdataview *x) {
  if (x->d_navcache) object_free(x->d_navcache);
  x->d_navcache = nullptr;
}

// f(component) for every component, in order of showing; an f that answers bool stops the walk by
// answering true. The component of the patcher view given, or null.
template <typename F>
void for_each_component(t_jdataview *x, F f) {
  for (t_atom_long i = 0; x && i < linklist_getsize(x->d_components); ++i) {
    auto *c = static_cast<yol::DataViewComponentBase *>(linklist_getindex(x->d_components, i));
    if constexpr (std::is_same_v<decltype(f(c)), bool>) {
      if (f(c)) return;
    } else {
      f(c);
    }
  }
}
yol::DataViewComponentBase *component_of_view(t_jdataview *x, t_object *patcherview);

// Every column in display position order: the first view's header when there is one (hidden
// ones included), else the column list.
template <typename F>
void for_each_column_in_display_order(t_jdataview *x, F f) {
  const t_atom_long n = linklist_getsize(x->d_columns);
  for (t_atom_long i = 0; i < n; ++i)
    if (t_object *col = jdataview_getnthcolumn(reinterpret_cast<t_object *>(x), i)) f(col_of(col));
}

}  // namespace dataview

#endif
