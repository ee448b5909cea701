// The port pop-up: its items, command ids and check mark, where it pops up, and what the choice
// makes of the port, through the menus' pop-up hook and a mouse position of the test's own.
#include "sysmidi_fixture.h"
#include "yol/ext_sysmenu.h"

namespace {

using miditest::MidiSystem;

// What the pop-up showed: each item as "*text id" ("*" when checked, "---" for a separator).
struct Shown {
  std::vector<std::string> items;
  t_int16 font = 0;
  t_uint16 size = 0;
  t_int16 top = 0, left = 0, item = 0;
  int times = 0;
};
Shown g_shown;
t_int16 g_choice = 0;  // the item the user chooses, 0 none

t_atom_long show(t_sysmenu *menu, t_int16 top, t_int16 left, t_int16 item) {
  g_shown = Shown{{}, 0, 0, top, left, item, g_shown.times + 1};
  for (t_int16 i = 1; i <= sysmenu_itemcount(menu); ++i) {
    t_sysmenu_iteminfo info;
    sysmenu_getiteminfo(menu, i, &info);
    char shown[SYSMENU_TEXTSIZE + 32];
    std::snprintf(shown, sizeof shown, "%s%s %u", info.mark ? "*" : "", info.separator ? "---" : info.text,
                  static_cast<unsigned>(info.cmdid));
    g_shown.items.push_back(shown);
  }
  sysmenu_setfont(menu, &g_shown.font, &g_shown.size);  // read, then put back
  t_int16 font = g_shown.font;
  t_uint16 size = g_shown.size;
  sysmenu_setfont(menu, &font, &size);
  return g_choice ? (static_cast<t_atom_long>(sysmenu_getid(menu)) << 16) | g_choice : 0;
}

struct Popup : MidiSystem {
  void SetUp() override {
    MidiSystem::SetUp();
    drivers({"tdrv", "tdrv2"});  // input ports in1, in2, second; output ports out1, second
    start();
    g_shown = Shown{};
    g_choice = 0;
    sysmenu_setpopuphook(show);
    sysmidi_setmousehook([](t_int16 *h, t_int16 *v) {
      *h = 200;
      *v = 300;
    });
  }
  void TearDown() override {
    sysmenu_setpopuphook(nullptr);
    MidiSystem::TearDown();
  }
  static std::vector<std::string> items() { return g_shown.items; }
};

TEST_F(Popup, WithoutAllDevicesTheCurrentPortIsCheckedUnderTheMouse) {
  t_midiportinfo *port = in("in2");
  g_choice = 3;
  EXPECT_EQ(sysmidi_inputdialog(gensym("notein"), 1, &port), 1);
  EXPECT_EQ(items(), (std::vector<std::string>{"in1 1", "*in2 2", "second 3"}));
  EXPECT_EQ(g_shown.item, 2);
  EXPECT_EQ(g_shown.top, 288);  // 12 pixels above the mouse
  EXPECT_EQ(g_shown.left, 150);
  EXPECT_EQ(g_shown.font, 1);
  EXPECT_EQ(g_shown.size, 9);
  EXPECT_EQ(port, in("second"));
}

TEST_F(Popup, AllDevicesByChannelComesFirst) {
  struct Case {
    const char *current;  // "" none; "out1" is not an input port
    t_atom_long options;
    t_int16 checked, top;
  } cases[] = {
      {"", 0, 1, 300}, {"second", 0, 5, 264}, {"in1", 0, 3, 288}, {"out1", 0, 1, 300}, {"out1", 1, 1, 312},
  };
  for (const Case &c : cases) {
    t_midiportinfo *port = c.current[0] ? (std::string(c.current) == "out1" ? out("out1") : in(c.current)) : nullptr;
    t_midiportinfo *before = port;
    g_choice = 0;  // dismissed
    EXPECT_EQ(sysmidi_inputdialog(nullptr, c.options, &port), 0) << c.current;
    EXPECT_EQ(port, before);
    EXPECT_EQ(g_shown.item, c.checked) << c.current;
    EXPECT_EQ(g_shown.top, c.top) << c.current;
    EXPECT_EQ(g_shown.items[static_cast<size_t>(c.checked - 1)][0], '*') << c.current;
  }
  t_midiportinfo *port = in("in1");
  EXPECT_EQ(sysmidi_inputdialog(nullptr, 0, &port), 0);
  EXPECT_EQ(items(), (std::vector<std::string>{"All Devices by Channel 1", "--- 0", "*in1 3", "in2 4", "second 5"}));
  g_choice = 1;
  EXPECT_EQ(sysmidi_inputdialog(nullptr, 0, &port), 1);
  EXPECT_EQ(port, nullptr);
  g_choice = 2;
  EXPECT_EQ(sysmidi_outputdialog(nullptr, 0, &port), 0);  // the separator
  g_choice = 4;
  EXPECT_EQ(sysmidi_outputdialog(nullptr, 0, &port), 1);
  EXPECT_EQ(port, out("second"));
}

TEST_F(Popup, NothingIsChosenHeadlessOrWithoutPorts) {
  sysmenu_setpopuphook(nullptr);
  t_midiportinfo *port = in("in1");
  EXPECT_EQ(sysmidi_inputdialog(nullptr, 0, &port), 0);
  EXPECT_EQ(port, in("in1"));
  EXPECT_EQ(sysmidi_inputdialog(nullptr, 0, nullptr), 0);
  sysmenu_setpopuphook(show);
  out("out1")->p_deletemark = 1;
  out("second")->p_deletemark = 1;
  sysmidi_deletemarked(0);
  g_choice = 1;
  port = nullptr;
  EXPECT_EQ(sysmidi_outputdialog(nullptr, 0, &port), 0);
  EXPECT_EQ(g_shown.times, 0);
}

}  // namespace
