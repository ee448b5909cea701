// Text measured from the installed font files: the names boxes use map to the faces the set-up
// installs, and widths and line heights follow those faces' metrics, whatever the machine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "objectbox/textlayout.h"
#include "objectbox/textmeasure.h"

namespace {

using textmeasure::Font;

bool freetype() { return std::string(textmeasure::backend()) == "freetype"; }

TEST(TextMeasure, NamesMapToInstalledFaces) {
  struct Case {
    const char *name;
    const char *family;
    const char *file;  // part of the file name
  } cases[] = {
      {"Arial", "Liberation Sans", "LiberationSans-Regular"},
      {"arial", "Liberation Sans", "LiberationSans-Regular"},
      {"Sans Serif", "Liberation Sans", "LiberationSans-Regular"},
      {"Geneva", "DejaVu Sans", "DejaVuSans."},
      {"Courier", "Liberation Mono", "LiberationMono-Regular"},
      {"Monaco", "DejaVu Sans Mono", "DejaVuSansMono."},
      {"Nosuch Family", "Nosuch Family", "LiberationSans-Regular"},  // no file has it: Arial's face
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(textmeasure::family_for(gensym(c.name)), c.family);
    if (!freetype()) continue;
    Font f{gensym(c.name), 12., 0};
    EXPECT_NE(std::string(textmeasure::font_file(f)).find(c.file), std::string::npos) << textmeasure::font_file(f);
  }
  EXPECT_STREQ(textmeasure::family_for(nullptr), "Liberation Sans");
  if (freetype()) {
    Font bold{gensym("Arial"), 12., textmeasure::FACE_BOLD};
    EXPECT_NE(std::string(textmeasure::font_file(bold)).find("LiberationSans-Bold"), std::string::npos);
  }
}

TEST(TextMeasure, WidthsAndHeightsFollowTheFaceMetrics) {
  if (!freetype()) GTEST_SKIP() << "fonts measured with fixed metrics";
  // Advances in font units of 2048 per em (the Liberation faces keep the metrics of the faces
  // they stand in for).
  struct Case {
    const char *font;
    double size;
    const char *text;
    double units;
  } cases[] = {
      {"Arial", 12., "M", 1706},          {"Arial", 12., "+ 5", 1196 + 569 + 1139},
      {"Arial", 24., "M", 1706},          {"Arial", 10., "", 0},
      {"Courier", 10., "abc", 3 * 1229},  {"Courier", 10., "\xC3\xA9t\xC3\xA9", 3 * 1229},  // UTF-8
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Font f{gensym(c.font), c.size, 0};
    EXPECT_NEAR(textmeasure::text_width(f, c.text, std::strlen(c.text)), c.units * c.size / 2048., 1e-9);
  }
  // Pairs of the face's kerning table come off the sum of the advances.
  struct Pair {
    const char *font, *pair;
    double kerning;
  } pairs[] = {{"Arial", "To", -227}, {"Arial", "AV", -152}, {"Geneva", "To", -348}, {"Courier", "To", 0}};
  // Each pair after texts holding every pair of printable bytes (pairs that share a place among
  // the pairs the face remembers, among them), and again.
  std::string every;
  for (char a = ' '; a <= '~'; ++a)
    for (char b = ' '; b <= '~'; ++b) every += std::string{a, b, ' '};
  for (int round = 0; round < 2; ++round) {
    for (const Pair &c : pairs) {
      SCOPED_TRACE(c.pair);
      Font f{gensym(c.font), 12., 0};
      textmeasure::text_width(f, every.data(), every.size());
      const double apart = textmeasure::text_width(f, c.pair, 1) + textmeasure::text_width(f, c.pair + 1, 1);
      EXPECT_NEAR(textmeasure::text_width(f, c.pair, 2), apart + c.kerning * 12. / 2048., 1e-9);
    }
  }
  // Line distance of Liberation Sans: ascender 1854, descender 434, gap 67.
  Font arial{gensym("Arial"), 12., 0};
  EXPECT_NEAR(textmeasure::line_height(arial), 2355. * 12. / 2048., 1e-9);
  EXPECT_NEAR(textmeasure::height_to_charheight_ratio(arial), 2355. / 2288., 1e-9);
}

TEST(TextMeasure, BadSizesAndBytesDoNotBreakMeasuring) {
  Font f{gensym("Arial"), -3., 0};  // a bad size measures as 12
  Font twelve{gensym("Arial"), 12., 0};
  EXPECT_DOUBLE_EQ(textmeasure::text_width(f, "abc", 3), textmeasure::text_width(twelve, "abc", 3));
  const char bad[] = "\xC3\xFF\xE2\x82";  // malformed UTF-8: each stray byte is one character
  EXPECT_GT(textmeasure::text_width(twelve, bad, sizeof bad - 1), 0.);
  EXPECT_EQ(textmeasure::text_width(twelve, nullptr, 5), 0.);
}

TEST(TextLayout, BreaksAtWordsAndLineFeeds) {
  Font f{gensym("Arial"), 12., 0};
  auto w = [&](const char *t) { return textmeasure::text_width(f, t, std::strlen(t)); };
  struct Case {
    const char *text;
    double width;
    bool wrap;
    t_atom_long lines;
    const char *widest;
  } cases[] = {
      {"", 100., true, 0, ""},
      {"hello world", 1000., true, 1, "hello world"},
      {"hello world", w("hello world") - 1, true, 2, "world"},
      {"hello world", 1., true, 2, "world"},  // a word wider than the width keeps its line
      {"hello world", 1., false, 1, "hello world"},
      {"a\nbb\r\nccc", 1000., true, 3, "ccc"},
      {"a\n\nb", 1000., true, 3, "a"},
      {"abc\n", 1000., true, 1, "abc"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    textlayout::Result r = textlayout::layout(f, c.text, std::strlen(c.text), c.width, c.wrap);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_DOUBLE_EQ(r.width, w(c.widest));
    EXPECT_DOUBLE_EQ(r.height, (c.lines ? c.lines : 1) * textmeasure::line_height(f));
  }
}

}  // namespace
