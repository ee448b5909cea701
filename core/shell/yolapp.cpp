// The application receiver object: its class, the single instance bound to "yol", the quit hook,
// the version word and the main-tick counter.
#include <cstddef>
#include <cstdio>

#include "obj/class_internal.h"
#include "obj/mess_internal.h"
#include "shell/yolapp_internal.h"
#include "yol/ext_appcommands.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_object.h"
#include "yol/ext_preferences.h"
#include "yol/ext_qelem.h"
#include "yol/ext_recent.h"
#include "yol/ext_register.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"
#include "yol/ext_systhread.h"

namespace {

t_class *s_class = nullptr;
t_yolobject *s_instance = nullptr;
t_yolapp_quithook s_quithook = nullptr;

// The messages that generated reference pages show.
const char *const kDocumented[] = {
    "debug", "size", "preempt", "checkpreempt", "pupdate", "quit", "clean", "interval", "sendinterval",
    "hidemenubar", "showmenubar", "yolinwmenu", "paths", "externs", "refresh", "sendapppath", "setsleep",
    "getsleep", "seteventinterval", "geteventinterval", "setslop", "getslop", "setpollthrottle",
    "getpollthrottle", "setqueuethrottle", "getqueuethrottle", "objectfile", "fileformat", "midi", "system",
    "getsystem", "runtime", "getruntime", "notypeinfo", "launchbrowser", "htmlref", "refreshrate",
    "getrefreshrate", "enablerefresh", "getenablerefresh", "setdefaultpatcherwidth", "getdefaultpatcherwidth",
    "setdefaultpatcherheight", "getdefaultpatcherheight", "hidecursor", "showcursor", "openfile", "closefile",
    "buildcollective", "fixwidthratio", "getfixwidthratio", "enablepathcache", "getenablepathcache"};

void set_undocumented(t_class *c, const char *selector, t_atom_long value) {
  auto *methods = static_cast<t_hashtab *>(class_extra_lookup(c, gensym("methods")));
  t_object *mo = nullptr;
  t_atom a;
  atom_setlong(&a, value);
  if (methods && hashtab_lookup(methods, gensym(selector), &mo) == 0 && mo)
    object_addattr_atoms(mo, "undocumented", gensym("long"), 0, 1, &a);
}

void document(t_class *c, const char *selector) { set_undocumented(c, selector, 0); }

// The font panel's colour: four doubles at the attribute's field; a missing alpha becomes 1.
t_yol_err yol_attr_setfontcolor(t_yolobject *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 3 || !argv) return 0;
  for (int i = 0; i < 3; ++i) x->fontpanelfontcolor[i] = atom_getfloat(argv + i);
  x->fontpanelfontcolor[3] = argc > 3 ? atom_getfloat(argv + 3) : 1.0;
  return 0;
}

// One own attribute: at its field, with its declared default and kept out of the inspector.
void add_attr(t_class *c, t_object *attr, const char *name, const char *type, const char *deflt) {
  class_addattr(c, attr);
  if (deflt) class_attr_addattr_parse(c, name, "default", gensym(type), 0, deflt);
  class_attr_addattr_parse(c, name, "invisible", gensym("long"), 0, "1");
}

void add_attributes(t_class *c) {
  const t_atom_long locked = ATTR_SET_OPAQUE_USER;
  add_attr(c,
           attr_offset_new("activewindow", gensym("object"), locked, nullptr,
                           yol_method(yol_attr_setactivewindow), offsetof(t_yolobject, activewindow)),
           "activewindow", "object", nullptr);
  add_attr(c,
           attr_offset_new("fontpanelfontname", gensym("symbol"), locked, nullptr, nullptr,
                           offsetof(t_yolobject, fontpanelfontname)),
           "fontpanelfontname", "symbol", "Arial");
  add_attr(c,
           attr_offset_new("fontpanelfontsize", gensym("float32"), locked, nullptr, nullptr,
                           offsetof(t_yolobject, fontpanelfontsize)),
           "fontpanelfontsize", "float32", "12");
  add_attr(c,
           attr_offset_new("fontpanelfontface", gensym("char"), locked, nullptr, nullptr,
                           offsetof(t_yolobject, fontpanelfontface)),
           "fontpanelfontface", "char", "0");
  add_attr(c,
           attr_offset_array_new("fontpanelfontcolor", gensym("float64"), 4, locked, nullptr,
                                 yol_method(yol_attr_setfontcolor), 0,
                                 offsetof(t_yolobject, fontpanelfontcolor)),
           "fontpanelfontcolor", "float64", "0. 0. 0. 1.");
  class_attr_addattr_parse(c, "fontpanelfontcolor", "paint", gensym("long"), 0, "1");
  add_attr(c, attr_offset_new("quitting", gensym("long"), locked, nullptr, nullptr, offsetof(t_yolobject, quitting)),
           "quitting", "long", "0");
  add_attr(c, attr_offset_new("eventinterval", gensym("long"), 0, nullptr, nullptr, offsetof(t_yolobject, eventinterval)),
           "eventinterval", "long", nullptr);
}

