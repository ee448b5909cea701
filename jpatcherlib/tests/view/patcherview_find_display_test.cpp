// The find bar of an unlocked patcher window on the display the test command starts, used as a user
// would: keys typed into its field and a click on "Next" go in through the window's peer. Plain Xvfb
// has no window manager. Without a display every test skips.
#include <string>
#include <vector>

#include "ui_support/display_setup.h"
#include "view/patcherview_fixture.h"
#include "yol/ext_qelem.h"
#include "yol/jfindbar.h"
#include "yol/jpatcher_frame.h"

namespace {

using namespace pvtest;
using juce::KeyPress;

void settle(int ms = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The server answers when it answers: wait, up to two seconds, running the main thread's queue.
template <typename Done>
bool settle_until(Done done) {
  for (int waited = 0; !done() && waited < 2000; waited += 20) {
    settle();
    sched_dequeue();
  }
  return done();
}

class FindDisplay : public apitest::ApiFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup()) return;
    ApiFixture::SetUpTestSuite();
    patcherview_initclass();
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    ApiFixture::SetUp();
  }
  void TearDown() override {
    if (!jpatcherlib_ui_hasdisplay()) return;
    ApiFixture::TearDown();  // the patcher goes, and its window with it
    settle(100);
  }
};

// Typing searches (on the next main-thread turn), "Next" selects the first match, Return tinges
// every match and Escape closes the bar.
TEST_F(FindDisplay, TheBarOfAWindowSearchesWhatIsTypedIntoIt) {
  int y = 20;
  for (const char *text : {"print apple", "print apple pie", "print banana", "print apple tart"}) {
    newobject_sprintf(patcher, "@yolclass newobj @text \"%s\" @patching_rect 20 %d 120 22", text, y);
    y += 40;
  }
  patcherview_setunlockedatcreation(1);
  t_atom a = yoltest::O(patcher);
  auto *v = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("patcherview"), 1, &a));
  patcherview_setunlockedatcreation(0);
  ASSERT_NE(v, nullptr);
  PatcherFrameComponent *frame = as_view(v)->frame;
  ASSERT_NE(frame, nullptr);
  object_method(v, gensym("vis"));
  ASSERT_TRUE(settle_until([&] { return frame->isShowing() && frame->getPeer(); }));

  object_method(v, gensym("executefind"), const_cast<char *>(""));
  FindComponent &bar = *frame->getFindComponent();
  ASSERT_TRUE(settle_until([&] { return bar.getEditor().hasKeyboardFocus(false); }));
  juce::ComponentPeer *peer = frame->getPeer();
  for (char c : std::string("apple")) {
    if (!bar.getEditor().hasKeyboardFocus(false)) bar.getEditor().grabKeyboardFocus();  // a busy server
    peer->handleKeyPress(KeyPress(c, 0, static_cast<juce::juce_wchar>(c)));
    settle(5);
  }
  EXPECT_EQ(bar.getFindText(), "apple");
  EXPECT_TRUE(settle_until([&] { return bar.getResults1().getText() == "3 matches"; }))
      << bar.getResults1().getText();
  EXPECT_TRUE(bar.getNextButton().isEnabled());

  // A click on "Next", pressed and released inside it.
  juce::Component &window = peer->getComponent();
  const juce::Point<float> at =
      window.getLocalPoint(&bar.getNextButton(), bar.getNextButton().getLocalBounds().getCentre()).toFloat();
  const juce::int64 now = juce::Time::currentTimeMillis();
  peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                         juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, now);
  peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), 0.0f, 0.0f,
                         now + 50);
  settle();
  EXPECT_EQ(as_view(v)->findindex, 0);
  EXPECT_EQ(as_view(v)->component->boxselectcount(), 1);

  bar.getEditor().grabKeyboardFocus();
  juce::Component *tools = as_view(v)->component->getToolsLayer();
  const int tinges = tools->getNumChildComponents();
  peer->handleKeyPress(KeyPress(KeyPress::returnKey));
  settle();
  EXPECT_EQ(tools->getNumChildComponents(), tinges + 3);
  peer->handleKeyPress(KeyPress(KeyPress::escapeKey));
  settle();
  EXPECT_FALSE(frame->isFindVisible());
  EXPECT_EQ(as_view(v)->findvisible, 0);
}

}  // namespace
