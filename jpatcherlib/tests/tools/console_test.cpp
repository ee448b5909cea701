// The console without a display: the post queue and its ring, the rate limit and tracing, lines
// posted before the window, rows joined from the posting flags, the viewer's answers to its data
// view (texts, colours, values), the window's commands, its patcher and its preferences. The
// window is made as the program makes it, but lines are kept without a display; the data view is
// shown in a recording stand-in of a table, which plays the selection. Time and the main tick are
// driven by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "dataview/dataview_fixture.h"
#include "obj/outlet_internal.h"
#include "prefs_home.h"
#include "sched/sched_internal.h"
#include "temp_tree.h"
#include "test_atoms.h"
#include "tools/console/console_internal.h"
#include "toolwindow/bad_places.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_filetype.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_preferences.h"
#include "yol/ext_yolapp.h"
#include "yol/jbox.h"
#include "yol/jclipboard.h"
#include "yol/jconsole.h"
#include "yol/jfontpanel.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcherlib_ui.h"

namespace {

// The stand-in table, which can post a line while the drain hands it rows.
class RecordingComponent : public dataviewtest::RecordingComponent {
 public:
  using dataviewtest::RecordingComponent::RecordingComponent;
  void handleNotification(t_object *dv, t_symbol *name, void *data) override {
    dataviewtest::RecordingComponent::handleNotification(dv, name, data);
    if (name == gensym("numrowschanged") && !postwhileadding.empty()) {
      const std::string text = postwhileadding;
      postwhileadding.clear();
      post("%s", text.c_str());
    }
  }
  std::string postwhileadding;
};

struct Row {
  std::string name, text;
  t_atom_long kind;
  bool operator==(const Row &o) const { return name == o.name && text == o.text && kind == o.kind; }
};
std::ostream &operator<<(std::ostream &os, const Row &r) {
  return os << r.kind << " '" << r.name << ": " << r.text << "'";
}

t_object *thing() { return static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("linklist"))); }

class Console : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    console_setkeepwithoutdisplay(true);
    jpatcherlib_ui_install();
    yolapp_receiver_init();
    internals_init();
    jpatcherlib_init();
    dataviewtest::view_class();
    sysqelem_setflushinterval(-1);  // the system queue drains on every tick
  }
  void SetUp() override {
    s_current = this;
    jdataview_setcomponentmaker([](t_object *owner) -> t_jdataview_component * {
      s_current->components.push_back(std::make_unique<RecordingComponent>(owner, &s_current->log));
      return s_current->components.back().get();
    });
    at(0);
    open();
  }
  void TearDown() override {
    close();
    console_clearprepost();
    jdataview_setcomponentmaker(nullptr);
    g_outlet_trace.tracing = 0;
    for (dataviewtest::View *v : views) object_free(v);
    s_current = nullptr;
  }

  // The window, and its data view shown in a stand-in table.
  void open() {
    window = jyolwindow_make();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(yolviewer_get(), nullptr);
    dv = yolviewer_get()->dv;
    auto *v = static_cast<dataviewtest::View *>(object_alloc(dataviewtest::view_class()));
    v->log = &log;
    views.push_back(v);
    jdataview_patchervis(dv, &v->ob);
    table = components.back().get();
  }
  void close() {
    if (jyolwindow_get()) object_free(jyolwindow_get());
    window = nullptr;
    dv = nullptr;
    table = nullptr;
  }

  static void at(double t) {
    sched_settimertime(t);
    yol_tick();
  }

  std::vector<Row> rows() const {
    std::vector<Row> out;
    for (t_atom_long i = 0; dv && i < jdataview_getnumrows(dv); ++i) {
      auto *r = static_cast<t_postrow *>(jdataview_id2row(dv, i));
      out.push_back({r->name->s_name, r->text, r->kind});
    }
    return out;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Row &r : rows()) out.push_back(r.text);
    return out;
  }
  t_postrow *row(t_atom_long i) const { return static_cast<t_postrow *>(jdataview_id2row(dv, i)); }
  void select(std::vector<t_atom_long> which) { table->selection = std::move(which); }
  t_atom_long enabled(const char *command) {
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(
        object_method(window, gensym("updatecommand"), gensym(command), &handled)));
  }
  // A command as the view passes it on: the window answers that it handled it.
  void command(const char *name) {
    t_atom rv;
    ASSERT_EQ(object_method_typed(window, gensym(name), 0, nullptr, &rv), YOL_ERR_NONE);
    EXPECT_EQ(atom_getlong(&rv), 1) << name;
  }

  inline static Console *s_current = nullptr;
  yoltest::PrefsHome home;                // the preferences folder of the test
  yoltest::ConsoleCapture capture{true};  // sees every line, and hands it on to the console
  t_jyolwindow *window = nullptr;
  t_object *dv = nullptr;
  RecordingComponent *table = nullptr;
  std::vector<std::unique_ptr<RecordingComponent>> components;
  std::vector<dataviewtest::View *> views;
  dataviewtest::Log log;
  t_atom_long handled = 0;
};

