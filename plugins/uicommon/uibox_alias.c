/* The legacy aliases of a colour attribute of a user-interface box class. */
#include "uibox.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

void uibox_addalias(t_class *c, const char *colour, const char *alias, t_atom_long invisible) {
  t_object *attr = c ? class_attr_get(c, gensym(colour)) : NULL;
  t_object *copy = attr ? (t_object *)object_clone(attr) : NULL;
  if (!copy) return;
  /* The copy still bears the colour's name. It is renamed before it enters the class, because
     class_attr_addattr_parse below finds it there by the alias. */
  object_method(copy, gensym("setname"), gensym(alias));
  class_addattr(c, copy);
  class_attr_addattr_parse(c, alias, "alias", gensym("symbol"), 0, colour);
  /* Replaces the setter of the copy alone, so the colour keeps its own. */
  object_method(copy, gensym("setmethod"), gensym("set"), (method)jgraphics_attr_setrgb_alias);
  if (invisible) class_attr_addattr_parse(c, alias, "invisible", gensym("long"), 1, "1");
}
