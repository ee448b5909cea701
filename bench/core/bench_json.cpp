// JSON: reading a patcher file of about 1 MB into a dictionary and writing the dictionary back, in
// bytes per second; and the memory the dictionary read takes, as a multiple of the file's size.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

#include "obj/sysmem_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_json.h"
#include "yol/ext_object.h"

namespace {

// About 1 MB of a loadable patcher file: boxes, each with a cord to the next, laid out as the
// program writes them (tab indentation, one member a line).
const std::string &document() {
  static const std::string text = [] {
    std::string t =
        "{\n\t\"patcher\" : {\n\t\t\"fileversion\" : 1,\n\t\t\"rect\" : [ 100.0, 100.0, 640.0, 480.0 ],\n"
        "\t\t\"boxes\" : [ ";
    int n = 0;
    for (; t.size() < (1u << 19); n++) {
      if (n) t += ", ";
      t += "{\n\t\t\t\t\"box\" : {\n\t\t\t\t\t\"yolclass\" : \"newobj\",\n\t\t\t\t\t\"text\" : \"metro " +
           std::to_string(n) + "\",\n\t\t\t\t\t\"id\" : \"obj-" + std::to_string(n + 1) +
           "\",\n\t\t\t\t\t\"numinlets\" : 2,\n\t\t\t\t\t\"numoutlets\" : 1,\n\t\t\t\t\t\"outlettype\" : [ "
           "\"bang\" ],"
           "\n\t\t\t\t\t\"patching_rect\" : [ " +
           std::to_string(n % 700) + ".5, " + std::to_string(n % 500) +
           ".25, 60.0, 22.0 ]\n\t\t\t\t}\n\t\t\t}";
    }
    t += " ],\n\t\t\"lines\" : [ ";
    for (int i = 1; i < n; i++) {
      if (i > 1) t += ", ";
      t += "{\n\t\t\t\t\"patchline\" : {\n\t\t\t\t\t\"source\" : [ \"obj-" + std::to_string(i) +
           "\", 0 ],\n\t\t\t\t\t\"destination\" : [ \"obj-" + std::to_string(i + 1) +
           "\", 0 ]\n\t\t\t\t}\n\t\t\t}";
    }
    t += " ]\n\t}\n}\n";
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

// The kernel memory the read dictionary holds, and the most that was in use while reading, each as
// a multiple of the text's size.
double blocks_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd + sysmem_recordchunks()) - static_cast<double>(heap_unused_total());
}

void BM_JsonReadMemory(benchmark::State &state) {
  const std::string &text = document();
  t_jsonreader *r = jsonreader_new();
  double held = 0;
  for (auto _ : state) {
    const double before = blocks_in_use();
    t_atom result;
    if (jsonreader_parse_len(r, text.data(), static_cast<t_atom_long>(text.size()), &result) != 0) {
      state.SkipWithError("the document did not parse");
      break;
    }
    held = (blocks_in_use() - before) / static_cast<double>(text.size());
    object_free(atom_getobj(&result));
  }
  object_free(r);
  state.counters["held_per_byte"] = held;
}
BENCHMARK(BM_JsonReadMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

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
