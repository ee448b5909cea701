// The box component over a patcher and the stand-in view: its place and margin, the patcher
// component's table of box components, and its painting, probed in rendered images at points mapped
// from canvas coordinates.
#include <string>

#include "view/box_fixture.h"
#include "yol/ext_qelem.h"
#include "yol/jgraphics_juce.h"
#include "yol/jpatcher_api.h"

namespace {

using boxtest::close;
using boxtest::rgba;
using boxtest::settings;

// The fixture adds nothing to its base. It gives the tests below a suite name and lets them use
// the base's `patcher`, `testbox`, `makeView` and `component`, so a change to those helpers
// reaches each test here.
class BoxComponentTest : public boxtest::BoxFixture {};

// The margin is 3 canvas units on each side: a box at 50, 40 of 60 by 30 gives a component at 47,
// 37 of 66 by 36. Because it is in canvas units, it grows with the zoom like the box itself.
TEST_F(BoxComponentTest, CoversTheBoxPlusAMarginAtEveryZoom) {
  t_object *b = testbox(50, 40, 60, 30);
  yoltest::StandinView *v = makeView();
  BoxComponent *c = component(v, b);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getObject(), b);
  EXPECT_EQ(c->getType(), gensym("box"));
  EXPECT_FALSE(c->isSelected());
  EXPECT_EQ(static_cast<int>(c->getProperties()["selected"]), 0);
  EXPECT_EQ(static_cast<int>(c->getProperties()["BoxComponent"]), 1);
  double x, y, w, h;
  c->getBoundsCanvasRelative(x, y, w, h);
  EXPECT_EQ(juce::Rectangle<double>(x, y, w, h), juce::Rectangle<double>(47, 37, 66, 36));

  for (double zoom : {1.0, 2.0}) {
    v->component->ZoomTo(zoom);
    // The margin in pixels: 3 at zoom 1 and 6 at zoom 2, where the component measures 132 by 72.
    const int m = static_cast<int>(3 * zoom);
    const juce::Point<int> topLeft = v->at(50, 40);
    // A JUCE component's bounds are relative to its parent, here the layer. Adding the layer's own
    // position and then the offset of the layer's parent within the patcher component brings them
    // into the patcher component's coordinates, so that they can be compared with the point from
    // `at`.
    const juce::Rectangle<int> bounds =
        c->getBounds() + c->getParentComponent()->getPosition() +
        v->component->getLocalPoint(c->getParentComponent()->getParentComponent(), juce::Point<int>());
    EXPECT_EQ(bounds.getPosition(), topLeft - juce::Point<int>(m, m)) << zoom;
    EXPECT_EQ(c->getWidth(), static_cast<int>(66 * zoom)) << zoom;
    EXPECT_EQ(c->getHeight(), static_cast<int>(36 * zoom)) << zoom;
  }
}

// The foreground layer's components, back to front, as the boxes they show.
std::vector<t_object *> stacking(PatcherLayerComponent *layer) {
  std::vector<t_object *> boxes;
  // JUCE keeps children back to front, so the order is taken over as it is. The cast skips
  // children of the layer that are no box components.
  for (juce::Component *c : layer->getChildren())
    if (auto *b = dynamic_cast<BoxComponent *>(c)) boxes.push_back(b->getBox());
  return boxes;
}
// The patcher's boxes of one section, back to front.
std::vector<t_object *> order(t_object *patcher, bool background) {
  std::vector<t_object *> boxes;
  // The background value is turned into a bool before the comparison, so a nonzero value other
  // than 1 still counts as background.
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
    if ((jbox_get_background(b) != 0) == background) boxes.push_back(b);
  return boxes;
}

