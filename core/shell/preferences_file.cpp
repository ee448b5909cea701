// The preferences file: the options of the application receiver object kept as JSON in the
// preferences folder, read at start-up and written at shutdown; the generic reader and writer of an
// object's attributes under one key of a JSON file, which the object defaults use too; and the
// dictionary files of the preferences folder.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "files/sysfile_internal.h"
#include "shell/preferences_internal.h"
#include "shell/yolapp_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_filetype.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_json.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

// The patcher model's dictionary files, which the program always links in.
extern "C" t_yol_err dictionary_read(const char *filename, t_int16 path, t_dictionary **d)
    __attribute__((weak));

namespace {

constexpr const char *kFile = "yolpreferences.yolpref";
const t_int32 kJSON = static_cast<t_int32>(YOL_FOURCC('J', 'S', 'O', 'N'));

t_dictionary *s_rd = nullptr;  // the whole file read at start-up
t_dictionary *s_pd = nullptr;  // its "preferences" entry (owned by s_rd)

// Files that were there but could not be restored from, by their system name, with the reason:
// the first write over one keeps it beside itself first.
std::map<std::string, std::string> s_unreadable;

std::string native_name(short path, const char *name) {
  std::string p;
  return yol_files::native_name(path, name, p, false) ? p : std::string();
}

bool is_file(const std::string &p) {
  struct stat st;
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A file that is there but gives nothing to restore is remembered with the reason.
void remember_unreadable(short path, const char *filename, std::string why) {
  const std::string p = native_name(path, filename);
  if (is_file(p)) s_unreadable[p] = std::move(why);
}

// Before a file that could not be read is written over, it is kept as "<name>.unreadable"
// (replacing an older one) and the user told once. 0, or the error of keeping it (nothing may then
// be written over it).
t_yol_err keep_unreadable(short path, const char *filename) {
  const std::string p = native_name(path, filename);
  auto it = s_unreadable.find(p);
  if (it == s_unreadable.end()) return 0;
  const std::string why = it->second;
  s_unreadable.erase(it);
  if (!is_file(p)) return 0;
  const std::string kept = p + ".unreadable";
  if (std::rename(p.c_str(), kept.c_str()) != 0) {
    const t_yol_err err = yol_files::last_error();
    error("preferences: %s could not be read (%s) and cannot be kept aside: error %d; it is left as it is",
          p.c_str(), why.c_str(), static_cast<int>(err));
    return err;
  }
  error("preferences: %s could not be read (%s); it is kept as %s", p.c_str(), why.c_str(), kept.c_str());
  return 0;
}

// A name the object has no attribute of becomes a placeholder: it holds the value in its own
// storage and is not saved until something defines it.
void add_placeholder(t_object *x, t_symbol *name) {
  t_object *a = attribute_new(name->s_name, gensym("atom"), 0, nullptr, nullptr);
  if (!a) return;
  if (object_addattr(x, a) != YOL_ERR_NONE) {
    object_free(a);
    return;
  }
  object_addattr_parse(a, "instanceattr", gensym("long"), 0, "1");
}

// A value the file holds as a nested dictionary or array: no option or default takes one, and an
// attribute holding it would point into the dictionary read, which is freed.
bool holds_objects(t_dictionary *d, t_symbol *key) {
  t_atom_long n = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, key, &n, &av) != YOL_ERR_NONE) return true;
  for (t_atom_long i = 0; i < n; ++i)
    if (atom_gettype(av + i) == A_OBJ) return true;
  return false;
}

bool same_atoms(t_atom_long n, const t_atom *a, t_atom_long m, const t_atom *b) {
  if (n != m) return false;
  for (t_atom_long i = 0; i < n; ++i)
    if (!atom_equal(a + i, b + i)) return false;
  return true;
}

