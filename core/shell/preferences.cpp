// The options: attributes of the application receiver object that carry a category, a label, a
// style and a save mark; the calls that define them, the typed accessors, the built-in options with
// the settings they are bound to, and the inspector's questions.
#include <cmath>
#include <cstring>
#include <string>

#include "obj/appflags.h"
#include "shell/preferences_internal.h"
#include "shell/yolapp_internal.h"
#include "timing/systimer_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

// The settings of the patcher model and of the graphics and window layers that options are bound
// to, present when those layers are linked in; until the graphics layer is, its four options keep
// their values here.
extern "C" {
// A weak function that no linked layer defines has a null address, so each of these is tested
// before it is called. A direct call without the test would jump to null.
void jpatcher_getdefaultgridsize(double *x, double *y) __attribute__((weak));
void jpatcher_setdefaultgridsize(double x, double y) __attribute__((weak));
void jfont_set_juce_default_fontname(const char *name) __attribute__((weak));
void jfont_set_juce_fallback_fontname(const char *name) __attribute__((weak));
t_atom_long jgraphics_getnativetextrendering(void) __attribute__((weak));
void jgraphics_setnativetextrendering(t_atom_long on) __attribute__((weak));
double jgraphics_getmaxcharheightforsubpixelantialiasing(void) __attribute__((weak));
void jgraphics_setmaxcharheightforsubpixelantialiasing(double height) __attribute__((weak));
void jwind_setactivelock(t_atom_long on) __attribute__((weak));
}

YOL_BEGIN_C

// The flags behind the options; each is read by the part of the program it names.
t_uint8 g_yol_activelock = 0;
// The table in builtins stores the addresses of these flags, and flag_get and flag_set work on
// them as single bytes. A flag must therefore stay one byte wide; its starting value here is what
// holds until something sets the option.
t_uint8 g_yol_autowidth = 1;
t_uint8 g_yol_straight = 0;
t_uint8 g_yol_assist = 1;
t_uint8 g_yol_layoutbubbles = 1;
t_uint8 g_filebrowser_startupwind = 0;
t_uint8 g_yol_helpinlocked = 0;
t_uint8 g_yol_autocompletion = 1;
t_uint8 g_yol_probe_enable = 0;
t_uint8 g_yol_gridsnap_default = 0;
t_uint8 g_yol_gridshow_default = 0;
t_uint8 g_yol_polite_autocompletion = 0;
t_uint8 g_yol_savewatchpoints = 0;
t_uint8 g_yol_disable_schedstop = 0;
t_uint8 g_yol_fontinfo_checkencoding = 1;
t_uint8 g_yol_fixwidth_onfontchange = 1;

YOL_END_C

namespace {

// The names behind three symbol options. They are null until preferences_yolclass gives them the
// empty symbol, and give_sym covers the time before that.
t_symbol *s_systemfontname = nullptr;
t_symbol *s_fallbackfontname = nullptr;
t_symbol *s_2bsm = nullptr;
// On only while preferences_defaults runs. set_fontname reads it to decide whether the toolkit is
// told about a font.
t_uint8 s_setting_defaults = 0;
// This value and the next one are used only where the matching graphics call is not linked in;
// otherwise the graphics layer holds the setting.
t_atom_long s_nativetextrendering = 1;
double s_maxcharheight = 0.;

t_symbol *sym(const char *s) { return gensym(s); }
t_object *receiver() { return reinterpret_cast<t_object *>(yolapp_receiver()); }

// ---- Values by the getter convention ----

// Room for n atoms: the caller's (at most its size) or n new ones.
t_yol_err room(t_atom_long n, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_INVALID_PTR;
  if (*argc && *argv) {
    // *argc comes in as the caller's capacity and goes out as the count. For two values, a
    // capacity of 5 becomes 2, while a capacity of 1 stays 1, so the getter must check *argc
    // before it writes the second atom.
    if (n < *argc) *argc = n;
    return YOL_ERR_NONE;
  }
  *argv = static_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom) * static_cast<t_ptr_size>(n)));
  *argc = *argv ? n : 0;
  // A new array passes to the caller, who frees it with sysmem_freeptr as preferences_define does.
  // When the allocation fails the count is 0 as well.
  return *argv ? YOL_ERR_NONE : YOL_ERR_OUT_OF_MEM;
}

t_yol_err give_long(t_atom_long v, t_atom_long *argc, t_atom **argv) {
  t_yol_err err = room(1, argc, argv);
  if (!err && *argc) atom_setlong(*argv, v);
  return err;
}

t_yol_err give_float(double v, t_atom_long *argc, t_atom **argv) {
  t_yol_err err = room(1, argc, argv);
  if (!err && *argc) atom_setfloat(*argv, v);
  return err;
}

