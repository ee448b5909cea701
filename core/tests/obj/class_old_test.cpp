// Classes built the old way: method lists, setup through the loader's bracket, aliases, nested
// installs, the object maker's constructors, and quit tasks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/class_internal.h"
#include "once_a_process.h"
#include "yol/ext_symbol.h"

namespace {

using yoltest::ConsoleCapture;

// The object header has to stay the first member, because obj_new results are cast straight to
// this type.
struct t_thing {
  t_object ob;
  t_atom_long value;
};

// Three separate functions give three addresses, so a test can tell from m_fun which one an entry
// holds. The tests compare them and send no message that would run them.
void *m_a(void *) { return nullptr; }
void *m_b(void *) { return nullptr; }
void *m_c(void *) { return nullptr; }

// Entry 0 of an installed method list keeps the class record in its m_sym field, hence the cast.
// It is valid only for the start of the list, not for an object's o_messlist, which points one
// entry further.
t_mclass *class_of(t_messlist *ident) { return reinterpret_cast<t_mclass *>(ident[0].m_sym); }

// Copies all MSG_MAXARG codes, not just those up to the first zero, so the comparisons also show
// that the unused places are zero.
std::vector<int> codes(const t_messlist &e) {
  std::vector<int> v;
  for (int i = 0; i < MSG_MAXARG; ++i) v.push_back(e.m_type[i]);
  return v;
}

t_messlist *s_three = nullptr;
// c_new opens the class and each addmess appends to the class then open, so c_new has to come
// first. The closing 0 ends the list of type codes. There is no c_install here, as obj_new
// finishes the install around this call.
void three_init(t_atom_long) {
  c_new(gensym("cls_three"), nullptr, sizeof(t_thing), 0, 0);
  addmess(yol_method(m_a), "alpha", A_LONG, 0);
  addmess(yol_method(m_b), "beta", A_SYM, A_FLOAT, 0);
  addmess(yol_method(m_c), "gamma", 0);
}

TEST(ClassOld, MethodListHoldsClassEntryMethodsInOrderAndTerminator) {
  t_object *x = static_cast<t_object *>(obj_new(&s_three, three_init));
  ASSERT_NE(x, nullptr);
  ASSERT_NE(s_three, nullptr);
  t_mclass *c = class_of(s_three);
  // One class entry, three methods and one terminator make 5, so the terminator sits at index 4.
  EXPECT_EQ(c->c_messcount, 5);
  EXPECT_EQ(c->c_messlist, s_three);
  EXPECT_EQ(s_three[0].m_fun, nullptr);
  EXPECT_EQ(class_entry_tag(c), 0u);  // old-style classes carry no tag
  EXPECT_EQ(s_three[1].m_sym, gensym("alpha"));
  EXPECT_EQ(s_three[2].m_sym, gensym("beta"));
  EXPECT_EQ(s_three[3].m_sym, gensym("gamma"));
  EXPECT_EQ(s_three[2].m_fun, yol_method(m_b));
  EXPECT_EQ(codes(s_three[2]), (std::vector<int>{A_SYM, A_FLOAT, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(s_three[4].m_sym, nullptr);
  // Objects point at the first method, past the class entry, and ob_class still finds the class
  // record from there.
  EXPECT_EQ(x->o_messlist, &s_three[1]);
  EXPECT_EQ(ob_class(x), c);
  EXPECT_EQ(c->c_newmess, &s_three[0]);  // no constructor entry: entry 0 stands for it
  // A class installed through obj_new, whose name has no constructor in the object maker, lands in
  // "nobox" and cannot be found in "box".
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("cls_three")), c);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("cls_three")), nullptr);
  EXPECT_EQ(class_namespace(c), gensym("nobox"));

  // A second object reuses the installed class.
  t_messlist *before = s_three;
  // newobject takes the installed list itself and no init function, so it can only follow a first
  // obj_new that has set the class variable.
  t_object *y = static_cast<t_object *>(newobject(s_three));
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(s_three, before);
  EXPECT_EQ(y->o_messlist, &s_three[1]);
  freeobject(x);
  freeobject(y);
}

