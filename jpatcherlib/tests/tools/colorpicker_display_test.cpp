// The colour picker on the display the test command starts: where it opens, what closes its modal
// loop, the square, strip and swatches under the mouse, and the patcher view's colour command
// recolouring boxes and cords as one undo step. Mouse and keys go in through the windows' peers;
// the picker's change messages arrive later, so the tests run the message loop between steps.
// Without a display every test skips.
#include <functional>
#include <string>
#include <vector>

#include "colorpicker_fixture.h"
#include "files/dialog_internal.h"
#include "test_atoms.h"
#include "ui_support/display_setup.h"
#include "view/edit_testclass.h"
#include "view/patcherview_internal.h"
#include "yol/ext_dispatch.h"
#include "yol/jbox_component.h"
#include "yol/jcolorpicker.h"
#include "yol/jgraphics.h"
#include "yol/jgraphics_utils.h"
#include "yol/jmodal.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_tools.h"
#include "yol/jpatchercontroller.h"
#include "yol/jundo.h"

namespace {

using juce::ModifierKeys;

using pickertest::settle;
using pickertest::settle_until;

// Mouse events through a component's peer at a point of the component, as the toolkit sends them.
struct Mouse {
  juce::int64 time = 1000;
  void send(juce::Component &c, juce::Point<int> p, ModifierKeys buttons) {
    juce::ComponentPeer *peer = c.getPeer();
    ASSERT_NE(peer, nullptr);
    const juce::Point<int> inPeer = peer->getComponent().getLocalPoint(&c, p);
    time += 20;
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, inPeer.toFloat(), buttons, 0.0f,
                           0.0f, time);
  }
  void press(juce::Component &c, juce::Point<int> p) {
    send(c, p, ModifierKeys(ModifierKeys::leftButtonModifier));
  }
  void drag(juce::Component &c, juce::Point<int> p) {
    send(c, p, ModifierKeys(ModifierKeys::leftButtonModifier));
  }
  void release(juce::Component &c, juce::Point<int> p) { send(c, p, ModifierKeys()); }
  void click(juce::Component &c, juce::Point<int> p) {
    press(c, p);
    release(c, p);
  }
};

// A window of its own that counts the presses that reach it and can take the keyboard focus.
struct OtherWindow : juce::Component {
  int presses = 0;
  OtherWindow() {
    setWantsKeyboardFocus(true);
    setBounds(700, 500, 120, 80);
    addToDesktop(0);
    setVisible(true);
  }
  void mouseDown(const juce::MouseEvent &) override { ++presses; }
};

t_jrgba colour_of(t_object *o) {
  t_jrgba c{-1, -1, -1, -1};
  object_attr_getjrgba(o, gensym("color"), &c);
  return c;
}

juce::Colour juce_colour(const t_jrgba &c) {
  return juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                     static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

class ColourPickerDisplay : public pickertest::PickerFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup(false)) return;
    PickerFixture::SetUpTestSuite();
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    PickerFixture::SetUp();
    ModifierKeys::currentModifiers = ModifierKeys();
  }
  void TearDown() override {
    jmodal_sethook(nullptr);
    ModifierKeys::currentModifiers = ModifierKeys();
    PickerFixture::TearDown();
    if (jpatcherlib_ui_hasdisplay()) settle();
  }

  // Runs the picker modally next to the anchor; the hook gets it once it is modal and on screen.
  int run(JColourSelector &picker, juce::Component &anchor, std::function<void(JColourSelector &)> inside) {
    hooked = 0;
    jmodal_sethook([this, &picker, inside](juce::Component &c) {
      ++hooked;
      EXPECT_EQ(&c, &picker);
      settle_until([&picker] { return picker.hasKeyboardFocus(true); });
      inside(picker);
      // What should have closed it and did not fails the test instead of running on.
      if (!settle_until([&picker] { return !picker.isCurrentlyModal(false); })) picker.exitModalState(-1);
    });
    return picker.showAt(anchor);
  }

  // A plain window to open the picker next to.
  std::unique_ptr<juce::Component> anchorAt(int x, int y) {
    auto a = std::make_unique<juce::Component>();
    a->setBounds(x, y, 60, 20);
    a->addToDesktop(0);
    a->setVisible(true);
    settle();
    return a;
  }

  Mouse mouse;
  int hooked = 0;
};

