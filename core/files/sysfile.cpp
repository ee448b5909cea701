// File handles: files, windows onto files and memory blocks read as files; whole-file reads, text
// files with line-break and encoding conversion, and copying between handles.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "obj/selectorcall.h"
#include "files/sysfile_internal.h"
#include "yol/ext_charset.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_symbol.h"

namespace {

// This is the size of the stack buffers that copying and text conversion work through, so neither
// needs memory in proportion to the file.
constexpr t_atom_long kChunk = 1024;

// Callers test this before anything that uses the descriptor: a memory handle has fh_fd -1, and it
// can carry SYSFILE_SUBFILE as well.
bool is_memory(t_filehandle fh) { return fh->fh_memory != nullptr; }
bool is_window(t_filehandle fh) { return (fh->fh_flags & SYSFILE_SUBFILE) != 0; }

// The pointer is fetched through the handle at each use and not kept, because resizing a handle
// may move its block.
char *memory_bytes(t_filehandle fh) { return *fh->fh_memory; }

// The file's position, or an error.
t_yol_err file_tell(t_filehandle fh, int64_t *pos) {
  // For files and windows the position lives in the descriptor; fh_position counts for memory
  // handles alone.
  off_t p = lseek(fh->fh_fd, 0, SEEK_CUR);
  if (p < 0) return yol_files::last_error();
  *pos = p;
  return 0;
}

// Repeats op(at, left), a read or write of at most left bytes at offset at of the caller's buffer,
// until count bytes are moved, retrying interrupted calls; *done is the bytes moved. A call that
// moves nothing ends it with at_zero.
template <typename Op>
t_yol_err move_all(t_atom_long count, t_atom_long *done, t_yol_err at_zero, Op op) {
  // With count 10 and a first call that moves 4, the second call is op(4, 6). What was moved
  // before an error still reaches *done, so a caller can report a partial transfer.
  t_atom_long moved = 0;
  t_yol_err err = 0;
  while (moved < count) {
    ssize_t n = op(moved, count - moved);
    if (n < 0) {
      // An interrupted call moved nothing, so the same offset and remainder are tried again.
      if (errno == EINTR) continue;
      err = yol_files::last_error();
      break;
    }
    // A zero result has to end the loop, or it would spin forever at the end of a file.
    if (n == 0) {
      err = at_zero;
      break;
    }
    moved += static_cast<t_atom_long>(n);
  }
  *done = moved;
  return err;
}

// Reads up to count bytes from the file (retrying interrupted and partial reads); *done is the bytes
// read. 0 with *done < count means the end came first.
t_yol_err raw_read(int fd, char *buf, t_atom_long count, t_atom_long *done, bool nocache) {
  // The start is noted before the transfer because reading advances the position. On a descriptor
  // that cannot seek it is negative, and the cache advice is skipped.
  off_t start = nocache ? lseek(fd, 0, SEEK_CUR) : 0;
  t_yol_err err = move_all(count, done, 0, [&](t_atom_long at, t_atom_long left) {
    return read(fd, buf + at, static_cast<size_t>(left));
  });
  if (err) return err;
  // This is only a hint to the kernel; the bytes are already in the caller's buffer, so its result
  // does not matter.
  if (nocache && start >= 0) posix_fadvise(fd, start, *done, POSIX_FADV_DONTNEED);
  return 0;
}

// Writes count bytes to the file the same way; a write that takes nothing without an error means the
// device is full (SYSFILE_ERR_NOSPACE).
t_yol_err raw_write(int fd, const char *buf, t_atom_long count, t_atom_long *done, bool nocache) {
  off_t start = nocache ? lseek(fd, 0, SEEK_CUR) : 0;
  t_yol_err err = move_all(count, done, SYSFILE_ERR_NOSPACE, [&](t_atom_long at, t_atom_long left) {
    return write(fd, buf + at, static_cast<size_t>(left));
  });
  if (err) return err;
  if (nocache && start >= 0) {
    // The kernel does not drop pages that are still waiting to be written, so the data is flushed
    // before the advice is given.
    fdatasync(fd);
    posix_fadvise(fd, start, *done, POSIX_FADV_DONTNEED);
  }
  return 0;
}

// The checks a read and a write share: SYSFILE_ERR_PARAM (and *count 0 where there is a count) for
// a null handle or count, a negative count or a missing buffer.
t_yol_err check_transfer(t_filehandle fh, t_atom_long *count, const void *buffer) {
  if (!fh || !count) return SYSFILE_ERR_PARAM;
  // A null buffer is accepted with a count of 0, since nothing is moved then.
  if (*count < 0 || (*count > 0 && !buffer)) {
    *count = 0;
    return SYSFILE_ERR_PARAM;
  }
  return 0;
}

// On return *count is the number of bytes delivered. A short read from memory gives 0, while a
// file that ends too early gives SYSFILE_ERR_EOF, so callers that need every byte must compare the
// count too.
t_yol_err do_read(t_filehandle fh, t_atom_long *count, void *buffer, bool nocache) {
  if (t_yol_err err = check_transfer(fh, count, buffer)) return err;
  if (is_memory(fh)) {
    // With a size of 10 and a position of 8, a request for 5 bytes is cut to 2 and still succeeds.
    t_atom_long avail = fh->fh_size - fh->fh_position;
    if (avail < 0) avail = 0;
    if (*count > avail) *count = avail;
    // The test keeps memcpy away from a null block, which sysfile_openptrsize accepts for length
    // 0.
    if (*count > 0) std::memcpy(buffer, memory_bytes(fh) + fh->fh_offset + fh->fh_position, static_cast<size_t>(*count));
    fh->fh_position += *count;
    return 0;
  }
  t_atom_long want = *count;
  if (is_window(fh)) {
    int64_t p = 0;
    t_yol_err err = file_tell(fh, &p);
    if (err) {
      *count = 0;
      return err;
    }
    // Both e and p are positions in the whole file. For a window at offset 100 of size 50 with the
    // file at 140, a request for 20 is cut to 10, because the window ends at 150; that read
    // returns 0, and the next one SYSFILE_ERR_EOF.
    int64_t e = static_cast<int64_t>(fh->fh_offset) + fh->fh_size;
    if (e <= p) {
      *count = 0;
      return SYSFILE_ERR_EOF;
    }
    if (e <= p + want) want = static_cast<t_atom_long>(e - p);
  }
  t_atom_long done = 0;
  t_yol_err err = raw_read(fh->fh_fd, static_cast<char *>(buffer), want, &done, nocache);
  *count = done;
  if (err) return err;
  // Here want is already cut to the window, so a shortfall means the file itself ended.
  return done < want ? SYSFILE_ERR_EOF : 0;
}

t_yol_err do_write(t_filehandle fh, t_atom_long *count, const void *buffer, bool nocache) {
  if (t_yol_err err = check_transfer(fh, count, buffer)) return err;
  if (is_memory(fh) || fh->fh_fd < 0) {  // no file behind the handle
    *count = 0;
    return SYSFILE_ERR_BADREF;
  }
  // After a failure part way, *count tells how much the file did take.
  t_atom_long done = 0;
  t_yol_err err = raw_write(fh->fh_fd, static_cast<const char *>(buffer), *count, &done, nocache);
  *count = done;
  return err;
}

// The memory block's allocated bytes beyond the data's start; -1 when unknown.
int64_t memory_capacity(t_filehandle fh) {
  // As the size is also the limit, a caller's block cut shorter by sysfile_seteof cannot be made
  // longer again.
  if (fh->fh_flags & SYSFILE_PTRSIZE) return fh->fh_size;  // the caller's block: its size is all we know
  return static_cast<int64_t>(sysmem_handlesize(fh->fh_memory)) - fh->fh_offset;
}

// Reads exactly the handle's remaining length into dst (len bytes); the read's result.
t_yol_err read_all(t_filehandle fh, char *dst, t_atom_long len) {
  // Reading begins at the current position, while callers pass the full length from
  // sysfile_geteof. A handle standing at byte 10 of 50 delivers 40 bytes, which is reported as
  // SYSFILE_ERR_EOF.
  t_atom_long n = len;
  t_yol_err err = sysfile_read(fh, &n, dst);
  if (!err && n < len) err = SYSFILE_ERR_EOF;
  return err;
}

// Grows a handle to at least need bytes (more for room); false when memory ran out.
bool ensure(t_handle h, t_ptr_size need, t_ptr_size spare) {
  // The handle is never made smaller here, so it may end up larger than the text;
  // sysfile_readtextfile trims it at the end.
  if (sysmem_handlesize(h) >= need) return true;
  return sysmem_resizehandle(h, need + spare) == 0;
}

// The break text of the lowest line-break bit; null when none is set.
const char *break_text(t_atom_long flags, t_atom_long *len) {
  *len = 1;
  // The order of the tests settles which break wins when several bits are set.
  if (flags & TEXT_LB_NATIVE) return "\n";
  if (flags & TEXT_LB_MAC) return "\r";
  if (flags & TEXT_LB_PC) {
    *len = 2;
    return "\r\n";
  }
  if (flags & TEXT_LB_UNIX) return "\n";
  return nullptr;
}

bool has_bom(const char *p, t_ptr_size n) {
  // The length is tested first, so that a text of fewer than three bytes is not read past its end.
  return n > 2 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
         static_cast<unsigned char>(p[2]) == 0xBF;
}

// Converts the handle's text (len bytes, followed by a zero byte when zero) to UTF-8 in place.
t_yol_err convert_encoding(t_handle h, t_ptr_size len, bool zero) {
  t_atom_long ascii = 0;
  // The terminator is counted so that it moves along with the text when a byte order mark is
  // removed: 8 bytes plus a zero make 9, and 6 remain after the mark is gone. The ranges overlap,
  // hence memmove.
  t_ptr_size guessed = len + (zero ? 1 : 0);
  t_symbol *enc = charset_whichencoding(*h, static_cast<t_atom_long>(guessed), &ascii);
  if (!enc || enc == gensym("utf-8")) {
    if (has_bom(*h, len)) {
      std::memmove(*h, *h + 3, guessed - 3);
      sysmem_resizehandle(h, guessed - 3);
    }
    return 0;
  }
  t_charset_converter *cv = charset_converter_new(enc, gensym("utf-8"));
  // The handle still holds the unconverted text on this failure.
  if (!cv) return -1;
  char *out = nullptr;
  t_atom_long outlen = 0;
  // The terminator is added after the conversion: one zero byte is no character of a 16-bit text.
  t_yol_err err = charset_converter_convert(cv, *h, static_cast<t_atom_long>(len), &out, &outlen);
  charset_converter_free(cv);
  if (err || !out) {
    if (out) sysmem_freeptr(out);
    return -1;
  }
  // The start of the block stays in out, since that is the pointer to free; only text steps over
  // the mark.
  const char *text = out;
  t_ptr_size n = static_cast<t_ptr_size>(outlen);
  if (has_bom(text, n)) {
    text += 3;
    n -= 3;
  }
  // UTF-8 may need more or fewer bytes than the source, so the handle is fitted to the result
  // before the copy.
  if (sysmem_resizehandle(h, n + (zero ? 1 : 0))) {
    sysmem_freeptr(out);
    return -1;
  }
  if (n) std::memcpy(*h, text, n);
  if (zero) (*h)[n] = 0;
  sysmem_freeptr(out);
  return 0;
}

}  // namespace