t_messlist *s_codes = nullptr;
void codes_init(t_atom_long) {
  c_new(gensym("cls_codes"), nullptr, sizeof(t_thing), 0, 0);
  // Eight codes fill every place of the entry; the 0 after them only ends the argument list and is
  // not stored.
  addmess(yol_method(m_a), "eight", A_LONG, A_FLOAT, A_SYM, A_OBJ, A_DEFLONG, A_DEFFLOAT, A_DEFSYM,
          A_GIMME, 0);
  addbang(yol_method(m_a));
  addint(yol_method(m_a));
  addfloat(yol_method(m_a));
  addlist(yol_method(m_a));
  addanything(yol_method(m_a));
  addinx(yol_method(m_a), 3);
  addftx(yol_method(m_a), 9);
  addinx(yol_method(m_a), 0);   // out of range: in1
  addftx(yol_method(m_a), 10);  // out of range: ft1
  for (int i = 0; i < 15; ++i) {              // past the first growth of the entries
    char sel[8];
    // The buffer is overwritten on every round, so the later checks of "m0" and "m14" also show
    // that addmess does not depend on it afterwards.
    std::snprintf(sel, sizeof(sel), "m%d", i);
    addmess(yol_method(m_b), sel, A_LONG, 0);
  }
}

TEST(ClassOld, TypeCodesShorthandsAndGrowth) {
  // The two inlet errors are posted by codes_init, which runs when the class is installed. The
  // class stays in s_codes, so a second run in the same process would not see them again.
  YOLTEST_ONCE_A_PROCESS("its old-style classes are installed once");
  // Must be in place before obj_new, because the errors are posted during the install.
  ConsoleCapture cap;
  t_object *x = static_cast<t_object *>(obj_new(&s_codes, codes_init));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), (std::vector<std::string>{"inlet method out of range", "inlet method out of range"}));

  struct Row {
    int index;
    const char *sel;
    std::vector<int> types;
  };
  // The index is the order of the add calls, with 0 taken by the class entry. Inlet number 0 falls
  // back to "in1" at index 9 and 10 to "ft1" at index 10, and the loop's method m0 follows at 11,
  // so m14 is at 11 + 14 = 25.
  const Row rows[] = {
      {1, "eight", {A_LONG, A_FLOAT, A_SYM, A_OBJ, A_DEFLONG, A_DEFFLOAT, A_DEFSYM, A_GIMME}},
      {2, "bang", {0, 0, 0, 0, 0, 0, 0, 0}},
      {3, "int", {A_LONG, 0, 0, 0, 0, 0, 0, 0}},
      {4, "float", {A_FLOAT, 0, 0, 0, 0, 0, 0, 0}},
      {5, "list", {A_GIMME, 0, 0, 0, 0, 0, 0, 0}},
      {6, "anything", {A_GIMME, 0, 0, 0, 0, 0, 0, 0}},
      {7, "in3", {A_LONG, 0, 0, 0, 0, 0, 0, 0}},
      {8, "ft9", {A_FLOAT, 0, 0, 0, 0, 0, 0, 0}},
      {9, "in1", {A_LONG, 0, 0, 0, 0, 0, 0, 0}},
      {10, "ft1", {A_FLOAT, 0, 0, 0, 0, 0, 0, 0}},
      {11, "m0", {A_LONG, 0, 0, 0, 0, 0, 0, 0}},
      {25, "m14", {A_LONG, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.sel);
    EXPECT_EQ(s_codes[r.index].m_sym, gensym(r.sel));
    EXPECT_EQ(codes(s_codes[r.index]), r.types);
  }
  // Ten single entries and fifteen from the loop, plus class entry and terminator: 10 + 15 + 2 =
  // 27.
  EXPECT_EQ(class_of(s_codes)->c_messcount, 27);
  EXPECT_EQ(s_codes[26].m_sym, nullptr);
  freeobject(x);
}

