// The file-format table, suffix operations, content sniffers and the package test.
//
// The table and the sniffer list are read-only linked lists (no locking): they are filled at
// start-up and by the start-up files' messages on the main thread, and read from anywhere after.

#include <ctype.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "files/filetype_internal.h"
#include "files/path_internal.h"
#include "files/sysfile_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

constexpr t_fourcc kTypeFold = YOL_FOURCC('f', 'o', 'l', 'd');
// The answer for a package that has neither a type of its own nor a registered suffix.
constexpr t_fourcc kTypeAny = YOL_FOURCC('?', '?', '?', '?');
// Pattern entries are 16 bits wide so that this "any byte" mark lies outside 0 to 255 and cannot
// be mistaken for a real byte.
constexpr t_uint16 kAny = 0xFFFF;

t_linklist *s_table = nullptr;
t_linklist *s_sniffers = nullptr;
// Set while make_table runs. fileformat_add and fileformat_installsniffer call make_table when
// there is no table, and this stops them from starting it again from inside.
bool s_initialising = false;

// ---- Helpers -----------------------------------------------------------------------------------

void copy_cut(char *dst, const char *src, size_t size) {
  size_t n = strlen(src);
  // Text that does not fit is cut so that the closing zero still has room: ".aiff" into 4 bytes
  // gives ".ai". size must be at least 1, or the subtraction would wrap.
  if (n >= size) n = size - 1;
  memcpy(dst, src, n);
  dst[n] = 0;
}

void lower_in_place(char *s) {
  // The cast matters: tolower is undefined for the negative values that a signed char gives for
  // bytes above 127.
  for (; *s; ++s) *s = static_cast<char>(tolower(static_cast<unsigned char>(*s)));
}

t_linklist *new_readonly_list() {
  t_linklist *l = linklist_new();
  if (l) {
    linklist_readonly(l, 1);
    linklist_flags(l, CONTAINER_FLAG_MEMORY);  // the records are kernel memory blocks, never freed
  }
  return l;
}

// Returns the first match in the order of appending, which is what gives earlier table rows
// precedence. A missing list simply finds nothing.
template <typename T, typename F>
T *find_in(t_linklist *l, F pred) {
  if (!l) return nullptr;
  for (t_llelem *e = l->head; e; e = e->next) {
    T *r = static_cast<T *>(e->thing);
    if (pred(r)) return r;
  }
  return nullptr;
}

template <typename T, typename F>
void each_in(t_linklist *l, F fn) {
  if (!l) return;
  for (t_llelem *e = l->head; e; e = e->next) fn(static_cast<T *>(e->thing));
}

// Case is ignored. When a suffix has several rows the first one added decides, so ".pat" yields
// 'yolb' and not 'TEXT'. The suffix includes its dot.
t_filemap *first_with_suffix(const char *suffix) {
  if (!suffix || !*suffix) return nullptr;
  return find_in<t_filemap>(s_table,
                            [&](t_filemap *m) { return strcasecmp(m->suffix->s_name, suffix) == 0; });
}

bool in_list(t_fourcc type, const t_fourcc *typelist, short count) {
  for (short i = 0; i < count; ++i)
    if (typelist[i] == type) return true;
  return false;
}

// Whether the suffix (compared as a symbol) is registered for one of the types; every type counts
// with no list.
bool registered_for(t_symbol *suffix, const t_fourcc *typelist, short count) {
  bool any = !typelist || count <= 0;
  return find_in<t_filemap>(s_table, [&](t_filemap *m) {
           // Symbols are compared by pointer, so callers lower the suffix and pass it through
           // gensym first. Unlike first_with_suffix this looks at every row: ".pat" is registered
           // for 'TEXT' as well as for 'yolb'.
           return m->suffix == suffix && (any || in_list(m->type, typelist, count));
         }) != nullptr;
}

// Declared ahead because make_table fills the table through functions that themselves call
// make_table when no table exists.
void make_table();

// ---- Standard sniffer tests --------------------------------------------------------------------

t_atom_long text_test(t_filehandle, const unsigned char *bytes, t_atom_long offset, t_atom_long available,
                      t_atom_long, const t_uint16 *) {
  // With no bytes to look at, the loop does not run and the answer is yes, so an empty file counts
  // as text.
  for (t_atom_long i = offset; i < available; ++i) {
    int c = bytes[i];
    // The "C" locale's classes: anything outside 7-bit ASCII is no text.
    if (c > 127 || !(isprint(c) || isspace(c))) return 0;
  }
  return 1;
}

