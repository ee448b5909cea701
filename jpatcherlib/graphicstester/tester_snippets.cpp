// The demonstration box's drawings: small path, stroke, dash, gradient and group examples in a unit
// square, and text, pixel, scrolling and surface examples at pixel scale.
#include <algorithm>
#include <cmath>

#include "graphicstester/tester_internal.h"

// Supplies the numbered table of drawing functions that a box picks its snippet from, plus two
// drawings outside the table that show the box's own picture and SVG. Drawings that call normalise
// work in a unit square stretched over the box, while the others, apart from clock, which scales
// for itself, take w and h as plain lengths. The picture and SVG drawings reach their box through
// the pointer below, so it has to be set before they run, and they draw nothing while it is null.
// Matrix, line width, cap and dash changes are not undone here, so a caller that goes on using the
// context must restore it.
t_jgraphics_tester *g_jgraphics_tester_current = nullptr;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The unit square over the box, lines 0.04 wide.
void normalise(t_jgraphics *g, double w, double h) {
  jgraphics_scale(g, w, h);
  jgraphics_set_line_width(g, 0.04);
}

void rectangle(t_jgraphics *g, double w, double h) {
  normalise(g, w, h);
  jgraphics_rectangle(g, -0.5, -0.5, 1, 1);  // a quarter of it falls inside the box
  jgraphics_stroke(g);
}

// The arc function is a parameter so that both directions share one set of guide lines. From 45 to
// 180 degrees, the increasing direction sweeps 135 degrees and the negative one the remaining 225.
void arc_with(t_jgraphics *g, double w, double h,
              void (*arc)(t_jgraphics *, double, double, double, double, double)) {
  const double xc = 0.5, yc = 0.5, radius = 0.4, angle1 = kPi / 4, angle2 = kPi;
  normalise(g, w, h);
  arc(g, xc, yc, radius, angle1, angle2);
  jgraphics_stroke(g);
  jgraphics_set_source_rgba(g, 1, 0.2, 0.2, 0.6);
  jgraphics_arc(g, xc, yc, 0.05, 0, 2 * kPi);
  jgraphics_fill(g);
  jgraphics_set_line_width(g, 0.03);
  // An arc whose two angles are equal adds just its end point, which saves working out the
  // coordinates by sine and cosine. Both radii go into one stroke, so their translucent red does
  // not build up where they meet.
  jgraphics_arc(g, xc, yc, radius, angle1, angle1);
  jgraphics_line_to(g, xc, yc);
  jgraphics_arc(g, xc, yc, radius, angle2, angle2);
  jgraphics_line_to(g, xc, yc);
  jgraphics_stroke(g);
}

void arc(t_jgraphics *g, double w, double h) { arc_with(g, w, h, jgraphics_arc); }
void arc_negative(t_jgraphics *g, double w, double h) { arc_with(g, w, h, jgraphics_arc_negative); }

void curve_rectangle(t_jgraphics *g, double w, double h) {
  const double x0 = 0.1, y0 = 0.1, x1 = 0.9, y1 = 0.9, xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
  normalise(g, w, h);
  jgraphics_move_to(g, x0, ym);
  // Both control points sit on the corner, which pulls the curve towards it without touching it:
  // halfway along, this one passes (0.15, 0.15), while the corner is (0.1, 0.1).
  jgraphics_curve_to(g, x0, y0, x0, y0, xm, y0);
  jgraphics_curve_to(g, x1, y0, x1, y0, x1, ym);
  jgraphics_curve_to(g, x1, y1, x1, y1, xm, y1);
  jgraphics_curve_to(g, x0, y1, x0, y1, x0, ym);
  jgraphics_close_path(g);
  jgraphics_set_source_rgb(g, 0.5, 0.5, 1);
  // Preserving the path lets the stroke below reuse it. The half-transparent outline straddles the
  // edge, so its inner half mixes with the blue fill.
  jgraphics_fill_preserve(g);
  jgraphics_set_source_rgba(g, 0.5, 0, 0, 0.5);
  jgraphics_stroke(g);
}

void curve_to(t_jgraphics *g, double w, double h) {
  normalise(g, w, h);
  jgraphics_move_to(g, 0.1, 0.5);
  jgraphics_curve_to(g, 0.4, 0.9, 0.6, 0.1, 0.9, 0.5);
  jgraphics_stroke(g);
  jgraphics_set_source_rgba(g, 1, 0.2, 0.2, 0.6);
  jgraphics_set_line_width(g, 0.03);
  // These two segments join the curve's end points to its control points, so their coordinates
  // must change together with the curve above.
  jgraphics_move_to(g, 0.1, 0.5);
  jgraphics_line_to(g, 0.4, 0.9);
  jgraphics_move_to(g, 0.6, 0.1);
  jgraphics_line_to(g, 0.9, 0.5);
  jgraphics_stroke(g);
}

