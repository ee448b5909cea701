// The linked list: a doubly linked list of pointers guarded by its own (non-recursive) mutex.
//
// Iterations that call out (funall, funall_break, methodall) release the lock around each call
// and keep their position in a walk record linked into the list; every unlink moves a walk that
// names the removed node on to the node after it, so the called code may remove any element.
#include "obj/linklist_internal.h"

#include <inttypes.h>
#include <stdarg.h>

#include <mutex>

#include "obj/class_internal.h"
#include "obj/mess_internal.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

YOL_BEGIN_C

t_class *g_linklist_class = nullptr;

YOL_END_C

namespace {

// An element is left alone on freeing when either the list's flags or its own node's flags hold
// one of these bits.
constexpr t_int32 kNotOwned = CONTAINER_FLAG_REF | CONTAINER_FLAG_DATA;
// A list with either of these flags sends no messages: its elements are not taken to be objects,
// so methodall and methodindex stop before touching one.
constexpr t_int32 kNoMessages = CONTAINER_FLAG_DATA | CONTAINER_FLAG_MEMORY;
// The call in send spells out this many words one by one, so the two must change together.
constexpr int kMaxMethodArgs = 16;

using Locked = LinklistLock;

// An iteration that calls out without the lock. Constructed and destroyed with the lock not held;
// step() hands out the next element and leaves the lock released for the call. The destructor
// restores the cursor the list had before, also when the call unwinds.
class Walk {
 public:
  // Joins the list's chain of walks and leaves the lock held, so the first step() can read the
  // head without locking again. The record lives inside this object, which is why a Walk must not
  // be copied and the list must outlive it.
  explicit Walk(t_linklist *x) : x_(x) {
    locked_ = linklist_lock(x);
    w_.saved = x->cursor;
    w_.next = x->head;
    w_.link = x->walks;
    x->walks = &w_;
    held_ = true;
  }
  // The lock is held here after a walk that ran to its end, and not held after an early return or
  // an unwinding call; held_ tells the two apart.
  ~Walk() {
    if (!held_) locked_ = linklist_lock(x_);
    // The record need not be the first of the chain: a nested walk, or one on another thread, may
    // have joined after it.
    for (llwalk **p = &x_->walks; *p; p = &(*p)->link) {
      if (*p == &w_) {
        *p = w_.link;
        break;
      }
    }
    x_->cursor = w_.saved;
    linklist_unlock(x_, locked_);
  }
  Walk(const Walk &) = delete;
  Walk &operator=(const Walk &) = delete;

  // False at the end (lock still held, released by the destructor).
  bool step(void **element) {
    // On the first call the constructor's lock is still held; on later ones it was released for
    // the call and is taken again.
    if (!held_) {
      locked_ = linklist_lock(x_);
      held_ = true;
    }
    t_llelem *node = w_.next;
    if (!node) return false;
    *element = node->thing;
    // The following node is recorded before the lock goes, because the called code may free this
    // one. With A and B in the list, a C appended during A's call is still reached; appended
    // during B's call it is not, since the record is already null.
    w_.next = node->next;
    x_->cursor = w_.next;
    linklist_unlock(x_, locked_);
    held_ = false;
    return true;
  }

