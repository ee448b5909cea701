// The atom array: an owned, growable block of atoms as a kernel object.
#include <cstring>
#include <limits>
#include <mutex>

#include "obj/dataclasses_internal.h"
#include "obj/dictionary_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

namespace {

// The detour through void (*)(void) lets function pointers of differing signatures share the one
// type method; a pointer must be cast back to its real signature before it is called.
template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// Upper limit for a count, against which appendatoms checks a sum before it forms it.
constexpr t_atom_long kMaxCount = std::numeric_limits<t_atom_long>::max();

// A new, uninitialised block of n atoms (null when memory runs out).
t_atom *block_new(t_atom_long n) {
  return static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_atom)));
}

}  // namespace

YOL_BEGIN_C

t_class *g_atomarray_class = nullptr;

// A positive count without atoms, or a copy that fails, still yields an object, but an empty one;
// null means that the class or the object itself could not be made.
t_atomarray *atomarray_new(t_atom_long count, const t_atom *atoms) {
  atomarray_init();
  if (!g_atomarray_class) return nullptr;
  auto *x = static_cast<t_atomarray *>(object_alloc(g_atomarray_class));
  if (!x) return nullptr;
  // setatoms begins with a clear, which frees x->atoms, so the pointer has to be null before the
  // first call.
  x->count = 0;
  x->atoms = nullptr;
  if (count > 0) {
    if (!atoms)
      error("atomarray_new: no atoms given for a count of %d", static_cast<int>(count));
    else
      atomarray_setatoms(x, count, atoms);
  }
  return x;
}

// Leaves a null block and a count of 0, the state of an empty array, so clearing twice does no
// harm.
void atomarray_clear(t_atomarray *x) {
  if (!x) return;
  if (x->atoms) sysmem_freeptr(x->atoms);
  x->atoms = nullptr;
  x->count = 0;
}

// Releases the block alone; objects that the atoms point to are not freed here.
void atomarray_free(t_atomarray *x) {
  if (x) atomarray_clear(x);
}

// The old contents go first, so any failure after that leaves the array empty, unlike appendatoms.
// For the same reason atoms must not point into x's own block. A count of 0 or less is a plain
// clear and succeeds.
t_yol_err atomarray_setatoms(t_atomarray *x, t_atom_long count, const t_atom *atoms) {
  if (!x) return YOL_ERR_GENERIC;
  atomarray_clear(x);
  if (count <= 0) return YOL_ERR_NONE;
  if (!atoms) return YOL_ERR_GENERIC;
  t_atom *block = block_new(count);
  if (!block) return YOL_ERR_GENERIC;
  std::memcpy(block, atoms, static_cast<t_ptr_size>(count) * sizeof(t_atom));
  x->atoms = block;
  x->count = count;
  return YOL_ERR_NONE;
}

// Lends the array's own block rather than a copy: the pointer holds only until the next call that
// sets, appends, removes or clears. It is null for an empty array.
t_yol_err atomarray_getatoms(t_atomarray *x, t_atom_long *count, t_atom **atoms) {
  if (!x || !count || !atoms) return YOL_ERR_GENERIC;
  *count = x->count;
  *atoms = x->atoms;
  return YOL_ERR_NONE;
}

t_yol_err atomarray_copyatoms(t_atomarray *x, t_atom_long *count, t_atom **atoms) {
  if (!x) return YOL_ERR_GENERIC;
  return copyatoms(x->count, x->atoms, count, atoms);
}

t_atom_long atomarray_getsize(t_atomarray *x) { return x ? x->count : 0; }

t_yol_err atomarray_getindex(t_atomarray *x, t_atom_long index, t_atom *a) {
  if (!x || !a || index < 0 || index >= x->count) return YOL_ERR_GENERIC;
  *a = x->atoms[index];
  return YOL_ERR_NONE;
}

// A shallow copy: an object atom in the duplicate points to the same object as in the original,
// whereas atomarray_clone also copies nested dictionaries and atom arrays.
t_atomarray *atomarray_duplicate(t_atomarray *x) {
  if (!x) return nullptr;
  return atomarray_new(x->count, x->atoms);
}

t_atomarray *atomarray_clone(t_atomarray *x) {
  if (!x) return nullptr;
  // With the dictionaries and atom arrays it holds, at any depth.
  return reinterpret_cast<t_atomarray *>(dictionary_clonevalue(reinterpret_cast<t_object *>(x)));
}

