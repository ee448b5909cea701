// The inspector button at the left edge of a box in an unlocked view.
#include "yol/jpatcher_inspectorbutton.h"

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jbox_component.h"
#include "yol/jclue.h"
#include "yol/jpatcher_component.h"
#include "yol/jui_callback.h"
#include "yol/juce_nativetext.h"

const juce::Colour InspectorButtonComponent::colour(103, 206, 241);

namespace {

constexpr float kShadowOpacity = 0.6f;
constexpr int kShadowRadius = 2;
constexpr float kHoverDarker = 0.4f;
constexpr double kInset = 9.0;     // how far the square reaches left of the box's margin
constexpr double kHalfRaise = 6.0;  // the square's top above the box's middle

}  // namespace

InspectorButtonComponent::InspectorButtonComponent(BoxComponent *box)
    : ZoomableComponent(box->getZoomController()), box_(box) {
  // The shadow is a member that the component refers to by pointer, which is why the destructor
  // detaches it before the members are destroyed.
  shadow_.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(kShadowOpacity), kShadowRadius, {0, 0}));
  setComponentEffect(&shadow_);
  box_->addComponentListener(this);
  setInterceptsMouseClicks(true, true);
}

InspectorButtonComponent::~InspectorButtonComponent() {
  setComponentEffect(nullptr);
  // box_ is null when the box itself is going away, as componentBeingDeleted has then already
  // removed the listener.
  if (box_) box_->removeComponentListener(this);
}

void InspectorButtonComponent::getBoundsCanvasRelativeForBox(BoxComponent *box, double &x, double &y,
                                                            double &width, double &height) {
  double bx, by, bw, bh;
  box->getBoundsCanvasRelative(bx, by, bw, bh);
  const double m = BoxComponent::getMargin();
  // For a box at x 100 and y 50, 22 high, with a margin of 4, the square's corner is at x 95 and y
  // 55. Hit testing uses the same bounds as layout, so the button appears just where it can be
  // pressed.
  x = bx + m - kInset;
  y = by + bh * 0.5 - kHalfRaise;
  width = side;
  height = side;
}

void InspectorButtonComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  if (box_) {
    getBoundsCanvasRelativeForBox(box_, x, y, width, height);
  } else {
    x = y = width = height = 0.0;
  }
}

bool InspectorButtonComponent::isPointOverButton(BoxComponent *box, double x, double y) {
  if (!box) return false;
  double bx, by, bw, bh;
  getBoundsCanvasRelativeForBox(box, bx, by, bw, bh);
  // The right and bottom edges are outside, so a point on the line between two adjoining areas
  // belongs to one of them.
  return bx <= x && x < bx + bw && by <= y && y < by + bh;
}

bool InspectorButtonComponent::isMouseOverButton(const juce::MouseEvent &e) const {
  // The position is relative to the component that got the event, so it is converted first. While
  // the mouse is held down, events keep coming from outside the button, and the bounds must be
  // tested by hand.
  const juce::Point<int> p = getLocalPoint(e.eventComponent, e.getPosition());
  return p.x >= 0 && p.x < getWidth() && p.y >= 0 && p.y < getHeight();
}

bool InspectorButtonComponent::isObjectListFor(BoxComponent *box) {
  static t_symbol *const newobj = gensym("newobj");
  // True while the box is a "newobj" whose text is being edited; the button then offers the object
  // list instead of the inspector.
  return object_classname(box->getBox()) == newobj && box->getPatcherComponent()->getCurrentEditBox() == box;
}

bool InspectorButtonComponent::actionIsObjectList() const { return box_ && isObjectListFor(box_); }

void InspectorButtonComponent::componentMovedOrResized(juce::Component &, bool, bool) {
  // Until the button has been added to its layer there is nothing to place it in;
  // updateInspectorButton sets the bounds after adding it.
  if (getParentComponent()) updateComponentBounds();
}

void InspectorButtonComponent::componentBeingDeleted(juce::Component &) {
  box_->removeComponentListener(this);
  // Cleared before the delete so that the destructor does not touch the dying box. No member may
  // be used after the delete.
  box_ = nullptr;
  delete this;  // its layer lets go of it
}

void InspectorButtonComponent::mouseEnter(const juce::MouseEvent &) {
  hover_ = true;
  repaint();
  if (jclue_writemessage) jclue_writemessage("jpatcher", actionIsObjectList() ? "objectlistbutton" : "inspectorbutton");
}

