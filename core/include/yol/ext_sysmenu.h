// The native menus: the program's own model of menus, items and the menu bar, and the only way
// anything reaches them. Windows and pop-ups show what the model holds; nothing else touches it.
//
//   t_sysmenu *m = sysmenu_new(300, "Ports");      // a menu with its id and title
//   sysmenu_appenditem(m, "In 1");                 // item 1
//   sysmenu_cmdid_set(m, 1, 1001);                 // its command id
//   t_uint32 chosen = sysmenu_cmdid_popup(m, y, x, 1);   // 0 when dismissed
//   sysmenu_deletemh(m);
//   sysmenu_dispose(m);
//
// Items are addressed by a 1-based index (only its low 16 bits count) or by command id. Texts are
// UTF-8; texts handed back go into the caller's buffer of SYSMENU_TEXTSIZE bytes, always
// terminated. A text that is not valid UTF-8 changes nothing. Main thread only.
//
// The menu list holds the menu bar (shown by every window, the help menu last) and the list of
// submenus and pop-ups, which the bar does not show. A menu must be out of the list before it is
// disposed.
#ifndef YOL_EXT_SYSMENU_H
#define YOL_EXT_SYSMENU_H

#include "yol/ext_filetype.h"

YOL_BEGIN_C

typedef struct _sysmenu t_sysmenu;        // a native menu
typedef struct _sysmenubar t_sysmenubar;  // a saved menu bar

enum {
  SYSMENU_TEXTSIZE = 256,        // buffers of texts handed back
  SYSMENU_CHECKMARK = 0x12,      // the mark of a checked item
  SYSMENU_HELPMENU_ID = 0x7fff,  // the id of the help menu
  SYSMENU_GLYPH_DELETELEFT = 0x17,
  SYSMENU_MOD_SHIFT = 1,  // modifiers of an item's shortcut; the command key is always implied
  SYSMENU_MOD_OPTION = 2,
  SYSMENU_MOD_CONTROL = 4,
  SYSMENU_EVENT_POPULATE = 9,        // kind of the event sent just before a menu opens
  SYSMENU_EVENT_NOTHANDLED = -9874,  // the handler's answer for any other event
  SYSMENU_CHANGED_BAR = 1,           // change notices: the bar's menus or titles
  SYSMENU_CHANGED_VISIBILITY = 2     // the bar was shown or hidden
};

// The event the populate handler gets.
typedef struct _sysmenu_event {
  t_fourcc eventclass;  // 'menu'
  t_int32 kind;         // SYSMENU_EVENT_POPULATE
  t_sysmenu *menu;
} t_sysmenu_event;

// Everything an item shows, for the windows that draw menus.
typedef struct _sysmenu_iteminfo {
  char text[SYSMENU_TEXTSIZE];
  t_uint32 cmdid;
  t_int16 mark;       // 0: none
  t_int16 key;        // key equivalent, 0: none
  t_int16 modifiers;  // SYSMENU_MOD_ bits
  t_int16 glyph;      // key glyph shown instead of the key, 0: none
  t_int16 icon;       // icon number, kept only
  t_int16 enabled;
  t_int16 separator;  // a separator line (sysmenu_appendseparator, or the text "-")
  t_sysmenu *submenu;
} t_sysmenu_iteminfo;

// ---- Menus and the menu bar ------------------------------------------------------------------------

