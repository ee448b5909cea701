// Path names: conversion between the kernel's own form and the other name styles, splitting and
// joining names, and turning path ids with file names into full names and back.
#include <cstdio>
#include <cstring>
#include <string>

#include "files/path_internal.h"
#include "yol/ext_charset.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Converts names by cutting them into a kind, a prefix and a rest, then putting them together
// again in the wanted style. path_nameconform does that work; full names made from records and ids
// pass through it, and names go through path_nametonative before they are looked up on disk.
// Lookups by id and conversion call each other, since support and application names need a
// folder's full name. Output buffers for full names must hold YOL_PATH_CHARS bytes, while found
// file names are held to the smaller YOL_FILENAME_CHARS. Most failures give -1.
constexpr size_t kMax = YOL_PATH_CHARS - 1;  // characters of a full name, without the zero

char s_path_bootname[YOL_PATH_CHARS] = "Root";

// All three count as separators in whatever style a name is written, so a colon or backslash
// inside a file name splits it too.
inline bool is_sep(char c) { return c == ':' || c == '/' || c == '\\'; }

// Text bounded to kMax characters.
struct Name {
  // Text beyond the limit is cut without an error, so a very long name comes out shortened.
  std::string s;
  void add(const char *p, size_t n) {
    if (s.size() >= kMax) return;
    s.append(p, std::min(n, kMax - s.size()));
  }
  void add(const char *p) { add(p, strlen(p)); }
  void add(const std::string &t) { add(t.data(), t.size()); }
  void add(char c) { add(&c, 1); }
};

struct Style {
  // With a volume called Disk, the slash style gives "Disk:/a/b" and the colon style "Disk:a:b".
  // The prefixes must stay in step with path_nameconform, which strips them again by their length.
  char sep;
  const char *rel;   // relative prefix
  const char *boot;  // boot prefix
  const char *vol;   // volume format: what follows the volume name
};

Style style_of(t_atom_long style) {
  switch (style) {
    case YOL_NAMESTYLE_COLON: return {':', ":", "^:", ":"};
    case YOL_NAMESTYLE_BACKSLASH: return {'\\', ".\\", "\\", ":\\"};
    default: return {'/', "./", "/", ":/"};
  }
}

std::string volume(const Style &st, const char *name, size_t n) {
  std::string v(name, std::min(n, kMax));
  v += st.vol;
  return v;
}

bool starts_with(const std::string &s, const std::string &prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

enum Kind { kRelative, kBoot, kSupport, kAbsolute };

// Cuts at kMax and always ends with a zero, so dst needs YOL_PATH_CHARS bytes.
void put(char *dst, const std::string &s) {
  size_t n = std::min(s.size(), kMax);
  memcpy(dst, s.data(), n);
  dst[n] = 0;
}

// The absolute name of a well-known folder in a style (type 0); false when it has none.
bool folder_name(short path, t_atom_long style, std::string &out) {
  if (!path) return false;
  char abs[YOL_PATH_CHARS], conv[YOL_PATH_CHARS];
  // This leads back into path_nameconform. For a folder under the root that inner call takes the
  // kBoot branch, which asks for no folder name, so the recursion ends there.
  if (path_topathname(path, "", abs) != 0) return false;
  if (path_nameconform(abs, conv, style, YOL_NAMETYPE_SEPARATORS) != 0) return false;
  out = conv;
  return true;
}

// The rest after a prefix, with one separator right after it skipped.
std::string after_prefix(const std::string &s, size_t n) {
  // "Root:/a/b" without the prefix "Root:/a" leaves "/b", and skipping the separator gives "b".
  if (n < s.size() && is_sep(s[n])) ++n;
  return n <= s.size() ? s.substr(n) : std::string();
}

// Hands a found file name to the caller's buffer, which holds YOL_FILENAME_CHARS bytes: a longer
// name fails, leaving the buffer empty.
bool give_filename(const char *file, char *filename_out) {
  // Strictly less, to leave room for the zero. A name that is too long fails even if the caller
  // passed no buffer.
  const bool fits = std::strlen(file) < YOL_FILENAME_CHARS;
  if (filename_out) {
    if (fits)
      std::memcpy(filename_out, file, std::strlen(file) + 1);
    else
      filename_out[0] = 0;
  }
  return fits;
}

}  // namespace

YOL_BEGIN_C