t_yol_err atomarray_appendatoms(t_atomarray *x, t_atom_long count, const t_atom *atoms) {
  if (!x) return YOL_ERR_GENERIC;
  if (count <= 0) return YOL_ERR_NONE;
  if (!atoms) return YOL_ERR_GENERIC;
  if (x->count == 0 || !x->atoms) return atomarray_setatoms(x, count, atoms);
  // Compared by subtraction, because x->count + count could itself overflow.
  if (count > kMaxCount - x->count) return YOL_ERR_GENERIC;
  t_atom_long total = x->count + count;
  // A new block first, so that the array stays as it was when memory runs out.
  t_atom *block = block_new(total);
  if (!block) return YOL_ERR_GENERIC;
  std::memcpy(block, x->atoms, static_cast<t_ptr_size>(x->count) * sizeof(t_atom));
  // With 3 atoms held and 2 added, the new ones land at 3 and 4 of a block of 5. The old block is
  // freed only after this copy, so here atoms may point into the array itself.
  std::memcpy(block + x->count, atoms, static_cast<t_ptr_size>(count) * sizeof(t_atom));
  sysmem_freeptr(x->atoms);
  x->atoms = block;
  x->count = total;
  return YOL_ERR_NONE;
}

// Each call reallocates and copies the whole array, so a long run is better added with one
// appendatoms.
t_yol_err atomarray_appendatom(t_atomarray *x, const t_atom *a) { return atomarray_appendatoms(x, 1, a); }

void atomarray_chuckindex(t_atomarray *x, t_atom_long index) {
  if (!x || index < 0 || index >= x->count) return;
  t_atom_long left = x->count - 1;
  // Removing the last atom goes through clear, so that an empty array owns no block.
  if (left == 0) {
    atomarray_clear(x);
    return;
  }
  // Closes the gap in place: with 4 atoms and index 1, left is 3 and the 2 atoms at 2 and 3 move
  // down to 1 and 2. The ranges overlap, hence memmove.
  std::memmove(x->atoms + index, x->atoms + index + 1, static_cast<t_ptr_size>(left - index) * sizeof(t_atom));
  // Shrink into a fresh block; without one the larger block simply stays.
  if (t_atom *block = block_new(left)) {
    std::memcpy(block, x->atoms, static_cast<t_ptr_size>(left) * sizeof(t_atom));
    sysmem_freeptr(x->atoms);
    x->atoms = block;
  }
  x->count = left;
}

// The callback gets a pointer into the block and may edit the atom in place. Count and block are
// read again on each turn, but a callback that removes the current atom makes the loop skip the
// one that moves into its place.
void atomarray_funall(t_atomarray *x, t_atomarray_funfn fn, void *arg) {
  if (!x || !fn) return;
  for (t_atom_long i = 0; i < x->count; ++i) fn(&x->atoms[i], arg);
}

// Answers 1 if at least one atom changed, not how many did.
t_atom_long atomarray_replaceargs(t_atomarray *x, t_atom_long argc, const t_atom *argv, char prefix,
                                  t_atom_long keep) {
  if (!x) return 0;
  t_atom_long changed = 0;
  for (t_atom_long i = 0; i < x->count; ++i)
    if (atom_replacearg(&x->atoms[i], argc, argv, prefix, keep, 0)) changed = 1;
  return changed;
}

t_atom_long atomarray_replacepoundargs(t_atomarray *x, t_atom_long argc, const t_atom *argv) {
  return atomarray_replaceargs(x, argc, argv, '#', 0);
}

static void atomarray_makeclass() {
  t_class *c = class_new("atomarray", as_method(atomarray_new), as_method(atomarray_free), sizeof(t_atomarray),
                         nullptr, A_CANT, 0);
  if (!c) return;
  struct {
    const char *selector;
    method fn;
  } const methods[] = {
      {"setatoms", as_method(atomarray_setatoms)},     {"getatoms", as_method(atomarray_getatoms)},
      {"copyatoms", as_method(atomarray_copyatoms)},   {"getvalueof", as_method(atomarray_copyatoms)},
      {"setvalueof", as_method(atomarray_setatoms)},   {"getindex", as_method(atomarray_getindex)},
      {"duplicate", as_method(atomarray_duplicate)},   {"getsize", as_method(atomarray_getsize)},
      {"object_clone", as_method(atomarray_clone)},    {"append", as_method(atomarray_appendatom)},
      {"appendatoms", as_method(atomarray_appendatoms)}, {"chuckindex", as_method(atomarray_chuckindex)},
      {"clear", as_method(atomarray_clear)},           {"funall", as_method(atomarray_funall)},
  };
  for (const auto &m : methods) class_addmethod(c, m.fn, m.selector, A_CANT, 0);
  // The global is set only after registration succeeds, so a failure leaves it null and
  // atomarray_new answers null.
  if (class_register(CLASS_NOBOX, c) != YOL_ERR_NONE) return;
  g_atomarray_class = c;
}

// The class is made on the first call, and concurrent callers wait for it. A failed attempt also
// counts as done and is not repeated.
void atomarray_init(void) {
  static std::once_flag once;
  std::call_once(once, atomarray_makeclass);
}

YOL_END_C
