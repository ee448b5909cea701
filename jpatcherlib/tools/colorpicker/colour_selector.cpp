// The colour picker component and its parts: the saturation/value square, the hue strip, the
// sliders, the buttons and the swatches.
#include <algorithm>
#include <cmath>

#include "tools/colorpicker/colorpicker_internal.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_filetype.h"
#include "yol/jcolorpicker.h"
#include "yol/jgraphics_utils.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jlookandfeel.h"
#include "yol/jmodal.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/juce_nativetext.h"

namespace {

// Shows and edits one colour through a saturation/value square, a hue strip, sliders, buttons and
// swatches. JColourSelector owns the colour; its parts hand user input to setHue, setSV or
// setCurrentColour, and these call update, which refreshes the parts and sends a change message.
// Each setter returns early on an equal value, which ends the circle from colour to slider and
// back. The colour is kept as RGBA and as separate hue, saturation and value, and both forms must
// change together. showAt runs the picker modally until a key, an outside click or lost focus ends
// it.
const t_fourcc kJSON = YOL_FOURCC('J', 'S', 'O', 'N');

// NaN needs its own test because std::clamp would pass it through. It arises as 0/0 when a drag is
// divided by an inner size of zero.
float clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// ---- The slider of one channel
// -------------------------------------------------------------------------------

class JColourComponentSlider : public juce::Slider {
 public:
  JColourComponentSlider(JColourSelector &owner, const juce::String &name)
      : juce::Slider(name), owner_(owner) {
    // The value runs from 0 to 255 in whole steps in every display mode; the mode changes just the
    // text.
    setRange(0.0, 255.0, 1.0);
    setLookAndFeel(&yollookandfeel_get());
  }
  ~JColourComponentSlider() override { setLookAndFeel(nullptr); }

  juce::String getTextFromValue(double v) override {
    // A value of 128 reads "128", "0.50" or "80" in the three modes. Hex is not padded, so 10
    // reads "A".
    switch (owner_.getDisplayMode()) {
      case COLOUR_MODE_255:
        return juce::String(static_cast<int>(v));
      case COLOUR_MODE_UNIT:
        return juce::String::formatted("%.2f", v / 255.0);
      case COLOUR_MODE_HEX:
        return juce::String::toHexString(static_cast<int>(v)).toUpperCase();
      default:
        return {};
    }
  }

  double getValueFromText(const juce::String &text) override {
    // Reverses getTextFromValue and clamps what was typed: "300" gives 255. In the 0-1 mode "0.5"
    // gives 127.5, which the slider's step of 1 turns into 128.
    switch (owner_.getDisplayMode()) {
      case COLOUR_MODE_255:
        return std::clamp(text.trim().getIntValue(), 0, 255);
      case COLOUR_MODE_UNIT:
        return std::clamp(text.trim().getDoubleValue(), 0.0, 1.0) * 255.0;
      case COLOUR_MODE_HEX:
        return std::clamp(text.trim().getHexValue32(), 0, 255);
      default:
        return 0.0;
    }
  }

 private:
  JColourSelector &owner_;
};

// ---- The buttons
// ---------------------------------------------------------------------------------------------

class ColourTextButton : public juce::TextButton {
 public:
  ColourTextButton(int id, const juce::String &caption) : juce::TextButton(caption), id_(id) {}
  int getId() const { return id_; }
  juce::Font getFont() const { return yol::makeFont("Arial", true, false, 11.0f); }

