// The attribute inspector: the box class "inspector" (a table of one row per attribute of the
// inspected objects, by category, whose cells edit the values), the shared inspector window that
// follows the selection of the front patcher window ("inspectorcontroller"), and the inspector
// windows of single objects ("singleinspector", one per client object).
//
//   jinspector_initclass();                                   // start-up (the library's step)
//   object_new(CLASS_NOBOX, gensym("singleinspector"), client);   // a window for one object
//   inspectorcontroller_setup(view, count, boxes, 1, 0);         // the shared window on boxes
//
// The attribute queries below read an attribute's metadata (its attributes "label", "category",
// "style", "frozen" ...) the way the inspector shows them; the editing controller reads
// object_attr_hasdefault too. Main thread only.
#ifndef YOL_JINSPECTOR_H
#define YOL_JINSPECTOR_H

#include "yol/ext_atom.h"
#include "yol/ext_object.h"

YOL_BEGIN_C

// Registers "objectlist", "inspector", "attreditor", "inspectorcontroller", "singleinspector" and
// "symobj", and makes the controller. Once; later calls do nothing.
void jinspector_initclass(void);

// Points the shared inspector window at the boxes of the view (object atoms; none empties it).
// show: bring the window up; editname: open it on "All" with the value of "varname" being edited.
void inspectorcontroller_setup(t_object *view, t_atom_long count, t_atom *boxes, t_atom_long show,
                               t_atom_long editname);
// The controller (null before jinspector_initclass).
t_object *inspectorcontroller_get(void);

// ---- Attribute queries ---------------------------------------------------------------------------

// The user can read it, it has no "alias" and is not "invisible".
t_atom_long object_attr_inspectable(t_object *x, t_symbol *name);
t_atom_long object_attr_disabled(t_object *x, t_symbol *name);
t_atom_long object_attr_frozen(t_object *x, t_symbol *name);
t_atom_long object_attr_jboxattr(t_object *x, t_symbol *name);
t_atom_long object_attr_unique(t_object *x, t_symbol *name);
t_atom_long object_attr_instanceattr(t_object *x, t_symbol *name);
// "save", "jboxattr" or "selfsave".
t_atom_long object_attr_saveable(t_object *x, t_symbol *name);
// The attribute carries "defaultname": a named default exists for it.
t_atom_long object_attr_hasdefault(t_object *x, t_symbol *name);
// 0 not numeric or more than one value; 1 "char" or "long"; 2 "float32" or "float64".
t_atom_long object_attr_numeric(t_object *x, t_symbol *name);
// The "style" ("enum" on "fontsize" or "default_fontsize" reads "fontsize"); without one "flonum",
// "number" or "text" by the attribute's type and size.
t_symbol *object_attr_geteditortype(t_object *x, t_symbol *name);
// The "label", or the name when there is none or it is empty.
t_symbol *object_attr_getlabel(t_object *x, t_symbol *name);
// The value as text in a new block (*text; free it with sysmem_freeptr) of *size bytes; an empty
// value gives an empty text. 0; -1 without object, attribute or outputs.
t_yol_err object_attr_gettext(t_object *x, t_symbol *name, t_ptr_size *size, char **text);
// The frozen value as text; -1 (no text) when the attribute is not frozen.
t_yol_err object_attr_gettext_frozen(t_object *x, t_symbol *name, t_ptr_size *size, char **text);
// The "units" and "enumvals" atoms in a new block (*argv; sysmem_freeptr); 0, -1 when none.
t_yol_err object_attr_getunits(t_object *x, t_symbol *name, t_atom_long *argc, t_atom **argv);
t_yol_err object_attr_getenumvals(t_object *x, t_symbol *name, t_atom_long *argc, t_atom **argv);
// Sends the object "setunitsym"(name, unit).
t_yol_err object_attr_setunits(t_object *x, t_symbol *name, t_symbol *unit);

// A symbol kept in an object's extension table (in a "symobj"); lookup answers null when the entry
// is missing or holds something else.
t_yol_err object_obex_store_symbol(t_object *x, t_symbol *key, t_symbol *value);
t_symbol *object_obex_lookup_symbol(t_object *x, t_symbol *key);

YOL_END_C

#endif
