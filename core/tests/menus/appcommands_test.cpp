// The application receiver object's commands that need no menu model: patcher key commands, the
// shortcut list, the messages accepted with no effect, and the window commands handed to the
// window and editor classes (stand-ins here).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "test_atoms.h"
#include "yol/ext_appcommands.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"

using yoltest::L;
using yoltest::S;

// The windows as the window list will give them.
std::vector<t_object *> g_windows;
int g_untitled = 0;
extern "C" t_atom_long jwind_getcount(void) { return static_cast<t_atom_long>(g_windows.size()); }
extern "C" t_object *jwind_getat(t_atom_long i) { return g_windows[static_cast<size_t>(i)]; }
extern "C" t_symbol *jwind_nextuntitled(void) {
  return gensym(("Untitled" + std::to_string(++g_untitled)).c_str());
}

namespace {

t_object *app() { return &yolapp_receiver()->ob; }

void *send(const char *selector, std::vector<t_atom> atoms = {}) {
  return typedmess(app(), gensym(selector), static_cast<t_atom_long>(atoms.size()),
                   atoms.empty() ? nullptr : atoms.data());
}

t_atom lookup(std::vector<t_atom> atoms) {
  t_atom result;
  atom_setlong(&result, 99);
  object_method_typed(app(), gensym("lookupcommand"), static_cast<t_atom_long>(atoms.size()), atoms.data(),
                      &result);
  return result;
}

class AppCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { yolapp_receiver_init(); }
};

TEST_F(AppCommands, PatcherKeyCommandsAreFoundByContextThenKey) {
  t_atom none = lookup({S("patcher"), S("k")});  // before any definition
  EXPECT_EQ(atom_gettype(&none), A_SYM);
  EXPECT_EQ(atom_getsym(&none), gensym(""));

  send("definecommand", {S("k"), S("patcher")});  // too few atoms: no trace
  send("definecommand", {S("k"), S("patcher"), S("newobj")});
  t_atom found = lookup({S("patcher"), S("k")});
  ASSERT_EQ(atom_gettype(&found), A_OBJ);
  auto *record = reinterpret_cast<t_atom *>(atom_getobj(&found));
  EXPECT_EQ(atom_getlong(record), 0);  // no arguments
  EXPECT_EQ(atom_getlong(record + 1), 0);
  EXPECT_EQ(atom_getsym(record + 2), gensym("newobj"));
  t_atom swapped = lookup({S("k"), S("patcher")});
  EXPECT_EQ(atom_getsym(&swapped), gensym(""));
  t_atom one = lookup({S("patcher")});
  EXPECT_EQ(atom_getsym(&one), gensym(""));

  // A later definition of the key in the context takes the earlier one's place; the record keeps
  // the message and its arguments as they came.
  send("definecommand", {S("k"), S("patcher"), S("newobj"), S("toggle"), L(3)});
  record = reinterpret_cast<t_atom *>(atom_getobj(&(found = lookup({S("patcher"), S("k")}))));
  EXPECT_EQ(atom_getlong(record), 2);
  EXPECT_EQ(atom_getsym(record + 3), gensym("toggle"));
  EXPECT_EQ(atom_getlong(record + 4), 3);
  // Another context keeps its own; a key that is no symbol reads as the empty symbol.
  send("definecommand", {S("k"), S("other"), S("bang")});
  send("definecommand", {L(5), S("patcher"), S("empty")});
  record = reinterpret_cast<t_atom *>(atom_getobj(&(found = lookup({S("patcher"), S("k")}))));
  EXPECT_EQ(atom_getsym(record + 2), gensym("newobj"));
  record = reinterpret_cast<t_atom *>(atom_getobj(&(found = lookup({S("patcher"), S("")}))));
  EXPECT_EQ(atom_getsym(record + 2), gensym("empty"));
}

TEST_F(AppCommands, ShortcutsAnswerTheFirstEntryOfAKey) {
  t_symbol *message = nullptr;
  EXPECT_EQ(shortcut_interrogate("a", &message), 0);  // no list yet
  send("shortcut", {S("a")});                         // one atom: no entry
  EXPECT_EQ(shortcut_interrogate("a", &message), 0);
  send("shortcut", {S("a"), S("open"), S("file"), L(2)});
  send("shortcut", {S("a"), S("never")});
  send("shortcut", {L(3), S("three")});
  EXPECT_EQ(shortcut_interrogate("a b c", &message), 1);  // only the first atom counts
  EXPECT_EQ(message, gensym("open file 2"));
  EXPECT_EQ(shortcut_interrogate("3.", &message), 1);  // a long and a float compare by value
  EXPECT_EQ(message, gensym("three"));
  EXPECT_EQ(shortcut_interrogate("b", &message), 0);
  EXPECT_EQ(shortcut_interrogate("", &message), 0);
  // A message longer than the text buffer is cut.
  std::vector<t_atom> many{S("z")};
  for (int i = 0; i < 400; ++i) many.push_back(S("word"));
  send("shortcut", many);
  ASSERT_EQ(shortcut_interrogate("z", &message), 1);
  EXPECT_EQ(std::strlen(message->s_name), 1023u);
}

