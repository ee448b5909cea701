// Editing through the controller: removing every box of a patcher of N boxes and 2N cords in one edit,
// and its undo and redo; copying and pasting 1,000 boxes; compressing and expanding 1 MB of patcher
// text; lining up one cord across 200 boxes. Milliseconds per operation (MB/s for the text).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../patcher_start.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_json.h"
#include "yol/ext_linklist.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_file.h"

namespace {

// Patcher's constructor and megabyte() both call this before they touch the library, so it runs
// many times in one process.
void start() { bench_start_patchers(); }

// A chain of n "+ 1" boxes in rows of 40: each feeds the next one's left inlet and the one after
// next's right inlet (2n - 3 cords).
std::string chain_text(int n) {
  std::string s = "{\"boxes\": [";
  char buf[256];
  for (int i = 0; i < n; ++i) {
    // Ids count from 1 while i counts from 0, and a row holds 40 boxes: i = 41 becomes "obj-42" in
    // column 1 of row 1, at x = 20 + 1 * 50 = 70 and y = 20 + 1 * 40 = 60.
    std::snprintf(buf, sizeof buf,
                  "%s{\"box\": {\"yolclass\": \"newobj\", \"id\": \"obj-%d\", \"text\": \"+ 1\", "
                  "\"patching_rect\": [%d.0, %d.0, 40.0, 22.0]}}",
                  i ? ", " : "", i + 1, 20 + (i % 40) * 50, 20 + (i / 40) * 40);
    s += buf;
  }
  s += "], \"lines\": [";
  bool first = true;
  // Takes box indices from 0 and adds the 1 that turns them into ids. It shares buf and first with
  // the function, so only the first cord goes in without a comma, whichever loop adds it.
  auto line = [&](int from, int to, int inlet) {
    std::snprintf(buf, sizeof buf,
                  "%s{\"patchline\": {\"source\": [\"obj-%d\", 0], \"destination\": [\"obj-%d\", %d]}}",
                  first ? "" : ", ", from + 1, to + 1, inlet);
    first = false;
    s += buf;
  };
  // For n = 4 this loop gives 0-1, 1-2 and 2-3 and the next gives 0-2 and 1-3: five cords, which
  // is 2 * 4 - 3.
  for (int i = 1; i < n; ++i) line(i - 1, i, 0);
  for (int i = 2; i < n; ++i) line(i - 2, i, 1);
  return s + "]}";
}

// The dictionary outlives the reader, and the caller must free it. The atom starts as a null
// object, so a parse that leaves it alone gives null, which Patcher's constructor tests for.
t_dictionary *parse(const std::string &text) {
  t_jsonreader *r = jsonreader_new();
  t_atom a;
  atom_setobj(&a, nullptr);
  jsonreader_parse(r, text.c_str(), &a);
  object_free(r);
  return static_cast<t_dictionary *>(atom_getobj(&a));
}

// A patcher built from the text (it owns its controller and undo stack).
struct Patcher {
  t_object *p = nullptr;
  t_object *c = nullptr;
  explicit Patcher(const std::string &text) {
    start();
    p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    jpatcher_pop(p, 0);
    loadbang_clearqueue();
    c = jpatcher_get_controller(p);
    // With no dictionary the patcher just stays empty, and the box counts the benchmarks check
    // then report it. The dictionary is still this constructor's to free after the paste.
    if (t_dictionary *d = parse(text)) {
      jpatcher_pastefromdictionary(p, d);
      object_free(d);
    }
  }
  ~Patcher() { object_free(p); }
  // A copy would hold the same p, and the two destructors would free it twice.
  Patcher(const Patcher &) = delete;
  Patcher &operator=(const Patcher &) = delete;
  std::vector<t_atom> boxes() const {
    t_atom_long n = 0;
    t_atom *av = nullptr;
    jpatcher_getboxes(p, &n, &av);
    // The atoms are copied so the library's array can be freed here and callers have nothing to
    // release. An empty patcher gives an empty vector.
    std::vector<t_atom> v(av, av + n);
    if (av) sysmem_freeptr(av);
    return v;
  }
  t_atom_long count() const { return jpatcher_get_count(p); }
};

const std::string &chain(int n) {
  static std::string texts[2];
  // Slot 0 is for 500 boxes and slot 1 for the one other size registered below, 5000. A third size
  // needs a slot of its own, or it would get the text already in slot 1.
  std::string &t = texts[n == 500 ? 0 : 1];
  if (t.empty()) t = chain_text(n);
  return t;
}

// Remove, undo, redo: the phase measured is the state's second argument (0, 1, 2).
void BM_RemoveEveryBox(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0)), phase = static_cast<int>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    // Each phase uses up the state it starts from, so every pass builds a new patcher with the
    // clock stopped.
    Patcher pt(chain(n));
    std::vector<t_atom> all = pt.boxes();
    // These two steps bring the patcher to where the timed one begins: phase 1 needs the boxes
    // already removed, phase 2 needs them removed and brought back so that there is something to
    // redo.
    if (phase > 0) jpatchercontroller_removeobjects(pt.c, static_cast<t_atom_long>(all.size()), all.data());
    if (phase > 1) jpatchercontroller_undo(pt.c);
    state.ResumeTiming();
    if (phase == 0) jpatchercontroller_removeobjects(pt.c, static_cast<t_atom_long>(all.size()), all.data());
    if (phase == 1) jpatchercontroller_undo(pt.c);
    if (phase == 2) jpatchercontroller_redo(pt.c);
    state.PauseTiming();
    // Undo must bring back all n boxes; removal and redo must leave none.
    if (pt.count() != (phase == 1 ? n : 0)) state.SkipWithError("the edit did not do what it should");
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_RemoveEveryBox)
    ->ArgNames({"boxes", "phase"})
    ->Args({500, 0})
    ->Args({5000, 0})
    ->Args({500, 1})
    ->Args({5000, 1})
    ->Args({500, 2})
    ->Args({5000, 2})
    ->Unit(benchmark::kMillisecond);

