// The fixed tree of components under a patcher component: the content component (background,
// empty-patcher hint, grid, marquee), the world component spanning world coordinates, and the six
// layers that hold boxes, cords and editing tools in a fixed stacking order, any of which can keep
// its painting in an image of the visible area. PatcherComponentBase builds the tree and declares
// what the tree reads of the patcher and its view; the patcher component fills that in.
#ifndef YOL_JPATCHER_LAYERS_H
#define YOL_JPATCHER_LAYERS_H

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "yol/jpatcher_zoom.h"

class PatcherComponentBase;

class PatcherWorldComponent : public juce::Component {
 public:
  PatcherWorldComponent();
  ~PatcherWorldComponent() override;
};

class PatcherLayerComponent : public juce::Component {
 public:
  explicit PatcherLayerComponent(PatcherComponentBase *owner);
  ~PatcherLayerComponent() override;

  // Keeps the layer's painting in an image of the visible area; a change drops the image.
  void setBufferComponentAndChildrenToImage(bool buffer);
  bool getBufferComponentAndChildrenToImage() const { return buffer_; }
  // Drops the image and the last view and origin positions (the last zoom stays).
  void invalidateBufferedImage();

  // The image (null when none) and whether a repaint is pending, for whoever inspects the layer.
  const juce::Image *getBufferedImage() const;
  bool needsRepaint() const { return needsRepaint_; }
  void setOpacity(float opacity) { opacity_ = opacity; }

 private:
  class Buffer;
  friend class Buffer;
  // Paints the layer through its image (the buffered layer algorithm).
  void paintBuffered(juce::Graphics &g);

  PatcherComponentBase *owner_;
  bool buffer_ = false;
  std::unique_ptr<juce::Image> image_;
  int lastViewX_ = 0, lastViewY_ = 0;
  int lastOriginX_ = 0, lastOriginY_ = 0;
  double lastZoom_ = 0.0;
  bool needsRepaint_ = false;
  float opacity_ = 1.0f;
  juce::RectangleList<int> dirty_;  // in layer pixels: what was asked to repaint since the last paint
};

class PatcherContentComponent : public juce::Component {
 public:
  explicit PatcherContentComponent(PatcherComponentBase *owner);
  ~PatcherContentComponent() override;

  // Remakes the grid tile when the cell size, background colour or grid lines changed.
  void makeGridBrushImageCurrent();
  const juce::Image *getGridImage() const { return grid_.get(); }
  int getGridCellWidth() const { return cellW_; }
  int getGridCellHeight() const { return cellH_; }

  void mouseMove(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;
  void paintOverChildren(juce::Graphics &g) override;
  bool keyPressed(const juce::KeyPress &key) override;

 private:
  PatcherComponentBase *owner_;
  std::unique_ptr<juce::Image> grid_;
  int cellW_ = 0, cellH_ = 0;
  juce::Colour gridBasis_ = juce::Colours::white;
  bool gridLines_ = false;
};

// Keeps keyboard focus on the patcher component: tabbing never moves into its children.
class PatcherKeyboardFocusTraverser : public juce::KeyboardFocusTraverser {
 public:
  explicit PatcherKeyboardFocusTraverser(juce::Component *patcherComponent) : owner_(patcherComponent) {}
  juce::Component *getNextComponent(juce::Component *) override { return owner_; }
  juce::Component *getPreviousComponent(juce::Component *) override { return owner_; }
  juce::Component *getDefaultComponent(juce::Component *) override { return nullptr; }

