// The table component of a data view: one DataViewComponent shows one data view (yol/jdataview.h)
// inside one patcher view, in the place of the box that owns the data view. It owns a toolkit table
// and is that table's model; every question the table asks becomes a data-view call, which asks the
// data view's client by message. The data view tells it of every change by a notification name
// (handleNotification).
//
// The toolkit's table lacks a few things the component relies on, added here by subclassing:
// DataViewTable (cell enter, move and exit through a mouse listener over the rows, the background
// below the rows, ignoring every key, passing on the keys the list box leaves) and DataViewHeader
// (mouse enter, move and exit over a column's header, a record of each column by id with its
// flags and width limits). A sort the data view asks for sorts at once, also when the header was
// already so sorted (sortColumn).
//
//   DataViewComponent *c = new DataViewComponent(dv);  // made by jdataview_patchervis
//   c->patchervis(view);                              // builds its table
//   c->handleNotification(dv, gensym("update"), nullptr);
#ifndef YOL_JPATCHER_VIEW_DATAVIEW_COMPONENT_H
#define YOL_JPATCHER_VIEW_DATAVIEW_COMPONENT_H

// The toolkit first: the kernel's headers rename `error` inside the program.
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <utility>
#include <memory>
#include <optional>

#include "yol/ext_dictionary.h"
#include "yol/ext_symbol.h"
#include "yol/jdataview.h"
#include "yol/jpatcherlib_ui.h"
#include "view/cells/cell_components.h"

class DataViewComponent;
class ZoomController;

// ---- The header ---------------------------------------------------------------------------------

class DataViewHeader : public juce::TableHeaderComponent {
 public:
  // What the header keeps of one column (the toolkit's own record is private to it).
  struct ColumnRecord {
    juce::String name;
    int id = 0;
    int propertyFlags = 0;  // without the visible and sort bits, which the toolkit keeps
    int width = 0, minimumWidth = 0, maximumWidth = 0;
  };
  // Told when the mouse enters, moves over or leaves the header (the column id under it, 0 none).
  struct MouseListener {
    virtual ~MouseListener() = default;
    virtual void tableHeaderMouseEnter(DataViewHeader &header, int columnId, const juce::MouseEvent &e) = 0;
    virtual void tableHeaderMouseMove(DataViewHeader &header, int columnId, const juce::MouseEvent &e) = 0;
    virtual void tableHeaderMouseExit(DataViewHeader &header, int columnId, const juce::MouseEvent &e) = 0;
  };

  // The table whose columns auto-size from the column menu.
  explicit DataViewHeader(juce::TableListBox &owner);

  void setMouseListener(MouseListener *listener) { mouseListener_ = listener; }

  // A column at the index among all columns (-1: at the end), with its record; its flags are the
  // toolkit's property flags. An id already there or 0 adds nothing.
  void addColumnWithInfo(const ColumnRecord &info, int insertIndex);
  void removeColumnWithInfo(int columnId);
  // The record of a column by id (name and width as the header shows them now), null when absent.
  const ColumnRecord *getInfoForId(int columnId);
  // The record's flags with the visible and sort bits as the header has them now; 0 when absent.
  int getColumnFlags(int columnId) const;
  // Sets or clears a property flag (resizable, draggable, on the column menu, sortable); the
  // toolkit's column is made again in its place, its width, visibility and sort kept.
  void setColumnFlag(int columnId, int flag, bool on);
  // New width limits; the column is resizable while the maximum is above the minimum.
  void setColumnMinMax(int columnId, int minimumWidth, int maximumWidth);
  void addMenuItems(juce::PopupMenu &menu, int columnIdClicked) override;
  void reactToMenuItem(int menuReturnId, int columnIdClicked) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  // The header's next report of its sort is old news when it is the sort it has now: the rows are
  // so sorted already (the table sorted them itself, or the header made a column again, which the
  // toolkit reports as a new sort).
  void expectSortReport() { expectedSort_ = {getSortColumnId(), isSortedForwards()}; }
  // Whether a report is that old news; it is looked at once.
  bool takeExpectedSortReport(int columnId, bool forwards) {
    const bool expected = expectedSort_ && *expectedSort_ == std::make_pair(columnId, forwards);
    expectedSort_.reset();
    return expected;
  }

