// The colour picker without a display: its layout, its colour and the numbers of its sliders, the
// mode and store buttons, the swatch palette with its files in the preferences folder, loading and
// saving swatches through the file dialogs, and what it paints.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "colorpicker_fixture.h"
#include "files/dialog_internal.h"
#include "reference_image.h"
#include "yol/ext_preferences.h"
#include "yol/jcolorpicker.h"
#include "yol/jswatches.h"

namespace {

using Rect = juce::Rectangle<int>;

using pickertest::settle;

// A swatch file of n entries, entry i being (i / 100, 0.5, 1 - i / 100, 1).
std::string swatch_file(int n) {
  std::string s = "{\"swatches\": [";
  for (int i = 0; i < n; ++i) {
    char entry[96];
    std::snprintf(entry, sizeof entry, "%s{\"color\": [%g, 0.5, %g, 1.0]}", i ? ", " : "", i / 100.0,
                  1 - i / 100.0);
    s += entry;
  }
  return s + "]}";
}

t_jrgba numbered(int i) { return {i / 100.0, 0.5, 1 - i / 100.0, 1.0}; }

// Swatch colours compare to within float atoms' precision.
bool same(const t_jrgba &a, const t_jrgba &b) {
  return std::abs(a.red - b.red) < 1e-6 && std::abs(a.green - b.green) < 1e-6 &&
         std::abs(a.blue - b.blue) < 1e-6 && std::abs(a.alpha - b.alpha) < 1e-6;
}

std::string str(const t_jrgba &c) {
  char s[96];
  std::snprintf(s, sizeof s, "(%g %g %g %g)", c.red, c.green, c.blue, c.alpha);
  return s;
}

// The swatches that differ from the default palette, by index.
std::vector<int> changed_swatches(const std::array<t_jrgba, SWATCHES_COUNT> &defaults) {
  std::vector<int> out;
  for (int i = 0; i < SWATCHES_COUNT; ++i)
    if (!same(swatches::colour(i), defaults[i])) out.push_back(i);
  return out;
}

// The text box of a slider, as the user types into it.
juce::Label *text_box(juce::Slider &s) {
  for (juce::Component *c : s.getChildren())
    if (auto *l = dynamic_cast<juce::Label *>(c)) return l;
  return nullptr;
}

void type_into(juce::Slider &s, const juce::String &text) {
  juce::Label *l = text_box(s);
  ASSERT_NE(l, nullptr);
  l->setText(text, juce::sendNotificationSync);
}

struct ChangeCounter : juce::ChangeListener {
  int count = 0;
  void changeListenerCallback(juce::ChangeBroadcaster *) override { ++count; }
};

class ColourPicker : public pickertest::PickerFixture {
 protected:
  void SetUp() override {
    PickerFixture::SetUp();
    for (int i = 0; i < SWATCHES_COUNT; ++i) defaults[i] = swatches::colour(i);
  }
  void TearDown() override {
    filedialog_setrunner(nullptr);
    PickerFixture::TearDown();
  }

