// The native menus: item texts, shortcuts, submenus, the bar, references, pop-ups through the
// windows' hook, the populate event and key equivalents.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmenu.h"
#include "yol_stub.h"

namespace {

std::string text_of(t_sysmenu *m, t_int16 item) {
  char buf[SYSMENU_TEXTSIZE];
  std::memset(buf, 'z', sizeof buf);
  sysmenu_gettext(m, item, buf);
  return buf;
}

// A menu that is disposed at the end of the test, out of the menu list first.
struct Menu {
  explicit Menu(t_int16 id, const char *title = "m") : m(sysmenu_new(id, title)) {}
  ~Menu() {
    sysmenu_deletemh(m);
    sysmenu_dispose(m);
  }
  operator t_sysmenu *() const { return m; }
  t_sysmenu *m;
};

TEST(SysmenuItems, AppendTextRules) {
  struct Case {
    const char *text;
    bool added;
    const char *shown;
  } cases[] = {
      {"", true, " "},
      {"-x", true, " -x"},
      {"-", true, "-"},
      {"Save", true, "Save"},
      {"-/P", true, "-/P"},  // second-to-last byte "/": literal, no blank added
      {"Print/P", true, "Print/P"},
      {"a\xff/P", false, ""},  // literal and not UTF-8: no item
      {"1\xff/P", true, "C"},  // a digit first: the rule, whose text does not take
  };
  for (const Case &c : cases) {
    Menu m(400);
    sysmenu_appenditem(m, c.text);
    ASSERT_EQ(sysmenu_itemcount(m), c.added ? 1 : 0) << c.text;
    if (c.added) {
      EXPECT_EQ(text_of(m, 1), c.shown) << c.text;
    }
  }
}

TEST(SysmenuItems, InsertAfterAppliesTheRuleAndBadTextChangesNothing) {
  Menu m(401);
  sysmenu_appenditem(m, "one");
  sysmenu_appenditem(m, "three");
  sysmenu_insertitem(m, 1, "-two");
  ASSERT_EQ(sysmenu_itemcount(m), 3);
  EXPECT_EQ(text_of(m, 2), " -two");
  sysmenu_settext(m, 1, "bad \xc3");
  EXPECT_EQ(text_of(m, 1), "one");
  sysmenu_cmdid_set(m, 3, 77);
  sysmenu_insertsubmenu(m);
  sysmenu_cmdid_settext(78, "nobody");  // no item carries 78
  sysmenu_cmdid_settext(77, "third");
  EXPECT_EQ(text_of(m, 3), "third");
  EXPECT_EQ(text_of(m, 9), "");  // no such item: an empty text
}

TEST(SysmenuItems, TextsComeBackCutAtACharacterInTheBuffer) {
  Menu m(402);
  std::string longtext(254, 'a');
  longtext += "\xc3\xa9\xc3\xa9";  // two 2-byte characters crossing byte 255
  sysmenu_appendrawitem(m, longtext.c_str());
  char buf[SYSMENU_TEXTSIZE + 8];
  std::memset(buf, 'z', sizeof buf);
  sysmenu_gettext(m, 1, buf);
  EXPECT_EQ(std::strlen(buf), 254u);
  EXPECT_EQ(buf[255], 'z');  // nothing written past the terminator
  sysmenu_settext(m, 1, (std::string(300, 'x')).c_str());
  EXPECT_EQ(text_of(m, 1), std::string(255, 'x'));
}

TEST(SysmenuItems, ShortcutsAndModifiers) {
  Menu m(403);
  sysmenu_appenditem(m, "a");
  sysmenu_setcmdmod(m, 1, 15);
  t_sysmenu_iteminfo info;
  ASSERT_EQ(sysmenu_getiteminfo(m, 1, &info), 0);
  EXPECT_EQ(info.modifiers, SYSMENU_MOD_SHIFT | SYSMENU_MOD_OPTION | SYSMENU_MOD_CONTROL);

  sysmenu_setcmd(m, 1, 'K');
  sysmenu_setshortcut(m, 1, 0, 'N', 1, 0, 0);  // kind 0: nothing
  sysmenu_getiteminfo(m, 1, &info);
  EXPECT_EQ(info.key, 'K');
  EXPECT_EQ(info.modifiers, 7);
  sysmenu_setshortcut(m, 1, 1, 'N', 0, 0, SYSMENU_GLYPH_DELETELEFT);  // a glyph: the key stays
  sysmenu_getiteminfo(m, 1, &info);
  EXPECT_EQ(info.key, 'K');
  EXPECT_EQ(info.glyph, SYSMENU_GLYPH_DELETELEFT);
  EXPECT_EQ(info.modifiers, 7);  // modifiers 0 leave them
  sysmenu_setshortcut(m, 1, 1, 'N', 2, 0, 0);
  sysmenu_getiteminfo(m, 1, &info);
  EXPECT_EQ(info.key, 'N');
  EXPECT_EQ(info.modifiers, SYSMENU_MOD_OPTION);
}

TEST(SysmenuItems, MarksChecksAndSeparators) {
  Menu m(404);
  sysmenu_appenditem(m, "a");
  sysmenu_appendseparator(m);
  sysmenu_checkitem(m, 1, 0x100);  // only the low byte counts
  t_int16 mark = 99;
  sysmenu_getcheck(m, 1, &mark);
  EXPECT_EQ(mark, 0);
  sysmenu_checkitem(m, 1, 1);
  sysmenu_getcheck(m, 1, &mark);
  EXPECT_EQ(mark, SYSMENU_CHECKMARK);
  mark = 99;
  sysmenu_getmark(m, 5, &mark);  // no such item: unwritten
  EXPECT_EQ(mark, 99);
  t_sysmenu_iteminfo info;
  ASSERT_EQ(sysmenu_getiteminfo(m, 2, &info), 0);
  EXPECT_TRUE(info.separator);
  EXPECT_FALSE(info.enabled);
  EXPECT_EQ(sysmenu_getiteminfo(m, 3, &info), -1);
}

TEST(SysmenuItems, SubmenusCountAndCopy) {
  Menu top(405), sub(406);
  sysmenu_appenditem(top, "a");
  sysmenu_appenditem(top, "b");
  sysmenu_appenditem(top, "more");
  for (const char *t : {"x", "y", "z"}) sysmenu_appenditem(sub, t);
  sysmenu_assignsubmenu(top, 3, sub);
  EXPECT_EQ(sysmenu_itemsubcount(top), 5);
  // A submenu holding the menu it is in counts nothing there, however often it does.
  sysmenu_appenditem(sub, "back");
  sysmenu_appenditem(sub, "again");
  sysmenu_assignsubmenu(sub, 4, top);
  sysmenu_assignsubmenu(sub, 5, top);
  EXPECT_EQ(sysmenu_itemsubcount(top), 5);
  sysmenu_deleteitemsfrom(sub, 4);
  EXPECT_EQ(sysmenu_menufromid(406), sub.m);  // the submenu joined the submenu list

  Menu dest(407);
  sysmenu_appenditem(dest, "first");
  sysmenu_copyitems(top, 2, 2, dest, 1);
  ASSERT_EQ(sysmenu_itemcount(dest), 3);
  EXPECT_EQ(text_of(dest, 2), "b");
  EXPECT_EQ(text_of(dest, 3), "more");
  EXPECT_EQ(sysmenu_itemsubcount(dest), 5);

  sysmenu_deleteitemsfrom(dest, 2);
  EXPECT_EQ(sysmenu_itemcount(dest), 1);
  sysmenu_deleteallitems(dest);
  EXPECT_EQ(sysmenu_itemcount(dest), 0);
}

TEST(SysmenuItems, ClassicSubmenuForm) {
  Menu top(408), sub(409);
  sysmenu_insertsubmenu(sub);
  sysmenu_appenditem(top, "a");
  t_sysmenu *out = reinterpret_cast<t_sysmenu *>(0x1);
  EXPECT_EQ(sysmenu_getsubmenu(top, 1, &out), 0);
  EXPECT_EQ(out, reinterpret_cast<t_sysmenu *>(0x1));  // not the classic form: unwritten
  sysmenu_setcmd(top, 1, 27);
  sysmenu_setmark(top, 1, 409);
  EXPECT_EQ(sysmenu_getsubmenu(top, 1, &out), 1);
  EXPECT_EQ(out, sub.m);
  sysmenu_setmark(top, 1, 999);
  EXPECT_EQ(sysmenu_getsubmenu(top, 1, &out), 0);
  EXPECT_EQ(out, nullptr);
}

TEST(SysmenuMenus, ReferencesTitlesAndFonts) {
  Menu m(410, "Title");
  const t_fourcc tag = YOL_FOURCC('j', 'm', 'e', 'n');
  EXPECT_EQ(sysmenu_getreference(m, tag), 0);
  sysmenu_setreference(m, tag, 5);
  sysmenu_setreference(m, tag, 6);
  EXPECT_EQ(sysmenu_getreference(m, tag), 6);
  EXPECT_EQ(sysmenu_getreference(m, YOL_FOURCC('o', 't', 'h', 'r')), 0);
  char buf[SYSMENU_TEXTSIZE];
  sysmenu_gettitle(m, buf);
  EXPECT_STREQ(buf, "Title");
  t_int16 font = 3;
  t_uint16 size = 12;
  EXPECT_EQ(sysmenu_setfont(m, &font, &size), 0);
  EXPECT_EQ(font, 0);
  font = 4;
  size = 9;
  sysmenu_setfont(m, &font, &size);
  EXPECT_EQ(font, 3);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(sysmenu_getnew(128), nullptr);
  EXPECT_EQ(sysmenu_getnewbar(128), nullptr);
}

std::vector<t_atom_long> g_changes;

TEST(SysmenuBar, InsertOrderHelpLastAndVisibility) {
  g_changes.clear();
  sysmenu_setchangehook([](t_atom_long what) { g_changes.push_back(what); });
  t_sysmenubar *saved = sysmenu_getbar();
  sysmenu_clearbar();
  t_sysmenu *help = nullptr;
  sysmenu_gethelp(&help);
  sysmenu_insert(help, 0);  // the help menu was placed by sysmenu_gethelp the first time
  {
    Menu file(411, "File"), edit(412, "Edit"), view(413, "View");
    sysmenu_insert(file, 0);
    sysmenu_insert(view, 0);
    sysmenu_insert(edit, 413);  // before View
    sysmenu_insert(edit, 0);    // already in the list: stays
    ASSERT_EQ(sysmenu_barcount(), 4);
    EXPECT_EQ(sysmenu_barmenu(0), file.m);
    EXPECT_EQ(sysmenu_barmenu(1), edit.m);
    EXPECT_EQ(sysmenu_barmenu(2), view.m);
    EXPECT_EQ(sysmenu_barmenu(3), help);
    EXPECT_EQ(sysmenu_barmenu(4), nullptr);

    t_sysmenubar *bar = sysmenu_getbar();
    sysmenu_clearbar();
    EXPECT_EQ(sysmenu_barcount(), 0);
    EXPECT_EQ(sysmenu_menufromid(411), nullptr);
    sysmenu_setbar(bar);
    sysmenu_destroybar(bar);
    EXPECT_EQ(sysmenu_barcount(), 4);
    sysmenu_delete(412);
    EXPECT_EQ(sysmenu_barmenu(1), view.m);
  }
  EXPECT_EQ(sysmenu_barcount(), 1);  // disposed menus leave the bar

  g_changes.clear();
  ToggleMenuBar(0);
  ToggleMenuBar(0);  // hidden already: nothing
  EXPECT_EQ(sysmenu_barvisible(), 0);
  ToggleMenuBar(1);
  ToggleMenuBar(1);  // shown once
  EXPECT_EQ(sysmenu_barvisible(), 1);
  EXPECT_EQ(g_changes, (std::vector<t_atom_long>{SYSMENU_CHANGED_VISIBILITY, SYSMENU_CHANGED_VISIBILITY}));
  sysmenu_setchangehook(nullptr);
  sysmenu_setbar(saved);
  sysmenu_destroybar(saved);
}

// ---- Pop-ups, the populate event and commands ----

t_atom_long g_choice = 0;
std::vector<t_int16> g_popup_args;

TEST(SysmenuPopup, DismissedAnswersZeroAndSubmenuChoiceAnswersItsId) {
  Menu top(420), sub(421);
  sysmenu_appenditem(top, "a");
  sysmenu_cmdid_set(top, 1, 100);
  sysmenu_appenditem(top, "more");
  sysmenu_appenditem(sub, "x");
  sysmenu_appenditem(sub, "y");
  sysmenu_cmdid_set(sub, 2, 200);
  sysmenu_assignsubmenu(top, 2, sub);

  EXPECT_EQ(sysmenu_cmdid_popup(top, 10, 20, 1), 0u);  // no windows: dismissed

  sysmenu_setpopuphook([](t_sysmenu *, t_int16 topy, t_int16 left, t_int16 item) {
    g_popup_args = {topy, left, item};
    // a command handler is out of reach while the pop-up is up
    EXPECT_EQ(sysmenu_sendcommand(1), -1);
    return g_choice;
  });
  sysmenu_setcommandhandler([](t_uint32 id) -> t_atom_long { return static_cast<t_atom_long>(id) * 2; });
  g_choice = 0;
  EXPECT_EQ(sysmenu_cmdid_popup(top, 10, 20, 1), 0u);
  EXPECT_EQ(g_popup_args, (std::vector<t_int16>{10, 20, 1}));
  g_choice = (421 << 16) | 2;
  EXPECT_EQ(sysmenu_cmdid_popup(top, 10, 20, 1), 200u);
  EXPECT_EQ(sysmenu_popup(top, 0, 0, 0), (421 << 16) | 2);
  g_choice = (421 << 16) | 1;  // an item without an id
  EXPECT_EQ(sysmenu_cmdid_popup(top, 0, 0, 0), 0u);
  EXPECT_EQ(sysmenu_sendcommand(21), 42);  // back after the pop-up
  sysmenu_setpopuphook(nullptr);
  sysmenu_setcommandhandler(nullptr);
  EXPECT_EQ(sysmenu_sendcommand(21), -1);
  EXPECT_EQ(sysmenu_menufromid(420), top.m);  // the pop-up stays in the submenu list
}

class SysmenuPopulate : public ::testing::Test {
 protected:
  yoltest::YolStub yol;
};

TEST_F(SysmenuPopulate, EachMenuSendsUpdatemenuWithItselfToYol) {
  Menu m(430);
  sysmenu_populate(m);
  EXPECT_EQ(yol.updated, std::vector<t_sysmenu *>{m.m});
  t_sysmenu_event other = {YOL_FOURCC('m', 'e', 'n', 'u'), 3, m};
  EXPECT_EQ(sysmenu_eventhandler(nullptr, &other, nullptr), SYSMENU_EVENT_NOTHANDLED);
  EXPECT_EQ(yol.updated.size(), 1u);
}

TEST_F(SysmenuPopulate, HelpMenuAskedTwiceUpdatesTwicePerOpening) {
  t_sysmenu *help = nullptr;
  // Earlier tests may have asked for the help menu already: count from its present handlers.
  sysmenu_gethelp(&help);
  sysmenu_populate(help);
  const size_t before = yol.updated.size();
  yol.updated.clear();
  sysmenu_gethelp(&help);
  sysmenu_populate(help);
  EXPECT_EQ(yol.updated.size(), before + 1);
  for (t_sysmenu *m : yol.updated) EXPECT_EQ(m, help);
  EXPECT_EQ(sysmenu_getid(help), SYSMENU_HELPMENU_ID);
  char buf[SYSMENU_TEXTSIZE];
  sysmenu_gettitle(help, buf);
  EXPECT_STREQ(buf, "Help");
}

TEST_F(SysmenuPopulate, KeyEquivalentFindsTheFirstEnabledItemOfTheBar) {
  t_sysmenubar *saved = sysmenu_getbar();
  sysmenu_clearbar();
  {
    Menu file(440, "File"), edit(441, "Edit"), sub(442);
    sysmenu_insert(file, 0);
    sysmenu_insert(edit, 0);
    for (const char *t : {"New", "Close", "Delete"}) sysmenu_appenditem(file, t);
    sysmenu_cmdid_set(file, 1, 1);
    sysmenu_setcmd(file, 1, 'N');
    sysmenu_cmdid_set(file, 2, 2);
    sysmenu_setcmd(file, 2, 'W');
    sysmenu_setitem(file, 2, 0);
    sysmenu_cmdid_set(file, 3, 3);
    sysmenu_setshortcut(file, 3, 1, 9, 0, 0, SYSMENU_GLYPH_DELETELEFT);
    sysmenu_appenditem(edit, "Close all");
    sysmenu_cmdid_set(edit, 1, 4);
    sysmenu_setshortcut(edit, 1, 1, 'W', SYSMENU_MOD_SHIFT, 0, 0);
    sysmenu_appenditem(edit, "more");
    sysmenu_appenditem(sub, "Other");
    sysmenu_cmdid_set(sub, 1, 5);
    sysmenu_setcmd(sub, 1, 'W');
    sysmenu_assignsubmenu(edit, 2, sub);

    struct Case {
      t_atom_long key, modifiers;
      t_uint32 id;
    } cases[] = {
        {'n', 1, 1},      // lower case finds N
        {'n', 0, 0},      // without the command key: nothing
        {'W', 1, 5},      // Close is disabled; the submenu's item is next
        {'W', 1 | 2, 4},  // with shift
        {'N', 1 | 8, 0},  // option is not part of New's shortcut
        {8, 1, 3},        // backspace: the delete-left glyph
    };
    for (const Case &c : cases)
      EXPECT_EQ(sysmenu_cmdid_forkey(c.key, c.modifiers), c.id) << c.key << " " << c.modifiers;
    EXPECT_FALSE(yol.updated.empty());  // the bar menus were populated first
    EXPECT_EQ(yol.updated.front(), file.m);
  }
  sysmenu_setbar(saved);
  sysmenu_destroybar(saved);
}

TEST(SysmenuTracking, TrackedItemIsTheHighlightedItemOfTheOpenMenu) {
  Menu m(450), holder(451);
  sysmenu_insertsubmenu(holder);
  sysmenu_track(m, nullptr);
  EXPECT_EQ(sysmenu_trackeditem(m), 0);
  sysmenu_settracking(m, holder, 3);
  EXPECT_EQ(sysmenu_trackeditem(m), (451 << 16) | 3);
  EXPECT_EQ(sysmenu_gettrackitem(), 3);
  sysmenu_settracking(nullptr, nullptr, 0);
  EXPECT_EQ(sysmenu_gettrackitem(), 0);
  EXPECT_EQ(sysmenu_popupitem(), 0);
}

}  // namespace
