// The parts of the patcher view class that its commands and service methods register, and the
// command dispatch that the view's other code (and its tests) call directly.
#ifndef YOL_PATCHERVIEW_SERVICES_H
#define YOL_PATCHERVIEW_SERVICES_H

#include "view/patcherview_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_mess.h"
#include "yol/jgraphics_types.h"

// The owner's method of the name first (taken when it leaves a non-zero integer in the result),
// then the view's command table: the command's answer, 0 when nobody handles it.
t_atom_long patcherview_command(t_patcherview *x, t_symbol *name, t_atom_long argc, t_atom *argv);
// The owner's "updatecommand" when it says it handled the name, else the view's enabler of that
// name: non-zero when enabled, 0 also without an enabler.
t_atom_long patcherview_updatecommand(t_patcherview *x, t_symbol *name);
// A command of the view's table, the dispatcher being its method.
void patcherview_addcommand(t_class *c, method fn, method enabler, const char *name);

// The methods, in the class's registration order: the file type, image, pop-up, prototype and box
// text methods; the six edit commands; the component, scrolling and tinge methods; the dispatch
// ("updatecommand", "command", "anything"); the window, hierarchy menu and box layer methods.
void patcherview_addfilemethods(t_class *c);
void patcherview_addeditcommands(t_class *c);
void patcherview_addcomponentmethods(t_class *c);
// Shows in their boxes the components handed to the view while its patcher component was being
// made (the view's constructor calls it once the component is there).
void patcherview_showcontained(t_patcherview *x);
void patcherview_adddispatch(t_class *c);
void patcherview_addwindowmethods(t_class *c);
// The palettes' messages ("objectpalette", "newobjects", "prototype_binbuf") and the command
// "navigator"; the palette views a view opened go with it (patcherview_free).
void patcherview_addpalettemethods(t_class *c);
void patcherview_freepalettes(t_patcherview *x);

YOL_BEGIN_C
// One box of the class at the canvas rectangle, made through the patcher's editing controller as one
// undoable step ("Insert Object") with this view as the controller's view; the box opens for text
// editing. Further "@name value" text, when given, is added to the box's dictionary.
void patcherview_insertobjwithrect(t_object *view, t_symbol *classname, const t_rect *rect, const char *text);
YOL_END_C

#endif
