// The label cell in a shown data view, headless: the text it reads, editing in place (only when the
// client lets it, dropped by a click outside), what an edit sends, units and their menu, the menu
// of values, dragging as a number, and its "Choose..." and "Edit" buttons.
#include <string>
#include <vector>

#include "files/path_internal.h"
#include "files/dialog_internal.h"
#include "view/cells/cells_support.h"
#include "view/findframe_support.h"
#include "yol/ext_path.h"
#include "yol/jmodal.h"
#include "yol/jmodal_editor.h"

namespace {

using celltest::F;
using celltest::L;
using celltest::Log;
using celltest::S;
using findframetest::mouse;

class LabelCellTest : public celltest::CellFixture {
 protected:
  LabelCustomComponent *label(int options, const char *boxclass = "celltestbox") {
    showCells({{"a", {2, options}}}, 3, 420, 160, boxclass);
    return at<LabelCustomComponent>("a", 0);
  }
  // Types the text into the open editor and presses Return in it.
  static void type(BoxyLabel &l, const char *text) {
    juce::TextEditor *editor = l.getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText(text, false);
    editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    findframetest::settle();  // the editor tells its label later
  }
};

// The label shows the client's text: the text of the length it answers, none for length 0, and
// up to 511 bytes from a client without the length message.
TEST_F(LabelCellTest, TheLabelShowsTheCellsText) {
  struct Case {
    const char *boxclass, *text;
  };
  for (const Case &k : {Case{"celltestbox", "hello there"}, Case{"celltestbox", ""},
                        Case{"celltestbox_nolength", "no length asked"}}) {
    SCOPED_TRACE(k.boxclass + std::string(" ") + k.text);
    celltest::client().texts[{"a", 1}] = k.text;
    LabelCustomComponent *c = label(0, k.boxclass);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getLabel().getText(), k.text);
    object_free(box);
  }
}

// Editing starts (edit(), Return, a double click) only when the client answers that the cell may
// be edited; the edit goes as parsed atoms, or as one symbol with 0x1, inside a change.
TEST_F(LabelCellTest, AnEditGoesToTheClientWhenTheCellMayBeEdited) {
  celltest::client().texts[{"a", 1}] = "old";
  LabelCustomComponent *c = label(0);
  ASSERT_NE(c, nullptr);
  BoxyLabel &l = c->getLabel();
  celltest::client().editable = 0;
  c->edit();
  EXPECT_FALSE(l.isBeingEdited());
  static_cast<juce::Component &>(l).mouseDoubleClick(mouse(l, 4, 4));
  EXPECT_FALSE(l.isBeingEdited());
  celltest::client().editable = 1;
  EXPECT_TRUE(c->returnKeyPressed());
  ASSERT_TRUE(l.isBeingEdited());
  EXPECT_FALSE(c->returnKeyPressed()) << "Return while editing is the editor's";
  type(l, "1 2.5 three");
  EXPECT_EQ(takeLog(), (Log{"begin a 1", "value a 1 1 2.5 three", "end a 1"}));
  EXPECT_FALSE(l.isBeingEdited());
  object_free(box);

  c = label(0x1);
  c->edit();
  type(c->getLabel(), "1 2.5 three");
  EXPECT_EQ(takeLog(), (Log{"begin a 1", "value a 1 1 2.5 three", "end a 1"}));
  const std::vector<t_atom> &sent = celltest::client().values[{"a", 1}];
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(atom_gettype(&sent[0]), A_SYM);
}

// The data view's "editcell" (jdataview_editcell, deferred) opens the label's editor.
TEST_F(LabelCellTest, EditcellOpensTheLabelsEditor) {
  celltest::client().texts[{"a", 2}] = "old";
  label(0);
  t_celldesc cell{1, id("a")};
  jdataview_notifycomponents(dv, gensym("editcell"), &cell);
  ASSERT_NE(at<LabelCustomComponent>("a", 1), nullptr);
  EXPECT_TRUE(at<LabelCustomComponent>("a", 1)->getLabel().isBeingEdited());
  EXPECT_FALSE(at<LabelCustomComponent>("a", 0)->getLabel().isBeingEdited());
  // Not while the row is disabled.
  at<LabelCustomComponent>("a", 1)->getLabel().inputAttemptWhenModal();
  jdataview_enablerow(dv, dvtest::ref(2), 0);
  jdataview_notifycomponents(dv, gensym("editcell"), &cell);
  EXPECT_FALSE(at<LabelCustomComponent>("a", 1)->getLabel().isBeingEdited());
}

