// The inspector windows on the display the test command starts: inspecting an object opens the
// shared window on its box at its place, on the tab of the object's class; the window keeps its
// place when closed and opened again; it follows the front window; a single inspector opens its own
// window. Without a display every test skips.
#include <gtest/gtest.h>

#include <string>

#include "console_capture.h"
#include "reference_image.h"
#include "sched/sched_internal.h"
#include "tools/inspector/inspector_fixture.h"
#include "ui_support/display_setup.h"
#include "view/cells/cell_components.h"
#include "view/dataview_component.h"
#include "view/patcherview_internal.h"
#include "yol/ext_atomconv.h"
#include "yol/jconsole.h"
#include "yol/jpatchercontroller.h"
#include "yol/jpatcher_component.h"
#include "yol/jobject_reveal.h"
#include "yol/jwind.h"

namespace insptest {
namespace {

// The toolkit's messages, with the main tick's queues around them (tables start following their
// window on a low-priority pass).
void settle(int ms = 50) {
  yol_tick();
  juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
  yol_tick();
}

class InspectorWindowsDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup()) return;
    yolapp_receiver_init();
    internals_init();
    jpatcherlib_init();
    if (!thing_class(0)) thing_class(0) = make_thing("insptest", true);
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
    box = newobject_sprintf(patcher, "@yolclass newobj @text insptest @patching_rect 40 40 60 20");
    ASSERT_NE(box, nullptr);
  }
  void TearDown() override {
    if (!jpatcherlib_ui_hasdisplay()) return;
    if (t_object *p = shared_patcher()) object_free(p);
    if (patcher) object_free(patcher);
    settle();
  }

  // The shared window's patcher: the patcher of the controller's inspector box.
  static t_object *shared_patcher() { return inspectorcontroller_patcher(); }
  static juce::Component *window_of(t_object *p) {
    t_object *view = p ? jpatcher_get_firstview(p) : nullptr;
    auto *pv = reinterpret_cast<t_patcherview *>(view);
    if (!pv || !pv->holder || object_classname(pv->holder) != gensym("jwind")) return nullptr;
    return reinterpret_cast<juce::Component *>(reinterpret_cast<t_jwind *>(pv->holder)->window);
  }
  static std::vector<double> view_rect(t_object *p) {
    double r[4] = {};
    if (t_object *v = p ? jpatcher_get_firstview(p) : nullptr)
      object_attr_getdouble_array(v, gensym("rect"), 4, r);
    return {r[0], r[1], r[2], r[3]};
  }

  // The shared window on the object's box, as a window owner that takes the view's "inspector"
  // request opens it.
  static void open_shared(t_object *thing) {
    t_object *view = object_reveal(thing, 1);
    t_object *b = nullptr;
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(object_obex_lookup(thing, gensym("#B"), &b), YOL_ERR_NONE);
    t_atom a;
    atom_setobj(&a, b);
    inspectorcontroller_setup(view, 1, &a, 1, 0);
  }

  t_object *patcher = nullptr, *box = nullptr;
  yoltest::ConsoleCapture capture;
};

TEST_F(InspectorWindowsDisplay, TheSharedWindowOpensOnABoxAndReopensWhereItClosed) {
  t_object *thing = jbox_get_object(box);
  // Inspecting an object only asks its view's owner: a patcher window has none to take it.
  object_inspect(1, &thing);
  settle();
  EXPECT_EQ(shared_patcher(), nullptr);
  open_shared(thing);
  settle();
  t_object *p = shared_patcher();
  ASSERT_NE(p, nullptr);
  juce::Component *window = window_of(p);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isShowing());
  EXPECT_EQ(window->getName().toStdString(), "insptest inspector");
  EXPECT_EQ(view_rect(p), (std::vector<double>{200, 200, 500, 400}));
  t_object *view = jpatcher_get_firstview(p);
  EXPECT_EQ(object_attr_getobj(view, gensym("owner")), inspectorcontroller_get());
  // The tab of the object's class: the object's own rows.
  t_object *insp = jpatcher_getnamedbox(reinterpret_cast<t_jpatcher *>(p), gensym("insp"));
  ASSERT_TRUE(is_inspector(insp));
  auto *x = reinterpret_cast<t_jinspector *>(insp);
  EXPECT_EQ(jdataview_getnumrows(x->dv), static_cast<t_atom_long>(hashtab_getsize(x->objrows)));
  EXPECT_EQ(jdataview_getnumcomponents(x->dv), 1) << "a table in the window's view";

  // Moved, closed and opened again: at the same place.
  object_attr_setdouble_array(view, gensym("rect"), 4, std::vector<double>{260, 240, 520, 420}.data());
  settle();
  const std::vector<double> moved = view_rect(p);
  t_object *wind = reinterpret_cast<t_patcherview *>(view)->holder;
  object_method(wind, gensym("close"));
  settle();
  EXPECT_EQ(shared_patcher(), nullptr) << "the window's patcher went with the window";
  open_shared(thing);
  settle();
  ASSERT_NE(shared_patcher(), nullptr);
  EXPECT_EQ(view_rect(shared_patcher()), moved);
}

