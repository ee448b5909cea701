// Patcher calls: kind tests, subpatcher enumeration, the walk over open windows, the old header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_object.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_symbol.h"

namespace {

// A stand-in patcher: its rectangle from the constructor's atoms, a parent, one subpatcher.
struct t_fakepatcher {
  // Must stay the first member: object pointers are cast to and from t_fakepatcher, which works
  // because both share one address.
  t_object ob;
  // Held by pointer because object_alloc runs no C++ constructor; fakepatcher_new makes the vector
  // and fakepatcher_free deletes it.
  std::vector<double> *rect;
  t_object *parent;
  // The constructor sets neither link, so the null test in the walk counts on object_alloc handing
  // out zeroed memory. Neither link owns its target.
  t_object *sub;
};
t_class *s_patcher_class = nullptr;

void *fakepatcher_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<t_fakepatcher *>(object_alloc(s_patcher_class));
  x->rect = new std::vector<double>;
  for (t_atom_long i = 0; i < argc; i++) x->rect->push_back(atom_getfloat(argv + i));
  return x;
}
void fakepatcher_free(t_fakepatcher *x) { delete x->rect; }
void fakepatcher_getvnewobj(t_fakepatcher *, void **box) { *box = nullptr; }
void fakepatcher_getparent(t_fakepatcher *x, void **parent) { *parent = x->parent; }
// Calls the function for itself and its subpatcher, once each across the walk.
void fakepatcher_traverseunique(t_fakepatcher *x, t_patcher_eachfn fn, void *arg, t_hashtab *seen,
                                t_atom_long *stop) {
  // Itself first, then one level down; a subpatcher's own subpatcher is not reached from here.
  for (t_object *p : {&x->ob, x->sub}) {
    if (!p) continue;
    // The table is keyed by symbols, so the address written in decimal serves as the patcher's
    // unique key.
    t_symbol *key = gensym(std::to_string(reinterpret_cast<t_ptr_uint>(p)).c_str());
    t_object *known = nullptr;
    // A lookup result of 0 means the key was found, so this patcher was already visited, perhaps
    // through another window.
    if (hashtab_lookup(seen, key, &known) == 0) continue;
    hashtab_storeflags(seen, key, p, 2);  // just a record: never freed by the table
    if (fn(p, arg)) *stop = 1;
  }
}
// A plain "subpatcher" method: the patcher itself, then its subpatcher.
void *fakepatcher_subpatcher(t_fakepatcher *x, t_atom_long *index, void *) {
  // Index 0 answers the patcher itself and other indexes null. The index is read here but not
  // advanced.
  if (*index == 0) return x;
  return nullptr;
}

// Open windows: each shows an associated object.
std::vector<t_object *> g_windows;
t_atom_long fakewind_iterate(void *, t_atom_long (*fn)(t_object *, void *, void *), void *data) {
  t_atom_long r = 0;
  // Goes from the last window to the first. The first nonzero answer ends the walk and is
  // returned; an empty list gives 0.
  for (auto it = g_windows.rbegin(); it != g_windows.rend(); ++it)
    if ((r = fn(*it, data, nullptr))) break;
  return r;
}

// An object whose "subpatcher" method answers through an atom.
struct t_holder {
  t_object ob;
  t_object *inside;
};
// The result travels in rv; the return value is 0 in either case. For an index other than 0 rv is
// left untouched, which the caller is expected to read as null.
t_yol_err holder_subpatcher(t_holder *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  if (argc == 1 && atom_getlong(argv) == 0) atom_setobj(rv, x->inside);
  return 0;
}

