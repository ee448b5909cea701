// The scheduler: its global state and settings, the poll, the MIDI hand-over, stopping and
// restarting, suspending, the takeover record and switches, and the scheduler's start-up.
#include <atomic>
#include <cmath>

#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "obj/console.h"
#include "obj/outlet_internal.h"
#include "sched/abort_internal.h"
#include "sched/sched_internal.h"
#include "sched/systhread_internal.h"
#include "yol/ext_obj.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"

namespace {

// Upper bound on the passes one poll may make. A clock function that sets its own clock again with
// no delay is due at once, so without this bound run_passes would not end. With 20, such a clock
// runs at most 20 times before the poll returns.
constexpr t_atom_long kPollThrottle = 20;
constexpr t_atom_long kQueueThrottle = 10;
// How late, in ms, a clock may run and still see its own logical time as the scheduler time; see
// run_passes.
constexpr double kSlop = 25.0;
constexpr double kStaleMidi = 1000.0;    // older MIDI stamps are replaced by now
constexpr double kCancelRearm = 1000.0;  // Command-period stays ignored this long after a dialog

std::atomic<t_atom_long> s_pollthrottle{kPollThrottle};
std::atomic<t_atom_long> s_queuethrottle{kQueueThrottle};
std::atomic<double> s_slop{kSlop};

std::atomic<t_uint8> s_stopped{0};
std::atomic<t_uint8> s_suspended{0};
std::atomic<t_uint8> s_ignorecmdperiod{0};
std::atomic<t_uint8> s_dialogup{0};
std::atomic<t_uint8> s_inpoll{0};
std::atomic<t_uint8> s_inqueue{0};
std::atomic<t_uint8> s_takeover{0};

t_int32 s_zero = 0;
// Filled from outside: sched_init publishes the address of this variable through the symbol, so it
// stays null until someone stores an outlet in it.
t_object *s_suspend_outlet = nullptr;  // the "##suspend##" slot
t_clock *s_cancel_clock = nullptr;     // clears ignore-Command-period after a dialog

// ---- Timer and MIDI services --------------------------------------------------------------------

std::atomic<double> s_plain_timertime{0.0};
double plain_gettime() { return s_plain_timertime.load(std::memory_order_relaxed); }
void plain_settime(double t) { s_plain_timertime.store(t, std::memory_order_relaxed); }
// The initialisers are positional and must follow the field order of t_sched_timerhooks: gettime,
// settime, start, stop, takeaction. The three nulls are tested before each call.
const t_sched_timerhooks kPlainTimer = {plain_gettime, plain_settime, nullptr, nullptr, nullptr};
t_sched_timerhooks s_timer = kPlainTimer;

t_sched_midihooks s_midi{};
t_atom_long (*s_cmdperiod)(void) = nullptr;

void timer_start() {
  if (s_timer.start) s_timer.start();
}
void timer_stop() {
  if (s_timer.stop) s_timer.stop();
}

// Entry point of the takeover record. Without a takeaction hook it goes straight to
// sched_takepoll, which, unlike sched_poll, does not read the timer: the passes run at whatever
// t_time holds.
void takeover_run() {
  if (s_timer.takeaction) s_timer.takeaction();
  else sched_takepoll();
}

// The free path's purge: the clocks first, then whatever was installed before (the queue elements).
void (*s_prev_purge)(t_object *) = nullptr;
void free_purge(t_object *x) {
  sched_purgeclocks(x);
  if (s_prev_purge) s_prev_purge(x);
}
void region_enter() { critical_enter(CRITICAL_GLOBAL); }
void region_leave() { critical_exit(CRITICAL_GLOBAL); }

// The stack-overflow report, run later on the main thread.
void overflow_report(void *) { stackouch(); }
t_post_deferfn s_deferfn = nullptr;
// With no deferral installed the report is made at once, on the calling thread.
void sched_deferreport() {
  if (s_deferfn) s_deferfn(overflow_report, nullptr);
  else overflow_report(nullptr);
}

void cancel_rearm(void *) { s_ignorecmdperiod.store(0, std::memory_order_relaxed); }

// ---- The poll -----------------------------------------------------------------------------------------

// Clears the in-poll flag and restores the lockout flag however the poll is left.
class PollScope {
 public:
  PollScope() : m_lockout(0) {
    // Not reentrant by count: the flag is a plain 0 or 1, whereas the lockout value found here is
    // kept and put back by the destructor.
    s_inpoll.store(1, std::memory_order_relaxed);
    m_lockout = lockout_set(1);
  }
  ~PollScope() {
    lockout_set(m_lockout);
    s_inpoll.store(0, std::memory_order_relaxed);
  }
  PollScope(const PollScope &) = delete;
  PollScope &operator=(const PollScope &) = delete;

