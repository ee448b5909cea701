// The patcher dictionary: what is written and in which order, what is read back, the partial
// writers and monikers, and round trips through patcher files.
#include <functional>

#include "file_fixture.h"
#include "files/loader_internal.h"
#include "objectbox/textmeasure.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_loader.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_edit.h"

namespace filetest {
namespace {

const std::vector<std::string> kHead = {"fileversion", "rect"};
const std::vector<std::string> kMiddle = {"bglocked",       "defrect",          "openrect",
                                          "openinpresentation", "default_fontsize", "default_fontface",
                                          "default_fontname",   "gridonopen",       "gridsize",
                                          "gridsnaponopen",     "toolbarvisible",   "boxanimatetime",
                                          "imprint"};

std::vector<std::string> cat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> v;
  for (const auto &p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

class PatcherFile : public FileFixture {};

std::vector<double> window(t_jpatcher *x) {
  return {x->p_defrect.x, x->p_defrect.y, x->p_defrect.width, x->p_defrect.height};
}

TEST_F(PatcherFile, KeysAreWrittenInOrderUnderTheirConditions) {
  const std::vector<std::string> bg = {"bgcolor"}, arrays = {"boxes", "lines"};
  struct Case {
    const char *what;
    std::function<void(t_object *)> set;
    std::vector<std::string> keys;
  } cases[] = {
      {"defaults: white background, no names", [](t_object *) {}, cat({kHead, kMiddle, arrays})},
      {"imprint writes the default background", [](t_object *p) { object_attr_setlong(p, gensym("imprint"), 1); },
       cat({kHead, bg, kMiddle, arrays})},
      {"a background that differs from the default",
       [](t_object *p) {
         t_atom c[4] = {F(0.5), F(0.5), F(0.5), F(1)};
         object_attr_setvalueof(p, gensym("bgcolor"), 4, c);
       },
       cat({kHead, bg, kMiddle, arrays})},
      {"names when not empty",
       [](t_object *p) {
         object_attr_setsym(p, gensym("title"), gensym("T"));
         object_attr_setsym(p, gensym("defaultfocusbox"), gensym("obj-1"));
         object_attr_setsym(p, gensym("globalpatchername"), gensym("G"));
       },
       cat({kHead, kMiddle, {"globalpatchername", "defaultfocusbox", "title"}, arrays})},
      {"savingdefault ends after the title",
       [](t_object *p) {
         object_attr_setsym(p, gensym("title"), gensym("T"));
         object_attr_setlong(p, gensym("savingdefault"), 1);
       },
       cat({kHead, kMiddle, {"title"}})},
  };
  for (const Case &c : cases) {
    t_object *p = empty_patcher();
    c.set(p);
    EXPECT_EQ(keys(written(p)), c.keys) << c.what;
  }
}

TEST_F(PatcherFile, ValuesKeepTheirTypes) {
  t_object *p = from_json(R"({"rect": [50, 60, 300, 200], "bglocked": 1, "gridsize": [10, 20], "title": "T"})");
  t_dictionary *pd = written(p);
  t_atom_long n = 0;
  t_atom *av = nullptr;
  struct Want {
    const char *key;
    std::vector<short> types;
  } wants[] = {{"fileversion", {A_LONG}},
               {"rect", {A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT}},
               {"bglocked", {A_LONG}},  // a one-byte attribute
               {"openrect", {A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT}},
               {"default_fontsize", {A_FLOAT}},
               {"default_fontname", {A_SYM}},
               {"gridsize", {A_FLOAT, A_FLOAT}},
               {"title", {A_SYM}}};
  for (const Want &w : wants) {
    ASSERT_EQ(dictionary_getatoms(pd, gensym(w.key), &n, &av), 0) << w.key;
    std::vector<short> types;
    for (t_atom_long i = 0; i < n; ++i) types.push_back(atom_gettype(av + i));
    EXPECT_EQ(types, w.types) << w.key;
  }
  t_atom_long v = 0;
  dictionary_getlong(pd, gensym("fileversion"), &v);
  EXPECT_EQ(v, 1);
  dictionary_getatoms(pd, gensym("rect"), &n, &av);
  EXPECT_EQ(atom_getfloat(av + 2), 300);
}

// A patcher with boxes A, B, C made in that order and cords 1 (A to B) then 2 (A to C).
constexpr const char *kThree = R"({"boxes": [
  {"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b", "patching_rect": [10, 10, 40, 20]}},
  {"box": {"yolclass": "newobj", "id": "obj-2", "text": "print b", "patching_rect": [10, 60, 40, 20]}},
  {"box": {"yolclass": "newobj", "id": "obj-3", "text": "print c", "patching_rect": [10, 60, 40, 20]}}],
  "lines": [
  {"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
  {"patchline": {"source": ["obj-1", 0], "destination": ["obj-3", 0]}}]})";

