// What the tests of the public interface and the editing operations share: a patcher, boxes of a
// small recording box class ("apirec": one inlet, one outlet, logs what reaches it with its own
// patching x), and helpers to connect and count cords.
#ifndef YOL_JPATCHER_TESTS_API_FIXTURE_H
#define YOL_JPATCHER_TESTS_API_FIXTURE_H

#include <string>
#include <vector>

#include "patcher_fixture.h"
#include "test_atoms.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_api.h"
#include "test_box.h"

namespace apitest {

using yoltest::L;
using yoltest::O;
using yoltest::S;

struct ApiRec {
  t_jbox b;
  void *out;
};

// What the recorders received, in order: the receiving box's patching x and the value.
struct Received {
  double x;
  t_atom_long value;
};
inline std::vector<Received> &received() {
  static std::vector<Received> r;
  return r;
}

inline void *apirec_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_class *c = class_findbyname(gensym("box"), gensym("apirec"));
  ApiRec *x = yoltest::test_box_new<ApiRec>(c, JBOX_DRAWFIRSTIN, argc, argv);
  if (!x) return nullptr;
  x->out = outlet_new(x, nullptr);
  jbox_ready(&x->b);
  return x;
}
inline void apirec_free(ApiRec *x) { jbox_free(&x->b); }
inline void apirec_int(ApiRec *x, t_atom_long n) { received().push_back({x->b.b_patching_rect.x, n}); }
// "autocompletion": answers the box itself through its (pointer-sized) result word.
inline void apirec_autocompletion(ApiRec *x, t_object **result) { *result = reinterpret_cast<t_object *>(x); }

inline void apirec_register() {
  if (class_findbyname(gensym("box"), gensym("apirec"))) return;
  t_class *c = class_new("apirec", yol_method(apirec_new), yol_method(apirec_free),
                         sizeof(ApiRec), nullptr, A_GIMME, 0);
  jbox_initclass(c, 0);
  class_addmethod(c, yol_method(apirec_int), "int", A_LONG, 0);
  class_addmethod(c, yol_method(apirec_autocompletion), "autocompletion", A_CANT, 0);
  class_register(gensym("box"), c);
}

// jpatcherlib_init reaches the parts' set-up through weak references, which do not pull a part out
// of the library by themselves: naming them here links every part into the test.
inline void (*const kModelParts[])(void) = {jpatcher_classinit, jbox_classinit, jobjectbox_classinit,
                                            jpatchline_classinit, jpatcherapi_classinit};

class ApiFixture : public patchertest::PatcherFixture {
 protected:
  void SetUp() override {
    for (auto part : kModelParts) ASSERT_NE(part, nullptr);
    apirec_register();
    received().clear();
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
  }
  void TearDown() override {
    if (patcher) object_free(patcher);
    patcher = nullptr;
  }

  // A recorder box at (x, y), 40 by 20.
  t_object *box(double x, double y = 10) {
    t_dictionary *d = dictionary_new();
    t_atom r[4] = {yoltest::F(x), yoltest::F(y), yoltest::F(40), yoltest::F(20)};
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    t_atom av[2] = {O(patcher), O(d)};
    t_object *b = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("apirec"), 2, av));
    object_free(d);
    return b;
  }
  t_jpatcher *jp() const { return reinterpret_cast<t_jpatcher *>(patcher); }
  t_atom_long ncords() const { return linklist_getsize(jp()->p_lines); }
  t_atom_long nboxes() const { return linklist_getsize(jp()->p_boxes); }
  t_atom_long index_of(t_object *b) const { return linklist_objptr2index(jp()->p_boxes, b); }
  // The patcher's message with atoms; its answer as a long.
  t_atom_long send(const char *msg, std::vector<t_atom> av) {
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(
        typedmess(patcher, gensym(msg), static_cast<t_atom_long>(av.size()), av.data())));
  }
  t_atom_long connect(t_object *a, t_atom_long o, t_object *b, t_atom_long i) {
    return send("connect", {O(a), L(o), O(b), L(i)});
  }
  static std::vector<double> order_of_x() {
    std::vector<double> v;
    for (const Received &r : received()) v.push_back(r.x);
    return v;
  }

  t_object *patcher = nullptr;
};

}  // namespace apitest

#endif
