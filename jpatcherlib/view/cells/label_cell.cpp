// The label cell: the cell's text in a label that edits in place, with an optional button at the
// left ("Choose..." a file or folder, "View", "Edit" in the text editor), an icon area, a unit at
// the right with the unit menu, or a menu of values.
#include <algorithm>
#include <climits>
#include <cstring>

#include "view/cells/cell_components.h"
#include "view/cells/cells_internal.h"
#include "view/dataview_component.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_locate.h"
#include "yol/ext_path.h"
#include "yol/ext_sysmem.h"
#include "yol/jdataview.h"
#include "yol/jgraphics.h"
#include "yol/jgraphics_juce.h"
#include "yol/jmodal.h"
#include "yol/jmodal_editor.h"
#include "yol/jpatcher_zoom.h"
#include "yol/juce_nativetext.h"
#include "yol/jui_callback.h"

namespace {

constexpr int kInset = 2;
constexpr int kIconWidth = 20;
constexpr int kChooseWidth = 60, kButtonWidth = 35;
// The part of the cell the label keeps beside a unit or the menu's arrows.
constexpr float kLabelPart = 0.6f;
// Longer texts than this are not read (no buffer for them): the label stays empty.
constexpr t_atom_long kMostText = 1 << 24;

int labelPart(int width) { return static_cast<int>(static_cast<float>(width) * kLabelPart); }

}  // namespace

LabelCustomComponent::LabelCustomComponent(DataViewComponent *owner, long options)
    : DataTableComponent(owner, options, JCOLUMN_COMPONENT_LABEL),
      label_(std::make_unique<BoxyLabel>(this, this)) {
  // Its text starts where the plain cells' texts do, not at the toolkit label's wider margin.
  const int margin = DataViewComponent::kCellTextMargin - kInset;
  label_->setBorderSize({1, margin, 1, margin});
  label_->setEditable(false, !has(CELL_LABEL_NOEDIT), false);
  if (owner_) label_->setFont(owner_->getGlobalFont());
  addAndMakeVisible(*label_);
  if (has(CELL_LABEL_BUTTON)) {
    const char *text = has(CELL_LABEL_CHOOSE) ? "Choose..." : has(CELL_LABEL_VIEW) ? "View" : "Edit";
    buttonWidth_ = has(CELL_LABEL_CHOOSE) ? kChooseWidth : kButtonWidth;
    button_ = std::make_unique<BoxyTextButton>(text);
    button_->addListener(this);
    addAndMakeVisible(*button_);
  }
  if (has(CELL_LABEL_INTDRAG))
    label_->setNumeric(false);
  else if (has(CELL_LABEL_FLOATDRAG))
    label_->setNumeric(true);
}

LabelCustomComponent::~LabelCustomComponent() {
  if (button_) button_->removeListener(this);
}

void LabelCustomComponent::lookAndFeelChanged() {
  if (owner_) label_->setFont(owner_->getGlobalFont());
}

void LabelCustomComponent::resized() {
  juce::Rectangle<int> r = getLocalBounds().reduced(kInset);
  if (has(CELL_LABEL_ICON)) {
    r.removeFromLeft(kIconWidth);
  } else if (button_) {
    button_->setBounds(r.removeFromLeft(buttonWidth_));
  } else if (has(CELL_LABEL_UNITS) || has(CELL_LABEL_MENU)) {
    r.setRight(std::max(r.getX(), labelPart(getWidth())));
  }
  label_->setBounds(r);
}

// The text, or with units the value without its last atom. An edit under way keeps what the user
// typed: a refresh of the table meanwhile does not overwrite it.
void LabelCustomComponent::setState() {
  if (!owner_ || label_->getCurrentTextEditor()) return;
  juce::String text;
  if (has(CELL_LABEL_UNITS)) {
    const cells::CellValues value(owner_, row_, columnId_);
    if (value.count > 1) text = cells::atomText(value.count - 1, value.atoms, 0);
  } else {
    t_atom_long length = 0;
    if (owner_->getCellTextLength(row_, columnId_, &length) != 0) length = cells::kTextRoom - 1;
    if (length > 0 && length < kMostText) {
      std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
      owner_->getCellText(row_, columnId_, buffer.data(), static_cast<int>(buffer.size()));
      buffer.back() = 0;
      text = yol::stringFromUTF8(buffer.data());
    }
  }
  label_->setText(text, juce::dontSendNotification);
}

