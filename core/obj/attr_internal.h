// Kernel-private side of attributes: start-up, element sizes and the kernel's getter message.
#ifndef YOL_ATTR_INTERNAL_H
#define YOL_ATTR_INTERNAL_H

#include "yol/ext_attr.h"

YOL_BEGIN_C

// Makes the attribute and filter classes (in "nobox") and installs the attribute hooks of the
// object extensions and of dispatch. Once; call after obex_init, on the main thread.
void attr_init(void);

// The element size of a value type; 0 (posting "attribute: unknown type '%s'") for other names.
t_ptr_size attribute_sizeof(t_symbol *type);
// The object holding the attribute's data: the class's "attr_gettarget" answer, else the object.
t_object *object_attr_gettarget(t_object *x, t_symbol *name);
// Reads the attribute named by the selector after "get" and sends "dumpout" with its value.
// 0; -1 for a short selector or an unreadable value.
t_yol_err object_attr_dumpout(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// 1 when the attribute's name is name.
t_atom_long attr_symcompare(t_object *attr, t_symbol *name);
// Print a class's attributes, or an object's with their values, through the debug printer.
void class_print_attrs(t_class *c);
void object_print_attrs(t_object *x);
// 1 when x is an object of one of the three attribute classes.
t_atom_long attr_isattribute(const t_object *x);
// What the attribute answers to "getname": its name.
t_symbol *attr_getname(t_object *attr);
// Sends the attribute "set" with no owner and the value, as a new attribute takes its first value.
void attr_setinitial(t_object *attr, t_atom_long argc, t_atom *argv);
// object_attr_setvalueof(x, s, argc, argv) for the attribute object_attr_get(x, s) answered.
t_yol_err attr_setvalueof_found(t_object *x, t_object *attr, t_symbol *s, t_atom_long argc, t_atom *argv);

YOL_END_C

#endif
