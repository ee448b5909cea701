// The patcher component's keys, called in process: the key-name symbols after start-up, nudging the
// selection, scrolling a locked view, typing into the selected box, Escape and the cord being drawn,
// Tab, Command and the help key; the keys that reach the key objects. Keys through a window, held
// keys and the key commands at the mouse are in the display test.
#include <cstring>
#include <string>

#include "view/box_fixture.h"
#include "view/keys_support.h"
#include "obj/outlet_internal.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_yolapp.h"
#include "yol/jgraphics_utils.h"
#include "yol/jpatcher.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jpatchercontroller.h"
#include "yol/jtextfield_component.h"

namespace {

using juce::KeyPress;
using juce::ModifierKeys;
using V = std::vector<t_atom_long>;

class PatcherKeys : public keystest::WithKeys<boxtest::BoxFixture> {
 protected:
  // The program's start-up list, with the user-interface library's steps in it.
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    BoxFixture::SetUpTestSuite();
  }
  void SetUp() override {
    WithKeys::SetUp();
    edittest::editbox_register();
    ModifierKeys::currentModifiers = ModifierKeys();
  }
  void TearDown() override {
    ModifierKeys::currentModifiers = ModifierKeys();
    g_yol_autoboxedit_patching = g_yol_autoboxedit_presentation = 0;
    g_outlet_trace.intraceloop = 0;
    WithKeys::TearDown();
  }
  // A key pressed in the view (its modifiers held meanwhile), then its release seen by the view.
  bool press(yoltest::StandinView *v, int code, int mods = 0, juce::juce_wchar character = 0) {
    ModifierKeys::currentModifiers = ModifierKeys(mods);
    const bool used = v->component->keyPressed(KeyPress(code, ModifierKeys(mods), character));
    ModifierKeys::currentModifiers = ModifierKeys();
    v->component->keyStateChanged(false);  // no key reads as held without a display
    return used;
  }
  bool type(yoltest::StandinView *v, char c, int mods = 0) {
    return press(v, c, mods, static_cast<juce::juce_wchar>(c));
  }
  void select(yoltest::StandinView *v, std::initializer_list<t_object *> boxes) {
    v->component->getSelectedBoxes().deselectAll();
    for (t_object *b : boxes) v->component->getSelectedBoxes().addToSelection(component(v, b));
  }
  t_rect rect(t_object *box) {
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    return r;
  }
  std::string undoname() const {
    const char *n = jpatchercontroller_topundoname(jpatcher_get_controller(patcher));
    return n ? n : "<none>";
  }
  t_object *controller() const { return jpatcher_get_controller(patcher); }
  static int count(yoltest::StandinView *v, const char *message) {
    return static_cast<int>(v->of(message).size());
  }
};

// Start-up binds every key-name symbol to its key code; two stay unbound.
TEST_F(PatcherKeys, KeyNamesHoldTheirCodesFromStartUp) {
  const struct {
    const char *name;
    t_ptr_int code;
  } cases[] = {{"key_return", KeyPress::returnKey},
               {"key_enter", 3},
               {"key_spacebar", KeyPress::spaceKey},
               {"key_leftarrow", KeyPress::leftKey},
               {"key_rightarrow", KeyPress::rightKey},
               {"key_uparrow", KeyPress::upKey},
               {"key_downarrow", KeyPress::downKey},
               {"key_home", KeyPress::homeKey},
               {"key_end", KeyPress::endKey},
               {"key_pageup", KeyPress::pageUpKey},
               {"key_pagedown", KeyPress::pageDownKey},
               {"key_backspace", KeyPress::backspaceKey},
               {"key_clear", KeyPress::deleteKey},
               {"key_delete", KeyPress::deleteKey},
               {"key_tab", KeyPress::tabKey},
               {"key_insert", KeyPress::insertKey},
               {"key_esc", KeyPress::escapeKey},
               {"key_backslash", 47},
               {"key_vertbar", 124},
               {"key_tilde", 126},
               {"key_helpkey", KeyPress::F1Key},
               {"key_grave", 0},
               {"key_optionspace", 0}};
  for (const auto &c : cases)
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(gensym(c.name)->s_thing), c.code) << c.name;
}

