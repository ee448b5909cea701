// Box layers as a box's "paint" uses them: cached images drawn again only when invalidated or
// when their pixel size changes, reached in one view or in every view of the patcher.
#include "view/box_fixture.h"
#include "yol/jbox_layers.h"
#include "yol/jgraphics_juce.h"
#include "yol/jpatcher_api.h"

namespace {

using boxtest::close;
using boxtest::settings;

class BoxLayers : public boxtest::BoxFixture {
 protected:
  // Paints the layer "dial" of the box with the colour, in the box's own size, as boxes do:
  // counts the times the image was drawn again.
  void paintDial(juce::Colour colour) {
    settings().paint = [this, colour](t_object *box, t_object *view) {
      if (t_jgraphics *g = jbox_start_layer(box, view, dial, 0, 0)) {
        ++drawn;
        t_rect r{};
        jbox_get_rect_for_view(box, view, &r);
        jgraphics_set_source_rgba(g, colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), 1);
        jgraphics_rectangle(g, 0, 0, r.width / 2, r.height);  // the left half, in canvas units
        jgraphics_fill(g);
        EXPECT_EQ(jbox_end_layer(box, view, dial), 0);
      }
      lastPaint = jbox_paint_layer(box, view, dial, 0, 0);
    };
  }
  t_symbol *dial = gensym("dial");
  int drawn = 0;
  t_yol_err lastPaint = 0;
};

TEST_F(BoxLayers, AValidLayerIsOnlyCopiedAndAZoomDrawsItAgainAtTwiceThePixelSize) {
  paintDial(juce::Colours::red);
  t_object *b = testbox(50, 40, 60, 30);
  yoltest::StandinView *v = makeView();
  BoxComponent *c = component(v, b);
  juce::Image image = v->render();
  EXPECT_EQ(drawn, 1);
  EXPECT_EQ(lastPaint, 0);
  t_boxlayer *l = c->getLayer(dial, false);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(l->surface), 60);  // width 0: the box's own
  EXPECT_EQ(jgraphics_image_surface_get_height(l->surface), 30);

  // Unchanged: null from the start, and the image painted as it was (the colour now asked for is
  // never drawn).
  paintDial(juce::Colours::blue);
  c->repaint();
  image = v->render();
  EXPECT_EQ(drawn, 1);
  EXPECT_TRUE(close(pixel(v, image, 60.2, 50.2), juce::Colours::red));
  EXPECT_TRUE(close(pixel(v, image, 100.2, 50.2), v->component->getCurrentBackgroundColour()));

  // Twice the zoom: drawn again over twice the pixels, still the left half of the box.
  v->component->ZoomTo(2.0);
  v->component->getViewport().setViewPosition(0, 0);
  image = v->render();
  viewtest::save(image, "box_layer_zoom2");
  EXPECT_EQ(drawn, 2);
  EXPECT_EQ(jgraphics_image_surface_get_width(l->surface), 120);
  EXPECT_EQ(jgraphics_image_surface_get_height(l->surface), 60);
  EXPECT_EQ(l->zoom, 2.0);
  EXPECT_TRUE(close(pixel(v, image, 79.2, 50.2), juce::Colours::blue));
  EXPECT_TRUE(close(pixel(v, image, 81.2, 50.2), v->component->getCurrentBackgroundColour()));
}

