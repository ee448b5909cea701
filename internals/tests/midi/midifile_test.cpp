// Sequences in files: MIDI files read and written (cross-checked with mido), bare tracks, the text
// form, the "read", "write" and "dump" messages with their dialogs, and files past the limits.
#include <gtest/gtest.h>
#include <stdio.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "midi_fixture.h"
#include "files/dialog_internal.h"
#include "files/path_internal.h"
#include "temp_tree.h"
#include "yol/ext_class.h"
#include "yol/ext_path.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_toolfile.h"

namespace {

using namespace miditest;

// Debian's own interpreter, which has python3-mido (another python3 on the PATH may lack it).
constexpr const char *kPython = "/usr/bin/python3";

std::string slurp(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void spill(const std::string &path, const std::string &bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
}

std::string hex(const std::string &bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// What a command prints, line by line.
V run(const std::string &command) {
  V lines;
  FILE *p = popen(command.c_str(), "r");
  if (!p) return lines;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) {
    std::string l = buf;
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    lines.push_back(l);
  }
  EXPECT_EQ(pclose(p), 0) << command;
  return lines;
}

short folder_id(const std::string &native) {
  t_fsref ref;
  if (fsref_fromnative(&ref, native.c_str()) != 0) return 0;
  return path_fromfsref(&ref);
}

// ---- The dialogs and the text editor, standing in for the interface ----

struct Dialogs {
  std::string folder, name;  // the answer ("" cancels)
  t_atom_long savekind = 0;  // the kind the save dialog picks
  V asked = {};              // "open" or "save <default name> <kinds>"
} g_dialogs;

t_atom_long fake_runner(const t_filedialog_request *rq, t_filedialog_reply *reply) {
  std::string ask = rq->fd_kind == FILEDIALOG_SAVE ? "save " + std::string(rq->fd_defaultname) : "open";
  if (rq->fd_kind == FILEDIALOG_SAVE) ask += " " + std::to_string(rq->fd_numkinds);
  g_dialogs.asked.push_back(ask);
  if (g_dialogs.name.empty()) return 1;
  std::snprintf(reply->fr_folder, sizeof reply->fr_folder, "%s", g_dialogs.folder.c_str());
  std::snprintf(reply->fr_name, sizeof reply->fr_name, "%s", g_dialogs.name.c_str());
  if (rq->fd_kind == FILEDIALOG_SAVE && rq->fd_kindchanged)
    rq->fd_kindchanged(rq->fd_client, g_dialogs.savekind, reply->fr_name, sizeof reply->fr_name);
  return 0;
}

struct t_fakeeditor {
  t_object ob;
};
std::vector<std::string> g_editors;  // the text each new editor was given
std::vector<int> g_inserts;          // and in how many inserts
std::vector<t_object *> g_editor_objects;
void *fakeeditor_new(void *, t_atom_long) {
  static t_class *c = class_findbyname(CLASS_NOBOX, gensym("jed"));
  g_editors.emplace_back();
  g_inserts.push_back(0);
  g_editor_objects.push_back(static_cast<t_object *>(object_alloc(c)));
  return g_editor_objects.back();
}
void *fakeeditor_inserttext(t_fakeeditor *, const char *text, t_symbol *encoding) {
  if (encoding == gensym("utf-8")) g_editors.back() += text;
  ++g_inserts.back();
  return nullptr;
}

class MidiFileTest : public MidiFixture {
 protected:
  void SetUp() override {
    MidiFixture::SetUp();
    saved_default_ = path_getdefault();
    folder_ = folder_id(tree_.at());
    ASSERT_NE(folder_, 0);
    path_setdefault(folder_, 0);
    data_ = folder_id(YOL_TEST_DATA_DIR);
    ASSERT_NE(data_, 0);
    g_dialogs = Dialogs{};
    filedialog_setrunner(fake_runner);
  }
  void TearDown() override {
    filedialog_setrunner(nullptr);
    path_setdefault(saved_default_, 0);
    MidiFixture::TearDown();
  }
  std::string at(const std::string &name) const { return tree_.at(name); }
  static std::string fixture(const std::string &name) { return std::string(YOL_TEST_DATA_DIR) + "/" + name; }
  // A sequence of the events given as (delay, bytes).
  t_midiseq *made(std::vector<std::pair<t_atom_long, std::vector<t_uint8>>> list) {
    t_midiseq *x = seq();
    midiseq_clear(x);
    for (auto &[delay, bytes] : list) {
      t_seqevent *e = insevent(x);
      e->e_delta = static_cast<t_uint16>(delay);
      for (size_t i = 0; i < 4; ++i) e->e_bytes[i] = i < bytes.size() ? bytes[i] : 0;
    }
    return x;
  }
  V mido_read(const std::string &path) {
    return run(std::string(kPython) + " " + fixture("mido_check.py") + " read " + path);
  }

  yoltest::TempTree tree_{"yolmidi"};
  short folder_ = 0, data_ = 0, saved_default_ = 0;
};

const std::string kHeader = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk", 18);

TEST_F(MidiFileTest, WritesTheBytesOfAFormatZeroFile) {
  yoltest::ConsoleCapture cap;
  t_midiseq *x = made({{0, {144, 60, 100}}, {500, {144, 60, 0}}});
  msg(x, "write", {S("two.mid")});
  EXPECT_TRUE(cap.contains("writing: two.mid"));
  const std::string file = slurp(at("two.mid"));
  EXPECT_EQ(file.size(), 34u);
  EXPECT_EQ(hex(file), hex(kHeader + std::string("\0\0\0\x0C\0\x90\x3C\x64\x60\x90\x3C\0\0\xFF\x2F\0", 16)));

  // Reading it back gives the delays (the end of the track is a filler).
  t_midiseq *y = seq();
  msg(y, "read", {S("two.mid")});
  EXPECT_EQ(events(y), (V{"0: 144 60 100", "500: 144 60 0", "0: 254"}));
  EXPECT_TRUE(cap.contains("reading: two.mid"));

  // What a MIDI file cannot hold: fillers and system messages write nothing, their time goes on;
  // a system-exclusive message goes in pieces behind F0 and F7.
  t_midiseq *z = made({{125, {MIDISEQ_FILLER}},
                       {375, {248}},
                       {0, {192, 5}},
                       {0, {240, 1, 2, 3}},
                       {0, {4, 247, 9, 9}},
                       {0, {0xF0, 0x7D, 0xF7}},
                       {0, {224, 0, 64}}});
  msg(z, "write", {S("mixed.mid")});
  EXPECT_EQ(hex(slurp(at("mixed.mid")).substr(18)),
            hex(std::string("\0\0\0\x1B\x60\xC0\x05\0\xF0\x03\x01\x02\x03\0\xF7\x02\x04\xF7\0\xF0\x02\x7D\xF7"
                            "\0\xE0\0\x40\0\xFF\x2F\0",
                            31)));
}

TEST_F(MidiFileTest, TimeKeepsItsFractionsBothWays) {
  // 1,001 events 1 ms apart are 192 ticks, whatever each event's share.
  std::vector<std::pair<t_atom_long, std::vector<t_uint8>>> list;
  for (int i = 0; i <= 1000; ++i) list.push_back({i ? 1 : 0, {192, 1}});
  t_midiseq *x = made(list);
  msg(x, "write", {S("ms.mid")});
  const std::string file = slurp(at("ms.mid"));
  long ticks = 0;
  for (size_t i = 22; i < file.size();) {  // delta (one byte here), then C0 01 or FF 2F 00
    ticks += static_cast<unsigned char>(file[i]);
    i += static_cast<unsigned char>(file[i + 1]) == 0xFF ? 4 : 3;
  }
  EXPECT_NEAR(ticks, 192, 1);

  // 1,000 deltas of one tick at 192 ticks per second are 5,208 ms.
  std::string track;
  for (int i = 0; i < 1000; ++i) track += std::string("\x01\xC0\x01", 3);
  spill(at("ticks.mid"), kHeader + std::string("\0\0\x0B\xB8", 4) + track);
  t_midiseq *y = seq();
  msg(y, "read", {S("ticks.mid")});
  long ms = 0;
  for (const std::string &e : events(y)) ms += std::stol(e);
  EXPECT_NEAR(ms, 5208, 1);
}

TEST_F(MidiFileTest, ByteFixtures) {
  struct Case {
    const char *file;
    V events;  // notes(): fillers left out, their time given to the next event
    const char *posted;
  } cases[] = {
      {"track.trk", {"0: 144 60 100", "500: 128 60 64"}, "reading: track.trk"},
      {"timecode.mid", {"0: 144 60 100", "1000: 144 60 0"}, nullptr},
      {"cut.mid", {"0: 144 60 100"}, nullptr},  // the incomplete event is dropped, not stored with 255
      {"sysex.mid", {"0: 240 1 2 3", "0: 4 247"}, nullptr},
      {"tempoedge.mid", {"1000: 192 1", "1000: 192 2", "1000: 192 3"}, nullptr},
      {"nostatus.mid", {"500: 144 60 100", "1000: 192 5"}, nullptr},
      {"vlq5.mid", {"0: 192 1"}, nullptr},
      {"toolong.mid", {"0: 192 1"}, "toolong.mid: sequence too long, reading stopped"},
      {"sysexcut.mid", {"0: 240 1 2 3", "0: 4 5 247"}, nullptr},
  };
  for (const Case &c : cases) {
    yoltest::ConsoleCapture cap;
    t_midiseq *x = seq();
    midiseq_readfrom(x, c.file, data_);
    EXPECT_EQ(notes(x), c.events) << c.file;
    if (c.posted) {
      EXPECT_TRUE(cap.contains(c.posted)) << c.file;
    }
  }
  // The pieces of the system-exclusive message are written back as they came.
  t_midiseq *x = seq();
  midiseq_readfrom(x, "sysex.mid", data_);
  EXPECT_EQ(events(x), (V{"0: 240 1 2 3", "0: 4 247", "0: 254"}));
  midiseq_writeto(x, "sysex.mid", folder_);
  EXPECT_EQ(hex(slurp(at("sysex.mid")).substr(22)), "00 F0 03 01 02 03 00 F7 02 04 F7 00 FF 2F 00");
}

TEST_F(MidiFileTest, BadFilesKeepTheSequence) {
  struct Case {
    const char *file;
    const char *report;
  } cases[] = {
      {"format1.mid", "format1.mid: sorry, I take single-track files only"},
      {"badtag.mid", "badtag.mid: not a MIDI file"},  // known by its content, which is not a MIDI file's
      {"shortheader.mid", "shortheader.mid: bad midi file"},
      {"divzero.mid", "divzero.mid: bad midi file"},
      {"mido_check.py", "mido_check.py: not a MIDI file"},
      {"missing.mid", "missing.mid: can't open"},
  };
  for (const Case &c : cases) {
    yoltest::ConsoleCapture cap;
    t_midiseq *x = made({{7, {192, 1}}});
    midiseq_readfrom(x, c.file, data_);
    EXPECT_TRUE(cap.contains(c.report)) << c.file << ": " << cap.last();
    EXPECT_EQ(events(x), V{"7: 192 1"}) << c.file;
  }
  // A file typed as a MIDI file whose first bytes are not a MIDI file's.
  yoltest::ConsoleCapture cap;
  t_midiseq *x = made({{7, {192, 1}}});
  t_toolfile *f = toolfile_new("badtag.mid", data_, 0);
  ASSERT_NE(f, nullptr);
  midiseq_readmidi(x, f, MIDISEQ_TYPE_MIDI, "badtag.mid");
  freeobject(reinterpret_cast<t_object *>(f));
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"badtag.mid: bad midi file"});
  EXPECT_EQ(events(x), V{"7: 192 1"});
}

