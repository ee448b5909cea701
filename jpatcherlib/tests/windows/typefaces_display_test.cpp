// The program's typefaces after its start-up with a display: text set in a font named by its family
// takes the program's typefaces, and keeps them when a look-and-feel made later (a pop-up menu's, a
// component's own) takes over the toolkit's typeface look-up, so text does not move once the first
// menu is made. Without a display every test skips.
#include <gtest/gtest.h>

#include "ui_support/display_setup.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/juce_nativetext.h"

namespace {

class TypefacesDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { uitest::display_start_program(); }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
  }

  // The toolkit's typeface for a new font like this one, looked up afresh (a font keeps the
  // typeface it found).
  static juce::Typeface *lookedUp(const juce::Font &font) {
    juce::Typeface::clearTypefaceCache();
    return juce::Font(font.getTypefaceName(), font.getTypefaceStyle(), font.getHeight()).getTypefacePtr().get();
  }
  // A line of text in such a font, painted afresh.
  static juce::Image painted(const char *name) {
    juce::Typeface::clearTypefaceCache();
    juce::Image image(juce::Image::ARGB, 120, 48, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(juce::Colours::white);
    g.setColour(juce::Colours::black);
    // By height, then by points (the typeface's ratio of points to height decides the size).
    g.setFont(juce::Font("Arial", 14.f, juce::Font::plain));
    g.drawText("Edit 440 Hz", 0, 0, 120, 24, juce::Justification::centred);
    g.setFont(juce::Font("Arial", 14.f, juce::Font::plain).withPointHeight(14.f));
    g.drawText("Edit 440 Hz", 0, 24, 120, 24, juce::Justification::centred);
    const juce::File file =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(juce::String(name) + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (out.openedOk()) juce::PNGImageFormat().writeImageToStream(image, out);
    return image;
  }
  static int differing(const juce::Image &a, const juce::Image &b) {
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
      for (int x = 0; x < a.getWidth(); ++x) n += a.getPixelAt(x, y) != b.getPixelAt(x, y);
    return n;
  }
};

// Painted first, as the start-up leaves the toolkit; then after a toolkit look-and-feel and a pop-up
// menu's are made.
TEST_F(TypefacesDisplay, AFontNamedByFamilyKeepsTheProgramsTypefaceWhicheverLookAndFeelWasMadeLast) {
  const juce::Image before = painted("yol_typefaces_after_startup");
  const juce::Font fonts[] = {juce::Font("Arial", 12.f, juce::Font::plain),
                              juce::Font("Arial", 15.f, juce::Font::bold)};
  for (const juce::Font &font : fonts) {
    SCOPED_TRACE(font.toString().toStdString());
    EXPECT_EQ(lookedUp(font), yol::typefaceForFont(font).get()) << "after start-up";
  }
  { juce::LookAndFeel_V4 later; }
  for (const juce::Font &font : fonts) {
    SCOPED_TRACE(font.toString().toStdString());
    EXPECT_EQ(lookedUp(font), yol::typefaceForFont(font).get()) << "after a toolkit look-and-feel";
  }
  { JPopupMenuLookAndFeel menu; }
  for (const juce::Font &font : fonts) {
    SCOPED_TRACE(font.toString().toStdString());
    EXPECT_EQ(lookedUp(font), yol::typefaceForFont(font).get()) << "after a pop-up menu's";
  }
  const juce::Image after = painted("yol_typefaces_after_menu");
  EXPECT_EQ(differing(before, after), 0) << "the text moved";
}

}  // namespace
