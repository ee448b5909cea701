// The kernel's ordered container: a doubly linked list of pointers (normally kernel objects),
// guarded by its own mutex.
//
// A list is a kernel object of class "linklist": free it with object_free (its elements are freed
// by its free mode) or with linklist_chuck (its elements are kept). Every call accepts a null list
// and then does nothing. Indices are 0-based; an element is the stored pointer, never a node.
//
// Free modes (linklist_flags), shared with the hash table:
//   0                      elements are kernel objects owned by the list: freed with freeobject
//   CONTAINER_FLAG_REF     objects owned elsewhere: never freed
//   CONTAINER_FLAG_DATA    plain data: never freed, never sent messages
//   CONTAINER_FLAG_MEMORY  kernel memory blocks owned by the list: freed with sysmem_freeptr
// Bits 1 and 2 win over bit 4. Node flags 1 or 2 (linklist_objptrflags) keep one element alive.
//
// Locking: each call is atomic with respect to the others on the same list, unless the list is
// readonly (single-thread use, no locking). The lock is not recursive: comparisons and tests
// (findfirst, findall, insert_sorted, sort) run with it held and must not call locked operations
// on the same list. The callbacks of funall, funall_break and methodall run without it and may
// change the list, removing the current or any other element included.
#ifndef YOL_EXT_LINKLIST_H
#define YOL_EXT_LINKLIST_H

#include "yol/ext_mess.h"
#include "yol/ext_systhread.h"

YOL_BEGIN_C

// Free-mode bits of lists, hash tables and hash entries.
enum {
  CONTAINER_FLAG_REF = 1,
  CONTAINER_FLAG_DATA = 2,
  CONTAINER_FLAG_MEMORY = 4,
  CONTAINER_FLAG_SILENT = 256  // hash tables: no notifications
};

// One node: a small kernel-memory block.
typedef struct llelem {
  void *thing;  // the element
  struct llelem *next;
  struct llelem *prev;
  t_int32 flags;  // node flags: 1 or 2 mark this element as not owned
} t_llelem;

struct llwalk;

typedef struct linklist {
  t_object ob;
  t_int32 count;           // number of nodes
  t_llelem *head;          // first node, null when empty
  t_llelem *tail;          // last node, null when empty
  t_int32 readonly;        // nonzero: no locking (single-thread use)
  t_systhread_mutex lock;  // a normal (non-recursive) mutex
  t_llelem *cache;         // node last handed out by next, prev or last; searches look at it first
  t_int32 flags;           // free mode
  t_llelem *cursor;        // during an iteration: the node to be visited next
  struct llwalk *walks;    // kernel use: the iterations in progress
  t_llelem *indexnode;     // kernel use: the node of the last look-up by index (locked lists)
  t_atom_long indexpos;    // kernel use: its index
} t_linklist;

// A test or comparison: nonzero for a match, or when a belongs before b.
typedef t_atom_long (*t_llcmpfn)(void *a, void *b);
// A function called for elements: fn(element, arg).
typedef t_ptr_int (*t_llfunfn)(void *element, void *arg);

// Creation and lifetime.
t_linklist *linklist_new(void);      // null when memory runs out
void linklist_free(t_linklist *x);   // the class's free method (reached through object_free)
void linklist_chuck(t_linklist *x);  // frees the nodes and the list, never the elements
void linklist_clear(t_linklist *x);  // removes every node, freeing elements by the free mode

// Access.
t_atom_long linklist_getsize(t_linklist *x);
void *linklist_getindex(t_linklist *x, t_atom_long index);  // null when out of range
t_atom_long linklist_objptr2index(t_linklist *x, void *p);  // -1 when absent or p is null
// Copies the first min(max, count) elements into a; how many; -1 for a null array or empty list.
t_atom_long linklist_makearray(t_linklist *x, void **a, t_atom_long max);
// *next := the element after (before) the first node holding p, null at the end or when absent.
t_atom_long linklist_next(t_linklist *x, void *p, void **next);
t_atom_long linklist_prev(t_linklist *x, void *p, void **prev);
t_atom_long linklist_last(t_linklist *x, void **item);
t_atom_long linklist_getflags(t_linklist *x);
t_atom_long linklist_getobjptrflags(t_linklist *x, void *p);  // 0 when absent