// A box in the presentation is painted where the view shows it: at its presentation rectangle in
// a presentation view, at its patching rectangle (with the salmon outline) otherwise, once the
// switch's glide has ended (the test ends it: no timer runs here).
TEST_F(BoxComponentTest, ABoxInThePresentationIsPaintedAtTheRectangleOfTheViewsMode) {
  t_object *b = testbox(50, 40, 60, 30);
  jbox_setpresentation(reinterpret_cast<t_jbox *>(b), 1);  // its presentation rectangle the patching one
  const t_rect shown{150, 100, 60, 30};
  // The two rectangles now lie 100 units apart across and 60 down, so a box painted at the wrong
  // one cannot touch the point probed for the other.
  jbox_set_presentation_rect(b, &shown);
  yoltest::StandinView *v = makeView();
  // One view is switched into the presentation and back, so the second pass also checks that
  // nothing stays behind at the presentation rectangle.
  for (bool presentation : {true, false}) {
    v->setPresentation(presentation);
    // Passing true moves the animated components to their final places. With false they would stop
    // where they are, and the probes would look at a half-finished glide.
    v->component->getZoomController().getComponentAnimator().cancelAllAnimations(true);
    const juce::Image image = v->render();
    viewtest::save(image, presentation ? "box_at_presentation_rect" : "box_at_patching_rect");
    const juce::Colour bg = v->component->getCurrentBackgroundColour();
    // Each point lies 0.2 inside the left edge, on the border, and at half the height: 100 + 15 =
    // 115 in the presentation and 40 + 15 = 55 in patching.
    const juce::Point<double> there =
        presentation ? juce::Point<double>(150.2, 115) : juce::Point<double>(50.2, 55);
    const juce::Point<double> notThere =
        presentation ? juce::Point<double>(50.2, 55) : juce::Point<double>(150.2, 115);
    const std::string what = presentation ? "presentation" : "patching";
    EXPECT_FALSE(close(pixel(v, image, there.x, there.y), bg)) << what;
    EXPECT_TRUE(close(pixel(v, image, notThere.x, notThere.y), bg)) << what;
  }
}

TEST_F(BoxComponentTest, OneComponentPerBoxInItsLayerAndTheOrderOfThePatcher) {
  t_object *one = testbox(10, 10);
  t_object *two = testbox(20, 20);
  t_object *bg = testbox(30, 30);
  jbox_set_background(bg, 1);
  yoltest::StandinView *v = makeView();
  PatcherComponent &pc = *v->component;
  // The patcher component's table holds the boxes of both layers together, so the background box
  // counts here as well.
  ASSERT_EQ(pc.getBoxComponents().size(), 3u);
  PatcherLayerComponent *fgLayer = pc.getLayer(PatcherComponentBase::foreground);
  PatcherLayerComponent *bgLayer = pc.getLayer(PatcherComponentBase::background);
  EXPECT_EQ(stacking(bgLayer), std::vector<t_object *>{bg});
  EXPECT_EQ(stacking(fgLayer), order(patcher, false));
  // Comparing the stacking with the patcher's order would also succeed for two empty lists. The
  // count rules that out.
  EXPECT_EQ(stacking(fgLayer).size(), 2u);

  // A box made later gets a component in its place, and selections are dropped.
  pc.getSelectedBoxes().addToSelection(component(v, one));
  t_object *later = testbox(40, 40);
  ASSERT_NE(component(v, later), nullptr);
  EXPECT_EQ(stacking(fgLayer), order(patcher, false));
  EXPECT_EQ(pc.getSelectedBoxes().getNumSelected(), 0);
  EXPECT_FALSE(component(v, one)->isSelected());
  // Brought to the front and sent to the back, it follows; sent to the back it stays in front of the
  // background boxes, in its own layer.
  jbox_bringtofront(reinterpret_cast<t_jbox *>(later));
  // The list runs back to front, so its last element is the frontmost box and its first, checked
  // after the send to back, the rearmost.
  EXPECT_EQ(stacking(fgLayer).back(), later);
  jbox_sendtoback(reinterpret_cast<t_jbox *>(later));
  EXPECT_EQ(stacking(fgLayer).front(), later);
  EXPECT_EQ(stacking(fgLayer), order(patcher, false));
  // Made a background box, it moves to the background layer.
  jbox_set_background(later, 1);
  EXPECT_EQ(component(v, later)->getParentComponent(), bgLayer);
  EXPECT_EQ(stacking(bgLayer), order(patcher, true));

  pc.getSelectedBoxes().addToSelection(component(v, two));
  // The box is freed while its component is selected, so the component has to leave the selection
  // as well as the table and the layer. Of four boxes three remain, and `one` is alone in the
  // foreground because `later` has moved to the background.
  object_free(two);
  EXPECT_EQ(component(v, two), nullptr);
  EXPECT_EQ(pc.getBoxComponents().size(), 3u);
  EXPECT_EQ(pc.getSelectedBoxes().getNumSelected(), 0);
  EXPECT_EQ(stacking(fgLayer), std::vector<t_object *>{one});
}

