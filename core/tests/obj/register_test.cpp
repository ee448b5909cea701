// Registered objects: shared names and their counts, refusals, unique names and their reuse,
// clients and notifications (self, clients, box), freeing, namespaces, and the notifications of
// hash tables and attribute changes.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "obj/class_internal.h"
#include "obj/obex_internal.h"
#include "obj/register_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"

namespace {

using yoltest::ConsoleCapture;

struct Heard {
  t_object *receiver;
  t_symbol *name;
  t_symbol *msg;
  void *sender;
  void *data;
};
std::vector<Heard> g_heard;
std::vector<std::string> g_freed;

struct t_thing {
  t_object ob;
  const char *label;
};

t_ptr_int thing_notify(t_thing *x, t_symbol *name, t_symbol *msg, void *sender, void *data) {
  g_heard.push_back({&x->ob, name, msg, sender, data});
  return 0;
}
void thing_free(t_thing *x) { g_freed.push_back(x->label ? x->label : "?"); }

struct Classes {
  t_class *a, *b, *box, *ui, *recordless, *mute, *quiet, *self;
};
const Classes &classes() {
  static const Classes k = [] {
    Classes c{};
    auto make = [](const char *name, t_atom_long flags) {
      t_class *made = class_new(name, nullptr, yol_method(thing_free), sizeof(t_thing), nullptr, 0);
      class_addmethod(made, yol_method(thing_notify), "notify", A_CANT, 0);
      made->c_flags |= flags;
      return made;
    };
    c.a = make("reg_a", 0);
    c.b = make("reg_b", 0);
    c.box = make("reg_boxed", CLASS_FLAG_BOX);
    c.ui = make("reg_ui", CLASS_FLAG_BOX | CLASS_FLAG_USER_INTERFACE);
    c.recordless = make("reg_recordless", 0);
    class_obexoffset_set(c.recordless, -1);
    c.mute = class_new("reg_mute", nullptr, yol_method(thing_free), sizeof(t_thing), nullptr, 0);
    c.quiet = class_new("reg_quiet", nullptr, nullptr, sizeof(t_thing), nullptr, 0);
    c.self = make("reg_self", 0);
    class_selfnotify_set(c.self);
    for (t_class *each : {c.a, c.b, c.box, c.ui, c.recordless, c.mute, c.quiet, c.self})
      class_register(CLASS_NOBOX, each);
    return c;
  }();
  return k;
}

t_object *make(t_class *c, const char *label) {
  t_thing *x = static_cast<t_thing *>(object_alloc(c));
  x->label = label;
  return &x->ob;
}

t_symbol *ns() { return gensym("regtest"); }
t_symbol *S(const char *s) { return gensym(s); }

class Register : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(register_init(), 0);
    classes();
    g_heard.clear();
    g_freed.clear();
  }
};

TEST_F(Register, SameClassSharesTheNameAndCountsReferences) {
  t_object *a = make(classes().a, "a");
  t_object *a2 = make(classes().a, "a2");
  t_object *client = make(classes().b, "client");
  EXPECT_EQ(object_register(ns(), S("shared"), a), a);
  EXPECT_EQ(object_register(ns(), S("shared"), a2), a);  // a2 is freed, a answered
  EXPECT_EQ(g_freed, std::vector<std::string>{"a2"});
  ASSERT_NE(reg_object_find(ns(), S("shared")), nullptr);
  EXPECT_EQ(reg_object_find(ns(), S("shared"))->refcount, 2);
  t_class *rc = object_class(reg_object_find(ns(), S("shared")));
  EXPECT_NE(class_attr_get(rc, S("refcount")), nullptr);
  EXPECT_EQ(object_attach(ns(), S("shared"), client), a);

  EXPECT_EQ(object_unregister(a), -1);  // another holder remains
  EXPECT_EQ(object_findregistered(ns(), S("shared")), a);
  EXPECT_TRUE(g_heard.empty());
  EXPECT_EQ(object_unregister(a), 0);
  EXPECT_EQ(object_findregistered(ns(), S("shared")), nullptr);
  ASSERT_FALSE(g_heard.empty());
  EXPECT_EQ(g_heard[0].receiver, client);
  EXPECT_EQ(g_heard[0].name, S("shared"));
  EXPECT_EQ(g_heard[0].msg, S("free"));
  EXPECT_EQ(g_heard[0].sender, a);
  EXPECT_EQ(object_obex_registered_get(a), 0);

  // The name is free again.
  t_object *c = make(classes().b, "c");
  EXPECT_EQ(object_register(ns(), S("shared"), c), c);
  for (t_object *o : {a, c, client}) object_free(o);
  EXPECT_EQ(object_findregistered(ns(), S("shared")), nullptr);
}

