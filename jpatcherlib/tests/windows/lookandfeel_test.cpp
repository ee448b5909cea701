// The application's look-and-feel drawn into images: table headers, the resizable window border and
// toolbar buttons against reference images, and the measures the drawings must keep (the sort
// triangle's place, the tooltip's size and wrapping, the fonts and the slider text box's colours).
#include <gtest/gtest.h>

#include <memory>

#include "patcher_fixture.h"
#include "reference_image.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"
#include "yol/jlookandfeel.h"
#include "yol/juce_kept.h"
#include "yol/juce_nativetext.h"

namespace {

class LookAndFeel : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    PatcherFixture::SetUpTestSuite();
    yolapp_receiver_init();  // the preferences live on the application's receiver
    gui_ = new juce::ScopedJuceInitialiser_GUI;
    yol::installTypefaces();
  }
  static void TearDownTestSuite() { delete gui_; }
  static juce::ScopedJuceInitialiser_GUI *gui_;

  static juce::Image blank(int w, int h, juce::Colour fill = juce::Colours::transparentBlack) {
    juce::Image img(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics(img).fillAll(fill);
    return img;
  }
  YolLookAndFeel lf;
};
juce::ScopedJuceInitialiser_GUI *LookAndFeel::gui_ = nullptr;

// A header of three columns of 80, 120 and 60 pixels.
struct Header : juce::TableHeaderComponent {
  Header() {
    addColumn("Name", 1, 80);
    addColumn("Size", 2, 120);
    addColumn("Kind", 3, 60);
    setSize(260, 24);
  }
};

TEST_F(LookAndFeel, TableHeaderMatchesItsReference) {
  // The background with its separators, then a row of columns: plain, mouse over, mouse down,
  // sorted forwards with a long name, sorted backwards.
  Header header;
  juce::Image img = blank(260, 24 * 6, juce::Colours::white);
  juce::Graphics g(img);
  lf.drawTableHeaderBackground(g, header);
  struct Column {
    const char *name;
    bool over, down;
    int flags;
  };
  const Column columns[] = {
      {"Name", false, false, 0},
      {"Name", true, false, 0},
      {"Name", true, true, 0},
      {"A rather long column name", false, false, juce::TableHeaderComponent::sortedForwards},
      {"Name", false, false, juce::TableHeaderComponent::sortedBackwards}};
  int y = 24;
  for (const Column &c : columns) {
    juce::Graphics::ScopedSaveState save(g);
    g.setOrigin(0, y);
    g.reduceClipRegion(0, 0, 120, 24);
    lf.drawTableHeaderColumn(g, header, c.name, 1, 120, 24, c.over, c.down, c.flags);
    y += 24;
  }
  EXPECT_TRUE(yoltest::matches_reference(img, "windows/tableheader.png", 8));
}

TEST_F(LookAndFeel, SortTriangleEndsAQuarterOfItsSizeInsideTheTextInsetAndTheNameStopsBeforeIt) {
  // Height 40: size 12, so the triangle spans x 99 to 111 of a 120-pixel column (6 + 3 from the
  // right edge); forwards its base is the row 24, its apex the row 16.
  for (const int flags :
       {juce::TableHeaderComponent::sortedForwards, juce::TableHeaderComponent::sortedBackwards}) {
    SCOPED_TRACE(flags);
    Header header;
    juce::Image img = blank(120, 40, juce::Colours::white);
    {
      juce::Graphics g(img);
      lf.drawTableHeaderColumn(g, header, "WWWWWWWWWWWWWWWWWWWWWWWW", 1, 120, 40, false, false, flags);
    }
    auto dark = [&](int x, int y) { return img.getPixelAt(x, y).getBrightness() < 0.7f; };
    const int baseRow = flags == juce::TableHeaderComponent::sortedForwards ? 23 : 16;
    const int apexRow = flags == juce::TableHeaderComponent::sortedForwards ? 17 : 22;
    EXPECT_TRUE(dark(101, baseRow));
    EXPECT_TRUE(dark(109, baseRow));
    EXPECT_FALSE(dark(112, baseRow));
    EXPECT_TRUE(dark(105, apexRow));
    EXPECT_FALSE(dark(101, apexRow));
    // The name, too long even squeezed, is cut before the triangle's left end (x 99): at the rows
    // where the triangle is narrower or absent, nothing is drawn from there to the triangle.
    for (const int row : {13, 14, 15, 20, 25, 26, 27})
      for (int x = 99; x <= 101; ++x) EXPECT_FALSE(dark(x, row)) << x << "," << row;
    EXPECT_TRUE(dark(10, 20) || dark(11, 20) || dark(12, 20) || dark(13, 20));
  }
}

