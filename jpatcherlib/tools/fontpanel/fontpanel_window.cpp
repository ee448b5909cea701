// The font panel window: the panel's contents in a small floating window of its own.
#include "tools/fontpanel/fontpanel_window.h"

#include <algorithm>
#include <cmath>

#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_symbol.h"
#include "yol/jcolorpicker.h"
#include "yol/jlookandfeel.h"
#include "yol/jui_callback.h"
#include "yol/juce_nativetext.h"

namespace fontpanel {

namespace {

// Draws the font panel and turns the user's choices into attribute changes on the application
// object. Data runs two ways: showFont and showMixed set the controls from the targets' font,
// while clicks, typed sizes and the colour picker go out through report. The updating_ flag
// separates the two, so that setting a control from outside is not reported back as a choice.
// DesktopWindow creates the floating window on the first show, and that window owns the component.
constexpr int kMargin = 8;
constexpr int kRow = 24;
constexpr int kSideWidth = 120;
constexpr int kPreviewHeight = 56;
const char *const kSizes[] = {"9", "10", "11", "12", "13", "14", "16", "18", "24", "36", "48", "64", "72"};

// The receiver is whatever object is bound to the symbol; report drops the choice when there is
// none.
t_object *app() { return gensym("yol")->s_thing; }

// A choice goes to the application receiver object, as the system's panel would report it.
template <typename F>
void report(F set) {
  // Everything is captured by reference, here and in chooseColour, so the callback has to run
  // before report returns.
  jui_callback([&] {
    if (t_object *yol = app()) set(yol);
  });
}

juce::Font ui_font(float height, bool bold = false) {
  return yol::makeFont(yollookandfeel_systemfontfamily(), bold, false, height);
}

juce::String size_text(double size) {
  // 12 gives "12" and 12.5 gives "12.5"; zero, negative and NaN sizes give an empty text.
  if (!(size > 0)) return {};
  return std::floor(size) == size ? juce::String(static_cast<int>(size)) : juce::String(size, 1);
}

}  // namespace

FontPanelComponent::FontPanelComponent(juce::StringArray families) : families_(std::move(families)) {
  families_.removeEmptyStrings();
  // Ignores case, as the lookups in addFamily and showFont do, so a name matches at most one row.
  families_.removeDuplicates(true);
  families_.sortNatural();
  setLookAndFeel(&yollookandfeel_get());
  familyLabel_.setText("Family", juce::dontSendNotification);
  sizeLabel_.setText("Size", juce::dontSendNotification);
  for (juce::Label *l : {&familyLabel_, &sizeLabel_}) {
    l->setFont(ui_font(13, true));
    l->setBorderSize({});
    addAndMakeVisible(*l);
  }
  list_.setModel(this);
  list_.setRowHeight(18);
  list_.setOutlineThickness(1);
  list_.setColour(juce::ListBox::outlineColourId, juce::Colours::grey);
  addAndMakeVisible(list_);
  int id = 1;
  for (const char *s : kSizes) size_.addItem(s, id++);
  size_.setEditableText(true);
  // The other methods set the text with dontSendNotification, so this runs for the user's entries
  // and not for theirs.
  size_.onChange = [this] { reportSize(); };
  addAndMakeVisible(size_);
  bold_.setButtonText("Bold");
  italic_.setButtonText("Italic");
  for (juce::ToggleButton *b : {&bold_, &italic_}) {
    b->onClick = [this] { reportFace(); };
    addAndMakeVisible(*b);
  }
  colourButton_.setButtonText("Color...");
  colourButton_.onClick = [this] { openColourChooser(); };
  addAndMakeVisible(colourButton_);
  setSize(kWidth, kHeight);
}

FontPanelComponent::~FontPanelComponent() {
  // The list box is a member and outlives this body, so it must let go of the model before the
  // component is gone.
  list_.setModel(nullptr);
  setLookAndFeel(nullptr);
}

// Lets the list show a font that the system's list lacks. Sorting can shift the rows, so a row
// number found earlier no longer holds afterwards.
void FontPanelComponent::addFamily(const juce::String &name) {
  if (name.isEmpty() || families_.contains(name, true)) return;
  families_.add(name);
  families_.sortNatural();
  list_.updateContent();
}

void FontPanelComponent::showFont(const Font &font) {
  // selectRow calls selectedRowsChanged, which returns early while this is set. The old value
  // comes back on every way out.
  const juce::ScopedValueSetter<bool> quiet(updating_, true);
  mixed_ = false;
  const juce::String name = font.name ? juce::String::fromUTF8(font.name->s_name) : juce::String();
  addFamily(name);
  const int row = families_.indexOf(name, true);
  if (row >= 0) {
    list_.selectRow(row);
  } else {
    list_.deselectAllRows();
  }
  // Keeps the exact size although the field shows one decimal at most; reportSize also falls back
  // to it.
  sizeValue_ = font.size;
  size_.setText(size_text(font.size), juce::dontSendNotification);
  bold_.setToggleState((font.face & 1) != 0, juce::dontSendNotification);
  italic_.setToggleState((font.face & 2) != 0, juce::dontSendNotification);
  colour_ = juce::Colour::fromFloatRGBA(
      static_cast<float>(font.colour.red), static_cast<float>(font.colour.green),
      static_cast<float>(font.colour.blue), static_cast<float>(font.colour.alpha));
  repaint();
}

// The size and colour last shown stay in sizeValue_ and colour_, so the swatch and the colour
// picker still start from that colour.
void FontPanelComponent::showMixed() {
  const juce::ScopedValueSetter<bool> quiet(updating_, true);
  mixed_ = true;
  list_.deselectAllRows();
  size_.setText({}, juce::dontSendNotification);
  bold_.setToggleState(false, juce::dontSendNotification);
  italic_.setToggleState(false, juce::dontSendNotification);
  repaint();
}

juce::String FontPanelComponent::family() const {
  const int row = list_.getSelectedRow();
  return row >= 0 && row < families_.size() ? families_[row] : juce::String();
}

juce::String FontPanelComponent::sizeText() const { return size_.getText(); }

t_atom_long FontPanelComponent::face() const {
  // Same bits as Font::face: both buttons on give 1 | 2 = 3.
  return (bold_.getToggleState() ? 1 : 0) | (italic_.getToggleState() ? 2 : 0);
}

// ---- Reports ----

// Moving through the list (the arrow keys) only shows the family; a click or Return chooses it, so
// that browsing leaves no undo steps and no recent fonts behind.
void FontPanelComponent::selectedRowsChanged(int row) {
  if (updating_ || row < 0 || row >= families_.size()) return;
  mixed_ = false;
  repaint();
}

void FontPanelComponent::listBoxItemClicked(int row, const juce::MouseEvent &) { reportFamily(row); }
void FontPanelComponent::returnKeyPressed(int row) { reportFamily(row); }

// Reports even when the row was already selected, so clicking the family shown applies it again to
// the targets.
void FontPanelComponent::reportFamily(int row) {
  if (updating_ || row < 0 || row >= families_.size()) return;
  mixed_ = false;
  t_symbol *name = gensym(families_[row].toRawUTF8());
  report([name](t_object *yol) { object_attr_setsym(yol, gensym("fontpanelfontname"), name); });
  repaint();
}

void FontPanelComponent::reportSize() {
  if (updating_) return;
  const double size = size_.getText().trim().getDoubleValue();
  // Text that is no number reads as 0 and is refused, like sizes above 1000; the field then goes
  // back to the last accepted size.
  if (!(size > 0) || size > 1000) {
    size_.setText(size_text(sizeValue_), juce::dontSendNotification);
    return;
  }
  sizeValue_ = size;
  report([size](t_object *yol) { object_attr_setfloat(yol, gensym("fontpanelfontsize"), size); });
  repaint();
}

// Sends both bits together, so turning on Italic while Bold is on reports 3. Unlike a family
// choice, this leaves mixed_ as it was.
void FontPanelComponent::reportFace() {
  if (updating_) return;
  const auto bits = static_cast<char>(face());
  report([bits](t_object *yol) { object_attr_setchar(yol, gensym("fontpanelfontface"), bits); });
  repaint();
}

void FontPanelComponent::chooseColour(juce::Colour c) {
  colour_ = c;
  // Red, green, blue, alpha, each from 0 to 1, the order in which showFont reads a colour.
  t_atom av[4];
  atom_setfloat(av, c.getFloatRed());
  atom_setfloat(av + 1, c.getFloatGreen());
  atom_setfloat(av + 2, c.getFloatBlue());
  atom_setfloat(av + 3, c.getFloatAlpha());
  report([&av](t_object *yol) { object_attr_setvalueof(yol, gensym("fontpanelfontcolor"), 4, av); });
  repaint();
}

// The program's colour picker beside the button; the colour it closes with is the choice once the
// user changed anything, also when it is the colour shown (the first target's, which the others
// need not share).
void FontPanelComponent::openColourChooser() {
  bool changed = false;
  const juce::Colour chosen = jcolourpicker_choose(colourButton_, colour_, 29, &changed);
  if (changed) chooseColour(chosen);
}

// ---- Layout and painting ----

juce::Rectangle<int> FontPanelComponent::previewArea() const {
  return {kMargin, getHeight() - kMargin - kPreviewHeight, getWidth() - 2 * kMargin, kPreviewHeight};
}

void FontPanelComponent::resized() {
  // The list ends 136 from the right edge; the side column starts 128 from it and is 120 wide,
  // which leaves the margin of 8.
  const int listRight = getWidth() - 2 * kMargin - kSideWidth;
  const int top = kMargin;
  familyLabel_.setBounds(kMargin, top, listRight - kMargin, 18);
  list_.setBounds(kMargin, top + 20, listRight - kMargin, previewArea().getY() - kMargin - (top + 20));
  const int side = listRight + kMargin;
  sizeLabel_.setBounds(side, top, kSideWidth, 18);
  size_.setBounds(side, top + 20, kSideWidth, kRow);
  bold_.setBounds(side, top + 20 + kRow + 10, kSideWidth, kRow);
  italic_.setBounds(side, top + 20 + 2 * kRow + 10, kSideWidth, kRow);
  // The button is moved in by 28 to make room for the swatch, which paint places from the button's
  // bounds: 26 to its left and 20 wide, leaving a gap of 6.
  colourButton_.setBounds(side + 28, top + 20 + 3 * kRow + 22, kSideWidth - 28, kRow);
}

void FontPanelComponent::paint(juce::Graphics &g) {
  g.fillAll(juce::Colour(0xffececec));
  // The colour swatch beside its button.
  const juce::Rectangle<int> b = colourButton_.getBounds();
  const juce::Rectangle<int> swatch(b.getX() - 26, b.getY() + 2, 20, b.getHeight() - 4);
  g.setColour(juce::Colours::white);
  g.fillRect(swatch);
  g.setColour(colour_);
  g.fillRect(swatch.reduced(2));
  g.setColour(juce::Colours::grey);
  g.drawRect(swatch);
  // A line of text in the chosen font, or the note that the targets have several.
  const juce::Rectangle<int> p = previewArea();
  g.setColour(juce::Colours::white);
  g.fillRect(p);
  g.setColour(juce::Colours::grey);
  g.drawRect(p);
  if (mixed_) {
    g.setColour(juce::Colours::darkgrey);
    g.setFont(ui_font(13));
    g.drawText("Several fonts are selected", p.reduced(6, 0), juce::Justification::centredLeft, true);
    return;
  }
  const juce::String name = family();
  if (name.isEmpty()) return;
  // Only the drawing is limited: size 72 is drawn at height 40, while the text beside the name
  // still says 72.
  const auto height = static_cast<float>(std::clamp(sizeValue_, 6.0, 40.0));
  g.setFont(yol::makeFont(name, bold_.getToggleState(), italic_.getToggleState(), height));
  // Drawn opaque so that a transparent colour still leaves readable text; the swatch shows the
  // real alpha over white.
  g.setColour(colour_.withAlpha(1.0f));
  g.drawText(name + " " + size_text(sizeValue_), p.reduced(6, 0), juce::Justification::centredLeft, true);
}

int FontPanelComponent::getNumRows() { return families_.size(); }

void FontPanelComponent::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) {
  // JUCE may ask for rows past the end of the list, so the row is checked before it is used as an
  // index.
  if (row < 0 || row >= families_.size()) return;
  if (selected) g.fillAll(juce::Colour(0xff3875d7));
  g.setColour(selected ? juce::Colours::white : juce::Colours::black);
  g.setFont(ui_font(13));
  g.drawText(families_[row], 4, 0, width - 8, height, juce::Justification::centredLeft, true);
}

