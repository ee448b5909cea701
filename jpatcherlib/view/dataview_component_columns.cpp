// The data view component's header: its columns from the data view's (placed before the column
// they were inserted before), their flags, visibility both ways, the right column that takes the
// remaining width, auto-sized widths and the column layout for the data view.
#include <algorithm>

#include "view/dataview_component.h"
#include "yol/jpatcher_zoom.h"
#include "yol/juce_nativetext.h"

namespace {

using Header = juce::TableHeaderComponent;

int id(t_object *column) { return static_cast<int>(jcolumn_getid(column)); }

}  // namespace

// Computes the header flags once, when addColumn builds the column's record; later changes come
// one flag at a time through the setters below.
int DataViewComponent::determineColumnFlags(t_object *column) {
  int flags = 0;
  if (jcolumn_getvisible(column)) flags |= Header::visible;
  // Equal limits, say 80 and 80, leave no width to choose, so such a column gets no resize flag.
  if (jcolumn_getmaxwidth(column) > jcolumn_getminwidth(column)) flags |= Header::resizable;
  if (jcolumn_getdraggable(column)) flags |= Header::draggable;
  if (jcolumn_gethideable(column)) flags |= Header::appearsOnColumnMenu;
  if (jcolumn_getsortable(column)) {
    flags |= Header::sortable;
    // Being initially sorted counts only for a sortable column, and the direction set here is
    // forwards.
    if (jcolumn_getinitiallysorted(column)) flags |= Header::sortedForwards;
  }
  return flags;
}

// Adds the columns in the data view's order and updates the content once at the end. Calling it
// again adds no column twice, since addColumn skips ids the header already has.
void DataViewComponent::initializeTable() {
  if (!table_ || !dataview_) return;
  const t_atom_long n = jdataview_getnumcolumns(dataview_);
  for (t_atom_long i = 0; i < n; ++i)
    if (t_object *column = jdataview_getnthcolumn(dataview_, i)) addColumn(column);
  updateContent();
}

void DataViewComponent::addColumn(t_object *column) {
  if (!table_ || !column) return;
  DataViewHeader &h = table_->getDataViewHeader();
  // The false counts hidden columns too; otherwise a hidden column would look absent and be added
  // a second time.
  if (h.getIndexOfColumnId(id(column), false) >= 0) return;
  // Stays -1 when the column names no other to stand before, when the data view doesn't find that
  // one, or when it isn't in the header yet.
  int index = -1;
  if (t_symbol *before = jcolumn_getinsertbefore(column); before && dataview_)
    if (t_object *other = jdataview_getnamedcolumn(dataview_, before)) index = h.getIndexOfColumnId(id(other), false);
  t_symbol *label = jcolumn_getlabel(column);
  DataViewHeader::ColumnRecord r;
  r.name = yol::stringFromUTF8(label ? label->s_name : "");
  r.id = id(column);
  r.propertyFlags = determineColumnFlags(column);
  r.width = static_cast<int>(jcolumn_getwidth(column));
  r.minimumWidth = static_cast<int>(jcolumn_getminwidth(column));
  r.maximumWidth = static_cast<int>(jcolumn_getmaxwidth(column));
  h.addColumnWithInfo(r, index);
}

void DataViewComponent::removeColumn(t_object *column) {
  if (table_ && column) table_->getDataViewHeader().removeColumnWithInfo(id(column));
}

void DataViewComponent::setColumnName(t_object *column, t_symbol *label) {
  if (table_ && column) table_->getHeader().setColumnName(id(column), yol::stringFromUTF8(label ? label->s_name : ""));
}

void DataViewComponent::setColumnVisible(t_object *column, bool visible) {
  if (table_ && column) table_->getHeader().setColumnVisible(id(column), visible);
}

void DataViewComponent::setColumnDraggable(t_object *column, bool on) {
  if (table_ && column) table_->getDataViewHeader().setColumnFlag(id(column), Header::draggable, on);
}

// Sets the flag as told, without comparing the width limits as determineColumnFlags does.
void DataViewComponent::setColumnResizable(t_object *column, bool on) {
  if (table_ && column) table_->getDataViewHeader().setColumnFlag(id(column), Header::resizable, on);
}

void DataViewComponent::setColumnSortable(t_object *column, bool on) {
  if (table_ && column) table_->getDataViewHeader().setColumnFlag(id(column), Header::sortable, on);
}

void DataViewComponent::setColumnHideable(t_object *column, bool on) {
  if (table_ && column) table_->getDataViewHeader().setColumnFlag(id(column), Header::appearsOnColumnMenu, on);
}