// ---- The queue ----

// The console's sink writes each line to standard output as it is posted, named as a row names it,
// and still queues it for the window.
TEST_F(Console, EveryLineAlsoGoesToStandardOutputAsItIsPosted) {
  t_object *list = thing();
  testing::internal::CaptureStdout();
  object_post(list, "to the terminal");
  post("plain");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "linklist: to the terminal\nplain\n");
  at(0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"to the terminal", "plain"}));
  object_free(list);
}

TEST_F(Console, ABurstBeyondTheRingShowsItsFirst10000LinesThenOneTruncationRow) {
  for (int i = 0; i <= CONSOLE_CAPACITY; ++i) post("line %d", i);
  EXPECT_EQ(capture.count(), static_cast<size_t>(CONSOLE_CAPACITY + 1)) << "every line reaches the capture";
  at(0);
  std::vector<std::string> shown = texts();
  ASSERT_EQ(shown.size(), static_cast<size_t>(CONSOLE_CAPACITY)) << "one drain takes at most the ring";
  EXPECT_EQ(shown.front(), "line 0");
  EXPECT_EQ(shown.back(), "line 9999");
  for (int i = 0; i < 3; ++i) at(0);
  const std::vector<Row> all = rows();
  ASSERT_EQ(all.size(), static_cast<size_t>(CONSOLE_CAPACITY + 1));
  EXPECT_EQ(
      all.back(),
      (Row{"", "Too many lines (> 10000) were posted to the Yol Window at once; output truncated.", 1}));
  // The ring takes lines again once it has been emptied.
  at(500);
  post("after");
  at(500);
  EXPECT_EQ(texts().back(), "after");
  EXPECT_EQ(rows().size(), static_cast<size_t>(CONSOLE_CAPACITY + 2));
}

TEST_F(Console, PostsFasterThanTheRateLimitAreDrainedTogetherWhenItsClockFires) {
  post("first");
  at(0);
  EXPECT_EQ(texts(), std::vector<std::string>{"first"}) << "the first line shows on the next tick";
  at(50);
  post("second");
  at(120);
  post("third");
  at(199);
  EXPECT_EQ(texts().size(), 1u);
  at(200);  // the clock fires in this tick's poll; its drain runs on the next
  at(200);
  EXPECT_EQ(texts(), (std::vector<std::string>{"first", "second", "third"}));
  // After a quiet spell the next line shows at once again.
  at(1000);
  post("fourth");
  at(1000);
  EXPECT_EQ(texts().back(), "fourth");
}

// A line posted while a drain that the rate clock started hands its rows over waits for a drain of
// its own.
TEST_F(Console, ALinePostedWhileRowsAreHandedOverIsNotStranded) {
  post("first");
  at(0);
  post("second");  // within the rate limit: the clock is armed
  at(50);
  table->postwhileadding = "posted while rows were added";
  at(200);
  at(200);
  EXPECT_EQ(texts(), (std::vector<std::string>{"first", "second"}));
  for (double t : {300.0, 400.0, 400.0}) at(t);
  EXPECT_EQ(texts().back(), "posted while rows were added");
}

