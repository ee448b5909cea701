// Quitting: the roads through wind_quit, the native loop counter and the event-loop object's levels.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app_internal.h"
#include "console_capture.h"
#include "obj/outlet_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"

namespace {

// A window class whose "closeall" answers what the test sets, and an event-loop stand-in that
// records "quit".
t_atom_long g_closeall_answer = 0;
int g_closeall_calls = 0;
std::vector<long> g_quits;

struct Plain {
  t_object ob;
};

void *closeall(void *) {
  ++g_closeall_calls;
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(g_closeall_answer));
}

void *loop_quit(Plain *, t_atom_long force) {
  g_quits.push_back(force);
  return nullptr;
}

class QuitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    t_class *w = class_new("jwind", yol_method(+[]() -> void * { return nullptr; }), nullptr, sizeof(Plain),
                           nullptr, 0);
    class_addmethod(w, yol_method(closeall), "closeall", A_CANT, 0);
    class_register(CLASS_NOBOX, w);
    t_class *l = class_new("fake_eventloop", yol_method(+[]() -> void * { return nullptr; }), nullptr,
                           sizeof(Plain), nullptr, 0);
    class_addmethod(l, yol_method(loop_quit), "quit", A_CANT, 0);
    class_register(CLASS_NOBOX, l);
    s_loop = static_cast<t_object *>(object_alloc(l));
  }
  static void TearDownTestSuite() { object_free(s_loop); }
  void SetUp() override {
    g_closeall_answer = 0;
    g_closeall_calls = 0;
    g_quits.clear();
    g_yol_quit = 0;
    saved_ = gensym("yolapplication")->s_thing;
    gensym("yolapplication")->s_thing = s_loop;
  }
  void TearDown() override {
    gensym("yolapplication")->s_thing = saved_;
    g_outlet_trace.intraceloop = 0;
    g_yol_quit = 0;
  }
  static t_object *s_loop;
  t_object *saved_ = nullptr;
};
t_object *QuitTest::s_loop = nullptr;

TEST_F(QuitTest, AcceptedQuitEndsTheLoop) {
  wind_quit();
  EXPECT_EQ(g_closeall_calls, 1);
  EXPECT_EQ(g_yol_quit, 1);
  EXPECT_EQ(g_quits, (std::vector<long>{1}));
}

TEST_F(QuitTest, RefusingWindowAbandonsTheQuit) {
  g_closeall_answer = 1;
  wind_quit();
  EXPECT_EQ(g_yol_quit, 0);
  EXPECT_TRUE(g_quits.empty());
  g_closeall_answer = 0;  // a refused quit can be tried again
  wind_quit();
  EXPECT_EQ(g_yol_quit, 1);
}

TEST_F(QuitTest, PausedDebuggerRefusesWithAnAlert) {
  yoltest::ConsoleCapture console;
  g_outlet_trace.intraceloop = 1;
  wind_quit();
  EXPECT_EQ(g_closeall_calls, 0);
  EXPECT_EQ(g_yol_quit, 0);
  EXPECT_TRUE(console.contains("Quitting is not possible now"));
}

TEST(NativeLoop, QuitWithoutLoopsDoesNothing) {
  app_quit(0);
  EXPECT_EQ(app_nativeloops(), 0);
  app_quit(1);
  EXPECT_EQ(app_nativeloops(), 0);
  app_run();
  app_quit(0);  // one loop: only a forced quit ends it
  EXPECT_EQ(app_nativeloops(), 1);
  app_quit(1);
  EXPECT_EQ(app_nativeloops(), 0);
}

TEST(EventLoop, IntervalHasALowerBoundOfOne) {
  yolapplication_initclass();
  yolapp_receiver_init();
  t_object *yol = reinterpret_cast<t_object *>(yolapp_receiver());
  ASSERT_NE(yol, nullptr);
  EXPECT_EQ(yolapplication_eventinterval(), 2);  // the receiver's default
  for (auto [set, period] : {std::pair{10, 10}, {0, 1}, {-5, 1}, {2, 2}}) {
    object_attr_setlong(yol, gensym("eventinterval"), set);
    EXPECT_EQ(yolapplication_eventinterval(), period) << set;
  }
}

// A file that does not open is reported either way (with a display the line waits in the console);
// an empty command line only when asked (with a display the program stays open for the user). The
// status is the same either way.
TEST(CommandLine, MissingFileOpensNothingAndIsReported) {
  for (t_atom_long report : {0, 1}) {
    yoltest::ConsoleCapture console;
    EXPECT_EQ(yolapp_processcommandline("\"/no/such/file.yolpat\"", report), YOLAPP_EXIT_UNOPENED);
    EXPECT_EQ(yolapp_processcommandline("", report), YOLAPP_EXIT_NOTHING);
    EXPECT_EQ(console.count(), report ? 2u : 1u);
    EXPECT_TRUE(console.contains(": /no/such/file.yolpat: no such file")) << console.last();
  }
}

}  // namespace
