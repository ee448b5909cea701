// The box editor on the display the test command starts: a patcher shown in its window, the modal
// text editor opened over one of its boxes through the modal seam, keys and clicks sent in through
// the editor's peer. Without a display every test skips.
#include <string>
#include <vector>

#include "api/api_fixture.h"
#include "tools/dialog_display_support.h"
#include "ui_support/display_setup.h"
#include "view/patcherview_internal.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yolapp.h"
#include "yol/jbox_component.h"
#include "yol/jdialog.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jmodal.h"
#include "yol/jmodal_editor.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jtoplevel_window.h"
#include "yol/jwind.h"

namespace {

using namespace dialogtest;
using juce::Point;
using juce::Rectangle;

template <typename Done>
void settle_until(Done done) {
  for (int waited = 0; !done() && waited < 2000; waited += 20) {
    settle(20);
    sched_dequeue();
  }
}

class BoxEditorDisplay : public apitest::ApiFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup()) return;
    ApiFixture::SetUpTestSuite();
    yolapp_receiver_init();
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
    ApiFixture::SetUp();
    YolTopLevelWindow::cascadeSlots() = {};
    target = box(40, 40);
    object_method(patcher, gensym("vis"));
    settle_until([this] { return component() && component()->isShowing(); });
    ASSERT_NE(component(), nullptr);
    ASSERT_TRUE(component()->isShowing());
  }
  void TearDown() override {
    if (!jpatcherlib_ui_hasdisplay()) return;
    jmodal_sethook(nullptr);
    watchdog.stopTimer();
    ApiFixture::TearDown();
    settle();
  }
  t_object *view() const { return jpatcher_get_firstview(patcher); }
  t_jwind *jwind() const {
    t_object *v = view();
    return v ? reinterpret_cast<t_jwind *>(reinterpret_cast<t_patcherview *>(v)->holder) : nullptr;
  }
  t_atom_long closeWindow() const {
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(object_method(jwind(), gensym("close"))));
  }
  YolTopLevelWindow *window() const { return jwind() ? jwind()->window : nullptr; }
  BoxComponent *component() const {
    t_object *v = view();
    PatcherComponent *pc = v ? reinterpret_cast<t_patcherview *>(v)->component : nullptr;
    return pc ? pc->boxComponentFromBox(target) : nullptr;
  }
  // Opens the editor over the box with the hook given the editor's window.
  t_atom_long edit(const char *text, t_atom_long flags, char **result,
                   std::function<void(ModalEditorWindow &)> inside, t_object *in = nullptr) {
    jmodal_sethook([this, inside](juce::Component &modal) {
      watchdog.watch(modal);
      auto *w = dynamic_cast<ModalEditorWindow *>(&modal);
      ASSERT_NE(w, nullptr);
      inside(*w);
    });
    return jdialog_boxeditorwindow(target, in, "Script", text, flags, result);
  }

  t_object *target = nullptr;
  Watchdog watchdog;
};

enum class Close { kReturn, kOK, kEscape, kCancel };

