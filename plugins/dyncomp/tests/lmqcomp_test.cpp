// The compressor object around its sound: the class its bundle registers, the parameters and their
// lists, the presets, the settings output, the meters and their timing, the assistance texts, and
// creation without memory.
#include <dlfcn.h>

#include "comp_fixture.h"
#include "console_capture.h"
#include "sched/sched_internal.h"
#include "test_atoms.h"
#include "yol/ext_inlet.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sched.h"

namespace {

using comptest::List;
using comptest::text;
using yoltest::L;

class LmqCompTest : public comptest::CompFixture {};

TEST_F(LmqCompTest, TheBundleRegistersASignalClassNamedAfterItself) {
  t_lmqcomp *x = make();
  ASSERT_NE(x, nullptr);
  t_object *ob = &x->ob.so_obj;
  EXPECT_STREQ(object_classname(ob)->s_name, "lmq.comp~");
  EXPECT_EQ(inlet_count(ob), 2);
  EXPECT_EQ(outlet_count(ob), 4);
  EXPECT_EQ(x->ob.so_options, SIGOBJECT_NOINPLACE);
  method signal = zgetfn(ob, gensym("signal"));
  ASSERT_NE(signal, nullptr);
  EXPECT_EQ(signal(ob), reinterpret_cast<void *>(2));
  EXPECT_TRUE(params.empty());  // creation sends nothing
  EXPECT_TRUE(meters.empty());
}

TEST_F(LmqCompTest, ParametersAreClippedStoredAndSent) {
  struct Case {
    const char *selector;
    t_atom value;
    t_int32 index, stored;
    const char *list;
  };
  const Case cases[] = {
      {"range", L(67), LMQ_RANGE, 67, "1 range 67 0 100 24 dB"},
      {"range", L(1), LMQ_RANGE, 1, "1 range 1 0 100 0 dB"},  // 0.5 dB shows as 0
      {"ngThreshold", L(150), LMQ_NGTHRESHOLD, 100, "1 ngThreshold 100 0 100 0 dB"},
      {"attack", L(-3), LMQ_ATTACK, 0, "1 attack 0 0 150 0 arbitrary"},
      {"bypass", L(5), LMQ_BYPASS, 1, "0 bypass 1 0 1 1 toggle"},
      {"delay", L(200), LMQ_DELAY, 187, "1 delay 187 0 187 187 ms"},
      {"channelCoupling", L(-1), LMQ_CHANNELCOUPLING, 0, "1 channelCoupling 0 0 2 0 setting"},
      {"agcThreshold", L(89), LMQ_AGCTHRESHOLD, 89, "1 agcThreshold 89 0 100 -4 dB"},
      {"gatingLevel", L(1), LMQ_GATINGLEVEL, 1, "1 gatingLevel 1 0 100 -89 dB"},
      {"ratio", yoltest::F(50.7), LMQ_RATIO, 50, "1 ratio 50 0 100 50 ratio"},  // a float is truncated
      {"limMode", L(1), LMQ_LIMMODE, 1, "0 limMode 1 0 1 1 setting"},
  };
  t_lmqcomp *x = make();
  ASSERT_NE(x, nullptr);
  for (const Case &c : cases) {
    params.clear();
    send(x, c.selector, {c.value});
    EXPECT_EQ(value(x, c.index), c.stored) << c.selector;
    ASSERT_EQ(params.size(), 1u) << c.selector;
    EXPECT_EQ(text(params[0]), c.list);
  }
}

TEST_F(LmqCompTest, TheSettingsOfANewObject) {
  t_lmqcomp *x = make();
  ASSERT_NE(x, nullptr);
  send(x, "saveSettings");
  const std::vector<std::string> want = {
      "0 bypass 0 0 1 0 toggle",
      "1 ngEnabled 1 0 1 1 toggle",
      "1 ngThreshold 50 0 100 -45 dB",
      "0 limEnabled 1 0 1 1 toggle",
      "0 limMode 0 0 1 0 setting",
      "1 agcEnabled 1 0 1 1 toggle",
      "1 dualBandEnabled 0 0 1 0 toggle",
      "1 sidechainFilterEnabled 0 0 1 0 toggle",
      "1 gatingLevel 60 0 100 -36 dB",
      "1 freezeLevel 40 0 100 -54 dB",
      "1 agcThreshold 89 0 100 -4 dB",
      "1 range 67 0 100 24 dB",
      "1 ratio 100 0 100 100 ratio",
      "1 attack 75 0 150 75 arbitrary",
      "1 release 75 0 150 75 arbitrary",
      "1 progressiveRelease 50 0 100 50 arbitrary",
      "1 delay 0 0 187 0 ms",
      "1 smoothGain 0 0 100 0 arbitrary",
      "1 channelCoupling 0 0 2 0 setting",
      "2",
  };
  std::vector<std::string> got;
  for (const List &l : params) got.push_back(text(l));
  EXPECT_EQ(got, want);
  // The kernel's own atoms: integers tagged 1, symbols 3.
  EXPECT_EQ(params[2][1].a_type, A_SYM);
  EXPECT_EQ(params[2][2].a_type, A_LONG);
}

TEST_F(LmqCompTest, PresetsSetEveryParameterButBypassAsTheyStand) {
  t_lmqcomp *x = make();
  ASSERT_NE(x, nullptr);
  set(x, "bypass", 1);
  struct Case {
    t_atom_long preset;
    t_int32 attack, ratio, delay;
  };
  // Guitar (0 and 5), Bass, Vocal, Drums, Mixed.
  const Case cases[] = {{5, 133, 100, 23}, {1, 122, 77, 0},  {2, 72, 31, 0},
                        {3, 138, 77, 9},   {4, 50, 100, 23}, {0, 133, 100, 23}};
  for (const Case &c : cases) {
    params.clear();
    set(x, "choosePreset", c.preset);
    ASSERT_EQ(params.size(), 20u) << c.preset;
    EXPECT_EQ(text(params[0]), "0 bypass 1 0 1 1 toggle");
    EXPECT_EQ(value(x, LMQ_ATTACK), c.attack);
    EXPECT_EQ(value(x, LMQ_RATIO), c.ratio);
    EXPECT_EQ(value(x, LMQ_DELAY), c.delay);
  }
  params.clear();
  set(x, "choosePreset", 3);
  EXPECT_EQ(text(params[9]), "1 freezeLevel 35 0 100 -59 dB");  // -58.5 goes away from zero
  EXPECT_EQ(text(params[13]), "1 attack 138 0 150 138 arbitrary");
  for (t_atom_long none : {6, -1}) {
    params.clear();
    set(x, "choosePreset", none);
    EXPECT_TRUE(params.empty());
    EXPECT_EQ(value(x, LMQ_ATTACK), 138);
  }
}

TEST_F(LmqCompTest, MetersGoOutOnTheMainThreadAtTheirRate) {
  sched_settimertime(0);
  t_lmqcomp *x = make();
  ASSERT_NE(x, nullptr);
  // Nothing until the meters are switched on; "meterData" answers at once.
  sched_settimertime(100);
  sched_poll();
  sched_dequeue();
  EXPECT_TRUE(meters.empty());
  send(x, "meterData");
  ASSERT_EQ(meters.size(), 1u);
  EXPECT_EQ(text(meters[0]), "250 250 250 250 250 250");
  EXPECT_EQ(lockouts.back(), 0);

  meters.clear();
  lockouts.clear();
  set(x, "meters", 1);
  sched_poll();  // due at once: the clock sets the queue element
  EXPECT_TRUE(meters.empty());
  sched_dequeue();
  ASSERT_EQ(meters.size(), 1u);
  EXPECT_EQ(lockouts, std::vector<short>{1});  // sent with the lockout flag set ...
  EXPECT_EQ(lockout_set(0), 0);                // ... and restored
  sched_settimertime(124);
  sched_poll();
  sched_dequeue();
  EXPECT_EQ(meters.size(), 1u);
  sched_settimertime(125);  // 25 ms at creation
  sched_poll();
  sched_dequeue();
  EXPECT_EQ(meters.size(), 2u);

  struct Rate {
    t_atom_long asked;
    t_int32 got;
  };
  for (const Rate r :
       {Rate{0, 1}, Rate{-4, 1}, Rate{5000, 1000}, Rate{1000, 1000}, Rate{1001, 1000}, Rate{40, 40}}) {
    set(x, "meterRate", r.asked);
    EXPECT_EQ(x->meterRate, r.got) << r.asked;
  }
  // The new rate applies from the next tick: due at 150, then every 40 ms.
  sched_settimertime(150);
  sched_poll();
  sched_dequeue();
  sched_settimertime(189);
  sched_poll();
  sched_dequeue();
  EXPECT_EQ(meters.size(), 3u);
  sched_settimertime(190);
  sched_poll();
  sched_dequeue();
  EXPECT_EQ(meters.size(), 4u);
  set(x, "meters", 0);
  sched_settimertime(1000);
  sched_poll();
  sched_dequeue();
  EXPECT_EQ(meters.size(), 4u);
}

TEST_F(LmqCompTest, AssistanceTexts) {
  t_lmqcomp *x = make();
  ASSERT_NE(x, nullptr);
  struct Case {
    t_atom_long msg, index;
    const char *text;
  };
  const Case cases[] = {{1, 0, "(signal) Left Input Channel"},
                        {1, 1, "(signal) Right Input Channel"},
                        {2, 0, "(signal) Left Output Channel"},
                        {2, 1, "(signal) Right Output Channel"},
                        {2, 2, "(list) Parameter Output"},
                        {2, 3, "(list) Meter Output"},
                        {1, 2, ""},
                        {2, 4, ""},
                        {1, -1, ""},
                        {3, 3, "(list) Meter Output"}};
  for (const Case &c : cases) {
    char buf[ASSIST_STRING_MAX] = {};
    object_method(&x->ob.so_obj, gensym("assist"), nullptr,
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(c.msg)),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(c.index)), buf);
    EXPECT_STREQ(buf, c.text) << c.msg << " " << c.index;
  }
}

TEST_F(LmqCompTest, CreationWithoutMemoryFailsAndReleasesWhatItHad) {
  void *bundle =
      dlopen(YOL_TEST_EXTENSIONS "/lmq.comp~.ylo/Contents/MacOS/lmq.comp~", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(bundle, nullptr);
  auto failallocation = reinterpret_cast<void (*)(t_atom_long)>(dlsym(bundle, "dyncomp_failallocation"));
  ASSERT_NE(failallocation, nullptr);
  // Ten working buffers, then the four delay lines: each one failing in turn.
  for (t_atom_long k = 0; k < 14; ++k) {
    yoltest::ConsoleCapture cap;
    failallocation(k);
    EXPECT_EQ(make(), nullptr) << k;
    EXPECT_TRUE(cap.contains("ERROR: Out of Memory allocating buffers in Tavrix Compressor and Gate.")) << k;
  }
  failallocation(-1);
  EXPECT_NE(make(), nullptr);
  dlclose(bundle);
}

}  // namespace