 private:
  void rebuildColumn(int columnId);

  juce::TableListBox &owner_;
  std::map<int, ColumnRecord> info_;
  MouseListener *mouseListener_ = nullptr;
  int mouseColumn_ = 0;
  std::optional<std::pair<int, bool>> expectedSort_;
};

// ---- The table ------------------------------------------------------------------------------------

class DataViewTable : public juce::TableListBox {
 public:
  // What the table asks of its model beyond the toolkit's table model.
  struct Extras {
    virtual ~Extras() = default;
    virtual void mouseEnteredCell(int row, int columnId, const juce::MouseEvent &e) = 0;
    virtual void mouseMovedInCell(int row, int columnId, const juce::MouseEvent &e) = 0;
    virtual void mouseExitedCell(int row, int columnId, const juce::MouseEvent &e) = 0;
    // Paints the list's background: the rows' origin at (x, y), the list's size.
    virtual void paintBackground(juce::Graphics &g, int x, int y, int width, int height) = 0;
    // Nonzero: the list box handles no key at all.
    virtual int ignoreAllKeyPresses() = 0;
    // A key the list box did not use; true when it was used.
    virtual bool otherKeyPressed(const juce::KeyPress &key, int lastRowSelected) = 0;
  };

  DataViewTable(juce::TableListBoxModel *tableModel, Extras *extras);
  ~DataViewTable() override;

  DataViewHeader &getDataViewHeader() { return *header_; }

  bool keyPressed(const juce::KeyPress &key) override;
  void paint(juce::Graphics &g) override;

  // The cell under a point of the table: the row (-1 none) and column id (0 none).
  void cellAt(juce::Point<int> p, int &row, int &columnId);

 private:
  struct CellMouse;
  Extras *extras_;
  DataViewHeader *header_;  // owned by the table
  std::unique_ptr<CellMouse> cellMouse_;
};

// ---- The component ------------------------------------------------------------------------------------

