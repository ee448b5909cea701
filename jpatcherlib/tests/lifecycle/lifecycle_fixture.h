// What the lifecycle tests share: patchers, object boxes made from text (subpatchers included),
// boxes of a small recording class ("lcrec": logs "freebang", "enable", "imbed", numbers, other
// messages and its freeing with
// its patching x as its label), and the lifecycle set-up installed.
#ifndef YOL_JPATCHER_TESTS_LIFECYCLE_FIXTURE_H
#define YOL_JPATCHER_TESTS_LIFECYCLE_FIXTURE_H

#include <string>
#include <vector>

#include "patcher_fixture.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_path.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jobjectbox.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jundo.h"
#include "test_box.h"

namespace lifecycletest {

using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;

inline std::vector<std::string> &events() {
  static std::vector<std::string> e;
  return e;
}

struct LcRec {
  t_jbox b;
  void *out;
};

inline std::string label(LcRec *x) { return std::to_string(static_cast<int>(x->b.b_patching_rect.x)); }

inline void *lcrec_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_class *c = class_findbyname(CLASS_BOX, gensym("lcrec"));
  auto *x = yoltest::test_box_new<LcRec>(c, JBOX_DRAWFIRSTIN, argc, argv);
  if (!x) return nullptr;
  x->out = outlet_new(x, nullptr);
  jbox_ready(&x->b);
  return x;
}
inline void lcrec_free(LcRec *x) {
  events().push_back("free " + label(x));
  jbox_free(&x->b);
}
inline void lcrec_freebang(LcRec *x) { events().push_back("freebang " + label(x)); }
inline void lcrec_enable(LcRec *x, t_atom_long v) { events().push_back("enable " + label(x) + " " + std::to_string(v)); }
inline void lcrec_int(LcRec *x, t_atom_long v) { events().push_back("int " + label(x) + " " + std::to_string(v)); }
inline void lcrec_anything(LcRec *x, t_symbol *s, t_atom_long, t_atom *) {
  events().push_back("message " + label(x) + " " + s->s_name);
}
inline void lcrec_pupdate(LcRec *x, t_object *object, t_object *patcher) {
  events().push_back("pupdate " + label(x) + (object == &x->b.b_ob ? " self" : " other") +
                     (patcher == reinterpret_cast<t_object *>(x->b.b_patcher) ? " patcher " : " ? ") +
                     std::to_string(path_getdefault()));
}
inline void lcrec_imbed(LcRec *x, t_object *holder) {
  events().push_back("imbed " + label(x) + (holder ? " box" : " none"));
}

inline void lcrec_register() {
  if (class_findbyname(CLASS_BOX, gensym("lcrec"))) return;
  t_class *c = class_new("lcrec", yol_method(lcrec_new), yol_method(lcrec_free), sizeof(LcRec), nullptr, A_GIMME, 0);
  jbox_initclass(c, 0);
  class_addmethod(c, yol_method(lcrec_freebang), "freebang", A_CANT, 0);
  class_addmethod(c, yol_method(lcrec_enable), "enable", A_CANT, 0);
  class_addmethod(c, yol_method(lcrec_imbed), "imbed", A_CANT, 0);
  class_addmethod(c, yol_method(lcrec_int), "int", A_LONG, 0);
  class_addmethod(c, yol_method(lcrec_pupdate), "pupdate", A_CANT, 0);
  class_addmethod(c, yol_method(lcrec_anything), "anything", A_GIMME, 0);
  class_register(CLASS_BOX, c);
}

class LifecycleFixture : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    PatcherFixture::SetUpTestSuite();
    jpatcher_lifecycle_init();
    lcrec_register();
  }
  void SetUp() override {
    events().clear();
    top = patcher();
    ASSERT_NE(top, nullptr);
  }
  void TearDown() override {
    if (top) object_free(top);
    top = nullptr;
    for (t_jpatcher *p : extra) object_free(p);
    extra.clear();
  }

  // A new top-level patcher from a (possibly empty) dictionary text; freed by the fixture when
  // keep is set.
  t_jpatcher *patcher(const char *text = nullptr, bool keep = false) {
    t_dictionary *d = text ? dictionary_fromtext(text) : dictionary_new();
    t_atom a = O(d);
    auto *p = static_cast<t_jpatcher *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
    object_free(d);
    if (p && keep) extra.push_back(p);
    return p;
  }
  // A box made by its class in the patcher from the dictionary.
  static t_object *make(t_jpatcher *p, const char *classname, t_dictionary *d) {
    dictionary_appendobject_flags(d, gensym("#P"), reinterpret_cast<t_object *>(p), DICTIONARY_ENTRY_REF);
    t_atom a = O(d);
    // "#P" names the patcher that receives new objects while they are made, as when loading.
    t_symbol *hashP = gensym("#P");
    t_object *saved = hashP->s_thing;
    hashP->s_thing = reinterpret_cast<t_object *>(p);
    auto *b = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym(classname), 1, &a));
    hashP->s_thing = saved;
    dictionary_chuckentry(d, gensym("#P"));
    return b;
  }
  // An object box of that text; extra: more "@key value" settings.
  static t_jbox *objbox(t_jpatcher *p, const char *text, const char *extra = nullptr) {
    t_dictionary *d = extra ? dictionary_fromtext(extra) : dictionary_new();
    dictionary_appendstring(d, gensym("text"), text);
    auto *b = reinterpret_cast<t_jbox *>(make(p, "newobj", d));
    object_free(d);
    return b;
  }
  // A recorder box labelled by its x.
  static t_jbox *rec(t_jpatcher *p, double x, const char *extra = nullptr) {
    t_dictionary *d = extra ? dictionary_fromtext(extra) : dictionary_new();
    t_atom r[4] = {F(x), F(10), F(40), F(20)};
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    t_atom av[2] = {O(p), O(d)};
    auto *b = static_cast<t_jbox *>(object_new_typed(CLASS_BOX, gensym("lcrec"), 2, av));
    object_free(d);
    return b;
  }
  // A subpatcher box ("p name") and the patcher it holds.
  static t_jpatcher *subpatcher(t_jpatcher *p, const char *name, t_jbox **box = nullptr) {
    std::string text = std::string("p ") + name;
    t_jbox *b = objbox(p, text.c_str());
    if (box) *box = b;
    return b ? reinterpret_cast<t_jpatcher *>(b->b_firstin) : nullptr;
  }
  // The selectors of the view messages waiting for the first view, in order.
  static std::vector<std::string> waiting(t_jpatcher *p) {
    std::vector<std::string> v;
    auto *g = reinterpret_cast<t_jundo_commandgroup *>(p->p_vismessages);
    for (t_atom_long i = 0, n = g ? jundo_commandgroup_getsize(g) : 0; i < n; ++i) {
      t_object *item = nullptr;
      jundo_commandgroup_getindex(g, i, &item);
      t_symbol *m = item ? jundo_command_getmessage(reinterpret_cast<t_jundo_command *>(item)) : nullptr;
      v.push_back(m ? m->s_name : "?");
    }
    return v;
  }

  t_jpatcher *top = nullptr;
  std::vector<t_jpatcher *> extra;
};

}  // namespace lifecycletest

#endif
