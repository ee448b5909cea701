// The application receiver object "yol": every application message is accepted, the class and
// its attributes, the settings and their replies, quitting through the hook (also from message
// text), the version word, the main-tick counter, file and path messages, jargon and ".amp" files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "obj/appflags.h"
#include "obj/mess_internal.h"
#include "obj/outlet_internal.h"
#include "shell/yolapp_internal.h"
#include "temp_tree.h"
#include "systimer_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_qelem.h"
#include "yol/ext_register.h"
#include "sched/abort_internal.h"
#include "yol/ext_sched.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"
#include "yol/ext_retired.h"
#include "yol/ext_sysmenu.h"
#include "yol/ext_systime.h"

// The tool windows' calls, recorded: the Clue window's texts, the favourite fonts and a text dialog
// that answers OK with a text when its prompt is "yt_ok" and cancel otherwise.
std::vector<std::string> g_tools;
// The record holds the user number, head and text, with brackets round the two strings so that an
// emptied window still shows up, as "clue -1 [] []". Both strings are joined into a std::string,
// so neither may be null.
extern "C" void jclue_writetext(t_atom_long usertext, const char *head, const char *text) {
  g_tools.push_back("clue " + std::to_string(usertext) + " [" + head + "] [" + text + "]");
}
extern "C" void fontpanel_addfavorite(t_symbol *name) {
  g_tools.push_back(std::string("favorite ") + name->s_name);
}
// The answer is the given text plus " typed", so "words" comes back as "words typed". It lives in
// a static string: the returned pointer stays valid after the call but changes with the next one,
// and the caller must not free it.
extern "C" t_int32 jdialog_showtext(const char *prompt, const char *text, t_atom_long, char **result) {
  static std::string answer;
  answer = std::string(text) + " typed";
  const bool ok = std::strcmp(prompt, "yt_ok") == 0;
  *result = ok ? answer.data() : nullptr;
  return ok ? 1 : 0;
}

