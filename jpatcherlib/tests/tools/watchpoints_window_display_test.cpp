// The Watchpoints window on the display the test command starts: shown by its call, titled
// "Watchpoints" at its place with the window as its view's owner and a row for each watchpoint;
// "Show in Patcher" opens the watchpoint's patcher; hiding it writes its column widths, and after it
// is closed the next window opens where the last one was, with those widths. Without a display
// every test skips.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <string>

#include "console_capture.h"
#include "prefs_home.h"
#include "sched/sched_internal.h"
#include "test_atoms.h"
#include "tools/watchpoints/watchpoints_internal.h"
#include "ui_support/display_setup.h"
#include "view/patcherview_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_preferences.h"
#include "yol/ext_yolapp.h"
#include "yol/jdataview.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jwind.h"

namespace {

void settle(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

class WatchpointsWindowDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup()) return;
    yolapp_receiver_init();
    internals_init();
    jpatcherlib_init();
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    // The window's place is the process's (the next window opens where the last one was): each
    // test starts from the first one.
    t_atom first[4] = {yoltest::F(300), yoltest::F(100), yoltest::F(380), yoltest::F(400)};
    preferences_setatoms("tapwindow_rect", 4, first);
  }
  void TearDown() override {
    if (!jpatcherlib_ui_hasdisplay()) return;
    if (t_tapcontroller *x = tapcontroller_get()) object_free(x);
    if (patcher) object_free(patcher);
    settle();
  }
  // A patcher (not shown) with one watched cord.
  t_object *watched() {
    patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
    t_object *a = newobject_sprintf(patcher, "@yolclass newobj @text \"+ 1\" @patching_rect 20 20 40 20");
    t_object *b = newobject_sprintf(patcher, "@yolclass newobj @text \"+ 2\" @patching_rect 20 80 40 20");
    t_atom av[4] = {yoltest::O(a), yoltest::L(0), yoltest::O(b), yoltest::L(0)};
    typedmess(patcher, gensym("connect"), 4, av);
    t_object *cord = jpatcher_get_firstline(patcher);
    object_method(cord, gensym("addwiretap"), reinterpret_cast<void *>(3), reinterpret_cast<void *>(1));
    return cord;
  }
  // The width of the column in the widths file; -1 when there is none.
  static t_atom_long written_width(const char *column) {
    t_dictionary *d = nullptr;
    if (preferences_readdictionary("tapwindow.yolpref", &d) != 0 || !d) return -1;
    t_atom_long width = -1;
    dictionary_getlong(d, gensym(column), &width);
    object_free(d);
    return width;
  }
  // A watched cord and the window shown: the window's view (null when it does not show).
  t_object *shown() {
    watched();
    tapcontroller_show();
    settle(100);
    return view_of(tapcontroller_get());
  }
  static t_object *view_of(t_tapcontroller *x) {
    return x && x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
  }
  static juce::Component *window_of(t_object *view) {
    auto *pv = reinterpret_cast<t_patcherview *>(view);
    if (!pv || !pv->holder || object_classname(pv->holder) != gensym("jwind")) return nullptr;
    return reinterpret_cast<juce::Component *>(reinterpret_cast<t_jwind *>(pv->holder)->window);
  }
  static std::vector<double> rect(t_object *view) {
    double r[4] = {};
    object_attr_getdouble_array(view, gensym("rect"), 4, r);
    return {r[0], r[1], r[2], r[3]};
  }

  yoltest::PrefsHome home;
  yoltest::ConsoleCapture capture{true};
  t_object *patcher = nullptr;
};

TEST_F(WatchpointsWindowDisplay, TheWindowShowsTheWatchpointsAndComesBackWhereItWas) {
  t_object *view = shown();
  ASSERT_NE(view, nullptr);
  t_tapcontroller *x = tapcontroller_get();
  EXPECT_EQ(object_attr_getobj(view, gensym("owner")), &x->ob);
  juce::Component *window = window_of(view);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isShowing());
  EXPECT_EQ(window->getName().toStdString(), "Watchpoints");
  EXPECT_EQ(rect(view), (std::vector<double>{300, 100, 380, 400}));
  t_object *dv = tapviewer_get()->dv;
  ASSERT_EQ(jdataview_getnumrows(dv), 1);
  EXPECT_EQ(jdataview_getnumcomponents(dv), 1) << "the list is shown in the window's view";
  {  // for a person to look at: the window as shown
    juce::Component *pc = reinterpret_cast<t_patcherview *>(view)->component;
    const juce::Image image = pc->createComponentSnapshot(pc->getLocalBounds());
    const juce::File file =
        juce::File::getCurrentWorkingDirectory().getChildFile("watchpoints_window-shown.png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
  }
  tapcontroller_show();  // shown again: the same window
  settle();
  EXPECT_EQ(tapcontroller_get(), x);
  EXPECT_EQ(view_of(x), view);

  // "Show in Patcher" opens the watchpoint's patcher.
  EXPECT_EQ(jpatcher_get_firstview(patcher), nullptr);
  t_atom item = yoltest::L(1);
  jdataview_setcellvalue(dv, gensym("number"), jdataview_id2row(dv, 0), 1, &item);
  settle();
  EXPECT_NE(jpatcher_get_firstview(patcher), nullptr);

  // Moved and given a wider Value column, then hidden: the widths are written.
  const t_rect moved{120, 140, 420, 300};
  patcherview_set_rect(view, &moved);
  jcolumn_setwidth(jdataview_getnamedcolumn(dv, gensym("value")), 180);
  settle();
  object_method(view, gensym("invis"));
  settle();
  EXPECT_FALSE(window->isShowing());
  EXPECT_EQ(written_width("value"), 180) << home.read("tapwindow.yolpref");

  // Closed for good, then shown again: at the last place, with the widths.
  object_free(x->patcher);
  settle();
  EXPECT_EQ(tapcontroller_get(), nullptr);
  tapcontroller_show();
  settle(100);
  x = tapcontroller_get();
  ASSERT_NE(x, nullptr);
  view = view_of(x);
  ASSERT_NE(view, nullptr);
  const std::vector<double> r = rect(view);
  EXPECT_EQ(r[0], 120);
  EXPECT_EQ(r[1], 140);
  EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(tapviewer_get()->dv, gensym("value"))), 180);
  EXPECT_EQ(jdataview_getnumrows(tapviewer_get()->dv), 1);
}

// The patcher freed while the window shows (the program quits, say): the window is told it hides while
// its list is there, so its column widths are written, and its view never calls the freed controller
// (the sanitizers would report it).
TEST_F(WatchpointsWindowDisplay, ThePatcherFreedWhileTheWindowShowsKeepsTheWidths) {
  t_object *view = shown();
  ASSERT_NE(view, nullptr);
  t_tapcontroller *x = tapcontroller_get();
  ASSERT_TRUE(window_of(view) && window_of(view)->isShowing());
  jcolumn_setwidth(jdataview_getnamedcolumn(tapviewer_get()->dv, gensym("value")), 190);
  settle();
  object_free(x->patcher);
  settle();
  EXPECT_EQ(tapcontroller_get(), nullptr);
  EXPECT_EQ(written_width("value"), 190) << home.read("tapwindow.yolpref");
}

}  // namespace
