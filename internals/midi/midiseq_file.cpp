// Sequences in files: standard MIDI files (format 0, one track), bare tracks, and the text form of
// one message per event; the "read", "write" and "dump" messages and the look-up by name.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "midiseq_internal.h"
#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_locate.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"

namespace {

constexpr t_fourcc kSeqTypes[] = {MIDISEQ_TYPE_MIDI, MIDISEQ_TYPE_TRACK, MIDISEQ_TYPE_TEXT};
constexpr t_fourcc kMidiTypes[] = {MIDISEQ_TYPE_MIDI, MIDISEQ_TYPE_TRACK};
constexpr t_fourcc kOpenTypes[] = {MIDISEQ_TYPE_TRACK, MIDISEQ_TYPE_MIDI, MIDISEQ_TYPE_TEXT};
constexpr t_fourcc kSaveTypes[] = {MIDISEQ_TYPE_MIDI, MIDISEQ_TYPE_TEXT};
constexpr t_fourcc kDumpTypes[] = {MIDISEQ_TYPE_TRACK, MIDISEQ_TYPE_MIDI};

bool is_midi_type(t_fourcc t) { return t == MIDISEQ_TYPE_MIDI || t == MIDISEQ_TYPE_TRACK; }
bool two_byte_status(t_uint8 s) { return s >= 0xC0 && s < 0xE0; }

// The largest delta a variable-length number holds (four bytes of seven bits).
constexpr long long kMaxVar = 0x0FFFFFFF;

// A sequence a reader fills apart from the object (put in place by install): fillers for delays
// above 65535 ms, and the pieces of system-exclusive messages four bytes to an event.
struct Filler {
  t_midiseq *x;                 // the object, which reports
  t_midiseq built{};            // only its storage is used
  t_seqevent *piece = nullptr;  // the event that takes the next system-exclusive byte
  int piececount = 0;           // bytes in it (0 or 4: the next byte starts a new event)
  long long setaside = 0;       // the delay of the next piece

  explicit Filler(t_midiseq *object) : x(object) { midiseq_clear(&built); }
  ~Filler() { midiseq_clear(&built); }
  Filler(const Filler &) = delete;
  Filler &operator=(const Filler &) = delete;

  void install() { midiseq_install(x, &built); }
  // Fillers for the delay above 65535 ms, which leaves the rest; false when memory ran out.
  bool fill(long long &delay) {
    while (delay > MIDISEQ_MAXDELTA) {
      if (!put(MIDISEQ_MAXDELTA, MIDISEQ_FILLER, 0, 0, 0)) return false;
      delay -= MIDISEQ_MAXDELTA;
    }
    return true;
  }
  // One event; null when memory ran out.
  t_seqevent *put(long long delay, t_uint8 a, t_uint8 b, t_uint8 c, t_uint8 d) {
    t_seqevent *e = insevent(&built);
    if (!e) {
      object_error(&x->s_ob, "out of memory");
      return nullptr;
    }
    e->e_delta = static_cast<t_uint16>(delay);
    e->e_bytes[0] = a;
    e->e_bytes[1] = b;
    e->e_bytes[2] = c;
    e->e_bytes[3] = d;
    return e;
  }
  // One byte of a system-exclusive message.
  bool byte(t_uint8 b) {
    if (!piece || piececount == 0 || piececount == 4) {
      piece = put(setaside, b, 0, 0, 0);
      if (!piece) return false;
      piececount = 1;
      setaside = 0;
    } else {
      piece->e_bytes[piececount++] = b;
    }
    return true;
  }
  void newpiece(long long delay) {
    setaside = delay;
    piececount = 0;
  }
};

// ---- Reading a MIDI file ----------------------------------------------------------------------------

struct TrackReader {
  t_toolfile *f;
  long long tps;
  long long remainder = 0;  // 1/1024 ms carried to the next event

