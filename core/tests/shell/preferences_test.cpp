// The options of the application receiver object: the built-in options as defined, labels quoted
// into one symbol, the settings the options are bound to (the very storage the settings messages
// use), options defined at run time over a value the preferences file kept, and the inspector's
// questions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/outlet_internal.h"
#include "prefs_home.h"
#include "sched/abort_internal.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_object.h"
#include "yol/ext_preferences.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcher.h"

// The graphics layer's default font and the window list, as the program will have them: each
// records what reaches it.
std::vector<std::string> g_toolkit_fonts;
// Counts the "refresh" messages that reach the window below. It keeps rising across tests, so a
// test that checks it has to zero it first.
int g_refreshes = 0;
// The object header is enough: the window is there to receive "refresh", and the count is kept
// outside it.
struct t_window {
  t_object ob;
};
// Null until SetUpTestSuite allocates the window, although jwind_getcount already answers 1. Code
// that walks the window list before then would be handed a null window.
t_object *g_window = nullptr;
extern "C" void jfont_set_juce_default_fontname(const char *name) { g_toolkit_fonts.push_back(name); }
// With exactly one window, a pass that refreshes every window adds one to g_refreshes, so the
// count can be read as a number of passes.
extern "C" t_atom_long jwind_getcount(void) { return 1; }
extern "C" t_object *jwind_getat(t_atom_long) { return g_window; }

namespace {

// Reads the symbol's binding anew on each call, so it is usable only once the receiver has been
// set up and bound to "yol".
t_object *app() { return gensym("yol")->s_thing; }
void send(const char *text) { yoltest::send_text(app(), text); }

// The option's value as text: longs, floats (%g) and symbols, separated by spaces.
std::string value(const char *name) {
  // The array starts out null with a count of zero; preferences_getatoms supplies the memory and
  // this function frees it before returning.
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // A failed read gets a text of its own, because an option holding the empty symbol, such as
  // fallback_fontname, legitimately reads as "".
  if (preferences_getatoms(name, &ac, &av) != 0) return "<none>";
  std::string out;
  for (t_atom_long i = 0; i < ac; ++i) {
    char buf[64];
    switch (atom_gettype(av + i)) {
      case A_LONG:
        std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(atom_getlong(av + i)));
        break;
      case A_FLOAT:
        // %g keeps six significant digits and drops trailing zeros: 12.0 reads as "12" and 1000/30
        // as "33.3333". The expected texts in the tables below are written in that form.
        std::snprintf(buf, sizeof buf, "%g", atom_getfloat(av + i));
        break;
      case A_SYM:
        // snprintf cuts a symbol at 63 characters here; own() builds a std::string instead and so
        // can compare the 599-character label in full.
        std::snprintf(buf, sizeof buf, "%s", atom_getsym(av + i)->s_name);
        break;
      default:
        std::snprintf(buf, sizeof buf, "?");
    }
    if (i) out += ' ';
    out += buf;
  }
  if (av) sysmem_freeptr(av);
  return out;
}

// An own attribute of the option: its one symbol, "" when it has none.
std::string own(const char *name, const char *ownname) {
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // Three cases end up as "": the read fails, it yields no atoms, or the one symbol is itself
  // empty. An expected "" therefore does not show whether the attribute exists.
  if (object_attr_attr_getvalueof(app(), gensym(name), gensym(ownname), &ac, &av) != 0 || ac < 1) return "";
  std::string s = atom_gettype(av) == A_SYM ? atom_getsym(av)->s_name : "<not one symbol>";
  // The count overrides the text taken from the first atom. A label such as Auto Fix Width that
  // was parsed without quotes would show as "<3 atoms>" instead of as its first word.
  if (ac != 1) s = "<" + std::to_string(ac) + " atoms>";
  sysmem_freeptr(av);
  return s;
}
// The tests also expect 0 where the option does not carry the attribute, as with "save" on an
// option defined with the no-save flag.
t_atom_long own_long(const char *name, const char *ownname) {
  return object_attr_attr_getlong(app(), gensym(name), gensym(ownname));
}

