// The patcher component's tree, its buffered layers and the content component, painted into images
// through the stand-in patcher component, without a display. Pixels are probed where the canvas
// points land.
#include <gtest/gtest.h>

#include <vector>

#include "view/patcher_standin.h"

namespace {

using viewtest::StandinPatcherComponent;
using Layer = PatcherComponentBase::Layer;

// A component filling the cords layer that paints itself in a colour changed on every paint and
// records the areas it was asked to paint, in layer pixels.
class Recorder : public juce::Component {
 public:
  void paint(juce::Graphics &g) override {
    ++paints;
    areas.push_back(g.getClipBounds());
    g.fillAll(juce::Colour::fromHSV(static_cast<float>(paints % 7) / 7.0f, 1.0f, 1.0f, 1.0f));
  }
  juce::Colour colour() const {
    return juce::Colour::fromHSV(static_cast<float>(paints % 7) / 7.0f, 1.0f, 1.0f, 1.0f);
  }
  int paints = 0;
  std::vector<juce::Rectangle<int>> areas;
};

class Layers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI; }
  static void TearDownTestSuite() { delete gui_; }
  static juce::ScopedJuceInitialiser_GUI *gui_;

  void SetUp() override {
    pc_.getViewport().setScrollBarsShown(false, false);
    pc_.boxes = 1;
  }
  // A recorder over the whole cords layer, which buffers.
  Recorder &buffered() {
    PatcherLayerComponent *layer = pc_.getLayer(PatcherComponentBase::cords);
    rec_.setBounds(layer->getLocalBounds());
    layer->addAndMakeVisible(rec_);
    layer->setBufferComponentAndChildrenToImage(true);
    return rec_;
  }
  // The area of the view, in layer pixels.
  juce::Rectangle<int> visibleInLayer() {
    PatcherLayerComponent *layer = pc_.getLayer(PatcherComponentBase::cords);
    return layer->getLocalArea(pc_.getPatcherContentComponent(), pc_.getViewport().getViewArea());
  }
  StandinPatcherComponent pc_{200, 150, 1000, 800, 40, 30};
  Recorder rec_;
};
juce::ScopedJuceInitialiser_GUI *Layers::gui_ = nullptr;

TEST_F(Layers, TheTreeHoldsSixLayersInAWorldOfWorldCoordinates) {
  PatcherWorldComponent *world = pc_.getWorldComponent();
  EXPECT_EQ(world->getParentComponent(), pc_.getPatcherContentComponent());
  EXPECT_EQ(world->getBounds(), juce::Rectangle<int>(40 - 32768, 30 - 32768, 65536, 65536));
  pc_.placeOrigin(0, 0);
  EXPECT_EQ(world->getPosition(), juce::Point<int>(-32768, -32768));  // its first place
  ASSERT_EQ(world->getNumChildComponents(), 6);
  for (int i = 0; i < 6; ++i) {
    auto *layer = world->getChildComponent(i);
    EXPECT_EQ(layer, pc_.getLayer(static_cast<Layer>(i)));
    EXPECT_EQ(layer->getBounds(), juce::Rectangle<int>(0, 0, 65536, 65536));
    bool self = true, children = true;
    layer->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_EQ(children, i != PatcherComponentBase::cords) << i;
  }
  EXPECT_EQ(pc_.getToolsLayer(), world->getChildComponent(3));
  EXPECT_EQ(pc_.getPatchingToolsLayer(), world->getChildComponent(4));
  bool self = true, children = false;
  world->getInterceptsMouseClicks(self, children);
  EXPECT_FALSE(self);
  EXPECT_TRUE(children);

  // Tab and shift-tab stay on the patcher component.
  auto traverser = pc_.createKeyboardFocusTraverser();
  EXPECT_EQ(traverser->getNextComponent(pc_.getLayer(PatcherComponentBase::foreground)), &pc_);
  EXPECT_EQ(traverser->getPreviousComponent(&pc_), &pc_);
  EXPECT_EQ(traverser->getDefaultComponent(&pc_), nullptr);
  // Every listener slot does nothing unless overridden.
  PatcherComponentListener quiet;
  quiet.freeingPatcherComponent(&pc_);
  quiet.mouseSizeBoxEnd(&pc_);
  quiet.freeingLine(&pc_, nullptr);
}

