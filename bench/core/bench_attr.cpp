// Attributes: setting and reading a "long" attribute stored at an offset inside its owner, by name,
// through object_attr_setvalueof / object_attr_getvalueof (a one-atom lent buffer) and through the
// typed helpers object_attr_setlong / object_attr_getlong.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "obj/attr_internal.h"
#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_symbol.h"

namespace {

struct BenchThing {
  t_object ob;
  t_atom_long level;
};

t_object *bench_thing() {
  static t_class *c = [] {
    attr_init();
    t_class *k = class_new("bench_attr_thing", nullptr, nullptr, sizeof(BenchThing), nullptr, 0);
    class_addattr(k, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, offsetof(BenchThing, level)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

void BM_attr_setvalueof_getvalueof(benchmark::State &state) {
  t_object *x = bench_thing();
  t_symbol *name = gensym("level");
  t_atom in, out;
  t_atom_long i = 0;
  for (auto _ : state) {
    atom_setlong(&in, ++i);
    object_attr_setvalueof(x, name, 1, &in);
    t_atom_long n = 1;
    t_atom *p = &out;
    object_attr_getvalueof(x, name, &n, &p);
    benchmark::DoNotOptimize(out);
  }
  object_free(x);
}
BENCHMARK(BM_attr_setvalueof_getvalueof);

void BM_attr_setlong_getlong(benchmark::State &state) {
  t_object *x = bench_thing();
  t_symbol *name = gensym("level");
  t_atom_long i = 0;
  for (auto _ : state) {
    object_attr_setlong(x, name, ++i);
    benchmark::DoNotOptimize(object_attr_getlong(x, name));
  }
  object_free(x);
}
BENCHMARK(BM_attr_setlong_getlong);

}  // namespace
