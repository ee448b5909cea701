// Sorting a data view's rows by a text column, as a header click does: 1,000 and 10,000 rows whose
// texts repeat (every key stands for ten rows), two client text calls per comparison. Reports the
// client's calls per sort; the time is in milliseconds. For comparison, the same comparison through the
// kernel's list sort (an insertion sort) at 1,000 rows.
#include <benchmark/benchmark.h>

#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../patcher_start.h"
#include "yol/ext_class.h"
#include "yol/ext_linklist.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/jdataview.h"

namespace {

struct Client {
  t_object ob;
  const std::vector<std::string> *texts;  // by row number - 1
  t_atom_long calls;
};

void client_getcelltext(Client *x, t_symbol *, void *row, char *buf, t_atom_long maxlen) {
  x->calls++;
  std::snprintf(buf, static_cast<size_t>(maxlen), "%s",
                (*x->texts)[static_cast<size_t>(reinterpret_cast<t_ptr_int>(row) - 1)].c_str());
}

t_class *client_class() {
  static t_class *c = [] {
    t_class *k = class_new("benchdv_client", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k, yol_method(client_getcelltext), "getcelltext", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

// Texts in a scrambled order, each key shared by ten rows.
std::vector<std::string> texts(t_atom_long rows) {
  std::vector<std::string> t;
  unsigned v = 12345;
  for (t_atom_long i = 0; i < rows; ++i) {
    v = v * 1103515245u + 12345u;
    char buf[32];
    std::snprintf(buf, sizeof buf, "item %05u", (v >> 8) % static_cast<unsigned>(rows / 10 + 1));
    t.push_back(buf);
  }
  return t;
}

void BM_SortRowsByText(benchmark::State &state) {
  bench_start_patchers();
  const t_atom_long rows = state.range(0);
  const std::vector<std::string> t = texts(rows);
  auto *client = static_cast<Client *>(object_alloc(client_class()));
  client->texts = &t;
  t_object *dv = jdataview_new();
  jdataview_setclient(dv, &client->ob);
  jdataview_addcolumn(dv, gensym("name"), nullptr, 1);
  t_atom_long calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    jdataview_clear(dv);
    for (t_atom_long r = 1; r <= rows; ++r) jdataview_addrow(dv, reinterpret_cast<void *>(static_cast<t_ptr_int>(r)));
    client->calls = 0;
    state.ResumeTiming();
    jdataview_sort(dv, gensym("name"), 1);
    calls = client->calls;
  }
  state.counters["client_calls"] = static_cast<double>(calls);
  object_free(dv);
  object_free(client);
}
BENCHMARK(BM_SortRowsByText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The kernel's list sort with the data view's text comparison: both cells asked of the same client,
// compared without case, ascending.
t_object *g_dataview = nullptr;
t_atom_long text_lesseq(void *a, void *b) {
  char ta[512], tb[512];
  jdataview_getcelltext(g_dataview, gensym("name"), a, ta, sizeof ta);
  jdataview_getcelltext(g_dataview, gensym("name"), b, tb, sizeof tb);
  return strcasecmp(ta, tb) <= 0;
}

void BM_ListSortByText(benchmark::State &state) {
  bench_start_patchers();
  const t_atom_long rows = state.range(0);
  const std::vector<std::string> t = texts(rows);
  auto *client = static_cast<Client *>(object_alloc(client_class()));
  client->texts = &t;
  g_dataview = jdataview_new();
  jdataview_setclient(g_dataview, &client->ob);
  jdataview_addcolumn(g_dataview, gensym("name"), nullptr, 1);
  t_atom_long calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    t_linklist *ll = linklist_new();
    linklist_flags(ll, CONTAINER_FLAG_DATA);
    for (t_atom_long r = 1; r <= rows; ++r) linklist_append(ll, reinterpret_cast<void *>(static_cast<t_ptr_int>(r)));
    client->calls = 0;
    state.ResumeTiming();
    linklist_sort(ll, text_lesseq);
    state.PauseTiming();
    calls = client->calls;
    linklist_chuck(ll);
    state.ResumeTiming();
  }
  state.counters["client_calls"] = static_cast<double>(calls);
  object_free(g_dataview);
  g_dataview = nullptr;
  object_free(client);
}
BENCHMARK(BM_ListSortByText)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