const char *path_getbootname(void) { return s_path_bootname; }

void path_setbootname(const char *name) {
  size_t n = 0;
  if (name)
    while (name[n] && !is_sep(name[n]) && n < 255) ++n;
  if (n == 0) {
    strcpy(s_path_bootname, "Root");
    return;
  }
  memcpy(s_path_bootname, name, n);
  s_path_bootname[n] = 0;
}

void path_getboot(void) {
  // The root of the file system is the one volume; its name is fixed.
  path_setbootname(s_path_bootname);
}

short path_nameconform(const char *src, char *dst, t_atom_long style, t_atom_long type) {
  if (!src || !dst) return -1;
  const std::string input(src, strnlen(src, kMax * 2));  // dst may be src
  src = input.c_str();
  // Emptied early, so a later -1 leaves an empty name. If dst is src, the source is lost as well
  // in that case.
  dst[0] = 0;
  const Style st = style_of(style);
  const std::string bootvol = volume(st, s_path_bootname, strlen(s_path_bootname));
  const std::string supvol = volume(st, "Hv9", 3);

  // Volume mapping: "/Volumes/Disk/a" reads as "Disk:/a".
  std::string mapped;
  // A length above 8 keeps src + 9 inside the string or on its zero.
  if (input.size() > 8 && strncmp(src + 1, "Volumes", 7) == 0) {
    const char *v = src + 9;
    size_t n = 0;
    while (v[n] && !is_sep(v[n]) && n < kMax) ++n;
    const char *rest = v + n;
    while (is_sep(*rest)) ++rest;
    mapped = volume(st, v, n);
    mapped.append(rest, strnlen(rest, kMax));
    if (mapped.size() > kMax) mapped.resize(kMax);
    // src now points into mapped, which must live as long as p is in use below.
    src = mapped.c_str();
  }

  // Classification into the working name.
  Name w;
  Kind kind;
  const char *p = src;
  if (p[0] == ':') {
    kind = kRelative;
    w.add(st.rel);
    p += 1;
  } else if (p[0] == '.' && (p[1] == '/' || p[1] == '\\')) {
    kind = kRelative;
    w.add(st.rel);
    p += 2;
  } else if (p[0] == '^' || p[0] == '/' || p[0] == '\\') {
    kind = kBoot;
    w.add(st.boot);
    p += 1;
    // The prefix was already written in the new style, so a second separator of the input is
    // swallowed: "^:a" and "/a" give the same name.
    if (is_sep(*p)) ++p;
  } else if (!p[0]) {
    kind = kAbsolute;
  } else {
    size_t n = 0;
    while (p[n] && !is_sep(p[n]) && n < kMax) ++n;
    // Just the first letter may be in either case, and the name must be exactly three characters
    // long.
    kind = (n == 3 && (p[0] == 'H' || p[0] == 'h') && p[1] == 'v' && p[2] == '9') ? kSupport : kAbsolute;
    // A name without separators is read as a volume: "demo" becomes "demo:/" in the slash style. A
    // plain file name should therefore not be passed through here.
    w.add(volume(st, p, n));
    p += n;
    // Up to two, because the volume form ends in ":/" in the slash style and has just been
    // written. "Disk:/a/b" leaves "a/b" to be copied.
    for (int i = 0; i < 2 && is_sep(*p); ++i) ++p;
  }
  for (; *p && w.s.size() < kMax; ++p) w.add(is_sep(*p) ? st.sep : *p);
  std::string work = w.s;

  // Makes the working name absolute (type 1); false when it cannot be.
  auto absolute = [&](std::string &out) -> bool {
    std::string folder;
    Name r;
    switch (kind) {
      case kBoot:
        r.add(bootvol);
        // In the slash style "/a/b" loses its "/" and becomes "Root:/" plus "a/b". The min keeps
        // substr from throwing if the working name is shorter than the prefix.
        r.add(work.substr(std::min(work.size(), strlen(st.boot))));
        break;
      case kSupport:
        if (!folder_name(path_getsupportpath(), style, folder)) return false;
        r.add(folder);
        if (folder.empty() || !is_sep(folder.back())) r.add(st.sep);
        // Only the length of supvol is used, so "hv9" and "Hv9" are stripped alike.
        r.add(work.substr(std::min(work.size(), supvol.size())));
        break;
      case kRelative:
        if (!folder_name(path_getapppath(), style, folder)) return false;
        r.add(folder);
        if (folder.empty() || !is_sep(folder.back())) r.add(st.sep);
        r.add(work.substr(std::min(work.size(), strlen(st.rel))));
        break;
      case kAbsolute: r.add(work); break;
    }
    out = r.s;
    return true;
  };

  std::string result;
  switch (type) {
    case YOL_NAMETYPE_ABSOLUTE:
      if (!absolute(result)) return -1;
      break;
    case YOL_NAMETYPE_APPRELATIVE: {
      // A support name is refused outright, without checking whether the support folder lies
      // inside the application folder.
      if (kind == kSupport) return -1;
      if (kind == kRelative) {
        result = work;
        break;
      }
      std::string abs, app;
      if (!absolute(abs) || !folder_name(path_getapppath(), style, app) || !starts_with(abs, app)) return -1;
      Name r;
      r.add(st.rel);
      r.add(after_prefix(abs, app.size()));
      result = r.s;
      break;
    }
    case YOL_NAMETYPE_BOOT:
    case YOL_NAMETYPE_NATIVE: {
      if (kind == kBoot) {
        result = work;
        break;
      }
      std::string abs;
      if (!absolute(abs)) return -1;
      Name r;
      // Undoes the two readings above: "Root:/a" becomes "/a", while "Disk:/a" belongs to another
      // volume and becomes "/Volumes/Disk/a".
      if (starts_with(abs, bootvol)) {
        r.add(st.boot);
        r.add(after_prefix(abs, bootvol.size()));
      } else {
        size_t n = 0;
        while (n < abs.size() && !is_sep(abs[n])) ++n;
        size_t rest = n;
        while (rest < abs.size() && is_sep(abs[rest])) ++rest;
        r.add(st.boot);
        r.add("Volumes");
        r.add(st.sep);
        r.add(abs.substr(0, n));
        r.add(st.sep);
        r.add(abs.substr(rest));
      }
      result = r.s;
      break;
    }
    case YOL_NAMETYPE_SUPPORT: {
      if (kind == kSupport) {
        result = work;
        break;
      }
      if (kind == kRelative) return -1;
      std::string abs, sup;
      if (!absolute(abs) || !folder_name(path_getsupportpath(), style, sup) || !starts_with(abs, sup)) return -1;
      Name r;
      r.add(supvol);
      r.add(after_prefix(abs, sup.size()));
      result = r.s;
      break;
    }
    // Types without a case of their own, such as YOL_NAMETYPE_SEPARATORS, change the style but
    // keep the kind, and need no folder lookup.
    default: result = work; break;
  }
  put(dst, result);
  return 0;
}

