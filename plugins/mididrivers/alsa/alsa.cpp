// The ALSA sequencer MIDI driver. It is a sequencer client named "yolapp" with one port that the
// readable ports of other clients are connected to and one that is connected to their writable
// ports; each such port of another client is a MIDI port here. Requests make ports of the program
// itself that other clients can connect to. Input is read on the driver's own thread and handed to
// the input ring; output is sent at once on the sender's thread. Ports that come and go later are
// followed on the main thread.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "alsa_convert.h"
#include "mididriver_class.h"
#include "yol/ext_atom.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"

namespace {

constexpr size_t kMaxOutputs = 1024;  // output ports at most: their slots never move
constexpr t_int32 kRetired = -1;      // the key of a port on its way out: no look-up finds it

// Where an output port's bytes go.
struct Output {
  AlsaEncoder encoder;
  int source = 0;                     // the port of ours that sends
  int client = 0, port = 0;           // the other client's port
  bool subscribers = false;           // a port of ours made by request: to whoever is connected
};

struct State {
  std::thread reader;
  int wake[2] = {-1, -1};  // written to stop the reader
  std::mutex lookups;      // the reader's look-up and hand-over against ports going away
  std::mutex output;       // senders on several threads take turns (the client's output is one)
  Output *outputs[kMaxOutputs] = {};
  size_t noutputs = 0;
  t_qelem *rescan = nullptr;
};

struct Alsa {
  t_mididriver d;
  snd_seq_t *seq;
  int client;   // our client number
  int inport;   // receives from the other clients' readable ports
  int outport;  // sends to their writable ports
  State *st;
};

t_class *s_class = nullptr;

t_int32 key_of(int client, int port) { return (client << 8) | (port & 0xFF); }

void silent(const char *, int, const char *, int, const char *, ...) {}

// ---- Output ----------------------------------------------------------------------------------------

t_atom_long alsa_output(t_object *driver, t_midiportinfo *p, t_atom_long count, t_atom_long b1, t_atom_long b2,
                        t_atom_long b3) {
  auto *x = reinterpret_cast<Alsa *>(driver);
  if (!x->seq || !p || !p->p_enable || count < 1) return 0;
  const auto slot = static_cast<size_t>(p->p_refs[1]);
  if (slot >= kMaxOutputs || !x->st->outputs[slot]) return 0;
  Output &o = *x->st->outputs[slot];
  const t_uint8 bytes[3] = {static_cast<t_uint8>(b1), static_cast<t_uint8>(b2), static_cast<t_uint8>(b3)};
  std::lock_guard<std::mutex> guard(x->st->output);
  for (t_atom_long i = 0; i < count && i < 3; ++i) {
    o.encoder.feed(bytes[i], [x, &o](snd_seq_event_t &ev) {
      snd_seq_ev_set_source(&ev, o.source);
      if (o.subscribers) snd_seq_ev_set_subs(&ev);
      else snd_seq_ev_set_dest(&ev, o.client, o.port);
      snd_seq_ev_set_direct(&ev);
      snd_seq_event_output_direct(x->seq, &ev);
    });
  }
  return 0;
}

// ---- Ports -----------------------------------------------------------------------------------------

struct Find {
  Alsa *x;
  t_int32 key;
  t_symbol *name;
  bool found;
};

bool has_port(Alsa *x, t_int32 key, t_atom_long input) {
  Find f{x, key, nullptr, false};
  sysmidi_iterate(
      [](t_midiportinfo *p, void *arg) {
        auto *q = static_cast<Find *>(arg);
        if (p->p_driver == &q->x->d.d_ob && p->p_refs[0] == q->key) q->found = true;
      },
      &f, input);
  return f.found;
}

bool name_taken(t_symbol *name, t_atom_long input) {
  Find f{nullptr, 0, name, false};
  sysmidi_iterate(
      [](t_midiportinfo *p, void *arg) {
        auto *q = static_cast<Find *>(arg);
        if (p->p_name == q->name) q->found = true;
      },
      &f, input);
  return f.found;
}

// A port record for an ALSA port; outputs get their slot.
t_midiportinfo *make_port(Alsa *x, t_symbol *name, t_atom_long input, int client, int port, bool ours,
                          t_atom_long flags) {
  Output *o = nullptr;
  if (!input) {
    if (x->st->noutputs == kMaxOutputs) return nullptr;
    o = new Output;
    o->source = ours ? port : x->outport;
    o->client = client;
    o->port = port;
    o->subscribers = ours;
  }
  t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), key_of(client, port), name, &x->d.d_ob, input, flags);
  if (!p) {
    delete o;
    return nullptr;
  }
  p->p_refs[0] = key_of(client, port);
  p->p_refs[2] = ours ? 1 : 0;
  if (o) {
    x->st->outputs[x->st->noutputs] = o;
    p->p_refs[1] = static_cast<t_int32>(x->st->noutputs++);
  }
  return p;
}

