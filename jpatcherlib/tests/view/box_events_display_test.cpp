// Presses, drags, releases, hovering, the wheel, keys, focus and file drops on boxes, sent in through
// the top-level window's peer of a patcher component on the display the test command starts, as the
// toolkit would send them (increasing time stamps, the keyboard's modifier keys set as the toolkit
// keeps them). What reaches the box's object is read from a class that records its messages.
// Without a display every test skips.
#include "view/peer_fixture.h"
#include "yol/jgraphics_utils.h"
#include "yol/jpatcher_api.h"

namespace {

using clicktest::Message;
using clicktest::recorder;
using clicktest::settle;
using juce::ModifierKeys;

class BoxEvents : public clicktest::PeerFixture {};

const t_atom_long kLeft = 16;  // the left button's modifier bit

// Whether, among the recorded selectors, `open` and `close` come in turns (open first, close last,
// at least once) and every one of `inside` comes while open. A busy display server may take the
// window's focus or the pointer away and give it back in between, which adds whole pairs.
bool in_turns(const std::vector<std::string> &log, const std::string &open, const std::string &close,
              const std::string &inside) {
  bool is_open = false;
  int pairs = 0;
  for (const std::string &s : log) {
    if (s == open) {
      if (is_open) return false;
      is_open = true;
    } else if (s == close) {
      if (!is_open) return false;
      is_open = false;
      ++pairs;
    } else if (s == inside && !is_open) {
      return false;
    }
  }
  return !is_open && pairs > 0;
}

// A locked view at zoom 2: the press, each drag step and the release reach the object with the
// point in the box's own canvas units and the modifier bits; "unlockedinteraction" lasts as long.
TEST_F(BoxEvents, ALockedPressReachesTheObjectInTheBoxsCanvasUnits) {
  // Zoomed about the centre of the visible area, canvas (150, 100).
  t_object *b = clickbox(130, 90);
  show(true, 2.0);
  press(140, 100, ModifierKeys::shiftModifier);
  EXPECT_TRUE(interaction());
  drag(155, 112.5);
  hold(0);
  release(160, 115);
  EXPECT_FALSE(interaction());
  ASSERT_EQ(pressRoad(), (std::vector<std::string>{"mousedown", "mousedrag", "mouseup"}));
  const std::vector<Message> down = recorder().of("mousedown");
  EXPECT_EQ(down[0].box, b);
  EXPECT_EQ(down[0].view, &view->ob);
  EXPECT_DOUBLE_EQ(down[0].x, 10.0);
  EXPECT_DOUBLE_EQ(down[0].y, 10.0);
  EXPECT_EQ(down[0].modifiers, JMOD_SHIFT | kLeft);
  EXPECT_EQ(down[0].d1, 0.0);
  EXPECT_EQ(down[0].d2, 0.0);
  const Message drag = recorder().of("mousedrag")[0];
  EXPECT_DOUBLE_EQ(drag.x, 25.0);
  EXPECT_DOUBLE_EQ(drag.y, 22.5);
  const Message up = recorder().of("mouseup")[0];
  EXPECT_DOUBLE_EQ(up.x, 30.0);
  EXPECT_EQ(up.modifiers & JMOD_SHIFT, 0);
}

// Which presses are the box's: "ignoreclick" gives nothing and never sets "unlockedinteraction";
// otherwise it is set for the box's own hit test, and a point the box refuses gives no press.
TEST_F(BoxEvents, IgnoreclickAndTheBoxsHitTestDecideWhetherAPressIsTheObjects) {
  struct Case {
    bool ignoreclick, hits;
    bool mousedown, interactionSeen;
  } cases[] = {{true, true, false, false}, {false, false, false, true}, {false, true, true, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "ignoreclick " << c.ignoreclick << " hits " << c.hits);
    t_object *b = clickbox(40, 30);
    jbox_set_ignoreclick(b, c.ignoreclick ? 1 : 0);
    show(true);
    bool seen = false;
    // The toolkit's routing asks first (every point hits then); the press asks again.
    recorder().hittest = [&](t_pt) {
      if (!view->component->isMouseDownOnView()) return true;
      seen = seen || interaction();
      return c.hits;
    };
    click(50, 40);
    EXPECT_EQ(!recorder().of("mousedown").empty(), c.mousedown);
    EXPECT_EQ(seen, c.interactionSeen);
    EXPECT_FALSE(interaction());
    recorder() = clicktest::Recorder{};
    closeView();
    object_free(b);
  }
}

// In an unlocked view a plain click selects the box and gives its object nothing, and the cursor
// over it is the arrow; with Command a point the box accepts is the object's, until the release.
TEST_F(BoxEvents, UnlockedClicksSelectUnlessCommandMakesThemTheObjects) {
  t_object *b = clickbox(40, 30);
  PatcherComponent &c = show(false);
  BoxComponent *bc = component(b);
  bc->setMouseCursor(juce::MouseCursor::CrosshairCursor);
  click(50, 40);
  EXPECT_TRUE(pressRoad().empty());
  EXPECT_TRUE(bc->isSelected());
  EXPECT_TRUE(bc->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor));
  c.getSelectedBoxes().deselectAll();

