// The tool file: a byte stream read or written through a 512-byte buffer, on an open file or in a
// memory handle. Free it with freeobject (a writing tool file is flushed and its file closed).
#ifndef YOL_EXT_TOOLFILE_H
#define YOL_EXT_TOOLFILE_H

#include "yol/ext_sysfile.h"

YOL_BEGIN_C

enum { TOOLFILE_BUFSIZE = 512 };

typedef struct _toolfile {
  t_messlist *t_mess;      // short object header
  t_ptr_uint t_magicword;
  t_filehandle t_file;     // the open file, or null on a handle
  t_int16 t_atend;         // a read found no more data
  t_int16 t_writing;
  t_int16 t_path;
  unsigned char *t_current;    // next byte to read or write
  unsigned char *t_readlimit;  // end of the valid data
  unsigned char *t_writelimit; // end of the buffer (writing); null when reading a handle
  unsigned char t_buffer[TOOLFILE_BUFSIZE];
  t_int16 t_writeerror;    // first error of a buffer write
  t_int16 t_readerror;
  t_handle t_data;         // the memory handle read or written, or null
  t_int16 t_oldlock;       // the handle's lock state before the tool file locked it
  t_int16 t_borrowed;      // the file or handle is not closed by the free
  t_uint32 t_header;       // header word recorded by toolfile_check
} t_toolfile;

// The error of the last failed open or create (or file replacement by the binary atom file).
extern t_int16 g_yol_file_error;

// type non-zero: create (or reuse) the file, empty it and write; 0: read. Null on failure.
t_toolfile *toolfile_new(const char *name, short path, t_int32 type);
t_toolfile *toolfile_fromhandle(t_handle h, t_atom_long size);
t_toolfile *toolfile_tohandle(t_handle h);
t_atom_long toolfile_getc(t_toolfile *x);  // 0 ... 255, or -1 at the end
t_atom_long toolfile_fread(t_toolfile *x, void *dst, t_atom_long n);
t_atom_long toolfile_putc(t_toolfile *x, t_atom_long byte);  // 0, or -1 after a write error
t_atom_long toolfile_fwrite(t_toolfile *x, const void *src, t_atom_long n);
void toolfile_flush(t_toolfile *x);
void toolfile_seek(t_toolfile *x, t_atom_long position);
t_atom_long toolfile_tell(t_toolfile *x);
t_atom_long toolfile_length(t_toolfile *x);
t_atom_long toolfile_error(t_toolfile *x);
t_atom_long toolfile_burp(t_toolfile *x);
void toolfile_freedata(t_toolfile *x);
void toolfile_free(t_toolfile *x);
t_atom_long toolfile_check(t_toolfile *x, t_uint32 header);  // 0 for 2 and 3, else 1
t_atom_long toolfile_longfrombigendian(t_toolfile *x, t_int32 *dst, t_atom_long n);
t_atom_long toolfile_shortfrombigendian(t_toolfile *x, t_int16 *dst, t_atom_long n);
t_atom_long toolfile_longfromlittleendian(t_toolfile *x, t_int32 *dst, t_atom_long n);
t_atom_long toolfile_shortfromlittleendian(t_toolfile *x, t_int16 *dst, t_atom_long n);

YOL_END_C

#endif
