// The components a data view cell can show instead of its text: a check box, a label (edited in
// place, dragged as a number, with a button, an icon, units or a menu), a slider, a colour swatch
// and a pop-up menu. The data view component (view/dataview_component.h) makes one for each shown
// cell whose column, or whose client row by row, asks for a kind:
//
//   DataTableComponent *c = makeCellComponent(owner, JCOLUMN_COMPONENT_LABEL, options);
//   c->setRowAndColumn(row, columnId);  // reads the cell's value (setState)
//   c->setRowRef(ref);
//
// A cell component keeps no data of its own: it reads the cell's value or text from the client
// through its owner each time, and reports every change as the column's begin-change message, the
// column's value message with the new atoms and the column's end-change message.
//
// Options (the row-component answer's second output; the same bit means different things per kind):
//   label:  0x1 edits go as one symbol, 0x4 an icon area, 0x8 a button at the left ("Choose..."
//           with 0x10, "View" with 0x20, else "Edit", which opens the text editor with 0x40),
//           0x80 the value's last atom is a unit with a unit menu, 0x100 / 0x200 dragging changes
//           the value as a float / an integer, 0x400 no editing by double click, 0x800 a click
//           opens the cell's menu;
//   slider: 0x1 no text box, 0x2 range 0 to 1;
//   menu:   0x1 the value is the chosen item's index, 0x2 a font menu, 0x4 a command menu (no
//           current value), 0x8 a click selects the row first, 0x10 font menu: "Show Fonts"
//           disabled, 0x20 font menu: a "Clear" item;
//   every kind: 0x1000 the component is made disabled.
// Main thread only.
#ifndef YOL_JPATCHER_VIEW_CELLS_CELL_COMPONENTS_H
#define YOL_JPATCHER_VIEW_CELLS_CELL_COMPONENTS_H

// The toolkit first: the kernel's headers rename `error` inside the program.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "view/cells/cells_internal.h"
#include "yol/ext_mess.h"

class DataViewComponent;
class DataTableComponent;
class ColourSelectorWithSwatches;

// Option bits of the cell components.
enum : long {
  CELL_LABEL_SYMBOL = 0x1,
  CELL_LABEL_ICON = 0x4,
  CELL_LABEL_BUTTON = 0x8,
  CELL_LABEL_CHOOSE = 0x10,
  CELL_LABEL_VIEW = 0x20,
  CELL_LABEL_EDITOR = 0x40,
  CELL_LABEL_UNITS = 0x80,
  CELL_LABEL_FLOATDRAG = 0x100,
  CELL_LABEL_INTDRAG = 0x200,
  CELL_LABEL_NOEDIT = 0x400,
  CELL_LABEL_MENU = 0x800,
  CELL_SLIDER_NOTEXT = 0x1,
  CELL_SLIDER_UNIT = 0x2,
  CELL_MENU_INDEX = 0x1,
  CELL_MENU_FONT = 0x2,
  CELL_MENU_COMMAND = 0x4,
  CELL_MENU_SELECTS = 0x8,
  CELL_MENU_NOSHOWFONTS = 0x10,
  CELL_MENU_CLEAR = 0x20,
  CELL_DISABLED = 0x1000
};

// A new cell component of the kind (1 check box, 2 label, 3 slider, 4 colour, 5 menu) with the
// options, disabled with 0x1000; null for any other kind.
DataTableComponent *makeCellComponent(DataViewComponent *owner, int kind, long options);

// ---- The base --------------------------------------------------------------------------------------

// Passes the mouse entering and leaving the component or any of its children to the component, so
// that hovering a child counts as hovering the cell.
class DataTableMouseListener : public juce::MouseListener {
 public:
  explicit DataTableMouseListener(DataTableComponent &component) : component_(component) {}
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;

 private:
  DataTableComponent &component_;
};

class DataTableComponent : public juce::Component {
 public:
  DataTableComponent(DataViewComponent *owner, long options, int kind);
  // Closes a change still open (a drag, an open colour picker) and deletes the children.
  ~DataTableComponent() override;

