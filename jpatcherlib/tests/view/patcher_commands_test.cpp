// The patcher component's editing commands, called directly on the stand-in view over object boxes
// of a real patcher and its real editing controller (undo names and undo itself are checked there).
// The road of the text and clipboard commands, which needs a focused box, is in the display test.
#include <algorithm>
#include <string>
#include <vector>

#include "tools/clue_internal.h"
#include "controller/controller_fixture.h"
#include "patcherview_standin.h"
#include "tools_standin.h"
#include "view/cmd_testclass.h"
#include "view/patcher_standin.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_preferences.h"
#include "yol/ext_register.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jmenu.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_scaling.h"
#include "yol/jpatchline.h"

namespace {

// What the Clue window shows, as the scale tool writes to it.
std::string clue() { return std::string(cluehint_get().head) + ": " + cluehint_get().text; }

using ctltest::O;

// Hears what the view's clients are told.
struct Client {
  t_object ob;
  std::vector<std::string> *heard;
};
t_class *g_client = nullptr;
t_yol_err client_notify(Client *x, t_symbol *, t_symbol *msg, void *, void *) {
  x->heard->push_back(msg->s_name);
  return 0;
}

class Commands : public viewtest::ToolkitSuite<ctltest::ControllerFixture> {
 protected:
  // Four object boxes, a -> b and c2 -> d joined, in an unlocked view.
  void SetUp() override {
    ToolkitSuite::SetUp();
    a = obox("+ 1", 20, 20);
    b = obox("+ 2", 20, 120);
    c2 = obox("+ 3", 150, 20);
    d = obox("+ 4", 150, 120);
    ab = cord(a, 0, b, 0);
    cd = cord(c2, 0, d, 0);
    standin = yoltest::StandinView::make(p, 400, 300);
    standin->setLocked(false);
    pc = standin->component;
  }
  void TearDown() override {
    yoltest::tools_standin_remove();
    if (standin) object_free(standin);
    ToolkitSuite::TearDown();
  }
  void selectBoxes(std::vector<t_object *> boxes) {
    std::vector<t_atom> av;
    for (t_object *o : boxes) av.push_back(O(o));
    pc->setSelectedBoxes(static_cast<t_atom_long>(av.size()), av.data());
  }
  void selectCords(std::vector<t_object *> cords) {
    std::vector<t_atom> av;
    for (t_object *o : cords) av.push_back(O(o));
    pc->setSelectedLines(static_cast<t_atom_long>(av.size()), av.data());
  }
  t_object *selectedBox(int i = 0) { return pc->getSelectedBoxes().getSelectedItem(i)->getObject(); }
  t_object *byId(const char *name) const {
    for (t_atom_long i = 0; i < nboxes(); ++i)
      if (id(nth(i)) == name) return nth(i);
    return nullptr;
  }
  // After an undo made the boxes and cords again.
  void refind() {
    a = byId("obj-1"), b = byId("obj-2"), c2 = byId("obj-3"), d = byId("obj-4");
    ab = jpatcher_getpatchline(jp(), a, 0, b, 0);
    cd = jpatcher_getpatchline(jp(), c2, 0, d, 0);
  }
  // The boxes (id, position) and cords (ends by id), each set sorted: a patcher's contents without
  // the order undo may change.
  std::string contents() const {
    std::vector<std::string> v;
    for (t_atom_long i = 0; i < nboxes(); ++i) {
      const t_rect r = rect(nth(i));
      v.push_back(id(nth(i)) + " " + std::to_string(r.x) + "," + std::to_string(r.y));
    }
    for (t_object *o = jpatcher_get_firstline(p); o; o = jpatchline_get_nextline(o))
      v.push_back(id(jpatchline_get_box1(o)) + ":" + std::to_string(jpatchline_get_outletnum(o)) + "->" +
                  id(jpatchline_get_box2(o)) + ":" + std::to_string(jpatchline_get_inletnum(o)));
    std::sort(v.begin(), v.end());
    std::string s;
    for (const std::string &line : v) s += line + "\n";
    return s;
  }
  // A press and release on empty space at a canvas point.
  void clickAt(double x, double y) {
    juce::Component *world = pc->getWorldComponent();
    int wx = 0, wy = 0;
    pc->canvasToWorld(x, y, wx, wy);
    const juce::Point<float> at(static_cast<float>(wx), static_cast<float>(wy));
    const juce::Time now = juce::Time::getCurrentTime();
    using Source = juce::MouseInputSource;
    auto event = [&](juce::ModifierKeys mods) {
      return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                              Source::defaultPressure, Source::defaultOrientation, Source::defaultRotation,
                              Source::defaultTiltX, Source::defaultTiltY, world, world, now, at, now, 1,
                              false);
    };
    pc->mouseDown(event(juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    pc->mouseUp(event(juce::ModifierKeys()));
  }
  // The record as its fields, in order.
  static std::vector<t_int32> fields(const t_pvselinfo &info) {
    const auto *f = reinterpret_cast<const t_int32 *>(&info);
    return std::vector<t_int32>(f, f + sizeof info / sizeof(t_int32));
  }

  t_object *a = nullptr, *b = nullptr, *c2 = nullptr, *d = nullptr, *ab = nullptr, *cd = nullptr;
  yoltest::StandinView *standin = nullptr;
  PatcherComponent *pc = nullptr;
};

// Boxes and cords selected together go as one step "Delete", which one undo takes back whole; a
// selected cord of a removed box goes with its box and is not removed twice. Boxes or cords alone
// keep the controller's own names.
TEST_F(Commands, DeletingTheSelectionIsOneUndoStep) {
  enum { A, B, C, D, AB, CD };
  struct Case {
    const char *name;
    std::vector<int> boxes, cords;
    const char *undo;
    t_atom_long boxesLeft, cordsLeft;
  } cases[] = {
      {"two boxes and the other cord", {A, B}, {CD}, "Delete", 2, 0},
      {"a box and its own cord", {A}, {AB}, "Delete", 3, 1},
      {"a box and both cords", {A}, {AB, CD}, "Delete", 3, 0},
      {"two boxes", {A, C}, {}, "Remove Objects", 2, 0},
      {"one cord", {}, {CD}, "Remove Line", 4, 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    t_object *objects[] = {a, b, c2, d, ab, cd};
    std::vector<t_object *> boxes, cords;
    for (int i : k.boxes) boxes.push_back(objects[i]);
    for (int i : k.cords) cords.push_back(objects[i]);
    const std::string before = contents();
    const t_atom_long undosBefore = undos();
    selectBoxes(boxes);
    selectCords(cords);
    pc->deleteSelection();
    EXPECT_EQ(nboxes(), k.boxesLeft);
    EXPECT_EQ(ncords(), k.cordsLeft);
    EXPECT_EQ(pc->boxselectcount() + pc->lineselectcount(), 0);
    EXPECT_EQ(undos(), undosBefore + 1);
    EXPECT_EQ(undoname(), k.undo);
    EXPECT_EQ(transactions(), 0);
    jpatchercontroller_undo(c);
    EXPECT_EQ(contents(), before);
    refind();
    ASSERT_TRUE(ab && cd);
    pc->getSelectedBoxes().deselectAll();
    pc->getSelectedLines().deselectAll();
  }
  const t_atom_long undosBefore = undos();
  pc->deleteSelection();
  EXPECT_EQ(undos(), undosBefore);
  EXPECT_EQ(nboxes(), 4);
}

// The commands that hand the selected boxes to one edit of the controller: each is one undo step
// of the controller's name, which one undo takes back; with nothing selected nothing happens.
TEST_F(Commands, SelectionCommandsAreOneControllerEditEach) {
  struct Case {
    const char *name;
    void (PatcherComponent::*command)();
    const char *undo;
  } cases[] = {
      {"hide", &PatcherComponent::menu_hide, "Hide"},
      {"ignore click", &PatcherComponent::menu_ignoreclick, "Ignore Click"},
      {"add to presentation", &PatcherComponent::menu_addtopresentation, "Add to Presentation"},
      {"include in background", &PatcherComponent::menu_includebg, "Include in Background"},
      {"send to back", &PatcherComponent::menu_sendtoback, "Send to Back"},
      {"line up", &PatcherComponent::menu_lineup, "Align"},
      {"cut", &PatcherComponent::menu_cut, "Cut"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const std::string before = contents();
    const std::vector<std::string> order = ids();
    const t_atom_long undosBefore = undos();
    pc->getSelectedBoxes().deselectAll();
    (pc->*k.command)();
    EXPECT_EQ(undos(), undosBefore);
    selectBoxes({c2, d});
    (pc->*k.command)();
    EXPECT_EQ(undos(), undosBefore + 1);
    EXPECT_EQ(undoname(), k.undo);
    jpatchercontroller_undo(c);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(ids(), order);
    refind();
    for (t_object *box : {a, b, c2, d}) {
      ASSERT_NE(box, nullptr);
      EXPECT_FALSE(jbox_get_hidden(box));
      EXPECT_FALSE(jbox_get_ignoreclick(box));
      EXPECT_FALSE(jbox_get_presentation(box));
      EXPECT_FALSE(jbox_get_background(box));
    }
  }
}

// A second duplicate after the first copies were moved lands at the offset the user gave the first
// copies; a change of the selection in between forgets it, and the controller's own offset applies.
TEST_F(Commands, DuplicatingAgainRepeatsTheOffsetTheCopiesWereMovedTo) {
  for (const bool reselect : {false, true}) {
    SCOPED_TRACE(reselect ? "selection changed in between" : "copies moved");
    selectBoxes({a});
    const t_rect origin = rect(a);
    pc->menu_dup();
    ASSERT_EQ(pc->boxselectcount(), 1);
    t_object *first = selectedBox();
    ASSERT_NE(first, a);
    EXPECT_EQ(undoname(), "Duplicate");
    EXPECT_EQ(rect(first).x, origin.x + 15);
    // The copy moved to 30 right of the box it copies, level with it.
    t_atom box = O(first);
    pc->beginMoveBoxes(1, &box, "Move");
    pc->moveBoxes(15, -15);
    pc->endMoveBoxes();
    ASSERT_EQ(rect(first).x, origin.x + 30);
    ASSERT_EQ(rect(first).y, origin.y);
    if (reselect) selectBoxes({first});
    pc->menu_dup();
    ASSERT_EQ(pc->boxselectcount(), 1);
    t_object *second = selectedBox();
    ASSERT_NE(second, first);
    EXPECT_EQ(rect(second).x, rect(first).x + (reselect ? 15 : 30));
    EXPECT_EQ(rect(second).y, rect(first).y + (reselect ? 15 : 0));
    // The controller's own offset is on again.
    EXPECT_EQ(ctl()->c_disableoffset, 0);
  }
}

// Paste at the mouse puts the boxes at the canvas point of the last press, at any zoom and scroll;
// the pasted boxes become the selection, one "Paste" step.
TEST_F(Commands, PasteAtTheMouseUsesTheLastPressOnTheCanvas) {
  pc->ZoomTo(2.0);
  pc->getViewport().setViewPosition(60, 40);
  selectBoxes({d});
  pc->menu_copy(false);
  clickAt(130, 90);
  selectBoxes({a});
  pc->menu_paste(true);
  ASSERT_EQ(nboxes(), 5);
  EXPECT_EQ(undoname(), "Paste");
  ASSERT_EQ(pc->boxselectcount(), 1);
  t_object *pasted = selectedBox();
  EXPECT_EQ(pasted, front());
  EXPECT_NEAR(rect(pasted).x, 130, 0.5);
  EXPECT_NEAR(rect(pasted).y, 90, 0.5);
}

// Undo while a cord is being drawn drops the cord first, then takes back the last step.
TEST_F(Commands, UndoDropsTheCordBeingDrawnFirst) {
  t_atom box = O(b);
  pc->beginMoveBoxes(1, &box, "Move");
  pc->moveBoxes(40, 0);
  pc->endMoveBoxes();
  ASSERT_EQ(rect(b).x, 60);
  pc->startConnecting(a, 0, 30, 60);
  ASSERT_NE(pc->getPendingLine(), nullptr);
  ASSERT_EQ(ncords(), 3);
  pc->menu_undo();
  EXPECT_EQ(pc->getPendingLine(), nullptr);
  EXPECT_EQ(ncords(), 2);
  EXPECT_EQ(rect(b).x, 20);
  pc->menu_redo();
  EXPECT_EQ(rect(b).x, 60);
}

// Select all takes every box and cord between "startdrag" and "enddrag"; a locked view selects
// nothing.
TEST_F(Commands, SelectAllTakesEveryBoxAndCordAsOneDrag) {
  if (!g_client) {
    g_client = class_new("commandstestclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(g_client, yol_method(client_notify), "notify", A_CANT, 0);
    class_register(gensym("nobox"), g_client);
  }
  auto *client = static_cast<Client *>(object_alloc(g_client));
  std::vector<std::string> heard;
  client->heard = &heard;
  object_attach_byptr_register(client, &standin->ob, gensym("nobox"));
  pc->menu_selectall();
  EXPECT_EQ(pc->boxselectcount(), 4);
  EXPECT_EQ(pc->lineselectcount(), 2);
  std::erase_if(heard, [](const std::string &m) { return m == "attr_modified"; });
  EXPECT_EQ(heard, (std::vector<std::string>{"startdrag", "enddrag"}));
  standin->setLocked(true);
  heard.clear();
  pc->menu_selectall();
  EXPECT_EQ(pc->boxselectcount() + pc->lineselectcount(), 0);
  EXPECT_TRUE(heard.empty());
  object_detach_byptr(client, &standin->ob);
  object_free(client);
}

// "Bring forward" and "send backward" are offered when a selected box can move that way, never
// when every box is selected.
TEST_F(Commands, ArrangeCommandsAreOfferedOnlyWhereABoxCanMove) {
  t_object *back = nth(0), *front = nth(3);
  struct Case {
    const char *name;
    std::vector<t_object *> boxes;
    bool forward, backward;
  } cases[] = {
      {"nothing", {}, false, false},
      {"the back-most box", {back}, true, false},
      {"the front-most box", {front}, false, true},
      {"the two in the middle", {nth(1), nth(2)}, true, true},
      {"every box", {a, b, c2, d}, false, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    selectBoxes(k.boxes);
    EXPECT_EQ(pc->canAnySelectedMoveForward(), k.forward);
    EXPECT_EQ(pc->canAnySelectedMoveBackward(), k.backward);
  }
}

// The selection record, field by field in its order: counts of boxes and cords by what they are
// and can do, the common legacy colour index, and the one field it leaves alone.
TEST_F(Commands, SelectionInfoFillsTheRecordInItsFieldOrder) {
  jbox_set_hidden(a, 1);
  object_attr_setlong(a, gensym("ignoreclick"), 1);
  jbox_set_background(b, 1);
  object_attr_setlong(c2, gensym("presentation"), 1);
  jpatchline_set_hidden(cd, 1);
  // Colours of the legacy table (entries 12 and 9), which the index lookup finds.
  const t_jrgba entry{0.4, 0.4, 0.8, 1.0}, other{0.6, 0.6, 1.0, 1.0};
  for (t_object *cord : {ab, cd}) jpatchline_set_color(cord, &entry);
  for (t_object *box : {a, b, c2}) jbox_set_color(box, &entry);
  const t_int32 index = get_boxcolor_index_from_jrgba(&entry);
  ASSERT_EQ(index, 12);
  selectBoxes({a, b, c2});
  selectCords({ab, cd});
  t_pvselinfo info{};
  info.unused = 77;
  pc->menu_selectioninfo(&info);
  // boxes, cords, hidden boxes, hidden cords, responding, ignoring (user may set), background,
  // with colour, colour index, untouched, info, fixwidth, subpatcher, presentation, watchpoints,
  // flagged watchpoints, same class, editing.
  EXPECT_EQ(fields(info), (std::vector<t_int32>{3, 2, 1, 1, 2, 1, 1, 3, index, 77, 0, 3, 0, 1, 0, 0, 1, 0}));
  // One box of another colour mixes them; a box of another class ends "same class".
  jbox_set_color(b, &other);
  t_object *x = cmdtest::cmdbox(p, 250, 20);
  selectBoxes({a, b, x});
  pc->menu_selectioninfo(&info);
  EXPECT_EQ(info.colorindex, -2);
  EXPECT_EQ(info.sameclass, 0);
  EXPECT_EQ(info.unused, 77);
}

// A pasted picture is centred in the visible canvas along each axis where it fits, else it starts at
// the visible edge. (The clipboard here has no picture flavour, so the paste itself never gets one.)
TEST_F(Commands, APastedPictureIsCentredWhereItFits) {
  const t_rect visible{100, 50, 400, 300};
  struct Case {
    const char *name;
    double w, h, x, y;
  } cases[] = {
      {"fits", 200, 100, 200, 150},
      {"wider", 500, 100, 100, 150},
      {"taller", 200, 300, 200, 50},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const t_rect r = PatcherComponent::pictureRectInView(visible, k.w, k.h);
    EXPECT_EQ(std::vector<double>({r.x, r.y, r.width, r.height}), std::vector<double>({k.x, k.y, k.w, k.h}));
  }
  const t_atom_long before = nboxes();
  pc->menu_pastepic();
  EXPECT_EQ(nboxes(), before);
}

// The scale commands toggle their tool: the same command again removes it, the other mode replaces
// it, and any change of the selection removes it.
TEST_F(Commands, TheScaleCommandsToggleAndReplaceTheirTool) {
  selectBoxes({a, b});
  pc->menu_scale();
  BoxScalingComponent *tool = pc->getBoxScalingTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(pc->isScaleActive());
  EXPECT_FALSE(pc->isScaleSpaceActive());
  EXPECT_EQ(tool->getParentComponent(), pc->getToolsLayer());
  // The frame holds both boxes and the margin.
  double x, y, w, h;
  tool->getBoundsCanvasRelative(x, y, w, h);
  const t_rect r = rect(b);
  EXPECT_EQ(std::vector<double>({x, y, w, h}),
            std::vector<double>({14, 14, r.x + r.width - 20 + 12, r.y + r.height - 20 + 12}));
  pc->menu_scale();
  EXPECT_EQ(pc->getBoxScalingTool(), nullptr);

  pc->menu_scalespace();
  EXPECT_TRUE(pc->isScaleSpaceActive());
  pc->menu_scale();
  ASSERT_NE(pc->getBoxScalingTool(), nullptr);
  EXPECT_TRUE(pc->getBoxScalingTool()->getScaleMode());
  EXPECT_FALSE(pc->isScaleSpaceActive());
  selectBoxes({a});
  EXPECT_EQ(pc->getBoxScalingTool(), nullptr);
  EXPECT_FALSE(pc->isScaleActive());
}

// A corner dragged by (+10, +10) on a span of 100 by 100: in scale mode a box at the span's top-left
// grows by a tenth, in spacing mode it keeps its size (Command swaps the modes); a box at the
// centre moves by (+5, +5) either way. A cord between two selected boxes keeps its corners' place in
// the frame. Each drag is one undo step.
TEST_F(Commands, TheScaleToolStretchesTheSelectionWithItsFrame) {
  t_object *corner = cmdtest::cmdbox(p, 300, 200, 50, 20);
  t_object *centre = cmdtest::cmdbox(p, 350, 250, 50, 50);
  ASSERT_TRUE(jbox_get_growboth(corner));
  t_object *join = cord(corner, 0, centre, 0);
  ASSERT_NE(join, nullptr);
  t_atom mid[2] = {yoltest::F(320), yoltest::F(240)};
  object_attr_setvalueof(join, gensym("midpoints"), 2, mid);
  struct Case {
    const char *name;
    bool scaleMode, command;
    double width, height;
  } cases[] = {
      {"scale", true, false, 55, 22},
      {"spacing", false, false, 50, 20},
      {"scale with Command", true, true, 50, 20},
      {"spacing with Command", false, true, 55, 22},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    selectBoxes({corner, centre});
    k.scaleMode ? pc->menu_scale() : pc->menu_scalespace();
    BoxScalingComponent *tool = pc->getBoxScalingTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->getSpan().width, 100);
    const t_atom_long undosBefore = undos();
    // Press on the bottom-right handle, drag it by (10, 10) canvas units, release.
    int x0, y0, x1, y1;
    pc->canvasToComponentPosition(tool, 400, 300, x0, y0);
    pc->canvasToComponentPosition(tool, 410, 310, x1, y1);
    ASSERT_EQ(tool->whichSizingRect(x0, y0), 4);
    const juce::Time now = juce::Time::getCurrentTime();
    using Source = juce::MouseInputSource;
    const juce::ModifierKeys mods(juce::ModifierKeys::leftButtonModifier |
                                  (k.command ? juce::ModifierKeys::commandModifier : 0));
    auto event = [&](int px, int py, juce::ModifierKeys m) {
      const juce::Point<float> at(static_cast<float>(px), static_cast<float>(py)),
          down(static_cast<float>(x0), static_cast<float>(y0));
      return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, m,
                              Source::defaultPressure, Source::defaultOrientation, Source::defaultRotation,
                              Source::defaultTiltX, Source::defaultTiltY, tool, tool, now, down, now, 1,
                              false);
    };
    tool->mouseDown(event(x0, y0, mods));
    tool->mouseDrag(event(x1, y1, mods));
    EXPECT_NEAR(rect(corner).width, k.width, 1e-9);
    EXPECT_NEAR(rect(corner).height, k.height, 1e-9);
    EXPECT_NEAR(rect(corner).x, 300, 1e-9);
    EXPECT_NEAR(rect(centre).x, 355, 1e-9);
    EXPECT_NEAR(rect(centre).y, 255, 1e-9);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(join, gensym("midpoints"), &ac, &av), 0);
    ASSERT_EQ(ac, 2);
    EXPECT_NEAR(atom_getfloat(av), 322, 1e-9);
    EXPECT_NEAR(atom_getfloat(av + 1), 244, 1e-9);
    sysmem_freeptr(av);
    tool->mouseUp(event(x1, y1, juce::ModifierKeys()));
    EXPECT_EQ(undos(), undosBefore + 1);
    jpatchercontroller_undo(c);
    EXPECT_EQ(rect(corner).width, 50);
    EXPECT_EQ(rect(centre).x, 350);
    ac = 0;
    av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(join, gensym("midpoints"), &ac, &av), 0);
    EXPECT_NEAR(atom_getfloat(av), 320, 1e-9);
    sysmem_freeptr(av);
    pc->removeBoxScalingTool();
  }
}

// A colour index above 2 takes the legacy box colour two entries lower for every selected cord and
// box; 2 or less puts each back to its class's default. Neither is an undo step.
TEST_F(Commands, ColourIndexColoursTheSelectedCordsAndBoxes) {
  selectBoxes({a});
  selectCords({ab});
  t_jrgba defaultBox{}, defaultCord{};
  jbox_get_color(a, &defaultBox);
  jpatchline_get_color(ab, &defaultCord);
  const t_atom_long undosBefore = undos();
  pc->menu_wcolor(5);
  t_jrgba entry{}, box{}, line{};
  set_jrgba_from_boxcolor_index(3, &entry);
  jbox_get_color(a, &box);
  jpatchline_get_color(ab, &line);
  EXPECT_EQ(get_boxcolor_index_from_jrgba(&box), get_boxcolor_index_from_jrgba(&entry));
  EXPECT_EQ(get_boxcolor_index_from_jrgba(&line), get_boxcolor_index_from_jrgba(&entry));
  t_jrgba other{};
  jbox_get_color(b, &other);
  EXPECT_EQ(other.red, defaultBox.red);
  pc->menu_wcolor(2);
  jbox_get_color(a, &box);
  jpatchline_get_color(ab, &line);
  EXPECT_EQ(std::vector<double>({box.red, box.green, box.blue, box.alpha}),
            std::vector<double>({defaultBox.red, defaultBox.green, defaultBox.blue, defaultBox.alpha}));
  EXPECT_EQ(std::vector<double>({line.red, line.green, line.blue, line.alpha}),
            std::vector<double>({defaultCord.red, defaultCord.green, defaultCord.blue, defaultCord.alpha}));
  EXPECT_EQ(undos(), undosBefore);
}

// The font panel is set to the selected boxes, else to the box being edited, else to the patcher,
// with the view; the colour popup gets the selected cords, then the boxes. Without the tools both
// do nothing.
TEST_F(Commands, FontPanelAndColourPopupGetTheSelection) {
  selectBoxes({b, a});
  selectCords({cd});
  pc->menu_showfontpanel();
  pc->menu_colorpopup();
  yoltest::ToolsStandin &tools = yoltest::tools_standin();
  pc->menu_showfontpanel();
  EXPECT_EQ(tools.fontpanel, (std::vector<std::string>{"set", "show"}));
  EXPECT_EQ(tools.fontpanelset, (std::vector<t_object *>{b, a}));
  EXPECT_EQ(tools.fontpanelview, &standin->ob);
  pc->menu_colorpopup();
  EXPECT_EQ(tools.colourpopups, 1);
  EXPECT_EQ(tools.colourpopup, (std::vector<t_object *>{cd, b, a}));
  pc->getSelectedBoxes().deselectAll();
  pc->getSelectedLines().deselectAll();
  pc->menu_showfontpanel();
  EXPECT_EQ(tools.fontpanelset, (std::vector<t_object *>{p}));
  pc->menu_hidefontpanel();
  EXPECT_EQ(tools.fontpanel.back(), "hide");
  pc->menu_colorpopup();
  EXPECT_EQ(tools.colourpopups, 1);
}

// The inspector, prototype and help commands reach the view or the selected boxes.
TEST_F(Commands, InspectorPrototypeAndHelpCommandsReachTheViewAndTheBoxes) {
  t_object *x = cmdtest::cmdbox(p, 250, 20);
  t_object *y = cmdtest::cmdbox(p, 250, 120);
  cmdtest::heard().clear();
  selectBoxes({x, y});
  pc->menu_dialog(false);
  pc->menu_dialog(true);
  pc->menu_prototype(gensym("proto"));
  pc->menu_saveprototype();
  std::vector<std::string> sent;
  for (const yoltest::ViewMessage &m : *standin->log)
    if (m.message.find("notify") == std::string::npos) sent.push_back(m.message);
  EXPECT_EQ(sent, (std::vector<std::string>{"inspector", "nameinspector", "applyboxprototype",
                                            "applyboxprototype"}));
  EXPECT_EQ(standin->of("inspector")[0].objects, (std::vector<t_object *>{x, y}));
  EXPECT_EQ(standin->of("applyboxprototype")[1].objects, (std::vector<t_object *>{y}));
  EXPECT_EQ(standin->of("applyboxprototype")[1].text, "proto");
  selectBoxes({y});
  pc->menu_saveprototype();
  ASSERT_EQ(standin->of("saveboxprototype").size(), 1u);
  EXPECT_EQ(standin->of("saveboxprototype")[0].objects, (std::vector<t_object *>{y}));

  selectBoxes({x, y});
  pc->menu_help();
  pc->menu_reference();
  pc->menu_queryselected();
  pc->menu_font(3, 14);
  EXPECT_EQ(cmdtest::selectors(), (std::vector<std::string>{"help", "help", "reference", "reference",
                                                            "openquery", "openquery", "bfont", "bfont"}));
  EXPECT_EQ(cmdtest::heard().back().a, 3);
  EXPECT_EQ(cmdtest::heard().back().b, 14);
}

// The layer commands invert or set what the view shows; "lock background" inverts the patcher's.
TEST_F(Commands, LayerCommandsInvertOrSetWhatTheViewShows) {
  pc->menu_showfg();
  EXPECT_FALSE(pc->getForegroundVisible());
  pc->menu_showfg();
  EXPECT_TRUE(pc->getForegroundVisible());
  pc->menu_hidebackground();
  EXPECT_FALSE(pc->getBackgroundVisible());
  pc->menu_showbg();
  EXPECT_TRUE(pc->getBackgroundVisible());
  pc->menu_hideobjectconnections();
  EXPECT_FALSE(pc->getConnectionsVisible());
  EXPECT_FALSE(pc->getLayer(PatcherComponentBase::cords)->isVisible());
  pc->menu_showobjectconnections();
  EXPECT_TRUE(pc->getConnectionsVisible());
  pc->menu_lockbg();
  EXPECT_TRUE(jpatcher_get_bglocked(p));
  pc->menu_lockbg();
  EXPECT_FALSE(jpatcher_get_bglocked(p));
}

// Dragging the frame's inside moves the boxes as one undo step, with the move in the Clue window
// while the layout bubbles are off; a box that does not grow only moves in scale mode too, and a box
// that grows only in width keeps its height ratio and scales its font, which undo puts back. A
// press outside the handles passes through the tool.
TEST_F(Commands, TheScaleToolMovesAndScalesEachKindOfBox) {
  const t_uint8 bubbles = g_yol_layoutbubbles;
  g_yol_layoutbubbles = 0;
  jclue_writetext(0, "", "");
  t_object *grows = cmdtest::cmdbox(p, 300, 200, 50, 20);
  t_object *fixed = cmdtest::cmdbox(p, 350, 250, 50, 50);
  reinterpret_cast<t_jbox *>(fixed)->b_nogrow = 1;
  reinterpret_cast<t_jbox *>(fixed)->b_growboth = 0;
  t_object *text = obox("+ 7", 300, 270);
  const t_rect textStart = rect(text);
  const double fontStart = jbox_get_fontsize(text);
  selectBoxes({grows, fixed, text});
  pc->menu_scale();
  BoxScalingComponent *tool = pc->getBoxScalingTool();
  ASSERT_NE(tool, nullptr);
  const t_rect span = tool->getSpan();
  ASSERT_EQ(span.x, 300);
  ASSERT_EQ(span.width, 100);
  auto drag = [&](double fromX, double fromY, double toX, double toY) {
    int x0, y0, x1, y1;
    pc->canvasToComponentPosition(tool, fromX, fromY, x0, y0);
    pc->canvasToComponentPosition(tool, toX, toY, x1, y1);
    const juce::Time now = juce::Time::getCurrentTime();
    using Source = juce::MouseInputSource;
    const juce::Point<float> down(static_cast<float>(x0), static_cast<float>(y0));
    auto event = [&](int px, int py, juce::ModifierKeys m) {
      const juce::Point<float> at(static_cast<float>(px), static_cast<float>(py));
      return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, m,
                              Source::defaultPressure, Source::defaultOrientation, Source::defaultRotation,
                              Source::defaultTiltX, Source::defaultTiltY, tool, tool, now, down, now, 1,
                              false);
    };
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    tool->mouseDown(event(x0, y0, left));
    tool->mouseDrag(event(x1, y1, left));
    const juce::String feedback = tool->getFeedbackText();
    tool->mouseUp(event(x1, y1, juce::ModifierKeys()));
    return feedback;
  };
  // The inside: all three move by (20, 10), one step.
  int px, py;
  pc->canvasToComponentPosition(tool, 310, 215, px, py);
  EXPECT_EQ(tool->whichSizingRect(px, py), BoxScalingComponent::HANDLE_BODY);
  t_atom_long undosBefore = undos();
  EXPECT_EQ(drag(310, 215, 330, 225), juce::String::fromUTF8("\xce\x94x=20 \xce\x94y=10"));
  EXPECT_EQ(rect(grows).x, 320);
  EXPECT_EQ(rect(fixed).y, 260);
  EXPECT_EQ(rect(text).x, textStart.x + 20);
  EXPECT_EQ(undos(), undosBefore + 1);
  EXPECT_EQ(clue(),
            "Move Objects: " + std::string(juce::String::fromUTF8("\xce\x94x=20 \xce\x94y=10").toRawUTF8()));
  jpatchercontroller_undo(c);
  EXPECT_EQ(rect(grows).x, 300);

