// The hint window and the reference pages, which the views use when the program has them: each is
// null until the part that defines it is linked in.
#ifndef YOL_JPATCHERLIB_VIEW_DOCS_HOOKS_H
#define YOL_JPATCHERLIB_VIEW_DOCS_HOOKS_H

#include "yol/ext_dictionary.h"
#include "yol/jclue.h"

// The class information of a reference page (the caller frees it), or null.
extern "C" t_dictionary *object_refpage_get_class_info_fromclassname(t_symbol *classname)
    __attribute__((weak));
// A description of an entry without one of its own (kept by the reference pages), or null.
extern "C" t_dictionary *object_refpage_get_fallback_dictionary_item(t_object *x, t_symbol *section,
                                                                     t_symbol *entry) __attribute__((weak));

#endif
