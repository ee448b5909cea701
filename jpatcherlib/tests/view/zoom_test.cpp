// The zoom controller's mappings and the re-layout of zoomable components, without a display.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "view/patcher_standin.h"

namespace {

// A zoomable component with a fixed canvas rectangle that records when it was laid out.
class Box : public ZoomableComponent {
 public:
  Box(ZoomController *zoom, juce::Rectangle<double> r, std::string name = {},
      std::vector<std::string> *log = nullptr)
      : ZoomableComponent(zoom), rect_(r), name_(std::move(name)), log_(log) {}
  // The log entry is made here because a re-layout asks for the canvas rectangle, so the order of
  // calls is the order of layout. The log may be null, and isn't owned: it has to outlive the box.
  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override {
    if (log_) log_->push_back(name_);
    x = rect_.getX();
    y = rect_.getY();
    w = rect_.getWidth();
    h = rect_.getHeight();
  }

 private:
  juce::Rectangle<double> rect_;
  std::string name_;
  std::vector<std::string> *log_;
};

class Zoom : public ::testing::Test {
 protected:
  // The toolkit is started once for the suite, before a fixture's patcher component is built, and
  // shut down after the last test.
  static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI; }
  static void TearDownTestSuite() { delete gui_; }
  static juce::ScopedJuceInitialiser_GUI *gui_;
  // Declared ahead of the zoom controller and the layer, which are both taken from it during
  // construction.
  viewtest::StandinPatcherComponent pc_{300, 200, 600, 400, 20, 10};
  ZoomController &zoom_ = pc_.getZoomController();
  PatcherLayerComponent *layer_ = pc_.getLayer(PatcherComponentBase::foreground);
};
juce::ScopedJuceInitialiser_GUI *Zoom::gui_ = nullptr;

TEST_F(Zoom, MapsCanvasToWorldThroughTheSinglePrecisionFactor) {
  int ix = 0, iy = 0;
  // World pixels are the scaled canvas position rounded to the nearest integer, plus 32768: 10.4
  // gives 32778 and 20.6 gives 32789. The way back therefore yields 10 and 21, not the fractions.
  zoom_.canvasToWorld(10.4, 20.6, ix, iy);
  EXPECT_EQ(ix, 32778);
  EXPECT_EQ(iy, 32789);
  double x, y;
  zoom_.worldToCanvas(32778, 32789, x, y);
  EXPECT_DOUBLE_EQ(x, 10.0);
  EXPECT_DOUBLE_EQ(y, 21.0);

  zoom_.ZoomTo(0.1);
  EXPECT_EQ(zoom_.getZoomFactor(), 0.1);  // the stored double
  EXPECT_EQ(zoom_.getTransformForPaint().mat00, 0.1f);
  EXPECT_EQ(zoom_.getTransformForPaint().mat11, 0.1f);
  EXPECT_EQ(zoom_.getTransformForPaint().mat02, 0.0f);  // no translation
  // 1000 canvas units at the float factor land at 100.0000015 and round to 100.
  zoom_.canvasToWorld(1000.0, -1000.0, ix, iy);
  EXPECT_EQ(ix, 32768 + 100);
  EXPECT_EQ(iy, 32768 - 100);
  // The content component sits at (20, 10), so its offset comes off first: 120 - 20 = 100 pixels,
  // which at 0.1 is about 1000 canvas units. The tolerance covers the float factor.
  zoom_.componentPositionToCanvas(pc_.getPatcherContentComponent(), 20 + 100, 10, x, y);
  EXPECT_NEAR(x, 1000.0, 1e-3);
  EXPECT_NEAR(y, 0.0, 1e-9);
  int cx, cy;
  zoom_.canvasToComponentPosition(pc_.getPatcherContentComponent(), 0.0, 0.0, cx, cy);
  EXPECT_EQ(cx, 20);
  EXPECT_EQ(cy, 10);

  // Either pointer may be null, so each coordinate can be asked for alone.
  int ox = -1, oy = -1;
  zoom_.getOffset(&ox, nullptr);
  zoom_.getOffset(nullptr, &oy);
  EXPECT_EQ(ox, 32768);
  EXPECT_EQ(oy, 32768);
}

