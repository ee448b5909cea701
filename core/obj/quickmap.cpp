// The quickmap: a two-way map between pointers kept in two plain-data hash tables.
#include <mutex>

#include "obj/dataclasses_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_quickmap.h"

namespace {

// Finds either pointer of a pair from the other: forward leads from the first to the second,
// backward from the second to the first. quickmap_new registers the class on first use and makes
// both tables, quickmap_add writes a pair into both, and the two look-ups share one helper that
// differs only in the table it gets.
template <typename F>
method as_method(F f) {
  // The step through void (*)(void) is the usual way to cast between function types without a
  // compiler warning.
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// The address itself is the key; nothing here reads it as a symbol.
t_symbol *key(void *p) { return static_cast<t_symbol *>(p); }

t_yol_err lookup(t_hashtab *table, void *k, void **out) {
  t_object *v = nullptr;
  t_yol_err r = table ? hashtab_lookup(table, key(k), &v) : YOL_ERR_GENERIC;
  // A miss clears *out, and a pair stored with null yields null too, so only the result code tells
  // the two apart.
  if (out) *out = r == YOL_ERR_NONE ? v : nullptr;
  return r == YOL_ERR_NONE ? YOL_ERR_NONE : YOL_ERR_GENERIC;
}

}  // namespace

YOL_BEGIN_C

t_class *g_quickmap_class = nullptr;

t_quickmap *quickmap_new(void) {
  quickmap_init();
  if (!g_quickmap_class) return nullptr;
  auto *x = static_cast<t_quickmap *>(object_alloc(g_quickmap_class));
  if (!x) return nullptr;
  x->forward = hashtab_new(0);
  x->backward = hashtab_new(0);
  if (!x->forward || !x->backward) {
    // Runs quickmap_free as the class's free method, which is why that tests each table.
    object_free(x);
    return nullptr;
  }
  hashtab_flags(x->forward, CONTAINER_FLAG_DATA);
  hashtab_flags(x->backward, CONTAINER_FLAG_DATA);
  return x;
}

void quickmap_free(t_quickmap *x) {
  if (!x) return;
  if (x->forward) object_free(x->forward);
  if (x->backward) object_free(x->backward);
  x->forward = x->backward = nullptr;
}

t_yol_err quickmap_add(t_quickmap *x, void *key1, void *key2) {
  if (!x || !x->forward || !x->backward) return YOL_ERR_GENERIC;
  hashtab_store(x->forward, key(key1), static_cast<t_object *>(key2));
  return hashtab_store(x->backward, key(key2), static_cast<t_object *>(key1));
}

t_yol_err quickmap_lookup_key1(t_quickmap *x, void *key1, void **key2) {
  return lookup(x ? x->forward : nullptr, key1, key2);
}

t_yol_err quickmap_lookup_key2(t_quickmap *x, void *key2, void **key1) {
  return lookup(x ? x->backward : nullptr, key2, key1);
}

void quickmap_readonly(t_quickmap *x, t_atom_long readonly) {
  if (!x) return;
  // Both directions are switched together.
  if (x->forward) hashtab_readonly(x->forward, readonly);
  if (x->backward) hashtab_readonly(x->backward, readonly);
}

static void quickmap_makeclass() {
  t_class *c = class_new("quickmap", as_method(quickmap_new), as_method(quickmap_free), sizeof(t_quickmap),
                         nullptr, 0);
  if (!c) return;
  class_addmethod(c, as_method(quickmap_add), "add", A_CANT, 0);
  class_addmethod(c, as_method(quickmap_lookup_key1), "lookup_key1", A_CANT, 0);
  class_addmethod(c, as_method(quickmap_lookup_key2), "lookup_key2", A_CANT, 0);
  if (class_register(CLASS_NOBOX, c) != YOL_ERR_NONE) return;
  // Published after registering has succeeded; otherwise it stays null and quickmap_new returns
  // null.
  g_quickmap_class = c;
}

void quickmap_init(void) {
  static std::once_flag once;
  // A failed attempt also counts as done and is not repeated.
  std::call_once(once, quickmap_makeclass);
}

YOL_END_C