// The replies of the get-messages.
std::vector<std::string> g_replies;
// Has no fields for the answers: they go to g_replies, where reply() can find them without knowing
// the object.
struct t_recorder {
  t_object ob;
};
// The prefix keeps the message type in the record, so a setting answered as a float cannot pass
// for one answered as an int.
void recorder_int(t_recorder *, t_atom_long n) { g_replies.push_back("int " + std::to_string(n)); }
void recorder_float(t_recorder *, double f) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "float %g", f);
  g_replies.push_back(buf);
}
void window_refresh(t_window *) { ++g_refreshes; }

// The receiver, its options and the two helper objects are set up once and shared by the whole
// suite. A change to an option therefore outlives its test, and values that another test reads
// have to be put back.
class Preferences : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Comes first because app(), and with it send() and every option lookup, depends on the
    // receiver being bound.
    yolapp_receiver_init();
    t_class *c = class_new("preferencestest_recorder", nullptr, nullptr, sizeof(t_recorder), nullptr, 0);
    class_addmethod(c, yol_method(recorder_int), "int", A_LONG, 0);
    class_addmethod(c, yol_method(recorder_float), "float", A_FLOAT, 0);
    class_register(CLASS_NOBOX, c);
    // The get-messages name their destination by symbol: "getsleep yt_reply" sends the answer to
    // whatever is bound to yt_reply, which is this recorder.
    gensym("yt_reply")->s_thing = static_cast<t_object *>(object_alloc(c));
    t_class *w = class_new("preferencestest_window", nullptr, nullptr, sizeof(t_window), nullptr, 0);
    // A_CANT marks a method that is called from C with untyped arguments and cannot be reached by
    // a typed message.
    class_addmethod(w, yol_method(window_refresh), "refresh", A_CANT, 0);
    class_register(CLASS_NOBOX, w);
    g_window = static_cast<t_object *>(object_alloc(w));
  }
  std::string reply(const char *text) {
    // Old replies are dropped first, so a message that brings no answer gives "" rather than the
    // answer to an earlier one. This relies on the reply arriving before send() returns.
    g_replies.clear();
    send(text);
    return g_replies.empty() ? "" : g_replies.back();
  }
};

