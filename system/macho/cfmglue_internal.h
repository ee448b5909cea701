// Program-private side of the old-format plug-in support.
#ifndef YOL_CFMGLUE_INTERNAL_H
#define YOL_CFMGLUE_INTERNAL_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// How the installer package is opened with its default application; 0 on success. Tests install
// their own; null restores the default (xdg-open, not waited for).
typedef t_atom_long (*t_machoglue_openfn)(const char *path);
void machoglue_setopenfn(t_machoglue_openfn fn);

YOL_END_C

#endif
