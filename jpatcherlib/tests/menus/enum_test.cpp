// Generated entries: regenerating enumerated commands, folder and callback listings, the file table
// and folder watchers.
#include <cstdio>
#include <fstream>
#include <set>

#include "temp_tree.h"
#include "menus_fixture.h"
#include "files/sysfile_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_path.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sysfile.h"

namespace {

using menutest::Bound;
using menutest::MenuTest;

// A folder tree for each run of the suite, all removed when the program ends: folders are not
// removed while it runs, so no new folder takes over the identity of a removed one.
yoltest::KeptTrees &trees() {
  static yoltest::KeptTrees t("menus_enum");
  return t;
}
// Call this afresh rather than keeping the reference: SetUpTestSuite moves trees() on to another
// tree with next().
yoltest::TempTree &tree() { return trees().current(); }

// Creates the folder and gives its path id, or 0 when it cannot be resolved. path_frompathname may
// answer with the folder itself as the path and an empty name; otherwise the name is looked up
// under its parent.
short folder(const std::string &rel) {
  short parent = 0;
  char name[MAX_FILENAME_CHARS];
  std::string dir = tree().dir(rel);
  if (path_frompathname(dir.c_str(), &parent, name) != 0) return 0;
  if (!name[0]) return parent;
  short id = 0;
  return path_getpath(parent, name, &id) == 0 ? id : 0;
}

// A folder lists its files in no fixed order, so the texts are compared as a set. A set also hides
// duplicates: use texts() where order or number matters.
std::set<std::string> texts_of(t_jmenu *m) {
  std::set<std::string> out;
  for (const std::string &t : MenuTest::texts(m->native)) out.insert(t);
  return out;
}

class Generated : public MenuTest {
 protected:
  // Hides the base version, so it must call that one itself for jmenu_init() to run.
  static void SetUpTestSuite() {
    MenuTest::SetUpTestSuite();
    trees().next();
  }
};

TEST_F(Generated, FolderListingOfPatchersWithSubfolders) {
  tree().dir("list1/sub");
  for (const char *f :
       {"list1/a.yolpat", "list1/b.txt", "list1/.hidden.yolpat", "list1/notes.xyz", "list1/sub/d.yolpat"})
    tree().file(f);
  const short dir = folder("list1");
  // Ids of real folders are negative here, so this also catches the 0 that folder() gives on
  // failure.
  ASSERT_LT(dir, 0);
  t_jcommand *c = cmd("gn_list1", "Files");
  t_jmenu *m = jmenu_new(gensym("gn_list1menu"), gensym("M"), gensym(""), nullptr, nullptr, nullptr, nullptr,
                         nullptr, 0, 0, nullptr);
  t_hashtab *files = hashtab_new(0);
  jmenu_enumerate_path(m, c, dir, JMENU_ENUM_SUBFOLDERS | JMENU_ENUM_STRIPSUFFIX, nullptr, 1, files);
  // The hidden file and notes.xyz are left out, and the folder "sub" is an entry beside the files.
  EXPECT_EQ(texts_of(m), (std::set<std::string>{"a", "b", "sub"}));
  // A subfolder's menu is registered as "enumeratepath_" plus the folder's name; its entry "d"
  // shows that suffix stripping carries down into it.
  t_jmenu *sub = jmenu_lookup(gensym("enumeratepath_sub"));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(texts(sub->native), std::vector<std::string>{"d"});
  // The command must also list the submenu among its references, as the submenu holds entries of
  // that command.
  EXPECT_NE(linklist_objptr2index(c->references, sub), -1);
  // The file behind an entry.
  for (t_atom_long i = 0; i < jmenu_getitemcount(m); ++i) {
    t_jmenuitem *item = jmenu_getitem(m, i);
    // The entry for "sub" holds a submenu and has no file behind it.
    if (item->kind != JMENUITEM_COMMAND) continue;
    char name[MAX_FILENAME_CHARS];
    t_fourcc type = 0;
    t_int16 path = 0;
    // Starts at 9 so that the 0 expected below can only come from the call.
    t_ptr_int datum = 9;
    ASSERT_EQ(jmenu_enumerate_getfile(files, item->id, &type, name, &path, &datum), 0);
    EXPECT_EQ(path, dir);
    EXPECT_EQ(datum, 0);
    // The table keeps the full file name, although the entry shows it without its suffix.
    EXPECT_TRUE(std::string(name) == "a.yolpat" || std::string(name) == "b.txt") << name;
  }
  // An unknown id must fail and leave the outputs alone, so the 7 has to survive.
  t_fourcc type = 7;
  EXPECT_NE(jmenu_enumerate_getfile(files, 0x7fffffff, &type, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(type, 7u);
  object_free(files);

  // Flags 6 without type categories: every name less its suffix, then "...", folders as entries.
  jmenu_enumerate_path(m, c, dir, JMENU_ENUM_STRIPSUFFIX | JMENU_ENUM_ELLIPSIS, nullptr, 0, nullptr);
  // The whole menu is compared, so this also shows that listing again replaces the earlier
  // entries. notes.xyz keeps its ending, while .yolpat and .txt are stripped.
  EXPECT_EQ(texts_of(m), (std::set<std::string>{"a...", "b...", "notes.xyz...", "sub..."}));
  // A filter leaves files out; a folder that cannot be opened leaves the command without entries.
  jmenu_enumerate_path(
      m, c, dir, 0, [](t_fourcc, const char *name, t_int16) -> t_atom_long { return name[0] != 'a'; }, 0,
      nullptr);
  // A non-zero answer from the filter rejects a name: b.txt, notes.xyz and sub all go, and only
  // the name starting with 'a' stays.
  EXPECT_EQ(texts_of(m), std::set<std::string>{"a.yolpat"});
  jmenu_enumerate_path(m, c, 32000, 0, nullptr, 0, nullptr);
  // The a.yolpat entry of the previous listing must be gone too: a failed listing still clears the
  // old one.
  EXPECT_EQ(sysmenu_itemcount(m->native), 0);
}

// Submenus are found by folder name alone, so both folders called "common" lead to one menu. The
// second listing refills it, which replaces p.yolpat with q.yolpat in the first menu as well.
TEST_F(Generated, SubfoldersOfOneNameShareTheirMenu) {
  tree().dir("share/one/common");
  tree().dir("share/two/common");
  tree().file("share/one/common/p.yolpat");
  tree().file("share/two/common/q.yolpat");
  t_jcommand *c = cmd("gn_share", "Files");
  t_jmenu *m1 = jmenu_new(gensym("gn_share1"), gensym("1"), gensym(""), nullptr, nullptr, nullptr, nullptr,
                          nullptr, 0, 0, nullptr);
  t_jmenu *m2 = jmenu_new(gensym("gn_share2"), gensym("2"), gensym(""), nullptr, nullptr, nullptr, nullptr,
                          nullptr, 0, 0, nullptr);
  jmenu_enumerate_path(m1, c, folder("share/one"), JMENU_ENUM_SUBFOLDERS, nullptr, 1, nullptr);
  jmenu_enumerate_path(m2, c, folder("share/two"), JMENU_ENUM_SUBFOLDERS, nullptr, 1, nullptr);
  ASSERT_EQ(jmenu_getitemcount(m1), 1);
  ASSERT_EQ(jmenu_getitemcount(m2), 1);
  t_jmenu *shared = jmenu_getitem(m1, 0)->submenu;
  EXPECT_EQ(jmenu_getitem(m2, 0)->submenu, shared);
  EXPECT_EQ(texts(shared->native), std::vector<std::string>{"q.yolpat"});
}

TEST_F(Generated, FoldersThatHoldThemselvesEnd) {
  tree().dir("loop/loop/loop");
  tree().file("loop/loop/loop/x.yolpat");
  // Two kinds of recursion meet here: nested folders of the same name, which share one submenu
  // name, and a link that leads back to its own folder.
  tree().link("loop/self", ".");
  t_jcommand *c = cmd("gn_loop", "Files");
  t_jmenu *m = jmenu_new(gensym("gn_loopmenu"), gensym("L"), gensym(""), nullptr, nullptr, nullptr, nullptr,
                         nullptr, 0, 0, nullptr);
  jmenu_enumerate_path(m, c, folder("loop"), JMENU_ENUM_SUBFOLDERS, nullptr, 1, nullptr);
  EXPECT_GE(jmenu_getitemcount(m), 1);
  // An upper bound, not an exact count: what matters is that the listing ends and stays small.
  EXPECT_LE(sysmenu_itemsubcount(m->native), 64);
  jmenu_clearcommands(m, c);
  EXPECT_EQ(jmenu_getitemcount(m), 0);
}

TEST_F(Generated, SubmenuCommandRegeneratedKeepsOneHolder) {
  Bound lister("gn_lister");
  lister.r.items = {"x", "y"};
  cmd("gn_sub", "Colors", "menutest_rcv", JCOMMAND_SUBMENU, "", "listthings", "gn_lister");
  t_jmenu *m = menu("gn_submenu_parent", {"gn_sub"});
  // Collects each submenu generated so far, so that every round can compare the new one with all
  // earlier ones.
  std::vector<t_jmenu *> subs = {jmenu_getitem(m, 0)->submenu};
  for (int round = 0; round < 2; ++round) {
    lister.r.items.push_back("z" + std::to_string(round));
    t_jmenu *previous = subs.back();
    // Read before the command is invalidated, because the entry leaves the tables with its
    // submenu.
    const t_uint32 oldid = jmenu_getitem(previous, 0)->id;
    jmenu_command_invalidate(gensym("gn_sub"), nullptr, nullptr);
    // The old submenu's entries left the tables, and its native menu the menu list.
    EXPECT_EQ(jmenuitem_fromid(oldid), nullptr);
    EXPECT_EQ(jcommand_fromid(oldid), nullptr);
    EXPECT_EQ(sysmenu_menufromid(sysmenu_getid(previous->native)), nullptr);
    ASSERT_EQ(jmenu_getitemcount(m), 1);
    t_jmenuitem *holder = jmenu_getitem(m, 0);
    ASSERT_NE(holder->submenu, nullptr);
    for (t_jmenu *old : subs) EXPECT_NE(holder->submenu, old);
    subs.push_back(holder->submenu);
    // Native items count from 1 and jmenu items from 0, so both lines mean the same entry.
    EXPECT_EQ(info(m, 1).submenu, holder->submenu->native);
    // Three entries in the first round (x, y, z0) and four in the second: the new submenu holds
    // the current list only.
    EXPECT_EQ(jmenu_getitemcount(holder->submenu), static_cast<t_atom_long>(lister.r.items.size()));
    EXPECT_TRUE(holder->submenu->flags & JMENU_GENERATED);
  }
  EXPECT_EQ(jmenu_lookup(gensym("gn_sub_submenu")), subs.back());
}

// Placing a submenu command in its menu again refills its generated submenu and keeps it there.
TEST_F(Generated, SubmenuCommandAddedTwiceKeepsItsEntries) {
  Bound lister("gn_twicelister");
  lister.r.items = {"x", "y"};
  t_jcommand *c =
      cmd("gn_twice", "Twice", "menutest_rcv", JCOMMAND_SUBMENU, "", "listthings", "gn_twicelister");
  t_jmenu *m = menu("gn_twicemenu", {"gn_twice"});
  // The command is already in the menu, so no new item is returned and the count stays at 1.
  EXPECT_EQ(jmenu_add(m, c), nullptr);
  ASSERT_EQ(jmenu_getitemcount(m), 1);
  t_jmenu *sub = jmenu_getitem(m, 0)->submenu;
  ASSERT_NE(sub, nullptr);
  // A refill that did not clear first would show x, y, x, y.
  EXPECT_EQ(texts(sub->native), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(jmenu_lookup(gensym("gn_twice_submenu")), sub);
}

TEST_F(Generated, OwnerCommandsShowTheirPlaceholderWithoutAnOwner) {
  Bound owner;
  owner.r.items = {"Context 1", "Context 2"};
  // Nothing is bound to "owner" at this point, so the listing message reaches no one and the menu
  // shows the placeholder.
  t_jcommand *c = cmd("gn_owned", "Context", "owner", 0, "", "listthings", "owner");
  t_jmenu *m = menu("gn_ownedmenu", {"gn_owned"});
  EXPECT_EQ(texts(m->native), std::vector<std::string>{"standin"});
  EXPECT_EQ(jmenu_getitem(m, 0)->persistent, 1);
  // With an owner passed in, "owner" resolves to it during the listing, and its two items take the
  // placeholder's place.
  jmenu_command_invalidate(gensym("gn_owned"), nullptr, owner.ob());
  EXPECT_EQ(texts(m->native), (std::vector<std::string>{"Context 1", "Context 2"}));
  EXPECT_EQ(gensym("owner")->s_thing, nullptr);  // bound only while it regenerates
  jmenu_command_invalidate(gensym("gn_owned"), m, nullptr);
  EXPECT_EQ(texts(m->native), std::vector<std::string>{"standin"});
  // Nothing is checked afterwards: the calls only have to return for names this test gave no
  // command.
  jmenu_command_invalidate(gensym("gn_nosuch"), nullptr, nullptr);
  jmenu_command_invalidate(gensym("gn_plaincmd"), nullptr, nullptr);
  (void)c;
}

TEST_F(Generated, CallbackAndSymbolListings) {
  t_jcommand *c = cmd("gn_data", "Data");
  t_jmenu *m = jmenu_new(gensym("gn_datamenu"), gensym("D"), gensym(""), nullptr, nullptr, nullptr, nullptr,
                         nullptr, 0, 0, nullptr);
  t_hashtab *values = hashtab_new(0);
  // The table holds plain numbers cast to pointers, which must not be treated as objects when it
  // is freed.
  hashtab_flags(values, CONTAINER_FLAG_DATA);
  // Called with 0, 1, 2 and so on: each 1 adds the label as an entry, and 0 ends the listing, here
  // at index 3. Only index 1 sets a value.
  auto three = [](t_atom_long index, void *, char *label, t_ptr_int *value) -> t_atom_long {
    if (index >= 3) return 0;
    std::snprintf(label, JMENU_LABELSIZE, "item %d", static_cast<int>(index));
    if (index == 1) *value = 42;
    return 1;
  };
  jmenu_enumerate_data(m, c, 0, three, nullptr, values);
  EXPECT_EQ(texts(m->native), (std::vector<std::string>{"item 0", "item 1", "item 2"}));
  // Entries whose callback set no value get no record, so three entries leave one.
  EXPECT_EQ(hashtab_getsize(values), 1);
  t_object *v = nullptr;
  // Values are keyed by command id, cast to a symbol pointer. Native item 2 is the callback's
  // index 1, which gave 42.
  EXPECT_EQ(
      hashtab_lookup(values, reinterpret_cast<t_symbol *>(static_cast<t_ptr_uint>(info(m, 2).cmdid)), &v), 0);
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(v), 42);
  jmenu_enumerate_data(
      m, c, 0, [](t_atom_long, void *, char *, t_ptr_int *) -> t_atom_long { return 0; }, nullptr, nullptr);
  EXPECT_EQ(sysmenu_itemcount(m->native), 0);
  object_free(values);

  t_symbol *syms[3] = {gensym("red"), gensym("-"), gensym("blue")};
  // Filled with 9 so that the 0 expected for the separator must have been written by the call.
  t_uint32 ids[3] = {9, 9, 9};
  jmenu_enumerate_symbolarray(m, c, 3, syms, ids);
  EXPECT_EQ(texts(m->native), (std::vector<std::string>{"red", "-", "blue"}));
  EXPECT_NE(ids[0], 0u);
  EXPECT_EQ(ids[1], 0u);
  // The separator uses up no id, so "blue" directly follows "red".
  EXPECT_EQ(ids[2], ids[0] + 1);
}

TEST_F(Generated, AWatchedFolderRegeneratesItsCommand) {
  filewatch_setbackground(0);  // folder notices are delivered by hand
  tree().dir("watched");
  Bound lister("gn_wlister");
  lister.r.items = {"one"};
  t_jcommand *c = cmd("gn_watch", "Templates", "menutest_rcv", 0, "", "listthings", "gn_wlister");
  t_jmenu *a = menu("gn_watch_a", {"gn_watch"});
  t_jmenu *b = menu("gn_watch_b", {"gn_watch"});
  jcommand_watchpath(c, folder("watched"), 0);
  lister.r.items = {"one", "two"};
  // Building the two menus already called the lister; clearing leaves only the calls the folder
  // change causes.
  lister.r.listed.clear();
  // The temporary stream closes at the end of this statement, so the file is complete before
  // notices are delivered. The lister never reads the folder: its new item shows up only if the
  // command is regenerated.
  std::ofstream(tree().at("watched/new.yolpat")) << "{}";
  filewatch_dispatch();
  // The notice only queues the work; moving the scheduler's time on, polling and then emptying the
  // queue make it run within the test.
  sched_settimertime(sched_timertime());
  sched_settime();
  sched_poll();
  sched_dequeue();
  // One call for each menu holding the command: a single new file must not regenerate either of
  // them twice.
  ASSERT_EQ(lister.r.listed.size(), 2u);
  EXPECT_EQ(texts(a->native), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(texts(b->native), (std::vector<std::string>{"one", "two"}));
}

}  // namespace