// Only the addresses of these two are compared; no object of a class installed with them is made
// here.
void *thing_new(t_atom_long) { return nullptr; }
void thing_free(t_thing *) {}

// Installs a class the way the loader brackets an old plug-in's entry point.
struct LoaderInstall {
  // setup writes the constructor and its type codes into this entry, and the installed class works
  // from its own copy.
  t_messlist entry{};
  t_messlist *classvar = nullptr;
  // The order is fixed: c_setup supplies entry, path and file name, setup opens the class, methods
  // and aliases go to that open class, and c_install closes it. A method added before setup or
  // after c_install would find no class being built.
  LoaderInstall(const char *classname, short pathid, const char *filename, const char *extra_alias = nullptr) {
    entry.m_sym = gensym(classname);
    c_setup(&entry, gensym(classname), pathid, gensym(filename));
    // The codes after the null menu argument describe the constructor's arguments, not a message;
    // they end up in entry.m_type.
    setup(&classvar, yol_method(thing_new), yol_method(thing_free), sizeof(t_thing),
          nullptr, A_DEFLONG, A_SYM, 0);
    addint(yol_method(m_a));
    if (extra_alias) alias(extra_alias);
    c_install(nullptr);
  }
};

TEST(ClassOld, SetupInstallsABoxClassWithItsConstructor) {
  YOLTEST_ONCE_A_PROCESS("its old-style classes are installed once");
  LoaderInstall li("cls_bar", 7, "cls_bar.ylo");
  ASSERT_NE(li.classvar, nullptr);
  t_mclass *c = class_of(li.classvar);
  // Compares the whole flag word, so any further flag set by the install would fail here.
  EXPECT_EQ(c->c_flags, static_cast<t_uint32>(CLASS_FLAG_BOX | CLASS_FLAG_NO_ATTRIBUTE_MESSAGES));
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("cls_bar")), c);
  EXPECT_EQ(class_getpath(c), 7);
  EXPECT_EQ(c->c_freefun, yol_method(thing_free));
  EXPECT_EQ(c->c_size, static_cast<short>(sizeof(t_thing)));
  // The loader's entry is filled and the class keeps a copy of it.
  EXPECT_EQ(li.entry.m_fun, yol_method(thing_new));
  EXPECT_EQ(codes(li.entry), (std::vector<int>{A_DEFLONG, A_SYM, 0, 0, 0, 0, 0, 0}));
  ASSERT_NE(c->c_newmess, nullptr);
  EXPECT_NE(c->c_newmess, &li.entry);
  EXPECT_EQ(c->c_newmess->m_sym, gensym("cls_bar"));
  EXPECT_EQ(c->c_newmess->m_fun, yol_method(thing_new));
  // A box class gets "sendbox" after its own methods.
  EXPECT_EQ(c->c_messcount, 4);
  // With the class entry at 0 and the terminator at 3, these two entries make up the count of 4.
  EXPECT_EQ(li.classvar[1].m_sym, ps_int);
  EXPECT_EQ(li.classvar[2].m_sym, gensym("sendbox"));
  EXPECT_EQ(li.classvar[2].m_type[0], A_GIMME);
  // bar.ylo for the class bar adds no alias.
  EXPECT_EQ(class_getifloaded(gensym("box"), gensym("cls_bar.ylo")), c);  // the suffix is stripped
  // The loading path is back to 0 once c_install has closed the bracket; between c_setup and
  // c_install it holds the path id.
  EXPECT_EQ(install_loadingpath(), 0);
}