t_yol_err give_sym(t_symbol *v, t_atom_long *argc, t_atom **argv) {
  t_yol_err err = room(1, argc, argv);
  // A null symbol is given out as the empty symbol, so the reader gets a symbol atom that can be
  // used.
  if (!err && *argc) atom_setsym(*argv, v ? v : sym(""));
  return err;
}

bool has_value(t_atom_long argc, t_atom *argv) { return argc > 0 && argv; }

// ---- Flag options ----

t_uint8 *flag_of(t_object *attr) {
  // The address of the flag travels in the own attribute "optionpointer", which describe_flag
  // adds. It is not an object: the cast only turns the accessor's return type back into the byte
  // pointer that was stored.
  return reinterpret_cast<t_uint8 *>(object_attr_getobj(attr, sym("optionpointer")));
}

t_yol_err flag_get(t_object *, t_object *attr, t_atom_long *argc, t_atom **argv) {
  t_uint8 *flag = flag_of(attr);
  // The byte is read as signed, so a stored 255 comes back as -1. Without a flag address the
  // answer is 0.
  return give_long(flag ? static_cast<t_int8>(*flag) : 0, argc, argv);
}

// Writes the low byte of the first atom through the stored address, so 2 is kept as 2 and 256
// becomes 0. A call without a value changes nothing and still reports success.
t_yol_err flag_set(t_object *, t_object *attr, t_atom_long argc, t_atom *argv) {
  t_uint8 *flag = flag_of(attr);
  if (!flag || !has_value(argc, argv)) return YOL_ERR_NONE;
  *flag = static_cast<t_uint8>(atom_getlong(argv) & 0xff);
  // The notifier runs after the byte is written, so a function it calls that reads the flag sees
  // the new value. It gets the same signed reading that flag_get returns.
  if (t_object *n = object_attr_getobj(attr, sym("notifier")))
    reinterpret_cast<t_preferences_notifier>(reinterpret_cast<void *>(n))(attr, static_cast<t_int8>(*flag));
  return YOL_ERR_NONE;
}

void notify_overdrive(t_object *, t_atom_long value) { yol_overdrive(nullptr, value); }
void notify_activelock(t_object *, t_atom_long value) {
  // The window layer may be absent; the flag itself has already been stored by flag_set, so the
  // option still keeps its value.
  if (jwind_setactivelock) jwind_setactivelock(value);
}

// ---- Bound options ----

// The font options: the name kept, a refresh of every window scheduled, and the toolkit's font
// named (not while the defaults are applied).
t_yol_err set_fontname(t_symbol **kept, void (*apply)(const char *), t_atom_long argc, t_atom *argv) {
  // An empty call leaves the name alone and schedules no refresh.
  if (!has_value(argc, argv)) return YOL_ERR_NONE;
  *kept = atom_getsym(argv);
  // The refresh is put on the low-priority queue instead of being run here, so it comes after this
  // setter has returned and the new font name is in place. It is scheduled while the defaults are
  // applied too.
  defer_low(receiver(), yol_method(yol_refreshall_deferred), nullptr, 0, nullptr);
  if (!s_setting_defaults && apply) apply((*kept)->s_name);
  return YOL_ERR_NONE;
}

t_yol_err systemfont_get(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  return give_sym(s_systemfontname, argc, argv);
}
t_yol_err systemfont_set(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  // The toolkit call is passed as a pointer, which is null when the graphics layer is not linked;
  // set_fontname tests it before calling.
  return set_fontname(&s_systemfontname, jfont_set_juce_default_fontname, argc, argv);
}
t_yol_err fallbackfont_get(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  return give_sym(s_fallbackfontname, argc, argv);
}
t_yol_err fallbackfont_set(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  return set_fontname(&s_fallbackfontname, jfont_set_juce_fallback_fontname, argc, argv);
}

t_yol_err twobyte_get(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  return give_sym(s_2bsm, argc, argv);
}
t_yol_err twobyte_set(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  if (has_value(argc, argv)) s_2bsm = atom_getsym(argv);
  return YOL_ERR_NONE;
}

t_yol_err nativetext_get(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  // The getter and the setter make the same choice between the graphics layer and the local value,
  // so what is written is read back from the same place. A change to one choice needs the same
  // change in the other.
  return give_long(
      jgraphics_getnativetextrendering ? jgraphics_getnativetextrendering() : s_nativetextrendering, argc,
      argv);
}
t_yol_err nativetext_set(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  if (!has_value(argc, argv)) return YOL_ERR_NONE;
  // Nonzero values are reduced to 1, so a 5 turns the setting on and reads back as 1 from the
  // local store.
  const t_atom_long on = atom_getlong(argv) ? 1 : 0;
  if (jgraphics_setnativetextrendering)
    jgraphics_setnativetextrendering(on);
  else
    s_nativetextrendering = on;
  return YOL_ERR_NONE;
}

