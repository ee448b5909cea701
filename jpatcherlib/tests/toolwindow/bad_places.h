// Window places no window may take, as a preferences file or a patcher's "defrect" may hold them: each
// is refused and the window keeps the last good place. Rows of four numbers but for the last three.
// A window whose place is a preference is tried with each (expect_places_refused).
#ifndef YOL_JPATCHERLIB_TESTS_TOOLWINDOW_BAD_PLACES_H
#define YOL_JPATCHERLIB_TESTS_TOOLWINDOW_BAD_PLACES_H

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "test_atoms.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_preferences.h"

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

// A good place for the window's preference, then each bad one: the window that open() makes (it
// answers its patcher) opens at the good place every time; close() closes it (also when none is open).
template <class Open, class Close>
void expect_places_refused(const char *preference, Open open, Close close) {
  t_atom good[4] = {yoltest::F(20), yoltest::F(30), yoltest::F(410), yoltest::F(250)};
  ASSERT_EQ(preferences_setatoms(preference, 4, good), 0);
  for (const BadPlace &b : bad_places()) {
    SCOPED_TRACE(b.what);
    close();
    std::vector<t_atom> place = b.place;
    preferences_setatoms(preference, static_cast<t_atom_long>(place.size()), place.data());
    t_object *patcher = open();
    ASSERT_NE(patcher, nullptr);
    double d[4] = {};
    object_attr_getdouble_array(patcher, gensym("defrect"), 4, d);
    EXPECT_EQ((std::vector<double>{d[0], d[1], d[2], d[3]}), (std::vector<double>{20, 30, 410, 250}));
  }
  close();
}

}  // namespace toolwindowtest

#endif
