// The patcher in a box: loading a file by name (reloading, unloading, the JSON file beside an older
// one, arguments), the inner patcher's inlet and outlet boxes as the box's own, embedding and its
// undo, the inner patcher's background, the errors, old-format loading and the "#BP" binding, and
// the context menu.
#include <fstream>
#include <string>
#include <vector>

#include "file/file_fixture.h"
#include "obj/class_internal.h"
#include "obj/selectorcall.h"
#include "preset_objects.h"
#include "yol/ext_obj.h"
#include "yol/ext_path.h"
#include "yol/jbpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatchercontroller.h"

namespace bpatchertest {
namespace {

using V = std::vector<std::string>;
using yoltest::g_preset_log;

std::string folder() { return std::string(YOL_TEST_DATA_DIR) + "/bpatcher"; }

// What the old-format test file "thing.txt" makes: one object that is no patcher (kept for the run).
void *thing_new() {
  static t_object *thing = [] {
    t_class *c = class_new("bpatchertest_thing", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(CLASS_NOBOX, c);
    return static_cast<t_object *>(object_alloc(c));
  }();
  return thing;
}

class BPatcher : public filetest::FileFixture {
 protected:
  static void SetUpTestSuite() {
    filetest::FileFixture::SetUpTestSuite();
    yoltest::preset_objects_init();
    objmaker_addmess(yol_method(thing_new), "bpatchertest_thing", 0);
  }
  void SetUp() override {
    g_preset_log.clear();
    char name[YOL_PATH_CHARS];
    short path = 0;
    ASSERT_EQ(path_frompathname((folder() + "/sub.yolpat").c_str(), &path, name), 0);
    saved_default_ = path_getdefault();
    path_setdefault(path, 0);  // the fixtures are found by name
  }
  void TearDown() override {
    filetest::FileFixture::TearDown();
    path_setdefault(saved_default_, 0);
  }

  // A patcher holding a bpatcher "obj-1" with the extra keys, fed by "t i" (obj-2) and feeding a
  // recorder (obj-3).
  t_object *with_box(const std::string &extra, bool wired = false) {
    std::string lines = wired ? R"(, "lines": [
        {"patchline": {"source": ["obj-2", 0], "destination": ["obj-1", 0]}},
        {"patchline": {"source": ["obj-1", 0], "destination": ["obj-3", 0]}}])"
                              : "";
    return from_json(R"({"boxes": [
        {"box": {"yolclass": "bpatcher", "id": "obj-1", "patching_rect": [10, 50, 100, 100])" +
                     extra + R"(}},
        {"box": {"yolclass": "newobj", "id": "obj-2", "text": "t i", "patching_rect": [10, 10, 30, 20]}},
        {"box": {"yolclass": "newobj", "id": "obj-3", "text": "presetobj", "patching_rect": [10, 200, 30, 20]}}])" +
                     lines + "}");
  }
  static t_jbpatcher *bp(t_object *p, const char *id = "obj-1") {
    return reinterpret_cast<t_jbpatcher *>(
        jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(p), gensym(id)));
  }
  static t_jbox *B(t_jbpatcher *x) { return &x->b_box; }
  static void name(t_jbpatcher *x, const char *n) { object_attr_setsym(x, gensym("name"), gensym(n)); }
  static void send_in(t_object *p, t_atom_long v) {
    t_object *t = jbox_get_object(jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(p), gensym("obj-2")));
    t_atom a;
    atom_setlong(&a, v);
    typedmess(t, gensym("int"), 1, &a);
  }
  // The inner patcher's arguments ("#0" first).
  static std::vector<t_atom_long> arguments(t_jbpatcher *x) {
    std::vector<t_atom_long> v;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(jbpatcher_getpatcher(x), gensym("arguments"), &ac, &av) == 0)
      for (t_atom_long i = 0; i < ac; ++i) v.push_back(atom_getlong(av + i));
    if (av) sysmem_freeptr(av);
    return v;
  }
  static std::string pname(t_jbpatcher *x) {
    return static_cast<const char *>(object_method(x, gensym("pname")));
  }
  static t_jrgba inner_bg(t_jbpatcher *x) {
    t_jrgba c{};
    jpatcher_get_bgcolor(jbpatcher_getpatcher(x), &c);
    return c;
  }

  short saved_default_ = 0;
};

