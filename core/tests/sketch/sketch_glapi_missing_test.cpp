// The drawing object's GL table when the off-screen GL library cannot be opened: this program is
// built with the table's own source and names of libraries that do not exist. The first call posts
// why, once; from then on every call does nothing and answers 0, and no context can be made.
#include <gtest/gtest.h>

#include <string>

#include "console_capture.h"
#include "yol/ext_post.h"

#include "sketch/sketch_glapi.h"  // last: GL by its usual names

namespace {

TEST(SketchGlapiMissing, TheFirstCallPostsWhyOnceAndEveryCallThenDoesNothing) {
  yoltest::ConsoleCapture console;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(0));  // the first call: the open fails
  const int attribs[] = {OSMESA_FORMAT, OSMESA_ARGB, 0};
  EXPECT_EQ(OSMesaCreateContextAttribs(attribs, nullptr), nullptr);
  glBegin(GL_LINES);
  glVertex3f(1, 2, 3);
  glEnd();
  GLint viewport[4] = {7, 7, 7, 7};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 7);  // nothing was written
  GLdouble x = 1, y = 1, z = 1;
  EXPECT_EQ(gluProject(0, 0, 0, nullptr, nullptr, nullptr, &x, &y, &z), GL_FALSE);
  EXPECT_FALSE(sketch_glapi_load());
  const auto errors = console.texts(POST_KIND_ERROR);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("sketch: the off-screen GL library cannot be opened: ", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("libyol-no-such-gl"), std::string::npos) << errors[0];
}

}  // namespace
