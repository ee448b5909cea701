// File kinds: named roles of files ("patcher", "helpfile" ...), keyed by suffix and type pairs,
// with parent kinds whose files inside a folder of a given name belong to a child kind.

#include <cctype>
#include <cstdio>
#include <cstring>

#include "files/filetype_internal.h"
#include "files/sysfile_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Sorts files into named kinds by their suffix and type. filekind_define makes or updates a kind
// with its parent and folder name, and filekind_add ties a suffix and type pair to a kind.
// filekind_getobj works out the same pair for a file on disk, looks it up, then may narrow the
// result to a child kind by the name of the folder. The class and both tables are shared state
// that make_class builds on first use, so the entry points call it before they touch a table. A
// parent has to exist before a child's definition names it.
t_class *s_filekind_class = nullptr;
t_hashtab *s_filekind_symbolmap = nullptr;  // kind name -> kind
t_hashtab *s_filekind_typemap = nullptr;    // "suff_%s/type_%s" -> kind

// Suffix "txt" with type "TEXT" gives the symbol "suff_txt/type_TEXT". filekind_add and
// filekind_getobj both build their keys here, so the two sides cannot drift apart. Either part may
// be empty, which is still a distinct key.
t_symbol *pair_key(const char *suffix, const char *type) {
  char key[FILEFORMAT_SUFFIX_CHARS + 32];
  snprintf(key, sizeof key, "suff_%s/type_%s", suffix, type);
  return gensym(key);
}

// The children are kinds in their own right, so only the list that refers to them goes. The null
// tests matter because filekind_new frees a half-built kind when one of its lists could not be
// made.
void filekind_free(t_filekind *x) {
  if (x->children) linklist_chuck(x->children);
  if (x->pairs) object_free(x->pairs);  // frees the pair records
}

// The field holds a pointer to a kind while the attribute is declared as a symbol, so this getter
// answers the parent's name, or the empty symbol for a kind without a parent.
t_yol_err parent_get(t_filekind *x, t_object *, t_atom_long *argc, t_atom **argv) {
  char alloced = 0;
  if (atom_alloc(argc, argv, &alloced) != 0) return -4;
  atom_setsym(*argv, x->parent ? x->parent->name : ps_);
  return 0;
}

// The folder name is turned into a path number at every get, not stored. The answer is 0 when the
// kind has no folder name or the name does not resolve.
t_yol_err definedpath_get(t_filekind *x, t_object *, t_atom_long *argc, t_atom **argv) {
  char alloced = 0;
  if (atom_alloc(argc, argv, &alloced) != 0) return -4;
  short path = 0;
  if (x->foldername && x->foldername->s_name[0] && path_sysnameinpath(x->foldername->s_name, &path) != 0)
    path = 0;
  atom_setlong(*argv, path);
  return 0;
}

// Read-only attributes: every set is refused, so that nothing is ever stored through them.
t_yol_err readonly_set(t_filekind *, t_object *, t_atom_long, t_atom *) { return -1; }

void make_class() {
  if (s_filekind_class) return;
  t_class *c = class_new("filekind", yol_method(filekind_new), yol_method(filekind_free), sizeof(t_filekind),
                         nullptr, A_SYM, 0);
  // A failed class_new leaves the class and both tables null, so the next call tries again and
  // callers must still test for null.
  if (!c) return;
  class_obexoffset_set(c, -1);
  const t_atom_long readonly = ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER;
  t_symbol *sym = gensym("symbol");
  if (t_object *a = attr_offset_new("parent", sym, readonly, yol_method(parent_get), yol_method(readonly_set),
                                    offsetof(t_filekind, parent)))
    class_addattr(c, a);
  if (t_object *a = attr_offset_new("name", sym, 0, nullptr, nullptr, offsetof(t_filekind, name)))
    class_addattr(c, a);
  if (t_object *a = attr_offset_new("showextension", gensym("char"), 0, nullptr, nullptr,
                                    offsetof(t_filekind, showextension)))
    class_addattr(c, a);
  if (t_object *a = attr_offset_new("definedpath", gensym("long"), readonly, yol_method(definedpath_get),
                                    yol_method(readonly_set), offsetof(t_filekind, foldername)))
    class_addattr(c, a);
  if (t_object *a =
          attr_offset_new("definedfoldername", sym, 0, nullptr, nullptr, offsetof(t_filekind, foldername)))
    class_addattr(c, a);
  class_register(CLASS_NOBOX, c);
  s_filekind_class = c;
  s_filekind_symbolmap = hashtab_new(0);
  s_filekind_typemap = hashtab_new(0);
  // Kinds live for the whole run; the tables never free them.
  hashtab_flags(s_filekind_symbolmap, CONTAINER_FLAG_REF);
  hashtab_flags(s_filekind_typemap, CONTAINER_FLAG_REF);
}