// A file by name: the inner inlet and outlet boxes make the box's ends and messages pass through;
// the same name again reloads it and keeps the cords; "<none>" and "" leave an empty placeholder.
TEST_F(BPatcher, AFileByName) {
  t_object *p = with_box(R"(, "name": "sub.yolpat")", true);
  t_jbpatcher *x = bp(p);
  ASSERT_NE(jbpatcher_getpatcher(x), nullptr) << console.last();
  EXPECT_EQ(jbox_numinlets(B(x)), 2);
  EXPECT_EQ(jbox_numoutlets(B(x)), 1);
  EXPECT_EQ(B(x)->b_bogus, 0);
  EXPECT_EQ(pname(x), "sub.yolpat");
  EXPECT_EQ(x->b_fromfile, 1);
  EXPECT_EQ(jpatcher_get_noedit(jbpatcher_getpatcher(x)), 1);
  send_in(p, 5);
  EXPECT_EQ(g_preset_log, V{"obj-3:int 5"});

  t_object *before = jbpatcher_getpatcher(x);
  name(x, "sub.yolpat");
  EXPECT_NE(jbpatcher_getpatcher(x), before);  // loaded again
  g_preset_log.clear();
  send_in(p, 6);
  EXPECT_EQ(g_preset_log, V{"obj-3:int 6"});  // the cords came back

  for (const char *n : {"<none>", ""}) {
    SCOPED_TRACE(n);
    name(x, "sub.yolpat");
    name(x, n);
    EXPECT_EQ(jbpatcher_getpatcher(x), nullptr);
    EXPECT_EQ(jbox_get_object(reinterpret_cast<t_object *>(x)), reinterpret_cast<t_object *>(x));
    EXPECT_EQ(B(x)->b_bogus, 1);
    EXPECT_EQ(jbox_numinlets(B(x)), 0);
    EXPECT_EQ(x->b_name, gensym("<none>"));
    EXPECT_EQ(pname(x), "bpatcher");
  }
  EXPECT_EQ(console.count(POST_KIND_ERROR), 0u) << console.last();
}