bool LabelCustomComponent::shouldNotPaint() {
  t_object *column = owner_ ? owner_->columnFromId(columnId_) : nullptr;
  return column && jcolumn_getcustompaint(column);
}

// The client is asked while painting: under the callback's abort point.
void LabelCustomComponent::paint(juce::Graphics &g) {
  jui_callback([&] { paintCell(g); });
}

void LabelCustomComponent::paintCell(juce::Graphics &g) {
  if (!owner_) return;
  t_object *column = owner_->columnFromId(columnId_);
  if (t_symbol *message = column ? jcolumn_getcustompaint(column) : nullptr) {
    DataViewTable *table = owner_->getTable();
    owner_->customPaint(g, message, row_, columnId_, getWidth(), getHeight(), table && table->isRowSelected(row_));
    return;
  }
  juce::Colour colour = juce::Colours::black;
  long style = 0;
  owner_->getCellTextColour(row_, columnId_, colour);
  owner_->getCellTextStyle(row_, columnId_, style);
  label_->setColour(juce::Label::textColourId, colour);
  if (style != 0 && style != label_->getFont().getStyleFlags())
    label_->setFont(label_->getFont().withStyle(static_cast<int>(style)));
  if (has(CELL_LABEL_ICON)) {
    t_jsurface *icon = nullptr;
    owner_->getCellIcon(row_, columnId_, &icon);
    if (icon) {
      ZoomController *zoom = owner_->getZoomController();
      if (t_jgraphics *jg = jgraphics_create_internal(
              g, zoom ? zoom->getTransformForPaint() : juce::AffineTransform(), getWidth(), getHeight())) {
        const double w = static_cast<double>(jgraphics_image_surface_get_width(icon));
        const double h = static_cast<double>(jgraphics_image_surface_get_height(icon));
        jgraphics_image_surface_draw(jg, icon, t_rect{0, 0, w, h}, t_rect{1, 1, w, h});
        jgraphics_destroy(jg);
      }
    }
  }
  if (has(CELL_LABEL_UNITS)) {
    const cells::CellValues value(owner_, row_, columnId_);
    const int x = labelPart(getWidth());
    if (!value.empty() && getWidth() - x - 10 > 0) {
      g.setColour(colour);
      g.setFont(owner_->getGlobalFont());
      g.drawText(cells::atomText(1, &value.atoms[value.count - 1], 0), x, 0, getWidth() - x - 10, getHeight(),
                 juce::Justification::centredLeft, true);
    }
    drawArrows(g, 10);
  } else if (has(CELL_LABEL_MENU)) {
    drawArrows(g, 10);
  }
  drawSeparator(g);
}

// ---- Editing ------------------------------------------------------------------------------------------

bool LabelCustomComponent::returnKeyPressed() {
  if (label_->isBeingEdited()) return false;
  label_->startEditing();
  return true;
}

void LabelCustomComponent::edit() { label_->startEditing(); }

void LabelCustomComponent::labelTextChanged(juce::Label *) {
  if (!owner_) return;
  const juce::String text = label_->getText();
  const SafePointer<LabelCustomComponent> self(this);
  jui_callback([&] {
    beginChange();
    if (has(CELL_LABEL_UNITS)) {
      const cells::CellValues current(owner_, row_, columnId_);
      t_atom_long argc = 0;
      t_atom *argv = nullptr;
      atom_setparse(&argc, &argv, text.toRawUTF8());
      if (argc > 0 && argv) {
        std::vector<t_atom> value(argv, argv + argc);
        if (!current.empty()) value.push_back(current.atoms[current.count - 1]);
        owner_->setCellValues(row_, columnId_, static_cast<t_atom_long>(value.size()), value.data());
      }
      if (argv) sysmem_freeptr(argv);
    } else {
      owner_->setCellTextValue(row_, columnId_, text.toRawUTF8(), has(CELL_LABEL_SYMBOL) ? 1 : 0);
    }
    if (self) endChange();
  });
}

// ---- The unit menu and the cell's menu ------------------------------------------------------------------

void LabelCustomComponent::mouseDown(const juce::MouseEvent &) {
  if (has(CELL_LABEL_UNITS) || has(CELL_LABEL_MENU)) jui_callback([&] { showItemMenu(); });
}

