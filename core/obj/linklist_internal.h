// Kernel-private side of the linked list: the class set-up and the node-level operations the
// exported calls are built from.
//
// The node-level calls expect the caller to hold the list's lock (linklist_lock) or the list to
// be readonly. linklist_unlink keeps count, cache and every iteration's position right.
#ifndef YOL_LINKLIST_INTERNAL_H
#define YOL_LINKLIST_INTERNAL_H

#include "yol/ext_linklist.h"

YOL_BEGIN_C

// Makes the class "linklist" (not registered in a namespace) once; later calls do nothing. The
// object-extension start-up calls it; linklist_new calls it too, so the first list may come
// first. Safe from any thread.
void linklist_init(void);
extern t_class *g_linklist_class;

// One iteration in progress (linklist_funall and friends): the node it visits next and the
// cursor it restores at its end. Removals keep both pointing at live nodes.
struct llwalk {
  t_llelem *next;
  t_llelem *saved;
  struct llwalk *link;
};

// A new empty list that locks with a mutex its owner lends it (a hash table lends one mutex to all
// its slot lists); null for a null mutex or without memory. Free it with linklist_chuck_lent,
// which frees its nodes but never its elements, and leaves the mutex to the lender.
t_linklist *linklist_new_lent(t_systhread_mutex lock);
void linklist_chuck_lent(t_linklist *x);

// Take and release the list's lock: 1 when the mutex was taken (0 for a readonly list), which
// the release needs.
short linklist_lock(t_linklist *x);
void linklist_unlock(t_linklist *x, short locked);

// Node level (lock held).
t_llelem *linklist_findobjptr(t_linklist *x, void *o);  // cache first, then from the head
t_llelem *linklist_newelem(void *o);                    // a cleared node; null without memory
void linklist_appendelem(t_linklist *x, t_llelem *e);
void linklist_linkbefore(t_linklist *x, t_llelem *e, t_llelem *before);  // null before: at the end
void linklist_unlink(t_linklist *x, t_llelem *e);

// Takes the lock, empties the list and hands back its former chain of nodes, elements not freed
// (the caller frees nodes and elements). *busy becomes 1 when an iteration of the list is in
// progress (the list must then stay alive), else 0; busy may be null.
t_llelem *linklist_detachall(t_linklist *x, short *busy);
// Frees a node's element by the list's free mode and the node's flags (no lock needed).
void linklist_freeelement(t_atom_long listflags, void *thing, t_atom_long nodeflags);

YOL_END_C

#ifdef __cplusplus
// Holds a list's lock for a scope (nothing for a readonly list); release() lets it go early.
class LinklistLock {
 public:
  explicit LinklistLock(t_linklist *x) : x_(x), locked_(linklist_lock(x)) {}
  ~LinklistLock() { release(); }
  void release() {
    if (x_) linklist_unlock(x_, locked_);
    x_ = nullptr;
  }
  LinklistLock(const LinklistLock &) = delete;
  LinklistLock &operator=(const LinklistLock &) = delete;

 private:
  t_linklist *x_;
  short locked_;
};
#endif

#endif