  std::array<t_jrgba, SWATCHES_COUNT> defaults{};
};

// ---- Layout
// -------------------------------------------------------------------------------------------------

// The 300 x 420 picker with edge gap 4, all sections on: the preview on top, the square and the hue
// strip, four sliders 23 apart, the six buttons in one row and seven rows of eight swatches.
TEST_F(ColourPicker, TheFullPickerLaysOutItsSectionsFromTheTop) {
  ColourSelectorWithSwatches p(JColourSelector::allSections, 4, 7);
  EXPECT_EQ(p.getBounds(), Rect(0, 0, 300, 420));
  EXPECT_EQ(p.getName(), "Colour");
  EXPECT_EQ(p.getTopSpace(), 38);
  EXPECT_EQ(p.getColourSpace()->getBounds(), Rect(4, 38, 247, 100));
  EXPECT_EQ(p.getHueStrip()->getBounds(), Rect(255, 38, 41, 100));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.getSlider(i)->getBounds(), Rect(60, 138 + 23 * i, 216, 21));
    EXPECT_TRUE(p.getSlider(i)->isVisible());
  }
  const std::vector<std::pair<const char *, Rect>> buttons = {
      {"0-255", {8, 234, 47, 20}},   {"0-1", {58, 234, 37, 20}},      {"hex", {98, 234, 37, 20}},
      {"store", {142, 234, 47, 20}}, {"load...", {192, 234, 47, 20}}, {"save...", {242, 234, 47, 20}}};
  for (int id = 1; id <= 6; ++id) {
    EXPECT_EQ(p.getButton(id)->getButtonText(), buttons[id - 1].first);
    EXPECT_EQ(p.getButton(id)->getBounds(), buttons[id - 1].second);
  }
  EXPECT_EQ(p.getSwatch(0)->getBounds(), Rect(10, 264, 31, 18));
  EXPECT_EQ(p.getSwatch(9)->getBounds(), Rect(45, 286, 31, 18));
  EXPECT_EQ(p.getSwatch(55)->getBounds(), Rect(255, 396, 31, 18));
  EXPECT_EQ(p.getSwatch(56), nullptr);
}

// Sections left out give their room to the square; the sliders share what is left between them.
TEST_F(ColourPicker, SectionsLeftOutGiveTheirRoomToTheSquare) {
  struct Case {
    int flags;
    int top;
    Rect square, firstSlider;
    bool alphaShown;
  } cases[] = {
      // The data view's colour cell: no preview.
      {29, 4, {4, 4, 247, 134}, {60, 138, 216, 21}, true},
      // No alpha: three sliders of 70 pixels' room.
      {30, 38, {4, 38, 247, 122}, {60, 160, 216, 21}, false},
      // No sliders and no buttons.
      {11, 38, {4, 38, 247, 216}, {}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flags);
    ColourSelectorWithSwatches p(c.flags, 4, 7);
    EXPECT_EQ(p.getTopSpace(), c.top);
    EXPECT_EQ(p.getColourSpace()->getBounds(), c.square);
    if (p.getSlider(0)) {
      EXPECT_EQ(p.getSlider(0)->getBounds(), c.firstSlider);
      EXPECT_EQ(p.getSlider(3)->isVisible(), c.alphaShown);
    } else {
      EXPECT_TRUE(c.firstSlider.isEmpty());
    }
    EXPECT_EQ(p.getButton(1) != nullptr, (c.flags & 16) != 0);
  }
}

// ---- The colour
// ---------------------------------------------------------------------------------------------

// Without the alpha section a colour comes back opaque; with it the alpha is kept.
TEST_F(ColourPicker, WithoutTheAlphaSectionTheColourIsOpaque) {
  const juce::Colour half = juce::Colour::fromFloatRGBA(0.2f, 0.4f, 0.6f, 0.5f);
  ColourSelectorWithSwatches opaque(30, 4, 7), alpha(31, 4, 7);
  opaque.setCurrentColour(half);
  alpha.setCurrentColour(half);
  EXPECT_EQ(opaque.getCurrentColour(), half.withAlpha(static_cast<juce::uint8>(255)));
  EXPECT_EQ(alpha.getCurrentColour(), half);
}

