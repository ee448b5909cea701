// What the graphics layer's tests share: a canvas (an image surface with a context drawing into
// it) whose pixels can be probed, images written as files into a temporary folder with its path
// id, and the console captured. Everything draws in process with the software renderer.
#ifndef YOL_JPATCHER_TESTS_GRAPHICS_FIXTURE_H
#define YOL_JPATCHER_TESTS_GRAPHICS_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "yol/jgraphics_juce.h"

#include "console_capture.h"
#include "files/path_internal.h"
#include "temp_tree.h"

namespace graphicstest {

// An ARGB surface of w x h (cleared to transparent) and a context over it.
class Canvas {
 public:
  Canvas(int w, int h)
      : surface(jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, h)),
        g(jgraphics_create(surface)) {}
  ~Canvas() {
    jgraphics_destroy(g);
    jgraphics_surface_destroy(surface);
  }
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;

  juce::Colour at(int x, int y) const { return surface->image->getPixelAt(x, y); }
  bool painted(int x, int y) const { return at(x, y).getAlpha() > 127; }
  // The painted pixels of a row from x0 as run lengths, starting with a painted run.
  std::vector<int> runs(int y, int x0, int x1) const {
    std::vector<int> out;
    bool on = true;
    int n = 0;
    for (int x = x0; x < x1; x++) {
      if (painted(x, y) != on) {
        out.push_back(n);
        on = !on;
        n = 0;
      }
      n++;
    }
    out.push_back(n);
    return out;
  }
  // How many pixels of the column are painted.
  int column_count(int x, int y0, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; y++) n += painted(x, y);
    return n;
  }

  t_jsurface *surface;
  t_jgraphics *g;
};

// A colour channel within a tolerance (antialiasing, rounding).
inline ::testing::AssertionResult near_channel(int actual, int expected, int tolerance = 2) {
  if (std::abs(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

// A small test image: the left half opaque red, the right half opaque blue.
inline juce::Image two_colour_image(int w = 20, int h = 10) {
  juce::Image img(juce::Image::RGB, w, h, true);
  juce::Graphics gr(img);
  gr.fillAll(juce::Colours::blue);
  gr.setColour(juce::Colours::red);
  gr.fillRect(0, 0, w / 2, h);
  return img;
}

inline juce::MemoryBlock encode(const juce::Image &img, bool jpeg) {
  juce::MemoryOutputStream out;
  if (jpeg)
    juce::JPEGImageFormat().writeImageToStream(img, out);
  else
    juce::PNGImageFormat().writeImageToStream(img, out);
  return out.getMemoryBlock();
}

// Whether the image matches the reference PNG of the tests' data folder within a tolerance per
// channel. On a mismatch the actual image and a difference image (the differing pixels red) go into
// the working folder, named after the reference, for a person to look at. With the environment's
// YOL_WRITE_REFERENCES set, the image becomes the reference instead.
inline ::testing::AssertionResult matches_reference(const juce::Image &actual, const char *name,
                                                    int tolerance) {
  const juce::File ref = juce::File(YOL_TEST_DATA_DIR).getChildFile(name);
  const juce::String base =
      juce::String(name).upToLastOccurrenceOf(".", false, false).replaceCharacter('/', '-');
  auto write = [](const juce::Image &img, const juce::File &to) {
    to.deleteFile();
    juce::FileOutputStream out(to);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(img, out);
  };
  if (std::getenv("YOL_WRITE_REFERENCES")) {
    write(actual, ref);
    return ::testing::AssertionSuccess();
  }
  const juce::Image expected = juce::ImageFileFormat::loadFrom(ref);
  const juce::File here = juce::File::getCurrentWorkingDirectory();
  if (!expected.isValid() || expected.getWidth() != actual.getWidth() ||
      expected.getHeight() != actual.getHeight()) {
    write(actual, here.getChildFile(base + "-actual.png"));
    return ::testing::AssertionFailure() << "no reference of this size: " << ref.getFullPathName();
  }
  juce::Image diff(juce::Image::ARGB, actual.getWidth(), actual.getHeight(), true);
  int differing = 0;
  for (int y = 0; y < actual.getHeight(); ++y)
    for (int x = 0; x < actual.getWidth(); ++x) {
      const juce::Colour a = actual.getPixelAt(x, y), e = expected.getPixelAt(x, y);
      const bool off = std::abs(a.getRed() - e.getRed()) > tolerance ||
                       std::abs(a.getGreen() - e.getGreen()) > tolerance ||
                       std::abs(a.getBlue() - e.getBlue()) > tolerance ||
                       std::abs(a.getAlpha() - e.getAlpha()) > tolerance;
      diff.setPixelAt(x, y, off ? juce::Colours::red : e.withAlpha(0.2f));
      differing += off;
    }
  if (!differing) return ::testing::AssertionSuccess();
  write(actual, here.getChildFile(base + "-actual.png"));
  write(diff, here.getChildFile(base + "-difference.png"));
  return ::testing::AssertionFailure() << differing << " pixels differ from " << ref.getFullPathName();
}

// A temporary folder known to the path layer.
class Folder : public yoltest::TempTree {
 public:
  Folder() : yoltest::TempTree("yolgraphics") {
    t_fsref ref;
    if (fsref_fromnative(&ref, at().c_str()) == 0) path = path_fromfsref(&ref);
  }
  std::string write(const std::string &name, const void *data, size_t size) const {
    juce::File(at(name)).replaceWithData(data, size);
    return at(name);
  }
  std::string write(const std::string &name, const juce::MemoryBlock &b) const {
    return write(name, b.getData(), b.getSize());
  }
  short path = 0;
};

}  // namespace graphicstest

#endif
