// Start-up of the object extensions: the kernel classes and tables it makes, and that a second start
// changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/class_internal.h"
#include "obj/obex_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// The order matters only in that find_all keeps it, which lets an index into its result name the
// missing class.
const std::vector<std::string> kKernelClasses = {
    "linklist",    "hashtab",           "hashtab_entry",    "atomarray",        "attribute",
    "attr_offset", "attr_offset_array", "attr_filter_clip", "attr_filter_proc", "method_object",
    "reg_object",  "reg_object_pmap",   "object_reference", "string",           "dictionary",
    "quickmap",    "symobject",         "obex_tester"};

// Answers null in the place of a class that isn't found. Two results compare equal only if every
// name still leads to the very same class pointer.
std::vector<t_class *> find_all() {
  std::vector<t_class *> found;
  for (const std::string &n : kKernelClasses) found.push_back(class_findbyname(gensym("nobox"), gensym(n.c_str())));
  return found;
}

struct t_thing {
  t_object ob;
  void *obex;
};

TEST(ObexStartup, MakesKernelClassesAndIsIdempotent) {
  ASSERT_EQ(obex_init(), YOL_ERR_NONE);
  EXPECT_NE(obex_started(), 0);
  std::vector<t_class *> before = find_all();
  // Not fatal, so one run reports every class that is missing.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_NE(before[i], nullptr) << kKernelClasses[i];
  t_hashtab *ns = _class_namespace;
  ASSERT_NE(ns, nullptr);
  // gensym answers one symbol per name, so comparing pointers is enough to show that the stored
  // symbol has the right name.
  EXPECT_EQ(g_obex_sym_runtime_architecture, gensym("runtime_architecture"));
  EXPECT_EQ(g_obex_sym_cfm, gensym("CFM"));
  EXPECT_EQ(g_obex_sym_time, gensym("time"));

  // A second start returns at once and leaves every table and class as it was.
  EXPECT_EQ(obex_init(), YOL_ERR_NONE);
  EXPECT_EQ(find_all(), before);
  EXPECT_EQ(_class_namespace, ns);
  obex_shutdown();  // frees only outside services; safe without them
}

TEST(ObexStartup, ObjectsGetExtensionTables) {
  // Each test starts the extensions itself, so it can run alone or in any order; a repeated start
  // has no effect.
  obex_init();
  t_class *c = class_new("obex_startup_thing", nullptr, nullptr, sizeof(t_thing), nullptr, 0);
  // Tells the class where in t_thing the extension pointer lies. This has to be done before an
  // object is made, since object_obex_get is expected to find a table straight after allocation.
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_thing, obex)));
  class_register(gensym("nobox"), c);
  t_object *x = static_cast<t_object *>(object_alloc(c));
  ASSERT_NE(x, nullptr);
  EXPECT_NE(object_obex_get(x), nullptr);
  object_free(x);
}