namespace {

// Every message the application receiver object registers.
const char *const kSelectors[] = {
    // lifecycle and diagnostics
    "quit", "quitnow", "clean", "debug", "size", "counter", "reset", "set", "goto", "printsymvalue", "takedump",
    "printqueue", "within_freeobject", "setcontext", "usecontext", "test2floats", "test3floats", "test4floats",
    "test5floats", "testdialog", "portenforce",
    // scheduler, timing and runtime queries
    "preempt", "checkpreempt", "interval", "sendinterval", "setsleep", "getsleep", "seteventinterval",
    "geteventinterval", "setslop", "getslop", "setpollthrottle", "getpollthrottle", "setqueuethrottle",
    "getqueuethrottle", "refreshrate", "getrefreshrate", "enablerefresh", "getenablerefresh", "refresh", "system",
    "getsystem", "runtime", "getruntime", "midi", "midilist", "dspstatus",
    // editing, display and file settings
    "autoboxedit", "autoboxedit_patching", "autoboxedit_presentation", "selecttextonclick_patching",
    "selecttextonclick_presentation", "getautoboxedit", "getautoboxedit_patching", "getautoboxedit_presentation",
    "getselecttextonclick_patching", "getselecttextonclick_presentation", "fixwidthratio", "getfixwidthratio",
    "getimportfontscale", "setdefaultpatcherwidth", "getdefaultpatcherwidth", "setdefaultpatcherheight",
    "getdefaultpatcherheight", "setmirrortoconsole", "getmirrortoconsole", "setdlgtofilepath",
    "getsetdlgtofilepath", "getenablepathcache", "notypeinfo", "macsmartquotes", "modifiers", "bpatcher",
    "yolinwmenu", "setoption", "optionsdirty", "newobjectlist", "snaptogrid", "boxcolor", "getboxcolor",
    "favoritefont", "fontmap", "genericfontmap", "savefontmap", "genericsavefontmap", "fontinfo",
    // screen, cursor and menu bar
    "hidemenubar", "showmenubar", "hidecursor", "showcursor", "movecursor", "pupdate",
    // files, paths, formats and plug-ins
    "openfile", "openfilefront", "closefile", "tinge", "showtinge", "notify", "paths", "externs", "setsearchpath",
    "setsearchpath_nonrecursive", "sethelppath", "sendapppath", "pathtest", "setdialogpath", "objectfile",
    "fileformat", "definesniffer", "formats", "definekind", "dumpkinds", "oblist", "findertest", "dumpxpcolls",
    "recentfile", "userprefcfminstall", "disablecfmobjects",
    // web and reference pages
    "launch_browser", "launchbrowser", "html_ref", "htmlref",
    // menu commands
    "newtext", "runtime_newtext", "about", "open", "jopen", "openastext", "openrecent", "midisetup", "resume",
    "preferences", "editor", "extra", "shortcut", "definecommand", "lookupcommand", "updatecommand", "updatemenu",
    "listrecent", "listtemplates", "listcolors", "listeditors", "listextras", "listclippings", "listwindows",
    "hidesubs", "yolwindow", "window", "closeall", "minimizeall", "bringalltofront", "showdoc", "opendoc", "openweb",
    "docintro", "docnew", "shortcuts", "keycommands", "yolindex", "vrnindex", "pelindex", "doctesting",
    // other messages
    "jargon", "definejargon", "killjargon", "showclue", "makeamp", "getpattr_separator",
    // accepted with no effect
    "v2", "start", "enabledspstatus", "flange", "printthreads", "db.flushorphans", "db.reset", "db.update", "int",
    "write", "granularity", "setfloatyolwindow", "enablepathcache", "traceautostep", "db.disable", "stop",
    "setyolwindowsize", "setfinderwindowsize", "setcollwindowsize", "importfontscale", "getfloatyolwindow",
    "fontinfomake", "fontinfomakecode", "db.object_typed", "setactionpath", "buildcollective", "listskinfiles",
    "listfonts", "removeallwiretaps", "newfilebrowser", "showdebugger", "showwiretaps", "showmatrixprobe",
    "refgen", "ref_generate", "install", "newpatcher", "newjpatcher", "newtable", "newtimeline",
    "template", "newfromclipboard", "traceenable", "tracedisable", "tracestep", "tracecontinue", "traceabort",
    "tracepause", "showfloatinspector", "hidefloatinspector", "cascade", "tilehorizontally", "tilevertically",
    "restoreall", "debugpanel", "filepreferences", "defaults", "db.filter", "db.object_addinternal",
    "db.addobjectmetadata", "db.addmetadata", "db.exportmetadata", "db.importmetadata", "db.addezquerytolist",
    "db.addqueryfiletolist", "db.log"};

// A receiver for the replies of the get-messages: records each message's selector and atoms.
struct t_recorder {
  // The object header is the whole struct, so a recorder pointer and a t_object pointer are the
  // same address and can be cast either way.
  t_object ob;
};
// Shared by every handler below. SetUp and reply() empty it, so a test sees only what arrived
// since then.
std::vector<std::string> g_replies;

// Builds one line from the selector and its atoms, each with a space in front: selector "int" with
// the atom 5 gives "int 5". The expected strings in the tests depend on this exact form.
std::string atoms_text(t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string out = s->s_name;
  for (t_atom_long i = 0; i < argc; ++i) {
    // Holds one atom at a time. With the leading space and the closing zero, a symbol longer than
    // 62 characters is cut, not overrun.
    char buf[64];
    switch (atom_gettype(argv + i)) {
      case A_LONG: std::snprintf(buf, sizeof buf, " %ld", static_cast<long>(atom_getlong(argv + i))); break;
      // %g drops trailing zeros, which is why the expected replies read "float 20" and "float
      // -2.5".
      case A_FLOAT: std::snprintf(buf, sizeof buf, " %g", static_cast<double>(atom_getfloat(argv + i))); break;
      case A_SYM: std::snprintf(buf, sizeof buf, " %s", atom_getsym(argv + i)->s_name); break;
      default: std::snprintf(buf, sizeof buf, " ?");
    }
    out += buf;
  }
  return out;
}
void recorder_anything(t_recorder *, t_symbol *s, t_atom_long argc, t_atom *argv) {
  g_replies.push_back(atoms_text(s, argc, argv));
}
// A typed "int" handler receives a plain number without a selector, so both are put together again
// to give the same form as a message that arrives through "anything".
void recorder_int(t_recorder *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  recorder_anything(x, gensym("int"), 1, &a);
}
void recorder_float(t_recorder *x, double f) {
  t_atom a;
  atom_setfloat(&a, static_cast<float>(f));
  recorder_anything(x, gensym("float"), 1, &a);
}

// Keeps only the name of the notification. Sender and data are ignored, so a test can count
// notifications but not tell who sent them.
void recorder_notify(t_recorder *, t_symbol *, t_symbol *msg, void *, void *) {
  g_replies.push_back(std::string("notify ") + msg->s_name);
}

// Counts calls of the quit hook. It is zeroed before each test, and stays zero unless the test
// installs count_quit.
int g_quits = 0;
void count_quit() { ++g_quits; }

// All tests share one application receiver and one recorder, made once for the suite. A setting
// changed in one test is still there in the next, which is why many tests end by putting values
// back.
class Yol : public ::testing::Test {
 protected:
  // The receiver must exist before the first send(), and the recorder class must be registered
  // before an instance of it is allocated.
  static void SetUpTestSuite() {
    yolapp_receiver_init();
    t_class *c = class_new("yoltest_recorder", nullptr, nullptr, sizeof(t_recorder), nullptr, 0);
    // Plain numbers have handlers of their own here; other typed selectors, such as "macintosh"
    // from "getsystem", fall through to "anything".
    class_addmethod(c, yol_method(recorder_int), "int", A_LONG, 0);
    class_addmethod(c, yol_method(recorder_float), "float", A_FLOAT, 0);
    class_addmethod(c, yol_method(recorder_anything), "anything", A_GIMME, 0);
    // A_CANT marks a handler that is called directly with C arguments and cannot be reached by a
    // typed message.
    class_addmethod(c, yol_method(recorder_notify), "notify", A_CANT, 0);
    class_register(CLASS_NOBOX, c);
    recorder_ = static_cast<t_object *>(object_alloc(c));
    // Binding the recorder to a symbol is what lets a query name it: "getsleep yt_reply" looks up
    // yt_reply and sends its answer to the object found there.
    gensym("yt_reply")->s_thing = recorder_;
  }
  void SetUp() override {
    g_replies.clear();
    g_quits = 0;
    // With no hook installed "quit" and "quitnow" do nothing, so the sweep over all selectors can
    // send them too.
    yolapp_setquithook(nullptr);
  }
  // Looks the binding up on each call, so it gives null until yolapp_receiver_init has run.
  static t_object *app() { return gensym("yol")->s_thing; }
  // Sends the message given as text ("setsleep 5") to "yol".
  static void send(const char *text) {
    // Room for the selector and 15 arguments; further atoms are dropped by the clamp below.
    t_atom av[16];
    // A zero count and a null pointer ask atom_setparse to allocate the array itself, so the block
    // has to be freed here.
    t_atom_long ac = 0;
    t_atom *atoms = nullptr;
    atom_setparse(&ac, &atoms, text);
    if (ac > 16) ac = 16;
    // The atoms move to the stack first, so the parsed block is already freed when the handler
    // runs, whatever the handler does.
    std::copy(atoms, atoms + ac, av);
    sysmem_freeptr(atoms);
    // The first atom is the selector and the rest are arguments: "setsleep 5" sends "setsleep"
    // with one atom, 5. The text must therefore hold at least a selector, or the count would be
    // negative.
    typedmess(app(), atom_getsym(av), ac - 1, av + 1);
  }
  // Returns the last line recorded for this message, or an empty string if nobody answered. Older
  // replies are cleared first, so a silent query cannot pass on a stale one. It works for queries
  // that answer at once, on this thread.
  static std::string reply(const char *text) {
    g_replies.clear();
    send(text);
    return g_replies.empty() ? "" : g_replies.back();
  }
  static inline t_object *recorder_ = nullptr;
};

TEST_F(Yol, InitBindsOneInstanceOnceAndTheNewestVariable) {
  t_object *first = app();
  ASSERT_NE(first, nullptr);
  // A second init must keep the same object, since the symbol "yol" and other holders may already
  // point to it.
  yolapp_receiver_init();
  EXPECT_EQ(app(), first);
  EXPECT_EQ(first, &yolapp_receiver()->ob);
  EXPECT_EQ(object_classname(first), gensym("yol"));
  // The symbol is bound to the address of the variable itself, not to an object stored in it,
  // hence the cast.
  EXPECT_EQ(gensym("g_yol_newest")->s_thing, reinterpret_cast<t_object *>(&g_yol_newest));
  EXPECT_EQ(yolapp_receiver()->eventinterval, 2);
  EXPECT_EQ(yolapp_receiver()->activewindow, nullptr);
  // the class lives in "nobox" and cannot be made from box text
  EXPECT_NE(class_findbyname(CLASS_NOBOX, gensym("yol")), nullptr);
  yoltest::ConsoleCapture cap;
  // The class is registered, but not among the box classes, so making it as a box gives null.
  EXPECT_EQ(object_new_typed(CLASS_BOX, gensym("yol"), 0, nullptr), nullptr);
}

// Two passes over the list: first each selector is looked up in the class, then each one is sent
// with arguments built from its own declared types.
TEST_F(Yol, EveryApplicationMessageIsRegisteredAndAccepted) {
  std::set<std::string> unique(std::begin(kSelectors), std::end(kSelectors));
  // A selector listed twice would collapse in the set and make the two sizes differ.
  EXPECT_EQ(unique.size(), std::size(kSelectors));  // the list above names each message once
  t_class *c = object_class(app());
  for (const char *sel : kSelectors) EXPECT_NE(class_mess(c, gensym(sel)), nullptr) << sel;
  // Shows that the lookup does return null for an unknown name, without which the checks in the
  // loop above would prove nothing.
  EXPECT_EQ(class_mess(c, gensym("yt_nosuchmessage")), nullptr);

  // Each message typed with atoms of its declared types reaches its handler: no "doesn't
  // understand" and no missing arguments. (Without a dialog runner, dialogs answer cancel.)
  yoltest::ConsoleCapture cap;
  // The sweep sends zeros to the setters, "setsleep" and "interval" among them, so the values in
  // force are kept for the end of the test.
  const t_atom_long sleep = g_yol_sleep;
  const double interval = systimer_getinterval();
  for (const char *sel : kSelectors) {
    t_messlist *m = class_mess(c, gensym(sel));
    ASSERT_NE(m, nullptr);
    // One atom for each of the eight type slots at most, so the loop below cannot run past the
    // array.
    t_atom av[8];
    t_atom_long ac = 0;
    bool direct = false, back = false;
    // The type list ends at the first zero entry, or after eight entries if it is full.
    for (int i = 0; i < 8 && m->m_type[i]; ++i) {
      // The cast keeps a type code from turning negative where char is signed, which would stop it
      // matching its case label.
      switch (static_cast<unsigned char>(m->m_type[i])) {
        case A_LONG: case A_DEFLONG: atom_setlong(av + ac++, 0); break;
        case A_FLOAT: case A_DEFFLOAT: atom_setfloat(av + ac++, 0); break;
        // No object is bound to yt_nobody, so a query sent with it finds no one to answer.
        case A_SYM: case A_DEFSYM: atom_setsym(av + ac++, gensym("yt_nobody")); break;
        case A_CANT: direct = true; break;
        case A_GIMMEBACK: back = true; break;
        // Types without a case of their own, such as A_GIMME, add no atom, so those messages
        // arrive with no arguments for that slot.
        default: break;
      }
    }
    // These handlers take C arguments instead of atoms, so a typed call would not fit them. Their
    // presence in the class was checked above.
    if (direct) continue;
    if (back) {
      t_atom rv;
      // Handlers of this kind hand back a result through an atom, so they are called with a place
      // to put it, and 0 means that the call went through.
      EXPECT_EQ(object_method_typed(app(), gensym(sel), ac, av, &rv), 0) << sel;
    } else {
      typedmess(app(), gensym(sel), ac, av);
    }
  }
  // Only the two texts that mean "not delivered" count as failures. A handler may still complain
  // about a zero or about yt_nobody.
  for (const auto &line : cap.texts()) {
    EXPECT_EQ(line.find("doesn't understand"), std::string::npos) << line;
    EXPECT_EQ(line.find("missing arguments"), std::string::npos) << line;
  }
  // an unknown selector still draws the kernel's error
  cap.clear();
  // Proves that the capture would have caught an undelivered message, since this one must leave
  // the very text searched for above.
  send("yt_nosuchmessage");
  EXPECT_TRUE(cap.contains("doesn't understand \"yt_nosuchmessage\""));
  // put back what the sweep changed
  g_yol_sleep = sleep;
  systimer_setinterval(interval);
  g_yol_flush = 1;
  yolapp_receiver()->eventinterval = 2;
}

TEST_F(Yol, DirectMessagesAnswerThroughObjectMethod) {
  EXPECT_STREQ(static_cast<const char *>(object_method(app(), gensym("getpattr_separator"))), "::");
  yol_pattr_separator(yolapp_receiver(), gensym("osc"));
  EXPECT_STREQ(static_cast<const char *>(object_method(app(), gensym("getpattr_separator"))), "/");
  // A null name brings back "::". The separator is shared state, and another test starts by
  // expecting "::".
  yol_pattr_separator(yolapp_receiver(), nullptr);
  EXPECT_STREQ(yol_getpattr_separator(yolapp_receiver()), "::");
  EXPECT_EQ(object_method(app(), gensym("within_freeobject")), nullptr);
}

TEST_F(Yol, ReferencePageMarks) {
  t_class *c = object_class(app());
  // Gives -1 when the class has no method object for the selector, so a missing message is not
  // mistaken for one whose mark is 0.
  auto mark = [&](const char *sel) -> t_atom_long {
    t_object *mo = class_getmethod_object(c, gensym(sel));
    return mo ? object_attr_getlong(mo, gensym("undocumented")) : -1;
  };
  struct Case {
    const char *sel;
    t_atom_long undocumented;
  } cases[] = {{"quit", 0},     {"debug", 0},      {"getenablepathcache", 0}, {"buildcollective", 0},
               {"dspstatus", 0}, {"quitnow", 1},   {"makeamp", 1},            {"refgen", 1},
               {"about", 1},     {"v2", 1},        {"getpattr_separator", 1}};
  for (const auto &k : cases) EXPECT_EQ(mark(k.sel), k.undocumented) << k.sel;
  // "dspstatus" carries no mark at all
  t_object *ds = class_getmethod_object(c, gensym("dspstatus"));
  // The table above gets 0 for "dspstatus" as well, since reading a missing attribute as a number
  // also gives 0. Looking up the attribute itself tells "absent" from "present and zero".
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(object_attr_get(ds, gensym("undocumented")), nullptr);
}

TEST_F(Yol, OwnAttributes) {
  t_object *x = app();
  // users may set only the event interval
  for (const char *a : {"activewindow", "fontpanelfontname", "fontpanelfontsize", "fontpanelfontface",
                        "fontpanelfontcolor", "quitting"})
    EXPECT_EQ(object_attr_usercanset(x, gensym(a)), 0) << a;
  EXPECT_EQ(object_attr_usercanset(x, gensym("eventinterval")), 1);
  // Reads an attribute of the attribute: "invisible" belongs to "quitting", not to the receiver.
  EXPECT_EQ(object_attr_attr_getlong(x, gensym("quitting"), gensym("invisible")), 1);
  EXPECT_EQ(object_attr_attr_getlong(x, gensym("fontpanelfontcolor"), gensym("paint")), 1);
  EXPECT_EQ(object_attr_getsym(object_attr_get(x, gensym("fontpanelfontname")), gensym("default")), gensym("Arial"));

  // "eventinterval" as a message sets the attribute unchecked; "seteventinterval" checks
  send("eventinterval 0");
  // Zero is stored here although "seteventinterval 0" is refused further down, which shows that
  // the two messages take different paths.
  EXPECT_EQ(yolapp_receiver()->eventinterval, 0);
  send("seteventinterval 5");
  EXPECT_EQ(yolapp_receiver()->eventinterval, 5);
  send("seteventinterval 0");
  EXPECT_EQ(yolapp_receiver()->eventinterval, 5);
  EXPECT_EQ(reply("geteventinterval yt_reply"), "int 5");
  // the event-loop timer watches the period: "seteventinterval" tells the receiver's clients
  ASSERT_EQ(object_attach_byptr(recorder_, x), 0);
  // Cleared after attaching, so that only notifications caused by the next two messages are
  // counted.
  g_replies.clear();
  send("seteventinterval 7");
  // A refused value must not notify: 7 is accepted and -3 is not, so exactly one "notify
  // attr_modified" is expected.
  send("seteventinterval -3");
  // Detached before the checks and the attribute changes below, which could otherwise add
  // notifications to the record.
  object_detach_byptr(recorder_, x);
  EXPECT_EQ(g_replies, std::vector<std::string>{"notify attr_modified"});
  yolapp_receiver()->eventinterval = 2;

  // the program's own setters: the active window object, the colour with a missing alpha
  t_atom a;
  atom_setobj(&a, recorder_);
  EXPECT_EQ(object_attr_setvalueof(x, gensym("activewindow"), 1, &a), 0);
  EXPECT_EQ(yolapp_receiver()->activewindow, recorder_);
  // An atom holding a null object clears the active window, so no pointer to the recorder stays
  // behind in the receiver.
  atom_setobj(&a, nullptr);
  object_attr_setvalueof(x, gensym("activewindow"), 1, &a);
  EXPECT_EQ(yolapp_receiver()->activewindow, nullptr);
  // Three atoms for a four-part colour: the setter has to fill in alpha as 1.0. The values 0.25,
  // 0.5 and 0.75 are exact in single precision, so they can be compared exactly as doubles.
  t_atom rgb[3];
  atom_setfloat(rgb, 0.25);
  atom_setfloat(rgb + 1, 0.5);
  atom_setfloat(rgb + 2, 0.75);
  object_attr_setvalueof(x, gensym("fontpanelfontcolor"), 3, rgb);
  EXPECT_DOUBLE_EQ(yolapp_receiver()->fontpanelfontcolor[0], 0.25);
  EXPECT_DOUBLE_EQ(yolapp_receiver()->fontpanelfontcolor[2], 0.75);
  EXPECT_DOUBLE_EQ(yolapp_receiver()->fontpanelfontcolor[3], 1.0);
  object_attr_setlong(x, gensym("quitting"), 1);
  EXPECT_EQ(yolapp_receiver()->quitting, 1);
  // Lowered again because the receiver lives on and later tests would find it marked as quitting.
  object_attr_setlong(x, gensym("quitting"), 0);
}

TEST_F(Yol, QuitCallsTheHookOnTheMainThread) {
  send("quit");  // no hook installed: nothing happens
  EXPECT_EQ(g_quits, 0);

  yolapp_setquithook(count_quit);
  EXPECT_EQ(yolapp_getquithook(), &count_quit);
  send("quit");  // sent on the main thread: at once
  EXPECT_EQ(g_quits, 1);
  send("quitnow");
  EXPECT_EQ(g_quits, 2);

  // from another thread "quit" waits for the main thread's next tick; "quitnow" does not wait
  std::thread t([] { typedmess(gensym("yol")->s_thing, gensym("quit"), 0, nullptr); });
  // Joining first makes sure that the message has been sent. A count still at 2 then means that
  // the quit is waiting, not that the thread was slow.
  t.join();
  EXPECT_EQ(g_quits, 2);
  yol_tick();
  EXPECT_EQ(g_quits, 3);
  // A second tick must not run the same quit again: it leaves the queue once it has been served.
  yol_tick();
  EXPECT_EQ(g_quits, 3);
}

// The receiver is named inside the text, after the semicolon, so the buffer is evaluated with a
// null target. The second text also has a carriage return after the first semicolon and a closing
// semicolon.
TEST_F(Yol, QuitAsMessageTextReachesTheReceiver) {
  yolapp_setquithook(count_quit);
  for (const char *text : {"; yol quit", ";\ryol quit;"}) {
    t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", text);
    // binbuf_text takes the address of a text pointer, so it gets a separate pointer into a local
    // copy and the string literal stays out of its reach.
    char *tp = buf;
    binbuf_text(b, &tp, static_cast<t_atom_long>(std::strlen(buf)));
    const int before = g_quits;
    binbuf_eval(b, 0, nullptr, nullptr);
    // The tick lets a quit that was put off for the main thread run before the count is compared.
    yol_tick();
    EXPECT_EQ(g_quits, before + 1) << text;
    // The buffer belongs to this loop and is freed on each round.
    freeobject(reinterpret_cast<t_object *>(b));
  }
}

TEST_F(Yol, VersionWord) {
  // Each part of the version fills one hex digit: "4.6.3b1" gives 4, 6, 3, so 0x463, and the beta
  // suffix is ignored. A part that does not fit counts as 0: 12 in "5.0.12b4" gives 0x500 and -2
  // in "1.-2.3" gives 0x103. A standalone adds 0x4000. Null means 4.6, while an empty text or one
  // without a number gives 0.
  struct Case {
    const char *text;
    t_atom_long standalone;
    int word;
  } cases[] = {{"4.6.3b1", 0, 0x463}, {"5.0.12b4", 0, 0x500}, {"4.6", 0, 0x460},  {nullptr, 0, 0x460},
               {"4.6.3", 1, 0x4463},  {nullptr, 1, 0x4460}, {"7", 0, 0x700},    {"", 0, 0},
               {"1.-2.3", 0, 0x103},  {"junk", 0, 0}};
  for (const auto &k : cases)
    EXPECT_EQ(static_cast<int>(yolapp_versionword(k.text, k.standalone)), k.word) << (k.text ? k.text : "(none)");
}

TEST_F(Yol, SerialnoStaysWithinATickAndAdvancesWithEach) {
  // Earlier tests may have ticked already, so the counter is compared with its present value and
  // not with a fixed number.
  const t_int32 a = serialno();
  EXPECT_EQ(serialno(), a);
  yol_tick();
  EXPECT_EQ(serialno(), a + 1);
  EXPECT_EQ(serialno(), a + 1);
}

TEST_F(Yol, SettersCheckTheirBoundsAndQueriesReply) {
  // Values in force before the table runs, put back at the end because later tests share them.
  const t_int32 sleep = g_yol_sleep;
  const double interval = systimer_getinterval();
  const double flush = sysqelem_getflushinterval();
  // The rows run in order and build on each other. "setsleep -1" expects 3 because the row before
  // stored 3 and a negative value is refused. A width of 100 is refused and leaves 600, while 101
  // is accepted, so the limit lies between them.
  struct Case {
    const char *set;    // sent first (may be empty)
    const char *query;  // then this, answering yt_reply
    // For "system" and "runtime" the rest of the message is itself a message, run only if the
    // condition holds: "system macintosh setsleep 5" gives 5, then "system windows setsleep 6" and
    // "runtime 0 setsleep 7" leave it at 5, and "runtime 1 setsleep 8" gives 8. In "system
    // macintosh 9" no selector follows, so 8 stays.
    const char *reply;
  } cases[] = {
      {"setsleep 3", "getsleep yt_reply", "int 3"},
      {"setsleep -1", "getsleep yt_reply", "int 3"},
      {"setsleep 0", "getsleep yt_reply", "int 0"},
      {"interval 0.5", "sendinterval yt_reply", "float 1"},
      {"interval 20", "sendinterval yt_reply", "float 20"},
      {"interval 25", "sendinterval yt_reply", "float 20"},
      {"interval 1", "sendinterval yt_reply", "float 1"},
      {"refreshrate 50", "getrefreshrate yt_reply", "float 50"},
      {"refreshrate 0", "getrefreshrate yt_reply", "float 50"},
      {"setdefaultpatcherwidth 100", "getdefaultpatcherwidth yt_reply", "int 600"},
      {"setdefaultpatcherwidth 101", "getdefaultpatcherwidth yt_reply", "int 101"},
      {"setdefaultpatcherheight 90", "getdefaultpatcherheight yt_reply", "int 400"},
      {"enablerefresh 256", "getenablerefresh yt_reply", "int 0"},
      {"enablerefresh 1", "getenablerefresh yt_reply", "int 1"},
      {"setslop 0.5", "getslop yt_reply", "float 25"},
      {"setslop 30", "getslop yt_reply", "float 30"},
      {"setpollthrottle 0", "getpollthrottle yt_reply", "int 20"},
      {"setpollthrottle 7", "getpollthrottle yt_reply", "int 7"},
      {"setqueuethrottle 4", "getqueuethrottle yt_reply", "int 4"},
      {"autoboxedit 1", "getautoboxedit_patching yt_reply", "int 1"},
      {"autoboxedit_patching 0", "getautoboxedit yt_reply", "int 0"},
      {"selecttextonclick_presentation 2", "getselecttextonclick_presentation yt_reply", "int 2"},
      {"fixwidthratio -2.5", "getfixwidthratio yt_reply", "float -2.5"},
      {"setmirrortoconsole 0", "getmirrortoconsole yt_reply", "int 0"},
      {"setdlgtofilepath 1", "getsetdlgtofilepath yt_reply", "int 1"},
      {"setdlgtofilepath 0", "getsetdlgtofilepath yt_reply", "int 0"},
      {"", "getenablepathcache yt_reply", "int 1"},
      {"", "getimportfontscale yt_reply", "float 1"},
      {"", "getruntime yt_reply", "int 1"},
      {"", "getsystem yt_reply", "macintosh"},
      {"system macintosh setsleep 5", "getsleep yt_reply", "int 5"},
      {"system windows setsleep 6", "getsleep yt_reply", "int 5"},
      {"runtime 0 setsleep 7", "getsleep yt_reply", "int 5"},
      {"runtime 1 setsleep 8", "getsleep yt_reply", "int 8"},
      {"system macintosh 9", "getsleep yt_reply", "int 8"},
  };
  for (const auto &k : cases) {
    // Rows with an empty first text only query. send() needs at least a selector, so it is skipped
    // for them.
    if (k.set[0]) send(k.set);
    EXPECT_EQ(reply(k.query), k.reply) << k.set << " / " << k.query;
  }
  // a query naming a symbol with nothing bound answers nothing and posts nothing
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(reply("getsleep yt_unbound"), "");
  EXPECT_EQ(cap.count(), 0u);

  // the switches that only store
  struct Flag {
    const char *msg;
    const t_uint8 *var;
    // The variables are single bytes. Most messages store 0 or 1, so 9 becomes 1, but "bpatcher
    // 258" keeps the low byte, 258 - 256 = 2. "yolinwmenu" stores the opposite of its argument.
    t_uint8 expect;
  } flags[] = {{"notypeinfo 9", &g_yol_notypeinfo, 1},       {"notypeinfo 0", &g_yol_notypeinfo, 0},
               {"macsmartquotes 3", &g_yol_macsmartquotes, 1}, {"modifiers 2", &g_yol_modpass, 1},
               {"yolinwmenu 0", &g_yol_nostatusitem, 1},       {"yolinwmenu 4", &g_yol_nostatusitem, 0},
               {"bpatcher 258", &g_yol_bpatcher_popup, 2},     {"optionsdirty", &g_yol_optionsdirty, 1}};
  for (const auto &f : flags) {
    send(f.msg);
    EXPECT_EQ(*f.var, f.expect) << f.msg;
  }

  g_yol_sleep = sleep;
  systimer_setinterval(interval);
  sysqelem_setflushinterval(flush);
  // Slop and the two throttles were not saved above, so they go back to fixed values.
  sched_setslop(25.0, nullptr);
  sched_setpollthrottle(20, nullptr);
  sched_setqueuethrottle(10, nullptr);
  // The width needs resetting, but the height does not: the only height sent, 90, was refused.
  g_yol_defaultpatcherwidth = 600;
  g_yol_modpass = g_yol_macsmartquotes = g_yol_bpatcher_popup = 0;
}

TEST_F(Yol, PreemptIsRefusedWhileTracing) {
  // The trace flag is set by hand, so no real trace has to run. It is global and must be 0 again
  // when the test ends.
  g_outlet_trace.tracing = 1;
  send("preempt 1");
  EXPECT_EQ(reply("checkpreempt yt_reply"), "int 0");
  // Checks the scheduler's own state as well as the reply, so a setting that is merely stored but
  // not applied would fail.
  EXPECT_EQ(critical_overdrive(), 0);
  g_outlet_trace.tracing = 0;
  send("preempt 1");
  EXPECT_EQ(reply("checkpreempt yt_reply"), "int 1");
  EXPECT_EQ(critical_overdrive(), 1);
  // Tracing is switched on while preemption is already on, the one state in which turning it off
  // could be refused by mistake.
  g_outlet_trace.tracing = 1;
  send("preempt 0");  // turning it off is always accepted
  EXPECT_EQ(reply("checkpreempt yt_reply"), "int 0");
  EXPECT_EQ(critical_overdrive(), 0);
  g_outlet_trace.tracing = 0;
}

// The first atom after "midi" becomes the selector and the rest its arguments, so "midi yt_hello
// 3" arrives as "yt_hello 3".
TEST_F(Yol, MidiForwardsToTheMidiSystemObject) {
  send("midi yt_hello 3");  // "#SM" unbound: nothing
  EXPECT_TRUE(g_replies.empty());
  gensym("#SM")->s_thing = recorder_;
  send("midi yt_hello 3");
  send("midi 4");  // the first atom must be a symbol
  // Unbound again, or MIDI messages in later tests would land in the recorder.
  gensym("#SM")->s_thing = nullptr;
  EXPECT_EQ(g_replies, std::vector<std::string>{"yt_hello 3"});
}

TEST_F(Yol, FileMessagesReportTheirFailures) {
  yoltest::ConsoleCapture cap;
  gensym("yt_taken")->s_thing = recorder_;
  send("openfile yt_taken yt_nofile.yolpat");
  EXPECT_TRUE(cap.contains("openfile: yt_taken: symbol in use"));
  // The name was taken, so the refused open must leave the object bound to it in place.
  EXPECT_EQ(gensym("yt_taken")->s_thing, recorder_);
  send("openfile yt_free yt_nofile.yolpat");
  EXPECT_TRUE(cap.contains("openfile: yt_nofile.yolpat: file not found"));
  // The name was free, but the file was missing: a failed open must not leave anything bound to
  // the name.
  EXPECT_EQ(gensym("yt_free")->s_thing, nullptr);
  // closing a name bound to something that is not a patcher, or to nothing
  send("closefile yt_taken");
  send("closefile yt_free");
  // Two errors from "openfile" and two from "closefile".
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 4u);
  EXPECT_TRUE(cap.contains("closefile: no patcher associated with yt_taken"));
  EXPECT_EQ(gensym("yt_taken")->s_thing, recorder_);  // left alone
  gensym("yt_taken")->s_thing = nullptr;
  // Called as a function because "savefile" is not among the receiver's messages.
  yol_savefile(yolapp_receiver(), gensym("yt_free"));
  EXPECT_TRUE(cap.contains("savefile: no patcher associated with yt_free"));
  // "tinge" before anything was opened with "openfilefront", "fileformat" with one atom: silent
  cap.clear();
  send("tinge yt_free a b");
  send("fileformat .ytx");
  EXPECT_EQ(cap.count(), 0u);
}