  // The right edge out by 100: twice the width.
  const t_rect now = tool->getSpan();
  undosBefore = undos();
  // The box that does not grow keeps its width, so the frame is now 150 wide.
  EXPECT_EQ(drag(now.x + now.width, now.y + now.height / 2, now.x + now.width + 100, now.y + now.height / 2)
                .upToFirstOccurrenceOf(" ", true, false),
            "width=150.0% ");
  EXPECT_EQ(clue().rfind("Scale Objects: ", 0), 0u);
  EXPECT_EQ(rect(fixed).width, 50);
  EXPECT_EQ(rect(fixed).height, 50);
  EXPECT_EQ(rect(fixed).x, 400);
  EXPECT_EQ(rect(grows).width, 100);
  EXPECT_EQ(rect(grows).height, 20);
  EXPECT_NEAR(rect(text).width, textStart.width * 2, 1e-9);
  EXPECT_GT(rect(text).height, textStart.height);  // the box's own height for its larger font
  EXPECT_NEAR(jbox_get_fontsize(text), fontStart * 2, 1e-9);
  EXPECT_EQ(undos(), undosBefore + 1);
  jpatchercontroller_undo(c);
  EXPECT_EQ(jbox_get_fontsize(text), fontStart);
  EXPECT_EQ(rect(text).width, textStart.width);

