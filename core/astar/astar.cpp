// The grid search: open nodes in buckets by total cost (so the cheapest is always at hand) indexed
// by node id, closed nodes by node id.
#include "obj/selectorcall.h"
#include "astar/astar.h"

#include <cstdlib>
#include <list>
#include <map>
#include <new>
#include <unordered_map>
#include <vector>

#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

// A node rests either in open and opentable together or in closed, never in both, so clear can
// free each one exactly once.
struct _astar_sets {
  using Bucket = std::list<t_astarnode *>;
  std::map<t_int32, Bucket> open;  // by total cost; a bucket's front is the node inserted last
  struct Place {
    t_astarnode *node;
    // A list iterator stays valid while other nodes come and go, so a node can be removed without
    // searching its bucket.
    Bucket::iterator at;
  };
  std::unordered_map<t_int32, Place> opentable;  // by node id
  std::unordered_map<t_int32, t_astarnode *> closed;
};

namespace {

t_class *s_search_class = nullptr;
t_class *s_node_class = nullptr;

// Each entry is {dx, dy}. The odd indices are the straight steps, which is what kFourWay picks
// out; reordering this table means changing that one too.
constexpr t_int32 kSteps[ASTAR_DIRECTIONS][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                                 {1, 1},   {0, 1},  {-1, 1}, {-1, 0}};
constexpr t_int32 kFourWay[] = {1, 3, 5, 7};
constexpr t_int32 kEightWay[] = {0, 1, 2, 3, 4, 5, 6, 7};

using MovementFn = t_atom_long (*)(t_object *, t_astar *, t_astarnode *, t_atom_long, t_atom_long,
                                   t_atom_long);
using HeuristicFn = t_atom_long (*)(t_object *, t_astar *, t_atom_long, t_atom_long);

// The owner's own method of that name, or null (then the default applies).
method owner_method(t_astar *x, const char *name) {
  if (!x->a_owner) return nullptr;
  t_class *c = object_class(x->a_owner);
  return c && class_mess(c, gensym(name)) ? class_method(c, gensym(name)) : nullptr;
}

t_int32 id_of(const t_astarnode *n) { return astar_nodeid(n->n_x, n->n_y); }

// Puts the node in the open set before the open nodes of its total and above.
void open_node(_astar_sets &s, t_astarnode *n) {
  // Indexing creates the bucket when this total is new. Position and total must be final before
  // the call, and the total must not change while the node is open, because unopen finds the
  // bucket by it.
  _astar_sets::Bucket &b = s.open[n->n_total];
  b.push_front(n);
  s.opentable[id_of(n)] = {n, b.begin()};
}

// Removes the node from its bucket only; the caller erases the opentable entry afterwards, since
// place refers into it.
void unopen(_astar_sets &s, const _astar_sets::Place &place) {
  auto bucket = s.open.find(place.node->n_total);
  bucket->second.erase(place.at);
  // An empty bucket must not remain: astar_process takes the front of the first bucket without
  // checking it.
  if (bucket->second.empty()) s.open.erase(bucket);
}

// Empties the open set and the closed table, freeing every node.
void clear(t_astar *x) {
  // The sets are null when astar_new could not allocate them and frees the half-made object.
  if (!x->a_sets) return;
  // Nodes are freed through the buckets only; opentable holds the same pointers.
  for (auto &b : x->a_sets->open)
    for (t_astarnode *n : b.second) object_free(n);
  for (auto &c : x->a_sets->closed) object_free(c.second);
  x->a_sets->open.clear();
  x->a_sets->opentable.clear();
  x->a_sets->closed.clear();
}

void search_free(t_astar *x) {
  clear(x);
  delete x->a_sets;
  x->a_sets = nullptr;
}

t_astarnode *node_new() { return static_cast<t_astarnode *>(object_alloc(s_node_class)); }

}  // namespace

YOL_BEGIN_C

void astar_initclass(void) {
  // s_search_class is assigned last, so a set value means both classes are registered and
  // astar_new can call this each time.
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
  x->a_sets = new (std::nothrow) _astar_sets;
  if (!x->a_sets) {
    object_free(x);
    return nullptr;
  }
  return x;
}

void astar_free(t_astar *x) {
  if (x) object_free(x);
}

void astar_setfourway(t_astar *x, t_atom_long fourway) {
  if (x) x->a_fourway = fourway ? 1 : 0;
}

// Packs the low 16 bits of cy above the low 16 bits of cx: (3, 2) gives 2 x 65536 + 3 = 131075,
// and (-1, 0) gives 65535. Coordinates 65536 apart share an id.
t_int32 astar_nodeid(t_int32 cx, t_int32 cy) {
  return static_cast<t_int32>((cx & 0xFFFF) + static_cast<t_int32>(static_cast<t_uint32>(cy) << 16));
}

