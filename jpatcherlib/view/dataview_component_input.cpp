// The data view component's input: clicks and the column's cell menu, the cell under the mouse,
// the header's mouse, keys and type-ahead, sorting and dragging rows out; and the cell services
// that cell components call.
#include <algorithm>

#include "view/dataview_component.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_obj.h"
#include "yol/ext_sysmem.h"
#include "yol/jdrag.h"
#include "yol/jgraphics_juce.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jlookandfeel.h"
#include "yol/jpatcher_zoom.h"
#include "yol/jui_clock.h"
#include "yol/juce_nativetext.h"
#include "yol/jui_callback.h"

namespace {

// The time after which typing starts a new type-ahead text.
constexpr uint32_t kTypeAheadPauseMs = 1000;

}  // namespace

// ---- Rows, columns, cells ------------------------------------------------------------------------

t_object *DataViewComponent::columnFromId(int columnId) {
  return dataview_ ? jdataview_id2column(dataview_, columnId) : nullptr;
}

t_symbol *DataViewComponent::columnName(int columnId) {
  t_object *column = columnFromId(columnId);
  return column ? jcolumn_getname(column) : nullptr;
}

void *DataViewComponent::rowRef(int row) { return dataview_ && row >= 0 ? jdataview_id2row(dataview_, row) : nullptr; }

t_atom_long DataViewComponent::getCellText(int row, int columnId, char *text, int maxlen) {
  return getCellText(columnName(columnId), rowRef(row), text, maxlen);
}

t_atom_long DataViewComponent::getCellText(t_symbol *column, void *row, char *text, int maxlen) {
  if (text && maxlen > 0) text[0] = 0;
  if (!dataview_) return -1;
  return jdataview_getcelltext(dataview_, column, row, text, maxlen);
}

void DataViewComponent::getCellTextColour(int row, int columnId, juce::Colour &c) {
  getCellTextColour(columnName(columnId), rowRef(row), c);
}

void DataViewComponent::getCellTextColour(t_symbol *column, void *row, juce::Colour &c) {
  if (!dataview_) return;
  t_jrgba rgba{0.0, 0.0, 0.0, 1.0};
  jdataview_getcelltextcolor(dataview_, column, row, &rgba);
  c = juce_color_from_jrgba(&rgba);
}

void DataViewComponent::getCellTextStyle(int row, int columnId, long &style) {
  getCellTextStyle(columnName(columnId), rowRef(row), style);
}

void DataViewComponent::getCellTextStyle(t_symbol *column, void *row, long &style) {
  if (!dataview_) return;
  t_atom_long s = 0, extra = 0;
  jdataview_getcelltextstyle(dataview_, column, row, &s, &extra);
  style = static_cast<long>(s);
}

double DataViewComponent::getCellIndent(int row, int columnId) {
  return getCellIndent(columnName(columnId), rowRef(row));
}

double DataViewComponent::getCellIndent(t_symbol *column, void *row) {
  return dataview_ ? jdataview_getcellindent(dataview_, column, row) : 0.0;
}

ZoomController *DataViewComponent::getZoomController() {
  if (!patcherview_) return nullptr;
  auto *c = static_cast<juce::Component *>(object_method(patcherview_, gensym("getcomponent")));
  auto *z = c && ZoomableComponent::isZoomable(c) ? dynamic_cast<ZoomableComponent *>(c) : nullptr;
  return z ? z->getZoomController() : nullptr;
}

// The cell component of a cell: among the children of the row's component, searched from the
// last, the one that the table marked with the column's id.
DataTableComponent *DataViewComponent::getCellComponent(int row, int columnId) {
  if (!table_) return nullptr;
  juce::Component *rowComponent = table_->getComponentForRowNumber(row);
  if (!rowComponent) return nullptr;
  for (int i = rowComponent->getNumChildComponents(); --i >= 0;) {
    juce::Component *child = rowComponent->getChildComponent(i);
    if (static_cast<int>(child->getProperties()["_tableColumnId"]) == columnId)
      return dynamic_cast<DataTableComponent *>(child);
  }
  return nullptr;
}

void DataViewComponent::setCellEnabled(int row, int columnId, int enable) {
  if (DataTableComponent *c = getCellComponent(row, columnId)) c->setEnabled(enable > 0);
}

void DataViewComponent::enableRow(int row, int enable) {
  if (!table_) return;
  juce::TableHeaderComponent &h = table_->getHeader();
  for (int i = 0; i < h.getNumColumns(true); ++i) setCellEnabled(row, h.getColumnIdOfIndex(i, true), enable);
}

void DataViewComponent::editCell(int row, int columnId) {
  DataTableComponent *c = getCellComponent(row, columnId);
  if (!c && table_) {
    table_->scrollToEnsureRowIsOnscreen(row);
    c = getCellComponent(row, columnId);
  }
  if (c) c->edit();
}

DataTableComponent *DataViewComponent::newCustomComponent(int kind, long options) {
  return makeCellComponent(this, kind, options);
}

