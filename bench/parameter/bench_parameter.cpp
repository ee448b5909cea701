// The parameter system: registering n parameters that all ask for one long name ("gain", then
// "gain[1]" ... "gain[n-1]"), the queue run by hand. Milliseconds for all n; a linear growth from
// 250 to 4,000 shows that the search for a unique name is not quadratic. The boxes have scripting
// names already (the mode would otherwise name each one, a search of the patcher's own).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../patcher_start.h"
#include "../patcher_text.h"
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_json.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_object.h"
#include "yol/ext_parameter.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_api.h"

namespace {

void start() { bench_start_patchers(parameter_init); }

t_object *testers(int n) {
  std::string s = R"({"boxes": [)";
  char buf[256];
  for (int i = 0; i < n; ++i) {
    std::snprintf(
        buf, sizeof buf,
        R"(%s{"box": {"yolclass": "newobj", "id": "obj-%d", "varname": "v%d", "text": "param_tester"}})",
        i ? ", " : "", i + 1, i + 1);
    s += buf;
  }
  return benchsupport::patcher_from_text(s + "]}");
}

void BM_RegisterUnderOneName(benchmark::State &state) {
  start();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    t_object *p = testers(n);
    std::vector<t_object *> objects;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
      objects.push_back(jbox_get_object(b));
    state.ResumeTiming();
    t_atom off, name;
    atom_setlong(&off, 0);
    atom_setsym(&name, gensym("gain"));
    for (t_object *o : objects) {
      object_attr_setlong(o, gensym("parameter_enable"), 1);
      typedmess(o, gensym("parameter_linknames"), 1, &off);
      typedmess(o, gensym("parameter_longname"), 1, &name);
    }
    while (hashtab_getsize(param_gettable(p)) < n) yol_tick();
    state.PauseTiming();
    object_free(p);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RegisterUnderOneName)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