// Whether the attribute goes into the file by the save options.
bool saved(t_object *x, t_object *attr, t_symbol *name, t_atom_long options, t_dictionary *proto) {
  if (!(options & PREFERENCES_SAVE_ALL) && !object_attr_getlong(attr, gensym("save"))) return false;
  if ((options & PREFERENCES_SAVE_CHANGED) && proto && dictionary_hasentry(proto, name)) {
    t_atom_long pn = 0, vn = 0;
    t_atom *pv = nullptr, *vv = nullptr;
    dictionary_getatoms(proto, name, &pn, &pv);
    const bool readable = object_attr_getvalueof(x, name, &vn, &vv) == YOL_ERR_NONE;
    const bool same = readable && same_atoms(pn, pv, vn, vv);
    if (vv) sysmem_freeptr(vv);
    if (same) return false;
  }
  return true;
}

// The attributes of a table, after those already taken.
void take_table(t_hashtab *table, std::vector<std::pair<t_symbol *, t_object *>> &taken) {
  if (!table) return;
  t_atom_long n = 0;
  t_symbol **names = nullptr;
  hashtab_getkeys(table, &n, &names);
  for (t_atom_long i = 0; i < n; ++i) {
    t_object *attr = nullptr;
    if (hashtab_lookup(table, names[i], &attr) == YOL_ERR_NONE && attr) taken.emplace_back(names[i], attr);
  }
  if (names) sysmem_freeptr(names);
}

// The saved attributes of the tables (class first, then the object's own) by name: a table gives its
// keys in the order of the symbols' addresses, which change from run to run, and the file is written
// the same (and so left alone) when nothing changed.
void save_tables(t_object *x, std::initializer_list<t_hashtab *> tables, t_dictionary *out, t_atom_long options,
                 t_dictionary *proto) {
  std::vector<std::pair<t_symbol *, t_object *>> taken;
  for (t_hashtab *table : tables) take_table(table, taken);
  std::stable_sort(taken.begin(), taken.end(),
                   [](const auto &a, const auto &b) { return std::strcmp(a.first->s_name, b.first->s_name) < 0; });
  for (const auto &[name, attr] : taken)
    if (saved(x, attr, name, options, proto)) dictionary_appendattribute(out, name, name, x);
}

// Writes a text handle with line feeds as the file, in place of an older one only once complete.
t_yol_err write_text(const char *filename, short path, t_handle text) {
  t_yol_err err = path_replacefile_with(
      filename, path, kJSON, [&](t_filehandle fh) { return sysfile_writetextfile(fh, text, TEXT_LB_UNIX); });
  if (err) object_error(nullptr, "error %d writing %s", static_cast<int>(err), filename);
  return err;
}

t_handle json_text(t_dictionary *d) {
  auto *w = jsonwriter_new();
  if (!w) return nullptr;
  t_handle h = nullptr;
  if (jsonwriter_writedictionary(w, d) == YOL_ERR_NONE) {
    jsonwriter_getoutput(w, &h);
    jsonwriter_detachoutput(w, 1);
  }
  object_free(w);
  return h;
}

}  // namespace

YOL_BEGIN_C

t_yol_err preferences_restore(t_object *x, const char *filename, t_symbol *key, short path,
                              t_dictionary **rootout, t_dictionary **subout) {
  if (rootout) *rootout = nullptr;
  if (subout) *subout = nullptr;
  if (!x || !filename || !key || !dictionary_read) return -1;
  t_dictionary *d = nullptr;
  if (dictionary_read(filename, path, &d) != YOL_ERR_NONE || !d) {
    if (d) object_free(d);
    remember_unreadable(path, filename, "it is not a JSON dictionary");
    return -1;
  }
  t_object *entry = nullptr;
  if (dictionary_getdictionary(d, key, &entry) != YOL_ERR_NONE || !entry) {
    object_free(d);
    remember_unreadable(path, filename, std::string("it has no \"") + key->s_name + "\" dictionary");
    return -1;
  }
  auto *sub = reinterpret_cast<t_dictionary *>(entry);
  t_atom_long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(sub, &n, &keys);
  for (t_atom_long i = 0; i < n; ++i) {
    t_symbol *name = keys[i];
    if (holds_objects(sub, name)) continue;
    if (!object_attr_get(x, name)) add_placeholder(x, name);
    // The receiver's own state ("activewindow", "quitting" ...) is no option: a file cannot set it.
    if (object_attr_usercanset(x, name)) dictionary_getattribute(sub, name, name, x);
  }
  dictionary_freekeys(sub, n, keys);
  s_unreadable.erase(native_name(path, filename));
  if (rootout) {
    *rootout = d;
    if (subout) *subout = sub;
  } else {
    object_free(d);
  }
  return 0;
}

