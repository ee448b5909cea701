// Inlets and proxy inlets: the order of an object's inlets, what each kind of inlet does with each
// message, the connection check, source records, freeing, the extension table held by the first
// inlet, and which proxy a thread is delivering through (nested, across threads, and unwound).
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "heap_layout.h"
#include "obj/class_internal.h"
#include "obj/inlet_internal.h"
#include "obj/obex_internal.h"
#include "obj/outlet_internal.h"
#include "obj/sysmem_internal.h"
#include "sched/abort_internal.h"
#include "test_atoms.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_inlet.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

using yoltest::F;
using yoltest::L;
using yoltest::S;

namespace {

struct Owner {
  t_object ob;
  t_atom_long where;   // the proxies' location
  t_inlet *reenter;    // int 1 arriving sends int 2 here
  t_outlet *reout;     // or through this outlet
  t_object *drop;      // int 3 arriving frees this (the proxy it came through) and makes remade
  t_object *remade;
  int throw_at;        // the int method unwinds at this value (0: never)
  t_inlet *retarget;   // int 4 arriving points this inlet at the owner itself
  t_outlet *cut_from;  // int 5 arriving removes the cord from this outlet to cut_to
  t_object *cut_to;
};

std::vector<std::string> g_log;

void note(Owner *x, const std::string &what) {
  g_log.push_back(what + " @" + std::to_string(proxy_getinlet(&x->ob)) + " w" + std::to_string(x->where));
}

std::string atoms_text(t_atom_long argc, const t_atom *argv) {
  std::string t;
  for (t_atom_long i = 0; i < argc; ++i) {
    t += " ";
    if (argv[i].a_type == A_LONG) t += std::to_string(argv[i].a_w.w_long);
    else if (argv[i].a_type == A_SYM) t += argv[i].a_w.w_sym->s_name;
    else t += std::to_string(argv[i].a_w.w_float);
  }
  return t;
}

void *own_bang(Owner *x) {
  note(x, "bang");
  return nullptr;
}
void *own_int(Owner *x, t_atom_long n) {
  if (x->throw_at == n) throw yol::t_sysabort{nullptr};
  note(x, "int " + std::to_string(n));
  if (n == 3 && x->drop) {
    object_free(x->drop);
    x->drop = nullptr;
    x->remade = static_cast<t_object *>(proxy_new(x, 2, &x->where));
    note(x, "remade");
  }
  if (n == 4 && x->retarget) {
    inlet_to(x->retarget, x);
    note(x, "retargeted");
  }
  if (n == 5 && x->cut_from) {
    outlet_rm(x->cut_from, x->cut_to);
    note(x, "cut");
  }
  if (n == 1 && (x->reenter || x->reout)) {
    if (x->reenter) inlet_int(x->reenter, 2);
    else outlet_int(x->reout, 2);
    note(x, "after");
  }
  return nullptr;
}
void *own_float(Owner *x, double f) {
  note(x, "float " + std::to_string(f));
  return nullptr;
}
void *own_in1(Owner *x, t_atom_long n) {
  note(x, "in1 " + std::to_string(n));
  return nullptr;
}
void *own_in2(Owner *x, t_atom_long n) {
  note(x, "in2 " + std::to_string(n));
  return nullptr;
}
void *own_ft1(Owner *x, double f) {
  note(x, "ft1 " + std::to_string(f));
  return nullptr;
}
void *own_list(Owner *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  note(x, std::string("list ") + s->s_name + atoms_text(argc, argv));
  return nullptr;
}
void *own_gimme(Owner *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  note(x, std::string("gimme ") + s->s_name + atoms_text(argc, argv));
  return nullptr;
}
void *own_fixfix(Owner *x, t_atom_long a, t_atom_long b) {
  note(x, "fixfix " + std::to_string(a) + " " + std::to_string(b));
  return nullptr;
}
void *own_mapped(Owner *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  note(x, std::string("mapped ") + s->s_name + atoms_text(argc, argv));
  return nullptr;
}

// Owners with every method, and owners with none (for the "doesn't understand" reports).
t_class *owner_class(bool methods) {
  static t_class *full = nullptr;
  static t_class *bare = nullptr;
  t_class *&c = methods ? full : bare;
  if (c) return c;
  c = class_new(methods ? "inltest_owner" : "inltest_bare", nullptr, nullptr, sizeof(Owner), nullptr, 0);
  if (methods) {
    class_addmethod(c, yol_method(own_bang), "bang", 0);
    class_addmethod(c, yol_method(own_int), "int", A_LONG, 0);
    class_addmethod(c, yol_method(own_float), "float", A_FLOAT, 0);
    class_addmethod(c, yol_method(own_in1), "in1", A_LONG, 0);
    class_addmethod(c, yol_method(own_in2), "in2", A_LONG, 0);
    class_addmethod(c, yol_method(own_ft1), "ft1", A_FLOAT, 0);
    class_addmethod(c, yol_method(own_list), "list", A_GIMME, 0);
    class_addmethod(c, yol_method(own_gimme), "set", A_GIMME, 0);
    class_addmethod(c, yol_method(own_gimme), "anything", A_GIMME, 0);
    class_addmethod(c, yol_method(own_fixfix), "fixfix", A_LONG, A_LONG, 0);
    class_addmethod(c, yol_method(own_mapped), "mapped", A_CANT, 0);
  }
  class_register(CLASS_NOBOX, c);
  return c;
}

struct Fixture : ::testing::Test {
  void SetUp() override { g_log.clear(); }
  void TearDown() override {
    for (Owner *x : owners_) object_free(x);
    for (t_object *p : proxies_) object_free(p);
  }
  // Proxies are freed after their owners here, as an owner's free function would free them first.
  Owner *owner(bool methods = true) {
    Owner *x = static_cast<Owner *>(object_alloc(owner_class(methods)));
    owners_.push_back(x);
    return x;
  }
  t_object *proxy(Owner *x, t_atom_long n, t_atom_long *where) {
    t_object *p = static_cast<t_object *>(proxy_new(x, n, where));
    proxies_.insert(proxies_.begin(), p);
    return p;
  }
  t_inlet *nth(Owner *x, t_atom_long n) { return static_cast<t_inlet *>(inlet_nth(&x->ob, n)); }

