// The patch cord component: place, painting, hit testing, pulse and highlights of one cord in one
// view. The badge is in patchline_component_badge.cpp, what a cord draws in
// patchline_component_paint.cpp.
#include "yol/jpatchline_component.h"

#include <algorithm>
#include <cmath>

#include "yol/ext_atom.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"
#include "yol/jgraphics_juce.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchline.h"
#include "yol/jui_callback.h"

// Shows one cord in one view: the component places itself by the cord's bounds and lets the cord
// object do its own drawing and precise hit testing through messages. Changes to the cord arrive
// through notify_linechanged, which moves the component and its wiretap badge. The pulse phase
// lives in the cord and is advanced by a timer here, while glows are a juce effect that this
// component owns.
const juce::Identifier PatchlineComponent::PROP_PATCHLINECOMPONENT("PatchlineComponent");

namespace {

t_jpatchline *jl(t_object *cord) { return reinterpret_cast<t_jpatchline *>(cord); }

struct Syms {
  t_symbol *patchline = gensym("patchline");
  t_symbol *getbounds = gensym("getbounds");
  t_symbol *paint = gensym("paint");
  t_symbol *hittest = gensym("hittest");
};
// Made at the first call, so gensym does not run while the library is being loaded.
const Syms &syms() {
  static const Syms s;
  return s;
}

constexpr float kGlowRadius = 6.0f;

}  // namespace

PatchlineComponent::PatchlineComponent(PatcherComponent *patcherComponent, t_object *cord)
    : SelectableComponent(&patcherComponent->getZoomController()), pc_(patcherComponent), cord_(cord) {
  patchline_component_installpaint();
  getProperties().set(PROP_PATCHLINECOMPONENT, true);
  getProperties().set("selected", false);
  // The mouse passes through; whether a point meets the cord is asked through hitTest and
  // intersects.
  setInterceptsMouseClicks(false, false);
  if (cord_ && jpatchline_get_wiretap(cord_)) addWiretapBadge();
}

PatchlineComponent::~PatchlineComponent() {
  // The component holds only a raw pointer to the effect, so it is detached before glow_ is freed.
  setComponentEffect(nullptr);
  glow_.reset();
  removeWiretapBadge();
  repaint();
  stopTimer();
}

t_symbol *PatchlineComponent::getType() { return syms().patchline; }

void PatchlineComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  t_rect r{};
  // Without a cord the bounds stay all zero.
  if (cord_) jpatchline_getbounds(jl(cord_), &r);
  x = r.x;
  y = r.y;
  width = r.width;
  height = r.height;
}

void PatchlineComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform) {
  if (!cord_) return;
  // Canvas coordinates through the transform land on world pixels; the origin makes them this
  // component's.
  int ox = 0, oy = 0;
  getZoomController()->getOffset(&ox, &oy);
  // With an offset of 500 and this component at 620, world pixel 130 is drawn at 130 + 500 - 620 =
  // 10.
  g.setOrigin(ox - getX(), oy - getY());
  double x, y, w, h;
  getBoundsCanvasRelative(x, y, w, h);
  t_jgraphics *jg = jgraphics_create_internal(g, transform, w, h);
  t_object *view = pc_->getPatcherView();
  // The cord draws through the view's context, so it is set only around the paint message and
  // cleared before the context is destroyed.
  patcherview_set_jgraphics(view, jg);
  const auto selected = static_cast<t_atom_long>(isSelected() ? 1 : 0);
  jui_callback([&] { object_method(cord_, syms().paint, view, reinterpret_cast<void *>(selected)); });
  patcherview_set_jgraphics(view, nullptr);
  jgraphics_destroy(jg);
}

bool PatchlineComponent::hitTest(int x, int y, int *segment) {
  // The square grows with the zoom: 3 pixels at 1, 6 at 2, and never less than 1 when zoomed far
  // out.
  const int side = std::max(1, static_cast<int>(pc_->getZoomFactor() * 3.0));
  return intersects(juce::Rectangle<int>(x + getX() - side / 2, y + getY() - side / 2, side, side), segment);
}