TEST(ClassOld, FileNameAndAliasListBecomeAliasCopies) {
  YOLTEST_ONCE_A_PROCESS("its old-style classes are installed once");
  // The file name differs from the class name, so it becomes an alias without being asked for,
  // after its suffix is stripped in upper case too. The second alias comes from the alias call.
  LoaderInstall li("cls_bar2", 3, "cls_foo2.YLO", "cls_baz2");
  ASSERT_NE(li.classvar, nullptr);
  t_mclass *c = class_of(li.classvar);
  for (const char *name : {"cls_foo2", "cls_baz2"}) {
    SCOPED_TRACE(name);
    t_mclass *a = class_findbyname(gensym("box"), gensym(name));
    ASSERT_NE(a, nullptr);
    // An alias is a record of its own, with its own name and flag, but it shares the method list
    // and constructor entry with the class it copies.
    EXPECT_NE(a, c);
    EXPECT_EQ(a->c_sym, gensym(name));
    EXPECT_TRUE(a->c_flags & CLASS_FLAG_ALIAS);
    EXPECT_EQ(a->c_messlist, c->c_messlist);
    EXPECT_EQ(a->c_newmess, c->c_newmess);
  }
  EXPECT_EQ(class_namespace(c), gensym("box"));
}

TEST(ClassOld, RefusedSetupsInstallNothing) {
  ConsoleCapture cap;
  {
    t_messlist entry{gensym("cls_menu"), nullptr, {}};
    t_messlist *cv = nullptr;
    c_setup(&entry, gensym("cls_menu"), 1, gensym("cls_menu.ylo"));
    // The non-null fifth argument is the menu function of an old user interface object, and that
    // alone gets the setup refused.
    setup(&cv, yol_method(thing_new), nullptr, sizeof(t_thing), yol_method(m_a), 0);
    addint(yol_method(m_a));
    EXPECT_EQ(c_install(nullptr), 0);
    EXPECT_EQ(cv, nullptr);
    // Exactly one error is expected, so the addint and c_install calls after a refused setup must
    // stay silent instead of reporting that nothing is being built.
    EXPECT_EQ(cap.texts(POST_KIND_ERROR), (std::vector<std::string>{"cls_menu: old user interface objects not supported"}));
  }
  {
    t_messlist *cv = nullptr;
    // With no entry there is nowhere to record the constructor. This is noticed at c_install, not
    // at setup, and posted as a bug rather than an error.
    c_setup(nullptr, gensym("cls_nonew"), 1, gensym("cls_nonew.ylo"));
    setup(&cv, yol_method(thing_new), nullptr, sizeof(t_thing), nullptr, 0);
    c_install(nullptr);
    EXPECT_EQ(cv, nullptr);
    EXPECT_EQ(cap.texts(POST_KIND_BUG), (std::vector<std::string>{"extern class install: no newmess defined"}));
  }
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("cls_menu")), nullptr);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("cls_nonew")), nullptr);

  // Calls made while nothing is being built are reported, never a crash.
  cap.clear();
  EXPECT_EQ(addmess(yol_method(m_a), "x", 0), nullptr);
  c_install(nullptr);
  // One error from addmess and one from c_install; the capture was cleared first so that the
  // earlier messages do not count.
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 2u);
}

// A plug-in that registers its class itself inside the loader's bracket: the install finds the
// class by the file's name and gives it the aliases.
TEST(ClassOld, SelfRegisteredPluginClassGetsFileNameAndAliases) {
  YOLTEST_ONCE_A_PROCESS("its old-style classes are installed once");
  t_messlist entry{gensym("cls_self"), nullptr, {}};
  c_setup(&entry, gensym("cls_self"), 4, gensym("cls_self.ylo"));
  // Made without setup, so the class variable and entry of the bracket stay unused and c_install
  // has to look the class up by name.
  t_mclass *c = class_new_least("cls_self", yol_method(thing_new), nullptr, sizeof(t_thing), nullptr, 0);
  ASSERT_NE(c, nullptr);
  // The path is already visible while the bracket is open, which is how a class registering itself
  // can receive path id 4.
  EXPECT_EQ(install_loadingpath(), 4);
  // Has to happen before c_install, which can only find a class that is already registered.
  EXPECT_EQ(class_register_least(gensym("box"), c), 0);
  alias("cls_selfalias");
  c_install(nullptr);

  // Holds the file name from c_setup without its suffix.
  EXPECT_EQ(c->c_filename, gensym("cls_self"));
  EXPECT_EQ(class_getpath(c), 4);
  EXPECT_TRUE(c->c_flags & CLASS_FLAG_BOX);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("cls_self")), c);
  t_mclass *a = class_findbyname(gensym("box"), gensym("cls_selfalias"));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->c_flags & CLASS_FLAG_ALIAS);
  EXPECT_EQ(a->c_messlist, c->c_messlist);
}

