// The text editor's four extra callbacks, with keys and menu commands reaching it the way a user's
// do: through its window's peer, on the display the test command starts. Each callback comes
// after the text-changed callback of its change; deleting with backspace tells nothing more; the
// listeners hear from the last added to the first, and not after a callback deletes the editor.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display_support.h"
#include "text_fixture.h"
#include "yol/juce_toolkittext.h"

namespace {

using V = std::vector<std::string>;

struct Recorder : yol::YolTextEditor::Listener {
  explicit Recorder(std::string n, V *l) : name(std::move(n)), log(l) {}
  void textEditorTextChanged(juce::TextEditor &) override { add("changed"); }
  void textEditorTextCut(juce::TextEditor &) override { add("cut"); }
  void textEditorTextPasted(juce::TextEditor &) override { add("pasted"); }
  void textEditorTextUndone(juce::TextEditor &) override { add("undone"); }
  void textEditorTextRedone(juce::TextEditor &) override { add("redone"); }
  void add(const std::string &what) {
    log->push_back(name.empty() ? what : name + " " + what);
    if (then) then();
  }
  std::string name;
  V *log;
  std::function<void()> then;
};

bool have_display() { return texttest::prepare_display(); }

// Runs the message loop until the posted messages have been delivered.
void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil(50); }

class YolTextEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_display()) GTEST_SKIP() << "needs a display";
    gui_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    editor_ = std::make_unique<yol::YolTextEditor>("editor");
    editor_->setBounds(20, 20, 240, 30);
    editor_->addToDesktop(0);
    editor_->setVisible(true);
    editor_->grabKeyboardFocus();
    settle();
    editor_->setText("hello world", false);
    recorder_ = std::make_unique<Recorder>("", &log_);
    editor_->addListener(recorder_.get());
  }
  void TearDown() override {
    if (editor_) editor_->removeListener(recorder_.get());
    editor_.reset();
    recorder_.reset();
    settle();
    gui_.reset();
  }
  // A key as the window system hands it over.
  void key(int code, juce::ModifierKeys mods = {}, juce::juce_wchar character = 0) {
    ASSERT_NE(editor_->getPeer(), nullptr);
    juce::ModifierKeys::currentModifiers = mods;
    editor_->getPeer()->handleKeyPress(code, character);
    juce::ModifierKeys::currentModifiers = {};
    settle();
  }
  V take() {
    V out;
    out.swap(log_);
    return out;
  }

  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui_;
  std::unique_ptr<yol::YolTextEditor> editor_;
  std::unique_ptr<Recorder> recorder_;
  V log_;
};

const juce::ModifierKeys kCommand(juce::ModifierKeys::commandModifier);

TEST_F(YolTextEditorTest, CutPasteUndoAndRedoTellTheirListenersAfterTheChange) {
  editor_->setHighlightedRegion({6, 11});
  key('x', kCommand);
  EXPECT_EQ(editor_->getText(), "hello ");
  EXPECT_EQ(take(), (V{"changed", "cut"}));
  key('z', kCommand);
  EXPECT_EQ(editor_->getText(), "hello world");
  EXPECT_EQ(take(), (V{"changed", "undone"}));
  key('y', kCommand);
  EXPECT_EQ(editor_->getText(), "hello ");
  EXPECT_EQ(take(), (V{"changed", "redone"}));
  editor_->moveCaretToEnd();
  key(juce::KeyPress::backspaceKey);
  EXPECT_EQ(editor_->getText(), "hello");
  EXPECT_EQ(take(), V{"changed"});  // deleting with a key is no cut
  key('v', kCommand);               // the clipboard holds "world"
  EXPECT_EQ(editor_->getText(), "helloworld");
  EXPECT_EQ(take(), (V{"changed", "pasted"}));
  // Nothing to undo, nothing selected to cut: no callback.
  editor_->setText("abc", false);
  take();
  key('z', kCommand);
  editor_->setHighlightedRegion({1, 1});
  key('x', kCommand);
  EXPECT_EQ(editor_->getText(), "abc");
  EXPECT_EQ(take(), V{});
  // The popup menu's Delete removes the selection as a cut does.
  editor_->setHighlightedRegion({0, 1});
  editor_->performPopupMenuAction(juce::StandardApplicationCommandIDs::del);
  settle();
  EXPECT_EQ(editor_->getText(), "bc");
  EXPECT_EQ(take(), (V{"changed", "cut"}));
}

TEST_F(YolTextEditorTest, ListenersHearLastFirstAndNotAfterTheEditorIsGone) {
  editor_->removeListener(recorder_.get());
  Recorder first("first", &log_), second("second", &log_);
  editor_->addListener(&first);
  editor_->addListener(&second);
  editor_->setHighlightedRegion({0, 5});
  editor_->cutNotifying();
  settle();
  EXPECT_EQ(take(), (V{"second changed", "first changed", "second cut", "first cut"}));
  // The last listener deletes the editor from its callback: the first hears nothing more.
  second.then = [&] {
    if (log_.back() == "second undone") editor_.reset();
  };
  editor_->undoNotifying();
  settle();
  EXPECT_EQ(take(), (V{"second changed", "first changed", "second undone"}));
  EXPECT_EQ(editor_, nullptr);
}

}  // namespace
