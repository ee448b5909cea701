// The table of the ALSA driver's library calls, filled from the library when the driver first
// needs it.
#define YOL_ALSA_API_TABLE 1
#include "alsa/alsa_api.h"

#include <dlfcn.h>

#include "yol/ext_post.h"

namespace {

int s_state = 0;  // 0 not tried yet, 1 loaded, -1 could not be loaded
const char *s_library = YOL_ALSA_LIBRARY;
void *s_handle = nullptr;  // the library, while loaded

}  // namespace

t_alsa_api g_alsa_api = {};

bool alsa_api_load(void) {
  if (s_state) return s_state > 0;
  s_state = -1;
  void *lib = dlopen(s_library, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    error("alsa: the ALSA library cannot be opened: %s", dlerror());
    return false;
  }
  t_alsa_api table{};
#define YOL_ALSA_API_FIND(name)                                              \
  table.name = reinterpret_cast<decltype(table.name)>(dlsym(lib, #name));   \
  if (!table.name) {                                                         \
    error("alsa: the ALSA library %s lacks %s", s_library, #name);          \
    dlclose(lib);                                                            \
    return false;                                                            \
  }
  YOL_ALSA_CALLS(YOL_ALSA_API_FIND)
#undef YOL_ALSA_API_FIND
  g_alsa_api = table;
  s_handle = lib;
  s_state = 1;
  return true;
}

void alsa_api_setlibrary(const char *name) {
  g_alsa_api = {};
  if (s_handle) dlclose(s_handle);
  s_handle = nullptr;
  s_state = 0;
  s_library = name ? name : YOL_ALSA_LIBRARY;
}