// The values are compared with the initial ones, so this test depends on the others restoring the
// options listed here with a value.
TEST_F(Preferences, BuiltInOptions) {
  struct Row {
    const char *name, *type, *label, *category, *style, *value;  // value null: not checked here
    t_atom_long invisible;
  } rows[] = {
      {"default_fontname", "symbol", "Default Font", "Font", "font", "Arial", 0},
      {"default_fontsize", "float32", "Default Font Size", "Font", "enum", "12", 0},
      {"system_fontname", "symbol", "System Font", "Font", "font", "Arial", 0},
      {"fallback_fontname", "symbol", "Fallback Font", "Font", "font", "", 0},
      {"export_dpi", "long", "Export Image Resolution (DPI)", "Interface", "enum", "72", 0},
      {"twobytesourcemode", "symbol", "Two Byte Comment Import Encoding", "Font", "enum", "Autodetect", 0},
      {"overdrive", "char", "Overdrive", "Scheduler", "onoff", "0", 0},
      {"allwindowsactive", "char", "All Windows Active", "Interface", "onoff", "0", 0},
      {"autofixwidth", "char", "Auto Fix Width", "Font", "onoff", "1", 0},
      {"segpatchcords", "char", "Segmented Patch Cords", "Patching", "onoff", "0", 0},
      {"assistance", "char", "Assistance Bubbles", "Assistance", "onoff", "1", 0},
      {"layoutbubbles", "char", "Layout Bubbles", "Assistance", "onoff", "1", 0},
      {"yolatstartup", "char", "Yol Window at Startup", "Windows", "onoff", "1", 1},
      {"filebrowseratstartup", "char", "File Browser at Startup", "Browser", "onoff", "0", 1},
      {"floatdisplaycorrection", "char", "Float Display Correction", "Interface", "onoff", "1", 0},
      {"helpinlockedpatchers", "char", "Help In Locked Patchers", "Assistance", "onoff", "0", 0},
      {"savedialogshowsfilelocation", "char", "Save Dialog Shows File Location", "Interface", "onoff", "0",
       0},
      {"autocompletion", "char", "Object Box Autocompletion", "Patching", "onoff", "1", 0},
      {"autoboxedit_patching", "char", "Typing Automatically Edits Selected Box (patching mode)", "Patching",
       "onoff", "0", 0},
      {"autoboxedit_presentation", "char", "Typing Automatically Edits Selected Box (presentation mode)",
       "Patching", "onoff", "0", 0},
      {"selecttextonclick_patching", "char", "Edit Box on Click (patching mode)", "Patching", "onoff", "0",
       0},
      {"selecttextonclick_presentation", "char", "Edit Box on Click (presentation mode)", "Patching", "onoff",
       "0", 0},
      {"probeenable", "char", "Probing", "Debugging", "onoff", "0", 0},
      {"gridsnapdefault", "char", "Snap to Grid (default for new patchers)", "Patching", "onoff", "0", 0},
      {"gridshowdefault", "char", "Show Grid (default for new patchers)", "Patching", "onoff", "0", 0},
      {"politeautocompletion", "char", "Polite Autocompletion", "Patching", "onoff", "0", 0},
      {"savewatchpoints", "char", "Save Watchpoints in Patcher", "Debugging", "onoff", "0", 0},
      {"disableschedstop", "char", "Disable Scheduler Stopping", "Debugging", "onoff", "0", 0},
      {"checkencoding", "char", "Attempt Text Encoding Conversion", "Font", "onoff", "1", 0},
      {"fixwidthonfontchange", "char", "Fix Width on Font Change", "Font", "onoff", "1", 0},
      {"nativetextrendering", "char", "Native Text Rendering", "Font", "onoff", nullptr, 0},
      {"maxcharheightforsubpixelantialiasing", "float32", "Max Font Size for Native Subpixel Antialiasing",
       "Font", "", nullptr, 0},
      {"gridsizedefault", "float64", "Grid Size (default for new patchers)", "Patching", "", "15 15", 0},
      {"fixwidthratio", "float64", "Fix Width Ratio", "Patching", "", "1", 0},
      {"refreshrate", "float64", "Refresh Interval (ms)", "Scheduler", "", "33.3333", 0},
      {"enablerefresh", "char", "Enable Refresh", "Scheduler", "onoff", "1", 0},
      {"setsleep", "float64", "Sleep Interval (ms)", "Scheduler", "", nullptr, 0},  // 2 once started
      {"setinterval", "float64", "Scheduler Interval (ms)", "Scheduler", "", "1", 0},
      {"seteventinterval", "float64", "Event Interval (ms)", "Scheduler", "", "2", 0},
      {"setslop", "float64", "Scheduler Slop (ms)", "Scheduler", "", "25", 0},
      {"setpollthrottle", "float64", "Poll Throttle", "Scheduler", "", "20", 0},
      {"setqueuethrottle", "float64", "Queue Throttle", "Scheduler", "", "10", 0},
  };
  // Counts the rows of the table, not the options of the receiver, so it catches a row lost in
  // editing; a newly added option needs a row of its own and a new count.
  EXPECT_EQ(std::size(rows), 42u);
  for (const Row &r : rows) {
    t_object *attr = object_attr_get(app(), gensym(r.name));
    // Stops the test at a missing option, because the next line sends a message to attr.
    ASSERT_NE(attr, nullptr) << r.name;
    // Symbols are unique per name, so comparing the pointers compares the type names.
    EXPECT_EQ(static_cast<t_symbol *>(object_method(attr, gensym("gettype"))), gensym(r.type)) << r.name;
    EXPECT_EQ(own(r.name, "label"), r.label) << r.name;
    EXPECT_EQ(own(r.name, "category"), r.category) << r.name;
    EXPECT_EQ(own(r.name, "style"), r.style) << r.name;
    if (r.value) {
      EXPECT_EQ(value(r.name), r.value) << r.name;
    }
    EXPECT_EQ(own_long(r.name, "invisible"), r.invisible) << r.name;
    EXPECT_EQ(own_long(r.name, "save"), 1) << r.name;
  }
  // the extras of the font and enumerated options, and where a flag option keeps its value
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  object_attr_attr_getvalueof(app(), gensym("default_fontsize"), gensym("enumvals"), &ac, &av);
  EXPECT_EQ(ac, 16);
  sysmem_freeptr(av);
  EXPECT_EQ(own("twobytesourcemode", "enumvals"), "<3 atoms>");
  EXPECT_EQ(own_long("system_fontname", "nofontpanel"), 1);
  EXPECT_EQ(own_long("fallback_fontname", "clearitem"), 1);
  // The attribute carries the address of the flag itself; the object pointer type is only its
  // wrapping, and nothing may treat it as an object. Equal addresses show that the option works on
  // g_yol_wantpreempt directly, not on a copy.
  EXPECT_EQ(object_attr_getobj(object_attr_get(app(), gensym("overdrive")), gensym("optionpointer")),
            reinterpret_cast<t_object *>(&g_yol_wantpreempt));
  // the receiver's own attributes are no options
  EXPECT_EQ(own_long("eventinterval", "save"), 0);
}

