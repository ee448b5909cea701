// Menus, commands and toolbars: the definitions built from the interface file, their entries in the
// native menus, generated entries, folder listings and watchers, and the dispatch of a chosen
// command id to its receiver.
//
//   jmenu_init();
//   jmenu_interface_fromfile("yolinterface.json", folder);   // commands, menus, the bar, toolbars
//   jmenu_command_setstate(gensym("overdrive"), 1);           // checks every entry of a command
//   jmenu_process(id, window);                                // a chosen entry runs its command
//
// A command names its receiver by a symbol ("window", "owner" or the name of a bound object) and is
// sent its message as a typed call. Every menu entry of a command gets an id of its own, never
// reused. Main thread only.
#ifndef YOL_JMENU_H
#define YOL_JMENU_H

#include "yol/ext_dictionary.h"
#include "yol/ext_sysmenu.h"

YOL_BEGIN_C

enum {
  JCOMMAND_TOGGLE = 1,         // a toggle: its entries send the new on/off value
  JCOMMAND_NOTDIRTY = 2,       // a toggle that does not mark the options as changed
  JCOMMAND_SUBMENU = 8,        // generated entries go into a submenu of their own
  JCOMMAND_CHECKED = 16,       // checked at creation
  JCOMMAND_POPSUPMENU = 64,    // its toolbar button opens a menu: the button's caption goes at a click
  JMENU_GENERATED = 1,         // a menu's flag: a generated submenu
  JMENUITEM_COMMAND = 1,       // kinds of entries
  JMENUITEM_SUBMENU = 2,
  JMENUITEM_SEPARATOR = 3,
  JMENU_LABELSIZE = 512,      // labels and names of generated entries
  JMENU_ENUM_SUBFOLDERS = 1,  // flags of folder listings
  JMENU_ENUM_STRIPSUFFIX = 2,
  JMENU_ENUM_ELLIPSIS = 4
};

// A keyboard shortcut as parsed from its text.
typedef struct _jshortcut {
  t_int32 key;        // character code; 9 for a delete shortcut
  t_int16 set;        // 1 when there is a shortcut
  t_int16 modifiers;  // 1 shift, 2 option, 4 control; the command key is implied
  t_int16 glyph;      // key glyph shown instead of the key; 23 for delete
} t_jshortcut;

typedef struct _jmenu t_jmenu;

// A command (class "command"): what a menu entry or toolbar button does and shows.
typedef struct _jcommand {
  t_object ob;
  void *obex;         // extension record: the command's own attributes
  t_symbol *message;  // its name and the selector sent
  t_symbol *label;
  t_symbol *target;  // "window", "owner" or the name of a bound object
  t_symbol *invmsg;  // sent instead while an entry shows invlabel
  t_symbol *invlabel;
  t_symbol *enummsg;  // not empty: an enumerated command
  t_symbol *enumtarget;
  t_symbol *icon;  // toolbar images and captions, or null
  t_symbol *downicon;
  t_symbol *downcaption;
  t_symbol *caption;
  t_symbol *cluename;  // key of its help text; empty: the message
  t_int32 flags;       // JCOMMAND_ bits
  t_jshortcut shortcut;
  t_int32 state;  // check state
  t_int8 navkey;
  t_uint32 id;             // the id of its latest entry, or its fixed id
  t_linklist *references;  // the menus holding its entries, each once
} t_jcommand;

// A menu definition (class "menu").
struct _jmenu {
  t_object ob;
  t_symbol *name;
  t_symbol *label;
  t_symbol *enabler;  // the command enabling the submenu entries that show this menu
  t_symbol *icon;
  t_symbol *downicon;
  t_symbol *downcaption;
  t_symbol *caption;
  t_symbol *defaultcommand;  // a toolbar button naming the menu shows this command; null: none yet
  t_int8 navkey;
  t_linklist *items;  // t_jmenuitem entries in native order
  t_int32 flags;      // JMENU_GENERATED
  t_sysmenu *native;
  t_int32 apppos;  // application-menu position: always 0 here, there is no application menu
};

// One entry of a menu (a plain record; all separators are one shared entry).
typedef struct _jmenuitem {
  t_int32 kind;         // JMENUITEM_
  t_jmenu *menu;        // the menu holding it
  t_jmenu *submenu;     // the menu a submenu entry (or a holder of generated entries) shows
  t_jcommand *command;  // a command entry's command; a submenu entry's enabler or generator
  t_uint32 id;          // a command entry's id (0 for submenu entries and holders)
  t_int32 enabled;
  t_jshortcut shortcut;
  t_int16 index;       // 1-based position of the native item
  t_int16 retitled;    // 1 once its text was changed
  t_int32 persistent;  // 1: a clear of its command leaves it (holders and placeholders)
  t_ptr_int datum;     // the generating code's value (the window list keeps its window here)
} t_jmenuitem;

