// The demonstration classes "jdatatest" and "fcb" in a patcher, shown in a view through recording
// stand-ins of the table component: their cells, values, colours and messages, the custom paint of
// "jdatatest" painted into an image, and "fcb" growing and taking cells from messages, also ones
// outside its grid.
#include <string>
#include <vector>

#include "dataview/dataview_fixture.h"
#include "dataview/demo/demo_internal.h"
#include "graphics/graphics_fixture.h"
#include "test_atoms.h"
#include "ui_support/ui_fixture.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_outlet.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"

namespace {

using dataviewtest::Log;
using dataviewtest::RecordingComponent;
using dataviewtest::row;
using yoltest::F;
using yoltest::L;
using yoltest::S;

// What leaves an outlet, as text.
struct Tap {
  t_object ob;
};
Log g_tapped;
void tap_list(Tap *, t_symbol *, t_atom_long argc, t_atom *argv) {
  std::string s;
  for (t_atom_long i = 0; i < argc; ++i) {
    char buf[32];
    if (atom_gettype(argv + i) == A_FLOAT)
      std::snprintf(buf, sizeof buf, "%.1f", atom_getfloat(argv + i));
    else
      std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(atom_getlong(argv + i)));
    if (i) s += ' ';
    s += buf;
  }
  g_tapped.push_back(s);
}
t_class *tap_class() {
  static t_class *c = [] {
    t_class *k = class_new("dvdemo_tap", nullptr, nullptr, sizeof(Tap), nullptr, 0);
    class_addmethod(k, yol_method(tap_list), "list", A_GIMME, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

class Demo : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    jdatatest_resetshared();  // what every box shares, as the process starts it
    s_current = this;
    jdataview_setcomponentmaker([](t_object *dv) -> t_jdataview_component * {
      s_current->components.push_back(std::make_unique<RecordingComponent>(dv, &s_current->log));
      return s_current->components.back().get();
    });
  }
  void TearDown() override {
    UiFixture::TearDown();  // the boxes free their data views, which tell the stand-ins
    jdataview_setcomponentmaker(nullptr);
    s_current = nullptr;
  }
  // The box shown in a stand-in view: its data view through the view's component.
  t_object *shown(t_object *box) {
    uitest::t_standinview *v = view();
    object_method(box, gensym("newpatcherview"), uitest::as_object(v));
    EXPECT_FALSE(components.empty());
    return components.empty() ? nullptr : components.back()->dataview;
  }
  std::string text(t_object *box, const char *col, t_ptr_int r) {
    char buf[512] = "";
    object_method(box, gensym("getcelltext"), gensym(col), row(r), buf, static_cast<t_atom_long>(sizeof buf));
    return buf;
  }
  void send(t_object *box, const char *msg, std::vector<t_atom> av = {}) {
    object_method_typed(box, gensym(msg), static_cast<t_atom_long>(av.size()), av.data(), nullptr);
  }

  inline static Demo *s_current = nullptr;
  std::vector<std::unique_ptr<RecordingComponent>> components;
  Log log;
};

TEST_F(Demo, JdatatestAnswersItsCellsAndMessages) {
  t_object *box = newobject_sprintf(patcher_, "@yolclass jdatatest @patching_rect 10 10 320 240");
  ASSERT_NE(box, nullptr);
  t_object *dv = shown(box);
  ASSERT_NE(dv, nullptr);
  EXPECT_EQ(jdataview_getnumcolumns(dv), 5);
  EXPECT_EQ(jdataview_getcolumnheaderheight(dv), 40);
  EXPECT_EQ(jdataview_getoverridefocus(dv), 1);
  EXPECT_EQ(jcolumn_getlabel(jdataview_getnamedcolumn(dv, gensym("four"))), gensym("checked?"));
  EXPECT_EQ(jcolumn_getcomponent(jdataview_getnamedcolumn(dv, gensym("four"))), JCOLUMN_COMPONENT_CHECKBOX);
  EXPECT_EQ(jcolumn_getsortable(jdataview_getnamedcolumn(dv, gensym("three"))), 0);
  EXPECT_EQ(jcolumn_getdraggable(jdataview_getnamedcolumn(dv, gensym("five"))), 0);
  // Row one, and a row past the fourth.
  EXPECT_EQ(text(box, "one", 1), "1--1");
  EXPECT_EQ(text(box, "two", 1), "2");
  EXPECT_EQ(text(box, "three", 1), "3--1");
  EXPECT_EQ(text(box, "five", 1), "0--1");
  EXPECT_EQ(text(box, "one", 7), "1--0");
  EXPECT_EQ(jdataview_getnumrows(dv), 4);
  send(box, "addrow");
  EXPECT_EQ(jdataview_getnumrows(dv), 5);
  EXPECT_EQ(jdataview_id2row(dv, 4), row(5));
  // Values, the check box and the per-row component.
  t_atom_long argc = 1;
  t_atom a;
  jdataview_getcellvalue(dv, gensym("four"), row(2), &argc, &a);
  EXPECT_EQ(atom_getlong(&a), 0);
  atom_setlong(&a, 1);
  jdataview_setcellvalue(dv, gensym("four"), row(2), 1, &a);
  argc = 1;
  jdataview_getcellvalue(dv, gensym("four"), row(2), &argc, &a);
  EXPECT_EQ(atom_getlong(&a), 1);
  for (t_atom_long r = 1; r <= 5; ++r) {
    t_atom_long options = 9;
    EXPECT_EQ(jdataview_getcellcomponent(dv, jdataview_colname2id(dv, gensym("five")), r - 1, &options),
              r <= 4 ? r : 0);
  }
  console.clear();
  atom_setlong(&a, 7);
  jdataview_setcellvalue(dv, gensym("five"), row(3), 1, &a);
  jdataview_setcellvalue(dv, gensym("five"), row(5), 1, &a);
  EXPECT_EQ(console.texts(), (std::vector<std::string>{"row three value5", "some other value row 5"}));
  argc = 1;
  jdataview_getcellvalue(dv, gensym("five"), row(3), &argc, &a);
  EXPECT_EQ(atom_getlong(&a), 7);
  // Row 2 is editable every other time; the others always.
  EXPECT_EQ(jdataview_getcelleditable(dv, gensym("one"), row(2)), 1);
  EXPECT_EQ(jdataview_getcelleditable(dv, gensym("one"), row(2)), 0);
  EXPECT_EQ(jdataview_getcelleditable(dv, gensym("one"), row(2)), 1);
  EXPECT_EQ(jdataview_getcelleditable(dv, gensym("one"), row(3)), 1);
  // Colours by column, darker on odd rows.
  t_jrgba c;
  jdataview_getcellcolor(dv, gensym("two"), row(1), 0, &c);
  EXPECT_NEAR(c.green, 232. / 255., 1e-9);
  jdataview_getcellcolor(dv, gensym("nosuch"), row(1), 1, &c);
  EXPECT_NEAR(c.red, 239. / 255. * 0.9, 1e-9);
  // Sorting by the custom sort of column "three" is refused (not sortable); "two" is numeric.
  jdataview_sort(dv, gensym("two"), 0);
  EXPECT_EQ(jdataview_id2row(dv, 0), row(5));
  jcolumn_setsortable(jdataview_getnamedcolumn(dv, gensym("three")), 1);
  jcolumn_setcustomsort(jdataview_getnamedcolumn(dv, gensym("three")), gensym("sort3"));
  jdataview_sort(dv, gensym("three"), 1);
  for (t_atom_long i = 0; i < 5; ++i) EXPECT_EQ(jdataview_id2row(dv, i), row(i + 1));
  // "colname" relabels column three and sends the components a name they do not know.
  log.clear();
  send(box, "colname");
  EXPECT_EQ(jcolumn_getlabel(jdataview_getnamedcolumn(dv, gensym("three"))), gensym("oof!"));
  EXPECT_EQ(log, (Log{"columnnamechanged three", "three"}));
  // Columns added by message, hidden first, then shown with their sizes; the defaults.
  log.clear();
  send(box, "addcolumn", {S("six"), S("Six"), L(120), L(60), L(300), S("two")});
  send(box, "addcolumn");
  t_object *six = jdataview_getnamedcolumn(dv, gensym("six"));
  ASSERT_NE(six, nullptr);
  EXPECT_EQ(jcolumn_getvisible(six), 1);
  EXPECT_EQ(jcolumn_getwidth(six), 120);
  EXPECT_EQ(jcolumn_getmaxwidth(six), 300);
  EXPECT_EQ(jdataview_getnthcolumn(dv, 1), six);
  t_object *seven = jdataview_getnamedcolumn(dv, gensym("col 7"));
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(jcolumn_getlabel(seven), gensym("col 7"));
  EXPECT_EQ(jcolumn_getwidth(seven), 100);
  EXPECT_EQ(log.front(), "columnadded_hidden six");
  send(box, "deletecolumn", {S("six")});
  send(box, "setcolumnwidth", {S("one"), L(77)});
  EXPECT_EQ(jdataview_getnamedcolumn(dv, gensym("six")), nullptr);
  EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(dv, gensym("one"))), 77);
  // The ready-made container rule for boxes: the box follows the container's right edge.
  double w = -1, h = -1;
  EXPECT_EQ(jdataview_containersizechange(box, 500, 400, &w, &h, 1, 0), 1);
  EXPECT_EQ(w, 490);
  EXPECT_EQ(h, -1);
  t_rect r;
  jbox_getrect(reinterpret_cast<t_jbox *>(box), gensym("patching_rect"), &r);
  EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}), (std::vector<double>{10, 10, 490, 240}));
  EXPECT_EQ(jdataview_containersizechange(box, 500, 400, &w, &h, 0, 1), 1);
  EXPECT_EQ(h, 390);
  jbox_getrect(reinterpret_cast<t_jbox *>(box), gensym("patching_rect"), &r);
  EXPECT_EQ((std::vector<double>{r.width, r.height}), (std::vector<double>{490, 390}));
  console.clear();
  send(box, "bang");
  send(box, "scrollstuff");
  EXPECT_EQ(console.texts(), (std::vector<std::string>{"test", "horiz 0.00 300.00 0.00 50.00",
                                                       "vert 0.00 400.00 0.00 50.00"}));
}