  std::vector<Owner *> owners_;
  std::vector<t_object *> proxies_;
};

using Inlets = Fixture;
using Proxies = Fixture;

// Sends through outlets, made in the outlet pool (whose sends keep a delivery through a proxy in the
// pool's proxy words, so that nothing of the proxy is read) and on the heap (whose sends keep the
// proxy itself).
class ThroughOutlets : public Fixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    pool_was_ = outletpool_setenabled(GetParam() ? 1 : 0);
  }
  void TearDown() override {
    Fixture::TearDown();
    outletpool_setenabled(pool_was_);
  }

 private:
  t_atom_long pool_was_ = 0;
};
INSTANTIATE_TEST_SUITE_P(PoolAndHeap, ThroughOutlets, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &made) { return made.param ? "pool" : "heap"; });

TEST_F(Inlets, MadeRightToLeftAndAppendedAtTheEnd) {
  Owner *x = owner();
  EXPECT_EQ(inlet_count(&x->ob), 1);
  void *in2 = intin(x, 2);
  void *in1 = intin(x, 1);
  void *last = inlet_append(&x->ob, x, ps_float, gensym("ft1"));
  EXPECT_EQ(inlet_count(&x->ob), 4);
  EXPECT_EQ(inlet_nth(&x->ob, 0), x);
  EXPECT_EQ(inlet_nth(&x->ob, 1), in1);
  EXPECT_EQ(inlet_nth(&x->ob, 2), in2);
  EXPECT_EQ(inlet_nth(&x->ob, 3), last);
  EXPECT_EQ(inlet_nth(&x->ob, 4), nullptr);
  EXPECT_EQ(inlet_nth(&x->ob, -1), nullptr);
  EXPECT_EQ(inlet_owner(static_cast<t_inlet *>(in1)), &x->ob);

  // An object of a class with no leftmost inlet counts only its inlets.
  t_class *c = class_new("inltest_noinlet", nullptr, nullptr, sizeof(Owner), nullptr, 0);
  class_register(CLASS_NOBOX, c);
  c->c_noinlet = 1;
  Owner *y = static_cast<Owner *>(object_alloc(c));
  owners_.push_back(y);
  EXPECT_EQ(inlet_count(&y->ob), 0);
  inlet_new(y, nullptr);
  EXPECT_EQ(inlet_count(&y->ob), 1);
}

TEST_F(Inlets, RefusedOwnersAndNumbersOutOfRange) {
  yoltest::ConsoleCapture cap;
  Owner *x = owner();
  EXPECT_EQ(intin(x, 0), nullptr);
  EXPECT_EQ(floatin(x, 10), nullptr);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR),
            (std::vector<std::string>{"\xE2\x80\xA2 external object error:", "inlet 0 out of range",
                                      "\xE2\x80\xA2 external object error:", "inlet 10 out of range"}));
  EXPECT_EQ(inlet_count(&x->ob), 1);

  // An owner with the short header has no place for inlets.
  t_outlet *tiny = c_outlet_new(nullptr, nullptr);
  cap.clear();
  EXPECT_EQ(inlet_new(tiny, nullptr), nullptr);
  EXPECT_EQ(proxy_new(tiny, 1, nullptr), nullptr);
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 2u);
  object_free(tiny);

  // An inlet without owner is linked nowhere and frees quietly.
  cap.clear();
  t_inlet *loose = c_inlet_new(nullptr, x, nullptr, nullptr);
  ASSERT_NE(loose, nullptr);
  object_free(loose);
  EXPECT_EQ(cap.count(), 0u);
}

// What each kind of inlet does with each message.
TEST_F(Inlets, MessagesByAcceptedSelector) {
  Owner *x = owner();
  t_inlet *all = static_cast<t_inlet *>(inlet_new(x, nullptr));
  t_inlet *set = static_cast<t_inlet *>(inlet_new(x, "set"));
  t_inlet *lst = static_cast<t_inlet *>(inlet_new(x, "list"));
  t_inlet *fix = static_cast<t_inlet *>(inlet_new(x, "fixfix"));
  t_inlet *ft = static_cast<t_inlet *>(floatin(x, 1));
  t_inlet *in = static_cast<t_inlet *>(intin(x, 1));
  t_atom ab[2] = {L(1), S("b")};
  t_atom fixfix[2] = {L(3), L(4)};

  // "int 7" and the like are sent as inlet_int, inlet_float and inlet_bang calls (as an outlet calls
  // them); the others as typed messages with the atoms 1 b (fixfix: 3 4).
  struct Case {
    t_inlet *inlet;
    std::string message;
    std::string delivered;  // log line, or ""
    std::string error;      // error line, or ""
  };
  const Case cases[] = {
      {in, "int 7", "in1 7 @0 w0", ""},
      {in, "float -2.7", "in1 -2 @0 w0", ""},
      {in, "float 3e12", "in1 2147483647 @0 w0", ""},
      {ft, "int 7", "ft1 7.000000 @0 w0", ""},
      {ft, "float 0.5", "ft1 0.500000 @0 w0", ""},
      {in, "bang", "", "inlet: bang: wrong message int"},
      {ft, "bang", "", "inlet: bang: wrong message float"},
      {set, "int 1", "", "inlet: int: wrong message or type set"},
      {set, "float 1", "", "inlet: float: wrong message or type set"},
      {in, "fixfix", "", "inlet: fixfix: wrong message or type int"},
      {in, "list", "", "inlet: list: wrong message or type"},
      {in, "set", "", "inlet: wrong message or type"},
      {set, "set", "gimme set 1 b @0 w0", ""},
      {lst, "list", "list list 1 b @0 w0", ""},
      {fix, "fixfix", "fixfix 3 4 @0 w0", ""},
      {all, "bang", "bang @0 w0", ""},
      {all, "int 7", "int 7 @0 w0", ""},
      {all, "float 0.5", "float 0.500000 @0 w0", ""},
      {all, "fixfix", "fixfix 3 4 @0 w0", ""},
      {all, "list", "list list 1 b @0 w0", ""},
      {all, "set", "gimme set 1 b @0 w0", ""},
      {all, "other", "gimme other 1 b @0 w0", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message + " into inlet " + (c.inlet->i_sym ? c.inlet->i_sym->s_name : "(all)"));
    g_log.clear();
    yoltest::ConsoleCapture cap;
    const std::string &m = c.message;
    if (m == "bang") inlet_bang(c.inlet);
    else if (m == "int 7") inlet_int(c.inlet, 7);
    else if (m == "int 1") inlet_int(c.inlet, 1);
    else if (m == "float -2.7") inlet_float(c.inlet, -2.7);
    else if (m == "float 3e12") inlet_float(c.inlet, 3e12);
    else if (m == "float 0.5") inlet_float(c.inlet, 0.5);
    else if (m == "float 1") inlet_float(c.inlet, 1.0);
    else if (m == "fixfix") typedmess(reinterpret_cast<t_object *>(c.inlet), gensym("fixfix"), 2, fixfix);
    else typedmess(reinterpret_cast<t_object *>(c.inlet), gensym(m.c_str()), 2, ab);
    EXPECT_EQ(g_log, c.delivered.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.delivered});
    EXPECT_EQ(cap.texts(POST_KIND_ERROR), c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
    if (!c.error.empty()) {
      ASSERT_EQ(cap.lines().size(), 1u);
      EXPECT_EQ(cap.lines()[0].object, &x->ob);  // reported against the owner
    }
  }

  // An inlet that delivers nowhere does nothing; one whose target lacks the method reports it.
  g_log.clear();
  yoltest::ConsoleCapture cap;
  inlet_to(all, nullptr);
  inlet_int(all, 1);
  EXPECT_EQ(cap.count(), 0u);
  Owner *bare = owner(false);
  inlet_to(all, bare);
  inlet_int(all, 1);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"doesn't understand \"int\""});
  cap.clear();
  EXPECT_NE(inlet_new(bare, "in1"), nullptr);  // the method is looked up when the inlet is made
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"doesn't understand \"in1\""});
  EXPECT_TRUE(g_log.empty());
}

