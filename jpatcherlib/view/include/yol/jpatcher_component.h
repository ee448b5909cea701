// The patcher component: the toolkit component that shows one view of a patcher. It reads the
// patcher and its view for what the tree shows, maps between canvas, world, component and screen
// coordinates, zooms, keeps the scrollable area large enough for every box, for the view's
// "minimumviewspan" and for what is visible, shows or fades boxes and cords as the view is locked,
// unlocked or switched to presentation, and takes the notifications the view hands on.
//
// Every toolkit callback of the component that reaches objects runs through jui_callback
// (yol/jui_callback.h), which holds the main thread's abort point around it.
#ifndef YOL_JPATCHER_COMPONENT_H
#define YOL_JPATCHER_COMPONENT_H

#include <memory>
#include <unordered_map>
#include <vector>

#include "yol/ext_dictionary.h"
#include "yol/ext_qelem.h"
#include "yol/jdrag_recipient.h"
#include "yol/jgraphics_types.h"
#include "yol/jmenu.h"
#include "yol/jpatcher_inspectorbutton.h"
#include "yol/jpatcher_layers.h"
#include "yol/jpatcher_scaling.h"
#include "yol/jpatchline_component.h"
#include "yol/jpatcher_sizing.h"
#include "yol/jpatcher_viewport.h"
#include "yol/jui_callback.h"

class BoxComponent;

// What the editing commands' enablers know of a view's selection (menu_selectioninfo), in this order.
typedef struct _pvselinfo {
  t_int32 boxes, lines;  // selected
  t_int32 hiddenboxes, hiddenlines;
  t_int32 clickboxes;              // boxes that respond to clicks
  t_int32 ignoreclickboxes;        // boxes that ignore clicks, whose "ignoreclick" the user may set
  t_int32 bgboxes;                 // background boxes
  t_int32 colorboxes;              // boxes with a "color" method
  t_int32 colorindex;              // the common legacy colour index; -1 none, -2 mixed
  t_int32 unused;                  // left as it was
  t_int32 infoboxes;               // boxes that understand "info"
  t_int32 fixwidthboxes;           // boxes with a "bfixwidth" method
  t_int32 subpatcherboxes;         // boxes that understand "subpatcher"
  t_int32 presentationboxes;       // boxes in presentation
  t_int32 watchpointlines;         // cords with a watchpoint
  t_int32 flaggedwatchpointlines;  // cords whose watchpoint has flags
  t_int32 sameclass;               // 1 when all selected boxes are of one class (or none is selected)
  t_int32 editing;                 // 1 while a box's text is being edited
} t_pvselinfo;