namespace yol_files {

// This must be called right after the failing call, before another library call can change errno.
t_atom_long last_error() { return sysfile_errno(errno); }

}  // namespace yol_files

YOL_BEGIN_C

t_atom_long sysfile_errno(int err) {
  // Several system errors share one result, so the original errno cannot be recovered from it.
  // Anything not listed becomes SYSFILE_ERR_IO.
  switch (err) {
    case 0: return 0;
    case ENOENT: return SYSFILE_ERR_NOTFOUND;
    case EACCES: return SYSFILE_ERR_ACCESS;
    case EPERM: return SYSFILE_ERR_PERM;
    case EROFS: return SYSFILE_ERR_WRITEPROT;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return SYSFILE_ERR_NOSPACE;
    case EEXIST:
    case ENOTEMPTY: return SYSFILE_ERR_DUPLICATE;
    case EMFILE:
    case ENFILE: return SYSFILE_ERR_TOOMANY;
    case ENAMETOOLONG:
    case EILSEQ: return SYSFILE_ERR_BADNAME;
    case EBUSY: return SYSFILE_ERR_BUSY;
    case ETXTBSY: return SYSFILE_ERR_LOCKED;
    case EBADF: return SYSFILE_ERR_BADREF;
    case EINVAL:
    case ENOTDIR:
    case EISDIR: return SYSFILE_ERR_PARAM;
    case ENOMEM: return SYSFILE_ERR_MEMORY;
    case EFBIG:
    case EOVERFLOW: return SYSFILE_ERR_POS;
    default: return SYSFILE_ERR_IO;
  }
}

