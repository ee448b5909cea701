// What the native-text tests share: the typefaces installed, the native switches set for one test
// and put back, and images to draw into and probe.
#ifndef YOL_JUCESUPPORT_TESTS_TEXT_FIXTURE_H
#define YOL_JUCESUPPORT_TESTS_TEXT_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "yol/juce_nativetext.h"

namespace texttest {

// The switches as one test wants them; the defaults come back after it.
class Switches {
 public:
  explicit Switches(bool native, bool transparent = true) {
    yol::installTypefaces();
    yol::setNativeTextRendering(native);
    yol::setEnableNativeTextRenderingToTransparentImages(transparent);
  }
  ~Switches() {
    yol::setNativeTextRendering(false);
    yol::setEnableNativeTextRenderingToTransparentImages(true);
    yol::setMaximumCharacterHeightForSubpixelAntialiasing(16.f);
  }
  Switches(const Switches &) = delete;
  Switches &operator=(const Switches &) = delete;
};

inline juce::Font arial(float height = 12.f) { return yol::makeFont("Arial", false, false, height); }

// An image cleared to transparent (ARGB) or black (RGB).
inline juce::Image canvas(int w = 120, int h = 40, juce::Image::PixelFormat format = juce::Image::ARGB) {
  return juce::Image(format, w, h, true);
}

inline bool inked(const juce::Image &img, int x, int y, int threshold = 127) {
  return img.getPixelAt(x, y).getAlpha() > threshold;
}

// The bounds of the pixels whose alpha is above the threshold (empty when there are none).
inline juce::Rectangle<int> ink(const juce::Image &img, int threshold = 127) {
  int x0 = img.getWidth(), y0 = img.getHeight(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.getHeight(); ++y)
    for (int x = 0; x < img.getWidth(); ++x)
      if (inked(img, x, y, threshold)) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

inline int max_alpha(const juce::Image &img) {
  int m = 0;
  for (int y = 0; y < img.getHeight(); ++y)
    for (int x = 0; x < img.getWidth(); ++x)
      m = std::max(m, static_cast<int>(img.getPixelAt(x, y).getAlpha()));
  return m;
}

// How many pixels differ by more than the tolerance in any channel; a failure writes both images
// into the working folder so that a person can look.
inline int differing(const juce::Image &a, const juce::Image &b, int tolerance = 0,
                     const char *name = nullptr) {
  int n = 0;
  for (int y = 0; y < a.getHeight(); ++y)
    for (int x = 0; x < a.getWidth(); ++x) {
      const juce::Colour p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
      if (std::abs(p.getAlpha() - q.getAlpha()) > tolerance ||
          std::abs(p.getRed() - q.getRed()) > tolerance ||
          std::abs(p.getGreen() - q.getGreen()) > tolerance ||
          std::abs(p.getBlue() - q.getBlue()) > tolerance)
        ++n;
    }
  if (n && name) {
    for (auto [img, suffix] : {std::pair{&a, "actual"}, std::pair{&b, "expected"}}) {
      juce::FileOutputStream out(
          juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(name) + "-" + suffix + ".png"));
      if (out.openedOk()) {
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(*img, out);
      }
    }
  }
  return n;
}

}  // namespace texttest

#endif