// The open path of the fill-and-stroke drawings.
void open_shape(t_jgraphics *g) {
  jgraphics_move_to(g, 0.5, 0.1);
  jgraphics_line_to(g, 0.9, 0.9);
  jgraphics_rel_line_to(g, -0.4, 0);
  // The curve ends at (0.5, 0.5), short of the start at (0.5, 0.1). Callers that close the path
  // get a straight edge up to the start; path and dash leave the gap.
  jgraphics_curve_to(g, 0.2, 0.9, 0.2, 0.5, 0.5, 0.5);
}

void fill_blue_stroke_black(t_jgraphics *g) {
  jgraphics_set_source_rgb(g, 0, 0, 1);
  jgraphics_fill_preserve(g);
  jgraphics_set_source_rgb(g, 0, 0, 0);
  jgraphics_stroke(g);
}

void fill_and_stroke(t_jgraphics *g, double w, double h) {
  normalise(g, w, h);
  open_shape(g);
  jgraphics_close_path(g);
  fill_blue_stroke_black(g);
}

void fill_and_stroke2(t_jgraphics *g, double w, double h) {
  normalise(g, w, h);
  open_shape(g);
  jgraphics_close_path(g);
  // A second closed figure in the same path: a diamond through (0.25, 0.1), (0.45, 0.3), (0.25,
  // 0.5) and (0.05, 0.3). One fill and one stroke then cover both figures.
  jgraphics_move_to(g, 0.25, 0.1);
  jgraphics_rel_line_to(g, 0.2, 0.2);
  jgraphics_rel_line_to(g, -0.2, 0.2);
  jgraphics_rel_line_to(g, -0.2, -0.2);
  jgraphics_close_path(g);
  fill_blue_stroke_black(g);
}

void gradient(t_jgraphics *g, double w, double h) {
  normalise(g, w, h);
  t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 0, 1);
  // Offsets, not the order of the calls, place the stops: white at the top, black at the bottom.
  jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 1);
  jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
  jgraphics_rectangle(g, 0, 0, 1, 1);
  jgraphics_set_source(g, p);
  jgraphics_fill(g);
  jgraphics_pattern_destroy(p);
  // The small circle is off the centre of the large one, which gives the disc a highlight to one
  // side. The disc's farthest point is about 0.44 from (0.4, 0.4), inside the outer radius of 0.5,
  // so the gradient covers it entirely.
  p = jgraphics_pattern_create_radial(0.45, 0.4, 0.1, 0.4, 0.4, 0.5);
  jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
  jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 1);
  jgraphics_set_source(g, p);
  jgraphics_arc(g, 0.5, 0.5, 0.3, 0, 2 * kPi);
  jgraphics_fill(g);
  jgraphics_pattern_destroy(p);
}

// Fills two places of the table, so that those numbers still lead to a callable function.
void nothing(t_jgraphics *, double, double) {}

void path(t_jgraphics *g, double w, double h) {
  normalise(g, w, h);
  open_shape(g);
  jgraphics_stroke(g);
}

void line(t_jgraphics *g, double x0, double y0, double x1, double y1) {
  jgraphics_move_to(g, x0, y0);
  jgraphics_line_to(g, x1, y1);
}

void set_line_cap(t_jgraphics *g, double w, double h) {
  normalise(g, w, h);
  jgraphics_set_line_width(g, 0.12);
  const double xs[] = {0.25, 0.5, 0.75};
  const t_atom_long caps[] = {JGRAPHICS_LINE_CAP_BUTT, JGRAPHICS_LINE_CAP_ROUND, JGRAPHICS_LINE_CAP_SQUARE};
  for (int i = 0; i < 3; ++i) {
    // The cap takes effect when the line is stroked, so each line needs its own stroke; a single
    // one after the loop would give all three the last cap.
    jgraphics_set_line_cap(g, caps[i]);
    line(g, xs[i], 0.2, xs[i], 0.8);
    jgraphics_stroke(g);
  }
  // The thin red lines mark the true end points, 0.2 and 0.8. Round and square caps reach half the
  // line width further, to 0.14 and 0.86, while the butt cap stops at the marks.
  jgraphics_set_source_rgb(g, 1, 0.2, 0.2);
  jgraphics_set_line_width(g, 0.01);
  for (double x : xs) line(g, x, 0.2, x, 0.8);
  jgraphics_stroke(g);
}

