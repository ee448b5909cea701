// The score follower follow: matching played pitches against a score, late and skipped notes,
// stepping, playing and recording the score, and its creation arguments.
#include "midi_fixture.h"

#include "files/path_internal.h"
#include "temp_tree.h"
#include "yol/ext_path.h"

namespace {

using namespace miditest;

// Outlets of follow: 0 the note index, 1 the score's pitches.
class FollowTest : public MidiFixture {
 protected:
  // A follower whose score holds note-ons of these pitches, each with its delay and followed by a
  // note-on of velocity 0 (no score note); a pitch of -1 stands for a program change.
  t_midiseq *score(std::vector<std::pair<t_atom_long, t_atom_long>> notes, const char *text = "follow") {
    auto *x = reinterpret_cast<t_midiseq *>(make(text));
    for (auto [delay, pitch] : notes) {
      t_seqevent *e = insevent(x);
      e->e_delta = static_cast<t_uint16>(delay);
      e->e_bytes[0] = pitch < 0 ? 0xC0 : 0x90;
      e->e_bytes[1] = static_cast<t_uint8>(pitch < 0 ? 1 : pitch);
      e->e_bytes[2] = pitch < 0 ? 0 : 100;
      if (pitch < 0) continue;
      t_seqevent *off = insevent(x);
      off->e_delta = 0;
      off->e_bytes[0] = 0x90;
      off->e_bytes[1] = static_cast<t_uint8>(pitch);
      off->e_bytes[2] = 0;
    }
    return x;
  }
  static void play(t_midiseq *x, std::initializer_list<t_atom_long> pitches) { ints(&x->s_ob, pitches); }
};

TEST_F(FollowTest, MatchingSkippedAndLateNotes) {
  t_midiseq *x = score({{0, 60}, {100, 62}, {100, 64}, {100, 65}});
  msg(x, "follow", {L(0)});
  EXPECT_EQ(log(), V{"0:int 0"});
  play(x, {60});
  EXPECT_EQ(log(), V{"0:int 1"});
  play(x, {64});  // 62 skipped: it waits in the pending table
  EXPECT_EQ(log(), (V{"0:int 2", "0:int 3"}));
  play(x, {62});  // played late: absorbed
  EXPECT_EQ(log(), V{});
  play(x, {65});
  EXPECT_EQ(log(), V{"0:int 4"});
  play(x, {65, 60});  // past the end every search fails
  EXPECT_EQ(log(), V{});

  // With 200 ms between 62 and 64 the skipped 62 has expired when it comes.
  t_midiseq *y = score({{0, 60}, {100, 62}, {200, 64}, {100, 65}});
  msg(y, "follow");
  play(y, {60, 64});
  log();
  play(y, {62});
  EXPECT_EQ(log(), V{});
  play(y, {65});
  EXPECT_EQ(log(), V{"0:int 4"});
}

TEST_F(FollowTest, TheSearchWindowOfTheDefaultLimits) {
  // The expected note and the two after it, then notes up to 150 ms of score time after the third.
  t_midiseq *x = score({{0, 60}, {100, 61}, {100, 62}, {100, 63}, {100, 64}, {100, 65}});
  msg(x, "follow");
  log();
  play(x, {64});  // at 400 ms, past 200 + 150: not found, nothing changes
  EXPECT_EQ(log(), V{});
  play(x, {63});  // at 300 ms: found, the skipped notes counted
  EXPECT_EQ(log(), (V{"0:int 1", "0:int 2", "0:int 3", "0:int 4"}));
  // A wrong note changes nothing; a skipped note within the window of the last match is absorbed
  // once, then searched for.
  play(x, {66, 62, 62});
  EXPECT_EQ(log(), V{});
  play(x, {64});
  EXPECT_EQ(log(), V{"0:int 5"});
}

TEST_F(FollowTest, StartingPointsAndSteppingThroughTheScore) {
  yoltest::ConsoleCapture cap;
  t_midiseq *x = score({{0, 60}, {0, -1}, {100, 62}, {100, 64}, {100, 65}});
  msg(x, "next");
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"next: need to turn on follow"});
  EXPECT_EQ(log(), V{});

  msg(x, "follow", {L(-2)});
  EXPECT_EQ(log(), V{"0:int 0"});
  msg(x, "follow", {L(2)});
  EXPECT_EQ(log(), V{"0:int 2"});
  for (int i = 0; i < 2; ++i) msg(x, "next");
  EXPECT_EQ(log(), (V{"1:int 64", "0:int 3", "1:int 65", "0:int 4"}));
  cap.clear();
  msg(x, "next");
  EXPECT_EQ(log(), V{"0:int 4"});
  EXPECT_EQ(cap.texts(), V{"end of score"});

  cap.clear();
  msg(x, "follow", {L(10)});  // four notes: the advances past the end are refused
  EXPECT_EQ(log(), V{"0:int 4"});
  EXPECT_EQ(cap.texts(), V{"still end of score"});
  msg(x, "follow", {L(1)});
  play(x, {64});
  EXPECT_EQ(log(), (V{"0:int 1", "0:int 2", "0:int 3"}));

  // "stop" ends following.
  msg(x, "follow");
  msg(x, "stop");
  play(x, {60});
  msg(x, "next");
  EXPECT_EQ(log(), V{"0:int 0"});

  // An empty score: nothing to follow.
  cap.clear();
  auto *empty = reinterpret_cast<t_midiseq *>(make("follow"));
  msg(empty, "follow");
  EXPECT_EQ(log(), V{"0:int -1"});
  EXPECT_EQ(cap.texts(), V{"still end of score"});
}

