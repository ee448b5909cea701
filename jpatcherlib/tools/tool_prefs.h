// What the tool windows' preferences share: a window rectangle as the four float atoms of an "atom"
// preference whose style is "rect" (x, y, width, height), and the dictionary a window keeps in a
// file of the preferences folder (its column widths).
#ifndef YOL_JPATCHERLIB_TOOLS_TOOL_PREFS_H
#define YOL_JPATCHERLIB_TOOLS_TOOL_PREFS_H

#include "toolwindow/toolwindow.h"
#include "yol/ext_atom.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_sysfile.h"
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

// A window's place from a preference (which a preferences file may hold): four numbers (no words)
// making a place (toolwindow_isplace); anything else is refused and the place stays as it was.
inline t_yol_err toolprefs_takeplace(t_rect *r, t_atom_long argc, t_atom *argv) {
  for (t_atom_long k = 0; argv && k < 4 && k < argc; ++k)
    if (atom_gettype(argv + k) != A_LONG && atom_gettype(argv + k) != A_FLOAT) return YOL_ERR_GENERIC;
  t_rect given{};
  if (toolprefs_takerect(&given, argc, argv) != YOL_ERR_NONE || !toolwindow_isplace(given)) return YOL_ERR_GENERIC;
  *r = given;
  return YOL_ERR_NONE;
}

// The dictionary of the preferences folder's file (the caller frees it), or null: when the file is
// missing, and when it is there but no dictionary, which is posted with the reason given.
inline t_dictionary *toolprefs_readdictionary(const char *filename, const char *consequence) {
  t_dictionary *d = nullptr;
  if (preferences_readdictionary(filename, &d) == 0 && d) return d;
  if (d) object_free(d);
  short folder = 0;
  t_filehandle fh = nullptr;
  if (preferences_path("", 0, &folder) == 0 &&
      path_opensysfile(filename, folder, &fh, SYSFILE_READ_PERM) == 0) {
    sysfile_close(fh);
    error("%s: not a dictionary of column widths; %s", filename, consequence);
  }
  return nullptr;
}

#endif
