// menubar: while it is switched on, a patch's own menu bar takes the place of the application's.
// A script kept with the object adds items to the File and Edit menus and defines up to 60 further
// menus numbered from 5; choosing an item sends its number out of the outlet of its menu. It can
// also take over the standard About, New, Open, Save and Save As commands.
//
// The script is message text whose lines go to the object bound to "#X" (the newest menubar):
//   #N menubar 6 0;  #X about About My Patch;  #X file 1 Print/P;  #X menutitle 5 Tools;
//   #X item 5 1 Go;  #X end;
// An item text "(Export" is a disabled item; "Print/P" has the shortcut P.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "obj/class_internal.h"
#include "obj/selectorcall.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmenu.h"
#include "yol/ext_yolapp.h"
#include "yol/jmenu.h"

// The menu model: present when it is linked in (the program has it); without it the object reads
// and writes its script and makes no menus.
#pragma weak jcommand_new
#pragma weak jcommand_lookup
#pragma weak jcommand_setshortcut
#pragma weak jmenu_lookup
#pragma weak jmenu_new
#pragma weak jmenu_add
#pragma weak jmenu_clearcommands
#pragma weak jmenu_command_settext
#pragma weak jmenu_interface_getdictionary
#pragma weak jmenubar_fromdictionary
#pragma weak jmenubar_addmenu
#pragma weak jmenuitem_enable
#pragma weak jmenu_checkitem
#pragma weak jmenu_enableitem
#pragma weak jmenu_markitem
#pragma weak jmenu_gettargetwind
#pragma weak jmenu_getitemcount
#pragma weak jmenu_getitem