t_sysmenu *sysmenu_new(t_int16 id, const char *title);  // the populate handler installed once
void sysmenu_dispose(t_sysmenu *menu);
t_sysmenu *sysmenu_getnew(t_int16 resid);  // no menus come from resources: null
// Into the menu list before the bar menu of that id; 0: at the end of the bar (before the help
// menu); -1: into the list of submenus and pop-ups. A menu already in the list stays where it is.
void sysmenu_insert(t_sysmenu *menu, t_int16 beforeid);
void sysmenu_insertsubmenu(t_sysmenu *menu);
void sysmenu_delete(t_int16 id);  // out of the menu list, not freed
void sysmenu_deletemh(t_sysmenu *menu);
t_int16 sysmenu_getid(t_sysmenu *menu);
t_sysmenu *sysmenu_menufromid(t_int16 id);  // a menu of the menu list, or null
void sysmenu_gettitle(t_sysmenu *menu, char *buffer);
// Installs *font and *size as the menu's font and hands the previous ones back in them: 0.
t_int16 sysmenu_setfont(t_sysmenu *menu, t_int16 *font, t_uint16 *size);
t_sysmenubar *sysmenu_getbar(void);  // a copy of the bar
void sysmenu_setbar(t_sysmenubar *bar);
void sysmenu_clearbar(void);
void sysmenu_destroybar(t_sysmenubar *bar);
t_sysmenubar *sysmenu_getnewbar(t_int16 resid);  // null
void sysmenu_drawbar(void);
void sysmenu_hilite(t_int16 id);
void ToggleMenuBar(t_atom_long show);
void sysmenu_appendaccessories(t_sysmenu *menu);  // nothing to add
// What the windows show: whether the bar is shown, its menus in order (the help menu last).
t_atom_long sysmenu_barvisible(void);
t_atom_long sysmenu_barcount(void);
t_sysmenu *sysmenu_barmenu(t_atom_long index);  // 0-based; null past the end

// ---- Items by index ---------------------------------------------------------------------------------

void sysmenu_appenditem(t_sysmenu *menu, const char *text);
void sysmenu_appendrawitem(t_sysmenu *menu, const char *text);
void sysmenu_insertitem(t_sysmenu *menu, t_int16 after, const char *text);
void sysmenu_appendseparator(t_sysmenu *menu);
t_int16 sysmenu_itemcount(t_sysmenu *menu);
void sysmenu_deleteitem(t_sysmenu *menu, t_int16 item);
void sysmenu_deleteitemsfrom(t_sysmenu *menu, t_int16 item);
void sysmenu_deleteallitems(t_sysmenu *menu);
void sysmenu_setitem(t_sysmenu *menu, t_int16 item, t_atom_long enable);
void sysmenu_checkitem(t_sysmenu *menu, t_int16 item, t_atom_long check);
void sysmenu_setmark(t_sysmenu *menu, t_int16 item, t_int16 mark);
void sysmenu_getmark(t_sysmenu *menu, t_int16 item, t_int16 *mark);
void sysmenu_getcheck(t_sysmenu *menu, t_int16 item, t_int16 *mark);
void sysmenu_setcmd(t_sysmenu *menu, t_int16 item, t_int16 key);
void sysmenu_getcmd(t_sysmenu *menu, t_int16 item, t_int16 *key);
void sysmenu_setcmdmod(t_sysmenu *menu, t_int16 item, t_atom_long modifiers);
void sysmenu_setshortcut(t_sysmenu *menu, t_int16 item, t_atom_long kind, t_atom_long key,
                         t_atom_long modifiers, t_atom_long spare, t_atom_long glyph);
void sysmenu_seticon(t_sysmenu *menu, t_int16 item, t_int16 icon);
void sysmenu_settext(t_sysmenu *menu, t_int16 item, const char *text);
void sysmenu_setrawtext(t_sysmenu *menu, t_int16 item, const char *text);
void sysmenu_gettext(t_sysmenu *menu, t_int16 item, char *buffer);
// The item-text rule in the caller's buffer (which needs one byte more than the text), then set.
void sysmenu_processitemtext(t_sysmenu *menu, t_int16 item, char *text);
void sysmenu_assignsubmenu(t_sysmenu *menu, t_int16 item, t_sysmenu *submenu);
// The submenu of an item in the classic form (key equivalent 27, the submenu's id as mark): 1 with
// the menu written, 0 (null written) when no menu has the id, 0 without writing otherwise.
t_atom_long sysmenu_getsubmenu(t_sysmenu *menu, t_int16 item, t_sysmenu **submenu);
t_atom_long sysmenu_itemsubcount(t_sysmenu *menu);  // leaf items, submenus counted through
void sysmenu_copyitems(t_sysmenu *source, t_int16 first, t_int16 count, t_sysmenu *destination,
                       t_int16 after);
void sysmenu_cmdid_set(t_sysmenu *menu, t_int16 item, t_uint32 cmdid);
// Everything the item shows: 0, or -1 (nothing written) when there is no such item.
t_yol_err sysmenu_getiteminfo(t_sysmenu *menu, t_int16 item, t_sysmenu_iteminfo *info);
// The key a glyph stands for (8 backspace, 127 delete, 13 return, 9 tab, 27 escape), 0 for others.
t_int16 sysmenu_glyphkey(t_int16 glyph);

