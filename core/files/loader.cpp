// Loading files by type: patchers in JSON, message text and binary message lists, collectives and
// plug-in files; the argument vectors of loaded patchers; the recursion guard; the outermost-load
// bracket that delivers loadbangs once a whole load has finished; and the object maker's catch-all
// that finds a class, a plug-in or a patcher for an object box's name.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "obj/selectorcall.h"
#include "files/binfile_internal.h"
#include "files/loader_internal.h"
#include "formats/json_reader_internal.h"
#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "obj/lexer_internal.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_json.h"
#include "yol/ext_linklist.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"

YOL_BEGIN_C
t_uint8 g_loader_inlowload = 0;
t_int32 g_jpatcher_loaddepth = 0;
t_int32 g_yol_dollzerocount = 1000;
t_int32 g_yol_hidethisobject = 0;
YOL_END_C

namespace {

constexpr t_fourcc kJSON = YOL_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc kTEXT = YOL_FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc kYolb = YOL_FOURCC('y', 'o', 'l', 'b');
constexpr t_fourcc kYolc = YOL_FOURCC('y', 'o', 'l', 'c');
constexpr t_fourcc kYlac = YOL_FOURCC('y', 'l', '@', 'c');
constexpr t_fourcc kILaX = YOL_FOURCC('i', 'L', 'a', 'X');
constexpr t_fourcc kILaF = YOL_FOURCC('i', 'L', 'a', 'F');
constexpr t_fourcc kAny = YOL_FOURCC('?', '?', '?', '?');

// The type lists: patchers (1), plug-ins (2), collectives (4) and their unions.
constexpr t_fourcc kPatcherTypes[] = {kJSON, kYolb, kTEXT};
constexpr t_fourcc kPatcherAndCollectiveTypes[] = {kJSON, kYolb, kTEXT, kYlac};
constexpr t_fourcc kPluginAndPatcherTypes[] = {kILaX, kILaF, kJSON, kYolb, kTEXT};
constexpr t_fourcc kDropTypes[] = {kILaX, kILaF, kJSON, kYolb, kTEXT, kYlac};
constexpr t_fourcc kPluginTypes[] = {kILaX, kILaF};
// A type list and its count, as the locate and file-type calls take them.
#define TYPES(list) list, static_cast<short>(std::size(list))

// The name copies of the entry points hold this many characters.
constexpr size_t kNameChars = 512;

t_loader_hooks s_hooks{};
t_uint8 s_loader_suspended = 0;
t_linklist *s_loader_recurselist = nullptr;
t_hashtab *s_loader_jsoncache = nullptr;
short s_loader_usepath = 0;
t_fourcc s_loader_usetype = 0;
t_atom_long s_loader_disablesetoldreadatom = 0;
t_object *s_curpatcher = nullptr;
// What the last lowload_type came to (a LOADER_OUTCOME_ code); the outermost load writes it last.
t_atom_long s_lowload_outcome = LOADER_OUTCOME_NOTDOCUMENT;

bool is_plugin_type(t_fourcc t) { return t == kAny || t == kILaF || t == kILaX; }
bool is_collective_type(t_fourcc t) { return t == kYolc || t == kYlac; }

// Copies at most cap - 1 characters and the terminator.
void copy_name(char *dst, size_t cap, const char *src) {
  const size_t n = src ? strnlen(src, cap - 1) : 0;
  if (n) std::memcpy(dst, src, n);
  dst[n] = 0;
}

// Sends a message looked up with egetfn: a missing method does nothing.
void send_plain(t_object *x, const char *selector) {
  if (!x) return;
  method m = egetfn(x, gensym(selector));
  selector_call<void *(*)(t_object *)>(m, x);
}

// ---- the recursion guard ----

bool loader_checkrecurse(const char *name) {
  t_symbol *s = gensym(name);
  if (!s_loader_recurselist) {
    s_loader_recurselist = linklist_new();
    if (!s_loader_recurselist) return true;  // no memory: no guard, the load goes on
    linklist_flags(s_loader_recurselist, CONTAINER_FLAG_DATA);
  }
  const t_atom_long n = linklist_getsize(s_loader_recurselist);
  for (t_atom_long i = 0; i < n; ++i) {
    if (linklist_getindex(s_loader_recurselist, i) != s) continue;
    char folder[YOL_PATH_CHARS] = "";
    if (s_curpatcher && s_hooks.patcher_getpath) {
      short p = s_hooks.patcher_getpath(s_curpatcher);
      if (p && path_topathname(p, "", folder) == 0) {
        size_t len = std::strlen(folder);
        if (len && folder[len - 1] != '/' && len + 1 < sizeof folder) {
          folder[len] = '/';
          folder[len + 1] = 0;
        }
      } else {
        folder[0] = 0;
      }
    }
    error("patcher attempting to load itself: %s%s", folder, name);
    error("perhaps you have mistakenly named a patcher file the same name as an object it contains. this is "
          "not permitted.");
    return false;
  }
  linklist_append(s_loader_recurselist, s);
  return true;
}

void loader_collapserecurse() {
  if (!s_loader_recurselist) return;
  const t_atom_long n = linklist_getsize(s_loader_recurselist);
  if (n > 0) linklist_chuckindex(s_loader_recurselist, n - 1);
}

// ---- the outermost-load bracket ----

t_atom_long lowload_preload(short path) {
  t_atom_long nested = 1;
  if (!g_loader_inlowload) {
    if (!s_loader_suspended && s_hooks.loadbang_clearqueue) s_hooks.loadbang_clearqueue();
    g_loader_inlowload = 1;
    nested = 0;
  }
  g_yol_hidethisobject = 0;
  g_yol_no_unlock = path > 0 ? 1 : 0;
  return nested;
}

void lowload_postload(t_atom_long nested) {
  g_yol_no_unlock = 0;
  if (nested) return;
  g_loader_inlowload = 0;
  if (!s_loader_suspended && s_hooks.loadbang_dequeue) s_hooks.loadbang_dequeue();
}

namespace {

// The outermost-load bracket held for a scope. A load left by a stack overflow unwinding to its
// abort point closes it on the way without delivering loadbangs (the next outermost load clears
// what waits), so that later loads are not taken for nested ones.
class LowloadBracket {
 public:
  explicit LowloadBracket(short path) : m_nested(lowload_preload(path)) {}
  ~LowloadBracket() {
    if (!m_open) return;
    g_yol_no_unlock = 0;
    if (!m_nested) g_loader_inlowload = 0;
  }
  LowloadBracket(const LowloadBracket &) = delete;
  LowloadBracket &operator=(const LowloadBracket &) = delete;
  void close() {
    m_open = false;
    lowload_postload(m_nested);
  }

