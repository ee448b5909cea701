// The load-time queue driven with stand-in patchers that log what reaches them, and the patcher
// event objects made by name through the object maker.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console_capture.h"
#include "temp_tree.h"
#include "files/loader_internal.h"
#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "sched/abort_internal.h"
#include "typed_fixture.h"
#include "yol/ext_class.h"
#include "yol/ext_internals.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_filetype.h"
#include "yol/ext_outlet.h"
#include "yol/ext_path.h"
#include "yol/ext_sched.h"

namespace {

// Exercises the queue that sends "loadbang" and then "clean" to patchers, and the objects that
// report patcher and file events. The queue tests use fake patchers that hold their own queue link
// and can run an action inside their loadbang, which lets a test change the queue in the middle of
// a drain. The object tests make real objects from typed text and listen at their outlets with
// recorders. Both kinds write to the shared g_log, so the order of its entries is the order of
// events. The queue is shared by the whole process too, so the queue fixture empties it around
// each test.
std::vector<std::string> g_log;

// A stand-in patcher: keeps its queue link and logs "loadbang" and "clean"; its loadbang can run an
// action (queue, remove or clear while the drain runs).
struct FakePatcher {
  // The object header has to stay first, because the struct is allocated with object_alloc and
  // passed around as a t_object pointer.
  t_object ob;
  // The queue keeps its chain inside the patchers: it writes this link through "setnextloadbang"
  // and reads it through "getnextloadbang".
  t_object *next;
  const char *name;
  // Points at a function held in the fixture's map. A std::function member would not work here, as
  // object_alloc runs no C++ constructor for the struct.
  std::function<void()> *onload;
};

void *fake_getnext(FakePatcher *x, t_object **out) {
  *out = x->next;
  return nullptr;
}
void *fake_setnext(FakePatcher *x, t_object *n) {
  x->next = n;
  return nullptr;
}
void *fake_loadbang(FakePatcher *x) {
  g_log.push_back(std::string("loadbang ") + x->name);
  // The entry is logged before the action runs, so whatever the action logs comes after it. The
  // second check matters because a patcher without an action points at an empty std::function, and
  // calling that would throw.
  if (x->onload && *x->onload) (*x->onload)();
  return nullptr;
}
void *fake_clean(FakePatcher *x) {
  g_log.push_back(std::string("clean ") + x->name);
  return nullptr;
}

t_class *fake_class() {
  static t_class *c = [] {
    t_class *k = class_new("loadbangtest_patcher", nullptr, nullptr, sizeof(FakePatcher), nullptr, 0);
    // These two methods take C pointers rather than atoms, hence A_CANT; "loadbang" and "clean"
    // take no arguments.
    class_addmethod(k, yol_method(fake_getnext), "getnextloadbang", A_CANT, 0);
    class_addmethod(k, yol_method(fake_setnext), "setnextloadbang", A_CANT, 0);
    class_addmethod(k, yol_method(fake_loadbang), "loadbang", 0);
    class_addmethod(k, yol_method(fake_clean), "clean", 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

using V = std::vector<std::string>;

class LoadQueueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loadbang_init(); }
  void SetUp() override {
    // Drops entries an earlier test may have left, which would otherwise be drained along with
    // this test's patchers.
    loadbang_clearqueue();
    g_log.clear();
  }
  void TearDown() override {
    // The queue is emptied before the patchers are freed, since its links run through their
    // memory.
    loadbang_clearqueue();
    for (auto &[n, p] : patchers_) object_free(p);
  }
  // Returns the same patcher for the same name throughout a test, making it on first use. This
  // lets an action name its target, as in P("C"), without holding a pointer. The name is kept as a
  // bare pointer, so it must outlive the patcher; the tests pass string literals.
  t_object *P(const char *name) {
    auto it = patchers_.find(name);
    if (it != patchers_.end()) return &it->second->ob;
    FakePatcher *x = static_cast<FakePatcher *>(object_alloc(fake_class()));
    x->name = name;
    // Creates an empty entry if the test has set no action yet. References into a std::map survive
    // later insertions, so the pointer stays good and an action assigned after this call still
    // takes effect.
    x->onload = &actions_[name];
    patchers_[name] = x;
    return &x->ob;
  }
  void queue(std::initializer_list<const char *> names) {
    for (const char *n : names) loadbang_queueobject(P(n));
  }
  std::map<std::string, FakePatcher *> patchers_;
  std::map<std::string, std::function<void()>> actions_;
};

TEST_F(LoadQueueTest, DrainsInQueueingOrderWithCleanAfterEachLoadbang) {
  queue({"A", "B", "C"});
  loadbang_dequeue();
  EXPECT_EQ(g_log, (V{"loadbang A", "clean A", "loadbang B", "clean B", "loadbang C", "clean C"}));
  g_log.clear();
  loadbang_dequeue();  // emptied: a second drain sends nothing
  EXPECT_TRUE(g_log.empty());
  EXPECT_FALSE(loadbang_isdraining());
}

TEST_F(LoadQueueTest, RemovingBeforeTheDrainKeepsTheOthersInOrder) {
  struct Case {
    const char *removed;
    V loaded;
  };
  // Removes the tail, the middle and the head in turn, then a patcher that is not in the queue.
  // Each drain leaves the queue empty, so the same patchers can be queued again for the next case.
  for (const Case &c : {Case{"C", {"A", "B"}}, Case{"B", {"A", "C"}}, Case{"A", {"B", "C"}},
                        Case{"D", {"A", "B", "C"}}}) {
    SCOPED_TRACE(c.removed);
    P("D");  // exists, never queued
    queue({"A", "B", "C"});
    loadbang_deleteobject(P(c.removed));
    g_log.clear();
    loadbang_dequeue();
    V want;
    for (const std::string &n : c.loaded) {
      want.push_back("loadbang " + n);
      want.push_back("clean " + n);
    }
    EXPECT_EQ(g_log, want);
    g_log.clear();
  }
}

TEST_F(LoadQueueTest, ClearDropsAnIdleQueueButNotARunningDrain) {
  queue({"A", "B"});
  loadbang_clearqueue();
  loadbang_dequeue();
  EXPECT_TRUE(g_log.empty());

  // Here the clear comes from inside A's loadbang, while B and C are still waiting; both are still
  // loaded.
  actions_["A"] = [] { loadbang_clearqueue(); };
  queue({"A", "B", "C"});
  loadbang_dequeue();
  EXPECT_EQ(g_log, (V{"loadbang A", "clean A", "loadbang B", "clean B", "loadbang C", "clean C"}));
}

// Patchers queued while the queue drains (a loadbang that loads another file) are drained too, after
// the ones queued before them, and a drain asked for inside the drain does not start over.
TEST_F(LoadQueueTest, PatchersQueuedDuringTheDrainAreNotDropped) {
  // X and Y go in behind B. The nested loadbang_dequeue must return without walking the queue,
  // otherwise "loadbang B" would be logged before "clean A".
  actions_["A"] = [this] {
    loadbang_queueobject(P("X"));
    loadbang_queueobject(P("Y"));
    loadbang_dequeue();  // the nested load ends
  };
  // Z is queued while X loads, with Y already waiting, so it comes out last.
  actions_["X"] = [this] { loadbang_queueobject(P("Z")); };
  queue({"A", "B"});
  loadbang_dequeue();
  EXPECT_EQ(g_log, (V{"loadbang A", "clean A", "loadbang B", "clean B", "loadbang X", "clean X", "loadbang Y",
                      "clean Y", "loadbang Z", "clean Z"}));
  EXPECT_FALSE(loadbang_isdraining());
}

// A patcher freed while the drain runs leaves it: a later one is never reached, and one freed
// inside its own loadbang gets no "clean".
TEST_F(LoadQueueTest, APatcherLeavingDuringTheDrainIsNotTouchedAgain) {
  // A takes out C before the drain gets there, so C logs nothing. B takes out itself, so its
  // "clean" is missing, yet the walk still finds D after it.
  actions_["A"] = [this] { loadbang_deleteobject(P("C")); };
  actions_["B"] = [this] { loadbang_deleteobject(P("B")); };
  queue({"A", "B", "C", "D"});
  loadbang_dequeue();
  EXPECT_EQ(g_log, (V{"loadbang A", "clean A", "loadbang B", "loadbang D", "clean D"}));
}

// A loadbang abandoned by a stack overflow (unwinding to the abort point around the load) ends that
// walk; the next load's patchers still get theirs.
TEST_F(LoadQueueTest, ADrainAbandonedByAnOverflowLeavesTheQueueWorking) {
  // Jumps straight out of A's loadbang to the surrounding sysexception_try, which returns 1.
  // Nothing after that point in the drain runs, so A gets no "clean" and B no "loadbang".
  actions_["A"] = [] { sysexception_restore(nullptr); };
  queue({"A", "B"});
  EXPECT_EQ(yol::sysexception_try(0, [] { loadbang_dequeue(); }), 1);
  EXPECT_EQ(g_log, V{"loadbang A"});
  // The draining mark must not survive the jump. If it did, the later loadbang_dequeue would take
  // itself for a nested call and send nothing to C.
  EXPECT_FALSE(loadbang_isdraining());
  g_log.clear();
  loadbang_clearqueue();  // the next outermost load begins
  queue({"C"});
  loadbang_dequeue();
  EXPECT_EQ(g_log, (V{"loadbang C", "clean C"}));
}

TEST_F(LoadQueueTest, TheLoaderDrainsThroughTheQueue) {
  t_loader_hooks h;
  loader_gethooks(&h);
  // Compares function addresses, so the loader has to hold these very functions.
  EXPECT_EQ(h.loadbang_dequeue, &loadbang_dequeue);
  EXPECT_EQ(h.loadbang_clearqueue, &loadbang_clearqueue);
}

TEST_F(LoadQueueTest, DebugFlagPostsTheDrainAndTheClear) {
  yoltest::ConsoleCapture console;
  // The flag is global, so its old value is put back before the test ends. The queue is empty
  // here, which shows that both messages are posted even with nothing to do.
  const short debug = g_yol_debug;
  g_yol_debug = 1;
  loadbang_dequeue();
  loadbang_clearqueue();
  g_yol_debug = debug;
  EXPECT_EQ(console.texts(), (V{"loadbang_dequeue...", "loadbang_clearqueue"}));
}

// ---- the objects -----------------------------------------------------------------------------------

using internalstest::Rec;

void *rec_bang(Rec *x) {
  g_log.push_back(std::to_string(x->tag) + ":bang");
  return nullptr;
}
void *rec_int(Rec *x, t_atom_long n) {
  g_log.push_back(std::to_string(x->tag) + ":int " + std::to_string(n));
  return nullptr;
}
t_class *rec_class() {
  static t_class *c = internalstest::recorder_class("loadbangtest_rec", sizeof(Rec), {.on_int = yol_method(rec_int), .on_bang = yol_method(rec_bang)});
  return c;
}

// The key queries set in SetUp are lambdas that capture nothing, so the tests steer them through
// these two globals.
bool g_cmdshift = false;
bool g_noloadbangdisable = false;

class EventObjectTest : public internalstest::TypedFixture {
 protected:
  static void SetUpTestSuite() {
    objmaker_init();
    internals_init();
    loadbang_init();
  }
  void SetUp() override {
    g_log.clear();
    loadbang_setkeyqueries([] { return static_cast<t_atom_long>(g_cmdshift); },
                           [] { return static_cast<t_atom_long>(g_noloadbangdisable); });
  }
  void TearDown() override {
    // Takes out the queries and resets both flags, so that no held key carries over to the next
    // test. The base TearDown is called by hand because this override replaces it.
    loadbang_setkeyqueries(nullptr, nullptr);
    g_cmdshift = g_noloadbangdisable = false;
    internalstest::TypedFixture::TearDown();
  }
  t_object *make(const char *text) { return make_recorded(rec_class(), text); }
  static V log() {
    V l = g_log;
    g_log.clear();
    return l;
  }
};

TEST_F(EventObjectTest, LoadbangHoldsBackOnlyItsLoadPassWhileCommandShiftAreDown) {
  t_object *x = make("loadbang");
  ASSERT_NE(x, nullptr);
  struct Case {
    bool held, keepfiring;
    const char *msg;
    V out;
  };
  // Only the second case is silent: keys held, noloadbangdisable off, message "loadbang". Turning
  // on noloadbangdisable lets it through again, and "bang" and "dblclick" ignore the keys.
  for (const Case &c : {Case{false, false, "loadbang", {"0:bang"}}, Case{true, false, "loadbang", {}},
                        Case{true, true, "loadbang", {"0:bang"}}, Case{true, false, "bang", {"0:bang"}},
                        Case{true, false, "dblclick", {"0:bang"}}}) {
    SCOPED_TRACE(std::string(c.msg) + (c.held ? " held" : "") + (c.keepfiring ? " noloadbangdisable" : ""));
    g_cmdshift = c.held;
    g_noloadbangdisable = c.keepfiring;
    object_method(x, gensym(c.msg));
    EXPECT_EQ(log(), c.out);
  }
  // g_cmdshift is still true from the last case, so this also shows that a bang through the inlet
  // gets past held keys.
  in(x, 0, "bang");  // a click through its inlet
  EXPECT_EQ(log(), V{"0:bang"});
}

TEST_F(EventObjectTest, ClosebangFreebangAndActiveReportTheirEvents) {
  t_object *close = make("closebang");
  t_object *fb = make("freebang");
  t_object *act = make("active");
  ASSERT_TRUE(close && fb && act);
  EXPECT_EQ(inlet_count(close), 0);  // no inlets: told by the patcher only
  EXPECT_EQ(inlet_count(fb), 0);
  EXPECT_EQ(inlet_count(act), 0);

  // The two objects listen for different messages: closebang answers a plain "bang", freebang its
  // own "freebang".
  object_method(close, gensym("bang"));
  object_method(fb, gensym("freebang"));
  EXPECT_EQ(log(), (V{"0:bang", "0:bang"}));
  {
    yoltest::ConsoleCapture console;  // "freebang" is for the patcher's code only
    // typedmess delivers it the way an ordinary message arrives, while object_method above calls
    // the method directly. The log stays empty, so only the direct call produces a bang.
    typedmess(fb, gensym("freebang"), 0, nullptr);
  }
  EXPECT_TRUE(log().empty());

  // Any non-zero number comes out as 1, so -5 and 3 both give 1. Repeats are not filtered: 3
  // followed by 1 reports 1 twice.
  for (t_atom_long n : {-5, 0, 3, 1}) object_method(act, gensym("int"), n);
  EXPECT_EQ(log(), (V{"0:int 1", "0:int 0", "0:int 1", "0:int 1"}));
}

TEST_F(EventObjectTest, AssistanceTexts) {
  struct Case {
    const char *text;
    const char *assist;
  };
  for (const Case &c : {Case{"loadbang", " Outputs bang When Patcher Window is Loaded"},
                        Case{"closebang", " Sends bang When Patcher Window Is Closed"},
                        Case{"freebang", " Sends bang When Patcher Is Freed"},
                        Case{"active", " 1 When Window Active, O When Window Inactive"}}) {
    SCOPED_TRACE(c.text);
    t_object *x = make(c.text);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(assist(x, 2, 0), c.assist);
    // An outlet index past the last one gives an empty text.
    EXPECT_EQ(assist(x, 2, 1), "");
  }
  // The inlet carries the same text as the outlet.
  EXPECT_EQ(assist(make("loadbang"), 1, 0), " Outputs bang When Patcher Window is Loaded");
}

// ---- opened ----------------------------------------------------------------------------------------

// Logs "outlet:symbol text", marked "(locked)" when the lockout flag is up.
void *opened_rec_any(Rec *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string t = std::to_string(x->tag) + ":" + s->s_name;
  // Reads each argument as a symbol, which fits the three outlets of opened: type, file name and
  // full path.
  for (t_atom_long i = 0; i < argc; ++i) t += std::string(" ") + atom_getsym(argv + i)->s_name;
  // lockout_set returns the previous value, so setting 0 and putting the result back reads the
  // flag without changing it.
  const short locked = lockout_set(0);
  lockout_set(locked);
  g_log.push_back(t + (locked ? " (locked)" : ""));
  return nullptr;
}
t_class *opened_rec_class() {
  static t_class *c =
      internalstest::recorder_class("openedtest_rec", sizeof(Rec), {.on_any = yol_method(opened_rec_any)});
  return c;
}

class OpenedTest : public EventObjectTest {
 protected:
  void SetUp() override {
    // The base SetUp comes first, as it empties the log and installs the key queries.
    EventObjectTest::SetUp();
    tree.file("doc.yolpat", "{}");
    ASSERT_EQ(path_frompathname(tree.at().c_str(), &folder, nullptr), 0);
    // The expected path is built by the same path functions from the folder number, not from the
    // temporary tree's own text, so a different spelling of the same folder cannot fail the
    // comparison.
    char full[YOL_PATH_CHARS];
    ASSERT_EQ(path_topathname(folder, "doc.yolpat", full), 0);
    fullname = full;
  }
  t_object *opened(const char *text) { return make_recorded(opened_rec_class(), text); }
  yoltest::TempTree tree{"yolopened"};
  short folder = 0;
  std::string fullname;
};

TEST_F(OpenedTest, ReportsEachDocumentOfItsTypeFromTheQueue) {
  t_object *any = opened("opened");
  t_object *text = opened("opened TEXT");
  ASSERT_TRUE(any && text);
  EXPECT_EQ(outlet_count(any), 3);
  const t_fourcc yolb = YOL_FOURCC('y', 'o', 'l', 'b');
  // Returns 1 because the object without a filter accepts the type; the one filtering TEXT ignores
  // it.
  EXPECT_EQ(opened_load("doc.yolpat", folder, yolb), 1);
  EXPECT_TRUE(log().empty());  // the output waits for the main thread's queue
  yol_tick();
  // only the one without a filter, right to left, under the lockout flag
  EXPECT_EQ(log(), (V{"2:symbol yolb (locked)", "1:symbol doc.yolpat (locked)",
                      "0:symbol " + fullname + " (locked)"}));
  // TEXT passes both objects, and each sends from three outlets, which makes the six entries.
  EXPECT_EQ(opened_load("doc.yolpat", folder, YOL_FOURCC('T', 'E', 'X', 'T')), 1);
  yol_tick();
  EXPECT_EQ(log().size(), 6u);         // both
  object_method(any, gensym("bang"));  // the last report again, at once
  EXPECT_EQ(log(), (V{"2:symbol TEXT", "1:symbol doc.yolpat", "0:symbol " + fullname}));
  // one freed before the queue runs leaves the chain, and its queue element goes with it
  t_object *gone = typed("opened");
  // The report is now pending for "gone" as well, and it is freed before yol_tick runs the queue.
  EXPECT_EQ(opened_load("doc.yolpat", folder, YOL_FOURCC('J', 'S', 'O', 'N')), 1);
  object_free(gone);
  yol_tick();
  EXPECT_EQ(log(), (V{"2:symbol JSON (locked)", "1:symbol doc.yolpat (locked)",
                      "0:symbol " + fullname + " (locked)"}));
  // The yolb and JSON reports did not pass its filter, so its last report is still the TEXT one.
  object_method(text, gensym("bang"));  // the one filtering TEXT still holds its own report
  EXPECT_EQ(log(), (V{"2:symbol TEXT", "1:symbol doc.yolpat", "0:symbol " + fullname}));
}

TEST_F(OpenedTest, TheLoaderHearsWhetherAnyoneListened) {
  t_object *text = typed("opened TEXT");
  ASSERT_NE(text, nullptr);
  // The only object in the chain filters TEXT, so a yolb document finds no listener and the result
  // is 0.
  EXPECT_EQ(opened_load("doc.yolpat", folder, YOL_FOURCC('y', 'o', 'l', 'b')), 0);
  object_free(text);  // freed: out of the chain
  EXPECT_EQ(opened_load("doc.yolpat", folder, YOL_FOURCC('T', 'E', 'X', 'T')), 0);
  EXPECT_EQ(opened_load(nullptr, folder, YOL_FOURCC('T', 'E', 'X', 'T')), 0);
  // Runs the queue once more after the object is gone; a report still pending for it would be
  // delivered to freed memory here.
  yol_tick();
}

TEST_F(OpenedTest, APatcherThatCannotBeFoundIsReportedAndTheReportStillGoesOut) {
  yoltest::ConsoleCapture cap;
  // With "----" in the type position a TEXT document is still accepted. The next argument names a
  // patcher to open.
  t_object *x = opened("opened ---- yt_nowhere");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(opened_load("doc.yolpat", folder, YOL_FOURCC('T', 'E', 'X', 'T')), 1);
  // The error is already posted before yol_tick, so the patcher is looked up during opened_load
  // and only the output waits for the queue.
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"can't open yt_nowhere"});
  yol_tick();
  // One entry for each of the three outlets, so the failed open did not hold back the report.
  EXPECT_EQ(log().size(), 3u);
}

TEST_F(OpenedTest, TheLoaderTellsItAndItsAssistance) {
  t_loader_hooks h;
  loader_gethooks(&h);
  ASSERT_NE(h.opened_load, nullptr);
  t_object *x = opened("opened");
  // Goes through the loader's hook instead of calling opened_load by name, which shows that the
  // hook leads to the same reports.
  h.opened_load("doc.yolpat", folder, YOL_FOURCC('T', 'E', 'X', 'T'));
  yol_tick();
  EXPECT_EQ(log().size(), 3u);
  EXPECT_EQ(assist(x, 1, 0), " bang Reports Opened Filename and Type");
  EXPECT_EQ(assist(x, 2, 0), " Pathname");
  EXPECT_EQ(assist(x, 2, 1), " Filename");
  EXPECT_EQ(assist(x, 2, 2), " Four-character Type Code");
}

}  // namespace