// Every port of the other clients that can be read or written and connected to, not yet known.
void add_ports(Alsa *x) {
  snd_seq_client_info_t *ci;
  snd_seq_port_info_t *pi;
  snd_seq_client_info_alloca(&ci);
  snd_seq_port_info_alloca(&pi);
  snd_seq_client_info_set_client(ci, -1);
  while (snd_seq_query_next_client(x->seq, ci) >= 0) {
    const int c = snd_seq_client_info_get_client(ci);
    if (c == x->client || c == SND_SEQ_CLIENT_SYSTEM) continue;
    snd_seq_port_info_set_client(pi, c);
    snd_seq_port_info_set_port(pi, -1);
    while (snd_seq_query_next_port(x->seq, pi) >= 0) {
      const unsigned caps = snd_seq_port_info_get_capability(pi);
      if (caps & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
      const int port = snd_seq_port_info_get_port(pi);
      const t_int32 key = key_of(c, port);
      for (t_atom_long input = 1; input >= 0; --input) {
        const unsigned need = input ? SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ
                                    : SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
        if ((caps & need) != need || has_port(x, key, input)) continue;
        t_symbol *name = gensym(snd_seq_port_info_get_name(pi));
        if (name_taken(name, input)) {
          char unique[256];
          std::snprintf(unique, sizeof unique, "%s (%d:%d)", name->s_name, c, port);
          name = gensym(unique);
        }
        if (!make_port(x, name, input, c, port, false, MIDIPORT_ENABLE | MIDIPORT_SAVED)) continue;
        if (input) snd_seq_connect_from(x->seq, x->inport, c, port);
        else snd_seq_connect_to(x->seq, x->outport, c, port);
      }
    }
  }
}

// Marks the ports of other clients that are gone; their keys are retired under the reader's lock,
// so that the reader hands nothing more over for them. True when one was marked.
bool mark_gone(Alsa *x, t_atom_long input) {
  struct Gone {
    Alsa *x;
    snd_seq_port_info_t *pi;
    bool any;
  } g{x, nullptr, false};
  snd_seq_port_info_alloca(&g.pi);
  std::lock_guard<std::mutex> guard(x->st->lookups);
  sysmidi_iterate(
      [](t_midiportinfo *p, void *arg) {
        auto *q = static_cast<Gone *>(arg);
        if (p->p_driver != &q->x->d.d_ob || p->p_refs[2] || p->p_refs[0] == kRetired) return;
        const int c = p->p_refs[0] >> 8, port = p->p_refs[0] & 0xFF;
        if (snd_seq_get_any_port_info(q->x->seq, c, port, q->pi) >= 0) return;
        p->p_refs[0] = kRetired;
        p->p_deletemark = 1;
        q->any = true;
      },
      &g, input);
  return g.any;
}

void rescan(Alsa *x) {
  if (!x->seq) return;
  for (t_atom_long input = 1; input >= 0; --input)
    if (mark_gone(x, input)) sysmidi_deletemarked(input);
  add_ports(x);
}

// ---- Input -------------------------------------------------------------------------------------------

void take(Alsa *x, AlsaDecoder &decoder, const snd_seq_event_t *ev) {
  if (ev->source.client == SND_SEQ_CLIENT_SYSTEM && ev->source.port == SND_SEQ_PORT_SYSTEM_ANNOUNCE) {
    switch (ev->type) {
      case SND_SEQ_EVENT_PORT_START:
      case SND_SEQ_EVENT_PORT_EXIT:
      case SND_SEQ_EVENT_PORT_CHANGE:
      case SND_SEQ_EVENT_CLIENT_EXIT:
        if (ev->data.addr.client != x->client) qelem_set(x->st->rescan);
        break;
      default: break;
    }
    return;
  }
  // At our shared port the sender names the port; at a port of ours made by request, that port.
  const t_int32 key =
      ev->dest.port == x->inport ? key_of(ev->source.client, ev->source.port) : key_of(x->client, ev->dest.port);
  std::lock_guard<std::mutex> guard(x->st->lookups);
  t_midiportinfo *p = sysmidi_data1toport(key, 1);
  if (!p || !p->p_enable) return;
  decoder.decode(ev, [p](const t_uint8 *bytes, t_atom_long n) { sysmidi_enqbigpacket(p, bytes, 0, n, 1); });
}

void read_input(Alsa *x) {
  AlsaDecoder decoder;
  const int n = snd_seq_poll_descriptors_count(x->seq, POLLIN);
  std::vector<pollfd> fds(static_cast<size_t>(n) + 1);
  snd_seq_poll_descriptors(x->seq, fds.data(), static_cast<unsigned>(n), POLLIN);
  fds[static_cast<size_t>(n)] = {x->st->wake[0], POLLIN, 0};
  for (;;) {
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[static_cast<size_t>(n)].revents) return;
    for (int i = 0; i < n; ++i)
      if (fds[static_cast<size_t>(i)].revents & (POLLERR | POLLHUP | POLLNVAL)) return;  // the sequencer went away
    snd_seq_event_t *ev = nullptr;
    while (snd_seq_event_input(x->seq, &ev) >= 0 && ev) {
      take(x, decoder, ev);
      ev = nullptr;
    }
  }
}