class PatcherComponent : public PatcherComponentBase,
                         public DragRecipient,
                         public juce::DragAndDropContainer,
                         public juce::FileDragAndDropTarget {
 public:
  // The view owns the component; neither object is owned by it.
  PatcherComponent(t_object *patcher, t_object *view);
  ~PatcherComponent() override;

  t_object *getPatcher() const { return patcher_; }
  t_object *getPatcherView() const { return view_; }
  t_object *getPatcherController() const { return controller_; }
  double getZoomFactor() { return getZoomController().getZoomFactor(); }
  bool getLocked() const;
  bool getPresentation() const;
  void setPresentation(bool flag);
  // Locking is done by the view.
  void setLocked(bool) {}
  bool getUnlockedInteraction() const;
  bool getForegroundVisible() { return getLayer(foreground)->isVisible(); }
  bool getBackgroundVisible() { return getLayer(background)->isVisible(); }
  bool getConnectionsVisible() const { return connectionsVisible_ != 0; }
  // The patcher's background colour when locked, its editing background colour when not.
  juce::Colour getCurrentBackgroundColour();

  // ---- Preferences, one set for the program ("box_selectioncolor", "assistance_bgcolor",
  // "assistance_textcolor", "patcher_boxfadetime", "patcher_scrollanimatetime"), defined at the
  // first construction. Colours keep 8 bits a channel.
  // (Written as numbers: the toolkit's named colours may not be made yet when these are.)
  static inline juce::Colour s_boxselectioncolor{0x80808080u};    // grey at alpha 0.5
  static inline juce::Colour s_assistancebgcolor{0x8c000000u};    // black at alpha 0.55
  static inline juce::Colour s_assistancetextcolor{0xffffffffu};  // white
  static inline t_atom_long s_boxfadetime = 200;  // milliseconds (s_scrollanimatetime: Scrolling)
  juce::Colour getBoxSelectionColour() const { return s_boxselectioncolor; }

  // ---- Listeners: each hears the mouse over boxes, cords, inlets and outlets, and is told when the
  // component goes (last added first).
  void addPatcherComponentListener(PatcherComponentListener *listener);
  void removePatcherComponentListener(PatcherComponentListener *listener);
  const std::vector<PatcherComponentListener *> &getPatcherComponentListeners() const { return listeners_; }

  // ---- Cord components: one per cord of the view, children of the cords layer, made and deleted
  // by the cord notifications.
  SelectableComponent *PatchlineComponentFromPatchline(t_object *cord) const;
  const std::vector<SelectableComponent *> &getCordComponents() const { return cords_.components; }
  // Takes the cord's component into the table and the cords layer (replacing and deleting one the
  // cord had).
  void addCordComponent(t_object *cord, SelectableComponent *component);
  // Deselects and deletes the cord's component; nothing for a cord without one.
  void removeCordComponent(t_object *cord);
  // The cord notifications (patcher_component_cords.cpp). A cord is shown unless the view is in
  // presentation, or locked and the cord hidden; each change of extent asks one deferred bounds update.
  // The patcher made the cord: a component for it in the cords layer (also for every cord of the
  // patcher when the component is made).
  void linenotify_newobject(t_object *cord);
  // The cord is going: the listeners hear of it (last added first), then its component fades out and
  // is deselected and deleted.
  void linenotify_free(t_object *cord);
  void linenotify_linechanged(t_object *cord);
  void linenotify_hidden(t_object *cord);
  void linenotify_color(t_object *cord);
  void linenotify_addwiretap(t_object *cord);
  void linenotify_removewiretap(t_object *cord);
  void linenotify_pulsate(t_object *cord);

  // ---- Images
  // The content painted (its background always) into a new image: the component rectangle between
  // the canvas corners of a rectangle with positive width and height, clipped to the content, else
  // the whole content.
  std::unique_ptr<juce::Image> createPatcherSnapshot(const t_rect *rect);
  // While the view is invisible: the cached images of boxes that buffer to an image, and the cords
  // layer's image, are dropped.
  void freeCachedImages();

  // ---- Coordinates
  void worldToCanvas(int x, int y, double &cx, double &cy) const;
  void canvasToWorld(double cx, double cy, int &x, int &y) const;
  void componentPositionToCanvas(const juce::Component *component, int x, int y, double &cx,
                                 double &cy) const;
  void canvasToComponentPosition(const juce::Component *component, double cx, double cy, int &x,
                                 int &y) const;
  void worldToScreen(int x, int y, int &sx, int &sy) const;
  void screenToWorld(int sx, int sy, int &x, int &y) const;
  void canvasToScreen(double cx, double cy, int &sx, int &sy) const;
  void screenToCanvas(int sx, int sy, double &cx, double &cy) const;

  // ---- Zoom and bounds
  void ZoomTo(double factor);
  // Deferred: one update later on the main thread, however often asked; else at once.
  void updateBounds(bool deferred);
  void doUpdateBounds();
  // Set while boxes are moved or sized: the bounds update does nothing meanwhile.
  void setBoundsUpdateSuppressed(bool suppressed) { boundsUpdateSuppressed_ = suppressed; }
  bool getBoundsUpdateSuppressed() const { return boundsUpdateSuppressed_; }

  // ---- Scrolling (nothing happens without a viewport or with nothing in it)
  PatcherViewport &getPatcherViewport() { return static_cast<PatcherViewport &>(getViewport()); }
  // Milliseconds an animated scroll takes ("patcher_scrollanimatetime").
  static inline t_atom_long s_scrollanimatetime = 200;
  // Moves the view's top-left to the canvas point; null does nothing.
  void scrollViewportTo(const t_pt *point, bool animate);
  // Scrolls as little as shows the canvas rectangle's top-left corner and as much of it as fits.
  void scrollViewportToShow(const t_rect &rect, bool animate);
  void scrollSelectedObjectsIntoView(bool animate);
  // The canvas point under the centre of the visible area; (100, 100) without a viewport.
  void getVisibleCenterPoint(double &cx, double &cy);

  // ---- Visibility
  // After locking, unlocking or a presentation switch: fades boxes and cords in or out (animated:
  // over the patcher's "boxanimatetime", else over the box fade time), shows the layers the mode
  // has and keeps the canvas point at the top-left of the visible area.
  void updateVisibilityOfContent(bool animate, bool updateBoxBounds);
  // Hiding a layer first deselects its selected boxes.
  void setForegroundVisible(bool flag);
  void setBackgroundVisible(bool flag);
  void setConnectionsVisible(bool flag);
  void updateWhetherCordsLayerIsBufferedToImage();
  // Background boxes take clicks when the view is locked or the patcher's background is not.
  void patchernotify_bglocked();

  // ---- Notifications the view hands on: the selector, then the box or cord it concerns.
  void boxnotify(t_symbol *selector, t_object *box);
  void linenotify(t_symbol *selector, t_object *line);
  void patchernotify(t_symbol *selector);
  // The patcher's rectangle, its end (the view frees itself next) and its dirty state concern the
  // view alone.
  void patchernotify_rect() {}
  void patchernotify_free() {}
  void patchernotify_dirty() {}
  // The view's own changes.
  void patcherviewnotify_locked();
  void patcherviewnotify_presentation();
  void patcherviewnotify_viewspan() { doUpdateBounds(); }
  void patcherviewnotify_grid() { repaint(); }
  // A view that stops being active drops the cord being drawn.
  void patcherviewnotify_activate(bool active);

  // ---- Toolkit callbacks
  void resized() override;
  void paint(juce::Graphics &g) override;
  void paintOverChildren(juce::Graphics &) override {}
  void lookAndFeelChanged() override;

  // ---- Keys (patcher_keys.cpp). A cord being drawn takes every key (Escape drops it). A locked
  // view, or one with a mouse button down on it, hands keys to the viewport's scrolling. Otherwise,
  // Command is left to the menus; Tab deselects everything; arrows nudge the selected boxes (by the
  // grid with "gridsnap" on and no Shift, or "gridsnap" off and Shift, else by one unit), each press
  // one undoable move; Delete and Backspace delete the selection; the help key asks the one
  // selected box's help, else the program's; a key types into the one selected box (Return always,
  // others with the automatic box edit preference of the view's mode); any other key runs the
  // patcher key command bound to it at the mouse.
  // Keys that reach the end are tracked for the key objects; an unused Escape closes the find bar.
  bool keyPressed(const juce::KeyPress &key) override;
  // The same for a key a box (or its editor) with the focus did not use; the toolkit's own offer of
  // it that follows is then left alone.
  bool keyPressedInContent(const juce::KeyPress &key) override;
  // Tracked keys that are no longer held go to the keyup objects. Always false.
  bool keyStateChanged(bool isKeyDown) override;
  // The keys held, in the order they went down, a key code at most once; shared by every view.
  static inline std::vector<juce::KeyPress> s_current_keys_down;

  // ---- What the tree reads
  bool isViewLocked() override { return getLocked(); }
  // The holder (a palette's rounded window) paints the background of a locked view when it
  // answers "paintsbackground" with a non-zero value; a patcher window leaves it to the view.
  bool holderPaintsBackground() override;
  bool getForcePaintBackground() override { return forcePaintBackground_ != 0; }
  std::optional<juce::Colour> getBackgroundColour() override;
  std::optional<juce::Colour> getEditingBackgroundColour() override;
  juce::Point<double> getGridSize() override;
  bool getGridLines() override;
  int getNumBoxes() override;
  // The rubber band while one is dragged, in world pixels.
  std::optional<juce::Rectangle<int>> getMarquee() override;
  bool isDragAndDropOver() override { return dragAndDropActive_; }
  // Whether something is dragged over the view (n > 0): the drop frame shows; a change repaints.
  void setDragAndDropActive(t_atom_long n);
  // The box component that has the keyboard focus or holds the focused component, when it is one of
  // this view's; else null.
  BoxComponent *getFocusedChildBoxComponent();

  // ---- Drops of drag objects (drop_target.cpp): the patcher receives them, with the view along;
  // the drop's screen point goes to the drag ("setglobalcoords") before the drop is handed on.
  t_object *getDragReceiver() override;
  t_object *getDragReference() override;
  void itemDropped(const SourceDetails &details) override;
  // Files dragged from the desktop over the view (not over a box that takes them) are taken and
  // make nothing: the drop ends the file drag.
  bool isInterestedInFileDrag(const juce::StringArray &) override { return true; }
  void fileDragEnter(const juce::StringArray &, int, int) override {}
  void fileDragMove(const juce::StringArray &, int, int) override {}
  void fileDragExit(const juce::StringArray &) override {}
  void filesDropped(const juce::StringArray &files, int, int) override { fileDragExit(files); }

  // ---- Selection (the two sets are the frame's)
  using PatcherComponentBase::getSelectedBoxes;
  using PatcherComponentBase::getSelectedLines;
  // The selected boxes (cords) as object atoms, after `before` empty atoms and followed by `after`
  // ones. With *count 0 a new array of the total is made (none for a total of 0; the caller frees
  // it); otherwise *count must be at least the total. -1 for a null pointer or a short array.
  t_yol_err getSelectedBoxes(t_atom_long *count, t_atom **atoms, t_atom_long before = 0,
                             t_atom_long after = 0);
  t_yol_err getSelectedLines(t_atom_long *count, t_atom **atoms);
  // Selects exactly the named boxes (cords) shown in this view; in presentation only boxes that are
  // in presentation.
  t_yol_err setSelectedBoxes(t_atom_long count, t_atom *atoms);
  t_yol_err setSelectedLines(t_atom_long count, t_atom *atoms);
  t_atom_long boxselectcount() { return getSelectedBoxes().getNumSelected(); }
  t_atom_long lineselectcount() { return getSelectedLines().getNumSelected(); }
  // Drops what the view's mode cannot show (everything when locked, in presentation the boxes not in
  // it) and brings every selected box's handles up to date.
  void updateSelectionForView(SelectedComponentSet &set);
  void selectionChanged(SelectedComponentSet &set, SelectableComponent *component) override;
  // What every change of either selection resets (the last duplicated span, the scale tool).
  void notifySelectionChanged();
  // Whether the selection changed while a mouse button was down on the view (a click on empty space
  // clears it).
  bool getSelectionChangedDuringClick() const { return selectionChangedDuringClick_; }
  void setSelectionChangedDuringClick(bool flag) { selectionChangedDuringClick_ = flag; }
  // The span of the boxes last duplicated; empty again whenever the selection changes.
  const t_rect &getLastDuplicatedSpan() const { return lastDuplicatedSpan_; }
  void setLastDuplicatedSpan(const t_rect &span) { lastDuplicatedSpan_ = span; }

  // ---- Moving and sizing boxes: each gesture is one transaction of the editing controller
  // Boxes without a component in this view, or whose rectangle cannot be read, take no part.
  void beginMoveSelectedBoxes();
  // A move already under way is ended instead. The transaction is "<name> Box" or "<name> Boxes".
  void beginMoveBoxes(t_atom_long count, t_atom *atoms, const char *name);
  // dx, dy: the canvas distance from where the move began. With Shift the smaller of the two is
  // dropped while it is under 10.
  void moveBoxes(double dx, double dy);
  void endMoveBoxes();
  void beginSizeSelectedBoxes(SizingMode mode);
  // A size already under way is ended first.
  void beginSizeBoxes(t_atom_long count, t_atom *atoms, SizingMode mode);
  // dx, dy: the canvas distance the dragged handle moved from where the size began.
  void sizeBoxes(double dx, double dy);
  void endSizeBoxes();
  bool isMovingBoxes() const { return moving_; }
  bool isSizingBoxes() const { return sizing_; }
  SizingMode getSizingMode() const { return sizingMode_; }
  // After an Alt-duplicate a move takes both rectangles of its boxes along.
  void setMoveBothRects(bool flag) { moveBothRects_ = flag; }
  // Whether the move is a mouse drag on a box's body (its listeners hear of each step).
  void setDraggingBoxBody(bool flag) { draggingBoxBody_ = flag; }
  // The boxes of the move or size under way, as object atoms (see getSelectedBoxes for the array).
  t_yol_err getCurrentBoxes(t_atom_long *count, t_atom **atoms);
  // What a box component carries while it takes part: its rectangle at the start (in the view's
  // mode), that it takes part, and its font size before font scaling began.
  static const juce::Identifier PROP_START_X, PROP_START_Y, PROP_START_WIDTH, PROP_START_HEIGHT;
  static const juce::Identifier PROP_SIZING_BOX, PROP_START_FONTSIZE;

  // ---- Box components: one per box of the patcher, in its layer (background or foreground)
  // The box's component in this view, or null.
  BoxComponent *boxComponentFromBox(t_object *box) const;
  // In creation order.
  const std::vector<BoxComponent *> &getBoxComponents() const { return boxes_.components; }
  // The patcher made the box: a component for it, placed in its layer and stacking order.
  void boxnotify_newobject(t_object *box);
  // The box is going: a click on its component is finished first (ending a move or size and its
  // transaction), the mouse-near state forgets it, and the component fades out and is deleted.
  void boxnotify_free(t_object *box);
  // Places the box's component in its layer, behind the component of the next box in the
  // patcher's order (a background box only behind another background box), or at the front.
  void boxnotify_zorder(t_object *box);
  // What a box's attributes change in its component (nothing for a box without one).
  // Shown unless the box is hidden for this view.
  void boxnotify_hidden(t_object *box);
  // In a locked view the component takes clicks (with its children) unless the box ignores them.
  void boxnotify_ignoreclick(t_object *box);
  // The box joined or left the presentation: a component no longer shown is deselected.
  void boxnotify_presentation(t_object *box);
  void boxnotify_canhilite(t_object *box);
  // Every drawing layer of every box component is drawn again at the next paint.
  void invalidateAllBoxLayers();

  // ---- Mouse on boxes. A box component hands every event on here first; 1 means the event belongs
  // to the box's object (the box sends it its mouse message), 0 that the event was handled here.
  // What the mouse is over: nothing, a box's body, an inlet, an outlet (the index is its number), a
  // sizing handle (the index is the sizing mode) or a patch cord (the index is the segment).
  using PatcherComponentBase::focusGained;
  using PatcherComponentBase::focusLost;
  using PatcherComponentBase::keyPressed;
  using PatcherComponentBase::mouseDoubleClick;
  using PatcherComponentBase::mouseDown;
  using PatcherComponentBase::mouseDrag;
  using PatcherComponentBase::mouseEnter;
  using PatcherComponentBase::mouseExit;
  using PatcherComponentBase::mouseMove;
  using PatcherComponentBase::mouseUp;
  using PatcherComponentBase::mouseWheelMove;
  enum HitCode { HIT_NOTHING = 0, HIT_BOX = 1, HIT_INLET = 2, HIT_OUTLET = 3, HIT_SIZING = 4, HIT_LINE = 5 };
  // hit 0: the box is hit-tested here. A click in a locked view (or with Command) on a box that
  // takes clicks and whose hit test accepts the point is an interaction: the view's
  // "unlockedinteraction" stays on until the release. A box component deleted meanwhile gives 0.
  int mouseDown(const juce::MouseEvent &e, BoxComponent *box, int hit, int index, bool fromBox);
  int mouseDrag(const juce::MouseEvent &e, BoxComponent *box);
  int mouseUp(const juce::MouseEvent &e, BoxComponent *box);
  int mouseMove(const juce::MouseEvent &e, BoxComponent *box);
  int mouseEnter(const juce::MouseEvent &e, BoxComponent *box);
  int mouseExit(const juce::MouseEvent &e, BoxComponent *box);
  int mouseDoubleClick(const juce::MouseEvent &e, BoxComponent *box);
  int mouseWheelMove(const juce::MouseEvent &e, float dx, float dy, BoxComponent *box);
  int keyPressed(const juce::KeyPress &key, BoxComponent *box);
  int focusGained(FocusChangeType cause, BoxComponent *box);
  int focusLost(FocusChangeType cause, BoxComponent *box);
  // The box or cord component under the mouse, what part of it and the inlet, outlet or segment.
  juce::Component *getMouseNearComponent() const { return mouseNear_.component.getComponent(); }
  int getMouseNearPlace() const { return mouseNear_.place; }
  int getMouseNearIndex() const { return mouseNear_.index; }
  BoxComponent *getMouseNearBox() const;
  PatchlineComponent *getMouseNearLine() const;
  // The inspector button shown over a hovered box of an unlocked view, or null; removing it deletes it.
  InspectorButtonComponent *getInspectorButton() const { return inspectorButton_.getComponent(); }
  void removeInspectorButton();
  // Tells the listeners which place the mouse left and which it entered; nothing when unchanged.
  void updateMouseNearParameters(int place, juce::Component *component, int index);
  // World pixels of the last mouse event handled.
  double getLastMouseX() const { return lastMouseX_; }
  double getLastMouseY() const { return lastMouseY_; }
  bool isMouseDownOnView() const { return mouseIsDown_; }
  // ---- Mouse on empty space of the view (the content component hands its events on)
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseMove(const juce::MouseEvent &e) override;
  // A double click on empty space is recognised by its release.
  void mouseDoubleClick(const juce::MouseEvent &) override {}
  // Selects exactly the boxes (and, with cords, the cords) the world rectangle touches, every one
  // the view's mode shows without a rectangle; with toggle those touched that were not selected when
  // the drag began and those not touched that were.
  void selectWithin(bool boxes, bool cords, const juce::Rectangle<int> *rect, bool toggle);
  // "objectpalette" to the view at the event's canvas point, snapped to the grid with "gridsnap".
  void showObjectPalette(const juce::MouseEvent &e);
  static const juce::Identifier PROP_SELECTED_AT_DRAG_START;
  // A rubber band's two steps for one box or cord: note whether it was selected as the drag began,
  // and whether the band selects it (what it touches, or with toggle what it touches flipped).
  static void markSelectedAtDragStart(SelectedComponentSet &set, SelectableComponent *c);
  static bool bandSelects(const juce::Component &c, bool touched, bool toggle);
  // The box whose text is being edited, or null (text editing sets it).
  BoxComponent *getCurrentEditBox() const;
  // Frames the previous edit box again and tells the view's clients of "editbox".
  void setCurrentEditBox(BoxComponent *box);
  // ---- Text editing of boxes (box_component_edit.cpp)
  // Begins editing the box's text (nothing while the message debugger holds the kernel in its trace
  // loop, or for a box without a component here); a given text replaces the box's.
  void beginEditBox(t_object *box, const char *text);
  // Ends the current edit: the component of the box found again by its moniker (the box may have
  // been made again from its new text), or null; null when nothing was edited.
  BoxComponent *endEditBox();
  // Passed on to the text of the box being edited (a negative length selects to the end).
  void setEditBoxHighlightedRegion(int start, int length);
  void setEditBoxCaretPosition(int position);
  // The sizing handle shown while the mouse hovers over a box's bottom-right corner in an unlocked
  // patching view, or null. Removing it deletes the one shown when a handle is given.
  BoxSizingComponent *getBoxSizingTool() const { return sizingTool_.get(); }
  void removeBoxSizingTool(BoxSizingComponent *handle);

  // ---- Cords under the mouse in an unlocked view (patcher_cords.cpp)
  // The cord under the event's point: the first selected cord (in selection order) that is shown
  // and hit, else the first shown cord hit (in creation order); its segment in *segment. None while
  // the cords layer is hidden.
  PatchlineComponent *getPatchLineForMouseEvent(const juce::MouseEvent &e, int *segment);
  // A press on a cord: Command on a segment after the first removes the corner before it; Shift
  // toggles the cord's selection; otherwise the cord alone is selected, and a plain press starts
  // dragging the segment as one transaction "Move Segment" (which the release ends).
  void handleClickOnPatchline(const juce::MouseEvent &e, PatchlineComponent *cord, int segment);
  // Moves the dragged segment by the canvas distance from the last event handled.
  void handleDragPatchline(const juce::MouseEvent &e);
  PatchlineComponent *getDraggedCord() const { return draggedCord_.getComponent(); }
  int getDraggedSegment() const { return draggedSegment_; }
  // Toggled by popup-menu clicks on cords and on empty space.
  bool getContextualFlag() const { return contextual_; }

  // ---- Drawing patch cords (patcher_connect.cpp). The cord being drawn from an outlet is a cord of
  // the patcher, open at its end, whose last corner follows the mouse: in one drag (press on the
  // outlet, release over the inlet) or corner by corner (segmented: each click adds a corner, a
  // click near an inlet connects). The target is the nearest inlet the outlet may connect to within
  // 24 canvas units of that corner (1 when segmented), on a box other than the source and, while
  // the patcher's background is locked, not a background box; it is the mouse-near inlet.
  // Events are taken at their canvas point; the canvas forms do the same at a canvas point.
  // Starts a cord from the box's outlet (its first corner at the point), straightened within 5 when
  // segmented, not at all when dragged; nothing while one is pending or when it cannot be made.
  void startConnecting(t_object *box, t_atom_long outlet, const juce::MouseEvent &e);
  void startConnecting(t_object *box, t_atom_long outlet, double x, double y);
  // Adds a corner at the point (the new last corner follows the mouse).
  void insertPendingLineEndpoint(const juce::MouseEvent &e);
  void insertPendingLineEndpoint(double x, double y);
  // Moves the last corner to the point and finds the target inlet there.
  void updatePendingLineEndpoint(const juce::MouseEvent &e);
  void updatePendingLineEndpoint(double x, double y);
  void updateHighlightedInlet(double x, double y);
  // Connects the cord to the target inlet through the controller (one "Connect" step) and selects
  // it; without a target, when cancelling or when the connection is refused, the cord is freed.
  void finishPendingLine(bool cancel);
  t_object *getPendingLine() const { return pendingLine_; }
  bool getSegmentedConnection() const { return segmentedConnection_ != 0; }
  void setSegmentedConnection(bool flag) { segmentedConnection_ = flag ? 1 : 0; }

  // ---- Editing commands (patcher_commands.cpp). Each acts on the selection and changes the patcher
  // through its editing controller; nothing happens when the list a command needs is empty.
  // Removes the selected boxes, then the selected cords that are left (a cord of a removed box went
  // with it): one undo step "Delete" when both kinds were selected, else the controller's own.
  void deleteSelection();
  // The text and clipboard commands. A box whose text is being edited takes them itself; in a
  // locked view the focused box's object gets "bcopy", "bcut", "bpaste", "bclear", "bundo", "bredo"
  // or "bpastepic" with the view (nothing without a focused box); in an unlocked view they act on the
  // selection.
  void menu_copy(bool compressed);
  void menu_cut();
  // Unlocked: everything is deselected and the clipboard pasted, at the last mouse-down point on the
  // canvas when asked.
  void menu_paste(bool atMouse);
  void menu_clear();
  // Unlocked: a cord being drawn goes first (undo only); the selected boxes are scrolled into view.
  void menu_undo();
  void menu_redo();
  // Unlocked: the clipboard's picture as an "fpic" box, placed by pictureRectInView.
  void menu_pastepic();
  // Where a pasted picture of w by h goes: centred in the visible canvas rectangle along each axis
  // where it fits, else at the rectangle's left (top) edge.
  static t_rect pictureRectInView(const t_rect &visible, double w, double h);
  // Unlocked: every box and cord the view shows, between "startdrag" and "enddrag" to the view's
  // clients.
  void menu_selectall();
  // The clipboard's boxes replace the selected boxes.
  void menu_pastereplace();
  // The file pasted at the last mouse-down point on the canvas.
  void menu_pastefrom(const char *name);
  // Copies the selected boxes (and a box being edited, whose editing ends). After a duplicate whose
  // copies were moved, the next one lands at the same offset from the boxes it copies.
  void menu_dup();
  // The controller's edits of the selected boxes (line up takes the cords when no box is selected;
  // hide and show take the cords too; fix width takes the box being edited first).
  void menu_lineup();
  void menu_lineupconnections();
  void menu_fixwidth();
  void menu_setdefaults();
  void menu_addtopresentation();
  void menu_removefrompresentation();
  void menu_includebg();
  void menu_excludebg();
  void menu_ignoreclick();
  void menu_respondtoclick();
  void menu_hide();
  void menu_show();
  void menu_bringforward();
  void menu_sendbackward();
  void menu_bringtofront();
  void menu_sendtoback();
  // False when every box of the patcher is selected; else whether a selected box can move.
  bool canAnySelectedMoveForward();
  bool canAnySelectedMoveBackward();
  // Each selected box is sent "help", "reference" or "openquery"; without a selection, the class
  // named by the text of the box being edited is looked up instead.
  void menu_help();
  void menu_reference();
  void menu_queryselected();
  // The view is sent "nameinspector" (named) or "inspector" with the selected boxes.
  void menu_dialog(bool named);
  // The view is sent "applyboxprototype" with each selected box and the name.
  void menu_prototype(t_symbol *name);
  // With exactly one box selected, the view is sent "saveboxprototype" with it.
  void menu_saveprototype();
  // The view is sent "listboxprototype" or "boxcontextitems" with the first selected box, the menu
  // and the command.
  void menu_listprototypes(t_jmenu *menu, t_jcommand *command);
  void menu_listboxcontextitems(t_jmenu *menu, t_jcommand *command);
  // With exactly one box selected: the box's own context entries, one menu item each.
  void listboxcontext(t_jmenu *menu, t_jcommand *command);
  // The font panel set to the selected boxes (or the box being edited, or the patcher) and shown.
  void menu_showfontpanel();
  void menu_hidefontpanel();
  // Each selected box is sent "bfont" with the font number and size.
  void menu_font(t_atom_long font, t_atom_long size);
  // Index 2 or less: every selected cord and box takes its class's default colour (black without
  // one); else entry index - 2 of the legacy box colours. Not an undoable edit.
  void menu_wcolor(t_atom_long index);
  // The colour menu for the selected cords and boxes.
  void menu_colorpopup();
  // Each selected cord is sent "addwiretap", "removewiretap" or "disablewiretap".
  void menu_addwiretap(t_atom_long wiretapFlags);
  void menu_removewiretap();
  void menu_disablewiretap();
  // The scale tool over the selection: the same command again removes it, the other mode replaces it.
  // Any change of the selection removes it.
  void menu_scale();
  void menu_scalespace();
  BoxScalingComponent *getBoxScalingTool() const { return scalingTool_.get(); }
  bool isScaleActive() const;
  bool isScaleSpaceActive() const;
  void removeBoxScalingTool();
  // Inverts the patcher's "bglocked".
  void menu_lockbg();
  // Invert, show or hide the foreground or background layer, or the cords.
  void menu_showfg();
  void menu_showbg();
  void menu_showforeground() { setForegroundVisible(true); }
  void menu_hideforeground() { setForegroundVisible(false); }
  void menu_showbackground() { setBackgroundVisible(true); }
  void menu_hidebackground() { setBackgroundVisible(false); }
  void menu_showobjectconnections();
  void menu_hideobjectconnections();
  // What the selection holds, for the view's command enablers.
  void menu_selectioninfo(t_pvselinfo *info);

  // ---- Encapsulate and de-encapsulate (encapsulate.cpp), each one transaction of the editing
  // controller. Encapsulating moves the selected boxes into a new subpatcher box ("p") at the
  // selection's top-left (inside, that corner is at 50, 100): every cord that crossed the
  // selection's border becomes an inlet box 60 above or an outlet box 60 below the boxes inside and
  // a cord to or from the new box outside. Inlet and outlet boxes with cords from or to boxes
  // outside the selection stay outside. De-encapsulating puts the contents of every selected
  // subpatcher box back at the box's place, joins the outside cords through its inlets and outlets
  // to the boxes inside and removes those and the box; the contents are selected.
  void menu_encapsulate();
  void menu_deencapsulate();
  // One subpatcher box of the patcher: 1, or 0 when its contents could not be copied.
  int menu_dodeencapsulate(t_object *patcher, t_object *box);
  // Makes the box dictionary (taken over; with a "patcher" dictionary, also taken, when one is given)
  // in the patcher through the controller, the patcher's first view being the current view, and
  // selects it: the new box, or null.
  static t_object *menu_encapsulate_new_object(t_dictionary *box, t_dictionary *subpatcher, t_object *patcher,
                                               t_object *controller);
  // A crossing: one new inlet (outlet) box, the box inside and its inlet (outlet) that the crossing
  // cords reach, and the boxes outside with their outlet (inlet) numbers.
  struct Encap;
  using EncapList = std::vector<std::unique_ptr<Encap>>;
  // Where the new inlet or outlet box goes across: the box's left edge plus the inlet's (outlet's)
  // offset, or for a merged crossing the average place of its boxes; a place outside 0 ... 5000
  // posts "something is wrong" (and is used).
  static void menu_encapsulate_get_encap_xy(t_object *patcher, const Encap &e, t_atom_long &x,
                                            t_atom_long &y);
  // Orders the crossings left to right (ties top to bottom) and merges those of different boxes
  // that the same outside ends reach into one.
  static void menu_encapsulate_neatify(EncapList &list);

 private:
  // ---- Editing commands (patcher_commands.cpp)
  // Whether a selected box answers the question (not when every box is selected).
  bool canAnySelectedMove(const char *question);
  // The view's typed message with the first selected box, the menu and the command.
  void tellViewWithFirstBox(const char *message, t_jmenu *menu, t_jcommand *command);
  // Each selected cord is sent the message with the two words.
  void sendToSelectedLines(const char *message, t_atom_long a, t_atom_long b);
  // The scale tool shown, or null.
  std::unique_ptr<BoxScalingComponent> scalingTool_;
  void toggleBoxScalingTool(bool scaleMode);

  static void updateBoundsForPatcherComponent(PatcherComponent *x);
  // Runs the body with the view position kept on the canvas point at the top-left of the visible area.
  template <class F>
  void keepingVisibleTopLeft(F &&body);

  // Fades the component in (when not visible) or out (when visible) through the toolkit's animator.
  static void fade(juce::Component *component, bool in, int ms);
  // Sets the colours to their defaults and defines the preferences, once for the program.
  static void definePreferences();

  t_object *patcher_;
  t_object *view_;
  t_object *controller_;
  int connectionsVisible_ = 1;
  bool dragAndDropActive_ = false;
  std::vector<PatcherComponentListener *> listeners_;
  struct CordTable {
    std::unordered_map<t_object *, SelectableComponent *> byCord;
    std::vector<SelectableComponent *> components;
  };
  CordTable cords_;
  t_qelem *boundsUpdate_ = nullptr;
  bool boundsUpdateSuppressed_ = false;
  int forcePaintBackground_ = 0;

  // Selection, moves and sizes.
  void takeCurrentBoxes(t_atom_long count, t_atom *atoms, const char *name);
  void finishMoveOrSizeObjects();
  void tellListeners(void (PatcherComponentListener::*what)(PatcherComponentBase *));
  // The rectangle the view's mode shows: "presentation_rect" or "patching_rect".
  t_symbol *rectNameForView() const;
  // Gives a selected box of a presentation view its eight handles, and takes them from any other.
  void updateBoxHandles(SelectableComponent *component);
  std::vector<juce::Component::SafePointer<SelectableComponent>> currentBoxes_;
  bool moving_ = false;
  bool sizing_ = false;
  bool transactionOpen_ = false;
  bool moveBothRects_ = false;
  bool draggingBoxBody_ = false;
  bool selectionChangedDuringClick_ = false;
  SizingMode sizingMode_ = SIZING_NONE;
  t_rect lastDuplicatedSpan_{};

  // Box components, deleted with the table (before the patcher component's parts go).
  struct BoxTable {
    std::unordered_map<t_object *, BoxComponent *> byBox;
    std::vector<BoxComponent *> components;
    BoxTable() = default;
    BoxTable(const BoxTable &) = delete;
    BoxTable &operator=(const BoxTable &) = delete;
    ~BoxTable();
  };
  // One component for every box of the patcher, back-most first (at construction).
  void makeBoxComponents();
  BoxTable boxes_;
  // The hover sizing handle, a child of its box's layer (patcher_mouse.cpp); deleted before the boxes.
  std::unique_ptr<BoxSizingComponent> sizingTool_;
  // Shows, keeps or deletes the hover handle after a move over the box at a world point.
  void updateBoxSizingTool(const juce::MouseEvent &world, BoxComponent *box, int place);
  // The same for the inspector button (inspector_button.cpp): shown over the body's left edge
  // without Command, Shift or Alt while at most one box is selected (in presentation only over an
  // object box being edited), a child of the tools layer, which owns it.
  void updateInspectorButton(const juce::MouseEvent &world, BoxComponent *box, int place);
  juce::Component::SafePointer<InspectorButtonComponent> inspectorButton_;

  // ---- Mouse state of one click (patcher_mouse.cpp); every field is cleared by the release.
  struct MouseNear {
    juce::Component::SafePointer<juce::Component> component;
    int place = HIT_NOTHING;
    int index = 0;
  };
  void takeMouseDown(const juce::MouseEvent &world);
  // The box's hit test at a world point: the code, its index in *index.
  int hitTestBox(BoxComponent *box, int x, int y, int *index);
  void setUnlockedInteraction(bool flag);
  void clearClick();
  // The release of the click on a box component that is going: at the press point, with the
  // modifiers of the press.
  void finishClickOn(BoxComponent *box);
  MouseNear mouseNear_;
  juce::Component::SafePointer<juce::Component> clicked_;
  juce::Component::SafePointer<juce::Component> currentEditBox_;
  int hitCode_ = HIT_NOTHING, hitIndex_ = 0;
  juce::ModifierKeys modsAtDown_;
  int mouseDownX_ = 0, mouseDownY_ = 0, lastMouseX_ = 0, lastMouseY_ = 0;
  bool mouseIsDown_ = false, shiftAdded_ = false, editOnMouseUp_ = false, duplicated_ = false;
  bool contextual_ = false, clickMoved_ = false;
  bool rubberBand_ = false;
  juce::Rectangle<int> dragRect_;  // world pixels
  uint32_t mouseDownTime_ = 0;     // the interface clock at the press
  void repaintDragRect();
  void endOpenTransaction();

  // ---- Cords (patcher_component_cords.cpp, patcher_cords.cpp)
  PatchlineComponent *cordComponentFromCord(t_object *cord) const;
  // One component for every cord of the patcher (at construction).
  void makeCordComponents();
  // A press at the world event's point on a cord is a click on it; false when no cord is there.
  bool clickOnPatchline(const juce::MouseEvent &world);
  // The release ends a segment drag; the bounds are updated when a cord was dragged.
  void releaseDraggedCord();
  // Rubber bands: which cords were selected when the drag began, and the cords a band selects.
  void markCordsSelectedAtDragStart();
  void selectCordsWithin(const juce::Rectangle<int> *rect, bool toggle);
  // The mouse-near state of a move over empty space: the cord under the mouse, or nothing.
  void hoverOverCords(const juce::MouseEvent &e);
  juce::Component::SafePointer<PatchlineComponent> draggedCord_;
  int draggedSegment_ = 0;

  // ---- The cord being drawn (patcher_connect.cpp)
  // The event's point on the canvas.
  t_pt canvasPointOf(const juce::MouseEvent &e);
  // A press on an outlet: selects nothing and starts a cord, segmented as "segpatchcords" says,
  // the other way with Shift.
  void startConnectingFromOutlet(const juce::MouseEvent &e, t_object *box, int outlet);
  // A press while a cord is pending, on the box or (null) on empty space.
  void clickWithPendingLine(const juce::MouseEvent &e, BoxComponent *box);
  // The cord being drawn went with its box or patcher: it is forgotten.
  void pendingLineFreed(t_object *line);
  t_object *pendingLine_ = nullptr;
  int segmentedConnection_ = 0;

  // ---- Keys (patcher_keys.cpp)
  // What keyPressed does with a key, from whichever side it came.
  bool handleKey(const juce::KeyPress &key);
  // The viewport's key scrolling: whether it used the key.
  bool scrollByKey(const juce::KeyPress &key);
  // An arrow key moves the selected boxes once, as one complete move; false for other keys.
  bool nudgeSelectedBoxes(const juce::KeyPress &key);
  // Types the key into the one selected box when the view's mode allows it; whether it began.
  bool typeIntoSelectedBox(const juce::KeyPress &key);
  // The patcher key command bound to the key's character (or its other case), sent to the view at
  // the mouse; false when none is bound.
  bool runKeyCommand(const juce::KeyPress &key);
};