// Kind 1 is a leading colon, kind 2 a leading "./" or ".\". A name such as "../a" counts as not
// relative.
short path_nameisrelative(const char *name, short *kind_out) {
  short kind = 0;
  if (name) {
    if (name[0] == ':')
      kind = 1;
    else if (name[0] == '.' && (name[1] == '/' || name[1] == '\\'))
      kind = 2;
  }
  if (kind_out) *kind_out = kind;
  return kind ? 1 : 0;
}

short path_getstyle(const char *name) {
  if (!name) return -1;
  for (const char *p = name; *p; ++p) {
    if (*p == ':') {
      // The character after the first colon decides: "Disk:/a" is slash style and "Disk:a" colon
      // style.
      if (p[1] == '/') return YOL_NAMESTYLE_SLASH;
      if (p[1] == '\\') return YOL_NAMESTYLE_BACKSLASH;
      return YOL_NAMESTYLE_COLON;
    }
    if (*p == '/') return YOL_NAMESTYLE_SLASH;
  }
  return -1;
}

char path_getseparator(const char *name) {
  if (!name) return 0;
  for (const char *p = name; *p; ++p) {
    if (*p == ':') return p[1] == '/' ? '/' : ':';
    if (*p == '\\' || *p == '/') return *p;
  }
  return 0;
}

// Index of the last separator, a separator in the last position not counted; -1 when none.
static t_ptr_int last_separator(const char *name, size_t len) {
  // Shorter names cannot have a separator before their last character, and a length of 0 would
  // wrap in len - 1.
  if (len < 2) return -1;
  // The decrement comes before the body, so the first index looked at is len - 2. For "a/b/" that
  // skips the final slash and gives 1.
  for (size_t i = len - 1; i-- > 0;)
    if (is_sep(name[i])) return (t_ptr_int)i;
  return -1;
}

