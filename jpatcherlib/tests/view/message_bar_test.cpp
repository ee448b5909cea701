// The message bar without a display: its height follows the message, presses on the text and in
// the clear button reach the listeners as the bar's rules say, and what it paints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/findframe_support.h"
#include "yol/jmessagebar.h"

namespace {

// Listeners that write their name and what they heard into one log.
struct Listener : MessageBarComponentListener {
  Listener(std::string n, std::vector<std::string> &l) : name(std::move(n)), log(l) {}
  void messageBarClicked(MessageBarComponent *) override { log.push_back(name + " clicked"); }
  void messageBarClearButtonClicked(MessageBarComponent *) override { log.push_back(name + " clear"); }
  std::string name;
  std::vector<std::string> &log;
};

class MessageBar : public findframetest::WithGui<> {
 protected:
  void SetUp() override {
    // The program's default look (light tooltips).
    juce::LookAndFeel::setDefaultLookAndFeel(&oldSchool);
    bar.setMessage("", "something is wrong");
    bar.setSize(400, bar.getHeight());
    bar.addListener(&first);
    bar.addListener(&second);
  }
  void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
  void press(int x, int y) { bar.mouseDown(findframetest::mouse(bar, x, y)); }
  void drag(int x, int y) { bar.mouseDrag(findframetest::mouse(bar, x, y)); }
  void release(int x, int y) { bar.mouseUp(findframetest::mouse(bar, x, y, {})); }

  // The columns that hold a dark pixel of text, left to right, in the rows of the text.
  static std::vector<int> darkColumns(const juce::Image &img, int from, int to) {
    std::vector<int> columns;
    for (int x = from; x < to; ++x)
      for (int y = 2; y < img.getHeight() - 2; ++y)
        if (img.getPixelAt(x, y).getBrightness() < 0.4f) {
          columns.push_back(x);
          break;
        }
    return columns;
  }