t_atom_long binpatcher_test(t_filehandle, const unsigned char *bytes, t_atom_long offset,
                            t_atom_long available, t_atom_long, const t_uint16 *) {
  // Five bytes are read below, so a shorter view is answered before touching them.
  if (available - offset < 5) return 0;
  const unsigned char *b = bytes + offset;
  // Accepts the five bytes 02 00 00 00 70 or 03 00 00 00 70 and nothing else.
  return (b[0] == 2 || b[0] == 3) && b[1] == 0 && b[2] == 0 && b[3] == 0 && b[4] == 0x70;
}

// In the standard patterns' texts this character stands for any byte.
constexpr char kX = '\x01';

void install_standard_sniffers() {
  // Installed first, so a search without a type list tries text before everything else.
  fileformat_installsniffer(YOL_FOURCC('T', 'E', 'X', 'T'), text_test, 16, nullptr);
  fileformat_installsniffer(YOL_FOURCC('y', 'o', 'l', 'b'), binpatcher_test, 16, nullptr);
  const char any4[] = {kX, kX, kX, kX, 0};
  // Bytes 4 to 7 hold the chunk size, which differs from file to file. Stopping after "AIF" lets
  // both AIFF and AIFC forms match; the pattern is 11 bytes long.
  const std::string aiff = std::string("FORM") + any4 + "AIF";
  const std::string wave = std::string("RIFF") + any4 + "WAVE";
  const std::string moov = std::string(any4) + "moov";
  // JPEG: the start-of-image marker and the first segment's marker byte; JFIF and Exif files both.
  const std::string jpeg = std::string("\xFF\xD8\xFF") + any4 + kX + kX + kX;
  struct {
    t_fourcc type;
    std::string text;
  } const rows[] = {
      {YOL_FOURCC('A', 'I', 'F', 'F'), aiff},  {YOL_FOURCC('N', 'x', 'T', 'S'), ".snd"},
      {YOL_FOURCC('W', 'A', 'V', 'E'), wave},  {YOL_FOURCC('M', 'i', 'd', 'i'), "MThd"},
      {YOL_FOURCC('G', 'I', 'F', 'f'), "GIF"}, {YOL_FOURCC('J', 'P', 'E', 'G'), jpeg},
      {YOL_FOURCC('M', 'o', 'o', 'V'), moov},
  };
  for (const auto &r : rows) {
    // Must hold the longest text above, which is the 12 bytes of the WAVE row; a longer row needs
    // a larger array.
    t_uint16 pattern[16];
    size_t n = r.text.size();
    for (size_t i = 0; i < n; ++i) {
      unsigned char c = static_cast<unsigned char>(r.text[i]);
      // Because byte 1 serves as the wildcard in these texts, a row cannot ask for a literal byte
      // 1.
      pattern[i] = c == static_cast<unsigned char>(kX) ? kAny : c;
    }
    // The pattern is copied on installation, so the local array can be reused for the next row.
    fileformat_installsniffer(r.type, fileformat_patterntest, static_cast<t_atom_long>(n), pattern);
  }
}

void make_table() {
  // Repeated calls do nothing, so any entry point may ask for the table without knowing whether it
  // exists.
  if (s_table || s_initialising) return;
  // If a list cannot be made, the additions below find no table, come back to make_table, are
  // turned away by this flag and return an error instead of recursing.
  s_initialising = true;
  s_table = new_readonly_list();
  s_sniffers = new_readonly_list();
  struct Row {
    const char *suffix, *type;
    t_atom_long flags;
    const char *description, *kind;
  };
  // Order carries meaning: for a repeated suffix the first row gives the default type and the
  // order in which contents are tried, so the 'yolb' rows stand before their 'TEXT' twins. Flag 1
  // keeps a suffix from being stripped without special permission.
  static const Row rows[] = {
      {".txt", "TEXT", 0, "", "textfile"},
      {".ylo", "iLaX", 0, "", "object"},
      {".app", "APPL", 0, "Application", "application"},
      {".pat", "yolb", 0, "", "patcher"},
      {".ylb", "yolb", 0, "", "patcher"},
      {".pat", "TEXT", 0, "", "patcher"},
      {".ylf", "yl@c", 0, "Collective", "collective"},
      {".help", "yolb", 1, "", "helpfile"},
      {".help", "TEXT", 1, "", "helpfile"},
      {".yolpat", "JSON", 0, "", "patcher"},
      {".yolhelp", "JSON", 1, "", "helpfile"},
  };
  for (const Row &r : rows)
    fileformat_add(gensym(r.suffix), gensym(r.type), r.flags, gensym(r.description), gensym(r.kind));
  // Follows the creation of both lists, because fileformat_installsniffer refuses to work without
  // them.
  install_standard_sniffers();
  s_initialising = false;
}

