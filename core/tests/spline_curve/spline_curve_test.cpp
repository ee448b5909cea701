// Spline curves as pure functions: sample counts, samples against their points, de Boor's
// algorithm, and sizes past what a buffer can hold.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "spline_curve/spline_curve.h"

namespace {

// An open or closed curve of two dimensions (the first of the degree, the second constant) through
// the points.
t_spline_curve *curve(const std::vector<std::pair<double, double>> &pts, t_atom_long degree,
                      bool closed = false) {
  t_spline_curve *c = spline_curve_new(2, degree);
  c->degrees[1] = -1;
  if (closed) c->flags |= SPLINE_CURVE_CLOSED;
  t_spline_point *p = spline_point_new(2, nullptr);
  for (const auto &[a, b] : pts) {
    p->values[0] = a;
    p->values[1] = b;
    spline_curve_append(c, p);
  }
  spline_point_free(p);
  return c;
}

TEST(SplineCurve, SampleCounts) {
  struct Case {
    t_atom_long points, degree, segments;
    bool closed;
    t_atom_long samples;
  };
  const Case cases[] = {
      {4, 3, 20, false, 63}, {2, 3, 1, false, 2},  {5, 1, 4, false, 20}, {1, 3, 20, false, 0},
      {3, 2, 0, false, 4},   {6, 3, 10, true, 55}, {1, 3, 20, true, 0},
  };
  for (const Case &k : cases) {
    std::vector<std::pair<double, double>> pts;
    for (t_atom_long i = 0; i < k.points; ++i) pts.push_back({static_cast<double>(i * i), 7});
    t_spline_curve *c = curve(pts, k.degree, k.closed);
    t_spline_result *r = spline_curve_evaluate(c, k.segments);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->dims[0].count, k.samples) << k.points << " points, degree " << k.degree;
    ASSERT_EQ(r->dims[1].count, 1);  // a constant dimension: the first point's value
    EXPECT_EQ(r->dims[1].samples[0], 7);
    spline_result_free(r);
    spline_curve_free(c);
  }
  // An interpolated dimension without points has nothing to sample.
  t_spline_curve *empty = curve({}, 3);
  EXPECT_EQ(spline_curve_evaluate(empty, 20), nullptr);
  empty->degrees[0] = -1;
  t_spline_result *r = spline_curve_evaluate(empty, 20);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->dims[0].samples[0], 0);
  spline_result_free(r);
  spline_curve_free(empty);
}

TEST(SplineCurve, SamplesFollowThePoints) {
  // Degree 1 runs straight from point to point.
  t_spline_curve *c = curve({{0, 0}, {4, 0}, {2, 0}}, 1);
  t_spline_result *r = spline_curve_evaluate(c, 4);
  const std::vector<double> linear = {0, 1, 2, 3, 4, 4, 3.5, 3, 2.5, 2};
  ASSERT_EQ(r->dims[0].count, 10);
  for (size_t i = 0; i < linear.size(); ++i) EXPECT_NEAR(r->dims[0].samples[i], linear[i], 1e-12) << i;
  spline_result_free(r);
  spline_curve_free(c);

  // Any degree keeps points on a line on it (the weights of each sample sum to 1), starting at the
  // first point and ending at the last.
  for (t_atom_long degree : {2, 3, 5}) {
    t_spline_curve *line = curve({{1, 2}, {3, 6}, {5, 10}, {7, 14}, {9, 18}}, degree);
    line->degrees[1] = degree;
    t_spline_result *s = spline_curve_evaluate(line, 8);
    const t_spline_samples &x = s->dims[0], &y = s->dims[1];
    ASSERT_EQ(x.count, y.count);
    EXPECT_NEAR(x.samples[0], 1, 1e-9) << degree;
    EXPECT_NEAR(x.samples[x.count - 1], 9, 1e-9) << degree;
    for (t_atom_long i = 0; i < x.count; ++i) EXPECT_NEAR(y.samples[i], 2 * x.samples[i], 1e-9) << degree;
    for (t_atom_long i = 1; i < x.count; ++i) EXPECT_GE(x.samples[i], x.samples[i - 1] - 1e-9) << degree;
    spline_result_free(s);
    spline_curve_free(line);
  }

  // De Boor directly: degree 2 over the knots 0 0 1 2 2 with control values 0 3 0 3.
  const double cv[] = {0, 3, 0, 3}, t[] = {0, 0, 1, 2, 2, 2};
  EXPECT_NEAR(spline_deboor(2, cv, t, 0, 1), 0, 1e-12);
  EXPECT_NEAR(spline_deboor(2, cv, t, 0.5, 1), 1.875, 1e-12);
  EXPECT_NEAR(spline_deboor(2, cv, t, 1, 1), 1.5, 1e-12);
}

TEST(SplineCurve, PastTheLimits) {
  // Segments that no buffer can hold give no result instead of an overflow.
  t_spline_curve *c = curve({{0, 0}, {1, 1}}, 3);
  EXPECT_EQ(spline_curve_evaluate(c, static_cast<t_atom_long>(1) << 30), nullptr);
  c->degrees[0] = 64;
  t_spline_result *r = spline_curve_evaluate(c, 3);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->dims[0].count, 4);
  spline_result_free(r);
  spline_curve_free(c);
  EXPECT_EQ(spline_point_new(0, nullptr), nullptr);
}

}  // namespace
