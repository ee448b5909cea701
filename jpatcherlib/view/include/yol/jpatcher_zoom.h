// The zoom of a patcher view: the controller that maps canvas coordinates (the patcher's own,
// doubles) to world pixels (the world component's, whose pixel at the controller's offset is the
// canvas origin) and re-lays out every zoomable component of the view when the factor changes; the
// components that live in canvas space; and the sets of selected components.
#ifndef YOL_JPATCHER_ZOOM_H
#define YOL_JPATCHER_ZOOM_H

// The toolkit first: the kernel's headers rename `error` inside the program.
#include <juce_gui_basics/juce_gui_basics.h>

#include "yol/ext_object.h"

class PatcherComponentBase;

class ZoomController {
 public:
  // The root's whole subtree is re-laid out on a zoom change; the world component's pixels are
  // world coordinates, with the canvas origin at (offsetX, offsetY). Owns only its animator.
  ZoomController(juce::Component *root, juce::Component *world, int offsetX, int offsetY);

  double getZoomFactor() const { return zoom_; }
  // The canvas-to-world scale, without translation: what zoomable components paint through.
  const juce::AffineTransform &getTransformForPaint() const { return toWorld_; }
  // Stores the factor, scales both transforms by it in single precision and re-lays out the root.
  void ZoomTo(double factor);
  // Updates the bounds of every zoomable component at or below the component, parents before their
  // children and the front-most child first. Null is ignored.
  void notifyZoom(juce::Component *component);

  void canvasToWorld(double x, double y, int &ix, int &iy) const;
  void canvasToComponentPosition(const juce::Component *component, double x, double y, int &ix,
                                 int &iy) const;
  void worldToCanvas(int ix, int iy, double &x, double &y) const;
  void componentPositionToCanvas(const juce::Component *component, int ix, int iy, double &x,
                                 double &y) const;
  // Either pointer may be null.
  void getOffset(int *x, int *y) const;

  // Milliseconds over which bounds updates glide; 0 moves at once.
  void setAnimationDuration(int ms) { animationMs_ = ms; }
  int getAnimationDuration() const { return animationMs_; }
  juce::ComponentAnimator &getComponentAnimator() { return animator_; }

  juce::Component *getWorldComponent() const { return world_; }

 private:
  juce::Component *root_;
  juce::Component *world_;
  double zoom_ = 1.0;
  juce::AffineTransform toWorld_;
  juce::AffineTransform toCanvas_;
  int offsetX_, offsetY_;
  juce::ComponentAnimator animator_;
  int animationMs_ = 0;
};

// A component that lives in canvas space: it knows its canvas rectangle, takes its pixel bounds from
// the controller and paints through the controller's transform. It owns its children.
class ZoomableComponent : public juce::Component {
 public:
  explicit ZoomableComponent(ZoomController *controller);
  ~ZoomableComponent() override;

  virtual void paint(juce::Graphics &g, const juce::AffineTransform &transform);
  virtual void paintOverChildren(juce::Graphics &g, const juce::AffineTransform &transform);
  virtual void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) = 0;

  void paint(juce::Graphics &g) override;
  void paintOverChildren(juce::Graphics &g) override;

  ZoomController *getZoomController() const { return controller_; }
  // Re-lays the component out in its parent (which it must have) from its canvas rectangle: both
  // corners are rounded, not the size, so rectangles that touch in canvas space touch in pixels.
  void updateComponentBounds();

  // Whether a component is a zoomable one (by the property every zoomable component sets).
  static bool isZoomable(const juce::Component *component);

 private:
  ZoomController *controller_;
};

// A zoomable component that can be selected in a patcher view (box and cord components).
class SelectableComponent : public ZoomableComponent {
 public:
  explicit SelectableComponent(ZoomController *controller) : ZoomableComponent(controller) {}

  virtual t_object *getObject() = 0;
  // "box" or "patchline".
  virtual t_symbol *getType() = 0;
  virtual bool canSelect() { return true; }
  virtual void selectionStatusChanged(bool) {}

  // The "selected" property, which the selection set keeps.
  bool isSelected() const;
};

// The selected boxes or cords of a patcher view. What selecting does is the patcher component's.
class SelectedComponentSet : public juce::SelectedItemSet<SelectableComponent *> {
 public:
  void init(PatcherComponentBase *owner) { owner_ = owner; }
  PatcherComponentBase *getOwner() const { return owner_; }
  void itemSelected(SelectableComponent *item) override;
  void itemDeselected(SelectableComponent *item) override;

 private:
  PatcherComponentBase *owner_ = nullptr;
};

#endif
