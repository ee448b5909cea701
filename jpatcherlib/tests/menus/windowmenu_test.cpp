// The window menu with stand-in windows: the list of windows sorted by title, choosing one, and the
// update of a menu before it opens for the front window.
#include <cstddef>

#include "app_fixture.h"
#include "menus_fixture.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_keyboard.h"

namespace {

using apptest::app;
using menutest::MenuTest;

std::vector<std::string> g_heard;

// What a window shows (its associated object): the attributes the window menu reads.
struct Assoc {
  t_object ob;
  t_symbol *title;
  t_atom_long listwindow;
  t_atom_long visible;
  t_object *window;
  t_object *patcher;
  bool answers;  // "getwind" answers the window instead of storing it, as the patcher view does
};

struct Window {
  t_object ob;
  Assoc *assoc;
  const char *name;
  t_atom_long canclose;
};

std::vector<Window *> g_windows;  // in window-list order
Window *g_front = nullptr;
Window *g_active = nullptr;

}  // namespace

extern "C" t_atom_long jwind_canclose(t_object *w) { return reinterpret_cast<Window *>(w)->canclose; }
extern "C" t_object *jwind_getactive(void) { return g_active ? &g_active->ob : nullptr; }

namespace {

void heard(const Window *w, const char *what) { g_heard.push_back(std::string(w->name) + " " + what); }

void register_classes() {
  static bool done = false;
  if (done) return;
  done = true;
  t_class *a = class_new("wm_assoc", nullptr, nullptr, sizeof(Assoc), nullptr, 0);
  class_addattr(a, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr, offsetof(Assoc, title)));
  class_addattr(
      a, attr_offset_new("listwindow", gensym("long"), 0, nullptr, nullptr, offsetof(Assoc, listwindow)));
  class_addattr(a, attr_offset_new("visible", gensym("long"), 0, nullptr, nullptr, offsetof(Assoc, visible)));
  class_addattr(a,
                attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr, offsetof(Assoc, patcher)));
  class_addmethod(a, yol_method(+[](Assoc *x, t_object **w) -> void * {
                    if (x->answers) return x->window;
                    *w = x->window;
                    return nullptr;
                  }),
                  "getwind", A_CANT, 0);
  class_addmethod(a, yol_method(+[](Assoc *x) -> void * {
                    g_heard.push_back(std::string(x->title->s_name) + " invis");
                    return nullptr;
                  }),
                  "invis", 0);
  class_register(CLASS_NOBOX, a);
  t_class *w = class_new("wm_window", nullptr, nullptr, sizeof(Window), nullptr, 0);
  class_addmethod(w, yol_method(+[](Window *x) -> void * { return x->assoc; }), "getassoc", A_CANT, 0);
  class_addmethod(w, yol_method(+[](Window *x) -> void * {
                    heard(x, "movetomainscreen");
                    return nullptr;
                  }),
                  "movetomainscreen", 0);
  class_addmethod(w, yol_method(+[](Window *x) -> void * {
                    heard(x, "bringtofront");
                    return nullptr;
                  }),
                  "bringtofront", 0);
  class_register(CLASS_NOBOX, w);
  // The window class: its windows visited from the last to the first.
  t_class *j = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(j, yol_method(+[](void *, void *fn, void *arg) -> t_atom_long {
                    using t_visit = t_atom_long (*)(t_object *, void *, void *);
                    for (auto it = g_windows.rbegin(); it != g_windows.rend(); ++it)
                      if (t_atom_long r = reinterpret_cast<t_visit>(fn)(&(*it)->assoc->ob, arg, *it))
                        return r;
                    return 0;
                  }),
                  "iterate", A_CANT, 0);
  class_addmethod(j, yol_method(+[](void *native) -> void * { return native; }), "withnativehandle", A_CANT,
                  0);
  class_register(CLASS_NOBOX, j);
}

class WindowMenu : public MenuTest {
 protected:
  static void SetUpTestSuite() {
    MenuTest::SetUpTestSuite();
    yolapp_receiver_init();
    register_classes();
    interface_linkfunctions();
    // The window menu as an interface file gives it.
    cmd("window", "Windows", "yol", 0, "", "listwindows", "yol");
    cmd("close", "Close", "window");
    cmd("selectwindow", "Select Window", "window");
    cmd("wm_ownercmd", "Owner", "owner");
    menu("windowmenu", {"close", "selectwindow", "wm_ownercmd", "-", "window"}, "Window");
  }
  void SetUp() override { g_heard.clear(); }
  void TearDown() override {
    for (Window *w : g_windows) {
      object_free(w->assoc);
      object_free(w);
    }
    g_windows.clear();
    g_front = g_active = nullptr;
    interface_setfrontwindowfn(nullptr);
    keyboard_setstatefn(nullptr);
  }
  // A window; title null: its object has no title.
  static Window *window(const char *name, const char *title, t_atom_long listed = 1,
                        t_atom_long visible = 1) {
    auto *a = static_cast<Assoc *>(object_alloc(class_findbyname(CLASS_NOBOX, gensym("wm_assoc"))));
    auto *w = static_cast<Window *>(object_alloc(class_findbyname(CLASS_NOBOX, gensym("wm_window"))));
    a->title = title ? gensym(title) : nullptr;
    a->listwindow = listed;
    a->visible = visible;
    a->window = &w->ob;
    a->answers = false;
    w->assoc = a;
    w->name = name;
    w->canclose = 1;
    g_windows.push_back(w);
    return w;
  }
  static t_jmenu *windowmenu() { return jmenu_lookup(gensym("windowmenu")); }
  // The generated entries of the window menu (after its fixed four).
  static std::vector<std::string> listed() {
    std::vector<std::string> t = menutest::MenuTest::texts(windowmenu()->native);
    return std::vector<std::string>(t.begin() + 4, t.end());
  }
  static void open_windowmenu() { object_method(app(), gensym("updatemenu"), windowmenu()->native); }
  static t_atom_long enabled(t_int16 index) {
    t_sysmenu_iteminfo info = {};
    sysmenu_getiteminfo(windowmenu()->native, index, &info);
    return info.enabled;
  }
};