// Keeps the start rectangle's width to height while a handle is dragged: edge handles size the
// other axis about the start's centre, corner handles keep the opposite corner.
void constrainAspectRatio(SizingMode mode, double &left, double &top, double &right, double &bottom,
                          const t_rect &start);

// The preferences' accessors, in the attribute form (object, attribute, count, atoms): a getter
// makes the atoms (four floats for a colour, one long for a time), a colour setter answers the
// conversion's error and keeps the colour for fewer than three atoms.
t_yol_err patchercomponent_getboxselectioncolor(t_object *x, t_object *attr, t_atom_long *argc,
                                                t_atom **argv);
t_yol_err patchercomponent_setboxselectioncolor(t_object *x, t_object *attr, t_atom_long argc, t_atom *argv);
t_yol_err patchercomponent_getassistancebgcolor(t_object *x, t_object *attr, t_atom_long *argc,
                                                t_atom **argv);
t_yol_err patchercomponent_setassistancebgcolor(t_object *x, t_object *attr, t_atom_long argc, t_atom *argv);
t_yol_err patchercomponent_getassistancetextcolor(t_object *x, t_object *attr, t_atom_long *argc,
                                                  t_atom **argv);
t_yol_err patchercomponent_setassistancetextcolor(t_object *x, t_object *attr, t_atom_long argc,
                                                  t_atom *argv);
t_yol_err patchercomponent_getboxfadetime(t_object *x, t_object *attr, t_atom_long *argc, t_atom **argv);
t_yol_err patchercomponent_setboxfadetime(t_object *x, t_object *attr, t_atom_long argc, t_atom *argv);
t_yol_err patchercomponent_getscrollanimatetime(t_object *x, t_object *attr, t_atom_long *argc,
                                                t_atom **argv);
t_yol_err patchercomponent_setscrollanimatetime(t_object *x, t_object *attr, t_atom_long argc, t_atom *argv);

YOL_BEGIN_C
// Binds each key-name symbol ("key_return", "key_esc", ...) to its toolkit key code, carried in the
// symbol's bound word; "key_grave" and "key_optionspace" stay unbound. A step of the start-up list.
void jpatcher_api_initkeycodes(void);
YOL_END_C

#endif