TEST_F(PatcherFile, BoxesAndCordsComeBackInTheSameOrderWithTheirIds) {
  t_object *p = from_json(kThree);
  ASSERT_EQ(list_ids(p), (std::vector<std::string>{"obj-3", "obj-2", "obj-1"}));  // the last made is back-most
  ASSERT_EQ(list_cords(p), (std::vector<std::string>{"obj-1:0>obj-3:0", "obj-1:0>obj-2:0"}));  // newest first
  t_dictionary *pd = written(p);
  EXPECT_EQ(box_ids(pd), (std::vector<std::string>{"obj-1", "obj-2", "obj-3"}));  // front-most first
  // Cords oldest first: building them in array order makes them again in the order they were made.
  EXPECT_EQ(cord_ends(pd), (std::vector<std::string>{"obj-1:0>obj-2:0", "obj-1:0>obj-3:0"}));
  t_object *q = p;
  for (int trip = 0; trip < 3; ++trip) {
    q = from(written(q));
    EXPECT_EQ(list_ids(q), list_ids(p)) << trip;
    EXPECT_EQ(list_cords(q), list_cords(p)) << trip;
  }
}

// A load's own file, or its text handed over in memory, gives up its entries as it builds (its plain
// cords are taken out while the text is read): it builds what the same text builds from a
// dictionary that is kept, with the same reports in the same order, for plain cords, cords with
// more keys, ids renamed on the way in, entries that are refused, and a "lines" array given twice
// (the later one stands).
TEST_F(PatcherFile, AFileBuildsWhatItsTextBuildsFromAKeptDictionary) {
  const std::string boxes = R"("boxes": [
    {"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b b", "patching_rect": [10, 10, 40, 20]}},
    {"box": {"yolclass": "newobj", "id": "obj-2", "text": "t b b", "patching_rect": [10, 60, 40, 20]}},
    {"box": {"yolclass": "newobj", "id": "obj-5", "text": "print d", "patching_rect": [10, 110, 40, 20]}}])";
  const std::string cord_a = R"({"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}})";
  const std::string cord_b = R"({"patchline": {"source": ["obj-2", 1], "destination": ["obj-5", 0]}})";
  // Many places of other values before a plain cord.
  std::string many = "{" + boxes + R"(, "lines": [)";
  for (int i = 0; i < 20000; ++i) many += "0, ";
  many += cord_b + "]}";
  struct Case {
    std::string text;
    std::vector<std::string> cords;  // newest first
    const char *outer = R"({"patcher": )";  // what the file holds before the text
  } cases[] = {
      {R"({"boxes": [
    {"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b b", "patching_rect": [10, 10, 40, 20]}},
    {"box": {"yolclass": "newobj", "id": "obj-2", "text": "t b b", "patching_rect": [10, 60, 40, 20]}},
    {"box": {"yolclass": "newobj", "id": "obj-2", "text": "t b b", "patching_rect": [90, 60, 40, 20]}},
    {"box": {"yolclass": "newobj", "id": "obj-5", "text": "print d", "patching_rect": [10, 110, 40, 20]}}],
   "lines": [
    {"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
    {"patchline": {"source": ["obj-1", 1], "destination": ["obj-5", 0], "midpoints": [20, 40, 20, 100], "hidden": 1}},
    3,
    {"patchline": {"destination": ["obj-5", 0], "source": ["obj-2", 0]}, "extra": 1},
    {"patchline": {"source": ["obj-9", 0], "destination": ["obj-5", 0]}},
    {"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
    {"patchline": {"source": [7, 0], "destination": ["obj-5", 0]}},
    {"patchline": {"source": ["obj-2", 1], "destination": ["obj-5", 0], "color": [1, 0, 0, 1]}},
    {},
    {"patchline": {"source": ["obj-2", 0, 1, 2, 3], "destination": ["obj-5", 0]}},
    {"patchline": {"source": ["obj-1", 5], "destination": ["obj-5", 0]}},
    {"patchline": {"destination": ["obj-2", 1], "source": ["obj-2", 1]}},
    {"patchline": {"source": ["obj-2", 0], "destination": ["obj-5"]}},
    {"patchline": {"source": ["obj-1", 1], "destination": ["obj-2", 0]}}]})",
       {"obj-1:1>obj-3:0", "obj-3:1>obj-5:0", "obj-3:0>obj-5:0", "obj-1:1>obj-5:0", "obj-1:0>obj-3:0"}},
      {"{" + boxes + R"(, "lines": [)" + cord_a + R"(], "lines": [3]})", {}},
      {"{" + boxes + R"(, "lines": [3], "lines": [)" + cord_b + "]}", {"obj-2:1>obj-5:0"}},
      {"{" + boxes + R"(, "lines": [)" + cord_a + ", " + cord_a + R"(], "lines": [{}, )" + cord_b + "]}",
       {"obj-2:1>obj-5:0"}},
      {many, {"obj-2:1>obj-5:0"}},
      // A "patcher" given twice: the later one stands, with its own cords or none.
      {"{" + boxes + R"(, "lines": [)" + cord_b + "]}", {"obj-2:1>obj-5:0"},
       R"({"patcher": {"lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}, "patcher": )"},
      {"{" + boxes + "}", {}, R"({"patcher": {"lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}, "patcher": )"},
  };
  auto built = [&](t_object *p) {
    std::vector<std::string> v = list_cords(p);
    for (const std::string &id : list_ids(p)) v.push_back(id);
    t_atom_long n = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(written(p), gensym("lines"), &n, &av) == 0)
      for (t_atom_long i = 0; i < n; ++i)
        if (atom_gettype(av + i) == A_OBJ) v.push_back(to_json(static_cast<t_dictionary *>(atom_getobj(av + i))));
    return v;
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.substr(0, 400));
    console.clear();
    t_object *kept = from_json(c.text);
    const std::vector<std::string> kept_reports = console.texts();
    console.clear();
    const std::string whole = c.outer + c.text + "}";
    const std::string path = tmp_.file("plain" + std::to_string(n++) + ".yolpat", whole);
    t_object *file = own(patcherharness::load(path));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(console.texts(), kept_reports);
    EXPECT_EQ(built(file), built(kept));
    EXPECT_EQ(list_cords(file), c.cords);
    // The same text handed over in memory.
    console.clear();
    auto *text = own(static_cast<t_object *>(
        lowload_jpatcher_frombuffer(whole.c_str(), static_cast<t_atom_long>(whole.size()))));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(console.texts(), kept_reports);
    EXPECT_EQ(built(text), built(kept));
  }
}