 private:
  t_atom_long m_nested;
  bool m_open = true;
};

}  // namespace

// ---- JSON patchers ----

t_symbol *jpatcher_jsonhash_getkey(const char *name, short path) {
  char key[kNameChars + 16];
  std::snprintf(key, sizeof key, "%s+%d", name, static_cast<int>(path));
  return gensym(key);
}

// What a load whose document nothing reads once the patcher is built gives up as it goes: the parsed
// "patcher" dictionary (see loader_spentdictionary), and the ends of the plain cords of its "lines",
// taken out while the file was read (see loader_spentcord).
struct SpentLoad {
  t_dictionary *pd = nullptr;
  std::vector<t_loader_cordends> cords;  // by place in "lines"; sourcecount 0: not taken
};
// The load being built, else null; each load puts back the one it found.
SpentLoad *s_spent = nullptr;

// A cord entry of the form {"patchline": {"source": [...], "destination": [...]}}, nothing else,
// with one or two numbers or symbols at each end: its ends, else false.
bool plain_ends(const t_atom *a, t_loader_cordends &e) {
  static t_symbol *const s_patchline = gensym("patchline"), *const s_source = gensym("source"),
                         *const s_destination = gensym("destination"), *const s_dictionary = gensym("dictionary");
  if (atom_gettype(a) != A_OBJ || !a->a_w.w_obj || !object_classname_compare(a->a_w.w_obj, s_dictionary)) return false;
  auto *outer = reinterpret_cast<t_dictionary *>(a->a_w.w_obj);
  t_object *sub = nullptr;
  if (dictionary_getentrycount(outer) != 1 || dictionary_getdictionary(outer, s_patchline, &sub) != 0 || !sub ||
      !object_classname_compare(sub, s_dictionary))
    return false;
  auto *inner = reinterpret_cast<t_dictionary *>(sub);
  auto end = [inner](t_symbol *key, t_atom *to, t_atom_long *count) {
    t_atom_long n = 0;
    t_atom *v = nullptr;
    if (dictionary_getatoms(inner, key, &n, &v) != 0 || n < 1 || n > LOADER_CORDEND_ATOMS || !v) return false;
    for (t_atom_long i = 0; i < n; ++i)
      if (v[i].a_type != A_SYM && v[i].a_type != A_LONG && v[i].a_type != A_FLOAT) return false;
    std::copy(v, v + n, to);
    *count = n;
    return true;
  };
  if (dictionary_getentrycount(inner) != 2 || !end(s_source, e.source, &e.sourcecount) ||
      !end(s_destination, e.destination, &e.destinationcount)) {
    e.sourcecount = e.destinationcount = 0;
    return false;
  }
  return true;
}

// The reader's hand-over of the elements of "patcher"."lines": a plain cord's entry is freed as
// soon as it is read, while it is still in the caches, and its ends kept for the builder (a later
// "lines" array, which the document keeps in place of an earlier one, starts afresh).
void take_cord(void *ctx, t_symbol *outer, t_symbol *inner, t_atom_long index, t_atom *element) {
  static t_symbol *const s_patcher = gensym("patcher"), *const s_lines = gensym("lines");
  if (outer != s_patcher || inner != s_lines) return;
  auto *load = static_cast<SpentLoad *>(ctx);
  if (index < 0) {
    load->cords.clear();
    return;
  }
  t_loader_cordends e{};
  if (!plain_ends(element, e)) return;
  if (load->cords.size() <= static_cast<size_t>(index)) load->cords.resize(static_cast<size_t>(index) + 1);
  load->cords[static_cast<size_t>(index)] = e;
  object_free(element->a_w.w_obj);
  atom_setlong(element, 0);
}

// spent: the document is given up once the patcher is built (not kept in the cache of the files
// read), so the builder may free each entry as soon as it has made it; load: what was taken out
// while the file was read, or null.
void *load_fromdictionary(const char *name, short path, t_dictionary *d, short argc, t_atom *argv, bool spent,
                          SpentLoad *load = nullptr) {
  if (!d) return nullptr;
  t_object *sub = nullptr;
  if (dictionary_getdictionary(d, gensym("patcher"), &sub) != 0 || !sub) {
    error("patcher file %s missing patcher!", name ? name : "");
    return nullptr;
  }
  t_dictionary *pd = reinterpret_cast<t_dictionary *>(sub);
  dictionary_deleteentry(pd, gensym("arguments"));
  if (argc > 0 && argv) dictionary_appendatoms(pd, gensym("arguments"), argc, argv);
  dictionary_deleteentry(pd, gensym("filename"));
  dictionary_deleteentry(pd, gensym("vol"));
  if (name && *name && path) {
    dictionary_appendsym(pd, gensym("filename"), gensym(name));
    dictionary_appendlong(pd, gensym("vol"), path);
  }
  t_atom a;
  atom_setobj(&a, sub);
  struct Spent {
    SpentLoad *outer = s_spent;
    ~Spent() { s_spent = outer; }
  } restore;
  SpentLoad none;
  if (!load) load = &none;
  load->pd = pd;
  s_spent = spent ? load : nullptr;
  return object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a);
}