TEST_F(Inlets, ConnectionCheck) {
  Owner *x = owner();
  struct Case {
    const char *accepted;  // null: everything
    const char *type;
    t_atom_long answer;
  };
  const Case cases[] = {
      {nullptr, "bang", 0}, {"int", "int", 0},   {"int", "float", 0}, {"float", "int", 0},
      {"int", "list", 0},   {"float", "list", 0}, {"int", "bang", 1},  {"set", "list", 1},
      {"list", "int", 1},   {"set", "set", 0},    {"bang", "int", 1},
  };
  for (const Case &c : cases) {
    t_inlet *in = c_inlet_new(&x->ob, x, c.accepted ? gensym(c.accepted) : nullptr, nullptr);
    EXPECT_EQ(inlet_checkin(in, gensym(c.type)), c.answer) << (c.accepted ? c.accepted : "(all)") << " <- " << c.type;
  }
  // Outlets ask through "checkin": a bang outlet into an int inlet is refused and reported.
  Owner *src = owner();
  t_outlet *bang = static_cast<t_outlet *>(bangout(src));
  t_outlet *ints = static_cast<t_outlet *>(intout(src));
  t_object *in1 = static_cast<t_object *>(intin(x, 1));
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(outlet_add(bang, in1), 1);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"can't connect (inltest_owner) to (inltest_owner)",
                                                   "(doesn't match \"bang\")"}));
  ASSERT_EQ(outlet_add(ints, in1), 0);
  outlet_int(ints, 5);
  EXPECT_EQ(g_log, std::vector<std::string>{"in1 5 @0 w0"});
}

TEST_F(Inlets, SourceRecordsFollowConnections) {
  Owner *src = owner();
  Owner *x = owner();
  t_outlet *a = static_cast<t_outlet *>(intout(src));
  t_outlet *b = static_cast<t_outlet *>(intout(src));
  t_inlet *in = static_cast<t_inlet *>(intin(x, 1));
  ASSERT_EQ(outlet_add(a, reinterpret_cast<t_object *>(in)), 0);
  ASSERT_EQ(outlet_add(b, reinterpret_cast<t_object *>(in)), 0);
  ASSERT_NE(in->i_sources, nullptr);
  EXPECT_EQ(reinterpret_cast<t_outlet *>(in->i_sources->d_fn), b);  // newest first
  EXPECT_EQ(in->i_sources->d_x, b->o_dll);                         // the outlet's connection node
  EXPECT_EQ(reinterpret_cast<t_outlet *>(in->i_sources->d_next->d_fn), a);

  yoltest::ConsoleCapture cap;
  // A second connection from the same outlet is recorded once more, with an internal error.
  ASSERT_EQ(outlet_add(a, reinterpret_cast<t_object *>(in)), 0);
  EXPECT_TRUE(cap.contains("inlet_notify: already in table"));
  outlet_rm(a, reinterpret_cast<t_object *>(in));
  outlet_rm(a, reinterpret_cast<t_object *>(in));
  ASSERT_NE(in->i_sources, nullptr);
  EXPECT_EQ(reinterpret_cast<t_outlet *>(in->i_sources->d_fn), b);
  EXPECT_EQ(in->i_sources->d_next, nullptr);

  // Only outlets can be sources; a disconnection the inlet never saw lists its sources.
  cap.clear();
  inlet_notify(in, reinterpret_cast<t_outlet *>(x), nullptr, 1);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"inlet: can only be connected to outlets"});
  cap.clear();
  inlet_notify(in, a, nullptr, 0);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"disconnect: not in inlet", "inlet: inltest_owner"}));
  EXPECT_EQ(cap.lines()[0].kind, POST_KIND_BUG);
}

