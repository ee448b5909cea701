// The chunk readers of AIFF, AIFF-C and WAVE headers. Each call reads one chunk at the handle's
// position and leaves the handle at the chunk's end (its size rounded up to even); nothing is
// taken from beyond the file's length, which is read once per parse.
#include <cstring>

#include "sndfile_internal.h"
#include "yol/ext_ieee80.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

using namespace yol_sndfile;

namespace {

constexpr t_atom_long kFormRefused = 0xFFFF;
constexpr int64_t kInstMinimum = 28;
constexpr int64_t kMarkMinimum = 272;

// The end of the chunk whose body starts at body: size bytes and a pad byte after an odd size.
int64_t chunk_end(int64_t body, t_uint32 size) { return body + static_cast<int64_t>(size) + (size & 1u); }

// A copy of the chunk at pos, header included, in a new block of at least minimum bytes. A chunk
// that runs past the end of the file is copied as far as the file goes, and the copy's size field
// then gives the bytes it holds.
char *copy_chunk(t_filehandle fh, int64_t pos, t_uint32 size, int64_t eof, int64_t minimum) {
  int64_t want = static_cast<int64_t>(size) + 8;
  bool cut = false;
  if (want > eof - pos) {
    want = eof - pos;
    cut = true;
  }
  const int64_t blocksize = want > minimum ? want : minimum;
  auto *block = static_cast<unsigned char *>(sysmem_newptrclear(static_cast<t_ptr_size>(blocksize)));
  if (!block) return nullptr;
  const t_atom_long got = read_bounded(fh, pos, want, eof, block, blocksize);
  if (cut || got < want) put_be32(block + 4, static_cast<t_uint32>(got > 8 ? got - 8 : 0));
  return reinterpret_cast<char *>(block);
}

void replace_block(char **slot, char *block) {
  if (!slot) {
    if (block) sysmem_freeptr(block);
    return;
  }
  if (*slot) sysmem_freeptr(*slot);  // a later chunk of the same kind replaces an earlier one
  *slot = block;
}

bool code_is(t_fourcc code, const char *a, const char *b) {
  return code == YOL_FOURCC(a[0], a[1], a[2], a[3]) || (b && code == YOL_FOURCC(b[0], b[1], b[2], b[3]));
}

// The sample format of an extensible WAVE file's sub-format, or 0 when none of the four.
t_fourcc subformat(const t_sfguid &g, t_atom_long samplesize) {
  if (sf_guid_equal(&g, &s_subtype_pcm)) return samplesize == 1 ? SF_FORMAT_UNSIGNED : SF_FORMAT_INT;
  if (sf_guid_equal(&g, &s_subtype_float)) return samplesize == 8 ? SF_FORMAT_FLOAT64 : SF_FORMAT_FLOAT32;
  if (sf_guid_equal(&g, &s_subtype_alaw)) return SF_FORMAT_ALAW;
  if (sf_guid_equal(&g, &s_subtype_mulaw)) return SF_FORMAT_ULAW;
  return 0;
}

// The header of the chunk at the file position: its code, size (big- or little-endian) and the
// bounds of its body. False, with the position at the end, when not even a header is left.
struct ChunkHead {
  int64_t pos, body, end;
  t_fourcc code;
  t_uint32 size;
};
bool read_chunkhead(t_filehandle fh, t_atom_long eof, bool bigendian, ChunkHead *c) {
  c->pos = fh ? current_pos(fh) : -1;
  if (c->pos < 0 || c->pos >= eof) return false;
  unsigned char h[8];
  if (read_bounded(fh, c->pos, 8, eof, h, 8) < 8) {
    seek_clamped(fh, eof, eof);
    return false;
  }
  c->code = be32(h);
  c->size = bigendian ? be32(h + 4) : le32(h + 4);
  c->body = c->pos + 8;
  c->end = chunk_end(c->body, c->size);
  return true;
}

// The container chunk (FORM, RIFF): 0 and the position past its form type when the type is one of
// the two given, else -1 (with the form flag set to refused when the type is another).
t_yol_err enter_container(t_filehandle fh, const ChunkHead &c, t_atom_long eof, t_fourcc a, t_fourcc b,
                          t_atom_long *formflag) {
  unsigned char t[4];
  if (read_bounded(fh, c.body, 4, eof, t, 4) < 4) {
    seek_clamped(fh, eof, eof);
    return -1;
  }
  const t_fourcc form = be32(t);
  if (form != a && form != b) {
    if (formflag) *formflag = kFormRefused;
    return -1;
  }
  if (formflag) *formflag = 1;
  seek_clamped(fh, c.body + 4, eof);  // the chunks inside come next
  return 0;
}

}  // namespace

