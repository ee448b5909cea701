// Object prototypes: the catalogue of the "object-prototypes" folder, one record list per class
// folder, built at start-up and rescanned class by class; the prototypes read as dictionaries or as
// message buffers; "#XXX", which swallows every message.
#include <cstring>

#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_filetype.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_prototype.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"

// Finds every prototype through one table that maps a class name to a record holding that class's
// folder and its list of files. prototype_init5 must run first: it registers the record class,
// looks for the folder and fills the table, and without a folder the table stays null and lookups
// report nothing found. Queries go from class name to class record to file record, and a file's
// contents are read from disk only when a dictionary or buffer is asked for. prototype_updatelist
// rebuilds one class's list, which frees its old file records. The menu functions at the end offer
// the prototypes of the first selected box's class.
YOL_BEGIN_C
// The patcher model and the menus, which the program links in.
t_yol_err dictionary_read(const char *filename, t_int16 path, t_dictionary **d) __attribute__((weak));
// A weak function that is not linked has a null address, so callers test each one before using it.
t_object *jpatcher_get_firstview(t_object *p) __attribute__((weak));
t_object *jpatcher_get_firstobject(t_object *p) __attribute__((weak));
t_object *jbox_get_nextobject(t_object *box) __attribute__((weak));
t_symbol *jbox_get_yolclass(t_object *box) __attribute__((weak));
typedef t_atom_long (*t_prototype_enumfn)(t_atom_long index, void *data, char *label, t_ptr_int *value);
void jmenu_enumerate_data(struct _jmenu *menu, struct _jcommand *command, t_atom_long unused,
                          t_prototype_enumfn callback, void *data, t_hashtab *files) __attribute__((weak));
void jmenu_clearenums(struct _jmenu *menu, struct _jcommand *command) __attribute__((weak));
YOL_END_C

