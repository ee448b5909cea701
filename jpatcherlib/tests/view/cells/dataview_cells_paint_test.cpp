// The cell components painted in a shown data view: one row of each kind compared with a
// reference picture, and the parts whose places are fixed (the separator, the arrows, the
// checkerboard under a transparent colour) checked by the pixel.
#include <string>
#include <vector>

#include "reference_image.h"
#include "yol/jgraphics.h"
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

// An icon cell (0x4) draws the client's icon at (1, 1) and keeps its label right of it; the label
// takes the client's text colour. A label in a column the client paints shows only the client's
// painting.
TEST_F(CellPaintTest, AnIconLabelDrawsTheIconAndAClientPaintedLabelNothingOfItsOwn) {
  t_jsurface *icon = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 8, 8);
  ASSERT_NE(icon, nullptr);
  t_jgraphics *g = jgraphics_create(icon);
  jgraphics_set_source_rgba(g, 0, 0.5, 0, 1);
  jgraphics_rectangle(g, 0, 0, 8, 8);
  jgraphics_fill(g);
  jgraphics_destroy(g);
  celltest::client().icon = icon;
  celltest::client().textColour = t_jrgba{0, 0, 1, 1};
  celltest::client().texts[{"icon", 1}] = "WWWWWW";
  celltest::client().texts[{"painted", 1}] = "WWWWWW";
  showCells({{"icon", {2, 0x4}}, {"painted", {2, 0}}}, 1, 300, 80);
  jcolumn_setcelltextcolormsg(jdataview_getnamedcolumn(dv, gensym("icon")), gensym("textcolour"));
  jcolumn_setcelltextstylemsg(jdataview_getnamedcolumn(dv, gensym("icon")), gensym("textstyle"));
  jcolumn_setcustompaint(jdataview_getnamedcolumn(dv, gensym("painted")), gensym("paintnothing"));
  refresh();
  auto *c = at<LabelCustomComponent>("icon", 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getLabel().getX(), 22);
  ASSERT_NE(at<LabelCustomComponent>("painted", 0), nullptr);
  EXPECT_TRUE(at<LabelCustomComponent>("painted", 0)->shouldNotPaint());
  const juce::Image image = view->render();
  viewtest::save(image, "cells_icon");
  // The icon's 8 x 8 pixels from (1, 1), within the image drawing's filtering at its edge.
  const juce::Rectangle<int> r = cellRect("icon", 0);
  const auto green = [&](int x, int y) {
    const juce::Colour p = image.getPixelAt(r.getX() + x, r.getY() + y);
    return p.getRed() < 8 && std::abs(p.getGreen() - 128) < 8 && p.getBlue() < 8;
  };
  EXPECT_TRUE(green(1, 1));
  EXPECT_TRUE(green(8, 8));
  EXPECT_FALSE(green(0, 0));
  EXPECT_FALSE(green(9, 9));
  // The text: blue, right of the icon area; none in the painted column.
  int blue = 0, dark = 0;
  const juce::Rectangle<int> painted = cellRect("painted", 0);
  for (int y = r.getY(); y < r.getBottom(); ++y) {
    for (int x = r.getX() + 22; x < r.getRight() - 2; ++x) {
      const juce::Colour p = image.getPixelAt(x, y);
      blue += p.getBlue() > 150 && p.getRed() < 100;
    }
    for (int x = painted.getX(); x < painted.getRight() - 2; ++x) dark += image.getPixelAt(x, y).getBrightness() < 0.5f;
  }
  EXPECT_GT(blue, 20);
  EXPECT_TRUE(c->getLabel().getFont().isBold()) << "the client's text style";
  EXPECT_EQ(dark, 0);
  jgraphics_surface_destroy(icon);
}

