// Fonts of the graphics layer: made from names, older font numbers and box attributes with the
// font scale, measured as boxes are fitted, shown at the current point under the user matrix;
// the font list without style variants, the toolkit's family names and the native switches.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/jgraphics_internal.h"
#include "graphics_fixture.h"
#include "objectbox/objectbox_fixture.h"
#include "objectbox/textmeasure.h"
#include "yol/ext_fontinfo.h"
#include "yol/juce_nativetext.h"

namespace {

using graphicstest::Canvas;

// The typefaces resolve as start-up sets them up.
class Text : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { yol::installTypefaces(); }
  void TearDown() override {
    jgraphics_setnativetextrendering(0);
    jgraphics_setfontscale(1.);
  }
};

TEST_F(Text, FontsHaveTheirCharacterHeightTimesTheScale) {
  t_jfont *bold = jfont_create("Arial", 0, 1, 12);
  const juce::Font &f = *jfont_get_juce_font(bold);
  EXPECT_TRUE(f.isBold());
  EXPECT_FALSE(f.isItalic());
  EXPECT_EQ(f.getTypefaceName(), "Arial");
  EXPECT_NEAR(f.getHeightInPoints(), 12.f, 1e-4);
  // Liberation Sans: 2288 font units of height for 2048 of em.
  EXPECT_NEAR(jfont_get_heighttocharheightratio(bold), 2288. / 2048., 1e-5);
  EXPECT_EQ(jfont_get_heighttocharheightratio(nullptr), 1.);
  t_jgraphics_font_extents e{1, 1, 1, 1, 1};
  jfont_extents(bold, &e);
  EXPECT_NEAR(e.ascent + e.descent, e.height, 1e-5);
  EXPECT_NEAR(e.height, 12. * 2288. / 2048., 1e-4);
  EXPECT_EQ(e.max_x_advance + e.max_y_advance, 0.);
  jfont_set_font_size(bold, 20);
  EXPECT_NEAR(jfont_get_juce_font(bold)->getHeightInPoints(), 20.f, 1e-4);
  jfont_set_underline(bold, 1);
  EXPECT_TRUE(jfont_get_juce_font(bold)->isUnderlined());
  jfont_reference(bold);
  jfont_destroy(bold);
  EXPECT_EQ(bold->refcount, 1);
  jfont_destroy(bold);

  jgraphics_setfontscale(2.);
  EXPECT_EQ(jgraphics_getfontscale(), 2.);
  t_jfont *scaled = jfont_create("Geneva", 1, 0, 12);
  EXPECT_NEAR(jfont_get_juce_font(scaled)->getHeightInPoints(), 24.f, 1e-4);
  EXPECT_TRUE(jfont_get_juce_font(scaled)->isItalic());
  jfont_destroy(scaled);
  t_jfont *bad = jfont_create(nullptr, 0, 0, std::nan(""));  // no family, no size: made all the same
  EXPECT_GT(jfont_get_juce_font(bad)->getHeight(), 0.f);
  jfont_destroy(bad);
  jfont_set_font_size(nullptr, 3);  // ignored
  jfont_destroy(nullptr);
}

TEST_F(Text, OlderFontNumbersNameTheirFamily) {
  fontinfo_init();
  fontinfo_add(nullptr, 901, gensym(""));
  struct {
    t_atom_long number;
    const char *family;
  } const cases[] = {{3, "Geneva"}, {4, "Courier New"}, {901, "Courier"}, {5000, "Arial"}};
  for (const auto &c : cases) {
    t_jfont *f = jfont_create_from_yolfont(c.number, 10);
    EXPECT_EQ(jfont_get_juce_font(f)->getTypefaceName(), c.family) << c.number;
    EXPECT_NEAR(jfont_get_juce_font(f)->getHeightInPoints(), 10.f, 1e-4);
    EXPECT_FALSE(jfont_get_juce_font(f)->isBold());
    jfont_destroy(f);
  }
}