typedef struct _jmenubar {
  t_object ob;
  t_symbol *name;
  t_linklist *menus;  // in bar order; the menus are not the bar's
} t_jmenubar;

typedef struct _jtoolbaritem {
  t_object ob;
  t_symbol *name;
  t_jcommand *command;  // the command named, or the default command of the menu named
  t_jmenu *menu;        // the menu named, when no command has the name
} t_jtoolbaritem;

typedef struct _jtoolbar {
  t_object ob;
  t_symbol *name;
  t_linklist *items;  // owned t_jtoolbaritem objects
} t_jtoolbar;

// The file behind a generated entry of a folder listing (class "jenum").
typedef struct _jenum {
  t_object ob;
  t_symbol *name;
  t_int16 path;
  t_fourcc type;
  t_ptr_int datum;
} t_jenum;

// ---- Start-up ----

void jmenu_init(void);  // the classes and tables, once

// ---- Commands ----

t_jcommand *jcommand_new(t_symbol *message, t_symbol *label, t_symbol *target, t_symbol *enumtarget,
                         t_symbol *enummsg, t_symbol *invmsg, t_symbol *invlabel, t_symbol *shortcut,
                         t_atom_long flags, t_atom_long navkey, t_symbol *icon, t_symbol *downicon,
                         t_symbol *caption, t_symbol *downcaption, t_symbol *cluename, t_atom_long attrcount,
                         t_atom *attrs);
t_jcommand *jcommand_fromdictionary(t_dictionary *d);
t_jcommand *jcommand_lookup(t_symbol *name);
t_jcommand *jcommand_fromid(t_uint32 id);
void jmenu_command_setid(t_symbol *name, t_uint32 id);
void jcommand_setshortcut(t_jcommand *x, const char *text);
void jcommand_parseshortcut(t_jshortcut *shortcut, const char *text);
// The enable answer: 0 disable, -1 leave unchanged, anything else enable.
t_atom_long jcommand_getenable(t_jcommand *x, t_object *owner);
t_atom_long jmenu_command_getstate(t_symbol *name, t_int16 *state);
void jcommand_showclue(t_jcommand *x, const char *text);
void jmenu_showcmdclue(t_uint32 id);
void jcommand_addreference(t_jcommand *x, t_jmenu *menu);
void jcommand_deletereference(t_jcommand *x, t_jmenu *menu);

// ---- Menus and entries ----

t_jmenu *jmenu_new(t_symbol *name, t_symbol *label, t_symbol *enabler, t_symbol *icon, t_symbol *downicon,
                   t_symbol *caption, t_symbol *downcaption, t_symbol *defaultcommand, t_atom_long navkey,
                   t_atom_long count, t_atom *atoms);
t_jmenu *jmenu_fromdictionary(t_dictionary *d);
t_jmenu *jmenu_lookup(t_symbol *name);
t_jmenuitem *jmenu_add(t_jmenu *menu, t_jcommand *command);  // null for an enumerated command
t_jmenuitem *jmenu_addsubmenu(t_jmenu *menu, t_jmenu *submenu, t_jcommand *command);
void jmenu_addseparator(t_jmenu *menu);
void jmenu_clearcommands(t_jmenu *menu, t_jcommand *command);
void jmenu_delete(t_jmenu *menu);  // its native menu leaves the bar
void jmenu_update(t_jmenu *menu, t_object *owner);
void jmenuitem_enable(t_jmenuitem *item, t_atom_long enable);
void jmenuitem_check(t_jmenuitem *item, t_atom_long state);
void jmenuitem_setmark(t_jmenuitem *item, t_atom_long mark);
void jmenuitem_getcheck(t_jmenuitem *item, t_int16 *state);
void jmenuitem_settext(t_jmenuitem *item, const char *text);
void jmenuitem_gettext(t_jmenuitem *item, char *buffer);  // SYSMENU_TEXTSIZE bytes
t_jmenuitem *jmenuitem_fromid(t_uint32 id);
void jmenu_getitemformenuindex(t_atom_long choice, t_jmenuitem **item);
t_atom_long jmenu_getitemcount(t_jmenu *menu);
t_jmenuitem *jmenu_getitem(t_jmenu *menu, t_atom_long index);  // 0-based; null past the end
void jmenu_checkitem(t_jmenu *menu, t_atom_long index, t_atom_long state);
void jmenu_enableitem(t_jmenu *menu, t_atom_long index, t_atom_long enable);
void jmenu_markitem(t_jmenu *menu, t_atom_long index, t_atom_long mark);

