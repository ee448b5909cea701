// The class catalogue: object class names grouped into named categories for the object list of a
// new object box and for reference pages. Filled by the application message "oblist" (one
// category and class per message); kept in memory only.
//
// Categories are kept sorted by name ignoring letter case; a category is found by its exact name.
// Arrays handed out are kernel memory owned by the caller (free with sysmem_freeptr).
#ifndef YOL_EXT_CLASSCATALOG_H
#define YOL_EXT_CLASSCATALOG_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// Makes the empty catalogue (once).
void finder_init(void);
// The application message "oblist" category class [ignored]: files the class under the category
// (the catalogue and the category are made when missing). Answers 0; -2 for a null symbol.
t_atom_long finder_symaddclass(t_symbol *category, t_symbol *classname, t_symbol *unused);
// The category names in catalogue order (count 0 and the array untouched when there are none).
void finder_getcategories(t_atom_long *count_out, t_symbol ***names_out);
// The class names of the category in order (count 0 and no array when unknown or empty).
void finder_getclasses(t_symbol *category, t_atom_long *count_out, t_symbol ***names_out);
// The names of every category that lists the class. -1 for a null out pointer, -4 without memory,
// else 0.
t_yol_err finder_getcategories_forclassname(t_symbol *classname, t_atom_long *count_out,
                                            t_symbol ***names_out);
// Kept for plug-ins that call it; does nothing.
void finder_addclass(const char *category, ...);
// The application message "findertest": posts the whole catalogue.
void finder_test(void);

YOL_END_C

#endif
