// What the lifecycle files share: walks over a patcher tree, view helpers, and the least forms of
// services that live in other parts of the program.
#ifndef YOL_JPATCHER_LIFECYCLE_INTERNAL_H
#define YOL_JPATCHER_LIFECYCLE_INTERNAL_H

#include <vector>

#include "yol/ext_fontinfo.h"
#include "yol/ext_linklist.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "yol/jpatcher_lifecycle.h"

// Services provided elsewhere; absent ones are done the least way.
YOL_BEGIN_C
void loadbang_deleteobject(t_object *patcher) __attribute__((weak));
void pvar_connectsym(t_object *pvar, t_symbol *name) __attribute__((weak));
void pvar_disconnectsym(t_object *pvar, t_symbol *name) __attribute__((weak));
t_dictionary *jpatcher_monikerforobject(t_object *patcher, t_object *object) __attribute__((weak));
t_symbol *jwind_nextuntitled(void) __attribute__((weak));
YOL_END_C

namespace lifecycle {

inline t_symbol *sym(const char *s) { return gensym(s); }
inline t_symbol *empty() { return gensym(""); }
inline bool blank(t_symbol *s) { return !s || !s->s_name[0]; }
inline t_object *obj(t_jpatcher *x) { return reinterpret_cast<t_object *>(x); }

// A copy of a list's elements (walks must survive changes made by what they call).
std::vector<t_object *> items(t_linklist *l);
// The box's object: the box itself for a user-interface box, null for a box that holds none.
t_object *box_object(t_object *box);
bool is_patcher(t_object *o);
// The patchers an object holds: itself when it is a patcher, else what its "subpatcher" answers.
std::vector<t_jpatcher *> subpatchers_of(t_object *o);

// Visits every box of the patcher in box-list order (fn(box, owner patcher)); with descend the
// subpatchers of each box's object follow the box, depth first. fn returns true to stop the walk;
// the answer is whether it stopped.
template <class F>
bool walk_boxes(t_jpatcher *x, bool descend, F &&fn, int depth = 0) {
  if (!x || depth > 256) return false;  // a tree that loops stops here
  for (t_object *box : items(x->p_boxes)) {
    if (fn(box, x)) return true;
    if (!descend) continue;
    for (t_jpatcher *sub : subpatchers_of(box_object(box)))
      if (sub != x && walk_boxes(sub, true, fn, depth + 1)) return true;
  }
  return false;
}

// Every patcher of the tree, the patcher first, depth first through the boxes.
template <class F>
void walk_patchers(t_jpatcher *x, F &&fn, int depth = 0) {
  if (!x || depth > 256) return;
  fn(x);
  for (t_object *box : items(x->p_boxes))
    for (t_jpatcher *sub : subpatchers_of(box_object(box)))
      if (sub != x) walk_patchers(sub, fn, depth + 1);
}

// Whether the object is still a patcher, box or box object of the tree below the patcher (errors
// outlive the objects they are about, and a freed object must not be read).
bool in_tree(t_jpatcher *x, t_object *o);

// Views.
bool view_visible(t_object *view);
bool view_inwindow(t_object *view);
// jpatcher_getview that also tells in whose view list the view was found.
t_object *getview_owner(t_jpatcher *x, t_atom_long flags, t_jpatcher **owner);
// Appends a waiting view message (a command of the "vismessages" group).
void vismessage_append(t_jpatcher *x, t_symbol *selector, t_atom_long argc, const t_atom *argv);

}  // namespace lifecycle

// The housekeeping file's installation of its messages (called by jpatcher_lifecycle_init).
void jpatcher_housekeeping_install(void);

#endif
