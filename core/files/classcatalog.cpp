// The class catalogue: categories of class names, kept sorted by name ignoring letter case.
//
// The lists are read-only (no locking): the catalogue is filled by start-up files' messages on the
// main thread and read by the interface there.

#include <strings.h>

#include <cstdarg>

#include "yol/ext_classcatalog.h"
#include "yol/ext_linklist.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

namespace {

// Keeps two levels of sorted lists: the categories, and in each the symbols of its classes.
// finder_symaddclass is the way in; it makes the outer list and the category on first use and
// inserts the class in its place. The queries walk the lists and hand back new arrays, so callers
// do not hold the lists themselves. A record enters the outer list only when its name and its
// class list are set, which is why the walks use both without checking.
struct t_findcat {
  t_linklist *classes;  // symbols, sorted ignoring case; a class added twice is listed twice
  t_symbol *name;
};

// Null until finder_init or the first finder_symaddclass; the queries treat that as an empty
// catalogue.
t_linklist *s_finder_categories = nullptr;

// Before the first element that compares greater, so that equal names keep their order of arrival.
t_atom_long cat_before(void *a, void *b) {
  return strcasecmp(static_cast<t_findcat *>(a)->name->s_name, static_cast<t_findcat *>(b)->name->s_name) < 0;
}

t_atom_long sym_before(void *a, void *b) {
  return strcasecmp(static_cast<t_symbol *>(a)->s_name, static_cast<t_symbol *>(b)->s_name) < 0;
}

t_linklist *readonly_list(t_atom_long mode) {
  t_linklist *l = linklist_new();
  if (l) {
    linklist_readonly(l, 1);
    linklist_flags(l, mode);
  }
  return l;
}

// Compares symbol pointers, so letter case counts here although the sorting ignores it: "Audio"
// and "audio" are two categories standing side by side.
t_findcat *find_category(t_symbol *name) {
  if (!s_finder_categories) return nullptr;
  for (t_llelem *e = s_finder_categories->head; e; e = e->next) {
    t_findcat *c = static_cast<t_findcat *>(e->thing);
    if (c->name == name) return c;
  }
  return nullptr;
}

// A new array of the list's symbols, or null (count 0) when empty or out of memory.
t_symbol **symbols_of(t_atom_long n, t_atom_long *count_out) {
  *count_out = 0;
  if (n <= 0) return nullptr;
  t_symbol **a = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_symbol *)));
  if (a) *count_out = n;
  return a;
}

}  // namespace

YOL_BEGIN_C

void finder_init(void) {
  if (!s_finder_categories) s_finder_categories = readonly_list(CONTAINER_FLAG_DATA);
}

// Answers -2 when a name is missing, -4 when memory runs out and 0 once the class is in. The third
// argument is ignored.
t_atom_long finder_symaddclass(t_symbol *category, t_symbol *classname, t_symbol *) {
  if (!category || !classname) return -2;
  finder_init();
  if (!s_finder_categories) return -4;
  t_findcat *c = find_category(category);
  if (!c) {
    c = static_cast<t_findcat *>(sysmem_newptrclear(sizeof(t_findcat)));
    if (!c) return -4;
    c->name = category;
    c->classes = readonly_list(CONTAINER_FLAG_DATA);
    // The record is not in the outer list yet, so freeing it leaves the catalogue as it was.
    if (!c->classes) {
      sysmem_freeptr(c);
      return -4;
    }
    linklist_insert_sorted(s_finder_categories, c, cat_before);
  }
  linklist_insert_sorted(c->classes, classname, sym_before);
  return 0;
}

// names_out is written only together with a nonzero count, so a caller must look at the count
// before the array. The array is new and becomes the caller's; the symbols in it are shared.
void finder_getcategories(t_atom_long *count_out, t_symbol ***names_out) {
  if (!count_out) return;
  *count_out = 0;
  if (!s_finder_categories || !names_out) return;
  t_atom_long n = 0;
  t_symbol **a = symbols_of(linklist_getsize(s_finder_categories), &n);
  if (!a) return;
  t_atom_long i = 0;
  for (t_llelem *e = s_finder_categories->head; e && i < n; e = e->next)
    a[i++] = static_cast<t_findcat *>(e->thing)->name;
  *count_out = i;
  *names_out = a;
}

// An unknown category gives count 0, and names_out is then left untouched as in
// finder_getcategories.
void finder_getclasses(t_symbol *category, t_atom_long *count_out, t_symbol ***names_out) {
  if (!count_out) return;
  *count_out = 0;
  t_findcat *c = find_category(category);
  if (!c || !names_out) return;
  t_atom_long n = 0;
  t_symbol **a = symbols_of(linklist_getsize(c->classes), &n);
  if (!a) return;
  t_atom_long i = 0;
  for (t_llelem *e = c->classes->head; e && i < n; e = e->next) a[i++] = static_cast<t_symbol *>(e->thing);
  *count_out = i;
  *names_out = a;
}

// Collects into a work array with room for each category, then copies the hits to an array of the
// exact size. With 12 categories and the class in 2 of them, work has 12 places and the caller
// gets 2 names. No hit is no error: the answer is 0 with count 0 and a null array.
t_yol_err finder_getcategories_forclassname(t_symbol *classname, t_atom_long *count_out,
                                            t_symbol ***names_out) {
  if (!count_out || !names_out) return -1;
  *count_out = 0;
  *names_out = nullptr;
  if (!s_finder_categories) return 0;
  t_atom_long total = linklist_getsize(s_finder_categories);
  if (total <= 0) return 0;
  t_atom_long room = 0;
  t_symbol **work = symbols_of(total, &room);
  if (!work) return -4;
  t_atom_long n = 0;
  for (t_llelem *e = s_finder_categories->head; e && n < room; e = e->next) {
    t_findcat *c = static_cast<t_findcat *>(e->thing);
    // The walk stops at the first hit, so a class listed twice in a category gives that category
    // once. This also keeps n within the size of work.
    for (t_llelem *k = c->classes->head; k; k = k->next)
      if (k->thing == classname) {
        work[n++] = c->name;
        break;
      }
  }
  if (n > 0) {
    t_atom_long got = 0;
    t_symbol **out = symbols_of(n, &got);
    if (out) {
      for (t_atom_long i = 0; i < n; ++i) out[i] = work[i];
      *count_out = n;
      *names_out = out;
    }
  }
  sysmem_freeptr(work);
  return 0;
}

void finder_addclass(const char *, ...) {}

void finder_test(void) {
  if (!s_finder_categories) return;
  for (t_llelem *e = s_finder_categories->head; e; e = e->next) {
    t_findcat *c = static_cast<t_findcat *>(e->thing);
    post("cat: %s", c->name->s_name);
    for (t_llelem *k = c->classes->head; k; k = k->next)
      post(" %s", static_cast<t_symbol *>(k->thing)->s_name);
  }
}

YOL_END_C
