// Typing into a box in a window: the keys reach the editor through the window's peer, as the toolkit
// sends them. Object boxes grow while typed into; Return, Shift-Return, Tab, the object's key filter
// and Option at the end do what they should; a click that begins an edit selects the whole text with
// "selectallonedit", a click-drag does not. Without a display every test skips.
#include <algorithm>
#include <string>
#include <vector>

#include "view/edit_testclass.h"
#include "view/peer_fixture.h"
#include "yol/ext_class.h"
#include "yol/ext_preferences.h"
#include "yol/jpatchercontroller.h"
#include "yol/jtextfield_component.h"

namespace {

using clicktest::settle;
using edittest::log;
using juce::KeyPress;
using juce::ModifierKeys;

class TextTyping : public clicktest::PeerFixture {
 protected:
  void SetUp() override {
    PeerFixture::SetUp();
    if (IsSkipped()) return;
    edittest::editbox_register();
    log() = edittest::Log{};
    autowidth_ = g_yol_autowidth;
  }
  void TearDown() override {
    g_yol_autowidth = autowidth_;
    log() = edittest::Log{};
    PeerFixture::TearDown();
  }

  void key(int code, int mods = 0, juce::juce_wchar character = 0) {
    // A busy display server may take the window's focus away between two keys (another program's
    // window): the editor being typed into takes it back first, as a user's click would.
    if (typing_ && !typing_->hasKeyboardFocus(false)) focused(typing_.getComponent());
    hold(mods);
    peer()->handleKeyPress(KeyPress(code, ModifierKeys(mods), character));
    hold(0);
    settle(5);  // the editor reports its changes through the message queue
  }
  void type(const std::string &text) {
    for (char ch : text) key(ch, 0, static_cast<juce::juce_wchar>(ch));
  }
  t_rect rect(t_object *box) {
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    return r;
  }
  t_object *objectBox() const {
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
      if (object_classname(b) == gensym("newobj")) return b;
    return nullptr;
  }
  TextfieldTextEditor *editor(t_object *box) {
    BoxComponent *c = component(box);
    return c && c->getTextfieldComponent() ? c->getTextfieldComponent()->getEditor() : nullptr;
  }
  // Waits (a while at most) for the condition; the window server may be slow under load.
  template <class F>
  static bool eventually(F &&condition) {
    for (int i = 0; i < 100 && !condition(); ++i) settle(20);
    return condition();
  }
  // The editor, once it has the keyboard focus (keys go to the focused component).
  TextfieldTextEditor *focused(TextfieldTextEditor *e) {
    typing_ = e;
    if (e && !eventually([&] { return e->hasKeyboardFocus(false); })) {
      e->grabKeyboardFocus();
      eventually([&] { return e->hasKeyboardFocus(false); });
    }
    return e;
  }
  // An unlocked click on a selected object box edits it on the release.
  TextfieldTextEditor *editByClicks(t_object *box) {
    const t_rect r = rect(box);
    click(r.x + 10, r.y + 10);
    time_ += 1000;  // not a double click
    click(r.x + 10, r.y + 10);
    settle();
    return focused(editor(box));
  }