void set_line_join(t_jgraphics *g, double w, double h) {
  normalise(g, w, h);
  jgraphics_set_line_width(g, 0.16);
  const double ys[] = {0.33, 0.63, 0.93};
  const t_atom_long joins[] = {JGRAPHICS_LINE_JOIN_MITER, JGRAPHICS_LINE_JOIN_BEVEL,
                               JGRAPHICS_LINE_JOIN_ROUND};
  for (int i = 0; i < 3; ++i) {
    jgraphics_move_to(g, 0.3, ys[i]);
    jgraphics_rel_line_to(g, 0.2, -0.2);
    jgraphics_rel_line_to(g, 0.2, 0.2);
    // Setting the join after building the path is early enough, since it is applied by the stroke.
    jgraphics_set_line_join(g, joins[i]);
    jgraphics_stroke(g);
  }
}

void dash(t_jgraphics *g, double w, double h) {
  double dashes[] = {0.2, 0.05, 0.05, 0.05};
  normalise(g, w, h);
  // Lengths are in unit-square terms because the scale is already set: 0.2 drawn, 0.05 blank, 0.05
  // drawn, 0.05 blank, repeating every 0.35.
  jgraphics_set_dash(g, dashes, 4, 0);
  open_shape(g);
  jgraphics_stroke(g);
}

void long_lines(t_jgraphics *g, double w, double h) {
  struct {
    double x, reach, r, gr, b;
  } const lines[] = {{0.1, 50, 1, 0, 0}, {0.2, 60, 1, 1, 0}, {0.3, 70, 0, 1, 0}, {0.4, 80, 0, 0, 1}};
  normalise(g, w, h);
  for (const auto &l : lines) {
    // Only the part from 0 to 1 crosses the box. In a box 100 high, a reach of 50 runs 5000 pixels
    // above and below the top edge.
    line(g, l.x, -l.reach, l.x, l.reach);
    jgraphics_set_source_rgb(g, l.r, l.gr, l.b);
    jgraphics_stroke(g);
  }
}

void multi_segment_caps(t_jgraphics *g, double w, double h) {
  normalise(g, w, h);
  // Every call to line starts with a move, so the path holds three separate pieces and the single
  // stroke puts round caps on six ends.
  for (double y : {0.3, 0.5, 0.7}) line(g, 0.2, y, 0.8, y);
  jgraphics_set_line_width(g, 0.12);
  jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_ROUND);
  jgraphics_stroke(g);
}

void self_intersect(t_jgraphics *g, double w, double h) {
  normalise(g, w, h);
  jgraphics_move_to(g, 0.3, 0.3);
  jgraphics_line_to(g, 0.7, 0.3);
  // The path doubles back over its own first segment before turning down, so the stroke has to
  // cope with overlapping pieces and a full reversal.
  jgraphics_line_to(g, 0.5, 0.3);
  jgraphics_line_to(g, 0.5, 0.7);
  jgraphics_set_line_width(g, 0.22);
  jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_ROUND);
  jgraphics_set_line_join(g, JGRAPHICS_LINE_JOIN_ROUND);
  jgraphics_stroke(g);
}

// A point at angle a (clockwise from 12 o'clock) and distance r from the clock's centre.
void clock_point(double a, double r, double *x, double *y) {
  *x = 0.5 + r * std::sin(a);
  *y = 0.5 - r * std::cos(a);
}

void clock(t_jgraphics *g, double w, double h) {
  jgraphics_scale(g, w, h);
  jgraphics_set_source_rgb(g, 1, 1, 1);
  jgraphics_paint(g);
  jgraphics_set_source_rgb(g, 0, 0, 0);
  jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_ROUND);
  jgraphics_set_line_width(g, 0.1);
  jgraphics_arc(g, 0.5, 0.5, 0.4, 0, 2 * kPi);
  jgraphics_stroke(g);
  double x, y;
  jgraphics_set_source_rgba(g, 1, 1, 1, 0.6);
  clock_point(3.1415926535897927, 0.4, &x, &y);
  jgraphics_arc(g, x, y, 0.05, 0, 2 * kPi);
  jgraphics_fill(g);
  jgraphics_set_source_rgba(g, 0.2, 0.2, 1, 0.6);
  // Angles are in radians: 5.236 is 300 degrees and puts the long hand's tip near (0.154, 0.3);
  // 1.466 is 84 degrees and puts the short one near (0.699, 0.479). The ring's width and round
  // caps still apply.
  for (const auto &hand : {std::pair{5.235987755982989, 0.4}, std::pair{1.4660765716752369, 0.2}}) {
    clock_point(hand.first, hand.second, &x, &y);
    line(g, 0.5, 0.5, x, y);
  }
  jgraphics_stroke(g);
}

