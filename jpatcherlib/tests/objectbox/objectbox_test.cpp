// Object boxes: the object their text makes, placeholders for text that makes nothing, re-making
// after an edit, saved state, old-format arguments and the conversion of typed user-interface
// class names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "objectbox_fixture.h"
#include "heap_layout.h"
#include "obj/class_internal.h"
#include "obj/console.h"
#include "obj/mess_internal.h"
#include "obj/sysmem_internal.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_inlet.h"
#include "yol/ext_loader.h"
#include "yol/ext_linklist.h"
#include "yol/ext_outlet.h"
#include "yol/jpatchline.h"
#include "test_box.h"

namespace {

using objectboxtest::ObjectBoxFixture;
using V = std::vector<std::string>;

class ObjectBox : public ObjectBoxFixture {};

TEST_F(ObjectBox, TextMakesItsObjectOrAPlaceholder) {
  struct Case {
    const char *text;
    const char *classname;
    bool bogus;
    t_atom_long inlets, outlets;
    V types;
  } cases[] = {
      {"+ 5", "+", false, 2, 1, {"int"}},
      {"nosuchclass 1 2", "jbogus", true, 0, 0, {}},
      {"12", "jbogus", true, 0, 0, {}},  // a number names no class
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    t_jnewobj *x = objbox(c.text);
    ASSERT_NE(x, nullptr);
    t_jbox *b = &x->j_box;
    ASSERT_NE(b->b_firstin, nullptr);
    EXPECT_EQ(object_classname(b->b_firstin), gensym(c.classname));
    EXPECT_EQ(b->b_bogus != 0, c.bogus);
    EXPECT_EQ(jbox_numinlets(b), c.inlets);
    EXPECT_EQ(jbox_numoutlets(b), c.outlets);
    EXPECT_EQ(outlettypes(reinterpret_cast<t_object *>(x)), c.types);
    // The object finds its box and patcher.
    t_object *ob = nullptr, *op = nullptr;
    object_obex_lookup(b->b_firstin, gensym("#B"), &ob);
    object_obex_lookup(b->b_firstin, gensym("#P"), &op);
    EXPECT_EQ(ob, reinterpret_cast<t_object *>(x));
    EXPECT_EQ(op, patcher_);
    // The text is kept and saved as it was typed.
    EXPECT_EQ(box_text(b), c.text);
    t_dictionary *d = saved(reinterpret_cast<t_object *>(x));
    EXPECT_EQ(string_of(d, "text"), c.text);
    EXPECT_EQ(string_of(d, "yolclass"), "newobj");
    object_free(d);
    t_symbol *pn = nullptr;
    object_method(x, gensym("postname"), &pn);
    t_symbol *const name =
        c.bogus ? (atom_gettype(b->b_binbuf->a_argv) == A_SYM ? atom_getsym(b->b_binbuf->a_argv) : gensym(""))
                : gensym(c.classname);
    EXPECT_EQ(pn, name);
    // The console asks the box the same way, and gets the name (the class name when it is empty).
    EXPECT_STREQ(console_objectname(reinterpret_cast<t_object *>(x)), *name->s_name ? name->s_name : "newobj");
  }
}

// An object box and its text field are carved among the kernel's records, apart from the objects
// the boxes make, so that those lie next to each other (a chain of sends reads one line of each).
TEST_F(ObjectBox, BoxesLieApartFromTheObjectsTheyMake) {
  std::vector<t_jnewobj *> boxes;
  for (int i = 0; i < 20; ++i) boxes.push_back(objbox("+ 5"));
  std::vector<const void *> objects;
  for (t_jnewobj *x : boxes) {
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(sysmem_isrecord(x));
    EXPECT_TRUE(sysmem_isrecord(x->j_box.b_textfield));
    ASSERT_NE(x->j_box.b_firstin, nullptr);
    EXPECT_FALSE(sysmem_isrecord(x->j_box.b_firstin));
    objects.push_back(x->j_box.b_firstin);
  }
  // No box or text field lies among the objects.
  std::vector<const void *> records;
  for (t_jnewobj *x : boxes) records.insert(records.end(), {x, x->j_box.b_textfield});
  EXPECT_EQ(yoltest::records_among(objects, records), std::vector<const void *>{});
}

TEST_F(ObjectBox, NothingEvaluatedMeansNoObjectAndNoPlaceholder) {
  struct Case {
    const char *text;
    const char *extra;
  } cases[] = {{"+ 5", "@noeval 1"}, {"", nullptr}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    t_jnewobj *x = objbox(c.text, c.extra);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->j_box.b_firstin, nullptr);
    EXPECT_EQ(x->j_box.b_bogus, 0);
    EXPECT_EQ(jbox_numinlets(&x->j_box), 0);
  }
}