TEST_F(Layers, SwitchingBufferingToTheStateItIsInKeepsTheImage) {
  Recorder &rec = buffered();
  pc_.render();
  PatcherLayerComponent *layer = pc_.getLayer(PatcherComponentBase::cords);
  const juce::Image *image = layer->getBufferedImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getBounds(), juce::Rectangle<int>(0, 0, 200, 150));  // the visible area only
  layer->setBufferComponentAndChildrenToImage(true);
  EXPECT_EQ(layer->getBufferedImage(), image);
  layer->setBufferComponentAndChildrenToImage(false);
  EXPECT_EQ(layer->getBufferedImage(), nullptr);
  layer->setBufferComponentAndChildrenToImage(false);
  const int before = rec.paints;
  pc_.render();
  EXPECT_EQ(rec.paints, before + 1);  // painted directly
  EXPECT_EQ(layer->getBufferedImage(), nullptr);
}

TEST_F(Layers, ARepaintRequestRedrawsOnlyItsAreaAndAScrollOnlyWhatIsExposed) {
  Recorder &rec = buffered();
  const juce::Image first = pc_.render();
  ASSERT_EQ(rec.paints, 1);
  const juce::Rectangle<int> view = visibleInLayer();
  EXPECT_EQ(rec.areas.back(), view);
  EXPECT_EQ(first.getPixelAt(100, 70), rec.colour());

  // Nothing asked: the image is drawn again as it is.
  pc_.render();
  EXPECT_EQ(rec.paints, 1);

  // A repaint of a small area paints that area alone; the rest keeps the old pixels.
  const juce::Colour old = rec.colour();
  rec.repaint(view.getX() + 20, view.getY() + 30, 10, 5);
  EXPECT_TRUE(pc_.getLayer(PatcherComponentBase::cords)->needsRepaint());
  juce::Image img = pc_.render();
  ASSERT_EQ(rec.paints, 2);
  EXPECT_EQ(rec.areas.back(), juce::Rectangle<int>(view.getX() + 20, view.getY() + 30, 10, 5));
  EXPECT_EQ(img.getPixelAt(22, 32), rec.colour());
  EXPECT_EQ(img.getPixelAt(60, 60), old);

  // A scroll of 10 pixels moves the pixels and paints the exposed strip.
  pc_.getViewport().setViewPosition(pc_.getViewport().getViewPosition() + juce::Point<int>(10, 0));
  img = pc_.render();
  ASSERT_EQ(rec.paints, 3);
  EXPECT_EQ(rec.areas.back(), juce::Rectangle<int>(view.getRight() + 10 - 10, view.getY(), 10, 150));
  EXPECT_EQ(img.getPixelAt(60, 60), old);            // moved, not repainted
  EXPECT_EQ(img.getPixelAt(195, 60), rec.colour());  // exposed

  // A scroll by exactly the view width exposes everything.
  pc_.getViewport().setViewPosition(pc_.getViewport().getViewPosition() + juce::Point<int>(200, 0));
  pc_.render();
  ASSERT_EQ(rec.paints, 4);
  EXPECT_EQ(rec.areas.back(), visibleInLayer());

  // A zoom change clears and repaints all of it, even with nothing asked.
  pc_.getZoomController().ZoomTo(2.0);
  rec.repaint(view.getX(), view.getY(), 2, 2);
  img = pc_.render();
  ASSERT_EQ(rec.paints, 5);
  EXPECT_EQ(rec.areas.back(), visibleInLayer());
  EXPECT_EQ(img.getPixelAt(60, 60), rec.colour());
}

