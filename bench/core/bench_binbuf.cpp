// Binbufs: parsing a 10 kB message text into a binbuf (binbuf_text) and writing it back
// (binbuf_totext), one call each per iteration; and the same text as box text (atombuf_totext).
#include <benchmark/benchmark.h>

#include <string>

#include "obj/binbuf_internal.h"
#include "yol/ext_atombuf.h"
#include "yol/ext_obj.h"

namespace {

std::string message_text() {
  std::string t;
  for (int i = 0; t.size() < 10000; ++i)
    t += "route" + std::to_string(i % 7) + " set " + std::to_string(i) + " " + std::to_string(i * 0.25) +
         " \"two words\" $1;\r";
  return t;
}

void BM_BinbufText(benchmark::State &state) {
  std::string t = message_text();
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  for (auto _ : state) {
    char *p = t.data();
    benchmark::DoNotOptimize(binbuf_text(b, &p, static_cast<t_atom_long>(t.size())));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
  freeobject(reinterpret_cast<t_object *>(b));
}
BENCHMARK(BM_BinbufText);

void BM_BinbufTotext(benchmark::State &state) {
  std::string t = message_text();
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  char *p = t.data();
  binbuf_text(b, &p, static_cast<t_atom_long>(t.size()));
  t_handle h = sysmem_newhandle(0);
  for (auto _ : state) {
    t_atom_long n = 0;
    benchmark::DoNotOptimize(binbuf_totext(b, h, &n));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
  sysmem_freehandle(h);
  freeobject(reinterpret_cast<t_object *>(b));
}
BENCHMARK(BM_BinbufTotext);

// Box text of the same message text (atombuf_totext shares the binbuf text writer).
void BM_AtombufTotext(benchmark::State &state) {
  std::string t = message_text();
  t_atombuf *ab = nullptr;
  char *p = t.data();
  atombuf_text(&ab, &p, static_cast<t_atom_long>(t.size()));
  t_handle h = sysmem_newhandle(0);
  for (auto _ : state) {
    t_atom_long n = 0;
    benchmark::DoNotOptimize(atombuf_totext(ab, h, &n));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
  sysmem_freehandle(h);
  atombuf_free(ab);
}
BENCHMARK(BM_AtombufTotext);

}  // namespace