 private:
  short m_lockout;
};

// The passes of one poll. *passes counts them across a restart after an abort, so that a poll that
// is abandoned and started again still runs at most the throttle's number of passes.
void run_passes(t_atom_long throttle, bool usingdriver, t_atom_long *passes) {
  const double now = sched_time();
  while (*passes < throttle) {
    // Each pass starts from the same now, because the clock run in the pass before may have left
    // the time at its own logical time.
    sched_settime_value(now);
    bool took = false;
    if (usingdriver) {
      t_midiportinfo *port = nullptr;
      const t_uint8 *bytes = nullptr;
      double stamp = now;
      t_atom_long n = 0;
      if (sysmidi_rcvpacket(&port, &bytes, &stamp, &n) == 0) {
        took = true;
        // With now at 5000, a stamp of 3900 becomes 5000, while one of exactly 4000 is kept.
        if (now - kStaleMidi > stamp) stamp = now;
        sched_midipacket(port, bytes, stamp, n);
        // sched_midipacket moved the time to the packet's stamp; the clock of this same pass must
        // not inherit it.
        sched_settime_value(now);
      }
    }
    bool last = false;
    critical_enter(g_critical_clock);
    t_clock *c = g_sched_clocks;
    if (c && c->c_due <= now) {
      // A clock that is only a little late sees the time it asked for, so regular clocks do not
      // pick up the poll's jitter. With now 100 and slop 25, a clock due at 90 runs at its logical
      // time; one due at 70 is 30 late and runs at 100. A slop of 0 or less makes them all run at
      // now.
      if (now - c->c_due < s_slop.load(std::memory_order_relaxed)) sched_settime_value(c->c_logical);
      // Popped and marked not set before its function runs, so the function can set the same clock
      // again. The region is left before the call, so that other threads are not kept from the
      // clock list while it runs.
      clocklist_pophead(&g_sched_clocks, &g_sched_clocktail, g_sched_clocklanes);
      critical_exit(g_critical_clock);
      // Counted before the call: if the function aborts, the pass has already been charged and the
      // restarted poll cannot exceed the throttle.
      ++*passes;
      clock_execute(c);
    } else {
      // No clock was due. The poll ends here unless this pass took a packet, since more may be
      // waiting; such passes count too, so a flood of MIDI is bounded by the same throttle.
      last = !took;
      critical_exit(g_critical_clock);
      ++*passes;
    }
    if (last) break;
  }
  sched_settime_value(now);
}

}  // namespace

YOL_BEGIN_C

t_takeover g_sched_takeover = {takeover_run, sched_set_takeover, 0.0, 44.1, 1.0 / 44.1, 44.1,
                               1.0 / 44.1, &s_zero, &g_timer_in_isr, &g_yol_overdrive};

// ---- Settings and flags -------------------------------------------------------------------------------

t_atom_long sched_pollthrottle(void) { return s_pollthrottle.load(std::memory_order_relaxed); }
t_atom_long sched_queuethrottle(void) { return s_queuethrottle.load(std::memory_order_relaxed); }
double sched_slop(void) { return s_slop.load(std::memory_order_relaxed); }
t_atom_long sched_issuspended(void) { return s_suspended.load(std::memory_order_relaxed); }
t_atom_long sched_isstopped(void) { return s_stopped.load(std::memory_order_relaxed); }
t_atom_long sched_takeover_on(void) { return s_takeover.load(std::memory_order_relaxed); }

// Callers keep the answer and hand it back later, as sched_poll does, so that nested uses restore
// the outer state.
t_atom_long sched_setinqueue(t_atom_long on) {
  return s_inqueue.exchange(on ? 1 : 0, std::memory_order_relaxed);
}

