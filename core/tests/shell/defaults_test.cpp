// Object defaults: definitions made from classes and from definition files (labels, categories,
// values, damaged entries), the lookups, a changed default announced before it is stored and taken
// only by values equal to the old one, the comparisons, the user defaults file read at start-up and
// written at shutdown (damaged files included), and the inspector's questions.
#include <cstring>

#include "defaults_fixture.h"
#include "yol/ext_locate.h"
#include "yol/ext_preferences.h"

namespace defaultstest {
namespace {

class Defaults : public DefaultsTest {
 protected:
  static void SetUpTestSuite() {
    DefaultsTest::SetUpTestSuite();
    definitions_ = folder("default-definitions");
  }
  // Writes a definition file and reads every definition file again.
  void definitions(const char *file, const std::string &json) {
    tree().file(std::string("default-definitions/") + file, json);
    defaults_getdefinitions();
  }
  static short definitions_;
};
short Defaults::definitions_ = 0;

TEST_F(Defaults, ClassAttributesWithADefaultNameBecomeDefaults) {
  thing_class("dt_one", {{"color", {"defaultname=0.1 0.2 0.3 1.", "label=Colour", "style=rgba"}},
                         {"size", {"defaultname=12", "enumvals=8 12 16"}},
                         {"hidden", {"defaultname=3", "nodefaultname=1"}}});
  // With both "default" and "defaultname" the class's own default is the starting value.
  thing_class("dt_two", {{"plain", {"default=5"}},
                         {"zero", {"defaultname=0", "nodefaultname=0"}},
                         {"both", {"default=4", "defaultname=6"}}});
  EXPECT_EQ(gensym("defs")->s_thing, defs());
  struct Row {
    const char *name, *value, *label, *style, *classname, *attrname, *category;
  } const rows[] = {
      {"dt_one_color", "0.1 0.2 0.3 1", "Colour (dt_one)", "rgba", "dt_one", "color", "dt_one"},
      {"dt_one_size", "12", "", "", "dt_one", "size", "dt_one"},
      {"dt_two_zero", "0", "", "", "dt_two", "zero", "dt_two"},
      {"dt_two_both", "4", "", "", "dt_two", "both", "dt_two"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(value(r.name), r.value);
    EXPECT_EQ(own(r.name, "label"), r.label);
    EXPECT_EQ(own(r.name, "style"), r.style);
    EXPECT_EQ(own(r.name, "classname"), r.classname);
    EXPECT_EQ(own(r.name, "attrname"), r.attrname);
    EXPECT_EQ(own(r.name, "category"), r.category);
    EXPECT_FALSE(object_attr_attr_get(defs(), gensym(r.name), gensym("category_first")));
  }
  t_atom_long n = 0;
  t_atom *av = nullptr;
  object_attr_attr_getvalueof(defs(), gensym("dt_one_size"), gensym("enumvals"), &n, &av);
  EXPECT_EQ(text(n, av), "8 12 16");
  sysmem_freeptr(av);
  EXPECT_FALSE(object_attr_attr_get(defs(), gensym("dt_one_color"), gensym("enumvals")));
  EXPECT_FALSE(has("dt_one_hidden"));  // "nodefaultname" 1
  EXPECT_FALSE(has("dt_two_plain"));   // "default" is the class's own, no user default
}

TEST_F(Defaults, PatchersSvgFilesAndOtherClassesGiveTheCategories) {
  tree().file("dt_svg.svg", "<svg/>");
  folder("default-definitions");
  definitions("categories.yoldefines", R"({"definitions": [
      {"class": "jpatcher", "attr": "dt_tint", "default": [1, 1, 1, 1]},
      {"class": "dt_svg", "attr": "a"},
      {"class": "dt_plain", "attr": "a"}]})");
  EXPECT_EQ(own("jpatcher_dt_tint", "category"), "Patcher");
  EXPECT_EQ(object_attr_attr_getlong(defs(), gensym("jpatcher_dt_tint"), gensym("category_first")), 1);
  EXPECT_EQ(own("dt_svg_a", "category"), "dt_svg.svg");
  EXPECT_EQ(own("dt_plain_a", "category"), "dt_plain");
  EXPECT_FALSE(object_attr_attr_get(defs(), gensym("dt_plain_a"), gensym("category_first")));
}

TEST_F(Defaults, LookupsMapNewexAndHandOutArraysAsTheirOwnAtoms) {
  definitions("lookups.yoldefines", R"({"definitions": [
      {"class": "newobj", "attr": "dt_look", "default": 7},
      {"class": "dt_arr", "attr": "rgba", "default": [0.5, 0.25, 0, 1]}]})");
  t_atom a;
  ASSERT_EQ(defaults_getatom(gensym("newex"), gensym("dt_look"), &a), 0);
  EXPECT_EQ(atom_getlong(&a), 7);
  EXPECT_EQ(defaults_getatom(gensym("dt_arr"), gensym("nosuch"), &a), -1);
  ASSERT_EQ(defaults_getatom(gensym("dt_arr"), gensym("rgba"), &a), 0);
  ASSERT_EQ(atom_gettype(&a), A_OBJ);
  auto *array = reinterpret_cast<t_atomarray *>(atom_getobj(&a));
  ASSERT_EQ(object_classname(array), gensym("atomarray"));

  // The object's own class name counts: an object of a class "newex" has no default of "newobj".
  t_class *newex = class_new("newex", nullptr, nullptr, sizeof(Thing), nullptr, 0);
  class_register(CLASS_NOBOX, newex);
  auto *nx = static_cast<t_object *>(object_alloc(newex));
  t_atom_long n = 0;
  t_atom *av = nullptr;
  char alloc = 1;
  EXPECT_EQ(defaults_attr_getvalueof(nx, gensym("dt_look"), &n, &av, &alloc), -1);
  EXPECT_EQ(alloc, 0);
  object_free(nx);

  t_class *arr = thing_class("dt_arr", {});
  Thing *t = thing(arr);
  ASSERT_EQ(defaults_attr_getvalueof(&t->ob, gensym("rgba"), &n, &av, &alloc), 0);
  EXPECT_EQ(alloc, 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(av, array->atoms);  // the array's own storage
  EXPECT_EQ(text(n, av), "0.5 0.25 0 1");
  EXPECT_EQ(value("dt_arr_rgba"), "0.5 0.25 0 1");  // the getter copies out four atoms
  object_free(t);

  t_class *one = thing_class("newobj", {});
  t = thing(one);
  t_atom room[3] = {L(0), L(0), L(0)};
  n = 3;
  av = room;
  ASSERT_EQ(defaults_attr_getvalueof(&t->ob, gensym("dt_look"), &n, &av, &alloc), 0);
  EXPECT_EQ(n, 3);  // left as passed
  EXPECT_EQ(av, room);
  EXPECT_EQ(atom_getlong(room), 7);
  n = 0;
  av = nullptr;
  ASSERT_EQ(defaults_attr_getvalueof(&t->ob, gensym("dt_look"), &n, &av, &alloc), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(alloc, 1);
  EXPECT_EQ(atom_getlong(av), 7);
  sysmem_freeptr(av);
  object_free(t);
}

TEST_F(Defaults, DefinitionFilesTakeTheirGoodEntriesAndReplaceRegisteredDefinitions) {
  t_class *c = thing_class("dt_file", {{"color", {"defaultname=0 0 0 1", "label=Colour"}}});
  EXPECT_EQ(value("dt_file_color"), "0 0 0 1");
  tree().file("default-definitions/notes.txt", R"({"definitions": [{"class": "dt_file", "attr": "txt"}]})");
  tree().file("default-definitions/broken.yoldefines", R"({"definitions": [{"class": )");
  definitions("file.yoldefines", R"({"definitions": [
      {"class": "dt_file", "attr": "color", "default": [1, 0, 0, 1], "style": "rgba"},
      {"class": "dt_file", "attr": "nolabel", "default": "wide"},
      {"class": "dt_file", "attr": "nodefault", "label": "Nothing", "enumvals": ["a", "b"]},
      {"class": "dt_file", "attr": "nested", "default": {"x": 1}},
      {"class": "dt_file", "attr": "deep", "default": [1, [2, 3]]},
      {"attr": "noclass"},
      {"class": "dt_file"},
      {"class": 3, "attr": "numeric"},
      7, "text", [1, 2]]})");
  EXPECT_EQ(value("dt_file_color"), "1 0 0 1");  // the file's definition replaced the class's
  EXPECT_EQ(own("dt_file_color", "label"), " (dt_file)");
  EXPECT_EQ(own("dt_file_color", "style"), "rgba");
  t_atom_long n = 0;
  t_atom *av = nullptr;
  dictionary_getatoms(dictionary_prototypefromclass(defaults_class()), gensym("dt_file_color"), &n, &av);
  EXPECT_EQ(text(n, av), "1 0 0 1");  // and the definition's own value with it
  EXPECT_EQ(value("dt_file_nolabel"), "wide");
  EXPECT_EQ(value("dt_file_nodefault"), "0");
  EXPECT_EQ(own("dt_file_nodefault", "label"), "Nothing (dt_file)");
  n = 0;  // the array's own atoms are no room to write into
  av = nullptr;
  object_attr_attr_getvalueof(defs(), gensym("dt_file_nodefault"), gensym("enumvals"), &n, &av);
  EXPECT_EQ(text(n, av), "a b");
  sysmem_freeptr(av);
  for (const char *name : {"dt_file_nested", "dt_file_deep", "dt_file_txt", "_noclass", "3_numeric"})
    EXPECT_FALSE(has(name)) << name;

  // A registration after the file updates the file's definition: the label it lacked, the style,
  // and the value when the class's own has another count.
  class_attr_addattr_parse(c, "color", "label", gensym("symbol"), 0, "Ignored");
  class_attr_addattr_parse(c, "color", "style", gensym("symbol"), 0, "color");
  defaults_register(c, class_attr_get(c, gensym("color")));
  EXPECT_EQ(own("dt_file_color", "label"), " (dt_file)");  // a label was given: it stays
  EXPECT_EQ(own("dt_file_color", "style"), "color");
  EXPECT_EQ(value("dt_file_color"), "1 0 0 1");  // four atoms either way
  definitions("file.yoldefines", R"({"definitions": [{"class": "dt_file", "attr": "color", "default": 5}]})");
  defaults_register(c, class_attr_get(c, gensym("color")));
  EXPECT_EQ(value("dt_file_color"), "0 0 0 1");
  std::remove(tree().at("default-definitions/broken.yoldefines").c_str());
}