// This is where a kind enters the name table. One made by filekind_new alone stays invisible to
// filekind_find.
t_filekind *find_or_make(t_symbol *name) {
  t_filekind *k = filekind_find(name);
  if (k) return k;
  k = reinterpret_cast<t_filekind *>(filekind_new(name));
  if (k) hashtab_store(s_filekind_symbolmap, name, &k->ob);
  return k;
}

t_filekind *as_kind(t_object *o) { return reinterpret_cast<t_filekind *>(o); }

}  // namespace

YOL_BEGIN_C

void filekind_init(void) { make_class(); }

t_object *filekind_new(t_symbol *name) {
  make_class();
  if (!s_filekind_class) return nullptr;
  t_filekind *x = static_cast<t_filekind *>(object_alloc(s_filekind_class));
  if (!x) return nullptr;
  x->name = name ? name : ps_;
  x->parent = nullptr;
  x->showextension = 0;
  x->foldername = ps_;
  x->children = linklist_new();
  x->pairs = linklist_new();
  // The destructor copes with either list missing, so one object_free undoes whatever was made.
  if (!x->children || !x->pairs) {
    object_free(x);
    return nullptr;
  }
  // The two lists differ in ownership: children are only referred to, while the pair records are
  // plain sysmem blocks that must go with their list.
  linklist_flags(x->children, CONTAINER_FLAG_REF);
  linklist_flags(x->pairs, CONTAINER_FLAG_MEMORY);
  return &x->ob;
}

t_filekind *filekind_find(t_symbol *name) {
  make_class();
  t_object *o = nullptr;
  if (!name || !s_filekind_symbolmap || hashtab_lookup(s_filekind_symbolmap, name, &o) != 0) return nullptr;
  return as_kind(o);
}

t_yol_err filekind_add(t_symbol *kind, t_symbol *suffix, t_symbol *type, t_symbol *) {
  if (!kind || !suffix || !type) return -2;
  make_class();
  if (!s_filekind_typemap) return -4;
  t_symbol *key = pair_key(suffix->s_name, type->s_name);
  t_object *held = nullptr;
  // The first registration of a pair wins. Adding it again, even for another kind, answers 0 and
  // changes nothing, and the test comes before find_or_make so that a duplicate creates no empty
  // kind.
  if (hashtab_lookup(s_filekind_typemap, key, &held) == 0) return 0;
  t_filekind *k = find_or_make(kind);
  if (!k) return -4;
  // The record is allocated before the table is touched, so running out of memory here leaves no
  // key without its pair.
  t_filekind_pair *p = static_cast<t_filekind_pair *>(sysmem_newptrclear(sizeof(t_filekind_pair)));
  if (!p) return -4;
  p->suffix = suffix;
  p->type = type;
  hashtab_store(s_filekind_typemap, key, &k->ob);
  linklist_append(k->pairs, p);
  return 0;
}

// The first atom is the kind's name and the rest are attribute arguments. Defining an existing
// kind again changes only what the arguments give and keeps its other settings.
void filekind_define(t_object *, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc <= 0 || !argv) return;
  t_symbol *name = atom_gettype(argv) == A_SYM ? atom_getsym(argv) : ps_;
  if (name == ps_ || !name->s_name[0]) return;
  make_class();
  t_dictionary *d = dictionary_new();
  if (!d) return;
  attr_args_dictionary(d, argc, argv);
  t_filekind *k = find_or_make(name);
  if (k) {
    t_symbol *parentname = nullptr;
    if (dictionary_getsym(d, gensym("parent"), &parentname) == 0 && parentname) {
      t_filekind *p = filekind_find(parentname);
      // A kind cannot be its own parent; unknown parents are ignored.
      if (p && p != k) {
        // The index test keeps a repeated definition from listing the child twice. When the parent
        // changes, the old parent's list must drop the child before the pointer is replaced, or
        // the child would be matched under both.
        if (linklist_objptr2index(p->children, k) < 0) linklist_append(p->children, k);
        if (k->parent && k->parent != p) linklist_chuckobject(k->parent->children, k);
        k->parent = p;
      }
    }
    t_atom a;
    if (dictionary_getatom(d, gensym("showextension"), &a) == 0)
      k->showextension = static_cast<char>(atom_getlong(&a) & 0xFF);
    t_symbol *folder = nullptr;
    if (dictionary_getsym(d, gensym("folder"), &folder) == 0 && folder) k->foldername = folder;
  }
  object_free(d);
}

