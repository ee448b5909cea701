// Locating files: locatefile_extended of a name on a search path of 2,000 files (20 folders of
// 100), walking the folders and through the fast file-name cache; by full name and by a name
// without its suffix (found by substituting the type's suffix).
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/locate_internal.h"
#include "files/path_internal.h"

namespace {

constexpr t_fourcc kText = YOL_FOURCC('T', 'E', 'X', 'T');

// Each file name carries its folder's number and its own, so a name such as f19_k99.txt exists in
// one folder only and a search has a single right answer.
struct LocateTree {
  std::string root;
  std::vector<short> folders;
  LocateTree() {
    path_init();
    fileformat_init();
    char tmpl[] = "/tmp/yolbenchlocate.XXXXXX";
    if (!mkdtemp(tmpl)) return;
    char real[PATH_MAX];
    root = realpath(tmpl, real) ? real : tmpl;
    for (int i = 0; i < 20; ++i) {
      std::string dir = root + "/f" + std::to_string(i);
      mkdir(dir.c_str(), 0755);
      for (int k = 0; k < 100; ++k) {
        FILE *f = fopen((dir + "/f" + std::to_string(i) + "_k" + std::to_string(k) + ".txt").c_str(), "w");
        if (f) {
          fputs("text", f);
          fclose(f);
        }
      }
      t_fsref ref;
      // A folder that can't be converted is left out, so the size of this list tells run() whether
      // the tree is complete.
      if (fsref_fromnative(&ref, dir.c_str()) == 0) folders.push_back(path_fromfsref(&ref));
    }
  }
  ~LocateTree() {
    // root is empty when mkdtemp failed, and then there is nothing to delete. FTW_DEPTH visits a
    // folder's contents before the folder, so remove() finds it empty; FTW_PHYS keeps the walk
    // from following symbolic links.
    if (!root.empty())
      nftw(
          root.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); }, 16,
          FTW_DEPTH | FTW_PHYS);
  }
};

LocateTree &tree() {
  static LocateTree t;
  return t;
}

// Makes the tree's folders the whole search list (and the cache of it when asked) for one run.
struct SearchPath {
  t_pathlink *saved_search = nullptr;
  t_pathlink *saved_default = nullptr;
  // The order matters: the old cache is dropped, the two list heads are saved and cleared, the
  // tree's folders are added, and only then is the cache built, so that it covers just those
  // folders.
  explicit SearchPath(bool cached) {
    path_freecache();
    saved_search = g_path_pathlist_search;
    saved_default = g_path_pathlist_default;
    g_path_pathlist_search = nullptr;
    g_path_pathlist_default = nullptr;
    for (short id : tree().folders) path_addsearchpath(id, 0);
    if (cached) path_buildcache();
  }
  // Frees the temporary list while the global still points at it. Restoring the saved head first
  // would free the saved list instead.
  ~SearchPath() {
    path_freecache();
    path_freelist(&g_path_pathlist_search);
    g_path_pathlist_search = saved_search;
    g_path_pathlist_default = saved_default;
  }
};

// The tree() call in the first check also runs path_init on first use, before SearchPath touches
// the global lists. The name is copied into buf on each pass, so every search starts from the same
// text whatever the last call left there.
void run(benchmark::State &state, bool cached, const char *name, const t_fourcc *types, short count) {
  if (tree().folders.size() != 20) {
    state.SkipWithError("no fixture tree");
    return;
  }
  SearchPath sp(cached);
  int64_t found = 0;
  for (auto _ : state) {
    char buf[YOL_PATH_CHARS];
    snprintf(buf, sizeof buf, "%s", name);
    short path = 0;
    t_fourcc type = 0;
    found += locatefile_extended(buf, &path, &type, types, count) == 0 ? 1 : 0;
  }
  // Read while sp is alive, because its destructor frees the cache.
  state.counters["cached_names"] = (double)pathcache_fast_getsize(path_getcache());
  // Every pass must find the file: 999 finds in 1,000 passes report an error rather than a time.
  if (found != static_cast<int64_t>(state.iterations())) state.SkipWithError("not found");
}

void BM_locatefile_extended_fullname_walked(benchmark::State &state) {
  run(state, false, "f19_k99.txt", nullptr, 0);
}
void BM_locatefile_extended_fullname_cached(benchmark::State &state) {
  run(state, true, "f19_k99.txt", nullptr, 0);
}
// The name has no suffix, so the type list with its one entry, kText, is what leads to
// f19_k99.txt.
void BM_locatefile_extended_nosuffix_walked(benchmark::State &state) {
  run(state, false, "f19_k99", &kText, 1);
}
void BM_locatefile_extended_nosuffix_cached(benchmark::State &state) {
  run(state, true, "f19_k99", &kText, 1);
}
BENCHMARK(BM_locatefile_extended_fullname_walked);
BENCHMARK(BM_locatefile_extended_fullname_cached);
BENCHMARK(BM_locatefile_extended_nosuffix_walked);
BENCHMARK(BM_locatefile_extended_nosuffix_cached);

}  // namespace
