// The collective container: reading and writing its chunks, its header and its directory.
//
// Everything read from the file is checked before it is used: a chunk must hold its own 8 header
// bytes and fit inside its parent (or the file), numbers and strings must lie inside their chunk,
// strings must end inside it and fit a name buffer, and every entry's bytes must lie inside the
// file. Anything else refuses the directory with a posted reason.
#include <cstdio>
#include <cstring>

#include "files/collective_internal.h"
#include "files/sysfile_internal.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Turns a file of nested tagged chunks into a list of entries, and back. A chunk is a four-byte
// code, a big-endian four-byte size that counts those 8 bytes too, then its payload. Reading
// follows the header at position 0 to the directory, loads that directory into one buffer and
// walks its entries and fields as views into it. Writing points the header at the current position
// and puts the directory there. Both directions move the shared position of c_file, so the order
// of calls matters, and write failures collect in c_writeerror instead of being returned.
constexpr t_fourcc kType = YOL_FOURCC('t', 'y', 'p', 'e');
constexpr t_fourcc kFnam = YOL_FOURCC('f', 'n', 'a', 'm');
constexpr t_fourcc kSz32 = YOL_FOURCC('s', 'z', '3', '2');
constexpr t_fourcc kOf32 = YOL_FOURCC('o', 'f', '3', '2');
constexpr t_fourcc kVers = YOL_FOURCC('v', 'e', 'r', 's');
constexpr t_fourcc kRsrc = YOL_FOURCC('r', 's', 'r', 'c');
constexpr t_fourcc kRsid = YOL_FOURCC('r', 's', 'i', 'd');
constexpr t_fourcc kRnam = YOL_FOURCC('r', 'n', 'a', 'm');
constexpr t_fourcc kCrea = YOL_FOURCC('c', 'r', 'e', 'a');
constexpr t_fourcc kCvrs = YOL_FOURCC('c', 'v', 'r', 's');
constexpr t_fourcc kComp = YOL_FOURCC('c', 'o', 'm', 'p');
constexpr t_fourcc kDcpt = YOL_FOURCC('d', 'c', 'p', 't');
constexpr t_fourcc kFlag = YOL_FOURCC('f', 'l', 'a', 'g');
constexpr t_fourcc kCksm = YOL_FOURCC('c', 'k', 's', 'm');
constexpr t_fourcc kXcfm = YOL_FOURCC('x', 'c', 'f', 'm');
constexpr t_fourcc kILaF = YOL_FOURCC('i', 'L', 'a', 'F');

// Assembling the number by shifts makes the result independent of the host's byte order and of p's
// alignment. Each byte is widened to unsigned first, since shifting a promoted int such as 0x80
// left by 24 would run into the sign bit.
t_uint32 get_be32(const unsigned char *p) {
  return (t_uint32(p[0]) << 24) | (t_uint32(p[1]) << 16) | (t_uint32(p[2]) << 8) | t_uint32(p[3]);
}