TEST_F(Yol, ListingsAndKernelWiredMessages) {
  yoltest::ConsoleCapture cap;
  send("paths");
  const auto lines = cap.texts();
  // Only the headings are compared, as the folders listed under them depend on the machine.
  std::vector<std::string> heads;
  for (const auto &l : lines)
    if (l.rfind("-- ", 0) == 0) heads.push_back(l);
  EXPECT_EQ(heads, (std::vector<std::string>{"-- startup paths:", "-- search paths:", "-- help paths:",
                                             "-- action paths:", "-- current default paths:"}));
  cap.clear();
  send("externs");  // built-in classes are not listed
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"Installed external objects:"});

  cap.clear();
  send("fileformat .ytshell TEXT");
  send("formats");
  EXPECT_TRUE(cap.contains(".ytshell -> TEXT"));

  cap.clear();
  // Whole numbers are accepted where floats are declared, so 1 and -3 are printed as 1.000000 and
  // -3.000000.
  send("test3floats 1 2.5 -3");
  send("printsymvalue yt_unbound");
  send("debug 1");
  send("debug");
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"f1=1.000000, f2=2.500000, f3=-3.000000",
                                                   "yt_unbound value 0 (0)", "turning on debugging",
                                                   "turning off debugging"}));

  cap.clear();
  send("hidecursor");
  send("hidecursor");
  // Hiding twice and showing once leaves the pointer visible: the state is a flag, not a count of
  // nested calls.
  EXPECT_EQ(g_yol_cursorvisible, 0);
  send("showcursor");
  EXPECT_EQ(g_yol_cursorvisible, 1);

  // 257 must read back as 1, so the setting is on and not the raw number.
  send("disablecfmobjects 257");
  EXPECT_EQ(yolapp_nocfmload(), 1);
  send("disablecfmobjects 0");
  send("userprefcfminstall 1");
  EXPECT_EQ(yolapp_cfm_dontaskuseragain(), 1);
  send("userprefcfminstall 0");
  // Covers everything sent since the last clear: none of these messages may post an error.
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 0u);
}

