// The find bar: a thin strip with a search field, the buttons "Select All", "Prev", "Next" and
// "Done", and two result labels at the left (the second underlined and clickable). It searches
// nothing itself: it tells its master object what the user did, and the master writes the counts
// back through the setters.
//
//   auto *bar = new FindComponent(true);     // hidden until activateFind(true)
//   bar->setFindMaster(view);                 // null: nothing is sent
//   bar->activateFind(true);                  // shown, its text selected, the field focused
//   bar->setFindResult1Text("3 found");       // and laid out again
//
// The master gets untyped calls (object_method) without arguments: "findtextchanged",
// "findreturnkeypressed", "finddoneclicked" (Escape in the field, or "Done"), "findselectallclicked",
// "findnextclicked", "findprevclicked"; and "findresults1clicked" / "findresults2clicked" with two
// doubles, the screen position of the label's bottom-left corner, where a menu below it would open.
// Main thread only.
#ifndef YOL_JFINDBAR_H
#define YOL_JFINDBAR_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "yol/ext_object.h"

class FindComponent;

// A result label: Arial 14; a click tells the bar that owns it.
class FindComponentLabel : public juce::Label {
 public:
  FindComponentLabel(FindComponent *owner, const juce::String &name);
  // With a height of 0 or more the label takes that height first (and at least 1 pixel of width);
  // then it is as wide as its text and its height and 6 pixels more.
  void changeWidthToFitText(int height);
  void mouseDown(const juce::MouseEvent &e) override;

 private:
  FindComponent *owner_;
};

// The search field: Arial 14 from 15 pixels in, over a white rounded field with a grey outline.
class FindComponentTextEditor : public juce::TextEditor {
 public:
  FindComponentTextEditor();
  void paint(juce::Graphics &g) override;
};

class FindComponent : public juce::Component, public juce::TextEditor::Listener, public juce::Button::Listener {
 public:
  // Hidden. "Select All" is a child while selectAllVisible is set; the bar owns it either way.
  explicit FindComponent(bool selectAllVisible);
  ~FindComponent() override;

  void setFindMaster(t_object *master) { master_ = master; }
  t_object *getFindMaster() const { return master_; }
  void setSelectAllVisible(bool visible);
  bool getSelectAllVisible() const { return selectAllVisible_; }
  // Shows or hides the bar; showing selects the whole text and gives the field the keyboard focus.
  void activateFind(bool show);
  juce::String getFindText() const;
  // Replaces the text without telling the master.
  void setFindText(const juce::String &text);
  // Kept for the master, which alone gives the bits their meaning; 0xFFFF at first.
  juce::uint32 getFindFlags() const { return flags_; }
  void setFindFlags(juce::uint32 bits) { flags_ = bits; }
  // The label's text (without notification), then the bar laid out again.
  void setFindResult1Text(const juce::String &text);
  void setFindResult2Text(const juce::String &text);
  // "Select All", "Prev" and "Next"; "Done" and the field stay enabled.
  void setFindEnablement(bool enabled);
  // Sends the label's click to the master.
  void findComponentLabelClicked(FindComponentLabel *label);

  // The parts, for the frame and for tests.
  FindComponentTextEditor &getEditor() { return *editor_; }
  juce::TextButton &getSelectAllButton() { return *selectAll_; }
  juce::TextButton &getPrevButton() { return *prev_; }
  juce::TextButton &getNextButton() { return *next_; }
  juce::TextButton &getDoneButton() { return *done_; }
  FindComponentLabel &getResults1() { return *results1_; }
  FindComponentLabel &getResults2() { return *results2_; }

  // The field's width in a bar of that width with buttons of these widths ("Select All" counted
  // even while it is hidden): a third of what the buttons and gaps leave, from 100 to 250.
  static int fieldWidth(int barWidth, int selectAll, int prev, int next, int done);

  void paint(juce::Graphics &g) override;
  void resized() override;

  void textEditorEscapeKeyPressed(juce::TextEditor &) override;
  void textEditorFocusLost(juce::TextEditor &) override {}
  void textEditorReturnKeyPressed(juce::TextEditor &) override;
  void textEditorTextChanged(juce::TextEditor &) override;
  void buttonClicked(juce::Button *button) override;

 private:
  void send(const char *message);

  t_object *master_ = nullptr;
  std::unique_ptr<FindComponentTextEditor> editor_;
  std::unique_ptr<juce::TextButton> selectAll_, prev_, next_, done_;
  std::unique_ptr<FindComponentLabel> results1_, results2_;
  juce::uint32 flags_ = 0xFFFF;
  bool selectAllVisible_;

  JUCE_DECLARE_NON_COPYABLE(FindComponent)
};

#endif