 private:
  int id_;
};

// The look of the picker's buttons: the application's, with each button's own font.
struct JColourSelector::ButtonLook : public YolLookAndFeel {
  juce::Font getTextButtonFont(juce::TextButton &button, int height) override {
    if (auto *b = dynamic_cast<ColourTextButton *>(&button)) return b->getFont();
    return YolLookAndFeel::getTextButtonFont(button, height);
  }
};

// ---- The saturation/value square
// -----------------------------------------------------------------------------

namespace {

class JColourSpaceMarker : public juce::Component {
 public:
  // Clicks pass through the marker, so a press on it still reaches the square below.
  JColourSpaceMarker() { setInterceptsMouseClicks(false, false); }
  void paint(juce::Graphics &g) override {
    const auto r = getLocalBounds().toFloat();
    // A dark ring around a light one keeps the marker visible on both bright and dark colours.
    g.setColour(juce::Colour::greyLevel(0.1f));
    g.drawEllipse(r.reduced(1.0f), 1.0f);
    g.setColour(juce::Colour::greyLevel(0.9f));
    g.drawEllipse(r.reduced(2.0f), 1.0f);
  }
};

class JHueSelectorMarker : public juce::Component {
 public:
  JHueSelectorMarker() { setInterceptsMouseClicks(false, false); }
  void paint(juce::Graphics &g) override {
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    juce::Path p;
    p.addTriangle(1.0f, 1.0f, w * 0.3f, h * 0.5f, 1.0f, h - 1.0f);
    p.addTriangle(w - 1.0f, 1.0f, w * 0.7f, h * 0.5f, w - 1.0f, h - 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.75f));
    g.fillPath(p);
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.strokePath(p, juce::PathStrokeType(1.2f));
  }
};

}  // namespace

// The saturation/value square: saturation grows to the right and value grows upwards. The margin
// of edge_ pixels on each side leaves room for the marker when its centre sits on the border.
class JColourSpaceView : public juce::Component {
 public:
  JColourSpaceView(JColourSelector &owner, int edge) : owner_(owner), edge_(edge) {
    addAndMakeVisible(marker_);
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
  }

  void paint(juce::Graphics &g) override {
    const int e = edge_, w = getWidth() - 2 * e, h = getHeight() - 2 * e;
    if (w <= 0 || h <= 0) return;
    const juce::Rectangle<int> clip = g.getClipBounds().getIntersection({e, e, w, h});
    if (clip.isEmpty()) return;
    // Painting goes in 2 by 2 blocks on an even grid, so a partial repaint lines up with what is
    // already there. A clip from 7 to 20 is widened to start at 6 and end at 21; at 6 with an edge
    // of 7 the saturation would be negative, hence the clamping.
    const int x0 = clip.getX() & ~1, y0 = clip.getY() & ~1;
    const int x1 = clip.getRight() | 1, y1 = clip.getBottom() | 1;
    const float hue = owner_.getHue();
    for (int y = y0; y < y1; y += 2) {
      const float v = clamp01(1.0f - static_cast<float>(y - e) / static_cast<float>(h));
      for (int x = x0; x < x1; x += 2) {
        const float s = clamp01(static_cast<float>(x - e) / static_cast<float>(w));
        g.setColour(juce::Colour(hue, s, v, 1.0f));
        g.fillRect(x, y, 2, 2);
      }
    }
  }

  void mouseDown(const juce::MouseEvent &e) override { mouseDrag(e); }
  void mouseDrag(const juce::MouseEvent &e) override {
    const float w = static_cast<float>(getWidth() - 2 * edge_),
                h = static_cast<float>(getHeight() - 2 * edge_);
    // With an inner width of 200 and an edge of 7, x = 107 gives 0.5. A drag outside the square
    // gives values beyond 0 to 1, which setSV clamps.
    owner_.setSV(static_cast<float>(e.x - edge_) / w, 1.0f - static_cast<float>(e.y - edge_) / h);
  }

  void updateIfNeeded() {
    // The gradient depends on the hue alone, so other changes just move the marker, which resized
    // does.
    if (lastHue_ != owner_.getHue()) {
      lastHue_ = owner_.getHue();
      repaint();
    }
    resized();
  }

  void resized() override {
    const int e = edge_;
    // The marker is 2 * e wide and starts at saturation times inner width, so its centre falls on
    // the painted point. With an inner width of 200 and e = 7, full saturation puts it at 200 to
    // 214, centred on 207.
    marker_.setBounds(juce::roundToInt(static_cast<float>(getWidth() - 2 * e) * owner_.getSaturation()),
                      juce::roundToInt(static_cast<float>(getHeight() - 2 * e) * (1.0f - owner_.getValue())),
                      2 * e, 2 * e);
  }