TEST_F(InspectorWindowsDisplay, TheSharedWindowFollowsTheFrontWindow) {
  t_object *thing = jbox_get_object(box);
  open_shared(thing);
  settle();
  t_object *p = shared_patcher();
  ASSERT_NE(p, nullptr);
  t_object *yol = gensym("yol")->s_thing;
  ASSERT_NE(yol, nullptr);
  // The inspector's own window coming to the front changes nothing.
  t_object *ownwind = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(p))->holder;
  object_attr_setobj(yol, gensym("activewindow"), ownwind);
  EXPECT_TRUE(is_inspector(jpatcher_getnamedbox(reinterpret_cast<t_jpatcher *>(p), gensym("insp"))));
  // Another patcher's window in front, nothing selected in its locked view: the inspector empties.
  t_object *other = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  object_method(other, gensym("vis"));
  settle();
  t_object *view = jpatcher_get_firstview(other);
  ASSERT_NE(view, nullptr);
  object_attr_setobj(yol, gensym("activewindow"), reinterpret_cast<t_patcherview *>(view)->holder);
  settle();
  EXPECT_FALSE(is_inspector(jpatcher_getnamedbox(reinterpret_cast<t_jpatcher *>(p), gensym("insp"))));
  EXPECT_EQ(window_of(p)->getName().toStdString(), "inspector");
  object_attr_setobj(yol, gensym("activewindow"), nullptr);
  object_free(other);
  settle();
}

TEST_F(InspectorWindowsDisplay, ASingleInspectorOpensItsOwnWindow) {
  t_object *thing = jbox_get_object(box);
  auto *single = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("singleinspector"), thing));
  ASSERT_NE(single, nullptr);
  settle();
  t_object *p = object_attr_getobj(single, gensym("inspector_patcher"));
  ASSERT_NE(p, nullptr);
  juce::Component *window = window_of(p);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isShowing());
  EXPECT_EQ(view_rect(p), (std::vector<double>{100, 100, 300, 400}));
  EXPECT_EQ(object_attr_getobj(jpatcher_get_firstview(p), gensym("owner")), single);
  // The object's box goes: the window goes with it.
  const t_atom_long windows = jwind_getcount();
  object_free(patcher);
  patcher = nullptr;
  settle();
  EXPECT_EQ(jwind_getcount(), windows - 1);
}

// A closed window's rectangle stays with its client while the client lives; an object made later
// where a freed client was opens at the default place, not where the freed client's window was.
TEST_F(InspectorWindowsDisplay, ASingleInspectorsRectangleStaysWithItsClientOnly) {
  auto open = [](t_object *client) {
    auto *single = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("singleinspector"), client));
    settle();
    return single ? object_attr_getobj(single, gensym("inspector_patcher")) : nullptr;
  };
  auto *client = static_cast<t_object *>(object_alloc(thing_class(0)));
  t_object *p = open(client);
  ASSERT_NE(p, nullptr);
  const std::vector<double> moved = {260, 240, 420, 380};
  object_attr_setdouble_array(jpatcher_get_firstview(p), gensym("rect"), 4, moved.data());
  settle();
  object_free(p);  // closed by hand
  settle();
  p = open(client);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(view_rect(p), moved) << "opened again where it was closed";
  object_free(p);
  settle();

  const void *where = client;
  object_free(client);
  std::vector<t_object *> others;
  t_object *again = nullptr;
  for (int i = 0; i < 64 && !again; ++i) {
    auto *o = static_cast<t_object *>(object_alloc(thing_class(0)));
    if (o == where)
      again = o;
    else
      others.push_back(o);
  }
  for (t_object *o : others) object_free(o);
  ASSERT_NE(again, nullptr) << "no object was made where the freed client was";
  p = open(again);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(view_rect(p), (std::vector<double>{100, 100, 300, 400}));
  object_free(p);
  settle();
  object_free(again);
}