  press(50, 40, ModifierKeys::commandModifier);
  EXPECT_TRUE(interaction());
  EXPECT_TRUE(bc->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::CrosshairCursor));
  release(50, 40);
  EXPECT_FALSE(interaction());
  EXPECT_EQ(pressRoad(), (std::vector<std::string>{"mousedown", "mouseup"}));
  EXPECT_FALSE(bc->isSelected());
}

// A press that frees its box (in the object's "mousedown", or in its hit test) ends there: the
// drag and the release that follow reach nothing freed.
TEST_F(BoxEvents, ABoxFreedWhileItsPressIsHandledIsNotTouchedAgain) {
  for (bool inHitTest : {false, true}) {
    SCOPED_TRACE(inHitTest ? "freed in the hit test" : "freed in mousedown");
    t_object *b = clickbox(40, 30);
    jbox_set_mousedragdelta(b, 1);
    show(true);
    if (inHitTest) {
      recorder().hittest = [&](t_pt) {
        if (b && view->component->isMouseDownOnView()) {
          t_object *gone = b;
          b = nullptr;
          object_free(gone);
        }
        return true;
      };
    } else {
      recorder().onMessage = [&](const Message &m) {
        if (m.selector == "mousedown") {
          b = nullptr;
          object_free(m.box);
        }
      };
    }
    press(50, 40);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(view->component->getBoxComponents().size(), 0u);
    drag(60, 50);
    release(60, 50);
    const std::vector<std::string> expected =
        inHitTest ? std::vector<std::string>{} : std::vector<std::string>{"mousedown"};
    EXPECT_EQ(pressRoad(), expected);
    recorder() = clicktest::Recorder{};
    closeView();
  }
}

// A "mousedown" that feeds an endless loop ends at the press's abort point with the overflow report;
// the next press is handled as any other.
TEST_F(BoxEvents, AnEndlessLoopFromMousedownEndsWithItsReport) {
  t_object *a = newobject_sprintf(patcher, "@yolclass newobj @text \"t b\" @patching_rect 200 10 40 22");
  t_object *t = newobject_sprintf(patcher, "@yolclass newobj @text \"t b\" @patching_rect 200 60 40 22");
  connect(a, 0, t, 0);
  connect(t, 0, a, 0);
  clickbox(40, 30);
  show(true);
  int downs = 0;
  recorder().onMessage = [&](const Message &m) {
    if (m.selector == "mousedown" && ++downs == 1) object_method(jbox_get_object(a), gensym("bang"));
  };
  click(50, 40);
  EXPECT_TRUE(console.contains("this object was involved in a stack overflow"));
  EXPECT_FALSE(console.contains("no matching exception"));
  click(55, 45);
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(recorder().of("mouseup").size(), 2u);
}

// "helpinlockedpatchers": an option-click in a locked view opens the box's help instead of pressing.
TEST_F(BoxEvents, OptionClickOpensHelpInLockedViewsWhenTheSettingIsOn) {
  clickbox(40, 30);
  show(true);
  for (t_uint8 setting : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "helpinlockedpatchers " << int(setting));
    g_yol_helpinlocked = setting;
    recorder().log.clear();
    click(50, 40, ModifierKeys::altModifier);
    const std::vector<std::string> expected = setting ? std::vector<std::string>{"help", "mouseup"}
                                                      : std::vector<std::string>{"mousedown", "mouseup"};
    EXPECT_EQ(pressRoad(), expected);
  }
  EXPECT_EQ(recorder().of("help")[0].code, 0);  // a typed message without atoms
}

