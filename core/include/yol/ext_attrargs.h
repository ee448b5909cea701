// Typed attribute helpers, ready-made attribute filters, attributes of attributes, freezing and
// per-class command tables.
//
//   object_attr_setlong(x, gensym("size"), 12);
//   t_atom_long n = object_attr_getlong(x, gensym("size"));
//   object_attr_freeze(x, gensym("size"), 1);   // keep a frozen copy of the current value
//
// Creation arguments ("@name value ...") are handled by attr_args_offset / attr_args_process /
// attr_args_dictionary (ext_object.h); attrargs_init installs the step that applies one group.
#ifndef YOL_EXT_ATTRARGS_H
#define YOL_EXT_ATTRARGS_H

#include <stdarg.h>

#include "yol/ext_object.h"

YOL_BEGIN_C

// ---- Saved attribute values ----------------------------------------------------------------------
//
// Applies a dictionary of attribute values to an object, entry by entry in the dictionary's order:
// entries without a matching attribute, or whose attribute has ATTR_NOT_FROM_DICTIONARY, are
// skipped; atom arrays pass their atoms (the array itself when the attribute's own attribute
// "atomarray" is non-zero); string values pass the symbol of their text. Each value is set with
// object_attr_setvalueof, which notifies "attr_modified".
void attr_dictionary_process(void *x, t_dictionary *d);

// ---- Typed helpers -------------------------------------------------------------------------------
//
// Getters: the first value converted like the atom getters; 0 (0.0, null) for a null object or name,
// an unreadable attribute or no value. Setters: one atom of the matching kind (a char travels as a
// long atom); -1 for a null object or name, otherwise the result of object_attr_setvalueof.
t_atom_long object_attr_getlong(void *x, t_symbol *s);
double object_attr_getfloat(void *x, t_symbol *s);
t_symbol *object_attr_getsym(void *x, t_symbol *s);
char object_attr_getchar(void *x, t_symbol *s);
t_object *object_attr_getobj(void *x, t_symbol *s);
t_yol_err object_attr_setlong(void *x, t_symbol *s, t_atom_long c);
t_yol_err object_attr_setfloat(void *x, t_symbol *s, double c);
t_yol_err object_attr_setsym(void *x, t_symbol *s, t_symbol *c);
t_yol_err object_attr_setchar(void *x, t_symbol *s, char c);
t_yol_err object_attr_setobj(void *x, t_symbol *s, t_object *o);

// Array getters: the number of values the attribute holds (may exceed max); at most max converted
// into vals. 0 for a null argument or an unreadable attribute.
t_atom_long object_attr_getlong_array(void *x, t_symbol *s, t_atom_long max, t_atom_long *vals);
t_atom_long object_attr_getchar_array(void *x, t_symbol *s, t_atom_long max, unsigned char *vals);
t_atom_long object_attr_getfloat_array(void *x, t_symbol *s, t_atom_long max, float *vals);
t_atom_long object_attr_getdouble_array(void *x, t_symbol *s, t_atom_long max, double *vals);
t_atom_long object_attr_getsym_array(void *x, t_symbol *s, t_atom_long max, t_symbol **vals);

// Array setters: count atoms built from the array. At most ATTR_SETARRAY_MAX values are used; a
// larger count is cut to that many (with a posted error). -1 for a null argument.
enum { ATTR_SETARRAY_MAX = 256 };
t_yol_err object_attr_setlong_array(void *x, t_symbol *s, t_atom_long count, const t_atom_long *vals);
t_yol_err object_attr_setchar_array(void *x, t_symbol *s, t_atom_long count, const unsigned char *vals);
t_yol_err object_attr_setfloat_array(void *x, t_symbol *s, t_atom_long count, const float *vals);
t_yol_err object_attr_setdouble_array(void *x, t_symbol *s, t_atom_long count, const double *vals);
t_yol_err object_attr_setsym_array(void *x, t_symbol *s, t_atom_long count, t_symbol **vals);

// ---- Filters -------------------------------------------------------------------------------------
//
// Clip filters ("attr_filter_clip") as the attribute's set or get filter; an earlier filter is
// replaced. 0; -1 for a null attribute or when no filter can be made (the old filter stays).
t_yol_err attr_addfilterset_clip(void *attr, double min, double max, t_atom_long usemin, t_atom_long usemax);
t_yol_err attr_addfilterget_clip(void *attr, double min, double max, t_atom_long usemin, t_atom_long usemax);
t_yol_err attr_addfilterset_clip_scale(void *attr, double scale, double min, double max, t_atom_long usemin,
                                       t_atom_long usemax);
