// The preset box: recalling one slot that holds a record of each of 1,000 boxes. Microseconds per
// recall.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "preset_objects.h"
#include "../patcher_start.h"
#include "../patcher_text.h"
#include "yol/ext_atom.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_json.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_object.h"
#include "yol/jpatcher_api.h"
#include "yol/jpreset.h"

namespace {

void start() { bench_start_patchers(yoltest::preset_objects_init); }

// A preset box "obj-1" and n storable boxes.
t_object *patcher_of(int n) {
  std::string s = R"({"boxes": [{"box": {"yolclass": "preset", "id": "obj-1"}})";
  char buf[256];
  for (int i = 0; i < n; ++i) {
    // "obj-1" is the preset box, so the storable ones start at "obj-2". For i = 45 the box is
    // "obj-47" with value 45, in column 5 of row 1, at x = 20 + 5 * 30 = 170 and y = 60 + 30 = 90.
    std::snprintf(
        buf, sizeof buf,
        R"(, {"box": {"yolclass": "presetrec", "id": "obj-%d", "value": %d, "patching_rect": [%d, %d, 20, 20]}})",
        i + 2, i, 20 + (i % 40) * 30, 60 + (i / 40) * 30);
    s += buf;
  }
  return benchsupport::patcher_from_text(s + "]}");
}

void BM_PresetRecall(benchmark::State &state) {
  start();
  const int n = static_cast<int>(state.range(0));
  t_object *p = patcher_of(n);
  auto *x = reinterpret_cast<t_jpreset *>(
      jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(p), gensym("obj-1")));
  // The slot has to be filled before it can be recalled. Nothing here changes the boxes
  // afterwards, so each recall sets the values they already have.
  jpreset_store(x, 1);
  // The flag is global, so it is on only for the timed loop and off again before the patcher is
  // freed.
  yoltest::g_preset_quiet = true;
  for (auto _ : state) jpreset_execute(x, 1);
  yoltest::g_preset_quiet = false;
  object_free(p);
}
BENCHMARK(BM_PresetRecall)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
