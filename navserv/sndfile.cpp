// Reading a sound file's header into one record, the header writers, and the WAVE sub-format
// identifiers.
#include <cstring>

#include "sndfile_internal.h"
#include "yol/ext_ieee80.h"
#include "yol/ext_locate.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

using namespace yol_sndfile;

namespace yol_sndfile {

// A failed position query gives -1, which read_chunkhead takes as the end of the chunks, so a
// handle that can't tell its position ends the parse.
t_atom_long current_pos(t_filehandle fh) {
  t_atom_long pos = 0;
  return sysfile_getpos(fh, &pos) == 0 ? pos : -1;
}

// A failed query and an empty file both give 0, and with an eof of 0 read_bounded touches nothing,
// so the parsers need no error path of their own here.
t_atom_long file_length(t_filehandle fh) {
  t_atom_long length = 0;
  return sysfile_geteof(fh, &length) == 0 && length > 0 ? length : 0;
}

// Reads at most want bytes at pos, cut to the buffer and to the file's end, and answers how many
// arrived. With eof 100, pos 90 and want 24 it reads 10 bytes, and the other 14 are zero. Callers
// decode fixed header offsets without checking the count, so the whole buffer has to be defined on
// every return, failures included.
t_atom_long read_bounded(t_filehandle fh, int64_t pos, int64_t want, int64_t eof, unsigned char *buf,
                         int64_t size) {
  std::memset(buf, 0, static_cast<size_t>(size));
  if (want > size) want = size;
  if (pos < 0 || pos >= eof || want <= 0) return 0;
  if (want > eof - pos) want = eof - pos;
  if (sysfile_setpos(fh, SYSFILE_FROMSTART, static_cast<t_atom_long>(pos)) != 0) return 0;
  t_atom_long count = static_cast<t_atom_long>(want);
  sysfile_read(fh, &count, buf);  // a short read leaves the rest zero
  if (count < 0) count = 0;
  // The buffer was cleared at the start; this clears again whatever a short read may have left
  // beyond the count it reported.
  if (count < want) std::memset(buf + count, 0, static_cast<size_t>(want - count));
  return count;
}

// Keeps the target between 0 and the file's length, so a chunk size that points past the end puts
// the handle at the end, where the next read_chunkhead stops the loop.
void seek_clamped(t_filehandle fh, int64_t pos, int64_t eof) {
  if (pos > eof) pos = eof;
  if (pos < 0) pos = 0;
  sysfile_setpos(fh, SYSFILE_FROMSTART, static_cast<t_atom_long>(pos));
}

// A size that fits a signed 32-bit number is taken as the header gives it, even when the file is
// shorter. A larger one is replaced by what follows dataoffset: size 0xFFFFFFFF with data at 24 in
// a file of 1024 bytes gives 1000.
t_atom_long data_length(t_uint32 size, int64_t dataoffset, int64_t eof) {
  if (size <= 0x7FFFFFFFu) return static_cast<t_atom_long>(size);
  const int64_t rest = eof - dataoffset;
  return rest > 0 ? static_cast<t_atom_long>(rest) : 0;
}

// Converting a double outside the target's range is undefined in C++, so the limits are tested
// before the cast. Not-a-number, the one value unequal to itself, gives 0; 44100.7 gives 44100.
t_atom_long cut_to_long(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<t_atom_long>(v);
}

// The write call replaces n with the count it really wrote; a short write that reports no error is
// turned into an I/O error, so 0 means that the whole header is in the file.
t_yol_err write_all(t_filehandle fh, const unsigned char *bytes, t_atom_long count) {
  if (!fh) return SYSFILE_ERR_PARAM;
  t_atom_long n = count;
  t_yol_err err = sysfile_write(fh, &n, bytes);
  if (err == 0 && n != count) err = SYSFILE_ERR_IO;
  return err;
}

}  // namespace yol_sndfile

YOL_BEGIN_C

