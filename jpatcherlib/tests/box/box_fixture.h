// What the box header's tests share: a small box class of their own ("boxtest": a UI box standing
// for itself, with a chosen number of inlets and outlets, the "color" and font attributes, and
// attributes of its own added after the common ones), a stand-in patcher view with the states the
// box reads, and a patcher to put boxes in.
#ifndef YOL_JPATCHER_TESTS_BOX_FIXTURE_H
#define YOL_JPATCHER_TESTS_BOX_FIXTURE_H

#include <cstddef>
#include <string>
#include <vector>

#include "patcher_fixture.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_inlet.h"
#include "yol/ext_linklist.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "yol/jpatcher.h"
#include "test_box.h"

namespace boxtest {

struct TestBox {
  t_jbox b;
  t_atom_long level;  // "level": saved, default 0
  t_atom_long shade;  // "shade": saved, no default: always written
  t_atom_long secret; // "secret": not saved
  t_atom_long in;     // current proxy inlet
};

// Inlets and outlets the next box is made with (besides its own leftmost inlet).
inline t_atom_long &next_inlets() {
  static t_atom_long n = 0;
  return n;
}
inline t_atom_long &next_outlets() {
  static t_atom_long n = 1;
  return n;
}

inline t_class *&testbox_class() {
  static t_class *c = nullptr;
  return c;
}

inline void *testbox_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = yoltest::test_box_new<TestBox>(testbox_class(), JBOX_DRAWFIRSTIN, argc, argv);
  if (!x) return nullptr;
  for (t_atom_long i = next_inlets(); i >= 1; i--) proxy_new(x, i, &x->in);
  for (t_atom_long i = next_outlets() - 1; i >= 0; i--) outlet_new(x, i == 0 ? "int" : nullptr);  // right to left
  if (argc >= 2 && argv[1].a_type == A_OBJ && argv[1].a_w.w_obj)
    attr_dictionary_process(x, reinterpret_cast<t_dictionary *>(argv[1].a_w.w_obj));
  jbox_ready(&x->b);
  return x;
}
inline void testbox_free(TestBox *x) { jbox_free(&x->b); }
inline t_yol_err testbox_notify(TestBox *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  return jbox_notify(&x->b, s, msg, sender, data);
}

inline void testbox_register() {
  if (testbox_class()) return;
  t_class *c = class_new("boxtest", yol_method(testbox_new), yol_method(testbox_free),
                         sizeof(TestBox), nullptr, A_GIMME, 0);
  jbox_initclass(c, JBOX_COLOR | JBOX_FONTATTR);
  class_addattr(c, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, offsetof(TestBox, level)));
  class_attr_addattr_parse(c, "level", "save", gensym("long"), 0, "1");
  class_attr_addattr_parse(c, "level", "default", gensym("atom"), 0, "0");
  class_addattr(c, attr_offset_new("shade", gensym("long"), 0, nullptr, nullptr, offsetof(TestBox, shade)));
  class_attr_addattr_parse(c, "shade", "save", gensym("long"), 0, "1");
  class_addattr(c, attr_offset_new("secret", gensym("long"), 0, nullptr, nullptr, offsetof(TestBox, secret)));
  class_addmethod(c, yol_method(testbox_notify), "notify", A_CANT, 0);
  class_register(gensym("box"), c);
  testbox_class() = c;
}

// A class of boxes standing for themselves, records of Rec (a t_jbox first), made by jbox_new with
// Flags; Class holds the class once made_box_class has made it.
template <t_class **Class, t_atom_long Flags, class Rec = t_jbox>
void *madebox_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = reinterpret_cast<t_jbox *>(object_alloc(*Class));
  if (jbox_new(x, Flags, argc, argv) != 0) {
    object_free(x);
    return nullptr;
  }
  x->b_firstin = reinterpret_cast<t_object *>(x);
  jbox_ready(x);
  return x;
}
inline void madebox_free(t_jbox *x) { jbox_free(x); }
// The new class (not yet initialised as a box class nor registered).
template <t_class **Class, t_atom_long Flags, class Rec = t_jbox>
t_class *made_box_class(const char *name) {
  *Class = class_new(name, yol_method(madebox_new<Class, Flags, Rec>), yol_method(madebox_free), sizeof(Rec),
                     nullptr, A_GIMME, 0);
  return *Class;
}

// A stand-in for a patcher view: the locked, presentation and unlocked-interaction states.
struct TestView {
  t_object ob;
  t_atom_long locked;
  t_atom_long presentation;
  t_atom_long unlockedinteraction;
};

inline t_class *&testview_class() {
  static t_class *c = nullptr;
  return c;
}
inline void *testview_new() { return object_alloc(testview_class()); }
// What the views were told: "boxnotify" message names with the box.
struct Heard {
  std::string msg;
  t_object *box;
};
inline std::vector<Heard> &heard() {
  static std::vector<Heard> h;
  return h;
}
inline void testview_boxnotify(TestView *, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc >= 2 && argv[0].a_type == A_SYM && argv[1].a_type == A_OBJ)
    heard().push_back({argv[0].a_w.w_sym->s_name, argv[1].a_w.w_obj});
}
inline void testview_register() {
  if (testview_class()) return;
  t_class *c = class_new("boxtest_view", yol_method(testview_new), nullptr, sizeof(TestView), nullptr, 0);
  class_addattr(c, attr_offset_new("locked", gensym("long"), 0, nullptr, nullptr, offsetof(TestView, locked)));
  class_addattr(c, attr_offset_new("presentation", gensym("long"), 0, nullptr, nullptr, offsetof(TestView, presentation)));
  class_addattr(c, attr_offset_new("unlockedinteraction", gensym("long"), 0, nullptr, nullptr,
                                   offsetof(TestView, unlockedinteraction)));
  class_addmethod(c, yol_method(testview_boxnotify), "boxnotify", A_GIMME, 0);
  class_register(gensym("nobox"), c);
  testview_class() = c;
}

