// Kernel-private parts of kernel memory: the heaps behind the pointer blocks, start-up and the
// main tick's refill.
#ifndef YOL_SYSMEM_INTERNAL_H
#define YOL_SYSMEM_INTERNAL_H

#include "yol/ext_sysmem.h"
#include "yol/ext_systhread.h"

YOL_BEGIN_C

// The header in front of every pointer block: four 32-bit words.
typedef struct _sysmem_header {
  t_uint32 h_size;   // the size the caller asked for
  t_uint32 h_kind;   // SYSMEM_KIND_SMALL or SYSMEM_KIND_LARGE
  t_uint32 h_state;  // SYSMEM_STATE_GOOD while live, 0 once freed
  t_uint32 h_zero;   // 0
} t_sysmem_header;

// Tags, as four-character words (first character most significant).
#define SYSMEM_KIND_SMALL ((t_uint32)0x534D414Cu)   // 'SMAL': carved from the general heap
#define SYSMEM_KIND_LARGE ((t_uint32)0x4C415247u)   // 'LARG': a block of the system allocator
#define SYSMEM_STATE_GOOD ((t_uint32)0x474F4F44u)   // 'GOOD'
#define SYSMEM_HEADER_SIZE 16
#define SYSMEM_SMALL_MAX 32751  // largest request the general heap takes

// A heap: fixed-size chunks carved by a pointer bump, freed blocks kept on one list per size
// class and never merged or given back.
typedef struct _memoryheap {
  char *current;           // next free byte of the current chunk
  char *base;              // the system block holding the first chunk
  char *end;               // first byte past the current chunk
  char *lowwater;          // end - 1024
  char *spare;             // a chunk made ahead of need, or null
  char **freelists;        // one list head per size class
  t_ptr_size chunksize;    // bytes per chunk
  t_ptr_size quantum;      // allocation granule, a power of two
  t_ptr_size classes;      // number of size classes
  t_ptr_uint oversize;     // 1 - quantum * classes: block sizes with any of these bits are beyond the last class
  // The heap's own running sums; memoryheap_gotten and memoryheap_freed add the threads' caches.
  t_ptr_size bytesgotten;  // running sum of the block sizes requested
  t_ptr_size bytesfreed;   // running sum of the block sizes given back
  t_ptr_size shift;        // log2 of the quantum
  // Kept beside the fields above:
  char **chunks;           // start of every chunk made for this heap, in the order made
  char **chunkblocks;      // the system block holding each of them, in the same order
  t_ptr_size nchunks;
  t_ptr_size chunkcap;
  t_ptr_size keep;         // leading bytes of a freed block that stay readable (sanitizer builds)
  char **batches;          // per size class: whole lists of blocks the threads' caches gave back (sysmem.cpp)
  char *unpopulated;       // a chunk made off the main thread, whose pages the main tick makes present
  void *chunkmap;          // finds the chunk of an address without the lock (sysmem.cpp)
  char *stretch;           // null, or address space reserved for the chunks, taken in order (sysmem.cpp)
  t_ptr_size stretchspan;  // bytes reserved there
  t_ptr_size stretchused;  // bytes of it made chunks
  char *rests;             // a stretch heap's slab rests given back whole: (next, bytes) in their first words
} t_memoryheap;

extern short g_util_heap_init;                 // 1 once both heaps exist
extern t_systhread_mutex g_memheap_critical;   // guards the state of every heap
extern t_memoryheap *s_util_heap_yol_mem;      // the general heap (8-byte classes)
extern t_memoryheap *s_util_heap_yol_16mem;    // the 16-byte heap

t_memoryheap *memoryheap_new(t_ptr_size chunksize, t_ptr_size quantum, t_ptr_size classes, t_ptr_size shift);
void memoryheap_dispose(t_memoryheap *heap);
void *memoryheap_getbytes(t_memoryheap *heap, t_ptr_size size);
void memoryheap_freebytes(t_memoryheap *heap, void *ptr, t_ptr_size size);
void memoryheap_poll(t_memoryheap *heap);
t_ptr_size memoryheap_total(t_memoryheap *heap);
// A heap's running sums of the block sizes handed out and given back, the threads' caches of
// small blocks included (the fields alone leave out what went through a cache).
t_ptr_size memoryheap_gotten(t_memoryheap *heap);
t_ptr_size memoryheap_freed(t_memoryheap *heap);
// Nonzero when the bytes [ptr, ptr + size) lie inside one chunk of the heap.
short memoryheap_owns(t_memoryheap *heap, const void *ptr, t_ptr_size size);

void utils_init(void);
void utils_free(void);
void utils_poll(void);
t_ptr_size freelist_total(void);
// Bytes the heaps (the records' chunks included) hold from the system without handing them out:
// their free lists, the rest of each current chunk and the spare chunks.
t_ptr_size heap_unused_total(void);
void utils_report(void);
void utils_resetcount(void);

void dofreebytes(void *ptr, t_ptr_int size);

// A pointer block for one of the kernel's own records that objects keep beside them (their inlets,
// proxies and connection nodes): the same as sysmem_newptr(size) in every answer (header, size,
// alignment, freed by sysmem_freeptr on any thread), but carved from chunks of its own, so that the
// objects made between these records (those of plug-in classes, whose fields their methods read
// at every message) lie next to each other. The records' chunks count as the general heap's in its
// sums and totals; memoryheap_owns of the general heap does not answer for them.
void *sysmem_newrecord(t_ptr_size size);
// The address space kept for the records' chunks when the heaps are made (utils_init), in whole
// chunks of 64 kB: reserved, not committed (256 MB: 4,096 chunks; a patcher of 20,000 boxes takes
// about 7 MB). It shows in every process's virtual size from start-up and counts against an address
// space limit (ulimit -v); no memory is used until a chunk is. 0, or a reservation the system
// refuses: no records' chunks. Once it is used up records are ordinary blocks. Tests change it.
extern t_ptr_size g_sysmem_recordspan;
// 1 when ptr lies in one of the records' chunks.
short sysmem_isrecord(const void *ptr);
// Bytes of the records' chunks made so far: memory the C library's own counts leave out (the chunks
// are the kernel's own address space), held whether their blocks are in use or not.
t_ptr_size sysmem_recordchunks(void);

// Frees a small record made from a raw class: calls the class's free function (the third
// pointer-sized word of the class record) with ptr when it is set, then sysmem_freeptr(ptr).
void freeraw(void *ptr, void *cls);

YOL_END_C

#endif
