// Menus at the sizes users reach: the update before a menu opens (every entry asks its receiver),
// regenerating a generated list (the window list, a folder's files), dispatching a chosen entry and
// finding the item of a key press in a full menu bar. Microseconds per operation.
#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jmenu.h"

namespace {

// The object header must stay the first member: receiver() casts the allocated object to this type
// and binds the symbol to the header.
struct t_benchrcv {
  t_object ob;
  t_atom_long count;  // how many entries "listbench" adds
};

// Gives the same answer for every command, so the update's time is spent in the asking and not in
// the receiver. The state pointer may be null.
void *benchrcv_updatecommand(t_benchrcv *, t_symbol *, t_atom_long *state) {
  if (state) *state = 0;
  return reinterpret_cast<void *>(1);
}
// Takes the messages that have no method of their own, such as "bench_dispatch", and does nothing
// with them.
void *benchrcv_anything(t_benchrcv *, t_symbol *, t_atom_long, t_atom *) { return nullptr; }
// The count is read at each call, so a benchmark can change the list's length on a receiver that
// already exists.
void *benchrcv_list(t_benchrcv *x, t_jmenu *menu, t_jcommand *command) {
  char label[32];
  for (t_atom_long i = 0; i < x->count; ++i) {
    std::snprintf(label, sizeof label, "Patcher %d", static_cast<int>(i));
    jmenu_addenum(menu, command, label);
  }
  return nullptr;
}

// Makes a new object at each call and binds it to the name, by which commands find their target; a
// second call with the same name would take over the binding. The class, and jmenu_init before it,
// are set up on the first call only, so a receiver must be made before any command or menu.
t_benchrcv *receiver(const char *name) {
  static t_class *c = [] {
    jmenu_init();
    t_class *k = class_new("bench_menurcv", nullptr, nullptr, sizeof(t_benchrcv), nullptr, 0);
    class_addmethod(k, yol_method(benchrcv_updatecommand), "updatecommand", A_CANT, 0);
    class_addmethod(k, yol_method(benchrcv_anything), "anything", A_GIMME, 0);
    class_addmethod(k, yol_method(benchrcv_list), "listbench", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  auto *x = static_cast<t_benchrcv *>(object_alloc(c));
  gensym(name)->s_thing = &x->ob;
  return x;
}

// One symbol serves as both the command's name and its message, and menu_of lists commands by that
// same string. BM_RegenerateList is the one caller that passes enummsg, the message that asks the
// receiver for its entries.
t_jcommand *command(const std::string &message, const char *target, const char *enummsg = "") {
  return jcommand_new(gensym(message.c_str()), gensym(message.c_str()), gensym(target), gensym(target),
                      gensym(enummsg), gensym(""), gensym(""), gensym(""), 0, 0, nullptr, nullptr, nullptr,
                      nullptr, gensym(""), 0, nullptr);
}

t_jmenu *menu_of(const std::string &name, const std::vector<std::string> &names) {
  std::vector<t_atom> av(names.size());
  for (size_t i = 0; i < names.size(); ++i) atom_setsym(&av[i], gensym(names[i].c_str()));
  return jmenu_new(gensym(name.c_str()), gensym(name.c_str()), gensym(""), nullptr, nullptr, nullptr, nullptr,
                   nullptr, 0, static_cast<t_atom_long>(av.size()), av.data());
}

// Each set-up is made once: Google Benchmark calls a benchmark more than once.
t_jmenu *update_menu(int size) {
  static std::map<int, t_jmenu *> made;
  // A size not seen before gets a null entry here and falls through to be built.
  if (t_jmenu *m = made[size]) return m;
  receiver("bench_update_rcv");
  std::vector<std::string> names;
  // The size is part of the name, so the menus of 30 and 300 entries share no commands:
  // "bench_upd30_0" beside "bench_upd300_0".
  const std::string prefix = "bench_upd" + std::to_string(size) + "_";
  for (int i = 0; i < size; ++i) {
    names.push_back(prefix + std::to_string(i));
    command(names.back(), "bench_update_rcv");
    // A "-" follows every eighth command and has no command of its own: 30 commands make 33
    // entries, with one after each of indices 7, 15 and 23. The items counted in BM_MenuUpdate
    // leave these out.
    if (i % 8 == 7) names.push_back("-");
  }
  return made[size] = menu_of(prefix + "menu", names);
}

void BM_MenuUpdate(benchmark::State &state) {
  t_jmenu *m = update_menu(static_cast<int>(state.range(0)));
  for (auto _ : state) jmenu_update(m, nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MenuUpdate)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_RegenerateList(benchmark::State &state) {
  static t_benchrcv *rcv = receiver("bench_list_rcv");
  static std::set<int> made;
  // Both sizes share this receiver, so the count is set on every call, and before the menu is
  // made, to be right whenever the list is asked for.
  rcv->count = static_cast<t_atom_long>(state.range(0));
  const std::string name = "bench_windows" + std::to_string(state.range(0));
  // The insertion succeeds only the first time a size is seen, so repeated calls do not make the
  // command and menu again.
  if (made.insert(static_cast<int>(state.range(0))).second) {
    command(name, "bench_list_rcv", "listbench");
    menu_of(name + "_menu", {name});
  }
  for (auto _ : state) jmenu_command_invalidate(gensym(name.c_str()), nullptr, nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RegenerateList)->Arg(20)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_Dispatch(benchmark::State &state) {
  static const t_uint32 id = [] {
    receiver("bench_dispatch_rcv");
    command("bench_dispatch", "bench_dispatch_rcv");
    // The menu has one entry, so item 0 is the command just made. Its id is kept for all later
    // calls.
    return jmenu_getitem(menu_of("bench_dispatch_menu", {"bench_dispatch"}), 0)->id;
  }();
  for (auto _ : state) benchmark::DoNotOptimize(jmenu_process(id, nullptr));
}
BENCHMARK(BM_Dispatch)->Unit(benchmark::kMicrosecond);

void BM_KeyEquivalent(benchmark::State &state) {
  t_sysmenubar *saved = sysmenu_getbar();
  // Emptying the bar leaves only the ten menus made here to be searched; the saved bar is put back
  // at the end.
  sysmenu_clearbar();
  std::vector<t_sysmenu *> menus;
  for (t_int16 m = 0; m < 10; ++m) {
    t_sysmenu *menu = sysmenu_new(static_cast<t_int16>(900 + m), "bench");
    for (t_int16 i = 1; i <= 25; ++i) {
      sysmenu_appenditem(menu, "item");
      // Items count from 1 and stay below 100, so no two ids meet: item 7 of menu 3 gets 10000 +
      // 300 + 7 = 10307.
      sysmenu_cmdid_set(menu, i, static_cast<t_uint32>(10000 + m * 100 + i));
      sysmenu_setcmd(menu, i, static_cast<t_int16>('A' + (i % 26)));
      sysmenu_setcmdmod(menu, i, m % 4);
    }
    sysmenu_insert(menu, 0);
    menus.push_back(menu);
  }
  // The items carry the letters B to Z with modifiers 0 to 3, while this asks for modifiers 15, so
  // none of the 250 items can end the search early.
  for (auto _ : state) benchmark::DoNotOptimize(sysmenu_cmdid_forkey('z', 1 | 2 | 8 | 4));  // found in none
  for (t_sysmenu *menu : menus) {
    // Each menu leaves the bar before it is disposed of, so the bar never refers to a menu that is
    // gone.
    sysmenu_deletemh(menu);
    sysmenu_dispose(menu);
  }
  sysmenu_setbar(saved);
  sysmenu_destroybar(saved);
}
BENCHMARK(BM_KeyEquivalent)->Unit(benchmark::kMicrosecond);

}  // namespace
