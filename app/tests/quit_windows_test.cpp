// Quitting with window objects open: the quit asks each window from the top of the list down, and
// a cancelled save prompt abandons it with every window left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_internal.h"
#include "console_capture.h"
#include "windows/window_owner.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_yolapp.h"

namespace {

using jwindtest::sent;
using Lines = std::vector<std::string>;

TEST(QuitWithWindows, CancelledPromptAbandonsTheQuit) {
  jwind_initclass();
  yolapp_receiver_init();
  auto *yol = reinterpret_cast<t_object *>(yolapp_receiver());
  yoltest::ConsoleCapture console;
  jwindtest::Windows windows;
  jwindtest::t_owner *clean = jwindtest::owner_new("A", false);
  jwindtest::t_owner *dirty = jwindtest::owner_new("B", false);
  dirty->dirty = 1;

  windows.alert_answer = 3;  // Cancel
  wind_quit();
  EXPECT_EQ(g_yol_quit, 0);
  EXPECT_EQ(windows.alerts, Lines{"Save changes to \"B\" before closing?"});
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(jwind_getcount(), 2);
  EXPECT_EQ(dirty->dirty, 1);
  EXPECT_EQ(object_attr_getlong(yol, gensym("quitting")), 0);
  EXPECT_EQ(wind_allclean(), 0);  // the owners are no patcher views: nothing to mark clean

  windows.alert_answer = 2;  // Don't Save: the quit goes through, the top window first
  wind_quit();
  EXPECT_EQ(g_yol_quit, 1);
  EXPECT_EQ(sent(), (Lines{"B: close", "A: close"}));
  EXPECT_EQ(jwind_getcount(), 0);
  g_yol_quit = 0;
  jwindtest::owner_free(clean);
  jwindtest::owner_free(dirty);
}

}  // namespace
