// The navigation palette over a stand-in target view, without a display: the miniature's size at
// first and after resizing, the palette patcher and its boxes, the zoom rectangle setting what
// the target shows, updating without scrolling, and the holder options and limits.
#include <gtest/gtest.h>

#include <cstddef>

#include "patcher_fixture.h"
#include "windows/navigator_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/jgraphics.h"
#include "yol/jobjectpalette.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcherlib_ui.h"

namespace {

// A target view of a patcher of the given image size: it answers "getzoomedimage", has the
// attributes the navigator reads and keeps the "visiblecanvasrect" it is given.
struct t_view {
  // The object header comes first, so the address of a t_view is also the address of its t_object,
  // and `&v->ob` names the whole view.
  t_object ob;
  double zoomfactor;
  // x, y, width and height of the area that fractions of the zoom rectangle are measured against.
  double viewspan[4];
  // Filled with -1 by view(), so a test can tell "never set" from a rectangle the navigator wrote.
  double visible[4];
  long width, height;
};
// Registered once per process; later set-ups of the suite find it set and return early.
t_class *s_view = nullptr;

// Ignores the rectangle and gives a surface of the view's size times the zoom, fractions cut off:
// 800 x 400 at 0.3 is 240 x 120.
void *view_image(t_view *x, t_rect *, double zoom) {
  return jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, static_cast<t_atom_long>(x->width * zoom),
                                        static_cast<t_atom_long>(x->height * zoom));
}

class NavigatorTest : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    PatcherFixture::SetUpTestSuite();
    if (s_view) return;
    s_view = class_new("navtarget", nullptr, nullptr, sizeof(t_view), nullptr, 0);
    // A_CANT passes the arguments as raw C values, not atoms, so the caller must match
    // view_image's signature exactly.
    class_addmethod(s_view, yol_method(view_image), "getzoomedimage", A_CANT, 0);
    class_addattr(s_view, attr_offset_new("zoomfactor", gensym("float64"), 0, nullptr, nullptr,
                                          offsetof(t_view, zoomfactor)));
    class_addattr(s_view, attr_offset_array_new("viewspan", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                                offsetof(t_view, viewspan)));
    // With no accessors given, setting this attribute writes straight into `visible`, which is
    // where the tests read the navigator's result.
    class_addattr(s_view, attr_offset_array_new("visiblecanvasrect", gensym("float64"), 4, 0, nullptr,
                                                nullptr, 0, offsetof(t_view, visible)));
    class_register(CLASS_NOBOX, s_view);
  }
  // The preferred size outlives a navigator, so without this reset a test that resizes would
  // change the sizes the next test sees.
  void SetUp() override { navigator::reset_preferred_size(); }
  // Palettes are freed before the views they were started on, so none is left with a freed target.
  void TearDown() override {
    for (t_object *p : palettes_) object_free(p);
    for (t_view *v : views_) object_free(v);
  }

  t_view *view(long w, long h, double zoom = 1.0) {
    auto *v = static_cast<t_view *>(object_alloc(s_view));
    v->zoomfactor = zoom;
    v->width = w;
    v->height = h;
    // The origin is deliberately not 0, 0: a navigator that forgot to add it would give 400
    // instead of 380 for the right half of an 800 wide span.
    const double span[4] = {-20, 10, static_cast<double>(w), static_cast<double>(h)};
    std::copy(span, span + 4, v->viewspan);
    for (double &d : v->visible) d = -1;
    views_.push_back(v);
    return v;
  }
  // Returns the palette, which TearDown frees; the palette's patcher is handed out only when asked
  // for.
  t_object *navigator_for(t_view *v, t_object **patcher = nullptr) {
    t_object *palette = nullptr;
    t_object *p = navigatepalette_startup(&palette, &v->ob);
    EXPECT_NE(p, nullptr);
    EXPECT_NE(palette, nullptr);
    if (patcher) *patcher = p;
    palettes_.push_back(palette);
    return palette;
  }
  static t_rect rect_of(t_object *box) {
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    return r;
  }
  // Sends the new size the way a holder does: three object slots, null here, then width and height
  // as the fourth and fifth atoms.
  static void resize(t_object *palette, double w, double h) {
    t_atom av[5];
    atom_setobj(av, nullptr);
    atom_setobj(av + 1, nullptr);
    atom_setobj(av + 2, nullptr);
    atom_setfloat(av + 3, w);
    atom_setfloat(av + 4, h);
    t_atom rv;
    object_method_typed(palette, gensym("resizeaction"), 5, av, &rv);
  }

  std::vector<t_view *> views_;
  std::vector<t_object *> palettes_;
};