TEST_F(Demo, JdatatestPaintsColumnThreeWithTheViewsGraphics) {
  t_object *box = newobject_sprintf(patcher_, "@yolclass jdatatest @patching_rect 10 10 320 240");
  uitest::t_standinview *v = view();
  object_method(box, gensym("newpatcherview"), uitest::as_object(v));
  t_object *dv = components.back()->dataview;
  graphicstest::Canvas canvas(40, 20);
  object_attr_setobj(uitest::as_object(v), gensym("jgraphics"), reinterpret_cast<t_object *>(canvas.g));
  jdataview_clientpaintcell(dv, gensym("paint3"), uitest::as_object(v), jdataview_colname2id(dv, gensym("three")), 0,
                            40, 20, 0);
  object_attr_setobj(uitest::as_object(v), gensym("jgraphics"), nullptr);
  EXPECT_FALSE(canvas.painted(2, 10));   // outside the inset
  EXPECT_TRUE(canvas.painted(20, 10));   // the crossing of the diagonals
  EXPECT_EQ(canvas.at(20, 10).getBrightness(), 0.f);
  EXPECT_TRUE(canvas.painted(20, 6));    // the grey inside
  EXPECT_NEAR(canvas.at(20, 6).getFloatRed(), 0.9f, 0.01f);
  EXPECT_TRUE(canvas.painted(1, 1) || canvas.painted(2, 2));  // a diagonal's square end
}

