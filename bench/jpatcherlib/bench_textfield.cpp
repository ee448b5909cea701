// The text field of a box: setting a 40-character text (two texts in turn, so that each call
// changes the text and tells the patcher and the box), and measuring that field at a width of 200
// ("getlayoutinfo", as the box's sizing asks), also a 2,000-character text without word wrap.
// Nanoseconds per call.
#include <benchmark/benchmark.h>

#include <string>

#include "../patcher_start.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/jbox.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_build.h"
#include "yol/jtextfield.h"

namespace {

const char *const kTexts[2] = {"The quick brown fox jumps over lazy dogs", "the quick brown fox jumps over lazy dogs"};

// A patcher with one comment box; both stay for the program's run.
t_textfield *field() {
  static t_textfield *tf = [] {
    bench_start_patchers();
    t_dictionary *pd = dictionary_new();
    t_atom a;
    atom_setobj(&a, pd);
    auto *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    object_free(pd);
    t_dictionary *d = dictionary_sprintf("@yolclass comment @patching_rect 10 10 200 20");
    t_dictionary *wrap = dictionary_new();
    dictionary_appenddictionary(wrap, gensym("box"), reinterpret_cast<t_object *>(d));
    t_atom rv;
    atom_setobj(&a, wrap);
    atom_setobj(&rv, nullptr);
    jpatcher_newobject(patcher, gensym("newobject"), 1, &a, &rv);
    object_free(wrap);
    auto *box = static_cast<t_jbox *>(atom_getobj(&rv));
    textfield_settext(box->b_textfield, kTexts[0]);
    return box->b_textfield;
  }();
  return tf;
}

// "getlayoutinfo" at a width of 200, once per iteration.
void measure(benchmark::State &state, t_textfield *tf) {
  for (auto _ : state) {
    double w = 200., h = 20., mw = 0., mh = 0.;
    t_atom_long lines = 0;
    textfield_getlayoutinfo(tf, 1, &w, &h, &lines, &mw, &mh);
    benchmark::DoNotOptimize(w);
    benchmark::DoNotOptimize(lines);
  }
}

void BM_textfield_settext_40(benchmark::State &state) {
  t_textfield *tf = field();
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(textfield_settext(tf, kTexts[++i & 1]));
}
BENCHMARK(BM_textfield_settext_40);

void BM_textfield_getlayoutinfo_40(benchmark::State &state) {
  t_textfield *tf = field();
  textfield_settext(tf, kTexts[0]);
  measure(state, tf);
}
BENCHMARK(BM_textfield_getlayoutinfo_40);

// Without word wrap a line is measured once, however many words it has.
void BM_textfield_getlayoutinfo_2000_nowrap(benchmark::State &state) {
  t_textfield *tf = field();
  std::string text;
  while (text.size() < 2000) text += "word ";
  textfield_settext(tf, text.c_str());
  object_attr_setlong(tf, gensym("wordwrap"), 0);
  measure(state, tf);
  object_attr_setlong(tf, gensym("wordwrap"), 1);
  textfield_settext(tf, kTexts[0]);
}
BENCHMARK(BM_textfield_getlayoutinfo_2000_nowrap);

}  // namespace
