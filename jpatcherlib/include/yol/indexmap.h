// The index map (class "indexmap", made only by indexmap_new): the row store of a data view. An
// ordered list of opaque pointers (row references, not owned) in which a row is found by its
// position and by its pointer, both in constant time; appends, single and multiple deletes, moves
// and sorts keep every row's position up to date.
//
//   t_indexmap *m = indexmap_new();
//   indexmap_append(m, a);              // a at 0
//   indexmap_append(m, b);              // b at 1
//   indexmap_move(m, b, 0);             // b, a
//   t_atom_long i;
//   indexmap_indexfromdata(m, a, &i);   // 0, i == 1
//   object_free(m);
//
// Every call takes the map's mutex, readers too, so a reader on another thread sees the map only
// between two changes. A sort's comparison runs with the mutex held and must not call the map.
#ifndef YOL_INDEXMAP_H
#define YOL_INDEXMAP_H

#include "yol/ext_hashtab.h"
#include "yol/ext_systhread.h"

YOL_BEGIN_C

// One row (owned by the map).
typedef struct _indexmap_entry {
  t_atom_long index;  // the entry's position
  void *data;         // the row reference (not owned)
  t_atom_long mark;   // set during a multiple delete
} t_indexmap_entry;

typedef struct _indexmap {
  t_object header;
  t_hashtab *lookup;             // 1021 slots: data pointer to entry
  t_indexmap_entry **entries;    // position order: entries[i]->index == i
  t_atom_long capacity;          // slots of the array: 100, growing by 100
  t_atom_long count;             // rows
  t_systhread_mutex lock;        // one per map
} t_indexmap;

enum { INDEXMAP_SLOTS = 1021, INDEXMAP_STEP = 100 };

// Answers nonzero when the row a belongs before the row b.
typedef t_atom_long (*t_indexmap_cmpfn)(void *a, void *b);

// Registers the class (once; the library's start-up).
void indexmap_initclass(void);
// A new empty map (capacity 100); null without memory.
t_indexmap *indexmap_new(void);
// The class's free method (reached through object_free): entries, table, array and mutex.
void indexmap_free(t_indexmap *x);
// Frees every entry and starts again as a new map (capacity 100, count 0).
void indexmap_clear(t_indexmap *x);
// Appends a row. The map does not check for duplicates: a pointer appended twice gives a second
// row, which lookups and deletes by pointer then find.
void indexmap_append(t_indexmap *x, void *data);
// Deletes the row of the pointer (-1 when it is not in the map) or at the position (-1 at or
// past the count); the rows after it move down one place.
t_yol_err indexmap_delete(t_indexmap *x, void *data);
t_yol_err indexmap_delete_index(t_indexmap *x, t_atom_long index);
// Deletes several rows in one sweep: the rows of the given pointers (those not in the map are
// skipped) or at the given positions (those at or past the count are skipped). 0.
t_yol_err indexmap_delete_multi(t_indexmap *x, t_atom_long count, void **data);
t_yol_err indexmap_delete_index_multi(t_indexmap *x, t_atom_long count, t_atom_long *indices);
// Moves the row of the pointer to the position (0 to count - 1; a position past the end moves it
// to the end, a negative one to the start). 0, or the lookup table's error for a pointer that is
// not in the map.
t_yol_err indexmap_move(t_indexmap *x, void *data, t_atom_long newindex);
// The row at the position, null outside 0 to count - 1.
void *indexmap_datafromindex(t_indexmap *x, t_atom_long index);
// The position of the row: 0 and *index set, or the lookup table's nonzero error with *index
// untouched.
t_yol_err indexmap_indexfromdata(t_indexmap *x, void *data, t_atom_long *index);
t_atom_long indexmap_getsize(t_indexmap *x);
// Sorts the rows with the comparison, as an insertion sort does: each row in turn, in position
// order, goes before the first row already sorted for which cmp(sorted row, row) answers 0, or to
// the end. The place is found by binary search, so a comparison that orders consistently costs
// O(n log n) calls and gives the order of the insertion sort.
void indexmap_sort(t_indexmap *x, t_indexmap_cmpfn cmp);

YOL_END_C

#endif