void InspectorButtonComponent::mouseExit(const juce::MouseEvent &) {
  hover_ = false;
  repaint();
  if (jclue_clear) jclue_clear();
}

void InspectorButtonComponent::mouseDown(const juce::MouseEvent &e) {
  if (!box_) return;
  pressed_ = true;
  repaint();
  PatcherComponent *pc = box_->getPatcherComponent();
  jui_callback([&] {
    pc->setSelectedBoxes(0, nullptr);
    // Decided at the press and kept, because editing may have ended by the time of the release.
    // mouseUp picks its request from this and does not test again.
    objectList_ = actionIsObjectList();
    if (!objectList_) pc->mouseDown(e, box_, PatcherComponent::HIT_BOX, 0, false);
  });
}

void InspectorButtonComponent::mouseDrag(const juce::MouseEvent &e) {
  const bool over = isMouseOverButton(e);
  // Repaints just when the mouse crosses the edge: leaving lifts the button, and coming back
  // presses it again.
  if (over == pressed_) return;
  pressed_ = over;
  repaint();
}

void InspectorButtonComponent::mouseUp(const juce::MouseEvent &e) {
  pressed_ = false;
  repaint();
  // Letting go outside cancels the press, and no request is sent.
  if (!box_ || !isMouseOverButton(e)) return;
  PatcherComponent *pc = box_->getPatcherComponent();
  t_object *view = pc->getPatcherView();
  t_atom a;
  atom_setobj(&a, box_->getBox());
  t_symbol *request = gensym(objectList_ ? "objectlist" : "inspector");
  jui_callback([&] {
    pc->mouseUp(e, box_);
    // The request goes out after the patcher has handled the release, with the view, name and atom
    // taken beforehand. A view without such a method is left alone.
    if (view && object_getmethod(view, request)) object_method_typed(view, request, 1, &a, nullptr);
  });
}

void InspectorButtonComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform) {
  // Shifts all that follows by one pixel right and down, so the button looks pushed in.
  if (pressed_) g.setOrigin(1, 1);
  juce::Path disc;
  disc.addEllipse(0.0f, 0.0f, discSize, discSize);
  g.setColour(hover_ ? colour.darker(kHoverDarker) : colour);
  g.fillPath(disc, transform);
  g.setColour(juce::Colours::white);
  if (actionIsObjectList()) {
    juce::Path lines;
    lines.addLineSegment({3.0f, 4.5f, 9.0f, 4.5f}, 1.0f);
    lines.addLineSegment({3.0f, 7.5f, 9.0f, 7.5f}, 1.0f);
    g.fillPath(lines, transform);
  } else {
    g.addTransform(transform);
    static const juce::Font font = yol::makeFont("Arial", true, false, 14.0f);
    g.setFont(font);
    g.drawText("i", juce::Rectangle<float>(0.0f, 0.0f, discSize, discSize), juce::Justification::centred, false);
  }
}

// ---- The patcher component's button ----------------------------------------------------------------

void PatcherComponent::updateInspectorButton(const juce::MouseEvent &world, BoxComponent *box, int place) {
  bool show = false;
  if (box && place == HIT_BOX && !world.mods.isCommandDown() && !world.mods.isShiftDown() &&
      !world.mods.isAltDown() && getSelectedBoxes().getNumSelected() <= 1) {
    double cx = 0.0, cy = 0.0;
    worldToCanvas(world.x, world.y, cx, cy);
    show = InspectorButtonComponent::isPointOverButton(box, cx, cy);
    // In presentation the inspector is not offered, so the button shows there just for a box whose
    // text is being edited.
    if (show && getPresentation()) show = InspectorButtonComponent::isObjectListFor(box);
  }
  if (!show) {
    removeInspectorButton();
    return;
  }
  // The same box keeps its button. Making a new one at each mouse move would lose its hover and
  // pressed state.
  if (InspectorButtonComponent *shown = getInspectorButton(); shown && shown->getBoxComponent() == box) return;
  removeInspectorButton();
  auto *button = new InspectorButtonComponent(box);
  getToolsLayer()->addAndMakeVisible(button);
  button->updateComponentBounds();
  inspectorButton_ = button;
}

void PatcherComponent::removeInspectorButton() {
  InspectorButtonComponent *button = getInspectorButton();
  // The pointer is cleared before the delete, so nothing reached from the destructor finds a
  // half-destroyed button. Without a button the delete does nothing.
  inspectorButton_ = nullptr;
  delete button;
}
