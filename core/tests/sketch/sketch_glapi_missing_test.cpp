// The drawing object when the off-screen GL library cannot be opened (names of libraries that do
// not exist are given before the first call; this program links no GL library). The first call
// posts why, once; a sketch is still made, without a context, saying so; its drawing messages and
// every GL call then do nothing and answer 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console_capture.h"
#include "sketch/sketch.h"
#include "test_atoms.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

#include "sketch/sketch_glapi.h"  // last: GL by its usual names

namespace {

using yoltest::L;

TEST(SketchGlapiMissing, TheFirstCallPostsWhyOnceAndTheSketchHasNoContext) {
  sketch_glapi_setlibraries("libyol-no-such-gl.so.0", "libyol-no-such-glu.so.0");
  sketch_initclass();
  yoltest::ConsoleCapture console;
  std::vector<t_atom> size{L(16), L(16)};
  auto *x = static_cast<t_sketch *>(object_new_typed(CLASS_NOBOX, gensym("sketch"), 2, size.data()));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->context, nullptr);
  std::vector<t_atom> rgba{L(1), L(0), L(0), L(1)};
  object_method_typed(x, gensym("glclearcolor"), 4, rgba.data(), nullptr);
  object_method_typed(x, gensym("glclear"), 0, nullptr, nullptr);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(0));
  GLint viewport[4] = {7, 7, 7, 7};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 7);  // nothing was written
  GLdouble wx = 1, wy = 1, wz = 1;
  EXPECT_EQ(gluProject(0, 0, 0, nullptr, nullptr, nullptr, &wx, &wy, &wz), GL_FALSE);
  EXPECT_FALSE(sketch_glapi_load());
  const auto errors = console.texts(POST_KIND_ERROR);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].rfind("sketch: the off-screen GL library cannot be opened: ", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("libyol-no-such-gl"), std::string::npos) << errors[0];
  int opened = 0;
  for (const std::string &e : errors) opened += e.find("cannot be opened") != std::string::npos;
  EXPECT_EQ(opened, 1);
  EXPECT_NE(std::find(errors.begin(), errors.end(), "sketch: could not create context"), errors.end());
  object_free(x);
}

}  // namespace
