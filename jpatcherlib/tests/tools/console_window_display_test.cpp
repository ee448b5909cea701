// The console window on the display the test command starts: the program's show call makes it at
// its place, titled "Yol", with the window as its view's owner; posted lines appear in it as rows
// striped and coloured by kind, and hiding it keeps its place. Without a display every test skips.
#include <gtest/gtest.h>

#include <string>

#include "console_capture.h"
#include "reference_image.h"
#include "sched/sched_internal.h"
#include "tools/console/console_internal.h"
#include "ui_support/display_setup.h"
#include "view/patcherview_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_yolapp.h"
#include "yol/jbox.h"
#include "yol/jconsole.h"
#include "yol/jdataview.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jwind.h"

namespace {

void settle(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// One main tick at scheduler time t, then the toolkit's messages.
void at(double t) {
  sched_settimertime(t);
  yol_tick();
  settle(20);
}

class ConsoleWindowDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup()) return;
    yolapp_receiver_init();
    internals_init();
    jpatcherlib_init();
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
  }
  void TearDown() override {
    if (!jpatcherlib_ui_hasdisplay()) return;
    if (t_jyolwindow *x = jyolwindow_get()) object_free(x);
    settle();
  }
  yoltest::ConsoleCapture capture{true};
};

TEST_F(ConsoleWindowDisplay, PostedLinesShowInTheWindowStripedAndColouredByKind) {
  post("before the window");
  post_shownew();  // as the application's "yolwindow" does
  t_jyolwindow *x = jyolwindow_get();
  ASSERT_NE(x, nullptr);
  ASSERT_NE(x->patcher, nullptr);
  t_object *view = jpatcher_get_firstview(x->patcher);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(object_attr_getobj(view, gensym("owner")), &x->ob);
  auto *pv = reinterpret_cast<t_patcherview *>(view);
  ASSERT_NE(pv->holder, nullptr);
  ASSERT_EQ(object_classname(pv->holder), gensym("jwind"));
  auto *window = reinterpret_cast<juce::Component *>(reinterpret_cast<t_jwind *>(pv->holder)->window);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isShowing());
  EXPECT_EQ(window->getName().toStdString(), "Yol");
  double r[4] = {};
  object_attr_getdouble_array(view, gensym("rect"), 4, r);
  EXPECT_EQ((std::vector<double>{r[0], r[1], r[2], r[3]}), (std::vector<double>{730, 100, 475, 480}));

  t_object *patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  object_error(patcher, "an error on an odd row");
  object_warn(patcher, "a warning");
  object_post(nullptr, "a plain line, odd");
  for (double t = 0; t <= 400; t += 100) at(t);
  settle(200);
  ASSERT_EQ(jdataview_getnumrows(yolviewer_get()->dv), 4);

  PatcherComponent *pc = pv->component;
  ASSERT_NE(pc, nullptr);
  const juce::Image image = pc->createComponentSnapshot(pc->getLocalBounds());
  juce::File::getCurrentWorkingDirectory().getChildFile("console_window-shown.png").deleteFile();
  {
    juce::FileOutputStream out(
        juce::File::getCurrentWorkingDirectory().getChildFile("console_window-shown.png"));
    juce::PNGImageFormat().writeImageToStream(image, out);
  }
  // The rows' backgrounds, read down a column of pixels right of the texts: the odd error row is
  // its colour divided by 1.07, the warning its own, the odd plain row the stripe.
  const juce::Colour error = juce::Colour::fromFloatRGBA(1 / 1.07f, 0.75f / 1.07f, 0.74f / 1.07f, 1);
  const juce::Colour warning = juce::Colour::fromFloatRGBA(1, 0.87f, 0.70f, 1);
  const juce::Colour stripe = juce::Colour::fromFloatRGBA(0.96f, 0.96f, 0.96f, 1);
  auto near = [](juce::Colour a, juce::Colour b) {
    return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2 &&
           std::abs(a.getBlue() - b.getBlue()) <= 2;
  };
  int errors = 0, warnings = 0, stripes = 0;
  const int column = image.getWidth() - 40;
  for (int y = 0; y < image.getHeight(); ++y) {
    const juce::Colour c = image.getPixelAt(column, y);
    errors += near(c, error);
    warnings += near(c, warning);
    stripes += near(c, stripe);
  }
  const t_atom_long rowheight = jdataview_getheight(yolviewer_get()->dv);
  EXPECT_GE(errors, rowheight - 2);
  EXPECT_GE(warnings, rowheight - 2);
  EXPECT_GE(stripes, rowheight - 2);
  EXPECT_TRUE(yoltest::matches_reference(image, "tools/console_window.png", 8));

  // Hidden, the window keeps its rows; shown again, it is the same window.
  object_method(view, gensym("invis"));
  settle();
  EXPECT_FALSE(window->isShowing());
  post_shownew();
  settle();
  EXPECT_EQ(jpatcher_get_firstview(x->patcher), view);
  EXPECT_TRUE(window->isShowing());
  EXPECT_EQ(jdataview_getnumrows(yolviewer_get()->dv), 4);
  object_free(patcher);
}