YOL_BEGIN_C

double aiff_extended80ToDouble(const unsigned char *bytes) {
  if (!bytes) return 0.0;
  unsigned char magnitude[10];
  std::memcpy(magnitude, bytes, 10);
  magnitude[0] &= 0x7F;
  const int e = (magnitude[0] << 8) | magnitude[1];
  double v;
  if (e == 0 && be32(bytes + 2) == 0 && be32(bytes + 6) == 0)
    v = 0.0;
  else if (e == 0x7FFF)
    v = 1.0;  // not infinity
  else
    v = ieee_80_to_double(magnitude);
  return (bytes[0] & 0x80) ? -v : v;
}

t_yol_err aiff_readchunk(t_filehandle fh, t_atom_long *formflag, t_atom_long *offset, t_atom_long *length,
                         t_atom_long *channels, t_atom_long *samplesize, t_atom_long *rate, t_fourcc *format,
                         char **inst, char **mark, t_atom_long *byteorder, t_atom_long eof) {
  ChunkHead head;
  if (!read_chunkhead(fh, eof, true, &head)) return -1;
  const auto [pos, body, end, code, size] = head;
  if (code == YOL_FOURCC('F', 'O', 'R', 'M'))
    return enter_container(fh, head, eof, SF_TYPE_AIFF, SF_TYPE_AIFC, formflag);
  if (code == YOL_FOURCC('C', 'O', 'M', 'M')) {
    unsigned char c[32];
    const int64_t whole = static_cast<int64_t>(size) + 8;
    read_bounded(fh, pos, whole < 32 ? whole : 32, eof, c, 32);
    if (channels) *channels = static_cast<t_int16>(be16(c + 8));
    const t_atom_long bits = static_cast<t_int16>(be16(c + 14));
    t_atom_long bytes = bits / 8;
    if (rate) *rate = cut_to_long(aiff_extended80ToDouble(c + 16));
    t_fourcc fmt = SF_FORMAT_INT;
    if (size > 18) {
      const t_fourcc comp = be32(c + 26);
      if (code_is(comp, "IN24", "in24")) {
        bytes = 3;
      } else if (code_is(comp, "IN32", "in32")) {
        bytes = 4;
      } else if (code_is(comp, "FL32", "fl32")) {
        fmt = SF_FORMAT_FLOAT32;
        bytes = 4;
      } else if (code_is(comp, "FL64", "fl64")) {
        fmt = SF_FORMAT_FLOAT64;
        bytes = 8;
      } else if (code_is(comp, "ULAW", "ulaw")) {
        fmt = SF_FORMAT_ULAW;
        bytes = 1;
      } else if (code_is(comp, "ALAW", "alaw")) {
        fmt = SF_FORMAT_ALAW;
        bytes = 1;
      } else if (code_is(comp, "sowt", nullptr)) {
        bytes = 2;
        if (byteorder) *byteorder = 1;
      } else if (!code_is(comp, "NONE", nullptr)) {
        fmt = comp;
        post("Unsupported AIFF format");
      }
    }
    if (samplesize) *samplesize = bytes;
    if (format) *format = fmt;
  } else if (code == YOL_FOURCC('S', 'S', 'N', 'D')) {
    // The offset and block-size fields are stepped over unread; the samples follow them.
    if (length) *length = size >= 8 ? data_length(size - 8, body + 8, eof) : 0;
    if (offset) *offset = static_cast<t_atom_long>(body + 8);
  } else if (code == YOL_FOURCC('I', 'N', 'S', 'T')) {
    replace_block(inst, copy_chunk(fh, pos, size, eof, kInstMinimum));
  } else if (code == YOL_FOURCC('M', 'A', 'R', 'K')) {
    replace_block(mark, copy_chunk(fh, pos, size, eof, kMarkMinimum));
  }
  seek_clamped(fh, end, eof);
  return 0;
}