// A relative drag: zero-pixel motions send nothing, each step is the screen distance from the last,
// leaving the display's user area less 10 pixels puts the pointer at that area's centre, and the
// release puts it back at the press point with "mouseup" at the press position.
TEST_F(BoxEvents, ARelativeDragWarpsThePointerAndReleasesAtThePressPoint) {
  t_object *b = clickbox(40, 30);
  jbox_set_mousedragdelta(b, 1);
  show(true);
  BoxComponent *bc = component(b);
  press(50, 40);
  const juce::Point<int> pressScreen = peer()->localToGlobal(at(50, 40)).toInt();
  const juce::Point<int> lastScreen = peer()->localToGlobal(at(55, 43)).toInt();
  EXPECT_TRUE(bc->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NoCursor));
  drag(50, 40);
  drag(55, 43);
  const juce::Rectangle<int> area =
      juce::Desktop::getInstance().getDisplays().getDisplayForPoint(pressScreen)->userArea.reduced(10);
  // Beyond the left edge of the area, then 4 to the right of its centre and 2 up.
  const auto screen = [&](juce::Point<int> p) {
    send(peer()->globalToLocal(p.toFloat()), ModifierKeys(ModifierKeys::leftButtonModifier));
  };
  screen({area.getX() - 5, lastScreen.y});
  EXPECT_EQ(juce::Desktop::getMousePosition(), area.getCentre());
  screen(area.getCentre() + juce::Point<int>(4, -2));
  release(70, 70);
  const std::vector<Message> deltas = recorder().of("mousedragdelta");
  ASSERT_EQ(deltas.size(), 3u);
  EXPECT_EQ(std::make_pair(deltas[0].x, deltas[0].y), std::make_pair(5.0, 3.0));
  EXPECT_EQ(deltas[1].x, static_cast<double>(area.getX() - 5 - lastScreen.x));
  EXPECT_EQ(deltas[1].y, 0.0);
  EXPECT_EQ(std::make_pair(deltas[2].x, deltas[2].y), std::make_pair(4.0, -2.0));
  EXPECT_TRUE(recorder().of("mousedrag").empty());
  const Message up = recorder().of("mouseup")[0];
  EXPECT_EQ(std::make_pair(up.x, up.y), std::make_pair(10.0, 10.0));
  EXPECT_EQ(juce::Desktop::getMousePosition(), pressScreen);
  EXPECT_FALSE(bc->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NoCursor));
}

// Hovering, double clicks and the wheel reach the object in a locked view only.
TEST_F(BoxEvents, HoverDoubleClickAndWheelReachTheObjectOnlyWhenLocked) {
  clickbox(40, 30);
  for (bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "locked" : "unlocked");
    show(locked);
    move(10, 10);
    move(50, 40);
    move(52, 41);
    click(52, 41);
    click(52, 41);
    time_ += 20;
    juce::MouseWheelDetails wheel{0.25f, -0.5f, false, false, false};
    peer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, at(52, 41), time_, wheel);
    move(150, 150);
    if (locked) {
      EXPECT_TRUE(in_turns(recorder().selectors(), "mouseenter", "mouseleave", "mousemove"));
      EXPECT_GE(recorder().of("mousemove").size(), 1u);
      EXPECT_EQ(recorder().of("mousedoubleclick").size(), 1u);
      ASSERT_EQ(recorder().of("mousewheel").size(), 1u);
      const Message w = recorder().of("mousewheel")[0];
      EXPECT_EQ(std::make_pair(w.d1, w.d2), std::make_pair(0.25, -0.5));
      EXPECT_EQ(std::make_pair(w.x, w.y), std::make_pair(12.0, 11.0));
    } else {
      EXPECT_TRUE(recorder().log.empty());
    }
    recorder().log.clear();
    closeView();
  }
}