t_yol_err maxchar_get(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  const double h = jgraphics_getmaxcharheightforsubpixelantialiasing
                       ? jgraphics_getmaxcharheightforsubpixelantialiasing()
                       : s_maxcharheight;
  // The fraction is dropped on reading only: 13.7 is passed on or kept as it is and reported as
  // 13.
  return give_float(std::trunc(h), argc, argv);
}
t_yol_err maxchar_set(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  if (!has_value(argc, argv)) return YOL_ERR_NONE;
  const double h = atom_getfloat(argv);
  if (jgraphics_setmaxcharheightforsubpixelantialiasing)
    jgraphics_setmaxcharheightforsubpixelantialiasing(h);
  else
    s_maxcharheight = h;
  return YOL_ERR_NONE;
}

// Two floats, the width and the height of the grid of new patchers.
t_yol_err gridsize_get(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  // Without the patcher model this fails before room is called, so the caller's count and array
  // are untouched and there is nothing to free.
  if (!jpatcher_getdefaultgridsize) return YOL_ERR_GENERIC;
  double w = 0., h = 0.;
  jpatcher_getdefaultgridsize(&w, &h);
  t_yol_err err = room(2, argc, argv);
  if (err) return err;
  // The caller's own array may have room for the width alone. The height is written only when the
  // count that room left is at least 2.
  if (*argc > 0) atom_setfloat(*argv, w);
  if (*argc > 1) atom_setfloat(*argv + 1, h);
  return YOL_ERR_NONE;
}
// Each value is taken only when it is greater than 1; one atom leaves the height as it is.
t_yol_err gridsize_set(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  if (!has_value(argc, argv) || !jpatcher_setdefaultgridsize) return YOL_ERR_NONE;
  jpatcher_setdefaultgridsize(atom_getfloat(argv), argc > 1 ? atom_getfloat(argv + 1) : 0.);
  return YOL_ERR_NONE;
}

// An option of one float, a setting read and written through two calls.
template <double (*Read)(), void (*Write)(double)>
t_yol_err float_get(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  // The two calls are template arguments, so each option gets a plain function of its own and
  // needs no stored pointer. The getter takes Write without using it, which lets one macro name
  // the same pair for both.
  return give_float(Read(), argc, argv);
}
template <double (*Read)(), void (*Write)(double)>
t_yol_err float_set(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  if (has_value(argc, argv)) Write(atom_getfloat(argv));
  return YOL_ERR_NONE;
}
// Expands to two arguments, the getter and then the setter, in the order the last two parameters
// of option expect them.
#define YOL_FLOAT_OPTION(read, write) yol_method(float_get<read, write>), yol_method(float_set<read, write>)

double fixwidthratio() { return g_yol_fixwidthratio; }
void set_fixwidthratio(double v) { g_yol_fixwidthratio = v; }
double sleep_ms() { return g_yol_sleep; }
// The fraction is cut toward zero, so 2.9 sets 2 and reads back as 2.
void set_sleep_ms(double v) { g_yol_sleep = static_cast<t_int32>(std::trunc(v)); }  // whole milliseconds
double slop() {
  double v = 0.;
  sched_setslop(-1.0, &v);  // -1 reads it
  return v;
}
void set_slop(double v) { sched_setslop(v, nullptr); }

t_yol_err eventinterval_get(t_object *x, t_object *, t_atom_long *argc, t_atom **argv) {
  // The value lives in the "eventinterval" attribute of the receiver x itself. This option is a
  // second name for it, with no copy here that could fall out of step.
  return give_long(object_attr_getlong(x, sym("eventinterval")), argc, argv);
}
t_yol_err eventinterval_set(t_object *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (has_value(argc, argv)) object_attr_setlong(x, sym("eventinterval"), atom_getlong(argv));
  return YOL_ERR_NONE;
}

// The throttles: -1 reads the current value and changes nothing.
template <void (*Set)(t_atom_long, t_atom_long *)>
t_yol_err throttle_get(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  t_atom_long v = 0;
  // The setter doubles as the reader: given -1, it puts the present throttle into v.
  Set(-1, &v);
  return give_long(v, argc, argv);
}
template <void (*Set)(t_atom_long, t_atom_long *)>
t_yol_err throttle_set(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  if (has_value(argc, argv)) Set(atom_getlong(argv), nullptr);
  return YOL_ERR_NONE;
}

// ---- The built-in options ----

