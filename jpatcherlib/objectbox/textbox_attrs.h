// The colour attributes that the box classes showing text share (the object box, the comment).
#ifndef YOL_JPATCHER_TEXTBOX_ATTRS_H
#define YOL_JPATCHER_TEXTBOX_ATTRS_H

#include <cstddef>

#include "yol/ext_class.h"

// "bgcolor": four float64 at the offset, saved, painting, an "rgba" in the category "Color" of the
// inspector, with the default (message text).
void textbox_add_bgcolor(t_class *c, std::ptrdiff_t offset, const char *defaults);
// Opaque black as the default of "textcolor", when the class has that attribute.
void textbox_textcolor_default(t_class *c);

#endif
