// Preferences at the sizes users reach: reading an option by name (the graphics and the views ask
// for some while drawing), the preferences file's text built from the receiver's options with the
// options of the tool windows and plug-ins beside the built-in ones, and a file of entries read back
// into them. Microseconds per operation.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "scratch_config.h"
#include "yol/ext_preferences.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"

namespace {

// A preferences folder of its own, and as many run-time options as asked for (all saved).
short folder() {
  static short id = [] {
    yoltest::scratch_config_home();
    yolapp_receiver_init();
    short f = 0;
    preferences_path("", 1, &f);
    return f;
  }();
  return id;
}

void define_options(t_atom_long count) {
  static t_atom_long defined = 0;
  for (; defined < count; ++defined) {
    char name[32];
    std::snprintf(name, sizeof name, "bench_option%d", static_cast<int>(defined));
    preferences_define(name, "atom", "Bench Option", "rect", "Bench", 0, nullptr, nullptr,
                       PREFERENCES_INVISIBLE);
    t_atom r[4];
    for (int i = 0; i < 4; ++i) atom_setlong(r + i, 100 * i);
    preferences_setatoms(name, 4, r);
  }
}

void BM_PreferenceGetFlag(benchmark::State &state) {
  folder();
  for (auto _ : state) benchmark::DoNotOptimize(preferences_getlong("autofixwidth"));
}
BENCHMARK(BM_PreferenceGetFlag)->Unit(benchmark::kMicrosecond);

void BM_PreferenceGetSymbol(benchmark::State &state) {
  folder();
  for (auto _ : state) benchmark::DoNotOptimize(preferences_getsym("system_fontname"));
}
BENCHMARK(BM_PreferenceGetSymbol)->Unit(benchmark::kMicrosecond);

// The text of the preferences file: the 42 built-in options and count more.
void BM_PreferencesText(benchmark::State &state) {
  folder();
  define_options(state.range(0));
  for (auto _ : state) {
    t_handle h = nullptr;
    preferences_savetohandle(reinterpret_cast<t_object *>(yolapp_receiver()), gensym("preferences"), &h, 0);
    sysmem_freehandle(h);
  }
}

// Reading the file the text above makes back into the options.
void BM_PreferencesRestore(benchmark::State &state) {
  const short f = folder();
  define_options(state.range(0));
  preferences_savefile(reinterpret_cast<t_object *>(yolapp_receiver()), gensym("preferences"),
                       "bench.yolpref", f, 0);
  for (auto _ : state) {
    t_dictionary *root = nullptr, *sub = nullptr;
    preferences_restore(reinterpret_cast<t_object *>(yolapp_receiver()), "bench.yolpref",
                        gensym("preferences"), f, &root, &sub);
    object_free(root);
    sched_dequeue();  // the font options' refresh of every window
  }
}
// Options are never removed: each size is written and read before the next one is defined.
BENCHMARK(BM_PreferencesText)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreferencesRestore)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreferencesText)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreferencesRestore)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreferencesText)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreferencesRestore)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
