// The cell components of the demonstration box "jdatatest": its column of check boxes and its
// column whose rows ask for a check box, a label, a slider and a colour, and what their clicks
// tell the box.
#include <string>
#include <vector>

#include "console_capture.h"
#include "dataview/demo/demo_internal.h"
#include "view/cells/cells_support.h"
#include "view/findframe_support.h"

namespace {

using findframetest::mouse;

class CellDemoTest : public boxtest::BoxFixture {
 protected:
  void SetUp() override {
    BoxFixture::SetUp();
    dvtest::dataview_setup();
    jdatatest_initclass();
    jdatatest_resetshared();  // the check states every box shares, as the process starts them
  }
  static int columnId(DataViewComponent *c, const char *name) {
    return static_cast<int>(jdataview_colname2id(c->getDataView(), gensym(name)));
  }
  template <class T>
  static T *cell(DataViewComponent *c, const char *column, int row) {
    return dynamic_cast<T *>(c->getCellComponent(row, columnId(c, column)));
  }
  static void click(CheckBoxCustomComponent *c) {
    juce::Component &toggle = c->getToggle();
    toggle.mouseDown(mouse(toggle, 3, 3));
    toggle.mouseUp(mouse(toggle, 3, 3));
  }
};

// Column "checked?" shows the rows' check states 1, 0, 1, 0, and a click stores the other state;
// column "five" shows a check box, a label, a slider and a colour in rows 1 to 4, and its check box
// sends "value5", which posts for row one.
TEST_F(CellDemoTest, JdatatestShowsItsCellComponents) {
  t_object *box = viewtest::box_at(patcher, "jdatatest", 20, 20, 360, 240);
  ASSERT_NE(box, nullptr);
  yoltest::StandinView *v = makeView(true, 420, 300);
  dvtest::attach(v);
  DataViewComponent *c = dvtest::shown(v, box);
  ASSERT_NE(c, nullptr);
  for (int row = 0; row < 4; ++row) {
    auto *check = cell<CheckBoxCustomComponent>(c, "four", row);
    ASSERT_NE(check, nullptr) << row;
    EXPECT_EQ(check->getToggle().getToggleState(), row % 2 == 0) << row;
  }
  EXPECT_NE(cell<CheckBoxCustomComponent>(c, "five", 0), nullptr);
  ASSERT_NE(cell<LabelCustomComponent>(c, "five", 1), nullptr);
  EXPECT_EQ(cell<LabelCustomComponent>(c, "five", 1)->getLabel().getText(), "0--2");
  EXPECT_NE(cell<SliderCustomComponent>(c, "five", 2), nullptr);
  EXPECT_NE(cell<ColorCustomComponent>(c, "five", 3), nullptr);
  viewtest::save(v->render(), "cells_jdatatest");

  click(cell<CheckBoxCustomComponent>(c, "four", 1));
  jdataview_notifycomponents(c->getDataView(), gensym("cellschanged"), nullptr);
  EXPECT_TRUE(cell<CheckBoxCustomComponent>(c, "four", 1)->getToggle().getToggleState());

  yoltest::ConsoleCapture cap;
  click(cell<CheckBoxCustomComponent>(c, "five", 0));
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"row one value5"});
  jdataview_notifycomponents(c->getDataView(), gensym("cellschanged"), nullptr);
  EXPECT_FALSE(cell<CheckBoxCustomComponent>(c, "five", 0)->getToggle().getToggleState());
}

}  // namespace
