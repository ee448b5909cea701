// The base of the cell components: the hovering of the cell and its children, the separator and
// the arrows it paints, the changes it opens and closes, and the maker of each kind.
#include "view/cells/cell_components.h"

#include "view/dataview_component.h"
#include "yol/jdataview.h"
#include "yol/jui_callback.h"

DataTableComponent *makeCellComponent(DataViewComponent *owner, int kind, long options) {
  DataTableComponent *c = nullptr;
  switch (kind) {
    case JCOLUMN_COMPONENT_CHECKBOX:
      c = new CheckBoxCustomComponent(owner, options);
      break;
    case JCOLUMN_COMPONENT_LABEL:
      c = new LabelCustomComponent(owner, options);
      break;
    case JCOLUMN_COMPONENT_SLIDER:
      c = new SliderCustomComponent(owner, options);
      break;
    case JCOLUMN_COMPONENT_COLOR:
      c = new ColorCustomComponent(owner, options);
      break;
    case JCOLUMN_COMPONENT_MENU:
      c = new MenuCustomComponent(owner, options);
      break;
    default:
      return nullptr;
  }
  if (options & CELL_DISABLED) c->setEnabled(false);
  c->initialize();
  return c;
}

// ---- Hovering ---------------------------------------------------------------------------------------

void DataTableMouseListener::mouseEnter(const juce::MouseEvent &e) { component_.mouseEnter(e); }
void DataTableMouseListener::mouseExit(const juce::MouseEvent &e) { component_.mouseExit(e); }

DataTableComponent::DataTableComponent(DataViewComponent *owner, long options, int kind)
    : owner_(owner), options_(options), kind_(kind), mouseListener_(*this) {
  addMouseListener(&mouseListener_, true);
}

DataTableComponent::~DataTableComponent() {
  removeMouseListener(&mouseListener_);
  endChange();
  deleteAllChildren();
}

// The cell is entered when the pointer comes over it or any child, and left only when it is over
// neither: moving onto a child or back is no leaving. The owner hears of each cell once.
void DataTableComponent::mouseEnter(const juce::MouseEvent &e) {
  if (!owner_ || !getLocalBounds().contains(e.getEventRelativeTo(this).getPosition())) return;
  jui_callback([&] { owner_->mouseEnteredCell(row_, columnId_, e); });
}

void DataTableComponent::mouseExit(const juce::MouseEvent &e) {
  if (!owner_ || getLocalBounds().contains(e.getEventRelativeTo(this).getPosition())) return;
  jui_callback([&] { owner_->mouseExitedCell(row_, columnId_, e); });
}

void DataTableComponent::notifyClicked() {
  if (owner_) owner_->notifyCellClicked(row_, columnId_);
}

// ---- Painting ---------------------------------------------------------------------------------------

void DataTableComponent::paint(juce::Graphics &g) { drawSeparator(g); }

void DataTableComponent::drawSeparator(juce::Graphics &g) {
  g.setColour(juce::Colours::black.withAlpha(0.2f));
  g.fillRect(getWidth() - 1, 0, 1, getHeight());
}

void DataTableComponent::drawArrows(juce::Graphics &g, int inset) {
  const float x0 = static_cast<float>(getWidth() - inset);
  const float m = static_cast<float>(getHeight() / 2);
  juce::Path up, down;
  up.addTriangle(x0, m - 1, x0 + 6, m - 1, x0 + 3, m - 4);
  down.addTriangle(x0, m + 1, x0 + 6, m + 1, x0 + 3, m + 4);
  g.setColour(juce::Colour(100, 100, 100));
  g.fillPath(up);
  g.fillPath(down);
}

// ---- Changes ----------------------------------------------------------------------------------------

void DataTableComponent::beginChange() {
  if (!owner_) return;
  owner_->notifyBeginChange(row_, columnId_);
  changeColumn_ = owner_->columnName(columnId_);
  changeRow_ = owner_->rowRef(row_);
  changeReady_ = false;
}

// The end goes to the cell the change began on, also when the rows moved meanwhile.
void DataTableComponent::endChange() {
  if (changeReady_) return;
  changeReady_ = true;
  if (owner_) owner_->notifyEndChange(changeColumn_, changeRow_);
}
