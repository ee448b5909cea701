// Typed object text made into objects through the object maker "#N".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_inlet.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

#include "obj/atom_internal.h"
#include "maker_internal.h"
#include "console_capture.h"

namespace {

// A probe that records what reaches it.
std::vector<std::string> g_log;

// The t_object has to stay the first member, because the tests cast between t_object and t_probe
// pointers.
struct t_probe {
  t_object ob;
  t_outlet *out;  // lets a probe drive an object as a patch cord would
};

// Null until the first probe is made. TearDown also compares against it to tell probes from the
// objects under test.
t_class *s_probe_class = nullptr;

void *probe_int(t_probe *, t_atom_long n) {
  g_log.push_back("int " + std::to_string(n));
  return nullptr;
}
void *probe_float(t_probe *, double f) {
  char b[64];
  std::snprintf(b, sizeof b, "float %g", f);
  g_log.push_back(b);
  return nullptr;
}
// Serves both list and anything, so the selector is logged first: a list of 3 and 4 reads "list 3
// 4". An atom that is not a long, float or symbol is logged as "?", and an atom's text is cut at
// 63 characters.
void *probe_anything(t_probe *, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string r = s->s_name;
  for (t_atom_long i = 0; i < argc; ++i) {
    char b[64];
    if (argv[i].a_type == A_LONG) std::snprintf(b, sizeof b, " %ld", static_cast<long>(argv[i].a_w.w_long));
    else if (argv[i].a_type == A_FLOAT) std::snprintf(b, sizeof b, " %g", static_cast<double>(argv[i].a_w.w_float));
    else if (argv[i].a_type == A_SYM) std::snprintf(b, sizeof b, " %s", argv[i].a_w.w_sym->s_name);
    else std::snprintf(b, sizeof b, " ?");
    r += b;
  }
  g_log.push_back(r);
  return nullptr;
}
void *probe_bang(t_probe *) {
  g_log.push_back("bang");
  return nullptr;
}

// Creates the class on first use and reuses it afterwards. The caller must put the returned probe
// in made_ or drivers_, or TearDown will not free it.
t_object *probe_new() {
  if (!s_probe_class) {
    s_probe_class = class_new("maker_probe", nullptr, nullptr, sizeof(t_probe), nullptr, 0, 0);
    class_addmethod(s_probe_class, reinterpret_cast<method>(probe_bang), "bang", 0);
    class_addmethod(s_probe_class, reinterpret_cast<method>(probe_int), "int", A_LONG, 0);
    class_addmethod(s_probe_class, reinterpret_cast<method>(probe_float), "float", A_FLOAT, 0);
    class_addmethod(s_probe_class, reinterpret_cast<method>(probe_anything), "list", A_GIMME, 0);
    class_addmethod(s_probe_class, reinterpret_cast<method>(probe_anything), "anything", A_GIMME, 0);
    class_register(gensym("nobox"), s_probe_class);
  }
  auto *p = static_cast<t_probe *>(object_alloc(s_probe_class));
  p->out = static_cast<t_outlet *>(outlet_new(p, nullptr));
  return &p->ob;
}

class Maker : public ::testing::Test {
 protected:
  // This runs before every test, so each of these set-up functions has to tolerate being called
  // again in the same process.
  void SetUp() override {
    // A weak reference alone does not pull a group out of the library: start each one here.
    objmaker_table_init();
    buses_init();
    operators_init();
    numbers_init();
    routing_init();
    lists_init();
    internals_init();
    g_log.clear();
  }
  void TearDown() override {
    // Senders before receivers: the drivers, the objects under test, then the probes.
    for (t_object *o : drivers_) object_free(o);
    // made_ keeps the order of creation, in which probes and tested objects are mixed, for example
    // "+ 5", its probe, "+", its probe. The probes are set aside here so that they go last.
    std::vector<t_object *> probes;
    for (t_object *o : made_) {
      if (object_class(o) == s_probe_class) probes.push_back(o);
      else object_free(o);
    }
    for (t_object *o : probes) object_free(o);
  }

