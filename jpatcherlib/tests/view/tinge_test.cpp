// The marks a view lays over its patcher component (of the stand-in view here): the tinge (where it
// lies, what it paints, its timeline stepped tick by tick, handles that outlive it) and the palette
// target (one at a time, its pulse).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "controller/controller_fixture.h"
#include "patcherview_standin.h"
#include "view/patcher_standin.h"
#include "yol/ext_attrargs.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_target.h"
#include "yol/jpatcher_tinge.h"

namespace {

class Tinge : public viewtest::ToolkitSuite<ctltest::ControllerFixture> {
 protected:
  void SetUp() override {
    ToolkitSuite::SetUp();
    view = yoltest::StandinView::make(p, 300, 200);
  }
  void TearDown() override {
    if (view) object_free(view);
    view = nullptr;
    ToolkitSuite::TearDown();
  }
  PatcherComponent &pc() { return *view->component; }
  static t_rect canvas(const TingeComponent &t) {
    t_rect r{};
    const_cast<TingeComponent &>(t).getBoundsCanvasRelative(r.x, r.y, r.width, r.height);
    return r;
  }
  yoltest::StandinView *view = nullptr;
};

TEST_F(Tinge, LiesOverTheRectangleGrownBy4AndPaintsItGreen) {
  const juce::Colour before = view->render().getPixelAt(view->at(50, 40).x, view->at(50, 40).y);
  TingeComponent *t = TingeComponent::tinge(pc(), {40, 30, 60, 22}, false, false, false);
  ASSERT_EQ(TingeComponent::fromHandle(t->getHandle()), t);
  EXPECT_EQ(t->getParentComponent(), pc().getToolsLayer());
  const t_rect r = canvas(*t);
  EXPECT_DOUBLE_EQ(r.x, 36);
  EXPECT_DOUBLE_EQ(r.y, 26);
  EXPECT_DOUBLE_EQ(r.width, 68);
  EXPECT_DOUBLE_EQ(r.height, 30);
  const juce::Image image = view->render();
  viewtest::save(image, "tinge");
  const juce::Colour inside = image.getPixelAt(view->at(50, 40).x, view->at(50, 40).y);
  const juce::Colour outside = image.getPixelAt(view->at(150, 120).x, view->at(150, 120).y);
  EXPECT_EQ(outside, before) << "nothing beyond the tinge";
  // (183, 255, 83) at alpha 0.5 over the background.
  EXPECT_GT(inside.getGreen(), inside.getBlue() + 40) << inside.toDisplayString(true);
  EXPECT_NE(inside, before);
}

// Shown: alpha 0.5 for the wait; the first tick starts the fade, each tick takes 0.05, and the tick
// that finds none left deletes it. A kept one waits for fade() and then goes the same way.
TEST_F(Tinge, FadesAfterItsWaitOrWhenToldAndDeletesItself) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    TingeComponent *t = TingeComponent::tinge(pc(), {40, 30, 60, 22}, false, false, keep);
    void *handle = t->getHandle();
    EXPECT_DOUBLE_EQ(t->getAlpha(), 0.5);
    EXPECT_FALSE(t->isFading());
    EXPECT_EQ(t->isWaiting(), !keep);
    if (keep) {
      TingeComponent::fadeHandle(handle);
    } else {
      EXPECT_EQ(t->getWaitMs(), 1000);
      t->timerCallback();  // the second's wait ends
      EXPECT_DOUBLE_EQ(t->getAlpha(), 0.45);
    }
    int ticks = 0;
    while (TingeComponent::fromHandle(handle) && ticks < 100) {
      EXPECT_TRUE(t->isWaiting());
      EXPECT_EQ(t->getWaitMs(), 100);
      t->timerCallback();
      ++ticks;
      if (TingeComponent::fromHandle(handle)) {
        EXPECT_TRUE(t->isFading());
      }
    }
    // 0.05 a tick from 0.5: ten steps leave a trace above 0 (0.05 is not exact), the eleventh goes
    // below and the twelfth deletes it: 1.2 s after the fade began.
    EXPECT_EQ(ticks, keep ? 12 : 11);
    EXPECT_EQ(pc().getToolsLayer()->getNumChildComponents(), 0);
    TingeComponent::fadeHandle(handle);  // a handle of a tinge that went
  }
}

