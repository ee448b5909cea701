// Walks over a patcher tree (iterate, traverse, traverseunique, freebang, noedit), "dumpboxes" and
// the legacy queries, through the patcher's messages as other parts reach them.
#include "script_fixture.h"
#include <functional>

#include "yol/ext_hashtab.h"
#include "yol/ext_patchercalls.h"
#include "test_box.h"

namespace {

using namespace scripttest;

// top: "r1" (recorder), "s" (subpatcher: "r2" recorder, "t" subpatcher: "r3" recorder), "e" (i).
class Walks : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    r1 = box("r1", "screc r1");
    sbox = box("s", "subp");
    s = sub_of(sbox);
    r2 = box_in(s, "r2", "screc r2");
    tbox = box_in(s, "t", "subp");
    t = sub_of(tbox);
    r3 = box_in(t, "r3", "screc r3");
    e = box("e", "i");
  }
  t_object *r1, *sbox, *s, *r2, *tbox, *t, *r3, *e;
};

// Record of one walk: the visited objects in call order, and the object to stop at. With stop_at
// left null a walk runs to its end, since no visited object is null.
struct Visit {
  std::vector<t_object *> seen;
  t_object *stop_at = nullptr;
};
// The object is pushed before the comparison, so after a stopped walk the stopping object is the
// last entry of seen. A non-zero return ends the walk; zero lets it go on.
t_atom_long visit(t_object *o, void *arg) {
  auto *v = static_cast<Visit *>(arg);
  v->seen.push_back(o);
  return o == v->stop_at ? 1 : 0;
}

TEST_F(Walks, IterateFlags) {
  // Box-list order of each patcher, read from the lists themselves.
  auto order = [](t_object *p) {
    std::vector<t_object *> v;
    t_linklist *l = reinterpret_cast<t_jpatcher *>(p)->p_boxes;
    for (t_atom_long i = 0; i < linklist_getsize(l); ++i) v.push_back(static_cast<t_object *>(linklist_getindex(l, i)));
    return v;
  };
  Visit v;
  // Starts as a non-null marker, so the null check below proves that a walk run to its end writes
  // null here.
  t_object *result = reinterpret_cast<t_object *>(1);
  EXPECT_EQ(object_method(patcher, gensym("iterate"), reinterpret_cast<void *>(visit), &v,
                          reinterpret_cast<void *>(JPATCHER_ITER_BOX), &result),
            nullptr);
  EXPECT_EQ(v.seen, order(patcher));
  EXPECT_EQ(result, nullptr);

  // Objects, descending: each subpatcher right after the box holding it.
  v = Visit{};
  // Without JPATCHER_ITER_BOX the callback gets the object inside each box, hence jbox_get_object
  // in the expected list.
  jpatcher_iterate(patcher, visit, &v, JPATCHER_ITER_DESCEND, &result);
  std::vector<t_object *> expected;
  // A std::function rather than auto, because the lambda calls itself for each subpatcher.
  std::function<void(t_object *)> walk = [&](t_object *p) {
    for (t_object *b : order(p)) {
      expected.push_back(jbox_get_object(b));
      if (class_of(b) == "jpatcher") walk(jbox_get_object(b));
    }
  };
  walk(patcher);
  EXPECT_EQ(v.seen, expected);
  // Three boxes on top, two in s and one in t make 6, which also keeps two empty lists from
  // passing as equal.
  EXPECT_EQ(v.seen.size(), 6u);

  // Stopping deep inside: the result is the outermost patcher's box that holds the stop.
  v = Visit{};
  // The walk hands over boxes here, so the stop is the box r3, two levels down; the result is
  // still sbox, the box at the level where the walk began.
  v.stop_at = r3;
  EXPECT_EQ(jpatcher_iterate(patcher, visit, &v, JPATCHER_ITER_DESCEND | JPATCHER_ITER_BOX, &result), 1);
  EXPECT_EQ(result, sbox);
  EXPECT_EQ(v.seen.back(), r3);
}

TEST_F(Walks, Traversals) {
  Visit v;
  t_atom_long result = -1;
  jpatcher_traverse(patcher, reinterpret_cast<t_jpatcher_traversefn>(visit), &v, &result);
  // The callback gets patchers, not boxes, beginning with the one the walk was started on.
  EXPECT_EQ(v.seen, (std::vector<t_object *>{patcher, s, t}));
  EXPECT_EQ(result, 0);
  v = Visit{};
  v.stop_at = s;
  jpatcher_traverse(patcher, reinterpret_cast<t_jpatcher_traversefn>(visit), &v, &result);
  EXPECT_EQ(v.seen, (std::vector<t_object *>{patcher, s}));
  EXPECT_EQ(result, 1);

  // The unique walk skips what the table holds, and adds what it visits.
  t_hashtab *seen = hashtab_new(0);
  hashtab_flags(seen, CONTAINER_FLAG_REF);
  // The object's address, cast to a symbol pointer, is the key. Entries are references: s and the
  // top patcher are used again after the table is freed.
  hashtab_storeflags(seen, reinterpret_cast<t_symbol *>(s), s, CONTAINER_FLAG_REF);
  v = Visit{};
  object_method(patcher, gensym("traverseunique"), reinterpret_cast<void *>(visit), &v, seen, &result);
  // Skipping s also skips what lies below it, so t is not visited. The table ends with two
  // entries: s from before and the top patcher added by the walk.
  EXPECT_EQ(v.seen, (std::vector<t_object *>{patcher}));
  EXPECT_EQ(hashtab_getsize(seen), 2);
  object_free(seen);

  reinterpret_cast<t_jpatcher *>(t)->p_visited = 1;
  object_method(patcher, gensym("traverseclear"));
  EXPECT_EQ(reinterpret_cast<t_jpatcher *>(t)->p_visited, 0);

  jpatcher_noedit(patcher);
  for (t_object *p : {patcher, s, t}) EXPECT_EQ(reinterpret_cast<t_jpatcher *>(p)->p_noedit, 1);
  reinterpret_cast<t_jpatcher *>(s)->p_path = 7;  // has a file of its own
  // A non-zero p_path keeps s at 1, yet the walk still goes through s and clears t inside it.
  jpatcher_applyedit(patcher);
  EXPECT_EQ(reinterpret_cast<t_jpatcher *>(patcher)->p_noedit, 0);
  EXPECT_EQ(reinterpret_cast<t_jpatcher *>(s)->p_noedit, 1);
  EXPECT_EQ(reinterpret_cast<t_jpatcher *>(t)->p_noedit, 0);
  reinterpret_cast<t_jpatcher *>(s)->p_path = 0;
}

