// The debug value object: off without its class, then collecting by "enabledebug", and the counts
// the kernel's dictionaries report to it. Each test starts from a fresh process (ctest runs them one
// by one); run together, the first must come first.
#include <gtest/gtest.h>

#include <string>

#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yoldebug.h"

namespace {

t_object *holder() { return gensym("yoldebug")->s_thing; }

// The stored value as text ("" when the object has no such value).
std::string value(const char *name) {
  t_object *x = holder();
  if (!x || !object_attr_get(x, gensym(name))) return "";
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(x, gensym(name), &ac, &av);
  char *text = nullptr;
  t_ptr_size size = 0;
  atom_gettext(ac, av, &size, &text, 0);
  std::string out = text ? text : "";
  if (text) sysmem_freeptr(text);
  if (av) sysmem_freeptr(av);
  return out;
}

void enable(t_atom_long on) {
  t_atom a;
  atom_setlong(&a, on);
  typedmess(holder(), gensym("enabledebug"), 1, &a);
}

TEST(YolDebug, WithoutTheClassEverythingIsOff) {
  t_atom a;
  atom_setlong(&a, 1);
  EXPECT_EQ(yoldebug_isenabled(), 0);
  EXPECT_EQ(yoldebug_setformat(gensym("jbox_instances"), "l", 3), 0);
  EXPECT_EQ(yoldebug_setparse(gensym("x"), "a 1 2."), 0);
  EXPECT_EQ(yoldebug_setatoms(gensym("x"), 1, &a), -1);
  t_dictionary *d = dictionary_new();  // reports its count to nobody
  object_free(d);
  EXPECT_EQ(holder(), nullptr);
}

TEST(YolDebug, ReportsAreKeptOnlyWhileEnabled) {
  EXPECT_EQ(yoldebug_initclass(), 0);
  EXPECT_EQ(yoldebug_isenabled(), 0);  // no object yet, and none made by asking
  EXPECT_EQ(holder(), nullptr);
  // the first report makes the object, which does not collect yet
  EXPECT_EQ(yoldebug_setformat(gensym("jbox_instances"), "l", 3), 0);
  ASSERT_NE(holder(), nullptr);
  EXPECT_EQ(value("jbox_instances"), "");
  t_atom a;
  atom_setlong(&a, 1);
  EXPECT_EQ(yoldebug_setatoms(gensym("jbox_instances"), 1, &a), -1);

  enable(1);  // "yoldebug enabledebug 1" from message text does the same
  EXPECT_EQ(yoldebug_isenabled(), 1);
  EXPECT_EQ(yoldebug_setformat(gensym("jbox_instances"), "l", 3), 0);
  EXPECT_EQ(value("jbox_instances"), "3");
  EXPECT_EQ(yoldebug_setformat(gensym("jbox_instances"), "l", 2), 0);
  EXPECT_EQ(value("jbox_instances"), "2");
  EXPECT_EQ(yoldebug_setparse(gensym("parsed"), "word 7 2.5"), 0);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(holder(), gensym("parsed"), &ac, &av);
  ASSERT_EQ(ac, 3);
  EXPECT_EQ(atom_gettype(av), A_SYM);
  EXPECT_EQ(atom_gettype(av + 1), A_LONG);
  EXPECT_EQ(atom_gettype(av + 2), A_FLOAT);
  sysmem_freeptr(av);
  // a format of several values, a double among them
  EXPECT_EQ(yoldebug_setformat(gensym("mixed"), "lfs", 4, 0.5, gensym("z")), 0);
  EXPECT_EQ(value("mixed"), "4 0.5 z");

  enable(0);  // off again: the values stay, new reports are not kept
  EXPECT_EQ(yoldebug_setformat(gensym("jbox_instances"), "l", 9), 0);
  EXPECT_EQ(value("jbox_instances"), "2");
  EXPECT_EQ(value("parsed"), "word 7 2.5");
}

TEST(YolDebug, DictionariesReportTheirCount) {
  yoldebug_initclass();
  yoldebug_makeinstance();
  enable(1);
  t_dictionary *a = dictionary_new();
  const std::string one = value("dictionary_instances");
  ASSERT_NE(one, "");
  t_dictionary *b = dictionary_new();
  EXPECT_EQ(std::stol(value("dictionary_instances")), std::stol(one) + 1);
  object_free(b);
  EXPECT_EQ(value("dictionary_instances"), one);
  object_free(a);
}

}  // namespace
