// File usage records: a plug-in names the files and folders it needs beyond its own file, for
// gathering a patcher and what it uses into a collective. Each call appends one message addressed
// to "#CX" to the caller's list.
#ifndef YOL_EXT_FILEUSAGE_H
#define YOL_EXT_FILEUSAGE_H

#include "yol/ext_binbuf.h"

YOL_BEGIN_C

void fileusage_addfile(void *list, t_atom_long flags, const char *name, short path);
void fileusage_addfilename(void *list, t_atom_long flags, const char *name);
void fileusage_addpathname(void *list, t_atom_long flags, const char *name);
void fileusage_copyfolder(void *list, const char *name, t_atom_long flags);
void fileusage_makefolder(void *list, const char *name);

YOL_END_C

#endif
