// The find bar, its result labels and its search field.
#include "yol/jfindbar.h"

#include <algorithm>
#include <cmath>

#include "yol/ext_symbol.h"
#include "yol/jui_callback.h"
#include "yol/juce_nativetext.h"

namespace {

// Lays out and paints a find bar and turns what the user does in it into messages to one master
// object. Key presses, text edits and button clicks go through send(), while a click on a result
// label goes through findComponentLabelClicked(), which adds a screen position. No searching
// happens here: the master gets the messages, and the find text, result texts and button
// enablement are read or set through the accessors. Whatever changes a label's text or the "Select
// All" button ends in resized(), which computes the whole row again.
constexpr int kGap = 4;
constexpr int kMinField = 100;
constexpr int kMaxField = 250;

juce::Font findFont() { return yol::makeFont("Arial", false, false, 14.0f); }

}  // namespace

// ---- Result label -------------------------------------------------------------------------------------

FindComponentLabel::FindComponentLabel(FindComponent *owner, const juce::String &name)
    : juce::Label(name, {}), owner_(owner) {
  setFont(findFont());
}

// The height is set first because the width depends on it: a text 50 pixels wide at height 20
// gives 50 + 20 + 6 = 76. A negative height keeps the present one. An empty text still leaves
// height + 6 pixels.
void FindComponentLabel::changeWidthToFitText(int height) {
  if (height >= 0) setSize(std::max(1, getWidth()), height);
  setSize(getFont().getStringWidth(getText()) + getHeight() + 6, getHeight());
}

void FindComponentLabel::mouseDown(const juce::MouseEvent &) {
  if (owner_) owner_->findComponentLabelClicked(this);
}

// ---- Search field -------------------------------------------------------------------------------------

FindComponentTextEditor::FindComponentTextEditor() : juce::TextEditor({}, 0) {
  // Transparent, because the base class paints after the white rounded field and would otherwise
  // cover it.
  setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
  // The rounded field is the outline: the toolkit's rectangle would cut its ends.
  setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
  setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
  setIndents(15, 0);
  setFont(findFont());
}

void FindComponentTextEditor::paint(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  // The radius follows the smaller side: a 176 by 22 field gives min(70, 9) = 9.
  const float r = static_cast<float>(
      std::min(std::lround(0.4 * static_cast<double>(w)), std::lround(0.4 * static_cast<double>(h))));
  const juce::Rectangle<float> field(2.0f, 2.0f, static_cast<float>(w - 4), static_cast<float>(h - 4));
  g.setColour(juce::Colours::white);
  g.fillRoundedRectangle(field, r);
  g.setColour(juce::Colours::white.contrasting().withAlpha(0.5f));
  g.drawRoundedRectangle(field, r, 1.4f);
  juce::TextEditor::paint(g);
}

// ---- The bar ----------------------------------------------------------------------------------------

FindComponent::FindComponent(bool selectAllVisible)
    : editor_(std::make_unique<FindComponentTextEditor>()),
      selectAll_(std::make_unique<juce::TextButton>("Select All")),
      prev_(std::make_unique<juce::TextButton>("Prev")),
      next_(std::make_unique<juce::TextButton>("Next")),
      done_(std::make_unique<juce::TextButton>("Done")),
      results1_(std::make_unique<FindComponentLabel>(this, "TopResults")),
      results2_(std::make_unique<FindComponentLabel>(this, "SubpatcherResults")),
      selectAllVisible_(selectAllVisible) {
  editor_->addListener(this);
  // "Select All" is listened to even while it is not a child, so showing it later needs no further
  // set-up.
  for (juce::TextButton *b : {selectAll_.get(), prev_.get(), next_.get(), done_.get()}) b->addListener(this);
  juce::Font underlined = results2_->getFont();
  underlined.setUnderline(true);
  results2_->setFont(underlined);
  addAndMakeVisible(*results1_);
  addAndMakeVisible(*results2_);
  addAndMakeVisible(*editor_);
  if (selectAllVisible_) addAndMakeVisible(*selectAll_);
  addAndMakeVisible(*prev_);
  addAndMakeVisible(*next_);
  addAndMakeVisible(*done_);
  setVisible(false);
}

// The members delete the children, and "Select All" when it is not one.
FindComponent::~FindComponent() = default;

void FindComponent::setSelectAllVisible(bool visible) {
  if (visible && !selectAllVisible_)
    addAndMakeVisible(*selectAll_);
  else if (!visible && selectAllVisible_)
    removeChildComponent(selectAll_.get());
  // Stored only after the comparisons above, which need the old state to add or remove the button
  // just once.
  selectAllVisible_ = visible;
  resized();
}

void FindComponent::activateFind(bool show) {
  setVisible(show);
  if (!show) return;
  // With the old text selected, typing replaces it.
  editor_->selectAll();
  // Only a field on the screen can take the keyboard focus.
  if (editor_->isShowing()) editor_->grabKeyboardFocus();
}

juce::String FindComponent::getFindText() const { return editor_->getText(); }

// The false suppresses the change notification, so text set from here does not send
// "findtextchanged".
void FindComponent::setFindText(const juce::String &text) { editor_->setText(text, false); }