  t_atom_long getc() { return toolfile_getc(f); }
  // A variable-length number; -1 at the end of the file or when it runs past four bytes.
  long long readvar() {
    long long v = 0;
    for (int i = 0; i < 4; ++i) {
      const t_atom_long c = getc();
      if (c < 0) return -1;
      v = (v << 7) | (c & 127);
      if (!(c & 128)) return v;
    }
    return -1;
  }
  bool skip(long long n) {
    for (long long i = 0; i < n; ++i)
      if (getc() < 0) return false;
    return true;
  }
  // Ticks to ms at the current tempo, the fraction kept in 1/1024 ms.
  long long ms(long long ticks) {
    const long long scaled = ticks <= 1023 ? ticks * 1024000 / tps : (ticks * 1000 / tps) * 1024;
    const long long total = scaled + remainder;
    remainder = total & 1023;
    return total >> 10;
  }
};

// The header of a standard MIDI file: 0 and the division, or -1 after the report.
long long read_header(t_midiseq *x, t_toolfile *f, const char *name) {
  unsigned char tag[4];
  if (toolfile_fread(f, tag, 4) != 4 || std::memcmp(tag, "MThd", 4) != 0) {
    object_error(&x->s_ob, "%s: bad midi file", name);
    return -1;
  }
  t_int32 length = 0;
  t_int16 words[3] = {0, 0, 0};
  unsigned char track[8];
  if (toolfile_longfrombigendian(f, &length, 1) != 1 || length != 6 ||
      toolfile_shortfrombigendian(f, words, 3) != 3 || toolfile_fread(f, track, 8) != 8) {
    ouchstring("%s: bad midi file", name);
    return -1;
  }
  if (words[0] != 0) {
    ouchstring("%s: sorry, I take single-track files only", name);
    return -1;
  }
  long long division = words[2];
  // Time-code form: frames per second (the negated high byte) times ticks per frame.
  if (division < 0)
    division = -static_cast<long long>(static_cast<t_int8>(division >> 8)) * (division & 0xFF);
  if (division == 0) {
    ouchstring("%s: bad midi file", name);
    return -1;
  }
  return division;
}

// The track of a sequence, byte by byte to put(byte): each event's delta in ticks as a
// variable-length number, the event, and the end of the track.
template <typename Put>
void track_bytes(const t_midiseq *x, Put put) {
  auto putvar = [&](long long v) {
    if (v > kMaxVar) v = kMaxVar;
    unsigned char groups[4];
    int n = 0;
    do {
      groups[n++] = static_cast<unsigned char>(v & 127);
      v >>= 7;
    } while (v);
    while (n-- > 0) put(groups[n] | (n ? 0x80 : 0));
  };
  long long fraction = 0;  // 1/1024 ticks
  long long pending = 0;   // ticks to the next event written
  bool open = false;
  for (const t_msblock *blk = &x->s_first; blk; blk = blk->b_next) {
    const t_atom_long n = midiseq_blockcount(x, blk);
    for (t_atom_long i = 0; i < n; ++i) {
      const t_seqevent &e = blk->b_events[i];
      fraction += static_cast<long long>(e.e_delta) * 24576 / 125;
      pending += fraction >> 10;
      fraction &= 1023;
      const t_uint8 *b = e.e_bytes;
      if (b[0] == MIDISEQ_FILLER) continue;
      if (open || b[0] == 0xF0) {
        // A piece: after 0xF0 the bytes that follow it, later pieces behind 0xF7; each up to and
        // including a 0xF7.
        const int from = open ? 0 : 1;
        int to = from;
        bool ends = false;
        while (to < 4) {
          if (b[to++] == 0xF7) {
            ends = true;
            break;
          }
        }
        putvar(pending);
        pending = 0;
        put(open ? 0xF7 : 0xF0);
        putvar(to - from);
        for (int k = from; k < to; ++k) put(b[k]);
        open = !ends;
      } else if (b[0] >= 0x80 && b[0] < 0xF0) {
        putvar(pending);
        pending = 0;
        put(b[0]);
        put(b[1]);
        if (!two_byte_status(b[0])) put(b[2]);
      }
      // Other system messages have no form in a MIDI file: their time goes to the next event.
    }
  }
  putvar(pending);
  put(0xFF);
  put(0x2F);
  put(0x00);
}

}  // namespace

