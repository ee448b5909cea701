// The loopback driver: its message assembly on its own (a table of byte streams), then the real
// bundle loaded at start-up, a note and system-exclusive data through it to the decoder, ports
// made and deleted by request, and their return from the preference file.
#include <dlfcn.h>
#include <sys/stat.h>

#include "driver_fixture.h"
#include "loopback/midiassembler.h"

namespace {

using drivertest::Bytes;
using drivertest::Drivers;
using drivertest::received;
using drivertest::Received;

std::vector<Bytes> assemble(const Bytes &in) {
  MidiAssembler a;
  std::vector<Bytes> out;
  for (t_uint8 b : in) a.feed(b, [&](const t_uint8 *m, t_atom_long n) { out.emplace_back(m, m + n); });
  return out;
}

Bytes sysex(size_t data) {
  Bytes b{0xF0};
  for (size_t i = 0; i < data; ++i) b.push_back(static_cast<t_uint8>(i & 0x7F));
  b.push_back(0xF7);
  return b;
}

TEST(MidiAssembler, ByteStreamsBecomeWholeMessages) {
  struct Case {
    const char *what;
    Bytes in;
    std::vector<Bytes> out;
  } cases[] = {
      {"note", {0x90, 60, 100}, {{0x90, 60, 100}}},
      {"running status", {0x90, 60, 100, 61, 90, 62}, {{0x90, 60, 100}, {0x90, 61, 90}}},
      {"one data byte", {0xC3, 5, 6, 0xD0, 7}, {{0xC3, 5}, {0xC3, 6}, {0xD0, 7}}},
      {"real time inside", {0x90, 0xF8, 60, 0xFE, 100}, {{0xF8}, {0xFE}, {0x90, 60, 100}}},
      {"cut short", {0x90, 60, 0x80, 60, 0}, {{0x80, 60, 0}}},
      {"stray data and end", {60, 100, 0xF7}, {}},
      {"system common", {0xF2, 1, 2, 3, 0xF1, 4, 0xF6, 0xF3, 5}, {{0xF2, 1, 2}, {0xF1, 4}, {0xF6}, {0xF3, 5}}},
      {"sysex", {0xF0, 1, 2, 0xF7, 3}, {{0xF0, 1, 2, 0xF7}}},
      {"sysex cut by a status", {0xF0, 1, 2, 0x90, 60, 100}, {{0xF0, 1, 2}, {0x90, 60, 100}}},
      {"sysex with real time", {0xF0, 1, 0xF8, 2, 0xF7}, {{0xF8}, {0xF0, 1, 2, 0xF7}}},
  };
  for (const Case &c : cases) EXPECT_EQ(assemble(c.in), c.out) << c.what;

  // Long messages come in pieces of at most 256 bytes; the last ends with 0xF7.
  for (size_t data : {254u, 255u, 600u}) {
    const Bytes whole = sysex(data);
    const std::vector<Bytes> pieces = assemble(whole);
    Bytes joined;
    for (const Bytes &p : pieces) {
      EXPECT_LE(p.size(), 256u);
      joined.insert(joined.end(), p.begin(), p.end());
    }
    EXPECT_EQ(joined, whole) << data;
    EXPECT_EQ(pieces.size(), (whole.size() + 255) / 256) << data;
  }
}

// ---- The bundle --------------------------------------------------------------------------------------

bool have_sequencer() {
  struct stat st;
  return stat("/dev/snd/seq", &st) == 0;
}

TEST_F(Drivers, TheLoopbackIsLoadedAtStartUp) {
  const std::vector<std::string> d = drivers();
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.back(), "loopback");
  if (!have_sequencer()) {
    EXPECT_EQ(d, std::vector<std::string>{"loopback"});
    // The ALSA driver was loaded and declined; it opens the ALSA library only for a sequencer, so
    // this process (which does not link it) has none.
    EXPECT_EQ(dlopen(YOL_ALSA_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
  ASSERT_NE(port("loopback", 1), nullptr);
  ASSERT_NE(port("loopback", 0), nullptr);
  EXPECT_EQ(port("loopback", 1)->p_enable, 1);
  EXPECT_EQ(port("loopback", 1)->p_saved, 1);
  // Without a sequencer the other driver stays out without a word.
  yoltest::ConsoleCapture cap;
  restart();
  if (!have_sequencer()) {
    EXPECT_EQ(cap.count(), 0u) << cap.last();
  }
}

TEST_F(Drivers, BytesSentComeBackAsWholeMessages) {
  t_midiportinfo *out = port("loopback", 0);
  sysmidi_sendbytes(out, 3, 0x90, 60, 100);
  bytes_to(out, {61, 90, 0xF8, 0xC1, 5});
  bytes_to(out, sysex(300));
  poll();
  ASSERT_EQ(received().size(), 6u);
  EXPECT_EQ(received()[0], (Received{"loopback", {0x90, 60, 100}}));
  EXPECT_EQ(received()[1], (Received{"loopback", {0x90, 61, 90}}));
  EXPECT_EQ(received()[2], (Received{"loopback", {0xF8}}));
  EXPECT_EQ(received()[3], (Received{"loopback", {0xC1, 5}}));
  EXPECT_EQ(received()[4].bytes.size(), 256u);
  EXPECT_EQ(received()[5].bytes.size(), 46u);
  EXPECT_EQ(received()[5].bytes.back(), 0xF7);
  // A disabled output port sends nothing.
  received().clear();
  send("portenable loopback 0 1");
  sysmidi_sendbytes(out, 3, 0x90, 60, 100);
  poll();
  EXPECT_TRUE(received().empty());
}

TEST_F(Drivers, PortsMadeByRequestCarryTrafficAndComeBackAfterARestart) {
  send("createinport extra loopback");
  send("createoutport extra loopback");
  send("createoutport lonely loopback");
  sysmidi_sendbytes(port("extra", 0), 3, 0x80, 1, 2);
  sysmidi_sendbytes(port("lonely", 0), 3, 0x80, 3, 4);  // no input of that name: nowhere
  poll();
  EXPECT_EQ(received(), std::vector<Received>{(Received{"extra", {0x80, 1, 2}})});
  send("portoffset innum extra 32");
  restart();
  ASSERT_NE(port("extra", 1), nullptr);
  EXPECT_EQ(port("extra", 1)->p_byrequest, 1);
  EXPECT_EQ(port("extra", 1)->p_offset, 32);
  ASSERT_NE(port("lonely", 0), nullptr);
  // Deleting: the loopback lets any port go.
  yoltest::ConsoleCapture cap;
  send("deleteinport extra");
  EXPECT_EQ(cap.count(), 0u) << cap.last();
  EXPECT_EQ(port("extra", 1), nullptr);
  received().clear();
  sysmidi_sendbytes(port("extra", 0), 3, 0x80, 1, 2);
  poll();
  EXPECT_TRUE(received().empty());
}

}  // namespace
