// What an open dialog costs before it lists a folder of many files: the kernel's filter (the one
// open_dialog hands its runner, for text files) asked about every item on the main thread. A
// folder of 10,000 files must stay well under a second.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "../patcher_start.h"
#include "windows/filedialog_internal.h"
#include "yol/ext_filedialog.h"

namespace {

benchmark::State *s_state = nullptr;
juce::File s_folder;

// The runner: the benchmark's loop, with the request open_dialog made.
t_atom_long measure(const t_filedialog_request *request, t_filedialog_reply *) {
  for (auto _ : *s_state) {
    filedialog::ShownItems items(*request);
    items.prepare(s_folder);
    benchmark::DoNotOptimize(items.isShown(s_folder.getChildFile("0.txt")));
  }
  return 1;
}

void BM_filedialog_open_folder(benchmark::State &state) {
  bench_start_patchers();
  s_folder =
      juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("filedialog", "");
  s_folder.createDirectory();
  for (int i = 0; i < state.range(0); ++i)
    s_folder.getChildFile(juce::String(i) + (i % 2 ? ".json" : ".txt")).create();
  s_state = &state;
  filedialog_setrunner(measure);
  const t_fourcc types[] = {YOL_FOURCC('T', 'E', 'X', 'T')};
  char name[YOL_FILENAME_CHARS] = "";
  short path = 0;
  open_dialog(name, &path, nullptr, types, 1);
  filedialog_setrunner(nullptr);
  s_state = nullptr;
  s_folder.deleteRecursively();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_filedialog_open_folder)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