// In a locked view the wheel over a box whose object takes none (an object box) scrolls the view, as
// over empty canvas; a box that takes the wheel keeps it.
TEST_F(BoxEvents, TheWheelOverABoxThatTakesNoneScrollsTheView) {
  ASSERT_NE(newobject_sprintf(patcher, "@yolclass newobj @text \"+ 1\" @patching_rect 40. 30. 60. 22."), nullptr);
  ASSERT_NE(newobject_sprintf(patcher, "@yolclass newobj @text \"+ 2\" @patching_rect 40. 900. 60. 22."), nullptr);
  clickbox(140, 30);
  PatcherComponent &c = show(true);
  juce::Viewport &port = c.getPatcherViewport();
  port.setScrollBarsShown(true, true);  // as a window of a taller patcher shows them
  settle();
  const auto wheelAt = [&](double x, double y) {
    time_ += 20;
    peer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, at(x, y), time_,
                             juce::MouseWheelDetails{0.0f, -0.5f, false, false, false});
    settle(400);  // scrolls are animated
  };
  wheelAt(160, 41);  // the recording box
  EXPECT_EQ(port.getViewPositionY(), 0);
  EXPECT_EQ(recorder().of("mousewheel").size(), 1u);
  wheelAt(52, 41);  // the object box
  EXPECT_GT(port.getViewPositionY(), 0);
  closeView();
}

// Keys reach a focused box's object when the patcher component lets them; "focuslost" follows a
// "focusgained" and never comes alone.
TEST_F(BoxEvents, KeysAndFocusReachTheObjectOnlyWhenThePatcherComponentLetsThem) {
  t_object *b = clickbox(40, 30);
  for (bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "locked" : "unlocked");
    PatcherComponent &c = show(locked);
    BoxComponent *bc = component(b);
    bc->notify_canhilite(false);  // wants focus in either state
    for (int i = 0; i < 20 && !bc->hasKeyboardFocus(true); ++i) {
      bc->grabKeyboardFocus();
      settle(20);
    }
    ASSERT_TRUE(bc->hasKeyboardFocus(true));
    EXPECT_EQ(peer()->handleKeyPress(juce::KeyPress('a', ModifierKeys::shiftModifier, 'A')), locked);
    c.grabKeyboardFocus();
    if (locked) {
      EXPECT_TRUE(in_turns(recorder().selectors(), "focusgained", "focuslost", "key"));
      ASSERT_EQ(recorder().of("key").size(), 1u);
      const Message k = recorder().of("key")[0];
      EXPECT_EQ(k.code, 'a');
      EXPECT_EQ(k.character, 'A');
      EXPECT_EQ(k.modifiers, JMOD_SHIFT);
    } else {
      EXPECT_TRUE(recorder().log.empty());
    }
    recorder().log.clear();
    closeView();
  }
}

// Files dragged from the desktop: a box that answers "candropfiles" with 0 is not highlighted and gets
// no "dropfiles"; one that answers 1 is, while the files are over it, and gets them with the point.
TEST_F(BoxEvents, FilesDropOnlyOnABoxThatTakesThem) {
  t_object *b = clickbox(40, 30);
  show(true);
  BoxComponent *bc = component(b);
  const juce::StringArray files{"/tmp/one.wav", "/tmp/two words.txt"};
  for (t_atom_long answer : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "candropfiles " << answer);
    recorder().log.clear();
    recorder().candropfiles = answer;
    juce::ComponentPeer::DragInfo info{files, {}, view->at(50, 40)};
    peer()->handleDragMove(info);
    EXPECT_EQ(bc->isFileDragOver(), answer > 0);
    peer()->handleDragDrop(info);
    settle();  // the toolkit hands the drop on later
    peer()->handleDragExit(info);
    EXPECT_FALSE(bc->isFileDragOver());
    ASSERT_FALSE(recorder().of("candropfiles").empty());
    EXPECT_EQ(recorder().of("candropfiles")[0].files,
              (std::vector<std::string>{"/tmp/one.wav", "/tmp/two words.txt"}));
    const std::vector<Message> dropped = recorder().of("dropfiles");
    ASSERT_EQ(dropped.size(), answer > 0 ? 1u : 0u);
    if (answer) {
      EXPECT_EQ(dropped[0].files.size(), 2u);
      EXPECT_EQ(std::make_pair(dropped[0].x, dropped[0].y), std::make_pair(13.0, 13.0));
    }
  }
}

}  // namespace