void put_be32(unsigned char *p, t_uint32 v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

// Gives messages a printable name even for a null collective or one without a name.
const char *cname(t_xpcoll *x) { return x && x->c_name ? x->c_name->s_name : ""; }
unsigned long addr(const void *p) { return static_cast<unsigned long>(reinterpret_cast<t_ptr_uint>(p)); }

// Reads exactly count bytes; a short read is the end of the file.
t_yol_err read_exact(t_filehandle fh, void *buf, t_atom_long count) {
  t_atom_long n = count;
  // n goes in as the wanted count and comes back as the count really read, so success alone does
  // not prove that the buffer is full.
  t_yol_err err = sysfile_read(fh, &n, buf);
  if (err) return err;
  return n == count ? 0 : SYSFILE_ERR_EOF;
}

// The bytes left between the file's position and its end.
t_yol_err remaining(t_filehandle fh, int64_t *left) {
  t_atom_long pos = 0, eof = 0;
  t_yol_err err = sysfile_getpos(fh, &pos);
  if (!err) err = sysfile_geteof(fh, &eof);
  if (err) return err;
  *left = int64_t(eof) - int64_t(pos);
  return 0;
}

// Posts why the directory is refused and answers -1.
t_yol_err corrupt(t_xpcoll *x, const char *why) {
  error("%s: corrupt collective: %s", cname(x), why);
  return -1;
}

// One sub-chunk of a "dire" chunk into the entry; 0, or an error for a malformed one.
t_yol_err read_field(t_xpcoll *x, t_xpcentry *e, t_xpcoll_chunk *sub, bool debug) {
  // Must hold XPCOLL_NAME_CHARS, because xpcoll_getchunkstring is given no length and relies on
  // that size.
  char buf[XPCOLL_NAME_CHARS];
  char code[8];
  t_uint32 v = 0;
  const t_fourcc c = xpcoll_chunktype(sub);
  switch (c) {
    case kFnam:
    case kRnam:
    case kDcpt: {
      if (xpcoll_getchunkstring(sub, buf)) return corrupt(x, "bad string in directory entry");
      if (c == kFnam) {
        xpcentry_setname(e, buf);
        if (debug) cpost("  filename: %s\n", buf);
      } else if (c == kRnam) {
        e->e_resname = gensym(buf);
        if (debug) cpost("  resource name: %s\n", buf);
      } else {
        e->e_decryptor = gensym(buf);
        if (debug) cpost("  decryptor name: %s\n", buf);
      }
      // String fields are finished here; the numeric ones share one 32-bit read below and are
      // stored by the second switch.
      return 0;
    }
    case kType:
    case kSz32:
    case kOf32:
    case kVers:
    case kRsrc:
    case kRsid:
    case kCrea:
    case kCvrs:
    case kComp:
    case kFlag:
    case kCksm:
      if (xpcoll_getchunk32bit(sub, &v)) return corrupt(x, "short number in directory entry");
      break;
    default:
      return 0;  // a field of a later writer: skipped
  }
  const auto s = static_cast<t_atom_long>(v);
  switch (c) {
    case kType:
      // The type xcfm is stored as iLaF, so the rest of the program sees one code for both, and an
      // entry written back carries iLaF.
      e->e_type = v == kXcfm ? kILaF : v;
      if (debug) cpost("  filetype: %s\n", xpcoll_debugtypestring(e->e_type, code));
      break;
    case kSz32:
      e->e_size = s;
      if (debug) cpost("  size: %ld\n", static_cast<long>(s));
      break;
    case kOf32:
      e->e_offset = s;
      if (debug) cpost("  offset: %ld\n", static_cast<long>(s));
      break;
    case kVers:
      e->e_version = s;
      if (debug && s) cpost("  version: %ld\n", static_cast<long>(s));
      break;
    case kRsrc:
      e->e_restype = v;
      if (debug) cpost("  resource type: %s\n", xpcoll_debugtypestring(v, code));
      break;
    case kRsid:
      e->e_resid = s;
      if (debug) cpost("  resource id: %d\n", static_cast<int>(s));
      break;
    case kCrea:
      e->e_creator = v;
      if (debug) cpost("  creator type: %s\n", xpcoll_debugtypestring(v, code));
      break;
    case kCvrs:
      e->e_creatorvers = s;
      if (debug) cpost("  creator version: %d\n", static_cast<int>(s));
      break;
    case kComp:
      e->e_compression = s;
      if (debug) cpost("  compression data: %lx\n", static_cast<unsigned long>(v));
      break;
    case kFlag:
      e->e_flags = s;
      if (debug && s) cpost("  item flags: %lx\n", static_cast<unsigned long>(v));
      break;
    case kCksm:
      e->e_checksum = s;
      if (debug) cpost("  checksum: %ld\n", static_cast<long>(s));
      break;
    default:
      break;
  }
  return 0;
}

// A "dire" chunk into a new entry of the collective.
t_yol_err read_entry(t_xpcoll *x, t_xpcoll_chunk *dire, t_atom_long filelength, bool debug) {
  // The entry stays private to this function until all its fields are read and checked; only then
  // does it join c_entries.
  t_xpcentry *e = xpcentry_new();
  if (!e) return SYSFILE_ERR_MEMORY;
  e->e_coll = x;
  t_yol_err err = 0;
  for (;;) {
    t_xpcoll_chunk *sub = nullptr;
    err = xpcoll_getchunk(x, dire, &sub);
    if (err) {
      // The end of the parent is a normal end; a malformed sub-chunk is not.
      if (dire->k_cursor >= dire->k_size - 8)
        err = 0;
      else
        corrupt(x, "bad field in directory entry");
      break;
    }
    err = read_field(x, e, sub, debug);
    // The field's values were copied into the entry, so the record can go before the error is
    // looked at, which keeps both paths free of leaks.
    xpcoll_freechunk(sub);
    if (err) break;
  }
  // Checked after the loop because offset and size may come in either order. The sum is taken in
  // 64 bits so that it cannot wrap. In a file of 1000 bytes, offset 900 with size 100 passes and
  // size 101 is refused.
  if (!err && (e->e_offset < 0 || e->e_size < 0 || int64_t(e->e_offset) + e->e_size > filelength))
    err = corrupt(x, "entry lies outside the file");
  if (err) {
    // Not in the list yet, so nothing else would free it.
    freeobject(reinterpret_cast<t_object *>(e));
    return err;
  }
  linklist_append(x->c_entries, e);
  if (debug) cpost("-------\n");
  return 0;
}

}  // namespace