YOL_BEGIN_C

void midiseq_readmidi(t_midiseq *x, t_toolfile *f, t_fourcc type, const char *name) {
  long long division = 96;
  if (type == MIDISEQ_TYPE_MIDI) {
    division = read_header(x, f, name);
    if (division < 0) return;
  }
  TrackReader r{f, division * 120 / 60};
  object_post(&x->s_ob, "reading: %s", name);
  Filler put(x);
  bool open = false;        // a system-exclusive message continues in the next event
  t_atom_long status = -1;  // the running status
  long long carry = 0;      // the delay of an event left out, for the next one
  long long total = 0;      // ms read so far
  for (;;) {
    const long long ticks = r.readvar();
    if (ticks < 0) break;
    const long long ms = r.ms(ticks);
    total += ms;
    if (total > MIDISEQ_MAXTIME) {
      object_error(&x->s_ob, "%s: sequence too long, reading stopped", name);
      break;
    }
    long long delay = ms + carry;
    carry = 0;
    const t_atom_long b = r.getc();
    if (b < 0) break;
    if (open && b != 0xF7) {
      if (!put.byte(0xF7)) break;
      open = false;
    }
    if (!put.fill(delay)) break;
    if (b < 0xF0) {
      t_atom_long d1 = b;
      if (b & 0x80) {
        status = b;
        d1 = r.getc();
      } else if (status < 0) {
        carry = delay;  // a data byte before any status
        continue;
      }
      if (d1 < 0) break;
      const auto s = static_cast<t_uint8>(status);
      if (two_byte_status(s)) {
        if (!put.put(delay, s, static_cast<t_uint8>(d1), 0, 0)) break;
        continue;
      }
      const t_atom_long d2 = r.getc();
      if (d2 < 0) break;  // the event is incomplete: drop it
      if (!put.put(delay, s, static_cast<t_uint8>(d1), static_cast<t_uint8>(d2), 0)) break;
    } else if (b == 0xF0 || b == 0xF7) {
      const long long length = r.readvar();
      if (length < 0) break;
      put.newpiece(delay);
      t_atom_long last = -1;
      if (b == 0xF0) {
        if (!put.byte(0xF0)) break;
        last = 0xF0;
      }
      bool cut = false;
      for (long long i = 0; i < length; ++i) {
        const t_atom_long c = r.getc();
        if (c < 0 || ((c & 0x80) && !(c == 0xF7 && i == length - 1))) {
          cut = true;
          break;
        }
        if (!put.byte(static_cast<t_uint8>(c))) {
          cut = true;
          break;
        }
        last = c;
      }
      if (cut) {
        put.byte(0xF7);
        open = false;
        break;
      }
      if (last < 0) carry = delay;  // nothing was stored
      open = last >= 0 && last != 0xF7;
    } else {
      const t_atom_long kind = r.getc();
      if (kind < 0) break;
      const long long length = r.readvar();
      if (length < 0) break;
      if (kind == 0x51 && length >= 3) {
        unsigned char t[3];
        if (toolfile_fread(f, t, 3) != 3) break;
        const long long tempo = (t[0] << 16) | (t[1] << 8) | t[2];
        if (tempo > 0) {
          const long long tps = division * (60000000 / tempo) / 60;
          if (tps > 0) r.tps = tps;
        }
        if (!r.skip(length - 3)) break;
      } else if (!r.skip(length)) {
        break;
      }
      if (!put.put(delay, MIDISEQ_FILLER, 0, 0, 0)) break;
    }
  }
  if (open) put.byte(0xF7);
  put.install();
}

