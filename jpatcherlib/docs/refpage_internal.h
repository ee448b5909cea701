// What the reference-page sources share.
#ifndef YOL_JPATCHERLIB_DOCS_REFPAGE_INTERNAL_H
#define YOL_JPATCHERLIB_DOCS_REFPAGE_INTERNAL_H

#include <cstddef>

#include "yol/ext_dictionary.h"

// The kept page dictionary of the class (read on first request), or null; it stays the table's.
t_dictionary *refpage_classinfo_kept(t_symbol *classname);
// A copy of it for the caller to free, or null.
t_dictionary *refpage_classinfo_copy(t_symbol *classname);

// Whether the page name can be a file name in a folder (no path separators).
bool refpage_is_filename(t_symbol *page);

// Whether the symbol is one of the set.
template <size_t N>
bool among(t_symbol *s, t_symbol *const (&set)[N]) {
  for (t_symbol *t : set)
    if (s == t) return true;
  return false;
}

#endif
