// The drawing object: start-up, construction and rebuild, supersampling, the default set-ups,
// pixel access and how pixels the program writes live beside GL's drawing, coordinate mapping,
// texture binding, contexts and the errors posted.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/obex_internal.h"
#include "sketch_fixture.h"
#include "yol/ext_post.h"

namespace {

using yoltest::expect_near;
using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;

// A stand-in for the sketch's image class: it answers "getnative" with the image it holds.
struct t_image_standin {
  t_object ob;
  void *obex;
  // Borrowed, never freed here: the class has no free method, the tests free the images they make,
  // and one test points this at a struct on its own stack.
  t_sketch_native_image *im;
};
t_sketch_native_image *standin_getnative(t_image_standin *x) { return x->im; }
// The class is made but not registered, so it cannot be found by name; image_object makes its
// instances straight from the returned pointer. The obex offset has to match the struct, or the
// kernel would keep its object data in the wrong place.
t_class *standin_class(const char *name) {
  t_class *c = class_new(name, nullptr, nullptr, sizeof(t_image_standin), nullptr, 0);
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_image_standin, obex)));
  // A_CANT marks an untyped method: it is called with C arguments and its pointer result comes
  // back as it is, without passing through atoms.
  class_addmethod(c, yol_method(standin_getnative), "getnative", A_CANT, 0);
  return c;
}

class SketchObject : public yoltest::SketchTest {
 protected:
  // Both classes are made once, at the first call, and shared by all later ones, whichever name is
  // asked for. Any name but "sketch_image" gives an object of the other class, which answers
  // "getnative" just as well, so a sketch that refuses it must have looked at the class.
  t_image_standin *image_object(t_sketch_native_image *im, const char *classname = "sketch_image") {
    static t_class *images = standin_class("sketch_image");
    static t_class *others = standin_class("not_an_image");
    auto *o = static_cast<t_image_standin *>(
        object_alloc(std::strcmp(classname, "sketch_image") ? others : images));
    o->im = im;
    keep(&o->ob);
    return o;
  }
};

