// The tracking tooltip window, drawn with the look-and-feel's tooltip drawing.
#include "yol/jtooltip.h"

#include <memory>

#include "yol/jui_clock.h"

namespace {
// Shows a component's tip once the mouse has rested over it, or straight away when trackMouse is
// handed the component. A repeating timer compares the mouse's position and button with the tick
// before, hides a visible tip when either change calls for it, and otherwise looks up the
// component under the mouse and passes it to showFor. Between startTracking and stopTracking the
// timer shows no tips of its own but still hides them. A window with a parent lives inside it; one
// without, such as the shared window, goes on the desktop.
bool g_specialHitTest = false;
std::unique_ptr<TrackingTooltipWindow> g_shared;

// Switches the box components' special hit tests on for a scope.
struct SpecialHitTest {
  // Leaving the scope sets the flag to false, not to its former value, so a nested scope would
  // switch it off for the rest of the outer one.
  SpecialHitTest() { boxcomponent_setspecialhittest(true); }
  ~SpecialHitTest() { boxcomponent_setspecialhittest(false); }
};
}  // namespace

void boxcomponent_setspecialhittest(bool on) { g_specialHitTest = on; }
bool boxcomponent_getspecialhittest() { return g_specialHitTest; }

TrackingTooltipWindow::TrackingTooltipWindow(juce::Component *parent, int delayMs)
    : parent_(parent), delayMs_(delayMs) {
  setAlwaysOnTop(true);
  setOpaque(true);
  setInterceptsMouseClicks(false, false);
  if (parent_ != nullptr) parent_->addChildComponent(this);
  startTimer(123);
}

TrackingTooltipWindow::~TrackingTooltipWindow() {
  stopTimer();
  hideTip();
}

TrackingTooltipWindow &TrackingTooltipWindow::getShared() {
  if (!g_shared) g_shared = std::make_unique<TrackingTooltipWindow>(nullptr, 700);
  return *g_shared;
}

// A later getShared makes a new window, so a reference taken before this call must not be kept.
void TrackingTooltipWindow::deleteShared() { g_shared.reset(); }

void TrackingTooltipWindow::startTracking() {
  if (isVisible()) hideTip();
  tracking_ = true;
}

void TrackingTooltipWindow::stopTracking() {
  if (isVisible()) hideTip();
  tracking_ = false;
}

bool TrackingTooltipWindow::HasTooltip(juce::Component *component) {
  auto *client = dynamic_cast<juce::TooltipClient *>(component);
  return client != nullptr && client->getTooltip().isNotEmpty();
}

juce::Component *TrackingTooltipWindow::findTooltipComponent(juce::Component &within,
                                                             juce::Point<int> local) {
  // Later children lie in front, so counting down tries the frontmost first. A child whose subtree
  // has no tip doesn't end the search: the siblings behind it get their turn, then the parent
  // itself.
  for (int i = within.getNumChildComponents(); --i >= 0;) {
    juce::Component *child = within.getChildComponent(i);
    if (child == nullptr || !child->isVisible() || child == static_cast<juce::Component *>(g_shared.get()))
      continue;
    if (!child->getBounds().contains(local)) continue;
    if (juce::Component *found = findTooltipComponent(*child, child->getLocalPoint(&within, local)))
      return found;
  }
  return HasTooltip(&within) ? &within : nullptr;
}

juce::Component *TrackingTooltipWindow::getTooltipComponent(int screenX, int screenY) {
  SpecialHitTest special;
  const juce::Point<int> p(screenX, screenY);
  if (parent_ != nullptr) {
    const juce::Point<int> local = parent_->getLocalPoint(nullptr, p);
    return parent_->getLocalBounds().contains(local) ? findTooltipComponent(*parent_, local) : nullptr;
  }
  juce::Desktop &desktop = juce::Desktop::getInstance();
  for (int i = desktop.getNumComponents(); --i >= 0;) {
    juce::Component *window = desktop.getComponent(i);
    if (window == nullptr || window == this || !window->isVisible()) continue;
    if (!window->getScreenBounds().contains(p)) continue;
    // The search ends at the frontmost window under the point, even when it has no tip there, so a
    // covered window's tip never shows through.
    return findTooltipComponent(*window, window->getLocalPoint(nullptr, p));
  }
  return nullptr;
}

juce::Point<int> TrackingTooltipWindow::mouseScreenPosition() {
  return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
}

bool TrackingTooltipWindow::mouseButtonDown() {
  return juce::Desktop::getInstance().getMainMouseSource().isDragging();
}

void TrackingTooltipWindow::hideTip() {
  tip_.clear();
  tipFor_ = nullptr;
  if (parent_ == nullptr && isOnDesktop()) removeFromDesktop();
  setVisible(false);
}

void TrackingTooltipWindow::showFor(juce::Component *component, juce::Point<int> screenPos) {
  auto *client = dynamic_cast<juce::TooltipClient *>(component);
  if (client == nullptr) return;
  tip_ = client->getTooltip();
  tipFor_ = component;
  const juce::Rectangle<int> area = parent_ != nullptr
                                        ? parent_->getScreenBounds()
                                        : juce::Desktop::getInstance().getDisplays().getTotalBounds(true);
  // The look-and-feel places the tip in screen coordinates; a child window needs them converted to
  // its parent's.
  juce::Rectangle<int> bounds = getLookAndFeel().getTooltipBounds(tip_, screenPos, area);
  if (parent_ != nullptr) bounds = parent_->getLocalArea(nullptr, bounds);
  setBounds(bounds);
  if (parent_ == nullptr && !isOnDesktop() &&
      juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
    addToDesktop(juce::ComponentPeer::windowHasDropShadow | juce::ComponentPeer::windowIsTemporary |
                 juce::ComponentPeer::windowIgnoresKeyPresses |
                 juce::ComponentPeer::windowIgnoresMouseClicks);
  setVisible(true);
  toFront(false);
  repaint();
}

void TrackingTooltipWindow::trackMouse(juce::Component *component) {
  if (!HasTooltip(component)) return;
  const juce::Rectangle<int> r = component->getScreenBounds();
  // A component at (100, 50) on the screen, 40 wide and 20 high, gets its tip at (120, 72),
  // wherever the mouse is.
  showFor(component, juce::Point<int>(r.getCentreX(), r.getBottom() + 2));
}

void TrackingTooltipWindow::timerCallback() {
  const uint32_t now = jui_now_ms();
  const juce::Point<int> pos = mouseScreenPosition();
  const bool down = mouseButtonDown();
  // Worked out before the last state is overwritten; a button held down counts as a click on its
  // first tick only.
  const bool moved = pos != lastPos_, clicked = down && !lastDown_;
  lastPos_ = pos;
  lastDown_ = down;
  if (isVisible()) {
    if ((moved && hideWhenMouseMoves()) || (clicked && hideWhenMouseIsClicked())) hideTip();
    // Restarted while the tip is up, so that after hiding the mouse has to rest for the whole
    // delay again.
    restingSince_ = now;
    return;
  }
  if (moved || clicked) {
    restingSince_ = now;
    return;
  }
  // The unsigned difference stays right when the millisecond count wraps round. With a delay of
  // 700 and ticks 123 ms apart, five ticks make 615 and are too few; the sixth, at 738, shows the
  // tip.
  if (tracking_ || now - restingSince_ < static_cast<uint32_t>(delayMs_)) return;
  if (juce::Component *under = getTooltipComponent(pos.x, pos.y)) showFor(under, pos);
}

void TrackingTooltipWindow::paint(juce::Graphics &g) {
  getLookAndFeel().drawTooltip(g, tip_, getWidth(), getHeight());
}
