// Pop-up menus: items with an id, UTF-8 text, an optional colour, a tick, a disabled state and an
// icon; sub-menus, separators and section headers; colours and a font per menu; shown modally at a
// screen point, beside a box or above it. Showing answers the chosen item's id, 0 when the menu was
// dismissed (so item ids should not be 0); without a display every menu answers 0 at once.
//
//   t_jpopupmenu *m = jpopupmenu_create();
//   jpopupmenu_additem(m, 1, "Open", NULL, 0, 0, NULL);
//   jpopupmenu_addseperator(m);
//   jpopupmenu_additem(m, 2, "Locked", NULL, 1, 1, NULL);  // ticked, cannot be chosen
//   t_atom_long chosen = jpopupmenu_popup_nearbox(m, box, view, 1);
//   jpopupmenu_destroy(m);
#ifndef YOL_JPOPUPMENU_H
#define YOL_JPOPUPMENU_H

#include "yol/jgraphics.h"

YOL_BEGIN_C

typedef struct _jpopupmenu t_jpopupmenu;

// Told of the item under the mouse while any menu is up: its text, its id and three flags the
// toolkit reports with it (enabled, ticked, has a sub-menu).
typedef void (*t_jpopupmenu_itemfn)(void *arg, const char *utf8, t_atom_long itemid, t_atom_long enabled,
                                    t_atom_long ticked, t_atom_long submenu);

t_jpopupmenu *jpopupmenu_create(void);
void jpopupmenu_destroy(t_jpopupmenu *menu);  // null is ignored
void jpopupmenu_clear(t_jpopupmenu *menu);
// One callback for every menu (null: none), until it is set again.
void jpopupmenu_setitemcallback(t_jpopupmenu_itemfn fn, void *arg);
void jpopupmenu_setcolors(t_jpopupmenu *menu, t_jrgba text, t_jrgba bg, t_jrgba highlightedtext,
                          t_jrgba highlightedbg);
void jpopupmenu_setheadercolor(t_jpopupmenu *menu, t_jrgba *color);
void jpopupmenu_setfont(t_jpopupmenu *menu, t_jfont *font);
// Enabled when disabled is 0, ticked when checked is not 0; with a colour, a coloured item.
void jpopupmenu_additem(t_jpopupmenu *menu, t_atom_long itemid, const char *utf8, t_jrgba *textcolor,
                        t_atom_long checked, t_atom_long disabled, t_jsurface *icon);
// The sub-menu's items are copied: later changes to it do not show here.
void jpopupmenu_addsubmenu(t_jpopupmenu *menu, const char *utf8name, t_jpopupmenu *submenu,
                           t_atom_long disabled);
void jpopupmenu_addseperator(t_jpopupmenu *menu);
void jpopupmenu_addheader(t_jpopupmenu *menu, const char *utf8);
// Owner-drawn items are not supported: the menu is left as it is.
void jpopupmenu_addownerdrawitem(t_jpopupmenu *menu, t_atom_long itemid, t_object *owner);
// At the screen point, with the default item kept visible.
t_atom_long jpopupmenu_popup(t_jpopupmenu *menu, t_pt screen, t_atom_long defitemid);
// Beside the box's rectangle in the view.
t_atom_long jpopupmenu_popup_nearbox(t_jpopupmenu *menu, t_object *box, t_object *view,
                                     t_atom_long defitemid);
// Above the box, its left edge 2 x offset from the box's: the menu is handed an area that reaches
// the bottom of the display, so that it opens upwards.
t_atom_long jpopupmenu_popup_abovebox(t_jpopupmenu *menu, t_object *box, t_object *view, t_atom_long offset,
                                      t_atom_long defitemid);

YOL_END_C

#endif
