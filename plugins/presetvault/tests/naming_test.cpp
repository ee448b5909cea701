// The parameter naming code, against stand-in storages that record what the bubbling sends them:
// the chains, the names of patcher levels (subpatchers and owners of several patchers), who decides
// whether an announcement goes on, the depth the chains reach, derivative names, suffixes,
// interpolation modes, exclusion tables and the object helpers.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "console_capture.h"
#include "harness/patcher_harness.h"
#include "pattr_common.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_obj.h"
#include "yol/ext_register.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_script.h"

namespace {

// ---- Stand-ins ------------------------------------------------------------------------------------

// One announcement as a storage received it.
struct Call {
  std::string storage;
  std::vector<void *> patchers;
  std::vector<std::string> names;
  // The number of chain entries, and the flag the bubbling passes with them: 0 for the first
  // storage told in a patcher, 1 for a later one in the same patcher.
  t_atom_long count, found;
};
// Global because the class methods that fill and read them are plain functions; SetUp empties both
// before each test.
std::vector<Call> g_calls;
std::map<std::string, t_atom_long> g_answers;  // by storage name; 1 when absent

// "pattrstorage NAME": records every "pattr_new" and answers as g_answers says.
struct Spy {
  t_object ob;
  void *obex;
  t_symbol *name;
  // The patcher the box was made in, borrowed and not freed here.
  t_object *patcher;
};
t_class *s_spy;

t_class *s_client;

Spy *spy_make(t_class *c, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<Spy *>(object_alloc(c));
  x->name = argc > 0 ? atom_getsym(argv) : gensym("");
  // The symbol #P points to the patcher under construction only while the box is being made, so it
  // is read now and kept.
  x->patcher = gensym("#P")->s_thing;
  return x;
}
void *spy_new(t_symbol *, t_atom_long argc, t_atom *argv) { return spy_make(s_spy, argc, argv); }
void *client_new(t_symbol *, t_atom_long argc, t_atom *argv) { return spy_make(s_client, argc, argv); }
t_ptr_int spy_pattr_new(Spy *x, void **patchers, t_symbol **names, t_atom_long n, t_atom_long found) {
  Call c{x->name->s_name, {}, {}, n, found};
  for (t_atom_long i = 0; i < n; ++i) {
    c.patchers.push_back(patchers[i]);
    // A null name gets a visible text, since a std::string cannot be made from a null pointer.
    c.names.push_back(names[i] ? names[i]->s_name : "(null)");
  }
  g_calls.push_back(c);
  auto it = g_answers.find(x->name->s_name);
  // Without an entry the answer is 1, which lets the announcement go on. A 0 ends it only when it
  // comes from the first storage told in a patcher.
  return it == g_answers.end() ? 1 : it->second;
}
t_object *spy_getp(Spy *x) { return x->patcher; }
t_symbol *spy_getn(Spy *x) { return x->name; }

// "pclient NAME" (client_new): a client that answers "getp" and "getn".

// "owner": holds three patchers, answers their holding patcher, their index and each of them.
struct Owner {
  // First member, so that a pointer to the object and a pointer to the Owner are the same address.
  t_object ob;
  t_object *parent;
  // Owned: made in owner_new and freed in owner_free, unlike the parent.
  t_object *instances[3];
};
t_class *s_owner;

t_object *new_patcher() {
  t_dictionary *d = dictionary_new();
  t_atom a;
  atom_setobj(&a, d);
  auto *p = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
  // The dictionary only serves the constructor and is freed here; the patcher belongs to the
  // caller.
  object_free(d);
  return p;
}
void *owner_new(t_symbol *, t_atom_long, t_atom *) {
  // Making patchers inside a constructor can change #P and #B. Both are saved here and put back
  // after the loop, so that whatever is made next still finds the outer patcher and box.
  t_object *outer = gensym("#P")->s_thing, *b = gensym("#B")->s_thing;
  auto *x = static_cast<Owner *>(object_alloc(s_owner));
  x->parent = outer;
  for (t_object *&p : x->instances) {
    p = new_patcher();
    // Ties the patcher to this object, which is how one gets from a patcher to its owner and can
    // ask for the holding patcher and the index.
    jpatcher_setassoc(p, &x->ob);
  }
  gensym("#P")->s_thing = outer;
  gensym("#B")->s_thing = b;
  return x;
}
void owner_free(Owner *x) {
  for (t_object *p : x->instances) object_free(p);
}
void *owner_parentpatcher(Owner *x) { return x->parent; }
t_ptr_int owner_getindex(Owner *x, t_object *patcher) {
  for (t_ptr_int i = 0; i < 3; ++i)
    if (x->instances[i] == patcher) return i;
  // A patcher that is not held here gives 0, the same as the first one.
  return 0;
}
void *owner_subpatcher(Owner *x, t_atom_long *index, void *) {
  // Null for an index outside 0 to 2, so a caller can count up from 0 until it gets null.
  return index && *index >= 0 && *index < 3 ? x->instances[*index] : nullptr;
}

void register_standins() {
  // The classes outlive a test suite, so they are registered once per process.
  if (s_spy) return;
  s_spy = class_new("pattrstorage", yol_method(spy_new), nullptr, sizeof(Spy), nullptr, A_GIMME, 0);
  class_obexoffset_set(s_spy, offsetof(Spy, obex));
  class_addmethod(s_spy, yol_method(spy_pattr_new), "pattr_new", A_CANT, 0);
  class_addmethod(s_spy, yol_method(spy_getp), "getp", A_CANT, 0);
  class_addmethod(s_spy, yol_method(spy_getn), "getn", A_CANT, 0);
  class_register(CLASS_BOX, s_spy);
  s_client = class_new("pclient", yol_method(client_new), nullptr, sizeof(Spy), nullptr, A_GIMME, 0);
  class_obexoffset_set(s_client, offsetof(Spy, obex));
  class_addmethod(s_client, yol_method(spy_getp), "getp", A_CANT, 0);
  class_addmethod(s_client, yol_method(spy_getn), "getn", A_CANT, 0);
  class_addmethod(s_client, yol_method(method_true), "ispattr", A_CANT, 0);
  // Deliberately answers with method_false: ObjectHelpers checks that such a method counts as not
  // there, while "ispattr" with method_true counts as present.
  class_addmethod(s_client, yol_method(method_false), "isautopattr", A_CANT, 0);
  class_register(CLASS_BOX, s_client);
  s_owner =
      class_new("owner", yol_method(owner_new), yol_method(owner_free), sizeof(Owner), nullptr, A_GIMME, 0);
  class_addmethod(s_owner, yol_method(owner_parentpatcher), "parentpatcher", A_CANT, 0);
  class_addmethod(s_owner, yol_method(owner_getindex), "getindex", A_CANT, 0);
  class_addmethod(s_owner, yol_method(owner_subpatcher), "subpatcher", A_CANT, 0);
  class_register(CLASS_BOX, s_owner);
}

class Naming : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The harness comes first, since classes can only be registered once it runs.
    patcherharness::start(false);
    register_standins();
    pattr_common_init();
  }
  void SetUp() override {
    g_calls.clear();
    g_answers.clear();
    // A fresh top patcher for each test, so no storage of an earlier test can hear an
    // announcement.
    top_ = new_patcher();
  }
  void TearDown() override { object_free(top_); }

  // A box made from its text in the patcher (in front of the others: first in box order); its
  // object.
  static t_object *add(t_object *p, const std::string &text, t_object **box = nullptr) {
    char buf[512];
    // The text goes into the quoted @text value, cut to what fits the buffer. Below, the result is
    // passed as an argument to "%s", so a percent sign in it is not read as a format.
    std::snprintf(buf, sizeof buf, "@yolclass newobj @text \"%s\" @patching_rect 10 10 80 22", text.c_str());
    t_object *b = newobject_sprintf(p, "%s", buf);
    if (box) *box = b;
    return b ? jbox_get_object(b) : nullptr;
  }
  // The calls in order as "storage count found", for example "m1 2 0".
  static std::vector<std::string> who() {
    std::vector<std::string> v;
    for (const Call &c : g_calls)
      v.push_back(c.storage + " " + std::to_string(c.count) + " " + std::to_string(c.found));
    return v;
  }
  // The chain's last entry above a top-level patcher: this symbol's address among the patchers,
  // and the symbol itself among the names.
  static void *top_marker() { return gensym("<<top>>"); }

  t_object *top_ = nullptr;
  yoltest::ConsoleCapture console;
};

