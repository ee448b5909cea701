// The fast file-name cache of the search list: every item of every search folder by lower-case
// name without its type's suffix (the base name) and by lower-case full name. Look-ups re-read
// only the candidates' facts, and drop entries whose file has gone.
#include <cctype>
#include <cstring>
#include <vector>

#include "files/locate_internal.h"
#include "files/path_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

namespace {

constexpr t_atom_long kSlots = 101;
// Longest part of a name that takes part in a key; key buffers hold kMaxKey + 1 bytes for the
// terminator. Two names that agree in their first 511 characters, ignoring case, get the same
// full-name key, while the entry still keeps its name uncut.
constexpr size_t kMaxKey = 511;

struct t_filename_entry;

// One file in one search folder. Tables and lists hand entries back as t_object pointers that are
// cast to this type, so ob must stay the first member. Names are interned symbols and owner is
// only a back pointer, so the class needs no free method.
struct t_file_entry {
  t_object ob;
  t_fourcc type;            // as last read
  t_symbol *name;           // as in its folder
  t_symbol *lname;          // lower-cased
  short path;               // the folder
  short stale;              // found missing
  t_int32 flags;            // bit 0: a file of the same lower-case name was added after this one
  t_filename_entry *owner;  // the base-name entry whose list holds this one
};

// All files that share one base name, whatever their folder or suffix. The order of files matters:
// equally ranked candidates and repeated full names are both settled in favour of the entry added
// first.
struct t_filename_entry {
  t_object ob;
  t_symbol *base;
  t_linklist *files;  // owned file entries, in the order they were added
};

// Set on the entry that fullnames answers with, not on the later files of that name. Only that
// entry therefore causes the warning in pathcache_fast_locatefile.
constexpr t_int32 kDuplicate = 1;

t_class *s_cache_class = nullptr;
t_class *s_filename_class = nullptr;
t_class *s_file_class = nullptr;

}  // namespace

// Ownership runs one way: basenames owns the base-name entries, each of these owns its file
// entries through its list, and fullnames merely points at some of those file entries. A file
// entry must leave fullnames, or be replaced there, before it is freed.
struct _pathcache_fast {
  t_object ob;
  t_hashtab *basenames;  // base key -> t_filename_entry (owned)
  t_hashtab *fullnames;  // lower-case full name -> the t_file_entry first added under it
};

