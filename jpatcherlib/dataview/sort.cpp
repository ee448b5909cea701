// Sorting a data view's rows by a column, and type-ahead search in its search column.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "dataview/dataview_internal.h"
#include "obj/selectorcall.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_sysmem.h"

using namespace dataview;

namespace {

// The sort in progress, which the comparisons read (sorts run on the main thread, one at a time).
t_privatesortrec s_sortrec;
method s_custom = nullptr;
char s_text_a[512], s_text_b[512];

float cell_float(void *row) {
  t_atom value;
  atom_setlong(&value, 0);
  t_atom_long argc = 1;
  jdataview_getcellvalue(s_sortrec.p_dataview, s_sortrec.p_col->c_name, row, &argc, &value);
  return argc > 0 ? static_cast<float>(atom_getfloat(&value)) : 0.f;
}

t_atom_long compare_numeric(void *a, void *b) {
  const bool less = cell_float(a) < cell_float(b);
  return s_sortrec.p_fwd ? less : !less;
}

// The client's "getcelltext", found once a sort (null: the cells read as empty).
method s_getcelltext = nullptr;

void cell_text(void *row, char *text) {
  text[0] = 0;
  if (row && s_getcelltext)
    selector_call<void (*)(t_object *, t_symbol *, void *, char *, t_atom_long)>(
        s_getcelltext, s_sortrec.p_client, s_sortrec.p_col->c_name, row, text, t_atom_long{512});
  text[511] = 0;
}

t_atom_long compare_text(void *a, void *b) {
  cell_text(a, s_text_a);
  cell_text(b, s_text_b);
  const int r = s_sortrec.p_col->c_casesensitive ? std::strcmp(s_text_a, s_text_b) : strcasecmp(s_text_a, s_text_b);
  return s_sortrec.p_fwd ? r <= 0 : r >= 0;
}

// The client's comparison: called with the two rows alone; it reads the direction from the record
// that "sortdata" handed it.
t_atom_long compare_custom(void *a, void *b) { return selector_call<t_atom_long (*)(void *, void *)>(s_custom, a, b); }

void store_direction(t_jcolumn *col, t_atom_long fwd) { col->c_sortdirection = fwd ? 1 : 0; }

// ---- Type-ahead ----

constexpr size_t kNameChars = sizeof(t_ncentry::n_name) - 1;

unsigned char upper(char c) { return static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c))); }

// The search column's text of every row, upper case, sorted without case (equal texts keep the
// order of their rows); null without rows.
t_linklist *build_cache(t_jdataview *x) {
  t_object *dv = reinterpret_cast<t_object *>(x);
  const t_atom_long n = jdataview_getnumrows(dv);
  if (n <= 0) return nullptr;
  std::vector<t_ncentry *> entries;
  char text[512];
  for (t_atom_long i = 0; i < n; ++i) {
    auto *e = static_cast<t_ncentry *>(sysmem_newptrclear(sizeof(t_ncentry)));
    if (!e) break;
    e->n_row = jdataview_id2row(dv, i);
    jdataview_getcelltext(dv, x->d_searchcolumn->c_name, e->n_row, text, sizeof text);
    for (size_t k = 0; k < kNameChars && text[k]; ++k) e->n_name[k] = static_cast<char>(upper(text[k]));
    entries.push_back(e);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const t_ncentry *a, const t_ncentry *b) { return strcasecmp(a->n_name, b->n_name) < 0; });
  t_linklist *cache = linklist_new();
  if (!cache) {
    for (t_ncentry *e : entries) sysmem_freeptr(e);
    return nullptr;
  }
  linklist_flags(cache, CONTAINER_FLAG_MEMORY);
  for (t_ncentry *e : entries) linklist_append(cache, e);
  return cache;
}

