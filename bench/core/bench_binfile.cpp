// Binary patcher files: the fast load (bf_fastload) of a file of the given number of small-number
// atoms, in messages of a thousand to a receiver that adds them up, read whole and evaluated once
// per iteration. The time per atom should not grow with the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "binary_numbers.h"
#include "files/binfile_internal.h"
#include "yol/ext_path.h"

namespace {

void BM_BinaryFileFastLoad(benchmark::State &state) {
  t_object *adder = yoltest::new_adder("bench_adder");
  const long messages = static_cast<long>(state.range(0) / 1000);
  const std::string name = "bench_binfile." + std::to_string(getpid());
  t_fsref ref;
  path_tofsref(path_tempfolder(), nullptr, &ref);
  const std::string native = std::string(ref.fs_path) + "/" + name;
  std::ofstream(native, std::ios::binary) << yoltest::binary_numbers("bench_adder", messages, 1000);
  for (auto _ : state) {
    yoltest::added() = 0;
    benchmark::DoNotOptimize(bf_fastload(name.c_str(), path_tempfolder(), 1, 0, nullptr));
  }
  if (yoltest::added() != messages * 1000) state.SkipWithError("the file was not read whole");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * messages * 1000);
  unlink(native.c_str());
  gensym("bench_adder")->s_thing = nullptr;
  freeobject(adder);
}
BENCHMARK(BM_BinaryFileFastLoad)->Arg(100000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

}  // namespace