// The cleared structure is a plain file handle: no memory, flags, offset or owner. Memory openers
// pass -1. On a null result the descriptor has not been closed and remains the caller's to close.
t_filehandle sysfile_newfd(int fd) {
  t_filehandle fh = static_cast<t_filehandle>(sysmem_newptrclear(sizeof(t_filestruct)));
  if (fh) fh->fh_fd = fd;
  return fh;
}

// The backing store is released first, then the owner is told, and the handle itself goes last.
// The handle is gone even when an error is returned, so a caller must not close it again.
t_yol_err sysfile_close(t_filehandle fh) {
  if (!fh) return SYSFILE_ERR_PARAM;
  t_yol_err result = 0;
  if (fh->fh_memory) {
    // Resources do not exist here: memory marked as one is left to whoever made it.
    if (!(fh->fh_flags & (SYSFILE_RESOURCE | SYSFILE_BORROWED_MEM))) {
      if (fh->fh_flags & SYSFILE_PTRSIZE)
        sysmem_freeptr(fh->fh_memory);  // the block holding the caller's pointer, never the data
      else
        sysmem_freehandle(fh->fh_memory);
    }
    fh->fh_memory = nullptr;
  } else if (!(fh->fh_flags & (SYSFILE_RESFILE | SYSFILE_BORROWED_FILE)) && fh->fh_fd >= 0) {
    // Linux releases the descriptor even when close is interrupted. Trying again could close a
    // file that another thread has just opened under the same number.
    if (close(fh->fh_fd) != 0 && errno != EINTR) result = yol_files::last_error();
    fh->fh_fd = -1;
  }
  // The owner is told while the handle still exists, but its memory or file is already released.
  // An owner without an fclose method is passed over.
  if (fh->fh_owner) {
    method f = getfn(fh->fh_owner, gensym("fclose"));
    if (f) selector_call<void *(*)(t_object *)>(f, fh->fh_owner);
  }
  sysmem_freeptr(fh);
  return result;
}