TEST_F(Zoom, BoxesThatTouchOnTheCanvasTouchInPixelsAtEveryFactor) {
  // The shared edges are 10.3 + 33.45 = 43.75 and 20.7 + 17.1 = 37.8. Edges have to be rounded,
  // not sizes: at factor 1 the right edge goes to 44, where b starts, while a width rounded to 33
  // from x 10 would end at 43 and leave a gap.
  auto *a = new Box(&zoom_, {10.3, 20.7, 33.45, 17.1});
  auto *b = new Box(&zoom_, {43.75, 20.7, 12.9, 17.1});
  auto *below = new Box(&zoom_, {10.3, 37.8, 33.45, 9.95});
  for (auto *c : {a, b, below}) layer_->addAndMakeVisible(c);
  for (const double f : {0.1, 0.33, 0.5, 0.75, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 3.3, 4.0, 7.77}) {
    zoom_.ZoomTo(f);
    EXPECT_EQ(a->getRight(), b->getX()) << f;
    EXPECT_EQ(a->getBottom(), below->getY()) << f;
    int wx, wy;
    zoom_.canvasToWorld(10.3, 20.7, wx, wy);
    EXPECT_EQ(a->getPosition(), juce::Point<int>(wx, wy)) << f;  // layers fill the world
  }
  // The layer doesn't own its children; deleting a component also takes it out of its parent.
  delete a;
  delete b;
  delete below;
}

TEST_F(Zoom, NotifiesTheFrontMostChildFirstAndParentsBeforeChildren) {
  std::vector<std::string> log;
  juce::Component plain;  // not zoomable: passed through
  auto *back = new Box(&zoom_, {0, 0, 10, 10}, "back", &log);
  auto *front = new Box(&zoom_, {0, 0, 10, 10}, "front", &log);
  front->addAndMakeVisible(new Box(&zoom_, {1, 1, 2, 2}, "front's child", &log));
  plain.addAndMakeVisible(back);
  // Added last, so it lies in front of its sibling.
  plain.addAndMakeVisible(front);
  layer_->addAndMakeVisible(plain);
  zoom_.ZoomTo(2.0);
  // One entry per box also shows that adding the boxes laid nothing out.
  EXPECT_EQ(log, (std::vector<std::string>{"front", "front's child", "back"}));

  log.clear();
  // A null root, or a tree with no zoomable component in it, is accepted and lays out nothing.
  zoom_.notifyZoom(nullptr);
  juce::Component none;
  none.addAndMakeVisible(new juce::Component);
  zoom_.notifyZoom(&none);
  EXPECT_TRUE(log.empty());
  none.deleteAllChildren();
  delete back;
  delete front;  // with its child
}

TEST_F(Zoom, AnAnimationDurationLeavesTheBoundsToTheAnimator) {
  Box box(&zoom_, {10, 10, 40, 20});
  layer_->addAndMakeVisible(box);
  // Adding the box doesn't place it, so the starting bounds are set explicitly.
  box.updateComponentBounds();
  const juce::Rectangle<int> before = box.getBounds();
  EXPECT_EQ(before, juce::Rectangle<int>(32778, 32778, 40, 20));

  zoom_.setAnimationDuration(200);
  zoom_.ZoomTo(2.0);
  // With a duration set, the zoom only hands the animator a target: 32768 + 10 * 2 = 32788, at
  // twice the size.
  EXPECT_EQ(box.getBounds(), before);
  EXPECT_TRUE(zoom_.getComponentAnimator().isAnimating(&box));
  EXPECT_EQ(zoom_.getComponentAnimator().getComponentDestination(&box),
            juce::Rectangle<int>(32788, 32788, 80, 40));

  // False leaves the box where it is instead of jumping to the target, so the next bounds can come
  // only from the zoom to 0.5: 32768 + 5 = 32773.
  zoom_.getComponentAnimator().cancelAllAnimations(false);
  zoom_.setAnimationDuration(0);
  zoom_.ZoomTo(0.5);
  EXPECT_EQ(box.getBounds(), juce::Rectangle<int>(32773, 32773, 20, 10));
  EXPECT_TRUE(ZoomableComponent::isZoomable(&box));
  EXPECT_FALSE(ZoomableComponent::isZoomable(layer_));
}

}  // namespace