// A layer is drawn by the parts of its image that its drawing painted. Whatever the drawing, that
// gives the same pixels as drawing the whole image, over a background of every colour.
TEST_F(BoxLayers, ALayerDrawnByItsPaintedPartsGivesWhatTheWholeImageGives) {
  t_object *b = testbox(50, 40, 60, 30);
  yoltest::StandinView *v = makeView();
  BoxComponent *c = component(v, b);
  const int w = 66, h = 36;
  const struct {
    const char *name;
    std::function<uint32_t(int x, int y)> pixel;  // premultiplied ARGB
    bool byParts;                                 // drawn by parts (else whole)
  } cases[] = {
      {"nothing", [](int, int) { return 0u; }, true},
      {"all opaque", [](int, int) { return 0xff336699u; }, false},
      {"a frame with marks",
       [](int x, int y) {
         const bool frame = (y == 3 || y == 32) ? x >= 3 && x < 63 : (x == 3 || x == 62) && y > 3 && y < 32;
         const bool mark = (y == 4 || y == 5) && x >= 3 && x < 17;
         return frame || mark ? 0xff929292u : 0u;
       },
       true},
      {"translucent stripes", [](int, int y) { return y % 9 == 0 ? 0x40201008u : 0u; }, true},
      {"scattered dots", [](int x, int y) { return (x * 7 + y * 13) % 29 == 0 ? 0x80402010u : 0u; }, false},
      {"dots in a corner",
       [](int x, int y) { return x < 12 && y < 9 && (x + y) % 3 == 0 ? 0xffff0000u : 0u; }, true},
      {"a row of eleven dots", [](int x, int y) { return y == 10 && x % 6 == 0 ? 0xff00ff00u : 0u; }, true},
      {"colour of alpha 0, which adds to what is under it",
       [](int x, int y) { return x == 40 && y == 20 ? 0x00304050u : 0u; }, true},
  };
  for (const auto &k : cases) {
    t_boxlayer *l = c->getLayer(gensym(k.name), true);
    ASSERT_NE(boxlayer_start(l, 1.0, w, h), nullptr) << k.name;
    {
      juce::Image::BitmapData data(*l->surface->image, juce::Image::BitmapData::writeOnly);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) *reinterpret_cast<uint32_t *>(data.getPixelPointer(x, y)) = k.pixel(x, y);
    }
    boxlayer_end(l);
    EXPECT_EQ(l->painted != nullptr, k.byParts) << k.name;

    juce::Image parts(juce::Image::ARGB, w + 10, h + 10, false, juce::SoftwareImageType());
    for (int y = 0; y < parts.getHeight(); ++y)
      for (int x = 0; x < parts.getWidth(); ++x)
        parts.setPixelAt(x, y,
                         juce::Colour(static_cast<uint8_t>(x * 37), static_cast<uint8_t>(y * 91),
                                      static_cast<uint8_t>(x * y), static_cast<uint8_t>(128 + x + y)));
    juce::Image whole = parts.createCopy();
    {
      juce::Graphics g(parts);
      boxlayer_draw(l, g, 4, 6);
    }
    {
      juce::Graphics g(whole);
      g.drawImageAt(*l->surface->image, 4, 6);
    }
    int differ = 0;
    for (int y = 0; y < parts.getHeight(); ++y)
      for (int x = 0; x < parts.getWidth(); ++x) differ += parts.getPixelAt(x, y) != whole.getPixelAt(x, y);
    EXPECT_EQ(differ, 0) << k.name;
  }
}

// Drawn again at the same size (the image is kept), a layer starts clear: nothing of what it showed
// before remains.
TEST_F(BoxLayers, ALayerDrawnAgainAtTheSameSizeStartsClear) {
  bool right = false;
  settings().paint = [&](t_object *box, t_object *view) {
    if (t_jgraphics *g = jbox_start_layer(box, view, dial, 0, 0)) {
      jgraphics_set_source_rgba(g, right ? 0 : 1, 0, right ? 1 : 0, 1);
      jgraphics_rectangle(g, right ? 30 : 0, 0, 30, 30);
      jgraphics_fill(g);
      jbox_end_layer(box, view, dial);
    }
    jbox_paint_layer(box, view, dial, 0, 0);
  };
  t_object *b = testbox(50, 40, 60, 30);
  yoltest::StandinView *v = makeView();
  BoxComponent *c = component(v, b);
  v->render();
  right = true;
  EXPECT_EQ(jbox_invalidate_layer(b, &v->ob, dial), 0);
  c->repaint();
  const juce::Image image = v->render();
  viewtest::save(image, "box_layer_again");
  EXPECT_TRUE(close(pixel(v, image, 95.2, 55.2), juce::Colours::blue));
  EXPECT_TRUE(close(pixel(v, image, 65.2, 55.2), v->component->getCurrentBackgroundColour()));
}

TEST_F(BoxLayers, ABoxOfZeroWidthGetsALayerWithoutAnImage) {
  paintDial(juce::Colours::red);
  t_object *b = testbox(50, 40, 60, 30);
  reinterpret_cast<t_jbox *>(b)->b_patching_rect.width = 0;  // below what the size rules let a box have
  yoltest::StandinView *v = makeView();
  v->render();
  t_boxlayer *l = component(v, b)->getLayer(dial, false);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->surface, nullptr);
  EXPECT_EQ(drawn, 0);
  EXPECT_EQ(lastPaint, -1);
}

