// Selection, moving and sizing boxes in a patcher view: the selection sets and what the view exports
// of them, the handles of boxes selected in presentation, and moves and sizes as single undoable
// transactions of the patcher's editing controller, over object boxes of a real patcher.
#include <memory>

#include "controller/controller_fixture.h"
#include "view/patcher_standin.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_register.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchline.h"

namespace {

using ctltest::O;

// Shows a box (or a cord) in the component, as a box component does.
class ShownBox : public SelectableComponent {
 public:
  ShownBox(PatcherComponent &pc, t_object *box)
      : SelectableComponent(&pc.getZoomController()), pc_(pc), box_(box) {}
  t_object *getObject() override { return box_; }
  t_symbol *getType() override { return gensym(cord ? "patchline" : "box"); }
  bool canSelect() override { return selectable; }
  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override {
    t_rect r{};
    if (!cord) jbox_get_rect_for_view(box_, pc_.getPatcherView(), &r);
    x = r.x - 3;
    y = r.y - 3;
    w = r.width + 6;
    h = r.height + 6;
  }
  bool selectable = true;
  bool cord = false;

 private:
  PatcherComponent &pc_;
  t_object *box_;
};

// A client of the view: what the view's clients are told, in order, with the data.
struct Client {
  t_object ob;
  std::vector<std::pair<std::string, void *>> *heard;
};
t_class *g_client = nullptr;
t_yol_err client_notify(Client *x, t_symbol *, t_symbol *msg, void *, void *data) {
  x->heard->emplace_back(msg->s_name, data);
  return 0;
}
void client_free(Client *x) { delete x->heard; }

class Selection : public viewtest::ToolkitSuite<ctltest::ControllerFixture> {
 protected:
  void SetUp() override {
    ToolkitSuite::SetUp();
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    a = obox("+ 5", 100, 100);
    b = obox("* 2", 200, 100);
    k = obox("t b", 100, 300);
    use_view(0, 0, 300, 200);
    pc = std::make_unique<PatcherComponent>(p, &view->ob);
    pc->getViewport().setScrollBarsShown(false, false);
    pc->setSize(300, 200);
    if (!g_client) {
      g_client =
          class_new("selectiontestclient", nullptr, yol_method(client_free), sizeof(Client), nullptr, 0);
      class_addmethod(g_client, yol_method(client_notify), "notify", A_CANT, 0);
      class_register(gensym("nobox"), g_client);
    }
    client = static_cast<Client *>(object_alloc(g_client));
    client->heard = new std::vector<std::pair<std::string, void *>>;
    object_attach_byptr_register(client, &view->ob, gensym("nobox"));
  }
  void TearDown() override {
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    pc.reset();
    object_detach_byptr(client, &view->ob);
    object_free(client);
    ToolkitSuite::TearDown();
  }
  ShownBox *show(t_object *box, PatcherComponentBase::Layer layer = PatcherComponentBase::foreground) {
    auto *shownBox = new ShownBox(*pc, box);
    pc->getLayer(layer)->addAndMakeVisible(shownBox);
    shownBox->updateComponentBounds();
    return shownBox;
  }
  SelectableComponent *shown(t_object *box) { return pc->boxComponentFromBox(box); }
  void select(std::vector<t_object *> boxes) {
    std::vector<t_atom> av;
    for (t_object *o : boxes) av.push_back(O(o));
    pc->setSelectedBoxes(static_cast<t_atom_long>(av.size()), av.data());
  }
  std::vector<t_object *> selected() {
    std::vector<t_object *> v;
    SelectedComponentSet &set = pc->getSelectedBoxes();
    for (int i = 0; i < set.getNumSelected(); ++i) v.push_back(set.getSelectedItem(i)->getObject());
    return v;
  }
  std::vector<BoxSizingComponent *> handles() {
    std::vector<BoxSizingComponent *> v;
    for (juce::Component *child : pc->getToolsLayer()->getChildren())
      if (BoxSizingComponent::isBoxSizingComponent(child))
        v.push_back(static_cast<BoxSizingComponent *>(child));
    return v;
  }
  void shift(bool down) {
    juce::ModifierKeys::currentModifiers =
        down ? juce::ModifierKeys(juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
  }
  void move(std::vector<t_object *> boxes, double dx, double dy) {
    std::vector<t_atom> av;
    for (t_object *o : boxes) av.push_back(O(o));
    pc->beginMoveBoxes(static_cast<t_atom_long>(av.size()), av.data(), "Move");
    pc->moveBoxes(dx, dy);
    pc->endMoveBoxes();
  }
  void presentation(t_object *box) { jbox_setpresentation(reinterpret_cast<t_jbox *>(box), 1); }

  // What the view's clients heard: the messages, in order.
  std::vector<std::string> heard() {
    std::vector<std::string> v;
    for (auto &h : *client->heard) v.push_back(h.first);
    return v;
  }

  t_object *a = nullptr, *b = nullptr, *k = nullptr;
  std::unique_ptr<PatcherComponent> pc;
  Client *client = nullptr;
};

TEST_F(Selection, TheViewSelectsExactlyTheBoxesItShowsAndHandsThemOutBetweenEmptyAtoms) {
  t_object *unshown = obox("f", 400, 400);
  select({b, unshown, a});
  EXPECT_EQ(selected(), (std::vector<t_object *>{b, a}));
  EXPECT_TRUE(shown(a)->isSelected());
  EXPECT_FALSE(shown(k)->isSelected());
  EXPECT_EQ(pc->boxselectcount(), 2);
  // The view's clients hear of each change through the view's "selectedboxes" attribute.
  ASSERT_EQ(heard(), (std::vector<std::string>{"attr_modified", "attr_modified"}));
  EXPECT_EQ(client->heard->back().second, object_attr_get(&view->ob, gensym("selectedboxes")));

  t_atom_long n = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(pc->getSelectedBoxes(&n, &av, 1, 1), 0);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(atom_gettype(av), A_NOTHING);
  EXPECT_EQ(atom_getobj(av + 1), b);
  EXPECT_EQ(atom_getobj(av + 2), a);
  EXPECT_EQ(atom_gettype(av + 3), A_NOTHING);
  // Into the caller's array when it is large enough; -1 when short or without pointers.
  t_atom_long three = 3;
  EXPECT_EQ(pc->getSelectedBoxes(&three, &av, 1, 1), -1);
  EXPECT_EQ(pc->getSelectedBoxes(&n, &av), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(pc->getSelectedBoxes(nullptr, &av), -1);
  EXPECT_EQ(pc->getSelectedBoxes(&n, nullptr), -1);
  sysmem_freeptr(av);

  // Selecting again replaces the selection; an empty one gives no array.
  select({});
  n = 0;
  av = nullptr;
  EXPECT_EQ(pc->getSelectedBoxes(&n, &av), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(av, nullptr);
  EXPECT_FALSE(shown(a)->isSelected());

  // A component that cannot be selected now (a box whose text is being edited) stays out.
  ShownBox *editing = show(obox("f", 10, 10));
  editing->selectable = false;
  select({b});
  pc->getSelectedBoxes().addToSelection(editing);
  EXPECT_EQ(selected(), std::vector<t_object *>{b});
  EXPECT_FALSE(editing->isSelected());

  // Every change forgets the last duplicated span.
  pc->setLastDuplicatedSpan({1, 2, 3, 4});
  select({b});
  EXPECT_EQ(pc->getLastDuplicatedSpan().width, 0);
}

TEST_F(Selection, CordsHaveASetOfTheirOwn) {
  t_object *line = cord(a, 0, b, 0);
  auto *shownCord = new ShownBox(*pc, line);
  shownCord->cord = true;
  pc->getLayer(PatcherComponentBase::cords)->addAndMakeVisible(shownCord);
  t_atom av[2] = {O(line), O(a)};
  pc->setSelectedLines(2, av);
  EXPECT_EQ(pc->lineselectcount(), 1);
  EXPECT_EQ(pc->boxselectcount(), 0);
  t_atom_long n = 0;
  t_atom *out = nullptr;
  ASSERT_EQ(pc->getSelectedLines(&n, &out), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getobj(out), line);
  sysmem_freeptr(out);
}

TEST_F(Selection, TheViewsModeDropsWhatItCannotShow) {
  presentation(a);
  select({a, b});
  view->presentation = 1;
  pc->patcherviewnotify_presentation();
  EXPECT_EQ(selected(), std::vector<t_object *>{a});
  // In presentation only boxes in presentation can be selected.
  select({b, a});
  EXPECT_EQ(selected(), std::vector<t_object *>{a});

  view->locked = 1;
  pc->patcherviewnotify_locked();
  EXPECT_TRUE(selected().empty());
  EXPECT_TRUE(handles().empty());
}

TEST_F(Selection, ABoxSelectedInPresentationCarriesEightHandles) {
  presentation(a);
  presentation(b);
  reinterpret_cast<t_jbox *>(b)->b_nogrow = 1;
  view->presentation = 1;
  select({a});
  std::vector<BoxSizingComponent *> h = handles();
  ASSERT_EQ(h.size(), 8u);
  const SizingMode order[] = {SIZING_RIGHT,   SIZING_LEFT,     SIZING_TOP,         SIZING_BOTTOM,
                              SIZING_TOPLEFT, SIZING_TOPRIGHT, SIZING_BOTTOMRIGHT, SIZING_BOTTOMLEFT};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(h[i]->getSizingMode(), order[i]) << i;
    EXPECT_EQ(h[i]->getBoxComponent(), shown(a));
    // A box that grows in width only: only the side handles resize it.
    EXPECT_EQ(h[i]->isActive(), order[i] == SIZING_RIGHT || order[i] == SIZING_LEFT) << i;
  }
  // The right handle is centred on the right border, half way down.
  t_rect r{};
  jbox_get_rect_for_view(a, &view->ob, &r);
  t_jboxdrawparams params{};
  jbox_getdrawparams(reinterpret_cast<t_jbox *>(a), reinterpret_cast<struct _patcherview *>(&view->ob),
                     &params);
  double x, y, w, hh;
  h[0]->getBoundsCanvasRelative(x, y, w, hh);
  EXPECT_DOUBLE_EQ(x, r.x + r.width - params.d_borderthickness / 2 - 4);
  EXPECT_DOUBLE_EQ(y, r.y + r.height / 2 - 4);
  EXPECT_DOUBLE_EQ(w, 8);

  // Painted: an active handle outlined in black, an inactive one in light grey.
  juce::Image image(juce::Image::ARGB, 300, 200, true, juce::SoftwareImageType());
  {
    juce::Graphics g(image);
    pc->paintEntireComponent(g, true);
  }
  viewtest::save(image, "selection_handles");
  const auto edge = [&](BoxSizingComponent *handle) {
    const juce::Point<int> at = pc->getLocalPoint(handle, juce::Point<int>(0, handle->getHeight() / 2));
    return image.getPixelAt(at.x, at.y);
  };
  EXPECT_TRUE(viewtest::near(edge(h[0]), juce::Colours::black));
  EXPECT_TRUE(viewtest::near(edge(h[2]), juce::Colours::lightgrey));
  // The box is painted under its handles (its top border, between two handles), though this view
  // does not answer the messages that reach a box's layers.
  const juce::Point<int> top = pc->getLocalPoint(shown(a), juce::Point<int>(shown(a)->getWidth() / 4, 3));
  EXPECT_FALSE(viewtest::near(image.getPixelAt(top.x, top.y), pc->getCurrentBackgroundColour()));

  // Bringing the handles up to date never doubles them; deselecting takes them away.
  pc->updateSelectionForView(pc->getSelectedBoxes());
  EXPECT_EQ(handles().size(), 8u);
  select({a, b});
  h = handles();
  ASSERT_EQ(h.size(), 16u);
  for (size_t i = 8; i < 16; ++i) EXPECT_FALSE(h[i]->isActive()) << "nogrow " << i;
  select({b});
  EXPECT_EQ(handles().size(), 8u);
  select({});
  EXPECT_TRUE(handles().empty());

  // Outside presentation a selected box has none.
  view->presentation = 0;
  select({a});
  EXPECT_TRUE(handles().empty());
}

TEST_F(Selection, MovingBoxesIsOneTransactionThatOneUndoTakesBack) {
  const t_rect ra = rect(a), rb = rect(b);
  t_atom av[2] = {O(a), O(b)};
  pc->beginMoveBoxes(2, av, "Move");
  EXPECT_TRUE(pc->isMovingBoxes());
  EXPECT_TRUE(pc->getBoundsUpdateSuppressed());
  pc->moveBoxes(10, 5);
  pc->moveBoxes(30, 12);  // from the start, not from the last step
  EXPECT_EQ(rect(a).x, ra.x + 30);
  EXPECT_EQ(rect(a).y, ra.y + 12);
  EXPECT_EQ(rect(b).x, rb.x + 30);
  pc->endMoveBoxes();
  EXPECT_FALSE(pc->isMovingBoxes());
  EXPECT_FALSE(pc->getBoundsUpdateSuppressed());
  EXPECT_EQ(undoname(), "Move Boxes");
  EXPECT_EQ(heard(), (std::vector<std::string>{"startmoveboxes", "endmoveboxes"}));
  EXPECT_EQ(undos(), 1);
  EXPECT_EQ(transactions(), 0);
  ASSERT_EQ(jpatchercontroller_undo(c), 0);
  EXPECT_EQ(rect(a).x, ra.x);
  EXPECT_EQ(rect(a).y, ra.y);
  EXPECT_EQ(rect(b).x, rb.x);

  select({k});
  pc->beginMoveSelectedBoxes();
  pc->moveBoxes(5, 0);
  // A second begin during a move ends it.
  pc->beginMoveSelectedBoxes();
  EXPECT_FALSE(pc->isMovingBoxes());
  EXPECT_EQ(undoname(), "Move Box");
  EXPECT_EQ(rect(k).x, 105);
}

TEST_F(Selection, ShiftKeepsASmallDragOnOneAxis) {
  struct Case {
    double dx, dy, mx, my;
  };
  const Case cases[] = {
      {30, 7, 30, 0},   {30, 12, 30, 12}, {-7, 30, 0, 30}, {9, -9, 9, 0},  // a tie drops dy
      {9.9, 3, 9.9, 0},
  };
  shift(true);
  for (const Case &m : cases) {
    const t_rect before = rect(a);
    move({a}, m.dx, m.dy);
    EXPECT_NEAR(rect(a).x, before.x + m.mx, 1e-4) << m.dx << " " << m.dy;  // rectangles are floats
    EXPECT_NEAR(rect(a).y, before.y + m.my, 1e-4) << m.dx << " " << m.dy;
  }
}

TEST_F(Selection, CordsBetweenMovedBoxesKeepTheirShapeAndCordsToOthersTheirCorners) {
  t_object *ab = cord(a, 0, b, 0), *ak = cord(a, 0, k, 0);
  const double mids[] = {150, 160, 210, 160};
  object_attr_setdouble_array(ab, gensym("midpoints"), 4, mids);
  object_attr_setdouble_array(ak, gensym("midpoints"), 4, mids);
  auto *lab = reinterpret_cast<t_jpatchline *>(ab), *lak = reinterpret_cast<t_jpatchline *>(ak);
  ASSERT_NE(lab->l_midpoints, nullptr);
  ASSERT_NE(lak->l_midpoints, nullptr);
  const t_pt ab0 = lab->l_midpoints->points[0], ab1 = lab->l_midpoints->points[1];
  const t_pt ak0 = lak->l_midpoints->points[0], ak1 = lak->l_midpoints->points[1];
  move({a, b}, 30, 12);
  EXPECT_EQ(lab->l_midpoints->points[0].x, ab0.x + 30);
  EXPECT_EQ(lab->l_midpoints->points[0].y, ab0.y + 12);
  EXPECT_EQ(lab->l_midpoints->points[1].x, ab1.x + 30);
  // (Its first corner stays under the moved outlet: the cord keeps its first segment upright.)
  EXPECT_EQ(lak->l_midpoints->points[0].y, ak0.y);
  EXPECT_EQ(lak->l_midpoints->points[1].x, ak1.x);
  EXPECT_EQ(lak->l_midpoints->points[1].y, ak1.y);
  // One undo puts the corners back with the boxes.
  jpatchercontroller_undo(c);
  EXPECT_EQ(lab->l_midpoints->points[0].x, ab0.x);
  EXPECT_EQ(lab->l_midpoints->points[1].y, ab1.y);
}

TEST_F(Selection, BoxesMovedOutOfSightAreScrolledIntoViewAtTheEnd) {
  PatcherViewport &vp = pc->getPatcherViewport();
  move({a}, 20, 20);  // still in view: no scroll
  EXPECT_FALSE(vp.isAnimating());
  move({a}, 1400, 1100);
  const t_rect r = rect(a);
  EXPECT_TRUE(vp.isAnimating());
  double x, y;
  pc->componentPositionToCanvas(vp.getViewedComponent(), vp.getViewPositionX(), vp.getViewPositionY(), x, y);
  EXPECT_DOUBLE_EQ(x + 300, r.x + r.width);
  EXPECT_DOUBLE_EQ(y + 200, r.y + r.height);
}

TEST_F(Selection, SizingIsOneTransactionAndWidthOnlyBoxesKeepTheirHeight) {
  const t_rect ra = rect(a);
  t_atom one[1] = {O(a)};
  pc->beginSizeBoxes(1, one, SIZING_BOTTOM);
  EXPECT_EQ(pc->getSizingMode(), SIZING_BOTTOM);
  pc->sizeBoxes(0, 30);
  EXPECT_DOUBLE_EQ(rect(a).height, ra.height);
  EXPECT_DOUBLE_EQ(rect(a).width, ra.width);
  pc->endSizeBoxes();
  EXPECT_EQ(pc->getSizingMode(), SIZING_NONE);

  t_atom two[2] = {O(a), O(b)};
  pc->beginSizeBoxes(2, two, SIZING_RIGHT);
  pc->sizeBoxes(40, 25);
  pc->endSizeBoxes();
  EXPECT_DOUBLE_EQ(rect(a).width, ra.width + 40);
  EXPECT_DOUBLE_EQ(rect(a).height, ra.height);
  EXPECT_EQ(undoname(), "Size Boxes");
  jpatchercontroller_undo(c);
  EXPECT_DOUBLE_EQ(rect(a).width, ra.width);
}

TEST_F(Selection, ARefusedWidthKeepsTheFixedEdge) {
  const t_rect ra = rect(a);
  t_atom one[1] = {O(a)};
  pc->beginSizeBoxes(1, one, SIZING_LEFT);
  pc->sizeBoxes(ra.width + 40, 0);  // the left edge dragged past the right one
  pc->endSizeBoxes();
  const t_rect r = rect(a);
  EXPECT_GE(r.width, 10);
  EXPECT_DOUBLE_EQ(r.x + r.width, ra.x + ra.width);
}

TEST_F(Selection, ShiftScalesTheFontWithTheWidthUntilItIsReleased) {
  const t_rect ra = rect(a);
  const double font = jbox_get_fontsize(a);
  t_atom one[1] = {O(a)};
  pc->beginSizeBoxes(1, one, SIZING_RIGHT);
  shift(true);
  pc->sizeBoxes(ra.width, 0);  // twice as wide
  EXPECT_NEAR(jbox_get_fontsize(a), 2 * font, 0.01);
  EXPECT_DOUBLE_EQ(rect(a).width, 2 * ra.width);
  shift(false);
  pc->sizeBoxes(20, 0);
  EXPECT_DOUBLE_EQ(jbox_get_fontsize(a), font);
  EXPECT_DOUBLE_EQ(rect(a).width, ra.width + 20);
  shift(true);
  pc->sizeBoxes(ra.width / 2, 0);
  pc->endSizeBoxes();
  EXPECT_NEAR(jbox_get_fontsize(a), 1.5 * font, 0.01);
  EXPECT_EQ(undoname(), "Size Box");
  jpatchercontroller_undo(c);
  EXPECT_DOUBLE_EQ(jbox_get_fontsize(a), font);
  EXPECT_DOUBLE_EQ(rect(a).width, ra.width);
}

// Hears what the component tells its listeners of moves and sizes.
struct MoveListener : PatcherComponentListener {
  std::vector<std::string> heard;
  void mouseDragBoxBegin(PatcherComponentBase *) override { heard.push_back("dragbegin"); }
  void mouseDraggedBox(PatcherComponentBase *) override { heard.push_back("dragged"); }
  void mouseDragBoxEnd(PatcherComponentBase *) override { heard.push_back("dragend"); }
  void mouseSizeBoxBegin(PatcherComponentBase *) override { heard.push_back("sizebegin"); }
  void mouseSizedBox(PatcherComponentBase *) override { heard.push_back("sized"); }
  void mouseSizeBoxEnd(PatcherComponentBase *) override { heard.push_back("sizeend"); }
};

TEST_F(Selection, ListenersHearOfMovesAndSizes) {
  MoveListener listener;
  pc->addPatcherComponentListener(&listener);
  select({a});
  pc->beginMoveSelectedBoxes();
  pc->moveBoxes(5, 5);  // not a drag on a box body: no step is told
  pc->setDraggingBoxBody(true);
  pc->moveBoxes(6, 6);
  pc->endMoveBoxes();
  pc->beginSizeSelectedBoxes(SIZING_RIGHT);
  pc->sizeBoxes(5, 0);  // no button down: no step is told
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
  pc->sizeBoxes(6, 0);
  pc->endSizeBoxes();
  pc->removePatcherComponentListener(&listener);
  EXPECT_EQ(listener.heard,
            (std::vector<std::string>{"dragbegin", "dragged", "dragend", "sizebegin", "sized", "sizeend"}));
}

TEST(AspectRatio, EdgesSizeTheOtherAxisAboutTheCentreAndCornersKeepTheOppositeCorner) {
  const t_rect start{0, 0, 100, 50};
  struct Case {
    SizingMode mode;
    double in[4];  // left, top, right, bottom as dragged
    double out[4];
  };
  const Case cases[] = {
      {SIZING_RIGHT, {0, 0, 200, 50}, {0, -25, 200, 75}},
      {SIZING_BOTTOM, {0, 0, 100, 100}, {-50, 0, 150, 100}},
      {SIZING_BOTTOMRIGHT, {0, 0, 150, 100}, {0, 0, 200, 100}},    // the height changed more
      {SIZING_TOPLEFT, {-50, -10, 100, 50}, {-50, -25, 100, 50}},  // the width changed more
      {SIZING_TOPRIGHT, {0, -50, 110, 50}, {0, -50, 200, 50}},
  };
  for (const Case &k : cases) {
    double l = k.in[0], t = k.in[1], r = k.in[2], b = k.in[3];
    constrainAspectRatio(k.mode, l, t, r, b, start);
    EXPECT_DOUBLE_EQ(l, k.out[0]) << k.mode;
    EXPECT_DOUBLE_EQ(t, k.out[1]) << k.mode;
    EXPECT_DOUBLE_EQ(r, k.out[2]) << k.mode;
    EXPECT_DOUBLE_EQ(b, k.out[3]) << k.mode;
  }
}

}  // namespace
