// Kernel-private side of the object defaults: what the skins and definition dumps share with the
// defaults object, and the steps the tests and the fuzz target drive one by one.
#ifndef YOL_SHELL_DEFAULTS_INTERNAL_H
#define YOL_SHELL_DEFAULTS_INTERNAL_H

#include "yol/ext_defaults.h"
#include "yol/ext_dictionary.h"

YOL_BEGIN_C

// The key of the user defaults file and of skins, and the files' suffix.
#define DEFAULTS_KEY "defaults"
#define DEFAULTS_FILE "defaults.yoldefaults"

// The class "defaults" (null before defaults_getinstance).
t_class *defaults_class(void);
// The "default-definitions" folder, looked for again while it has not been found: 0 when none.
short defaults_definitionspath(void);
// Makes every definition of a definition file's dictionary ({"definitions": [...]}).
void defaults_defineall(t_dictionary *d);
// Reads every definition file of the "default-definitions" folder.
void defaults_getdefinitions(void);
// Called by the start-up sequence before any class is registered: the categories of definitions
// ("<class>.svg" looked up along the search path) are looked up by defaults_startup, after the
// search path's file-name cache is built, each class once; until then a definition's category is
// its class name.
void defaults_waitforcategories(void);
// Whether a default was changed through its setter; the tests start over with 0.
t_atom_long defaults_isdirty(void);
void defaults_setdirty(t_atom_long dirty);

// The messages of skins and dumps (their own file), added to the class "defaults". They take any
// atoms and answer nothing, so that menu commands (which send without a result atom) and message
// text reach them alike.
void *defaults_saveskin(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *defaults_loadskin(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *defaults_defaultdefaults(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void defaults_dumpclass(t_object *x, t_symbol *classname, t_symbol *name_space);
void defaults_listskinfiles(void);

YOL_END_C

#endif
