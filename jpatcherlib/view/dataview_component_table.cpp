// The toolkit table and header of the data view component, with what the component needs beyond
// the toolkit's own: the cell under the mouse, the background below the rows, key filtering and
// passing, header mouse callbacks, a record of each column and a sort that announces itself.
#include "view/dataview_component.h"

#include "yol/jui_callback.h"

// ---- The header ---------------------------------------------------------------------------------

namespace {

// The toolkit's own table header offers these two items in its column menu.
constexpr int kAutoSizeColumnItem = 0xf836743, kAutoSizeAllItem = 0xf836744;
constexpr int kSortBits = juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards;

}  // namespace

DataViewHeader::DataViewHeader(juce::TableListBox &owner) : owner_(owner) {}

void DataViewHeader::addColumnWithInfo(const ColumnRecord &info, int insertIndex) {
  if (info.id == 0 || getIndexOfColumnId(info.id, false) >= 0) return;
  ColumnRecord r = info;
  r.width = std::max(1, r.width);
  r.maximumWidth = std::max(r.maximumWidth, r.minimumWidth);
  const int propertyBits = r.propertyFlags;
  r.propertyFlags &= ~(visible | kSortBits);
  info_[r.id] = r;
  addColumn(r.name, r.id, r.width, r.minimumWidth, r.maximumWidth, propertyBits, insertIndex);
}

void DataViewHeader::removeColumnWithInfo(int columnId) {
  info_.erase(columnId);
  removeColumn(columnId);
}

const DataViewHeader::ColumnRecord *DataViewHeader::getInfoForId(int columnId) {
  auto it = info_.find(columnId);
  if (it == info_.end() || getIndexOfColumnId(columnId, false) < 0) return nullptr;
  it->second.width = getColumnWidth(columnId);
  it->second.name = getColumnName(columnId);
  return &it->second;
}

int DataViewHeader::getColumnFlags(int columnId) const {
  auto it = info_.find(columnId);
  if (it == info_.end() || getIndexOfColumnId(columnId, false) < 0) return 0;
  int propertyBits = it->second.propertyFlags;
  if (isColumnVisible(columnId)) propertyBits |= visible;
  if (getSortColumnId() == columnId) propertyBits |= isSortedForwards() ? sortedForwards : sortedBackwards;
  return propertyBits;
}

void DataViewHeader::setColumnFlag(int columnId, int flag, bool on) {
  auto it = info_.find(columnId);
  if (it == info_.end()) return;
  const int propertyBits = on ? (it->second.propertyFlags | flag) : (it->second.propertyFlags & ~flag);
  if (propertyBits == it->second.propertyFlags) return;
  it->second.propertyFlags = propertyBits;
  rebuildColumn(columnId);
}

void DataViewHeader::setColumnMinMax(int columnId, int minimumWidth, int maximumWidth) {
  auto it = info_.find(columnId);
  if (it == info_.end()) return;
  it->second.minimumWidth = minimumWidth;
  it->second.maximumWidth = std::max(maximumWidth, minimumWidth);
  // As when the column was added: resizable only with room between the limits.
  if (it->second.maximumWidth > it->second.minimumWidth)
    it->second.propertyFlags |= resizable;
  else
    it->second.propertyFlags &= ~resizable;
  rebuildColumn(columnId);
}

// The toolkit's header keeps flags and width limits from the column's creation on: the column is
// made again at its index, with the width it has now (within the new limits), its visibility and
// its sort. The toolkit reports the removal as a new sort, which is none.
void DataViewHeader::rebuildColumn(int columnId) {
  const int index = getIndexOfColumnId(columnId, false);
  if (index < 0) return;
  const ColumnRecord &r = info_[columnId];
  const int propertyBits = r.propertyFlags | (getColumnFlags(columnId) & (visible | kSortBits));
  const int width = juce::jlimit(r.minimumWidth, r.maximumWidth, std::max(1, getColumnWidth(columnId)));
  const juce::String name = getColumnName(columnId);
  removeColumn(columnId);
  addColumn(name, columnId, std::max(1, width), r.minimumWidth, r.maximumWidth, propertyBits, index);
  expectSortReport();
}

void DataViewHeader::addMenuItems(juce::PopupMenu &menu, int columnIdClicked) {
  if (owner_.isAutoSizeMenuOptionShown()) {
    menu.addItem(kAutoSizeColumnItem, TRANS("Auto-size this column"), columnIdClicked != 0);
    menu.addItem(kAutoSizeAllItem, TRANS("Auto-size all columns"), getNumColumns(true) > 0);
    menu.addSeparator();
  }
  juce::TableHeaderComponent::addMenuItems(menu, columnIdClicked);
}

