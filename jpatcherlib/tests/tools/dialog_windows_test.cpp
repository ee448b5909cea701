// The text dialogs, the modal text editor and the progress dialog without a display: the dialogs
// answer cancel at once, the editor's placement, layout, following and painting, and the progress
// dialog's layout, cancel button and painting.
#include <memory>
#include <vector>

#include "reference_image.h"
#include "view/findframe_support.h"
#include "yol/ext_sysmem.h"
#include "yol/jdialog.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jmodal.h"
#include "yol/jmodal_editor.h"
#include "yol/jprogress_dialog.h"

namespace {

using juce::Rectangle;
using findframetest::render;

// The work area the display look-up answers, and the points it was asked about.
Rectangle<int> s_workarea;
std::vector<juce::Point<int>> s_asked;
void workarea_of(t_atom_long workarea, t_pt pt, t_rect *r) {
  s_asked.push_back({static_cast<int>(pt.x), static_cast<int>(pt.y)});
  const Rectangle<int> a = workarea > 0 ? s_workarea : Rectangle<int>();
  *r = t_rect{double(a.getX()), double(a.getY()), double(a.getWidth()), double(a.getHeight())};
}

class Dialogs : public findframetest::WithGui<> {
 protected:
  void SetUp() override {
    jmonitor_setforpointhook(workarea_of);
    s_workarea = {0, 0, 1024, 768};
    s_asked.clear();
  }
  void TearDown() override {
    jmonitor_setforpointhook(nullptr);
    jmodal_sethook(nullptr);
  }
  // An anchor at a point of a parent standing for the patcher window.
  struct Anchor {
    explicit Anchor(juce::Point<int> at) {
      window.setBounds(at.x - 40, at.y - 30, 300, 200);
      box.setBounds(40, 30, 60, 20);
      window.addAndMakeVisible(box);
    }
    juce::Component window, box;
  };
};

// Without a display neither dialog shows or runs a loop: the text dialog answers 0 and null, the
// box editor -1 and leaves the result alone.
TEST_F(Dialogs, WithoutADisplayTheDialogsAnswerCancelAtOnce) {
  int loops = 0;
  jmodal_sethook([&](juce::Component &c) {
    ++loops;
    c.exitModalState(1);
  });
  char junk[] = "junk";
  char *text = junk;
  EXPECT_EQ(jdialog_showtext("Name", "untitled", 0, &text), 0);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(jdialog_showtext("Name", nullptr, 0, nullptr), 0);
  text = junk;
  t_object dummy{};
  EXPECT_EQ(jdialog_boxeditorwindow(&dummy, nullptr, "Script", "x", 1, &text), -1);
  EXPECT_EQ(text, junk);
  EXPECT_EQ(jdialog_boxeditorwindow(nullptr, nullptr, nullptr, nullptr, 0, nullptr), -1);
  findframetest::settle();
  EXPECT_EQ(loops, 0);
}

// The window goes 25 pixels right of and below the anchor's corner, pushed back inside the right
// and bottom edges of the work area of the display holding that corner; 418 x 260 whatever the
// place. An empty work area (no display found) leaves it unclamped.
TEST_F(Dialogs, TheEditorIsPlacedBelowRightOfTheAnchorInsideTheWorkArea) {
  struct Case {
    const char *what;
    juce::Point<int> anchor;
    Rectangle<int> area;
    juce::Point<int> expected;
  };
  const Case cases[] = {
      {"room on both sides", {100, 80}, {0, 0, 1024, 768}, {125, 105}},
      {"10 pixels from the right edge", {1014, 80}, {0, 0, 1024, 768}, {1024 - 418, 105}},
      {"near the bottom", {100, 600}, {0, 0, 1024, 768}, {125, 768 - 260}},
      {"in the corner", {1020, 760}, {0, 0, 1024, 768}, {1024 - 418, 768 - 260}},
      {"a second display's work area", {2000, 1000}, {1024, 22, 1280, 1000}, {2304 - 418, 1022 - 260}},
      {"one pixel over each edge", {1024 - 418 - 25 + 1, 768 - 260 - 25 + 1}, {0, 0, 1024, 768},
       {1024 - 418, 768 - 260}},
      {"no work area", {3000, 3000}, {}, {3025, 3025}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    s_workarea = c.area;
    s_asked.clear();
    Anchor a(c.anchor);
    ModalEditorWindow w(&a.box, "text", "Heading", false);
    EXPECT_EQ(s_asked, std::vector<juce::Point<int>>{c.anchor});
    EXPECT_EQ(w.getBounds(), Rectangle<int>(c.expected.x, c.expected.y, 418, 260));
    EXPECT_FALSE(w.isOnDesktop());
  }
}

// A move of the anchor, or of the window it sits in, takes the editor to the anchor's corner +
// (25, 25), without the work area's clamp; resizing the anchor alone leaves it where it is.
TEST_F(Dialogs, TheEditorFollowsItsAnchorWhenItOrItsWindowMoves) {
  Anchor a({1014, 80});
  ModalEditorWindow w(&a.box, "", "", false);
  ASSERT_EQ(w.getPosition(), juce::Point<int>(1024 - 418, 105));
  a.window.setTopLeftPosition(200, 300);  // the patcher window moves: the box is at (240, 330)
  EXPECT_EQ(w.getPosition(), juce::Point<int>(265, 355));
  a.window.setTopLeftPosition(100, 50);  // and again
  EXPECT_EQ(w.getPosition(), juce::Point<int>(165, 105));
  a.box.setTopLeftPosition(10, 10);  // the box moves within it
  EXPECT_EQ(w.getPosition(), juce::Point<int>(135, 85));
  a.window.setTopLeftPosition(200, 300);
  EXPECT_EQ(w.getPosition(), juce::Point<int>(235, 335));
  a.box.setSize(200, 100);
  a.window.setSize(500, 500);
  EXPECT_EQ(w.getPosition(), juce::Point<int>(235, 335));
  w.setTopLeftPosition(50, 50);  // dragged away by the user: a resize does not bring it back
  a.box.setSize(20, 20);
  EXPECT_EQ(w.getPosition(), juce::Point<int>(50, 50));
}

// The editor's window outlives nothing: an anchor deleted while it is open leaves it in place.
TEST_F(Dialogs, AnAnchorThatGoesLeavesTheEditorInPlace) {
  auto a = std::make_unique<Anchor>(juce::Point<int>(100, 100));
  ModalEditorWindow w(&a->box, "", "", false);
  a.reset();
  EXPECT_EQ(w.getPosition(), juce::Point<int>(125, 125));
  juce::String text = "before";
  w.getEditorText(text);
  EXPECT_EQ(text, "");
}

// The content's layout at the window's size and at another, the heading's width following its text.
TEST_F(Dialogs, TheEditorsContentIsLaidOutFromItsSize) {
  Anchor a({100, 100});
  ModalEditorWindow w(&a.box, "some text", "Edit Script", true);
  ModalEditorComponent *c = w.getEditorComponent();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(w.getContentComponent(), c);
  // At the window's own size, as the user first sees it.
  EXPECT_EQ(c->getBounds().withZeroOrigin(), Rectangle<int>(0, 0, 416, 258));
  EXPECT_EQ(c->getEditor().getBounds(), Rectangle<int>(21, 44, 373, 167));
  EXPECT_EQ(c->getOKButton().getBounds(), Rectangle<int>(342, 222, 51, 18));
  for (const Rectangle<int> size : {c->getBounds().withZeroOrigin(), Rectangle<int>(0, 0, 600, 400)}) {
    SCOPED_TRACE(size.toString());
    c->setSize(size.getWidth(), size.getHeight());
    const int W = size.getWidth(), H = size.getHeight();
    EXPECT_EQ(c->getEditor().getBounds(), Rectangle<int>(21, 44, W - 43, H - 91));
    EXPECT_EQ(c->getOKButton().getBounds(), Rectangle<int>(W - 74, H - 36, 51, 18));
    EXPECT_EQ(c->getCancelButton().getBounds(), Rectangle<int>(W - 133, H - 36, 51, 18));
    const juce::Label &l = c->getLabel();
    EXPECT_EQ(l.getBounds(), Rectangle<int>(21, 17, l.getFont().getStringWidth("Edit Script") + 7, 18));
  }
  EXPECT_EQ(c->getOKButton().getName(), "OK");
  EXPECT_EQ(c->getCancelButton().getName(), "Cancel");
  EXPECT_EQ(c->getEditor().getText(), "some text");
  EXPECT_TRUE(c->getEditor().isMultiLine());
  EXPECT_FALSE(c->getEditor().getReturnKeyStartsNewLine());
  ModalEditorWindow plain(&a.box, "", "", false);
  EXPECT_TRUE(plain.getEditorComponent()->getEditor().getReturnKeyStartsNewLine());
  EXPECT_TRUE(w.isResizable());
  EXPECT_FALSE(w.getWantsKeyboardFocus());
  EXPECT_EQ(w.getName(), "");
}

// What it paints: the heading, the editor with its text inside a black frame one pixel out, and
// the buttons.
TEST_F(Dialogs, TheEditorIsPaintedWithAFrameAroundItsText) {
  juce::LookAndFeel_V1 oldSchool;
  juce::LookAndFeel::setDefaultLookAndFeel(&oldSchool);
  {
    Anchor a({100, 100});
    ModalEditorWindow w(&a.box, "Hello\nworld", "Heading", false);
    ModalEditorComponent &c = *w.getEditorComponent();
    const juce::Image img = render(w);
    const Rectangle<int> frame = c.getEditor().getBounds().expanded(1) + c.getPosition();
    for (const juce::Point<int> p : {frame.getTopLeft(), frame.getBottomRight() - juce::Point<int>(1, 1),
                                     juce::Point<int>(frame.getCentreX(), frame.getY())})
      EXPECT_EQ(img.getPixelAt(p.x, p.y), juce::Colours::black) << p.toString();
    EXPECT_TRUE(yoltest::matches_reference(img, "tools/dialog_editor.png", 8));
  }
  juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

// ---- The progress dialog ---------------------------------------------------------------------------

int s_cancels = 0;
void count_cancel() { ++s_cancels; }

// The window's settings, and the content laid out with the button or, made without one, only the
// message and the bar.
TEST_F(Dialogs, TheProgressDialogIsLaidOutWithOrWithoutItsButton) {
  for (bool withButton : {true, false}) {
    SCOPED_TRACE(withButton ? "with Cancel" : "without");
    ModelessProgressDialog d("Loading", withButton);
    EXPECT_EQ(d.getName(), "Loading");
    EXPECT_EQ(d.getBounds(), Rectangle<int>(150, 150, 480, 120));
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.isResizable());
    EXPECT_EQ(d.getBackgroundColour(), juce::Colour(0xffeeeeee));
    ModelessProgressComponent *c = d.getProgressComponent();
    ASSERT_NE(c, nullptr);
    for (const Rectangle<int> size : {Rectangle<int>(0, 0, 480, 120), Rectangle<int>(0, 0, 300, 200)}) {
      c->setSize(size.getWidth(), size.getHeight());
      const int W = size.getWidth(), H = size.getHeight();
      EXPECT_EQ(c->getMessage().getBounds(), Rectangle<int>(50, 10, W - 100, H - 75));
      EXPECT_EQ(c->getProgressBar().getBounds(), Rectangle<int>(25, H - 60, W - 50, 20));
      if (withButton) {
        ASSERT_NE(c->getCancelButton(), nullptr);
        EXPECT_EQ(c->getCancelButton()->getBounds(), Rectangle<int>(W - 100, H - 30, 50, 18));
      }
    }
    EXPECT_EQ(c->getCancelButton() != nullptr, withButton);
    EXPECT_EQ(c->getNumChildComponents(), withButton ? 3 : 2);
    EXPECT_TRUE(c->getMessage().isReadOnly());
  }
  ModelessProgressDialog byDefault("Saving");
  EXPECT_NE(byDefault.getProgressComponent()->getCancelButton(), nullptr);
}

// The dialog forwards to its content: the value the bar reads, the message, the cancel function,
// which a click calls while the dialog stays open; a click with none set does nothing.
TEST_F(Dialogs, TheProgressDialogForwardsAndCancelCallsTheCallersFunction) {
  ModelessProgressDialog d("Loading");
  ModelessProgressComponent &c = *d.getProgressComponent();
  d.setProgress(0.25);
  EXPECT_EQ(c.getProgress(), 0.25);
  d.setMessage("Reading the patcher");
  EXPECT_EQ(c.getMessage().getText(), "Reading the patcher");

  s_cancels = 0;
  c.getCancelButton()->triggerClick();
  findframetest::settle();
  EXPECT_EQ(s_cancels, 0);
  d.setCancelCallback(count_cancel);
  c.getCancelButton()->triggerClick();
  findframetest::settle();
  EXPECT_EQ(s_cancels, 1);
  EXPECT_TRUE(d.isVisible());
}

// What it paints: the message in grey on the dialog's background and the bar filled to its value
// in its colour.
TEST_F(Dialogs, TheProgressDialogIsPaintedWithItsMessageAndBar) {
  juce::LookAndFeel_V1 oldSchool;
  juce::LookAndFeel::setDefaultLookAndFeel(&oldSchool);
  {
    ModelessProgressDialog d("Loading");
    d.setMessage("Reading the patcher");
    d.setProgress(0.5);
    ModelessProgressComponent &c = *d.getProgressComponent();
    const Rectangle<int> bar = c.getProgressBar().getBounds() + c.getPosition();
    // The bar moves to the value on its own timer, in steps: wait until it has passed 45 %, then
    // give it the last steps.
    for (int waited = 0; waited < 3000; waited += 20) {
      if (render(d).getPixelAt(bar.getX() + bar.getWidth() * 45 / 100, bar.getCentreY()) == juce::Colour(0xff7690aa))
        break;
      juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
    const juce::Image img = render(d);
    EXPECT_EQ(img.getPixelAt(2, 2), juce::Colour(0xffeeeeee));
    EXPECT_EQ(img.getPixelAt(bar.getX() + bar.getWidth() / 4, bar.getCentreY()), juce::Colour(0xff7690aa));
    EXPECT_NE(img.getPixelAt(bar.getRight() - 10, bar.getCentreY()), juce::Colour(0xff7690aa));
    EXPECT_TRUE(yoltest::matches_reference(img, "tools/dialog_progress.png", 8));
  }
  juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

}  // namespace