void *jpatcher_load_fromdictionary(const char *name, short path, t_dictionary *d, short argc, t_atom *argv) {
  return load_fromdictionary(name, path, d, argc, argv, false);
}

// cache: the parsed document goes into the cache of the files read, when there is one, for later
// loads of the same file during the outermost load; without it the document is given up as soon
// as the patcher is built.
void *load_frombuffer(const char *name, short path, const char *text, t_atom_long len, short argc, t_atom *argv,
                      bool cache) {
  t_jsonreader *r = jsonreader_new();
  if (!r) return nullptr;
  t_atom result;
  atom_setlong(&result, 0);
  void *x = nullptr;
  // The reader and the parsed document are given back however the build ends, a stack overflow
  // unwinding to its abort point included; the document is kept when the cache takes it.
  struct Held {
    t_jsonreader *reader;
    t_object *top = nullptr;
    ~Held() {
      if (top) object_free(top);
      object_free(reader);
    }
  } held{r};
  const bool cached = cache && s_loader_jsoncache && name && *name;
  SpentLoad load;
  if (!cached) jsonreader_setelementfn(r, take_cord, &load);
  if (jsonreader_parse_len(r, text, len, &result) != 0) {
    char msg[JSONREADER_ERRORSTRING_SIZE];
    msg[0] = 0;
    jsonreader_errorstring(r, text, msg);
    error("error parsing patcher file %s", name ? name : "");
    error("%s", msg);
  } else {
    t_object *top = held.top = static_cast<t_object *>(atom_getobj(&result));
    t_dictionary *d = object_classname_compare(top, gensym("dictionary")) ? reinterpret_cast<t_dictionary *>(top)
                                                                          : nullptr;
    if (!d) {
      error("patcher file %s missing patcher!", name ? name : "");
    } else {
      x = load_fromdictionary(name, path, d, argc, argv, !cached, &load);
    }
    if (d && top && cached) {
      hashtab_store(s_loader_jsoncache, jpatcher_jsonhash_getkey(name, path), top);
      held.top = nullptr;
    }
  }
  return x;
}

void *jpatcher_load_frombuffer(const char *name, short path, const char *text, t_atom_long len, short argc,
                               t_atom *argv) {
  return load_frombuffer(name, path, text, len, argc, argv, true);
}