// The image is 2:1, so its miniature is 240 x 120; a margin of 15 on each side makes the patcher
// 270 x 150.
TEST_F(NavigatorTest, FirstNavigatorOfAWidePatcher) {
  t_object *patcher = nullptr;
  t_object *nav = navigator_for(view(800, 400), &patcher);
  t_rect r{};
  jpatcher_get_defrect(patcher, &r);
  EXPECT_DOUBLE_EQ(r.width, 270);
  EXPECT_DOUBLE_EQ(r.height, 150);
  EXPECT_EQ(jpatcher_get_title(patcher), gensym("navigator"));
  t_jrgba bg;
  jpatcher_get_bgcolor(patcher, &bg);
  EXPECT_FLOAT_EQ(static_cast<float>(bg.alpha), 0.4f);
  const t_rect pic = rect_of(navigator::picture_box(nav));
  EXPECT_DOUBLE_EQ(pic.x, 15);
  EXPECT_DOUBLE_EQ(pic.width, 240);
  EXPECT_DOUBLE_EQ(pic.height, 120);
  EXPECT_DOUBLE_EQ(rect_of(navigator::zoomer_box(nav)).width, 240);
  EXPECT_EQ(object_classname(jbox_get_object(navigator::zoomer_box(nav))), gensym("zoomer"));
}

TEST_F(NavigatorTest, ResizingSetsTheSizeLaterNavigatorsOpenAt) {
  t_object *wide = navigator_for(view(800, 400));
  // Less the margins of 30, this leaves 300 x 170: the 2:1 image is bound by the width (300 x
  // 150), the 1:2 image below by the height (85 x 170).
  resize(wide, 330, 200);
  EXPECT_DOUBLE_EQ(rect_of(navigator::picture_box(wide)).width, 300);
  EXPECT_DOUBLE_EQ(rect_of(navigator::picture_box(wide)).height, 150);
  t_object *tall = navigator_for(view(300, 600));
  const t_rect r = rect_of(navigator::picture_box(tall));
  EXPECT_DOUBLE_EQ(r.height, 170);
  EXPECT_DOUBLE_EQ(r.width, 85);
  // A zoomed-in target still gives its miniature at most at its own size.
  t_object *zoomed = navigator_for(view(800, 400, 2.0));
  EXPECT_DOUBLE_EQ(rect_of(navigator::picture_box(zoomed)).width, 300);
}

TEST_F(NavigatorTest, DraggingTheRectangleToTheRightHalfShowsTheRightHalfOfTheSpan) {
  t_view *v = view(800, 400);
  t_object *nav = navigator_for(v);
  // Fractions of the span as x, y, width, height: x is -20 + 0.5 * 800 = 380 and the width 0.5 *
  // 800 = 400.
  const double half[4] = {0.5, 0, 0.5, 1};
  object_attr_setdouble_array(jbox_get_object(navigator::zoomer_box(nav)), gensym("zoombox"), 4, half);
  EXPECT_DOUBLE_EQ(v->visible[0], -20 + 400);
  EXPECT_DOUBLE_EQ(v->visible[1], 10);
  EXPECT_DOUBLE_EQ(v->visible[2], 400);
  EXPECT_DOUBLE_EQ(v->visible[3], 200);  // the height follows the width
}

TEST_F(NavigatorTest, UpdatingRefitsWithoutScrollingTheTarget) {
  t_view *v = view(800, 400);
  t_object *nav = navigator_for(v);
  // The target becomes square after the navigator was made, so in the 240 x 120 space the height
  // now binds and the miniature narrows to 120 x 120.
  v->width = 400;
  v->height = 400;
  navigatepalette_update(nav, nullptr, &v->ob);
  EXPECT_DOUBLE_EQ(rect_of(navigator::picture_box(nav)).width, 120);
  // Still the -1 from view(): the refit wrote nothing to the target's visible rectangle.
  EXPECT_DOUBLE_EQ(v->visible[0], -1);
  EXPECT_DOUBLE_EQ(v->visible[2], -1);
}

TEST_F(NavigatorTest, AnswersTheHolder) {
  t_object *nav = navigator_for(view(800, 400));
  t_atom_long options = 0;
  object_method(nav, gensym("holderoptions"), &options);
  EXPECT_EQ(options, 5);
  double limits[4] = {-1, 0, 0, 0};
  object_method(nav, gensym("resizelimits"), limits);
  EXPECT_EQ(limits[0], 50);
  EXPECT_EQ(limits[1], 50);
  EXPECT_EQ(limits[2], 5000);
  EXPECT_EQ(limits[3], 5000);
  // Presses go to the boxes; keys and captions get no answer, which the holder reads as 0.
  struct Case {
    const char *handler;
    t_atom_long value;
  };
  for (const Case &c :
       {Case{"clickaction", -1}, Case{"doubleclickaction", -1}, Case{"keyaction", 0}, Case{"caption", 0}}) {
    SCOPED_TRACE(c.handler);
    t_atom av[4], rv;
    for (int i = 0; i < 3; ++i) atom_setobj(av + i, nullptr);
    atom_setlong(av + 3, 27);
    // Cleared on each round, so a handler that leaves no answer reads as 0 and not as the previous
    // handler's -1.
    atom_setlong(&rv, 0);
    object_method_typed(nav, gensym(c.handler), 4, av, &rv);
    EXPECT_EQ(atom_getlong(&rv), c.value);
  }
  t_atom av[3], rv;
  for (t_atom &a : av) atom_setobj(&a, nullptr);
  object_method_typed(nav, gensym("trackaction"), 3, av, &rv);
  EXPECT_EQ(atom_getsym(&rv), gensym("__track__"));
}

}  // namespace
