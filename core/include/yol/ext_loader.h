// Loading files by type and loading plug-in bundles.
//
// The loader turns a file (a name and a path id) into a loaded patcher, or into the effect its type
// calls for: 'JSON' patchers are parsed and built as a "jpatcher", 'TEXT' and 'yolb' message lists
// are evaluated, collectives are opened, plug-in files are loaded. Every outermost load is bracketed
// so that the patchers built during it get "loadbang" (then "clean") only once it has finished.
//
//   short err;
//   t_object *p = (t_object *)fileload_extended("synth.yolpat", path, 0, 0, NULL, &err);
//   if (!p) ...  // err is nonzero
//
// Everything here runs on the main thread.
#ifndef YOL_EXT_LOADER_H
#define YOL_EXT_LOADER_H

#include "yol/ext_atom.h"
#include "yol/ext_filetype.h"
#include "yol/ext_prefix.h"

YOL_BEGIN_C

// Room for a loaded patcher's argument vector: "#0" and nine arguments.
enum { LOADER_ARGVECTOR_ATOMS = 10 };

// ---- Loading files (exported) --------------------------------------------------------------------

// fileload_unique(name, path, 0, 0).
void *fileload(const char *name, short path);
// Loads the file (type 0: taken from the file) with the ten placeholder arguments "#0" .. "#9".
// The patcher, or null. *err_out (when not null) is 0 when an object resulted, else -1.
void *fileload_extended(const char *name, short path, t_fourcc type, short argc, t_atom *argv,
                        short *err_out);
// Loads a patcher file with the padded argument vector (a new "#0" value and argc atoms).
void *intload(const char *name, short path, t_symbol *s, short argc, t_atom *argv, short couldedit);
// Looks the name up among patchers and collectives and loads it. *err_out 0 or -1.
void *nameload(const char *name, short argc, t_atom *argv, short front, short *err_out);
// The same; with unique set a window already showing the file answers instead.
void *nameload_unique(const char *name, short argc, t_atom *argv, short front, short unique, short *err_out);
// Looks the name up among patchers, loads it and makes it visible.
void *stringload(const char *name);
// The folder and type that the next object-box load of an unknown class uses instead of searching.
void loader_setpath(t_fourcc type, short path);
// Builds a patcher from JSON text in memory (len bytes); the patcher or null.
void *lowload_jpatcher_frombuffer(const char *text, t_atom_long len);

// The padded argument vector: vector_out[0] a long holding the next "#0" value (from 1000), then
// the first min(argc, 9) atoms, then longs 0; *count_out is 10.
void argpad(short argc, t_atom *argv, short *count_out, t_atom *vector_out);
// The placeholder vector: the ten symbols "#0" .. "#9".
void crosshatch(t_atom *vector_out);

// Holds back loadbang delivery; resuming delivers what was queued, unless a load is in progress.
void loadbang_suspend(void);
void loadbang_resume(void);

// ---- Loading files (program) ---------------------------------------------------------------------

void *fileload_type(const char *name, short path, t_fourcc type);
void *fileload_unique(const char *name, short path, t_fourcc type, short unique);
void *intload_type(const char *name, short path, t_fourcc type, t_symbol *classname, short argc, t_atom *argv,
                   short couldedit);
// The core: loads by type; null for a type that is no patcher type.
void *lowload_type(const char *name, short path, t_fourcc type, short argc, t_atom *argv, short couldedit);
void *primload(const char *name, short path);
void *primload_type(const char *name, short path, t_fourcc type);
// Loads a start-up file and brings it to the front: 1 when an object resulted.
t_atom_long startupfile(const char *name, short path, t_fourcc type);
void *stringload_unique(const char *name, short unique);
// A file handed to the application (dropped, opened by the system): 1 when its type is handled.
t_atom_long dropload(const char *name, short path);
// The Open command: the dialog's cancel code, or the answer of recording the file as recent.
t_atom_long menuload(void);
// The object maker's catch-all: an object of the class name from a loaded class, a plug-in file or
// a patcher file; null (and "%s: No such object" on behalf of the box being made) when none.
void *newload(t_symbol *name, t_atom_long argc, t_atom *argv);
// The previous flag; nonzero: text patchers are read with the lexer's current rules.
t_atom_long loader_setdisablesetoldreadatom(t_atom_long flag);
void loader_startrecursecheck(void);
// The patcher shown by a top-level window of that file, or null.
t_object *loader_findtoplevelwindow(const char *name, short path);

// The patcher new objects are currently placed into (set by a patcher while it is built).
t_object *loader_getcurrentpatcher(void);
void loader_setcurrentpatcher(t_object *patcher);

// Nonzero while an outermost load is in progress; the number of JSON patcher loads in progress.
extern t_uint8 g_loader_inlowload;
extern t_int32 g_jpatcher_loaddepth;
// The next "#0" value.
extern t_int32 g_yol_dollzerocount;
// Cleared at the start of every load.
extern t_int32 g_yol_hidethisobject;

// ---- Plug-in files ------------------------------------------------------------------------------

// Loads the plug-in file (a collective entry, a ".ylo" or 'iLaX' bundle, or an old fragment file);
// 0 when it was loaded, nonzero otherwise.
t_atom_long external_load(const char *name, short path, t_symbol *classname);
// Loads the bundle name in path and runs its "main" (mem must be null); 0 or nonzero.
t_atom_long external_bundleload(void *mem, const char *name, const char *classname, short path);
// Old code-fragment plug-ins: not loadable here; null after the error.
t_symbol *external_fragload(void *mem, const char *name, const char *classname, short path, t_atom_long flag);
// The load-failure marks: set (queues their clearing on the low-priority queue), test, clear.
void external_loadfailset(short path, const char *name);
t_atom_long external_loadfailcheck(short path, const char *name);
void external_loadfailclear(void);
// Captures standard error into a temporary file around a load; posts the captured lines.
void install_openredirect(void);
void install_closeredirect(void);
void install_postredirect(void);
void external_close(short refnum);
// Exported: old calls that prepare code directly.
void *resource_install(const char *name);
void *force_install(void);
void Install(void);
void newobject_reset(void);
// Finds the plug-in file for a class name on the search path and loads it; 1 when loaded.
t_atom_long class_load(t_symbol *classname);

YOL_END_C

#endif
