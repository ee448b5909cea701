// Starts what a patcher benchmark needs: once a program the kernel's built-in objects, the load
// queue and the patcher library, then `more` (what the benchmark adds of its own) once for each
// function given, whichever benchmark of the program runs first.
#ifndef YOL_BENCH_PATCHER_START_H
#define YOL_BENCH_PATCHER_START_H

#include <algorithm>
#include <vector>

#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_atom.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_api.h"

inline void bench_start_patchers(void (*more)() = nullptr) {
  static const bool started = [] {
    internals_init();
    loadbang_init();
    jpatcherlib_init();
    return true;
  }();
  (void)started;
  static std::vector<void (*)()> ran;
  if (!more || std::find(ran.begin(), ran.end(), more) != ran.end()) return;
  ran.push_back(more);
  more();
}

// An object box with the text at (x, y), of that size, made as a patcher file's box entry would make
// it; the box.
inline t_object *bench_object_box(t_object *patcher, const char *text, double x, double y, double width,
                                  double height) {
  t_dictionary *inner = dictionary_new();
  dictionary_appendsym(inner, gensym("yolclass"), gensym("newobj"));
  dictionary_appendstring(inner, gensym("text"), text);
  t_atom r[4];
  atom_setfloat(r, x);
  atom_setfloat(r + 1, y);
  atom_setfloat(r + 2, width);
  atom_setfloat(r + 3, height);
  dictionary_appendatoms(inner, gensym("patching_rect"), 4, r);
  t_dictionary *outer = dictionary_new();
  dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(inner));
  t_atom a, rv;
  atom_setobj(&a, outer);
  jpatcher_newobject(patcher, gensym("newobject"), 1, &a, &rv);
  object_free(outer);
  return static_cast<t_object *>(atom_getobj(&rv));
}

// Joins outlet 0 of `from` to inlet 0 of `to`, as a patcher file's cord would.
inline void bench_connect(t_object *patcher, t_object *from, t_object *to) {
  t_atom av[4];
  atom_setobj(av, from);
  atom_setlong(av + 1, 0);
  atom_setobj(av + 2, to);
  atom_setlong(av + 3, 0);
  typedmess(patcher, gensym("connect"), 4, av);
}

#endif
