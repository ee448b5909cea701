// The patcher's "script" message: each command's effect, the hidden modifier, and the silence of
// commands whose arguments do not fit.
#include "console_capture.h"
#include "script_fixture.h"

namespace {

using namespace scripttest;

// Adds nothing to the fixture; it gives these cases their own suite name. Every test starts with
// an empty log and a fresh patcher. script() calls the patcher directly instead of going through a
// queue, so effects are checked right after the call, with no tick().
class Script : public ScriptFixture {};

TEST_F(Script, ConnectSendAndDisconnectByName) {
  box("src", "i 3");
  t_object *r = box("r", "screc r", 100, 100);
  script({S("connect"), S("src"), L(0), S("r"), L(0)});
  ASSERT_EQ(ncords(), 1);
  auto *line = reinterpret_cast<t_object *>(jpatcher_get_firstline(patcher));
  EXPECT_EQ(jpatchline_get_box2(line), r);
  EXPECT_EQ(jpatchline_get_hidden(line), 0);
  script({S("send"), S("src"), L(7)});
  script({S("send"), S("src"), S("bang")});
  // The 7 replaces the stored 3 on its way out, so the bang repeats 7 and not the 3 from the box
  // text.
  EXPECT_EQ(log(), (std::vector<std::string>{"r: int 7", "r: int 7"}));
  script({S("disconnect"), S("src"), L(0), S("r"), L(0)});
  EXPECT_EQ(ncords(), 0);
  log().clear();
  script({S("send"), S("src"), S("bang")});
  EXPECT_TRUE(log().empty());
}

TEST_F(Script, HiddenModifier) {
  box("a", "i");
  box("b", "screc b", 100, 100);
  script({S("hidden"), S("connect"), S("a"), L(0), S("b"), L(0)});
  ASSERT_EQ(ncords(), 1);
  EXPECT_EQ(jpatchline_get_hidden(jpatcher_get_firstline(patcher)), 1);
  // "hidden" before "send" changes nothing.
  script({S("hidden"), S("send"), S("a"), L(4)});
  EXPECT_EQ(log(), std::vector<std::string>{"b: int 4"});
  // A negative colour hides the cord too.
  box("c", "screc c", 200, 100);
  script({S("connectcolor"), S("a"), L(0), S("c"), L(0), L(-1)});
  ASSERT_EQ(ncords(), 2);
  EXPECT_EQ(jpatchline_get_hidden(jpatcher_get_firstline(patcher)), 1);
}

// Commands whose arguments do not have the listed types (or name nothing) change nothing and post
// nothing.
TEST_F(Script, IllFittingCommandsAreIgnoredSilently) {
  t_object *a = box("a", "i 1", 10, 10);
  box("b", "screc b", 100, 100);
  const t_rect before = rect_of(a);
  // Many rows are one atom away from a command that fits. "class x i 1." differs from the text of
  // a, "i 1", only in the type of its last atom, and "move a 50 60." has a float where the other
  // coordinate is an integer. A handler that converted numbers instead of checking their types
  // would act on such rows.
  const std::vector<std::vector<t_atom>> cases = {
      {},
      {L(3)},
      {S("hidden")},
      {S("hidden"), L(1)},
      {S("nosuchcommand"), S("a")},
      {S("connect"), S("a"), F(0), S("b"), L(0)},
      {S("connect"), S("a"), L(0), S("b")},
      {S("connect"), S("a"), L(0), S("nobody"), L(0)},
      {S("connect"), L(1), L(0), S("b"), L(0)},
      {S("connectcolor"), S("a"), L(0), S("b"), L(0), F(2)},
      {S("move"), S("a"), L(50), F(60)},
      {S("size"), S("a"), F(50), L(60)},
      {S("offset"), S("nobody"), L(5), L(5)},
      {S("offsetfrom"), S("a"), S("nobody"), L(0), L(1), L(1)},
      {S("nth"), S("x"), S("i"), L(0)},
      {S("nth"), S("x"), S("i"), F(1)},
      {S("nth"), S("x"), S("i"), L(5)},
      {S("class"), S("x"), S("i"), L(2)},
      {S("class"), S("x"), S("i"), F(1)},
      {S("newdefault"), S("x"), L(10), F(20.5), S("i")},
      {S("newdefault"), S("x"), L(10), S("i")},
      {S("newdefault"), S("x"), L(10), L(20), L(5)},
      {S("delete"), L(1)},
      {S("delete"), S("nobody")},
      {S("hide"), S("nobody")},
      {S("background"), S("a"), F(1)},
      {S("replace"), S("nobody"), S("i")},
      {S("newobject"), L(5)},
  };
  for (std::vector<t_atom> c : cases) {
    script(c);
    EXPECT_EQ(nboxes(), 2) << "case " << &c - &cases[0];
    EXPECT_EQ(ncords(), 0);
  }
  // Position, names and flags are compared once, after all rows, so a change made by any of them
  // and not undone by a later one shows up here.
  const t_rect after = rect_of(a);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(named("a"), a);
  EXPECT_EQ(jbox_get_hidden(a), 0);
  EXPECT_EQ(jbox_get_background(a), 0);
  // x is the name that the nth, class and newdefault rows try to give, so finding no such box
  // means none of them got as far as naming one.
  EXPECT_EQ(named("x"), nullptr);
  EXPECT_EQ(console.count(), 0u) << console.last();
}

TEST_F(Script, NthAndClassName) {
  t_object *i3 = box("", "int 3");
  box("", "float 3");
  t_object *bare = box("", "int");
  t_object *f3 = box("", "int 3.");
  // Positions count in box-list order.
  std::vector<t_object *> ints;
  // The expected order is read from the patcher's own list instead of assumed from the order of
  // creation. The float box is passed over, which leaves three.
  for (t_atom_long i = 0; i < nboxes(); ++i)
    if (class_of(nth_box(i)) == "int") ints.push_back(nth_box(i));
  ASSERT_EQ(ints.size(), 3u);
  // Positions start at 1: 0 names nothing, 1 is ints[0], 3 is ints[2], and 4 is past the last of
  // the three.
  script({S("nth"), S("foo"), S("int"), L(0)});
  EXPECT_EQ(named("foo"), nullptr);
  script({S("nth"), S("foo"), S("int"), L(1)});
  EXPECT_EQ(named("foo"), ints[0]);
  script({S("nth"), S("bar"), S("int"), L(3)});
  EXPECT_EQ(named("bar"), ints[2]);
  script({S("nth"), S("baz"), S("int"), L(4)});
  EXPECT_EQ(named("baz"), nullptr);
  // A name goes over from the box that had it.
  script({S("nth"), S("foo"), S("int"), L(2)});
  EXPECT_EQ(named("foo"), ints[1]);
  EXPECT_EQ(name_of(ints[0]), "");
  // "class": the box text atom by atom, types included.
  script({S("class"), S("c1"), S("int")});
  EXPECT_EQ(named("c1"), bare);
  script({S("class"), S("c2"), S("int"), L(3)});
  EXPECT_EQ(named("c2"), i3);
  script({S("class"), S("c3"), S("int"), F(3)});
  EXPECT_EQ(named("c3"), f3);
  script({S("class"), S("c4"), S("float"), L(4)});
  EXPECT_EQ(named("c4"), nullptr);
}

TEST_F(Script, NewDefault) {
  struct Case {
    std::vector<t_atom> args;
    const char *name;
    std::string cls;
    // A negative x skips the position check, for the form of the command that gives no
    // coordinates.
    double x, y;  // -1: not placed
    char hidden;
  };
  // The two numbers after the name are optional and may be integers or floats. The class compared
  // is that of the object made, so "i" is expected as "int" and "f" as "float".
  const Case cases[] = {
      {{S("newdefault"), S("n1"), L(30), L(40), S("i"), L(4)}, "n1", "int", 30, 40, 0},
      {{S("newdefault"), S("n2"), F(50.5), F(60.25), S("screc"), S("q")}, "n2", "screc", 50.5, 60.25, 0},
      {{S("hidden"), S("newdefault"), S("n3"), S("f"), F(2.5)}, "n3", "float", -1, -1, 1},
  };
  for (const Case &c : cases) {
    script(c.args);
    t_object *b = named(c.name);
    ASSERT_NE(b, nullptr) << c.name;
    EXPECT_EQ(class_of(b), c.cls) << c.name;
    EXPECT_EQ(jbox_get_hidden(b), c.hidden) << c.name;
    if (c.x >= 0) {
      EXPECT_DOUBLE_EQ(rect_of(b).x, c.x) << c.name;
      EXPECT_DOUBLE_EQ(rect_of(b).y, c.y) << c.name;
    }
  }
  EXPECT_EQ(nboxes(), 3);
  // The name goes through the box's own attribute: a taken name is made unique, not forced.
  t_object *first = named("n1");
  // Unlike "nth", which takes a name away from its holder, this leaves n1 with the first box; the
  // new box is still made, so the count goes from 3 to 4.
  script({S("newdefault"), S("n1"), S("i")});
  EXPECT_EQ(nboxes(), 4);
  EXPECT_EQ(named("n1"), first);
}

// An argument that needs quoting keeps its quotes inside the quoted box text.
TEST_F(Script, NewDefaultQuotesArguments) {
  script({S("newdefault"), S("q"), S("screc"), S("two words")});
  t_object *b = named("q");
  ASSERT_NE(b, nullptr);
  t_object *o = jbox_get_object(b);
  ASSERT_NE(o, nullptr);
  // The recorder takes its tag from its first argument only. Had the text lost its quotes, "two
  // words" would have been read as two atoms and the tag would be "two".
  EXPECT_STREQ(reinterpret_cast<Rec *>(o)->tag->s_name, "two words");
}

TEST_F(Script, NewObjectFromText) {
  // No scripting name comes before the class here, as it does with newdefault, so the box is
  // fetched by its index in a patcher that was empty.
  script({S("newobject"), S("screc"), S("t1"), S("@varname"), S("made")});
  ASSERT_EQ(nboxes(), 1);
  EXPECT_EQ(class_of(nth_box(0)), "screc");
}

TEST_F(Script, NewByPatcherMessage) {
  script({S("new"), S("old"), S("newex"), L(20), L(30), L(60), L(0), S("i"), L(9)});
  t_object *b = named("old");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(class_of(b), "int");
  EXPECT_EQ(jbox_get_hidden(b), 0);
  script({S("hidden"), S("new"), S("old2"), S("newex"), L(20), L(60), L(60), L(0), S("f")});
  ASSERT_NE(named("old2"), nullptr);
  EXPECT_EQ(jbox_get_hidden(named("old2")), 1);
  // The patcher's creation setting is put back.
  EXPECT_EQ(jp()->p_hidenewboxes, 0);
}

TEST_F(Script, NewWhoseMessageAnswersNoObjectPostsTheError) {
  // The patcher's "button" answers a pointer to no object (as a method that answers nothing leaves
  // any value behind): it is not read as an object, and the error is posted.
  const method held = jpatcher_getmessage(gensym("button"));
  // The unary plus turns the captureless lambda into a plain function pointer, which can then be
  // cast to a method.
  jpatcher_setmessage("button", yol_method(+[](t_object *, t_symbol *, t_atom_long, t_atom *) -> void * {
                        // The value is not null, so a null check alone would accept it as an
                        // object.
                        return reinterpret_cast<void *>(t_ptr_uint{0x1000000});
                      }));
  {
    yoltest::ConsoleCapture cap;
    script({S("new"), S("x"), S("button")});
    EXPECT_TRUE(cap.contains("instantiating object via scripting: name=x"));
  }
  // The handler is set without naming a patcher, so a replacement left in place would also serve
  // later tests. The checks above are EXPECTs, which do not return on failure, so this line is
  // still reached.
  jpatcher_setmessage("button", held);
  EXPECT_EQ(named("x"), nullptr);
}

TEST_F(Script, DeleteFreesBoxAndCords) {
  box("a", "i");
  box("b", "screc b", 100, 100);
  script({S("connect"), S("a"), L(0), S("b"), L(0)});
  ASSERT_EQ(ncords(), 1);
  script({S("delete"), S("b")});
  EXPECT_EQ(nboxes(), 1);
  EXPECT_EQ(ncords(), 0);
  EXPECT_EQ(named("b"), nullptr);
  // The sender outlives the cord: its outlet must no longer lead to the freed recorder.
  script({S("send"), S("a"), L(1)});
  EXPECT_TRUE(log().empty());
}

TEST_F(Script, Geometry) {
  t_object *a = box("a", "i", 10, 20);
  const t_rect ref = rect_of(box("ref", "i", 100, 200));
  // Measured before any command, because the size case asks for a height of 30 and the box must
  // keep this one.
  const double h = rect_of(a).height;  // object boxes keep the height of their text
  struct Case {
    std::vector<t_atom> args;
    double x, y, w;
  };
  // The rows build on each other, since all act on the same box: the offset of 5, -10 starts from
  // the 50, 60 set by move and gives 55, 50. For offsetfrom, 0 measures from the top left corner
  // of ref, so 100 + 3 and 200 + 4 give 103, 204; 2 measures from its bottom right corner, which
  // adds the width and height of ref.
  const Case cases[] = {
      {{S("move"), S("a"), L(50), L(60)}, 50, 60, 60},
      {{S("offset"), S("a"), L(5), L(-10)}, 55, 50, 60},
      {{S("size"), S("a"), L(80), L(30)}, 55, 50, 80},
      {{S("offsetfrom"), S("a"), S("ref"), L(0), L(3), L(4)}, 103, 204, 80},
      {{S("offsetfrom"), S("a"), S("ref"), L(2), L(3), L(4)}, 100 + ref.width + 3, 200 + ref.height + 4, 80},
  };
  for (const Case &c : cases) {
    script(c.args);
    t_rect r = rect_of(a);
    const char *what = atom_getsym(&c.args[0])->s_name;
    EXPECT_DOUBLE_EQ(r.x, c.x) << what;
    EXPECT_DOUBLE_EQ(r.y, c.y) << what;
    EXPECT_DOUBLE_EQ(r.width, c.w) << what;
    EXPECT_DOUBLE_EQ(r.height, h) << what;
  }
}

TEST_F(Script, FlagsAndStacking) {
  t_object *a = box("a", "i");
  t_object *b = box("b", "i");
  script({S("hide"), S("a")});
  EXPECT_EQ(jbox_get_hidden(a), 1);
  script({S("show"), S("a")});
  EXPECT_EQ(jbox_get_hidden(a), 0);
  script({S("ignoreclick"), S("a")});
  EXPECT_EQ(jbox_get_ignoreclick(a), 1);
  script({S("respondtoclick"), S("a")});
  EXPECT_EQ(jbox_get_ignoreclick(a), 0);
  script({S("bringtofront"), S("a")});
  EXPECT_EQ(nth_box(nboxes() - 1), a);
  script({S("sendtoback"), S("a")});
  EXPECT_EQ(nth_box(0), a);
  // Repeated after sendtoback so that the box really has to travel from the first place to the
  // last, wherever it stood when it was made.
  script({S("bringtofront"), S("a")});
  EXPECT_EQ(nth_box(nboxes() - 1), a);
  script({S("background"), S("b"), L(1)});
  EXPECT_EQ(jbox_get_background(b), 1);
  script({S("background"), S("b"), L(0)});
  EXPECT_EQ(jbox_get_background(b), 0);
}

TEST_F(Script, SendBoxReachesTheBox) {
  t_object *a = box("a", "i", 10, 20);
  // "send" talks to the object inside the box, while "sendbox" talks to the box itself, here
  // setting its rectangle as x, y, width and height.
  script({S("sendbox"), S("a"), S("patching_rect"), L(70), L(80), L(60), L(22)});
  EXPECT_DOUBLE_EQ(rect_of(a).x, 70);
  EXPECT_DOUBLE_EQ(rect_of(a).y, 80);
}

TEST_F(Script, ReplaceKeepsNameAndCords) {
  box("src", "i 5");
  box("old", "i 1", 50, 50);
  box("r", "screc r", 100, 100);
  script({S("connect"), S("src"), L(0), S("old"), L(0)});
  script({S("connect"), S("old"), L(0), S("r"), L(0)});
  ASSERT_EQ(ncords(), 2);
  script({S("replace"), S("old"), S("newex"), L(50), L(50), L(60), L(0), S("screc"), S("fresh")});
  t_object *now = named("old");
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(class_of(now), "screc");
  EXPECT_EQ(nboxes(), 3);
  script({S("send"), S("src"), S("bang")});
  // The 5 reaches the new recorder through the cord first made to the old box. The old "i" would
  // have passed it on and logged "r: int 5"; the recorder sends nothing out, so there is a single
  // entry.
  EXPECT_EQ(log(), std::vector<std::string>{"fresh: int 5"});
}

}  // namespace