// Long names, many definitions and deep values: the long names are defaults like any other, the
// deep values are passed over.
TEST_F(Defaults, DefinitionFilesPastTheirLimits) {
  const std::string longclass(3000, 'c');
  std::string json = R"({"definitions": [{"class": ")" + longclass + R"(", "attr": "a", "default": 1},)";
  json += R"({"class": "dt_deep", "attr": "a", "default": )" + std::string(300, '[') + "1" +
          std::string(300, ']') + "},";
  for (int i = 0; i < 3000; ++i)
    json += R"({"class": "dt_many", "attr": "a)" + std::to_string(i) + R"(", "default": 1},)";
  json += R"({"class": "dt_many", "attr": "last", "default": 2}]})";
  definitions("limits.yoldefines", json);
  t_atom a;
  ASSERT_EQ(defaults_getatom(gensym(longclass.c_str()), gensym("a"), &a), 0);
  EXPECT_EQ(atom_getlong(&a), 1);
  EXPECT_EQ(defaults_getatom(gensym("dt_deep"), gensym("a"), &a), -1);
  EXPECT_EQ(defaults_getatom(gensym("dt_many"), gensym("a2999"), &a), 0);
  ASSERT_EQ(defaults_getatom(gensym("dt_many"), gensym("last"), &a), 0);
  EXPECT_EQ(atom_getlong(&a), 2);
  std::remove(tree().at("default-definitions/limits.yoldefines").c_str());
}

