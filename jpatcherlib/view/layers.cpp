// The patcher component's frame and tree: world, layers (buffered through an image of the visible
// area) and the content component.
#include "yol/jpatcher_layers.h"

#include "yol/juce_nativetext.h"

// ---- World ---------------------------------------------------------------------------------------

PatcherWorldComponent::PatcherWorldComponent() { setInterceptsMouseClicks(false, true); }
// Layers are created with plain new and handed to the world as children, so this call is what
// frees them.
PatcherWorldComponent::~PatcherWorldComponent() { deleteAllChildren(); }

// ---- Layers ----------------------------------------------------------------------------------------

// The toolkit's repaint hook of a buffered layer: every repaint of the layer or of a child passes
// through invalidate, which marks the layer and collects the area as the region to repaint; paint
// runs the layer's buffered painting.
class PatcherLayerComponent::Buffer : public juce::CachedComponentImage {
 public:
  // Holds a plain reference to the layer, so the layer must drop this object before its own
  // members go away.
  explicit Buffer(PatcherLayerComponent &layer) : layer_(layer) {}
  void paint(juce::Graphics &g) override { layer_.paintBuffered(g); }
  bool invalidateAll() override { return invalidate(layer_.getLocalBounds()); }
  // The area is in layer pixels. Returning true lets the toolkit carry the repaint on to the
  // parents; with false the screen would not be redrawn and paintBuffered would not run.
  bool invalidate(const juce::Rectangle<int> &area) override {
    layer_.needsRepaint_ = true;
    layer_.dirty_.add(area);
    return true;
  }
  void releaseResources() override { layer_.invalidateBufferedImage(); }

 private:
  PatcherLayerComponent &layer_;
};

PatcherLayerComponent::PatcherLayerComponent(PatcherComponentBase *owner) : owner_(owner) {
  setInterceptsMouseClicks(false, true);
}

// The hook refers to members of this class, so it is removed here, while they still exist, and not
// left to the base class destructor.
PatcherLayerComponent::~PatcherLayerComponent() {
  deleteAllChildren();
  setBufferComponentAndChildrenToImage(false);
}

// Asking for the current state returns at once, which keeps the existing image and its collected
// region.
void PatcherLayerComponent::setBufferComponentAndChildrenToImage(bool buffer) {
  if (buffer == buffer_) return;
  buffer_ = buffer;
  invalidateBufferedImage();
  // The toolkit owns the cached image; setting null frees it.
  setCachedComponentImage(buffer ? new Buffer(*this) : nullptr);
}

// Only drops the pixels. The next paintBuffered finds no image, allocates one and repaints it in
// full, so the zeroed positions are not used to shift anything.
void PatcherLayerComponent::invalidateBufferedImage() {
  image_.reset();
  lastViewX_ = lastViewY_ = 0;
  lastOriginX_ = lastOriginY_ = 0;
}

const juce::Image *PatcherLayerComponent::getBufferedImage() const { return image_.get(); }

