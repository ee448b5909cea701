// The font panel window's contents without a display: what it shows of the panel object's font
// (painted into an image), and the user's choices reported on the application receiver object,
// which the panel object applies to its targets.
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "patcher_fixture.h"
#include "reference_image.h"
#include "tools/fontpanel/fontpanel_window.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcherlib_ui.h"

namespace {

using fontpanel::FontPanelComponent;

const juce::StringArray kFamilies{"Liberation Serif", "DejaVu Sans", "Liberation Mono", "Liberation Sans"};

t_object *yol() { return reinterpret_cast<t_object *>(yolapp_receiver()); }

juce::Image render(juce::Component &c) {
  juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
  juce::Graphics g(image);
  c.paintEntireComponent(g, false);
  return image;
}

// How many pixels of the area are close to the colour.
int count_near(const juce::Image &image, juce::Rectangle<int> area, juce::Colour colour) {
  int n = 0;
  for (int y = area.getY(); y < area.getBottom(); ++y)
    for (int x = area.getX(); x < area.getRight(); ++x) {
      const juce::Colour p = image.getPixelAt(x, y);
      n += std::abs(p.getRed() - colour.getRed()) < 40 && std::abs(p.getGreen() - colour.getGreen()) < 40 &&
           std::abs(p.getBlue() - colour.getBlue()) < 40;
    }
  return n;
}

class FontPanelWindow : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    yolapp_receiver_init();
    PatcherFixture::SetUpTestSuite();
  }
  void SetUp() override {
    // Sentinels: whatever the panel reports replaces them.
    object_attr_setsym(yol(), gensym("fontpanelfontname"), gensym("unchanged"));
    object_attr_setfloat(yol(), gensym("fontpanelfontsize"), 1);
    object_attr_setchar(yol(), gensym("fontpanelfontface"), 0);
  }
  static std::string reported_name() {
    return object_attr_getsym(yol(), gensym("fontpanelfontname"))->s_name;
  }
  static juce::Rectangle<int> preview(const FontPanelComponent &p) {
    return {8, p.getHeight() - 8 - 56, p.getWidth() - 16, 56};
  }

  FontPanelComponent panel{kFamilies};
};

// The targets' font is shown without being reported back: a family that is not installed is listed
// too, the size, the face's buttons, the colour swatch and a line in the font.
TEST_F(FontPanelWindow, ItShowsTheTargetsFontWithoutReportingIt) {
  panel.showFont({gensym("Arial"), 24, 1, {0.8, 0, 0, 1}});
  EXPECT_EQ(panel.families(), (juce::StringArray{"Arial", "DejaVu Sans", "Liberation Mono", "Liberation Sans",
                                                 "Liberation Serif"}));
  EXPECT_EQ(panel.family(), "Arial");
  EXPECT_EQ(panel.sizeText(), "24");
  EXPECT_EQ(panel.face(), 1);
  EXPECT_FALSE(panel.mixed());
  EXPECT_EQ(reported_name(), "unchanged");
  EXPECT_EQ(object_attr_getfloat(yol(), gensym("fontpanelfontsize")), 1);
  const juce::Image image = render(panel);
  EXPECT_GT(count_near(image, preview(panel), juce::Colour(204, 0, 0)), 150);  // the red line of text
  EXPECT_TRUE(yoltest::matches_reference(image, "tools/fontpanel_window.png", 8));

  // Several fonts: no family, no size, no face, and the note in place of the line.
  panel.showMixed();
  EXPECT_TRUE(panel.mixed());
  EXPECT_EQ(panel.family(), "");
  EXPECT_EQ(panel.sizeText(), "");
  EXPECT_EQ(panel.face(), 0);
  const juce::Image mixed = render(panel);
  EXPECT_EQ(count_near(mixed, preview(panel), juce::Colour(204, 0, 0)), 0);
  EXPECT_GT(count_near(mixed, preview(panel), juce::Colours::darkgrey), 50);
}

// Each control reports the user's choice on the application receiver object; a size that is no
// number is refused and the shown size comes back.
TEST_F(FontPanelWindow, EachChoiceIsReportedOnTheApplicationObject) {
  panel.showFont({gensym("Liberation Sans"), 12, 0, {0, 0, 0, 1}});
  // Moving to a family, as the arrow keys do, only shows it; Return chooses it.
  panel.familyList().selectRow(panel.families().indexOf("Liberation Mono"));
  EXPECT_EQ(panel.family(), "Liberation Mono");
  EXPECT_EQ(reported_name(), "unchanged");
  panel.familyList().selectRow(panel.families().indexOf("DejaVu Sans"));
  EXPECT_EQ(reported_name(), "unchanged");
  panel.familyList().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
  EXPECT_EQ(reported_name(), "DejaVu Sans");

  panel.sizeBox().setText("18", juce::sendNotificationSync);
  EXPECT_EQ(object_attr_getfloat(yol(), gensym("fontpanelfontsize")), 18);
  panel.sizeBox().setText("big", juce::sendNotificationSync);
  EXPECT_EQ(object_attr_getfloat(yol(), gensym("fontpanelfontsize")), 18);
  EXPECT_EQ(panel.sizeText(), "18");

  panel.boldButton().setToggleState(true, juce::sendNotificationSync);
  EXPECT_EQ(object_attr_getchar(yol(), gensym("fontpanelfontface")), 1);
  panel.italicButton().setToggleState(true, juce::sendNotificationSync);
  EXPECT_EQ(object_attr_getchar(yol(), gensym("fontpanelfontface")), 3);

  panel.chooseColour(juce::Colour::fromFloatRGBA(0, 0.5f, 1, 1));
  double c[4] = {};
  object_attr_getdouble_array(yol(), gensym("fontpanelfontcolor"), 4, c);
  EXPECT_NEAR(c[1], 0.5, 0.01);
  EXPECT_EQ(c[2], 1);
  EXPECT_EQ(c[3], 1);
}

}  // namespace