TEST_F(Defaults, ADefaultWithoutALabelTakesTheOneALaterRegistrationFinds) {
  t_class *c = thing_class("dt_late", {{"x", {"defaultname=1"}}});
  EXPECT_EQ(own("dt_late_x", "label"), "");
  defaults_register(c, class_attr_get(c, gensym("x")));
  EXPECT_EQ(own("dt_late_x", "label"), "");
  class_attr_addattr_parse(c, "x", "label", gensym("symbol"), 0, "Ex");
  defaults_register(c, class_attr_get(c, gensym("x")));
  EXPECT_EQ(own("dt_late_x", "label"), "Ex (dt_late)");
}

TEST_F(Defaults, AChangeIsAnnouncedBeforeItIsStoredAndTakenByEqualValuesOnly) {
  t_class *c = thing_class("dt_change", {{"a", {"defaultname=1 2 3"}}, {"b", {"defaultname=5"}}});
  Thing *same = thing(c, {{L(1), L(2), F(3.)}, {L(5)}});  // a long and a float compare as floats
  Thing *other = thing(c, {{L(1), L(2), L(4)}, {L(6)}});
  Thing *shorter = thing(c, {{L(1), L(2)}, {}});
  Heard heard;
  set("dt_change_a", {L(7), L(8), L(9)});
  set("dt_change_b", {L(50)});
  EXPECT_EQ(heard.lines, (std::vector<std::string>{"dt_change_a: 1 2 3 -> 7 8 9", "dt_change_b: 5 -> 50"}));
  EXPECT_EQ(heard.stored_then, (std::vector<std::string>{"1 2 3", "5"}));  // heard before it changed
  EXPECT_EQ(of(same, "a"), "7 8 9");
  EXPECT_EQ(of(same, "b"), "50");
  EXPECT_EQ(of(other, "a"), "1 2 4");
  EXPECT_EQ(of(other, "b"), "6");
  EXPECT_EQ(of(shorter, "a"), "1 2");
  EXPECT_EQ(of(shorter, "b"), "");
  EXPECT_EQ(value("dt_change_a"), "7 8 9");
  EXPECT_EQ(defaults_isdirty(), 1);

  // Setting the same value announces it all the same.
  heard.lines.clear();
  set("dt_change_b", {L(50)});
  EXPECT_EQ(heard.lines, std::vector<std::string>{"dt_change_b: 50 -> 50"});
  // A one-atom default given several atoms holds them all from then on.
  set("dt_change_b", {L(1), L(2)});
  EXPECT_EQ(value("dt_change_b"), "1 2");
  EXPECT_EQ(of(same, "b"), "1 2");
  // Its own atoms handed back in keep it as it was.
  t_atom_long n = 0;
  t_atom *av = nullptr;
  char alloc = 0;
  defaults_attr_getvalueof(&same->ob, gensym("a"), &n, &av, &alloc);
  object_attr_setvalueof(defs(), gensym("dt_change_a"), n, av);
  EXPECT_EQ(value("dt_change_a"), "7 8 9");

  // No atoms, and atoms holding objects, are no value: nothing is announced and the default stays.
  heard.lines.clear();
  set("dt_change_a", {});
  t_atomarray *o = atomarray_new(0, nullptr);
  set("dt_change_a", {yoltest::O(o)});
  object_free(o);
  EXPECT_TRUE(heard.lines.empty());
  EXPECT_EQ(value("dt_change_a"), "7 8 9");
  for (Thing *t : {same, other, shorter}) object_free(t);
}