// The framed square of the group drawings: filled green, stroked blue.
void framed_square(t_jgraphics *g) {
  jgraphics_rectangle(g, 0.2, 0.2, 0.6, 0.6);
  jgraphics_set_source_rgb(g, 0, 1, 0);
  jgraphics_fill_preserve(g);
  jgraphics_set_source_rgb(g, 0, 0, 1);
  jgraphics_stroke(g);
}

void group(t_jgraphics *g, double w, double h) {
  normalise(g, w, h);
  jgraphics_set_source_rgb(g, 1, 0, 0);
  jgraphics_paint(g);
  // Until the pop, drawing goes to a separate layer, where the blue outline hides the green
  // beneath it. The layer is then blended as a whole, so the green over red comes out as (0.5,
  // 0.5, 0). Drawing each part at half strength would let the green show through the outline.
  jgraphics_push_group(g);
  framed_square(g);
  jgraphics_pop_group_to_source(g);
  jgraphics_paint_with_alpha(g, 0.5);
}

// Rounds a length to whole pixels but never below 1, so a box 0.3 wide still gets a surface with a
// column.
t_atom_long pixels(double v) { return std::max<t_atom_long>(1, jgraphics_round(v)); }

void offscreen(t_jgraphics *g, double w, double h) {
  normalise(g, w, h);
  jgraphics_set_source_rgb(g, 1, 0, 0);
  jgraphics_paint(g);
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, pixels(w), pixels(h));
  t_jgraphics *sg = jgraphics_create(s);
  normalise(sg, w, h);
  framed_square(sg);
  jgraphics_destroy(sg);
  t_jpattern *p = jgraphics_pattern_create_for_surface(s);
  t_jmatrix m;
  jgraphics_get_matrix(g, &m);
  // A pattern matrix maps from drawing coordinates to the surface, so the context's own scale
  // turns unit-square points into surface pixels: with a scale of 200 x 100, (0.5, 0.5) reads
  // pixel (100, 50). Without it the whole unit square would read a single pixel.
  jgraphics_pattern_set_matrix(p, &m);
  jgraphics_set_source(g, p);
  jgraphics_paint_with_alpha(g, 0.5);
  jgraphics_pattern_destroy(p);
  jgraphics_surface_destroy(s);
}

void doughnut(t_jgraphics *g, double w, double h) {
  jgraphics_set_source_rgb(g, 0.2, 0.8, 0);
  // Areas covered twice stay empty under this rule. In a 150 x 150 box the squares overlap from 50
  // to 100 each way, and that is the hole; from 200 up they no longer overlap.
  jgraphics_set_fill_rule(g, JGRAPHICS_FILL_RULE_EVEN_ODD);
  jgraphics_rectangle(g, 0, 0, 100, 100);
  jgraphics_rectangle(g, w - 100, h - 100, 100, 100);
  jgraphics_fill(g);
}

void fill_path_with_surface(t_jgraphics *g, double w, double h) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, pixels(w), pixels(h));
  t_jgraphics *sg = jgraphics_create(s);
  // Both axes use the width as their unit, which keeps the stripes at 45 degrees; the box is then
  // 1 wide and h / w high, and 5 / w is 5 pixels.
  jgraphics_scale(sg, w, w);
  jgraphics_set_line_width(sg, 5 / w);
  // Stripes lean left by h / w on their way down, so starts must run to 1 + h / w to reach the
  // bottom right corner. The larger of the two terms is at least that for any proportions: at 200
  // x 100 it is 4, against the 1.5 needed.
  const double end = std::max(2 * h / w, 2 * w / h);
  for (double x = 0; x < end; x += 12.5 / w) {
    jgraphics_move_to(sg, x, 0);
    jgraphics_rel_line_to(sg, -h / w, h / w);
  }
  jgraphics_stroke(sg);
  jgraphics_destroy(sg);
  jgraphics_set_source_surface(g, s);
  jgraphics_rectangle_rounded(g, 0, 0, w, h, w, h);
  jgraphics_fill_preserve(g);
  jgraphics_set_source_rgb(g, 0, 0, 0);
  jgraphics_set_line_width(g, 2);
  jgraphics_stroke(g);
  jgraphics_surface_destroy(s);
}

