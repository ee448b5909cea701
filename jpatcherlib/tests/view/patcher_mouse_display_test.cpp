// Editing with the mouse in an unlocked view, through the window's peer: rubber bands on empty
// space, a double click there asking for the object palette, and Alt-drags that duplicate boxes.
// Without a display every test skips.
#include "view/patcher_standin.h"
#include "view/peer_fixture.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/jpatcher_api.h"
#include "yol/jui_clock.h"

namespace {

using clicktest::settle;
using juce::ModifierKeys;

// What the view was asked to show the object palette at.
std::vector<std::pair<double, double>> &palettes() {
  static std::vector<std::pair<double, double>> p;
  return p;
}
void view_objectpalette(t_object *, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc == 2) palettes().emplace_back(atom_getfloat(argv), atom_getfloat(argv + 1));
}

uint32_t s_now = 0;
uint32_t test_clock() { return s_now; }

class PatcherMouse : public clicktest::PeerFixture {
 protected:
  void SetUp() override {
    PeerFixture::SetUp();
    if (IsSkipped()) return;
    palettes().clear();
    jui_setclock(test_clock);
    juce::MouseEvent::setDoubleClickTimeout(300);
  }
  void TearDown() override {
    jui_setclock(nullptr);
    PeerFixture::TearDown();
  }
  std::vector<t_object *> selected() {
    std::vector<t_object *> boxes;
    for (SelectableComponent *c : view->component->getSelectedBoxes()) boxes.push_back(c->getObject());
    std::sort(boxes.begin(), boxes.end());
    return boxes;
  }
  void select(std::vector<t_object *> boxes) {
    view->component->getSelectedBoxes().deselectAll();
    for (t_object *b : boxes) view->component->getSelectedBoxes().addToSelection(component(b));
  }
};

// A rubber band selects the boxes it touches; with Shift it toggles those selected when it began.
// The band is drawn while it is dragged and goes with the release.
TEST_F(PatcherMouse, ARubberBandSelectsWhatItTouchesAndShiftTogglesTheFormerSelection) {
  t_object *a = clickbox(20, 20, 40, 20), *b = clickbox(100, 20, 40, 20), *c = clickbox(20, 100, 40, 20);
  PatcherComponent &pc = show(false);
  struct Case {
    std::vector<t_object *> before;
    int keys;
    std::vector<t_object *> after;
  } cases[] = {{{c}, 0, {a, b}}, {{a, c}, ModifierKeys::shiftModifier, {b, c}}};
  for (Case &k : cases) {
    SCOPED_TRACE(k.keys ? "Shift" : "plain");
    select(k.before);
    press(5, 5, k.keys);
    drag(60, 30);
    drag(110, 35);
    ASSERT_TRUE(pc.getMarquee().has_value());
    const juce::Image image = view->render();
    viewtest::save(image, k.keys ? "rubberband_shift" : "rubberband");
    const juce::Colour inside = image.getPixelAt(view->at(80, 10).x, view->at(80, 10).y);
    const juce::Colour outside = image.getPixelAt(view->at(200, 150).x, view->at(200, 150).y);
    EXPECT_NE(inside, outside);
    release(110, 35);
    EXPECT_FALSE(pc.getMarquee().has_value());
    std::sort(k.after.begin(), k.after.end());
    EXPECT_EQ(selected(), k.after);
  }
}

// A double click on empty space asks the view for the object palette at the point, snapped to the
// grid when "gridsnap" is on; not with a modifier key, nor when the second press is held too long.
TEST_F(PatcherMouse, ADoubleClickOnEmptySpaceAsksForTheObjectPalette) {
  // The stand-in view learns the message before any view is made (a live object keeps the
  // methods its class had).
  static bool learnt = false;
  if (!learnt) {
    t_class *c = yoltest::standinview_class();
    ASSERT_NE(c, nullptr);
    class_addmethod(c, yol_method(view_objectpalette), "objectpalette", A_GIMME, 0);
    learnt = true;
  }
  show(false);
  t_atom grid[2];
  atom_setfloat(grid, 10);
  atom_setfloat(grid + 1, 10);
  object_attr_setvalueof(patcher, gensym("gridsize"), 2, grid);
  struct Case {
    bool gridsnap;
    int keys;
    uint32_t held;
    std::vector<std::pair<double, double>> asked;
  } cases[] = {{false, 0, 10, {{33, 47}}},
               {true, 0, 10, {{30, 50}}},
               {false, ModifierKeys::shiftModifier, 10, {}},
               {false, 0, 400, {}}};
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.gridsnap << " " << k.keys << " " << k.held);
    palettes().clear();
    object_attr_setchar(&view->ob, gensym("gridsnap"), k.gridsnap ? 1 : 0);
    click(33, 47, k.keys);
    press(33, 47, k.keys);
    s_now += k.held;
    release(33, 47);
    EXPECT_EQ(palettes(), k.asked);
    time_ += 1000;  // the next case's first click is a click of its own
  }
}

// An Alt-drag on a box: shorter than 4 pixels nothing happens; beyond, the box is duplicated (one
// undo step) and the original stays where it was.
TEST_F(PatcherMouse, AnAltDragShorterThan4PixelsNeitherDuplicatesNorMoves) {
  t_object *a = clickbox(40, 30);
  show(false);
  const auto rect = [&] {
    t_rect r{};
    jbox_get_patching_rect(a, &r);
    return std::make_pair(r.x, r.y);
  };
  press(50, 40, ModifierKeys::altModifier);
  drag(52, 42);
  release(52, 42);
  EXPECT_EQ(jpatcher_get_count(patcher), 1);
  EXPECT_EQ(rect(), std::make_pair(40.0, 30.0));

  press(50, 40, ModifierKeys::altModifier);
  drag(52, 42);
  drag(60, 50);
  release(60, 50);
  EXPECT_EQ(jpatcher_get_count(patcher), 2);
  EXPECT_EQ(rect(), std::make_pair(40.0, 30.0));
}

}  // namespace
