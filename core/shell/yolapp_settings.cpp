// Runtime settings of the application receiver object: setters that check a fixed bound and
// silently ignore values outside it, and get-messages that answer the object bound to a symbol.
#include "obj/appflags.h"
#include "obj/outlet_internal.h"
#include "sched/abort_internal.h"
#include "shell/yolapp_internal.h"
#include "timing/systimer_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_loader.h"
#include "yol/ext_locate.h"
#include "yol/ext_post.h"
#include "yol/ext_mess.h"
#include "yol/ext_object.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"

YOL_BEGIN_C

// The program's start-up may define the sleep setting itself (it sets it to 2 after the
// preferences are read); this one stands in until then. The same for the options-changed flag,
// which the plug-in support also knows.
t_int32 g_yol_sleep = 0;
__attribute__((weak)) t_uint8 g_yol_optionsdirty = 0;

t_uint8 g_yol_flush = 1;
t_uint8 g_yol_wantpreempt = 0;
short g_yol_defaultpatcherwidth = 600;
short g_yol_defaultpatcherheight = 400;
t_uint8 g_yol_autoboxedit_patching = 0;
t_uint8 g_yol_autoboxedit_presentation = 0;
t_uint8 g_yol_selecttextonclick_patching = 0;
t_uint8 g_yol_selecttextonclick_presentation = 0;
double g_yol_fixwidthratio = 1.0;
double g_yol_importfontscale = 1.0;
t_uint8 g_yol_notypeinfo = 0;
t_uint8 g_yol_macsmartquotes = 0;
t_uint8 g_yol_modpass = 0;
t_uint8 g_yol_nostatusitem = 0;
t_uint8 g_yol_bpatcher_popup = 0;

void yolapp_reply_long(t_symbol *receiver, t_atom_long value) {
  if (!receiver || !receiver->s_thing) return;
  t_atom a;
  atom_setlong(&a, value);
  typedmess(receiver->s_thing, gensym("int"), 1, &a);
}

void yolapp_reply_float(t_symbol *receiver, double value) {
  if (!receiver || !receiver->s_thing) return;
  t_atom a;
  atom_setfloat(&a, static_cast<float>(value));
  typedmess(receiver->s_thing, gensym("float"), 1, &a);
}

// A one-byte switch answered as the signed byte it is stored in.
static void reply_flag(t_symbol *receiver, t_uint8 value) {
  yolapp_reply_long(receiver, static_cast<t_int8>(value));
}

// A scheduler throttle: a value below 1 is ignored; the current one is what setting -1 reports.
static void set_throttle(void (*set)(t_atom_long, t_atom_long *), L v) {
  if (v >= 1) set(v, nullptr);
}
static void reply_throttle(void (*set)(t_atom_long, t_atom_long *), S *r) {
  t_atom_long v = 0;
  set(-1, &v);
  yolapp_reply_long(r, v);
}

// ---- Overdrive ----

// The option "overdrive" takes the value; its notifier switches the scheduler.
void *yol_preempt(Y *x, L on) {
  if (on && g_outlet_trace.tracing) return nullptr;
  object_attr_setchar(x, gensym("overdrive"), static_cast<char>(on & 0xff));
  return nullptr;
}

void *yol_checkpreempt(Y *, S *r) {
  reply_flag(r, g_yol_wantpreempt);
  return nullptr;
}

// ---- Timer, scheduler, refresh ----

void *yol_interval(Y *, double ms) {
  if (!(ms >= 1.0 && ms <= 20.0)) return nullptr;  // also refuses a value that is not a number
  systimer_setinterval(ms);
  g_yol_optionsdirty = 1;
  return nullptr;
}

void *yol_sendinterval(Y *, S *r) {
  yolapp_reply_float(r, systimer_getinterval());
  return nullptr;
}

void *yol_setsleep(Y *, L v) {
  if (v >= 0) g_yol_sleep = v;
  return nullptr;
}

void *yol_getsleep(Y *, S *r) {
  yolapp_reply_long(r, g_yol_sleep);
  return nullptr;
}

void *yol_seteventinterval(Y *x, L v) {
  if (v >= 1) object_attr_setlong(x, gensym("eventinterval"), v);
  return nullptr;
}

