// The application's menus at the sizes users reach: opening the options menu (each entry asks the
// receiver for its option's value), rebuilding the window menu's list, and a menubar object with
// ten menus of twenty items switched on and off. Microseconds per operation.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "yol/ext_attr.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"
#include "yol/jmenu_app.h"

namespace {

// Times three menu operations: updating a menu of options, invalidating the command that lists
// windows, and switching a menubar object on and off. A menu and its commands are tied together by
// name, so menu_of and command must be given the same strings. The benchmark library may call a
// function several times while settling its iteration count; classes, menus and commands are
// therefore made once behind statics, while windows and the menubar object are made and freed in
// each call.
t_jmenu *menu_of(const std::string &name, const std::vector<std::string> &names) {
  std::vector<t_atom> av(names.size());
  for (size_t i = 0; i < names.size(); ++i) atom_setsym(&av[i], gensym(names[i].c_str()));
  return jmenu_new(gensym(name.c_str()), gensym(name.c_str()), gensym(""), nullptr, nullptr, nullptr, nullptr,
                   nullptr, 0, static_cast<t_atom_long>(av.size()), av.data());
}

t_jcommand *command(const char *message, t_atom_long flags, const char *enummsg = "") {
  return jcommand_new(gensym(message), gensym(message), gensym("yol"), gensym("yol"), gensym(enummsg),
                      gensym(""), gensym(""), gensym(""), flags, 0, nullptr, nullptr, nullptr, nullptr,
                      gensym(""), 0, nullptr);
}

void BM_OpenOptionsMenu(benchmark::State &state) {
  yolapp_receiver_init();
  jmenu_init();
  interface_linkfunctions();
  std::vector<std::string> names = {"allwindowsactive",     "autofixwidth",
                                    "segpatchcords",        "assistance",
                                    "layoutbubbles",        "floatdisplaycorrection",
                                    "helpinlockedpatchers", "savedialogshowsfilelocation",
                                    "autocompletion",       "probeenable",
                                    "gridsnapdefault",      "gridshowdefault",
                                    "savewatchpoints",      "checkencoding"};
  // The initialiser of a static runs once, so later calls reuse this menu. The commands are made
  // before the menu that names them.
  static t_jmenu *m = [&] {
    for (const std::string &n : names) command(n.c_str(), 1);
    return menu_of("bench_options", names);
  }();
  for (auto _ : state) jmenu_update(m, nullptr);
  // Counts entries rather than openings: 14 names make 14 items per iteration.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_OpenOptionsMenu)->Unit(benchmark::kMicrosecond);

struct Assoc {
  t_object ob;
  t_symbol *title;
  t_atom_long listwindow;
  t_atom_long visible;
};
// Global because the "iterate" method is a lambda without captures and can reach no local list.
std::vector<Assoc *> g_windows;

void BM_WindowMenuRebuild(benchmark::State &state) {
  yolapp_receiver_init();
  jmenu_init();
  interface_linkfunctions();
  static bool made = false;
  if (!made) {
    made = true;
    t_class *a = class_new("bench_assoc", nullptr, nullptr, sizeof(Assoc), nullptr, 0);
    class_addattr(a, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr, offsetof(Assoc, title)));
    class_addattr(
        a, attr_offset_new("listwindow", gensym("long"), 0, nullptr, nullptr, offsetof(Assoc, listwindow)));
    class_addattr(a,
                  attr_offset_new("visible", gensym("long"), 0, nullptr, nullptr, offsetof(Assoc, visible)));
    class_register(CLASS_NOBOX, a);
    t_class *j = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // Calls the visitor on the windows from newest to oldest and ignores its result, so a visitor
    // can't end the walk early. The unary plus turns the lambda into a plain function pointer.
    class_addmethod(j, yol_method(+[](void *, void *fn, void *arg) -> t_atom_long {
                      using t_visit = t_atom_long (*)(t_object *, void *, void *);
                      for (auto it = g_windows.rbegin(); it != g_windows.rend(); ++it)
                        reinterpret_cast<t_visit>(fn)(&(*it)->ob, arg, nullptr);
                      return 0;
                    }),
                    "iterate", A_CANT, 0);
    class_register(CLASS_NOBOX, j);
    command("window", 0, "listwindows");
    menu_of("bench_windowmenu", {"window"});
  }
  // Looked up by name because on later calls the block above is skipped and the class comes from
  // an earlier call.
  t_class *a = class_findbyname(CLASS_NOBOX, gensym("bench_assoc"));
  for (int64_t i = 0; i < state.range(0); ++i) {
    auto *w = static_cast<Assoc *>(object_alloc(a));
    // Scrambles the titles without duplicates as long as the count shares no factor with 7919, as
    // 10, 100 and 1000 don't. With 10 windows the numbers run 0, 9, 8, 7 and so on; with 7919
    // windows they would all be 0.
    w->title = gensym(("Patcher " + std::to_string((i * 7919) % state.range(0))).c_str());
    w->listwindow = 1;
    w->visible = 1;
    g_windows.push_back(w);
  }
  for (auto _ : state) jmenu_command_invalidate(gensym("window"), nullptr, nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  for (Assoc *w : g_windows) object_free(w);
  // The list must be emptied with the windows, or the next call would walk freed objects and add
  // its own to them.
  g_windows.clear();
}
BENCHMARK(BM_WindowMenuRebuild)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_MenubarOnOff(benchmark::State &state) {
  yolapp_receiver_init();
  jmenu_init();
  menubar_initclass();
  static bool read = false;
  if (!read) {
    // Set before the attempt, so a path that doesn't resolve is passed over and not tried again.
    read = true;
    short folder = 0;
    char name[MAX_FILENAME_CHARS];
    if (path_frompathname(YOL_INTERFACE_DIR "/yolinterface.json", &folder, name) == 0)
      jmenu_interface_fromfile(name, folder);
  }
  t_atom count;
  atom_setlong(&count, 14);
  auto *x = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("menubar"), 1, &count));
  // Taking the atoms by value gives typedmess a writable array that lives until the call returns,
  // and lets callers pass a braced list, even an empty one.
  auto say = [x](const char *sel, std::vector<t_atom> av) {
    typedmess(x, gensym(sel), static_cast<t_atom_long>(av.size()), av.data());
  };
  t_atom a[3];
  atom_setsym(a, gensym("Bench"));
  say("about", {a[0]});
  // Menu numbers run from 5 to 14, so the highest equals the count passed when the object was
  // made.
  for (t_atom_long m = 5; m < 15; ++m) {
    atom_setlong(a, m);
    atom_setsym(a + 1, gensym(("Menu" + std::to_string(m)).c_str()));
    say("menutitle", {a[0], a[1]});
    // a[0] keeps the menu number throughout, while a[1] changes from the title to the item number,
    // so the title has to be sent before this loop. In all, 10 menus of 20 items send 200 item
    // messages.
    for (t_atom_long i = 1; i <= 20; ++i) {
      atom_setlong(a + 1, i);
      atom_setsym(a + 2, gensym(("Item" + std::to_string(i)).c_str()));
      say("item", {a[0], a[1], a[2]});
    }
  }
  say("end", {});
  t_atom on, off;
  atom_setlong(&on, 1);
  atom_setlong(&off, 0);
  for (auto _ : state) {
    typedmess(x, gensym("int"), 1, &on);
    // Running the queue after each switch keeps work deferred by "on" from being left until after
    // "off", and counts it in the same iteration. One iteration is thus a full on and off.
    sched_dequeue();
    typedmess(x, gensym("int"), 1, &off);
    sched_dequeue();
  }
  object_free(x);
}
BENCHMARK(BM_MenubarOnOff)->Unit(benchmark::kMicrosecond);

}  // namespace