// An install that starts while another is pending leaves the outer one intact.
t_messlist *s_inner = nullptr;
t_messlist *s_outer = nullptr;
// Set inside outer_init so that the test can reach the inner object and free it.
t_object *s_inner_obj = nullptr;
void inner_init(t_atom_long) {
  c_new(gensym("cls_inner"), nullptr, sizeof(t_thing), 0, 0);
  addmess(yol_method(m_c), "inner", 0);
}
void outer_init(t_atom_long) {
  c_new(gensym("cls_outer"), nullptr, sizeof(t_thing), 0, 0);
  addmess(yol_method(m_a), "first", 0);
  // Runs a complete install while the outer class has only "first". If the state of the outer
  // install were not restored afterwards, "second" would miss the outer list.
  s_inner_obj = static_cast<t_object *>(obj_new(&s_inner, inner_init));
  addmess(yol_method(m_b), "second", 0);
}

TEST(ClassOld, NestedInstallsStayApart) {
  YOLTEST_ONCE_A_PROCESS("its old-style classes are installed once");
  t_object *x = static_cast<t_object *>(box_obj_new(&s_outer, outer_init));
  ASSERT_NE(x, nullptr);
  ASSERT_NE(s_inner_obj, nullptr);
  // Class entry, "inner" and terminator: neither of the outer methods leaked into the inner list.
  EXPECT_EQ(class_of(s_inner)->c_messcount, 3);
  EXPECT_EQ(s_inner[1].m_sym, gensym("inner"));
  EXPECT_EQ(s_outer[1].m_sym, gensym("first"));
  EXPECT_EQ(s_outer[2].m_sym, gensym("second"));
  EXPECT_EQ(s_outer[3].m_sym, gensym("sendbox"));  // box_obj_new makes a box class
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("cls_outer")), class_of(s_outer));
  // The inner class stays in "nobox" although it was installed in the middle of a box class
  // install.
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("cls_inner")), class_of(s_inner));
  freeobject(s_inner_obj);
  freeobject(x);
}

// A built-in class whose name the object maker holds a constructor for becomes a box class with
// that constructor; the first three methods are never matched.
void *builtin_ctor(t_symbol *, t_atom_long, t_atom *) { return nullptr; }
t_messlist *s_builtin = nullptr;
t_messlist *s_vpreset = nullptr;
// The init function is the same plain c_new as for other classes; whether the result is a box
// class depends on the object maker's list at install time.
void builtin_init(t_atom_long) { c_new(gensym("cls_builtin"), nullptr, sizeof(t_thing), 0, 0); }
void vpreset_init(t_atom_long) { c_new(gensym("vpreset"), nullptr, sizeof(t_thing), 0, 0); }

