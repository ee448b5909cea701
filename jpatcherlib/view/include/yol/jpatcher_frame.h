// The frame of a patcher window: the component that fills the window's content area and stacks,
// from the top, the message bar (0 or 22 pixels), the find bar (26 pixels while shown), the view's
// patcher component and the toolbar (its height while shown, 0 in full screen).
//
//   auto *frame = new PatcherFrameComponent(view);  // the view answers "patchercomponent"
//   frame->setFindVisible(true, true);              // the content keeps its place on screen
//   frame->updateObtrusiveErrors();                 // the patcher's first obtrusive error shown
//
// The frame asks the view for its patcher component ("patchercomponent", the answer written through a
// pointer), its patcher (the attribute "patcher"), its holder ("getholder", whose attribute
// "fullscreen" says whether the window is in full screen) and reads and sets its attribute
// "toolbarvisible"; a click on an error of an object of the view's own patcher sends the view
// "tinge". A toolbar definition without items leaves the frame without a toolbar and the view's
// "toolbarvisible" 0. The frame owns the find bar, the toolbar and the message bar; the patcher
// component stays the view's, which deletes it (before the frame or after). Main thread only.
#ifndef YOL_JPATCHER_FRAME_H
#define YOL_JPATCHER_FRAME_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "yol/ext_object.h"
#include "yol/jfindbar.h"
#include "yol/jmessagebar.h"

class PatcherComponent;
class PatcherToolbarComponent;

class PatcherFrameComponent : public juce::Component,
                              public juce::ComponentListener,
                              public MessageBarComponentListener {
 public:
  static constexpr int kFindBarHeight = 26;
  static constexpr int kDefaultToolbarHeight = 26;

  explicit PatcherFrameComponent(t_object *view);
  ~PatcherFrameComponent() override;

  t_object *getView() const { return view_; }
  // Null once the view has deleted it.
  PatcherComponent *getPatcherComponent() const;
  FindComponent *getFindComponent() const { return findBar_.get(); }
  // Null when the view's toolbar definition has no items.
  PatcherToolbarComponent *getToolbar() const { return toolbar_.get(); }
  MessageBarComponent *getMessageBar() const { return messageBar_.get(); }

  // Shows or hides the find bar (with or without "Select All") and lays out again; when that
  // changes whether it is shown, the patcher scrolls by the bar's height so that what it shows
  // stays where it was on screen.
  void setFindVisible(bool show, bool selectAllVisible);
  bool isFindVisible() const;

  void setToolbarVisible(bool visible);
  bool isToolbarVisible() const;
  // The height the layout gives the toolbar: its stored height while it is shown, 0 in full screen
  // or while it is hidden or missing.
  int getCurrentToolbarHeight() const;
  // Used from the next layout on.
  void setToolbarHeight(int height);
  int getToolbarHeight() const { return toolbarHeight_; }

  // The frame makes no resize corner: these do nothing and report false.
  void setResizableCornerComponentVisible(bool visible);
  bool isResizableCornerComponentVisible() const;

  // A change reaches the toolbar, whose buttons follow their commands only while active.
  void setActive(bool active);
  bool getActive() const { return active_; }
  // The toolbar's buttons take their commands' states again.
  void invalidateToolbar();
  // Toolbar items show icons only (at construction and when the view's lock changes).
  void notifyLocked();
  // The message bar shows the patcher's first obtrusive error, or hides without one.
  void updateObtrusiveErrors();

  void focusGained(FocusChangeType) override {}
  void focusLost(FocusChangeType) override {}
  void resized() override;
  void componentMovedOrResized(juce::Component &component, bool wasMoved, bool wasResized) override;
  // An error of an object of the view's patcher: the view tinges its box. Of an object of another
  // patcher: that patcher's window shows the box, the error moves there and the next one shows here.
  void messageBarClicked(MessageBarComponent *bar) override;
  // The first error goes; the patcher tells its views, which show the next.
  void messageBarClearButtonClicked(MessageBarComponent *bar) override;

 private:
  t_object *patcher() const;
  bool inFullScreen() const;

  t_object *view_;
  int toolbarHeight_ = kDefaultToolbarHeight;
  juce::Component::SafePointer<juce::Component> patcherComponent_;
  std::unique_ptr<FindComponent> findBar_;
  std::unique_ptr<PatcherToolbarComponent> toolbar_;
  std::unique_ptr<MessageBarComponent> messageBar_;
  juce::Component *resizeCorner_ = nullptr;
  bool active_ = false;

  JUCE_DECLARE_NON_COPYABLE(PatcherFrameComponent)
};

#endif