void DataViewComponent::updateFontPanel(bool show) {
  if (dataview_) jdataview_updatefontpanelforclient(dataview_, show ? 1 : 0);
}

// The table asks from its layout too (a resize, a scroll): the client's answers come under the
// callback's abort point.
juce::Component *DataViewComponent::refreshComponentForCell(int row, int columnId, bool, juce::Component *existing) {
  juce::Component *shown = nullptr;
  jui_callback([&] { shown = cellComponent(row, columnId, existing); });
  return shown;
}

DataTableComponent *DataViewComponent::cellComponent(int row, int columnId, juce::Component *given) {
  // Owned here until it is answered: an unwinding meanwhile (in the client's answers) frees it.
  std::unique_ptr<juce::Component> existing(given);
  t_object *column = columnFromId(columnId);
  t_atom_long kind = 0, options = 0;
  if (column) {
    if (jcolumn_getrowcomponentmsg(column))
      kind = jdataview_getcellcomponent(dataview_, columnId, row, &options);
    else
      kind = jcolumn_getcomponent(column);
  }
  if (kind == 0) return nullptr;
  // The component of another row, or of another kind or options than the client asks for now, goes.
  void *ref = rowRef(row);
  std::unique_ptr<DataTableComponent> c(dynamic_cast<DataTableComponent *>(existing.get()));
  if (c) existing.release();
  if (!c || c->getRowRef() != ref || c->getKind() != kind || c->getOptions() != static_cast<long>(options)) {
    existing.reset();
    c.reset(newCustomComponent(static_cast<int>(kind), static_cast<long>(options)));
  }
  if (!c) return nullptr;
  if (juce::Component *rowComponent = table_ ? table_->getComponentForRowNumber(row) : nullptr)
    rowComponent->setMouseClickGrabsKeyboardFocus(false);
  c->setRowAndColumn(row, columnId);
  c->setRowRef(ref);
  return c.release();
}

// ---- Clicks -------------------------------------------------------------------------------------------

void DataViewComponent::cellClicked(int row, int columnId, const juce::MouseEvent &) {
  if (!dataview_) return;
  t_object *column = columnFromId(columnId);
  t_symbol *name = column ? jcolumn_getname(column) : nullptr;
  void *ref = rowRef(row);
  if (column && jcolumn_getcustommenu_setmsg(column) && !showColumnMenu(name, row, ref)) return;
  if (!jdataview_getcanselectmultiple(dataview_)) {
    selectRowAlone(row);
    if (table_) table_->grabKeyboardFocus();
  }
  jdataview_selected(dataview_, name, ref);
}

// The column's menu for one cell: the client's items (a "-" a separator), numbered from 1, at the
// mouse; a choice goes back to the client. The menu's loop runs ticks and the client: false when
// meanwhile the component went, or the data view, or the row is no longer the one clicked (the
// choice is then dropped and the click goes no further).
bool DataViewComponent::showColumnMenu(t_symbol *name, int row, void *ref) {
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  char *enabled = nullptr;
  jdataview_getcolumnmenuforcell(dataview_, name, ref, &argc, &argv, &enabled);
  juce::PopupMenu menu;
  cells::addMenuItems(menu, argc, argv, enabled, 0);
  if (argv) sysmem_freeptr(argv);
  if (enabled) sysmem_freeptr(enabled);
  bool gone = false;
  const int result = cells::showCellMenu(*this, this, menu, juce::PopupMenu::Options().withMousePosition(),
                                         yollookandfeel_get(), &gone);
  if (gone || !dataview_ || rowRef(row) != ref) return false;
  if (result != 0) jdataview_cellcolumnmenuresult(dataview_, name, ref, result);
  return true;
}

void DataViewComponent::cellDoubleClicked(int row, int columnId, const juce::MouseEvent &) {
  if (dataview_) jdataview_doubleclick(dataview_, columnName(columnId), rowRef(row));
}

void DataViewComponent::selectedRowsChanged(int lastRow) {
  if (dataview_ && lastRow >= 0) jdataview_selectedrow(dataview_, rowRef(lastRow));
}

// ---- The mouse over cells and header ------------------------------------------------------------------

// The table and the cell's component both report the mouse over a cell component: each cell is
// entered and left once.
void DataViewComponent::mouseEnteredCell(int row, int columnId, const juce::MouseEvent &) {
  if (row == hoverRow_ && columnId == hoverColumnId_) return;
  if (dataview_) jdataview_cellenter(dataview_, columnName(columnId), rowRef(row));
  hoverRow_ = row;
  hoverColumnId_ = columnId;
}

void DataViewComponent::mouseMovedInCell(int row, int columnId, const juce::MouseEvent &) {
  if (row == hoverRow_ && columnId == hoverColumnId_) return;
  hoverRow_ = row;
  hoverColumnId_ = columnId;
  if (dataview_) jdataview_cellenter(dataview_, columnName(columnId), rowRef(row));
}