namespace {

// The prototypes of one class.
struct t_protoclassrec {
  t_linklist *list;  // t_protorec objects, in the order their files were found (the list frees them)
  short path;        // the class folder
};

const t_fourcc s_prototype_typelist[] = {YOL_FOURCC('J', 'S', 'O', 'N'), YOL_FOURCC('y', 'o', 'l', 'b'),
                                         YOL_FOURCC('T', 'E', 'X', 'T')};
// Must equal the number of entries in s_prototype_typelist, since fileformat_stripsuffix gets the
// array as a bare pointer.
const short s_prototype_numtypes = 3;
const t_fourcc kFolder = YOL_FOURCC('f', 'o', 'l', 'd');
const t_fourcc kBinary = YOL_FOURCC('y', 'o', 'l', 'b');

t_hashtab *s_prototype_table = nullptr;  // class name → t_protoclassrec; only with a prototypes folder
// 0 stands for no prototypes folder, and prototype_getpath then creates nothing.
short s_prototype_path = 0;
t_uint8 s_prototype_inited = 0;
t_class *s_protorec_class = nullptr;
t_object *s_prototype_xxx = nullptr;

// Looks for the text anywhere in the file name. The answer decides which of two files with one
// name is kept, and whether prototype_getdictionary will read the file.
bool current_kind(t_symbol *filename) { return std::strstr(filename->s_name, ".yolproto") != nullptr; }

// Keeps the full file name for reading and a name without its suffix for lookups, so two files
// that differ only in a listed type's suffix get the same name and meet in prototype_addrec.
t_protorec *protorec_new(const char *filename, short path, t_fourcc type) {
  auto *x = static_cast<t_protorec *>(object_alloc(s_protorec_class));
  if (!x) return nullptr;
  x->filename = gensym(filename);
  char name[YOL_FILENAME_CHARS];
  strncpy_zero(name, filename, sizeof name);
  fileformat_stripsuffix(name, s_prototype_typelist, s_prototype_numtypes);
  x->name = gensym(name);
  x->path = path;
  x->type = type;
  return x;
}

void protorec_initclass() {
  t_class *c =
      class_new("protorec", yol_method(protorec_new), nullptr, sizeof(t_protorec), nullptr, A_CANT, 0);
  // The class pointer is set only once registration succeeds; prototype_init5 tests it before
  // scanning, because protorec_new allocates from it.
  if (c && class_register(CLASS_NOBOX, c) == YOL_ERR_NONE) s_protorec_class = c;
}

void *protoxxx_new(void) { return nullptr; }
void protoxxx_anything(t_object *, t_symbol *, t_atom_long, t_atom *) {}

void protoxxx_initclass() {
  t_class *c = class_new("protoxxx", yol_method(protoxxx_new), nullptr, sizeof(t_object), nullptr, 0);
  if (!c) return;
  class_addmethod(c, yol_method(protoxxx_anything), "anything", A_GIMME, 0);
  s_prototype_xxx = static_cast<t_object *>(object_alloc(c));
  // Binding the object to the symbol makes it the receiver of whatever is sent to "#XXX", and its
  // "anything" method ignores the message.
  gensym("#XXX")->s_thing = s_prototype_xxx;
}

// Returns null for a null name, an unknown class or a missing table, so callers need only this one
// test. The table is typed for objects, hence the cast back to the plain structure.
t_protoclassrec *record(t_symbol *classname) {
  t_object *o = nullptr;
  if (!s_prototype_table || !classname || hashtab_lookup(s_prototype_table, classname, &o) != YOL_ERR_NONE)
    return nullptr;
  return reinterpret_cast<t_protoclassrec *>(o);
}

// Adds an empty record to the table, which must already exist. If the list or the store fails,
// both allocations are released and the table gains no entry.
t_protoclassrec *protoclassrec_new(t_symbol *classname, short path) {
  auto *r = static_cast<t_protoclassrec *>(sysmem_newptrclear(sizeof(t_protoclassrec)));
  if (!r) return nullptr;
  r->list = linklist_new();
  r->path = path;
  if (!r->list ||
      hashtab_store(s_prototype_table, classname, reinterpret_cast<t_object *>(r)) != YOL_ERR_NONE) {
    if (r->list) object_free(r->list);
    sysmem_freeptr(r);
    return nullptr;
  }
  return r;
}

t_atom_long patcher_findprotorecname(void *rec, void *name) {
  // Comparing pointers is enough because gensym gives one symbol for each distinct text.
  return static_cast<t_protorec *>(rec)->name == static_cast<t_symbol *>(name) ? 1 : 0;
}

t_protorec *find(t_protoclassrec *r, t_symbol *name) {
  void *found = nullptr;
  if (!r || !name) return nullptr;
  linklist_findfirst(r->list, &found, patcher_findprotorecname, name);
  return static_cast<t_protorec *>(found);
}

// A current-kind file wins over an older-kind file of the same name; otherwise the first found
// stays.
void prototype_addrec(t_linklist *list, t_protorec *rec) {
  // Takes over rec: it is either appended to the list or freed here, so the caller must not use it
  // afterwards.
  void *found = nullptr;
  linklist_findfirst(list, &found, patcher_findprotorecname, rec->name);
  if (!found) {
    linklist_append(list, rec);
    return;
  }
  auto *existing = static_cast<t_protorec *>(found);
  if (current_kind(rec->filename) && !current_kind(existing->filename)) {
    // The existing record keeps its place in the list and only changes file. Its path needs no
    // update, as one scan fills the list from a single folder.
    existing->filename = rec->filename;
    existing->type = rec->type;
  }
  object_free(rec);
}

// Fills a class's list from its folder, emptying it first on a rescan so that deleted files drop
// out. Clearing frees the old t_protorec objects, so no pointer to one may be held across this
// call. If the folder cannot be opened, the list stays empty.
void prototype_findfiles(t_symbol *classname, short path) {
  t_protoclassrec *r = record(classname);
  if (r)
    linklist_clear(r->list);
  else
    r = protoclassrec_new(classname, path);
  if (!r) return;
  t_folderstate *state = path_openfolder(path);
  if (!state) return;
  char name[MAX_FILENAME_CHARS];
  t_int32 type = 0;
  // Files without a registered suffix are typed by their contents.
  while (path_foldernextfile(state, &type, name, 2)) {
    bool listed = false;
    for (t_fourcc t : s_prototype_typelist) listed = listed || static_cast<t_fourcc>(type) == t;
    if (!listed) continue;
    if (t_protorec *rec = protorec_new(name, path, static_cast<t_fourcc>(type)))
      prototype_addrec(r->list, rec);
  }
  path_closefolder(state);
}

void prototype_gather() {
  t_folderstate *state = path_openfolder(s_prototype_path);
  if (!state) return;
  char name[MAX_FILENAME_CHARS];
  t_int32 type = 0;
  while (path_foldernextfile(state, &type, name, 0)) {
    // Only direct subfolders count as classes, and the folder's name is the class name; loose
    // files at this level are skipped.
    if (static_cast<t_fourcc>(type) != kFolder) continue;
    short sub = 0;
    if (path_getpath(s_prototype_path, name, &sub) == 0) prototype_findfiles(gensym(name), sub);
  }
  path_closefolder(state);
}

// The first class record (table order) with a prototype of that name.
t_protorec *find_anywhere(t_symbol *name) {
  t_atom_long n = 0;
  t_symbol **keys = nullptr;
  if (!s_prototype_table) return nullptr;
  hashtab_getkeys(s_prototype_table, &n, &keys);
  t_protorec *found = nullptr;
  for (t_atom_long i = 0; i < n && !found; ++i) found = find(record(keys[i]), name);
  if (keys) sysmem_freeptr(keys);
  return found;
}

// Menu callback: data is the class record that prototype_enumerate passes, and index is a position
// in its list. Returns 0 when there is no record at that index. The label buffer must hold 512
// bytes.
t_atom_long list_item(t_atom_long index, void *data, char *label, t_ptr_int *) {
  auto *rec = static_cast<t_protorec *>(linklist_getindex(static_cast<t_protoclassrec *>(data)->list, index));
  if (!rec) return 0;
  strncpy_zero(label, rec->name->s_name, 512);
  return 1;
}

}  // namespace

