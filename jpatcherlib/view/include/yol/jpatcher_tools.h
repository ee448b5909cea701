// The tool windows the patcher component's commands open, which the editors' library provides: the
// font panel object and the colour menu for cords and boxes. Until they are set, the commands that
// need them do nothing.
//
//   static const PatcherTools tools = {fontpanel_getinstance, show_colour_popup};
//   patchertools_set(&tools);
#ifndef YOL_JPATCHER_TOOLS_H
#define YOL_JPATCHER_TOOLS_H

#include "yol/ext_mess.h"

class PatcherComponent;

struct PatcherTools {
  // The font panel object: it answers "set" (count, atoms, view), "show" and "hide".
  t_object *(*fontpanel)();
  // Shows the colour menu for the cords and boxes (object atoms) of the component's view and returns
  // when it is done.
  void (*colourpopup)(PatcherComponent &component, t_atom_long count, t_atom *atoms);
};

// The tools must outlive their use; null unsets them.
void patchertools_set(const PatcherTools *tools);
const PatcherTools *patchertools_get();

#endif
