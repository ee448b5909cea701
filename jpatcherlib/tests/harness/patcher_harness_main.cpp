// patcher_harness [--ticks N] [--step MS] FILE [ARG ...]
//
// Loads the patcher file, delivers its loadbang, runs N main ticks (default 10) with the
// scheduler's time advanced by MS milliseconds (default 1) before each, frees the patcher and
// prints every console line ("name: text") to standard output. ARGs are the patcher's arguments
// (numbers or symbols), as an abstraction's box would give them. Exit status 0 when the file gave
// a patcher, 1 when it did not, 2 for a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "patcher_harness.h"
#include "yol/ext_symbol.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: patcher_harness [--ticks N] [--step MS] FILE [ARG ...]\n");
  return 2;
}

// A number when the whole text is one, else a symbol.
t_atom argument(const char *text) {
  t_atom a;
  char *end = nullptr;
  const t_atom_long n = std::strtol(text, &end, 10);
  if (*text && end && !*end) {
    atom_setlong(&a, static_cast<t_atom_long>(n));
    return a;
  }
  const double f = std::strtod(text, &end);
  if (*text && end && !*end) {
    atom_setfloat(&a, f);
    return a;
  }
  atom_setsym(&a, gensym(text));
  return a;
}

}  // namespace

int main(int argc, char **argv) {
  patcherharness::Options options;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    if (i + 1 >= argc) return usage();
    char *end = nullptr;
    if (std::strcmp(argv[i], "--ticks") == 0) {
      options.ticks = static_cast<int>(std::strtol(argv[++i], &end, 10));
    } else if (std::strcmp(argv[i], "--step") == 0) {
      options.step_ms = std::strtod(argv[++i], &end);
    } else {
      return usage();
    }
    if (!end || *end || options.ticks < 0 || options.step_ms < 0) return usage();
  }
  if (i >= argc) return usage();
  const std::string file = argv[i++];
  patcherharness::start(true);
  for (; i < argc; ++i) options.args.push_back(argument(argv[i]));
  const patcherharness::Result r = patcherharness::run(file, options);
  for (const std::string &line : r.lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return r.loaded ? 0 : 1;
}