TEST_F(Register, FreeingASharedObjectDropsOneHolderAtATime) {
  t_object *a = make(classes().a, "a");
  t_object *client = make(classes().b, "client");
  object_register(ns(), S("held"), a);
  EXPECT_EQ(object_register(ns(), S("held"), make(classes().a, "second")), a);
  object_attach_byptr(client, a);
  g_freed.clear();

  object_free(a);  // one holder lets go: a survives
  EXPECT_TRUE(g_freed.empty());
  EXPECT_EQ(object_findregistered(ns(), S("held")), a);
  object_free(a);  // the last one: clients hear "free" before a goes
  EXPECT_EQ(g_freed, std::vector<std::string>{"a"});
  ASSERT_FALSE(g_heard.empty());
  EXPECT_EQ(g_heard[0].msg, S("free"));
  EXPECT_EQ(object_findregistered(ns(), S("held")), nullptr);
  object_free(client);
}

TEST_F(Register, RefusalsAndUnregisteringByTheEmptyName) {
  ConsoleCapture cap;
  t_object *a = make(classes().a, "a");
  object_register(ns(), S("taken"), a);
  // Another class under a taken name: freed, null answered.
  EXPECT_EQ(object_register(ns(), S("taken"), make(classes().b, "other")), nullptr);
  EXPECT_EQ(g_freed, std::vector<std::string>{"other"});
  // A second namespace for a registered object.
  EXPECT_EQ(object_register(S("regtest2"), S("taken"), a), nullptr);
  EXPECT_TRUE(
      cap.contains("object_register: object already registered in regtest, cannot reregister in regtest2"));
  EXPECT_EQ(object_findregistered(ns(), S("taken")), a);
  // The empty name unregisters and answers the object.
  EXPECT_EQ(object_register(ns(), S(""), a), a);
  EXPECT_EQ(object_findregistered(ns(), S("taken")), nullptr);
  EXPECT_EQ(object_findregistered(ns(), S("")), nullptr);
  EXPECT_EQ(object_register(ns(), S("x"), nullptr), nullptr);
  object_free(a);
}

TEST_F(Register, ReregisteringUnderAnotherNameMovesTheObject) {
  t_object *a = make(classes().a, "a");
  object_register(nullptr, S("first"), a);  // null namespace: "nobox"
  EXPECT_EQ(object_findregistered(S("nobox"), S("first")), a);
  EXPECT_EQ(object_register(nullptr, S("second"), a), a);
  EXPECT_EQ(object_findregistered(S("nobox"), S("first")), nullptr);
  EXPECT_EQ(object_findregistered(S("nobox"), S("second")), a);
  t_symbol *n = nullptr, *space = nullptr;
  EXPECT_EQ(object_findregisteredbyptr(&space, &n, a), 0);
  EXPECT_EQ(space, S("nobox"));
  EXPECT_EQ(n, S("second"));
  EXPECT_EQ(object_findregisteredbyptr(nullptr, &n, a), 0);
  EXPECT_EQ(object_findregisteredbyptr(&space, nullptr, a), -1);
  object_free(a);
  t_object *plain = make(classes().a, "plain");
  EXPECT_EQ(object_findregisteredbyptr(&space, &n, plain), -1);
  object_free(plain);
  EXPECT_EQ(object_findregistered(S("nobox"), S("second")), nullptr);
}

t_object *thing_newcopy(t_thing *x) { return make(object_class(x), "copy"); }

