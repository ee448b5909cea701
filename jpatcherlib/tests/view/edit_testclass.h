// What the text editing tests share: a user-interface box class with a text field ("edittestbox")
// that records "enter", "textchangedfrommenu" and the keys its "keyfilter" sees (swallowing those the
// test names), and object boxes made from their text.
#ifndef YOL_JPATCHER_TESTS_VIEW_EDIT_TESTCLASS_H
#define YOL_JPATCHER_TESTS_VIEW_EDIT_TESTCLASS_H

#include <string>
#include <vector>

#include "box_at.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jclipboard.h"
#include "yol/jpatcher_api.h"

namespace edittest {

struct Log {
  int enters = 0;
  int menuChanges = 0;            // "textchangedfrommenu"
  std::vector<t_atom_long> keys;  // characters the filter saw
  std::string swallow;            // characters it swallows
};
inline Log &log() {
  static Log l;
  return l;
}

inline void *editbox_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<t_jbox *>(object_alloc(class_findbyname(gensym("box"), s)));
  if (!x) return nullptr;
  if (jbox_new(x, JBOX_TEXTFIELD, argc, argv) != 0) {
    object_free(x);
    return nullptr;
  }
  x->b_firstin = reinterpret_cast<t_object *>(x);
  jbox_ready(x);
  return x;
}
inline void editbox_free(t_jbox *x) { jbox_free(x); }
inline void editbox_enter(t_jbox *) { ++log().enters; }
inline void editbox_menuchange(t_jbox *) { ++log().menuChanges; }
inline t_atom_long editbox_keyfilter(t_jbox *, t_object *, t_atom_long *, t_atom_long *,
                                     t_atom_long *character) {
  log().keys.push_back(*character);
  return log().swallow.find(static_cast<char>(*character)) == std::string::npos ? 1 : 0;
}

inline void editbox_register() {
  if (class_findbyname(gensym("box"), gensym("edittestbox"))) return;
  t_class *c = class_new("edittestbox", yol_method(editbox_new), yol_method(editbox_free), sizeof(t_jbox),
                         nullptr, A_GIMME, 0);
  jbox_initclass(c, JBOX_TEXTFIELD);
  class_addmethod(c, yol_method(editbox_enter), "enter", A_CANT, 0);
  class_addmethod(c, yol_method(editbox_menuchange), "textchangedfrommenu", A_CANT, 0);
  class_addmethod(c, yol_method(editbox_keyfilter), "keyfilter", A_CANT, 0);
  class_register(gensym("box"), c);
}

// A box of the class with the text.
inline t_object *editbox(t_object *patcher, const char *text, double x, double y, double w = 80,
                         double h = 22) {
  t_object *b = viewtest::box_at(patcher, "edittestbox", x, y, w, h);
  if (b) object_method(b, gensym("settext"), text);
  return b;
}

// An object box made from its text.
inline t_object *objectbox(t_object *patcher, const char *text, double x, double y, double w = 80,
                           double h = 22) {
  t_dictionary *inner = dictionary_new();
  dictionary_appendsym(inner, gensym("yolclass"), gensym("newobj"));
  dictionary_appendstring(inner, gensym("text"), text);
  t_atom r[4];
  atom_setfloat(r, x);
  atom_setfloat(r + 1, y);
  atom_setfloat(r + 2, w);
  atom_setfloat(r + 3, h);
  dictionary_appendatoms(inner, gensym("patching_rect"), 4, r);
  t_dictionary *outer = dictionary_new();
  dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(inner));
  t_atom a, rv;
  atom_setobj(&a, outer);
  atom_setobj(&rv, nullptr);
  jpatcher_newobject(patcher, gensym("newobject"), 1, &a, &rv);
  object_free(outer);
  return static_cast<t_object *>(atom_getobj(&rv));
}

// The text the clipboard store holds, or empty.
inline std::string clipboard_text() {
  t_handle h = sysmem_newhandle(0);
  std::string s;
  if (jclipboard_getstore()->gettext(h) == YOL_ERR_NONE)
    s.assign(*h, static_cast<size_t>(sysmem_handlesize(h)));
  sysmem_freehandle(h);
  return s;
}

// The box's text.
inline std::string text_of(t_object *box) {
  char *text = nullptr;
  t_object *tf = jbox_get_textfield(box);
  if (tf) object_method(tf, gensym("gettextptr"), &text, nullptr);
  return text ? std::string(text) : std::string();
}

}  // namespace edittest

#endif
