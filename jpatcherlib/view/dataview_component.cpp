// The data view component: construction, showing in a patcher view, following the container, the
// notifications of the data view and what the data view asks of its first view. Painting is in
// dataview_component_paint.cpp, input and the header's columns in dataview_component_input.cpp
// and dataview_component_columns.cpp, the toolkit table and header in
// dataview_component_table.cpp.
#include "view/dataview_component.h"

#include <algorithm>
#include <vector>

#include "yol/ext_linklist.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/jgraphics_juce.h"
#include "yol/ext_preferences.h"
#include "yol/ext_sysmem.h"
#include "yol/jlookandfeel.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/juce_nativetext.h"
#include "yol/jui_callback.h"

namespace {

// Interned symbols: gensym gives one pointer for one spelling, so a notification name is compared
// by pointer and not by its text.
struct Syms {
  t_symbol *update = gensym("update");
  t_symbol *insetchanged = gensym("insetchanged");
  t_symbol *numrowschanged = gensym("numrowschanged");
  t_symbol *cellschanged = gensym("cellschanged");
  t_symbol *rowcolorchanged = gensym("rowcolorchanged");
  t_symbol *columnadded = gensym("columnadded");
  t_symbol *columnadded_hidden = gensym("columnadded_hidden");
  t_symbol *columndeleted = gensym("columndeleted");
  t_symbol *columnnamechanged = gensym("columnnamechanged");
  t_symbol *rowheightchanged = gensym("rowheightchanged");
  t_symbol *columnwidthchanged = gensym("columnwidthchanged");
  t_symbol *columnminmaxchanged = gensym("columnminmaxchanged");
  t_symbol *hideablechanged = gensym("hideablechanged");
  t_symbol *sortablechanged = gensym("sortablechanged");
  t_symbol *draggablechanged = gensym("draggablechanged");
  t_symbol *visibilitychanged = gensym("visibilitychanged");
  t_symbol *fontnamechanged = gensym("fontnamechanged");
  t_symbol *fontsizechanged = gensym("fontsizechanged");
  t_symbol *canselectchanged = gensym("canselectchanged");
  t_symbol *showrow = gensym("showrow");
  t_symbol *selectcell = gensym("selectcell");
  t_symbol *sortcolumn = gensym("sortcolumn");
  t_symbol *resort = gensym("resort");
  t_symbol *rowenabled = gensym("rowenabled");
  t_symbol *cellenabled = gensym("cellenabled");
  t_symbol *editcell = gensym("editcell");
  t_symbol *keyfocuschanged = gensym("keyfocuschanged");
  t_symbol *borderchanged = gensym("borderchanged");
  t_symbol *wantfree = gensym("wantfree");
  t_symbol *showallcolumns = gensym("showallcolumns");
  t_symbol *usecharheight = gensym("usecharheight");
  t_symbol *autoheightchanged = gensym("autoheightchanged");
  t_symbol *cancopychanged = gensym("cancopychanged");
  t_symbol *canpastechanged = gensym("canpastechanged");
  t_symbol *patchercomponent = gensym("patchercomponent");
};
// The symbols are made at the first call and kept, so no gensym runs during static initialisation.
const Syms &syms() {
  static const Syms s;
  return s;
}

// Never null: without the preference it gives the empty symbol, which rebuildFont takes as the
// sign to use the look and feel's own family.
t_symbol *systemFontName() {
  t_symbol *s = preferences_getsym("system_fontname");
  return s ? s : gensym("");
}

// A new null-ended block of row references, in the order the rows are given.
template <class Rows>
void **rowBlock(t_object *dv, const Rows &rows, size_t count) {
  // One zeroed slot more than the rows need, so the block ends in null even when each row gives a
  // reference: 3 rows take 4 pointers.
  auto **block = static_cast<void **>(sysmem_newptrclear(static_cast<t_ptr_size>((count + 1) * sizeof(void *))));
  if (!block) return nullptr;
  // n moves on only for a row that has a reference. A gap would read as the end of the block; with
  // 3 rows of which the second has none, the block holds two references and then two nulls.
  size_t n = 0;
  for (int row : rows)
    if (void *ref = jdataview_id2row(dv, row)) block[n++] = ref;
  return block;
}

// Makes the component alone; its table comes with patchervis.
t_jdataview_component *dataviewcomponent_make(t_object *dv) { return new DataViewComponent(dv); }

}  // namespace