// The square and the strip keep the exact hue they set; a slider re-derives it from the 8-bit
// colour. The sliders follow the colour; each change tells the listeners later, a colour set again
// does not.
TEST_F(ColourPicker, TheSquareAndStripKeepTheirHueWhileSlidersFollowTheColour) {
  ColourSelectorWithSwatches p(31, 4, 7);
  ChangeCounter listener;
  p.addChangeListener(&listener);
  p.setCurrentColour(juce::Colours::red);
  p.setHue(0.3337f);
  p.setSV(0.5f, 0.8f);
  EXPECT_EQ(p.getHue(), 0.3337f);
  EXPECT_EQ(p.getSaturation(), 0.5f);
  EXPECT_EQ(p.getValue(), 0.8f);
  const juce::Colour c = p.getCurrentColour();
  EXPECT_EQ(c, juce::Colour(0.3337f, 0.5f, 0.8f, static_cast<juce::uint8>(255)));
  settle();
  EXPECT_EQ(listener.count, 1);  // the changes of one turn of the loop arrive as one
  EXPECT_EQ(p.getSlider(0)->getValue(), c.getRed());
  EXPECT_EQ(p.getSlider(1)->getValue(), c.getGreen());
  EXPECT_EQ(p.getSlider(2)->getValue(), c.getBlue());
  EXPECT_EQ(p.getSlider(3)->getValue(), 255);
  // The sliders' own notices changed nothing: the hue is still the one set.
  EXPECT_EQ(p.getHue(), 0.3337f);
  p.setCurrentColour(c);
  settle();
  EXPECT_EQ(listener.count, 1);

  // Out of range: clamped.
  p.setSV(-2.0f, 7.0f);
  EXPECT_EQ(p.getSaturation(), 0.0f);
  EXPECT_EQ(p.getValue(), 1.0f);
  p.setHue(1.5f);
  EXPECT_EQ(p.getHue(), 1.0f);

  // A slider sets its channel; hue, saturation and value come from the new colour.
  type_into(*p.getSlider(0), "0.5");
  float h, s, v;
  p.getCurrentColour().getHSB(h, s, v);
  EXPECT_EQ(p.getCurrentColour(), juce::Colour(128, 255, 255));
  EXPECT_EQ(p.getHue(), h);
  EXPECT_NEAR(h, 0.5f, 1e-6f);
  p.removeChangeListener(&listener);
}

// What a slider shows and what typing into it gives, in each display mode.
TEST_F(ColourPicker, SliderNumbersFollowTheDisplayMode) {
  struct Case {
    int mode;
    double value;
    const char *shown;
    const char *typed;
    int typedValue;
  } cases[] = {
      {COLOUR_MODE_255, 128, "128", "-3", 0},      {COLOUR_MODE_255, 7, "7", "300", 255},
      {COLOUR_MODE_UNIT, 128, "0.50", "1.5", 255}, {COLOUR_MODE_UNIT, 0, "0.00", "0.5", 128},
      {COLOUR_MODE_HEX, 128, "80", "80", 128},     {COLOUR_MODE_HEX, 255, "FF", "1ff", 255},
  };
  ColourSelectorWithSwatches p(31, 4, 7);
  juce::Slider &red = *p.getSlider(0);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.shown);
    p.setDisplayMode(c.mode);
    EXPECT_EQ(red.getTextFromValue(c.value), c.shown);
    type_into(red, c.typed);
    EXPECT_EQ(red.getValue(), c.typedValue);
    EXPECT_EQ(p.getCurrentColour().getRed(), c.typedValue);
  }
  // The text box shows the value in the mode set last, and a mode out of range is clamped.
  p.setDisplayMode(COLOUR_MODE_HEX);
  red.setValue(171, juce::sendNotificationSync);
  EXPECT_EQ(text_box(red)->getText(), "AB");
  p.setDisplayMode(9);
  EXPECT_EQ(p.getDisplayMode(), COLOUR_MODE_HEX);
}

