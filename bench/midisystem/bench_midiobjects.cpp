// The MIDI objects on their hot paths: one note-on packet decoded and handed to ten notein objects
// of which five accept it, and noteout's "int" to the loopback driver's output. Reported in ns per
// packet or message.
#include <benchmark/benchmark.h>

#include <vector>

#include "midibench.h"
#include "objects/midiobjects_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"

namespace {

t_object *made(const char *name, t_atom_long channel) {
  t_atom a;
  atom_setlong(&a, channel);
  return static_cast<t_object *>(newinstance(gensym(name), channel ? 1 : 0, &a));
}

void BM_notein_packet_to_ten_objects(benchmark::State &state) {
  midiobjects_init();
  t_sched_midihooks h;
  sched_getmidihooks(&h);
  const t_sched_midihooks saved = h;
  midiobjects_fillhooks(&h);
  sched_setmidihooks(&h);
  std::vector<t_object *> objects;
  for (int i = 0; i < 10; ++i) objects.push_back(made("notein", i % 2 ? 1 : 2));  // five on channel 1
  t_midiportinfo port{};
  port.p_status = -1;
  const t_uint8 note[3] = {0x90, 60, 100};
  for (auto _ : state) sched_midipacket(&port, note, 0, 3);
  for (t_object *x : objects) freeobject(x);
  sched_setmidihooks(&saved);
  state.counters["ns/packet"] = per_call(1);
}
BENCHMARK(BM_notein_packet_to_ten_objects);

void BM_noteout_int_to_loopback(benchmark::State &state) {
  midiobjects_init();
  const bool ready = midibench_loopback();
  t_object *x = ready ? made("noteout", 0) : nullptr;
  auto fn = x ? reinterpret_cast<void *(*)(t_object *, t_atom_long)>(zgetfn(x, gensym("int"))) : nullptr;
  if (!fn || !sysmidi_offsettoport(0, 0)) {
    if (x) freeobject(x);
    state.SkipWithError("no loopback driver");
    return;
  }
  t_atom_long n = 0;
  for (auto _ : state) {
    fn(x, 60);
    // The notes come back into the input ring: empty it now and then, so that none is dropped.
    if (++n % 4096 == 0) midiring_clear();
  }
  midiring_clear();
  freeobject(x);
  state.counters["ns/message"] = per_call(1);
}
BENCHMARK(BM_noteout_int_to_loopback);

}  // namespace