// {xxxxxxxx-0000-0010-8000-00aa00389b71}
const t_sfguid s_subtype_pcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
// The four identifiers differ only in Data1, which holds the same number as the plain format tag:
// 1, 3, 6 or 7.
const t_sfguid s_subtype_float = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
const t_sfguid s_subtype_alaw = {0x00000006, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
const t_sfguid s_subtype_mulaw = {0x00000007, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// A null pointer equals nothing, not even another null.
t_atom_long sf_guid_equal(const t_sfguid *a, const t_sfguid *b) {
  if (!a || !b) return 0;
  if (a->Data1 != b->Data1 || a->Data2 != b->Data2 || a->Data3 != b->Data3) return 0;
  for (int i = 0; i < 8; i++)
    if (a->Data4[i] != b->Data4[i]) return 0;
  return 1;
}

void sf_guid_assign(t_sfguid *dst, const t_sfguid *src) {
  if (dst && src) *dst = *src;
}

// Data4 is a plain byte array and has no byte order to change. Data3 of 0x0010 becomes 0x1000; a
// second call restores the first state.
void sf_guid_swapbyteorder(t_sfguid *g) {
  if (!g) return;
  g->Data1 = __builtin_bswap32(g->Data1);
  g->Data2 = __builtin_bswap16(g->Data2);
  g->Data3 = __builtin_bswap16(g->Data3);
}

// On a little-endian host the two orders agree and nothing changes. On a big-endian host the swap
// is its own inverse, so one function serves both directions.
void sf_guid_fixbyteorder(t_sfguid *g) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  sf_guid_swapbyteorder(g);
#else
  (void)g;
#endif
}

// ---- Reading ---------------------------------------------------------------------------------------

void aiff_getinfo(t_filehandle fh, t_sndfileinfo *info) {
  if (!info) return;
  t_atom_long byteorder = 0;
  // The parser first sets the chunk pointers to null without freeing them, so blocks from an
  // earlier read must be released before a record is used again. Its result is always 0; a bad
  // file shows as a zero sample size or channel count.
  aiff_parse(fh, &info->sfi_offset, &info->sfi_length, &info->sfi_channels, &info->sfi_samplesize,
             &info->sfi_rate, &info->sfi_format, &info->sfi_inst, &info->sfi_mark, &byteorder);
  info->sfi_byteorder = byteorder;
}

void wave_getinfo(t_filehandle fh, t_sndfileinfo *info) {
  if (!info) return;
  wave_parse(fh, &info->sfi_offset, &info->sfi_length, &info->sfi_channels, &info->sfi_samplesize,
             &info->sfi_rate, &info->sfi_format);
  info->sfi_byteorder = 1;
  // No chunk copies are made for this layout. The pointers are still set, so that a caller with an
  // uninitialised record can test them before freeing.
  info->sfi_inst = nullptr;
  info->sfi_mark = nullptr;
}

void au_getinfo(t_filehandle fh, t_sndfileinfo *info) {
  if (!info) return;
  // The result is dropped: with a wrong magic the parser stores zeros, which soundfile_info then
  // refuses.
  au_parse(fh, &info->sfi_offset, &info->sfi_length, &info->sfi_channels, &info->sfi_samplesize, &info->sfi_rate,
           &info->sfi_format);
  info->sfi_byteorder = 0;
  info->sfi_inst = nullptr;
  info->sfi_mark = nullptr;
}

t_yol_err au_parse(t_filehandle fh, t_atom_long *offset, t_atom_long *length, t_atom_long *channels,
                   t_atom_long *samplesize, t_atom_long *rate, t_fourcc *format) {
  // Values are gathered in locals and stored at the end, so each output may be null and those
  // given are written even when the magic is wrong.
  t_atom_long o = 0, l = 0, c = 0, s = 0, r = 0;
  t_fourcc f = SF_FORMAT_INT;
  t_yol_err result = -1;
  const int64_t eof = fh ? file_length(fh) : 0;
  unsigned char h[24];
  // A null handle or a file under 24 bytes leaves zeros in the fields it lacks. A bare ".snd" of
  // 12 bytes therefore passes the magic test but has encoding 0 and so sample size 0.
  read_bounded(fh, 0, 24, eof, h, 24);
  if (be32(h) == YOL_FOURCC('.', 's', 'n', 'd')) {
    result = 0;
    const t_uint32 dataoffset = be32(h + 4);
    const t_uint32 datasize = be32(h + 8);
    o = static_cast<t_atom_long>(dataoffset);
    // 0xFFFFFFFF: the size is unknown, the data runs to the end of the file.
    l = data_length(datasize, static_cast<int64_t>(dataoffset), eof);
    r = static_cast<t_atom_long>(be32(h + 16));
    c = static_cast<t_atom_long>(be32(h + 20));
    // Encodings 2 to 5 are integers of 1 to 4 bytes and keep the format set above. Any other
    // unlisted encoding gives size 0, which makes soundfile_info refuse the file.
    switch (be32(h + 12)) {
      case 1: f = SF_FORMAT_ULAW; s = 1; break;
      case 2: s = 1; break;
      case 3: s = 2; break;
      case 4: s = 3; break;
      case 5: s = 4; break;
      case 6: f = SF_FORMAT_FLOAT32; s = 4; break;
      case 7: f = SF_FORMAT_FLOAT64; s = 8; break;
      default: s = 0; break;
    }
  }
  if (offset) *offset = o;
  if (length) *length = l;
  if (channels) *channels = c;
  if (samplesize) *samplesize = s;
  if (rate) *rate = r;
  if (format) *format = f;
  return result;
}

t_yol_err soundfile_info(const char *name, short path, t_fourcc type, t_sndfileinfo *info) {
  if (!name || !info) return -1;
  // Cleared before anything can fail, so the chunk pointers are null after a failed look-up or
  // open.
  std::memset(info, 0, sizeof *info);
  if (type == 0) {
    t_fourcc found = 0;
    const short err = getfiletype(name, path, &found);
    if (err != 0) return err;
    type = found;
  }
  t_filehandle fh = nullptr;
  const t_yol_err err = path_opensysfile(name, path, &fh, SYSFILE_READ_PERM);
  if (err != 0) return err;
  info->sfi_filetype = type;
  switch (type) {
    case SF_TYPE_NEXT:
    case SF_TYPE_ULAW: au_getinfo(fh, info); break;
    case SF_TYPE_AIFF:
    case SF_TYPE_AIFC: aiff_getinfo(fh, info); break;
    case SF_TYPE_WAVE:
    case SF_TYPE_WAV: wave_getinfo(fh, info); break;
    case SF_TYPE_SD2: sd2_getinfo(name, path, fh, info); break;
    // The handle is open by now, so this early exit has to close it too.
    default: sysfile_close(fh); return -1;
  }
  sysfile_close(fh);
  if (info->sfi_samplesize == 0 || info->sfi_channels == 0) {
    // The record is not filled: the chunk copies are not handed to the caller.
    if (info->sfi_inst) sysmem_freeptr(info->sfi_inst);
    if (info->sfi_mark) sysmem_freeptr(info->sfi_mark);
    info->sfi_inst = nullptr;
    info->sfi_mark = nullptr;
    return -1;
  }
  // Products and quotients in 64 bits: an AU header can give any channel count, and a damaged
  // one a frame size of -1 with a length of -2^31; the record keeps their low 32 bits.
  const int64_t framesize = static_cast<int64_t>(info->sfi_samplesize) * info->sfi_channels;
  info->sfi_framesize = static_cast<t_atom_long>(static_cast<t_uint32>(framesize));
  if (framesize == 0) {
    info->sfi_frames = 0;
  } else {
    // For 176400 bytes of 16-bit stereo the frame size is 4 and this gives 44100 frames. In 32
    // bits, -2^31 divided by -1 would overflow.
    const int64_t frames = static_cast<int64_t>(info->sfi_length) / framesize;
    info->sfi_frames = static_cast<t_atom_long>(static_cast<t_uint32>(frames));
  }
  std::strncpy(info->sfi_name, name, SF_NAME_CHARS - 1);
  // strncpy adds no terminator when the name fills all 127 bytes.
  info->sfi_name[SF_NAME_CHARS - 1] = 0;
  return 0;
}

t_yol_err sndfile_info(const char *name, short path, t_fourcc type, t_sndfileinfo *info) {
  return soundfile_info(name, path, type, info);
}

t_yol_err soundfile_getinfo(const t_fsref *ref, t_fourcc type, t_sndfileinfo *info) {
  if (!ref) return -1;
  char name[YOL_PATH_CHARS];
  name[0] = 0;
  short path = 0;
  // The reference is turned into a folder and a name first, because the readers work from that
  // pair; type 0 is still looked up in soundfile_info.
  const short err = pathname_fromfsref(&path, name, ref);
  if (err != 0) return err;
  return soundfile_info(name, path, type, info);
}

// ---- Writing ---------------------------------------------------------------------------------------

t_fourcc sf_aiff_samp2comptype(t_fourcc format) {
  switch (format) {
    case SF_FORMAT_FLOAT64: return YOL_FOURCC('f', 'l', '6', '4');
    case SF_FORMAT_ALAW: return YOL_FOURCC('a', 'l', 'a', 'w');
    case SF_FORMAT_FLOAT32: return YOL_FOURCC('f', 'l', '3', '2');
    case SF_FORMAT_ULAW: return YOL_FOURCC('u', 'l', 'a', 'w');
    default: return format;
  }
}

t_atom_long sf_au_encoding(t_fourcc format, t_atom_long samplesize) {
  // The format is asked first because size alone is ambiguous: four bytes may be float (6) or
  // integer (5). The numbers mirror the switch in au_parse, and an integer size without a case of
  // its own is written as 3, two bytes.
  switch (format) {
    case SF_FORMAT_FLOAT64: return 7;
    case SF_FORMAT_ULAW: return 1;
    case SF_FORMAT_FLOAT32: return 6;
    default: break;
  }
  switch (samplesize) {
    case 1: return 2;
    case 3: return 4;
    case 4: return 5;
    default: return 3;
  }
}

t_yol_err sf_aiff_writeheader(t_filehandle fh, t_atom_long length, t_atom_long channels, t_atom_long samplesize,
                              t_atom_long rate, t_fourcc format) {
  const bool aifc = format != SF_FORMAT_INT;
  const auto len = static_cast<t_uint32>(length);
  const int64_t framesize = static_cast<int64_t>(channels) * samplesize;
  // No frame size (no channels or no sample size): no frames rather than a division by zero.
  const auto frames = static_cast<t_uint32>(framesize > 0 ? static_cast<int64_t>(length) / framesize : 0);
  unsigned char h[72];
  std::memset(h, 0, sizeof h);
  unsigned char *p = h;
  put_code(p, YOL_FOURCC('F', 'O', 'R', 'M'));
  // The size counts all that follows these 8 bytes. Plain: form type 4, COMM 26, SSND head 16,
  // together 46. AIFF-C adds 12 for FVER and 6 for the compression code and empty name, giving 64.
  put_be32(p + 4, len + (aifc ? 64u : 46u));
  put_code(p + 8, aifc ? SF_TYPE_AIFC : SF_TYPE_AIFF);
  p += 12;
  if (aifc) {
    put_code(p, YOL_FOURCC('F', 'V', 'E', 'R'));
    put_be32(p + 4, 4);
    put_be32(p + 8, 0xA2805140u);
    p += 12;
  }
  put_code(p, YOL_FOURCC('C', 'O', 'M', 'M'));
  // 18 bytes of fixed fields; AIFF-C adds the 4-byte code, the name's length byte and its pad
  // byte.
  put_be32(p + 4, aifc ? 24 : 18);
  put_be16(p + 8, static_cast<t_uint32>(channels));
  put_be32(p + 10, frames);
  // The bit count is the sample's; µ-law and A-law files give 16, the size they decode to. (A
  // float file saying 16 bits is refused by other readers.)
  const bool companded = format == SF_FORMAT_ULAW || format == SF_FORMAT_ALAW;
  put_be16(p + 14, companded ? 16u : static_cast<t_uint32>(static_cast<int64_t>(samplesize) * 8));
  double_to_ieee_80(static_cast<double>(rate), p + 16);
  p += 26;
  if (aifc) {
    put_code(p, sf_aiff_samp2comptype(format));
    p[4] = 0;  // an empty name
    p[5] = 0;  // and its pad byte
    p += 6;
  }
  put_code(p, YOL_FOURCC('S', 'S', 'N', 'D'));
  // The offset and block-size words belong to the chunk, hence the 8; aiff_readchunk takes the
  // same 8 off again.
  put_be32(p + 4, len + 8);
  put_be32(p + 8, 0);   // offset
  put_be32(p + 12, 0);  // block size
  p += 16;
  // The header is 54 bytes, or 72 for AIFF-C, which fills the buffer exactly; a new field needs a
  // larger buffer and new size constants above.
  return write_all(fh, h, static_cast<t_atom_long>(p - h));
}

t_yol_err sf_wave_writeheader(t_filehandle fh, t_atom_long length, t_atom_long channels, t_atom_long samplesize,
                              t_atom_long rate, t_fourcc format) {
  t_uint32 tag = 1;
  const t_sfguid *sub = &s_subtype_pcm;
  switch (format) {
    case SF_FORMAT_ALAW: tag = 6; sub = &s_subtype_alaw; break;
    case SF_FORMAT_FLOAT32:
    case SF_FORMAT_FLOAT64: tag = 3; sub = &s_subtype_float; break;
    case SF_FORMAT_ULAW: tag = 7; sub = &s_subtype_mulaw; break;
    default: break;
  }
  // With more than two channels the tag field holds 0xFFFE and the real format moves into the
  // sub-format identifier, which is why tag and sub are chosen together.
  const bool extensible = channels > 2;
  const auto len = static_cast<t_uint32>(length);
  // Multiplied in 64 bits before the cut to 32; 2 channels at 44100 with 2 bytes give 176400.
  const auto bytespersec = static_cast<t_uint32>(static_cast<int64_t>(channels) * rate * samplesize);
  const auto align = static_cast<t_uint32>(static_cast<int64_t>(channels) * samplesize);
  const auto bits = static_cast<t_uint32>(static_cast<int64_t>(samplesize) * 8);
  unsigned char h[68];
  std::memset(h, 0, sizeof h);
  put_code(h, YOL_FOURCC('R', 'I', 'F', 'F'));
  // Everything after these 8 bytes: form type 4, the fmt chunk with its head (28 or 48) and the
  // data head 8, so 40 or 60 plus the samples.
  put_le32(h + 4, len + (extensible ? 60u : 40u));
  put_code(h + 8, SF_TYPE_WAVE);
  put_code(h + 12, YOL_FOURCC('f', 'm', 't', ' '));
  put_le32(h + 16, extensible ? 40 : 20);
  put_le16(h + 20, extensible ? 0xFFFEu : tag);
  put_le16(h + 22, static_cast<t_uint32>(channels));
  put_le32(h + 24, static_cast<t_uint32>(rate));
  put_le32(h + 28, bytespersec);
  put_le16(h + 32, align);
  put_le16(h + 34, bits);
  unsigned char *p = h + 36;
  if (extensible) {
    // Counts what follows in this chunk: 2 bytes of valid bits, 4 of channel mask and 16 of
    // identifier. Six channels give mask 0x3F; from 32 on the shift would be undefined, hence the
    // separate case.
    put_le16(p, 22);  // extra size
    put_le16(p + 2, bits);  // valid bits per sample
    // The lowest `channels` bits; every bit from 32 channels on.
    put_le32(p + 4, channels >= 32 ? 0xFFFFFFFFu : (1u << channels) - 1u);
    // Written field by field in little-endian order, so the result doesn't depend on the host and
    // sf_guid_fixbyteorder isn't needed.
    put_le32(p + 8, sub->Data1);
    put_le16(p + 12, sub->Data2);
    put_le16(p + 14, sub->Data3);
    std::memcpy(p + 16, sub->Data4, 8);
    p += 24;
  } else {
    // The bytes are already zero from the memset; they bring the chunk body to the 20 bytes
    // declared above.
    p += 4;  // extra size 0 and two zero bytes
  }
  put_code(p, YOL_FOURCC('d', 'a', 't', 'a'));
  put_le32(p + 4, len);
  p += 8;
  return write_all(fh, h, static_cast<t_atom_long>(p - h));
}

t_yol_err sf_au_writeheader(t_filehandle fh, t_atom_long length, t_atom_long channels, t_atom_long samplesize,
                            t_atom_long rate, t_fourcc format) {
  // Not cleared first, since the six 4-byte fields below fill all 24 bytes.
  unsigned char h[24];
  put_code(h, YOL_FOURCC('.', 's', 'n', 'd'));
  // The data offset equals the header's length, so the samples must follow directly.
  put_be32(h + 4, 24);
  put_be32(h + 8, static_cast<t_uint32>(length));
  put_be32(h + 12, static_cast<t_uint32>(sf_au_encoding(format, samplesize)));
  put_be32(h + 16, static_cast<t_uint32>(rate));
  put_be32(h + 20, static_cast<t_uint32>(channels));
  return write_all(fh, h, 24);
}

t_yol_err sndfile_writeheader(t_filehandle fh, t_fourcc type, t_atom_long length, t_atom_long channels,
                              t_atom_long samplesize, t_atom_long rate, t_fourcc format) {
  // Fewer types than the reader takes: AIFC, .WAV and NxTS end in -1 here. For AIFF-C, pass AIFF
  // with a format other than "NONE".
  switch (type) {
    case SF_TYPE_AIFF: return sf_aiff_writeheader(fh, length, channels, samplesize, rate, format);
    case SF_TYPE_WAVE: return sf_wave_writeheader(fh, length, channels, samplesize, rate, format);
    case SF_TYPE_ULAW: return sf_au_writeheader(fh, length, channels, samplesize, rate, format);
    default: return -1;
  }
}

YOL_END_C
