// Encapsulating the selection of an unlocked view into a subpatcher box and de-encapsulating it
// again, on real patchers under the real editing controller: which inlet and outlet boxes are
// made, in what order and where, the cords inside and outside, and one undo step each.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "controller/controller_fixture.h"
#include "patcherview_standin.h"
#include "view/patcher_standin.h"
#include "yol/ext_attrargs.h"
#include "yol/jbox.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchline.h"
#include "yol/jsubpatch.h"

namespace {

using Strings = std::vector<std::string>;

class Encapsulate : public viewtest::ToolkitSuite<ctltest::ControllerFixture> {
 protected:
  void SetUp() override {
    ToolkitSuite::SetUp();
    standin = yoltest::StandinView::make(p, 600, 400);
    standin->setLocked(false);
    pc = standin->component;
  }
  void TearDown() override {
    if (standin) object_free(standin);
    ToolkitSuite::TearDown();
  }

  void select(const std::vector<t_object *> &boxes) {
    std::vector<t_atom> av;
    for (t_object *b : boxes) av.push_back(ctltest::O(b));
    pc->setSelectedBoxes(static_cast<t_atom_long>(av.size()), av.data());
  }
  // A box of the patcher as the tests name it: an object box by its text, an inlet or outlet box by
  // the number its holder shows it under ("in0" in a patcher that no box holds), a subpatcher box "p".
  static std::string label(t_object *box) {
    t_object *o = jbox_get_object(box);
    if (o && object_classname(o) == gensym("inlet"))
      return "in" + std::to_string(jinlet_getindex(reinterpret_cast<t_jinlet *>(o)));
    if (o && object_classname(o) == gensym("outlet"))
      return "out" + std::to_string(joutlet_getindex(reinterpret_cast<t_joutlet *>(o)));
    auto *b = reinterpret_cast<t_jbox *>(box);
    const char *t = b->b_textfield ? textfield_getptr(b->b_textfield) : nullptr;
    return t ? t : "?";
  }
  // Every cord of a patcher, "source:outlet>destination:inlet", sorted.
  static Strings cords_in(t_object *patcher) {
    Strings v;
    for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l))
      v.push_back(label(jpatchline_get_box1(l)) + ":" + std::to_string(jpatchline_get_outletnum(l)) + ">" +
                  label(jpatchline_get_box2(l)) + ":" + std::to_string(jpatchline_get_inletnum(l)));
    std::sort(v.begin(), v.end());
    return v;
  }
  static Strings labels_in(t_object *patcher) {
    Strings v;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
      v.push_back(label(b));
    std::sort(v.begin(), v.end());
    return v;
  }
  // What undo must give back: every box in stacking order (id, label, patching rectangle) and every
  // cord between ids (the cord list's own order is not kept).
  std::string state() const {
    std::string out;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
      const t_rect r = rect(b);
      out += id(b) + " " + label(b) + " " + std::to_string(r.x) + " " + std::to_string(r.y) + "\n";
    }
    Strings v;
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l))
      v.push_back(id(jpatchline_get_box1(l)) + ":" + std::to_string(jpatchline_get_outletnum(l)) + ">" +
                  id(jpatchline_get_box2(l)) + ":" + std::to_string(jpatchline_get_inletnum(l)));
    std::sort(v.begin(), v.end());
    for (const std::string &l : v) out += l + "\n";
    return out;
  }
  // The scripting names of a patcher's boxes (encapsulating names its new boxes while it works).
  static Strings names_in(t_object *patcher) {
    Strings v;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
      if (t_symbol *n = jbox_get_varname(b); n && *n->s_name) v.push_back(n->s_name);
    return v;
  }
  static t_object *find(t_object *patcher, const std::string &name) {
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
      if (label(b) == name) return b;
    return nullptr;
  }
  // The subpatcher box encapsulating made, and its patcher.
  t_object *holder() const { return find(p, "p"); }
  t_object *sub() const { return holder() ? jbox_get_object(holder()) : nullptr; }

  yoltest::StandinView *standin = nullptr;
  PatcherComponent *pc = nullptr;
};