namespace {

void filename_free(t_filename_entry *x) {
  if (x->files) object_free(x->files);
  x->files = nullptr;
}

// Also runs on a half-built cache, when pathcache_fast_new could not make one of the tables, so
// either pointer may be null here.
void cache_free(t_pathcache_fast *x) {
  pathcache_fast_clear(x);
  if (x->fullnames) object_free(x->fullnames);
  if (x->basenames) object_free(x->basenames);
  x->fullnames = x->basenames = nullptr;
}

// s_cache_class doubles as the "all done" mark: it is assigned last, and only when all three
// classes exist. After a failure it is still null, so pathcache_fast_new answers null and a later
// call tries again.
void make_classes() {
  if (s_cache_class) return;
  t_class *c = class_new("pathcache_fast", nullptr, yol_method(cache_free),
                         (t_atom_long)sizeof(t_pathcache_fast), nullptr, 0);
  t_class *n = class_new("filename_entry", nullptr, yol_method(filename_free),
                         (t_atom_long)sizeof(t_filename_entry), nullptr, 0);
  t_class *f = class_new("file_entry", nullptr, nullptr, (t_atom_long)sizeof(t_file_entry), nullptr, 0);
  if (!c || !n || !f) return;
  class_register(CLASS_NOBOX, c);
  class_register(CLASS_NOBOX, n);
  class_register(CLASS_NOBOX, f);
  s_filename_class = n;
  s_file_class = f;
  s_cache_class = c;
}

// The name cut to 511 characters and lower-cased.
void lower_key(const char *name, char *out) {
  // The length is taken before anything is written and each character is read before its place is
  // overwritten, so name and out may be the same buffer, as pathcache_fast_addfile does with base.
  // out needs room for 512 bytes.
  size_t n = strnlen(name, kMaxKey);
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  out[n] = 0;
}

bool in_types(t_fourcc type, const t_fourcc *typelist, short numtypes) {
  for (short i = 0; i < numtypes; ++i)
    if (typelist[i] == type) return true;
  return false;
}

// Position in the caller's list, where a lower number is preferred; a type that is not listed gets
// numtypes, which is worse than every listed one.
short type_rank(t_fourcc type, const t_fourcc *typelist, short numtypes) {
  for (short i = 0; i < numtypes; ++i)
    if (typelist[i] == type) return i;
  return numtypes;
}

bool contains(const std::vector<t_file_entry *> &v, const t_file_entry *e) {
  for (const t_file_entry *x : v)
    if (x == e) return true;
  return false;
}

// After `removed` left fn's list: each of their full names is answered by the first remaining
// entry of that name in the list (when the removed one answered for it), and the duplicate flag of
// the entry answering stays only while a later file of its name remains.
void settle_fullnames(t_pathcache_fast *x, t_filename_entry *fn, const std::vector<t_file_entry *> &removed) {
  for (t_file_entry *gone : removed) {
    t_symbol *key = gone->lname;
    t_object *held = nullptr;
    // No key means an earlier round of this loop already dropped it, which happens when several
    // removed entries share a full name.
    if (hashtab_lookup(x->fullnames, key, &held) != 0) continue;
    t_file_entry *holder = reinterpret_cast<t_file_entry *>(held);
    if (contains(removed, holder)) {
      holder = nullptr;
      if (fn) {
        for (t_llelem *e = fn->files->head; e; e = e->next) {
          auto *fe = static_cast<t_file_entry *>(e->thing);
          // Symbols are interned, so equal names have equal pointers and no string comparison is
          // needed.
          if (fe->lname == key) {
            holder = fe;
            break;
          }
        }
      }
      if (holder)
        hashtab_store(x->fullnames, key, &holder->ob);
      else
        hashtab_chuckkey(x->fullnames, key);
    }
    // The list of fn can only show what follows an entry that is in it. A holder belonging to
    // another base name keeps its flag as it is.
    if (holder && fn && holder->owner == fn) {
      bool later = false, after = false;
      for (t_llelem *e = fn->files->head; e; e = e->next) {
        auto *fe = static_cast<t_file_entry *>(e->thing);
        if (fe == holder)
          after = true;
        else if (after && fe->lname == key)
          later = true;
      }
      if (later)
        holder->flags |= kDuplicate;
      else
        holder->flags &= ~kDuplicate;
    }
  }
}

// Takes the entries out of fn's list, settles the full-name table, frees them, and deletes fn
// from the base-name table when its list is empty.
void remove_entries(t_pathcache_fast *x, t_filename_entry *fn, const std::vector<t_file_entry *> &doomed) {
  if (doomed.empty()) return;
  // Chucking detaches an entry without freeing it; settle_fullnames still needs the entries, and
  // they are freed just after it.
  for (t_file_entry *fe : doomed) linklist_chuckobject(fn->files, fe);
  bool empty = linklist_getsize(fn->files) == 0;
  settle_fullnames(x, empty ? nullptr : fn, doomed);
  for (t_file_entry *fe : doomed) object_free(fe);
  // Last, because this frees fn itself. A caller must not use fn after remove_entries unless it
  // knows that an entry remained in the list.
  if (empty) hashtab_delete(x->basenames, fn->base);
}

struct RemoveArg {
  t_pathcache_fast *cache;
  short path;
};

t_ptr_int remove_folder_step(void *item, void *arg) {
  auto *fn = static_cast<t_filename_entry *>(item);
  auto *a = static_cast<RemoveArg *>(arg);
  // Matches are gathered first and removed afterwards, because removal changes the list being
  // walked.
  std::vector<t_file_entry *> doomed;
  for (t_llelem *e = fn->files->head; e; e = e->next) {
    auto *fe = static_cast<t_file_entry *>(e->thing);
    if (fe->path == a->path) doomed.push_back(fe);
  }
  remove_entries(a->cache, fn, doomed);
  return 0;
}

// The three hooks act on the global cache and do nothing while it is null, as it is before
// path_buildcache and after path_freecache.
void hook_addfolder(short path) {
  if (s_pathcache_fast) pathcache_fast_addfolder(s_pathcache_fast, path);
}
void hook_removefolder(short path) {
  if (s_pathcache_fast) pathcache_fast_removefolder(s_pathcache_fast, path);
}
void hook_clear() {
  if (s_pathcache_fast) pathcache_fast_clear(s_pathcache_fast);
}

}  // namespace

