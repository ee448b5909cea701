// Hint bubbles: placement, shape, painting, fades and the level meter.
#include "yol/jbubble.h"

#include <algorithm>
#include <cmath>

#include "yol/jgraphics_utils.h"
#include "yol/jlookandfeel.h"
#include "yol/jpatcher_layers.h"
#include "yol/jui_clock.h"
#include "yol/juce_nativetext.h"

namespace {

// Asks for the monitor rectangle at a point and cuts its double coordinates down to whole pixels.
// Both setPosition overloads rely on it to judge how much room there is.
juce::Rectangle<int> workAreaAt(juce::Point<int> p) {
  t_rect r{};
  jmonitor_getdisplayrect_forpoint(1, t_pt{static_cast<double>(p.x), static_cast<double>(p.y)}, &r);
  return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
          static_cast<int>(r.height)};
}

}  // namespace

// ---- Shape and placement -------------------------------------------------------------------------------

MyBubbleComponent::MyBubbleComponent(PatcherComponentBase *patcherComponent)
    : fill_(juce::Colours::black.withAlpha(0.55f)),
      outline_(findColour(juce::TooltipWindow::textColourId).withAlpha(0.4f)),
      circleColour_(juce::Colours::red.withAlpha(0.3f)),
      patcherComponent_(patcherComponent) {
  setAlwaysOnTop(true);
}

// The horizontal and vertical margins enlarge the body in bodySize. extraBottom lengthens only the
// drawn outline, so that strip lies below the area paintContent is clipped to. New margins show
// after the next setPosition.
void MyBubbleComponent::setMargins(double horizontal, double vertical, double extraBottom) {
  marginH_ = horizontal;
  marginV_ = vertical;
  extraBottom_ = extraBottom;
}

// The circle is built in updatePathAndBounds, so call this before positioning. It survives only
// the overload taking a point; setPosition with a target rectangle switches it off.
void MyBubbleComponent::setUseCircle(bool use, double radius, double lineWidth, CircleConnectionPlace place,
                                     bool blue) {
  useCircle_ = use;
  circleRadius_ = radius;
  circleLineWidth_ = lineWidth;
  place_ = place;
  circleColour_ = (blue ? juce::Colours::blue : juce::Colours::red).withAlpha(0.3f);
}

// Measures the room on each side of r within the monitor at its centre. With a monitor from 0 to
// 1920 and r from 100 to 150, left is 100 and right is 1770. A side is negative where r sticks out
// of the area.
void MyBubbleComponent::getAvailableSpace(juce::Rectangle<int> r, int &left, int &right, int &above,
                                          int &below) {
  const juce::Rectangle<int> area = workAreaAt(r.getCentre());
  left = r.getX() - area.getX();
  right = area.getRight() - r.getRight();
  above = r.getY() - area.getY();
  below = area.getBottom() - r.getBottom();
}

// Fractions are dropped after the margin is added: content 80 wide with a margin of 14.5 gives 94,
// and a minimum width of 120 then raises it to 120.
juce::Rectangle<int> MyBubbleComponent::bodySize() {
  int w = 0, h = 0;
  getContentSize(w, h);
  int width = static_cast<int>(w + marginH_);
  const int height = static_cast<int>(h + marginV_);
  if (minimumWidth_ > 0.0 && minimumWidth_ > width) width = static_cast<int>(minimumWidth_);
  return {0, 0, width, height};
}