 private:
  t_linklist *x_;
  llwalk w_{};
  short locked_ = 0;
  bool held_ = false;
};

// Node at index, or null.
// Every change of the chain forgets the remembered position of the last look-up by index.
inline void forget_index(t_linklist *x) { x->indexnode = nullptr; }

// The node at an index (lock held). A locked list remembers the node of its last look-up, so a
// loop over the indexes walks the chain once; the walk starts from whichever of the head, the
// remembered node or the tail is nearest. Readonly lists are read by several threads at once and
// remember nothing.
t_llelem *elem_at(t_linklist *x, t_atom_long index) {
  // The range check makes the walks below end on a real node. On an empty list count is 0, so even
  // index 0 is refused.
  if (index < 0 || index >= x->count) return nullptr;
  t_llelem *e = x->head;
  t_atom_long i = 0;
  const t_atom_long last = x->count - 1;
  if (!x->readonly && x->indexnode) {
    const t_atom_long from = x->indexpos;
    const t_atom_long d = index > from ? index - from : from - index;
    // The remembered node is used only when strictly nearer than both ends. With 100 elements and
    // position 50 remembered, index 51 is 1 step from it, against 51 from the head and 48 from the
    // tail.
    if (d < index && d < last - index) {
      e = x->indexnode;
      i = from;
    }
  }
  // Reached with the start still at the head: the tail is taken when nearer. In a list of 100,
  // index 98 is then one step back instead of 98 forward.
  if (e == x->head && i == 0 && last - index < index) {
    e = x->tail;
    i = last;
  }
  while (e && i < index) {
    e = e->next;
    ++i;
  }
  while (e && i > index) {
    e = e->prev;
    --i;
  }
  if (!x->readonly) {
    x->indexnode = e;
    x->indexpos = index;
  }
  return e;
}

// Frees a detached chain of nodes and leaves the elements they name alive. The link is read before
// its node is freed.
void free_nodes(t_llelem *e) {
  while (e) {
    t_llelem *next = e->next;
    sysmem_freeptr(e);
    e = next;
  }
}

// The arguments of methodall and methodindex, passed on unchanged as pointer-sized words.
struct MethodArgs {
  void *w[kMaxMethodArgs];
};

// Hands on all sixteen words whatever the method declares, so each argument has to travel as a
// pointer-sized word.
void *send(void *o, t_symbol *s, const MethodArgs &a) {
  return object_method(o, s, a.w[0], a.w[1], a.w[2], a.w[3], a.w[4], a.w[5], a.w[6], a.w[7], a.w[8], a.w[9],
                       a.w[10], a.w[11], a.w[12], a.w[13], a.w[14], a.w[15]);
}

// Reads the 16 words the caller may have passed. A caller passing fewer leaves the rest
// unspecified; they are handed on and the method reads only those it declares.
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize_address))
#endif
void read_args(va_list ap, MethodArgs *a) {
  for (auto &w : a->w) w = va_arg(ap, void *);
}

// A function as a method entry's function (entries reach them through typed calls).
template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

}  // namespace

YOL_BEGIN_C

// ---- locking and node level -----------------------------------------------------------------------

short linklist_lock(t_linklist *x) {
  // A readonly list is read without its mutex. The answer goes back to linklist_unlock, which
  // relies on it and not on the mode, so lock and unlock stay paired even if the mode changes in
  // between.
  if (x->readonly) return 0;
  systhread_mutex_lock(x->lock);
  return 1;
}

void linklist_unlock(t_linklist *x, short locked) {
  if (locked) systhread_mutex_unlock(x->lock);
}

// Finds a node by pointer identity, with the lock held by the caller. The cache is asked first,
// which also settles duplicates: in A B A C, after linklist_next of B has cached the second A,
// asking for A finds that one and not the first.
t_llelem *linklist_findobjptr(t_linklist *x, void *o) {
  if (x->cache && x->cache->thing == o) return x->cache;
  for (t_llelem *e = x->head; e; e = e->next)
    if (e->thing == o) return e;
  return nullptr;
}

// The cleared memory gives null links and no node flags. Answers null when there is no memory,
// which callers check before they touch the list.
t_llelem *linklist_newelem(void *o) {
  auto *e = static_cast<t_llelem *>(sysmem_newptrclear(sizeof(t_llelem)));
  if (e) e->thing = o;
  return e;
}

// The caller holds the lock and the node must be in no chain. An empty list has a null tail, so
// the node becomes the head as well.
void linklist_appendelem(t_linklist *x, t_llelem *e) {
  forget_index(x);
  e->next = nullptr;
  e->prev = x->tail;
  if (x->tail)
    x->tail->next = e;
  else
    x->head = e;
  x->tail = e;
  x->count++;
}

// A null before means the end of the list. Callers use this to insert after a node: they pass its
// next link, which is null for the tail.
void linklist_linkbefore(t_linklist *x, t_llelem *e, t_llelem *before) {
  if (!before) {
    linklist_appendelem(x, e);
    return;
  }
  forget_index(x);
  e->next = before;
  e->prev = before->prev;
  if (before->prev)
    before->prev->next = e;
  else
    x->head = e;
  before->prev = e;
  x->count++;
}

// Takes the node out of the chain without freeing it; its thing and flags stay readable for the
// caller, who holds the lock. Whatever else in the list names the node is corrected here, so nodes
// should not be unhooked singly by other means.
void linklist_unlink(t_linklist *x, t_llelem *e) {
  forget_index(x);
  if (e->prev)
    e->prev->next = e->next;
  else
    x->head = e->next;
  if (e->next)
    e->next->prev = e->prev;
  else
    x->tail = e->prev;
  x->count--;
  if (x->cache == e) x->cache = nullptr;
  // The cursor, the walks and the cursors the walks saved all move to the successor. This has to
  // come before the node's own links are cleared below.
  if (x->cursor == e) x->cursor = e->next;
  for (llwalk *w = x->walks; w; w = w->link) {
    if (w->next == e) w->next = e->next;
    if (w->saved == e) w->saved = e->next;
  }
  e->next = e->prev = nullptr;
}