// ---- The window ----

namespace {

// Created off the desktop (the last constructor argument is false); DesktopWindow::setShowing puts
// it there.
class PanelWindow final : public juce::DocumentWindow {
 public:
  PanelWindow()
      : juce::DocumentWindow("Fonts", juce::Colour(0xffececec), juce::DocumentWindow::closeButton, false) {
    setLookAndFeel(&yollookandfeel_get());
    setUsingNativeTitleBar(true);
    panel_ = new FontPanelComponent(juce::Font::findAllTypefaceNames());
    // The window now owns the component and panel_ is only a borrowed pointer. The true makes the
    // window take the size the component gave itself.
    setContentOwned(panel_, true);
    setResizable(false, false);
    setAlwaysOnTop(true);
    setTopLeftPosition(640, 80);
  }
  ~PanelWindow() override {
    clearContentComponent();
    setLookAndFeel(nullptr);
  }
  // Only hides the window, so its controls keep their state for the next show.
  void closeButtonPressed() override { setVisible(false); }
  FontPanelComponent &panel() { return *panel_; }

 private:
  FontPanelComponent *panel_;
};

// Until the first setShowing(true) there is no PanelWindow, and showFont and showMixed do nothing.
// A font sent before then is not remembered, so it has to be sent again after the window is shown.
class DesktopWindow final : public Window {
 public:
  bool showing() const override { return window_ && window_->isVisible(); }
  void setShowing(bool show) override {
    if (!show) {
      if (window_) window_->setVisible(false);
      return;
    }
    if (!window_) window_ = std::make_unique<PanelWindow>();
    if (!window_->isOnDesktop()) window_->addToDesktop();
    window_->setVisible(true);
    // False brings the window forward without making it the active one, so typing stays where it
    // was.
    window_->toFront(false);
  }
  void showFont(const Font &font) override {
    if (window_) window_->panel().showFont(font);
  }
  void showMixed() override {
    if (window_) window_->panel().showMixed();
  }
  FontPanelComponent *component() { return window_ ? &window_->panel() : nullptr; }

 private:
  std::unique_ptr<PanelWindow> window_;
};

}  // namespace

std::unique_ptr<Window> make_window() { return std::make_unique<DesktopWindow>(); }

// Null when set_window put in another kind of window, when there is none, or before the first
// show.
FontPanelComponent *desktop_component() {
  auto *w = dynamic_cast<DesktopWindow *>(window());
  return w ? w->component() : nullptr;
}

}  // namespace fontpanel
