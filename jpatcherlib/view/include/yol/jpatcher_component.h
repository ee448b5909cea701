// The patcher component: the toolkit component that shows one view of a patcher. It reads the
// patcher and its view for what the tree shows, maps between canvas, world, component and screen
// coordinates, zooms, and keeps the scrollable area large enough for every box, for the view's
// "minimumviewspan" and for what is visible.
#ifndef YOL_JPATCHER_COMPONENT_H
#define YOL_JPATCHER_COMPONENT_H

#include "yol/ext_qelem.h"
#include "yol/jgraphics_types.h"
#include "yol/jpatcher_layers.h"
#include "yol/jpatcher_viewport.h"

class PatcherComponent : public PatcherComponentBase {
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
  // The patcher's background colour when locked, its editing background colour when not.
  juce::Colour getCurrentBackgroundColour();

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
  void patcherviewnotify_viewspan() { doUpdateBounds(); }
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

  void resized() override;
  void paint(juce::Graphics &g) override;
  void paintOverChildren(juce::Graphics &) override {}
  void lookAndFeelChanged() override;

  // ---- What the tree reads
  bool isViewLocked() override { return getLocked(); }
  bool holderPaintsBackground() override { return false; }
  bool getForcePaintBackground() override { return forcePaintBackground_ != 0; }
  std::optional<juce::Colour> getBackgroundColour() override;
  std::optional<juce::Colour> getEditingBackgroundColour() override;
  juce::Point<double> getGridSize() override;
  bool getGridLines() override;
  int getNumBoxes() override;
  std::optional<juce::Rectangle<int>> getMarquee() override { return std::nullopt; }
  bool isDragAndDropOver() override { return false; }

 private:
  static void updateBoundsForPatcherComponent(PatcherComponent *x);

  t_object *patcher_;
  t_object *view_;
  t_object *controller_;
  t_qelem *boundsUpdate_ = nullptr;
  bool boundsUpdateSuppressed_ = false;
  int forcePaintBackground_ = 0;
};

#endif
