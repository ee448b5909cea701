// File handles, file and folder operations, and the file watcher.
//
// A file handle (t_filehandle) is an open file, a window onto part of a file, or a block of memory
// read as if it were a file. Handles are opened by the path calls below (path_opensysfile,
// path_createsysfile) or by the memory openers (sysfile_openhandle, sysfile_openptrsize), read,
// written and positioned by the sysfile_ calls, and closed (and freed) by sysfile_close.
//
// File calls answer 0 or a file error code (below); end of file is SYSFILE_ERR_EOF (-39). Errors of
// the operating system are mapped to these codes.
//
//   t_filehandle fh;
//   if (path_opensysfile("notes.txt", path, &fh, SYSFILE_READ_PERM) == 0) {
//     t_handle text = sysmem_newhandle(0);
//     sysfile_readtextfile(fh, text, 0, TEXT_LB_UNIX | TEXT_NULL_TERMINATE);
//     sysfile_close(fh);
//     ...
//     sysmem_freehandle(text);
//   }
#ifndef YOL_EXT_SYSFILE_H
#define YOL_EXT_SYSFILE_H

#include "yol/ext_mess.h"
#include "yol/ext_sysmem.h"

YOL_BEGIN_C

// ---- File error codes -------------------------------------------------------------------------------

enum {
  SYSFILE_ERR_NONE = 0,
  SYSFILE_ERR_GENERIC = -1,
  SYSFILE_ERR_NOSPACE = -34,     // the disk is full (ENOSPC, EDQUOT)
  SYSFILE_ERR_IO = -36,          // input/output error (EIO and anything without its own code)
  SYSFILE_ERR_BADNAME = -37,     // bad file name (ENAMETOOLONG, EILSEQ)
  SYSFILE_ERR_EOF = -39,         // end of file
  SYSFILE_ERR_POS = -40,         // position before the start of the file (or too large to hold)
  SYSFILE_ERR_TOOMANY = -42,     // too many files open (EMFILE, ENFILE)
  SYSFILE_ERR_NOTFOUND = -43,    // no such file (ENOENT)
  SYSFILE_ERR_WRITEPROT = -44,   // read-only file system (EROFS)
  SYSFILE_ERR_LOCKED = -45,      // file locked (ETXTBSY)
  SYSFILE_ERR_BUSY = -47,        // file busy (EBUSY)
  SYSFILE_ERR_DUPLICATE = -48,   // an item of that name exists (EEXIST, ENOTEMPTY)
  SYSFILE_ERR_PARAM = -50,       // bad argument (EINVAL, ENOTDIR, EISDIR)
  SYSFILE_ERR_BADREF = -51,      // bad file reference (EBADF)
  SYSFILE_ERR_PERM = -54,        // permission refused opening (EPERM)
  SYSFILE_ERR_WRPERM = -61,      // the handle was not opened for writing
  SYSFILE_ERR_MEMORY = -108,     // out of memory (ENOMEM)
  SYSFILE_ERR_DIRNOTFOUND = -120,// folder not found
  SYSFILE_ERR_ACCESS = -5000     // access denied (EACCES)
};

// The file error code of an operating-system error number (errno); 0 for 0.
t_atom_long sysfile_errno(int err);

// ---- Handles -----------------------------------------------------------------------------------------

// Flags of a handle.
enum {
  SYSFILE_SUBFILE = 1,       // a window: reads, positions and lengths stay within offset .. offset + size
  SYSFILE_RESOURCE = 4,      // the memory is a platform resource (there are none here)
  SYSFILE_RESFILE = 8,       // the file is a resource file (there are none here)
  SYSFILE_BORROWED_FILE = 16,// closing does not close the file
  SYSFILE_BORROWED_MEM = 32, // closing does not free the memory
  SYSFILE_PTRSIZE = 64       // the memory is a small block holding a pointer to the caller's data
};

