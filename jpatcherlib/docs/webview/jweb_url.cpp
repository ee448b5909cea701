// The file URL of a file found by name.
#include <cstring>
#include <string>

#include "yol/ext_locate.h"
#include "yol/ext_path.h"
#include "yol/ext_strings.h"
#include "yol/jweb.h"

// Finds a file by name and writes its full path as a percent-encoded file URL into the caller's
// buffer. jweb_path_tourl goes from the name to a path id, a full path and the slash style, then
// leaves the encoding to jweb_native_tourl. Both return 0 on success and -1 on failure.
YOL_BEGIN_C

short jweb_path_tourl(const char *name, char *url, t_atom_long size) {
  if (!name || !*name || !url || size <= 0) return -1;
  char found[YOL_PATH_CHARS];
  strncpy_zero(found, name, sizeof found);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(found, &path, &type, nullptr, 0) != 0) return -1;
  char full[YOL_PATH_CHARS], native[YOL_PATH_CHARS];
  if (path_topathname(path, found, full) != 0) return -1;
  if (path_nameconform(full, native, YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_BOOT) != 0) return -1;
  return jweb_native_tourl(native, url, size);
}

short jweb_native_tourl(const char *native, char *url, t_atom_long size) {
  if (!native || native[0] != '/' || !url || size <= 0) return -1;
  // Every byte outside the unreserved set and "/" is escaped.
  std::string out = "file://";
  static const char *const kHex = "0123456789ABCDEF";
  for (const char *p = native; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  if (out.size() + 1 > static_cast<size_t>(size)) return -1;
  std::memcpy(url, out.c_str(), out.size() + 1);
  return 0;
}

YOL_END_C