void *jpatcher_load(const char *name, short path, short argc, t_atom *argv) {
  // The outermost load owns the cache of the files read during it, and gives it up however it
  // ends: a cache left behind by an unwind would hand later loads the files as they were then.
  struct Depth {
    bool outermost = false;
    Depth() { ++g_jpatcher_loaddepth; }
    ~Depth() {
      --g_jpatcher_loaddepth;
      if (outermost && s_loader_jsoncache) {
        object_free(s_loader_jsoncache);
        s_loader_jsoncache = nullptr;
      }
    }
  } depth;
  if (s_loader_jsoncache) {
    t_object *d = nullptr;
    if (hashtab_lookup(s_loader_jsoncache, jpatcher_jsonhash_getkey(name, path), &d) == 0 && d)
      return jpatcher_load_fromdictionary(name, path, reinterpret_cast<t_dictionary *>(d), argc, argv);
  } else {
    s_loader_jsoncache = hashtab_new(0);
    depth.outermost = true;
  }
  void *x = nullptr;
  t_filehandle fh = nullptr;
  t_yol_err err = path_opensysfile(name, path, &fh, SYSFILE_READ_PERM);
  if (err != 0) {
    error("can't load patcher: error %d opening %s", static_cast<int>(err), name);
  } else if (t_handle h = sysmem_newhandle(0)) {
    struct Text {
      t_handle h;
      ~Text() { sysmem_freehandle(h); }
    } text{h};
    sysfile_readtextfile(fh, h, 0, 0);
    sysfile_close(fh);
    t_ptr_size len = sysmem_handlesize(h);
    if (len == 0 || (*h)[len - 1] != 0) {
      if (sysmem_resizehandle(h, len + 1) == 0) (*h)[len] = 0;
    } else {
      --len;
    }
    if (sysmem_handlesize(h) > len)
      // The outermost load's own document would go with the cache as soon as this returns.
      x = load_frombuffer(name, path, *h, static_cast<t_atom_long>(len), argc, argv, !depth.outermost);
  } else {
    sysfile_close(fh);
  }
  return x;
}

// ---- loading an object by class name ----

// The loaded "box" class of that name (ignoring case and plug-in suffix): true when the look-up is
// settled, with its object (null when the constructor failed).
bool auxtable_search(t_symbol *name, t_atom_long argc, t_atom *argv, void **result) {
  *result = nullptr;
  if (g_yol_memislow) return true;
  t_mclass *c = class_getifloaded_casefree(gensym("box"), name);
  if (!c) return false;
  *result = object_new_typed(gensym("box"), c->c_sym, argc, argv);
  return true;
}

void *auxtable_checkname(const char *filename, t_atom_long argc, t_atom *argv) {
  t_class *c = class_findbyname_casefree(gensym("box"), gensym(filename));
  return c ? object_new_typed(gensym("box"), c->c_sym, argc, argv) : nullptr;
}

void *extload(const char *filename, short folder, t_symbol *classname, t_atom_long argc, t_atom *argv) {
  if (g_yol_memislow) return nullptr;
  char copy[kNameChars];
  copy_name(copy, sizeof copy, filename);
  if (external_load(copy, folder, classname) != 0) return nullptr;
  void *x = nullptr;
  if (auxtable_search(classname, argc, argv, &x)) return x;
  if (std::strcmp(copy, classname->s_name) == 0) return nullptr;
  fileformat_stripsuffix(copy, TYPES(kPluginTypes));
  auxtable_search(gensym(copy), argc, argv, &x);
  return x;
}

t_atom_long nametab_filename_or_self(char *buf, t_symbol *objectname) {
  if (s_hooks.nametab_filename) return s_hooks.nametab_filename(buf, objectname);
  copy_name(buf, YOL_PATH_CHARS, objectname->s_name);
  return 0;
}

void no_such_object(t_symbol *name) {
  object_error(reinterpret_cast<t_object *>(gensym("#B")->s_thing), "%s: No such object", name->s_name);
}

void *newload_internal(t_symbol *name, t_atom_long argc, t_atom *argv, t_atom_long setclass) {
  struct Restore {
    t_object *saved = s_curpatcher;
    bool on = true;
    ~Restore() {
      if (on) s_curpatcher = saved;
    }
  } restore;
  void *x = nullptr;
  if (auxtable_search(name, argc, argv, &x)) return x;
  if (class_load(name) && auxtable_search(name, argc, argv, &x)) return x;

  char file[YOL_PATH_CHARS];
  const t_atom_long mapped = nametab_filename_or_self(file, name);
  if (mapped && g_yol_qnewobj && zgetfn(g_yol_qnewobj, gensym(file))) {
    restore.on = false;
    return typedmess(g_yol_qnewobj, gensym(file), argc, argv);
  }
  t_fourcc type = s_loader_usetype;
  short folder = 0;
  if (!s_loader_usepath) {
    if (locatefile_extended(file, &folder, &type, TYPES(kPluginAndPatcherTypes)) != 0) {
      no_such_object(name);
      return nullptr;
    }
    if (!mapped && is_plugin_type(type)) {
      if ((x = auxtable_checkname(file, argc, argv))) return x;
    }
  } else {
    folder = s_loader_usepath;
    type = s_loader_usetype;
    s_loader_usepath = 0;
    s_loader_usetype = 0;
  }
  if (is_plugin_type(type)) {
    // A plug-in that loads nothing is reported like any other name without an object, so a box
    // naming a broken plug-in never fails silently (its load failure is posted only once).
    restore.on = false;
    x = extload(file, folder, name, argc, argv);
    if (!x) no_such_object(name);
    return x;
  }
  bool reffile = false;
  if (type == kTEXT) {
    t_symbol *kind = nullptr;
    reffile = filekind_getname(file, folder, &kind) == 0 && kind == gensym("reffile");
  }
  if (!reffile)
    x = intload_type(file, folder, type, name, static_cast<short>(argc), argv, 0);
  if (!x) {
    no_such_object(name);
    return nullptr;
  }
  if (setclass && ispatcher(static_cast<t_object *>(x))) send_plain(static_cast<t_object *>(x), "setclass");
  return x;
}

