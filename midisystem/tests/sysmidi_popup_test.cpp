// The port pop-up: its items, command ids and check mark, where it pops up, and what the choice
// makes of the port, through the menu seam and a mouse position of the test's own.
#include "sysmidi_fixture.h"

namespace {

using miditest::MidiSystem;

struct Shown {
  t_sysmidi_menu menu;
  t_int16 top = 0, left = 0, item = 0;
  int times = 0;
};
Shown g_shown;
t_uint32 g_choice = 0;

t_uint32 show(const t_sysmidi_menu *menu, t_int16 top, t_int16 left, t_int16 item) {
  g_shown.menu = *menu;
  g_shown.top = top;
  g_shown.left = left;
  g_shown.item = item;
  ++g_shown.times;
  return g_choice;
}

struct Popup : MidiSystem {
  void SetUp() override {
    MidiSystem::SetUp();
    drivers({"tdrv", "tdrv2"});  // input ports in1, in2, second; output ports out1, second
    start();
    g_shown = Shown{};
    g_choice = 0;
    sysmidi_setpopuphook(show);
    sysmidi_setmousehook([](t_int16 *h, t_int16 *v) {
      *h = 200;
      *v = 300;
    });
  }
  static std::vector<std::string> items() {
    std::vector<std::string> v;
    for (const t_sysmidi_menuitem &i : g_shown.menu.items)
      v.push_back((i.checked ? "*" : "") + (i.separator ? std::string("---") : i.text) + " " + std::to_string(i.cmdid));
    return v;
  }
};

TEST_F(Popup, WithoutAllDevicesTheCurrentPortIsCheckedUnderTheMouse) {
  t_midiportinfo *port = in("in2");
  g_choice = 3;
  EXPECT_EQ(sysmidi_inputdialog(gensym("notein"), 1, &port), 1);
  EXPECT_EQ(items(), (std::vector<std::string>{"in1 1", "*in2 2", "second 3"}));
  EXPECT_EQ(g_shown.item, 2);
  EXPECT_EQ(g_shown.top, 288);  // 12 pixels above the mouse
  EXPECT_EQ(g_shown.left, 150);
  EXPECT_EQ(g_shown.menu.font, 1);
  EXPECT_EQ(g_shown.menu.size, 9);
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
    EXPECT_TRUE(g_shown.menu.items[static_cast<size_t>(c.checked - 1)].checked) << c.current;
  }
  t_midiportinfo *port = in("in1");
  EXPECT_EQ(sysmidi_inputdialog(nullptr, 0, &port), 0);
  EXPECT_EQ(items(), (std::vector<std::string>{"All Devices by Channel 1", "--- 2", "*in1 3", "in2 4", "second 5"}));
  g_choice = 1;
  EXPECT_EQ(sysmidi_inputdialog(nullptr, 0, &port), 1);
  EXPECT_EQ(port, nullptr);
  g_choice = 5;
  EXPECT_EQ(sysmidi_outputdialog(nullptr, 0, &port), 0);  // no such item among two output ports
  g_choice = 4;
  EXPECT_EQ(sysmidi_outputdialog(nullptr, 0, &port), 1);
  EXPECT_EQ(port, out("second"));
}

TEST_F(Popup, NothingIsChosenHeadlessOrWithoutPorts) {
  sysmidi_setpopuphook(nullptr);
  t_midiportinfo *port = in("in1");
  EXPECT_EQ(sysmidi_inputdialog(nullptr, 0, &port), 0);
  EXPECT_EQ(port, in("in1"));
  EXPECT_EQ(sysmidi_inputdialog(nullptr, 0, nullptr), 0);
  sysmidi_setpopuphook(show);
  out("out1")->p_deletemark = 1;
  out("second")->p_deletemark = 1;
  sysmidi_deletemarked(0);
  g_choice = 1;
  port = nullptr;
  EXPECT_EQ(sysmidi_outputdialog(nullptr, 0, &port), 0);
  EXPECT_EQ(g_shown.times, 0);
}

}  // namespace
