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
#include "reference_image.h"
#include "files/path_internal.h"
#include "temp_tree.h"

namespace graphicstest {

using yoltest::matches_reference;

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