void MyBubbleComponent::setPosition(juce::Rectangle<int> t) {
  useCircle_ = false;
  const juce::Rectangle<int> size = bodySize();
  // H2 counts the extra strip for centring and for sitting above the target. The plain H is what
  // goes to updatePathAndBounds, which adds extraBottom itself; passing H2 would count it twice.
  const int W = size.getWidth(), H = size.getHeight(), H2 = static_cast<int>(H + extraBottom_);
  int left, right, above, below;
  getAvailableSpace(t, left, right, above, below);
  const double cx = t.getX() + t.getWidth() * 0.5, cy = t.getY() + t.getHeight() * 0.5;
  int x, y, side;
  juce::Point<int> tip;
  // The side with the most room wins. Left must beat the other three outright, so a tie with right
  // goes right, and a tie between above and below goes below.
  if (left > right && left > above && left > below) {
    // A 6 pixel gap is left for the arrow: a target at x 400 and a body 120 wide give x 274, with
    // the tip on the target's left edge.
    x = t.getX() - W - 6;
    y = static_cast<int>(cy - H2 * 0.5);
    tip = {t.getX(), static_cast<int>(cy)};
    side = 3;
  } else if (right > above && right > below) {
    x = t.getRight() + 6;
    y = static_cast<int>(cy - H2 * 0.5);
    tip = {t.getRight(), static_cast<int>(cy)};
    side = 1;
  } else if (above > below) {
    x = static_cast<int>(cx - W * 0.5);
    y = t.getY() - H2 - 6;
    tip = {static_cast<int>(cx), t.getY()};
    side = 2;
  } else {
    x = static_cast<int>(cx - W * 0.5);
    y = t.getBottom() + 6;
    tip = {static_cast<int>(cx), t.getBottom()};
    side = 0;
  }
  updatePathAndBounds(tip.x, tip.y, {x, y, W, H}, side);
}

void MyBubbleComponent::setPosition(int x, int y, juce::Rectangle<int> avoid) {
  const juce::Rectangle<int> m = workAreaAt({x, y});
  const juce::Rectangle<int> size = bodySize();
  const int W = size.getWidth(), H = size.getHeight();
  int top;
  // Keeps 10 pixels clear of the avoided rectangle: if it starts at 300 and the body is 40 high,
  // top is 250 and the body ends at 290. The last branch goes above even when there is no room.
  if (y < avoid.getCentreY() && avoid.getY() - H - 10 > m.getY())
    top = avoid.getY() - H - 10;
  else if (y + H + 10 <= m.getBottom())
    top = avoid.getBottom() + 10;
  else
    top = avoid.getY() - H - 10;
  int left, side;
  // The body stands 75 pixels to the side of the point. With x 500, W 200 and a monitor starting
  // at 0, 500 exceeds 275, so left is 225 and the body ends at 425.
  if (x < avoid.getCentreX() && x > m.getX() + W + 75) {
    left = x - W - 75;
    side = 3;
  } else if (x + W + 75 <= m.getRight()) {
    left = x + 75;
    side = 1;
  } else {
    left = x - W - 75;
    side = 3;
  }
  updatePathAndBounds(x, y, {left, top, W, H}, side);
}

// Takes the tip and body in the coordinates setBounds expects, builds the paths there, then moves
// them into the component's own coordinates. tip_ keeps the incoming coordinates.
void MyBubbleComponent::updatePathAndBounds(int tipX, int tipY, juce::Rectangle<int> body, int side) {
  content_ = body.toFloat();
  tip_ = {tipX, tipY};
  side_ = side;
  bubble_.clear();
  circle_.clear();
  const auto r = static_cast<float>(circleRadius_);
  if (useCircle_)
    circle_.addEllipse(static_cast<float>(tipX) - r, static_cast<float>(tipY) - r, 2 * r, 2 * r);
  const juce::Rectangle<float> outline =
      body.toFloat().withHeight(static_cast<float>(body.getHeight() + extraBottom_));
  const juce::Point<float> tip(static_cast<float>(tipX), static_cast<float>(tipY));
  // The union stretches the permitted area as far as the tip, because addBubble draws an arrow
  // only towards a point inside that area.
  bubble_.addBubble(outline, outline.getUnion(juce::Rectangle<float>(tip.x - 1.0f, tip.y - 1.0f, 2.0f, 2.0f)),
                    tip, static_cast<float>(corner_), 6.0f);
  juce::Rectangle<int> bounds = bubble_.getBounds().toNearestIntEdges();
  if (useCircle_) bounds = bounds.getUnion(circle_.getBounds().toNearestIntEdges());
  const double zoom = patcherComponent_ ? patcherComponent_->getZoomController().getZoomFactor() : 1.0;
  // A stroke spills over the edge of its path, so the bounds need spare room or it would be cut
  // off. Zoom 2 and a line width of 2.5 add 5 pixels on every side.
  bounds = bounds.expanded(static_cast<int>(zoom * circleLineWidth_));
  setBounds(bounds);
  const auto shift = juce::AffineTransform::translation(static_cast<float>(-bounds.getX()),
                                                        static_cast<float>(-bounds.getY()));
  // The bounds now start at their own zero, so paths and content must move by the same amount to
  // stay aligned with each other and inside the component.
  bubble_.applyTransform(shift);
  circle_.applyTransform(shift);
  content_.translate(static_cast<float>(-bounds.getX()), static_cast<float>(-bounds.getY()));
  repaint();
}