void sysfile_setobject(t_filehandle fh, t_object *owner) {
  if (fh) fh->fh_owner = owner;
}

t_yol_err sysfile_read(t_filehandle fh, t_atom_long *count, void *buffer) { return do_read(fh, count, buffer, false); }

// For memory handles this is the same as sysfile_read, as there is no file cache to drop.
t_yol_err sysfile_readnocache(t_filehandle fh, t_atom_long *count, void *buffer) {
  return do_read(fh, count, buffer, true);
}

t_yol_err sysfile_write(t_filehandle fh, t_atom_long *count, const void *buffer) {
  return do_write(fh, count, buffer, false);
}

// Each call waits for the data to reach the disk, so many small writes this way are slow.
t_yol_err sysfile_writenocache(t_filehandle fh, t_atom_long *count, const void *buffer) {
  return do_write(fh, count, buffer, true);
}

t_yol_err sysfile_getpos(t_filehandle fh, t_atom_long *pos) {
  if (!fh || !pos) return SYSFILE_ERR_PARAM;
  if (is_memory(fh)) {
    *pos = fh->fh_position;
    return 0;
  }
  int64_t p = 0;
  t_yol_err err = file_tell(fh, &p);
  if (err) return err;
  // Window positions are relative to the window: raw position 140 with offset 100 is reported as
  // 40.
  if (is_window(fh)) p -= fh->fh_offset;
  // A position beyond 32 bits is refused rather than cut to a wrong number.
  if (p > INT32_MAX) return SYSFILE_ERR_POS;
  *pos = static_cast<t_atom_long>(p);
  return 0;
}

