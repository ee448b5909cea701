// The object defaults in patchers: a new box takes the user's default, boxes and patchers still
// holding the old default follow a change and the others keep their own, a saved patcher leaves out
// a background equal to the default, and the edit "Set to Default Values" puts every default-able
// attribute back in one undo step. The boxes are of a class with three default-able attributes
// ("tint", "level", "size") and one with a class default only ("plain").
#include "controller_fixture.h"
#include "defaults_box.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_defaults.h"
#include "yol/jpatchercontroller.h"

namespace ctltest {
namespace {

std::string atoms_of(t_object *x, const char *attr) {
  t_atom_long n = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(x, gensym(attr), &n, &av);
  std::string s;
  for (t_atom_long i = 0; i < n; ++i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%g", i ? " " : "", atom_getfloat(av + i));
    s += buf;
  }
  if (av) sysmem_freeptr(av);
  return s;
}

void set_default(const char *name, std::vector<t_atom> av) {
  object_attr_setvalueof(defaults_getinstance(), gensym(name), static_cast<t_atom_long>(av.size()),
                         av.data());
}

class DefaultsInPatchers : public ControllerFixture {
 protected:
  void SetUp() override {
    yoltest::defaults_box_class("dfbox", "defaultname");
    ControllerFixture::SetUp();
    set_default("dfbox_tint", {F(0.2), F(0.3), F(0.4), F(1)});
    set_default("dfbox_level", {L(3)});
    set_default("dfbox_size", {L(10)});
  }
  // A box of the class at x, with the attributes of the text ("@level 5").
  t_object *dfbox(double x, const char *attrs = "") {
    t_dictionary *inner = dictionary_fromtext(attrs);
    dictionary_appendsym(inner, gensym("yolclass"), gensym("dfbox"));
    t_atom r[4] = {F(x), F(10), F(40), F(20)};
    dictionary_appendatoms(inner, gensym("patching_rect"), 4, r);
    t_dictionary *outer = dictionary_new();
    dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(inner));
    t_atom a = O(outer), rv;
    jpatcher_newobject(p, gensym("newobject"), 1, &a, &rv);
    object_free(outer);
    return static_cast<t_object *>(atom_getobj(&rv));
  }
};

TEST_F(DefaultsInPatchers, ANewBoxTakesTheUsersDefaultAndBoxesHoldingTheOldOneFollowAChange) {
  set_default("dfbox_level", {L(4)});
  t_object *fresh = dfbox(10);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(atoms_of(fresh, "level"), "4");  // the user's, not the class's 3
  EXPECT_EQ(atoms_of(fresh, "size"), "10");
  EXPECT_EQ(atoms_of(fresh, "plain"), "7");
  t_object *own = dfbox(60, "@level 9 @tint 1 1 1 1");
  set_default("dfbox_level", {L(5)});
  set_default("dfbox_tint", {F(0.5), F(0.5), F(0.5), F(1)});
  EXPECT_EQ(atoms_of(fresh, "level"), "5");
  EXPECT_EQ(atoms_of(own, "level"), "9");
  EXPECT_EQ(atoms_of(fresh, "tint"), "0.5 0.5 0.5 1");
  EXPECT_EQ(atoms_of(own, "tint"), "1 1 1 1");

  // The patcher's own defaults: a patcher with the default background follows, one with its own
  // keeps it; the saved form leaves out a background equal to the default.
  auto *custom = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  jpatcher_pop(custom, 0);
  t_jrgba red = {1, 0, 0, 1};
  jpatcher_set_bgcolor(custom, &red);
  t_dictionary *saved = dictionary_new();
  jpatcher_appendtodictionary(p, saved);
  t_object *pd = nullptr;
  dictionary_getdictionary(saved, gensym("patcher"), &pd);
  EXPECT_FALSE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(pd), gensym("bgcolor")));
  object_free(saved);
  set_default("jpatcher_bgcolor", {F(0.9), F(0.9), F(0.8), F(1)});
  t_jrgba bg{};
  jpatcher_get_bgcolor(p, &bg);
  EXPECT_FLOAT_EQ(static_cast<float>(bg.blue), 0.8f);
  jpatcher_get_bgcolor(custom, &bg);
  EXPECT_EQ(bg.green, 0);
  EXPECT_EQ(defaults_comparecolor(p, gensym("bgcolor"), &bg), 0);
  object_free(custom);
  set_default("jpatcher_bgcolor", {F(1), F(1), F(1), F(1)});
}

TEST_F(DefaultsInPatchers, SetToDefaultValuesIsOneUndoStep) {
  t_object *a = dfbox(10, "@level 9 @size 11 @plain 1 @tint 1 0 0 1");
  t_object *b = dfbox(60, "@size 12");
  const std::string before = saved();
  t_atom boxes[2] = {O(a), O(b)};
  jpatchercontroller_setdefaults(c, 2, boxes);
  EXPECT_EQ(atoms_of(a, "level"), "3");
  EXPECT_EQ(atoms_of(a, "size"), "10");
  EXPECT_EQ(atoms_of(a, "tint"), "0.2 0.3 0.4 1");
  EXPECT_EQ(atoms_of(a, "plain"), "1");  // not an object default
  EXPECT_EQ(atoms_of(b, "size"), "10");
  EXPECT_EQ(undoname(), "Set to Default Values");
  EXPECT_EQ(undos(), 1);
  const std::string after = saved();
  object_method(c, gensym("undo"));
  EXPECT_EQ(saved(), before) << diff(saved(), before);
  object_method(c, gensym("redo"));
  EXPECT_EQ(saved(), after) << diff(saved(), after);
  // Boxes already at their defaults give no step.
  jpatchercontroller_setdefaults(c, 2, boxes);
  EXPECT_EQ(undos(), 1);
}

// A box attribute with a default name is at its default when it holds the user's default (not the
// class's); the others when they hold the class's default. A saved box leaves out what is at its
// default, so that it takes the user's default again when it is read.
TEST_F(DefaultsInPatchers, ABoxAttributeIsAtItsDefaultWhenItHoldsTheUsersDefault) {
  set_default("dfbox_level", {L(4)});
  t_object *fresh = dfbox(10);
  t_object *own = dfbox(60, "@level 3 @plain 8 @tint 1 1 1 1");
  set_default("dfbox_tint", {F(1), F(0), F(0), F(1)});
  struct Case {
    t_object *box;
    const char *attr;
    t_atom_long isdefault;
  } const cases[] = {
      {fresh, "level", 1}, {own, "level", 0},  // the class's 3 is not the user's 4
      {fresh, "tint", 1},  {own, "tint", 0},  {fresh, "size", 1},
      {fresh, "plain", 1}, {own, "plain", 0}, {fresh, "nosuch", 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.attr) + (k.box == own ? " (own)" : ""));
    EXPECT_EQ(jbox_isdefaultattribute(reinterpret_cast<t_jbox *>(k.box), gensym(k.attr)), k.isdefault);
  }
  t_dictionary *d = dictionary_new();
  jbox_appendtodictionary(reinterpret_cast<t_jbox *>(fresh), d);
  for (const char *attr : {"level", "size", "tint", "plain"})
    EXPECT_FALSE(dictionary_hasentry(d, gensym(attr))) << attr;
  object_free(d);
  d = dictionary_new();
  jbox_appendtodictionary(reinterpret_cast<t_jbox *>(own), d);
  for (const char *attr : {"level", "tint", "plain"}) EXPECT_TRUE(dictionary_hasentry(d, gensym(attr))) << attr;
  object_free(d);
}

}  // namespace
}  // namespace ctltest
