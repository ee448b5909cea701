// Menus: the module's start-up, menu definitions and their entries in the native menus, clearing and
// renumbering, the update before a menu opens, the operations on every entry of one command, the
// index-based operations of the menubar object and the menu bar.
#include <cstring>
#include <mutex>
#include <vector>

#include "obj/selectorcall.h"
#include "menus/jmenu_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Tags the native menu's reference to its definition. jmenu_new stores it, jmenu_free clears it,
// and jmenubar_addmenu sets it on the help menu.
constexpr t_fourcc kJmenTag = YOL_FOURCC('j', 'm', 'e', 'n');

// Filled once by jmenu_init. The rest of the code compares these symbols by pointer, so they mean
// nothing before that call.
t_jmenu_syms g_syms;
// Shared by the whole module: menus by name, entries by id, commands by id, and the counters that
// hand out entry ids and native menu ids.
t_jmenu_tables g_tables;

// The null test has to come first, since both fields are read through the pointer.
inline bool live(const void *x) {
  auto *o = static_cast<const t_object *>(x);
  return o && o->o_magic == OB_MAGIC && o->o_messlist;
}

// Increments before returning, so a counter at 0 hands out 1. An id of 0 means "no id" to
// jmenu_appenditem, forget_ids and jmenuitem_fromid.
t_uint32 new_id() { return ++g_tables.nextid; }

// Undoes jmenu_new from the outside in: first the links that lead to the definition, then its
// entries, then the native menu. jmenu_removeall still needs both items and native, so it has to
// run before either is released.
void jmenu_free(t_jmenu *x) {
  if (x->native) {
    // The reference is cleared only while it still points here; a native menu that has been given
    // to another definition keeps its link.
    if (sysmenu_getreference(x->native, kJmenTag) == reinterpret_cast<t_ptr_int>(x))
      sysmenu_setreference(x->native, kJmenTag, 0);
  }
  t_object *o = nullptr;
  // A later menu of the same name may hold this key by now. Comparing the stored object keeps that
  // newer definition in the table.
  if (hashtab_lookup(g_tables.menus, x->name, &o) == YOL_ERR_NONE && o == &x->ob)
    hashtab_chuckkey(g_tables.menus, x->name);
  // The entries go with the definition, so that no table keeps one of them, and no command keeps
  // the menu among its references.
  for (t_atom_long i = 0, n = jmenu_getitemcount(x); i < n; ++i)
    if (t_jmenuitem *item = jmenu_getitem(x, i); item->command) jcommand_deletereference(item->command, x);
  // Walking the entries alone is not enough: jmenu_addsubmenu records the submenu, not the menu
  // holding the entry, in the command's references. So each command in the table is asked to drop
  // this menu as well.
  hashtab_funall(
      g_tables.commands,
      [](void *entry, void *menu) -> t_ptr_int {
        auto *c = reinterpret_cast<t_jcommand *>(static_cast<t_hashtab_entry *>(entry)->value);
        if (c) jcommand_deletereference(c, static_cast<t_jmenu *>(menu));
        return 0;
      },
      x);
  jmenu_removeall(x);
  object_free(x->items);
  x->items = nullptr;
  // The help menu it was merged into is the program's, not the definition's.
  if (x->native && sysmenu_getid(x->native) != SYSMENU_HELPMENU_ID) {
    sysmenu_deletemh(x->native);
    sysmenu_dispose(x->native);
  }
  x->native = nullptr;
}

// Answers the "update" message registered in jmenu_initclasses by passing the owner on to
// jmenu_update.
void *jmenu_updatemethod(t_jmenu *x, t_object *owner) {
  jmenu_update(x, owner);
  return nullptr;
}

void jmenubar_free(t_jmenubar *x) {
  if (x->menus) object_free(x->menus);
  x->menus = nullptr;
}

// Calls fn(item) for every command entry of the item table whose command is x.
template <typename F>
void for_command_entries(t_jcommand *x, F &&fn) {
  // The table walk takes a plain function pointer, so the lambda can capture nothing; the command
  // and the callable travel through this struct instead.
  struct Ctx {
    t_jcommand *x;
    F *fn;
  } ctx{x, &fn};
  // Entries get into this table only through jmenu_appenditem, and only when they are command
  // entries with an id. Separators and submenu entries are therefore never passed to fn.
  hashtab_funall(
      g_tables.items,
      [](void *entry, void *arg) -> t_ptr_int {
        auto *c = static_cast<Ctx *>(arg);
        auto *item = reinterpret_cast<t_jmenuitem *>(static_cast<t_hashtab_entry *>(entry)->value);
        if (item && item->command == c->x) (*c->fn)(item);
        return 0;
      },
      &ctx);
}

