// The patcher component's editing commands, called directly on the stand-in view over object boxes
// of a real patcher and its real editing controller (undo names and undo itself are checked there).
#include <algorithm>
#include <string>
#include <vector>

#include "controller/controller_fixture.h"
#include "patcherview_standin.h"
#include "view/patcher_standin.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchline.h"

namespace {

using ctltest::O;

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

  t_object *byId(const char *name) const {
    for (t_atom_long i = 0; i < nboxes(); ++i)
      if (id(nth(i)) == name) return nth(i);
    return nullptr;
  }
  // The boxes (id, position) and cords (ends by id), each set sorted: a patcher's contents
  // without the order undo may change.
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
    // Undo made the boxes and cords again.
    a = byId("obj-1"), b = byId("obj-2"), c2 = byId("obj-3"), d = byId("obj-4");
    ab = jpatcher_getpatchline(jp(), a, 0, b, 0);
    cd = jpatcher_getpatchline(jp(), c2, 0, d, 0);
    ASSERT_TRUE(ab && cd);
    pc->getSelectedBoxes().deselectAll();
    pc->getSelectedLines().deselectAll();
  }
  const t_atom_long undosBefore = undos();
  pc->deleteSelection();
  EXPECT_EQ(undos(), undosBefore);
  EXPECT_EQ(nboxes(), 4);
}

}  // namespace
