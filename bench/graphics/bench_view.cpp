// The patcher component's layers and zoom: a buffered cords layer of 500 cords repainted after a
// 10-pixel scroll against a full repaint, the grid tile filling a 1440 x 900 view, and a zoom change
// over 1,000 box components.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "view/patcher_standin.h"

namespace {

// Times three painting and zooming costs, with the two painting kinds drawn into in-memory
// software images, so no window is needed. Each benchmark creates the JUCE message manager first,
// because components depend on it, then builds a patcher component outside the timed loop. The two
// cords benchmarks share CordsView and differ only in what they do before its paint(): move the
// view, or discard the layer's image.
void messageThread() { juce::MessageManager::getInstance(); }

// A cord: a diagonal line across its bounds.
class Cord : public juce::Component {
 public:
  void paint(juce::Graphics &g) override {
    g.setColour(juce::Colours::black);
    g.drawLine(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()), 1.5f);
  }
};

struct CordsView {
  CordsView() : pc(1440, 900, 4000, 4000, 0, 0) {
    pc.getViewport().setScrollBarsShown(false, false);
    PatcherLayerComponent *layer = pc.getLayer(PatcherComponentBase::cords);
    // The fixed seed gives both cords benchmarks, and repeated runs, the same positions.
    juce::Random random(38);
    for (int i = 0; i < 500; ++i) {
      auto c = std::make_unique<Cord>();
      const int x = 32768 + random.nextInt(1400), y = 32768 + random.nextInt(860);
      // Widths run from 5 to 304 and heights from 5 to 204, so no cord has empty bounds.
      c->setBounds(x, y, 5 + random.nextInt(300), 5 + random.nextInt(200));
      layer->addAndMakeVisible(*c);
      cords.push_back(std::move(c));
    }
    layer->setBufferComponentAndChildrenToImage(true);
    pc.boxes = 1;
    target = juce::Image(juce::Image::ARGB, 1440, 900, true, juce::SoftwareImageType());
    // This first paint happens during setup, which keeps the cost of filling the layer's image out
    // of the timed loops.
    paint();
  }
  void paint() {
    juce::Graphics g(target);
    pc.paintEntireComponent(g, true);
  }
  viewtest::StandinPatcherComponent pc;
  // Declared after pc so that the cords are destroyed first: addAndMakeVisible takes no ownership,
  // and each cord leaves its layer while the layer still exists.
  std::vector<std::unique_ptr<Cord>> cords;
  juce::Image target;
};

void BM_cords_layer_scroll_10(benchmark::State &state) {
  messageThread();
  CordsView v;
  int step = 10;
  for (auto _ : state) {
    v.pc.getViewport().setViewPosition(v.pc.getViewport().getViewPosition() + juce::Point<int>(0, step));
    // Flipping the sign moves the view between two positions, so it never drifts to an edge
    // however many iterations run.
    step = -step;
    v.paint();
  }
}
BENCHMARK(BM_cords_layer_scroll_10)->Unit(benchmark::kMillisecond);

void BM_cords_layer_full_repaint(benchmark::State &state) {
  messageThread();
  CordsView v;
  for (auto _ : state) {
    v.pc.getLayer(PatcherComponentBase::cords)->invalidateBufferedImage();
    v.pc.getLayer(PatcherComponentBase::cords)->repaint();
    v.paint();
  }
}
BENCHMARK(BM_cords_layer_full_repaint)->Unit(benchmark::kMillisecond);

void BM_grid_fill_1440x900(benchmark::State &state) {
  messageThread();
  viewtest::StandinPatcherComponent pc(1440, 900, 1440, 900, 0, 0);
  pc.getViewport().setScrollBarsShown(false, false);
  pc.grid = {15, 15};
  pc.boxes = 1;
  PatcherContentComponent *content = pc.getPatcherContentComponent();
  juce::Image target(juce::Image::ARGB, 1440, 900, true, juce::SoftwareImageType());
  for (auto _ : state) {
    juce::Graphics g(target);
    // Calling paint() directly times the content's own drawing, without its children.
    content->paint(g);
  }
}
BENCHMARK(BM_grid_fill_1440x900)->Unit(benchmark::kMillisecond);

class Box : public ZoomableComponent {
 public:
  Box(ZoomController *zoom, double x, double y) : ZoomableComponent(zoom), x_(x), y_(y) {}
  // Bounds are in unscaled canvas units, so the answer is the same at every zoom factor.
  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override {
    x = x_;
    y = y_;
    w = 60.0;
    h = 22.0;
  }

 private:
  double x_, y_;
};

void BM_zoomto_1000_boxes(benchmark::State &state) {
  messageThread();
  viewtest::StandinPatcherComponent pc(1440, 900, 4000, 4000, 0, 0);
  PatcherLayerComponent *layer = pc.getLayer(PatcherComponentBase::foreground);
  std::vector<std::unique_ptr<Box>> boxes;
  for (int i = 0; i < 1000; ++i) {
    // Rows of 40, with integer division giving the row: box 41 sits at (70, 30) and box 999 at
    // (2730, 720).
    boxes.push_back(std::make_unique<Box>(&pc.getZoomController(), (i % 40) * 70.0, (i / 40) * 30.0));
    layer->addAndMakeVisible(*boxes.back());
  }
  double factor = 1.5;
  for (auto _ : state) {
    pc.getZoomController().ZoomTo(factor);
    // Alternating keeps consecutive calls from asking for the same factor.
    factor = factor == 1.5 ? 1.0 : 1.5;
  }
}
BENCHMARK(BM_zoomto_1000_boxes)->Unit(benchmark::kMillisecond);

}  // namespace