  juce::LookAndFeel_V1 oldSchool;
  MessageBarComponent bar;
  std::vector<std::string> log;
  Listener first{"first", log}, second{"second", log};
};

TEST_F(MessageBar, IsShownWhileItHasAMessageAndItsTooltipIsTheMessage) {
  MessageBarComponent fresh;
  EXPECT_EQ(fresh.getBounds(), juce::Rectangle<int>());
  EXPECT_EQ(bar.getHeight(), 22);
  EXPECT_EQ(bar.getTooltip(), "something is wrong");
  bar.setMessage("metro", "");
  EXPECT_EQ(bar.getHeight(), 0);
  EXPECT_EQ(bar.getWidth(), 400);
  bar.setMessage("", "");
  EXPECT_EQ(bar.getHeight(), 0);
  bar.setMessage("metro", "bad argument");
  EXPECT_EQ(bar.getHeight(), 22);
  EXPECT_EQ(bar.getTitle(), "metro");
}

TEST_F(MessageBar, APressInTheClearButtonClearsOnlyWhenReleasedInsideIt) {
  // The button is the square x >= 378 of the 400 x 22 bar.
  struct Case {
    const char *what;
    std::vector<std::pair<char, juce::Point<int>>> steps;  // 'p'ress, 'd'rag, 'r'elease
    std::vector<std::string> heard;
  } const cases[] = {
      {"released inside", {{'p', {390, 10}}, {'r', {390, 10}}}, {"second clear", "first clear"}},
      {"released outside", {{'p', {390, 10}}, {'d', {300, 10}}, {'r', {300, 10}}}, {}},
      {"dragged out below", {{'p', {390, 10}}, {'d', {390, 22}}, {'r', {390, 22}}}, {}},
      {"dragged back in", {{'p', {390, 10}}, {'d', {300, 10}}, {'d', {379, 21}}, {'r', {379, 21}}},
       {"second clear", "first clear"}},
      {"pressed on the text", {{'p', {100, 10}}, {'d', {390, 10}}, {'r', {390, 10}}}, {"second clicked", "first clicked"}},
      {"released without a press", {{'r', {390, 10}}}, {}},
      {"on the button's left edge", {{'p', {378, 0}}, {'r', {378, 0}}}, {"second clear", "first clear"}},
      {"just left of the button", {{'p', {377, 10}}}, {"second clicked", "first clicked"}},
  };
  for (const Case &c : cases) {
    log.clear();
    for (const auto &[kind, p] : c.steps) {
      if (kind == 'p') press(p.x, p.y);
      if (kind == 'd') drag(p.x, p.y);
      if (kind == 'r') release(p.x, p.y);
    }
    EXPECT_EQ(log, c.heard) << c.what;
    EXPECT_FALSE(bar.isClearButtonHighlighted()) << c.what;
  }
}

TEST_F(MessageBar, TheHighlightFollowsThePointerDuringAPressAndAListenerMayLeaveWhileTold) {
  press(390, 10);
  EXPECT_TRUE(bar.isClearButtonHighlighted());
  drag(200, 10);
  EXPECT_FALSE(bar.isClearButtonHighlighted());
  drag(399, 0);
  EXPECT_TRUE(bar.isClearButtonHighlighted());

  // The second (told first) removes both: the first hears nothing.
  struct Leaving : MessageBarComponentListener {
    MessageBarComponent *bar;
    std::vector<MessageBarComponentListener *> others;
    int heard = 0;
    void messageBarClicked(MessageBarComponent *) override {}
    void messageBarClearButtonClicked(MessageBarComponent *) override {
      ++heard;
      for (auto *o : others) bar->removeListener(o);
      bar->removeListener(this);
    }
  } leaving;
  leaving.bar = &bar;
  leaving.others = {&first, &second};
  bar.addListener(&leaving);
  bar.addListener(&leaving);
  release(399, 0);
  EXPECT_EQ(leaving.heard, 1);
  EXPECT_TRUE(log.empty());
}

TEST_F(MessageBar, AListenerRemovingAnotherWhileToldLeavesEveryOtherToldOnce) {
  // The third (told first) removes one listener: the rest hear the press once each.
  struct Remover : Listener {
    using Listener::Listener;
    MessageBarComponent *bar = nullptr;
    MessageBarComponentListener *gone = nullptr;
    void messageBarClicked(MessageBarComponent *b) override {
      Listener::messageBarClicked(b);
      bar->removeListener(gone);
    }
  } third{"third", log};
  third.bar = &bar;
  struct Case {
    MessageBarComponentListener *gone;
    std::vector<std::string> told;
  } cases[] = {
      {&first, {"third clicked", "second clicked"}},
      {&second, {"third clicked", "first clicked"}},
      {&third, {"third clicked", "second clicked", "first clicked"}},
  };
  for (const Case &c : cases) {
    for (auto *l : {&first, &second, static_cast<Listener *>(&third)}) bar.removeListener(l);
    for (auto *l : {&first, &second, static_cast<Listener *>(&third)}) bar.addListener(l);
    third.gone = c.gone;
    log.clear();
    press(30, 10);
    EXPECT_EQ(log, c.told);
  }
}

TEST_F(MessageBar, AMessageWithoutATitleStartsAt16AndATitleIsUnderlinedBeforeAColon) {
  bar.setMessage("", "oops");
  juce::Image img = findframetest::render(bar);
  std::vector<int> dark = darkColumns(img, 0, 378);
  ASSERT_FALSE(dark.empty());
  EXPECT_GE(dark.front(), 16);
  EXPECT_LE(dark.front(), 18);

  bar.setMessage("metro", "oops");
  img = findframetest::render(bar);
  dark = darkColumns(img, 0, 378);
  ASSERT_FALSE(dark.empty());
  EXPECT_GE(dark.front(), 10);
  EXPECT_LE(dark.front(), 12);
  const int messageX = bar.getMessageX();
  EXPECT_GT(messageX, 16 + 20);
  // The message is drawn from its x on, with a gap before it after the colon.
  std::vector<int> afterTitle = darkColumns(img, messageX - 5, 378);
  ASSERT_FALSE(afterTitle.empty());
  EXPECT_GE(afterTitle.front(), messageX);
  // An underline: one row dark along most of the title.
  const int titleEnd = messageX - 6 - 5;
  bool underlined = false;
  for (int y = 11; y < 21 && !underlined; ++y) {
    int run = 0;
    for (int x = 11; x < titleEnd; ++x) run += img.getPixelAt(x, y).getBrightness() < 0.5f ? 1 : 0;
    underlined = run > (titleEnd - 11) * 8 / 10;
  }
  EXPECT_TRUE(underlined);
}

TEST_F(MessageBar, PaintsTheTooltipBackgroundAGreyClearButtonAndADarkBottomLine) {
  const juce::Image img = findframetest::render(bar);
  const juce::Colour background =
      juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::TooltipWindow::backgroundColourId);
  EXPECT_EQ(img.getPixelAt(300, 3), background);
  EXPECT_EQ(img.getPixelAt(300, 21), juce::Colours::darkgrey);
  // The circle's 12 pixels from (383, 5): grey away from the cross, white-ish on it.
  EXPECT_EQ(img.getPixelAt(389, 6), juce::Colours::grey);
  EXPECT_GT(img.getPixelAt(389, 11).getBrightness(), 0.8f);
  EXPECT_EQ(img.getPixelAt(381, 11), background);
}

}  // namespace
