// Collectives: one file holding many files (patchers, plug-in bundles split into their files,
// pictures, text). An open collective is a volume with a path id of its own (10 and up,
// never given out twice); the path calls reach its entries by that id and a name.
//
// The file ("yl@c", suffix ".ylf", every number big-endian): a 16-byte header chunk {"yl@c", 16,
// directory offset as a 64-bit number}, the entries' bytes back to back, then the "dlst" chunk of
// one "dire" chunk per entry. A chunk is {code, size including the 8 header bytes, data}.
//
// Writing one:
//
//   t_xpcoll *c = nullptr;
//   if (xpcoll_beginwrite("set.ylf", path, &c) == 0) {
//     xpcoll_addfile(c, "main.yolpat", "main.yolpat", path, YOL_FOURCC('J', 'S', 'O', 'N'));
//     xpcoll_endwrite(c);  // writes the directory, closes the file, frees the record
//   }
//
// Reading one: xpcoll_open("set.ylf", path, YOL_FOURCC('y', 'l', '@', 'c'), 0, 0, nullptr), then
// path_opensysfile(name, volume id, ...) on its entries. A collective lives while something
// references it: every handle opened on one of its entries, every patcher loaded from it and
// every xpcoll_reference.
#ifndef YOL_EXT_COLLECTIVE_H
#define YOL_EXT_COLLECTIVE_H

#include "yol/ext_filetype.h"
#include "yol/ext_linklist.h"
#include "yol/ext_mess.h"
#include "yol/ext_sysfile.h"

YOL_BEGIN_C

// Entry flags.
enum {
  XPCOLL_FLAG_LOAD = 1,      // loaded with the collective
  XPCOLL_FLAG_RESOURCE = 2,  // a resource entry: never found by name
  XPCOLL_FLAG_RESFORM = 4    // an entry of the older resource-file form
};

// The path id of a collective opened on a caller's file handle.
enum { XPCOLL_CALLERHANDLE_PATH = 32767 };

// Longest name an entry or a lookup may have, terminating zero included.
enum { XPCOLL_NAME_CHARS = 512 };

typedef struct _xpcoll t_xpcoll;

// One entry of a collective (an object of the class "xpcentry").
typedef struct _xpcentry {
  t_messlist *e_messlist;     // short object header: method list ...
  t_ptr_uint e_magic;         // ... and magic word
  t_xpcoll *e_coll;           // owner
  t_symbol *e_key;            // lower-case name; every lookup compares this
  t_atom_long e_offset;       // where the entry's bytes start in the collective's file
  t_fourcc e_type;            // file type
  t_atom_long e_size;         // size of the entry's bytes
  t_fourcc e_restype;         // resource entries: resource type
  t_symbol *e_resname;        // resource entries: resource name, or null
  t_atom_long e_flags;        // XPCOLL_FLAG_ bits
  t_atom_long e_resid;        // resource id (low 16 bits used)
  t_atom_long e_version;      // carried
  t_fourcc e_creator;         // carried
  t_atom_long e_creatorvers;  // carried
  t_atom_long e_compression;  // carried
  t_atom_long e_checksum;     // carried
  t_symbol *e_decryptor;      // class of the object the bytes pass through when read; empty: none
  t_symbol *e_name;           // the name as stored
} t_xpcentry;

// A collective (an object of the class "xpcoll", short header).
typedef void (*t_xpcoll_clientfn)(t_object *client, t_xpcoll *collective, void *loaded);
struct _xpcoll {
  t_messlist *c_messlist;  // short object header
  t_ptr_uint c_magic;
  t_symbol *c_name;       // the file name as passed when opened
  t_linklist *c_entries;  // t_xpcentry records in directory order (owned)
  short c_volume;         // path id: 10 and up; 0 while being written
  short c_path;           // folder of the file; XPCOLL_CALLERHANDLE_PATH on a caller's handle
  t_filehandle c_file;    // the open file (or the caller's handle)
  short c_loadcount;      // arguments of the last load
  t_atom *c_loadatoms;
  short c_resfile;  // older form's resource file; 0 for the container form
  short c_loading;  // 1 while its patchers are being loaded
  t_atom_long c_references;
  t_object *c_client;
  t_xpcoll_clientfn c_clientfn;
  t_atom_long c_writeerror;  // writing: the first write error (0: none)
  t_atom_long c_ownsfile;    // nonzero when freeing closes c_file
};

// ---- Exported to plug-ins ---------------------------------------------------------------------------