TEST_F(BoxLayers, InvalidationReachesOneViewOrEveryViewOneLayerOrEveryLayer) {
  t_object *b = testbox(50, 40, 60, 30);
  yoltest::StandinView *v1 = makeView();
  yoltest::StandinView *v2 = makeView();
  t_symbol *other = gensym("other");
  t_boxlayer *layers[2][2];
  yoltest::StandinView *views2[] = {v1, v2};
  for (int i = 0; i < 2; ++i) {
    layers[i][0] = component(views2[i], b)->getLayer(dial, true);
    layers[i][1] = component(views2[i], b)->getLayer(other, true);
  }
  auto validate = [&] {
    for (auto &view : layers)
      for (t_boxlayer *l : view) l->invalid = 0;
  };
  auto invalid = [&] {
    std::vector<t_atom_long> flags;
    for (auto &view : layers)
      for (t_boxlayer *l : view) flags.push_back(l->invalid);
    return flags;
  };
  const struct {
    t_object *view;
    t_symbol *name;
    std::vector<t_atom_long> invalid;  // v1 dial, v1 other, v2 dial, v2 other
  } cases[] = {
      {&v1->ob, dial, {1, 0, 0, 0}},
      {nullptr, dial, {1, 0, 1, 0}},
      {&v2->ob, nullptr, {0, 0, 1, 1}},
      {nullptr, nullptr, {1, 1, 1, 1}},
  };
  for (const auto &k : cases) {
    validate();
    EXPECT_EQ(jbox_invalidate_layer(b, k.view, k.name), 0);
    EXPECT_EQ(invalid(), k.invalid) << (k.view == &v1->ob ? "v1 "
                                        : k.view          ? "v2 "
                                                          : "every view ")
                                    << (k.name ? k.name->s_name : "every layer");
  }
  EXPECT_EQ(jbox_invalidate_layer(b, &v1->ob, gensym("none")), -1);
}

TEST_F(BoxLayers, ARemovedLayerIsMadeAfreshAndNothingWorksWithoutAComponent) {
  paintDial(juce::Colours::red);
  t_object *b = testbox(50, 40, 60, 30);
  yoltest::StandinView *v = makeView();
  BoxComponent *c = component(v, b);
  v->render();
  ASSERT_NE(c->getLayer(dial, false), nullptr);
  EXPECT_EQ(jbox_remove_layer(b, &v->ob, dial), 0);
  EXPECT_EQ(c->getLayer(dial, false), nullptr);
  EXPECT_EQ(jbox_remove_layer(b, &v->ob, dial), -1);
  c->repaint();
  v->render();
  EXPECT_EQ(drawn, 2);  // a fresh layer is invalid
  EXPECT_EQ(jbox_remove_layer(b, nullptr, dial), 0);

  // A view that shows no component for the box (its patcher is another), and null arguments.
  t_object *elsewhere =
      static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  yoltest::StandinView *stranger = yoltest::StandinView::make(elsewhere);
  t_object *sv = &stranger->ob;
  EXPECT_EQ(jbox_start_layer(b, sv, dial, 10, 10), nullptr);
  EXPECT_EQ(jbox_end_layer(b, sv, dial), -1);
  EXPECT_EQ(jbox_paint_layer(b, sv, dial, 0, 0), -1);
  EXPECT_EQ(jbox_invalidate_layer(b, sv, dial), -1);
  EXPECT_EQ(jbox_invalidate_layer(b, sv, nullptr), -1);
  EXPECT_EQ(jbox_remove_layer(b, sv, dial), -1);
  EXPECT_EQ(jbox_start_layer(nullptr, &v->ob, dial, 10, 10), nullptr);
  EXPECT_EQ(jbox_start_layer(b, nullptr, dial, 10, 10), nullptr);
  EXPECT_EQ(jbox_start_layer(b, &v->ob, nullptr, 10, 10), nullptr);
  EXPECT_EQ(jbox_invalidate_layer(nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(jbox_remove_layer(b, &v->ob, nullptr), -1);
  // Outside a paint there is no current context to paint into; a start never ended is ended here.
  ASSERT_NE(jbox_start_layer(b, &v->ob, dial, 10, 10), nullptr);
  EXPECT_EQ(jbox_paint_layer(b, &v->ob, dial, 0, 0), -1);
  EXPECT_EQ(jbox_end_layer(b, &v->ob, dial), 0);
  EXPECT_EQ(jbox_end_layer(b, &v->ob, dial), -1);
  object_free(stranger);
  object_free(elsewhere);
}

}  // namespace