YOL_BEGIN_C

void prototype_init5(void) {
  if (s_prototype_inited) return;
  short folder = 0;
  s_prototype_path = path_sysnameinpath("object-prototypes", &folder) == 0 ? folder : 0;
  protorec_initclass();
  protoxxx_initclass();
  // Set before the folder is tested, so a missing folder is not searched for again on a later
  // call. The "#XXX" receiver is already set up by then and does not depend on the folder.
  s_prototype_inited = 1;
  if (!s_prototype_path || !s_protorec_class) return;
  s_prototype_table = hashtab_new(0);
  if (!s_prototype_table) return;
  // The values are plain memory blocks, not objects, so the table must not treat them as objects.
  hashtab_flags(s_prototype_table, CONTAINER_FLAG_DATA);
  prototype_gather();
  // Prototype files are never found as patchers or abstractions by name.
  path_remove(&g_path_pathlist_search, s_prototype_path, 1);
}

t_atom_long prototype_count(t_symbol *classname) {
  t_protoclassrec *r = record(classname);
  return r ? linklist_getsize(r->list) : 0;
}

t_atom_long prototype_contains(t_symbol *classname, t_symbol *name) {
  return find(record(classname), name) ? 1 : 0;
}

// Gives the prototype names as symbols. With a nonzero *count and a non-null *atoms, the caller's
// array is filled; otherwise an array is allocated, which the caller must free. With three
// prototypes, a *count of 2 fails, while 8 succeeds and becomes 3. An empty list returns -1,
// though *path has been set by then.
t_yol_err prototype_getlist(t_symbol *classname, short *path, t_atom_long *count, t_atom **atoms) {
  t_protoclassrec *r = record(classname);
  if (!r) return -1;
  if (path) *path = r->path;
  const t_atom_long n = linklist_getsize(r->list);
  if (n <= 0 || !count || !atoms) return -1;
  if (*count && *atoms) {
    if (*count < n) return -1;
  } else {
    *atoms = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<t_ptr_size>(n)));
    if (!*atoms) return -1;
  }
  for (t_atom_long i = 0; i < n; ++i)
    atom_setsym(*atoms + i, static_cast<t_protorec *>(linklist_getindex(r->list, i))->name);
  *count = n;
  return 0;
}

// A null class name searches all classes. Files of the older kind are refused here and can be read
// only through prototype_getbinbuf.
t_yol_err prototype_getdictionary(t_symbol *classname, t_symbol *name, t_dictionary **d) {
  if (d) *d = nullptr;
  if (!d || !name) return -1;
  t_protorec *rec = classname ? find(record(classname), name) : find_anywhere(name);
  if (!rec || !current_kind(rec->filename) || !dictionary_read) return -1;
  return dictionary_read(rec->filename->s_name, rec->path, d);
}