// ---- Items by command id: the first item that carries it, in the bar, then in the submenu list
// (submenus searched through); nothing happens when no item carries it. ----

void sysmenu_cmdid_enable(t_uint32 cmdid, t_atom_long enable);
void sysmenu_cmdid_settext(t_uint32 cmdid, const char *text);
void sysmenu_cmdid_setcmd(t_uint32 cmdid, t_int16 key);
void sysmenu_cmdid_gettext(t_uint32 cmdid, char *buffer);
void sysmenu_cmdid_check(t_uint32 cmdid, t_atom_long check);
void sysmenu_cmdid_getcheck(t_uint32 cmdid, t_int16 *mark);
void sysmenu_cmdid_delete(t_sysmenu *menu, t_uint32 cmdid);
void sysmenu_cmdid_seticonindex(t_uint32 cmdid, t_int16 icon);
// The command id of the first enabled item of the bar whose shortcut the key press is (each bar
// menu gets its populate event first), or 0. modifiers: the user-interface bits (1 command, 2
// shift, 4 control, 8 option); the command key must be among them.
t_uint32 sysmenu_cmdid_forkey(t_atom_long key, t_atom_long modifiers);

// ---- References: one value per four-character tag on a menu ----

void sysmenu_setreference(t_sysmenu *menu, t_fourcc tag, t_ptr_int value);
t_ptr_int sysmenu_getreference(t_sysmenu *menu, t_fourcc tag);  // 0 when never set

// ---- Pop-ups and tracking ----

// The choice: the id of the menu holding the chosen item in the high 16 bits, its index in the low
// 16 bits; 0 when nothing was chosen (always so without a display).
t_atom_long sysmenu_popup(t_sysmenu *menu, t_int16 top, t_int16 left, t_int16 item);
t_uint32 sysmenu_cmdid_popup(t_sysmenu *menu, t_int16 top, t_int16 left, t_int16 item);
void sysmenu_beforepopup(void);       // commands stop reaching the command handler ...
void sysmenu_afterpopup(void);        // ... and reach it again
t_atom_long sysmenu_popupitem(void);  // 0
void sysmenu_track(t_sysmenu *menu, method fn);
void sysmenu_keeptracking(void);
t_int16 sysmenu_gettrackitem(void);
t_atom_long sysmenu_trackeditem(t_sysmenu *menu);
// The windows tell which item of an open menu is highlighted (holder null: none, or closed).
void sysmenu_settracking(t_sysmenu *menu, t_sysmenu *holder, t_int16 item);

// ---- The help menu and updates ----

t_int16 sysmenu_gethelp(t_sysmenu **menu);  // 0
t_int16 sysmenu_sethelptext(const char *text);
void sysmenu_installupdatehandler(t_sysmenu *menu);
t_atom_long sysmenu_eventhandler(void *call, t_sysmenu_event *event, void *data);
// What the windows call just before a menu is built for showing: the populate event, once for
// every handler the menu has.
void sysmenu_populate(t_sysmenu *menu);
extern t_int16 g_yol_helpitem;

// Calls that do nothing.
void sysmenu_accessory(void);
void sysmenu_restorehook(void);
t_atom_long sysmenu_systemedit(void);
t_atom_long sysmenu_sethook(void);

// ---- Where the model meets the windows ----

// Shows a pop-up and answers the choice as sysmenu_popup does. Without one, pop-ups answer 0.
typedef t_atom_long (*t_sysmenu_popupfn)(t_sysmenu *menu, t_int16 top, t_int16 left, t_int16 item);
void sysmenu_setpopuphook(t_sysmenu_popupfn fn);
// Told of changes the bar shows (SYSMENU_CHANGED_ bits).
typedef void (*t_sysmenu_changefn)(t_atom_long what);
void sysmenu_setchangehook(t_sysmenu_changefn fn);
// Where a chosen item's command goes: the handler's answer, 0 handled; -1 when there is none, or
// while a pop-up is up.
typedef t_atom_long (*t_sysmenu_commandfn)(t_uint32 cmdid);
void sysmenu_setcommandhandler(t_sysmenu_commandfn fn);
t_atom_long sysmenu_sendcommand(t_uint32 cmdid);

YOL_END_C

#endif