// ---- Sniffing ------------------------------------------------------------------------------------

struct SniffState {
  const char *name;
  short path;
  // Set at the first attempt, so one search opens the file at most once, however many tests run.
  bool opened = false;
  // Ends the search: a file that could not be opened is not tried with the next sniffer.
  bool failed = false;
  // Sized to the limit that fileformat_installsniffer puts on a sniffer's byte count, so no
  // request can overrun it.
  unsigned char buffer[FILEFORMAT_SNIFF_MAXBYTES];
  // How many bytes from the start of the file are in the buffer; it only grows during a search.
  t_atom_long nread = 0;
  t_filehandle fh = nullptr;
  t_atom_long length = 0;
};

// Runs one sniffer; true when it recognised the file.
bool run_sniffer(SniffState &st, const t_sniffer *s) {
  // The file is opened only when a test is really about to run, so a type list that no sniffer
  // serves costs no file access.
  if (!st.opened) {
    st.opened = true;
    if (path_opensysfile(st.name, st.path, &st.fh, SYSFILE_READ_PERM) != 0) {
      st.fh = nullptr;
      st.failed = true;
      return false;
    }
    // If the length cannot be read it is taken as 0, and the tests then see an empty file.
    if (sysfile_geteof(st.fh, &st.length) != 0 || st.length < 0) st.length = 0;
  }
  // Every test sees the file's first min(needed, length) bytes, whatever ran before it.
  t_atom_long want = s->bytes < st.length ? s->bytes : st.length;
  // Only the missing part is read. After a 16-byte sniffer a 12-byte one reads nothing, and a
  // 40-byte one reads 24 more from position 16.
  if (want > st.nread) {
    t_atom_long count = want - st.nread;
    // The position is set explicitly because a test receives the handle and may have moved it.
    if (sysfile_setpos(st.fh, SYSFILE_FROMSTART, st.nread) == 0) {
      sysfile_read(st.fh, &count, st.buffer + st.nread);
      if (count > 0) st.nread += count;
    }
  }
  // Earlier tests may have loaded more than this one asked for; the surplus is hidden, so the
  // result does not depend on the order of the tests.
  t_atom_long available = st.nread < s->bytes ? st.nread : s->bytes;
  // A pattern is matched whole: a file shorter than the pattern is not of its type.
  if (s->test == fileformat_patterntest && available < s->bytes) return false;
  return s->test(st.fh, st.buffer, 0, available, st.length, s->pattern) != 0;
}

short sniff_types(const char *name, short path, t_fourcc *type_out, const t_fourcc *typelist, short count) {
  if (!name || !s_sniffers) return 0;
  SniffState st;
  st.name = name;
  st.path = path;
  t_fourcc found = 0;
  bool hit = false;
  // Without a list every sniffer is tried in the order of installation.
  if (!typelist || count <= 0) {
    for (t_llelem *e = s_sniffers->head; e && !hit && !st.failed; e = e->next) {
      const t_sniffer *s = static_cast<const t_sniffer *>(e->thing);
      if (run_sniffer(st, s)) {
        hit = true;
        found = s->type;
      }
    }
  } else {
    // The caller's list is the outer loop, so its order outranks the order of installation: the
    // first listed type that matches wins.
    for (short i = 0; i < count && !hit && !st.failed; ++i)
      for (t_llelem *e = s_sniffers->head; e && !hit && !st.failed; e = e->next) {
        const t_sniffer *s = static_cast<const t_sniffer *>(e->thing);
        if (s->type == typelist[i] && run_sniffer(st, s)) {
          hit = true;
          found = s->type;
        }
      }
  }
  // Reached after a hit, a miss or a failure, so the handle is closed once on every way out of the
  // search.
  if (st.fh) sysfile_close(st.fh);
  // type_out is left as it was when nothing matched.
  if (!hit) return 0;
  if (type_out) *type_out = found;
  return 1;
}

// ---- Path services ---------------------------------------------------------------------------------

short hook_ispackage(const t_fsref *ref, t_uint32 *type_out) {
  t_fourcc type = 0;
  // A type is asked for even if the caller wants none, so the package's type is worked out each
  // time.
  short r = fileformat_ispackage(ref, nullptr, &type);
  if (r && type_out) *type_out = type;
  return r;
}

t_uint32 hook_suffixtype(const char *name) {
  char suffix[FILEFORMAT_SUFFIX_CHARS];
  fileformat_suffix(name, suffix);
  t_filemap *m = first_with_suffix(suffix);
  // 0 stands for an unknown suffix.
  return m ? m->type : 0;
}

