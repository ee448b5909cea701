// The text editor window on the display the test command starts, its text in the word-wrapping editor
// and in the line view: the keys go through the window's peer. The text takes the keyboard when the window shows; typing marks it dirty, Command-V pastes
// through the window's own paste, the find bar's field takes the keyboard and Return in it finds,
// Escape in the text hides the bar, and the window's close path frees a scratch editor without
// asking. Without a display every test skips.
#include <gtest/gtest.h>

#include <string>

#include "tools/texteditor/jed_internal.h"
#include "ui_support/display_setup.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_symbol.h"
#include "yol/jed.h"
#include "yol/jwind.h"

namespace {

void settle(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

template <class F>
bool eventually(F &&condition) {
  for (int i = 0; i < 100 && !condition(); ++i) settle(20);
  return condition();
}

class JedDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { uitest::display_start_program(); }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
  }
  static juce::Component *window_of(t_jed *x) {
    return reinterpret_cast<juce::Component *>(reinterpret_cast<t_jwind *>(x->wind)->window);
  }
  static void key(t_jed *x, int code, int mods = 0, juce::juce_wchar character = 0) {
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(mods);
    x->frame->getPeer()->handleKeyPress(juce::KeyPress(code, juce::ModifierKeys(mods), character));
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    settle(10);
  }
  static bool focus(juce::Component &c) {
    return eventually([&] {
      if (!c.hasKeyboardFocus(false)) c.grabKeyboardFocus();
      return c.hasKeyboardFocus(false);
    });
  }
};

TEST_F(JedDisplay, TypingPastingAndFindingThroughTheWindowInEitherView) {
  for (const bool lines : {false, true}) {
    SCOPED_TRACE(lines ? "line view" : "word-wrapping editor");
    jedtest::set_line_view_chars(lines ? 5 : 0);
    t_jed *x = jed_new(nullptr, 0);
    ASSERT_NE(x, nullptr);
    object_attr_setsym(&x->ob, gensym("title"), gensym("Notes"));
    object_method(&x->ob, gensym("settext"), "hello world", gensym("utf-8"));
    ASSERT_EQ(x->editor->showsLines(), lines);
    juce::Component *w = window_of(x);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(eventually([&] { return w->isShowing(); }));
    EXPECT_EQ(w->getName().toStdString(), "Notes");
    ASSERT_TRUE(focus(x->editor->shown()));

    x->editor->moveCaretToEnd();
    key(x, '!', 0, '!');
    EXPECT_EQ(x->editor->getText().toStdString(), "hello world!");
    EXPECT_TRUE(eventually([&] { return object_attr_getchar(&x->ob, gensym("dirty")) == 1; }));

    auto *cb = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")));
    object_method(cb, gensym("setdata"), reinterpret_cast<void *>(static_cast<t_ptr_int>(3)),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(1)), "abc");
    object_free(cb);
    key(x, 'v', juce::ModifierKeys::commandModifier, 'v');
    EXPECT_EQ(x->editor->getText().toStdString(), "hello world!abc");

    // The find bar: its field takes the keyboard; Return there finds and hands the text the keyboard.
    t_atom rv;
    object_method_typed(&x->ob, gensym("find"), 0, nullptr, &rv);
    FindComponent *bar = x->frame->getFindComponent();
    ASSERT_TRUE(bar->isShowing());
    ASSERT_TRUE(focus(bar->getEditor()));
    key(x, 'w', 0, 'w');
    key(x, 'O', juce::ModifierKeys::shiftModifier, 'O');
    EXPECT_EQ(bar->getFindText().toStdString(), "wO");
    x->editor->setCaretPosition(0);
    key(x, juce::KeyPress::returnKey);
    EXPECT_TRUE(eventually([&] { return x->editor->getHighlightedRegion() == juce::Range<int>(6, 8); }));
    EXPECT_TRUE(eventually([&] { return x->editor->shown().hasKeyboardFocus(false); }));
    key(x, juce::KeyPress::escapeKey);
    EXPECT_TRUE(eventually([&] { return !bar->isVisible(); })) << "Escape in the text hides the bar";
    EXPECT_EQ(x->editor->getBounds().getY(), 0);

    // The window's close: a scratch editor goes without a question, and with it the window.
    object_attr_setchar(&x->ob, gensym("scratch"), 1);
    x->frame->getPeer()->handleUserClosingWindow();
    settle();
    EXPECT_EQ(jedtest::newest(), nullptr) << "freed";
  }
  jedtest::set_line_view_chars(0);
}

}  // namespace
