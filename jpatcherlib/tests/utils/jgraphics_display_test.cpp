// The pointer, the displays, cursors and pop-up menus on the X display the test command starts,
// with input going the way a user's does: the pointer moved in the X server, keys handed to the
// menu's window peer. Without a display every test skips.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display_support.h"
#include "ui_support/display_setup.h"
#include "ui_support/menu_script.h"
#include "ui_support/ui_fixture.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jmodal.h"

namespace {

// Drives the pointer, display, cursor, pop-up menu and modal-loop calls against a live X server
// and checks what comes back. The fixture brings up the toolkit and a focused window first, and
// takes them down in the opposite order. Menus and modal loops block their caller, so input is
// prepared before the call, as a script, hook or timer that acts while the loop runs. The value
// the blocking call returns is then compared with the item or result that the input should
// produce. Dispatching messages for a short while lets pending events arrive before state is read.
void settle(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

using uitest::menu_window;
using uitest::point_at_item;
using uitest::Script;

// The assertions return from this helper only, so a script goes on with its next step after a
// failure here.
void press(int key) {
  juce::Component *w = menu_window();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->getPeer(), nullptr);
  w->getPeer()->handleKeyPress(key, 0);
}

// The text is copied into a string, so an entry can be read after the menu has closed.
struct Hovered {
  std::string text;
  t_atom_long id, enabled, ticked, submenu;
};
// The argument must be the vector passed when the callback was registered, since the cast is
// unchecked.
void record(void *arg, const char *text, t_atom_long id, t_atom_long enabled, t_atom_long ticked,
            t_atom_long submenu) {
  static_cast<std::vector<Hovered> *>(arg)->push_back({text, id, enabled, ticked, submenu});
}

class DisplayTest : public uitest::UiFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup(false)) return;
    UiFixture::SetUpTestSuite();
  }
  void SetUp() override {
    // The skip comes before the base set-up, because the suite's own set-up returned early without
    // a display. The test framework still calls TearDown after a skip, hence the same check there.
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    UiFixture::SetUp();
    gui_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    // A menu of a process none of whose windows has the focus closes at once.
    window_ = std::make_unique<juce::Component>("window");
    window_->setBounds(40, 40, 300, 200);
    window_->setWantsKeyboardFocus(true);
    window_->addToDesktop(0);
    window_->setVisible(true);
    window_->toFront(true);
    window_->grabKeyboardFocus();
    settle(200);
  }
  void TearDown() override {
    // The callback's argument points to a vector local to a test, so it is cleared before another
    // menu can use it.
    jpopupmenu_setitemcallback(nullptr, nullptr);
    // The window goes while the toolkit is still initialised, and the messages its closing causes
    // are dispatched before the toolkit shuts down.
    window_.reset();
    settle();
    gui_.reset();
    if (jpatcherlib_ui_hasdisplay()) UiFixture::TearDown();
  }
  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui_;
  std::unique_ptr<juce::Component> window_;
};

TEST_F(DisplayTest, ThePointerMovesAndTheDisplayIsTheServersScreen) {
  jmouse_setposition_global(123, 77);
  settle();
  t_atom_long x = 0, y = 0;
  jmouse_getposition_global(&x, &y);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 77);

  int sw = 0, sh = 0;
  texttest::screen_size(&sw, &sh);
  const double w = sw, h = sh;
  EXPECT_EQ(jmonitor_getnumdisplays(), 1);
  t_rect r = {};
  jmonitor_getdisplayrect(0, 0, &r);
  EXPECT_EQ(r.width, w);
  EXPECT_EQ(r.height, h);
  jmonitor_getdisplayrect_forpoint(1, t_pt{w * 4, h * 4}, &r);  // the nearest display
  EXPECT_EQ(r.width, w);
  jmonitor_getdisplayrect_foralldisplays(1, &r);
  EXPECT_EQ(r.width, w);
  // r still holds the screen's size from the call before, so a width of 0 shows that the rectangle
  // is written even for a missing display.
  jmonitor_getdisplayrect(0, 1, &r);  // no such display
  EXPECT_EQ(r.width, 0);
}

TEST_F(DisplayTest, CursorKindsAreTheToolkitsAndAnyOtherKindIsTheArrow) {
  t_object *box = tester_box(10, 10);
  // The view's map ties the box to c, so a cursor set for the box can be read back from c.
  uitest::t_standinview *v = view();
  juce::Component c;
  (*v->components)[box] = &c;
  struct Case {
    t_atom_long kind;
    juce::MouseCursor::StandardCursorType toolkit;
  } const cases[] = {
      {JMOUSE_CURSOR_NONE, juce::MouseCursor::NoCursor},
      {JMOUSE_CURSOR_IBEAM, juce::MouseCursor::IBeamCursor},
      {JMOUSE_CURSOR_POINTINGHAND, juce::MouseCursor::PointingHandCursor},
      {JMOUSE_CURSOR_RESIZE_BOTTOMRIGHTCORNER, juce::MouseCursor::BottomRightCornerResizeCursor},
      {25, juce::MouseCursor::NormalCursor},
      {-3, juce::MouseCursor::NormalCursor}};
  for (const Case &k : cases) {
    jmouse_setcursor(uitest::as_object(v), box, static_cast<t_jmouse_cursortype>(k.kind));
    EXPECT_TRUE(c.getMouseCursor() == juce::MouseCursor(k.toolkit)) << k.kind;
  }
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 16, 16);
  jmouse_setcursor_surface(uitest::as_object(v), box, s, 8, 8);
  // The last table case left the arrow on c, so a difference from the arrow shows that the surface
  // took effect.
  EXPECT_FALSE(c.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor));
  jgraphics_surface_destroy(s);
}

