// Binary patcher files: the fast load (bf_fastload) of a file of the given number of small-number
// atoms, in messages of a thousand to a receiver that adds them up, read whole and evaluated once
// per iteration. The time per atom should not grow with the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "files/binfile_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"

namespace {

t_atom_long s_sum = 0;
void *adder_anything(t_object *, t_symbol *, t_atom_long argc, t_atom *argv) {
  for (t_atom_long i = 0; i < argc; ++i) s_sum += atom_getlong(argv + i);
  return nullptr;
}

void BM_BinaryFileFastLoad(benchmark::State &state) {
  static t_class *c = [] {
    t_class *k = class_new("bench_binfile_adder", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, yol_method(adder_anything), "anything", A_GIMME, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  auto *adder = static_cast<t_object *>(object_alloc(c));
  gensym("bench_binfile_adder")->s_thing = adder;
  const t_atom_long messages = state.range(0) / 1000;
  std::string bytes("\x02\x00\x00\x00", 4);
  bytes += std::string("\x70" "bench_binfile_adder", 20) + '\0' + "\x71" "add" + '\0';
  const std::string numbers(1000, '\x51');
  for (t_atom_long m = 0; m < messages; ++m) bytes += (m ? "\x70\x71" : "") + numbers + "\xA0";
  const std::string name = "bench_binfile." + std::to_string(getpid());
  t_fsref ref;
  path_tofsref(path_tempfolder(), nullptr, &ref);
  const std::string native = std::string(ref.fs_path) + "/" + name;
  std::ofstream(native, std::ios::binary) << bytes;
  for (auto _ : state) {
    s_sum = 0;
    benchmark::DoNotOptimize(bf_fastload(name.c_str(), path_tempfolder(), 1, 0, nullptr));
  }
  if (s_sum != messages * 1000) state.SkipWithError("the file was not read whole");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * messages * 1000);
  unlink(native.c_str());
  gensym("bench_binfile_adder")->s_thing = nullptr;
  freeobject(adder);
}
BENCHMARK(BM_BinaryFileFastLoad)->Arg(100000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

}  // namespace
