// The find bar without a display: its layout, the "Select All" button coming and going, what its
// master hears from the field, the buttons and the result labels, and the strip painted.
#include <gtest/gtest.h>

#include <memory>

#include "view/findframe_support.h"
#include "yol/jfindbar.h"

namespace {

using findframetest::Heard;
using findframetest::heard;
using findframetest::messages;
using findframetest::settle;

// Checks a FindComponent from the outside, reading geometry, child list, pixels and sent messages
// back through its accessors. Each test gets a new bar of 600 by 26 with a "Select All" button and
// a recording master. What the master receives goes to one log shared by the process, which
// heard() returns and master_make() empties, so each test starts with an empty log. Events that
// the toolkit posts reach that log only once settle() has run the message loop.
class FindBar : public findframetest::WithGui<> {
 protected:
  void SetUp() override {
    master = findframetest::master_make();
    bar = std::make_unique<FindComponent>(true);
    bar->setFindMaster(master);
    bar->setBounds(0, 0, 600, 26);
  }
  void TearDown() override {
    // The bar goes first because it was given the master's pointer, which is no longer valid after
    // object_free. A test may already have reset the bar; a second reset does nothing.
    bar.reset();
    object_free(master);
  }

  t_object *master = nullptr;
  std::unique_ptr<FindComponent> bar;
};

TEST_F(FindBar, TheFieldTakesAThirdOfWhatTheButtonsLeaveWithin100And250) {
  struct Case {
    // The buttons take 195 in total. At 300 they leave 105, whose third, 35, is raised to 100; at
    // 1200 they leave 1005, whose third, 335, is cut to 250. At 100 nothing is left and the
    // minimum still holds.
    int width, field;
  } const cases[] = {{600, 124}, {300, 100}, {1200, 250}, {100, 100}};
  for (const Case &c : cases) EXPECT_EQ(FindComponent::fieldWidth(c.width, 70, 40, 40, 45), c.field) << c.width;
}

TEST_F(FindBar, LaysItsPartsOutFromTheRightEdgeWithTheLabelsAtTheLeft) {
  bar->setFindResult1Text("12 found");
  bar->setFindResult2Text("in 3 subpatchers");
  // The bar is already 600 wide, so the first setSize changes nothing and JUCE sends no resize.
  // That pass therefore checks that setting the label texts lays the bar out again.
  for (int width : {600, 1200}) {
    bar->setSize(width, 26);
    juce::TextButton &all = bar->getSelectAllButton(), &prev = bar->getPrevButton(),
                     &next = bar->getNextButton(), &done = bar->getDoneButton();
    FindComponentTextEditor &field = bar->getEditor();
    for (juce::TextButton *b : {&all, &prev, &next, &done}) {
      EXPECT_EQ(b->getHeight(), 20);
      EXPECT_EQ(b->getY(), 3);
    }
    EXPECT_EQ(field.getWidth(),
              FindComponent::fieldWidth(width, all.getWidth(), prev.getWidth(), next.getWidth(), done.getWidth()));
    // Setting the width to 0 on both sides leaves position and height to compare, as the width was
    // checked just before. From right to left the order is Done, field, Next, Prev, Select All,
    // with gaps of 4.
    EXPECT_EQ(field.getBounds().withWidth(0), juce::Rectangle<int>(done.getX() - 4 - field.getWidth(), 2, 0, 22));
    EXPECT_EQ(done.getRight(), width - 4);
    EXPECT_EQ(next.getRight(), field.getX() - 4);
    EXPECT_EQ(prev.getRight(), next.getX() - 4);
    EXPECT_EQ(all.getRight(), prev.getX() - 4);

    FindComponentLabel &r1 = bar->getResults1(), &r2 = bar->getResults2();
    EXPECT_EQ(r1.getBounds().getTopLeft(), juce::Point<int>(4, 2));
    EXPECT_EQ(r1.getWidth(), r1.getFont().getStringWidth("12 found") + 22 + 6);
    // The first label starts at x 4, so its width plus 4 is its right edge, and the second label
    // begins exactly there.
    EXPECT_EQ(r2.getBounds(),
              juce::Rectangle<int>(r1.getWidth() + 4, 2, r2.getFont().getStringWidth("in 3 subpatchers") + 28, 22));
    EXPECT_TRUE(r2.getFont().isUnderlined());
    EXPECT_FALSE(r1.getFont().isUnderlined());
  }
}

// In a narrow bar the labels end before the leftmost button, "Select All" or, without it, "Prev".
TEST_F(FindBar, InANarrowBarTheLabelsGiveWayToTheButtons) {
  bar->setFindResult1Text("12 found");
  bar->setFindResult2Text("(2 subpatchers have matches)");
  FindComponentLabel &r1 = bar->getResults1(), &r2 = bar->getResults2();
  const int fit1 = r1.getFont().getStringWidth("12 found") + 28;
  const int fit2 = r2.getFont().getStringWidth("(2 subpatchers have matches)") + 28;
  struct Case {
    int width;
    // The second case keeps the width of 400 and only removes the button. With no size change
    // there is no resize from JUCE, so setSelectAllVisible has to redo the layout itself.
    bool selectAll;
  } const cases[] = {{400, true}, {400, false}, {250, true}, {120, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << (c.selectAll ? " with Select All" : ""));
    bar->setSelectAllVisible(c.selectAll);
    bar->setSize(c.width, 26);
    const int left = (c.selectAll ? bar->getSelectAllButton() : bar->getPrevButton()).getX();
    // Without room at all a label keeps its place with no width.
    EXPECT_LE(r1.getRight(), std::max(left - 4, r1.getX()));
    EXPECT_LE(r2.getRight(), std::max(left - 4, r2.getX()));
    EXPECT_GE(r1.getWidth(), 0);
    EXPECT_GE(r2.getWidth(), 0);
    EXPECT_EQ(r2.getX(), r1.getWidth() + 4);
    // The label starts at x 4, so fit1 + 4 is where its right edge falls at full width. Only when
    // that is at least 4 short of the leftmost button must it keep its whole width.
    if (left - 4 >= fit1 + 4) {
      EXPECT_EQ(r1.getWidth(), fit1);  // room enough: it keeps its width
    }
  }
  // Room again: both labels take their whole text.
  bar->setSelectAllVisible(true);
  bar->setSize(900, 26);
  EXPECT_EQ(r1.getWidth(), fit1);
  EXPECT_EQ(r2.getWidth(), fit2);
}

TEST_F(FindBar, SelectAllComesAndGoesOnceAndIsDeletedWithTheBarWhileHidden) {
  juce::TextButton &all = bar->getSelectAllButton();
  EXPECT_EQ(all.getParentComponent(), bar.get());
  // Four buttons, the field and two labels make seven. Hiding "Select All" takes it out of the
  // child list instead of just making it invisible, hence six afterwards.
  EXPECT_EQ(bar->getNumChildComponents(), 7);
  // The second round hides a button that is already hidden, which must change nothing.
  for (int i = 0; i < 2; ++i) {
    bar->setSelectAllVisible(false);
    EXPECT_EQ(all.getParentComponent(), nullptr);
    EXPECT_EQ(bar->getNumChildComponents(), 6);
    EXPECT_FALSE(bar->getSelectAllVisible());
  }
  bar->setSelectAllVisible(true);
  bar->setSelectAllVisible(true);
  // Showing it again appends it as the last of the seven children, and the repeated call must not
  // add it twice.
  EXPECT_EQ(bar->getIndexOfChildComponent(&all), 6);
  EXPECT_EQ(bar->getNumChildComponents(), 7);
  EXPECT_TRUE(all.isVisible());

  bar->setSelectAllVisible(false);
  // While hidden the button has no parent, so the child list no longer leads to it. The
  // SafePointer turns null only if the bar still owns and deletes it.
  juce::Component::SafePointer<juce::Component> watch(&all);
  bar.reset();
  EXPECT_EQ(watch.getComponent(), nullptr);

  FindComponent without(false);
  EXPECT_EQ(without.getSelectAllButton().getParentComponent(), nullptr);
  EXPECT_FALSE(without.isVisible());
}

TEST_F(FindBar, EachEventSendsItsMessageAndEscapeAndDoneBothMeanDone) {
  struct Case {
    const char *what;
    std::function<void()> act;
    const char *message;
  } const cases[] = {
      {"escape", [&] { bar->getEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }, "finddoneclicked"},
      {"done", [&] { bar->getDoneButton().triggerClick(); }, "finddoneclicked"},
      {"return", [&] { bar->getEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); },
       "findreturnkeypressed"},
      {"typing", [&] { bar->getEditor().insertTextAtCaret("ab"); }, "findtextchanged"},
      {"select all", [&] { bar->getSelectAllButton().triggerClick(); }, "findselectallclicked"},
      {"next", [&] { bar->getNextButton().triggerClick(); }, "findnextclicked"},
      {"prev", [&] { bar->getPrevButton().triggerClick(); }, "findprevclicked"},
  };
  for (const Case &c : cases) {
    // The whole log is compared with a single message, so an event that reports twice fails too.
    // Typing "ab" in one insertion counts as one change.
    heard().clear();
    c.act();
    settle();
    EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.what;
  }
}

