// The ALSA driver: bytes to sequencer events and back through ALSA's event coder (no device
// needed), and, where a sequencer opens, the real bundle as a client with its ports.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "alsa/alsa_convert.h"
#include "driver_fixture.h"

namespace {

using drivertest::Bytes;
using drivertest::Drivers;

// The bytes, one at a time, to events, and each event back to bytes.
std::vector<Bytes> round_trip(const Bytes &in, std::vector<snd_seq_event_type_t> *types = nullptr) {
  AlsaEncoder enc;
  AlsaDecoder dec;
  EXPECT_TRUE(enc.ok() && dec.ok());
  std::vector<Bytes> out;
  for (t_uint8 b : in) {
    enc.feed(b, [&](snd_seq_event_t &ev) {
      if (types) types->push_back(ev.type);
      dec.decode(&ev, [&](const t_uint8 *m, t_atom_long n) { out.emplace_back(m, m + n); });
    });
  }
  return out;
}

TEST(AlsaConvert, MessagesSurviveTheWayThroughEvents) {
  std::vector<snd_seq_event_type_t> types;
  EXPECT_EQ(round_trip({0x92, 60, 100, 61, 0, 0xB0, 7, 127, 0xE1, 0, 64, 0xC5, 12, 13}, &types),
            (std::vector<Bytes>{{0x92, 60, 100}, {0x92, 61, 0}, {0xB0, 7, 127}, {0xE1, 0, 64}, {0xC5, 12}, {0xC5, 13}}));
  EXPECT_EQ(types, (std::vector<snd_seq_event_type_t>{SND_SEQ_EVENT_NOTEON, SND_SEQ_EVENT_NOTEON,
                                                      SND_SEQ_EVENT_CONTROLLER, SND_SEQ_EVENT_PITCHBEND,
                                                      SND_SEQ_EVENT_PGMCHANGE, SND_SEQ_EVENT_PGMCHANGE}));
  // Real-time bytes inside a message go on at once, the message after them.
  types.clear();
  EXPECT_EQ(round_trip({0x90, 60, 0xF8, 100, 0xFA}, &types), (std::vector<Bytes>{{0xF8}, {0x90, 60, 100}, {0xFA}}));
  EXPECT_EQ(types.front(), SND_SEQ_EVENT_CLOCK);

  // System exclusive: the whole message comes back, in pieces of at most 256 bytes.
  Bytes whole{0xF0};
  for (int i = 0; i < 600; ++i) whole.push_back(static_cast<t_uint8>(i & 0x7F));
  whole.push_back(0xF7);
  types.clear();
  const std::vector<Bytes> pieces = round_trip(whole, &types);
  Bytes joined;
  for (const Bytes &p : pieces) {
    EXPECT_LE(p.size(), 256u);
    joined.insert(joined.end(), p.begin(), p.end());
  }
  EXPECT_EQ(joined, whole);
  for (snd_seq_event_type_t t : types) EXPECT_EQ(t, SND_SEQ_EVENT_SYSEX);
}

// ---- The bundle, where a sequencer opens -----------------------------------------------------------

bool sequencer_opens() {
  const int fd = open("/dev/snd/seq", O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Without a sequencer device the driver declines at once: it is not among the drivers, and the
// ALSA configuration (which opening would read and parse first) was never read in this process.
TEST_F(Drivers, WithoutASequencerDeviceTheAlsaDriverDeclinesWithoutReadingTheConfiguration) {
  if (access("/dev/snd/seq", F_OK) == 0 || access("/dev/aloadSEQ", F_OK) == 0)
    GTEST_SKIP() << "a sequencer device is here";
  const std::vector<std::string> d = drivers();
  EXPECT_EQ(std::find(d.begin(), d.end(), "alsa"), d.end());
  EXPECT_NE(std::find(d.begin(), d.end(), "loopback"), d.end());
  EXPECT_EQ(snd_config, nullptr);
}

TEST_F(Drivers, TheAlsaDriverIsAClientWithThePortsItCanReach) {
  if (!sequencer_opens()) GTEST_SKIP() << "no ALSA sequencer here";
  const std::vector<std::string> d = drivers();
  ASSERT_EQ(d.front(), "alsa");
  // A port of the program's own, made by request, and its listing.
  yoltest::ConsoleCapture cap;
  send("createinport yolapp_test_in alsa");
  send("createoutport yolapp_test_out alsa");
  ASSERT_NE(port("yolapp_test_in", 1), nullptr);
  ASSERT_NE(port("yolapp_test_out", 0), nullptr);
  sysmidi_sendbytes(port("yolapp_test_out", 0), 3, 0x90, 60, 100);  // to no one connected
  sysmidi_listinfo();
  EXPECT_TRUE(cap.contains("yolapp_test_in (alsa)"));
  send("deleteinport yolapp_test_in");
  EXPECT_EQ(port("yolapp_test_in", 1), nullptr);
  EXPECT_TRUE(cap.texts(POST_KIND_ERROR).empty()) << cap.last();
}

}  // namespace