void antialiased_lines(t_jgraphics *g, double w, double h) {
  const double c = w / 2;
  jgraphics_set_source_rgb(g, 0, 0, 0);
  jgraphics_set_line_width(g, 1);
  // With w at 200, this line is centred on 100.5 and fills one pixel column exactly, while the
  // next, at 110, straddles two columns and is smoothed over both.
  line(g, c + 0.5, 0, c + 0.5, h);
  line(g, c + 10, 0, c + 10, h);
  line(g, c + 10, 0, c + 100, h);
  line(g, c - 10.5, 0, c - 100.5, h);
  jgraphics_stroke(g);
}

void image_surface_draw(t_jgraphics *g, double w, double h) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 256, 256);
  const t_jrgba blue = {0.1, 0.1, 1, 1};
  for (t_atom_long y = 0; y < 256; ++y)
    for (t_atom_long x = 0; x < 256; ++x) jgraphics_image_surface_set_pixel(s, x, y, blue);
  // The two rectangles do the stretching: in a 512 x 128 box the square is doubled in width and
  // halved in height.
  jgraphics_image_surface_draw(g, s, t_rect{0, 0, 256, 256}, t_rect{0, 0, w, h});
  jgraphics_surface_destroy(s);
}

// The font stays the caller's, so one font can serve many calls; the layout lives just for this
// one.
void draw_layout(t_jgraphics *g, const char *text, t_jfont *font, t_rect r, t_atom_long justification) {
  t_jtextlayout *layout = jtextlayout_create();
  t_jrgba black = {0, 0, 0, 1};
  jtextlayout_set(layout, text, font, r.x, r.y, r.width, r.height, justification, 0);
  jtextlayout_settextcolor(layout, &black);
  jtextlayout_draw(layout, g);
  jtextlayout_destroy(layout);
}

void textlayout(t_jgraphics *g, double w, double h) {
  // Column by column from the top left: left, centred, right; top, centred, bottom.
  const t_atom_long justifications[] = {9, 33, 17, 12, 36, 20, 10, 34, 18};
  const double cw = w / 3, ch = h / 3;
  t_jfont *font = jfont_create("Arial", JGRAPHICS_SLANT_NORMAL, JGRAPHICS_WEIGHT_NORMAL, 16);
  for (int i = 0; i < 9; ++i) {
    // The quotient picks the column and the remainder the row: i = 5 is column 1, row 2, the
    // bottom cell of the middle column.
    const t_rect cell = {(i / 3) * cw, (i % 3) * ch, cw, ch};
    jgraphics_set_source_rgb(g, 0, 0, 0);
    jgraphics_rectangle(g, cell.x, cell.y, cell.width, cell.height);
    jgraphics_stroke(g);
    draw_layout(g, "testing the textlayout stuff", font, cell, justifications[i]);
  }
  jfont_destroy(font);
}

void scroll(t_jgraphics *g, double w, double h) {
  // Kept for the program's life, shared by every such box, at the size of the first.
  static t_jsurface *chart = nullptr;
  static t_atom_long counter = 0;
  if (!chart) {
    chart = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, pixels(w), pixels(h));
    t_jgraphics *cg = jgraphics_create(chart);
    jgraphics_set_source_rgb(cg, 0.7, 0.7, 0.7);
    jgraphics_paint(cg);
    jgraphics_destroy(cg);
  }
  // Sizes come from the chart, not from w and h, because a later box may differ in size from the
  // one that created it.
  const t_atom_long cw = jgraphics_image_surface_get_width(chart),
                    ch = jgraphics_image_surface_get_height(chart);
  // Shifts the chart one pixel right on every paint, so it advances as often as boxes repaint. The
  // vacated left column must be cleared after the shift and before its new mark is set, or the
  // mark would be painted over.
  jgraphics_image_surface_scroll(chart, 0, 0, cw, ch, 1, 0, nullptr);
  t_jgraphics *cg = jgraphics_create(chart);
  jgraphics_set_source_rgb(cg, 0.9, 0.9, 0.9);
  jgraphics_rectangle_fill_fast(cg, 0, 0, 1, static_cast<double>(ch));
  jgraphics_destroy(cg);
  jgraphics_image_surface_set_pixel(chart, 0, ++counter, t_jrgba{0.3, 0.3, 0.3, 1});
  jgraphics_image_surface_draw_fast(g, chart);
}

