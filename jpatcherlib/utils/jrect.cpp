// Testing rectangles against each other and placing one beside another or about a point, kept on
// the screen.
#include "yol/jgraphics_utils.h"

namespace {

constexpr t_atom_long kTrue = -1;
constexpr double kScreenInset = 10.;

double right(const t_rect &r) { return r.x + r.width; }
double bottom(const t_rect &r) { return r.y + r.height; }

// Moves the span [v, v + size) inside [lo, hi): first its start, else its end.
double clamp_span(double v, double size, double lo, double hi) {
  if (v < lo) return lo;
  if (v + size > hi) return hi - size;
  return v;
}

}  // namespace

YOL_BEGIN_C

t_atom_long jgraphics_rectintersectsrect(const t_rect *a, const t_rect *b) {
  if (!a || !b) return 0;
  return a->width > 0 && a->height > 0 && right(*a) > b->x && bottom(*a) > b->y && a->x < right(*b) &&
                 a->y < bottom(*b)
             ? kTrue
             : 0;
}

t_atom_long jgraphics_rectcontainsrect(const t_rect *outer, const t_rect *inner) {
  if (!outer || !inner) return 0;
  return inner->x >= outer->x && inner->y >= outer->y && right(*inner) <= right(*outer) &&
                 bottom(*inner) <= bottom(*outer)
             ? kTrue
             : 0;
}

void jgraphics_position_one_rect_near_another_rect_but_keep_inside_a_third_rect(t_rect *placed,
                                                                                const t_rect *anchor,
                                                                                const t_rect *bounds) {
  if (!placed || !anchor || !bounds) return;
  const double w = placed->width, h = placed->height;
  // Where it fits on no side it starts at the anchor's corner; the clamping keeps it in bounds.
  double x = anchor->x, y = anchor->y;
  if (bottom(*bounds) - bottom(*anchor) > h) {
    y = bottom(*anchor);
  } else if (anchor->y - bounds->y > h) {
    y = anchor->y - h;
  } else if (right(*bounds) - right(*anchor) > w) {
    x = right(*anchor);
  } else if (anchor->x - bounds->x > w) {
    x = anchor->x - w;
  }
  placed->x = clamp_span(x, w, bounds->x, right(*bounds));
  placed->y = clamp_span(y, h, bounds->y, bottom(*bounds));
}

void rect_positionrect(const t_rect *anchor, t_pt pt, t_rect *placed, t_atom_long flags, t_atom_long margin) {
  if (!placed) return;
  t_pt p = pt;
  if (pt.x == -1 && pt.y == -1 && anchor) p = {anchor->x + anchor->width / 2, anchor->y + anchor->height / 2};
  const double m = static_cast<double>(margin), w = placed->width, h = placed->height;
  if (flags & RECT_POSITION_CENTREX) placed->x = p.x - w / 2;
  if (flags & RECT_POSITION_CENTREY) placed->y = p.y - h / 2;
  if (flags & RECT_POSITION_BELOW) placed->y = p.y + m;
  if (flags & RECT_POSITION_ABOVE) placed->y = p.y - (m + h);
  if (flags & RECT_POSITION_LEFT) placed->x = p.x - (m + w);
  if (flags & RECT_POSITION_RIGHT) placed->x = p.x + m;
  if (anchor) {
    if (flags & RECT_POSITION_ALIGNRIGHT) placed->x = right(*anchor) - w;
    if (flags & RECT_POSITION_ALIGNLEFT) placed->x = anchor->x;
    if (flags & RECT_POSITION_ALIGNTOP) placed->y = anchor->y;
    if (flags & RECT_POSITION_ALIGNBOTTOM) placed->y = bottom(*anchor) - h;
  }
  t_rect d = {};
  jmonitor_getdisplayrect_forpoint(1, p, &d);
  // Without a display there is no work area to keep it in.
  if (d.width <= 0 || d.height <= 0) return;
  if (placed->x < d.x) placed->x = d.x + kScreenInset;
  if (right(*placed) > right(d)) placed->x = right(d) - w - kScreenInset;
  if (placed->y < d.y) placed->y = d.y + kScreenInset;
  if (bottom(*placed) > bottom(d)) placed->y = bottom(d) - h - kScreenInset;
}

YOL_END_C