void *yol_geteventinterval(Y *x, S *r) {
  yolapp_reply_long(r, object_attr_getlong(x, gensym("eventinterval")));
  return nullptr;
}

void *yol_setslop(Y *, double v) {
  if (v >= 1.0) sched_setslop(v, nullptr);
  return nullptr;
}

void *yol_getslop(Y *, S *r) {
  double slop = 0;
  sched_setslop(-1.0, &slop);
  yolapp_reply_float(r, slop);
  return nullptr;
}

void *yol_setpollthrottle(Y *, L v) {
  set_throttle(sched_setpollthrottle, v);
  return nullptr;
}
void *yol_getpollthrottle(Y *, S *r) {
  reply_throttle(sched_setpollthrottle, r);
  return nullptr;
}

void *yol_setqueuethrottle(Y *, L v) {
  set_throttle(sched_setqueuethrottle, v);
  return nullptr;
}
void *yol_getqueuethrottle(Y *, S *r) {
  reply_throttle(sched_setqueuethrottle, r);
  return nullptr;
}

void *yol_refreshrate(Y *, double hz) {
  if (hz != 0.0) sysqelem_setflushinterval(1000.0 / hz);
  return nullptr;
}

void *yol_getrefreshrate(Y *, S *r) {
  const double ms = sysqelem_getflushinterval();
  yolapp_reply_float(r, ms == 0.0 ? 0.0 : 1000.0 / ms);
  return nullptr;
}

void *yol_enablerefresh(Y *, L v) {
  g_yol_flush = static_cast<t_uint8>(v & 0xff);
  return nullptr;
}
void *yol_getenablerefresh(Y *, S *r) {
  reply_flag(r, g_yol_flush);
  return nullptr;
}

// Every window refreshes its look, on the main thread.
void *yol_refresh(Y *x) {
  defer(x, yol_method(yol_refreshall_deferred), nullptr, 0, nullptr);
  return nullptr;
}

// ---- Platform and edition ----

// The message made of atoms[first] (a symbol) and what follows, sent to the receiver.
static void forward(t_object *to, L argc, t_atom *argv, L first) {
  if (argc <= first || atom_gettype(argv + first) != A_SYM) return;
  typedmess(to, atom_getsym(argv + first), argc - first - 1, argv + first + 1);
}

void *yol_system(Y *x, S *, L argc, t_atom *argv) {
  if (argc >= 2 && atom_gettype(argv) == A_SYM && atom_getsym(argv) == gensym("macintosh"))
    forward(&x->ob, argc, argv, 1);
  return nullptr;
}

void *yol_getsystem(Y *, S *r) {
  if (r && r->s_thing) typedmess(r->s_thing, gensym("macintosh"), 0, nullptr);
  return nullptr;
}

void *yol_runtime(Y *x, S *, L argc, t_atom *argv) {
  if (argc >= 2 && atom_gettype(argv) == A_LONG && atom_getlong(argv) != 0) forward(&x->ob, argc, argv, 1);
  return nullptr;
}

void *yol_getruntime(Y *, S *r) {
  yolapp_reply_long(r, 1);
  return nullptr;
}

void *yol_midi(Y *, S *, L argc, t_atom *argv) {
  if (t_object *midi = gensym("#SM")->s_thing) forward(midi, argc, argv, 0);
  return nullptr;
}

// The MIDI system answers these direct calls (its port listing and its setup window).
void *yol_midilist(Y *) {
  if (t_object *midi = gensym("#SM")->s_thing) object_method(midi, gensym("listinfo"));
  return nullptr;
}

void *yol_midisetup(Y *, S *, L, t_atom *) {
  if (t_object *midi = gensym("#SM")->s_thing) object_method(midi, gensym("setup"));
  return nullptr;
}

// ---- Editing and display switches ----

static t_uint8 low8(L v) { return static_cast<t_uint8>(v & 0xff); }
static t_uint8 nonzero(L v) { return v ? 1 : 0; }