// Finds an entry by its 1-based native index, not by its list position. Separators are passed over
// because they share one record that carries no index of its own. Returns null when nothing
// matches, which the jmenuitem_ functions accept and ignore.
t_jmenuitem *first_indexed(t_jmenu *menu, t_atom_long index) {
  for (t_atom_long i = 0, n = jmenu_getitemcount(menu); i < n; ++i) {
    t_jmenuitem *item = jmenu_getitem(menu, i);
    if (item->kind != JMENUITEM_SEPARATOR && item->index == index) return item;
  }
  return nullptr;
}

// Turns a list of names into entries, in list order. A name is tried as the dash, then as a
// command, then as a menu, so a command hides a menu of the same name. Atoms that are not symbols
// are skipped, and an unknown name is reported without stopping the rest. Commands and submenus
// must be defined before the menu that lists them.
void build_from_list(t_jmenu *x, t_atom_long count, t_atom *atoms) {
  const t_int16 n = static_cast<t_int16>(count);
  for (t_int16 i = 0; i < n; ++i) {
    if (atom_gettype(atoms + i) != A_SYM) continue;
    t_symbol *s = atom_getsym(atoms + i);
    if (s == g_syms.dash) {
      jmenu_addseparator(x);
    } else if (t_jcommand *c = jcommand_lookup(s)) {
      jmenu_add(x, c);
    } else if (t_jmenu *sub = jmenu_lookup(s); sub && sub != x) {  // a menu is not defined inside itself
      jmenu_addsubmenu(x, sub, sub->enabler == g_syms.empty ? nullptr : jcommand_lookup(sub->enabler));
    } else {
      error("jmenu: %s: reference to undefined command or submenu", s->s_name);
    }
  }
}

}  // namespace

const t_jmenu_syms &jmenu_syms() { return g_syms; }
t_jmenu_tables &jmenu_tables() { return g_tables; }

// One static record stands for each separator in every menu. It must never be freed or given a
// menu or index, which is why the removal code compares against this pointer before releasing an
// entry.
t_jmenuitem *jmenu_separator() {
  static t_jmenuitem separator = {JMENUITEM_SEPARATOR, nullptr, nullptr, nullptr, 0, 1,
                                  {0, 0, 0, 0},        0,       0,       0,       0};
  return &separator;
}

// Returns a cleared entry, enabled but with no menu, id or index yet; jmenu_appenditem places it.
// Null when memory runs out. The entry is plain memory, released with sysmem_freeptr.
t_jmenuitem *jmenuitem_make(t_int32 kind) {
  auto *item = static_cast<t_jmenuitem *>(sysmem_newptrclear(sizeof(t_jmenuitem)));
  if (!item) return nullptr;
  item->kind = kind;
  item->enabled = 1;
  return item;
}

// The byte is read as signed, matching the t_int8 navkey field: "File" gives 70, while a first
// byte of 0xE9 gives -23. A null or empty symbol gives 0.
t_atom_long jmenu_firstchar(t_symbol *s) {
  return s && s->s_name[0] ? static_cast<signed char>(s->s_name[0]) : 0;
}

// Asks the receiver's "updatecommand" method about a message and returns what the method returns;
// the state variable is passed only as an argument and is not read back. -1 means there was no
// method to ask. With report false, nullfn counts as no method too.
t_atom_long jmenu_askupdate(t_object *receiver, t_symbol *message, bool report) {
  method fn = report ? getfn(receiver, g_syms.updatecommand) : zgetfn(receiver, g_syms.updatecommand);
  if (!fn) return -1;
  if (!report && fn == reinterpret_cast<method>(nullfn)) return -1;
  t_atom_long state = 0;
  return static_cast<t_atom_long>(
      reinterpret_cast<t_ptr_int>(selector_call<void *(*)(t_object *, t_symbol *, t_atom_long *)>(fn, receiver, message, &state)));
}

