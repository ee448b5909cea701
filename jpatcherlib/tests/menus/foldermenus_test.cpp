// The folder menus on folders of the bundle's support folder: what each lists, which folders are
// watched, and what choosing an item opens.
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "app_fixture.h"
#include "console_capture.h"
#include "doc_marks.h"
#include "fake_windows.h"
#include "menus_fixture.h"
#include "files/sysfile_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_documents.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sysfile.h"

namespace {

using apptest::app;
using menutest::MenuTest;

apptest::Bundle *g_bundle = nullptr;
yoltest::DocMarks *g_marks = nullptr;
using V = std::vector<std::string>;

const char kPatcher[] = R"({"patcher": {"rect": [10.0, 10.0, 200.0, 100.0], "boxes": [], "lines": []}})";

class FolderMenus : public MenuTest {
 protected:
  // Once a process: the bundle and the menus over its folders live as long as the program.
  static void SetUpTestSuite() {
    static bool made = false;
    if (made) return;
    made = true;
    MenuTest::SetUpTestSuite();
    yolapp_receiver_init();
    internals_init();
    jpatcherlib_init();
    onecopy_init();
    g_marks = new yoltest::DocMarks();
    interface_linkfunctions();
    filewatch_setbackground(0);        // folder notices are delivered by hand
    g_bundle = new apptest::Bundle();  // lives as long as the program: its folders keep their ids
    const apptest::Bundle &b = *g_bundle;
    b.dir("templates/More");
    b.file("templates/Basic.yolpat", kPatcher);
    b.file("templates/More/Inner.yolpat", kPatcher);
    b.file("templates/notes.data", "not a patcher");
    b.dir("preference-editors/Sub");
    g_marks->write(b.tree(), "Yol.app/Contents/support/preference-editors/Audio Setup.yolpat", "audio");
    b.file("preference-editors/DSP Status.yolpat", kPatcher);
    b.file("preference-editors/Sub/Hidden.yolpat", kPatcher);
    b.dir("patches/extras");
    g_marks->write(b.tree(), "Yol.app/Contents/support/patches/extras/Tool.yolpat", "tool");
    b.dir("clippings");
    b.file("clippings/Snippet.yolpat", kPatcher);
    // Commands and menus as the interface file gives them.
    cmd("template", "Templates", "yol", 0, "", "listtemplates", "yol");
    cmd("editor", "Editors", "yol", 0, "", "listeditors", "yol");
    cmd("extra", "Extras", "yol", 0, "", "listextras", "yol");
    cmd("pastefrom", "Paste From", "window", 0, "", "listclippings", "yol");
    menu("fm_templates", {"template"});
    menu("fm_editors", {"editor"});
    menu("fm_extras", {"extra"});
    menu("fm_clippings", {"pastefrom"});
  }
  static t_jmenu *named(const char *name) { return jmenu_lookup(gensym(name)); }
  // The entries, sorted: a folder lists its files in the system's order.
  static std::vector<std::string> shown(const char *name) {
    std::vector<std::string> t = menutest::MenuTest::texts(named(name)->native);
    std::sort(t.begin(), t.end());
    return t;
  }
  // Delivers the folder notices and runs what they queued.
  static void deliver() {
    filewatch_dispatch();
    sched_settimertime(sched_timertime());
    sched_settime();
    sched_poll();
    sched_dequeue();
  }
  static t_uint32 id_of(const char *menu, t_atom_long index) { return jmenu_getitem(named(menu), index)->id; }
};

TEST_F(FolderMenus, EachFolderIsListedByItsRules) {
  EXPECT_EQ(shown("fm_templates"), (std::vector<std::string>{"Basic", "More"}));
  EXPECT_EQ(shown("enumeratepath_More"), std::vector<std::string>{"Inner"});   // a subfolder: a submenu
  EXPECT_EQ(shown("fm_editors"), std::vector<std::string>{"Audio Setup..."});  // no subfolders, no DSP Status
  EXPECT_EQ(shown("fm_extras"), std::vector<std::string>{"Tool"});
  EXPECT_EQ(shown("fm_clippings"), std::vector<std::string>{"Snippet"});
  EXPECT_EQ(gensym("__clippings_hashtab__")->s_thing, reinterpret_cast<t_object *>(clippings_table()));
  EXPECT_EQ(templates_fromcmd(id_of("fm_templates", 0)), 0);
  EXPECT_NE(templates_fromcmd(0x7ffffff0), 0);
  EXPECT_EQ(prefeditors_filter(0, "My DSP Status Window", 0), 1);
  EXPECT_EQ(prefeditors_filter(0, "DSP", 0), 0);
}

TEST_F(FolderMenus, TemplatesAndClippingsFollowTheirFoldersWhileExtrasWaitForARebuild) {
  g_bundle->file("templates/Added.yolpat", kPatcher);
  g_bundle->file("clippings/Another.yolpat", kPatcher);
  g_bundle->file("patches/extras/Later.yolpat", kPatcher);
  deliver();
  EXPECT_EQ(shown("fm_templates"), (std::vector<std::string>{"Added", "Basic", "More"}));
  EXPECT_EQ(shown("enumeratepath_More"), std::vector<std::string>{"Inner"});
  EXPECT_EQ(templates_fromcmd(id_of("fm_templates", 0)), 0);
  EXPECT_EQ(shown("fm_clippings"), (std::vector<std::string>{"Another", "Snippet"}));
  EXPECT_EQ(shown("fm_extras"), std::vector<std::string>{"Tool"});
  jmenu_command_invalidate(gensym("extra"), nullptr, nullptr);
  EXPECT_EQ(shown("fm_extras"), (std::vector<std::string>{"Later", "Tool"}));
  // The folders as they were, for the tests after this one (and this one again).
  for (const char *added : {"templates/Added.yolpat", "clippings/Another.yolpat", "patches/extras/Later.yolpat"})
    std::remove(g_bundle->tree().at(std::string("Yol.app/Contents/support/") + added).c_str());
  deliver();
  jmenu_command_invalidate(gensym("extra"), nullptr, nullptr);
  EXPECT_EQ(shown("fm_templates"), (std::vector<std::string>{"Basic", "More"}));
  EXPECT_EQ(shown("fm_clippings"), std::vector<std::string>{"Snippet"});
  EXPECT_EQ(shown("fm_extras"), std::vector<std::string>{"Tool"});
}

TEST_F(FolderMenus, ChoosingAnEditorOrAnExtraOpensItOnce) {
  g_marks->take();
  yoltest::FakeWindows windows;
  yoltest::ConsoleCapture cap;
  const t_uint32 editor = id_of("fm_editors", 0);
  t_atom av[2] = {yoltest::S("Audio Setup..."), yoltest::L(static_cast<t_atom_long>(editor))};
  t_atom rv;
  object_method_typed(app(), gensym("editor"), 2, av, &rv);
  char line[64];
  std::snprintf(line, sizeof line, "prefeditors_fromcmd cmd %lx", static_cast<unsigned long>(editor));
  EXPECT_EQ(cap.texts(), V{line});
  EXPECT_EQ(g_marks->take(), V{"open audio"});
  t_object *audio = g_marks->patcher_of("audio");
  ASSERT_TRUE(audio);
  windows.show(audio);
  EXPECT_EQ(prefeditors_fromcmd(editor), audio);  // its window's patcher: no second copy
  EXPECT_TRUE(g_marks->take().empty());

  extras_fromcmd(0x7ffffff0);  // no file behind the id: nothing
  t_atom ev[2] = {yoltest::S("Tool"), yoltest::L(static_cast<t_atom_long>(id_of("fm_extras", 0)))};
  object_method_typed(app(), gensym("extra"), 2, ev, &rv);
  EXPECT_EQ(g_marks->take(), V{"open tool"});
  windows.close(audio);
  object_free(audio);
  object_free(g_marks->patcher_of("tool"));
}

}  // namespace
