// What the cord tests share: a cord shaped as a Z between two boxes, with its corners read back.
#ifndef YOL_JPATCHER_TESTS_VIEW_ZCORD_H
#define YOL_JPATCHER_TESTS_VIEW_ZCORD_H

#include <vector>

#include "test_atoms.h"
#include "yol/ext_attr.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatchline.h"

namespace cordtest {

// The cord from the first outlet of a box at the top left to the first inlet of one further down
// to the right, in three segments: down from the outlet, across at y 80, down to the inlet.
struct ZCord {
  t_object *cord = nullptr;
  t_pt start{}, end{};  // the outlet and inlet points
  double mx = 0.0;      // the middle of the segment across

  ZCord() = default;
  ZCord(t_object *patcher, t_object *from, t_object *to) {
    t_atom av[4] = {yoltest::O(from), yoltest::L(0), yoltest::O(to), yoltest::L(0)};
    typedmess(patcher, gensym("connect"), 4, av);
    cord = jpatcher_get_firstline(patcher);
    jpatchline_get_startpoint(cord, &start.x, &start.y);
    jpatchline_get_endpoint(cord, &end.x, &end.y);
    t_atom mid[4] = {yoltest::F(start.x), yoltest::F(80), yoltest::F(end.x), yoltest::F(80)};
    object_attr_setvalueof(cord, gensym("midpoints"), 4, mid);
    mx = (start.x + end.x) / 2;
  }
};

inline std::vector<t_pt> corners(t_object *cord) {
  const t_jpatchline_midpoints *m = reinterpret_cast<t_jpatchline *>(cord)->l_midpoints;
  return m ? std::vector<t_pt>(m->points, m->points + m->count) : std::vector<t_pt>{};
}

}  // namespace cordtest

#endif
