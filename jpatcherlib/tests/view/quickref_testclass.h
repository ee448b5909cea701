// What the quick-reference tests share: an object class for object boxes ("qrtest": inlet 1 takes
// numbers only, inlet 2 is a proxy; "set" is marked for inlet 0 alone; "size" holds six values,
// "mode" one), a user-interface box that is its own object and logs "help" and "reference"
// ("qrui"), and the controls the menu makes ("button", "number", "flonum", "message": one outlet;
// a message box keeps the text it was made with, also in its text field).
#ifndef YOL_JPATCHER_TESTS_VIEW_QUICKREF_TESTCLASS_H
#define YOL_JPATCHER_TESTS_VIEW_QUICKREF_TESTCLASS_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_inlet.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "yol/jpatcher_api.h"

namespace qrtest {

struct QrObject {
  t_object ob;
  void *proxy;
  t_atom_long where;
  t_atom_long size[6];
  t_atom_long mode;
};

struct Log {
  std::vector<std::string> uiMessages;      // "help", "reference" reaching a "qrui" box
  std::map<t_object *, std::string> texts;  // of the message boxes made
};
inline Log &log() {
  static Log l;
  return l;
}

inline void *qr_new(t_symbol *, t_atom_long, t_atom *) {
  auto *x = static_cast<QrObject *>(object_alloc(class_findbyname(CLASS_BOX, gensym("qrtest"))));
  if (!x) return nullptr;
  x->proxy = proxy_new(x, 2, &x->where);  // inlets are made right to left
  intin(x, 1);
  for (int i = 0; i < 6; ++i) x->size[i] = i + 1;
  x->mode = 3;
  return x;
}
inline void qr_free(QrObject *x) { object_free(x->proxy); }
inline void qr_ignore(QrObject *) {}
inline void qr_ignore_long(QrObject *, t_atom_long) {}
inline void qr_ignore_float(QrObject *, double) {}
inline void qr_ignore_gimme(QrObject *, t_symbol *, t_atom_long, t_atom *) {}

// A box of the given class with an outlet; a "message" keeps its "text", a "qrui" logs two messages.
inline void *ui_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<t_jbox *>(object_alloc(class_findbyname(CLASS_BOX, s)));
  if (!x) return nullptr;
  const bool message = s == gensym("message");
  if (jbox_new(x, message ? JBOX_TEXTFIELD : 0, argc, argv) != 0) {
    object_free(x);
    return nullptr;
  }
  x->b_firstin = reinterpret_cast<t_object *>(x);
  outlet_new(x, nullptr);
  for (t_atom_long i = 0; i < argc; ++i) {
    const char *text = nullptr;
    if (t_dictionary *d = object_dictionaryarg(argc - i, argv + i);
        d && dictionary_getstring(d, gensym("text"), &text) == 0)
      log().texts[reinterpret_cast<t_object *>(x)] = text;
  }
  jbox_ready(x);
  if (message)  // its text in the field that editing shows
    object_method(x, gensym("settext"), log().texts[reinterpret_cast<t_object *>(x)].c_str());
  return x;
}
inline void ui_free(t_jbox *x) { jbox_free(x); }
inline void ui_help(t_jbox *, t_symbol *s, t_atom_long, t_atom *) { log().uiMessages.push_back(s->s_name); }

inline void register_classes() {
  if (class_findbyname(CLASS_BOX, gensym("qrtest"))) return;
  t_class *c =
      class_new("qrtest", yol_method(qr_new), yol_method(qr_free), sizeof(QrObject), nullptr, A_GIMME, 0);
  class_addmethod(c, yol_method(qr_ignore_gimme), "set", A_GIMME, 0);
  class_addmethod(c, yol_method(qr_ignore), "go", 0);
  class_addmethod(c, yol_method(qr_ignore), "bang", 0);
  class_addmethod(c, yol_method(qr_ignore_long), "int", A_LONG, 0);
  class_addmethod(c, yol_method(qr_ignore_float), "float", A_FLOAT, 0);
  class_addattr(
      c, attr_offset_array_new("size", gensym("long"), 6, 0, nullptr, nullptr, 0, offsetof(QrObject, size)));
  class_addattr(c, attr_offset_new("mode", gensym("long"), 0, nullptr, nullptr, offsetof(QrObject, mode)));
  // Methods are recorded once: mark "set" for inlet 0 before any object is made.
  auto *methods = static_cast<t_hashtab *>(class_extra_lookup(c, gensym("methods")));
  t_object *mo = nullptr;
  if (methods && hashtab_lookup(methods, gensym("set"), &mo) == 0 && mo)
    object_addattr_parse(mo, "inlet", gensym("long"), 0, "1");
  class_register(CLASS_BOX, c);

  for (const char *name : {"qrui", "button", "number", "flonum", "message"}) {
    t_class *u =
        class_new(name, yol_method(ui_new), yol_method(ui_free), sizeof(t_jbox), nullptr, A_GIMME, 0);
    jbox_initclass(u, std::string(name) == "message" ? JBOX_TEXTFIELD : 0);
    if (std::string(name) == "qrui") {
      class_addmethod(u, yol_method(ui_help), "help", A_GIMME, 0);
      class_addmethod(u, yol_method(ui_help), "reference", A_GIMME, 0);
    }
    class_register(CLASS_BOX, u);
  }
}

// An object box of the text at (x, y), w by 22.
inline t_object *objectbox(t_object *patcher, const char *text, double x, double y, double w = 80) {
  t_dictionary *d = dictionary_sprintf("@yolclass newobj @patching_rect %f %f %f 22", x, y, w);
  dictionary_appendstring(d, gensym("text"), text);
  t_dictionary *outer = dictionary_new();
  dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(d));
  t_atom a, rv;
  atom_setobj(&a, outer);
  atom_setobj(&rv, nullptr);
  jpatcher_newobject(patcher, gensym("newobject"), 1, &a, &rv);
  object_free(outer);
  return static_cast<t_object *>(atom_getobj(&rv));
}

// A box of a user-interface class of the test at (x, y), 40 by 20.
inline t_object *uibox(t_object *patcher, const char *cls, double x, double y) {
  t_dictionary *d = dictionary_sprintf("@patching_rect %f %f 40 20", x, y);
  t_atom av[2];
  atom_setobj(av, patcher);
  atom_setobj(av + 1, d);
  auto *b = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym(cls), 2, av));
  object_free(d);
  return b;
}

}  // namespace qrtest

#endif