void filekind_dump(void) {
  make_class();
  post("current kind mappings:");
  if (!s_filekind_typemap) return;
  hashtab_funall(
      s_filekind_typemap,
      [](void *item, void *) -> t_ptr_int {
        t_hashtab_entry *e = static_cast<t_hashtab_entry *>(item);
        post(" %s -> %s", e->key->s_name, as_kind(e->value)->name->s_name);
        return 0;
      },
      nullptr);
}

t_yol_err filekind_getobj(const char *name, short path, t_object **kind_out) {
  if (!name) return -2;
  make_class();
  if (!s_filekind_typemap) return -1;
  t_fourcc type = 0;
  char typetext[5] = "";
  bool typed = fileformat_filetype(name, path, &type, nullptr, 0, 1) != 0;
  if (typed) fileformat_typetostring(type, typetext);
  char suffix[FILEFORMAT_SUFFIX_CHARS] = "";
  if (typed) fileformat_typesuffix(name, suffix, &type, 1);
  // A file without a known type, or a type that yields no suffix, falls back to the suffix in the
  // name itself.
  if (!suffix[0]) fileformat_suffix(name, suffix);
  // Keys are compared exactly, so "TXT" on disk is found as "txt", and suffixes have to be
  // registered in lower case to match. The unsigned cast keeps bytes above 127 valid for tolower.
  for (char *c = suffix; *c; ++c) *c = static_cast<char>(tolower(static_cast<unsigned char>(*c)));
  t_object *o = nullptr;
  t_yol_err err = hashtab_lookup(s_filekind_typemap, pair_key(suffix, typetext), &o);
  if (err != 0) return err;
  t_filekind *k = as_kind(o);
  if (linklist_getsize(k->children) > 0) {
    char folder[YOL_PATH_CHARS];
    if (path_topathname(path, "", folder) == 0) {
      // "/a/b/help/" is trimmed to "/a/b/help" and compared as "help". A bare "/" becomes empty
      // and matches no child, since children without a folder name are passed over.
      size_t n = strlen(folder);
      while (n > 0 && folder[n - 1] == '/')
        folder[--n] = 0;  // the folder's own name, not a trailing separator
      const char *slash = strrchr(folder, '/');
      const char *last = slash ? slash + 1 : folder;
      // The first child whose folder name matches exactly wins, in list order. Only direct
      // children are tried, and with no match the parent kind stands.
      for (t_llelem *e = k->children->head; e; e = e->next) {
        t_filekind *child = static_cast<t_filekind *>(e->thing);
        if (child->foldername && child->foldername->s_name[0] &&
            strcmp(child->foldername->s_name, last) == 0) {
          k = child;
          break;
        }
      }
    }
  }
  if (kind_out) *kind_out = &k->ob;
  return 0;
}

t_yol_err filekind_getname(const char *name, short path, t_symbol **kindname_out) {
  t_object *o = nullptr;
  if (filekind_getobj(name, path, &o) == 0 && o) {
    if (kindname_out) *kindname_out = as_kind(o)->name;
    return 0;
  }
  // Even on failure the caller gets a usable name, "folder" or "file", and tells it from a real
  // kind by the -1. A null name gives "file".
  if (kindname_out) *kindname_out = gensym(name && path_namesfolder(path, name, 1) ? "folder" : "file");
  return -1;
}

// Answers one type code per registered pair, so a type registered under two suffixes appears
// twice. A kind without pairs gives 0 with a count of 0 and no array. The caller frees the array
// when allocated_out is set to 1.
t_yol_err filekind_getfiletypes(t_symbol *kindname, t_atom_long *count_out, t_fourcc **types_out,
                                char *allocated_out) {
  if (!count_out || !types_out) return -2;
  *count_out = 0;
  if (allocated_out) *allocated_out = 0;
  t_filekind *k = filekind_find(kindname);
  if (!k) return -1;
  t_atom_long n = linklist_getsize(k->pairs);
  if (n <= 0) return 0;
  t_fourcc *types = static_cast<t_fourcc *>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_fourcc)));
  if (!types) return -4;
  t_atom_long i = 0;
  for (t_llelem *e = k->pairs->head; e && i < n; e = e->next, ++i)
    fileformat_symtofiletype(static_cast<t_filekind_pair *>(e->thing)->type, &types[i]);
  *count_out = i;
  *types_out = types;
  if (allocated_out) *allocated_out = 1;
  return 0;
}

YOL_END_C