// Takes copies of the flags rather than the list and node, so it can run after the lock is
// released and the node is gone. Without a flag that says otherwise, the element is freed as an
// object.
void linklist_freeelement(t_atom_long listflags, void *thing, t_atom_long nodeflags) {
  if (!thing || (listflags & kNotOwned) || (nodeflags & kNotOwned)) return;
  if (listflags & CONTAINER_FLAG_MEMORY)
    sysmem_freeptr(thing);
  else
    freeobject(static_cast<t_object *>(thing));
}

// ---- creation and lifetime ------------------------------------------------------------------------

// A new empty list locking with the given mutex (null: none yet).
static t_linklist *make_list(t_systhread_mutex lock) {
  // The class must exist before the allocation. Every field is then set by hand, so a field added
  // to t_linklist needs a line here too.
  linklist_init();
  auto *x = static_cast<t_linklist *>(object_alloc(g_linklist_class));
  if (!x) return nullptr;
  // The class leaves instances uncleared.
  x->count = 0;
  x->head = x->tail = x->cache = x->cursor = nullptr;
  x->indexnode = nullptr;
  x->indexpos = 0;
  x->readonly = 0;
  x->flags = 0;
  x->walks = nullptr;
  x->lock = lock;
  return x;
}

t_linklist *linklist_new(void) {
  t_linklist *x = make_list(nullptr);
  if (x && systhread_mutex_new(&x->lock, SYSTHREAD_MUTEX_NORMAL) != 0) {
    freeobject(&x->ob);
    return nullptr;
  }
  return x;
}

// The mutex stays the lender's, so such a list has to end through linklist_chuck_lent;
// linklist_free would free the mutex with the list.
t_linklist *linklist_new_lent(t_systhread_mutex lock) { return lock ? make_list(lock) : nullptr; }

void linklist_chuck_lent(t_linklist *x) {
  if (!x) return;
  // The elements are detached while the lent mutex is still in place, and they stay alive; only
  // the nodes are freed.
  free_nodes(linklist_detachall(x, nullptr));
  x->lock = nullptr;  // the lender's: linklist_free leaves a missing lock alone
  freeobject(&x->ob);
}

// The class's free function. It frees the elements, as far as the flags let it, and then the
// mutex, which linklist_clear still needs.
void linklist_free(t_linklist *x) {
  if (!x) return;
  linklist_clear(x);
  if (x->lock) systhread_mutex_free(x->lock);
  x->lock = nullptr;
}

// Empties the list in one step under the lock and hands the chain, still joined by its next links,
// to the caller to free. The flags are read under the same lock, so they belong to the elements
// taken.
static t_llelem *detach(t_linklist *x, short *busy, t_int32 *flags) {
  Locked l(x);
  t_llelem *e = x->head;
  if (flags) *flags = x->flags;
  x->head = x->tail = x->cache = x->cursor = nullptr;
  forget_index(x);
  x->count = 0;
  // A walk under way ends at its next step, because the nodes it named now belong to the caller.
  // busy reports that there was one.
  for (llwalk *w = x->walks; w; w = w->link) w->next = w->saved = nullptr;
  if (busy) *busy = x->walks ? 1 : 0;
  return e;
}

t_llelem *linklist_detachall(t_linklist *x, short *busy) { return detach(x, busy, nullptr); }

// Ends the list but keeps the elements: once the nodes are detached, the class's free function
// finds nothing left to free.
void linklist_chuck(t_linklist *x) {
  if (!x) return;
  free_nodes(linklist_detachall(x, nullptr));
  freeobject(&x->ob);
}

void linklist_clear(t_linklist *x) {
  if (!x) return;
  t_int32 flags = 0;
  t_llelem *e = detach(x, nullptr, &flags);
  // The elements are freed after the lock is released: their free code may use the list.
  while (e) {
    // Everything needed from the node is copied before it is freed, and the element is freed last.
    // Elements its free code appends go into the already emptied list and stay there.
    t_llelem *next = e->next;
    void *thing = e->thing;
    t_int32 nodeflags = e->flags;
    sysmem_freeptr(e);
    linklist_freeelement(flags, thing, nodeflags);
    e = next;
  }
}