// Permissions of the open calls; 0 is the default (read and write when allowed, else read).
enum { SYSFILE_DEFAULT_PERM = 0, SYSFILE_READ_PERM = 1, SYSFILE_WRITE_PERM = 2, SYSFILE_RW_PERM = 3 };

// Position modes of sysfile_setpos.
enum { SYSFILE_FROMSTART = 1, SYSFILE_FROMLEOF = 2, SYSFILE_FROMMARK = 3 };

// Text flags of the text-file calls. Of the line-break bits the lowest set one counts; with none
// set, text passes unconverted.
enum {
  TEXT_LB_NATIVE = 1,           // breaks become "\n"
  TEXT_LB_MAC = 2,              // breaks become "\r"
  TEXT_LB_PC = 4,               // breaks become "\r\n"
  TEXT_LB_UNIX = 8,             // breaks become "\n"
  TEXT_LB_MASK = 15,
  TEXT_ENCODING_USE_FILE = 256, // reading: no encoding detection or conversion
  TEXT_NULL_TERMINATE = 512     // reading: the text is followed by a zero byte
};

// The handle record. Positions and lengths are 32-bit; a file of 2 GB or more answers
// SYSFILE_ERR_POS where its length or position would not fit.
typedef struct _filestruct {
  t_int32 fh_fd;       // the open file descriptor, -1 for memory handles
  t_int32 fh_flags;      // SYSFILE_ flags
  t_int32 fh_offset;     // start of the window in the file, or of the data in the memory
  t_int32 fh_size;       // length of the window or of the memory data
  t_int32 fh_position;   // current position of a memory handle, relative to fh_offset
  char **fh_memory;      // the bytes of a memory handle (a handle); null for a file
  t_object *fh_owner;    // its "fclose" method is called (with the owner) when the handle closes
} t_filestruct;
typedef t_filestruct *t_filehandle;

// Closes the file or releases the memory as the flags say, tells the owner "fclose", frees the
// record. 0 or the close's error.
t_yol_err sysfile_close(t_filehandle fh);
void sysfile_setobject(t_filehandle fh, t_object *owner);

// Reads *count bytes at the position; *count becomes the bytes read. Memory handles answer 0 even
// for short reads; files answer SYSFILE_ERR_EOF when the end came before the count.
t_yol_err sysfile_read(t_filehandle fh, t_atom_long *count, void *buffer);
// Writes at the position; *count becomes the bytes written. Memory handles cannot be written
// (SYSFILE_ERR_BADREF). A short write is an error (SYSFILE_ERR_NOSPACE or the system's).
t_yol_err sysfile_write(t_filehandle fh, t_atom_long *count, const void *buffer);
t_yol_err sysfile_getpos(t_filehandle fh, t_atom_long *pos);
t_yol_err sysfile_setpos(t_filehandle fh, t_atom_long mode, t_atom_long offset);
t_yol_err sysfile_geteof(t_filehandle fh, t_atom_long *length);
t_yol_err sysfile_seteof(t_filehandle fh, t_atom_long length);

// The whole handle into a new pointer block (sysmem_freeptr) or handle (sysmem_freehandle).
t_yol_err sysfile_readtoptr(t_filehandle fh, char **ptr);
t_yol_err sysfile_readtohandle(t_filehandle fh, char ***handle);

// Copies count bytes (0: the source's whole length) from the source's position to the
// destination's. 0, or the first read or write error (a copy that could not be completed is never
// reported as a success).
t_yol_err sysfile_spoolcopy(t_filehandle src, t_filehandle dst, t_atom_long count);

// Reads the whole file (at most limit bytes when limit > 0) into the handle, converting line breaks
// and the encoding as the text flags say. 0, or -1.
t_yol_err sysfile_readtextfile(t_filehandle fh, t_handle htext, t_atom_long limit, t_atom_long flags);
// Writes the text of the handle (a final zero byte is left out) with the line breaks asked for,
// then ends the file at the position. 0, or -1 on any write error.
t_yol_err sysfile_writetextfile(t_filehandle fh, t_handle htext, t_atom_long flags);