TEST_F(Naming, AClientInATopLevelPatcherGivesATwoEntryChain) {
  add(top_, "pattrstorage s");
  t_object *c = add(top_, "pclient c");
  pattr_common_bubble(c, nullptr);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].count, 2);
  EXPECT_EQ(g_calls[0].patchers, (std::vector<void *>{top_, top_marker()}));
  EXPECT_EQ(g_calls[0].names, (std::vector<std::string>{"c", "<<top>>"}));
}

TEST_F(Naming, SubpatcherLevelsAreNamedAndTheirBoxesGivenTheName) {
  add(top_, "pattrstorage s");
  t_object *named = nullptr, *mixer = nullptr, *plain = nullptr;
  t_object *in_named = add(top_, "p voice", &named);
  t_object *in_mixer = add(top_, "p mixer", &mixer);
  t_object *in_plain = add(top_, "p", &plain);
  // A scripting name wins over the box's argument: the level is called v1, not voice. Without one
  // the argument is used, and without an argument "patcher".
  jbox_set_varname(named, gensym("v1"));
  for (t_object *sub : {in_named, in_mixer, in_plain}) pattr_common_bubble(add(sub, "pclient c"), nullptr);
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].names, (std::vector<std::string>{"c", "v1", "<<top>>"}));
  EXPECT_EQ(g_calls[1].names, (std::vector<std::string>{"c", "mixer", "<<top>>"}));
  EXPECT_EQ(g_calls[2].names, (std::vector<std::string>{"c", "patcher", "<<top>>"}));
  // Bubbling also writes the name it found into a box that had none, so later announcements find
  // it there.
  EXPECT_EQ(jbox_get_varname(mixer), gensym("mixer"));
  EXPECT_EQ(jbox_get_varname(plain), gensym("patcher"));
  EXPECT_EQ(pattr_common_patchername(nullptr, top_, 0), gensym("<<top>>"));
}