  virtual void initialize() {}
  // Reads the cell's value into the component.
  virtual void setState() = 0;
  // Tells the owner that the cell was clicked: the row is selected and the client told.
  virtual void notifyClicked();
  // Return on the cell's row: true when the component used it.
  virtual bool returnKeyPressed() { return false; }
  virtual void setRowRef(void *row) { rowRef_ = row; }
  virtual void *getRowRef() const { return rowRef_; }
  // The data view asks for the cell to be edited.
  virtual void edit() {}
  // True when the column's client paints the cell: the component's parts paint nothing then.
  virtual bool shouldNotPaint() { return false; }

  // Hovering the cell (or a child) is hovering the cell for the owner.
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  // The separator at the right edge.
  void paint(juce::Graphics &g) override;
  void resized() override {}

  void setRowAndColumn(int row, int columnId) {
    row_ = row;
    columnId_ = columnId;
    setState();
  }
  int getRow() const { return row_; }
  int getColumnId() const { return columnId_; }
  int getKind() const { return kind_; }
  void setOptions(long options) { options_ = options; }
  long getOptions() const { return options_; }
  DataViewComponent *getOwner() const { return owner_; }
  // No change is open.
  void resetChange() { changeReady_ = true; }
  bool isChangeReady() const { return changeReady_; }

  // Two small grey triangles, up and down, inset from the right edge.
  void drawArrows(juce::Graphics &g, int inset);
  // A vertical line of black at alpha 0.2 at the right edge.
  void drawSeparator(juce::Graphics &g);

 // The column's begin-change message; the change stays open until endChange, which sends the
  // end-change message to the row the change began on.
  void beginChange();
  void endChange();

 protected:
  bool has(long bit) const { return (options_ & bit) != 0; }

  DataViewComponent *owner_;
  int row_ = -1;
  int columnId_ = 0;
  void *rowRef_ = nullptr;
  bool changeReady_ = true;
  long options_;

 private:
  int kind_;
  t_symbol *changeColumn_ = nullptr;
  void *changeRow_ = nullptr;
  DataTableMouseListener mouseListener_;
};

// ---- Toolkit parts ----------------------------------------------------------------------------------

// A text button in bold "Arial" of the smaller of 15 and 0.6 times its height.
class BoxyTextButton : public juce::TextButton {
 public:
  explicit BoxyTextButton(const juce::String &buttonText) : juce::TextButton(buttonText, {}) {}
  juce::Font getBoxyFont() const;
  void paintButton(juce::Graphics &g, bool over, bool down) override;
};

// The label of a label cell: double click edits it (when the data view lets the cell be edited),
// a drag up or down changes a numeric cell's value, and a click outside while editing drops the
// edit.
class BoxyLabel : public juce::Label {
 public:
  BoxyLabel(DataTableComponent *cell, juce::Label::Listener *listener);
  ~BoxyLabel() override;

  // Dragging changes the value, as a float (0.01 a pixel) or an integer (1 a pixel).
  void setNumeric(bool isFloat) {
    floatDrag_ = isFloat;
    draggable_ = true;
  }
  bool isDraggable() const { return draggable_; }
  bool isDragging() const { return dragging_; }
  // Edits when the data view lets the cell be edited.
  void startEditing();

  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;
  void inputAttemptWhenModal() override;
  void paint(juce::Graphics &g) override;

  // The drag's steps by the pointer's screen position (the mouse events call them).
  void beginDrag(juce::Point<int> screen);
  void dragTo(juce::Point<int> screen);
  void endDrag();

 protected:
  juce::TextEditor *createEditorComponent() override;
  void editorShown(juce::TextEditor *editor) override;
  void editorAboutToBeHidden(juce::TextEditor *editor) override;

 private:
  DataTableComponent *cell_;
  juce::Label::Listener *listener_;
  bool draggable_ = false;
  bool floatDrag_ = false;
  bool dragging_ = false;
  int lastY_ = 0;
  t_atom_long intValue_ = 0;
  double floatValue_ = 0;
  juce::MouseCursor savedCursor_;
  juce::Point<int> dragStart_;
  juce::Rectangle<int> dragArea_;  // the monitor of the mouse-down point, less 10 on each side
};