TEST_F(Defaults, ComparingValuesAndColours) {
  t_class *c = thing_class("dt_cmp", {{"rgb", {"defaultname=0.5 0.5 0.5"}},
                                      {"rgba", {"defaultname=0.5 0.1 0 1"}},
                                      {"n", {"defaultname=4"}}});
  struct Row {
    const char *attr;
    std::vector<t_atom> value;
    t_atom_long same;
  } const rows[] = {
      {"n", {L(4)}, 1},
      {"n", {F(4.)}, 1},
      {"n", {L(5)}, 0},
      {"n", {L(4), L(4)}, 0},  // longer than the default
      {"n", {}, 0},
      {"rgba", {F(0.5), F(0.1), L(0), L(1)}, 1},
      {"rgba", {F(0.5), F(0.1), L(0)}, 0},
      {"nosuch", {L(4)}, 0},
  };
  for (const Row &r : rows) {
    Thing *t = thing(c);
    const size_t i = std::strcmp(r.attr, "rgb") == 0 ? 0 : std::strcmp(r.attr, "rgba") == 0 ? 1 : 2;
    t->n[i] = static_cast<t_atom_long>(r.value.size());
    for (size_t k = 0; k < r.value.size(); ++k) t->v[i][k] = r.value[k];
    EXPECT_EQ(defaults_comparevalue(&t->ob, gensym(r.attr)), r.same) << r.attr << " " << r.value.size();
    object_free(t);
  }
  struct Colour {
    double red, green, blue, alpha;
  };
  Thing *t = thing(c);
  auto color = [&](const char *attr, Colour k) {
    return defaults_comparecolor(&t->ob, gensym(attr), reinterpret_cast<const struct _jrgba *>(&k));
  };
  EXPECT_EQ(color("rgb", {0.5, 0.5, 0.5, 1}), 0);  // three atoms
  EXPECT_EQ(color("rgba", {0.5, static_cast<float>(0.1), 0, 1}), 1);
  EXPECT_EQ(color("rgba", {0.5, 0.1, 0, 1}), 0);  // 0.1 as a double is not the stored float
  EXPECT_EQ(color("rgba", {0.5, static_cast<float>(0.1), 0, 0.5}), 0);
  EXPECT_EQ(color("nosuch", {0, 0, 0, 0}), 0);
  object_free(t);
}

