// The drawing object opens the off-screen GL library and GLU on its first GL call and not before.
// This program links no GL library of its own (the other tests of the object do), so what it finds
// loaded was opened by the object, and GLU's own GL calls reach the off-screen context only when the
// object opened the libraries in the right order.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

#include "sketch/sketch.h"
#include "test_atoms.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

#include "sketch/sketch_glapi.h"  // last: GL by its usual names

namespace {

using yoltest::L;

bool loaded(const char *library) {
  void *h = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

void send(t_object *x, const char *msg, std::vector<t_atom> args = {}) {
  object_method_typed(x, gensym(msg), static_cast<t_atom_long>(args.size()), args.data(), nullptr);
}

TEST(SketchGlapi, TheLibrariesOpenAtTheFirstDrawingAndGluDrawsIntoItsContext) {
  sketch_initclass();  // the class is set up, as at the program's start-up, without GL
  EXPECT_FALSE(loaded(YOL_SKETCH_OSMESA_LIBRARY));
  EXPECT_FALSE(loaded(YOL_SKETCH_GLU_LIBRARY));

  std::vector<t_atom> size{L(16), L(16)};
  auto *x = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("sketch"), 2, size.data()));
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(loaded(YOL_SKETCH_OSMESA_LIBRARY));
  EXPECT_TRUE(loaded(YOL_SKETCH_GLU_LIBRARY));
  EXPECT_TRUE(sketch_glapi_load());

  // gluLookAt multiplies the current matrix through GL: the eye at z 5 moves the scene by -5.
  send(x, "glmatrixmode", {yoltest::S("modelview")});
  send(x, "glloadidentity");
  send(x, "glulookat", {L(0), L(0), L(5), L(0), L(0), L(0), L(0), L(1), L(0)});
  GLdouble m[16] = {};
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  EXPECT_DOUBLE_EQ(m[0], 1.0);
  EXPECT_DOUBLE_EQ(m[14], -5.0);
  object_free(x);
}

}  // namespace