// A plain TEST, without the fixture, because the first check holds only while nothing in the
// process has set the class up yet. It therefore has to run before the tests that make sketches.
TEST(SketchStartUp, TheKernelStepRunsTheInstalledSetUp) {
  // The kernel started without the drawing library's step: no class yet.
  EXPECT_EQ(class_findbyname(CLASS_NOBOX, gensym("sketch")), nullptr);
  // Without sketch_install the kernel's step has nothing to run, so it must pass quietly and leave
  // the name unknown.
  sketch_init();
  EXPECT_EQ(class_findbyname(CLASS_NOBOX, gensym("sketch")), nullptr);
  sketch_install();
  sketch_init();
  t_class *c = class_findbyname(CLASS_NOBOX, gensym("sketch"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c, sketch_class());
  EXPECT_NE(sketch_sys_initialised(), 0);
  sketch_init();  // once only
  EXPECT_EQ(class_findbyname(CLASS_NOBOX, gensym("sketch")), c);
}

TEST_F(SketchObject, SizesAreClampedAndDoubledInTheOffscreen) {
  struct Case {
    std::vector<t_atom> args;
    t_atom_long w, h;
  };
  // A missing argument keeps its default of 32, so {100} gives 100 x 32. Each side is held to
  // 8..2048 on its own: 4 becomes 8 and 5000 becomes 2048. Floats are accepted too.
  const Case cases[] = {
      {{}, 32, 32}, {{L(4), L(5000)}, 8, 2048}, {{L(100)}, 100, 32}, {{F(7.9), L(9)}, 8, 9}};
  for (const Case &c : cases) {
    auto *x = static_cast<t_sketch *>(object_new_typed(CLASS_NOBOX, gensym("sketch"),
                                                       static_cast<t_atom_long>(c.args.size()),
                                                       const_cast<t_atom *>(c.args.data())));
    ASSERT_NE(x, nullptr);
    // This object is made directly and not through make(), so it has to be handed to the fixture
    // by hand.
    keep(&x->ob);
    EXPECT_EQ(x->width, c.w);
    EXPECT_EQ(x->height, c.h);
    ASSERT_NE(x->offscreen, nullptr);
    // Supersampling is on by default and gives each object pixel a 2 x 2 block, so 100 x 32 needs
    // an offscreen of 200 x 64.
    EXPECT_EQ(x->offscreen->width, 2 * c.w);
    EXPECT_EQ(x->offscreen->height, 2 * c.h);
    EXPECT_NE(x->context, nullptr);
  }
}

TEST_F(SketchObject, SizeSetterClampsAndRebuilds) {
  t_sketch *x = make();
  struct Case {
    std::vector<t_atom> args;
    t_atom_long w, h;
  };
  // One value sets both sides here, so {12} gives 12 x 12, while the constructor would leave the
  // height at 32. The cases run in turn on the same sketch, and the last one leaves the 12 x 12
  // that the getter is asked for below.
  const Case cases[] = {
      {{L(0)}, 8, 8}, {{L(-5), L(3000)}, 8, 2048}, {{L(100), L(50)}, 100, 50}, {{L(12)}, 12, 12}};
  for (const Case &c : cases) {
    object_attr_setvalueof(&x->ob, gensym("size"), static_cast<t_atom_long>(c.args.size()),
                           const_cast<t_atom *>(c.args.data()));
    EXPECT_EQ(x->width, c.w);
    EXPECT_EQ(x->height, c.h);
    ASSERT_NE(x->offscreen, nullptr);
    EXPECT_EQ(x->offscreen->width, 2 * c.w);
    EXPECT_EQ(x->offscreen->height, 2 * c.h);
  }
  // The buffer's address stands for the build: if an empty list caused a rebuild, the pointer
  // would be expected to change.
  t_sketch_native_image *before = x->offscreen;
  object_attr_setvalueof(&x->ob, gensym("size"), 0, nullptr);  // nothing happens
  EXPECT_EQ(x->offscreen, before);
  // A zero count and a null pointer ask the getter to allocate the atoms itself, so the caller
  // must release them with sysmem_freeptr.
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(&x->ob, gensym("size"), &ac, &av);
  ASSERT_EQ(ac, 2);
  EXPECT_EQ(atom_getlong(av), 12);
  EXPECT_EQ(atom_getlong(av + 1), 12);
  sysmem_freeptr(av);
}

TEST_F(SketchObject, SupersamplingSwitches) {
  t_sketch *x = make();
  EXPECT_EQ(get_long_attr(x, "fsaa"), 1);
  set_attr(x, "fsaa", {L(0)});
  EXPECT_EQ(get_long_attr(x, "fsaa"), 0);
  EXPECT_EQ(x->offscreen->width, 32);
  // GL queries answer for whichever context is current, so the sketch's own must be made current
  // before its point size and line width are read.
  send(x, "setcontext");
  EXPECT_FLOAT_EQ(gl_floats(GL_POINT_SIZE, 1)[0], 1.f);
  EXPECT_FLOAT_EQ(gl_floats(GL_LINE_WIDTH, 1)[0], 1.f);

  // The owner's switch wins over the attribute; the same value again changes nothing.
  t_sketch *y = make();
  // The switch is an untyped method, so its value travels as a pointer-sized argument and not as
  // an atom.
  object_method(y, gensym("nofsaa"), reinterpret_cast<void *>(1));
  EXPECT_EQ(get_long_attr(y, "fsaa"), 0);
  EXPECT_EQ(y->offscreen->width, 32);
  // Neither repeating the switch nor setting the attribute beneath it alters the effective value,
  // so this buffer must survive both calls.
  t_sketch_native_image *built = y->offscreen;
  object_method(y, gensym("nofsaa"), reinterpret_cast<void *>(1));
  set_attr(y, "fsaa", {L(1)});
  EXPECT_EQ(y->offscreen, built);
  // The field keeps what the attribute was set to, while the getter answers the effective value: 1
  // stored, 0 in force. Once the switch is released, the stored 1 takes effect again and the width
  // goes back from 32 to 64.
  EXPECT_EQ(y->fsaa, 1);
  EXPECT_EQ(get_long_attr(y, "fsaa"), 0);
  object_method(y, gensym("nofsaa"), reinterpret_cast<void *>(0));
  EXPECT_EQ(get_long_attr(y, "fsaa"), 1);
  EXPECT_EQ(y->offscreen->width, 64);
}

// The three default set-ups, read back from GL, on a 64 x 32 sketch (aspect 2).
TEST_F(SketchObject, DefaultSetUps) {
  struct Case {
    const char *msg;
    t_atom_long mode;
    bool doubled;
  };
  // The cotangent of half of a 53 degree field of view, about 2.006, which is the vertical scale
  // of a perspective matrix.
  const double f = 1. / std::tan(26.5 * M_PI / 180.);
  for (const Case &c : {Case{"default2d", 0, true}, Case{"default3d", 1, true}, Case{"ortho3d", 2, false},
                        Case{"default2d", 0, false}}) {
    SCOPED_TRACE(c.msg);
    t_sketch *x = c.doubled ? make({L(64), L(32)}) : make_plain(64, 32);
    send(x, "default3d");  // start from another set-up
    // The colour is set before the set-up under test, which must keep it; three components leave
    // alpha at 1.
    send(x, "glcolor", {F(0.25), F(0.5), F(0.75)});
    send(x, c.msg);
    EXPECT_EQ(x->defaultmode, c.mode);
    // The string comes from the current context, which the messages above have made the sketch's.
    // Requiring Mesa's llvmpipe software renderer makes the test fail on any other driver.
    const std::string renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    EXPECT_NE(renderer.find("llvmpipe"), std::string::npos) << renderer;
    const bool threed = c.mode != 0;

    std::vector<float> proj = gl_floats(GL_PROJECTION_MATRIX, 16);
    if (c.mode == 1) {
      // GL matrices are read column by column. The horizontal scale is divided by the aspect of 2.
      // With near 0.1 and far 100, the depth terms are (100 + 0.1) / (0.1 - 100) and 2 * 100 * 0.1
      // / (0.1 - 100).
      expect_near(proj, {static_cast<float>(f / 2), 0, 0, 0, 0, static_cast<float>(f), 0, 0, 0, 0,
                         static_cast<float>(100.1 / -99.9), -1, 0, 0, static_cast<float>(20. / -99.9), 0});
    } else {
      // An orthographic view from -2 to 2 across and -1 to 1 upwards, with near -1 and far 100:
      // the depth scale is -2 / (100 + 1) and the offset -(100 - 1) / (100 + 1).
      expect_near(proj, {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2.f / 101.f, 0, 0, 0, -99.f / 101.f, 1});
    }
    // The last column moves the scene 2 units away from the eye. At that distance the perspective
    // view spans about 2 * tan(26.5 degrees) = 0.997 each way vertically, so it nearly matches the
    // orthographic one.
    expect_near(gl_floats(GL_MODELVIEW_MATRIX, 16), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1});
    expect_near(gl_floats(GL_COLOR_CLEAR_VALUE, 4), {1, 1, 1, 1});
    expect_near(gl_floats(GL_CURRENT_COLOR, 4), {0.25f, 0.5f, 0.75f, 1.f});
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
    EXPECT_EQ(gl_int(GL_BLEND_SRC), static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(gl_int(GL_BLEND_DST), static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    // Points and lines are drawn twice as thick in a doubled offscreen, so that they keep their
    // size in object pixels.
    const float width = c.doubled ? 2.f : 1.f;
    EXPECT_FLOAT_EQ(gl_floats(GL_POINT_SIZE, 1)[0], width);
    EXPECT_FLOAT_EQ(gl_floats(GL_LINE_WIDTH, 1)[0], width);
    // ortho3d counts as 3D here: it shares the projection of default2d but has the depth test,
    // lighting and normalising of default3d.
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), threed ? GL_TRUE : GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), threed ? GL_TRUE : GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_LIGHT0), threed ? GL_TRUE : GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_NORMALIZE), threed ? GL_TRUE : GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_FOG), GL_FALSE);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
    EXPECT_EQ(gl_int(GL_SHADE_MODEL), static_cast<GLenum>(GL_SMOOTH));
    EXPECT_EQ(gl_ints(GL_POLYGON_MODE, 2), (std::vector<int>{GL_FILL, GL_FILL}));
    if (threed) {
      EXPECT_EQ(gl_int(GL_LIGHT_MODEL_TWO_SIDE), static_cast<GLenum>(GL_TRUE));
      std::vector<float> diffuse(4);
      // The back faces must take on the colour set by glcolor too, since two-sided lighting shades
      // them with their own material.
      glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse.data());
      expect_near(diffuse, {0.25f, 0.5f, 0.75f, 1.f});
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  // The attribute chooses the set-up a rebuild runs.
  t_sketch *x = make();
  set_attr(x, "defaultmode", {L(1)});
  EXPECT_EQ(x->defaultmode, 1);
  send(x, "setcontext");
  EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
  // Element 11 is -1 in a perspective matrix and 0 in an orthographic one, so it tells which
  // set-up the rebuild ran.
  EXPECT_NEAR(gl_floats(GL_PROJECTION_MATRIX, 16)[11], -1.f, 1e-6);
}

