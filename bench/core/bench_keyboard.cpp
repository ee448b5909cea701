// What every scheduler poll and every typed key ask of the application: the command-period query
// with a key state installed (nothing held, command held), and a patcher key command looked up
// among a hundred. Nanoseconds per call.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "yol/ext_atom.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_keyboard.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"

namespace {

t_atom_long g_command = 0;

t_atom_long state_of(t_int16 code) { return code == KEYCODE_COMMAND ? g_command : 0; }

void BM_CmdPeriodDown(benchmark::State &state) {
  g_command = state.range(0);
  keyboard_setstatefn(state_of);
  for (auto _ : state) benchmark::DoNotOptimize(CmdPeriodDown());
  keyboard_setstatefn(nullptr);
}
BENCHMARK(BM_CmdPeriodDown)->ArgName("command_held")->Arg(0)->Arg(1);

void BM_LookupCommand(benchmark::State &state) {
  yolapp_receiver_init();
  t_object *yol = gensym("yol")->s_thing;
  t_atom av[3];
  atom_setsym(av + 1, gensym("patcher"));
  atom_setsym(av + 2, gensym("newobj"));
  for (int i = 0; i < 100; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "k%d", i);
    atom_setsym(av, gensym(key));
    typedmess(yol, gensym("definecommand"), 3, av);
  }
  t_atom query[2];
  atom_setsym(query, gensym("patcher"));
  atom_setsym(query + 1, gensym("k42"));
  t_atom result;
  for (auto _ : state) {
    object_method_typed(yol, gensym("lookupcommand"), 2, query, &result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_LookupCommand);

}  // namespace