TEST_F(Walks, FreebangInnerFirstAndOnce) {
  jpatcher_freebang(patcher);
  EXPECT_EQ(log(), (std::vector<std::string>{"r3: freebang", "r2: freebang", "r1: freebang"}));
  // The log keeps its lines until cleared, so without this the empty check would see the first
  // round.
  log().clear();
  jpatcher_freebang(patcher);
  // s was reached through its parent the first time; asking it directly must not bang r2 and r3
  // again.
  jpatcher_freebang(s);
  EXPECT_TRUE(log().empty());
}

// A box that answers "dump" itself.
struct DumpBox {
  // The box header comes first, so a DumpBox pointer can also serve as a t_jbox pointer.
  t_jbox b;
};
void *dumpbox_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = yoltest::test_box_new<DumpBox>(class_findbyname(CLASS_BOX, gensym("scdumpbox")), 0, argc, argv);
  if (!x) return nullptr;
  jbox_ready(&x->b);
  return x;
}
void dumpbox_free(DumpBox *x) { jbox_free(&x->b); }
void dumpbox_dump(DumpBox *, t_symbol *, t_atom_long argc, t_atom *argv) {
  log().push_back(text_of(gensym("dump"), argc, argv));
}

TEST_F(Walks, DumpboxesReachesBoxesThatDump) {
  // Class registration outlasts a single test, so a repeated run in the same process finds the
  // class and skips this.
  if (!class_findbyname(CLASS_BOX, gensym("scdumpbox"))) {
    t_class *c = class_new("scdumpbox", yol_method(dumpbox_new), yol_method(dumpbox_free), sizeof(DumpBox),
                           nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, yol_method(dumpbox_dump), "dump", A_GIMME, 0);
    class_register(CLASS_BOX, c);
  }
  for (int i = 0; i < 2; ++i) {
    t_dictionary *d = dictionary_new();
    t_atom av[2] = {O(patcher), O(d)};
    ASSERT_NE(object_new_typed(CLASS_BOX, gensym("scdumpbox"), 2, av), nullptr);
    object_free(d);
  }
  t_atom av[2] = {S("x"), L(2)};
  // The count travels as a pointer-sized argument, followed by the atoms; each of the two boxes
  // then logs "dump x 2".
  object_method(patcher, gensym("dumpboxes"), gensym("dumpboxes"), reinterpret_cast<void *>(2), av);
  // Only the boxes that answer "dump" get it, and nothing is posted for the others.
  EXPECT_EQ(log(), (std::vector<std::string>{"dump x 2", "dump x 2"}));
  EXPECT_EQ(console.count(), 0u) << console.last();
}

TEST_F(Walks, LegacyQueries) {
  t_object *o = reinterpret_cast<t_object *>(1);
  object_method(s, gensym("getvnewobj"), &o);
  EXPECT_EQ(o, sbox);
  object_method(s, gensym("getvnewobjparent"), &o);
  EXPECT_EQ(o, patcher);
  object_method(patcher, gensym("getvnewobj"), &o);
  EXPECT_EQ(o, nullptr);
  // Set to non-null again, because o is already null from the query before and an unwritten result
  // would pass.
  o = reinterpret_cast<t_object *>(1);
  object_method(s, gensym("getparent"), &o);
  EXPECT_EQ(o, nullptr);
  object_method(patcher, gensym("setassoc"), r1);
  object_method(patcher, gensym("getassoc"), &o);
  EXPECT_EQ(o, r1);
  object_method(patcher, gensym("setassoc"), nullptr);
  // 9 is neither answer, so a getter that writes nothing fails the check.
  char flag = 9;
  object_method(patcher, gensym("setcompiledflag"), reinterpret_cast<void *>(1));
  object_method(patcher, gensym("getcompiledflag"), &flag);
  EXPECT_EQ(flag, 1);
  object_method(patcher, gensym("getfreed"), &flag);
  EXPECT_EQ(flag, 0);
  flag = 9;
  object_method(patcher, gensym("getlocked"), &flag);
  EXPECT_EQ(flag, 0);
  t_atom_long index = 0;
  EXPECT_EQ(object_subpatcher(patcher, &index, nullptr), patcher);
  // The first call moved index on, so the same variable now asks for the next subpatcher, and a
  // patcher answers only with itself.
  EXPECT_EQ(object_subpatcher(patcher, &index, nullptr), nullptr);
}

}  // namespace
