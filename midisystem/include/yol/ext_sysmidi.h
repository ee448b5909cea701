// The MIDI system: one object of the class "sysmidi", bound to "#SM", that loads the MIDI drivers
// of the "mididrivers" folder, keeps their input and output ports, looks ports up, lets the user
// choose one, creates and deletes ports on request and keeps each driver's settings in its
// preference file.
//
// Drivers (yol/ext_midi.h has their record) make their ports in their "setup" method:
//
//   t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), 0, gensym("synth"), (t_object *)x, 1,
//                                          MIDIPORT_ENABLE | MIDIPORT_SAVED);
//
// and hand what they receive to sysmidi_enqbigpacket. MIDI objects send with sysmidi_sendbytes,
// which calls the port's driver on the sender's thread.
//
// Everything but the lookups and sysmidi_sendbytes runs on the main thread; lookups may run on the
// timer thread too. Without the system (before start-up) every call does nothing or answers the
// value given with it.
#ifndef YOL_EXT_SYSMIDI_H
#define YOL_EXT_SYSMIDI_H

#include "yol/ext_linklist.h"
#include "yol/ext_midi.h"

YOL_BEGIN_C

typedef struct _sysmidi t_sysmidi;

// The driver whose name stands in when a request names none, and whose settings may come from the
// shared preference file "yolmidiprefs.txt".
#define SYSMIDI_DEFAULT_DRIVER "alsa"

// ---- Start-up and shutdown -------------------------------------------------------------------------

// Installs the system's calls into the scheduler's MIDI hooks: usingdriver, init and stop, and the
// walks of the MIDI objects' listener chains. Before the start-up's MIDI step.
void sysmidi_installhooks(void);
// Adds the MIDI objects' names to the object maker ("midiin", "notein" ... "bendout", "rtin",
// "sysexin", "tcin", "midiout"); the built-in objects' step of start-up. Once.
void midiobjects_init(void);
void sysmidi_init(void);  // once: the system, its drivers and their preferences
void sysmidi_stop(void);  // at shutdown: every driver's preferences, then "stop" to every driver
t_sysmidi *sysmidi_getinstance(void);
t_atom_long sysmidi_hasdriver(void);  // 1 with at least one driver, else 0
t_atom_long sysmidi_usingdriver(void);
void sysmidi_openports(void);  // the first call sends "openports" to every driver
void sysmidi_setup(void);      // the setup window
// The "MIDI Setup" window (midisystem/setup/): shows it, made anew when none is open; redraws its
// table when it is open. The patcher of the open window and its data view, or null.
void midisetup_show(void);
void midisetup_invalidate(void);
t_object *midisetup_getpatcher(void);
t_object *midisetup_getdataview(void);
void sysmidi_listinfo(void);   // posts the input and then the output ports
// Where the port pop-up asks for the mouse position (screen coordinates); the user interface
// installs it. Without one: (0, 0).
typedef void (*t_sysmidi_mousefn)(t_int16 *h, t_int16 *v);
void sysmidi_setmousehook(t_sysmidi_mousefn fn);

// ---- Ports -------------------------------------------------------------------------------------------

// A new port record (flags: MIDIPORT_ bits), appended to the input (input non-zero) or output list.
t_midiportinfo *sysmidi_createport(t_atom_long id, t_atom_long drivernum, t_symbol *name, t_object *driver,
                                   t_atom_long input, t_atom_long flags);
t_atom_long sysmidi_uniqueid(void);  // the next port id, from 0
typedef void (*t_sysmidi_iterfn)(t_midiportinfo *port, void *arg);
void sysmidi_iterate(t_sysmidi_iterfn fn, void *arg, t_atom_long input);  // every port, in list order
// Removes every port of the direction that carries the delete mark: out of the list, the objects of
// every patcher that answer "inportdeleted" ("outportdeleted") told, then the record freed.
void sysmidi_deletemarked(t_atom_long input);

// Look-ups: null (or the value given) when nothing matches.
t_midiportinfo *sysmidi_indextoport(t_atom_long index, t_atom_long input);
t_symbol *sysmidi_indextoname(t_atom_long index, t_atom_long input);
t_midiportinfo *sysmidi_idtoport(t_atom_long id, t_atom_long input);
t_midiportinfo *sysmidi_data1toport(t_atom_long ref, t_atom_long input);  // by p_refs[0]
t_midiportinfo *sysmidi_offsettoport(t_atom_long offset, t_atom_long input);
t_midiportinfo *sysmidi_abbrevtoport(t_atom_long abbrev, t_atom_long input);
t_atom_long sysmidi_abbrevtoid(t_atom_long abbrev, t_atom_long input);  // 0
t_atom_long sysmidi_idtooffset(t_atom_long id, t_atom_long input);      // 0
t_atom_long sysmidi_porttoindex(t_midiportinfo *port, t_atom_long input);  // -1
t_midiportinfo *sysmidi_nametoport(t_sysmidi *x, t_symbol *name, t_atom_long input);
t_atom_long sysmidi_numinports(void);  // 1 without the system
t_atom_long sysmidi_numoutports(void);
t_int16 sysmidi_inchans(void);  // 16 times the number of ports (16 without the system)
t_int16 sysmidi_outchans(void);
// A port argument of a MIDI object: a port name, or a letter a to z naming the port whose
// abbreviation is 1 to 26 (a name wins over a letter). The port's id with *found 1 and *abbrev its
// abbreviation; else the first port's id (0 without one) with both 0.
t_atom_long sysmidi_parseport(t_symbol *name, t_atom_long input, t_int16 *abbrev, t_int16 *found);

// The port pop-up at the mouse: 1 when the user chose (*port the chosen port, or null for "All
// Devices by Channel"), else 0 with *port unchanged. Option bit 0: no "All Devices" item.
t_atom_long sysmidi_inputdialog(t_symbol *classname, t_atom_long options, t_midiportinfo **port);
t_atom_long sysmidi_outputdialog(t_symbol *classname, t_atom_long options, t_midiportinfo **port);

// ---- Output --------------------------------------------------------------------------------------

// Sends count bytes (1 to 3) to the port's driver on this thread: the driver's answer, or 0 when
// there is no system, no port or the port has no driver.
t_atom_long sysmidi_sendbytes(t_midiportinfo *port, t_atom_long count, t_atom_long b1, t_atom_long b2,
                              t_atom_long b3);

// ---- Preferences ---------------------------------------------------------------------------------

enum { SYSMIDI_PREFNAME_CHARS = 256 };
// "midi@<driver's name>.txt" into name (SYSMIDI_PREFNAME_CHARS bytes).
void sysmidi_driverprefname(t_mididriver *driver, char *name);
void sysmidi_restoreprefs(t_sysmidi *x, t_mididriver *driver);  // runs the driver's file
void sysmidi_savedriverprefs(t_mididriver *driver, t_sysmidi *x);  // writes it
void sysmidi_saveprefs(t_sysmidi *x);  // every driver's, in list order

YOL_END_C

#endif