struct Builtin {
  const char *name;
  // This field also chooses the path in preferences_yolclass. A row with a type goes to
  // preferences_class_define, a row without one to preferences_class_defineoption, which makes a
  // "char" attribute.
  const char *type;  // null: a flag option
  const char *label;
  const char *category;
  const char *style;
  method get, set;  // null: the option's own storage
  // The flag address and the notifier are passed on for flag options only; in a row that has a
  // type they would have no effect.
  t_uint8 *flag;
  t_preferences_notifier notifier;
  // Bits such as PREFERENCES_INVISIBLE. Zero gives an option that is shown and saved, since
  // describe adds the save mark unless PREFERENCES_NOSAVE is set.
  t_atom_long flags;
  // The choices in one string, separated by spaces and parsed into atoms. A choice with a space in
  // it would be split, hence names such as Shift-JIS.
  const char *enumvals;
  bool nofontpanel, clearitem;
};

Builtin option(const char *name, const char *type, const char *label, const char *category, const char *style,
               method get = nullptr, method set = nullptr) {
  return Builtin{name, type, label, category, style, get, set, nullptr, nullptr, 0, nullptr, false, false};
}

// Leaves the type null, which is what marks the row as a flag option, and fixes the style to
// "onoff".
Builtin flagoption(const char *name, const char *label, const char *category, t_uint8 *flag,
                   t_preferences_notifier notifier = nullptr, t_atom_long flags = 0) {
  return Builtin{name, nullptr,  label, category, "onoff", nullptr, nullptr,
                 flag, notifier, flags, nullptr,  false,   false};
}

// Works on its own copy of the row and returns it, so it can wrap option inside the table. A null
// enumvals adds no list, which is how system_fontname sets just the font panel mark.
Builtin with(Builtin b, const char *enumvals, bool nofontpanel = false, bool clearitem = false) {
  b.enumvals = enumvals;
  b.nofontpanel = nofontpanel;
  b.clearitem = clearitem;
  return b;
}