TEST_F(Demo, FcbGrowsAndTakesCellsOnlyInsideItsGrid) {
  t_object *box = newobject_sprintf(patcher_, "@yolclass fcb @patching_rect 10 10 200 200");
  ASSERT_NE(box, nullptr);
  t_object *dv = shown(box);
  ASSERT_NE(dv, nullptr);
  EXPECT_EQ(jdataview_getnumrows(dv), 10);
  EXPECT_EQ(jdataview_getnumcolumns(dv), 10);
  EXPECT_EQ(jdataview_getcustomselectcolor(dv), 1);
  EXPECT_EQ(jdataview_getborderthickness(dv), 1);
  EXPECT_EQ(text(box, "c 3", 3), "26.00");
  // The list 2 3: out goes the cell, which is selected alone.
  auto *tap = static_cast<Tap *>(object_alloc(tap_class()));
  auto *outlet = static_cast<t_outlet *>(outlet_nth(box, 0));
  ASSERT_NE(outlet, nullptr);
  outlet_add(outlet, &tap->ob);
  g_tapped.clear();
  send(box, "list", {L(2), L(3)});
  EXPECT_EQ(g_tapped, (Log{"2 3 26.0"}));
  t_jrgba c;
  jdataview_getcellcolor(dv, gensym("c 3"), row(3), 0, &c);
  EXPECT_NEAR(c.red, 0.67, 1e-9);
  jdataview_getcellcolor(dv, gensym("c 2"), row(3), 0, &c);
  EXPECT_NEAR(c.green, 1., 1e-9);  // row number 3: white, the red lowered in even columns not
  // Values: floats only.
  t_atom a;
  atom_setlong(&a, 99);
  jdataview_setcellvalue(dv, gensym("c 3"), row(3), 1, &a);
  EXPECT_EQ(text(box, "c 3", 3), "26.00");
  atom_setfloat(&a, 1.5);
  jdataview_setcellvalue(dv, gensym("c 3"), row(3), 1, &a);
  EXPECT_EQ(text(box, "c 3", 3), "1.50");
  // Cells named outside the grid are ignored.
  g_tapped.clear();
  for (const std::vector<t_atom> &cell : {std::vector<t_atom>{L(10), L(0), F(5)}, {L(-1), L(0), F(5)},
                                          {L(0), L(10), F(5)}, {L(0), L(-3), F(5)}}) {
    send(box, "setcell", cell);
    send(box, "list", cell);
    send(box, "list", {cell[0], cell[1]});
  }
  EXPECT_TRUE(g_tapped.empty());
  send(box, "setcell", {L(9), L(9), L(4)});
  EXPECT_EQ(text(box, "c 9", 10), "4.00");
  // Growing keeps the cells; new ones are 0.
  send(box, "addrow");
  send(box, "addcolumn");
  EXPECT_EQ(jdataview_getnumrows(dv), 11);
  EXPECT_EQ(jdataview_getnumcolumns(dv), 11);
  EXPECT_EQ(text(box, "c 9", 10), "4.00");
  EXPECT_EQ(text(box, "c 3", 3), "1.50");
  EXPECT_EQ(text(box, "c 10", 11), "0.00");
  send(box, "setcell", {L(10), L(10), F(2.5)});
  EXPECT_EQ(text(box, "c 10", 11), "2.50");
  console.clear();
  send(box, "setscroll", {L(0), L(1)});
  EXPECT_EQ(console.last(), "scroller call succeeded");
  components.back()->hasviewport = false;
  send(box, "setscroll", {L(1), L(1)});
  EXPECT_EQ(console.last(), "scroller call problematic");
  outlet_rm(outlet, &tap->ob);
  object_free(tap);
}

}  // namespace
