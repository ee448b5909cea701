// The box component: the toolkit component of one box in one view, a child of the view's patcher
// component. It covers the box's rectangle plus a margin of 3 canvas units on every side, paints
// the box (background, the box object's own "paint", frame, inlets and outlets, selection, the
// presentation and drop marks, the annotation mark) and keeps the box's drawing layers for the view.
// Background and frame are cached in the layers "#bglayer" and "#framelayer", drawn again only
// after an invalidation or a change of size or zoom; the object's own drawing is never cached here.
#ifndef YOL_JBOX_COMPONENT_H
#define YOL_JBOX_COMPONENT_H

#include <memory>
#include <string>
#include <vector>

#include "yol/jbox.h"
#include "yol/jbox_layers.h"
#include "yol/jdrag_recipient.h"
#include "yol/jpatcher_zoom.h"

class PatcherComponent;
class TextfieldComponent;
class ToolbarCaptionComponent;

// What the box's text field component (in-place text editing) is told when the box's text or one
// of its text settings changes: it takes them again while the text is edited.
class TextfieldNotifications {
 public:
  virtual ~TextfieldNotifications() = default;
  virtual void somethingChanged() = 0;
};

class BoxComponent : public SelectableComponent,
                     public juce::TooltipClient,
                     public DragRecipient,
                     public juce::FileDragAndDropTarget {
 public:
  // Neither the patcher component nor the box is owned.
  BoxComponent(PatcherComponent *patcherComponent, t_object *box);
  ~BoxComponent() override;

  // Canvas units on every side of the box rectangle.
  static double getMargin() { return 3.0; }

  t_object *getBox() const { return box_; }
  PatcherComponent *getPatcherComponent() const { return pc_; }
  juce::Component *getContainedComponent() const { return contained_; }
  // Replaces (and deletes) the toolkit component the box object put inside the box; null removes it.
  // In an unlocked view it ignores clicks.
  void setContainedComponent(juce::Component *component);

  // ---- Painting
  using ZoomableComponent::paint;
  using ZoomableComponent::paintOverChildren;
  void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
  void paintOverChildren(juce::Graphics &g, const juce::AffineTransform &transform) override;
  // Border, inlets and outlets, presentation and drop marks, in box coordinates.
  void paintFrame(t_jgraphics *g, t_jboxdrawparams *params);
  void invalidateFrame();  // both "#framelayer" and "#bglayer"
  void invalidateBG();
  void invalidateBGIfChanged(const t_jboxdrawparams *params);
  void invalidateFrameIfChanged(const t_jboxdrawparams *params);
  // Repaints the box less the margin and the inset (canvas units).
  void repaintCanvasInset(double inset);

  // ---- Selection and place
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  t_object *getObject() override { return box_; }
  t_symbol *getType() override;
  // While the box's text is not being edited.
  bool canSelect() override;
  void selectionStatusChanged(bool) override { invalidateFrame(); }

  // ---- What the patcher component tells it
  void notify_rect() { updateComponentBounds(); }
  void notify_presentation_rect();
  void notify_presentation();
  void notify_locked(bool locked);
  void notify_canhilite(bool locked);
  // Text (box_component_notify.cpp): the margins re-place the text field component; the others
  // reach a text field component that takes notifications.
  void notify_textmargins();
  void notify_textchanged() { textFieldChanged(); }
  void notify_textcolor() { textFieldChanged(); }
  void notify_readonly() { textFieldChanged(); }
  void notify_wordwrap() { textFieldChanged(); }
  void notify_useellipsis() { textFieldChanged(); }
  void notify_autoscroll() { textFieldChanged(); }
  void notify_wantsreturn() { textFieldChanged(); }
  void notify_wantstab() { textFieldChanged(); }

  // ---- The caption bubble, one for all boxes: the text below the rectangle (x, y, width, height)
  // of this component (width and height 0: the component's), in screen pixels. The same text below
  // the same rectangle keeps the bubble shown.
  void showCaption(const juce::String &text, int x, int y, int width, int height);
  static void hideCaption();
  static ToolbarCaptionComponent *getCaption() { return s_caption; }

  // ---- Layers (per box and view)
  t_boxlayer *getLayer(t_symbol *name, bool create);
  t_yol_err invalidateLayer(t_symbol *name);  // -1 when there is no such layer
  void invalidateAllLayers();
  t_yol_err removeLayer(t_symbol *name);  // -1 without a table

  // ---- Toolkit callbacks
  void resized() override;
  void moved() override;
  // ---- Input (box_component_events.cpp): each event is offered to the patcher component first,
  // and the box's object gets its message only when that answers 1.
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;
  void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
  bool keyPressed(const juce::KeyPress &key) override;
  void focusGained(FocusChangeType) override {}
  void focusLost(FocusChangeType) override {}
  void focusOfChildComponentChanged(FocusChangeType cause) override;
  bool isInterestedInFileDrag(const juce::StringArray &files) override;
  void filesDropped(const juce::StringArray &files, int x, int y) override;
  void fileDragEnter(const juce::StringArray &files, int x, int y) override;
  void fileDragExit(const juce::StringArray &files) override;
  // ---- Drops of drag objects (drop_target.cpp): the box receives them, with its view along; a
  // drop's screen point is taken from this component.
  t_object *getDragReceiver() override;
  t_object *getDragReference() override;
  void itemDropped(const SourceDetails &details) override;
  // Empty unless the view is locked, the object's "hint_disabled" is 0 and the box has a hint.
  juce::String getTooltip() override;
  // The box's own hit test at the point, margin excluded unless the box says otherwise.
  bool hitTest(int x, int y) override;
  juce::MouseCursor getMouseCursor() override;
  // While set, hit testing skips the toolkit's click interception (the tooltip window finds the box
  // under the mouse so).
  static void setSpecialHitTestMode(bool flag) { s_specialHitTestMode = flag; }
  // Sends the object (view, point in the box's canvas units, modifier bits, d1, d2).
  void sendMouseMessage(const juce::MouseEvent &e, t_symbol *selector, double d1, double d2);
  // "help" to the box, unless the view has an owner object.
  void help();
  // The hint window's title and text for the box (title empty: nothing to show).
  struct Annotation {
    std::string title, text;
    t_atom_long flag = 0;
  };
  Annotation annotationText();
  void showAnnotation();
  void clearAnnotation();
  bool isAnnotationShown() const { return annotationShown_; }
  bool isFileDragOver() const { return fileDragOver_; }
  // Sets or clears the box's text field component, which takes the unlocked presses (text editing).
  void setTextFieldComponent(juce::Component *component) { textField_ = component; }

  // ---- In-place text editing (box_component_edit.cpp)
  // Refused (0) for a box without a text field and, in an unlocked view, for boxes other than
  // object, message and comment boxes; else 1. A key other than Return becomes the first typed.
  int beginEdit(const juce::KeyPress *key);
  // Ends editing (a changed text is entered; the box may be made again from it).
  void endEdit();
  // Ends editing without entering the text (the box or its view is going).
  void discardEdit();
  bool isEditing() const;
  // The text field component the box component made for its text field, or null.
  TextfieldComponent *getTextfieldComponent() const;
  // Object, message and comment boxes: edited in unlocked views, grown while typed into, their
  // edits recorded by the editing controller.
  bool isTextBox() const;
  // The editing commands; each does nothing unless the text is being edited.
  void menu_cut();
  void menu_copy();
  void menu_paste();
  void menu_clear();
  void menu_selectall();
  void menu_undo();
  void menu_redo();
  bool canUndoTextEditing() const;
  bool canRedoTextEditing() const;
  // A negative length selects to the end of the text.
  void setTextHighlightedRegion(int start, int length);
  void setTextCaretPosition(int index);
  // The whole text replaced, the caret after it.
  void insertText(const char *text);
  // In an unlocked view the completion list completes now.
  void showAutocompletion();
  // The text field component's text changed: the box takes it ("settext") and an object, message or
  // comment box grows to fit it (with "autofixwidth" up to 600 units, or to 5 units short of the
  // visible right edge); its width never shrinks here.
  void textfieldComponentNotifyTextChanged(const char *text);

  // ---- The quick reference (inlet_menu.cpp): what the box takes at the inlet, in a menu above it;
  // with alt, the box's own attributes and messages too.
  void showInletMenu(int inlet, bool alt);

 private:
  // The text field component for a box with a text field (at construction).
  void makeTextField();
  // An open edit goes unentered (the box may be going).
  void destroyTextField();
  // Locking ends an edit; the text field's clicks follow the lock.
  void textFieldLockChanged(bool locked);
  std::unique_ptr<juce::Component> textFieldOwned_;

  // The box rectangle for the view: the presentation one for a box in the presentation.
  t_rect boxRect();
  t_rect boxRect(bool viewInPresentation) const;
  // The common set-up of both painting passes; the context is made over g.
  struct Pass;
  // The shapes that drawing a layer's background and frame made last time.
  struct FrameShapes;
  void paintFrame(t_jgraphics *g, t_jboxdrawparams *params, const Pass &p, FrameShapes &shapes);
  void paintFrame(t_jgraphics *g, t_jboxdrawparams *params, t_object *view, bool locked, bool presentation,
                  const t_rect &r, FrameShapes &shapes);
  void freeLayers();

  PatcherComponent *pc_;
  t_object *box_;
  juce::Component *contained_ = nullptr;  // owned
  bool containedClicks_ = true, containedChildClicks_ = true;
  bool fileDragOver_ = false;
  std::vector<t_boxlayer *> layers_;                     // owned, each made on first use
  std::unique_ptr<FrameShapes> bgShapes_, frameShapes_;  // of "#bglayer" and "#framelayer"
  t_jboxdrawparams lastBG_{};
  t_jboxdrawparams lastFrame_{};
  bool lastDropHighlight_ = false;
  bool hasLastBG_ = false, hasLastFrame_ = false;

  // ---- Input state (box_component_events.cpp)
  // On the component and every child: the hint window, tooltip tracking and the patcher's box
  // listeners follow the mouse.
  struct EventListener : juce::MouseListener {
    explicit EventListener(BoxComponent *owner);
    ~EventListener() override;
    EventListener(const EventListener &) = delete;
    EventListener &operator=(const EventListener &) = delete;
    void mouseEnter(const juce::MouseEvent &) override;
    void mouseMove(const juce::MouseEvent &) override;
    void mouseDrag(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    BoxComponent *owner;
  };
  // "boxscreenrectchanged" to an object that has it, on every move or resize on screen. Only such
  // boxes have one: every watcher listens to the component's parents, the layer shared by all boxes
  // among them.
  struct MovementWatcher : juce::ComponentMovementWatcher {
    explicit MovementWatcher(BoxComponent *o) : juce::ComponentMovementWatcher(o), owner(o) {}
    static std::unique_ptr<MovementWatcher> forBox(BoxComponent *o);
    void componentMovedOrResized(bool, bool) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override {}
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    BoxComponent *owner;
  };
  bool relativeDrag_ = false;
  bool focusGainedSent_ = false;
  bool annotationShown_ = false;
  juce::Component::SafePointer<juce::Component> mouseTarget_;
  juce::Component *textField_ = nullptr;  // not owned
  juce::MouseCursor savedCursor_;
  juce::Point<int> pressScreen_;
  EventListener listener_{this};
  std::unique_ptr<MovementWatcher> watcher_ = MovementWatcher::forBox(this);
  void textFieldChanged();
  static inline ToolbarCaptionComponent *s_caption = nullptr;  // owned
  static inline bool s_specialHitTestMode = false;
  static inline juce::Point<int> s_lastorigin;
};

#endif
