// Kernel-private side of the collectives: the chunk reader and writer of the container file, and
// the services the collective layer borrows from the application.
#ifndef YOL_FILES_COLLECTIVE_INTERNAL_H
#define YOL_FILES_COLLECTIVE_INTERNAL_H

#include "yol/ext_collective.h"

YOL_BEGIN_C

// Chunk codes of the container.
#define XPCOLL_CODE_HEADER YOL_FOURCC('y', 'l', '@', 'c')
#define XPCOLL_CODE_DLST YOL_FOURCC('d', 'l', 's', 't')
#define XPCOLL_CODE_DIRE YOL_FOURCC('d', 'i', 'r', 'e')

// A chunk while it is read. At the top level its data is a block read from the file and owned by
// the record; inside a parent it points into the parent's data.
typedef struct _xpcoll_chunk {
  struct _xpcoll_chunk *k_parent;
  unsigned char *k_data;
  t_atom_long k_size;  // as in the file: the 8 header bytes included
  t_fourcc k_code;
  t_atom_long k_filepos;  // file position of the data (top level only)
  t_atom_long k_cursor;   // read position within the data
} t_xpcoll_chunk;

// ---- Reading (0 or an error; -1 for a chunk that is malformed or runs past its container) ----

t_yol_err xpcoll_readheader(t_xpcoll *x, t_atom_long *offset);
t_yol_err xpcoll_getchunk(t_xpcoll *x, t_xpcoll_chunk *parent, t_xpcoll_chunk **chunk);
// From the file at its position when chunk is null, else from the chunk at its cursor.
t_yol_err xpcoll_get32bit(t_xpcoll *x, t_xpcoll_chunk *chunk, t_uint32 *value);
t_yol_err xpcoll_getchunk32bit(t_xpcoll_chunk *chunk, t_uint32 *value);
t_yol_err xpcoll_getchunk64bit(t_xpcoll_chunk *chunk, int64_t *value);
// The string at the cursor into buffer (XPCOLL_NAME_CHARS bytes). -1 with an empty buffer when
// the cursor is at the end, when the string has no terminating zero inside the chunk or when it
// does not fit the buffer.
t_yol_err xpcoll_getchunkstring(t_xpcoll_chunk *chunk, char *buffer);
t_fourcc xpcoll_chunktype(t_xpcoll_chunk *chunk);
t_xpcoll_chunk *xpcoll_newchunk(t_xpcoll_chunk *parent);
void xpcoll_freechunk(t_xpcoll_chunk *chunk);
t_yol_err xpcoll_seekto(t_xpcoll *x, t_atom_long position);
t_yol_err xpcoll_seek(t_xpcoll *x, t_atom_long distance);
// The container's directory into the collective's entry list.
t_yol_err xpcoll_containerdirectory(t_xpcoll *x);
// A code as its four characters ("<zero>" for 0; other bytes that do not print as '?'); buf of 8.
const char *xpcoll_debugtypestring(t_fourcc code, char *buf);
t_atom_long xpcoll_getdebug(void);

// ---- Writing (errors are kept in the record's c_writeerror, the first one winning) ----

void xpcoll_writebytes(t_xpcoll *x, const void *bytes, t_atom_long count);
void xpcoll_writechunkheader(t_xpcoll *x, t_fourcc code, t_atom_long size);
void xpcoll_write64bit(t_xpcoll *x, int64_t value);
void xpcoll_writeheader(t_xpcoll *x, t_atom_long offset);
typedef void (*t_xpcoll_writefn)(t_xpcoll *x, void *arg);
void xpcoll_writechunk(t_xpcoll *x, t_fourcc code, t_xpcoll_writefn fn, void *arg);
void xpcoll_write32bitchunk(t_xpcoll *x, t_fourcc code, t_uint32 value);
void xpcoll_writechunkstring(t_xpcoll *x, t_fourcc code, const char *text);
void xpcoll_writedirectory(t_xpcoll *x);

// ---- Entries ----

// A zeroed entry with the empty symbol as its decryptor (not yet in any list).
t_xpcentry *xpcentry_new(void);
// Sets the stored name and the lower-case key (a name longer than 511 bytes is cut).
void xpcentry_setname(t_xpcentry *e, const char *name);
// The lower-case symbol of a name cut to 511 bytes.
t_symbol *xpcoll_keyfor(const char *name);

// ---- Services from the application ----

// Whether the application runs standalone with "cantclosetoplevelpatchers" on (the flag that
// "frontcoll" carries). Default: never.
void xpcoll_setstandalonequery(t_atom_long (*fn)(void));

// What loads an entry (default fileload_type); tests put a stand-in here. Null: the default.
void xpcoll_setloadfunction(void *(*fn)(const char *name, short path, t_fourcc type));

// Tests: the number of open collectives, and the next volume id to hand out.
t_atom_long xpcoll_opencount(void);
void xpcoll_setnextvolid(short volume);
// The temporary folder's path id (0: none).
short xpcoll_temppath(void);

YOL_END_C

#endif
