// A number box in a locked patcher window on the display the test command starts: "select" asks
// for the keyboard focus on the main thread, the focused box draws its triangle in "htricolor",
// and the up arrow pressed in the window, as the toolkit delivers it, raises the value by one;
// after a typed entry ends with Return the box still takes the keys.
// Without a display the test skips.
#include "numbox_fixture.h"
#include "ui_support/display_setup.h"
#include "uibox_display.h"

namespace uiboxtest {
namespace {

class NumboxDisplay : public NumboxFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup(false)) return;
    load("numbox");
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    NumboxFixture::SetUp();
  }
  void TearDown() override {
    if (!jpatcherlib_ui_hasdisplay()) return;
    if (shown_) object_free(shown_);
    NumboxFixture::TearDown();
    settle();
  }
  // Runs main ticks and the toolkit until the condition holds (or a second has passed).
  template <typename Condition>
  static bool until(Condition done) {
    for (int i = 0; i < 40 && !done(); ++i) {
      patcherharness::tick(1, 1.);
      settle(25);
    }
    return done();
  }

  // The fixture's patcher of one number box shown in a locked window: the box and the view's
  // component, once it is on the screen.
  void show(t_object **n, PatcherComponent **c) {
    shown_ = patcherharness::load(std::string(YOL_TEST_DATA_DIR) + "/focus.yolpat");
    ASSERT_NE(shown_, nullptr);
    *n = jpatcher_get_firstobject(shown_);
    ASSERT_NE(*n, nullptr);
    ASSERT_EQ(object_classname(*n), gensym("number"));
    object_method(shown_, gensym("vis"));
    t_object *view = jpatcher_get_firstview(shown_);
    ASSERT_NE(view, nullptr);
    patcherview_set_locked(view, 1);
    object_method(view, gensym("patchercomponent"), c);
    ASSERT_NE(*c, nullptr);
    for (int i = 0; i < 100 && !((*c)->isShowing() && (*c)->getPeer()); ++i) settle(20);
    ASSERT_TRUE((*c)->isShowing());
    settle(200);
  }

  t_object *shown_ = nullptr;
};

TEST_F(NumboxDisplay, ASelectedBoxTakesTheFocusAndTheArrows) {
  t_object *n = nullptr;
  PatcherComponent *c = nullptr;
  ASSERT_NO_FATAL_FAILURE(show(&n, &c));
  juce::ComponentPeer *peer = c->getPeer();
  const double h = getfloats(n, "patching_rect")[3];
  const juce::Point<int> triangle = in_window(c, 40 + 5.5, 40 + h / 2);
  EXPECT_GT(window_pixel(peer, triangle).getBlue(), 200);  // "tricolor"

  object_method(n, gensym("select"));
  EXPECT_EQ(rec(n)->focused, 0);  // asked for on the main thread's next tick
  ASSERT_TRUE(until([&] { return rec(n)->focused == 1; }));
  EXPECT_TRUE(until([&] { return window_pixel(peer, triangle).getRed() > 200; }));
  EXPECT_LT(window_pixel(peer, triangle).getBlue(), 60);

  peer->handleKeyPress(juce::KeyPress(juce::KeyPress::upKey));
  EXPECT_EQ(ivalue(n), 1);
  peer->handleKeyPress(juce::KeyPress(juce::KeyPress::upKey));
  EXPECT_EQ(ivalue(n), 2);
  EXPECT_TRUE(until([&] { return fieldtext(n) == "2"; }));
}

// Typed entry in a locked window ends with Return; the box keeps the keyboard, as it had it before
// the entry: the up arrow raises the new value and the next digits open a new entry.
TEST_F(NumboxDisplay, ATypedEntryEndedByReturnLeavesTheKeysWithTheBox) {
  t_object *n = nullptr;
  PatcherComponent *c = nullptr;
  ASSERT_NO_FATAL_FAILURE(show(&n, &c));
  object_method(n, gensym("select"));
  ASSERT_TRUE(until([&] { return rec(n)->focused == 1; }));
  juce::ComponentPeer *peer = c->getPeer();
  const auto type = [&](const char *keys) {
    for (const char *k = keys; *k; ++k) peer->handleKeyPress(juce::KeyPress(*k, {}, static_cast<juce::juce_wchar>(*k)));
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    settle(50);
  };
  type("12");
  EXPECT_EQ(ivalue(n), 12);
  peer->handleKeyPress(juce::KeyPress(juce::KeyPress::upKey));
  EXPECT_EQ(ivalue(n), 13);
  type("45");
  EXPECT_EQ(ivalue(n), 45);
  EXPECT_EQ(rec(n)->focused, 1);
}

}  // namespace
}  // namespace uiboxtest
