// The user-interface steps of the patcher library's start-up: each filled step runs once, in the
// order of the start-up list, between the model's own classes; empty steps are skipped.
#include <gtest/gtest.h>

#include <vector>

#include "yol/ext_class.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_symbol.h"

namespace {

std::vector<int> g_ran;
bool g_patcher_known_to_views = false;
bool g_objectbox_known_to_textfield = false;

template <int N>
void record() {
  g_ran.push_back(N);
}

TEST(UiSteps, FilledStepsRunOnceInTheirPlaces) {
  jpatcherlib_setuistep(JPATCHER_UISTEP_KEYCODES, record<JPATCHER_UISTEP_KEYCODES>);
  jpatcherlib_setuistep(JPATCHER_UISTEP_GRAPHICS, record<JPATCHER_UISTEP_GRAPHICS>);
  jpatcherlib_setuistep(JPATCHER_UISTEP_VIEWS, [] {
    g_ran.push_back(JPATCHER_UISTEP_VIEWS);
    g_patcher_known_to_views = class_findbyname(gensym("nobox"), gensym("jpatcher")) != nullptr;
  });
  jpatcherlib_setuistep(JPATCHER_UISTEP_TEXTFIELD, [] {
    g_ran.push_back(JPATCHER_UISTEP_TEXTFIELD);
    g_objectbox_known_to_textfield = class_findbyname(gensym("box"), gensym("newobj")) != nullptr;
  });
  jpatcherlib_setuistep(JPATCHER_UISTEP_DRAG, record<JPATCHER_UISTEP_DRAG>);
  jpatcherlib_setuistep(JPATCHER_UISTEP_OBJECTPALETTE, record<JPATCHER_UISTEP_OBJECTPALETTE>);
  jpatcherlib_setuistep(JPATCHER_UISTEP_COUNT, record<99>);  // no such step
  internals_init();
  jpatcherlib_init();
  jpatcherlib_init();
  EXPECT_EQ(g_ran, (std::vector<int>{JPATCHER_UISTEP_KEYCODES, JPATCHER_UISTEP_GRAPHICS,
                                     JPATCHER_UISTEP_VIEWS, JPATCHER_UISTEP_TEXTFIELD, JPATCHER_UISTEP_DRAG,
                                     JPATCHER_UISTEP_OBJECTPALETTE}));
  EXPECT_TRUE(g_patcher_known_to_views);
  EXPECT_TRUE(g_objectbox_known_to_textfield);
}

}  // namespace