#define M(fn, sel, ...) class_addmethod(c, yol_method(fn), sel __VA_OPT__(, ) __VA_ARGS__, 0)

// The messages whose work is in this module or elsewhere in the kernel.
void add_methods(t_class *c) {
  // lifecycle and diagnostics
  M(yol_quit, "quit", A_GIMME);
  M(yol_quitnow, "quitnow", A_GIMME);
  M(yol_clean, "clean");
  M(yol_debug, "debug", A_DEFLONG);
  M(yol_size, "size");
  M(yol_counter, "counter");
  M(yol_reset, "reset");
  M(yol_set, "set", A_FLOAT);
  M(yol_goto, "goto", A_LONG, A_LONG, A_LONG);
  M(yol_printsymvalue, "printsymvalue", A_SYM);
  M(yol_takedump, "takedump");
  M(yol_printqueue, "printqueue");
  M(yol_within_freeobject, "within_freeobject", A_CANT);
  M(yol_setcontext, "setcontext", A_LONG);
  M(yol_usecontext, "usecontext", A_LONG);
  M(yol_test2floats, "test2floats", A_FLOAT, A_FLOAT);
  M(yol_test3floats, "test3floats", A_FLOAT, A_FLOAT, A_FLOAT);
  M(yol_test4floats, "test4floats", A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT);
  M(yol_test5floats, "test5floats", A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT);
  M(yol_testdialog, "testdialog", A_SYM, A_SYM);
  M(yol_portenforce, "portenforce", A_LONG);
  // scheduler, timing and runtime queries
  M(yol_preempt, "preempt", A_LONG);
  M(yol_checkpreempt, "checkpreempt", A_SYM);
  M(yol_interval, "interval", A_FLOAT);
  M(yol_sendinterval, "sendinterval", A_SYM);
  M(yol_setsleep, "setsleep", A_LONG);
  M(yol_getsleep, "getsleep", A_SYM);
  M(yol_seteventinterval, "seteventinterval", A_LONG);
  M(yol_geteventinterval, "geteventinterval", A_SYM);
  M(yol_setslop, "setslop", A_FLOAT);
  M(yol_getslop, "getslop", A_SYM);
  M(yol_setpollthrottle, "setpollthrottle", A_LONG);
  M(yol_getpollthrottle, "getpollthrottle", A_SYM);
  M(yol_setqueuethrottle, "setqueuethrottle", A_LONG);
  M(yol_getqueuethrottle, "getqueuethrottle", A_SYM);
  M(yol_refreshrate, "refreshrate", A_FLOAT);
  M(yol_getrefreshrate, "getrefreshrate", A_SYM);
  M(yol_enablerefresh, "enablerefresh", A_LONG);
  M(yol_getenablerefresh, "getenablerefresh", A_SYM);
  M(yol_refresh, "refresh");
  M(yol_system, "system", A_GIMME);
  M(yol_getsystem, "getsystem", A_SYM);
  M(yol_runtime, "runtime", A_GIMME);
  M(yol_getruntime, "getruntime", A_SYM);
  M(yol_midi, "midi", A_GIMME);
  M(yol_midilist, "midilist");
  M(yol_midisetup, "midisetup", A_GIMME);
  // editing, display and file settings
  M(yol_autoboxedit_patching, "autoboxedit", A_LONG);
  M(yol_autoboxedit_patching, "autoboxedit_patching", A_LONG);
  M(yol_autoboxedit_presentation, "autoboxedit_presentation", A_LONG);
  M(yol_selecttextonclick_patching, "selecttextonclick_patching", A_LONG);
  M(yol_selecttextonclick_presentation, "selecttextonclick_presentation", A_LONG);
  M(yol_getautoboxedit_patching, "getautoboxedit", A_SYM);
  M(yol_getautoboxedit_patching, "getautoboxedit_patching", A_SYM);
  M(yol_getautoboxedit_presentation, "getautoboxedit_presentation", A_SYM);
  M(yol_getselecttextonclick_patching, "getselecttextonclick_patching", A_SYM);
  M(yol_getselecttextonclick_presentation, "getselecttextonclick_presentation", A_SYM);
  M(yol_fixwidthratio, "fixwidthratio", A_FLOAT);
  M(yol_getfixwidthratio, "getfixwidthratio", A_SYM);
  M(yol_getimportfontscale, "getimportfontscale", A_SYM);
  M(yol_setdefaultpatcherwidth, "setdefaultpatcherwidth", A_LONG);
  M(yol_getdefaultpatcherwidth, "getdefaultpatcherwidth", A_SYM);
  M(yol_setdefaultpatcherheight, "setdefaultpatcherheight", A_LONG);
  M(yol_getdefaultpatcherheight, "getdefaultpatcherheight", A_SYM);
  M(yol_setmirrortoconsole, "setmirrortoconsole", A_LONG);
  M(yol_getmirrortoconsole, "getmirrortoconsole", A_SYM);
  M(yol_setdlgtofilepath, "setdlgtofilepath", A_LONG);
  M(yol_getsetdlgtofilepath, "getsetdlgtofilepath", A_SYM);
  M(yol_getenablepathcache, "getenablepathcache", A_SYM);
  M(yol_notypeinfo, "notypeinfo", A_LONG);
  M(yol_macsmartquotes, "macsmartquotes", A_LONG);
  M(yol_modifiers, "modifiers", A_LONG);
  M(yol_bpatcher, "bpatcher", A_LONG);
  M(yol_yolinwmenu, "yolinwmenu", A_LONG);
  M(yol_optionsdirty, "optionsdirty");
  // screen and cursor
  M(yol_hidecursor, "hidecursor");
  M(yol_showcursor, "showcursor");
  M(yol_movecursor, "movecursor", A_DEFLONG, A_DEFLONG);
  M(yol_pupdate, "pupdate", A_LONG, A_LONG);
  // files, paths, formats and plug-ins
  M(yol_openfile, "openfile", A_SYM, A_SYM);
  M(yol_openfilefront, "openfilefront", A_SYM, A_SYM);
  M(yol_closefile, "closefile", A_SYM);
  M(yol_tinge, "tinge", A_GIMME);
  M(yol_showtinge, "showtinge", A_GIMME);
  M(yol_notify, "notify", A_CANT);
  M(yol_paths, "paths");
  M(yol_externs, "externs");
  M(yol_setsearchpath, "setsearchpath", A_GIMME);
  M(yol_setsearchpath, "setsearchpath_nonrecursive", A_GIMME);
  M(yol_sethelppath, "sethelppath", A_DEFSYM);
  M(yol_sendapppath, "sendapppath", A_SYM);
  M(yol_pathtest, "pathtest", A_DEFSYM, A_DEFLONG);
  M(yol_setdialogpath, "setdialogpath", A_SYM, A_SYM);
  M(yol_fileformat, "fileformat", A_GIMME);
  M(yol_definesniffer, "definesniffer", A_GIMME);
  M(yol_formats, "formats");
  M(yol_definekind, "definekind", A_GIMME);
  M(yol_dumpkinds, "dumpkinds");
  M(yol_oblist, "oblist", A_SYM, A_SYM, A_DEFSYM);
  M(yol_findertest, "findertest");
  M(yol_dumpxpcolls, "dumpxpcolls", A_LONG);
  M(yol_userprefcfminstall, "userprefcfminstall", A_LONG);
  M(yol_disablecfmobjects, "disablecfmobjects", A_LONG);
  // switches, box colours and recent files
  M(yol_newobjectlist, "newobjectlist", A_LONG);
  M(yol_snaptogrid, "snaptogrid", A_LONG);
  M(yol_boxcolor, "boxcolor", A_LONG, A_LONG, A_LONG, A_LONG, A_LONG);
  M(yol_getboxcolor, "getboxcolor", A_LONG, A_SYM);
  M(yol_recentfile, "recentfile", A_SYM, A_SYM, A_DEFLONG);
  M(yol_openrecent, "openrecent", A_GIMME);
  M(yol_listrecent, "listrecent", A_CANT);
  // menu commands with work in the kernel
  M(yol_resume, "resume", A_GIMME);
  M(yol_open, "open", A_GIMME);
  M(yol_open, "jopen", A_GIMME);
  M(yol_yolwindow, "yolwindow", A_GIMME);
  // other messages of this module
  M(yol_definejargon, "definejargon", A_GIMME);
  M(yol_jargon, "jargon", A_GIMME);
  M(yol_killjargon, "killjargon");
  M(yol_makeamp, "makeamp", A_GIMME);
  M(yol_getpattr_separator, "getpattr_separator", A_CANT);
}