// Reached for items known to be files (folders and packages are typed by the paths themselves).
t_uint32 hook_filetype(const char *name, short path, t_atom_long flags) {
  t_fourcc type = 0;
  if (flags & 4) {  // a folder scan: no need to look at the item again, nor to read unknown files
    // The ambiguous setting opens a file only when its suffix has several types, and the last
    // argument skips the folder test.
    if (!fileformat_filetype_foldertest(name, path, &type, nullptr, 0, FILEFORMAT_CONTENT_AMBIGUOUS, 0))
      return 0;
    return type;
  }
  // Any other nonzero flag asks for the contents of files with an unknown suffix to be read.
  if (!fileformat_filetype(name, path, &type, nullptr, 0, flags ? 1 : 0)) return 0;
  return type;
}

}  // namespace

YOL_BEGIN_C

// ---- The table -----------------------------------------------------------------------------------

void fileformat_init(void) {
  // The table is filled before the hooks are installed, so the first question the paths ask
  // already finds it.
  make_table();
  fileformat_installpathhooks();
}

t_linklist *fileformat_table(void) { return s_table; }
t_linklist *fileformat_sniffers(void) { return s_sniffers; }

// The paths learn about packages and types through these three functions, while this code calls
// the paths to open and locate files.
void fileformat_installpathhooks(void) {
  t_path_kindhooks hooks;
  hooks.ispackage = hook_ispackage;
  hooks.suffixtype = hook_suffixtype;
  hooks.filetype = hook_filetype;
  path_setkindhooks(&hooks);
}

t_yol_err fileformat_add(t_symbol *suffix, t_symbol *type, t_atom_long flags, t_symbol *description,
                         t_symbol *kind) {
  if (!suffix || !type) return -2;
  // Lets a row be added before fileformat_init; the standard rows then go in first and keep their
  // precedence.
  if (!s_table) make_table();
  if (!s_table) return -4;
  t_fourcc code = 0;
  fileformat_symtofiletype(type, &code);
  // The same suffix and type again is no error: the first row keeps its flags and description, and
  // the kind below is still registered.
  bool dup = find_in<t_filemap>(s_table, [&](t_filemap *m) {
               return m->type == code && strcasecmp(m->suffix->s_name, suffix->s_name) == 0;
             }) != nullptr;
  if (!dup) {
    t_filemap *m = static_cast<t_filemap *>(sysmem_newptrclear(sizeof(t_filemap)));
    if (!m) return -4;
    m->suffix = suffix;
    m->type = code;
    m->flags = flags;
    m->description = description ? description : ps_;
    m->ambiguous = 0;
    linklist_append(s_table, m);
    // Counted after the append, so the new row is included. For ".pat" the 'yolb' row counts 1 and
    // stays unambiguous; the 'TEXT' row then counts 2, and both rows are marked.
    t_atom_long same = 0;
    each_in<t_filemap>(s_table,
                       [&](t_filemap *r) { same += strcasecmp(r->suffix->s_name, suffix->s_name) == 0; });
    if (same >= 2)
      each_in<t_filemap>(s_table, [&](t_filemap *r) {
        if (strcasecmp(r->suffix->s_name, suffix->s_name) == 0) r->ambiguous = 1;
      });
  }
  // A null, empty or ps_ kind means that the suffix belongs to no kind.
  if (kind && kind != ps_ && kind->s_name[0]) {
    // The kinds key their pairs by the suffix as files are looked up (lower case) and the type's
    // four characters.
    char lowered[FILEFORMAT_SUFFIX_CHARS];
    copy_cut(lowered, suffix->s_name, sizeof lowered);
    lower_in_place(lowered);
    char typetext[5];
    fileformat_typetostring(code, typetext);
    filekind_add(kind, gensym(lowered), gensym(typetext), description);
  }
  return 0;
}

void fileformat_addmessage(t_object *, t_symbol *, t_atom_long argc, t_atom *argv) {
  // The suffix and the type are required and must be symbols. Flags, description and kind follow
  // in that order and may be left off from the end.
  if (argc < 2 || !argv || atom_gettype(argv) != A_SYM || atom_gettype(argv + 1) != A_SYM) return;
  t_atom_long flags = argc > 2 ? atom_getlong(argv + 2) : 0;
  t_symbol *description = argc > 3 ? atom_getsym(argv + 3) : ps_;
  t_symbol *kind = argc > 4 ? atom_getsym(argv + 4) : ps_;
  fileformat_add(atom_getsym(argv), atom_getsym(argv + 1), flags, description, kind);
}