  // Outside the frame and its handles the tool takes no press.
  int ox, oy;
  pc->canvasToComponentPosition(tool, 300 - 3, 197, ox, oy);
  EXPECT_TRUE(tool->hitTest(ox, oy));  // the top-left handle reaches past the corner
  pc->canvasToComponentPosition(tool, 350, 200 - 5, ox, oy);
  EXPECT_FALSE(tool->hitTest(ox, oy));
  g_yol_layoutbubbles = bubbles;
}

// The tool draws the outlines of its nine handles in the editing background's contrasting colour at
// alpha 0.75, and fills nothing.
TEST_F(Commands, TheScaleToolDrawsItsHandles) {
  selectBoxes({c2, d});
  pc->menu_scale();
  ASSERT_NE(pc->getBoxScalingTool(), nullptr);
  const juce::Image image = standin->render();
  viewtest::save(image, "scale_tool");
  const t_rect span = pc->getBoxScalingTool()->getSpan();
  const juce::Colour paper = pc->getEditingBackgroundColour().value_or(juce::Colours::white);
  const juce::Colour ink = paper.interpolatedWith(paper.contrasting(0.75f), 0.75f);
  // The darkest pixel at the outer corner of the top-left handle is its outline; inside the handle,
  // off the frame's own edges, is the background.
  const juce::Point<int> from = standin->at(span.x - 5, span.y - 5), to = standin->at(span.x - 3, span.y - 3);
  juce::Colour darkest = paper;
  for (int y = from.y; y <= to.y; ++y)
    for (int x = from.x; x <= to.x; ++x)
      if (image.getPixelAt(x, y).getBrightness() < darkest.getBrightness()) darkest = image.getPixelAt(x, y);
  EXPECT_LT(std::abs(darkest.getBrightness() - ink.getBrightness()), 0.05f) << darkest.toString();
  const juce::Point<int> inside = standin->at(span.x - 2, span.y - 2);
  EXPECT_TRUE(viewtest::near(image.getPixelAt(inside.x, inside.y), paper))
      << image.getPixelAt(inside.x, inside.y).toString();
}

}  // namespace