TEST_F(Naming, APatcherOfAnOwnerIsNamedByTheOwnersBoxOrItsTitle) {
  t_object *ownerbox = nullptr;
  auto *owner = reinterpret_cast<Owner *>(add(top_, "owner", &ownerbox));
  ASSERT_NE(owner, nullptr);
  // No scripting name: the first patcher's title without its suffix, always with the index.
  EXPECT_EQ(pattr_common_patchername(nullptr, owner->instances[0], 0), gensym("poly~.0"));
  // Only the first patcher gets a title, yet the name of the third is built from it: "voice.ylt"
  // loses its suffix and gains the index, giving voice.2.
  jpatcher_set_title(owner->instances[0], gensym("voice.ylt"));
  EXPECT_EQ(pattr_common_patchername(nullptr, owner->instances[2], 0), gensym("voice.2"));
  EXPECT_EQ(pattr_common_jbox_get_varname(ownerbox), nullptr) << "only with the create flag";
  // With the create flag the box receives "voice" without an index, while this call still returns
  // the adorned voice.0.
  EXPECT_EQ(pattr_common_patchername(nullptr, owner->instances[0], 1), gensym("voice.0"));
  EXPECT_EQ(jbox_get_varname(ownerbox), gensym("voice"));
  // A scripting name: itself for index 0, adorned otherwise.
  EXPECT_EQ(pattr_common_patchername(nullptr, owner->instances[0], 0), gensym("voice"));
  EXPECT_EQ(pattr_common_patchername(nullptr, owner->instances[1], 0), gensym("voice.1"));
}

TEST_F(Naming, TheFirstStorageOfEachPatcherDecides) {
  // Boxes made last come first.
  add(top_, "pattrstorage t2");
  add(top_, "pattrstorage t1");
  // The client sits one level down, so storages in mid get a chain of 2 entries and those in the
  // top patcher one of 3.
  t_object *mid = add(top_, "p mid");
  t_object *c = add(mid, "pclient c");
  add(mid, "pattrstorage m2");
  t_object *m1 = add(mid, "pattrstorage m1");
  struct Case {
    std::map<std::string, t_atom_long> answers;
    std::vector<std::string> told;
  } cases[] = {
      {{}, {"m1 2 0", "m2 2 1", "t1 3 0", "t2 3 1"}},
      {{{"m1", 0}, {"t1", 1}}, {"m1 2 0"}},                     // the first refuses: it ends there
      {{{"m2", 0}}, {"m1 2 0", "m2 2 1", "t1 3 0", "t2 3 1"}},  // a second one cannot stop it
      {{{"t1", 0}}, {"m1 2 0", "m2 2 1", "t1 3 0"}},            // the next patcher's first can
      {{{"m2", 0}, {"t2", 0}}, {"m1 2 0", "m2 2 1", "t1 3 0", "t2 3 1"}},
  };
  for (const Case &k : cases) {
    g_calls.clear();
    g_answers = k.answers;
    pattr_common_bubble(c, nullptr);
    EXPECT_EQ(who(), k.told);
  }
  // A storage announcing itself is not told of itself.
  g_calls.clear();
  // The last case left m2 answering 0. With m1 skipped, m2 is the first storage told in mid, and
  // that answer would end the announcement before t1 and t2.
  g_answers.clear();
  pattr_common_bubble(m1, nullptr);
  EXPECT_EQ(who(), (std::vector<std::string>{"m2 2 0", "t1 3 0", "t2 3 1"}));
}

