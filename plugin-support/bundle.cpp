// Bundle references on this platform: a folder, its executable and, once loaded, the shared
// object opened from it.
#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "bundle_internal.h"

// Turns a folder path into a heap-allocated reference, finds the executable inside it on first
// demand and opens that file with dlopen. bundle_create only checks that the folder exists;
// bundle_loadexecutable asks bundle_getexecutablepath for the file, and a non-null handle is what
// marks a reference as loaded for later symbol lookups. bundle_release unloads before it deletes.
// The calls about the main bundle start from main_path, which takes an override or cuts the path
// of the running executable. The path overrides are shared by the whole process under one mutex.
struct _yolbundle {
  std::string path;        // the folder, no trailing separator
  std::string executable;  // found on first use; empty when none
  bool searched = false;
  void *handle = nullptr;
};

namespace {

std::mutex s_paths_lock;
std::string s_system_root;  // empty: the real root
bool s_main_set = false;
std::string s_main_path;  // when set: the main bundle folder ("" for none)

bool is_dir(const std::string &p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string &p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool copy_out(const std::string &s, char *buf) {
  // The terminator needs a byte too: 511 characters still fit in the 512-byte buffer, 512 do not,
  // and then the caller gets an empty string.
  if (s.size() >= BUNDLE_PATH_MAX) {
    buf[0] = 0;
    return false;
  }
  std::memcpy(buf, s.c_str(), s.size() + 1);
  return true;
}

// The main bundle folder, or "" when the program runs from none.
std::string main_path() {
  {
    std::lock_guard<std::mutex> lock(s_paths_lock);
    // A separate flag is needed because an empty override is a valid answer (no bundle) and must
    // not fall through to the lookup below.
    if (s_main_set) return s_main_path;
  }
  char exe[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return std::string();
  exe[n] = 0;
  char folder[BUNDLE_PATH_MAX];
  if (!bundle_folderofexecutable(exe, folder)) return std::string();
  return folder;
}

}  // namespace

YOL_BEGIN_C

void bundle_setsystemroot(const char *root) {
  std::lock_guard<std::mutex> lock(s_paths_lock);
  // Trailing separators go because the fixed paths bring their own leading one: "/tmp/r/" is kept
  // as "/tmp/r", and "/" becomes empty, the real root.
  s_system_root = root ? root : "";
  while (!s_system_root.empty() && s_system_root.back() == '/') s_system_root.pop_back();
}

t_atom_long bundle_systempath(const char *fixedpath, char *buf) {
  std::string p;
  {
    std::lock_guard<std::mutex> lock(s_paths_lock);
    p = s_system_root;
  }
  p += fixedpath;
  return copy_out(p, buf) ? 1 : 0;
}

void bundle_setmainpath(const char *path) {
  std::lock_guard<std::mutex> lock(s_paths_lock);
  s_main_set = path != nullptr;
  s_main_path = path ? path : "";
}

t_atom_long bundle_folderofexecutable(const char *path, char *buf) {
  buf[0] = 0;
  if (!path) return 0;
  // The first path component that is exactly "Contents" (a folder merely ending in "Contents"
  // is not a bundle's Contents folder).
  const char *found = nullptr;
  for (const char *p = std::strstr(path, "/Contents"); p; p = std::strstr(p + 1, "/Contents")) {
    char after = p[9];
    if (after == '/' || after == 0) {
      found = p;
      break;
    }
  }
  // A match at the very start, as in "/Contents/MacOS/x", would leave an empty folder name, so it
  // counts as none.
  if (!found || found == path) return 0;
  size_t len = (size_t)(found - path);
  if (len >= BUNDLE_PATH_MAX) return 0;
  std::memcpy(buf, path, len);
  buf[len] = 0;
  return 1;
}

t_bundleref bundle_create(const char *path) {
  if (!path || !*path) return nullptr;
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (!is_dir(p)) return nullptr;
  t_bundleref b = new (std::nothrow) _yolbundle;
  if (!b) return nullptr;
  b->path = p;
  return b;
}

void bundle_release(t_bundleref b) {
  if (!b) return;
  bundle_unloadexecutable(b);
  delete b;
}

const char *bundle_getpath(t_bundleref b) { return b ? b->path.c_str() : nullptr; }

const char *bundle_getexecutablepath(t_bundleref b) {
  if (!b) return nullptr;
  if (!b->searched) {
    // Set before the search so that a failed one is remembered as well; a file added later is not
    // seen by this reference.
    b->searched = true;
    // For "/a/Name.framework" the name is "Name.framework" and the stem "Name", which gives
    // "libName.so.1". Without a separator rfind answers npos, and npos + 1 wraps to 0, so the
    // whole path is the name.
    std::string name = b->path.substr(b->path.rfind('/') + 1);
    std::string stem = name.substr(0, name.find('.'));
    if (stem.empty()) stem = name;
    const std::string candidates[] = {b->path + "/Contents/MacOS/" + stem, b->path + "/lib" + stem + ".so.1",
                                      b->path + "/lib" + stem + ".so", b->path + "/" + stem};
    for (const std::string &c : candidates) {
      if (is_file(c)) {
        b->executable = c;
        break;
      }
    }
  }
  return b->executable.empty() ? nullptr : b->executable.c_str();
}

t_yol_err bundle_loadexecutable(t_bundleref b) {
  if (!b) return BUNDLE_ERR_PARAM;
  if (b->handle) return YOL_ERR_NONE;
  const char *exe = bundle_getexecutablepath(b);
  if (!exe) return BUNDLE_ERR_UNKNOWN;
  b->handle = ::dlopen(exe, RTLD_NOW | RTLD_LOCAL);
  return b->handle ? (t_yol_err)YOL_ERR_NONE : (t_yol_err)BUNDLE_ERR_UNKNOWN;
}

void bundle_unloadexecutable(t_bundleref b) {
  if (b && b->handle) {
    ::dlclose(b->handle);
    // Cleared so that a second unload does nothing and a later load opens the file again.
    b->handle = nullptr;
  }
}

t_atom_long bundle_isloaded(t_bundleref b) { return b && b->handle ? 1 : 0; }

void *bundle_gethandle(t_bundleref b) { return b ? b->handle : nullptr; }

void *bundle_getfunctionpointer(t_bundleref b, const char *name) {
  if (!b || !b->handle || !name) return nullptr;
  return ::dlsym(b->handle, name);
}

t_bundleref bundle_getmain(void) {
  std::string p = main_path();
  return p.empty() ? nullptr : bundle_create(p.c_str());
}

t_atom_long bundle_getprivateframeworkspath(char *buf) {
  std::string p = main_path();
  if (p.empty()) {
    buf[0] = 0;
    return 0;
  }
  return copy_out(p + "/Contents/Frameworks", buf) ? 1 : 0;
}

t_atom_long bundle_getresourcespath(char *buf) {
  std::string p = main_path();
  if (p.empty()) {
    buf[0] = 0;
    return 0;
  }
  return copy_out(p + "/Contents/Resources", buf) ? 1 : 0;
}

YOL_END_C
