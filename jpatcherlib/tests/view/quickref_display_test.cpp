// The quick reference shown for real: a press on an inlet of an object box in an unlocked view, sent
// through the window's peer, opens the menu on the display; the pointer and keys go to the menu's
// window as a user's would. Without a display every test skips.
#include <functional>
#include <string>
#include <vector>

#include "ui_support/menu_script.h"
#include "view/patcher_standin.h"
#include "view/peer_fixture.h"
#include "view/quickref_testclass.h"
#include "yol/jboxquickref.h"
#include "yol/jgraphics_utils_juce.h"

namespace {

using clicktest::settle;
using juce::ModifierKeys;

using uitest::menu_window;
using uitest::Script;

class QuickRefDisplay : public clicktest::PeerFixture {
 protected:
  void SetUp() override {
    PeerFixture::SetUp();
    if (IsSkipped()) return;
    qrtest::register_classes();
    qr = qrtest::objectbox(patcher, "qrtest", 40, 100);
    ASSERT_NE(qr, nullptr);
  }
  void TearDown() override {
    jpopupmenu_setshower(nullptr);
    PeerFixture::TearDown();
  }
  // The texts of the menu's items for the inlet, in order, as the menu is built.
  std::vector<std::string> items(bool alt) {
    std::vector<std::string> texts;
    jpopupmenu_setshower([&](juce::PopupMenu &m, const juce::PopupMenu::Options &) {
      for (juce::PopupMenu::MenuItemIterator it(m); it.next();)
        texts.push_back(it.getItem().text.toStdString());
      return 0;
    });
    jbox_quickref_show(qr, &view->ob, alt ? 3 : 0, 0);
    jpopupmenu_setshower(nullptr);
    return texts;
  }
  t_object *qr = nullptr;
};

// A plain press on inlet 0 shows the object's entries; pointing at "bang" and pressing Return makes
// a button above the box, connected to the inlet. With Option the box's own entries are shown too,
// and Escape makes nothing.
TEST_F(QuickRefDisplay, APressOnAnInletShowsTheQuickReferenceAndTheChoiceIsMade) {
  PatcherComponent &pc = show(false);
  pc.toFront(true);
  settle(200);
  const std::vector<std::string> plain = items(false), withBox = items(true);
  ASSERT_GT(withBox.size(), plain.size());
  size_t bang = 0;
  while (bang < plain.size() && plain[bang].rfind("    bang", 0) != 0) ++bang;
  ASSERT_LT(bang, plain.size());

  struct Case {
    int keys;
    size_t expectedItems;
    bool chooseBang;
  } const cases[] = {{0, plain.size(), true}, {ModifierKeys::altModifier, withBox.size(), false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.keys);
    const t_atom_long before = nboxes();
    int shownItems = -1;
    {
      std::vector<std::function<void()>> steps = {[&] {
        juce::Component *w = menu_window();
        if (!w) return;
        shownItems = w->getNumChildComponents();
        viewtest::save(w->createComponentSnapshot(w->getLocalBounds()),
                       k.keys ? "quickref_option" : "quickref");
      }};
      if (k.chooseBang) {
        steps.push_back([&] { uitest::point_at_item(static_cast<int>(bang)); });
        steps.push_back([] {});
        steps.push_back([] {
          if (juce::Component *w = menu_window()) w->getPeer()->handleKeyPress(juce::KeyPress::returnKey, 0);
        });
      } else {
        steps.push_back([] {
          if (juce::Component *w = menu_window()) w->getPeer()->handleKeyPress(juce::KeyPress::escapeKey, 0);
        });
      }
      Script script(steps);
      press(49.5, 101, k.keys);  // inlet 0 runs 9 wide from x + 5 along the top edge
    }
    release(49.5, 101);
    settle();
    EXPECT_EQ(shownItems, static_cast<int>(k.expectedItems));
    EXPECT_EQ(menu_window(), nullptr);
    if (!k.chooseBang) {
      EXPECT_EQ(nboxes(), before);
      continue;
    }
    ASSERT_EQ(nboxes(), before + 1);
    t_object *made = nullptr;
    for (t_atom_long i = 0; i < nboxes(); ++i) {
      auto *b = static_cast<t_object *>(linklist_getindex(jp()->p_boxes, i));
      if (object_classname(b) == gensym("button")) made = b;
    }
    ASSERT_NE(made, nullptr);
    t_rect r{};
    jbox_get_rect_for_view(made, &view->ob, &r);
    EXPECT_DOUBLE_EQ(r.x, 40);
    EXPECT_DOUBLE_EQ(r.y, 70);
    EXPECT_NE(jpatcher_getpatchline(jp(), made, 0, qr, 0), nullptr);
  }
}

}  // namespace