  // The first atom becomes the selector sent to the maker and the rest its arguments: "+ 5" sends
  // the message + with the single argument 5. The reply is the new object, or null on failure, and
  // null never enters made_. The text may hold at most 64 atoms.
  t_object *make(const char *text) {
    t_atom av[64];
    t_atom_long ac = 0;
    EXPECT_EQ(text_toatoms_bounded(text, &ac, av, 64), 0);
    t_object *maker = gensym("#N")->s_thing;
    EXPECT_NE(maker, nullptr);
    if (!maker || ac < 1) return nullptr;
    auto *o = static_cast<t_object *>(typedmess(maker, atom_getsym(&av[0]), ac - 1, av + 1));
    if (o) made_.push_back(o);
    return o;
  }
  // Connects a new probe to one outlet, the leftmost by default. All probes write to the same log
  // without a tag, so a test cannot tell from the log which one heard a message.
  t_object *probe(t_object *x, t_atom_long outlet = 0) {
    t_object *p = probe_new();
    made_.push_back(p);
    EXPECT_EQ(outlet_add(static_cast<t_outlet *>(outlet_nth(x, outlet)), p), 0);
    return p;
  }
  std::vector<std::string> take() {
    std::vector<std::string> r = g_log;
    g_log.clear();
    return r;
  }
  std::vector<t_object *> made_;
  std::vector<t_object *> drivers_;
};

using V = std::vector<std::string>;

TEST_F(Maker, TypedOperatorHasItsShapeAndAdds) {
  t_object *x = make("+ 5");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 2);
  EXPECT_EQ(outlet_count(x), 1);
  probe(x);
  t_atom a;
  atom_setlong(&a, 3);
  typedmess(x, gensym("int"), 1, &a);
  EXPECT_EQ(take(), V{"int 8"});

  // A list through a patch cord is spread over the inlets: 4 to the right, then 3 computes.
  t_object *bare = make("+");
  ASSERT_NE(bare, nullptr);
  probe(bare);
  t_object *driver = probe_new();
  // Listed before the next ASSERT, so the driver is freed even if connecting it fails and the test
  // ends there.
  drivers_.push_back(driver);
  ASSERT_EQ(outlet_add(reinterpret_cast<t_probe *>(driver)->out, bare), 0);
  t_atom l[2];
  atom_setlong(&l[0], 3);
  atom_setlong(&l[1], 4);
  outlet_list(reinterpret_cast<t_probe *>(driver)->out, nullptr, 2, l);
  EXPECT_EQ(take(), V{"int 7"});
}

TEST_F(Maker, AliasesMakeTheSameClass) {
  struct Case {
    const char *a, *b;
  } cases[] = {
      {"i 3", "int 3"}, {"f 1.5", "float 1.5"}, {"t b b", "trigger b b"}, {"list 1 2", "pack 1 2"},
      {"s foo", "send foo"}, {"r foo", "receive foo"}, {"v foo", "value foo"}, {"sel 1", "select 1"},
      {"b 2", "bangbang 2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    t_object *x = make(c.a);
    t_object *y = make(c.b);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    // Compares the class pointers, so an alias that made a separate class with the same behaviour
    // would fail.
    EXPECT_EQ(object_class(x), object_class(y));
  }
  t_object *m = make("messfilt a b");
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(object_classname(m)->s_name, "route");
  // A receive without a name is accepted and has one inlet, unlike send, which is refused without
  // an argument in the next test.
  t_object *r = make("receive");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(inlet_count(r), 1);
}

TEST_F(Maker, FailuresPostAndMakeNothing) {
  struct Case {
    const char *text, *posted;
  } cases[] = {
      {"send", "missing arguments for message \"send\""},
      {"int foo", "bad arguments for message \"int\""},
      {"nosuchthing 1 2", "nosuchthing: No such object"},
      {"vtable foo", "table: No such object"},  // the old name of a class the loader finds
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // A new capture for each case keeps a message posted by an earlier case from satisfying a
    // later one.
    yoltest::ConsoleCapture cap;
    EXPECT_EQ(make(c.text), nullptr);
    EXPECT_TRUE(cap.contains(c.posted)) << cap.last();
  }
}

TEST_F(Maker, PlaceholderArgumentBecomesZero) {
  // An unexpanded "#1" where a long is declared is taken as 0.
  yoltest::ConsoleCapture cap;
  // Only the placeholder gets this treatment: an ordinary symbol in the same place, as in "int
  // foo", is refused with an error. The bang then shows the stored 0.
  t_object *x = make("int #1");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 0u);
  probe(x);
  typedmess(x, gensym("bang"), 0, nullptr);
  EXPECT_EQ(take(), V{"int 0"});
}

TEST_F(Maker, ChainOfTypedObjectsCarriesTheValue) {
  t_object *first = make("int");
  ASSERT_NE(first, nullptr);
  t_object *prev = first;
  // Each new adder is connected to the previous object's outlet, and prev moves along so that the
  // probe ends up on the last one. Ten additions turn 7 into 17, and the single log entry shows
  // that the value arrived once.
  for (int i = 0; i < 10; ++i) {
    t_object *p = make("+ 1");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(outlet_add(static_cast<t_outlet *>(outlet_nth(prev, 0)), p), 0);
    prev = p;
  }
  probe(prev);
  t_atom a;
  atom_setlong(&a, 7);
  typedmess(first, gensym("int"), 1, &a);
  EXPECT_EQ(take(), V{"int 17"});
}

}  // namespace