 private:
  JColourSelector &owner_;
  int edge_;
  float lastHue_ = 0.0f;
  JColourSpaceMarker marker_;
};

// ---- The hue strip
// -------------------------------------------------------------------------------------------

class JHueSelectorComp : public juce::Component {
 public:
  JHueSelectorComp(JColourSelector &owner, int edge) : owner_(owner), edge_(edge) {
    addAndMakeVisible(marker_);
  }

  void paint(juce::Graphics &g) override {
    const int e = edge_, h = getHeight() - 2 * e;
    if (h <= 0) return;
    const juce::Rectangle<int> clip = g.getClipBounds();
    // One line per pixel row, limited to the part of the strip that needs repainting. The hue runs
    // from 0 at the top to just under 1 at the bottom.
    for (int y = std::min(clip.getBottom(), getHeight() - e) - 1; y >= std::max(e, clip.getY()); --y) {
      g.setColour(juce::Colour(static_cast<float>(y - e) / static_cast<float>(h), 1.0f, 1.0f, 1.0f));
      g.fillRect(e, y, getWidth() - 2 * e, 1);
    }
  }

  void mouseDown(const juce::MouseEvent &e) override { mouseDrag(e); }
  void mouseDrag(const juce::MouseEvent &e) override {
    // Positions above or below the strip are clamped to 0 or 1 by setHue.
    owner_.setHue(static_cast<float>(e.y - edge_) / static_cast<float>(getHeight() - 2 * edge_));
  }

  void updateIfNeeded() { resized(); }
  void resized() override {
    marker_.setBounds(0, juce::roundToInt(static_cast<float>(getHeight() - 2 * edge_) * owner_.getHue()),
                      getWidth(), 2 * edge_);
  }

 private:
  JColourSelector &owner_;
  int edge_;
  JHueSelectorMarker marker_;
};

// ---- A swatch
// ------------------------------------------------------------------------------------------------

class SwatchComponent : public juce::Component {
 public:
  SwatchComponent(JColourSelector &owner, int index) : owner_(owner), index_(index) {}

  void paint(juce::Graphics &g) override {
    const juce::Colour c = owner_.getSwatchColour(index_);
    juce::Rectangle<int> area = getLocalBounds();
    // In storing mode the black frame marks the swatch that a click would overwrite.
    if (owner_.getStoringMode() && hover_) {
      g.setColour(juce::Colours::black);
      g.drawRect(area, 1);
      area = area.reduced(2);
    }
    // The colour is laid over two greys of a checkerboard, so transparency shows as a pattern
    // while an opaque colour looks plain.
    g.fillCheckerBoard(area.toFloat(), 6.0f, 6.0f, juce::Colour(0xffdddddd).overlaidWith(c),
                       juce::Colours::white.overlaidWith(c));
    if (hover_) {
      g.setColour(c.contrasting(1.0f));
      g.setFont(yol::makeFont("Arial", true, false, 10.0f));
      g.drawSingleLineText(juce::String(index_ + 1), 3, 9);
    }
  }

  void mouseEnter(const juce::MouseEvent &) override {
    hover_ = true;
    repaint();
  }
  void mouseExit(const juce::MouseEvent &) override {
    hover_ = false;
    repaint();
  }
  void mouseDown(const juce::MouseEvent &) override {
    if (owner_.getStoringMode()) {
      // Storing is good for one click: the mode ends here, and the next press on a swatch picks
      // its colour again.
      owner_.turnOffStoringMode();
      owner_.setSwatchColour(index_, owner_.getCurrentColour());
      repaint();
    } else {
      owner_.setCurrentColour(owner_.getSwatchColour(index_));
    }
  }

 private:
  JColourSelector &owner_;
  int index_;
  bool hover_ = false;
};