// Plain files follow lseek and may be placed beyond their end; memory and windows are held between
// their start and end.
t_yol_err sysfile_setpos(t_filehandle fh, t_atom_long mode, t_atom_long offset) {
  if (!fh) return SYSFILE_ERR_PARAM;
  if (!is_memory(fh) && !is_window(fh)) {
    int whence = mode == SYSFILE_FROMSTART ? SEEK_SET : mode == SYSFILE_FROMLEOF ? SEEK_END
                 : mode == SYSFILE_FROMMARK ? SEEK_CUR : -1;
    if (whence < 0) return SYSFILE_ERR_PARAM;
    // The whence value is known to be valid here, so EINVAL means the target lies before the start
    // of the file.
    if (lseek(fh->fh_fd, offset, whence) < 0) return errno == EINVAL ? SYSFILE_ERR_POS : yol_files::last_error();
    return 0;
  }
  // Memory and windows work on raw positions, offset + the relative position.
  const int64_t start = fh->fh_offset;
  const int64_t size = fh->fh_size;
  const int64_t end = start + size;
  int64_t raw = 0;
  switch (mode) {
    // For start 100 and size 50, offset 20 gives 120, offset 70 stops at 150 and offset -5 at 100.
    case SYSFILE_FROMSTART: raw = start + (offset < 0 ? 0 : (offset < size ? offset : size)); break;
    // Offsets from the end are negative: with the same numbers -20 gives 130, -80 stops at 100,
    // and a positive one stays at 150.
    case SYSFILE_FROMLEOF: raw = start + (offset < 0 ? (size + offset > 0 ? size + offset : 0) : size); break;
    case SYSFILE_FROMMARK: {
      int64_t r = 0;
      if (is_memory(fh)) {
        r = start + fh->fh_position;
      } else {
        t_yol_err err = file_tell(fh, &r);
        if (err) return err;
      }
      if (r >= end) return 0;
      int64_t target = r + offset;
      // From raw position 140, a step of 30 stops at 150 and a step of -60 at 100.
      raw = target < end ? (target < start ? start : target) : end;
      break;
    }
    default: return 0;
  }
  if (is_memory(fh)) {
    // Memory positions are kept without the offset, which do_read adds again when it copies.
    fh->fh_position = static_cast<t_int32>(raw - start);
    return 0;
  }
  if (lseek(fh->fh_fd, raw, SEEK_SET) < 0) return yol_files::last_error();
  return 0;
}

t_yol_err sysfile_geteof(t_filehandle fh, t_atom_long *length) {
  if (!fh || !length) return SYSFILE_ERR_PARAM;
  // The size set when the memory or window was opened is reported, without looking at the real
  // file.
  if (is_memory(fh) || is_window(fh)) {
    *length = fh->fh_size;
    return 0;
  }
  struct stat st;
  if (fstat(fh->fh_fd, &st) != 0) return yol_files::last_error();
  if (st.st_size > INT32_MAX) return SYSFILE_ERR_POS;
  *length = static_cast<t_atom_long>(st.st_size);
  return 0;
}