static void put_trimmed(char *out, const char *p, size_t n) {
  if (n > 0 && is_sep(p[n - 1])) --n;
  if (n > kMax) n = kMax;
  memmove(out, p, n);
  out[n] = 0;
}

void path_splitnames(const char *name, char *folder_out, char *file_out) {
  if (!name) {
    if (folder_out) folder_out[0] = 0;
    if (file_out) file_out[0] = 0;
    return;
  }
  // Working on a copy lets either output be the same buffer as name.
  std::string copy(name, strnlen(name, kMax));
  t_ptr_int i = last_separator(copy.c_str(), copy.size());
  if (i < 0) {
    // Without a separator the whole name counts as the folder and the file is empty, which
    // path_frompotentialpathname takes as a failure.
    if (folder_out) put_trimmed(folder_out, copy.c_str(), copy.size());
    if (file_out) file_out[0] = 0;
    return;
  }
  if (folder_out) {
    size_t n = std::min((size_t)i, kMax);
    memcpy(folder_out, copy.data(), n);
    folder_out[n] = 0;
  }
  // "Disk:/a/b/" splits into "Disk:/a" and "b"; "Disk:/a" splits into "Disk:" and "a".
  if (file_out) put_trimmed(file_out, copy.c_str() + i + 1, copy.size() - (size_t)i - 1);
}

void path_lastname(const char *name, char *out) {
  if (!out) return;
  if (!name) {
    out[0] = 0;
    return;
  }
  std::string copy(name, strnlen(name, kMax));
  t_ptr_int i = last_separator(copy.c_str(), copy.size());
  size_t from = i < 0 ? 0 : (size_t)i + 1;
  put_trimmed(out, copy.c_str() + from, copy.size() - from);
}

// Unlike path_lastname, a separator at the end counts: "a/b/" gives an empty name here and "b"
// there.
void path_namefrompathname(const char *name, char *out) {
  if (!out) return;
  if (!name) {
    out[0] = 0;
    return;
  }
  std::string copy(name, strnlen(name, kMax));
  size_t from = 0;
  for (size_t i = copy.size(); i-- > 1;)
    if (is_sep(copy[i])) {
      from = i + 1;
      break;
    }
  size_t n = copy.size() - from;
  memcpy(out, copy.data() + from, n);
  out[n] = 0;
}

// Gives two answers. The result is 1 if the name has a separator at all, while the flag is 1 if it
// looks like a path from its start or its first separator. "a/b" returns 1 with flag 0; "Disk:/a"
// returns 1 with flag 1.
short path_namehasseparators(const char *name, char *flag_out) {
  if (!name) {
    if (flag_out) *flag_out = 0;
    return 0;
  }
  bool relative = path_nameisrelative(name, nullptr);
  const char *first = name;
  while (*first && !is_sep(*first)) ++first;
  bool flag = relative || is_sep(name[0]) || (*first == ':' || *first == '\\');
  if (flag_out) *flag_out = flag ? 1 : 0;
  return (relative || *first) ? 1 : 0;
}

void path_finalseparator(char *name, t_atom_long style) {
  if (!name) return;
  size_t n = strlen(name);
  if (n > 0 && is_sep(name[n - 1])) return;
  // A name that already has kMax characters is left as it is, since the separator and the zero
  // would not both fit.
  if (n >= kMax) return;
  name[n] = style == YOL_NAMESTYLE_COLON ? ':' : style == YOL_NAMESTYLE_BACKSLASH ? '\\' : '/';
  name[n + 1] = 0;
}

void path_concat(char *dst, const char *folder, const char *file, char sep) {
  if (!dst) return;
  Name r;
  if (folder) r.add(folder);
  // A missing or empty folder still gets the separator, so the file "a" alone becomes "/a".
  if (r.s.empty() || !is_sep(r.s.back())) r.add(sep);
  if (file) r.add(file);
  put(dst, r.s);
}

short FSRefMakePathFormC(const t_fsref *ref, char *out, t_atom_long size) {
  if (!ref || !out || size <= 0 || !ref->fs_path[0]) return -1;
  size_t n = strlen(ref->fs_path);
  // Fails instead of cutting, as a shortened path would name another file. size includes the zero.
  if (n >= (size_t)size) return -1;
  memcpy(out, ref->fs_path, n + 1);
  return 0;
}