TEST_F(WindowMenu, ChoosingAWindowWhoseObjectAnswersItsWindowBringsItToFront) {
  Window *w = window("w1", "answered");
  w->assoc->answers = true;
  open_windowmenu();
  t_atom av[2] = {yoltest::S("answered"),
                  yoltest::L(static_cast<t_atom_long>(jmenu_getitem(windowmenu(), 4)->id))};
  t_atom rv;
  object_method_typed(app(), gensym("window"), 2, av, &rv);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"w1 bringtofront"}));
}

TEST_F(WindowMenu, ListedWindowsSortByTitleBytesAndKeepTheirVisitOrderOnTies) {
  window("w1", "beta");
  window("w2", "alpha");
  window("w3", "Zed");
  window("w4", "beta");
  window("w5", nullptr);
  window("w6", "hidden from the menu", 0);
  window("w7", "invisible", 1, 0);
  open_windowmenu();
  EXPECT_EQ(listed(), (std::vector<std::string>{"<untitled>", "Zed", "alpha", "beta", "beta"}));
  // The two "beta" windows in the order they were visited: the last of the list first.
  t_jmenuitem *first_beta = jmenu_getitem(windowmenu(), 7);
  EXPECT_EQ(reinterpret_cast<Assoc *>(first_beta->datum), g_windows[3]->assoc);

  // Choosing an entry brings its window to front; with option held it is moved first.
  t_atom av[2] = {yoltest::S("Zed"),
                  yoltest::L(static_cast<t_atom_long>(jmenu_getitem(windowmenu(), 5)->id))};
  t_atom rv;
  object_method_typed(app(), gensym("window"), 2, av, &rv);
  keyboard_setstatefn([](t_int16 k) -> t_atom_long { return k == KEYCODE_OPTION; });
  object_method_typed(app(), gensym("window"), 2, av, &rv);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"w3 bringtofront", "w3 movetomainscreen", "w3 bringtofront"}));
  atom_setlong(av + 1, 0x7ffffff0);  // an id no entry has
  object_method_typed(app(), gensym("window"), 2, av, &rv);
  EXPECT_EQ(g_heard.size(), 3u);

  // The list is made again every time the window menu opens.
  window("w8", "new");
  open_windowmenu();
  EXPECT_EQ(listed(), (std::vector<std::string>{"<untitled>", "Zed", "alpha", "beta", "beta", "new"}));
}

TEST_F(WindowMenu, TheUpdateFollowsTheFrontWindow) {
  Window *a = window("a", "A");
  Window *b = window("b", "B");
  open_windowmenu();  // no front window: every "window" and "owner" command is off
  EXPECT_EQ(enabled(1), 0);
  EXPECT_EQ(enabled(2), 0);
  EXPECT_EQ(enabled(3), 0);

  interface_setfrontwindowfn([]() -> void * { return g_front; });
  g_front = a;
  g_active = a;
  a->canclose = 0;
  open_windowmenu();
  EXPECT_EQ(enabled(1), 0);  // "close": the front window has no close box
  EXPECT_EQ(enabled(2), 0);  // "selectwindow": it is the active window
  g_front = b;
  open_windowmenu();
  EXPECT_EQ(enabled(1), 1);
  EXPECT_EQ(enabled(2), 1);

  // A native menu without a menu definition is left as it is.
  sysmenu_setitem(windowmenu()->native, 1, 0);
  t_sysmenu *bare = sysmenu_new(4000, "Bare");
  object_method(app(), gensym("updatemenu"), bare);
  EXPECT_EQ(enabled(1), 0);
  sysmenu_dispose(bare);
}

TEST_F(WindowMenu, OnlySubpatcherWindowsAreHidden) {
  Window *top = window("top", "Top");
  Window *sub = window("sub", "Sub");
  Window *parent = window("parent", "Parent");
  static t_class *pc = [] {
    t_class *k = class_new("wm_patcher", nullptr, nullptr, sizeof(Assoc), nullptr, 0);
    class_addattr(
        k, attr_offset_new("parentpatcher", gensym("object"), 0, nullptr, nullptr, offsetof(Assoc, patcher)));
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  auto *toppatcher = static_cast<Assoc *>(object_alloc(pc));
  auto *subpatcher = static_cast<Assoc *>(object_alloc(pc));
  subpatcher->patcher = &parent->ob;
  top->assoc->patcher = &toppatcher->ob;
  sub->assoc->patcher = &subpatcher->ob;
  windowlist_hideifsubwindow(&top->assoc->ob);
  windowlist_hideifsubwindow(&sub->assoc->ob);
  windowlist_hideifsubwindow(&parent->assoc->ob);  // no patcher at all
  EXPECT_EQ(g_heard, std::vector<std::string>{"Sub invis"});
  // The Window menu's "Hide Subpatchers" does it for every window.
  g_heard.clear();
  object_method(app(), gensym("hidesubs"));
  EXPECT_EQ(g_heard, std::vector<std::string>{"Sub invis"});
  object_free(toppatcher);
  object_free(subpatcher);
}

}  // namespace
