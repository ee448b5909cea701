// Lining up cords around boxes: straight runs, detours round a box in the way, panels behind both
// ends, and what a cord that cannot be routed keeps.
#include <vector>

#include "cords_fixture.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/jpatcher_api.h"

namespace cordstest {
namespace {

class Lineup : public CordsFixture {
 protected:
  std::vector<t_pt> midpoints(t_jpatchline *l) {
    std::vector<t_pt> v;
    for (t_atom_long i = 0; i < l->l_midpoints->count; ++i) v.push_back(l->l_midpoints->points[i]);
    return v;
  }
  void start_end(t_jpatchline *l, t_pt &s, t_pt &e) {
    jpatchline_getstartpoint(l, &s.x, &s.y);
    jpatchline_getendpoint(l, &e.x, &e.y);
  }
  // A box of any size in the way (a comment-like object box).
  t_object *block(double x, double y, double w, double h) {
    t_object *b = obox("t b", x, y);
    t_rect r{x, y, w, h};
    jbox_set_patching_rect(b, &r);
    return b;
  }
};

TEST_F(Lineup, OutletAboveInletRunsStraightDown) {
  t_object *a = obox("+ 5", 100, 10), *b = obox("+ 1", 100, 200);
  t_jpatchline *l = cord(a, 0, b, 0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(object_method(l, gensym("lineup")))), 0);
  t_pt s, e;
  start_end(l, s, e);
  std::vector<t_pt> m = midpoints(l);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].x, s.x);  // held at the ends by the setter
  EXPECT_EQ(m[1].x, e.x);
  EXPECT_EQ(m[0].y, m[1].y);
}

TEST_F(Lineup, DiagonalEndsTurnOnceAtOneHeight) {
  t_object *a = obox("+ 5", 20, 10), *b = obox("+ 1", 260, 220);
  t_jpatchline *l = cord(a, 0, b, 0);
  ASSERT_EQ(jpatchline_lineup(l), 0);
  t_pt s, e;
  start_end(l, s, e);
  std::vector<t_pt> m = midpoints(l);
  ASSERT_EQ(m.size(), 2u);  // down, across, down: the fewest turns
  EXPECT_EQ(m[0].x, s.x);   // held at the ends by the setter
  EXPECT_EQ(m[1].x, e.x);
  EXPECT_EQ(m[0].y, m[1].y);
  EXPECT_GT(m[0].y, s.y);
  EXPECT_LT(m[0].y, e.y);
}

TEST_F(Lineup, BoxInTheWayIsBypassedPanelBehindBothEndsIsNot) {
  t_object *panel = block(0, 0, 500, 500);  // behind everything, holds both ends
  t_object *a = obox("+ 5", 100, 10), *b = obox("+ 1", 100, 300);
  t_object *wall = block(60, 140, 140, 30);
  t_jpatchline *l = cord(a, 0, b, 0);
  ASSERT_EQ(jpatchline_lineup(l), 0);
  EXPECT_GT(l->l_midpoints->count, 2);
  const t_rect w = {60, 140, 140, 30};
  EXPECT_EQ(jpatchline_hittest_rect(l, w.x, w.y, w.width, w.height), -1);  // no segment crosses the wall
  // Without the wall the panel alone changes nothing: straight down again.
  object_free(wall);
  ASSERT_EQ(jpatchline_lineup(l), 0);
  EXPECT_EQ(l->l_midpoints->count, 2);
  EXPECT_EQ(l->l_midpoints->points[0].y, l->l_midpoints->points[1].y);
  (void)panel;
}

TEST_F(Lineup, ACordWithoutARouteKeepsItsMidpoints) {
  t_object *a = obox("+ 5", 10, 10), *b = obox("+ 1", 200, 200);
  t_jpatchline *l = cord(a, 0, b, 0);
  const double mids[] = {50, 100, 150, 100};
  object_attr_setdouble_array(l, gensym("midpoints"), 4, mids);
  std::vector<t_pt> before = midpoints(l);
  // A cord whose destination is gone has no end to route to.
  t_object *keep = l->l_box2;
  l->l_box2 = nullptr;
  EXPECT_EQ(jpatchline_lineup(l), -1);
  l->l_box2 = keep;
  std::vector<t_pt> after = midpoints(l);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].x, before[i].x);
    EXPECT_EQ(after[i].y, before[i].y);
  }
}

}  // namespace
}  // namespace cordstest
