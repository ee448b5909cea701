// The icons that menu items show, drawn into images: the Color submenu's swatches.
#include <gtest/gtest.h>

#include "menus_ui.h"
#include "reference_image.h"

namespace {

struct Menu {
  explicit Menu(t_int16 id, const char *title = "m") : m(sysmenu_new(id, title)) {}
  ~Menu() {
    sysmenu_deletemh(m);
    sysmenu_dispose(m);
  }
  operator t_sysmenu *() const { return m; }
  t_sysmenu *m;
};

class MenuIcons : public ::testing::Test {
 protected:
  // The swatches are drawable components.
  static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI; }
  static void TearDownTestSuite() { delete gui_; }
  static inline juce::ScopedJuceInitialiser_GUI *gui_ = nullptr;
};

// The Color submenu's items have no text, only their icons 143 to 159: the built items show them as
// swatches, the default colour first (struck through), then the sixteen box colours.
TEST_F(MenuIcons, ColourItemsShowTheirSwatches) {
  Menu colours(505, "Color");
  for (t_int16 k = 0; k < 17; ++k) {
    sysmenu_appenditem(colours, "");
    sysmenu_seticon(colours, static_cast<t_int16>(k + 1), static_cast<t_int16>(143 + k));
  }
  sysmenu_appenditem(colours, "plain");
  sysmenu_seticon(colours, 18, 142);  // an icon number nothing stands for
  yolui::MenuIds ids;
  const juce::PopupMenu pm = yolui::build_popupmenu(colours, ids);
  constexpr int kCell = 16;
  juce::Image strip(juce::Image::ARGB, 17 * kCell, kCell, true, juce::SoftwareImageType());
  juce::Graphics g(strip);
  g.fillAll(juce::Colours::white);
  int index = 0;
  for (juce::PopupMenu::MenuItemIterator it(pm); it.next(); ++index) {
    const juce::PopupMenu::Item &item = it.getItem();
    if (index == 17) {
      EXPECT_EQ(item.image, nullptr) << "no swatch for another icon";
      continue;
    }
    ASSERT_NE(item.image, nullptr) << index;
    item.image->drawWithin(g, juce::Rectangle<float>(index * kCell + 1.0f, 1.0f, kCell - 2.0f, kCell - 2.0f),
                           juce::RectanglePlacement::centred, 1.0f);
  }
  EXPECT_EQ(index, 18);
  EXPECT_TRUE(yoltest::matches_reference(strip, "menu_colours.png", 8));
}

}  // namespace
