// The message-driven drawing object on an image context: the relative coordinates, the table
// messages' errors, autofill, the answering messages and "init".
#include <cmath>
#include <initializer_list>
#include <vector>

#include "graphics/graphics_fixture.h"
#include "patcher_fixture.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/mgraphics.h"

namespace {

using graphicstest::Canvas;

// Each test gets a fresh drawing object attached to a 200 by 100 canvas. Messages go in through
// the object, and the results are read from the canvas's own context, so the conversion of
// coordinates is checked from outside.
class MgraphicsTest : public patchertest::PatcherFixture {
 protected:
  void SetUp() override {
    mgraphics_initclass();
    mg_ = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("mgraphics"), 0, nullptr));
    ASSERT_NE(mg_, nullptr);
    object_attr_setobj(mg_, gensym("jgraphics"), reinterpret_cast<t_object *>(canvas_.g));
  }
  // The object is freed here, before the members are destroyed, so it never outlives the context
  // of canvas_ that it points to.
  void TearDown() override { object_free(mg_); }

  // Switches to relative coordinates for the given size. A point (x, y) then lands at (w/2 + x *
  // h/2, h/2 - y * h/2): for 200 by 100, (2, 1) becomes (200, 0).
  void relative(t_atom_long w, t_atom_long h) {
    t_atom size[2];
    atom_setlong(size, w);
    atom_setlong(size + 1, h);
    object_attr_setvalueof(mg_, gensym("size"), 2, size);
    object_attr_setlong(mg_, gensym("relative_coords"), 1);
  }
  // Passes every number as a float atom and returns the error of the call. The answer goes to rv
  // when one is given.
  t_yol_err send(const char *name, std::initializer_list<double> numbers, t_atom *rv = nullptr) {
    std::vector<t_atom> av(numbers.size());
    size_t i = 0;
    for (double v : numbers) atom_setfloat(&av[i++], v);
    return object_method_typed(mg_, gensym(name), static_cast<t_atom_long>(av.size()), av.data(), rv);
  }
  juce::Point<double> current() const {
    double x = 0, y = 0;
    jgraphics_get_current_point(canvas_.g, &x, &y);
    return {x, y};
  }
  // The context answers two corners; they are turned into origin and size, and an empty path gives
  // an empty rectangle.
  juce::Rectangle<double> extents() const {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    jgraphics_fill_extents(canvas_.g, &x1, &y1, &x2, &y2);
    return {x1, y1, x2 - x1, y2 - y1};
  }
  // The floats of an answer's "atomarray" (freed here).
  static std::vector<double> floats(t_atom &rv) {
    std::vector<double> out;
    auto *array = static_cast<t_atomarray *>(atom_getobj(&rv));
    if (!array) return out;
    t_atom_long n = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(array, &n, &av);
    for (t_atom_long i = 0; i < n; ++i) out.push_back(atom_getfloat(av + i));
    // The answer belongs to the caller. After this rv still holds the old pointer, so an answer
    // can be read just once.
    object_free(array);
    return out;
  }

  Canvas canvas_{200, 100};
  t_object *mg_ = nullptr;
};

TEST_F(MgraphicsTest, RelativeCoordinatesRunFromTheCentreWithHalfTheHeightAUnit) {
  relative(200, 100);
  send("move_to", {0, 0});
  EXPECT_EQ(current(), juce::Point<double>(100, 50));
  send("line_to", {2, 1});  // up is positive
  EXPECT_EQ(current(), juce::Point<double>(200, 0));
  send("line_to", {-2, -1});
  EXPECT_EQ(current(), juce::Point<double>(0, 100));
  // Deltas are scaled but not flipped: 1 * 50 is added to y = 100, which gives 150.
  send("rel_line_to", {0, 1});  // a delta down is positive
  EXPECT_EQ(current(), juce::Point<double>(0, 150));
  // Lengths scale by half the height as well: 0.1 * 50 = 5.
  send("set_line_width", {0.1});
  EXPECT_NEAR(jgraphics_get_line_width(canvas_.g), 5, 1e-5);  // kept in single precision

  send("new_path", {});
  // The corner (-1, 1) becomes (50, 0), and both sides of 1 become 50.
  send("rectangle", {-1, 1, 1, 1});  // the top edge given, the height downwards
  EXPECT_EQ(extents(), juce::Rectangle<double>(50, 0, 50, 50));

  // Centre and radius converted, the angles passed as they are.
  send("new_path", {});
  // The centre is (100, 50) and the radius 0.5 * 50 = 25. A quarter turn ends below the centre at
  // y = 75; flipped angles would end at 25.
  send("arc", {0, 0, 0.5, 0, M_PI / 2});
  EXPECT_NEAR(current().x, 100, 1e-3);
  EXPECT_NEAR(current().y, 75, 1e-3);

  // Answers come back in relative form.
  send("move_to", {1, 0.5});
  t_atom rv;
  ASSERT_EQ(send("get_current_point", {}, &rv), YOL_ERR_NONE);
  const std::vector<double> back = floats(rv);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_NEAR(back[0], 1, 1e-6);
  EXPECT_NEAR(back[1], 0.5, 1e-6);
  ASSERT_EQ(send("user_to_device", {-2, 1}, &rv), YOL_ERR_NONE);
  const std::vector<double> device = floats(rv);
  ASSERT_EQ(device.size(), 2u);
  EXPECT_NEAR(device[0], -2, 1e-6);
  EXPECT_NEAR(device[1], 1, 1e-6);
}

