// Look-ups of the application shell on the object-making and patcher-loading paths: the
// object-name table, the font-name map, and a debug report while nothing collects.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "yol/ext_fontmap.h"
#include "yol/ext_nametab.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yoldebug.h"

namespace {

std::vector<t_symbol *> names(const char *prefix, int n) {
  std::vector<t_symbol *> v;
  char buf[64];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%s%d", prefix, i);
    v.push_back(gensym(buf));
  }
  return v;
}

// What every dictionary, box and patcher pays on creation and free in an ordinary run.
void BM_YolDebugReportWhileOff(benchmark::State &state) {
  t_symbol *name = gensym("bench_instances");
  t_atom_long n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(yoldebug_setformat(name, "l", ++n));
}
BENCHMARK(BM_YolDebugReportWhileOff);

// A box naming a class that is not loaded asks the table for its file: 1,000 names recorded (as a
// large set of start-up "objectfile" lines), one recorded and one unrecorded look-up per round.
void BM_NametabFilename(benchmark::State &state) {
  static const std::vector<t_symbol *> objects = [] {
    std::vector<t_symbol *> v = names("bench_object", 1000);
    const std::vector<t_symbol *> files = names("bench_file", 100);
    for (size_t i = 0; i < v.size(); ++i) nametab_add(v[i], files[i % files.size()], gensym(""));
    return v;
  }();
  t_symbol *unknown = gensym("bench_notrecorded");
  char buf[YOL_PATH_CHARS];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nametab_filename(buf, objects[i++ % objects.size()]));
    benchmark::DoNotOptimize(nametab_filename(buf, unknown));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_NametabFilename);

// An older patcher's font through a load map of 64 mappings: the last one, and a name not mapped.
void BM_FontmapGetmapping64(benchmark::State &state) {
  static const std::vector<t_symbol *> fonts = [] {
    std::vector<t_symbol *> v = names("BenchFont", 64);
    for (t_symbol *f : v) fontmap_add(f, gensym("Arial"));
    return v;
  }();
  t_symbol *unmapped = gensym("BenchUnmapped");
  char found = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fontmap_getmapping(fonts.back(), &found));
    benchmark::DoNotOptimize(fontmap_getmapping(unmapped, &found));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_FontmapGetmapping64);

}  // namespace
