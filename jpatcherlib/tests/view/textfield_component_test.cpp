// Editing a box's text in place, in process: which boxes may be edited, the editor's place, font and
// colours, what ending an edit sends (nothing when nothing changed), the editing commands and the
// object's "textchangedfrommenu", and an edited box painted. Typing is in the display test.
#include <string>

#include "view/box_fixture.h"
#include "view/edit_testclass.h"
#include "obj/outlet_internal.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_sysmem.h"
#include "yol/jclipboard.h"
#include "yol/jpatchercontroller.h"
#include "yol/jtextfield_component.h"

namespace {

using edittest::log;

class TextEditing : public boxtest::BoxFixture {
 protected:
  void SetUp() override {
    BoxFixture::SetUp();
    edittest::editbox_register();
    log() = edittest::Log{};
    jclipboard_setstore(nullptr);
  }
  void TearDown() override {
    log() = edittest::Log{};
    BoxFixture::TearDown();
  }
  static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }
  static std::string clipboard() { return edittest::clipboard_text(); }
  std::string undoname() const {
    const char *n = jpatchercontroller_topundoname(jpatcher_get_controller(patcher));
    return n ? n : "<none>";
  }
  // The patcher's object box.
  t_object *objectBox() const {
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
      if (object_classname(b) == gensym("newobj")) return b;
    return nullptr;
  }
  static juce::String editorText(BoxComponent *c) {
    return c->getTextfieldComponent()->getEditor()->getText();
  }
};

// Boxes without a text field are never edited; in an unlocked view only object boxes (and message
// and comment boxes) are, in a locked view any box with a text field. An edited box is the view's
// edit box and cannot be selected.
TEST_F(TextEditing, BeginEditTakesTextFieldsAndInAnUnlockedViewOnlyTextBoxes) {
  struct Case {
    const char *kind;
    bool locked;
    int began;
  } cases[] = {{"plain", false, 0}, {"plain", true, 0},   {"ui", false, 0},
               {"ui", true, 1},     {"object", false, 1}, {"object", true, 1}};
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.kind) + (k.locked ? " locked" : " unlocked"));
    const std::string kind = k.kind;
    t_object *box = kind == "plain" ? testbox(20, 20)
                    : kind == "ui"  ? edittest::editbox(patcher, "abc", 20, 20)
                                    : edittest::objectbox(patcher, "+ 5", 20, 20);
    yoltest::StandinView *v = makeView(k.locked);
    BoxComponent *c = component(v, box);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getTextfieldComponent() != nullptr, kind != "plain");
    EXPECT_EQ(c->beginEdit(nullptr), k.began);
    EXPECT_EQ(c->isEditing(), k.began == 1);
    EXPECT_EQ(v->component->getCurrentEditBox(), k.began ? c : nullptr);
    EXPECT_EQ(c->canSelect(), k.began == 0);
    c->endEdit();
    EXPECT_FALSE(c->isEditing());
    EXPECT_EQ(v->component->getCurrentEditBox(), nullptr);
    object_free(v);
    views.clear();
    object_free(box);
  }
}