void midiseq_readfrom(t_midiseq *x, const char *name, short path) {
  t_fileinfo info;
  if (path_extendedfileinfo(name, path, &info, kMidiTypes, 2, 1) != 0) {
    object_error(&x->s_ob, "%s: can't open", name);
    return;
  }
  const auto type = static_cast<t_fourcc>(info.type);
  if (!is_midi_type(type)) {
    object_error(&x->s_ob, "%s: not a MIDI file", name);
    return;
  }
  t_toolfile *f = toolfile_new(name, path, 0);
  if (!f) {
    object_error(&x->s_ob, "%s: can't open", name);
    return;
  }
  midiseq_readmidi(x, f, type, name);
  freeobject(reinterpret_cast<t_object *>(f));
}

// ---- Writing a MIDI file ----------------------------------------------------------------------------

t_atom_long midiseq_writemidi(t_midiseq *x, t_toolfile *f) {
  // The track's length goes before it: one pass counts, the next writes.
  t_atom_ulong count = 0;
  track_bytes(x, [&](t_atom_long) { count++; });
  const unsigned char header[22] = {'M',
                                    'T',
                                    'h',
                                    'd',
                                    0,
                                    0,
                                    0,
                                    6,
                                    0,
                                    0,
                                    0,
                                    1,
                                    0,
                                    96,
                                    'M',
                                    'T',
                                    'r',
                                    'k',
                                    static_cast<unsigned char>(count >> 24),
                                    static_cast<unsigned char>(count >> 16),
                                    static_cast<unsigned char>(count >> 8),
                                    static_cast<unsigned char>(count)};
  const t_atom_long before = toolfile_length(f);
  bool failed = toolfile_fwrite(f, header, 22) != 22;
  track_bytes(x, [&](t_atom_long b) {
    if (toolfile_putc(f, b & 0xFF) != 0) failed = true;
  });
  toolfile_flush(f);
  // A write that failed (a full disk) leaves the file shorter than what was written.
  if (toolfile_error(f) || toolfile_length(f) != static_cast<t_atom_long>(before + 22 + count)) failed = true;
  return failed ? -1 : 0;
}

void midiseq_writeto(t_midiseq *x, const char *name, short path) {
  t_toolfile *f = toolfile_new(name, path, static_cast<t_int32>(MIDISEQ_TYPE_MIDI));
  if (!f) {
    object_error(&x->s_ob, "%s: can't create", name);
    return;
  }
  object_post(&x->s_ob, "writing: %s", name);
  if (midiseq_writemidi(x, f) != 0) object_error(&x->s_ob, "%s: error writing", name);
  freeobject(reinterpret_cast<t_object *>(f));
}

// ---- The text form ----------------------------------------------------------------------------------

void midiseq_readtext(t_midiseq *x, t_binbuf *b, const char *name) {
  object_post(&x->s_ob, "reading %s", name);
  Filler put(x);
  t_atom_long index = 0, offset = 0;
  auto next = [&](t_atom_long &v) {
    t_atom a;
    if (binbuf_getatom(b, &index, &offset, &a) != 0 || a.a_type != A_LONG) return false;
    v = a.a_w.w_long;
    return true;
  };
  long long before = 0;  // the latest time so far
  bool open = false;
  bool bad = false;
  for (;;) {
    t_atom_long t = 0, v = 0;
    if (!next(t) || !next(v)) break;
    long long delay = static_cast<long long>(t) - before;
    if (delay < 0)
      delay = 0;  // time going backwards: at the same time
    else
      before = t;
    t_atom_long vals[4] = {v, 0, 0, 0};
    const auto status = static_cast<t_uint8>(v);
    bool opens = false;  // the message goes on in the next event
    if (!open && status != 0xF0) {
      if (status == MIDISEQ_FILLER || !next(vals[1]) || (!two_byte_status(status) && !next(vals[2]))) {
        bad = true;
        break;
      }
    } else {
      if (open && (status & 0x80) && status != 0xF7) {
        bad = true;
        break;
      }
      opens = status != 0xF7;
      for (int k = 1; opens && k < 4; ++k) {
        if (!next(vals[k])) {
          bad = true;
          break;
        }
        if (vals[k] & 0x80) {
          vals[k] = 0xF7;
          opens = false;
        }
      }
      if (bad) break;
    }
    t_atom semi;
    if (binbuf_getatom(b, &index, &offset, &semi) != 0 || semi.a_type != A_SEMI) {
      bad = true;
      break;
    }
    if (!put.fill(delay) || !put.put(delay, static_cast<t_uint8>(vals[0]), static_cast<t_uint8>(vals[1]),
                                     static_cast<t_uint8>(vals[2]), static_cast<t_uint8>(vals[3])))
      break;
    open = opens;
  }
  if (open) put.put(0, 0xF7, 0, 0, 0);
  put.install();
  if (bad) ouchstring("bad MIDI file (truncated)");
}