TEST_F(FindBar, SetFindTextTellsNobodyAndWithoutAMasterNothingIsSent) {
  bar->setFindText("osc~");
  settle();
  EXPECT_EQ(bar->getFindText(), "osc~");
  EXPECT_TRUE(heard().empty());

  bar->setFindMaster(nullptr);
  // The log still belongs to the former master, so an empty log shows that it is no longer told.
  // The "x" lands after "osc~", so setFindText leaves the caret at the end.
  bar->getEditor().insertTextAtCaret("x");
  bar->getDoneButton().triggerClick();
  bar->getResults1().mouseDown(findframetest::mouse(bar->getResults1(), 2, 2));
  settle();
  EXPECT_TRUE(heard().empty());
  EXPECT_EQ(bar->getFindText(), "osc~x");
}

TEST_F(FindBar, AResultLabelClickSendsTheScreenPositionBelowTheLabel) {
  juce::Component window;
  // The window is never put on the desktop, so its own position counts as the screen position. The
  // label's bottom edge is 50 + 30 + 2 + 22 = 104, and x is the label's left edge, wherever in the
  // label the press falls.
  window.setBounds(100, 50, 700, 300);
  bar->setTopLeftPosition(0, 30);
  window.addChildComponent(*bar);
  bar->setFindResult1Text("2 found");
  bar->setFindResult2Text("in 1 subpatcher");
  FindComponentLabel &r1 = bar->getResults1(), &r2 = bar->getResults2();
  r2.mouseDown(findframetest::mouse(r2, 5, 5));
  r1.mouseDown(findframetest::mouse(r1, 5, 5));
  const double r2x = 100 + r2.getX(), r1x = 100 + 4;
  EXPECT_EQ(heard(), (std::vector<Heard>{{"findresults2clicked", r2x, 50 + 30 + 2 + 22},
                                         {"findresults1clicked", r1x, 50 + 30 + 2 + 22}}));
  window.removeChildComponent(bar.get());
}

