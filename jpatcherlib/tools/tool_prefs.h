// What the tool windows' preferences share: a window rectangle as the four float atoms of an "atom"
// preference whose style is "rect" (x, y, width, height).
#ifndef YOL_JPATCHERLIB_TOOLS_TOOL_PREFS_H
#define YOL_JPATCHERLIB_TOOLS_TOOL_PREFS_H

#include "yol/ext_atom.h"
#include "yol/jgraphics_types.h"

// The getter's answer: four atoms the call allocates when the caller lends none.
inline t_yol_err toolprefs_putrect(const t_rect &r, t_atom_long *argc, t_atom **argv) {
  char alloc = 0;
  if (!argc || !argv || atom_alloc_array(4, argc, argv, &alloc) != YOL_ERR_NONE || *argc < 4)
    return YOL_ERR_GENERIC;
  const double v[4] = {r.x, r.y, r.width, r.height};
  for (int i = 0; i < 4; ++i) atom_setfloat(*argv + i, v[i]);
  return YOL_ERR_NONE;
}

// A getter's one atom: the caller's or one the call allocates; null when none can be had.
inline t_atom *toolprefs_oneatom(t_atom_long *argc, t_atom **argv) {
  char alloc = 0;
  if (!argc || !argv || atom_alloc(argc, argv, &alloc) != YOL_ERR_NONE) return nullptr;
  return *argv;
}

// The setter's: the rectangle from four numbers.
inline t_yol_err toolprefs_takerect(t_rect *r, t_atom_long argc, t_atom *argv) {
  if (argc < 4 || !argv) return YOL_ERR_GENERIC;
  *r = t_rect{atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3)};
  return YOL_ERR_NONE;
}

#endif