// ---- The user defaults file ----

class UserFile : public Defaults {
 protected:
  void SetUp() override {
    Defaults::SetUp();
    ASSERT_EQ(preferences_path("", 1, &prefs_), 0);
  }
  void TearDown() override { defaults_shutdown(); }
  std::string written() const { return home.read(DEFAULTS_FILE); }
  yoltest::PrefsHome home;
  short prefs_ = 0;
};

TEST_F(UserFile, WithoutAFileAndWithoutAChangeShutdownWritesNothing) {
  thing_class("dt_quiet", {{"a", {"defaultname=1"}}});
  defaults_startup();
  EXPECT_EQ(defaults_isdirty(), 0);
  defaults_shutdown();
  EXPECT_FALSE(home.exists(DEFAULTS_FILE));
}

// Start-up asks that the categories wait for the search path's file-name cache: classes registered
// before defaults_startup carry their class name until then, and take there the same categories an
// immediate look-up gives (the file below is written after the registration, so only a look-up at
// start-up finds it); a class registered afterwards is looked up at once.
TEST_F(UserFile, CategoriesThatWaitForStartUpAnswerAsLookedUpAtOnce) {
  defaults_waitforcategories();
  thing_class("dt_wait", {{"a", {"defaultname=1"}}, {"b", {"defaultname=2"}}});
  thing_class("dt_waitplain", {{"a", {"defaultname=1"}}});
  EXPECT_EQ(own("dt_wait_a", "category"), "dt_wait");
  tree().file("dt_wait.svg", "<svg/>");
  tree().file("dt_now.svg", "<svg/>");
  folder("default-definitions");
  defaults_startup();
  EXPECT_EQ(own("dt_wait_a", "category"), "dt_wait.svg");
  EXPECT_EQ(own("dt_wait_b", "category"), "dt_wait.svg");
  EXPECT_EQ(own("dt_waitplain_a", "category"), "dt_waitplain");
  thing_class("dt_now", {{"a", {"defaultname=1"}}});
  EXPECT_EQ(own("dt_now_a", "category"), "dt_now.svg");
}

TEST_F(UserFile, WritesWhatDiffersFromTheDefinitionsAndKeepsNamesWithoutOne) {
  t_class *c = thing_class("dt_user",
                           {{"a", {"defaultname=1"}}, {"b", {"defaultname=2 2"}}, {"c", {"defaultname=3"}}});
  home.write(DEFAULTS_FILE, R"({"defaults": {"dt_user_a": 10, "dt_nobody_x": [5, 6], "dt_user_b": [2, 2]}})");
  Heard heard;
  defaults_startup();
  EXPECT_EQ(value("dt_user_a"), "10");
  EXPECT_TRUE(contains(heard.lines, "dt_user_a: 1 -> 10"));
  EXPECT_TRUE(contains(heard.lines, "dt_user_b: 2 2 -> 2 2"));
  EXPECT_EQ(defaults_isdirty(), 1);
  // A name without a definition is kept, but is no default.
  EXPECT_EQ(value("dt_nobody_x"), "5 6");
  t_atom a;
  EXPECT_EQ(defaults_getatom(gensym("dt_nobody"), gensym("x"), &a), -1);
  t_class *nobody = thing_class("dt_nobody", {{"x", {"defaultname=1"}}});
  Thing *t = thing(nobody, {{L(1)}});
  EXPECT_EQ(defaults_getatom(gensym("dt_nobody"), gensym("x"), &a), -1);  // still a plain attribute
  EXPECT_EQ(of(t, "x"), "1");
  object_free(t);

  set("dt_user_c", {L(30)});
  defaults_shutdown();
  std::vector<std::string> mine;  // the other tests' changes are in the file too
  for (const std::string &e : file_entries(DEFAULTS_FILE, prefs_))
    if (e.rfind("dt_user_", 0) == 0 || e.rfind("dt_nobody_", 0) == 0) mine.push_back(e);
  EXPECT_EQ(mine, (std::vector<std::string>{"dt_nobody_x=5 6", "dt_user_a=10", "dt_user_c=30"})) << written();
  (void)c;
}