// Return confirms with flag bit 1; without it Return starts a new line and only "OK" confirms.
// Escape and "Cancel" answer -1 and leave the result alone; "OK" hands out a copy of the edited
// text. The keys go to the editor from the start; the view can be given or found.
TEST_F(BoxEditorDisplay, ReturnConfirmsOnlyWithFlagBitOne) {
  struct Case {
    const char *what;
    t_atom_long flags;
    std::vector<juce::KeyPress> keys;
    Close close;
    t_atom_long result;
    const char *text;
    bool giveView;
  };
  const juce::KeyPress a('a', {}, 'a'), b('b', {}, 'b');
  const Case cases[] = {
      {"Return with flag 1", 1, {a, b}, Close::kReturn, 0, "ab", false},
      {"Return without it, then OK", 0, {a, kReturn, b}, Close::kOK, 0, "a\nb", true},
      {"Return with flags 3", 3, {a}, Close::kReturn, 0, "a", false},
      {"Return without it, then Escape", 2, {a, kReturn}, Close::kEscape, -1, nullptr, false},
      {"Cancel after an edit", 1, {a}, Close::kCancel, -1, nullptr, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    bool focused = false, modal = false;
    juce::String heading;
    char *result = nullptr;
    const t_atom_long r = edit("", c.flags, &result, [&](ModalEditorWindow &w) {
      ModalEditorComponent &e = *w.getEditorComponent();
      focused = e.getEditor().hasKeyboardFocus(false);
      modal = w.isCurrentlyModal() && w.isShowing();
      heading = e.getLabel().getText();
      for (const juce::KeyPress &k : c.keys) key(w, k);
      switch (c.close) {
        case Close::kReturn: key(w, kReturn); break;
        case Close::kEscape: key(w, kEscape); break;
        case Close::kOK: click(w, e.getOKButton()); break;
        case Close::kCancel: click(w, e.getCancelButton()); break;
      }
    }, c.giveView ? view() : nullptr);
    EXPECT_EQ(r, c.result);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(modal);
    EXPECT_EQ(heading, "Script");
    if (c.text) {
      ASSERT_NE(result, nullptr);
      EXPECT_STREQ(result, c.text);
      sysmem_freeptr(result);
    } else {
      EXPECT_EQ(result, nullptr);
    }
  }
  // Without a result pointer "OK" answers 0 all the same.
  EXPECT_EQ(edit("x", 1, nullptr, [](ModalEditorWindow &w) { key(w, kReturn); }), 0);
}

// The editor opens 25 pixels below and right of the box; with the box 10 pixels from the work
// area's right edge its right edge is that edge; moving the patcher window takes it along.
TEST_F(BoxEditorDisplay, TheEditorIsPlacedAtTheBoxAndFollowsThePatcherWindow) {
  t_rect r{};
  const Point<int> box = component()->getScreenPosition();
  jmonitor_getdisplayrect_forpoint(1, t_pt{double(box.x), double(box.y)}, &r);
  const Rectangle<int> area(int(r.x), int(r.y), int(r.width), int(r.height));
  ASSERT_FALSE(area.isEmpty());
  YolTopLevelWindow *win = window();
  ASSERT_NE(win, nullptr);

  std::vector<Rectangle<int>> seen;
  std::vector<Point<int>> boxes;
  auto look = [&](ModalEditorWindow &w) {
    seen.push_back(w.getScreenBounds());
    boxes.push_back(component()->getScreenPosition());
  };
  edit("", 0, nullptr, [&](ModalEditorWindow &w) {
    look(w);
    key(w, kEscape);
  });
  // The box 10 pixels from the right edge: the window moves so.
  win->setTopLeftPosition(win->getX() + (area.getRight() - 10 - box.x), win->getY());
  settle();
  edit("", 0, nullptr, [&](ModalEditorWindow &w) {
    look(w);
    win->setTopLeftPosition(win->getX() - 400, win->getY() + 30);  // the patcher window moves
    look(w);
    win->setTopLeftPosition(win->getX() - 100, win->getY() + 20);  // and again
    look(w);
    key(w, kEscape);
  });
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], Rectangle<int>(boxes[0].x + 25, boxes[0].y + 25, 418, 260));
  EXPECT_EQ(boxes[1].x, area.getRight() - 10);
  EXPECT_EQ(seen[1], Rectangle<int>(area.getRight() - 418, boxes[1].y + 25, 418, 260));
  EXPECT_EQ(boxes[2], boxes[1] + Point<int>(-400, 30));
  EXPECT_EQ(seen[2].getPosition(), boxes[2] + Point<int>(25, 25));
  EXPECT_EQ(boxes[3], boxes[2] + Point<int>(-100, 20));
  EXPECT_EQ(seen[3].getPosition(), boxes[3] + Point<int>(25, 25));
}

