// The box layer functions through the API framework, as user-interface plug-ins reach them: each of
// the five is bound to the real function.
#include "bundle_internal.h"
#include "graphics/api_fixture.h"
#include "view/box_fixture.h"
#include "yol/jbox_layers.h"

namespace {

using graphicstest::api;

class BoxLayersApi : public boxtest::BoxFixture {};

TEST_F(BoxLayersApi, TheFiveFunctionsAreBoundToTheLayers) {
  bundle_setmainpath(YOL_TEST_APP_BUNDLE);
  machoglue_init();
  ASSERT_NE(machoglue_framework(), nullptr);
  t_object *b = testbox(50, 40, 60, 30);
  yoltest::StandinView *v = makeView();
  t_symbol *name = gensym("dial");

  auto start = api<t_jgraphics *(*)(t_object *, t_object *, t_symbol *, double, double)>("jbox_start_layer");
  auto end = api<t_yol_err (*)(t_object *, t_object *, t_symbol *)>("jbox_end_layer");
  auto paint = api<t_yol_err (*)(t_object *, t_object *, t_symbol *, double, double)>("jbox_paint_layer");
  auto invalidate = api<t_yol_err (*)(t_object *, t_object *, t_symbol *)>("jbox_invalidate_layer");
  auto remove = api<t_yol_err (*)(t_object *, t_object *, t_symbol *)>("jbox_remove_layer");
  EXPECT_NE(start(b, &v->ob, name, 0, 0), nullptr);
  EXPECT_EQ(start(b, &v->ob, name, 0, 0), nullptr);  // still valid
  EXPECT_EQ(end(b, &v->ob, name), 0);
  EXPECT_EQ(paint(b, &v->ob, name, 0, 0), -1);  // no paint in progress
  EXPECT_EQ(invalidate(b, nullptr, name), 0);
  EXPECT_EQ(remove(b, &v->ob, name), 0);
  EXPECT_EQ(remove(b, &v->ob, name), -1);
  EXPECT_EQ(console.count(), 0u);  // no "not implemented"
  bundle_setmainpath(nullptr);
}

}  // namespace