class DataViewComponent : public juce::Component,
                          public juce::TableListBoxModel,
                          public juce::ComponentListener,
                          public juce::TableHeaderComponent::Listener,
                          public DataViewTable::Extras,
                          public DataViewHeader::MouseListener,
                          public yol::DataViewComponentBase {
 public:
  explicit DataViewComponent(t_object *dataview);
  ~DataViewComponent() override;

  // ---- What the data view calls
  void patchervis(t_object *patcherview) override;
  void patcherinvis(t_object *patcherview) override;
  t_object *getPatcherView() override { return patcherview_; }
  void *getToolkitComponent() override { return static_cast<juce::Component *>(this); }
  void deferredInitHack() override;
  void handleNotification(t_object *dataview, t_symbol *name, void *data) override;
  // The data view is freed: the component forgets it and asks nothing of it any more.
  void dataviewFreed() override { dataview_ = nullptr; }
  t_object *getDataView() const { return dataview_; }
  DataViewTable *getTable() const { return table_; }

  t_atom_long getColumnIdOfIndex(int index, t_atom_long onlyvisible) override;
  void **getSelection() override;
  t_atom_long selectedRowCount() override;
  void selectAll() override;
  void deselect() override;
  void selectRowAlone(t_atom_long rownum) override;
  void scrollCellIntoView(t_atom_long rownum, t_atom_long colid) override;
  t_atom_long getSortColumn() override;
  t_yol_err getScrollValues(bool vertical, double *min, double *max, double *start, double *size) override;
  void setScrollValues(bool vertical, double start, double size) override;
  t_yol_err setScrollVisible(t_atom_long vertical, t_atom_long horizontal) override;
  void appendColumnInfo(struct _dictionary *d) override;
  void enableCellTextMenu(bool) override {}
  // The edit cell's text editor: 0 when none is open; 1 when any is set; else whether it holds
  // selected text.
  t_atom_long cellTextSelected(char any) override;
  void cellPaste() override;
  void cellCopy() override;
  void cellCut() override;
  void cellClear() override;
  juce::ScrollBar *getHorizScrollBar();
  juce::ScrollBar *getVertScrollBar();

  // ---- The table's model
  int getNumRows() override;
  void paintRowBackground(juce::Graphics &g, int row, int width, int height, bool selected) override;
  void paintCell(juce::Graphics &g, int row, int columnId, int width, int height, bool selected) override;
  juce::Component *refreshComponentForCell(int row, int columnId, bool selected,
                                           juce::Component *existing) override;
  void cellClicked(int row, int columnId, const juce::MouseEvent &e) override;
  void cellDoubleClicked(int row, int columnId, const juce::MouseEvent &e) override;
  void sortOrderChanged(int columnId, bool forwards) override;
  int getColumnAutoSizeWidth(int columnId) override;
  void selectedRowsChanged(int lastRow) override;
  void deleteKeyPressed(int lastRow) override;
  void returnKeyPressed(int lastRow) override;
  juce::var getDragSourceDescription(const juce::SparseSet<int> &rows) override;

  // ---- The additions of the table and header
  void mouseEnteredCell(int row, int columnId, const juce::MouseEvent &e) override;
  void mouseMovedInCell(int row, int columnId, const juce::MouseEvent &e) override;
  void mouseExitedCell(int row, int columnId, const juce::MouseEvent &e) override;
  void paintBackground(juce::Graphics &g, int x, int y, int width, int height) override;
  int ignoreAllKeyPresses() override { return ignoreKeys_; }
  bool otherKeyPressed(const juce::KeyPress &key, int lastRow) override;
  void tableHeaderMouseEnter(DataViewHeader &header, int columnId, const juce::MouseEvent &e) override;
  void tableHeaderMouseMove(DataViewHeader &header, int columnId, const juce::MouseEvent &e) override;
  void tableHeaderMouseExit(DataViewHeader &header, int columnId, const juce::MouseEvent &e) override;

  // ---- Header listener, container listener, component
  void tableColumnsChanged(juce::TableHeaderComponent *header) override;
  void tableColumnsResized(juce::TableHeaderComponent *header) override;
  void tableSortOrderChanged(juce::TableHeaderComponent *header) override;
  void componentMovedOrResized(juce::Component &component, bool wasMoved, bool wasResized) override;
  void componentBeingDeleted(juce::Component &component) override;
  void lookAndFeelChanged() override;
  void resized() override;
  void grabKeyboardFocus();

  // ---- Table operations
  void sortColumn(int columnId, bool forwards);
  void resort();
  void autoSizeRightColumn();
  void updateColumnVisibility();
  // Refresh: the right column's fit, then the table's content.
  void updateContent();
  void showInvisibleColumns();
  void setNumRows(int rows);
  void initializeTable();
  void addColumn(t_object *column);
  void removeColumn(t_object *column);
  void setColumnName(t_object *column, t_symbol *label);
  void setColumnVisible(t_object *column, bool visible);
  void setColumnDraggable(t_object *column, bool on);
  void setColumnResizable(t_object *column, bool on);
  void setColumnSortable(t_object *column, bool on);
  void setColumnHideable(t_object *column, bool on);
  // The header's property flags of a data view column.
  static int determineColumnFlags(t_object *column);

  // ---- Services to cell components
  t_object *columnFromId(int columnId);
  t_symbol *columnName(int columnId);
  void *rowRef(int row);
  t_atom_long getCellText(int row, int columnId, char *text, int maxlen);
  // The same by the column's name and the row's reference, looked up once for a whole cell.
  t_atom_long getCellText(t_symbol *column, void *row, char *text, int maxlen);
  t_yol_err getCellTextLength(int row, int columnId, t_atom_long *length);
  t_yol_err getCellUnits(int row, int columnId, char *text, int maxlen);
  t_yol_err getCellUnitSyms(int row, int columnId, t_atom_long *argc, t_atom **argv);
  t_yol_err setCellUnits(int row, int columnId, t_symbol *units);
  t_atom_long getCellDescription(int row, int columnId, char *text);
  t_yol_err getCellValues(int row, int columnId, t_atom_long *argc, t_atom *argv);
  // The first value atom as a float or a long; 0 when the client gives none.
  double getCellDoubleValue(int row, int columnId);
  t_atom_long getCellIntegerValue(int row, int columnId);
  bool canEditCell(int row, int columnId);
  t_yol_err getCellMenu(int row, int columnId, t_atom_long *argc, t_atom *argv, char **enabled);
  t_yol_err getCellFileTypes(int row, int columnId, t_atom_long *count, t_atom_long **types, char *mustfree);
  void getCellIcon(int row, int columnId, struct _jsurface **icon);
  void setCellValues(int row, int columnId, t_atom_long argc, t_atom *argv);
  void setCellTextValue(int row, int columnId, const char *text, int assymbol);
  void setCellDoubleValue(int row, int columnId, double value);
  void setCellIntegerValue(int row, int columnId, t_atom_long value);
  void notifyBeginChange(int row, int columnId);
  void notifyEndChange(int row, int columnId);
  // The same by the column's name and the row's reference (a change that began on that row).
  void notifyEndChange(t_symbol *column, void *row);
  // Selects the row alone (scrolled into sight), then tells the client the cell was selected.
  void notifyCellClicked(int row, int columnId);
  void getCellTextColour(int row, int columnId, juce::Colour &colour);
  void getCellTextColour(t_symbol *column, void *row, juce::Colour &colour);
  void getCellTextStyle(int row, int columnId, long &style);
  void getCellTextStyle(t_symbol *column, void *row, long &style);
  double getCellIndent(int row, int columnId);
  double getCellIndent(t_symbol *column, void *row);
  // A cell's text starts this far right of its indent; the label cells keep their texts there too.
  static constexpr int kCellTextMargin = 4;
  void drawCellText(juce::Graphics &g, juce::Colour &colour, const char *text, double x, double width,
                    double height, long style);
  void doPaintCell(juce::Graphics &g, int row, int columnId, int width, int height);
  void customPaint(juce::Graphics &g, t_symbol *message, int row, int columnId, int width, int height,
                   bool selected);
  const juce::Font &getGlobalFont() const { return *font_; }
  ZoomController *getZoomController();
  DataTableComponent *getCellComponent(int row, int columnId);
  void setCellEnabled(int row, int columnId, int enable);
  void enableRow(int row, int enable);
  void editCell(int row, int columnId);
  void setMenuToCleanUp(juce::PopupMenu *menu) { menu_ = menu; }
  // The cell that the cell commands act on, while its label edits it.
  void setEditCell(int row, int columnId) {
    editRow_ = row;
    editColumnId_ = columnId;
  }
  void clearEditCell() { setEditCell(-1, -1); }
  // The text editor with the keyboard focus while the cell is the edit cell and shows a component.
  juce::TextEditor *getCellTextEditor(int row, int columnId);
  // A cell component of the kind (view/cells/cell_components.h), null for kinds without one.
  DataTableComponent *newCustomComponent(int kind, long options);
  void updateFontPanel(bool show);

  // What the type-ahead search has collected (for tests of the search).
  const juce::String &getTypedText() const { return typed_; }

 private:
  // The component for a cell (refreshComponentForCell): existing kept, replaced or deleted.
  DataTableComponent *cellComponent(int row, int columnId, juce::Component *existing);
  void rebuildFont();
  void refreshAndRepaint();
  bool tableNotification(t_symbol *name, void *data);
  bool showColumnMenu(t_symbol *name, int row, void *ref);
  void sortNow(int columnId, bool forwards);
  // The size the data view gives for the container's size (jdataview_containersize).
  void fitToContainer();

  t_object *dataview_;
  t_object *patcherview_ = nullptr;
  DataViewTable *table_ = nullptr;  // a child, deleted with the component
  int numRows_ = 0;
  std::unique_ptr<juce::Font> font_;
  char dataviewGone_ = 0;
  int editColumnId_ = -1, editRow_ = -1;
  double rowHeight_ = 18;
  double fontSize_ = 14;
  t_symbol *fontName_;
  juce::PopupMenu *menu_ = nullptr;
  juce::Component *container_ = nullptr;
  int hoverRow_ = -1, hoverColumnId_ = -1;
  uint32_t lastKeyTime_ = 0;
  juce::String typed_;
  int ignoreKeys_ = 0;
  int plainFont_ = 1;
  struct _jdrag *drag_ = nullptr;  // the last drag's record
};

#endif
