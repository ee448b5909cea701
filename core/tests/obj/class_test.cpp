// Classes built with class_new: registration in namespaces, finding by name (and the load step),
// the method table of long method lists, method objects, the extra and sticky tables, freeing a
// class, and the accessors of the class record.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "obj/mess_internal.h"
#include "obj/obex_internal.h"
#include "once_a_process.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

using yoltest::ConsoleCapture;

// The object header comes first, so a pointer to the struct is also a pointer to its t_object. The
// casts of object_alloc's result and the sending of messages to x->ob depend on that.
struct t_thing {
  t_object ob;
  t_atom_long value;
};

// Does the same as m_other; the tests tell entries made with the two apart by comparing m_fun with
// their addresses.
void *m_none(void *) { return nullptr; }
void *m_other(void *) { return nullptr; }
void *m_set(t_thing *x, t_atom_long v) {
  x->value = v;
  return nullptr;
}

// The class is built but not registered, so a lookup by name cannot find it until the test passes
// it to class_register.
t_mclass *new_thing_class(const char *name) {
  return class_new(name, yol_method(m_none), nullptr, sizeof(t_thing), nullptr, 0);
}

// Objects that count their frees, to see what the class's tables free.
int g_probe_frees = 0;
void probe_free(t_object *) { ++g_probe_frees; }
t_object *new_probe() {
  // The static makes the class once, on the first call. Building it each time would register
  // "ct_probe" again, which nobox refuses as a duplicate.
  static t_mclass *c = [] {
    t_mclass *k = class_new("ct_probe", nullptr, yol_method(probe_free), sizeof(t_object), nullptr, 0);
    class_register(nullptr, k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

// Installs class hooks for one test and puts the previous ones back.
class ClassHooks : public ::testing::Test {
 protected:
  // gtest runs TearDown even when an ASSERT has ended the test body early, so the hooks read here
  // are put back on that path too.
  void SetUp() override { class_gethooks(&saved_); }
  void TearDown() override { class_sethooks(&saved_); }
  void install(const t_class_hooks &h) { class_sethooks(&h); }
  t_class_hooks saved_{};
};

// ---- registration ----

TEST(ClassRegister, NamespacesDuplicatesAndBoxClasses) {
  // Registration outlives the test. On a second run in the same process "ct_twice" would still be
  // taken, and the first class_register below would give YOL_ERR_DUPLICATE instead of 0.
  YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
  // "nobox" (also for a null namespace): a second class of the same name is refused.
  t_mclass *a = new_thing_class("ct_twice");
  t_mclass *b = new_thing_class("ct_twice");
  EXPECT_EQ(class_register(nullptr, a), 0);
  // Null and CLASS_NOBOX name the same namespace: a went in through the first, and b collides with
  // it through the second.
  EXPECT_EQ(class_register(CLASS_NOBOX, b), YOL_ERR_DUPLICATE);
  EXPECT_EQ(class_findbyname(nullptr, gensym("ct_twice")), a);
  EXPECT_EQ(class_namespace(a), gensym("nobox"));
  EXPECT_FALSE(a->c_flags & CLASS_FLAG_BOX);

  // "box": 0 both times, the first stays; the class becomes a box class with "sendbox".
  t_mclass *p = new_thing_class("ct_twicebox");
  t_mclass *q = new_thing_class("ct_twicebox");
  EXPECT_EQ(class_register(CLASS_BOX, p), 0);
  // The 0 does not say that q was stored. A caller that needs to know which class holds the name
  // has to look it up, which gives p here.
  EXPECT_EQ(class_register(CLASS_BOX, q), 0);
  EXPECT_EQ(class_findbyname(CLASS_BOX, gensym("ct_twicebox")), p);
  EXPECT_EQ(class_namespace(p), gensym("box"));
  EXPECT_EQ(class_is_box(p), 1);
  EXPECT_NE(class_fastmess(p, gensym("sendbox")), nullptr);
  EXPECT_EQ(class_fastmess(p, gensym("sendbox"))->m_type[0], A_GIMME);
  EXPECT_EQ(class_findbyname(CLASS_NOBOX, gensym("ct_twicebox")), nullptr);

  // A class that already has the box flag goes to "box" whatever namespace it names.
  t_mclass *f = new_thing_class("ct_flagged");
  f->c_flags |= CLASS_FLAG_BOX;
  EXPECT_EQ(class_register(gensym("ct_elsewhere"), f), 0);
  EXPECT_EQ(class_findbyname(CLASS_BOX, gensym("ct_flagged")), f);

  EXPECT_EQ(class_register(CLASS_NOBOX, nullptr), YOL_ERR_INVALID_PTR);
  EXPECT_EQ(class_doregister(CLASS_NOBOX, nullptr), YOL_ERR_INVALID_PTR);
}

TEST(ClassRegister, DebugFlagReportsEachRegistration) {
  ConsoleCapture cap;
  // The flag is global; left at 1, it would make the registrations of later tests report too.
  g_yol_debug = 1;
  class_register(gensym("ct_debugspace"), new_thing_class("ct_debug"));
  g_yol_debug = 0;
  EXPECT_TRUE(cap.contains("registering class ct_debug in ct_debugspace"));
}

TEST(ClassRegister, AliasesLiveInTheNamespaceOfTheirClass) {
  YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
  t_mclass *boxed = new_thing_class("ct_aliased");
  ASSERT_EQ(class_register(CLASS_BOX, boxed), 0);
  EXPECT_EQ(class_alias(boxed, gensym("ct_aliased_too")), 0);
  t_mclass *copy = class_findbyname(CLASS_BOX, gensym("ct_aliased_too"));
  ASSERT_NE(copy, nullptr);
  // Comparing class pointers therefore tells an alias from its class, while comparing c_messlist
  // does not.
  EXPECT_NE(copy, boxed);
  EXPECT_TRUE(copy->c_flags & CLASS_FLAG_ALIAS);
  EXPECT_EQ(copy->c_messlist, boxed->c_messlist);  // instances of either are the same kind
  EXPECT_EQ(class_namespace(boxed), gensym("box"));  // the copy does not re-record it

  t_mclass *plain = new_thing_class("ct_plainaliased");
  ASSERT_EQ(class_register(CLASS_NOBOX, plain), 0);
  EXPECT_EQ(class_alias(plain, gensym("ct_plainalias")), 0);
  EXPECT_NE(class_findbyname(CLASS_NOBOX, gensym("ct_plainalias")), nullptr);
  EXPECT_EQ(class_findbyname(CLASS_BOX, gensym("ct_plainalias")), nullptr);

  EXPECT_EQ(class_alias(plain, gensym("ct_aliased")), 0);  // "ct_aliased" is taken in box only
  EXPECT_EQ(class_alias(plain, gensym("ct_plainalias")), YOL_ERR_DUPLICATE);
  EXPECT_EQ(class_alias(nullptr, gensym("x")), YOL_ERR_INVALID_PTR);
}

// A plug-in's class registered while the loader's install is pending takes the file's name and
// folder.
TEST(ClassRegister, PluginClassTakesTheFileNameAndFolder) {
  YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
  t_messlist entry{gensym("ct_plugclass"), nullptr, {}};
  // The order matters: c_setup opens the pending install with name, folder 9 and file,
  // class_register picks these up, and c_install ends it. A class registered afterwards, like
  // ct_builtin below, gets folder 0.
  c_setup(&entry, gensym("ct_plugclass"), 9, gensym("ct_plugfile.ylo"));
  t_mclass *c = new_thing_class("ct_plugclass");
  ASSERT_EQ(class_register(CLASS_BOX, c), 0);
  c_install(nullptr);

  // The suffix is dropped: "ct_plugfile.ylo" is recorded as "ct_plugfile".
  EXPECT_EQ(c->c_filename, gensym("ct_plugfile"));
  EXPECT_EQ(class_getpath(c), 9);
  EXPECT_EQ(class_isexternal(c), 1);
  EXPECT_EQ(classname_isexternal(gensym("ct_plugclass")), 1);
  EXPECT_EQ(classname_getpath(gensym("ct_plugclass")), 9);
  EXPECT_EQ(class_namespace(c), gensym("box"));
  EXPECT_EQ(install_loadingpath(), 0);

  // A built-in class has no folder.
  t_mclass *builtin = new_thing_class("ct_builtin");
  class_register(CLASS_BOX, builtin);
  EXPECT_EQ(class_getpath(builtin), 0);
  EXPECT_EQ(class_isexternal(builtin), 0);
  // An unknown name gives 0, the same as a class without a folder; -1 is kept for a null class
  // pointer.
  EXPECT_EQ(classname_getpath(gensym("ct_nosuchclass")), 0);
  EXPECT_EQ(class_getpath(nullptr), -1);
}

TEST(ClassRegister, KernelClassesAreInNobox) {
  for (const char *name : {"linklist", "hashtab", "hashtab_entry", "method_object"})
    EXPECT_NE(class_findbyname(CLASS_NOBOX, gensym(name)), nullptr) << name;
  EXPECT_EQ(class_findbyname(CLASS_NOBOX, gensym("method_object")), g_method_object_class);
  EXPECT_EQ(class_namespace_init(), 0);
}

TEST(ClassRegister, ClassNamesOfANamespace) {
  t_symbol *space = gensym("ct_names");
  class_register(space, new_thing_class("ct_name_a"));
  class_register(space, new_thing_class("ct_name_b"));
  // A start value other than the expected 2, so a call that left count alone would be noticed.
  t_atom_long count = 5;
  t_symbol **names = nullptr;
  ASSERT_EQ(class_namespace_getclassnames(space, &count, &names), 0);
  std::vector<std::string> got;
  for (t_atom_long i = 0; i < count; ++i) got.push_back(names[i]->s_name);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"ct_name_a", "ct_name_b"}));
  // The array belongs to the caller, the symbols in it do not.
  sysmem_freeptr(names);

  // names still holds the pointer freed above, so the nullptr below shows that the call writes its
  // result for an empty namespace as well.
  EXPECT_EQ(class_namespace_getclassnames(gensym("ct_emptyspace"), &count, &names), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(class_namespace_getclassnames(space, nullptr, &names), YOL_ERR_INVALID_PTR);
}

// ---- finding by name ----

std::vector<std::string> g_load_asks;
// Plays the load step: it notes each name asked for, and for "ct_ondisk" registers a class and
// returns 1. For other names it returns 0 and the lookup ends with nullptr. The notes let the test
// count the loads.
t_atom_long load_registering(t_symbol *name) {
  g_load_asks.push_back(name->s_name);
  if (std::string(name->s_name) != "ct_ondisk") return 0;
  class_register(CLASS_BOX, new_thing_class("ct_ondisk"));
  return 1;
}
void *make_nothing(t_symbol *, t_atom_long, t_atom *) { return nullptr; }

TEST_F(ClassHooks, FindingLoadsOnlyWhatTheObjectMakerDoesNotMake) {
  YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
  g_load_asks.clear();
  t_class_hooks h{};
  h.load = load_registering;
  install(h);
  // From here the object maker has an entry "ct_made", so a box lookup of that name must not reach
  // the load hook.
  objmaker_addmess(yol_method(make_nothing), "ct_made", A_GIMME, 0);

  // The first search misses, the hook registers the class, and the same call then returns it.
  t_mclass *c = class_findbyname(CLASS_BOX, gensym("ct_ondisk"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->c_sym, gensym("ct_ondisk"));
  EXPECT_EQ(class_findbyname(CLASS_BOX, gensym("ct_ondisk")), c);  // now registered: no load
  EXPECT_EQ(class_findbyname(CLASS_BOX, gensym("ct_missing")), nullptr);
  // Three lookups make two asks: "ct_ondisk" once, because its second lookup finds it registered,
  // and "ct_missing" once.
  EXPECT_EQ(g_load_asks, (std::vector<std::string>{"ct_ondisk", "ct_missing"}));

  g_load_asks.clear();
  for (const char *name : {"p", "patcher", "ct_made"}) {
    EXPECT_EQ(class_findbyname(CLASS_BOX, gensym(name)), nullptr) << name;
    // A null namespace finds nobox classes, as "ct_twice" shows, yet for loading it follows the
    // box rule: CLASS_NOBOX below does ask for "ct_made".
    EXPECT_EQ(class_findbyname(nullptr, gensym(name)), nullptr) << name;
  }
  EXPECT_EQ(class_getifloaded(CLASS_BOX, gensym("ct_missing2")), nullptr);  // never loads
  EXPECT_TRUE(g_load_asks.empty());
  // Other namespaces load whatever name they are asked for.
  EXPECT_EQ(class_findbyname(CLASS_NOBOX, gensym("ct_made")), nullptr);
  EXPECT_EQ(g_load_asks, (std::vector<std::string>{"ct_made"}));
  EXPECT_EQ(class_findbyname(CLASS_BOX, nullptr), nullptr);
}

TEST(ClassFind, SuffixAndCase) {
  YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
  t_symbol *space = gensym("ct_case");
  t_mclass *c = new_thing_class("CT_Mixed");
  ASSERT_EQ(class_register(space, c), 0);
  // A trailing ".ylo" is taken off, whatever its letter case, before names are compared; ".ylox"
  // is not that suffix and stays part of the name. The rest must match in case unless a casefree
  // call is used.
  EXPECT_EQ(class_findbyname(space, gensym("CT_Mixed.ylo")), c);
  EXPECT_EQ(class_findbyname(space, gensym("CT_Mixed.YLO")), c);
  EXPECT_EQ(class_findbyname(space, gensym("CT_Mixed.ylox")), nullptr);
  EXPECT_EQ(class_findbyname(space, gensym("ct_mixed")), nullptr);
  EXPECT_EQ(class_findbyname_casefree(space, gensym("ct_mixed")), c);
  EXPECT_EQ(class_findbyname_casefree(space, gensym("ct_MIXED.Ylo")), c);
  EXPECT_EQ(class_findbyname_casefree(space, gensym("ct_mixe")), nullptr);
  // These answer 1 for a match and 0 otherwise, the reverse of strcmp.
  EXPECT_EQ(class_symcompare(c, gensym("CT_Mixed")), 1);
  EXPECT_EQ(class_symcompare(c, gensym("ct_mixed")), 0);
  EXPECT_EQ(class_symcompare_casefree(c, gensym("ct_mixed")), 1);
  EXPECT_EQ(class_symcompare_casefree(nullptr, gensym("ct_mixed")), 0);
  // Long names are compared whole, never cut to some length first.
  std::string longname(507, 'q');
  t_mclass *l = new_thing_class(longname.c_str());
  ASSERT_EQ(class_register(space, l), 0);
  EXPECT_EQ(class_findbyname(space, gensym((longname + ".ylo").c_str())), l);
  // The registered name with ".ylo" has 511 characters; the name looked up here has 1018 and
  // begins with the same 511. A comparison that stopped there would take the two for one.
  EXPECT_EQ(class_findbyname(space, gensym((longname + ".ylo" + longname).c_str())), nullptr);
}

// Lookups run on any thread while the main thread registers more classes.
TEST(ClassFind, LookupsOnOtherThreadsDuringRegistration) {
  YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
  t_mclass *c = new_thing_class("ct_shared");
  // With these 24 the list has 27 entries, more than the 26 that are enough for the method table
  // in LongListsUseTheMethodTable, so the readers' class_fastmess goes through that table.
  for (int i = 0; i < 24; ++i) class_addmethod(c, yol_method(m_none), ("ct_s" + std::to_string(i)).c_str(), A_CANT, 0);
  ASSERT_EQ(class_register(CLASS_NOBOX, c), 0);
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    // The lambda borrows stop, wrong and c by reference, so they must outlive the threads. Keep
    // ASSERT macros out of the lines up to the join: an early return would destroy threads that
    // are still joinable, and std::thread then calls std::terminate.
    readers.emplace_back([&] {
      t_symbol *name = gensym("ct_shared");
      t_symbol *sel = gensym("ct_s17");
      while (!stop.load()) {
        if (class_findbyname(CLASS_NOBOX, name) != c) ++wrong;
        if (!class_fastmess(c, sel)) ++wrong;
      }
    });
  }
  for (int i = 0; i < 300; ++i) class_register(CLASS_NOBOX, new_thing_class(("ct_many" + std::to_string(i)).c_str()));
  // The readers leave their loops only after this store, so it has to come before the joins. wrong
  // is read once no thread can change it.
  stop = true;
  for (auto &r : readers) r.join();
  EXPECT_EQ(wrong.load(), 0);
}

// ---- method lookup ----

TEST(ClassMethods, LongListsUseTheMethodTable) {
  YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
  t_mclass *c = new_thing_class("ct_long");
  class_addmethod(c, yol_method(m_set), "set", A_LONG, 0);
  for (int i = 0; i < 20; ++i) class_addmethod(c, yol_method(m_none), ("ct_m" + std::to_string(i)).c_str(), A_CANT, 0);
  class_addmethod(c, yol_method(m_none), "dup", A_CANT, 0);
  class_addmethod(c, yol_method(m_other), "dup", A_CANT, 0);
  // With the flag set, class_addmethod leaves the list alone: "tableonly" is not counted in
  // c_messcount and the walk does not see it.
  c->c_flags |= CLASS_FLAG_METHOD_TABLE_ONLY;
  ASSERT_EQ(class_addmethod(c, yol_method(m_other), "tableonly", A_CANT, 0), 0);
  // The 23 are "set", the twenty "ct_m" entries and both "dup" entries, as a repeated selector
  // takes an entry of its own: 1 + 1 + 23 + 1 = 26.
  EXPECT_EQ(c->c_messcount, 26);  // class entry, "classname", 23 methods, terminator

  // Before registration the walk finds the first of two entries of one selector.
  EXPECT_EQ(class_fastmess(c, gensym("dup"))->m_fun, yol_method(m_none));
  EXPECT_EQ(class_fastmess(c, gensym("tableonly")), nullptr);
  ASSERT_EQ(class_register(CLASS_NOBOX, c), 0);
  ASSERT_NE(c->c_methods, nullptr);

  // Now the method table answers: the entry inside the method object, the last one added.
  t_messlist *m = class_fastmess(c, gensym("ct_m7"));
  ASSERT_NE(m, nullptr);
  auto *mo = reinterpret_cast<t_method_object *>(class_getmethod_object(c, gensym("ct_m7")));
  ASSERT_NE(mo, nullptr);
  // The entry is not a copy, so the pointer from class_fastmess is good only as long as the method
  // object lives.
  EXPECT_EQ(m, &mo->messlist);
  // For a long list the answer for a repeated selector thus changes at registration, here from
  // m_none to m_other.
  EXPECT_EQ(class_fastmess(c, gensym("dup"))->m_fun, yol_method(m_other));
  EXPECT_EQ(class_fastmess(c, gensym("tableonly"))->m_fun, yol_method(m_other));
  EXPECT_EQ(class_fastmess(c, gensym("classname"))->m_fun, yol_method(object_classname));
  EXPECT_EQ(class_fastmess(c, gensym("ct_absent")), nullptr);

  // Typed dispatch reaches the method through the table.
  auto *x = static_cast<t_thing *>(object_alloc(c));
  ASSERT_NE(x, nullptr);
  t_atom a{};
  a.a_type = A_LONG;
  a.a_w.w_long = 42;
  // "set" was added with A_LONG, so the single atom of that type matches and its 42 reaches m_set
  // as v.
  typedmess(&x->ob, gensym("set"), 1, &a);
  EXPECT_EQ(x->value, 42);
  object_free(x);
}

TEST(ClassMethods, ShortListsAreWalked) {
  YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
  t_mclass *c = new_thing_class("ct_short");
  for (const char *sel : {"one", "two", "three"}) class_addmethod(c, yol_method(m_none), sel, A_CANT, 0);
  EXPECT_EQ(c->c_messcount, 6);
  ASSERT_EQ(class_register(CLASS_NOBOX, c), 0);
  // The class entry is at 0 and "classname" at 1, then "one" at 2, "two" at 3, "three" at 4 and
  // the terminator at 5, six in all. The pointer goes into the list itself, not into a method
  // object as for a long list.
  EXPECT_EQ(class_fastmess(c, gensym("two")), &c->c_messlist[3]);
  EXPECT_NE(class_getmethod_object(c, gensym("two")), nullptr);  // its method object exists too
  EXPECT_EQ(class_getmethod_object(c, gensym("four")), nullptr);
  EXPECT_EQ(class_getmethod_object(nullptr, gensym("two")), nullptr);
}

TEST(ClassMethods, ClassMethodAndClassMess) {
  t_mclass *c = new_thing_class("ct_mess");
  class_addmethod(c, yol_method(m_set), "set", A_LONG, 0);
  t_symbol *sfree = gensym("free");
  EXPECT_EQ(class_method(c, sfree), yol_method(object_free));  // though the class has no "free"
  EXPECT_EQ(class_method(c, gensym("set")), yol_method(m_set));
  // An unknown selector still gives a callable function, so a null test on the result finds
  // nothing; class_mess below does give nullptr in that case. For a null class both lead to
  // method_false, class_mess through an entry named "nonmethod".
  EXPECT_EQ(class_method(c, gensym("absent")), yol_method(method_false));
  EXPECT_EQ(class_method(nullptr, gensym("set")), yol_method(method_false));
  EXPECT_EQ(class_mess(c, sfree)->m_fun, yol_method(object_free));
  EXPECT_EQ(class_mess(c, gensym("set"))->m_fun, yol_method(m_set));
  EXPECT_EQ(class_mess(c, gensym("absent")), nullptr);
  EXPECT_EQ(class_mess(nullptr, gensym("set"))->m_fun, yol_method(method_false));
  EXPECT_EQ(class_mess(nullptr, gensym("set"))->m_sym, gensym("nonmethod"));
  EXPECT_EQ(method_true(nullptr), reinterpret_cast<void *>(1));
  EXPECT_EQ(method_false(nullptr), nullptr);

  EXPECT_EQ(class_clonable(c), 0);
  EXPECT_EQ(class_clonable(g_method_object_class), 1);
  EXPECT_EQ(class_addmethod(nullptr, yol_method(m_none), "x", 0), YOL_ERR_INVALID_PTR);
  // The capture starts after the null-class call, so the count of 1 belongs to the null-name call
  // alone.
  ConsoleCapture cap;
  EXPECT_EQ(class_addmethod(c, yol_method(m_none), nullptr, 0), YOL_ERR_INVALID_PTR);
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
}

// ---- method objects ----

TEST(MethodObject, EntryAccessorsAndMessages) {
  t_method_object *mo = method_object_new(yol_method(m_set), "hello", A_LONG, A_SYM, 0);
  ASSERT_NE(mo, nullptr);
  EXPECT_EQ(object_classname(mo), gensym("method_object"));
  EXPECT_EQ(method_object_getname(mo), gensym("hello"));
  EXPECT_EQ(method_object_getmethod(mo), yol_method(m_set));
  t_messlist *e = method_object_getmesslist(mo);
  EXPECT_EQ(e, &mo->messlist);
  EXPECT_EQ(e->m_type[0], A_LONG);
  EXPECT_EQ(e->m_type[1], A_SYM);
  EXPECT_EQ(e->m_type[2], 0);

  // The class's messages.
  EXPECT_EQ(object_method(mo, gensym("getname")), gensym("hello"));
  object_method(mo, gensym("setname"), gensym("renamed"));
  EXPECT_EQ(method_object_getname(mo), gensym("renamed"));
  // The clone is made after the rename, so it carries "renamed" with the unchanged function and
  // types. It is an object of its own and is freed separately.
  auto *copy = static_cast<t_method_object *>(object_method(mo, gensym("object_clone")));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, mo);
  EXPECT_EQ(copy->messlist.m_sym, gensym("renamed"));
  EXPECT_EQ(copy->messlist.m_fun, yol_method(m_set));
  EXPECT_EQ(copy->messlist.m_type[1], A_SYM);

  t_messlist other{gensym("other"), yol_method(m_other), {A_FLOAT}};
  // The whole entry is replaced: name, function and types. messlist is a member of the object and
  // not a pointer, so mo does not depend on other afterwards.
  method_object_setmesslist(mo, &other);
  EXPECT_EQ(mo->messlist.m_sym, gensym("other"));
  EXPECT_EQ(mo->messlist.m_type[0], A_FLOAT);
  method_object_setmethod(mo, yol_method(m_none));
  EXPECT_EQ(method_object_getmethod(mo), yol_method(m_none));

  // A null entry is accepted and gives an object with null name and function, whereas a null name
  // given to method_object_new yields no object.
  t_method_object *zero = method_object_new_messlist(nullptr);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->messlist.m_sym, nullptr);
  EXPECT_EQ(zero->messlist.m_fun, nullptr);
  EXPECT_EQ(method_object_new(yol_method(m_none), nullptr, 0), nullptr);
  EXPECT_EQ(method_object_getname(nullptr), nullptr);
  object_free(zero);
  object_free(copy);
  object_free(mo);
}