namespace {

// A slot index is the menu's number minus one, so menu 5 lives in slot 4 and menu 64 in slot 63.
// Slots 0 to 3 stand for Application, File, Edit and Window, which leaves 60 for the script's own
// menus.
constexpr int kSlots = 64;
constexpr int kFirstCustom = 4;  // slot of menu 5
// Size in bytes of the buffer in joined(). write_line() takes half of it as its limit in atoms,
// 1024.
constexpr t_atom_long kTextMax = 2048;

// One item of a menu of the script.
struct t_mbitem {
  // Stays the first member: the item table holds items as t_object pointers, and menubar_notify
  // casts them straight back.
  t_object ob;
  t_int32 slot;    // the slot of its menu
  t_int32 number;  // sent out when chosen
  t_symbol *text;  // without its marks
  t_int32 key;     // shortcut character, 0 for none
  t_uint8 enabled;
};

// Everything kept for one menu. The item list lives from init_slots to clear_menus, while the
// commands are thrown away and made again by each make_commands.
struct Slot {
  t_linklist *items;  // t_mbitem, the list's
  // Null for slots 0 and 3. File and Edit have fixed names; a custom menu gets its menuid here
  // only when its menutitle arrives.
  t_symbol *name;     // the menu's name in the menu model
  // Set from the start for the four standard slots and by menutitle for the others. Until then
  // items for the menu are refused, and building, saving and choosing skip it.
  t_uint8 initialised;
  t_outlet *out;
  t_linklist *commands;  // the commands made for the items, the list's
  t_symbol *menuid;      // names a custom menu
  t_symbol *title;       // shown in assistance
};

struct t_menubar {
  t_object ob;
  t_symbol *about;
  // A value other than 0 is the number sent out of the File outlet instead. saveasitem serves two
  // commands: with 5, Save As sends 5 and Save sends 4.
  t_int32 openitem, newitem, saveasitem;  // 0: the standard command stays
  t_int32 closeflag;
  Slot slots[kSlots];
  // Held between 4 and 64 by menubar_new. Slots from this index on have no outlet, no item list
  // and no menuid.
  t_int32 count;
  t_hashtab *itemtable;  // menu item id -> t_mbitem (not the table's)
  // Bit 1 turns overdrive off and bit 2 turns resume off while the menus are on, so 3 turns off
  // both.
  t_int32 flags;
  t_jmenubar *bar;
  // Makes switching on or off a second time do nothing.
  t_int32 active;
  // The about message sets reading and end clears it; between them the file, edit, menutitle and
  // item lines are accepted. noheader makes menubar_save leave out the #N line.
  t_uint8 scriptdone, spare, noheader, reading;
};

// Symbols compared and looked up by pointer. intern() fills them before the receiver or any
// menubar exists.
struct Syms {
  t_symbol *empty, *menubar, *X, *N, *customfile, *customedit, *customfilemenu, *customeditmenu, *windowmenu,
      *customabout, *about, *close, *menus_menubar, *itemchosen, *customnew, *customopen, *customsaveas,
      *customsave, *backtoyol, *newjpatcher, *jopen, *getassoc, *windsaveas, *windsave, *yol;
};
Syms s;

t_class *s_class = nullptr;
t_class *s_itemclass = nullptr;
t_object *s_receiver = nullptr;        // "menubar": hears the chosen items of every menubar
t_sysmenubar *s_remembered = nullptr;  // the application's bar while a menubar is on

// A weak function that is not linked in has a null address. All of them are tested together, so
// after one true answer a caller may use any of them without further checks.
bool model() {
  return jcommand_new && jcommand_lookup && jcommand_setshortcut && jmenu_lookup && jmenu_new && jmenu_add &&
         jmenu_clearcommands && jmenu_command_settext && jmenu_interface_getdictionary &&
         jmenubar_fromdictionary && jmenubar_addmenu && jmenuitem_enable && jmenu_checkitem &&
         jmenu_enableitem && jmenu_markitem && jmenu_gettargetwind && jmenu_getitemcount && jmenu_getitem;
}

// Null stands for no menu model, no name, or no menu of that name, so callers have one case to
// test.
t_jmenu *menu_named(t_symbol *name) { return model() && name ? jmenu_lookup(name) : nullptr; }

// The table's keys are symbol pointers, so the numeric id is carried as a pointer value: id 7
// becomes address 7. It is only a key and must not be read as a symbol. Storing and looking up
// both go through here, so the widening matches.
t_symbol *id_key(t_uint32 id) { return reinterpret_cast<t_symbol *>(static_cast<t_ptr_uint>(id)); }

// The atoms as one text (the script's items and titles).
std::string joined(t_atom_long argc, const t_atom *argv) {
  char buf[kTextMax] = "";
  char *text = buf;
  t_ptr_size size = sizeof buf;
  // No atoms, a null list and a failed conversion all give the empty string, so the caller can't
  // tell them apart. The text is copied into the returned string, as buf ends with the call.
  if (argc <= 0 || !argv || atom_gettext(argc, argv, &size, &text, ATOM_GETTEXT_SYM_NO_QUOTE) != 0) return "";
  return buf;
}

// ---- Items ----

t_mbitem *item_new(t_int32 slot, t_int32 number, const std::string &marked) {
  auto *it = static_cast<t_mbitem *>(object_alloc(s_itemclass));
  if (!it) return nullptr;
  std::string text = marked;
  it->enabled = 1;
  // The disabling mark goes first, so the shortcut is then looked for in what is left: "(Print/P"
  // becomes a disabled "Print" with shortcut P.
  if (!text.empty() && text[0] == '(') {
    it->enabled = 0;
    text.erase(0, 1);
  }
  it->key = 0;
  const size_t n = text.size();
  // At least one character must remain before the slash: "a/b" is "a" with shortcut b, while "/P"
  // stays a plain text. The cast is needed because isprint is undefined for negative char values.
  if (n >= 3 && text[n - 2] == '/' && std::isprint(static_cast<unsigned char>(text[n - 1]))) {
    it->key = static_cast<unsigned char>(text[n - 1]);
    // Cuts the slash and the key: "Print/P" has 7 characters, the slash is at index 5, and 5
    // characters stay.
    text.resize(n - 2);
  }
  it->slot = slot;
  it->number = number;
  it->text = gensym(text.c_str());
  return it;
}

// The item's text with its marks put back.
std::string marked_text(const t_mbitem *it) {
  // The reverse of item_new, which is what lets a saved script read back as the same items: a
  // disabled "Export" with key E gives "(Export/E".
  std::string text = it->enabled ? "" : "(";
  text += it->text->s_name;
  if (it->key) {
    text += '/';
    text += static_cast<char>(it->key);
  }
  return text;
}

// ---- Slots ----

void init_slots(t_menubar *x) {
  static const char *const kTitles[kFirstCustom] = {"Application", "File", "Edit", "Window"};
  for (int i = 0; i < kSlots; ++i) {
    Slot &sl = x->slots[i];
    sl.items = nullptr;
    sl.name = nullptr;
    sl.initialised = 0;
    sl.commands = nullptr;
    sl.title = i < kFirstCustom ? gensym(kTitles[i]) : nullptr;
    // Application and Window count as ready but have neither items nor a name, since the script
    // adds nothing to them.
    if (i == 0 || i == 3) sl.initialised = 1;
    if (i == 1 || i == 2) {
      sl.initialised = 1;
      sl.name = i == 1 ? s.customfile : s.customedit;
    }
    // Depends on count being set beforehand. With a count of 6, lists are made for slots 1, 2, 4
    // and 5; append_item drops items for a slot without a list.
    if ((i == 1 || i == 2 || i >= kFirstCustom) && i < x->count) sl.items = linklist_new();
  }
}

// Takes the commands made for the slot's items out of the menu and frees them.
void drop_commands(Slot &sl, t_jmenu *menu) {
  if (!sl.commands) return;
  // The commands leave the menu before they are freed, or its entries would point at freed
  // commands. With no menu there is nothing to detach from and they are just freed.
  if (menu)
    for (t_atom_long i = 0, n = linklist_getsize(sl.commands); i < n; ++i)
      jmenu_clearcommands(menu, static_cast<t_jcommand *>(linklist_getindex(sl.commands, i)));
  object_free(sl.commands);
  sl.commands = nullptr;
}

// A command for each item of the slot, in the menu, each under a name of its own aimed at the
// shared receiver.
void make_commands(t_menubar *x, Slot &sl, t_jmenu *menu) {
  // Removing the earlier commands first keeps a repeated build from listing each item twice.
  drop_commands(sl, menu);
  if (!menu || !sl.items) return;
  sl.commands = linklist_new();
  for (t_atom_long i = 0, n = linklist_getsize(sl.items); i < n; ++i) {
    auto *it = static_cast<t_mbitem *>(linklist_getindex(sl.items, i));
    // The target is the symbol "menubar", to which make_receiver binds the shared receiver. The
    // unique name keeps equal item texts in different menus or menubars apart.
    t_jcommand *c = jcommand_new(symbol_unique(), it->text, s.menubar, s.empty, s.empty, s.empty, s.empty,
                                 s.empty, 0, 0, nullptr, nullptr, nullptr, nullptr, s.empty, 0, nullptr);
    if (!c) continue;
    if (it->key) {
      const char key[2] = {static_cast<char>(it->key), 0};
      jcommand_setshortcut(c, key);
    }
    t_jmenuitem *entry = jmenu_add(menu, c);
    // Appended even when the menu gave no entry, so that the list still owns the command and frees
    // it later.
    linklist_append(sl.commands, c);
    if (!entry) continue;
    if (!it->enabled) jmenuitem_enable(entry, 0);
    // This is how a choice finds its way back: the menu reports the entry's id, and menubar_notify
    // looks the item up by it. The table must therefore be in place before this runs.
    hashtab_store(x->itemtable, id_key(entry->id), &it->ob);
  }
}

void clear_menus(t_menubar *x) {
  for (int i = 0; i < kSlots; ++i) {
    Slot &sl = x->slots[i];
    // The commands go while their menu still exists; only then is a custom menu itself freed.
    if (sl.initialised) drop_commands(sl, menu_named(sl.name));
    // Only custom menus belong to this object. The menus named customfile and customedit are left
    // standing, merely emptied of its commands.
    if (i >= kFirstCustom && sl.name)
      if (t_jmenu *m = menu_named(sl.name)) object_free(m);
    if (i >= kFirstCustom) sl.name = nullptr;
    if (sl.items) object_free(sl.items);
    sl.items = nullptr;
    sl.initialised = 0;
  }
  if (x->itemtable) object_free(x->itemtable);
  x->itemtable = nullptr;
}

t_hashtab *new_itemtable() {
  t_hashtab *t = hashtab_new(0);
  // The table only refers to items. Without this flag, freeing it would also free items that the
  // slots' lists own.
  if (t) hashtab_flags(t, CONTAINER_FLAG_REF);
  return t;
}

// ---- Building the bar ----

void enable_command_in(t_jmenu *menu, t_symbol *name, t_atom_long enable) {
  // Calls the model without a check of its own, so the caller must have had a true answer from
  // model().
  t_jcommand *c = jcommand_lookup(name);
  if (!menu || !c) return;
  for (t_atom_long i = 0, n = jmenu_getitemcount(menu); i < n; ++i) {
    t_jmenuitem *entry = jmenu_getitem(menu, i);
    // An entry is matched by its command pointer, and every entry that carries the command is
    // changed, not just the first.
    if (entry->kind == JMENUITEM_COMMAND && entry->command == c) jmenuitem_enable(entry, enable);
  }
}

void build(t_menubar *x) {
  // Without the menu model nothing is built, yet switch_on still marks the object active, so
  // switching off works as usual.
  if (!model()) return;
  // An empty about text falls back to the label of the standard about command.
  if (x->about && x->about != s.empty) {
    jmenu_command_settext(s.customabout, x->about->s_name);
  } else if (t_jcommand *about = jcommand_lookup(s.about)) {
    jmenu_command_settext(s.customabout, about->label->s_name);
  }
  if (x->bar) object_free(x->bar);
  x->bar = nullptr;
  t_object *bar = nullptr;
  // The bar is made anew from the "menubar" entry of the interface dictionary at each build. If
  // that is missing, bar stays null; the commands are still made but no menu is added to a bar.
  if (t_dictionary *d = jmenu_interface_getdictionary())
    if (dictionary_getdictionary(d, s.menubar, &bar) == YOL_ERR_NONE && bar)
      x->bar =
          jmenubar_fromdictionary(reinterpret_cast<t_dictionary *>(bar), symbol_unique(), s.menus_menubar);
  // A fresh table, since entries made by this build have new ids. It has to come before the first
  // make_commands, which fills it.
  if (x->itemtable) object_free(x->itemtable);
  x->itemtable = new_itemtable();
  enable_command_in(jmenu_lookup(s.customfilemenu), s.close, x->closeflag);
  make_commands(x, x->slots[1], jmenu_lookup(s.customfile));
  if (jmenu_lookup(s.customeditmenu)) {
    // Each flag bit switches its setting off: flags 1 gives overdrive 0 and resume 1. switch_off
    // puts both back to 1.
    g_yol_enableoverdrive = (x->flags & 1) ? 0 : 1;
    g_yol_enableresume = (x->flags & 2) ? 0 : 1;
  }
  make_commands(x, x->slots[2], jmenu_lookup(s.customedit));
  // Custom menus join the bar in number order, and the Window menu follows after the loop so that
  // it stands last.
  for (int i = kFirstCustom; i < kSlots; ++i) {
    Slot &sl = x->slots[i];
    if (!sl.initialised) continue;
    t_jmenu *menu = jmenu_lookup(sl.name);
    make_commands(x, sl, menu);
    if (x->bar && menu) jmenubar_addmenu(x->bar, menu);
  }
  if (x->bar)
    if (t_jmenu *window = jmenu_lookup(s.windowmenu)) jmenubar_addmenu(x->bar, window);
}

// ---- On and off ----

void switch_on(t_menubar *x) {
  if (x->active) return;
  // One remembered bar: the application's own, kept while any menubar is on.
  if (!s_remembered) s_remembered = sysmenu_getbar();
  sysmenu_clearbar();
  build(x);
  sysmenu_drawbar();
  x->active = 1;
  // From here on the receiver's notifications reach menubar_notify; a menubar that is off hears no
  // choices.
  object_attach_byptr(x, s_receiver);
}

void switch_off(t_menubar *x) {
  if (!x->active) return;
  // Detached first, so that no choice is answered while the bar is being taken down.
  object_detach_byptr(x, s_receiver);
  x->active = 0;
  if (!s_remembered) return;
  g_yol_enableoverdrive = 1;
  g_yol_enableresume = 1;
  sysmenu_clearbar();
  // The remembered bar is destroyed only after it has been set and drawn, and the pointer is
  // cleared so that the next switch_on remembers a bar afresh.
  sysmenu_setbar(s_remembered);
  sysmenu_drawbar();
  sysmenu_destroybar(s_remembered);
  s_remembered = nullptr;
}

void *deferred_on(t_menubar *x, t_symbol *, short, t_atom *) {
  switch_on(x);
  return nullptr;
}

void *deferred_off(t_menubar *x, t_symbol *, short, t_atom *) {
  switch_off(x);
  return nullptr;
}

// ---- Messages ----

void *menubar_int(t_menubar *x, t_atom_long n) {
  // The change is queued, not made here, so active can still hold its old value when this returns.
  // menubar_stop and menubar_free call switch_off directly because they can't wait for the queue.
  defer_low(x, yol_method(n ? deferred_on : deferred_off), nullptr, 0, nullptr);
  return nullptr;
}

void *menubar_about(t_menubar *x, t_symbol *sel, t_atom_long argc, t_atom *argv) {
  // Opens the script, and does so even when the arguments are bad, so that a faulty about line
  // doesn't cause all the lines after it to be refused.
  x->reading = 1;
  if (argc < 1 || !argv) {
    object_error(&x->ob, "%s: bad or missing arguments", sel->s_name);
    return nullptr;
  }
  x->about = gensym(joined(argc, argv).c_str());
  return nullptr;
}

void *menubar_open(t_menubar *x, t_atom_long n) {
  x->openitem = n;
  return nullptr;
}
void *menubar_newitem(t_menubar *x, t_atom_long n) {
  x->newitem = n;
  return nullptr;
}
void *menubar_saveas(t_menubar *x, t_atom_long n) {
  x->saveasitem = n;
  return nullptr;
}
void *menubar_closeitem(t_menubar *x) {
  x->closeflag = 1;
  return nullptr;
}

bool reading(t_menubar *x, t_symbol *sel) {
  // The gate for file, edit, menutitle and item. The other settings, such as open and saveas, can
  // be changed at any time.
  if (x->reading) return true;
  object_error(&x->ob, "%s: not reading a script", sel->s_name);
  return false;
}

void *bad_arguments(t_menubar *x, t_symbol *sel) {
  object_error(&x->ob, "%s: bad or missing arguments", sel->s_name);
  return nullptr;
}

void append_item(Slot &sl, t_int32 slot, t_int32 number, t_atom_long argc, t_atom *argv) {
  // Slots without a list drop the item silently. Otherwise the list takes ownership of the new
  // item.
  if (!sl.items) return;
  if (t_mbitem *it = item_new(slot, number, joined(argc, argv))) linklist_append(sl.items, it);
}

// "file" and "edit": item number, text.
void *menubar_fileedit(t_menubar *x, t_symbol *sel, t_atom_long argc, t_atom *argv) {
  if (!reading(x, sel)) return nullptr;
  if (argc < 2 || !argv || atom_gettype(argv) != A_LONG) return bad_arguments(x, sel);
  // Both messages share this handler, so the selector alone decides the slot. For "file 1 Print/P"
  // the item goes to slot 1 with number 1 and the rest as its text.
  const t_int32 slot = sel == gensym("file") ? 1 : 2;
  append_item(x->slots[slot], slot, atom_getlong(argv), argc - 1, argv + 1);
  return nullptr;
}

// "menutitle": menu number (5 to the count), title.
void *menubar_menutitle(t_menubar *x, t_symbol *sel, t_atom_long argc, t_atom *argv) {
  if (!reading(x, sel)) return nullptr;
  if (argc < 2 || !argv || atom_gettype(argv) != A_LONG) return bad_arguments(x, sel);
  const t_atom_long k = atom_getlong(argv);
  // Numbers 1 to 4 are the standard menus and can't be titled. With a count of 6, only 5 and 6
  // pass both tests.
  if (k < kFirstCustom + 1) {
    object_error(&x->ob, "menutitle: index must be >= 5 (was %ld)", static_cast<long>(k));
    return nullptr;
  }
  if (k > x->count) {
    object_error(&x->ob, "menutitle: index must be <= %ld (was %ld)", static_cast<long>(x->count),
                 static_cast<long>(k));
    return nullptr;
  }
  Slot &sl = x->slots[k - 1];
  sl.title = gensym(joined(argc - 1, argv + 1).c_str());
  // Title and state are stored whether or not there is a menu model, so the script can still be
  // saved without one.
  sl.initialised = 1;
  sl.name = sl.menuid;
  if (model()) {
    // A second menutitle for the same number replaces the menu, and the old one must go first
    // because both use the same name. The slot's items are kept.
    if (t_jmenu *old = jmenu_lookup(sl.menuid)) object_free(old);
    jmenu_new(sl.menuid, sl.title, s.empty, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr);
  }
  return nullptr;
}

// "item": menu number, item number, text.
void *menubar_item(t_menubar *x, t_symbol *sel, t_atom_long argc, t_atom *argv) {
  if (!reading(x, sel)) return nullptr;
  if (argc < 3 || !argv || (atom_gettype(argv) != A_LONG && atom_gettype(argv + 1) != A_LONG))
    return bad_arguments(x, sel);
  const t_atom_long k = atom_getlong(argv);
  if (k < kFirstCustom + 1 || k > x->count) {
    object_error(&x->ob, "item: %ld illegal as item number", static_cast<long>(k));
    return nullptr;
  }
  Slot &sl = x->slots[k - 1];
  // A menu's menutitle must come before its items.
  if (!sl.initialised) {
    object_error(&x->ob, "item: menu %ld not initialized with menutitle message", static_cast<long>(k));
    return nullptr;
  }
  // The item stores the slot, not the menu number: "item 5 1 Go" is kept with slot 4, number 1 and
  // text "Go".
  append_item(sl, static_cast<t_int32>(k - 1), atom_getlong(argv + 1), argc - 2, argv + 2);
  return nullptr;
}

void *menubar_end(t_menubar *x) {
  if (x->reading) x->scriptdone = 1;
  // A menubar made since may have taken over "#X", so the binding is cleared only if it still
  // points here.
  if (s.X->s_thing == &x->ob) s.X->s_thing = nullptr;
  x->reading = 0;
  return nullptr;
}

// The menu that checkitem, markitem and enableitem address: 1 File, 2 Edit, 5 ... count a custom
// menu.
t_jmenu *addressed(t_menubar *x, t_atom_long number) {
  // Here File and Edit are 1 and 2, equal to their slots, while a custom menu's slot is its number
  // minus one. Numbers 3 and 4, those above count and untitled menus give null, and the callers
  // then do nothing.
  if (number == 1) return menu_named(s.customfile);
  if (number == 2) return menu_named(s.customedit);
  if (number > kFirstCustom && number <= x->count && x->slots[number - 1].initialised)
    return menu_named(x->slots[number - 1].name);
  return nullptr;
}

void *menubar_checkitem(t_menubar *x, t_atom_long menu, t_atom_long item, t_atom_long state) {
  if (t_jmenu *m = addressed(x, menu)) jmenu_checkitem(m, item, state);
  return nullptr;
}
void *menubar_markitem(t_menubar *x, t_atom_long menu, t_atom_long item, t_atom_long state) {
  if (t_jmenu *m = addressed(x, menu)) jmenu_markitem(m, item, state);
  return nullptr;
}
void *menubar_enableitem(t_menubar *x, t_atom_long menu, t_atom_long item, t_atom_long state) {
  if (t_jmenu *m = addressed(x, menu)) jmenu_enableitem(m, item, state);
  return nullptr;
}

// ---- The script written back ----

void write_line(t_binbuf *b, const char *selector, std::initializer_list<t_atom_long> numbers,
                const std::string &text) {
  t_atom av[kTextMax / 2];
  t_atom_long n = 0;
  atom_setsym(av + n++, s.X);
  atom_setsym(av + n++, gensym(selector));
  for (t_atom_long v : numbers) atom_setlong(av + n++, v);
  if (!text.empty()) {
    // count goes in as the room left and comes back as the number of atoms made. After "#X",
    // "item" and two numbers, n is 4 and 1020 atoms remain.
    short count = static_cast<short>(sizeof av / sizeof av[0] - n);
    text_toatoms(text.c_str(), &count, av + n);
    n += count;
  }
  binbuf_insert(b, nullptr, n, av);
}

void *menubar_save(t_menubar *x, t_binbuf *b) {
  if (!b) return nullptr;
  // The lines are in the order they must be replayed: the header makes the object and binds "#X"
  // to it, about opens the reading, each menutitle precedes its items, and end closes the script.
  if (!x->noheader) {
    t_atom av[4];
    atom_setsym(av, s.N);
    atom_setsym(av + 1, s.menubar);
    atom_setlong(av + 2, x->count);
    atom_setlong(av + 3, x->flags);
    binbuf_insert(b, nullptr, 4, av);
  }
  // Written even when the text is empty, since the lines below are refused on reading unless an
  // about line came first.
  write_line(b, "about", {}, x->about ? x->about->s_name : "");
  // Settings of 0 are left out because a new object starts with them at 0.
  if (x->openitem) write_line(b, "open", {x->openitem}, "");
  if (x->newitem) write_line(b, "newitem", {x->newitem}, "");
  if (x->saveasitem) write_line(b, "saveas", {x->saveasitem}, "");
  if (x->closeflag) write_line(b, "closeitem", {}, "");
  for (int slot = 1; slot <= 2; ++slot) {
    const Slot &sl = x->slots[slot];
    for (t_atom_long i = 0, n = sl.items ? linklist_getsize(sl.items) : 0; i < n; ++i) {
      auto *it = static_cast<t_mbitem *>(linklist_getindex(sl.items, i));
      write_line(b, slot == 1 ? "file" : "edit", {it->number}, marked_text(it));
    }
  }
  for (t_atom_long k = kFirstCustom + 1; k <= x->count; ++k) {
    const Slot &sl = x->slots[k - 1];
    // Untitled menus leave a gap in the numbers: with a count of 6 and only menu 6 titled, the
    // script goes straight to "menutitle 6".
    if (!sl.initialised || !sl.title) continue;
    write_line(b, "menutitle", {k}, sl.title->s_name);
    for (t_atom_long i = 0, n = sl.items ? linklist_getsize(sl.items) : 0; i < n; ++i) {
      auto *it = static_cast<t_mbitem *>(linklist_getindex(sl.items, i));
      write_line(b, "item", {k, it->number}, marked_text(it));
    }
  }
  write_line(b, "end", {}, "");
  return nullptr;
}

// ---- What the shared receiver announces ----

void send_file(t_menubar *x, t_atom_long n) {
  if (x->slots[1].out) outlet_int(x->slots[1].out, n);
}

void to_yol(t_symbol *message) {
  // The message is dropped if nothing is bound to "yol".
  if (t_object *yol = s.yol->s_thing) typedmess(yol, message, 0, nullptr);
}

// The patcher of the window the command was chosen for hears the message.
void to_front_patcher(t_symbol *message) {
  // Tests just the one function it uses, so a missing menu model, no target window and a window
  // without an associated patcher all end quietly.
  t_object *window = jmenu_gettargetwind ? jmenu_gettargetwind() : nullptr;
  if (!window) return;
  method getassoc = zgetfn(window, s.getassoc);
  auto *patcher =
      getassoc ? static_cast<t_object *>(selector_call<void *(*)(t_object *)>(getassoc, window)) : nullptr;
  if (patcher) object_method(patcher, message);
}

void *menubar_notify(t_menubar *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // Notifications from any other sender are ignored.
  if (sender != s_receiver) return nullptr;
  if (msg == s.itemchosen) {
    t_object *found = nullptr;
    // The id travels in the data pointer itself. Narrowing it to 32 bits gives the same key that
    // make_commands stored.
    const auto id = static_cast<t_uint32>(reinterpret_cast<t_ptr_int>(data));
    // Every attached menubar hears every choice, and its own table settles whether the item is one
    // of its own; the others stop here. For "item 5 1 Go" the lookup yields slot 4, and the fifth
    // outlet sends 1.
    if (!x->itemtable || hashtab_lookup(x->itemtable, id_key(id), &found) != YOL_ERR_NONE || !found)
      return nullptr;
    auto *it = reinterpret_cast<t_mbitem *>(found);
    if (it->slot >= 0 && it->slot < kSlots && x->slots[it->slot].initialised && x->slots[it->slot].out)
      outlet_int(x->slots[it->slot].out, it->number);
  } else if (msg == s.customabout) {
    if (x->slots[0].out) outlet_int(x->slots[0].out, 1);
  } else if (msg == s.customnew) {
    // The same pattern holds for New, Open, Save As and Save: a number set by the script goes out
    // of the File outlet, and 0 passes the standard command on.
    if (x->newitem)
      send_file(x, x->newitem);
    else
      to_yol(s.newjpatcher);
  } else if (msg == s.customopen) {
    if (x->openitem)
      send_file(x, x->openitem);
    else
      to_yol(s.jopen);
  } else if (msg == s.customsaveas) {
    if (x->saveasitem)
      send_file(x, x->saveasitem);
    else
      to_front_patcher(s.windsaveas);
  } else if (msg == s.customsave) {
    // Save is taken over together with Save As and sends one less: after "saveas 5" it sends 4.
    if (x->saveasitem)
      send_file(x, x->saveasitem - 1);
    else
      to_front_patcher(s.windsave);
  } else if (msg == s.backtoyol) {
    // Queued because switch_off takes down the menus and detaches from the receiver, which is
    // still in the middle of its notification here.
    defer_low(x, yol_method(deferred_off), nullptr, 0, nullptr);
  }
  return nullptr;
}

void *menubar_stop(t_menubar *x) {
  switch_off(x);
  return nullptr;
}

void menubar_assist(t_menubar *x, void *, t_atom_long msg, t_atom_long index, char *dst) {
  // 1 asks about the inlet and 2 about an outlet, whose index is also the slot. Slots without a
  // title show the menu number, so index 4 reads "Menu 5".
  if (msg == 1) {
    std::snprintf(dst, ASSIST_STRING_MAX, "1 Enables Menus, 0 Disables Menus");
  } else if (msg == 2 && index >= 0 && index < kSlots) {
    if (t_symbol *title = x->slots[index].title)
      std::snprintf(dst, ASSIST_STRING_MAX, "%s Menu Item Index Chosen", title->s_name);
    else
      std::snprintf(dst, ASSIST_STRING_MAX, "Menu %ld Item Index Chosen", static_cast<long>(index + 1));
  }
}

// ---- Creation ----

void *menubar_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<t_menubar *>(object_alloc(s_class));
  if (!x) return nullptr;
  t_atom_long count = argc > 0 && argv ? atom_getlong(argv) : kFirstCustom;
  // Out-of-range counts are adjusted, not refused: 2 becomes 4 and 100 becomes 64. File and Edit
  // therefore have their outlets whatever the argument.
  if (count < kFirstCustom) count = kFirstCustom;
  if (count > kSlots) count = kSlots;
  x->count = static_cast<t_int32>(count);
  x->flags = argc > 1 && argv ? atom_getlong(argv + 1) : 0;
  // Outlets are made from the highest slot down, so that slot 0 is made last and outlet index and
  // slot agree, as menubar_assist expects.
  for (int i = kSlots - 1; i >= 0; --i) {
    x->slots[i].out = i < x->count ? static_cast<t_outlet *>(intout(x)) : nullptr;
    x->slots[i].menuid = i < x->count ? symbol_unique() : nullptr;
  }
  x->about = gensym("About Yol");
  x->closeflag = 1;
  x->openitem = x->newitem = x->saveasitem = 0;
  x->scriptdone = x->spare = x->noheader = x->reading = 0;
  x->active = 0;
  x->bar = nullptr;
  // Needs count, which decides which slots get a list.
  init_slots(x);
  x->itemtable = new_itemtable();
  s.X->s_thing = &x->ob;  // the script lines that follow reach it
  return x;
}

