// Menus: entries in the native menus, default commands, clearing and renumbering, index-based and
// command-wide operations, the update before display, the Help menu and holders of generated
// submenus.
#include "menus_fixture.h"

namespace {

using menutest::Bound;
using menutest::MenuTest;

// The tests reach commands and menus by name through jcommand_lookup and jmenu_lookup, so nearly
// all names carry the prefix mn_ and a part of their own. A new test needs names that no other
// test here uses.
class Menus : public MenuTest {};

TEST_F(Menus, EntriesBecomeNativeItemsWithConsecutiveIds) {
  t_jcommand *a = cmd("mn_a", "Alpha");
  t_jcommand *b = cmd("mn_b", "Beta");
  t_jmenu *m = menu("mn_ab", {"mn_a", "-", "mn_b"});
  EXPECT_EQ(texts(m->native), (std::vector<std::string>{"Alpha", "-", "Beta"}));
  t_jmenuitem *ea = jmenu_getitem(m, 0);
  // jmenu_getitem counts from 0, while index and the native items count from 1, so position 2 here
  // is native item 3.
  t_jmenuitem *eb = jmenu_getitem(m, 2);
  EXPECT_EQ(ea->index, 1);
  EXPECT_EQ(eb->index, 3);
  // The separator takes an index but no id: Alpha and Beta sit at 1 and 3, yet their ids differ by
  // one.
  EXPECT_EQ(eb->id, ea->id + 1);
  EXPECT_EQ(info(m, 3).cmdid, eb->id);
  EXPECT_EQ(jmenuitem_fromid(eb->id), eb);
  EXPECT_EQ(jcommand_fromid(eb->id), b);
  EXPECT_EQ(a->id, ea->id);
  EXPECT_EQ(jmenu_getitem(m, 1)->kind, JMENUITEM_SEPARATOR);
  // The native menu carries a pointer back to its t_jmenu as a reference, which is how code
  // holding just the native menu finds the definition.
  EXPECT_EQ(sysmenu_getreference(m->native, YOL_FOURCC('j', 'm', 'e', 'n')), reinterpret_cast<t_ptr_int>(m));
  EXPECT_EQ(jmenu_lookup(gensym("mn_ab")), m);
}

TEST_F(Menus, DefaultCommandIsTheFirstPlainCommand) {
  cmd("mn_d1", "One");
  cmd("mn_d2", "Two");
  // This command stands for a generated list, asked for with "listthings", so it must not count as
  // a plain command.
  cmd("mn_denum", "Listed", "menutest_rcv", 0, "", "listthings", "mn_nobody");
  menu("mn_dsub", {"mn_d2"});
  t_jmenu *m = menu("mn_dmenu", {"-", "mn_dsub", "mn_denum", "mn_d1", "mn_d2"});
  ASSERT_NE(m->defaultcommand, nullptr);
  // The search passes over the separator, the submenu and the list command in turn, and stops at
  // the fourth name.
  EXPECT_STREQ(m->defaultcommand->s_name, "mn_d1");
  t_jmenu *given = jmenu_new(gensym("mn_dgiven"), gensym("G"), gensym(""), nullptr, nullptr, nullptr, nullptr,
                             gensym("mn_d2"), 0, 0, nullptr);
  // Without a given default this first plain command would become the default; the name passed to
  // jmenu_new takes precedence.
  jmenu_add(given, jcommand_lookup(gensym("mn_d1")));
  EXPECT_STREQ(given->defaultcommand->s_name, "mn_d2");
}

TEST_F(Menus, ClearingTheMiddleCommandRenumbersTheEntriesBehind) {
  cmd("mn_r1", "One");
  t_jcommand *two = cmd("mn_r2", "Two");
  cmd("mn_r3", "Three");
  t_jmenu *m = menu("mn_rmenu", {"mn_r1", "mn_r2", "-", "mn_r3"});
  // The id has to be read before clearing, because the entry is gone afterwards and only the
  // number is left to look up.
  const t_uint32 gone = jmenu_getitem(m, 1)->id;
  jmenu_clearcommands(m, two);
  EXPECT_EQ(texts(m->native), (std::vector<std::string>{"One", "-", "Three"}));
  ASSERT_EQ(jmenu_getitemcount(m), 3);
  // "Three" was native item 4 behind the separator. Its stored index must drop to 3 with the
  // removal, or later calls by index would reach the wrong item.
  EXPECT_EQ(jmenu_getitem(m, 2)->index, 3);
  EXPECT_EQ(jmenuitem_fromid(gone), nullptr);
  EXPECT_EQ(jcommand_fromid(gone), nullptr);
  // Choosing a retired id reports -1 instead of reaching another command.
  EXPECT_EQ(jmenu_process(gone, nullptr), -1);
}

TEST_F(Menus, IndexOperationsNeverFindSeparators) {
  cmd("mn_i1", "One");
  cmd("mn_i2", "Two");
  t_jmenu *m = menu("mn_imenu", {"mn_i1", "-", "mn_i2"});
  // Index 2 is the separator. The checks below cover the neighbours too, so a call that slid on to
  // item 1 or 3 would show up.
  jmenu_checkitem(m, 2, 1);
  jmenu_enableitem(m, 2, 0);
  for (t_int16 i = 1; i <= 3; ++i) EXPECT_EQ(info(m, i).mark, 0) << i;
  EXPECT_TRUE(info(m, 1).enabled);
  EXPECT_TRUE(info(m, 3).enabled);
  jmenu_checkitem(m, 3, 1);
  jmenu_enableitem(m, 1, 0);
  jmenu_markitem(m, 1, '*');
  EXPECT_EQ(info(m, 3).mark, SYSMENU_CHECKMARK);
  EXPECT_FALSE(info(m, 1).enabled);
  // Marking leaves the enabling alone: item 1 was disabled just before and is still disabled with
  // its new mark.
  EXPECT_EQ(info(m, 1).mark, '*');
  jmenu_checkitem(m, 9, 1);  // no such index: nothing
}

TEST_F(Menus, UpdateRestoresTheLabelUnlessTheAnswerRelabels) {
  Bound rcv("mn_urcv");
  cmd("mn_undo", "Undo", "mn_urcv");
  cmd("mn_copy", "Copy", "mn_urcv");
  t_jmenu *m = menu("mn_umenu", {"mn_undo", "mn_copy"});
  // This changes the text shown in the entries, not the label the command was made with; the
  // update later goes back to that label.
  jmenu_command_settext(gensym("mn_undo"), "Undo Typing");
  jmenu_command_settext(gensym("mn_copy"), "Copy Box");
  EXPECT_EQ(text(m, 1), "Undo Typing");
  rcv.r.answers["mn_undo"] = 1;
  rcv.r.answers["mn_copy"] = 0;
  // The callback runs while the receiver is being asked. The label therefore has to be restored
  // before the question, or the restore would wipe out "Undo Move".
  rcv.r.onupdate = [](t_symbol *msg) {
    if (std::string(msg->s_name) == "mn_undo") jmenu_command_settext(msg, "Undo Move");
  };
  jmenu_update(m, nullptr);
  EXPECT_EQ(text(m, 1), "Undo Move");
  // "Copy Box" falls back to "Copy" since nothing relabelled it during the update.
  EXPECT_EQ(text(m, 2), "Copy");
  EXPECT_TRUE(info(m, 1).enabled);
  EXPECT_FALSE(info(m, 2).enabled);
  rcv.r.onupdate = nullptr;
  rcv.r.answers.erase("mn_copy");  // -1: the enabling stays
  // With no callback this time, "Undo Move" is not kept from the last update and the entry reads
  // "Undo" again.
  jmenu_update(m, nullptr);
  EXPECT_EQ(text(m, 1), "Undo");
  EXPECT_FALSE(info(m, 2).enabled);
  EXPECT_EQ(jmenu_command_settext(gensym("mn_nosuch"), "x"), -1);
}

TEST_F(Menus, UpdateOfSubmenuEntriesAsksTheOwnerForOwnerCommands) {
  Bound owner;
  // The target "owner" stands for the object handed to jmenu_update, so the answer can change from
  // one call to the next.
  cmd("mn_ofont", "Font", "owner");
  cmd("mn_oitem", "Item");
  // The third argument names the command that enables the submenu's entry in a parent menu. It is
  // not an entry of the submenu itself.
  t_jmenu *sub = jmenu_new(gensym("mn_osub"), gensym("Fonts"), gensym("mn_ofont"), nullptr, nullptr, nullptr,
                           nullptr, nullptr, 0, 0, nullptr);
  jmenu_add(sub, jcommand_lookup(gensym("mn_oitem")));
  t_jmenu *m = menu("mn_omenu", {"mn_osub"});
  EXPECT_EQ(jmenu_getitem(m, 0)->command, jcommand_lookup(gensym("mn_ofont")));  // the enabler
  owner.r.answers["mn_ofont"] = 0;
  jmenu_update(m, owner.ob());
  EXPECT_FALSE(info(m, 1).enabled);
  owner.r.answers["mn_ofont"] = 1;
  jmenu_update(m, owner.ob());
  EXPECT_TRUE(info(m, 1).enabled);
  jmenu_update(m, nullptr);  // no owner: left alone
  EXPECT_TRUE(info(m, 1).enabled);
}

TEST_F(Menus, CommandWideEnableReachesSubmenuEntriesButStateOnlyCommandEntries) {
  cmd("mn_wsw", "Switch", "menutest_rcv", JCOMMAND_TOGGLE);
  t_jmenu *sub = jmenu_new(gensym("mn_wsub"), gensym("Sub"), gensym("mn_wsw"), nullptr, nullptr, nullptr,
                           nullptr, nullptr, 0, 0, nullptr);
  // The same command appears twice here: item 1 is its own entry, item 2 is the submenu entry that
  // uses it as enabler.
  t_jmenu *m = menu("mn_wmenu", {"mn_wsw", "mn_wsub"});
  (void)sub;
  EXPECT_EQ(jmenu_command_enable(gensym("mn_wsw"), 0), 0);
  EXPECT_FALSE(info(m, 1).enabled);
  EXPECT_FALSE(info(m, 2).enabled);  // the submenu entry bound to the command
  // The state is kept in the command as well as shown as a check mark, but a submenu entry never
  // gets the mark.
  EXPECT_EQ(jmenu_command_setstate(gensym("mn_wsw"), 1), 0);
  EXPECT_EQ(info(m, 1).mark, SYSMENU_CHECKMARK);
  EXPECT_EQ(info(m, 2).mark, 0);
  EXPECT_EQ(jcommand_lookup(gensym("mn_wsw"))->state, 1);
  // This goes by the target name and turns item 1 back on after the disabling above.
  jmenu_command_enableall_fortarget(gensym("menutest_rcv"), 1);
  EXPECT_TRUE(info(m, 1).enabled);
  EXPECT_EQ(jmenu_command_enable(gensym("mn_nosuch"), 1), -1);
  EXPECT_EQ(jmenu_command_setstate(gensym("mn_nosuch"), 1), -1);
}

TEST_F(Menus, UnknownNamesPostAndTheOthersAreMade) {
  t_jcommand *one = cmd("mn_k1", "One");
  // The unknown name in the middle is posted and skipped without ending the loop, and a command
  // named twice gets two entries.
  t_jmenu *m = menu("mn_kmenu", {"mn_k1", "mn_nothing", "mn_k1"});
  EXPECT_EQ(console.texts(),
            std::vector<std::string>{"jmenu: mn_nothing: reference to undefined command or submenu"});
  EXPECT_EQ(texts(m->native), (std::vector<std::string>{"One", "One"}));
  free_all({&m->ob, &one->ob});  // a repeated run makes the command again, without "duplicate command"
}

// There is no application menu: the "preferences" entry is an entry of its own menu, and the entry
// before it keeps its own command.
TEST_F(Menus, PreferencesIsAnOrdinaryEntry) {
  Bound yol("mn_prefrcv");
  t_jcommand *about = cmd("mn_about", "About", "mn_prefrcv");
  t_jcommand *prefs = jcommand_new(gensym("preferences"), gensym("Preferences..."), gensym("mn_prefrcv"),
                                   gensym(""), gensym(""), gensym(""), gensym(""), gensym("shift P"), 0, 0,
                                   nullptr, nullptr, nullptr, nullptr, gensym(""), 0, nullptr);
  t_jmenu *m = menu("mn_prefmenu", {"mn_about", "preferences"});
  ASSERT_EQ(texts(m->native), (std::vector<std::string>{"About", "Preferences..."}));
  EXPECT_EQ(info(m, 1).cmdid, about->id);
  EXPECT_EQ(info(m, 1).key, 0);
  EXPECT_EQ(info(m, 2).cmdid, prefs->id);
  // The key text "shift P" arrives at the native item as 'P', while "About", made without a key,
  // has 0.
  EXPECT_EQ(info(m, 2).key, 'P');
  EXPECT_EQ(jmenu_getitem(m, 1)->index, 2);
  jmenu_process(info(m, 1).cmdid, nullptr);
  jmenu_process(info(m, 2).cmdid, nullptr);
  // The receiver hears the command's name together with the id that was chosen, so both entries
  // can share one receiver.
  EXPECT_EQ(yol.r.heard, (std::vector<std::string>{"mn_about " + std::to_string(about->id),
                                                   "preferences " + std::to_string(prefs->id)}));
}

TEST_F(Menus, HelpMenuInTheBarTakesTheMenusItems) {
  cmd("mn_h1", "Reference");
  cmd("mn_h2", "Tutorials");
  t_jmenu *help = menu("helpmenu", {"mn_h1", "mn_h2"}, "Help");
  t_jmenu *file = menu("mn_hfile", {"mn_h1"}, "File");
  // The help menu's first native menu is remembered here, since joining the bar replaces
  // help->native with the platform's.
  t_sysmenu *own = help->native;
  t_sysmenu *platform = nullptr;
  sysmenu_gethelp(&platform);
  const t_int16 before = sysmenu_itemcount(platform);
  const t_atom_long barbefore = sysmenu_barcount();
  // Four atoms go in and two menus come out: the unknown name and the number are passed over.
  std::vector<t_atom> names = {yoltest::S("mn_hfile"), yoltest::S("helpmenu"), yoltest::S("mn_nomenu"),
                               yoltest::L(3)};
  t_jmenubar *bar = jmenubar_new(gensym("mn_hbar"), 4, names.data());
  EXPECT_EQ(linklist_getsize(bar->menus), 2);
  EXPECT_EQ(help->native, platform);
  // The entries go behind whatever the platform's help menu already holds. With 3 items before,
  // "Reference" becomes item 4 and "Tutorials" item 5.
  EXPECT_EQ(sysmenu_itemcount(platform), before + 2);
  char buf[SYSMENU_TEXTSIZE];
  sysmenu_gettext(platform, static_cast<t_int16>(before + 2), buf);
  EXPECT_STREQ(buf, "Tutorials");
  EXPECT_EQ(sysmenu_getreference(platform, YOL_FOURCC('j', 'm', 'e', 'n')),
            reinterpret_cast<t_ptr_int>(help));
  EXPECT_EQ(sysmenu_barcount(), barbefore + 1);  // only the file menu joined the bar
  // The file menu is not put last. With 3 menus in the bar before, the count is now 4 and the file
  // menu is at index 2.
  EXPECT_EQ(sysmenu_barmenu(sysmenu_barcount() - 2), file->native);
  EXPECT_NE(own, platform);
  // Deleting a menu takes it out of the native bar even while the jmenubar that listed it still
  // exists.
  jmenu_delete(file);
  EXPECT_EQ(sysmenu_barcount(), barbefore);
  object_free(bar);
}

TEST_F(Menus, ClearingAHolderTwiceEmptiesThenKeepsIt) {
  Bound lister("mn_glister");
  lister.r.items = {"a", "b"};
  // The flag asks for the generated entries in a submenu of their own. The receiver mn_glister
  // supplies "a" and "b" when asked with "listthings".
  t_jcommand *gen =
      cmd("mn_gen", "Generated", "menutest_rcv", JCOMMAND_SUBMENU, "", "listthings", "mn_glister");
  t_jmenu *m = menu("mn_gmenu", {"mn_gen"});
  ASSERT_EQ(jmenu_getitemcount(m), 1);
  t_jmenuitem *holder = jmenu_getitem(m, 0);
  ASSERT_NE(holder->submenu, nullptr);
  // The pointer is kept because clearing sets holder->submenu to null.
  t_jmenu *sub = holder->submenu;
  EXPECT_EQ(holder->kind, JMENUITEM_COMMAND);
  EXPECT_EQ(holder->persistent, 1);
  // The holder only opens its submenu and cannot be chosen as a command, so its id is 0.
  EXPECT_EQ(holder->id, 0u);
  EXPECT_EQ(texts(sub->native), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(info(m, 1).submenu, sub->native);
  // The first clearing empties the generated submenu, detaches it and drops its name, but the
  // persistent holder stays as the place for the next list.
  jmenu_clearcommands(m, gen);
  EXPECT_EQ(holder->submenu, nullptr);
  EXPECT_EQ(info(m, 1).submenu, nullptr);
  EXPECT_EQ(jmenu_getitemcount(sub), 0);
  EXPECT_EQ(jmenu_lookup(gensym("mn_gen_submenu")), nullptr);
  EXPECT_EQ(gen->flags & JCOMMAND_SUBMENU, JCOMMAND_SUBMENU);
  // With no submenu left to empty, the second call must still not remove the holder; it is the
  // very same entry afterwards.
  jmenu_clearcommands(m, gen);
  EXPECT_EQ(jmenu_getitemcount(m), 1);
  EXPECT_EQ(jmenu_getitem(m, 0), holder);
}

TEST_F(Menus, ClearingMenusThatHoldEachOtherEnds) {
  t_jcommand *c = cmd("mn_cyc", "Cycle");
  t_jmenu *a = menu("mn_cyca", {"mn_cyc"});
  t_jmenu *b = menu("mn_cycb", {"mn_cyc"});
  // After three rounds each menu has four entries for the command: its own and three that lead to
  // the other menu. Clearing that followed them without a stop would go from a to b and back
  // forever.
  for (int i = 0; i < 3; ++i) {
    jmenu_addsubmenu(a, b, c);
    jmenu_addsubmenu(b, a, c);
  }
  jmenu_clearcommands(a, c);
  EXPECT_EQ(jmenu_getitemcount(a), 0);
  EXPECT_EQ(sysmenu_itemcount(a->native), 0);
}

TEST_F(Menus, PackedChoicesFindTheirEntries) {
  cmd("mn_p1", "One");
  t_jmenu *m = menu("mn_pmenu", {"-", "mn_p1"});
  t_jmenuitem *found = nullptr;
  // A packed choice has the native menu's id in the upper 16 bits and the item index, counted from
  // 1, in the lower 16. Item 2 is thus entry 1 of the list.
  jmenu_getitemformenuindex((sysmenu_getid(m->native) << 16) | 2, &found);
  EXPECT_EQ(found, jmenu_getitem(m, 1));
  jmenu_getitemformenuindex((sysmenu_getid(m->native) << 16) | 1, &found);
  EXPECT_EQ(found, nullptr);  // a separator has no entry
  // The variable is set to a real entry first, so that "nothing stored" can be told from "null
  // stored", which is the separator's result above.
  found = jmenu_getitem(m, 1);
  jmenu_getitemformenuindex((12345 << 16) | 1, &found);  // no such menu: nothing stored
  EXPECT_EQ(found, jmenu_getitem(m, 1));
}

TEST_F(Menus, FreeingAMenuLeavesNoEntryInTheTables) {
  t_jcommand *c = cmd("mn_f1", "One");
  t_jmenu *m = menu("mn_fmenu", {"mn_f1"});
  const t_uint32 id = jmenu_getitem(m, 0)->id;
  object_free(m);
  EXPECT_EQ(jmenu_lookup(gensym("mn_fmenu")), nullptr);
  EXPECT_EQ(jmenuitem_fromid(id), nullptr);
  // The command outlives the menu, so its list of references must lose the freed entry; otherwise
  // the enabling below would walk into freed memory.
  EXPECT_EQ(linklist_getsize(c->references), 0);
  // A command with no entries left is no error: enabling it still returns 0.
  EXPECT_EQ(jcommand_enable(c, 0), 0);
}

}  // namespace
