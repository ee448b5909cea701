// The toolbar of a patcher window: a strip of square icon buttons below the patcher, built from the
// toolbar definition of the interface file that the view's "toolbarid" names. Each item names a
// command (its button runs it) or a menu (its button pops it up); the item at position i of the
// definition has id i + 1, and the items "-", " " and "--" are the toolkit's separator, spacer and
// flexible spacer. While the window is active, or the mouse is over the strip, the buttons follow
// their commands' enabled and on/off states, refreshed three times a second while active; otherwise
// every button is shown disabled. A caption bubble shows below the button under the mouse.
//
//   auto *toolbar = new PatcherToolbarComponent(view);  // reads "toolbarid", adds the buttons
//   if (toolbar->getNumItems() == 0) ...                // a definition without items: no toolbar
//   toolbar->setStyle(juce::Toolbar::iconsOnly);
//   toolbar->setActive(true);                           // the window became active
//
// The view is reached only by its attribute "toolbarid", "getwind" (the window a click acts for,
// stored through a pointer or answered) and the commands' enablers. Main thread only.
#ifndef YOL_JPATCHER_TOOLBAR_H
#define YOL_JPATCHER_TOOLBAR_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "yol/jcaption.h"
#include "yol/jmenu.h"

class PatcherToolbarComponent;

// Follows the mouse over the strip and every component inside it.
class PatcherToolbarMouseListener : public juce::MouseListener {
 public:
  explicit PatcherToolbarMouseListener(PatcherToolbarComponent *strip);
  ~PatcherToolbarMouseListener() override;

  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;

 private:
  PatcherToolbarComponent *strip_;
};

// One square icon button; its button text is the caption.
class PatcherToolbarButton : public juce::ToolbarItemComponent {
 public:
  PatcherToolbarButton(PatcherToolbarComponent *strip, int id, const juce::String &caption,
                       const juce::String &downCaption, std::unique_ptr<juce::Drawable> normalImage,
                       std::unique_ptr<juce::Drawable> downImage, t_jcommand *command, bool popsUpMenu);
  ~PatcherToolbarButton() override;

  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  bool getToolbarItemSizes(int depth, bool vertical, int &preferred, int &minimum, int &maximum) override;
  void paintButtonArea(juce::Graphics &g, int width, int height, bool over, bool down) override;
  void contentAreaChanged(const juce::Rectangle<int> &) override {}

  // The bubble below the button, with the caption for the current toggle state.
  void createCaptionComponent();
  void destroyCaptionComponent();
  // A shown bubble made for another toggle state is made anew.
  void updateCaption();
  // A button that pops up a menu takes its bubble away before the menu shows.
  bool shouldDestroyCaptionOnClick() const { return popsUpMenu_; }

  PatcherToolbarComponent *getStrip() const { return strip_; }
  ToolbarCaptionComponent *getCaptionComponent() const { return caption_.get(); }
  juce::Drawable *getNormalImage() const { return normalImage_.get(); }
  juce::Drawable *getDownImage() const { return downImage_.get(); }
  const juce::String &getDownCaption() const { return downCaption_; }
  t_jcommand *getCommand() const { return command_; }

 private:
  PatcherToolbarComponent *strip_;
  std::unique_ptr<juce::Drawable> normalImage_;
  std::unique_ptr<juce::Drawable> downImage_;
  juce::String downCaption_;
  int captionState_ = -1;
  t_jcommand *command_;
  bool popsUpMenu_;
  std::unique_ptr<ToolbarCaptionComponent> caption_;
};

// Makes the buttons of one toolbar definition and runs their clicks.
class PatcherToolbarItemFactory : public juce::ToolbarItemFactory, public juce::Button::Listener {
 public:
  PatcherToolbarItemFactory(PatcherToolbarComponent *strip, t_object *view, t_symbol *toolbarId);

  // Adds an item of the definition (its records stay the interface's).
  void appendToolbarItem(t_jtoolbaritem *item);

  void getAllToolbarItemIds(juce::Array<int> &ids) override;
  void getDefaultItemSet(juce::Array<int> &ids) override;
  juce::ToolbarItemComponent *createItem(int itemId) override;
  void buttonClicked(juce::Button *button) override;

  // The image of the file of that name on the search path, or null when there is no such file or it
  // does not load as an image.
  static std::unique_ptr<juce::Drawable> createDrawableForIcon(t_symbol *name);
  // The buttons' enabled and on/off states from their items, for the view.
  void updateToolbar();

  // The item of an id (1 for the first), or null.
  t_jtoolbaritem *getItem(int id) const;
  int getNumDefinitionItems() const { return static_cast<int>(items_.size()); }

 private:
  PatcherToolbarComponent *strip_;
  t_object *view_;
  t_symbol *toolbarId_;
  std::vector<t_jtoolbaritem *> items_;
};

// The strip.
class PatcherToolbarComponent : public juce::Toolbar, private juce::Timer {
 public:
  // The refresh period while the window is active.
  static constexpr int kRefreshMs = 333;

  explicit PatcherToolbarComponent(t_object *view);
  ~PatcherToolbarComponent() override;

  void setActive(bool active);
  bool getActive() const { return active_; }
  void setIsMouseInside(bool inside);
  bool getIsMouseInside() const { return mouseInside_; }
  // Refreshes the buttons from their commands (nothing before the factory exists).
  void updateToolbar();
  // Runs the refresh timer while visible and active; otherwise refreshes once and stops it.
  void updateTimer();
  // Reads the view's toolbar id and adds the definition's buttons; once.
  void init();

  t_object *getView() const { return view_; }
  PatcherToolbarItemFactory *getFactory() const { return factory_.get(); }
  bool isRefreshing() const { return isTimerRunning(); }

  void visibilityChanged() override;
  void paint(juce::Graphics &g) override;
  void resized() override;

 private:
  void timerCallback() override;
  // Stores a changed flag, then runs the timer or stops it and refreshes the buttons.
  void changeFlag(bool &flag, bool value);

  t_object *view_;
  std::unique_ptr<PatcherToolbarItemFactory> factory_;
  std::unique_ptr<PatcherToolbarMouseListener> mouseListener_;
  bool active_ = false;
  bool mouseInside_ = false;
};

#endif