// ---- The picker
// ----------------------------------------------------------------------------------------------

JColourSelector::JColourSelector(int sectionFlags, int edgeGap, int gapAroundColourSpace)
    : flags_(sectionFlags), edgeGap_(edgeGap), displayMode_(colourpicker_displaymode()) {
  jassert((flags_ & (showColourAtTop | showSliders | showColourspace)) != 0);
  // Has to precede the parts, which read hue, saturation and value for their markers.
  updateHSV();
  if (flags_ & showSliders) {
    const char *names[4] = {"red", "green", "blue", "alpha"};
    for (int i = 0; i < 4; ++i) {
      sliders_[i] = std::make_unique<JColourComponentSlider>(*this, TRANS(names[i]));
      sliders_[i]->addListener(this);
      addAndMakeVisible(*sliders_[i]);
    }
    // The alpha slider is created even when it is hidden, because update and sliderValueChanged
    // address all four.
    sliders_[3]->setVisible((flags_ & showAlphaChannel) != 0);
  }
  if (flags_ & showColourspace) {
    colourSpace_ = std::make_unique<JColourSpaceView>(*this, gapAroundColourSpace);
    hueStrip_ = std::make_unique<JHueSelectorComp>(*this, gapAroundColourSpace);
    addAndMakeVisible(*colourSpace_);
    addAndMakeVisible(*hueStrip_);
  }
  if (flags_ & showButtons) {
    const char *texts[6] = {"0-255", "0-1", "hex", "store", "load...", "save..."};
    for (int i = 0; i < 6; ++i) {
      buttons_[i] = std::make_unique<ColourTextButton>(i + 1, texts[i]);
      buttons_[i]->setLookAndFeel(&buttonLook_.get());
      // The three mode buttons and "store" stay down when clicked; "load..." and "save..." are
      // plain buttons.
      if (i + 1 <= buttonStore) buttons_[i]->setClickingTogglesState(true);
      buttons_[i]->addListener(this);
      addAndMakeVisible(*buttons_[i]);
    }
    // The mode's button goes down through the radio logic of buttonClicked.
    buttons_[std::clamp(displayMode_, 1, 3) - 1]->setToggleState(true, juce::sendNotificationSync);
  }
  // This queues a change message, so code that wants to hear only the user's changes has to
  // dispatch pending messages before it adds its listener.
  update();
}

JColourSelector::~JColourSelector() {
  // A change still queued is delivered while the picker is intact.
  dispatchPendingMessages();
  // Each button lets go of the shared look before the buttons and the look are destroyed.
  for (auto &b : buttons_)
    if (b) b->setLookAndFeel(nullptr);
}

juce::Colour JColourSelector::getCurrentColour() const {
  return (flags_ & showAlphaChannel) ? colour_ : colour_.withAlpha(static_cast<juce::uint8>(255));
}

void JColourSelector::setCurrentColour(juce::Colour colour) {
  // This test also protects the stored hue. Sliders moved by update report back the colour already
  // held; without the early return updateHSV would recompute the hue from RGB and lose it for
  // greys, where RGB carries none.
  if (colour == colour_) return;
  colour_ = (flags_ & showAlphaChannel) ? colour : colour.withAlpha(static_cast<juce::uint8>(255));
  updateHSV();
  update();
}

void JColourSelector::updateHSV() { colour_.getHSB(hue_, saturation_, value_); }

void JColourSelector::setHue(float hue) {
  hue = clamp01(hue);
  if (hue == hue_) return;
  // The hue is stored as given, not derived from the colour. On grey or black the RGB value stays
  // the same, yet the marker moves and the hue is there once saturation rises.
  hue_ = hue;
  colour_ = juce::Colour(hue_, saturation_, value_, colour_.getAlpha());
  update();
}

void JColourSelector::setSV(float saturation, float value) {
  saturation = clamp01(saturation);
  value = clamp01(value);
  if (saturation == saturation_ && value == value_) return;
  saturation_ = saturation;
  value_ = value;
  colour_ = juce::Colour(hue_, saturation_, value_, colour_.getAlpha());
  update();
}

