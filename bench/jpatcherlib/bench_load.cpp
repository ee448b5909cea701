// A patcher of 1,000 object boxes and 2,000 cords: loading it from its file (JSON parsing, boxes
// through the object maker, cords plugged and sorted, loadbang), also at 10,000 and 20,000 boxes
// (twice as many cords), where the time should grow in proportion; and writing its patcher
// dictionary (and that dictionary as JSON text). Milliseconds per operation.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "../patcher_start.h"
#include "obj/outlet_internal.h"
#include "obj/sysmem_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_internals.h"
#include "yol/ext_json.h"
#include "yol/ext_linklist.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_loader.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_file.h"

namespace {

constexpr int kBoxes = 1000;

std::string box_entry(int i) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "{\"box\": {\"yolclass\": \"newobj\", \"id\": \"obj-%d\", \"text\": \"+ %d\", "
                "\"patching_rect\": [%d.0, %d.0, 40.0, 22.0]}}",
                i + 1, i % 7, 20 + (i % 40) * 50, 20 + (i / 40) * 40);
  return buf;
}
std::string line_entry(int from, int to, int inlet) {
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "{\"patchline\": {\"source\": [\"obj-%d\", 0], \"destination\": [\"obj-%d\", %d]}}", from + 1,
                to + 1, inlet);
  return buf;
}

// Every box feeds the next one's left inlet and the one after next's right inlet; three more cords
// from the first box make 2,000.
std::string patcher_text(int boxes) {
  std::string s = "{\"patcher\": {\"fileversion\": 1, \"rect\": [0.0, 0.0, 2000.0, 1100.0], \"boxes\": [";
  for (int i = 0; i < boxes; ++i) s += (i ? ", " : "") + box_entry(i);
  s += "], \"lines\": [";
  int n = 0;
  auto add = [&](int from, int to, int inlet) { s += (n++ ? ", " : "") + line_entry(from, to, inlet); };
  for (int i = 1; i < boxes; ++i) add(i - 1, i, 0);
  for (int i = 2; i < boxes; ++i) add(i - 2, i, 1);
  for (int to : {boxes / 2, boxes * 3 / 5, boxes * 7 / 10}) add(0, to, 1);
  s += "]}}";
  return s;
}

// The patcher file, in a folder of its own that goes when the program ends.
struct File {
  char name[YOL_PATH_CHARS] = "";
  short path = 0;
  std::string dir, full;
  File() = default;
  File(const File &) = delete;
  File &operator=(const File &) = delete;
  ~File() {
    if (!full.empty()) std::remove(full.c_str());
    if (!dir.empty()) rmdir(dir.c_str());
  }
};

// The patcher file of that many boxes, made on first use.
const File &the_file(int boxes = kBoxes) {
  static std::map<int, std::unique_ptr<File>> files;
  std::unique_ptr<File> &f = files[boxes];
  if (f) return *f;
  bench_start_patchers(jpatcherfile_classinit);
  f = std::make_unique<File>();
  char tmpl[] = "/tmp/yolbenchload.XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  f->dir = tmpl;
  f->full = f->dir + "/big.yolpat";
  if (FILE *out = std::fopen(f->full.c_str(), "w")) {
    const std::string text = patcher_text(boxes);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  }
  if (path_frompathname(f->full.c_str(), &f->path, f->name) != 0) std::abort();
  return *f;
}

void check(benchmark::State &state, t_object *p, int boxes = kBoxes) {
  auto *x = reinterpret_cast<t_jpatcher *>(p);
  if (!p || jpatcher_getcount(x) != boxes || linklist_getsize(x->p_lines) != 2 * boxes)
    state.SkipWithError("the patcher did not load whole");
}