void BM_CopyAndPaste1000Boxes(benchmark::State &state) {
  Patcher pt(chain_text(1000));
  // Collected once, because the undo in the loop takes away only the pasted boxes and these
  // originals stay in the patcher.
  std::vector<t_atom> all = pt.boxes();
  for (auto _ : state) {
    jpatchercontroller_copyboxes(pt.c, static_cast<t_atom_long>(all.size()), all.data(), 0);
    jpatchercontroller_paste(pt.c);
    state.PauseTiming();
    if (pt.count() != 2000) state.SkipWithError("the paste made too few boxes");
    // Puts the patcher back to 1,000 boxes, so the next paste ends at 2,000 again and every pass
    // does the same work.
    jpatchercontroller_undo(pt.c);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CopyAndPaste1000Boxes)->Unit(benchmark::kMillisecond);

// About 1 MB of patcher text as the JSON writer writes it.
const std::string &megabyte() {
  static const std::string text = [] {
    // This can run before any Patcher exists, so it has to start the library itself.
    start();
    t_dictionary *d = parse(chain_text(2600));
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writedictionary(w, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    // The text is copied out of the handle while the writer that made it still exists.
    std::string s = *h;
    object_free(w);
    object_free(d);
    return s;
  }();
  return text;
}

void BM_CompressPatcherText(benchmark::State &state) {
  const std::string &text = megabyte();
  t_handle h = sysmem_newhandle(0);
  for (auto _ : state) compression_compressjson(text.data(), static_cast<t_atom_long>(text.size()), h);
  sysmem_freehandle(h);
  // Counts the plain text and not the packed size, so the rate can be compared with that of
  // BM_ExpandPatcherText.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CompressPatcherText)->Unit(benchmark::kMillisecond);

void BM_ExpandPatcherText(benchmark::State &state) {
  const std::string &text = megabyte();
  t_handle z = sysmem_newhandle(0);
  compression_compressjson(text.data(), static_cast<t_atom_long>(text.size()), z);
  // This copy stops at the first zero byte, so it relies on the packed form being zero-terminated
  // text.
  const std::string packed = *z;
  sysmem_freehandle(z);
  for (auto _ : state) {
    t_handle h = sysmem_newhandle(0);
    compression_decompressjson(packed.data(), static_cast<t_atom_long>(packed.size()), h);
    state.PauseTiming();
    // The handle should hold the text and one byte more for the closing zero. Only the size is
    // compared, not the characters.
    if (sysmem_handlesize(h) != text.size() + 1) state.SkipWithError("the text did not come back whole");
    sysmem_freehandle(h);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ExpandPatcherText)->Unit(benchmark::kMillisecond);

// One cord from the top left to the bottom right of a field of 200 boxes (rows of 20).
void BM_LineupAcross200Boxes(benchmark::State &state) {
  std::string text = "{\"boxes\": [";
  char buf[256];
  // Indices 0 to 199 are the field; 200 and 201 are the cord's two ends, at (0, 0) and (1000,
  // 500), outside it. Box 45 is in column 5 of row 2, at x = 40 + 5 * 50 = 290 and y = 40 + 2 * 45
  // = 130.
  for (int i = 0; i < 202; ++i) {
    const int x = i == 200   ? 0
                  : i == 201 ? 1000
                             : 40 + (i % 20) * 50,
              y = i == 200   ? 0
                  : i == 201 ? 500
                             : 40 + (i / 20) * 45;
    std::snprintf(buf, sizeof buf,
                  "%s{\"box\": {\"yolclass\": \"newobj\", \"id\": \"obj-%d\", \"text\": \"+ 1\", "
                  "\"patching_rect\": [%d.0, %d.0, 30.0, 22.0]}}",
                  i ? ", " : "", i + 1, x, y);
    text += buf;
  }
  text +=
      "], \"lines\": [{\"patchline\": {\"source\": [\"obj-201\", 0], \"destination\": [\"obj-202\", 0]}}]}";
  Patcher pt(text);
  // The text has a single cord, so the first line is the one to measure.
  t_object *line = jpatcher_get_firstline(pt.p);
  for (auto _ : state) benchmark::DoNotOptimize(object_method(line, gensym("lineup")));
  // A cord with fewer than two midpoints was not led around the boxes, and its time would say
  // nothing about routing.
  if (jpatchline_get_nummidpoints(line) < 2) state.SkipWithError("no route");
}
BENCHMARK(BM_LineupAcross200Boxes)->Unit(benchmark::kMillisecond);

}  // namespace