// A check box in a column narrower than a tick box and its text paints its tick box alone; a unit
// label's unit and a menu's item have no room in a narrow column and are not drawn. None of them
// gets the toolkit's complaint of a text fitted into a negative width.
TEST_F(CellPaintTest, CellsInNarrowColumnsFitNoTextIntoANegativeWidth) {
  celltest::client().values[{"on", 1}] = {L(1)};
  celltest::client().values[{"units", 1}] = {L(440), S("Hz")};
  celltest::client().values[{"menu", 1}] = {S("high")};
  showCells({{"on", {1, 0}}, {"units", {2, 0x80}}, {"menu", {5, 0}}}, 1, 200, 80);
  for (const auto &[name, width] : {std::pair<const char *, int>{"on", 20}, {"units", 12}, {"menu", 12}}) {
    t_object *col = jdataview_getnamedcolumn(dv, gensym(name));
    jcolumn_setminwidth(col, 10);
    jcolumn_setwidth(col, width);
    ASSERT_EQ(cellRect(name, 0).getWidth(), width);
  }
  testing::internal::CaptureStderr();
  const juce::Image image = view->render();
  const std::string complaints = testing::internal::GetCapturedStderr();
  viewtest::save(image, "cells_narrow");
  EXPECT_EQ(complaints.find("Assertion"), std::string::npos) << complaints;
  int dark = 0;
  const juce::Rectangle<int> r = cellRect("on", 0);
  for (int y = r.getY(); y < r.getBottom(); ++y)
    for (int x = r.getX(); x < r.getRight() - 1; ++x) dark += image.getPixelAt(x, y).getBrightness() < 0.3f;
  EXPECT_GT(dark, 5) << "the tick";
}

// A column whose rows mix plain text, labels and menus shows every text from the same pixel column,
// and a label's text stays there while it is edited: a label's text sat 3 pixels right of the
// others (the toolkit label's own margin inside the cell's inset), and jumped with its editor.
TEST_F(CellPaintTest, TextsOfEveryKindInAColumnStartAtOnePlace) {
  celltest::Client &c = celltest::client();
  for (int row : {1, 2, 3, 4}) c.values[{"name", row}] = {S("WW")};
  c.kinds[{"name", 2}] = {2, 0};     // a label
  c.kinds[{"name", 3}] = {5, 0};     // a menu
  c.kinds[{"name", 4}] = {2, 0x80};  // a label with a unit
  c.values[{"name", 4}] = {S("WW"), S("Hz")};
  showCells({{"name", {0, 0}}}, 4, 300, 140);
  // The first column of the cell, past its edge, that holds a dark pixel of the text.
  const auto textStart = [this](const juce::Image &image, int row) {
    const juce::Rectangle<int> r = cellRect("name", row);
    for (int x = r.getX() + 3; x < r.getRight(); ++x)
      for (int y = r.getY() + 3; y < r.getBottom() - 3; ++y)
        if (image.getPixelAt(x, y).getBrightness() < 0.5f) return x - r.getX();
    return -1;
  };
  const juce::Image image = view->render();
  viewtest::save(image, "cells_textstart");
  const int plain = textStart(image, 0);
  ASSERT_GT(plain, 0);
  EXPECT_EQ(textStart(image, 1), plain) << "a label";
  EXPECT_EQ(textStart(image, 2), plain) << "a menu";
  EXPECT_EQ(textStart(image, 3), plain) << "a label with a unit";

  BoxyLabel &l = at<LabelCustomComponent>("name", 1)->getLabel();
  l.showEditor();
  ASSERT_NE(l.getCurrentTextEditor(), nullptr);
  const juce::Image editing = view->render();
  viewtest::save(editing, "cells_textstart_editing");
  EXPECT_EQ(textStart(editing, 1), plain) << "the label's editor";
  l.hideEditor(true);
}

// A command menu (0x4) paints its cell as a text cell, without the arrows of a menu.
TEST_F(CellPaintTest, ACommandMenuPaintsItsCellAsText) {
  celltest::client().texts[{"cmd", 1}] = "WW";
  showCells({{"cmd", {5, 0x4 | 0x1 | 0x8}}, {"menu", {5, 0}}}, 1, 300, 80);
  const juce::Image image = view->render();
  viewtest::save(image, "cells_command");
  const auto darkIn = [&](const juce::Rectangle<int> &r) {
    int dark = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
      for (int x = r.getX(); x < r.getRight(); ++x) dark += image.getPixelAt(x, y).getBrightness() < 0.5f;
    return dark;
  };
  const juce::Rectangle<int> cmd = cellRect("cmd", 0), menu = cellRect("menu", 0);
  EXPECT_GT(darkIn(cmd.withTrimmedRight(12)), 10) << "the cell's text";
  const juce::Rectangle<int> arrows(-10, menu.getHeight() / 2 - 4, 7, 9);
  EXPECT_EQ(darkIn(arrows + cmd.getTopRight()), 0);
  EXPECT_GT(darkIn(arrows + menu.getTopRight()), 0) << "a menu's arrows";
}

}  // namespace
