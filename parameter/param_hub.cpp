// The parameter hub ("param_hub"): one per top patcher with parameters. It keeps the records by
// order, listens to them, to their table and to its top patcher, and tells its listeners
// "param_add", "param_modify" and "param_remove". The parameter window waits for the data views:
// "show_window" brings an open window to the front and opens none yet.
#include <cstddef>
#include <vector>

#include "param_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_lifecycle.h"

namespace param {
namespace {

t_class *s_hub = nullptr;
t_class *s_record_class() { return class_findbyname(CLASS_NOBOX, gensym("param_object")); }

bool is_record(void *x) { return x && object_class(x) == s_record_class(); }

t_symbol *table_name(t_param_hub *h) {
  t_hashtab *t = param_gettable(h->h_toppatcher);
  if (!t) return nullptr;
  t_symbol *ns = nullptr, *name = nullptr;
  return object_findregisteredbyptr(&ns, &name, t) == 0 ? name : nullptr;
}

void set_slots(t_param_hub *h, t_param_object **slots, t_atom_long count) {
  if (h->h_slots) sysmem_freeptr(h->h_slots);
  h->h_slots = slots;
  h->h_count = h->h_capacity = count;
}

t_param_object **new_slots(t_atom_long count) {
  return static_cast<t_param_object **>(
      sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(t_param_object *) * (count > 0 ? count : 1))));
}

bool placeable(t_param_object *r, t_atom_long count) { return r->p_order >= 0 && r->p_order < count; }

// Places every record of the table by its order and listens to them and to the table.
void gather(t_param_hub *h) {
  t_hashtab *t = param_gettable(h->h_toppatcher);
  if (!t) return;
  std::vector<t_param_object *> records = table_records(t);
  if (!records.empty()) {
    const auto count = static_cast<t_atom_long>(records.size());
    t_param_object **slots = new_slots(count);
    if (!slots) return;
    set_slots(h, slots, count);
    for (t_param_object *r : records) {
      if (!placeable(r, count))
        object_error(O(h), "parameter: bad order in gather");
      else if (!h->h_slots[r->p_order])
        h->h_slots[r->p_order] = r;
      object_attach_byptr(h, r);
    }
  }
  if (t_symbol *name = table_name(h)) object_attach(syms().parameter, name, h);
}

// A new record: the slots grow to its order (an order past the largest number of slots is refused);
// the records already there keep their places.
void add(t_param_hub *h, t_param_object *r) {
  object_attach_byptr(h, r);
  if (!placeable(r, PARAM_HUB_MAXSLOTS)) {
    object_error(O(h), "parameter: bad order in gather");
    return;
  }
  if (r->p_order >= h->h_capacity) {
    t_atom_long capacity = h->h_capacity > 0 ? h->h_capacity : 8;
    while (capacity <= r->p_order) capacity *= 2;
    if (capacity > PARAM_HUB_MAXSLOTS) capacity = PARAM_HUB_MAXSLOTS;
    t_param_object **slots = new_slots(capacity);
    if (!slots) return;
    for (t_atom_long i = 0; i < h->h_count; ++i) slots[i] = h->h_slots[i];
    const t_atom_long count = h->h_count;
    set_slots(h, slots, count);
    h->h_capacity = capacity;
  }
  for (t_atom_long i = 0; i < h->h_count; ++i)
    if (h->h_slots[i] == r) h->h_slots[i] = nullptr;
  if (r->p_order >= h->h_count) h->h_count = r->p_order + 1;
  h->h_slots[r->p_order] = r;
}

void forget(t_param_hub *h, t_param_object *r) {
  for (t_atom_long i = 0; i < h->h_count; ++i)
    if (h->h_slots[i] == r) h->h_slots[i] = nullptr;
}

// Stops listening to the records and the table.
void detach_all(t_param_hub *h) {
  if (t_hashtab *t = param_gettable(h->h_toppatcher)) {
    for (t_param_object *r : table_records(t)) object_detach_byptr(h, r);
    if (t_symbol *name = table_name(h)) object_detach(syms().parameter, name, h);
  }
  for (t_atom_long i = 0; i < h->h_count; ++i)
    if (h->h_slots[i]) object_detach_byptr(h, h->h_slots[i]);
  set_slots(h, nullptr, 0);
}