TEST_F(SketchObject, PixelsReadAndWrittenInObjectCoordinates) {
  for (bool doubled : {true, false}) {
    SCOPED_TRACE(doubled ? "doubled" : "plain");
    t_sketch *x = doubled ? make() : make_plain(32, 32);
    // The white clear reaches the offscreen's memory only when GL finishes, and the pixel checks
    // below read that memory directly.
    send(x, "glfinish");
    expect_near(ask(x, "getpixel", {L(3), L(4)}), {1, 1, 1, 1});
    expect_near(ask(x, "getpixel", {L(99), L(4)}), {0, 0, 0, 1});  // outside: the default
    send(x, "setpixel", {L(3), L(4), F(1), F(0), F(0), F(1)});
    expect_near(ask(x, "getpixel", {L(3), L(4)}), {1, 0, 0, 1});
    const int k = doubled ? 2 : 1;
    // The scan takes in neighbours on every side of the written block. Doubled, it covers columns
    // 5 to 10 and rows 7 to 12, of which only columns 6 to 7 and rows 8 to 9 may be red; plain,
    // only the pixel 3, 4 may be.
    for (int by = 0; by < 2 * k + 2; ++by)
      for (int bx = 0; bx < 2 * k + 2; ++bx) {
        const int px = 3 * k - 1 + bx, py = 4 * k - 1 + by;
        const bool written = px >= 3 * k && px < 4 * k && py >= 4 * k && py < 5 * k;
        EXPECT_EQ(pixel(x->offscreen, px, py),
                  written ? (std::vector<int>{255, 0, 0, 255}) : (std::vector<int>{255, 255, 255, 255}))
            << px << ", " << py;
      }
    // Outside, however far: skipped.
    send(x, "setpixel", {L(-1), L(500)});
    // Coordinates at the ends of the int range: doubling 2147483647 in 32 bits would wrap to -2,
    // so the range has to be dealt with before any such product is used as an index.
    send(x, "setpixel", {L(2147483647), L(-2147483647 - 1), F(0), F(1), F(0)});
    expect_near(ask(x, "getpixel", {L(2147483647), L(3)}), {0, 0, 0, 1});
    // The answers to these two calls are not checked; they only have to return when given values
    // far beyond the integer range.
    ask(x, "depthatpixel", {F(1e30), F(-1e30)});
    t_atom_long r = 0;
    ask(x, "worldtoscreen", {F(3e38), F(0), F(0)}, &r);
  }
  // Doubled reading averages the 2 x 2 block.
  t_sketch *x = make();
  send(x, "glfinish");
  const float black[4] = {0, 0, 0, 1};
  // One black pixel among the four of the block at 0, 0 gives (3 * 1 + 0) / 4 = 0.75. It is
  // written straight into the offscreen, because setpixel would fill the whole block.
  sketch_native_image_setpixelfloat(x->offscreen, 0, 0, black);
  expect_near(ask(x, "getpixel"), {0.75f, 0.75f, 0.75f, 1.f});
}

