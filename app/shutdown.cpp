// Quit and shutdown: every road to a quit ends in wind_quit; the shutdown saves and releases in a
// fixed order and ends the process.
#include <unistd.h>

#include <cstdio>

#include "obj/selectorcall.h"
#include "app_internal.h"
#include "files/sysfile_internal.h"
#include "obj/class_internal.h"
#include "obj/console.h"
#include "obj/obex_internal.h"
#include "obj/outlet_internal.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_bitwrap.h"
#include "yol/ext_class.h"
#include "yol/ext_collective.h"
#include "yol/ext_defaults.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_machoglue.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_qelem.h"
#include "yol/ext_recent.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"
#include "yol/jclipboard.h"
#include "yol/jfontpanel.h"
#include "yol/jswatches.h"
#include "yol/jwind.h"

namespace {

bool s_in_quit = false;  // a second request while wind_quit runs is ignored
t_int16 s_native_loops = 0;
int s_exit_status = 0;

t_object *receiver() { return reinterpret_cast<t_object *>(yolapp_receiver()); }

// Looks up a class method of the window class; null when the class or the method is missing.
method window_method(const char *name) {
  t_class *c = class_findbyname(gensym("nobox"), gensym("jwind"));
  return c ? class_method(c, gensym(name)) : nullptr;
}

// Shutdown steps whose subsystem is not built yet keep their place.
void path_saveprefpaths() {}  // nothing to save

// The clipboard's copy of its text in memory (the system clipboard keeps its own).
void unload_scrap() { jclipboard_freememory(); }

}  // namespace

YOL_BEGIN_C

t_uint8 g_yol_quit = 0;

void wind_quit(void) {
  if (s_in_quit) return;
  struct Guard {
    Guard() { s_in_quit = true; }
    ~Guard() { s_in_quit = false; }
  } guard;
  if (g_outlet_trace.intraceloop) {
    advise_explain("Quitting is not possible now", "Before you can quit, you need to finish debugging", "OK",
                   nullptr, nullptr);
    return;
  }
  t_object *yol = receiver();
  if (yol) object_attr_setlong(yol, gensym("quitting"), 1);
  if (method closeall = window_method("closeall")) {
    if (selector_call<void *(*)(void *)>(closeall, nullptr)) {
      if (yol) object_attr_setlong(yol, gensym("quitting"), 0);
      return;  // a window refused: the quit is abandoned
    }
  }
  g_yol_quit = 1;
  if (t_object *app = gensym("yolapplication")->s_thing) object_method(app, gensym("quit"), (void *)1);
}

t_atom_long wind_allclean(void) {
  method iterate = window_method("iterate");
  if (!iterate) return 0;
  return static_cast<t_atom_long>(
      reinterpret_cast<t_ptr_int>(selector_call<void *(*)(void *, void *, void *)>(
          iterate, nullptr, reinterpret_cast<void *>(wind_clean), nullptr)));
}

// The program's main loop is the toolkit's: nothing starts a native loop.
void app_run(void) { ++s_native_loops; }

void app_quit(t_atom_long force) {
  if ((force || s_native_loops > 1) && s_native_loops > 0) --s_native_loops;
}

t_int16 app_nativeloops(void) { return s_native_loops; }

void yol_shutdown_steps(void) {
  obex_shutdown();
  preferences_shutdown();
  defaults_shutdown();
  swatches_shutdown();  // the colour swatches, when they changed
  fontpanel_shutdown();  // the recent and favourite fonts, when they changed
  fileutils_saveprefs();
  path_saveprefpaths();
  recent_save();
  sched_close();  // from here on logical time stands still
  jwind_close_temporaries();
  path_deletetempfiles();
  quittask_exec();
  sysinfo_shutdown();
  xpcoll_close();
  bitwrap_quit();
  unload_scrap();
  machoglue_close();
}

void yol_shutdown(void) {
  yol_shutdown_steps();
  // Everything posted reaches the terminal; the toolkit's own clean-up does not run.
  console_flush();
  std::fflush(nullptr);
  _exit(s_exit_status);
}

void yol_setexitstatus(t_atom_long status) { s_exit_status = static_cast<int>(status); }

void app_quitlater(t_atom_long status) {
  yol_setexitstatus(status);
  defer_low(receiver(), yol_method(+[](void *, t_symbol *, short, t_atom *) -> void * {
              wind_quit();
              return nullptr;
            }),
            nullptr, 0, nullptr);
}

YOL_END_C
