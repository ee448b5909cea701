// The patch cord component: place, painting and hit testing of one cord in one view.
#include "yol/jpatchline_component.h"

#include <algorithm>
#include <cmath>

#include "yol/ext_atom.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchline.h"

const juce::Identifier PatchlineComponent::PROP_PATCHLINECOMPONENT("PatchlineComponent");

namespace {

t_jpatchline *jl(t_object *cord) { return reinterpret_cast<t_jpatchline *>(cord); }

// Visits the cord's points in drawing order: the outlet, each corner, the inlet (none while the
// cord is still being drawn).
template <class Visit>
void visit_points(t_object *cord, Visit &&visit) {
  t_jpatchline *l = jl(cord);
  t_pt p{};
  jpatchline_getstartpoint(l, &p.x, &p.y);
  visit(p);
  if (const t_jpatchline_midpoints *m = l->l_midpoints)
    for (t_int32 i = 0; i < m->count; ++i) visit(m->points[i]);
  if (jpatchline_getendpoint(l, &p.x, &p.y) == 0) visit(p);
}

// The pulse's width for each phase.
constexpr float kPulseWidth[] = {1.0f, 2.0f, 3.0f, 4.0f, 2.0f, 1.0f};
constexpr int kPulseMs = 250;

}  // namespace

PatchlineComponent::PatchlineComponent(PatcherComponent *patcherComponent, t_object *cord)
    : SelectableComponent(&patcherComponent->getZoomController()), pc_(patcherComponent), cord_(cord) {
  getProperties().set(PROP_PATCHLINECOMPONENT, true);
  getProperties().set("selected", false);
  setInterceptsMouseClicks(false, false);
  if (cord_ && jpatchline_get_wiretap(cord_)) addWiretapBadge();
}

PatchlineComponent::~PatchlineComponent() {
  stopTimer();
  removeWiretapBadge();
}

t_symbol *PatchlineComponent::getType() {
  static t_symbol *const s = gensym("patchline");
  return s;
}

void PatchlineComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
  bool first = true;
  if (cord_)
    visit_points(cord_, [&](const t_pt &p) {
      if (first) {
        left = right = p.x;
        top = bottom = p.y;
        first = false;
        return;
      }
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    });
  x = left - margin;
  y = top - margin;
  width = right - left + 2.0 * margin;
  height = bottom - top + 2.0 * margin;
}

float PatchlineComponent::getLineWidth() const {
  const t_jpatchline *l = jl(cord_);
  if (l && l->l_pulsating) return kPulseWidth[std::clamp<int>(l->l_pulsephase, 0, 5)];
  return isSelected() ? 2.0f : 1.0f;
}

void PatchlineComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform) {
  if (!cord_) return;
  juce::Path path;
  bool first = true;
  visit_points(cord_, [&](const t_pt &p) {
    const auto x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    if (first)
      path.startNewSubPath(x, y);
    else
      path.lineTo(x, y);
    first = false;
  });
  t_jrgba c{0.0, 0.0, 0.0, 1.0};
  jpatchline_get_color(cord_, &c);
  // The canvas origin's world pixel, relative to this component.
  int ox = 0, oy = 0;
  getZoomController()->getOffset(&ox, &oy);
  g.setOrigin(ox - getX(), oy - getY());
  // A line one unit wide covers the unit below and to the right of its points, not half of two.
  const auto zoom = static_cast<float>(getZoomController()->getZoomFactor());
  g.addTransform(juce::AffineTransform::translation(0.5f * zoom, 0.5f * zoom));
  g.setColour(juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                          static_cast<float>(c.blue), static_cast<float>(c.alpha)));
  g.strokePath(
      path,
      juce::PathStrokeType(getLineWidth() * zoom, juce::PathStrokeType::curved, juce::PathStrokeType::butt),
      transform);
}

bool PatchlineComponent::hitTest(int x, int y, int *segment) {
  const int side = std::max(1, static_cast<int>(getZoomController()->getZoomFactor() * 3.0));
  return intersects(juce::Rectangle<int>(x + getX() - side / 2, y + getY() - side / 2, side, side), segment);
}

bool PatchlineComponent::intersects(const juce::Rectangle<int> &rect, int *segment) {
  const juce::Rectangle<int> bounds = getBounds();
  if (!cord_ || !rect.intersects(bounds)) return false;
  if (rect.contains(bounds)) return true;
  double x0, y0, x1, y1;
  pc_->worldToCanvas(rect.getX(), rect.getY(), x0, y0);
  pc_->worldToCanvas(rect.getRight(), rect.getBottom(), x1, y1);
  t_atom av[4];
  atom_setfloat(av, x0);
  atom_setfloat(av + 1, y0);
  atom_setfloat(av + 2, x1 - x0);
  atom_setfloat(av + 3, y1 - y0);
  static t_symbol *const hittest = gensym("hittest");
  const auto index = static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(typedmess(cord_, hittest, 4, av)));
  if (segment) *segment = static_cast<int>(index);
  return index != -1;
}

void PatchlineComponent::notify_linechanged() {
  if (getParentComponent()) updateComponentBounds();
  repaint();
}

void PatchlineComponent::addWiretapBadge() { badge_ = true; }
void PatchlineComponent::removeWiretapBadge() { badge_ = false; }

void PatchlineComponent::updatePulsation() {
  t_jpatchline *l = jl(cord_);
  if (!l) return;
  if (!l->l_pulsating) {
    stopTimer();
    l->l_pulsephase = 0;
    repaint();
  } else {
    startTimer(kPulseMs);
  }
}

void PatchlineComponent::timerCallback() {
  t_jpatchline *l = jl(cord_);
  if (!l) return;
  l->l_pulsephase = static_cast<t_int8>(l->l_pulsephase + 1 > 5 ? 0 : l->l_pulsephase + 1);
  repaint();
}