void midiseq_readascii(t_midiseq *x, const char *name, short path) {
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  if (!b) return;
  if (binbuf_read(b, name, path, 0) != 0) {
    readerror(name);
    error("%s: read failed", name);
  } else {
    midiseq_readtext(x, b, name);
  }
  freeobject(reinterpret_cast<t_object *>(b));
}

void midiseq_writetext(t_midiseq *x, t_binbuf *b) {
  long long time = 0;
  bool open = false;
  for (t_msblock *blk = &x->s_first; blk; blk = blk->b_next) {
    const t_atom_long n = midiseq_blockcount(x, blk);
    for (t_atom_long i = 0; i < n; ++i) {
      const t_seqevent &e = blk->b_events[i];
      time += e.e_delta;
      const t_uint8 *v = e.e_bytes;
      if (v[0] == MIDISEQ_FILLER) continue;
      t_atom atoms[6];
      atom_setlong(&atoms[0], static_cast<t_atom_long>(time > 0x7FFFFFFF ? 0x7FFFFFFF : time));
      int count = 1;
      if (open || v[0] == 0xF0) {
        open = true;
        for (int k = 0; k < 4; ++k) {
          atom_setlong(&atoms[count++], v[k]);
          if (v[k] == 0xF7) {
            open = false;
            break;
          }
        }
      } else {
        const int len = two_byte_status(v[0]) ? 2 : 3;
        for (int k = 0; k < len; ++k) atom_setlong(&atoms[count++], v[k]);
      }
      atoms[count].a_type = A_SEMI;
      atoms[count++].a_w.w_long = 0;
      // Room to grow with each message keeps a long sequence's writing linear.
      if (binbuf_insq(b, count, atoms, 1, 0) != 0) return;
    }
  }
}

void midiseq_writeascii(t_midiseq *x, const char *name, short path) {
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  if (!b) return;
  midiseq_writetext(x, b);
  binbuf_write(b, name, path, 0);
  freeobject(reinterpret_cast<t_object *>(b));
}

// ---- Finding and choosing files ---------------------------------------------------------------------

t_atom_long midiseq_locate(t_midiseq *x, t_symbol *name) {
  if (!name || !name->s_name[0]) return 1;
  char buf[YOL_PATH_CHARS];
  strncpy_zero(buf, name->s_name, sizeof buf);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(buf, &path, &type, kSeqTypes, 3) != 0) return 1;
  if (is_midi_type(type))
    midiseq_readfrom(x, buf, path);
  else if (type == MIDISEQ_TYPE_TEXT)
    midiseq_readascii(x, buf, path);
  else
    return 1;
  return 0;
}

YOL_END_C