// Either output may be null; a direction out of range yields the step (0, 0).
void astar_direction(t_int32 direction, t_int32 *dx, t_int32 *dy) {
  const bool ok = direction >= 0 && direction < ASTAR_DIRECTIONS;
  if (dx) *dx = ok ? kSteps[direction][0] : 0;
  if (dy) *dy = ok ? kSteps[direction][1] : 0;
}

t_atom_long astar_movementcost(t_astar *, t_astarnode *node, t_int32 cx, t_int32 cy, t_int32) {
  if (!node) return 0;
  const t_int32 dx = std::abs(node->n_x - cx), dy = std::abs(node->n_y - cy);
  // One diagonal step costs 14 and one straight step 10. An offset of (2, 1) is not a pure
  // diagonal, so it costs 30.
  return dx == dy ? 14 * dx : 10 * (dx + dy);
}

t_atom_long astar_heuristiccost(t_astar *x, t_int32 cx, t_int32 cy) {
  if (!x) return 0;
  // Counts columns plus rows, even when diagonal steps are allowed: 4 across and 3 down gives 70.
  return 10 * (std::abs(cx - x->a_goalx) + std::abs(cy - x->a_goaly));
}

// Answers 0 once the goal is closed, else -1. The nodes stay in the sets afterwards, where
// astar_getpath reads them, until the next search or the free.
t_atom_long astar_process(t_astar *x, t_int32 startx, t_int32 starty, t_int32 goalx, t_int32 goaly) {
  if (!x || !x->a_sets) return -1;
  clear(x);
  _astar_sets &sets = *x->a_sets;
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
  open_node(sets, start);

  const t_int32 *dirs = x->a_fourway ? kFourWay : kEightWay;
  const int ndirs = x->a_fourway ? 4 : 8;
  while (!sets.open.empty()) {
    // The map is sorted by total, so its first bucket is the cheapest; among equal totals the node
    // opened last is taken.
    t_astarnode *cur = sets.open.begin()->second.front();
    auto place = sets.opentable.find(id_of(cur));
    unopen(sets, place->second);
    sets.opentable.erase(place);
    sets.closed.emplace(id_of(cur), cur);
    // Tested after the node is closed because astar_getpath looks for the goal there. A start
    // equal to the goal succeeds at once with a path of one point.
    if (cur->n_x == goalx && cur->n_y == goaly) return 0;
    for (int i = 0; i < ndirs; ++i) {
      const t_int32 dir = dirs[i];
      const t_int32 nx = cur->n_x + kSteps[dir][0], ny = cur->n_y + kSteps[dir][1];
      const t_int32 id = astar_nodeid(nx, ny);
      // A closed node is final: it is not reopened, even if a cheaper way to it turns up.
      if (sets.closed.count(id)) continue;
      t_int32 cost = cur->n_cost;
      if (nx != goalx || ny != goaly)  // stepping onto the goal costs nothing
        cost += static_cast<t_int32>(movement ? callback_call(movement, x->a_owner, x, cur, nx, ny, dir)
                                              : astar_movementcost(x, cur, nx, ny, dir));
      t_astarnode *n = nullptr;
      if (auto open = sets.opentable.find(id); open != sets.opentable.end()) {
        n = open->second.node;
        // On a tie the earlier parent stays. A node open at cost 24 is kept when reached again for
        // 24, but moved when reached for 20.
        if (cost >= n->n_cost) continue;
        // This has to happen before n_total is rewritten below, as the old total names the bucket.
        unopen(sets, open->second);  // improved: taken out and put back in its new place
        sets.opentable.erase(open);
      } else if (!(n = node_new())) {
        // Nodes made so far remain in the sets, and the next clear frees them.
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
      open_node(sets, n);
    }
  }
  return -1;
}

// Having no path is not an error: the answer is 0 with a count of 0 and null points. On success
// the caller owns the array, which comes from sysmem_newptr.
t_yol_err astar_getpath(t_astar *x, t_atom_long *count, t_int32 **points) {
  if (!x || !count || !points) return -1;
  *count = 0;
  *points = nullptr;
  if (!x->a_sets) return 0;
  auto found = x->a_sets->closed.find(astar_nodeid(x->a_goalx, x->a_goaly));
  if (found == x->a_sets->closed.end()) return 0;
  t_astarnode *goal = found->second;
  std::vector<t_astarnode *> path;
  // Parents lead from the goal back to the start, so the copy below runs in reverse to put the
  // start first.
  for (t_astarnode *n = goal; n; n = n->n_parent) path.push_back(n);
  // Two values per node, x then y: a path of 3 nodes takes 6 values, while count reports 3.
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
