// File types: the type of a suffix, the registered suffix of a name for a type list, and a file's
// type from its suffix and from its content.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/path_internal.h"
#include "yol/ext_filetype.h"
#include "yol/ext_symbol.h"

namespace {

// A temporary folder holding the two files that the benchmarks ask about. id stays 0 if the folder
// can't be made or turned into a path id.
struct Folder {
  std::string root;
  short id = 0;
  Folder() {
    path_init();
    fileformat_init();
    char tmpl[] = "/tmp/yolbenchtype.XXXXXX";
    if (!mkdtemp(tmpl)) return;
    char real[PATH_MAX];
    // Uses the path with symbolic links resolved, or the plain template path if that fails.
    root = realpath(tmpl, real) ? real : tmpl;
    put("song.yolpat", "{}");
    // The length is given because the bytes include zeros: built from the bare literal, the string
    // would stop after "MThd", 4 bytes instead of 8.
    put("song.xyz", std::string("MThd\0\0\0\x06", 8));
    t_fsref ref;
    if (fsref_fromnative(&ref, root.c_str()) == 0) id = path_fromfsref(&ref);
  }
  // The files go first, since rmdir only removes an empty directory.
  ~Folder() {
    std::remove((root + "/song.yolpat").c_str());
    std::remove((root + "/song.xyz").c_str());
    rmdir(root.c_str());
  }
  void put(const char *name, const std::string &bytes) {
    if (FILE *f = std::fopen((root + "/" + name).c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
};

// The first call also runs path_init and fileformat_init, which is why benchmarks that never use
// the folder itself still call it before their loops.
Folder &folder() {
  static Folder f;
  return f;
}

void BM_FiletypeSuffixToType(benchmark::State &state) {
  folder();
  t_symbol *s = gensym(".YOLHELP");  // the last row, matched ignoring case
  for (auto _ : state) benchmark::DoNotOptimize(fileformat_suffixtotype(s));
}
BENCHMARK(BM_FiletypeSuffixToType);

// The name is matched against a list of two types, and the suffix is written to a buffer of
// FILEFORMAT_SUFFIX_CHARS.
void BM_FiletypeTypeSuffix(benchmark::State &state) {
  folder();
  const t_fourcc types[] = {YOL_FOURCC('y', 'o', 'l', 'b'), YOL_FOURCC('J', 'S', 'O', 'N')};
  char suffix[FILEFORMAT_SUFFIX_CHARS];
  for (auto _ : state) {
    fileformat_typesuffix("song.yolpat", suffix, types, 2);
    benchmark::DoNotOptimize(suffix[0]);
  }
}
BENCHMARK(BM_FiletypeTypeSuffix);

void BM_FiletypeBySuffix(benchmark::State &state) {
  Folder &f = folder();
  t_fourcc type = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(fileformat_filetype("song.yolpat", f.id, &type, nullptr, 0, 1));
}
BENCHMARK(BM_FiletypeBySuffix);

// Differs from the run above only in the file asked for: song.xyz, whose content starts with the
// "MThd" header.
void BM_FiletypeSniffed(benchmark::State &state) {
  Folder &f = folder();
  t_fourcc type = 0;
  for (auto _ : state) benchmark::DoNotOptimize(fileformat_filetype("song.xyz", f.id, &type, nullptr, 0, 1));
}
BENCHMARK(BM_FiletypeSniffed);

}  // namespace
