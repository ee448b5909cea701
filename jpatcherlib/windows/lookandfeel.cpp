// The application's look-and-feel.
#include "yol/jlookandfeel.h"

#include "yol/ext_preferences.h"
#include "yol/juce_kept.h"
#include "yol/juce_nativetext.h"
#include "yol/juce_toolkittext.h"

namespace {

// Lines of a tooltip wrap at this width; shorter text gives a narrower tooltip.
constexpr float kTooltipMaxWidth = 400.0f;
// Shared by the title and the sort arrow, so both end at the same distance from the column's right
// edge.
constexpr int kTableTextRightInset = 6;

}  // namespace

// A missing symbol and an empty name both fall back to Arial; the null test must stay in front of
// the read of the first character. The preference is read on each call, so a change reaches the
// next font made from it.
juce::String yollookandfeel_systemfontfamily() {
  t_symbol *s = preferences_getsym("system_fontname");
  return s != nullptr && s->s_name[0] != '\0' ? juce::String(s->s_name) : juce::String("Arial");
}

// Callers share one object and must not delete it.
YolLookAndFeel &yollookandfeel_get() { return yol::keptUntilShutdown<YolLookAndFeel>(); }

YolLookAndFeel::YolLookAndFeel() = default;

YolLookAndFeel::~YolLookAndFeel() = default;

juce::Font YolLookAndFeel::getPopupMenuFont() {
  return yol::makeFont(yollookandfeel_systemfontfamily(), true, false, 14.0f);
}

// The slider takes ownership of the returned label. Colours are copied from the slider now, so
// changing them later does not alter a text box already made.
juce::Label *YolLookAndFeel::createSliderTextBox(juce::Slider &slider) {
  auto *label = new juce::Label("n", {});
  label->setJustificationType(juce::Justification::centred);
  label->setFont(yol::makeFont("Arial", false, false, 14.0f));
  const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
  const juce::Colour text = slider.findColour(juce::Slider::textBoxTextColourId);
  const juce::Colour background = slider.findColour(juce::Slider::textBoxBackgroundColourId);
  const juce::Colour outline = slider.findColour(juce::Slider::textBoxOutlineColourId);
  label->setColour(juce::Label::textColourId, text);
  // In a bar slider the label lies over the bar itself, and a filled background would hide the
  // value being shown.
  label->setColour(juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : background);
  label->setColour(juce::Label::outlineColourId, outline);
  // The label hands its text editor colours to the editor it opens, so these three take effect
  // only while a value is typed.
  label->setColour(juce::TextEditor::textColourId, text);
  // withAlpha replaces the slider's own alpha: the editor is solid in ordinary styles even if the
  // colour was translucent, and lets the bar show through at 0.7.
  label->setColour(juce::TextEditor::backgroundColourId, background.withAlpha(bar ? 0.7f : 1.0f));
  label->setColour(juce::TextEditor::outlineColourId, outline);
  return label;
}

// Measuring and drawing both come through here, so the tooltip's size fits the text that is drawn
// in it. A change of font or width belongs here, not in one of the callers.
juce::TextLayout yolLookAndFeelLayoutTooltipText(const juce::String &text, juce::Colour colour) {
  juce::AttributedString s;
  s.setJustification(juce::Justification::left);
  s.append(text, yol::makeFont(yollookandfeel_systemfontfamily(), false, false, 13.0f), colour);
  juce::TextLayout layout;
  layout.createLayoutWithBalancedLineLengths(s, kTooltipMaxWidth);
  return layout;
}