// ---- The kinds ------------------------------------------------------------------------------------------

class CheckBoxCustomComponent : public DataTableComponent, public juce::Button::Listener {
 public:
  CheckBoxCustomComponent(DataViewComponent *owner, long options);
  ~CheckBoxCustomComponent() override;
  void setState() override;
  bool returnKeyPressed() override;
  void resized() override;
  void buttonClicked(juce::Button *) override;
  juce::ToggleButton &getToggle() { return *toggle_; }

 private:
  std::unique_ptr<juce::ToggleButton> toggle_;
  t_atom_long lastValue_ = 0;
};

class LabelCustomComponent : public DataTableComponent, public juce::Label::Listener, public juce::Button::Listener {
 public:
  LabelCustomComponent(DataViewComponent *owner, long options);
  ~LabelCustomComponent() override;
  void setState() override;
  bool returnKeyPressed() override;
  void edit() override;
  bool shouldNotPaint() override;
  void paint(juce::Graphics &g) override;
  void resized() override;
  void lookAndFeelChanged() override;
  void mouseDown(const juce::MouseEvent &e) override;
  void labelTextChanged(juce::Label *label) override;
  void buttonClicked(juce::Button *button) override;

  BoxyLabel &getLabel() { return *label_; }
  BoxyTextButton *getButton() { return button_.get(); }

 private:
  void paintCell(juce::Graphics &g);
  void showItemMenu();
  void chooseFile();
  void editText();
  void setTextAndSend(const juce::String &text);

  std::unique_ptr<BoxyLabel> label_;
  std::unique_ptr<BoxyTextButton> button_;
  int buttonWidth_ = 0;
};

class SliderCustomComponent : public DataTableComponent, public juce::Slider::Listener {
 public:
  SliderCustomComponent(DataViewComponent *owner, long options);
  ~SliderCustomComponent() override;
  void setState() override;
  void resized() override;
  void sliderValueChanged(juce::Slider *slider) override;
  juce::Slider &getSlider() { return *slider_; }

 private:
  std::unique_ptr<juce::Slider> slider_;
};

class ColorCustomComponent : public DataTableComponent, public juce::ChangeListener {
 public:
  ColorCustomComponent(DataViewComponent *owner, long options);
  ~ColorCustomComponent() override;
  void setState() override;
  bool returnKeyPressed() override;
  void paint(juce::Graphics &g) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void changeListenerCallback(juce::ChangeBroadcaster *source) override;
  // Opens the colour picker on the cell's colour, modally at the cell; nothing while the picker of
  // any colour cell is open.
  void openPicker();
  // Whether a colour cell's picker is open (one for the whole program).
  static bool isPickerOpen();
  juce::Colour getColour() const { return colour_; }

 private:
  juce::Colour colour_{juce::Colours::transparentBlack};
  ColourSelectorWithSwatches *picker_ = nullptr;  // while open
};

class MenuCustomComponent : public DataTableComponent {
 public:
  MenuCustomComponent(DataViewComponent *owner, long options);
  void setState() override;
  bool returnKeyPressed() override;
  void paint(juce::Graphics &g) override;
  void mouseDown(const juce::MouseEvent &e) override;
  // Shows the menu at the cell and applies the choice.
  void openMenu();
  // The font menu for the current font (null or the empty symbol: none).
  void populateFontMenu(juce::PopupMenu &menu, t_symbol *current);
  // What a choice of the font menu does.
  void fontMenuChoice(int choice, t_symbol *current);
  t_atom_long getCurrentIndex() const { return index_; }

 private:
  void paintCell(juce::Graphics &g);

  t_atom_long index_ = 0;
  cells::CellMenu menu_;  // the client's items, read into one room for every paint
  std::vector<t_symbol *> recent_;     // as the font menu lists them
  std::vector<t_symbol *> favorites_;
  int recentBase_ = 2;
};

#endif