TEST_F(Yol, Jargon) {
  const char *d = nullptr;
  send("definejargon yt_term");  // no text: nothing stored
  // Returns 0 for an unknown term, and d is read only after a lookup that returned 1.
  EXPECT_EQ(yolapp_jargon_defined(gensym("yt_term"), &d), 0);
  send("definejargon clear a b");  // "clear" is not a term
  EXPECT_EQ(yolapp_jargon_defined(gensym("clear"), &d), 0);
  send("definejargon yt_term a short 2 words");
  ASSERT_EQ(yolapp_jargon_defined(gensym("yt_term"), &d), 1);
  // The atoms after the term are joined with single spaces, and the number 2 is turned back into
  // text.
  EXPECT_STREQ(d, "a short 2 words");
  send("jargon yt_term");
  send("jargon clear");
  send("jargon");
  send("killjargon");
  EXPECT_EQ(yolapp_jargon_defined(gensym("yt_term"), &d), 0);
  // Clearing an already empty table must work too.
  send("killjargon");
}

TEST_F(Yol, MakeampWrapsAPatcherFile) {
  yoltest::TempTree tree("yolamp");
  // 20 bytes, a length that the header check below depends on.
  const std::string data = "{ \"patcher\" : { } }\n";
  for (const char *f : {"a.b.yolpat", "plain.yolpat", "empty.yolpat", "noext", "blocked.yolpat"}) {
    // Binary mode keeps the line end as one byte on any platform, so the size in the header
    // matches. The file named empty.yolpat is created with no content.
    std::ofstream(tree.at(f), std::ios::binary) << (std::strcmp(f, "empty.yolpat") ? data : "");
  }
  short folder = 0;
  char name[YOL_PATH_CHARS];
  // Splits the full path into the folder's number and the bare file name, the form the path calls
  // use.
  ASSERT_EQ(path_frompathname(tree.at("plain.yolpat").c_str(), &folder, name), 0);
  const short olddefault = path_getdefault();
  // "makeamp" is given bare names, so the temporary folder is made the default: input is found
  // there and output is expected there.
  path_setdefault(folder, 0);

  // A file that does not exist reads as an empty string, which can never equal a header, so a
  // missing output fails the comparison.
  auto read = [&](const std::string &f) {
    std::ifstream in(tree.at(f), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Expected file: "ampf", the number 4 as four bytes, a four-letter kind, "ptch", the length of
  // the data as four bytes, then the data unchanged.
  auto header = [&](const char *kind) {
    std::string h = "ampf";
    // The length is passed explicitly because the string contains zero bytes and would otherwise
    // end after the first byte.
    h += std::string("\x04\0\0\0", 4);
    h += kind;
    h += "ptch";
    const auto n = static_cast<t_uint32>(data.size());
    // Lowest byte first, whatever the machine's own order: 20 bytes of data give 14 00 00 00 in
    // hex.
    for (int i = 0; i < 4; ++i) h += static_cast<char>((n >> (8 * i)) & 0xff);
    return h + data;
  };
  yoltest::ConsoleCapture cap;
  send("makeamp midi a.b.yolpat");
  // Only the last suffix is replaced, so "a.b.yolpat" becomes "a.b.amp" and not "a.amp".
  EXPECT_EQ(read("a.b.amp"), header("mmmm"));
  send("makeamp plain.yolpat");
  // Without a kind word the file is marked "aaaa". A kind may be written in full or as one letter:
  // "midi" and "m" both give "mmmm".
  EXPECT_EQ(read("plain.amp"), header("aaaa"));
  send("makeamp i plain.yolpat");  // an existing output is rewritten
  EXPECT_EQ(read("plain.amp"), header("iiii"));
  send("makeamp empty.yolpat");
  // An empty input produces no output file at all, not a header with length 0.
  EXPECT_FALSE(std::ifstream(tree.at("empty.amp")).good());
  send("makeamp m noext");  // a name without a point gets the suffix appended
  EXPECT_EQ(read("noext.amp"), header("mmmm"));
  send("makeamp audio yt_missing.yolpat");
  // Neither the empty nor the missing input posts an error; both are passed over silently.
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 0u);
  std::filesystem::create_directory(tree.at("blocked.amp"));  // neither created nor opened
  send("makeamp blocked.yolpat");
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"Could not open blocked.amp for writing"});

  // From another thread it waits for the main thread, its atoms copied.
  std::filesystem::remove(tree.at("noext.amp"));
  // The atoms that send() passes live on this thread's stack and are gone after the join, so the
  // file written at the tick can only come from a copy.
  std::thread t([] { send("makeamp i noext"); });
  t.join();
  EXPECT_FALSE(std::filesystem::exists(tree.at("noext.amp")));
  yol_tick();
  EXPECT_EQ(read("noext.amp"), header("iiii"));
  // The default folder is shared by the whole program, so it must not keep pointing at the
  // temporary one.
  path_setdefault(olddefault, 0);
}

