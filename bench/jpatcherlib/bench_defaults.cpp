// Object defaults, consulted whenever a box is made, saved or compared: the look-up of one default
// and the comparison of an object's value with it, after start-up has made the defaults' table
// lock-free (ns per call); making 1,000 boxes of a class with three default-able attributes, and of
// the same class without them (ms).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>

#include "scratch_config.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_defaults.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "yol/jpatcher_api.h"

namespace {

struct BenchBox {
  t_jbox b;
  t_atom_long tintcount;
  t_atom tint[4];
  t_atom_long level;
  t_atom_long size;
};

template <t_class **Class>
void *benchbox_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<BenchBox *>(object_alloc(*Class));
  if (!x || jbox_new(&x->b, 0, argc, argv) != 0) {
    if (x) object_free(x);
    return nullptr;
  }
  x->b.b_firstin = reinterpret_cast<t_object *>(x);
  attr_dictionary_process(x, reinterpret_cast<t_dictionary *>(atom_getobj(argv)));
  jbox_ready(&x->b);
  return x;
}
void benchbox_free(BenchBox *x) { jbox_free(&x->b); }

t_class *s_with = nullptr;
t_class *s_without = nullptr;

// The class; its three attributes carry "defaultname" (default-able) or "default" (the class's
// own default only).
template <t_class **Class>
void make_class(const char *name, const char *word) {
  t_class *c = class_new(name, yol_method(benchbox_new<Class>), yol_method(benchbox_free), sizeof(BenchBox),
                         nullptr, A_GIMME, 0);
  *Class = c;
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, 0);
  class_addattr(c, attr_offset_array_new("tint", gensym("atom"), 4, 0, nullptr, nullptr,
                                         offsetof(BenchBox, tintcount), offsetof(BenchBox, tint)));
  class_attr_addattr_parse(c, "tint", word, gensym("atom"), 0, "0.2 0.3 0.4 1.");
  class_addattr(c, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, offsetof(BenchBox, level)));
  class_attr_addattr_parse(c, "level", word, gensym("long"), 0, "3");
  class_addattr(c, attr_offset_new("size", gensym("long"), 0, nullptr, nullptr, offsetof(BenchBox, size)));
  class_attr_addattr_parse(c, "size", word, gensym("long"), 0, "10");
  class_register(gensym("box"), c);
}

// The model, the classes, and the start-up's step (the table switched to its read-only mode).
void start() {
  static const bool started = [] {
    yoltest::scratch_config_home();
    internals_init();
    loadbang_init();
    jpatcherlib_init();
    make_class<&s_with>("benchdefaults", "defaultname");
    make_class<&s_without>("benchplain", "default");
    defaults_startup();
    return true;
  }();
  (void)started;
}

void BM_DefaultsGetatom(benchmark::State &state) {
  start();
  t_symbol *cls = gensym("jpatcher"), *attr = gensym("bgcolor");
  t_atom a;
  for (auto _ : state) benchmark::DoNotOptimize(defaults_getatom(cls, attr, &a));
}
BENCHMARK(BM_DefaultsGetatom);

void BM_DefaultsComparevalue(benchmark::State &state) {
  start();
  auto *p = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  t_symbol *attr = gensym("bgcolor");
  for (auto _ : state) benchmark::DoNotOptimize(defaults_comparevalue(p, attr));
  object_free(p);
}
BENCHMARK(BM_DefaultsComparevalue);

void make_boxes(benchmark::State &state, const char *cls) {
  start();
  for (auto _ : state) {
    state.PauseTiming();
    auto *p = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) {
      t_dictionary *inner = dictionary_new();
      dictionary_appendsym(inner, gensym("yolclass"), gensym(cls));
      t_atom r[4];
      atom_setfloat(r, 20 + (i % 40) * 50);
      atom_setfloat(r + 1, 20 + (i / 40) * 40);
      atom_setfloat(r + 2, 40);
      atom_setfloat(r + 3, 20);
      dictionary_appendatoms(inner, gensym("patching_rect"), 4, r);
      t_dictionary *outer = dictionary_new();
      dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(inner));
      t_atom a, rv;
      atom_setobj(&a, outer);
      jpatcher_newobject(p, gensym("newobject"), 1, &a, &rv);
      object_free(outer);
    }
    state.PauseTiming();
    object_free(p);
    state.ResumeTiming();
  }
}

void BM_Make1000BoxesWithThreeDefaults(benchmark::State &state) { make_boxes(state, "benchdefaults"); }
BENCHMARK(BM_Make1000BoxesWithThreeDefaults)->Unit(benchmark::kMillisecond);

void BM_Make1000BoxesWithClassDefaultsOnly(benchmark::State &state) { make_boxes(state, "benchplain"); }
BENCHMARK(BM_Make1000BoxesWithClassDefaultsOnly)->Unit(benchmark::kMillisecond);

}  // namespace