// The table's delete key takes rows out without telling the viewer: the rows are freed at the next
// drain, and a line that would have joined a deleted row starts a new one.
TEST_F(Console, RowsTheTableDeletedAreFreedAndNotJoined) {
  object_poststring(nullptr, 0, 7, "open");
  post("other");
  at(0);
  select({0, 1});
  jdataview_deleteselectedrows(dv);
  EXPECT_EQ(yolviewer_get()->nrows, 2);
  object_poststring(nullptr, 0, 6, "joins nothing");
  at(1000);  // the rate clock fires
  at(1000);
  EXPECT_EQ(texts(), std::vector<std::string>{"joins nothing"});
  EXPECT_EQ(yolviewer_get()->nrows, 1);
}

TEST_F(Console, WhileMessagesAreTracedEveryPostShowsOnAFollowingTick) {
  post("first");
  at(0);
  g_outlet_trace.tracing = 1;
  for (double t : {10.0, 20.0, 30.0}) {
    post("traced at %g", t);
    at(t);
  }
  EXPECT_EQ(texts(), (std::vector<std::string>{"first", "traced at 10", "traced at 20", "traced at 30"}));
}

TEST_F(Console, LinesPostedBeforeTheWindowShowInOrderBeforeLaterOnes) {
  close();
  post("early one");
  object_error(nullptr, "early two");
  EXPECT_EQ(capture.count(), 2u);
  open();
  post("late");
  at(0);
  EXPECT_EQ(rows(), (std::vector<Row>{{"", "early one", 0}, {"", "early two", 1}, {"", "late", 0}}));
}

// Posts from other threads while the window is being made: none is stranded in the early list.
TEST_F(Console, NoLineFromAnotherThreadIsLostWhileTheWindowIsMade) {
  close();
  constexpr int kThreads = 4, kEach = 400;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) object_post(nullptr, "thread %d line %d", t, i);
    });
  open();
  for (std::thread &th : threads) th.join();
  for (int i = 0; i < 5; ++i) at(1000.0 * (i + 1));
  EXPECT_EQ(texts().size(), static_cast<size_t>(kThreads * kEach));
}

// ---- Joining lines into rows ----

struct Post {
  int who;  // 0 none, 1 or 2 an object
  t_atom_long flags;
  std::string text;
};
struct JoinCase {
  const char *what;
  std::vector<Post> posts;
  std::vector<std::string> rows;
};

TEST_F(Console, TheFlagsJoinLinesIntoRows) {
  const JoinCase cases[] = {
      {"append then append-and-end make one row; begin closes it",
       {{1, 2, "A"}, {1, 6, "B"}, {1, 1, "dropped"}, {1, 6, "C"}},
       {"A B", "C"}},
      {"end alone adds no text", {{1, 7, "X"}, {1, 4, "ignored"}, {1, 4, ""}}, {"X"}},
      {"append-and-end joins the row a full line left open", {{1, 7, "A"}, {1, 6, "B"}}, {"A B"}},
      {"begin-if-other continues the same object's line and starts another's",
       {{1, 14, "A"}, {1, 14, "B"}, {2, 14, "C"}},
       {"A B", "C"}},
      {"a pending line goes to a new closed row at a begin",
       {{1, 2, "half"}, {2, 7, "next"}},
       {"half", "next"}},
  };
  t_object *objects[3] = {nullptr, thing(), thing()};
  for (const JoinCase &c : cases) {
    SCOPED_TRACE(c.what);
    command("yolclearall");
    for (const Post &p : c.posts) object_poststring(objects[p.who], 0, p.flags, p.text.c_str());
    object_poststring(nullptr, 0, POST_FLAG_BEGIN, "");  // closes whatever is open
    at(1000.0 * (&c - cases + 1));
    EXPECT_EQ(texts(), c.rows);
  }
  object_free(objects[1]);
  object_free(objects[2]);
}

TEST_F(Console, ALineLongerThanTheBufferIsCut) {
  const std::string big(3000, 'x');
  object_poststring(nullptr, 0, 2, big.c_str());
  object_poststring(nullptr, 0, 6, "more");
  at(0);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0], std::string(CONSOLE_LINEBUFFER - 1, 'x'));
}

// ---- Rows ----