TEST_F(Text, TextMeasuresAsBoxesAreFitted) {
  for (const char *name : {"Arial", "Geneva"}) {
    t_jfont *f = jfont_create(name, 0, 0, 12);
    const textmeasure::Font box{gensym(name), 12., 0};
    for (const char *text : {"To", "AVA Type Wow", "Yo, To Ty!", "pack 12 20"}) {
      double w = -1, h = -1;
      jfont_text_measure(f, text, &w, &h);
      EXPECT_NEAR(w, textmeasure::text_width(box, text, std::strlen(text)), 1.) << name << " " << text;
      EXPECT_EQ(h, jfont_get_juce_font(f)->getHeight());
    }
    // Kerning is part of both: "To" is narrower than its letters apart.
    double to = 0, t = 0, o = 0;
    jfont_text_measure(f, "To", &to, nullptr);
    jfont_text_measure(f, "T", &t, nullptr);
    jfont_text_measure(f, "o", &o, nullptr);
    EXPECT_LT(to, t + o - 1.);
    jfont_destroy(f);
  }
  t_jfont *f = jfont_create("Arial", 0, 0, 12);
  double w = -7, h = -7;
  jfont_text_measure(f, nullptr, &w, &h);  // no text: no width
  EXPECT_EQ(w, -7);
  EXPECT_GT(h, 0);
  // Natively, trailing spaces count.
  jgraphics_setnativetextrendering(1);
  double a = 0, space = 0;
  jfont_text_measure(f, "a", &a, nullptr);
  jfont_text_measure(f, "a ", &space, nullptr);
  EXPECT_GT(space, a);
  t_atom_long lines = 0;
  jfont_text_measure_wrapped(f, "one two three four", 40, 0, &w, &h, &lines);
  EXPECT_GT(lines, 1);
  EXPECT_LE(w, 40.);
  EXPECT_NEAR(h, lines * jfont_get_juce_font(f)->getHeight(), 1e-3);
  jfont_destroy(f);
}

TEST_F(Text, ShowTextStartsAtTheCurrentPointAndKeepsThePath) {
  Canvas c(80, 40);
  jgraphics_select_font_face(c.g, "Arial", 0, 0);
  jgraphics_set_font_size(c.g, 16);
  jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
  jgraphics_translate(c.g, 10, 0);
  jgraphics_move_to(c.g, 5, 20);
  jgraphics_show_text(c.g, "HHH");
  // The ink of "H" starts just right of device x 15 and sits on baseline 20.
  int left = 80, bottom = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x)
      if (c.painted(x, y)) left = std::min(left, x), bottom = std::max(bottom, y);
  EXPECT_GE(left, 15);
  EXPECT_LE(left, 17);
  EXPECT_EQ(bottom, 19);
  EXPECT_GT(c.at(left + 1, 15).getRed(), 200);
  double x = 0, y = 0;
  jgraphics_get_current_point(c.g, &x, &y);
  EXPECT_EQ(x, 5.);
  EXPECT_EQ(y, 20.);
  // The font face keeps the current height; a size sets the character height.
  EXPECT_NEAR(c.g->state->font.font.getHeightInPoints(), 16.f, 1e-4);
  jgraphics_show_text(c.g, nullptr);
  jgraphics_show_text(nullptr, "x");
}

TEST_F(Text, TheContextsFontIsTheStatesFont) {
  Canvas c(10, 10);
  t_jfont *f = jfont_create("Courier", 0, 1, 9);
  jgraphics_select_jfont(c.g, f);
  jfont_destroy(f);
  jgraphics_save(c.g);
  jgraphics_set_font_size(c.g, 30);
  jgraphics_set_underline(c.g, 1);
  t_jgraphics_font_extents e{};
  jgraphics_font_extents(c.g, &e);
  EXPECT_GT(e.height, 30.);
  jgraphics_restore(c.g);
  jgraphics_font_extents(c.g, &e);
  EXPECT_NEAR(e.height, c.g->state->font.font.getHeight(), 1e-6);
  EXPECT_EQ(c.g->state->font.font.getTypefaceName(), "Courier");
  EXPECT_TRUE(c.g->state->font.font.isBold());
  EXPECT_FALSE(c.g->state->font.font.isUnderlined());
  // A face selected at the current line height comes out larger by the typeface's ratio.
  const float before = c.g->state->font.font.getHeight();
  jgraphics_select_font_face(c.g, "Courier", 0, 0);
  EXPECT_NEAR(c.g->state->font.font.getHeightInPoints(), before, 1e-3);
  double w = 0, h = 0;
  jgraphics_text_measure(c.g, "abc", &w, &h);
  EXPECT_NEAR(w, 3 * 1229. * before / 2048., 0.05);  // Liberation Mono: 1229 units each
}

