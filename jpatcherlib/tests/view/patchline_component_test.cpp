// The patch cord component over the stand-in view: its place, the cord's painting through it
// (rendered and probed: colour, width, pulse), its hit tests at several zooms, the cord
// notifications that make, show, change and delete it, its glow, and the watchpoint badge (over a
// stand-in watchpoint with "id" and "flags"): where it sits, what it paints, when it shows.
#include "api/api_fixture.h"
#include "obj/outlet_internal.h"
#include "patcherview_standin.h"
#include "view/patcher_standin.h"
#include "view/wiretap_standin.h"
#include "view/zcord.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchline.h"

namespace {

using viewtest::near;

// How much of the colour over the background a pixel holds (0 none, 1 all of it).
double coverage(juce::Colour px, juce::Colour bg, juce::Colour full) {
  const auto dist = [](juce::Colour a, juce::Colour b) {
    return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
           std::abs(a.getBlue() - b.getBlue());
  };
  return static_cast<double>(dist(px, bg)) / std::max(1, dist(full, bg));
}

const juce::Colour kRed(255, 0, 0);
// Red enough to be the cord, in part of a pixel at least (the grid and the boxes are grey).
bool reddish(juce::Colour c) { return c.getRed() - c.getGreen() > 60; }

class Cords : public viewtest::ToolkitSuite<apitest::ApiFixture> {
 protected:
  static void SetUpTestSuite() {
    ToolkitSuite::SetUpTestSuite();
    yolapp_receiver_init();  // the preferences live on the application's receiver
  }
  void TearDown() override {
    if (view) object_free(view);
    view = nullptr;
    ApiFixture::TearDown();
  }
  PatcherComponent &make(bool locked = false) {
    view = yoltest::StandinView::make(patcher, 300, 200);
    view->setLocked(locked);
    return *view->component;
  }
  // The Z cord from a box at (20, 20) to one at (200, 150), red.
  t_object *zcord() {
    a = box(20, 20);
    b = box(200, 150);
    const cordtest::ZCord z(patcher, a, b);
    start = z.start;
    end = z.end;
    const t_jrgba red{1.0, 0.0, 0.0, 1.0};
    jpatchline_set_color(z.cord, &red);
    return z.cord;
  }
  PatchlineComponent *component(t_object *cord) {
    return dynamic_cast<PatchlineComponent *>(view->component->PatchlineComponentFromPatchline(cord));
  }
  juce::Colour pixel(const juce::Image &image, double x, double y) {
    const juce::Point<int> p = view->at(x, y);
    return image.getPixelAt(p.x, p.y);
  }

