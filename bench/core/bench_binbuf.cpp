// Binbufs: parsing a 10 kB message text into a binbuf (binbuf_text) and writing it back
// (binbuf_totext), one call each per iteration; and the same text as box text (atombuf_totext).
// Texts of a few atoms and of thousands made into atoms (atom_setparse).
#include <benchmark/benchmark.h>

#include <string>

#include "obj/binbuf_internal.h"
#include "yol/ext_atombuf.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_sysmem.h"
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

// The atoms of a text of n words and numbers, as attribute set-up and the typed calls by text make
// them (a short text, and one that grows the array).
void BM_AtomSetparse(benchmark::State &state) {
  const auto n = state.range(0);
  std::string t;
  for (int64_t i = 0; i < n; ++i) t += i % 2 ? std::to_string(i) + " " : "word ";
  for (auto _ : state) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, t.c_str());
    benchmark::DoNotOptimize(av);
    if (av) sysmem_freeptr(av);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_AtomSetparse)->Arg(4)->Arg(40)->Arg(2000);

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