// ---- access ---------------------------------------------------------------------------------------

t_atom_long linklist_getsize(t_linklist *x) { return x ? x->count : 0; }

void *linklist_getindex(t_linklist *x, t_atom_long index) {
  if (!x) return nullptr;
  // The lock covers the look-up only; that the element lives on afterwards is for the caller to
  // ensure.
  Locked l(x);
  t_llelem *e = elem_at(x, index);
  return e ? e->thing : nullptr;
}

t_atom_long linklist_objptr2index(t_linklist *x, void *p) {
  if (!x || !p) return -1;
  Locked l(x);
  t_atom_long i = 0;
  // Counts from the head and leaves the cache aside, since a cached node does not tell its index.
  for (t_llelem *e = x->head; e; e = e->next, ++i)
    if (e->thing == p) return i;
  return -1;
}

t_atom_long linklist_makearray(t_linklist *x, void **a, t_atom_long max) {
  if (!x || !a) return -1;
  Locked l(x);
  // An empty list answers -1, just as bad arguments do, so a negative result has to be tested
  // before it is used as a count. With five elements and max 3, three are written and the answer
  // is 3.
  if (!x->count) return -1;
  t_atom_long n = 0;
  for (t_llelem *e = x->head; e && n < max; e = e->next) a[n++] = e->thing;
  return n;
}

// The element beside p (through the node's next or prev link); the node found becomes the cache.
static t_atom_long linklist_neighbour(t_linklist *x, void *p, void **out, t_llelem *t_llelem::*link) {
  // The result is 0 in every case; the answer is in out, null at the end of the list or when p is
  // not in it.
  if (!out) return 0;
  *out = nullptr;
  if (!x) return 0;
  Locked l(x);
  t_llelem *e = linklist_findobjptr(x, p);
  t_llelem *n = e ? e->*link : nullptr;
  // Caching the neighbour keeps a loop over linklist_next or linklist_prev from searching the
  // chain at each step: asking for the one after A caches B, so the next question, about B, finds
  // its node at once.
  x->cache = n;
  if (n) *out = n->thing;
  return 0;
}

t_atom_long linklist_next(t_linklist *x, void *p, void **next) {
  return linklist_neighbour(x, p, next, &t_llelem::next);
}

t_atom_long linklist_prev(t_linklist *x, void *p, void **prev) {
  return linklist_neighbour(x, p, prev, &t_llelem::prev);
}

t_atom_long linklist_last(t_linklist *x, void **item) {
  if (!item) return 0;
  *item = nullptr;
  if (!x) return 0;
  Locked l(x);
  // Readies the cache for a loop backwards with linklist_prev.
  x->cache = x->tail;
  if (x->tail) *item = x->tail->thing;
  return 0;
}

t_atom_long linklist_getflags(t_linklist *x) {
  if (!x) return 0;
  // Takes the mutex itself, not linklist_lock, so that it also excludes linklist_flags on a
  // readonly list.
  systhread_mutex_lock(x->lock);
  t_atom_long f = x->flags;
  systhread_mutex_unlock(x->lock);
  return f;
}

t_atom_long linklist_getobjptrflags(t_linklist *x, void *p) {
  if (!x) return 0;
  Locked l(x);
  t_llelem *e = linklist_findobjptr(x, p);
  // An element that is not in the list answers 0, the same as one without flags.
  return e ? e->flags : 0;
}

// ---- insertion ------------------------------------------------------------------------------------

t_atom_long linklist_append(t_linklist *x, void *o) {
  if (!x) return -1;
  // The node is allocated before the lock is taken, so a failure leaves the list untouched. On
  // success the answer is the new count, one more than the element's index.
  t_llelem *e = linklist_newelem(o);
  if (!e) return -1;
  Locked l(x);
  linklist_appendelem(x, e);
  return x->count;
}

t_atom_long linklist_insertindex(t_linklist *x, void *o, t_atom_long index) {
  if (!x) return -1;
  t_llelem *e = linklist_newelem(o);
  if (!e) return -1;
  Locked l(x);
  if (!x->head) {
    linklist_appendelem(x, e);
    return 0;
  }
  t_atom_long k = 0;
  for (t_llelem *cur = x->head;; cur = cur->next, ++k) {
    // The tail is tested first, so the loop cannot run off the chain. An index beyond it appends;
    // the tail's own index links in before it.
    if (cur == x->tail) {
      linklist_linkbefore(x, e, k < index ? nullptr : cur);
      return k;
    }
    // A negative index goes before the head. In A B C, index 1 matches at B, and the new element
    // takes place 1.
    if (k == index || index < 0) {
      linklist_linkbefore(x, e, cur);
      return k;
    }
  }
}

