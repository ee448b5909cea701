// What the parts of the menu model share: the tables, the interned names and the entry helpers.
#ifndef YOL_JMENU_INTERNAL_H
#define YOL_JMENU_INTERNAL_H

#include "yol/jmenu.h"

struct t_jmenu_syms {
  t_symbol *empty, *dash, *yol, *number, *index, *name, *window, *helpmenu, *updatecommand, *getassoc,
      *getptr, *owner, *apple, *preferences, *optionsdirty, *filechanged, *standin;
};

// Tables (hash tables, values not owned): menus by name, entries and commands by id, commands by
// name, toolbars by name.
struct t_jmenu_tables {
  t_hashtab *menus = nullptr;
  t_hashtab *items = nullptr;
  t_hashtab *ids = nullptr;
  t_hashtab *commands = nullptr;
  t_hashtab *toolbars = nullptr;
  t_uint32 nextid = 0;       // the last entry id given out
  t_int16 nextnative = 256;  // the next native menu id
  t_class *command_class = nullptr, *menu_class = nullptr, *bar_class = nullptr, *toolbar_class = nullptr,
          *toolbaritem_class = nullptr, *watcher_class = nullptr, *enum_class = nullptr;
};

const t_jmenu_syms &jmenu_syms();
t_jmenu_tables &jmenu_tables();

// A new table whose values are not the table's.
t_hashtab *jmenu_newtable();
// A 32-bit id as a hash-table key.
inline t_symbol *jmenu_idkey(t_uint32 id) {
  return reinterpret_cast<t_symbol *>(static_cast<t_ptr_uint>(id));
}

// The shared separator entry.
t_jmenuitem *jmenu_separator();
// A new entry record of a kind, enabled, everything else zero.
t_jmenuitem *jmenuitem_make(t_int32 kind);
// Appends an entry to a menu with its text (Part of building, generating and the bar's merge).
void jmenu_appenditem(t_jmenu *menu, t_jmenuitem *item, const char *text);
// Removes one entry: its ids leave the tables, its native item goes, and it is freed; the menu is
// renumbered.
void jmenu_removeitem(t_jmenu *menu, t_atom_long position);
// Removes every entry of a menu the same way.
void jmenu_removeall(t_jmenu *menu);
void jmenu_renumber(t_jmenu *menu);
// Detaches and empties the submenu a holder entry shows.
void jmenu_removesubmenu(t_jmenuitem *holder);
// The receiver of updatecommand: answers its long result (reporting a missing method or not).
t_atom_long jmenu_askupdate(t_object *receiver, t_symbol *message, bool report);
// The atoms of a list key of the interface file with its runtime and platform variants, converted
// (symbols, string objects as symbols; numbers dropped unless keepnumbers); a fresh array the
// caller frees with sysmem_freeptr, or null when no variant holds an array.
t_atom *jmenu_dictionary_getlist(t_dictionary *d, const char *key, bool keepnumbers, t_atom_long *count);
// A symbol key read plainly; a value of another type reads as the empty symbol when emptyifwrong,
// else as fallback. Absent: fallback.
t_symbol *jmenu_dictionary_getsym(t_dictionary *d, const char *key, t_symbol *fallback, bool emptyifwrong);
// A symbol key with its "_mac" fallback: the empty symbol when neither is there.
t_symbol *jmenu_dictionary_getsym_p(t_dictionary *d, const char *key);
// The first character of a symbol's text, 0 for none.
t_atom_long jmenu_firstchar(t_symbol *s);

void jcommand_initclass();
void jmenu_initclasses();
void jtoolbar_initclasses();
void jmenu_enum_initclasses();

#endif