// Mesa copies its own colour buffer into the offscreen at each finish: what the program wrote
// there must stay over GL's earlier drawing and under its later drawing.
TEST_F(SketchObject, WrittenPixelsStayBetweenEarlierAndLaterDrawing) {
  // Without supersampling an object pixel is one offscreen pixel, so the positions below can be
  // compared directly.
  t_sketch *x = make_plain(8, 8);
  t_sketch *other = make_plain(8, 8);
  send(x, "glenable", {S("scissor_test")});
  // A clear limited by the scissor paints a 2 x 2 square. GL counts rows from the bottom and the
  // offscreen from the top, so in a height of 8, gy 6 lands on rows 8 - 6 - 2 = 0 to 1.
  auto fill = [&](t_atom_long gx, t_atom_long gy, double r, double g, double b) {
    send(x, "glscissor", {L(gx), L(gy), L(2), L(2)});
    send(x, "glclearcolor", {F(r), F(g), F(b), F(1)});
    send(x, "glclear", {S("color")});
  };
  fill(0, 6, 0, 0, 1);  // rows 0..1 of the offscreen, columns 0..1: blue, not yet finished
  // This pixel lies inside the blue square, which GL has not yet delivered. Blue arriving later
  // must not cover it, although it must still show at 0, 0.
  send(x, "setpixel", {L(1), L(1), F(1), F(0), F(0), F(1)});
  send(other, "glfinish");  // another context in between
  fill(4, 4, 0, 1, 0);      // rows 2..3, columns 4..5: green
  send(x, "glfinish");
  EXPECT_EQ(pixel(x->offscreen, 0, 0), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(x->offscreen, 1, 1), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(x->offscreen, 4, 2), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(x->offscreen, 7, 7), (std::vector<int>{255, 255, 255, 255}));
  fill(0, 6, 1, 1, 0);  // later drawing covers the written pixel
  // No glfinish is sent this time: asking for the offscreen must itself bring the pending yellow
  // square in.
  object_method(x, gensym("getoffscreen"));
  EXPECT_EQ(pixel(x->offscreen, 1, 1), (std::vector<int>{255, 255, 0, 255}));
  EXPECT_EQ(pixel(x->offscreen, 4, 2), (std::vector<int>{0, 255, 0, 255}));
}

