// SVG drawings: size, rendering under the user matrix and the base transform, files, documents
// that are not XML, nest too deep, refer to themselves or name bad images, and many shapes.
#include <string>

#include "graphics_fixture.h"

namespace {

using graphicstest::encode;
using graphicstest::Folder;
using graphicstest::two_colour_image;

const char *const kRect =
    "<?xml version='1.0'?><svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
    "<rect x='10' y='10' width='30' height='20' fill='#ff0000'/></svg>";

std::string nested(int depth) {
  std::string s = "<svg>";
  for (int i = 0; i < depth; i++) s += "<g>";
  s += "<rect width='2' height='2'/>";
  for (int i = 0; i < depth; i++) s += "</g>";
  return s + "</svg>";
}

// A document whose text is a million entity references deep: the parser hands the text on one
// expanded entity at a time.
std::string entity_text() {
  std::string s = "<!DOCTYPE svg [<!ENTITY e0 \"lol\">";
  for (int i = 1; i <= 6; i++) {
    s += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; k++) s += "&e" + std::to_string(i - 1) + ";";
    s += "\">";
  }
  return s + "]><svg width='10' height='10'><text>&e6;</text></svg>";
}

std::string base64(const juce::MemoryBlock &b) {
  return juce::Base64::toBase64(b.getData(), b.getSize()).toStdString();
}

TEST(Svg, SizeIsTheExtentFromTheOrigin) {
  double w = -1, h = -1;
  jsvg_get_size(nullptr, &w, &h);
  EXPECT_EQ(w, 0.);
  EXPECT_EQ(h, 0.);
  t_jsvg *svg = jsvg_create_from_xmlstring(kRect);
  ASSERT_NE(svg, nullptr);
  jsvg_get_size(svg, &w, &h);
  EXPECT_NEAR(w, 40, 0.5);
  EXPECT_NEAR(h, 30, 0.5);
  jsvg_destroy(svg);
  jsvg_destroy(nullptr);
}

TEST(Svg, RendersUnderTheUserMatrixThenTheBaseTransform) {
  t_jsvg *svg = jsvg_create_from_xmlstring(kRect);
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 120, 80);
  t_jgraphics *g = jgraphics_create_zoomed(s, 2);
  jgraphics_translate(g, 5, 0);
  jsvg_render(svg, g);
  jsvg_render(nullptr, g);
  // The rectangle (10, 10)-(40, 30) moved by 5 and scaled by 2: (30, 20)-(90, 60).
  EXPECT_EQ(s->image->getPixelAt(31, 21), juce::Colours::red);
  EXPECT_EQ(s->image->getPixelAt(88, 58), juce::Colours::red);
  EXPECT_EQ(s->image->getPixelAt(28, 21).getAlpha(), 0);
  EXPECT_EQ(s->image->getPixelAt(92, 58).getAlpha(), 0);
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
  jsvg_destroy(svg);
}

TEST(Svg, FromAFile) {
  Folder folder;
  folder.write("r.svg", kRect, std::strlen(kRect));
  t_jsvg *svg = jsvg_create_from_file("r.svg", folder.path);
  ASSERT_NE(svg, nullptr);
  double w = 0, h = 0;
  jsvg_get_size(svg, &w, &h);
  EXPECT_NEAR(w, 40, 0.5);
  jsvg_destroy(svg);
}

TEST(Svg, DocumentsThatAreRefused) {
  yoltest::ConsoleCapture console;
  const std::string cases[] = {
      "this is not xml",
      "<svg><rect width='2'",                                                   // cut short
      nested(300),                                                              // deeper than followed
      "<svg><use id='a' xlink:href='#b'/><use id='b' xlink:href='#a'/></svg>",  // a use chain that loops
      "<svg><clipPath id='c'><rect width='5' height='5' clip-path='url(#c)'/></clipPath>"
      "<rect width='5' height='5' clip-path='url(#c)'/></svg>",  // a clip inside itself
      "<!DOCTYPE svg [<!ENTITY a \"&a;\">]><svg>&a;</svg>",      // an entity inside itself
  };
  for (const std::string &text : cases) EXPECT_EQ(jsvg_create_from_xmlstring(text.c_str()), nullptr) << text;
  EXPECT_EQ(jsvg_create_from_xmlstring(nullptr), nullptr);
  EXPECT_EQ(console.count(), 0u);
}

TEST(Svg, DocumentsThatAreRead) {
  const std::string cases[] = {
      nested(200),
      "<svg><defs><path id='p' d='M0 0 L4 4'/></defs><use xlink:href='#p'/><use xlink:href='#p'/></svg>",
      "<svg><linearGradient id='g'><stop offset='0' stop-color='red'/></linearGradient>"
      "<rect width='5' height='5' fill='url(#g)'/></svg>",
      entity_text(),  // three megabytes of text, gathered once
  };
  for (const std::string &text : cases) {
    t_jsvg *svg = jsvg_create_from_xmlstring(text.c_str());
    EXPECT_NE(svg, nullptr) << text;
    jsvg_destroy(svg);
  }
  // XML that is no SVG: a handle without a drawing.
  t_jsvg *other = jsvg_create_from_xmlstring("<html/>");
  ASSERT_NE(other, nullptr);
  double w = 1, h = 1;
  jsvg_get_size(other, &w, &h);
  EXPECT_EQ(w, 0.);
  jsvg_destroy(other);
}