TEST_F(MidiFileTest, CrossCheckWithMido) {
  // mido reads what seq writes.
  t_midiseq *x = made({{0, {144, 60, 100}},
                       {250, {176, 7, 90}},
                       {250, {224, 0, 64}},
                       {0, {192, 5}},
                       {70000 - 65500, {MIDISEQ_FILLER}},
                       {65500, {208, 33}},
                       {125, {240, 125, 1, 247}},
                       {1000, {144, 60, 0}}});
  msg(x, "write", {S("cross.mid")});
  EXPECT_EQ(mido_read(at("cross.mid")),
            (V{"type 0, 96 ticks per beat, 1 tracks", "0: 144 60 100", "250: 176 7 90", "250: 224 0 64",
               "0: 192 5", "70000: 208 33", "125: 240 125 1 247", "1000: 144 60 0", "0: meta end_of_track"}));

  // seq reads what mido writes: a tempo change, and running status.
  run(std::string(kPython) + " " + fixture("mido_check.py") + " write " + tree_.at());
  struct Case {
    const char *file;
    V events;
  } cases[] = {
      {"tempo.mid", {"0: 144 60 100", "500: 144 60 0", "0: 144 62 100", "1000: 144 62 0"}},
      {"running.mid", {"0: 146 60 100", "250: 146 64 90", "250: 146 60 0", "0: 194 9", "500: 194 10"}},
  };
  for (const Case &c : cases) {
    t_midiseq *y = seq();
    msg(y, "read", {S(c.file)});
    EXPECT_EQ(notes(y), c.events) << c.file;
  }
}