// A box that notes, as it is made, what the loader's spent document still holds: "-" when no
// document is spent, else each entry of "boxes" and of "lines" as a "d" (a dictionary) or its number
// (0: given up).
std::vector<std::string> g_spentseen;
t_class *s_spentprobe = nullptr;
void *spentprobe_new(t_symbol *, t_atom_long, t_atom *) {
  t_dictionary *pd = loader_spentdictionary();
  std::string seen = "-";
  if (pd) {
    seen.clear();
    for (const char *key : {"boxes", "lines"}) {
      t_atom_long n = 0;
      t_atom *av = nullptr;
      seen += key;
      if (dictionary_getatoms(pd, gensym(key), &n, &av) == 0)
        for (t_atom_long i = 0; i < n; ++i) {
          seen += ' ';
          seen += atom_gettype(av + i) == A_OBJ ? std::string("d") : std::to_string(atom_getlong(av + i));
        }
      seen += ";";
    }
  }
  g_spentseen.push_back(seen);
  return object_alloc(s_spentprobe);
}

// A box that, as it is made, builds a patcher from a text (a load inside the load).
std::string g_innertext;
t_object *g_inner = nullptr;
t_class *s_innerload = nullptr;
void *innerload_new(t_symbol *, t_atom_long, t_atom *) {
  g_inner = static_cast<t_object *>(
      lowload_jpatcher_frombuffer(g_innertext.c_str(), static_cast<t_atom_long>(g_innertext.size())));
  return object_alloc(s_innerload);
}