void menubar_free(t_menubar *x) {
  // The application's bar is put back while this object's menus still exist; the menus go next and
  // the bar that held them last.
  switch_off(x);
  clear_menus(x);
  if (x->bar) object_free(x->bar);
  x->bar = nullptr;
  // Keeps later "#X" lines from reaching a freed object.
  if (s.X->s_thing == &x->ob) s.X->s_thing = nullptr;
}

// ---- The shared receiver ----

void *receiver_anything(t_object *r, t_symbol *, t_atom_long argc, t_atom *argv) {
  // A chosen command arrives with its entry id as the first argument, which is passed on to every
  // attached menubar as the notification's data.
  if (argc >= 1 && argv)
    object_notify(r, s.itemchosen, reinterpret_cast<void *>(static_cast<t_ptr_int>(atom_getlong(argv))));
  return nullptr;
}

void *receiver_announce(t_object *r, t_symbol *sel, t_atom_long argc, t_atom *) {
  // The selector itself becomes the notification, so menubar_notify can compare it with the same
  // symbols. A message without arguments announces nothing.
  if (argc >= 1) object_notify(r, sel, nullptr);
  return nullptr;
}

void make_receiver() {
  t_class *c = class_new("mbreceiver", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(c, yol_method(receiver_anything), "anything", A_GIMME, 0);
  for (t_symbol *sel : {s.customabout, s.customnew, s.customopen, gensym("customclose"), s.customsaveas,
                        s.customsave, s.backtoyol})
    class_addmethod(c, yol_method(receiver_announce), sel->s_name, A_GIMME, 0);
  class_register(CLASS_NOBOX, c);
  s_receiver = static_cast<t_object *>(object_alloc(c));
  object_register(CLASS_NOBOX, symbol_unique(), s_receiver);
  // Commands name their target by this symbol, so the binding is what brings the choices of all
  // menubars to the one receiver.
  s.menubar->s_thing = s_receiver;
}

void intern() {
  s.empty = gensym("");
  s.menubar = gensym("menubar");
  s.X = gensym("#X");
  s.N = gensym("#N");
  s.customfile = gensym("customfile");
  s.customedit = gensym("customedit");
  s.customfilemenu = gensym("customfilemenu");
  s.customeditmenu = gensym("customeditmenu");
  s.windowmenu = gensym("windowmenu");
  s.customabout = gensym("customabout");
  s.about = gensym("about");
  s.close = gensym("close");
  s.menus_menubar = gensym("menus_menubar");
  s.itemchosen = gensym("itemchosen");
  s.customnew = gensym("customnew");
  s.customopen = gensym("customopen");
  s.customsaveas = gensym("customsaveas");
  s.customsave = gensym("customsave");
  s.backtoyol = gensym("backtoyol");
  s.newjpatcher = gensym("newjpatcher");
  s.jopen = gensym("jopen");
  s.getassoc = gensym("getassoc");
  s.windsaveas = gensym("windsaveas");
  s.windsave = gensym("windsave");
  s.yol = gensym("yol");
}

}  // namespace