void fileformat_printlist(void) {
  each_in<t_filemap>(s_table, [](t_filemap *m) {
    char t[5];
    fileformat_typetostring(m->type, t);
    post("%s -> %s, nosub %ld, ambiguous %d", m->suffix->s_name, t, static_cast<long>(m->flags),
         static_cast<int>(m->ambiguous));
  });
}

// ---- Suffixes ------------------------------------------------------------------------------------

void fileformat_suffix(const char *name, char *suffix_out) {
  if (!suffix_out) return;
  suffix_out[0] = 0;
  if (!name) return;
  // The last dot decides and stays in the result: "a.tar.gz" gives ".gz". A dot at the very start
  // counts too, so ".profile" is all suffix here, unlike in fileformat_divide.
  const char *dot = strrchr(name, '.');
  if (dot) copy_cut(suffix_out, dot, FILEFORMAT_SUFFIX_CHARS);
}

void fileformat_suffix2(const char *name, char *suffix_out) {
  if (!suffix_out) return;
  suffix_out[0] = 0;
  if (!name) return;
  const char *last = strrchr(name, '.');
  if (!last) return;
  // Walks back from the last dot to the one before it: "a.tar.gz" gives ".tar.gz", while "a.gz"
  // has no second dot and leaves the result empty.
  for (const char *p = last; p > name;) {
    --p;
    if (*p == '.') {
      copy_cut(suffix_out, p, FILEFORMAT_SUFFIX_CHARS);
      return;
    }
  }
}

void fileformat_divide(const char *name, char *suffix_out, char *base_out) {
  if (suffix_out) suffix_out[0] = 0;
  if (!name) {
    if (base_out) base_out[0] = 0;
    return;
  }
  const char *dot = strrchr(name, '.');
  size_t baselen = strlen(name);
  // A name whose only dot comes first is all base: ".profile" gives the base ".profile" and no
  // suffix.
  if (dot && dot != name) {
    if (suffix_out) copy_cut(suffix_out, dot, FILEFORMAT_SUFFIX_CHARS);
    baselen = static_cast<size_t>(dot - name);
  }
  if (base_out) {
    // memmove allows base_out to be the name's own buffer. The base is not cut, so base_out needs
    // room for the whole name and its closing zero.
    memmove(base_out, name, baselen);
    base_out[baselen] = 0;
  }
}

t_fourcc fileformat_suffixtotype(t_symbol *suffix) {
  t_filemap *m = suffix ? first_with_suffix(suffix->s_name) : nullptr;
  return m ? m->type : 0;
}

short fileformat_subok(t_symbol *suffix) {
  t_filemap *m = suffix ? first_with_suffix(suffix->s_name) : nullptr;
  // An unknown suffix gives 0, just like one whose flags forbid leaving it out.
  return m && m->flags == 0 ? 1 : 0;
}

short fileformat_typetosuffix(t_fourcc type, t_symbol **suffixes_out, short *count_out) {
  short n = 0;
  each_in<t_filemap>(s_table, [&](t_filemap *m) {
    // The count stops at FILEFORMAT_MAXSUFFIXES, so an array of that size is enough for
    // suffixes_out.
    if (m->type != type || n >= FILEFORMAT_MAXSUFFIXES) return;
    if (suffixes_out) suffixes_out[n] = m->suffix;
    ++n;
  });
  if (count_out) *count_out = n;
  return n;
}

short fileformat_suffixcouldmap(const char *name, t_fourcc type) {
  char suffix[FILEFORMAT_SUFFIX_CHARS];
  fileformat_suffix(name, suffix);
  // A name without a suffix rules nothing out, so it could be of any type.
  if (!suffix[0]) return 1;
  lower_in_place(suffix);
  return registered_for(gensym(suffix), &type, 1) ? 1 : 0;
}

short fileformat_match(const char *name, const t_fourcc *typelist, short count, char *base_out,
                       t_fourcc *type_out) {
  char suffix[FILEFORMAT_SUFFIX_CHARS];
  fileformat_divide(name, suffix, base_out);
  t_filemap *m = first_with_suffix(suffix);
  if (!m) return 0;
  // Only the first row of the suffix is compared: ".pat" counts as 'yolb' here, so a list holding
  // just 'TEXT' does not match it. base_out is already filled at this point, even when the answer
  // is 0.
  if (typelist && count > 0 && !in_list(m->type, typelist, count)) return 0;
  if (type_out) *type_out = m->type;
  return 1;
}