void JColourSelector::update() {
  if (sliders_[0]) {
    // The notifications are asynchronous so that all four values are set before sliderValueChanged
    // reads them. A synchronous one after red would combine the new red with the old green and
    // blue.
    sliders_[0]->setValue(colour_.getRed(), juce::sendNotificationAsync);
    sliders_[1]->setValue(colour_.getGreen(), juce::sendNotificationAsync);
    sliders_[2]->setValue(colour_.getBlue(), juce::sendNotificationAsync);
    sliders_[3]->setValue(colour_.getAlpha(), juce::sendNotificationAsync);
  }
  // The square and the strip are created together, so one test covers both.
  if (colourSpace_) {
    colourSpace_->updateIfNeeded();
    hueStrip_->updateIfNeeded();
  }
  if (flags_ & showColourAtTop) repaint(0, edgeGap_, getWidth(), topSpace_ - edgeGap_);
  // The message is delivered later, and several changes in a row may arrive as one. Callers that
  // need it at once use dispatchPendingMessages.
  sendChangeMessage();
}

void JColourSelector::sliderValueChanged(juce::Slider *) {
  if (!sliders_[0]) return;
  auto channel = [this](int i) {
    return static_cast<juce::uint8>(static_cast<int>(sliders_[i]->getValue()) & 0xff);
  };
  // The colour is rebuilt from all sliders, whichever moved, and this also recomputes hue,
  // saturation and value.
  setCurrentColour(juce::Colour(channel(0), channel(1), channel(2), channel(3)));
}

void JColourSelector::setDisplayMode(int mode) {
  displayMode_ = std::clamp(mode, 1, 3);
  // Stored in the shared setting too, so the next picker opens in the same mode.
  colourpicker_displaymode() = displayMode_;
  if (!sliders_[0]) return;
  for (int i = 0; i < ((flags_ & showAlphaChannel) ? 4 : 3); ++i) sliders_[i]->updateText();
}

void JColourSelector::turnOffStoringMode() {
  storingMode_ = 0;
  // The synchronous notification runs buttonClicked, which sees the button up and repaints the
  // picker.
  if (buttons_[buttonStore - 1]) buttons_[buttonStore - 1]->setToggleState(false, juce::sendNotificationSync);
}

juce::Colour JColourSelector::getSwatchColour(int) const {
  jassertfalse;  // only a picker with swatches has any
  return juce::Colours::black;
}

void JColourSelector::setSwatchColour(int, const juce::Colour &) { jassertfalse; }

// A file dialog takes the keyboard focus while it runs: that closes no picker, which has the focus
// back afterwards.
bool JColourSelector::runFileDialog(const std::function<bool()> &dialog) {
  inFileDialog_ = true;
  const bool chosen = dialog();
  inFileDialog_ = false;
  // The focus is taken back only if the picker is still running, as it may have been closed during
  // the dialog.
  if (isCurrentlyModal(false)) grabKeyboardFocus();
  return chosen;
}

