// The inspector button over a box of an unlocked stand-in view: where it sits, what a press and a
// release do (inside and outside, on an object box whose text is edited and on one that is not),
// what it paints, and that it follows its box and goes with it.
#include <string>
#include <vector>

#include "view/box_fixture.h"
#include "view/edit_testclass.h"
#include "view/findframe_support.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_inspectorbutton.h"

namespace {

using findframetest::mouse;

// What the patcher component tells its listeners of presses and releases on boxes.
struct Clicks : PatcherComponentListener {
  void mouseDownOverBox(PatcherComponentBase *) override { heard.push_back("down"); }
  void mouseUpOverBox(PatcherComponentBase *) override { heard.push_back("up"); }
  std::vector<std::string> heard;
};

class InspectorButton : public boxtest::BoxFixture {
 protected:
  void SetUp() override {
    BoxFixture::SetUp();
    edittest::editbox_register();
  }
  void TearDown() override {
    if (pc) pc->removePatcherComponentListener(&clicks);
    BoxFixture::TearDown();
  }
  // An unlocked view with an object box at (60, 40, 80, 20) and a button over it.
  InspectorButtonComponent *make() {
    box = edittest::objectbox(patcher, "+ 5", 60, 40, 80, 20);
    v = makeView(false);
    pc = v->component;
    pc->addPatcherComponentListener(&clicks);
    boxComponent = component(v, box);
    auto *b = new InspectorButtonComponent(boxComponent);
    pc->getToolsLayer()->addAndMakeVisible(b);
    b->updateComponentBounds();
    return b;
  }
  std::vector<yoltest::ViewMessage> requests() const {
    std::vector<yoltest::ViewMessage> r = v->of("inspector");
    for (const yoltest::ViewMessage &m : v->of("objectlist")) r.push_back(m);
    return r;
  }