TEST_F(Layers, MoreThanNineteenDirtyRectanglesBecomeTheirBoundingBox) {
  Recorder &rec = buffered();
  const juce::Rectangle<int> view = visibleInLayer();
  for (const int count : {3, 19, 20, 25}) {
    const juce::Colour old = pc_.render().getPixelAt(8, 3);
    for (int i = 0; i < count; ++i)
      rec.repaint(view.getX() + 2 + 8 * (i % 20), view.getY() + 2 + 40 * (i / 20), 4, 4);
    const juce::Image img = pc_.render();
    // Between the first two rectangles: repainted only when the box was.
    EXPECT_EQ(img.getPixelAt(8, 3), count > 19 ? rec.colour() : old) << count;
    EXPECT_EQ(img.getPixelAt(3, 3), rec.colour()) << count;
  }
}

TEST_F(Layers, TheGridTileHoldsWholeCellsOfDots) {
  struct Case {
    double gx, gy, zoom;
    int tileW, tileH, cellW, cellH;
  } const cases[] = {
      {15, 15, 1.0, 510, 510, 15, 15},  // 34 cells
      {600, 600, 1.0, 600, 600, 600, 600}, {10, 25, 1.0, 510, 500, 10, 25},
      {15, 15, 2.0, 510, 510, 30, 30},     {512, 7, 1.0, 512, 511, 512, 7},
  };
  for (const Case &c : cases) {
    StandinPatcherComponent pc(200, 150, 1000, 800);
    pc.grid = {c.gx, c.gy};
    pc.getZoomController().ZoomTo(c.zoom);
    PatcherContentComponent *content = pc.getPatcherContentComponent();
    content->makeGridBrushImageCurrent();
    ASSERT_NE(content->getGridImage(), nullptr);
    EXPECT_EQ(content->getGridImage()->getBounds(), juce::Rectangle<int>(0, 0, c.tileW, c.tileH)) << c.gx;
    EXPECT_EQ(content->getGridCellWidth(), c.cellW);
    EXPECT_EQ(content->getGridCellHeight(), c.cellH);
  }

  StandinPatcherComponent pc(200, 150, 1000, 800);
  PatcherContentComponent *content = pc.getPatcherContentComponent();
  pc.grid = {15, 15};
  pc.editingBackground = juce::Colours::white;
  content->makeGridBrushImageCurrent();
  const juce::Image *tile = content->getGridImage();
  const juce::Colour dot = juce::Colours::white.contrasting(0.2f),
                     line = juce::Colours::white.contrasting(0.1f);
  EXPECT_EQ(tile->getPixelAt(0, 0), dot);
  EXPECT_EQ(tile->getPixelAt(15, 30), dot);
  EXPECT_TRUE(tile->getPixelAt(1, 0).isTransparent());
  EXPECT_TRUE(tile->getPixelAt(7, 7).isTransparent());

  // A cell that rounds below a pixel keeps the tile; the same settings keep it too.
  pc.getZoomController().ZoomTo(0.02);
  content->makeGridBrushImageCurrent();
  EXPECT_EQ(content->getGridImage(), tile);
  EXPECT_EQ(content->getGridCellWidth(), 15);
  pc.getZoomController().ZoomTo(1.0);
  content->makeGridBrushImageCurrent();
  EXPECT_EQ(content->getGridImage(), tile);

  // The "grid" attribute adds lines between the dots.
  pc.gridLines = true;
  content->makeGridBrushImageCurrent();
  tile = content->getGridImage();
  EXPECT_EQ(tile->getPixelAt(0, 0), dot);
  EXPECT_EQ(tile->getPixelAt(1, 0), line);
  EXPECT_EQ(tile->getPixelAt(0, 14), line);
  EXPECT_EQ(tile->getPixelAt(15, 7), line);
  EXPECT_TRUE(tile->getPixelAt(7, 7).isTransparent());

  // A zero in the grid size paints no grid.
  pc.grid = {0, 10};
  content->makeGridBrushImageCurrent();
  EXPECT_EQ(content->getGridCellWidth(), 0);
  EXPECT_EQ(content->getGridCellHeight(), 0);
  const juce::Image img = pc.render();
  EXPECT_EQ(img.getPixelAt(pc.at(15, 15).x, pc.at(15, 15).y), juce::Colours::white);
}