// Sends "filename" with the name, the path id and how the file was read.
void send_filename(void *x, const char *name, short path, t_atom_long kind) {
  t_object *o = static_cast<t_object *>(x);
  if (zgetfn(o, gensym("filename")))
    object_method(o, gensym("filename"), name, reinterpret_cast<void *>(static_cast<t_ptr_int>(path)),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(kind)));
}

struct TopLevelSearch {
  t_symbol *filepath;
  t_object *found;
};

}  // namespace

YOL_BEGIN_C

void loader_sethooks(const t_loader_hooks *hooks) { s_hooks = hooks ? *hooks : t_loader_hooks{}; }
void loader_gethooks(t_loader_hooks *hooks) {
  if (hooks) *hooks = s_hooks;
}

t_object *loader_getcurrentpatcher(void) { return s_curpatcher; }
void loader_setcurrentpatcher(t_object *patcher) { s_curpatcher = patcher; }

t_atom_long loader_recursedepth(void) {
  return s_loader_recurselist ? linklist_getsize(s_loader_recurselist) : 0;
}

void loader_startrecursecheck(void) {
  if (s_loader_recurselist) {
    linklist_chuck(s_loader_recurselist);
    s_loader_recurselist = nullptr;
  }
}

t_atom_long loader_setdisablesetoldreadatom(t_atom_long flag) {
  t_atom_long old = s_loader_disablesetoldreadatom;
  s_loader_disablesetoldreadatom = flag;
  return old;
}

void loader_setpath(t_fourcc type, short path) {
  s_loader_usetype = type;
  s_loader_usepath = path;
}

// ---- argument vectors ----

void argpad(short argc, t_atom *argv, short *count_out, t_atom *vector_out) {
  if (!vector_out) return;
  atom_setlong(vector_out, g_yol_dollzerocount++);
  short n = argc < 0 || !argv ? 0 : (argc > 9 ? 9 : argc);
  for (short i = 0; i < n; ++i) vector_out[1 + i] = argv[i];
  for (short i = n; i < 9; ++i) atom_setlong(vector_out + 1 + i, 0);
  if (count_out) *count_out = LOADER_ARGVECTOR_ATOMS;
}

void crosshatch(t_atom *vector_out) {
  if (!vector_out) return;
  char text[3] = {'#', '0', 0};
  for (int i = 0; i < LOADER_ARGVECTOR_ATOMS; ++i) {
    text[1] = static_cast<char>('0' + i);
    atom_setsym(vector_out + i, gensym(text));
  }
}

// ---- loadbang suspension ----

void loadbang_suspend(void) { s_loader_suspended = 1; }

void loadbang_resume(void) {
  if (!s_loader_suspended) return;
  s_loader_suspended = 0;
  if (!g_loader_inlowload && s_hooks.loadbang_dequeue) s_hooks.loadbang_dequeue();
}

// ---- loading by type ----