// Over a floating or topmost patcher window, which stays above the others, the editor is above it
// too; over an ordinary one it is an ordinary window.
TEST_F(BoxEditorDisplay, TheEditorStaysAboveAPatcherWindowThatStaysOnTop) {
  YolTopLevelWindow *win = window();
  ASSERT_NE(win, nullptr);
  for (bool onTop : {false, true}) {
    SCOPED_TRACE(onTop ? "on top" : "ordinary");
    win->setAlwaysOnTop(onTop);
    settle();
    bool above = !onTop;
    edit("", 0, nullptr, [&](ModalEditorWindow &w) {
      above = w.isAlwaysOnTop();
      key(w, kEscape);
    });
    EXPECT_EQ(above, onTop);
  }
  win->setAlwaysOnTop(false);
}

// A drag on the editor's background moves its window by the mouse's travel.
TEST_F(BoxEditorDisplay, ADragOnTheBackgroundMovesTheEditor) {
  Point<int> before, after;
  edit("", 0, nullptr, [&](ModalEditorWindow &w) {
    ModalEditorComponent &e = *w.getEditorComponent();
    const Point<int> at = w.getLocalPoint(&e, Point<int>(e.getWidth() - 20, 10));  // beside the heading
    before = w.getScreenPosition();
    mouse(w, at, true);
    mouse(w, at + Point<int>(30, 40), true);
    after = w.getScreenPosition();
    mouse(w, at + Point<int>(30, 40), false);
    key(w, kEscape);
  });
  EXPECT_EQ(after, before + Point<int>(30, 40));
}

// Components that record being told of input while they are modal: the modal text editor's window
// and any other.
struct ModalRecorder : juce::Component {
  void inputAttemptWhenModal() override { ++told; }
  int told = 0;
};
struct EditorRecorder : ModalEditorWindow {
  using ModalEditorWindow::ModalEditorWindow;
  void inputAttemptWhenModal() override { ++told; }
  int told = 0;
};

// While the editor is open the patcher window refuses to close and the editor is left as it is,
// untold; another modal component is told of the attempt.
TEST_F(BoxEditorDisplay, ThePatcherWindowStaysOpenWhileTheEditorIsOpen) {
  t_atom_long refused = 0;
  bool stillOpen = false;
  EditorRecorder editor(component(), "text", "Script", false);
  jmodal_sethook([&](juce::Component &modal) {
    watchdog.watch(modal);
    refused = closeWindow();
    stillOpen = editor.isCurrentlyModal() && editor.isShowing() && window() && window()->isShowing();
    key(editor, kEscape);
  });
  EXPECT_EQ(jmodal_run(editor), 0);
  EXPECT_EQ(refused, -1);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(editor.told, 0);

  ModalRecorder other;
  other.setBounds(10, 10, 50, 50);
  other.enterModalState(false);
  EXPECT_EQ(closeWindow(), -1);
  EXPECT_EQ(other.told, 1);
  other.exitModalState(0);
  EXPECT_NE(view(), nullptr);
}

// Without a view, or without the box's component in the view given, the editor answers -1 at once
// and shows nothing.
TEST_F(BoxEditorDisplay, WithoutAComponentOfTheBoxNothingShows) {
  int loops = 0;
  jmodal_sethook([&](juce::Component &c) {
    ++loops;
    c.exitModalState(1);
  });
  // A box of a patcher that no view shows.
  auto *elsewhere = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  std::swap(patcher, elsewhere);
  t_object *lonely = box(10, 10);
  std::swap(patcher, elsewhere);
  ASSERT_NE(lonely, nullptr);
  char *result = nullptr;
  EXPECT_EQ(jdialog_boxeditorwindow(lonely, nullptr, "Script", "x", 0, &result), -1);
  EXPECT_EQ(jdialog_boxeditorwindow(lonely, view(), "Script", "x", 0, &result), -1);
  EXPECT_EQ(jdialog_boxeditorwindow(nullptr, view(), "Script", "x", 0, &result), -1);
  settle();
  EXPECT_EQ(loops, 0);
  EXPECT_EQ(result, nullptr);
  object_free(elsewhere);
}

}  // namespace
