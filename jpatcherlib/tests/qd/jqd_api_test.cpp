// The pen-and-port layer, the drawing utilities and the pop-up menus as plug-ins reach them: every
// exported name of theirs is bound to its function, and calls through the framework answer as the
// functions do.
#include <cstring>
#include <string>

#include "bundle_internal.h"
#include "graphics/api_fixture.h"
#include "console_capture.h"
#include "graphics/graphics_fixture.h"
#include "macho/machoglue_internal.h"
#include "yol/ext_machoglue.h"
#include "yol/jpopupmenu.h"
#include "yol/jqd.h"

namespace {

using graphicstest::api;

TEST(QdApi, EveryExportedNameIsBoundAndCallsReachTheLayer) {
  int qd = 0;
  for (const t_machoglue_entry &e : machoglue_entries) {
    const std::string name = machoglue_names[e.name];
    for (const char *prefix : {"qd_", "jmouse_", "jpopupmenu_", "jmonitor_", "jkeyboard_"})
      if (name.rfind(prefix, 0) == 0) {
        EXPECT_EQ(e.implemented, 1) << name;
      }
    qd += name.rfind("qd_", 0) == 0;
  }
  EXPECT_EQ(qd, 62);

  bundle_setmainpath(YOL_TEST_APP_BUNDLE);
  machoglue_init();
  ASSERT_NE(machoglue_framework(), nullptr);
  yoltest::ConsoleCapture console;
  const t_jrgba half = {0.5, 1, 0, 1};
  RGBColor rgb = {};
  api<void (*)(const t_jrgba *, RGBColor *)>("qd_JRGBAToRGBColor")(&half, &rgb);
  EXPECT_EQ(rgb.red, 32768);
  EXPECT_EQ(rgb.green, 65535);
  t_jpopupmenu *m = api<t_jpopupmenu *(*)(void)>("jpopupmenu_create")();
  ASSERT_NE(m, nullptr);
  api<void (*)(t_jpopupmenu *)>("jpopupmenu_destroy")(m);
  EXPECT_EQ(console.count(), 0u);  // no "not implemented"
  bundle_setmainpath(nullptr);
}

}  // namespace
