// Set-up of the objects that act on patchers: thispatcher, pcontrol and pvar.
#include <mutex>

#include "control_internal.h"
#include "yol/ext_symbol.h"

YOL_BEGIN_C

t_object *control_currentpatcher(void) { return gensym("#P")->s_thing; }

// Installs thispatcher, pcontrol and pvar (once; safe to call again). After kernel_init_base.
void control_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    thispatcher_init();
    pcontrol_init();
    pvar_init();
  });
}

YOL_END_C
