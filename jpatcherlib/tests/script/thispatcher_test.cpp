// thispatcher in a patcher: scripting through it, the queue its messages wait in, the reply
// outlets while the patcher handles one, "#Q" and old-format saving.
#include "script_fixture.h"
#include "yol/ext_binbuf.h"

namespace {

using namespace scripttest;

class ThisPatcher : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    tpbox = box("tp", "thispatcher", 300, 10);
    ASSERT_NE(tpbox, nullptr);
    tp = jbox_get_object(tpbox);
    ASSERT_NE(tp, nullptr);
    ASSERT_EQ(class_of(tpbox), "thispatcher");
  }
  void say(std::vector<t_atom> av) {
    t_symbol *s = atom_getsym(av.data());
    typedmess(tp, s, static_cast<t_atom_long>(av.size() - 1), av.data() + 1);
  }

  t_object *tpbox = nullptr;
  t_object *tp = nullptr;
};

// The scripting a patch does through its thispatcher: boxes made, connected and fed in order.
TEST_F(ThisPatcher, ScriptsThePatcherInOrder) {
  say({S("script"), S("newdefault"), S("a"), L(10), L(10), S("i"), L(3)});
  say({S("script"), S("newdefault"), S("r"), L(10), L(80), S("screc"), S("r")});
  say({S("script"), S("connect"), S("a"), L(0), S("r"), L(0)});
  say({S("script"), S("send"), S("a"), S("bang")});
  say({S("script"), S("nth"), S("foo"), S("thispatcher"), L(0)});
  EXPECT_EQ(nboxes(), 1);  // nothing yet: the messages wait for the main thread's queue
  tick();
  EXPECT_EQ(nboxes(), 3);
  EXPECT_EQ(ncords(), 1);
  EXPECT_EQ(log(), std::vector<std::string>{"r: int 3"});
  EXPECT_EQ(named("foo"), nullptr);
  say({S("script"), S("delete"), S("a")});
  tick();
  EXPECT_EQ(named("a"), nullptr);
  EXPECT_EQ(ncords(), 0);
}

// A patch deleting the thispatcher's own box: the box is freed from the queue, never inside the
// send that asked for it, and the rest of that send still finds the object alive.
TEST_F(ThisPatcher, DeletingItsOwnBoxWaitsForTheQueue) {
  say({S("script"), S("delete"), S("tp")});
  EXPECT_EQ(named("tp"), tpbox);
  // Still alive: more messages reach it in the same call, and are dropped with it.
  say({S("script"), S("newdefault"), S("late"), S("i")});
  tick();
  EXPECT_EQ(named("tp"), nullptr);
  EXPECT_EQ(nboxes(), 0);
  EXPECT_EQ(named("late"), nullptr);
}

// Every message waits, "window" and "replace" included, and they keep their order.
TEST_F(ThisPatcher, EveryMessageIsQueued) {
  box("x", "i", 10, 10);
  say({S("script"), S("move"), S("x"), L(40), L(40)});
  say({S("script"), S("offset"), S("x"), L(1), L(2)});
  say({S("window"), S("flags"), S("nogrow")});
  EXPECT_DOUBLE_EQ(rect_of(named("x")).x, 10);
  tick();
  EXPECT_DOUBLE_EQ(rect_of(named("x")).x, 41);
  EXPECT_DOUBLE_EQ(rect_of(named("x")).y, 42);
}

// The queued call is dropped when the patcher (and with it the thispatcher) goes first.
TEST_F(ThisPatcher, FreedBeforeTheQueueRuns) {
  say({S("script"), S("newdefault"), S("a"), S("i")});
  object_free(patcher);
  patcher = nullptr;
  tick();
  SUCCEED();
}

// A reply goes out of the thispatcher's outlets while the patcher handles its message: an object
// reached by that message ("script send probe bang") sees them.
void *s_seen[2];
struct Probe {
  t_object ob;
};
void probe_bang(Probe *) {
  s_seen[0] = *reinterpret_cast<void **>(gensym("g_thispatcher_out")->s_thing);
  s_seen[1] = *reinterpret_cast<void **>(gensym("g_thispatcher_out2")->s_thing);
}
void *probe_new(t_symbol *, t_atom_long, t_atom *) {
  static t_class *c = nullptr;
  if (!c) {
    c = class_new("scprobe", nullptr, nullptr, sizeof(Probe), nullptr, 0);
    class_addmethod(c, yol_method(probe_bang), "bang", 0);
    class_register(CLASS_NOBOX, c);
  }
  return object_alloc(c);
}

TEST_F(ThisPatcher, ReplyOutletsWhileForwarded) {
  objmaker_addmess(yol_method(probe_new), "scprobe", A_GIMME, 0);
  ASSERT_NE(box("probe", "scprobe"), nullptr);
  s_seen[0] = s_seen[1] = nullptr;
  say({S("script"), S("send"), S("probe"), S("bang")});
  tick();
  EXPECT_EQ(s_seen[0], outlet_nth(tp, 0));
  EXPECT_EQ(s_seen[1], outlet_nth(tp, 1));
  EXPECT_NE(s_seen[0], nullptr);
  EXPECT_EQ(*reinterpret_cast<void **>(gensym("g_thispatcher_out")->s_thing), nullptr);
  EXPECT_EQ(*reinterpret_cast<void **>(gensym("g_thispatcher_out2")->s_thing), nullptr);
}

// What "save" writes, atom by atom ("#N thispatcher ; ...").
std::string saved_by(t_object *tp) {
  auto *b = static_cast<t_binbuf *>(binbuf_new());
  object_method(tp, gensym("save"), b);
  std::string out;
  t_atom_long index = 0, offset = 0;
  t_atom a;
  while (binbuf_getatom(b, &index, &offset, &a) == 0) {
    if (!out.empty()) out += " ";
    if (a.a_type == A_SYM) out += atom_getsym(&a)->s_name;
    else if (a.a_type == A_LONG) out += std::to_string(atom_getlong(&a));
    else if (a.a_type == A_SEMI) out += ";";
    else out += "?";
  }
  freeobject(reinterpret_cast<t_object *>(b));
  return out;
}

TEST_F(ThisPatcher, PoundQBindingAndOldFormatSaving) {
  EXPECT_EQ(gensym("#Q")->s_thing, tp);
  EXPECT_EQ(saved_by(tp), "#N thispatcher ; #Q end ;");
  say({S("savewindow"), L(1)});
  EXPECT_EQ(saved_by(tp), "#N thispatcher ; #Q savewindow 1 ; #Q end ;");
  say({S("end")});
  EXPECT_EQ(gensym("#Q")->s_thing, nullptr);
  // Freeing a thispatcher that still holds "#Q" lets go of it.
  t_object *other = box("t2", "thispatcher");
  ASSERT_EQ(gensym("#Q")->s_thing, jbox_get_object(other));
  script({S("delete"), S("t2")});
  EXPECT_EQ(gensym("#Q")->s_thing, nullptr);
}

TEST_F(ThisPatcher, Assistance) {
  char buf[ASSIST_STRING_MAX];
  object_method(tp, gensym("assist"), nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(0), buf);
  EXPECT_STREQ(buf, " Messages (write,dispose,etc.) to Send to Patcher");
  object_method(tp, gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(0), buf);
  EXPECT_STREQ(buf, " Output From window info Messages");
  object_method(tp, gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(1), buf);
  EXPECT_STREQ(buf, " Pathname If patcher Is a File");
}

}  // namespace
