// Object defaults: the user's own default values for attributes of object classes (the colour of new
// patch cords, a patcher's background ...).
//
// Every class attribute that carries "defaultname" has one default. Each default is an instance
// attribute of the defaults object, bound to "defs", named by class name, underscore and attribute
// name ("jpatcher_bgcolor"); its own attributes hold the value ("value": one atom, or an object atom
// of an atom array the defaults object owns), "label", "style", "classname", "attrname",
// "enumvals", "category" and "category_first". A default starts from its definition (the class
// itself, or a definition file of the "default-definitions" folder), is changed by setting the
// attribute, and is kept in "defaults.yoldefaults" in the preferences folder when it differs from its
// definition.
//
//   t_atom a;
//   if (defaults_getatom(gensym("jpatcher"), gensym("bgcolor"), &a) == 0) ...
//   object_attr_setvalueof(defaults_getinstance(), gensym("jpatcher_bgcolor"), 4, rgba);
//
// Setting a default first sends "defaultvaluechanged" from the defaults object with a
// t_defaultchange: patchers attached to it move themselves and their boxes that still hold the old
// value to the new one. Main thread only.
#ifndef YOL_EXT_DEFAULTS_H
#define YOL_EXT_DEFAULTS_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

struct _jrgba;

// The data of "defaultvaluechanged". The old atoms of an array default are the array's own storage:
// receivers only read them.
typedef struct _defaultchange {
  t_object *defaults;
  t_atom_long oldcount;
  t_atom *oldatoms;
  t_symbol *attrname;
  t_symbol *classname;
  t_atom_long newcount;
  t_atom *newatoms;
} t_defaultchange;

// The defaults object; the first call makes its class and the object and binds "defs" to it.
t_object *defaults_getinstance(void);
// Makes the class attribute's default exist and be current (class registration calls it for every
// attribute carrying "defaultname").
void defaults_register(t_class *c, t_object *attr);
// 0 and the stored value's atom (an object atom of an array the defaults object keeps); -1 when the
// class has no such default or it is empty. The class name "newex" is looked up as "newobj".
t_atom_long defaults_getatom(t_symbol *classname, t_symbol *attrname, t_atom *a);
// The default of the object's class (its own class name) for the attribute. An array default hands
// out the array's own count and atoms (alloc 0: neither free nor change them). A one-atom default
// goes into the caller's first atom when count and atoms are both given, else into a new one-atom
// block (count 1, alloc 1: the caller frees it). 0; -1 when there is none or it is empty.
t_yol_err defaults_attr_getvalueof(t_object *x, t_symbol *attrname, t_atom_long *argc, t_atom **argv,
                                   char *alloc);
// Sets the object's attribute to the new default when its value equals the old one (same count,
// every atom equal).
void defaults_setdefaultvalue(t_object *x, t_defaultchange *change);
// 1 when the object's value of the attribute equals its class's default, else 0.
t_atom_long defaults_comparevalue(t_object *x, t_symbol *attrname);
// 1 when the class's default has exactly four atoms and each equals the colour's component as the
// atom reads (single precision); else 0.
t_atom_long defaults_comparecolor(t_object *x, t_symbol *attrname, const struct _jrgba *color);
// Start-up: the definition files, the table read without locking, the user defaults file.
void defaults_startup(void);
// Shutdown: writes the user defaults file when a default changed during the run.
void defaults_shutdown(void);

YOL_END_C

#endif