  t_uint8 autowidth_ = 1;
  juce::Component::SafePointer<TextfieldTextEditor> typing_;
};

// With "autofixwidth" (the object box's and the preference) a typed object box grows to the right,
// never shrinking, up to 600 units or to 5 units short of the visible right edge, whichever is less;
// without it the box keeps its width and grows downwards as the words wrap.
TEST_F(TextTyping, ObjectBoxesGrowWhileTyped) {
  struct Case {
    int viewWidth;
    t_uint8 preference;
    double limit;  // the widest the box may become
  } cases[] = {{300, 1, 300 - 40 - 5}, {900, 1, 600}, {300, 0, 60}};
  std::string text;
  while (text.size() < 120) text += "mmmm ";
  for (const Case &k : cases) {
    SCOPED_TRACE("view " + std::to_string(k.viewWidth) + (k.preference ? ", fixing" : ", not fixing"));
    g_yol_autowidth = k.preference;
    t_object *box = edittest::objectbox(patcher, "t", 40, 30, 60, 22);
    PatcherComponent &pc = show(false);
    pc.setSize(k.viewWidth, 200);
    settle();
    TextfieldTextEditor *e = editByClicks(box);
    ASSERT_TRUE(e && e->hasKeyboardFocus(false));
    e->selectAll();
    std::vector<double> widths;
    for (size_t i = 0; i < text.size(); i += 4) {
      type(text.substr(i, 4));
      widths.push_back(rect(box).width);
    }
    EXPECT_TRUE(std::is_sorted(widths.begin(), widths.end()));
    const t_rect r = rect(box);
    EXPECT_LE(r.width, k.limit + 3.0);
    EXPECT_GE(r.width, k.preference ? k.limit - 12.0 : k.limit);  // within a character and the slack
    EXPECT_GT(r.height, 22.0);                                    // the text wraps
    EXPECT_EQ(e->getText().toStdString(), text);
    component(box)->discardEdit();
    closeView();
    object_free(box);
  }
}

// Return ends the edit and selects the box made again from the new text; Tab ends it selecting
// nothing; Shift-Return in a box that does not want Return inserts a line break; a key the object's
// filter swallows neither reaches the editor nor ends the edit.
TEST_F(TextTyping, KeysEndOrGoOnEditing) {
  struct Case {
    const char *name;
    int code, mods;
    bool editing;      // after the key
    const char *text;  // the editor's (editing) or the box's text (ended)
    bool selected;     // the box alone selected after the edit
  } cases[] = {{"return", KeyPress::returnKey, 0, false, "+ 5 1", true},
               {"tab", KeyPress::tabKey, 0, false, "+ 5 1", false},
               {"shift-return", KeyPress::returnKey, ModifierKeys::shiftModifier, true, "+ 5 1\n", false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    t_object *box = edittest::objectbox(patcher, "+ 5", 40, 30);
    PatcherComponent &pc = show(false);
    TextfieldTextEditor *e = editByClicks(box);
    ASSERT_TRUE(e && e->hasKeyboardFocus(false));
    e->moveCaretToEnd();
    type(" 1");
    key(k.code, k.mods);
    t_object *now = objectBox();
    ASSERT_NE(now, nullptr);
    BoxComponent *c = component(now);
    EXPECT_EQ(c->isEditing(), k.editing);
    if (k.editing) {
      EXPECT_EQ(editor(now)->getText().toStdString(), k.text);
    } else {
      EXPECT_EQ(edittest::text_of(now), k.text);
      EXPECT_EQ(object_classname(jbox_get_textfield(now)), gensym("textfield"));  // made again
      EXPECT_EQ(pc.getSelectedBoxes().getNumSelected(), k.selected ? 1 : 0);
      EXPECT_EQ(c->isSelected(), k.selected);
    }
    if (k.editing) c->discardEdit();
    closeView();
    object_free(now);
  }

  // The filter sees every key; one it swallows changes nothing.
  t_object *box = edittest::editbox(patcher, "abc", 40, 30, 120);
  show(true);
  log().swallow = "x";
  ASSERT_EQ(component(box)->beginEdit(nullptr), 1);
  ASSERT_TRUE(focused(editor(box))->hasKeyboardFocus(false));
  editor(box)->moveCaretToEnd();
  type("yx");
  key(KeyPress::tabKey, 0, '\t');  // a text field that does not want Tab: ends
  EXPECT_EQ(log().keys, (std::vector<t_atom_long>{'y', 'x', '\t'}));
  EXPECT_FALSE(component(box)->isEditing());
  EXPECT_EQ(edittest::text_of(box), "abcy");
  EXPECT_EQ(log().enters, 1);
}

// Option held as the edit ends inverts "autofixwidth" for that edit: an object box left wider than
// its text by typing is fitted to it, or with Option keeps its width.
TEST_F(TextTyping, OptionAtTheEndInvertsFixingTheWidth) {
  for (bool option : {false, true}) {
    SCOPED_TRACE(option ? "option" : "plain");
    t_object *box = edittest::objectbox(patcher, "+ 5", 40, 30, 150, 22);
    show(false);
    TextfieldTextEditor *e = editByClicks(box);
    ASSERT_TRUE(e && e->hasKeyboardFocus(false));
    e->moveCaretToEnd();
    type("1");
    EXPECT_EQ(rect(box).width, 150.0);  // never narrower while typing
    key(KeyPress::returnKey, option ? ModifierKeys::altModifier : 0);
    t_object *now = objectBox();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(edittest::text_of(now), "+ 51");
    EXPECT_EQ(rect(now).width == 150.0, option);
    EXPECT_LT(rect(now).width, option ? 151.0 : 100.0);
    closeView();
    object_free(now);
  }
}

// In a locked view a box whose text field may activate is edited when it takes the focus; ending
// the edit gives the box the focus back without editing it again.
TEST_F(TextTyping, TakingTheFocusEditsUnlessTheFieldDoesNotActivate) {
  for (bool noactivate : {false, true}) {
    SCOPED_TRACE(noactivate ? "noactivate" : "activates");
    t_object *box = edittest::editbox(patcher, "abc", 40, 30);
    object_attr_setlong(box, gensym("canhilite"), 1);
    textfield_set_noactivate(jbox_get_textfield(box), noactivate ? 1 : 0);
    show(true);
    BoxComponent *c = component(box);
    c->grabKeyboardFocus();
    eventually([&] { return c->isEditing(); });
    EXPECT_EQ(c->isEditing(), !noactivate);
    if (!noactivate) {
      ASSERT_TRUE(focused(editor(box))->hasKeyboardFocus(false));
      key(KeyPress::tabKey, 0, '\t');
      settle();
      EXPECT_FALSE(c->isEditing());
    }
    closeView();
    object_free(box);
  }
}

// With "selectallonedit" the click that begins the edit (a locked view, a field that edits on
// click) selects the whole text, the caret at its end; a click-drag selects what it dragged over.
TEST_F(TextTyping, AClickSelectsAllAndADragDoesNot) {
  for (bool dragged : {false, true}) {
    SCOPED_TRACE(dragged ? "drag" : "click");
    t_object *box = edittest::editbox(patcher, "hello world", 40, 30, 140);
    textfield_set_selectallonedit(jbox_get_textfield(box), 1);
    show(true);
    press(60, 40);
    if (dragged) drag(90, 40);
    release(dragged ? 90 : 60, 40);
    TextfieldTextEditor *e = editor(box);
    ASSERT_NE(e, nullptr);
    const juce::Range<int> all(0, 11);
    EXPECT_EQ(e->getHighlightedRegion() == all, !dragged);
    EXPECT_EQ(e->getCaretPosition() == 11, !dragged);
    EXPECT_FALSE(e->getHighlightedRegion().isEmpty());
    component(box)->discardEdit();
    closeView();
    object_free(box);
  }
}

}  // namespace
