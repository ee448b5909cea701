// The interface file: key variants, order of building, defaults, damaged files, and files past the
// sizes a person writes.
#include <string>

#include "once_a_process.h"
#include "temp_tree.h"
#include "menus_fixture.h"
#include "yol/ext_path.h"

namespace {

using menutest::Bound;
using menutest::MenuTest;

// One folder tree for the whole program, removed when it ends (a repeated run finds it).
yoltest::TempTree &tree() {
  static yoltest::TempTree t("menus_interface");
  return t;
}

class InterfaceFile : public MenuTest {
 protected:
  // Reads a file of that text from the tree: the reader's answer.
  t_yol_err read(const std::string &name, const std::string &json) {
    const std::string file = tree().file(name, json);
    short path = 0;
    char fname[MAX_FILENAME_CHARS];
    if (path_frompathname(file.c_str(), &path, fname) != 0) return -99;
    return jmenu_interface_fromfile(fname, path);
  }
};

TEST_F(InterfaceFile, VariantsDefaultsAndOrder) {
  YOLTEST_ONCE_A_PROCESS("its commands, menus, bar and toolbar become the interface, read once");
  Bound yol("yol");
  ASSERT_EQ(read("variants.json", R"({"interface": {
    "commands": [
      {"message": "if_new", "label": "New", "label_mac": "New Mac", "shortcut": "N"},
      {"message": "if_open", "label_mac": "Open Mac", "flags": 16},
      {"message": "if_close", "target": "window", "flags_mac": 1},
      "not a dictionary", 3,
      {"message": "if_colors", "enummsg": "listthings", "enumtarget": "if_nobody", "icon": 4}
    ],
    "menus": [
      {"id": "if_early", "commands": ["if_late", "if_new"]},
      {"id": "if_late", "label": "Late", "commands": ["if_open"]},
      {"id": "if_file", "label": "File", "commands_runtime": ["if_new", "-", "if_late"], "commands": ["if_close"]},
      {"id": "if_edit", "label": "Edit", "commands": ["if_open"], "commands_mac": ["if_new"]},
      {"id": "if_tools", "commands": ["if_colors"]}
    ],
    "menubar": {"id": "if_bar", "menus_runtime": ["if_file", "if_edit", "if_none"]},
    "toolbars": [{"id": "if_tb", "commands": ["if_new", "if_file", "if_nothing", 7]}]
  }, "other": 1})"),
            0);
  t_jcommand *nw = jcommand_lookup(gensym("if_new"));
  t_jcommand *op = jcommand_lookup(gensym("if_open"));
  t_jcommand *cl = jcommand_lookup(gensym("if_close"));
  ASSERT_TRUE(nw && op && cl);
  EXPECT_STREQ(nw->label->s_name, "New");
  EXPECT_STREQ(op->label->s_name, "Open Mac");
  EXPECT_EQ(nw->target, gensym("yol"));
  EXPECT_EQ(cl->target, gensym("window"));
  EXPECT_EQ(nw->shortcut.key, 'N');
  EXPECT_EQ(op->state, 1);
  EXPECT_EQ(cl->flags, 1);
  EXPECT_EQ(nw->icon, nullptr);
  EXPECT_EQ(jcommand_lookup(gensym("if_colors"))->icon, gensym(""));  // a number where a symbol belongs

  // A submenu defined later gets no entry and one error line.
  EXPECT_EQ(console.texts(),
            std::vector<std::string>{"jmenu: if_late: reference to undefined command or submenu"});
  EXPECT_EQ(texts(jmenu_lookup(gensym("if_early"))->native), std::vector<std::string>{"New"});
  EXPECT_EQ(texts(jmenu_lookup(gensym("if_file"))->native), (std::vector<std::string>{"New", "-", "Late"}));
  EXPECT_EQ(texts(jmenu_lookup(gensym("if_edit"))->native), std::vector<std::string>{"Open Mac"});
  EXPECT_EQ(texts(jmenu_lookup(gensym("if_tools"))->native), std::vector<std::string>{"standin"});

  // The bar holds the two menus that exist.
  bool file = false, edit = false;
  for (t_atom_long i = 0; i < sysmenu_barcount(); ++i) {
    file = file || sysmenu_barmenu(i) == jmenu_lookup(gensym("if_file"))->native;
    edit = edit || sysmenu_barmenu(i) == jmenu_lookup(gensym("if_edit"))->native;
  }
  EXPECT_TRUE(file && edit);

  // The toolbar: the unknown name and the number are inert items.
  t_jtoolbar *tb = jtoolbar_lookup(gensym("if_tb"));
  ASSERT_NE(tb, nullptr);
  ASSERT_EQ(linklist_getsize(tb->items), 4);
  auto *unknown = static_cast<t_jtoolbaritem *>(linklist_getindex(tb->items, 2));
  EXPECT_EQ(unknown->command, nullptr);
  EXPECT_EQ(unknown->menu, nullptr);
  EXPECT_EQ(static_cast<t_jtoolbaritem *>(linklist_getindex(tb->items, 3))->name, gensym(""));
  EXPECT_EQ(static_cast<t_jtoolbaritem *>(linklist_getindex(tb->items, 1))->command, nw);

  t_dictionary *kept = jmenu_interface_getdictionary();
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(dictionary_hasentry(kept, gensym("menus")));

  // A command chosen from the file goes to "yol".
  jmenu_process(nw->id, nullptr);
  EXPECT_EQ(yol.r.heard, std::vector<std::string>{"if_new " + std::to_string(nw->id)});
}