// With 0x400 a double click does not edit; a click outside while editing drops the edit, and a
// refresh meanwhile leaves what was typed.
TEST_F(LabelCellTest, AClickOutsideDropsTheEdit) {
  celltest::client().texts[{"a", 1}] = "old";
  LabelCustomComponent *c = label(0x400);
  BoxyLabel &l = c->getLabel();
  static_cast<juce::Component &>(l).mouseDoubleClick(mouse(l, 4, 4));
  EXPECT_FALSE(l.isBeingEdited());
  c->edit();
  ASSERT_TRUE(l.isBeingEdited());
  l.getCurrentTextEditor()->setText("typed", false);
  refresh();
  ASSERT_EQ(at<LabelCustomComponent>("a", 0), c);
  ASSERT_NE(l.getCurrentTextEditor(), nullptr);
  EXPECT_EQ(l.getCurrentTextEditor()->getText(), "typed");
  l.inputAttemptWhenModal();
  EXPECT_FALSE(l.isBeingEdited());
  EXPECT_EQ(l.getText(), "old");
  EXPECT_EQ(takeLog(), Log{});
}

// With units (0x80) the label shows the value without its unit; an edit sends the new atoms with
// the unit, one that parses to nothing sends no value; the unit menu (a click right of the label)
// replaces the unit.
TEST_F(LabelCellTest, UnitsStayWithTheValue) {
  celltest::client().values[{"a", 1}] = {L(440), S("Hz")};
  celltest::client().units = {S("Hz"), S("kHz"), S("ms")};
  LabelCustomComponent *c = label(0x80);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getLabel().getText(), "440");
  EXPECT_LE(c->getLabel().getRight(), c->getWidth() * 6 / 10);
  c->edit();
  type(c->getLabel(), "220");
  EXPECT_EQ(takeLog(), (Log{"begin a 1", "value a 1 220 Hz", "end a 1"}));
  c->edit();
  type(c->getLabel(), " ");
  EXPECT_EQ(takeLog(), (Log{"begin a 1", "end a 1"}));

  choose = 3;
  c->mouseDown(mouse(*c, c->getWidth() - 5, 5));
  ASSERT_EQ(shownItems.size(), 3u);
  EXPECT_EQ(shownItems[1].text, "kHz");
  EXPECT_EQ(takeLog(), (Log{"selected a 1", "begin a 1", "value a 1 220 ms", "end a 1"}));
  celltest::client().units.clear();
  const int before = menusShown;
  c->mouseDown(mouse(*c, c->getWidth() - 5, 5));
  EXPECT_EQ(menusShown, before) << "no units, no menu";
}

// With 0x800 a click opens the cell's menu: a "-" is a separator and every other item is enabled
// whatever the client's flags, numbered by its place; the choice replaces the value's last atom.
TEST_F(LabelCellTest, TheLabelsMenuReplacesTheLastAtom) {
  celltest::client().values[{"a", 1}] = {S("left")};
  celltest::client().menu = {S("left"), S("-"), S("right")};
  celltest::client().enables = {0, 1, 0};
  LabelCustomComponent *c = label(0x800);
  choose = 3;
  c->mouseDown(mouse(*c, c->getWidth() - 5, 5));
  ASSERT_EQ(shownItems.size(), 3u);
  EXPECT_EQ(shownItems[1].text, "-");
  EXPECT_EQ(shownItems[1].id, 0) << "a separator, no item";
  for (size_t i : {0u, 2u}) {
    EXPECT_EQ(shownItems[i].id, static_cast<int>(i + 1));
    EXPECT_TRUE(shownItems[i].enabled) << shownItems[i].text;
  }
  EXPECT_EQ(takeLog(), (Log{"selected a 1", "begin a 1", "value a 1 right", "end a 1"}));
  EXPECT_EQ(c->getLabel().getText(), "right");
}