void DataViewComponent::showInvisibleColumns() {
  if (!table_ || !dataview_) return;
  const t_atom_long n = jdataview_getnumcolumns(dataview_);
  for (t_atom_long i = 0; i < n; ++i) {
    t_object *column = jdataview_getnthcolumn(dataview_, i);
    if (!column || jcolumn_getvisible(column)) continue;
    reinterpret_cast<t_jcolumn *>(column)->c_hidden = 0;  // shown without a notification
    table_->getHeader().setColumnVisible(id(column), true);
  }
}

// ---- What the header reports -------------------------------------------------------------------------

void DataViewComponent::tableColumnsChanged(juce::TableHeaderComponent *) {
  // The width can be worked out first because autoSizeRightColumn reads visibility from the
  // header, not from the data view's columns that the next call brings up to date.
  autoSizeRightColumn();
  updateColumnVisibility();
}

// A width set by autoSizeRightColumn is itself reported here. The next pass finds the same width,
// which JUCE ignores, so the reports end.
void DataViewComponent::tableColumnsResized(juce::TableHeaderComponent *) { autoSizeRightColumn(); }

void DataViewComponent::tableSortOrderChanged(juce::TableHeaderComponent *) { autoSizeRightColumn(); }

// The data view's columns follow what the header shows (the user hides and shows them from the
// header's menu), so that its other views follow too.
void DataViewComponent::updateColumnVisibility() {
  if (!table_ || !dataview_) return;
  juce::TableHeaderComponent &h = table_->getHeader();
  const t_atom_long n = jdataview_getnumcolumns(dataview_);
  for (t_atom_long i = 0; i < n; ++i) {
    t_object *column = jdataview_getnthcolumn(dataview_, i);
    // A column the header lacks is passed over: isColumnVisible is false for an unknown id, and
    // the column would be marked hidden.
    if (column && h.getIndexOfColumnId(id(column), false) >= 0)
      jcolumn_setvisible(column, h.isColumnVisible(id(column)) ? 1 : 0);
  }
}

// The last visible column takes the width the others leave, while that stays within its limits.
void DataViewComponent::autoSizeRightColumn() {
  if (!table_ || !dataview_ || !jdataview_getautosizerightcolumn(dataview_)) return;
  juce::TableHeaderComponent &h = table_->getHeader();
  const int visible = h.getNumColumns(true);
  if (visible == 0) return;
  int others = 0;
  for (int i = 0; i < visible - 1; ++i) others += h.getColumnWidth(h.getColumnIdOfIndex(i, true));
  const int lastId = h.getColumnIdOfIndex(visible - 1, true);
  t_object *last = columnFromId(lastId);
  if (!last) return;
  // With a visible row width of 400, an inset of 4 and other columns of 100 and 120, 400 - (4 + 1
  // + 220) leaves 175. The last column's own width is not counted.
  const double left = table_->getVisibleRowWidth() - (static_cast<double>(jdataview_getinset(dataview_)) + 1 + others);
  // Outside the limits the width isn't clamped: 175 with a maximum of 150 leaves the column as
  // wide as it was.
  if (left > 0 && left >= static_cast<double>(jcolumn_getminwidth(last)) &&
      left <= static_cast<double>(jcolumn_getmaxwidth(last)))
    h.setColumnWidth(lastId, static_cast<int>(left));
}

// Returns 0 for an unknown column, which JUCE takes as no new width. An auto-sized column asks for
// the text of every row, so the cost grows with the row count.
int DataViewComponent::getColumnAutoSizeWidth(int columnId) {
  t_object *column = columnFromId(columnId);
  if (!column) return 0;
  double width;
  if (jcolumn_getautosize(column)) {
    double widest = 32;
    char text[512];
    for (int row = 0, n = getNumRows(); row < n; ++row)
      if (getCellText(row, columnId, text, sizeof text) == 0)
        widest = std::max(widest, static_cast<double>(font_->getStringWidthFloat(yol::stringFromUTF8(text))));
    // The search starts at 32, so the result is at least 40 before zoom, even with no rows or only
    // failed reads.
    width = widest + 8;
  } else {
    width = static_cast<double>(jcolumn_getwidth(column));
    if (width == 0) width = 100;
  }
  // A widest text of 90.4 gives 98.4, and at zoom 1.5 that is 147.6, rounded to 148. Without a
  // zoom controller the cast below just cuts 98.4 to 98.
  if (ZoomController *zoom = getZoomController()) width = std::round(width * zoom->getZoomFactor());
  return static_cast<int>(width);
}