// Needs a class name, unlike prototype_getdictionary. Once the buffer exists it is handed over
// even if the read returns an error, so the caller must free it in both cases.
t_yol_err prototype_getbinbuf(t_symbol *classname, t_symbol *name, t_binbuf **b) {
  t_protorec *rec = find(record(classname), name);
  if (!rec || !b) return -1;
  auto *buf = static_cast<t_binbuf *>(binbuf_new());
  if (!buf) return -1;
  const t_atom_long r = binbuf_read(buf, rec->filename->s_name, rec->path, rec->type == kBinary ? 1 : 0);
  *b = buf;
  return static_cast<t_yol_err>(r);
}

// Returns 0 when there is no folder. With create set, an unknown class gets a new folder and an
// empty record, so later lookups find it.
short prototype_getpath(t_symbol *classname, t_atom_long create) {
  if (t_protoclassrec *r = record(classname)) return r->path;
  if (!create || !s_prototype_table || !s_prototype_path || !classname) return 0;
  short made = 0;
  if (path_createfolder(s_prototype_path, classname->s_name, &made) != 0) return 0;
  t_protoclassrec *r = protoclassrec_new(classname, made);
  return r ? r->path : 0;
}

void prototype_updatelist(t_symbol *classname) {
  if (short path = prototype_getpath(classname, 1)) prototype_findfiles(classname, path);
}

// With a null name only the class folder is returned and filename is left untouched. Otherwise
// filename, if given, needs room for YOL_FILENAME_CHARS bytes.
t_yol_err prototype_pathlookup(t_symbol *classname, t_symbol *name, char *filename, short *path) {
  t_protoclassrec *r = record(classname);
  if (!r) return -1;
  if (!name) {
    if (path) *path = r->path;
    return 0;
  }
  t_protorec *rec = find(r, name);
  if (!rec) return -1;
  if (filename) strncpy_zero(filename, rec->filename->s_name, YOL_FILENAME_CHARS);
  if (path) *path = rec->path;
  return 0;
}

t_yol_err prototype_enumerate(t_symbol *classname, struct _jmenu *menu, struct _jcommand *command) {
  t_protoclassrec *r = record(classname);
  if (!r) return -1;
  if (jmenu_enumerate_data) jmenu_enumerate_data(menu, command, 0, list_item, r, nullptr);
  return 0;
}

// "First" follows the patcher's own box order, not the order of selection: with boxes A, B, C and
// a selection listed as C, B, the result is B.
t_object *patcher_firstselected(t_object *patcher) {
  if (!patcher || !jpatcher_get_firstview || !jpatcher_get_firstobject || !jbox_get_nextobject)
    return nullptr;
  t_object *view = jpatcher_get_firstview(patcher);
  t_atom_long n = 0;
  t_atom *selected = nullptr;
  if (!view || object_attr_getvalueof(view, gensym("selectedboxes"), &n, &selected) != YOL_ERR_NONE) {
    if (selected) sysmem_freeptr(selected);
    return nullptr;
  }
  t_object *found = nullptr;
  for (t_object *box = jpatcher_get_firstobject(patcher); box && !found; box = jbox_get_nextobject(box))
    for (t_atom_long i = 0; i < n && !found; ++i)
      if (atom_gettype(selected + i) == A_OBJ && atom_getobj(selected + i) == box) found = box;
  if (selected) sysmem_freeptr(selected);
  return found;
}

t_yol_err patcher_listprototypes(t_object *patcher, struct _jmenu *menu, struct _jcommand *command) {
  t_object *box = patcher_firstselected(patcher);
  t_symbol *classname = box && jbox_get_yolclass ? jbox_get_yolclass(box) : nullptr;
  if (!classname) {
    if (jmenu_clearenums) jmenu_clearenums(menu, command);
    return 0;
  }
  if (t_object *cmd = reinterpret_cast<t_object *>(command)) {
    // The class name is stored on the command itself. The attribute is added the first time and
    // only changed after that.
    if (object_attr_get(cmd, gensym("classname"))) {
      object_attr_setsym(cmd, gensym("classname"), classname);
    } else {
      t_atom a;
      atom_setsym(&a, classname);
      object_addattr_atoms(cmd, "classname", gensym("symbol"), 0, 1, &a);
    }
  }
  prototype_enumerate(classname, menu, command);
  return 0;
}

void prototype_init(void) {}
void prototype_setmenu(void) {}
void patcher_protomenu(void) {}
void prototype_menuitem(void) {}
void prototype_apply(void) {}
t_atom_long prototype_menulookup(void) { return 0; }
t_atom_long patcher_prototype(void) {
  bug("patcher_prototype: need to do");
  return 0;
}

YOL_END_C
