// The atom array: a kernel object (class "atomarray" in "nobox") owning a growable array of atoms.
//
// The array owns its block of atoms but never the objects that object atoms point to: freeing or
// clearing an array leaves those objects alive. The block moves on every append and removal, so a
// pointer from atomarray_getatoms is valid only until the next change. No call locks; use an array
// from one thread at a time.
//
// Every call accepts a null array (answering -1 or null where it has a result) except
// atomarray_getsize, atomarray_clear, atomarray_appendatom, atomarray_appendatoms,
// atomarray_chuckindex and atomarray_funall.
#ifndef YOL_EXT_ATOMARRAY_H
#define YOL_EXT_ATOMARRAY_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

typedef struct _atomarray {
  t_object ob;
  t_atom_long count;  // number of atoms
  t_atom *atoms;      // kernel memory of count atoms, owned by the array (null when empty)
} t_atomarray;

// Called with the address of each atom in turn and the caller's argument.
typedef t_ptr_int (*t_atomarray_funfn)(t_atom *a, void *arg);

// A new array holding copies of count atoms (atoms may be null only when count is 0). The array
// is empty when its block cannot be had; null when the object cannot be made.
t_atomarray *atomarray_new(t_atom_long count, const t_atom *atoms);
// The free method (reached through object_free): atomarray_clear.
void atomarray_free(t_atomarray *x);

// Replaces the contents with copies of the atoms. 0; -1 for a null array or when memory runs out
// (the array is then empty).
t_yol_err atomarray_setatoms(t_atomarray *x, t_atom_long count, const t_atom *atoms);
// The count and the array's own atoms (no copy). 0; -1 when any argument is null.
t_yol_err atomarray_getatoms(t_atomarray *x, t_atom_long *count, t_atom **atoms);
// The atoms copied by copyatoms (caller's buffer or a new block, see ext_atom.h); its result, or
// -1 for a null array.
t_yol_err atomarray_copyatoms(t_atomarray *x, t_atom_long *count, t_atom **atoms);
t_atom_long atomarray_getsize(t_atomarray *x);
// A copy of the atom at index. 0; -1 for a null array or out pointer, or an index outside
// 0 ... count - 1.
t_yol_err atomarray_getindex(t_atomarray *x, t_atom_long index, t_atom *a);

// A new array with copies of the atoms (object atoms point to the same objects); null for null.
t_atomarray *atomarray_duplicate(t_atomarray *x);
// A new array in which every object atom holds a clone of the source's object (object_clone).
// An object that cannot be cloned is posted and leaves a null object atom. Null for null.
t_atomarray *atomarray_clone(t_atomarray *x);

// Adds copies at the end. 0; -1 when memory runs out (the array is then unchanged).
t_yol_err atomarray_appendatom(t_atomarray *x, const t_atom *a);
t_yol_err atomarray_appendatoms(t_atomarray *x, t_atom_long count, const t_atom *atoms);
// Removes the atom at index, moving the later ones down; an index outside 0 ... count - 1 changes
// nothing.
void atomarray_chuckindex(t_atomarray *x, t_atom_long index);
// Frees the block; count becomes 0.
void atomarray_clear(t_atomarray *x);
// fn(&atoms[i], arg) for i from 0 while i < count (the count is read again after each call).
void atomarray_funall(t_atomarray *x, t_atomarray_funfn fn, void *arg);

// Replaces argument placeholders (prefix character and argument number) in every atom in place
// with atom_replacearg, freeing replaced string objects. 1 when any atom changed, else 0.
t_atom_long atomarray_replaceargs(t_atomarray *x, t_atom_long argc, const t_atom *argv, char prefix,
                                  t_atom_long keep);
// atomarray_replaceargs with '#' and keep 0.
t_atom_long atomarray_replacepoundargs(t_atomarray *x, t_atom_long argc, const t_atom *argv);

YOL_END_C

#endif