TEST_F(LookAndFeel, ResizableBorderAndToolbarButtonsMatchTheirReference) {
  // The border of a 120 x 80 window with a border of 6, and a 32 x 32 toolbar button plain, under
  // the mouse and pressed.
  juce::ResizableWindow window("w", false);
  juce::ToolbarButton button(1, "b", std::make_unique<juce::DrawableRectangle>(), nullptr);
  juce::Image img = blank(120 + 3 * 32, 80, juce::Colours::lightblue);
  juce::Graphics g(img);
  lf.drawResizableWindowBorder(g, 120, 80, juce::BorderSize<int>(6), window);
  for (int i = 0; i < 3; ++i) {
    juce::Graphics::ScopedSaveState save(g);
    g.setOrigin(120 + 32 * i, 0);
    lf.paintToolbarButtonBackground(g, 32, 32, i > 0, i > 1, button);
  }
  EXPECT_TRUE(yoltest::matches_reference(img, "windows/border_toolbar.png", 8));
}

TEST_F(LookAndFeel, ToolbarButtonPaintsNothingUntilTheMouseIsOverIt) {
  juce::ToolbarButton button(1, "b", std::make_unique<juce::DrawableRectangle>(), nullptr);
  struct Case {
    bool over, down, paints;
  };
  for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
    juce::Image img = blank(32, 32);
    {
      juce::Graphics g(img);
      lf.paintToolbarButtonBackground(g, 32, 32, c.over, c.down, button);
    }
    EXPECT_EQ(img.getPixelAt(1, 16).getAlpha() > 128, c.paints) << c.over << c.down;
    EXPECT_EQ(img.getPixelAt(16, 16).getAlpha(), 0);
  }
}

TEST_F(LookAndFeel, TooltipIsItsLayoutWithAMarginAndLongTextWrapsIntoBalancedLines) {
  const juce::String shortTip = "Open";
  const juce::String longTip =
      "A rather long tooltip that tells the user a great deal about what this button does when it is "
      "clicked, far more than fits on one line of four hundred pixels";
  for (const juce::String &tip : {shortTip, longTip}) {
    const juce::TextLayout layout = yolLookAndFeelLayoutTooltipText(tip, juce::Colours::black);
    const juce::Rectangle<int> area(0, 0, 1280, 1024);
    const juce::Rectangle<int> r = lf.getTooltipBounds(tip, {100, 100}, area);
    EXPECT_EQ(r.getWidth(), static_cast<int>(layout.getWidth() + 8.0f));
    EXPECT_EQ(r.getHeight(), static_cast<int>(layout.getHeight() + 4.0f));
    EXPECT_EQ(r.getPosition(), juce::Point<int>(124, 106));  // below right of the mouse
    EXPECT_LE(layout.getWidth(), 400.0f);
  }
  const juce::TextLayout layout = yolLookAndFeelLayoutTooltipText(longTip, juce::Colours::black);
  ASSERT_GE(layout.getNumLines(), 2);
  float shortest = 1e9f, longest = 0.0f;
  for (int i = 0; i < layout.getNumLines(); ++i) {
    const float w = layout.getLine(i).getLineBoundsX().getLength();
    shortest = std::min(shortest, w);
    longest = std::max(longest, w);
  }
  EXPECT_GT(shortest, 0.7f * longest);  // balanced: the last line is not a stub

  // Painted: the tooltip colours, the text centred.
  lf.setColour(juce::TooltipWindow::backgroundColourId, juce::Colours::yellow);
  lf.setColour(juce::TooltipWindow::textColourId, juce::Colours::black);
  const juce::Rectangle<int> r = lf.getTooltipBounds(shortTip, {0, 0}, {0, 0, 1280, 1024});
  juce::Image img = blank(r.getWidth() + 20, r.getHeight());
  {
    juce::Graphics g(img);
    lf.drawTooltip(g, shortTip, img.getWidth(), img.getHeight());
  }
  EXPECT_EQ(img.getPixelAt(1, 1), juce::Colours::yellow);
  int left = img.getWidth(), right = -1;
  for (int y = 0; y < img.getHeight(); ++y)
    for (int x = 0; x < img.getWidth(); ++x)
      if (img.getPixelAt(x, y).getBrightness() < 0.5f) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, left);
  EXPECT_NEAR(left, img.getWidth() - 1 - right, 3);
}