TEST_F(Preferences, LabelsAreQuotedIntoOneSymbol) {
  const char *plain = "Overdrive";
  const char *quoted = "\"Already Quoted\"";
  // EXPECT_EQ on two char pointers compares addresses, so this and the next check demand that a
  // label needing no quotes comes back as the very same pointer. The third has to compare text,
  // since its result is a new string.
  EXPECT_EQ(mayquote(plain), plain);
  EXPECT_EQ(mayquote(quoted), quoted);
  EXPECT_STREQ(mayquote("Auto Fix Width"), "\"Auto Fix Width\"");
  // a label of any length (plug-ins give them)
  std::string longlabel;
  while (longlabel.size() < 600) longlabel += "word ";
  // The loop stops at 600 characters, 120 times "word "; dropping the last space leaves a
  // 599-character label that ends in a word.
  longlabel.pop_back();
  // One option is defined again with each label, so every round also checks that the new label
  // replaces the previous one.
  for (const std::string &label : {std::string("Auto Fix Width"), std::string(plain), longlabel}) {
    preferences_define("yt_labelled", "long", label.c_str(), nullptr, "Test", 0, nullptr, nullptr, 0);
    EXPECT_EQ(own("yt_labelled", "label"), label);
  }
  // The quotes are used up when the label is parsed into a symbol. Quoting it a second time would
  // leave quote characters in the result.
  preferences_define("yt_labelled", "long", quoted, nullptr, "Test", 0, nullptr, nullptr, 0);
  EXPECT_EQ(own("yt_labelled", "label"), "Already Quoted");
}

TEST_F(Preferences, BoundOptionsReachTheirSettings) {
  // overdrive: the flag first, then the overdrive switch with the stored byte
  preferences_setlong("overdrive", 1);
  EXPECT_EQ(g_yol_wantpreempt, 1);
  EXPECT_EQ(critical_overdrive(), 1);
  // The option is one byte wide, and the low byte of 256 is 0. Both the flag and the switch must
  // go off; a setter that passed on the argument instead of the stored byte would leave overdrive
  // on.
  preferences_setlong("overdrive", 256);
  EXPECT_EQ(g_yol_wantpreempt, 0);
  EXPECT_EQ(critical_overdrive(), 0);

  // -1 reads the scheduler's value and changes nothing
  sched_setslop(30., nullptr);
  // The three values differ from the initial 25, 20 and 10, so a -1 that restored defaults instead
  // of reading the scheduler would fail the checks below.
  sched_setpollthrottle(15, nullptr);
  sched_setqueuethrottle(5, nullptr);
  for (const char *name : {"setslop", "setpollthrottle", "setqueuethrottle"}) preferences_setlong(name, -1);
  EXPECT_EQ(value("setslop"), "30");
  EXPECT_EQ(value("setpollthrottle"), "15");
  EXPECT_EQ(value("setqueuethrottle"), "5");
  sched_setslop(25., nullptr);
  sched_setpollthrottle(20, nullptr);
  sched_setqueuethrottle(10, nullptr);

  // The rows run in order and build on each other. For the grid size, starting from 15 15: "1 20"
  // leaves the width because 1 is not greater than 1, giving 15 20; "30" changes only the width,
  // giving 30 20; "15 15" then restores both.
  struct Case {
    const char *name, *set, *reads;
  } cases[] = {
      {"setinterval", "0.5", "1"},           // the timer's shortest interval
      {"setsleep", "2.9", "2"},              // a whole number of milliseconds
      {"gridsizedefault", "1 20", "15 20"},  // each only when greater than 1
      {"gridsizedefault", "30", "30 20"},    // one value: the height stays
      {"gridsizedefault", "15 15", "15 15"},
      {"maxcharheightforsubpixelantialiasing", "12.7", "12"},
      {"nativetextrendering", "5", "1"},
      {"seteventinterval", "4.7", "4"},
      {"fixwidthratio", "1.25", "1.25"},
      {"twobytesourcemode", "Shift-JIS", "Shift-JIS"},
      {"twobytesourcemode", "Autodetect", "Autodetect"},
      {"seteventinterval", "2", "2"},
      {"setinterval", "1", "1"},
      {"fixwidthratio", "1", "1"},
  };
  for (const Case &c : cases) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // Parsing gives each atom the type its text suggests, so "2.9" arrives as a float and the
    // option itself has to reduce it to 2. The array is allocated here and freed once the option
    // has been set.
    atom_setparse(&ac, &av, c.set);
    preferences_setatoms(c.name, ac, av);
    sysmem_freeptr(av);
    EXPECT_EQ(value(c.name), c.reads) << c.name << " " << c.set;
  }
  // Asks through the patcher's own call rather than the option, to show that the last grid row
  // reached the setting that new patchers use.
  double w = 0, h = 0;
  jpatcher_getdefaultgridsize(&w, &h);
  EXPECT_EQ(w, 15.);
  EXPECT_EQ(h, 15.);
}

