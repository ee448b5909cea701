// The palette holder window's toolkit parts: the rounded window, the holder itself, the click
// screen over the palette's patcher component and the prototype badge.
#ifndef YOL_PALETTE_HOLDER_H
#define YOL_PALETTE_HOLDER_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "yol/ext_obj.h"
#include "yol/jgraphics_types.h"

class BoxComponent;
class JPatcherHolderComponent;
class PatcherClickScreen;

// A resizable window painted as a rounded rectangle of radius 15 in its background colour (on a
// desktop that cannot show through windows: opaque, filled with that colour made opaque); its
// corner resizer sits 24 pixels in from the bottom-right corner.
class RoundedResizableWindow : public juce::ResizableWindow {
 public:
  RoundedResizableWindow(const juce::String &name, bool addToDesktop);
  ~RoundedResizableWindow() override;
  void paint(juce::Graphics &g) override;
  void resized() override;
  virtual juce::Colour getBackgroundColor() = 0;
  juce::Component *getCornerResizer() const;
};

// The badge on the highlighted palette box whose class has prototypes: the count in white on a
// green ellipse, centred on the box's top edge.
class PrototypeButtonComponent : public juce::Component, public juce::ComponentListener {
 public:
  PrototypeButtonComponent(BoxComponent *box, PatcherClickScreen *screen, t_atom_long value);
  ~PrototypeButtonComponent() override;
  void mouseEnter(const juce::MouseEvent &) override;
  void mouseExit(const juce::MouseEvent &) override;
  void mouseDown(const juce::MouseEvent &) override;
  void mouseUp(const juce::MouseEvent &) override;
  void paint(juce::Graphics &g) override;
  juce::Rectangle<double> getBoundsCanvasRelative() const;
  void componentMovedOrResized(juce::Component &, bool, bool) override;
  void place();
  t_atom_long getValue() const { return value_; }
  static juce::Font font();

 private:
  juce::Rectangle<int> badgeSize() const;
  int textWidth_ = 0, textHeight_ = 0;
  bool hover_ = false, pressed_ = false;
  juce::Component::SafePointer<BoxComponent> box_;  // the view may free it first
  juce::DropShadowEffect shadow_;
  PatcherClickScreen *screen_;
  t_atom_long value_;
};

// Laid over the palette's patcher component: every click, key and mouse move becomes a handler
// call of the palette object.
class PatcherClickScreen : public juce::Component, public juce::ComponentListener {
 public:
  PatcherClickScreen(t_object *target, JPatcherHolderComponent *holder, t_object *palette, t_object *view,
                     juce::Component *covered);
  ~PatcherClickScreen() override;
  void mouseMove(const juce::MouseEvent &) override;
  void mouseDown(const juce::MouseEvent &) override;
  void mouseDrag(const juce::MouseEvent &) override;
  void mouseUp(const juce::MouseEvent &) override;
  void mouseDoubleClick(const juce::MouseEvent &) override;
  void paint(juce::Graphics &) override;
  bool keyPressed(const juce::KeyPress &) override;
  void resized() override {}
  void componentMovedOrResized(juce::Component &, bool, bool) override;

  void reset();
  void prototypeButtonClickedFor(BoxComponent *box);
  t_object *getTrackedBox() const { return trackedBox_; }
  t_symbol *getCaption() const { return caption_; }
  PrototypeButtonComponent *getBadge() const { return badge_.get(); }
  bool isDraggingWindow() const { return dragging_; }
  // The system's key code of a key press (Return 13, Tab 9, Escape 27, arrows 28 to 31, else its
  // character).
  static long keyCode(const juce::KeyPress &key);

 private:
  BoxComponent *boxUnderMouse(juce::Point<int> screenPos);
  void press(const juce::MouseEvent &e, bool doubleClick);
  bool handleKey(const juce::KeyPress &key);
  void setTrackedBox(t_object *box);
  void dropGoneTrackedBox();
  void closePalette();
  void takeFocus();

  t_object *target_;
  JPatcherHolderComponent *holder_;
  t_object *palette_;
  t_object *view_;
  juce::ComponentDragger dragger_;
  bool dragging_ = false;
  t_object *trackedBox_ = nullptr;
  t_symbol *caption_ = nullptr;
  juce::Component::SafePointer<BoxComponent> pressedBox_;  // a category shown anew frees it
  juce::Component::SafePointer<juce::Component> covered_;  // the view may free it first
  juce::Component::SafePointer<BoxComponent> hoveredBox_;
  juce::Component::SafePointer<BoxComponent> askedBox_;  // the box whose "trackaction" answer is kept
  t_atom askedAnswer_{};
  std::unique_ptr<PrototypeButtonComponent> badge_;
  juce::uint32 lastKeyTime_ = 0;
};

// The holder window of a palette view: always on top, without task-bar entry or shadow, modal
// while shown so that a click elsewhere closes it.
class JPatcherHolderComponent : public RoundedResizableWindow {
 public:
  JPatcherHolderComponent(t_object *view, t_object *target, t_object *palette);
  ~JPatcherHolderComponent() override;
  bool keyPressed(const juce::KeyPress &key) override;
  void inputAttemptWhenModal() override;
  void focusOfChildComponentChanged(FocusChangeType) override;
  int getDesktopWindowStyleFlags() const override;
  juce::Colour getBackgroundColor() override;

  void show();
  void hide();
  // Every way of closing: out of the modal state, the palette told "invisaction" (unless the user
  // clicked outside, which it is not told of), the window hidden and the target's insertion mark
  // gone.
  void close(bool tellPalette);
  // The content's rectangle on the screen (the window without its borders).
  void setContentRect(const t_rect &r);
  t_rect getContentRect();
  PatcherClickScreen *getClickScreen() const { return clickScreen_.get(); }
  juce::ComponentBoundsConstrainer *getSizeConstrainer() const { return constrainer_.get(); }

 private:
  t_object *view_;
  t_object *target_;
  t_object *palette_;
  juce::Component *covered_ = nullptr;
  std::unique_ptr<PatcherClickScreen> clickScreen_;
  std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer_;
  bool closing_ = false;
};

// The holder object's window, or null.
JPatcherHolderComponent *jpatcherholder_getwindow(t_object *holder);

#endif