TEST_F(MgraphicsTest, ASizeWithoutWidthOrHeightMapsEverythingToZero) {
  for (auto size : {std::pair<t_atom_long, t_atom_long>{0, 100}, {200, 0}}) {
    relative(size.first, size.second);
    send("move_to", {1, 1});
    // This needs a case of its own: with size 200 by 0 the usual formula would still give x = 100.
    EXPECT_EQ(current(), juce::Point<double>(0, 0));
    send("set_line_width", {0.5});
    EXPECT_EQ(jgraphics_get_line_width(canvas_.g), 0);
    t_atom rv;
    send("get_current_point", {}, &rv);
    EXPECT_EQ(floats(rv), (std::vector<double>{0, 0}));
    send("fill_extents", {}, &rv);
    // Going back to relative form divides by half the height, which must not let infinities or NaN
    // out when that is 0.
    for (double v : floats(rv)) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST_F(MgraphicsTest, MissingArgumentsAndAMissingContextArePosted) {
  // One number short, so the message posts and adds nothing to the path.
  send("rectangle", {0, 0, 10});
  EXPECT_EQ(console.last(), "mgraphics: not enough arguments for rectangle");
  EXPECT_EQ(extents(), juce::Rectangle<double>());
  send("rectangle", {10, 20, 30, 40, 99});  // the fifth number is ignored
  EXPECT_EQ(extents(), juce::Rectangle<double>(10, 20, 30, 40));

  t_atom rv;
  EXPECT_EQ(send("in_fill", {3}, &rv), YOL_ERR_GENERIC);
  EXPECT_EQ(console.last(), "mgraphics: in_fill needs x and y args");
  EXPECT_EQ(send("device_to_user", {3}, &rv), YOL_ERR_GENERIC);
  EXPECT_EQ(console.last(), "mgraphics: device_to_user needs x and y args");
  EXPECT_EQ(atom_gettype(&rv), A_NOTHING);  // no result set
  ASSERT_EQ(send("in_fill", {15, 25}, &rv), YOL_ERR_NONE);
  // The path is the rectangle from (10, 20) to (40, 60), and (15, 25) lies inside it.
  EXPECT_EQ(atom_getlong(&rv), 1);

  // Without a context the answering messages fail silently and report through their return value,
  // while a drawing message such as "fill" posts.
  object_attr_setobj(mg_, gensym("jgraphics"), nullptr);
  const size_t posted = console.count();
  EXPECT_EQ(send("in_fill", {1, 2}, &rv), YOL_ERR_GENERIC);  // without a word
  EXPECT_EQ(send("get_current_point", {}, &rv), YOL_ERR_GENERIC);
  EXPECT_EQ(console.count(), posted);
  send("fill", {});
  EXPECT_EQ(console.last(), "mgraphics: no jgraphics context");
}

TEST_F(MgraphicsTest, AutofillFillsRectangleShapesAtOnceAndNothingElse) {
  object_attr_setlong(mg_, gensym("autofill"), 1);
  send("move_to", {5, 5});
  send("line_to", {50, 5});
  send("line_to", {5, 50});
  // The point (10, 10) lies inside the triangle just drawn, so it would be painted if lines filled
  // by themselves.
  EXPECT_FALSE(canvas_.painted(10, 10));
  send("new_path", {});
  send("oval", {100, 0, 100, 100});
  // The oval spans x from 100 to 200 and y from 0 to 100, so this is its centre.
  EXPECT_TRUE(canvas_.painted(150, 50));
  EXPECT_EQ(extents(), juce::Rectangle<double>());  // the fill took the path
}

TEST_F(MgraphicsTest, InitSetsTheClientsFlags) {
  EXPECT_EQ(object_attr_getlong(mg_, gensym("autosketch")), 1);
  EXPECT_EQ(object_attr_getlong(mg_, gensym("autopaint")), 0);
  // The message swaps the defaults: autosketch goes from 1 to 0 and autopaint from 0 to 1.
  object_method(mg_, gensym("init"));
  EXPECT_EQ(object_attr_getlong(mg_, gensym("autosketch")), 0);
  EXPECT_EQ(object_attr_getlong(mg_, gensym("autopaint")), 1);
}

}  // namespace