namespace {

t_symbol *first_symbol(t_atom_long argc, t_atom *argv) {
  return argc > 0 && argv && argv[0].a_type == A_SYM ? argv[0].a_w.w_sym : nullptr;
}

// "read" and "write", on the main thread.
void midiseq_file(t_midiseq *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_symbol *name = first_symbol(argc, argv);
  char buf[YOL_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  if (s == gensym("read")) {
    if (name && midiseq_locate(x, name) == 0) return;
    if (open_dialog(buf, &path, &type, kOpenTypes, 3) != 0) return;
    if (is_midi_type(type))
      midiseq_readfrom(x, buf, path);
    else
      midiseq_readascii(x, buf, path);
    return;
  }
  if (name) {
    midiseq_writeto(x, name->s_name, 0);
    return;
  }
  if (x->s_filename) strncpy_zero(buf, x->s_filename->s_name, YOL_FILENAME_CHARS);
  if (saveasdialog_extended(buf, &path, &type, kSaveTypes, 2) != 0) return;
  if (type == MIDISEQ_TYPE_MIDI)
    midiseq_writeto(x, buf, path);
  else
    midiseq_writeascii(x, buf, path);
}

// The text of each byte value, "0 " to "255 ", and its length.
struct ByteText {
  char text[5];
  unsigned char length;
};
const ByteText *byte_texts() {
  static const auto table = [] {
    std::array<ByteText, 256> t{};
    for (int i = 0; i < 256; ++i)
      t[static_cast<size_t>(i)].length = static_cast<unsigned char>(
          std::snprintf(t[static_cast<size_t>(i)].text, sizeof t[0].text, "%d ", i));
    return t;
  }();
  return table.data();
}

// Shows text in a new text editor window, when the program has the window class.
void show_text(t_midiseq *x, const std::string &text) {
  t_symbol *jed = gensym("jed");
  if (!class_getifloaded(CLASS_NOBOX, jed)) {
    object_error(&x->s_ob, "dump: no text editor window");
    return;
  }
  if (void *ed = object_new(CLASS_NOBOX, jed, nullptr, 0))
    object_method(ed, gensym("inserttext"), text.c_str(), gensym("utf-8"));
}

// "dump", on the main thread.
void midiseq_dumpfile(t_midiseq *x, t_symbol *, t_atom_long, t_atom *) {
  char name[YOL_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  if (open_dialog(name, &path, &type, kDumpTypes, 2) != 0) return;
  t_toolfile *f = toolfile_new(name, path, 0);
  if (!f) {
    object_error(&x->s_ob, "%s: can't open", name);
    return;
  }
  // A file past the limit is refused before it is read: its text would not fit a window.
  t_atom_long size = 0;
  if (f->t_file && sysfile_geteof(f->t_file, &size) == 0 && size > MIDISEQ_MAXDUMP) {
    object_error(&x->s_ob, "%s: too large to dump (%lld bytes, at most %d)", name,
                 static_cast<long long>(size), MIDISEQ_MAXDUMP);
    freeobject(reinterpret_cast<t_object *>(f));
    return;
  }
  const std::string text = midiseq_dumptext(f);
  freeobject(reinterpret_cast<t_object *>(f));
  show_text(x, text);
}

}  // namespace

std::string midiseq_dumptext(t_toolfile *f) {
  std::string text;
  // The bytes to come give the text's size: at most four characters a byte, a line break every eight.
  t_atom_long size = 0;
  if (f && f->t_file)
    sysfile_geteof(f->t_file, &size);
  else if (f && f->t_data)
    size = static_cast<t_atom_long>(f->t_readlimit - f->t_current);
  if (size > 0) text.reserve(static_cast<size_t>(size) * 4 + static_cast<size_t>(size) / 8 + 1);
  const ByteText *texts = byte_texts();
  t_atom_long count = 0;
  for (t_atom_long c; (c = toolfile_getc(f)) >= 0;) {
    const ByteText &b = texts[c & 0xFF];
    text.append(b.text, b.length);
    if (++count % 8 == 0) text += '\n';
  }
  return text;
}

YOL_BEGIN_C

void midiseq_rw(t_midiseq *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (argc < 0 || !argv) argc = 0;
  if (argc > 32767) argc = 32767;
  defer(x, yol_method(midiseq_file), s, static_cast<short>(argc), argv);
}

void midiseq_dump(t_midiseq *x) { defer(x, yol_method(midiseq_dumpfile), nullptr, 0, nullptr); }

YOL_END_C
