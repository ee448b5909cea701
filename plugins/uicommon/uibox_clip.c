/* Clipping the values set to an attribute of a user-interface box class. */
#include "uibox.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_symbol.h"

void uibox_clip(t_class *c, const char *name, double min, double max, t_atom_long usemin,
                t_atom_long usemax) {
  t_object *attr = c ? class_attr_get(c, gensym(name)) : NULL;
  if (attr) attr_addfilter_clip(attr, min, max, usemin, usemax);
}