t_atom_long linklist_insert_sorted(t_linklist *x, void *o, t_llcmpfn cmp) {
  if (!x || !cmp) return -1;
  t_llelem *e = linklist_newelem(o);
  if (!e) return -1;
  struct Node {  // freed unless linked (a comparison may unwind)
    t_llelem *e;
    ~Node() { sysmem_freeptr(e); }
  } node{e};
  // Declared after node, so the lock is released first and an unlinked node is freed without it.
  // The comparison runs under the lock, which is not recursive, so it must not call back into this
  // list.
  Locked l(x);
  t_atom_long passed = 0;
  t_llelem *cur = x->head;
  // Passes every element that o need not precede. With a "less than" comparison, 4 put into 1 3 5
  // passes 1 and 3 and stops at 5, for an answer of 2; an equal element is passed too, so o lands
  // after it.
  while (cur && !cmp(o, cur->thing)) {
    cur = cur->next;
    ++passed;
  }
  linklist_linkbefore(x, e, cur);
  node.e = nullptr;
  return passed;
}

// Links o in beside the element objptr: after it, or before it; 0 when objptr is not in the list.
static t_atom_long linklist_insertbeside(t_linklist *x, void *o, void *objptr, bool after) {
  if (!x) return 0;
  t_llelem *e = linklist_newelem(o);
  if (!e) return 0;
  Locked l(x);
  t_llelem *ref = linklist_findobjptr(x, objptr);
  if (!ref) {
    // Nothing was linked, so the spare node is freed outside the lock.
    l.release();
    sysmem_freeptr(e);
    return 0;
  }
  linklist_linkbefore(x, e, after ? ref->next : ref);
  return 1;
}

t_atom_long linklist_insertafterobjptr(t_linklist *x, void *o, void *objptr) {
  return linklist_insertbeside(x, o, objptr, true);
}

t_atom_long linklist_insertbeforeobjptr(t_linklist *x, void *o, void *objptr) {
  return linklist_insertbeside(x, o, objptr, false);
}

// ---- moving and changing --------------------------------------------------------------------------

static t_atom_long linklist_move(t_linklist *x, void *o, void *objptr, bool after) {
  if (!x) return 0;
  Locked l(x);
  t_llelem *e = linklist_findobjptr(x, o);
  t_llelem *ref = linklist_findobjptr(x, objptr);
  if (!e || !ref) return 0;
  // An element moved beside itself stays where it is; past this point it would be unlinked and
  // then linked next to itself.
  if (e == ref) return 1;
  t_int32 flags = e->flags;
  linklist_unlink(x, e);
  e->flags = flags;
  // ref->next is read only after the unlink. Moving B after A in A B C, it is then C; read earlier
  // it would have been B itself. To the walks a move counts as a removal: one waiting at the moved
  // node goes on with its old successor.
  linklist_linkbefore(x, e, after ? ref->next : ref);
  return 1;
}

t_atom_long linklist_moveafterobjptr(t_linklist *x, void *o, void *objptr) {
  return linklist_move(x, o, objptr, true);
}

t_atom_long linklist_movebeforeobjptr(t_linklist *x, void *o, void *objptr) {
  return linklist_move(x, o, objptr, false);
}

t_atom_long linklist_substitute(t_linklist *x, void *p, void *newp) {
  if (!x) return 0;
  Locked l(x);
  t_llelem *e = linklist_findobjptr(x, p);
  // Only the pointer changes: the node keeps its place and flags, and the old element is not
  // freed. The answer is 0 whether or not p was found.
  if (e) e->thing = newp;
  return 0;
}

void linklist_reverse(t_linklist *x) {
  if (!x) return;
  Locked l(x);
  forget_index(x);
  // The links of each node are exchanged in the body, so e->prev is the old next and the loop
  // still runs towards the old tail.
  for (t_llelem *e = x->head; e; e = e->prev) {
    t_llelem *t = e->next;
    e->next = e->prev;
    e->prev = t;
  }
  t_llelem *t = x->head;
  x->head = x->tail;
  x->tail = t;
}

