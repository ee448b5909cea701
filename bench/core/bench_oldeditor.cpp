// Printing an old editor's text: every page of a text of 100, 10,000 and 100,000 lines of 40
// characters with a tab each, into a port that measures but draws nothing. Time per whole job.
#include <benchmark/benchmark.h>

#include <string>

#include "yol/ext_oldprint.h"

namespace {

void fontinfo(t_oldport *, t_oldfontinfo *info) { *info = {9, 2, 10, 1}; }
t_int16 textwidth(t_oldport *, const char *, t_atom_long length) { return static_cast<t_int16>(length * 7); }
void drawtext(t_oldport *, const char *text, t_atom_long length) {
  benchmark::DoNotOptimize(text);
  benchmark::DoNotOptimize(length);
}
const t_oldport_ops kOps = {fontinfo, textwidth, drawtext};

void BM_PrintOldEditor(benchmark::State &state) {
  std::string text;
  for (int64_t i = 0; i < state.range(0); ++i) text += "a line of text\twith one tab in it here\r";
  const t_oldeditor ed = {text.data(), static_cast<t_atom_long>(text.size())};
  const t_oldrect page = {0, 0, 792, 612};
  t_oldport port = {&kOps, nullptr, 0, 12, 0, 0};
  oldport_setcurrent(&port);
  for (auto _ : state) {
    t_int16 n = 1;
    while (n != -1) ed_doprint(&ed, &page, &n, nullptr);
  }
  oldport_setcurrent(nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrintOldEditor)
    ->ArgName("lines")
    ->Arg(100)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
