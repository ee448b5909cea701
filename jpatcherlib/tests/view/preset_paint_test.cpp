// The preset box painted in a view: empty bubbles, stored ones, the current slot, the ring round the
// bubble under the mouse and its number beside it, against the reference image.
#include "box_fixture.h"
#include "reference_image.h"
#include "yol/ext_dictionary.h"
#include "yol/jpreset.h"
#include "yol/jpreset_paint.h"

namespace {

class PresetPaint : public boxtest::BoxFixture {
 protected:
  static void SetUpTestSuite() {
    BoxFixture::SetUpTestSuite();
    jpreset_initclass();
  }
  void SetUp() override {
    BoxFixture::SetUp();
    jpreset_setpainter(jpreset_paintinview);  // as the program's start-up does
  }
};

TEST_F(PresetPaint, BubblesShowTheirSlotsAndTheHoveredOneItsNumber) {
  auto *x = reinterpret_cast<t_jpreset *>(
      newobject_sprintf(patcher, "@yolclass preset @patching_rect 10. 10. 100. 40. @showtrack 1"));
  ASSERT_NE(x, nullptr);
  jpreset_store(x, 1);
  jpreset_store(x, 2);
  jpreset_execute(x, 2);  // current
  x->p_hover = 8;         // the last of the first row: its number goes to the left
  yoltest::StandinView *v = makeView(true, 120, 60);
  const juce::Image image = v->render();
  EXPECT_TRUE(yoltest::matches_reference(image, "view/preset_box.png", 8));
}

}  // namespace