// An object's inlets, proxies, connection nodes and source records (and its outlets when made on
// the heap) are carved apart from the objects, so that objects made one after another, each with
// its records, lie next to each other: no record lies among them.
TEST_P(ThroughOutlets, ObjectsLieApartFromTheRecordsMadeWithThem) {
  constexpr int kObjects = 40;
  std::vector<Owner *> made;
  std::vector<const void *> records;
  t_outlet *last = nullptr;
  for (int i = 0; i < kObjects; ++i) {
    Owner *x = owner();
    t_inlet *in = static_cast<t_inlet *>(intin(x, 1));
    t_object *p = proxy(x, 2, &x->where);
    if (last) {
      ASSERT_EQ(outlet_add(last, reinterpret_cast<t_object *>(in)), 0);
    }
    last = static_cast<t_outlet *>(intout(x));
    made.push_back(x);
    records.insert(records.end(), {in, p, nth(x, 2)});
    if (i) records.insert(records.end(), {in->i_sources, made[i - 1]->ob.o_outlet->o_dll});
    if (!GetParam()) records.push_back(last);
  }
  for (const void *r : records) {
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(sysmem_isrecord(r));
  }
  for (Owner *x : made) EXPECT_FALSE(sysmem_isrecord(x));
  EXPECT_EQ(yoltest::records_among(std::vector<const void *>(made.begin(), made.end()), records),
            std::vector<const void *>{});
  EXPECT_EQ(sysmem_isrecord(last) != 0, !GetParam());  // an outlet of the pool lies in the pool
}

TEST_F(Inlets, FreeingDisconnectsAndUnlinks) {
  Owner *src = owner();
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  Owner *x = static_cast<Owner *>(object_alloc(owner_class(true)));
  t_inlet *in2 = static_cast<t_inlet *>(intin(x, 2));
  t_inlet *in1 = static_cast<t_inlet *>(intin(x, 1));
  ASSERT_EQ(outlet_add(out, reinterpret_cast<t_object *>(in1)), 0);
  ASSERT_EQ(outlet_add(out, reinterpret_cast<t_object *>(in2)), 0);

  yoltest::ConsoleCapture cap;
  object_free(in1);  // freed on its own: unlinked, its connection gone
  EXPECT_EQ(inlet_count(&x->ob), 2);
  EXPECT_EQ(inlet_nth(&x->ob, 1), in2);
  EXPECT_EQ(outlet_get(out), in2);
  object_free(x);  // the owner with a connection still into its inlet
  EXPECT_EQ(outlet_get(out), nullptr);
  outlet_int(out, 1);  // reaches nothing
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(cap.count(), 0u);

  // An inlet missing from its owner's list is reported.
  Owner *y = owner();
  t_inlet *lost = static_cast<t_inlet *>(inlet_new(y, nullptr));
  y->ob.o_inlet = nullptr;
  object_free(lost);
  EXPECT_EQ(cap.texts(POST_KIND_BUG), std::vector<std::string>{"inlet: inltest_owner: didn't find it"});
}

TEST_F(Inlets, ChainRecordsTheSourceInlet) {
  Owner *x = owner();
  t_outlet *out = static_cast<t_outlet *>(outlet_new(x, nullptr));
  t_inlet *fwd = static_cast<t_inlet *>(inlet4(x, out, nullptr, nullptr));
  inlet_chain(fwd);
  EXPECT_EQ(out->o_srcinlet, fwd);
  // The inlet forwards whatever arrives into the outlet.
  Owner *r = owner();
  ASSERT_EQ(outlet_add(out, &r->ob), 0);
  inlet_int(fwd, 9);
  EXPECT_EQ(g_log, std::vector<std::string>{"int 9 @0 w0"});

  yoltest::ConsoleCapture cap;
  inlet_chain(static_cast<t_inlet *>(intin(x, 1)));  // delivers to its owner, not an outlet
  EXPECT_EQ(cap.count(POST_KIND_BUG), 1u);
}

TEST_F(Inlets, ExtensionTableStaysWithTheFirstInlet) {
  Owner *x = owner();
  ASSERT_EQ(class_obexoffset_get(owner_class(true)), 0);
  t_hashtab *t = object_obex_enforce(x);
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(obex_container_is(x->ob.o_inlet));
  // The placeholder is no inlet: the object still has its own input.
  EXPECT_EQ(inlet_count(&x->ob), 1);
  EXPECT_EQ(inlet_nth(&x->ob, 1), nullptr);

  t_inlet *in2 = static_cast<t_inlet *>(intin(x, 2));
  EXPECT_EQ(x->ob.o_inlet, in2);  // the placeholder is gone
  EXPECT_EQ(in2->i_obex, t);
  EXPECT_EQ(object_obex_get(x), t);
  t_inlet *in1 = static_cast<t_inlet *>(intin(x, 1));
  EXPECT_EQ(in1->i_obex, t);
  EXPECT_EQ(in2->i_obex, nullptr);
  EXPECT_EQ(object_obex_get(x), t);
  EXPECT_EQ(inlet_count(&x->ob), 3);
  object_free(in1);  // the next inlet keeps the table
  EXPECT_EQ(object_obex_get(x), t);

  // Appending behind a placeholder takes its table too.
  Owner *y = owner();
  t_hashtab *u = object_obex_enforce(y);
  t_inlet *a = static_cast<t_inlet *>(inlet_append(&y->ob, y, nullptr, nullptr));
  EXPECT_EQ(y->ob.o_inlet, a);
  EXPECT_EQ(object_obex_get(y), u);
  // Both owners are freed with their tables by the fixture (the leak check sees the rest).
}