const Builtin *builtins(size_t *count) {
  // Built once, on the first call, and kept, so the pointer returned stays good. The rows are
  // defined in this order, and the count comes from the size of the table, so a new row needs no
  // other change here.
  static const Builtin table[] = {
      option("default_fontname", "symbol", "Default Font", "Font", "font"),
      with(option("default_fontsize", "float32", "Default Font Size", "Font", "enum"),
           "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72"),
      with(option("system_fontname", "symbol", "System Font", "Font", "font", yol_method(systemfont_get),
                  yol_method(systemfont_set)),
           nullptr, true),
      with(option("fallback_fontname", "symbol", "Fallback Font", "Font", "font",
                  yol_method(fallbackfont_get), yol_method(fallbackfont_set)),
           nullptr, true, true),
      with(option("export_dpi", "long", "Export Image Resolution (DPI)", "Interface", "enum"),
           "72 96 150 300"),
      with(option("twobytesourcemode", "symbol", "Two Byte Comment Import Encoding", "Font", "enum",
                  yol_method(twobyte_get), yol_method(twobyte_set)),
           "Autodetect Shift-JIS Macroman"),
      flagoption("overdrive", "Overdrive", "Scheduler", &g_yol_wantpreempt, notify_overdrive),
      flagoption("allwindowsactive", "All Windows Active", "Interface", &g_yol_activelock, notify_activelock),
      flagoption("autofixwidth", "Auto Fix Width", "Font", &g_yol_autowidth),
      flagoption("segpatchcords", "Segmented Patch Cords", "Patching", &g_yol_straight),
      flagoption("assistance", "Assistance Bubbles", "Assistance", &g_yol_assist),
      flagoption("layoutbubbles", "Layout Bubbles", "Assistance", &g_yol_layoutbubbles),
      flagoption("yolatstartup", "Yol Window at Startup", "Windows", &g_yol_startupwind, nullptr,
                 PREFERENCES_INVISIBLE),
      flagoption("filebrowseratstartup", "File Browser at Startup", "Browser", &g_filebrowser_startupwind,
                 nullptr, PREFERENCES_INVISIBLE),
      flagoption("floatdisplaycorrection", "Float Display Correction", "Interface", &g_yol_floatcorrect),
      flagoption("helpinlockedpatchers", "Help In Locked Patchers", "Assistance", &g_yol_helpinlocked),
      flagoption("savedialogshowsfilelocation", "Save Dialog Shows File Location", "Interface",
                 &g_yol_setdlgtofilepath),
      flagoption("autocompletion", "Object Box Autocompletion", "Patching", &g_yol_autocompletion),
      flagoption("autoboxedit_patching", "Typing Automatically Edits Selected Box (patching mode)",
                 "Patching", &g_yol_autoboxedit_patching),
      flagoption("autoboxedit_presentation", "Typing Automatically Edits Selected Box (presentation mode)",
                 "Patching", &g_yol_autoboxedit_presentation),
      flagoption("selecttextonclick_patching", "Edit Box on Click (patching mode)", "Patching",
                 &g_yol_selecttextonclick_patching),
      flagoption("selecttextonclick_presentation", "Edit Box on Click (presentation mode)", "Patching",
                 &g_yol_selecttextonclick_presentation),
      flagoption("probeenable", "Probing", "Debugging", &g_yol_probe_enable),
      flagoption("gridsnapdefault", "Snap to Grid (default for new patchers)", "Patching",
                 &g_yol_gridsnap_default),
      flagoption("gridshowdefault", "Show Grid (default for new patchers)", "Patching",
                 &g_yol_gridshow_default),
      flagoption("politeautocompletion", "Polite Autocompletion", "Patching", &g_yol_polite_autocompletion),
      flagoption("savewatchpoints", "Save Watchpoints in Patcher", "Debugging", &g_yol_savewatchpoints),
      flagoption("disableschedstop", "Disable Scheduler Stopping", "Debugging", &g_yol_disable_schedstop),
      flagoption("checkencoding", "Attempt Text Encoding Conversion", "Font", &g_yol_fontinfo_checkencoding),
      flagoption("fixwidthonfontchange", "Fix Width on Font Change", "Font", &g_yol_fixwidth_onfontchange),
      option("nativetextrendering", "char", "Native Text Rendering", "Font", "onoff",
             yol_method(nativetext_get), yol_method(nativetext_set)),
      option("maxcharheightforsubpixelantialiasing", "float32",
             "Max Font Size for Native Subpixel Antialiasing", "Font", nullptr, yol_method(maxchar_get),
             yol_method(maxchar_set)),
      option("gridsizedefault", "float64", "Grid Size (default for new patchers)", "Patching", nullptr,
             yol_method(gridsize_get), yol_method(gridsize_set)),
      option("fixwidthratio", "float64", "Fix Width Ratio", "Patching", nullptr,
             YOL_FLOAT_OPTION(fixwidthratio, set_fixwidthratio)),
      option("refreshrate", "float64", "Refresh Interval (ms)", "Scheduler", nullptr,
             YOL_FLOAT_OPTION(sysqelem_getflushinterval, sysqelem_setflushinterval)),
      flagoption("enablerefresh", "Enable Refresh", "Scheduler", &g_yol_flush),
      option("setsleep", "float64", "Sleep Interval (ms)", "Scheduler", nullptr,
             YOL_FLOAT_OPTION(sleep_ms, set_sleep_ms)),
      option("setinterval", "float64", "Scheduler Interval (ms)", "Scheduler", nullptr,
             YOL_FLOAT_OPTION(systimer_getinterval, systimer_setinterval)),
      option("seteventinterval", "float64", "Event Interval (ms)", "Scheduler", nullptr,
             yol_method(eventinterval_get), yol_method(eventinterval_set)),
      option("setslop", "float64", "Scheduler Slop (ms)", "Scheduler", nullptr,
             YOL_FLOAT_OPTION(slop, set_slop)),
      option("setpollthrottle", "float64", "Poll Throttle", "Scheduler", nullptr,
             yol_method(throttle_get<sched_setpollthrottle>),
             yol_method(throttle_set<sched_setpollthrottle>)),
      option("setqueuethrottle", "float64", "Queue Throttle", "Scheduler", nullptr,
             yol_method(throttle_get<sched_setqueuethrottle>),
             yol_method(throttle_set<sched_setqueuethrottle>)),
  };
  *count = sizeof table / sizeof table[0];
  return table;
}

// ---- Own attributes ----

void add_own(t_object *attr, const char *own, const char *type, const char *text) {
  // A null text means the own attribute is left out, not added empty. A null attr is accepted as
  // well, so the result of a failed definition can be passed in.
  if (attr && text) object_addattr_parse(attr, own, sym(type), 0, text);
}

// An own attribute that is on (1), as a number: nothing to parse.
void add_flag(t_object *attr, const char *own) {
  t_atom one;
  atom_setlong(&one, 1);
  if (attr) object_addattr_atoms(attr, own, sym("long"), 0, 1, &one);
}

// Makes a pointer attribute with its own storage, puts the address in through its "set" method,
// then hangs it on attr. The address is stored as it is, so what it points to must live as long as
// the attribute is used.
void add_pointer(t_object *attr, const char *own, void *pointer) {
  t_object *a = attribute_new(own, sym("pointer"), 0, nullptr, nullptr);
  if (!a) return;
  t_atom v;
  atom_setobj(&v, pointer);
  object_method(a, sym("set"), nullptr, static_cast<t_ptr_int>(1), &v);
  // Once added, the new attribute belongs to attr; when adding it fails it is still ours and is
  // freed here.
  if (object_addattr(attr, a) != YOL_ERR_NONE) object_free(a);
}

