// Dispatch of chosen ids, pop-ups of menu definitions and toolbar buttons.
#include "menus_fixture.h"

namespace {

using menutest::Bound;
using menutest::MenuTest;

// Follows a chosen menu entry, pop-up item or toolbar button to the object that receives its
// message. Each test defines commands and menus, takes the id an entry was given, passes it to the
// dispatcher and compares what the bound receivers heard. Pop-ups are answered by a hook that
// plays the user, and the toolbar tests reuse the same receivers and hook.
class Dispatch : public MenuTest {
 protected:
  // The hook is global, so one left in place would answer the pop-ups of the next test.
  void TearDown() override { sysmenu_setpopuphook(nullptr); }
  Bound rcv{"dp_rcv"};
  // Hears "optionsdirty", which lets a test tell a toggle that marks the options changed from one
  // that does not.
  Bound yol{"yol"};
};

TEST_F(Dispatch, TogglesSendTheNewValueThenMarkTheOptionsChanged) {
  // Starts checked, so choosing it sends 0; dp_quiet starts unchecked and sends 1.
  // JCOMMAND_NOTDIRTY keeps the second toggle from reaching "yol", whose count stays at 1.
  cmd("dp_sw", "Switch", "dp_rcv", JCOMMAND_TOGGLE | JCOMMAND_CHECKED);
  cmd("dp_quiet", "Quiet", "dp_rcv", JCOMMAND_TOGGLE | JCOMMAND_NOTDIRTY);
  t_jmenu *m = menu("dp_swmenu", {"dp_sw", "dp_quiet"});
  EXPECT_EQ(jmenu_process(info(m, 1).cmdid, nullptr), 0);
  EXPECT_EQ(rcv.r.heard, std::vector<std::string>{"dp_sw 0"});
  EXPECT_EQ(yol.r.heard, std::vector<std::string>{"optionsdirty"});
  EXPECT_EQ(info(m, 1).mark, SYSMENU_CHECKMARK);  // the receiver sets the mark, not dispatch
  EXPECT_EQ(jmenu_process(info(m, 2).cmdid, nullptr), 0);
  EXPECT_EQ(rcv.r.heard.back(), "dp_quiet 1");
  EXPECT_EQ(yol.r.heard.size(), 1u);
  // A toggle with only a fixed id and no entry: nothing sent.
  jmenu_command_setid(gensym("dp_sw"), 0x74737731);
  EXPECT_EQ(jmenu_process(0x74737731, nullptr), 0);
  EXPECT_EQ(rcv.r.heard.size(), 2u);
}

TEST_F(Dispatch, GeneratedEntriesSendTheirTextAndId) {
  // The list has to be filled before the menu is built, since building it asks dp_rcv through
  // "listthings" for the entries. The one command then becomes three items.
  rcv.r.items = {"Patcher 1", "Patcher 2", "Patcher 3"};
  t_jcommand *win = cmd("dp_window", "Windows", "dp_rcv", 0, "", "listthings", "dp_rcv");
  t_jmenu *m = menu("dp_winmenu", {"dp_window"});
  ASSERT_EQ(sysmenu_itemcount(m->native), 3);
  const t_uint32 id = info(m, 3).cmdid;
  EXPECT_EQ(jcommand_fromid(id), win);
  EXPECT_EQ(jmenu_process(id, nullptr), 0);
  // All generated entries share the command's message, so the text and id after it tell the
  // receiver which one was chosen.
  EXPECT_EQ(rcv.r.heard, std::vector<std::string>{"dp_window Patcher 3 " + std::to_string(id)});
}

TEST_F(Dispatch, InvertedLabelSendsTheInverseUntilTheLabelIsBack) {
  jcommand_new(gensym("dp_lock"), gensym("Lock"), gensym("dp_rcv"), gensym(""), gensym(""),
               gensym("dp_unlock"), gensym("Unlock"), gensym(""), 0, 0, nullptr, nullptr, nullptr, nullptr,
               gensym(""), 0, nullptr);
  t_jmenu *m = menu("dp_lockmenu", {"dp_lock"});
  const t_uint32 id = info(m, 1).cmdid;
  jmenu_command_invert(gensym("dp_lock"), 1);
  EXPECT_EQ(text(m, 1), "Unlock");
  jmenu_process(id, nullptr);
  // The label is back to "Lock" after this update, and the same id then sends dp_lock instead of
  // dp_unlock.
  jmenu_update(m, nullptr);
  EXPECT_EQ(text(m, 1), "Lock");
  jmenu_process(id, nullptr);
  const std::string n = std::to_string(id);
  EXPECT_EQ(rcv.r.heard, (std::vector<std::string>{"dp_unlock " + n, "dp_lock " + n}));
}

TEST_F(Dispatch, ReceiversByTarget) {
  Bound window, owner;
  // The target "window" means the window handed to jmenu_process, and "owner" means the object
  // associated with that window, so the same two ids fail without a window and succeed with one.
  window.r.assoc = owner.ob();
  cmd("dp_close", "Close", "window");
  cmd("dp_save", "Save", "owner");
  cmd("dp_none", "None", "dp_nobody");
  t_jmenu *m = menu("dp_tmenu", {"dp_close", "dp_save", "dp_none"});
  const t_uint32 close = info(m, 1).cmdid, save = info(m, 2).cmdid, none = info(m, 3).cmdid;
  EXPECT_EQ(jmenu_process(close, nullptr), -1);
  EXPECT_EQ(jmenu_process(save, nullptr), -1);  // "owner" without a window: the symbol "owner"
  EXPECT_EQ(jmenu_process(none, window.ob()), -1);
  EXPECT_EQ(jmenu_process(12345678, window.ob()), -1);
  EXPECT_EQ(jmenu_process(close, window.ob()), 0);
  EXPECT_EQ(jmenu_process(save, window.ob()), 0);
  EXPECT_EQ(window.r.heard, std::vector<std::string>{"dp_close " + std::to_string(close)});
  EXPECT_EQ(owner.r.heard, std::vector<std::string>{"dp_save " + std::to_string(save)});
  // The target window is set only for the duration of a dispatch.
  EXPECT_EQ(jmenu_gettargetwind(), nullptr);
}

// The hook is a lambda without captures, so it passes what it saw to the test through these
// globals, and reads the choice to make from g_choose, where 0 means dismissed.
t_object *g_seen_target = nullptr;
t_object *g_seen_owner = nullptr;
t_uint32 g_choose = 0;
t_int16 g_popup_preselect = 0;

TEST_F(Dispatch, PopupPublishesItsWindowAndDispatchesTheChoice) {
  Bound window, owner;
  window.r.assoc = owner.ob();
  cmd("dp_pa", "A", "owner");
  cmd("dp_pb", "B", "owner");
  t_jmenu *m = menu("dp_pmenu", {"dp_pa", "dp_pb"});
  // An answer of 0 disables the entry at the next update, which the hook triggers while the menu
  // is open.
  owner.r.answers["dp_pb"] = 0;
  static t_jmenu *shown;
  shown = m;
  sysmenu_setpopuphook([](t_sysmenu *native, t_int16, t_int16, t_int16 item) -> t_atom_long {
    g_seen_target = jmenu_gettargetwind();
    g_seen_owner = jmenu_getpopuptarget();
    jmenu_update(shown, nullptr);  // the update during the pop-up asks the window's owner
    g_popup_preselect = item;
    if (!g_choose) return 0;
    // The menu's id goes in the bits above the low 16 and the item number, counted from 1, in the
    // low 16: menu id 5 and item 2 give 327682.
    return (sysmenu_getid(native) << 16) | static_cast<t_atom_long>(g_choose);
  });
  g_choose = 0;
  // The last argument names the command to preselect. dp_pb is the second entry, so the hook gets
  // item 2; null gives 0.
  EXPECT_EQ(jmenu_popup(m, window.ob(), 10, 20, gensym("dp_pb")), 0);  // dismissed
  EXPECT_EQ(g_seen_target, window.ob());
  EXPECT_EQ(g_seen_owner, owner.ob());
  EXPECT_EQ(g_popup_preselect, 2);
  EXPECT_FALSE(info(m, 2).enabled);
  EXPECT_TRUE(owner.r.heard.empty());
  EXPECT_EQ(jmenu_gettargetwind(), nullptr);
  EXPECT_EQ(jmenu_getpopuptarget(), nullptr);
  g_choose = 1;
  EXPECT_EQ(jmenu_popup(m, window.ob(), 10, 20, nullptr), 0);
  EXPECT_EQ(g_popup_preselect, 0);
  EXPECT_EQ(owner.r.heard, std::vector<std::string>{"dp_pa " + std::to_string(info(m, 1).cmdid)});
  EXPECT_EQ(jmenu_gettargetwind(), nullptr);
  // A window freed while its menu is open (its free clears the target) gets no choice.
  sysmenu_setpopuphook([](t_sysmenu *native, t_int16, t_int16, t_int16) -> t_atom_long {
    jmenu_cleartargetwind(jmenu_gettargetwind());
    return (sysmenu_getid(native) << 16) | 1;
  });
  owner.r.heard.clear();
  // The hook still returns item 1, but the target is gone by then, so the choice is dropped and
  // the call reports 0.
  EXPECT_EQ(jmenu_popup(m, window.ob(), 10, 20, nullptr), 0);
  EXPECT_TRUE(owner.r.heard.empty());
  EXPECT_EQ(jmenu_getpopuptarget(), nullptr);
  jmenu_cleartargetwind(window.ob());
}

// ---- Toolbars ----

class Toolbars : public Dispatch {};

TEST_F(Toolbars, ItemsResolveToCommandsOrMenusAndNumbersToTheEmptyName) {
  cmd("tb_new", "New", "dp_rcv");
  cmd("tb_first", "First", "dp_rcv");
  menu("tb_menu", {"tb_first"});
  std::vector<t_atom> av = {yoltest::S("tb_new"), yoltest::S("tb_menu"), yoltest::S("tb_nothing"),
                            yoltest::L(4)};
  t_jtoolbar *bar = jtoolbar_new(gensym("tb_bar"), 4, av.data());
  EXPECT_EQ(jtoolbar_lookup(gensym("tb_bar")), bar);
  std::vector<t_jtoolbaritem *> items;
  // The unary plus turns the lambda into a plain function pointer, which yol_method can then cast.
  jtoolbar_funall(bar, yol_method(+[](t_jtoolbaritem *item, std::vector<t_jtoolbaritem *> *out) {
                    out->push_back(item);
                    return static_cast<void *>(nullptr);
                  }),
                  &items);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0]->command, jcommand_lookup(gensym("tb_new")));
  EXPECT_EQ(items[1]->menu, jmenu_lookup(gensym("tb_menu")));
  // A button that names a menu also takes a command from it, here the menu's first entry.
  EXPECT_EQ(items[1]->command, jcommand_lookup(gensym("tb_first")));
  EXPECT_EQ(items[2]->command, nullptr);
  EXPECT_EQ(items[2]->menu, nullptr);
  EXPECT_EQ(items[3]->name, gensym(""));
  // Unusual start values make it visible that neither variable was written.
  t_atom_long state = 5, enabled = 7;
  EXPECT_EQ(jtoolbaritem_getstatus(items[2], nullptr, &state, &enabled), 0);
  EXPECT_EQ(state, 5);  // an inert item fills nothing
  EXPECT_EQ(enabled, 7);
  jtoolbaritem_processclick(items[2], nullptr, 1, 0, 0);
  // A command without any entry has id 0: its button does nothing.
  jtoolbaritem_processclick(items[0], nullptr, 1, 0, 0);
  EXPECT_TRUE(rcv.r.heard.empty());
}