// Brings the image up to date with as little painting as it can, then draws it. The image is as
// large as the view, not the layer: a scroll shifts the pixels it has and paints just the exposed
// strips, while a new zoom factor or view size repaints everything.
void PatcherLayerComponent::paintBuffered(juce::Graphics &g) {
  juce::Viewport &viewport = owner_->getViewport();
  const int vx = viewport.getViewPositionX(), vy = viewport.getViewPositionY();
  const int vw = viewport.getViewWidth(), vh = viewport.getViewHeight();
  // Leaves before the last positions are stored and the region is cleared, so the next paint with
  // a real size still sees the whole change.
  if (vw <= 0 || vh <= 0) return;
  ZoomController &zoom = owner_->getZoomController();
  const double z = zoom.getZoomFactor();
  PatcherContentComponent *content = owner_->getPatcherContentComponent();
  // Where the content's top-left lies in layer pixels; added to the view position it gives the
  // image's place in the layer.
  const juce::Point<int> r = getLocalPoint(content, juce::Point<int>());
  int cx, cy;
  zoom.canvasToComponentPosition(content, 0.0, 0.0, cx, cy);

  // How far the canvas moved under the view. Scrolling right by 30 with the canvas origin still
  // gives dx = 30; if the origin moved by 30 in the content as well, the picture is unchanged and
  // dx = 0.
  const int dx = (vx - lastViewX_) - (cx - lastOriginX_);
  const int dy = (vy - lastViewY_) - (cy - lastOriginY_);
  lastViewX_ = vx;
  lastViewY_ = vy;
  lastOriginX_ = cx;
  lastOriginY_ = cy;
  // Pixels drawn at another zoom factor cannot be shifted into place, so a change forces a full
  // repaint.
  bool full = z != lastZoom_;
  lastZoom_ = z;

  if (image_ && (image_->getWidth() != vw || image_->getHeight() != vh)) image_.reset();
  if (!image_) {
    // The image is allocated uncleared, which is why full is set below: that path wipes it before
    // drawing. A layer that is not opaque needs the alpha channel to let what is behind it show
    // through.
    image_ = std::make_unique<juce::Image>(isOpaque() ? juce::Image::RGB : juce::Image::ARGB, vw, vh, false,
                                           juce::SoftwareImageType());
    needsRepaint_ = true;
    full = true;
  }

  const juce::Point<int> at(vx + r.x, vy + r.y);  // the image's top-left in layer pixels
  // With no movement and no request to repaint, the image is still right and is only drawn again.
  if (dx != 0 || dy != 0 || needsRepaint_) {
    const juce::Rectangle<int> whole(0, 0, vw, vh);
    juce::Graphics ig(*image_);
    if (full) {
      image_->clear(whole);
    } else {
      // What was asked to repaint, in image pixels, stands for the region being repainted.
      juce::RectangleList<int> region(dirty_);
      // The collected rectangles are in layer pixels. With the image at 2000, 1500, a rectangle at
      // 2010, 1520 becomes 10, 20.
      region.offsetAll(-at.x, -at.y);
      if (dx != 0 || dy != 0) {
        if (!needsRepaint_) region.clear();  // only newly exposed pixels need painting
        // If the whole image is to be repainted anyway, shifting the old pixels would be wasted.
        if (!region.containsRectangle(whole)) {
          // The part that old and new view share. With a view 400 wide and dx = 30, 370 columns
          // move from x = 30 to x = 0 and the strip from 370 to 400 is exposed. With dx = 500 w is
          // negative, nothing moves and the whole image counts as exposed.
          const int w = vw - std::abs(dx), h = vh - std::abs(dy);
          if (w > 0 && h > 0)
            image_->moveImageSection(std::max(0, -dx), std::max(0, -dy), std::max(0, dx), std::max(0, dy), w,
                                     h);
          juce::RectangleList<int> exposed(whole);
          exposed.subtract(juce::Rectangle<int>(-dx, -dy, vw, vh));
          region.add(exposed);
        }
      }
      // Areas outside the view have no pixels here; they are painted when scrolling exposes them.
      region.clipTo(whole);
      // A short list is clipped and cleared rectangle by rectangle. A longer one is replaced by
      // its bounding box, which repaints more pixels but needs only one clip rectangle.
      if (region.getNumRectangles() <= 19) {
        region.consolidate();
        ig.reduceClipRegion(region);
        // Old pixels must go first, or translucent and antialiased drawing would build up on top
        // of them.
        for (const auto &rect : region) image_->clear(rect);
      } else {
        const juce::Rectangle<int> box = region.getBounds();
        ig.reduceClipRegion(box);
        image_->clear(box);
      }
    }
    // Set after the clip, because the clip is given in image pixels; from here on drawing is in
    // layer pixels.
    ig.setOrigin(-at);
    // Draws the layer and its children directly and not through the cached image, so this does not
    // call itself. The flag leaves the component's alpha out of the buffer.
    paintEntireComponent(ig, true);
    needsRepaint_ = false;
  }
  dirty_.clear();
  // Only the alpha of this colour matters to drawImageAt. The opacity is applied here and not in
  // the image, so changing it needs no repaint of the buffer.
  g.setColour(juce::Colours::black.withAlpha(opacity_));
  g.drawImageAt(*image_, at.x, at.y);
}

// ---- Content ----------------------------------------------------------------------------------------

PatcherContentComponent::PatcherContentComponent(PatcherComponentBase *owner) : owner_(owner) {
  setWantsKeyboardFocus(false);
}

PatcherContentComponent::~PatcherContentComponent() { deleteAllChildren(); }

