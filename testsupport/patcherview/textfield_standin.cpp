// The stand-in text field.
#include "textfield_standin.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"

namespace yoltest {

namespace {

// Builds a replacement text field object and swaps it into a box, so that both the model's text
// functions and the view's messages work on it. standin_textfield registers the class on first
// use, creates an instance, takes over the old field's settings and text, and frees the old field.
// From then on "seteditview" and "paint" land in the methods here, which leave counts for a test
// to read. s_class is set at the end of registration and is what the constructor allocates from.
t_class *s_class = nullptr;

void *standin_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<StandinTextfield *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->tf.tf_owner =
      argc > 0 && atom_gettype(argv) == A_OBJ ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  x->visible = 1;
  return x;
}
void standin_free(StandinTextfield *x) { textfield_settext(&x->tf, nullptr); }

// A field without text answers an empty string, so the result is never null.
const char *getptr_forview(StandinTextfield *x, t_object *) { return x->tf.tf_text ? x->tf.tf_text : ""; }
void seteditview(StandinTextfield *x, t_object *view) {
  x->editview = view;
  ++x->seteditviews;
}
void paint(StandinTextfield *x, t_object *view) {
  ++x->paints;
  t_jgraphics *g = patcherview_get_jgraphics(view);
  // The paint is already counted here, so one without a drawing context or text still shows in the
  // count.
  if (!g || !x->tf.tf_text) return;
  t_symbol *name = nullptr;
  double size = 12.0;
  t_atom_long face = 0;
  textfield_getfont(&x->tf, &name, &size, &face);
  // The two style bits are independent: a face of 3 sets both flags, a face of 2 only the first.
  jgraphics_select_font_face(g, name->s_name, face & 2 ? 1 : 0, face & 1 ? 1 : 0);
  jgraphics_set_font_size(g, size);
  jgraphics_set_source_jrgba(g, &x->tf.tf_textcolor);
  t_jgraphics_font_extents e{};
  jgraphics_font_extents(g, &e);
  const char *text = x->tf.tf_text;
  // Stops at the first return or newline, or at the end without one: "ab\ncd" draws "ab".
  std::string line(text, std::strcspn(text, "\r\n"));
  // Text is drawn from its baseline, so moving down by the ascent puts the top of the line at 0.
  jgraphics_move_to(g, 0.0, e.ascent);
  jgraphics_show_text(g, line.c_str());
}

void add_char(t_class *c, const char *name, std::ptrdiff_t offset) {
  class_addattr(c, attr_offset_new(name, gensym("char"), 0, nullptr, nullptr, offset));
}

void register_class() {
  if (s_class) return;
  t_class *c = class_new("textfieldstandin", yol_method(standin_new), yol_method(standin_free),
                         static_cast<t_atom_long>(sizeof(StandinTextfield)), nullptr, A_GIMME, 0);
  class_addmethod(c, yol_method(textfield_settext), "settext", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_gettextptr), "gettextptr", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_getlayoutinfo), "getlayoutinfo", A_CANT, 0);
  class_addmethod(c, yol_method(getptr_forview), "getptr_forview", A_CANT, 0);
  class_addmethod(c, yol_method(seteditview), "seteditview", A_CANT, 0);
  class_addmethod(c, yol_method(paint), "paint", A_CANT, 0);
  class_addattr(c, attr_offset_array_new("textcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(StandinTextfield, tf.tf_textcolor)));
  class_addattr(c, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(StandinTextfield, tf.tf_bgcolor)));
  class_addattr(c, attr_offset_array_new("textmargins", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(StandinTextfield, tf.tf_margins)));
  add_char(c, "ready", offsetof(StandinTextfield, tf.tf_ready));
  add_char(c, "wordwrap", offsetof(StandinTextfield, tf.tf_wordwrap));
  add_char(c, "autofixwidth", offsetof(StandinTextfield, tf.tf_autofixwidth));
  add_char(c, "editonclick", offsetof(StandinTextfield, tf.tf_editonclick));
  add_char(c, "wantsreturn", offsetof(StandinTextfield, tf.tf_wantsreturn));
  add_char(c, "readonly", offsetof(StandinTextfield, tf.tf_readonly));
  add_char(c, "selectallonedit", offsetof(StandinTextfield, selectallonedit));
  add_char(c, "wantstab", offsetof(StandinTextfield, wantstab));
  add_char(c, "noactivate", offsetof(StandinTextfield, noactivate));
  add_char(c, "autoscroll", offsetof(StandinTextfield, autoscroll));
  add_char(c, "useellipsis", offsetof(StandinTextfield, useellipsis));
  add_char(c, "visible", offsetof(StandinTextfield, visible));
  class_register(CLASS_NOBOX, c);
  s_class = c;
}

}  // namespace

StandinTextfield *standin_textfield(t_object *box) {
  auto *b = reinterpret_cast<t_jbox *>(box);
  if (!b || !b->b_textfield) return nullptr;
  register_class();
  t_atom a;
  atom_setobj(&a, box);
  auto *x = static_cast<StandinTextfield *>(object_new_typed(CLASS_NOBOX, gensym("textfieldstandin"), 1, &a));
  // On failure the box still has its old field, untouched.
  if (!x) return nullptr;
  t_textfield *old = b->b_textfield;
  // The struct copy below overwrites the new object's header with the old one's, so it is kept
  // here and put back.
  t_object header = x->tf.tf_ob;
  x->tf = *old;  // its settings; the text is copied below
  x->tf.tf_ob = header;
  x->tf.tf_owner = box;
  // After the copy this points at the old field's string. It is cleared so that the two fields
  // never share one, and the text is set afresh while the old field still exists.
  x->tf.tf_text = nullptr;
  x->tf.tf_textlen = 0;
  textfield_settext(&x->tf, old->tf_text);
  b->b_textfield = &x->tf;
  object_free(old);
  return x;
}

}  // namespace yoltest