TEST_F(Yol, DiagnosticsPostTheirLines) {
  // The expected text for "goto 2 3 2001" (month, day, year) is worked out with the same time
  // calls and printed in hex, so the test does not depend on where the count of seconds begins.
  t_datetime d = {};
  d.year = 2001;
  d.month = 2;
  d.day = 3;
  char date[32];
  std::snprintf(date, sizeof date, "%lx", static_cast<unsigned long>(systime_datetoseconds(&d)));
  const struct {
    const char *message;
    std::string line;
  } cases[] = {
      {"debug 1", "turning on debugging"},
      {"debug 0", "turning off debugging"},
      {"goto 2 3 2001", date},
      {"printsymvalue yt_nothing_bound", "yt_nothing_bound value 0 (0)"},
      {"portenforce 0", "cmd 0 shift 0 option 0 ctrl 0"},
      {"test2floats 1 2.5", "f1=1.000000, f2=2.500000"},
      {"test3floats 1 2 3", "f1=1.000000, f2=2.000000, f3=3.000000"},
      {"test4floats 1 2 3 4", "f1=1.000000, f2=2.000000, f3=3.000000, f4=4.000000"},
      {"test5floats 1 2 3 4 -5", "f1=1.000000, f2=2.000000, f3=3.000000, f4=4.000000, f5=-5.000000"},
      {"testdialog yt_cancel words", "result is 0"},
  };
  for (const auto &c : cases) {
    // A new capture for each message, so the comparison covers its whole output: one extra line
    // would fail.
    yoltest::ConsoleCapture cap;
    send(c.message);
    EXPECT_EQ(cap.texts(), std::vector<std::string>{c.line}) << c.message;
  }
  // The table turns debugging on and then off, so it has to end at 0.
  EXPECT_EQ(g_yol_debug, 0);
  yoltest::ConsoleCapture cap;
  send("testdialog yt_ok words");
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"result is 1", "and text is words typed"}));
  cap.clear();
  send("size");
  // Only the fixed part of the line is checked, as the number of symbols depends on what ran
  // before.
  EXPECT_TRUE(cap.last().find(" symbols in memory") != std::string::npos) << cap.last();
}

