// The patcher component over a patcher and the stand-in view: its coordinates, its zoom, and the
// scrollable area it keeps for boxes, the view's minimum span and what is visible, painted into
// images and probed where canvas points land.
#include <cmath>
#include <set>

#include "api/api_fixture.h"
#include "patcherview_standin.h"
#include "view/patcher_standin.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_preferences.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jbox_layers.h"
#include "yol/jpatcher_component.h"

namespace {

using viewtest::near;

class Component : public viewtest::ToolkitSuite<apitest::ApiFixture> {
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
  // An unlocked view of the fixture's patcher, its component of that size.
  PatcherComponent &make(int w = 300, int h = 200) {
    view = yoltest::StandinView::make(patcher, w, h);
    view->setLocked(false);
    return *view->component;
  }
  juce::Point<int> at(double x, double y) { return view->at(x, y); }
  juce::Image render() { return view->render(); }
  // The canvas point at the centre of the visible area.
  juce::Point<double> centre() {
    juce::Viewport &vp = view->component->getViewport();
    double x, y;
    view->component->componentPositionToCanvas(
        vp.getViewedComponent(), vp.getViewPositionX() + vp.getMaximumVisibleWidth() / 2,
        vp.getViewPositionY() + vp.getMaximumVisibleHeight() / 2, x, y);
    return {x, y};
  }
  void setRect(const char *attr, std::vector<double> r) {
    std::vector<t_atom> av;
    for (double v : r) av.push_back(yoltest::F(v));
    object_attr_setvalueof(&view->ob, gensym(attr), static_cast<t_atom_long>(av.size()), av.data());
  }

