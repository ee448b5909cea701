// Assistance texts of inlets and outlets: the first inlet's message list, the default lines from
// the box's description, scripting name and message types, an object's own "assist" text after the
// name prefix, the cold flag from "inletinfo", and texts cut to the assistance buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui_support/ui_fixture.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_inlet.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/jassist.h"
#include "yol/jbox.h"

namespace {

// What a test class has: its methods (selector and first type code) in order, its own "assist"
// and "inletinfo", and its inlets and outlets (left to right; "" untyped).
struct ClassPlan {
  std::vector<std::pair<const char *, int>> methods;
  bool assist = false, inletinfo = false;
  std::vector<const char *> inlets, outlets;
};
std::map<std::string, ClassPlan> &plans() {
  static std::map<std::string, ClassPlan> s;
  return s;
}

// What the "assist" methods write: the text, or with fill set every byte of the buffer unterminated.
std::string g_assist_text;
bool g_assist_fill = false;
t_object *g_assist_box = nullptr;

struct TestObject {
  t_object ob;
};

void *nothing(TestObject *) { return nullptr; }
void test_assist(TestObject *, void *box, t_atom_long kind, t_atom_long number, char *dst) {
  g_assist_box = static_cast<t_object *>(box);
  if (g_assist_fill) {
    std::memset(dst, 'a', ASSIST_STRING_MAX);
    return;
  }
  snprintf_zero(dst, ASSIST_STRING_MAX, "%s%s %ld", g_assist_text.c_str(), kind == 1 ? "In" : "Out",
                static_cast<long>(number));
}

void *test_new(t_symbol *s, t_atom_long, t_atom *) {
  t_class *c = class_findbyname(CLASS_BOX, s);
  if (!c) c = class_findbyname(CLASS_NOBOX, s);
  auto *x = static_cast<t_object *>(object_alloc(c));
  if (!x) return nullptr;
  const ClassPlan &plan = plans()[s->s_name];
  for (auto it = plan.inlets.rbegin(); it != plan.inlets.rend(); ++it) inlet_new(x, **it ? *it : nullptr);
  for (auto it = plan.outlets.rbegin(); it != plan.outlets.rend(); ++it) outlet_new(x, **it ? *it : nullptr);
  return x;
}

// Box classes also take the kernel's "sendbox", after their own methods.
void register_class(const char *name, ClassPlan plan, t_symbol *name_space = CLASS_BOX) {
  if (class_findbyname(name_space, gensym(name))) return;
  t_class *c = class_new(name, yol_method(test_new), nullptr, sizeof(TestObject), nullptr, A_GIMME, 0);
  for (auto [sel, type] : plan.methods) class_addmethod(c, yol_method(nothing), sel, type, 0);
  if (plan.assist) class_addmethod(c, yol_method(test_assist), "assist", A_CANT, 0);
  if (plan.inletinfo) class_addmethod(c, yol_method(stdinletinfo), "inletinfo", A_CANT, 0);
  class_register(name_space, c);
  plans()[name] = std::move(plan);
}

// A box's "description" replaced by a text of the test's.
std::string g_description;
t_yol_err get_description(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  char alloced = 0;
  if (t_yol_err err = atom_alloc(argc, argv, &alloced)) return err;
  atom_setsym(*argv, gensym(g_description.c_str()));
  return 0;
}

class Assistance : public uitest::UiFixture {
 protected:
  static void SetUpTestSuite() {
    UiFixture::SetUpTestSuite();
    const std::vector<std::pair<const char *, int>> four = {
        {"bang", A_NOTHING}, {"int", A_LONG}, {"float", A_FLOAT}, {"list", A_GIMME}};
    register_class("asst_plain", {four, false, false, {"int", ""}, {"signal", ""}});
    register_class("asst_helped", {four, true, true, {"int"}, {""}});
  }
  void SetUp() override {
    UiFixture::SetUp();
    g_assist_text.clear();
    g_assist_fill = false;
    g_assist_box = nullptr;
  }
  t_object *box(const char *cls, const char *varname = nullptr) {
    t_object *b = newobject_sprintf(patcher_, "@yolclass newobj @text %s @patching_rect 10 10 60 22", cls);
    EXPECT_NE(b, nullptr);
    if (b && varname) object_attr_setsym(b, gensym("varname"), gensym(varname));
    return b;
  }
  // The box answers the test's description from now on.
  static void describe(t_object *b, std::string text) {
    g_description = std::move(text);
    object_addattr(b,
                   attribute_new("description", gensym("symbol"), 0, yol_method(get_description), nullptr));
  }
  // The text and cold flag of inlet (kind 1) or outlet (kind 2) n, in a buffer with guard bytes
  // on both sides that must stay as they were.
  std::pair<std::string, int> assist(t_object *b, t_atom_long kind, t_atom_long n) {
    char buf[ASSIST_STRING_MAX + 32];
    std::memset(buf, '#', sizeof buf);
    char *text = buf + 16;
    char cold = 7;
    EXPECT_EQ(assist_getstring(b, kind, n, text, &cold), 0);
    for (size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(buf[i], '#');
      EXPECT_EQ(buf[sizeof buf - 1 - i], '#');
    }
    EXPECT_NE(std::memchr(text, '\0', ASSIST_STRING_MAX), nullptr);
    return {text, cold};
  }
};

// The first inlet's list: class methods in order, at most four with dots after the fourth; those
// reached only through a typed wrapper, "preset" and the in1 and ft2 kind never count.
TEST_F(Assistance, TheFirstInletListsTheFirstFourMessagesTheObjectTakes) {
  struct Case {
    const char *cls;
    std::vector<std::pair<const char *, int>> methods;
    const char *list;  // null: none
  } cases[] = {
      {"asst_t4",
       {{"bang", 0}, {"int", A_LONG}, {"float", A_FLOAT}, {"list", A_GIMME}},
       "(bang,int,float,list...)"},
      {"asst_t5",
       {{"bang", 0}, {"int", A_LONG}, {"float", A_FLOAT}, {"list", A_GIMME}, {"anything", A_GIMME}},
       "(bang,int,float,list...)"},
      {"asst_tbad",
       {{"preset", 0}, {"in1", A_LONG}, {"info", 0}, {"ft2", A_FLOAT}, {"peek", A_CANT}, {"float", A_FLOAT}},
       "(info,float)"},
      {"asst_tnames", {{"in", 0}, {"ft", 0}, {"in12x", 0}}, "(in,ft)"},
      {"asst_tnone", {{"in3", A_LONG}, {"ft1", A_FLOAT}, {"dsp", A_CANT}}, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cls);
    register_class(c.cls, {c.methods, false, false, {}, {}}, CLASS_NOBOX);
    auto *x = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym(c.cls), 0, nullptr));
    ASSERT_NE(x, nullptr);
    char text[ASSIST_STRING_MAX] = "stale";
    EXPECT_EQ(ob_gathertypes(x, text), c.list ? 1 : 0);
    EXPECT_STREQ(text, c.list ? c.list : "");
    object_free(x);
  }
  // A box class lists the kernel's "sendbox" after its own.
  register_class("asst_tbox", {{{"in1", A_LONG}, {"bang", 0}}, false, false, {}, {}});
  auto *x = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("asst_tbox"), 0, nullptr));
  ASSERT_NE(x, nullptr);
  char boxtext[ASSIST_STRING_MAX];
  EXPECT_EQ(ob_gathertypes(x, boxtext), 1);
  EXPECT_STREQ(boxtext, "(bang,sendbox)");
  object_free(x);
  // A patcher lists nothing, whatever it takes.
  char text[ASSIST_STRING_MAX];
  EXPECT_EQ(ob_gathertypes(patcher_, text), 0);
  EXPECT_STREQ(text, "");
}