// A handle outlives its tinge: a later tinge, even one made in the memory of the first, is never
// reached through it.
TEST_F(Tinge, AHandleWhoseTingeWentReachesNoLaterTinge) {
  TingeComponent *first = TingeComponent::tinge(pc(), {40, 30, 60, 22}, false, false, true);
  void *gone = first->getHandle();
  delete first;
  std::vector<TingeComponent *> later;
  for (int i = 0; i < 8; ++i) later.push_back(TingeComponent::tinge(pc(), {40, 30, 60, 22}, false, false, true));
  EXPECT_EQ(TingeComponent::fromHandle(gone), nullptr);
  TingeComponent::fadeHandle(gone);
  for (TingeComponent *t : later) {
    EXPECT_FALSE(t->isFading());
    EXPECT_NE(t->getHandle(), gone);
  }
  EXPECT_EQ(TingeComponent::fromHandle(nullptr), nullptr);
}

TEST_F(Tinge, GoesWithItsViewAndScrollsItIntoViewWhenAsked) {
  void *handle = TingeComponent::tinge(pc(), {40, 30, 60, 22}, false, false, true)->getHandle();
  object_free(view);
  view = nullptr;
  EXPECT_EQ(TingeComponent::fromHandle(handle), nullptr);
  TingeComponent::fadeHandle(handle);

  obox("+ 1", 2000, 1500);  // the canvas reaches that far
  view = yoltest::StandinView::make(p, 300, 200);
  TingeComponent::tinge(pc(), {2000, 1500, 40, 20}, true, false, false);
  double v[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(&view->ob, gensym("visiblecanvasrect"), 4, v);
  // The view now shows the rectangle's top-left corner.
  EXPECT_LE(v[0], 2000);
  EXPECT_GT(v[0] + v[2], 2000);
  EXPECT_LE(v[1], 1500);
  EXPECT_GT(v[1] + v[3], 1500);
}

// One target a view: showing it again moves it, hiding it deletes it. Its alpha pulses between 0.2
// and 0.8 (a step every 200 ms, one pulse every 12 steps) and it paints red.
TEST_F(Tinge, OnePaletteTargetPulsesWhereItIsShown) {
  PaletteTargetComponent::showTarget(pc(), 50, 40);
  PaletteTargetComponent::showTarget(pc(), 100, 60);
  PaletteTargetComponent *t = PaletteTargetComponent::getTarget(pc());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(pc().getToolsLayer()->getNumChildComponents(), 1);
  double x, y, w, h;
  t->getBoundsCanvasRelative(x, y, w, h);
  EXPECT_EQ(std::vector<double>({x, y, w, h}), std::vector<double>({100, 60, 20, 20}));
  EXPECT_EQ(t->getPulseIntervalMs(), 200);
  const juce::Image image = view->render();
  viewtest::save(image, "palette_target");
  const juce::Colour edge = image.getPixelAt(view->at(103, 70).x, view->at(103, 70).y);
  EXPECT_GT(edge.getRed(), edge.getGreen() + 30) << edge.toDisplayString(true);
  std::vector<double> alphas;
  for (int i = 0; i < 24; ++i) {
    t->timerCallback();
    alphas.push_back(std::round(t->getAlpha() * 10) / 10);
  }
  EXPECT_EQ(*std::min_element(alphas.begin(), alphas.end()), 0.2);
  EXPECT_EQ(*std::max_element(alphas.begin(), alphas.end()), 0.8);
  EXPECT_EQ(alphas[0], 0.3);
  EXPECT_EQ(alphas[5], 0.8);
  EXPECT_EQ(alphas[11], 0.2);
  EXPECT_EQ(alphas[12], 0.3);
  PaletteTargetComponent::hideTarget(pc());
  EXPECT_EQ(PaletteTargetComponent::getTarget(pc()), nullptr);
  EXPECT_EQ(pc().getToolsLayer()->getNumChildComponents(), 0);
}

}  // namespace