  yoltest::StandinView *view = nullptr;
};

TEST_F(Component, ReadsItsPatcherAndViewAndMapsCanvasToWorld) {
  PatcherComponent &c = make();
  EXPECT_EQ(c.getPatcher(), patcher);
  EXPECT_EQ(c.getPatcherView(), &view->ob);
  EXPECT_EQ(c.getPatcherController(), jpatcher_get_controller(patcher));
  EXPECT_FALSE(c.getLocked());
  view->setLocked(true);
  EXPECT_TRUE(c.getLocked());
  c.setLocked(false);  // the view locks, not the component
  EXPECT_TRUE(c.getLocked());
  c.setPresentation(true);
  EXPECT_EQ(view->presentation, 1);
  c.setPresentation(false);
  view->setLocked(false);

  // The world component spans world pixels; world = nearest integer of canvas x zoom, plus 32768.
  EXPECT_EQ(c.getWorldComponent()->getWidth(), PatcherComponentBase::worldSize);
  for (double zoom : {1.0, 1.5, 2.0, 0.5}) {
    c.ZoomTo(zoom);
    for (double v : {0.0, 10.3, -7.7, 123.4}) {
      int wx, wy;
      c.canvasToWorld(v, -v, wx, wy);
      EXPECT_EQ(wx, static_cast<int>(std::lround(v * zoom)) + 32768) << zoom << " " << v;
      EXPECT_EQ(wy, static_cast<int>(std::lround(-v * zoom)) + 32768) << zoom << " " << v;
      double cx, cy;
      c.worldToCanvas(wx, wy, cx, cy);
      EXPECT_NEAR(cx, v, 0.5 / zoom);
      // Screen and back, through the foreground layer's global position.
      int sx, sy;
      c.canvasToScreen(v, -v, sx, sy);
      double bx, by;
      c.screenToCanvas(sx, sy, bx, by);
      EXPECT_NEAR(bx, v, 0.5 / zoom);
      EXPECT_NEAR(by, -v, 0.5 / zoom);
    }
  }
}

TEST_F(Component, AnEmptyPatcherGetsAContentAreaAsLargeAsTheComponentAtTheCanvasOrigin) {
  PatcherComponent &c = make(300, 200);
  EXPECT_GE(c.getPatcherContentComponent()->getWidth(), 300);
  EXPECT_GE(c.getPatcherContentComponent()->getHeight(), 200);
  EXPECT_EQ(at(0, 0), juce::Point<int>(0, 0));
  const juce::Image image = render();
  viewtest::save(image, "component_empty");
  const juce::Colour bg = c.getEditingBackgroundColour().value_or(juce::Colours::white);
  EXPECT_TRUE(near(image.getPixelAt(290, 190), bg));
  EXPECT_EQ(c.getCurrentBackgroundColour(), bg);
}

TEST_F(Component, BoxesLeftOfTheOriginAndTheMinimumSpanWidenTheArea) {
  box(-100, 50);
  box(600, 400);  // reaches 640, 420
  PatcherComponent &c = make(300, 200);
  PatcherContentComponent *content = c.getPatcherContentComponent();
  EXPECT_EQ(content->getWidth(), 740);
  EXPECT_EQ(content->getHeight(), 420);
  // The view keeps the canvas origin at its top-left; the area left of it can be scrolled to.
  EXPECT_EQ(at(0, 0), juce::Point<int>(0, 0));
  c.getViewport().setViewPosition(0, 0);
  EXPECT_EQ(at(-100, 0), juce::Point<int>(0, 0));
  const juce::Image image = render();
  viewtest::save(image, "component_left");
  const juce::Colour bg = c.getEditingBackgroundColour().value_or(juce::Colours::white);
  EXPECT_TRUE(near(image.getPixelAt(at(-50, 100).x, at(-50, 100).y), juce::Colours::cornsilk));
  EXPECT_TRUE(near(image.getPixelAt(at(50, 100).x, at(50, 100).y), bg));

  // A minimum span far to the right, with no box there, can be scrolled to.
  setRect("minimumviewspan", {3000, 0, 400, 100});
  EXPECT_EQ(content->getWidth(), 3500);
  int px, py;
  c.canvasToComponentPosition(content, 3000, 0, px, py);
  c.getViewport().setViewPosition(px, py);
  EXPECT_EQ(at(3000, 0).x, 0);
}

TEST_F(Component, TheDeferredUpdateRunsLaterAndNothingUpdatesWhileSuppressed) {
  PatcherComponent &c = make(300, 200);
  PatcherContentComponent *content = c.getPatcherContentComponent();
  box(900, 10);
  c.updateBounds(true);
  c.updateBounds(true);
  EXPECT_EQ(content->getWidth(), 300);
  sched_dequeue();
  EXPECT_EQ(content->getWidth(), 940);

  box(1900, 10);
  c.setBoundsUpdateSuppressed(true);
  c.updateBounds(false);
  EXPECT_EQ(content->getWidth(), 940);
  c.setBoundsUpdateSuppressed(false);
  c.updateBounds(false);
  EXPECT_EQ(content->getWidth(), 1940);
}

TEST_F(Component, ZoomSnapsNearOneIgnoresTinyStepsAndKeepsTheCentre) {
  box(0, 0);
  box(1000, 800);
  PatcherComponent &c = make(300, 200);
  c.ZoomTo(1.0005);
  EXPECT_EQ(c.getZoomFactor(), 1.0);
  c.getViewport().setViewPosition(200, 150);
  const juce::Point<double> before = centre();
  c.ZoomTo(2.0);
  EXPECT_EQ(c.getZoomFactor(), 2.0);
  EXPECT_NEAR(centre().x, before.x, 1.0);
  EXPECT_NEAR(centre().y, before.y, 1.0);
  // The area is in world pixels: twice the span.
  EXPECT_EQ(c.getPatcherContentComponent()->getWidth(), 2080);
  const juce::Image image = render();
  viewtest::save(image, "component_zoom2");
  c.ZoomTo(1.005);
  EXPECT_EQ(c.getZoomFactor(), 1.0);
  EXPECT_NEAR(centre().x, before.x, 1.0);
}

// A stack overflow inside a toolkit callback unwinds to the callback's abort point and gets its
// report; the component goes on working.
TEST_F(Component, AnOverflowInsideACallbackEndsThereWithItsReport) {
  t_object *a = newobject_sprintf(patcher, "@yolclass newobj @text \"t b\" @patching_rect 10 10 40 22");
  t_object *b = newobject_sprintf(patcher, "@yolclass newobj @text \"t b\" @patching_rect 10 60 40 22");
  connect(a, 0, b, 0);
  connect(b, 0, a, 0);
  ASSERT_EQ(ncords(), 2);
  PatcherComponent &c = make(300, 200);
  int resizes = 0;
  *view->onMessage = [&](const std::string &m) {
    if (m != "resizenotify") return;
    ++resizes;
    object_method(jbox_get_object(a), gensym("bang"));
  };
  c.setSize(320, 200);
  EXPECT_EQ(resizes, 1);
  EXPECT_TRUE(console.contains("this object was involved in a stack overflow"));
  EXPECT_FALSE(console.contains("no matching exception"));
  *view->onMessage = nullptr;
  c.setSize(330, 210);
  EXPECT_EQ(view->of("resizenotify").size(), 4u);  // made, sized, and the two resizes
  EXPECT_GE(c.getPatcherContentComponent()->getWidth(), 330);
}

// Moves of boxes reach the component through the view as notifications: each asks the deferred
// bounds update, which runs once.
TEST_F(Component, BoxChangesReachTheComponentAsOneDeferredBoundsUpdate) {
  t_object *b1 = box(10, 10);
  t_object *b2 = box(20, 40);
  PatcherComponent &c = make(300, 200);
  PatcherContentComponent *content = c.getPatcherContentComponent();
  t_rect r1{900, 10, 40, 20}, r2{10, 700, 40, 20};
  jbox_set_patching_rect(b1, &r1);
  jbox_set_patching_rect(b2, &r2);
  EXPECT_EQ(view->of("boxnotify patching_rect").size(), 2u);
  EXPECT_EQ(content->getWidth(), 300);
  sched_dequeue();
  EXPECT_EQ(content->getWidth(), 940);
  EXPECT_EQ(content->getHeight(), 720);
}

// What each mode of the view shows of the layers, and which background boxes take clicks.
TEST_F(Component, LockAndPresentationChooseTheLayersShown) {
  PatcherComponent &c = make(300, 200);
  struct Case {
    bool locked, presentation, connections;
    bool cords, patchingTools, presentationTools;
  };
  const Case cases[] = {
      {false, false, true, true, true, false},   {true, false, false, true, true, false},
      {false, false, false, false, true, false}, {false, true, true, true, false, true},
      {true, true, true, true, false, true},
  };
  for (const Case &k : cases) {
    view->setLocked(k.locked);
    view->setPresentation(k.presentation);
    c.setConnectionsVisible(k.connections);
    c.updateVisibilityOfContent(false, false);
    EXPECT_EQ(c.getConnectionsVisible(), k.connections);
    EXPECT_EQ(c.getLayer(PatcherComponent::cords)->isVisible(), k.cords) << k.locked << k.presentation;
    EXPECT_EQ(c.getLayer(PatcherComponent::patchingTools)->isVisible(), k.patchingTools);
    EXPECT_EQ(c.getLayer(PatcherComponent::presentation)->isVisible(), k.presentationTools);
  }

  // A locked background takes no clicks in an unlocked view; in a locked one it does.
  view->setPresentation(false);
  view->setLocked(false);
  bool self = true, children = false;
  object_attr_setchar(patcher, gensym("bglocked"), 1);
  c.getLayer(PatcherComponent::background)->getInterceptsMouseClicks(self, children);
  EXPECT_FALSE(self);
  EXPECT_FALSE(children);
  view->setLocked(true);
  c.getLayer(PatcherComponent::background)->getInterceptsMouseClicks(self, children);
  EXPECT_TRUE(children);
  view->setLocked(false);
  object_attr_setchar(patcher, gensym("bglocked"), 0);
  c.getLayer(PatcherComponent::background)->getInterceptsMouseClicks(self, children);
  EXPECT_TRUE(children);
}

// The five preferences, defined at the first construction with their labels and categories.
TEST_F(Component, ThePreferencesAreDefinedAndReadBackIn8BitSteps) {
  make();
  struct Pref {
    const char *name, *label, *category, *style;
  };
  const Pref prefs[] = {
      {"box_selectioncolor", "Box Select-Highlight Color", "Patching", "rgba"},
      {"assistance_bgcolor", "Assistance Background Color", "Assistance", "rgba"},
      {"assistance_textcolor", "Assistance Text Color", "Assistance", "rgba"},
      {"patcher_boxfadetime", "Box Fade Time (ms)", "Patching", ""},
      {"patcher_scrollanimatetime", "Scroll Animation Time (ms)", "Patching", ""},
  };
  t_object *yol = gensym("yol")->s_thing;
  ASSERT_NE(yol, nullptr);
  auto own = [&](const char *name, const char *ownname) -> std::string {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_attr_getvalueof(yol, gensym(name), gensym(ownname), &ac, &av) != 0 || ac < 1) return "";
    std::string text = atom_gettype(av) == A_SYM ? atom_getsym(av)->s_name : "?";
    sysmem_freeptr(av);
    return text;
  };
  for (const Pref &p : prefs) {
    EXPECT_NE(own(p.name, "label").find(p.label), std::string::npos) << p.name;
    EXPECT_EQ(own(p.name, "category"), p.category) << p.name;
    EXPECT_EQ(own(p.name, "style"), p.style) << p.name;
  }
  auto colour = [](const char *name) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> v;
    if (preferences_getatoms(name, &ac, &av) == 0)
      for (t_atom_long i = 0; i < ac; ++i) v.push_back(atom_getfloat(av + i));
    if (av) sysmem_freeptr(av);
    return v;
  };
  // Each channel is a step of 1/255.
  auto steps = [&](const char *name) {
    std::vector<int> v;
    for (double c : colour(name)) {
      EXPECT_NEAR(c * 255.0, std::round(c * 255.0), 1e-4) << name;
      v.push_back(static_cast<int>(std::lround(c * 255.0)));
    }
    return v;
  };
  EXPECT_EQ(steps("box_selectioncolor"), (std::vector<int>{128, 128, 128, 128}));
  EXPECT_EQ(steps("assistance_bgcolor"), (std::vector<int>{0, 0, 0, 140}));
  EXPECT_EQ(steps("assistance_textcolor"), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(preferences_getlong("patcher_boxfadetime"), 200);
  EXPECT_EQ(preferences_getlong("patcher_scrollanimatetime"), 200);

  // Set, the colour is kept in 8 bits a channel; fewer than three atoms leave it as it was.
  t_atom four[4] = {yoltest::F(0.2), yoltest::F(0.4), yoltest::F(0.601), yoltest::F(0.8)};
  ASSERT_EQ(preferences_setatoms("box_selectioncolor", 4, four), 0);
  EXPECT_EQ(steps("box_selectioncolor"), (std::vector<int>{51, 102, 153, 204}));
  EXPECT_EQ(view->component->getBoxSelectionColour(),
            juce::Colour(juce::uint8{51}, juce::uint8{102}, juce::uint8{153}, juce::uint8{204}));
  t_atom two[2] = {yoltest::F(1), yoltest::F(0)};
  EXPECT_NE(preferences_setatoms("box_selectioncolor", 2, two), 0);
  EXPECT_EQ(steps("box_selectioncolor"), (std::vector<int>{51, 102, 153, 204}));
  ASSERT_EQ(preferences_setlong("patcher_boxfadetime", 350), 0);
  EXPECT_EQ(PatcherComponent::s_boxfadetime, 350);
  EXPECT_EQ(preferences_getlong("patcher_boxfadetime"), 350);
  preferences_setlong("patcher_boxfadetime", 200);
  PatcherComponent::s_boxselectioncolor = juce::Colours::grey.withAlpha(0.5f);
}