t_yol_err sysfile_seteof(t_filehandle fh, t_atom_long length) {
  if (!fh) return SYSFILE_ERR_PARAM;
  if (is_memory(fh)) {
    // Memory is never reallocated here; the length can only move within the block that already
    // exists.
    if (length < 0 || length > memory_capacity(fh)) return -1;
    fh->fh_size = length;
    // The position is pulled back so that it does not lie beyond the new end.
    if (fh->fh_position > length) fh->fh_position = length;
    return 0;
  }
  if (length < 0) return SYSFILE_ERR_PARAM;
  // A longer length fills the gap with zero bytes, and the file position does not move.
  if (ftruncate(fh->fh_fd, length) != 0) return yol_files::last_error();
  return 0;
}

// The block carries no terminator and its length is not returned, so a caller has to ask
// sysfile_geteof for it. On success the caller owns the block.
t_yol_err sysfile_readtoptr(t_filehandle fh, char **ptr) {
  if (!fh || !ptr) return SYSFILE_ERR_PARAM;
  *ptr = nullptr;
  t_atom_long len = 0;
  t_yol_err err = sysfile_geteof(fh, &len);
  if (err) return err;
  // An empty file still gives a block (of one byte): the read succeeds with nothing in it.
  char *p = static_cast<char *>(sysmem_newptr(len > 0 ? static_cast<t_ptr_size>(len) : 1));
  if (!p) return -1;
  err = read_all(fh, p, len);
  if (err) {
    sysmem_freeptr(p);  // nothing half-read is handed out
    return err;
  }
  *ptr = p;
  return 0;
}

t_yol_err sysfile_readtohandle(t_filehandle fh, char ***handle) {
  if (!fh || !handle) return SYSFILE_ERR_PARAM;
  *handle = nullptr;
  t_atom_long len = 0;
  t_yol_err err = sysfile_geteof(fh, &len);
  if (err) return err;
  t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(len));
  if (!h) return -1;
  // The handle is locked so that its block stays in place while the read fills it; the earlier
  // lock state is put back before the handle is freed or handed out.
  t_atom_long state = sysmem_lockhandle(h, 1);
  err = read_all(fh, *h, len);
  sysmem_lockhandle(h, state);
  if (err) {
    sysmem_freehandle(h);
    return err;
  }
  *handle = h;
  return 0;
}

t_yol_err sysfile_spoolcopy(t_filehandle src, t_filehandle dst, t_atom_long count) {
  if (!src || !dst || count < 0) return SYSFILE_ERR_PARAM;
  // A count of 0 stands for the source's whole length. Copying still begins at its current
  // position, so from the middle only the rest is copied.
  if (count == 0) {
    t_yol_err err = sysfile_geteof(src, &count);
    if (err) return err;
  }
  char buf[kChunk];
  t_atom_long left = count;
  while (left > 0) {
    // A copy of 2500 bytes goes in steps of 1024, 1024 and 452.
    t_atom_long n = left < kChunk ? left : kChunk;
    t_yol_err err = sysfile_read(src, &n, buf);
    if (err && err != SYSFILE_ERR_EOF) return err;  // a failed read is reported, never a success
    // The bytes that arrive together with SYSFILE_ERR_EOF are the tail of the source and must
    // still be written.
    if (n > 0) {
      t_atom_long put = n;
      t_yol_err werr = sysfile_write(dst, &put, buf);
      if (werr) return werr;
      left -= n;
    }
    // Both tests are needed: files report the end as an error, memory merely as a count of 0.
    // Ending before count bytes is still a success.
    if (n == 0 || err == SYSFILE_ERR_EOF) break;  // the source has no more bytes
  }
  return 0;
}