TEST_F(Layers, TheContentPaintsTheCanvasTheGridAndTheHint) {
  pc_.boxes = 0;
  pc_.grid = {15, 15};
  const juce::Image img = pc_.render();
  viewtest::save(img, "content_unlocked");
  EXPECT_EQ(img.getPixelAt(10, 10), juce::Colours::cornsilk);  // outside the canvas quadrant
  EXPECT_EQ(img.getPixelAt(100, 10), juce::Colours::cornsilk);
  EXPECT_EQ(img.getPixelAt(40, 100), juce::Colours::slategrey);  // the canvas's left edge
  EXPECT_EQ(img.getPixelAt(101, 30), juce::Colours::slategrey);
  const juce::Point<int> dot = pc_.at(30, 45), between = pc_.at(37, 52);
  EXPECT_EQ(img.getPixelAt(dot.x, dot.y), juce::Colours::white.contrasting(0.2f));
  EXPECT_EQ(img.getPixelAt(between.x, between.y), juce::Colours::white);

  // The hint, centred in the content: some text pixels, none once there is a box or the view is locked.
  StandinPatcherComponent small(300, 200, 300, 200, 40, 30);
  small.getViewport().setScrollBarsShown(false, false);
  const auto hintPixels = [](const juce::Image &image) {
    int n = 0;
    for (int y = 40; y < 190; ++y)
      for (int x = 45; x < 295; ++x)
        if (image.getPixelAt(x, y) == juce::Colours::white.contrasting(0.3f)) ++n;
    return n;
  };
  const juce::Image hint = small.render();
  viewtest::save(hint, "hint");
  EXPECT_GT(hintPixels(hint), 50);
  small.boxes = 1;
  EXPECT_EQ(hintPixels(small.render()), 0);
  small.boxes = 0;
  small.locked = true;
  const juce::Image locked = small.render();
  EXPECT_EQ(hintPixels(locked), 0);
  EXPECT_EQ(locked.getPixelAt(10, 10), juce::Colours::white);  // no cornsilk either

  // A locked view inside a holder that paints the background paints nothing, unless forced.
  pc_.locked = true;
  pc_.holderPaints = true;
  pc_.background = juce::Colours::darkgreen;
  EXPECT_TRUE(pc_.render().getPixelAt(100, 70).isTransparent());
  pc_.forceBackground = true;
  EXPECT_EQ(pc_.render().getPixelAt(100, 70), juce::Colours::darkgreen);
}

TEST_F(Layers, TheMarqueeAndTheDropFrameAreDrawnOverTheBoxes) {
  pc_.grid = {0, 0};
  int wx, wy;
  pc_.getZoomController().canvasToWorld(10, 10, wx, wy);
  pc_.marquee = juce::Rectangle<int>(wx, wy, 50, 40);
  pc_.dragOver = true;
  const juce::Image img = pc_.render();
  viewtest::save(img, "marquee");
  const juce::Point<int> corner = pc_.at(10, 10), inside = pc_.at(30, 30);
  EXPECT_EQ(img.getPixelAt(corner.x, corner.y), juce::Colours::black);
  EXPECT_EQ(img.getPixelAt(corner.x + 49, corner.y + 20), juce::Colours::black);
  EXPECT_TRUE(viewtest::near(img.getPixelAt(inside.x, inside.y),
                             juce::Colours::white.overlaidWith(juce::Colours::lightblue.withAlpha(0.5f))));
  const juce::Colour blue = juce::Colours::mediumblue.withAlpha(0.25f);
  EXPECT_TRUE(viewtest::near(img.getPixelAt(5, 5), juce::Colours::cornsilk.overlaidWith(blue)));
  EXPECT_TRUE(viewtest::near(img.getPixelAt(199 - 5, 80), juce::Colours::white.overlaidWith(blue)));
  EXPECT_EQ(img.getPixelAt(7, 80), juce::Colours::cornsilk);
}

}  // namespace