// The spent document of a load gives up its plain cords before any box is made, and each box's entry
// once the box is made; the other cords wait for their turn. A document that is kept is not spent.
TEST_F(PatcherFile, ALoadGivesUpItsDocumentsEntriesAsItReadsThem) {
  if (!s_spentprobe) {
    s_spentprobe = class_new("spentprobe", yol_method(spentprobe_new), nullptr, sizeof(t_object), nullptr, A_GIMME, 0);
    class_register(CLASS_BOX, s_spentprobe);
  }
  const std::string text = R"({"boxes": [
    {"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b b", "patching_rect": [10, 10, 40, 20]}},
    {"box": {"yolclass": "newobj", "id": "obj-2", "text": "spentprobe", "patching_rect": [10, 60, 40, 20]}},
    {"box": {"yolclass": "newobj", "id": "obj-3", "text": "print c", "patching_rect": [10, 110, 40, 20]}}],
   "lines": [
    {"patchline": {"source": ["obj-1", 0], "destination": ["obj-3", 0]}},
    {"patchline": {"source": ["obj-1", 1], "destination": ["obj-3", 0], "hidden": 1}},
    3,
    {"patchline": {"source": ["obj-1", 1, 2], "destination": ["obj-3", 0]}},
    {"patchline": {"source": ["obj-1", 1], "destination": ["obj-3"]}}]})";
  g_spentseen.clear();
  const std::string path = tmp_.file("spent.yolpat", std::string(R"({"patcher": )") + text + "}");
  t_object *file = own(patcherharness::load(path));
  ASSERT_NE(file, nullptr);
  t_object *kept = from_json(text);
  EXPECT_EQ(g_spentseen, (std::vector<std::string>{"boxes 0 d d;lines 0 d 3 d 0;", "-"}));
  EXPECT_EQ(list_cords(file), list_cords(kept));
}

