// What the application's commands share between their files.
#ifndef YOL_JMENU_APP_INTERNAL_H
#define YOL_JMENU_APP_INTERNAL_H

#include "yol/ext_atom.h"
#include "yol/jmenu_app.h"

// The names the window menu and the folder menus compare against and send, interned once (with
// the other command names, by interface_linkfunctions).
void windowmenu_linkfunctions();
void foldermenus_linkfunctions();

// The item id a handler of a generated item reads (text, id): false with fewer than two atoms.
inline bool jmenu_app_itemid(t_atom_long argc, t_atom *argv, t_uint32 *id) {
  if (argc < 2 || !argv) return false;
  *id = static_cast<t_uint32>(atom_getlong(argv + 1));
  return true;
}

#endif
