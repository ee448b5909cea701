// System queue elements: requests for a call on the main thread, drained at most 10 at a time and
// at most once per flush interval (the refresh rate of redraws).
//
// The queue is a list of elements in the order they were set; it never owns them. It is changed
// inside its critical region, and the drain reads its head there too, but makes its calls outside.
#include <atomic>
#include <mutex>

#include "obj/selectorcall.h"
#include "sched/qelem_internal.h"
#include "timing/systimer_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_critical.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

constexpr t_atom_long kDrainMax = 10;

t_class *s_class = nullptr;
t_linklist *s_list = nullptr;
t_critical s_region = nullptr;
std::once_flag s_once;
std::atomic<double> s_interval{1000.0 / 30.0};
double s_lastdrain = 0.0;  // main thread only

void *sysqelem_new(void *arg, method fn, void *v1, void *v2) {
  t_sysqelem *x = static_cast<t_sysqelem *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->s_arg = arg;
  x->s_fn = fn;
  x->s_v1 = v1;
  x->s_v2 = v2;
  x->s_queued = 0;
  return x;
}

void build_class() {
  critical_new(&s_region);
  s_list = linklist_new();
  if (s_list) linklist_flags(s_list, CONTAINER_FLAG_DATA);  // never frees or calls its elements
  t_class *c = class_new("sysqelem", yol_method(&sysqelem_new),
                         yol_method(&sysqelem_unset), sizeof(t_sysqelem), nullptr, A_CANT, 0);
  if (!c) return;
  class_addmethod(c, yol_method(&sysqelem_set), "set", A_CANT, 0);
  class_addmethod(c, yol_method(&sysqelem_unset), "unset", A_CANT, 0);
  class_register(gensym("nobox"), c);
  s_class = c;
}

}  // namespace

YOL_BEGIN_C

void sysqelem_initclass(void) { std::call_once(s_once, build_class); }

void sysqelem_set(t_sysqelem *x) {
  if (!x || !s_list) return;
  critical_enter(s_region);
  if (!x->s_queued) {
    x->s_queued = 1;
    linklist_append(s_list, x);
  }
  critical_exit(s_region);
}

void sysqelem_unset(t_sysqelem *x) {
  if (!x || !s_list) return;
  critical_enter(s_region);
  if (linklist_objptr2index(s_list, x) >= 0) {
    linklist_chuckobject(s_list, x);
    x->s_queued = 0;
  }
  critical_exit(s_region);
}

void sysqelem_dequeue(void) {
  if (!s_list) return;
  const double now = systimer_gettime();
  if (!(now - s_lastdrain > s_interval.load(std::memory_order_relaxed))) return;
  for (t_atom_long i = 0; i < kDrainMax; ++i) {
    critical_enter(s_region);
    t_sysqelem *x = static_cast<t_sysqelem *>(linklist_getindex(s_list, 0));
    method fn = x ? x->s_fn : nullptr;
    void *arg = x ? x->s_arg : nullptr;
    critical_exit(s_region);
    if (!x) break;
    // Still marked queued during the call: a set made by the function itself is ignored. The
    // function may free its element; the unset then finds nothing (it only compares addresses).
    if (fn) selector_call<void (*)(void *, t_sysqelem *)>(fn, arg, x);
    sysqelem_unset(x);
  }
  s_lastdrain = systimer_gettime();
}

void sysqelem_setflushinterval(double ms) { s_interval.store(ms, std::memory_order_relaxed); }
double sysqelem_getflushinterval(void) { return s_interval.load(std::memory_order_relaxed); }

void sysqelem_setrefreshrate(double hz) {
  if (hz != 0.0) sysqelem_setflushinterval(1000.0 / hz);
}

float sysqelem_getrefreshrate(void) {
  const double ms = sysqelem_getflushinterval();
  return ms == 0.0 ? 0.0f : static_cast<float>(1000.0 / ms);
}

t_atom_long sysqelem_queuelength(void) {
  if (!s_list) return 0;
  critical_enter(s_region);
  const t_atom_long n = linklist_getsize(s_list);
  critical_exit(s_region);
  return n;
}

void sysqelem_setlastdrain(double ms) { s_lastdrain = ms; }
double sysqelem_getlastdrain(void) { return s_lastdrain; }

YOL_END_C