void stop_reader(Alsa *x) {
  State *st = x->st;
  if (!st->reader.joinable()) return;
  const char c = 1;
  if (write(st->wake[1], &c, 1) < 0) return;
  st->reader.join();
}

// ---- Messages ------------------------------------------------------------------------------------------

void *alsa_new(t_symbol *, t_atom_long, t_atom *) {
  auto *x = static_cast<Alsa *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->st = new State;
  x->st->rescan = qelem_new(x, mididriver_method(rescan));
  return x;
}

void alsa_free(Alsa *x) {
  stop_reader(x);
  qelem_free(x->st->rescan);
  if (x->seq) snd_seq_close(x->seq);
  for (size_t i = 0; i < x->st->noutputs; ++i) delete x->st->outputs[i];
  for (int fd : x->st->wake)
    if (fd >= 0) close(fd);
  delete x->st;
}

// Whether the kernel's sequencer device can be opened at all. The sequencer the library opens is
// that device (or one it loads through the module loader's device); without either, opening would
// only read and parse the whole ALSA configuration (millions of instructions at every start) to
// fail. Any other answer leaves the decision to the library.
bool sequencer_device_exists() {
  return access("/dev/snd/seq", F_OK) == 0 || access("/dev/aloadSEQ", F_OK) == 0;
}

void *alsa_info(Alsa *x) {
  x->d.d_name = gensym("alsa");
  x->d.d_output = alsa_output;
  x->seq = nullptr;
  if (!sequencer_device_exists()) return nullptr;  // not accepted: no client without a sequencer
  snd_lib_error_set_handler(silent);  // without a sequencer the library would print why
  if (snd_seq_open(&x->seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
    x->seq = nullptr;
    return nullptr;
  }
  snd_seq_set_client_name(x->seq, "yolapp");
  x->client = snd_seq_client_id(x->seq);
  const unsigned type = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION;
  x->inport = snd_seq_create_simple_port(x->seq, "yolapp in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                         type);
  x->outport = snd_seq_create_simple_port(x->seq, "yolapp out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                          type);
  if (x->client < 0 || x->inport < 0 || x->outport < 0 || pipe2(x->st->wake, O_CLOEXEC) != 0) {
    snd_seq_close(x->seq);
    x->seq = nullptr;
    return nullptr;
  }
  x->d.d_accepted = 1;
  return nullptr;
}

void *alsa_setup(Alsa *x, t_object *) {
  if (!x->seq) return nullptr;
  add_ports(x);
  snd_seq_connect_from(x->seq, x->inport, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
  x->st->reader = std::thread(read_input, x);
  return nullptr;
}

void *alsa_stop(Alsa *x) {
  stop_reader(x);
  return nullptr;
}

// "createinport NAME": a port of ours that other clients send to; "createoutport NAME": one that
// sends to whoever connects to it.
void *alsa_create(Alsa *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!x->seq || argc < 1 || atom_gettype(argv) != A_SYM) return nullptr;
  const t_atom_long input = s == gensym("createinport") ? 1 : 0;
  t_symbol *name = atom_getsym(argv);
  const unsigned caps = input ? SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE
                              : SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
  const int port = snd_seq_create_simple_port(x->seq, name->s_name, caps,
                                              SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (port < 0) {
    object_error(&x->d.d_ob, "alsa: %s: cannot make port %s", s->s_name, name->s_name);
    return nullptr;
  }
  if (!make_port(x, name, input, x->client, port, true, MIDIPORT_ENABLE | MIDIPORT_BYREQUEST | MIDIPORT_SAVED))
    snd_seq_delete_simple_port(x->seq, port);
  return nullptr;
}

// Only the program's own ports may go; other clients' ports stay while they exist.
void *alsa_delete(Alsa *x, t_midiportinfo *p, t_atom_long, t_int16 *answer) {
  if (!answer || !p || !p->p_refs[2] || !x->seq) return nullptr;
  std::lock_guard<std::mutex> guard(x->st->lookups);
  snd_seq_delete_simple_port(x->seq, p->p_refs[0] & 0xFF);
  p->p_refs[0] = kRetired;
  *answer = 1;
  return nullptr;
}

}  // namespace

extern "C" void alsa_main(void *bundle) __asm__("main");

void alsa_main(void *) {
  if (s_class) return;  // loaded again: the class is there
  MidiDriverMethods m{};
  m.info = mididriver_method(alsa_info);
  m.setup = mididriver_method(alsa_setup);
  m.create = mididriver_method(alsa_create);
  m.remove = mididriver_method(alsa_delete);
  m.stop = mididriver_method(alsa_stop);
  s_class = mididriver_class("alsa", mididriver_method(alsa_new), mididriver_method(alsa_free), sizeof(Alsa), m);
}