// A load made while a box of another load is made has its own plain cords: each patcher gets its
// own, in its own order.
TEST_F(PatcherFile, ALoadInsideALoadKeepsItsCordsApart) {
  if (!s_innerload) {
    s_innerload = class_new("innerload", yol_method(innerload_new), nullptr, sizeof(t_object), nullptr, A_GIMME, 0);
    class_register(CLASS_BOX, s_innerload);
  }
  auto text = [](const char *middle, const char *lines) {
    return std::string(R"({"patcher": {"boxes": [
      {"box": {"yolclass": "newobj", "id": "obj-1", "text": "t b b", "patching_rect": [10, 10, 40, 20]}},
      {"box": {"yolclass": "newobj", "id": "obj-2", "text": ")") +
           middle + R"(", "patching_rect": [10, 60, 40, 20]}},
      {"box": {"yolclass": "newobj", "id": "obj-3", "text": "print c", "patching_rect": [10, 110, 40, 20]}}],
      "lines": [)" + lines + "]}}";
  };
  g_innertext = text("print b", R"({"patchline": {"source": ["obj-1", 1], "destination": ["obj-2", 0]}},
      {"patchline": {"source": ["obj-1", 0], "destination": ["obj-3", 0]}})");
  t_object *outer = own(patcherharness::load(tmp_.file("outer.yolpat", text("innerload", R"(
      {"patchline": {"source": ["obj-1", 0], "destination": ["obj-3", 0]}},
      {"patchline": {"source": ["obj-1", 1], "destination": ["obj-3", 0]}},
      {"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}})"))));
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(g_inner, nullptr);
  own(g_inner);
  EXPECT_EQ(list_cords(g_inner), (std::vector<std::string>{"obj-1:0>obj-3:0", "obj-1:1>obj-2:0"}));
  EXPECT_EQ(list_cords(outer), (std::vector<std::string>{"obj-1:1>obj-3:0", "obj-1:0>obj-3:0"}));
}

