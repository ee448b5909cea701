// The drawing utilities without a display: modifier and key conversions, rectangle tests and
// placement (with displays of the test's own), and which components a cursor is set on.
#include <vector>

#include "ui_support/ui_fixture.h"
#include "yol/jgraphics_utils_juce.h"

namespace {

using juce::KeyPress;
using juce::ModifierKeys;

TEST(ModifierBits, CtrlIsCommandAndAPopupClickIsARightClick) {
  struct Case {
    int toolkit;
    t_atom_long bits;
  } const from_toolkit[] = {
      {ModifierKeys::ctrlModifier, JMOD_COMMAND},  // never control (4)
      {ModifierKeys::shiftModifier, JMOD_SHIFT},
      {ModifierKeys::altModifier, JMOD_OPTION},
      {ModifierKeys::leftButtonModifier, JMOD_LEFTBUTTON},
      {ModifierKeys::middleButtonModifier, JMOD_MIDDLEBUTTON},
      {ModifierKeys::rightButtonModifier, JMOD_RIGHTBUTTON | JMOD_POPUP},
      {ModifierKeys::shiftModifier | ModifierKeys::commandModifier | ModifierKeys::leftButtonModifier, 19},
  };
  for (const Case &c : from_toolkit)
    EXPECT_EQ(yol_modifiers_from_juce_modifier_keys(ModifierKeys(c.toolkit)), c.bits) << c.toolkit;

  // The way back is not an inverse: command and control both become ctrl, a pop-up click becomes
  // right button plus ctrl, and caps lock has no flag and drops out.
  struct Back {
    t_atom_long bits;
    int toolkit;
  } const to_toolkit[] = {
      {JMOD_COMMAND, ModifierKeys::ctrlModifier},
      {JMOD_CONTROL, ModifierKeys::ctrlModifier},
      {JMOD_OPTION, ModifierKeys::altModifier},
      {JMOD_POPUP, ModifierKeys::rightButtonModifier | ModifierKeys::ctrlModifier},  // 34
      {JMOD_CAPSLOCK, 0},
      {19, ModifierKeys::shiftModifier | ModifierKeys::commandModifier | ModifierKeys::leftButtonModifier},
  };
  for (const Back &c : to_toolkit)
    EXPECT_EQ(juce_modifiers_from_yol_modifiers(c.bits).getRawFlags(), c.toolkit) << c.bits;
  // The table compares with the toolkit's own constants; this pins the number itself, 32 for the
  // right button plus 2 for ctrl.
  EXPECT_EQ(juce_modifiers_from_yol_modifiers(JMOD_POPUP).getRawFlags(), 34);
}

TEST(KeyCodes, KeysWithoutTextHaveCodesThatGiveNoText) {
  struct Case {
    KeyPress key;
    t_atom_long code;
  } const cases[] = {
      {KeyPress(KeyPress::F5Key), JKEY_FUNCTION},
      {KeyPress(KeyPress::F12Key), 16},
      {KeyPress(KeyPress::pageDownKey), 12},
      {KeyPress(KeyPress::pageUpKey), 11},
      {KeyPress(KeyPress::homeKey), 1},
      {KeyPress(KeyPress::endKey), 4},
      {KeyPress(KeyPress::leftKey), 28},
      {KeyPress(KeyPress::downKey), 31},
      {KeyPress(KeyPress::deleteKey), 127},
      {KeyPress('a', ModifierKeys(), 'a'), 'a'},
      {KeyPress('A', ModifierKeys::shiftModifier, 'A'), 'A'},
  };
  for (const Case &c : cases) EXPECT_EQ(yol_character_from_juce_keypress(c.key), c.code) << c.code;
  // The mapping is one-way for these codes: the left arrow gives 28, but 28 gives no character
  // back.
  for (t_atom_long code : {1, 4, 11, 12, 16, 28, 29, 30, 31, 127})
    EXPECT_EQ(juce_textcharacter_from_yol_character(code), 0u) << code;
  EXPECT_EQ(juce_textcharacter_from_yol_character('a'), static_cast<juce::juce_wchar>('a'));
  // Return's code is also below the printable range yet passes through, so a plain cut-off at 32
  // would be wrong.
  EXPECT_EQ(juce_textcharacter_from_yol_character(13), 13u);
}

TEST(Rectangles, IntersectionNeedsOverlapAndAFirstRectangleWithArea) {
  // True is -1, not 1, so callers should test for nonzero. Edges that only meet do not overlap:
  // the first rectangle ends at 0 + 10 = 10, where the second begins.
  struct Case {
    t_rect a, b;
    t_atom_long expected;
  } const cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, -1}, {{0, 0, 10, 10}, {10, 0, 10, 10}, 0},  // touching on the right
      {{0, 0, 10, 10}, {0, 10, 10, 10}, 0},                                        // touching below
      {{0, 0, 0, 10}, {-5, 0, 10, 10}, 0},                                         // a has no width
      {{-5, 0, 10, 10}, {0, 0, 0, 10}, -1},                                        // b needs none
      {{0, 0, 10, 10}, {20, 20, 5, 5}, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(jgraphics_rectintersectsrect(&c.a, &c.b), c.expected) << c.a.x << " " << c.b.x;

  // Containment includes the border: 50 + 50 = 100 still fits in outer, 50 + 51 = 101 does not.
  const t_rect outer = {0, 0, 100, 100}, edge = {50, 50, 50, 50}, past = {50, 50, 51, 50};
  EXPECT_EQ(jgraphics_rectcontainsrect(&outer, &edge), -1);
  EXPECT_EQ(jgraphics_rectcontainsrect(&outer, &past), 0);
  EXPECT_EQ(jgraphics_rectcontainsrect(&outer, &outer), -1);
}

TEST(Rectangles, PlacedBesideAnAnchorOnTheSideWithRoomThenKeptInside) {
  // The placed rectangle is 200 by 100. Under the second anchor it would end at 950 + 200 = 1150,
  // so x becomes 1000 - 200 = 800. Under the third it would end at 720 + 100 = 820, past 800, so
  // it goes above at 700 - 100 = 600. For the last, the right side would end at 950 + 200 = 1150,
  // so it goes left at 900 - 200 = 700.
  const t_rect bounds = {0, 0, 1000, 800};
  struct Case {
    t_rect anchor;
    double x, y;
  } const cases[] = {
      {{100, 100, 50, 20}, 100, 120},  // room below: under it, left edges aligned
      {{950, 100, 50, 20}, 800, 120},  // below, moved left at the right edge
      {{100, 700, 50, 20}, 100, 600},  // no room below: above it
      {{100, 0, 50, 790}, 150, 0},     // neither: to the right
      {{900, 0, 50, 790}, 700, 0},     // nor there: to the left
  };
  for (const Case &c : cases) {
    // Built anew for each case, as the call writes its result into it; only the position may
    // change, not the size.
    t_rect placed = {0, 0, 200, 100};
    jgraphics_position_one_rect_near_another_rect_but_keep_inside_a_third_rect(&placed, &c.anchor, &bounds);
    EXPECT_EQ(placed.x, c.x) << c.anchor.x << " " << c.anchor.y;
    EXPECT_EQ(placed.y, c.y) << c.anchor.x << " " << c.anchor.y;
    EXPECT_EQ(placed.width, 200);
    EXPECT_EQ(placed.height, 100);
  }
}

// One display of 1440 x 900 whose work area starts below a 22-pixel bar.
t_pt s_asked = {};
// The answer does not depend on the point, which is kept so that a test can check which one was
// asked about.
void one_display(t_atom_long workarea, t_pt pt, t_rect *r) {
  s_asked = pt;
  *r = workarea > 0 ? t_rect{0, 22, 1440, 878} : t_rect{0, 0, 1440, 900};
}

TEST(Rectangles, PositionedAboutAPointAndKeptTenPixelsInsideTheWorkArea) {
  jmonitor_setforpointhook(one_display);
  struct Case {
    t_pt pt;
    t_atom_long flags;
    const t_rect *anchor;
    double x, y;
  };
  const t_rect anchor = {100, 200, 60, 40};
  // With the ten-pixel margin the allowed span is 10 to 1430 across and 32 to 890 down. Centred on
  // 1400, x would be 1300, so it is pulled back to 1430 - 200 = 1230. Below 880 with the gap of 5,
  // y would be 885, so it becomes 890 - 100 = 790.
  const Case cases[] = {
      {{500, 300}, RECT_POSITION_BELOW | RECT_POSITION_CENTREX, nullptr, 400, 305},
      {{1400, 300}, RECT_POSITION_BELOW | RECT_POSITION_CENTREX, nullptr, 1230, 305},
      {{500, 880}, RECT_POSITION_BELOW, nullptr, 0, 790},                     // past the bottom
      {{50, 30}, RECT_POSITION_ABOVE | RECT_POSITION_LEFT, nullptr, 10, 32},  // past the top left
      {{500, 300}, RECT_POSITION_CENTREY | RECT_POSITION_RIGHT, nullptr, 505, 250},
      // A later flag wins on its coordinate.
      {{500, 300}, RECT_POSITION_BELOW | RECT_POSITION_ALIGNTOP | RECT_POSITION_ALIGNRIGHT, &anchor, 10, 200},
      {{500, 300}, RECT_POSITION_ALIGNLEFT | RECT_POSITION_ALIGNBOTTOM, &anchor, 100, 140},
      // (-1, -1) stands for the anchor's centre.
      {{-1, -1}, RECT_POSITION_CENTREX | RECT_POSITION_CENTREY, &anchor, 30, 170},
  };
  for (const Case &c : cases) {
    t_rect placed = {0, 0, 200, 100};
    // The last argument is the gap from the point, used by the above, below, left and right flags:
    // 300 + 5 = 305. A coordinate without a flag is left as it was and not pulled inside, which is
    // why the third case keeps x at 0.
    rect_positionrect(c.anchor, c.pt, &placed, c.flags, 5);
    EXPECT_EQ(placed.x, c.x) << c.pt.x << " " << c.flags;
    EXPECT_EQ(placed.y, c.y) << c.pt.x << " " << c.flags;
  }
  // The display asked for is the one holding the reference point.
  t_rect placed = {0, 0, 20, 20};
  // With no position flags the display is still looked up. The reference point is the anchor's
  // centre, 100 + 60 / 2 = 130 and 200 + 40 / 2 = 220.
  rect_positionrect(&anchor, t_pt{-1, -1}, &placed, 0, 0);
  EXPECT_EQ(s_asked.x, 130);
  EXPECT_EQ(s_asked.y, 220);
  // Left installed, the hook would give later tests a work area, and the placement at -500 without
  // a display would be pulled inside it.
  jmonitor_setforpointhook(nullptr);
}

TEST(Rectangles, ToolkitRectanglesAreTruncatedTowardZero) {
  // Each field is truncated on its own: -0.5 gives 0, not -1, and the height 3.9 gives 3.
  // Truncating the bottom edge instead, 1.9 + 3.9 = 5.8 to 5, would give a height of 4.
  const t_rect r = {-0.5, 1.9, 10.7, 3.9};
  juce::Rectangle<int> j;
  juce_rectangle_from_rect(&r, &j);
  EXPECT_EQ(j, juce::Rectangle<int>(0, 1, 10, 3));
  // A null source leaves the target alone, so the values converted back below are still those of
  // the first call.
  juce_rectangle_from_rect(nullptr, &j);  // nothing
  t_rect back = {};
  rect_from_juce_rectangle(&j, &back);
  EXPECT_EQ(back.x, 0);
  EXPECT_EQ(back.width, 10);
}

// Without a display nothing is read from or done to the screen.
TEST(NoDisplay, ThePointerStaysAtTheOriginAndNoDisplayIsCounted) {
  // Asserted rather than expected, because with a display the next calls would move the real
  // pointer.
  ASSERT_EQ(jpatcherlib_ui_hasdisplay(), 0);
  // Nonzero starting values show that the zeros are written by the call and not merely left over.
  t_atom_long x = 7, y = 7;
  jmouse_setposition_global(100, 100);
  jmouse_getposition_global(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Both results are optional, so null pointers must be accepted.
  jmouse_getposition_global(nullptr, nullptr);
  EXPECT_EQ(jmonitor_getnumdisplays(), 0);
  t_rect r = {1, 1, 1, 1};
  jmonitor_getdisplayrect(1, 0, &r);
  EXPECT_EQ(r.width, 0);
  jmonitor_getdisplayrect_foralldisplays(0, &r);
  EXPECT_EQ(r.height, 0);
  EXPECT_EQ(jkeyboard_getcurrentmodifiers_realtime(), 0);
  // Nor is there a work area to keep a placed rectangle in.
  t_rect placed = {0, 0, 200, 100};
  // The right flag with no gap puts x at the point's own -500, and without a work area nothing
  // moves it.
  rect_positionrect(nullptr, t_pt{-500, -500}, &placed, RECT_POSITION_RIGHT, 0);
  EXPECT_EQ(placed.x, -500);
}

// ---- Cursors over a box --------------------------------------------------------------------------

class CursorTest : public uitest::UiFixture {};

TEST_F(CursorTest, TheBoxsComponentIsAskedOfTheViewOrOfEveryViewOfItsPatcher) {
  t_object *box = tester_box(10, 10);
  ASSERT_NE(box, nullptr);
  // Each view logs the boxes it is asked for, and each has its own component for the same box, so
  // the logs show which views a call reached.
  uitest::t_standinview *v1 = view(), *v2 = view();
  juce::Component c1, c2;
  (*v1->components)[box] = &c1;
  (*v2->components)[box] = &c2;

  // Naming a view limits the lookup to it: the first view's log stays empty.
  jmouse_setcursor(uitest::as_object(v2), box, JMOUSE_CURSOR_IBEAM);
  EXPECT_TRUE(v1->asked->empty());
  EXPECT_EQ(*v2->asked, std::vector<t_object *>{box});

  // Without a view both views of the box's patcher are asked, which takes the logs to one entry
  // and two.
  jmouse_setcursor(nullptr, box, JMOUSE_CURSOR_CROSSHAIR);
  EXPECT_EQ(*v1->asked, std::vector<t_object *>{box});
  EXPECT_EQ(v2->asked->size(), 2u);

  // Without a box no view is asked, whether or not one is named, so both logs keep their length.
  jmouse_setcursor(nullptr, nullptr, JMOUSE_CURSOR_CROSSHAIR);
  jmouse_setcursor_surface(uitest::as_object(v1), nullptr, nullptr, 0, 0);
  EXPECT_EQ(v1->asked->size(), 1u);
  EXPECT_EQ(v2->asked->size(), 2u);
}

}  // namespace