void FindComponent::setFindResult1Text(const juce::String &text) {
  results1_->setText(text, juce::dontSendNotification);
  resized();
}

void FindComponent::setFindResult2Text(const juce::String &text) {
  results2_->setText(text, juce::dontSendNotification);
  resized();
}

// "Done" and the field stay usable, so the bar can still be closed or given another text.
void FindComponent::setFindEnablement(bool enabled) {
  selectAll_->setEnabled(enabled);
  next_->setEnabled(enabled);
  prev_->setEnabled(enabled);
}

void FindComponent::findComponentLabelClicked(FindComponentLabel *label) {
  if (!master_ || (label != results1_.get() && label != results2_.get())) return;
  const juce::Point<int> corner = label->getScreenPosition();
  // The point passed on is the label's bottom left corner on the screen.
  const double x = corner.x, y = corner.y + label->getHeight();
  t_symbol *message = gensym(label == results1_.get() ? "findresults1clicked" : "findresults2clicked");
  // The lambda holds references to locals, so it must run before this function returns.
  jui_callback([&] { object_method(master_, message, x, y); });
}

void FindComponent::send(const char *message) {
  if (!master_) return;
  t_symbol *s = gensym(message);
  jui_callback([&] { object_method(master_, s); });
}

int FindComponent::fieldWidth(int barWidth, int selectAll, int prev, int next, int done) {
  // A third of what the buttons leave, within the limits. With buttons of 90, 50, 50 and 50, a bar
  // of 800 gives (800 - 240 - 32) / 3 = 176; a bar of 500 gives 76, raised to 100.
  const int w = (barWidth - selectAll - next - prev - done - 32) / 3;
  return std::clamp(w, kMinField, kMaxField);
}

void FindComponent::paint(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  g.setGradientFill(juce::ColourGradient::vertical(juce::Colour(213, 220, 231), 0.0f, juce::Colour(190, 200, 218),
                                                   static_cast<float>(h)));
  g.fillAll();
  g.setColour(juce::Colours::darkgrey);
  g.drawHorizontalLine(h - 1, 0.0f, static_cast<float>(w));
}

void FindComponent::resized() {
  const int w = getWidth(), h = getHeight();
  // Buttons are fitted first, since the field's width and every position below derive from their
  // widths. "Select All" counts even when hidden, so toggling it leaves the field's size alone.
  for (juce::TextButton *b : {selectAll_.get(), prev_.get(), next_.get(), done_.get()})
    b->changeWidthToFitText(h - 6);
  const int field =
      fieldWidth(w, selectAll_->getWidth(), prev_->getWidth(), next_->getWidth(), done_->getWidth());
  editor_->setSize(field, h - 4);
  // Refitting restores the full width that an earlier pass in a narrower bar may have cut.
  results1_->changeWidthToFitText(h - 4);
  results2_->changeWidthToFitText(h - 4);

  // Placed from the right edge leftwards, each position building on the last. In a bar of 800 with
  // the widths above, "Done" is at 746, the field at 566, "Next" at 512, "Prev" at 458 and "Select
  // All" at 364.
  const int doneX = w - done_->getWidth() - kGap;
  done_->setTopLeftPosition(doneX, 3);
  const int fieldX = doneX - field - kGap;
  editor_->setTopLeftPosition(fieldX, 2);
  const int nextX = fieldX - next_->getWidth() - kGap;
  next_->setTopLeftPosition(nextX, 3);
  const int prevX = nextX - prev_->getWidth() - kGap;
  prev_->setTopLeftPosition(prevX, 3);
  selectAll_->setTopLeftPosition(prevX - selectAll_->getWidth() - kGap, 3);
  // In a narrow bar the labels give way to the buttons: each ends before the leftmost button.
  const int limit = (selectAllVisible_ ? selectAll_->getX() : prevX) - kGap;
  // The lower bound of 0 keeps the width from going negative when the buttons reach past the left
  // edge.
  results1_->setBounds(kGap, 2, std::clamp(limit - kGap, 0, results1_->getWidth()), results1_->getHeight());
  // The first label starts at kGap, so this is its right edge: the second follows directly, and
  // gets only the room the first leaves.
  const int x2 = results1_->getWidth() + kGap;
  results2_->setBounds(x2, 2, std::clamp(limit - x2, 0, results2_->getWidth()), results2_->getHeight());
}

// Escape sends the same message as "Done"; the bar does not hide itself, which takes
// activateFind(false).
void FindComponent::textEditorEscapeKeyPressed(juce::TextEditor &) { send("finddoneclicked"); }

void FindComponent::textEditorReturnKeyPressed(juce::TextEditor &) { send("findreturnkeypressed"); }

void FindComponent::textEditorTextChanged(juce::TextEditor &) { send("findtextchanged"); }

void FindComponent::buttonClicked(juce::Button *button) {
  if (button == done_.get())
    send("finddoneclicked");
  else if (button == selectAll_.get())
    send("findselectallclicked");
  else if (button == next_.get())
    send("findnextclicked");
  else if (button == prev_.get())
    send("findprevclicked");
}
