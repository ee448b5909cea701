// Kernel-private calls of the file handles, the file and folder operations and the file watcher.
#ifndef YOL_FILES_SYSFILE_INTERNAL_H
#define YOL_FILES_SYSFILE_INTERNAL_H

#include <string>
#include <type_traits>

#include "yol/ext_sysfile.h"

YOL_BEGIN_C

// ---- Handles ----

// A new zero-filled file handle over an open descriptor (which it then owns); null without memory.
t_filehandle sysfile_newfd(int fd);
// Makes the handle a window of size bytes at offset: position 0, flag SYSFILE_SUBFILE, and a file
// moved to the window's start. 0 or an error.
t_yol_err sysfile_subfile(t_filehandle fh, t_atom_long offset, t_atom_long size);
// Read and write, asking the system not to keep the data in its cache.
t_yol_err sysfile_readnocache(t_filehandle fh, t_atom_long *count, void *buffer);
t_yol_err sysfile_writenocache(t_filehandle fh, t_atom_long *count, const void *buffer);

// ---- File and folder operations ----

// The collective layer's opener for files inside an open collective (path id >= 1); until one is
// installed, such opens answer -1. The opener answers 0 with a handle (a window onto the
// collective's file), or its error with *fh null.
typedef t_yol_err (*t_collective_openfn)(const char *name, short path, t_filehandle *fh, short perm);
void path_setcollectiveopen(t_collective_openfn fn);

// Deletes the subfolder name of path (null name: path itself) and everything in it, depth first;
// links are removed, never followed. 0, or nonzero when anything could not be removed.
t_yol_err path_deletefolder(short path, const char *name);
// As path_createfolder, but an existing folder of that name is deleted first with its contents.
t_yol_err path_createnewfolder(short path, const char *name, short *newpath);
// Replaces the contents of dstname with those of srcname (both in path), then sets its type; used
// to finish a save. 0, or the first error (posted).
t_yol_err path_overwritefile(const char *srcname, short path, const char *dstname, t_int32 type);
// Writes the file name in path through write(fh, arg), which fills a new file beside it; only
// when every byte is written and flushed to the disk does the new file take the old one's place
// (the old file's permissions kept), so that a failure at any point leaves the old file as it was.
// The file gets the type when it is new or replaced. A file that already is what the new one would
// leave (the same bytes, extended attributes, mode and owner; one name, no link) is left as it is,
// its modification date unchanged, and the new one removed. 0, or the first error of creating,
// writing (write's own answer), flushing, closing or renaming; on failure the new file is removed.
typedef t_yol_err (*t_path_writefn)(t_filehandle fh, void *arg);
t_yol_err path_replacefile(const char *name, short path, t_int32 type, t_path_writefn write, void *arg);
// 1 when name in path is a folder (with nopackage set: and no package); else 0.
short path_namesfolder(short path, const char *name, short nopackage);
// Resource files do not exist here: -1.
t_yol_err path_openresfile(const char *name, short path, short *refnum, short perm);
// The file a file created next takes its dates from (null or empty name: none).
void path_setexistingfile(const char *name, short path);
// A name for a new temporary file (a unique name, '.', the suffix without its dots) and the
// temporary folder's id. 0, or -1 when there is no temporary folder.
t_yol_err path_tempfilename(const char *suffix, char *name, short *path);
// Records a temporary file for deletion at quit; path_deletetempfiles deletes them all.
void path_appendtempfile(short path, const char *name);
void path_deletetempfiles(void);

// ---- File watcher ----

// The check of the queue element (main thread): reads the item's date and, when it advanced, calls
// the target's "filechanged"; a running file watcher then polls again 1.5 seconds later.
void filewatcher_check(t_filewatcher *x);
// Whether folder subscriptions start the background thread that delivers their notifications
// (default on). Tests turn it off before the first subscription and deliver by hand with
// filewatch_dispatch, which reads every pending notification without waiting.
void filewatch_setbackground(t_atom_long on);
void filewatch_dispatch(void);
// 1 while the watcher holds a folder subscription.
t_atom_long filewatcher_issubscribed(t_filewatcher *x);

YOL_END_C

// path_replacefile with a callable: write(fh) answers 0 or an error.
template <typename Write>
t_yol_err path_replacefile_with(const char *name, short path, t_int32 type, Write &&write) {
  return path_replacefile(
      name, path, type,
      [](t_filehandle fh, void *arg) -> t_yol_err {
        return (*static_cast<std::remove_reference_t<Write> *>(arg))(fh);
      },
      &write);
}

namespace yol_files {

// The operating system's name of the item name in folder path (an empty name: the folder itself;
// path 0: name may be a full name). With mustexist false the item need not exist. True on
// success.
bool native_name(short path, const char *name, std::string &out, bool mustexist);
// The file error code of errno after a failed system call.
t_atom_long last_error();
// A file date in seconds since 1904 (low 32 bits) from a time in seconds since 1970.
t_uint32 date_1904(int64_t unixsec);

}  // namespace yol_files

#endif
