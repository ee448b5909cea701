// The font panel on the display the test command starts: it follows the patcher window in front,
// its window shows the selected box's font, and a family clicked in the window changes the box as
// one undo step. Without a display every test skips.
#include <juce_gui_basics/juce_gui_basics.h>

#include "patcher_fixture.h"
#include "prefs_home.h"
#include "test_atoms.h"
#include "tools/fontpanel/fontpanel_window.h"
#include "ui_support/display_setup.h"
#include "view/patcherview_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_sched.h"
#include "yol/ext_yolapp.h"
#include "yol/jcolorpicker.h"
#include "yol/jmodal.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchercontroller.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jwind.h"

namespace {

void settle(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

template <typename Done>
void settle_until(Done done) {
  for (int waited = 0; !done() && waited < 2000; waited += 20) {
    settle(20);
    sched_dequeue();
  }
}

class FontPanelDisplay : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup()) return;
    yolapp_receiver_init();
    PatcherFixture::SetUpTestSuite();
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
  }
  void TearDown() override {
    if (!jpatcherlib_ui_hasdisplay()) return;
    object_method(fontpanel_getinstance(), gensym("hide"));
    settle();
  }

  // A mouse event at a point of the component, through the peer of its window.
  void send(juce::Component &c, juce::Point<int> local, bool down) {
    time_ += 30;
    juce::ComponentPeer *peer = c.getPeer();
    ASSERT_NE(peer, nullptr);
    const juce::Point<float> at = peer->getComponent().getLocalPoint(&c, local).toFloat();
    peer->handleMouseEvent(
        juce::MouseInputSource::InputSourceType::mouse, at,
        down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(), 0.0f, 0.0f,
        time_);
  }
  void click(juce::Component &c, juce::Point<int> local) {
    send(c, local, true);
    send(c, local, false);
  }

  juce::int64 time_ = juce::Time::currentTimeMillis();
  yoltest::PrefsHome home;  // the panel's font lists are read from here
};

TEST_F(FontPanelDisplay, ItFollowsTheFrontPatcherAndAFamilyClickedChangesTheSelectedBox) {
  t_fontpanel *fp = reinterpret_cast<t_fontpanel *>(fontpanel_getinstance());
  auto *p = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  t_object *box =
      newobject_sprintf(p, "@yolclass comment @patching_rect 20 20 120 20 @fontname Arial @fontsize 12");
  object_method(p, gensym("vis"));
  t_object *view = jpatcher_get_firstview(p);
  ASSERT_NE(view, nullptr);
  settle_until([view] {
    t_object *w = yolapp_receiver()->activewindow;
    return w && object_method(w, gensym("getassoc")) == view;
  });
  EXPECT_EQ(fp->f_view, view);

  t_atom sel = yoltest::O(box);
  object_attr_setvalueof(view, gensym("selectedboxes"), 1, &sel);
  EXPECT_EQ(fp->f_targetcount, 1);
  reinterpret_cast<t_patcherview *>(view)->component->menu_showfontpanel();
  reinterpret_cast<t_patcherview *>(view)->component->menu_showfontpanel();  // stays up
  fontpanel::FontPanelComponent *panel = fontpanel::desktop_component();
  ASSERT_NE(panel, nullptr);
  settle_until([panel] { return panel->isShowing(); });
  EXPECT_TRUE(panel->isShowing());
  EXPECT_EQ(fontpanel_isvisible(), 1);
  EXPECT_EQ(panel->family(), "Arial");
  EXPECT_EQ(panel->sizeText(), "12");
  // The patcher's window stays the front one while the panel shows.
  EXPECT_EQ(object_method(yolapp_receiver()->activewindow, gensym("getassoc")), view);

  // A click on a family row: the box takes it, as one undo step.
  const int row = panel->families().indexOf("Liberation Mono");
  ASSERT_GE(row, 0);
  juce::ListBox &list = panel->familyList();
  list.scrollToEnsureRowIsOnscreen(row);
  settle();
  const juce::Rectangle<int> r = list.getRowPosition(row, true);
  click(list, r.getCentre());
  settle();
  EXPECT_EQ(panel->family(), "Liberation Mono");
  EXPECT_EQ(object_attr_getsym(box, gensym("fontname")), gensym("Liberation Mono"));
  EXPECT_STREQ(jpatchercontroller_topundoname(jpatcher_get_controller(p)), "Change Font");
  EXPECT_EQ(object_method(yolapp_receiver()->activewindow, gensym("getassoc")), view);

  // The colour button opens the colour picker; the colour it closes with colours the box.
  int picked = 0;
  jmodal_sethook([&picked](juce::Component &c) {
    if (auto *picker = dynamic_cast<JColourSelector *>(&c)) {
      picker->setCurrentColour(juce::Colour(0xff0000ff));
      ++picked;
    }
    c.exitModalState(0);
  });
  click(panel->colourButton(), panel->colourButton().getLocalBounds().getCentre());
  jmodal_sethook(nullptr);
  settle();
  EXPECT_EQ(picked, 1);
  double c[4] = {};
  object_attr_getdouble_array(box, gensym("textcolor"), 4, c);
  EXPECT_EQ((std::vector<double>(c, c + 4)), (std::vector<double>{0, 0, 1, 1}));

  // With a second box of the same font in black, the panel shows the first box's blue. Opened and
  // closed, the picker changes nothing; changed and changed back to the blue shown, that blue is
  // the user's choice and colours both.
  t_object *other =
      newobject_sprintf(p, "@yolclass comment @patching_rect 20 60 120 20 @fontname Arial @fontsize 12");
  t_atom both[2] = {yoltest::O(box), yoltest::O(other)};
  object_attr_setvalueof(view, gensym("selectedboxes"), 2, both);
  settle();
  for (bool change : {false, true}) {
    jmodal_sethook([change](juce::Component &m) {
      if (auto *picker = dynamic_cast<JColourSelector *>(&m); picker && change) {
        const juce::Colour shown = picker->getCurrentColour();
        picker->setCurrentColour(juce::Colours::green);
        settle();
        picker->setCurrentColour(shown);
      }
      m.exitModalState(0);
    });
    click(panel->colourButton(), panel->colourButton().getLocalBounds().getCentre());
    jmodal_sethook(nullptr);
    settle();
    double o[4] = {};
    object_attr_getdouble_array(other, gensym("textcolor"), 4, o);
    EXPECT_EQ((std::vector<double>(o, o + 4)),
              change ? (std::vector<double>{0, 0, 1, 1}) : (std::vector<double>{0, 0, 0, 1}))
        << change;
  }

  reinterpret_cast<t_patcherview *>(view)->component->menu_hidefontpanel();
  settle();
  EXPECT_FALSE(panel->isShowing());
  EXPECT_EQ(fontpanel_isvisible(), 0);
  object_free(p);
  settle();
  EXPECT_EQ(fp->f_view, nullptr);
}

}  // namespace
