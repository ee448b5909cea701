// The data view component inside a patcher component, headless: its header (columns placed before
// the column they were inserted before, their flags, the right column that takes the room, sorts
// that the data view asks for), its painting (row insets, text cells whatever the row-component
// kind), the notifications it does not know, following its container and leaving its data view.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console_capture.h"
#include "view/box_fixture.h"
#include "view/dataview_support.h"
#include "yol/ext_sched.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"

namespace {

using Header = juce::TableHeaderComponent;

class DataViewComponentTest : public boxtest::BoxFixture {
 protected:
  void SetUp() override {
    BoxFixture::SetUp();
    dvtest::dataview_setup();
  }
  void TearDown() override {
    dvtest::client() = dvtest::Client{};
    BoxFixture::TearDown();
  }
  // The box shown in a locked view of its own; the component it shows.
  DataViewComponent *show(t_object *box, int w = 300, int h = 200) {
    view = makeView(true, w, h);
    dvtest::attach(view);
    DataViewComponent *c = dvtest::shown(view, box);
    EXPECT_NE(c, nullptr);
    return c;
  }
  yoltest::StandinView *view = nullptr;
};

// A column added while the table shows lands before the column its insert-before name names, or at
// the end when no column has that name; one added hidden is in the header but not shown.
TEST_F(DataViewComponentTest, AColumnAddedWhileShownLandsBeforeItsInsertBeforeColumn) {
  struct Case {
    const char *before;
    std::vector<const char *> order;
  };
  for (const Case &k : {Case{"b", {"a", "n", "b", "c"}}, Case{"a", {"n", "a", "b", "c"}},
                        Case{"nothing", {"a", "b", "c", "n"}}}) {
    SCOPED_TRACE(k.before);
    t_object *box = dvtest::dvbox(patcher, {"a", "b", "c"}, 2);
    DataViewComponent *c = show(box);
    jdataview_addcolumn(dvtest::dataview(box), gensym("n"), gensym(k.before), 0);
    std::vector<int> want;
    for (const char *name : k.order) want.push_back(dvtest::columnId(box, name));
    EXPECT_EQ(dvtest::headerOrder(c), want);
    EXPECT_TRUE(c->getTable()->getHeader().isColumnVisible(dvtest::columnId(box, "n")));

    jdataview_addcolumn_hidden(dvtest::dataview(box), gensym("h"), gensym("a"), 0);
    Header &h = c->getTable()->getHeader();
    EXPECT_EQ(h.getIndexOfColumnId(dvtest::columnId(box, "h"), false) + 1,
              h.getIndexOfColumnId(dvtest::columnId(box, "a"), false));
    EXPECT_FALSE(c->getTable()->getHeader().isColumnVisible(dvtest::columnId(box, "h")));
    object_free(box);
  }
}

// The header's flags of a column: visible 1, resizable 2 (maximum above minimum), draggable 4,
// on the column menu 8 (hideable), sortable 16, sorted forwards 32 (initially sorted and
// sortable); and they follow the column's setters while shown.
TEST_F(DataViewComponentTest, HeaderFlagsFollowTheColumn) {
  struct Case {
    const char *what;
    std::function<void(t_object *)> set;
    int flags;
  };
  const std::vector<Case> cases = {
      {"defaults", [](t_object *) {}, 1 | 2 | 4 | 16},
      {"fixed width",
       [](t_object *col) {
         jcolumn_setminwidth(col, 60);
         jcolumn_setmaxwidth(col, 60);
       },
       1 | 4 | 16},
      {"hideable", [](t_object *col) { jcolumn_sethideable(col, 1); }, 1 | 2 | 4 | 8 | 16},
      {"not draggable", [](t_object *col) { jcolumn_setdraggable(col, 0); }, 1 | 2 | 16},
      {"initially sorted", [](t_object *col) { jcolumn_setinitiallysorted(col, 1); }, 1 | 2 | 4 | 16 | 32},
      {"sorted, not sortable",
       [](t_object *col) {
         jcolumn_setinitiallysorted(col, 1);
         jcolumn_setsortable(col, 0);
       },
       1 | 2 | 4},
      {"hidden", [](t_object *col) { jcolumn_setvisible(col, 0); }, 2 | 4 | 16},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    // Set before the table is made: the flags it starts with.
    t_object *box = dvtest::dvbox(patcher, {"a"}, 1);
    t_object *col = jdataview_getnamedcolumn(dvtest::dataview(box), gensym("a"));
    k.set(col);
    DataViewComponent *c = show(box);
    EXPECT_EQ(DataViewComponent::determineColumnFlags(col), k.flags);
    EXPECT_EQ(c->getTable()->getDataViewHeader().getColumnFlags(dvtest::columnId(box, "a")), k.flags);
    object_free(box);

    // Set while it shows (an initial sort is for the header's start only).
    if (std::string(k.what).find("sorted") != std::string::npos) continue;
    box = dvtest::dvbox(patcher, {"a"}, 1);
    col = jdataview_getnamedcolumn(dvtest::dataview(box), gensym("a"));
    c = show(box);
    k.set(col);
    EXPECT_EQ(c->getTable()->getDataViewHeader().getColumnFlags(dvtest::columnId(box, "a")), k.flags);
    object_free(box);
  }
}

// A column whose maximum width equals its minimum keeps that width whatever the header is asked.
TEST_F(DataViewComponentTest, AFixedWidthColumnCannotBeResized) {
  t_object *box = dvtest::dvbox(patcher, {"a", "b"}, 1);
  t_object *col = jdataview_getnamedcolumn(dvtest::dataview(box), gensym("a"));
  jcolumn_setminwidth(col, 70);
  jcolumn_setmaxwidth(col, 70);
  jcolumn_setwidth(col, 70);
  DataViewComponent *c = show(box);
  Header &h = c->getTable()->getHeader();
  const int id = dvtest::columnId(box, "a");
  EXPECT_EQ(h.getColumnWidth(id), 70);
  h.setColumnWidth(id, 120);  // what dragging its edge asks
  EXPECT_EQ(h.getColumnWidth(id), 70);
  EXPECT_EQ(c->getTable()->getDataViewHeader().getColumnFlags(id) & Header::resizable, 0);
}

// With autosizerightcolumn on, the last visible column takes the width the others leave (table
// width - (inset + 1 + the others' widths)) when that lies within its limits, and no horizontal
// scroll bar shows.
TEST_F(DataViewComponentTest, TheRightColumnTakesTheRoomWithinItsLimits) {
  t_object *box = dvtest::dvbox(patcher, {"a", "b", "c"}, 3, 20, 20, 200, 120);
  t_object *dv = dvtest::dataview(box);
  jdataview_setautosizerightcolumn(dv, 5);
  t_object *b = jdataview_getnamedcolumn(dv, gensym("b"));
  t_object *last = jdataview_getnamedcolumn(dv, gensym("c"));
  jcolumn_setvisible(b, 0);  // hidden columns take no room
  jcolumn_setminwidth(last, 40);
  jcolumn_setmaxwidth(last, 150);
  DataViewComponent *c = show(box, 400, 300);
  Header &h = c->getTable()->getHeader();
  const int lastId = dvtest::columnId(box, "c");
  EXPECT_FALSE(c->getTable()->getViewport()->isHorizontalScrollBarShown());

  // The room: the table's width less a (50), the inset (1) and 1.
  const auto room = [&] { return c->getTable()->getVisibleRowWidth() - (1 + 1 + 50); };
  struct Case {
    double boxWidth;
    bool takes;
  };
  int width = h.getColumnWidth(lastId);
  // Box widths whose room is about 96, 146, 176 (too wide), 6 (too narrow) and 66.
  for (const Case &k : {Case{150, true}, Case{200, true}, Case{230, false}, Case{60, false}, Case{120, true}}) {
    SCOPED_TRACE(k.boxWidth);
    t_rect r{20, 20, k.boxWidth, 120};
    jbox_set_patching_rect(box, &r);
    if (k.takes) width = room();
    EXPECT_EQ(h.getColumnWidth(lastId), width) << "room " << room();
    EXPECT_FALSE(c->getTable()->getViewport()->isHorizontalScrollBarShown());
  }
}

// The data view's sort sorts at once, also when the header is already sorted so: rows whose texts
// changed are sorted again.
TEST_F(DataViewComponentTest, ASortColumnSortsAtOnceEvenWhenUnchanged) {
  t_object *box = dvtest::dvbox(patcher, {"a"}, 3);
  t_object *dv = dvtest::dataview(box);
  std::map<t_ptr_int, std::string> texts = {{1, "b"}, {2, "c"}, {3, "a"}};
  dvtest::client().text = [&](const std::string &, t_ptr_int n) { return texts[n]; };
  DataViewComponent *c = show(box);
  const auto order = [dv] { return dvtest::rowOrder(dv); };
  jdataview_sortcolumn(dv, gensym("a"), 1);
  EXPECT_EQ(order(), (std::vector<t_ptr_int>{3, 1, 2}));
  EXPECT_EQ(c->getSortColumn(), dvtest::columnId(box, "a"));
  EXPECT_TRUE(c->getTable()->getHeader().isSortedForwards());

  texts = {{1, "z"}, {2, "y"}, {3, "x"}};
  jdataview_sortcolumn(dv, gensym("a"), 1);
  EXPECT_EQ(order(), (std::vector<t_ptr_int>{3, 2, 1}));
  jdataview_sortcolumn(dv, gensym("a"), 0);
  EXPECT_EQ(order(), (std::vector<t_ptr_int>{1, 2, 3}));
  EXPECT_FALSE(c->getTable()->getHeader().isSortedForwards());

  // The toolkit's own report of the change, on its next pass, sorts nothing more.
  texts = {{1, "a"}, {2, "b"}, {3, "c"}};
  juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
  EXPECT_EQ(order(), (std::vector<t_ptr_int>{1, 2, 3}));
}

// Making a column again (its flags or width limits changed) is reported by the toolkit as a new sort
// on its next pass: that report sorts nothing, so rows moved since the sort stay where they are.
TEST_F(DataViewComponentTest, ChangingAColumnsFlagsDoesNotSortAgain) {
  t_object *box = dvtest::dvbox(patcher, {"a", "b"}, 3);
  t_object *dv = dvtest::dataview(box);
  std::map<t_ptr_int, std::string> texts = {{1, "b"}, {2, "c"}, {3, "a"}};
  dvtest::client().text = [&](const std::string &, t_ptr_int n) { return texts[n]; };
  DataViewComponent *c = show(box);
  const auto order = [dv] { return dvtest::rowOrder(dv); };
  jdataview_sortcolumn(dv, gensym("a"), 1);
  juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
  ASSERT_EQ(order(), (std::vector<t_ptr_int>{3, 1, 2}));
  t_object *a = jdataview_getnamedcolumn(dv, gensym("a"));
  t_object *b = jdataview_getnamedcolumn(dv, gensym("b"));
  const std::vector<std::pair<const char *, std::function<void()>>> changes = {
      {"draggable", [&] { jcolumn_setdraggable(b, !jcolumn_getdraggable(b)); }},
      {"sortable", [&] { jcolumn_setsortable(b, 0); }},
      {"hideable", [&] { jcolumn_sethideable(a, 0); }},
      {"width limits", [&] { jcolumn_setminwidth(a, 30); }},
  };
  for (const auto &[name, change] : changes) {
    SCOPED_TRACE(name);
    texts = {{1, "z"}, {2, "y"}, {3, "x"}};
    change();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(order(), (std::vector<t_ptr_int>{3, 1, 2}));
    EXPECT_EQ(c->getSortColumn(), dvtest::columnId(box, "a"));
  }
}

// The cell areas of a row in the rendered image: one pixel of the row's top inset line, of the gap
// above it and of the row's colour, in the cell's empty right part.
struct RowPixels {
  juce::Colour gap, top, middle, bottom;
};
RowPixels rowPixels(const juce::Image &image, const juce::Rectangle<int> &cell) {
  const int x = cell.getRight() - 6;
  return {image.getPixelAt(x, cell.getY()), image.getPixelAt(x, cell.getY() + 1),
          image.getPixelAt(x, cell.getY() + 4), image.getPixelAt(x, cell.getBottom() - 2)};
}

// With rowinset 1, unselected rows show white lines at their top and bottom inside the inset,
// selected rows do not; the rows' colours alternate by parity.
TEST_F(DataViewComponentTest, RowInsetsDrawWhiteLinesOnUnselectedRowsOnly) {
  t_object *box = dvtest::dvbox(patcher, {"a"}, 4);
  t_object *dv = dvtest::dataview(box);
  dvtest::client().text = [](const std::string &, t_ptr_int) { return std::string(); };
  t_jrgba grey{0.5, 0.5, 0.5, 1.0}, dark{0.3, 0.3, 0.3, 1.0}, blue{0.0, 0.0, 1.0, 1.0};
  jdataview_setrowcolor1(dv, &grey);
  jdataview_setrowcolor2(dv, &dark);
  jdataview_setselectcolor(dv, &blue);
  jdataview_setrowinset(dv, 1, 1);
  DataViewComponent *c = show(box);
  c->selectRowAlone(2);
  const juce::Image image = view->render();
  viewtest::save(image, "dataview_rowinset");
  const int id = dvtest::columnId(box, "a");

  const RowPixels even = rowPixels(image, dvtest::cellBounds(view, c, id, 0));
  EXPECT_TRUE(viewtest::near(even.top, juce::Colours::white));
  EXPECT_TRUE(viewtest::near(even.bottom, juce::Colours::white));
  EXPECT_TRUE(viewtest::near(even.middle, juce::Colour::fromFloatRGBA(0.5f, 0.5f, 0.5f, 1.0f)));
  EXPECT_TRUE(viewtest::near(even.gap, juce::Colour::fromFloatRGBA(0.5f, 0.5f, 0.5f, 1.0f))) << "the background's band";

  const RowPixels selected = rowPixels(image, dvtest::cellBounds(view, c, id, 2));
  EXPECT_TRUE(viewtest::near(selected.top, juce::Colours::blue));
  EXPECT_TRUE(viewtest::near(selected.middle, juce::Colours::blue));
  EXPECT_TRUE(viewtest::near(selected.bottom, juce::Colours::blue));

  const RowPixels odd = rowPixels(image, dvtest::cellBounds(view, c, id, 1));
  EXPECT_TRUE(viewtest::near(odd.top, juce::Colours::white));
  EXPECT_TRUE(viewtest::near(odd.middle, juce::Colour::fromFloatRGBA(0.3f, 0.3f, 0.3f, 1.0f)));

  // Without insets there are no white lines (the setter tells no view: it is repainted here).
  jdataview_setrowinset(dv, 0, 0);
  c->repaint();
  const RowPixels plain = rowPixels(view->render(), dvtest::cellBounds(view, c, id, 0));
  EXPECT_TRUE(viewtest::near(plain.top, juce::Colour::fromFloatRGBA(0.5f, 0.5f, 0.5f, 1.0f))) << plain.top.toString();
}

// Below the rows the background goes on in bands of one row height in the row colours by parity
// (or each band a gradient of the two), and the grid lines of the columns go on through them.
TEST_F(DataViewComponentTest, BandsAndGridGoOnBelowTheRows) {
  t_object *box = dvtest::dvbox(patcher, {"a", "b"}, 2);
  t_object *dv = dvtest::dataview(box);
  dvtest::client().text = [](const std::string &, t_ptr_int) { return std::string(); };
  t_jrgba grey{0.5, 0.5, 0.5, 1.0}, dark{0.3, 0.3, 0.3, 1.0};
  jdataview_setrowcolor1(dv, &grey);
  jdataview_setrowcolor2(dv, &dark);
  jdataview_setdrawgrid(dv, 1);
  DataViewComponent *c = show(box);
  const int a = dvtest::columnId(box, "a");
  const auto grey_ = juce::Colour::fromFloatRGBA(0.5f, 0.5f, 0.5f, 1.0f);
  const auto dark_ = juce::Colour::fromFloatRGBA(0.3f, 0.3f, 0.3f, 1.0f);
  // The grid's black at a fifth over the colour.
  const auto gridOver = [](juce::Colour under) { return under.overlaidWith(juce::Colours::black.withAlpha(0.2f)); };

  juce::Image image = view->render();
  viewtest::save(image, "dataview_bands");
  for (int row : {0, 1, 2, 3}) {
    SCOPED_TRACE(row);
    const juce::Rectangle<int> cell = dvtest::cellBounds(view, c, a, row);
    const juce::Colour band = row % 2 ? dark_ : grey_;
    EXPECT_TRUE(viewtest::near(image.getPixelAt(cell.getCentreX(), cell.getCentreY()), band))
        << image.getPixelAt(cell.getCentreX(), cell.getCentreY()).toString();
    EXPECT_TRUE(viewtest::near(image.getPixelAt(cell.getRight() - 1, cell.getCentreY()), gridOver(band)))
        << image.getPixelAt(cell.getRight() - 1, cell.getCentreY()).toString();
  }

  jdataview_setusegradient(dv, 1);
  c->repaint();
  image = view->render();
  viewtest::save(image, "dataview_bands_gradient");
  const juce::Rectangle<int> below = dvtest::cellBounds(view, c, a, 3);
  // From the first colour at the band's top to about the second at its last line.
  EXPECT_TRUE(viewtest::near(image.getPixelAt(below.getCentreX(), below.getY()), grey_))
      << image.getPixelAt(below.getCentreX(), below.getY()).toString();
  EXPECT_LE(std::abs(image.getPixelAt(below.getCentreX(), below.getBottom() - 1).getRed() - dark_.getRed()), 2)
      << image.getPixelAt(below.getCentreX(), below.getBottom() - 1).toString();
}

// A row-component answer of 0 or of a kind that names no component (7, -1) leaves the cell as
// painted text.
TEST_F(DataViewComponentTest, CellsOfKindsWithoutAComponentShowTheirText) {
  t_object *box = dvtest::dvbox(patcher, {"a", "b"}, 3);
  t_object *dv = dvtest::dataview(box);
  jcolumn_setrowcomponentmsg(jdataview_getnamedcolumn(dv, gensym("b")), gensym("rowcomp"));
  dvtest::client().kinds = {{1, 0}, {2, 7}, {3, -1}};
  dvtest::client().text = [](const std::string &, t_ptr_int) { return std::string("WWWW"); };
  DataViewComponent *c = show(box);
  const juce::Image image = view->render();
  viewtest::save(image, "dataview_kinds");
  const int id = dvtest::columnId(box, "b");
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(c->getCellComponent(row, id), nullptr);
    const juce::Rectangle<int> cell = dvtest::cellBounds(view, c, id, row);
    int dark = 0;
    for (int y = cell.getY(); y < cell.getBottom(); ++y)
      for (int x = cell.getX(); x < cell.getRight() - 2; ++x)
        if (image.getPixelAt(x, y).getBrightness() < 0.4f) ++dark;
    EXPECT_GT(dark, 20) << "the text is drawn";
  }
  const std::vector<std::string> &log = dvtest::client().log;
  for (const char *asked : {"rowcomp 1", "rowcomp 2", "rowcomp 3"})
    EXPECT_NE(std::find(log.begin(), log.end(), asked), log.end()) << asked;
}