TEST_F(PatcherFile, ReadingTakesTheSettings) {
  struct Case {
    const char *json;
    std::function<void(t_jpatcher *)> check;
  } cases[] = {
      // openrect takes precedence over rect, by its position and its size separately
      {R"({"openrect": [0, 0, 800, 600], "rect": [50, 60, 300, 200]})",
       [](t_jpatcher *x) { EXPECT_EQ(window(x), (std::vector<double>{50, 60, 800, 600})); }},
      {R"({"openrect": [10, 20, 0, 0], "rect": [50, 60, 300, 200]})",
       [](t_jpatcher *x) { EXPECT_EQ(window(x), (std::vector<double>{10, 20, 300, 200})); }},
      // a rectangle needs four values
      {R"({"rect": [50, 60, 300]})", [](t_jpatcher *x) { EXPECT_EQ(x->p_defrect.width, 640); }},
      // the grid takes exactly two values, without the setter's limits
      {R"({"gridsize": [3, 4, 5]})", [](t_jpatcher *x) { EXPECT_EQ(x->p_gridsize[0], 15); }},
      {R"({"gridsize": [0.5, 20]})",
       [](t_jpatcher *x) {
         EXPECT_EQ(x->p_gridsize[0], 0.5);
         EXPECT_EQ(x->p_gridsize[1], 20);
       }},
      {R"({"fileversion": 1, "default_fontsize": 10})", [](t_jpatcher *x) { EXPECT_EQ(x->p_default_fontsize, 10); }},
      {R"({"name": "n", "title": "t", "bglocked": 1, "imprint": 1, "toolbarheight": 40, "enablehscroll": 0})",
       [](t_jpatcher *x) {
         EXPECT_EQ(x->p_name, gensym("n"));
         EXPECT_EQ(x->p_title, gensym("t"));
         EXPECT_EQ(x->p_bglocked, 1);
         EXPECT_EQ(x->p_imprint, 1);
         EXPECT_EQ(x->p_toolbarheight, 40);
         EXPECT_EQ(x->p_enablehscroll, 0);
       }},
      // a file identity needs both the name and a path
      {R"({"filename": "a.yolpat", "vol": 0})", [](t_jpatcher *x) { EXPECT_EQ(x->p_filename, gensym("")); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.json);
    c.check(reinterpret_cast<t_jpatcher *>(from_json(c.json)));
  }
}

TEST_F(PatcherFile, AnOlderFilesFontSizeIsConvertedForItsFont) {
  // Without a file version the size was given for 4:3 characters: it keeps their height in the
  // patcher's font.
  t_jpatcher *old =
      reinterpret_cast<t_jpatcher *>(from_json(R"({"default_fontname": "Arial", "default_fontsize": 10})"));
  const double ratio = textmeasure::height_to_charheight_ratio(textmeasure::Font{gensym("Arial"), 10, 0});
  ASSERT_GT(ratio, 0);
  EXPECT_DOUBLE_EQ(old->p_default_fontsize, 10 * 1.333333333333 / ratio);
  // Written again it carries the version and reads the same size in any font.
  t_jpatcher *again = reinterpret_cast<t_jpatcher *>(from(written(&old->p_ob)));
  EXPECT_DOUBLE_EQ(again->p_default_fontsize, static_cast<float>(old->p_default_fontsize));
}

TEST_F(PatcherFile, ArgumentsBecomeAnInvisibleAttribute) {
  t_object *p = from_json(R"({"arguments": [1001, 3, "x"]})");
  ASSERT_NE(object_attr_get(p, gensym("arguments")), nullptr);
  t_atom_long n = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(object_attr_getvalueof(p, gensym("arguments"), &n, &av), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(atom_getlong(av + 1), 3);
  EXPECT_EQ(atom_getsym(av + 2), gensym("x"));
  sysmem_freeptr(av);
  EXPECT_EQ(object_attr_attr_getlong(p, gensym("arguments"), gensym("invisible")), 1);
  // Read, never written.
  EXPECT_FALSE(dictionary_hasentry(written(p), gensym("arguments")));
}

TEST_F(PatcherFile, BadInputGivesAPatcherAndNoCrash) {
  for (const char *text : {
           R"({"rect": "abc", "defrect": [], "bgcolor": ["r", "g"]})",
           R"({"boxes": 5, "lines": "x"})",
           R"({"boxes": [1, "two", {"nobox": {}}, {"box": {"text": "no class"}}], "lines": [3, {}]})",
           R"({"lines": [{"patchline": {"source": ["nowhere", 0], "destination": ["obj-9", 0]}}]})",
           R"({"gridsize": ["a", "b"], "default_fontsize": "big", "title": 3, "name": 4})",
           R"({"arguments": [], "fileversion": "one", "openrect": [1, 2]})",
       }) {
    SCOPED_TRACE(text);
    t_object *p = from_json(text);
    ASSERT_NE(p, nullptr);
    EXPECT_GT(keys(written(p)).size(), kMiddle.size());
  }
  EXPECT_EQ(jpatcher_appendtodictionary(empty_patcher(), nullptr), -1);
  EXPECT_EQ(jpatcher_appendtodictionary(nullptr, own(dictionary_new())), -1);
}

TEST_F(PatcherFile, PartialWritersTakeOnlyTheGivenItemsInTheFullOrder) {
  t_object *p = from_json(kThree);
  t_jpatcher *x = reinterpret_cast<t_jpatcher *>(p);
  t_object *a = jpatcher_getboxfromid(x, gensym("obj-1")), *b = jpatcher_getboxfromid(x, gensym("obj-2")),
           *c = jpatcher_getboxfromid(x, gensym("obj-3"));
  t_dictionary *d = own(dictionary_new());
  t_atom some[2] = {O(c), S("obj-1")};  // a box or a box reference
  ASSERT_EQ(jpatcher_appendboxestodictionary(p, d, 2, some), 0);
  EXPECT_EQ(box_ids(d), (std::vector<std::string>{"obj-1", "obj-3"}));
  for (t_object *box : {a, b, c}) EXPECT_EQ(reinterpret_cast<t_jbox *>(box)->b_mark, 0);

  // The cords whose both ends are among A and B: only the first.
  t_atom ab[2] = {O(a), O(b)};
  t_atom_long n = -1;
  t_atom *lines = nullptr;
  ASSERT_EQ(jpatcher_getfullyconnectedlines(p, 2, ab, &n, &lines), 0);
  ASSERT_EQ(n, 1);
  t_object *first = static_cast<t_object *>(atom_getobj(lines));
  sysmem_freeptr(lines);
  t_atom bc[2] = {O(b), O(c)};
  ASSERT_EQ(jpatcher_getfullyconnectedlines(p, 2, bc, &n, &lines), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(lines, nullptr);
  EXPECT_EQ(jpatcher_getfullyconnectedlines(p, 2, bc, nullptr, &lines), -1);

  t_atom all[2] = {O(jpatcher_getfirstline(x)), O(first)};  // newest, oldest
  ASSERT_EQ(jpatcher_appendlinestodictionary(p, d, 2, all), 0);
  EXPECT_EQ(cord_ends(d), (std::vector<std::string>{"obj-1:0>obj-2:0", "obj-1:0>obj-3:0"}));
}

TEST_F(PatcherFile, MonikersNameBoxesObjectsAndCordsByIds) {
  t_object *p = from_json(kThree);
  t_jpatcher *x = reinterpret_cast<t_jpatcher *>(p);
  t_object *a = jpatcher_getboxfromid(x, gensym("obj-1"));
  t_object *line = jpatcher_getfirstline(x);
  for (t_object *item : {a, jbox_get_object(a), line}) {
    t_dictionary *m = own(jpatcher_monikerforobject(p, item));
    ASSERT_NE(m, nullptr);
    t_atom ma = O(m);
    t_object *back =
        symbol_of(m, "type") == "jpatchline" ? jpatcher_resolvelineref(p, &ma) : jpatcher_resolveboxref(p, &ma);
    EXPECT_EQ(back, item);
  }
  t_dictionary *m = own(jpatcher_monikerforobject(p, jbox_get_object(a)));
  t_atom_long firstin = 0;
  EXPECT_EQ(dictionary_getlong(m, gensym("isfirstin"), &firstin), 0);
  EXPECT_EQ(firstin, 1);
  EXPECT_EQ(jpatcher_monikerforobject(p, p), nullptr);
  EXPECT_EQ(jpatcher_monikerforobject(p, nullptr), nullptr);
  EXPECT_EQ(jpatcher_monikerforobject(empty_patcher(), a), nullptr);  // not one of its boxes

  // Cord entries for monikers: a moniker that names no cord leaves a null entry.
  t_dictionary *lm = own(jpatcher_monikerforobject(p, line));
  t_dictionary *box = own(jpatcher_monikerforobject(p, a));
  t_atom monikers[3] = {O(lm), O(box), L(7)};
  t_atom *out = nullptr;
  ASSERT_EQ(jpatcher_linestodictionaries(p, 3, monikers, &out), 0);
  ASSERT_NE(atom_getobj(out), nullptr);
  t_object *inner = nullptr;
  EXPECT_EQ(dictionary_getdictionary(static_cast<t_dictionary *>(atom_getobj(out)), gensym("patchline"), &inner), 0);
  EXPECT_EQ(atom_getobj(out + 1), nullptr);
  EXPECT_EQ(atom_getobj(out + 2), nullptr);
  object_free(atom_getobj(out));
  sysmem_freeptr(out);
  EXPECT_EQ(jpatcher_linestodictionaries(p, 1, nullptr, &out), -1);
  EXPECT_EQ(jpatcher_linestodictionaries(p, 1, monikers, nullptr), -1);
}

TEST_F(PatcherFile, TheMessageWritesAndWriteAndWriteasDoNothing) {
  t_object *p = from_json(kThree);
  t_dictionary *d = own(dictionary_new());
  object_method(p, gensym("appendtodictionary"), d);
  ASSERT_TRUE(dictionary_entryisdictionary(d, gensym("patcher")));
  console.clear();
  for (const char *m : {"write", "writeas"}) object_method(p, gensym(m));
  object_attr_setlong(p, gensym("dirty"), 1);
  object_attr_setlong(p, gensym("locked"), 0);
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1);
  EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 0);
  EXPECT_EQ(console.count(), 0u);
}

}  // namespace
}  // namespace filetest
