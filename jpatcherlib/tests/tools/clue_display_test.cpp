// The Clue window on the display the test command starts: it opens at its place, floating, while
// the window the user works in stays the active one and in front of the other documents in the
// toolkit's order of desktop windows (plain Xvfb has no window manager, so raising a window changes
// nothing on the server); it is left out of the window list and shows the hint. Without a display
// every test skips.
#include <vector>

#include "patcher_fixture.h"
#include "reference_image.h"
#include "tools/clue_internal.h"
#include "ui_support/display_setup.h"
#include "view/patcherview_internal.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_sched.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jtoplevel_window.h"
#include "yol/jwind.h"

namespace {

void settle(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

template <typename Done>
void settle_until(Done done) {
  for (int waited = 0; !done() && waited < 2000; waited += 20) {
    settle(20);
    sched_dequeue();
  }
}

// The window object and the top-level window that show the patcher's first view, or nulls.
t_object *jwind_of(t_object *patcher) {
  auto *v = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(patcher));
  return v && v->holder && object_classname(v->holder) == gensym("jwind") ? v->holder : nullptr;
}
juce::Component *window_of(t_object *patcher) {
  t_object *w = jwind_of(patcher);
  return w ? reinterpret_cast<juce::Component *>(reinterpret_cast<t_jwind *>(w)->window) : nullptr;
}

int desktop_index(const juce::Component *c) {
  juce::Desktop &d = juce::Desktop::getInstance();
  for (int i = 0; i < d.getNumComponents(); ++i)
    if (d.getComponent(i) == c) return i;
  return -1;
}

// A patcher shown in a window of its own that becomes the active one; floating when asked.
t_object *user_window(bool floating) {
  auto *p = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  if (floating) {
    t_atom av[2];
    atom_setsym(av, gensym("flags"));
    atom_setsym(av + 1, gensym("float"));
    object_method_typed(p, gensym("window"), 2, av, nullptr);
    atom_setsym(av, gensym("exec"));
    object_method_typed(p, gensym("window"), 1, av, nullptr);
  }
  object_method(p, gensym("vis"));
  settle_until([p] { return jwind_of(p) && yolapp_receiver()->activewindow == jwind_of(p); });
  return p;
}

class ClueDisplay : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup()) return;
    yolapp_receiver_init();
    PatcherFixture::SetUpTestSuite();
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
  }
  void TearDown() override {
    if (!jpatcherlib_ui_hasdisplay()) return;
    if (t_jclue *x = jclue_window()) object_free(x->patcher);
    settle();
  }
};

// Over a document or a floating window the user works in, that window stays the active one and the
// front document.
TEST_F(ClueDisplay, TheWindowOpensAtItsPlaceAndTheWindowTheUserWorksInStaysActive) {
  for (bool floating : {false, true}) {
    SCOPED_TRACE(floating ? "floating" : "document");
    t_object *other = user_window(false);
    t_object *work = user_window(floating);
    ASSERT_EQ(yolapp_receiver()->activewindow, jwind_of(work));

    jclue_writetext(1, "gain", "sets the level");
    jclue_show();
    settle_until([] { return jclue_window() && jclue_window()->listening; });
    settle(300);
    t_jclue *x = jclue_window();
    ASSERT_NE(x, nullptr);
    juce::Component *clue = window_of(x->patcher);
    ASSERT_NE(clue, nullptr);
    EXPECT_TRUE(clue->isShowing());
    EXPECT_TRUE(clue->isAlwaysOnTop());
    EXPECT_EQ(yolapp_receiver()->activewindow, jwind_of(work));
    EXPECT_GT(desktop_index(window_of(work)), desktop_index(window_of(other)));
    // Behind a floating window it is put at once; the display's own notices may reorder the toolkit's
    // list later without a window manager, so only the order among the documents is checked here.

    t_object *view = jpatcher_get_firstview(x->patcher);
    EXPECT_EQ(object_attr_getobj(view, gensym("owner")), &x->header);
    EXPECT_EQ(object_attr_getlong(view, gensym("listwindow")), 0);
    double r[4] = {};
    object_attr_getdouble_array(view, gensym("rect"), 4, r);
    EXPECT_EQ((std::vector<double>{r[0], r[1], r[2], r[3]}), (std::vector<double>{200, 200, 140, 300}));
    if (floating) {
      // What it shows: the annotation's background, the bold headline and the text below it.
      PatcherComponent *pc = reinterpret_cast<t_patcherview *>(view)->component;
      ASSERT_NE(pc, nullptr);
      jclue_writetext(1, "gain (vol)", "Sets the level of the signal that passes through, in decibels.");
      settle();
      const juce::Image image = pc->createComponentSnapshot(pc->getLocalBounds());
      EXPECT_TRUE(yoltest::matches_reference(image, "tools/clue_window.png", 8));
    }
    object_free(x->patcher);
    object_free(work);
    object_free(other);
    settle();
  }
}

}  // namespace