// Insertion; -1 (0 for the objptr forms) for a null list, an absent reference or no memory.
t_atom_long linklist_append(t_linklist *x, void *o);  // the new count
// Inserts before the node at index (a negative index: at the front; at or past the end:
// appended). Answers the position where the walk stopped: the new element's index inside the
// list, count - 1 (taken before the insertion) when appended.
t_atom_long linklist_insertindex(t_linklist *x, void *o, t_atom_long index);
// Inserts before the first element e with cmp(o, e) nonzero (appends when none); answers the new
// element's index. With cmp(a, b) = a < b equal elements keep insertion order.
t_atom_long linklist_insert_sorted(t_linklist *x, void *o, t_llcmpfn cmp);
t_atom_long linklist_insertafterobjptr(t_linklist *x, void *o, void *objptr);   // 1 done, 0 not
t_atom_long linklist_insertbeforeobjptr(t_linklist *x, void *o, void *objptr);  // 1 done, 0 not

// Moving and changing.
t_atom_long linklist_moveafterobjptr(t_linklist *x, void *o, void *objptr);   // 1 done, 0 not
t_atom_long linklist_movebeforeobjptr(t_linklist *x, void *o, void *objptr);  // 1 done, 0 not
t_atom_long linklist_substitute(t_linklist *x, void *p, void *newp);          // the old element is kept
void linklist_reverse(t_linklist *x);
void linklist_rotate(t_linklist *x, t_atom_long n);               // n > 0: the tail to the front n times
void linklist_swap(t_linklist *x, t_atom_long a, t_atom_long b);  // nothing unless both exist
void linklist_shuffle(t_linklist *x);
// Insertion sort that moves nodes: cmp(a, b) nonzero means a stays before b. Elements equal
// both ways end in reverse order of their earlier positions.
void linklist_sort(t_linklist *x, t_llcmpfn cmp);

// Removal: the former index, or -1.
t_atom_long linklist_deleteindex(t_linklist *x, t_atom_long index);  // frees by the free mode
t_atom_long linklist_chuckindex(t_linklist *x, t_atom_long index);   // element kept
t_atom_long linklist_chuckobject(t_linklist *x, void *o);            // element kept

// Search and iteration.
// *o := the first non-null element with test(element, arg) nonzero; its index, or -1 and null.
t_atom_long linklist_findfirst(t_linklist *x, void **o, t_llcmpfn test, void *arg);
// *out := null, or a new list of every matching non-null element (free it with linklist_chuck
// when the elements are not its own).
void linklist_findall(t_linklist *x, t_linklist **out, t_llcmpfn test, void *arg);
t_atom_long linklist_match(void *a, void *b);  // 1 when equal
void linklist_funall(t_linklist *x, t_llfunfn fn, void *arg);
t_atom_long linklist_funall_break(t_linklist *x, t_llfunfn fn, void *arg);  // 1 at the first nonzero
t_ptr_int linklist_funindex(t_linklist *x, t_atom_long index, t_llfunfn fn, void *arg);
// Sends the selector with up to 16 pointer-sized arguments to every non-null element
// (object_method); nothing in free modes with bit 2 or 4.
void linklist_methodall(t_linklist *x, t_symbol *s, ...);
void *linklist_methodindex(t_linklist *x, t_atom_long index, t_symbol *s, ...);

// Modes.
void linklist_readonly(t_linklist *x, t_atom_long readonly);
void linklist_flags(t_linklist *x, t_atom_long flags);
t_atom_long linklist_objptrflags(t_linklist *x, void *p, t_atom_long flags);

// Posts the list's fields and the address of every node.
void linklist_print(t_linklist *x);

YOL_END_C

#endif