// An arrow moves the selected boxes by the grid size with "gridsnap" on and no Shift, or with it off
// and Shift; else by one unit. Each press is one undo step named after the number of boxes moved.
TEST_F(PatcherKeys, ArrowsNudgeTheSelectionByGridOrOneAsOneUndoStep) {
  jpatcher_setgridsize(reinterpret_cast<t_jpatcher *>(patcher), 15, 10);
  t_object *a = edittest::objectbox(patcher, "+ 5", 100, 100);
  t_object *b = edittest::objectbox(patcher, "* 2", 200, 100);
  yoltest::StandinView *v = makeView();
  const struct {
    char gridsnap;
    int mods, code;
    double dx, dy;
  } cases[] = {
      {1, 0, KeyPress::rightKey, 15, 0}, {1, ModifierKeys::shiftModifier, KeyPress::rightKey, 1, 0},
      {0, 0, KeyPress::leftKey, -1, 0},  {0, ModifierKeys::shiftModifier, KeyPress::leftKey, -15, 0},
      {1, 0, KeyPress::downKey, 0, 10},  {0, ModifierKeys::shiftModifier, KeyPress::upKey, 0, -10},
      {0, 0, KeyPress::upKey, 0, -1},
  };
  for (const auto &c : cases) {
    for (bool both : {false, true}) {
      SCOPED_TRACE(std::to_string(c.code) + (c.gridsnap ? " snapping" : "") + (c.mods ? " shift" : "") +
                   (both ? " two boxes" : " one box"));
      object_attr_setchar(&v->ob, gensym("gridsnap"), c.gridsnap);
      select(v, both ? std::initializer_list<t_object *>{a, b} : std::initializer_list<t_object *>{a});
      const t_rect ra = rect(a), rb = rect(b);
      EXPECT_TRUE(press(v, c.code, c.mods));
      EXPECT_EQ(rect(a).x, ra.x + c.dx);
      EXPECT_EQ(rect(a).y, ra.y + c.dy);
      EXPECT_EQ(rect(b).x, rb.x + (both ? c.dx : 0));
      EXPECT_EQ(undoname(), both ? "Move Boxes" : "Move Box");
      EXPECT_FALSE(v->component->isMovingBoxes());
      // One undo takes the whole press back.
      ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
      EXPECT_EQ(rect(a).x, ra.x);
      EXPECT_EQ(rect(a).y, ra.y);
      EXPECT_EQ(rect(b).x, rb.x);
    }
  }
  // Without a selection an arrow moves nothing and is left to the viewport.
  select(v, {});
  EXPECT_FALSE(press(v, KeyPress::rightKey));
  EXPECT_EQ(rect(a).x, 100);
}

// A locked view hands keys to the viewport, which scrolls with arrows and the page keys; each key
// still reaches the key objects.
TEST_F(PatcherKeys, LockedViewsScrollAndStillTrackKeys) {
  t_object *a = edittest::objectbox(patcher, "+ 5", 100, 100);
  yoltest::StandinView *v = makeView(true);
  juce::Viewport &vp = v->component->getViewport();
  vp.setScrollBarsShown(true, true);
  const juce::Point<int> start = vp.getViewPosition();
  EXPECT_TRUE(press(v, KeyPress::downKey));
  juce::MessageManager::getInstance()->runDispatchLoopUntil(20);  // the scroll bars move the view later
  EXPECT_GT(vp.getViewPositionY(), start.y);
  EXPECT_TRUE(press(v, KeyPress::rightKey));
  juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
  EXPECT_GT(vp.getViewPositionX(), start.x);
  EXPECT_EQ(rect(a).x, 100);
  EXPECT_EQ(downs(), (V{JKEY_DOWNARROW, JKEY_RIGHTARROW}));
  EXPECT_EQ(ups(), (V{JKEY_DOWNARROW, JKEY_RIGHTARROW}));
  EXPECT_EQ(codes(), (V{125, 124}));  // their places on the keyboard
  // A character key the viewport does not use is not used, but tracked with its character.
  EXPECT_FALSE(type(v, 'a'));
  EXPECT_EQ(downs(), V{'a'});
  EXPECT_EQ(codes(), V{0});
  // While the message debugger holds the kernel nothing is tracked.
  g_outlet_trace.intraceloop = 1;
  type(v, 'a');
  EXPECT_TRUE(downs().empty());
}