YOL_BEGIN_C

void dataviewcomponent_install(void) { jdataview_setcomponentmaker(dataviewcomponent_make); }

YOL_END_C

// ---- Construction and showing ---------------------------------------------------------------------

DataViewComponent::DataViewComponent(t_object *dataview) : dataview_(dataview), fontName_(systemFontName()) {
  // Setting the look and feel can already call lookAndFeelChanged, which builds a font only for a
  // data view that uses the system font. The rebuildFont after it runs in every case, because
  // getGlobalFont dereferences font_ without a check.
  setLookAndFeel(&yollookandfeel_get());
  rebuildFont();
}

// The view may delete the component without the box's "freepatcherview" (a box class without it,
// or a second component for the same box): the data view must not tell it of changes any more.
DataViewComponent::~DataViewComponent() {
  // dataview_ is null once dataviewFreed has been called, and then there is no list to leave. The
  // cast matters: with several base classes, the address of the DataViewComponentBase part can
  // differ from this, and the list is searched by address.
  if (dataview_)
    if (t_linklist *shown = reinterpret_cast<t_jdataview *>(dataview_)->d_components)
      linklist_chuckobject(shown, static_cast<yol::DataViewComponentBase *>(this));
  // Must come before the table is deleted, since it takes this component off the table's header
  // and the container.
  patcherinvis(patcherview_);
  // Deleted here and not left to the base class, because the table holds this object as its model
  // and its extras and must go while both are whole.
  delete table_;
  table_ = nullptr;
  if (drag_) object_free(reinterpret_cast<t_object *>(drag_));
  // This can call lookAndFeelChanged once more, which uses the data view and the font but not the
  // table that is gone by now.
  setLookAndFeel(nullptr);
}

// Builds font_ from fontName_, fontSize_ and plainFont_, so a caller sets those first. It changes
// nothing on screen by itself; the notifications that change the font call updateContent
// afterwards.
void DataViewComponent::rebuildFont() {
  // The system font's family for a data view without a font name of its own.
  const juce::String family = fontName_ && fontName_->s_name[0] ? yol::stringFromUTF8(fontName_->s_name)
                                                                 : yollookandfeel_systemfontfamily();
  const float size = static_cast<float>(fontSize_);
  font_ = std::make_unique<juce::Font>(plainFont_ ? juce::Font(family, size, juce::Font::plain)
                                                  : yol::makeFont(family, false, false, size));
}

// Can run again after patcherinvis: the table is then kept, and only its settings and listeners
// are put back.
void DataViewComponent::patchervis(t_object *patcherview) {
  patcherview_ = patcherview;
  fontName_ = systemFontName();
  rebuildFont();
  if (!table_) {
    table_ = new DataViewTable(this, this);
    addAndMakeVisible(table_);
  }
  table_->setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
  // A click in the table does not take the keyboard focus by itself; grabKeyboardFocus below hands
  // it over on request.
  table_->setMouseClickGrabsKeyboardFocus(false);
  // The height is cut to a whole number and held at 1 or more: 18.7 gives 18, and 0.5 would give 0
  // but becomes 1.
  table_->setRowHeight(std::max(1, static_cast<int>(rowHeight_)));
  if (dataview_) table_->setHeaderHeight(static_cast<int>(jdataview_getcolumnheaderheight(dataview_)));
  // Both listeners are taken off again in patcherinvis; keep the two places in step.
  table_->getHeader().addListener(this);
  table_->getDataViewHeader().setMouseListener(this);
  const bool autosizeright = dataview_ && jdataview_getautosizerightcolumn(dataview_);
  // A right column that takes up the spare room makes the table fit its width, so the horizontal
  // bar is turned off for it.
  table_->getViewport()->setScrollBarsShown(true, !autosizeright);
  if (dataview_) table_->setOutlineThickness(static_cast<int>(jdataview_getborderthickness(dataview_)));
  // Called by hand: the component may have had its size before the table existed, when resized
  // returned at once, and the toolkit does not call it again for an unchanged size.
  resized();
}