// A stand-in patcher laid out as the patcher record with its defaults, for builds whose patcher
// class is not there: it owns its boxes and frees them with itself.
inline t_class *&standin_class() {
  static t_class *c = nullptr;
  return c;
}
inline void *standin_new() {
  auto *p = static_cast<t_jpatcher *>(object_alloc(standin_class()));
  if (!p) return nullptr;
  p->p_boxes = linklist_new();
  linklist_flags(p->p_boxes, CONTAINER_FLAG_REF);
  p->p_nextobjectid = 1;
  p->p_inlettargetwidth = 9;
  p->p_inletscaleratio = 0.85;
  p->p_inletinset = 5;
  p->p_iocornersize = 3;
  p->p_default_fontname = gensym("Arial");
  p->p_default_fontsize = 12;
  p->p_boxdefaults = t_jpatcher_boxdefaults{3, 0, 3, 0, 0, 1, 0, {146 / 255., 146 / 255., 146 / 255., 1}, {1, 1, 1, 0}};
  return p;
}
inline void standin_free(t_jpatcher *p) {
  p->p_freed = 1;
  while (linklist_getsize(p->p_boxes) > 0) object_free(linklist_getindex(p->p_boxes, 0));
  object_free(p->p_boxes);
}
inline void standin_register() {
  if (standin_class()) return;
  t_class *c = class_new("boxtest_patcher", yol_method(standin_new), yol_method(standin_free), sizeof(t_jpatcher),
                         nullptr, 0);
  class_register(gensym("nobox"), c);
  standin_class() = c;
}

// A patcher: the patcher class's, else the stand-in.
inline t_object *new_patcher() {
  // Asking for the class also links the patcher's part of the model into the test program.
  if (jpatcher_class())
    if (auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr))) return p;
  standin_register();
  return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("boxtest_patcher"), 0, nullptr));
}

class BoxFixture : public patchertest::PatcherFixture {
 protected:
  void SetUp() override {
    testbox_register();
    testview_register();
    next_inlets() = 0;
    next_outlets() = 1;
    patcher = new_patcher();
    ASSERT_NE(patcher, nullptr);
  }
  void TearDown() override {
    if (patcher && jp()->p_views)
      for (t_object *v : views) linklist_chuckobject(jp()->p_views, v);
    for (t_object *v : views) object_free(v);
    views.clear();
    if (patcher) object_free(patcher);
    patcher = nullptr;
  }

  t_jpatcher *jp() const { return reinterpret_cast<t_jpatcher *>(patcher); }

  // A box of the class in the patcher from a dictionary (null: none); the dictionary stays the
  // caller's.
  template <class T>
  T *make_in(const char *cls, t_dictionary *d) {
    t_atom a[2];
    atom_setobj(a, patcher);
    atom_setobj(a + 1, reinterpret_cast<t_object *>(d));
    return static_cast<T *>(object_new_typed(gensym("box"), gensym(cls), d ? 2 : 1, a));
  }
  // A test box from a dictionary (null: none).
  TestBox *make(t_dictionary *d = nullptr, t_atom_long inlets = 0, t_atom_long outlets = 1) {
    next_inlets() = inlets;
    next_outlets() = outlets;
    return make_in<TestBox>("boxtest", d);
  }
  // A box without dictionary with that many inlets and outlets.
  TestBox *io(t_atom_long inlets, t_atom_long outlets = 1) { return make(static_cast<t_dictionary *>(nullptr), inlets, outlets); }
  // A box from "@key value ..." text.
  TestBox *make(const char *text, t_atom_long inlets = 0, t_atom_long outlets = 1) {
    t_dictionary *d = dictionary_fromtext(text);
    TestBox *b = make(d, inlets, outlets);
    object_free(d);
    return b;
  }
  // The "text" the box writes into its dictionary, or "(none)".
  static std::string saved_text(t_jbox *b) {
    t_dictionary *out = dictionary_new();
    jbox_appendtodictionary(b, out);
    const char *text = nullptr;
    std::string r = dictionary_getstring(out, gensym("text"), &text) == 0 && text ? text : "(none)";
    object_free(out);
    return r;
  }
  t_object *view(bool locked, bool presentation, bool unlocked = false) {
    auto *v = static_cast<TestView *>(object_new_typed(gensym("nobox"), gensym("boxtest_view"), 0, nullptr));
    v->locked = locked;
    v->presentation = presentation;
    v->unlockedinteraction = unlocked;
    views.push_back(&v->ob);
    return &v->ob;
  }

  t_object *patcher = nullptr;
  std::vector<t_object *> views;
};

inline t_object *O(void *p) { return static_cast<t_object *>(p); }

}  // namespace boxtest

#endif
