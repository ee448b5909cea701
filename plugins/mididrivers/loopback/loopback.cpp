// The loopback MIDI driver: what is sent to one of its output ports comes back on its input port of
// the same name, assembled into whole messages, as if a cable joined them. It needs no device, so
// it is always there; its setup makes the pair "loopback", and requests make more ports.
#include <mutex>
#include <vector>

#include "midiassembler.h"
#include "mididriver_class.h"
#include "yol/ext_atom.h"
#include "yol/ext_symbol.h"

namespace {

// An output port's byte stream; senders on several threads take turns.
struct Cable {
  std::mutex lock;
  MidiAssembler assembler;
};

// Output ports at most: their cables never move while senders use them.
constexpr size_t kMaxCables = 1024;

// The key of a port name: an output and an input port of one name share it (their p_refs[0]), so
// that sysmidi_data1toport finds the input port of an output port.
struct Loopback {
  t_mididriver d;
  std::vector<t_symbol *> *names;  // index + 1 is the key
  Cable *cables[kMaxCables];       // an output port's p_refs[1] is its index
  size_t ncables;
};

t_class *s_class = nullptr;

t_int32 key_of(Loopback *x, t_symbol *name) {
  for (size_t i = 0; i < x->names->size(); ++i)
    if ((*x->names)[i] == name) return static_cast<t_int32>(i + 1);
  x->names->push_back(name);
  return static_cast<t_int32>(x->names->size());
}

t_atom_long loopback_output(t_object *driver, t_midiportinfo *port, t_atom_long count, t_atom_long b1,
                            t_atom_long b2, t_atom_long b3) {
  auto *x = reinterpret_cast<Loopback *>(driver);
  if (!port || !port->p_enable || count < 1) return 0;
  const auto slot = static_cast<size_t>(port->p_refs[1]);
  if (slot >= kMaxCables || !x->cables[slot]) return 0;
  Cable &cable = *x->cables[slot];
  const t_uint8 bytes[3] = {static_cast<t_uint8>(b1), static_cast<t_uint8>(b2), static_cast<t_uint8>(b3)};
  const t_atom_long key = port->p_refs[0];
  std::lock_guard<std::mutex> guard(cable.lock);
  for (t_atom_long i = 0; i < count && i < 3; ++i) {
    cable.assembler.feed(bytes[i], [key](const t_uint8 *msg, t_atom_long n) {
      t_midiportinfo *in = sysmidi_data1toport(key, 1);
      if (in && in->p_enable) sysmidi_enqbigpacket(in, msg, 0, n, 1);
    });
  }
  return 0;
}

t_midiportinfo *make_port(Loopback *x, t_symbol *name, t_atom_long input, t_atom_long flags) {
  if (!input && x->ncables == kMaxCables) return nullptr;
  t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), sysmidi_numinports() + sysmidi_numoutports(), name,
                                         &x->d.d_ob, input, flags);
  if (!p) return nullptr;
  p->p_refs[0] = key_of(x, name);
  if (!input) {
    x->cables[x->ncables] = new Cable;
    p->p_refs[1] = static_cast<t_int32>(x->ncables++);
  }
  return p;
}

void *loopback_new(t_symbol *, t_atom_long, t_atom *) {
  auto *x = static_cast<Loopback *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->names = new std::vector<t_symbol *>;
  return x;
}

void loopback_free(Loopback *x) {
  delete x->names;
  for (size_t i = 0; i < x->ncables; ++i) delete x->cables[i];
}

void *loopback_info(Loopback *x) {
  x->d.d_name = gensym("loopback");
  x->d.d_output = loopback_output;
  x->d.d_accepted = 1;
  return nullptr;
}

void *loopback_setup(Loopback *x, t_object *) {
  make_port(x, gensym("loopback"), 1, MIDIPORT_ENABLE | MIDIPORT_SAVED);
  make_port(x, gensym("loopback"), 0, MIDIPORT_ENABLE | MIDIPORT_SAVED);
  return nullptr;
}

void *loopback_create(Loopback *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || atom_gettype(argv) != A_SYM) return nullptr;
  make_port(x, atom_getsym(argv), s == gensym("createinport") ? 1 : 0,
            MIDIPORT_ENABLE | MIDIPORT_BYREQUEST | MIDIPORT_SAVED);
  return nullptr;
}

void *loopback_delete(Loopback *, t_midiportinfo *, t_atom_long, t_int16 *answer) {
  if (answer) *answer = 1;  // any port may go
  return nullptr;
}

}  // namespace

extern "C" void loopback_main(void *bundle) __asm__("main");

void loopback_main(void *) {
  if (s_class) return;  // loaded again: the class is there
  MidiDriverMethods m{};
  m.info = mididriver_method(loopback_info);
  m.setup = mididriver_method(loopback_setup);
  m.create = mididriver_method(loopback_create);
  m.remove = mididriver_method(loopback_delete);
  s_class = mididriver_class("loopback", mididriver_method(loopback_new), mididriver_method(loopback_free),
                             sizeof(Loopback), m);
}