short pathobject_tostring(const t_pathobject *po, char *out) {
  if (!po || !out) return -1;
  char native[YOL_PATH_CHARS];
  if (FSRefMakePathFormC(&po->po_ref, native, sizeof native) != 0) return -1;
  return path_nameconform(native, out, YOL_NAMESTYLE_KERNEL, YOL_NAMETYPE_ABSOLUTE);
}

short fileref_tostring(const t_fileref *fr, char *out) {
  if (!fr || !out) return -1;
  char native[YOL_PATH_CHARS];
  if (FSRefMakePathFormC(&fr->fr_ref, native, sizeof native) != 0) return -1;
  return path_nameconform(native, out, YOL_NAMESTYLE_KERNEL, YOL_NAMETYPE_ABSOLUTE);
}

short path_nametonative(const char *name, char *native_out) {
  if (!name || !native_out) return -1;
  return path_nameconform(name, native_out, YOL_NAMESTYLE_SLASH, YOL_NAMETYPE_NATIVE);
}

short pathobject_topotentialname(const t_pathobject *po, const char *name, char *out, short check) {
  if (!po || !out) return -1;
  // Cleared before name is read, so name must not point into out.
  out[0] = 0;
  char folder[YOL_PATH_CHARS];
  if (pathobject_tostring(po, folder) != 0) return -1;
  // No file name asks for the folder's own full name, which is how callers turn an id into text.
  if (!name || !*name) return path_nameconform(folder, out, YOL_NAMESTYLE_KERNEL, YOL_NAMETYPE_ABSOLUTE);
  if (check) {
    t_fsref r;
    // With check set, the child must be found under the folder. Without it the names are just
    // joined, which serves files still to be created.
    if (fsref_child(&r, &po->po_ref, name) != 0) return -1;
  }
  char joined[YOL_PATH_CHARS];
  path_concat(joined, folder, name, '/');
  return path_nameconform(joined, out, YOL_NAMESTYLE_KERNEL, YOL_NAMETYPE_ABSOLUTE);
}

short path_topotentialname(short path, const char *name, char *out, short check) {
  if (!out) return -1;
  out[0] = 0;
  t_pathobject po;
  if (pathobject_frompath(&po, path) != 0) return -1;
  return pathobject_topotentialname(&po, name, out, check);
}

short path_topathname(short path, const char *name, char *out) { return path_topotentialname(path, name, out, 1); }

short pathobject_fromstring(t_pathobject *po, const char *name) {
  if (!po || !name) return -1;
  char native[YOL_PATH_CHARS];
  if (path_nametonative(name, native) != 0) return -1;
  t_fsref r;
  if (fsref_fromnative(&r, native) != 0) return -1;
  return pathobject_fromfsref(po, &r);
}

short fileref_fromstring(t_fileref *fr, const char *name) {
  if (!fr || !name) return -1;
  char native[YOL_PATH_CHARS];
  if (path_nametonative(name, native) != 0) return -1;
  t_fsref r;
  if (fsref_fromnative(&r, native) != 0) return -1;
  t_fileref out;
  // Filled in a local record and copied at the end, so the caller's record stays unchanged on
  // failure.
  memset(&out, 0, sizeof out);
  if (fileref_fromfsref(&out, &r) != 0) return -1;
  char last[YOL_PATH_CHARS];
  path_lastname(name, last);
  out.fr_name = gensym(last);
  *fr = out;
  return 0;
}

short fileref_frompath(t_fileref *fr, short path, const char *name) {
  if (!fr) return -1;
  // Path 0 means that name is a full name by itself and not one inside a folder.
  if (path == 0) return fileref_fromstring(fr, name);
  t_pathobject po;
  if (pathobject_frompath(&po, path) != 0) return -1;
  return pathobject_getfileref_name(&po, fr, name);
}

