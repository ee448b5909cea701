// The object-name table: object name -> the file that provides it and its help name, and file ->
// the object names it provides, in recording order. Both tables are made by the first recording
// and live to the end of the process.
#include "obj/class_internal.h"
#include "files/loader_internal.h"
#include "shell/yolapp_modules.h"
#include "yol/ext_filetype.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_nametab.h"
#include "yol/ext_obj.h"
#include "yol/ext_path.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

struct t_objectentry {
  t_symbol *objectname;
  t_symbol *filename;
  t_symbol *helpname;
};

t_hashtab *s_objectname_to_objectentry = nullptr;  // the entries, not owned
t_hashtab *s_filename_to_objectlist = nullptr;     // lists that own their entries

// The suffixes a file name loses before its list is looked up: plug-ins and patchers.
const t_fourcc kBaseTypes[] = {YOL_FOURCC('?', '?', '?', '?'), YOL_FOURCC('i', 'L', 'a', 'F'),
                               YOL_FOURCC('y', 'o', 'l', 'b'), YOL_FOURCC('T', 'E', 'X', 'T'),
                               YOL_FOURCC('i', 'L', 'a', 'X')};

void makealiases_hook(t_symbol *filename);

// The loader and the class installer ask the table once it holds something; until then their own
// answers (the name itself, the file name without its suffix, no aliases) are the table's.
void installhooks() {
  t_loader_hooks h;
  loader_gethooks(&h);
  h.nametab_filename = nametab_filename;
  h.nametab_objectname = nametab_objectname;
  loader_sethooks(&h);
  class_setmakealiases(makealiases_hook);
}

bool nametab_init() {
  if (s_objectname_to_objectentry && s_filename_to_objectlist) return true;
  installhooks();
  if (!s_objectname_to_objectentry) {
    s_objectname_to_objectentry = hashtab_new(0);
    if (!s_objectname_to_objectentry) return false;
    hashtab_flags(s_objectname_to_objectentry, CONTAINER_FLAG_DATA);
  }
  if (!s_filename_to_objectlist) s_filename_to_objectlist = hashtab_new(0);
  return s_filename_to_objectlist != nullptr;
}

t_linklist *list_of(t_symbol *filename) {
  t_object *l = nullptr;
  if (!s_filename_to_objectlist || hashtab_lookup(s_filename_to_objectlist, filename, &l) != 0)
    return nullptr;
  return reinterpret_cast<t_linklist *>(l);
}

t_objectentry *entry_of(t_symbol *objectname) {
  t_object *e = nullptr;
  if (!s_objectname_to_objectentry || hashtab_lookup(s_objectname_to_objectentry, objectname, &e) != 0)
    return nullptr;
  return reinterpret_cast<t_objectentry *>(e);
}

// The base name of a file (the text without a plug-in or patcher suffix) and its list, or null.
t_linklist *nametab_oblist(const char *filename, t_symbol **base) {
  char copy[YOL_PATH_CHARS];
  strncpy_zero(copy, filename ? filename : "", sizeof copy);
  fileformat_stripsuffix(copy, kBaseTypes, 5);
  *base = gensym(copy);
  return list_of(*base);
}

t_objectentry *entry_at(t_linklist *l, t_atom_long i) {
  return l ? static_cast<t_objectentry *>(linklist_getindex(l, i)) : nullptr;
}

void nametab_makealias(const t_objectentry *e) {
  if (!e->objectname || class_getifloaded_casefree(gensym("box"), e->objectname)) return;
  alias(e->objectname->s_name);
}

// The installer hands over the file of the class as it was loaded (with its suffix); the table
// records files by their base names.
void makealiases_hook(t_symbol *filename) {
  t_symbol *base = nullptr;
  nametab_oblist(filename->s_name, &base);
  nametab_makealiases(base);
}

}  // namespace

YOL_BEGIN_C

t_atom_long nametab_add(t_symbol *objectname, t_symbol *filename, t_symbol *helpname) {
  if (!objectname || !filename) return -1;
  if (!nametab_init()) return -1;
  auto *e = static_cast<t_objectentry *>(sysmem_newptr(sizeof(t_objectentry)));
  if (!e) return -1;
  e->objectname = objectname;
  e->filename = filename;
  e->helpname = helpname && helpname != gensym("") ? helpname : filename;
  t_linklist *l = list_of(filename);
  if (!l) {
    l = linklist_new();
    if (!l) {
      sysmem_freeptr(e);
      return -1;
    }
    linklist_flags(l, CONTAINER_FLAG_MEMORY);
    hashtab_store(s_filename_to_objectlist, filename, reinterpret_cast<t_object *>(l));
  }
  hashtab_store(s_objectname_to_objectentry, objectname, reinterpret_cast<t_object *>(e));
  linklist_append(l, e);
  return 0;
}

t_atom_long nametab_filename(char *buf, t_symbol *objectname) {
  if (!buf || !objectname) return 0;
  const t_objectentry *e = entry_of(objectname);
  strncpy_zero(buf, e ? e->filename->s_name : objectname->s_name, YOL_PATH_CHARS);
  return e ? 1 : 0;
}

t_atom_long nametab_helpname(char *buf, t_symbol *objectname) {
  if (!buf || !objectname) return 0;
  const t_objectentry *e = entry_of(objectname);
  strncpy_zero(buf, e ? e->helpname->s_name : "", YOL_PATH_CHARS);
  return e ? 1 : 0;
}

t_atom_long nametab_objectname(const char *filename, t_symbol **objectname_out) {
  return nametab_objectname_index(filename, 0, objectname_out);
}

t_atom_long nametab_objectcount(const char *filename) {
  t_symbol *base = nullptr;
  t_linklist *l = nametab_oblist(filename, &base);
  return (l ? linklist_getsize(l) : 0) + 1;
}

t_atom_long nametab_objectname_index(const char *filename, t_atom_long index, t_symbol **objectname_out) {
  t_symbol *base = nullptr;
  t_linklist *l = nametab_oblist(filename, &base);
  const t_atom_long n = l ? linklist_getsize(l) : 0;
  t_symbol *result = base;
  t_atom_long answer = 0;
  if (index >= 0 && index < n) {
    result = entry_at(l, index)->objectname;
    answer = 1;
  } else if (index == n && n > 0) {
    answer = 1;
  }
  if (objectname_out) *objectname_out = result;
  return answer;
}

t_atom_long nametab_makealiases(t_symbol *filename) {
  if (t_linklist *l = filename ? list_of(filename) : nullptr)
    linklist_funall(
        l,
        [](void *e, void *) -> t_ptr_int {
          nametab_makealias(static_cast<const t_objectentry *>(e));
          return 0;
        },
        nullptr);
  return 0;
}

void *yol_objectfile(t_yolobject *, t_symbol *objectname, t_symbol *filename, t_symbol *helpname) {
  nametab_add(objectname, filename, helpname);
  return nullptr;
}

YOL_END_C
