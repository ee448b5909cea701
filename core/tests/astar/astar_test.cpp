// The grid search: default costs, the order in which open nodes are taken, owner-supplied costs,
// paths and failure.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "astar/astar.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_sysmem.h"

namespace {

using Path = std::vector<std::pair<t_int32, t_int32>>;

Path path_of(t_astar *s) {
  t_atom_long n = 0;
  t_int32 *cells = nullptr;
  EXPECT_EQ(astar_getpath(s, &n, &cells), 0);
  Path p;
  for (t_atom_long i = 0; i < n; ++i) p.emplace_back(cells[2 * i], cells[2 * i + 1]);
  if (cells) sysmem_freeptr(cells);
  return p;
}

TEST(AStar, DefaultCosts) {
  t_astar *s = astar_new(nullptr);
  ASSERT_NE(s, nullptr);
  t_astarnode from{};
  struct Case {
    t_int32 x, y;
    t_atom_long cost;
  } const cases[] = {{1, 1, 14}, {0, 1, 10}, {-1, 0, 10}, {2, 1, 30}, {2, 2, 28}, {0, 0, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(astar_movementcost(s, &from, c.x, c.y, 0), c.cost) << c.x << "," << c.y;
  ASSERT_EQ(astar_process(s, 0, 0, 3, -4), 0);
  EXPECT_EQ(astar_heuristiccost(s, 0, 0), 70);
  EXPECT_EQ(astar_heuristiccost(s, 5, -4), 20);
  astar_free(s);
}

TEST(AStar, NodeIdPacksXIntoSixteenBits) {
  EXPECT_EQ(astar_nodeid(3, 2), 3 + (2 << 16));
  EXPECT_EQ(astar_nodeid(-1, 0), 0xFFFF);
  EXPECT_EQ(astar_nodeid(5, 7), astar_nodeid(5 + 65536, 7));
  EXPECT_NE(astar_nodeid(5, 7), astar_nodeid(5, 8));
}

TEST(AStar, EightWayPathIsDiagonalThenStraight) {
  t_astar *s = astar_new(nullptr);
  ASSERT_EQ(astar_process(s, 0, 0, 4, 2), 0);
  Path p = path_of(s);
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p.front(), std::make_pair(0, 0));
  EXPECT_EQ(p.back(), std::make_pair(4, 2));
  for (size_t i = 1; i < p.size(); ++i) {
    EXPECT_LE(std::abs(p[i].first - p[i - 1].first), 1);
    EXPECT_LE(std::abs(p[i].second - p[i - 1].second), 1);
  }
  astar_free(s);
}

// An owner that counts the calls of its costs and makes every step cost 10: with four-way steps
// the two straight L-shaped routes tie, and the node inserted last (the later direction) wins.
struct Owner {
  t_object ob;
  int movement_calls;
  std::vector<t_int32> *directions;
};
t_atom_long owner_movement(Owner *o, t_astar *, t_astarnode *, t_atom_long, t_atom_long, t_atom_long dir) {
  ++o->movement_calls;
  o->directions->push_back(static_cast<t_int32>(dir));
  return 10;
}
t_class *owner_class() {
  static t_class *c = [] {
    t_class *k = class_new("astar_test_owner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
    class_addmethod(k, yol_method(owner_movement), "movementcost", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

TEST(AStar, OwnerCostsAndTiesTakeTheLastInserted) {
  std::vector<t_int32> dirs;
  auto *o = static_cast<Owner *>(object_alloc(owner_class()));
  o->directions = &dirs;
  t_astar *s = astar_new(&o->ob);
  astar_setfourway(s, 1);
  ASSERT_EQ(astar_process(s, 0, 0, 1, 1), 0);
  EXPECT_GT(o->movement_calls, 0);
  for (t_int32 d : dirs) EXPECT_TRUE(d == 1 || d == 3 || d == 5 || d == 7) << d;
  // From (0, 0) the order tried is up, right, down, left: "down" (5) goes in after "right" (3)
  // at the same total, so (0, 1) is expanded first and the path turns right from there.
  EXPECT_EQ(path_of(s), (Path{{0, 0}, {0, 1}, {1, 1}}));
  astar_free(s);
  object_free(o);
}

// With the cord's kind of cost (a turn doubles the step) a route with one turn beats a staircase of
// the same length. (The step onto the goal costs nothing, so only the cells before it count.)
struct TurnOwner {
  t_object ob;
};
t_atom_long turn_movement(TurnOwner *, t_astar *s, t_astarnode *n, t_atom_long x, t_atom_long y,
                          t_atom_long dir) {
  t_atom_long c =
      astar_movementcost(s, n, static_cast<t_int32>(x), static_cast<t_int32>(y), static_cast<t_int32>(dir));
  return dir != n->n_direction ? 2 * c : c;
}

TEST(AStar, FewerTurnsWinBetweenEqualLengths) {
  static t_class *c = [] {
    t_class *k = class_new("astar_test_turns", nullptr, nullptr, sizeof(TurnOwner), nullptr, 0);
    class_addmethod(k, yol_method(turn_movement), "movementcost", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  auto *o = static_cast<TurnOwner *>(object_alloc(c));
  t_astar *s = astar_new(&o->ob);
  astar_setfourway(s, 1);
  ASSERT_EQ(astar_process(s, 0, 0, 3, 3), 0);
  Path p = path_of(s);
  ASSERT_EQ(p.size(), 7u);
  int turns = 0;
  for (size_t i = 2; i + 1 < p.size(); ++i) {
    const bool was_x = p[i - 1].first != p[i - 2].first, is_x = p[i].first != p[i - 1].first;
    turns += was_x != is_x;
  }
  EXPECT_EQ(turns, 1);
  astar_free(s);
  object_free(o);
}

TEST(AStar, StartOnGoalAndNothingBeforeARun) {
  t_astar *s = astar_new(nullptr);
  t_atom_long n = 9;
  t_int32 *cells = nullptr;
  EXPECT_EQ(astar_getpath(s, &n, &cells), 0);  // never run: no goal closed
  EXPECT_EQ(n, 0);
  EXPECT_EQ(cells, nullptr);
  ASSERT_EQ(astar_process(s, -7, -3, -7, -3), 0);
  EXPECT_EQ(path_of(s), (Path{{-7, -3}}));
  EXPECT_EQ(astar_getpath(s, nullptr, &cells), -1);
  EXPECT_EQ(astar_process(nullptr, 0, 0, 1, 1), -1);
  astar_free(s);
}

}  // namespace
