// Compressed patcher text: JSON deflated with zlib (level 9, window 15, memory level 8, the default
// strategy, so the stream begins 0x78 0xDA), written as "count.payload" in the kernel's six-bit
// binary form (the same alphabet and bit order as the toolkit's memory-block text), cut into lines
// of 60 between the two marker lines. Expanding keeps only the payload alphabet, so mail quoting,
// other line ends and spaces do no harm.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "clipboard/compression_internal.h"
#include "yol/ext_default.h"
#include "yol/ext_post.h"
#include "yol/jclipboard.h"

namespace {

constexpr t_atom_long kMarker = JCLIPBOARD_MARKER_LENGTH;
constexpr t_atom_long kLine = JCLIPBOARD_LINE_LENGTH;
constexpr t_ptr_size kDeflateStep = 1024;   // the compressed stream grows by this much
constexpr t_ptr_size kInflateStep = 32768;  // the expanded text's first room, doubled ...
constexpr t_ptr_size kInflateSlack = 1024;  // ... whenever less than this is free
// The most bytes of patcher text (JCLIPBOARD_MAX_PATCHERTEXT; tests make it smaller).
t_ptr_size s_limit = JCLIPBOARD_MAX_PATCHERTEXT;

t_yol_err too_long() {
  error("patcher text of more than %lu bytes is not compressed or expanded", static_cast<unsigned long>(s_limit));
  return YOL_ERR_OUT_OF_MEM;
}

bool at(const char *text, t_atom_long length, t_atom_long i, const char *what) {
  return i + kMarker <= length && std::memcmp(text + i, what, kMarker) == 0;
}

// The position of the begin marker (before length - 38, before any NUL), or -1.
t_atom_long find_begin(const char *text, t_atom_long length) {
  if (!text) return -1;
  for (t_atom_long i = 0; i < length - kMarker && text[i]; ++i)
    if (text[i] == '-' && at(text, length, i, JCLIPBOARD_BEGIN_MARKER)) return i;
  return -1;
}

bool in_payload_alphabet(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '+';
}

// Deflates the bytes into out; false when zlib fails.
bool deflate_bytes(const char *text, t_atom_long length, std::vector<unsigned char> &out) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text));
  z.avail_in = static_cast<uInt>(length);
  int r = Z_OK;
  while (r == Z_OK) {
    const size_t used = out.size() - z.avail_out;
    if (z.avail_out == 0) {
      out.resize(out.size() + kDeflateStep);
      z.avail_out = static_cast<uInt>(out.size() - used);
    }
    z.next_out = out.data() + used;
    r = deflate(&z, Z_FINISH);
  }
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return r == Z_STREAM_END;
}

// The bytes of the "count.payload" form, the count trusted only as far as the payload carries it.
bool decode_payload(const std::string &collected, std::vector<unsigned char> &bytes) {
  const size_t dot = collected.find('.');
  if (dot == std::string::npos || dot == 0) return false;
  const t_atom_long chars = static_cast<t_atom_long>(collected.size() - dot - 1);
  const t_atom_long capacity = chars * 6 / 8;
  t_atom_long count = 0;
  for (size_t i = 0; i < dot; ++i) {
    const char c = collected[i];
    if (c < '0' || c > '9') return false;  // a sign or a letter: no count at all
    if (count <= capacity) count = count * 10 + (c - '0');
  }
  if (count > capacity) count = capacity;
  bytes.assign(static_cast<size_t>(count), 0);
  return binarydata_decode(collected.data() + dot + 1, chars, bytes.data(), count) == 0;
}

}  // namespace

YOL_BEGIN_C

t_atom_long compression_istextcompressedjson(const char *text, t_atom_long length) {
  return find_begin(text, length) >= 0 ? 1 : 0;
}

t_yol_err compression_compressjson(const char *text, t_atom_long length, t_handle h) {
  if (!h || length < 0 || (length > 0 && !text)) return -1;
  if (static_cast<t_ptr_size>(length) > s_limit) return too_long();
  std::vector<unsigned char> stream;
  if (!deflate_bytes(text, length, stream)) return -1;
  const auto n = static_cast<t_atom_long>(stream.size());
  std::string payload = std::to_string(n) + ".";
  const size_t head = payload.size();
  payload.resize(head + static_cast<size_t>((n * 8 + 5) / 6));
  binarydata_encode(stream.data(), n, payload.data() + head);
  const auto L = static_cast<t_ptr_size>(payload.size());
  if (sysmem_resizehandle(h, L + L / kLine + 89) != 0) return -1;
  char *out = *h;
  auto put = [&out](const char *s, size_t len) {
    std::memcpy(out, s, len);
    out += len;
    *out++ = '\r';
  };
  put(JCLIPBOARD_BEGIN_MARKER, kMarker);
  for (size_t i = 0; i < payload.size(); i += kLine)
    put(payload.data() + i, std::min<size_t>(kLine, payload.size() - i));
  put(JCLIPBOARD_END_MARKER, kMarker);
  *out = 0;
  return 0;
}

t_yol_err compression_decompressjson(const char *text, t_atom_long length, t_handle h) {
  const t_atom_long begin = find_begin(text, length);
  if (begin < 0 || !h) return -1;
  std::string collected;
  for (t_atom_long i = begin + kMarker; i < length - kMarker && text[i]; ++i) {
    if (text[i] == '-' && at(text, length, i, JCLIPBOARD_END_MARKER)) break;
    if (in_payload_alphabet(text[i])) collected.push_back(text[i]);
  }
  std::vector<unsigned char> bytes;
  if (!decode_payload(collected, bytes)) return -1;

  z_stream z{};
  if (inflateInit2(&z, 15) != Z_OK) return -1;
  z.next_in = bytes.data();
  z.avail_in = static_cast<uInt>(bytes.size());
  t_ptr_size produced = 0;
  t_yol_err result = 0;
  const t_ptr_size room = s_limit + 1;  // a text that fills it is too long
  for (;;) {
    t_ptr_size size = sysmem_handlesize(h);
    if (size - produced < kInflateSlack && size < room) {
      const t_ptr_size grown = std::min(std::max(2 * size, size + kInflateStep), room);
      if (sysmem_resizehandle(h, grown) != 0) {
        result = -1;
        break;
      }
      size = grown;
    }
    z.next_out = reinterpret_cast<Bytef *>(*h + produced);
    z.avail_out = static_cast<uInt>(size - produced);
    const int r = inflate(&z, Z_NO_FLUSH);
    produced = size - z.avail_out;
    // The end of the stream, damage, nothing more to read, or no room left.
    if (r != Z_OK) break;
  }
  inflateEnd(&z);
  if (result != 0) return result;
  if (produced >= room) {
    if (sysmem_resizehandle(h, 1) == 0) (*h)[0] = 0;
    return too_long();
  }
  if (sysmem_resizehandle(h, produced + 1) != 0) return -1;
  (*h)[produced] = 0;
  return 0;
}

YOL_END_C

void compressiontest::set_limit(t_atom_long bytes) {
  s_limit = static_cast<t_ptr_size>(bytes > 0 ? bytes : t_atom_long{JCLIPBOARD_MAX_PATCHERTEXT});
}