// ---- the extra table ----

TEST(ClassExtra, StoresReplacesAndFreesByFlags) {
  t_mclass *c = new_thing_class("ct_extra");
  t_symbol *key = gensym("ct_key");
  EXPECT_EQ(class_extra_lookup(c, key), nullptr);
  g_probe_frees = 0;
  t_object *first = new_probe();
  t_object *second = new_probe();
  // Storing hands the object to the class: the next store under the same key frees it, and
  // class_free frees whatever is there by then.
  EXPECT_EQ(class_extra_store(c, key, first), 0);
  EXPECT_EQ(class_extra_lookup(c, key), first);
  EXPECT_EQ(class_extra_store(c, key, second), 0);  // the first is freed
  EXPECT_EQ(g_probe_frees, 1);
  EXPECT_EQ(class_extra_lookup(c, key), second);

  t_object *kept = new_probe();
  EXPECT_EQ(class_extra_storeflags(c, gensym("ct_data"), kept, CONTAINER_FLAG_DATA), 0);
  EXPECT_EQ(class_extra_store(nullptr, key, second), YOL_ERR_INVALID_PTR);
  EXPECT_EQ(class_extra_store(c, nullptr, second), YOL_ERR_INVALID_PTR);
  EXPECT_EQ(class_extra_lookup(nullptr, key), nullptr);

  class_setpath(c, 12);
  EXPECT_EQ(class_getpath(c), 12);
  // Freeing the class frees the owned value only.
  EXPECT_EQ(class_free(c), 0);
  // first made the count 1 when it was replaced, and second makes it 2 with the class. kept was
  // stored with CONTAINER_FLAG_DATA, so it stays the test's to free and brings the count to 3.
  EXPECT_EQ(g_probe_frees, 2);
  object_free(kept);
  EXPECT_EQ(g_probe_frees, 3);
}

