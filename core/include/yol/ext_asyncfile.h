// Asynchronous file access: a queue of read, write, length and close requests that one worker
// thread serves in arrival order, so that a thread streaming a large file never blocks on the disk.
//
//   t_asyncfile *af = nullptr;
//   asyncfile_create("take.wav", path, SYSFILE_READ_PERM, 0, &af, 0);
//   t_asyncfile_params *p = asyncfile_params_new();
//   p->file = af; p->count = 4096; p->buffer = buf; p->position = 0;
//   p->callback = my_done;            // called on the file thread with p when the read is done
//   asyncfile_read(p);                // returns at once (set ASYNCFILE_WAIT in flags to wait)
//   ...
//   asyncfile_params_free(p);
//   asyncfile_close(af);              // waits for the close and frees af
//
// The caller owns a request record and its buffer until the request is done (its callback has run,
// or a waiting call has returned). Reads and writes bypass the file system's cache.
#ifndef YOL_EXT_ASYNCFILE_H
#define YOL_EXT_ASYNCFILE_H

#include "yol/ext_sysfile.h"

YOL_BEGIN_C

typedef struct _asyncfile {
  t_filehandle file;  // null after a successful close, or when the open failed
  t_int32 flags;      // the creator's flags, kept and not interpreted
  t_int32 perm;       // the permission the file was opened with
} t_asyncfile;

enum {
  ASYNCFILE_READ = 1,
  ASYNCFILE_WRITE = 2,
  ASYNCFILE_CLOSE = 3,
  ASYNCFILE_GETEOF = 4,
  ASYNCFILE_SETEOF = 5,
  ASYNCFILE_QUIT = 116  // internal: ends the file thread at shutdown
};

enum { ASYNCFILE_WAIT = 1 };  // request flag: the queuing call returns when the request is done

enum { ASYNCFILE_QUEUE_SIZE = 4096 };  // requests that can wait in the queue

typedef struct _asyncfile_params t_asyncfile_params;
typedef void (*t_asyncfile_callback)(t_asyncfile_params *params);

// A request. Fields given as pointers are pointer-sized here; the others are 32-bit.
struct _asyncfile_params {
  t_asyncfile *file;
  t_atom_long code;            // ASYNCFILE_ code (set by the queuing call)
  t_atom_long flags;           // ASYNCFILE_WAIT
  t_atom_long count;           // read / write: bytes wanted; afterwards the bytes done
  t_atom_long done;            // read / write: the bytes done
  void *buffer;                // read / write: the caller's memory
  t_atom_long position;        // read / write: start position; set length: the length; get length: the answer
  t_ptr_int user1;             // the caller's, never touched
  t_asyncfile_callback callback;  // called on the file thread when done; null for none
  t_ptr_int user2;             // the caller's, never touched
  t_atom_long result;          // 0, a file error code, or -1
};

// Starts the file thread when needed and makes the record (-1 when memory is short). Permission 2
// or 3 creates or opens the file for writing (type: the four-character type of a new file); any
// other permission opens it for reading. Answers the open's result; the record is handed out even
// when the open failed (its file is then null) and asyncfile_close frees it.
t_yol_err asyncfile_create(const char *name, short path, t_atom_long perm, t_int32 type, t_asyncfile **af_out,
                           t_atom_long flags);
// Closes the file (a waiting request) and frees the record; 0.
t_yol_err asyncfile_close(t_asyncfile *af);
// Queue a read / write: 0, or -1 (null record, queue full, or shutdown has begun). A request that
// waits (ASYNCFILE_WAIT) cannot be queued from the file thread itself (from a callback): -1.
t_yol_err asyncfile_read(t_asyncfile_params *params);
t_yol_err asyncfile_write(t_asyncfile_params *params);
// Set / get the file's length, waiting for the answer; the request's result.
t_yol_err asyncfile_seteof(t_asyncfile *af, t_atom_long length);
t_yol_err asyncfile_geteof(t_asyncfile *af, t_atom_long *length_out);

t_asyncfile_params *asyncfile_params_new(void);  // cleared, or null
void asyncfile_params_default(t_asyncfile_params *params);  // clears every field (nothing for null)
void asyncfile_params_free(t_asyncfile_params *params);
void asyncfile_callback_new(void);   // does nothing
void asyncfile_callback_free(void);  // does nothing

YOL_END_C

#endif