// Dragging an integer label up by 7 pixels adds 7, down subtracts; a float label adds 0.01 a
// pixel; the value is read back after each step, so a client that clamps stops the drag at its
// limit. The drag is one change.
TEST_F(LabelCellTest, DraggingChangesTheValueByThePixel) {
  struct Case {
    const char *what;
    int options;
    std::vector<t_atom> start;
    std::vector<int> ys;  // mouse down, then drags
    Log sent;
  };
  const std::vector<Case> cases = {
      {"integer", 0x200, {L(10)}, {50, 43, 57}, {"value a 1 17", "value a 1 3"}},
      {"float", 0x100, {F(1)}, {50, 43}, {"value a 1 1.07"}},
      {"integer before float", 0x300, {L(1)}, {50, 48}, {"value a 1 3"}},
      {"clamped", 0x200, {L(10)}, {50, 43, 40}, {"value a 1 17", "value a 1 15"}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    celltest::client() = celltest::Client{};
    celltest::client().values[{"a", 1}] = k.start;
    if (std::string(k.what) == "clamped")
      celltest::client().clamp = [](const celltest::Cell &, std::vector<t_atom> &v) {
        if (atom_getlong(&v[0]) > 12) atom_setlong(&v[0], 12);
      };
    LabelCustomComponent *c = label(k.options);
    BoxyLabel &l = c->getLabel();
    EXPECT_TRUE(l.isDraggable());
    l.mouseDown(mouse(l, 5, k.ys[0]));
    EXPECT_TRUE(l.isDragging());
    for (size_t i = 1; i < k.ys.size(); ++i) l.mouseDrag(mouse(l, 5, k.ys[i]));
    l.mouseUp(mouse(l, 5, k.ys.back()));
    EXPECT_FALSE(l.isDragging());
    Log want = {"selected a 1", "begin a 1"};
    want.insert(want.end(), k.sent.begin(), k.sent.end());
    want.push_back("end a 1");
    EXPECT_EQ(takeLog(), want);
    object_free(box);
  }
}

// A cell that goes in the middle of a drag ends the change.
TEST_F(LabelCellTest, ACellThatGoesWhileDraggingEndsTheChange) {
  celltest::client().values[{"a", 1}] = {L(1)};
  LabelCustomComponent *c = label(0x200);
  BoxyLabel &l = c->getLabel();
  l.mouseDown(mouse(l, 5, 5));
  takeLog();
  celltest::client().kinds[{"a", 1}] = {1, 0};
  refresh();
  EXPECT_EQ(takeLog(), (Log{"end a 1"}));
}

// "Choose...": a file that the search path finds by its name in the folder it was chosen from is
// stored by its name, any other file (also one whose name the search path finds elsewhere) by its
// full name; with the one type 'fold' a folder is chosen. A cancelled dialog changes nothing.
TEST_F(LabelCellTest, ChooseStoresABareNameOnlyForAFileTheSearchPathFinds) {
  const juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getNonexistentChildFile("cells" + juce::String(juce::Random::getSystemRandom().nextInt()), "");
  const juce::File inSearch = root.getChildFile("search"), elsewhere = root.getChildFile("elsewhere");
  for (const juce::File &f : {inSearch, elsewhere}) {
    ASSERT_TRUE(f.createDirectory());
    ASSERT_TRUE(f.getChildFile("tune.txt").replaceWithText("x"));
  }
  ASSERT_TRUE(inSearch.getChildFile("only.txt").replaceWithText("x"));
  ASSERT_TRUE(inSearch.getChildFile("before").replaceWithText("x"));
  // A folder's id; the system's full name of a file or folder in it.
  const auto folderId = [](const juce::File &f) {
    t_fsref ref;
    return fsref_fromnative(&ref, f.getFullPathName().toRawUTF8()) == 0 ? path_fromfsref(&ref) : short(0);
  };
  const auto fullName = [&](const juce::File &f, const char *name) {
    char out[YOL_PATH_CHARS] = {0};
    path_topathname(folderId(f), name, out);
    return juce::String(out);
  };
  path_addsearchpath(folderId(inSearch), 0);

  static std::string folder, name;
  static t_atom_long kind;
  filedialog_setrunner([](const t_filedialog_request *r, t_filedialog_reply *reply) -> t_atom_long {
    kind = r->fd_kind;
    if (folder.empty()) return 1;
    strncpy_zero(reply->fr_folder, folder.c_str(), sizeof reply->fr_folder);
    strncpy_zero(reply->fr_name, name.c_str(), sizeof reply->fr_name);
    return 0;
  });
  struct Case {
    juce::File folder;
    const char *name;
    std::vector<t_atom_long> types;
    t_atom_long kind;
    juce::String stored;
  };
  const std::vector<Case> cases = {
      {inSearch, "only.txt", {YOL_FOURCC('T', 'E', 'X', 'T')}, FILEDIALOG_OPEN, "only.txt"},
      {inSearch, "before", {}, FILEDIALOG_OPEN, "before"},
      {inSearch, "tune.txt", {}, FILEDIALOG_OPEN, "tune.txt"},
      {elsewhere, "tune.txt", {}, FILEDIALOG_OPEN, fullName(elsewhere, "tune.txt")},
      {elsewhere, "", {YOL_FOURCC('f', 'o', 'l', 'd')}, FILEDIALOG_FOLDER, fullName(elsewhere, "")},
      {juce::File(), "", {}, FILEDIALOG_OPEN, "before"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.folder.getFullPathName() + " " + k.name);
    celltest::client().texts[{"a", 1}] = "before";
    celltest::client().fileTypes = k.types;
    folder = k.folder == juce::File() ? "" : k.folder.getFullPathName().toStdString();
    name = k.name;
    LabelCustomComponent *c = label(0x8 | 0x10 | 0x1);
    ASSERT_NE(c->getButton(), nullptr);
    EXPECT_EQ(c->getButton()->getButtonText(), "Choose...");
    EXPECT_EQ(c->getButton()->getWidth(), 60);
    takeLog();
    c->buttonClicked(c->getButton());
    EXPECT_EQ(kind, k.kind);
    EXPECT_EQ(c->getLabel().getText(), k.stored);
    // The file chosen goes to the client also when its name is the text shown already.
    if (k.stored != "before" || !folder.empty())
      EXPECT_EQ(takeLog(), (Log{"begin a 1", "value a 1 " + k.stored.toStdString(), "end a 1"}));
    else
      EXPECT_EQ(takeLog(), Log{});
    object_free(box);
  }
  filedialog_setrunner(nullptr);
  root.deleteRecursively();
}

// "Edit" with 0x40 edits the text in the modal editor headed by the cell's description; "OK" sends
// it, "Cancel" nothing. "View", and "Edit" without 0x40, do nothing.
TEST_F(LabelCellTest, TheEditButtonEditsInTheModalEditor) {
  struct Case {
    int options;
    int result;  // of the editor, -1 when none opens; 2: "OK" without a change
    const char *button;
    Log sent;
  };
  const std::vector<Case> cases = {
      {0x8 | 0x40 | 0x1, 1, "Edit", {"begin a 1", "value a 1 new text", "end a 1"}},
      {0x8 | 0x40 | 0x1, 2, "Edit", {"begin a 1", "value a 1 old text", "end a 1"}},
      {0x8 | 0x40 | 0x1, 0, "Edit", {}},
      {0x8 | 0x1, -1, "Edit", {}},
      {0x8 | 0x20 | 0x40, -1, "View", {}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.options);
    celltest::client().texts[{"a", 1}] = "old text";
    static int opened;
    static std::string heading, started;
    static int result;
    opened = 0;
    result = k.result;
    jmodal_sethook([](juce::Component &modal) {
      if (auto *w = dynamic_cast<ModalEditorWindow *>(&modal)) {
        ++opened;
        heading = w->getEditorComponent()->getLabel().getText().toStdString();
        started = w->getEditorComponent()->getEditor().getText().toStdString();
        if (result != 2) w->getEditorComponent()->getEditor().setText("new text");
      }
      modal.exitModalState(result == 2 ? 1 : result);
    });
    LabelCustomComponent *c = label(k.options);
    ASSERT_NE(c->getButton(), nullptr);
    EXPECT_EQ(c->getButton()->getButtonText(), k.button);
    EXPECT_EQ(c->getButton()->getWidth(), 35);
    takeLog();
    c->buttonClicked(c->getButton());
    jmodal_sethook(nullptr);
    EXPECT_EQ(opened, k.result >= 0 ? 1 : 0);
    if (opened) {
      EXPECT_EQ(heading, "About the cell");
      EXPECT_EQ(started, "old text");
    }
    EXPECT_EQ(takeLog(), k.sent);
    object_free(box);
  }
}

}  // namespace
