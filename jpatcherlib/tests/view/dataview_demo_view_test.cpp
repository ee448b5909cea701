// The demonstration data view boxes shown in patcher views, headless: "jdatatest"'s first row and
// its client-painted column, the unknown notification that each of its components posts, and the
// cell of "fcb" that a list selects.
#include <algorithm>
#include <string>
#include <vector>

#include "console_capture.h"
#include "view/box_fixture.h"
#include "view/dataview_support.h"
#include "yol/ext_sched.h"

namespace {

class DataViewDemo : public boxtest::BoxFixture {
 protected:
  void SetUp() override {
    BoxFixture::SetUp();
    dvtest::dataview_setup();
    jdatatest_initclass();
  }
  yoltest::StandinView *show(int w = 400, int h = 300) {
    yoltest::StandinView *v = makeView(true, w, h);
    dvtest::attach(v);
    return v;
  }
  static t_object *dataviewOf(yoltest::StandinView *v, t_object *box) {
    DataViewComponent *c = dvtest::shown(v, box);
    return c ? c->getDataView() : nullptr;
  }
  static std::string cellText(DataViewComponent *c, const char *column, int row) {
    char text[512];
    c->getCellText(row, static_cast<int>(jdataview_colname2id(c->getDataView(), gensym(column))), text, sizeof text);
    return text;
  }
  static void send(t_object *box, const char *selector, std::vector<t_atom> args = {}) {
    typedmess(box, gensym(selector), static_cast<t_atom_long>(args.size()), args.data());
  }
};

// A shown "jdatatest" reads 1--1, 2, 3--1 and 0--1 in row one of the columns one, two, three and
// five; column three's cells are its own painting: a grey square inset by 5 and two black
// diagonals, no text.
TEST_F(DataViewDemo, JdatatestShowsItsFirstRowAndPaintsColumnThree) {
  t_object *box = viewtest::box_at(patcher, "jdatatest", 20, 20, 320, 240);
  ASSERT_NE(box, nullptr);
  yoltest::StandinView *v = show();
  DataViewComponent *c = dvtest::shown(v, box);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getNumRows(), 4);
  EXPECT_EQ(cellText(c, "one", 0), "1--1");
  EXPECT_EQ(cellText(c, "two", 0), "2");
  EXPECT_EQ(cellText(c, "three", 0), "3--1");
  EXPECT_EQ(cellText(c, "five", 0), "0--1");

  const juce::Image image = v->render();
  viewtest::save(image, "dataview_jdatatest");
  const int three = static_cast<int>(jdataview_colname2id(c->getDataView(), gensym("three")));
  const juce::Rectangle<int> cell = dvtest::cellBounds(v, c, three, 0);
  // Inside the square away from the diagonals: grey 0.9; on a diagonal near the corner: dark.
  const juce::Colour inside = image.getPixelAt(cell.getX() + cell.getWidth() / 2, cell.getY() + 6);
  EXPECT_TRUE(viewtest::near(inside, juce::Colour::fromFloatRGBA(0.9f, 0.9f, 0.9f, 1.0f))) << inside.toString();
  // The diagonal from (1, 1) runs a third of a pixel down for each one across: near x 10, y 4.
  float darkest = 1.0f;
  for (int y = cell.getY() + 2; y <= cell.getY() + 6; ++y)
    darkest = std::min(darkest, image.getPixelAt(cell.getX() + 10, y).getBrightness());
  EXPECT_LT(darkest, 0.5f);
}

// "colname" relabels column three as "oof!" and notifies a name the components do not handle:
// each view's component posts its line.
TEST_F(DataViewDemo, ColnameRelabelsAndEachComponentPostsItsUnknownNotification) {
  t_object *box = viewtest::box_at(patcher, "jdatatest", 20, 20, 320, 240);
  ASSERT_NE(box, nullptr);
  yoltest::StandinView *one = show(), *two = show();
  ASSERT_NE(dvtest::shown(one, box), nullptr);
  ASSERT_NE(dvtest::shown(two, box), nullptr);
  yoltest::ConsoleCapture cap;
  send(box, "colname");
  const std::string line = "DataViewComponent::handleNotification: unknown notification [three]";
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{line, line}));
  for (yoltest::StandinView *v : {one, two}) {
    DataViewComponent *c = dvtest::shown(v, box);
    const int three = static_cast<int>(jdataview_colname2id(c->getDataView(), gensym("three")));
    EXPECT_EQ(c->getTable()->getHeader().getColumnName(three), "oof!");
  }
}

// The list 2 3 sent to a shown "fcb" selects that cell alone: it shows in the selected grey, its
// neighbours do not.
TEST_F(DataViewDemo, AListSelectsAnFcbCellInTheShownTable) {
  t_object *box = newobject_sprintf(patcher, "@yolclass fcb @patching_rect 10 10 380 260");
  ASSERT_NE(box, nullptr);
  yoltest::StandinView *v = show(420, 320);
  DataViewComponent *c = dvtest::shown(v, box);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(cellText(c, "c 3", 2), "26.00");
  send(box, "list", {yoltest::L(2), yoltest::L(3)});
  yol_tick();  // the row's redraw
  const juce::Image image = v->render();
  viewtest::save(image, "dataview_fcb");
  const auto at = [&](const char *column, int row) {
    const int id = static_cast<int>(jdataview_colname2id(c->getDataView(), gensym(column)));
    const juce::Rectangle<int> cell = dvtest::cellBounds(v, c, id, row);
    return image.getPixelAt(cell.getRight() - 3, cell.getY() + 2);
  };
  const juce::Colour selected = juce::Colour::fromFloatRGBA(0.67f, 0.67f, 0.67f, 1.0f);
  EXPECT_TRUE(viewtest::near(at("c 3", 2), selected)) << at("c 3", 2).toString();
  for (const auto &[column, row] : std::vector<std::pair<const char *, int>>{{"c 2", 2}, {"c 4", 2}, {"c 3", 1}, {"c 3", 3}})
    EXPECT_FALSE(viewtest::near(at(column, row), selected)) << column << " " << row;
}

}  // namespace
