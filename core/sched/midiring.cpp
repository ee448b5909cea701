// The MIDI input ring: driver threads append packets, the scheduler poll takes one per pass.
//
// A record is: the port (pointer-sized), a flag byte (high bit set: no time stamp), the length
// (32 bits), the time stamp (a double, only when the flag's high bit is clear), then the data
// bytes. Records never straddle the end of the ring: a record that does not fit in what is left
// starts again at 0, and the reader follows the writer's mark of where the used part ended.
//
// A packet's bytes are handed to the reader in place. They stay untouched until the reader's next
// take: the writer never reuses the space of the record taken last, nor of any unread record; a
// packet with no room is dropped and counted.
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "obj/appflags.h"
#include "sched/sched_internal.h"
#include "yol/ext_post.h"

namespace {

constexpr t_ptr_size kHeader = sizeof(void *) + 1 + sizeof(t_int32);
constexpr t_ptr_size kPortAt = 0;
constexpr t_ptr_size kFlagAt = sizeof(void *);
constexpr t_ptr_size kLengthAt = sizeof(void *) + 1;
constexpr t_uint8 kNoStamp = 0x80;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The ring's lock. Writers and the reader hold it only while copying one packet or reading one
// header, so a writer that finds it taken spins briefly (then yields) instead of sleeping, and the
// reader only ever tries it.
class RingLock {
 public:
  bool try_lock() {
    return !held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire);
  }
  void lock() {
    for (int i = 0; !try_lock(); ++i) {
      if (i < 100) relax();
      else std::this_thread::yield();
    }
  }
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

struct Ring {
  RingLock lock;
  alignas(16) t_uint8 data[MIDIRING_SIZE];
  t_ptr_size keep = 0;            // start of the record taken last (its reader still uses it)
  t_ptr_size read = 0;            // next record to take
  t_ptr_size write = 0;           // where the next record goes
  t_ptr_size end = MIDIRING_SIZE; // where the records before a wrap end
  bool wrapped = false;           // the writer has gone back to 0 and is behind keep
};

Ring s_ring;
// Set while a writer is at work: the reader gives up without touching the lock.
std::atomic<t_uint8> s_writing{0};
std::atomic<t_atom_long> s_dropped{0};
std::atomic<void (*)(void)> s_dropnotify{nullptr};

t_ptr_size record_size(t_ptr_size n, bool stamped) { return kHeader + (stamped ? sizeof(double) : 0) + n; }

// Writes one record (ring locked); false when there is no room.
bool put(Ring &r, t_midiportinfo *port, const t_uint8 *bytes, t_ptr_size n, const double *stamp) {
  const t_ptr_size size = record_size(n, stamp != nullptr);
  t_ptr_size at = r.write;
  if (!r.wrapped) {
    if (at + size > MIDIRING_SIZE) {
      if (size > r.keep) return false;
      r.end = at;
      at = 0;
      r.wrapped = true;
    }
  } else if (at + size > r.keep) {
    return false;
  }
  t_uint8 *p = r.data + at;
  std::memcpy(p + kPortAt, &port, sizeof(void *));
  p[kFlagAt] = stamp ? 0 : kNoStamp;
  const t_int32 len = static_cast<t_int32>(n);
  std::memcpy(p + kLengthAt, &len, sizeof len);
  t_ptr_size off = kHeader;
  if (stamp) {
    std::memcpy(p + off, stamp, sizeof(double));
    off += sizeof(double);
  }
  if (n) std::memcpy(p + off, bytes, n);
  r.write = at + size;
  return true;
}

// Clears the port of the unread records of [from, to) that name it (ring locked).
void forget_in(Ring &r, t_ptr_size from, t_ptr_size to, t_midiportinfo *port) {
  while (from < to) {
    t_uint8 *p = r.data + from;
    t_midiportinfo *pt;
    std::memcpy(&pt, p + kPortAt, sizeof(void *));
    if (pt == port) std::memset(p + kPortAt, 0, sizeof(void *));
    t_int32 len;
    std::memcpy(&len, p + kLengthAt, sizeof len);
    from += record_size(static_cast<t_ptr_size>(len), !(p[kFlagAt] & kNoStamp));
  }
}

}  // namespace

YOL_BEGIN_C

void sysmidi_enqbigpacket(t_midiportinfo *port, const t_uint8 *data, double stamp, t_atom_long length,
                          t_atom_long nostamp) {
  if (length < 0 || (length > 0 && !data)) return;
  const double *when = nostamp ? nullptr : &stamp;
  t_atom_long dropped = 0;
  s_writing.store(1, std::memory_order_relaxed);
  {
    std::lock_guard<RingLock> guard(s_ring.lock);
    t_atom_long at = 0;
    do {
      const t_atom_long n = length - at < MIDIRING_MAXPACKET ? length - at : MIDIRING_MAXPACKET;
      if (!put(s_ring, port, data + at, static_cast<t_ptr_size>(n), when)) {
        // The rest of the data is dropped with it: a piece of a message is worth nothing alone.
        dropped = (length - at + MIDIRING_MAXPACKET - 1) / MIDIRING_MAXPACKET;
        if (!dropped) dropped = 1;
        break;
      }
      at += n;
    } while (at < length);
  }
  s_writing.store(0, std::memory_order_relaxed);
  if (dropped && s_dropped.fetch_add(dropped, std::memory_order_relaxed) == 0) {
    if (void (*notify)(void) = s_dropnotify.load(std::memory_order_acquire)) notify();
  }
}

void sysmidi_enqpacket(t_midiportinfo *port, const t_uint8 *data, double stamp, t_atom_long length,
                       t_atom_long nostamp) {
  sysmidi_enqbigpacket(port, data, stamp, length, nostamp);
}

t_atom_long sysmidi_rcvpacket(t_midiportinfo **port, const t_uint8 **bytes, double *time, t_atom_long *n) {
  if (s_writing.load(std::memory_order_relaxed)) return -1;
  std::unique_lock<RingLock> guard(s_ring.lock, std::try_to_lock);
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
  std::memcpy(&pt, p + kPortAt, sizeof(void *));
  const t_uint8 flag = p[kFlagAt];
  t_int32 len;
  std::memcpy(&len, p + kLengthAt, sizeof len);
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

void sysmidi_critical_enter(void) { s_ring.lock.lock(); }
void sysmidi_critical_exit(void) { s_ring.lock.unlock(); }

void midiring_forgetport(t_midiportinfo *port) {
  if (!port) return;
  std::lock_guard<RingLock> guard(s_ring.lock);
  Ring &r = s_ring;
  if (r.wrapped) {
    forget_in(r, r.read, r.end, port);
    forget_in(r, 0, r.write, port);
  } else {
    forget_in(r, r.read, r.write, port);
  }
}

void midiring_setdropnotify(void (*fn)(void)) { s_dropnotify.store(fn, std::memory_order_release); }

t_atom_long midiring_takedropped(void) { return s_dropped.exchange(0, std::memory_order_relaxed); }

void midiring_clear(void) {
  std::lock_guard<RingLock> guard(s_ring.lock);
  s_ring.read = s_ring.keep = s_ring.write = 0;
  s_ring.end = MIDIRING_SIZE;
  s_ring.wrapped = false;
}

YOL_END_C
