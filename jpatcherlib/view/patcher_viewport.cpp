// The patcher view's viewport: animated scrolls, scrolling while dragging outside the visible
// area, the clamp of the view position and the scroll bars' colours.
#include "yol/jpatcher_viewport.h"

#include <algorithm>
#include <vector>

#include "yol/ext_atom.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_query.h"
#include "yol/jui_callback.h"
#include "yol/jui_clock.h"

// The owner is kept as a plain pointer. Here it is read only by paint, which does nothing when it
// is null.
PatcherViewport::PatcherViewport(PatcherComponent *owner) : juce::Viewport(juce::String()), owner_(owner) {
  setWantsKeyboardFocus(false);
  repaint();
}

PatcherViewport::~PatcherViewport() {
  // Stopped first, so that no tick can arrive while the viewed component is being let go.
  stopTimer();
  // Done in this body because a virtual call made here still reaches viewedComponentChanged below,
  // which takes the mouse listener off the old component. By the time the base destructor runs,
  // this class's override is out of reach.
  juce::Viewport::setViewedComponent(nullptr, false);
}

// Keeps the mouse listener on exactly one component, the one being viewed. Registering with true
// also brings in the events of nested children, so a drag that begins on a box inside the canvas
// still reaches mouseDrag.
void PatcherViewport::viewedComponentChanged(juce::Component *component) {
  if (listened_ == component) return;
  if (listened_) listened_->removeMouseListener(this);
  listened_ = component;
  if (component) component->addMouseListener(this, true);
}

// During an animation this answers the destination, not what is on screen. Code that works out a
// new position from the current one, such as constrainVisibleArea or autoScroll, therefore builds
// on where the view will come to rest. stepAnimation needs the real position and names the base
// class to get it.
int PatcherViewport::getViewPositionX() const {
  return isAnimating() ? targetX_ : juce::Viewport::getViewPositionX();
}
int PatcherViewport::getViewPositionY() const {
  return isAnimating() ? targetY_ : juce::Viewport::getViewPositionY();
}

void PatcherViewport::setViewPosition(int x, int y) {
  // A running animation is only given a new target and keeps its end time. With 40 ms left, the
  // view covers the distance to the new point in those 40 ms.
  if (isAnimating()) {
    targetX_ = x;
    targetY_ = y;
  } else {
    juce::Viewport::setViewPosition(x, y);
  }
}

void PatcherViewport::setViewPosition(int x, int y, int milliseconds) {
  // Ends an earlier animation even when the new move is immediate; otherwise its next tick would
  // pull the view towards the old target.
  finishAnimation();
  if (milliseconds <= 0) {
    juce::Viewport::setViewPosition(x, y);
    return;
  }
  targetX_ = x;
  targetY_ = y;
  // The sum may wrap round 32 bits, which is harmless because stepAnimation looks at the
  // difference only. With now at 4294967290 and 100 ms to go the end is 94, and 94 minus now is
  // again 100.
  animationEnd_ = jui_now_ms() + static_cast<uint32_t>(milliseconds);
  if (animationEnd_ == 0) animationEnd_ = 1;  // 0 means idle
  startTimer(animationInterval);
}

// Leaves the view wherever the last tick put it; it does not jump to the target. From here on the
// position getters answer the real position again.
void PatcherViewport::finishAnimation() {
  stopTimer();
  animationEnd_ = 0;
}

void PatcherViewport::timerCallback() {
  // Moving the view moves the boxes, whose objects may hear of it.
  jui_callback([this] { stepAnimation(); });
}