TEST(ClassExtra, StickyTablesAndAdornments) {
  t_mclass *c = new_thing_class("ct_sticky");
  t_symbol *table = gensym("ct_table");
  g_probe_frees = 0;
  t_object *a = new_probe();
  t_object *b = new_probe();
  EXPECT_EQ(class_sticky(c, table, gensym("a"), a), 0);
  EXPECT_EQ(class_sticky(c, table, gensym("b"), b), 0);
  // class_sticky made this table on first use and filed it in the extra table under its name. The
  // pointer is borrowed: clearing "all" below removes the table, so t must not be used after that.
  auto *t = static_cast<t_hashtab *>(class_extra_lookup(c, table));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(hashtab_getsize(t), 2);

  EXPECT_EQ(class_sticky_clear(c, table, gensym("a")), 0);
  EXPECT_EQ(g_probe_frees, 1);
  EXPECT_EQ(hashtab_getsize(t), 1);
  // The key "all" stands for the table and not for an entry. Only b is left in it, so the count
  // rises from 1 to 2.
  EXPECT_EQ(class_sticky_clear(c, table, gensym("all")), 0);  // the whole table
  EXPECT_EQ(g_probe_frees, 2);
  EXPECT_EQ(class_extra_lookup(c, table), nullptr);
  EXPECT_EQ(class_sticky_clear(c, table, nullptr), YOL_ERR_GENERIC);
  EXPECT_EQ(class_sticky(c, table, nullptr, a), YOL_ERR_INVALID_PTR);

  t_object *adorn = new_probe();
  EXPECT_EQ(class_addadornment(c, adorn), 0);
  // No key was given when adding: an adornment is found by the class name of the object, here
  // "ct_probe".
  EXPECT_EQ(class_adornment_get(c, gensym("ct_probe")), adorn);
  EXPECT_EQ(class_adornment_get(c, gensym("ct_other")), nullptr);
  EXPECT_EQ(class_addadornment(c, nullptr), YOL_ERR_INVALID_PTR);
  // The class owns its adornments, so adorn is the third probe freed.
  EXPECT_EQ(class_free(c), 0);
  EXPECT_EQ(g_probe_frees, 3);
}