// Adds an entry to the definition's list and to the native menu together, so that list position p
// always starts out as native item p + 1. It also enters command entries in the id tables and
// carries over shortcut, check mark, submenu and enabled state.
void jmenu_appenditem(t_jmenu *menu, t_jmenuitem *item, const char *text) {
  linklist_append(menu->items, item);
  // Returns before item->menu is set, because the separator record is shared between menus.
  if (item->kind == JMENUITEM_SEPARATOR) {
    sysmenu_appendseparator(menu->native);
    return;
  }
  item->menu = menu;
  // There is no application menu to hold the "preferences" entry and the entries behind it: it is
  // placed in its own menu like any other entry.
  if (text && std::strcmp(text, "-") == 0)
    sysmenu_appendseparator(menu->native);
  else
    sysmenu_appenditem(menu->native, text ? text : "");
  // The entry was just added at the end, so the item count is its 1-based index: the third entry
  // gets 3.
  const t_int16 index = sysmenu_itemcount(menu->native);
  item->index = index;
  if (item->kind == JMENUITEM_COMMAND && item->id) {
    sysmenu_cmdid_set(menu->native, index, item->id);
    if (item->shortcut.set)
      sysmenu_setshortcut(menu->native, index, 1, item->shortcut.key, item->shortcut.modifiers, 0,
                          item->shortcut.glyph);
    // A state set earlier by jmenu_command_setstate is kept in the command, so an entry created
    // afterwards still appears checked.
    if (item->command && item->command->state) sysmenu_checkitem(menu->native, index, 1);
    hashtab_store(g_tables.items, jmenu_idkey(item->id), reinterpret_cast<t_object *>(item));
    if (item->command) {
      hashtab_store(g_tables.ids, jmenu_idkey(item->id), &item->command->ob);
      // A command can have entries in several menus, each with its own id; this field holds the id
      // of the one added last.
      item->command->id = item->id;
    }
  }
  if (item->kind == JMENUITEM_SUBMENU && item->submenu)
    sysmenu_assignsubmenu(menu->native, index, item->submenu->native);
  if (!item->enabled) sysmenu_setitem(menu->native, index, 0);
}

// Separators take up a number without storing it, since the native menu counts them too. A
// command, a separator and a command end up with 1, nothing and 3. Must follow any removal, or
// later entries would address the wrong native item.
void jmenu_renumber(t_jmenu *menu) {
  t_int16 count = 0;
  for (t_atom_long i = 0, n = jmenu_getitemcount(menu); i < n; ++i) {
    t_jmenuitem *item = jmenu_getitem(menu, i);
    ++count;
    if (item->kind != JMENUITEM_SEPARATOR) item->index = count;
  }
}

// Takes a command entry out of both id tables. It has to run before the entry is freed, or
// jmenuitem_fromid would return released memory.
static void forget_ids(t_jmenuitem *item) {
  if (item->kind != JMENUITEM_COMMAND || !item->id) return;
  t_object *o = nullptr;
  if (hashtab_lookup(g_tables.items, jmenu_idkey(item->id), &o) == YOL_ERR_NONE &&
      o == reinterpret_cast<t_object *>(item)) {
    hashtab_chuckkey(g_tables.items, jmenu_idkey(item->id));
    hashtab_chuckkey(g_tables.ids, jmenu_idkey(item->id));
  }
}

// Removes one entry without renumbering the menu.
static void remove_entry(t_jmenu *menu, t_atom_long position) {
  auto *item = static_cast<t_jmenuitem *>(jmenu_getitem(menu, position));
  if (!item) return;
  // The shared separator has no index, so its native place comes from the list: position 2 is
  // native item 3. Other entries use their stored index, which must still be current here.
  sysmenu_deleteitem(menu->native,
                     item->kind == JMENUITEM_SEPARATOR ? static_cast<t_int16>(position + 1) : item->index);
  linklist_chuckindex(menu->items, position);
  if (item != jmenu_separator()) {
    forget_ids(item);
    sysmem_freeptr(item);
  }
}

// Position is the 0-based place in the list, not the native index. A position without an entry
// removes nothing.
void jmenu_removeitem(t_jmenu *menu, t_atom_long position) {
  remove_entry(menu, position);
  jmenu_renumber(menu);
}

