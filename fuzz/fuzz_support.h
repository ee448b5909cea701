// What the fuzz targets share: starting the kernel (and the patcher model) once with a console that
// keeps nothing, freeing parsed values with everything they own, and patchers built from files.
#ifndef YOL_FUZZ_SUPPORT_H
#define YOL_FUZZ_SUPPORT_H

#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "obj/console.h"
#include "obj/dictionary_internal.h"
#include "obj/kernel_init.h"
#include "yol/ext_atom.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_internals.h"
#include "yol/ext_json.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_path.h"
#include "yol/ext_sched.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_file.h"

// Font look-ups (boxes measure their text) leave the font library's own caches behind, which are
// no leak of ours. Each target is one source file, so this is defined once per program.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace fuzzsupport {

inline void quiet(void *, t_object *, t_atom_long, t_atom_long, const char *) {}

// The kernel base, console lines dropped.
inline void start_kernel() {
  static bool started = (kernel_init_base(), console_setsink(quiet, nullptr), true);
  (void)started;
}

// The kernel base with the built-in objects and the patcher model.
inline void start_patchers() {
  static bool started =
      (start_kernel(), internals_init(), loadbang_init(), jpatcherlib_init(), jpatcherfile_classinit(), true);
  (void)started;
}

// Frees a parsed value with the objects it owns (atom arrays inside atom arrays too).
inline void release(t_object *o) {
  t_atom a;
  atom_setobj(&a, o);
  dictionary_freeowned(&a);
}

// The bytes read as a JSON file: fn(dictionary) when the text parses to one; the parsed value is
// freed afterwards with everything it owns.
template <typename F>
void with_json_dictionary(const uint8_t *data, size_t size, F fn) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  t_jsonreader *reader = jsonreader_new();
  t_atom result;
  if (jsonreader_parse(reader, text.c_str(), &result) == 0) {
    auto *o = static_cast<t_object *>(atom_getobj(&result));
    if (o && object_classname(o) == gensym("dictionary")) fn(reinterpret_cast<t_dictionary *>(o));
    release(o);
  }
  object_free(reader);
}

// A patcher built from a patcher file's dictionary, its load-time queue run.
inline t_object *build_patcher(t_dictionary *pd) {
  t_atom a;
  atom_setobj(&a, pd);
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
  loadbang_clearqueue();
  return p;
}

// The bytes read as a patcher file: when the JSON text holds a "patcher" dictionary, a patcher is
// built from it and handed to fn, the main tick runs, the patcher is written back to a dictionary
// and freed, and one built again from what was written is handed to fn and freed. Answers whether
// the text held a patcher dictionary; the parsed value is freed at the end.
template <typename F>
bool with_patcher_file(const uint8_t *data, size_t size, F fn) {
  t_jsonreader *r = jsonreader_new();
  t_atom top;
  atom_setobj(&top, nullptr);
  const t_yol_err err =
      jsonreader_parse_len(r, reinterpret_cast<const char *>(data), static_cast<t_atom_long>(size), &top);
  object_free(r);
  if (err != 0) return false;
  auto *o = static_cast<t_object *>(atom_getobj(&top));
  t_object *pd = nullptr;
  const bool held =
      o && object_classname(o) == gensym("dictionary") &&
      dictionary_getdictionary(reinterpret_cast<t_dictionary *>(o), gensym("patcher"), &pd) == 0 && pd &&
      object_classname(pd) == gensym("dictionary");
  if (held) {
    if (t_object *p = build_patcher(reinterpret_cast<t_dictionary *>(pd))) {
      fn(p);
      yol_tick();
      t_dictionary *written = dictionary_new();
      jpatcher_appendtodictionary(p, written);
      object_free(p);
      t_object *again = nullptr;
      if (dictionary_getdictionary(written, gensym("patcher"), &again) == 0 && again)
        if (t_object *q = build_patcher(reinterpret_cast<t_dictionary *>(again))) {
          fn(q);
          object_free(q);
        }
      object_free(written);
    }
  }
  release(o);
  return held;
}

// A folder of its own under /tmp for the files a target writes, with its path id; emptied and
// removed at the end of the program.
struct ScratchFolder {
  std::string dir;
  short path = 0;
  explicit ScratchFolder(const char *stem) {
    std::string tmpl = std::string("/tmp/yolfuzz-") + stem + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    char file[YOL_FILENAME_CHARS];
    if (path_frompathname(dir.c_str(), &path, file) != 0) std::abort();
  }
  ~ScratchFolder() {
    if (DIR *d = opendir(dir.c_str())) {
      while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') std::remove((dir + "/" + e->d_name).c_str());
      closedir(d);
    }
    rmdir(dir.c_str());
  }
  std::string at(const std::string &name) const { return dir + "/" + name; }
  // Writes the bytes as the file of that name in the folder: its full name.
  std::string write(const std::string &name, const uint8_t *data, size_t size) const {
    const std::string full = at(name);
    FILE *f = std::fopen(full.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return full;
  }
};

// The count typedmess takes for a message of n atoms: a short, so a longer line is cut to its first
// 32,767 atoms (a wrapped count would be the target's own fault, not the object's).
inline short message_count(size_t n) { return n > 32767 ? short{32767} : static_cast<short>(n); }

// Sends the messages of the text (message text as a message box holds it: separated by ";" or ",")
// to x as message boxes cabled to it would: a message that starts with a word is sent by that word,
// one of numbers as an int, a float or a list. At most `most` are sent; one whose word `skip` takes
// is left out.
template <typename Skip>
void send_message_text(t_object *x, const std::string &text, int most, Skip skip) {
  auto *b = static_cast<t_binbuf *>(binbuf_new());
  if (!text.empty()) {
    std::string copy = text;
    char *t = copy.data();
    binbuf_text(b, &t, static_cast<t_atom_long>(copy.size()));
  }
  t_atom_long index = 0, offset = 0;
  std::vector<t_atom> line;
  t_atom a;
  int sent = 0;
  for (;;) {
    const bool more = binbuf_getatom(b, &index, &offset, &a) == 0;
    if (more && a.a_type != A_SEMI && a.a_type != A_COMMA) {
      line.push_back(a);
      continue;
    }
    if (!line.empty() && sent < most) {
      t_symbol *sel = line[0].a_type == A_SYM ? atom_getsym(&line[0]) : nullptr;
      if (!sel) {
        ++sent;
        typedmess(x, gensym(line.size() == 1 ? (line[0].a_type == A_FLOAT ? "float" : "int") : "list"),
                  message_count(line.size()), line.data());
      } else if (!skip(sel->s_name)) {
        ++sent;
        typedmess(x, sel, message_count(line.size() - 1), line.data() + 1);
      }
    }
    line.clear();
    if (!more) break;
  }
  freeobject(reinterpret_cast<t_object *>(b));
}

// A binbuf's text form.
inline std::string text_of(t_binbuf *b) {
  t_handle h = sysmem_newhandle(0);
  t_atom_long length = 0;
  if (binbuf_totext(b, h, &length) != 0) length = 0;
  std::string s(length > 0 ? *h : "", static_cast<size_t>(length > 0 ? length : 0));
  sysmem_freehandle(h);
  return s;
}

}  // namespace fuzzsupport

#endif