#undef M

}  // namespace

YOL_BEGIN_C

t_class *yol_initclass(void) {
  if (s_class) return s_class;
  t_class *c = class_new("yol", yol_method(yol_new), nullptr, sizeof(t_yolobject), nullptr, A_CANT, 0);
  if (!c) return nullptr;
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_yolobject, obex)));
  // Every method added while the sticky attribute is installed is left out of reference pages.
  class_sticky(c, gensym("sticky_method"), gensym("undocumented"),
               attribute_new_parse("undocumented", gensym("long"), 0, "1"));
  add_methods(c);
  yolapp_addcommands(c);
  yolapp_addpending(c);
  yolapp_addnoeffect(c);
  for (const char *sel : kDocumented) document(c, sel);
  set_undocumented(c, "makeamp", 1);
  set_undocumented(c, "refgen", 1);
  set_undocumented(c, "ref_generate", 1);
  class_sticky_clear(c, gensym("sticky_method"), gensym("undocumented"));
  class_addmethod(c, yol_method(yol_dspstatus), "dspstatus", A_GIMME, 0);
  add_attributes(c);
  preferences_yolclass(c);
  class_register(CLASS_NOBOX, c);
  s_class = c;
  return c;
}

t_yolobject *yol_new(void) {
  if (!s_class) return nullptr;
  auto *x = static_cast<t_yolobject *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->eventinterval = 2;
  x->activewindow = nullptr;
  return x;
}

