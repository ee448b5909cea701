// The subpatcher inlet and outlet boxes painted in a view: the grey square, the coloured inner
// square with its stem and the number (or "i", "o"), against their reference image; a box too
// narrow for the number shows the squares alone.
#include "box_fixture.h"
#include "reference_image.h"
#include "yol/ext_dictionary.h"
#include "yol/jsubpatch_paint.h"

namespace {

class SubpatchPaint : public boxtest::BoxFixture {
 protected:
  void SetUp() override {
    BoxFixture::SetUp();
    jsubpatch_setpainter(jsubpatch_paintinview);  // as the program's start-up does
  }
};

TEST_F(SubpatchPaint, InletAndOutletBoxesDrawTheirSquaresAndNumbers) {
  ASSERT_NE(newobject_sprintf(patcher, "@yolclass inlet @patching_rect 10. 10. 25. 25."), nullptr);
  ASSERT_NE(newobject_sprintf(patcher, "@yolclass outlet @patching_rect 45. 10. 25. 25."), nullptr);
  ASSERT_NE(newobject_sprintf(patcher, "@yolclass inlet @patching_rect 80. 10. 12. 12."), nullptr);
  yoltest::StandinView *v = makeView(true, 100, 45);
  const juce::Image image = v->render();
  EXPECT_TRUE(yoltest::matches_reference(image, "view/subpatch_boxes.png", 8));
  // The inner square's colours: the inlet's brown, the outlet's teal.
  const juce::Colour inlet = pixel(v, image, 16, 28), outlet = pixel(v, image, 51, 28);
  EXPECT_NEAR(inlet.getRed(), 108, 3);
  EXPECT_NEAR(outlet.getBlue(), 127, 3);
}

}  // namespace