void BM_LoadPatcherFile(benchmark::State &state) {
  const int boxes = static_cast<int>(state.range(0));
  const File &f = the_file(boxes);
  for (auto _ : state) {
    auto *p = static_cast<t_object *>(fileload(f.name, f.path));
    state.PauseTiming();
    check(state, p, boxes);
    if (p) object_free(p);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadPatcherFile)->Unit(benchmark::kMillisecond)->Arg(kBoxes)->Arg(2000)->Arg(10000)->Arg(20000);

// The heap a chain of "+ 1" boxes joined by single cords keeps above an empty patcher, per box: the
// memory in use as the C library counts it and the chunks of the kernel's records, less what the
// kernel's memory heaps hold unused (the heaps keep the blocks the file's dictionary used while the
// patcher was built, and chunks ahead of need), and the outlet pool's records in use.
std::string chain_text(int boxes) {
  std::string s = "{\"patcher\": {\"fileversion\": 1, \"boxes\": [";
  for (int i = 0; i < boxes; ++i) s += (i ? ", " : "") + box_entry(i);
  s += "], \"lines\": [";
  for (int i = 1; i < boxes; ++i) s += (i > 1 ? ", " : "") + line_entry(i - 1, i, 0);
  s += "]}}";
  return s;
}

double heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd + sysmem_recordchunks()) -
         static_cast<double>(heap_unused_total()) + static_cast<double>(outletpool_inuse());
}