YOL_BEGIN_C

t_pathcache_fast *s_pathcache_fast = nullptr;
// Read by path_buildcache when it starts: with 0 it returns at once, and a cache built earlier
// stays in place.
t_uint8 g_yol_enablepathcache = 1;

t_pathcache_fast *pathcache_fast_new(void) {
  make_classes();
  if (!s_cache_class) return nullptr;
  auto *x = static_cast<t_pathcache_fast *>(object_alloc(s_cache_class));
  if (!x) return nullptr;
  x->basenames = hashtab_new(kSlots);
  x->fullnames = hashtab_new(kSlots);
  if (!x->basenames || !x->fullnames) {
    // The free method copes with a missing table, so whichever one was made is released here too.
    object_free(x);
    return nullptr;
  }
  hashtab_flags(x->basenames, CONTAINER_FLAG_SILENT);
  // The reference flag keeps this table from freeing its entries, which belong to the lists under
  // basenames.
  hashtab_flags(x->fullnames, CONTAINER_FLAG_REF | CONTAINER_FLAG_SILENT);
  hashtab_readonly(x->basenames, 1);
  hashtab_readonly(x->fullnames, 1);
  return x;
}

// Enters one file under both keys. Answers 0 when it was added or passed over (an empty name, or
// one starting with a dot), -2 for a null cache or name, and -4 when memory runs out. It does not
// test whether the same file is already there.
t_yol_err pathcache_fast_addfile(t_pathcache_fast *x, const char *name, short path, t_fourcc type) {
  if (!x || !name) return -2;
  if (name[0] == '.' || !name[0]) return 0;
  char lname[kMaxKey + 1], base[kMaxKey + 1];
  lower_key(name, lname);
  std::memcpy(base, name, strnlen(name, kMaxKey));
  base[strnlen(name, kMaxKey)] = 0;
  // Only the suffix belonging to this file's own type is taken off, so the type passed in decides
  // the base key the file is found under.
  fileformat_stripsuffix(base, &type, 1);
  lower_key(base, base);
  t_symbol *basekey = gensym(base);
  auto *fe = static_cast<t_file_entry *>(object_alloc(s_file_class));
  if (!fe) {
    error("pathcache: out of memory adding %s", name);
    return -4;
  }
  fe->type = type;
  fe->name = gensym(name);
  fe->lname = gensym(lname);
  fe->path = path;
  t_object *found = nullptr;
  t_filename_entry *fn = nullptr;
  if (hashtab_lookup(x->basenames, basekey, &found) == 0) {
    fn = reinterpret_cast<t_filename_entry *>(found);
  } else {
    fn = static_cast<t_filename_entry *>(object_alloc(s_filename_class));
    if (fn) {
      fn->base = basekey;
      fn->files = linklist_new();
      if (fn->files) linklist_readonly(fn->files, 1);
    }
    // fe is in no list yet, so it has to be freed separately from fn. An fn that got no list can
    // be freed as well, since filename_free tests for that.
    if (!fn || !fn->files || hashtab_store(x->basenames, basekey, &fn->ob) != 0) {
      if (fn) object_free(fn);
      object_free(fe);
      error("pathcache: out of memory adding %s", name);
      return -4;
    }
  }
  fe->owner = fn;
  t_object *first = nullptr;
  // The first file added under a full name keeps answering for it; a later one only marks the
  // first as having a duplicate.
  if (hashtab_lookup(x->fullnames, fe->lname, &first) == 0)
    reinterpret_cast<t_file_entry *>(first)->flags |= kDuplicate;
  else
    hashtab_store(x->fullnames, fe->lname, &fe->ob);
  linklist_append(fn->files, fe);
  return 0;
}

// Answers -2 for a null cache, -1 when the folder cannot be opened, or the error that stopped the
// adding; files entered before that error stay. Adding a folder twice enters its files twice, so
// remove it first to refresh it.
t_yol_err pathcache_fast_addfolder(t_pathcache_fast *x, short path) {
  if (!x) return -2;
  t_folderstate *state = path_openfolder(path);
  if (!state) return -1;
  t_yol_err err = 0;
  t_int32 type = 0;
  char name[YOL_FILENAME_CHARS];
  // The type only decides which suffix the base name loses, and look-ups read each candidate's type
  // again: files whose suffix no type has are not read to type them.
  while (path_foldernextfile(state, &type, name, 4)) {
    err = pathcache_fast_addfile(x, name, path, static_cast<t_fourcc>(type));
    if (err) break;
  }
  path_closefolder(state);
  return err;
}

