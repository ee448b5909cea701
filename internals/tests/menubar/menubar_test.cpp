// The menubar object on the program's own interface file: outlets and assistance, the script read,
// refused and written back, the bar it shows while on and the bar it gives back, and what choosing
// its items sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "typed_fixture.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_internals.h"
#include "yol/ext_path.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sysmem.h"
#include "test_atoms.h"
#include "yol/ext_yolapp.h"
#include "yol/jmenu.h"

namespace {

using V = std::vector<std::string>;

// The console's lines, one string.
std::string lines(const yoltest::ConsoleCapture &c) {
  // A line break is put before a text only once something has been gathered, so a single post
  // compares equal to its bare message and no posts give "".
  std::string all;
  for (const std::string &t : c.texts()) all += (all.empty() ? "" : "\n") + t;
  return all;
}

// Taking the log also empties it, so each call returns only what arrived since the previous one;
// SetUp and TearDown call it just for that effect.
V log() { return internalstest::IntLog::take(); }
t_class *rec_class() { return internalstest::IntLog::rec_class(); }

// The titles of the menu bar, left to right.
V bar() {
  V titles;
  for (t_atom_long i = 0; i < sysmenu_barcount(); ++i) {
    char t[SYSMENU_TEXTSIZE];
    sysmenu_gettitle(sysmenu_barmenu(i), t);
    titles.push_back(t);
  }
  return titles;
}

// The menu definition the bar shows under that title.
t_jmenu *bar_menu(const std::string &title) {
  // Goes through the bar itself, not the model's names, so a menu is found only while it is
  // showing. The first matching title wins; with none the result is null, which callers must
  // check.
  for (t_atom_long i = 0; i < sysmenu_barcount(); ++i) {
    char t[SYSMENU_TEXTSIZE];
    sysmenu_gettitle(sysmenu_barmenu(i), t);
    if (title == t)
      return reinterpret_cast<t_jmenu *>(
          sysmenu_getreference(sysmenu_barmenu(i), YOL_FOURCC('j', 'm', 'e', 'n')));
  }
  return nullptr;
}

// The entries of a menu of the model: "text", "text/K" with a shortcut, "(text" when disabled.
V entries(const char *menu) {
  V out;
  t_jmenu *m = jmenu_lookup(gensym(menu));
  for (t_atom_long i = 0, n = jmenu_getitemcount(m); i < n; ++i) {
    t_jmenuitem *item = jmenu_getitem(m, i);
    t_sysmenu_iteminfo info = {};
    // Separators and items without readable native info are left out, so a position in the result
    // need not be the item's position in the menu.
    if (item->kind == JMENUITEM_SEPARATOR || sysmenu_getiteminfo(m->native, item->index, &info) != 0)
      continue;
    std::string e = info.enabled ? "" : "(";
    e += info.text;
    // A script text "Print/P" is shown as "Print" with the key P and becomes "Print/P" again here;
    // a disabled "Export" without a key becomes "(Export".
    if (info.key) e += std::string("/") + static_cast<char>(info.key);
    out.push_back(e);
  }
  return out;
}

// The command id of a menu's entry with that text, 0 for none.
t_uint32 id_of(const char *menu, const std::string &text) {
  t_jmenu *m = jmenu_lookup(gensym(menu));
  for (t_atom_long i = 0, n = jmenu_getitemcount(m); i < n; ++i) {
    t_jmenuitem *item = jmenu_getitem(m, i);
    char buf[SYSMENU_TEXTSIZE];
    jmenuitem_gettext(item, buf);
    // The text is compared without shortcut or disabled mark: the entry scripted as "Print/P" is
    // looked up as "Print".
    if (item->kind == JMENUITEM_COMMAND && text == buf) return item->id;
  }
  return 0;
}

// Runs against the real interface file, loaded once for the suite. The menu bar is shared by all
// the tests, so each one that switches a menubar on must end with the application's bar back.
class MenubarTest : public internalstest::TypedFixture {
 protected:
  static void SetUpTestSuite() {
    menubar_initclass();
    jmenu_init();
    short folder = 0;
    char name[MAX_FILENAME_CHARS];
    // Splits the full path into the folder id and the bare file name that the interface loader
    // takes.
    ASSERT_EQ(path_frompathname(YOL_INTERFACE_DIR "/yolinterface.json", &folder, name), 0);
    ASSERT_EQ(jmenu_interface_fromfile(name, folder), 0);
  }
  void SetUp() override { log(); }
  void TearDown() override {
    internalstest::TypedFixture::TearDown();
    // Comes after the base class has cleaned up, so anything recorded during that is dropped too.
    log();
  }

