// The patcher component's keys through a window's peer, as the toolkit sends them: a held key that
// the toolkit repeats goes down once and comes up once, a key command runs at the mouse (snapped to
// the grid with "gridsnap"), found in either letter case, and Return hands the keyboard to the
// editor of the box it begins editing. Without a display every test skips.
#include <string>

#include "view/keys_support.h"
#include "view/peer_fixture.h"
#include "yol/jgraphics_utils.h"
#include "yol/jpatcher.h"
#include "yol/jtextfield_component.h"

namespace {

using clicktest::settle;
using juce::KeyPress;
using juce::ModifierKeys;
using S = std::vector<std::string>;
using V = std::vector<t_atom_long>;

class PatcherKeysDisplay : public keystest::WithKeys<clicktest::PeerFixture> {
 protected:
  // A key going down in the window (repeated while held: the toolkit sends it again).
  void down(int code, int mods = 0, juce::juce_wchar character = 0) {
    hold(mods);
    peer()->handleKeyPress(KeyPress(code, ModifierKeys(mods), character));
    hold(0);
  }
  void type(char c, int mods = 0) { down(c, mods, static_cast<juce::juce_wchar>(c)); }
  // Keys let go: the toolkit tells the focused component that the keyboard's state changed.
  void up() { peer()->handleKeyUpOrDown(false); }
  // Whether the component has the keyboard focus, waiting a while for it: a busy display server may
  // be slow to hand the window the focus, or take it away (as a user's click would, it is asked
  // again once).
  static bool focusedEventually(juce::Component *c) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      for (int i = 0; i < 100 && !c->hasKeyboardFocus(false); ++i) settle(20);
      if (c->hasKeyboardFocus(false)) return true;
      c->grabKeyboardFocus();
    }
    return c->hasKeyboardFocus(false);
  }
  static S lookups() {
    S s = keystest::applog().lookups;
    keystest::applog().lookups.clear();
    return s;
  }
};

// The toolkit repeats a held key; the key objects hear it go down once and, on its release, come up
// once. Keys held together come up last first.
TEST_F(PatcherKeysDisplay, HeldKeysGoDownOnceAndComeUpOnce) {
  show(true);
  for (int i = 0; i < 3; ++i) type('a');
  EXPECT_EQ(downs(), V{'a'});
  EXPECT_EQ(codes(), V{0});  // the A key's place on the keyboard
  EXPECT_TRUE(ups().empty());
  up();
  EXPECT_EQ(ups(), V{'a'});
  up();
  EXPECT_TRUE(ups().empty());

  type('a');
  type('b');
  type('b');
  down(KeyPress::returnKey, 0, '\r');
  EXPECT_EQ(downs(), (V{'a', 'b', '\r'}));
  EXPECT_EQ(codes(), (V{0, 11, 36}));
  up();
  EXPECT_EQ(ups(), (V{'\r', 'b', 'a'}));
  EXPECT_TRUE(PatcherComponent::s_current_keys_down.empty());
}

// A key bound to a patcher command sends the view the command's message with the mouse's canvas
// point, snapped with "gridsnap"; an upper-case letter finds the command of its lower case. A
// repeated key runs no command.
TEST_F(PatcherKeysDisplay, KeyCommandsRunAtTheMouse) {
  PatcherComponent &pc = show(false);
  jpatcher_setgridsize(reinterpret_cast<t_jpatcher *>(patcher), 15, 15);
  keystest::AppStandin::define("n", "keycommand", {7, 8});
  int sx = 0, sy = 0;
  pc.canvasToScreen(47, 34, sx, sy);
  juce::Desktop::setMousePosition({sx, sy});
  settle();
  const struct {
    char gridsnap;
    char key;
    int mods;
    S asked;
    double x, y;
  } cases[] = {
      {0, 'n', 0, {"patcher n"}, 47, 34},
      {1, 'n', 0, {"patcher n"}, 45, 30},
      {0, 'N', ModifierKeys::shiftModifier, {"patcher N", "patcher n"}, 47, 34},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(1, c.key) + (c.gridsnap ? " snapping" : ""));
    object_attr_setchar(&view->ob, gensym("gridsnap"), c.gridsnap);
    const size_t before = view->of("keycommand").size();
    type(c.key, c.mods);
    type(c.key, c.mods);  // repeated
    up();
    EXPECT_EQ(lookups(), c.asked);
    const std::vector<yoltest::ViewMessage> sent = view->of("keycommand");
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().numbers, (std::vector<double>{2, c.x, c.y, 7, 8}));
  }
  // Unbound keys ask in both cases when there are two; they reach the key objects all the same.
  downs();
  type('q');
  type('1');
  up();
  EXPECT_EQ(lookups(), (S{"patcher q", "patcher Q", "patcher 1"}));
  EXPECT_EQ(downs(), (V{'q', '1'}));
  EXPECT_EQ(view->of("keycommand").size(), 3u);
}

// While a mouse button is down on the view the keys go to its scrolling: an arrow does not nudge
// the box being pressed; after the release it does.
TEST_F(PatcherKeysDisplay, KeysWhileTheMouseIsDownScroll) {
  t_object *box = clickbox(40, 30);
  show(false);
  press(50, 40);
  drag(50, 40);
  ASSERT_EQ(view->component->boxselectcount(), 1);
  down(KeyPress::rightKey);
  release(50, 40);
  t_rect r{};
  jbox_get_patching_rect(box, &r);
  EXPECT_EQ(r.x, 40);
  EXPECT_EQ(downs(), V{JKEY_RIGHTARROW});  // tracked all the same
  up();
  down(KeyPress::rightKey);
  jbox_get_patching_rect(box, &r);
  EXPECT_EQ(r.x, 41);
}

// A box that took the keyboard focus with a click leaves the keys it does not use to the view, which
// handles each once: the arrow nudges the box, Escape closes the find bar once.
TEST_F(PatcherKeysDisplay, KeysAFocusedBoxLeavesAreHandledOnce) {
  t_object *box = clickbox(40, 30);
  show(false);
  click(50, 40);
  ASSERT_TRUE(focusedEventually(component(box)));
  down(KeyPress::rightKey);
  up();
  t_rect r{};
  jbox_get_patching_rect(box, &r);
  EXPECT_EQ(r.x, 41);
  down(KeyPress::escapeKey, 0, 27);
  EXPECT_EQ(view->of("finddoneclicked").size(), 1u);
  EXPECT_EQ(downs(), (V{JKEY_RIGHTARROW, 27}));
}

// Return in an unlocked view with one object box selected begins editing it, and the keys typed
// next go to its editor, not to the key commands.
TEST_F(PatcherKeysDisplay, ReturnHandsTheKeyboardToTheEditedBox) {
  t_object *box = edittest::objectbox(patcher, "+ 5", 40, 30, 60, 22);
  PatcherComponent &pc = show(false);
  pc.getSelectedBoxes().addToSelection(component(box));
  down(KeyPress::returnKey, 0, '\r');
  TextfieldTextEditor *e = component(box)->getTextfieldComponent()->getEditor();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(focusedEventually(e));
  lookups();
  type('1');
  type('2');
  settle(5);
  EXPECT_TRUE(lookups().empty());
  EXPECT_NE(e->getText().toStdString().find("12"), std::string::npos) << e->getText();
  component(box)->discardEdit();
}

}  // namespace