void pathcache_fast_removefolder(t_pathcache_fast *x, short path) {
  if (!x) return;
  RemoveArg arg = {x, path};
  hashtab_objfunall(x->basenames, remove_folder_step, &arg);
}

// name is both input and output: on success it holds the file's name in its stored case. Its
// buffer must have YOL_PATH_CHARS bytes even for short names, because strncpy pads to the full
// length. Answers 0, or -1 when nothing fits.
short pathcache_fast_locatefile(t_pathcache_fast *x, char *name, short *path_out, t_fourcc *type_out,
                                const t_fourcc *typelist, short numtypes) {
  if (!x || !name || !*name) return -1;
  // Without a usable type list the look-up goes by full name alone, and any type is accepted.
  if (!typelist || numtypes < 0) numtypes = 0;
  char full[kMaxKey + 1], base[kMaxKey + 1];
  lower_key(name, full);
  std::memcpy(base, full, std::strlen(full) + 1);
  if (numtypes) fileformat_stripsuffix(base, typelist, numtypes);
  t_file_entry *hit = nullptr;
  bool alias = false;
  // Nothing was stripped, so the caller gave no suffix of a wanted type and the base name decides.
  // If .wav belongs to a listed type, "Kick" searches the base key kick, while "Kick.WAV" searches
  // the full key kick.wav.
  if (numtypes && std::strcmp(base, full) == 0) {
    t_symbol *basekey = gensym(base);
    t_object *found = nullptr;
    if (hashtab_lookup(x->basenames, basekey, &found) != 0) return -1;
    auto *fn = reinterpret_cast<t_filename_entry *>(found);
    // Entries found missing are collected and removed after the loop, which is still walking their
    // list.
    std::vector<t_file_entry *> stale;
    // Starts one past the worst valid rank, so the first candidate of a listed type is always
    // taken.
    short best = numtypes;
    for (t_llelem *e = fn->files->head; e; e = e->next) {
      auto *fe = static_cast<t_file_entry *>(e->thing);
      t_fileinfo info;
      if (path_extendedfileinfo(fe->name->s_name, fe->path, &info, typelist, numtypes, 1) != 0) {
        fe->stale = 1;
        stale.push_back(fe);
        continue;
      }
      fe->type = static_cast<t_fourcc>(info.type);
      if (!in_types(fe->type, typelist, numtypes)) continue;
      // A file whose whole name is what was asked for beats any rank and ends the search.
      // Otherwise the type earliest in typelist wins, and the strict comparison keeps the first
      // added on a tie. With types A, B and files of type B then A, the second replaces the first.
      bool exact = fe->lname == basekey;
      short rank = type_rank(fe->type, typelist, numtypes);
      if (exact || rank < best) {
        hit = fe;
        best = rank;
        alias = (info.flags & PATH_FILEINFO_ALIAS) != 0;
        if (exact) break;
      }
    }
    // Done before the duplicate test below, so that a hit whose only later namesake has just been
    // dropped loses its flag and causes no warning.
    remove_entries(x, fn, stale);  // the hit is never among them
    if (!hit) return -1;
  } else {
    t_object *found = nullptr;
    if (hashtab_lookup(x->fullnames, gensym(full), &found) != 0) return -1;
    auto *fe = reinterpret_cast<t_file_entry *>(found);
    t_fileinfo info;
    if (path_extendedfileinfo(fe->name->s_name, fe->path, &info, nullptr, 0, 1) != 0) {
      // The file has gone: the cache forgets it, and the look-up does not fall back.
      fe->stale = 1;
      // This frees fe, and possibly its owner too, so neither may be touched afterwards.
      remove_entries(x, fe->owner, std::vector<t_file_entry *>{fe});
      return -1;
    }
    fe->type = static_cast<t_fourcc>(info.type);
    alias = (info.flags & PATH_FILEINFO_ALIAS) != 0;
    hit = fe;
  }
  if (hit->flags & kDuplicate) {
    char absolute[YOL_PATH_CHARS];
    if (path_topathname(hit->path, hit->name->s_name, absolute) != 0) absolute[0] = 0;
    post("Warning: you have multiple files in your search path with the name %s", hit->name->s_name);
    post("  using this file: %s", absolute);
  }
  std::strncpy(name, hit->name->s_name, YOL_PATH_CHARS - 1);
  name[YOL_PATH_CHARS - 1] = 0;
  // Written before an alias is resolved, so name and type may already have changed when a failed
  // resolution answers -1.
  if (type_out) *type_out = hit->type;
  // For an alias the folder comes from path_resolvefile, since the target may lie in a different
  // folder from the alias.
  if (alias) return path_resolvefile(name, hit->path, path_out) == 0 ? 0 : -1;
  if (path_out) *path_out = hit->path;
  return 0;
}