void fileformat_typesuffix(const char *name, char *suffix_out, const t_fourcc *typelist, short count) {
  if (!suffix_out) return;
  char suffix[FILEFORMAT_SUFFIX_CHARS];
  fileformat_suffix(name, suffix);
  suffix_out[0] = 0;
  // At most two rounds: a registered ".xml" gives way to the two-part suffix once.
  for (int round = 0; suffix[0] && round < 2; ++round) {
    lower_in_place(suffix);
    // In the second round this means that an unregistered two-part suffix leaves the result empty,
    // although ".xml" itself was registered.
    if (!registered_for(gensym(suffix), typelist, count)) return;
    if (strcmp(suffix, ".xml") != 0 || round > 0) {
      copy_cut(suffix_out, suffix, FILEFORMAT_SUFFIX_CHARS);
      return;
    }
    // For "a.b.xml" the first round finds ".xml" and the second tests ".b.xml"; for "a.xml" there
    // is no longer suffix and ".xml" is the answer.
    fileformat_suffix2(name, suffix);
    if (!suffix[0]) {
      copy_cut(suffix_out, ".xml", FILEFORMAT_SUFFIX_CHARS);
      return;
    }
  }
}

void fileformat_stripsuffixnosub(char *name, const t_fourcc *typelist, short count, short allowhelp) {
  if (!name) return;
  char suffix[FILEFORMAT_SUFFIX_CHARS];
  // Only a suffix registered for the listed types comes back, so a name such as "v1.2" keeps its
  // ending unless ".2" is registered.
  fileformat_typesuffix(name, suffix, typelist, count);
  if (!suffix[0]) return;
  lower_in_place(suffix);
  t_filemap *m = first_with_suffix(suffix);
  // The flag marks suffixes that must stay visible: "a.help" stays whole unless allowhelp is set.
  if (m && m->flags == FILEFORMAT_FLAG_NOSUB && !allowhelp) return;
  if (typelist && count > 0 && !registered_for(gensym(suffix), typelist, count)) return;
  size_t n = strlen(name), s = strlen(suffix);
  // Cuts the caller's buffer in place: "song.pat" has 8 characters and the suffix 4, so the zero
  // goes to index 4 and leaves "song".
  if (s <= n) name[n - s] = 0;
}

void fileformat_stripsuffix(char *name, const t_fourcc *typelist, short count) {
  fileformat_stripsuffixnosub(name, typelist, count, 0);
}

// ---- Type words ----------------------------------------------------------------------------------

void fileformat_symtofiletype(t_symbol *s, t_fourcc *type_out) {
  if (!type_out) return;
  const char *t = s ? s->s_name : "";
  // Shorter words are filled with spaces and longer ones cut at four characters: "abc" becomes
  // 'abc ' with a trailing space. Null gives four spaces.
  char c[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; i < 4 && t[i]; ++i) c[i] = t[i];
  *type_out = YOL_FOURCC(c[0], c[1], c[2], c[3]);
}

void fileformat_typetostring(t_fourcc type, char *out) {
  if (!out) return;
  // The first character is the most significant byte, matching fileformat_symtofiletype. out needs
  // five bytes.
  out[0] = static_cast<char>(type >> 24);
  out[1] = static_cast<char>(type >> 16);
  out[2] = static_cast<char>(type >> 8);
  out[3] = static_cast<char>(type);
  out[4] = 0;
}

void fileformat_filetypetosym(t_fourcc type, t_symbol **sym_out) {
  if (!sym_out) return;
  char t[5];
  fileformat_typetostring(type, t);
  // The padding spaces are dropped again, so a word of up to four characters without trailing
  // spaces survives the way to a type and back.
  size_t n = strlen(t);
  while (n > 0 && t[n - 1] == ' ') t[--n] = 0;
  *sym_out = gensym(t);
}

// ---- Sniffers ------------------------------------------------------------------------------------

t_atom_long fileformat_patterntest(t_filehandle, const unsigned char *bytes, t_atom_long offset,
                                   t_atom_long available, t_atom_long, const t_uint16 *pattern) {
  if (!bytes) return 0;
  if (!pattern) return available <= offset;  // no pattern: only an empty view matches
  // The entry at i is read for every byte in view, so the pattern must be at least as long as the
  // view. run_sniffer keeps to this by calling the test only when the view has exactly the
  // pattern's length.
  for (t_atom_long i = offset; i < available; ++i)
    if (pattern[i] != kAny && pattern[i] != bytes[i]) return 0;
  return 1;
}

