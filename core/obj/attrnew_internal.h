// Kernel-private helpers of the attribute calls that make an attribute with an initial value and
// add it to a class, an object or an attribute.
#ifndef YOL_ATTRNEW_INTERNAL_H
#define YOL_ATTRNEW_INTERNAL_H

#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

#ifdef __cplusplus

// The result of adding a new attribute; the attribute is freed when it was not added.
inline t_yol_err attr_adopted(t_yol_err err, t_object *attr) {
  if (err != YOL_ERR_NONE) object_free(attr);
  return err;
}

// Makes an attribute holding the atoms that build allocates (build(&ac, &av) answers a result
// code), then frees the atoms. Null when build fails or the attribute cannot be made.
template <typename Build>
t_object *attribute_new_built(const char *name, t_symbol *type, t_atom_long flags, Build build) {
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  t_yol_err err = build(&ac, &av);
  t_object *attr = err == YOL_ERR_NONE ? attribute_new_atoms(name, type, flags, ac, av) : nullptr;
  if (av) sysmem_freeptr(av);
  return attr;
}

// The four ways of adding a new attribute: to a class, to an object, to a class's attribute, to an
// object's attribute. -1 for a null attribute; the attribute is freed when it was not added (a
// null attrname adds nothing).
inline t_yol_err attr_add_to_class(t_class *c, t_object *attr) {
  return attr ? attr_adopted(class_addattr(c, attr), attr) : YOL_ERR_GENERIC;
}
inline t_yol_err attr_add_to_object(t_object *x, t_object *attr) {
  return attr ? attr_adopted(object_addattr(x, attr), attr) : YOL_ERR_GENERIC;
}
inline t_yol_err attr_add_to_class_attr(t_class *c, const char *attrname, t_object *attr) {
  if (!attr) return YOL_ERR_GENERIC;
  if (!attrname) return attr_adopted(YOL_ERR_GENERIC, attr);
  return attr_adopted(class_attr_addattr(c, gensym(attrname), attr), attr);
}
inline t_yol_err attr_add_to_object_attr(t_object *x, const char *attrname, t_object *attr) {
  if (!attr) return YOL_ERR_GENERIC;
  if (!attrname) return attr_adopted(YOL_ERR_GENERIC, attr);
  return attr_adopted(object_attr_addattr(x, gensym(attrname), attr), attr);
}

#endif

#endif
