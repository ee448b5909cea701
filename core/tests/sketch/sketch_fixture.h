// What the drawing object's tests share: the class set up once, sketches made by name and freed at
// the end of each test, messages sent as atoms, answers read back, and GL state of the current
// context.
#ifndef YOL_TESTS_SKETCH_FIXTURE_H
#define YOL_TESTS_SKETCH_FIXTURE_H

#include <GL/gl.h>
#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "sketch/sketch.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace yoltest {

class SketchTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { sketch_initclass(); }

  void TearDown() override {
    for (t_object *o : made_) object_free(o);
    made_.clear();
  }

  // A sketch made by name with these arguments; freed after the test.
  t_sketch *make(std::initializer_list<t_atom> args = {}) {
    std::vector<t_atom> a(args);
    auto *x = static_cast<t_sketch *>(
        object_new_typed(CLASS_NOBOX, gensym("sketch"), static_cast<t_atom_long>(a.size()), a.data()));
    if (x) made_.push_back(&x->ob);
    return x;
  }
  // An undoubled sketch of the given size.
  t_sketch *make_plain(t_atom_long w, t_atom_long h) {
    t_sketch *x = make({L(w), L(h)});
    set_attr(x, "fsaa", {L(0)});
    return x;
  }
  void keep(t_object *o) { made_.push_back(o); }
  // Frees a sketch before the end of the test.
  void destroy(t_sketch *x) {
    std::erase(made_, &x->ob);
    object_free(x);
  }

  static void send(t_sketch *x, const char *msg, std::initializer_list<t_atom> args = {}) {
    std::vector<t_atom> a(args);
    object_method_typed(x, gensym(msg), static_cast<t_atom_long>(a.size()), a.data(), nullptr);
  }
  static void set_attr(t_sketch *x, const char *name, std::initializer_list<t_atom> args) {
    std::vector<t_atom> a(args);
    object_attr_setvalueof(&x->ob, gensym(name), static_cast<t_atom_long>(a.size()), a.data());
  }
  static t_atom_long get_long_attr(t_sketch *x, const char *name) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(&x->ob, gensym(name), &ac, &av);
    const t_atom_long v = ac > 0 ? atom_getlong(av) : -99;
    if (av) sysmem_freeptr(av);
    return v;
  }
  // The floats of a message's answer (an atom array, or one float).
  static std::vector<float> ask(t_sketch *x, const char *msg, std::initializer_list<t_atom> args = {},
                                t_atom_long *result = nullptr) {
    std::vector<t_atom> a(args);
    t_atom rv;
    atom_setlong(&rv, 0);
    const t_yol_err r =
        object_method_typed(x, gensym(msg), static_cast<t_atom_long>(a.size()), a.data(), &rv);
    if (result) *result = r;
    std::vector<float> out;
    if (atom_gettype(&rv) == A_FLOAT) {
      out.push_back(static_cast<float>(atom_getfloat(&rv)));
    } else if (atom_gettype(&rv) == A_OBJ) {
      auto *arr = static_cast<t_atomarray *>(atom_getobj(&rv));
      t_atom_long n = 0;
      t_atom *atoms = nullptr;
      atomarray_getatoms(arr, &n, &atoms);
      for (t_atom_long i = 0; i < n; ++i) out.push_back(static_cast<float>(atom_getfloat(atoms + i)));
      object_free(arr);
    }
    return out;
  }

  // GL state of the current context.
  static std::vector<float> gl_floats(GLenum pname, int n) {
    std::vector<float> v(16, 0.f);
    glGetFloatv(pname, v.data());
    v.resize(static_cast<size_t>(n));
    return v;
  }
  static std::vector<int> gl_ints(GLenum pname, int n) {
    std::vector<GLint> v(16, 0);
    glGetIntegerv(pname, v.data());
    return std::vector<int>(v.begin(), v.begin() + n);
  }
  static GLenum gl_int(GLenum pname) { return static_cast<GLenum>(gl_ints(pname, 1)[0]); }
  static void clear_gl_errors() {
    while (glGetError() != GL_NO_ERROR) {
    }
  }

  // The offscreen as an opaque image, halved (the mean of each 2 x 2 block) when it is doubled.
  static juce::Image offscreen_image(t_sketch_native_image *im, bool halve) {
    const int k = halve ? 2 : 1;
    juce::Image out(juce::Image::ARGB, static_cast<int>(im->width / k), static_cast<int>(im->height / k),
                    true);
    for (int py = 0; py < out.getHeight(); ++py)
      for (int px = 0; px < out.getWidth(); ++px) {
        int c[3] = {0, 0, 0};
        for (int b = 0; b < k * k; ++b) {
          const std::vector<int> p = pixel(im, k * px + (b % k), k * py + (b / k));
          for (int j = 0; j < 3; ++j) c[j] += p[static_cast<size_t>(j)];
        }
        auto mean = [&](int j) { return static_cast<juce::uint8>(c[j] / (k * k)); };
        out.setPixelAt(px, py, juce::Colour(mean(0), mean(1), mean(2), static_cast<juce::uint8>(255)));
      }
    return out;
  }
  // One pixel of an offscreen as bytes r, g, b, a.
  static std::vector<int> pixel(t_sketch_native_image *im, t_atom_long x, t_atom_long y) {
    unsigned char c[4] = {0, 0, 0, 0};
    sketch_native_image_getpixelchar(im, x, y, c);
    return {c[0], c[1], c[2], c[3]};
  }

 private:
  std::vector<t_object *> made_;
};

// A 32 × 32 undoubled sketch whose geometry goes to the test's recorder of immediate-mode calls.
template <const t_sketch_glcalls *Recorder>
class RecordingSketchTest : public SketchTest {
 protected:
  void SetUp() override {
    sketch_setglcalls(Recorder);
    x_ = make_plain(32, 32);
  }
  void TearDown() override {
    sketch_setglcalls(nullptr);
    SketchTest::TearDown();
  }

  t_sketch *x_ = nullptr;
};

// Floats equal within a tolerance, element by element.
inline void expect_near(const std::vector<float> &actual, const std::vector<float> &expected,
                        float tol = 1e-4f) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tol) << "element " << i;
}

// Bytes equal within one step (pixel values read back from GL).
inline void expect_pixel(const std::vector<int> &actual, const std::vector<int> &expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1) << "channel " << i;
}

}  // namespace yoltest

#endif
