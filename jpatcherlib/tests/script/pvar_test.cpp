// pvar in a patcher: standing in for a named box, following the box as it appears, is renamed or
// goes away, and letting go of its connections when either side is freed.
#include "console_capture.h"
#include "script_fixture.h"

namespace {

using namespace scripttest;

class Pvar : public ScriptFixture {
 protected:
  void connect(const char *a, t_atom_long o, const char *b, t_atom_long i) {
    script({S("connect"), S(a), L(o), S(b), L(i)});
  }
  void send(const char *name, std::vector<t_atom> msg) {
    std::vector<t_atom> av = {S("send"), S(name)};
    av.insert(av.end(), msg.begin(), msg.end());
    script(av);
  }
};

TEST_F(Pvar, MirrorsAsManyOutletsAsItHas) {
  box("tgt", "unpack 0 0 0");
  t_object *pv = box("pv", "pvar tgt 2", 10, 60);
  EXPECT_EQ(outlet_count(jbox_get_object(pv)), 2);
  box("r0", "screc r0", 10, 120);
  box("r1", "screc r1", 80, 120);
  connect("pv", 0, "r0", 0);
  connect("pv", 1, "r1", 0);
  // The list goes to the target through the pvar; two of its three outputs come back out.
  send("pv", {S("list"), L(1), L(2), L(3)});
  EXPECT_EQ(log(), (std::vector<std::string>{"r1: int 2", "r0: int 1"}));
  log().clear();
  send("tgt", {S("list"), L(4), L(5), L(6)});
  EXPECT_EQ(log(), (std::vector<std::string>{"r1: int 5", "r0: int 4"}));
}

TEST_F(Pvar, AnOutletCountPastTheLimitIsCutWithAPostedError) {
  yoltest::ConsoleCapture cap;
  t_object *pv = box("pv", "pvar tgt 100000000", 10, 60);
  ASSERT_NE(pv, nullptr);
  EXPECT_EQ(outlet_count(jbox_get_object(pv)), 65536);
  EXPECT_TRUE(cap.contains("pvar: outlet count 100000000 is more than 65536, 65536 made"));
}

TEST_F(Pvar, ConnectsWhenTheBoxAppearsLater) {
  box("pv", "pvar late", 10, 60);
  box("r", "screc r", 10, 120);
  connect("pv", 0, "r", 0);
  send("pv", {L(1)});  // nobody to send to yet
  EXPECT_TRUE(log().empty());
  box("late", "i 7");
  tick();  // the patcher tells its pvars of the new name from the queue
  send("late", {S("bang")});
  EXPECT_EQ(log(), std::vector<std::string>{"r: int 7"});
  log().clear();
  send("pv", {L(9)});
  EXPECT_EQ(log(), std::vector<std::string>{"r: int 9"});
}

TEST_F(Pvar, ConnectsAtLoadbang) {
  t_object *pvbox = box("pv", "pvar later", 10, 60);
  box("r", "screc r", 10, 120);
  connect("pv", 0, "r", 0);
  box("later", "i 2");
  object_method(jbox_get_object(pvbox), gensym("loadbang"));
  send("later", {S("bang")});
  EXPECT_EQ(log(), std::vector<std::string>{"r: int 2"});
  tick();  // the patcher's own news of the name connects again, once
  log().clear();
  send("later", {S("bang")});
  EXPECT_EQ(log(), std::vector<std::string>{"r: int 2"});
}

TEST_F(Pvar, SetnameMovesTheConnection) {
  box("a", "i 1");
  box("b", "i 2", 80, 10);
  t_object *pv = box("pv", "pvar a", 10, 60);
  box("r", "screc r", 10, 120);
  connect("pv", 0, "r", 0);
  object_method(jbox_get_object(pv), gensym("setname"), gensym("b"));
  send("a", {S("bang")});
  send("b", {S("bang")});
  send("pv", {L(5)});
  EXPECT_EQ(log(), (std::vector<std::string>{"r: int 2", "r: int 5"}));
  char buf[ASSIST_STRING_MAX];
  object_method(jbox_get_object(pv), gensym("assist"), nullptr, reinterpret_cast<void *>(1), nullptr, buf);
  EXPECT_STREQ(buf, "Messages for Object b (Connected)");
  object_method(jbox_get_object(pv), gensym("assist"), nullptr, reinterpret_cast<void *>(2), nullptr, buf);
  EXPECT_STREQ(buf, "Object b (Connected) output 1 (In Use)");
}

// The target goes away (and a new box takes its name in the same tick): the pvar forgets the old
// connections without touching the freed outlets, then follows the new box.
TEST_F(Pvar, TargetDeletedAndReplaced) {
  box("t", "i 1");
  box("pv", "pvar t", 10, 60);
  box("r", "screc r", 10, 120);
  connect("pv", 0, "r", 0);
  script({S("delete"), S("t")});
  send("pv", {L(3)});
  EXPECT_TRUE(log().empty());
  script({S("newdefault"), S("t"), S("i"), L(8)});
  tick();
  send("t", {S("bang")});
  EXPECT_EQ(log(), std::vector<std::string>{"r: int 8"});
}

TEST_F(Pvar, PvarDeletedWhileConnected) {
  box("t", "i 4");
  box("pv", "pvar t", 10, 60);
  box("r", "screc r", 10, 120);
  connect("pv", 0, "r", 0);
  script({S("delete"), S("pv")});
  send("t", {S("bang")});  // its outlet no longer reaches the freed pvar
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(linklist_getsize(jp()->p_pvars), 0);
}

TEST_F(Pvar, Arguments) {
  struct Case {
    const char *text;
    t_atom_long outlets;
    bool error;
  };
  const Case cases[] = {
      {"pvar x", 1, false}, {"pvar x 3", 3, false}, {"pvar 2", 2, false},
      {"pvar x 0", 0, false}, {"pvar x -1", 0, true},
  };
  for (const Case &c : cases) {
    console.clear();
    t_object *b = box("", c.text);
    ASSERT_NE(b, nullptr) << c.text;
    EXPECT_EQ(outlet_count(jbox_get_object(b)), c.outlets) << c.text;
    EXPECT_EQ(console.contains("pvar: bad outlet count argument"), c.error) << c.text;
  }
  EXPECT_EQ(linklist_getsize(jp()->p_pvars), 5);
}

}  // namespace