TEST_F(FindBar, EnablementLeavesDoneAndTheFieldAlone) {
  bar->setFindEnablement(false);
  EXPECT_FALSE(bar->getSelectAllButton().isEnabled());
  EXPECT_FALSE(bar->getPrevButton().isEnabled());
  EXPECT_FALSE(bar->getNextButton().isEnabled());
  EXPECT_TRUE(bar->getDoneButton().isEnabled());
  EXPECT_TRUE(bar->getEditor().isEnabled());
  bar->setFindEnablement(true);
  EXPECT_TRUE(bar->getNextButton().isEnabled());
  // No flags have been set yet, so this is the bar's initial value, the low sixteen bits all on.
  // Setting 5 replaces them and does not merge.
  EXPECT_EQ(bar->getFindFlags(), 0xFFFFu);
  bar->setFindFlags(5);
  EXPECT_EQ(bar->getFindFlags(), 5u);
}

TEST_F(FindBar, ActivatingShowsTheBarWithItsTextSelected) {
  bar->setFindText("metro");
  bar->activateFind(true);
  EXPECT_TRUE(bar->isVisible());
  // "metro" has five characters, so the range from 0 to 5 is the whole text.
  EXPECT_EQ(bar->getEditor().getHighlightedRegion(), juce::Range<int>(0, 5));
  bar->activateFind(false);
  EXPECT_FALSE(bar->isVisible());
}

TEST_F(FindBar, TheStripIsAGradientWithADarkBottomLineAndTheFieldIsRoundedWhite) {
  bar->setVisible(true);
  const juce::Image img = findframetest::render(*bar);
  // Field and labels cover rows 2 to 23 and the buttons 3 to 22, so rows 0, 24 and 25 show the
  // bare strip at any x. Row 25 is the last of the 26.
  const juce::Colour top = img.getPixelAt(300, 0), lower = img.getPixelAt(300, 24), line = img.getPixelAt(300, 25);
  EXPECT_NEAR(top.getRed(), 213, 2);
  EXPECT_NEAR(top.getBlue(), 231, 2);
  EXPECT_LT(lower.getRed(), top.getRed());
  EXPECT_NEAR(lower.getRed(), 191, 3);
  EXPECT_EQ(line, juce::Colours::darkgrey);
  const juce::Rectangle<int> field = bar->getEditor().getBounds();
  EXPECT_EQ(img.getPixelAt(field.getCentreX(), field.getY() + 4), juce::Colours::white);
  // The rounded end leaves the strip at the field's corner.
  EXPECT_NE(img.getPixelAt(field.getX() + 2, field.getY() + 2), juce::Colours::white);
  // The image starts out transparent, where red reads 0. A red above 150 shows that the strip,
  // which runs from about 213 to 191, was painted there.
  EXPECT_TRUE(img.getPixelAt(field.getX() + 2, field.getY() + 2).getRed() > 150);
}

}  // namespace