// The own attributes every definition gets: category, label, style, invisible, save.
void describe(t_object *attr, const char *label, const char *style, const char *category, t_atom_long flags) {
  add_own(attr, "category", "symbol", category);
  // The text is parsed into atoms, so a label with spaces needs quotes to stay one symbol: Default
  // Font would otherwise become two. Category and style are not quoted, and those in the table are
  // single words.
  if (label) add_own(attr, "label", "symbol", mayquote(label));
  add_own(attr, "style", "symbol", style);
  if (flags & PREFERENCES_INVISIBLE) add_flag(attr, "invisible");
  // Saving is the normal case, and the flag asks for the opposite: flags of 0 add the save mark.
  if (!(flags & PREFERENCES_NOSAVE)) add_flag(attr, "save");
}

t_object *new_option(const char *name, const char *type, t_atom_long attrflags, method getter,
                     method setter) {
  // An option defined without a type becomes an "atom" attribute.
  return attribute_new(name, sym(type ? type : "atom"), attrflags, getter, setter);
}

t_object *new_flagoption(const char *name, void *flagaddress) {
  // With an address, the attribute reads and writes the program's own byte through flag_get and
  // flag_set. Without one it gets no accessors and keeps the value in its own storage.
  return flagaddress ? attribute_new(name, sym("char"), 0, yol_method(flag_get), yol_method(flag_set))
                     : attribute_new(name, sym("char"), 0, nullptr, nullptr);
}

void describe_flag(t_object *attr, const char *label, const char *category, void *flagaddress,
                   t_preferences_notifier notifier, t_atom_long flags) {
  describe(attr, label, "onoff", category, flags);
  // flag_get and flag_set find the byte and the notifier through these two own attributes, so a
  // flag option reaches its byte only after this step. The names must match those used there.
  if (flagaddress) add_pointer(attr, "optionpointer", flagaddress);
  if (notifier) add_pointer(attr, "notifier", reinterpret_cast<void *>(notifier));
}

// ---- The inspector's questions ----

t_ptr_int inspector_rect(t_object *, double *, double *, double *width, double *height) {
  // Only the size is answered; the first two numbers, which have no names here, are left as the
  // caller set them. Either pointer may be null.
  if (width) *width = 640.;
  if (height) *height = 360.;
  return 0;
}

void set_colour(t_object *inspector, const char *name, double grey) {
  t_atom av[4];
  // Red, green and blue get the same value and alpha is 1, so 0.96 gives 0.96 0.96 0.96 1.
  for (int i = 0; i < 3; ++i) atom_setfloat(av + i, grey);
  atom_setfloat(av + 3, 1.);
  object_attr_setvalueof(inspector, sym(name), 4, av);
}

t_ptr_int inspector_customize(t_object *, t_object *inspector) {
  if (!inspector) return 0;
  set_colour(inspector, "brgba", 0.96);
  set_colour(inspector, "frgba", 0.89);
  object_attr_setlong(inspector, sym("name_width"), 336);
  return 0;
}

t_ptr_int inspector_title(t_object *, t_symbol **title) {
  if (title) *title = sym("Preferences");
  return 0;
}

t_ptr_int inspector_clueclass(t_object *, t_symbol **name) {
  if (name) *name = sym("yol");
  return 0;
}

// Answers with the names of attributes, not with their values. Renaming default_fontname or
// default_fontsize in the table needs the same change here.
t_ptr_int inspector_fontattr(t_object *, t_symbol **name, t_symbol **size, t_symbol **face) {
  if (name) *name = sym("default_fontname");
  if (size) *size = sym("default_fontsize");
  if (face) *face = sym("default_fontface");
  return 0;
}

}  // namespace

YOL_BEGIN_C

const char *mayquote(const char *text) {
  if (!text) return text;
  const size_t n = std::strlen(text);
  // Null, text already in quotes and text without a space come back as the same pointer, so
  // nothing is quoted twice.
  if ((n >= 2 && text[0] == '"' && text[n - 1] == '"') || !std::strchr(text, ' ')) return text;
  // The result points into a string that each thread keeps for itself. The next call on the same
  // thread that has to quote overwrites it, so it must be used or copied before then, as describe
  // does by parsing it at once.
  thread_local std::string quoted;
  quoted.assign(1, '"');
  quoted.append(text, n);
  quoted.push_back('"');
  return quoted.c_str();
}