TEST_F(MidiFileTest, TheTextForm) {
  struct Case {
    const char *what;
    const char *text;
    V events;
    bool refused;
  } cases[] = {
      {"a program change", "100 192 5;", {"100: 192 5"}, false},
      {"a filler for a long gap",
       "0 144 60 100; 70000 144 60 0;",
       {"0: 144 60 100", "65535: 254", "4465: 144 60 0"},
       false},
      {"time going backwards",
       "100 192 1; 50 192 2; 200 192 3;",
       {"100: 192 1", "0: 192 2", "100: 192 3"},
       false},
      {"pieces of a system-exclusive message",
       "0 240 1 2 3; 0 4 5 247;",
       {"0: 240 1 2 3", "0: 4 5 247"},
       false},
      {"a high value ends a message", "0 240 1 200; 5 176 7 1;", {"0: 240 1 247", "5: 176 7 1"}, false},
      {"a message left open is closed", "0 240 1 2 3;", {"0: 240 1 2 3", "0: 247"}, false},
      {"a status of 254 is refused", "0 144 60 100; 100 254 0 0; 200 192 1;", {"0: 144 60 100"}, true},
      {"a missing value", "0 144 60; 5 192 1;", {}, true},
      {"a missing semicolon", "0 192 1 5 192 2;", {}, true},
      {"a status inside a message", "0 240 1 2 3; 0 144 1 2 3;", {"0: 240 1 2 3", "0: 247"}, true},
      {"a refused piece leaves the message open",
       "0 240 1 2 3; 0 9 200 x;",
       {"0: 240 1 2 3", "0: 247"},
       true},
      {"what is not a number ends reading", "0 192 1; end;", {"0: 192 1"}, false},
  };
  for (const Case &c : cases) {
    yoltest::ConsoleCapture cap;
    spill(at("seq.txt"), c.text);
    t_midiseq *x = seq();
    msg(x, "read", {S("seq.txt")});
    EXPECT_EQ(events(x), c.events) << c.what;
    EXPECT_EQ(cap.contains("bad MIDI file (truncated)"), c.refused) << c.what;
    EXPECT_TRUE(cap.contains("reading seq.txt")) << c.what;
  }

  // Written as one message per event with the running time, fillers left out; read back the same.
  t_midiseq *x = made({{10, {144, 60, 100}},
                       {65535, {MIDISEQ_FILLER}},
                       {4465, {192, 5}},
                       {3, {240, 1, 2, 3}},
                       {0, {4, 247}},
                       {20, {248}},
                       {1, {176, 7, 1}}});
  g_dialogs = Dialogs{tree_.at(), "out.txt", 1};
  msg(x, "write");
  EXPECT_EQ(g_dialogs.asked, V{"save  2"});
  std::istringstream written(slurp(at("out.txt")));
  V lines;
  for (std::string l; std::getline(written, l);) lines.push_back(l);
  EXPECT_EQ(lines, (V{"10 144 60 100;", "70010 192 5;", "70013 240 1 2 3;", "70013 4 247;", "70033 248 0 0;",
                      "70034 176 7 1;"}));
  t_midiseq *y = seq();
  msg(y, "read", {S("out.txt")});
  EXPECT_EQ(events(y), events(x));
}