// One painting case: the settings of the box to be made, what is done to the box, its view and its
// component, where to look (canvas units relative to the box's top-left) and the colour expected
// there, given the view's background.
using BoxSetup = std::function<void(t_object *box, yoltest::StandinView *view, BoxComponent *c)>;
// `before` changes shared settings ahead of the view and the box, and may be empty. `setup` acts
// on the finished box, view and component ahead of the render. `expected` is called after the
// render, so it can use the background and patcher attributes as they are then.
struct Probe {
  const char *name;
  std::function<void()> before;
  BoxSetup setup;
  double x, y;
  std::function<juce::Colour(juce::Colour background, t_object *patcher)> expected;
};

// Reads the colour from the patcher's attribute when the result is checked, so the expectation
// follows the attribute's value instead of repeating it as a literal.
juce::Colour io(t_object *patcher, const char *attr) {
  t_jrgba c{};
  object_attr_getjrgba(patcher, gensym(attr), &c);
  return juce_color_from_jrgba(&c);
}

// Runs `a` and then `b`, and nests for three steps. The order matters: in `both(select, lock)` the
// box is selected while the view is still unlocked, so the case shows that locking hides an
// existing selection. The steps are captured by value because the arguments may be temporaries.
BoxSetup both(BoxSetup a, BoxSetup b) {
  return [a, b](t_object *box, yoltest::StandinView *v, BoxComponent *c) {
    a(box, v, c);
    b(box, v, c);
  };
}

