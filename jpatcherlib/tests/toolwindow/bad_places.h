// Window places no window may take, as a preferences file or a patcher's "defrect" may hold them: each
// is refused and the window keeps the last good place. Rows of four numbers but for the last three.
#ifndef YOL_JPATCHERLIB_TESTS_TOOLWINDOW_BAD_PLACES_H
#define YOL_JPATCHERLIB_TESTS_TOOLWINDOW_BAD_PLACES_H

#include <cmath>
#include <limits>
#include <vector>

#include "test_atoms.h"

namespace toolwindowtest {

struct BadPlace {
  const char *what;
  std::vector<t_atom> place;
};

inline std::vector<BadPlace> bad_places() {
  using yoltest::F;
  using yoltest::S;
  const double inf = std::numeric_limits<double>::infinity();
  return {
      {"nan", {F(std::nan("")), F(0), F(300), F(300)}},
      {"infinite height", {F(0), F(0), F(300), F(inf)}},
      {"no width", {F(0), F(0), F(0), F(300)}},
      {"negative height", {F(0), F(0), F(300), F(-40)}},
      {"far away", {F(1e300), F(0), F(300), F(300)}},
      {"too wide", {F(0), F(0), F(1e12), F(300)}},
      {"words", {S("a"), S("b"), S("c"), S("d")}},
      {"words for the corner", {S("left"), S("top"), F(300), F(300)}},
      {"three numbers", {F(0), F(0), F(300)}},
  };
}

}  // namespace toolwindowtest

#endif