// A listener added twice is held once; at the end every listener is told, the last added first,
// and one removed is not.
TEST_F(Component, ListenersHearTheEndLastAddedFirst) {
  std::vector<std::string> heard;
  struct Recorder : PatcherComponentListener {
    Recorder(std::vector<std::string> &h, const char *n) : heard(h), name(n) {}
    void freeingPatcherComponent(PatcherComponentBase *) override { heard.push_back(name); }
    std::vector<std::string> &heard;
    const char *name;
  };
  Recorder a(heard, "a"), b(heard, "b"), gone(heard, "gone");
  PatcherComponent &c = make();
  const size_t builtIn = c.getPatcherComponentListeners().size();
  EXPECT_EQ(builtIn, 3u);  // assistance, sizing, signal probe
  c.addPatcherComponentListener(&a);
  c.addPatcherComponentListener(&gone);
  c.addPatcherComponentListener(&b);
  c.addPatcherComponentListener(&a);
  c.removePatcherComponentListener(&gone);
  EXPECT_EQ(c.getPatcherComponentListeners().size(), builtIn + 2);
  object_free(view);  // the view deletes its component; the built-in listeners delete themselves
  view = nullptr;
  EXPECT_EQ(heard, (std::vector<std::string>{"b", "a"}));
}

// A stand-in box component: a selectable component of that type over its object, with a fixed
// canvas rectangle.
class Selectable : public SelectableComponent {
 public:
  Selectable(ZoomController *zoom, t_object *object, const char *type, bool *deleted = nullptr)
      : SelectableComponent(zoom), object_(object), type_(type), deleted_(deleted) {}
  ~Selectable() override {
    if (deleted_) *deleted_ = true;
  }
  t_object *getObject() override { return object_; }
  t_symbol *getType() override { return gensym(type_); }
  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override {
    x = 10;
    y = 20;
    w = 30;
    h = 40;
  }

