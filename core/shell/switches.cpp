// The global switches of the application and the check marks of their commands: overdrive, snap to
// grid with its notification of every patcher, the one-byte switches, probing, and the refresh of
// every window.
#include "obj/appflags.h"
#include "obj/outlet_internal.h"
#include "sched/abort_internal.h"
#include "shell/yolapp_internal.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_object.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_preferences.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"

// The menu model's check marks and the window list, present when the menus and the windows are
// linked in; without them a switch only changes its flag.
extern "C" {
t_atom_long jmenu_command_setstate(t_symbol *name, t_atom_long state) __attribute__((weak));
t_atom_long jmenu_command_invert(t_symbol *name, t_atom_long inverted) __attribute__((weak));
t_atom_long jwind_getcount(void) __attribute__((weak));
t_object *jwind_getat(t_atom_long index) __attribute__((weak));
}

namespace {

void check(const char *command, t_atom_long state) {
  if (jmenu_command_setstate) jmenu_command_setstate(gensym(command), static_cast<t_int16>(state));
}

// A one-byte switch: the low byte stored, its command's check mark set.
t_atom_long set_switch(t_uint8 &flag, const char *command, t_atom_long value) {
  flag = static_cast<t_uint8>(value & 0xff);
  check(command, value);
  return 0;
}

t_atom_long notify_snapchange(t_object *patcher, void *) {
  object_method(patcher, gensym("snaptogrid_notify"));
  return 0;
}

}  // namespace

YOL_BEGIN_C

t_int32 g_yol_snaptogrid = 0;
t_uint8 g_yol_usefinder = 1;
t_uint8 g_yol_extendedpreview = 0;

t_atom_long yol_overdrive(t_object *, t_atom_long on) {
  if (on && g_outlet_trace.tracing) return 0;  // no overdrive while tracing
  sched_preempt(static_cast<t_int8>(critical_overdrive()), static_cast<t_int16>(on));
  const auto v = static_cast<t_uint8>(on & 0xff);
  critical_setoverdrive(v);
  g_yol_wantpreempt = v;
  check("overdrive", on);
  return 0;
}

t_atom_long yol_snaptogrid(t_yolobject *, t_atom_long on) {
  if (on == g_yol_snaptogrid) return 0;
  g_yol_snaptogrid = static_cast<t_int32>(on);
  check("snaptogrid", on);
  patcher_eachdo(notify_snapchange, nullptr);
  return 0;
}

#define YOL_SWITCH(fn, flag, command) \
  t_atom_long fn(t_yolobject *, t_atom_long value) { return set_switch(flag, command, value); }
YOL_SWITCH(yol_allwindowsactive, g_yol_activelock, "allwindowsactive")
YOL_SWITCH(yol_newobjectlist, g_yol_usefinder, "newobjectlist")
YOL_SWITCH(yol_autofixwidth, g_yol_autowidth, "autofixwidth")
YOL_SWITCH(yol_segpatchcords, g_yol_straight, "segpatchcords")
YOL_SWITCH(yol_assistance, g_yol_assist, "assistance")
YOL_SWITCH(yol_floatdisplaycorrection, g_yol_floatcorrect, "floatdisplaycorrection")
YOL_SWITCH(yol_yolatstartup, g_yol_startupwind, "yolatstartup")
YOL_SWITCH(yol_helpinlockedpatchers, g_yol_helpinlocked, "helpinlockedpatchers")
YOL_SWITCH(yol_extendedfilepreview, g_yol_extendedpreview, "extendedfilepreview")
YOL_SWITCH(yol_savedialogshowsfilelocation, g_yol_setdlgtofilepath, "savedialogshowsfilelocation")
#undef YOL_SWITCH

void probe_enable(t_atom_long on) {
  if (jmenu_command_invert) jmenu_command_invert(gensym("probeenable"), on ? 1 : 0);
  g_yol_probe_enable = static_cast<t_uint8>(on & 0xff);
}

t_atom_long yol_probeenable(void) {
  probe_enable(1);
  return 0;
}

t_atom_long yol_probedisable(void) {
  probe_enable(0);
  return 0;
}

void yol_refreshall(void) {
  if (!jwind_getcount || !jwind_getat) return;
  for (t_atom_long i = jwind_getcount() - 1; i >= 0; --i)
    if (t_object *w = jwind_getat(i)) object_method(w, gensym("refresh"));
}

void *yol_refreshall_deferred(void *, t_symbol *, short, t_atom *) {
  yol_refreshall();
  return nullptr;
}

YOL_END_C
