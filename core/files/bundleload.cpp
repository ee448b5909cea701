// Plug-in bundle loading: a bundle name.ylo (a folder whose executable Contents/MacOS/name exports
// "main") is loaded, its "main" registers its classes between c_setup and c_install. A bundle that
// failed is marked and not tried again until the low-priority queue has run the clearing, so a
// patcher full of boxes naming one broken plug-in reports the failure once. What the dynamic
// loader writes to standard error during the load is captured and posted.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/loader_internal.h"
#include "files/sysfile_internal.h"
#include "obj/class_internal.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_locate.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Turns the file name of a plug-in into running code whose classes are registered. class_load
// finds the file for a class name; external_load offers it to the open collectives first and then
// takes the package route; external_bundleload does the work through a replaceable table of bundle
// services, whose default set is built on dlopen. A failed load leaves a mark under the full path
// that stops further tries until a deferred clearing. Standard error belongs to the whole process,
// so install_openredirect and install_closeredirect must bracket the load as a pair.
constexpr t_fourcc kILaX = YOL_FOURCC('i', 'L', 'a', 'X');
constexpr t_fourcc kILaF = YOL_FOURCC('i', 'L', 'a', 'F');
constexpr t_fourcc kAny = YOL_FOURCC('?', '?', '?', '?');
constexpr t_fourcc kJSON = YOL_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc kYolb = YOL_FOURCC('y', 'o', 'l', 'b');
constexpr t_fourcc kTEXT = YOL_FOURCC('T', 'E', 'X', 'T');

// ---- the default bundle services: dlopen on name.ylo/Contents/MacOS/name ----

struct Bundle {
  // Kept without trailing slashes, because default_load takes the text after the last slash as the
  // bundle's name.
  std::string folder;
  void *handle = nullptr;
};

// Bundles whose "main" ran: their code stays loaded for the life of the program.
std::vector<Bundle *> &kept_bundles() {
  // Allocated and never deleted, so the list outlasts the destruction of static objects at exit.
  static auto *v = new std::vector<Bundle *>;
  return *v;
}

void *default_create(const char *folder) {
  struct stat st;
  if (!folder || stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto *b = new Bundle;
  b->folder = folder;
  while (b->folder.size() > 1 && b->folder.back() == '/') b->folder.pop_back();
  return b;
}

// For /x/foo.ylo the leaf is foo.ylo, the cut at the last dot leaves foo, and the file opened is
// /x/foo.ylo/Contents/MacOS/foo. A bundle that already has a handle answers 0 without a second
// dlopen.
t_atom_long default_load(void *ref) {
  auto *b = static_cast<Bundle *>(ref);
  if (b->handle) return 0;
  std::string leaf = b->folder.substr(b->folder.rfind('/') + 1);
  const size_t dot = leaf.rfind('.');
  // A dot in first place does not start a suffix: cutting there would leave an empty name.
  if (dot != std::string::npos && dot > 0) leaf.resize(dot);
  const std::string exe = b->folder + "/Contents/MacOS/" + leaf;
  // Clears any earlier error, so that the text read after a failure belongs to this dlopen.
  dlerror();
  // RTLD_NOW makes missing symbols fail here, where the failure is reported, and not at some later
  // call. RTLD_LOCAL keeps one plug-in's symbols from answering for another's; "main" is looked up
  // through the handle.
  b->handle = dlopen(exe.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!b->handle) {
    // The platform's diagnostics go where the load's error capture collects them.
    const char *why = dlerror();
    std::fprintf(stderr, "%s\n", why ? why : "dlopen failed");
    return -1;
  }
  return 0;
}

void *default_function(void *ref, const char *name) {
  auto *b = static_cast<Bundle *>(ref);
  return b->handle ? dlsym(b->handle, name) : nullptr;
}

// Ends the caller's hold on ref either way. Kept, the record moves to kept_bundles with its handle
// open; otherwise the handle is closed and the record deleted. Once "main" has run the code must
// be kept, since registered classes hold pointers to functions inside it.
void default_release(void *ref, t_atom_long keeploaded) {
  auto *b = static_cast<Bundle *>(ref);
  if (!b) return;
  if (keeploaded) {
    kept_bundles().push_back(b);
    return;
  }
  if (b->handle) dlclose(b->handle);
  delete b;
}

const t_loader_bundleservices kDefaultServices = {default_create, default_load, default_function, default_release};
t_loader_bundleservices s_services = kDefaultServices;

// ---- state ----

t_hashtab *s_external_loadfailhash = nullptr;
// Empty while there is no capture file; otherwise the name mkstemp made, used again until
// install_postredirect removes the file.
char s_install_filepath[1024] = "";
bool s_install_active = false;
int s_stderr_save = -1;
const t_uint8 *s_nocfmload = nullptr;

void loadfail_clearcall(void *, t_symbol *, short, t_atom *) { external_loadfailclear(); }

}  // namespace

