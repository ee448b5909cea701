// Paths, filling and stroking: arcs and figures, point tests, fill rules, stroke widths and dashes
// under a transform, the fast integer rectangle, and calls that must end whatever their numbers.
#include <cmath>

#include "graphics_fixture.h"

namespace {

using graphicstest::Canvas;

constexpr double kPi = juce::MathConstants<double>::pi;

struct Extents {
  double x1, y1, x2, y2;
};

Extents extents(t_jgraphics *g) {
  Extents e{};
  jgraphics_fill_extents(g, &e.x1, &e.y1, &e.x2, &e.y2);
  return e;
}

TEST(Path, ArcsGoTheWayOfTheirDirection) {
  // Centre (60, 60), radius 50, from angle 0 (the right) to -pi/2 (the top).
  struct Case {
    bool negative;
    Extents expected;
  };
  const Case cases[] = {
      {false, {10, 10, 110, 110}},  // three quarters, through the bottom and the left
      {true, {60, 10, 110, 60}},    // the quarter between
  };
  for (const Case &k : cases) {
    Canvas c(1, 1);
    (k.negative ? jgraphics_arc_negative : jgraphics_arc)(c.g, 60, 60, 50, 0, -kPi / 2);
    const Extents e = extents(c.g);
    EXPECT_NEAR(e.x1, k.expected.x1, 0.5) << k.negative;
    EXPECT_NEAR(e.y1, k.expected.y1, 0.5) << k.negative;
    EXPECT_NEAR(e.x2, k.expected.x2, 0.5) << k.negative;
    EXPECT_NEAR(e.y2, k.expected.y2, 0.5) << k.negative;
  }
}

TEST(Path, AnArcAfterAMoveIsJoinedToItByALine) {
  for (bool moved : {false, true}) {
    Canvas c(100, 100);
    if (moved) jgraphics_move_to(c.g, 0, 0);
    jgraphics_arc(c.g, 60, 60, 20, 0, kPi / 2);  // starts at (80, 60)
    jgraphics_set_line_width(c.g, 2);
    jgraphics_stroke(c.g);
    EXPECT_EQ(c.painted(40, 30), moved) << moved;  // the middle of (0, 0) to (80, 60)
    EXPECT_TRUE(c.painted(60, 79)) << moved;       // the arc itself
  }
}

TEST(Path, ArcsUnderAUserMatrixAreMappedAsAWhole) {
  Canvas c(100, 100);
  jgraphics_translate(c.g, 30, 0);
  jgraphics_move_to(c.g, 0, 40);
  jgraphics_arc(c.g, 20, 40, 10, 0, kPi);
  const Extents e = extents(c.g);  // back in user space
  EXPECT_NEAR(e.x1, 0, 0.5);
  EXPECT_NEAR(e.x2, 30, 0.5);
  EXPECT_NEAR(e.y2, 50, 0.5);
  double x = 0, y = 0;
  jgraphics_get_current_point(c.g, &x, &y);
  EXPECT_NEAR(x, 10, 0.01);  // the arc ends at angle pi
  EXPECT_NEAR(y, 40, 0.01);
}

TEST(Path, OvalTakesNoUserMatrixEllipseDoes) {
  for (bool oval : {true, false}) {
    Canvas c(40, 40);
    jgraphics_scale(c.g, 2, 2);
    (oval ? jgraphics_oval : jgraphics_ellipse)(c.g, 0, 0, 10, 10);
    jgraphics_fill(c.g);
    EXPECT_TRUE(c.painted(5, 5)) << oval;
    EXPECT_EQ(c.painted(15, 15), !oval) << oval;  // device (0, 0)-(10, 10) against (0, 0)-(20, 20)
    EXPECT_FALSE(c.painted(21, 21)) << oval;
  }
}

TEST(Path, RoundedRectangleCorners) {
  {
    Canvas c(30, 30);  // no corner: a plain rectangle, its corner pixel painted
    jgraphics_rectangle_rounded(c.g, 0, 0, 20, 10, 0, 6);
    jgraphics_fill(c.g);
    EXPECT_TRUE(c.painted(0, 0));
    EXPECT_TRUE(c.painted(19, 9));
  }
  {
    Canvas c(30, 30);
    jgraphics_rectangle_rounded(c.g, 0, 0, 20, 10, 6, 6);
    jgraphics_fill(c.g);
    EXPECT_FALSE(c.painted(0, 0));
    EXPECT_TRUE(c.painted(10, 5));
  }
  Canvas c(1, 1);  // a corner wider than the rectangle is limited to its width
  jgraphics_rectangle_rounded(c.g, 0, 0, 20, 10, 100, 10);
  const Extents e = extents(c.g);
  EXPECT_NEAR(e.x1, 0, 0.01);
  EXPECT_NEAR(e.x2, 20, 0.01);
}

TEST(Path, PointInRectangleTakesLeftAndTopEdgesOnly) {
  const t_rect r = {10, 20, 30, 40};
  const std::pair<t_pt, t_atom_long> cases[] = {
      {{10, 20}, 1}, {{39.99, 59.99}, 1}, {{40, 30}, 0}, {{20, 60}, 0}, {{9.99, 30}, 0}};
  for (auto [pt, expected] : cases) EXPECT_EQ(jgraphics_ptinrect(pt, r), expected) << pt.x << "," << pt.y;
}

TEST(Path, PointInRoundedRectangle) {
  const t_rect r = {0, 0, 100, 60};
  const std::pair<t_pt, t_atom_long> cases[] = {
      {{1, 1}, 0},    // inside the rectangle's corner, outside the curve
      {{50, 1}, 1},   // on the straight top edge
      {{1, 30}, 1},   // on the straight left edge
      {{8, 8}, 1},    // inside the curve
      {{100, 30}, 0}  // past the right edge
  };
  for (auto [pt, expected] : cases)
    EXPECT_EQ(jgraphics_ptinroundedrect(pt, r, 20, 20), expected) << pt.x << "," << pt.y;
}

TEST(Path, EvenOddLeavesAHoleWindingDoesNot) {
  for (t_atom_long rule : {JGRAPHICS_FILL_RULE_EVEN_ODD, JGRAPHICS_FILL_RULE_WINDING}) {
    Canvas c(40, 40);
    jgraphics_rectangle(c.g, 0, 0, 40, 40);
    jgraphics_rectangle(c.g, 10, 10, 20, 20);  // drawn the same way round
    jgraphics_set_fill_rule(c.g, rule);
    jgraphics_fill_preserve(c.g);
    EXPECT_EQ(jgraphics_in_fill(c.g, 20, 20), rule == JGRAPHICS_FILL_RULE_WINDING);  // as last filled
    EXPECT_TRUE(c.painted(5, 5));
    EXPECT_EQ(c.painted(20, 20), rule == JGRAPHICS_FILL_RULE_WINDING) << rule;
  }
}

TEST(Path, StrokeWidthAndDashesScaleWithTheUserMatrix) {
  // A line at user y 10 from x 5 to 45 under scale(2, 2): device y 20, x 10 to 90.
  for (bool dashed : {false, true}) {
    Canvas c(100, 40);
    jgraphics_scale(c.g, 2, 2);
    if (dashed) {
      double d[] = {4, 2};
      jgraphics_set_dash(c.g, d, 2, 0);
    }
    jgraphics_move_to(c.g, 5, 10);
    jgraphics_line_to(c.g, 45, 10);
    jgraphics_stroke(c.g);
    EXPECT_EQ(c.column_count(12, 0, 40), 2) << dashed;
    EXPECT_TRUE(c.painted(12, 19));
    EXPECT_TRUE(c.painted(12, 20));
    if (dashed)
      EXPECT_EQ(c.runs(20, 10, 46), (std::vector<int>{8, 4, 8, 4, 8, 4}));
    else
      EXPECT_EQ(c.runs(20, 10, 90), (std::vector<int>{80}));
  }
}

TEST(Path, DashOffsetIsKeptButDoesNotShiftTheDashes) {
  Canvas a(60, 10), b(60, 10);
  double d[] = {4, 2};
  jgraphics_set_dash(a.g, d, 2, 0);
  jgraphics_set_dash(b.g, d, 2, 3);
  EXPECT_EQ(b.g->state->dash_offset, 3.);
  for (Canvas *c : {&a, &b}) {
    jgraphics_move_to(c->g, 0, 5.5);
    jgraphics_line_to(c->g, 60, 5.5);
    jgraphics_stroke(c->g);
  }
  EXPECT_EQ(a.runs(5, 0, 60), b.runs(5, 0, 60));
  EXPECT_EQ(a.runs(5, 0, 12), (std::vector<int>{4, 2, 4, 2}));
}

TEST(Path, FastRectangleFillsTheIntegerRectangleInTheStateColour) {
  Canvas c(20, 20);
  jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
  t_jpattern *p = jgraphics_pattern_create_rgba(0, 0, 1, 1);
  jgraphics_set_source(c.g, p);  // the state colour stays the last solid source's
  jgraphics_pattern_destroy(p);
  jgraphics_rectangle_fill_fast(c.g, 0.4, 0.4, 10.2, 10.2);
  EXPECT_EQ(c.at(0, 0), juce::Colours::red);
  EXPECT_EQ(c.at(9, 9), juce::Colours::red);
  EXPECT_EQ(c.at(10, 5).getAlpha(), 0);
  EXPECT_EQ(c.at(5, 10).getAlpha(), 0);
  // The frame is drawn inside the rectangle.
  jgraphics_rectangle_draw_fast(c.g, 12, 12, 6, 6, 1);
  EXPECT_TRUE(c.painted(12, 12));
  EXPECT_TRUE(c.painted(17, 17));
  EXPECT_FALSE(c.painted(14, 14));
}

TEST(Path, FillEmptiesThePathFillPreserveKeepsIt) {
  Canvas c(20, 20);
  jgraphics_rectangle(c.g, 0, 0, 10, 10);
  jgraphics_fill_preserve(c.g);
  EXPECT_EQ(jgraphics_in_fill(c.g, 5, 5), 1);
  jgraphics_fill(c.g);
  EXPECT_EQ(jgraphics_in_fill(c.g, 5, 5), 0);
  EXPECT_TRUE(c.painted(5, 5));
}

TEST(Path, AFillTakesEverySubPathAsClosedAStrokeDoesNot) {
  Canvas c(40, 20);
  jgraphics_move_to(c.g, 0, 0);  // a triangle left open
  jgraphics_line_to(c.g, 10, 0);
  jgraphics_line_to(c.g, 0, 10);
  EXPECT_EQ(jgraphics_in_fill(c.g, 2, 2), 1);
  EXPECT_EQ(jgraphics_in_fill(c.g, 8, 8), 0);
  jgraphics_oval(c.g, 20, 0, 20, 20);  // a shape after it
  EXPECT_EQ(jgraphics_in_fill(c.g, 15, 2), 0);
  jgraphics_fill(c.g);
  EXPECT_TRUE(c.painted(2, 2));
  EXPECT_TRUE(c.painted(30, 10));
  EXPECT_FALSE(c.painted(8, 8));
  EXPECT_FALSE(c.painted(15, 2));  // between the two

  // The path filled with it kept stays open for the stroke.
  Canvas s(40, 20);
  jgraphics_move_to(s.g, 5, 5);
  jgraphics_line_to(s.g, 30, 5);
  jgraphics_line_to(s.g, 5, 18);
  jgraphics_set_source_rgba(s.g, 0, 0, 0, 0);
  jgraphics_fill_preserve(s.g);
  jgraphics_set_source_rgba(s.g, 0, 0, 0, 1);
  jgraphics_set_line_width(s.g, 2);
  jgraphics_stroke(s.g);
  EXPECT_TRUE(s.painted(17, 5));
  EXPECT_FALSE(s.painted(5, 12));  // no closing side
}

TEST(Path, RelativeCallsStartFromTheCurrentPointInUserSpace) {
  Canvas c(60, 20);
  jgraphics_translate(c.g, 10, 0);
  jgraphics_move_to(c.g, 5, 5);
  jgraphics_rel_line_to(c.g, 20, 0);
  double x = 0, y = 0;
  jgraphics_get_current_point(c.g, &x, &y);
  EXPECT_EQ(x, 25.);
  EXPECT_EQ(y, 5.);
  EXPECT_EQ(jgraphics_path_intersects_line(c.g, 20, 0, 20, 10), 1);  // device x 30, on the line
  EXPECT_EQ(jgraphics_path_intersects_line(c.g, 30, 0, 30, 10), 0);  // device x 40, past its end
}

TEST(Path, StoredPathsRoundTripUnderTheIdentityAndMapTwiceOtherwise) {
  Canvas c(1, 1);
  jgraphics_rectangle(c.g, 0, 0, 10, 10);
  t_jpath *p = jgraphics_copy_path(c.g);
  jgraphics_new_path(c.g);
  jgraphics_append_path(c.g, p);
  EXPECT_NEAR(extents(c.g).x2, 10, 1e-6);
  jgraphics_new_path(c.g);
  jgraphics_scale(c.g, 2, 2);
  jgraphics_append_path(c.g, p);  // device 0..20, user 0..10
  jgraphics_identity_matrix(c.g);
  EXPECT_NEAR(extents(c.g).x2, 20, 1e-6);
  jgraphics_path_destroy(p);
  jgraphics_path_destroy(nullptr);
}

TEST(Path, DiagonalHatchingDrawsInsideAndRestoresTheState) {
  Canvas c(40, 40);
  jgraphics_diagonal_line_fill(c.g, 2, 0, 0, 40, 40);
  EXPECT_EQ(jgraphics_get_line_width(c.g), 1.);
  int painted = 0;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++) painted += c.painted(x, y);
  EXPECT_GT(painted, 40 * 40 / 5);
  EXPECT_LT(painted, 40 * 40);
}

