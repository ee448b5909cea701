// The tool file: buffered byte streams on files and memory handles.
#include <cstring>
#include <mutex>

#include "obj/class_internal.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_toolfile.h"

// Moves bytes between callers and either an open file or a memory handle. A file reader refills
// the object's own buffer as it runs dry, while a handle reader points t_current and t_readlimit
// straight into the locked block. Writers fill the buffer up to t_writelimit, and write_out then
// sends it to the file or appends it to the handle. The block and number calls are loops over
// toolfile_getc and toolfile_putc, so end and error handling sits in those two. When opening
// fails, toolfile_new leaves the code here.
t_int16 g_yol_file_error = 0;

namespace {

t_messlist *s_class = nullptr;

t_toolfile *make() {
  static std::once_flag once;
  std::call_once(once, [] {
    c_setup(nullptr, nullptr, 0, nullptr);
    // The object size is passed as a t_int16, so the structure, buffer included, has to stay
    // within 32767 bytes.
    c_new(gensym("toolfile"), yol_method(toolfile_free), static_cast<t_int16>(sizeof(t_toolfile)), 1, 1);
    c_install(&s_class);
  });
  auto *x = static_cast<t_toolfile *>(newobject(s_class));
  if (!x) return nullptr;
  // newobject clears nothing past the header: start from a known state.
  std::memset(reinterpret_cast<char *>(x) + offsetof(t_toolfile, t_file), 0,
              sizeof(t_toolfile) - offsetof(t_toolfile, t_file));
  return x;
}

t_atom_long handle_size(t_handle h) { return h ? static_cast<t_atom_long>(sysmem_handlesize(h)) : 0; }

// Writes the buffered bytes out; answers the error (0 when none).
t_atom_long write_out(t_toolfile *x) {
  const t_atom_long n = static_cast<t_atom_long>(x->t_current - x->t_buffer);
  if (n <= 0) return 0;
  t_atom_long err = 0;
  if (x->t_file) {
    t_atom_long count = n;
    err = sysfile_write(x->t_file, &count, x->t_buffer);
    // A short write that reports no error still counts as a failure, since part of the buffer did
    // not reach the file.
    if (!err && count != n) err = SYSFILE_ERR_NOSPACE;
  } else if (x->t_data) {
    const t_atom_long had = handle_size(x->t_data);
    err = sysmem_resizehandle(x->t_data, static_cast<t_ptr_size>(had + n));
    if (!err) std::memcpy(*x->t_data + had, x->t_buffer, static_cast<size_t>(n));
  }
  // The buffer is emptied only on success; after an error its bytes stay and t_current does not
  // move.
  if (!err) x->t_current = x->t_buffer;
  return err;
}

// Refills the buffer from the file; false at the end.
bool refill(t_toolfile *x) {
  if (!x->t_file || x->t_atend) return false;
  t_atom_long count = TOOLFILE_BUFSIZE;
  const t_yol_err err = sysfile_read(x->t_file, &count, x->t_buffer);
  // Reaching the end during a read is no read error, and bytes delivered along with that code are
  // still used because count is tested separately.
  if (err && err != SYSFILE_ERR_EOF) x->t_readerror = 1;
  if (count <= 0) {
    x->t_atend = 1;
    return false;
  }
  x->t_current = x->t_buffer;
  x->t_readlimit = x->t_buffer + count;
  return true;
}

}  // namespace

YOL_BEGIN_C

t_toolfile *toolfile_new(const char *name, short path, t_int32 type) {
  t_filehandle fh = nullptr;
  t_yol_err err = type ? path_createsysfile(name, path, type, &fh) : path_opensysfile(name, path, &fh, SYSFILE_READ_PERM);
  if (err || !fh) {
    g_yol_file_error = static_cast<t_int16>(err ? err : -1);
    return nullptr;
  }
  // An existing file's old contents are cut off here, so a shorter new text leaves no old tail.
  if (type) sysfile_seteof(fh, 0);
  t_toolfile *x = make();
  if (!x) {
    sysfile_close(fh);
    return nullptr;
  }
  x->t_file = fh;
  x->t_path = path;
  x->t_writing = type ? 1 : 0;
  x->t_current = x->t_buffer;
  // With both pointers at the buffer's start a reader looks empty, which makes the first
  // toolfile_getc refill.
  x->t_readlimit = x->t_buffer;
  x->t_writelimit = type ? x->t_buffer + TOOLFILE_BUFSIZE : nullptr;
  return x;
}