short pathobject_parse(const char *name, t_pathobject *po, char *filename_out, t_atom_long flags) {
  if (!name || !po) return -1;
  t_fileref fr;
  if (fileref_fromstring(&fr, name) != 0) return -1;
  // Bit 1 leaves an alias as it is. Otherwise it is resolved, and the folder test and the file
  // name below apply to its target.
  if (!(flags & 1)) {
    short isfolder = 0, wasalias = 0;
    if (fileref_resolvealias(&fr, 1, &isfolder, &wasalias) != 0) return -1;
  }
  // A package is a folder on disk but is handled as a file here: the result is its parent folder
  // and its own name.
  if ((fr.fr_flags & FILEREF_FLAG_FOLDER) && !fileref_ispackage(&fr)) {
    if (pathobject_fromfsref(po, &fr.fr_ref) != 0) return -1;
    // An empty file name is how callers see that the name was a folder.
    if (filename_out) filename_out[0] = 0;
    return 0;
  }
  t_pathobject self;
  self.po_path = 0;
  self.po_ref = fr.fr_ref;
  if (pathobject_getparent(&self, po) != 0) return -1;
  if (filename_out) {
    const char *slash = strrchr(fr.fr_ref.fs_path, '/');
    put(filename_out, slash ? slash + 1 : fr.fr_ref.fs_path);
  }
  return 0;
}

short path_frompathname(const char *name, short *path_out, char *filename_out) {
  t_pathobject po;
  char file[YOL_PATH_CHARS];
  if (pathobject_parse(name, &po, file, 0) != 0) return -1;
  short id = pathobject_genpath(&po);
  // path_out is written after this check, so it keeps its value on failure.
  if (!id || !give_filename(file, filename_out)) return -1;
  if (path_out) *path_out = id;
  return 0;
}

short path_frompotentialpathname(const char *name, short *path_out, char *filename_out) {
  if (!name) return -1;
  // An existing file or folder wins. The split below is for names whose last part does not exist
  // yet: for "Disk:/a/new.txt" the result is the id of "Disk:/a" and the file "new.txt".
  if (path_frompathname(name, path_out, filename_out) == 0) return 0;
  char folder[YOL_PATH_CHARS], file[YOL_PATH_CHARS];
  path_splitnames(name, folder, file);
  if (!file[0]) return -1;
  short id = 0;
  char inner[YOL_PATH_CHARS];
  // A non-empty inner name means that the part before the last separator is itself a file, which
  // cannot hold the new one.
  if (path_frompathname(folder, &id, inner) != 0 || inner[0]) return -1;
  if (!give_filename(file, filename_out)) return -1;
  if (path_out) *path_out = id;
  return 0;
}

short path_fsreftopath(const t_fsref *ref, char *filename_out, short *path_out) {
  if (!ref) return -1;
  char native[YOL_PATH_CHARS], name[YOL_PATH_CHARS];
  if (FSRefMakePathFormC(ref, native, sizeof native) != 0) return -1;
  if (path_nameconform(native, name, YOL_NAMESTYLE_KERNEL, YOL_NAMETYPE_ABSOLUTE) != 0) return -1;
  return path_frompathname(name, path_out, filename_out);
}

short pathname_fromfsref(short *path_out, char *filename_out, const t_fsref *ref) {
  return path_fsreftopath(ref, filename_out, path_out);
}

short path_fromunicodepathname(const unsigned short *name16, short *path_out, char *filename_out, short exists) {
  if (!name16) return -1;
  char *utf8 = charset_unicodetoutf8(name16, 0, nullptr);
  if (!utf8) return -1;
  short err = exists ? path_frompathname(utf8, path_out, filename_out)
                     : path_frompotentialpathname(utf8, path_out, filename_out);
  // The converted text is ours, so it is freed whether or not the lookup worked.
  sysmem_freeptr(utf8);
  return err;
}

short path_topotentialunicodename(short path, const char *name, unsigned short **name16_out,
                                  t_atom_long *length_out) {
  if (!name16_out) return -1;
  *name16_out = nullptr;
  char full[YOL_PATH_CHARS], native[YOL_PATH_CHARS];
  // Uses the checking form, so the file must exist despite the word "potential" in the name.
  if (path_topathname(path, name, full) != 0) return -1;
  if (path_nameconform(full, native, YOL_NAMESTYLE_NATIVE, YOL_NAMETYPE_NATIVE) != 0) return -1;
  t_atom_long len = 0;
  unsigned short *u = charset_utf8tounicode(native, &len);
  if (!u) return -1;
  *name16_out = u;
  // The length is written on success only, while the text pointer is already null after an early
  // failure. The buffer passes to the caller.
  if (length_out) *length_out = len;
  return 0;
}

YOL_END_C