void showtext(t_jgraphics *g, double, double) {
  jgraphics_set_source_rgb(g, 0.7, 0.7, 0.7);
  jgraphics_set_line_width(g, 2);
  jgraphics_move_to(g, 5, 13);
  jgraphics_select_font_face(g, "Arial", JGRAPHICS_SLANT_NORMAL, JGRAPHICS_WEIGHT_BOLD);
  jgraphics_set_font_size(g, 8);
  jgraphics_show_text(g, "f");
}

void strokeroundedrect(t_jgraphics *g, double w, double h) {
  // The stroke is centred on this outline, so the 50 wide band lies between 25 and 75 pixels in
  // from the box's edge. The outline has a positive size only in a box larger than 100 each way.
  jgraphics_rectangle_rounded(g, 50, 50, w - 100, h - 100, 10, 10);
  jgraphics_set_source_rgb(g, 0, 0, 0);
  jgraphics_set_line_width(g, 50);
  jgraphics_stroke(g);
}

void textlayouttransformed(t_jgraphics *g, double w, double h) {
  t_jfont *font = jfont_create("Arial", JGRAPHICS_SLANT_NORMAL, JGRAPHICS_WEIGHT_NORMAL, 16);
  t_jtextlayout *layout = jtextlayout_create();
  t_jrgba black = {0, 0, 0, 1};
  jtextlayout_set(layout, "herding cats", font, 0, 0, w, h / 2, JGRAPHICS_JUSTIFY_CENTRED, 0);
  jtextlayout_settextcolor(layout, &black);
  jtextlayout_draw(layout, g);
  // The layout keeps its place in the top half; moving the context is what puts the second copy in
  // the bottom half.
  jgraphics_translate(g, 0, h / 2);
  jtextlayout_draw(layout, g);
  jtextlayout_destroy(layout);
  jfont_destroy(font);
}

}  // namespace

// A function's position is its number, so inserting or reordering entries renumbers the drawings
// after it. The enum must grow with the list: too many entries do not compile, and too few leave
// null pointers at the end.
const t_jgraphics_tester_snippet g_jgraphics_tester_snippets[JGRAPHICS_TESTER_SNIPPETS] = {
    rectangle,
    arc,
    arc_negative,
    curve_rectangle,
    curve_to,
    fill_and_stroke2,
    fill_and_stroke,
    gradient,
    nothing,
    nothing,
    path,
    set_line_cap,
    set_line_join,
    dash,
    long_lines,
    multi_segment_caps,
    self_intersect,
    clock,
    group,
    offscreen,
    doughnut,
    fill_path_with_surface,
    antialiased_lines,
    image_surface_draw,
    textlayout,
    scroll,
    showtext,
    strokeroundedrect,
    textlayouttransformed};

void jgraphics_tester_picture(t_jgraphics *g, double w, double h) {
  t_jgraphics_tester *x = g_jgraphics_tester_current;
  if (!x || !x->picture) return;
  normalise(g, w, h);
  // Combined with the scale to the unit square, one picture pixel becomes w / width across: 4
  // units for a 50 pixel picture in a box 200 wide.
  jgraphics_scale(g, 1. / static_cast<double>(jgraphics_image_surface_get_width(x->picture)),
                  1. / static_cast<double>(jgraphics_image_surface_get_height(x->picture)));
  jgraphics_set_source_surface(g, x->picture);
  jgraphics_paint(g);
}

void jgraphics_tester_svg(t_jgraphics *g, double w, double h) {
  t_jgraphics_tester *x = g_jgraphics_tester_current;
  if (!x || !x->svg) return;
  double sw = 0, sh = 0;
  jsvg_get_size(x->svg, &sw, &sh);
  // These values are divided by below, so an empty drawing or a flat box ends here.
  if (sw <= 0 || sh <= 0 || h <= 0) return;
  // Using the height for both axes makes every copy h x h, whatever the SVG's own proportions.
  normalise(g, h, h);
  jgraphics_scale(g, 1 / sw, 1 / sh);
  // The cast drops the fraction and the added 1 covers the remainder: w = 300 and h = 95 give 4
  // copies.
  const auto copies = static_cast<t_atom_long>(w / (h + 5) + 1);
  for (t_atom_long i = 0; i < copies; ++i) {
    jsvg_render(x->svg, g);
    // The step is in SVG units, since the scale is in force: an SVG 100 wide in a box 50 high
    // moves 105 units, or 52.5 pixels.
    jgraphics_translate(g, sw + 5, 0);
  }
}