YOL_BEGIN_C

const char *xpcoll_debugtypestring(t_fourcc code, char *buf) {
  // The caller's buffer needs at least 7 bytes, for "<zero>" and its terminator; the callers here
  // pass 8.
  if (!code) {
    std::strcpy(buf, "<zero>");
    return buf;
  }
  for (int i = 0; i < 4; ++i) {
    // Takes the high byte first, so 0x64697265 comes out as "dire". Bytes outside printable ASCII
    // become question marks, which keeps a damaged code from upsetting the debug output.
    const unsigned char ch = static_cast<unsigned char>(code >> (24 - 8 * i));
    buf[i] = ch >= 32 && ch < 127 ? static_cast<char>(ch) : '?';
  }
  buf[4] = 0;
  return buf;
}

// ---- Chunk records ----

t_xpcoll_chunk *xpcoll_newchunk(t_xpcoll_chunk *parent) {
  // Cleared memory matters: the cursor starts at 0 and k_data is null, so a half-built chunk can
  // be passed to xpcoll_freechunk.
  auto *k = static_cast<t_xpcoll_chunk *>(sysmem_newptrclear(sizeof(t_xpcoll_chunk)));
  if (k) k->k_parent = parent;
  return k;
}

void xpcoll_freechunk(t_xpcoll_chunk *chunk) {
  if (!chunk) return;
  // Only a chunk without a parent owns its buffer; a sub-chunk's k_data points into the parent's.
  // Free sub-chunks before their parent, and do not use one afterwards.
  if (!chunk->k_parent && chunk->k_data) sysmem_freeptr(chunk->k_data);
  sysmem_freeptr(chunk);
}

t_fourcc xpcoll_chunktype(t_xpcoll_chunk *chunk) { return chunk ? chunk->k_code : 0; }

// ---- Reading ----

t_yol_err xpcoll_seekto(t_xpcoll *x, t_atom_long position) {
  if (!x || !x->c_file) return SYSFILE_ERR_PARAM;
  return sysfile_setpos(x->c_file, SYSFILE_FROMSTART, position);
}

t_yol_err xpcoll_seek(t_xpcoll *x, t_atom_long distance) {
  if (!x || !x->c_file) return SYSFILE_ERR_PARAM;
  return sysfile_setpos(x->c_file, SYSFILE_FROMMARK, distance);
}