// Delete and Backspace delete what is selected, a box and a cord together as one undo step; nothing
// while the message debugger holds the kernel, but the key is used all the same. Without a selection
// they go on to the key commands.
TEST_F(PatcherKeys, DeleteAndBackspaceDeleteTheSelection) {
  const struct {
    const char *what;
    int code;
    bool box, cord, debugger, used;
    t_atom_long boxesGone, cordsGone;
  } cases[] = {
      {"a box and a cord", KeyPress::deleteKey, true, true, false, true, 1, 2},
      {"a cord", KeyPress::backspaceKey, false, true, false, true, 0, 1},
      {"nothing", KeyPress::deleteKey, false, false, false, false, 0, 0},
      {"in the debugger", KeyPress::backspaceKey, true, true, true, true, 0, 0},
  };
  t_object *const keys = patcher;  // the fixture's patcher, with the key objects
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    t_object *a = edittest::objectbox(patcher, "+ 5", 100, 100);
    t_object *b = edittest::objectbox(patcher, "* 2", 100, 200);
    t_object *d = edittest::objectbox(patcher, "- 1", 300, 100);
    connect(a, 0, b, 0);
    connect(d, 0, b, 1);
    yoltest::StandinView *v = makeView();
    ASSERT_EQ(ncords(), 2);
    if (c.box) select(v, {d});  // its cord goes with it
    t_object *fromA = jpatcher_get_firstline(patcher);
    while (fromA && jpatchline_get_box1(fromA) != a) fromA = jpatchline_get_nextline(fromA);
    if (c.cord)
      v->component->getSelectedLines().addToSelection(v->component->PatchlineComponentFromPatchline(fromA));
    g_outlet_trace.intraceloop = c.debugger ? 1 : 0;
    keystest::applog().lookups.clear();
    EXPECT_EQ(press(v, c.code), c.used);
    g_outlet_trace.intraceloop = 0;
    EXPECT_EQ(nboxes(), 3 - c.boxesGone);
    EXPECT_EQ(ncords(), 2 - c.cordsGone);
    EXPECT_EQ(keystest::applog().lookups.empty(), c.used);
    if (c.box && c.boxesGone) {
      EXPECT_EQ(undoname(), "Delete");
      ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
      EXPECT_EQ(nboxes(), 3);
      EXPECT_EQ(ncords(), 2);
    }
    object_free(v);
    views.clear();
    object_free(patcher);
  }
  patcher = keys;
}

// Return with one box selected starts editing its text whatever the preference; another key only
// with the automatic box edit preference of the view's mode, no cord selected, neither Command nor
// Alt, and the debugger not holding the kernel. Otherwise the key goes to the command lookup.
TEST_F(PatcherKeys, KeysTypeIntoTheOneSelectedBox) {
  t_object *a = edittest::objectbox(patcher, "+ 5", 100, 100);
  t_object *b = edittest::objectbox(patcher, "* 2", 100, 200);
  connect(a, 0, b, 0);
  auto *cord = static_cast<t_object *>(linklist_getindex(jp()->p_lines, 0));
  ASSERT_NE(cord, nullptr);
  const struct {
    const char *what;
    int code, mods;
    juce::juce_wchar character;
    t_uint8 patching, presentation;
    bool cordToo, debugger, edits;
    const char *typed;  // what reached the editor
  } cases[] = {
      {"Return, preference off", KeyPress::returnKey, 0, '\r', 0, 0, false, false, true, ""},
      {"a letter, preference off", 'x', 0, 'x', 0, 0, false, false, false, ""},
      {"a letter, preference on", 'x', 0, 'x', 1, 0, false, false, true, "x"},
      {"a letter, only the presentation's preference on", 'x', 0, 'x', 0, 1, false, false, false, ""},
      {"a letter with Alt", 'x', ModifierKeys::altModifier, 'x', 1, 0, false, false, false, ""},
      {"Escape", KeyPress::escapeKey, 0, 27, 1, 0, false, false, false, ""},
      {"Return with a cord selected", KeyPress::returnKey, 0, '\r', 1, 0, true, false, false, ""},
      {"Return in the debugger", KeyPress::returnKey, 0, '\r', 1, 0, false, true, false, ""},
  };
  yoltest::StandinView *v = makeView();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    g_yol_autoboxedit_patching = c.patching;
    g_yol_autoboxedit_presentation = c.presentation;
    g_outlet_trace.intraceloop = c.debugger ? 1 : 0;
    select(v, {a});
    v->component->getSelectedLines().deselectAll();
    if (c.cordToo)
      v->component->getSelectedLines().addToSelection(v->component->PatchlineComponentFromPatchline(cord));
    keystest::applog().lookups.clear();
    EXPECT_EQ(press(v, c.code, c.mods, c.character), c.edits);
    BoxComponent *bc = component(v, a);
    EXPECT_EQ(bc->isEditing(), c.edits);
    if (c.edits) {
      EXPECT_EQ(v->component->boxselectcount(), 0);
      // The edit selects the box's whole text ("selectallonedit"): a typed key takes its place.
      const std::string text = bc->getTextfieldComponent()->getEditor()->getText().toStdString();
      EXPECT_EQ(text, *c.typed ? c.typed : "+ 5");
      EXPECT_TRUE(keystest::applog().lookups.empty());
      bc->discardEdit();
    } else {
      EXPECT_EQ(v->component->boxselectcount(), 1);
      EXPECT_FALSE(keystest::applog().lookups.empty());
    }
  }
}

