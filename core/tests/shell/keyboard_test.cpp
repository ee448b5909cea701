// The keyboard's state and queries read through a stand-in key state, the scheduler stopped by
// command-period, the tick counts, the old text helper and the entry points of a hosting program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>

#include "../sched/sched_fixture.h"
#include "console_capture.h"
#include "yol/ext_keyboard.h"
#include "yol/ext_yolapp.h"

namespace {

std::set<int> g_held;

t_atom_long held(t_int16 keycode) { return g_held.count(keycode) ? 1 : 0; }

struct Keys {
  explicit Keys(std::set<int> keys) {
    g_held = std::move(keys);
    keyboard_setstatefn(held);
  }
  ~Keys() {
    keyboard_setstatefn(nullptr);
    g_held.clear();
  }
};

TEST(Keyboard, QueriesReadTheKeysHeldNow) {
  struct Case {
    std::set<int> keys;
    t_atom_long cmdperiod, modifiers, any;
  };
  for (const Case &c : {
           Case{{}, 0, 0, 0},
           Case{{55, 47}, 1, 256, 1},
           Case{{55, 47, 56}, 0, 768, 1},       // shift is in the same word
           Case{{55, 47, 0}, 1, 256, 1},        // the A key is not
           Case{{55, 47, 33}, 0, 256, 1},       // neither may any other key of the word
           Case{{55, 47, 64, 127}, 1, 256, 1},  // nor keys beyond it
           Case{{55}, 0, 256, 1},
           Case{{47}, 0, 0, 1},
           Case{{55, 56}, 0, 768, 1},
           Case{{55, 56, 57, 58, 59}, 0, 7936, 1},
           Case{{127}, 0, 0, 1},
       }) {
    Keys k(c.keys);
    std::string held;
    for (int code : c.keys) held += std::to_string(code) + " ";
    SCOPED_TRACE("held: " + held);
    EXPECT_EQ(CmdPeriodDown(), c.cmdperiod);
    EXPECT_EQ(CurrentOptionKeysDown(), c.modifiers);
    EXPECT_EQ(AnyKeyDown(), c.any);
    EXPECT_EQ(CmdKeyDown(), c.keys.count(55) ? 256 : 0);
    EXPECT_EQ(ShiftKeyDown(), c.keys.count(56) ? 512 : 0);
    EXPECT_EQ(AlphaLockDown(), c.keys.count(57) ? 1024 : 0);
    EXPECT_EQ(OptionKeyDown(), c.keys.count(58) ? 2048 : 0);
    EXPECT_EQ(CtrlKeyDown(), c.keys.count(59) ? 4096 : 0);
  }
  Keys k({0, 47, 127});
  t_uint8 map[KEYMAP_BYTES];
  keyboard_getkeys(map);
  const t_uint8 want[KEYMAP_BYTES] = {1, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80};
  EXPECT_EQ(std::memcmp(map, want, sizeof map), 0);
  EXPECT_EQ(IsKeyDown(47), 1);
  EXPECT_EQ(IsKeyDown(46), 0);
  EXPECT_EQ(IsKeyDown(-1), 0);  // codes outside the map are up
  EXPECT_EQ(IsKeyDown(128), 0);
}

TEST(Keyboard, WithoutAKeyStateEveryKeyIsUp) {
  keyboard_setstatefn(nullptr);
  t_uint8 map[KEYMAP_BYTES];
  std::memset(map, 0xff, sizeof map);
  keyboard_getkeys(map);
  for (t_uint8 b : map) EXPECT_EQ(b, 0);
  EXPECT_EQ(CmdKeyDown() + ShiftKeyDown() + CurrentOptionKeysDown() + AnyKeyDown() + CmdPeriodDown(), 0);
}

using KeyboardSched = schedtest::SchedFixture;

TEST_F(KeyboardSched, CommandPeriodStopsTheSchedulerOnlyWhileAKeyStateIsInstalled) {
  yoltest::ConsoleCapture cap;
  g_held = {55, 47};
  poll_at(10);  // no key state: nothing is held
  EXPECT_FALSE(sched_isstopped());
  {
    Keys k({55, 47});
    poll_at(20);
    EXPECT_TRUE(sched_isstopped());
  }
  EXPECT_TRUE(cap.contains("Choose Resume to restart the scheduler."));
  sched_restart();
  poll_at(30);
  EXPECT_FALSE(sched_isstopped());
}

t_uint32 g_tick = 0;

TEST(Keyboard, UniqueTickCountIsStrictlyIncreasing) {
  keyboard_settickfn([] { return g_tick; });
  g_tick = 1000;
  const t_int32 a = UniqueTickCount();
  const t_int32 b = UniqueTickCount();  // within one tick: one apart
  EXPECT_EQ(b, a + 1);
  g_tick = 5000;
  EXPECT_EQ(UniqueTickCount(), 5000);
  g_tick = 10;  // a clock going back does not bring the answers down
  const t_int32 c = UniqueTickCount();
  EXPECT_GT(c, 5000);
  EXPECT_EQ(UniqueTickCount(), c + 1);
  keyboard_settickfn(nullptr);

  // The host clock in sixtieths of a second.
  const auto ms = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  const long long before = ms() * 60 / 1000;
  const t_uint32 t = TickCount();
  const long long after = ms() * 60 / 1000;
  EXPECT_GE(t, static_cast<t_uint32>(before));
  EXPECT_LE(t, static_cast<t_uint32>(after));
}

TEST(Keyboard, DeUnicodeNarrowsTwoByteTextInPlace) {
  char wide[16] = {'a', 0, 'b', 0, 'c', 0, 'x', 'y'};
  deUnicode(wide, 3);
  EXPECT_STREQ(wide, "abc");
  char narrow[16] = "hello";
  deUnicode(narrow, 3);  // not two-byte text: cut at the length
  EXPECT_STREQ(narrow, "hel");
  char one[4] = {'q', 0, 'r', 0};
  deUnicode(one, 1);
  EXPECT_STREQ(one, "q");
}

TEST(Keyboard, HostEntryPoints) {
  plug_setoptions(1, 0, 7);
  t_atom_long audio = -1, midi = -1, extra = -1;
  plug_getoptions(&audio, &midi, &extra);
  EXPECT_EQ(audio, 1);
  EXPECT_EQ(midi, 0);
  EXPECT_EQ(extra, 7);
  plug_getoptions(nullptr, nullptr, nullptr);  // no place to write: nothing
  const t_int32 tick = serialno();
  milf_idle();
  EXPECT_EQ(serialno(), tick + 1);
  noloadbangdisable_set(1);
  EXPECT_EQ(noloadbangdisable_get(), 1);
  noloadbangdisable_set(0);
  EXPECT_EQ(noloadbangdisable_get(), 0);
}

}  // namespace