t_yol_err preferences_savetohandle(t_object *x, t_symbol *key, t_handle *handleout, t_atom_long options) {
  if (handleout) *handleout = nullptr;
  if (!x || !key || !handleout) return -1;
  t_dictionary *root = dictionary_new();
  t_dictionary *sub = dictionary_new();
  if (!root || !sub) {
    if (root) object_free(root);
    if (sub) object_free(sub);
    return YOL_ERR_OUT_OF_MEM;
  }
  dictionary_appenddictionary(root, key, reinterpret_cast<t_object *>(sub));
  t_class *c = object_class(x);
  t_dictionary *proto = (options & PREFERENCES_SAVE_CHANGED) ? dictionary_prototypefromclass(c) : nullptr;
  t_object *local = nullptr;
  if (object_obex_lookup(x, gensym("attributes"), &local) != YOL_ERR_NONE) local = nullptr;
  save_tables(x, {c ? c->c_attributes : nullptr, reinterpret_cast<t_hashtab *>(local)}, sub, options, proto);
  *handleout = json_text(root);
  object_free(root);
  return *handleout ? 0 : YOL_ERR_OUT_OF_MEM;
}

t_yol_err preferences_savefile(t_object *x, t_symbol *key, const char *filename, short path,
                               t_atom_long options) {
  if (!filename) return -1;
  t_handle text = nullptr;
  t_yol_err err = preferences_savetohandle(x, key, &text, options);
  if (!err) err = keep_unreadable(path, filename);
  if (!err) err = write_text(filename, path, text);
  if (text) sysmem_freehandle(text);
  return err;
}

t_yol_err preferences_startup(void) {
  short folder = 0;
  if (t_yol_err err = preferences_path("", 1, &folder)) return err;
  t_object *x = reinterpret_cast<t_object *>(yolapp_receiver());
  if (preferences_restore(x, kFile, gensym("preferences"), folder, &s_rd, &s_pd) != 0) preferences_defaults();
  return 0;
}

t_yol_err preferences_shutdown(void) {
  short folder = 0;
  if (t_yol_err err = preferences_path("", 1, &folder)) return err;
  if (t_object *x = reinterpret_cast<t_object *>(yolapp_receiver()))
    preferences_savefile(x, gensym("preferences"), kFile, folder, 0);
  if (s_rd) object_free(s_rd);
  s_rd = s_pd = nullptr;
  return 0;
}

t_yol_err preferences_getatomforkey(t_symbol *key, t_atom *atomout) {
  if (!s_pd || !key || !atomout) return -1;
  return dictionary_getatom(s_pd, key, atomout) == YOL_ERR_NONE ? 0 : -1;
}

t_yol_err preferences_writejson(t_dictionary *d, const char *filename, short path) {
  if (!d || !filename) return -1;
  t_handle text = json_text(d);
  if (!text) return YOL_ERR_OUT_OF_MEM;
  const t_yol_err err = write_text(filename, path, text);
  sysmem_freehandle(text);
  return err;
}

t_yol_err preferences_writedictionary(t_dictionary *d, const char *filename) {
  short folder = 0;
  if (t_yol_err err = preferences_path("", 1, &folder)) return err;
  return preferences_writejson(d, filename, folder);
}

t_yol_err preferences_readdictionary(const char *filename, t_dictionary **dout) {
  if (dout) *dout = nullptr;
  short folder = 0;
  if (t_yol_err err = preferences_path("", 1, &folder)) return err;
  if (!dictionary_read || !dout) return -1;
  return dictionary_read(filename, folder, dout);
}

YOL_END_C