void DataViewHeader::reactToMenuItem(int menuReturnId, int columnIdClicked) {
  if (menuReturnId == kAutoSizeColumnItem)
    owner_.autoSizeColumn(columnIdClicked);
  else if (menuReturnId == kAutoSizeAllItem)
    owner_.autoSizeAllColumns();
  else
    juce::TableHeaderComponent::reactToMenuItem(menuReturnId, columnIdClicked);
}

void DataViewHeader::mouseEnter(const juce::MouseEvent &e) {
  juce::TableHeaderComponent::mouseEnter(e);
  mouseColumn_ = getColumnIdAtX(e.x);
  if (mouseListener_) jui_callback([&] { mouseListener_->tableHeaderMouseEnter(*this, mouseColumn_, e); });
}

void DataViewHeader::mouseMove(const juce::MouseEvent &e) {
  juce::TableHeaderComponent::mouseMove(e);
  mouseColumn_ = getColumnIdAtX(e.x);
  if (mouseListener_) jui_callback([&] { mouseListener_->tableHeaderMouseMove(*this, mouseColumn_, e); });
}

void DataViewHeader::mouseExit(const juce::MouseEvent &e) {
  juce::TableHeaderComponent::mouseExit(e);
  const int column = mouseColumn_;
  mouseColumn_ = 0;
  if (mouseListener_) jui_callback([&] { mouseListener_->tableHeaderMouseExit(*this, column, e); });
}

// ---- The table ------------------------------------------------------------------------------------

// Follows the mouse over the rows and every cell component in them: entering a cell, moving from
// cell to cell and leaving the cells.
struct DataViewTable::CellMouse : public juce::MouseListener {
  explicit CellMouse(DataViewTable &t) : table(t) {}

  void follow(const juce::MouseEvent &e, bool leaving) {
    const juce::Point<int> p = e.getEventRelativeTo(&table).getPosition();
    int row = -1, columnId = 0;
    if (!leaving || table.getLocalBounds().contains(p)) table.cellAt(p, row, columnId);
    const bool over = row >= 0 && columnId != 0;
    jui_callback([&] {
      if (over && !inside)
        table.extras_->mouseEnteredCell(row, columnId, e);
      else if (over)
        table.extras_->mouseMovedInCell(row, columnId, e);
      else if (inside)
        table.extras_->mouseExitedCell(lastRow, lastColumn, e);
    });
    inside = over;
    lastRow = row;
    lastColumn = columnId;
  }
  void mouseEnter(const juce::MouseEvent &e) override { follow(e, false); }
  void mouseMove(const juce::MouseEvent &e) override { follow(e, false); }
  void mouseExit(const juce::MouseEvent &e) override { follow(e, true); }

  DataViewTable &table;
  bool inside = false;
  int lastRow = -1, lastColumn = 0;
};

DataViewTable::DataViewTable(juce::TableListBoxModel *tableModel, Extras *extras)
    : juce::TableListBox({}, tableModel), extras_(extras), cellMouse_(std::make_unique<CellMouse>(*this)) {
  auto made = std::make_unique<DataViewHeader>(*this);
  header_ = made.get();
  setHeader(std::move(made));
  // The list's own background would cover the one the model paints (paint): none.
  setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
  addMouseListener(cellMouse_.get(), true);
}

DataViewTable::~DataViewTable() { removeMouseListener(cellMouse_.get()); }

// Only points over the rows: the toolkit's row lookup answers row 0 for points in the header too.
void DataViewTable::cellAt(juce::Point<int> p, int &row, int &columnId) {
  juce::Viewport *v = getViewport();
  row = v && v->getBounds().contains(p) ? getRowContainingPosition(p.x, p.y) : -1;
  columnId = row >= 0 ? header_->getColumnIdAtX(header_->getLocalPoint(this, p).x) : 0;
}

bool DataViewTable::keyPressed(const juce::KeyPress &key) {
  if (extras_->ignoreAllKeyPresses()) return false;
  bool used = false;
  jui_callback([&] { used = juce::TableListBox::keyPressed(key) || extras_->otherKeyPressed(key, getLastRowSelected()); });
  return used;
}

// The background: the rows' origin is where row 0 of the list begins, scrolled.
void DataViewTable::paint(juce::Graphics &g) {
  juce::Viewport *v = getViewport();
  const int x = v ? v->getX() - v->getViewPositionX() : 0;
  const int y = v ? v->getY() - v->getViewPositionY() : getHeaderHeight();
  jui_callback([&] { extras_->paintBackground(g, x, y, getWidth(), getHeight()); });
}
