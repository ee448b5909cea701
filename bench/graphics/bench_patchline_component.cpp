// Cord components of a large view: 500 cords, each with a watchpoint badge, painted one by one into
// an image at zoom 1 as the cords and patching tools layers paint them (the cord's own drawing
// through its context, the badge with its shadow); and one point hit-tested against every cord, as
// a move over empty space tests them.
#include <benchmark/benchmark.h>

#include <vector>

#include "../patcher_start.h"
#include "patcherview_standin.h"
#include "view/box_testclass.h"
#include "view/wiretap_standin.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"

namespace {

struct BadgedCords {
  BadgedCords() {
    juce::MessageManager::getInstance();
    bench_start_patchers(boxtest::testbox_register);
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    // 25 columns by 20 rows of 40 x 20 boxes, 56 apart across and 44 down; each box's outlet to the
    // box below (the last row's to the first), every cord a watchpoint.
    constexpr int columns = 25, rows = 20, count = columns * rows;
    std::vector<t_object *> boxes;
    for (int i = 0; i < count; ++i)
      boxes.push_back(boxtest::testbox(patcher, 10 + (i % columns) * 56, 10 + (i / columns) * 44, 40, 20));
    for (int i = 0; i < count; ++i)
      bench_connect(patcher, boxes[static_cast<size_t>(i)], boxes[static_cast<size_t>((i + columns + 1) % count)]);
    // Ids 1 to 500 (one and more digits), every kind of flags.
    t_atom_long id = 0;
    for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l), ++id)
      cordtest::tap(l, id + 1, id % 4);
    view = yoltest::StandinView::make(patcher, 1440, 900);
    for (SelectableComponent *c : view->component->getCordComponents())
      cords.push_back(static_cast<PatchlineComponent *>(c));
  }
  ~BadgedCords() {
    object_free(view);
    object_free(patcher);
  }
  BadgedCords(const BadgedCords &) = delete;
  BadgedCords &operator=(const BadgedCords &) = delete;

  t_object *patcher = nullptr;
  yoltest::StandinView *view = nullptr;
  std::vector<PatchlineComponent *> cords;
};

// One component painted where it lies in its layer (world pixels, the image's origin at the
// canvas origin).
void paint_at(juce::Graphics &g, juce::Component &c, int ox, int oy) {
  juce::Graphics::ScopedSaveState state(g);
  g.setOrigin(c.getX() - ox, c.getY() - oy);
  c.paintEntireComponent(g, false);
}

void BM_patchline_paint_500_with_badges(benchmark::State &state) {
  BadgedCords v;
  juce::Image image(juce::Image::ARGB, 1440, 900, true, juce::SoftwareImageType());
  int ox = 0, oy = 0;
  v.view->component->getZoomController().getOffset(&ox, &oy);
  for (auto _ : state) {
    juce::Graphics g(image);
    for (PatchlineComponent *c : v.cords) paint_at(g, *c, ox, oy);
    for (PatchlineComponent *c : v.cords)
      if (c->getBadge()) paint_at(g, *c->getBadge(), ox, oy);
  }
  state.counters["cords"] = static_cast<double>(v.cords.size());
}
BENCHMARK(BM_patchline_paint_500_with_badges)->Unit(benchmark::kMillisecond);

// One world point (on a cord every other time) against every cord.
void BM_patchline_hittest_point_500(benchmark::State &state) {
  BadgedCords v;
  PatcherComponent *pc = v.view->component;
  // The middle of the first cord, and a point between the rows.
  t_object *first = jpatcher_get_firstline(v.patcher);
  double sx, sy, ex, ey;
  jpatchline_get_startpoint(first, &sx, &sy);
  jpatchline_get_endpoint(first, &ex, &ey);
  int on[2], off[2];
  pc->canvasToWorld((sx + ex) / 2, (sy + ey) / 2, on[0], on[1]);
  pc->canvasToWorld(700, 37, off[0], off[1]);
  size_t n = 0, hits = 0;
  for (auto _ : state) {
    const int *p = (n++ & 1) ? on : off;
    int segment = 0;
    for (PatchlineComponent *c : v.cords)
      if (c->hitTest(p[0] - c->getX(), p[1] - c->getY(), &segment)) ++hits;
    benchmark::DoNotOptimize(segment);
  }
  state.counters["cords"] = static_cast<double>(v.cords.size());
  state.counters["hits"] = n ? static_cast<double>(hits) / static_cast<double>(n) : 0.0;
}
BENCHMARK(BM_patchline_hittest_point_500)->Unit(benchmark::kMicrosecond);

}  // namespace