TEST_F(ObjectBox, NoDictionaryMakesNoBox) {
  t_atom a;
  atom_setlong(&a, 1);
  EXPECT_EQ(jnewobj_new(gensym("newobj"), 1, &a), nullptr);
  EXPECT_EQ(jnewobj_new(gensym("newobj"), 0, nullptr), nullptr);
}

TEST_F(ObjectBox, AliasNewexMakesTheSameBox) {
  t_dictionary *d = dictionary_new();
  dictionary_appendstring(d, gensym("text"), "+ 1");
  t_object *b = make("newex", d);
  object_free(d);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(object_classname(reinterpret_cast<t_jbox *>(b)->b_firstin), gensym("+"));
}

TEST_F(ObjectBox, EditingWithoutTextReportsAndKeepsTheBox) {
  t_jnewobj *x = objbox("+ 5");
  ASSERT_NE(x, nullptr);
  t_object *obj = x->j_box.b_firstin;
  // A field always has a buffer; one without (as a field of another kind might be) is reported.
  char *text = x->j_box.b_textfield->tf_text;
  x->j_box.b_textfield->tf_text = nullptr;
  console.clear();
  jnewobj_enter(x);
  x->j_box.b_textfield->tf_text = text;
  EXPECT_TRUE(console.contains("jnewobj_enter: textPtr is NULL!")) << console.last();
  EXPECT_EQ(x->j_box.b_firstin, obj);
}

TEST_F(ObjectBox, RetypingKeepsTheIdAndPosition) {
  t_jnewobj *x = objbox("+ 5", "@patching_rect 40. 50. 60. 20.");
  ASSERT_NE(x, nullptr);
  t_symbol *id = x->j_box.b_id;
  ASSERT_NE(id, nullptr);
  textfield_settext(x->j_box.b_textfield, "* 2");
  jnewobj_enter(x);  // the patcher replaces the box
  auto *nb = reinterpret_cast<t_jbox *>(jpatcher_getboxfromid(jp(), id));
  ASSERT_NE(nb, nullptr) << console.last();
  ASSERT_NE(nb->b_firstin, nullptr);
  EXPECT_EQ(object_classname(nb->b_firstin), gensym("*"));
  EXPECT_EQ(box_text(nb), "* 2");
  t_rect r{};
  jbox_getrect(nb, gensym("patching_rect"), &r);
  EXPECT_DOUBLE_EQ(r.x, 40.);
  EXPECT_DOUBLE_EQ(r.y, 50.);
  EXPECT_EQ(jpatcher_getcount(jp()), 1);
}

TEST_F(ObjectBox, RetypingKeepsTheCordsThatStillFit) {
  t_jnewobj *src = objbox("+ 0");
  t_jnewobj *x = objbox("+ 5", "@patching_rect 40. 50. 60. 20.");
  t_jnewobj *dst = objbox("+ 0");
  ASSERT_TRUE(src && x && dst);
  ASSERT_NE(connect(&src->j_box, 0, &x->j_box, 0), nullptr) << console.last();
  ASSERT_NE(connect(&src->j_box, 0, &x->j_box, 1), nullptr) << console.last();
  ASSERT_NE(connect(&x->j_box, 0, &dst->j_box, 0), nullptr) << console.last();
  t_symbol *id = x->j_box.b_id;
  textfield_settext(x->j_box.b_textfield, "* 2");
  jnewobj_enter(x);
  auto *nb = reinterpret_cast<t_jbox *>(jpatcher_getboxfromid(jp(), id));
  ASSERT_NE(nb, nullptr);
  ASSERT_EQ(object_classname(nb->b_firstin), gensym("*"));
  ASSERT_EQ(linklist_getsize(jp()->p_lines), 3);
  int into = 0, outof = 0;
  for (t_atom_long i = 0; i < 3; ++i) {
    auto *l = static_cast<t_jpatchline *>(linklist_getindex(jp()->p_lines, i));
    EXPECT_EQ(l->l_plugged, 1);
    if (l->l_box2 == reinterpret_cast<t_object *>(nb)) ++into;
    if (l->l_box1 == reinterpret_cast<t_object *>(nb)) ++outof;
  }
  EXPECT_EQ(into, 2);
  EXPECT_EQ(outof, 1);
}

TEST_F(ObjectBox, SubpatcherIsRenamedInPlace) {
  t_jnewobj *x = objbox("p sub");
  ASSERT_NE(x, nullptr);
  t_object *sub = x->j_box.b_firstin;
  ASSERT_NE(sub, nullptr) << console.last();
  EXPECT_EQ(object_classname(sub), gensym("jpatcher"));
  EXPECT_EQ(x->j_box.b_bogus, 0);
  // Retyped to another name (leading spaces still make a subpatcher word): the same patcher.
  textfield_settext(x->j_box.b_textfield, "  p other");
  jnewobj_enter(x);
  EXPECT_EQ(x->j_box.b_firstin, sub);
  ASSERT_NE(x->j_box.b_binbuf, nullptr);
  ASSERT_EQ(x->j_box.b_binbuf->a_argc, 2);
  EXPECT_EQ(atom_getsym(x->j_box.b_binbuf->a_argv + 1), gensym("other"));
  EXPECT_EQ(jpatcher_getcount(jp()), 1);
}