t_yol_err sysfile_readtextfile(t_filehandle fh, t_handle htext, t_atom_long limit, t_atom_long flags) {
  if (!fh || !htext) return -1;
  const bool zero = (flags & TEXT_NULL_TERMINATE) != 0;
  t_atom_long len = 0;
  if (sysfile_geteof(fh, &len)) return -1;
  if (limit > 0 && limit < len) len = limit;
  if (sysmem_resizehandle(htext, static_cast<t_ptr_size>(len) + (zero ? 1 : 0))) return -1;
  t_atom_long state = sysmem_lockhandle(htext, 1);
  t_yol_err result = 0;
  t_ptr_size textlen = 0;
  t_atom_long brlen = 0;
  const char *br = break_text(flags, &brlen);
  if (!br) {
    t_atom_long n = len;
    t_yol_err err = sysfile_read(fh, &n, *htext);
    // Meeting the end early is accepted; the text is then what was read, and the handle shrinks to
    // it.
    if (err && err != SYSFILE_ERR_EOF) result = -1;
    textlen = static_cast<t_ptr_size>(n);
    if (!result && textlen < static_cast<t_ptr_size>(len)) sysmem_resizehandle(htext, textlen + (zero ? 1 : 0));
  } else {
    char chunk[kChunk];
    // The flag lives outside the chunk loop, so a CR at the end of one chunk and an LF at the
    // start of the next still count as one break.
    bool after_cr = false;
    // Only a two-byte break can make the text longer than the file, so only then is extra room
    // asked for.
    const t_ptr_size spare = brlen > 1 ? 32 : 0;
    for (;;) {
      t_atom_long n = kChunk;
      t_yol_err err = sysfile_read(fh, &n, chunk);
      if (err && err != SYSFILE_ERR_EOF) {
        result = -1;
        break;
      }
      for (t_atom_long i = 0; i < n && !result; i++) {
        char c = chunk[i];
        // The CR has already put out the break, so its LF is dropped. With TEXT_LB_PC, "a\nb"
        // grows from 3 bytes to 4, while "a\r\nb" stays at 4.
        if (c == '\n' && after_cr) {
          after_cr = false;
          continue;
        }
        after_cr = c == '\r';
        t_atom_long w = (c == '\r' || c == '\n') ? brlen : 1;
        if (!ensure(htext, textlen + static_cast<t_ptr_size>(w), spare)) {
          result = -1;
          break;
        }
        // A width of 1 also fits a single-byte break, so the character itself has to be tested
        // too.
        if (w == 1 && c != '\r' && c != '\n')
          (*htext)[textlen] = c;
        else
          std::memcpy(*htext + textlen, br, static_cast<size_t>(brlen));
        textlen += static_cast<t_ptr_size>(w);
      }
      // A short chunk ends the loop as well, because memory handles report no error at their end.
      if (result || n < kChunk || err == SYSFILE_ERR_EOF) break;
    }
    if (!result && sysmem_resizehandle(htext, textlen + (zero ? 1 : 0))) result = -1;
  }
  // The zero byte goes after the text and is not counted in textlen.
  if (!result && zero) (*htext)[textlen] = 0;
  if (!result && !(flags & TEXT_ENCODING_USE_FILE)) result = convert_encoding(htext, textlen, zero);
  sysmem_lockhandle(htext, state);
  return result;
}