// A throttle below 0 would bound nothing (a poll could then run forever): refused.
static void set_throttle(std::atomic<t_atom_long> &throttle, const char *name, t_atom_long value, t_atom_long *old) {
  // The old value is reported in every case, also when the new one is refused. A value of -1 only
  // asks and changes nothing. A poll throttle of 0 is accepted and makes run_passes do no pass at
  // all.
  if (old) *old = throttle.load(std::memory_order_relaxed);
  if (value == -1) return;
  if (value < 0) {
    error("%s: %ld is not a valid throttle", name, static_cast<long>(value));
    return;
  }
  throttle.store(value, std::memory_order_relaxed);
}

void sched_setpollthrottle(t_atom_long value, t_atom_long *old) {
  set_throttle(s_pollthrottle, "sched_setpollthrottle", value, old);
}

void sched_setqueuethrottle(t_atom_long value, t_atom_long *old) {
  set_throttle(s_queuethrottle, "sched_setqueuethrottle", value, old);
}

void sched_setslop(double value, double *old) {
  if (old) *old = s_slop.load(std::memory_order_relaxed);
  // Only exactly -1.0 means "just ask"; other negative values are stored.
  if (value != -1.0) s_slop.store(value, std::memory_order_relaxed);
}

// The flag alone does not tell which thread is polling. With overdrive on, the poll belongs to the
// timer thread, so a caller on another thread gets 0 even while a poll runs.
t_atom_long sched_isinpoll(void) {
  if (!s_inpoll.load(std::memory_order_relaxed)) return 0;
  return (!critical_overdrive() || systhread_istimerthread()) ? 1 : 0;
}

// Counterpart of sched_isinpoll: with overdrive on, only the main thread can be inside the queue.
t_atom_long sched_isinqueue(void) {
  if (!s_inqueue.load(std::memory_order_relaxed)) return 0;
  return (!critical_overdrive() || systhread_ismainthread()) ? 1 : 0;
}

// Sets a flag and does not halt the poll: sched_takepoll keeps running clocks and merely leaves
// out the Command-period test.
void sched_suspend(void) {
  if (g_yol_debug) post("sched_suspend");
  s_suspended.store(1, std::memory_order_relaxed);
}

void sched_resume(void) {
  if (g_yol_debug) post("sched_resume");
  s_suspended.store(0, std::memory_order_relaxed);
}

// Brackets a dialog: nonzero when it opens, 0 when it closes. Opening ignores Command-period at
// once; closing leaves it ignored for another 1000 ms, until cancel_rearm runs. The answer is the
// previous dialog flag, not the ignore flag.
t_atom_long sched_ignorecancel(t_atom_long flag) {
  const t_atom_long previous = s_dialogup.exchange(flag ? 1 : 0, std::memory_order_relaxed);
  if (flag) {
    s_ignorecmdperiod.store(1, std::memory_order_relaxed);
    // If a second dialog opens within the second after the first closed, the pending clock would
    // otherwise end the ignoring while the new dialog is up.
    if (s_cancel_clock) clock_unset(s_cancel_clock);
  } else {
    if (s_cancel_clock) {
      clock_fdelay(s_cancel_clock, kCancelRearm);
    } else {
      // Before sched_init has made the clock there is nothing to delay with, so the flag is
      // cleared immediately.
      s_ignorecmdperiod.store(0, std::memory_order_relaxed);
    }
  }
  return previous;
}

void sched_setcmdperiod(t_atom_long (*fn)(void)) { s_cmdperiod = fn; }
t_uint8 g_sched_disableschedstop = 0;

void sched_reset(void) {
  s_pollthrottle.store(kPollThrottle);
  s_queuethrottle.store(kQueueThrottle);
  s_slop.store(kSlop);
  s_stopped.store(0);
  s_suspended.store(0);
  s_ignorecmdperiod.store(0);
  s_dialogup.store(0);
  s_inpoll.store(0);
  s_inqueue.store(0);
  s_takeover.store(0);
  // Taken out properly before the list is dropped; a dropped clock would keep the state of a
  // listed one.
  if (s_cancel_clock) clock_unset(s_cancel_clock);
  critical_enter(g_critical_clock);
  clocklist_drop(&g_sched_clocks, &g_sched_clocktail, g_sched_clocklanes);
  critical_exit(g_critical_clock);
  sched_settime_value(0.0);
}

// ---- Timer and MIDI services --------------------------------------------------------------------