 private:
  t_object *object_;
  const char *type_;
  bool *deleted_;
};

// The cord table; which cords each mode shows; and the rule that buffers the cords layer: not in
// presentation, and a cord shown (in a locked view one that is not hidden).
TEST_F(Component, CordComponentsAndTheBufferedCordsLayer) {
  t_object *b1 = box(10, 10);
  t_object *b2 = box(10, 80);
  PatcherComponent &c = make();
  PatcherLayerComponent *layer = c.getLayer(PatcherComponent::cords);
  c.updateWhetherCordsLayerIsBufferedToImage();
  EXPECT_FALSE(layer->getBufferComponentAndChildrenToImage());  // no cord

  connect(b1, 0, b2, 0);
  t_object *cord = jpatcher_get_firstline(patcher);
  ASSERT_NE(cord, nullptr);
  // The component the cord got, replaced by another (which deletes the first).
  juce::Component::SafePointer<juce::Component> first(c.PatchlineComponentFromPatchline(cord));
  ASSERT_NE(first.getComponent(), nullptr);
  auto *comp = new PatchlineComponent(&c, cord);
  juce::Component::SafePointer<juce::Component> watch(comp);
  c.addCordComponent(cord, comp);
  EXPECT_EQ(first.getComponent(), nullptr);
  EXPECT_EQ(c.PatchlineComponentFromPatchline(cord), comp);
  EXPECT_EQ(comp->getParentComponent(), layer);
  t_rect r{};
  object_method(cord, gensym("getbounds"), &r);
  int wx, wy;
  c.canvasToWorld(r.x, r.y, wx, wy);
  EXPECT_EQ(comp->getPosition(), juce::Point<int>(wx, wy));

  struct Case {
    bool locked, presentation, hidden, buffered;
  };
  for (const Case &k :
       {Case{false, false, false, true}, Case{false, false, true, true}, Case{true, false, false, true},
        Case{true, false, true, false}, Case{false, true, false, false}}) {
    jpatchline_set_hidden(cord, k.hidden ? 1 : 0);
    view->setLocked(k.locked);
    view->setPresentation(k.presentation);
    c.updateVisibilityOfContent(false, false);
    EXPECT_EQ(layer->getBufferComponentAndChildrenToImage(), k.buffered)
        << k.locked << k.presentation << k.hidden;
    // A hidden cord fades out when locked, every cord in presentation.
    EXPECT_EQ(comp->isVisible(), !(k.presentation || (k.locked && k.hidden))) << k.locked << k.presentation;
  }
  view->setPresentation(false);
  view->setLocked(false);

  c.getSelectedLines().addToSelection(comp);
  c.removeCordComponent(cord);
  EXPECT_EQ(watch.getComponent(), nullptr);
  EXPECT_EQ(c.getSelectedLines().getNumSelected(), 0);
  EXPECT_EQ(c.PatchlineComponentFromPatchline(cord), nullptr);
  EXPECT_TRUE(c.getCordComponents().empty());
}

