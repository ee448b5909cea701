// The start-up sequence: every subsystem's set-up, once, in the order later steps rely on.
#include <unistd.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "app_internal.h"
#include "obj/class_internal.h"
#include "obj/kernel_init.h"
#include "sched/abort_internal.h"
#include "shell/defaults_internal.h"
#include "sysabout.h"
#include "yol/ext_appevents.h"
#include "yol/ext_bitwrap.h"
#include "yol/ext_boxcolor.h"
#include "yol/ext_collective.h"
#include "yol/ext_defaults.h"
#include "yol/ext_documents.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_filetype.h"
#include "yol/ext_fontinfo.h"
#include "yol/ext_fontmap.h"
#include "yol/ext_internals.h"
#include "yol/ext_itm.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_keyboard.h"
#include "yol/ext_loader.h"
#include "yol/ext_locate.h"
#include "yol/ext_machoglue.h"
#include "yol/ext_nametab.h"
#include "yol/ext_obj.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_prototype.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmidi.h"
#include "yol/ext_yolapp.h"
#include "yol/jclue.h"
#include "yol/jmenu_app.h"

namespace {

char s_appfilename[512];
char s_appname[256];
bool s_names_acquired = false;

void copy_text(char *dst, size_t size, const std::string &src) {
  std::snprintf(dst, size, "%s", src.c_str());
}

// The running program's file, as the system names it.
std::string executable_path() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = 0;
  return buf;
}

// Steps whose subsystem is not built yet: each keeps its place in the sequence.
void app_setup() {}             // the platform event handler

}  // namespace

YOL_BEGIN_C

void get_yolversion(void) {
  // The program carries no version text of its own: the default word stands (a standalone's mark
  // added, which the paths' set-up has found out).
  yolversion_set(yolapp_versionword(nullptr, g_yol_singleplay));
}

void sysinfo_copyappname(void) {
  // The bundle is the folder ".../name.app/Contents/MacOS/" that holds the program; outside a
  // bundle, the program's own file name stands for it.
  std::string exe = executable_path();
  std::string name = exe.substr(exe.find_last_of('/') + 1);
  std::string bundle = name;
  const std::string marker = ".app/Contents/MacOS/";
  size_t at = exe.rfind(marker);
  if (at != std::string::npos) {
    const size_t slash = exe.rfind('/', at);
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    bundle = exe.substr(start, at + 4 - start);  // "name.app"
  }
  copy_text(s_appfilename, sizeof s_appfilename, bundle);
  copy_text(s_appname, sizeof s_appname, name.empty() ? "Yol/Vrn" : name);
}

void sysinfo_acquire(void) {
  if (s_names_acquired) return;
  s_names_acquired = true;
  sysinfo_copyappname();
}

t_symbol *sysinfo_getappname(void) {
  t_symbol *s = gensym("__#appname#__");
  s->s_thing = reinterpret_cast<t_object *>(s_appname);
  return s;
}

void sysinfo_shutdown(void) {}

const char *sysinfo_appfilename(void) { return s_appfilename; }
const char *sysinfo_appname(void) { return s_appname; }

void startup_load(const char *foldername) {
  short folder = 0;
  if (path_sysnameinpath(foldername, &folder) != 0) return;
  t_folderstate *state = path_openfolder(folder);
  if (!state) return;
  char name[MAX_FILENAME_CHARS];
  t_int32 type = 0;
  while (path_foldernextfile(state, &type, name, 0)) {
    const t_fourcc t = static_cast<t_fourcc>(type);
    // Each file loads under the main thread's abort point: a loop in it is stopped and reported
    // as anywhere else, and the start-up goes on with the next file.
    if (t == YOL_FOURCC('T', 'E', 'X', 'T') || t == YOL_FOURCC('J', 'S', 'O', 'N') ||
        t == YOL_FOURCC('y', 'o', 'l', 'b')) {
      yol::sysexception_try(0, [&] { startupfile(name, folder, t); });
      sysabout_post("Patcher: %s", name);
    } else if (t == YOL_FOURCC('i', 'L', 'a', 'X') || t == YOL_FOURCC('i', 'L', 'a', 'F') ||
               t == YOL_FOURCC('?', '?', '?', '?')) {
      t_symbol *objectname = nullptr;
      nametab_objectname(name, &objectname);
      t_atom_long err = -1;
      yol::sysexception_try(0, [&] { err = external_load(name, folder, objectname); });
      if (err == 0)
        sysabout_post("External: %s", objectname->s_name);
      else
        sysabout_post("Error loading external %s", objectname->s_name);
    } else {
      sysabout_post("Unknown startup file: %s", name);
    }
  }
  path_closefolder(state);
}

void yol_startup(void) {
  // The bundle is found through the program's own file (the paths' set-up reads it again); the
  // system selector registration has no counterpart here.
  // The object defaults' categories are looked up once the search path's file-name cache exists
  // (defaults_startup, below), not class by class as the classes are registered.
  defaults_waitforcategories();
  machoglue_init();  // the plug-in API framework gets the kernel's functions
  plug_setoptions(1, 1, 0);
  sysinfo_acquire();
  // The kernel base: threads and critical regions, symbols and dispatch, heaps, object extensions,
  // the object maker, the message stack, file formats and paths, proxies, the scheduler's set-up,
  // character sets and the XML tree, deferral and the main thread's abort record, in the order
  // they depend on one another.
  kernel_init_base();
  yolapp_receiver_init();         // the application receiver object, bound to "yol"
  yolapp_setquithook(wind_quit);  // its "quit" tries to quit the program
  internals_init();  // the built-in object classes
  midiobjects_init();  // the MIDI objects' names
  sysinfo_getappname();
  get_yolversion();
  xpcoll_createtempfolder(nullptr);  // the collectives' set-up is in the kernel base
  fontinfo_init();
  fontmap_init();
  fileutils_init();  // the remembered dialog folders
  boxcolor_init();
  jpatcherlib_init();  // the patcher and user-interface classes
  preferences_startup();
  onecopy_init();
  key_initclass();  // the key and keyup objects
  keyup_initclass();
  startup_load("extensions");
  startup_load("init");
  path_buildcache();  // does nothing while the cache is off
  defaults_startup();
  sysmidi_installhooks();  // the scheduler's MIDI set-up starts the MIDI system
  sched_midiinit(1);
  sched_start();  // from here on logical time advances
  sysmenu_init();
  interface_init();
  prototype_init5();
  machoglue_cfmcheck();
  post_init();
  bitwrap_init();
  menubar_initclass();
  itm_initclass();
  single_open();
  path_setdefault(path_getapppath(), 0);
  kernel_init();  // the desktop's document handlers; a standalone's collective is loaded
  g_yol_sleep = 2;
  // The Clue window opens again when it was open as the program last quit.
  if (g_clue_startupwind)
    if (t_object *yol = gensym("yol")->s_thing) object_method(yol, gensym("showclue"));
  app_setup();
}

YOL_END_C