// Keeps grid_ as a tile of whole grid cells, rebuilt only when cell size, line style or background
// differ from those it was made with. A grid size of zero sets the cell size to 0, which paint
// takes as no grid.
void PatcherContentComponent::makeGridBrushImageCurrent() {
  const juce::Colour bg = owner_->getEditingBackgroundColour().value_or(juce::Colours::white);
  const juce::Point<double> size = owner_->getGridSize();
  if (size.x == 0.0 || size.y == 0.0) {
    cellW_ = cellH_ = 0;
    return;
  }
  const double z = owner_->getZoomController().getZoomFactor();
  const int cw = juce::roundToIntAccurate(z * size.x), ch = juce::roundToIntAccurate(z * size.y);
  if (cw <= 0 || ch <= 0) return;
  const bool lines = owner_->getGridLines();
  if (grid_ && cw == cellW_ && ch == cellH_ && lines == gridLines_ && bg == gridBasis_) return;
  grid_.reset();
  // The tile is the largest whole number of cells within 512 pixels, so it repeats without a seam:
  // cells of 15 give 34 * 15 = 510. A cell of 512 or more is a tile by itself.
  const int tw = cw >= 512 ? cw : cw * (512 / cw);
  const int th = ch >= 512 ? ch : ch * (512 / ch);
  grid_ = std::make_unique<juce::Image>(juce::Image::ARGB, tw, th, true, juce::SoftwareImageType());
  cellW_ = cw;
  cellH_ = ch;
  gridLines_ = lines;
  gridBasis_ = bg;

  juce::Image cell(juce::Image::ARGB, cw, ch, true, juce::SoftwareImageType());
  {
    // The scope ends the drawing on the cell before it is used as a fill. The lines start at pixel
    // 1, leaving the stronger corner dot visible.
    juce::Graphics cg(cell);
    cg.setColour(bg.contrasting(0.2f));
    cg.fillRect(0, 0, 1, 1);
    if (lines) {
      cg.setColour(bg.contrasting(0.1f));
      cg.fillRect(0, 1, 1, ch - 1);
      cg.fillRect(1, 0, cw - 1, 1);
    }
  }
  juce::Graphics tg(*grid_);
  tg.setTiledImageFill(cell, 0, 0, 1.0f);
  tg.fillAll();
}

// Mouse events go to the owner unchanged, so their positions are relative to the content, not to
// the owner.
void PatcherContentComponent::mouseMove(const juce::MouseEvent &e) { owner_->mouseMove(e); }
void PatcherContentComponent::mouseDown(const juce::MouseEvent &e) { owner_->mouseDown(e); }
void PatcherContentComponent::mouseDrag(const juce::MouseEvent &e) { owner_->mouseDrag(e); }
void PatcherContentComponent::mouseUp(const juce::MouseEvent &e) { owner_->mouseUp(e); }
void PatcherContentComponent::mouseDoubleClick(const juce::MouseEvent &e) { owner_->mouseDoubleClick(e); }
bool PatcherContentComponent::keyPressed(const juce::KeyPress &key) {
  return owner_->keyPressedInContent(key);
}

void PatcherContentComponent::paint(juce::Graphics &g) {
  const int width = getWidth(), height = getHeight();
  if (owner_->isViewLocked()) {
    // The holder has drawn the background already; filling here would cover it.
    if (!owner_->getForcePaintBackground() && owner_->holderPaintsBackground()) return;
    g.fillAll(owner_->getBackgroundColour().value_or(juce::Colours::white));
    return;
  }
  ZoomController &zoom = owner_->getZoomController();
  // The canvas origin in content pixels. What lies left of or above it gets its own colour, and a
  // line marks each edge that is not at 0.
  int ox, oy;
  zoom.canvasToComponentPosition(this, 0.0, 0.0, ox, oy);
  g.setColour(juce::Colours::cornsilk);
  if (ox > 0) g.fillRect(0, 0, ox, height);
  if (oy > 0) g.fillRect(ox, 0, width - ox, oy);
  const juce::Colour bg = owner_->getEditingBackgroundColour().value_or(juce::Colours::white);
  g.setColour(bg);
  g.fillRect(ox, oy, width - ox, height - oy);
  g.setColour(juce::Colours::slategrey);
  if (ox != 0 && height > oy) g.drawVerticalLine(ox, static_cast<float>(oy), static_cast<float>(height));
  if (oy != 0 && width > ox) g.drawHorizontalLine(oy, static_cast<float>(ox), static_cast<float>(width));

  makeGridBrushImageCurrent();
  if (grid_ && cellW_ != 0 && cellH_ != 0) {
    double ax, ay;
    zoom.componentPositionToCanvas(this, 0, 0, ax, ay);
    const int anchorX = static_cast<int>(std::abs(ax)) % cellW_,
              anchorY = static_cast<int>(std::abs(ay)) % cellH_;
    juce::Viewport &viewport = owner_->getViewport();
    const juce::Rectangle<int> visible(
        viewport.getViewPosition(),
        viewport.getViewPosition() +
            juce::Point<int>(viewport.getMaximumVisibleWidth(), viewport.getMaximumVisibleHeight()));
    g.setTiledImageFill(*grid_, anchorX, anchorY, 1.0f);
    g.fillRect(visible);
  }

  if (owner_->getNumBoxes() == 0) {
    g.setColour(bg.contrasting(0.3f));
    g.setFont(yol::makeFont(yol::getDefaultSansSerifFamily(), true, false, 30.0f));
    g.drawFittedText("Double-click to make a new object",
                     juce::Rectangle<int>(10, 10, width - 20, height - 20), juce::Justification::centred, 3,
                     0.7f);
  }
}