// A snapshot always paints the background; a rectangle without width takes the whole content.
TEST_F(Component, SnapshotsOfTheWholeContentOrOfACanvasRectangle) {
  box(600, 400);
  PatcherComponent &c = make(300, 200);
  PatcherContentComponent *content = c.getPatcherContentComponent();
  const t_rect none{50, 50, 0, 80};
  std::unique_ptr<juce::Image> whole = c.createPatcherSnapshot(&none);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->getBounds(), content->getLocalBounds());
  EXPECT_EQ(c.createPatcherSnapshot(nullptr)->getBounds(), content->getLocalBounds());
  viewtest::save(*whole, "component_snapshot");
  const juce::Colour bg = c.getEditingBackgroundColour().value_or(juce::Colours::white);
  EXPECT_TRUE(near(whole->getPixelAt(620, 10), bg));
  EXPECT_FALSE(c.getForcePaintBackground());

  const t_rect part{100, 20, 120, 60};
  EXPECT_EQ(c.createPatcherSnapshot(&part)->getBounds(), juce::Rectangle<int>(0, 0, 120, 60));
  c.ZoomTo(2.0);
  EXPECT_EQ(c.createPatcherSnapshot(&part)->getBounds(), juce::Rectangle<int>(0, 0, 240, 120));
  // Clipped to the content.
  const t_rect beyond{600, 400, 5000, 5000};
  EXPECT_EQ(c.createPatcherSnapshot(&beyond)->getWidth(), 2 * 40);
}