TEST_F(LookAndFeel, PopupMenuFontFollowsTheSystemFontPreference) {
  ASSERT_EQ(preferences_setsym("system_fontname", gensym("Courier")), YOL_ERR_NONE);
  juce::Font f = lf.getPopupMenuFont();
  EXPECT_EQ(f.getTypefaceName(), "Courier");
  EXPECT_TRUE(f.isBold());
  EXPECT_EQ(f, yol::makeFont("Courier", true, false, 14.0f));
  preferences_setsym("system_fontname", gensym("Arial"));
  EXPECT_EQ(lf.getPopupMenuFont().getTypefaceName(), "Arial");
  // Its typefaces are the program's own.
  EXPECT_EQ(lf.getTypefaceForFont(f), yol::typefaceForFont(f));
}

TEST_F(LookAndFeel, SliderTextBoxTakesTheSlidersColours) {
  const juce::Colour text = juce::Colours::red, background = juce::Colours::green,
                     outline = juce::Colours::blue;
  for (const auto style : {juce::Slider::LinearHorizontal, juce::Slider::LinearBar}) {
    const bool bar = style == juce::Slider::LinearBar;
    juce::Slider slider(style, juce::Slider::TextBoxLeft);
    slider.setColour(juce::Slider::textBoxTextColourId, text);
    slider.setColour(juce::Slider::textBoxBackgroundColourId, background);
    slider.setColour(juce::Slider::textBoxOutlineColourId, outline);
    std::unique_ptr<juce::Label> label(lf.createSliderTextBox(slider));
    EXPECT_EQ(label->getName(), "n");
    EXPECT_TRUE(label->getText().isEmpty());
    EXPECT_EQ(label->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ(label->getFont(), yol::makeFont("Arial", false, false, 14.0f));
    EXPECT_EQ(label->findColour(juce::Label::textColourId), text);
    EXPECT_EQ(label->findColour(juce::Label::backgroundColourId),
              bar ? juce::Colours::transparentBlack : background);
    EXPECT_EQ(label->findColour(juce::Label::outlineColourId), outline);
    EXPECT_EQ(label->findColour(juce::TextEditor::textColourId), text);
    EXPECT_EQ(label->findColour(juce::TextEditor::backgroundColourId),
              background.withAlpha(bar ? 0.7f : 1.0f));
    EXPECT_EQ(label->findColour(juce::TextEditor::outlineColourId), outline);
  }
}

// What the toolkit layer keeps (its look-and-feels, the typefaces) lives until the toolkit shuts
// down and goes with it, so that nothing of it is left for the toolkit's leak check at exit; asked
// for with a new toolkit, it is made again. A typeface still held elsewhere stays whole.
struct Probe {
  Probe() { ++made; }
  ~Probe() { ++gone; }
  static inline int made = 0, gone = 0;
};

TEST(KeptUntilShutdown, WhatTheLayerKeepsGoesWithTheToolkitAndComesBack) {
  yolapp_receiver_init();
  auto gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
  yol::installTypefaces();
  Probe *first = &yol::keptUntilShutdown<Probe>();
  EXPECT_EQ(&yol::keptUntilShutdown<Probe>(), first);  // one
  const juce::Font arial("Arial", "Regular", 12.f);
  const juce::Typeface::Ptr face = yol::typefaceForFont(arial);
  ASSERT_NE(face, nullptr);
  const float width = face->getStringWidth("kept");
  EXPECT_EQ(face->getReferenceCount(), 2);  // this one and the typefaces' own

  gui.reset();
  EXPECT_EQ(Probe::gone, Probe::made);
  EXPECT_EQ(face->getReferenceCount(), 1);  // the typefaces let theirs go
  EXPECT_EQ(face->getStringWidth("kept"), width);

  gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
  yol::keptUntilShutdown<Probe>();
  EXPECT_EQ(Probe::made, Probe::gone + 1);  // made again
  const juce::Typeface::Ptr again = yol::typefaceForFont(arial);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getStringWidth("kept"), width);
}

}  // namespace