// Runs after the children have painted, so the marquee and the drop frame lie over the boxes.
void PatcherContentComponent::paintOverChildren(juce::Graphics &g) {
  if (const auto marquee = owner_->getMarquee()) {
    // The marquee is in world coordinates; the saved state undoes the shifted origin before the
    // drop frame, which is in content coordinates.
    juce::Graphics::ScopedSaveState state(g);
    g.setOrigin(owner_->getWorldComponent()->getPosition());
    g.setColour(juce::Colours::lightblue.withAlpha(0.5f));
    g.fillRect(*marquee);
    g.setColour(juce::Colours::black);
    g.drawRect(*marquee, 1);
  }
  if (owner_->isDragAndDropOver()) {
    juce::Viewport &viewport = owner_->getViewport();
    g.setColour(juce::Colours::mediumblue.withAlpha(0.25f));
    g.drawRect(viewport.getViewArea(), 6);
  }
}

// ---- The frame ----------------------------------------------------------------------------------------

PatcherComponentBase::PatcherComponentBase(std::unique_ptr<juce::Viewport> viewport)
    : viewport_(viewport ? std::move(viewport) : std::make_unique<juce::Viewport>()),
      content_(std::make_unique<PatcherContentComponent>(this)),
      world_(new PatcherWorldComponent),
      zoom_(this, world_, worldOrigin, worldOrigin) {
  selectedBoxes_.init(this);
  selectedLines_.init(this);
  setWantsKeyboardFocus(true);
  addAndMakeVisible(*viewport_);
  // False keeps ownership with content_; the viewport must not delete it too.
  viewport_->setViewedComponent(content_.get(), false);
  // Puts the world's point (worldOrigin, worldOrigin) on the content's top-left corner, leaving
  // room at negative positions.
  world_->setBounds(-worldOrigin, -worldOrigin, worldSize, worldSize);
  content_->addAndMakeVisible(world_);
  // All layers cover the whole world and share its coordinates. Each is added in front of the one
  // before, so the index order is the stacking order.
  for (size_t i = 0; i < layers_.size(); ++i) {
    auto *layer = new PatcherLayerComponent(this);
    layer->setBounds(0, 0, worldSize, worldSize);
    world_->addAndMakeVisible(layer);
    layers_[i] = layer;
  }
  // Cords are hit-tested by the patcher component, never by the toolkit.
  layers_[cords]->setInterceptsMouseClicks(false, false);
  layers_[presentation]->setVisible(false);
}

PatcherComponentBase::~PatcherComponentBase() {
  // The viewport lets go of the content before it is deleted. Content and layers keep plain
  // pointers to this frame, so they go first.
  viewport_->setViewedComponent(nullptr, false);
  content_.reset();  // with the world and its layers
}

std::unique_ptr<juce::ComponentTraverser> PatcherComponentBase::createKeyboardFocusTraverser() {
  return std::make_unique<PatcherKeyboardFocusTraverser>(this);
}

void PatcherComponentBase::resized() { viewport_->setBounds(getLocalBounds()); }
