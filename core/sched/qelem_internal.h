// Kernel-private side of queue elements, deferred calls, scheduled calls, spawned jobs and system
// queue elements: the records and what the three parts share.
#ifndef YOL_QELEM_INTERNAL_H
#define YOL_QELEM_INTERNAL_H

#include "yol/ext_qelem.h"
#include "yol/ext_sched.h"

YOL_BEGIN_C

// A queue element: a plain kernel memory block (not an object).
struct qelem {
  t_qelem *q_next;    // next element in the queue; meaningful only while queued
  void *q_arg;        // handed to the function
  method q_fn;        // called as q_fn(q_arg)
  t_int16 q_queued;   // 1 while the element is in the queue (read and written atomically)
  t_object *q_owner;  // whose freeing removes the element from the queue, or null
};

// A weak reference to a call's target: every pending record with a target is linked into one table
// by target, and the free path of that target marks the record's target gone, so that nothing ever
// reads the target's memory after it has been freed.
typedef struct _weakref {
  t_object *w_target;     // null once gone (or when there was no target)
  struct _weakref *w_prev;
  struct _weakref *w_next;
  t_uint8 w_linked;       // in the table
  t_uint8 w_gone;         // the target was freed, or was not a live object to begin with
} t_weakref;

// Deferred-call record (kernel memory; freeing it releases its atoms and its element).
struct _defer {
  t_object *d_target;      // first argument of the call; may be null
  t_symbol *d_sel;
  method d_fn;             // may be null: nothing is called
  t_int16 d_argc;
  t_atom *d_argv;          // owned copy; null when d_argc is 0
  void *d_element;         // its t_qelem, or its t_sysqelem (d_sys)
  t_uint8 d_sys;           // queued on the system queue
  t_uint8 d_plain;         // a plain call fn(arg) handed over by posting (d_target is the argument)
  t_weakref d_ref;
};

// Scheduled-call record (kernel memory; freeing it releases its atoms and its clock).
typedef struct _schedule {
  t_object *s_target;
  t_symbol *s_sel;
  method s_fn;
  t_int16 s_argc;
  t_atom *s_argv;
  t_clock *s_clock;  // its argument is the record
  t_uint8 s_defer;   // hand the call to defer when the time comes
  t_uint8 s_gone;    // the target was not a live object when the call was made
} t_schedule;

// Spawned-job record (kernel memory; freeing it releases its atoms, element and clock).
struct _spawn {
  t_object *p_target;
  t_symbol *p_sel;
  method p_fn;         // t_spawn_fn
  method p_freefn;     // t_spawn_freefn, or null
  t_int16 p_argc;
  t_atom *p_argv;
  t_qelem *p_element;  // its argument is the record
  t_int16 p_front;     // 1: queue at the front
  t_int16 p_killed;
  t_int32 p_result;    // last result
  t_clock *p_clock;    // its argument is the record
  t_weakref p_ref;
};

// System queue element (class "sysqelem").
struct _sysqelem {
  t_object s_ob;
  void *s_v1;        // the third and fourth creation arguments, kept for their owners
  void *s_v2;
  method s_fn;       // called as s_fn(s_arg, element)
  void *s_arg;
  t_uint8 s_queued;  // in the system queue
};

// ---- Weak references (defer.cpp) ----------------------------------------------------------------------

void weakref_attach(t_weakref *r, t_object *target);  // a target that is not a live object is gone
void weakref_detach(t_weakref *r);
// 1 when the call may be made: no target, or a target that has not been freed.
t_atom_long weakref_ok(const t_weakref *r);
void weakref_purge(t_object *target);  // marks every reference to target gone (the free path)
t_atom_long weakref_count(void);       // references in the table (for tests)

// ---- What the queue needs of deferred calls (defer.cpp) ------------------------------------------------

// The function of every deferred record's element (argument: the record).
void defer_execute(t_defer *x);

// ---- Start-up and tests -----------------------------------------------------------------------------

// Installs the queue's drain into the main tick and the purge of queue elements and weak
// references into the free path (keeping the hooks already there). Called by defer_init.
void qelem_installhooks(void);
// The number of elements in the low-priority queue (for tests).
t_atom_long qelem_queuelength(void);
// Drops every element of the low-priority queue without running it (for tests).
void qelem_clearqueue(void);
// The number of elements in the system queue; the time of its last drain (for tests).
t_atom_long sysqelem_queuelength(void);
void sysqelem_setlastdrain(double ms);
double sysqelem_getlastdrain(void);

// Runs fn(arg) on the main thread: at once there, otherwise queued at the front (posting's deferral).
void defer_plaincall(void (*fn)(void *), void *arg);

YOL_END_C


#endif