// The pointer hooks record what reaches the windows.
std::vector<std::string> g_pointer;
void pointer_hide() { g_pointer.push_back("hide"); }
void pointer_show() { g_pointer.push_back("show"); }
void pointer_move(t_atom_long h, t_atom_long v) {
  g_pointer.push_back("move " + std::to_string(h) + " " + std::to_string(v));
}
// Installs the hooks for one scope. The destructor removes them even when a failed ASSERT leaves
// the test early, so later tests do not write to this record.
struct PointerHooks {
  PointerHooks() {
    const t_yolapp_pointerhooks hooks = {pointer_hide, pointer_show, pointer_move};
    yolapp_setpointerhooks(&hooks);
    g_pointer.clear();
  }
  ~PointerHooks() { yolapp_setpointerhooks(nullptr); }
};

TEST_F(Yol, PointerAndMenuBarMessagesStayBalancedAndWaitForTheMainThread) {
  // Declared first, so the hooks are in place before the first pointer message and stay until the
  // test ends.
  PointerHooks hooks;
  send("hidecursor");
  send("hidecursor");
  send("showcursor");
  send("showcursor");
  send("movecursor -5 300");
  send("pupdate 70000 -2");  // kept to 16 bits each, as the packed point holds them
  // Two hides and two shows reach the window layer once each, as only a change of state is passed
  // on. For "pupdate", 70000 does not fit 16 bits and wraps to 70000 - 65536 = 4464, while -2 fits
  // and stays.
  EXPECT_EQ(g_pointer, (std::vector<std::string>{"hide", "show", "move -5 300", "move 4464 -2"}));
  EXPECT_EQ(g_yol_cursorvisible, 1);
  send("hidemenubar");
  EXPECT_EQ(sysmenu_barvisible(), 0);
  send("showmenubar");
  EXPECT_EQ(sysmenu_barvisible(), 1);

  // From another thread they wait for the main thread's next tick, with their arguments.
  g_pointer.clear();
  yoltest::ConsoleCapture cap;
  std::thread t([] {
    send("hidecursor");
    send("movecursor 12 34");
    send("hidemenubar");
    send("testdialog yt_ok later");
  });
  // After the join all four messages have been sent, so the checks that follow show them waiting
  // and not merely late.
  t.join();
  EXPECT_TRUE(g_pointer.empty());
  EXPECT_EQ(sysmenu_barvisible(), 1);
  EXPECT_EQ(cap.count(), 0u);
  yol_tick();
  // The waiting calls run in the order they were sent, each with its own arguments.
  EXPECT_EQ(g_pointer, (std::vector<std::string>{"hide", "move 12 34"}));
  EXPECT_EQ(sysmenu_barvisible(), 0);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"result is 1", "and text is later typed"}));
  // Pointer and menu bar are global state and were left hidden by the thread's messages.
  send("showcursor");
  send("showmenubar");
}