TEST_F(ObjectBox, OldFormatArgumentsBecomeKeys) {
  struct Case {
    const char *name;
    bool donewobj;
  } cases[] = {{"newex", false}, {"newobj", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    t_atom av[6];
    atom_setlong(av, 10);
    atom_setlong(av + 1, 20);
    atom_setlong(av + 2, 80);
    atom_setlong(av + 3, (3 << 16) | 9);
    atom_setsym(av + 4, gensym("metro"));
    atom_setlong(av + 5, 100);
    t_dictionary *d = dictionary_new();
    jnewobj_stdargs(d, gensym(c.name), 6, av);
    t_atom_long ac = 0;
    t_atom *r = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("patching_rect"), &ac, &r), 0);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(atom_getfloat(r), 10.);
    EXPECT_EQ(atom_getfloat(r + 1), 20.);
    EXPECT_EQ(atom_getfloat(r + 2), 80.);
    EXPECT_EQ(atom_getfloat(r + 3), 0.);
    EXPECT_EQ(string_of(d, "text"), "metro 100");
    t_atom_long dn = 0;
    dictionary_getdeflong(d, gensym("donewobj"), &dn, 0);
    EXPECT_EQ(dn != 0, c.donewobj);
    object_free(d);
  }
  // Too few atoms: only what they hold.
  t_atom two[2];
  atom_setlong(two, 1);
  atom_setlong(two + 1, 2);
  t_dictionary *d = dictionary_new();
  jnewobj_stdargs(d, gensym("newex"), 2, two);
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  object_free(d);
}

TEST_F(ObjectBox, OldTextObjectMadeBeforeTheBoxIsTaken) {
  // Older patcher text makes the object through the object maker first, then the box with
  // "donewobj".
  t_atom five;
  atom_setlong(&five, 5);
  g_yol_newest = nullptr;
  typedmess(gensym("#N")->s_thing, gensym("+"), 1, &five);
  t_object *made = g_yol_newest;
  ASSERT_NE(made, nullptr);
  t_jnewobj *x = objbox("+ 5", "@donewobj 1");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->j_box.b_firstin, made);
}

TEST_F(ObjectBox, SavedMessagesMakeTheObject) {
  // "save" holds messages to receivers named by their first symbol: here the object maker.
  t_jnewobj *x = objbox("ignored", "@save #N + 7 \";\"");
  ASSERT_NE(x, nullptr);
  ASSERT_NE(x->j_box.b_firstin, nullptr) << console.last();
  EXPECT_EQ(object_classname(x->j_box.b_firstin), gensym("+"));
  EXPECT_EQ(x->j_box.b_bogus, 0);
}

// An object that saves itself as a message to the object maker, with one attribute saved by value.
struct SaveTest {
  t_object ob;
  t_atom_long value;  // from the creation argument
  t_atom_long other;  // attribute "other", saved
};
t_class *s_savetest = nullptr;
void *savetest_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<SaveTest *>(object_alloc(s_savetest));
  if (x && argc > 0) x->value = atom_getlong(argv);
  return x;
}
void savetest_save(SaveTest *x, t_binbuf *b) {
  binbuf_vinsert(b, "ssl", gensym("#N"), gensym("savetest"), static_cast<t_atom_long>(x->value));
}
void savetest_setup() {
  if (s_savetest) return;
  t_class *c = class_new("savetest", yol_method(savetest_new), nullptr, static_cast<t_atom_long>(sizeof(SaveTest)),
                         nullptr, A_GIMME, 0);
  class_addmethod(c, yol_method(savetest_save), "save", A_CANT, 0);
  class_addattr(c, attr_offset_new("other", gensym("long"), 0, nullptr, nullptr, offsetof(SaveTest, other)));
  class_attr_addattr_parse(c, "other", "save", gensym("long"), 0, "1");
  class_register(CLASS_BOX, c);
  objmaker_addmess(yol_method(savetest_new), "savetest", A_GIMME, 0);
  s_savetest = c;
}