// The window's view hands its commands to the window: the table's selection, the rows' text.
TEST_F(ConsoleWindowDisplay, TheViewsCommandsReachTheWindow) {
  post_shownew();
  t_object *view = jpatcher_get_firstview(jyolwindow_get()->patcher);
  ASSERT_NE(view, nullptr);
  for (const char *t : {"one", "two", "three"}) post("%s", t);
  at(0);
  settle(100);
  t_object *dv = yolviewer_get()->dv;
  ASSERT_EQ(jdataview_getnumrows(dv), 3);
  // As a menu or a key sends it: the command's name as the message.
  auto command = [view](const char *name) {
    t_atom rv;
    object_method_typed(view, gensym(name), 0, nullptr, &rv);
  };
  auto enabled = [view](const char *name) {
    return reinterpret_cast<t_ptr_int>(object_method(view, gensym("updatecommand"), gensym(name)));
  };
  EXPECT_EQ(enabled("copy"), 0);
  EXPECT_EQ(enabled("selectall"), 1);
  command("selectall");
  settle();
  EXPECT_EQ(jdataview_selectedrowcount(dv), 3) << "the table shows the selection";
  EXPECT_EQ(enabled("copy"), 1);
  command("cut");
  settle();
  EXPECT_EQ(jdataview_getnumrows(dv), 0);
  EXPECT_EQ(enabled("copy"), 0);
}

// A double click on a row opens the patcher of the box whose object posted it.
TEST_F(ConsoleWindowDisplay, ADoubleClickOnARowShowsThePostingBoxInItsPatcher) {
  post_shownew();
  t_object *patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  t_object *box = newobject_sprintf(patcher, "@yolclass newobj @text \"t b\" @patching_rect 40 40 40 20");
  ASSERT_NE(box, nullptr);
  object_post(jbox_get_object(box), "double-click me");
  at(0);
  t_object *dv = yolviewer_get()->dv;
  ASSERT_EQ(jdataview_getnumrows(dv), 1);
  EXPECT_EQ(jpatcher_get_firstview(patcher), nullptr);
  jdataview_doubleclick(dv, gensym("message"), jdataview_id2row(dv, 0));
  settle();
  EXPECT_NE(jpatcher_get_firstview(patcher), nullptr) << "the patcher's window opened";
  object_free(patcher);
  settle();

  // "dialog" on a row inspects its object: the patcher's window opens for the inspector.
  patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  box = newobject_sprintf(patcher, "@yolclass newobj @text \"t b\" @patching_rect 40 40 40 20");
  ASSERT_NE(box, nullptr);
  t_object *inside = jbox_get_object(box);
  object_inspect(1, &inside);
  settle();
  EXPECT_NE(jpatcher_get_firstview(patcher), nullptr);
  object_inspect(0, nullptr);  // nothing to inspect: nothing happens
  object_free(patcher);
  settle();
}

}  // namespace