class PatcherCalls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    patchercalls_init();
    s_patcher_class = class_new("jpatcher", yol_method(fakepatcher_new), yol_method(fakepatcher_free),
                                sizeof(t_fakepatcher), nullptr, A_GIMME, 0);
    class_addmethod(s_patcher_class, yol_method(fakepatcher_getvnewobj), "getvnewobj", A_CANT, 0);
    class_addmethod(s_patcher_class, yol_method(fakepatcher_getparent), "getparent", A_CANT, 0);
    class_addmethod(s_patcher_class, yol_method(fakepatcher_traverseunique), "traverseunique", A_CANT, 0);
    class_addmethod(s_patcher_class, yol_method(fakepatcher_subpatcher), "subpatcher", A_CANT, 0);
    // The tests cast what vpatcher_new returns to t_fakepatcher, so the class registered as
    // "jpatcher" has to be this one. The two classes below are used through their pointers and
    // need no registration.
    class_register(CLASS_NOBOX, s_patcher_class);
    holder_class_ = class_new("pc_holder", nullptr, nullptr, sizeof(t_holder), nullptr, 0);
    class_addmethod(holder_class_, yol_method(holder_subpatcher), "subpatcher", A_GIMMEBACK, 0);
    plain_class_ = class_new("pc_plain", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  }
  t_fakepatcher *patcher() {
    auto *p = static_cast<t_fakepatcher *>(vpatcher_new(0, 0, 10, 10, 0));
    made_.push_back(&p->ob);
    return p;
  }
  void TearDown() override {
    // The list holds bare pointers to patchers freed just below, so it is emptied before they go
    // stale.
    g_windows.clear();
    for (t_object *o : made_) object_free(o);
  }
  static t_class *holder_class_, *plain_class_;
  std::vector<t_object *> made_;
};
t_class *PatcherCalls::holder_class_ = nullptr;
t_class *PatcherCalls::plain_class_ = nullptr;

TEST_F(PatcherCalls, KindTestsByClassName) {
  EXPECT_EQ(ispatcher(nullptr), 0);
  EXPECT_EQ(isnewex(nullptr), 0);
  EXPECT_EQ(isbpatcher(nullptr), 0);
  t_fakepatcher *p = patcher();
  EXPECT_EQ(ispatcher(&p->ob), 1);
  EXPECT_EQ(isbpatcher(&p->ob), 0);
}

TEST_F(PatcherCalls, OldHeaderMakesAPatcherFromTheRectangleOrTakesTheBoundOne) {
  auto *p = static_cast<t_fakepatcher *>(vpatcher_new(10, 20, 110, 220, 0));
  ASSERT_NE(p, nullptr);
  made_.push_back(&p->ob);
  // The corners become a position and a size: 110 - 10 = 100 wide and 220 - 20 = 200 high.
  EXPECT_EQ(*p->rect, (std::vector<double>{10, 20, 100, 200, 1, 0}));

  // With a patcher bound to "#PO" the rectangle is ignored and the binding is used up. The
  // returned pointer is already in made_; adding it again would free it twice.
  gensym("#PO")->s_thing = &p->ob;
  EXPECT_EQ(vpatcher_new(0, 0, 1, 1, 0), p);
  EXPECT_EQ(gensym("#PO")->s_thing, nullptr);
}

TEST_F(PatcherCalls, SubpatchersByPlainAndAtomMethods) {
  auto *plain = static_cast<t_object *>(object_alloc(plain_class_));
  made_.push_back(plain);
  t_atom_long index = 0;
  EXPECT_EQ(object_subpatcher(plain, &index, nullptr), nullptr);
  EXPECT_EQ(index, 0);  // no method: the index stays

  t_fakepatcher *inner = patcher();
  auto *h = static_cast<t_holder *>(object_alloc(holder_class_));
  made_.push_back(&h->ob);
  h->inside = &inner->ob;
  EXPECT_EQ(object_subpatcher(&h->ob, &index, nullptr), inner);
  EXPECT_EQ(index, 1);
  // The index is 1 now, so the holder writes no atom and the answer is null, yet the index still
  // moves on to 2.
  EXPECT_EQ(object_subpatcher(&h->ob, &index, nullptr), nullptr);
  EXPECT_EQ(index, 2);
}

t_atom_long record(t_object *p, void *arg) {
  static_cast<std::vector<t_object *> *>(arg)->push_back(p);
  return 0;
}

TEST_F(PatcherCalls, EachDoVisitsEveryPatcherOnceAcrossWindows) {
  std::vector<t_object *> seen;
  // Has to come before "jwind" is registered below, as it checks the walk without a window class.
  EXPECT_EQ(patcher_eachdo(record, &seen), 0);  // no window class yet
  EXPECT_TRUE(seen.empty());

  t_class *wind = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(wind, yol_method(fakewind_iterate), "iterate", A_CANT, 0);
  class_register(CLASS_NOBOX, wind);

  t_fakepatcher *top = patcher();
  t_fakepatcher *sub = patcher();
  sub->parent = &top->ob;
  top->sub = &sub->ob;
  g_windows = {&top->ob, &top->ob, &sub->ob};  // two windows show the same patcher
  patcher_eachdo(record, &seen);
  // The sub window is delivered first, yet top is expected first: the walk has to climb to the
  // parent before descending. The later windows then add nothing.
  EXPECT_EQ(seen, (std::vector<t_object *>{&top->ob, &sub->ob}));
}

}  // namespace