TEST_F(AppCommands, TheDoNothingMessagesAreAcceptedSilently) {
  yoltest::ConsoleCapture cap;
  for (const char *sel :
       {"install",       "newpatcher",       "newjpatcher",    "newtable",           "newtimeline",
        "template",      "newfromclipboard", "traceenable",    "tracedisable",       "tracestep",
        "tracecontinue", "traceabort",       "tracepause",     "showfloatinspector", "hidefloatinspector",
        "cascade",       "tilehorizontally", "tilevertically", "restoreall",         "filepreferences",
        "defaults",      "debugpanel",       "hidesubs",       "minimizeall",        "about",
        "preferences",   "closeall",         "newtext",        "openastext",         "bringalltofront"}) {
    SCOPED_TRACE(sel);
    EXPECT_EQ(send(sel, {L(1)}), nullptr);
  }
  EXPECT_EQ(send("traceautostep", {L(1)}), nullptr);
  EXPECT_EQ(cap.count(), 0u) << cap.last();
}

// ---- The window commands and the classes they reach ----

std::vector<std::string> g_heard;

struct Fake {
  t_object ob;
  t_symbol *title;
  const char *name;
};

// Windows that tell when they are brought to front.
t_class *window_class() {
  t_class *c = class_new("appcommands_window", nullptr, nullptr, sizeof(Fake), nullptr, 0);
  class_addmethod(c, yol_method(+[](Fake *x) -> void * {
                    g_heard.push_back(std::string(x->name) + " bringtofront");
                    return nullptr;
                  }),
                  "bringtofront", 0);
  return c;
}

TEST_F(AppCommands, WindowCommandsReachTheWindowClasses) {
  // The classes the commands look for, registered as the windows and editors will.
  static std::vector<Fake *> made;
  t_class *jed = class_new("jed", yol_method(+[](const char *file, t_atom_long) -> void * {
                             t_class *k = class_findbyname(CLASS_NOBOX, gensym("jed"));
                             auto *x = static_cast<Fake *>(object_alloc(k));
                             x->title = nullptr;
                             x->name = file ? "file" : "empty";
                             made.push_back(x);
                             return x;
                           }),
                           nullptr, sizeof(Fake), nullptr, A_CANT, 0);
  class_addattr(jed, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr, offsetof(Fake, title)));
  class_register(CLASS_NOBOX, jed);
  t_class *inspector = class_new("singleinspector", yol_method(+[](t_object *inspected) -> void * {
                                   g_heard.push_back(inspected == app() ? "inspect yol" : "inspect other");
                                   return nullptr;
                                 }),
                                 nullptr, sizeof(Fake), nullptr, A_CANT, 0);
  class_register(CLASS_NOBOX, inspector);
  t_class *wind = class_new("jwind", nullptr, nullptr, sizeof(Fake), nullptr, 0);
  class_addmethod(wind, yol_method(+[](void *, void *) -> t_atom_long {
                    g_heard.push_back("closeall");
                    return 0;
                  }),
                  "closeall", A_CANT, 0);
  class_register(CLASS_NOBOX, wind);

  send("newtext");
  send("runtime_newtext");
  ASSERT_EQ(made.size(), 2u);
  EXPECT_STREQ(made[0]->name, "empty");
  EXPECT_EQ(made[0]->title, gensym("Untitled1"));
  EXPECT_EQ(made[1]->title, gensym("Untitled2"));
  send("openastext");  // the open dialog answers cancel without a display: no editor
  EXPECT_EQ(made.size(), 2u);
  send("preferences");
  send("closeall");

  t_class *wc = window_class();
  class_register(CLASS_NOBOX, wc);
  for (const char *n : {"first", "second"}) {
    auto *w = static_cast<Fake *>(object_alloc(wc));
    w->name = n;
    g_windows.push_back(&w->ob);
  }
  g_windows.push_back(nullptr);  // a top-level window that belongs to no window object
  send("bringalltofront");
  EXPECT_EQ(g_heard, (std::vector<std::string>{"inspect yol", "closeall", "second bringtofront",
                                               "first bringtofront"}));
  for (t_object *w : g_windows)
    if (w) object_free(w);
  g_windows.clear();
  for (Fake *x : made) object_free(x);
}

}  // namespace