// With boxes selected a zoom keeps the centre of their span at the centre of the visible area.
TEST_F(Component, ZoomKeepsTheSelectedBoxesCentred) {
  t_object *boxes[3] = {box(400, 300), box(500, 350), box(450, 420)};  // span 400..540 x 300..440
  box(1400, 1000);
  box(0, 0);
  PatcherComponent &c = make(300, 200);
  std::vector<std::unique_ptr<Selectable>> items;
  for (t_object *b : boxes) {
    items.push_back(std::make_unique<Selectable>(&c.getZoomController(), b, "box"));
    c.getSelectedBoxes().addToSelection(items.back().get());
  }
  for (double zoom : {2.0, 0.75, 1.5}) {
    c.ZoomTo(zoom);
    EXPECT_NEAR(centre().x, 470.0, 1.0 / zoom) << zoom;
    EXPECT_NEAR(centre().y, 370.0, 1.0 / zoom) << zoom;
  }
  c.getSelectedBoxes().deselectAll();
}

// A cached image that notes when it is dropped.
struct MarkedCache : juce::CachedComponentImage {
  explicit MarkedCache(bool *dropped) : dropped_(dropped) {}
  ~MarkedCache() override { *dropped_ = true; }
  void paint(juce::Graphics &) override {}
  bool invalidateAll() override { return true; }
  bool invalidate(const juce::Rectangle<int> &) override { return true; }
  void releaseResources() override {}
  bool *dropped_;
};