void sched_settimerhooks(const t_sched_timerhooks *hooks) {
  s_timer = hooks ? *hooks : kPlainTimer;
  // A partial set of hooks is allowed: time calls left null fall back to the plain time, so
  // sched_timertime and sched_settimertime can call through without testing.
  if (!s_timer.gettime) s_timer.gettime = plain_gettime;
  if (!s_timer.settime) s_timer.settime = plain_settime;
}

void sched_gettimerhooks(t_sched_timerhooks *hooks) {
  if (hooks) *hooks = s_timer;
}

double sched_timertime(void) { return s_timer.gettime(); }
void sched_settimertime(double time) { s_timer.settime(time); }

// Null gives a record with all hooks null, and the users of s_midi here test each hook before
// calling it.
void sched_setmidihooks(const t_sched_midihooks *hooks) { s_midi = hooks ? *hooks : t_sched_midihooks{}; }

void sched_getmidihooks(t_sched_midihooks *hooks) {
  if (hooks) *hooks = s_midi;
}

// ---- The poll -----------------------------------------------------------------------------------------

void sched_poll(void) {
  // A poll may start while the low-priority queue is running. The in-queue flag is lowered so that
  // clock functions are not taken for queue functions, and Restore puts it back on any exit.
  const t_atom_long inqueue = sched_setinqueue(0);
  struct Restore {
    t_atom_long v;
    ~Restore() { sched_setinqueue(v); }
  } restore{inqueue};
  sched_settime_value(sched_timertime());
  evnum_incr();
  sched_takepoll();
}

void sched_takepoll(void) {
  const t_atom_long throttle = s_pollthrottle.load(std::memory_order_relaxed);
  // Tested before anything else, so a stopped scheduler neither reads MIDI nor looks for
  // Command-period.
  if (s_stopped.load(std::memory_order_relaxed)) return;
  // The hook comes last in the condition, so the keys are not looked at while the test is switched
  // off by any of the flags.
  if (!s_suspended.load(std::memory_order_relaxed) && !s_ignorecmdperiod.load(std::memory_order_relaxed) &&
      !g_sched_disableschedstop && s_cmdperiod && s_cmdperiod()) {
    ouchstring("Choose Resume to restart the scheduler.");
    sched_stop();
    return;
  }
  if (critical_overdrive()) systhread_timerstacksetup();

  PollScope scope;
  // Asked once per poll; all its passes, also after an abort, use this answer.
  const bool usingdriver = s_midi.usingdriver && s_midi.usingdriver();
  t_atom_long passes = 0;
  // An overflow inside a clock function lands here (on threads whose abort point this is) and
  // the passes go on from the current time.
  while (yol::sysexception_try(1, [&] { run_passes(throttle, usingdriver, &passes); }) != 0) {
    // An abort may have cleared the lockout, as sched_abort does, and the remaining passes need it
    // on. The value from before the poll is still held by scope.
    lockout_set(1);
  }
}

void sched_settime(void) {
  evnum_incr();
  // With overdrive on the time is left alone: a clock function may be running on the timer thread,
  // and its logical time would be overwritten.
  if (!critical_overdrive()) sched_settime_value(sched_timertime());
}

// The pending clocks are discarded, not paused: sched_restart only clears the flag, so clocks must
// be set again by their users to run.
void sched_stop(void) {
  const short lockout = lockout_set(1);
  s_stopped.store(1, std::memory_order_relaxed);
  critical_enter(g_critical_clock);
  // The clocks keep state 0 and belong to no list.
  clocklist_drop(&g_sched_clocks, &g_sched_clocktail, g_sched_clocklanes);
  critical_exit(g_critical_clock);
  lockout_set(lockout);
}

void sched_restart(void) { s_stopped.store(0, std::memory_order_relaxed); }

// ---- MIDI hand-over -----------------------------------------------------------------------------------

