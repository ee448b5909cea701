// The view's edit commands where they need the keyboard focus: the patcher component of a real view
// on the display, in a locked view with a focused box of its own clipboard methods, and while a
// box's text is edited. Without a display every test skips.
#include <string>
#include <vector>

#include "ui_support/display_setup.h"
#include "view/cmd_testclass.h"
#include "view/edit_testclass.h"
#include "view/patcherview_commands_fixture.h"
#include "yol/jbox_component.h"
#include "yol/jclipboard.h"
#include "yol/jpatcherlib_ui.h"

namespace {

void settle(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

class ViewCommandsDisplay : public pvcmdtest::CommandsFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup(false)) return;
    CommandsFixture::SetUpTestSuite();
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    CommandsFixture::SetUp();
    cmdtest::heard().clear();
    edittest::editbox_register();
  }
  void TearDown() override {
    if (!jpatcherlib_ui_hasdisplay()) return;
    for (PatcherComponent *pc : shown_) pc->removeFromDesktop();
    shown_.clear();
    cmdtest::heard().clear();
    CommandsFixture::TearDown();
  }
  // The view's patcher component in a window of its own.
  PatcherComponent &show(t_object *v) {
    PatcherComponent &pc = component(v);
    pc.setBounds(100, 100, 300, 200);
    pc.addToDesktop(0);
    pc.setVisible(true);
    shown_.push_back(&pc);
    settle();
    return pc;
  }
  // Gives the box's component the keyboard focus (a busy server is slow to hand it over).
  static void focus(BoxComponent *bc) {
    bc->notify_canhilite(false);  // takes the focus
    for (int i = 0; i < 20 && !bc->hasKeyboardFocus(true); ++i) {
      bc->grabKeyboardFocus();
      settle(20);
    }
  }
  static void setClipboard(const std::string &text) {
    jclipboard_getstore()->settext(text.c_str(), static_cast<t_ptr_size>(text.size()));
  }

 private:
  std::vector<PatcherComponent *> shown_;
};

// Locked: "copy" and "cut" are enabled by the focused box's own "bcopy" and "bcut" and hand the box
// its message with the view; "copycompressed" and "dup" are disabled; without a focused box all are.
TEST_F(ViewCommandsDisplay, ALockedViewCopiesThroughTheFocusedBox) {
  t_object *box = cmdtest::cmdbox(p, 40, 30);
  t_object *v = make_view(false);
  PatcherComponent &pc = show(v);
  for (const char *name : {"copy", "cut", "copycompressed", "dup", "clr", "paste"})
    EXPECT_EQ(updatecommand(v, name), 0) << name << " without focus";
  focus(pc.boxComponentFromBox(box));
  ASSERT_EQ(pc.getFocusedChildBoxComponent(), pc.boxComponentFromBox(box));
  struct Case {
    const char *name;
    bool enabled;
  } cases[] = {{"copy", true}, {"cut", true}, {"clr", true}, {"paste", true}, {"copycompressed", false}, {"dup", false}};
  for (const Case &k : cases) EXPECT_EQ(updatecommand(v, k.name) != 0, k.enabled) << k.name;
  // The window's native handle is the peer's X window.
  void *native = reinterpret_cast<void *>(1);
  object_method(v, gensym("nativewindow"), &native);
  ASSERT_NE(pc.getPeer(), nullptr);
  EXPECT_EQ(native, pc.getPeer()->getNativeHandle());
  EXPECT_EQ(command(v, "copy"), 1);
  ASSERT_EQ(cmdtest::heard().size(), 1u);
  EXPECT_EQ(cmdtest::heard()[0].selector, "bcopy");
  EXPECT_EQ(cmdtest::heard()[0].view, v);
}

// While a box's text is edited, "paste" is enabled by plain text on the clipboard and disabled when a
// patcher dictionary is there too; the copy and clear enablers are on.
TEST_F(ViewCommandsDisplay, PasteWhileEditingTakesTextButNotAPatcher) {
  t_object *box = edittest::objectbox(p, "hello", 40, 30, 120);
  t_object *v = make_view(true);
  PatcherComponent &pc = show(v);
  setClipboard("plain");
  pc.beginEditBox(box, nullptr);
  ASSERT_TRUE(pc.getCurrentEditBox() && pc.getCurrentEditBox()->isEditing());
  EXPECT_NE(updatecommand(v, "paste"), 0);
  for (const char *name : {"copy", "cut", "copycompressed", "dup", "clr"}) EXPECT_EQ(updatecommand(v, name), 1) << name;
  pc.endEditBox();
  // A patcher on the clipboard (with its text).
  select(v, {box});
  command(v, "copy");
  ASSERT_NE(jclipboard_datatypes() & 4, 0);
  select(v, {});
  pc.beginEditBox(box, nullptr);
  EXPECT_EQ(updatecommand(v, "paste"), 0);
}

}  // namespace
