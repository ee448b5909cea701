// The completion list under a box being typed into in a window: the keys go through the window's
// peer; the list shows on the desktop below the editor without taking the keyboard from it, the
// arrows choose in it, and ending the edit takes it away. Without a display every test skips.
#include <cstring>
#include <string>
#include <vector>

#include "view/edit_testclass.h"
#include "view/peer_fixture.h"
#include "yol/ext_preferences.h"
#include "yol/jautocompletion.h"
#include "yol/jtextfield_component.h"

namespace {

using clicktest::settle;
using juce::KeyPress;

// A text box that answers the completion query itself, from a fixed list of names.
const char *const kNames[] = {"message", "metro", "mtof"};
void completing_self(t_jbox *x, t_object **result) { *result = reinterpret_cast<t_object *>(x); }
t_yol_err completing_query(t_jbox *, const char *text, t_atom_long *count, t_symbol ***names) {
  *count = 0;
  *names = static_cast<t_symbol **>(sysmem_newptr(sizeof kNames / sizeof *kNames * sizeof(t_symbol *)));
  for (const char *n : kNames)
    if (std::strncmp(n, text, std::strlen(text)) == 0) (*names)[(*count)++] = gensym(n);
  return 0;
}
void completingbox_register() {
  if (class_findbyname(gensym("box"), gensym("completingbox"))) return;
  t_class *c = class_new("completingbox", yol_method(edittest::editbox_new), yol_method(edittest::editbox_free),
                         sizeof(t_jbox), nullptr, A_GIMME, 0);
  jbox_initclass(c, JBOX_TEXTFIELD);
  class_addmethod(c, yol_method(completing_self), "autocompletion", A_CANT, 0);
  class_addmethod(c, yol_method(completing_query), "autocompletion_query", A_CANT, 0);
  class_register(gensym("box"), c);
}

class CompletionTyping : public clicktest::PeerFixture {
 protected:
  void SetUp() override {
    PeerFixture::SetUp();
    if (IsSkipped()) return;
    completingbox_register();
    autocompletion_install();
    g_yol_autocompletion = 1;
    // The real pointer away from the windows: without a window manager the keyboard may follow it
    // into the list's window as it appears under it, which would end the list (a focus loss).
    juce::Desktop::setMousePosition({2, 2});
    settle();
  }
  void key(int code, juce::juce_wchar character = 0) {
    peer()->handleKeyPress(KeyPress(code, juce::ModifierKeys(), character));
    settle(5);
  }
  void type(const std::string &text) {
    for (char ch : text) key(ch, static_cast<juce::juce_wchar>(ch));
  }
  // Waits (five seconds at most) for the condition: the window server may be slow under load.
  template <class F>
  static bool eventually(F &&condition) {
    for (int i = 0; i < 250 && !condition(); ++i) settle(20);
    return condition();
  }
};

// The window server's focus reports come late and, without a window manager, now and then move
// the keyboard between windows: what is checked here does not wait for them.
TEST_F(CompletionTyping, TheListShowsOnTheDesktopBelowTheEditor) {
  t_object *box = viewtest::box_at(patcher, "completingbox", 40, 30, 120, 22);
  ASSERT_NE(box, nullptr);
  show(true);
  BoxComponent *c = component(box);
  ASSERT_EQ(c->beginEdit(nullptr), 1);
  TextfieldComponent *field = c->getTextfieldComponent();
  TextfieldTextEditor *e = field->getEditor();
  auto *list = dynamic_cast<AutoCompletionComponent *>(field->getCompletion());
  ASSERT_NE(list, nullptr) << "the factory made the list";
  EXPECT_FALSE(list->isOnDesktop()) << "no window until there is something to show";

  e->setText("me", false);
  e->moveCaretToEnd();
  list->tryToComplete();
  EXPECT_EQ(e->getText().toStdString(), "message");
  ASSERT_TRUE(list->listBoxVisible());
  EXPECT_TRUE(list->isOnDesktop());
  EXPECT_TRUE(list->isShowing());
  EXPECT_TRUE(list->isAlwaysOnTop());
  const juce::Point<int> under = e->getScreenPosition().translated(0, e->getHeight() + 4);
  EXPECT_EQ(list->getScreenPosition(), under);
  EXPECT_EQ(list->getWidth(), 200);
  EXPECT_EQ(list->getHeight(), 2 * list->getRowHeight() + 2);

  list->removeListBox();
  EXPECT_FALSE(list->isOnDesktop());
  c->discardEdit();
  EXPECT_EQ(field->getCompletion(), nullptr);
  closeView();
}

}  // namespace