TEST_F(ObjectBox, SavedStateMakesTheObjectAgain) {
  savetest_setup();
  t_jnewobj *x = objbox("savetest 4");
  ASSERT_NE(x, nullptr);
  auto *o = reinterpret_cast<SaveTest *>(x->j_box.b_firstin);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(object_classname(o), gensym("savetest"));
  EXPECT_EQ(o->value, 4);
  o->value = 17;  // state the text does not show
  o->other = 23;
  t_dictionary *d = saved(reinterpret_cast<t_object *>(x));
  ASSERT_TRUE(dictionary_hasentry(d, gensym("save")));
  ASSERT_TRUE(dictionary_entryisdictionary(d, gensym("saved_object_attributes")));
  // The entry read back makes the object from its saved messages, then sets its attributes.
  dictionary_deleteentry(d, gensym("id"));
  t_object *copy = make("newobj", d);
  object_free(d);
  ASSERT_NE(copy, nullptr);
  auto *o2 = reinterpret_cast<SaveTest *>(reinterpret_cast<t_jbox *>(copy)->b_firstin);
  ASSERT_NE(o2, nullptr);
  EXPECT_EQ(object_classname(o2), gensym("savetest"));
  EXPECT_EQ(o2->value, 17);
  EXPECT_EQ(o2->other, 23);
  EXPECT_EQ(box_text(reinterpret_cast<t_jbox *>(copy)), "savetest 4");
}

TEST_F(ObjectBox, DrawingParametersShowPlaceholders) {
  t_jnewobj *ok = objbox("+ 5");
  t_jnewobj *bad = objbox("nosuchclass");
  ASSERT_TRUE(ok && bad);
  t_jboxdrawparams p{};
  object_method(ok, gensym("getdrawparams"), nullptr, &p);
  EXPECT_EQ(p.d_borderthickness, 3.f);
  EXPECT_EQ(p.d_cornersize, 10.f);
  EXPECT_EQ(p.d_boxfillcolor.red, ok->j_bgcolor.red);
  t_jrgba bogus{};
  jbox_get_boguscolor(&bad->j_box, &bogus);
  object_method(bad, gensym("getdrawparams"), nullptr, &p);
  EXPECT_EQ(p.d_boxfillcolor.red, bogus.red);
  EXPECT_EQ(p.d_boxfillcolor.green, bogus.green);
}

TEST_F(ObjectBox, CompletionWithoutObjectDatabaseIsEmpty) {
  t_jnewobj *x = objbox("+ 5");
  ASSERT_NE(x, nullptr);
  t_atom_long count = 7;
  t_symbol **names = reinterpret_cast<t_symbol **>(&count);
  EXPECT_EQ(jnewobj_autocompletion_query(x, "me%", &count, &names), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(names, nullptr);
  t_object *self = nullptr;
  object_method(x, gensym("autocompletion"), &self);
  EXPECT_EQ(self, reinterpret_cast<t_object *>(x));
}

// A small user-interface box class for the conversion of typed class names.
struct TestUi {
  t_jbox b;
};
t_class *s_testui = nullptr;
void *testui_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = yoltest::test_box_new<TestUi>(s_testui, 0, argc, argv);
  if (!x) return nullptr;
  jbox_ready(&x->b);
  return x;
}
void testui_free(TestUi *x) { jbox_free(&x->b); }

class ObjectBoxUi : public ObjectBoxFixture {
 protected:
  static void SetUpTestSuite() {
    ObjectBoxFixture::SetUpTestSuite();
    if (s_testui) return;
    t_class *c = class_new("testuibox", yol_method(testui_new), yol_method(testui_free),
                           static_cast<t_atom_long>(sizeof(TestUi)), nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
    jbox_initclass(c, 0);
    class_register(CLASS_BOX, c);
    s_testui = c;
  }
};

TEST_F(ObjectBoxUi, TypedInterfaceClassBecomesItsOwnBoxUnlessLoading) {
  EXPECT_EQ(jnewobj_containsuiobj(nullptr), 0);
  t_dictionary *d = dictionary_fromtext("@patching_rect 15. 25. 50. 20. @id obj-40");
  dictionary_appendstring(d, gensym("text"), "testuibox");
  t_object *b = make("newobj", d);
  object_free(d);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(object_classname(b), gensym("testuibox"));
  t_rect r{};
  jbox_getrect(reinterpret_cast<t_jbox *>(b), gensym("patching_rect"), &r);
  EXPECT_DOUBLE_EQ(r.x, 15.);
  EXPECT_DOUBLE_EQ(r.y, 25.);
  EXPECT_EQ(jpatcher_getcount(jp()), 1);  // the object box made first is gone

  // Inside a patcher being loaded the text stays an object box.
  ++g_jpatcher_loaddepth;
  t_jnewobj *x = objbox("TestUiBox");
  --g_jpatcher_loaddepth;
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_classname(x), gensym("newobj"));
  EXPECT_EQ(jnewobj_containsuiobj(&x->j_box), 1);  // found without regard to case
  EXPECT_EQ(jnewobj_containspatcher(&x->j_box), 0);
}

}  // namespace