// All entries of one command; the calls taking a name answer -1 when no command has it, else 0.
t_atom_long jcommand_enable(t_jcommand *x, t_atom_long enable);
t_atom_long jmenu_command_enable(t_symbol *name, t_atom_long enable);
void jmenu_command_enableall_fortarget(t_symbol *target, t_atom_long enable);
t_atom_long jmenu_command_settext(t_symbol *name, const char *text);
t_atom_long jmenu_command_setstate(t_symbol *name, t_atom_long state);
t_atom_long jmenu_command_invert(t_symbol *name, t_atom_long inverted);

// ---- The menu bar ----

t_jmenubar *jmenubar_new(t_symbol *name, t_atom_long count, t_atom *atoms);
void jmenubar_addmenu(t_jmenubar *bar, t_jmenu *menu);
t_jmenubar *jmenubar_fromdictionary(t_dictionary *d, t_symbol *name, t_symbol *listkey);

// ---- The interface file ----

t_yol_err jmenu_interface_fromfile(const char *filename, t_int16 path);
t_yol_err jmenu_interface_fromjsonfile(const char *filename, t_int16 path);
t_yol_err jmenu_interface_fromdictionary(t_dictionary *d);
t_dictionary *jmenu_interface_getdictionary(void);

// ---- Toolbars ----

t_jtoolbar *jtoolbar_new(t_symbol *name, t_atom_long count, t_atom *atoms);
t_jtoolbar *jtoolbar_fromdictionary(t_dictionary *d);
t_yol_err jtoolbar_appendcommand(t_jtoolbar *x, t_symbol *name);
t_jtoolbaritem *jtoolbaritem_new(t_symbol *name);
t_jtoolbar *jtoolbar_lookup(t_symbol *name);
void jtoolbar_funall(t_jtoolbar *x, method fn, void *arg);
void jtoolbaritem_processclick(t_jtoolbaritem *x, t_object *window, t_atom_long popup, t_atom_long x_,
                               t_atom_long y);
t_yol_err jtoolbaritem_getstatus(t_jtoolbaritem *x, t_object *owner, t_atom_long *state,
                                 t_atom_long *enabled);

// ---- Generated entries ----

// Fills a label buffer of JMENU_LABELSIZE bytes; answers non-zero while it produced one.
typedef t_atom_long (*t_jmenu_enumfn)(t_atom_long index, void *data, char *label, t_ptr_int *value);
// Non-zero leaves the file out of a listing.
typedef t_atom_long (*t_jmenu_filterfn)(t_fourcc type, const char *name, t_int16 path);

t_uint32 jmenu_addenum(t_jmenu *menu, t_jcommand *command, const char *text);
t_uint32 jmenu_addenum2(t_jmenu *menu, t_jcommand *command, const char *text, t_jmenuitem **item);
void jmenu_clearenums(t_jmenu *menu, t_jcommand *command);
void jmenu_enumerate(t_jmenu *menu, t_jcommand *command);
void jmenu_command_invalidate(t_symbol *name, t_jmenu *menu, t_object *owner);
void jmenu_enumerate_path(t_jmenu *menu, t_jcommand *command, t_int16 path, t_atom_long flags,
                          t_jmenu_filterfn filter, t_atom_long typecategories, t_hashtab *files);
void jmenu_enumerate_data(t_jmenu *menu, t_jcommand *command, t_atom_long unused, t_jmenu_enumfn callback,
                          void *data, t_hashtab *files);
void jmenu_enumerate_symbolarray(t_jmenu *menu, t_jcommand *command, t_atom_long count, t_symbol **symbols,
                                 t_uint32 *ids);
t_yol_err jmenu_enumerate_getfile(t_hashtab *files, t_uint32 id, t_fourcc *type, char *name, t_int16 *path,
                                  t_ptr_int *datum);
void jcommand_watchpath(t_jcommand *x, t_int16 path, t_atom_long value);

// ---- Dispatch and pop-ups ----

t_atom_long jmenu_process(t_uint32 id, t_object *window);
t_atom_long jmenu_popup(t_jmenu *menu, t_object *window, t_atom_long x, t_atom_long y, t_symbol *name);
t_object *jmenu_gettargetwind(void);
void jmenu_cleartargetwind(t_object *window);
t_object *jmenu_getpopuptarget(void);

YOL_END_C

#endif