TEST_F(Yol, RetiredCallsPostWhatTheyNoLongerDo) {
  const struct {
    // The numbers 1 to 10 name a cursor. The cases take both ends of that range and the values
    // just outside it, 0, 11 and -1, which must be ignored silently.
    short which;
    const char *line;  // null: nothing posted
  } cursors[] = {{0, nullptr},
                 {11, nullptr},
                 {-1, nullptr},
                 {1, "arrowcursor: not supported"},
                 {7, "blankcursor: not supported"},
                 {10, "diaggrowcursor: not supported"}};
  for (const auto &c : cursors) {
    yoltest::ConsoleCapture cap;
    wind_setcursor(c.which);
    EXPECT_EQ(cap.texts(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << c.which;
    if (c.line) {
      EXPECT_EQ(cap.count(POST_KIND_BUG), 1u) << c.which;
    }
  }
  yoltest::ConsoleCapture cap;
  drawstr(nullptr);
  // Called twice on purpose: the line is posted on each call, not only the first time.
  drawstr(nullptr);
  plug_setloopfun(nullptr);
  hilite_clearall(nullptr);
  hilite_settarget(nullptr);
  notify_free(recorder_);
  GWorldFromPict(nullptr);
  appbuilder_register(gensym("midisupport"), nullptr);
  appbuilder_keyword(gensym("patcher"), gensym("/a/b.yolpat"));
  // Only drawstr and plug_setloopfun report themselves. The calls after them accept their
  // arguments and add no line of this kind.
  EXPECT_EQ(cap.texts(POST_KIND_BUG),
            (std::vector<std::string>{"drawstr: no longer supported", "drawstr: no longer supported",
                                      "plug_setloopfun: no longer supported in yol 5."}));
  for (const auto &line : cap.lines()) EXPECT_EQ(line.object, nullptr);
  cap.clear();
  // Unlike the calls above, this one posts an ordinary line, and ties it to the object it was
  // given.
  inspector_open(recorder_, nullptr, nullptr);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].kind, POST_KIND_POST);
  EXPECT_EQ(cap.lines()[0].object, recorder_);
  EXPECT_EQ(cap.lines()[0].text, "inspector_open() no longer supported");

  // Each caution alert first says that its pointer call is not supported.
  cap.clear();
  advise("yt question");
  EXPECT_EQ(cap.texts(POST_KIND_BUG), std::vector<std::string>{"nocursor: not supported"});

  // The buffers are filled differently, so a copy in either direction would show: the port must
  // stay zero and the world keep its last byte.
  unsigned char world[8] = {1, 2, 3, 4, 5, 6, 7, 8}, port[8] = {};
  EXPECT_EQ(CopyFromGWorld(world, port), nullptr);
  EXPECT_EQ(port[0] + port[7], 0);
  EXPECT_EQ(world[7], 8);

  PointerHooks hooks;
  // Both coordinates travel packed in one value. A negative one must keep its sign, and the second
  // call tries the two ends of the 16-bit range.
  movecursor(movecursor_pack(-5, 300));
  movecursor(movecursor_pack(32767, -32768));
  EXPECT_EQ(g_pointer, (std::vector<std::string>{"move -5 300", "move 32767 -32768"}));
}

