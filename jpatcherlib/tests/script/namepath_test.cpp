// Name paths: splitting, and resolving across subpatchers, parents, the global patcher-name table,
// polyphonic instances and attributes.
#include "script_fixture.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_yolapp.h"

namespace {

using namespace scripttest;

// Copies the names out before the array is freed. The array ends with a null pointer; a null array
// is accepted too and reads as no elements, so the empty path may give either form.
std::vector<std::string> split(const char *path) {
  std::vector<std::string> v;
  t_symbol **el = jpatcher_namepath_new(gensym(path));
  for (t_symbol **e = el; e && *e; ++e) v.push_back((*e)->s_name);
  jpatcher_namepath_free(el);
  return v;
}

using V = std::vector<std::string>;

class NamePath : public ScriptFixture {};

TEST_F(NamePath, Splitting) {
  struct Case {
    const char *path;
    V elements;
  };
  // A run of colons separates only once, as in "a:::::b"; a run at the start stands for the
  // element "global", and one at the end adds nothing. So "::" alone gives just "global", and the
  // empty path gives no element.
  const Case cases[] = {
      {"a::b::c", {"a", "b", "c"}}, {"a:b", {"a", "b"}},        {"::x::y", {"global", "x", "y"}},
      {":x", {"global", "x"}},      {"a:::::b", {"a", "b"}},    {"a::", {"a"}},
      {"", {}},                     {"::", {"global"}},         {"plain", {"plain"}},
      {"a/b", {"a/b"}},
  };
  for (const Case &c : cases) EXPECT_EQ(split(c.path), c.elements) << c.path;
  EXPECT_EQ(jpatcher_namepath_new(nullptr), nullptr);

  // Told to use "osc", the application's separator is "/".
  yol_pattr_separator(nullptr, gensym("osc"));
  EXPECT_EQ(split("a/b//c"), (V{"a", "b", "c"}));
  EXPECT_EQ(split("/x/y"), (V{"global", "x", "y"}));
  EXPECT_EQ(split("a::b"), (V{"a::b"}));
  // The separator holds for the whole application, so it is set back here; otherwise later tests
  // that use "::" would see their paths unsplit. The check below shows that colons split again.
  yol_pattr_separator(nullptr, nullptr);
  EXPECT_EQ(split("a::b"), (V{"a", "b"}));
}

// A tree: top has box "a" (a subpatcher) holding box "b" (a subpatcher) holding "c"; top also has
// "osc", a recorder "rec" (attribute "gain") and a polyphonic host "voice" whose instances hold
// "gain".
class Tree : public ScriptFixture {
 protected:
  // Builds from the outside in, because each inner box needs the patcher that holds it. A failed
  // ASSERT in SetUp keeps the framework from running the test body, so the tests can use these
  // pointers without checking them.
  void SetUp() override {
    ScriptFixture::SetUp();
    abox = box("a", "subp");
    a = sub_of(abox);
    ASSERT_NE(a, nullptr);
    bbox = box_in(a, "b", "subp");
    b = sub_of(bbox);
    ASSERT_NE(b, nullptr);
    c = box_in(b, "c", "i");
    osc = box("osc", "i", 80);
    rec = box("rec", "screc", 150);
    voice = box("voice", "poly~");
    // Must come before the cast to Poly, which checks nothing itself.
    ASSERT_EQ(class_of(voice), "poly~");
    auto *poly = reinterpret_cast<Poly *>(jbox_get_object(voice));
    // The array counts from 0 but paths count instances from 1: "voice.3::gain" is gains[2].
    for (int i = 0; i < 3; ++i) gains[i] = box_in(poly->instances[i], "gain", "i");
    // A second box named "rec", this one inside a, so a lookup that searched the wrong patcher
    // would return a different box and be noticed.
    inrec = box_in(a, "rec", "screc");
  }
  struct Found {
    t_object *box;
    t_symbol *attr;
    t_object *owner;
  };
  Found resolve(t_object *from, const char *path) {
    // The fields start at address 1, which is neither null nor a real object. If the call left
    // attr or owner unwritten on failure, the comparison with null would catch it; starting from
    // null would hide that.
    Found f{reinterpret_cast<t_object *>(1), reinterpret_cast<t_symbol *>(1), reinterpret_cast<t_object *>(1)};
    f.box = jpatcher_resolvebox_ex(from, gensym(path), &f.attr, &f.owner);
    return f;
  }