TEST_F(Console, RowsAreColouredByKindAndStriped) {
  for (t_atom_long kind = 0; kind <= 3; ++kind) object_poststring(nullptr, kind, 7, "line");
  object_poststring(nullptr, 257, 7, "a kind the console does not know is a post");
  at(0);
  EXPECT_EQ(row(4)->kind, POST_KIND_POST);
  struct Case {
    t_atom_long rownum, odd;
    t_jrgba colour;
  } const cases[] = {
      {0, 0, {1, 1, 1, 1}},
      {0, 1, {0.96, 0.96, 0.96, 1}},
      {1, 0, {1, 0.75, 0.74, 1}},
      {1, 1, {1 / 1.07, 0.75 / 1.07, 0.74 / 1.07, 1}},
      {2, 1, {1 / 1.07, 0.87 / 1.07, 0.70 / 1.07, 1}},
      {3, 0, {0.76, 0.87, 1, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.rownum) + " odd " + std::to_string(c.odd));
    t_jrgba got{};
    jdataview_getrowcolor(dv, row(c.rownum), c.odd, &got);
    // The defaults come through the attributes' float atoms.
    EXPECT_NEAR(got.red, c.colour.red, 1e-6);
    EXPECT_NEAR(got.green, c.colour.green, 1e-6);
    EXPECT_NEAR(got.blue, c.colour.blue, 1e-6);
    EXPECT_NEAR(got.alpha, c.colour.alpha, 1e-6);
  }
}

TEST_F(Console, APatcherPostsAsPatcherAndAFreedObjectLeavesItsRowWithoutIt) {
  auto *patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  t_object *list = thing();
  object_post(patcher, "from the patcher");
  object_warn(list, "from the list");
  object_post(list, "waits in the ring");
  object_free(list);  // freed with a line still queued
  at(0);
  EXPECT_EQ(rows(), (std::vector<Row>{{"patcher", "from the patcher", 0},
                                      {"linklist", "from the list", 2},
                                      {"linklist", "waits in the ring", 0}}));
  EXPECT_EQ(console_weak_rowobject(row(0)), patcher);
  EXPECT_EQ(console_weak_rowobject(row(1)), nullptr);
  EXPECT_EQ(console_weak_rowobject(row(2)), nullptr);
  object_free(patcher);
  EXPECT_EQ(console_weak_rowobject(row(0)), nullptr) << "a row forgets its object when it is freed";
}

// An object that posts from its own free function leaves a row that does not reach it.
void poster_free(t_object *x) { object_post(x, "going"); }
TEST_F(Console, AnObjectPostingWhileItIsFreedIsNotHeld) {
  static t_class *c = [] {
    t_class *k =
        class_new("consoletest_poster", nullptr, yol_method(poster_free), sizeof(t_object), nullptr, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  auto *x = static_cast<t_object *>(object_alloc(c));
  object_post(x, "here");
  object_free(x);
  at(0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"here", "going"}));
  EXPECT_EQ(rows()[1].name, "consoletest_poster");
  EXPECT_EQ(console_weak_rowobject(row(0)), nullptr);
  EXPECT_EQ(console_weak_rowobject(row(1)), nullptr);
}

TEST_F(Console, TheViewerAnswersItsCells) {
  const std::string longtext(600, 'm');
  t_object *list = thing();
  object_post(list, "%s", longtext.c_str());
  at(0);
  char cell[512];
  jdataview_getcelltext(dv, gensym("message"), row(0), cell, sizeof cell);
  EXPECT_EQ(std::string(cell), std::string(511, 'm'));
  jdataview_getcelltext(dv, gensym("object"), row(0), cell, sizeof cell);
  EXPECT_STREQ(cell, "linklist");
  t_atom value[2];
  t_atom_long count = 2;
  jdataview_getcellvalue(dv, gensym("order"), row(0), &count, value);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(atom_getlong(value), row(0)->order);
  count = 2;
  jdataview_getcellvalue(dv, gensym("message"), row(0), &count, value);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(jdataview_getrowobject(dv, row(0)), &row(0)->ob);
  // The cell hints: the object's name only while it lives.
  char *head = nullptr, *text = nullptr;
  char ismessage = 1, user = 1;
  object_method(yolviewer_get(), gensym("cellclue"), gensym("object"), row(0), &head, &text, &ismessage,
                &user);
  EXPECT_STREQ(head, "Name of Object Posting Message");
  EXPECT_STREQ(text, "linklist");
  EXPECT_EQ(ismessage, 0);
  object_free(list);
  object_method(yolviewer_get(), gensym("cellclue"), gensym("object"), row(0), &head, &text, &ismessage,
                &user);
  EXPECT_STREQ(text, "");
  object_method(yolviewer_get(), gensym("cellclue"), gensym("order"), row(0), &head, &text, &ismessage,
                &user);
  EXPECT_STREQ(head, "yolwindow");
  EXPECT_STREQ(text, "ordercell");
  EXPECT_EQ(ismessage, 1);
}

