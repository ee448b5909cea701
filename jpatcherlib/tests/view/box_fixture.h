// What the box component's tests share: a fixture with a patcher, boxes of the test class and
// stand-in views painted into images.
#ifndef YOL_JPATCHER_TESTS_VIEW_BOX_FIXTURE_H
#define YOL_JPATCHER_TESTS_VIEW_BOX_FIXTURE_H

#include "api/api_fixture.h"
#include "patcherview_standin.h"
#include "view/box_testclass.h"
#include "view/patcher_standin.h"
#include "yol/jbox_component.h"
#include "yol/jgraphics.h"
#include "yol/jtextfield_drawing.h"

namespace boxtest {

class BoxFixture : public apitest::ApiFixture {
 protected:
  static void SetUpTestSuite() {
    ApiFixture::SetUpTestSuite();
    textfield_drawing_install();  // text fields draw as in the program (its start-up step)
    gui_ = new juce::ScopedJuceInitialiser_GUI;
  }
  static void TearDownTestSuite() {
    delete gui_;
    gui_ = nullptr;
  }

  void SetUp() override {
    ApiFixture::SetUp();
    testbox_register();
    settings() = Settings{};
  }
  void TearDown() override {
    for (yoltest::StandinView *v : views) object_free(v);
    views.clear();
    settings() = Settings{};
    ApiFixture::TearDown();
  }

  // A box of the test class in the fixture's patcher.
  t_object *testbox(double x, double y, double w = 60, double h = 30) {
    return boxtest::testbox(patcher, x, y, w, h);
  }
  // A view of the patcher (unlocked unless asked), freed at the end of the test.
  yoltest::StandinView *makeView(bool locked = false, int w = 300, int h = 200) {
    yoltest::StandinView *v = yoltest::StandinView::make(patcher, w, h);
    v->setLocked(locked);
    views.push_back(v);
    return v;
  }
  BoxComponent *component(yoltest::StandinView *v, t_object *box) {
    return v->component->boxComponentFromBox(box);
  }
  // The pixel of the rendered image at a canvas point.
  static juce::Colour pixel(yoltest::StandinView *v, const juce::Image &image, double x, double y) {
    const juce::Point<int> p = v->at(x, y);
    return image.getPixelAt(p.x, p.y);
  }

  std::vector<yoltest::StandinView *> views;
  static juce::ScopedJuceInitialiser_GUI *gui_;
};
inline juce::ScopedJuceInitialiser_GUI *BoxFixture::gui_ = nullptr;

}  // namespace boxtest

#endif