t_yol_err attr_addfilterget_clip_scale(void *attr, double scale, double min, double max, t_atom_long usemin,
                                       t_atom_long usemax);
t_yol_err attr_addfilter_clip(void *attr, double min, double max, t_atom_long usemin, t_atom_long usemax);
// The set filter with scaling, then a get filter that only divides by the scale.
t_yol_err attr_addfilter_clip_scale(void *attr, double scale, double min, double max, t_atom_long usemin,
                                    t_atom_long usemax);
// Procedure filters ("attr_filter_proc").
t_yol_err attr_addfilterset_proc(void *attr, method proc);
t_yol_err attr_addfilterget_proc(void *attr, method proc);

// ---- Attribute objects with an initial value -------------------------------------------------------
//
// A value-holding attribute given its first value with "set"; a null or empty type means "atom"; a
// "symbol" attribute given no atoms holds the empty symbol. Null on failure.
t_object *attribute_new_atoms(const char *name, t_symbol *type, t_atom_long flags, t_atom_long ac, t_atom *av);
// The same with the atoms built from a text (message text), a binbuf, another object's attribute
// value or an object's value.
t_object *attribute_new_parse(const char *name, t_symbol *type, t_atom_long flags, const char *text);
t_object *attribute_new_binbuf(const char *name, t_symbol *type, t_atom_long flags, void *binbuf);
t_object *attribute_new_attrval(const char *name, t_symbol *type, t_atom_long flags, t_symbol *attrname,
                                t_object *obj);
t_object *attribute_new_objval(const char *name, t_symbol *type, t_atom_long flags, t_object *obj);

// Each makes the attribute with attribute_new_atoms (or _parse) and adds it; -1 when it cannot be made.
t_yol_err class_addattr_atoms(t_class *c, const char *name, t_symbol *type, t_atom_long flags, t_atom_long ac,
                              t_atom *av);
t_yol_err object_addattr_atoms(t_object *x, const char *name, t_symbol *type, t_atom_long flags, t_atom_long ac,
                               t_atom *av);
t_yol_err class_attr_addattr_atoms(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                   t_atom_long flags, t_atom_long ac, t_atom *av);
t_yol_err object_attr_addattr_atoms(t_object *x, const char *attrname, const char *name, t_symbol *type,
                                    t_atom_long flags, t_atom_long ac, t_atom *av);
t_yol_err class_addattr_parse(t_class *c, const char *name, t_symbol *type, t_atom_long flags, const char *text);
t_yol_err object_addattr_parse(t_object *x, const char *name, t_symbol *type, t_atom_long flags, const char *text);
t_yol_err class_attr_addattr_parse(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                   t_atom_long flags, const char *text);
t_yol_err object_attr_addattr_parse(t_object *x, const char *attrname, const char *name, t_symbol *type,
                                    t_atom_long flags, const char *text);

// The same with the atoms built from a format and its arguments (the letters of atom_setformat).
t_object *attribute_new_format(const char *name, t_symbol *type, t_atom_long flags, const char *fmt, ...);
t_yol_err class_addattr_format(t_class *c, const char *name, t_symbol *type, t_atom_long flags,
                               const char *fmt, ...);
t_yol_err object_addattr_format(t_object *x, const char *name, t_symbol *type, t_atom_long flags,
                                const char *fmt, ...);
t_yol_err class_attr_addattr_format(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                    t_atom_long flags, const char *fmt, ...);
t_yol_err object_attr_addattr_format(t_object *x, const char *attrname, const char *name, t_symbol *type,
                                     t_atom_long flags, const char *fmt, ...);

// The same with the initial value read from another object's attribute (srcattr of obj) or from an
// object's value.
t_yol_err class_addattr_attrval(t_class *c, const char *name, t_symbol *type, t_atom_long flags,
                                t_symbol *srcattr, t_object *obj);
t_yol_err object_addattr_attrval(t_object *x, const char *name, t_symbol *type, t_atom_long flags,
                                 t_symbol *srcattr, t_object *obj);
