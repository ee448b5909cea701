// A key press reaching every key object of the open patchers: one send into each of the four shared
// outlets, each fanning out to every object. Nanoseconds per key press.
#include <benchmark/benchmark.h>

#include <vector>

#include "yol/ext_class.h"
#include "yol/ext_internals.h"
#include "yol/ext_keyboard.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"

namespace {

void BM_KeyPressToKeyObjects(benchmark::State &state) {
  key_initclass();
  std::vector<t_object *> keys;
  for (int64_t i = 0; i < state.range(0); ++i)
    keys.push_back(static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("key"), 0, nullptr)));
  for (auto _ : state) benchmark::DoNotOptimize(yol_unicodekeydown('a', 0, 1, 97));
  state.SetItemsProcessed(state.iterations());
  for (t_object *k : keys) object_free(k);
}
BENCHMARK(BM_KeyPressToKeyObjects)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