void *lowload_type(const char *name, short path, t_fourcc type, short argc, t_atom *argv, short couldedit) {
  if (!name) return nullptr;
  bool json = false, xml = false;
  if (type == kTEXT) {
    char suffix[FILEFORMAT_SUFFIX_CHARS];
    fileformat_suffix(name, suffix);
    if (suffix[0] && fileformat_suffixtotype(gensym(suffix)) == kJSON) {
      json = true;
    } else if (gensym(suffix) == gensym(".xml")) {
      char full[YOL_PATH_CHARS];
      if (path_topathname(path, name, full) != 0) copy_name(full, sizeof full, name);
      if (t_object *app = reinterpret_cast<t_object *>(gensym("yol")->s_thing)) {
        t_atom a;
        atom_setsym(&a, gensym(full));
        if (zgetfn(app, gensym("showdoc"))) typedmess(app, gensym("showdoc"), 1, &a);
      }
      xml = true;
    }
  } else if (type == kJSON) {
    json = true;
  } else if (type != kYolb) {
    s_lowload_outcome = LOADER_OUTCOME_NOTDOCUMENT;
    return nullptr;
  }

  if (!loader_checkrecurse(name)) {
    s_lowload_outcome = LOADER_OUTCOME_FAILED;
    return nullptr;
  }
  LowloadBracket bracket(path);
  t_atom_long outcome = LOADER_OUTCOME_FAILED;

  void *x = nullptr;
  t_binbuf *b = nullptr;
  bool lockset = false;
  short oldlock = 0;
  // What the load holds, given back before its loadbangs, or on the way out of an unwind.
  struct Held {
    t_binbuf *&b;
    bool &lockset;
    short &oldlock;
    bool held = true;
    void give_back() {
      if (!held) return;
      held = false;
      if (b) freeobject(reinterpret_cast<t_object *>(b));
      b = nullptr;
      loader_collapserecurse();
      if (lockset) lockout_set(oldlock);
    }
    ~Held() {
      if (!held) return;
      give_back();
      s_lowload_outcome = LOADER_OUTCOME_FAILED;
    }
  } held{b, lockset, oldlock};
  t_atom_long kind = 0;
  bool loaded = false;
  if (json) {
    x = jpatcher_load(name, path, argc, argv);
    loaded = true;
  } else {
    const t_atom_long binary = type == kYolb ? 1 : 0;
    bool fast = false;
    bool failed = false;
    if (binary) {
      t_atom_long isnew = 0;
      if (bf_newformat(name, path, &isnew) != 0) {
        failed = true;
      } else if (isnew) {
        oldlock = lockout_set(1);
        lockset = true;
        x = bf_fastload(name, path, 1, argc, argv);
        kind = 2;
        fast = loaded = true;
      }
    }
    if (!failed && !fast) {
      b = static_cast<t_binbuf *>(binbuf_new());
      t_atom_long err = -1;
      if (b) {
        t_atom_long oldread = 0;
        if (!s_loader_disablesetoldreadatom) oldread = cmdlex_setoldreadatom(1);
        err = binbuf_read(b, name, path, binary);
        if (!s_loader_disablesetoldreadatom) cmdlex_setoldreadatom(oldread);
      }
      if (err == 0) {
        oldlock = lockout_set(1);
        lockset = true;
        if (binbuf_chkload(b)) {
          g_yol_memislow = 0;
          x = binbuf_loadeval(b, argc, argv, nullptr);
          kind = binary;
          loaded = true;
          outcome = LOADER_OUTCOME_OPENED;  // messages ran, whether or not they made an object
        } else {
          outcome = LOADER_OUTCOME_NOTDOCUMENT;
          if (couldedit) {
            if (binary) {
              if (s_hooks.jed_binbuf) s_hooks.jed_binbuf(b);
            } else if (!xml) {
              if (s_hooks.jed_openfile) s_hooks.jed_openfile(name, path);
            }
          }
        }
      }
    }
  }
  if (loaded) {
    if (g_yol_memislow) {
      if (x) {
        if (g_yol_memislow == 1) error("%s: can't load, out of memory", name);
        freeobject(static_cast<t_object *>(x));
      }
      x = nullptr;
      outcome = LOADER_OUTCOME_FAILED;
    } else if (x) {
      send_filename(x, name, path, kind);
      outcome = LOADER_OUTCOME_OPENED;
    }
  }
  held.give_back();
  bracket.close();  // nested loads during the loadbangs write their outcome first
  s_lowload_outcome = outcome;
  return x;
}

void *fileload_extended(const char *name, short path, t_fourcc type, short argc, t_atom *argv, short *err_out) {
  char copy[kNameChars];
  copy_name(copy, sizeof copy, name);
  path_setdefault(path, 0);
  g_yol_no_unlock = path > 0 ? 1 : 0;
  if (type == 0) {
    t_fourcc t = 0;
    if (path_getyolfiletype(copy, path, &t) == 0) type = t;
  }
  loader_startrecursecheck();
  void *x = lowload_type(copy, path, type, argc, argv, 1);
  g_yol_no_unlock = 0;
  // A load that yields no object reports it: callers test the code, not only the result.
  if (err_out) *err_out = x ? 0 : -1;
  return x;
}

void *fileload_unique(const char *name, short path, t_fourcc type, short unique) {
  if (unique) {
    if (t_object *p = loader_findtoplevelwindow(name, path)) return p;
  }
  t_atom av[LOADER_ARGVECTOR_ATOMS];
  crosshatch(av);
  short err = 0;
  return fileload_extended(name, path, type, LOADER_ARGVECTOR_ATOMS, av, &err);
}

void *fileload(const char *name, short path) { return fileload_unique(name, path, 0, 0); }
void *fileload_type(const char *name, short path, t_fourcc type) { return fileload_unique(name, path, type, 0); }

