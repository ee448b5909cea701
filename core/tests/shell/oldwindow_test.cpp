// Old windows: the grow box, text area and scroll bars of a window, long scroll controls over a
// 16-bit control, and the outdated plug-in alert.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "yol/ext_oldwindow.h"

namespace {

bool same(const t_oldrect &a, const t_oldrect &b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

std::vector<std::string> g_painted;
void record_paint(void *, const t_oldrect *r) {
  g_painted.push_back("paint " + std::to_string(r->top) + " " + std::to_string(r->left));
}
void record_validate(t_oldwindow *, const t_oldrect *r) {
  g_painted.push_back("valid " + std::to_string(r->bottom) + " " + std::to_string(r->right));
}

TEST(OldWindow, TheFrameOfAWindow400By300) {
  int target = 0;
  t_oldwindow w = {{0, 0, 300, 400}, &target, record_validate};
  t_oldrect r;
  CalcGrowIconRect(&w, &r);
  EXPECT_TRUE(same(r, {286, 386, 300, 400}));
  CalcTextRect(&w, &r);
  EXPECT_TRUE(same(r, {3, 3, 282, 382}));
  CalcScrollBarRect(&w, 0, &r);
  EXPECT_TRUE(same(r, {-1, 385, 286, 401}));
  CalcScrollBarRect(&w, 1, &r);
  EXPECT_TRUE(same(r, {285, -1, 301, 386}));
  r = {1, 2, 3, 4};
  CalcScrollBarRect(&w, 2, &r);
  EXPECT_TRUE(same(r, {1, 2, 3, 4}));

  g_painted.clear();
  MyDrawGrowIcon(&w, 0);  // no painter yet
  oldwindow_setgrowpainter(record_paint);
  MyDrawGrowIcon(&w, 0);
  MyDrawGrowIcon(&w, 1);
  oldwindow_setgrowpainter(nullptr);
  EXPECT_EQ(g_painted, (std::vector<std::string>{"paint 286 386", "paint 286 386", "valid 300 400"}));
}

// A control of 0..1000 holding the long range minimum..maximum.
struct LongControl {
  LongControl(t_int32 minimum, t_int32 maximum, t_int16 cmax = 1000) {
    c.c_max = cmax;
    EXPECT_EQ(LCAttach(&c), 0);
    LCSetMax(&c, maximum);
    LCSetMin(&c, minimum);
    c.c_min = 0;  // the control keeps its own range
    c.c_max = cmax;
  }
  ~LongControl() {
    LCDetach(&c);
    LCDetach(&c);  // detached already: nothing
  }
  t_oldcontrol c = {0, 0, 0, nullptr};
};

TEST(OldWindow, LongValuesShowScaledOnTheControl) {
  const struct {
    t_int32 set, stored;
    t_int16 shown;
  } cases[] = {{50000, 50000, 500}, {-5, 0, 0}, {200000, 100000, 1000}, {333, 333, 3}, {99999, 99999, 1000}};
  for (const auto &k : cases) {
    LongControl l(0, 100000);
    LCSetValue(&l.c, k.set);
    EXPECT_EQ(LCGetValue(&l.c), k.stored) << k.set;
    EXPECT_EQ(l.c.c_value, k.shown) << k.set;
  }
  LongControl l(0, 100000);
  l.c.c_value = 250;  // dragged by the user
  LCSynch(&l.c);
  EXPECT_EQ(LCGetValue(&l.c), 25000);
  EXPECT_EQ(l.c.c_value, 250);

  LongControl small(0, 3);  // the ratio is rounded, not truncated
  small.c.c_value = 333;
  LCSynch(&small.c);
  EXPECT_EQ(LCGetValue(&small.c), 1);
  LCSetValue(&small.c, 1);
  EXPECT_EQ(small.c.c_value, 333);
}

TEST(OldWindow, RangeEndsStayOrderedAndTheControlWithinSixteenBits) {
  LongControl a(0, 50000);
  LCSetMin(&a.c, 70000);
  EXPECT_EQ(LCGetMin(&a.c), 50000);
  EXPECT_EQ(LCGetValue(&a.c), 50000);

  LongControl b(0, 100000);
  LCSetValue(&b.c, 60000);
  LCSetMax(&b.c, 40000);
  EXPECT_EQ(LCGetMax(&b.c), 40000);
  EXPECT_EQ(b.c.c_max, 32767);
  EXPECT_EQ(LCGetValue(&b.c), 40000);
  EXPECT_EQ(b.c.c_value, 32767);

  LongControl wide(0, 10);
  LCSetMin(&wide.c, -40000);
  EXPECT_EQ(wide.c.c_min, -32768);
  LCSetMax(&wide.c, -35000);
  EXPECT_EQ(LCGetMax(&wide.c), -35000);
  EXPECT_EQ(wide.c.c_max, static_cast<t_int16>(-35000 & 0xffff));  // cut to its low 16 bits

  // An empty range shows at the control's minimum; an empty control range gives the long minimum.
  LongControl empty(7, 7);
  LCSetValue(&empty.c, 9);
  EXPECT_EQ(LCGetValue(&empty.c), 7);
  EXPECT_EQ(empty.c.c_value, 0);
  LongControl flat(0, 100, 0);
  flat.c.c_value = 0;
  LCSynch(&flat.c);
  EXPECT_EQ(LCGetValue(&flat.c), 0);

  // The widest long range still lands within the control.
  LongControl all(INT32_MIN, INT32_MAX);
  LCSetValue(&all.c, INT32_MAX);
  EXPECT_EQ(all.c.c_value, 1000);
  LCSetValue(&all.c, 0);
  EXPECT_EQ(all.c.c_value, 500);
  EXPECT_EQ(MySendControlMessage(nullptr), 0);
}

TEST(OldWindow, TheOutdatedPlugInAlertNamesThePlugIn) {
  t_oldfilespec empty = {};
  t_oldfilespec named = {};
  named.name[0] = 5;
  std::memcpy(named.name + 1, "Delay", 5);
  int first = 0;
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(vstplug_load(nullptr, "Shown", nullptr, &named), 0);
  EXPECT_EQ(cap.count(), 0u);
  vstplug_load(&first, "Chorus", nullptr, &empty);
  vstplug_load(&first, nullptr, nullptr, &named);  // the second argument is not read
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"The plug-in Chorus needs to be updated for Vandrel 3.0",
                                                   "The plug-in Delay needs to be updated for Vandrel 3.0"}));
  cap.clear();
  const std::string longname(300, 'x');
  vstplug_load(&first, longname.c_str(), nullptr, &empty);  // cut so that the message fits
  ASSERT_EQ(cap.count(), 1u);
  EXPECT_EQ(cap.last().size(), 255u);
  EXPECT_EQ(cap.last().substr(cap.last().size() - 11), "Vandrel 3.0");
}

}  // namespace