t_toolfile *toolfile_fromhandle(t_handle h, t_atom_long size) {
  if (!h) return nullptr;
  t_toolfile *x = make();
  if (!x) return nullptr;
  const t_atom_long have = handle_size(h);
  // A negative or too large size means the whole block: for a 100-byte handle, 40 stays 40, but -1
  // or 500 becomes 100.
  if (size > have || size < 0) size = have;
  x->t_data = h;
  // The block must stay locked while t_current and t_readlimit point into it; the earlier lock
  // state is kept for toolfile_free to restore.
  x->t_oldlock = static_cast<t_int16>(sysmem_lockhandle(h, 1));
  x->t_borrowed = 1;
  x->t_current = reinterpret_cast<unsigned char *>(*h);
  x->t_readlimit = x->t_current + size;
  return x;
}

t_toolfile *toolfile_tohandle(t_handle h) {
  if (!h) return nullptr;
  t_toolfile *x = make();
  if (!x) return nullptr;
  // write_out appends at the handle's current end, so old contents would otherwise precede the new
  // bytes.
  sysmem_resizehandle(h, 0);
  x->t_data = h;
  x->t_borrowed = 1;
  x->t_writing = 1;
  x->t_current = x->t_buffer;
  x->t_readlimit = x->t_buffer;
  x->t_writelimit = x->t_buffer + TOOLFILE_BUFSIZE;
  return x;
}

// Answers the byte as 0 to 255, so a 0xFF byte (255) stays distinct from -1, the answer for the
// end, a null pointer or a tool file opened for writing. The end is remembered in t_atend until a
// seek clears it.
t_atom_long toolfile_getc(t_toolfile *x) {
  if (!x || x->t_writing) return -1;
  if (x->t_atend) return -1;
  if (x->t_current >= x->t_readlimit && !refill(x)) {
    x->t_atend = 1;
    return -1;
  }
  return *x->t_current++;
}

t_atom_long toolfile_fread(t_toolfile *x, void *dst, t_atom_long n) {
  auto *d = static_cast<unsigned char *>(dst);
  t_atom_long got = 0;
  for (; got < n; got++) {
    const t_atom_long c = toolfile_getc(x);
    if (c < 0) break;
    d[got] = static_cast<unsigned char>(c);
  }
  return got;
}

t_atom_long toolfile_putc(t_toolfile *x, t_atom_long byte) {
  if (!x || !x->t_writing) return -1;
  // A full buffer is written out when the next byte arrives, not when the last place is filled.
  // After a failure here the error stays in t_writeerror, and later calls on the full buffer
  // answer -1 without trying again.
  if (x->t_current >= x->t_writelimit) {
    if (x->t_writeerror) return -1;
    const t_atom_long err = write_out(x);
    if (err) {
      x->t_writeerror = static_cast<t_int16>(err);
      return -1;
    }
  }
  *x->t_current++ = static_cast<unsigned char>(byte);
  return 0;
}

t_atom_long toolfile_fwrite(t_toolfile *x, const void *src, t_atom_long n) {
  const auto *s = static_cast<const unsigned char *>(src);
  t_atom_long put = 0;
  for (; put < n; put++)
    if (toolfile_putc(x, s[put]) < 0) break;
  return put;
}

void toolfile_flush(t_toolfile *x) {
  if (x && x->t_writing) write_out(x);
}

void toolfile_seek(t_toolfile *x, t_atom_long position) {
  if (!x) return;
  // Pending bytes belong at the old position, so they go out before the file position moves.
  if (x->t_writing) toolfile_flush(x);
  if (x->t_file) {
    sysfile_setpos(x->t_file, SYSFILE_FROMSTART, position);
    // Buffered bytes come from the old position; dropping them forces a refill from the new one.
    if (!x->t_writing) x->t_current = x->t_readlimit = x->t_buffer;
  } else if (x->t_data && !x->t_writing) {
    unsigned char *base = reinterpret_cast<unsigned char *>(*x->t_data);
    const t_atom_long size = static_cast<t_atom_long>(x->t_readlimit - base);
    x->t_current = base + (position < 0 ? 0 : position > size ? size : position);
  }
  // Without this, toolfile_getc would keep answering -1 after a seek back from the end.
  x->t_atend = 0;
  x->t_readerror = 0;
}

t_atom_long toolfile_tell(t_toolfile *x) {
  if (!x) return 0;
  if (x->t_file) {
    t_atom_long pos = 0;
    sysfile_getpos(x->t_file, &pos);
    return pos;
  }
  if (x->t_data && !x->t_writing) return static_cast<t_atom_long>(x->t_current - reinterpret_cast<unsigned char *>(*x->t_data));
  // For a handle being written, the position counts bytes still buffered: 300 in the handle and 20
  // waiting give 320.
  return handle_size(x->t_data) + static_cast<t_atom_long>(x->t_current - x->t_buffer);
}

t_atom_long toolfile_length(t_toolfile *x) {
  if (!x) return 0;
  if (x->t_file) {
    t_atom_long len = 0;
    sysfile_geteof(x->t_file, &len);
    return len;
  }
  if (x->t_data && !x->t_writing) return static_cast<t_atom_long>(x->t_readlimit - reinterpret_cast<unsigned char *>(*x->t_data));
  return handle_size(x->t_data);
}