 private:
  juce::Component *owner_;
};

// What overlays hear of mouse activity in a patcher component; each does nothing unless overridden.
class PatcherComponentListener {
 public:
  virtual void freeingPatcherComponent(PatcherComponentBase *) {}
  virtual void mouseEnterOutletArea(PatcherComponentBase *) {}
  virtual void mouseExitOutletArea(PatcherComponentBase *) {}
  virtual void mouseEnterInletArea(PatcherComponentBase *) {}
  virtual void mouseExitInletArea(PatcherComponentBase *) {}
  virtual void mouseConnectBegin(PatcherComponentBase *) {}
  virtual void mouseConnectEnd(PatcherComponentBase *) {}
  virtual void mouseEnterBox(PatcherComponentBase *) {}
  virtual void mouseExitBox(PatcherComponentBase *) {}
  virtual void mouseMoveOverBox(PatcherComponentBase *) {}
  virtual void mouseDownOverBox(PatcherComponentBase *) {}
  virtual void mouseDragOnBox(PatcherComponentBase *) {}
  virtual void mouseUpOverBox(PatcherComponentBase *) {}
  virtual void mouseEnterLine(PatcherComponentBase *) {}
  virtual void mouseExitLine(PatcherComponentBase *) {}
  virtual void mouseDragBoxBegin(PatcherComponentBase *) {}
  virtual void mouseDraggedBox(PatcherComponentBase *) {}
  virtual void mouseDragBoxEnd(PatcherComponentBase *) {}
  virtual void mouseSizeBoxBegin(PatcherComponentBase *) {}
  virtual void mouseSizedBox(PatcherComponentBase *) {}
  virtual void mouseSizeBoxEnd(PatcherComponentBase *) {}
  virtual void freeingLine(PatcherComponentBase *, juce::Component * /*cord component*/) {}
  virtual ~PatcherComponentListener() = default;
};

// The patcher component's frame: the viewport, the content, world and layer components, the zoom
// controller (canvas origin at world (32768, 32768)) and the two selection sets. What the tree reads
// of the patcher and its view is virtual; the patcher component answers it.
class PatcherComponentBase : public juce::Component {
 public:
  enum Layer { background, foreground, cords, tools, patchingTools, presentation, numLayers };
  static constexpr int worldSize = 65536;
  static constexpr int worldOrigin = 32768;

  // The viewport scrolls the content component; without one, a plain toolkit viewport does.
  explicit PatcherComponentBase(std::unique_ptr<juce::Viewport> viewport = nullptr);
  ~PatcherComponentBase() override;

  ZoomController &getZoomController() { return zoom_; }
  juce::Viewport &getViewport() { return *viewport_; }
  PatcherContentComponent *getPatcherContentComponent() { return content_.get(); }
  PatcherWorldComponent *getWorldComponent() { return world_; }
  PatcherLayerComponent *getLayer(Layer which) { return layers_[static_cast<size_t>(which)]; }
  PatcherLayerComponent *getToolsLayer() { return getLayer(tools); }
  PatcherLayerComponent *getPatchingToolsLayer() { return getLayer(patchingTools); }
  SelectedComponentSet &getSelectedBoxes() { return selectedBoxes_; }
  SelectedComponentSet &getSelectedLines() { return selectedLines_; }

  std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
  void resized() override;

  // ---- What the tree reads of the patcher and its view
  virtual bool isViewLocked() = 0;
  // Whether the view's holder (when it has one) answers "paintsbackground" with a non-zero value.
  virtual bool holderPaintsBackground() = 0;
  virtual bool getForcePaintBackground() = 0;
  // The patcher's colours; empty when it has none.
  virtual std::optional<juce::Colour> getBackgroundColour() = 0;
  virtual std::optional<juce::Colour> getEditingBackgroundColour() = 0;
  // The patcher's grid size in canvas units and the view's "grid" attribute.
  virtual juce::Point<double> getGridSize() = 0;
  virtual bool getGridLines() = 0;
  virtual int getNumBoxes() = 0;
  // The marquee being drawn, in world pixels; empty while none is.
  virtual std::optional<juce::Rectangle<int>> getMarquee() = 0;
  virtual bool isDragAndDropOver() = 0;
  // After a component of one of the two sets was selected or deselected.
  virtual void selectionChanged(SelectedComponentSet &, SelectableComponent *) {}
  // A key that a component inside the content did not use, handed on by the content before the
  // viewport sees it (the toolkit then offers it to this component as well).
  virtual bool keyPressedInContent(const juce::KeyPress &key) { return keyPressed(key); }

 private:
  std::unique_ptr<juce::Viewport> viewport_;
  std::unique_ptr<PatcherContentComponent> content_;
  PatcherWorldComponent *world_;                             // owned by the content component
  std::array<PatcherLayerComponent *, numLayers> layers_{};  // owned by the world component
  ZoomController zoom_;
  SelectedComponentSet selectedBoxes_, selectedLines_;
};

#endif