void BM_PatcherHeapPerBox(benchmark::State &state) {
  const int boxes = static_cast<int>(state.range(0));
  the_file();
  char tmpl[] = "/tmp/yolbenchheap.XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  const std::string dir = tmpl, empty = dir + "/empty.yolpat", chain = dir + "/chain.yolpat";
  for (const auto &[name, text] : {std::pair{empty, chain_text(0)}, std::pair{chain, chain_text(boxes)}}) {
    if (FILE *out = std::fopen(name.c_str(), "w")) {
      std::fwrite(text.data(), 1, text.size(), out);
      std::fclose(out);
    }
  }
  auto load = [](const std::string &full) {
    char name[YOL_PATH_CHARS] = "";
    short path = 0;
    if (path_frompathname(full.c_str(), &path, name) != 0) return static_cast<t_object *>(nullptr);
    return static_cast<t_object *>(fileload(name, path));
  };
  double per_box = 0;
  for (auto _ : state) {
    t_object *e = load(empty);
    const double with_empty = heap_in_use();
    t_object *p = load(chain);
    const double with_chain = heap_in_use();
    per_box = (with_chain - with_empty) / boxes;
    state.PauseTiming();
    if (!p || jpatcher_getcount(reinterpret_cast<t_jpatcher *>(p)) != boxes)
      state.SkipWithError("not loaded");
    if (p) object_free(p);
    if (e) object_free(e);
    state.ResumeTiming();
  }
  state.counters["bytes_per_box"] = per_box;
  std::remove(empty.c_str());
  std::remove(chain.c_str());
  rmdir(dir.c_str());
}
BENCHMARK(BM_PatcherHeapPerBox)->Arg(2000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

// An int sent through a chain of "+ n" boxes 10, 50 and 200 deep as a load makes it (each box's
// object among its box, text and cords as the file built them), per hop: the send benchmarks' chains
// with the objects of a real patcher.
void BM_LoadedChainIntSend(benchmark::State &state) {
  const int boxes = static_cast<int>(state.range(0));
  the_file();
  char tmpl[] = "/tmp/yolbenchchain.XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  const std::string dir = tmpl, chain = dir + "/chain.yolpat";
  if (FILE *out = std::fopen(chain.c_str(), "w")) {
    const std::string text = chain_text(boxes);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  }
  char name[YOL_PATH_CHARS] = "";
  short path = 0;
  t_object *p = nullptr;
  if (path_frompathname(chain.c_str(), &path, name) == 0) p = static_cast<t_object *>(fileload(name, path));
  t_object *box = p ? jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(p), gensym("obj-1")) : nullptr;
  t_object *first = box ? jbox_get_object(box) : nullptr;
  auto in = first ? reinterpret_cast<void *(*)(t_object *, t_atom_long)>(zgetfn(first, gensym("int"))) : nullptr;
  if (!in || jpatcher_getcount(reinterpret_cast<t_jpatcher *>(p)) != boxes) state.SkipWithError("not loaded");
  for (auto _ : state)
    if (in) in(first, 1);
  state.counters["ns/hop"] =
      benchmark::Counter(boxes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (p) object_free(p);
  std::remove(chain.c_str());
  rmdir(dir.c_str());
}
BENCHMARK(BM_LoadedChainIntSend)->Arg(10)->Arg(50)->Arg(200);

// Heap held while a file is built, per place of its "lines" array, when that array holds 200,000
// numbers before one plain cord: what the loader keeps for the cords it took out while reading
// should not grow with the places of other values (the document's own atom is 16 bytes a place).
// A box made before the cords notes the heap in use.
double g_heap_at_probe = 0;
t_class *s_heapprobe = nullptr;
void *heapprobe_new(t_symbol *, t_atom_long, t_atom *) {
  g_heap_at_probe = heap_in_use();
  return object_alloc(s_heapprobe);
}

void BM_LoadHeapPerPlaceOfOtherValues(benchmark::State &state) {
  the_file();
  if (!s_heapprobe) {
    s_heapprobe = class_new("heapprobe", reinterpret_cast<method>(heapprobe_new), nullptr, sizeof(t_object), nullptr,
                            A_GIMME, 0);
    class_register(CLASS_BOX, s_heapprobe);
  }
  constexpr int kPlaces = 200000;
  auto text = [](int places) {
    std::string s = R"({"patcher": {"fileversion": 1, "boxes": [)";
    s += R"({"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b", "patching_rect": [10, 10, 40, 22]}}, )";
    s += R"({"box": {"yolclass": "newobj", "id": "obj-2", "text": "heapprobe", "patching_rect": [10, 60, 40, 22]}}, )";
    s += R"({"box": {"yolclass": "newobj", "id": "obj-3", "text": "+ 1", "patching_rect": [10, 110, 40, 22]}}], )";
    s += R"("lines": [)";
    for (int i = 0; i < places; ++i) s += "0, ";
    s += R"({"patchline": {"source": ["obj-1", 0], "destination": ["obj-3", 0]}}]}})";
    return s;
  };
  const std::string few = text(0), many = text(kPlaces);
  double per_place = 0;
  for (auto _ : state) {
    double at[2] = {};
    int k = 0;
    for (const std::string *t : {&few, &many}) {
      const double before = heap_in_use();
      auto *p = static_cast<t_object *>(lowload_jpatcher_frombuffer(t->c_str(), static_cast<t_atom_long>(t->size())));
      at[k++] = g_heap_at_probe - before;
      state.PauseTiming();
      if (!p || linklist_getsize(reinterpret_cast<t_jpatcher *>(p)->p_lines) != 1) state.SkipWithError("not loaded");
      if (p) object_free(p);
      loadbang_clearqueue();
      state.ResumeTiming();
    }
    per_place = (at[1] - at[0]) / kPlaces;
  }
  state.counters["bytes_per_place"] = per_place;
}
BENCHMARK(BM_LoadHeapPerPlaceOfOtherValues)->Iterations(1)->Unit(benchmark::kMillisecond);

t_object *loaded() {
  static t_object *p = [] {
    const File &f = the_file();
    return static_cast<t_object *>(fileload(f.name, f.path));
  }();
  return p;
}

void BM_WritePatcherDictionary(benchmark::State &state) {
  t_object *p = loaded();
  check(state, p);
  for (auto _ : state) {
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(p, d);
    state.PauseTiming();
    object_free(d);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WritePatcherDictionary)->Unit(benchmark::kMillisecond);

void BM_WritePatcherJsonText(benchmark::State &state) {
  t_object *p = loaded();
  check(state, p);
  for (auto _ : state) {
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(p, d);
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writedictionary(w, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    benchmark::DoNotOptimize(h);
    state.PauseTiming();
    object_free(w);
    object_free(d);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WritePatcherJsonText)->Unit(benchmark::kMillisecond);

}  // namespace