// Each tick divides the distance still to go by the whole intervals still left, so late ticks and
// changed targets correct themselves. From 0 to 100 with 100 ms left and a 20 ms interval there
// are 5 steps and the view moves 20; at 80 ms left, 80 over 4 is 20 again.
void PatcherViewport::stepAnimation() {
  if (!isAnimating()) {
    stopTimer();
    return;
  }
  const uint32_t now = jui_now_ms();
  const int cx = juce::Viewport::getViewPositionX(), cy = juce::Viewport::getViewPositionY();
  const int interval = getTimerInterval();
  // Signed, so that a late tick counts as no step left rather than as billions.
  const int32_t remaining = static_cast<int32_t>(animationEnd_ - now);
  // Less than one whole interval gives 0 steps, which leads to the final jump below. The test on
  // the interval keeps a stopped timer from causing a division by zero.
  const int32_t steps = interval > 0 ? remaining / interval : 0;
  if (steps >= 1) {
    const int dx = juce::roundToInt(static_cast<double>(targetX_ - cx) / steps);
    const int dy = juce::roundToInt(static_cast<double>(targetY_ - cy) / steps);
    // When both steps round to 0 the animation ends early. With 3 pixels to go in 10 steps, 0.3
    // rounds to 0 and the view lands on the target at once rather than standing still until the
    // end time.
    if (dx != 0 || dy != 0) {
      juce::Viewport::setViewPosition(cx + dx, cy + dy);
      return;
    }
  }
  const int x = targetX_, y = targetY_;
  // Ended before the last move, so that code run by that move reads the real position and can
  // start a scroll of its own.
  finishAnimation();
  juce::Viewport::setViewPosition(x, y);
}

void PatcherViewport::constrainVisibleArea() {
  juce::Component *viewed = getViewedComponent();
  if (!constrain_ || !viewed) return;
  const int x = getViewPositionX(), y = getViewPositionY();
  // The inner max keeps the upper bound from going below 0, which std::clamp does not allow.
  // Content 1000 wide in 600 visible pixels may scroll to 400; content 300 wide stays at 0. During
  // an animation it is the target that gets clamped.
  const int cx = std::clamp(x, 0, std::max(0, viewed->getWidth() - getMaximumVisibleWidth()));
  const int cy = std::clamp(y, 0, std::max(0, viewed->getHeight() - getMaximumVisibleHeight()));
  if (cx != x || cy != y) setViewPosition(cx, cy);
}

void PatcherViewport::mouseDrag(const juce::MouseEvent &e) {
  // The event is captured by reference, so the lambda is valid only while this call lasts.
  jui_callback([this, &e] { autoScroll(e); });
}

void PatcherViewport::autoScroll(const juce::MouseEvent &e) {
  juce::Component *viewed = getViewedComponent();
  if (!viewed || !dragAutoScroll_) return;
  // Drags on the scroll bars reach the viewport too; only those over the viewed tree scroll.
  if (e.eventComponent != viewed && !viewed->isParentOf(e.eventComponent)) return;
  const juce::Point<int> p = e.getEventRelativeTo(this).getPosition();
  const int vw = getMaximumVisibleWidth(), vh = getMaximumVisibleHeight();
  // The comparisons are strict: a pointer exactly on an edge counts as outside and keeps the
  // repeat going, though its step is 0.
  if (p.x > 0 && p.x < vw && p.y > 0 && p.y < vh) {
    dragRepeatAsked_ = 0;
    return;
  }
  // The toolkit then repeats the drag event while the button is held, so scrolling goes on when
  // the pointer rests outside the visible area.
  juce::Component::beginDragAutoRepeat(dragRepeatInterval);
  dragRepeatAsked_ = dragRepeatInterval;

  // A fifth of the overshoot a repeat; outward steps are capped at 100 pixels.
  const auto step = [](int position, int visible) {
    const int over = position < 0 ? position : (position > visible ? position - visible : 0);
    // The integer division drops the fraction, so an overshoot of under five pixels does not
    // scroll. At 50 pixels past the right edge the step is 10, and at 50 past the left edge it is
    // -10.
    return std::min(over / 5, 100);
  };
  // The max with 0 comes last so that it wins when the content is smaller than the view: 300 wide
  // in 500 visible gives a limit of -200, and the result is 0.
  const int x = std::max(std::min(getViewPositionX() + step(p.x, vw), viewed->getWidth() - vw), 0);
  const int y = std::max(std::min(getViewPositionY() + step(p.y, vh), viewed->getHeight() - vh), 0);
  setViewPosition(x, y);
}