TEST_F(Register, AnObjectStillHeldUnderItsOldNameIsCopiedForTheNewOne) {
  static t_class *c = [] {
    t_class *k = class_new("reg_copyable", nullptr, yol_method(thing_free), sizeof(t_thing), nullptr, 0);
    class_addmethod(k, yol_method(thing_newcopy), "newcopy", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  t_object *a = make(c, "a");
  object_register(ns(), S("old"), a);
  object_register(ns(), S("old"), a);  // two holders
  t_object *copy = static_cast<t_object *>(object_register(ns(), S("new"), a));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, a);
  EXPECT_EQ(object_findregistered(ns(), S("old")), a);
  EXPECT_EQ(object_findregistered(ns(), S("new")), copy);
  EXPECT_EQ(reg_object_find(ns(), S("old"))->refcount, 1);
  object_free(a);
  object_free(copy);
  EXPECT_EQ(g_freed, (std::vector<std::string>{"a", "copy"}));
  EXPECT_EQ(object_findregistered(ns(), S("old")), nullptr);
  EXPECT_EQ(object_findregistered(ns(), S("new")), nullptr);
}

TEST_F(Register, ClientsHearEveryNotificationUntilTheyDetach) {
  t_object *a = make(classes().a, "a");
  t_object *c1 = make(classes().b, "c1");
  t_object *c2 = make(classes().b, "c2");
  t_object *mute = make(classes().mute, "mute");  // no notify method: skipped
  object_register(ns(), S("watched"), a);
  EXPECT_EQ(object_attach(ns(), S("watched"), c1), a);
  EXPECT_EQ(object_attach(ns(), S("watched"), c1), a);  // once only
  EXPECT_EQ(object_attach_byptr(c2, a), 0);
  EXPECT_EQ(object_attach_byptr(mute, a), 0);
  EXPECT_EQ(hashtab_getsize(reg_object_find(ns(), S("watched"))->clients), 3);

  int data = 0;
  for (const char *msg : {"modified", "attr_modified", "free"}) {
    g_heard.clear();
    EXPECT_EQ(object_notify(a, S(msg), &data), 0);
    ASSERT_EQ(g_heard.size(), 2u) << msg;
    for (const Heard &h : g_heard) {
      EXPECT_EQ(h.msg, S(msg));
      EXPECT_EQ(h.name, S("watched"));
      EXPECT_EQ(h.sender, a);
      EXPECT_EQ(h.data, &data);
    }
  }
  // The attribute-change step of calls by selector reaches the clients too.
  g_heard.clear();
  ASSERT_NE(g_obex_hooks.notify, nullptr);
  g_obex_hooks.notify(a, S("attr_modified"), &data);
  EXPECT_EQ(g_heard.size(), 2u);

  EXPECT_EQ(object_detach(ns(), S("watched"), c1), 0);
  EXPECT_EQ(object_detach_byptr(c2, a), 0);
  EXPECT_NE(object_obex_flags_get(a) & OBEX_FLAG_HASCLIENTS, 0);
  EXPECT_EQ(object_detach_byptr(mute, a), 0);
  EXPECT_EQ(object_obex_flags_get(a) & OBEX_FLAG_HASCLIENTS, 0);  // the last client went
  g_heard.clear();
  object_notify(a, S("modified"), nullptr);
  EXPECT_TRUE(g_heard.empty());
  for (t_object *o : {a, c1, c2, mute}) object_free(o);
}

TEST_F(Register, BadArgumentsOfAttachingAndNotifying) {
  ConsoleCapture cap;
  t_object *a = make(classes().a, "a");
  t_object *c = make(classes().b, "c");
  EXPECT_EQ(object_attach(ns(), S("nobody"), c), nullptr);
  EXPECT_EQ(object_detach(ns(), S("nobody"), c), -1);
  EXPECT_EQ(object_attach_byptr(c, a), -1);
  EXPECT_EQ(cap.last(), "object_attach_byptr: reg_a is not registered. trying to attach reg_b");
  EXPECT_EQ(object_detach_byptr(c, a), -1);
  object_register(ns(), S("lonely"), a);
  EXPECT_EQ(object_attach(ns(), S("lonely"), nullptr), nullptr);
  EXPECT_EQ(object_detach(ns(), S("lonely"), nullptr), -1);
  EXPECT_EQ(object_detach(ns(), S("lonely"), c), -1);  // no clients yet
  EXPECT_EQ(object_notify(nullptr, S("modified"), nullptr), -1);
  t_object bogus{};
  EXPECT_EQ(object_notify(&bogus, S("modified"), nullptr), -1);
  EXPECT_EQ(object_notify(c, S("modified"), nullptr), 0);  // no extension record
  object_free(a);
  object_free(c);
}

TEST_F(Register, AnObjectAttachedToItselfIsNotifiedDirectly) {
  t_object *a = make(classes().a, "a");
  object_register(ns(), S("self"), a);
  EXPECT_EQ(object_attach(ns(), S("self"), a), a);
  EXPECT_EQ(reg_object_find(ns(), S("self"))->clients, nullptr);  // not a client
  object_notify(a, S("modified"), nullptr);
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].receiver, a);
  EXPECT_EQ(g_heard[0].name, S("self"));
  EXPECT_EQ(g_heard[0].sender, a);
  EXPECT_EQ(object_detach(ns(), S("self"), a), 0);
  g_heard.clear();
  object_notify(a, S("modified"), nullptr);
  EXPECT_TRUE(g_heard.empty());
  // Self-notification of an unregistered object: no name.
  t_object *b = make(classes().a, "b");
  EXPECT_EQ(object_obex_autostimulate_set(b, 1), 0);
  object_notify(b, S("modified"), nullptr);
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].name, nullptr);
  object_free(a);
  object_free(b);
}

