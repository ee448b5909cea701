// pcontrol: its commands wait for the main tick and reach only the subpatchers connected to it
// (receivers of the class of its own patcher, through one of their inlets). The patchers here are
// stand-ins of the patcher class ("jpatcher" in "nobox") with one inlet each.
#include <string>
#include <vector>

#include "console_capture.h"
#include "test_atoms.h"
#include "typed_fixture.h"
#include "yol/ext_class.h"
#include "yol/ext_inlet.h"
#include "yol/ext_internals.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sched.h"

extern "C" void control_init(void);

namespace {

struct FakePatcher {
  t_object ob;
  void *in;
  const char *tag;
};

// The one log that all handlers write to. It outlives a single test, so SetUp() and the case loop
// have to clear it before they compare.
std::vector<std::string> &calls() {
  static std::vector<std::string> v;
  return v;
}

void fake_dblclick(FakePatcher *x) { calls().push_back(std::string(x->tag) + " dblclick"); }
void fake_wclose(FakePatcher *x) { calls().push_back(std::string(x->tag) + " wclose"); }
void fake_setrock(FakePatcher *x, t_ptr_int a, t_ptr_int b) {
  calls().push_back(std::string(x->tag) + " setrock " + std::to_string(a) + " " + std::to_string(b));
}

// Looks the class up before making it: every SetUp() asks for "jpatcher" three times, and the
// later calls must get the class already registered, so that home, sub and other are of one class.
t_class *fake_class(const char *name) {
  t_class *c = class_findbyname(CLASS_NOBOX, gensym(name));
  if (c) return c;
  c = class_new(name, nullptr, nullptr, sizeof(FakePatcher), nullptr, 0);
  class_addmethod(c, yol_method(fake_dblclick), "dblclick", A_CANT, 0);
  class_addmethod(c, yol_method(fake_wclose), "wclose", A_CANT, 0);
  // A_CANT means that the arguments are passed on unchecked, so the handler's two integers must
  // match what the caller of "setrock" passes.
  class_addmethod(c, yol_method(fake_setrock), "setrock", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  return c;
}

FakePatcher *fake(const char *cls, const char *tag) {
  auto *x = static_cast<FakePatcher *>(object_alloc(fake_class(cls)));
  x->tag = tag;
  x->in = inlet_new(x, nullptr);
  return x;
}

class PcontrolTest : public internalstest::TypedFixture {
 protected:
  static void SetUpTestSuite() {
    internals_init();
    control_init();
  }
  void SetUp() override {
    calls().clear();
    home = fake("jpatcher", "home");
    sub = fake("jpatcher", "sub");
    other = fake("jpatcher", "other");
    // Two objects must stay silent for different reasons: other has the right class but no
    // connection, while stranger is connected but has another class.
    stranger = fake("notapatcher", "stranger");
    t_symbol *p = gensym("#P");
    t_object *saved = p->s_thing;
    // "#P" points at home only while pcontrol is being made, which gives it its own patcher. The
    // old binding is put back before the assertion, so a failed creation does not leave the symbol
    // bound to home.
    p->s_thing = &home->ob;
    pc = typed("pcontrol");
    p->s_thing = saved;
    ASSERT_NE(pc, nullptr);
    auto *out = static_cast<t_outlet *>(outlet_nth(pc, 0));
    ASSERT_EQ(outlet_add(out, static_cast<t_object *>(sub->in)), 0);
    ASSERT_EQ(outlet_add(out, static_cast<t_object *>(stranger->in)), 0);
  }
  void TearDown() override {
    // The pcontrol goes first, while the patchers it is connected to still exist. The ticks then
    // let leftover queued work run before the base fixture tears down.
    object_free(pc);
    for (FakePatcher *f : {home, sub, other, stranger}) object_free(f);
    for (int i = 0; i < 4; ++i) yol_tick();
    TypedFixture::TearDown();
  }

  yoltest::ConsoleCapture console;
  FakePatcher *home = nullptr, *sub = nullptr, *other = nullptr, *stranger = nullptr;
  t_object *pc = nullptr;
};

TEST_F(PcontrolTest, CommandsWaitAndReachOnlyConnectedSubpatchers) {
  struct Case {
    std::vector<t_atom> msg;
    std::vector<std::string> calls;
  };
  // Missing "enable" arguments arrive as 0, so "enable 1" gives "setrock 1 0". The last three
  // commands must call none of the three recorded methods.
  const Case cases[] = {
      {{yoltest::S("open")}, {"sub dblclick"}},
      {{yoltest::S("close")}, {"sub wclose"}},
      {{yoltest::S("enable"), yoltest::L(1), yoltest::L(2)}, {"sub setrock 1 2"}},
      {{yoltest::S("enable"), yoltest::L(1)}, {"sub setrock 1 0"}},
      {{yoltest::S("enable")}, {"sub setrock 0 0"}},
      {{yoltest::S("load")}, {}},
      {{yoltest::S("shroud"), yoltest::L(3)}, {}},
      {{yoltest::S("help"), yoltest::S("pcontrol")}, {}},
  };
  for (Case c : cases) {
    calls().clear();
    // The first atom is the selector and the rest are arguments: "enable 1 2" is sent with a count
    // of 2, "open" with 0.
    typedmess(pc, atom_getsym(c.msg.data()), static_cast<t_atom_long>(c.msg.size() - 1), c.msg.data() + 1);
    EXPECT_TRUE(calls().empty()) << atom_getsym(c.msg.data())->s_name;  // not inside the sending call
    for (int i = 0; i < 4; ++i) yol_tick();
    EXPECT_EQ(calls(), c.calls) << atom_getsym(c.msg.data())->s_name;
  }
}

// A pcontrol freed before the tick: its queued command goes with it.
TEST_F(PcontrolTest, FreedBeforeTheTick) {
  typedmess(pc, gensym("open"), 0, nullptr);
  object_free(pc);
  // TearDown() frees pc, so it needs a live object here in place of the one already freed.
  pc = typed("pcontrol");
  for (int i = 0; i < 4; ++i) yol_tick();
  EXPECT_TRUE(calls().empty());
}

TEST_F(PcontrolTest, Assistance) {
  EXPECT_EQ(assist(pc, 1, 0), " Control Message to Send to Patcher Window");
  EXPECT_EQ(assist(pc, 2, 0), " Connect to Inlet of Patcher to be Controlled");
}

}  // namespace