YOL_BEGIN_C

void menubar_initclass(void) {
  // s_class is set at the very end, so it also tells that everything below has been done, and a
  // second call changes nothing.
  if (s_class) return;
  // The symbols come first because make_receiver uses them for its method names and its binding.
  // The item class and the receiver must both exist before the first menubar is made.
  intern();
  s_itemclass = class_new("mbitem", nullptr, nullptr, sizeof(t_mbitem), nullptr, 0);
  class_register(CLASS_NOBOX, s_itemclass);
  make_receiver();
  t_class *c = class_new("menubar", yol_method(menubar_new), yol_method(menubar_free), sizeof(t_menubar),
                         nullptr, A_GIMME, 0);
  class_addmethod(c, yol_method(menubar_int), "int", A_LONG, 0);
  class_addmethod(c, yol_method(menubar_about), "about", A_GIMME, 0);
  // An alternative name for about; it opens the script in the same way, and menubar_save writes it
  // back as "about".
  class_addmethod(c, yol_method(menubar_about), "apple", A_GIMME, 0);
  class_addmethod(c, yol_method(menubar_open), "open", A_LONG, 0);
  class_addmethod(c, yol_method(menubar_newitem), "newitem", A_LONG, 0);
  class_addmethod(c, yol_method(menubar_saveas), "saveas", A_LONG, 0);
  class_addmethod(c, yol_method(menubar_closeitem), "closeitem", 0);
  class_addmethod(c, yol_method(menubar_fileedit), "file", A_GIMME, 0);
  class_addmethod(c, yol_method(menubar_fileedit), "edit", A_GIMME, 0);
  class_addmethod(c, yol_method(menubar_menutitle), "menutitle", A_GIMME, 0);
  class_addmethod(c, yol_method(menubar_item), "item", A_GIMME, 0);
  class_addmethod(c, yol_method(menubar_checkitem), "checkitem", A_LONG, A_LONG, A_LONG, 0);
  class_addmethod(c, yol_method(menubar_markitem), "markitem", A_LONG, A_LONG, A_LONG, 0);
  class_addmethod(c, yol_method(menubar_enableitem), "enableitem", A_LONG, A_LONG, A_LONG, 0);
  class_addmethod(c, yol_method(menubar_end), "end", 0);
  class_addmethod(c, yol_method(menubar_save), "save", A_CANT, 0);
  class_addmethod(c, yol_method(menubar_stop), "stop", A_CANT, 0);
  class_addmethod(c, yol_method(menubar_notify), "notify", A_CANT, 0);
  class_addmethod(c, yol_method(menubar_assist), "assist", A_CANT, 0);
  class_register(CLASS_BOX, c);
  s_class = c;
}

YOL_END_C
