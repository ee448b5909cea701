// Inside the MIDI system: its record, what its parts share, and the seams that tests and the
// interface fill.
#ifndef YOL_SYSMIDI_INTERNAL_H
#define YOL_SYSMIDI_INTERNAL_H

#include "yol/ext_sysmidi.h"

YOL_BEGIN_C

struct _sysmidi {
  t_object s_ob;
  t_int16 s_inchans;  // 16 at creation, then 16 times the number of ports once the drivers are in
  t_int16 s_outchans;
  // The input ring is the scheduler's (sysmidi_enqbigpacket and sysmidi_rcvpacket, in the kernel).
  t_linklist *s_drivers;   // in the order they were accepted
  t_linklist *s_inports;   // in the order they were made
  t_linklist *s_outports;
  t_int16 s_opened;        // "openports" was sent
};

extern t_sysmidi *g_sysmidi;  // null until start-up

static inline t_linklist *sysmidi_ports(t_sysmidi *x, t_atom_long input) {
  return input ? x->s_inports : x->s_outports;
}

// The class and its messages (sysmidi_messages.cpp).
void sysmidi_addmessages(t_class *c);

// The next port id back to 0 (sysmidi_reset).
void sysmidi_resetids(void);

// Frees a port record (its packets still queued lose their port first).
void sysmidi_freeport(t_midiportinfo *port);

// Posts the count of dropped input packets, on the main thread (sysmidi.cpp).
void sysmidi_dropped_init(void);

// ---- Tests -------------------------------------------------------------------------------------------

// Frees the drivers, the ports and the system and unbinds "#SM"; the next port id is 0 again.
void sysmidi_reset(void);

YOL_END_C


#endif