// A notification the component does not know posts its line and changes nothing, with a table or
// without one (a component that was never shown).
TEST_F(DataViewComponentTest, AnUnknownNotificationPostsItsName) {
  t_object *box = dvtest::dvbox(patcher, {"a"}, 2);
  t_object *dv = dvtest::dataview(box);
  show(box);
  DataViewComponent unshown(dv);
  yoltest::ConsoleCapture cap;
  jdataview_notifycomponents(dv, gensym("three"), nullptr);
  for (const char *name : {"update", "numrowschanged", "columnadded", "showrow", "autoheightchanged", "wantfree"})
    unshown.handleNotification(dv, gensym(name), nullptr);
  unshown.handleNotification(dv, gensym("four"), nullptr);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"DataViewComponent::handleNotification: unknown notification [three]",
                                                    "DataViewComponent::handleNotification: unknown notification [four]"}));
  EXPECT_EQ(unshown.getTable(), nullptr);
}

// The first view's rows and selection for the data view: all rows in number order, the selected
// ones ascending, null without a selection.
TEST_F(DataViewComponentTest, RowsAndSelectionOfTheFirstView) {
  t_object *box = dvtest::dvbox(patcher, {"a"}, 3);
  t_object *dv = dvtest::dataview(box);
  show(box);
  void **all = jdataview_getallrows(dv);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(std::vector<void *>(all, all + 4), (std::vector<void *>{dvtest::ref(1), dvtest::ref(2), dvtest::ref(3), nullptr}));
  sysmem_freeptr(all);
  EXPECT_EQ(jdataview_getselectedrows(dv), nullptr);
  jdataview_selectall(dv);
  EXPECT_EQ(jdataview_selectedrowcount(dv), 1) << "single selection";
  jdataview_setcanselectmultiple(dv, 1);
  jdataview_selectall(dv);
  void **selected = jdataview_getselectedrows(dv);
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(std::vector<void *>(selected, selected + 4),
            (std::vector<void *>{dvtest::ref(1), dvtest::ref(2), dvtest::ref(3), nullptr}));
  sysmem_freeptr(selected);
  jdataview_selectnone(dv);
  EXPECT_EQ(jdataview_selectedrowcount(dv), 0);
}

