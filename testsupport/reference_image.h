// Comparing a rendered image with a reference PNG of the tests' data folder (YOL_TEST_DATA_DIR,
// defined by each test program that uses it).
#ifndef YOL_TESTSUPPORT_REFERENCE_IMAGE_H
#define YOL_TESTSUPPORT_REFERENCE_IMAGE_H

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace yoltest {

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

}  // namespace yoltest

#endif
