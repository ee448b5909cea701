// Global symbols: reference before and after bind, class conflicts, holder lifetime, the empty name.
#include <gtest/gtest.h>

#include <vector>

#include "console_capture.h"
#include "yol/ext_class.h"
#include "yol/ext_globalsymbol.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"

namespace {

using yoltest::ConsoleCapture;

// Checks how a name ties a bound object to the clients that refer to it. Objects of the three test
// classes share one notify handler, which appends to g_heard, so the tests can see who was told
// what, and in which order. Binding and referencing may come in either order, but the classes must
// agree. Names outlive a test, so the tests use different ones and undo their binds and references
// before the fixture frees the objects.
struct Heard {
  t_object *receiver;
  t_symbol *msg;
  void *data;
};
std::vector<Heard> g_heard;

struct t_client {
  t_object ob;
};

// The data argument is the part that varies: for a binding message it is the object just bound.
t_ptr_int client_notify(t_client *x, t_symbol *, t_symbol *msg, void *, void *data) {
  g_heard.push_back({&x->ob, msg, data});
  return 0;
}

t_class *make_class(const char *name) {
  t_class *c = class_new(name, nullptr, nullptr, sizeof(t_client), nullptr, 0);
  // A_CANT marks a method that is called with C arguments and cannot be reached by a typed
  // message.
  class_addmethod(c, yol_method(client_notify), "notify", A_CANT, 0);
  return c;
}

class GlobalSymbol : public ::testing::Test {
 protected:
  void SetUp() override {
    globalsymbol_init();
    // Static locals, so each class is created once for the whole run while the fixture object
    // itself is new for each test.
    static t_class *transport = make_class("gs_transport");
    static t_class *other = make_class("gs_other");
    static t_class *client = make_class("gs_client");
    transport_ = transport;
    other_ = other;
    client_ = client;
    g_heard.clear();
  }
  // The fixture owns what it makes and frees it in TearDown, so tests must not free these objects
  // themselves.
  t_object *make(t_class *c) {
    auto *o = static_cast<t_object *>(object_alloc(c));
    made_.push_back(o);
    return o;
  }
  void TearDown() override {
    for (t_object *o : made_) object_free(o);
  }
  t_class *transport_, *other_, *client_;
  std::vector<t_object *> made_;
};

TEST_F(GlobalSymbol, ReferenceBeforeBindHearsTheBinding) {
  t_object *c = make(client_);
  t_object *t = make(transport_);
  // Null means only that nothing is bound yet; the reference still counts, and c hears of the bind
  // on the next line.
  EXPECT_EQ(globalsymbol_reference(c, "gs_one", "gs_transport"), nullptr);
  EXPECT_EQ(globalsymbol_bind(t, "gs_one"), 0);
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].receiver, c);
  EXPECT_EQ(g_heard[0].msg, gensym("globalsymbol_binding"));
  EXPECT_EQ(g_heard[0].data, t);

  globalsymbol_unbind(t, "gs_one");
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[1].msg, gensym("globalsymbol_unbinding"));
  // The reference remains: the holder lives on, empty, and a new binder is announced again.
  t_object *t2 = make(transport_);
  EXPECT_EQ(globalsymbol_bind(t2, "gs_one"), 0);
  EXPECT_EQ(g_heard.size(), 3u);
  globalsymbol_unbind(t2, "gs_one");
  globalsymbol_dereference(c, "gs_one", "gs_transport");
}

TEST_F(GlobalSymbol, BindBeforeReferenceAnswersTheBoundObject) {
  t_object *t = make(transport_);
  t_object *c = make(client_);
  EXPECT_EQ(globalsymbol_bind(t, "gs_two"), 0);
  EXPECT_TRUE(g_heard.empty());  // nobody listens yet
  EXPECT_EQ(globalsymbol_reference(c, "gs_two", "gs_transport"), t);
  // Sends a message of the caller's choice to the clients of the name; c is the only one here,
  // hence one entry.
  globalsymbol_notify(t, "gs_two", gensym("tempo"), t);
  ASSERT_EQ(g_heard.size(), 1u);
  EXPECT_EQ(g_heard[0].msg, gensym("tempo"));
  globalsymbol_dereference(c, "gs_two", "gs_transport");
  globalsymbol_unbind(t, "gs_two");
}

TEST_F(GlobalSymbol, ClassConflictsAreRefusedOnTheAskingObject) {
  ConsoleCapture cap;
  t_object *t = make(transport_);
  t_object *o = make(other_);
  t_object *c = make(client_);
  ASSERT_EQ(globalsymbol_bind(t, "gs_three"), 0);
  EXPECT_EQ(globalsymbol_bind(o, "gs_three"), -1);
  EXPECT_TRUE(cap.contains("gs_three: already bound to a gs_transport"));
  EXPECT_EQ(globalsymbol_reference(c, "gs_three", "gs_other"), nullptr);
  // One error comes from the refused bind and one from the reference that asks for the wrong
  // class.
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 2u);
  // A wrong class name on the way out changes nothing.
  globalsymbol_unbind(o, "gs_three");
  // The first binding has survived both refusals and the unbind by an object that never held the
  // name.
  EXPECT_EQ(globalsymbol_reference(c, "gs_three", "gs_transport"), t);
  globalsymbol_dereference(c, "gs_three", "gs_transport");
  globalsymbol_unbind(t, "gs_three");
}

TEST_F(GlobalSymbol, LastDereferenceFreesTheHolderAndTheNameIsFreeAgain) {
  t_object *c = make(client_);
  EXPECT_EQ(globalsymbol_reference(c, "gs_four", "gs_transport"), nullptr);
  globalsymbol_dereference(c, "gs_four", "gs_transport");
  // The holder is gone: the name may now be bound by another class.
  t_object *o = make(other_);
  EXPECT_EQ(globalsymbol_bind(o, "gs_four"), 0);
  // No reference is left at this point, so the unbind also clears the name for the other class
  // that binds it next.
  globalsymbol_unbind(o, "gs_four");
  t_object *t = make(transport_);
  EXPECT_EQ(globalsymbol_bind(t, "gs_four"), 0);
  globalsymbol_unbind(t, "gs_four");
}

TEST_F(GlobalSymbol, TheEmptyNameIsRefused) {
  ConsoleCapture cap;
  t_object *t = make(transport_);
  EXPECT_EQ(globalsymbol_bind(t, ""), -1);
  EXPECT_EQ(globalsymbol_reference(t, "", "gs_transport"), nullptr);
  globalsymbol_unbind(t, "");
  globalsymbol_dereference(t, "", "gs_transport");
  globalsymbol_notify(t, "", gensym("x"), nullptr);
  // Refusing this name is silent, unlike a class conflict, which posts an error.
  EXPECT_TRUE(cap.lines().empty());
}

}  // namespace