// What cell components will call: values read as numbers (0 when the client gives none), values set
// from numbers or text (parsed into atoms, or one symbol), and the end of a change, which is not
// reported once the data view said it goes.
TEST_F(DataViewComponentTest, CellServicesReadAndSetValuesAndEndChanges) {
  t_object *box = dvtest::dvbox(patcher, {"a"}, 3);
  t_object *dv = dvtest::dataview(box);
  jcolumn_setvaluemsg(jdataview_getnamedcolumn(dv, gensym("a")), gensym("setvalue"), nullptr, gensym("endchange"));
  DataViewComponent *c = show(box);
  const int id = dvtest::columnId(box, "a");
  dvtest::client().values = {{1, {yoltest::F(2.5), yoltest::L(9)}}, {2, {yoltest::L(7)}}};
  EXPECT_DOUBLE_EQ(c->getCellDoubleValue(0, id), 2.5);
  EXPECT_EQ(c->getCellIntegerValue(1, id), 7);
  EXPECT_EQ(c->getCellIntegerValue(2, id), 0) << "no value";
  EXPECT_EQ(c->getCellDoubleValue(0, id + 1000), 0.0) << "no such column";

  dvtest::client().log.clear();
  c->setCellTextValue(0, id, "3 x 1.5", 0);
  c->setCellTextValue(1, id, "3 x", 1);
  c->setCellIntegerValue(2, id, 4);
  c->notifyEndChange(2, id);
  c->notifyEndChange(2, id + 1000);
  c->handleNotification(dv, gensym("wantfree"), nullptr);
  c->notifyEndChange(2, id);
  EXPECT_EQ(dvtest::client().log, (std::vector<std::string>{"setvalue a 1 long:3 sym:x float:1.500000",
                                                             "setvalue a 2 sym:3 x", "setvalue a 3 long:4",
                                                             "endchange a 3"}));
}