// Dropping the cached images (the view became invisible): boxes that buffer to an image get a fresh
// buffer, others keep theirs; the cords layer's image goes.
TEST_F(Component, FreeingCachedImagesRenewsTheBuffersOfBoxesThatUseThem) {
  t_object *buffered = box(10, 10), *plain = box(10, 60);
  connect(buffered, 0, plain, 0);
  object_attr_setchar(plain, gensym("useimagebuffer"), 0);
  PatcherComponent &c = make(300, 200);
  static bool dropped[2];  // outlives the view's components
  dropped[0] = dropped[1] = false;
  BoxComponent *a = c.boxComponentFromBox(buffered), *b = c.boxComponentFromBox(plain);
  a->setCachedComponentImage(new MarkedCache(&dropped[0]));
  b->setCachedComponentImage(new MarkedCache(&dropped[1]));
  c.updateWhetherCordsLayerIsBufferedToImage();
  render();
  ASSERT_NE(c.getLayer(PatcherComponent::cords)->getBufferedImage(), nullptr);
  c.freeCachedImages();
  EXPECT_TRUE(dropped[0]);
  EXPECT_NE(a->getCachedComponentImage(), nullptr);  // buffered again
  EXPECT_FALSE(dropped[1]);
  EXPECT_EQ(c.getLayer(PatcherComponent::cords)->getBufferedImage(), nullptr);
  b->setCachedComponentImage(nullptr);
}

// Locking fades out the hidden boxes, presentation the boxes not in it; unlocking brings them back.
// Boxes that ignore clicks take none in a locked view.
TEST_F(Component, EachModeShowsItsBoxes) {
  t_object *hidden = box(10, 10), *shown = box(10, 60), *present = box(10, 110);
  jbox_set_hidden(hidden, 1);
  jbox_setpresentation(reinterpret_cast<t_jbox *>(present), 1);
  jbox_set_ignoreclick(shown, 1);
  PatcherComponent &c = make(300, 200);
  auto visible = [&] {
    std::vector<bool> v;
    for (t_object *b : {hidden, shown, present}) v.push_back(c.boxComponentFromBox(b)->isVisible());
    return v;
  };
  auto clicks = [&](t_object *b) {
    bool self = false, children = false;
    c.boxComponentFromBox(b)->getInterceptsMouseClicks(self, children);
    return self;
  };
  using V = std::vector<bool>;
  EXPECT_EQ(visible(), (V{true, true, true}));
  EXPECT_TRUE(clicks(shown));
  view->setLocked(true);
  EXPECT_EQ(visible(), (V{false, true, true}));
  EXPECT_FALSE(clicks(shown));
  EXPECT_TRUE(clicks(present));
  const juce::Image image = render();
  viewtest::save(image, "component_locked_hidden");
  const juce::Colour bg = c.getBackgroundColour().value_or(juce::Colours::white);
  const juce::Point<int> hiddenBorder = at(10, 20), shownBorder = at(10, 70);  // left edges
  EXPECT_TRUE(near(image.getPixelAt(hiddenBorder.x, hiddenBorder.y), bg));
  EXPECT_FALSE(near(image.getPixelAt(shownBorder.x, shownBorder.y), bg));
  view->setLocked(false);
  EXPECT_EQ(visible(), (V{true, true, true}));
  EXPECT_EQ(c.boxComponentFromBox(hidden)->getAlpha(), 1.0f);
  view->setPresentation(true);
  EXPECT_EQ(visible(), (V{false, false, true}));
  view->setPresentation(false);
  EXPECT_EQ(visible(), (V{true, true, true}));
}

// Hiding the foreground layer deselects the selected foreground boxes and keeps the background
// ones; hiding the background layer deselects those.
TEST_F(Component, HidingALayerDeselectsItsBoxes) {
  t_object *front = box(10, 10), *back = box(10, 60);
  jbox_set_background(back, 1);
  PatcherComponent &c = make(300, 200);
  BoxComponent *f = c.boxComponentFromBox(front), *b = c.boxComponentFromBox(back);
  ASSERT_EQ(b->getParentComponent(), c.getLayer(PatcherComponent::background));
  c.getSelectedBoxes().addToSelection(f);
  c.getSelectedBoxes().addToSelection(b);
  c.setForegroundVisible(false);
  EXPECT_FALSE(c.getForegroundVisible());
  EXPECT_FALSE(c.getSelectedBoxes().isSelected(f));
  EXPECT_TRUE(c.getSelectedBoxes().isSelected(b));
  c.setBackgroundVisible(false);
  EXPECT_EQ(c.getSelectedBoxes().getNumSelected(), 0);
  c.setForegroundVisible(true);
  c.setBackgroundVisible(true);
  EXPECT_TRUE(c.getForegroundVisible() && c.getBackgroundVisible());
}