// The top patcher goes (its boxes follow): the hub lets go of everything it listens to, the table
// goes with its placeholders, and the hub frees itself.
void teardown(t_param_hub *h) {
  t_object *top = h->h_toppatcher;
  detach_all(h);
  object_detach_byptr(h, top);  // the patcher may tell its clients of its end more than once
  tables_release(top);
  object_obex_chuck(top, syms().hub);
  h->h_toppatcher = nullptr;
  object_free(h);
}

t_yol_err hub_notify(t_param_hub *h, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == syms().free) {
    if (sender == h->h_toppatcher) {
      teardown(h);
    } else if (sender == h->h_window) {
      h->h_window = nullptr;
    } else if (is_record(sender)) {
      forget(h, static_cast<t_param_object *>(sender));
      object_notify(h, gensym("param_remove"), sender);
    }
    return 0;
  }
  if (msg == syms().attr_modified && is_record(sender) && data) {
    auto *name = static_cast<t_symbol *>(object_method(data, syms().getname));
    if (name == syms().order) gather(h);
    t_param_modify m{static_cast<t_param_object *>(sender), name, static_cast<t_object *>(data)};
    object_notify(h, gensym("param_modify"), &m);
    return 0;
  }
  if (msg == syms().hashtab_entry_new && data) {
    t_hashtab *t = param_gettable(h->h_toppatcher);
    t_object *r = nullptr;
    if (t && sender == t && hashtab_lookup(t, static_cast<t_symbol *>(data), &r) == 0 && is_record(r)) {
      add(h, reinterpret_cast<t_param_object *>(r));
      object_notify(h, gensym("param_add"), r);
    }
  }
  return 0;
}

void hub_show_window(t_param_hub *h) {
  if (h->h_window) object_method(h->h_window, gensym("front"));
}

void *hub_new(t_object *top) {
  if (!s_hub || !top) return nullptr;
  auto *h = static_cast<t_param_hub *>(object_alloc(s_hub));
  if (!h) return nullptr;
  if (!object_register(CLASS_NOBOX, symbol_unique(), h) ||
      object_attach_byptr_register(h, top, CLASS_NOBOX) != 0) {
    object_free(h);
    return nullptr;
  }
  h->h_toppatcher = top;
  gather(h);
  return h;
}

void hub_free(t_param_hub *h) {
  if (h->h_toppatcher) detach_all(h);
  set_slots(h, nullptr, 0);
}

}  // namespace

t_param_hub *hub_ensure(t_object *top) {
  if (t_param_hub *h = param_hub_get(top)) return h;
  auto *h = static_cast<t_param_hub *>(object_new(CLASS_NOBOX, gensym("param_hub"), top));
  if (h) object_obex_storeflags(top, syms().hub, O(h), CONTAINER_FLAG_REF);
  return h;
}

void hub_release(t_param_hub *h, t_param_object *r) {
  forget(h, r);
  object_detach_byptr(h, r);
  object_notify(h, gensym("param_remove"), r);
}

void hub_tablemade(t_param_hub *h) {
  if (h) gather(h);
}

void hub_initclass() {
  if (s_hub) return;
  t_class *c = class_new("param_hub", yol_method(hub_new), yol_method(hub_free),
                         static_cast<t_atom_long>(sizeof(t_param_hub)), nullptr, A_CANT, 0);
  if (!c) return;
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_param_hub, h_obex)));
  class_addmethod(c, yol_method(hub_notify), "notify", A_CANT, 0);
  class_addmethod(c, yol_method(hub_show_window), "show_window", 0);
  class_addattr(c, attr_offset_new("count", gensym("long"), ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER, nullptr,
                                   nullptr, offsetof(t_param_hub, h_count)));
  class_register(CLASS_NOBOX, c);
  s_hub = c;
}

}  // namespace param

YOL_BEGIN_C

t_param_hub *param_hub_get(t_object *toppatcher) {
  t_object *h = nullptr;
  if (!toppatcher || object_obex_lookup(toppatcher, param::syms().hub, &h) != 0) return nullptr;
  return reinterpret_cast<t_param_hub *>(h);
}

void param_hub_summon(t_object *x) {
  t_object *patcher = param::owner_patcher(x);
  t_object *top = patcher ? jpatcher_get_toppatcher(patcher) : nullptr;
  if (!top) top = patcher;
  t_param_hub *h = top ? param_hub_get(top) : nullptr;
  if (!h) {
    if (top)
      jpatcher_error_obtrusive(reinterpret_cast<t_jpatcher *>(top), x, "parameter: missing parameter hub.");
    else
      object_error(x, "parameter: missing parameter hub.");
    return;
  }
  object_method(h, gensym("show_window"));
}

YOL_END_C