TEST_P(ThroughOutlets, AnOutletKeepsItsDeliveryThroughAnInletUntilTheTargetChanges) {
  // An outlet with one connection keeps the call it comes down to; the sends after the first use it.
  Owner *src = owner();
  Owner *x = owner();
  Owner *y = owner();
  Owner *z = owner();
  y->where = 7;
  intin(x, 1);
  t_object *p = static_cast<t_object *>(proxy_new(z, 2, &z->where));
  t_outlet *io = static_cast<t_outlet *>(intout(src));
  t_outlet *bo = static_cast<t_outlet *>(bangout(src));
  ASSERT_EQ(outlet_add(io, reinterpret_cast<t_object *>(nth(x, 1))), 0);
  ASSERT_EQ(outlet_add(bo, reinterpret_cast<t_object *>(nth(z, 1))), 0);
  for (int i = 0; i < 2; ++i) {
    outlet_int(io, 3);
    outlet_bang(bo);
  }
  inlet_to(nth(x, 1), y);
  outlet_int(io, 4);
  outlet_float(io, 5.5);  // not the outlet's own type: through the inlet's float method
  EXPECT_EQ(g_log, (std::vector<std::string>{"in1 3 @0 w0", "bang @2 w2", "in1 3 @0 w0", "bang @2 w2",
                                             "in1 4 @0 w7", "in1 5 @0 w7"}));
  EXPECT_EQ(z->where, 0);
  g_log.clear();
  object_free(p);  // the inlet is left delivering nowhere
  outlet_bang(bo);
  outlet_bang(bo);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(Proxies, TellWhichInletAMessageCameIn) {
  Owner *x = owner();
  proxy(x, 2, &x->where);
  proxy(x, 1, &x->where);
  t_atom ab[2] = {L(1), S("b")};
  inlet_int(nth(x, 2), 5);
  inlet_bang(nth(x, 1));
  inlet_float(nth(x, 2), 0.5);
  typedmess(reinterpret_cast<t_object *>(nth(x, 1)), ps_list, 2, ab);
  typedmess(reinterpret_cast<t_object *>(nth(x, 2)), gensym("set"), 2, ab);
  typedmess(&x->ob, gensym("set"), 2, ab);  // the leftmost input
  EXPECT_EQ(g_log, (std::vector<std::string>{"int 5 @2 w2", "bang @1 w1", "float 0.500000 @2 w2",
                                             "list list 1 b @1 w1", "gimme set 1 b @2 w2", "gimme set 1 b @0 w0"}));
  EXPECT_EQ(proxy_getinlet(&x->ob), 0);
  EXPECT_EQ(x->where, 0);

  // Mapped: every other message goes to one method, as (selector, count, atoms).
  g_log.clear();
  object_method(proxies_.front(), gensym("anythingmap"), gensym("mapped"));
  typedmess(reinterpret_cast<t_object *>(nth(x, 1)), gensym("foo"), 2, ab);
  EXPECT_EQ(g_log, std::vector<std::string>{"mapped foo 1 b @1 w1"});

  // Found by name.
  using GetinletFn = t_atom_long (*)(t_object *);
  EXPECT_EQ(reinterpret_cast<GetinletFn>(gensym("__proxy_getinlet__")->s_thing), &proxy_getinlet);
}

TEST_F(Proxies, NestedDeliveryAnswersTheInnerProxyThenTheOuter) {
  Owner *x = owner();
  proxy(x, 2, &x->where);
  proxy(x, 1, &x->where);
  x->reenter = nth(x, 2);
  inlet_int(nth(x, 1), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"int 1 @1 w1", "int 2 @2 w2", "after @1 w1"}));
  EXPECT_EQ(x->where, 0);
}

TEST_P(ThroughOutlets, SendsThroughOutletsAnswerAsDirectDeliveriesDo) {
  // The first send of each outlet walks its connection, the second takes what the outlet kept.
  Owner *src = owner();
  Owner *x = owner();
  proxy(x, 2, &x->where);
  proxy(x, 1, &x->where);
  t_outlet *io = static_cast<t_outlet *>(intout(src));
  t_outlet *bo = static_cast<t_outlet *>(bangout(src));
  t_outlet *fo = static_cast<t_outlet *>(floatout(src));
  x->reout = static_cast<t_outlet *>(intout(x));
  ASSERT_EQ(outlet_add(io, reinterpret_cast<t_object *>(nth(x, 1))), 0);
  ASSERT_EQ(outlet_add(bo, reinterpret_cast<t_object *>(nth(x, 2))), 0);
  ASSERT_EQ(outlet_add(fo, reinterpret_cast<t_object *>(nth(x, 1))), 0);
  ASSERT_EQ(outlet_add(x->reout, reinterpret_cast<t_object *>(nth(x, 2))), 0);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    g_log.clear();
    outlet_int(io, 1);  // the owner sends to itself through its other proxy
    outlet_bang(bo);
    outlet_float(fo, 0.5);
    EXPECT_EQ(g_log, (std::vector<std::string>{"int 1 @1 w1", "int 2 @2 w2", "after @1 w1", "bang @2 w2",
                                               "float 0.500000 @1 w1"}));
    EXPECT_EQ(x->where, 0);
    EXPECT_EQ(proxy_getinlet(&x->ob), 0);
  }

  // Unwound from inside the owner through a kept delivery: the location and the record go back.
  x->where = 42;
  x->throw_at = 6;
  EXPECT_THROW(outlet_int(io, 6), yol::t_sysabort);
  EXPECT_EQ(x->where, 42);
  EXPECT_EQ(proxy_getinlet(&x->ob), 0);

  // An owner without the method is told of by the proxy on every send.
  Owner *bare = owner(false);
  proxy(bare, 1, nullptr);
  t_outlet *bare_out = static_cast<t_outlet *>(intout(src));
  ASSERT_EQ(outlet_add(bare_out, reinterpret_cast<t_object *>(nth(bare, 1))), 0);
  yoltest::ConsoleCapture cap;
  outlet_int(bare_out, 1);
  outlet_int(bare_out, 1);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), (std::vector<std::string>{"inltest_bare doesn't understand \"int\"",
                                                                  "inltest_bare doesn't understand \"int\""}));
  for (t_outlet *o : {io, bo, fo, bare_out, x->reout})
    while (o->o_dll) outlet_rm(o, static_cast<t_object *>(o->o_dll->d_x));
}

TEST_F(Proxies, AnInletPointedElsewhereDuringADeliveryNoLongerAnswers) {
  // The delivery still goes on through the proxy, but no inlet of the owner delivers to it now.
  Owner *x = owner();
  t_object *p = proxy(x, 2, &x->where);
  t_inlet *in = nth(x, 1);
  x->retarget = in;
  inlet_int(in, 4);
  EXPECT_EQ(g_log, (std::vector<std::string>{"int 4 @2 w2", "retargeted @0 w2"}));
  EXPECT_EQ(x->where, 0);
  inlet_to(in, p);  // pointed back: the proxy parted from its owner and delivers nothing
  g_log.clear();
  inlet_int(in, 5);
  EXPECT_TRUE(g_log.empty());
}

