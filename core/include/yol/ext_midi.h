// MIDI ports, drivers and the MIDI input ring.
//
// A port record belongs to the MIDI system, which makes it for a driver (sysmidi_createport) and
// frees it when the port is deleted. Drivers hand every received message to the input ring from
// any thread; the scheduler's poll takes one packet per pass and decodes it with the port's own
// running state:
//
//   sysmidi_enqbigpacket(port, bytes, 0, 3, 1);  // three bytes, stamped when they are taken
//
// Packets longer than MIDIRING_MAXPACKET bytes are split into packets of at most that many (a
// system-exclusive message may come in several). A packet that does not fit in the ring is dropped;
// the drops are counted and reported once from the main thread.
#ifndef YOL_EXT_MIDI_H
#define YOL_EXT_MIDI_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// Flag bits of sysmidi_createport.
enum {
  MIDIPORT_ENABLE = 1,     // the port is enabled
  MIDIPORT_BYREQUEST = 2,  // made by a "createinport" or "createoutport" request
  MIDIPORT_SAVED = 4       // written to its driver's preference file
};

// One MIDI port.
typedef struct _midiportinfo {
  t_symbol *p_name;
  t_object *p_driver;    // the driver that owns the port
  t_int32 p_drivernum;   // the driver's number for it, shown by the port listing
  t_int16 p_id;          // unique among ports (sysmidi_uniqueid)
  t_int16 p_abbrev;      // 0 none, 1 to 26 the letters a to z
  t_int16 p_offset;      // channel offset, added to the channels of incoming messages
  t_uint8 p_enable;
  t_uint8 p_byrequest;   // made by request
  t_uint8 p_saved;       // written to the preferences
  t_uint8 p_deletemark;  // set just before removal
  t_int32 p_refs[3];     // the driver's own; p_refs[0] is the key of sysmidi_data1toport
  // The running state of the input decoder: 0, 0, 0, 0, null, 0, -1, 0 at creation.
  t_int32 p_kind;          // message kind of the running status, 0 to 7
  t_int32 p_channel;       // its channel, 0 to 15 (the offset is added on delivery)
  t_int32 p_insysex;       // inside a system-exclusive message
  t_int32 p_length;        // length of the packet being decoded
  const t_uint8 *p_bytes;  // its bytes
  t_int32 p_spare;
  t_int32 p_status;        // the last status byte seen, -1 before the first
  t_int32 p_spare2;
} t_midiportinfo;

// A driver's output function: sends the first count bytes (1 to 3) to the port, on the caller's
// thread.
typedef t_atom_long (*t_midioutfn)(t_object *driver, t_midiportinfo *port, t_atom_long count, t_atom_long b1,
                                   t_atom_long b2, t_atom_long b3);

// Every driver object begins with this record.
typedef struct _mididriver {
  t_object d_ob;
  t_symbol *d_name;    // names its preference file, "midi@<name>.txt"
  t_uint8 d_accepted;  // set by its "mididriverinfo": 0 and the driver is freed
  t_midioutfn d_output;
} t_mididriver;

// ---- The input ring ------------------------------------------------------------------------------

enum {
  MIDIRING_SIZE = 150000,   // bytes of the ring
  MIDIRING_MAXPACKET = 256  // data bytes of one packet at most; longer data are split
};

// Writes the data as one packet (or several, each of at most MIDIRING_MAXPACKET bytes) for the
// port; nostamp non-zero: the packet is stamped with the scheduler time when it is taken, else it
// keeps the stamp (milliseconds of scheduler time). A length of 0 writes an empty packet. Any
// thread.
void sysmidi_enqbigpacket(t_midiportinfo *port, const t_uint8 *data, double stamp, t_atom_long length,
                          t_atom_long nostamp);
void sysmidi_enqpacket(t_midiportinfo *port, const t_uint8 *data, double stamp, t_atom_long length,
                       t_atom_long nostamp);
// Takes the next packet: 0 with its port (null when the port has been deleted since), a pointer to
// its bytes inside the ring (valid until the next take), its time and its length; -1 when there is
// none, or while a writer holds the ring (the reader never waits).
t_atom_long sysmidi_rcvpacket(t_midiportinfo **port, const t_uint8 **data, double *time, t_atom_long *length);
// Lock and unlock the ring.
void sysmidi_critical_enter(void);
void sysmidi_critical_exit(void);

YOL_END_C

#endif