t_yol_err fileformat_installsniffer(t_fourcc type, t_sniffer_test test, t_atom_long bytes,
                                    const t_uint16 *pattern) {
  if (!test) return -2;
  // Installs the standard sniffers first, so they already hold their types before any other
  // sniffer is added.
  if (!s_table) make_table();
  if (!s_sniffers) return -4;
  // One sniffer per type: a later one for the same type is refused with -1 and the first stays in
  // force.
  if (find_in<t_sniffer>(s_sniffers, [&](t_sniffer *s) { return s->type == type; })) return -1;
  if (bytes < 0) bytes = 0;
  // The limit is the size of the buffer that run_sniffer reads into.
  if (bytes > FILEFORMAT_SNIFF_MAXBYTES) bytes = FILEFORMAT_SNIFF_MAXBYTES;
  t_sniffer *s = static_cast<t_sniffer *>(sysmem_newptrclear(sizeof(t_sniffer)));
  if (!s) return -4;
  s->type = type;
  s->bytes = bytes;
  s->test = test;
  if (pattern && bytes > 0) {
    s->pattern = static_cast<t_uint16 *>(sysmem_newptr(static_cast<t_ptr_size>(bytes) * sizeof(t_uint16)));
    if (!s->pattern) {
      // The record is not in the list yet, so it can still be freed here.
      sysmem_freeptr(s);
      return -4;
    }
    // The sniffer keeps its own copy, because callers pass arrays that live only for the duration
    // of the call.
    memcpy(s->pattern, pattern, static_cast<size_t>(bytes) * sizeof(t_uint16));
  }
  linklist_append(s_sniffers, s);
  return 0;
}

void fileformat_definesniffer(t_object *, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc <= 0 || !argv || atom_gettype(argv) != A_SYM) return;
  t_symbol *typesym = atom_getsym(argv);
  t_fourcc type = 0;
  fileformat_symtofiletype(typesym, &type);
  t_atom_long n = argc - 1;
  if (n == 0) return;  // an empty pattern would claim every file
  if (n > FILEFORMAT_SNIFF_MAXBYTES) {
    warn("definesniffer: %s: pattern of %ld bytes cut to %d", typesym->s_name, static_cast<long>(n),
         static_cast<int>(FILEFORMAT_SNIFF_MAXBYTES));
    n = FILEFORMAT_SNIFF_MAXBYTES;
  }
  t_uint16 pattern[FILEFORMAT_SNIFF_MAXBYTES];
  for (t_atom_long i = 0; i < n; ++i) {
    const t_atom *a = argv + 1 + i;
    switch (atom_gettype(a)) {
      case A_SYM: {
        const char *t = atom_getsym(a)->s_name;
        // Each symbol stands for one byte, taken from its first character, so "RIFF" has to be
        // given as four separate symbols.
        if (t[0] == '*')
          pattern[i] = kAny;
        else  // the first character as a signed byte: one above 127 never matches a byte
          pattern[i] = static_cast<t_uint16>(static_cast<t_int16>(static_cast<signed char>(t[0])));
        break;
      }
      case A_LONG:
        // The number is cut to 16 bits: 65535 and -1 both become the "any byte" mark, while 300
        // stays 300 and matches no byte.
        pattern[i] = static_cast<t_uint16>(atom_getlong(a));
        break;
      default:
        // Atoms that are neither symbol nor integer, such as floats, match any byte.
        pattern[i] = kAny;
        break;
    }
  }
  fileformat_installsniffer(type, fileformat_patterntest, n, pattern);
}

short fileformat_sniff(const char *name, short path, t_fourcc *type_out, const t_fourcc *typelist,
                       short count) {
  return sniff_types(name, path, type_out, typelist, count);
}

short fileformat_sniffambiguous(const char *name, short path, t_symbol *suffix, t_fourcc *type_out) {
  if (!suffix) return 0;
  t_fourcc types[FILEFORMAT_MAXSUFFIXES];
  short n = 0;
  each_in<t_filemap>(s_table, [&](t_filemap *m) {
    // The types are gathered in table order, which becomes the order of the tests: for ".pat" the
    // binary patcher test comes before the text test.
    if (n < FILEFORMAT_MAXSUFFIXES && strcasecmp(m->suffix->s_name, suffix->s_name) == 0)
      types[n++] = m->type;
  });
  if (n == 0) return 0;
  return sniff_types(name, path, type_out, types, n);
}

// ---- A file's type -------------------------------------------------------------------------------

short fileformat_filetype(const char *name, short path, t_fourcc *type_out, const t_fourcc *typelist,
                          short count, short testcontent) {
  return fileformat_filetype_foldertest(name, path, type_out, typelist, count, testcontent, 1);
}