// The arguments: the unique counter first, then the first nine of "args", then zeros; one untyped
// atom counts as none, and more than ten are cut to ten.
TEST_F(BPatcher, Arguments) {
  t_object *p = with_box(R"(, "name": "sub.yolpat")");
  t_jbpatcher *x = bp(p);
  std::vector<t_atom> twelve;
  for (t_atom_long i = 1; i <= 12; ++i) twelve.push_back(yoltest::L(i));
  object_attr_setvalueof(reinterpret_cast<t_object *>(x), gensym("args"), 12, twelve.data());
  EXPECT_EQ(x->b_argc, 10);
  std::vector<t_atom_long> a = arguments(x);
  ASSERT_EQ(a.size(), 10u);
  EXPECT_GE(a[0], 1000);
  EXPECT_EQ(std::vector<t_atom_long>(a.begin() + 1, a.end()),
            (std::vector<t_atom_long>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

  x->b_argc = 1;
  atom_setlong(x->b_args, 0);
  x->b_args[0].a_type = A_NOTHING;
  jbpatcher_doreplace(x, gensym("sub.yolpat"), 0);
  std::vector<t_atom_long> b = arguments(x);
  ASSERT_EQ(b.size(), 10u);
  EXPECT_GT(b[0], a[0]);  // a new counter
  EXPECT_EQ(std::vector<t_atom_long>(b.begin() + 1, b.end()), std::vector<t_atom_long>(9, 0));
}

// A text or binary patcher with a JSON patcher of the same name beside it loads the JSON one.
TEST_F(BPatcher, TheJsonPatcherBesideAnOlderOne) {
  t_jbpatcher *x = bp(with_box(R"(, "name": "oldsub.pat")"));
  ASSERT_NE(jbpatcher_getpatcher(x), nullptr) << console.last();
  EXPECT_EQ(x->b_name, gensym("oldsub.yolpat"));
  EXPECT_EQ(jbox_numinlets(B(x)), 1);
}

// The errors, each where it belongs: a missing file (the name stays), a file that loads as
// something else, a file outside the search path (still used), new arguments for a modifiable
// patcher (nothing reloads).
TEST_F(BPatcher, Failures) {
  t_jbpatcher *x = bp(with_box(R"(, "name": "missing.yolpat")"));
  EXPECT_EQ(console.texts(POST_KIND_ERROR), V{"bpatcher: error loading patcher missing.yolpat"});
  EXPECT_EQ(jbpatcher_getpatcher(x), nullptr);
  EXPECT_EQ(B(x)->b_bogus, 1);
  EXPECT_EQ(x->b_name, gensym("missing.yolpat"));

  console.clear();
  name(x, "thing.txt");
  EXPECT_EQ(console.texts(POST_KIND_ERROR), V{"what was loaded is not a patcher!"});
  EXPECT_EQ(jbpatcher_getpatcher(x), nullptr);

  console.clear();
  const std::string elsewhere = tmp_.at("far.yolpat");
  {
    std::ifstream in(folder() + "/sub.yolpat");
    std::ofstream(elsewhere) << in.rdbuf();
  }
  name(x, elsewhere.c_str());
  EXPECT_EQ(console.texts(POST_KIND_WARNING), V{"far.yolpat: patcher is not in the search path"});
  EXPECT_NE(jbpatcher_getpatcher(x), nullptr);
  EXPECT_EQ(jbox_numinlets(B(x)), 2);

  console.clear();
  object_attr_setlong(x, gensym("embed"), 1);
  t_object *kept = jbpatcher_getpatcher(x);
  object_attr_setlong(x, gensym("args"), 4);
  EXPECT_EQ(console.texts(POST_KIND_ERROR), V{"args will be updated when patcher is reloaded"});
  EXPECT_EQ(jbpatcher_getpatcher(x), kept);
}

// A patcher whose file holds a box of itself: the loader's guard stops the inner load, the outer
// patcher loads.
TEST_F(BPatcher, APatcherHoldingItself) {
  t_object *p = own(patcherharness::load(folder() + "/self.yolpat"));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(console.contains("patcher attempting to load itself"));
  EXPECT_TRUE(console.contains("bpatcher: error loading patcher self.yolpat"));
  EXPECT_EQ(jbpatcher_getpatcher(bp(p)), nullptr);
  EXPECT_NE(jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(p), gensym("obj-2")), nullptr);
}

// Embedding: the inner patcher is saved in the box's entry and read back from it; it is editable.
TEST_F(BPatcher, Embedding) {
  t_object *p = with_box(R"(, "name": "sub.yolpat")");
  t_jbpatcher *x = bp(p);
  object_attr_setlong(x, gensym("embed"), 1);
  EXPECT_EQ(x->b_fromfile, 0);
  EXPECT_EQ(jpatcher_get_noedit(jbpatcher_getpatcher(x)), 0);
  t_dictionary *box = filetest::FileFixture::entries(written(p), "boxes", "box")[0];
  t_object *saved = nullptr;
  ASSERT_EQ(dictionary_getdictionary(box, gensym("patcher"), &saved), 0);
  EXPECT_EQ(box_ids(reinterpret_cast<t_dictionary *>(saved)), (V{"obj-1", "obj-2", "obj-3"}));
  // Read back: the contents come from the entry, not from the file it names.
  x->b_name = gensym("missing.yolpat");
  console.clear();
  t_object *q = from(written(p));
  EXPECT_EQ(console.count(), 0u) << console.last();
  t_jbpatcher *y = bp(q);
  ASSERT_NE(jbpatcher_getpatcher(y), nullptr);
  EXPECT_EQ(jbox_numinlets(B(y)), 2);
  EXPECT_EQ(y->b_embed, 1);
  // A box made embedded from nothing holds an empty patcher.
  t_jbpatcher *z = bp(with_box(R"(, "embed": 1)"));
  ASSERT_NE(jbpatcher_getpatcher(z), nullptr);
  EXPECT_EQ(jpatcher_get_count(jbpatcher_getpatcher(z)), 0);
}

// Turning "embed" off on an embedded box without a name leaves an empty placeholder and records
// the old contents: one undo brings them back.
TEST_F(BPatcher, UnembeddingIsUndoable) {
  t_object *p = with_box(R"(, "name": "sub.yolpat")");
  t_jbpatcher *x = bp(p);
  object_attr_setlong(x, gensym("embed"), 1);
  x->b_name = gensym("<none>");  // an embedded box without a file
  t_object *c = jpatcher_get_controller(p);
  t_atom box;
  atom_setobj(&box, x);
  t_atom off = yoltest::L(0);
  jpatchercontroller_setattr(c, 1, &box, gensym("embed"), 1, &off);
  EXPECT_EQ(jbpatcher_getpatcher(x), nullptr);
  EXPECT_EQ(B(x)->b_bogus, 1);
  EXPECT_EQ(jbox_numinlets(B(x)), 0);
  ASSERT_EQ(jpatchercontroller_undo(c), 0);
  EXPECT_EQ(x->b_embed, 1);
  ASSERT_NE(jbpatcher_getpatcher(x), nullptr);
  EXPECT_EQ(jbox_numinlets(B(x)), 2);
  EXPECT_EQ(jbox_numoutlets(B(x)), 1);
}

// The inner patcher's background by "bgmode": transparent (bgcolor with alpha 0), its own colour,
// or "bgcolor"; "bgcolor" is disabled unless it is used.
TEST_F(BPatcher, Background) {
  t_jbpatcher *x = bp(with_box(R"(, "name": "sub.yolpat", "bgmode": 0, "bgcolor": [1, 0, 0, 1])"));
  struct Case {
    t_atom_long mode;
    t_jrgba expected;
    t_atom_long disabled;
  } const cases[] = {{0, {1, 0, 0, 0}, 1}, {1, {0.2, 0.3, 0.4, 1}, 1}, {2, {1, 0, 0, 1}, 0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.mode);
    object_attr_setlong(x, gensym("bgmode"), k.mode);
    const t_jrgba c = inner_bg(x);
    EXPECT_FLOAT_EQ(c.red, k.expected.red);
    EXPECT_FLOAT_EQ(c.green, k.expected.green);
    EXPECT_FLOAT_EQ(c.blue, k.expected.blue);
    EXPECT_FLOAT_EQ(c.alpha, k.expected.alpha);
    EXPECT_EQ(
        object_attr_attr_getlong(reinterpret_cast<t_object *>(x), gensym("bgcolor"), gensym("disabled")),
        k.disabled);
  }
  EXPECT_EQ(object_attr_getlong(x, gensym("noscroll")), 1);
  object_attr_setlong(x, gensym("noscroll"), 0);
  EXPECT_EQ(x->b_lockeddragscroll, 1);
}

// Old patcher text: "stdargs" (at least six atoms) and "#BP pop" give the box the patcher the text
// just finished; a freed box never stays bound to "#BP".
TEST_F(BPatcher, OldFormat) {
  const std::string text =
      "yol v2;\r#N vpatcher 10 10 400 400;\r#P bpatcher 20 20 120 80 5 6 2 7 8;\r"
      "#N vpatcher 0 0 100 100;\r#P inlet 10 10 15;\r#P outlet 40 60 15;\r#P pop;\r#BP pop;\r#P pop;\r";
  t_object *p = own(patcherharness::load(tmp_.file("old.pat", text)));
  ASSERT_NE(p, nullptr) << console.last();
  t_jbpatcher *x = nullptr;
  for (t_atom_long i = 0; i < jpatcher_getcount(reinterpret_cast<t_jpatcher *>(p)); ++i) {
    t_object *b = jpatcher_getnthobject(reinterpret_cast<t_jpatcher *>(p), i);
    if (object_classname(b) == gensym("bpatcher")) x = reinterpret_cast<t_jbpatcher *>(b);
  }
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(B(x)->b_patching_rect.width, 120);
  EXPECT_EQ(x->b_offset[0], 5);
  EXPECT_EQ(x->b_offset[1], 6);
  EXPECT_EQ(x->b_embed, 1);
  EXPECT_EQ(x->b_argc, 2);
  ASSERT_NE(jbpatcher_getpatcher(x), nullptr);
  EXPECT_EQ(jbox_numinlets(B(x)), 1);
  EXPECT_EQ(jbox_numoutlets(B(x)), 1);
  // Too few atoms: "stdargs" refuses.
  t_dictionary *d = dictionary_new();
  t_atom five[5] = {yoltest::L(1), yoltest::L(2), yoltest::L(3), yoltest::L(4), yoltest::L(5)};
  // A class method: the box dictionary comes first.
  selector_call<void *(*)(t_dictionary *, t_symbol *, t_atom_long, t_atom *)>(
      class_method(object_class(x), gensym("stdargs")), d, gensym("bpatcher"), 5, five);
  EXPECT_FALSE(dictionary_hasentry(d, gensym("patching_rect")));
  object_free(d);

  // "#BP": the box made last, then the one before it when that is freed, never a freed one.
  t_symbol *bp_sym = gensym("#BP");
  t_object *q = with_box("");
  t_jbpatcher *a = bp(q);
  t_object *second = with_box("");
  t_jbpatcher *b = bp(second);
  EXPECT_EQ(bp_sym->s_thing, reinterpret_cast<t_object *>(b));
  jpatcher_deleteobj(q, reinterpret_cast<t_object *>(a));
  EXPECT_EQ(bp_sym->s_thing, reinterpret_cast<t_object *>(b));
  jpatcher_deleteobj(second, reinterpret_cast<t_object *>(b));
  EXPECT_NE(bp_sym->s_thing, reinterpret_cast<t_object *>(a));
  EXPECT_NE(bp_sym->s_thing, reinterpret_cast<t_object *>(b));
}

// The context menu: a file box offers to open the original, an embedded box a new patcher with
// its contents, which choosing the item makes; both then offer a new view.
TEST_F(BPatcher, ContextMenu) {
  t_object *p = with_box(R"(, "name": "sub.yolpat")");
  t_jbpatcher *x = bp(p);
  t_symbol *items[2] = {};
  t_atom_long count = 0;
  jbpatcher_contextmenu(x, &count, items);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(items[0]->s_name, "Open Original \"sub.yolpat\"");
  EXPECT_STREQ(items[1]->s_name, "New View of \"sub.yolpat\"");
  object_attr_setlong(x, gensym("embed"), 1);
  count = 0;
  jbpatcher_contextmenu(x, &count, items);
  EXPECT_STREQ(items[0]->s_name, "New Patcher With Contents of \"sub.yolpat\"");
  count = 1;
  t_object *fresh = own(jbpatcher_contextmenu(x, &count, items));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(jpatcher_get_count(fresh), 3);
  EXPECT_NE(fresh, jbpatcher_getpatcher(x));
  // No patcher: no items.
  t_jbpatcher *empty = bp(with_box(""));
  count = 0;
  jbpatcher_contextmenu(empty, &count, items);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace bpatchertest