TEST(FontList, StyleVariantsOfListedFamiliesGo) {
  struct Case {
    std::vector<const char *> in, out;
  } const cases[] = {
      {{"Lucida Grande", "Lucida Grande Bold"}, {"Lucida Grande"}},
      {{"Foo Plain", "Foo Bold"}, {"Foo Plain"}},
      {{"Bar Italic"}, {"Bar Italic"}},
      {{"Baz Bold Italic", "Baz", "Baz Oblique", "baz Bold"},
       {"Baz", "baz Bold"}},  // the base matches exactly
      {{"Qux  Bold", "Qux", "Qux BoldOblique"}, {"Qux"}},
  };
  for (const Case &c : cases) {
    juce::StringArray names;
    for (const char *n : c.in) names.add(n);
    jfont_remove_style_variants(names);
    juce::StringArray expected;
    for (const char *n : c.out) expected.add(n);
    EXPECT_EQ(names, expected) << c.in[0];
  }
  // The installed families.
  t_atom_long count = 0;
  t_symbol **list = nullptr;
  ASSERT_EQ(jfont_getfontlist(&count, &list), 0);
  std::vector<std::string> families;
  for (t_atom_long i = 0; i < count; ++i) families.push_back(list[i]->s_name);
  sysmem_freeptr(list);
  EXPECT_NE(std::find(families.begin(), families.end(), "Liberation Sans"), families.end());
  EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
}

// The start-up record of the default family: the platform's is looked up only when the record is
// read, and it is still the platform's when a preference changed the default in between; a family
// set before the record is what it holds.
TEST_F(Text, ThePlatformFamilyRecordHoldsTheDefaultAsStartUpFoundIt) {
  char buf[64];
  jfont_set_juce_default_fontname("");
  jfont_copy_juce_platform_fontname(nullptr, 0);  // as start-up records it
  jfont_set_juce_default_fontname("Geneva");       // a preference, before anything reads the record
  jfont_copy_juce_platform_fontname(buf, sizeof buf);
  EXPECT_EQ(std::string(buf), yol::getPlatformSansSerifFamily().toStdString());
  EXPECT_STRNE(buf, "Geneva");
  jfont_copy_juce_platform_fontname(nullptr, 0);  // recorded again with Geneva set
  jfont_set_juce_default_fontname("");
  jfont_copy_juce_platform_fontname(buf, sizeof buf);
  EXPECT_STREQ(buf, "Geneva");
  jfont_copy_juce_platform_fontname(nullptr, 0);
}