TEST_F(Preferences, OptionsAndSettingsMessagesShareTheirStorage) {
  send("enablerefresh 0");
  EXPECT_EQ(value("enablerefresh"), "0");
  preferences_setlong("enablerefresh", 1);
  EXPECT_EQ(reply("getenablerefresh yt_reply"), "int 1");

  // Saved and put back by hand, because this setting has no fixed initial value to return to: it
  // changes once the scheduler has started.
  const t_int32 sleep = g_yol_sleep;
  preferences_setfloat("setsleep", 2.9);
  EXPECT_EQ(reply("getsleep yt_reply"), "int 2");
  g_yol_sleep = sleep;

  send("fixwidthratio 1.5");
  EXPECT_EQ(value("fixwidthratio"), "1.5");
  send("fixwidthratio 1");
  // The option is an interval in milliseconds, while the messages speak of refreshes per second.
  // Hence 20 ms answers as 1000/20 = 50, and "refreshrate 30" reads back as 1000/30 = 33.3333.
  preferences_setfloat("refreshrate", 20.);
  EXPECT_EQ(reply("getrefreshrate yt_reply"), "float 50");
  send("refreshrate 30");
  EXPECT_EQ(value("refreshrate"), "33.3333");
  send("setpollthrottle 7");
  EXPECT_EQ(value("setpollthrottle"), "7");
  send("setpollthrottle 20");
  // Message and option have different names here, as with autoboxedit below, so the link between
  // them is a deliberate mapping and not the general rule that an option answers to its own name.
  send("setdlgtofilepath 1");
  EXPECT_EQ(value("savedialogshowsfilelocation"), "1");
  send("setdlgtofilepath 0");
  send("autoboxedit 1");
  EXPECT_EQ(value("autoboxedit_patching"), "1");
  send("autoboxedit 0");

  // "preempt" sets the option, refused while tracing
  g_outlet_trace.tracing = 1;
  send("preempt 1");
  EXPECT_EQ(value("overdrive"), "0");
  // Has to be cleared before the next send, which would otherwise be refused as well; the trace
  // state is global and would also reach later tests.
  g_outlet_trace.tracing = 0;
  send("preempt 1");
  EXPECT_EQ(value("overdrive"), "1");
  EXPECT_EQ(critical_overdrive(), 1);
  send("preempt 0");
  EXPECT_EQ(critical_overdrive(), 0);
  // an option is also a message of its own name
  send("export_dpi 150");
  EXPECT_EQ(preferences_getlong("export_dpi"), 150);
  // Back to the initial value that the table of built-in options expects.
  preferences_setlong("export_dpi", 72);
}