TEST_F(BoxComponentTest, PaintsWhatTheViewAndTheBoxAskFor) {
  const juce::Colour grey146(146, 146, 146);
  auto bg = [](juce::Colour b, t_object *) { return b; };
  auto is = [](juce::Colour want) { return [want](juce::Colour, t_object *) { return want; }; };
  // For translucent paint the pixel read back is a blend, so the expected colour is the background
  // with `top` laid over it, not `top` itself.
  auto over = [](juce::Colour top) {
    return [top](juce::Colour b, t_object *) { return b.overlaidWith(top); };
  };
  const BoxSetup lock = [](t_object *, yoltest::StandinView *v, BoxComponent *) { v->setLocked(true); };
  // The presentation rectangle equals the patching rectangle of the box the loop makes, so the
  // same probe offsets hold in both modes.
  const BoxSetup toPresentation = [](t_object *b, yoltest::StandinView *, BoxComponent *) {
    t_rect r{50, 40, 60, 30};
    jbox_set_presentation_rect(b, &r);
    jbox_setpresentation(reinterpret_cast<t_jbox *>(b), 1);
  };
  const BoxSetup showPresentation = [](t_object *, yoltest::StandinView *v, BoxComponent *) {
    v->setPresentation(true);
  };
  const BoxSetup select = [](t_object *, yoltest::StandinView *v, BoxComponent *c) {
    v->component->getSelectedBoxes().addToSelection(c);
  };
  const BoxSetup annotate = [](t_object *b, yoltest::StandinView *, BoxComponent *) {
    jbox_set_annotation(b, "a note");
  };
  const BoxSetup nothing = [](t_object *, yoltest::StandinView *, BoxComponent *) {};
  // Returns a `before` step that holds its own copies of the flags and the colour, since it runs
  // later, from the loop.
  auto fill = [](t_atom_long flags, t_jrgba colour) {
    return [flags, colour] {
      settings().flags = flags;
      settings().fill = colour;
    };
  };
  // A throwaway box tells where the first inlet is drawn. It stands at 0, 0, so the inlet's centre
  // serves as an offset from the top-left of the boxes made later, and it is freed so that it is
  // not painted with them.
  t_object *probe = testbox(0, 0);
  t_rect inlet{};
  jbox_ioplacement(reinterpret_cast<t_jbox *>(probe), nullptr, 0, &inlet, nullptr, 0);
  object_free(probe);
  const double ix = inlet.x + inlet.width / 2, iy = inlet.y + inlet.height / 2;

  // The offsets pick parts of the 60 by 30 box: 0.2, 15 is on the left border, 30, 15 is the
  // centre, -1.5, 15 is in the margin to the left, and 51.2, 4.2 is near the top right corner,
  // where the annotation mark shows. Most features have a case that shows them and others that
  // switch off one condition.
  const Probe probes[] = {
      {"border by default", nullptr, nothing, 0.2, 15, is(grey146)},
      {"no border of thickness 0", [] { settings().thickness = 0.f; }, nothing, 0.2, 15, bg},
      {"no border of alpha 0",
       [] {
         // The thickness keeps its default here, so the alpha alone has to suppress the border.
         settings().border = t_jrgba{0, 0, 0, 0};
       },
       nothing, 0.2, 15, bg},
      {"no background without flag 16", fill(0, rgba(juce::Colours::red)), nothing, 30, 15, bg},
      {"no background of alpha 0", fill(JBOX_FILLBACKGROUND, t_jrgba{1, 0, 0, 0}), nothing, 30, 15, bg},
      {"background with flag 16", fill(JBOX_FILLBACKGROUND, rgba(juce::Colours::red)), nothing, 30, 15,
       is(juce::Colours::red)},
      {"inlet unlocked", nullptr, nothing, ix, iy,
       [](juce::Colour, t_object *p) { return io(p, "unlocked_iocolor"); }},
      {"no inlet locked", nullptr, lock, ix, iy, bg},
      {"inlet locked with flag 15", [] { settings().flags = JBOX_DRAWIOLOCKED; }, lock, ix, iy,
       [](juce::Colour, t_object *p) { return io(p, "locked_iocolor"); }},
      {"no inlet in presentation", nullptr, both(toPresentation, showPresentation), ix, iy, bg},
      {"selection unlocked", nullptr, select, 30, 15, over(juce::Colours::grey.withAlpha(0.5f))},
      {"selection in the preference's colour",
       [] { PatcherComponent::s_boxselectioncolor = juce::Colours::blue.withAlpha(0.5f); }, select, 30, 15,
       over(juce::Colours::blue.withAlpha(0.5f))},
      {"no selection locked", nullptr, both(select, lock), 30, 15, bg},
      {"no selection in presentation", nullptr, both(both(toPresentation, showPresentation), select), 30, 15,
       bg},
      {"no selection while edited", nullptr,
       both(select, [](t_object *b, auto *, auto *) { reinterpret_cast<t_jbox *>(b)->b_editactive = 1; }), 30,
       15, bg},
      {"presentation outline unlocked", nullptr, toPresentation, -1.5, 15,
       over(juce::Colours::salmon.withAlpha(0.25f))},
      {"no presentation outline locked", nullptr, both(toPresentation, lock), -1.5, 15, bg},
      {"annotation unlocked", nullptr, annotate, 51.2, 4.2,
       over(juce::Colours::palegoldenrod.withAlpha(0.75f))},
      {"no empty annotation", nullptr, [](t_object *b, auto *, auto *) { jbox_set_annotation(b, ""); }, 51.2,
       4.2, bg},
      {"no annotation locked", nullptr, both(annotate, lock), 51.2, 4.2, bg},
  };
  // The selection colour is a static that outlives a case, and one case changes it. The saved
  // value is put back at the start of each pass and after the loop.
  const juce::Colour selectionColour = PatcherComponent::s_boxselectioncolor;
  EXPECT_EQ(selectionColour, juce::Colours::grey.withAlpha(0.5f));
  for (const Probe &k : probes) {
    // Settings are shared by the boxes, so they go back to their defaults before a case applies
    // its own change. Otherwise the flags or the fill of one case would show in the next.
    settings() = boxtest::Settings{};
    PatcherComponent::s_boxselectioncolor = selectionColour;
    if (k.before) k.before();
    yoltest::StandinView *v = makeView();
    // The box is made after its view, so its component comes from the view's reaction to a new
    // box, not from the building of the view.
    t_object *b = testbox(50, 40, 60, 30);
    BoxComponent *c = component(v, b);
    ASSERT_NE(c, nullptr) << k.name;
    k.setup(b, v, c);
    const juce::Image image = v->render();
    viewtest::save(image, (std::string("box_") + k.name).c_str());
    const juce::Colour seen = pixel(v, image, 50 + k.x, 40 + k.y);
    const juce::Colour want = k.expected(v->component->getCurrentBackgroundColour(), patcher);
    EXPECT_TRUE(close(seen, want)) << k.name << ": " << seen.toString() << " for " << want.toString();
    // The next case puts its box at the same rectangle, so this one must be gone or both would be
    // painted there.
    object_free(b);
  }
  PatcherComponent::s_boxselectioncolor = selectionColour;
}