// With a parent, the next sub-chunk is cut from the parent's buffer at its cursor; without one, a
// chunk is read from the file's current position. The caller frees the result with
// xpcoll_freechunk. The answer -1 covers both a normal end and malformed data, and *chunk is then
// null.
t_yol_err xpcoll_getchunk(t_xpcoll *x, t_xpcoll_chunk *parent, t_xpcoll_chunk **chunk) {
  if (!chunk) return SYSFILE_ERR_PARAM;
  *chunk = nullptr;
  t_fourcc code = 0;
  t_atom_long size = 0;
  if (parent) {
    // k_size includes the 8 header bytes but k_data and k_cursor start after them, hence the
    // subtraction.
    const t_atom_long avail = parent->k_size - 8 - parent->k_cursor;
    if (avail <= 0) return -1;
    if (avail < 8) return -1;
    const unsigned char *p = parent->k_data + parent->k_cursor;
    code = get_be32(p);
    const t_uint32 usize = get_be32(p + 4);
    // The lower bound also guarantees progress: a size of 0 would leave the parent's cursor in
    // place and the callers' loops would never end.
    if (usize < 8 || usize > t_uint32(avail)) return -1;
    size = static_cast<t_atom_long>(usize);
    t_xpcoll_chunk *k = xpcoll_newchunk(parent);
    if (!k) return SYSFILE_ERR_MEMORY;
    k->k_code = code;
    k->k_size = size;
    k->k_data = const_cast<unsigned char *>(p + 8);
    // Steps over the whole sub-chunk, header included, whether or not the caller reads its
    // payload. This is what lets unknown fields be skipped.
    parent->k_cursor += size;
    *chunk = k;
    return 0;
  }
  if (!x || !x->c_file) return SYSFILE_ERR_PARAM;
  int64_t left = 0;
  t_yol_err err = remaining(x->c_file, &left);
  if (err) return err;
  if (left <= 0) return -1;  // the end of the file
  if (left < 8) return -1;
  unsigned char head[8];
  err = read_exact(x->c_file, head, 8);
  if (err) return err == SYSFILE_ERR_EOF ? -1 : err;
  code = get_be32(head);
  const t_uint32 usize = get_be32(head + 4);
  // The size is compared with what the file still holds before anything is allocated, so a damaged
  // size cannot ask for more memory than the file could fill.
  if (usize < 8 || int64_t(usize) - 8 > left - 8) return -1;
  size = static_cast<t_atom_long>(usize);
  t_atom_long pos = 0;
  sysfile_getpos(x->c_file, &pos);
  t_xpcoll_chunk *k = xpcoll_newchunk(nullptr);
  if (!k) return SYSFILE_ERR_MEMORY;
  k->k_code = code;
  k->k_size = size;
  // The position just after the header, where the payload starts in the file.
  k->k_filepos = pos;
  // The extra byte keeps the request above zero for an empty chunk of size 8, so a null result
  // means only that memory ran out.
  k->k_data = static_cast<unsigned char *>(sysmem_newptr(static_cast<t_ptr_size>(size - 8) + 1));
  if (!k->k_data) {
    xpcoll_freechunk(k);
    return SYSFILE_ERR_MEMORY;
  }
  if (size > 8) {
    err = read_exact(x->c_file, k->k_data, size - 8);
    if (err) {
      xpcoll_freechunk(k);
      return err == SYSFILE_ERR_EOF ? -1 : err;
    }
  }
  *chunk = k;
  return 0;
}

// Reads at the cursor and moves it by 4, so repeated calls give successive numbers. On failure
// both the cursor and *value stay as they were.
t_yol_err xpcoll_getchunk32bit(t_xpcoll_chunk *chunk, t_uint32 *value) {
  if (!chunk || !value) return SYSFILE_ERR_PARAM;
  if (chunk->k_cursor < 0 || chunk->k_size - 8 - chunk->k_cursor < 4) return -1;
  *value = get_be32(chunk->k_data + chunk->k_cursor);
  chunk->k_cursor += 4;
  return 0;
}

// The chunk argument selects the source: its payload if given, otherwise the file at its current
// position. A short read answers -1 from a chunk but SYSFILE_ERR_EOF from the file.
t_yol_err xpcoll_get32bit(t_xpcoll *x, t_xpcoll_chunk *chunk, t_uint32 *value) {
  if (chunk) return xpcoll_getchunk32bit(chunk, value);
  if (!x || !x->c_file || !value) return SYSFILE_ERR_PARAM;
  unsigned char b[4];
  t_yol_err err = read_exact(x->c_file, b, 4);
  if (err) return err;
  *value = get_be32(b);
  return 0;
}

t_yol_err xpcoll_getchunk64bit(t_xpcoll_chunk *chunk, int64_t *value) {
  if (!chunk || !value) return SYSFILE_ERR_PARAM;
  if (chunk->k_cursor < 0 || chunk->k_size - 8 - chunk->k_cursor < 8) return -1;
  const unsigned char *p = chunk->k_data + chunk->k_cursor;
  *value = static_cast<int64_t>((uint64_t(get_be32(p)) << 32) | get_be32(p + 4));
  chunk->k_cursor += 8;
  return 0;
}