short fileformat_filetype_foldertest(const char *name, short path, t_fourcc *type_out,
                                     const t_fourcc *typelist, short count, short testcontent,
                                     short foldertest) {
  // Without a table nothing can be typed; unlike fileformat_add, this does not create it.
  if (!s_table || !name) return 0;
  char suffix[FILEFORMAT_SUFFIX_CHARS];
  t_fourcc pkgtype = 0;
  bool decided = false;
  if (foldertest) {
    // Only an existing folder can be a package or a folder: one look at the item settles both.
    t_fsref ref;
    if (path_tofsref(path, name, &ref) == 0 && fsref_isfolder(&ref)) {
      char ext[FILEFORMAT_SUFFIX_CHARS];
      // A folder that is no package is settled here, and no suffix or content is considered.
      if (!fileformat_ispackage(&ref, ext, &pkgtype)) {
        if (type_out) *type_out = kTypeFold;
        return 1;
      }
      // fileformat_ispackage gives the extension without its dot, while the table's suffixes have
      // one, so it is put back.
      suffix[0] = '.';
      copy_cut(suffix + 1, ext, 255);
      testcontent = 0;  // a package's content is not sniffed
      decided = true;
    }
  }
  // For a package the suffix came from the resolved path, which also works when name is empty and
  // path is the package itself.
  if (!decided) fileformat_suffix(name, suffix);
  // The ambiguous setting allows reading only where the suffix has several types; other nonzero
  // values also allow it for an unknown or missing suffix.
  const bool sniff_unknown = testcontent && testcontent != FILEFORMAT_CONTENT_AMBIGUOUS;
  t_fourcc type = 0;
  if (suffix[0]) {
    lower_in_place(suffix);
    t_filemap *m = first_with_suffix(suffix);
    if (m) {
      // The first row's type is the default and stands if no sniffer recognises the contents. A
      // known suffix is answered without regard to typelist, which is used only for sniffing.
      type = m->type;
      if (m->ambiguous && testcontent) {
        t_fourcc sniffed = 0;
        if (fileformat_sniffambiguous(name, path, m->suffix, &sniffed)) type = sniffed;
      }
      if (type_out) *type_out = type;
      return 1;
    }
    if (sniff_unknown) return fileformat_sniff(name, path, type_out, typelist, count);
    // An unknown suffix still returns 1: a package reports the type found by fileformat_ispackage,
    // a plain file reports 0. Callers must check the type as well as the result.
    if (type_out) *type_out = pkgtype;
    return 1;
  }
  if (sniff_unknown) return fileformat_sniff(name, path, type_out, typelist, count);
  // No suffix and no permission to read the file: there is nothing to judge by, and type_out is
  // left alone.
  return 0;
}

// ---- Packages ------------------------------------------------------------------------------------

short fileformat_ispackage(const t_fsref *ref, char *extension_out, t_fourcc *type_out) {
  if (!ref || ref->fs_path[0] != '/') return 0;
  // The name first: only a folder with a suffix can be a package.
  const char *slash = strrchr(ref->fs_path, '/');
  const char *name = slash ? slash + 1 : ref->fs_path;
  const char *dot = strrchr(name, '.');
  // "x.app" passes, while ".app" and "x." do not. This needs no file access, so most names are
  // dismissed cheaply.
  if (!dot || dot == name || !dot[1]) return 0;
  struct stat st;
  if (stat(ref->fs_path, &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  // A suffix alone is not enough: the folder must also hold a folder named "Contents".
  std::string contents = std::string(ref->fs_path) + "/Contents";
  if (stat(contents.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  if (extension_out) copy_cut(extension_out, dot + 1, FILEFORMAT_SUFFIX_CHARS);
  if (type_out) {
    t_fourcc type = 0;
    // Read only when the caller wants the type. The first four bytes of PkgInfo are the package's
    // type.
    if (FILE *f = fopen((contents + "/PkgInfo").c_str(), "rb")) {
      unsigned char b[4];
      if (fread(b, 1, 4, f) == 4) type = YOL_FOURCC(b[0], b[1], b[2], b[3]);
      fclose(f);
    }
    if (!type) {
      t_filemap *m = first_with_suffix(dot);
      type = m ? m->type : kTypeAny;
    }
    *type_out = type;
  }
  return 1;
}

short fileformat_ispkg(const char *name, short path, char *suffix_out, t_fourcc *type_out) {
  if (!name) return 0;
  t_fsref ref;
  if (path_tofsref(path, name, &ref) != 0) return 0;
  char ext[FILEFORMAT_SUFFIX_CHARS];
  t_fourcc type = 0;
  if (!fileformat_ispackage(&ref, ext, &type)) return 0;
  if (suffix_out) {
    // The dot is put back, so the result has the same form as that of fileformat_suffix.
    suffix_out[0] = '.';
    copy_cut(suffix_out + 1, ext, 255);
  }
  if (type_out) *type_out = type;
  return 1;
}

YOL_END_C
