// Paths: building a search list over a tree of 2,000 files in 200 folders, entering an existing
// folder's id, and converting a full name to the native form.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/path_internal.h"

namespace {

// 20 folders of 9 subfolders each (200 folders with the root's 20 and the 180 below them) and
// 10 files in each of the 200: 2,000 files.
struct Tree {
  // Stays empty when mkdtemp fails, which tells the destructor there is nothing to remove.
  std::string root;
  // Stays 0 unless the root folder was made and converted to a path id; the search benchmark tests
  // this before it runs.
  short id = 0;
  Tree() {
    path_init();
    char tmpl[] = "/tmp/yolbenchpath.XXXXXX";
    if (!mkdtemp(tmpl)) return;
    char real[PATH_MAX];
    // Symbolic links in the temporary folder's name are resolved first; the unresolved name serves
    // if that fails.
    root = realpath(tmpl, real) ? real : tmpl;
    for (int i = 0; i < 20; ++i) {
      std::string top = root + "/f" + std::to_string(i);
      mkdir(top.c_str(), 0755);
      files(top);
      for (int j = 0; j < 9; ++j) {
        std::string sub = top + "/s" + std::to_string(j);
        mkdir(sub.c_str(), 0755);
        files(sub);
      }
    }
    t_fsref ref;
    if (fsref_fromnative(&ref, root.c_str()) == 0) id = path_fromfsref(&ref);
  }
  static void files(const std::string &dir) {
    for (int k = 0; k < 10; ++k) {
      FILE *f = fopen((dir + "/file" + std::to_string(k) + ".txt").c_str(), "w");
      if (f) fclose(f);
    }
  }
  // FTW_DEPTH visits a folder after its contents, since remove() takes only empty folders;
  // FTW_PHYS keeps the walk from following links out of the tree.
  ~Tree() {
    if (!root.empty())
      nftw(root.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); }, 16,
           FTW_DEPTH | FTW_PHYS);
  }
};

// Built on the first call, outside the timed loops, then shared by the benchmarks that call it and
// deleted at program exit.
Tree &tree() {
  static Tree t;
  return t;
}

void BM_path_build_search_2000_files_200_folders(benchmark::State &state) {
  Tree &t = tree();
  if (!t.id) {
    state.SkipWithError("no fixture tree");
    return;
  }
  t_atom_long folders = 0;
  for (auto _ : state) {
    t_pathlink *list = nullptr;
    path_build(&list, t.id, 1);
    folders = path_listcount(list);
    // Freed inside the loop, so the time reported covers building, counting and freeing one list.
    path_freelist(&list);
  }
  state.counters["folders"] = (double)folders;
}
BENCHMARK(BM_path_build_search_2000_files_200_folders)->Unit(benchmark::kMicrosecond);

void BM_path_genpath_existing(benchmark::State &state) {
  Tree &t = tree();
  t_pathobject po;
  if (pathobject_frompath(&po, t.id) != 0) {
    state.SkipWithError("no fixture tree");
    return;
  }
  for (auto _ : state) {
    // Each pass starts from a copy without a path id, so an id stored by one call cannot shorten
    // the next.
    t_pathobject fresh = po;
    fresh.po_path = 0;
    benchmark::DoNotOptimize(pathobject_genpath(&fresh));
  }
}
BENCHMARK(BM_path_genpath_existing);

// Works on a fixed string and never calls tree(), so run alone it creates no files.
void BM_path_nameconform_to_native(benchmark::State &state) {
  char out[YOL_PATH_CHARS];
  for (auto _ : state) benchmark::DoNotOptimize(path_nameconform("Root:/home/user/patches/synth/voice.yolpat", out, 3, 3));
}
BENCHMARK(BM_path_nameconform_to_native);

}  // namespace