// The tooltip opens towards the middle of the area. With text 120.5 by 15 the box is 128 by 19;
// for a pointer at (1500, 200) in a 1920 by 1080 area, x is past the centre 960, giving 1500 - 140
// = 1360, and y is 200 + 6 = 206. The last step pushes the box back inside the area. The colour
// passed for measuring has no effect on the size.
juce::Rectangle<int> YolLookAndFeel::getTooltipBounds(const juce::String &tipText, juce::Point<int> screenPos,
                                                      juce::Rectangle<int> parentArea) {
  const juce::TextLayout layout = yolLookAndFeelLayoutTooltipText(tipText, juce::Colours::black);
  const int w = static_cast<int>(layout.getWidth() + 8.0f);
  const int h = static_cast<int>(layout.getHeight() + 4.0f);
  return juce::Rectangle<int>(
             screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
             screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
      .constrainedWithin(parentArea);
}

void YolLookAndFeel::drawTooltip(juce::Graphics &g, const juce::String &text, int width, int height) {
  g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
  const juce::TextLayout layout =
      yolLookAndFeelLayoutTooltipText(text, findColour(juce::TooltipWindow::textColourId));
  const float w = layout.getWidth(), h = layout.getHeight();
  // Centring shares out the padding that getTooltipBounds() added, about 4 at each side and 2
  // above and below.
  layout.draw(g, {(static_cast<float>(width) - w) / 2.0f, (static_cast<float>(height) - h) / 2.0f, w, h});
}

void YolLookAndFeel::drawResizableWindowBorder(juce::Graphics &g, int w, int h,
                                               const juce::BorderSize<int> &border, juce::ResizableWindow &) {
  // The top thickness serves for all four sides. A stroke is centred on its path, so the path is
  // inset by half: with 4, it starts at 2 and the line covers 0 to 4, without being cut off at the
  // edge.
  const float t = static_cast<float>(border.getTop());
  g.setColour(juce::Colours::darkgrey);
  g.drawRoundedRectangle(t / 2.0f, t / 2.0f, static_cast<float>(w) - t, static_cast<float>(h) - t, 15.0f, t);
}

void YolLookAndFeel::drawTableHeaderBackground(juce::Graphics &g, juce::TableHeaderComponent &header) {
  const int width = header.getWidth(), height = header.getHeight();
  g.fillAll(juce::Colours::white);
  // The first colour sits at the bottom, so the header darkens downwards.
  g.setGradientFill(juce::ColourGradient(juce::Colour(0xffd4d4d4), 0.0f, static_cast<float>(height),
                                         juce::Colour(0xffededed), 0.0f, 0.0f, false));
  g.fillRect(0, 0, width, height);
  g.setColour(juce::Colours::black.withAlpha(0.2f));
  g.fillRect(0, height - 1, width, 1);
  // Only visible columns are counted, and the index is the place among them. The dividers stop one
  // pixel above the bottom line: both are translucent and would show a darker dot where they
  // crossed.
  for (int i = header.getNumColumns(true); --i >= 0;)
    g.fillRect(header.getColumnPosition(i).getRight() - 1, 0, 1, height - 1);
}

void YolLookAndFeel::drawTableHeaderColumn(juce::Graphics &g, juce::TableHeaderComponent &,
                                           const juce::String &columnName, int, int width, int height,
                                           bool isMouseOver, bool isMouseDown, int columnFlags) {
  // Pressed is tested first because the mouse is normally over the column then too. In neither
  // case is anything filled, and the header background stays visible.
  if (isMouseDown)
    g.fillAll(juce::Colour(0x8899aadd));
  else if (isMouseOver)
    g.fillAll(juce::Colour(0x5599aadd));

  int right = width - kTableTextRightInset;
  const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
  const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
  // For a column 100 wide and 20 high, s is 6 and left is 94 - 7.5 = 86.5. Sorted forwards, the
  // base is at 12 and the apex at 8, so the arrow points up; backwards swaps them. The title then
  // has to end at 86 instead of 94.
  if (forwards || backwards) {
    const float fh = static_cast<float>(height);
    const float s = 0.3f * fh;
    const float left = static_cast<float>(width - kTableTextRightInset) - 1.25f * s;
    const float base = forwards ? 0.6f * fh : 0.4f * fh;
    const float apex = forwards ? 0.4f * fh : 0.6f * fh;
    juce::Path triangle;
    triangle.addTriangle(left, base, left + s, base, left + s / 2.0f, apex);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillPath(triangle);
    right = static_cast<int>(left);
  }

  g.setColour(juce::Colours::black);
  g.setFont(yol::makeFont("Arial", true, false, 14.0f));
  // The text starts at 4, so 4 comes off the width to make it end at right.
  yol::drawFittedText(g, columnName, 4, 0, right - 4, height, juce::Justification::centredLeft, 1, 0.7f);
}

void YolLookAndFeel::paintToolbarButtonBackground(juce::Graphics &g, int width, int height, bool isMouseOver,
                                                  bool isMouseDown, juce::ToolbarItemComponent &) {
  // Pressed and hovered look the same; an idle button gets no background.
  if (!isMouseOver && !isMouseDown) return;
  g.setColour(juce::Colours::white);
  // The inset of 1.5 keeps the stroke of 2 inside the button: at width 24 it runs from 0.5 to
  // 23.5.
  g.drawRoundedRectangle(1.5f, 1.5f, static_cast<float>(width) - 3.0f, static_cast<float>(height) - 3.0f,
                         4.0f, 2.0f);
}
