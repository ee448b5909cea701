// The cell components painted in a shown data view: one row of each kind compared with a
// reference picture, and the parts whose places are fixed (the separator, the arrows, the
// checkerboard under a transparent colour) checked by the pixel.
#include <string>
#include <vector>

#include "reference_image.h"
#include "view/cells/cells_support.h"

namespace {

using celltest::F;
using celltest::L;
using celltest::S;

class CellPaintTest : public celltest::CellFixture {
 protected:
  // The cell's rectangle in the rendered image.
  juce::Rectangle<int> cellRect(const char *column, int row) {
    return dvtest::cellBounds(view, table, id(column), row);
  }
};

// Check boxes ticked and not, a label with its unit, a colour at half alpha over the
// checkerboard, a menu cell's chosen item and a label with an "Edit" button, as the reference shows
// them.
TEST_F(CellPaintTest, EachKindPaintsAsTheReferenceShows) {
  celltest::Client &c = celltest::client();
  c.values[{"check", 1}] = {L(1)};
  c.values[{"check", 2}] = {L(0)};
  c.values[{"units", 1}] = {L(440), S("Hz")};
  c.values[{"units", 2}] = {F(2.5), S("ms")};
  c.values[{"colour", 1}] = {F(1), F(0), F(0), F(0.5)};
  c.values[{"colour", 2}] = {F(0), F(0.5), F(1)};
  c.values[{"menu", 1}] = {S("high")};
  c.values[{"menu", 2}] = {S("low")};
  c.texts[{"button", 1}] = "text";
  c.texts[{"button", 2}] = "more";
  showCells({{"check", {1, 0}}, {"units", {2, 0x80}}, {"colour", {4, 0}}, {"menu", {5, 0}}, {"button", {2, 0x8}}}, 2,
            440, 110);
  const juce::Image image = view->render();
  const juce::Rectangle<int> rows = cellRect("check", 0).getUnion(cellRect("button", 1));
  viewtest::save(image, "cells_kinds");
  EXPECT_TRUE(yoltest::matches_reference(image.getClippedImage(rows), "view/cells_kinds.png", 8));

  // The separator: black at alpha 0.2 over the cell's right column of pixels.
  for (const char *column : {"check", "units", "colour", "menu", "button"}) {
    SCOPED_TRACE(column);
    const juce::Rectangle<int> r = cellRect(column, 1);
    const juce::Colour edge = image.getPixelAt(r.getRight() - 1, r.getCentreY());
    const juce::Colour inside = image.getPixelAt(r.getRight() - 2, r.getY() + 1);
    EXPECT_LT(edge.getBrightness(), inside.getBrightness());
  }
  // The arrows of the menu cell: grey 100 at the tips' columns, 10 from the right.
  const juce::Rectangle<int> menu = cellRect("menu", 0);
  const int x0 = menu.getRight() - 10, m = menu.getY() + menu.getHeight() / 2;
  EXPECT_TRUE(viewtest::near(image.getPixelAt(x0 + 3, m - 2), juce::Colour(100, 100, 100)))
      << image.getPixelAt(x0 + 3, m - 2).toString();
  EXPECT_TRUE(viewtest::near(image.getPixelAt(x0 + 3, m + 2), juce::Colour(100, 100, 100)))
      << image.getPixelAt(x0 + 3, m + 2).toString();
  // Half-transparent red over the light grey square at the top left, then over white beside it.
  const juce::Rectangle<int> swatch = cellRect("colour", 0);
  const juce::Point<int> grey = swatch.getTopLeft() + juce::Point<int>(5, 5);
  const juce::Point<int> white = grey + juce::Point<int>(10, 0);
  EXPECT_TRUE(viewtest::near(image.getPixelAt(grey.x, grey.y), juce::Colour(221, 221, 221).overlaidWith(juce::Colours::red.withAlpha(0.5f))))
      << image.getPixelAt(grey.x, grey.y).toString();
  EXPECT_TRUE(viewtest::near(image.getPixelAt(white.x, white.y), juce::Colours::white.overlaidWith(juce::Colours::red.withAlpha(0.5f))))
      << image.getPixelAt(white.x, white.y).toString();
}

}  // namespace
