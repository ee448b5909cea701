// A user preferences folder for a whole program run, for programs without the test framework
// (benchmarks, fuzz targets): XDG_CONFIG_HOME points at a fresh temporary folder, which is removed
// with everything in it when the program exits.
//
//   const char *home = yoltest::scratch_config_home();   // made on the first call
#ifndef YOL_TESTSUPPORT_SCRATCH_CONFIG_H
#define YOL_TESTSUPPORT_SCRATCH_CONFIG_H

#include <ftw.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace yoltest {

inline const char *scratch_config_home() {
  static char home[] = "/tmp/yolscratchconfig.XXXXXX";
  static const bool made = [] {
    if (!mkdtemp(home)) std::abort();
    setenv("XDG_CONFIG_HOME", home, 1);
    std::atexit([] {
      nftw(
          home, [](const char *p, const struct stat *, int, struct FTW *) { return std::remove(p); }, 8,
          FTW_DEPTH | FTW_PHYS);
    });
    return true;
  }();
  (void)made;
  return home;
}

}  // namespace yoltest

#endif
