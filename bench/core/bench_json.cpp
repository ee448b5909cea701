// JSON: reading and writing a patcher-like document of about 1 MB, in bytes per second.
#include <benchmark/benchmark.h>

#include <string>

#include "yol/ext_atom.h"
#include "yol/ext_json.h"
#include "yol/ext_object.h"

namespace {

// About 1 MB of boxes and lines, as a patcher file holds them.
const std::string &document() {
  static const std::string text = [] {
    std::string t = "{\"patcher\": {\"fileversion\": 1, \"rect\": [100.0, 100.0, 640.0, 480.0], \"boxes\": [";
    for (int i = 0; t.size() < (1u << 20); i++) {
      if (i) t += ", ";
      t += "{\"box\": {\"maxclass\": \"newobj\", \"text\": \"metro " + std::to_string(i) +
           "\", \"id\": \"obj-" + std::to_string(i) +
           "\", \"numinlets\": 2, \"numoutlets\": 1, \"outlettype\": [\"bang\"], \"patching_rect\": [" +
           std::to_string(i % 700) + ".5, " + std::to_string(i % 500) + ".25, 60.0, 22.0]}}";
    }
    t += "], \"lines\": []}}";
    return t;
  }();
  return text;
}

void BM_JsonRead(benchmark::State &state) {
  const std::string &text = document();
  t_jsonreader *r = jsonreader_new();
  for (auto _ : state) {
    t_atom result;
    const bool ok = jsonreader_parse_len(r, text.data(), static_cast<t_atom_long>(text.size()), &result) == 0;
    state.PauseTiming();  // freeing the document is not reading it
    if (ok) object_free(atom_getobj(&result));
    state.ResumeTiming();
  }
  object_free(r);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State &state) {
  const std::string &text = document();
  t_jsonreader *r = jsonreader_new();
  t_atom doc;
  jsonreader_parse_len(r, text.data(), static_cast<t_atom_long>(text.size()), &doc);
  object_free(r);
  int64_t bytes = 0;
  for (auto _ : state) {
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writedictionary(w, static_cast<t_dictionary *>(atom_getobj(&doc)));
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    bytes += static_cast<int64_t>(sysmem_handlesize(h));
    object_free(w);
  }
  object_free(atom_getobj(&doc));
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

}  // namespace
