// The API framework binding: at start-up, hand the framework YolAPI the address of every
// exported kernel function through its setter "fset_" plus the name; at shutdown, release it.
// The binding takes addresses only: it calls no kernel service, so it can run before anything of
// the kernel is set up. Functions of subsystems not built yet are stubs that say so when called.
#include <atomic>
#include <cstring>

#include "bundle_internal.h"
#include "macho/machoglue_internal.h"
#include "yol/ext_machoglue.h"
#include "yol/ext_post.h"

namespace {

t_bundleref s_framework = nullptr;  // from machoglue_init to machoglue_close

std::atomic<bool> s_reported[MACHOGLUE_NAMES];  // stubs that have said so

typedef void (*t_setter)(void *);
typedef void (*t_abiset)(int);

template <typename T>
T as_function(void *p) {
  T f;
  static_assert(sizeof f == sizeof p, "function and data pointers differ in size");
  std::memcpy(&f, &p, sizeof f);
  return f;
}

void *as_address(t_machoglue_fn fn) {
  void *p;
  std::memcpy(&p, &fn, sizeof p);
  return p;
}

t_bundleref find_in(const char *folder, const char *name) {
  char path[BUNDLE_PATH_MAX];
  size_t fl = std::strlen(folder), nl = std::strlen(name);
  if (fl + 1 + nl >= sizeof path) return nullptr;
  std::memcpy(path, folder, fl);
  path[fl] = '/';
  std::memcpy(path + fl + 1, name, nl + 1);
  return bundle_create(path);
}

}  // namespace

YOL_BEGIN_C

t_bundleref machoglue_get(const char *name) {
  if (!name || !*name) return nullptr;
  char folder[BUNDLE_PATH_MAX];
  t_bundleref b = nullptr;
  if (bundle_getprivateframeworkspath(folder)) b = find_in(folder, name);
  if (!b && bundle_systempath("/Library/Frameworks", folder)) b = find_in(folder, name);
  return b;
}

void machoglue_bindrange(t_int32 first, t_int32 count) {
  if (!s_framework || !bundle_isloaded(s_framework)) return;
  for (t_int32 i = first; i < first + count && i < MACHOGLUE_ENTRIES; i++) {
    const t_machoglue_entry &e = machoglue_entries[i];
    void *setter = bundle_getfunctionpointer(s_framework, e.setter);
    if (setter) as_function<t_setter>(setter)(as_address(e.fn));
  }
}

void machoglue_init(void) {
  if (s_framework) return;  // bound already
  s_framework = machoglue_get("YolAPI.framework");
  if (!s_framework) return;
  if (bundle_loadexecutable(s_framework) != YOL_ERR_NONE) return;  // released at shutdown
  if (void *abi = bundle_getfunctionpointer(s_framework, "abi_set")) as_function<t_abiset>(abi)(1);
  for (t_int32 g = 0; g < MACHOGLUE_GROUPS; g++) machoglue_linkfns[g]();
}

void machoglue_close(void) {
  if (!s_framework) return;
  bundle_release(s_framework);  // unloads the executable first
  s_framework = nullptr;
}

void machoglue_reset(void) {
  machoglue_close();
  for (auto &r : s_reported) r.store(false, std::memory_order_relaxed);
}

t_bundleref machoglue_framework(void) { return s_framework; }

void machoglue_notimplemented(t_uint32 name) {
  if (name >= MACHOGLUE_NAMES) return;
  if (s_reported[name].exchange(true, std::memory_order_relaxed)) return;
  post("%s: not implemented", machoglue_names[name]);
}

t_machoglue_fn machoglue_kernelfunction(const char *name) {
  if (!name) return nullptr;
  for (const t_machoglue_entry &e : machoglue_entries)
    if (std::strcmp(machoglue_names[e.name], name) == 0) return e.fn;
  return nullptr;
}

YOL_END_C