TEST_F(MidiFileTest, ReadAndWriteMessagesAndTheirDialogs) {
  yoltest::ConsoleCapture cap;
  spill(at("song.bin"), slurp(fixture("sysex.mid")));  // a MIDI file by its content, whatever its suffix
  spill(at("bare.trk"), slurp(fixture("track.trk")));
  spill(at("notes.txt"), "5 192 9;");
  struct Case {
    const char *name;
    V events;
  } cases[] = {{"song.bin", {"0: 240 1 2 3", "0: 4 247"}},
               {"bare.trk", {"0: 144 60 100", "500: 128 60 64"}},
               {"notes.txt", {"5: 192 9"}}};
  for (const Case &c : cases) {
    t_midiseq *x = seq();
    msg(x, "read", {S(c.name)});
    EXPECT_EQ(notes(x), c.events) << "read " << c.name;
    const std::string text = std::string("seq ") + c.name;
    t_midiseq *y = seq(text.c_str());
    EXPECT_EQ(notes(y), c.events) << text;
  }
  EXPECT_TRUE(g_dialogs.asked.empty());

  // A name that is not found, or none: the open dialog; cancelled, nothing happens.
  t_midiseq *x = made({{1, {192, 1}}});
  cap.clear();
  msg(x, "read", {S("nowhere.mid")});
  msg(x, "read");
  EXPECT_EQ(g_dialogs.asked, (V{"open", "open"}));
  EXPECT_EQ(cap.count(), 0u);
  EXPECT_EQ(events(x), V{"1: 192 1"});
  // A chosen file goes to the reader its type asks for.
  g_dialogs = Dialogs{tree_.at(), "notes.txt"};
  msg(x, "read");
  EXPECT_EQ(events(x), V{"5: 192 9"});
  g_dialogs = Dialogs{tree_.at(), "bare.trk"};
  msg(x, "read");
  EXPECT_EQ(notes(x), (V{"0: 144 60 100", "500: 128 60 64"}));

  // "write" without a name: the save dialog proposes the creation name; its kind picks the form.
  t_midiseq *named = seq("seq proposal.mid");
  midiseq_clear(named);
  insevent(named)->e_bytes[0] = 248;
  g_dialogs = Dialogs{tree_.at(), "chosen.mid", 0};
  msg(named, "write");
  EXPECT_EQ(g_dialogs.asked, V{"save proposal.mid 2"});
  EXPECT_EQ(slurp(at("chosen.mid")).substr(0, 4), "MThd");
  g_dialogs = Dialogs{};
  msg(named, "write");
  EXPECT_EQ(g_dialogs.asked, V{"save proposal.mid 2"});

  // A file that cannot be created, or written.
  cap.clear();
  midiseq_writeto(x, "no/such/folder/x.mid", folder_);
  EXPECT_TRUE(cap.contains("x.mid: can't create") || cap.contains("no/such/folder/x.mid: can't create"))
      << cap.last();
  cap.clear();
  midiseq_writeto(x, "/dev/full", 0);
  EXPECT_TRUE(cap.contains("/dev/full: error writing")) << cap.last();
}

