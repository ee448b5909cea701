// The road of the text and clipboard commands in a window: a box whose text is being edited takes
// them itself, a locked view hands them to the focused box's object, an unlocked view acts on the
// selection through the editing controller. Without a display every test skips.
#include <string>
#include <vector>

#include "view/cmd_testclass.h"
#include "view/edit_testclass.h"
#include "view/peer_fixture.h"
#include "yol/jclipboard.h"
#include "yol/jpatchercontroller.h"
#include "yol/jtextfield_component.h"

namespace {

using clicktest::settle;

class CommandRoad : public clicktest::PeerFixture {
 protected:
  void SetUp() override {
    PeerFixture::SetUp();
    if (IsSkipped()) return;
    edittest::editbox_register();
    cmdtest::heard().clear();
  }
  void TearDown() override {
    cmdtest::heard().clear();
    PeerFixture::TearDown();
  }
  static std::string clipboard() { return edittest::clipboard_text(); }
  static void setClipboard(const std::string &text) {
    jclipboard_getstore()->settext(text.c_str(), static_cast<t_ptr_size>(text.size()));
  }
  t_object *controller() const { return jpatcher_get_controller(patcher); }
  t_atom_long undos() const {
    auto *c = reinterpret_cast<t_jpatchercontroller *>(controller());
    return jundo_commandgroup_getsize(c->c_undo->u_undostack);
  }
  std::string undoname() const {
    const char *n = jpatchercontroller_topundoname(controller());
    return n ? n : "<none>";
  }
  t_atom_long nboxes() const { return linklist_getsize(reinterpret_cast<t_jpatcher *>(patcher)->p_boxes); }
};

// Each text and clipboard command over the three roads. Editing: the edited text changes (copy
// copies the text, not the box) and the patcher does not. Locked: the focused box's object gets the
// command's "b" message with the view, and nothing is deleted or recorded. Unlocked: the selected
// box goes through the controller.
TEST_F(CommandRoad, TextAndClipboardCommandsTakeTheRoadOfTheView) {
  struct Case {
    const char *name;
    void (*command)(PatcherComponent &);
    const char *message;  // what the focused box's object gets in a locked view
    // Editing "hello world" with "hello" selected and "XY" on the clipboard: the text and clipboard after.
    const char *editedText, *editedClipboard;
    // Unlocked, one of two boxes selected: how many boxes there are after, and the undo step added
    // (undo takes back a clear made first).
    t_atom_long boxesAfter;
    const char *undo;
  } cases[] = {
      {"copy", [](PatcherComponent &c) { c.menu_copy(false); }, "bcopy", "hello world", "hello", 2, "<none>"},
      {"cut", [](PatcherComponent &c) { c.menu_cut(); }, "bcut", " world", "hello", 1, "Cut"},
      {"paste", [](PatcherComponent &c) { c.menu_paste(false); }, "bpaste", "XY world", "XY", 3, "Paste"},
      {"clear", [](PatcherComponent &c) { c.menu_clear(); }, "bclear", " world", "XY", 1, "Remove Object"},
      {"undo", [](PatcherComponent &c) { c.menu_undo(); }, "bundo", "hello world", "XY", 2, "<none>"},
  };
  auto isUndo = [](const Case &k) { return std::string(k.name) == "undo"; };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    // Editing.
    {
      t_object *box = edittest::objectbox(patcher, "hello world", 40, 30, 120);
      PatcherComponent &c = show(false);
      c.beginEditBox(box, nullptr);
      BoxComponent *bc = component(box);
      ASSERT_TRUE(bc && bc->isEditing());
      bc->setTextHighlightedRegion(0, 5);
      setClipboard("XY");
      const t_atom_long undosBefore = undos();
      k.command(c);
      settle(5);
      EXPECT_EQ(bc->getTextfieldComponent()->getEditor()->getText(), k.editedText);
      EXPECT_EQ(clipboard(), k.editedClipboard);
      EXPECT_EQ(nboxes(), 1);
      EXPECT_EQ(undos(), undosBefore);
      closeView();
      object_free(box);
    }
    // Locked.
    {
      t_object *box = cmdtest::cmdbox(patcher, 40, 30);
      PatcherComponent &c = show(true);
      BoxComponent *bc = component(box);
      bc->notify_canhilite(false);  // takes the focus
      for (int i = 0; i < 20 && !bc->hasKeyboardFocus(true); ++i) {
        bc->grabKeyboardFocus();
        settle(20);
      }
      ASSERT_EQ(c.getFocusedChildBoxComponent(), bc);
      cmdtest::heard().clear();
      const t_atom_long undosBefore = undos();
      k.command(c);
      ASSERT_EQ(cmdtest::selectors(), std::vector<std::string>{k.message});
      EXPECT_EQ(cmdtest::heard()[0].view, &view->ob);
      EXPECT_EQ(nboxes(), 1);
      EXPECT_EQ(undos(), undosBefore);
      // Nothing is sent without a focused box.
      c.grabKeyboardFocus();
      settle(20);
      cmdtest::heard().clear();
      k.command(c);
      EXPECT_TRUE(cmdtest::heard().empty());
      closeView();
      object_free(box);
    }
    // Unlocked: a second box is there to paste over, and the clipboard holds a copy of the first.
    {
      t_object *box = edittest::objectbox(patcher, "+ 1", 40, 30);
      t_object *other = edittest::objectbox(patcher, "+ 2", 40, 130);
      PatcherComponent &c = show(false);
      t_atom a;
      atom_setobj(&a, other);
      jpatchercontroller_copyboxes(controller(), 1, &a, 0);
      atom_setobj(&a, box);
      c.setSelectedBoxes(1, &a);
      const t_atom_long undosBefore = undos();
      if (isUndo(k)) {
        c.menu_clear();
        ASSERT_EQ(nboxes(), 1);
      }
      k.command(c);
      EXPECT_EQ(nboxes(), k.boxesAfter);
      EXPECT_EQ(undos(), undosBefore + (std::string(k.undo) == "<none>" ? 0 : 1));
      if (std::string(k.undo) != "<none>") {
        EXPECT_EQ(undoname(), k.undo);
      }
      if (std::string(k.name) == "copy") {
        EXPECT_NE(clipboard().find("\"+ 1\""), std::string::npos);
      }
      closeView();
      while (t_object *b = jpatcher_get_firstobject(patcher)) object_free(b);
    }
  }
}

}  // namespace
