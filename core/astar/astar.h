// A* search on an unbounded grid of cells: the kernel class "astar" with its node class
// "astarnode" (both in "nobox"). The cords of a patcher use it to route themselves around boxes;
// the owner may supply the costs.
//
//   t_astar *s = astar_new(owner);
//   astar_setfourway(s, 1);                       // only the four orthogonal neighbours
//   if (astar_process(s, 0, 0, 10, 4) == 0) {
//     t_atom_long n = 0; t_int32 *cells = nullptr;
//     astar_getpath(s, &n, &cells);               // n (x, y) pairs, start first
//     sysmem_freeptr(cells);
//   }
//   astar_free(s);
//
// Costs: when the owner's class has a method "movementcost" (t_atom_long f(owner, search, node, x, y,
// direction)) or "heuristiccost" (t_atom_long f(owner, search, x, y)), it replaces the default of
// that name. Main thread only; a search lives for one run.
#ifndef YOL_CORE_ASTAR_H
#define YOL_CORE_ASTAR_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

enum {
  ASTAR_DIRECTIONS = 8  // neighbour directions 0 to 7, see astar_direction
};

typedef struct _astarnode {
  t_object n_ob;
  struct _astarnode *n_parent;  // the node this one was reached from; null for the start
  t_int32 n_direction;          // the direction by which it was reached (0 for the start)
  t_int32 n_x, n_y;             // its cell
  t_int32 n_total;              // cost so far + estimate
  t_int32 n_cost;               // cost so far
  t_int32 n_estimate;           // heuristic cost to the goal
} t_astarnode;

// The open set (by total cost, lowest first; among equal totals the node inserted last comes first)
// with its index by node id, and the closed nodes by node id. Every node is in exactly one of them.
struct _astar_sets;

typedef struct _astar {
  t_object a_ob;
  t_object *a_owner;           // may supply the cost functions
  struct _astar_sets *a_sets;  // open and closed nodes (owns them)
  t_int32 a_startx, a_starty;
  t_int32 a_goalx, a_goaly;
  t_int32 a_fourway;  // non-zero: only directions 1, 3, 5 and 7 are tried
} t_astar;

void astar_initclass(void);
t_astar *astar_new(t_object *owner);
void astar_free(t_astar *x);
void astar_setfourway(t_astar *x, t_atom_long fourway);

// 0 when the goal was reached, -1 when the open list ran empty (or for a null search).
t_atom_long astar_process(t_astar *x, t_int32 startx, t_int32 starty, t_int32 goalx, t_int32 goaly);
// The path from the start to the goal's closed node: *count (x, y) pairs in a new array (the caller
// frees it with sysmem_freeptr). 0 with count 0 and no array when the goal was never closed; -1
// for a null argument or no memory.
t_yol_err astar_getpath(t_astar *x, t_atom_long *count, t_int32 **points);

// The default costs: 14 per cell for a diagonal step, else 10 per cell of |dx| + |dy|; and
// 10 times the Manhattan distance to the goal.
t_atom_long astar_movementcost(t_astar *x, t_astarnode *node, t_int32 cx, t_int32 cy, t_int32 direction);
t_atom_long astar_heuristiccost(t_astar *x, t_int32 cx, t_int32 cy);

// The key of a cell in both tables: x in the low 16 bits, y above (so cells whose x differ by a
// multiple of 65536 on one row share an id).
t_int32 astar_nodeid(t_int32 cx, t_int32 cy);
// The step (dx, dy) of a direction, y growing downwards: 0 (-1, -1), 1 (0, -1), 2 (1, -1), 3 (1, 0),
// 4 (1, 1), 5 (0, 1), 6 (-1, 1), 7 (-1, 0).
void astar_direction(t_int32 direction, t_int32 *dx, t_int32 *dy);

YOL_END_C

#endif