TEST_P(ThroughOutlets, WhatTheOwnerChangesDuringAKeptDeliveryThroughItsProxy) {
  // The outlet keeps the delivery (the first send walks); the owner then points its inlet elsewhere
  // or removes the cord the message came through. The delivery goes on; what it set is put back,
  // and the next send takes the new way.
  const struct {
    const char *name;
    t_atom_long n;
    std::vector<std::string> seen;
  } cases[] = {{"retargeted", 4, {"int 7 @1 w1", "int 4 @1 w1", "retargeted @0 w1", "int 9 @0 w0"}},
               {"cord removed", 5, {"int 7 @1 w1", "int 5 @1 w1", "cut @1 w1"}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    g_log.clear();
    Owner *src = owner();
    Owner *x = owner();
    proxy(x, 1, &x->where);
    t_inlet *in = nth(x, 1);
    t_outlet *out = static_cast<t_outlet *>(intout(src));
    ASSERT_EQ(outlet_add(out, reinterpret_cast<t_object *>(in)), 0);
    x->retarget = in;
    x->cut_from = out;
    x->cut_to = reinterpret_cast<t_object *>(in);
    outlet_int(out, 7);
    outlet_int(out, c.n);
    EXPECT_EQ(x->where, 0);
    EXPECT_EQ(proxy_getinlet(&x->ob), 0);
    outlet_int(out, 9);
    EXPECT_EQ(g_log, c.seen);
    while (out->o_dll) outlet_rm(out, static_cast<t_object *>(out->o_dll->d_x));
  }
}

TEST_F(Proxies, OnceItsInletPointsElsewhereItDeliversNothingAndOutlivesItsOwner) {
  // The fixture frees the owners first, then the proxies: a proxy still holding its freed owner
  // would read it.
  Owner *x = owner();
  Owner *other = owner();
  proxy(x, 3, &x->where);                   // inlet 1
  t_object *q = proxy(x, 2, &x->where);     // inlet 1, kept's now 2
  t_object *p = proxy(x, 1, &x->where);     // inlet 1, q's 2, kept's 3
  t_inlet *in = nth(x, 1);
  inlet_to(nth(x, 2), q);  // the same target again: q stays
  const struct {
    const char *name;
    void *target;
    const char *through_in;  // what a message into the inlet comes out as afterwards
  } cases[] = {{"nowhere", nullptr, nullptr},
               {"another object", other, "int 9 @0 w0"},
               {"another proxy", q, "int 9 @2 w2"}};
  t_atom nine = L(9);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    inlet_to(in, p);
    inlet_to(in, c.target);
    g_log.clear();
    typedmess(p, ps_int, 1, &nine);
    EXPECT_TRUE(g_log.empty());
    inlet_int(in, 9);
    EXPECT_EQ(g_log, c.through_in ? std::vector<std::string>{c.through_in} : std::vector<std::string>{});
  }
  g_log.clear();
  inlet_int(nth(x, 2), 8);
  inlet_int(nth(x, 3), 7);
  EXPECT_EQ(g_log, (std::vector<std::string>{"int 8 @2 w2", "int 7 @3 w3"}));
}

TEST_F(Proxies, AnInletFreedWhileAnotherOfTheOwnersDeliversToTheProxyLeavesItWithItsOwner) {
  // Each case points an inlet at the owner's proxy and frees it; the owner's own inlet still
  // delivers through the proxy. The fixture frees the owner before the proxy: a proxy that did not
  // part from it when the last inlet of the owner went would read the freed owner.
  Owner *x = owner();
  Owner *other = owner();
  t_object *p = proxy(x, 1, &x->where);
  const struct {
    const char *name;
    void (*point_and_free)(Owner *x, Owner *other, t_object *p);
  } cases[] = {
      {"an inlet of another object",
       [](Owner *, Owner *o, t_object *q) {
         auto *in = static_cast<t_inlet *>(inlet_new(o, nullptr));
         inlet_to(in, q);
         object_free(in);
       }},
      {"another object with such an inlet",
       [](Owner *, Owner *, t_object *q) {
         auto *y = static_cast<Owner *>(object_alloc(owner_class(true)));
         inlet_to(static_cast<t_inlet *>(inlet_new(y, nullptr)), q);
         object_free(y);
       }},
      {"a second inlet of the owner",
       [](Owner *o, Owner *, t_object *q) {
         auto *in = static_cast<t_inlet *>(inlet_new(o, nullptr));  // now inlet 1, the proxy's 2
         inlet_to(in, q);
         object_free(in);
       }},
  };
  t_atom nine = L(9);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    c.point_and_free(x, other, p);
    g_log.clear();
    inlet_int(nth(x, 1), 9);
    typedmess(p, ps_int, 1, &nine);
    EXPECT_EQ(g_log, (std::vector<std::string>{"int 9 @1 w1", "int 9 @1 w1"}));
  }
}

