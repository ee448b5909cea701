// Object defaults, consulted whenever a box is made, saved or compared: the look-up of one default
// and the comparison of an object's value with it, after start-up has made the defaults' table
// lock-free (ns per call); making 1,000 boxes of a class with three default-able attributes, and of
// the same class without them (ms).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "defaults_box.h"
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

// The model, the classes, and the start-up's step (the table switched to its read-only mode).
void start() {
  static const bool started = [] {
    yoltest::scratch_config_home();
    internals_init();
    loadbang_init();
    jpatcherlib_init();
    yoltest::defaults_box_class("benchdefaults", "defaultname");
    yoltest::defaults_box_class("benchplain", "default");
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