TEST_F(DisplayTest, HoveringAnItemTellsTheCallbackAndADisabledItemCannotBeChosen) {
  // Positions count from zero and include the separator: One is 0, the separator 1, Five 2 and
  // Locked 3. Locked is both ticked and disabled.
  t_jpopupmenu *m = jpopupmenu_create();
  jpopupmenu_additem(m, 1, "One", nullptr, 0, 0, nullptr);
  jpopupmenu_addseperator(m);
  jpopupmenu_additem(m, 5, "Five", nullptr, 0, 0, nullptr);
  jpopupmenu_additem(m, 7, "Locked", nullptr, 1, 1, nullptr);
  std::vector<Hovered> hovered;
  jpopupmenu_setitemcallback(record, &hovered);

  // Starts at -1 because 0 is the answer of a dismissed menu.
  t_atom_long chosen = -1;
  {
    // The empty step between the move and Return gives the highlight a turn to follow the pointer.
    Script script({[] { point_at_item(2); }, [] {}, [] { press(juce::KeyPress::returnKey); }});
    chosen = jpopupmenu_popup(m, t_pt{100, 100}, 0);
  }
  EXPECT_EQ(chosen, 5);
  ASSERT_FALSE(hovered.empty());
  EXPECT_EQ(hovered.back().text, "Five");
  EXPECT_EQ(hovered.back().id, 5);
  EXPECT_EQ(hovered.back().enabled, 1);
  EXPECT_EQ(hovered.back().ticked, 0);

  // The locked item is never highlighted, so Return chooses nothing and the menu stays up.
  hovered.clear();
  bool still_up = false;
  {
    // The menu is looked up after Return and before Escape. Escape is what ends the blocking call
    // here, as Return chose nothing.
    Script script({[] { point_at_item(3); }, [] {}, [] { press(juce::KeyPress::returnKey); },
                   [&] { still_up = menu_window() != nullptr; }, [] { press(juce::KeyPress::escapeKey); }});
    chosen = jpopupmenu_popup(m, t_pt{100, 100}, 0);
  }
  EXPECT_TRUE(still_up);
  EXPECT_EQ(chosen, 0);  // dismissed
  for (const Hovered &h : hovered) EXPECT_NE(h.id, 7);
  jpopupmenu_destroy(m);
}

TEST_F(DisplayTest, AModalLoopEndsWithTheResultItIsClosedWithFromInsideTheLoop) {
  struct Dialog : juce::Component {
    bool keyPressed(const juce::KeyPress &k) override {
      // Other keys are reported as unhandled, so only Return ends the loop, with result 1.
      if (k.getKeyCode() != juce::KeyPress::returnKey) return false;
      exitModalState(1);
      return true;
    }
  } dialog;
  dialog.setBounds(60, 60, 120, 80);
  dialog.setWantsKeyboardFocus(true);
  dialog.addToDesktop(0);
  dialog.setVisible(true);

  // The hook gets the component once it is modal, so closing it there ends the run with 7. The
  // same dialog is then run twice more, which needs the modal state fully left each time.
  jmodal_sethook([](juce::Component &c) { c.exitModalState(7); });
  EXPECT_EQ(jmodal_run(dialog), 7);
  EXPECT_FALSE(dialog.isCurrentlyModal(false));

  // Return through the window's peer, after the loop has run on for a while.
  jmodal_sethook([](juce::Component &c) {
    c.grabKeyboardFocus();
    // The timer fires later than the hook returns, so it holds a pointer that turns null if the
    // component is deleted meanwhile.
    juce::Component::SafePointer<juce::Component> target(&c);
    juce::Timer::callAfterDelay(100, [target] {
      if (target != nullptr) target->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    });
  });
  EXPECT_EQ(jmodal_run(dialog), 1);

  // Without a hook nothing reaches into the loop.
  jmodal_sethook(nullptr);
  // Timer callbacks need the message loop, so this one cannot fire before jmodal_run starts
  // dispatching.
  juce::Timer::callAfterDelay(50, [&dialog] { dialog.exitModalState(3); });
  EXPECT_EQ(jmodal_run(dialog), 3);
}

}  // namespace