void PatcherViewport::paint(juce::Graphics &g) {
  if (!owner_) return;
  const juce::Colour colour = owner_->getCurrentBackgroundColour();
  for (juce::ScrollBar *bar : {&getHorizontalScrollBar(), &getVerticalScrollBar()})
    if (bar->findColour(juce::ScrollBar::backgroundColourId) != colour)
      bar->setColour(juce::ScrollBar::backgroundColourId, colour);
  const int vw = getMaximumVisibleWidth(), vh = getMaximumVisibleHeight();
  // Both differences are positive only when both scroll bars take up room. The square between
  // their ends belongs to neither bar and is filled here.
  if (getWidth() - vw > 0 && getHeight() - vh > 0) {
    g.setColour(colour);
    g.fillRect(vw, vh, getWidth() - vw, getHeight() - vh);
  }
}

// ---- The patcher component's scrolling ----------------------------------------------------------------

void PatcherComponent::scrollViewportTo(const t_pt *point, bool animate) {
  PatcherViewport &vp = getPatcherViewport();
  juce::Component *viewed = vp.getViewedComponent();
  if (!point || !viewed) return;
  int x, y;
  canvasToComponentPosition(viewed, point->x, point->y, x, y);
  // A duration of 0 also cancels a scroll already under way.
  vp.setViewPosition(x, y, animate ? static_cast<int>(s_scrollanimatetime) : 0);
  // Comes after the move, since with an animation running it corrects the target just set.
  vp.constrainVisibleArea();
}

void PatcherComponent::scrollViewportToShow(const t_rect &rect, bool animate) {
  PatcherViewport &vp = getPatcherViewport();
  juce::Component *viewed = vp.getViewedComponent();
  if (!viewed) return;
  doUpdateBounds();
  // These may be the target of a running scroll. Asking again for the same rectangle then finds
  // nothing to change and lets that scroll go on instead of restarting it.
  const int vx = vp.getViewPositionX(), vy = vp.getViewPositionY();
  double left, top, right, bottom;
  componentPositionToCanvas(viewed, vx, vy, left, top);
  componentPositionToCanvas(viewed, vx + vp.getMaximumVisibleWidth(), vy + vp.getMaximumVisibleHeight(),
                            right, bottom);
  // The rectangle's left (top) edge wins over its right (bottom) edge when both cannot be shown.
  const auto axis = [](double start, double end, double visibleStart, double visibleEnd) {
    if (start < visibleStart) return start;
    // Moves just far enough to bring the end in. With 100 to 500 visible, a box from 450 to 600
    // gives a new start of 200, so 200 to 600 is shown.
    if (end > visibleEnd) return end - (visibleEnd - visibleStart);
    return visibleStart;
  };
  const double newLeft = axis(rect.x, rect.x + rect.width, left, right);
  const double newTop = axis(rect.y, rect.y + rect.height, top, bottom);
  int x, y;
  canvasToComponentPosition(viewed, newLeft, newTop, x, y);
  if (x != vx || y != vy) vp.setViewPosition(x, y, animate ? static_cast<int>(s_scrollanimatetime) : 0);
  vp.constrainVisibleArea();
}

void PatcherComponent::scrollSelectedObjectsIntoView(bool animate) {
  SelectedComponentSet &selected = PatcherComponentBase::getSelectedBoxes();
  if (selected.getNumSelected() == 0 || !patcher_) return;
  std::vector<t_atom> atoms(static_cast<size_t>(selected.getNumSelected()));
  for (int i = 0; i < selected.getNumSelected(); ++i)
    atom_setobj(&atoms[static_cast<size_t>(i)], selected.getSelectedItem(i)->getObject());
  t_rect span{};
  // If the span cannot be worked out, the view stays where it is.
  if (jpatcher_boxspan(patcher_, view_, static_cast<t_atom_long>(atoms.size()), atoms.data(), &span) ==
      YOL_ERR_NONE)
    scrollViewportToShow(span, animate);
}

// Answers in canvas coordinates. During an animated scroll this is the centre of the area the view
// is heading for, because the viewport's getters answer the target.
void PatcherComponent::getVisibleCenterPoint(double &cx, double &cy) {
  PatcherViewport &vp = getPatcherViewport();
  juce::Component *viewed = vp.getViewedComponent();
  if (!viewed) {
    cx = cy = 100.0;
    return;
  }
  componentPositionToCanvas(viewed, vp.getViewPositionX() + vp.getMaximumVisibleWidth() / 2,
                            vp.getViewPositionY() + vp.getMaximumVisibleHeight() / 2, cx, cy);
}