// A component that its view deletes without the box's "freepatcherview" (a box class without it, or
// a second component shown in the same box's place) leaves the data view, which no longer tells it
// of changes.
TEST_F(DataViewComponentTest, AComponentDeletedByItsViewAloneLeavesTheDataView) {
  if (!class_findbyname(gensym("box"), gensym("dvbarebox"))) {
    t_class *k = class_new("dvbarebox", yol_method(dvtest::dvbox_new), yol_method(dvtest::dvbox_free),
                           sizeof(dvtest::DvBox), nullptr, A_GIMME, 0);
    jbox_initclass(k, 0);
    class_addmethod(k, yol_method(dvtest::dvbox_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(k, yol_method(dvtest::dvbox_getcelltext), "getcelltext", A_CANT, 0);
    class_register(gensym("box"), k);
  }
  t_object *bare = viewtest::box_at(patcher, "dvbarebox", 20, 20, 200, 120);
  t_object *dv = dvtest::dataview(bare);
  jdataview_addcolumn(dv, gensym("a"), nullptr, 0);
  show(bare);
  ASSERT_EQ(jdataview_getnumcomponents(dv), 1);
  views.erase(std::find(views.begin(), views.end(), view));
  object_free(view);
  view = nullptr;
  EXPECT_EQ(jdataview_getnumcomponents(dv), 0) << "the view closed";
  jdataview_addrow(dv, dvtest::ref(1));

  t_object *box = dvtest::dvbox(patcher, {"a"}, 1, 20, 160);
  dv = dvtest::dataview(box);
  show(box);
  jdataview_patchervis(dv, &view->ob);
  ASSERT_EQ(jdataview_getnumcomponents(dv), 1) << "shown again in the same view";
  EXPECT_EQ(static_cast<DataViewComponent *>(jdataview_getcomponent(dv, 0)), dvtest::shown(view, box));
  jdataview_addrow(dv, dvtest::ref(2));
  view->render();
}

// From the first low-priority pass after it showed, the component takes the size that the data view
// answers for its container's (with both autosizes on and no answer of the client's, the container's
// own) at each resize of the container; a move changes nothing.
TEST_F(DataViewComponentTest, TheComponentFollowsItsContainersSizeFromTheLowPriorityPassOn) {
  t_object *box = dvtest::dvbox(patcher, {"a"}, 3);
  t_object *dv = dvtest::dataview(box);
  jdataview_setautosizeright(dv, 1);
  jdataview_setautosizebottom(dv, 1);
  DataViewComponent *c = show(box);
  PatcherComponent &container = *view->component;
  const juce::Rectangle<int> shownAt = c->getBounds();
  container.setSize(320, 220);
  EXPECT_EQ(c->getBounds(), shownAt) << "before the pass";
  yol_tick();
  EXPECT_EQ(c->getBounds().getWidth(), 320);
  EXPECT_EQ(c->getBounds().getHeight(), 220);
  container.setSize(400, 260);
  EXPECT_EQ(c->getBounds().getWidth(), 400);
  EXPECT_EQ(c->getBounds().getHeight(), 260);
  c->setSize(50, 40);
  container.setTopLeftPosition(30, 30);
  EXPECT_EQ(c->getBounds().getWidth(), 50) << "a move";
  EXPECT_EQ(c->getBounds().getHeight(), 40) << "a move";
}

// The data view freed before its view: the component forgets it and paints and answers without it.
TEST_F(DataViewComponentTest, AComponentOutlivesItsDataView) {
  t_object *box = dvtest::dvbox(patcher, {"a"}, 3);
  DataViewComponent *c = show(box);
  t_object *dv = dvtest::dataview(box);
  object_free(dv);
  reinterpret_cast<dvtest::DvBox *>(box)->dv = nullptr;
  EXPECT_EQ(c->getDataView(), nullptr);
  EXPECT_EQ(c->getNumRows(), 0);
  c->handleNotification(nullptr, gensym("numrowschanged"), nullptr);
  view->render();
}

}  // namespace
