// A stand-in for the patcher component until it exists: the frame and tree of the library, with
// what the tree reads of the patcher and its view held in plain fields a test sets. The canvas
// origin sits at a chosen point of the content component.
#ifndef YOL_JPATCHER_TESTS_VIEW_PATCHER_STANDIN_H
#define YOL_JPATCHER_TESTS_VIEW_PATCHER_STANDIN_H

#include <cstdlib>
#include <memory>

#include "yol/jpatcher_layers.h"

namespace viewtest {

// A suite of view tests over Base, with the toolkit's message manager made before its first test
// and gone after its last.
template <class Base>
class ToolkitSuite : public Base {
 protected:
  static void SetUpTestSuite() {
    Base::SetUpTestSuite();
    toolkit() = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
  }
  static void TearDownTestSuite() {
    toolkit().reset();
    Base::TearDownTestSuite();
  }

 private:
  static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> &toolkit() {
    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> t;
    return t;
  }
};

// Writes what a test painted to the temporary folder, for a person to look at.
inline void save(const juce::Image &image, const char *name) {
  const juce::File file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getChildFile(juce::String("yol_view_") + name + ".png");
  file.deleteFile();
  juce::FileOutputStream out(file);
  if (out.openedOk()) juce::PNGImageFormat().writeImageToStream(image, out);
}

// Colours equal within the rounding of blending (one step a channel).
inline bool near(juce::Colour a, juce::Colour b) {
  return std::abs(a.getRed() - b.getRed()) <= 1 && std::abs(a.getGreen() - b.getGreen()) <= 1 &&
         std::abs(a.getBlue() - b.getBlue()) <= 1 && std::abs(a.getAlpha() - b.getAlpha()) <= 1;
}

class StandinPatcherComponent : public PatcherComponentBase {
 public:
  // A view of w x h over a content component of cw x ch whose canvas origin is at (ox, oy).
  StandinPatcherComponent(int w, int h, int cw, int ch, int ox = 0, int oy = 0) {
    getPatcherContentComponent()->setSize(cw, ch);
    placeOrigin(ox, oy);
    setSize(w, h);
  }
  void placeOrigin(int ox, int oy) {
    getWorldComponent()->setTopLeftPosition(ox - worldOrigin, oy - worldOrigin);
  }

  bool isViewLocked() override { return locked; }
  bool holderPaintsBackground() override { return holderPaints; }
  bool getForcePaintBackground() override { return forceBackground; }
  std::optional<juce::Colour> getBackgroundColour() override { return background; }
  std::optional<juce::Colour> getEditingBackgroundColour() override { return editingBackground; }
  juce::Point<double> getGridSize() override { return grid; }
  bool getGridLines() override { return gridLines; }
  int getNumBoxes() override { return boxes; }
  std::optional<juce::Rectangle<int>> getMarquee() override { return marquee; }
  bool isDragAndDropOver() override { return dragOver; }

  // The whole component painted into an image.
  juce::Image render() {
    juce::Image image(juce::Image::ARGB, getWidth(), getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    paintEntireComponent(g, true);
    return image;
  }
  // Where a canvas point is in this component's pixels.
  juce::Point<int> at(double x, double y) {
    int wx, wy;
    getZoomController().canvasToWorld(x, y, wx, wy);
    return getLocalPoint(getWorldComponent(), juce::Point<int>(wx, wy));
  }

  bool locked = false, holderPaints = false, forceBackground = false;
  std::optional<juce::Colour> background, editingBackground;
  juce::Point<double> grid{0.0, 0.0};
  bool gridLines = false;
  int boxes = 0;
  std::optional<juce::Rectangle<int>> marquee;
  bool dragOver = false;
};

}  // namespace viewtest

#endif
