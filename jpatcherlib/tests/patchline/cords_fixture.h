// What the cord and building tests share: a patcher to build in, object boxes made from their
// text, cords made from their ends, and recorders listening to kernel outlets.
#ifndef YOL_JPATCHER_TESTS_CORDS_FIXTURE_H
#define YOL_JPATCHER_TESTS_CORDS_FIXTURE_H

#include <string>
#include <vector>

#include "patcher_fixture.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_linklist.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatchline.h"

namespace cordstest {

inline std::vector<std::string> g_log;

// A receiver that logs "<tag>:bang" and "<tag>:int n".
struct Rec {
  t_object ob;
  int tag;
};
inline void *rec_bang(Rec *x) {
  g_log.push_back(std::to_string(x->tag) + ":bang");
  return nullptr;
}
inline void *rec_int(Rec *x, t_atom_long n) {
  g_log.push_back(std::to_string(x->tag) + ":int " + std::to_string(n));
  return nullptr;
}
inline t_class *rec_class() {
  static t_class *c = [] {
    t_class *k = class_new("cordstest_rec", nullptr, nullptr, sizeof(Rec), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(rec_bang), "bang", 0);
    class_addmethod(k, reinterpret_cast<method>(rec_int), "int", A_LONG, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class CordsFixture : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    patchertest::PatcherFixture::SetUpTestSuite();
    loadbang_init();
    jpatchline_classinit();  // also when the model's set-up does not reach it
  }
  void SetUp() override {
    g_log.clear();
    p = make_patcher();
  }
  void TearDown() override {
    for (auto &[o, r] : taps_) outlet_rm(o, &r->ob);
    for (auto &[o, r] : taps_) object_free(r);
    taps_.clear();
    for (auto it = patchers_.rbegin(); it != patchers_.rend(); ++it) object_free(*it);
    patchers_.clear();
  }

  // An empty patcher, finished and out of the load-time queue.
  t_object *make_patcher() {
    auto *x = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    EXPECT_NE(x, nullptr);
    if (!x) return nullptr;
    jpatcher_pop(x, 0);
    loadbang_clearqueue();
    patchers_.push_back(x);
    return x;
  }
  t_jpatcher *jp() const { return reinterpret_cast<t_jpatcher *>(p); }

  // A box dictionary {"box": {...}} of the class with the text, rectangle and id (empty: none).
  static t_dictionary *box_entry(const char *cls, const char *text, double x, double y, const char *id = "") {
    t_dictionary *inner = dictionary_new();
    dictionary_appendsym(inner, gensym("yolclass"), gensym(cls));
    if (text) dictionary_appendstring(inner, gensym("text"), text);
    t_atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, 60);
    atom_setfloat(r + 3, 22);
    dictionary_appendatoms(inner, gensym("patching_rect"), 4, r);
    if (*id) dictionary_appendsym(inner, gensym("id"), gensym(id));
    t_dictionary *outer = dictionary_new();
    dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(inner));
    return outer;
  }
  // A cord dictionary {"patchline": {"source": [src, o], "destination": [dst, i]}}.
  static t_dictionary *line_entry(const char *src, t_atom_long o, const char *dst, t_atom_long i) {
    t_dictionary *inner = dictionary_new();
    t_atom a[2];
    atom_setsym(a, gensym(src));
    atom_setlong(a + 1, o);
    dictionary_appendatoms(inner, gensym("source"), 2, a);
    atom_setsym(a, gensym(dst));
    atom_setlong(a + 1, i);
    dictionary_appendatoms(inner, gensym("destination"), 2, a);
    t_dictionary *outer = dictionary_new();
    dictionary_appenddictionary(outer, gensym("patchline"), reinterpret_cast<t_object *>(inner));
    return outer;
  }

  // A box made in patcher q from its entry (the entry is freed).
  t_object *box(t_object *q, t_dictionary *entry) {
    t_atom a, rv;
    atom_setobj(&a, entry);
    jpatcher_newobject(q, gensym("newobject"), 1, &a, &rv);
    object_free(entry);
    return static_cast<t_object *>(atom_getobj(&rv));
  }
  t_object *obox(const char *text, double x = 10, double y = 10, const char *id = "") {
    return box(p, box_entry("newobj", text, x, y, id));
  }
  // A cord in the atom form; null when refused.
  t_jpatchline *cord(t_object *src, t_atom_long o, t_object *dst, t_atom_long i, t_object *q = nullptr) {
    t_atom av[5];
    atom_setobj(av, q ? q : p);
    atom_setobj(av + 1, src);
    atom_setlong(av + 2, o);
    atom_setobj(av + 3, dst);
    atom_setlong(av + 4, i);
    return static_cast<t_jpatchline *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av));
  }
  // A cord being drawn: from the outlet, with no destination yet; null when refused.
  t_jpatchline *open_cord(t_object *src, t_atom_long o) {
    t_atom av[3];
    atom_setobj(av, p);
    atom_setobj(av + 1, src);
    atom_setlong(av + 2, o);
    return static_cast<t_jpatchline *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 3, av));
  }
  // A cord from "+ 5" at 10, 10 down and across to "+ 1" at 300, 300: room for midpoints.
  t_jpatchline *diagonal_cord() {
    t_object *a = obox("+ 5", 10, 10);
    t_object *b = obox("+ 1", 300, 300);
    return cord(a, 0, b, 0);
  }
  // A recorder tagged `tag` on outlet n of the box's object.
  void tap(t_object *b, t_atom_long n, int tag) {
    auto *o = static_cast<t_outlet *>(outlet_nth(jbox_get_object(b), n));
    ASSERT_NE(o, nullptr);
    Rec *r = static_cast<Rec *>(object_alloc(rec_class()));
    r->tag = tag;
    outlet_add(o, &r->ob);
    taps_.push_back({o, r});
  }
  static std::vector<std::string> log() {
    std::vector<std::string> l = g_log;
    g_log.clear();
    return l;
  }
  t_atom_long lines() const { return linklist_getsize(jp()->p_lines); }
  t_atom_long boxes() const { return linklist_getsize(jp()->p_boxes); }

  t_object *p = nullptr;
  std::vector<t_object *> patchers_;
  std::vector<std::pair<t_outlet *, Rec *>> taps_;
};

}  // namespace cordstest

#endif