TEST_F(BoxComponentTest, TheObjectDrawsInBoxCoordinatesClippedAndTheFrameGoesUnderItOnlyWhenLocked) {
  t_object *seenView = nullptr;
  t_jgraphics *seenContext = nullptr;
  // The callback runs during `render` and captures by reference, so the locals it writes must
  // outlive the renders. It paints green far past the box and then a blue square at its origin:
  // the green shows the clipping, the blue where 0, 0 falls.
  settings().paint = [&](t_object *, t_object *view) {
    seenView = view;
    t_jgraphics *g = patcherview_get_jgraphics(view);
    seenContext = g;
    jgraphics_set_source_rgba(g, 0, 1, 0, 1);
    jgraphics_rectangle(g, -20, -20, 200, 200);  // far beyond the box: clipped to it
    jgraphics_fill(g);
    jgraphics_set_source_rgba(g, 0, 0, 1, 1);
    jgraphics_rectangle(g, 0, 0, 4, 4);  // the box's top-left corner
    jgraphics_fill(g);
  };
  t_object *b = testbox(50, 40, 60, 30);
  const juce::Colour green(0, 255, 0), blue(0, 0, 255), grey146(146, 146, 146);
  // The edge colour tells which was drawn last. Green means the object covered the frame, which
  // happens in a locked view without `b_drawinlast`; grey means the frame went over the object.
  struct Case {
    bool locked, drawinlast;
    juce::Colour edge;  // at the border, drawn over or under the object's drawing
  } cases[] = {{true, false, green}, {true, true, grey146}, {false, false, grey146}};
  for (double zoom : {1.0, 2.0}) {
    for (const Case &k : cases) {
      reinterpret_cast<t_jbox *>(b)->b_drawinlast = k.drawinlast;
      yoltest::StandinView *v = makeView(k.locked);
      v->component->ZoomTo(zoom);
      // Zooming can scroll the view, so it is put back to the origin to keep the box inside the
      // rendered image.
      v->component->getViewport().setViewPosition(0, 0);
      const juce::Image image = v->render();
      viewtest::save(image, (std::string("box_paint_") + std::to_string(k.locked) +
                             std::to_string(k.drawinlast) + "_" + std::to_string(static_cast<int>(zoom)))
                                .c_str());
      const std::string what = "locked " + std::to_string(k.locked) + " drawinlast " +
                               std::to_string(k.drawinlast) + " zoom " + std::to_string(zoom);
      EXPECT_EQ(seenView, &v->ob) << what;
      EXPECT_NE(seenContext, nullptr) << what;
      EXPECT_EQ(patcherview_get_jgraphics(&v->ob), nullptr) << what;  // only during the paint
      // The point 51.5, 41.5 is 1.5, 1.5 in box coordinates: inside the 4 by 4 blue square and
      // past the border, which is one unit wide.
      EXPECT_TRUE(close(pixel(v, image, 51.5, 41.5), blue)) << what;
      EXPECT_TRUE(close(pixel(v, image, 80, 55), green)) << what;
      EXPECT_TRUE(close(pixel(v, image, 50.2, 55), k.edge))
          << what << ": " << pixel(v, image, 50.2, 55).toString();
      // Nothing of the object's drawing in the margin.
      EXPECT_TRUE(close(pixel(v, image, 48.5, 55), v->component->getCurrentBackgroundColour())) << what;
      // The box stays for the six passes while each view lasts for one. Once the view is freed,
      // its entry is taken off `views` so that the list does not keep a dangling pointer.
      object_free(v);
      views.pop_back();
    }
  }
}