// The crossings of the selection's border, each case on a patcher of its own: the boxes (selected
// or not), the cords between them, and what encapsulating leaves inside and outside. One undo
// step "Encapsulate" gives the patcher back as it was, and redo makes it again.
TEST_F(Encapsulate, CordsCrossingTheSelectionBecomeInletsAndOutletsOfTheSubpatcherBox) {
  struct Box {
    const char *cls;  // "newobj" boxes are made from text
    const char *text;
    double x, y;
    bool selected;
  };
  struct Cord {
    int from, outlet, to, inlet;  // indexes into the boxes
    bool selected = false;
  };
  struct Case {
    const char *name;
    std::vector<Box> boxes;
    std::vector<Cord> cords;
    Strings outside, inside;
  } cases[] = {
      {"one outlet into two inlets of one box: two inlets",
       {{"newobj", "+ 10", 20, 20, false}, {"newobj", "+ 0", 20, 120, true}},
       {{0, 0, 1, 0}, {0, 0, 1, 1}},
       {"+ 10:0>p:0", "+ 10:0>p:1"},
       {"in1:0>+ 0:0", "in2:0>+ 0:1"}},
      {"one outlet into two selected boxes: one shared inlet",
       {{"newobj", "t b", 20, 20, false},
        {"newobj", "+ 1", 20, 120, true},
        {"newobj", "+ 2", 120, 120, true}},
       {{0, 0, 1, 0}, {0, 0, 2, 0}},
       {"t b:0>p:0"},
       {"in1:0>+ 1:0", "in1:0>+ 2:0"}},
      {"a selected inlet box with a cord from it stays outside",
       {{"inlet", nullptr, 20, 20, true}, {"newobj", "+ 0", 20, 120, true}},
       {{0, 0, 1, 0}},
       {"in0:0>p:0"},
       {"in1:0>+ 0:0"}},
      {"inlets ordered by the inlets' x, ties top to bottom",
       {{"newobj", "+ 11", 300, 20, false},
        {"newobj", "+ 12", 20, 20, false},
        {"newobj", "+ 13", 100, 20, false},
        {"newobj", "+ 1", 300, 120, true},
        {"newobj", "+ 2", 20, 180, true},
        {"newobj", "+ 3", 20, 120, true}},
       {{0, 0, 3, 0}, {1, 0, 4, 0}, {2, 0, 5, 0}},
       {"+ 11:0>p:2", "+ 12:0>p:1", "+ 13:0>p:0"},
       {"in1:0>+ 3:0", "in2:0>+ 2:0", "in3:0>+ 1:0"}},
      {"an outlet, and a selected cord between unselected boxes that stays",
       {{"newobj", "+ 0", 20, 120, true},
        {"newobj", "print", 20, 250, false},
        {"newobj", "t b", 300, 20, false},
        {"newobj", "print", 300, 120, false}},
       {{0, 0, 1, 0}, {2, 0, 3, 0, true}},
       {"p:0>print:0", "t b:0>print:0"},
       {"+ 0:0>out1:0"}},
      {"a cord inside the selection stays inside",
       {{"newobj", "+ 1", 20, 120, true},
        {"newobj", "+ 2", 20, 200, true},
        {"newobj", "print", 20, 300, false}},
       {{0, 0, 1, 0}, {1, 0, 2, 0}},
       {"p:0>print:0"},
       {"+ 1:0>+ 2:0", "+ 2:0>out1:0"}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<t_object *> made, chosen;
    for (const Box &b : k.boxes) {
      t_object *box = b.text ? obox(b.text, b.x, b.y)
                             : newobject_sprintf(p, "@yolclass %s @patching_position %f %f", b.cls, b.x, b.y);
      ASSERT_NE(box, nullptr);
      made.push_back(box);
      if (b.selected) chosen.push_back(box);
    }
    std::vector<t_object *> selectedCords;
    for (const Cord &w : k.cords) {
      t_object *l =
          cord(made[static_cast<size_t>(w.from)], w.outlet, made[static_cast<size_t>(w.to)], w.inlet);
      ASSERT_NE(l, nullptr);
      if (w.selected) selectedCords.push_back(l);
    }
    select(chosen);
    for (t_object *l : selectedCords) {
      t_atom a = ctltest::O(l);
      pc->setSelectedLines(1, &a);
    }
    const std::string before = state();
    const t_atom_long undosBefore = undos();

    pc->menu_encapsulate();
    ASSERT_NE(sub(), nullptr);
    EXPECT_EQ(cords_in(p), k.outside);
    EXPECT_EQ(cords_in(sub()), k.inside);
    EXPECT_EQ(names_in(sub()), Strings{});
    EXPECT_EQ(console.texts(), Strings{});
    ASSERT_EQ(pc->boxselectcount(), 1);
    EXPECT_EQ(pc->getSelectedBoxes().getSelectedItem(0)->getObject(), holder());
    for (t_object *l : selectedCords)
      EXPECT_TRUE(jpatcher_getpatchline(jp(), jpatchline_get_box1(l), 0, jpatchline_get_box2(l), 0) == l);
    EXPECT_EQ(undoname(), "Encapsulate");
    EXPECT_EQ(undos(), undosBefore + 1);
    jpatchercontroller_undo(c);
    EXPECT_EQ(state(), before);
    jpatchercontroller_redo(c);
    EXPECT_EQ(cords_in(p), k.outside);
    ASSERT_NE(sub(), nullptr);
    EXPECT_EQ(cords_in(sub()), k.inside);

    pc->getSelectedBoxes().deselectAll();
    pc->getSelectedLines().deselectAll();
    while (t_object *b = jpatcher_get_firstobject(p)) object_free(b);
  }
}

// The subpatcher box sits at the selection's top-left; inside, that corner is at (50, 100), the
// inlet boxes 60 above it at the x of the inlets they feed, the outlet boxes 60 below its bottom.
// A place beyond 5000 is posted as a fault and used.
TEST_F(Encapsulate, TheSubpatcherBoxTakesTheSelectionsPlaceAndItsBoxesAreLaidOutInside) {
  for (const double far : {0.0, 5100.0}) {
    SCOPED_TRACE(far);
    console.clear();
    t_object *source = obox("+ 10", 20 + far, 20);
    t_object *a = obox("+ 1", 120 + far, 80);
    t_object *b = obox("+ 2", 200 + far, 150);
    t_object *sink = obox("print", 20 + far, 400);
    ASSERT_NE(cord(source, 0, b, 1), nullptr);
    ASSERT_NE(cord(b, 0, sink, 0), nullptr);
    jbox_set_varname(a, gensym("keep"));
    select({a, b});
    t_rect inletMark{}, outletMark{};
    jbox_ioplacement(reinterpret_cast<t_jbox *>(b), nullptr, 1, &inletMark, nullptr, 0);
    jbox_ioplacement(reinterpret_cast<t_jbox *>(b), nullptr, 0, &outletMark, nullptr, 1);
    const t_rect ra = rect(a), rb = rect(b);

    pc->menu_encapsulate();
    ASSERT_NE(sub(), nullptr);
    EXPECT_NE(pc->boxComponentFromBox(holder()), nullptr);
    if (far == 0) viewtest::save(standin->render(), "encapsulated");
    const t_rect rp = rect(holder());
    EXPECT_FLOAT_EQ(rp.x, 120 + far);
    EXPECT_FLOAT_EQ(rp.y, 80);
    const t_rect ia = rect(find(sub(), "+ 1")), ib = rect(find(sub(), "+ 2"));
    EXPECT_FLOAT_EQ(ia.x, 50);
    EXPECT_FLOAT_EQ(ia.y, 100);
    EXPECT_FLOAT_EQ(ib.x, 50 + rb.x - ra.x);
    EXPECT_FLOAT_EQ(ib.y, 100 + rb.y - ra.y);
    const t_rect in = rect(find(sub(), "in1")), out = rect(find(sub(), "out1"));
    EXPECT_FLOAT_EQ(in.x, ib.x + std::trunc(inletMark.x));
    EXPECT_FLOAT_EQ(in.y, 100 - 60);
    EXPECT_FLOAT_EQ(out.x, ib.x + std::trunc(outletMark.x));
    EXPECT_FLOAT_EQ(out.y, 100 + (rb.y + rb.height - ra.y) + 60);
    EXPECT_EQ(console.contains("something is wrong"), far > 0);
    // A box's own scripting name goes in with it.
    EXPECT_EQ(names_in(sub()), Strings{"keep"});

    while (t_object *x = jpatcher_get_firstobject(p)) object_free(x);
  }
}

// De-encapsulating puts the boxes back where they were, joins the outside source to both boxes
// its inlet fed (and, through a cord from the inlet to the outlet, to the outside destination) and
// the outlet's box to the outside destination, removes the inlet and outlet
// boxes and the subpatcher box, and selects what came out; one undo step "De-encapsulate", which
// redo makes again.
TEST_F(Encapsulate, DeencapsulatingPutsTheContentsBackAndJoinsTheCordsThroughTheInletsAndOutlets) {
  t_object *source = obox("t b", 20, 20);
  t_object *a = obox("+ 1", 20, 120);
  t_object *b = obox("+ 2", 120, 120);
  t_object *sink = obox("print", 20, 300);
  cord(source, 0, a, 0);
  cord(source, 0, b, 0);
  cord(a, 0, sink, 0);
  const t_rect ra = rect(a), rb = rect(b);
  select({a, b});
  pc->menu_encapsulate();
  ASSERT_NE(holder(), nullptr);
  ASSERT_EQ(cords_in(sub()), (Strings{"+ 1:0>out1:0", "in1:0>+ 1:0", "in1:0>+ 2:0"}));
  // A cord from the inlet straight to the outlet joins the outside source to the destination.
  jpatcher_connectobj(sub(), find(sub(), "in1"), 0, find(sub(), "out1"), 0, 0, 0, 0);
  // The subpatcher box moved: its contents follow it.
  t_atom h = ctltest::O(holder());
  jpatchercontroller_moveboxes(c, 1, &h, gensym("patching_rect"), 30, 10);
  select({holder()});
  const std::string before = state();
  const t_atom_long undosBefore = undos();

  pc->menu_deencapsulate();
  EXPECT_EQ(labels_in(p), (Strings{"+ 1", "+ 2", "print", "t b"}));
  EXPECT_EQ(cords_in(p), (Strings{"+ 1:0>print:0", "t b:0>+ 1:0", "t b:0>+ 2:0", "t b:0>print:0"}));
  t_object *a2 = find(p, "+ 1"), *b2 = find(p, "+ 2");
  EXPECT_FLOAT_EQ(rect(a2).x, ra.x + 30);
  EXPECT_FLOAT_EQ(rect(a2).y, ra.y + 10);
  EXPECT_FLOAT_EQ(rect(b2).x, rb.x + 30);
  EXPECT_FLOAT_EQ(rect(b2).y, rb.y + 10);
  EXPECT_EQ(pc->boxselectcount(), 2);
  EXPECT_EQ(console.texts(), Strings{});
  EXPECT_EQ(undoname(), "De-encapsulate");
  EXPECT_EQ(undos(), undosBefore + 1);

  jpatchercontroller_undo(c);
  EXPECT_EQ(state(), before);
  EXPECT_EQ(cords_in(sub()), (Strings{"+ 1:0>out1:0", "in1:0>+ 1:0", "in1:0>+ 2:0", "in1:0>out1:0"}));
  EXPECT_EQ(names_in(sub()), Strings{});
  jpatchercontroller_redo(c);
  EXPECT_EQ(cords_in(p), (Strings{"+ 1:0>print:0", "t b:0>+ 1:0", "t b:0>+ 2:0", "t b:0>print:0"}));
}

// An empty subpatcher box de-encapsulated just goes, as one undo step.
TEST_F(Encapsulate, DeencapsulatingAnEmptySubpatcherBoxRemovesIt) {
  t_object *empty = obox("p", 20, 20);
  ASSERT_NE(empty, nullptr);
  obox("+ 1", 20, 120);
  select({empty});
  const std::string before = state();
  pc->menu_deencapsulate();
  EXPECT_EQ(labels_in(p), Strings{"+ 1"});
  EXPECT_EQ(undoname(), "De-encapsulate");
  jpatchercontroller_undo(c);
  EXPECT_EQ(state(), before);
}

// Without a selection, or with no subpatcher box selected, the commands change nothing and make
// no undo step.
TEST_F(Encapsulate, NothingToEncapsulateOrDeencapsulateChangesNothing) {
  t_object *a = obox("+ 1", 20, 120);
  const std::string before = saved();
  pc->menu_encapsulate();
  select({a});
  pc->menu_deencapsulate();
  EXPECT_EQ(saved(), before);
  EXPECT_EQ(undos(), 0);
}

}  // namespace