void linklist_rotate(t_linklist *x, t_atom_long n) {
  if (!x) return;
  Locked l(x);
  forget_index(x);
  // With two or more elements the remainder below cannot divide by zero, and each step has a
  // neighbour to become the new end.
  if (n == 0 || x->count < 2) return;
  // Whole turns change nothing: only the remainder is carried out.
  t_atom_long steps = n % x->count;
  // The remainder keeps the sign of n. Positive steps bring the tail to the front: with A B C D E,
  // 7 leaves 2 and gives D E A B C. Negative ones take the head to the back: -6 leaves -1 and
  // gives B C D E A.
  if (steps > 0) {
    while (steps--) {
      t_llelem *e = x->tail;
      x->tail = e->prev;
      x->tail->next = nullptr;
      e->prev = nullptr;
      e->next = x->head;
      x->head->prev = e;
      x->head = e;
    }
  } else {
    while (steps++ < 0) {
      t_llelem *e = x->head;
      x->head = e->next;
      x->head->prev = nullptr;
      e->next = nullptr;
      e->prev = x->tail;
      x->tail->next = e;
      x->tail = e;
    }
  }
}

void linklist_swap(t_linklist *x, t_atom_long a, t_atom_long b) {
  if (!x) return;
  Locked l(x);
  if (a < 0 || b < 0 || a >= x->count || b >= x->count) return;
  t_llelem *ea = nullptr, *eb = nullptr;
  t_atom_long i = 0;
  for (t_llelem *e = x->head; e && (!ea || !eb); e = e->next, ++i) {
    if (i == a) ea = e;
    if (i == b) eb = e;
  }
  if (!ea || !eb) return;
  // The nodes stay and only their things change places, so the remembered index, the cache and the
  // walks need no correction.
  void *t = ea->thing;
  ea->thing = eb->thing;
  eb->thing = t;
}

void linklist_shuffle(t_linklist *x) {
  if (!x) return;
  t_atom_long n = x->count;
  // Each swap takes the lock itself, so it must not be held here. If the list shrinks meanwhile,
  // swap ignores an index now out of range; for an empty list the loop, and with it the division
  // by n, is never reached.
  for (t_atom_long i = 0; i < n; ++i) linklist_swap(x, i, rerand() % n);
}

void linklist_sort(t_linklist *x, t_llcmpfn cmp) {
  if (!x || !cmp) return;
  Locked l(x);
  forget_index(x);
  // The nodes move one by one from the head of the list into a sorted chain; cache and walks keep
  // naming the same (living) nodes. Should a comparison unwind, the nodes not yet taken follow the
  // sorted ones, so none is lost.
  struct Sorted {
    t_linklist *x;
    t_llelem *head = nullptr, *tail = nullptr;
    t_int32 n;
    // Runs on a normal end as well as on unwinding, and before l releases the lock, being declared
    // after it. It puts the sorted chain in front of whatever is left and restores the count taken
    // at the start.
    ~Sorted() {
      if (head) {
        if (x->head) {
          tail->next = x->head;
          x->head->prev = tail;
        } else {
          x->tail = tail;
        }
        x->head = head;
      }
      x->count = n;
    }
  } sorted{x, nullptr, nullptr, x->count};
  for (t_int32 i = 0; i < sorted.n && x->head; ++i) {
    t_llelem *taken = x->head;
    t_llelem *e = sorted.head;
    while (e && cmp(e->thing, taken->thing)) e = e->next;
    // The node leaves the list only after its comparisons are done, so a comparison that unwinds
    // finds it still in the list. For 3 1 2 and "less than", the chain grows as 3, then 1 3, then
    // 1 2 3.
    x->head = taken->next;
    if (x->head) x->head->prev = nullptr;
    x->count--;
    if (e) {
      taken->next = e;
      taken->prev = e->prev;
      if (e->prev)
        e->prev->next = taken;
      else
        sorted.head = taken;
      e->prev = taken;
    } else {
      taken->next = nullptr;
      taken->prev = sorted.tail;
      if (sorted.tail)
        sorted.tail->next = taken;
      else
        sorted.head = taken;
      sorted.tail = taken;
    }
  }
}

// ---- removal --------------------------------------------------------------------------------------

t_atom_long linklist_deleteindex(t_linklist *x, t_atom_long index) {
  if (!x) return -1;
  Locked l(x);
  t_llelem *e = elem_at(x, index);
  if (!e) return -1;
  linklist_unlink(x, e);
  t_int32 flags = x->flags;
  // The unlinked node can no longer be reached through the list, so it is read without the lock.
  // The element is freed unlocked because its free code may use this list.
  l.release();
  void *thing = e->thing;
  t_int32 nodeflags = e->flags;
  sysmem_freeptr(e);
  linklist_freeelement(flags, thing, nodeflags);
  return index;
}