TEST_F(MidiFileTest, DumpShowsTheBytesInATextEditor) {
  yoltest::ConsoleCapture cap;
  t_midiseq *x = seq();
  msg(x, "dump");  // cancelled
  EXPECT_EQ(g_dialogs.asked, V{"open"});
  g_dialogs = Dialogs{YOL_TEST_DATA_DIR, "sysex.mid"};
  msg(x, "dump");
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"dump: no text editor window"});

  t_class *c =
      class_new("jed", yol_method(fakeeditor_new), nullptr, sizeof(t_fakeeditor), nullptr, A_CANT, 0);
  class_addmethod(c, yol_method(fakeeditor_inserttext), "inserttext", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  msg(x, "dump");
  ASSERT_EQ(g_editors.size(), 1u);
  EXPECT_EQ(
      g_editors[0],
      "77 84 104 100 0 0 0 6 \n0 0 0 1 0 96 77 84 \n114 107 0 0 0 12 0 240 \n5 1 2 3 4 247 0 255 \n47 0 ");
  EXPECT_EQ(g_inserts[0], 1) << "the text is handed over at once";

  // A file past the limit is refused unread (a sparse file: nothing is written).
  {
    std::ofstream(at("huge.mid"));
    std::filesystem::resize_file(at("huge.mid"), MIDISEQ_MAXDUMP + 1);
  }
  g_dialogs = Dialogs{tree_.at(), "huge.mid"};
  cap.clear();
  msg(x, "dump");
  EXPECT_TRUE(cap.contains("huge.mid: too large to dump (16777217 bytes, at most 16777216)")) << cap.last();
  EXPECT_EQ(g_editors.size(), 1u);

  tree_.dir("folder.mid");  // chosen, but no file to read
  g_dialogs = Dialogs{tree_.at(), "folder.mid"};
  cap.clear();
  msg(x, "dump");
  EXPECT_TRUE(cap.contains("folder.mid: can't open")) << cap.last();
  EXPECT_EQ(g_editors.size(), 1u);
  for (t_object *ed : g_editor_objects) object_free(ed);
}

// Every byte value's text, a line break after every eighth byte; an empty file gives no text.
TEST(MidiDumpText, EachByteInDecimalAndABlankEightToALine) {
  std::string bytes, expected;
  char num[8];
  for (int i = 0; i < 256 + 3; ++i) {
    bytes += static_cast<char>(i & 0xFF);
    std::snprintf(num, sizeof num, "%d ", i & 0xFF);
    expected += num;
    if ((i + 1) % 8 == 0) expected += '\n';
  }
  for (const std::string &in : {bytes, std::string()}) {
    t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(in.size()));
    if (!in.empty()) std::memcpy(*h, in.data(), in.size());
    t_toolfile *f = toolfile_fromhandle(h, static_cast<t_atom_long>(in.size()));
    EXPECT_EQ(midiseq_dumptext(f), in.empty() ? "" : expected);
    freeobject(reinterpret_cast<t_object *>(f));
    sysmem_freehandle(h);
  }
}

}  // namespace
