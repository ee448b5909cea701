// The inspector's tool cells painted into an image: a blue button for an attribute the user sets,
// olive while every object holds its named default, grey for one the user cannot set, each with a
// white "@".
#include "graphics/graphics_fixture.h"
#include "tools/inspector/inspector_fixture.h"

namespace insptest {
namespace {

struct Tools {
  t_object ob;
  void *obex;
  t_atom_long plain, named, fixed;
};

t_class *tools_class() {
  static t_class *c = [] {
    t_class *k = class_new("insptools", nullptr, nullptr, sizeof(Tools), nullptr, 0);
    class_obexoffset_set(k, static_cast<t_atom_long>(offsetof(Tools, obex)));
    class_addattr(k, attr_offset_new("plain", gensym("long"), 0, nullptr, nullptr, offsetof(Tools, plain)));
    class_addattr(k, attr_offset_new("named", gensym("long"), 0, nullptr, nullptr, offsetof(Tools, named)));
    class_attr_addattr_parse(k, "named", "defaultname", gensym("long"), 0, "3");  // the named default: 3
    class_addattr(k, attr_offset_new("fixed", gensym("long"), ATTR_SET_OPAQUE_USER, nullptr, nullptr,
                                     offsetof(Tools, fixed)));
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

// A view whose drawing context the cells paint into.
struct PaintView {
  t_object ob;
  t_object *g;
};
t_class *paintview_class() {
  static t_class *c = [] {
    t_class *k = class_new("insppaintview", nullptr, nullptr, sizeof(PaintView), nullptr, 0);
    class_addattr(k, attr_offset_new("jgraphics", gensym("object"), 0, nullptr, nullptr, offsetof(PaintView, g)));
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

using InspectorPaint = InspectorFixture;

TEST_F(InspectorPaint, ToolCellsShowWhetherTheValueIsTheNamedDefault) {
  auto *tools = static_cast<Tools *>(object_alloc(tools_class()));
  tools->named = 3;
  ASSERT_NE(inspect({&tools->ob}), nullptr);
  auto *view = static_cast<PaintView *>(object_alloc(paintview_class()));
  graphicstest::Canvas canvas(63, 21);
  t_jrgba white{1, 1, 1, 1};
  jgraphics_set_source_jrgba(canvas.g, &white);
  jgraphics_rectangle(canvas.g, 0, 0, 63, 21);
  jgraphics_fill(canvas.g);
  patcherview_set_jgraphics(&view->ob, canvas.g);
  const t_atom_long tool = jcolumn_getid(jdataview_getnamedcolumn(dv(), gensym("tool")));
  const char *order[] = {"plain", "named", "fixed"};
  for (int i = 0; i < 3; ++i) {
    jgraphics_save(canvas.g);
    jgraphics_translate(canvas.g, 21.0 * i, 0);
    jdataview_clientpaintcell(dv(), gensym("tool_paint"), &view->ob, tool, jdataview_row2id(dv(), row(order[i])), 21,
                              21, 0);
    jgraphics_restore(canvas.g);
  }
  // Inside each button, right of the "@": blue, olive, grey.
  EXPECT_EQ(canvas.at(15, 13).getBlue(), 255);
  EXPECT_EQ(canvas.at(21 + 15, 13).getRed(), 147);
  EXPECT_EQ(canvas.at(42 + 15, 13).getRed(), 150);
  EXPECT_TRUE(graphicstest::matches_reference(*canvas.surface->image, "tools/inspector_tools.png", 8));
  // Once the value leaves its named default, the button is blue.
  object_attr_setlong(&tools->ob, gensym("named"), 4);
  jgraphics_translate(canvas.g, 21, 0);
  jdataview_clientpaintcell(dv(), gensym("tool_paint"), &view->ob, tool, jdataview_row2id(dv(), row("named")), 21, 21,
                            0);
  EXPECT_EQ(canvas.at(21 + 15, 13).getBlue(), 255);
  patcherview_set_jgraphics(&view->ob, nullptr);
  object_free(view);
  jpatcher_deleteobj(window, inspector);
  inspector = nullptr;
  object_free(&tools->ob);
}

}  // namespace
}  // namespace insptest