void *intload(const char *name, short path, t_symbol *, short argc, t_atom *argv, short couldedit) {
  if (g_yol_memislow) return nullptr;
  t_atom av[LOADER_ARGVECTOR_ATOMS];
  short ac = 0;
  argpad(argc, argv, &ac, av);
  t_fileinfo info;
  if (path_extendedfileinfo(name, path, &info, TYPES(kPatcherTypes), 0) != 0) return nullptr;
  return lowload_type(name, path, static_cast<t_fourcc>(info.type), ac, av, couldedit);
}

void *intload_type(const char *name, short path, t_fourcc type, t_symbol *, short argc, t_atom *argv,
                   short couldedit) {
  if (g_yol_memislow) return nullptr;
  t_atom av[LOADER_ARGVECTOR_ATOMS];
  short ac = 0;
  argpad(argc, argv, &ac, av);
  return lowload_type(name, path, type, ac, av, couldedit);
}

void *primload_type(const char *name, short path, t_fourcc type) {
  t_atom av[LOADER_ARGVECTOR_ATOMS];
  crosshatch(av);
  path_setdefault(path, 0);
  g_yol_no_unlock = path > 0 ? 1 : 0;
  void *x = lowload_type(name, path, type, LOADER_ARGVECTOR_ATOMS, av, 0);
  g_yol_no_unlock = 0;
  return x;
}

void *primload(const char *name, short path) {
  t_fourcc type = 0;
  if (path_getyolfiletype(name, path, &type) != 0) return nullptr;
  return primload_type(name, path, type);
}

t_atom_long startupfile(const char *name, short path, t_fourcc type) {
  void *x = primload_type(name, path, type);
  if (!x) return 0;
  send_plain(static_cast<t_object *>(x), "front");
  return 1;
}

void *nameload_unique(const char *name, short argc, t_atom *argv, short front, short unique, short *err_out) {
  short dummy = 0;
  if (!err_out) err_out = &dummy;
  char buf[YOL_PATH_CHARS];
  copy_name(buf, sizeof buf, name);
  short folder = 0;
  t_fourcc type = 0;
  if (locatefile_extended(buf, &folder, &type, TYPES(kPatcherAndCollectiveTypes)) != 0) {
    *err_out = -1;
    return nullptr;
  }
  if (unique) {
    if (t_object *p = loader_findtoplevelwindow(buf, folder)) {
      if (front) send_plain(p, "front");
      *err_out = 0;
      return p;
    }
  }
  if (type == kYolb || type == kTEXT || type == kJSON) {
    loader_startrecursecheck();
    void *x = intload_type(buf, folder, type, nullptr, argc, argv, 0);
    if (!x) {
      *err_out = -1;
      return nullptr;
    }
    if (front) send_plain(static_cast<t_object *>(x), "front");
    *err_out = 0;
    return x;
  }
  if (is_collective_type(type)) {
    void *c = s_hooks.xpcoll_open ? s_hooks.xpcoll_open(buf, folder, type, 1, argc, argv) : nullptr;
    *err_out = c ? 0 : -1;
    return nullptr;
  }
  *err_out = -1;
  return nullptr;
}

void *nameload(const char *name, short argc, t_atom *argv, short front, short *err_out) {
  return nameload_unique(name, argc, argv, front, 0, err_out);
}

void *stringload_unique(const char *name, short unique) {
  char buf[YOL_PATH_CHARS];
  copy_name(buf, sizeof buf, name);
  short folder = 0;
  t_fourcc type = 0;
  if (locatefile_extended(buf, &folder, &type, TYPES(kPatcherTypes)) != 0) return nullptr;
  if (unique) {
    if (t_object *p = loader_findtoplevelwindow(buf, folder)) {
      send_plain(p, "vis");
      return p;
    }
  }
  void *x = fileload_type(buf, folder, type);
  if (x) send_plain(static_cast<t_object *>(x), "vis");
  return x;
}

void *stringload(const char *name) { return stringload_unique(name, 0); }

t_atom_long dropload(const char *name, short path) { return dropload_extended(name, path, nullptr); }

