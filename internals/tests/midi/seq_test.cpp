// The sequencer seq: recording bytes with their timing, playback at a speed or from ticks, editing
// and printing, with the scheduler's time stepped by hand.
#include "midi_fixture.h"

namespace {

using namespace miditest;

class SeqTest : public MidiFixture {
 protected:
  // Records the bytes, each group at its time (ms from the "record").
  t_midiseq *recorded(std::vector<std::pair<double, std::vector<t_atom_long>>> groups) {
    t_midiseq *x = seq();
    msg(x, "record");
    const double start = now();
    for (auto &[t, bytes] : groups) {
      jump_to(start + t);
      for (t_atom_long b : bytes) in(&x->s_ob, 0, ps_int, {L(b)});
    }
    msg(x, "stop");
    return x;
  }
};

TEST_F(SeqTest, RecordingStoresMessagesAndReportsBrokenOnes) {
  struct Case {
    const char *what;
    std::vector<t_atom_long> bytes;
    V stored;
    const char *posted;
  } cases[] = {
      {"running status", {144, 60, 100, 60, 0}, {"0: 144 60 100", "0: 144 60 0"}, nullptr},
      {"program changes", {192, 5, 6}, {"0: 192 5", "0: 192 6"}, nullptr},
      {"one-byte message", {248}, {"0: 248"}, nullptr},
      {"a real-time byte cuts a message; data then goes with it",
       {144, 60, 248, 100},
       {"0: 248", "0: 248"},
       "truncated midi message"},
      {"active sensing is never recorded", {144, 254, 60, 254, 100}, {"0: 144 60 100"}, nullptr},
      {"data before any status", {60, 100, 144, 1, 2}, {"0: 144 1 2"}, nullptr},
      {"system exclusive, four bytes to an event",
       {240, 1, 2, 3, 4, 5, 247},
       {"0: 240 1 2 3", "0: 4 5 247"},
       nullptr},
      {"a status cuts a system-exclusive message",
       {240, 1, 144, 60, 100},
       {"0: 240 1 247", "0: 144 60 100"},
       "unterminated sysex"},
      // After a system-exclusive message there is no running status: the data is not a message.
      {"data after system exclusive",
       {144, 1, 2, 240, 7, 247, 60, 100, 5},
       {"0: 144 1 2", "0: 240 7 247"},
       nullptr},
      {"song position pointer", {242, 1, 2, 3, 4}, {"0: 242 1 2", "0: 242 3 4"}, nullptr},
  };
  for (const Case &c : cases) {
    yoltest::ConsoleCapture cap;
    t_midiseq *x = seq();
    msg(x, "record");
    for (t_atom_long b : c.bytes) in(&x->s_ob, 0, ps_int, {L(b)});
    EXPECT_EQ(events(x), c.stored) << c.what;
    if (c.posted)
      EXPECT_TRUE(cap.contains(c.posted)) << c.what;
    else
      EXPECT_EQ(cap.count(), 0u) << c.what << ": " << cap.last();
  }
  // The data byte after a cut message is stored with the status of what cut it.
  yoltest::ConsoleCapture cap;
  t_midiseq *x = seq();
  msg(x, "record");
  ints(&x->s_ob, {144, 60, 248, 100});
  EXPECT_EQ(x->s_first.b_events[1].e_bytes[0], 248);
  EXPECT_EQ(x->s_first.b_events[1].e_bytes[1], 100);
  // Without "record" nothing is stored.
  t_midiseq *idle = seq();
  ints(&idle->s_ob, {144, 60, 100});
  EXPECT_TRUE(events(idle).empty());
}

TEST_F(SeqTest, RecordingTimesEventsAndSplitsLongPauses) {
  t_midiseq *x = recorded({{10.7, {144, 60, 100}}, {510.2, {60, 0}}, {200510.2, {62, 100}}});
  EXPECT_EQ(events(x), (V{"10: 144 60 100", "499: 144 60 0", "65535: 254", "65535: 254", "65535: 254",
                          "3395: 144 62 100"}));
  // Blocks of 16 events: 40 events fill two blocks and part of a third.
  t_midiseq *many = seq();
  msg(many, "record");
  for (int i = 0; i < 40; ++i) {
    jump_to(now() + 5);
    ints(&many->s_ob, {144, 60, i});
  }
  EXPECT_EQ(events(many).size(), 40u);
  EXPECT_EQ(many->s_lastcount, 8);
  EXPECT_EQ(events(many)[39], "5: 144 60 39");
  // "record" starts over; "append" goes on after the last event, timed from the "append".
  msg(many, "record");
  ints(&many->s_ob, {192, 1});
  msg(many, "stop");
  jump_to(now() + 300);
  msg(many, "append");
  jump_to(now() + 20);
  ints(&many->s_ob, {192, 2});
  EXPECT_EQ(events(many), (V{"0: 192 1", "20: 192 2"}));
}

TEST_F(SeqTest, PlaybackAtSpeedsAndTheDoneBang) {
  t_midiseq *x =
      recorded({{0, {144, 60, 100}}, {100, {60, 0}}, {100, {192, 3}}, {300, {240, 1, 2, 3, 4, 5, 247}}});
  timed() = true;
  struct Case {
    std::vector<t_atom> start;
    double scale;
  } cases[] = {{{}, 1}, {{L(0)}, 1}, {{L(1024)}, 1}, {{L(2048)}, 0.5}, {{L(512)}, 2}};
  for (const Case &c : cases) {
    const double t0 = now();
    auto at = [&](double t) {
      char b[32];
      std::snprintf(b, sizeof b, "%g@", t0 + t * c.scale);
      return std::string(b);
    };
    msg(x, "start", c.start);
    run_to(t0 + 1000);
    const std::string a = at(0), b = at(100), d = at(300);
    EXPECT_EQ(log(),
              (V{a + "0:int 144", a + "0:int 60", a + "0:int 100", b + "0:int 144", b + "0:int 60",
                 b + "0:int 0", b + "0:int 192", b + "0:int 3", d + "0:int 240", d + "0:int 1", d + "0:int 2",
                 d + "0:int 3", d + "0:int 4", d + "0:int 5", d + "0:int 247", d + "1:bang"}))
        << "speed scale " << c.scale;
  }
  // "bang" is "start" at normal speed; "stop" ends playback; on an empty sequence nothing happens.
  msg(x, "bang");
  run_to(now() + 50);
  msg(x, "stop");
  run_to(now() + 1000);
  EXPECT_EQ(log().size(), 3u);
  t_midiseq *empty = seq();
  msg(empty, "start");
  run_to(now() + 100);
  EXPECT_EQ(log(), V{});
}

TEST_F(SeqTest, SlowSpeedsDoNotWrapLongDelays) {
  t_midiseq *x = recorded({{65535, {192, 1}}});
  EXPECT_EQ(events(x), V{"65535: 192 1"});
  const double t0 = now();
  msg(x, "start", {L(1)});  // 1/1024 of normal speed: 65535 ms become 67,107,840 ms
  jump_to(t0 + 1000);
  jump_to(t0 + 67107839);
  EXPECT_EQ(log(), V{});
  jump_to(t0 + 67107840);
  EXPECT_EQ(log(), (V{"0:int 192", "0:int 1", "1:bang"}));
  // A speed above 1048576 plays everything at once.
  msg(x, "start", {L(2000000)});
  jump_to(now());
  EXPECT_EQ(log(), (V{"0:int 192", "0:int 1", "1:bang"}));
}

TEST_F(SeqTest, AppendAfterStartOnAnEmptySequence) {
  t_midiseq *x = seq();
  msg(x, "start");
  msg(x, "append");
  ints(&x->s_ob, {144, 64, 90});
  msg(x, "stop");
  EXPECT_EQ(events(x), V{"0: 144 64 90"});
  msg(x, "start");
  run_to(now() + 10);
  EXPECT_EQ(log(), (V{"0:int 144", "0:int 64", "0:int 90", "1:bang"}));
}

TEST_F(SeqTest, ExternalClockTicksPlayAtAboutNormalSpeed) {
  t_midiseq *x = recorded({{0, {144, 60, 100}}, {100, {144, 62, 100}}, {400, {144, 64, 100}}});
  timed() = true;
  const double t0 = now();
  msg(x, "start", {L(-1)});
  // 48 ticks per second; nothing plays before the second tick.
  std::vector<double> times;
  for (int k = 0; k <= 48; ++k) {
    const double t = t0 + k * 1000.0 / 48;
    run_to(t);
    if (k == 1) {
      EXPECT_EQ(log(), V{});
    }
    msg(x, "tick");
    run_to(t + 0.5);
    for (const std::string &line : log())
      if (line.find(":int 144") != std::string::npos) times.push_back(std::stod(line) - t0);
  }
  run_to(t0 + 1100);
  ASSERT_EQ(times.size(), 3u);
  // The first event waits for the second tick; the ticks then keep sequence time with real time.
  const double want[] = {21, 100, 400};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(times[i], want[i], 3) << "event " << i;
}

TEST_F(SeqTest, StopEndsAnOpenSystemExclusiveMessage) {
  yoltest::ConsoleCapture cap;
  // While recording: 0xF7 is recorded.
  t_midiseq *r = seq();
  msg(r, "record");
  ints(&r->s_ob, {240, 1});
  msg(r, "stop");
  EXPECT_EQ(events(r), V{"0: 240 1 247"});
  EXPECT_TRUE(cap.contains("incomplete sysex"));
  // While playing: 0xF7 is sent.
  cap.clear();
  t_midiseq *x = recorded({{0, {240, 1, 2, 3}}, {100, {4, 247}}});
  EXPECT_EQ(events(x), (V{"0: 240 1 2 3", "100: 4 247"}));
  msg(x, "start");
  run_to(now() + 50);
  msg(x, "stop");
  run_to(now() + 200);
  EXPECT_EQ(log(), (V{"0:int 240", "0:int 1", "0:int 2", "0:int 3", "0:int 247"}));
  EXPECT_TRUE(cap.contains("incomplete sysex"));
}

TEST_F(SeqTest, MessagesFromTheOutletsWhilePlaying) {
  struct Case {
    t_atom_long outlet;
    const char *message;
    size_t sent;  // ints and bangs logged in 3 s
  } cases[] = {
      // The first message goes out whole; then the sequence is empty, stopped or started again.
      {0, "record", 3},
      {0, "stop", 3},
      {0, "start", 3 + 3 * 3 + 1},
      {1, "start", 4 * 10},  // the bang loops it (four times here)
  };
  for (const Case &c : cases) {
    t_midiseq *x = recorded({{0, {144, 60, 100}}, {20, {144, 61, 100}}, {40, {144, 62, 100}}});
    feedback(&x->s_ob, c.outlet, &x->s_ob, c.message, c.outlet == 1 ? 3 : 1);
    msg(x, "start");
    run_to(now() + 3000);
    EXPECT_EQ(log().size(), c.sent) << c.message << " from outlet " << c.outlet;
  }
}

TEST_F(SeqTest, DelayAndHookEditTheDelays) {
  yoltest::ConsoleCapture cap;
  t_midiseq *empty = seq();
  msg(empty, "delay", {L(10)});
  EXPECT_EQ(cap.texts(POST_KIND_WARNING), V{"empty"});

  t_midiseq *x = recorded({{100, {192, 1}}, {400, {192, 2}}, {200400, {192, 3}}});
  msg(x, "delay", {L(65535)});
  EXPECT_EQ(events(x)[0], "65535: 192 1");
  msg(x, "delay", {L(65536)});
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"delay limited to 65535"});
  EXPECT_EQ(events(x)[0], "65535: 192 1");
  msg(x, "delay", {L(-5)});
  EXPECT_EQ(events(x)[0], "0: 192 1");
  msg(x, "delay", {L(100)});

  struct Case {
    double factor;
    V after;
  } cases[] = {
      {2.7, {"200: 192 1", "600: 192 2", "65535: 254", "65535: 254", "65535: 254", "6790: 192 3"}},
      {1, {"200: 192 1", "600: 192 2", "65535: 254", "65535: 254", "65535: 254", "6790: 192 3"}},
      {200, {"40000: 192 1", "65535: 192 2", "65535: 254", "65535: 254", "65535: 254", "65535: 192 3"}},
      {-3, {"0: 192 1", "0: 192 2", "0: 254", "0: 254", "0: 254", "0: 192 3"}},
  };
  for (const Case &c : cases) {
    msg(x, "hook", {F(c.factor)});
    EXPECT_EQ(events(x), c.after) << "hook " << c.factor;
  }
}

