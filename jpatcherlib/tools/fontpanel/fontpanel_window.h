// The font panel window's contents: a list of the installed families (with the targets' family when
// it is none of them), a size, bold and italic, a colour and a line set in the chosen font. What
// the user picks is reported by setting the application receiver object's "fontpanelfontname",
// "fontpanelfontsize", "fontpanelfontface" or "fontpanelfontcolor"; what the panel object shows is
// set without a report.
//
//   FontPanelComponent panel(juce::Font::findAllTypefaceNames());
//   panel.showFont({gensym("Arial"), 12, 1, {0, 0, 0, 1}});   // Arial is listed, 12, Bold
//   panel.showMixed();                                       // no single style
#ifndef YOL_JPATCHERLIB_TOOLS_FONTPANEL_WINDOW_H
#define YOL_JPATCHERLIB_TOOLS_FONTPANEL_WINDOW_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "tools/fontpanel/fontpanel_internal.h"

namespace fontpanel {

class FontPanelComponent : public juce::Component, private juce::ListBoxModel {
 public:
  static constexpr int kWidth = 400, kHeight = 300;

  explicit FontPanelComponent(juce::StringArray families);
  ~FontPanelComponent() override;

  void showFont(const Font &font);
  void showMixed();

  // What it shows.
  juce::String family() const;  // empty when no family is selected
  juce::String sizeText() const;
  t_atom_long face() const;
  juce::Colour colour() const { return colour_; }
  bool mixed() const { return mixed_; }
  const juce::StringArray &families() const { return families_; }

  // Its controls, as the user works them.
  juce::ListBox &familyList() { return list_; }
  juce::ComboBox &sizeBox() { return size_; }
  juce::ToggleButton &boldButton() { return bold_; }
  juce::ToggleButton &italicButton() { return italic_; }
  juce::TextButton &colourButton() { return colourButton_; }
  // The colour chosen with the colour button.
  void chooseColour(juce::Colour c);

  void paint(juce::Graphics &g) override;
  void resized() override;

 private:
  int getNumRows() override;
  void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
  void selectedRowsChanged(int lastRowSelected) override;
  void listBoxItemClicked(int row, const juce::MouseEvent &e) override;
  void returnKeyPressed(int lastRowSelected) override;

  void addFamily(const juce::String &name);
  void reportFamily(int row);
  void reportFace();
  void reportSize();
  void openColourChooser();
  juce::Rectangle<int> previewArea() const;

  juce::StringArray families_;
  juce::Label familyLabel_, sizeLabel_;
  juce::ListBox list_;
  juce::ComboBox size_;
  juce::ToggleButton bold_, italic_;
  juce::TextButton colourButton_;
  juce::Colour colour_ = juce::Colours::black;
  double sizeValue_ = 12;
  bool mixed_ = false;
  bool updating_ = false;  // set while the panel object's font is shown: nothing is reported
};

// The contents of the panel's window when it is the real one on the desktop, else null.
FontPanelComponent *desktop_component();

}  // namespace fontpanel

#endif