TEST_F(FollowTest, PlayingAndRecordingTheScore) {
  t_midiseq *x = score({{0, 60}, {100, 62}, {0, -1}, {100, 64}});
  msg(x, "follow");
  log();
  timed() = true;
  const double t0 = now();
  msg(x, "start");
  run_to(t0 + 1000);
  char at[3][32];
  for (int i = 0; i < 3; ++i) std::snprintf(at[i], sizeof at[i], "%g@", t0 + 100 * i);
  // Every note-on gives its pitch, velocity 0 included; no bang at the end.
  EXPECT_EQ(log(), (V{std::string(at[0]) + "1:int 60", std::string(at[0]) + "1:int 60",
                      std::string(at[1]) + "1:int 62", std::string(at[1]) + "1:int 62",
                      std::string(at[2]) + "1:int 64", std::string(at[2]) + "1:int 64"}));
  timed() = false;
  play(x, {60});  // playback ended following
  EXPECT_EQ(log(), V{});

  t_midiseq *r = reinterpret_cast<t_midiseq *>(make("follow"));
  msg(r, "record");
  play(r, {60});
  jump_to(now() + 250);
  play(r, {190});
  msg(r, "stop");
  EXPECT_EQ(events(r), (V{"0: 144 60 60", "250: 144 62 60"}));
  msg(r, "follow");
  play(r, {62});
  EXPECT_EQ(log(), (V{"0:int 0", "0:int 1", "0:int 2"}));
}

TEST_F(FollowTest, CreationArguments) {
  yoltest::TempTree tree("yolfollow");
  t_fsref ref;
  ASSERT_EQ(fsref_fromnative(&ref, tree.at().c_str()), 0);
  const short saved = path_getdefault();
  path_setdefault(path_fromfsref(&ref), 0);
  tree.file("score.txt", "0 144 60 100; 100 144 62 100; 700 144 64 100;");

  yoltest::ConsoleCapture cap;
  t_midiseq *x = reinterpret_cast<t_midiseq *>(make("follow -o score.txt 3 500"));
  ASSERT_NE(x, nullptr);
  msg(x, "follow");
  log();
  play(x, {72});  // an octave above the expected 60
  play(x, {52});  // an octave below 64, with 62 skipped
  EXPECT_EQ(log(), (V{"0:int 1", "0:int 2", "0:int 3"}));
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{});

  struct Case {
    const char *text;
    const char *error;
  } cases[] = {
      {"follow 5", "bad filename"},
      {"follow nowhere.txt", "couldn't read nowhere.txt"},
      {"follow score.txt x", "third arg needs an integer"},
      {"follow score.txt 2 y", "fourth arg needs an integer"},
      {"follow -o", nullptr},
  };
  for (const Case &c : cases) {
    cap.clear();
    t_object *f = make(c.text);
    ASSERT_NE(f, nullptr) << c.text;
    EXPECT_EQ(cap.texts(POST_KIND_ERROR), c.error ? V{c.error} : V{}) << c.text;
    EXPECT_EQ(outlet_count(f), 2);
    EXPECT_EQ(inlet_count(f), 1);
  }
  // A negative skip limit counts as 0: the time limit starts at the expected note.
  auto *strict = reinterpret_cast<t_midiseq *>(make("follow score.txt -4 150"));
  msg(strict, "follow");
  log();
  play(strict, {64});  // 800 ms: past 0 + 150
  EXPECT_EQ(log(), V{});
  play(strict, {62});
  EXPECT_EQ(log(), (V{"0:int 1", "0:int 2"}));
  path_setdefault(saved, 0);
}

TEST_F(FollowTest, Hints) {
  t_object *x = make("follow");
  EXPECT_EQ(assist(x, 1, 0), " MIDI Pitch Input, Many Other Messages");
  EXPECT_EQ(assist(x, 2, 0), " Number of Note In Score");
  EXPECT_EQ(assist(x, 2, 1), " MIDI Pitch Output");
}

}  // namespace