// Unlike linklist_deleteindex, this frees the node only; the element passes to the caller.
t_atom_long linklist_chuckindex(t_linklist *x, t_atom_long index) {
  if (!x) return -1;
  Locked l(x);
  t_llelem *e = elem_at(x, index);
  if (!e) return -1;
  linklist_unlink(x, e);
  sysmem_freeptr(e);
  return index;
}

// Removes the first node from the head that names o, keeps the element alive and answers the index
// it had.
t_atom_long linklist_chuckobject(t_linklist *x, void *o) {
  if (!x) return -1;
  Locked l(x);
  t_atom_long i = 0;
  for (t_llelem *e = x->head; e; e = e->next, ++i) {
    if (e->thing == o) {
      linklist_unlink(x, e);
      sysmem_freeptr(e);
      return i;
    }
  }
  return -1;
}

// ---- search and iteration -------------------------------------------------------------------------

t_atom_long linklist_findfirst(t_linklist *x, void **o, t_llcmpfn test, void *arg) {
  if (o) *o = nullptr;
  if (!x || !o || !test) return -1;
  Locked l(x);
  t_atom_long i = 0;
  for (t_llelem *e = x->head; e; e = e->next, ++i) {
    // Null elements are not tested but still count towards the index. The test runs under the lock
    // and must not lock this list.
    if (e->thing && test(e->thing, arg)) {
      *o = e->thing;
      return i;
    }
  }
  return -1;
}

void linklist_findall(t_linklist *x, t_linklist **out, t_llcmpfn test, void *arg) {
  if (!out) return;
  *out = nullptr;
  if (!x || !test) return;
  Locked l(x);
  for (t_llelem *e = x->head; e; e = e->next) {
    if (e->thing && test(e->thing, arg)) {
      // The result list is made at the first match, so no match leaves *out null. It starts
      // without flags and names elements that x still holds: freeing it would free them too,
      // unless flags are set or it is ended with linklist_chuck.
      if (!*out && !(*out = linklist_new())) return;
      linklist_append(*out, e->thing);
    }
  }
}

// Pointer identity as a test, in the form linklist_findfirst and linklist_findall take.
t_atom_long linklist_match(void *a, void *b) { return a == b ? 1 : 0; }

void linklist_funall(t_linklist *x, t_llfunfn fn, void *arg) {
  if (!x || !fn) return;
  // Null elements are handed to fn as well, whereas linklist_methodall passes over them.
  Walk w(x);
  void *thing;
  while (w.step(&thing)) fn(thing, arg);
}

t_atom_long linklist_funall_break(t_linklist *x, t_llfunfn fn, void *arg) {
  if (!x || !fn) return 0;
  // Returning from the middle of the walk is fine: its destructor takes the record out of the list
  // and restores the cursor.
  Walk w(x);
  void *thing;
  while (w.step(&thing))
    if (fn(thing, arg)) return 1;
  return 0;
}

t_ptr_int linklist_funindex(t_linklist *x, t_atom_long index, t_llfunfn fn, void *arg) {
  if (!x || !fn) return 0;
  Locked l(x);
  t_llelem *e = elem_at(x, index);
  if (!e) return 0;
  void *thing = e->thing;
  // The function runs without the lock, so it may use the list. An answer of 0 can also mean that
  // there was no such element.
  l.release();
  return fn(thing, arg);
}

void linklist_methodall(t_linklist *x, t_symbol *s, ...) {
  if (!x) return;
  MethodArgs a;
  va_list ap;
  va_start(ap, s);
  // The words are read once, before the loop, and each element is sent the same ones.
  read_args(ap, &a);
  va_end(ap);
  {
    // This lock has a block of its own because the Walk below takes the mutex in its constructor
    // and would otherwise wait for itself.
    Locked l(x);
    if (x->flags & kNoMessages) return;
  }
  Walk w(x);
  void *thing;
  while (w.step(&thing))
    if (thing) send(thing, s, a);
}

void *linklist_methodindex(t_linklist *x, t_atom_long index, t_symbol *s, ...) {
  if (!x) return nullptr;
  MethodArgs a;
  va_list ap;
  va_start(ap, s);
  read_args(ap, &a);
  va_end(ap);
  Locked l(x);
  if (x->flags & kNoMessages) return nullptr;
  t_llelem *e = elem_at(x, index);
  if (!e) return nullptr;
  void *thing = e->thing;
  // Released before the message goes out, as the method may use this list.
  l.release();
  return thing ? send(thing, s, a) : nullptr;
}

