// The application's look-and-feel: the toolkit's old-school look with the system's own resizable
// window border, table headers, toolbar button backgrounds, slider text boxes, tooltips and popup
// menu font. Typefaces are answered through the program's font look-up.
//
//   component.setLookAndFeel(&yollookandfeel_get());
#ifndef YOL_JLOOKANDFEEL_H
#define YOL_JLOOKANDFEEL_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "yol/jgraphics_utils_juce.h"

class YolLookAndFeel : public YolTypefacesLookAndFeel {
 public:
  YolLookAndFeel();
  ~YolLookAndFeel() override;

  juce::Font getPopupMenuFont() override;
  juce::Label *createSliderTextBox(juce::Slider &slider) override;
  // The laid-out text 8 pixels wider and 4 higher, beside the mouse as the toolkit places tooltips.
  juce::Rectangle<int> getTooltipBounds(const juce::String &tipText, juce::Point<int> screenPos,
                                        juce::Rectangle<int> parentArea) override;
  void drawTooltip(juce::Graphics &g, const juce::String &text, int width, int height) override;
  void drawResizableWindowBorder(juce::Graphics &g, int w, int h, const juce::BorderSize<int> &border,
                                 juce::ResizableWindow &window) override;
  void drawTableHeaderBackground(juce::Graphics &g, juce::TableHeaderComponent &header) override;
  void drawTableHeaderColumn(juce::Graphics &g, juce::TableHeaderComponent &header,
                             const juce::String &columnName, int columnId, int width, int height,
                             bool isMouseOver, bool isMouseDown, int columnFlags) override;
  void paintToolbarButtonBackground(juce::Graphics &g, int width, int height, bool isMouseOver,
                                    bool isMouseDown, juce::ToolbarItemComponent &item) override;
};

// Tooltip text in the system font at 13, in lines at most 400 pixels wide with balanced lengths.
juce::TextLayout yolLookAndFeelLayoutTooltipText(const juce::String &text, juce::Colour colour);

// The family the preference "system_fontname" names ("Arial" when it is empty).
juce::String yollookandfeel_systemfontfamily();

// The application's one look-and-feel, made on first use and kept until the toolkit shuts down
// (yol::keptUntilShutdown).
YolLookAndFeel &yollookandfeel_get();

#endif