std::vector<std::pair<t_object *, t_object *>> g_added;
// Records the pair but attaches nothing, so the clone passed as attr is left for the test to free.
t_yol_err addattr_record(t_object *x, t_object *attr) {
  g_added.emplace_back(x, attr);
  return 0;
}

// Objects in the "sticky_method" table are cloned onto each method object added later.
TEST(ClassSticky, MethodAttributesAreClonedOntoNewMethods) {
  g_added.clear();
  t_obex_hooks saved{};
  obex_gethooks(&saved);
  // Starting from the saved hooks replaces addattr alone and keeps the others as they were.
  t_obex_hooks h = saved;
  h.addattr = addattr_record;
  obex_sethooks(&h);
  t_mclass *c = new_thing_class("ct_stickymethods");
  // Any clonable object stands for an attribute here.
  t_method_object *attr = method_object_new(yol_method(m_none), "ct_attr", 0);
  ASSERT_EQ(class_sticky(c, gensym("sticky_method"), gensym("ct_attr"), &attr->ob), 0);
  // Adding the method makes its method object, clones attr and passes both to the addattr hook, so
  // one sticky entry gives one record.
  class_addmethod(c, yol_method(m_none), "later", A_CANT, 0);
  ASSERT_EQ(g_added.size(), 1u);
  EXPECT_EQ(g_added[0].first, class_getmethod_object(c, gensym("later")));
  EXPECT_NE(g_added[0].second, &attr->ob);
  EXPECT_EQ(method_object_getname(reinterpret_cast<t_method_object *>(g_added[0].second)), gensym("ct_attr"));
  object_free(g_added[0].second);
  class_free(c);
  obex_sethooks(&saved);
}