TEST(ClassOld, ObjectMakerConstructorsMakeBuiltInBoxClasses) {
  YOLTEST_ONCE_A_PROCESS("its old-style classes are installed once");
  // Has to run before any objmaker_addmess; it makes the maker object and binds it to the symbol
  // #N.
  objmaker_init();
  ASSERT_NE(g_yol_qnewobj, nullptr);
  EXPECT_EQ(gensym("#N")->s_thing, g_yol_qnewobj);
  t_messlist *ml = ob_class(g_yol_qnewobj)->c_messlist;
  EXPECT_EQ(ml[1].m_sym, ps_anything);
  EXPECT_EQ(ml[2].m_sym, gensym("vpatcher"));
  EXPECT_EQ(ml[3].m_sym, gensym("vpreset"));

  objmaker_addmess(yol_method(builtin_ctor), "cls_builtin", A_GIMME, 0);
  t_mclass *maker = ob_class(g_yol_qnewobj);
  // The last entry is the terminator, so the newest constructor is one before it: with a count of
  // 6 the terminator is at 5 and the constructor at 4.
  t_messlist *ctor = &maker->c_messlist[maker->c_messcount - 2];
  EXPECT_EQ(ctor->m_sym, gensym("cls_builtin"));
  // Adding an entry may move the list, so the maker object must point at entry 1 of the present
  // one.
  EXPECT_EQ(g_yol_qnewobj->o_messlist, &maker->c_messlist[1]);

  t_object *x = static_cast<t_object *>(obj_new(&s_builtin, builtin_init));
  ASSERT_NE(x, nullptr);
  t_mclass *c = class_of(s_builtin);
  EXPECT_TRUE(c->c_flags & CLASS_FLAG_BOX);
  // Points at the maker's own entry, not at a copy as with a class installed by the loader.
  EXPECT_EQ(c->c_newmess, ctor);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("cls_builtin")), c);

  t_object *y = static_cast<t_object *>(obj_new(&s_vpreset, vpreset_init));
  ASSERT_NE(y, nullptr);
  // "vpreset" is in the maker's list, but at index 3, among the entries that are not matched, so
  // the class stays an ordinary one.
  EXPECT_FALSE(class_of(s_vpreset)->c_flags & CLASS_FLAG_BOX);

  // Replacing a constructor keeps its place.
  t_int32 count = maker->c_messcount;
  objmaker_addmess(yol_method(builtin_ctor), "vpatcher", A_GIMME, 0);
  // An unchanged count shows that the existing "vpatcher" entry was overwritten at index 2 and no
  // second one was appended.
  EXPECT_EQ(ob_class(g_yol_qnewobj)->c_messcount, count);
  EXPECT_EQ(ob_class(g_yol_qnewobj)->c_messlist[2].m_fun, yol_method(builtin_ctor));
  freeobject(x);
  freeobject(y);
}

// newinstance hands the name and atoms to the object maker, whose constructor makes the object.
t_messlist *s_made = nullptr;
void made_init(t_atom_long) { c_new(gensym("cls_made"), nullptr, sizeof(t_thing), 0, 0); }
// The class is installed by the first object made. By then the maker already holds "cls_made", and
// this is why it becomes a box class. The null check keeps a failed obj_new from being written to.
void *made_new(t_atom_long v) {
  t_thing *x = static_cast<t_thing *>(obj_new(&s_made, made_init));
  if (x) x->value = v;
  return x;
}

TEST(ClassOld, NewInstanceAsksTheObjectMaker) {
  objmaker_init();
  // The A_LONG code makes the maker pass the atom's number as the plain argument v, so the 5 below
  // ends up in value.
  objmaker_addmess(yol_method(made_new), "cls_made", A_LONG, 0);
  t_atom a{};
  a.a_type = A_LONG;
  a.a_w.w_long = 5;
  t_thing *x = static_cast<t_thing *>(newinstance(gensym("cls_made"), 1, &a));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->value, 5);
  EXPECT_EQ(object_classname(x), gensym("cls_made"));
  EXPECT_TRUE(class_of(s_made)->c_flags & CLASS_FLAG_BOX);  // its name is a constructor of the maker
  // A name without a constructor reaches "anything", which makes nothing until the loader is in.
  EXPECT_EQ(newinstance(gensym("cls_nosuch"), 0, nullptr), nullptr);
  freeobject(&x->ob);
}