TEST_F(SeqTest, PrintShowsTheFirstBlock) {
  yoltest::ConsoleCapture cap;
  t_midiseq *empty = seq();
  msg(empty, "print");
  EXPECT_EQ(cap.texts(), V{"no sequence"});

  cap.clear();
  t_midiseq *x = recorded({{5, {144, 60, 100, 192, 7}}, {70005, {240, 1, 2, 3, 4, 247}}});
  msg(x, "print");
  EXPECT_EQ(cap.texts(), (V{"midiseq:", "(5) 144 60 100", "(0) 192 7", "(65535)-> ", "(4465) 240 1 2 3 ",
                            "(0)-> 4 247 "}));

  cap.clear();
  t_midiseq *many = seq();
  msg(many, "record");
  for (int i = 0; i < 20; ++i) ints(&many->s_ob, {176, 7, i});
  msg(many, "print");
  const V lines = cap.texts();
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines.front(), "midiseq:");
  EXPECT_EQ(lines[16], "(0) 176 7 15");
  EXPECT_EQ(lines.back(), "...");
}

TEST_F(SeqTest, Hints) {
  t_midiseq *x = seq();
  EXPECT_EQ(assist(&x->s_ob, 1, 0), " MIDI Data In, Many Other Messages");
  EXPECT_EQ(assist(&x->s_ob, 2, 0), " MIDI Data Out When Playing");
  EXPECT_EQ(assist(&x->s_ob, 2, 1), " bang When Sequence Done");
}

}  // namespace
