// The display values of parameter values, for every display code.
#include <gtest/gtest.h>

#include <climits>

#include "dynamics.h"

namespace {

struct Case {
  t_int32 code, value;
  double display;
};

TEST(HumanizeTest, EveryCodeGivesTheNumberAUserReads) {
  const Case cases[] = {
      // Codes with a grid: halves go away from zero.
      {0, 37, 37},
      {1, 1, -11.75},
      {1, 37, -3.0},
      {2, 1, 11.75},
      {2, 100, -12.0},
      {3, 1, -6.0},
      {3, 37, -1.5},
      {4, 1, 0.25},
      {4, 37, 6.75},
      {5, 37, 9.0},
      {5, 100, 24.0},
      {6, 67, 24.0},
      {6, 1, 0.5},
      {6, 37, 13.5},
      {7, 1, 12.0},
      {7, 37, 7.5},
      {8, 1, 0.0},
      {8, 37, 4.5},
      {9, 37, 11.0},
      {9, 100, 30.0},
      {10, 37, 6.25},
      {10, 100, -3.5},
      {11, 37, -0.75},
      {11, 1, -3.0},
      {12, 1, -29.75},
      {12, 37, -19.0},
      // A ratio shown with one decimal up to 3.6, halves up to 6.9, whole numbers above.
      {13, 0, 1.0},
      {13, 37, 4.2},
      {13, 100, 51.0},
      {14, 1, -17.75},
      {14, 37, -11.25},
      // The decibel scales.
      {15, 0, 0.0},
      {15, 37, 11.0},
      {15, 100, 30.0},
      {16, 37, -37.0},
      {17, 1, 0.25},
      {17, 37, 6.75},
      {18, 1, -11.75},
      {18, 100, 12.0},
      {19, 37, 6.25},
      {19, 100, -3.5},
      {20, 37, -1.5},
      {20, 100, 6.0},
      {21, 37, -0.75},
      {21, 0, -3.0},
      {22, 1, -29.75},
      {22, 37, -19.0},
      // Counts in integer arithmetic, truncated toward zero.
      {23, 93, 8},
      {23, 86, 7},
      {23, 37, 4},
      {24, 37, 4},
      {24, 100, 9},
      {25, 89, -4.0},
      {25, 1, -35.5},
      {26, 1, -47.5},
      {26, 37, -30.0},
      {27, 1, -23.75},
      {27, 37, -15.0},
      {28, 1, 2},
      {28, 2, 3},
      {28, 3, 5},
      {28, 37, 37},
      {29, 1, -35.5},
      {29, 37, -9.5},
      {30, 1, -35.5},
      {30, 37, -18.25},
      {31, 1, -23.5},
      {31, 37, -6.25},
      {32, 50, -45},
      {32, 60, -36},
      {32, 40, -54},
      {32, 100, 0},
      {32, 0, -90},
      {32, 1, -89},
      {32, 37, -57},
      // Any other code leaves the value as it is.
      {33, 37, 37},
      {1000, -5, -5},
      {-1, 37, 37},
      {INT_MIN, 12, 12},
  };
  bool seen[33] = {};
  for (const Case &c : cases) {
    EXPECT_DOUBLE_EQ(Humanize(c.value, c.code), c.display) << "code " << c.code << ", value " << c.value;
    if (c.code >= 0 && c.code <= 32) seen[c.code] = true;
  }
  for (int code = 0; code <= 32; ++code) EXPECT_TRUE(seen[code]) << "code " << code << " has no case";
}

}  // namespace