// Finds the component of the patcher view and follows its size. It may be called repeatedly: the
// listener leaves the old container before the new one is stored. If the view gives no component,
// pc stays null and nothing is followed.
void DataViewComponent::deferredInitHack() {
  if (!patcherview_) return;
  PatcherComponent *pc = nullptr;
  object_method(patcherview_, syms().patchercomponent, &pc);
  if (container_) container_->removeComponentListener(this);
  container_ = pc;
  if (!container_) return;
  container_->addComponentListener(this);
  fitToContainer();
}

void DataViewComponent::fitToContainer() {
  if (!container_ || !dataview_) return;
  // The current size goes in as the starting value, and the component is resized only when the
  // data view answers nonzero. A size that really changes leads to resized, which lays out the
  // table.
  double w = getWidth(), h = getHeight();
  if (jdataview_containersize(dataview_, container_->getWidth(), container_->getHeight(), &w, &h))
    setSize(static_cast<int>(w), static_cast<int>(h));
}

// A container that only moved is ignored. The right column is fitted separately because
// fitToContainer may leave the size as it was, and then resized does not run.
void DataViewComponent::componentMovedOrResized(juce::Component &component, bool, bool wasResized) {
  if (&component != container_ || !wasResized) return;
  jui_callback([&] {
    fitToContainer();
    autoSizeRightColumn();
  });
}

// Without this, patcherinvis or deferredInitHack would later remove the listener from a component
// that no longer exists.
void DataViewComponent::componentBeingDeleted(juce::Component &component) {
  if (&component == container_) container_ = nullptr;
}

void DataViewComponent::resized() {
  if (!table_) return;
  // The inset is taken off all four sides: with an inset of 1, a component of 200 by 100 gives a
  // table of 198 by 98.
  const int inset = dataview_ ? static_cast<int>(jdataview_getinset(dataview_)) : 1;
  table_->setBounds(getLocalBounds().reduced(inset));
  // A wider or narrower table: the right column takes the new room.
  autoSizeRightColumn();
}

// Undoes the listening that patchervis and deferredInitHack set up, but keeps the table, so that
// the view can be shown again. The argument is not used; the destructor calls this too.
void DataViewComponent::patcherinvis(t_object *) {
  if (container_) container_->removeComponentListener(this);
  container_ = nullptr;
  if (table_) {
    table_->getHeader().removeListener(this);
    table_->getDataViewHeader().setMouseListener(nullptr);
  }
  // menu_ is set while a menu of this component is being shown. Leaving the modal state with 0
  // ends it as a menu in which nothing was chosen.
  if (menu_)
    if (juce::Component *modal = juce::Component::getCurrentlyModalComponent()) modal->exitModalState(0);
}

void DataViewComponent::lookAndFeelChanged() {
  fontName_ = systemFontName();
  if (dataview_ && jdataview_getusesystemfont(dataview_)) rebuildFont();
}

// Hides the toolkit's method of the same name, which is not virtual: a call through a
// juce::Component pointer does not come here. The qualified call inside is needed, as a plain one
// would call itself.
void DataViewComponent::grabKeyboardFocus() {
  if (!table_ || (dataview_ && jdataview_getoverridefocus(dataview_)))
    juce::Component::grabKeyboardFocus();
  else
    table_->grabKeyboardFocus();
}

// ---- Refreshing -----------------------------------------------------------------------------------

void DataViewComponent::updateContent() {
  if (!table_) return;
  // The right column is fitted first, so that the table refreshes its cells at their final width.
  autoSizeRightColumn();
  table_->updateContent();
}

// The repaint is for changes that leave the rows and columns as they are, such as a new row
// colour, where the painted cells must still be drawn again.
void DataViewComponent::refreshAndRepaint() {
  updateContent();
  if (table_) table_->repaint();
}

void DataViewComponent::setNumRows(int rows) {
  // The stored number does not decide how many rows appear: the table asks getNumRows, which reads
  // the count from the data view each time.
  numRows_ = rows;
  updateContent();
}

// Gives 0 once the data view is freed, so the table asks for no row of it.
int DataViewComponent::getNumRows() { return dataview_ ? static_cast<int>(jdataview_getnumrows(dataview_)) : 0; }

// ---- Notifications ----------------------------------------------------------------------------------

void DataViewComponent::handleNotification(t_object *, t_symbol *name, void *data) {
  const Syms &s = syms();
  // What needs no table.
  if (name == s.wantfree) {
    // Only a flag: dataview_ stays set until dataviewFreed clears it.
    dataviewGone_ = 1;
    return;
  }
  if (name == s.usecharheight) {
    // No font is made here; the next rebuildFont sees the flag.
    plainFont_ = 0;
    return;
  }
  // Known names that need no action here; without this line they would be posted as unknown.
  if (name == s.autoheightchanged || name == s.cancopychanged || name == s.canpastechanged) return;
  if (name == s.fontnamechanged || name == s.fontsizechanged) {
    if (dataview_) {
      if (name == s.fontnamechanged)
        fontName_ = jdataview_getfontname(dataview_);
      else
        fontSize_ = jdataview_getfontsize(dataview_);
    }
    rebuildFont();
    updateContent();
    return;
  }
  if (name == s.rowheightchanged) {
    // Kept even while there is no table, so that patchervis can give the height to the table it
    // makes.
    if (dataview_) rowHeight_ = static_cast<double>(jdataview_getheight(dataview_));
    if (table_) table_->setRowHeight(std::max(1, static_cast<int>(rowHeight_)));
    updateContent();
    return;
  }
  if (!tableNotification(name, data))
    object_post(nullptr, "DataViewComponent::handleNotification: unknown notification [%s]",
                name ? name->s_name : "");
}

// The notifications that act on the table: nothing while there is no table (or no data view any
// more). False for a name that is none of them.
bool DataViewComponent::tableNotification(t_symbol *name, void *data) {
  const Syms &s = syms();
  // What data points to depends on the name: a column, a row reference or a cell record. This
  // pointer may be used only in the column branches.
  auto *column = static_cast<t_object *>(data);
  const bool ready = table_ && dataview_;
  // A lambda, so that the id is asked for only after a branch has checked that the column is not
  // null.
  const auto columnId = [column] { return static_cast<int>(jcolumn_getid(column)); };
  if (name == s.update) {
    if (ready) initializeTable();
  } else if (name == s.insetchanged) {
    if (!ready) return true;
    resized();
    updateContent();
  } else if (name == s.numrowschanged || name == s.cellschanged || name == s.rowcolorchanged) {
    if (ready) refreshAndRepaint();
  } else if (name == s.columnadded || name == s.columnadded_hidden) {
    if (!ready || !column) return true;
    addColumn(column);
    // A column added hidden changes nothing in sight, so the refresh is left out.
    if (name == s.columnadded) updateContent();
  } else if (name == s.columndeleted) {
    if (!ready || !column) return true;
    removeColumn(column);
    updateContent();
  } else if (name == s.columnnamechanged) {
    if (!ready || !column) return true;
    setColumnName(column, jcolumn_getlabel(column));
    updateContent();
  } else if (name == s.columnwidthchanged) {
    if (!ready || !column) return true;
    table_->getHeader().setColumnWidth(columnId(), static_cast<int>(jcolumn_getwidth(column)));
    // The toolkit's header reports a new width later, from an asynchronous update. Telling the
    // table directly lays out the cells of the rows at once, before the refresh.
    table_->tableColumnsResized(&table_->getHeader());
    updateContent();
  } else if (name == s.columnminmaxchanged) {
    if (ready && column)
      table_->getDataViewHeader().setColumnMinMax(columnId(), static_cast<int>(jcolumn_getminwidth(column)),
                                                  static_cast<int>(jcolumn_getmaxwidth(column)));
  } else if (name == s.hideablechanged) {
    if (ready && column) setColumnHideable(column, jcolumn_gethideable(column) != 0);
  } else if (name == s.sortablechanged) {
    if (ready && column) setColumnSortable(column, jcolumn_getsortable(column) != 0);
  } else if (name == s.draggablechanged) {
    if (ready && column) setColumnDraggable(column, jcolumn_getdraggable(column) != 0);
  } else if (name == s.visibilitychanged) {
    if (!ready || !column) return true;
    setColumnVisible(column, jcolumn_getvisible(column) != 0);
    updateContent();
  } else if (name == s.canselectchanged) {
    if (ready) table_->setMultipleSelectionEnabled(jdataview_getcanselectmultiple(dataview_) != 0);
  } else if (name == s.showrow) {
    // data is the client's row reference, not a number, and must be turned into a row first. The
    // -1 for a table that is not ready shares the path of a row that is not found.
    const t_atom_long row = ready ? jdataview_row2id(dataview_, data) : -1;
    if (row >= 0) table_->scrollToEnsureRowIsOnscreen(static_cast<int>(row));
  } else if (name == s.selectcell) {
    // Only the row of the cell counts; selectRowAlone checks its range.
    if (ready && data) selectRowAlone(static_cast<t_celldesc *>(data)->row);
  } else if (name == s.sortcolumn) {
    if (!ready || !column) return true;
    // A direction of 1 sorts forwards, any other value backwards.
    sortColumn(columnId(), reinterpret_cast<t_jcolumn *>(column)->c_sortdirection == 1);  // and refreshes
  } else if (name == s.resort) {
    if (!ready) return true;
    // A sort refreshes the table; without a sort column only the refresh is left to do.
    if (table_->getHeader().getSortColumnId() != 0)
      resort();
    else
      updateContent();
  } else if (name == s.rowenabled) {
    if (auto *e = static_cast<t_privatecelldesc *>(data); ready && e)
      enableRow(static_cast<int>(e->row), static_cast<int>(e->enabled));
  } else if (name == s.cellenabled) {
    if (auto *e = static_cast<t_privatecelldesc *>(data); ready && e)
      setCellEnabled(static_cast<int>(e->row), static_cast<int>(e->col), static_cast<int>(e->enabled));
  } else if (name == s.editcell) {
    if (auto *cell = static_cast<t_celldesc *>(data); ready && cell)
      editCell(static_cast<int>(cell->row), static_cast<int>(cell->col));
  } else if (name == s.keyfocuschanged) {
    if (!ready) return true;
    const bool focusable = jdataview_getkeyfocusable(dataview_) != 0;
    // Two switches that go together: the table refuses the focus, and ignoreKeys_, which it reads
    // through ignoreAllKeyPresses, stops the list box from handling keys.
    table_->setWantsKeyboardFocus(focusable);
    ignoreKeys_ = focusable ? 0 : 1;
  } else if (name == s.borderchanged) {
    if (!ready) return true;
    table_->setOutlineThickness(static_cast<int>(jdataview_getborderthickness(dataview_)));
    // The colour is set only when the data view has one to give; otherwise the outline keeps the
    // colour it had.
    t_jrgba c{};
    if (jdataview_getbordercolor(dataview_, &c))
      table_->setColour(juce::ListBox::outlineColourId, juce_color_from_jrgba(&c));
  } else if (name == s.showallcolumns) {
    if (ready) showInvisibleColumns();
  } else {
    return false;
  }
  return true;
}

// ---- The first view's answers -------------------------------------------------------------------------

t_atom_long DataViewComponent::getColumnIdOfIndex(int index, t_atom_long onlyvisible) {
  return table_ ? table_->getHeader().getColumnIdOfIndex(index, onlyvisible != 0) : 0;
}

// The block is new memory of which the component keeps no pointer, so it belongs to the caller. An
// empty selection gives null, not an empty block.
void **DataViewComponent::getSelection() {
  if (!table_ || !dataview_) return nullptr;
  const juce::SparseSet<int> selected = table_->getSelectedRows();
  if (selected.isEmpty()) return nullptr;
  std::vector<int> rows;
  // size() counts the rows and not the ranges, and the index runs over them in rising order: a
  // selection of 2 to 3 and 7 gives 2, 3, 7.
  for (int i = 0; i < selected.size(); ++i) rows.push_back(selected[i]);
  return rowBlock(dataview_, rows, rows.size());
}

t_atom_long DataViewComponent::selectedRowCount() { return table_ ? table_->getNumSelectedRows() : 0; }

void DataViewComponent::selectAll() {
  // The check keeps an empty table from asking for the range 0 to -1.
  if (table_ && getNumRows() > 0) table_->selectRangeOfRows(0, getNumRows() - 1);
}

void DataViewComponent::deselect() {
  if (table_) table_->deselectAllRows();
}

void DataViewComponent::selectRowAlone(t_atom_long rownum) {
  if (!table_ || rownum < 0 || rownum >= getNumRows()) return;
  // The false lets the table scroll to the row, the true drops the rest of the selection.
  table_->selectRow(static_cast<int>(rownum), false, true);
}

void DataViewComponent::scrollCellIntoView(t_atom_long rownum, t_atom_long colid) {
  if (!table_) return;
  // Row and column are checked apart, so one that does not exist, such as -1, leaves the other to
  // scroll alone. A hidden column counts as missing, because the index is asked among the visible
  // ones.
  if (rownum >= 0 && rownum < getNumRows()) table_->scrollToEnsureRowIsOnscreen(static_cast<int>(rownum));
  if (table_->getHeader().getIndexOfColumnId(static_cast<int>(colid), true) >= 0)
    table_->scrollToEnsureColumnIsOnscreen(static_cast<int>(colid));
}

// 0 means no sort column; the resort notification relies on the same value.
t_atom_long DataViewComponent::getSortColumn() { return table_ ? table_->getHeader().getSortColumnId() : 0; }

juce::ScrollBar *DataViewComponent::getHorizScrollBar() {
  return table_ && table_->getViewport() ? &table_->getViewport()->getHorizontalScrollBar() : nullptr;
}

juce::ScrollBar *DataViewComponent::getVertScrollBar() {
  return table_ && table_->getViewport() ? &table_->getViewport()->getVerticalScrollBar() : nullptr;
}

// Each result pointer may be null when the caller does not want that value. Without a bar the
// result is -1 and nothing is written.
t_yol_err DataViewComponent::getScrollValues(bool vertical, double *min, double *max, double *start, double *size) {
  juce::ScrollBar *bar = vertical ? getVertScrollBar() : getHorizScrollBar();
  if (!bar) return -1;
  const juce::Range<double> limits = bar->getRangeLimit();
  if (min) *min = limits.getStart();
  if (max) *max = limits.getEnd();
  if (start) *start = bar->getCurrentRangeStart();
  if (size) *size = bar->getCurrentRangeSize();
  return 0;
}

void DataViewComponent::setScrollValues(bool vertical, double start, double size) {
  // The toolkit keeps the range within the limits of the bar, so a start beyond the end stops at
  // the end.
  if (juce::ScrollBar *bar = vertical ? getVertScrollBar() : getHorizScrollBar()) bar->setCurrentRange(start, size);
}

t_yol_err DataViewComponent::setScrollVisible(t_atom_long vertical, t_atom_long horizontal) {
  if (!table_ || !table_->getViewport()) return -1;
  // Replaces the choice made in patchervis, which sets the bars anew when the view is shown again.
  table_->getViewport()->setScrollBarsShown(vertical != 0, horizontal != 0);
  return 0;
}

// Adds one entry for each header column that the data view still knows: the column's name with its
// width in the header's present order.
void DataViewComponent::appendColumnInfo(struct _dictionary *d) {
  if (!table_ || !d) return;
  juce::TableHeaderComponent &h = table_->getHeader();
  for (int i = 0; i < h.getNumColumns(false); ++i) {
    const int id = h.getColumnIdOfIndex(i, false);
    t_object *column = columnFromId(id);
    if (!column) continue;
    // getColumnPosition takes an index among the visible columns, while i counts the hidden ones
    // too. With A shown, B hidden and C shown, C has i = 2 but shown = 1; B gets -1 and is written
    // with width 0.
    const int shown = h.getIndexOfColumnId(id, true);
    const t_atom_long width = shown >= 0 ? h.getColumnPosition(shown).getWidth() : 0;
    dictionary_appendlong(d, jcolumn_getname(column), width);
  }
}