TEST(ClassOld, NoInletFlagAndRegistrationClashes) {
  YOLTEST_ONCE_A_PROCESS("its old-style classes are installed once");
  t_object *x = static_cast<t_object *>(obj_new(&s_three, three_init));
  ASSERT_NE(x, nullptr);
  // Takes the method list and sets the flag on the class record, so it applies to the class and
  // not to the one object made above.
  class_noinlet(s_three);
  EXPECT_EQ(class_of(s_three)->c_noinlet, 1);
  freeobject(x);

  // Making two records with one name is allowed; the clash only shows when the second is
  // registered.
  t_mclass *a = class_new_least("cls_twice", nullptr, nullptr, sizeof(t_thing), nullptr, 0);
  t_mclass *b = class_new_least("cls_twice", nullptr, nullptr, sizeof(t_thing), nullptr, 0);
  EXPECT_EQ(class_register_least(nullptr, a), 0);
  // The first record was registered with a null namespace, which stands for "nobox", so naming it
  // outright here collides.
  EXPECT_EQ(class_register_least(gensym("nobox"), b), YOL_ERR_DUPLICATE);
  EXPECT_EQ(class_findbyname(nullptr, gensym("cls_twice")), a);

  // In "box" the answer is 0 both times; the first class stays.
  t_mclass *p = class_new_least("cls_twicebox", nullptr, nullptr, sizeof(t_thing), nullptr, 0);
  t_mclass *q = class_new_least("cls_twicebox", nullptr, nullptr, sizeof(t_thing), nullptr, 0);
  EXPECT_EQ(class_register_least(gensym("box"), p), 0);
  EXPECT_EQ(class_register_least(gensym("box"), q), 0);
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("cls_twicebox")), p);

  // The same record registered in a second namespace is reported.
  ConsoleCapture cap;
  // Answers 0 in spite of the warning, and the record's namespace changes to the new one.
  EXPECT_EQ(class_doregister(gensym("other"), a), 0);
  EXPECT_EQ(cap.last(), "warning duplicate class registration for cls_twice (was nobox, registering other)");
  EXPECT_EQ(class_namespace(a), gensym("other"));
}

// ---- quit tasks ----

std::vector<std::string> g_ran;
// Records the text of its argument, so g_ran shows which tasks ran and in what order.
void task(void *arg) { g_ran.push_back(static_cast<const char *>(arg)); }
void task_other(void *arg) { g_ran.push_back(std::string("other ") + static_cast<const char *>(arg)); }
// Adds a task while the list is being run. The new one is then the newest, so it runs next, ahead
// of older tasks still waiting.
void task_installs(void *) {
  g_ran.push_back("installer");
  quittask_install(yol_method(task), const_cast<char *>("late"));
}

TEST(QuitTasks, RunNewestFirstAndRemoveByFunctionOrPair) {
  g_ran.clear();
  // Separate arrays give each task its own argument pointer; a is used with both functions, so
  // function and argument are both needed to name one pair.
  char a[] = "A", b[] = "B", c[] = "C", d[] = "D";
  EXPECT_NE(quittask_install(yol_method(task), a), nullptr);
  quittask_install(yol_method(task), b);
  quittask_install(yol_method(task_installs), nullptr);
  quittask_install(yol_method(task), c);
  quittask_install(yol_method(task_other), d);
  quittask_install(yol_method(task_other), a);
  quittask_remove(yol_method(task_other));      // the newest with that function
  quittask_remove2(yol_method(task), b);        // exactly that pair
  quittask_remove2(yol_method(task_other), c);  // no such pair: nothing
  quittask_exec();
  // Installed in the order A, B, installer, C, other D, other A. Removing the newest task_other
  // drops "other A", the pair removal drops B, and the rest run backwards, with "late" slipping in
  // right after the installer.
  EXPECT_EQ(g_ran, (std::vector<std::string>{"other D", "C", "installer", "late", "A"}));
  g_ran.clear();
  quittask_exec();  // the list is empty now
  EXPECT_TRUE(g_ran.empty());
}

}  // namespace
