// The comment box ("comment"): a box that shows its text and does nothing else. Its text field draws
// the text in the box's font and "textcolor"; the box fills its "bgcolor" behind it and has no
// border, inlets or outlets.
#include <cstddef>

#include "obj/class_internal.h"
#include "textbox_attrs.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/jbox.h"
#include "yol/jobjectbox.h"
#include "yol/jtextfield.h"

namespace {

t_class *s_comment_class = nullptr;

// The background is the box's "bgcolor"; no border.
t_yol_err comment_getdrawparams(t_jcomment *x, void *, t_jboxdrawparams *params) {
  if (!params) return -1;
  params->d_borderthickness = 0;
  params->d_bordercolor = {0., 0., 0., 0.};
  params->d_cornersize = 0;
  params->d_boxfillcolor = x->c_bgcolor;
  return 0;
}

// The text field draws the text.
void comment_paint(t_jcomment *, void *) {}

t_yol_err comment_notify(t_jcomment *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  return jbox_notify(&x->c_box, s, msg, sender, data);
}

}  // namespace

YOL_BEGIN_C

void *jcomment_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = object_dictionaryarg(argc, argv);
  if (!d || !s_comment_class) return nullptr;
  auto *x = static_cast<t_jcomment *>(object_alloc(s_comment_class));
  if (!x) return nullptr;
  if (jbox_new(&x->c_box, JCOMMENT_CREATE_FLAGS, argc, argv) != 0) {
    x->c_box.b_patcher = nullptr;  // nothing of a patcher to undo
    object_free(x);
    return nullptr;
  }
  x->c_box.b_firstin = reinterpret_cast<t_object *>(x);
  x->c_bgcolor = {1., 1., 1., 0.};
  if (t_textfield *tf = x->c_box.b_textfield) tf->tf_editonclick = 0;
  attr_dictionary_process(x, d);
  jbox_ready(&x->c_box);
  return x;
}

void jcomment_free(t_jcomment *x) {
  if (x->c_box.b_patcher) jbox_free(&x->c_box);
}

void jobjectbox_comment_classinit(void) {
  if (s_comment_class) return;
  t_class *c = class_new("comment", yol_method(jcomment_new), yol_method(jcomment_free),
                         static_cast<t_atom_long>(sizeof(t_jcomment)), nullptr, A_GIMME, 0);
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, JCOMMENT_CLASS_FLAGS);
  jbox_textfield_addmethods(c);
  c->c_noinlet = 1;
  class_addmethod(c, yol_method(comment_paint), "paint", A_CANT, 0);
  class_addmethod(c, yol_method(comment_getdrawparams), "getdrawparams", A_CANT, 0);
  class_addmethod(c, yol_method(comment_notify), "notify", A_CANT, 0);
  textbox_add_bgcolor(c, offsetof(t_jcomment, c_bgcolor), "1. 1. 1. 0.");
  textbox_textcolor_default(c);
  class_register(CLASS_BOX, c);
  s_comment_class = c;
}

YOL_END_C
