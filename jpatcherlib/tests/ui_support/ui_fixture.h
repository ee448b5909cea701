// What the tests of the drawing utilities and the drawing objects share: the model's classes and
// the user-interface classes installed, a patcher to put boxes in, and the console captured.
#ifndef YOL_JPATCHER_TESTS_UI_SUPPORT_UI_FIXTURE_H
#define YOL_JPATCHER_TESTS_UI_SUPPORT_UI_FIXTURE_H

#include "patcher_fixture.h"
#include "ui_support/view_standin.h"
#include "yol/ext_dictionary.h"
#include "yol/jbox.h"
#include "yol/jgraphics_tester.h"
#include "yol/jpatcher.h"
#include "yol/jpatcherlib_ui.h"

namespace uitest {

class UiFixture : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    PatcherFixture::SetUpTestSuite();
  }
  void SetUp() override {
    t_dictionary *d = dictionary_new();
    t_atom a;
    atom_setobj(&a, d);
    patcher_ = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
    object_free(d);
    ASSERT_NE(patcher_, nullptr);
  }
  void TearDown() override {
    if (patcher_) object_free(patcher_);  // with its boxes and views
    patcher_ = nullptr;
  }
  // A demonstration box with that patching rectangle.
  t_object *tester_box(double x, double y, double w = 128, double h = 128) {
    return newobject_sprintf(patcher_, "@yolclass jgraphics_tester @patching_rect %g %g %g %g", x, y, w, h);
  }
  // A stand-in view shown in the patcher (freed with it).
  t_standinview *view(double sx = 0, double sy = 0) {
    t_standinview *v = standin_view(sx, sy);
    jpatcher_linkview(reinterpret_cast<t_jpatcher *>(patcher_), as_object(v));
    return v;
  }

  t_object *patcher_ = nullptr;
};

}  // namespace uitest

#endif