void DataViewComponent::mouseExitedCell(int row, int columnId, const juce::MouseEvent &) {
  if (row != hoverRow_ || columnId != hoverColumnId_) return;
  if (dataview_) jdataview_cellexit(dataview_, columnName(columnId), rowRef(row));
  hoverRow_ = hoverColumnId_ = -1;
}

void DataViewComponent::tableHeaderMouseEnter(DataViewHeader &, int columnId, const juce::MouseEvent &) {
  if (dataview_) jdataview_columnheadermouse(dataview_, columnFromId(columnId), 0);
}

void DataViewComponent::tableHeaderMouseMove(DataViewHeader &, int columnId, const juce::MouseEvent &) {
  if (dataview_) jdataview_columnheadermouse(dataview_, columnFromId(columnId), 1);
}

void DataViewComponent::tableHeaderMouseExit(DataViewHeader &, int columnId, const juce::MouseEvent &) {
  if (dataview_) jdataview_columnheadermouse(dataview_, columnFromId(columnId), 2);
}

// ---- Keys ---------------------------------------------------------------------------------------------

void DataViewComponent::returnKeyPressed(int lastRow) {
  if (!table_ || !dataview_ || !table_->isRowSelected(lastRow)) return;
  if (t_object *column = jdataview_getreturnkeycolumn(dataview_)) {
    if (DataTableComponent *c = getCellComponent(lastRow, static_cast<int>(jcolumn_getid(column))))
      if (c->isEnabled()) c->returnKeyPressed();
    return;
  }
  // A disabled component takes no key.
  juce::TableHeaderComponent &h = table_->getHeader();
  for (int i = 0; i < h.getNumColumns(true); ++i)
    if (DataTableComponent *c = getCellComponent(lastRow, h.getColumnIdOfIndex(i, true)))
      if (c->isEnabled() && c->returnKeyPressed()) return;
}

void DataViewComponent::deleteKeyPressed(int) {
  if (dataview_ && jdataview_getenabledeletekey(dataview_)) jdataview_deleteselectedrows(dataview_);
}

// Type-ahead: each typed character extends the text the data view searches for, until a pause of
// more than a second starts a new text. The space is taken and does nothing; a key that types no
// character is left to others.
bool DataViewComponent::otherKeyPressed(const juce::KeyPress &key, int) {
  if (!dataview_) return false;
  const uint32_t now = jui_now_ms();
  if (now - lastKeyTime_ > kTypeAheadPauseMs) {
    typed_.clear();
    char empty[1] = {0};
    jdataview_keynavigate(dataview_, empty);
  }
  if (key.getKeyCode() == juce::KeyPress::spaceKey) return true;
  const juce::juce_wchar c = key.getTextCharacter();
  if (c < ' ' || c == 127) return false;
  typed_ += c;
  lastKeyTime_ = now;
  jdataview_keynavigate(dataview_, const_cast<char *>(typed_.toRawUTF8()));
  return false;
}

// ---- Sorting ------------------------------------------------------------------------------------------

// The header reports a new sort: a click on a sortable column's header sorts; the report of
// sortColumn's own change, or of a column the header made again, comes on the next pass of the
// message loop and sorts nothing (the rows are so sorted already).
void DataViewComponent::sortOrderChanged(int columnId, bool forwards) {
  const bool sorted = table_ && table_->getDataViewHeader().takeExpectedSortReport(columnId, forwards);
  if (!sorted) sortNow(columnId, forwards);
}

void DataViewComponent::sortNow(int columnId, bool forwards) {
  if (!dataview_ || columnId == 0) return;
  jdataview_sort(dataview_, columnName(columnId), forwards ? 1 : 0);
  updateContent();
}

// The header shows the sort, and the rows are sorted at once, also when the header was already so
// sorted (the toolkit reports only a change, and only on its next pass).
void DataViewComponent::sortColumn(int columnId, bool forwards) {
  if (!table_) return;
  DataViewHeader &h = table_->getDataViewHeader();
  if (h.getSortColumnId() != columnId || h.isSortedForwards() != forwards) {
    h.setSortColumnId(columnId, forwards);
    h.expectSortReport();
  }
  sortNow(columnId, forwards);
}

void DataViewComponent::resort() {
  if (table_) sortColumn(table_->getHeader().getSortColumnId(), table_->getHeader().isSortedForwards());
}

// ---- Dragging rows out --------------------------------------------------------------------------------

juce::var DataViewComponent::getDragSourceDescription(const juce::SparseSet<int> &rows) {
  if (!dataview_ || !jdataview_getdragenabled(dataview_) || rows.isEmpty()) return juce::String();
  t_object *object = jdataview_getrowobject(dataview_, rowRef(rows[0]));
  if (!object) return juce::String();
  // One drag record at a time: the last drag has ended when the next begins.
  if (drag_) object_free(reinterpret_cast<t_object *>(drag_));
  drag_ = jdrag_new();
  if (!drag_) return juce::String();
  jdrag_addsource(drag_, object, nullptr);
  return juce::String(jdrag_tostring(drag_));
}