TEST_F(BoxComponentTest, ColourChangesInvalidateTheLayersThatShowThem) {
  settings().flags = JBOX_FILLBACKGROUND;
  settings().fill = rgba(juce::Colours::red);
  t_object *b = testbox(50, 40, 60, 30);
  yoltest::StandinView *v = makeView();  // unlocked: background, then the frame over the children
  BoxComponent *c = component(v, b);
  v->render();
  // The layers are looked up after a render, which has drawn them. The two pointers are used until
  // the end of the test, so it relies on a layer being redrawn in place and not replaced.
  t_boxlayer *bgLayer = c->getLayer(gensym("#bglayer"), false),
             *frame = c->getLayer(gensym("#framelayer"), false);
  ASSERT_NE(bgLayer, nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(bgLayer->invalid, 0);
  EXPECT_EQ(frame->invalid, 0);

  v->render();  // nothing changed: both images are only copied
  EXPECT_EQ(bgLayer->invalid, 0);
  EXPECT_EQ(frame->invalid, 0);

  // Starting from the box's current parameters and changing one field makes that field the sole
  // difference the two calls below can find.
  t_jboxdrawparams p{};
  jbox_getdrawparams(reinterpret_cast<t_jbox *>(b), nullptr, &p);
  p.d_boxfillcolor = rgba(juce::Colours::yellow);
  c->invalidateBGIfChanged(&p);
  c->invalidateFrameIfChanged(&p);
  EXPECT_EQ(bgLayer->invalid, 1);
  EXPECT_EQ(frame->invalid, 0);
  // The box itself must now report the same yellow, because the next paint takes its colours from
  // the box and not from `p`.
  settings().fill = rgba(juce::Colours::yellow);
  c->repaint();  // as the box asks for after a change
  juce::Image image = v->render();
  viewtest::save(image, "box_fill_changed");
  EXPECT_TRUE(close(pixel(v, image, 80, 55), juce::Colours::yellow)) << pixel(v, image, 80, 55).toString();

  // The fill in `p` is still the yellow just drawn, so the border is the one difference. It
  // invalidates both layers, whereas the fill change above left the frame layer valid.
  p.d_bordercolor = rgba(juce::Colours::black);
  c->invalidateBGIfChanged(&p);
  c->invalidateFrameIfChanged(&p);
  EXPECT_EQ(bgLayer->invalid, 1);
  EXPECT_EQ(frame->invalid, 1);
  settings().border = rgba(juce::Colours::black);
  c->repaint();
  image = v->render();
  EXPECT_TRUE(close(pixel(v, image, 50.2, 55), juce::Colours::black));

  // Selecting changes the frame: both layers are drawn again.
  v->render();
  // The render just before cleared both flags, so the values of 1 below come from the selection
  // and not from the border change.
  v->component->getSelectedBoxes().addToSelection(c);
  EXPECT_EQ(bgLayer->invalid, 1);
  EXPECT_EQ(frame->invalid, 1);
}

TEST_F(BoxComponentTest, AZoomDrawsEveryLayerAgainAtTwiceThePixelSize) {
  t_object *b = testbox(50, 40, 60, 30);
  t_object *other = testbox(150, 40, 60, 30);
  yoltest::StandinView *v = makeView();
  v->render();
  // Two boxes are followed to show that a zoom reaches each component, not just one. The layers
  // are marked invalid by `ZoomTo` itself, before anything is painted.
  t_boxlayer *frame = component(v, b)->getLayer(gensym("#framelayer"), false);
  t_boxlayer *frame2 = component(v, other)->getLayer(gensym("#framelayer"), false);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(frame->surface), 66);
  v->component->ZoomTo(2.0);
  EXPECT_EQ(frame->invalid, 1);
  EXPECT_EQ(frame2->invalid, 1);
  v->component->getViewport().setViewPosition(0, 0);
  const juce::Image image = v->render();
  viewtest::save(image, "box_zoom2");
  EXPECT_EQ(frame->invalid, 0);
  // The surface is read through the layer again because its size has changed: (60 + 2 * 3) * 2 =
  // 132 wide and (30 + 2 * 3) * 2 = 72 high.
  EXPECT_EQ(jgraphics_image_surface_get_width(frame->surface), 132);
  EXPECT_EQ(jgraphics_image_surface_get_height(frame->surface), 72);
  // The border, one canvas unit wide, is two pixels wide now.
  EXPECT_TRUE(close(pixel(v, image, 50.2, 55), juce::Colour(146, 146, 146)));
  // At zoom 2 the point 50.2 falls in pixel column 100 and 50.7 in column 101, so the two probes
  // cover both columns of the border.
  EXPECT_TRUE(close(pixel(v, image, 50.7, 55), juce::Colour(146, 146, 146)));
}