t_atom_long dropload_extended(const char *name, short path, t_atom_long *outcome) {
  t_atom_long dummy = 0;
  if (!outcome) outcome = &dummy;
  *outcome = LOADER_OUTCOME_NOTDOCUMENT;
  t_fileinfo info;
  if (!name || path_extendedfileinfo(name, path, &info, TYPES(kDropTypes), 1) != 0) return 0;
  const t_fourcc type = static_cast<t_fourcc>(info.type);
  if (is_collective_type(type)) {
    path_setdefault(path, 0);
    t_atom av[LOADER_ARGVECTOR_ATOMS];
    crosshatch(av);
    void *c =
        s_hooks.xpcoll_open ? s_hooks.xpcoll_open(name, path, type, 1, LOADER_ARGVECTOR_ATOMS, av) : nullptr;
    *outcome = c ? LOADER_OUTCOME_OPENED : LOADER_OUTCOME_FAILED;
    if (s_hooks.recent_add) s_hooks.recent_add(name, path, type, 0);
    return 1;
  }
  if (is_plugin_type(type)) {
    t_symbol *objname = nullptr;
    if (!s_hooks.nametab_objectname || !s_hooks.nametab_objectname(name, &objname) || !objname) {
      char base[kNameChars];
      copy_name(base, sizeof base, name);
      fileformat_stripsuffix(base, TYPES(kPluginAndPatcherTypes));
      objname = gensym(base);
    }
    *outcome = external_load(name, path, objname) == 0 ? LOADER_OUTCOME_OPENED : LOADER_OUTCOME_FAILED;
    return 1;
  }
  if (type == kYolb || type == kTEXT || type == kJSON) {
    void *x = fileload_type(name, path, type);
    *outcome = s_lowload_outcome;
    if (x) {
      object_method(x, gensym("front"));
      if (s_hooks.recent_add) s_hooks.recent_add(name, path, type, 0);
    } else if (s_hooks.opened_load) {
      s_hooks.opened_load(name, path, type);
    }
    return 1;
  }
  return 0;
}

t_atom_long menuload(void) {
  char name[YOL_PATH_CHARS] = "";
  short folder = 0;
  t_fourcc type = 0;
  short answer = s_hooks.open_dialog
                     ? s_hooks.open_dialog(name, &folder, &type, TYPES(kPatcherAndCollectiveTypes))
                     : 1;
  if (answer) return answer;
  if (is_collective_type(type)) {
    if (s_hooks.xpcoll_open) s_hooks.xpcoll_open(name, folder, type, 1, 0, nullptr);
  } else if (void *x = fileload_type(name, folder, type)) {
    send_plain(static_cast<t_object *>(x), "vis");
  }
  return s_hooks.recent_add ? s_hooks.recent_add(name, folder, type, 0) : 0;
}

void *newload(t_symbol *name, t_atom_long argc, t_atom *argv) {
  void *x = name ? newload_internal(name, argc, argv, 1) : nullptr;
  s_loader_usepath = 0;
  s_loader_usetype = 0;
  return x;
}

void *lowload_jpatcher_frombuffer(const char *text, t_atom_long len) {
  if (!text || len < 0) return nullptr;
  LowloadBracket bracket(1);
  void *x = jpatcher_load_frombuffer(nullptr, 0, text, len, 0, nullptr);
  bracket.close();
  return x;
}

t_dictionary *loader_spentdictionary(void) { return s_spent ? s_spent->pd : nullptr; }

const t_loader_cordends *loader_spentcord(t_atom_long i) {
  if (!s_spent || i < 0 || static_cast<size_t>(i) >= s_spent->cords.size()) return nullptr;
  const t_loader_cordends &e = s_spent->cords[static_cast<size_t>(i)];
  return e.sourcecount > 0 ? &e : nullptr;
}

t_object *loader_findtoplevelwindow(const char *name, short path) {
  char full[YOL_PATH_CHARS];
  if (!name || path_topathname(path, name, full) != 0) return nullptr;
  // The window class is the program's own: never a file to look for.
  t_class *wind = class_getifloaded(gensym("nobox"), gensym("jwind"));
  if (!wind) return nullptr;
  method iterate = class_method(wind, gensym("iterate"));
  if (!iterate) return nullptr;
  TopLevelSearch search{gensym(full), nullptr};
  using visitfn = t_atom_long (*)(t_object *, void *, void *);
  visitfn visit = [](t_object *view, void *arg, void *) -> t_atom_long {
    auto *s = static_cast<TopLevelSearch *>(arg);
    if (!view) return 0;
    if (object_attr_getsym(view, gensym("filepath")) != s->filepath) return 0;
    s->found = object_attr_getobj(view, gensym("patcher"));
    return 1;  // stop
  };
  using iteratefn = t_atom_long (*)(void *, void *, void *);
  reinterpret_cast<iteratefn>(reinterpret_cast<void (*)(void)>(iterate))(
      nullptr, reinterpret_cast<void *>(visit), &search);
  return search.found;
}

// ---- start-up and tests ----

void loader_init(void) {
  static bool done = false;
  if (done) return;
  done = true;
  objmaker_addmess(reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(newload)), "anything", A_GIMME, 0);
  t_class_hooks h;
  class_gethooks(&h);
  h.load = class_load;
  class_sethooks(&h);
}

void loader_reset(void) {
  loader_startrecursecheck();
  s_loader_suspended = 0;
  s_loader_usepath = 0;
  s_loader_usetype = 0;
  g_yol_dollzerocount = 1000;
  external_loadfailclear();
}

YOL_END_C
