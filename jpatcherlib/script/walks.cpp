// Walks over a patcher and the patchers nested in it, the patcher's legacy queries, and the set-up
// that hands the patcher class the messages of scripting.
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_script.h"

namespace {

t_symbol *sym(const char *s) { return gensym(s); }
t_jpatcher *P(t_object *p) { return reinterpret_cast<t_jpatcher *>(p); }
t_object *O(t_jpatcher *p) { return reinterpret_cast<t_object *>(p); }

// Nesting deeper than this is taken for a loop and not followed.
constexpr int kMaxDepth = 512;
// The most subpatchers one object may answer.
constexpr t_atom_long kMaxSubpatchers = 4096;

bool is_patcher(t_object *o) { return o && object_classname(o) == sym("jpatcher"); }

// A copy of the box list (callbacks may change the patcher).
std::vector<t_object *> boxes(t_object *p) {
  // A null patcher or a patcher without a box list gives an empty vector, so the loops over it
  // need no check.
  std::vector<t_object *> v;
  t_linklist *l = p ? P(p)->p_boxes : nullptr;
  t_atom_long n = l ? linklist_getsize(l) : 0;
  for (t_atom_long i = 0; i < n; ++i) v.push_back(static_cast<t_object *>(linklist_getindex(l, i)));
  return v;
}

t_object *box_object(t_object *box) { return box ? reinterpret_cast<t_jbox *>(box)->b_firstin : nullptr; }

// The patchers the object holds (index 0, 1, ... until none).
std::vector<t_object *> subpatchers(t_object *o, void *arg) {
  std::vector<t_object *> v;
  if (!o) return v;
  // The loop does not change index itself; it relies on object_subpatcher to advance it through
  // the pointer. The cap ends the loop for an object that keeps answering.
  t_atom_long index = 0;
  while (index < kMaxSubpatchers) {
    auto *sub = static_cast<t_object *>(object_subpatcher(o, &index, arg));
    if (!sub) break;
    // An answer that is not a patcher is skipped, but the ones after it are still asked for.
    if (is_patcher(sub)) v.push_back(sub);
  }
  return v;
}

// true when the walk stopped; *stopped the box of p at which it stopped.
bool iterate(t_object *p, t_jpatcher_iterfn fn, void *arg, t_atom_long flags, t_object **stopped, int depth) {
  if (depth > kMaxDepth) return false;
  // Each box is handed to fn before the contents of its subpatchers, so outer boxes come ahead of
  // the ones nested in them.
  for (t_object *box : boxes(p)) {
    t_object *o = box_object(box);
    if (o || !(flags & JPATCHER_ITER_SKIPEMPTY)) {
      // fn gets the object by default. It gets the box when the flag asks for boxes or when the
      // box holds no object, unless empty boxes are skipped.
      t_object *what = (flags & JPATCHER_ITER_BOX) || !o ? box : o;
      if (fn(what, arg)) {
        *stopped = box;
        return true;
      }
    }
    if ((flags & JPATCHER_ITER_DESCEND) && o) {
      for (t_object *sub : subpatchers(o, arg)) {
        // The inner box is dropped: the caller learns which box of its own patcher led to the
        // stop. If the walk stops three levels down, the result is still a box of the top patcher.
        t_object *inner = nullptr;
        if (iterate(sub, fn, arg, flags, &inner, depth + 1)) {
          *stopped = box;
          return true;
        }
      }
    }
  }
  return false;
}

// Calls fn on p and then on the patchers nested in it; a nonzero answer ends the walk at all
// levels. Without a seen table, a patcher reachable by two ways is visited twice and a loop ends
// at the depth limit.
bool traverse(t_object *p, t_jpatcher_traversefn fn, void *arg, t_hashtab *seen, int depth) {
  if (!p || depth > kMaxDepth) return false;
  if (seen) {
    t_object *v = nullptr;
    // The patcher's address serves as the key. A patcher already in the table is passed over
    // together with everything below it, and that does not count as a stop.
    if (hashtab_lookup(seen, reinterpret_cast<t_symbol *>(p), &v) == YOL_ERR_NONE) return false;
    // Stored before fn and the descent, so a patcher that contains itself is not entered again.
    hashtab_storeflags(seen, reinterpret_cast<t_symbol *>(p), p, CONTAINER_FLAG_REF);
  }
  if (fn(p, arg)) return true;
  // The box list is copied after fn has run, so boxes that fn adds to p are walked too.
  for (t_object *box : boxes(p))
    for (t_object *sub : subpatchers(box_object(box), nullptr))
      if (traverse(sub, fn, arg, seen, depth + 1)) return true;
  return false;
}

t_atom_long clear_visited(t_object *p, void *) {
  P(p)->p_visited = 0;
  // 0 tells traverse to go on; these callbacks must reach the whole tree.
  return 0;
}
t_atom_long set_noedit(t_object *p, void *) {
  P(p)->p_noedit = 1;
  return 0;
}
t_atom_long apply_edit(t_object *p, void *) {
  // Clears the flag only where p_path is 0; other patchers keep the value they had.
  if (P(p)->p_path == 0) P(p)->p_noedit = 0;
  return 0;
}

// Nested patchers go first: if A holds B, the objects in B get "freebang" before those in A.
void freebang_walk(t_object *p, int depth) {
  t_jpatcher *x = P(p);
  if (!x || x->p_freebangsent || depth > kMaxDepth) return;
  // Set before the descent, so the message goes out once per patcher, even if the walk comes back
  // through a loop or is started again.
  x->p_freebangsent = 1;
  std::vector<t_object *> list = boxes(p);
  for (t_object *box : list)
    for (t_object *sub : subpatchers(box_object(box), nullptr)) freebang_walk(sub, depth + 1);
  t_symbol *fb = sym("freebang");
  for (t_object *box : list) {
    t_object *o = box_object(box);
    // Patchers are left out because the recursion above has dealt with their contents. Objects
    // without the message are skipped rather than sent something they do not know.
    if (o && !is_patcher(o) && zgetfn(o, fb)) object_method(o, fb);
  }
}

template <class F>
method as_method(F *f) {
  // The step through a plain void function type avoids the warning for casts between unlike
  // function types. Nothing checks the signature after this, so it must match what senders of the
  // message pass.
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// The patcher's "iterate" message: (function, argument, flags, &result).
void m_iterate(t_object *p, t_jpatcher_iterfn fn, void *arg, t_atom_long flags, t_object **result) {
  // The 0 or 1 answer is dropped, so a sender of the message tells a stop by *result being
  // non-null.
  jpatcher_iterate(p, fn, arg, flags, result);
}

}  // namespace

YOL_BEGIN_C

t_atom_long jpatcher_iterate(t_object *patcher, t_jpatcher_iterfn fn, void *arg, t_atom_long flags,
                             t_object **result) {
  // Cleared before the argument check, so the caller reads null even when patcher or fn is
  // missing.
  if (result) *result = nullptr;
  if (!patcher || !fn) return 0;
  t_object *stopped = nullptr;
  bool stop = iterate(patcher, fn, arg, flags, &stopped, 0);
  if (result) *result = stop ? stopped : nullptr;
  return stop ? 1 : 0;
}

void jpatcher_traverse(t_object *patcher, t_jpatcher_traversefn fn, void *arg, t_atom_long *result) {
  // No seen table is passed, so a patcher is visited as often as it is reached.
  bool stop = patcher && fn && traverse(patcher, fn, arg, nullptr, 0);
  if (result) *result = stop ? 1 : 0;
}

void jpatcher_traverseunique(t_object *patcher, t_jpatcher_traversefn fn, void *arg, t_hashtab *seen,
                             t_atom_long *result) {
  // The table is the caller's and keeps its entries: a second walk with the same table skips what
  // the first one visited.
  bool stop = patcher && fn && traverse(patcher, fn, arg, seen, 0);
  if (result) *result = stop ? 1 : 0;
}

void jpatcher_traverseclear(t_object *patcher) { jpatcher_traverse(patcher, clear_visited, nullptr, nullptr); }
void jpatcher_noedit(t_object *patcher) { jpatcher_traverse(patcher, set_noedit, nullptr, nullptr); }
void jpatcher_applyedit(t_object *patcher) { jpatcher_traverse(patcher, apply_edit, nullptr, nullptr); }

void jpatcher_dumpboxes(t_object *patcher, t_symbol *, t_atom_long argc, t_atom *argv) {
  t_symbol *dump = sym("dump");
  for (t_object *box : boxes(patcher))
    if (zgetfn(box, dump)) typedmess(box, dump, argc, argv);
}

void jpatcher_freebang(t_object *patcher) { freebang_walk(patcher, 0); }

// ---- Legacy queries ------------------------------------------------------------------------------

void jpatcher_getvnewobj(t_object *patcher, t_object **holder) {
  // The holder is the box this patcher sits in, null for one that sits in none.
  if (holder) *holder = patcher ? P(patcher)->p_box : nullptr;
}

void jpatcher_getvnewobjparent(t_object *patcher, t_object **parent) {
  if (!parent) return;
  // Goes one step further than the query above: from the holding box to the patcher that box
  // belongs to.
  t_object *box = patcher ? P(patcher)->p_box : nullptr;
  *parent = box ? O(reinterpret_cast<t_jbox *>(box)->b_patcher) : nullptr;
}

void jpatcher_getparent(t_object *, t_object **parent) {
  // Answers null whatever the patcher. parent_of in find.cpp gets the real parent from
  // jpatcher_getparentpatcher instead.
  if (parent) *parent = nullptr;
}

void jpatcher_getassoc(t_object *patcher, t_object **assoc) {
  // This is the answer parent_of reads to get from an instance to its polyphonic host.
  if (assoc) *assoc = patcher ? P(patcher)->p_assoc : nullptr;
}

void jpatcher_setassoc(t_object *patcher, t_object *assoc) {
  if (patcher) P(patcher)->p_assoc = assoc;
}

void jpatcher_getcompiledflag(t_object *patcher, char *flag) {
  if (flag) *flag = patcher ? P(patcher)->p_compiled : 0;
}

void jpatcher_setcompiledflag(t_object *patcher, t_atom_long flag) {
  // The message argument is a long, while the field and the getter use a char.
  if (patcher) P(patcher)->p_compiled = static_cast<char>(flag);
}

void jpatcher_getfreed(t_object *patcher, char *flag) {
  if (flag) *flag = patcher ? P(patcher)->p_freed : 0;
}

void jpatcher_getlocked(t_object *, char *flag) {
  // Answers 0 for every patcher; the field is not looked up.
  if (flag) *flag = 0;
}

void *jpatcher_subpatcher(t_object *patcher, t_atom_long *index, void *) {
  // A patcher counts as its own single subpatcher: index 0 gives the patcher itself, other indexes
  // null, which ends the loop in subpatchers.
  return index && *index == 0 ? patcher : nullptr;
}

// ---- Set-up ----------------------------------------------------------------------------------------

void jpatcher_script_init(void) {
  // Pairs message names with the functions above; m_iterate stands in for jpatcher_iterate because
  // that one also returns a value.
  struct {
    const char *selector;
    method fn;
  } const messages[] = {
      {"script", as_method(jpatcher_script)},
      {"dumpboxes", as_method(jpatcher_dumpboxes)},
      {"iterate", as_method(m_iterate)},
      {"traverse", as_method(jpatcher_traverse)},
      {"traverseunique", as_method(jpatcher_traverseunique)},
      {"traverseclear", as_method(jpatcher_traverseclear)},
      {"getparent", as_method(jpatcher_getparent)},
      {"getvnewobj", as_method(jpatcher_getvnewobj)},
      {"getvnewobjparent", as_method(jpatcher_getvnewobjparent)},
      {"getcompiledflag", as_method(jpatcher_getcompiledflag)},
      {"setcompiledflag", as_method(jpatcher_setcompiledflag)},
      {"getfreed", as_method(jpatcher_getfreed)},
      {"getlocked", as_method(jpatcher_getlocked)},
      {"getassoc", as_method(jpatcher_getassoc)},
      {"setassoc", as_method(jpatcher_setassoc)},
      {"subpatcher", as_method(jpatcher_subpatcher)},
  };
  // Senders such as parent_of find a function by its selector, so renaming an entry breaks them at
  // run time, not when compiling.
  for (const auto &m : messages) jpatcher_setmessage(m.selector, m.fn);
}

YOL_END_C