// ---- modes ----------------------------------------------------------------------------------------

void linklist_readonly(t_linklist *x, t_atom_long readonly) {
  if (!x) return;
  // Locks the mutex directly: linklist_lock does nothing on a readonly list, so switching the mode
  // back would go unguarded.
  systhread_mutex_lock(x->lock);
  x->readonly = readonly ? 1 : 0;
  systhread_mutex_unlock(x->lock);
}

void linklist_flags(t_linklist *x, t_atom_long flags) {
  if (!x) return;
  systhread_mutex_lock(x->lock);
  x->flags = flags;
  systhread_mutex_unlock(x->lock);
}

t_atom_long linklist_objptrflags(t_linklist *x, void *p, t_atom_long flags) {
  if (!x) return 0;
  Locked l(x);
  t_llelem *e = linklist_findobjptr(x, p);
  if (e) e->flags = flags;
  return 0;
}

void linklist_print(t_linklist *x) {
  if (!x) return;
  Locked l(x);
  post("linklist: %" PRIxPTR, reinterpret_cast<t_ptr_uint>(x));
  post("head: %" PRIxPTR, reinterpret_cast<t_ptr_uint>(x->head));
  post("tail: %" PRIxPTR, reinterpret_cast<t_ptr_uint>(x->tail));
  post("count: %d", static_cast<int>(x->count));
  post("readonly: %d", static_cast<int>(x->readonly));
  post("flags: %x", static_cast<unsigned>(x->flags));
  int i = 0;
  // The address shown is that of the node, not of the element it names.
  for (t_llelem *e = x->head; e; e = e->next, ++i)
    post("index[%d]: %" PRIxPTR, i, reinterpret_cast<t_ptr_uint>(e));
}

// ---- the class --------------------------------------------------------------------------------------

static void linklist_makeclass() {
  t_class *c = class_new("linklist", as_method(linklist_new), as_method(linklist_free), sizeof(t_linklist),
                         nullptr, 0);
  if (!c) return;
  struct {
    const char *selector;
    method fn;
  } const methods[] = {
      {"chuck", as_method(linklist_chuck)},
      {"getsize", as_method(linklist_getsize)},
      {"getindex", as_method(linklist_getindex)},
      {"objptr2index", as_method(linklist_objptr2index)},
      {"append", as_method(linklist_append)},
      {"insert", as_method(linklist_insertindex)},
      {"delete", as_method(linklist_deleteindex)},
      {"clear", as_method(linklist_clear)},
      {"makearray", as_method(linklist_makearray)},
      {"reverse", as_method(linklist_reverse)},
      {"rotate", as_method(linklist_rotate)},
      {"shuffle", as_method(linklist_shuffle)},
      {"swap", as_method(linklist_swap)},
      {"findfirst", as_method(linklist_findfirst)},
      {"findall", as_method(linklist_findall)},
      {"methodall", as_method(linklist_methodall)},
      {"methodindex", as_method(linklist_methodindex)},
      {"sort", as_method(linklist_sort)},
      {"funall", as_method(linklist_funall)},
      {"funall_break", as_method(linklist_funall_break)},
      {"funindex", as_method(linklist_funindex)},
      {"substitute", as_method(linklist_substitute)},
      {"prev", as_method(linklist_prev)},
      {"next", as_method(linklist_next)},
      {"last", as_method(linklist_last)},
      {"readonly", as_method(linklist_readonly)},
      {"flags", as_method(linklist_flags)},
      {"getflags", as_method(linklist_getflags)},
      {"objptrflags", as_method(linklist_objptrflags)},
      {"getobjptrflags", as_method(linklist_getobjptrflags)},
  };
  // A_CANT marks the methods as untyped: their arguments are not checked, so a caller must pass
  // exactly what the function declares.
  for (const auto &m : methods) class_addmethod(c, m.fn, m.selector, A_CANT, 0);
  // This is why make_list has to set every field itself.
  c->c_flags |= CLASS_FLAG_NO_ZERO;
  g_linklist_class = c;
}

void linklist_init(void) {
  // Safe to call again and from several threads: the first call makes the class while the others
  // wait for it, so each list creation can simply call this.
  static std::once_flag once;
  std::call_once(once, linklist_makeclass);
}

YOL_END_C