t_yol_err class_attr_addattr_attrval(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                     t_atom_long flags, t_symbol *srcattr, t_object *obj);
t_yol_err object_attr_addattr_attrval(t_object *x, const char *attrname, const char *name, t_symbol *type,
                                      t_atom_long flags, t_symbol *srcattr, t_object *obj);
t_yol_err class_addattr_objval(t_class *c, const char *name, t_symbol *type, t_atom_long flags,
                               t_object *obj);
t_yol_err object_addattr_objval(t_object *x, const char *name, t_symbol *type, t_atom_long flags,
                                t_object *obj);
t_yol_err class_attr_addattr_objval(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                    t_atom_long flags, t_object *obj);
t_yol_err object_attr_addattr_objval(t_object *x, const char *attrname, const char *name, t_symbol *type,
                                     t_atom_long flags, t_object *obj);

// ---- Attributes of attributes --------------------------------------------------------------------------

// Adds attr to the class's attribute of that name; -1 when the class has none.
t_yol_err class_attr_addattr(t_class *c, t_symbol *attrname, t_object *attr);
// Makes the attribute local to the object, then adds attr to it; -1 when that fails.
t_yol_err object_attr_addattr(t_object *x, t_symbol *attrname, t_object *attr);
// 0 when the object's own attribute table holds the name; else clones the attribute the object sees
// into it. -1 (with a posted error) when that fails.
t_yol_err object_attr_enforcelocal(t_object *x, t_symbol *attrname);
t_object *object_attr_attr_get(t_object *x, t_symbol *attrname, t_symbol *attrname2);
t_yol_err object_attr_attr_setvalueof(t_object *x, t_symbol *attrname, t_symbol *attrname2, t_atom_long argc,
                                      t_atom *argv);
t_yol_err object_attr_attr_getvalueof(t_object *x, t_symbol *attrname, t_symbol *attrname2, t_atom_long *argc,
                                      t_atom **argv);
t_atom_long object_attr_attr_getlong(t_object *x, t_symbol *attrname, t_symbol *attrname2);
t_object *class_attr_attr_get(t_class *c, t_symbol *attrname, t_symbol *attrname2);
t_yol_err class_attr_attr_setvalueof(t_class *c, t_symbol *attrname, t_symbol *attrname2, t_atom_long argc,
                                     t_atom *argv);
t_yol_err class_attr_attr_getvalueof(t_class *c, t_symbol *attrname, t_symbol *attrname2, t_atom_long *argc,
                                     t_atom **argv);

// ---- Disabled, invisible, frozen ------------------------------------------------------------------------

t_yol_err object_attr_setdisabled(t_object *x, t_symbol *attrname, t_atom_long way);
t_yol_err object_attr_setinvisible(t_object *x, t_symbol *attrname, t_atom_long way);
// Freezing keeps a copy of the current value in the attribute's "freezevalue"; 0, -1 when the
// attribute is missing or when unfreezing an attribute never frozen.
t_yol_err object_attr_freeze(t_object *x, t_symbol *attrname, t_atom_long way);
// The frozen value while frozen; otherwise -1 with frozenonly set, else the live value.
t_yol_err object_attr_getvalueof_frozen(t_object *x, t_symbol *attrname, t_atom_long frozenonly, t_atom_long *argc,
                                        t_atom **argv);
// Puts the frozen value back into the attribute; -1 when not frozen.
t_yol_err object_attr_copyfrozenvalue(t_object *x, t_symbol *attrname);

// ---- Commands --------------------------------------------------------------------------------------------
//
// A command is f(object, command name, word, word, word) -> result; an enabler is
// f(object, command name) -> nonzero when the command is available.
t_yol_err class_addcommand(t_class *c, method cmd, method enabler, method handler, const char *cmdname);
t_yol_err object_getcommand(t_object *x, t_symbol *cmd, method *fn);
t_yol_err object_getenabler(t_object *x, t_symbol *cmd, method *fn);
t_atom_long object_commandenabled(t_object *x, t_symbol *cmd);
t_ptr_int object_handlecommand(t_object *x, t_symbol *cmd, void *arg1, void *arg2, void *arg3);

// Installs the step that applies creation arguments ("@name value ...") to a new object. Call once
// at start-up, after the object extensions' hooks are in place.
void attrargs_init(void);

YOL_END_C

#endif
