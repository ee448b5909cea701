// The top-level window behind every window object ("jwind"): a document window that shows the
// owner's component and adds what the system's document windows need beyond the toolkit's: the
// button switches, floating windows (kept above the others), windows without a title bar, full
// screen, the modified mark in the title, the owner's background colour (opaque unless the window
// has no title bar or is full screen), cascading placement of new windows, pulling a window back
// onto a display, and the application's menu bar under the title bar.
//
//   auto *w = new YolTopLevelWindow(jwind, owner);  // hidden, on the desktop, on a cascade slot
//   w->makeVisible();                               // the owner's "getcomponent" shown, in front
//   w->setRecreateDisabled(true);                   // a window script: several switches ...
//   w->setFloating(true); w->setPlainBorder(true);
//   w->setRecreateDisabled(false);                  // ... and one new native window
//   delete w;                                       // hidden, content left to the owner
//
// The style bits 1024 (floating) and 2048 (plain border) are the system's own: they are in what
// getDesktopWindowStyleFlags answers and never reach the toolkit's peer. A change of a switch that
// the native window shows makes a new one (recreateDesktopWindow) that keeps place, size,
// visibility and content. Only make one with a display (jpatcherlib_ui_hasdisplay()). Main thread.
#ifndef YOL_JTOPLEVEL_WINDOW_H
#define YOL_JTOPLEVEL_WINDOW_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

#include "yol/ext_object.h"
#include "yol/jmenubar_fit.h"

struct t_jwind;

// Where windows are placed: the work areas of the displays (main display first) and the frame the
// window manager puts around a window (zero without a peer). Tests inject their own; empty
// functions read the toolkit's.
struct YolWindowGeometry {
  std::function<juce::Array<juce::Rectangle<int>>()> workAreas;
  std::function<juce::BorderSize<int>(const juce::ComponentPeer &peer)> frameSize;
};

// The six cascade slots and how many windows hold each. A new window takes the least used slot
// (the first on ties).
struct YolCascadeSlots {
  static constexpr int kNone = 127;
  std::array<signed char, 6> counts{};
  int take();
  void give(int slot);
};

