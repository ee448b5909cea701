// Kernel memory: pointer blocks with a checked header, relocatable handles, the older small-block
// calls.
//
// Every pointer block carries a 16-byte header just before the address handed out (its size and
// two tags), which the free call checks before it releases anything. Sizes are recorded in 32
// bits: a request of 2^32 - 16 bytes or more fails with null.
#ifndef YOL_EXT_SYSMEM_H
#define YOL_EXT_SYSMEM_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// A relocatable block: a pointer to a master pointer through which the bytes are reached. The
// bytes may move whenever the handle is resized; re-read the master pointer afterwards.
typedef char **t_handle;

// Pointer blocks.
void *sysmem_newptr(t_ptr_size size);
void *sysmem_newptrclear(t_ptr_size size);
t_ptr_size sysmem_ptrsize(void *ptr);
void sysmem_freeptr(void *ptr);
// On failure the old block is released all the same and null is returned.
void *sysmem_resizeptr(void *ptr, t_ptr_size newsize);
void *sysmem_resizeptrclear(void *ptr, t_ptr_size newsize);
void sysmem_copyptr(const void *src, void *dst, t_ptr_int bytes);
void BlockMoveData(const void *src, void *dst, t_ptr_int bytes);

// Handles.
t_handle sysmem_newhandle(t_ptr_size size);
t_handle sysmem_newhandleclear(t_ptr_size size);
t_yol_err sysmem_resizehandle(t_handle handle, t_ptr_size newsize);
t_ptr_size sysmem_handlesize(t_handle handle);
void sysmem_freehandle(t_handle handle);
t_atom_long sysmem_lockhandle(t_handle handle, t_atom_long lock);  // previous state: 128 locked, 0 not
void sysmem_hlock(t_handle handle);
void sysmem_hunlock(t_handle handle);
t_yol_err sysmem_ptrandhand(const void *ptr, t_handle handle, t_ptr_size size);
t_yol_err sysmem_ptrbeforehand(const void *ptr, t_handle handle, t_ptr_size size);
t_yol_err sysmem_appendtextptrtohand(const char *text, t_handle handle);
t_yol_err sysmem_nullterminatehandle(t_handle handle);
t_handle newhandle(t_atom_long size);
void disposhandle(t_handle handle);
short growhandle(t_handle handle, t_atom_long size);  // 0 success, 1 the resize failed

// Older small-block calls.
char *getbytes(t_ptr_int size);
void freebytes(void *ptr, t_ptr_int size);
char *getbytes16(t_ptr_int size);            // 16-byte aligned, no header: the caller keeps the size
void freebytes16(char *ptr, t_ptr_int size);  // size: the one given to getbytes16

YOL_END_C

#endif