// A handle over a memory handle (borrowed: closing does not free it unless flags say so).
t_yol_err sysfile_openhandle(char **h, t_atom_long flags, t_filehandle *fh);
// A handle over the caller's bytes, which are not copied and stay the caller's.
t_yol_err sysfile_openptrsize(char *p, t_atom_long length, t_atom_long flags, t_filehandle *fh);

// ---- File and folder operations ------------------------------------------------------------------------

// File facts of path_setfileinfo (four 32-bit words).
#ifndef YOL_FILEINFO_DEFINED
#define YOL_FILEINFO_DEFINED
typedef struct _fileinfo {
  t_int32 type;      // four-character file type
  t_int32 creator;   // four-character creator; 0 for folders
  t_int32 unused;    // left as the caller set it
  t_int32 flags;     // 1 alias, 2 folder, 4 has-bundle bit
} t_fileinfo;
#endif

// Folder iteration state (opaque).
typedef struct _folderstate t_folderstate;

// Opens the file's data; a path id >= 1 names a collective. 0, or an error with *fh null.
t_yol_err path_opensysfile(const char *name, short path, t_filehandle *fh, short perm);
// Creates the file when missing (an existing one keeps its contents) and opens it for reading and
// writing. With path id 0 (or the default folder's), the name may be a full path name.
t_yol_err path_createsysfile(const char *name, short path, t_int32 type, t_filehandle *fh);
// Resource files do not exist here: these answer -1 with *fh null.
t_yol_err path_createressysfile(const char *name, short path, t_int32 type, t_filehandle *fh);
t_yol_err path_openressysfile(const char *name, short path, t_filehandle *fh, short perm);
// The name and folder of the file behind an open handle; -1 when unknown.
t_yol_err path_infoforopensysfile(t_filehandle fh, char *name, short *path);

t_yol_err path_copyfile(short srcpath, const char *srcname, short dstpath, const char *dstname);
t_yol_err path_deletefile(const char *name, short path);
t_yol_err path_renamefile(const char *name, short path, const char *newname);
// Dates are seconds since 1 January 1904, 00:00 UTC (low 32 bits).
t_yol_err path_getfilecreationdate(const char *name, short path, t_uint32 *date);
t_yol_err path_getfilemoddate(const char *name, short path, t_uint32 *date);
t_yol_err path_getmoddate(short path, t_uint32 *date);
t_yol_err path_setfileinfo(const char *name, short path, t_fileinfo *info);
// The id of the subfolder name of path, made when missing.
t_yol_err path_createfolder(short path, const char *name, short *newpath);
// Makes the folder name in dstpath and copies the items of srcpath into it (folders too when
// subfolders is nonzero).
t_yol_err path_copyfolder(short srcpath, short dstpath, const char *name, t_atom_long subfolders, short *newpath);
// Copies a file to a new temporary file, deleted at quit.
t_yol_err path_copytotempfile(short srcpath, const char *srcname, short *outpath, char *outname);

// Folder iteration: open, then the next item until 0, then close. flags bit 0: report packages as
// folders of their package type without marking them; bit 1: settle file types by content too;
// bit 2: by content only where several types share the suffix (a file whose suffix no type has is
// then reported with type 0, and no file is read to type it otherwise).
t_folderstate *path_openfolder(short path);
short path_foldernextfile(t_folderstate *state, t_int32 *filetype, char *name, short flags);
void path_closefolder(t_folderstate *state);

// ---- File watcher --------------------------------------------------------------------------------------

// Calls its target's "filechanged" method, as f(target, const char *name, short path) with the name
// empty for a folder, on the main thread when the watched file's modification date advances (checked every 1.5
// seconds) or the watched folder's contents change. Free it with freeobject.
typedef struct _filewatcher t_filewatcher;

t_filewatcher *filewatcher_new(t_object *target, short path, const char *name);
void filewatcher_start(t_filewatcher *x);
void filewatcher_stop(t_filewatcher *x);

YOL_END_C

#endif
