// Documents the program opens from outside: the single-file collective of a standalone
// application and the load-once calls.
//
// A standalone is a copy of the program's bundle renamed after a patch, holding that name with the
// collective suffix in its "Contents" folder: Synth.app/Contents/Synth.ylf. The paths' set-up asks
// single_check whether the program is one; start-up opens the collective (single_open) and, last,
// loads it (single_checkappforfiles).
#ifndef YOL_EXT_DOCUMENTS_H
#define YOL_EXT_DOCUMENTS_H

#include "yol/ext_collective.h"

YOL_BEGIN_C

// The standalone collective's file name: the bundle's name less its application suffix, plus the
// first collective suffix ("Synth.app" gives "Synth.ylf"). name holds YOL_FILENAME_CHARS bytes.
void single_filename(char *name);
// 1 when that file exists in the bundle's "Contents" folder, else 0.
short single_check(void);
// In a standalone, opens the collective (once) and answers it; else null.
t_xpcoll *single_open(void);
// In a standalone whose collective is open, loads it: its start-up text files and its patchers.
void single_checkappforfiles(void);
// Exported for plug-ins; does nothing.
void collective_load(void);

// The class "onecopy" ("box" namespace): an object with no behaviour that a box can name. Start-up
// registers it; a second call does nothing.
void onecopy_init(void);
void *onecopy_new(void);
void onecopy_free(t_object *x);
// Opens the file once: when a top-level window already shows it, that window's patcher, else the
// file loaded as usual; either is sent "vis". Null when nothing came back. Main thread.
void *onecopy_fileload(const char *name, short path);
// The same for a file found by name on the search path among the patcher types.
void *onecopy_stringload(const char *name);

YOL_END_C

#endif