TEST_F(SketchObject, WorldAndScreenMapping) {
  for (const char *mode : {"default2d", "default3d", "ortho3d"})
    for (bool doubled : {true, false}) {
      SCOPED_TRACE(std::string(mode) + (doubled ? " doubled" : " plain"));
      t_sketch *x = doubled ? make() : make_plain(32, 32);
      send(x, mode);
      // A start value that is neither the 0 of success nor the -1 of failure, so an unwritten
      // result would show.
      t_atom_long r = -9;
      expect_near(ask(x, "screentoworld", {}, &r), {0, 0, 0}, 1e-3f);
      EXPECT_EQ(r, 0);
      std::vector<float> s = ask(x, "worldtoscreen", {}, &r);
      EXPECT_EQ(r, 0);
      ASSERT_EQ(s.size(), 3u);
      // The answer is in object pixels even when the offscreen is doubled: the middle of 32 is 16,
      // not 32.
      EXPECT_NEAR(s[0], 16.f, 1e-4);
      EXPECT_NEAR(s[1], 16.f, 1e-4);
      // The top-left corner of the 2D view.
      if (std::string(mode) == "default2d") {
        // World y runs up and screen y runs down, so -1, 1 is pixel 0, 0. Depth depends only on z
        // in this view, so the depth found for the origin is expected again.
        expect_near(ask(x, "worldtoscreen", {F(-1), F(1), F(0)}), {0, 0, s[2]}, 1e-4f);
        // Back the other way, 8 / 16 - 1 = -0.5 across and 1 - 8 / 16 = 0.5 upwards.
        std::vector<float> w = ask(x, "screentoworld", {F(8), F(8)});
        expect_near({w[0], w[1]}, {-0.5f, 0.5f}, 1e-4f);
      }
    }
  // Depth under a pixel: the cleared depth buffer.
  t_sketch *x = make();
  send(x, "default3d");
  expect_near(ask(x, "depthatpixel", {L(3), L(3)}), {1.f});
}