  t_object *box = nullptr;
  yoltest::StandinView *v = nullptr;
  PatcherComponent *pc = nullptr;
  BoxComponent *boxComponent = nullptr;
  Clicks clicks;
};

// A 14-unit square straddling the box's left edge at its middle; it takes clicks and follows the
// box.
TEST_F(InspectorButton, SitsAcrossTheBoxsLeftEdgeAndFollowsIt) {
  InspectorButtonComponent *b = make();
  t_rect r{};
  jbox_get_patching_rect(box, &r);  // the object box takes the height of its text
  const double left = r.x - 9, top = r.y + r.height / 2 - 6;
  double x, y, w, h;
  b->getBoundsCanvasRelative(x, y, w, h);
  EXPECT_EQ(std::vector<double>({x, y, w, h}), std::vector<double>({left, top, 14, 14}));
  bool clicksToo = false, children = false;
  b->getInterceptsMouseClicks(clicksToo, children);
  EXPECT_TRUE(clicksToo);
  struct Case {
    double dx, dy;  // from the square's top-left
    bool over;
  };
  for (const Case &k : {Case{0, 0, true}, Case{13.9, 13.9, true}, Case{14, 6, false}, Case{-0.1, 6, false},
                        Case{4, -0.1, false}, Case{4, 14, false}})
    EXPECT_EQ(InspectorButtonComponent::isPointOverButton(boxComponent, left + k.dx, top + k.dy), k.over)
        << k.dx << " " << k.dy;
  EXPECT_FALSE(InspectorButtonComponent::isPointOverButton(nullptr, left + 4, top + 4));

  const t_rect moved{100, 80, r.width, r.height};
  jbox_set_patching_rect(box, &moved);
  b->getBoundsCanvasRelative(x, y, w, h);
  EXPECT_EQ(std::vector<double>({x, y}), std::vector<double>({left + 40, top + 40}));
  int wx, wy;
  pc->canvasToWorld(x, y, wx, wy);
  EXPECT_EQ(b->getPosition(), juce::Point<int>(wx, wy));

  juce::Component::SafePointer<InspectorButtonComponent> watch(b);
  object_free(box);  // the box's component goes, and the button with it
  box = nullptr;
  EXPECT_EQ(watch.getComponent(), nullptr);
  EXPECT_EQ(pc->getToolsLayer()->getNumChildComponents(), 0);
}

// A click asks the view to inspect the box, after the press (deselecting every box) and the release
// went to the patcher component as on the box; a release outside does neither. While the object
// box's text is edited the click asks for the object list instead, and the press is not the box's.
TEST_F(InspectorButton, AClickSendsItsRequestOnlyWhenReleasedOverIt) {
  InspectorButtonComponent *b = make();
  t_object *other = testbox(200, 120);
  pc->getSelectedBoxes().addToSelection(component(v, other));

  struct Case {
    bool editing;
    int releaseX;  // in the button's pixels
    const char *request;
    std::vector<std::string> patcher;
  };
  const Case cases[] = {{false, 7, "inspector", {"down", "up"}},
                        {false, 30, nullptr, {"down"}},
                        {true, 7, "objectlist", {"up"}},
                        {true, -4, nullptr, {}}};
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.editing ? "editing, " : "") + "released at " + std::to_string(k.releaseX));
    v->log->clear();
    clicks.heard.clear();
    if (k.editing) {
      ASSERT_EQ(boxComponent->beginEdit(nullptr), 1);
    }
    EXPECT_EQ(b->actionIsObjectList(), k.editing);
    b->mouseDown(mouse(*b, 7, 7));
    EXPECT_TRUE(b->isPressed());
    EXPECT_FALSE(component(v, other)->isSelected()) << "the press deselects";
    b->mouseDrag(mouse(*b, k.releaseX, 7));
    EXPECT_EQ(b->isPressed(), k.request != nullptr) << "pressed while over it";
    b->mouseUp(mouse(*b, k.releaseX, 7));
    EXPECT_FALSE(b->isPressed());
    const std::vector<yoltest::ViewMessage> sent = requests();
    if (k.request) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].message, k.request);
      EXPECT_EQ(sent[0].objects, std::vector<t_object *>{box});
    } else {
      EXPECT_TRUE(sent.empty());
    }
    EXPECT_EQ(clicks.heard, k.patcher);
    if (k.editing) boxComponent->endEdit();
    pc->getSelectedBoxes().addToSelection(component(v, other));
  }
}