// 300 patchers down, the chains fill their 256 entries: the storages of the patcher 254 levels up
// hear of the client with the count 256, those above hear nothing.
TEST_F(Naming, AClientNestedDeeperThanTheChainsIsAnnouncedAsFarAsTheyReach) {
  t_object *level = top_;
  // A storage in level i gets a chain of 300 - i + 2 entries: 256 for "deep" in level 46, while
  // "over" in level 45 would need 257 and the top patcher 302.
  for (int i = 1; i <= 300; ++i) {
    level = add(level, "p l");
    ASSERT_NE(level, nullptr);
    if (i == 45) add(level, "pattrstorage over");
    if (i == 46) add(level, "pattrstorage deep");
  }
  add(top_, "pattrstorage top");
  pattr_common_bubble(add(level, "pclient c"), nullptr);
  ASSERT_EQ(who(), (std::vector<std::string>{"deep 256 0"}));
  EXPECT_EQ(g_calls[0].names.front(), "c");
  EXPECT_EQ(g_calls[0].names.back(), "l");
  // The patchers run one level ahead of the names: entry 254 is level 46, where "deep" sits, and
  // entry 255 is its parent, level 45.
  EXPECT_EQ(g_calls[0].patchers.back(),
            jpatcher_get_parentpatcher(static_cast<t_object *>(g_calls[0].patchers[254])));
}

TEST_F(Naming, DerivativesSuffixesAndModes) {
  struct Pair {
    const char *a, *b;
    t_atom_long derivative;
  } pairs[] = {{"level", "level[2]", 1}, {"level[2]", "level", 1}, {"level[1]", "level[3]", 1},
               {"level", "levels", 0},   {"levels", "level", 0},   {"gain", "gain", 1},
               {"gain", "gaim", 0},      {"level[", "levelx", 0}};
  // Names are derivatives when they are equal once a closing bracketed number is dropped, so
  // level[1] and level[3] match. The lone bracket in "level[" is no such number.
  for (const Pair &p : pairs)
    EXPECT_EQ(pattr_common_derivative_name(gensym(p.a), gensym(p.b)), p.derivative) << p.a << " " << p.b;

  struct Strip {
    const char *text, *stripped;
  } strips[] = {{"voice.pat", "voice"}, {"voice.PAT", "voice.PAT"}, {"voice.pax", "voice.pax"},
                {"a.b.ylt", "a.b"},     {"voice", "voice"},         {"x.java", "x"}};
  for (const Strip &s : strips) {
    char buf[64];
    // The suffix is stripped in place, so each text is copied into a writable buffer first. Only
    // the last suffix goes, only a known one, and only in lower case.
    std::snprintf(buf, sizeof buf, "%s", s.text);
    pattr_stripsuffix(buf);
    EXPECT_STREQ(buf, s.stripped) << s.text;
  }
  char suffix[8];
  pattr_suffix("voice.help", suffix, sizeof suffix);
  EXPECT_STREQ(suffix, ".help");
  // The same buffer again: a name without a suffix must overwrite the earlier ".help" with an
  // empty text.
  pattr_suffix("voice", suffix, sizeof suffix);
  EXPECT_STREQ(suffix, "");

  // Unknown input falls back instead of failing: a name that is no mode gives 1, and a number
  // outside the modes gives "linear".
  EXPECT_EQ(pattr_common_sym2interp(gensym("cubic")), 1);
  EXPECT_EQ(pattr_common_sym2interp(gensym("off")), 0);
  EXPECT_EQ(pattr_common_sym2interp(gensym("table")), 6);
  EXPECT_EQ(pattr_common_interp2sym(9), gensym("linear"));
  EXPECT_EQ(pattr_common_interp2sym(-1), gensym("linear"));
  EXPECT_EQ(pattr_common_interp2sym(4), gensym("pow"));

  t_symbol *name = gensym("voice");
  // The symbol is replaced through the pointer; a null symbol stays null instead of becoming a
  // name made of the index alone.
  pattr_common_adorn_name(&name, 3);
  EXPECT_EQ(name, gensym("voice.3"));
  t_symbol *none = nullptr;
  pattr_common_adorn_name(&none, 3);
  EXPECT_EQ(none, nullptr);
}