TEST_F(SketchObject, TextureBindingRepeatsTheEdgesUpToPowersOfTwo) {
  t_sketch *x = make_plain(8, 8);
  t_sketch_native_image *im = sketch_native_image_new(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int i = 0; i < 5; ++i) {
      // The channels change at different rates with column and row, so swapped channels, a flipped
      // image or a wrong edge pixel would show in the comparison.
      const unsigned char c[4] = {static_cast<unsigned char>(10 * i), static_cast<unsigned char>(100 + y),
                                  static_cast<unsigned char>(200 + i + y),
                                  static_cast<unsigned char>(250 - y)};
      sketch_native_image_setpixelchar(im, i, y, c);
    }
  // Ignored: another class, an image object without pixels, a number.
  t_sketch_native_image empty = {5, 3, 32, nullptr};
  send(x, "glbindtexture", {O(image_object(im, "not_an_image"))});
  send(x, "glbindtexture", {O(image_object(&empty))});
  send(x, "glbindtexture", {L(3)});
  EXPECT_EQ(x->texturemade, 0);

  send(x, "glbindtexture", {O(image_object(im))});
  EXPECT_EQ(x->texturemade, 1);
  // Each side goes up to the next power of two by itself: 5 becomes 8 and 3 becomes 4.
  EXPECT_EQ(x->texwidth, 8);
  EXPECT_EQ(x->texheight, 4);
  EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_TRUE);
  // Binding has to write the texture matrix, and must then select the modelview matrix again, or
  // later transforms would go to the wrong one.
  EXPECT_EQ(gl_int(GL_MATRIX_MODE), static_cast<GLenum>(GL_MODELVIEW));
  GLint tw = 0, th = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
  EXPECT_EQ(tw, 8);
  EXPECT_EQ(th, 4);
  std::vector<unsigned char> tex(8 * 4 * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex.data());
  for (int y = 0; y < 4; ++y)
    for (int i = 0; i < 8; ++i) {
      unsigned char c[4];
      // Columns 5 to 7 must repeat column 4, and row 3 must repeat row 2. Row 0 of the texture is
      // row 0 of the image, without a flip.
      sketch_native_image_getpixelchar(im, i < 5 ? i : 4, y < 3 ? y : 2, c);
      const unsigned char *t = tex.data() + 4 * (8 * y + i);
      EXPECT_EQ((std::vector<int>{t[0], t[1], t[2], t[3]}), (std::vector<int>{c[0], c[1], c[2], c[3]}))
          << i << ", " << y;
    }
  std::vector<float> m = gl_floats(GL_TEXTURE_MATRIX, 16);
  // Scales of 5 / 8 and 3 / 4 make texture coordinates 0 to 1 span just the image and leave the
  // repeated edges out.
  EXPECT_FLOAT_EQ(m[0], 0.625f);
  EXPECT_FLOAT_EQ(m[5], 0.75f);
  EXPECT_FLOAT_EQ(m[10], 1.f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // A sketch is freed with its texture while another context is current.
  t_sketch *other = make_plain(8, 8);
  send(other, "setcontext");
  destroy(x);
  EXPECT_EQ(sketch_getcontext_sys(), other->context);
  sketch_native_image_free(im);
}