bool PatchlineComponent::intersects(const juce::Rectangle<int> &rect, int *segment) {
  const juce::Rectangle<int> bounds = getBounds();
  if (!cord_ || !rect.intersects(bounds)) return false;
  // A rectangle around the whole cord hits without asking the cord. Here, as in the miss above,
  // segment is not written.
  if (rect.contains(bounds)) return true;
  double x0, y0, x1, y1;
  // The cord works in canvas coordinates, so both corners are converted and sent as x, y, width
  // and height.
  pc_->worldToCanvas(rect.getX(), rect.getY(), x0, y0);
  pc_->worldToCanvas(rect.getRight(), rect.getBottom(), x1, y1);
  t_atom av[4];
  atom_setfloat(av, x0);
  atom_setfloat(av + 1, y0);
  atom_setfloat(av + 2, x1 - x0);
  atom_setfloat(av + 3, y1 - y0);
  const auto index =
      static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(typedmess(cord_, syms().hittest, 4, av)));
  if (segment) *segment = static_cast<int>(index);
  // -1 is the cord's answer for a miss; segment receives it too.
  return index != -1;
}

void PatchlineComponent::notify_linechanged() {
  if (getParentComponent()) updateComponentBounds();
  repaint();
  if (badge_ && badge_->getParentComponent()) badge_->updateComponentBounds();
}

void PatchlineComponent::addWiretapBadge() {
  if (badge_) return;
  auto *badge = new PatchlineBadgeComponent(this);
  PatcherLayerComponent *layer = pc_->getPatchingToolsLayer();
  layer->addAndMakeVisible(badge);
  badge->toFront(false);
  // The pointer is kept for removal, as the badge is deleted by this component.
  badge_ = badge;
  badge->updateComponentBounds();
}

void PatchlineComponent::removeWiretapBadge() {
  PatchlineBadgeComponent *badge = badge_;
  // Cleared before the delete, so nothing running during it finds a badge that is half gone.
  badge_ = nullptr;
  delete badge;
}

void PatchlineComponent::updatePulsation() {
  t_jpatchline *l = jl(cord_);
  if (!l) return;
  if (!l->l_pulsating) {
    stopTimer();
    // Back to the first phase, so the next pulse starts from the beginning.
    l->l_pulsephase = 0;
    repaint();
  } else {
    startTimer(pulseMs);
  }
}

void PatchlineComponent::timerCallback() {
  t_jpatchline *l = jl(cord_);
  if (!l) return;
  // Runs through 0 to 5 and starts again at 0.
  l->l_pulsephase = static_cast<t_int8>(l->l_pulsephase + 1 > 5 ? 0 : l->l_pulsephase + 1);
  repaint();
}

void PatchlineComponent::glowColour(juce::Colour colour) {
  if (!glow_) glow_ = std::make_unique<juce::GlowEffect>();
  glow_->setGlowProperties(kGlowRadius, colour);
  glowColour_ = colour;
  // An effect already attached only gets new properties, which does not repaint by itself;
  // glowMeter therefore repaints.
  if (getComponentEffect() != glow_.get()) setComponentEffect(glow_.get());
}

void PatchlineComponent::glow() { glowColour(juce::Colours::limegreen); }

void PatchlineComponent::glowMeter(double level) {
  // Silence gives hue 0.25 (green), 0.5 gives 0.125, and full level of either sign gives 0 (red).
  // Beyond ±1, and for NaN, it is 0.75 (violet).
  const double hue = (level >= -1.0 && level <= 1.0) ? 0.25 * (1.0 - std::abs(level)) : 0.75;
  glowColour(juce::Colour::fromHSV(static_cast<float>(hue), 1.0f, 0.82f, 1.0f));
  repaint();
}

// Only detached: glow_ is kept and used again by the next glow.
void PatchlineComponent::noGlow() { setComponentEffect(nullptr); }