  t_object *abox, *a, *bbox, *b, *c, *osc, *rec, *voice, *inrec;
  t_object *gains[3];
};

TEST_F(Tree, Paths) {
  auto *poly = reinterpret_cast<Poly *>(jbox_get_object(voice));
  struct Case {
    const char *path;
    t_object **from;
    t_object *box;
    const char *attr;  // null: none
    t_object *owner;
  };
  // Owner is the patcher where the path ended. "voice.2" gives the host box with instance 2 as
  // owner, while "osc.2" gives osc with the top patcher, as that box has no instances. A last
  // element that names no box may be an attribute, as in "rec::gain", but nothing may follow it.
  const Case cases[] = {
      {"a::b::c", &patcher, c, nullptr, b},
      {"a:b:c", &patcher, c, nullptr, b},
      {"a::b", &patcher, bbox, nullptr, a},
      {"osc", &patcher, osc, nullptr, patcher},
      {"parent::osc", &a, osc, nullptr, patcher},
      {"parent::parent::osc", &b, osc, nullptr, patcher},
      {"parent::osc", &patcher, nullptr, nullptr, nullptr},
      {"voice.3::gain", &patcher, gains[2], nullptr, poly->instances[2]},
      {"voice.1::gain", &patcher, gains[0], nullptr, poly->instances[0]},
      {"voice::gain", &patcher, gains[0], nullptr, poly->instances[0]},
      {"voice.4::gain", &patcher, nullptr, nullptr, nullptr},
      {"voice.2", &patcher, voice, nullptr, poly->instances[1]},
      {"parent::osc", &poly->instances[1], osc, nullptr, patcher},
      {"rec::gain", &patcher, rec, "gain", patcher},
      {"a::rec::gain", &patcher, inrec, "gain", a},
      {"rec::nothing", &patcher, nullptr, nullptr, nullptr},
      {"rec::gain::more", &patcher, nullptr, nullptr, nullptr},
      {"osc::gain", &patcher, nullptr, nullptr, nullptr},
      {"a::nobody", &patcher, nullptr, nullptr, nullptr},
      {"nobody::c", &patcher, nullptr, nullptr, nullptr},
      {"osc.2", &patcher, osc, nullptr, patcher},
      {"osc.x", &patcher, nullptr, nullptr, nullptr},
  };
  for (const Case &k : cases) {
    Found f = resolve(*k.from, k.path);
    EXPECT_EQ(f.box, k.box) << k.path;
    EXPECT_EQ(f.attr, k.attr ? gensym(k.attr) : nullptr) << k.path;
    EXPECT_EQ(f.owner, k.owner) << k.path;
  }
  t_symbol *attr = nullptr;
  EXPECT_EQ(jpatcher_resolveobj(patcher, gensym("a::b::c"), &attr), jbox_get_object(c));
  EXPECT_EQ(jpatcher_resolvepatcher(patcher, gensym("a::b"), &attr), b);
  EXPECT_EQ(jpatcher_resolvepatcher(patcher, gensym("voice"), nullptr), poly->instances[0]);
  EXPECT_EQ(jpatcher_resolvebox(nullptr, gensym("osc"), &attr), nullptr);
  EXPECT_EQ(attr, nullptr);
}

TEST_F(Tree, ExactNameWinsOverThePath) {
  // A box whose scripting name is the whole path is found first. The longer path matches no such
  // name and still goes through a and b to c.
  t_object *literal = box("a::b", "i");
  EXPECT_EQ(resolve(patcher, "a::b").box, literal);
  EXPECT_EQ(resolve(patcher, "a::b::c").box, c);
}

TEST_F(Tree, GlobalNames) {
  t_hashtab *table = jpatcher_getglobalnametable();
  ASSERT_NE(table, nullptr);
  // The lookups start at b, the innermost patcher, yet find the "rec" inside a, which shows that
  // the table and not the starting patcher decides. The entry is removed again below, since the
  // table outlives this tree.
  hashtab_storeflags(table, gensym("synth"), a, CONTAINER_FLAG_REF);
  EXPECT_EQ(resolve(b, "::synth::rec").box, inrec);
  EXPECT_EQ(resolve(b, "::synth::rec").owner, a);
  EXPECT_EQ(resolve(b, "::synth::b::c").box, c);
  EXPECT_EQ(resolve(b, "::other::rec").box, nullptr);
  hashtab_chuckkey(table, gensym("synth"));
  EXPECT_EQ(resolve(b, "::synth::rec").box, nullptr);
}

// A suffix selects an instance only when it is a number from 1 up and a name stands before the
// dot, so "voice.0" and ".2" find nothing. Without a suffix the box is found and inst is set to
// null, replacing the instance left from the call before.
TEST_F(Tree, NamedBoxWithInstance) {
  auto *poly = reinterpret_cast<Poly *>(jbox_get_object(voice));
  t_object *inst = reinterpret_cast<t_object *>(1);
  EXPECT_EQ(jpatcher_getnamedbox_ex(patcher, gensym("voice.2"), &inst), voice);
  EXPECT_EQ(inst, poly->instances[1]);
  EXPECT_EQ(jpatcher_getnamedbox_ex(patcher, gensym("voice"), &inst), voice);
  EXPECT_EQ(inst, nullptr);
  EXPECT_EQ(jpatcher_getnamedbox_ex(patcher, gensym("voice.0"), &inst), nullptr);
  EXPECT_EQ(jpatcher_getnamedbox_ex(patcher, gensym(".2"), &inst), nullptr);
  // The last dot with a number splits: "v.1.2" is box "v.1", instance 2.
  t_object *dotted = box("v.1", "i");
  EXPECT_EQ(jpatcher_getnamedbox_ex(patcher, gensym("v.1.2"), &inst), dotted);
  EXPECT_EQ(inst, nullptr);
  EXPECT_EQ(jpatcher_subpatcherfrombox(abox), a);
  EXPECT_EQ(jpatcher_subpatcherfrombox(osc), nullptr);
}

}  // namespace
