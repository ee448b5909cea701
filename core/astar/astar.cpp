// The grid search: open nodes in a list sorted by total cost (so the cheapest is always first) and in
// a table by node id, closed nodes in a second table.
#include "astar/astar.h"

#include <cstdlib>
#include <vector>

#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

t_class *s_search_class = nullptr;
t_class *s_node_class = nullptr;

constexpr t_int32 kSteps[ASTAR_DIRECTIONS][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                                 {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};
constexpr t_int32 kFourWay[] = {1, 3, 5, 7};
constexpr t_int32 kEightWay[] = {0, 1, 2, 3, 4, 5, 6, 7};

// The tables hash their keys by address: a node id is stored as the key's address.
t_symbol *key_of(t_int32 id) { return reinterpret_cast<t_symbol *>(static_cast<t_ptr_int>(id)); }

using MovementFn = t_atom_long (*)(t_object *, t_astar *, t_astarnode *, t_atom_long, t_atom_long,
                                   t_atom_long);
using HeuristicFn = t_atom_long (*)(t_object *, t_astar *, t_atom_long, t_atom_long);

// The owner's own method of that name, or null (then the default applies).
method owner_method(t_astar *x, const char *name) {
  if (!x->a_owner) return nullptr;
  t_class *c = object_class(x->a_owner);
  return c && class_mess(c, gensym(name)) ? class_method(c, gensym(name)) : nullptr;
}

// Orders the open list: a node goes before the first node whose total is at least its own, so
// among equal totals the node inserted last is taken first.
t_atom_long before(void *node, void *other) {
  return static_cast<t_astarnode *>(other)->n_total >= static_cast<t_astarnode *>(node)->n_total ? 1 : 0;
}

t_astarnode *lookup(t_hashtab *table, t_int32 id) {
  t_object *o = nullptr;
  return hashtab_lookup(table, key_of(id), &o) == 0 ? reinterpret_cast<t_astarnode *>(o) : nullptr;
}

void open_node(t_astar *x, t_astarnode *n) {
  linklist_insert_sorted(x->a_open, n, before);
  hashtab_store(x->a_opentable, key_of(astar_nodeid(n->n_x, n->n_y)), &n->n_ob);
}

void unopen_node(t_astar *x, t_astarnode *n) {
  linklist_chuckobject(x->a_open, n);
  hashtab_chuckkey(x->a_opentable, key_of(astar_nodeid(n->n_x, n->n_y)));
}

t_ptr_int free_value(void *value, void *) {
  object_free(value);
  return 0;
}

// Empties the open set and the closed table, freeing every node.
void clear(t_astar *x) {
  if (x->a_open) {
    while (void *n = linklist_getindex(x->a_open, 0)) {
      linklist_chuckindex(x->a_open, 0);
      object_free(n);
    }
  }
  if (x->a_opentable) hashtab_clear(x->a_opentable);
  if (x->a_closedtable) {
    hashtab_objfunall(x->a_closedtable, free_value, nullptr);
    hashtab_clear(x->a_closedtable);
  }
}

void search_free(t_astar *x) {
  clear(x);
  if (x->a_open) object_free(x->a_open);
  if (x->a_opentable) object_free(x->a_opentable);
  if (x->a_closedtable) object_free(x->a_closedtable);
}

t_astarnode *node_new() { return static_cast<t_astarnode *>(object_alloc(s_node_class)); }

}  // namespace

YOL_BEGIN_C