TEST_F(Preferences, FontOptionsNameTheToolkitsFontExceptWhileDefaultsApply) {
  for (int i = 0; i < 5; ++i) sched_dequeue();  // what earlier sets left for the main thread
  // Cleared only after the queue has been emptied; refreshes still pending from earlier tests
  // would otherwise be counted here.
  g_toolkit_fonts.clear();
  g_refreshes = 0;
  // Applying the defaults sets the system font too, but the toolkit must not hear of it: the list
  // checked below holds Courier alone.
  preferences_defaults();
  preferences_setsym("system_fontname", gensym("Courier"));
  for (int i = 0; i < 5; ++i) sched_dequeue();
  EXPECT_EQ(g_toolkit_fonts, std::vector<std::string>{"Courier"});
  // the defaults set the system and fallback fonts; each set refreshes every window once
  EXPECT_EQ(g_refreshes, 3);
  preferences_setsym("system_fontname", gensym("Arial"));
  sched_dequeue();
  EXPECT_EQ(preferences_getsym("system_fontname"), gensym("Arial"));
}

// What an owner's setter hears.
std::vector<std::string> g_heard;
// Records the values and stores them nowhere, so g_heard is the evidence of what the option passed
// on. It reads every atom as a long, which suits the whole-number rectangles used here.
t_yol_err heard_set(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  std::string s;
  for (t_atom_long i = 0; i < argc; ++i) {
    if (i) s += ' ';
    s += std::to_string(atom_getlong(argv + i));
  }
  g_heard.push_back(s);
  return 0;
}

TEST_F(Preferences, AnOptionDefinedOverAKeptValueHearsItOnce) {
  yoltest::PrefsHome home;
  // No option of this name is defined yet, so restoring the file has to create a placeholder that
  // holds the four numbers.
  home.write("yt.json", R"({"preferences": {"yt_docrect": [0, 0, 400, 300]}})");
  short folder = 0;
  ASSERT_EQ(preferences_path("", 0, &folder), 0);
  t_dictionary *root = nullptr, *sub = nullptr;
  ASSERT_EQ(preferences_restore(app(), "yt.json", gensym("preferences"), folder, &root, &sub), 0);
  // Freed before the values are read, so the checks below also show that the placeholder does not
  // depend on the dictionary it came from.
  object_free(root);
  EXPECT_EQ(own_long("yt_docrect", "instanceattr"), 1);  // a placeholder, not saved
  EXPECT_EQ(own_long("yt_docrect", "save"), 0);
  EXPECT_EQ(value("yt_docrect"), "0 0 400 300");

  // Emptied just before the definition, so the single entry expected afterwards can only come from
  // preferences_define handing over the kept value.
  g_heard.clear();
  t_object *attr = preferences_define("yt_docrect", "atom", "Documentation Window", "rect", "", 0, nullptr,
                                      yol_method(heard_set), PREFERENCES_INVISIBLE);
  // The definition must return the attribute that is now registered under the name, not a detached
  // one.
  EXPECT_EQ(attr, object_attr_get(app(), gensym("yt_docrect")));
  EXPECT_EQ(g_heard, std::vector<std::string>{"0 0 400 300"});
  EXPECT_EQ(own_long("yt_docrect", "save"), 1);
  EXPECT_EQ(own_long("yt_docrect", "invisible"), 1);
  // A real option now: the inspector shows it as the program's own, not as one the user added
  // (which it would offer to rename and remove, in a label of its own).
  EXPECT_EQ(own_long("yt_docrect", "instanceattr"), 0);
  t_atom r[4];
  // Fills the rectangle with 10, 20, 30, 40, unlike the kept value in every place.
  for (int i = 0; i < 4; ++i) atom_setlong(r + i, 10 * (i + 1));
  preferences_setatoms("yt_docrect", 4, r);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"0 0 400 300", "10 20 30 40"}));

  // a new name: an instance option of its own storage; the no-save flag leaves out the mark
  yoltest::ConsoleCapture console;
  preferences_define("yt_fresh", "long", "Fresh", nullptr, "Test", 0, nullptr, nullptr, PREFERENCES_NOSAVE);
  // defined again (no placeholder): the same option, nothing posted
  EXPECT_EQ(preferences_define("yt_fresh", "long", "Fresh", nullptr, "Test", 0, nullptr, nullptr, PREFERENCES_NOSAVE),
            object_attr_get(app(), gensym("yt_fresh")));
  EXPECT_EQ(own_long("yt_fresh", "instanceattr"), 0);
  EXPECT_TRUE(console.texts().empty());
  preferences_setlong("yt_fresh", 7);
  EXPECT_EQ(value("yt_fresh"), "7");
  EXPECT_EQ(own_long("yt_fresh", "save"), 0);
  EXPECT_EQ(own("yt_fresh", "style"), "");
  // a flag option of the instance, with its notifier
  static t_uint8 flag = 0;
  // Static, like the flag, because the option remains defined after the test returns and still
  // refers to both. The notifier is a lambda without captures, so it converts to a plain function
  // pointer and can reach only static variables.
  static t_atom_long notified = 0;
  preferences_defineoption(
      "yt_flag", "A Flag", "Test", &flag, [](t_object *, t_atom_long v) { notified = v; }, 0);
  // 0x1ff is 511; the byte keeps 0xff, which is 255 unsigned and -1 signed. The notifier is given
  // the stored byte, not the 511 that was passed in.
  preferences_setlong("yt_flag", 0x1ff);
  EXPECT_EQ(flag, 0xff);
  EXPECT_EQ(notified, -1);  // the stored byte, read as signed
  EXPECT_EQ(own("yt_flag", "style"), "onoff");
}