void *yol_autoboxedit_patching(Y *, L v) {
  g_yol_autoboxedit_patching = low8(v);
  return nullptr;
}
void *yol_autoboxedit_presentation(Y *, L v) {
  g_yol_autoboxedit_presentation = low8(v);
  return nullptr;
}
void *yol_selecttextonclick_patching(Y *, L v) {
  g_yol_selecttextonclick_patching = low8(v);
  return nullptr;
}
void *yol_selecttextonclick_presentation(Y *, L v) {
  g_yol_selecttextonclick_presentation = low8(v);
  return nullptr;
}
void *yol_getautoboxedit_patching(Y *, S *r) {
  reply_flag(r, g_yol_autoboxedit_patching);
  return nullptr;
}
void *yol_getautoboxedit_presentation(Y *, S *r) {
  reply_flag(r, g_yol_autoboxedit_presentation);
  return nullptr;
}
void *yol_getselecttextonclick_patching(Y *, S *r) {
  reply_flag(r, g_yol_selecttextonclick_patching);
  return nullptr;
}
void *yol_getselecttextonclick_presentation(Y *, S *r) {
  reply_flag(r, g_yol_selecttextonclick_presentation);
  return nullptr;
}

void *yol_fixwidthratio(Y *, double v) {
  g_yol_fixwidthratio = v;
  return nullptr;
}
void *yol_getfixwidthratio(Y *, S *r) {
  yolapp_reply_float(r, g_yol_fixwidthratio);
  return nullptr;
}
void *yol_getimportfontscale(Y *, S *r) {
  yolapp_reply_float(r, g_yol_importfontscale);
  return nullptr;
}

void *yol_setdefaultpatcherwidth(Y *, L v) {
  if (v >= 101) g_yol_defaultpatcherwidth = static_cast<short>(v);
  return nullptr;
}
void *yol_getdefaultpatcherwidth(Y *, S *r) {
  yolapp_reply_long(r, g_yol_defaultpatcherwidth);
  return nullptr;
}
void *yol_setdefaultpatcherheight(Y *, L v) {
  if (v >= 101) g_yol_defaultpatcherheight = static_cast<short>(v);
  return nullptr;
}
void *yol_getdefaultpatcherheight(Y *, S *r) {
  yolapp_reply_long(r, g_yol_defaultpatcherheight);
  return nullptr;
}

void *yol_setmirrortoconsole(Y *, L v) {
  g_yol_mirrortoconsole = low8(v);
  return nullptr;
}
void *yol_getmirrortoconsole(Y *, S *r) {
  reply_flag(r, g_yol_mirrortoconsole);
  return nullptr;
}
void *yol_setdlgtofilepath(Y *, L v) {
  g_yol_setdlgtofilepath = low8(v);
  return nullptr;
}
void *yol_getsetdlgtofilepath(Y *, S *r) {
  reply_flag(r, g_yol_setdlgtofilepath);
  return nullptr;
}
void *yol_getenablepathcache(Y *, S *r) {
  reply_flag(r, g_yol_enablepathcache);
  return nullptr;
}

void *yol_notypeinfo(Y *, L v) {
  g_yol_notypeinfo = nonzero(v);
  return nullptr;
}
void *yol_macsmartquotes(Y *, L v) {
  g_yol_macsmartquotes = nonzero(v);
  return nullptr;
}
void *yol_modifiers(Y *, L v) {
  g_yol_modpass = nonzero(v);
  return nullptr;
}
void *yol_bpatcher(Y *, L v) {
  g_yol_bpatcher_popup = low8(v);
  return nullptr;
}
void *yol_yolinwmenu(Y *, L v) {
  g_yol_nostatusitem = v ? 0 : 1;
  return nullptr;
}

void *yol_optionsdirty(Y *) {
  g_yol_optionsdirty = 1;
  return nullptr;
}

// "resume": a stopped scheduler runs again.
void *yol_resume(Y *, S *, L, t_atom *) {
  sched_restart();
  return nullptr;
}

// "open", "jopen": the open dialog, then the chosen document.
void *yol_open(Y *, S *, L, t_atom *) {
  menuload();
  return nullptr;
}

// "yolwindow": the console window.
void *yol_yolwindow(Y *, S *, L, t_atom *) {
  post_shownew();
  return nullptr;
}

YOL_END_C
