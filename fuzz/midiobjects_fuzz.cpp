// Random MIDI packets into one object of every MIDI input class, and random creation arguments into
// every MIDI class's constructor. Each chunk of the input starts with a byte: below 0xE0 it is the
// length of a packet (its bytes follow) handed to the scheduler's decoder; from 0xE0 up it makes an
// object from the next bytes taken as atoms and frees it. What the input objects send must stay
// within the byte and channel ranges.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "obj/kernel_init.h"
#include "objects/midiobjects_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"

namespace {

struct Sink {
  t_object ob;
};

// Every number stays within 0 to 256: bytes, values (a program of 255 plus 1) and channels (at
// most 16 plus the port's offset of 16).
void *sink_int(Sink *, t_atom_long n) {
  if (n < 0 || n > 256) std::abort();
  return nullptr;
}

const char *const kInputs[] = {"notein", "notein 3", "ctlin",    "ctlin 7", "polyin 60 1", "polyin",
                               "pgmin",  "touchin",  "bendin 2", "midiin",  "sysexin",     "rtin"};
const char *const kClasses[] = {"notein",  "ctlin",   "polyin",  "pgmin",   "touchin",  "bendin",
                                "noteout", "ctlout",  "polyout", "pgmout",  "touchout", "bendout",
                                "midiin",  "midiout", "rtin",    "sysexin", "tcin"};
const char *const kSymbols[] = {"#1", "#2", "b", "loopback", "x", "#"};

t_object *from_text(const char *text, t_atom_long *argc, t_atom *argv) {
  t_atom_long n = 0;
  text_toatoms_bounded(text, &n, argv, 4);
  *argc = n;
  return static_cast<t_object *>(newinstance(atom_getsym(argv), n - 1, argv + 1));
}

struct Harness {
  Harness() {
    kernel_init_base();
    midiobjects_init();
    t_sched_midihooks h;
    sched_getmidihooks(&h);
    midiobjects_fillhooks(&h);
    sched_setmidihooks(&h);
    t_class *c = class_new("midifuzz_sink", nullptr, nullptr, sizeof(Sink), nullptr, 0);
    class_addmethod(c, yol_method(sink_int), "int", A_LONG, 0);
    class_register(gensym("nobox"), c);
    sink = static_cast<t_object *>(object_alloc(c));
    for (const char *text : kInputs) {
      t_atom av[4];
      t_atom_long ac = 0;
      t_object *x = from_text(text, &ac, av);
      if (!x) std::abort();
      for (t_atom_long i = 0; i < outlet_count(x); ++i)
        outlet_add(static_cast<t_outlet *>(outlet_nth(x, i)), sink);
    }
    port.p_status = -1;
    port.p_offset = 16;
  }
  t_object *sink = nullptr;
  t_midiportinfo port{};
};

void make_and_free(const uint8_t *d, size_t n) {
  if (n == 0) return;
  std::vector<t_atom> atoms;
  for (size_t i = 1; i + 1 < n && atoms.size() < 6; i += 2) {
    t_atom a;
    switch (d[i] % 3) {
      case 0:
        atom_setlong(&a, static_cast<t_atom_long>(static_cast<int8_t>(d[i + 1])) * 3);
        break;
      case 1:
        atom_setfloat(&a, d[i + 1] / 7.0);
        break;
      default:
        atom_setsym(&a, gensym(kSymbols[d[i + 1] % 6]));
        break;
    }
    atoms.push_back(a);
  }
  t_object *x =
      static_cast<t_object *>(newinstance(gensym(kClasses[d[0] % 17]), static_cast<t_atom_long>(atoms.size()),
                                          atoms.empty() ? nullptr : atoms.data()));
  if (x) freeobject(x);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Harness *h = new Harness;
  h->port.p_kind = h->port.p_channel = h->port.p_insysex = 0;
  h->port.p_status = -1;
  size_t i = 0;
  while (i < size) {
    const uint8_t head = data[i++];
    if (head >= 0xE0) {
      const size_t n = head - 0xE0 < size - i ? head - 0xE0 : size - i;
      make_and_free(data + i, n);
      i += n;
      continue;
    }
    const size_t n = head < size - i ? head : size - i;
    std::vector<t_uint8> packet(data + i, data + i + n);  // exactly the packet's bytes
    sched_midipacket(&h->port, packet.data(), 0, static_cast<t_atom_long>(n));
    i += n;
  }
  return 0;
}