// Requests smaller than this many bytes are refused, so 0 refuses none. Refusing the small ones
// lets an offscreen be made while a small texture buffer fails.
t_atom_long s_refuse_below = 0;
void *refusing_alloc(t_ptr_size size) {
  return size < static_cast<t_ptr_size>(s_refuse_below) ? nullptr : sysmem_newptr(size);
}

TEST_F(SketchObject, ErrorsArePostedAsTheyHappen) {
  yoltest::ConsoleCapture cap;
  // The allocator outlives this sketch, so it has to be taken out again before the test ends, or
  // later tests would meet refusals.
  sketch_sys_setallocator(refusing_alloc);
  s_refuse_below = 1 << 30;  // every buffer
  t_sketch *x = make();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->context, nullptr);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"sketch: could not create offscreen",
                                                   "sketch: could not create context"}));
  // A sketch left without a context still takes messages: drawing does nothing, reading gives the
  // default pixel, and mapping gives zeros with a result of -1.
  send(x, "glclear");  // no target: nothing
  send(x, "setpixel", {L(1), L(1)});
  expect_near(ask(x, "getpixel"), {0, 0, 0, 1});
  t_atom_long r = 0;
  expect_near(ask(x, "worldtoscreen", {}, &r), {0, 0, 0});
  EXPECT_EQ(r, -1);

  cap.clear();
  s_refuse_below = 0;
  // Made while nothing is refused, since its own 5 x 3 x 4 = 60 bytes would fall under the limit
  // set next.
  t_sketch_native_image *small = sketch_native_image_new(5, 3);
  ASSERT_NE(small, nullptr);
  // The 32 x 32 x 4 = 4096 bytes of the offscreen are not below the limit and pass, while the 8 x
  // 4 x 4 = 128 bytes of the small image's texture are refused.
  s_refuse_below = 4096;  // the offscreen may be made, not a small texture buffer
  t_sketch *y = make_plain(32, 32);
  ASSERT_NE(y->context, nullptr);
  t_sketch_native_image *im = sketch_native_image_new(40, 40);  // its texture is 64 x 64 x 4 bytes
  ASSERT_NE(im, nullptr);
  send(y, "glbindtexture", {O(image_object(small))});
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"sketch: could not allocate memory for texture"}));
  EXPECT_EQ(y->texbuffer, nullptr);
  send(y, "glbindtexture", {O(image_object(im))});  // a large enough texture succeeds later
  EXPECT_NE(y->texbuffer, nullptr);
  sketch_sys_setallocator(nullptr);
  sketch_native_image_free(small);
  sketch_native_image_free(im);

  cap.clear();
  t_sketch_context_request req = {SKETCH_CONTEXT_DEPTH, 0, 99, 0};
  EXPECT_EQ(sketch_create_context(nullptr, &req), nullptr);
  EXPECT_EQ(req.renderer, 0);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"sketch_create_context: NULL target"}));
  cap.clear();
  // The width is 2 to the power 14, plus 1: the image itself can be made, but a context cannot be
  // attached to it.
  t_sketch_native_image *huge = sketch_native_image_new(16385, 1);
  t_sketch_context *before = sketch_getcontext_sys();
  EXPECT_EQ(sketch_create_context(huge, &req), nullptr);
  ASSERT_EQ(cap.count(), 1u);
  // Only the start of the message is compared, because the reason after the dash is not fixed
  // here.
  EXPECT_EQ(cap.last().rfind("sketch_create_context: OSMesaMakeCurrent failed - ", 0), 0u) << cap.last();
  // A failed creation must leave the record of the current context as it was.
  EXPECT_EQ(sketch_getcontext_sys(), before);
  sketch_native_image_free(huge);
}