void JColourSelector::buttonClicked(juce::Button *button) {
  auto *b = dynamic_cast<ColourTextButton *>(button);
  if (!b) return;
  const int id = b->getId();
  if (id >= button255 && id <= buttonHex) {
    // The toggle state is already the new one here. The other two are released without
    // notification, since their own click handling would take the else branch and press them
    // again.
    if (b->getToggleState()) {
      for (int other = button255; other <= buttonHex; ++other)
        if (other != id) buttons_[other - 1]->setToggleState(false, juce::dontSendNotification);
      setDisplayMode(id);
    } else {
      // Clicking the active mode releases it, so it is pressed again: one of the three stays down.
      b->setToggleState(true, juce::dontSendNotification);
    }
  } else if (id == buttonStore) {
    storingMode_ = b->getToggleState() ? 1 : 0;
    if (!storingMode_) repaint();
  } else if (id == buttonLoad) {
    char name[YOL_FILENAME_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    // A cancelled dialog leaves the palette untouched.
    if (!runFileDialog([&] { return open_dialog(name, &path, &type, &kJSON, 1) == 0; })) return;
    swatches_read(name, path);
    swatches::set_dirty();
    update();
    repaint();
  } else if (id == buttonSave) {
    char name[YOL_FILENAME_CHARS] = "untitled.yolswatches";
    short path = 0;
    t_fourcc type = 0;
    if (!runFileDialog([&] { return saveasdialog_extended(name, &path, &type, &kJSON, 1) == 0; })) return;
    swatches_write(name, path);
  }
}

juce::Slider *JColourSelector::getSlider(int index) const {
  return index >= 0 && index < 4 ? sliders_[index].get() : nullptr;
}
juce::Button *JColourSelector::getButton(int id) const {
  return id >= button255 && id <= buttonSave ? buttons_[id - 1].get() : nullptr;
}
juce::Component *JColourSelector::getColourSpace() const { return colourSpace_.get(); }
juce::Component *JColourSelector::getHueStrip() const { return hueStrip_.get(); }
// The swatches are created in resized, so before the first layout this gives null.
juce::Component *JColourSelector::getSwatch(int index) const { return swatches_[index]; }

void JColourSelector::paint(juce::Graphics &g) {
  const int g2 = 2 * edgeGap_;
  g.fillAll(juce::Colour::greyLevel(0.9f));
  if (flags_ & showColourAtTop) {
    const juce::Colour c = getCurrentColour();
    g.fillCheckerBoard(juce::Rectangle<int>(g2, g2, getWidth() - 2 * g2, topSpace_ - 2 * g2).toFloat(), 10.0f,
                       10.0f, juce::Colour(0xffdddddd).overlaidWith(c), juce::Colours::white.overlaidWith(c));
  }
  if (flags_ & showSliders) {
    g.setColour(juce::Colours::black);
    g.setFont(yol::makeFont("Arial", false, false, 11.0f));
    for (const auto &s : sliders_)
      if (s && s->isVisible())
        g.drawText(s->getName() + ":", 0, s->getY(), s->getX() - 8, s->getHeight(),
                   juce::Justification::centredRight, false);
  }
  g.setColour(juce::Colours::black);
  g.drawRect(getLocalBounds(), 1);
}

void JColourSelector::resized() {
  const int g = edgeGap_, W = getWidth(), H = getHeight();
  const int numSliders = (flags_ & showAlphaChannel) ? 4 : 3;
  const int numSwatches = getNumSwatches();
  // Adding 7 before the division rounds up to whole rows of eight: 9 swatches give (9 + 7) / 8 = 2
  // rows, so 44 pixels plus a gap above and below.
  const int swatchSpace = numSwatches > 0 ? 2 * g + 22 * ((numSwatches + 7) / 8) : 0;
  // For a picker of 300 by 420 with a gap of 4 and alpha, this is min(92, 126) = 92, the buttons
  // take 24 and the top min(38, 84) = 38. The proportional limits keep small pickers from giving
  // everything to the sliders and the top.
  const int sliderSpace =
      (flags_ & showSliders) ? std::min(22 * numSliders + g, proportionOfHeight(0.3f)) : 0;
  const int buttonSpace = (flags_ & showButtons) ? g + 20 : 0;
  topSpace_ = (flags_ & showColourAtTop) ? std::min(2 * g + 30, proportionOfHeight(0.2f)) : g;
  int y = topSpace_;
  if (colourSpace_) {
    // At a width of 300 this is 45: the square spans 4 to 251 and the strip 255 to 296, which
    // leaves the gap of 4 on the right.
    const int hueWidth = std::min(50, proportionOfWidth(0.15f));
    colourSpace_->setBounds(g, topSpace_, W - hueWidth - g - 4,
                            H - topSpace_ - sliderSpace - swatchSpace - buttonSpace - g);
    hueStrip_->setBounds(colourSpace_->getRight() + 4, topSpace_, W - g - colourSpace_->getRight() - 4,
                         colourSpace_->getHeight());
    // The lower edge of the square, from which the remaining sections are stacked downwards.
    y = H - sliderSpace - swatchSpace - buttonSpace - g;
  }
  if (flags_ & showSliders) {
    const int h = std::max(4, sliderSpace / numSliders);
    for (int i = 0; i < numSliders; ++i) {
      sliders_[i]->setBounds(proportionOfWidth(0.2f), y, proportionOfWidth(0.72f), h - 2);
      y += h;
    }
  }
  if (flags_ & showButtons) {
    y += g;
    const int xs[6] = {2 * g, 2 * g + 50, 2 * g + 90, W - 2 * g - 150, W - 2 * g - 100, W - 2 * g - 50};
    const int ws[6] = {47, 37, 37, 47, 47, 47};
    for (int i = 0; i < 6; ++i) buttons_[i]->setBounds(xs[i], y, ws[i], 20);
    y += buttonSpace;
  }
  if (numSwatches > 0) {
    // Built here and not in the constructor, because the swatch count comes from the derived
    // class, whose override is not yet in force there. Later layouts reuse the components while
    // the count stays the same.
    if (swatches_.size() != numSwatches) {
      swatches_.clear();
      for (int i = 0; i < numSwatches; ++i) addAndMakeVisible(swatches_.add(new SwatchComponent(*this, i)));
    }
    // A width of 300 gives cells of 35 and swatches 31 wide. Swatch 9 falls in column 1 of row 1,
    // at x = 8 + 2 + 35 = 45.
    const int cell = (W - 16) / 8;
    const int rowTop = y + g;
    for (int i = 0; i < swatches_.size(); ++i)
      swatches_[i]->setBounds(8 + 2 + cell * (i % 8), rowTop + 22 * (i / 8) + 2, cell - 4, 18);
  }
}

void JColourSelector::mouseDown(const juce::MouseEvent &) { dragOrigin_ = getPosition(); }

void JColourSelector::mouseDrag(const juce::MouseEvent &e) {
  // The offset counts from the press, so it is added to the position saved then and not to the
  // current one.
  setTopLeftPosition(dragOrigin_ + e.getOffsetFromDragStart());
}

bool JColourSelector::keyPressed(const juce::KeyPress &key) {
  if (key != juce::KeyPress::returnKey) return false;
  if (isCurrentlyModal(false)) exitModalState(0);
  return true;
}

// The focus gone to a component outside the picker, or to another window, closes it. Focus that
// is merely dropped inside (a slider's text box closing) comes back to the picker.
void JColourSelector::closeOnFocusLeaving() {
  if (!isCurrentlyModal(false) || inFileDialog_) return;
  juce::Component *focused = juce::Component::getCurrentlyFocusedComponent();
  // Focus on the picker or on one of its parts is no reason to close.
  if (focused == this || (focused && isParentOf(focused))) return;
  juce::ComponentPeer *peer = getPeer();
  // Nothing has the focus but the window does. The picker takes it back later, and only if no
  // component has claimed it by then.
  if (!focused && peer && peer->isFocused()) {
    juce::Component::SafePointer<JColourSelector> self(this);
    juce::MessageManager::callAsync([self] {
      if (self != nullptr && self->isCurrentlyModal(false) &&
          !juce::Component::getCurrentlyFocusedComponent())
        self->grabKeyboardFocus();
    });
    return;
  }
  exitModalState(0);
}

void JColourSelector::focusLost(FocusChangeType) { closeOnFocusLeaving(); }

void JColourSelector::focusOfChildComponentChanged(FocusChangeType) {
  // The argument true includes the children, so focus moving between a slider's text and the
  // picker does not count as leaving.
  if (!hasKeyboardFocus(true)) closeOnFocusLeaving();
}

// A click outside closes the picker once the click has been handled: while the picker is still
// modal the toolkit keeps the click from the component under it (an exit at once would let it
// through).
void JColourSelector::inputAttemptWhenModal() {
  juce::Component::SafePointer<JColourSelector> self(this);
  juce::MessageManager::callAsync([self] {
    if (self != nullptr && self->isCurrentlyModal(false)) self->exitModalState(0);
  });
}

int JColourSelector::showAt(juce::Component &component) {
  // Without a display there is nothing to show: closed at once, as by the user.
  if (!jpatcherlib_ui_hasdisplay()) return 0;
  // The component's corner decides which display the picker must fit into.
  const juce::Point<int> corner = component.getScreenPosition();
  // The placed rectangle starts with the picker's current size, so the size must be set before
  // this call.
  t_rect area{}, anchor{}, placed{0, 0, static_cast<double>(getWidth()), static_cast<double>(getHeight())};
  jmonitor_getdisplayrect_forpoint(1, t_pt{static_cast<double>(corner.x), static_cast<double>(corner.y)},
                                   &area);
  const juce::Rectangle<int> screen = component.getScreenBounds();
  rect_from_juce_rectangle(&screen, &anchor);
  jgraphics_position_one_rect_near_another_rect_but_keep_inside_a_third_rect(&placed, &anchor, &area);
  setTopLeftPosition(static_cast<int>(placed.x), static_cast<int>(placed.y));
  addToDesktop(juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsTemporary);
  setVisible(true);
  // Takes the keyboard focus as well, which the Return key and the closing on lost focus depend
  // on.
  toFront(true);
  // Blocks until exitModalState is called; the window is removed from the desktop only then.
  const int result = jmodal_run(*this);
  removeFromDesktop();
  return result;
}

// ---- The picker over the swatch palette
// ------------------------------------------------------------------------

ColourSelectorWithSwatches::ColourSelectorWithSwatches(int sectionFlags, int edgeGap,
                                                       int gapAroundColourSpace)
    : JColourSelector(sectionFlags, edgeGap, gapAroundColourSpace) {
  // Holds because paint fills the whole area first.
  setOpaque(true);
  setWantsKeyboardFocus(true);
  setBroughtToFrontOnMouseClick(true);
  setMouseClickGrabsKeyboardFocus(true);
  setName("Colour");
  // The size is set in this body, where this class's overrides already apply, so the layout it
  // triggers can create the swatches.
  setSize(300, 420);
}

int ColourSelectorWithSwatches::getNumSwatches() const {
  // The first layout asks for the count, so the swatch files are read before a swatch is painted.
  swatches::ensure_loaded();
  return SWATCHES_COUNT;
}

juce::Colour ColourSelectorWithSwatches::getSwatchColour(int index) const {
  const t_jrgba c = swatches_get(index);
  return juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                     static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

void ColourSelectorWithSwatches::setSwatchColour(int index, const juce::Colour &colour) {
  const t_jrgba c{colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(),
                  colour.getFloatAlpha()};
  swatches_set(index, &c);
}

juce::Colour jcolourpicker_choose(juce::Component &near, juce::Colour colour, int sectionFlags,
                                  bool *changed) {
  if (changed) *changed = false;
  if (!jpatcherlib_ui_hasdisplay()) return colour;
  // Declared before the picker, so it outlives it.
  struct Changes : juce::ChangeListener {
    bool any = false;
    void changeListenerCallback(juce::ChangeBroadcaster *) override { any = true; }
  } changes;
  ColourSelectorWithSwatches picker(sectionFlags, 4, 7);
  picker.setCurrentColour(colour);
  picker.dispatchPendingMessages();  // the colour it starts with is no change of the user's
  picker.addChangeListener(&changes);
  picker.showAt(near);
  // A last change may still be queued when the modal run ends; without this it would be missing
  // from the result.
  picker.dispatchPendingMessages();
  picker.removeChangeListener(&changes);
  if (changed) *changed = changes.any;
  // Returned even if nothing changed. Without the alpha flag the result is opaque, also for a
  // translucent starting colour.
  return picker.getCurrentColour();
}