// A zoom has every layer of every box drawn again once; later paints only copy them.
TEST_F(Component, AZoomInvalidatesEveryBoxLayerOnce) {
  t_object *boxes[2] = {box(10, 10), box(80, 40)};
  PatcherComponent &c = make(300, 200);
  render();
  std::vector<t_boxlayer *> layers;
  for (t_object *b : boxes)
    for (const char *name : {"#bglayer", "#framelayer"})
      if (t_boxlayer *l = patchercomponent_getboxlayer(&c, b, gensym(name)); l && l->surface)
        layers.push_back(l);
  ASSERT_GE(layers.size(), 2u);
  for (t_boxlayer *l : layers) EXPECT_EQ(l->invalid, 0);
  c.ZoomTo(2.0);
  for (t_boxlayer *l : layers) EXPECT_NE(l->invalid, 0) << l->name->s_name;
  c.getViewport().setViewPosition(0, 0);  // both boxes in view
  render();
  for (t_boxlayer *l : layers) EXPECT_EQ(l->invalid, 0) << l->name->s_name;
  render();
  for (t_boxlayer *l : layers) EXPECT_EQ(l->invalid, 0) << l->name->s_name;
}

// The boxes of a move under way, as atoms in a caller's array or a new one.
TEST_F(Component, TheCurrentBoxesOfAMove) {
  t_object *b1 = box(10, 10), *b2 = box(100, 10);
  PatcherComponent &c = make();
  t_atom_long n = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(c.getCurrentBoxes(nullptr, &av), -1);
  EXPECT_EQ(c.getCurrentBoxes(&n, nullptr), -1);
  EXPECT_EQ(c.getCurrentBoxes(&n, &av), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(av, nullptr);

  t_atom moved[2] = {yoltest::O(b1), yoltest::O(b2)};
  c.beginMoveBoxes(2, moved, "Move");
  n = 0;
  ASSERT_EQ(c.getCurrentBoxes(&n, &av), 0);
  ASSERT_EQ(n, 2);
  const std::set<void *> got{atom_getobj(av), atom_getobj(av + 1)};
  EXPECT_EQ(got, (std::set<void *>{b1, b2}));
  sysmem_freeptr(av);
  t_atom room[3];
  av = room;
  n = 1;
  EXPECT_EQ(c.getCurrentBoxes(&n, &av), -1);  // too small
  n = 3;
  EXPECT_EQ(c.getCurrentBoxes(&n, &av), 0);
  EXPECT_EQ(n, 2);
  c.endMoveBoxes();
}

// Something dragged over the view shows the drop frame around the visible area.
TEST_F(Component, ADragOverTheViewShowsTheDropFrame) {
  PatcherComponent &c = make(300, 200);
  const juce::Colour bg = c.getEditingBackgroundColour().value_or(juce::Colours::white);
  EXPECT_TRUE(near(render().getPixelAt(2, 100), bg));
  c.setDragAndDropActive(2);
  EXPECT_TRUE(c.isDragAndDropOver());
  const juce::Image image = render();
  viewtest::save(image, "component_dropframe");
  EXPECT_FALSE(near(image.getPixelAt(2, 100), bg));
  EXPECT_TRUE(near(image.getPixelAt(151, 185), bg));  // inside the frame
  c.setDragAndDropActive(0);
  EXPECT_TRUE(near(render().getPixelAt(2, 100), bg));
  EXPECT_EQ(c.getFocusedChildBoxComponent(), nullptr);  // nothing has the focus
}

}  // namespace