// The buffer must hold XPCOLL_NAME_CHARS. It is set to an empty string first, so it is terminated
// even when the call fails.
t_yol_err xpcoll_getchunkstring(t_xpcoll_chunk *chunk, char *buffer) {
  if (!buffer) return SYSFILE_ERR_PARAM;
  buffer[0] = 0;
  if (!chunk || chunk->k_cursor < 0) return -1;
  const t_atom_long avail = chunk->k_size - 8 - chunk->k_cursor;
  if (avail <= 0) return -1;
  const char *p = reinterpret_cast<const char *>(chunk->k_data + chunk->k_cursor);
  const size_t cap = XPCOLL_NAME_CHARS;
  // The search stops at the end of the payload or of the buffer, whichever is nearer, so a
  // terminator found within it proves that both the read and the copy fit.
  const size_t limit = static_cast<size_t>(avail) < cap ? static_cast<size_t>(avail) : cap;
  const void *end = std::memchr(p, 0, limit);
  if (!end) return -1;  // no terminator inside the chunk, or longer than a name may be
  const size_t n = static_cast<const char *>(end) - p + 1;
  std::memcpy(buffer, p, n);
  // Strings are padded to a multiple of 4: "main" takes 5 bytes with its terminator and moves the
  // cursor by 8. If the payload ends before the padding does, the cursor stops at the end rather
  // than passing it.
  const t_atom_long padded = static_cast<t_atom_long>((n + 3) & ~size_t(3));
  chunk->k_cursor += padded < avail ? padded : avail;
  return 0;
}

t_yol_err xpcoll_readheader(t_xpcoll *x, t_atom_long *offset) {
  if (!x || !offset) return SYSFILE_ERR_PARAM;
  t_yol_err err = xpcoll_seekto(x, 0);
  if (err) return err;
  t_xpcoll_chunk *k = nullptr;
  err = xpcoll_getchunk(x, nullptr, &k);
  if (err) return err;
  int64_t v = 0;
  err = xpcoll_getchunk64bit(k, &v);
  xpcoll_freechunk(k);
  if (err) return err;
  *offset = static_cast<t_atom_long>(static_cast<t_uint32>(static_cast<uint64_t>(v) & 0xFFFFFFFFu));
  return 0;
}

// Appends an entry to c_entries for each "dire" chunk as it goes. An error part-way stops the
// walk, and entries appended before it remain in the list.
t_yol_err xpcoll_containerdirectory(t_xpcoll *x) {
  const bool debug = xpcoll_getdebug() != 0;
  const char *n = cname(x);
  char code[8];
  t_atom_long offset = 0;
  t_yol_err err = xpcoll_readheader(x, &offset);
  if (err) {
    if (debug) cpost("xpcoll %lx (%s) error %d getting header\n", addr(x), n, static_cast<int>(err));
    return err;
  }
  if (debug)
    cpost("xpcoll %lx (%s) reading directory: starts at offset %ld\n", addr(x), n, static_cast<long>(offset));
  t_atom_long filelength = 0;
  err = sysfile_geteof(x->c_file, &filelength);
  if (err) return err;
  // The directory follows the header and the entries; an unfinished file points at 0.
  if (offset < 16 || int64_t(offset) + 8 > filelength) {
    if (debug) cpost("xpcoll %lx (%s) error %d seeking to %ld\n", addr(x), n, -1, static_cast<long>(offset));
    return corrupt(x, offset ? "directory offset outside the file" : "unfinished file (no directory)");
  }
  err = xpcoll_seekto(x, 0);
  if (err) {
    if (debug) cpost("xpcoll %lx (%s) error %d seeking to zero\n", addr(x), n, static_cast<int>(err));
    return err;
  }
  // Relative to the zero just set, so this lands on the absolute offset.
  err = xpcoll_seek(x, offset);
  if (err) {
    if (debug)
      cpost("xpcoll %lx (%s) error %d seeking to %ld\n", addr(x), n, static_cast<int>(err),
            static_cast<long>(offset));
    return err;
  }
  t_xpcoll_chunk *dlst = nullptr;
  err = xpcoll_getchunk(x, nullptr, &dlst);
  if (err) {
    if (debug) cpost("xpcoll %lx (%s) error %d getting directory chunk\n", addr(x), n, static_cast<int>(err));
    // Only -1 stands for bad data; memory and file errors are returned without calling the file
    // corrupt.
    if (err == -1) corrupt(x, "bad directory chunk");
    return err;
  }
  if (xpcoll_chunktype(dlst) != XPCOLL_CODE_DLST) {
    if (debug)
      cpost("the first chunk is %s, not dlst, bailing\n", xpcoll_debugtypestring(dlst->k_code, code));
    xpcoll_freechunk(dlst);
    return corrupt(x, "no directory where the header points");
  }
  for (;;) {
    t_xpcoll_chunk *k = nullptr;
    err = xpcoll_getchunk(x, dlst, &k);
    if (err) {
      // The same test for a normal end as in read_entry; an empty directory passes at once, with
      // cursor and payload size both 0.
      if (dlst->k_cursor >= dlst->k_size - 8)
        err = 0;
      else
        corrupt(x, "bad chunk in directory");
      break;
    }
    if (debug) cpost("--- chunk type %s:\n", xpcoll_debugtypestring(k->k_code, code));
    // Chunks of other types are passed over, since xpcoll_getchunk has already moved the
    // directory's cursor beyond them.
    if (xpcoll_chunktype(k) == XPCOLL_CODE_DIRE) err = read_entry(x, k, filelength, debug);
    xpcoll_freechunk(k);
    if (err) break;
  }
  // Comes after the loop because every sub-chunk pointed into this buffer.
  xpcoll_freechunk(dlst);
  if (!err && debug) cpost("---- end of directory for %lx (%s)\n", addr(x), n);
  return err;
}

