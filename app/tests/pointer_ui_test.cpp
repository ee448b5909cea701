// The pointer of the program's windows: "hidecursor" gives every top-level window no pointer and
// "showcursor" gives each its own back; movecursor moves the desktop's pointer.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "pointer_ui.h"
#include "yol/ext_retired.h"
#include "yol/jpatcherlib_ui.h"

namespace {

TEST(PointerUi, HiddenInEveryWindowAndBackAsEachHadIt) {
  jpatcherlib_ui_decidedisplay();  // before the toolkit's desktop is touched
  if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
  juce::ScopedJuceInitialiser_GUI gui;
  auto a = std::make_unique<juce::TopLevelWindow>("a", false);
  auto b = std::make_unique<juce::TopLevelWindow>("b", false);
  auto c = std::make_unique<juce::TopLevelWindow>("c", false);
  b->setMouseCursor(juce::MouseCursor::CrosshairCursor);
  yolui::pointer_hide();
  EXPECT_EQ(a->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NoCursor));
  EXPECT_EQ(b->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NoCursor));
  c.reset();  // a window gone while hidden is skipped
  yolui::pointer_show();
  EXPECT_EQ(a->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
  EXPECT_EQ(b->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::CrosshairCursor));

  yolui::install_pointer();
  movecursor(movecursor_pack(40, 50));
  EXPECT_EQ(juce::Desktop::getMousePosition(), juce::Point<int>(40, 50));
  yolapp_setpointerhooks(nullptr);
}

}  // namespace