// Without an "assist" method: description, scripting name, number and the inlet's or outlet's type;
// the cold flag stays 0.
TEST_F(Assistance, TheDefaultLinesTellDescriptionNameNumberAndType) {
  t_object *b = box("asst_plain", "vol");
  struct Case {
    t_atom_long kind, n;
    const char *text;
  } cases[] = {
      {2, 0, "asst_plain (vol) outlet 1 (signal)"},
      {2, 1, "asst_plain (vol) outlet 2 "},
      {1, 0, "asst_plain (vol) inlet 1 (bang,int,float,list...)"},
      {1, 1, "asst_plain (vol) inlet 2 (int)"},
      {1, 2, "asst_plain (vol) inlet 3 "},
      {2, 5, "asst_plain (vol) outlet 6 "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(assist(b, c.kind, c.n), (std::pair<std::string, int>{c.text, 0}));
  }
  // Without a scripting name the name part goes.
  EXPECT_EQ(assist(box("asst_plain"), 2, 0).first, "asst_plain outlet 1 (signal)");
}

// A box without description and "assist": no outlet text, and inlets only their number and types.
TEST_F(Assistance, WithoutDescriptionOutletsSayNothing) {
  t_object *b = box("asst_plain");
  describe(b, "");
  EXPECT_EQ(assist(b, 2, 0).first, "");
  EXPECT_EQ(assist(b, 1, 0).first, " inlet 1 (bang,int,float,list...)");
  EXPECT_EQ(assist(b, 1, 1).first, " inlet 2 (int)");
  char text[ASSIST_STRING_MAX];
  assist_boxname(text, b);
  EXPECT_STREQ(text, "");
}

// An object's own text goes after the name prefix; the object gets the box; its "inletinfo" sets
// the cold flag of inlets.
TEST_F(Assistance, AnObjectsOwnTextFollowsThePrefixAndInletinfoSetsCold) {
  t_object *b = box("asst_helped", "vol");
  EXPECT_EQ(assist(b, 1, 0), (std::pair<std::string, int>{"asst_helped (vol): In 0", 0}));
  EXPECT_EQ(g_assist_box, b);
  EXPECT_EQ(assist(b, 1, 1), (std::pair<std::string, int>{"asst_helped (vol): In 1", 1}));
  EXPECT_EQ(assist(b, 2, 0), (std::pair<std::string, int>{"asst_helped (vol): Out 0", 0}));
  EXPECT_EQ(assist(box("asst_helped"), 1, 1).first, "asst_helped: In 1");
}

// Descriptions and assistance texts of any length are cut to the buffer and always terminated.
TEST_F(Assistance, LongTextsAreCutToTheBufferAndTerminated) {
  const std::string longdesc(2000, 'd');
  for (const char *cls : {"asst_helped", "asst_plain"}) {
    SCOPED_TRACE(cls);
    t_object *b = box(cls, "vol");
    describe(b, longdesc);
    for (t_atom_long kind : {1, 2}) {
      std::string text = assist(b, kind, 0).first;
      EXPECT_EQ(text, longdesc.substr(0, ASSIST_STRING_MAX - 1));
    }
    char text[ASSIST_STRING_MAX];
    assist_line1(b, 2, 0, text);
    EXPECT_EQ(std::strlen(text), size_t{ASSIST_STRING_MAX - 1});
  }
  // An object filling its whole buffer without a terminator: what fits after the prefix.
  t_object *b = box("asst_helped");
  g_assist_fill = true;
  std::string text = assist(b, 1, 0).first;
  EXPECT_EQ(text, "asst_helped: " + std::string(ASSIST_STRING_MAX - 1 - 13, 'a'));
  // A long scripting name with a short description.
  g_assist_fill = false;
  object_attr_setsym(b, gensym("varname"), gensym(std::string(1000, 'n').c_str()));
  EXPECT_EQ(assist(b, 2, 0).first.size(), size_t{ASSIST_STRING_MAX - 1});
}

TEST_F(Assistance, NoBoxGivesAnEmptyText) {
  char text[ASSIST_STRING_MAX] = "stale";
  char cold = 1;
  EXPECT_NE(assist_getstring(nullptr, 1, 0, text, &cold), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(cold, 0);
  EXPECT_NE(assist_getstring(box("asst_plain"), 1, 0, nullptr, nullptr), 0);
}

}  // namespace