TEST_F(Register, InstancesOfASelfNotifyingClassHearThemselvesWithoutAnExtensionTable) {
  t_object *x = make(classes().self, "x");
  object_notify(x, S("modified"), x);
  EXPECT_EQ(object_obex_get(x), nullptr);
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].receiver, x);
  EXPECT_EQ(g_heard[0].name, nullptr);
  EXPECT_EQ(g_heard[0].msg, S("modified"));
  EXPECT_EQ(g_heard[0].sender, x);
  // Registered (so with a table) and also switched on for itself: heard once, under its name, and
  // a client hears it too.
  g_heard.clear();
  object_register(ns(), S("selfish"), x);
  object_obex_autostimulate_set(x, 1);
  t_object *client = make(classes().b, "client");
  object_attach(ns(), S("selfish"), client);
  object_notify(x, S("modified"), nullptr);
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].receiver, x);
  EXPECT_EQ(g_heard[0].name, S("selfish"));
  EXPECT_EQ(g_heard[1].receiver, client);
  object_detach(ns(), S("selfish"), client);
  // With its table, the object's own switch decides: detached from itself it hears nothing, and
  // switched on again it hears itself.
  g_heard.clear();
  object_detach(ns(), S("selfish"), x);
  object_notify(x, S("modified"), nullptr);
  EXPECT_TRUE(g_heard.empty());
  object_obex_autostimulate_set(x, 1);
  object_notify(x, S("modified"), nullptr);
  EXPECT_EQ(g_heard.size(), 1u);
  object_obex_autostimulate_set(x, 0);
  object_notify(x, S("modified"), nullptr);
  EXPECT_EQ(g_heard.size(), 1u);
  object_free(client);
  object_free(x);
}

TEST_F(Register, BoxesHearTheNotificationsOfTheirObjects) {
  t_object *box = make(classes().a, "box");
  object_obex_autostimulate_set(box, 1);
  t_object *inbox = make(classes().box, "inbox");
  t_object *ui = make(classes().ui, "ui");
  for (t_object *o : {inbox, ui}) object_obex_store(o, S("#B"), box);
  object_notify(inbox, S("modified"), nullptr);
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].receiver, box);
  EXPECT_EQ(g_heard[0].sender, box);
  g_heard.clear();
  object_notify(ui, S("modified"), nullptr);  // user-interface objects are their own box
  EXPECT_TRUE(g_heard.empty());
  for (t_object *o : {inbox, ui, box}) object_free(o);
}

TEST_F(Register, UniqueNames) {
  struct Case {
    const char *text;
    t_atom_long unique;
  } cases[] = {{"u123456789", 1}, {"u12345678", 0},  {"u1234567890", 0},
               {"x123456789", 0}, {"u12345678a", 0}, {"u", 0}};
  for (const Case &c : cases) EXPECT_EQ(symbol_is_unique(S(c.text)), c.unique) << c.text;
  EXPECT_EQ(symbol_is_unique(nullptr), 0);
  t_symbol *u1 = symbol_unique();
  t_symbol *u2 = symbol_unique();
  EXPECT_NE(u1, u2);
  EXPECT_EQ(symbol_is_unique(u1), 1);

  // A null name registers under a new unique name.
  t_object *a = make(classes().a, "a");
  object_register(ns(), nullptr, a);
  t_symbol *n = nullptr;
  ASSERT_EQ(object_findregisteredbyptr(nullptr, &n, a), 0);
  EXPECT_EQ(symbol_is_unique(n), 1);
  object_free(a);
}

TEST_F(Register, FreedUniqueNamesAreReusedOnceMoreThanTenThousandWait) {
  symbol_unique_poolclear();
  std::vector<t_symbol *> freed;
  for (int i = 0; i <= REG_UNIQUE_POOL_KEEP; ++i) {
    t_object *a = make(classes().a, "u");
    object_register(ns(), nullptr, a);
    t_symbol *n = nullptr;
    object_findregisteredbyptr(nullptr, &n, a);
    freed.push_back(n);
    object_free(a);
  }
  EXPECT_EQ(symbol_unique_poolsize(), REG_UNIQUE_POOL_KEEP + 1);
  EXPECT_EQ(symbol_unique(), freed.front());
  EXPECT_EQ(symbol_unique_poolsize(), REG_UNIQUE_POOL_KEEP);
  EXPECT_NE(symbol_unique(), freed[1]);  // no longer more than 10000 waiting: a new name
  symbol_unique_poolclear();
}