// ---- Commands ----

TEST_F(Console, RevealAndDialogNeedOneSelectedRowWithALiveObject) {
  t_object *live = thing(), *gone = thing();
  object_post(live, "live");
  object_post(gone, "gone");
  post("nobody");
  at(0);
  object_free(gone);
  struct Case {
    const char *what;
    std::vector<t_atom_long> selection;
    t_atom_long enabled;
  } const cases[] = {
      {"no selection", {}, 0},          {"two rows", {0, 1}, 0},   {"a freed object", {1}, 0},
      {"a row without object", {2}, 0}, {"a live object", {0}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    select(c.selection);
    for (const char *name : {"reveal", "dialog"}) {
      handled = 0;
      EXPECT_EQ(enabled(name), c.enabled) << name;
      EXPECT_EQ(handled, 1) << "the window answers for its commands";
    }
    EXPECT_EQ(enabled("copy"), c.selection.empty() ? 0 : 1);
  }
  select({});
  EXPECT_EQ(enabled("selectall"), 1);
  EXPECT_EQ(enabled("paste"), 0) << "a command the window does not have is disabled";
  command("reveal");  // nothing selected: nothing happens
  object_free(live);
}

// "selectedboxes": the box of the object that posted the first selected row, else an error.
TEST_F(Console, TheSelectedBoxIsTheBoxOfTheRowsObject) {
  auto *patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  t_object *box = newobject_sprintf(patcher, "@yolclass newobj @text \"t b\" @patching_rect 10 10 40 20");
  ASSERT_NE(box, nullptr);
  object_post(jbox_get_object(box), "from a box");
  object_post(patcher, "from the patcher, which has no box");
  at(0);
  auto selected = [this](std::vector<t_atom_long> rows) -> t_object * {
    select(std::move(rows));
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    t_object *found = nullptr;
    if (object_attr_getvalueof(&window->ob, gensym("selectedboxes"), &argc, &argv) == YOL_ERR_NONE &&
        argc == 1)
      found = static_cast<t_object *>(atom_getobj(argv));
    sysmem_freeptr(argv);
    return found;
  };
  EXPECT_EQ(selected({0}), box);
  EXPECT_EQ(selected({0, 1}), box) << "the first selected row";
  EXPECT_EQ(selected({1}), nullptr);
  EXPECT_EQ(selected({}), nullptr);
  object_free(patcher);
  EXPECT_EQ(selected({0}), nullptr) << "the object went with its patcher";
}

TEST_F(Console, SortByTimeRestoresThePostingOrder) {
  for (const char *t : {"banana", "cherry", "apple"}) post("%s", t);
  at(0);
  jdataview_sort(dv, gensym("message"), 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{"apple", "banana", "cherry"}));
  command("sortbytime");
  EXPECT_EQ(texts(), (std::vector<std::string>{"banana", "cherry", "apple"}));
}

std::string clipboard_text() {
  t_handle h = sysmem_newhandle(0);
  std::string out;
  if (jclipboard_getstore()->gettext(h) == 0) out.assign(*h, sysmem_handlesize(h));
  sysmem_freehandle(h);
  return out;
}