  yoltest::StandinView *view = nullptr;
  t_object *a = nullptr, *b = nullptr;
  t_pt start{}, end{};
};

// A cord of the patcher before the view gets its component at once; it covers the cord's points
// (on half units, as its path runs) plus the margin, and the cord draws itself through it into the
// view's context (gone again after the paint): in its colour along its segments, twice as wide
// while selected, and again in a new colour. Zoomed, the line follows.
TEST_F(Cords, ACordIsPlacedAndPaintedInItsColourWiderWhenSelected) {
  t_object *cord = zcord();
  PatcherComponent &c = make();
  PatchlineComponent *comp = component(cord);
  ASSERT_NE(comp, nullptr);
  EXPECT_EQ(comp->getPatchline(), cord);
  EXPECT_EQ(comp->getType(), gensym("patchline"));
  EXPECT_FALSE(comp->isSelected());
  EXPECT_EQ(comp->getParentComponent(), c.getLayer(PatcherComponent::cords));
  EXPECT_TRUE(comp->getProperties()[PatchlineComponent::PROP_PATCHLINECOMPONENT]);
  bool clicks = true, childClicks = true;
  comp->getInterceptsMouseClicks(clicks, childClicks);
  EXPECT_FALSE(clicks || childClicks);
  double x, y, w, h;
  comp->getBoundsCanvasRelative(x, y, w, h);
  const double m = PatchlineComponent::margin;
  EXPECT_DOUBLE_EQ(x, start.x + 0.5 - m);
  EXPECT_DOUBLE_EQ(y, start.y + 0.5 - m);
  EXPECT_DOUBLE_EQ(w, end.x - start.x + 2 * m);
  EXPECT_DOUBLE_EQ(h, end.y - start.y + 2 * m);

  const double mx = (start.x + end.x) / 2;  // the middle of the horizontal segment
  juce::Image image = view->render();
  viewtest::save(image, "cord_plain");
  EXPECT_EQ(view->jgraphics, nullptr);
  EXPECT_TRUE(near(pixel(image, mx, 80), kRed));
  EXPECT_TRUE(reddish(pixel(image, start.x, 60)));  // the first, vertical segment
  for (double row : {79.0, 81.0}) EXPECT_FALSE(reddish(pixel(image, mx, row))) << row;
  EXPECT_FALSE(reddish(pixel(image, mx - 40, 100)));  // below the corner: nothing

  c.getSelectedLines().addToSelection(comp);
  image = view->render();
  viewtest::save(image, "cord_selected");
  EXPECT_TRUE(near(pixel(image, mx, 80), kRed));
  EXPECT_TRUE(reddish(pixel(image, mx, 81)));

  // A new colour reaches the cords layer's image.
  c.getSelectedLines().deselectAll();
  view->render();
  const t_jrgba blue{0.0, 0.0, 1.0, 1.0};
  jpatchline_set_color(cord, &blue);
  image = view->render();
  EXPECT_TRUE(near(pixel(image, mx, 80), juce::Colour(0, 0, 255)));

  c.ZoomTo(2.0);
  image = view->render();
  viewtest::save(image, "cord_zoom2");
  const juce::Point<int> p = view->at(mx, 80);
  const juce::Colour blueish = juce::Colour(0, 0, 255);
  EXPECT_TRUE(near(image.getPixelAt(p.x, p.y + 1), blueish));  // two pixels wide at zoom 2
  EXPECT_FALSE(near(image.getPixelAt(p.x, p.y + 2), blueish));
}

// The hit square is 3 × zoom pixels, truncated and never under 1, centred on the point; it reports
// the segment it touches.
TEST_F(Cords, TheHitSquareGrowsWithTheZoomAndReportsTheSegment) {
  t_object *cord = zcord();
  PatcherComponent &c = make();
  PatchlineComponent *comp = component(cord);
  struct Case {
    double zoom;
    int dy;  // pixels below the horizontal segment
    bool hit;
  };
  for (const Case &k : {Case{0.25, 0, true}, Case{0.25, 1, false}, Case{1.0, 1, true}, Case{1.0, 2, false},
                        Case{1.0, -2, true}, Case{1.0, -3, false}, Case{2.0, 3, true}, Case{2.0, 4, false}}) {
    c.ZoomTo(k.zoom);
    int wx, wy;
    c.canvasToWorld((start.x + end.x) / 2, 80, wx, wy);
    int segment = 77;
    EXPECT_EQ(comp->hitTest(wx - comp->getX(), wy + k.dy - comp->getY(), &segment), k.hit)
        << k.zoom << " " << k.dy;
    EXPECT_EQ(segment, k.hit ? 1 : -1);
  }
}

// A rectangle that covers the whole cord is a hit without asking the cord (the segment is left
// alone); one that cuts a segment reports it; one inside the bounds beside every segment misses.
TEST_F(Cords, ARectangleCoveringTheCordCuttingASegmentOrMissingIt) {
  t_object *cord = zcord();
  PatcherComponent &c = make();
  PatchlineComponent *comp = component(cord);
  const auto world = [&](double x0, double y0, double x1, double y1) {
    int ax, ay, bx, by;
    c.canvasToWorld(x0, y0, ax, ay);
    c.canvasToWorld(x1, y1, bx, by);
    return juce::Rectangle<int>(ax, ay, bx - ax, by - ay);
  };
  int segment = 77;
  EXPECT_TRUE(comp->intersects(world(0, 0, 300, 200), &segment));
  EXPECT_EQ(segment, 77);
  EXPECT_TRUE(comp->intersects(world(end.x - 5, 100, end.x + 5, 110), &segment));
  EXPECT_EQ(segment, 2);
  EXPECT_FALSE(comp->intersects(world(start.x + 20, 100, start.x + 60, 130), &segment));
  EXPECT_FALSE(comp->intersects(world(400, 400, 420, 420), nullptr));
}

// The hidden rule: a hidden cord shows while unlocked and goes when locked; no cord shows in
// presentation.
TEST_F(Cords, HiddenCordsShowOnlyUnlockedAndNoCordInPresentation) {
  t_object *cord = zcord();
  PatcherComponent &c = make();
  struct Case {
    bool locked, presentation, hidden, visible;
  };
  for (const Case &k : {Case{false, false, true, true}, Case{true, false, true, false},
                        Case{true, false, false, true}, Case{false, true, false, false}}) {
    view->locked = k.locked;  // the flags alone: the notification decides
    view->presentation = k.presentation;
    jpatchline_set_hidden(cord, k.hidden);  // tells the view "hidden"
    EXPECT_EQ(component(cord)->isVisible(), k.visible) << k.locked << k.presentation << k.hidden;
  }
  (void)c;
}

// What a listener hears of a cord that goes, while its component is still there.
struct FreeingListener : PatcherComponentListener {
  void freeingLine(PatcherComponentBase *pc, juce::Component *cord) override {
    heard = cord;
    selectedWhenTold = static_cast<PatcherComponent *>(pc)->getSelectedLines().getNumSelected();
  }
  juce::Component *heard = nullptr;
  int selectedWhenTold = -1;
};

// A new cord gets its component; a change of the cord moves it; a freed cord's listeners hear of
// it before its selected component is deselected and deleted.
TEST_F(Cords, NewChangedAndFreedCordsKeepTheirComponents) {
  PatcherComponent &c = make();
  t_object *cord = zcord();
  PatchlineComponent *comp = component(cord);
  ASSERT_NE(comp, nullptr);
  EXPECT_EQ(c.getCordComponents().size(), 1u);
  EXPECT_TRUE(comp->isVisible());

  const juce::Rectangle<int> before = comp->getBounds();
  const t_rect moved{260, 150, 40, 20};
  jbox_set_patching_rect(b, &moved);  // the inlet moves right
  EXPECT_EQ(comp->getBounds().getX(), before.getX());
  EXPECT_EQ(comp->getBounds().getWidth(), before.getWidth() + 60);

  FreeingListener listener;
  c.addPatcherComponentListener(&listener);
  c.getSelectedLines().addToSelection(comp);
  juce::Component::SafePointer<juce::Component> watch(comp);
  object_free(b);  // its cord goes with it
  b = nullptr;
  EXPECT_EQ(listener.heard, comp);
  EXPECT_EQ(listener.selectedWhenTold, 1);
  EXPECT_EQ(watch.getComponent(), nullptr);
  EXPECT_EQ(c.getSelectedLines().getNumSelected(), 0);
  EXPECT_TRUE(c.getCordComponents().empty());
  c.removePatcherComponentListener(&listener);
}

// The pulse follows its notification: a phase every 250 ms (stepped here by hand), the cord as wide
// as the phase (1, 2, 3, 4, 2, 1, then again 1) and, wider than 1, in a red that darkens as it
// widens. Switched off, it stops at phase 0 wherever it was, so the next pulse begins at width 1.
TEST_F(Cords, ThePulseStepsThroughSixWidthsAndStartsAgainAtTheFirst) {
  t_object *cord = zcord();
  PatcherComponent &c = make(true);  // no grid behind the cord
  PatchlineComponent *comp = component(cord);
  const double mx = (start.x + end.x) / 2;
  const juce::Colour bg = pixel(view->render(), mx, 65);
  auto *l = reinterpret_cast<t_jpatchline *>(cord);
  l->l_pulsating = 1;
  c.linenotify(gensym("pulsate"), cord);
  EXPECT_TRUE(comp->isPulsing());
  EXPECT_EQ(comp->getPulseIntervalMs(), 250);
  const double widths[] = {1, 2, 3, 4, 2, 1, 1};
  for (int step = 0; step < 7; ++step) {
    SCOPED_TRACE(step);
    const double w = widths[step];
    EXPECT_EQ(l->l_pulsephase, step % 6);
    const double d = (w - 1) * 0.05;
    const juce::Colour full = w == 1 ? kRed
                                     : juce::Colour::fromFloatRGBA(static_cast<float>(0.866 - d),
                                                                   static_cast<float>(0.274 - d),
                                                                   static_cast<float>(0.321 - d), 1.0f);
    const juce::Image image = view->render();
    if (step == 3) viewtest::save(image, "cord_pulse_width4");
    double covered = 0;
    for (double row = 70; row <= 90; ++row) covered += coverage(pixel(image, mx, row), bg, full);
    EXPECT_NEAR(covered, w, 0.35);
    EXPECT_TRUE(viewtest::near(pixel(image, mx, 80), full)) << pixel(image, mx, 80).toDisplayString(true);
    comp->timerCallback();
  }
  // Off in the middle of a pulse: back to phase 0 and the plain cord.
  comp->timerCallback();
  ASSERT_NE(l->l_pulsephase, 0);
  l->l_pulsating = 0;
  c.linenotify(gensym("pulsate"), cord);
  EXPECT_FALSE(comp->isPulsing());
  EXPECT_EQ(l->l_pulsephase, 0);
  l->l_pulsating = 1;
  c.linenotify(gensym("pulsate"), cord);
  EXPECT_EQ(l->l_pulsephase, 0);
  EXPECT_TRUE(viewtest::near(pixel(view->render(), mx, 80), kRed));
  // A notification for a cord without a component does nothing.
  c.linenotify(gensym("pulsate"), patcher);
}

// A signal cord: a 3-unit line in the patcher's signal cord colour (a yellow of its own when
// selected) under a dashed one in the cord's colour, a quarter fainter unless selected.
TEST_F(Cords, ASignalCordIsAWideLineUnderADashedOne) {
  t_object *cord = zcord();
  static_cast<t_outlet *>(jbox_getoutlet(reinterpret_cast<t_jbox *>(a), 0))->o_sym = gensym("signal");
  PatcherComponent &c = make(true);
  PatchlineComponent *comp = component(cord);
  const double mx = (start.x + end.x) / 2;
  const juce::Colour bg = pixel(view->render(), mx, 65);
  const t_jrgba &sig = jp()->p_default_sigplcolor;
  const juce::Colour plainUnder = juce::Colour::fromFloatRGBA(static_cast<float>(sig.red), static_cast<float>(sig.green),
                                                              static_cast<float>(sig.blue), static_cast<float>(sig.alpha));
  for (bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "selected" : "not selected");
    if (selected) c.getSelectedLines().addToSelection(comp);
    const juce::Colour under = selected ? juce::Colour(230, 191, 14) : plainUnder;
    const juce::Colour dash = under.overlaidWith(kRed.withAlpha(selected ? 1.0f : 0.75f));
    const juce::Image image = view->render();
    viewtest::save(image, selected ? "cord_signal_selected" : "cord_signal");
    for (double row : {79.0, 81.0}) EXPECT_FALSE(near(pixel(image, mx, row), bg)) << row;
    for (double row : {77.0, 83.0}) EXPECT_TRUE(near(pixel(image, mx, row), bg)) << row;
    int dashes = 0, gaps = 0;
    for (double x = start.x + 20; x < start.x + 50; ++x) {
      const juce::Colour p = pixel(image, x, 80);
      dashes += near(p, dash) ? 1 : 0;
      gaps += near(p, under) ? 1 : 0;
    }
    EXPECT_GE(dashes, 6);
    EXPECT_GE(gaps, 6);
  }
}