// Damaged files: each builds what it can, posts what is wrong, and neither crashes nor leaks.
TEST_F(InterfaceFile, DamagedFiles) {
  struct Case {
    const char *name;
    const char *json;
    t_yol_err result;    // 1: any non-zero answer
    bool builds;         // the command "if_dmg_<n>" exists afterwards
    const char *posted;  // a part of a posted line, or ""
  } cases[] = {
      {"d1.json", "{\"interface\": {\"commands\": [{\"message\": \"if_dmg_1\"", 1, false,
       ""},  // the reader writes its lines to the system console
      {"d2.json", "[1, 2, 3]", 1, false, ""},
      {"d3.json", "{\"interface\": 5}", 1, false, ""},
      {"d4.json", "{\"interface\": {\"commands\": {\"message\": \"if_dmg_4\"}}}", 0, false, ""},
      {"d5.json",
       "{\"interface\": {\"commands\": [{\"label\": \"nothing\"}, {\"message\": \"if_dmg_5\", \"flags\": "
       "\"x\","
       " \"attributes\": [1, {\"name\": 2}, {\"type\": \"index\"}]}]}}",
       0, true, "without \"message\""},
      {"d6.json",
       "{\"interface\": {\"commands\": [{\"message\": \"if_dmg_6\"}], \"menus\": [{\"commands\": [1, \"-\", "
       "{\"a\": 1}, \"if_dmg_6\"]}, 4], \"menubar\": [\"x\"], \"toolbars\": [{\"commands\": \"if_dmg_6\"}]}}",
       0, true, ""},
      {"d7.json", "", 1, false, ""},
      {"d9.json",
       "{\"interface\": {\"commands\": [{\"message\": \"if_dmg_9\"}], \"menus\": [{\"id\": \"if_dmg_self\", "
       "\"commands\": [\"if_dmg_9\", \"if_dmg_self\"]}]}}",
       0, true, "if_dmg_self: reference to undefined command or submenu"},
      {"d8.json",
       "{\"interface\": {\"menus\": [{\"id\": \"if_dmg_deep\", \"commands\": [[[[[[\"x\"]]]]]]}]}}", 0, false,
       ""},
  };
  for (const Case &c : cases) {
    console.clear();
    const t_yol_err err = read(c.name, c.json);
    if (c.result) {
      EXPECT_NE(err, 0) << c.name;
    } else {
      EXPECT_EQ(err, 0) << c.name;
    }
    const std::string n = std::string(c.name).substr(1, 1);
    EXPECT_EQ(jcommand_lookup(gensym(("if_dmg_" + n).c_str())) != nullptr, c.builds) << c.name;
    if (*c.posted) {
      EXPECT_TRUE(console.contains(c.posted)) << c.name;
    }
  }
  t_jcommand *five = jcommand_lookup(gensym("if_dmg_5"));
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->flags, 0);
  EXPECT_EQ(five->target, gensym("yol"));
  t_jmenu *unnamed = jmenu_lookup(gensym(""));
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(texts(unnamed->native), (std::vector<std::string>{"-", " "}));  // an empty label shows as a blank

  EXPECT_EQ(jmenu_interface_fromfile("no such file.json", 0), -1);
  tree().file("plain.bin", std::string("\x01\x02\x03 binary", 10));
  short path = 0;
  char fname[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(tree().at("plain.bin").c_str(), &path, fname), 0);
  EXPECT_NE(jmenu_interface_fromfile(fname, path), 0);  // not a JSON or text file: not read
}

// Thousands of menus, each holding the next as its submenu (a submenu is defined before the menu
// that names it), and a menu of thousands of commands: all are built, nothing is posted.
TEST_F(InterfaceFile, ThousandsOfMenusNestedAndCommandsInOne) {
  const int n = 2000;
  std::string menus, commands, items;
  for (int i = n - 1; i >= 0; --i) {
    const std::string next = i + 1 < n ? ", \"if_lim_m" + std::to_string(i + 1) + "\"" : "";
    menus += "{\"id\": \"if_lim_m" + std::to_string(i) + "\", \"commands\": [\"if_lim_c0\"" + next + "]}, ";
  }
  for (int i = 0; i < n; ++i) {
    commands += std::string(i ? ", " : "") + "{\"message\": \"if_lim_c" + std::to_string(i) + "\"}";
    items += std::string(i ? ", " : "") + "\"if_lim_c" + std::to_string(i) + "\"";
  }
  const std::string json = "{\"interface\": {\"commands\": [" + commands + "], \"menus\": [" + menus +
                           "{\"id\": \"if_lim_wide\", \"commands\": [" + items + "]}]}}";
  console.clear();
  EXPECT_EQ(read("limits.json", json), 0);
  EXPECT_EQ(console.count(), 0u);
  for (const char *id : {"if_lim_m0", "if_lim_m1999", "if_lim_wide"})
    EXPECT_NE(jmenu_lookup(gensym(id)), nullptr) << id;
  EXPECT_NE(jcommand_lookup(gensym("if_lim_c1999")), nullptr);
  EXPECT_EQ(texts(jmenu_lookup(gensym("if_lim_wide"))->native).size(), static_cast<size_t>(n));
}

TEST_F(InterfaceFile, WithoutInterfaceNothingIsBuiltOrKept) {
  // Run by itself, as the test command runs it, nothing was read before: the dictionary stays null.
  t_dictionary *before = jmenu_interface_getdictionary();
  EXPECT_NE(read("nointerface.json", "{\"commands\": [{\"message\": \"if_never\"}]}"), 0);
  EXPECT_EQ(jmenu_interface_getdictionary(), before);
  EXPECT_EQ(jcommand_lookup(gensym("if_never")), nullptr);
}

}  // namespace