void yolapp_receiver_init(void) {
  if (s_instance) return;
  if (!yol_initclass()) return;
  t_yolobject *x = yol_new();
  if (!x) return;
  s_instance = x;
  gensym("yol")->s_thing = &x->ob;
  object_register(CLASS_NOBOX, symbol_unique(), x);
  gensym("g_yol_newest")->s_thing = reinterpret_cast<t_object *>(&g_yol_newest);
  preferences_defaults();
  recent_init();
  retired_init();
}

t_atom_long yolapp_defer_to_main(t_yolobject *x, method fn, const char *selector, t_atom_long argc,
                                 t_atom *argv) {
  if (systhread_ismainthread()) return 0;
  defer_low(x, fn, gensym(selector), static_cast<short>(argc), argv);
  return 1;
}

t_atom_long m_obj_init(void) {
  yolapp_receiver_init();
  return 0;
}

t_yolobject *yolapp_receiver(void) { return s_instance; }

t_int32 serialno(void) { return static_cast<t_int32>(yol_serialno()); }

t_yol_err yol_attr_setactivewindow(t_yolobject *x, t_object *, t_atom_long argc, t_atom *argv) {
  x->activewindow = argc > 0 && argv ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  return 0;
}

// ---- Quit ----

void yolapp_setquithook(t_yolapp_quithook fn) { s_quithook = fn; }
t_yolapp_quithook yolapp_getquithook(void) { return s_quithook; }

void yol_doquit(t_yolobject *, t_symbol *, t_atom_long, t_atom *) {
  if (s_quithook) s_quithook();
}

void *yol_quit(t_yolobject *x, t_symbol *, t_atom_long, t_atom *) {
  defer(x, yol_method(yol_doquit), nullptr, 0, nullptr);
  return nullptr;
}

void *yol_quitnow(t_yolobject *x, t_symbol *, t_atom_long, t_atom *) {
  yol_doquit(x, nullptr, 0, nullptr);
  return nullptr;
}

// ---- The version word ----

short yolapp_versionword(const char *text, t_atom_long standalone) {
  int word = 0x460;
  if (text) {
    int major = 0, minor = 0, revision = 0, build = 0;
    std::sscanf(text, "%d . %d . %d b %d", &major, &minor, &revision, &build);
    // A negative number read from a malformed text would spill into the other fields.
    if (major < 0) major = 0;
    if (minor < 0) minor = 0;
    if (revision > 9 || revision < 0) revision = 0;
    word = ((major << 8) | (minor << 4) | revision) & 0xffff;
  }
  if (standalone) word += 0x4000;
  return static_cast<short>(word);
}

YOL_END_C