// ---- Glow -------------------------------------------------------------------------------------------

// The glow is made once and kept; its hue follows the level (green at 0, red at ±1, purple beyond);
// noGlow puts back what the component had: no effect. (The toolkit's glow is not painted here: its
// blur reads outside its image, which the sanitizer stops.)
TEST_F(Cords, TheGlowIsMadeOnceColouredByTheLevelAndTakenOff) {
  t_object *cord = zcord();
  make(true);
  PatchlineComponent *comp = component(cord);
  EXPECT_EQ(comp->getComponentEffect(), nullptr);
  comp->glow();
  juce::GlowEffect *glow = comp->getGlowEffect();
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(comp->getComponentEffect(), glow);
  EXPECT_EQ(comp->getGlowColour(), juce::Colours::limegreen);
  struct Case {
    double level, hue;
  };
  for (const Case &k : {Case{0.0, 0.25}, Case{1.0, 0.0}, Case{-1.0, 0.0}, Case{-0.5, 0.125}, Case{2.0, 0.75}}) {
    SCOPED_TRACE(k.level);
    comp->glowMeter(k.level);
    EXPECT_EQ(comp->getGlowEffect(), glow);
    const juce::Colour colour = comp->getGlowColour();
    EXPECT_NEAR(colour.getHue(), k.hue, 0.01);
    EXPECT_NEAR(colour.getSaturation(), 1.0, 0.01);
    EXPECT_NEAR(colour.getBrightness(), 0.82, 0.01);
  }
  comp->noGlow();
  EXPECT_EQ(comp->getComponentEffect(), nullptr);
}

