// The program's own interface file read at start-up, the dispatch of command ids, the menu-state
// protocol of the application receiver object, its colour list and the command handlers that read
// an item id.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "app_fixture.h"
#include "menus_fixture.h"
#include "obj/outlet_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_msgstack.h"
#include "yol/ext_sched.h"

namespace {

using apptest::app;
using apptest::update;
using menutest::Bound;

std::vector<std::string> *g_startlines = nullptr;

class AppInterface : public ::testing::Test {
 protected:
  // Once a process, as the program reads its interface at start-up.
  static void SetUpTestSuite() {
    if (g_startlines) return;
    yolapp_receiver_init();
    static apptest::Bundle *bundle = new apptest::Bundle();
    std::ifstream in(YOL_INTERFACE_DIR "/yolinterface.json");
    std::stringstream text;
    text << in.rdbuf();
    bundle->dir("interfaces");
    bundle->file("interfaces/yolinterface.json", text.str());
    yoltest::ConsoleCapture cap;
    interface_init();
    g_startlines = new std::vector<std::string>(cap.texts());
  }
};

t_jcommand *command(const char *name) { return jcommand_lookup(gensym(name)); }

// Every entry text of the menus in the bar.
std::vector<std::string> bar_entries() {
  std::vector<std::string> all;
  for (t_atom_long i = 0; i < sysmenu_barcount(); ++i)
    for (const std::string &t : menutest::MenuTest::texts(sysmenu_barmenu(i))) all.push_back(t);
  return all;
}

TEST_F(AppInterface, TheProgramsInterfaceFileBuildsEverythingTheCommandsNeed) {
  EXPECT_TRUE(g_startlines->empty()) << g_startlines->front();
  for (const char *name : {"about",          "preferences",  "quit",
                           "close",          "selectwindow", "customabout",
                           "overdrive",      "snaptogrid",   "allwindowsactive",
                           "assistance",     "openrecent",   "window",
                           "extra",          "template",     "editor",
                           "pastefrom",      "wcolor",       "loadskin",
                           "resume",         "traceenable",  "removeallwiretaps",
                           "yolwindow",      "closeall",     "minimizeall",
                           "bringalltofront"})
    EXPECT_TRUE(command(name)) << name;
  const std::pair<const char *, const char *> enumerated[] = {
      {"openrecent", "listrecent"},  {"window", "listwindows"}, {"extra", "listextras"},
      {"template", "listtemplates"}, {"editor", "listeditors"}, {"pastefrom", "listclippings"},
      {"wcolor", "listcolors"}};
  for (const auto &[name, list] : enumerated) {
    ASSERT_TRUE(command(name)) << name;
    EXPECT_EQ(command(name)->enummsg, gensym(list)) << name;
    EXPECT_EQ(command(name)->enumtarget, gensym("yol")) << name;
  }
  EXPECT_EQ(command("window")->target, gensym("yol"));
  for (const char *name :
       {"customfilemenu", "customeditmenu", "customfile", "customedit", "windowmenu", "helpmenu"})
    EXPECT_TRUE(jmenu_lookup(gensym(name))) << name;
  EXPECT_TRUE(jtoolbar_lookup(gensym("patcherwindow")));
  t_object *menubar = nullptr;
  ASSERT_EQ(dictionary_getdictionary(jmenu_interface_getdictionary(), gensym("menubar"), &menubar), 0);
  auto *mb = reinterpret_cast<t_dictionary *>(menubar);
  EXPECT_TRUE(dictionary_entryisatomarray(mb, gensym("menus_runtime")));
  EXPECT_TRUE(dictionary_entryisatomarray(mb, gensym("menus_menubar")));

  // The fixed ids run their commands; there is no application menu, so the three sit in menus of
  // the bar like any other entry.
  EXPECT_EQ(jcommand_fromid(YOL_FOURCC('a', 'b', 'o', 'u')), command("about"));
  EXPECT_EQ(jcommand_fromid(YOL_FOURCC('p', 'r', 'e', 'f')), command("preferences"));
  EXPECT_EQ(jcommand_fromid(YOL_FOURCC('q', 'u', 'i', 't')), command("quit"));
  const std::vector<std::string> entries = bar_entries();
  for (const char *label : {"About yolapp", "Preferences...", "Quit"})
    EXPECT_NE(std::find(entries.begin(), entries.end(), label), entries.end()) << label;
  EXPECT_EQ(gensym("g_yol_snaptogrid")->s_thing, reinterpret_cast<t_object *>(&g_yol_snaptogrid));

  EXPECT_EQ(interface_process(YOL_FOURCC('a', 'b', 'o', 'u'), nullptr), 0);
  EXPECT_EQ(interface_process(0x7ffffff0u, nullptr), -1);  // no command has it
}

// Shortcuts as the file gives them, also those of a separator's text ("," for Preferences), which
// the dictionary reads as separator atoms.
TEST_F(AppInterface, EveryShortcutOfTheFileReachesItsCommand) {
  struct Case {
    const char *command;
    t_atom_long key, modifiers;
  } cases[] = {{"preferences", ',', 0}, {"save", 'S', 0}, {"saveas", 'S', 1}, {"yolwindow", 'M', 0}};
  for (const Case &c : cases) {
    t_jcommand *x = command(c.command);
    ASSERT_NE(x, nullptr) << c.command;
    EXPECT_EQ(x->shortcut.set, 1) << c.command;
    EXPECT_EQ(x->shortcut.key, c.key) << c.command;
    EXPECT_EQ(x->shortcut.modifiers, c.modifiers) << c.command;
  }
}

TEST_F(AppInterface, UpdateCommandAnswersForTheReceiversCommands) {
  // A message that is no attribute of the receiver: -1, and the check mark stays.
  jmenu_command_setstate(gensym("snaptogrid"), 1);
  EXPECT_EQ(update("snaptogrid"), -1);
  t_int16 state = -1;
  jmenu_command_getstate(gensym("snaptogrid"), &state);
  EXPECT_EQ(state, 1);
  jmenu_command_setstate(gensym("snaptogrid"), 0);
  // An option: its value becomes the check mark.
  for (t_atom_long v : {1, 0}) {
    object_attr_setlong(app(), gensym("assistance"), v);
    EXPECT_EQ(update("assistance"), -1);
    jmenu_command_getstate(gensym("assistance"), &state);
    EXPECT_EQ(state, v);
  }
  // "resume" is enabled only while the scheduler is stopped.
  sched_stop();
  EXPECT_NE(update("resume"), 0);
  sched_restart();
  EXPECT_EQ(update("resume"), 0);
  EXPECT_EQ(update("tracestep"), msg_debug_canstep());
  EXPECT_EQ(update("tracepause"), msg_debug_canpause());
  EXPECT_EQ(update("removeallwiretaps"), 0);  // no watchpoints
  // The tracing commands show their inverted label while tracing is on.
  t_jmenu *debug = jmenu_lookup(gensym("debugmenu"));
  ASSERT_TRUE(debug);
  g_outlet_trace.tracing = 1;
  EXPECT_EQ(update("traceenable"), 1);
  EXPECT_EQ(menutest::MenuTest::texts(debug->native)[0], "Disable Tracing");
  g_outlet_trace.tracing = 0;
  EXPECT_EQ(update("traceenable"), 1);
  EXPECT_EQ(menutest::MenuTest::texts(debug->native)[0], "Enable Tracing");
}

TEST_F(AppInterface, OpenRecentIsRebuiltBeforeItsMenuOpens) {
  t_jmenu *file = jmenu_lookup(gensym("filemenu"));
  t_jmenuitem *holder = nullptr;
  for (t_atom_long i = 0; i < jmenu_getitemcount(file) && !holder; ++i)
    if (jmenu_getitem(file, i)->command == command("openrecent")) holder = jmenu_getitem(file, i);
  ASSERT_TRUE(holder && holder->submenu);
  t_jmenu *before = holder->submenu;
  EXPECT_EQ(update("openrecent"), -1);
  EXPECT_NE(holder->submenu, before);  // a new generated submenu
}

TEST_F(AppInterface, TheColourListHasSeventeenItemsWithTheirIcons) {
  t_jmenu *colors = jmenu_lookup(gensym("wcolor_submenu"));
  ASSERT_TRUE(colors);
  for (int round = 0; round < 2; ++round) {  // the same after a rebuild
    ASSERT_EQ(sysmenu_itemcount(colors->native), 17);
    for (t_int16 i = 1; i <= 17; ++i) {
      t_sysmenu_iteminfo info = {};
      sysmenu_getiteminfo(colors->native, i, &info);
      EXPECT_EQ(info.icon, 142 + i);
    }
    jmenu_command_invalidate(gensym("wcolor"), nullptr, nullptr);
    colors = jmenu_lookup(gensym("wcolor_submenu"));
    ASSERT_TRUE(colors);
  }
}

TEST_F(AppInterface, ItemHandlersNeedTheItemsTextAndId) {
  yoltest::ConsoleCapture cap;
  t_atom text = yoltest::S("Audio"), id = yoltest::L(999);
  t_atom rv;
  for (const char *sel : {"editor", "extra", "window", "openrecent"}) {
    object_method_typed(app(), gensym(sel), 1, &text, &rv);
    object_method_typed(app(), gensym(sel), 0, nullptr, &rv);
  }
  EXPECT_EQ(cap.count(), 0u) << cap.last();
  t_atom both[2] = {text, id};
  object_method_typed(app(), gensym("editor"), 2, both, &rv);  // an id with no file: looked up only
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"prefeditors_fromcmd cmd 3e7"});
}

std::vector<t_uint32> g_platform;

TEST_F(AppInterface, MinimizeAllGoesToACommandOfItsIdElseToThePlatform) {
  interface_setplatformcommand([](t_uint32 id) { g_platform.push_back(id); });
  typedmess(app(), gensym("minimizeall"), 0, nullptr);
  EXPECT_EQ(g_platform, std::vector<t_uint32>{YOL_FOURCC('m', 'i', 'n', 'a')});
  Bound taker("appif_mina");
  t_jcommand *minimize = menutest::MenuTest::cmd("appif_minimize", "Minimize", "appif_mina");
  jmenu_command_setid(gensym("appif_minimize"), YOL_FOURCC('m', 'i', 'n', 'a'));
  typedmess(app(), gensym("minimizeall"), 0, nullptr);
  EXPECT_EQ(g_platform.size(), 1u);
  EXPECT_EQ(taker.r.heard.size(), 1u);
  interface_setplatformcommand(nullptr);
  g_platform.clear();
  menutest::MenuTest::free_all({&minimize->ob});  // the id goes back to the platform
}

}  // namespace
