// The sequence record that seq and follow share, and the operations on it (library-private).
//
// A sequence is a chain of blocks of 16 events; every block but the last is full. An event holds
// a delay in milliseconds since the previous event and four bytes: a MIDI message, a piece of a
// system-exclusive message (at most four bytes, the first piece starting with 0xF0 and the last
// holding 0xF7), or a filler (status 0xFE) that only carries time, for delays above 65535 ms.
#ifndef YOL_MIDISEQ_INTERNAL_H
#define YOL_MIDISEQ_INTERNAL_H

#include "yol/ext_binbuf.h"
#include "yol/ext_filetype.h"
#include "yol/ext_mess.h"
#include "yol/ext_outlet.h"
#include "yol/ext_sched.h"
#include "yol/ext_toolfile.h"

YOL_BEGIN_C

enum {
  MIDISEQ_BLOCKEVENTS = 16,
  MIDISEQ_FILLER = 0xFE,       // status of a filler event
  MIDISEQ_MAXDELTA = 65535,    // the longest delay of one event
  MIDISEQ_NORMALSPEED = 1024,  // "start" speed of normal playback
};

// The longest sequence a file may give, in ms (playback positions are 32-bit).
#define MIDISEQ_MAXTIME 2147483647.0

typedef struct _seqevent {
  t_uint16 e_delta;
  t_uint8 e_bytes[4];
} t_seqevent;

typedef struct _msblock {
  struct _msblock *b_next;
  t_seqevent b_events[MIDISEQ_BLOCKEVENTS];
} t_msblock;

typedef struct _midiseq {
  t_object s_ob;
  t_msblock s_first;        // the first block, embedded
  t_atom_long s_lastcount;  // events in the last block
  t_outlet *s_data;         // MIDI bytes during playback (follow: the internal outlet)
  t_outlet *s_done;         // bang at the end of playback; null in follow
  t_msblock *s_curblock;    // the cursor's block
  t_seqevent *s_curend;     // end of the cursor block's events (recording: end of its slots)
  t_seqevent *s_cur;        // next event to play, or the slot after the last recorded one
  t_atom_long s_position;   // sequence time of the cursor event, ms (external clock)
  t_atom_long s_tickcount;  // ticks since playback started
  t_atom_long s_lasttick;   // scheduler time of the last tick, whole ms
  double s_deadline;        // 0 clock mode; -1 waiting for ticks; else schedule up to this time
  t_atom_long s_rate;       // 1048576 / speed: delays are multiplied by it and divided by 1024
  t_clock *s_clock;
  t_uint8 s_msg[4];      // the message being recorded
  double s_lasttime;     // recording: scheduler time of the last stored event
  t_symbol *s_filename;  // the creation argument, or null
  t_uint32 s_serial;     // grows at every stop: a clock run that sees it change ends
  t_uint8 s_playing;
  t_uint8 s_recording;
  t_uint8 s_following;
  t_uint8 s_insysex;   // a system-exclusive message is being recorded or played
  t_int8 s_bytecount;  // bytes of the message being recorded
  t_uint8 s_expected;  // length of the message being recorded
} t_midiseq;

// File types of sequences.
#define MIDISEQ_TYPE_MIDI YOL_FOURCC('M', 'i', 'd', 'i')
#define MIDISEQ_TYPE_TRACK YOL_FOURCC('9', 'n', '8', 'n')
#define MIDISEQ_TYPE_TEXT YOL_FOURCC('T', 'E', 'X', 'T')

// ---- The sequence (midiseq.cpp) -------------------------------------------------------------------

// Sets up the shared part of a new object: an empty sequence and the playback clock. The caller
// makes the outlets.
void midiseq_setup(t_midiseq *x);
// The methods that seq and follow share.
void midiseq_int(t_midiseq *x, t_atom_long n);
void midiseq_bang(t_midiseq *x);
void midiseq_start(t_midiseq *x, t_atom_long speed);
void midiseq_stop(t_midiseq *x);
void midiseq_record(t_midiseq *x);
void midiseq_append(t_midiseq *x);
void midiseq_tick(t_midiseq *x);
void midiseq_delay(t_midiseq *x, t_atom_long delay);
void midiseq_hook(t_midiseq *x, double factor);
void midiseq_print(t_midiseq *x);
void midiseq_clk(t_midiseq *x);
void midiseq_free(t_midiseq *x);
// Empties the sequence (stopping first).
void midiseq_clear(t_midiseq *x);
// The next free slot at the end (a new block when the last is full); the cursor moves past it.
// Null when memory ran out (nothing is posted).
t_seqevent *insevent(t_midiseq *x);
// Replaces x's sequence by the events of `built` (a record that only holds storage: a sequence
// read from a file apart from the object), within the timer region, so that a clock playing x on
// the timer thread never meets half a sequence. `built` is left empty.
void midiseq_install(t_midiseq *x, t_midiseq *built);
// Cursor movement: to the first event; one event on (into the next block when needed). The cursor
// stands on an event while s_cur < s_curend.
void midiseq_rewind(t_midiseq *x);
void midiseq_step(t_midiseq *x);
// Events in a block.
t_atom_long midiseq_blockcount(const t_midiseq *x, const t_msblock *b);
// Whether the sequence has no event.
t_atom_long midiseq_empty(const t_midiseq *x);

// ---- Files (midiseq_file.cpp) ---------------------------------------------------------------------

// The largest file "dump" shows (16 MB: its text is about 70 MB); a larger one is refused.
#define MIDISEQ_MAXDUMP (16 * 1024 * 1024)
// "read" and "write" (deferred to the main thread) and "dump".
void midiseq_rw(t_midiseq *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void midiseq_dump(t_midiseq *x);
// Finds a sequence file by name among the types 'Midi', '9n8n' and 'TEXT' and reads it: 0, or 1
// when no such file was found (nothing is posted then).
t_atom_long midiseq_locate(t_midiseq *x, t_symbol *name);
// Readers and writers of files.
void midiseq_readfrom(t_midiseq *x, const char *name, short path);
void midiseq_writeto(t_midiseq *x, const char *name, short path);
void midiseq_readascii(t_midiseq *x, const char *name, short path);
void midiseq_writeascii(t_midiseq *x, const char *name, short path);
// The readers proper, from an open tool file (a MIDI file of type 'Midi' or a bare track of type
// '9n8n') and from message text; name is what the reports show.
void midiseq_readmidi(t_midiseq *x, t_toolfile *f, t_fourcc type, const char *name);
void midiseq_readtext(t_midiseq *x, t_binbuf *b, const char *name);
// The writers proper, into a tool file and into message text. writemidi answers 0, or -1 when a
// byte could not be written.
t_atom_long midiseq_writemidi(t_midiseq *x, t_toolfile *f);
void midiseq_writetext(t_midiseq *x, t_binbuf *b);

// ---- Set-up of the classes ------------------------------------------------------------------------

// The fixed hint texts of a class: the inlet (kind 1) or outlet (kind 2) table's entry for the
// index, "" past its end. Each table ends with a null entry.
void miditools_assist(char *dst, t_atom_long kind, t_atom_long index, const char *const *ins,
                      const char *const *outs);

void midiparse_init(void);    // midiparse and midiformat
void notefilters_init(void);  // stripnote and sustain
void seq_init(void);
void follow_init(void);

YOL_END_C

#ifdef __cplusplus
#include <string>

// The text "dump" shows for the bytes of an open tool file, read to its end: each byte in decimal
// and a blank, a line break after every eighth byte. Built whole, to be handed over at once.
std::string midiseq_dumptext(t_toolfile *f);
#endif

#endif
