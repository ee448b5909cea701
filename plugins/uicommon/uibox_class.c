/* The registration of a user-interface box class: class creation, attributes with their
   attribute-attributes and categories, methods, the default rectangle and the "box" namespace. */
#include <string.h>

#include "uibox.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"

t_class *uibox_class_new(const char *name, method newfn, method freefn, t_atom_long size,
                         t_atom_long jboxflags) {
  t_class *c = class_new(name, newfn, freefn, size, (method)0L, A_GIMME, 0);
  /* A class initialiser can carry on with null: uibox_addattrs, uibox_hidecolor, uibox_addmethods
     and uibox_register return at once for it. */
  if (!c) return NULL;
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, jboxflags);
  return c;
}

static void attr_long(t_class *c, const char *attr, const char *name, const char *value) {
  class_attr_addattr_parse(c, attr, name, gensym("long"), 0, value);
}

static void attr_symbol(t_class *c, const char *attr, const char *name, const char *value) {
  class_attr_addattr_parse(c, attr, name, gensym("symbol"), 0, value);
}

/* The default as text, typed as the attribute says of itself. */
static void attr_default(t_class *c, const t_uibox_attr *a) {
  /* The type comes from the attribute and not from the table, since an "rgba" entry was created as
     four float64 values. "atom" serves when no type is found. */
  t_object *attr = class_attr_get(c, gensym(a->name));
  t_symbol *type = attr ? (t_symbol *)object_method(attr, gensym("gettype")) : NULL;
  class_attr_addattr_parse(c, a->name, (a->props & UIBOX_DEFAULTNAME) ? "defaultname" : "default",
                           type ? type : gensym("atom"), 0, a->dflt);
}

/* Entries with the categories A, A, B set A, do nothing, then clear A and set B. *current keeps
   the table's pointer, not a copy of the text. */
static void set_category(t_class *c, const char **current, const char *category) {
  /* The pointer test also covers null after null; strcmp runs only when both texts exist, so equal
     texts at different addresses still form one run. */
  if (*current == category || (*current && category && !strcmp(*current, category))) return;
  if (*current) class_sticky_clear(c, gensym("sticky_attr"), gensym("category"));
  *current = category;
  if (category)
    class_sticky(c, gensym("sticky_attr"), gensym("category"),
                 attribute_new_parse("category", gensym("symbol"), 0, category));
}

static void add_one(t_class *c, const t_uibox_attr *a) {
  const int rgba = !strcmp(a->type, UIBOX_RGBA);
  t_object *attr =
      rgba
          ? attr_offset_array_new(a->name, gensym("float64"), 4, a->flags, a->getter, a->setter, 0, a->offset)
          : attr_offset_new(a->name, gensym(a->type), a->flags, a->getter, a->setter, a->offset);
  /* An attribute that cannot be made is skipped, and the loop in uibox_addattrs goes on with the
     next entry. */
  if (!attr) return;
  /* Must come before the declarations below, which find the attribute in the class by its name. */
  class_addattr(c, attr);
  if (rgba && !a->setter)
    object_method(attr, gensym("setmethod"), gensym("set"), (method)jgraphics_attr_setrgba);
  if (a->declared) a->declared(c, a);
  if (a->dflt) attr_default(c, a);
  if (a->props & UIBOX_SAVE) attr_long(c, a->name, "save", "1");
  if (a->props & UIBOX_PAINT) attr_long(c, a->name, "paint", "1");
  /* A style in the table wins, even for a colour. */
  if (a->style || rgba) attr_symbol(c, a->name, "style", a->style ? a->style : "rgba");
  /* Passed as a ready symbol through "s": parsed as message text, a label such as "Border Color"
     would split into two atoms at the space. */
  if (a->label) class_attr_addattr_format(c, a->name, "label", gensym("symbol"), 0, "s", gensym(a->label));
  if (a->order) attr_long(c, a->name, "order", a->order);
  if (a->enumvals) class_attr_addattr_parse(c, a->name, "enumvals", gensym("atom"), 0, a->enumvals);
  if (a->props & UIBOX_INVISIBLE) class_attr_addattr_parse(c, a->name, "invisible", gensym("long"), 1, "1");
}

void uibox_addattrs(t_class *c, const t_uibox_attr *attrs, t_atom_long count) {
  if (!c) return;
  const char *category = NULL;
  for (t_atom_long i = 0; i < count; ++i) {
    set_category(c, &category, attrs[i].category);
    add_one(c, attrs + i);
  }
  /* Ends the last run, so that attributes added to the class later do not fall into its category. */
  set_category(c, &category, NULL);
}

void uibox_addmethods(t_class *c, const t_uibox_method *methods, t_atom_long count) {
  if (!c) return;
  for (t_atom_long i = 0; i < count; ++i) {
    /* The list of argument types ends with 0, so a method without arguments passes that 0 alone. */
    if (methods[i].type == A_NOTHING)
      class_addmethod(c, methods[i].fn, methods[i].selector, 0);
    else
      class_addmethod(c, methods[i].fn, methods[i].selector, methods[i].type, 0);
  }
}

void uibox_hidecolor(t_class *c) {
  if (!c) return;
  class_attr_addattr_parse(c, "color", "save", gensym("long"), 0, "0");
  class_attr_addattr_parse(c, "color", "invisible", gensym("long"), 1, "1");
}

void uibox_register(t_class *c, const char *patching_rect, t_class **global) {
  /* Without a class, *global keeps the value it had. */
  if (!c) return;
  class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, patching_rect);
  *global = c;
  class_register(gensym("box"), c);
}