void sched_midipacket(void *portp, const t_uint8 *b, double time, t_atom_long n) {
  t_midiportinfo *p = static_cast<t_midiportinfo *>(portp);
  if (!p || !b || n <= 0) return;
  p->p_length = n;
  p->p_bytes = b;
  evnum_incr();
  sched_settime_value(time);
  const t_uint8 s = b[0];
  // Real-time bytes (248 to 255) may arrive in the middle of other messages, so this returns
  // before the port's running status or sysex state is touched.
  if (s > 247) {
    if (s_midi.iterate) s_midi.iterate(MIDICLASS_RTIN, p, b, 1);
    return;
  }
  if (s_midi.iterate) s_midi.iterate(MIDICLASS_MIDIIN, p, b, n & 0xFFFF);
  const bool hassysex = s_midi.haslisteners && s_midi.haslisteners(MIDICLASS_SYSEXIN);
  const t_uint8 *d = b;
  // A first byte below 128 is running status: kind and channel stay as the last status left them,
  // and the data starts at b itself.
  if (s & 0x80) {
    p->p_status = s;
    p->p_kind = (s >> 4) & 7;
    p->p_channel = s & 15;
    // Sysex start (240) or end (247). For listeners the status byte is part of the data, so d
    // stays on it; with no listeners it is skipped and the port does not enter sysex. Both give
    // kind 7, which the switch below ignores.
    if (s == 240 || s == 247) {
      if (hassysex) {
        p->p_insysex = 1;
        d = b;
      } else {
        d = b + 1;
      }
    } else {
      d = b + 1;
    }
  }
  // The data bytes of this packet: never more than it holds.
  const t_atom_long avail = n - static_cast<t_atom_long>(d - b);
  // A data byte missing from a short packet reads as 0 instead of reaching past the end.
  auto at = [&](t_atom_long i) -> t_atom_long { return i < avail ? d[i] : 0; };
  const t_atom_long c = p->p_channel + p->p_offset + 1;  // the port's offset as it is now
  if (avail > 0) {
    switch (p->p_kind) {
      case 0:
        // Note-off is delivered as a note with velocity 0; its release velocity is not passed on.
        if (s_midi.iterate2) s_midi.iterate2(MIDICLASS_NOTEIN, p, at(0), 0, c);
        break;
      case 1:
        if (s_midi.iterate2) s_midi.iterate2(MIDICLASS_NOTEIN, p, at(0), at(1), c);
        break;
      case 2:
        if (s_midi.iterate2) s_midi.iterate2(MIDICLASS_POLYIN, p, at(0), at(1), c);
        break;
      case 3:
        if (s_midi.iterate2) s_midi.iterate2(MIDICLASS_CTLIN, p, at(0), at(1), c);
        break;
      case 4:
        if (s_midi.iterate1) s_midi.iterate1(MIDICLASS_PGMIN, p, at(0), c);
        break;
      case 5:
        if (s_midi.iterate1) s_midi.iterate1(MIDICLASS_TOUCHIN, p, at(0), c);
        break;
      case 6:
        // Only the second data byte, the upper 7 bits of the bend, is delivered.
        if (s_midi.iterate1) s_midi.iterate1(MIDICLASS_BENDIN, p, at(1), c);
        break;
      default: break;
    }
  }
  if (p->p_insysex && avail > 0) {
    if (hassysex && s_midi.iterate) s_midi.iterate(MIDICLASS_SYSEXIN, p, d, avail);
    // The port stays in sysex over several packets until a 247 is seen. The scan runs even when
    // the listeners have gone in the meantime, so that the state still ends.
    for (t_atom_long i = 0; i < avail; ++i) {
      if (d[i] == 247) {
        p->p_insysex = 0;
        break;
      }
    }
  }
}

// ---- Takeover and overdrive ---------------------------------------------------------------------------

void sched_set_takeover(t_atom_long on) {
  const short lockout = lockout_set(1);
  const bool active = s_takeover.load(std::memory_order_relaxed) != 0;
  if (on && !active) {
    // Takeover means the engine's thread drives the scheduler, so under overdrive the timer is
    // stopped before the flag goes up. Asking for the state already in force changes nothing.
    if (critical_overdrive()) timer_stop();
    s_takeover.store(1, std::memory_order_relaxed);
  } else if (!on && active) {
    // Read before the timer starts, since a poll from it would replace the scheduler time. The
    // timer then goes on from where the engine left off.
    const double t = sched_time();
    if (critical_overdrive()) timer_start();
    sched_settimertime(t);
    s_takeover.store(0, std::memory_order_relaxed);
  }
  lockout_set(lockout);
}

// Keeps the timer in step when overdrive changes during a takeover: stopped when it goes on,
// started at the scheduler's time when it goes off. Outside a takeover it does nothing.
void sched_preempt(t_atom_long oldvalue, t_atom_long newvalue) {
  if (!s_takeover.load(std::memory_order_relaxed)) return;
  if (!oldvalue && newvalue) {
    timer_stop();
  } else if (oldvalue && !newvalue) {
    timer_start();
    sched_settimertime(sched_time());
  }
}

