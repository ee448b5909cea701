// The data view component's painting: row backgrounds (selection, the client's cell or row colours,
// gradients and the white inset lines), cells (the client's own painting or the cell text, and the
// grid) and the background below the rows.
#include <algorithm>

#include "view/dataview_component.h"
#include "yol/jgraphics.h"
#include "yol/jgraphics_juce.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_zoom.h"
#include "yol/juce_nativetext.h"
#include "yol/jui_callback.h"

namespace {

// The toolkit's colour for one of the interface's own. The colours this file reads from the data
// view go through here before they reach the graphics context.
juce::Colour colour(const t_jrgba &c) { return juce_color_from_jrgba(&c); }

// One translucent black shared by paintCell and paintBackground, so a grid line keeps its shade
// where it runs on below the last row.
const juce::Colour &gridColour() {
  static const juce::Colour c = juce::Colours::black.withAlpha(0.2f);
  return c;
}

// The white lines of a row's insets over one part of the row's area.
void insetLines(juce::Graphics &g, const juce::Rectangle<int> &part, t_atom_long top, t_atom_long bottom) {
  g.setColour(juce::Colours::white);
  // The insets are only tested for being above zero: an inset of 5 still gets a line one pixel
  // high, at the edge of the part.
  if (top > 0) g.fillRect(part.getX(), part.getY(), part.getWidth(), 1);
  if (bottom > 0) g.fillRect(part.getX(), part.getBottom() - 1, part.getWidth(), 1);
}

}  // namespace

// The first case that applies paints the row: the selection colour, then the colours by cell, then
// the gradient, then the plain row colour. The width argument is ignored, as the clip gives the
// horizontal extent.
void DataViewComponent::paintRowBackground(juce::Graphics &g, int row, int, int height, bool selected) {
  if (!dataview_) return;
  jui_callback([&] {
    t_atom_long top = 0, bottom = 0;
    jdataview_getrowinset(dataview_, &top, &bottom);
    const juce::Rectangle<int> clip = g.getClipBounds();
    // The insets come off the height: with a height of 20, a top of 2 and a bottom of 3, the area
    // starts at 2 and is 15 high. Insets that use up the whole height leave it empty, and nothing
    // is painted.
    const juce::Rectangle<int> area(clip.getX(), static_cast<int>(top), clip.getWidth(),
                                    height - static_cast<int>(top) - static_cast<int>(bottom));
    if (area.isEmpty()) return;
    // With a custom select colour the row goes on to the cases below and is painted like an
    // unselected one.
    if (selected && !jdataview_getcustomselectcolor(dataview_)) {
      t_jrgba c{};
      jdataview_getselectcolor(dataview_, &c);
      // This gradient runs over the full row height from 0, not over the inset area, so insets cut
      // off its ends.
      if (jdataview_getusegradient(dataview_))
        g.setGradientFill(juce::ColourGradient(colour(c).brighter(0.5f), 0.0f, 0.0f, colour(c), 0.0f,
                                               static_cast<float>(height), false));
      else
        g.setColour(colour(c));
      g.fillRect(area);
      return;
    }
    void *ref = rowRef(row);
    // 0 for rows 0, 2, 4 and 1 for rows 1, 3, 5; the data view gets it with each colour request.
    const t_atom_long odd = row & 1;
    if (jdataview_colorbycell(dataview_) && table_) {
      juce::TableHeaderComponent &h = table_->getHeader();
      int right = 0;
      // Visible columns only, so i must also be looked up as a visible index when it is turned
      // into a column id. Each part keeps the area's top and height and takes its left edge and
      // width from the header.
      for (int i = 0; i < h.getNumColumns(true); ++i) {
        const juce::Rectangle<int> pos = h.getColumnPosition(i);
        const juce::Rectangle<int> part = area.withX(pos.getX()).withWidth(pos.getWidth());
        right = pos.getRight();
        t_jrgba c{};
        jdataview_getcellcolor(dataview_, columnName(h.getColumnIdOfIndex(i, true)), ref, odd, &c);
        g.setColour(colour(c));
        g.fillRect(part);
        insetLines(g, part, top, bottom);
      }
      // The strip to the right of the last column belongs to no cell and takes the row's colour.
      // With columns ending at 300 and an area from 0 to 400, it covers 300 to 400.
      if (right < area.getRight()) {
        const juce::Rectangle<int> rest = area.withLeft(right);
        t_jrgba c{};
        jdataview_getrowcolor(dataview_, ref, odd, &c);
        g.setColour(colour(c));
        g.fillRect(rest);
        insetLines(g, rest, top, bottom);
      }
      return;
    }
    // Every row gets the same two colours here, whatever its parity, and the gradient spans the
    // inset area from its top to its bottom.
    if (jdataview_getusegradient(dataview_)) {
      t_jrgba c1{}, c2{};
      jdataview_getrowcolor1(dataview_, &c1);
      jdataview_getrowcolor2(dataview_, &c2);
      g.setGradientFill(juce::ColourGradient(colour(c1), 0.0f, static_cast<float>(area.getY()), colour(c2), 0.0f,
                                             static_cast<float>(area.getBottom()), false));
    } else {
      t_jrgba c{};
      jdataview_getrowcolor(dataview_, ref, odd, &c);
      g.setColour(colour(c));
    }
    g.fillRect(area);
    // Drawn after the fill, which would cover the lines.
    insetLines(g, area, top, bottom);
  });
}

