// Real watchpoints on the cords of a shown patcher: the cord's own messages reach its component
// through the patcher's notifications, so the badge comes with "addwiretap", shows the watchpoint's
// number and flags, follows changes of the flags and of message tracing, and goes with
// "removewiretap"; a patcher saved with watchpoints shows their badges when it is built again.
#include "api/api_fixture.h"
#include "obj/msgstack_internal.h"
#include "obj/outlet_internal.h"
#include "patcherview_standin.h"
#include "view/patcher_standin.h"
#include "view/zcord.h"
#include "yol/ext_preferences.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatchline.h"
#include "yol/jwiretap.h"

namespace {

using viewtest::near;

class WiretapBadges : public viewtest::ToolkitSuite<apitest::ApiFixture> {
 protected:
  static void SetUpTestSuite() {
    ToolkitSuite::SetUpTestSuite();
    yolapp_receiver_init();
  }
  void TearDown() override {
    trace_enable(0);
    g_yol_savewatchpoints = 0;
    for (yoltest::StandinView *v : views) object_free(v);
    views.clear();
    ApiFixture::TearDown();
    EXPECT_EQ(wiretap_count(), 0);
  }
  yoltest::StandinView *show(t_object *p) {
    views.push_back(yoltest::StandinView::make(p, 300, 200));
    views.back()->setLocked(true);
    return views.back();
  }
  static PatchlineComponent *component(yoltest::StandinView *v, t_object *cord) {
    return dynamic_cast<PatchlineComponent *>(v->component->PatchlineComponentFromPatchline(cord));
  }
  static void send(t_object *cord, const char *message, t_atom_long id = 0, t_atom_long flags = 0) {
    object_method(cord, gensym(message), reinterpret_cast<void *>(static_cast<t_ptr_int>(id)),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(flags)));
  }
  // The badge's colour 6.5 units left of its centre, clear of the number.
  static juce::Colour ring(yoltest::StandinView *v, PatchlineBadgeComponent *badge) {
    double x, y, w, h;
    badge->getBoundsCanvasRelative(x, y, w, h);
    const juce::Image image = v->render();
    const juce::Point<int> p = v->at(x + 8 - 6.5, y + 8);
    return image.getPixelAt(p.x, p.y);
  }
  std::vector<yoltest::StandinView *> views;
};

TEST_F(WiretapBadges, TheCordsMessagesMakeChangeAndRemoveTheBadge) {
  const cordtest::ZCord z(patcher, box(20, 20), box(200, 150));
  yoltest::StandinView *v = show(patcher);
  PatchlineComponent *comp = component(v, z.cord);
  ASSERT_NE(comp, nullptr);
  EXPECT_FALSE(comp->hasWiretapBadge());
  send(z.cord, "addwiretap", 12, WIRETAP_WATCH);
  ASSERT_TRUE(comp->hasWiretapBadge());
  PatchlineBadgeComponent *badge = comp->getBadge();
  EXPECT_EQ(badge->getText(), "12");
  EXPECT_TRUE(near(ring(v, badge), PatchlineBadgeComponent::monitorColour));
  // Flags through the cord, the watchpoint and the attribute: each repaints the badge.
  struct Case {
    const char *how;
    t_atom_long flags;
    bool tracing;
    juce::Colour want;
  } const cases[] = {{"addwiretap", 2, true, PatchlineBadgeComponent::breakColour},
                     {"disablewiretap", 0, true, PatchlineBadgeComponent::disabledColour},
                     {"setflags", 3, true, PatchlineBadgeComponent::monitorColour},
                     {"attribute", 1, false, PatchlineBadgeComponent::monitorColour}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.how);
    trace_enable(k.tracing ? 1 : 0);
    const std::string how = k.how;
    t_object *tap = jpatchline_get_wiretap(z.cord);
    if (how == "addwiretap") send(z.cord, "addwiretap", 99, k.flags);
    if (how == "disablewiretap") send(z.cord, "disablewiretap");
    if (how == "setflags") wiretap_setflags(reinterpret_cast<t_wiretap *>(tap), k.flags);
    if (how == "attribute") wiretap_set_flags(tap, k.flags);
    EXPECT_EQ(jpatchline_get_wiretap(z.cord), tap);  // the same watchpoint all along
    EXPECT_EQ(comp->getBadge(), badge);
    EXPECT_EQ(badge->getText(), "12");
    EXPECT_TRUE(near(ring(v, badge), k.want)) << ring(v, badge).toDisplayString(true);
  }
  // A break badge is faint while tracing is off: switching tracing repaints it.
  send(z.cord, "addwiretap", 0, WIRETAP_BREAK);
  trace_enable(1);
  EXPECT_TRUE(near(ring(v, badge), PatchlineBadgeComponent::breakColour));
  trace_enable(0);
  EXPECT_FALSE(near(ring(v, badge), PatchlineBadgeComponent::breakColour)) << "faint";
  send(z.cord, "removewiretap");
  EXPECT_FALSE(comp->hasWiretapBadge());
  EXPECT_EQ(v->component->getPatchingToolsLayer()->getNumChildComponents(), 0);
}

TEST_F(WiretapBadges, APatcherSavedWithWatchpointsShowsTheirBadgesAgain) {
  const cordtest::ZCord z(patcher, box(20, 20), box(200, 150));
  send(z.cord, "addwiretap", 7, WIRETAP_WATCH | WIRETAP_BREAK);
  g_yol_savewatchpoints = 1;
  t_dictionary *d = dictionary_new();
  jpatcher_appendtodictionary(patcher, d);
  send(z.cord, "removewiretap");
  t_object *pd = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, gensym("patcher"), &pd), 0);
  t_atom arg = yoltest::O(pd);
  auto *again = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &arg));
  ASSERT_NE(again, nullptr);
  yoltest::StandinView *v = show(again);
  t_object *cord = jpatcher_get_firstline(again);
  ASSERT_NE(cord, nullptr);
  PatchlineComponent *comp = component(v, cord);
  ASSERT_NE(comp, nullptr);
  ASSERT_TRUE(comp->hasWiretapBadge());
  EXPECT_EQ(comp->getBadge()->getText(), "7");
  EXPECT_EQ(wiretap_get_flags(jpatchline_get_wiretap(cord)), 3);
  views.pop_back();
  object_free(v);
  object_free(again);
  object_free(d);
}

}  // namespace