TEST_F(Text, FamilyNamesAndSwitchesAsThePreferencesSeeThem) {
  EXPECT_EQ(jgraphics_fontname_hasglyph("Arial", 'a'), 1);
  EXPECT_EQ(jgraphics_fontname_hasglyph("arial", 'a'), 0);
  EXPECT_EQ(jgraphics_fontname_hasglyph("Geneva", 0x4E2D), 0);
  EXPECT_EQ(jgraphics_fontname_hasglyph(nullptr, 'a'), 0);
  jgraphics_setnativetextrendering(5);
  EXPECT_EQ(jgraphics_getnativetextrendering(), 1);
  EXPECT_EQ(jgraphics_fontname_hasglyph("Geneva", 'a'), 1);
  jgraphics_setnativetextrendering(0);
  EXPECT_EQ(jgraphics_getnativetextrenderingtotransparentimages(), 1);
  jgraphics_setnativetextrenderingtotransparentimages(0);
  EXPECT_EQ(jgraphics_getnativetextrenderingtotransparentimages(), 0);
  jgraphics_setnativetextrenderingtotransparentimages(1);
  jgraphics_setmaxcharheightforsubpixelantialiasing(20.1);
  EXPECT_EQ(jgraphics_getmaxcharheightforsubpixelantialiasing(), static_cast<double>(20.1f));
  jgraphics_setmaxcharheightforsubpixelantialiasing(16);
  EXPECT_EQ(jgraphics_system_canantialiastexttotransparentbg(), 1);

  char buf[64];
  jfont_copy_juce_platform_fontname(nullptr, 0);  // as start-up records it
  jfont_copy_juce_platform_fontname(buf, sizeof buf);
  const std::string platform = buf;
  EXPECT_FALSE(platform.empty());
  jfont_set_juce_default_fontname("Geneva");
  jfont_copy_juce_default_fontname(buf, sizeof buf);
  EXPECT_STREQ(buf, "Geneva");
  jfont_copy_juce_default_fontname(buf, 3);
  EXPECT_STREQ(buf, "Ge");
  EXPECT_EQ(juce::Font().getTypefacePtr()->getName(), juce::Font::getDefaultSansSerifFontName());
  t_jfont *geneva = jfont_create("Geneva", 0, 0, 12);  // the toolkit's default font now stands for it
  EXPECT_NEAR(juce::Font(12.f).getStringWidthFloat("Hamburg"),
              jfont_get_juce_font(geneva)->withHeight(12.f).getStringWidthFloat("Hamburg"), 1e-3);
  jfont_destroy(geneva);
  jfont_copy_juce_platform_fontname(buf, sizeof buf);
  EXPECT_EQ(platform, buf);  // the record stays
  jfont_set_juce_default_fontname(platform.c_str());
  jfont_set_juce_fallback_fontname("DejaVu Sans");
  jfont_copy_juce_fallback_fontname(buf, sizeof buf);
  EXPECT_STREQ(buf, "DejaVu Sans");
  jfont_set_juce_fallback_fontname("");
  jfont_copy_juce_fallback_fontname(nullptr, 10);
}

class BoxFonts : public objectboxtest::ObjectBoxFixture {
 protected:
  static void SetUpTestSuite() {
    ObjectBoxFixture::SetUpTestSuite();
    yol::installTypefaces();
  }
};

TEST_F(BoxFonts, TheFaceGivesWeightAndSlant) {
  struct {
    int face;
    t_atom_long weight, slant;
  } const cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
  for (const auto &c : cases) {
    const std::string extra = "@noeval 1 @fontname Geneva @fontsize 15. @fontface " + std::to_string(c.face);
    t_object *box = reinterpret_cast<t_object *>(objbox("x", extra.c_str()));
    ASSERT_NE(box, nullptr);
    t_atom_long weight = -1, slant = -1;
    EXPECT_EQ(jbox_fontface_to_weight_slant(box, &weight, &slant), c.face);
    EXPECT_EQ(weight, c.weight);
    EXPECT_EQ(slant, c.slant);
    EXPECT_EQ(jbox_get_font_weight(box), c.weight);
    EXPECT_EQ(jbox_get_font_slant(box), c.slant);
    t_jfont *f = jbox_createfont(box);
    EXPECT_EQ(jfont_get_juce_font(f)->getTypefaceName(), "Geneva");
    EXPECT_EQ(jfont_get_juce_font(f)->isBold(), c.weight == 1);
    EXPECT_EQ(jfont_get_juce_font(f)->isItalic(), c.slant == 1);
    EXPECT_NEAR(jfont_get_juce_font(f)->getHeightInPoints(), 15.f, 1e-4);
    jfont_destroy(f);
  }
  EXPECT_EQ(jbox_createfont(nullptr), nullptr);
  EXPECT_EQ(jbox_fontface_to_weight_slant(nullptr, nullptr, nullptr), 0);
}

}  // namespace