// The mode buttons are a radio group in which one is always down; the mode they set is every
// picker's, also of the next one made.
TEST_F(ColourPicker, TheModeButtonsKeepOneDownAndSetTheModeOfEveryPicker) {
  ColourSelectorWithSwatches p(31, 4, 7);
  auto down = [&p] {
    std::string s;
    for (int id = 1; id <= 3; ++id) s += p.getButton(id)->getToggleState() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(down(), "010");
  EXPECT_EQ(p.getDisplayMode(), COLOUR_MODE_UNIT);
  // Pressing the button that is down leaves it down.
  p.getButton(2)->triggerClick();
  settle();
  EXPECT_EQ(down(), "010");
  EXPECT_EQ(p.getDisplayMode(), COLOUR_MODE_UNIT);
  p.getButton(3)->triggerClick();
  settle();
  EXPECT_EQ(down(), "001");
  EXPECT_EQ(p.getDisplayMode(), COLOUR_MODE_HEX);
  EXPECT_EQ(colourpicker_displaymode(), COLOUR_MODE_HEX);
  p.getSlider(0)->setValue(255, juce::sendNotificationSync);
  EXPECT_EQ(text_box(*p.getSlider(0))->getText(), "FF");
  ColourSelectorWithSwatches next(31, 4, 7);
  EXPECT_EQ(next.getDisplayMode(), COLOUR_MODE_HEX);
  EXPECT_EQ(next.getButton(3)->getToggleState(), true);
  EXPECT_EQ(next.getButton(2)->getToggleState(), false);
}

// "store" goes down and up with the storing mode.
TEST_F(ColourPicker, StoreFollowsTheStoringMode) {
  ColourSelectorWithSwatches p(31, 4, 7);
  p.getButton(JColourSelector::buttonStore)->triggerClick();
  settle();
  EXPECT_EQ(p.getStoringMode(), 1);
  p.turnOffStoringMode();
  EXPECT_EQ(p.getStoringMode(), 0);
  EXPECT_FALSE(p.getButton(JColourSelector::buttonStore)->getToggleState());
  EXPECT_FALSE(swatches::dirty());
}

// Without a display the picker is not shown: showAt answers at once.
TEST_F(ColourPicker, WithoutADisplayShowAtAnswersAtOnce) {
  ColourSelectorWithSwatches p(31, 4, 7);
  juce::Component anchor;
  anchor.setBounds(10, 10, 20, 20);
  EXPECT_EQ(p.showAt(anchor), 0);
  EXPECT_FALSE(p.isOnDesktop());
  EXPECT_EQ(jcolourpicker_choose(anchor, juce::Colours::red), juce::Colours::red);
}

// ---- The swatch file --------------------------------------------------------------------------------------

// A file fills as many swatches as it has entries, up to 56; the rest keep their colours. The
// first picker with swatches reads it, later ones do not.
TEST_F(ColourPicker, ASwatchFileFillsTheSwatchesOfItsEntries) {
  struct Case {
    int entries;
    int changed;
  } cases[] = {{60, 56}, {10, 10}, {1, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entries);
    swatches::reset();
    home.write("swatches.yolswatches", swatch_file(c.entries));
    ColourSelectorWithSwatches p(31, 4, 7);
    EXPECT_TRUE(swatches::loaded());
    std::vector<int> want;
    for (int i = 0; i < c.changed; ++i) {
      want.push_back(i);
      EXPECT_TRUE(same(swatches::colour(i), numbered(i))) << i << " " << str(swatches::colour(i));
    }
    EXPECT_EQ(changed_swatches(defaults), want);
    EXPECT_EQ(p.getSwatchColour(0), juce::Colour(0, 128, 255));
  }
  EXPECT_EQ(console.count(), 0u);
  // Read once: a later picker does not read the file again.
  home.write("swatches.yolswatches", "{\"swatches\": [{\"color\": [1, 1, 1, 1]}]}");
  ColourSelectorWithSwatches later(31, 4, 7);
  EXPECT_TRUE(same(swatches::colour(0), numbered(0)));
}

// Entries of the wrong kind keep their swatches; numbers out of range are clamped.
TEST_F(ColourPicker, EntriesOfTheWrongKindKeepTheirSwatches) {
  home.write("swatches.yolswatches",
             "{\"swatches\": ["
             "{\"color\": [0.1, 0.2, 0.3]},"         // three numbers
             "7,"                                    // no dictionary
             "{\"colour\": [0.1, 0.2, 0.3, 1]},"     // no "color"
             "{\"color\": [0.1, \"red\", 0.3, 1]},"  // a word among the numbers
             "{\"color\": [2, -1, 0.5, 1, 9]},"      // out of range, and a fifth number
             "{\"color\": [0, 1, 0, 0.25]}"          // good
             "]}");
  swatches::ensure_loaded();
  EXPECT_EQ(changed_swatches(defaults), (std::vector<int>{4, 5}));
  EXPECT_TRUE(same(swatches::colour(4), (t_jrgba{1, 0, 0.5, 1})));
  EXPECT_TRUE(same(swatches::colour(5), (t_jrgba{0, 1, 0, 0.25})));
  EXPECT_EQ(console.count(), 0u);
}

// "swatches.yolswatches" is read first; the older name when that one is missing or bad. A file that
// is there but bad posts one error naming it and changes nothing.
TEST_F(ColourPicker, TheNewFileIsReadFirstAndABadOnePostsOneError) {
  const std::string good = swatch_file(2), other = "{\"swatches\": [{\"color\": [0.5, 0.5, 0.5, 1]}]}";
  struct Case {
    const char *name;
    const char *newer;  // null: no such file
    const char *older;
    std::vector<int> changed;
    t_jrgba first;
    const char *error;  // the file the one error names, or null
  } cases[] = {
      {"both good", good.c_str(), other.c_str(), {0, 1}, numbered(0), nullptr},
      {"only the older", nullptr, other.c_str(), {0}, {0.5, 0.5, 0.5, 1}, nullptr},
      {"newer bad", "{\"swatches\": ", other.c_str(), {0}, {0.5, 0.5, 0.5, 1}, "swatches.yolswatches"},
      {"none", nullptr, nullptr, {}, {0, 0, 0, 1}, nullptr},
      {"not a dictionary", "[1, 2, 3]", nullptr, {}, {0, 0, 0, 1}, "swatches.yolswatches"},
      {"no swatches", "{\"colors\": []}", nullptr, {}, {0, 0, 0, 1}, "swatches.yolswatches"},
      {"empty", "{\"swatches\": []}", nullptr, {}, {0, 0, 0, 1}, "swatches.yolswatches"},
      {"no dictionary in it",
       "{\"swatches\": [1, \"a\"]}",
       nullptr,
       {},
       {0, 0, 0, 1},
       "swatches.yolswatches"},
      {"older bad", nullptr, "swatches", {}, {0, 0, 0, 1}, "swatches.yolpref"},
      {"binary", "\x89PNG\r\n\x1a\n\0\0", nullptr, {}, {0, 0, 0, 1}, "swatches.yolswatches"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    swatches::reset();
    console.clear();
    std::remove(home.file("swatches.yolswatches").c_str());
    std::remove(home.file("swatches.yolpref").c_str());
    if (c.newer) home.write("swatches.yolswatches", c.newer);
    if (c.older) home.write("swatches.yolpref", c.older);
    swatches::ensure_loaded();
    EXPECT_EQ(changed_swatches(defaults), c.changed);
    EXPECT_TRUE(same(swatches::colour(0), c.first)) << str(swatches::colour(0));
    if (c.error) {
      ASSERT_EQ(console.count(POST_KIND_ERROR), 1u) << console.last();
      EXPECT_EQ(console.count(), 1u);
      EXPECT_NE(console.last().find(home.file(c.error)), std::string::npos) << console.last();
    } else {
      EXPECT_EQ(console.count(), 0u) << console.last();
    }
  }
}

// A file that cannot be read at all (here a folder of that name) is reported the same way.
TEST_F(ColourPicker, AFileThatCannotBeReadIsReported) {
  mkdir(home.file("swatches.yolswatches").c_str(), 0755);
  swatches::ensure_loaded();
  EXPECT_EQ(changed_swatches(defaults), std::vector<int>{});
  ASSERT_EQ(console.count(POST_KIND_ERROR), 1u);
  EXPECT_TRUE(console.contains(home.file("swatches.yolswatches")));
}

// At quit the palette is written only when a swatch changed: a bad file stays as it is until then,
// and what is written reads back the same.
TEST_F(ColourPicker, QuittingWritesTheSwatchesOnlyWhenTheyChanged) {
  // Untouched: nothing written, none made.
  ColourSelectorWithSwatches p(31, 4, 7);
  swatches_shutdown();
  EXPECT_EQ(home.names(), std::set<std::string>{});

  // A bad file is kept until the user changes a swatch.
  swatches::reset();
  home.write("swatches.yolswatches", "not json");
  swatches::ensure_loaded();
  swatches_shutdown();
  EXPECT_EQ(home.read("swatches.yolswatches"), "not json");
  const juce::Colour stored = juce::Colour::fromFloatRGBA(0.25f, 0.5f, 0.75f, 0.5f);
  p.setSwatchColour(7, stored);
  EXPECT_TRUE(swatches::dirty());
  swatches_shutdown();
  EXPECT_NE(home.read("swatches.yolswatches"), "not json");

  // Read back into a fresh palette: swatch 7 as stored, the rest the defaults.
  swatches::reset();
  console.clear();
  swatches::ensure_loaded();
  EXPECT_EQ(console.count(), 0u) << console.last();
  EXPECT_EQ(changed_swatches(defaults), std::vector<int>{7});
  EXPECT_EQ(p.getSwatchColour(7), stored);
}

// Setting a swatch before any picker has shown the palette reads the user's file first, so that
// quitting keeps the user's other swatches; without a preferences folder nothing is written.
TEST_F(ColourPicker, ASwatchSetBeforeAnyPickerKeepsTheUsersFile) {
  home.write("swatches.yolswatches", swatch_file(56));
  const t_jrgba red{1, 0, 0, 1};
  swatches_set(3, &red);
  EXPECT_TRUE(same(swatches_get(0), numbered(0)));
  swatches_shutdown();
  swatches::reset();
  swatches::ensure_loaded();
  EXPECT_TRUE(same(swatches::colour(3), red));
  EXPECT_TRUE(same(swatches::colour(10), numbered(10)));

  // No preferences folder at quit: none is made.
  const std::string config = home.config();
  std::remove(home.file("swatches.yolswatches").c_str());
  rmdir((config + "/yolapp Folder").c_str());
  swatches::reset(true);
  swatches_set(0, &red);
  swatches_shutdown();
  struct stat st;
  EXPECT_NE(stat((config + "/yolapp Folder").c_str(), &st), 0);
}

// "load..." reads the chosen file and marks the palette changed even when the file has nothing to
// give; "save..." proposes "untitled.yolswatches" and writes the palette where the user chose.
// Cancelling either does nothing.
TEST_F(ColourPicker, LoadAndSaveGoThroughTheFileDialogs) {
  struct Dialog {
    bool cancel = false;
    std::string folder, name;
    std::vector<t_filedialog_request> requests;
    std::vector<std::string> defaultnames;
  };
  static Dialog d;
  d = Dialog{};
  d.folder = home.folder();
  filedialog_setrunner([](const t_filedialog_request *rq, t_filedialog_reply *rp) -> t_atom_long {
    d.requests.push_back(*rq);
    d.defaultnames.push_back(rq->fd_defaultname ? rq->fd_defaultname : "");
    if (d.cancel) return 1;
    std::snprintf(rp->fr_folder, sizeof rp->fr_folder, "%s", d.folder.c_str());
    std::snprintf(rp->fr_name, sizeof rp->fr_name, "%s", d.name.c_str());
    return 0;
  });
  ColourSelectorWithSwatches p(31, 4, 7);
  ChangeCounter listener;
  p.addChangeListener(&listener);
  auto click = [&p](int id) {
    p.getButton(id)->triggerClick();
    settle();
  };

  home.write("mine.yolswatches", swatch_file(3));
  d.name = "mine.yolswatches";
  click(JColourSelector::buttonLoad);
  ASSERT_EQ(d.requests.size(), 1u);
  EXPECT_EQ(d.requests[0].fd_kind, FILEDIALOG_OPEN);
  EXPECT_EQ(changed_swatches(defaults), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(swatches::dirty());
  EXPECT_EQ(p.getSwatchColour(1), juce::Colour::fromFloatRGBA(0.01f, 0.5f, 0.99f, 1.0f));

  // A file without swatches: one error, nothing changed, still marked.
  swatches::reset();
  swatches::ensure_loaded();
  home.write("empty.json", "{}");
  d.name = "empty.json";
  click(JColourSelector::buttonLoad);
  EXPECT_EQ(changed_swatches(defaults), std::vector<int>{});
  EXPECT_TRUE(swatches::dirty());
  EXPECT_EQ(console.count(POST_KIND_ERROR), 1u);

  // Saved where chosen, under the default name.
  p.setSwatchColour(0, juce::Colours::red);
  d.name = "untitled.yolswatches";
  click(JColourSelector::buttonSave);
  ASSERT_EQ(d.requests.size(), 3u);
  EXPECT_EQ(d.requests[2].fd_kind, FILEDIALOG_SAVE);
  EXPECT_EQ(d.defaultnames[2], "untitled.yolswatches");
  swatches::reset();
  short folder = 0;
  ASSERT_EQ(preferences_path(nullptr, 0, &folder), 0);
  EXPECT_EQ(swatches_read("untitled.yolswatches", folder), 0);
  EXPECT_EQ(changed_swatches(defaults), std::vector<int>{0});

  // Cancelled: nothing read, nothing written, nothing marked.
  swatches::reset();
  swatches::ensure_loaded();
  d.cancel = true;
  std::remove(home.file("untitled.yolswatches").c_str());
  click(JColourSelector::buttonLoad);
  click(JColourSelector::buttonSave);
  EXPECT_FALSE(swatches::dirty());
  EXPECT_FALSE(home.exists("untitled.yolswatches"));
  p.removeChangeListener(&listener);
}

// ---- Painting
// -----------------------------------------------------------------------------------------------

// The picker at a saturated blue-green: the grey ground and black frame, the preview over its
// checkerboard, the square from white and the pure hue at the top to black at the bottom, the hue
// strip from red through the spectrum, the slider names and the swatches of the palette.
TEST_F(ColourPicker, ThePickerPaintsItsColourSquareStripAndSwatches) {
  ColourSelectorWithSwatches p(31, 4, 7);
  p.setCurrentColour(juce::Colour(0x80, 0xff, 0x40).withAlpha(0.5f));
  p.setHue(0.5f);
  p.setSV(1.0f, 0.5f);
  settle();
  const juce::Image image = p.createComponentSnapshot(p.getLocalBounds());
  auto near = [](juce::Colour a, juce::Colour b, int tolerance = 2) {
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
  };
  auto at = [&image](int x, int y) { return image.getPixelAt(x, y); };
  EXPECT_EQ(at(0, 0), juce::Colours::black);
  EXPECT_EQ(at(299, 419), juce::Colours::black);
  EXPECT_TRUE(near(at(2, 100), juce::Colour::greyLevel(0.9f)));
  // The preview: the colour at half alpha over white and over light grey.
  const juce::Colour colour = p.getCurrentColour();
  EXPECT_TRUE(near(at(9, 9), juce::Colour(0xffdddddd).overlaidWith(colour)) ||
              near(at(9, 9), juce::Colours::white.overlaidWith(colour)));
  EXPECT_NE(at(9, 9), at(19, 9));
  // The square (inside from x 11, y 45, 233 x 86): top left white, top right the hue, the bottom
  // row nearly black.
  EXPECT_EQ(at(11, 45), juce::Colours::white) << at(11, 45).toString();
  EXPECT_TRUE(near(at(244, 45), juce::Colour(0.5f, 1.0f, 1.0f, 1.0f))) << at(244, 45).toString();
  EXPECT_TRUE(near(at(120, 130), juce::Colours::black, 4)) << at(120, 130).toString();
  // The strip: red at the top of its inside, the hue of each row below.
  EXPECT_TRUE(near(at(275, 45), juce::Colours::red)) << at(275, 45).toString();
  EXPECT_TRUE(near(at(275, 88), juce::Colour(43.0f / 86.0f, 1.0f, 1.0f, 1.0f))) << at(275, 88).toString();
  // The first swatches: black and white.
  EXPECT_EQ(at(25, 273), juce::Colours::black);
  EXPECT_EQ(at(60, 273), juce::Colours::white);
  EXPECT_TRUE(yoltest::matches_reference(image, "tools/colorpicker.png", 8));
}

}  // namespace