std::string file_text(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST_F(Console, CopyCutAndSaveGiveNameAndMessageARow) {
  t_object *list = thing();
  object_post(list, "one");
  post("two");
  object_error(list, "%s", std::string(600, 'e').c_str());
  at(0);
  const std::string all = "linklist: one\rtwo\rlinklist: " + std::string(511, 'e') + "\r";

  select({0, 1});
  command("copy");
  EXPECT_EQ(clipboard_text(), "linklist: one\rtwo\r");

  yoltest::TempTree tree("yolconsole");
  const std::string path = tree.at("console.txt");
  EXPECT_EQ(object_method(window, gensym("saveto"), path.c_str(), static_cast<t_ptr_int>(0)), nullptr);
  EXPECT_EQ(file_text(path), all);

  // A file that cannot be made is reported and the rows stay.
  capture.clear();
  const std::string bad = tree.at("missing/folder/console.txt");
  EXPECT_NE(object_method(window, gensym("saveto"), bad.c_str(), static_cast<t_ptr_int>(0)), nullptr);
  EXPECT_EQ(capture.texts(POST_KIND_ERROR), std::vector<std::string>{bad + ": could not create the file"});
  EXPECT_EQ(texts().size(), 3u);
  // A file that opens but takes no text (a full device) is reported as not written.
  capture.clear();
  EXPECT_NE(object_method(window, gensym("saveto"), "/dev/full", static_cast<t_ptr_int>(0)), nullptr);
  EXPECT_EQ(capture.texts(POST_KIND_ERROR), std::vector<std::string>{"/dev/full: could not write the file"});
  EXPECT_EQ(texts().size(), 3u);

  select({2});
  command("cut");
  EXPECT_EQ(clipboard_text(), "linklist: " + std::string(511, 'e') + "\r");
  EXPECT_EQ(texts(), (std::vector<std::string>{"one", "two"}));
  command("yolclearall");
  EXPECT_TRUE(texts().empty());
  EXPECT_NE(object_method(window, gensym("saveto"), path.c_str(), static_cast<t_ptr_int>(0)), nullptr)
      << "nothing to save";
  object_free(list);
}

TEST_F(Console, TheWindowSavesTextFiles) {
  short count = 0;
  t_fourcc *types = nullptr;
  EXPECT_EQ(object_method(window, gensym("gettypelist"), nullptr, &count, &types), nullptr);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(types[0], YOL_FOURCC('T', 'E', 'X', 'T'));
  sysmem_freeptr(types);
  char ext[8] = "";
  object_method(window, gensym("getdefext"), nullptr, ext);
  EXPECT_STREQ(ext, ".txt");
  for (const char *m : {"gettypelist", "getdefext", "getdeftype"})
    EXPECT_EQ(static_cast<t_atom_long>(
                  reinterpret_cast<t_ptr_int>(object_method(window, gensym(m), nullptr, nullptr, nullptr))),
              -1)
        << m;
}

// ---- The window ----

TEST_F(Console, TheWindowIsALockedPatcherWithOneViewer) {
  t_object *p = window->patcher;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(object_attr_getsym(p, gensym("title")), gensym("Yol"));
  EXPECT_EQ(object_attr_getsym(p, gensym("toolbarid")), gensym("yolwindow"));
  EXPECT_EQ(object_attr_getsym(p, gensym("defaultfocusbox")), gensym("theyolviewer"));
  EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1);
  double r[4] = {};
  object_attr_getdouble_array(p, gensym("defrect"), 4, r);
  EXPECT_EQ((std::vector<double>{r[0], r[1], r[2], r[3]}), (std::vector<double>{730, 100, 475, 480}));
  t_object *box = window->box;
  ASSERT_EQ(box, reinterpret_cast<t_object *>(yolviewer_get()));
  EXPECT_EQ(object_attr_getsym(box, gensym("varname")), gensym("theyolviewer"));
  EXPECT_EQ(object_attr_getsym(box, gensym("fontname")), gensym("Arial"));
  EXPECT_EQ(object_attr_getfloat(box, gensym("fontsize")), 12);
  EXPECT_EQ(jdataview_getfontname(dv), gensym("Arial"));
  EXPECT_EQ(jdataview_getheight(dv), console_rowheight(gensym("Arial"), 12));
  EXPECT_EQ(console_rowheight_for(14), 18) << "a 12-point font measured 14 high";
  EXPECT_EQ(jcolumn_getvisible(jdataview_getnamedcolumn(dv, gensym("order"))), 0);
  short x = 5, y = 5;
  post_getpos(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(Console, ThePreferencesAndTheColumnWidthsFile) {
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  ASSERT_EQ(preferences_getatoms("yolwindow_rect", &argc, &argv), 0);
  ASSERT_EQ(argc, 4);
  EXPECT_EQ(atom_getfloat(argv + 2), 475);
  sysmem_freeptr(argv);
  EXPECT_EQ(preferences_getsym("yolwindow_fontname"), gensym("Arial"));
  EXPECT_EQ(preferences_getlong("yolwindow_fontsize"), 12);
  preferences_setfloat("yolwindow_fontsize", 0);
  EXPECT_EQ(preferences_getlong("yolwindow_fontsize"), 12) << "a size of 0 is not taken";
  // The preferences leave the open window's font; the font panel's choice reaches it.
  preferences_setsym("yolwindow_fontname", gensym("Times"));
  preferences_setlong("yolwindow_fontsize", 10);
  EXPECT_EQ(jdataview_getfontname(dv), gensym("Arial"));
  t_symbol *shown = nullptr;
  double shownsize = 0;
  fontpanel_clientwindow_getfontinfo(&window->ob, &shown, &shownsize, nullptr);
  EXPECT_EQ(shown, gensym("Arial")) << "the window told the panel its font";
  EXPECT_EQ(shownsize, 12);
  fontpanel_clientwindow_setfontinfo(&window->ob, gensym("Courier"), 16, 0);
  object_method(window, gensym("fontinfochanged"));
  EXPECT_EQ(jdataview_getfontname(dv), gensym("Courier"));
  EXPECT_EQ(jdataview_getfontsize(dv), 16);
  EXPECT_EQ(jdataview_getheight(dv), console_rowheight(gensym("Courier"), 16));
  EXPECT_GT(console_rowheight(gensym("Courier"), 16), console_rowheight(gensym("Arial"), 12));
  preferences_setsym("yolwindow_fontname", gensym("Arial"));
  preferences_setlong("yolwindow_fontsize", 12);

  // Hiding keeps the table's widths; quitting writes them.
  for (const char *name : {"order", "object", "message"})
    table->header.push_back(jdataview_colname2id(dv, gensym(name)));
  jcolumn_setwidth(jdataview_getnamedcolumn(dv, gensym("object")), 77);
  object_method(window, gensym("patcherview_invis"), nullptr);
  jyolwindow_shutdown();
  EXPECT_EQ(jyolwindow_get(), nullptr);
  t_dictionary *d = nullptr;
  ASSERT_EQ(preferences_readdictionary("yolwindow.yolpref", &d), 0) << home.read("yolwindow.yolpref");
  auto width = [d](const char *name) {
    t_atom_long w = -1;
    dictionary_getlong(d, gensym(name), &w);
    return w;
  };
  EXPECT_EQ(width("object"), 77);
  EXPECT_EQ(width("order"), 0) << "a hidden column";
  EXPECT_EQ(width("message"), 250);
  object_free(d);
  // The next window restores them on its first show.
  open();
  ASSERT_NE(window->widths, nullptr);
  EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(dv, gensym("object"))), 50);
  jyolwindow_show();
  EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(dv, gensym("object"))), 77);

  // A file that is no dictionary is reported, and the window keeps the columns' own widths.
  close();
  home.write("yolwindow.yolpref", "{ not json");
  capture.clear();
  open();
  EXPECT_EQ(window->widths, nullptr);
  EXPECT_EQ(capture.count(POST_KIND_ERROR), 1u) << testing::PrintToString(capture.texts());
}

// A place past its limits (as a preferences file may hold it) is refused: the next window opens
// where the last good place says.
TEST_F(Console, AWindowPlacePastItsLimitsIsRefused) {
  toolwindowtest::expect_places_refused(
      "yolwindow_rect",
      [&] {
        open();
        return window ? window->patcher : nullptr;
      },
      [&] { close(); });
  t_atom start[4] = {yoltest::F(730), yoltest::F(100), yoltest::F(475), yoltest::F(480)};
  preferences_setatoms("yolwindow_rect", 4, start);  // the place the other tests open at
}

TEST_F(Console, WithoutADisplayNoWindowIsMadeAndLinesOnlyGoToStandardOutput) {
  close();
  console_setkeepwithoutdisplay(false);
  jyolwindow_show();
  post_shownew();
  EXPECT_EQ(jyolwindow_get(), nullptr);
  post("not kept");
  console_setkeepwithoutdisplay(true);
  open();
  at(0);
  EXPECT_TRUE(texts().empty());
  EXPECT_TRUE(capture.contains("not kept"));
}

}  // namespace