// Counts distinct lower-case full names, not files: Kick.wav in two folders counts once.
t_atom_long pathcache_fast_getsize(t_pathcache_fast *x) { return x ? hashtab_getsize(x->fullnames) : 0; }

void pathcache_fast_clear(t_pathcache_fast *x) {
  if (!x) return;
  // The references go first; clearing basenames frees the file entries they point to.
  if (x->fullnames) hashtab_clear(x->fullnames);  // references only
  if (x->basenames) hashtab_clear(x->basenames);
}

t_pathcache_fast *path_getcache(void) { return s_pathcache_fast; }

void path_freecache(void) {
  // The hooks are taken away before the cache is freed, so later changes to the search list no
  // longer reach it.
  path_setcachehooks(nullptr);
  if (s_pathcache_fast) object_free(s_pathcache_fast);
  s_pathcache_fast = nullptr;
}

// Reads the search list as it stands, so the list must be set up first; folders that join or leave
// later arrive through the hooks. The hooks are installed after the fill, and not at all when no
// cache could be made.
void path_buildcache(void) {
  if (!g_yol_enablepathcache) return;
  if (s_pathcache_fast) {
    cpost("error: s_pathcache_fast is already allocated!");
    path_freecache();
  }
  s_pathcache_fast = pathcache_fast_new();
  if (!s_pathcache_fast) return;
  // Folders are added in list order, which gives an earlier search folder precedence when names
  // are equal. The result is not tested: a folder that cannot be opened is passed over and the
  // rest are still added.
  for (t_pathlink *l = g_path_pathlist_search; l; l = l->pl_next)
    pathcache_fast_addfolder(s_pathcache_fast, l->pl_path);
  t_path_cachehooks hooks;
  hooks.addfolder = hook_addfolder;
  hooks.removefolder = hook_removefolder;
  hooks.clear = hook_clear;
  path_setcachehooks(&hooks);
}

// ---- The file database interface: present, doing nothing ----------------------------------------

t_atom_long pathcache_addfolder(void) { return 0; }
// Easily confused with pathcache_fast_addfile, which does the real work: this one takes no
// arguments and leaves the cache as it was, so its 0 does not mean that a file was added.
t_atom_long pathcache_addfile(void) { return 0; }
t_atom_long pathcache_update(void) { return 0; }
t_atom_long pathcache_reset(void) { return 0; }
t_atom_long pathcache_flushorphans(void) { return 0; }
t_atom_long pathcache_db_log(void) { return 0; }
t_atom_long pathcache_db_filter(void) { return 0; }
t_atom_long pathcache_addmetadata(void) { return 0; }
t_atom_long pathcache_addobjectmetadata(void) { return 0; }
t_atom_long pathcache_exportmetadata(void) { return 0; }
t_atom_long pathcache_importmetadata(void) { return 0; }
t_atom_long pathcache_object_create(void) { return 0; }
t_atom_long pathcache_object_typed(void) { return 0; }
t_atom_long pathcache_object_instantiation(void) { return 0; }
t_atom_long pathcache_object_addinternal(void) { return 0; }
t_atom_long pathcache_role_define(void) { return 0; }
t_atom_long pathcache_getfilepath(void) { return 0; }
t_atom_long pathcache_gettypekey(void) { return 0; }
t_atom_long pathcache_sql(void) { return 0; }
void pathcache_removefolder(void) {}
void pathcache_role_add(void) {}
void pathcache_getfiltered_kinds(void) {}
void pathcache_queuefn(void) {}
void pathcache_queuefn_qelem(void) {}

YOL_END_C