// Adds a pointer to an attribute that x already has. A null object or name, or an attribute that
// is not found, gives YOL_ERR_GENERIC and adds nothing.
t_yol_err object_attr_addattr_pointer(t_object *x, const char *attrname, const char *ownname, void *pointer) {
  t_object *attr = x && attrname ? object_attr_get(x, sym(attrname)) : nullptr;
  if (!attr || !ownname) return YOL_ERR_GENERIC;
  add_pointer(attr, ownname, pointer);
  return YOL_ERR_NONE;
}

// The same for an attribute of a class, looked up in the class instead of in one object.
t_yol_err class_attr_addattr_pointer(t_class *c, const char *attrname, const char *ownname, void *pointer) {
  t_object *attr = c && attrname ? class_attr_get(c, sym(attrname)) : nullptr;
  if (!attr || !ownname) return YOL_ERR_GENERIC;
  add_pointer(attr, ownname, pointer);
  return YOL_ERR_NONE;
}

t_object *preferences_class_define(t_class *c, const char *name, const char *type, const char *label,
                                   const char *style, const char *category, t_atom_long attrflags,
                                   method getter, method setter, t_atom_long flags) {
  if (!c || !name) return nullptr;
  t_object *attr = new_option(name, type, attrflags, getter, setter);
  // The attribute must be part of the class before it is described; if the class refuses it, the
  // caller gets null and no own attributes are added.
  if (!attr || class_addattr(c, attr) != YOL_ERR_NONE) return nullptr;
  describe(attr, label, style, category, flags);
  return attr;
}

t_object *preferences_class_defineoption(t_class *c, const char *name, const char *label,
                                         const char *category, void *flagaddress,
                                         t_preferences_notifier notifier, t_atom_long flags) {
  if (!c || !name) return nullptr;
  t_object *attr = new_flagoption(name, flagaddress);
  if (!attr || class_addattr(c, attr) != YOL_ERR_NONE) return nullptr;
  describe_flag(attr, label, category, flagaddress, notifier, flags);
  return attr;
}

t_object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                             const char *category, t_atom_long attrflags, method getter, method setter,
                             t_atom_long flags) {
  t_object *x = receiver();
  if (!x || !name) return nullptr;
  // The name may already be there, for example when the preferences file was read before the part
  // of the program that defines the option. That attribute is then taken over rather than added a
  // second time.
  t_object *attr = object_attr_get(x, sym(name));
  const bool existed = attr != nullptr;
  if (!existed) {
    attr = new_option(name, type, attrflags, getter, setter);
    if (!attr) return nullptr;
    if (object_addattr(x, attr) != YOL_ERR_NONE) {
      object_free(attr);
      return nullptr;
    }
  }
  // Runs for a new attribute and for one that was found, so a placeholder also gets its label,
  // style, category and save mark.
  describe(attr, label, style, category, flags);
  if (!existed) return attr;
  // A placeholder the preferences file made is a real option from now on: no longer an attribute of
  // the instance's own that the inspector would offer to rename or remove.
  if (object_attr_getlong(attr, sym("instanceattr"))) object_attr_setlong(attr, sym("instanceattr"), 0);
  // The name was there before (as a rule a value the preferences file kept): the new owner hears it.
  if (setter) {
    // An empty count and a null array make a getter that uses room allocate the atoms. The value
    // is read while the old getter is still in place; with the new getter installed first, this
    // would read the new owner's present value and the kept one would not reach it.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, sym(name), &ac, &av) == YOL_ERR_NONE && ac > 0 && av)
      reinterpret_cast<t_attr_setfn>(reinterpret_cast<void (*)(void)>(setter))(x, attr, ac, av);
    // Freed whether or not the setter was called, since the array may exist even where the count
    // is 0.
    if (av) sysmem_freeptr(av);
    // From here on, later changes go to the new setter. The kept value was handed to it directly
    // just above, so it is not set a second time.
    object_method(attr, sym("setmethod"), sym("set"), setter);
  }
  // An option defined without a getter keeps the old one, and so goes on reading the attribute's
  // stored value.
  if (getter) object_method(attr, sym("setmethod"), sym("get"), getter);
  return attr;
}

// Unlike preferences_define, this does not look for an attribute of the same name or hand over a
// kept value. It makes a new one, and if the receiver refuses it, frees it and returns null.
t_object *preferences_defineoption(const char *name, const char *label, const char *category,
                                   void *flagaddress, t_preferences_notifier notifier, t_atom_long flags) {
  t_object *x = receiver();
  if (!x || !name) return nullptr;
  t_object *attr = new_flagoption(name, flagaddress);
  if (!attr) return nullptr;
  if (object_addattr(x, attr) != YOL_ERR_NONE) {
    object_free(attr);
    return nullptr;
  }
  describe_flag(attr, label, category, flagaddress, notifier, flags);
  return attr;
}