// The disc in the button's colour, darker while hovered; white lines for the object list, an "i"
// for the inspector.
TEST_F(InspectorButton, PaintsTwoLinesWhileEditingAndAnIOtherwise) {
  InspectorButtonComponent *b = make();
  const auto white = [](juce::Colour p) { return p.getRed() > 230 && p.getGreen() > 230 && p.getBlue() > 230; };
  struct Case {
    bool editing, hover;
  };
  for (const Case &k : {Case{false, false}, Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(std::string(k.editing ? "editing" : "not editing") + (k.hover ? ", hovered" : ""));
    if (k.editing) {
      ASSERT_EQ(boxComponent->beginEdit(nullptr), 1);
    }
    if (k.hover) b->mouseEnter(mouse(*b, 7, 7));
    const juce::Image image = findframetest::render(*b);
    viewtest::save(image, k.editing ? "inspectorbutton_lines" : k.hover ? "inspectorbutton_hover" : "inspectorbutton_i");
    const juce::Colour disc = k.hover ? InspectorButtonComponent::colour.darker(0.4f) : InspectorButtonComponent::colour;
    EXPECT_TRUE(viewtest::near(image.getPixelAt(2, 6), disc)) << image.getPixelAt(2, 6).toDisplayString(true);
    // The lines cross rows 4 and 7 from 3 to 9; the "i" stands in the middle.
    EXPECT_EQ(white(image.getPixelAt(4, 4)), k.editing);
    EXPECT_EQ(white(image.getPixelAt(4, 7)), k.editing);
    EXPECT_EQ(white(image.getPixelAt(6, 6)) || white(image.getPixelAt(5, 6)), !k.editing);
    if (k.hover) b->mouseExit(mouse(*b, 30, 30));
    EXPECT_FALSE(b->isHovered());
    if (k.editing) boxComponent->endEdit();
  }
}

// The view shows one button over the left edge of the hovered box's body while no Command, Shift
// or Alt is held and at most one box is selected, and deletes it when the mouse goes elsewhere on
// the box or the canvas, on a press on a box, and when the view locks.
TEST_F(InspectorButton, TheViewShowsOneButtonOverTheHoveredBoxsLeftEdge) {
  box = edittest::objectbox(patcher, "+ 5", 60, 40, 80, 20);
  t_object *second = testbox(200, 120), *third = testbox(200, 20);
  v = makeView(false);
  pc = v->component;
  boxComponent = component(v, box);
  t_rect r{};
  jbox_get_patching_rect(box, &r);
  const double edgeX = r.x + 2, middleY = r.y + r.height / 2;  // the body, inside the button's square
  const auto move = [&](double cx, double cy, juce::ModifierKeys mods = {}) {
    int x, y;
    pc->canvasToComponentPosition(boxComponent, cx, cy, x, y);
    pc->mouseMove(mouse(*boxComponent, x, y, mods), boxComponent);
  };
  const auto shown = [&] { return pc->getInspectorButton(); };
  struct Case {
    const char *what;
    double x;
    juce::ModifierKeys mods;
    std::vector<t_object *> selected;
    bool button;
  };
  const Case cases[] = {{"at the edge", edgeX, {}, {}, true},
                        {"at the middle", r.x + 40, {}, {}, false},
                        {"with Shift", edgeX, juce::ModifierKeys::shiftModifier, {}, false},
                        {"with Alt", edgeX, juce::ModifierKeys::altModifier, {}, false},
                        {"one other box selected", edgeX, {}, {second}, true},
                        {"two boxes selected", edgeX, {}, {second, third}, false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    pc->getSelectedBoxes().deselectAll();
    for (t_object *b : k.selected) pc->getSelectedBoxes().addToSelection(component(v, b));
    move(edgeX, middleY);  // from a shown button, where it can show
    move(k.x, middleY, k.mods);
    ASSERT_EQ(shown() != nullptr, k.button);
    if (k.button) {
      EXPECT_EQ(shown()->getBoxComponent(), boxComponent);
      EXPECT_EQ(shown()->getParentComponent(), pc->getToolsLayer());
      InspectorButtonComponent *same = shown();
      move(edgeX + 1, middleY);
      EXPECT_EQ(shown(), same) << "one button, kept while the mouse stays over it";
    }
  }
  pc->getSelectedBoxes().deselectAll();

  // Gone on a move over empty canvas, a press on a box and the lock.
  juce::Component *world = pc->getWorldComponent();
  const auto gone = [&](const char *what, auto &&step) {
    move(edgeX, middleY);
    ASSERT_NE(shown(), nullptr) << what;
    juce::Component::SafePointer<InspectorButtonComponent> watch(shown());
    step();
    EXPECT_EQ(shown(), nullptr) << what;
    EXPECT_EQ(watch.getComponent(), nullptr) << what;
  };
  gone("canvas", [&] {
    int x, y;
    pc->canvasToWorld(250, 90, x, y);
    pc->mouseMove(mouse(*world, x, y, {}));
  });
  gone("press", [&] {
    int x, y;
    pc->canvasToComponentPosition(component(v, second), 210, 130, x, y);
    BoxComponent *c = component(v, second);
    pc->mouseDown(mouse(*c, x, y), c, 0, 0, true);
    pc->mouseUp(mouse(*c, x, y), c);
  });
  gone("locked", [&] { v->setLocked(true); });
}

}  // namespace