TEST_F(SketchObject, GLErrorsAreReadOneAtATime) {
  yoltest::ConsoleCapture cap;
  struct Case {
    const char *label;
    unsigned code;
    const char *text;
  };
  // Codes 1280 to 1285 are posted by name; 1286 has no name here and is given in decimal and hex
  // (0x506). A null label drops the dash and the name but keeps the colon.
  const Case cases[] = {{"texture", 1286, "sketch - texture:: GL Error: 1286, hex 506"},
                        {"fog", 1280, "sketch - fog:: GL Error: Invalid enumeration"},
                        {nullptr, 1281, "sketch: : GL Error: Invalid value"},
                        {"a", 1282, "sketch - a:: GL Error: Invalid operation"},
                        {"a", 1283, "sketch - a:: GL Error: Stack overflow"},
                        {"a", 1284, "sketch - a:: GL Error: Stack underflow"},
                        {"a", 1285, "sketch - a:: GL Error: Out of memory"}};
  for (const Case &c : cases) {
    cap.clear();
    sketch_gl_post_error(c.label, c.code);
    EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{c.text});
  }
  t_sketch *x = make_plain(8, 8);
  send(x, "setcontext");
  // An error left over in this context would be reported in place of the one raised below.
  clear_gl_errors();
  cap.clear();
  // Both calls raise GL_INVALID_ENUM, and GL holds a raised code once until it is read. So the
  // first report takes 1280 and posts it, and the second finds 0 and posts nothing.
  glEnable(0);
  glMatrixMode(0);
  EXPECT_EQ(sketch_gl_report_error(x, "depthtest"), GL_INVALID_ENUM);
  EXPECT_EQ(sketch_gl_report_error(x, "depthtest"), 0);
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"sketch - depthtest:: GL Error: Invalid enumeration"});
}

TEST_F(SketchObject, OneCurrentContextForTheProcess) {
  t_sketch *a = make_plain(8, 8), *b = make_plain(8, 8);
  EXPECT_EQ(sketch_getcontext_sys(), b->context);  // the last set-up left it current
  // A drawing message makes its own sketch's context current and leaves it so, unlike the mapping
  // and reading calls that follow.
  send(a, "glclear");
  EXPECT_EQ(sketch_getcontext_sys(), a->context);
  // Mapping and reading restore the context that was current.
  ask(b, "worldtoscreen");
  object_method(b, gensym("getoffscreen"));
  EXPECT_EQ(sketch_getcontext_sys(), a->context);
  // Null is a valid request: it leaves no context current and counts as success. Destroying null
  // also answers 1, while updating or swapping null answers 0.
  EXPECT_EQ(sketch_setcontext_sys(nullptr), 1);
  EXPECT_EQ(sketch_getcontext_sys(), nullptr);
  EXPECT_EQ(sketch_update_context(b->context), 1);
  EXPECT_EQ(sketch_update_context(nullptr), 0);
  EXPECT_EQ(sketch_swap_buffers(b->context), 1);
  EXPECT_EQ(sketch_swap_buffers(nullptr), 0);
  EXPECT_EQ(sketch_destroy_context(nullptr), 1);
  EXPECT_EQ(which_apple_sw_renderer(), 0);
  // Rebuilding a sketch whose context is current leaves no stale record.
  send(a, "setcontext");
  // Changing the depth buffer rebuilds the context, so a->context is read again afterwards and not
  // kept from before. The new context must be current at once, because the depth bits are read
  // without another setcontext.
  set_attr(a, "depthbuffer", {L(0)});
  EXPECT_EQ(sketch_getcontext_sys(), a->context);
  EXPECT_EQ(gl_ints(GL_DEPTH_BITS, 1)[0], 0);
  set_attr(a, "depthbuffer", {L(1)});
  send(a, "setcontext");
  EXPECT_EQ(gl_ints(GL_DEPTH_BITS, 1)[0], 16);
}

}  // namespace