TEST_F(Toolbars, MenuButtonsPopUpAndShowTheDefaultCommand) {
  cmd("tb_zoom", "Zoom", "dp_rcv", JCOMMAND_TOGGLE | JCOMMAND_POPSUPMENU);
  t_jmenu *m = menu("tb_zmenu", {"tb_zoom"});
  t_jtoolbaritem *button = jtoolbaritem_new(gensym("tb_zmenu"));
  // Static so that the lambda can reach it without a capture, and set to 0 separately because a
  // static keeps its value if the test runs again.
  static int popups;
  popups = 0;
  sysmenu_setpopuphook([](t_sysmenu *, t_int16, t_int16, t_int16) -> t_atom_long {
    ++popups;
    return 0;
  });
  jtoolbaritem_processclick(button, nullptr, 1, 0, 0);
  EXPECT_EQ(popups, 1);
  EXPECT_TRUE(rcv.r.heard.empty());                     // never the default command itself
  // The third argument decides between the two: 1 opens the menu, 0 runs the command. As an
  // unchecked toggle it sends 1.
  jtoolbaritem_processclick(button, nullptr, 0, 0, 0);  // not as a pop-up: the command runs
  EXPECT_EQ(rcv.r.heard, std::vector<std::string>{"tb_zoom 1"});

  struct Case {
    t_atom_long answer;  // -2: no answer (-1)
    t_atom_long state;
    t_atom_long enabled, pressed;
  } cases[] = {{-2, 0, 1, 0}, {0, 0, 0, 0}, {3, 1, 1, 1}, {-2, 2, 1, 1}};
  for (const Case &c : cases) {
    // The answer of the previous round has to be removed, or the last case would still get 3.
    if (c.answer == -2)
      rcv.r.answers.erase("tb_zoom");
    else
      rcv.r.answers["tb_zoom"] = c.answer;
    jmenu_command_setstate(gensym("tb_zoom"), c.state);
    t_atom_long state = 0, enabled = 1;
    jtoolbaritem_getstatus(button, nullptr, &state, &enabled);
    // An answer of 0 disables the button, while 3 or no answer leaves it enabled. Any state other
    // than 0 shows as pressed, including 2.
    EXPECT_EQ(enabled > 0, c.enabled != 0) << c.answer;
    EXPECT_EQ(state != 0, c.pressed != 0) << c.state;
  }
  EXPECT_TRUE(button->command->flags & JCOMMAND_POPSUPMENU);
  (void)m;
  // The button was created outside a toolbar, so the test frees it.
  object_free(button);
}

}  // namespace