// The inspector's own look: an object with the three attributes it sets.
struct t_inspector {
  t_object ob;
  // The attributes below are registered by offset as four float64 values each, so these must stay
  // arrays of four doubles; name_width likewise has to match its "long".
  double brgba[4], frgba[4];
  t_atom_long name_width;
  void *obex;
};

TEST_F(Preferences, InspectorQuestions) {
  // The position starts at 5, 6 and the size at 0, 0, so the result shows that the question fills
  // in a size of 640 by 360 and leaves the position alone.
  double x = 5, y = 6, w = 0, h = 0;
  object_method(app(), gensym("inspector_rect"), &x, &y, &w, &h);
  EXPECT_EQ((std::vector<double>{x, y, w, h}), (std::vector<double>{5, 6, 640, 360}));
  t_symbol *title = nullptr, *clue = nullptr, *name = nullptr, *size = nullptr, *face = nullptr;
  object_method(app(), gensym("inspector_title"), &title);
  object_method(app(), gensym("inspector_clueclass"), &clue);
  // The answers come back through the pointers in the order name, size, face; swapping two of them
  // would mix up the option names without any type error.
  object_method(app(), gensym("inspector_fontattr"), &name, &size, &face);
  EXPECT_EQ(title, gensym("Preferences"));
  EXPECT_EQ(clue, gensym("yol"));
  EXPECT_EQ((std::vector<t_symbol *>{name, size, face}),
            (std::vector<t_symbol *>{gensym("default_fontname"), gensym("default_fontsize"),
                                     gensym("default_fontface")}));

  t_class *c = class_new("preferencestest_inspector", nullptr, nullptr, sizeof(t_inspector), nullptr, 0);
  class_addattr(c, attr_offset_array_new("brgba", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(t_inspector, brgba)));
  class_addattr(c, attr_offset_array_new("frgba", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(t_inspector, frgba)));
  class_addattr(c, attr_offset_new("name_width", gensym("long"), 0, nullptr, nullptr,
                                   offsetof(t_inspector, name_width)));
  class_register(CLASS_NOBOX, c);
  auto *ins = static_cast<t_inspector *>(object_alloc(c));
  object_method(app(), gensym("inspector_customize"), ins);
  // A float holds 0.96 as about 0.95999998, and widening it to double does not bring the lost
  // digits back. Comparing with the plain double 0.96 would fail; the 1 in the last place is exact
  // in both types.
  const double b = static_cast<float>(0.96), f = static_cast<float>(0.89);  // through float atoms
  EXPECT_EQ((std::vector<double>(ins->brgba, ins->brgba + 4)), (std::vector<double>{b, b, b, 1}));
  EXPECT_EQ((std::vector<double>(ins->frgba, ins->frgba + 4)), (std::vector<double>{f, f, f, 1}));
  EXPECT_EQ(ins->name_width, 336);
  object_free(ins);
}

}  // namespace
