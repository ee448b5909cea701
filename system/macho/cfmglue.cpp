// Old-format plug-in support: the start-up check of the old-format support libraries (with the
// alerts that offer to install or repair them), the old-format loading switch, the installer
// package, and function pointers of old-format code. Old-format code (PowerPC code fragments)
// cannot run on this platform: the check finds no support libraries, so it switches old-format
// loading off, and a function pointer is handed back as it is.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "bundle_internal.h"
#include "macho/cfmglue_internal.h"
#include "yol/ext_machoglue.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolweb.h"

YOL_BEGIN_C

// The switch is read by the loader, and the options-changed flag belongs to the preferences:
// should either of them define its flag, these weak definitions give way to theirs.
__attribute__((weak)) t_uint8 g_yol_nocfmload = 0;
t_uint8 g_yol_cfm_dontaskuseragain = 0;
__attribute__((weak)) t_uint8 g_yol_optionsdirty = 0;

YOL_END_C

namespace {

const char *const k_adaptor = "/Library/CFMSupport/YolCFMAdaptor.shlb";
const char *const k_pluglib = "/Library/CFMSupport/YolPlugLib.shlb";
const char *const k_package = "YolVrnCFMSupport.pkg";

bool exists(const char *path) {
  struct stat st;
  return ::stat(path, &st) == 0;
}

bool system_file_present(const char *fixedpath) {
  char path[BUNDLE_PATH_MAX];
  return bundle_systempath(fixedpath, path) && exists(path);
}

t_machoglue_openfn s_openfn = yolweb_desktopopen;

}  // namespace

YOL_BEGIN_C

void machoglue_setopenfn(t_machoglue_openfn fn) { s_openfn = fn ? fn : yolweb_desktopopen; }

void machoglue_disablecfmobjects(t_atom_long v) { g_yol_nocfmload = (t_uint8)(v & 0xff); }

void machoglue_userprefcfminstall(t_atom_long v) { g_yol_cfm_dontaskuseragain = (t_uint8)(v & 0xff); }

char *machoglue_findcfminstaller(void) {
  char resources[BUNDLE_PATH_MAX];
  std::string candidates[2];
  if (t_bundleref app = bundle_getmain()) {
    std::string folder = bundle_getpath(app);
    bundle_release(app);
    size_t slash = folder.rfind('/');
    candidates[0] =
        (slash == std::string::npos ? std::string(".") : folder.substr(0, slash)) + "/" + k_package;
  }
  if (bundle_getresourcespath(resources)) candidates[1] = std::string(resources) + "/" + k_package;
  for (const std::string &c : candidates) {
    if (c.empty() || c.size() >= BUNDLE_PATH_MAX || !exists(c.c_str())) continue;
    char *out = static_cast<char *>(sysmem_newptr((t_ptr_size)c.size() + 1));
    if (!out) return nullptr;
    std::memcpy(out, c.c_str(), c.size() + 1);
    return out;
  }
  return nullptr;
}

t_atom_long machoglue_launchcfminstaller(const char *location) {
  advise_explain("Please restart Yol after the installer completes",
                 "In order to use external objects from older Yol versions, you must restart Yol after "
                 "the support libraries are installed.",
                 "OK", nullptr, nullptr);
  t_atom_long r = location ? s_openfn(location) : BUNDLE_ERR_PARAM;
  if (r != 0) error("unable to install YolVrnCFMSupport.pkg, error %d", (int)r);
  return r;
}

void machoglue_cfmcheck(void) {
  bool adaptor = system_file_present(k_adaptor);
  bool pluglib = system_file_present(k_pluglib);
  if (adaptor && !pluglib) {
    g_yol_nocfmload = 0;
    return;
  }
  char *installer = machoglue_findcfminstaller();
  if (adaptor) {  // both present
    if (installer) {
      t_atom_long r = advise_explain("Support for external objects from older versions of Yol is broken.",
                                     "Choose Fix to reinstall the support libraries or Disable to prevent "
                                     "loading older external objects.",
                                     "Fix", "Disable", nullptr);
      if (r == 1) machoglue_launchcfminstaller(installer);
      g_yol_nocfmload = 1;
    }
  } else if (!installer || g_yol_cfm_dontaskuseragain) {
    g_yol_nocfmload = 1;
  } else {
    t_atom_long r = advise_explain(
        "Would you like to install support for objects from older versions of Yol?",
        "If you want to use external objects that have not been updated for Yol 4.6, you need to install "
        "support libraries.",
        "Install", "Don't Install", "Don't Ask Again");
    if (r == 1) machoglue_launchcfminstaller(installer);
    if (r == 3) g_yol_cfm_dontaskuseragain = 1;
    g_yol_nocfmload = 1;
    if (r == 3) g_yol_optionsdirty = 1;
  }
  if (installer) sysmem_freeptr(installer);
}

void *MachOFunctionPointerForCFMFunctionPointer(void *cfmfp) { return cfmfp; }

t_atom_long macho_fun(const void *code) {
  if (!code) return 0;
  uint32_t w[3];
  std::memcpy(w, code, sizeof w);
  if ((w[0] >> 16) == 0x3D80 && (w[1] >> 16) == 0x618C) return 1;
  if (w[0] == 0x60000000 && w[1] == 0x60000000 && w[2] == 0x60000000) return 1;
  return 0;
}

t_atom_long machoglue_load_adaptor(void) { return BUNDLE_ERR_FNF; }

t_atom_long path_getappexecspec(char *buf) {
  buf[0] = 0;
  t_bundleref app = bundle_getmain();
  if (!app) return BUNDLE_ERR_FNF;
  bundle_release(app);
  char exe[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0 || n >= BUNDLE_PATH_MAX) return BUNDLE_ERR_FNF;
  std::memcpy(buf, exe, (size_t)n);
  buf[n] = 0;
  return 0;
}

YOL_END_C