TEST_F(Register, RegisterUniqueFindsTheNextFreeBracketedName) {
  t_object *a = make(classes().a, "a"), *b = make(classes().a, "b"), *c = make(classes().a, "c");
  EXPECT_EQ(object_register_unique(ns(), S("ru"), a), S("ru"));
  EXPECT_EQ(object_register_unique(ns(), S("ru"), b), S("ru[1]"));
  EXPECT_EQ(object_register_unique(ns(), S("ru[1]"), c), S("ru[2]"));
  EXPECT_EQ(object_findregistered(ns(), S("ru[2]")), c);
  EXPECT_EQ(object_register_unique(ns(), nullptr, c), nullptr);
  for (t_object *o : {a, b, c}) object_free(o);
}

TEST_F(Register, ObjectsWithoutAnExtensionRecordLoseTheirNameWhenFreed) {
  t_object *x = make(classes().recordless, "x");
  EXPECT_EQ(object_register(ns(), S("bare"), x), x);  // the debug printer tells of the missing record
  t_symbol *n = nullptr;
  EXPECT_EQ(object_findregisteredbyptr(nullptr, &n, x), 0);
  object_free(x);
  EXPECT_EQ(object_findregistered(ns(), S("bare")), nullptr);
  t_object *y = make(classes().a, "y");
  EXPECT_EQ(object_register(ns(), S("bare"), y), y);
  object_free(y);
}

TEST_F(Register, HashTablesAnnounceTheirChangesToClients) {
  t_hashtab *t = hashtab_new(0);
  t_object *c = make(classes().b, "c");
  object_attach_byptr_register(c, t, nullptr);
  hashtab_store(t, S("k"), nullptr);
  hashtab_chuckkey(t, S("k"));
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].msg, S("hashtab_entry_new"));
  EXPECT_EQ(g_heard[0].data, S("k"));
  EXPECT_EQ(g_heard[0].sender, t);
  EXPECT_EQ(g_heard[1].msg, S("hashtab_entry_free"));
  object_free(t);
  EXPECT_EQ(g_heard.back().msg, S("free"));
  object_free(c);
}

TEST_F(Register, DeletingANamespaceTellsClientsAndForgetsNames) {
  t_symbol *space = S("regtest_gone");
  t_object *a = make(classes().a, "a");
  t_object *c = make(classes().b, "c");
  object_register(space, S("n"), a);
  object_attach_byptr(c, a);
  ASSERT_NE(reg_object_namespace_lookup(space), nullptr);
  EXPECT_EQ(reg_object_namespace_delete(space), 0);
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].msg, S("free"));
  EXPECT_EQ(reg_object_namespace_lookup(space), nullptr);
  t_symbol *n = nullptr;
  EXPECT_EQ(object_findregisteredbyptr(nullptr, &n, a), -1);
  EXPECT_EQ(reg_object_namespace_delete(space), -1);
  EXPECT_EQ(reg_object_namespace_chuck(space), -1);
  EXPECT_EQ(reg_object_namespace_fromsym(S("")), nullptr);

  // Chucking keeps the registrations; the objects' records then name nothing.
  t_object *b = make(classes().a, "b");
  object_register(space, S("m"), b);
  t_reg_object *reg = reg_object_find(space, S("m"));
  EXPECT_EQ(reg_object_namespace_chuck(space), 0);
  EXPECT_EQ(reg_object_namespace_lookup(space), nullptr);
  EXPECT_EQ(object_unregister(b), 0);
  EXPECT_EQ(object_findregisteredbyptr(nullptr, &n, b), -1);
  object_free(reg);
  object_free(b);
  g_freed.clear();
  object_free(a);  // freed at once: no registration holds it
  EXPECT_EQ(g_freed, std::vector<std::string>{"a"});
  object_free(c);
}

TEST_F(Register, HoldersOnSeveralThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 500; ++i) {
        t_object *o = make(classes().quiet, "t");
        t_object *held = static_cast<t_object *>(object_register(ns(), S("contended"), o));
        ASSERT_NE(held, nullptr);
        object_free(held);
      }
    });
  for (std::thread &th : threads) th.join();
  EXPECT_EQ(object_findregistered(ns(), S("contended")), nullptr);
}

}  // namespace