// The column's custom paint message decides who paints the content: customPaint when there is one,
// else the text path. An unknown column id paints nothing, not even the grid.
void DataViewComponent::paintCell(juce::Graphics &g, int row, int columnId, int width, int height, bool selected) {
  t_object *column = columnFromId(columnId);
  if (!column) return;
  jui_callback([&] {
    if (t_symbol *message = jcolumn_getcustompaint(column)) {
      customPaint(g, message, row, columnId, width, height, selected);
    } else {
      char text[512];
      t_symbol *name = jcolumn_getname(column);
      void *ref = rowRef(row);
      // Only a result of 0 means there is text to draw; for any other the content stays blank, but
      // the grid line below is still drawn.
      if (getCellText(name, ref, text, sizeof text) == 0) {
        // Black and a style of 0 are the starting values handed to the two getters by reference.
        juce::Colour c = juce::Colours::black;
        long style = 0;
        getCellTextColour(name, ref, c);
        getCellTextStyle(name, ref, style);
        drawCellText(g, c, text, getCellIndent(name, ref), width, height, style);
      }
    }
    // Last, so that the line lies over the content; it takes the cell's rightmost pixel column.
    if (dataview_ && jdataview_getdrawgrid(dataview_)) {
      g.setColour(gridColour());
      g.fillRect(width - 1, 0, 1, height);
    }
  });
}

// Wraps the toolkit's graphics in a t_jgraphics for the client's paint message and lends it to the
// patcher view for the length of that call.
void DataViewComponent::customPaint(juce::Graphics &g, t_symbol *message, int row, int columnId, int width,
                                    int height, bool selected) {
  if (!dataview_) return;
  ZoomController *zoom = getZoomController();
  // Without a zoom controller the transform is the identity.
  t_jgraphics *jg = jgraphics_create_internal(g, zoom ? zoom->getTransformForPaint() : juce::AffineTransform(),
                                              width, height);
  if (!jg) return;
  if (patcherview_) patcherview_set_jgraphics(patcherview_, jg);
  jdataview_clientpaintcell(dataview_, message, patcherview_, columnId, row, width, height, selected ? 1 : 0);
  // The view lets go of the context before it is destroyed, or it would keep a dangling pointer.
  if (patcherview_) patcherview_set_jgraphics(patcherview_, nullptr);
  jgraphics_destroy(jg);
}

void DataViewComponent::drawCellText(juce::Graphics &g, juce::Colour &c, const char *text, double x, double width,
                                     double height, long style) {
  // No room for text in a cell narrower than its margin.
  constexpr double margin = kCellTextMargin;
  if (width - margin <= 0 || height <= 0) return;
  // A copy, so that the style flags of one cell do not stay on the font the other cells use.
  juce::Font f = *font_;
  if (style != 0) f.setStyleFlags(static_cast<int>(style));
  g.setFont(f);
  g.setColour(c);
  // The final argument lets the toolkit end text that is too long with an ellipsis.
  g.drawText(yol::stringFromUTF8(text),
             juce::Rectangle<float>(static_cast<float>(x + margin), 0.0f, static_cast<float>(width - margin),
                                    static_cast<float>(height)),
             juce::Justification::centredLeft, true);
}

void DataViewComponent::doPaintCell(juce::Graphics &g, int row, int columnId, int width, int height) {
  // Takes the selected state from the table; without a table the cell counts as unselected.
  paintCell(g, row, columnId, width, height, table_ && table_->isRowSelected(row));
}

// Bands of one row height from the stored row count down, in the row colours by parity, with the
// grid lines of the visible columns continued through them.
void DataViewComponent::paintBackground(juce::Graphics &g, int x, int y, int width, int height) {
  if (!dataview_) return;
  g.reduceClipRegion(0, 0, width, height);
  // At least 1: a height of 0 would divide by zero below and keep the loop from advancing.
  const int rh = std::max(1, static_cast<int>(rowHeight_));
  const juce::Rectangle<int> clip = g.getClipBounds();
  t_jrgba c1{}, c2{};
  jdataview_getrowcolor1(dataview_, &c1);
  jdataview_getrowcolor2(dataview_, &c2);
  const bool gradient = jdataview_getusegradient(dataview_) != 0;
  // Where the stored rows end: with y at 20, 10 rows and a height of 18, this is 200. A clip from
  // 250 then gives band 10 + 50 / 18 = 12, whose top is 20 + 12 * 18 = 236.
  const int start = y + numRows_ * rh;
  // The first band that reaches into the clip.
  int band = numRows_ + std::max(0, (clip.getY() - start) / rh);
  for (int top = y + band * rh; top < clip.getBottom(); top += rh, ++band) {
    if (gradient)
      g.setGradientFill(juce::ColourGradient(colour(c1), 0.0f, static_cast<float>(top), colour(c2), 0.0f,
                                             static_cast<float>(top + rh), false));
    else
      g.setColour(colour(band & 1 ? c2 : c1));
    g.fillRect(0, top, width, rh);
  }
  if (!jdataview_getdrawgrid(dataview_) || !table_) return;
  juce::TableHeaderComponent &h = table_->getHeader();
  g.setColour(gridColour());
  for (int i = 0; i < h.getNumColumns(true); ++i) {
    const int right = x + h.getColumnPosition(i).getRight();
    // Column edges beyond the width are left out. The line sits on the same pixel as in paintCell,
    // one inside the column's right edge.
    if (right <= width) g.fillRect(right - 1, start, 1, height - start);
  }
}