TEST_F(Yol, JargonShowsDefinedTermsInTheClueWindow) {
  // Terms defined by an earlier test would still be in the shared table, so it is emptied first.
  send("killjargon");
  send("definejargon yt_bpm beats per minute");
  g_tools.clear();
  send("jargon yt_undefined");  // unchanged
  send("jargon yt_bpm");
  send("jargon clear");
  send("jargon 5");
  // Four messages but three records: an undefined term leaves the window alone, while "clear" and
  // an atom that is not a symbol both empty it.
  EXPECT_EQ(g_tools, (std::vector<std::string>{"clue -1 [yt_bpm] [beats per minute]", "clue -1 [] []",
                                               "clue -1 [] []"}));
  send("killjargon");
  g_tools.clear();
  send("jargon yt_bpm");
  // Once the table is cleared the term counts as undefined, so the window is not touched.
  EXPECT_TRUE(g_tools.empty());
  send("favoritefont Courier");
  EXPECT_EQ(g_tools, std::vector<std::string>{"favorite Courier"});
}

TEST_F(Yol, SeparatorAndAudioStatus) {
  EXPECT_STREQ(static_cast<const char *>(object_method(app(), gensym("getpattr_separator"))), "::");
  yol_pattr_separator(yolapp_receiver(), gensym("osc"));
  // Reads the shared variable itself, so the message's answer and the stored separator are known
  // to agree.
  EXPECT_STREQ(g_pattr_separator, "/");
  yol_pattr_separator(yolapp_receiver(), nullptr);
  EXPECT_STREQ(g_pattr_separator, "::");
  // Without the audio extension there is no "dsp" object, and none is left bound after the try.
  send("dspstatus");
  // The message may look for the audio object but must not leave the symbol bound, or later code
  // would take it for a running audio system.
  EXPECT_EQ(gensym("dsp")->s_thing, nullptr);
}

}  // namespace