// A box made wider is framed at its new size, in either layer the frame is drawn into.
TEST_F(BoxComponentTest, AResizedBoxIsFramedAtItsNewSize) {
  t_object *b = testbox(50, 40, 60, 30);
  for (bool locked : {false, true}) {
    // The first pass leaves the box 100 wide, so the second has to start again from 60.
    t_rect r{50, 40, 60, 30};
    jbox_set_patching_rect(b, &r);
    yoltest::StandinView *v = makeView(locked);
    const juce::Colour bg = v->component->getCurrentBackgroundColour(), grey146(146, 146, 146);
    // This render fills the layers at the old width. Without it there would be no earlier image
    // for the resize to make stale.
    v->render();
    r.width = 100;
    jbox_set_patching_rect(b, &r);
    const juce::Image image = v->render();
    viewtest::save(image, locked ? "box_wider_locked" : "box_wider");
    // The new right border covers 149 to 150, as 50 + 100 = 150. The old one covered 109 to 110,
    // and a leftover image of the narrow frame would still show grey at 109.2.
    EXPECT_TRUE(close(pixel(v, image, 149.2, 55), grey146)) << locked;
    EXPECT_TRUE(close(pixel(v, image, 109.2, 55), bg)) << locked;
  }
}

TEST_F(BoxComponentTest, AContainedComponentCoversTheBoxAndTakesClicksOnlyWhenLocked) {
  t_object *b = testbox(50, 40, 60, 30);
  yoltest::StandinView *v = makeView();
  BoxComponent *c = component(v, b);
  auto *inner = new juce::Component;
  // Taking clicks itself but not for its children differs from JUCE's default of true for both, so
  // the check after locking can tell the component's own settings from a reset to the default.
  inner->setInterceptsMouseClicks(true, false);
  // The box component takes ownership, so the test does not delete `inner`. It covers the box
  // without the margin: offset 3, 3 and 60 by 30 at zoom 1, and twice that at zoom 2.
  c->setContainedComponent(inner);
  EXPECT_EQ(c->getContainedComponent(), inner);
  EXPECT_EQ(inner->getParentComponent(), c);
  EXPECT_EQ(inner->getBounds(), juce::Rectangle<int>(3, 3, 60, 30));
  bool self = true, children = true;
  inner->getInterceptsMouseClicks(self, children);
  EXPECT_FALSE(self);  // unlocked: the view edits, the component takes no clicks
  v->setLocked(true);
  // The box component is told directly here, and this call is what gives the contained component
  // its clicks back.
  c->notify_locked(true);  // as the patcher component tells its boxes
  inner->getInterceptsMouseClicks(self, children);
  EXPECT_TRUE(self);  // its own settings again
  EXPECT_FALSE(children);

  v->component->ZoomTo(2.0);
  EXPECT_EQ(inner->getBounds(), juce::Rectangle<int>(6, 6, 120, 60));
  // Replacing it deletes the old one.
  juce::Component::SafePointer<juce::Component> old(inner);
  // From here on `inner` dangles. The `SafePointer` becomes null when its component is deleted, so
  // the deletion can be checked without touching the freed object.
  c->setContainedComponent(new juce::Component);
  EXPECT_EQ(old.getComponent(), nullptr);
}

}  // namespace