void astar_initclass(void) {
  if (s_search_class) return;
  t_class *n = class_new("astarnode", nullptr, nullptr, sizeof(t_astarnode), nullptr, 0);
  class_register(CLASS_NOBOX, n);
  s_node_class = n;
  t_class *c =
      class_new("astar", yol_method(astar_new), yol_method(search_free), sizeof(t_astar), nullptr, A_CANT, 0);
  class_addmethod(c, yol_method(astar_movementcost), "movementcost", A_CANT, 0);
  class_addmethod(c, yol_method(astar_heuristiccost), "heuristiccost", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_search_class = c;
}

t_astar *astar_new(t_object *owner) {
  astar_initclass();
  auto *x = static_cast<t_astar *>(object_alloc(s_search_class));
  if (!x) return nullptr;
  x->a_owner = owner;
  x->a_open = linklist_new();
  x->a_opentable = hashtab_new(ASTAR_TABLESLOTS);
  x->a_closedtable = hashtab_new(ASTAR_TABLESLOTS);
  if (!x->a_open || !x->a_opentable || !x->a_closedtable) {
    object_free(x);
    return nullptr;
  }
  // The nodes are freed by the search itself, wherever they are when it ends.
  linklist_flags(x->a_open, CONTAINER_FLAG_REF);
  hashtab_flags(x->a_opentable, CONTAINER_FLAG_REF | CONTAINER_FLAG_SILENT);
  hashtab_flags(x->a_closedtable, CONTAINER_FLAG_REF | CONTAINER_FLAG_SILENT);
  return x;
}

void astar_free(t_astar *x) {
  if (x) object_free(x);
}

void astar_setfourway(t_astar *x, t_atom_long fourway) {
  if (x) x->a_fourway = fourway ? 1 : 0;
}

t_int32 astar_nodeid(t_int32 cx, t_int32 cy) {
  return static_cast<t_int32>((cx & 0xFFFF) + static_cast<t_int32>(static_cast<t_uint32>(cy) << 16));
}

void astar_direction(t_int32 direction, t_int32 *dx, t_int32 *dy) {
  const bool ok = direction >= 0 && direction < ASTAR_DIRECTIONS;
  if (dx) *dx = ok ? kSteps[direction][0] : 0;
  if (dy) *dy = ok ? kSteps[direction][1] : 0;
}

t_atom_long astar_movementcost(t_astar *, t_astarnode *node, t_int32 cx, t_int32 cy, t_int32) {
  if (!node) return 0;
  const t_int32 dx = std::abs(node->n_x - cx), dy = std::abs(node->n_y - cy);
  return dx == dy ? 14 * dx : 10 * (dx + dy);
}

t_atom_long astar_heuristiccost(t_astar *x, t_int32 cx, t_int32 cy) {
  if (!x) return 0;
  return 10 * (std::abs(cx - x->a_goalx) + std::abs(cy - x->a_goaly));
}

t_atom_long astar_process(t_astar *x, t_int32 startx, t_int32 starty, t_int32 goalx, t_int32 goaly) {
  if (!x) return -1;
  clear(x);
  x->a_startx = startx;
  x->a_starty = starty;
  x->a_goalx = goalx;
  x->a_goaly = goaly;
  auto movement =
      reinterpret_cast<MovementFn>(reinterpret_cast<void (*)(void)>(owner_method(x, "movementcost")));
  auto heuristic =
      reinterpret_cast<HeuristicFn>(reinterpret_cast<void (*)(void)>(owner_method(x, "heuristiccost")));

  t_astarnode *start = node_new();
  if (!start) return -1;
  start->n_x = startx;
  start->n_y = starty;
  open_node(x, start);

  const t_int32 *dirs = x->a_fourway ? kFourWay : kEightWay;
  const int ndirs = x->a_fourway ? 4 : 8;
  while (linklist_getsize(x->a_open) > 0) {
    auto *cur = static_cast<t_astarnode *>(linklist_getindex(x->a_open, 0));
    unopen_node(x, cur);
    hashtab_store(x->a_closedtable, key_of(astar_nodeid(cur->n_x, cur->n_y)), &cur->n_ob);
    if (cur->n_x == goalx && cur->n_y == goaly) return 0;
    for (int i = 0; i < ndirs; ++i) {
      const t_int32 dir = dirs[i];
      const t_int32 nx = cur->n_x + kSteps[dir][0], ny = cur->n_y + kSteps[dir][1];
      const t_int32 id = astar_nodeid(nx, ny);
      if (lookup(x->a_closedtable, id)) continue;
      t_int32 cost = cur->n_cost;
      if (nx != goalx || ny != goaly)  // stepping onto the goal costs nothing
        cost += static_cast<t_int32>(movement ? movement(x->a_owner, x, cur, nx, ny, dir)
                                              : astar_movementcost(x, cur, nx, ny, dir));
      t_astarnode *n = lookup(x->a_opentable, id);
      if (n) {
        if (cost >= n->n_cost) continue;
        unopen_node(x, n);  // improved: taken out and put back in its new place
      } else if (!(n = node_new())) {
        return -1;
      }
      n->n_cost = cost;
      n->n_estimate =
          static_cast<t_int32>(heuristic ? heuristic(x->a_owner, x, nx, ny) : astar_heuristiccost(x, nx, ny));
      n->n_parent = cur;
      n->n_direction = dir;
      n->n_total = n->n_cost + n->n_estimate;
      n->n_x = nx;
      n->n_y = ny;
      open_node(x, n);
    }
  }
  return -1;
}

t_yol_err astar_getpath(t_astar *x, t_atom_long *count, t_int32 **points) {
  if (!x || !count || !points) return -1;
  *count = 0;
  *points = nullptr;
  t_astarnode *goal = lookup(x->a_closedtable, astar_nodeid(x->a_goalx, x->a_goaly));
  if (!goal) return 0;
  std::vector<t_astarnode *> path;
  for (t_astarnode *n = goal; n; n = n->n_parent) path.push_back(n);
  auto *out =
      static_cast<t_int32 *>(sysmem_newptr(static_cast<t_ptr_size>(path.size() * 2 * sizeof(t_int32))));
  if (!out) return -1;
  size_t k = 0;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    out[k++] = (*it)->n_x;
    out[k++] = (*it)->n_y;
  }
  *count = static_cast<t_atom_long>(path.size());
  *points = out;
  return 0;
}

YOL_END_C
