// Kernel-private side of the loader and the plug-in bundle loader: what they borrow from the
// patcher model, the application and the collectives, which install these hooks at start-up, and
// the bundle services the plug-in support may replace.
#ifndef YOL_LOADER_INTERNAL_H
#define YOL_LOADER_INTERNAL_H

#include "yol/ext_binbuf.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_loader.h"

YOL_BEGIN_C

// Every hook may be null: the step it serves is skipped (or answers as noted). Install them on the
// main thread before loading anything.
typedef struct _loader_hooks {
  // The loadbang queue: empty it (start of an outermost load); deliver "loadbang" then "clean".
  void (*loadbang_clearqueue)(void);
  void (*loadbang_dequeue)(void);
  // The path id of the file of a patcher (the current patcher, for the self-load message); 0: none.
  short (*patcher_getpath)(t_object *patcher);
  // The text editor: show a binbuf as text; open a text file.
  void (*jed_binbuf)(t_binbuf *b);
  void (*jed_openfile)(const char *name, short path);
  // Recent files (answer of menuload; null: 0) and the listeners for opened files.
  t_atom_long (*recent_add)(const char *name, short path, t_fourcc type, t_atom_long flags);
  void (*opened_load)(const char *name, short path, t_fourcc type);
  // The object-name table. filename: copies the file name for an object name into buf
  // (YOL_PATH_CHARS bytes), 1 when the table has one; null: the name itself, 0. objectname: the
  // class name the table gives for a file, 1 when listed; null: the file name without its
  // plug-in or patcher suffix, 0.
  t_atom_long (*nametab_filename)(char *buf, t_symbol *objectname);
  t_atom_long (*nametab_objectname)(const char *filename, t_symbol **objectname_out);
  // Collectives: open one as a document (the collective or null); load a plug-in held in one
  // (0 when loaded; null: never). 
  void *(*xpcoll_open)(const char *name, short path, t_fourcc type, short flag, short argc, t_atom *argv);
  t_atom_long (*xpcoll_extload)(const char *name, t_symbol *classname, short path);
  // The Open dialog: 0 and the chosen file, or nonzero for cancel. Null: cancel (1).
  short (*open_dialog)(char *name, short *path_out, t_fourcc *type_out, const t_fourcc *typelist,
                       short count);
} t_loader_hooks;
void loader_sethooks(const t_loader_hooks *hooks);  // null: none
// Start-up (once, after the object maker and the class registry exist): newload becomes the object
// maker's "anything" and class_load the class registry's loader.
void loader_init(void);
void loader_gethooks(t_loader_hooks *hooks);

// Bundle services. The default opens the executable name.ylo/Contents/MacOS/name with dlopen
// (RTLD_NOW | RTLD_LOCAL) and hands "main" the opaque record of the bundle; the plug-in support
// may install calls that hand it its own bundle reference instead.
typedef struct _loader_bundleservices {
  // A reference for the bundle folder (a native path); null when it cannot be made.
  void *(*create)(const char *folder);
  // Loads the executable: 0, or nonzero (the platform's diagnostics go to standard error).
  t_atom_long (*load)(void *bundle);
  // An exported function by name, or null.
  void *(*function)(void *bundle, const char *name);
  // Releases the reference (a loaded executable whose main ran stays loaded).
  void (*release)(void *bundle, t_atom_long keeploaded);
} t_loader_bundleservices;
void loader_setbundleservices(const t_loader_bundleservices *services);  // null: the default

// The old-format switch of the plug-in support (nonzero: old fragments are not loaded); start-up
// hands its address here. Without it old fragments are allowed but cannot be prepared here.
void loader_setnocfmflag(const t_uint8 *flag);

// The parsed "patcher" dictionary of the patcher being built by a load whose document nothing reads
// once that patcher is made (the outermost load's, or one read without the cache of the files read),
// else null: the builder may free each box's and cord's entry as soon as it has made it, so the
// document never stands whole beside the patcher.
t_dictionary *loader_spentdictionary(void);

// The ends of a plain cord of the spent document's "lines" (an entry of the form {"patchline":
// {"source": [...], "destination": [...]}} and nothing else, with one or two numbers or symbols at
// each end), taken out while the file was read: the entry was freed at once and its place in the
// array holds 0.
#define LOADER_CORDEND_ATOMS 2
typedef struct _loader_cordends {
  t_atom source[LOADER_CORDEND_ATOMS];
  t_atom destination[LOADER_CORDEND_ATOMS];
  t_atom_long sourcecount;  // 1 or 2
  t_atom_long destinationcount;
} t_loader_cordends;
// Element i of the spent document's "lines" when it was such a cord, else null.
const t_loader_cordends *loader_spentcord(t_atom_long i);

// What a file handed to the application came to (dropload_extended): opened (a patcher was made,
// its messages ran, or the plug-in or collective opened); no document (a type the loader does not
// open, or text that is neither patcher nor messages); or failed (it could not be read, parsed or
// built, and the loader posted why).
enum {
  LOADER_OUTCOME_OPENED = 0,
  LOADER_OUTCOME_NOTDOCUMENT = -1,
  LOADER_OUTCOME_FAILED = -2,
};
// dropload, and what it came to in *outcome (may be null). When a loadbang of the file is abandoned
// by a stack overflow, the call does not return here: the file did open.
t_atom_long dropload_extended(const char *name, short path, t_atom_long *outcome);

// Low-memory handling and the low-priority queue are real; these bring a test back to the
// start-up state: no recursion list, no failure marks, not suspended, "#0" counter 1000.
void loader_reset(void);

// The number of entries in the recursion list (tests).
t_atom_long loader_recursedepth(void);

YOL_END_C

#endif
