// Lining up a cord ("lineup", "cleanup"): a grid search of 3-pixel cells from just below the outlet
// to just above the inlet, around the boxes of the patcher, whose corners become the midpoints.
#include <algorithm>
#include <cmath>
#include <vector>

#include "astar/astar.h"
#include "patchline_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_linklist.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jpatcher.h"
#include "yol/jpatchline.h"

namespace {

constexpr t_int32 kCell = 3;     // pixels per grid cell
constexpr t_int32 kMargin = 10;  // the widened obstacles reach this far beyond a box

struct IRect {
  t_int32 x, y, w, h;
  bool meets(const IRect &o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
  bool contains(const IRect &o) const {
    return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h;
  }
};

// What the cord's movement cost consults while a lineup runs.
struct Routing {
  std::vector<IRect> obstacles;
  std::vector<IRect> widened;
};

IRect irect(const t_rect &r) {
  return IRect{static_cast<t_int32>(r.x), static_cast<t_int32>(r.y), static_cast<t_int32>(r.width),
               static_cast<t_int32>(r.height)};
}

void build_routing(t_jpatchline *x, Routing &routing) {
  auto *p = reinterpret_cast<t_jpatcher *>(x->l_patcher);
  auto *src = reinterpret_cast<t_jbox *>(x->l_box1);
  auto *dst = reinterpret_cast<t_jbox *>(x->l_box2);
  const IRect srcr = irect(src->b_patching_rect), dstr = irect(dst->b_patching_rect);
  const t_atom_long n = linklist_getsize(p->p_boxes);
  std::vector<t_jbox *> boxes(static_cast<size_t>(n));
  boxes.resize(static_cast<size_t>(
      std::max<t_atom_long>(0, linklist_makearray(p->p_boxes, reinterpret_cast<void **>(boxes.data()), n))));
  for (t_jbox *b : boxes) {
    const IRect r = irect(b->b_patching_rect);
    // A panel behind both ends is no obstacle.
    if (b != src && b != dst && (r.contains(srcr) || r.contains(dstr))) continue;
    routing.obstacles.push_back(r);
    routing.widened.push_back(IRect{r.x - kMargin, r.y - kMargin, r.w + 2 * kMargin, r.h + 2 * kMargin});
  }
}

// The cells where the route turns, as pixels: the first, every inner cell where the direction
// changes, the last.
std::vector<t_pt> corners(const t_int32 *cells, t_atom_long n) {
  std::vector<t_pt> out;
  auto at = [&](t_atom_long i) {
    return t_pt{double(cells[2 * i] * kCell), double(cells[2 * i + 1] * kCell)};
  };
  out.push_back(at(0));
  for (t_atom_long i = 1; i + 1 < n; ++i) {
    const t_int32 inx = cells[2 * i] - cells[2 * i - 2], iny = cells[2 * i + 1] - cells[2 * i - 1];
    const t_int32 outx = cells[2 * i + 2] - cells[2 * i], outy = cells[2 * i + 3] - cells[2 * i + 1];
    if (inx != outx || iny != outy) out.push_back(at(i));
  }
  out.push_back(at(n - 1));
  return out;
}

}  // namespace

YOL_BEGIN_C

t_atom_long jpatchline_movementcost(t_jpatchline *x, t_astar *search, t_astarnode *node, t_atom_long cx,
                                    t_atom_long cy, t_atom_long direction) {
  t_atom_long cost = astar_movementcost(search, node, static_cast<t_int32>(cx), static_cast<t_int32>(cy),
                                        static_cast<t_int32>(direction));
  if (node && direction != node->n_direction) cost *= 2;  // a turn (the first step always is one)
  const IRect cell{static_cast<t_int32>(cx) * kCell, static_cast<t_int32>(cy) * kCell, kCell, kCell};
  if (cell.x < 0 || cell.y < 0) return cost * 10;
  const auto *routing = x ? static_cast<const Routing *>(x->l_routing) : nullptr;
  if (!routing) return cost;
  for (const IRect &r : routing->obstacles)
    if (cell.meets(r)) return cost * 50;
  for (const IRect &r : routing->widened)
    if (cell.meets(r)) return cost * 2;
  return cost;
}

t_atom_long jpatchline_lineup(t_jpatchline *x) {
  if (!x || !x->l_patcher || !x->l_box1 || !x->l_box2) return -1;
  double sxd = 0, syd = 0, exd = 0, eyd = 0;
  jpatchline_getstartpoint(x, &sxd, &syd);
  if (jpatchline_getendpoint(x, &exd, &eyd) != 0) return -1;
  const auto sx = static_cast<t_int32>(sxd), sy = static_cast<t_int32>(syd);
  const auto ex = static_cast<t_int32>(exd), ey = static_cast<t_int32>(eyd);

  Routing routing;
  build_routing(x, routing);
  x->l_routing = &routing;
  t_astar *search = astar_new(reinterpret_cast<t_object *>(x));
  if (!search) {
    x->l_routing = nullptr;
    return -1;
  }
  astar_setfourway(search, 1);
  t_atom_long n = 0;
  t_int32 *cells = nullptr;
  const bool found = astar_process(search, sx / kCell, sy / kCell + 1, ex / kCell, ey / kCell - 1) == 0 &&
                     astar_getpath(search, &n, &cells) == 0 && n > 0;
  x->l_routing = nullptr;
  astar_free(search);
  if (!found) return -1;  // the midpoints stay as they were

  std::vector<t_int32> path(cells, cells + 2 * n);
  sysmem_freeptr(cells);
  if (n == 1) {
    path.push_back(path[0]);
    path.push_back(path[1]);
    n = 2;
  }
  std::vector<t_pt> pts = corners(path.data(), n);
  if (pts.size() == 2) {
    pts[1].y = pts[0].y;
  } else if (pts.size() > 2) {
    if (pts[pts.size() - 1].x == pts[pts.size() - 2].x) pts.pop_back();
    if (pts[1].x == pts[0].x) pts.erase(pts.begin());
  }
  pts.front().x = sx;
  pts.back().x = ex;
  std::vector<double> values;
  for (const t_pt &pt : pts) {
    values.push_back(pt.x);
    values.push_back(pt.y);
  }
  object_attr_setdouble_array(x, gensym("midpoints"), static_cast<t_atom_long>(values.size()), values.data());
  return 0;
}

YOL_END_C