// ---- Writing ----

void xpcoll_writebytes(t_xpcoll *x, const void *bytes, t_atom_long count) {
  // A count of zero is a normal call, made by xpcoll_writechunkstring when no padding is needed.
  if (!x || !x->c_file || count <= 0) return;
  t_atom_long n = count;
  t_yol_err err = sysfile_write(x->c_file, &n, bytes);
  // A short write without an error is treated as a full disk.
  if (!err && n != count) err = SYSFILE_ERR_NOSPACE;
  // The first error is kept and later ones do not replace it. Callers go on writing and learn the
  // outcome from c_writeerror at the end.
  if (err && !x->c_writeerror) x->c_writeerror = err;
}

// size must already include the 8 bytes written here.
void xpcoll_writechunkheader(t_xpcoll *x, t_fourcc code, t_atom_long size) {
  unsigned char b[8];
  put_be32(b, code);
  put_be32(b + 4, static_cast<t_uint32>(size));
  xpcoll_writebytes(x, b, 8);
}

void xpcoll_write64bit(t_xpcoll *x, int64_t value) {
  unsigned char b[8];
  put_be32(b, static_cast<t_uint32>(static_cast<uint64_t>(value) >> 32));
  put_be32(b + 4, static_cast<t_uint32>(static_cast<uint64_t>(value)));
  xpcoll_writebytes(x, b, 8);
}

void xpcoll_writeheader(t_xpcoll *x, t_atom_long offset) {
  // 16 is 8 bytes of chunk header plus the 64-bit offset.
  xpcoll_writechunkheader(x, XPCOLL_CODE_HEADER, 16);
  xpcoll_write64bit(x, static_cast<int64_t>(offset));  // a negative offset carries a high word of -1
}

// The size is unknown until fn has run, so a header with size 0 goes out first and is overwritten
// afterwards. If start is 100 and fn writes one 12-byte chunk, end is 120 and the size becomes 20.
// fn must leave the file position just after its last byte, because the size is measured from
// there.
void xpcoll_writechunk(t_xpcoll *x, t_fourcc code, t_xpcoll_writefn fn, void *arg) {
  if (!x || !x->c_file) return;
  t_atom_long start = 0, end = 0;
  t_yol_err err = sysfile_getpos(x->c_file, &start);
  xpcoll_writechunkheader(x, code, 0);
  if (fn) fn(x, arg);
  if (!err) err = sysfile_getpos(x->c_file, &end);
  if (!err) err = sysfile_setpos(x->c_file, SYSFILE_FROMSTART, start);
  if (!err) {
    xpcoll_writechunkheader(x, code, end - start);
    // Returning to the end lets the next chunk follow on, and lets these calls nest as "dire"
    // inside "dlst" does.
    err = sysfile_setpos(x->c_file, SYSFILE_FROMSTART, end);
  }
  if (err && !x->c_writeerror) x->c_writeerror = err;
}

// Built in one buffer and written at once; 12 is the header plus the 4-byte value.
void xpcoll_write32bitchunk(t_xpcoll *x, t_fourcc code, t_uint32 value) {
  unsigned char b[12];
  put_be32(b, code);
  put_be32(b + 4, 12);
  put_be32(b + 8, value);
  xpcoll_writebytes(x, b, 12);
}

