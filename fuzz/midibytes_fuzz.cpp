// Random MIDI byte streams into the loopback driver's message assembly and into ALSA's byte
// conversion (bytes to sequencer events and back): every message either makes is within the input
// ring's limits, and comes out of the ring whole and unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "alsa/alsa_convert.h"
#include "loopback/midiassembler.h"
#include "obj/kernel_init.h"
#include "sched/sched_internal.h"

namespace {

t_midiportinfo s_port{};

void through_ring(const t_uint8 *m, t_atom_long n) {
  if (n < 1 || n > MIDIRING_MAXPACKET) std::abort();
  sysmidi_enqbigpacket(&s_port, m, 0, n, 1);
  t_midiportinfo *p = nullptr;
  const t_uint8 *b = nullptr;
  double t = 0;
  t_atom_long len = 0;
  if (sysmidi_rcvpacket(&p, &b, &t, &len) != 0 || p != &s_port || len != n || std::memcmp(b, m, static_cast<size_t>(n)))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (kernel_init_base(), true);
  (void)started;
  midiring_clear();
  MidiAssembler assembler;
  AlsaEncoder encoder;
  AlsaDecoder decoder;
  for (size_t i = 0; i < size; ++i) {
    assembler.feed(data[i], through_ring);
    encoder.feed(data[i], [&](snd_seq_event_t &ev) { decoder.decode(&ev, through_ring); });
  }
  return 0;
}