// Numbers from plug-ins and messages: every call ends, and draws what can be drawn.
TEST(Path, CallsEndWhateverTheirNumbers) {
  Canvas c(100, 100);
  jgraphics_arc(c.g, 50, 50, 40, 0, 1e9);   // many turns: one circle
  jgraphics_arc(c.g, 50, 50, 40, 1e30, 1);  // angles far from zero
  jgraphics_arc(c.g, 50, 50, 40, 1e8, 1e8 + 3);
  jgraphics_arc(c.g, 50, 50, NAN, 0, 1);
  jgraphics_arc_negative(c.g, 50, 50, 40, -1e20, 1e20);
  jgraphics_stroke(c.g);
  EXPECT_TRUE(c.painted(50, 90) || c.painted(50, 89));
  for (std::vector<double> dashes : {std::vector<double>{0, 0}, {-1, -2}, {1e-9, 1e-9}, {10, 1e-30}}) {
    jgraphics_set_dash(c.g, dashes.data(), static_cast<t_atom_long>(dashes.size()), 0);
    jgraphics_move_to(c.g, 0, 10);
    jgraphics_line_to(c.g, 100, 10);
    jgraphics_stroke(c.g);
  }
  jgraphics_set_dash(c.g, nullptr, 0, 0);
  jgraphics_diagonal_line_fill(c.g, 0, 0, 0, 40, 40);
  jgraphics_diagonal_line_fill(c.g, 1e-12, 0, 0, 40, 40);
  jgraphics_diagonal_line_fill(c.g, 2, 0, 0, 0, 40);
  jgraphics_rectangle_fill_fast(c.g, NAN, 0, 1e30, -1e30);
}

}  // namespace
