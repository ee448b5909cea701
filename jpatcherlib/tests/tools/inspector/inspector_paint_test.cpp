// The inspector's tool cells painted into an image: a blue button for an attribute the user sets,
// olive while every object holds its named default, grey for one the user cannot set, each with a
// white "@".
#include "graphics/graphics_fixture.h"
#include "tools/inspector/inspector_fixture.h"
#include "yol/ext_filetype.h"

namespace insptest {
namespace {

struct Tools {
  t_object ob;
  void *obex;
  t_atom_long plain, named, fixed;
  t_symbol *path, *folder;
};

// The file types of "path": two of them, in a block the caller frees.
void tools_filetypes(Tools *, t_atom_long *count, t_atom_long **types, char *mustfree) {
  *types = static_cast<t_atom_long *>(sysmem_newptr(2 * sizeof(t_atom_long)));
  (*types)[0] = static_cast<t_atom_long>(YOL_FOURCC('T', 'E', 'X', 'T'));
  (*types)[1] = static_cast<t_atom_long>(YOL_FOURCC('J', 'S', 'O', 'N'));
  *count = 2;
  *mustfree = 1;
}

t_class *tools_class() {
  static t_class *c = [] {
    t_class *k = class_new("insptools", nullptr, nullptr, sizeof(Tools), nullptr, 0);
    class_obexoffset_set(k, static_cast<t_atom_long>(offsetof(Tools, obex)));
    class_addattr(k, attr_offset_new("plain", gensym("long"), 0, nullptr, nullptr, offsetof(Tools, plain)));
    class_addattr(k, attr_offset_new("named", gensym("long"), 0, nullptr, nullptr, offsetof(Tools, named)));
    class_attr_addattr_parse(k, "named", "defaultname", gensym("long"), 0, "3");  // the named default: 3
    class_addattr(k, attr_offset_new("fixed", gensym("long"), ATTR_SET_OPAQUE_USER, nullptr, nullptr,
                                     offsetof(Tools, fixed)));
    class_addattr(k, attr_offset_new("path", gensym("symbol"), 0, nullptr, nullptr, offsetof(Tools, path)));
    class_attr_addattr_parse(k, "path", "style", gensym("symbol"), 0, "file");
    class_attr_addattr_parse(k, "path", "filetypemessage", gensym("symbol"), 0, "filetypes");
    class_addattr(k,
                  attr_offset_new("folder", gensym("symbol"), 0, nullptr, nullptr, offsetof(Tools, folder)));
    class_attr_addattr_parse(k, "folder", "style", gensym("symbol"), 0, "filefolder");
    class_addmethod(k, yol_method(tools_filetypes), "filetypes", A_CANT, 0);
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
    class_addattr(
        k, attr_offset_new("jgraphics", gensym("object"), 0, nullptr, nullptr, offsetof(PaintView, g)));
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
    jdataview_clientpaintcell(dv(), gensym("tool_paint"), &view->ob, tool,
                              jdataview_row2id(dv(), row(order[i])), 21, 21, 0);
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
  jdataview_clientpaintcell(dv(), gensym("tool_paint"), &view->ob, tool, jdataview_row2id(dv(), row("named")),
                            21, 21, 0);
  EXPECT_EQ(canvas.at(21 + 15, 13).getBlue(), 255);
  patcherview_set_jgraphics(&view->ob, nullptr);
  object_free(view);
  jpatcher_deleteobj(window, inspector);
  inspector = nullptr;
  object_free(&tools->ob);
}

// "Set to Named Default Value" is offered while the value differs from its named default, and sets it.
TEST_F(InspectorPaint, TheNamedDefaultToolSetsTheNamedDefault) {
  auto *tools = static_cast<Tools *>(object_alloc(tools_class()));
  tools->named = 4;
  ASSERT_NE(inspect({&tools->ob}), nullptr);
  EXPECT_TRUE(toolmenu(row("named"))[3]);
  EXPECT_FALSE(toolmenu(row("plain"))[3]);
  EXPECT_EQ(toolmenu(row("fixed")), std::vector<bool>(7, false)) << "nothing for what the user cannot set";
  inspector_runtool(insp(), row("named"), 3);
  EXPECT_EQ(tools->named, 3);
  EXPECT_FALSE(toolmenu(row("named"))[3]);
  t_object *value = jdataview_getnamedcolumn(dv(), gensym("value"));
  t_atom_long options = -1;
  EXPECT_EQ(
      jdataview_getcellcomponent(dv(), jcolumn_getid(value), jdataview_row2id(dv(), row("fixed")), &options),
      0)
      << "no editor for what the user cannot set";
  jpatcher_deleteobj(window, inspector);
  inspector = nullptr;
  object_free(&tools->ob);
}

// File cells: a button that chooses a file of the types the object names, or a folder.
TEST_F(InspectorPaint, FileCellsChooseOfTheirTypes) {
  auto *tools = static_cast<Tools *>(object_alloc(tools_class()));
  ASSERT_NE(inspect({&tools->ob}), nullptr);
  t_object *value = jdataview_getnamedcolumn(dv(), gensym("value"));
  for (const char *name : {"path", "folder"}) {
    t_atom_long options = 0;
    EXPECT_EQ(
        jdataview_getcellcomponent(dv(), jcolumn_getid(value), jdataview_row2id(dv(), row(name)), &options),
        2);
    EXPECT_EQ(options, 25) << name;
  }
  struct Case {
    const char *attr;
    std::vector<t_atom_long> types;
    char mustfree;
  } const cases[] = {
      {"path", {YOL_FOURCC('T', 'E', 'X', 'T'), YOL_FOURCC('J', 'S', 'O', 'N')}, 1},
      {"folder", {YOL_FOURCC('f', 'o', 'l', 'd')}, 1},
      {"plain", {}, 0},  // no file cell
  };
  for (const Case &c : cases) {
    t_atom_long count = -1;
    t_atom_long *types = nullptr;
    char mustfree = -1;
    jdataview_getcellfiletypes(dv(), gensym("value"), row(c.attr), &count, &types, &mustfree);
    EXPECT_EQ(std::vector<t_atom_long>(types, types + (types ? count : 0)), c.types) << c.attr;
    EXPECT_EQ(mustfree, c.mustfree) << c.attr;
    if (mustfree && types) sysmem_freeptr(types);
  }
  jpatcher_deleteobj(window, inspector);
  inspector = nullptr;
  object_free(&tools->ob);
}

}  // namespace
}  // namespace insptest