TEST_P(ThroughOutlets, AProxyFreedFirstLeavesNoInletDeliveringToIt) {
  // Inlets that the proxy's owner does not list as delivering to it: another object's, one of no
  // object, and the owner's own pointed back after the proxy parted from it. Freed first, the proxy
  // leaves each delivering nowhere: a message into it (directly, and through an outlet that kept the
  // delivery) reaches nothing, and freeing the inlet afterwards reads nothing of the proxy.
  const struct {
    const char *name;
    t_inlet *(*point)(Owner *x, Owner *other, t_object *p);
    bool heard_before;  // a message into the inlet reached the owner while the proxy lived
  } cases[] = {
      {"another object's inlet",
       [](Owner *, Owner *o, t_object *p) {
         auto *in = static_cast<t_inlet *>(inlet_new(o, nullptr));
         inlet_to(in, p);
         return in;
       },
       true},
      {"an inlet of no object", [](Owner *, Owner *, t_object *p) { return c_inlet_new(nullptr, p, nullptr, nullptr); },
       true},
      {"its owner's inlet pointed back",
       [](Owner *x, Owner *, t_object *p) {
         t_inlet *in = static_cast<t_inlet *>(inlet_nth(&x->ob, 1));
         inlet_to(in, nullptr);  // the proxy parts from its owner
         inlet_to(in, p);
         return in;
       },
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    g_log.clear();
    Owner *src = owner();
    Owner *x = owner();
    Owner *other = owner();
    t_object *p = static_cast<t_object *>(proxy_new(x, 1, &x->where));
    t_inlet *in = c.point(x, other, p);
    t_outlet *out = static_cast<t_outlet *>(intout(src));
    ASSERT_EQ(outlet_add(out, reinterpret_cast<t_object *>(in)), 0);
    outlet_int(out, 1);
    outlet_int(out, 2);  // kept
    object_free(p);
    outlet_int(out, 3);
    inlet_int(in, 4);
    const std::vector<std::string> heard{"int 1 @1 w1", "int 2 @1 w1"};
    EXPECT_EQ(g_log, c.heard_before ? heard : std::vector<std::string>{});
    EXPECT_EQ(inlet_target(in), nullptr);
    outlet_rm(out, reinterpret_cast<t_object *>(in));
    if (!in->i_owner) object_free(in);
  }
}

TEST_F(Proxies, AnUnwoundDeliveryPutsEverythingBack) {
  Owner *x = owner();
  proxy(x, 3, &x->where);
  x->where = 42;
  x->throw_at = 6;
  EXPECT_THROW(inlet_int(nth(x, 1), 6), yol::t_sysabort);
  EXPECT_EQ(x->where, 42);
  EXPECT_EQ(proxy_getinlet(&x->ob), 0);
  inlet_int(nth(x, 1), 7);  // the thread stack was emptied again: it still takes entries
  EXPECT_EQ(g_log, std::vector<std::string>{"int 7 @3 w3"});
}

TEST_F(Proxies, MissingOwnerMethodsAreReported) {
  Owner *x = owner(false);
  proxy(x, 1, nullptr);
  yoltest::ConsoleCapture cap;
  inlet_int(nth(x, 1), 1);
  inlet_bang(nth(x, 1));
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), (std::vector<std::string>{"inltest_bare doesn't understand \"int\"",
                                                                  "inltest_bare doesn't understand \"bang\""}));
  EXPECT_EQ(proxy_getinlet(&x->ob), 0);
}

// Two threads inside two proxies of one owner at once each see their own inlet.
void *meet_int(Owner *x, t_atom_long n);
struct Meeting {
  std::mutex m;
  std::condition_variable cv;
  int inside = 0;
  t_atom_long seen[3] = {};
} g_meeting;

void *meet_int(Owner *x, t_atom_long n) {
  std::unique_lock<std::mutex> lock(g_meeting.m);
  ++g_meeting.inside;
  g_meeting.cv.notify_all();
  g_meeting.cv.wait(lock, [] { return g_meeting.inside == 2; });
  g_meeting.seen[n] = proxy_getinlet(&x->ob);
  return nullptr;
}

TEST_P(ThroughOutlets, AnotherObjectsInletAtAProxyDeliversNothingOnceTheProxyParts) {
  // An outlet into an inlet of another object pointed at the proxy (kept after the first send):
  // once no inlet of the owner delivers to the proxy it parts, and the outlet delivers nothing, also
  // after the owner is freed.
  Owner *src = owner();
  Owner *other = owner();
  auto *x = static_cast<Owner *>(object_alloc(owner_class(true)));
  t_object *p = static_cast<t_object *>(proxy_new(x, 1, &x->where));
  auto *in = static_cast<t_inlet *>(inlet_new(other, nullptr));
  inlet_to(in, p);
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  ASSERT_EQ(outlet_add(out, reinterpret_cast<t_object *>(in)), 0);
  outlet_int(out, 1);
  outlet_int(out, 2);
  inlet_to(nth(x, 1), nullptr);
  outlet_int(out, 3);
  object_free(x);
  outlet_int(out, 4);
  EXPECT_EQ(g_log, (std::vector<std::string>{"int 1 @1 w1", "int 2 @1 w1"}));
  outlet_rm(out, reinterpret_cast<t_object *>(in));
  inlet_to(in, nullptr);
  object_free(p);
}

TEST_P(ThroughOutlets, EveryInletNumberAndLocationIsKept) {
  // Numbers and locations the pool's proxy words cannot hold are kept by the proxy itself.
  Owner *src = owner();
  Owner *x = owner();
  t_atom_long other = 0;
  const struct {
    t_atom_long num;
    t_atom_long *where;
    const char *seen;
  } cases[] = {{2, &x->where, "int 1 @2 w2"},
               {65535, &x->where, "int 1 @65535 w65535"},
               {70000, &x->where, "int 1 @70000 w70000"},
               {-3, &x->where, "int 1 @-3 w-3"},
               {4, nullptr, "int 1 @4 w0"},
               {6, &other, "int 1 @6 w0"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.num);
    g_log.clear();
    t_object *p = proxy(x, c.num, c.where);
    t_outlet *out = static_cast<t_outlet *>(intout(src));
    ASSERT_EQ(outlet_add(out, reinterpret_cast<t_object *>(inlet_nth(&x->ob, 1))), 0);
    outlet_int(out, 1);  // walked
    outlet_int(out, 1);  // kept
    EXPECT_EQ(g_log, (std::vector<std::string>{c.seen, c.seen}));
    EXPECT_EQ(x->where, 0);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(proxy_getinlet(&x->ob), 0);
    outlet_rm(out, reinterpret_cast<t_object *>(inlet_nth(&x->ob, 1)));
    (void)p;
  }
}