void LabelCustomComponent::showItemMenu() {
  const SafePointer<LabelCustomComponent> self(this);
  notifyClicked();
  if (!self || !owner_) return;
  std::vector<t_atom> items;
  if (has(CELL_LABEL_UNITS)) {
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    owner_->getCellUnitSyms(row_, columnId_, &argc, &argv);
    if (argv && argc > 0) items.assign(argv, argv + argc);
    if (argv) sysmem_freeptr(argv);
  } else {
    cells::CellMenu menu;
    if (menu.fetch(owner_, row_, columnId_)) items.assign(menu.items(), menu.items() + menu.size());
  }
  if (items.empty()) return;
  // Every item enabled: the label's menus leave the client's enable flags aside.
  juce::PopupMenu menu;
  cells::addMenuItems(menu, static_cast<t_atom_long>(items.size()), items.data(), nullptr, 0);
  const int x = labelPart(getWidth());
  const juce::Rectangle<int> below = localAreaToGlobal(juce::Rectangle<int>(x, 0, getWidth() - x, getHeight()));
  bool gone = false;
  const int choice =
      cells::showCellMenu(*this, owner_, menu, juce::PopupMenu::Options().withTargetScreenArea(below),
                          cells::cellMenuLookAndFeel(), &gone);
  if (gone || choice < 1 || choice > static_cast<int>(items.size())) return;
  const cells::CellValues current(owner_, row_, columnId_);
  std::vector<t_atom> value(current.atoms, current.atoms + current.count);
  beginChange();
  if (value.empty())
    value.push_back(items[static_cast<size_t>(choice - 1)]);
  else
    value.back() = items[static_cast<size_t>(choice - 1)];
  owner_->setCellValues(row_, columnId_, static_cast<t_atom_long>(value.size()), value.data());
  if (!self) return;
  endChange();
  setState();
  repaint();
}

// ---- Buttons ------------------------------------------------------------------------------------------

void LabelCustomComponent::buttonClicked(juce::Button *) {
  if (!owner_) return;
  jui_callback([&] {
    if (has(CELL_LABEL_CHOOSE))
      chooseFile();
    else if (has(CELL_LABEL_VIEW))
      return;
    else if (has(CELL_LABEL_EDITOR))
      editText();
  });
}

// A folder when the client's only type is 'fold', else a file of its types: a file that the search
// path finds by its name, in the folder it was chosen from, is stored by that name, any other by
// its full name.
void LabelCustomComponent::chooseFile() {
  t_atom_long count = 0;
  t_atom_long *types = nullptr;
  char mustfree = 0;
  owner_->getCellFileTypes(row_, columnId_, &count, &types, &mustfree);
  std::vector<t_fourcc> list;
  if (types && count > 0) list.assign(types, types + std::min<t_atom_long>(count, SHRT_MAX));
  if (types && mustfree) sysmem_freeptr(types);
  juce::String chosen;
  char full[YOL_PATH_CHARS] = {0};
  const SafePointer<LabelCustomComponent> self(this);
  if (list.size() == 1 && list[0] == YOL_FOURCC('f', 'o', 'l', 'd')) {
    short path = 0;
    if (getfolder(&path) == 0 && path_topathname(path, "", full) == 0) chosen = yol::stringFromUTF8(full);
  } else {
    char name[YOL_PATH_CHARS] = {0};
    short path = 0;
    t_fourcc type = 0;
    if (open_dialog(name, &path, &type, list.data(), static_cast<short>(list.size())) == 0) {
      char located[YOL_PATH_CHARS];
      std::strcpy(located, name);
      short found = 0;
      t_fourcc foundType = 0;
      if (locatefile_extended(located, &found, &foundType, nullptr, 0) == 0 && found == path &&
          std::strcmp(located, name) == 0)
        chosen = yol::stringFromUTF8(name);
      else if (path_topathname(path, name, full) == 0)
        chosen = yol::stringFromUTF8(full);
    }
  }
  if (self && chosen.isNotEmpty()) setTextAndSend(chosen);
}

// The text editor window over the data view, headed by the cell's description.
void LabelCustomComponent::editText() {
  char description[cells::kTextRoom];
  owner_->getCellDescription(row_, columnId_, description);
  description[sizeof description - 1] = 0;
  ModalEditorWindow window(owner_, label_->getText(), yol::stringFromUTF8(description), false);
  const SafePointer<LabelCustomComponent> self(this);
  const int result = jmodal_run(window);
  if (!self || result != 1) return;
  juce::String text;
  window.getEditorText(text);
  setTextAndSend(text);
}

// The text goes to the client also when it is the one shown already.
void LabelCustomComponent::setTextAndSend(const juce::String &text) {
  label_->setText(text, juce::dontSendNotification);
  labelTextChanged(label_.get());
}