// The walk over the sorted entries; the row found, or null.
void *search(t_linklist *cache, const char *typed) {
  t_navsearch_iter it{};
  it.n_bestindex = -1;
  size_t len = 0;
  for (; typed[len] && len < kNameChars && len < sizeof it.n_text - 1; ++len)
    it.n_text[len] = static_cast<char>(upper(typed[len]));
  it.n_firstchar = static_cast<unsigned char>(it.n_text[0]);
  const t_atom_long count = linklist_getsize(cache);
  bool stop = false;
  for (it.n_curindex = 0; it.n_curindex < count && !stop; ++it.n_curindex) {
    auto *e = static_cast<t_ncentry *>(linklist_getindex(cache, it.n_curindex));
    for (size_t k = 0; k < len; ++k) {
      if (e->n_name[k] == it.n_text[k]) {
        if (static_cast<t_atom_long>(k) >= it.n_bestlen) {
          it.n_bestindex = it.n_curindex;
          it.n_bestrow = e->n_row;
          it.n_bestlen = static_cast<t_atom_long>(k) + 1;
        }
        continue;
      }
      if (static_cast<t_atom_long>(k) < it.n_bestlen && it.n_bestindex != it.n_curindex) stop = true;
      break;
    }
    if (stop) break;
    const t_atom_long first = static_cast<unsigned char>(e->n_name[0]);
    // Where the typed text would sort in, when nothing shares its first character.
    if (it.n_bestindex < 0 && it.n_curindex > 0 && first >= it.n_firstchar && it.n_firstchar >= it.n_prevfirstchar) {
      it.n_bestindex = it.n_curindex;
      it.n_bestrow = e->n_row;
      it.n_bestlen = 0;
    }
    it.n_prevfirstchar = first;
  }
  if (it.n_bestindex >= 0) return it.n_bestrow;
  // Nothing found: the end of the entries that the typed character sorts beyond.
  auto *head = static_cast<t_ncentry *>(linklist_getindex(cache, 0));
  auto *tail = static_cast<t_ncentry *>(linklist_getindex(cache, count - 1));
  if (!head) return nullptr;
  if (it.n_firstchar <= static_cast<unsigned char>(head->n_name[0])) return head->n_row;
  if (it.n_firstchar >= static_cast<unsigned char>(tail->n_name[0])) return tail->n_row;
  return nullptr;
}

}  // namespace

YOL_BEGIN_C

void jdataview_sortcolumn(t_object *dv, t_symbol *colname, t_atom_long fwd) {
  t_jcolumn *col = dv ? named(dv_of(dv), colname) : nullptr;
  if (!col) return;
  store_direction(col, fwd);
  jdataview_notifycomponents(dv, gensym("sortcolumn"), col);
}

void jdataview_resort(t_object *dv) { jdataview_notifycomponents(dv, gensym("resort"), nullptr); }

t_atom_long jdataview_getsortcolumn(t_object *dv) {
  yol::DataViewComponentBase *c = first_component(dv_of(dv));
  return c ? c->getSortColumn() : 0;
}

void jdataview_sort(t_object *dv, t_symbol *colname, t_atom_long fwd) {
  t_jcolumn *col = dv ? named(dv_of(dv), colname) : nullptr;
  if (!col || !col->c_sortable) return;
  t_jdataview *x = dv_of(dv);
  s_sortrec = {col, static_cast<char>(fwd ? 1 : 0), x->d_client, dv};
  if (col->c_customsort) {
    method m = x->d_client ? object_getmethod(x->d_client, col->c_customsort) : nullptr;
    if (m && m != reinterpret_cast<method>(method_false)) {
      object_method(x->d_client, gensym("sortdata"), colname, &s_sortrec);
      if (!col->c_overridesort) {
        s_custom = m;
        indexmap_sort(x->d_rowmap, compare_custom);
      }
    }
  } else if (col->c_numeric) {
    indexmap_sort(x->d_rowmap, compare_numeric);
  } else {
    method m = x->d_client ? object_getmethod(x->d_client, gensym("getcelltext")) : nullptr;
    s_getcelltext = m != reinterpret_cast<method>(method_false) ? m : nullptr;
    indexmap_sort(x->d_rowmap, compare_text);
  }
  store_direction(col, fwd);
}

t_atom_long jdataview_keynavigate(t_object *dv, char *text) {
  if (!dv) return 0;
  t_jdataview *x = dv_of(dv);
  if (!x->d_searchcolumn) return 0;
  if (!text || !*text) {
    drop_cache(x);
    return 0;
  }
  if (!x->d_navcache) x->d_navcache = build_cache(x);
  if (!x->d_navcache) return 0;
  // The cache keeps rows deleted since it was built: only a row still in the view is chosen (its
  // pointer is compared, never read).
  void *row = search(x->d_navcache, text);
  if (row && jdataview_row2id(dv, row) >= 0) {
    t_symbol *name = x->d_searchcolumn->c_name;
    jdataview_forcecellvisible(dv, name, row);
    jdataview_selectcell(dv, name, row);
  }
  return 0;
}

YOL_END_C