t_yol_err aiff_parse(t_filehandle fh, t_atom_long *offset, t_atom_long *length, t_atom_long *channels,
                     t_atom_long *samplesize, t_atom_long *rate, t_fourcc *format, char **inst, char **mark,
                     t_atom_long *byteorder) {
  if (offset) *offset = 0;
  if (length) *length = 0;
  if (channels) *channels = 0;
  if (samplesize) *samplesize = 0;
  if (rate) *rate = 0;
  if (format) *format = SF_FORMAT_INT;
  if (inst) *inst = nullptr;
  if (mark) *mark = nullptr;
  if (byteorder) *byteorder = 0;
  if (!fh) return 0;
  const t_atom_long eof = file_length(fh);
  t_atom_long formflag = 0;
  while (aiff_readchunk(fh, &formflag, offset, length, channels, samplesize, rate, format, inst, mark, byteorder,
                        eof) == 0) {
  }
  return 0;
}

t_yol_err wave_readchunk(t_filehandle fh, t_atom_long *formflag, t_atom_long *offset, t_atom_long *length,
                         t_atom_long *channels, t_atom_long *samplesize, t_atom_long *rate, t_fourcc *format,
                         t_atom_long eof) {
  ChunkHead head;
  if (!read_chunkhead(fh, eof, false, &head)) return -1;
  const auto [pos, body, end, code, size] = head;
  if (code == YOL_FOURCC('R', 'I', 'F', 'F'))
    return enter_container(fh, head, eof, SF_TYPE_WAVE, SF_TYPE_WAVE, formflag);
  if (code == YOL_FOURCC('f', 'm', 't', ' ')) {
    if (size > 44) {
      if (formflag) *formflag = kFormRefused;
      return -1;
    }
    unsigned char c[52];
    read_bounded(fh, pos, static_cast<int64_t>(size) + 8, eof, c, 52);
    const t_uint32 tag = le16(c + 8);
    if (channels) *channels = static_cast<t_int16>(le16(c + 10));
    if (rate) *rate = static_cast<t_atom_long>(le32(c + 12));
    const t_atom_long bytes = static_cast<t_int16>(le16(c + 22)) / 8;
    if (samplesize) *samplesize = bytes;
    t_fourcc fmt = SF_FORMAT_UNKNOWN;
    switch (tag) {
      case 1: fmt = bytes == 1 ? SF_FORMAT_UNSIGNED : SF_FORMAT_INT; break;
      case 3: fmt = bytes == 8 ? SF_FORMAT_FLOAT64 : SF_FORMAT_FLOAT32; break;
      case 6: fmt = SF_FORMAT_ALAW; break;
      case 7: fmt = SF_FORMAT_ULAW; break;
      case 0xFFFE: {
        t_sfguid g;
        g.Data1 = le32(c + 32);
        g.Data2 = le16(c + 36);
        g.Data3 = le16(c + 38);
        std::memcpy(g.Data4, c + 40, 8);
        t_fourcc found = subformat(g, bytes);
        if (!found) {  // some writers put the first three fields down big-endian
          g.Data1 = be32(c + 32);
          g.Data2 = be16(c + 36);
          g.Data3 = be16(c + 38);
          found = subformat(g, bytes);
        }
        fmt = found ? found : SF_FORMAT_UNKNOWN;
        break;
      }
      default: error("wave_parse: unknown WAVE_FORMAT_EXTENSIBLE SubFormat"); break;
    }
    if (format) *format = fmt;
  } else if (code == YOL_FOURCC('d', 'a', 't', 'a')) {
    if (length) *length = data_length(size, body, eof);
    if (offset) *offset = static_cast<t_atom_long>(body);
  }
  seek_clamped(fh, end, eof);
  return 0;
}

t_yol_err wave_parse(t_filehandle fh, t_atom_long *offset, t_atom_long *length, t_atom_long *channels,
                     t_atom_long *samplesize, t_atom_long *rate, t_fourcc *format) {
  if (offset) *offset = 0;
  if (length) *length = 0;
  if (channels) *channels = 0;
  if (samplesize) *samplesize = 0;
  if (rate) *rate = 0;
  if (format) *format = SF_FORMAT_INT;
  if (!fh) return 0;
  const t_atom_long eof = file_length(fh);
  t_atom_long formflag = 0;
  while (wave_readchunk(fh, &formflag, offset, length, channels, samplesize, rate, format, eof) == 0) {
  }
  return 0;
}

YOL_END_C