// Return, a press on another window and the keyboard focus going to another window each close the
// picker with 0; the press does not reach the other window. Until then the loop runs on.
TEST_F(ColourPickerDisplay, ReturnAClickOutsideAndFocusLossCloseThePicker) {
  OtherWindow other;
  std::unique_ptr<juce::Component> anchor = anchorAt(100, 100);
  struct Case {
    const char *name;
    std::function<void(JColourSelector &, OtherWindow &, Mouse &)> close;
  } cases[] = {
      {"return", [](JColourSelector &p, OtherWindow &,
                    Mouse &) { p.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey)); }},
      {"click outside",
       [](JColourSelector &, OtherWindow &o, Mouse &m) {
         m.click(o, {10, 10});
       }},
      {"focus loss", [](JColourSelector &, OtherWindow &o, Mouse &) { o.grabKeyboardFocus(); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    other.presses = 0;
    ColourSelectorWithSwatches picker(31, 4, 7);
    bool stillOpen = false;
    const int result = run(picker, *anchor, [&](JColourSelector &p) {
      EXPECT_TRUE(p.hasKeyboardFocus(true));
      // Other keys and clicks inside leave it open.
      p.getPeer()->handleKeyPress(juce::KeyPress('a'));
      mouse.click(p, {150, 300});
      settle();
      stillOpen = p.isCurrentlyModal(false);
      c.close(p, other, mouse);
    });
    EXPECT_EQ(hooked, 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(picker.isCurrentlyModal(false));
    EXPECT_FALSE(picker.isOnDesktop());
    EXPECT_EQ(other.presses, 0);
  }
}

// Typing into a slider's text box keeps the picker open: Return there ends the typing, the next
// Return closes the picker. The number typed is read in the display mode ("80" in hex is 128).
TEST_F(ColourPickerDisplay, TypingANumberKeepsThePickerOpen) {
  std::unique_ptr<juce::Component> anchor = anchorAt(100, 100);
  ColourSelectorWithSwatches picker(31, 4, 7);
  picker.setDisplayMode(COLOUR_MODE_HEX);
  picker.setCurrentColour(juce::Colours::black);
  bool openAfterTyping = false;
  juce::Colour typed;
  const int result = run(picker, *anchor, [&](JColourSelector &p) {
    juce::Slider &red = *p.getSlider(0);
    juce::Label *box = nullptr;
    for (juce::Component *c : red.getChildren())
      if (auto *l = dynamic_cast<juce::Label *>(c)) box = l;
    ASSERT_NE(box, nullptr);
    mouse.click(*box, {box->getWidth() / 2, box->getHeight() / 2});
    ASSERT_TRUE(settle_until([box] { return box->getCurrentTextEditor() != nullptr; }));
    juce::TextEditor *editor = box->getCurrentTextEditor();
    ASSERT_TRUE(settle_until([editor] { return editor->hasKeyboardFocus(false); }));
    editor->selectAll();
    for (juce::juce_wchar ch : {'8', '0'}) p.getPeer()->handleKeyPress(juce::KeyPress(ch, 0, ch));
    p.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    settle(100);
    openAfterTyping = p.isCurrentlyModal(false);
    typed = p.getCurrentColour();
    settle_until([&p] { return p.hasKeyboardFocus(true); });
    p.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(openAfterTyping);
  EXPECT_EQ(typed, juce::Colour(128, 0, 0));
  EXPECT_FALSE(picker.isCurrentlyModal(false));
}

// A file dialog that takes the keyboard focus while it runs leaves the picker open, with the focus
// back once it ends.
TEST_F(ColourPickerDisplay, AFileDialogTakingTheFocusLeavesThePickerOpen) {
  static OtherWindow *dialog = nullptr;
  OtherWindow other;
  dialog = &other;
  filedialog_setrunner([](const t_filedialog_request *, t_filedialog_reply *) -> t_atom_long {
    dialog->grabKeyboardFocus();
    settle_until([] { return dialog->hasKeyboardFocus(false); });
    return 1;  // cancelled
  });
  std::unique_ptr<juce::Component> anchor = anchorAt(100, 100);
  ColourSelectorWithSwatches picker(31, 4, 7);
  bool openAfter = false, focusBack = false;
  const int result = run(picker, *anchor, [&](JColourSelector &p) {
    for (int id : {JColourSelector::buttonLoad, JColourSelector::buttonSave}) {
      mouse.click(*p.getButton(id), {5, 5});
      settle();
    }
    openAfter = p.isCurrentlyModal(false);
    focusBack = settle_until([&p] { return p.hasKeyboardFocus(true); });
    p.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
  });
  filedialog_setrunner(nullptr);
  dialog = nullptr;
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(openAfter);
  EXPECT_TRUE(focusBack);
}

// The picker opens below the component at its left edge when there is room, else above it, and
// always inside the work area of the display.
TEST_F(ColourPickerDisplay, ThePickerOpensNextToTheComponentInsideTheWorkArea) {
  t_rect work{};
  jmonitor_getdisplayrect_forpoint(1, t_pt{110, 110}, &work);
  ASSERT_GT(work.height, 500);
  struct Case {
    const char *name;
    int x, y;
    juce::Point<int> want;
  } cases[] = {
      {"below", 100, 100, {100, 120}},
      {"above",
       100,
       static_cast<int>(work.y + work.height) - 40,
       {100, static_cast<int>(work.y + work.height) - 40 - 420}},
      {"kept inside",
       static_cast<int>(work.x + work.width) - 30,
       100,
       {static_cast<int>(work.x + work.width) - 300, 120}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<juce::Component> anchor = anchorAt(c.x, c.y);
    ColourSelectorWithSwatches picker(31, 4, 7);
    juce::Point<int> at;
    run(picker, *anchor, [&at](JColourSelector &p) {
      at = p.getScreenPosition();
      p.exitModalState(0);
    });
    EXPECT_EQ(at, c.want);
  }
}

// Presses and drags in the square and the strip set saturation, value and hue, clamped when the
// mouse leaves them; a drag on the background moves the picker. A swatch clicked gives its colour;
// with "store" down it takes the picker's colour instead and "store" pops up.
TEST_F(ColourPickerDisplay, TheSquareStripAndSwatchesFollowTheMouse) {
  ColourSelectorWithSwatches picker(31, 4, 7);
  picker.setTopLeftPosition(120, 80);
  picker.addToDesktop(0);
  picker.setVisible(true);
  settle();
  juce::Component &square = *picker.getColourSpace();  // 247 x 100, inside from (7, 7), 233 x 86
  juce::Component &strip = *picker.getHueStrip();      // 41 x 100, inside from y 7, 86 high

  mouse.press(square, {7 + 233 / 2, 7 + 43});
  EXPECT_NEAR(picker.getSaturation(), 0.5f, 0.01f);
  EXPECT_NEAR(picker.getValue(), 0.5f, 0.01f);
  // Above and left of the square, beyond its edge.
  mouse.drag(square, {-30, -20});
  EXPECT_EQ(picker.getSaturation(), 0.0f);
  EXPECT_EQ(picker.getValue(), 1.0f);
  mouse.drag(square, {400, 300});
  EXPECT_EQ(picker.getSaturation(), 1.0f);
  EXPECT_EQ(picker.getValue(), 0.0f);
  mouse.release(square, {400, 300});

  mouse.press(strip, {20, 7 + 43});
  EXPECT_NEAR(picker.getHue(), 0.5f, 0.001f);
  mouse.drag(strip, {20, -50});
  EXPECT_EQ(picker.getHue(), 0.0f);
  mouse.drag(strip, {20, 500});
  EXPECT_EQ(picker.getHue(), 1.0f);
  mouse.release(strip, {20, 500});

  // Swatch 2 is white.
  juce::Component &white = *picker.getSwatch(1);
  mouse.click(white, {5, 5});
  EXPECT_EQ(picker.getCurrentColour(), juce::Colours::white);
  EXPECT_FALSE(swatches::dirty());
  // Stored: the colour goes into swatch 10.
  picker.setCurrentColour(juce::Colour(10, 20, 30));
  mouse.click(*picker.getButton(JColourSelector::buttonStore), {5, 5});
  settle();
  ASSERT_EQ(picker.getStoringMode(), 1);
  mouse.click(*picker.getSwatch(9), {5, 5});
  EXPECT_EQ(picker.getStoringMode(), 0);
  EXPECT_FALSE(picker.getButton(JColourSelector::buttonStore)->getToggleState());
  EXPECT_EQ(picker.getSwatchColour(9), juce::Colour(10, 20, 30));
  EXPECT_TRUE(swatches::dirty());
  EXPECT_EQ(picker.getCurrentColour(), juce::Colour(10, 20, 30));

  // The background drags the picker along.
  mouse.press(picker, {150, 255});
  mouse.drag(picker, {170, 265});
  EXPECT_EQ(picker.getScreenPosition(), juce::Point<int>(140, 90));
  mouse.release(picker, {170, 265});
  picker.removeFromDesktop();
}

// The swatch under the mouse shows its number in its contrasting colour; while "store" is down it
// is framed in black, its colour inset by two pixels.
TEST_F(ColourPickerDisplay, TheSwatchUnderTheMouseShowsItsNumberAndWhileStoringAFrame) {
  ColourSelectorWithSwatches picker(31, 4, 7);
  picker.setTopLeftPosition(120, 80);
  picker.addToDesktop(0);
  picker.setVisible(true);
  settle();
  juce::Component &black = *picker.getSwatch(0);  // at (10, 264), 31 x 18
  auto swatch = [&picker] {
    settle();
    return picker.createComponentSnapshot({10, 264, 31, 18});
  };
  auto whites = [](const juce::Image &img, juce::Rectangle<int> r) {
    int n = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
      for (int x = r.getX(); x < r.getRight(); ++x)
        if (img.getPixelAt(x, y).getBrightness() > 0.8f) ++n;
    return n;
  };
  EXPECT_EQ(whites(swatch(), {0, 0, 31, 18}), 0);
  mouse.send(black, {20, 12}, ModifierKeys());
  const juce::Image hovered = swatch();
  EXPECT_GT(whites(hovered, {2, 0, 8, 10}), 3);  // the "1" in white, left of x 10 and above y 10
  EXPECT_EQ(whites(hovered, {12, 0, 19, 18}), 0);
  EXPECT_EQ(hovered.getPixelAt(0, 0), juce::Colours::black);

  mouse.click(*picker.getButton(JColourSelector::buttonStore), {5, 5});
  mouse.send(black, {20, 12}, ModifierKeys());
  const juce::Image storing = swatch();
  EXPECT_EQ(storing.getPixelAt(0, 0), juce::Colours::black);
  EXPECT_EQ(storing.getPixelAt(30, 17), juce::Colours::black);
  // Between the frame and the colour the picker's grey shows.
  EXPECT_GT(storing.getPixelAt(1, 10).getBrightness(), 0.8f);
  EXPECT_EQ(storing.getPixelAt(20, 12), juce::Colours::black);
  picker.removeFromDesktop();
}

// The patcher view's colour command on three boxes and a cord: several drags in the square are one
// undo step "Color Change" that sets every object's colour, and one undo gives each its own colour
// back. Closed without a change it makes no step; a first object without a colour shows nothing.
class ColourPopup : public ColourPickerDisplay {
 protected:
  void SetUp() override {
    ColourPickerDisplay::SetUp();
    if (IsSkipped()) return;
    patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
    a = edittest::objectbox(patcher, "+ 1", 40, 30);
    b = edittest::objectbox(patcher, "+ 2", 160, 30);
    c = edittest::objectbox(patcher, "print", 40, 120);
    t_atom av[4] = {yoltest::O(a), yoltest::L(0), yoltest::O(c), yoltest::L(0)};
    typedmess(patcher, gensym("connect"), 4, av);
    cord = jpatcher_get_firstline(patcher);
    object_method(patcher, gensym("vis"));
    ASSERT_TRUE(settle_until([this] { return component() && component()->isShowing(); }));
    settle(100);
  }
  void TearDown() override {
    if (patcher) object_free(patcher);
    patcher = nullptr;
    ColourPickerDisplay::TearDown();
  }
  PatcherComponent *component() {
    auto *v = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(patcher));
    return v ? v->component : nullptr;
  }
  t_object *controller() { return jpatcher_get_controller(patcher); }
  t_atom_long undos() {
    return jundo_commandgroup_getsize(
        reinterpret_cast<t_jpatchercontroller *>(controller())->c_undo->u_undostack);
  }
  std::string undoname() {
    const char *n = jpatchercontroller_topundoname(controller());
    return n ? n : "<none>";
  }
  // The popup through the tools the user-interface library installs.
  void popup(std::vector<t_object *> objects, std::function<void(JColourSelector &)> inside) {
    std::vector<t_atom> atoms;
    for (t_object *o : objects) atoms.push_back(yoltest::O(o));
    hooked = 0;
    jmodal_sethook([this, inside](juce::Component &comp) {
      ++hooked;
      auto *p = dynamic_cast<JColourSelector *>(&comp);
      ASSERT_NE(p, nullptr);
      inside(*p);
      const bool closed = settle_until([p] { return !p->isCurrentlyModal(false); });
      EXPECT_TRUE(closed);
      if (!closed) p->exitModalState(-1);
    });
    const PatcherTools *tools = patchertools_get();
    ASSERT_TRUE(tools && tools->colourpopup);
    tools->colourpopup(*component(), static_cast<t_atom_long>(atoms.size()), atoms.data());
  }

  t_object *patcher = nullptr, *a = nullptr, *b = nullptr, *c = nullptr, *cord = nullptr;
};

TEST_F(ColourPopup, DragsInThePickerAreOneUndoStepThatRecoloursEveryObject) {
  const std::vector<t_jrgba> before = {colour_of(cord), colour_of(a), colour_of(b), colour_of(c)};
  const t_atom_long undosBefore = undos();
  juce::Point<int> shownAt;
  juce::Colour chosen;
  popup({cord, a, b, c}, [&](JColourSelector &p) {
    shownAt = p.getScreenPosition();
    EXPECT_EQ(p.getCurrentColour(), juce_colour(before[0]));
    juce::Component &square = *p.getColourSpace();
    mouse.press(square, {40, 20});
    settle();
    for (int x : {60, 90, 120, 150}) {
      mouse.drag(square, {x, 30});
      settle();  // each change reaches the objects
      EXPECT_EQ(juce_colour(colour_of(b)), p.getCurrentColour());
    }
    mouse.release(square, {150, 30});
    mouse.press(*p.getHueStrip(), {20, 40});
    mouse.release(*p.getHueStrip(), {20, 40});
    chosen = p.getCurrentColour();
    p.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
  });
  EXPECT_EQ(hooked, 1);
  for (t_object *o : {cord, a, b, c}) EXPECT_EQ(juce_colour(colour_of(o)), chosen);
  EXPECT_EQ(undos(), undosBefore + 1);
  EXPECT_EQ(undoname(), "Color Change");
  // Shown next to the cord's component.
  juce::Component *cordComponent = component()->PatchlineComponentFromPatchline(cord);
  ASSERT_NE(cordComponent, nullptr);
  const juce::Rectangle<int> anchor = cordComponent->getScreenBounds();
  EXPECT_TRUE(shownAt == juce::Point<int>(anchor.getX(), anchor.getBottom()) ||
              shownAt.y + 420 == anchor.getY() || shownAt.x + 300 == anchor.getX() ||
              shownAt.x == anchor.getRight())
      << shownAt.toString() << " " << anchor.toString();

  jpatchercontroller_undo(controller());
  const std::vector<t_jrgba> after = {colour_of(cord), colour_of(a), colour_of(b), colour_of(c)};
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(juce_colour(after[i]), juce_colour(before[i])) << i;
}

TEST_F(ColourPopup, ClosingWithoutAChangeMakesNoStep) {
  const t_atom_long undosBefore = undos();
  const t_jrgba before = colour_of(a);
  // Opened and closed; then opened, clicked on the colour it has already and closed.
  popup({a, b}, [](JColourSelector &p) { p.exitModalState(0); });
  EXPECT_EQ(hooked, 1);
  popup({a, b}, [this](JColourSelector &p) {
    p.setCurrentColour(p.getCurrentColour());
    mouse.click(p, {150, 255});
    settle();
    p.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
  });
  EXPECT_EQ(hooked, 1);
  EXPECT_EQ(undos(), undosBefore);
  EXPECT_EQ(juce_colour(colour_of(a)), juce_colour(before));

  // A first object without a colour: nothing shown, nothing changed.
  t_object *plain = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("atomarray"), 0, nullptr));
  popup({plain, a}, [](JColourSelector &p) { p.exitModalState(0); });
  EXPECT_EQ(hooked, 0);
  EXPECT_EQ(undos(), undosBefore);
  object_free(plain);
}

// The loop that shows the picker runs the patcher: a box freed meanwhile is left out, and a patcher
// freed meanwhile takes nothing more.
TEST_F(ColourPopup, ObjectsAndPatchersFreedWhileThePickerIsOpenAreLeftAlone) {
  const t_atom_long undosBefore = undos();
  const juce::Colour before = juce_colour(colour_of(b));
  juce::Colour chosen;
  popup({a, b}, [&](JColourSelector &p) {
    object_free(a);
    mouse.click(*p.getColourSpace(), {60, 30});
    settle();
    chosen = p.getCurrentColour();
    p.exitModalState(0);
  });
  EXPECT_NE(chosen, before);
  EXPECT_EQ(juce_colour(colour_of(b)), chosen);
  EXPECT_EQ(undos(), undosBefore + 1);

  // The patcher going closes the picker at once; a click it still gets changes nothing.
  bool openAfterFree = true;
  popup({b, c}, [&](JColourSelector &p) {
    object_free(patcher);
    patcher = nullptr;
    openAfterFree = p.isCurrentlyModal(false);
    mouse.click(p, {150, 300});  // a swatch
    settle();
  });
  EXPECT_EQ(hooked, 1);
  EXPECT_FALSE(openAfterFree);
}

}  // namespace
