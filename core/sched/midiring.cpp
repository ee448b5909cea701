// The MIDI input ring: driver threads append packets, the scheduler poll takes one per pass.
//
// A record is: the port (pointer-sized), a flag byte (high bit set: no time stamp), the length
// (32 bits), the time stamp (a double, only when the flag's high bit is clear), then the data
// bytes. Records never straddle the end of the ring: a record that does not fit in what is left
// starts again at 0, and the reader follows the writer's mark of where the used part ended.
//
// A packet's bytes are handed to the reader in place. They stay untouched until the reader's next
// take: the writer never reuses the space of the record taken last.
#include <cstring>
#include <mutex>

#include "obj/appflags.h"
#include "sched/sched_internal.h"
#include "yol/ext_post.h"

namespace {

constexpr t_ptr_size kHeader = sizeof(void *) + 1 + sizeof(t_int32);
constexpr t_uint8 kNoStamp = 0x80;

struct Ring {
  std::mutex lock;
  alignas(16) t_uint8 data[MIDIRING_SIZE];
  t_ptr_size keep = 0;            // start of the record taken last (its reader still uses it)
  t_ptr_size read = 0;            // next record to take
  t_ptr_size write = 0;           // where the next record goes
  t_ptr_size end = MIDIRING_SIZE; // where the records before a wrap end
  bool wrapped = false;           // the writer has gone back to 0 and is behind keep
};

Ring s_ring;

t_ptr_size record_size(t_atom_long n, bool stamped) {
  return kHeader + (stamped ? sizeof(double) : 0) + static_cast<t_ptr_size>(n);
}

}  // namespace

YOL_BEGIN_C

t_atom_long midiring_write(t_midiportinfo *port, const t_uint8 *bytes, t_atom_long n, const double *stamp) {
  if (n <= 0 || n > MIDIRING_SIZE / 2 || !bytes) return -1;
  const t_ptr_size size = record_size(n, stamp != nullptr);
  std::lock_guard<std::mutex> guard(s_ring.lock);
  Ring &r = s_ring;
  t_ptr_size at = r.write;
  if (!r.wrapped) {
    if (at + size > MIDIRING_SIZE) {
      if (size > r.keep) return -1;  // full
      r.end = at;
      at = 0;
      r.wrapped = true;
    }
  } else if (at + size > r.keep) {
    return -1;  // full
  }
  t_uint8 *p = r.data + at;
  std::memcpy(p, &port, sizeof(void *));
  p[sizeof(void *)] = stamp ? 0 : kNoStamp;
  const t_int32 len = n;
  std::memcpy(p + sizeof(void *) + 1, &len, sizeof len);
  t_ptr_size off = kHeader;
  if (stamp) {
    std::memcpy(p + off, stamp, sizeof(double));
    off += sizeof(double);
  }
  std::memcpy(p + off, bytes, static_cast<t_ptr_size>(n));
  r.write = at + size;
  return 0;
}

t_atom_long sysmidi_rcvpacket(t_midiportinfo **port, const t_uint8 **bytes, double *time, t_atom_long *n) {
  std::unique_lock<std::mutex> guard(s_ring.lock, std::try_to_lock);
  if (!guard.owns_lock()) return -1;  // a driver is writing
  Ring &r = s_ring;
  // The record taken last is given up now.
  r.keep = r.read;
  if (r.wrapped && r.read == r.end) {
    r.keep = r.read = 0;
    r.end = MIDIRING_SIZE;
    r.wrapped = false;
  }
  if (!r.wrapped && r.read == r.write) {
    r.keep = r.read = r.write = 0;  // empty: start again at the beginning
    return -1;
  }
  const t_uint8 *p = r.data + r.read;
  t_midiportinfo *pt;
  std::memcpy(&pt, p, sizeof(void *));
  const t_uint8 flag = p[sizeof(void *)];
  t_int32 len;
  std::memcpy(&len, p + sizeof(void *) + 1, sizeof len);
  t_ptr_size off = kHeader;
  double stamp;
  if (flag & kNoStamp) {
    clock_getftime(&stamp);
  } else {
    std::memcpy(&stamp, p + off, sizeof(double));
    off += sizeof(double);
  }
  if (port) *port = pt;
  if (bytes) *bytes = p + off;
  if (time) *time = stamp;
  if (n) *n = len;
  r.read += off + static_cast<t_ptr_size>(len);
  if (g_yol_debug) post("got data %ld bytes port %ld", static_cast<long>(len), static_cast<long>(reinterpret_cast<t_ptr_int>(pt)));
  return 0;
}

void midiring_clear(void) {
  std::lock_guard<std::mutex> guard(s_ring.lock);
  s_ring.read = s_ring.keep = s_ring.write = 0;
  s_ring.end = MIDIRING_SIZE;
  s_ring.wrapped = false;
}

YOL_END_C