// A null text is written as an empty string. To be read back, the text and its terminator must fit
// in XPCOLL_NAME_CHARS.
void xpcoll_writechunkstring(t_xpcoll *x, t_fourcc code, const char *text) {
  if (!text) text = "";
  const size_t n = std::strlen(text) + 1;
  // The outer remainder turns 4 into 0 when the length is already a multiple of 4. "main" gives n
  // = 5 and p = 3, so the chunk size is 16; "abc" gives n = 4, p = 0 and size 12.
  const size_t p = (4 - n % 4) % 4;
  // Writes nothing for a text so long that the size would no longer fit a signed 32-bit number.
  if (n + p + 8 > 0x7FFFFFF0u) return;
  xpcoll_writechunkheader(x, code, static_cast<t_atom_long>(8 + n + p));
  xpcoll_writebytes(x, text, static_cast<t_atom_long>(n));
  static const char zeros[4] = {0, 0, 0, 0};
  xpcoll_writebytes(x, zeros, static_cast<t_atom_long>(p));
}

namespace {

// Runs inside xpcoll_writechunk, which supplies the "dire" header. Type, size, offset, version and
// flags are written even when zero; the other fields are left out when empty or zero, apart from
// the resource type and id.
void write_entry(t_xpcoll *x, void *arg) {
  auto *e = static_cast<t_xpcentry *>(arg);
  xpcoll_write32bitchunk(x, kType, e->e_type);
  if (e->e_name && e->e_name->s_name[0]) xpcoll_writechunkstring(x, kFnam, e->e_name->s_name);
  xpcoll_write32bitchunk(x, kSz32, static_cast<t_uint32>(e->e_size));
  xpcoll_write32bitchunk(x, kOf32, static_cast<t_uint32>(e->e_offset));
  xpcoll_write32bitchunk(x, kVers, static_cast<t_uint32>(e->e_version));
  // The same code serves as a file type here and as a field's tag below; resource fields are
  // written only for entries of that type.
  if (e->e_type == kRsrc) {
    xpcoll_write32bitchunk(x, kRsrc, e->e_restype);
    xpcoll_write32bitchunk(x, kRsid, static_cast<t_uint32>(e->e_resid));
    if (e->e_resname && e->e_resname->s_name[0]) xpcoll_writechunkstring(x, kRnam, e->e_resname->s_name);
  }
  if (e->e_creator) xpcoll_write32bitchunk(x, kCrea, e->e_creator);
  if (e->e_creatorvers) xpcoll_write32bitchunk(x, kCvrs, static_cast<t_uint32>(e->e_creatorvers));
  if (e->e_compression) xpcoll_write32bitchunk(x, kComp, static_cast<t_uint32>(e->e_compression));
  if (e->e_decryptor && e->e_decryptor->s_name[0]) xpcoll_writechunkstring(x, kDcpt, e->e_decryptor->s_name);
  xpcoll_write32bitchunk(x, kFlag, static_cast<t_uint32>(e->e_flags));
}

void write_dirlist(t_xpcoll *x, void *) {
  const t_atom_long n = linklist_getsize(x->c_entries);
  // Entries go out in list order, and reading appends them in the same order.
  for (t_atom_long i = 0; i < n; ++i)
    xpcoll_writechunk(x, XPCOLL_CODE_DIRE, write_entry, linklist_getindex(x->c_entries, i));
}

}  // namespace

// Call it with the file positioned after the last entry's bytes, since that position becomes the
// directory's offset. The first 16 bytes of the file must be reserved for the header, which is
// overwritten here.
void xpcoll_writedirectory(t_xpcoll *x) {
  if (!x || !x->c_file) return;
  t_atom_long end = 0;
  t_yol_err err = sysfile_getpos(x->c_file, &end);
  if (!err) err = sysfile_setpos(x->c_file, SYSFILE_FROMSTART, 0);
  if (err) {
    if (!x->c_writeerror) x->c_writeerror = err;
    return;
  }
  xpcoll_writeheader(x, end);
  // Back to the remembered position, or the directory would be written straight after the header,
  // over the entries.
  err = sysfile_setpos(x->c_file, SYSFILE_FROMSTART, end);
  if (err) {
    if (!x->c_writeerror) x->c_writeerror = err;
    return;
  }
  xpcoll_writechunk(x, XPCOLL_CODE_DLST, write_dirlist, nullptr);
}

YOL_END_C
