// The text field of a box: its text, its look, and the layout of the text in a given width with
// the box's font (display-free; measured through the text-measuring layer).
#include <cmath>
#include <cstddef>
#include <cstring>

#include "textlayout.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jtextfield.h"

namespace {

t_class *s_textfield_class = nullptr;

void *textfield_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<t_textfield *>(object_alloc(s_textfield_class));
  if (!x) return nullptr;
  x->tf_owner = argc > 0 && atom_gettype(argv) == A_OBJ ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  x->tf_textcolor = {0., 0., 0., 1.};
  x->tf_bgcolor = {1., 1., 1., 0.};
  x->tf_margins[0] = TEXTFIELD_MARGIN_LEFT;
  x->tf_margins[1] = TEXTFIELD_MARGIN_TOP;
  x->tf_margins[2] = TEXTFIELD_MARGIN_RIGHT;
  x->tf_margins[3] = TEXTFIELD_MARGIN_BOTTOM;
  x->tf_wordwrap = 1;
  x->tf_editonclick = 1;
  x->tf_wantsreturn = 1;
  return x;
}

void textfield_free(t_textfield *x) {
  if (x->tf_text) sysmem_freeptr(x->tf_text);
  x->tf_text = nullptr;
  x->tf_textlen = 0;
}

void add_char_attr(t_class *c, const char *name, std::ptrdiff_t offset) {
  class_addattr(c, attr_offset_new(name, gensym("char"), 0, nullptr, nullptr, offset));
}

}  // namespace

YOL_BEGIN_C

void textfield_settext(t_textfield *x, const char *text) {
  if (!x) return;
  std::size_t n = text ? std::strlen(text) : 0;
  char *copy = nullptr;
  if (n) {
    copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)));
    if (!copy) return;  // the old text stays
    std::memcpy(copy, text, n + 1);
  }
  if (x->tf_text) sysmem_freeptr(x->tf_text);
  x->tf_text = copy;
  x->tf_textlen = static_cast<t_atom_long>(n);
}

t_yol_err textfield_gettextptr(t_textfield *x, char **text, t_atom_long *size) {
  if (!x) return -1;
  if (text) *text = x->tf_text;
  if (size) *size = x->tf_textlen;
  return 0;
}

const char *textfield_getptr(t_textfield *x) { return x ? x->tf_text : nullptr; }

void textfield_getfont(t_textfield *x, t_symbol **name, double *size, t_atom_long *face) {
  t_symbol *n = gensym("Arial");
  double s = 12.;
  t_atom_long f = 0;
  if (x && x->tf_owner) {
    auto *box = reinterpret_cast<t_jbox *>(x->tf_owner);
    if (box->b_fontname && box->b_fontname->s_name[0]) n = box->b_fontname;
    if (box->b_fontsize > 0) s = box->b_fontsize;
    f = box->b_fontface;
  }
  if (name) *name = n;
  if (size) *size = s;
  if (face) *face = f;
}

t_yol_err textfield_getlayoutinfo(t_textfield *x, t_atom_long, double *width, double *height, t_atom_long *lines,
                                  double *minwidth, double *minheight) {
  if (!x || !width || !height) return -1;
  textmeasure::Font font{};
  textfield_getfont(x, &font.name, &font.size, &font.face);
  double hmargins = x->tf_margins[0] + x->tf_margins[2];
  double vmargins = x->tf_margins[1] + x->tf_margins[3];
  textlayout::Result r =
      textlayout::layout(font, x->tf_text, static_cast<std::size_t>(x->tf_textlen), *width - hmargins, x->tf_wordwrap);
  *width = std::ceil(r.width + hmargins);
  *height = std::ceil(r.height + vmargins);
  if (lines) *lines = r.lines;
  if (minwidth) *minwidth = std::ceil(textmeasure::text_width(font, "M", 1) + hmargins);
  if (minheight) *minheight = std::ceil(textmeasure::line_height(font) + vmargins);
  return 0;
}

void textfield_initclass(void) {
  if (s_textfield_class) return;
  t_class *c = class_new("textfield", yol_method(textfield_new), yol_method(textfield_free),
                         static_cast<t_atom_long>(sizeof(t_textfield)), nullptr, A_GIMME, 0);
  class_addmethod(c, yol_method(textfield_settext), "settext", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_gettextptr), "gettextptr", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_getptr), "getptr", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_getlayoutinfo), "getlayoutinfo", A_CANT, 0);
  class_addattr(c, attr_offset_new("owner", gensym("object"), ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER, nullptr,
                                   nullptr, offsetof(t_textfield, tf_owner)));
  class_addattr(c, attr_offset_array_new("textcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(t_textfield, tf_textcolor)));
  class_addattr(c, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(t_textfield, tf_bgcolor)));
  class_addattr(c, attr_offset_array_new("textmargins", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(t_textfield, tf_margins)));
  add_char_attr(c, "ready", offsetof(t_textfield, tf_ready));
  add_char_attr(c, "dontsave", offsetof(t_textfield, tf_dontsave));
  add_char_attr(c, "wordwrap", offsetof(t_textfield, tf_wordwrap));
  add_char_attr(c, "autofixwidth", offsetof(t_textfield, tf_autofixwidth));
  add_char_attr(c, "editonclick", offsetof(t_textfield, tf_editonclick));
  add_char_attr(c, "wantsreturn", offsetof(t_textfield, tf_wantsreturn));
  add_char_attr(c, "readonly", offsetof(t_textfield, tf_readonly));
  add_char_attr(c, "centerjust", offsetof(t_textfield, tf_centered));
  class_register(CLASS_NOBOX, c);
  s_textfield_class = c;
}

YOL_END_C
