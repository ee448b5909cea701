// Private helpers of the sound-file header readers and writers: byte order, reads that never go
// past the file's end, and the store that Sound Designer II resources are fetched from.
#ifndef YOL_NAVSERV_SNDFILE_INTERNAL_H
#define YOL_NAVSERV_SNDFILE_INTERNAL_H

#include <cstdint>

#include "yol/ext_sndfile.h"

namespace yol_sndfile {

inline t_uint32 be32(const unsigned char *p) {
  return (static_cast<t_uint32>(p[0]) << 24) | (static_cast<t_uint32>(p[1]) << 16) |
         (static_cast<t_uint32>(p[2]) << 8) | static_cast<t_uint32>(p[3]);
}
inline t_uint16 be16(const unsigned char *p) { return static_cast<t_uint16>((p[0] << 8) | p[1]); }
inline t_uint32 le32(const unsigned char *p) {
  return (static_cast<t_uint32>(p[3]) << 24) | (static_cast<t_uint32>(p[2]) << 16) |
         (static_cast<t_uint32>(p[1]) << 8) | static_cast<t_uint32>(p[0]);
}
inline t_uint16 le16(const unsigned char *p) { return static_cast<t_uint16>((p[1] << 8) | p[0]); }

inline void put_be32(unsigned char *p, t_uint32 v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}
inline void put_be16(unsigned char *p, t_uint32 v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}
inline void put_le32(unsigned char *p, t_uint32 v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}
inline void put_le16(unsigned char *p, t_uint32 v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void put_code(unsigned char *p, t_fourcc c) { put_be32(p, c); }

// The handle's position, or -1 when it cannot be told.
t_atom_long current_pos(t_filehandle fh);
// The handle's length, or 0 when it cannot be told.
t_atom_long file_length(t_filehandle fh);
// Reads up to want bytes at pos into buf, never past eof; the rest of buf (size bytes in all) is
// zero-filled. Answers the number of bytes that came from the file.
t_atom_long read_bounded(t_filehandle fh, int64_t pos, int64_t want, int64_t eof, unsigned char *buf,
                         int64_t size);
// Moves to pos, or to eof when pos lies beyond it.
void seek_clamped(t_filehandle fh, int64_t pos, int64_t eof);
// The data length of a header's size field: the size itself when it fits a 32-bit length, else
// (a size of 2 GB or more, such as the 0xFFFFFFFF of a file written as a stream) the bytes from
// the data's start to the end of the file, or 0.
t_atom_long data_length(t_uint32 size, int64_t dataoffset, int64_t eof);
// A double cut toward zero to a 32-bit integer; out-of-range values give the nearer end, NaN 0.
t_atom_long cut_to_long(double v);
// Writes the header bytes at the position: 0, or the write's error.
t_yol_err write_all(t_filehandle fh, const unsigned char *bytes, t_atom_long count);

// Where Sound Designer II resources are kept. The platform has no resource forks, so by default
// opening a file's store fails (as path_openresfile does) and the reader takes its no-resource
// path; another store can be installed (tests do).
struct t_sd2_store {
  // Opens the resources of name in path: 0 and *store, else nonzero.
  t_yol_err (*open)(const char *name, short path, void **store);
  // The data of the resource of type and id in that store alone: 0 with *data and *size (the data
  // stays the store's until close), else nonzero when it is missing.
  t_yol_err (*get)(void *store, t_fourcc type, short id, const unsigned char **data, t_atom_long *size);
  void (*close)(void *store);
};
// Installs a store (null: the platform's default).
void sd2_setstore(const t_sd2_store *store);

}  // namespace yol_sndfile

#endif