// The cells of the shared window edit every selected box's object, each edit one undoable step.
TEST_F(InspectorWindowsDisplay, ACellEditOfTwoBoxesIsOneUndoableStep) {
  t_object *second = newobject_sprintf(patcher, "@yolclass newobj @text insptest @patching_rect 40 90 60 20");
  ASSERT_NE(second, nullptr);
  t_atom boxes[2];
  atom_setobj(boxes, box);
  atom_setobj(boxes + 1, second);
  inspectorcontroller_setup(jpatcher_get_firstview(patcher), 2, boxes, 1, 0);
  settle(200);
  t_object *p = shared_patcher();
  ASSERT_NE(p, nullptr);
  auto *x = reinterpret_cast<t_jinspector *>(
      jpatcher_getnamedbox(reinterpret_cast<t_jpatcher *>(p), gensym("insp")));
  ASSERT_TRUE(is_inspector(&x->box.b_ob));
  auto *table = dynamic_cast<DataViewComponent *>(jdataview_getcomponent(x->dv, 0));
  ASSERT_NE(table, nullptr);
  const int value = static_cast<int>(jcolumn_getid(jdataview_getnamedcolumn(x->dv, gensym("value"))));
  auto cell = [&](const char *name) {
    t_attreditor *r = inspector_row(x, gensym(name), true);
    return r ? table->getCellComponent(static_cast<int>(jdataview_row2id(x->dv, r)), value) : nullptr;
  };
  t_object *controller = jpatcher_get_controller(patcher);
  t_object *things[2] = {jbox_get_object(box), jbox_get_object(second)};

  auto *check = dynamic_cast<CheckBoxCustomComponent *>(cell("onoff"));
  ASSERT_NE(check, nullptr);
  check->getToggle().triggerClick();
  settle();
  for (t_object *o : things) EXPECT_EQ(object_attr_getlong(o, gensym("onoff")), 1);
  ASSERT_NE(jpatchercontroller_topundoname(controller), nullptr);
  EXPECT_STREQ(jpatchercontroller_topundoname(controller), "Attribute Change");
  jpatchercontroller_undo(controller);
  for (t_object *o : things) EXPECT_EQ(object_attr_getlong(o, gensym("onoff")), 0);

  auto *label = dynamic_cast<LabelCustomComponent *>(cell("first"));
  ASSERT_NE(label, nullptr);
  label->getLabel().setText("42", juce::sendNotificationSync);
  settle();
  for (t_object *o : things) EXPECT_EQ(object_attr_getlong(o, gensym("first")), 42);
  jpatchercontroller_undo(controller);
  for (t_object *o : things) EXPECT_EQ(object_attr_getlong(o, gensym("first")), 0);
  EXPECT_EQ(x->inchange, 0);
}

// The shared window colours its category tabs and its rows by category.
TEST_F(InspectorWindowsDisplay, TheSharedWindowShowsTheCategoryColours) {
  t_object *thing = jbox_get_object(box);
  open_shared(thing);
  settle(200);
  t_object *p = shared_patcher();
  ASSERT_NE(p, nullptr);
  auto *pv = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(p));
  ASSERT_NE(pv, nullptr);
  // At the default size, wherever an earlier window of the program was left.
  object_attr_setdouble_array(&pv->ob, gensym("rect"), 4, std::vector<double>{200, 200, 500, 400}.data());
  settle(200);
  PatcherComponent *pc = pv->component;
  ASSERT_NE(pc, nullptr);
  const juce::Image image = pc->createComponentSnapshot(pc->getLocalBounds());
  EXPECT_EQ(image.getWidth(), 500);
  EXPECT_TRUE(yoltest::matches_reference(image, "tools/inspector_shared.png", 8));
}

// What the window shows: a tab box over the rows, each a tool button, a label and a value cell of
// the attribute's kind (number labels, a colour swatch, a menu, a check box).
TEST_F(InspectorWindowsDisplay, TheSingleInspectorWindowShowsItsCells) {
  t_object *thing = jbox_get_object(box);
  object_attr_setlong(thing, gensym("first"), 12);
  object_attr_setlong(thing, gensym("onoff"), 1);
  object_attr_setparse(thing, gensym("colour"), "0.2 0.6 0.9 1.");
  auto *single = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("singleinspector"), thing));
  ASSERT_NE(single, nullptr);
  settle(200);
  t_object *p = object_attr_getobj(single, gensym("inspector_patcher"));
  ASSERT_NE(p, nullptr);
  auto *pv = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(p));
  ASSERT_NE(pv, nullptr);
  object_attr_setdouble_array(&pv->ob, gensym("rect"), 4, std::vector<double>{100, 100, 300, 400}.data());
  settle(200);
  PatcherComponent *pc = pv->component;
  ASSERT_NE(pc, nullptr);
  const juce::Image image = pc->createComponentSnapshot(pc->getLocalBounds());
  EXPECT_EQ(image.getWidth(), 300);
  EXPECT_TRUE(yoltest::matches_reference(image, "tools/inspector_window.png", 8));
  object_free(p);
  settle();
}

}  // namespace
}  // namespace insptest
