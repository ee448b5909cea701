// Reference pages at the sizes users reach: a page of n messages and attributes turned into its
// dictionary (parsed and read), the copy of a kept page that every hint asks for, the documented
// messages of a class of n methods (the box quick reference builds them at every use), and hand
// edits merged into a generated page of n messages.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../patcher_start.h"
#include "docs/refgen.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_xmltree.h"
#include "yol/jrefpage.h"

namespace {

// A page with n messages and n attributes, each with a digest and a description of a few lines.
std::string page_text(int n) {
  std::string s;
  s = "<hv9object name=\"bench\"><digest>A page</digest><description>Some\n  text <m>here</m></description>";
  s += "<methodlist>";
  for (int i = 0; i < n; ++i)
    s += std::string("<method name=\"m") + std::to_string(i) +
         "\"><arglist><arg id=\"0\" name=\"v\" type=\"int\"/></arglist><digest>Does m</digest>"
         "<description>It does\n    the thing <o>well</o>, mostly.</description></method>";
  s += "</methodlist><attributelist>";
  for (int i = 0; i < n; ++i)
    s += std::string("<attribute name=\"a") + std::to_string(i) +
         "\" type=\"float64\" size=\"1\" get=\"1\" set=\"1\"><digest>An attribute</digest>"
         "<description>Sets\n it.</description><attributelist><attribute name=\"default\" value=\"0.5\"/>"
         "</attributelist></attribute>";
  return s + "</attributelist></hv9object>";
}

struct Parsed {
  t_xmltree_document *doc = xmltree_document_new();
  explicit Parsed(const std::string &text) {
    xmltree_document_read_frombuffer(doc, text.c_str(), static_cast<t_atom_long>(text.size()));
  }
  ~Parsed() { object_free(doc); }
};

void BM_RefPageDictionary(benchmark::State &state) {
  bench_start_patchers();
  const std::string text = page_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Parsed p(text);
    t_dictionary *d = object_refpage_dictionary_fromdocument(p.doc, gensym("bench"));
    benchmark::DoNotOptimize(d);
    object_free(d);
  }
}
BENCHMARK(BM_RefPageDictionary)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_RefPageKeptCopy(benchmark::State &state) {
  bench_start_patchers();
  object_refpage_init();
  // The kept copy of a page read once; a hint asks for a copy of it each time.
  Parsed p(page_text(static_cast<int>(state.range(0))));
  t_dictionary *kept = object_refpage_dictionary_fromdocument(p.doc, gensym("bench"));
  for (auto _ : state) {
    t_dictionary *d = dictionary_clone(kept);
    benchmark::DoNotOptimize(d);
    object_free(d);
  }
  object_free(kept);
}
BENCHMARK(BM_RefPageKeptCopy)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void plain(t_object *) {}

void BM_RefPageMesslist(benchmark::State &state) {
  bench_start_patchers();
  const int n = static_cast<int>(state.range(0));
  char name[32];
  std::snprintf(name, sizeof name, "benchmess%d", n);
  t_class *c = class_new(name, nullptr, nullptr, sizeof(t_object), nullptr, 0);
  for (int i = 0; i < n; ++i) {
    std::snprintf(name, sizeof name, "m%d", i);
    class_addmethod(c, yol_method(plain), name, A_LONG, 0);
  }
  t_object *x = static_cast<t_object *>(object_alloc(c));
  for (auto _ : state) {
    t_linklist *l = nullptr;
    object_refpage_messlist(c, x, c->c_messlist, c->c_messcount, &l, 9);
    linklist_sort(l, object_refpage_messlist_sort);
    benchmark::DoNotOptimize(l);
    linklist_chuck(l);
  }
  object_free(x);
}
BENCHMARK(BM_RefPageMesslist)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_RefPageMerge(benchmark::State &state) {
  bench_start_patchers();
  const std::string text = page_text(static_cast<int>(state.range(0)));
  Parsed edited(text);
  for (auto _ : state) {
    Parsed generated(text);
    object_refpage_merge(generated.doc, edited.doc);
    benchmark::DoNotOptimize(generated.doc);
  }
}
BENCHMARK(BM_RefPageMerge)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