void preferences_yolclass(t_class *c) {
  if (!c) return;
  // Set before the options are defined, so their getters have a symbol to give from the start.
  s_systemfontname = s_fallbackfontname = s_2bsm = sym("");
  size_t n = 0;
  const Builtin *table = builtins(&n);
  for (size_t i = 0; i < n; ++i) {
    const Builtin &b = table[i];
    t_object *attr =
        b.type ? preferences_class_define(c, b.name, b.type, b.label, b.style, b.category, 0, b.get, b.set,
                                          b.flags)
               : preferences_class_defineoption(c, b.name, b.label, b.category, b.flag, b.notifier, b.flags);
    // attr is null when the definition failed. add_own and add_flag then do nothing, and the loop
    // goes on with the next row.
    add_own(attr, "enumvals", "atom", b.enumvals);
    if (b.nofontpanel) add_flag(attr, "nofontpanel");
    if (b.clearitem) add_flag(attr, "clearitem");
  }
  // A_CANT keeps these from being sent as ordinary messages; they are for calls from C with the
  // exact arguments of each function, so the signatures above must match what the inspector
  // passes.
  class_addmethod(c, yol_method(inspector_rect), "inspector_rect", A_CANT, 0);
  class_addmethod(c, yol_method(inspector_customize), "inspector_customize", A_CANT, 0);
  class_addmethod(c, yol_method(inspector_title), "inspector_title", A_CANT, 0);
  class_addmethod(c, yol_method(inspector_clueclass), "inspector_clueclass", A_CANT, 0);
  class_addmethod(c, yol_method(inspector_fontattr), "inspector_fontattr", A_CANT, 0);
}

void preferences_defaults(void) {
  // The defaults go through the ordinary setters. While this is on, the two font options keep
  // their names and schedule a refresh, but the toolkit's fonts are not named. It must be cleared
  // again at the end, or later font changes would not reach the toolkit.
  s_setting_defaults = 1;
  preferences_setsym("default_fontname", sym("Arial"));
  preferences_setfloat("default_fontsize", 12.);
  preferences_setsym("system_fontname", sym("Arial"));
  preferences_setsym("fallback_fontname", sym(""));
  preferences_setlong("export_dpi", 72);
  preferences_setsym("twobytesourcemode", sym("Autodetect"));
  s_setting_defaults = 0;
}

// ---- Typed accessors ----

t_symbol *preferences_getsym(const char *name) {
  // These accessors look the option up by name on the receiver at each call and hold no copy. A
  // null name is answered here, with null, 0 or YOL_ERR_GENERIC, before the receiver is asked.
  return name ? object_attr_getsym(receiver(), sym(name)) : nullptr;
}
t_yol_err preferences_setsym(const char *name, t_symbol *value) {
  return name ? object_attr_setsym(receiver(), sym(name), value) : YOL_ERR_GENERIC;
}
t_atom_long preferences_getlong(const char *name) {
  return name ? object_attr_getlong(receiver(), sym(name)) : 0;
}
t_yol_err preferences_setlong(const char *name, t_atom_long value) {
  return name ? object_attr_setlong(receiver(), sym(name), value) : YOL_ERR_GENERIC;
}
double preferences_getfloat(const char *name) {
  return name ? object_attr_getfloat(receiver(), sym(name)) : 0.;
}
t_yol_err preferences_setfloat(const char *name, double value) {
  return name ? object_attr_setfloat(receiver(), sym(name), value) : YOL_ERR_GENERIC;
}
// Fits the flag options, which are "char" attributes; the value is the same signed byte that
// flag_get gives.
char preferences_getchar(const char *name) { return name ? object_attr_getchar(receiver(), sym(name)) : 0; }
t_yol_err preferences_setchar(const char *name, char value) {
  return name ? object_attr_setchar(receiver(), sym(name), value) : YOL_ERR_GENERIC;
}
// For options with more than one value, such as the two floats of gridsizedefault. Start with a
// count of 0 and a null array to have the built-in getters allocate, then free the array with
// sysmem_freeptr.
t_yol_err preferences_getatoms(const char *name, t_atom_long *argc, t_atom **argv) {
  return name ? object_attr_getvalueof(receiver(), sym(name), argc, argv) : YOL_ERR_GENERIC;
}
t_yol_err preferences_setatoms(const char *name, t_atom_long argc, t_atom *argv) {
  return name ? object_attr_setvalueof(receiver(), sym(name), argc, argv) : YOL_ERR_GENERIC;
}

YOL_END_C