// Opens the file name in path: type 'yl@c' reads the container's directory; other types are the
// older resource-file form, which has no resource forks to read here and fails. With load set, the
// collective's patchers are loaded (argc, argv go to them) and the result is only a success flag
// (the load frees a collective nothing holds). Null, after a posted error, on failure.
t_xpcoll *xpcoll_open(const char *name, short path, t_fourcc type, short load, short argc, t_atom *argv);
// A collective on an open handle (owned by the caller; its entries open only when its bytes are a
// memory block). Types 'yl@c', 'yolc', 'ylfr' read a directory; any other type makes the whole
// handle one entry named name.
t_xpcoll *xpcoll_opensysfile(const char *name, t_fourcc type, t_filehandle fh, short load, short argc,
                             t_atom *argv);
void xpcoll_load(t_xpcoll *x, short argc, t_atom *argv);
void xpcoll_reference(t_xpcoll *x);
void xpcoll_dereference(t_xpcoll *x);  // the last one frees the collective
void xpcoll_setclientcallback(t_xpcoll *x, t_object *client, t_xpcoll_clientfn fn);

// ---- Used by the rest of the kernel -----------------------------------------------------------------

// Finds entry name (cut to 511 bytes, case ignored) in the collective of volume (0: the first open
// collective holding it) whose type is in the list (count < 1: any). 0 with the volume and type, or -1.
short xpcoll_filesearch(const char *name, short volume, short *foundvolume, t_fourcc *foundtype,
                        const t_fourcc *types, short count);
short xpcoll_gettype(const char *name, short volume, const t_fourcc *types, short count, t_fourcc *type);
// Opens entry name of the collective volume; -1 when there is none.
t_yol_err xpcoll_openfile(const char *name, short volume, t_filehandle *fh, short perm);
t_yol_err xpcoll_openentry(t_xpcoll *x, t_xpcentry *e, t_filehandle *fh);
// Loads a plug-in held in the collective volume: 0 when loaded, nonzero otherwise.
t_atom_long xpcoll_extload(const char *name, t_symbol *objectname, short volume);
t_xpcoll *xpcoll_fromvolid(short volume);
t_xpcoll *xpcoll_fromname(t_symbol *key);
t_yol_err xpcoll_voltoname(short volume, char *name);  // name: YOL_PATH_CHARS bytes
t_xpcentry *xpcoll_getnamedentry(t_xpcoll *x, t_symbol *key);
t_xpcentry *xpcoll_gettypenamedentry(t_xpcoll *x, t_symbol *key, t_fourcc type);
t_atom_long xpcoll_hasname(t_xpcoll *x, t_symbol *key, t_fourcc type);
// A new pointer block (sysmem_freeptr) of the entries whose key contains pattern, and its count.
void xpcoll_getmatchingentries(t_xpcoll *x, const char *pattern, t_xpcentry ***entries, t_atom_long *count);
short xpcoll_sourcetype(const char *name, short volume);
t_xpcoll *xpcoll_resfile(short refnum);
short xpcoll_istemppath(short path);
void xpcoll_setdebug(t_atom_long flag);

t_xpcoll *xpcoll_new(t_symbol *name, short path, t_filehandle fh, short volume);
t_xpcoll *xpcoll_newfile(const char *name, short path, short perm);
t_xpcoll *xpcoll_newresfile(const char *name, short path);
short xpcoll_newvolid(void);  // 0 once the ids are used up
t_yol_err xpcoll_loaddirectory(t_xpcoll *x);
void xpcoll_free(t_xpcoll *x);

// Start-up: the class, the list, the content sniffer, the hooks into the path calls and the
// loader. Then the temporary folder for rebuilt plug-in bundles, named after the application's
// identifier (null: "Quinterloo"). xpcoll_init does both with no identifier.
void xpcoll_init(void);
void xpcoll_init_base(void);
void xpcoll_createtempfolder(const char *identifier);
void xpcoll_close(void);

// ---- Writing -------------------------------------------------------------------------------------------

// Registers (name null or empty: removes) the encryptor class for an entry type.
void xpcoll_setencrypt(t_fourcc type, const char *name);
t_yol_err xpcoll_beginwrite(const char *name, short path, t_xpcoll **x);
t_xpcentry *xpcoll_addhandle(t_xpcoll *x, t_handle h, const char *name, t_fourcc type, t_fourcc restype,
                             t_atom_long resid, short load);
t_xpcentry *xpcoll_addfilehandle(t_xpcoll *x, const char *name, t_filehandle fh, t_fourcc type);
t_yol_err xpcoll_addfile(t_xpcoll *x, const char *filename, const char *name, short path, t_fourcc type);
t_xpcentry *xpcoll_addentry(t_xpcoll *x, const char *name, t_fourcc type, t_filehandle fh,
                            t_atom_long offset);
t_yol_err xpcoll_duplicate(t_xpcoll *x, t_xpcoll *target);
// Writes the directory and closes the file; frees the record. 0, or the first write error.
t_yol_err xpcoll_endwrite(t_xpcoll *x);

YOL_END_C

#endif