// ---- The watchpoint badge ------------------------------------------------------------------------------

class Badges : public Cords {
 protected:
  void TearDown() override {
    g_outlet_trace.tracing = 0;
    Cords::TearDown();
  }
  // The cord from the first outlet of one box to the first inlet of the other, its corners set.
  t_object *cord(t_object *from, t_object *to, const std::vector<double> &corners) {
    t_atom av[4] = {yoltest::O(from), yoltest::L(0), yoltest::O(to), yoltest::L(0)};
    typedmess(patcher, gensym("connect"), 4, av);
    t_object *l = jpatcher_get_firstline(patcher);
    std::vector<t_atom> mid;
    for (double v : corners) mid.push_back(yoltest::F(v));
    object_attr_setvalueof(l, gensym("midpoints"), static_cast<t_atom_long>(mid.size()), mid.data());
    return l;
  }
  static void tap(t_object *cord, t_atom_long id, t_atom_long flags) { cordtest::tap(cord, id, flags); }
  static void setflags(t_object *cord, t_atom_long flags) { cordtest::wiretap(cord)->flags = flags; }
  static juce::Point<double> anchor(PatchlineBadgeComponent *badge) {
    double x, y, w, h;
    badge->getBoundsCanvasRelative(x, y, w, h);
    EXPECT_DOUBLE_EQ(w, 18);
    EXPECT_DOUBLE_EQ(h, 18);
    return {x + 8, y + 8};
  }
};