// ---- freeing ----

TEST(ClassFree, TakesTheClassAndItsAliasesOutOfTheirNamespace) {
  YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
  t_mclass *c = new_thing_class("ct_freed");
  for (int i = 0; i < 22; ++i) class_addmethod(c, yol_method(m_none), ("ct_f" + std::to_string(i)).c_str(), A_CANT, 0);
  ASSERT_EQ(class_register(CLASS_NOBOX, c), 0);
  ASSERT_EQ(class_alias(c, gensym("ct_freed_alias")), 0);
  t_mclass *keep = new_thing_class("ct_freed_other");
  class_register(CLASS_NOBOX, keep);

  // The alias copy has to go as well, since it shares the method list of c and would keep it
  // reachable under the other name.
  EXPECT_EQ(class_free(c), 0);
  EXPECT_EQ(class_findbyname(CLASS_NOBOX, gensym("ct_freed")), nullptr);
  EXPECT_EQ(class_findbyname(CLASS_NOBOX, gensym("ct_freed_alias")), nullptr);
  EXPECT_EQ(class_findbyname(CLASS_NOBOX, gensym("ct_freed_other")), keep);
  // The name is free again.
  EXPECT_EQ(class_register(CLASS_NOBOX, new_thing_class("ct_freed")), 0);
  EXPECT_EQ(class_free(nullptr), YOL_ERR_INVALID_PTR);

  // An alias copy freed alone leaves its class whole.
  ASSERT_EQ(class_alias(keep, gensym("ct_keep_alias")), 0);
  // The copy shares c_messlist with keep. Freeing it must leave that list alone, or class_fastmess
  // below would read freed memory.
  EXPECT_EQ(class_free(class_findbyname(CLASS_NOBOX, gensym("ct_keep_alias"))), 0);
  EXPECT_EQ(class_findbyname(CLASS_NOBOX, gensym("ct_keep_alias")), nullptr);
  EXPECT_EQ(class_fastmess(keep, gensym("classname"))->m_fun, yol_method(object_classname));
}