// The editor covers the box less the margin and the text margins, in the box's font at the zoom and
// in the field's text colour, over nothing of its own; the field hears which view edits it.
TEST_F(TextEditing, EditorTakesTheFieldsPlaceFontAndColours) {
  t_object *box = edittest::objectbox(patcher, "+ 5", 20, 30, 80, 22);
  object_attr_setsym(box, gensym("fontname"), gensym("Arial"));
  object_attr_setfloat(box, gensym("fontsize"), 14.0);
  object_attr_setlong(box, gensym("fontface"), 3);
  auto *tf = reinterpret_cast<t_textfield *>(jbox_get_textfield(box));
  const t_jrgba colour{0.5, 0.25, 1.0, 1.0};
  textfield_set_textcolor(jbox_get_textfield(box), &colour);
  yoltest::StandinView *v = makeView(false, 400, 300);
  PatcherComponent &pc = *v->component;
  pc.ZoomTo(2.0);
  BoxComponent *c = component(v, box);
  ASSERT_EQ(c->beginEdit(nullptr), 1);
  TextfieldComponent *field = c->getTextfieldComponent();
  TextfieldTextEditor *e = field->getEditor();

  t_rect r{};
  jbox_get_patching_rect(box, &r);  // the font changed the box's size
  double x, y, w, h;
  field->getBoundsCanvasRelative(x, y, w, h);  // less the text margins 4, 3, 4, 3
  EXPECT_EQ(std::vector<double>({x, y, w, h}),
            std::vector<double>({r.x + 4, r.y + 3, r.width - 8, r.height - 6}));
  // In the box component, which begins 3 units before the box, at zoom 2.
  EXPECT_EQ(field->getBounds(), juce::Rectangle<double>(14, 12, w * 2, h * 2).toNearestInt());
  EXPECT_EQ(e->getBounds(), field->getLocalBounds());
  EXPECT_EQ(e->getText(), "+ 5");

  const juce::Font font = e->getFont();
  EXPECT_EQ(font.getTypefaceName(), "Arial");
  EXPECT_FLOAT_EQ(font.getHeight(), static_cast<float>(14.0 * 2.0 * jgraphics_getfontscale()));
  EXPECT_TRUE(font.isBold() && font.isItalic() && !font.isUnderlined());

  EXPECT_EQ(e->findColour(juce::TextEditor::textColourId), juce::Colour(0xff7f3fffu));
  EXPECT_EQ(e->findColour(juce::TextEditor::backgroundColourId), juce::Colours::transparentWhite);
  EXPECT_EQ(e->findColour(juce::TextEditor::focusedOutlineColourId), juce::Colours::transparentWhite);
  EXPECT_EQ(e->findColour(juce::TextEditor::outlineColourId), juce::Colours::transparentBlack);
  EXPECT_EQ(e->findColour(juce::TextEditor::shadowColourId), juce::Colours::transparentBlack);
  EXPECT_FALSE(e->isPopupMenuEnabled());
  EXPECT_TRUE(e->isMultiLine() && e->getReturnKeyStartsNewLine() && e->isTabKeyUsedAsCharacter());
  EXPECT_FALSE(e->isReadOnly());
  EXPECT_EQ(tf->tf_editview, &v->ob);
  EXPECT_EQ(tf->tf_isediting, 1);

  // Taken again while editing: a zoom back to 1 sets the font and the place anew.
  pc.ZoomTo(1.0);
  c->notify_textchanged();
  EXPECT_FLOAT_EQ(e->getFont().getHeight(), static_cast<float>(14.0 * jgraphics_getfontscale()));
  EXPECT_EQ(e->getBounds(), field->getLocalBounds());

  c->endEdit();
  EXPECT_EQ(tf->tf_editview, nullptr);
  EXPECT_EQ(tf->tf_isediting, 0);
}

// An edit that changed nothing sends no "enter", makes no undo step and asks no find update; one that
// changed the text enters it: an object box is made again from it as the undo step "Typing", a box
// without undo support gets "enter". (The unchanged round comes first: the undo stack is kept.)
TEST_F(TextEditing, OnlyAChangedEditIsEntered) {
  for (bool change : {false, true}) {
    SCOPED_TRACE(change ? "changed" : "unchanged");
    t_object *object = edittest::objectbox(patcher, "+ 5", 20, 20);
    object_attr_setchar(jbox_get_textfield(object), gensym("dontsave"), 1);  // the mark
    t_object *ui = edittest::editbox(patcher, "abc", 20, 80);
    yoltest::StandinView *v = makeView(false);
    BoxComponent *c = component(v, object);
    ASSERT_EQ(c->beginEdit(nullptr), 1);
    if (change) c->insertText("* 2");
    c->endEdit();
    EXPECT_EQ(undoname(), change ? "Typing" : "<none>");
    EXPECT_EQ(v->of("updatefind").size(), change ? 1u : 0u);
    t_object *now = objectBox();
    // Made again: a new text field, without the mark the old one had.
    EXPECT_EQ(object_attr_getchar(jbox_get_textfield(now), gensym("dontsave")) == 0, change);
    EXPECT_EQ(edittest::text_of(now), change ? "* 2" : "+ 5");

    v->setLocked(true);
    BoxComponent *u = component(v, ui);
    ASSERT_EQ(u->beginEdit(nullptr), 1);
    if (change) u->insertText("abcd");
    u->endEdit();
    EXPECT_EQ(log().enters, change ? 1 : 0);
    EXPECT_EQ(undoname(), change ? "Typing" : "<none>");  // no step of its own

    object_free(v);
    views.clear();
    while (t_object *b = jpatcher_get_firstobject(patcher)) object_free(b);
    log() = edittest::Log{};
  }
}

// The editor reports its changes later, through the message queue: however many of its reports have
// come when the edit ends, the box gets the whole text and one entry.
TEST_F(TextEditing, TextNotReportedYetIsEntered) {
  t_object *ui = edittest::editbox(patcher, "", 20, 80);
  yoltest::StandinView *v = makeView(true);
  BoxComponent *u = component(v, ui);
  for (int reported : {0, 1, 2, 3}) {
    SCOPED_TRACE(reported);
    log() = edittest::Log{};
    ASSERT_EQ(u->beginEdit(nullptr), 1);
    TextfieldTextEditor *e = u->getTextfieldComponent()->getEditor();
    for (int i = 0; i < 3; ++i) {
      e->insertTextAtCaret(juce::String::charToString(static_cast<juce::juce_wchar>('a' + i)));
      if (i < reported) settle();
    }
    u->endEdit();
    settle();
    EXPECT_EQ(edittest::text_of(ui), "abc");
    EXPECT_EQ(log().enters, 1);
    object_method(jbox_get_textfield(ui), gensym("settext"), "");
  }
}