YOL_BEGIN_C

void loader_setbundleservices(const t_loader_bundleservices *services) {
  // The table is copied, so the caller's struct need not outlive the call; null puts the default
  // set back.
  s_services = services ? *services : kDefaultServices;
}

void loader_setnocfmflag(const t_uint8 *flag) { s_nocfmload = flag; }

// ---- load failures ----

void external_loadfailset(short path, const char *name) {
  char full[YOL_PATH_CHARS];
  if (!name || path_topathname(path, name, full) != 0) return;
  if (!s_external_loadfailhash) {
    s_external_loadfailhash = hashtab_new(0);
    if (!s_external_loadfailhash) return;
    hashtab_flags(s_external_loadfailhash, CONTAINER_FLAG_DATA);
  }
  // The key is the full path, so the same name in another folder is still tried. The value 1 is
  // only a mark and no object, hence the data flag set on the table above.
  hashtab_store(s_external_loadfailhash, gensym(full), reinterpret_cast<t_object *>(static_cast<t_ptr_int>(1)));
  // A clearing empties the whole table, so the first one to run also drops marks that were set
  // after it was queued.
  defer_low(nullptr, reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(loadfail_clearcall)), nullptr, 0,
            nullptr);
}

t_atom_long external_loadfailcheck(short path, const char *name) {
  char full[YOL_PATH_CHARS];
  if (!s_external_loadfailhash || !name || path_topathname(path, name, full) != 0) return 0;
  t_object *v = nullptr;
  return hashtab_lookup(s_external_loadfailhash, gensym(full), &v) == 0 ? 1 : 0;
}

void external_loadfailclear(void) {
  if (s_external_loadfailhash) hashtab_clear(s_external_loadfailhash);
}

// ---- capturing standard error ----

