// The watchpoint badge on a patch cord: where it sits on the cord, what it shows of the watchpoint
// and the clue it names.
#include <cstdio>

#include "obj/outlet_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_symbol.h"
#include "yol/jclue.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchline.h"
#include "yol/jpatchline_component.h"
#include "yol/juce_nativetext.h"

// Shows the watchpoint on a patch cord as a small coloured disc with the wiretap's id on it.
// Nothing about the watchpoint is stored here: paint, getText and clueName each ask the cord for
// its wiretap again, so the disc, the number and the clue follow the same flags. The position also
// comes from the cord, with segSearch finding a segment long enough to hold the disc. The
// constructor registers the badge as a listener on the cord and the destructor reaches back into
// it, so the cord must outlive its badge.
const juce::Colour PatchlineBadgeComponent::monitorColour(234, 161, 88);
const juce::Colour PatchlineBadgeComponent::breakColour(221, 70, 82);
const juce::Colour PatchlineBadgeComponent::disabledColour(204, 204, 219);

namespace {

constexpr float kShadowRadius = 2.0f;
constexpr float kShadowOpacity = 0.6f;
// The break colour's opacity while message tracing is off: breaks do not stop a send then.
constexpr float kBreakAlphaUntraced = 0.68f;

// A cord without a wiretap reads as 0, the same as a wiretap with no flags set, so both are
// painted in the disabled colour.
t_atom_long flags_of(t_object *wiretap) { return wiretap ? wiretap_get_flags(wiretap) : 0; }

bool tracing() { return g_outlet_trace.tracing != 0; }

// The two fonts of the id, made once.
const juce::Font &fontFor(const juce::String &text) {
  static const juce::Font small = yol::makeFont("Arial", true, false, 12.0f);
  static const juce::Font large = yol::makeFont("Arial", true, false, 14.0f);
  return PatchlineBadgeComponent::fontHeightFor(text) < 14.0f ? small : large;
}

}  // namespace

PatchlineBadgeComponent::PatchlineBadgeComponent(PatchlineComponent *cord)
    : ZoomableComponent(cord->getZoomController()), cord_(cord) {
  juce::DropShadow shadow(juce::Colours::black.withAlpha(kShadowOpacity), static_cast<int>(kShadowRadius), {0, 0});
  shadow_.setShadowProperties(shadow);
  setComponentEffect(&shadow_);
  cord_->addComponentListener(this);
  // Clicks fall through the badge to whatever lies beneath it.
  setInterceptsMouseClicks(false, false);
}

PatchlineBadgeComponent::~PatchlineBadgeComponent() {
  // The component holds a bare pointer to the effect, and shadow_ is destroyed before the base
  // class, so the pointer is cleared first.
  setComponentEffect(nullptr);
  cord_->removeComponentListener(this);
  // The cord's pointer is cleared only while it still names this badge, so a badge that has
  // already been replaced does not wipe out its successor.
  if (cord_->badge_ == this) cord_->badge_ = nullptr;
}

// Takes the first segment, from the first midpoint on, that grows by at least the minimum in x or
// y; the last midpoint is paired with the cord's end. With a minimum of 16, midpoints (10,10) and
// (15,12) and the end (15,60), the first segment grows by only 5 and 2, so the second is taken,
// from (15,12) to (15,60). When none qualifies the four outputs keep the values the caller put in.
void PatchlineBadgeComponent::segSearch(double &startX, double &startY, double endX, double endY, double &segEndX,
                                        double &segEndY, t_atom_long count, const t_pt *midpoints,
                                        double minimum) {
  for (t_atom_long i = 0; i < count; ++i) {
    const double x0 = midpoints[i].x, y0 = midpoints[i].y;
    const bool last = i + 1 >= count;
    const double x1 = last ? endX : midpoints[i + 1].x;
    const double y1 = last ? endY : midpoints[i + 1].y;
    if (x1 - x0 >= minimum || y1 - y0 >= minimum) {
      startX = x0;
      startY = y0;
      segEndX = x1;
      segEndY = y1;
      return;
    }
  }
}

void PatchlineBadgeComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  double bx, by, bw, bh;
  cord_->getBoundsCanvasRelative(bx, by, bw, bh);
  auto *line = reinterpret_cast<t_jpatchline *>(cord_->getPatchline());
  const t_jpatchline_midpoints *mid = line ? line->l_midpoints : nullptr;
  // A cord without midpoints carries the badge at the centre of its bounds.
  double ax = bx + bw * 0.5, ay = by + bh * 0.5;
  if (mid && mid->count >= 1) {
    const double minimum = size_ + 2;
    double sx = 0, sy = 0;
    jpatchline_getstartpoint(line, &sx, &sy);
    double ex = mid->points[0].x, ey = mid->points[0].y;
    if (!(ey - sy >= minimum || ex - sx >= minimum)) {
      double endx = 0, endy = 0;
      if (jpatchline_getendpoint(line, &endx, &endy) != 0) endx = endy = 0;  // a pending cord
      // If no later segment is long enough, the start point and first corner remain in place and
      // the badge sits in the middle of the first segment after all.
      segSearch(sx, sy, endx, endy, ex, ey, mid->count, mid->points, minimum);
    }
    ax = (sx + ex) * 0.5;
    ay = (sy + ey) * 0.5;
  }
  // The disc is drawn with diameter size_ from the top left corner, so centring uses size_ and the
  // 2 extra units lie to the right and below.
  x = ax - size_ * 0.5;
  y = ay - size_ * 0.5;
  width = size_ + 2;
  height = size_ + 2;
}

juce::String PatchlineBadgeComponent::getText() const {
  t_object *wiretap = jpatchline_get_wiretap(cord_->getPatchline());
  if (!wiretap) return {};
  const t_atom_long id = wiretap_get_id(wiretap);
  // An id of -1 gives an empty text, and paint then stops after the disc.
  if (id == -1) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(id));
  return text;
}

const char *PatchlineBadgeComponent::clueName() const {
  const t_atom_long watch = flags_of(jpatchline_get_wiretap(cord_->getPatchline()));
  // Tested first because 3 has both bits set and would otherwise be taken for a plain monitor.
  if (watch == 3) return "monitor_break";
  if (watch & 1) return "monitor";
  if (watch & 2) return tracing() ? "break_enabled" : "break_disabled";
  return "disabled";
}

void PatchlineBadgeComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform) {
  t_object *line = cord_->getPatchline();
  if (jpatchline_get_hidden(line) && cord_->getPatcherComponent()->getLocked()) return;
  const juce::String text = getText();
  const t_atom_long watch = flags_of(jpatchline_get_wiretap(line));
  // Tracing is read at paint time, so a change of it shows on the badge only after a repaint.
  const juce::Colour breakShade = breakColour.withAlpha(tracing() ? 1.0f : kBreakAlphaUntraced);
  const auto size = static_cast<float>(size_);
  const auto disc = [&](float at, float diameter, juce::Colour colour) {
    juce::Path p;
    p.addEllipse(at, at, diameter, diameter);
    g.setColour(colour);
    g.fillPath(p, transform);
  };
  if (watch == 3) {
    disc(0.0f, size, monitorColour);
    // The inner disc is centred, as 0.2 is left on each side of 0.6: at size 20 it runs from 4 to
    // 16 and leaves a ring of the monitor colour 4 wide.
    disc(0.2f * size, 0.6f * size, breakShade);
  } else if (watch & 1) {
    disc(0.0f, size, monitorColour);
  } else if (watch & 2) {
    disc(0.0f, size, breakShade);
  } else {
    disc(0.0f, size, disabledColour);
  }
  if (text.isEmpty()) return;
  juce::Graphics::ScopedSaveState state(g);
  // The discs pass the transform to fillPath themselves, so it is added to the context only now,
  // for the text; added earlier it would apply to them twice. The saved state takes it off again
  // on return.
  g.addTransform(transform);
  g.setFont(fontFor(text));
  g.setColour(watch == 0 ? juce::Colours::darkgrey : juce::Colours::white);
  g.drawText(text, juce::Rectangle<float>(0.0f, 0.0f, size, size), juce::Justification::centred, false);
}

void PatchlineBadgeComponent::mouseEnter(const juce::MouseEvent &) {
  if (jclue_writemessage) jclue_writemessage("patchline_badge", clueName());
}

void PatchlineBadgeComponent::mouseExit(const juce::MouseEvent &) {
  if (jclue_clear) jclue_clear();
}