// ---- Suspend notification, abort, dumps -----------------------------------------------------------------

void sched_notifysuspend(void) {
  if (s_suspend_outlet) outlet_int(reinterpret_cast<t_outlet *>(s_suspend_outlet), 0);
}

void sched_notifyresume(void) {
  if (s_suspend_outlet) outlet_int(reinterpret_cast<t_outlet *>(s_suspend_outlet), 1);
}

void sched_printclocks(void) {
  post("time %.4f", sched_time());
  // Held for the whole walk, so that no clock is linked or unlinked under the loop.
  critical_enter(g_critical_clock);
  t_atom_long i = 1;
  for (t_clock *c = g_sched_clocks; c; c = c->c_next, ++i)
    post("%3ld: t %8.2f %8.2f %5ld", static_cast<long>(i), c->c_due, c->c_logical, 0L);
  critical_exit(g_critical_clock);
}

// ---- Hooks into the rest of the kernel ------------------------------------------------------------------

void sched_abort(struct _sysexception *) {
  // The abort may leave code that had the lockout on without reaching the line that turns it off.
  lockout_set(0);
  sched_deferreport();
}

void sched_setdefer(t_post_deferfn fn) { s_deferfn = fn; }

void sched_installhooks(void) {
  static std::atomic<bool> done{false};
  // A second installation would save free_purge as its own predecessor, and the purge would then
  // call itself without end.
  if (done.exchange(true)) return;
  t_freeobject_hooks fh;
  freeobject_gethooks(&fh);
  s_prev_purge = fh.purge;
  fh.purge = free_purge;
  // Installed only as a pair and only when neither is set, so that enter and leave always match.
  if (!fh.region_enter && !fh.region_leave) {
    fh.region_enter = region_enter;
    fh.region_leave = region_leave;
  }
  freeobject_sethooks(&fh);
  outlet_setaborthandler(sched_abort);
  post_setschedstop(sched_stop);
  post_setignorecancel(sched_ignorecancel);
}

// ---- Start-up and shutdown ------------------------------------------------------------------------------

void sched_init(void) {
  // The slot's address is stored, not an object; whoever fills it must cast it back to a pointer
  // to an outlet pointer.
  gensym("##suspend##")->s_thing = reinterpret_cast<t_object *>(&s_suspend_outlet);
  gensym("##_initialenable_##")->s_thing = reinterpret_cast<t_object *>(static_cast<t_ptr_int>(1));
  gensym("sched_start")->s_thing = reinterpret_cast<t_object *>(reinterpret_cast<void *>(&sched_start));
  g_sched_takeover.t_run = takeover_run;
  g_sched_takeover.t_switch = sched_set_takeover;
  g_sched_takeover.t_time = 0.0;
  g_sched_takeover.t_samplesperms = 44.1;
  g_sched_takeover.t_mspersample = 1.0 / 44.1;
  g_sched_takeover.t_samplesperms2 = 44.1;
  g_sched_takeover.t_mspersample2 = 1.0 / 44.1;
  g_sched_takeover.t_zero = &s_zero;
  g_sched_takeover.t_timerlevel = &g_timer_in_isr;
  g_sched_takeover.t_overdrive = &g_yol_overdrive;
  gensym("__takeover")->s_thing = reinterpret_cast<t_object *>(&g_sched_takeover);
  // Made once, so that a repeated start-up does not leave a second clock behind.
  if (!s_cancel_clock) {
    // A clock of the global scheduler, whatever scheduler is current.
    t_scheduler *prev = scheduler_set(nullptr);
    s_cancel_clock = clock_new(nullptr, yol_method(cancel_rearm));
    scheduler_set(prev);
  }
  sched_installhooks();
  sysqelem_initclass();
}

void sched_start(void) { timer_start(); }

void sched_midiinit(t_atom_long flag) {
  if (!flag) return;
  // The start-up status line ("Initializing MIDI") is shown nowhere.
  if (s_midi.init) s_midi.init();
}

void sched_close(void) {
  // Stops the timer first, so that it does not start new polls while the MIDI system shuts down.
  timer_stop();
  if (s_midi.stop) s_midi.stop();
}

YOL_END_C