// Frees the entries first and only then empties the list, which does not own them. Without a list
// it does nothing.
void jmenu_removeall(t_jmenu *menu) {
  if (!menu || !menu->items) return;
  for (t_atom_long i = 0, n = jmenu_getitemcount(menu); i < n; ++i) {
    t_jmenuitem *item = jmenu_getitem(menu, i);
    if (item == jmenu_separator()) continue;
    forget_ids(item);
    sysmem_freeptr(item);
  }
  linklist_clear(menu->items);
  sysmenu_deleteallitems(menu->native);
}

// Detaches the submenu from an entry that stays in its menu, after taking the entry's command out
// of that submenu. The submenu also loses its name in the table, so jmenu_lookup no longer finds
// it.
void jmenu_removesubmenu(t_jmenuitem *holder) {
  t_jmenu *sub = holder->submenu;
  if (holder->menu) sysmenu_assignsubmenu(holder->menu->native, holder->index, nullptr);
  if (!live(sub)) {
    post("bad submenu\n");
    return;
  }
  t_jcommand *c = holder->command;
  const t_int32 flags = c ? c->flags : 0;
  // clear_commands spares persistent entries while this flag is set. Dropping it for the length of
  // the call makes them go too; the saved flags are put back afterwards.
  if (c) c->flags &= ~JCOMMAND_SUBMENU;
  if (c) jmenu_clearcommands(sub, c);
  if (c) c->flags = flags;
  t_object *o = nullptr;
  if (hashtab_lookup(g_tables.menus, sub->name, &o) == YOL_ERR_NONE && o == &sub->ob)
    hashtab_chuckkey(g_tables.menus, sub->name);
  // Out of the menu list too, so that every regeneration does not leave one more menu there; the
  // definition stays, since it may be the menu being shown.
  sysmenu_deletemh(sub->native);
  holder->submenu = nullptr;
}

// Submenus are cleared through once each: a menu found inside itself is not walked again.
// Submenus are cleared through once each: a menu found inside itself is not walked again. The
// entries are walked from the last, so that removing one moves none of those still to be visited
// and the menu is renumbered once at the end.
static void clear_commands(t_jmenu *menu, t_jcommand *command, std::vector<t_jmenu *> &open) {
  if (!menu || !command) return;
  for (t_jmenu *m : open)
    if (m == menu) return;
  // This is the path of menus currently being walked, not a record of all those seen: the menu is
  // popped at the end, so one that hangs in two places is still walked in both, while a cycle
  // stops.
  open.push_back(menu);
  bool removed = false;
  for (t_atom_long i = jmenu_getitemcount(menu) - 1; i >= 0; --i) {
    t_jmenuitem *item = jmenu_getitem(menu, i);
    if (item->kind == JMENUITEM_COMMAND && item->command == command) {
      if (item->submenu) {
        // The entry holding a generated submenu survives; only its submenu is cleared and
        // detached. Nothing leaves this menu, so it needs no renumbering.
        jmenu_removesubmenu(item);
      } else if (!((command->flags & JCOMMAND_SUBMENU) && item->persistent)) {
        remove_entry(menu, i);
        removed = true;
      }
    } else if (item->kind == JMENUITEM_SUBMENU && item->command == command) {
      // The submenu has to be cleared first, because remove_entry frees the item that points to
      // it.
      clear_commands(item->submenu, command, open);
      remove_entry(menu, i);
      removed = true;
    }
  }
  if (removed) jmenu_renumber(menu);
  open.pop_back();
}

