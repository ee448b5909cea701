// Watchpoints (class "wiretap", "nobox"): one patch cord's observer. With its watch bit set it
// records every message its cord's connection carries (the last message, a count and a ring of
// recent atoms, class "history"); with its break bit set the message debugger stops before such a
// message is delivered, while message tracing is on. Watchpoints are numbered 1 to 1000.
//
// A cord makes its watchpoint when it is sent "addwiretap" (id, flags) or read from a patcher entry
// that holds "watchpoint_id" and "watchpoint_flags"; "removewiretap" removes it, "disablewiretap"
// sets its flags to 0.
//
//   object_method(cord, gensym("addwiretap"), (void *)0, (void *)WIRETAP_WATCH);  // lowest free id
//   t_wiretap *w = (t_wiretap *)jpatchline_get_wiretap(cord);
//   ...                                         // messages through the cord are recorded
//   wiretap_setflags(w, WIRETAP_WATCH | WIRETAP_BREAK);
//
// Everything runs on the main thread except "monitor", which runs on the thread that sends through
// the cord; the recorded message and the history are read and written under the watchpoint's lock.
#ifndef YOL_JWIRETAP_H
#define YOL_JWIRETAP_H

#include "yol/ext_mess.h"
#include "yol/ext_outlet.h"

YOL_BEGIN_C

enum {
  WIRETAP_WATCH = 1,           // record each message
  WIRETAP_BREAK = 2,           // the debugger stops before delivery while tracing
  WIRETAP_MAXID = 1000,        // ids run from 1 to this
  HISTORY_DEFAULTSIZE = 2048,  // atoms of a history made with a capacity of 0 or less
  HISTORY_RECENTMAX = 16       // atoms the recent text shows at most
};

// A ring of the newest atoms: once full, each new atom overwrites the oldest (at start).
typedef struct _history {
  t_object h_ob;
  t_int32 h_capacity;  // atoms the ring holds
  t_int32 h_start;     // index of the oldest atom once the ring has wrapped, else 0
  t_int32 h_count;     // atoms held, at most the capacity
  t_atom *h_atoms;     // capacity atoms
} t_history;

typedef struct _wiretap {
  t_object w_ob;
  t_symbol *w_senderclass;  // class name of the cord's source object, or the empty symbol
  t_object *w_patcher;      // the cord's patcher
  t_object *w_source;       // object of the cord's source box
  t_object *w_destination;  // object of the cord's destination box
  t_object *w_cord;         // the patch cord (t_jpatchline)
  t_outlet *w_outlet;       // the source outlet
  t_int32 w_id;             // 1 to 1000; 0 when no id was free
  t_int32 w_lastcount;      // atoms of the last recorded message
  t_atom *w_last;           // the last recorded message (owned), or null
  t_object *w_receiver;     // what the connection delivers to: the object or its inlet
  t_int32 w_count;          // messages recorded since creation or the last reset
  t_history *w_history;     // owned
  t_int32 w_historyon;      // 0: messages are counted and kept as the last one only
  t_int32 w_flags;          // WIRETAP_WATCH | WIRETAP_BREAK
  t_int32 w_lock;           // held while the last message or the history is read or written
} t_wiretap;

// ---- Module --------------------------------------------------------------------------------------

// Registers "wiretap" and "history" (once; the library's start-up) with an empty list and id table.
// The list's window ("tapviewer", "tapcontroller") is the user-interface library's.
void wiretap_initclass(void);
// Makes a watchpoint on the connection from the outlet to the receiver and attaches it there as the
// monitor "monitor" with the flags. The requested id is taken when it is free, else the lowest free
// id (0 when all are taken). A shown Watchpoints list gains its row.
t_wiretap *wiretap_new(t_outlet *outlet, t_object *source, t_object *destination, t_object *receiver,
                       t_object *patcher, t_object *cord, t_atom_long id, t_atom_long flags);
// Takes the monitor off the connection (the flag bits the watchpoint holds are cleared). The cord
// does this before it frees the watchpoint.
void wiretap_remove(t_wiretap *x);
// Frees a cord's watchpoint object taken off its connection (wiretap_remove, or the connection
// removed), which the cord does with its own: a watchpoint of this class forgets what it watched at
// once; the object (of whatever class the cord holds) is freed at once unless a send of another
// thread is inside a monitor's notice, then at the main tick.
void wiretap_dispose(t_object *x);
// Attaches the watchpoint again with the new flags (which replace the connection's flag word),
// stores them and tells the cord it changed. Flags keep only WIRETAP_WATCH and WIRETAP_BREAK, here
// and in wiretap_new.
void wiretap_setflags(t_wiretap *x, t_atom_long flags);
// The watchpoints that exist, in ascending id.
t_atom_long wiretap_count(void);
t_wiretap *wiretap_getindex(t_atom_long index);  // null past the end
// Tells every watchpoint's cord it changed (badges repaint) and redraws the Watchpoints list.
void wiretap_redraw(void);
// No effect (the application's "removeallwiretaps").
void wiretap_removeall(void);
// Clears the count (under the lock, as recording writes it).
void wiretap_resetcount(t_wiretap *x);
// The last message's text (atom text form) into the buffer, cut to fit; "" before the first.
void wiretap_lastmessagetext(t_wiretap *x, char *buffer, t_atom_long size);

// What the user-interface library adds: a row for a new watchpoint in the shown list, and a redraw
// of the whole list. Null members: nothing.
typedef struct _wiretap_uihooks {
  void (*addrow)(t_wiretap *x);
  void (*redrawlist)(void);
} t_wiretap_uihooks;
void wiretap_setuihooks(const t_wiretap_uihooks *hooks);  // copied; null: none

// ---- History -------------------------------------------------------------------------------------

t_history *history_new(t_atom_long capacity);  // capacity <= 0: HISTORY_DEFAULTSIZE
void history_appendatom(t_history *x, const t_atom *a);
// Atom i (0 the oldest) into *a: 0, or -1 (nothing written) outside 0..count-1.
t_atom_long history_getatom(t_history *x, t_atom_long i, t_atom *a);
void history_clear(t_history *x);
// The n atoms before the newest, newest first (n 0: 3; at most 16), as text into the buffer; "" with
// fewer than 2 atoms held.
void history_textrecent(t_history *x, t_atom_long n, t_atom_long size, char *buffer);
// All atoms, oldest to newest, as one new text (sysmem_freeptr); *length with its terminating zero.
// Null (and *length 0) when the history is empty.
char *history_totext_count(t_history *x, t_atom_long *length);
char *history_totext(t_history *x);
// The watchpoint's history under its lock, for readers on the main thread.
char *wiretap_historytext(t_wiretap *x, t_atom_long *length);
void wiretap_historyrecent(t_wiretap *x, t_atom_long n, t_atom_long size, char *buffer);
t_atom_long wiretap_historycount(t_wiretap *x);
void wiretap_historyclear(t_wiretap *x);

YOL_END_C

#endif