// The patcher component's hooks: beginEditBox edits the box with a given text (nothing while the
// message debugger holds the kernel), endEditBox hands back the component of the box made again.
TEST_F(TextEditing, PatcherComponentBeginsAndEndsEditsByBox) {
  t_object *box = edittest::objectbox(patcher, "+ 5", 20, 20);
  yoltest::StandinView *v = makeView(false);
  PatcherComponent &pc = *v->component;
  EXPECT_EQ(pc.endEditBox(), nullptr);  // nothing edited

  g_outlet_trace.intraceloop = 1;
  pc.beginEditBox(box, "* 3");
  g_outlet_trace.intraceloop = 0;
  EXPECT_EQ(pc.getCurrentEditBox(), nullptr);

  pc.beginEditBox(box, "* 3");
  ASSERT_EQ(pc.getCurrentEditBox(), component(v, box));
  pc.setEditBoxHighlightedRegion(2, -1);
  EXPECT_EQ(pc.getCurrentEditBox()->getTextfieldComponent()->getEditor()->getHighlightedText(), "3");
  BoxComponent *after = pc.endEditBox();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after, component(v, objectBox()));
  EXPECT_EQ(edittest::text_of(objectBox()), "* 3");
  EXPECT_EQ(pc.getCurrentEditBox(), nullptr);
}

// The editing commands work on the edited text through the clipboard store; cut, paste, undo and redo
// tell the object. Without an edit they do nothing.
TEST_F(TextEditing, CommandsEditTheTextAndTellTheObject) {
  t_object *box = edittest::editbox(patcher, "hello world", 20, 20, 120);
  yoltest::StandinView *v = makeView(true);
  BoxComponent *c = component(v, box);
  c->menu_copy();  // not editing
  c->menu_undo();
  EXPECT_FALSE(c->canUndoTextEditing() || c->canRedoTextEditing());
  ASSERT_EQ(c->beginEdit(nullptr), 1);
  EXPECT_FALSE(c->canUndoTextEditing());

  c->menu_selectall();
  c->menu_copy();
  EXPECT_EQ(clipboard(), "hello world");
  c->setTextHighlightedRegion(6, -1);  // to the end
  c->menu_cut();
  EXPECT_EQ(editorText(c), "hello ");
  EXPECT_EQ(clipboard(), "world");
  EXPECT_TRUE(c->canUndoTextEditing());
  c->menu_undo();
  EXPECT_EQ(editorText(c), "hello world");
  EXPECT_TRUE(c->canRedoTextEditing());
  c->menu_redo();
  EXPECT_EQ(editorText(c), "hello ");
  c->setTextCaretPosition(0);
  c->menu_paste();
  EXPECT_EQ(editorText(c), "worldhello ");
  EXPECT_FALSE(c->canRedoTextEditing());
  settle();  // the editor reports them through the message queue
  EXPECT_EQ(log().menuChanges, 4);

  c->setTextHighlightedRegion(0, 5);
  c->menu_clear();
  EXPECT_EQ(editorText(c), "hello ");
  settle();
  EXPECT_EQ(log().menuChanges, 4);
  c->endEdit();
  EXPECT_EQ(edittest::text_of(box), "hello ");
  EXPECT_EQ(log().enters, 1);
}

// A box whose text is not edited shows the field's own drawing; an edited one the editor's text over
// the box, framed in the edit colour while it has the focus. Both are saved for a person to look at.
TEST_F(TextEditing, EditedAndShownBoxesArePainted) {
  t_object *box = edittest::objectbox(patcher, "metro 500", 20, 20, 100, 22);
  auto *tf = reinterpret_cast<t_textfield *>(jbox_get_textfield(box));
  yoltest::StandinView *v = makeView(false, 200, 80);
  BoxComponent *c = component(v, box);
  // How much of the text area is dark (text drawn).
  auto inked = [&](const juce::Image &image) {
    int n = 0;
    for (int yy = v->at(0, 24).y; yy < v->at(0, 40).y; ++yy)
      for (int xx = v->at(24, 0).x; xx < v->at(116, 0).x; ++xx)
        if (image.getPixelAt(xx, yy).getBrightness() < 0.5f) ++n;
    return n;
  };
  const juce::Image shown = v->render();
  viewtest::save(shown, "textfield_shown");
  EXPECT_GT(inked(shown), 20);

  textfield_set_selectallonedit(&tf->tf_ob, 0);  // the text shown as it is, not selected
  ASSERT_EQ(c->beginEdit(nullptr), 1);
  EXPECT_EQ(tf->tf_editview, &v->ob);  // the field draws nothing in this view now: the editor does
  const juce::Image edited = v->render();
  viewtest::save(edited, "textfield_edited");
  EXPECT_GT(inked(edited), 20);
  c->endEdit();
}

}  // namespace
