// The colour picker: a component that edits one colour through a saturation/value square and a hue
// strip, red, green, blue and alpha sliders whose numbers show as 0-255, 0-1 or hex, a row of
// buttons and, with swatches, a grid of the 56 colours of the program's swatch palette
// (yol/jswatches.h). It is shown as a small modal pop-up next to what it colours:
//
//   ColourSelectorWithSwatches picker(JColourSelector::allSections, 4, 7);
//   picker.setCurrentColour(juce::Colours::red);
//   picker.addChangeListener(&listener);  // told of each change, later on the message thread
//   picker.showAt(boxComponent);          // returns once Return, a click outside or focus loss closed it
//
// The patcher view's colour command recolours the selected cords and boxes through
// PatcherColourPopup, as one undo step "Color Change".
#ifndef YOL_JCOLORPICKER_H
#define YOL_JCOLORPICKER_H

#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "yol/ext_mess.h"

class PatcherComponent;
class JColourComponentSlider;
class JColourSpaceView;
class JHueSelectorComp;
class SwatchComponent;
class ColourTextButton;

class JColourSelector : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::Slider::Listener,
                        public juce::Button::Listener {
 public:
  // Section flags: at least one of the preview, the sliders and the colour space.
  enum {
    showAlphaChannel = 1,  // the alpha slider, and the colour keeps its alpha
    showColourAtTop = 2,   // the colour as a preview strip at the top
    showSliders = 4,
    showColourspace = 8,  // the saturation/value square and the hue strip
    showButtons = 16,     // display modes, and storing, loading and saving swatches
    allSections = 31
  };
  // Button ids.
  enum { button255 = 1, buttonUnit, buttonHex, buttonStore, buttonLoad, buttonSave };

  JColourSelector(int sectionFlags, int edgeGap, int gapAroundColourSpace);
  // Delivers a change message still pending to the listeners first.
  ~JColourSelector() override;

  // The colour, opaque unless the alpha section is on.
  juce::Colour getCurrentColour() const;
  void setCurrentColour(juce::Colour colour);

  // Places the picker next to the component, inside the work area of the display it is on, and
  // runs it modally on the desktop: the loop's result (0 when Return, a click outside it or the
  // loss of the keyboard focus closed it).
  int showAt(juce::Component &component);

  // How the sliders show their numbers: 1 "0-255", 2 "0-1", 3 "hex" (clamped), for every picker.
  int getDisplayMode() const { return displayMode_; }
  void setDisplayMode(int mode);
  // While "store" is down, a click on a swatch stores the colour there.
  int getStoringMode() const { return storingMode_; }
  void turnOffStoringMode();

  virtual int getNumSwatches() const { return 0; }
  virtual juce::Colour getSwatchColour(int index) const;
  virtual void setSwatchColour(int index, const juce::Colour &colour);

  void buttonStateChanged(juce::Button *) override {}
  void buttonClicked(juce::Button *button) override;
  void sliderValueChanged(juce::Slider *slider) override;

  // The colour in the hue/saturation/value model that the square and the strip edit (clamped to
  // 0..1; a change sets the colour, keeping its alpha).
  float getHue() const { return hue_; }
  float getSaturation() const { return saturation_; }
  float getValue() const { return value_; }
  void setHue(float hue);
  void setSV(float saturation, float value);

  // The parts, for the tests: null when their section is off (slider 0 red .. 3 alpha).
  juce::Slider *getSlider(int index) const;
  juce::Button *getButton(int id) const;
  juce::Component *getColourSpace() const;
  juce::Component *getHueStrip() const;
  juce::Component *getSwatch(int index) const;
  int getTopSpace() const { return topSpace_; }
  int getSectionFlags() const { return flags_; }

  void paint(juce::Graphics &g) override;
  void resized() override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &) override {}
  bool keyPressed(const juce::KeyPress &key) override;
  void focusLost(FocusChangeType cause) override;
  void focusOfChildComponentChanged(FocusChangeType cause) override;
  void inputAttemptWhenModal() override;

 private:
  void updateHSV();
  void update();
  void closeOnFocusLeaving();
  bool runFileDialog(const std::function<bool()> &dialog);

  juce::Colour colour_{juce::Colours::white};
  float hue_ = 0, saturation_ = 0, value_ = 1;
  std::unique_ptr<JColourComponentSlider> sliders_[4];
  std::unique_ptr<ColourTextButton> buttons_[6];
  std::unique_ptr<JColourSpaceView> colourSpace_;
  std::unique_ptr<JHueSelectorComp> hueStrip_;
  juce::OwnedArray<SwatchComponent> swatches_;
  juce::Point<int> dragOrigin_;
  int flags_;
  int topSpace_ = 0;
  int edgeGap_;
  int displayMode_;
  int storingMode_ = 0;
  bool inFileDialog_ = false;
  struct ButtonLook;
  juce::SharedResourcePointer<ButtonLook> buttonLook_;

  JUCE_DECLARE_NON_COPYABLE(JColourSelector)
};

// The picker over the program's swatch palette, read from the preferences folder at its first
// layout: 300 x 420, opaque, taking the keyboard focus, named "Colour".
class ColourSelectorWithSwatches : public JColourSelector {
 public:
  ColourSelectorWithSwatches(int sectionFlags, int edgeGap, int gapAroundColourSpace);

  int getNumSwatches() const override;
  juce::Colour getSwatchColour(int index) const override;
  void setSwatchColour(int index, const juce::Colour &colour) override;
};

// Shows a picker with swatches next to the component, starting at the colour, and answers the colour
// it had when it closed; without a display the colour at once. Flags as JColourSelector's (29: all
// but the preview). *changed tells whether the user changed the colour at all while it was open
// (also when it closed on the colour it started with).
juce::Colour jcolourpicker_choose(juce::Component &near, juce::Colour colour, int sectionFlags = 29,
                                  bool *changed = nullptr);

// The patcher view's colour command: shows the picker next to the first of the objects (cords
// first, then boxes, as object atoms) at the colour of its "color", and sets every object's "color"
// as the user changes it, all in one undo step "Color Change" (none when nothing changed). The
// constructor returns when the picker has closed.
class PatcherColourPopup : public juce::ChangeListener, public juce::ComponentListener {
 public:
  PatcherColourPopup(PatcherComponent &component, t_atom_long count, t_atom *atoms);
  ~PatcherColourPopup() override;

  void changeListenerCallback(juce::ChangeBroadcaster *source) override;
  // The view going (with its patcher) closes the picker.
  void componentBeingDeleted(juce::Component &component) override;

 private:
  t_object *patcher() const;  // null once it is gone

  std::unique_ptr<ColourSelectorWithSwatches> picker_;
  juce::Component::SafePointer<juce::Component> view_;
  t_symbol *patcherId_ = nullptr;
  t_object *controller_ = nullptr;
  // The objects recoloured, named as the editing controller names them (their monikers, owned), so
  // that one freed meanwhile is left out and never mistaken for another made in its place.
  std::vector<t_atom> objects_;
  juce::Colour applied_;  // the colour they have now
  bool open_ = false;
  bool firstChange_ = true;
};

// The colour command of the patcher tools (yol/jpatcher_tools.h).
void patchercolourpopup_show(PatcherComponent &component, t_atom_long count, t_atom *atoms);

#endif