  t_object *make(const char *text) { return make_recorded(rec_class(), text); }
  // Sends script lines (selector first) to the object.
  static void script(t_object *x, const std::vector<std::vector<t_atom>> &lines) {
    for (const std::vector<t_atom> &l : lines) {
      // The first atom is the selector and the rest its arguments, so a line must hold at least
      // one atom, and that one a symbol.
      std::vector<t_atom> rest(l.begin() + 1, l.end());
      in(x, 0, atom_getsym(&l[0]), rest);
    }
  }
  // The script as the object writes it.
  static std::string saved(t_object *x) {
    t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
    object_method(x, gensym("save"), b);
    // The handle starts empty and is filled by binbuf_totext; the string is then built from the
    // returned count, not from a terminator.
    t_handle h = sysmem_newhandle(0);
    t_atom_long n = 0;
    binbuf_totext(b, h, &n);
    std::string text(*h, static_cast<size_t>(n));
    sysmem_freehandle(h);
    freeobject(reinterpret_cast<t_object *>(b));
    return text;
  }
  static void on(t_object *x, t_atom_long n) {
    in(x, 0, "int", {yoltest::L(n)});
    sched_dequeue();  // switching runs later, on the main thread
  }
};

t_atom S(const char *s) { return yoltest::S(s); }
t_atom L(t_atom_long n) { return yoltest::L(n); }

TEST_F(MenubarTest, OutletsAndAssistance) {
  t_object *small = make("menubar 3");
  t_object *large = make("menubar 100");
  t_object *plain = make("menubar");
  ASSERT_TRUE(small && large && plain);
  // The outlet count is one more than the argument, kept between 4 and 64: 3 gives 4, 100 gives
  // 64, and no argument gives 4.
  EXPECT_EQ(outlet_count(small), 4);
  EXPECT_EQ(outlet_count(large), 64);
  EXPECT_EQ(outlet_count(plain), 4);
  EXPECT_EQ(assist(small, 1, 0), "1 Enables Menus, 0 Disables Menus");
  EXPECT_EQ(assist(small, 2, 1), "File Menu Item Index Chosen");
  // Outlets count from 0 and menus from 1, so outlet 9 belongs to menu 10. Its hint uses the
  // number until a menutitle line names the menu.
  EXPECT_EQ(assist(large, 2, 9), "Menu 10 Item Index Chosen");
  script(large, {{S("about"), S("Mine")}, {S("menutitle"), L(10), S("Tools")}, {S("end")}});
  EXPECT_EQ(assist(large, 2, 9), "Tools Menu Item Index Chosen");
}

TEST_F(MenubarTest, TheScriptIsWrittenBackInTheFormItWasRead) {
  t_object *x = make("menubar 6 2");
  ASSERT_TRUE(x);
  yoltest::ConsoleCapture console;
  script(x, {{S("about"), S("About"), S("My"), S("Patch")},
             {S("saveas"), L(5)},
             {S("file"), L(1), S("Print/P")},
             {S("file"), L(2), S("(Export")},
             {S("edit"), L(3), S("Tidy"), S("Up")},
             {S("menutitle"), L(6), S("Tools")},
             {S("item"), L(6), L(1), S("Go/G")},
             {S("end")}});
  EXPECT_EQ(console.count(), 0u) << lines(console);
  // The saved form also holds a closeitem line that the script never sent, and texts given as
  // several atoms come back joined by spaces.
  EXPECT_EQ(saved(x),
            "#N menubar 6 2;\r#X about About My Patch;\r#X saveas 5;\r#X closeitem;\r#X file 1 Print/P;\r"
            "#X file 2 (Export;\r#X edit 3 Tidy Up;\r#X menutitle 6 Tools;\r#X item 6 1 Go/G;\r#X end;\r");
}

TEST_F(MenubarTest, BadScriptLinesArePostedAndChangeNothing) {
  t_object *x = make("menubar 6");
  ASSERT_TRUE(x);
  // The untouched object's saved form is the reference for the last check, after all the refused
  // lines.
  const std::string before = saved(x);
  struct Case {
    bool reading;  // inside a script
    std::vector<t_atom> line;
    const char *error;
  };
  for (const Case &c : {
           Case{false, {S("file"), L(1), S("Print")}, "file: not reading a script"},
           Case{false, {S("menutitle"), L(5), S("Tools")}, "menutitle: not reading a script"},
           Case{false, {S("about")}, "about: bad or missing arguments"},
           Case{true, {S("file"), S("one"), S("Print")}, "file: bad or missing arguments"},
           Case{true, {S("edit"), L(1)}, "edit: bad or missing arguments"},
           Case{true, {S("menutitle"), L(4), S("Tools")}, "menutitle: index must be >= 5 (was 4)"},
           Case{true, {S("menutitle"), L(7), S("Tools")}, "menutitle: index must be <= 6 (was 7)"},
           Case{true, {S("menutitle"), S("Tools")}, "menutitle: bad or missing arguments"},
           Case{
               true, {S("item"), L(6), L(1), S("Go")}, "item: menu 6 not initialized with menutitle message"},
           Case{true, {S("item"), L(3), L(1), S("Go")}, "item: 3 illegal as item number"},
           Case{true, {S("item"), L(5), L(1)}, "item: bad or missing arguments"},
       }) {
    SCOPED_TRACE(c.error);
    // An about line opens the script. This text is one that leaves the saved form equal to the
    // reference.
    if (c.reading) script(x, {{S("about"), S("About"), S("Yol")}});
    // Capturing starts after the opening line, so only what the bad line posts is compared.
    yoltest::ConsoleCapture console;
    script(x, {c.line});
    EXPECT_EQ(lines(console), c.error);
    // Sent in every case, so that no script stays open for the next one.
    in(x, 0, "end");
  }
  // Reading ended by "end" refuses items again.
  yoltest::ConsoleCapture console;
  script(x, {{S("about"), S("About"), S("Yol")}, {S("end")}, {S("file"), L(1), S("Late")}});
  EXPECT_EQ(lines(console), "file: not reading a script");
  EXPECT_EQ(saved(x), before);
}

// Texts longer than the script's text buffer are cut, on reading and on writing back.
TEST_F(MenubarTest, LongItemTextsAreCut) {
  t_object *x = make("menubar");
  ASSERT_TRUE(x);
  std::vector<t_atom> line{S("file"), L(1)};
  // 3000 one-letter words with spaces between them take 5999 bytes, well past the buffer.
  for (int i = 0; i < 3000; ++i) line.push_back(S("w"));
  script(x, {{S("about"), S("A")}, line, {S("end")}});
  const std::string text = saved(x);
  const size_t at = text.find("#X file 1 w w");
  ASSERT_NE(at, std::string::npos);
  const size_t end = text.find(';', at);
  // 1024 words and 1023 spaces make 2047 bytes; with the 10 characters of "#X file 1 " the line is
  // at most 2057 long, inside both bounds.
  EXPECT_LT(end - at, 2100u);  // the words that fit in 2047 bytes
  EXPECT_GT(end - at, 2000u);
}

TEST_F(MenubarTest, SwitchedOnItShowsItsOwnBarAndGivesTheApplicationsBack) {
  // Taken before anything is switched on, as the bar that must come back.
  const V application = bar();
  ASSERT_FALSE(application.empty());
  t_object *x = make("menubar 6");
  ASSERT_TRUE(x);
  script(x, {{S("about"), S("About"), S("Mine")},
             {S("saveas"), L(5)},
             {S("file"), L(1), S("Print/P")},
             {S("file"), L(2), S("(Export")},
             {S("menutitle"), L(5), S("Tools")},
             {S("item"), L(5), L(7), S("Go")},
             {S("end")}});
  on(x, 0);  // off while off: nothing
  EXPECT_EQ(bar(), application);

  on(x, 1);
  // The scripted menu 5 stands between Edit and Window.
  EXPECT_EQ(bar(), (V{"File", "Edit", "Tools", "Window"}));
  EXPECT_EQ(entries("customfile"), (V{"Print/P", "(Export"}));
  EXPECT_EQ(entries("customfilemenu")[0], "About Mine");
  EXPECT_EQ(g_yol_enableoverdrive, 1);  // flags 0: both stay enabled
  on(x, 1);                             // on twice: the same bar, the same items
  EXPECT_EQ(bar(), (V{"File", "Edit", "Tools", "Window"}));
  EXPECT_EQ(entries("customfile"), (V{"Print/P", "(Export"}));

  // Choosing: an item's number out of its menu's outlet; the standard commands taken over.
  jmenu_process(id_of("customfile", "Print"), nullptr);
  t_jmenu *tools = bar_menu("Tools");
  ASSERT_TRUE(tools);
  // Index 0 is the item's position in the menu; what the outlet sends is its script number, 7.
  jmenu_process(jmenu_getitem(tools, 0)->id, nullptr);
  jmenu_process(id_of("customfilemenu", "Save"), nullptr);
  jmenu_process(id_of("customfilemenu", "Save As..."), nullptr);
  jmenu_process(id_of("customfilemenu", "About Mine"), nullptr);
  // Each entry is outlet:value. File item 1 gives "1:1"; item 7 of menu 5 leaves outlet 4 as
  // "4:7"; Save gives 4, Save As the 5 set by saveas, and the about item 1 from outlet 0.
  EXPECT_EQ(log(), (V{"1:1", "4:7", "1:4", "1:5", "0:1"}));

  on(x, 0);
  EXPECT_EQ(bar(), application);
  on(x, 0);
  EXPECT_EQ(bar(), application);
  jmenu_process(id_of("customfile", "Print"), nullptr);  // off: it hears nothing
  EXPECT_TRUE(log().empty());
}

TEST_F(MenubarTest, FlagsClearTheEnablesWhileOnAndFreeingGivesTheBarBack) {
  const V application = bar();
  t_object *x = make("menubar 4 3");
  ASSERT_TRUE(x);
  on(x, 1);
  // Flags 3 clear both enables, where flags 0 leave them set.
  EXPECT_EQ(g_yol_enableoverdrive, 0);
  EXPECT_EQ(g_yol_enableresume, 0);
  EXPECT_EQ(bar(), (V{"File", "Edit", "Window"}));
  // "Restore the Menus" switches it off later.
  jmenu_process(id_of("customfilemenu", "Restore the Menus"), nullptr);
  // The menu command only queues the switch, so the bar is unchanged until the queue runs.
  sched_dequeue();
  EXPECT_EQ(bar(), application);
  EXPECT_EQ(g_yol_enableoverdrive, 1);
  EXPECT_EQ(g_yol_enableresume, 1);

  // On again, so that the object is freed while its own bar is showing.
  on(x, 1);
  // The test frees the object itself, so its entry is nulled and the cords dropped first;
  // otherwise TearDown would work on a freed object.
  for (auto &m : made_)
    if (m == x) m = nullptr;
  cords_.clear();
  object_free(x);
  EXPECT_EQ(bar(), application);
}

TEST_F(MenubarTest, TwoMenubarsOnGiveTheApplicationsBarBackAtTheEnd) {
  const V application = bar();
  t_object *a = make("menubar");
  t_object *b = make("menubar 5");
  ASSERT_TRUE(a && b);
  script(b, {{S("about"), S("B")}, {S("menutitle"), L(5), S("Bee")}, {S("end")}});
  on(a, 1);
  on(b, 1);
  EXPECT_EQ(bar(), (V{"File", "Edit", "Bee", "Window"}));
  // The bar showing is that of b, yet switching a off brings the application's bar back at once;
  // switching b off afterwards must leave it so.
  on(a, 0);
  EXPECT_EQ(bar(), application);
  on(b, 0);
  EXPECT_EQ(bar(), application);
}

}  // namespace