// Without corners the badge sits at the middle of the cord's bounds; with them on the first
// segment that runs 18 or more to the right or down (from the outlet to the first corner, else
// between corners or from the last corner to the inlet), and on the first segment when none does.
TEST_F(Badges, TheBadgeSitsOnTheFirstSegmentThatRunsRightOrDown) {
  make(true);
  PatcherComponent &c = *view->component;
  struct Case {
    const char *name;
    bool backwards;      // from the lower box up to the upper one
    int corners;         // which corner layout
    int segment;         // the segment chosen (0: outlet to the first corner), -1 the middle
  };
  const Case cases[] = {{"straight", false, 0, -1},
                        {"down first", false, 1, 0},
                        {"short first, then right", false, 2, 1},
                        {"short first, then left, then down", false, 3, 2},
                        {"all left or up", true, 4, 0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    t_object *upper = box(20, 20), *lower = box(200, 150);
    t_pt s{}, e{};
    {
      t_object *from = k.backwards ? lower : upper, *to = k.backwards ? upper : lower;
      t_atom av[4] = {yoltest::O(from), yoltest::L(0), yoltest::O(to), yoltest::L(0)};
      typedmess(patcher, gensym("connect"), 4, av);
      t_object *l = jpatcher_get_firstline(patcher);
      jpatchline_get_startpoint(l, &s.x, &s.y);
      jpatchline_get_endpoint(l, &e.x, &e.y);
      object_free(l);
    }
    std::vector<double> corners;
    switch (k.corners) {
      case 1: corners = {s.x, s.y + 40, e.x, s.y + 40}; break;
      case 2: corners = {s.x, s.y + 10, s.x + 100, s.y + 10}; break;
      case 3: corners = {s.x, s.y + 10, s.x - 15, s.y + 10, s.x - 15, s.y + 60, e.x, s.y + 60}; break;
      case 4: corners = {s.x - 40, s.y - 10, e.x, s.y - 10}; break;
      default: break;
    }
    t_object *l = cord(k.backwards ? lower : upper, k.backwards ? upper : lower, corners);
    tap(l, 1, 1);
    c.linenotify(gensym("addwiretap"), l);
    PatchlineComponent *comp = component(l);
    ASSERT_NE(comp->getBadge(), nullptr);
    std::vector<t_pt> points{s};
    for (const t_pt &p : cordtest::corners(l)) points.push_back(p);
    points.push_back(e);
    juce::Point<double> expect;
    if (k.segment < 0) {
      double x, y, w, h;
      comp->getBoundsCanvasRelative(x, y, w, h);
      expect = {x + w / 2, y + h / 2};
    } else {
      const t_pt &a0 = points[static_cast<size_t>(k.segment)], &a1 = points[static_cast<size_t>(k.segment) + 1];
      expect = {(a0.x + a1.x) / 2, (a0.y + a1.y) / 2};
    }
    const juce::Point<double> got = anchor(comp->getBadge());
    EXPECT_DOUBLE_EQ(got.x, expect.x);
    EXPECT_DOUBLE_EQ(got.y, expect.y);
    object_free(upper);  // the cord goes with it, and its badge with its component
    object_free(lower);
    EXPECT_EQ(c.getPatchingToolsLayer()->getNumChildComponents(), 0);
  }
}

// The disc by the flags: none grey, watch orange, break red (fully opaque only while tracing), both
// a red disc inside an orange one, where tracing changes only the inner disc.
TEST_F(Badges, TheDiscIsColouredByTheFlagsAndTheBreakByTracing) {
  t_object *l = zcord();
  tap(l, -1, 0);  // no text over the disc
  make(true);
  PatcherComponent &c = *view->component;
  PatchlineBadgeComponent *badge = component(l)->getBadge();
  ASSERT_NE(badge, nullptr);
  const juce::Point<double> at = anchor(badge);
  EXPECT_DOUBLE_EQ(at.x, start.x);
  const juce::Colour watch = PatchlineBadgeComponent::monitorColour, brk = PatchlineBadgeComponent::breakColour;
  const juce::Colour faint = brk.withAlpha(0.68f);
  struct Case {
    t_atom_long flags;
    bool tracing;
    juce::Colour inner, ring;  // 3 and 6.5 units left of the centre
  };
  const Case cases[] = {{0, false, PatchlineBadgeComponent::disabledColour, PatchlineBadgeComponent::disabledColour},
                        {1, true, watch, watch},
                        {2, true, brk, brk},
                        {2, false, faint, faint},  // over the background and the badge's shadow
                        {3, true, brk, watch},
                        {3, false, watch.overlaidWith(faint), watch}};
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.flags) + (k.tracing ? " tracing" : ""));
    setflags(l, k.flags);
    g_outlet_trace.tracing = k.tracing ? 1 : 0;
    c.linenotify(gensym("linechanged"), l);
    const juce::Image image = view->render();
    if (k.flags == 3 && !k.tracing) viewtest::save(image, "badge_watch_break");
    const juce::Colour inner = pixel(image, at.x - 3, at.y), ring = pixel(image, at.x - 6.5, at.y);
    for (const auto &[got, want] : {std::pair{inner, k.inner}, std::pair{ring, k.ring}}) {
      if (want.isOpaque()) {
        EXPECT_TRUE(near(got, want)) << got.toDisplayString(true) << " " << want.toDisplayString(true);
      } else {  // the break's red, let through
        EXPECT_FALSE(near(got, brk)) << got.toDisplayString(true);
        EXPECT_NEAR(got.getHue(), brk.getHue(), 0.02) << got.toDisplayString(true);
        EXPECT_GT(got.getRed(), got.getGreen() + 60) << got.toDisplayString(true);
      }
    }
  }
}

