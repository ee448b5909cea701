// What one refresh of a patcher window's toolbar costs: the refresh runs every 333 ms while a window
// is active and asks every button's command whether it is enabled and on. A strip of 12 command
// buttons must refresh in well under 50 µs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "view/toolbar_view.h"
#include "yol/jmenu.h"
#include "yol/jpatcher_toolbar.h"

namespace {

// The commands, a menu holding them (as the interface file does, so that each has its id) and a
// toolbar of them all, once.
t_symbol *toolbar_of(int count) {
  static t_symbol *bar = [count] {
    jmenu_init();
    std::vector<t_atom> names(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const std::string name = "benchtb_" + std::to_string(i);
      jcommand_new(gensym(name.c_str()), gensym(name.c_str()), gensym("owner"), gensym(""), gensym(""),
                   gensym(""), gensym(""), gensym(""), i % 3 == 0 ? JCOMMAND_TOGGLE : 0, 0,
                   gensym("benchtb_icon"), nullptr, nullptr, nullptr, gensym(""), 0, nullptr);
      atom_setsym(&names[static_cast<size_t>(i)], gensym(name.c_str()));
    }
    jmenu_new(gensym("benchtb_menu"), gensym("Bench"), gensym(""), nullptr, nullptr, nullptr, nullptr,
              nullptr, 0, count, names.data());
    jtoolbar_new(gensym("benchtb_bar"), count, names.data());
    return gensym("benchtb_bar");
  }();
  return bar;
}

void BM_toolbar_update(benchmark::State &state) {
  // The toolkit stays up for the whole program (an initialiser of its own here would shut it down
  // under the other benchmarks' windows, fonts and queued messages at the end of this one).
  juce::MessageManager::getInstance();
  const int count = static_cast<int>(state.range(0));
  toolbartest::ToolbarViews views(toolbar_of(count)->s_name);
  for (int i = 0; i < count; ++i) views.h.answers["benchtb_" + std::to_string(i)] = 1;
  {
    PatcherToolbarComponent strip(views.view());
    strip.setBounds(0, 0, 26 * count + 40, 26);
    strip.setActive(true);
    if (strip.getNumItems() != count) state.SkipWithError("the strip lacks buttons");
    for (auto _ : state) strip.updateToolbar();
  }
}
BENCHMARK(BM_toolbar_update)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace
