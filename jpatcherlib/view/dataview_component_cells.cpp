// The data view component's services to the components that cells show: each takes a row number
// and a column id, and asks or tells the data view of that row's reference and column's name.
#include "view/dataview_component.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_sysmem.h"

t_yol_err DataViewComponent::getCellTextLength(int row, int columnId, t_atom_long *length) {
  if (length) *length = 0;
  return dataview_ ? jdataview_getcelltextlength(dataview_, columnName(columnId), rowRef(row), length) : -1;
}

t_yol_err DataViewComponent::getCellUnits(int row, int columnId, char *text, int maxlen) {
  if (text && maxlen > 0) text[0] = 0;
  return dataview_ ? jdataview_getcellunits(dataview_, columnName(columnId), rowRef(row), text, maxlen) : -1;
}

t_yol_err DataViewComponent::getCellUnitSyms(int row, int columnId, t_atom_long *argc, t_atom **argv) {
  return dataview_ ? jdataview_getcellunitsyms(dataview_, columnName(columnId), rowRef(row), argc, argv) : -1;
}

t_yol_err DataViewComponent::setCellUnits(int row, int columnId, t_symbol *units) {
  return dataview_ ? jdataview_setcellunits(dataview_, columnName(columnId), rowRef(row), units) : -1;
}

t_atom_long DataViewComponent::getCellDescription(int row, int columnId, char *text) {
  if (text) text[0] = 0;
  if (dataview_) jdataview_getcelldescription(dataview_, columnName(columnId), rowRef(row), text);
  return 0;
}

t_yol_err DataViewComponent::getCellValues(int row, int columnId, t_atom_long *argc, t_atom *argv) {
  return dataview_ ? jdataview_getcellvalue(dataview_, columnName(columnId), rowRef(row), argc, argv) : -1;
}

double DataViewComponent::getCellDoubleValue(int row, int columnId) {
  const cells::CellValues value(this, row, columnId);
  return value.empty() ? 0 : atom_getfloat(value.atoms);
}

t_atom_long DataViewComponent::getCellIntegerValue(int row, int columnId) {
  const cells::CellValues value(this, row, columnId);
  return value.empty() ? 0 : atom_getlong(value.atoms);
}

bool DataViewComponent::canEditCell(int row, int columnId) {
  return dataview_ && jdataview_getcelleditable(dataview_, columnName(columnId), rowRef(row)) > 0;
}

void DataViewComponent::setCellValues(int row, int columnId, t_atom_long argc, t_atom *argv) {
  if (dataview_) jdataview_setcellvalue(dataview_, columnName(columnId), rowRef(row), argc, argv);
}

// The text as one symbol, or parsed into atoms.
void DataViewComponent::setCellTextValue(int row, int columnId, const char *text, int assymbol) {
  if (assymbol) {
    t_atom a;
    atom_setsym(&a, gensym(text ? text : ""));
    setCellValues(row, columnId, 1, &a);
    return;
  }
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  atom_setparse(&argc, &argv, text ? text : "");
  setCellValues(row, columnId, argc, argv);
  if (argv) sysmem_freeptr(argv);
}

void DataViewComponent::setCellDoubleValue(int row, int columnId, double value) {
  t_atom a;
  atom_setfloat(&a, value);
  setCellValues(row, columnId, 1, &a);
}

void DataViewComponent::setCellIntegerValue(int row, int columnId, t_atom_long value) {
  t_atom a;
  atom_setlong(&a, value);
  setCellValues(row, columnId, 1, &a);
}

void DataViewComponent::notifyBeginChange(int row, int columnId) {
  if (dataview_) jdataview_begincellchange(dataview_, columnName(columnId), rowRef(row));
}

// Nothing once the data view said it goes ("wantfree"), or for a column id that names no column.
void DataViewComponent::notifyEndChange(int row, int columnId) {
  if (!columnFromId(columnId)) return;
  notifyEndChange(columnName(columnId), rowRef(row));
}

// A row that left the data view meanwhile is not handed to the client any more (its client may
// have freed it): the change is only closed.
void DataViewComponent::notifyEndChange(t_symbol *column, void *row) {
  if (dataviewGone_ || !dataview_ || !column) return;
  jdataview_endcellchange(dataview_, column, row && jdataview_row2id(dataview_, row) >= 0 ? row : nullptr);
}

void DataViewComponent::notifyCellClicked(int row, int columnId) {
  selectRowAlone(row);
  if (dataview_) jdataview_selected(dataview_, columnName(columnId), rowRef(row));
}

// ---- The cell being edited -----------------------------------------------------------------------------

juce::TextEditor *DataViewComponent::getCellTextEditor(int row, int columnId) {
  if (editRow_ < 0 || editColumnId_ < 0 || !getCellComponent(row, columnId)) return nullptr;
  return dynamic_cast<juce::TextEditor *>(juce::Component::getCurrentlyFocusedComponent());
}

t_atom_long DataViewComponent::cellTextSelected(char any) {
  juce::TextEditor *editor = getCellTextEditor(editRow_, editColumnId_);
  if (!editor) return 0;
  return any || !editor->getHighlightedRegion().isEmpty() ? 1 : 0;
}

void DataViewComponent::cellPaste() {
  if (juce::TextEditor *editor = getCellTextEditor(editRow_, editColumnId_)) editor->paste();
}

void DataViewComponent::cellCopy() {
  if (juce::TextEditor *editor = getCellTextEditor(editRow_, editColumnId_)) editor->copy();
}

void DataViewComponent::cellCut() {
  if (juce::TextEditor *editor = getCellTextEditor(editRow_, editColumnId_)) {
    editor->copy();
    editor->cut();
  }
}

// The edit menu's Clear: the selected text goes, without reaching the clipboard.
void DataViewComponent::cellClear() {
  if (juce::TextEditor *editor = getCellTextEditor(editRow_, editColumnId_)) editor->insertTextAtCaret({});
}

// ---- Menus, file types and icons of cells --------------------------------------------------------------

t_yol_err DataViewComponent::getCellMenu(int row, int columnId, t_atom_long *argc, t_atom *argv, char **enabled) {
  return dataview_ ? jdataview_getcellmenu(dataview_, columnName(columnId), rowRef(row), argc, argv, enabled) : -1;
}

t_yol_err DataViewComponent::getCellFileTypes(int row, int columnId, t_atom_long *count, t_atom_long **types,
                                              char *mustfree) {
  return dataview_ ? jdataview_getcellfiletypes(dataview_, columnName(columnId), rowRef(row), count, types, mustfree)
                   : 0;
}

void DataViewComponent::getCellIcon(int row, int columnId, struct _jsurface **icon) {
  if (dataview_) jdataview_getcellicon(dataview_, columnName(columnId), rowRef(row), icon);
}