// The id as text (none without a watchpoint or with id -1), smaller from two digits on; white over
// a coloured disc, dark grey over the grey one. Hidden cords show no badge while the view is locked.
TEST_F(Badges, TheIdIsItsTextAndAHiddenCordShowsNoBadgeWhileLocked) {
  t_object *l = zcord();
  make(true);
  PatcherComponent &c = *view->component;
  EXPECT_FALSE(component(l)->hasWiretapBadge());
  PatchlineBadgeComponent probe(component(l));  // a badge over a cord without a watchpoint
  EXPECT_EQ(probe.getText(), "");
  EXPECT_STREQ(probe.clueName(), "disabled");
  struct Text {
    t_atom_long id;
    const char *text;
    float height;
  };
  tap(l, 7, 1);
  for (const Text &k : {Text{-1, "", 14.0f}, Text{7, "7", 14.0f}, Text{10, "10", 12.0f}, Text{123, "123", 12.0f}}) {
    cordtest::wiretap(l)->id = k.id;
    EXPECT_EQ(probe.getText(), k.text);
    EXPECT_FLOAT_EQ(PatchlineBadgeComponent::fontHeightFor(probe.getText()), k.height) << k.id;
  }
  struct Clue {
    t_atom_long flags;
    bool tracing;
    const char *name;
  };
  for (const Clue &k : {Clue{3, false, "monitor_break"}, Clue{1, false, "monitor"}, Clue{2, true, "break_enabled"},
                        Clue{2, false, "break_disabled"}, Clue{0, true, "disabled"}}) {
    setflags(l, k.flags);
    g_outlet_trace.tracing = k.tracing ? 1 : 0;
    EXPECT_STREQ(probe.clueName(), k.name) << k.flags;
  }

  c.linenotify(gensym("addwiretap"), l);
  PatchlineBadgeComponent *badge = component(l)->getBadge();
  ASSERT_NE(badge, nullptr);
  const juce::Rectangle<int> square = badge->getBounds();  // world pixels
  const auto count = [&](const juce::Image &image, auto &&is) {
    int n = 0;
    const juce::Point<int> origin = view->at(0, 0);
    int wx0, wy0;
    c.canvasToWorld(0, 0, wx0, wy0);
    for (int y = square.getY(); y < square.getBottom(); ++y)
      for (int x = square.getX(); x < square.getRight(); ++x)
        if (is(image.getPixelAt(x - wx0 + origin.x, y - wy0 + origin.y))) ++n;
    return n;
  };
  const auto white = [](juce::Colour p) { return p.getRed() > 240 && p.getGreen() > 240 && p.getBlue() > 240; };
  const auto dark = [](juce::Colour p) { return p.getRed() < 110 && p.getGreen() < 110 && p.getBlue() < 110; };
  const auto orange = [](juce::Colour p) { return near(p, PatchlineBadgeComponent::monitorColour); };
  cordtest::wiretap(l)->id = 7;
  setflags(l, 1);
  juce::Image image = view->render();
  viewtest::save(image, "badge_7");
  EXPECT_GT(count(image, white), 4);
  EXPECT_EQ(count(image, dark), 0);
  setflags(l, 0);
  image = view->render();
  EXPECT_GT(count(image, dark), 4);

  setflags(l, 1);
  jpatchline_set_hidden(l, 1);
  EXPECT_EQ(count(view->render(), orange), 0) << "hidden, locked";
  view->setLocked(false);
  EXPECT_GT(count(view->render(), orange), 20) << "hidden, unlocked";
}

