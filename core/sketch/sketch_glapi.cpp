// The table of the drawing object's GL calls: each entry starts as a call that opens the libraries,
// fills the table and makes the call it stands for.
#define YOL_SKETCH_GLAPI_TABLE 1
#include "sketch/sketch_glapi.h"

#include <dlfcn.h>

#include <type_traits>

#include "yol/ext_post.h"

namespace {

template <auto Entry, typename F>
struct Call;
template <auto Entry, typename R, typename... A>
struct Call<Entry, R (*)(A...)> {
  // The first call of any entry: the libraries are opened, then the entry's own call is made.
  static R open_then_call(A... a) {
    sketch_glapi_load();
    return (g_sketch_glapi.*Entry)(a...);
  }
  // What every entry does when the libraries could not be opened.
  static R nothing(A...) {
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

#define YOL_SKETCH_GLAPI_OPEN(name) &Call<&t_sketch_glapi::name, decltype(&::name)>::open_then_call,
#define YOL_SKETCH_GLAPI_NOTHING(name) table.name = &Call<&t_sketch_glapi::name, decltype(&::name)>::nothing;

int s_state = 0;  // 0 not tried yet, 1 open, -1 could not be opened
const char *s_mesa_name = YOL_SKETCH_OSMESA_LIBRARY;
const char *s_glu_name = YOL_SKETCH_GLU_LIBRARY;

// The entry's function from the library; false when it lacks it.
template <typename F>
bool find(void *lib, const char *name, F &out) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  return out != nullptr;
}

}  // namespace

t_sketch_glapi g_sketch_glapi = {YOL_SKETCH_GL_CALLS(YOL_SKETCH_GLAPI_OPEN) YOL_SKETCH_GLU_CALLS(YOL_SKETCH_GLAPI_OPEN)
                                     YOL_SKETCH_OSMESA_CALLS(YOL_SKETCH_GLAPI_OPEN)};

bool sketch_glapi_load(void) {
  if (s_state) return s_state > 0;
  // The off-screen library joins the global scope before GLU is opened, so GLU's own GL calls
  // (its matrix helpers) reach it and not the vendor-neutral GL that GLU names.
  void *mesa = dlopen(s_mesa_name, RTLD_NOW | RTLD_GLOBAL);
  void *glu = mesa ? dlopen(s_glu_name, RTLD_NOW | RTLD_GLOBAL) : nullptr;
  t_sketch_glapi table{};
  bool found = mesa && glu;
  const char *missing = nullptr;
#define YOL_SKETCH_GLAPI_FIND(lib, name) \
  if (found && !find(lib, #name, table.name)) found = false, missing = #name;
#define YOL_SKETCH_GLAPI_FIND_MESA(name) YOL_SKETCH_GLAPI_FIND(mesa, name)
#define YOL_SKETCH_GLAPI_FIND_GLU(name) YOL_SKETCH_GLAPI_FIND(glu, name)
  YOL_SKETCH_GL_CALLS(YOL_SKETCH_GLAPI_FIND_MESA)
  YOL_SKETCH_GLU_CALLS(YOL_SKETCH_GLAPI_FIND_GLU)
  YOL_SKETCH_OSMESA_CALLS(YOL_SKETCH_GLAPI_FIND_MESA)
  if (!found) {
    if (missing)
      error("sketch: the off-screen GL library lacks %s", missing);
    else
      error("sketch: the off-screen GL library cannot be opened: %s", dlerror());
    YOL_SKETCH_GL_CALLS(YOL_SKETCH_GLAPI_NOTHING)
    YOL_SKETCH_GLU_CALLS(YOL_SKETCH_GLAPI_NOTHING)
    YOL_SKETCH_OSMESA_CALLS(YOL_SKETCH_GLAPI_NOTHING)
    s_state = -1;
  } else {
    s_state = 1;
  }
  g_sketch_glapi = table;
  return s_state > 0;
}

void sketch_glapi_setlibraries(const char *mesa, const char *glu) {
  if (s_state) return;
  if (mesa) s_mesa_name = mesa;
  if (glu) s_glu_name = glu;
}