TEST(ObexStartup, TesterClassAnswersItsMessages) {
  obex_init();
  t_class *c = class_findbyname(gensym("nobox"), gensym("obex_tester"));
  ASSERT_NE(c, nullptr);
  yoltest::ConsoleCapture cap;
  t_object *x = static_cast<t_object *>(object_alloc(c));
  ASSERT_NE(x, nullptr);
  t_atom a, rv;
  atom_setlong(&a, 7);
  // The result comes back through rv: 49 for an argument of 7, and -1 below when no atom is given.
  EXPECT_EQ(object_method_typed(x, gensym("gimmeback"), 1, &a, &rv), YOL_ERR_NONE);
  EXPECT_EQ(atom_getlong(&rv), 49);
  EXPECT_EQ(object_method_typed(x, gensym("gimmeback"), 0, nullptr, &rv), YOL_ERR_NONE);
  EXPECT_EQ(atom_getlong(&rv), -1);
  object_method_typed(x, gensym("int"), 1, &a, nullptr);
  // The tester has no public method of this name, and the expected line shows that its "anything"
  // answers.
  object_method_typed(x, gensym("myhiddenmess"), 1, &a, nullptr);
  // Compares the whole console, so a line too many or in another order fails as well.
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"obex tester gimmeback av = 7", "obex tester gimmeback av = 0",
                                                    "obex tester int 7", "obex tester anything: myhiddenmess"}));
  atom_setlong(&a, 12);
  EXPECT_EQ(object_attr_setvalueof(x, gensym("attrint"), 1, &a), YOL_ERR_NONE);
  // A count of 0 and a null pointer ask the getter to supply the atoms. The caller then owns them
  // and releases them with sysmem_freeptr.
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(object_attr_getvalueof(x, gensym("attrint"), &ac, &av), YOL_ERR_NONE);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(av), 12);
  sysmem_freeptr(av);
  t_atom four[4];
  for (int i = 0; i < 4; ++i) atom_setlong(&four[i], 10 * i);
  EXPECT_EQ(object_attr_setvalueof(x, gensym("attrintarray"), 4, four), YOL_ERR_NONE);
  // av still holds the pointer freed above, so both must be reset before they are passed in again.
  ac = 0;
  av = nullptr;
  EXPECT_EQ(object_attr_getvalueof(x, gensym("attrintarray"), &ac, &av), YOL_ERR_NONE);
  ASSERT_EQ(ac, 4);
  EXPECT_EQ(atom_getlong(av + 3), 30);
  sysmem_freeptr(av);
  object_free(x);
}

TEST(ObexStartup, TesterIsBuiltFromItsDictionary) {
  obex_init();
  t_symbol *tester = gensym("obex_tester");
  // Three pairs of an "@name" symbol and its value, six atoms in all.
  t_atom a[6];
  atom_setsym(&a[0], gensym("@attrint"));
  atom_setlong(&a[1], 5);
  atom_setsym(&a[2], gensym("@attrsym"));
  atom_setsym(&a[3], gensym("foo"));
  atom_setsym(&a[4], gensym("@attrchar"));
  // Too big for eight bits: 300 - 256 = 44, the value read back below.
  atom_setlong(&a[5], 300);
  t_object *x = static_cast<t_object *>(object_new_typed(gensym("nobox"), tester, 6, a));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_attr_getlong(x, gensym("attrint")), 5);
  EXPECT_EQ(object_attr_getsym(x, gensym("attrsym")), gensym("foo"));
  EXPECT_EQ(object_attr_getchar(x, gensym("attrchar")), 44);  // through its own setter
  t_atom_long vals[4] = {};
  // No argument named this attribute, so the four values come from the object's own set-up.
  EXPECT_EQ(object_attr_getlong_array(x, gensym("attrintarray"), 4, vals), 4);  // its own defaults
  EXPECT_EQ(vals[3], 30);
  object_free(x);

  // A dictionary given as it is; an array value sets the array and its count.
  t_dictionary *d = dictionary_new();
  t_atom two[2];
  atom_setlong(&two[0], 7);
  atom_setlong(&two[1], 8);
  dictionary_appendatoms(d, gensym("attrintarray"), 2, two);
  dictionary_appendfloat(d, gensym("attrfloat"), 2.5);
  t_atom da;
  // The dictionary travels as a single object atom in place of the "@name" pairs.
  atom_setobj(&da, reinterpret_cast<t_object *>(d));
  x = static_cast<t_object *>(object_new_typed(gensym("nobox"), tester, 1, &da));
  ASSERT_NE(x, nullptr);
  // Room for four is offered, but the answer is the attribute's current count. The two values
  // replaced the default four, so only vals[0] and vals[1] are written for this object.
  EXPECT_EQ(object_attr_getlong_array(x, gensym("attrintarray"), 4, vals), 2);
  EXPECT_EQ(vals[1], 8);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(x, gensym("attrfloat")), 2.5);
  object_free(x);
  // The test made the dictionary and still owns it after the object built from it is gone, so it
  // frees both.
  object_free(d);
}

}  // namespace