void MyBubbleComponent::paint(juce::Graphics &g) {
  if (showBubble_) {
    g.setColour(fill_);
    g.fillPath(bubble_);
    g.setColour(outline_);
    g.strokePath(bubble_,
                 juce::PathStrokeType(1.33f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
  }
  if (useCircle_) {
    g.setColour(circleColour_);
    g.strokePath(circle_, juce::PathStrokeType(static_cast<float>(circleLineWidth_)));
  }
  if (showBubble_) {
    // The origin moves before the state is saved, so it stays at the content's corner after this
    // method returns while the clip is undone. paintExtraContent depends on both: it draws from
    // that corner and may reach below the content.
    g.setOrigin(content_.getPosition().toInt());
    juce::Graphics::ScopedSaveState state(g);
    const int w = static_cast<int>(content_.getWidth()), h = static_cast<int>(content_.getHeight());
    g.reduceClipRegion(0, 0, w, h);
    paintContent(g, w, h);
  }
}

// ---- Message bubbles
// ----------------------------------------------------------------------------------------

MyBubbleMessageComponent::MyBubbleMessageComponent(PatcherComponentBase *patcherComponent)
    : MyBubbleComponent(patcherComponent),
      textColour_(juce::Colours::white),
      font_(yol::makeFont(yollookandfeel_systemfontfamily(), true, false, 13.0f)) {}

MyBubbleMessageComponent::~MyBubbleMessageComponent() { stopTimer(); }

void MyBubbleMessageComponent::setFadeTimes(int fadeInMs, int fadeOutMs) {
  fadeIn_ = fadeInMs;
  fadeOut_ = fadeOutMs;
}

// Lines wrap at 250 pixels. This has to run before setPosition, because getContentSize reads the
// finished layout.
void MyBubbleMessageComponent::layOut(const juce::String &text) {
  juce::AttributedString s;
  s.setJustification(juce::Justification::centredLeft);
  s.append(text, font_, textColour_);
  layout_.createLayoutWithBalancedLineLengths(s, 250.0f);
}

// Leaves the bubble's size and place as they are; only showAt fits them to the text.
void MyBubbleMessageComponent::setText(const juce::String &text) {
  layOut(text);
  repaint();
}

void MyBubbleMessageComponent::showAt(juce::Rectangle<int> target, const juce::String &text) {
  layOut(text);
  setPosition(target);
  fadeIn();
}

void MyBubbleMessageComponent::showAt(int x, int y, juce::Rectangle<int> avoid, const juce::String &text) {
  layOut(text);
  setPosition(x, y, avoid);
  fadeIn();
}

// Rounds up so that the text never gets less room than it needs: 87.2 becomes 88.
void MyBubbleMessageComponent::getContentSize(int &width, int &height) {
  width = static_cast<int>(std::ceil(layout_.getWidth()));
  height = static_cast<int>(std::ceil(layout_.getHeight()));
}

void MyBubbleMessageComponent::paintContent(juce::Graphics &g, int width, int height) {
  const float w = layout_.getWidth(), h = layout_.getHeight();
  layout_.draw(g, juce::Rectangle<float>((static_cast<float>(width) - w) * 0.5f,
                                         (static_cast<float>(height) - h) * 0.5f, w, h));
}

void MyBubbleMessageComponent::fadeIn() {
  // Must go first: taking a snapshot runs paint, which would draw the old image again if one were
  // still held while alpha_ is not 1.
  snapshot_.reset();
  if (fadeIn_ > 0) {
    if (getWidth() > 0 && getHeight() > 0)
      snapshot_ = std::make_unique<juce::Image>(createComponentSnapshot(getLocalBounds(), true));
    targetAlpha_ = 1.0;
    fadeEnd_ = jui_now_ms() + static_cast<uint32_t>(fadeIn_);
    startTimer(kTimerInterval);
    setVisible(true);
  } else {
    alpha_ = 1.0;
    setVisible(true);
    repaint();
  }
}

// Ends in deletion, at once or when the timer finishes the fade, so the bubble must have been made
// with new and callers must drop their pointer.
void MyBubbleMessageComponent::deleteMe() {
  if (fadeOut_ <= 0) {
    delete this;
    return;
  }
  if (!snapshot_ && getWidth() > 0 && getHeight() > 0) {
    alpha_ = std::min(alpha_, 1.0);
    const double keep = alpha_;
    alpha_ = 1.0;  // the snapshot shows the bubble itself
    snapshot_ = std::make_unique<juce::Image>(createComponentSnapshot(getLocalBounds(), true));
    alpha_ = keep;
  }
  targetAlpha_ = 0.0;
  fadeEnd_ = jui_now_ms() + static_cast<uint32_t>(fadeOut_);
  deleteWhenDone_ = true;
  startTimer(kTimerInterval);
}

void MyBubbleMessageComponent::timerCallback() {
  const uint32_t now = jui_now_ms();
  // The signed difference survives the wrap of the 32-bit clock: an end 5 before the wrap and a
  // now 5 after it give 10, which counts as past.
  if (static_cast<int32_t>(now - fadeEnd_) >= 0) {
    // Lands exactly on the target, which the comparison with 1.0 in paint needs.
    alpha_ = targetAlpha_;
    stopTimer();
    if (deleteWhenDone_) {
      delete this;
      return;
    }
    repaint();
    return;
  }
  // In floating point: the ticks left are never zero before the fade end.
  const double ticksLeft = static_cast<double>(fadeEnd_ - now) / kTimerInterval;
  // Spreads the remaining distance over the remaining ticks, so late ticks are caught up: from 0
  // with five ticks left, alpha becomes 0.2. With half a tick left the step would overshoot to 2,
  // hence the clamp.
  alpha_ = std::clamp(alpha_ + (targetAlpha_ - alpha_) / ticksLeft, 0.0, 1.0);
  repaint();
}

void MyBubbleMessageComponent::paint(juce::Graphics &g) {
  if (alpha_ == 1.0 || !snapshot_) {
    MyBubbleComponent::paint(g);
    paintExtraContent(g);
  } else {
    g.setOpacity(static_cast<float>(alpha_));
    g.drawImageAt(*snapshot_, 0, 0);
  }
}

// ---- The level meter
// ----------------------------------------------------------------------------------------

void SignalBubbleMessageComponent::setMeterValue(double level) {
  // During a fade paint shows the snapshot, so a new level becomes visible only once the bubble is
  // drawn directly again.
  level_ = level;
  repaint();
}

void SignalBubbleMessageComponent::calcMeterRect(int meterWidth, int index, int &x, int &width) const {
  // One slot more than kSegments is reserved for the overload segment. A step of 10 puts segment 3
  // at x 30, 9 wide, leaving a one pixel gap.
  const int step = meterWidth / (kSegments + 1);
  x = step * index;
  width = step - 1;
}

int SignalBubbleMessageComponent::litSegments() const {
  const double v = level_ < 1e-6 ? 1e-6 : level_;
  // Each segment stands for 3 dB below full level. Level 1.0 lights them all; 0.5 is about -6 dB
  // and lights two fewer. The floor above keeps zero and negative levels out of the logarithm.
  return std::clamp(static_cast<int>(20.0 * std::log10(v) / 3.0 + kSegments + 0.5), 0, kSegments);
}

void SignalBubbleMessageComponent::paintExtraContent(juce::Graphics &g) {
  int tw = 0, th = 0;
  getContentSize(tw, th);
  // Takes off the 7 pixel inset at both ends; fillRect adds the left one back.
  const int mw = static_cast<int>(content_.getWidth()) - 14;
  const int lit = litSegments();
  for (int i = 0; i < lit; ++i) {
    int x, w;
    calcMeterRect(mw, i, x, w);
    g.setColour(i >= kSegments - 3   ? juce::Colour(255, 153, 0)
                : i >= kSegments - 6 ? juce::Colour(214, 214, 0)
                                     : juce::Colour(0, 153, 0));
    g.fillRect(x + 7, th + 7, w, 5);
  }
  // The red segment sits in the reserved slot after the last ordinary one, which the loop never
  // reaches.
  if (level_ >= 1.0) {
    int x, w;
    calcMeterRect(mw, kSegments, x, w);
    g.setColour(juce::Colour(255, 0, 0));
    g.fillRect(x + 7, th + 7, w, 5);
  }
}