void jmenu_initclasses() {
  t_class *c =
      class_new("menu", yol_method(jmenu_new), yol_method(jmenu_free), sizeof(t_jmenu), nullptr, A_CANT, 0);
  class_addmethod(c, yol_method(jmenu_updatemethod), "update", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  g_tables.menu_class = c;
  c = class_new("jmenubar", yol_method(jmenubar_new), yol_method(jmenubar_free), sizeof(t_jmenubar), nullptr,
                A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  g_tables.bar_class = c;
  g_tables.menus = jmenu_newtable();
  g_tables.items = jmenu_newtable();
}

t_hashtab *jmenu_newtable() {
  t_hashtab *t = hashtab_new(0);
  hashtab_flags(t, CONTAINER_FLAG_DATA);
  return t;
}

YOL_BEGIN_C

void jmenu_init(void) {
  // jmenu_new, jmenubar_new and the dictionary readers all call jmenu_init, so the first use sets
  // the module up and later calls cost little. The symbols are filled in before the class set-up
  // functions run.
  static std::once_flag once;
  std::call_once(once, [] {
    t_jmenu_syms &s = g_syms;
    s.empty = gensym("");
    s.dash = gensym("-");
    s.yol = gensym("yol");
    s.number = gensym("number");
    s.index = gensym("index");
    s.name = gensym("name");
    s.window = gensym("window");
    s.helpmenu = gensym("helpmenu");
    s.updatecommand = gensym("updatecommand");
    s.getassoc = gensym("getassoc");
    s.getptr = gensym("getptr");
    s.owner = gensym("owner");
    s.apple = gensym("<apple>");
    s.preferences = gensym("preferences");
    s.optionsdirty = gensym("optionsdirty");
    s.filechanged = gensym("filechanged");
    s.standin = gensym("standin");
    jcommand_initclass();
    jmenu_initclasses();
    jtoolbar_initclasses();
    jmenu_enum_initclasses();
  });
}

// Creates a definition, enters it in the menu table and fills it from a list of names. A null
// name, label or enabler becomes the empty symbol, so those can be compared and read without a
// null test; the icon, caption and default command stay null when not given. Returns null if the
// object cannot be allocated.
t_jmenu *jmenu_new(t_symbol *name, t_symbol *label, t_symbol *enabler, t_symbol *icon, t_symbol *downicon,
                   t_symbol *caption, t_symbol *downcaption, t_symbol *defaultcommand, t_atom_long navkey,
                   t_atom_long count, t_atom *atoms) {
  jmenu_init();
  auto *x = static_cast<t_jmenu *>(object_alloc(g_tables.menu_class));
  if (!x) return nullptr;
  x->name = name ? name : g_syms.empty;
  x->label = label ? label : g_syms.empty;
  x->enabler = enabler ? enabler : g_syms.empty;
  x->icon = icon;
  x->downicon = downicon;
  x->caption = caption;
  x->downcaption = downcaption;
  x->defaultcommand = defaultcommand;
  x->navkey = static_cast<t_int8>(navkey);
  x->items = linklist_new();
  linklist_flags(x->items, CONTAINER_FLAG_DATA);
  hashtab_store(g_tables.menus, x->name, &x->ob);
  // The native menu must exist before build_from_list runs, since each entry is appended to it at
  // once. Its number comes from a counter, and jmenu_getitemformenuindex finds the menu by that
  // id.
  x->native = sysmenu_new(g_tables.nextnative++, x->label == g_syms.apple ? "\x14" : x->label->s_name);
  sysmenu_setreference(x->native, kJmenTag, reinterpret_cast<t_ptr_int>(x));
  if (count > 0 && atoms) build_from_list(x, count, atoms);
  return x;
}

t_jmenu *jmenu_fromdictionary(t_dictionary *d) {
  if (!d) return nullptr;
  jmenu_init();
  const t_jmenu_syms &s = g_syms;
  t_atom_long count = 0;
  t_atom *atoms = jmenu_dictionary_getlist(d, "commands", false, &count);
  t_jmenu *x =
      jmenu_new(jmenu_dictionary_getsym(d, "id", s.empty, false), jmenu_dictionary_getsym_p(d, "label"),
                jmenu_dictionary_getsym(d, "enabler", s.empty, false),
                jmenu_dictionary_getsym(d, "icon", nullptr, true),
                jmenu_dictionary_getsym(d, "downicon", nullptr, true),
                jmenu_dictionary_getsym(d, "caption", nullptr, true),
                jmenu_dictionary_getsym(d, "downcaption", nullptr, true),
                jmenu_dictionary_getsym(d, "defaultcommand", nullptr, true),
                jmenu_firstchar(jmenu_dictionary_getsym(d, "navkey", s.empty, false)), count, atoms);
  // The list can go now: build_from_list only reads symbols from it and keeps no pointer to the
  // atoms.
  if (atoms) sysmem_freeptr(atoms);
  return x;
}

// The table test lets this be called before jmenu_init; the answer is then null, as for an unknown
// name.
t_jmenu *jmenu_lookup(t_symbol *name) {
  t_object *o = nullptr;
  if (!name || !g_tables.menus) return nullptr;
  return hashtab_lookup(g_tables.menus, name, &o) == YOL_ERR_NONE ? reinterpret_cast<t_jmenu *>(o) : nullptr;
}

t_atom_long jmenu_getitemcount(t_jmenu *menu) {
  return menu && menu->items ? linklist_getsize(menu->items) : 0;
}

t_jmenuitem *jmenu_getitem(t_jmenu *menu, t_atom_long index) {
  return menu && menu->items ? static_cast<t_jmenuitem *>(linklist_getindex(menu->items, index)) : nullptr;
}

// Null does not always mean failure: a command with an enumeration message has its entries
// supplied by jmenu_enumerate, and there is no single entry to return. The reference is recorded
// before that choice, so jcommand_enable reaches the menu in both cases.
t_jmenuitem *jmenu_add(t_jmenu *menu, t_jcommand *command) {
  if (!menu || !command) return nullptr;
  jcommand_addreference(command, menu);
  if (command->enummsg != g_syms.empty) {
    jmenu_enumerate(menu, command);
    return nullptr;
  }
  t_jmenuitem *item = jmenuitem_make(JMENUITEM_COMMAND);
  if (!item) return nullptr;
  item->command = command;
  item->id = new_id();
  item->shortcut = command->shortcut;
  // The first plain command added becomes the default when the definition named none. Enumerated
  // commands have already returned above and never do.
  if (!menu->defaultcommand) menu->defaultcommand = command->message;
  jmenu_appenditem(menu, item, command->label->s_name);
  return item;
}

// The command may be null; if given, it is what jmenu_update can ask to enable the entry.
t_jmenuitem *jmenu_addsubmenu(t_jmenu *menu, t_jmenu *submenu, t_jcommand *command) {
  if (!menu || !submenu) return nullptr;
  t_jmenuitem *item = jmenuitem_make(JMENUITEM_SUBMENU);
  if (!item) return nullptr;
  item->submenu = submenu;
  item->command = command;
  if (command) jcommand_addreference(command, submenu);
  jmenu_appenditem(menu, item, submenu->label->s_name);
  return item;
}

void jmenu_addseparator(t_jmenu *menu) {
  if (menu) jmenu_appenditem(menu, jmenu_separator(), nullptr);
}

// Removes the command's entries from the menu and from the submenus attached under that same
// command, starting each call with an empty path.
void jmenu_clearcommands(t_jmenu *menu, t_jcommand *command) {
  std::vector<t_jmenu *> open;
  clear_commands(menu, command, open);
}

// Takes only the native menu out of the menu list. The definition, its entries and its name in the
// table remain.
void jmenu_delete(t_jmenu *menu) {
  if (menu && menu->native) sysmenu_deletemh(menu->native);
}

// Run before a menu opens: puts back changed titles and asks which entries should be enabled.
// Command entries of a generated menu are left alone, and submenu entries are asked about only
// when there is an owner.
void jmenu_update(t_jmenu *menu, t_object *owner) {
  if (!menu) return;
  if (t_object *popup = jmenu_getpopuptarget()) owner = popup;  // a pop-up's window answers
  for (t_atom_long i = 0, n = jmenu_getitemcount(menu); i < n; ++i) {
    t_jmenuitem *item = jmenu_getitem(menu, i);
    if (item->kind == JMENUITEM_COMMAND) {
      if ((menu->flags & JMENU_GENERATED) || !item->command) continue;
      // Text set through jmenuitem_settext lasts until this point, where the command's label
      // returns. The mark avoids setting the title of every entry each time.
      if (item->retitled) {
        sysmenu_settext(menu->native, item->index, item->command->label->s_name);
        item->retitled = 0;
      }
      const t_atom_long answer = jcommand_getenable(item->command, owner);
      // -1 means no answer, and the entry keeps the state it had.
      if (answer != -1) jmenuitem_enable(item, answer != 0);
    } else if (item->kind == JMENUITEM_SUBMENU && owner) {
      t_jcommand *c = item->command;
      // The entry's own command is preferred if it targets the owner. Otherwise the submenu's
      // enabler is looked up, and it counts only if it targets the owner as well.
      if (!(c && c->target == g_syms.owner) && item->submenu && item->submenu->enabler != g_syms.empty) {
        c = jcommand_lookup(item->submenu->enabler);
        if (c && c->target != g_syms.owner) c = nullptr;
      }
      if (c && c->target == g_syms.owner)
        jmenuitem_enable(item, jmenu_askupdate(owner, c->message, true) != 0);
    }
  }
}

void jmenuitem_enable(t_jmenuitem *item, t_atom_long enable) {
  if (!item || item->kind == JMENUITEM_SEPARATOR) return;
  // The state is kept in the entry even when it has no menu yet; jmenu_appenditem applies it on
  // placement.
  item->enabled = enable ? 1 : 0;
  if (item->menu) sysmenu_setitem(item->menu->native, item->index, enable);
}

void jmenuitem_check(t_jmenuitem *item, t_atom_long state) {
  if (item && item->menu && item->kind != JMENUITEM_SEPARATOR)
    sysmenu_checkitem(item->menu->native, item->index, state);
}

void jmenuitem_setmark(t_jmenuitem *item, t_atom_long mark) {
  if (item && item->menu && item->kind != JMENUITEM_SEPARATOR)
    sysmenu_setmark(item->menu->native, item->index, static_cast<t_int16>(mark));
}

void jmenuitem_getcheck(t_jmenuitem *item, t_int16 *state) {
  if (item && item->menu && item->kind != JMENUITEM_SEPARATOR)
    sysmenu_getcheck(item->menu->native, item->index, state);
}

void jmenuitem_settext(t_jmenuitem *item, const char *text) {
  if (!item || !item->menu || item->kind == JMENUITEM_SEPARATOR) return;
  sysmenu_settext(item->menu->native, item->index, text);
  // Tells jmenu_update that the native title may differ from the command's label.
  item->retitled = 1;
}

void jmenuitem_gettext(t_jmenuitem *item, char *buffer) {
  if (!buffer) return;
  // Emptied first, so a null entry, a separator or an entry without a menu gives an empty string.
  buffer[0] = 0;
  if (item && item->menu && item->kind != JMENUITEM_SEPARATOR)
    sysmenu_gettext(item->menu->native, item->index, buffer);
}

t_jmenuitem *jmenuitem_fromid(t_uint32 id) {
  t_object *o = nullptr;
  if (!id || !g_tables.items) return nullptr;
  return hashtab_lookup(g_tables.items, jmenu_idkey(id), &o) == YOL_ERR_NONE
             ? reinterpret_cast<t_jmenuitem *>(o)
             : nullptr;
}

// Splits a native menu choice: the upper 16 bits are the menu id, the low 15 bits the item index.
// 0x00050003 means item 3 of menu 5. If no menu has that id, *item is left as it was; if the menu
// is found but the index is not, *item becomes null.
void jmenu_getitemformenuindex(t_atom_long choice, t_jmenuitem **item) {
  if (!item || !g_tables.menus) return;
  const t_int16 id = static_cast<t_int16>((static_cast<t_uint32>(choice) >> 16) & 0xffff);
  void *found = nullptr;
  hashtab_findfirst(
      g_tables.menus, &found,
      [](void *value, void *arg) -> t_atom_long {
        auto *m = static_cast<t_jmenu *>(value);
        return m && sysmenu_getid(m->native) == *static_cast<t_int16 *>(arg);
      },
      const_cast<t_int16 *>(&id));
  if (!found) return;
  *item = first_indexed(static_cast<t_jmenu *>(found), choice & 0x7fff);
}

void jmenu_checkitem(t_jmenu *menu, t_atom_long index, t_atom_long state) {
  jmenuitem_check(first_indexed(menu, index), state);
}

void jmenu_enableitem(t_jmenu *menu, t_atom_long index, t_atom_long enable) {
  jmenuitem_enable(first_indexed(menu, index), enable);
}

void jmenu_markitem(t_jmenu *menu, t_atom_long index, t_atom_long mark) {
  jmenuitem_setmark(first_indexed(menu, index), mark);
}

// Reaches the entries through the menus in the command's reference list, whereas the text and
// state operations walk the item table. Returns -1 for a null command, otherwise 0, even if no
// entry was found.
t_atom_long jcommand_enable(t_jcommand *x, t_atom_long enable) {
  if (!x) return -1;
  for (t_atom_long r = 0, nr = linklist_getsize(x->references); r < nr; ++r) {
    auto *menu = static_cast<t_jmenu *>(linklist_getindex(x->references, r));
    for (t_atom_long i = 0, n = jmenu_getitemcount(menu); i < n; ++i) {
      t_jmenuitem *item = jmenu_getitem(menu, i);
      if (item->kind != JMENUITEM_SEPARATOR && item->command == x) jmenuitem_enable(item, enable);
    }
  }
  return 0;
}

t_atom_long jmenu_command_enable(t_symbol *name, t_atom_long enable) {
  return jcommand_enable(jcommand_lookup(name), enable);
}

// Goes by the command's target, so one call covers entries of many different commands. Entries
// without a command are passed over.
void jmenu_command_enableall_fortarget(t_symbol *target, t_atom_long enable) {
  struct Ctx {
    t_symbol *target;
    t_atom_long enable;
  } ctx{target, enable};
  hashtab_funall(
      g_tables.items,
      [](void *entry, void *arg) -> t_ptr_int {
        auto *c = static_cast<Ctx *>(arg);
        auto *item = reinterpret_cast<t_jmenuitem *>(static_cast<t_hashtab_entry *>(entry)->value);
        if (item && item->command && item->command->target == c->target) jmenuitem_enable(item, c->enable);
        return 0;
      },
      &ctx);
}

t_atom_long jmenu_command_settext(t_symbol *name, const char *text) {
  t_jcommand *x = jcommand_lookup(name);
  if (!x) return -1;
  for_command_entries(x, [&](t_jmenuitem *item) { jmenuitem_settext(item, text); });
  return 0;
}

t_atom_long jmenu_command_setstate(t_symbol *name, t_atom_long state) {
  t_jcommand *x = jcommand_lookup(name);
  if (!x) return -1;
  // Stored in the command as well as shown, so that entries added later start with the same state.
  x->state = state;
  for_command_entries(x, [&](t_jmenuitem *item) { jmenuitem_check(item, static_cast<t_int16>(state)); });
  return 0;
}

t_atom_long jmenu_command_invert(t_symbol *name, t_atom_long inverted) {
  t_jcommand *x = jcommand_lookup(name);
  if (!x) return -1;
  const char *text = (inverted ? x->invlabel : x->label)->s_name;
  for_command_entries(x, [&](t_jmenuitem *item) { jmenuitem_settext(item, text); });
  return 0;
}

// ---- The menu bar ----

t_jmenubar *jmenubar_new(t_symbol *name, t_atom_long count, t_atom *atoms) {
  jmenu_init();
  auto *x = static_cast<t_jmenubar *>(object_alloc(g_tables.bar_class));
  if (!x) return nullptr;
  x->name = name ? name : g_syms.empty;
  x->menus = linklist_new();
  linklist_flags(x->menus, CONTAINER_FLAG_REF);
  for (t_atom_long i = 0; i < count && atoms; ++i)
    if (atom_gettype(atoms + i) == A_SYM)
      if (t_jmenu *m = jmenu_lookup(atom_getsym(atoms + i))) jmenubar_addmenu(x, m);
  return x;
}

void jmenubar_addmenu(t_jmenubar *bar, t_jmenu *menu) {
  if (!bar || !menu) return;
  linklist_append(bar->menus, menu);
  if (menu->name != g_syms.helpmenu) {
    sysmenu_insert(menu->native, 0);
    return;
  }
  // The help menu belongs to the system, so instead of being inserted, this menu's items are
  // copied to the end of it. If there is none, or it was merged before, nothing more is done.
  t_sysmenu *help = nullptr;
  sysmenu_gethelp(&help);
  if (!help || help == menu->native) return;
  sysmenu_setreference(help, kJmenTag, reinterpret_cast<t_ptr_int>(menu));
  sysmenu_copyitems(menu->native, 1, sysmenu_itemcount(menu->native), help, sysmenu_itemcount(help));
  // Must follow the copy, which reads from the old native menu. jmenu_free recognises the help
  // menu by its id and does not dispose of it.
  menu->native = help;
}

// Without a name, the dictionary's "id" is used; without a list key, the menus are read from
// "menus_runtime". The atoms are freed once the bar is built, as jmenubar_new only looks up names
// in them.
t_jmenubar *jmenubar_fromdictionary(t_dictionary *d, t_symbol *name, t_symbol *listkey) {
  if (!d) return nullptr;
  jmenu_init();
  if (!name) name = jmenu_dictionary_getsym(d, "id", g_syms.empty, false);
  t_atom_long count = 0;
  t_atom *atoms = jmenu_dictionary_getlist(d, listkey ? listkey->s_name : "menus_runtime", false, &count);
  t_jmenubar *bar = jmenubar_new(name, count, atoms);
  if (atoms) sysmem_freeptr(atoms);
  return bar;
}

YOL_END_C