TEST_P(ThroughOutlets, AGrabSendPutsBackTheDeliveryItsOutletKept) {
  // The grabbed owner sends through its outlet while a grab lends it the connection of another
  // (into another owner's proxy); afterwards its outlet's kept delivery answers its own proxy again.
  Owner *src = owner();
  Owner *x = owner();  // grabbed: int 1 sends int 2 through x->reout
  Owner *y = owner();  // reached through its proxy 1 by x->reout
  Owner *z = owner();  // reached through its proxy 2 by the substitute
  proxy(y, 1, &y->where);
  proxy(z, 2, &z->where);
  x->reout = static_cast<t_outlet *>(intout(x));
  t_outlet *sub = static_cast<t_outlet *>(intout(src));
  t_outlet *send = static_cast<t_outlet *>(outlet_new(src, nullptr));
  ASSERT_EQ(outlet_add(x->reout, reinterpret_cast<t_object *>(nth(y, 1))), 0);
  ASSERT_EQ(outlet_add(sub, reinterpret_cast<t_object *>(nth(z, 1))), 0);
  ASSERT_EQ(outlet_add(send, &x->ob), 0);
  outlet_int(x->reout, 5);
  outlet_int(x->reout, 5);
  t_atom one = L(1);
  outlet_substmess(send, sub, ps_int, 1, &one);
  outlet_int(x->reout, 6);
  EXPECT_EQ(g_log, (std::vector<std::string>{"int 5 @1 w1", "int 5 @1 w1", "int 1 @0 w0", "int 2 @2 w2",
                                             "after @0 w0", "int 6 @1 w1"}));
  EXPECT_EQ(y->where, 0);
  EXPECT_EQ(z->where, 0);
  outlet_rm(x->reout, reinterpret_cast<t_object *>(nth(y, 1)));
  outlet_rm(sub, reinterpret_cast<t_object *>(nth(z, 1)));
  outlet_rm(send, &x->ob);
}

TEST_P(ThroughOutlets, EachThreadSeesItsOwnInlet) {
  // Directly into the proxy inlets, and through outlets (twice: walked, then kept).
  t_class *c = class_new("inltest_meet", nullptr, nullptr, sizeof(Owner), nullptr, 0);
  class_addmethod(c, yol_method(meet_int), "int", A_LONG, 0);
  class_register(CLASS_NOBOX, c);
  Owner *x = static_cast<Owner *>(object_alloc(c));
  owners_.push_back(x);
  proxy(x, 2, nullptr);
  proxy(x, 1, nullptr);
  Owner *src = owner();
  t_outlet *out[3] = {nullptr, static_cast<t_outlet *>(intout(src)), static_cast<t_outlet *>(intout(src))};
  for (t_atom_long n : {1, 2}) ASSERT_EQ(outlet_add(out[n], reinterpret_cast<t_object *>(nth(x, n))), 0);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    g_meeting.inside = 0;
    g_meeting.seen[1] = g_meeting.seen[2] = -1;
    auto send = [&](t_atom_long n) {
      if (round == 0) inlet_int(nth(x, n), n);
      else outlet_int(out[n], n);
    };
    std::thread a([&] { send(1); });
    std::thread b([&] { send(2); });
    a.join();
    b.join();
    EXPECT_EQ(g_meeting.seen[1], 1);
    EXPECT_EQ(g_meeting.seen[2], 2);
    EXPECT_EQ(proxy_getinlet(&x->ob), 0);
  }
  for (t_atom_long n : {1, 2}) outlet_rm(out[n], reinterpret_cast<t_object *>(nth(x, n)));
}

TEST_P(ThroughOutlets, FreedByItsOwnerDuringADeliveryThroughIt) {
  // An owner that remakes its inlets on a message frees the proxy the message came through and makes
  // another (likely in the same memory), which no delivery has come through; the delivery's end
  // touches only the owner's location and the thread's own record.
  for (bool through_outlet : {false, true}) {
    SCOPED_TRACE(through_outlet);
    g_log.clear();
    Owner *src = owner();
    Owner *x = owner();
    x->drop = static_cast<t_object *>(proxy_new(x, 1, &x->where));
    x->where = 9;
    t_inlet *in = nth(x, 1);
    t_outlet *out = static_cast<t_outlet *>(intout(src));
    ASSERT_EQ(outlet_add(out, reinterpret_cast<t_object *>(in)), 0);
    if (through_outlet) {
      outlet_int(out, 2);  // the outlet keeps the delivery
      outlet_int(out, 3);
    } else {
      inlet_int(in, 3);
    }
    EXPECT_EQ(x->drop, nullptr);
    EXPECT_EQ(x->where, 9);
    EXPECT_EQ(proxy_getinlet(&x->ob), 0);
    outlet_int(out, 4);  // the inlet is left delivering nowhere
    inlet_int(in, 4);
    std::vector<std::string> want{"int 3 @1 w1", "remade @0 w0"};
    if (through_outlet) want.insert(want.begin(), "int 2 @1 w1");
    EXPECT_EQ(g_log, want);
    outlet_rm(out, reinterpret_cast<t_object *>(in));
    object_free(x->remade);
  }
}

TEST_P(ThroughOutlets, AnOwnerFreedBeforeItsProxyTakesTheKeptDeliveryWithIt) {
  // The outlet keeps the delivery through the proxy; freeing the owner (and with it the proxy's inlet)
  // leaves the outlet with nothing to keep, and the proxy, freed after, reads nothing of the owner.
  Owner *src = owner();
  Owner *x = static_cast<Owner *>(object_alloc(owner_class(true)));
  t_object *p = static_cast<t_object *>(proxy_new(x, 1, &x->where));
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  ASSERT_EQ(outlet_add(out, reinterpret_cast<t_object *>(nth(x, 1))), 0);
  outlet_int(out, 1);
  outlet_int(out, 2);
  object_free(x);
  EXPECT_EQ(out->o_dll, nullptr);
  outlet_int(out, 3);
  object_free(p);
  EXPECT_EQ(g_log, (std::vector<std::string>{"int 1 @1 w1", "int 2 @1 w1"}));
}

TEST_F(Proxies, FreedBeforeOrAfterItsOwner) {
  // Freed first: the inlet is left delivering nowhere.
  Owner *x = owner();
  t_object *p = static_cast<t_object *>(proxy_new(x, 1, nullptr));
  t_inlet *in = nth(x, 1);
  object_free(p);
  EXPECT_EQ(inlet_target(in), nullptr);
  inlet_int(in, 1);
  // Freed after its owner: the proxy no longer reaches the freed owner.
  Owner *y = static_cast<Owner *>(object_alloc(owner_class(true)));
  t_object *q = static_cast<t_object *>(proxy_new(y, 1, &y->where));
  object_free(y);
  t_atom one = L(1);
  typedmess(q, ps_int, 1, &one);
  object_free(q);
  EXPECT_TRUE(g_log.empty());
}

}  // namespace
