// The text dialog and the progress dialog on the display the test command starts: keys and clicks
// go in through the windows' peers, the text dialog's loop through the modal seam. Without a
// display every test skips.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/dialog_display_support.h"
#include "ui_support/display_setup.h"
#include "yol/jdialog.h"
#include "yol/jmodal.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jprogress_dialog.h"
#include "yol/juce_nativetext.h"

namespace {

using namespace dialogtest;

juce::TextButton *button_named(juce::Component &c, const juce::String &name) {
  for (juce::Component *child : c.getChildren())
    if (auto *b = dynamic_cast<juce::TextButton *>(child); b && b->getName() == name) return b;
  return nullptr;
}

class TextDialogDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup(false)) return;
    gui_ = new juce::ScopedJuceInitialiser_GUI;
    yol::installTypefaces();
  }
  static void TearDownTestSuite() {
    delete gui_;
    gui_ = nullptr;
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
  }
  void TearDown() override {
    jmodal_sethook(nullptr);
    watchdog.stopTimer();
    settle();
  }
  Watchdog watchdog;
  static inline juce::ScopedJuceInitialiser_GUI *gui_ = nullptr;
};

enum class Close { kEscape, kReturn, kOK, kCancel };

// What the user types and how the dialog is closed: Escape and "Cancel" answer 0 and null whatever
// was typed; Return and "OK" answer 1 and the field's text, which starts as the initial text, all
// of it selected, with the keys going to it.
TEST_F(TextDialogDisplay, TheDialogAnswersTheFieldsTextOnlyWhenClosedWithOK) {
  struct Case {
    const char *what;
    const char *typed;
    Close close;
    t_int32 result;
    const char *text;
  };
  const Case cases[] = {
      {"Escape after an edit", "abc", Close::kEscape, 0, nullptr},
      {"Cancel after an edit", "abc", Close::kCancel, 0, nullptr},
      {"Return", "abc", Close::kReturn, 1, "abc"},
      {"OK after an edit", "new name", Close::kOK, 1, "new name"},
      {"OK at once", "", Close::kOK, 1, "untitled"},
      {"text beyond ASCII", "\xc3\xa9t\xc3\xa9", Close::kReturn, 1, "\xc3\xa9t\xc3\xa9"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    juce::String seen, title = "not seen";
    bool focused = false;
    int buttons = 0;
    jmodal_sethook([&](juce::Component &modal) {
      watchdog.watch(modal);
      auto *alert = dynamic_cast<juce::AlertWindow *>(&modal);
      ASSERT_NE(alert, nullptr);
      juce::TextEditor *field = alert->getTextEditor("dialtext");
      ASSERT_NE(field, nullptr);
      seen = field->getText();
      title = alert->getName();
      focused = field->hasKeyboardFocus(false);
      buttons = alert->getNumButtons();
      type(modal, juce::String::fromUTF8(c.typed));
      switch (c.close) {
        case Close::kEscape: key(modal, kEscape); break;
        case Close::kReturn: key(modal, kReturn); break;
        case Close::kOK: click(modal, *button_named(modal, "OK")); break;
        case Close::kCancel: click(modal, *button_named(modal, "Cancel")); break;
      }
    });
    char *text = nullptr;
    EXPECT_EQ(jdialog_showtext("Settings Filename", "untitled", 0, &text), c.result);
    EXPECT_EQ(seen, "untitled");
    EXPECT_EQ(title, "");
    EXPECT_TRUE(focused);
    EXPECT_EQ(buttons, 2);
    if (c.text)
      EXPECT_STREQ(text, c.text);
    else
      EXPECT_EQ(text, nullptr);
  }
}

// The text is the dialog's own until its next call: the first answer's pointer reads the second.
TEST_F(TextDialogDisplay, TheTextOfOneAnswerIsKeptUntilTheNextCall) {
  auto answer = [this](const char *typed) {
    jmodal_sethook([this, typed](juce::Component &modal) {
      watchdog.watch(modal);
      type(modal, typed);
      click(modal, *button_named(modal, "OK"));
    });
    char *text = nullptr;
    EXPECT_EQ(jdialog_showtext("Name", "", 0, &text), 1);
    return text;
  };
  char *first = answer("first");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "first");
  char *second = answer("the second one");
  EXPECT_EQ(second, first);
  EXPECT_STREQ(first, "the second one");
  // An answer longer than the kept text's room takes a new buffer; the earlier pointer still reads
  // the earlier answer, not freed memory.
  const std::string longer(1500, 'x');
  jmodal_sethook([this, &longer](juce::Component &modal) {
    watchdog.watch(modal);
    auto *alert = dynamic_cast<juce::AlertWindow *>(&modal);
    ASSERT_NE(alert, nullptr);
    alert->getTextEditor("dialtext")->setText(longer);
    click(modal, *button_named(modal, "OK"));
  });
  char *third = nullptr;
  EXPECT_EQ(jdialog_showtext("Name", "", 0, &third), 1);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(std::string(third), longer);
  EXPECT_STREQ(first, "the second one");
}

// ---- The progress dialog ---------------------------------------------------------------------------

int s_cancels = 0;
void count_cancel() { ++s_cancels; }

// On the desktop it shows at once; a click on "Cancel" calls the owner's function and leaves the
// dialog open, a click with none set does nothing.
TEST_F(TextDialogDisplay, TheProgressDialogsCancelButtonCallsTheOwnersFunction) {
  ModelessProgressDialog d("Loading");
  settle();
  EXPECT_TRUE(d.isOnDesktop());
  EXPECT_TRUE(d.isShowing());
  EXPECT_TRUE(d.isUsingNativeTitleBar());
  juce::TextButton *cancel = d.getProgressComponent()->getCancelButton();
  ASSERT_NE(cancel, nullptr);
  s_cancels = 0;
  click(d, *cancel);
  settle();
  EXPECT_EQ(s_cancels, 0);
  d.setCancelCallback(count_cancel);
  click(d, *cancel);
  settle();
  EXPECT_EQ(s_cancels, 1);
  EXPECT_TRUE(d.isShowing());
}

}  // namespace
