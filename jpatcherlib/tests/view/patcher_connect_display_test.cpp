// Drawing patch cords with the mouse in an unlocked view, through the window's peer: in one drag
// from an outlet, or corner by corner with the clicks that add, take back, finish or drop a corner.
// Without a display every test skips.
#include "view/patcher_standin.h"
#include "view/peer_fixture.h"
#include "yol/ext_linklist.h"
#include "yol/ext_preferences.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatchline.h"

namespace {

using juce::ModifierKeys;

// Boxes of 60 x 30: the outlet's hot area is 9 wide at x + 5 along the bottom 7 units, the inlet
// 9 wide at x + 5 along the top, centred at x + 9.5.
class DrawCords : public clicktest::PeerFixture {
 protected:
  void SetUp() override {
    PeerFixture::SetUp();
    if (IsSkipped()) return;
    a = clickbox(20, 20);
    b = clickbox(20, 120);
  }
  void TearDown() override {
    g_yol_straight = 0;
    PeerFixture::TearDown();
  }
  t_object *cord(t_object *from, t_object *to) { return jpatcher_getpatchline(jp(), from, 0, to, 0); }
  t_atom_long cords() const { return linklist_getsize(jp()->p_lines); }
  t_object *pending() { return view->component->getPendingLine(); }

  t_object *a = nullptr, *b = nullptr;
};

// A press on the outlet starts a cord: dragged unless "segpatchcords" is on, the other way with
// Shift. A dragged cord released 20 units above an inlet connects; a segmented one stays, the
// same click adds a corner, and a click on the inlet connects it through that corner.
TEST_F(DrawCords, ACordIsDrawnInOneDragOrCornerByCorner) {
  struct Case {
    bool segpatchcords;
    int keys;
    bool segmented;
  } cases[] = {{false, 0, false},
               {true, 0, true},
               {false, ModifierKeys::shiftModifier, true},
               {true, ModifierKeys::shiftModifier, false}};
  PatcherComponent &pc = show(false);
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.segpatchcords << " " << k.keys);
    g_yol_straight = k.segpatchcords;
    pc.getSelectedBoxes().addToSelection(component(b));
    press(29, 48, k.keys);
    ASSERT_NE(pending(), nullptr);
    EXPECT_EQ(pc.boxselectcount(), 0);
    EXPECT_EQ(pc.getSegmentedConnection(), k.segmented);
    drag(29, 80);
    drag(29, 100);
    EXPECT_EQ(pc.getMouseNearPlace(),
              k.segmented ? PatcherComponent::HIT_NOTHING : PatcherComponent::HIT_INLET);
    // The cord is drawn from the outlet to the mouse, and no further.
    const juce::Image image = view->render();
    viewtest::save(image, k.segmented ? "cord_being_drawn_segmented" : "cord_being_drawn");
    const auto pixel = [&](double x, double y) {
      const juce::Point<int> at = view->at(x, y);
      return image.getPixelAt(at.x, at.y);
    };
    EXPECT_NE(pixel(29.5, 77), pixel(52, 77));
    EXPECT_EQ(pixel(29.5, 107), pixel(52, 77));
    release(29, 100);
    if (k.segmented) {
      ASSERT_NE(pending(), nullptr);
      EXPECT_EQ(jpatchline_get_nummidpoints(pending()), 1);
      click(29, 100);
      ASSERT_NE(pending(), nullptr);
      EXPECT_EQ(jpatchline_get_nummidpoints(pending()), 2);
      move(30, 110);
      click(29, 121);
    }
    EXPECT_EQ(pending(), nullptr);
    t_object *line = cord(a, b);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(cords(), 1);
    EXPECT_EQ(jpatchline_get_nummidpoints(line), k.segmented ? 1 : 0);
    object_free(line);
    clicktest::settle(300);  // the cord's fade out
    time_ += 1000;
  }
}

// Shift-clicking an inlet to finish a segmented cord starts the next one from the same outlet.
TEST_F(DrawCords, ShiftClickingAnInletGoesOnFromTheSameOutlet) {
  t_object *c = clickbox(120, 120);
  g_yol_straight = 1;
  show(false);
  click(29, 48);
  move(29, 100);
  click(29, 121, ModifierKeys::shiftModifier);
  EXPECT_NE(cord(a, b), nullptr);
  ASSERT_NE(pending(), nullptr);
  EXPECT_EQ(jpatchline_get_box1(pending()), a);
  EXPECT_TRUE(view->component->getSegmentedConnection());
  move(129, 100);
  click(129, 121);
  EXPECT_EQ(pending(), nullptr);
  EXPECT_NE(cord(a, c), nullptr);
  EXPECT_EQ(cords(), 2);
}

// Alt on empty space takes back the last fixed corner, and only when there is one.
TEST_F(DrawCords, AltClickingEmptySpaceTakesBackTheLastCorner) {
  g_yol_straight = 1;
  show(false);
  struct Case {
    int corners;  // placed before the Alt-click (the end that follows the mouse makes one more)
    t_atom_long after;
  } cases[] = {{0, 1}, {2, 2}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.corners);
    click(29, 48);
    for (int i = 0; i < k.corners; ++i) click(100 + 50 * i, 80 + 20 * i);
    ASSERT_NE(pending(), nullptr);
    ASSERT_EQ(jpatchline_get_nummidpoints(pending()), k.corners + 1);
    click(200, 180, ModifierKeys::altModifier);
    ASSERT_NE(pending(), nullptr);
    EXPECT_EQ(jpatchline_get_nummidpoints(pending()), k.after);
    view->component->finishPendingLine(true);
    time_ += 1000;
  }
}

// Command drops a segmented cord: on a box at the press, on empty space at the release (the press
// there is a plain click).
TEST_F(DrawCords, CommandDropsTheCordOnABoxAtOnceAndOnEmptySpaceOnRelease) {
  g_yol_straight = 1;
  show(false);
  struct Case {
    const char *name;
    double x, y;
    bool pendingAfterPress;
  } cases[] = {{"on a box", 50, 135, false}, {"on empty space", 200, 180, true}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    click(29, 48);
    move(k.x, k.y);
    press(k.x, k.y, ModifierKeys::commandModifier);
    EXPECT_EQ(pending() != nullptr, k.pendingAfterPress);
    release(k.x, k.y);
    EXPECT_EQ(pending(), nullptr);
    EXPECT_EQ(cords(), 0);
    EXPECT_FALSE(interaction());
    time_ += 1000;
  }
}

}  // namespace
