// The object list (class "objectlist"): the objects a row of the inspector shows. Changes reach every
// member; most queries ask the first.
#include <cstring>

#include "tools/inspector/inspector_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_defaults.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Made on first use by list_class() and kept from then on, so all lists share one class object.
t_class *s_class = nullptr;

// The list owns the pointer block but not the objects in it, so the objects outlive the list.
void objectlist_free(t_objectlist *x) {
  if (x->objects) sysmem_freeptr(x->objects);
  x->objects = nullptr;
  x->count = 0;
}

t_class *list_class() {
  if (!s_class) {
    s_class = class_new("objectlist", nullptr, yol_method(objectlist_free), sizeof(t_objectlist), nullptr, 0);
  }
  return s_class;
}

// The named default differs from the object's value (or there is none to compare).
bool deviates(t_object *o, t_symbol *name) { return !defaults_comparevalue(o, name); }

}  // namespace

// Null entries are skipped, so count can end below what was asked: {a, null, b} with a count of 3
// gives {a, b} and a count of 2, in a block with room for three. Empty input still gives a list,
// only without a block; a null result means an allocation failed. The fill relies on object_alloc
// leaving count at zero.
t_objectlist *objectlist_new(t_atom_long count, t_object *const *objects) {
  auto *x = static_cast<t_objectlist *>(object_alloc(list_class()));
  if (!x) return nullptr;
  if (count > 0 && objects) {
    x->objects =
        static_cast<t_object **>(sysmem_newptrclear(static_cast<t_ptr_size>(count) * sizeof(t_object *)));
    if (!x->objects) {
      object_free(x);
      return nullptr;
    }
    for (t_atom_long i = 0; i < count; ++i)
      if (objects[i]) x->objects[x->count++] = objects[i];
  }
  return x;
}

// Atoms that are not objects, or that hold a null one, are dropped and the rest keep their order.
// The vector is temporary: objectlist_new copies the pointers into its own block.
t_objectlist *objectlist_fromatoms(t_atom_long argc, const t_atom *argv) {
  std::vector<t_object *> objects;
  for (t_atom_long i = 0; argv && i < argc; ++i)
    if (atom_gettype(argv + i) == A_OBJ && atom_getobj(argv + i))
      objects.push_back(static_cast<t_object *>(atom_getobj(argv + i)));
  return objectlist_new(static_cast<t_atom_long>(objects.size()), objects.data());
}

t_object *objectlist_first(const t_objectlist *l) { return l && l->count > 0 ? l->objects[0] : nullptr; }

// Order counts, so {a, b} and {b, a} differ. A null list equals an empty one, and with both counts
// at zero neither pointer is read.
bool objectlist_same(const t_objectlist *a, const t_objectlist *b) {
  const t_int32 na = a ? a->count : 0, nb = b ? b->count : 0;
  if (na != nb) return false;
  for (t_int32 i = 0; i < na; ++i)
    if (a->objects[i] != b->objects[i]) return false;
  return true;
}

// The counts are compared before argv is read, so argv may be null when argc is 0. Order counts
// here too.
bool objectlist_matches(const t_objectlist *l, t_atom_long argc, const t_atom *argv) {
  const t_int32 n = l ? l->count : 0;
  if (argc != n) return false;
  for (t_int32 i = 0; i < n; ++i)
    if (atom_gettype(argv + i) != A_OBJ || atom_getobj(argv + i) != l->objects[i]) return false;
  return true;
}

bool objectlist_contains(const t_objectlist *l, const t_object *o) {
  for (t_int32 i = 0; l && i < l->count; ++i)
    if (l->objects[i] == o) return true;
  return false;
}

// Compacts in place: j never runs ahead of i, so no unread entry is overwritten. Removing b from
// {a, b, c, b} leaves {a, c} and a count of 2. The block keeps its size and the object is not
// freed.
void objectlist_remove(t_objectlist *l, const t_object *o) {
  if (!l) return;
  t_int32 j = 0;
  for (t_int32 i = 0; i < l->count; ++i)
    if (l->objects[i] != o) l->objects[j++] = l->objects[i];
  l->count = j;
}

