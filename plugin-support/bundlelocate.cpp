// Bundle helpers: loading a framework of the system by name, the bundle that holds a piece of
// code, and the plug-in library locator (a support bundle of the program's maker, found through a
// location file at the root of the file system).
#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bundle_internal.h"

namespace {

const char *const k_system_frameworks = "/Library/Frameworks";
const char *const k_location_file = "/Hv9PlugInLibraryLocation.txt";
const char *const k_default_support = "/Library/Application Support/Hv9 Plug-in Support";

bool join(const char *folder, const char *name, char *buf) {
  int n = std::snprintf(buf, BUNDLE_PATH_MAX, "%s/%s", folder, name);
  return n >= 0 && n < BUNDLE_PATH_MAX;
}

}  // namespace

YOL_BEGIN_C

t_atom_long LoadFrameworkBundle(const char *frameworkname, t_bundleref *bundlePtr) {
  if (!bundlePtr) {
    std::fputs("MoreAssertQ failure: bundlePtr != nil\n", stderr);
    return BUNDLE_ERR_PARAM;
  }
  *bundlePtr = nullptr;
  char folder[BUNDLE_PATH_MAX];
  struct stat st;
  // The system's Frameworks folder is not made here when it is missing: on this platform it
  // would be a folder at the root of the file system.
  if (!bundle_systempath(k_system_frameworks, folder) || ::stat(folder, &st) != 0 || !S_ISDIR(st.st_mode))
    return BUNDLE_ERR_FNF;
  char path[BUNDLE_PATH_MAX];
  if (!frameworkname || !join(folder, frameworkname, path)) return BUNDLE_ERR_UNKNOWN;
  t_bundleref b = bundle_create(path);
  if (!b) return BUNDLE_ERR_UNKNOWN;
  if (bundle_loadexecutable(b) != YOL_ERR_NONE) {
    bundle_release(b);
    return BUNDLE_ERR_UNKNOWN;
  }
  *bundlePtr = b;
  return 0;
}

t_bundleref GetCurrentlyExecutingBundleOfFunction(const void *code) {
  Dl_info info;
  if (!code || ::dladdr(code, &info) == 0) return nullptr;
  char file[PATH_MAX];
  // The main program's image may be named as it was started (a relative name, or none).
  if (!info.dli_fname || !*info.dli_fname || !::realpath(info.dli_fname, file)) {
    ssize_t n = ::readlink("/proc/self/exe", file, sizeof file - 1);
    if (n <= 0) return nullptr;
    file[n] = 0;
  }
  char folder[BUNDLE_PATH_MAX];
  if (!bundle_folderofexecutable(file, folder)) return nullptr;
  return bundle_create(folder);
}

t_bundleref GetCurrentlyExecutingBundle(void) {
  return GetCurrentlyExecutingBundleOfFunction(reinterpret_cast<const void *>(&GetCurrentlyExecutingBundle));
}

t_atom_long pluginlib_getlocation(char *buf) {
  buf[0] = 0;
  char file[BUNDLE_PATH_MAX];
  if (!bundle_systempath(k_location_file, file)) return 0;
  FILE *f = std::fopen(file, "rb");
  if (!f) return 0;
  size_t n = std::fread(buf, 1, BUNDLE_PATH_MAX - 1, f);
  std::fclose(f);
  buf[n] = 0;
  if (char *lf = static_cast<char *>(std::memchr(buf, '\n', n))) *lf = 0;
  return 1;
}

t_bundleref pluginlib_find(const char *name) {
  if (!name) return nullptr;
  char folder[BUNDLE_PATH_MAX];
  bool from_file = pluginlib_getlocation(folder) != 0;
  if (!from_file && !bundle_systempath(k_default_support, folder)) return nullptr;
  for (;;) {
    char path[BUNDLE_PATH_MAX];
    if (join(folder, name, path)) {
      if (t_bundleref b = bundle_create(path)) return b;
    }
    if (!from_file) return nullptr;
    from_file = false;
    if (!bundle_systempath(k_default_support, folder)) return nullptr;
  }
}

YOL_END_C
