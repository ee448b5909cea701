// A box whose class is missing, painted in a view: its grey frame, the hatching in the patcher's
// placeholder colour and the missing class's name fitted into it, against the reference image; a
// box too small for the name at the smallest size shows the frame and the hatching alone.
#include "box_fixture.h"
#include "reference_image.h"
#include "yol/ext_dictionary.h"
#include "yol/jobjectbox.h"
#include "yol/jplaceholder_paint.h"

namespace {

class PlaceholderPaint : public boxtest::BoxFixture {
 protected:
  void SetUp() override {
    BoxFixture::SetUp();
    juibogus_setpainter(juibogus_paintinview);  // as the program's start-up does
  }
};

TEST_F(PlaceholderPaint, AMissingClassShowsItsNameOverTheHatching) {
  t_object *wide = newobject_sprintf(patcher, "@yolclass nosuchdial @patching_rect 10. 10. 120. 30.");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(jbox_get_yolclass(wide), gensym("juibogus"));
  ASSERT_NE(newobject_sprintf(patcher, "@yolclass nosuchdial @patching_rect 140. 10. 20. 12."), nullptr);
  yoltest::StandinView *v = makeView(true, 170, 50);
  const juce::Image image = v->render();
  EXPECT_TRUE(yoltest::matches_reference(image, "view/placeholder_boxes.png", 8));
}

}  // namespace
