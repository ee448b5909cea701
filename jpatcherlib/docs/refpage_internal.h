// What the reference-page sources share.
#ifndef YOL_JPATCHERLIB_DOCS_REFPAGE_INTERNAL_H
#define YOL_JPATCHERLIB_DOCS_REFPAGE_INTERNAL_H

#include "yol/ext_dictionary.h"

// The kept page dictionary of the class (read on first request), or null; it stays the table's.
t_dictionary *refpage_classinfo_kept(t_symbol *classname);
// A copy of it for the caller to free, or null.
t_dictionary *refpage_classinfo_copy(t_symbol *classname);

#endif