t_yol_err sysfile_writetextfile(t_filehandle fh, t_handle htext, t_atom_long flags) {
  if (!fh || !htext) return -1;
  t_ptr_size len = sysmem_handlesize(htext);
  // One trailing zero is taken as the terminator and not written; further zeros before it are kept
  // as text.
  if (len > 0 && (*htext)[len - 1] == 0) len--;
  t_atom_long brlen = 0;
  const char *br = break_text(flags, &brlen);
  if (!br) {
    t_atom_long n = static_cast<t_atom_long>(len);
    if (sysfile_write(fh, &n, *htext)) return -1;
  } else {
    // At most 1023 bytes are waiting when a character is added, so a two-byte break brings them to
    // 1025, which still fits.
    char chunk[kChunk + 2];
    t_atom_long used = 0;
    bool after_cr = false;
    for (t_ptr_size i = 0; i < len; i++) {
      char c = (*htext)[i];
      if (c == '\n' && after_cr) {
        after_cr = false;
        continue;
      }
      after_cr = c == '\r';
      if (c == '\r' || c == '\n') {
        std::memcpy(chunk + used, br, static_cast<size_t>(brlen));
        used += brlen;
      } else {
        chunk[used++] = c;
      }
      if (used >= kChunk) {
        t_atom_long n = used;
        if (sysfile_write(fh, &n, chunk)) return -1;
        used = 0;
      }
    }
    if (used > 0) {
      t_atom_long n = used;
      if (sysfile_write(fh, &n, chunk)) return -1;
    }
  }
  t_atom_long pos = 0;
  // The file is cut where the text ends, so nothing of a longer older text remains: 200 bytes
  // written from the start over 500 leave 200.
  if (sysfile_getpos(fh, &pos) || sysfile_seteof(fh, pos)) return -1;
  return 0;
}

t_yol_err sysfile_openhandle(char **h, t_atom_long flags, t_filehandle *fh) {
  if (!fh) return SYSFILE_ERR_PARAM;
  *fh = nullptr;
  if (!h) return SYSFILE_ERR_PARAM;
  t_ptr_size size = sysmem_handlesize(h);
  // The size is kept in 32 bits, so a larger block is refused.
  if (size > INT32_MAX) return SYSFILE_ERR_POS;
  t_filehandle x = sysfile_newfd(-1);
  if (!x) return SYSFILE_ERR_MEMORY;
  x->fh_memory = h;
  // The handle remains the caller's: sysfile_close does not free it, and it must live as long as
  // fh is in use. The size is taken once, so a later resize goes unnoticed.
  x->fh_flags = static_cast<t_int32>(flags | SYSFILE_BORROWED_MEM);
  x->fh_size = static_cast<t_int32>(size);
  *fh = x;
  return 0;
}

t_yol_err sysfile_openptrsize(char *p, t_atom_long length, t_atom_long flags, t_filehandle *fh) {
  if (!fh) return SYSFILE_ERR_PARAM;
  *fh = nullptr;
  if (length < 0 || (!p && length > 0)) return SYSFILE_ERR_PARAM;
  // The small holder gives a plain pointer the same pointer-to-pointer form as a handle, so
  // reading needs no separate case. The data is not copied and must outlive fh.
  char **holder = static_cast<char **>(sysmem_newptr(sizeof(char *)));
  if (!holder) return SYSFILE_ERR_MEMORY;
  t_filehandle x = sysfile_newfd(-1);
  if (!x) {
    sysmem_freeptr(holder);
    return SYSFILE_ERR_MEMORY;
  }
  *holder = p;
  x->fh_memory = holder;
  x->fh_flags = static_cast<t_int32>(flags | SYSFILE_PTRSIZE);
  x->fh_size = length;
  *fh = x;
  return 0;
}

// The given handle itself becomes the window; no second one is made. Calling it again replaces the
// window, with the offset still counted from the start of the file or block.
t_yol_err sysfile_subfile(t_filehandle fh, t_atom_long offset, t_atom_long size) {
  if (!fh || offset < 0 || size < 0) return SYSFILE_ERR_PARAM;
  fh->fh_position = 0;
  fh->fh_offset = offset;
  fh->fh_size = size;
  fh->fh_flags |= SYSFILE_SUBFILE;
  // A file's position has to be moved to the window's start; for memory, setting fh_position to 0
  // has done that.
  if (!is_memory(fh) && lseek(fh->fh_fd, offset, SEEK_SET) < 0) return yol_files::last_error();
  return 0;
}

YOL_END_C
