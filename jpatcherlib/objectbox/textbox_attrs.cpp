/*
 * Gives a class its colour attributes' properties, each handed over as text and parsed into the
 * type named beside it.
 */
#include "textbox_attrs.h"

#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_symbol.h"

namespace {

void prop(t_class *c, const char *attr, const char *name, const char *type, const char *text) {
  class_attr_addattr_parse(c, attr, name, gensym(type), 0, text);
}

}  // namespace

void textbox_add_bgcolor(t_class *c, std::ptrdiff_t offset, const char *defaults) {
  class_addattr(c, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0, offset));
  prop(c, "bgcolor", "default", "float64", defaults);
  prop(c, "bgcolor", "save", "long", "1");
  prop(c, "bgcolor", "paint", "long", "1");
  prop(c, "bgcolor", "style", "symbol", "rgba");
  // The inner quotes keep the two words together as one symbol when the text is parsed.
  prop(c, "bgcolor", "label", "symbol", "\"Background Color\"");
  prop(c, "bgcolor", "category", "symbol", "Color");
}

void textbox_textcolor_default(t_class *c) {
  // Call this once the class has the attribute; before that, it silently sets nothing.
  if (class_attr_get(c, gensym("textcolor"))) prop(c, "textcolor", "default", "float64", "0. 0. 0. 1.");
}
