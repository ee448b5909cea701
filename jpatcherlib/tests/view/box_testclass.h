// A small user-interface box class for the box component's tests and benchmarks ("boxtestbox": one
// inlet, one outlet) whose creation flags, drawing parameters and "paint" a test sets.
#ifndef YOL_JPATCHER_TESTS_VIEW_BOX_TESTCLASS_H
#define YOL_JPATCHER_TESTS_VIEW_BOX_TESTCLASS_H

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"

#include "box_at.h"
#include "test_box.h"

namespace boxtest {

struct TestBox {
  t_jbox b;
  void *out;
};

// What the next box made gets, and what every box answers.
struct Settings {
  t_atom_long flags = 0;                // creation flags of the next box
  std::optional<t_jrgba> border, fill;  // drawing parameters replaced when set
  std::optional<float> thickness;
  // The "paint" method (box, view) while set; the class has none otherwise.
  std::function<void(t_object *, t_object *)> paint;
};
inline Settings &settings() {
  static Settings s;
  return s;
}

inline void *testbox_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_class *c = class_findbyname(gensym("box"), s);
  auto *x = yoltest::test_box_new<TestBox>(c, settings().flags | JBOX_DRAWFIRSTIN, argc, argv);
  if (!x) return nullptr;
  x->out = outlet_new(x, nullptr);
  jbox_ready(&x->b);
  return x;
}
inline void testbox_free(TestBox *x) { jbox_free(&x->b); }
inline t_yol_err testbox_getdrawparams(TestBox *, t_object *, t_jboxdrawparams *p) {
  const Settings &s = settings();
  if (s.border) p->d_bordercolor = *s.border;
  if (s.fill) p->d_boxfillcolor = *s.fill;
  if (s.thickness) p->d_borderthickness = *s.thickness;
  return 0;
}
inline void testbox_paint(TestBox *x, t_object *view) {
  if (settings().paint) settings().paint(reinterpret_cast<t_object *>(x), view);
}

// Two classes: "boxtestbox" without a "paint" method (it draws nothing of its own) and
// "boxtestpaint" with one that calls settings().paint.
inline void testbox_register() {
  if (class_findbyname(gensym("box"), gensym("boxtestbox"))) return;
  for (const char *name : {"boxtestbox", "boxtestpaint"}) {
    t_class *c = class_new(name, yol_method(testbox_new), yol_method(testbox_free), sizeof(TestBox), nullptr,
                           A_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, yol_method(testbox_getdrawparams), "getdrawparams", A_CANT, 0);
    if (name[7] == 'p') class_addmethod(c, yol_method(testbox_paint), "paint", A_CANT, 0);
    class_register(gensym("box"), c);
  }
}

inline t_jrgba rgba(juce::Colour c) {
  return {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
}
// Colours equal within the rounding of antialiasing and blending.
inline bool close(juce::Colour a, juce::Colour b, int tolerance = 3) {
  return std::abs(a.getRed() - b.getRed()) <= tolerance &&
         std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
         std::abs(a.getBlue() - b.getBlue()) <= tolerance &&
         std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

// A box of the test class in the patcher at (x, y, w, h), with the creation flags of settings() (an
// inlet is always shown), of the class with a "paint" method when settings().paint is set.
inline t_object *testbox(t_object *patcher, double x, double y, double w = 60, double h = 30) {
  return viewtest::box_at(patcher, settings().paint ? "boxtestpaint" : "boxtestbox", x, y, w, h);
}

}  // namespace boxtest

#endif