void objectlist_attach(t_objectlist *l, t_object *client, t_symbol *name_space) {
  for (t_int32 i = 0; l && i < l->count; ++i) object_attach_byptr_register(client, l->objects[i], name_space);
}

void objectlist_detach(t_objectlist *l, t_object *client) {
  for (t_int32 i = 0; l && i < l->count; ++i) object_detach_byptr(client, l->objects[i]);
}

void objectlist_notify(t_objectlist *l, t_symbol *msg, void *data) {
  for (t_int32 i = 0; l && i < l->count; ++i) object_notify(l->objects[i], msg, data);
}

// Results are ignored, so an object that refuses the value does not stop the ones after it.
void objectlist_setattr(t_objectlist *l, t_symbol *name, t_atom_long argc, t_atom *argv) {
  for (t_int32 i = 0; l && i < l->count; ++i) object_attr_setvalueof(l->objects[i], name, argc, argv);
}

void objectlist_freeze(t_objectlist *l, t_symbol *name, t_atom_long on) {
  for (t_int32 i = 0; l && i < l->count; ++i) object_attr_freeze(l->objects[i], name, on);
}

// An added attribute: type "atom", the value given, marked "instanceattr".
void objectlist_addattr(t_objectlist *l, t_symbol *name, t_atom_long argc, t_atom *argv) {
  for (t_int32 i = 0; l && i < l->count; ++i) {
    t_object *o = l->objects[i];
    t_object *attr = attribute_new(name->s_name, gensym("atom"), 0, nullptr, nullptr);
    // Once object_addattr returns 0 the attribute belongs to the object. Until then it is ours, so
    // a refused one is freed here and the loop goes on with the next object.
    if (!attr || object_addattr(o, attr) != 0) {
      if (attr) object_free(attr);
      continue;
    }
    object_attr_addattr_parse(o, name->s_name, "instanceattr", gensym("long"), 0, "1");
    if (argc > 0 && argv) object_attr_setvalueof(o, name, argc, argv);
  }
}

void objectlist_deleteattr(t_objectlist *l, t_symbol *name) {
  for (t_int32 i = 0; l && i < l->count; ++i) object_deleteattr(l->objects[i], name);
}

bool objectlist_anyfrozen(const t_objectlist *l, t_symbol *name) {
  for (t_int32 i = 0; l && i < l->count; ++i)
    if (object_attr_frozen(l->objects[i], name)) return true;
  return false;
}

// Compares each frozen value with the object's current one and stops at the first difference.
// Objects where the attribute is not frozen do not count.
bool objectlist_anyfrozendeviates(const t_objectlist *l, t_symbol *name) {
  for (t_int32 i = 0; l && i < l->count; ++i) {
    t_object *o = l->objects[i];
    if (!object_attr_frozen(o, name)) continue;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof_frozen(o, name, 1, &ac, &av) != 0) {
      // The value block is the caller's to free, on the failing path as well.
      if (av) sysmem_freeptr(av);
      continue;
    }
    const bool same = atoms_equal(attr_value(o, name), ac, av);
    if (av) sysmem_freeptr(av);
    if (!same) return true;
  }
  return false;
}

// An empty or null list answers false here, while objectlist_allsave answers true for one.
bool objectlist_allhavedefault(const t_objectlist *l, t_symbol *name) {
  if (!l || l->count <= 0) return false;
  for (t_int32 i = 0; i < l->count; ++i)
    if (!object_attr_hasdefault(l->objects[i], name)) return false;
  return true;
}

// The default is looked for first, so an object without one is passed over and not reported as
// deviating.
t_object *objectlist_firstdeviatingdefault(const t_objectlist *l, t_symbol *name) {
  for (t_int32 i = 0; l && i < l->count; ++i) {
    t_object *o = l->objects[i];
    if (object_attr_hasdefault(o, name) && deviates(o, name)) return o;
  }
  return nullptr;
}

bool objectlist_anydeviatesdefault(const t_objectlist *l, t_symbol *name) {
  return objectlist_firstdeviatingdefault(l, name) != nullptr;
}

bool objectlist_allsave(const t_objectlist *l, t_symbol *name) {
  for (t_int32 i = 0; l && i < l->count; ++i)
    if (!object_attr_saveable(l->objects[i], name)) return false;
  return true;
}
