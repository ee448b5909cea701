// Opening a document's window, without the window: the view of a patcher of 500 object boxes and
// 500 cords made with its frame and the program's patcher toolbar, painted once into an image the
// size of the patcher's window, and freed. The target is under 100 ms, so that a document opens
// without a visible wait.
#include <benchmark/benchmark.h>

#include <vector>

#include "../patcher_start.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_path.h"
#include "yol/jmenu.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_frame.h"
#include "yol/jpatcherview.h"

namespace {

struct Document {
  Document() {
    juce::MessageManager::getInstance();
    bench_start_patchers();
    patcherview_initclass();
    short folder = 0;
    char name[YOL_FILENAME_CHARS] = "";
    if (!jtoolbar_lookup(gensym("patcherwindow")) &&
        path_frompathname(YOL_INTERFACE_DIR "/yolinterface.json", &folder, name) == 0)
      jmenu_interface_fromfile(name, folder);
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    object_attr_setsym(patcher, gensym("toolbarid"), gensym("patcherwindow"));
    // 25 columns by 20 rows, 56 apart across and 44 down: a 1440 x 900 patcher.
    constexpr int columns = 25, rows = 20, n = columns * rows;
    for (int i = 0; i < n; ++i)
      boxes.push_back(
          bench_object_box(patcher, "+ 1", 10 + (i % columns) * 56, 10 + (i / columns) * 44, 44, 22));
    for (int i = 0; i < n; ++i) bench_connect(patcher, boxes[static_cast<size_t>(i)], boxes[static_cast<size_t>((i + 1) % n)]);
    target = juce::Image(juce::Image::ARGB, 1440, 926, true, juce::SoftwareImageType());
  }
  ~Document() { object_free(patcher); }
  Document(const Document &) = delete;
  Document &operator=(const Document &) = delete;

  t_object *patcher = nullptr;
  std::vector<t_object *> boxes;
  juce::Image target;
};

void BM_patcherview_500_boxes_made_and_painted(benchmark::State &state) {
  Document d;
  size_t cords = 0;
  bool toolbar = false;
  for (auto _ : state) {
    t_atom a;
    atom_setobj(&a, d.patcher);
    auto *view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
    auto *shown = static_cast<juce::Component *>(object_method(view, gensym("getcomponent")));
    if (shown) {
      shown->setSize(d.target.getWidth(), d.target.getHeight());
      juce::Graphics g(d.target);
      shown->paintEntireComponent(g, true);
      if (auto *frame = dynamic_cast<PatcherFrameComponent *>(shown)) {
        toolbar = frame->getToolbar() != nullptr;
        if (PatcherComponent *pc = frame->getPatcherComponent()) cords = pc->getCordComponents().size();
      }
    }
    object_free(view);
  }
  state.counters["cords"] = static_cast<double>(cords);
  state.counters["toolbar"] = toolbar ? 1 : 0;
}
BENCHMARK(BM_patcherview_500_boxes_made_and_painted)->Unit(benchmark::kMillisecond);

}  // namespace
