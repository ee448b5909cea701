// The objects the send benchmarks pass values through: a hop passes each int, bang or float on
// through its own outlet, or, with no outlet (the end of a chain, or a receiver of a fan-out), adds
// it up. With the per-send counter the benchmarks report.
#ifndef YOL_BENCH_SEND_OBJECTS_H
#define YOL_BENCH_SEND_OBJECTS_H

#include <benchmark/benchmark.h>

#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"

namespace benchsend {

struct Hop {
  t_object ob;
  t_outlet *out;  // null for the last object of a chain and for a receiver of a fan-out
  t_atom_long sum;
  double f;
  t_atom_long in;  // the inlet a proxy delivered through
  void *proxy;
};

inline void *hop_int(Hop *x, t_atom_long n) {
  if (x->out) outlet_int(x->out, n);
  else x->sum += n;
  return nullptr;
}

inline void *hop_bang(Hop *x) {
  if (x->out)
    outlet_bang(x->out);
  else
    ++x->sum;
  return nullptr;
}

inline void *hop_float(Hop *x, double f) {
  if (x->out)
    outlet_float(x->out, f);
  else
    x->f += f;
  return nullptr;
}

// The right inlet's method ("in1"): passes the value on like the left one.
inline void *hop_in1(Hop *x, t_atom_long n) { return hop_int(x, n); }

inline void *hop_list(Hop *x, t_symbol *, t_atom_long argc, t_atom *) {
  x->sum += argc;
  return nullptr;
}

inline void *hop_set(Hop *x, t_atom_long n, double f) {
  x->sum += n;
  x->f = f;
  return nullptr;
}

inline t_class *hop_class() {
  static t_class *c = [] {
    t_class *k = class_new("benchoutlet", nullptr, nullptr, sizeof(Hop), nullptr, 0);
    // The methods the sends look up by selector (float and list into an int outlet's fan-out, "set"
    // by selector) come first, in this order: the method list is walked.
    class_addmethod(k, yol_method(hop_int), "int", A_LONG, 0);
    class_addmethod(k, yol_method(hop_float), "float", A_FLOAT, 0);
    class_addmethod(k, yol_method(hop_list), "list", A_GIMME, 0);
    class_addmethod(k, yol_method(hop_set), "set", A_LONG, A_FLOAT, 0);
    class_addmethod(k, yol_method(hop_bang), "bang", 0);
    class_addmethod(k, yol_method(hop_in1), "in1", A_LONG, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

inline Hop *new_hop() { return static_cast<Hop *>(object_alloc(hop_class())); }

// A counter of the time per call, for calls_per_iteration calls in each iteration.
inline benchmark::Counter per_call(double calls_per_iteration) {
  return benchmark::Counter(calls_per_iteration,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace benchsend

#endif