TEST_F(Naming, ExclusionTablesCarryThePatchersWholeAddress) {
  char expected[64];
  // Prints the pointer at its full width, so two patchers whose addresses differ only in the upper
  // half get different tables.
  std::snprintf(expected, sizeof expected, "__exclude_%" PRIXPTR, reinterpret_cast<uintptr_t>(top_));
  t_symbol *table = pattr_common_exclude_tablename(top_);
  EXPECT_STREQ(table->s_name, expected);

  t_object *owner = add(top_, "pattrstorage o"), *other = add(top_, "pattrstorage p");
  // Excluding a name does not create the table. The same call succeeds once a table is registered
  // under this name.
  EXPECT_EQ(pattr_common_exclude(table, gensym("gain"), owner), -1) << "no table yet";
  EXPECT_EQ(pattr_common_include(table, gensym("gain"), owner), -1);
  t_hashtab *h = hashtab_new(0);
  object_register(CLASS_NOBOX, table, h);
  EXPECT_EQ(pattr_common_exclude(table, gensym("gain"), owner), 0);
  EXPECT_EQ(pattr_common_exclude(table, gensym("free"), nullptr), 0);
  EXPECT_EQ(pattr_common_isexcluded(table, gensym("gain")), owner);
  // A name excluded without an owner reads as null, just like one that is not excluded. Its entry
  // shows only in that "include" can remove it, and anyone may do so.
  EXPECT_EQ(pattr_common_isexcluded(table, gensym("free")), nullptr);
  EXPECT_EQ(pattr_common_include(table, gensym("gain"), other), -1) << "another owns it";
  EXPECT_EQ(pattr_common_include(table, gensym("gain"), owner), 0);
  EXPECT_EQ(pattr_common_include(table, gensym("free"), other), 0) << "no owner";
  EXPECT_EQ(pattr_common_include(table, gensym("gain"), owner), -1) << "gone";
  // Leaves an entry in the table, so that the cleanup meets a value that it must not free; the
  // owner's class is read afterwards to show that it is still there.
  pattr_common_exclude(table, gensym("kept"), owner);
  pattr_common_quittask_exclude(top_);
  EXPECT_EQ(object_findregistered(CLASS_NOBOX, table), nullptr);
  EXPECT_EQ(object_classname(owner), gensym("pattrstorage")) << "values are not freed";
}

TEST_F(Naming, ObjectHelpers) {
  t_object *client = add(top_, "pclient c");
  EXPECT_NE(pattr_common_validate_method(client, gensym("ispattr")), nullptr);
  EXPECT_EQ(pattr_common_validate_method(client, gensym("isautopattr")), nullptr)
      << "the always-false method";
  EXPECT_EQ(pattr_common_validate_method(client, gensym("nothing")), nullptr);

  // Attaching to an object that is not registered registers it first.
  t_atom name;
  atom_setsym(&name, gensym("x"));
  // Made directly, not through a patcher, so nothing has registered it yet. The test has to free
  // it itself.
  auto *loose = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("pclient"), 1, &name));
  ASSERT_NE(loose, nullptr);
  t_symbol *ns = nullptr, *s = nullptr;
  // A nonzero result means that the object was not found in the registry; after the attach the
  // same lookup gives 0.
  EXPECT_NE(object_findregisteredbyptr(&ns, &s, loose), 0);
  EXPECT_EQ(pattr_common_attach_byptr(client, loose), 0);
  EXPECT_EQ(object_findregisteredbyptr(&ns, &s, loose), 0);
  EXPECT_EQ(ns, gensym("box"));
  // The client stops listening before the object goes, so it gets no notification from the free.
  object_detach_byptr(client, loose);
  object_free(loose);

  t_object *a = nullptr, *b = nullptr;
  add(top_, "t b", &a);
  add(top_, "print", &b);
  t_atom av[4];
  // The arguments of "connect" are the source box, its outlet, the destination box and its inlet.
  atom_setobj(av, a);
  atom_setlong(av + 1, 0);
  atom_setobj(av + 2, b);
  atom_setlong(av + 3, 0);
  typedmess(top_, gensym("connect"), 4, av);
  // Shows that the line was really made; without this the check after the disconnection would pass
  // even if nothing had been connected.
  ASSERT_NE(jpatcher_get_firstline(top_), nullptr);
  pattr_common_disconnect_box(top_, a, 0, b, 0);
  EXPECT_EQ(jpatcher_get_firstline(top_), nullptr);
}

}  // namespace