// A cord being drawn takes every key and only Escape drops it; neither is tracked. Escape that
// nothing used closes the find bar, and is tracked.
TEST_F(PatcherKeys, EscapeDropsTheCordBeingDrawnElseClosesTheFindBar) {
  t_object *a = edittest::objectbox(patcher, "+ 5", 100, 100);
  const struct {
    bool locked, drawing;
    int code;
    juce::juce_wchar character;
    bool used, cordAfter;
    int finds;
    V tracked;
  } cases[] = {
      {false, true, KeyPress::escapeKey, 27, true, false, 0, {}},
      {false, true, 'a', 'a', true, true, 0, {}},
      {false, false, KeyPress::escapeKey, 27, false, false, 1, {27}},
      {true, false, KeyPress::escapeKey, 27, false, false, 1, {27}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.locked ? "locked" : "unlocked") + (c.drawing ? ", drawing a cord" : "") +
                 ", key " + std::to_string(c.code));
    yoltest::StandinView *v = makeView(c.locked);
    if (c.drawing) v->component->startConnecting(a, 0, 110, 130);
    const t_atom_long cords = ncords();
    EXPECT_EQ(press(v, c.code, 0, c.character), c.used);
    EXPECT_EQ(v->component->getPendingLine() != nullptr, c.cordAfter);
    EXPECT_EQ(ncords(), cords - (c.drawing && !c.cordAfter ? 1 : 0));
    EXPECT_EQ(count(v, "finddoneclicked"), c.finds);
    EXPECT_EQ(downs(), c.tracked);
    if (v->component->getPendingLine()) v->component->finishPendingLine(true);
  }
}

// Tab deselects everything; a Command key is left to the menus; the help key asks the view for the
// one selected box's help, else the program for its introduction. Tab and Command keys are not
// tracked.
TEST_F(PatcherKeys, TabCommandAndTheHelpKey) {
  t_object *a = edittest::objectbox(patcher, "+ 5", 100, 100);
  t_object *b = edittest::objectbox(patcher, "* 2", 200, 100);
  yoltest::StandinView *v = makeView();
  const struct {
    const char *what;
    int selected, code, mods;
    juce::juce_wchar character;
    bool used;
    int selectedAfter, helps, intros;
    V tracked;
  } cases[] = {
      {"Tab", 2, KeyPress::tabKey, 0, '\t', true, 0, 0, 0, {}},
      {"Command-right", 1, KeyPress::rightKey, ModifierKeys::commandModifier, 0, false, 1, 0, 0, {}},
      {"Command-a", 1, 'a', ModifierKeys::commandModifier, 'a', false, 1, 0, 0, {}},
      {"help, one box", 1, KeyPress::F1Key, 0, 0, true, 1, 1, 0, {JKEY_FUNCTION}},
      {"help, two boxes", 2, KeyPress::F1Key, 0, 0, true, 2, 0, 1, {JKEY_FUNCTION}},
      {"help, no box", 0, KeyPress::F1Key, 0, 0, true, 0, 0, 1, {JKEY_FUNCTION}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    select(v, {});
    if (c.selected > 0)
      select(v,
             c.selected > 1 ? std::initializer_list<t_object *>{a, b} : std::initializer_list<t_object *>{a});
    const int helps = count(v, "help");
    keystest::applog().docintro = 0;
    keystest::applog().lookups.clear();
    EXPECT_EQ(press(v, c.code, c.mods, c.character), c.used);
    EXPECT_EQ(v->component->boxselectcount(), c.selectedAfter);
    EXPECT_EQ(rect(a).x, 100);
    EXPECT_EQ(count(v, "help") - helps, c.helps);
    EXPECT_EQ(keystest::applog().docintro, c.intros);
    EXPECT_TRUE(keystest::applog().lookups.empty());
    EXPECT_EQ(downs(), c.tracked);
  }
}

}  // namespace