TEST_F(UserFile, DamagedFilesLeaveTheDefaultsAsDefinedAndTheirGoodEntriesAreTaken) {
  thing_class("dt_bad", {{"a", {"defaultname=1"}}, {"b", {"defaultname=2 2"}}});
  struct Row {
    const char *what, *bytes, *a, *b;
  } const rows[] = {
      {"no JSON", "defaults: a = 3", "1", "2 2"},
      {"cut short", R"({"defaults": {"dt_bad_a": 3)", "1", "2 2"},
      {"an array", R"([{"defaults": {"dt_bad_a": 3}}])", "1", "2 2"},
      {"no defaults entry", R"({"preferences": {"dt_bad_a": 3}})", "1", "2 2"},
      {"defaults not a dictionary", R"({"defaults": [3]})", "1", "2 2"},
      {"empty", "", "1", "2 2"},
      {"values of the wrong kind",
       R"({"defaults": {"dt_bad_a": {"x": 1}, "dt_bad_b": [], "dt_bad_zz": {"y": [1]}, "dt_bad_q": [1, [2]]}})",
       "1", "2 2"},
      {"good entries beside bad ones", R"({"defaults": {"dt_bad_a": [1, {"x": 1}], "dt_bad_b": [4, 5, 6]}})",
       "1", "4 5 6"},
      {"binary", "\x01\x02\xff\xfe{", "1", "2 2"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    defaults_getdefinitions();  // the definitions again
    set("dt_bad_a", {L(1)});
    set("dt_bad_b", {L(2), L(2)});
    home.write(DEFAULTS_FILE, std::string(r.bytes, std::strlen(r.bytes)));
    defaults_startup();
    EXPECT_EQ(value("dt_bad_a"), r.a);
    EXPECT_EQ(value("dt_bad_b"), r.b);
    EXPECT_FALSE(has("dt_bad_zz"));
    EXPECT_FALSE(has("dt_bad_q"));
    defaults_shutdown();
  }
}

// ---- The defaults object ----

TEST_F(Defaults, TheInspectorsQuestions) {
  t_object *x = defs();
  t_symbol *s = nullptr;
  object_method(x, gensym("inspector_title"), &s);
  EXPECT_EQ(s, gensym("Object Defaults"));
  object_method(x, gensym("inspector_clueclass"), &s);
  EXPECT_EQ(s, gensym("defaults"));
  object_method(x, gensym("inspector_toolbarid"), &s);
  EXPECT_EQ(s, gensym("defaultswindow"));
  double r = 0, g = 0, b = 0, a = 0;
  object_method(x, gensym("inspector_color"), &r, &g, &b, &a);
  EXPECT_EQ(std::vector<double>({r, g, b, a}), std::vector<double>({0.9, 0.9, 0.9, 1.0}));
  double px = 7, py = 8, w = 0, h = 0;
  object_method(x, gensym("inspector_rect"), &px, &py, &w, &h);
  EXPECT_EQ(std::vector<double>({px, py, w, h}), std::vector<double>({7, 8, 500, 400}));
  double tab = 0;
  object_method(x, gensym("inspector_tabheight"), &tab);
  EXPECT_EQ(tab, 30);
  // The inspector's column of names.
  t_class *ic = class_new("dt_inspector", nullptr, nullptr, sizeof(Thing), nullptr, 0);
  class_obexoffset_set(ic, static_cast<t_atom_long>(offsetof(Thing, obex)));
  class_addattr(ic, attr_offset_new("name_width", gensym("long"), 0, nullptr, nullptr, offsetof(Thing, n)));
  class_register(CLASS_NOBOX, ic);
  auto *inspector = static_cast<t_object *>(object_alloc(ic));
  object_method(x, gensym("inspector_customize"), inspector);
  EXPECT_EQ(object_attr_getlong(inspector, gensym("name_width")), 240);
  object_free(inspector);
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("command_enable"), gensym("anything"))), 1);
  EXPECT_EQ(object_findregisteredbyptr(nullptr, &s, x), 0);  // others can attach to it
}

}  // namespace
}  // namespace defaultstest