// The badge comes and goes with the watchpoint's notifications, is made at once for a cord that has
// one, follows its cord when the cord changes, takes no clicks and goes with its cord.
TEST_F(Badges, TheBadgeFollowsItsCordAndItsNotifications) {
  t_object *l = zcord();
  tap(l, 4, 1);
  make(true);
  PatcherComponent &c = *view->component;
  PatchlineComponent *comp = component(l);
  juce::Component::SafePointer<PatchlineBadgeComponent> badge(comp->getBadge());
  ASSERT_NE(badge.getComponent(), nullptr);
  EXPECT_EQ(badge->getParentComponent(), c.getPatchingToolsLayer());
  EXPECT_EQ(badge->getPatchlineComponent(), comp);
  bool clicks = true, childClicks = true;
  badge->getInterceptsMouseClicks(clicks, childClicks);
  EXPECT_FALSE(clicks || childClicks);
  EXPECT_DOUBLE_EQ(anchor(badge).y, (start.y + 80) / 2);

  // The upper box moves down: the first segment is shorter, its middle lower.
  const t_rect moved{20, 40, 40, 20};
  jbox_set_patching_rect(a, &moved);
  double sx = 0, sy = 0;
  jpatchline_get_startpoint(l, &sx, &sy);
  EXPECT_DOUBLE_EQ(anchor(badge).y, (sy + 80) / 2);
  int wx, wy;
  double bx, by, bw, bh;
  badge->getBoundsCanvasRelative(bx, by, bw, bh);
  c.canvasToWorld(bx, by, wx, wy);
  EXPECT_EQ(badge->getPosition(), juce::Point<int>(wx, wy)) << "laid out again";

  c.linenotify(gensym("removewiretap"), l);
  EXPECT_EQ(badge.getComponent(), nullptr);
  EXPECT_FALSE(comp->hasWiretapBadge());
  c.linenotify(gensym("addwiretap"), l);
  c.linenotify(gensym("addwiretap"), l);  // one badge a cord
  EXPECT_EQ(c.getPatchingToolsLayer()->getNumChildComponents(), 1);
  badge = comp->getBadge();
  object_free(a);  // the cord goes with its box, its badge with its component
  a = nullptr;
  EXPECT_EQ(badge.getComponent(), nullptr);

  // A view freed with a badge shown.
  t_object *c2 = cordtest::ZCord(patcher, box(20, 20), b).cord;
  tap(c2, 5, 2);
  c.linenotify(gensym("addwiretap"), c2);
  ASSERT_NE(component(c2)->getBadge(), nullptr);
}

}  // namespace
