// The global switches: overdrive refused while tracing, snap to grid telling every open patcher
// once, the one-byte switches and their check marks, probing, and the refresh of every window.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fake_windows.h"
#include "obj/appflags.h"
#include "obj/outlet_internal.h"
#include "sched/abort_internal.h"
#include "test_atoms.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_object.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"
#include "yol/jmenu.h"

// The window list as the windows will give it: the test's windows, a gap where a top-level window
// belongs to no window object.
std::vector<t_object *> g_windows;
// These two definitions stand in for the window list, with C linkage so that the library's calls
// reach them. The index is not checked: callers must stay between 0 and the count less one, and
// must expect null for a gap.
extern "C" t_atom_long jwind_getcount(void) { return static_cast<t_atom_long>(g_windows.size()); }
extern "C" t_object *jwind_getat(t_atom_long i) { return g_windows[static_cast<size_t>(i)]; }

namespace {

t_yolobject *app() { return yolapp_receiver(); }

// A patcher of the walk: notes each "snaptogrid_notify", visits itself and its subpatcher once.
std::map<std::string, int> g_notified;
// Names in the order the refreshes arrive, since the order itself is tested; the map above only
// needs counts.
std::vector<std::string> g_refreshed;
// The object header has to stay the first member, because object_alloc's result is cast to this
// type and &x->ob is handed out as the object. The name and the subpatcher are borrowed pointers:
// the name must outlive the patcher, and the test frees the subpatcher itself.
struct t_patcher {
  t_object ob;
  const char *name;
  t_object *sub;
};
void patcher_notify(t_patcher *x) { ++g_notified[x->name]; }
// The caller's table carries what has been visited from one call to the next. Each object is keyed
// by its address as decimal text, and a lookup result of 0 means it is already there. If the top
// patcher is walked for two windows, the first call stores and visits it and its subpatcher, and
// the second finds both and calls nothing.
void patcher_traverseunique(t_patcher *x, t_patcher_eachfn fn, void *arg, t_hashtab *seen, t_atom_long *) {
  for (t_object *p : {&x->ob, x->sub}) {
    if (!p) continue;
    t_symbol *key = gensym(std::to_string(reinterpret_cast<t_ptr_uint>(p)).c_str());
    t_object *known = nullptr;
    if (hashtab_lookup(seen, key, &known) == 0) continue;
    // Stored before the callback runs, so a walk started again from inside it would already find
    // this object.
    hashtab_storeflags(seen, key, p, 2);
    fn(p, arg);
  }
}
void window_refresh(t_patcher *x) { g_refreshed.push_back(x->name); }

t_class *patcher_class() {
  // The static local registers the class on the first call only; later calls return the same
  // class.
  static t_class *c = [] {
    t_class *k = class_new("switchtest_patcher", nullptr, nullptr, sizeof(t_patcher), nullptr, 0);
    class_addmethod(k, yol_method(patcher_notify), "snaptogrid_notify", A_CANT, 0);
    class_addmethod(k, yol_method(patcher_traverseunique), "traverseunique", A_CANT, 0);
    class_addmethod(k, yol_method(window_refresh), "refresh", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}
t_object *make(const char *name, t_object *sub = nullptr) {
  auto *x = static_cast<t_patcher *>(object_alloc(patcher_class()));
  x->name = name;
  x->sub = sub;
  return &x->ob;
}

t_atom_long check_of(const char *command) {
  // Starts at -1, which no test expects, so a command whose state was never filled in is not
  // mistaken for an unchecked one.
  t_int16 state = -1;
  jmenu_command_getstate(gensym(command), &state);
  return state;
}

class Switches : public ::testing::Test {
 protected:
  // The order matters: the receiver and the menus come first, then the commands, and last the menu
  // that places them by name. "probeenable" is added at the end because the probing test takes the
  // menu's last item.
  static void SetUpTestSuite() {
    yolapp_receiver_init();
    jmenu_init();
    std::vector<t_atom> names;
    for (const char *n : {"overdrive", "snaptogrid", "allwindowsactive", "newobjectlist", "autofixwidth",
                          "segpatchcords", "assistance", "floatdisplaycorrection", "yolatstartup",
                          "helpinlockedpatchers", "extendedfilepreview", "savedialogshowsfilelocation"}) {
      jcommand_new(gensym(n), gensym(n), gensym("yol"), gensym(""), gensym(""), gensym(""), gensym(""),
                   gensym(""), 0, 0, nullptr, nullptr, nullptr, nullptr, gensym(""), 0, nullptr);
      names.push_back(yoltest::S(n));
    }
    // One command with two names and two labels: the second pair is what the item shows while
    // probing is on.
    jcommand_new(gensym("probeenable"), gensym("Enable Probing"), gensym("yol"), gensym(""), gensym(""),
                 gensym("probedisable"), gensym("Disable Probing"), gensym(""), 0, 0, nullptr, nullptr,
                 nullptr, nullptr, gensym(""), 0, nullptr);
    names.push_back(yoltest::S("probeenable"));
    menu_ = jmenu_new(gensym("switchtest_menu"), gensym("Options"), gensym(""), nullptr, nullptr, nullptr,
                      nullptr, nullptr, 0, static_cast<t_atom_long>(names.size()), names.data());
  }
  // The switches are globals shared by all the tests, so they are put back here even when an
  // assertion ended a test early. Clearing the window list also drops pointers to patchers that
  // the test has freed.
  void TearDown() override {
    g_outlet_trace.tracing = 0;
    yol_overdrive(nullptr, 0);
    g_notified.clear();
    g_windows.clear();
    g_refreshed.clear();
  }
  static inline t_jmenu *menu_ = nullptr;
};

TEST_F(Switches, OverdriveCannotBeSwitchedOnWhileTracing) {
  g_outlet_trace.tracing = 1;
  // The call returns 0 although the switch is refused, so the refusal can only be seen in the
  // state and the check mark.
  EXPECT_EQ(yol_overdrive(nullptr, 1), 0);
  EXPECT_EQ(critical_overdrive(), 0);
  EXPECT_EQ(check_of("overdrive"), 0);

  g_outlet_trace.tracing = 0;
  yol_overdrive(nullptr, 1);
  EXPECT_EQ(critical_overdrive(), 1);
  EXPECT_EQ(g_yol_wantpreempt, 1);
  EXPECT_EQ(check_of("overdrive"), 1);
  g_outlet_trace.tracing = 1;  // switching off always works
  yol_overdrive(nullptr, 0);
  EXPECT_EQ(critical_overdrive(), 0);
  EXPECT_EQ(g_yol_wantpreempt, 0);
  EXPECT_EQ(check_of("overdrive"), 0);
}

TEST_F(Switches, SnapToGridTellsEveryOpenPatcherOnce) {
  yoltest::FakeWindows windows;
  t_object *inner = make("inner");
  // The inner patcher gets no window of its own, so it can only be reached through the top one's
  // traversal.
  t_object *top = make("top", inner);
  t_object *other = make("other");
  windows.show(top);
  windows.show(top);  // a second window of the same patcher
  windows.show(other);
  t_object *x = gensym("yol")->s_thing;

  yoltest::send_text(x, "snaptogrid 0");  // the value it has: nothing
  EXPECT_TRUE(g_notified.empty());
  yoltest::send_text(x, "snaptogrid 1");
  EXPECT_EQ(g_yol_snaptogrid, 1);
  EXPECT_EQ(check_of("snaptogrid"), 1);
  // Three windows show two patchers, yet each count is 1: the second window of "top" adds nothing,
  // and "inner" is counted once too.
  EXPECT_EQ(g_notified, (std::map<std::string, int>{{"inner", 1}, {"other", 1}, {"top", 1}}));
  yoltest::send_text(x, "snaptogrid 1");
  EXPECT_EQ(g_notified["top"], 1);
  // The low 16 bits of this value are zero, so a narrower store would leave 0. It also differs
  // from the current 1, so the patchers are told a second time.
  yol_snaptogrid(app(), 0x10000);  // all 32 bits count
  EXPECT_EQ(g_yol_snaptogrid, 0x10000);
  EXPECT_EQ(g_notified["top"], 2);
  // Put back by hand, since TearDown does not reset this switch, and while the patchers still
  // exist, because the change notifies them again.
  yol_snaptogrid(app(), 0);
  windows.close(top);
  windows.close(other);
  for (t_object *p : {top, inner, other}) object_free(p);
}

TEST_F(Switches, EachSwitchStoresTheLowByteAndChecksItsCommand) {
  // Each row ties a setter to the byte it writes and to the command whose check mark it moves.
  struct Case {
    t_atom_long (*set)(t_yolobject *, t_atom_long);
    t_uint8 *flag;
    const char *command;
  } cases[] = {
      {yol_allwindowsactive, &g_yol_activelock, "allwindowsactive"},
      {yol_newobjectlist, &g_yol_usefinder, "newobjectlist"},
      {yol_autofixwidth, &g_yol_autowidth, "autofixwidth"},
      {yol_segpatchcords, &g_yol_straight, "segpatchcords"},
      {yol_assistance, &g_yol_assist, "assistance"},
      {yol_floatdisplaycorrection, &g_yol_floatcorrect, "floatdisplaycorrection"},
      {yol_yolatstartup, &g_yol_startupwind, "yolatstartup"},
      {yol_helpinlockedpatchers, &g_yol_helpinlocked, "helpinlockedpatchers"},
      {yol_extendedfilepreview, &g_yol_extendedpreview, "extendedfilepreview"},
      {yol_savedialogshowsfilelocation, &g_yol_setdlgtofilepath, "savedialogshowsfilelocation"},
  };
  for (const Case &c : cases) {
    // The defaults are not all 0, so each flag's own value is kept and put back after its case.
    const t_uint8 was = *c.flag;
    // 0x102 is 258, and its low byte is 2. The flag therefore holds 2 while the command's state
    // keeps the whole 0x102, which tells the two stores apart.
    EXPECT_EQ(c.set(app(), 0x102), 0) << c.command;
    EXPECT_EQ(*c.flag, 2) << c.command;
    EXPECT_EQ(check_of(c.command), 0x102) << c.command;
    c.set(app(), 0);
    EXPECT_EQ(*c.flag, 0) << c.command;
    EXPECT_EQ(check_of(c.command), 0) << c.command;
    *c.flag = was;
  }
  // "newobjectlist" is also a message; an option set as an attribute reaches the same flag
  yoltest::send_text(gensym("yol")->s_thing, "newobjectlist 0");
  EXPECT_EQ(g_yol_usefinder, 0);
  g_yol_usefinder = 1;
  // Goes through the preference of that name rather than the setter, and must still end in the
  // same byte.
  preferences_setlong("segpatchcords", 1);
  EXPECT_EQ(g_yol_straight, 1);
  g_yol_straight = 0;
}

TEST_F(Switches, ProbingShowsItsCommandInverted) {
  // The last item is the probing command, as the set-up added it after all the others.
  t_jmenuitem *item = jmenu_getitem(menu_, jmenu_getitemcount(menu_) - 1);
  ASSERT_NE(item, nullptr);
  char text[SYSMENU_TEXTSIZE];
  EXPECT_EQ(yol_probeenable(), 0);
  EXPECT_EQ(g_yol_probe_enable, 1);
  EXPECT_EQ(preferences_getlong("probeenable"), 1);
  jmenuitem_gettext(item, text);
  // The label names what choosing the item would do next, so switching probing on makes it offer
  // to disable it.
  EXPECT_STREQ(text, "Disable Probing");
  EXPECT_EQ(yol_probedisable(), 0);
  EXPECT_EQ(g_yol_probe_enable, 0);
  jmenuitem_gettext(item, text);
  EXPECT_STREQ(text, "Enable Probing");
}

TEST_F(Switches, RefreshReachesEveryWindowFromTheLast) {
  t_object *a = make("a");
  t_object *b = make("b");
  // Walking from the last index down meets b, then the gap, then a; the null entry must be stepped
  // over without ending the walk.
  g_windows = {a, nullptr, b};
  yoltest::send_text(gensym("yol")->s_thing, "refresh");  // on the main thread: at once
  EXPECT_EQ(g_refreshed, (std::vector<std::string>{"b", "a"}));
  object_free(a);
  object_free(b);
}

}  // namespace