// ---- accessors ----

void *menu_sum(void *a, void *b, void *c, void *d) {
  return reinterpret_cast<void *>(reinterpret_cast<t_ptr_int>(a) + reinterpret_cast<t_ptr_int>(b) +
                                  reinterpret_cast<t_ptr_int>(c) + reinterpret_cast<t_ptr_int>(d));
}

TEST(ClassAccessors, RecordFieldsAndObjects) {
  YOLTEST_ONCE_A_PROCESS("its classes are registered by name");
  t_mclass *c = class_new("ct_fields", yol_method(m_none), nullptr, sizeof(t_thing), yol_method(menu_sum), 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(class_nameget(c), gensym("ct_fields"));
  EXPECT_EQ(class_nameget(nullptr), ps_);
  EXPECT_EQ(class_menufun_get(c), yol_method(menu_sum));
  EXPECT_EQ(class_obexoffset_get(c), 0);
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_thing, value)));
  EXPECT_EQ(class_obexoffset_get(c), static_cast<t_atom_long>(offsetof(t_thing, value)));
  // Put back to 0 before an object is allocated below, as value is a plain integer field and no
  // place for an obex.
  class_obexoffset_set(c, 0);
  EXPECT_EQ(class_is_ui(c), 0);
  class_set_ui(c);
  EXPECT_EQ(class_is_ui(c), 1);
  EXPECT_EQ(class_is_box(nullptr), 0);
  // An unregistered class answers ps_ and not nullptr, so a null test does not recognise it.
  EXPECT_EQ(class_namespace(c), ps_);
  ASSERT_EQ(class_register(gensym("ct_menuspace"), c), 0);
  // The class is found by namespace and name, and its menu function gets the four pointers;
  // without such a class the answer is nullptr.
  EXPECT_EQ(object_new_menufun(gensym("ct_menuspace"), gensym("ct_fields"), reinterpret_cast<void *>(1),
                               reinterpret_cast<void *>(2), reinterpret_cast<void *>(3), reinterpret_cast<void *>(4)),
            reinterpret_cast<void *>(10));
  EXPECT_EQ(object_new_menufun(gensym("ct_menuspace"), gensym("ct_nomenu"), nullptr, nullptr, nullptr, nullptr),
            nullptr);

  auto *x = static_cast<t_object *>(object_alloc(c));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_class(x), c);
  EXPECT_EQ(object_classname(x), gensym("ct_fields"));
  EXPECT_EQ(object_classname_compare(x, gensym("ct_fields")), 1);
  EXPECT_EQ(object_classname_compare(x, nullptr), 0);
  EXPECT_EQ(object_namespace(x), gensym("ct_menuspace"));
  EXPECT_EQ(object_clonable(x), 0);
  // "classname" answers the name.
  EXPECT_EQ(object_method(x, gensym("classname")), gensym("ct_fields"));
  object_free(x);
  EXPECT_EQ(object_class(nullptr), nullptr);
  // A null object gives ps_ here but nullptr from object_class, so callers need a different check
  // for each.
  EXPECT_EQ(object_classname(nullptr), ps_);
  EXPECT_EQ(class_attr_get(c, gensym("ct_attr")), nullptr);
}

}  // namespace