void install_openredirect(void) {
  // The file is made on first use. If any step of this function fails, standard error stays as it
  // was and the load goes on without a capture.
  if (!s_install_filepath[0]) {
    const char *dir = std::getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    std::snprintf(s_install_filepath, sizeof s_install_filepath, "%s/yolinstall.XXXXXX", dir);
    int fd = mkstemp(s_install_filepath);
    if (fd < 0) {
      s_install_filepath[0] = 0;
      return;
    }
    close(fd);
  }
  if (s_install_active) return;
  // Truncating drops what an earlier load left behind: external_bundleload posts and removes the
  // file only when the load itself fails.
  int fd = open(s_install_filepath, O_WRONLY | O_TRUNC | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // Text still buffered belongs to the old destination, so it goes out before descriptor 2
  // changes.
  std::fflush(stderr);
  s_stderr_save = dup(2);
  if (s_stderr_save < 0 || dup2(fd, 2) < 0) {
    if (s_stderr_save >= 0) close(s_stderr_save);
    s_stderr_save = -1;
    close(fd);
    return;
  }
  close(fd);
  s_install_active = true;
}

void install_closeredirect(void) {
  if (!s_install_active) return;
  // The load's own buffered text must reach the file before descriptor 2 goes back to the saved
  // one.
  std::fflush(stderr);
  dup2(s_stderr_save, 2);
  close(s_stderr_save);
  s_stderr_save = -1;
  s_install_active = false;
}

void install_postredirect(void) {
  if (!s_install_filepath[0]) return;
  FILE *f = std::fopen(s_install_filepath, "r");
  if (!f) return;
  char chunk[256];
  // Run this after install_closeredirect, when the text is complete. A line longer than 255
  // characters is posted in pieces, since that is what chunk holds beside its final NUL.
  while (std::fgets(chunk, sizeof chunk, f)) {
    if (!chunk[0]) continue;
    if (char *lf = std::strchr(chunk, '\n')) *lf = 0;
    post(" %s", chunk);
  }
  std::fclose(f);
  // With the name emptied as well, the next install_openredirect makes a fresh file.
  unlink(s_install_filepath);
  s_install_filepath[0] = 0;
}

void external_close(short) {
  // Resource files do not exist here: there is nothing to close.
}

// ---- loading ----

t_atom_long external_bundleload(void *mem, const char *name, const char *classname, short path) {
  if (!name) return -1;
  if (!classname) classname = name;
  if (mem) {
    error("can't load extern %s from memory", name);
    return -1;
  }
  if (external_loadfailcheck(path, name)) return -1;
  t_fsref ref;
  if (short err = path_tofsref(path, name, &ref)) return err;
  void *bundle = s_services.create ? s_services.create(ref.fs_path) : nullptr;
  if (!bundle) {
    error("%s: unable to create object bundle", classname);
    external_loadfailset(path, name);
    return -1;
  }
  install_openredirect();
  const t_atom_long loaderr = s_services.load ? s_services.load(bundle) : -1;
  install_closeredirect();
  if (loaderr != 0) {
    s_services.release(bundle, 0);
    error("%s: unable to load object bundle executable", classname);
    install_postredirect();
    external_loadfailset(path, name);
    return -1;
  }
  void *entry = s_services.function ? s_services.function(bundle, "main") : nullptr;
  if (!entry) {
    error("%s: unable to load extern, object has no 'main' function", classname);
    s_services.release(bundle, 0);
    external_loadfailset(path, name);
    return -1;
  }
  // A zeroed record lent to c_setup while "main" runs; it is freed only after c_install has
  // finished the registration.
  t_messlist *ctor = static_cast<t_messlist *>(sysmem_newptrclear(sizeof(t_messlist)));
  t_symbol *csym = gensym(classname);
  if (ctor) ctor->m_sym = csym;
  c_setup(ctor, csym, path, gensym(name));
  using mainfn = void (*)(void *);
  mainfn m;
  // The lookup gives an object pointer. Copying its bytes yields the function pointer without a
  // direct cast between the two kinds.
  std::memcpy(&m, &entry, sizeof m);
  m(bundle);
  c_install(nullptr);
  if (ctor) sysmem_freeptr(ctor);
  s_services.release(bundle, 1);
  return 0;
}

t_symbol *external_fragload(void *mem, const char *name, const char *classname, short path, t_atom_long) {
  if (!name) return nullptr;
  // Read through the pointer at each call, so the flag's owner can change it after
  // loader_setnocfmflag.
  if (s_nocfmload && *s_nocfmload) {
    char full[YOL_PATH_CHARS];
    const char *shown = name;
    if (path <= 0 && path_topathname(path, name, full) == 0) shown = full;
    error("%s: loading old CFM externals disabled", shown);
    return nullptr;
  }
  // Code fragments cannot be prepared on this platform: the fragment is missing.
  (void)mem;
  error("can't fragload %s (missing %s), err %d", classname ? classname : name, name, -1);
  return nullptr;
}

t_atom_long external_load(const char *name, short path, t_symbol *classname) {
  if (!name) return -1;
  t_loader_hooks hooks;
  loader_gethooks(&hooks);
  // Collectives come first. A nonzero answer, as for a path that is no open collective's volume
  // id, falls through to the file system.
  if (hooks.xpcoll_extload && hooks.xpcoll_extload(name, classname, path) == 0) return 0;
  const char *ctext = classname ? classname->s_name : name;
  char suffix[FILEFORMAT_SUFFIX_CHARS] = "";
  t_fourcc type = 0;
  if (fileformat_ispkg(name, path, suffix, &type)) {
    // The type or the .ylo suffix is enough to make a package a plug-in; another package answers
    // -1 without a message.
    if (type == kILaX || std::strcmp(suffix, ".ylo") == 0) return external_bundleload(nullptr, name, ctext, path);
    return -1;
  }
  // A plain file: it could hold an old fragment only in a resource fork, and there are none here.
  short refnum = 0;
  if (path_openresfile(name, path, &refnum, 1) == 0) external_close(refnum);
  error("%s: unknown external object type", name);
  return -1;
}

t_atom_long class_load(t_symbol *classname) {
  if (!classname) return 0;
  t_loader_hooks hooks;
  loader_gethooks(&hooks);
  char file[YOL_PATH_CHARS];
  if (!hooks.nametab_filename || !hooks.nametab_filename(file, classname))
    std::snprintf(file, sizeof file, "%s", classname->s_name);
  // Patcher types are searched for as well: when the file found for the name is a patcher, the
  // answer is 0 and no plug-in is loaded.
  const t_fourcc types[] = {kJSON, kYolb, kTEXT, kILaX, kILaF};
  short folder = 0;
  t_fourcc type = 0;
  if (locatefile_extended(file, &folder, &type, types, 5) != 0) return 0;
  if (type != kILaX && type != kILaF && type != kAny) return 0;
  t_symbol *objname = classname;
  // The object's name can differ from the file's. Without an entry for the file, the class name
  // asked for is used.
  if (hooks.nametab_objectname) {
    t_symbol *s = nullptr;
    if (hooks.nametab_objectname(file, &s) && s) objname = s;
  }
  return external_load(file, folder, objname) == 0 ? 1 : 0;
}

void *resource_install(const char *name) {
  char buf[YOL_PATH_CHARS];
  std::snprintf(buf, sizeof buf, "%s", name ? name : "");
  const t_fourcc types[] = {kILaX, kILaF};
  short folder = 0;
  t_fourcc type = 0;
  if (locatefile_extended(buf, &folder, &type, types, 2) != 0) {
    error("can't find %s to install", name ? name : "");
    return nullptr;
  }
  // No code fragments here: the fragment cannot be prepared.
  error("can't fragload %s, err %d", name ? name : "", -1);
  return nullptr;
}

void *force_install(void) {
  bug("force_install: no longer supported");
  return nullptr;
}

void Install(void) {}
void newobject_reset(void) {}

YOL_END_C
