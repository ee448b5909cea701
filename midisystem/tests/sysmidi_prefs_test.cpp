// The drivers' preference files: what shutdown writes, in order; what the next start-up reads
// back, ports made by request included; lines for missing ports and malformed lines; the shared
// file of the default driver; no preferences folder.
#include "sysmidi_fixture.h"

namespace {

using miditest::log;
using miditest::MidiSystem;

TEST_F(MidiSystem, ShutdownWritesEachDriversLinesInOrder) {
  drivers({"tdrv", "tdrv2"});
  start();
  send("portabbrev innum in1 1");
  send("portoffset innum in1 16");
  in("in2")->p_saved = 0;
  send("createinport fresh tdrv");
  send("portenable out1 0 1");
  log().clear();
  sched_close();
  EXPECT_EQ(log(), (std::vector<std::string>{"tdrv saveprefs #MD", "tdrv2 saveprefs #MD", "tdrv stop"}));
  EXPECT_EQ(read_prefs("midi@tdrv.txt"),
            "yol midi driverselect \"\";\r"  // the empty symbol, written so that it reads back
            "#SM portabbrev innum in1 1;\r"
            "#SM portoffset innum in1 16;\r"
            "#SM portenable in1 1 0;\r"
            "#SM createinport fresh tdrv;\r"
            "#SM portabbrev innum fresh 0;\r"
            "#SM portoffset innum fresh 0;\r"
            "#SM portenable fresh 1 0;\r"
            "#SM portabbrev outnum out1 0;\r"
            "#SM portoffset outnum out1 0;\r"
            "#SM portenable out1 0 1;\r"
            "#MD mine 5;\r");
  EXPECT_EQ(read_prefs("midi@tdrv2.txt"),
            "yol midi driverselect \"\";\r"  // the empty symbol, written so that it reads back
            "#SM portabbrev innum second 0;\r"
            "#SM portoffset innum second 0;\r"
            "#SM portenable second 1 0;\r"
            "#SM portabbrev outnum second 0;\r"
            "#SM portoffset outnum second 0;\r"
            "#SM portenable second 1 1;\r");
}

TEST_F(MidiSystem, TheNextStartUpGetsTheSettingsBack) {
  drivers({"tdrv", "tdrv2"});
  start();
  send("portabbrev innum in1 3");
  send("portoffset innum in1 16");
  send("createinport fresh tdrv");
  send("portoffset innum fresh 32");
  send("createoutport spare tdrv");
  send("portenable spare 0 1");
  send("portoffset outnum second 48");
  stop_and_reset();
  log().clear();
  yoltest::ConsoleCapture cap;
  start();
  EXPECT_EQ(cap.count(), 0u) << cap.last();
  EXPECT_EQ(in("in1")->p_abbrev, 3);
  EXPECT_EQ(in("in1")->p_offset, 16);
  ASSERT_NE(in("fresh"), nullptr);
  EXPECT_EQ(in("fresh")->p_byrequest, 1);
  EXPECT_EQ(in("fresh")->p_offset, 32);
  ASSERT_NE(out("spare"), nullptr);
  EXPECT_EQ(out("spare")->p_enable, 0);
  EXPECT_EQ(out("second")->p_offset, 48);
  EXPECT_EQ(names(1), (std::vector<std::string>{"in1", "in2", "fresh", "second"}));
  // The driver's own line came back to it while "#MD" named it; the enable lines told the drivers.
  EXPECT_NE(std::find(log().begin(), log().end(), "tdrv mine 5"), log().end());
  EXPECT_NE(std::find(log().begin(), log().end(), "tdrv portenable spare 1->0"), log().end());
  EXPECT_EQ(gensym("#MD")->s_thing, nullptr);
}

TEST_F(MidiSystem, LinesForMissingPortsChangeNothingAndABadLineSpoilsNoOther) {
  drivers({"tdrv"});
  write_prefs("midi@tdrv.txt",
              "yol midi driverselect;\r"  // a message file begins with the application's name
              "#SM portabbrev innum ghost 3;\r"
              "#SM portoffset innum in1;\r"
              "#SM portabbrev innum in1 x;\r"
              "#SM portenable ghost 0 1;\r"
              "#SM portabbrev innum in2 4;\r"
              "#SM portoffset innum in2 32;\r");
  yoltest::ConsoleCapture cap;
  start();
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), (std::vector<std::string>{"missing arguments for message \"portoffset\"",
                                                                   "bad arguments for message \"portabbrev\""}));
  EXPECT_EQ(in("in1")->p_offset, 0);
  EXPECT_EQ(in("in1")->p_abbrev, 0);
  EXPECT_EQ(in("in2")->p_abbrev, 4);
  EXPECT_EQ(in("in2")->p_offset, 32);
  EXPECT_EQ(names(1), (std::vector<std::string>{"in1", "in2"}));
}

TEST_F(MidiSystem, TheSharedFileIsOnlyForTheDefaultDriverWithoutAFileOfItsOwn) {
  drivers({"talsa", "tdrv2"});  // "alsa" is loaded first, by its file's name
  write_prefs("yolmidiprefs.txt", "yol midi driverselect;\r#SM portoffset innum a1 48;\r#SM portoffset innum second 64;\r");
  start();
  EXPECT_EQ(in("a1")->p_offset, 48);
  EXPECT_EQ(in("second")->p_offset, 0);  // its driver never reads the shared file
  stop_and_reset();
  write_prefs("midi@alsa.txt", "yol midi driverselect;\r#SM portoffset innum a1 16;\r");
  start();
  EXPECT_EQ(in("a1")->p_offset, 16);
}

TEST_F(MidiSystem, WithoutAPreferencesFolderNothingIsWritten) {
  drivers({"tdrv"});
  start();
  setenv("XDG_CONFIG_HOME", (config_ + "/missing").c_str(), 1);
  log().clear();
  sched_close();
  EXPECT_EQ(log(), std::vector<std::string>{"tdrv stop"});
  EXPECT_EQ(read_prefs("midi@tdrv.txt"), "");
}

}  // namespace