t_atom_long toolfile_error(t_toolfile *x) { return x ? x->t_writeerror : 0; }

// Turns a file reader into a reader of a memory copy of everything not yet consumed. With a length
// of 1000, a file position of 512 and 12 unread buffered bytes, the copy holds 488 + 12 = 500
// bytes.
t_atom_long toolfile_burp(t_toolfile *x) {
  if (!x || !x->t_file || x->t_writing) return 0;
  // What the buffer holds is part of the rest: start the copy from the bytes not yet used.
  const t_atom_long buffered = static_cast<t_atom_long>(x->t_readlimit - x->t_current);
  t_atom_long pos = 0, len = 0;
  sysfile_getpos(x->t_file, &pos);
  sysfile_geteof(x->t_file, &len);
  const t_atom_long rest = (len > pos ? len - pos : 0) + buffered;
  t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(rest));
  if (!h) return 0;
  if (buffered > 0) std::memcpy(*h, x->t_current, static_cast<size_t>(buffered));
  t_atom_long count = rest - buffered;
  if (count > 0) sysfile_read(x->t_file, &count, *h + buffered);
  const t_atom_long got = buffered + (count > 0 ? count : 0);
  if (!x->t_borrowed) sysfile_close(x->t_file);
  x->t_file = nullptr;
  x->t_data = h;
  x->t_oldlock = static_cast<t_int16>(sysmem_lockhandle(h, 1));
  x->t_current = reinterpret_cast<unsigned char *>(*h);
  // The limit follows the bytes actually obtained, so a short read does not expose the unfilled
  // end of the block.
  x->t_readlimit = x->t_current + got;
  x->t_atend = 0;
  x->t_borrowed = 0;
  return x->t_oldlock;
}

// Frees the handle even when it was borrowed, so whoever supplied it must not use it afterwards.
// Clearing t_data keeps toolfile_free from touching it again.
void toolfile_freedata(t_toolfile *x) {
  if (!x || !x->t_data) return;
  sysmem_lockhandle(x->t_data, 0);
  sysmem_freehandle(x->t_data);
  x->t_data = nullptr;
  x->t_current = x->t_readlimit = x->t_buffer;
}

void toolfile_free(t_toolfile *x) {
  if (!x) return;
  if (x->t_writing) {
    // Flushing has to come before the close, or the last partly filled buffer would be lost.
    toolfile_flush(x);
    if (x->t_file && !x->t_borrowed) sysfile_close(x->t_file);
  } else if (x->t_data) {
    sysmem_lockhandle(x->t_data, x->t_oldlock);
    if (!x->t_borrowed) sysmem_freehandle(x->t_data);  // a burped copy is the tool file's own
  } else if (x->t_file && !x->t_borrowed) {
    sysfile_close(x->t_file);
  }
  x->t_file = nullptr;
  x->t_data = nullptr;
}

t_atom_long toolfile_check(t_toolfile *x, t_uint32 header) {
  if (!x) return 1;
  x->t_header = header;
  return header == 2 || header == 3 ? 0 : 1;
}

static t_atom_long read_numbers(t_toolfile *x, void *dst, t_atom_long n, int width, bool big) {
  t_atom_long done = 0;
  for (; done < n; done++) {
    unsigned char b[4];
    // A number cut off by the end is not stored or counted, though its bytes are consumed: 7 bytes
    // read as 4-byte numbers give 1.
    if (toolfile_fread(x, b, width) != width) break;
    t_uint32 v = 0;
    // Index i runs from the most significant byte down. The bytes 12 34 (hex) give 0x1234 when big
    // is set and 0x3412 otherwise, whatever the machine's own byte order.
    for (int i = 0; i < width; i++) v |= static_cast<t_uint32>(b[big ? i : width - 1 - i]) << (8 * (width - 1 - i));
    if (width == 4)
      static_cast<t_int32 *>(dst)[done] = static_cast<t_int32>(v);
    else
      static_cast<t_int16 *>(dst)[done] = static_cast<t_int16>(v);
  }
  return done;
}

t_atom_long toolfile_longfrombigendian(t_toolfile *x, t_int32 *dst, t_atom_long n) { return read_numbers(x, dst, n, 4, true); }
t_atom_long toolfile_shortfrombigendian(t_toolfile *x, t_int16 *dst, t_atom_long n) { return read_numbers(x, dst, n, 2, true); }
t_atom_long toolfile_longfromlittleendian(t_toolfile *x, t_int32 *dst, t_atom_long n) { return read_numbers(x, dst, n, 4, false); }
t_atom_long toolfile_shortfromlittleendian(t_toolfile *x, t_int16 *dst, t_atom_long n) { return read_numbers(x, dst, n, 2, false); }

YOL_END_C