// A drawing of many shapes side by side (a 70 x 70 grid of pixels, then what lies over it) reads
// whole, in its order: the later shapes over the earlier, a gradient and a style sheet among them
// painting the shapes that name them. (BM_svg_many_shapes measures the time it takes by their number.)
TEST(Svg, ManyShapesSideBySideDrawInTheirOrder) {
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>";
  for (int y = 0; y < 70; y++)
    for (int x = 0; x < 70; x++) {
      text += "<rect x='" + std::to_string(x) + "' y='" + std::to_string(y) +
              "' width='1' height='1' fill='" + ((x + y) % 2 ? "#0000ff" : "#ff0000") + "'/>";
      if (x == 35 && y == 35)
        text +=
            "<defs><linearGradient id='green'><stop offset='0' stop-color='#00ff00'/>"
            "<stop offset='1' stop-color='#00ff00'/></linearGradient></defs>"
            "<style>.styled { fill: #00ff00 }</style>";
    }
  text +=
      "<rect x='0' y='80' width='10' height='10' fill='url(#green)'/>"
      "<rect x='20' y='80' width='10' height='10' class='styled'/>"
      "<rect x='20' y='20' width='10' height='10' fill='#00ff00'/>"
      "<rect x='25' y='25' width='1' height='1' fill='#000000'/></svg>";
  t_jsvg *svg = jsvg_create_from_xmlstring(text.c_str());
  ASSERT_NE(svg, nullptr);
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 100, 100);
  t_jgraphics *g = jgraphics_create(s);
  jsvg_render(svg, g);
  int wrong = 0;
  for (int y = 0; y < 70; y++)
    for (int x = 0; x < 70; x++) {
      juce::Colour want = (x + y) % 2 ? juce::Colours::blue : juce::Colours::red;
      if (x >= 20 && x < 30 && y >= 20 && y < 30) want = juce::Colour(0xff00ff00);
      if (x == 25 && y == 25) want = juce::Colours::black;
      wrong += s->image->getPixelAt(x, y) != want;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(s->image->getPixelAt(5, 85), juce::Colour(0xff00ff00));
  EXPECT_EQ(s->image->getPixelAt(25, 85), juce::Colour(0xff00ff00));
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
  jsvg_destroy(svg);
}

// Path data is drawn up to its first error; data that ends inside a command made the toolkit's
// reader step past its end.
TEST(Svg, PathDataIsReadUpToItsFirstError) {
  struct Case {
    const char *d;
    bool square, right;  // the square (0, 0)-(10, 10) filled; the strip right of it filled
  };
  const Case cases[] = {
      {"M0 0 H10 V10 H0 Z", true, false},
      {"M0,0 10,0 10,10 0,10z M12 0 h6 v10 h-6 z", true, true},
      {"M0 0 H10 V10 H0 Z M12 0 H", true, false},
      {"M0 0 H10 V10 H0 Z M12 0 h6 v10 h-6 z junk", true, true},
      {"M0 0 H10 V10 H0 Z M12 0 h6 v10 h-6 z L1e", true, true},
      {"M0 0 H10 V10 H0 Z A 1 1 0 2 1 3 3 M12 0 h6 v10 h-6 z", true, false},  // a flag of 2
      {"L0 0 H10 V10 H0 Z", false, false},                                    // no move first: nothing
  };
  for (const Case &k : cases) {
    const std::string text = std::string("<svg><path fill='#ff0000' d='") + k.d + "'/></svg>";
    t_jsvg *svg = jsvg_create_from_xmlstring(text.c_str());
    ASSERT_NE(svg, nullptr) << k.d;
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 20, 10);
    t_jgraphics *g = jgraphics_create(s);
    jsvg_render(svg, g);
    EXPECT_EQ(s->image->getPixelAt(5, 5) == juce::Colours::red, k.square) << k.d;
    EXPECT_EQ(s->image->getPixelAt(15, 5) == juce::Colours::red, k.right) << k.d;
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
    jsvg_destroy(svg);
  }
}

TEST(Svg, ImagesThatDoNotDecodeLoseTheirLink) {
  const juce::MemoryBlock png = encode(two_colour_image(), false);
  const juce::MemoryBlock cut(png.getData(), png.getSize() / 2);
  juce::MemoryBlock bad_end = png;  // the end chunk's check sum broken: the toolkit's reader crashed on it
  static_cast<char *>(bad_end.getData())[bad_end.getSize() - 1] ^= 0x10;
  Folder folder;
  const std::string good_file = folder.write("good.png", png), cut_file = folder.write("cut.png", cut);
  auto image = [](const std::string &data, const char *size = "width='20' height='10'") {
    return "<svg><image " + std::string(size) + " xlink:href='data:image/png;base64," + data + "'/></svg>";
  };
  struct Case {
    std::string text;
    bool drawn;
  };
  const Case cases[] = {
      {image(base64(png)), true},
      {image(base64(cut)), false},
      {image(base64(bad_end)), true},
      {image(base64(png), "width='1e30' height='10'"), false},  // scaled out of reach
      {image(base64(png), "width='60000' height='60000'"), false},
      {"<svg><image width='20' height='10' xlink:href='" + good_file + "'/></svg>", true},
      {"<svg><image width='20' height='10' xlink:href='" + cut_file + "'/></svg>", false},
      {"<svg><image width='20' height='10' xlink:href='/dev/zero'/></svg>", false},  // a file that never ends
  };
  for (const Case &k : cases) {
    t_jsvg *svg = jsvg_create_from_xmlstring(k.text.c_str());
    ASSERT_NE(svg, nullptr);
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 20, 10);
    t_jgraphics *g = jgraphics_create(s);
    jsvg_render(svg, g);
    EXPECT_EQ(s->image->getPixelAt(2, 2) == juce::Colours::red, k.drawn) << k.text.substr(0, 60);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
    jsvg_destroy(svg);
  }
}

}  // namespace