class YolTopLevelWindow : public juce::DocumentWindow,
                          public juce::AsyncUpdater,
                          private juce::MenuBarModel::Listener {
 public:
  static constexpr int kFloatingFlag = 1024;
  static constexpr int kPlainBorderFlag = 2048;

  // Hidden, on the desktop at its cascade slot, with the owner's title, mark and background.
  YolTopLevelWindow(t_jwind *jwind, t_object *owner);
  ~YolTopLevelWindow() override;

  t_jwind *getJWind() const { return jwind_; }
  t_object *getOwner() const { return owner_; }
  int getCascadeSlot() const { return cascadeSlot_; }
  static bool hasMenu() { return true; }

  // The button switches: stored only; the caller recreates the desktop window afterwards.
  bool getHasZoomButton() const { return hasZoom_ != 0; }
  void setHasZoomButton(bool on) { hasZoom_ = on ? 1 : 0; }
  bool getHasCloseButton() const { return hasClose_ != 0; }
  void setHasCloseButton(bool on) { hasClose_ = on ? 1 : 0; }
  bool getHasMinimizeButton() const { return hasMinimize_ != 0; }
  void setHasMinimizeButton(bool on) { hasMinimize_ = on ? 1 : 0; }
  // Resizable (without a corner resizer); a change makes a new native window.
  void setHasGrow(bool on);

  // The toolkit's maximised state ("zoomed"); zoomWindow toggles it.
  void setMaximize(bool on);
  void zoomWindow() { setMaximize(!isFullScreen()); }
  // Full screen: a window without title bar (and without the menu bar) over the display.
  void setFullScreen(bool on);
  bool getFullScreenFlag() const { return fullScreen_ != 0; }
  // Kept above the document windows ("topmost"), as a floating window is.
  void setTopmost(bool on);
  bool isFloating() const { return floating_ != 0; }
  void setFloating(bool on);
  bool isPlainBorder() const { return plainBorder_ != 0; }
  void setPlainBorder(bool on);
  bool canHaveTransparentBackground() const { return plainBorder_ != 0 || fullScreen_ != 0; }

  bool getRecreateDisabled() const { return recreateDisabled_ != 0; }
  // Clearing it performs the one recreation asked for meanwhile.
  void setRecreateDisabled(bool disabled);
  // A new native window with the current switches, keeping place, size, visibility and content.
  void recreateDesktopWindow();

  // Shows the owner's component and brings the window to the front as the active window.
  void makeVisible();
  // Hides the window, leaves the application's active window if it was this one, detaches the
  // content (the owner keeps it) and gives up the cascade slot.
  void makeInvisible();
  // Brings the window to the front, and makes it active unless the active-window lock is on.
  void bringToFront();
  void updateTitle();
  void updateDirty();
  // The document's icon in the title bar: no such thing here.
  void setProxyIcon() {}
  void updateBackgroundColor();
  juce::Colour getOwnerBackgroundColor() const;
  // Brings a title bar that no display holds back onto the nearest display.
  void moveIfOffDisplay();
  // Gives up the cascade slot.
  void clearCanon();

  int getDesktopWindowStyleFlags() const override;
  void addToDesktop(int windowStyleFlags, void *nativeWindowToAttachTo = nullptr) override;
  void paint(juce::Graphics &g) override;
  void moved() override;
  void resized() override;
  void visibilityChanged() override;
  void lookAndFeelChanged() override;
  void activeWindowStatusChanged() override;
  void broughtToFront() override;
  void closeButtonPressed() override;
  void handleAsyncUpdate() override;
  void focusGained(FocusChangeType) override {}
  void focusLost(FocusChangeType) override {}
  juce::BorderSize<int> getBorderThickness() override;
  juce::BorderSize<int> getContentComponentBorder() override;

  // Our windows in the desktop's front-to-back order: the next one behind this one and the next
  // one in front of it, null when there is none.
  YolTopLevelWindow *windowBehind() const;
  YolTopLevelWindow *windowInFront() const;
  // Puts the window directly behind another, or behind all of ours (on the server while both are
  // shown, and in the toolkit's order).
  void sendBehind(YolTopLevelWindow &other);
  void sendToBack();

  // The geometry windows are placed with (the toolkit's when unset).
  static void setGeometry(YolWindowGeometry geometry);
  // The slots that new windows take.
  static YolCascadeSlots &cascadeSlots();
  // The owner's colour as the window shows it: opaque unless the window may be transparent.
  static juce::Colour backgroundFor(juce::Colour ownerColour, bool mayBeTransparent);
  // Where the window on a slot goes: 25 pixels apart from 25 pixels inside the area, plus the frame.
  static juce::Point<int> cascadePosition(juce::Rectangle<int> mainArea, juce::BorderSize<int> frame,
                                          int slot);
  // How far a window with these bounds moves to keep its title bar on a display (0, 0 when the areas
  // hold it, or when there are none).
  static juce::Point<int> offDisplayShift(const juce::Array<juce::Rectangle<int>> &areas,
                                          juce::BorderSize<int> frame, juce::Rectangle<int> bounds);

  // The application's menu bar, shown under the title bar of every window that has one (and has
  // titles to show), each window's fitted to its width (yol/jmenubar_fit.h). Null: none.
  static void setMenuBarModel(juce::MenuBarModel *model);
  static juce::MenuBarModel *getMenuBarModel();
  // What takes a key that no component of a window used (the menus' shortcuts); it answers whether
  // it took the key. Empty: nothing does.
  static void setShortcutHandler(std::function<bool(const juce::KeyPress &key)> handler);
  bool keyPressed(const juce::KeyPress &key) override;

 protected:
  juce::ComponentPeer *createNewPeer(int styleFlags, void *nativeWindowToAttachTo) override;

 private:
  void menuBarItemsChanged(juce::MenuBarModel *model) override;
  void menuCommandInvoked(juce::MenuBarModel *,
                          const juce::ApplicationCommandTarget::InvocationInfo &) override {}
  void updateMenuBar();
  void fitMenuBar(bool always);
  void applyNativeTitle();
  juce::Colour shownBackground() const;
  juce::String shownTitle() const;

  t_jwind *jwind_;
  t_object *owner_;
  YolFittingMenuBar menuBar_;  // outlives the bar component: the destructor takes the bar away first
  int cascadeSlot_ = YolCascadeSlots::kNone;
  int modified_ = 0;
  int floating_ = 0;
  int plainBorder_ = 0;
  int fullScreen_ = 0;
  int hasZoom_ = 1;
  int hasClose_ = 1;
  int hasMinimize_ = 1;
  int recreatePending_ = 0;
  int recreateDisabled_ = 0;
  int topmost_ = 0;
  int grow_ = 1;
  bool placing_ = false;  // our own moves keep the cascade slot
  bool forPeer_ = false;  // the toolkit asks for the flags of a new peer
  bool wasActive_ = false;

  JUCE_DECLARE_NON_COPYABLE(YolTopLevelWindow)
};

#endif
