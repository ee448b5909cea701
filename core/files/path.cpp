// Path ids: the path table, folder records and file references, and the well-known folders.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "files/path_internal.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Gives folders 16-bit ids and turns ids back into folders. Id -n stands for slot n of a table, 0
// stands for the default folder, and positive ids have no record here. A native path is normalised
// and identified by fsref_fromnative, wrapped in a path object and entered by pathobject_genpath;
// pathobject_frompath copies the record back out. Entries are not removed, so an id keeps its
// meaning for the life of the process. The application's folders are unknown until
// path_setappbundle has run.
constexpr t_uint32 kTypeFold = 0x666F6C64;  // 'fold'

// ---- The table ---------------------------------------------------------------------------------

struct DevIno {
  // An inode number is unique only within its device, so the key needs both.
  uint64_t dev, ino;
  bool operator==(const DevIno &o) const { return dev == o.dev && ino == o.ino; }
};
struct DevInoHash {
  size_t operator()(const DevIno &k) const { return std::hash<uint64_t>()(k.ino * 0x9E3779B97F4A7C15ull ^ k.dev); }
};

// Guards the table, its three counters and the index. Functions ending in _locked expect it to be
// held. It is not recursive, so nothing that locks it may be called while holding it.
std::mutex s_path_table_mutex;
// An array of pointers to separately allocated records: growing it moves the pointers but not the
// records. Slot 0 stays empty, since id 0 means the default folder.
t_pathobject **s_path_table = nullptr;
t_atom_long s_path_size = 0;
t_atom_long s_path_maxindex = 0;
t_atom_long s_path_firstfree = 1;  // no empty slot below this one
// Slot of each folder in the table by device and inode: the first slot holding it.
std::unordered_map<DevIno, t_atom_long, DevInoHash> *s_path_index = nullptr;

// Grows or makes the table; the lock is held.
t_yol_err allocate_locked(t_atom_long size) {
  // The table only grows, and a request it already meets succeeds. If memory runs out, the old
  // table is still in place.
  if (size <= s_path_size) return YOL_ERR_NONE;
  // The memory must come cleared, because enter takes a null pointer as a free slot.
  auto **table = static_cast<t_pathobject **>(sysmem_newptrclear(sizeof(t_pathobject *) * (t_ptr_size)size));
  if (!table) return YOL_ERR_GENERIC;
  if (s_path_table) {
    memcpy(table, s_path_table, sizeof(t_pathobject *) * (t_ptr_size)s_path_size);
    sysmem_freeptr(s_path_table);
  }
  // Made before the first table is published, so whenever there is a table there is an index, and
  // enter can use it without a test.
  if (!s_path_index) s_path_index = new std::unordered_map<DevIno, t_atom_long, DevInoHash>();
  s_path_table = table;
  s_path_size = size;
  return YOL_ERR_NONE;
}

t_pathobject *lookup_locked(t_atom_long slot) {
  if (slot < 1 || slot >= s_path_size) return nullptr;
  return s_path_table[slot];
}

// The slot of an entry equal to the record, or 0. The entry may be a folder that has gone,
// whose inode now names another folder: that one is no match. The lock is held.
t_atom_long find_locked(const t_pathobject *po) {
  // An inode of 0 marks a reference whose item was not found on disk, so it can match nothing.
  if (!s_path_index || !po->po_ref.fs_ino) return 0;
  auto it = s_path_index->find(DevIno{po->po_ref.fs_dev, po->po_ref.fs_ino});
  if (it == s_path_index->end()) return 0;
  t_pathobject *entry = lookup_locked(it->second);
  return entry && fsref_equal(&entry->po_ref, &po->po_ref) ? it->second : 0;
}

// Enters a copy of the record, or with `reuse` answers the id of an equal folder already
// entered; the test and the entry are one step under the lock, so two threads asking for the
// same new folder get one id. The id is written into the record; 0 when no entry can be made.
short enter(t_pathobject *po, bool reuse) {
  if (!po) return 0;
  if (reuse) {  // the common case, without allocating
    std::lock_guard<std::mutex> lock(s_path_table_mutex);
    if (t_atom_long hit = find_locked(po)) {
      po->po_path = (short)-hit;
      return po->po_path;
    }
  }
  // Allocated before taking the lock again, which keeps the locked section short but makes the
  // second lookup below necessary.
  auto *copy = static_cast<t_pathobject *>(sysmem_newptr(sizeof(t_pathobject)));
  if (!copy) return 0;
  *copy = *po;
  // A unique_lock, so that the failure paths can let go before they free memory or post a message.
  std::unique_lock<std::mutex> lock(s_path_table_mutex);
  if (reuse) {  // entered by another thread meanwhile
    if (t_atom_long hit = find_locked(po)) {
      lock.unlock();
      sysmem_freeptr(copy);
      po->po_path = (short)-hit;
      return po->po_path;
    }
  }
  if (!s_path_table && allocate_locked(PATH_TABLE_INITIAL) != YOL_ERR_NONE) {
    lock.unlock();
    sysmem_freeptr(copy);
    return 0;
  }
  // The scan starts at the lowest slot that can be empty and, with no gaps, stops at s_path_size
  // at the latest.
  t_atom_long slot = s_path_firstfree;
  while (slot < s_path_size && s_path_table[slot]) ++slot;
  if (slot > PATH_TABLE_MAXSLOT) {
    // A path id is 16 bits: slot 32,768 would read as a positive (collective) id.
    s_path_firstfree = slot;
    lock.unlock();
    sysmem_freeptr(copy);
    error("path table full: no path id for %s", po->po_ref.fs_path);
    return 0;
  }
  if (slot >= s_path_size) {
    // Here slot equals s_path_size, so one growth step makes room. The size counts slot 0, so the
    // cap is PATH_TABLE_MAXSLOT + 1, which makes PATH_TABLE_MAXSLOT the last valid index.
    t_atom_long grown = s_path_size + PATH_TABLE_GROWTH;
    if (grown > PATH_TABLE_MAXSLOT + 1) grown = PATH_TABLE_MAXSLOT + 1;
    if (allocate_locked(grown) != YOL_ERR_NONE) {
      lock.unlock();
      sysmem_freeptr(copy);
      return 0;
    }
  }
  short id = (short)-slot;
  copy->po_path = id;
  po->po_path = id;
  s_path_table[slot] = copy;
  s_path_firstfree = slot + 1;
  if (slot > s_path_maxindex) s_path_maxindex = slot;
  if (copy->po_ref.fs_ino) {
    // The first entry of a folder answers for it; a stale one (its inode reused) gives way.
    auto [it, fresh] = s_path_index->emplace(DevIno{copy->po_ref.fs_dev, copy->po_ref.fs_ino}, slot);
    if (!fresh) {
      // path_newfrompathobject can enter one folder twice, say in slots 3 and 7. The index keeps 3
      // while that entry still names the folder, so pathobject_genpath goes on answering -3.
      t_pathobject *old = lookup_locked(it->second);
      if (!old || !fsref_equal(&old->po_ref, &copy->po_ref)) it->second = slot;
    }
  }
  return id;
}

// ---- Names -------------------------------------------------------------------------------------

void copy_text(char *dst, const char *src, size_t cap) {
  // Text that does not fit is cut to cap - 1 bytes without notice; callers that must not lose the
  // end check the length first. Source and destination may not overlap.
  size_t n = strlen(src);
  if (n >= cap) n = cap - 1;
  memcpy(dst, src, n);
  dst[n] = 0;
}

// The last component of a normalised native path ("" for the root).
const char *native_lastname(const char *native) {
  const char *slash = strrchr(native, '/');
  return slash ? slash + 1 : native;
}

// A single name of an item inside a folder: not empty, no '/', not "." or "..".
bool is_single_name(const char *name) {
  // fsref_child accepts several components and resolves "..", so this test is what limits
  // pathobject_subfolder to an item directly inside its folder.
  if (!name || !*name || strchr(name, '/')) return false;
  return strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

t_fileref s_path_appfileref;
// Meaningful only while s_path_hascontents is true.
t_pathobject s_path_contents_pathobject;
bool s_path_hascontents = false;

}  // namespace

YOL_BEGIN_C

t_pathobject g_yol_app_pathobject;
// Stays 0 until path_setappbundle succeeds.
short g_yol_path = 0;

// ---- Native paths ------------------------------------------------------------------------------

short fsref_fromnative(t_fsref *ref, const char *native) {
  // Fills the reference from an absolute path. "/a/./b//../c/" is built up as "/a", "/a/b", back
  // to "/a", then "/a/c". This is done on the text alone, so ".." after a link gives the folder
  // holding the link, not the parent of its target. `native` must not point into `ref`, whose path
  // is cleared first.
  if (!ref) return -1;
  ref->fs_path[0] = 0;
  ref->fs_dev = ref->fs_ino = 0;
  if (!native || native[0] != '/') return -1;
  // Lexical normalisation into the reference's buffer: components are pushed and popped.
  char *out = ref->fs_path;
  size_t len = 0;
  const char *p = native;
  while (*p) {
    while (*p == '/') ++p;
    if (!*p) break;
    const char *start = p;
    while (*p && *p != '/') ++p;
    size_t n = (size_t)(p - start);
    if (n == 1 && start[0] == '.') continue;
    // At the root there is nothing to pop, so "/.." stays the root.
    if (n == 2 && start[0] == '.' && start[1] == '.') {
      while (len > 0 && out[len - 1] != '/') --len;
      if (len > 0) --len;  // the '/' before the popped component
      continue;
    }
    // The slash, the component and the terminator must all fit. A path that is too long leaves an
    // empty path, unlike one that is merely missing.
    if (len + 1 + n >= YOL_PATH_CHARS) {
      ref->fs_path[0] = 0;
      return -1;
    }
    out[len++] = '/';
    memcpy(out + len, start, n);
    len += n;
  }
  if (len == 0) out[len++] = '/';
  out[len] = 0;
  struct stat st;
  // A missing item fails but leaves the normalised path in place with device and inode 0;
  // path_tempfolder uses that path to create the folder. stat follows links, so a link is recorded
  // under its own path with the identity of its target.
  if (stat(ref->fs_path, &st) != 0) return -1;
  ref->fs_dev = (uint64_t)st.st_dev;
  ref->fs_ino = (uint64_t)st.st_ino;
  return 0;
}

short fsref_child(t_fsref *ref, const t_fsref *folder, const char *name) {
  if (!ref || !folder) return -1;
  if (!name || !*name) {
    if (ref != folder) *ref = *folder;
    return fsref_fromnative(ref, folder->fs_path);
  }
  // Room for two texts of YOL_PATH_CHARS - 1 bytes, the slash and the terminator. The limit on the
  // final length is applied by fsref_fromnative, after "." and ".." are gone; it also folds the
  // double slash that arises when the folder is the root.
  char joined[YOL_PATH_CHARS * 2];
  snprintf(joined, sizeof joined, "%s/%s", folder->fs_path, name);
  return fsref_fromnative(ref, joined);
}

short fsref_isfolder(const t_fsref *ref) {
  struct stat st;
  // Asks the disk on each call, so the answer reflects the present state, and a link to a folder
  // counts as a folder.
  if (!ref || !ref->fs_path[0] || stat(ref->fs_path, &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? 1 : 0;
}

short fsref_equal(const t_fsref *a, const t_fsref *b) {
  if (!a || !b || !a->fs_ino || !b->fs_ino) return 0;
  if (a->fs_dev != b->fs_dev || a->fs_ino != b->fs_ino) return 0;
  // Same identity and same spelling settle it without touching the disk.
  if (strcmp(a->fs_path, b->fs_path) == 0) return 1;
  // Two spellings of one item, or a stale reference whose inode has been reused: both must
  // still name that item.
  struct stat sa, sb;
  if (stat(a->fs_path, &sa) != 0 || stat(b->fs_path, &sb) != 0) return 0;
  // Only the first item is compared with its recorded numbers. The second needs no test of its
  // own, since its recorded numbers equal the first's and both paths now lead to one item.
  return (uint64_t)sa.st_dev == a->fs_dev && (uint64_t)sa.st_ino == a->fs_ino && sa.st_dev == sb.st_dev &&
                 sa.st_ino == sb.st_ino
             ? 1
             : 0;
}

// ---- The table ---------------------------------------------------------------------------------

t_yol_err path_allocate(t_atom_long size) {
  std::lock_guard<std::mutex> lock(s_path_table_mutex);
  return allocate_locked(size);
}

t_atom_long path_tablesize(void) {
  std::lock_guard<std::mutex> lock(s_path_table_mutex);
  return s_path_size;
}

t_atom_long path_tablemaxindex(void) {
  std::lock_guard<std::mutex> lock(s_path_table_mutex);
  return s_path_maxindex;
}

// Makes a new entry even when the folder already has one, so a folder can have several ids;
// pathobject_genpath is the call that reuses them.
short path_newfrompathobject(t_pathobject *po) { return enter(po, false); }

// Returns the table's own record, which the caller must not free. The pointer outlasts table
// growth. Positive ids and slots beyond the table give null silently; an empty slot inside it also
// posts a message.
t_pathobject *path_indexlookup(short path) {
  if (path == 0) path = path_getdefault();
  if (path >= 0) return nullptr;
  t_atom_long slot = -(t_atom_long)path;
  std::unique_lock<std::mutex> lock(s_path_table_mutex);
  if (slot >= s_path_size) return nullptr;
  t_pathobject *po = s_path_table[slot];
  lock.unlock();
  if (!po) cpost("path_indexlookup: NULL pointer at %d", (int)slot);
  return po;
}

short pathobject_frompath(t_pathobject *po, short path) {
  if (!po) return -1;
  // Resolved before the lock is taken, so whatever path_getdefault does with path ids cannot wait
  // on a lock this thread holds.
  if (path == 0) path = path_getdefault();
  if (path >= 0) return -1;
  // The record is copied while the lock is held, so the caller gets its own copy and a failure
  // leaves `po` unchanged.
  std::lock_guard<std::mutex> lock(s_path_table_mutex);
  t_pathobject *entry = lookup_locked(-(t_atom_long)path);
  if (!entry) return -1;
  *po = *entry;
  return 0;
}

// The caller owns the new record. Null means either that the id has no folder or that memory ran
// out.
t_pathobject *pathobject_newfrompath(short path) {
  t_pathobject tmp;
  if (pathobject_frompath(&tmp, path) != 0) return nullptr;
  auto *po = static_cast<t_pathobject *>(sysmem_newptr(sizeof(t_pathobject)));
  if (po) *po = tmp;
  return po;
}

t_pathobject *pathobject_newfromstring(const char *name) {
  t_pathobject tmp;
  if (pathobject_fromstring(&tmp, name) != 0) return nullptr;
  auto *po = static_cast<t_pathobject *>(sysmem_newptr(sizeof(t_pathobject)));
  if (po) *po = tmp;
  return po;
}

short pathobject_fromfsref(t_pathobject *po, const t_fsref *ref) {
  if (!po || !ref) return -1;
  t_fsref r;
  // Only the path of the given reference is used; its identity is read afresh, so an outdated
  // reference is renewed or refused. The result has id 0, which means not entered yet.
  if (fsref_fromnative(&r, ref->fs_path) != 0 || !fsref_isfolder(&r)) return -1;
  po->po_path = 0;
  po->po_ref = r;
  return 0;
}

short pathobject_tofsref(const t_pathobject *po, t_fsref *ref) {
  if (!po || !ref) return -1;
  *ref = po->po_ref;
  return 0;
}

short fileref_tofsref(const t_fileref *fr, t_fsref *ref) {
  if (!fr || !ref) return -1;
  *ref = fr->fr_ref;
  return 0;
}

short pathobject_equal(const t_pathobject *a, const t_pathobject *b) {
  if (!a || !b) return 0;
  // When both records have ids, the ids alone decide, so two entries made for one folder by
  // path_newfrompathobject compare as different.
  if (a->po_path && b->po_path) return a->po_path == b->po_path ? 1 : 0;
  return fsref_equal(&a->po_ref, &b->po_ref);
}

// Gives the record its id on first use and stores it there, so later calls with the same record
// skip the table. 0 means that no entry could be made.
short pathobject_genpath(t_pathobject *po) {
  if (!po) return 0;
  if (po->po_path) return po->po_path;
  return enter(po, true);
}

short path_fromfsref(const t_fsref *ref) {
  t_pathobject po;
  if (pathobject_fromfsref(&po, ref) != 0) return 0;
  return pathobject_genpath(&po);
}

short path_tofsref(short path, const char *name, t_fsref *ref) {
  if (!ref) return -1;
  t_pathobject po;
  if (pathobject_frompath(&po, path) != 0) return -1;
  // The item must exist. An empty name gives the folder itself.
  return fsref_child(ref, &po.po_ref, name) == 0 ? 0 : -1;
}

// The result is written last, so a failure leaves `out` as it was. Its id is 0 until someone asks
// for one.
short pathobject_subfolder(const t_pathobject *po, const char *name, t_pathobject *out) {
  if (!po || !out || !is_single_name(name)) return -1;
  t_fsref r;
  if (fsref_child(&r, &po->po_ref, name) != 0 || !fsref_isfolder(&r)) return -1;
  out->po_path = 0;
  out->po_ref = r;
  return 0;
}

short pathobject_subfolder_inplace(t_pathobject *po, const char *name) {
  if (!po) return -1;
  t_pathobject out;
  if (pathobject_subfolder(po, name, &out) != 0) return -1;
  *po = out;
  return 0;
}

short path_getpath(short path, const char *name, short *path_out) {
  t_pathobject po, sub;
  if (pathobject_frompath(&po, path) != 0) return -1;
  if (pathobject_subfolder(&po, name, &sub) != 0) return -1;
  short id = pathobject_genpath(&sub);
  if (!id) return -1;
  if (path_out) *path_out = id;
  return 0;
}

// Cuts the last component off the text, so the parent of a link is the folder holding the link.
// The root has no parent and gives -1. The result is written last, which lets parent_out be the
// same record as `po`; pathobject_getparent_inplace depends on that.
short pathobject_getparent(const t_pathobject *po, t_pathobject *parent_out) {
  if (!po || !parent_out || !po->po_ref.fs_path[0]) return -1;
  if (strcmp(po->po_ref.fs_path, "/") == 0) return -1;
  char parent[YOL_PATH_CHARS];
  copy_text(parent, po->po_ref.fs_path, sizeof parent);
  char *slash = strrchr(parent, '/');
  if (!slash) return -1;
  // "/usr" must become "/" and not an empty string, so here the slash is kept; "/usr/lib" becomes
  // "/usr".
  if (slash == parent)
    slash[1] = 0;
  else
    *slash = 0;
  t_pathobject out;
  if (fsref_fromnative(&out.po_ref, parent) != 0) return -1;
  out.po_path = 0;
  *parent_out = out;
  return 0;
}

short pathobject_getparent_inplace(t_pathobject *po) { return pathobject_getparent(po, po); }

// 0 means an existing folder other than the root. The root and a record that cannot be examined
// both give -1.
short pathobject_isroot(const t_pathobject *po) {
  if (!po || !po->po_ref.fs_path[0]) return -1;
  struct stat st;
  if (stat(po->po_ref.fs_path, &st) != 0) return -1;
  return strcmp(po->po_ref.fs_path, "/") == 0 ? -1 : 0;
}

short path_isroot(short path) {
  t_pathobject po;
  if (pathobject_frompath(&po, path) != 0) return -1;
  return pathobject_isroot(&po);
}

short pathobject_getname(const t_pathobject *po, char *name_out) {
  if (!po || !name_out) return 0;
  char full[YOL_PATH_CHARS];
  if (pathobject_tostring(po, full) != 0) return 0;
  path_lastname(full, name_out);
  return 0;
}

short path_getname(short path, char *name_out, short *parent_out) {
  t_pathobject po, parent;
  if (pathobject_frompath(&po, path) != 0) return -1;
  // The root has no parent and therefore fails here, even if the caller wants only the name.
  if (pathobject_getparent(&po, &parent) != 0) return -1;
  if (name_out) pathobject_getname(&po, name_out);
  if (parent_out) *parent_out = pathobject_genpath(&parent);
  return 0;
}

// ---- File references ---------------------------------------------------------------------------

short fileref_fromfsref(t_fileref *fr, const t_fsref *ref) {
  // The name and parent already in `fr` are kept, so a new record must be zeroed first, as the
  // callers here do. Flags and type are reset, so a type settled earlier is worked out again.
  if (!fr || !ref) return -1;
  struct stat st;
  if (!ref->fs_path[0] || stat(ref->fs_path, &st) != 0) return -1;
  t_symbol *name = fr->fr_name;
  short parent = fr->fr_parent;
  if (&fr->fr_ref != ref) fr->fr_ref = *ref;
  fr->fr_ref.fs_dev = (uint64_t)st.st_dev;
  fr->fr_ref.fs_ino = (uint64_t)st.st_ino;
  fr->fr_name = name;
  fr->fr_parent = parent;
  if (S_ISDIR(st.st_mode)) {
    fr->fr_flags = FILEREF_FLAG_FOLDER;
    fr->fr_type = kTypeFold;
    fr->fr_creator = 0;
    // Whether a folder is a package is left open, so the hook is asked only when fileref_ispackage
    // needs the answer.
    fr->fr_pkgstate = FILEREF_PACKAGE_UNKNOWN;
  } else {
    fr->fr_flags = 0;
    fr->fr_type = 0;  // no catalog types here: the file-type service settles a file's type
    fr->fr_creator = 0;
    fr->fr_pkgstate = FILEREF_PACKAGE_FILE;
  }
  return 0;
}

short pathobject_getfileref_name(const t_pathobject *po, t_fileref *fr, const char *name) {
  if (!po || !fr) return -1;
  if (!name || !*name) return pathobject_tofileref(po, fr);
  t_fsref r;
  if (fsref_child(&r, &po->po_ref, name) != 0) return -1;
  t_fileref out;
  memset(&out, 0, sizeof out);
  if (fileref_fromfsref(&out, &r) != 0) return -1;
  char last[YOL_PATH_CHARS];
  path_lastname(name, last);
  out.fr_name = gensym(last);
  // pathobject_genpath writes the id into its argument, and `po` is const, so it works on a copy.
  t_pathobject folder = *po;
  out.fr_parent = pathobject_genpath(&folder);
  *fr = out;
  return 0;
}

short pathobject_tofileref(const t_pathobject *po, t_fileref *fr) {
  if (!po || !fr) return -1;
  t_fileref out;
  // Name and parent stay empty; fileref_getname and fileref_getparentpath fill them in when first
  // asked.
  memset(&out, 0, sizeof out);
  if (fileref_fromfsref(&out, &po->po_ref) != 0) return -1;
  *fr = out;
  return 0;
}

short fileref_getparent(const t_fileref *fr, t_pathobject *po) {
  if (!fr || !po) return -1;
  // The remembered parent is preferred. If there is none, or its id no longer gives a folder, the
  // parent is cut from the path.
  if (fr->fr_parent && pathobject_frompath(po, fr->fr_parent) == 0) return 0;
  t_pathobject self;
  self.po_path = 0;
  self.po_ref = fr->fr_ref;
  return pathobject_getparent(&self, po);
}

short fileref_getparentpath(t_fileref *fr) {
  if (!fr) return 0;
  if (fr->fr_parent) return fr->fr_parent;
  t_pathobject po;
  if (fileref_getparent(fr, &po) != 0) return 0;
  // Remembered for later calls. A failure stores 0, which reads as unknown, so the next call tries
  // again.
  fr->fr_parent = pathobject_genpath(&po);
  return fr->fr_parent;
}

short fileref_getname(t_fileref *fr, char *name_out) {
  if (!fr || !name_out) return 0;
  // The name is derived once and kept as a symbol. The return value is 0 even when no name can be
  // made, in which case name_out is not written.
  if (!fr->fr_name) {
    char full[YOL_PATH_CHARS];
    if (fileref_tostring(fr, full) != 0) return 0;
    char last[YOL_PATH_CHARS];
    path_lastname(full, last);
    fr->fr_name = gensym(last);
  }
  copy_text(name_out, fr->fr_name->s_name, YOL_PATH_CHARS);
  return 0;
}

short fileref_isfolder(const t_fileref *fr) {
  if (!fr) return 0;
  // A folder forced to be a package no longer counts as a folder. The package state found by the
  // hook is not consulted.
  return (fr->fr_flags & FILEREF_FLAG_FOLDER) && !(fr->fr_flags & FILEREF_FLAG_FORCEPACKAGE) ? 1 : 0;
}

void fileref_forcepackage(t_fileref *fr, short on) {
  if (!fr) return;
  if (on)
    fr->fr_flags |= FILEREF_FLAG_FORCEPACKAGE;
  else
    fr->fr_flags &= ~(t_uint32)FILEREF_FLAG_FORCEPACKAGE;
}

short fileref_ispackage(t_fileref *fr) {
  if (!fr) return 0;
  if ((fr->fr_flags & FILEREF_FLAG_FORCEPACKAGE) || fr->fr_pkgstate != FILEREF_PACKAGE_UNKNOWN) return 1;
  t_path_kindhooks hooks;
  path_getkindhooks(&hooks);
  t_uint32 kindtype = 0;
  // Only a positive answer is remembered; after a negative one the hook is asked again next time.
  if (!hooks.ispackage || !hooks.ispackage(&fr->fr_ref, &kindtype)) return 0;
  fr->fr_pkgstate = FILEREF_PACKAGE_YES;
  if (fr->fr_name) {
    // The type registered for the name's suffix takes precedence over the type the package hook
    // reported.
    t_uint32 t = hooks.suffixtype ? hooks.suffixtype(fr->fr_name->s_name) : 0;
    fr->fr_type = t ? t : kindtype;
  }
  return 1;
}

t_uint32 fileref_getfiletype(t_fileref *fr, t_atom_long flags) {
  if (!fr) return 0;
  // The type is settled once. Later calls return it whatever `flags` they pass, even if it came
  // out as 0.
  if (fr->fr_flags & FILEREF_FLAG_TYPESET) return fr->fr_type;
  t_uint32 type = 0;
  if (fr->fr_flags & FILEREF_FLAG_FOLDER) {
    // fileref_ispackage may set fr_type as it runs, so it must be called before fr_type is read,
    // an order the conditional operator guarantees.
    type = fileref_ispackage(fr) ? fr->fr_type : kTypeFold;
  } else {
    t_path_kindhooks hooks;
    path_getkindhooks(&hooks);
    if (hooks.filetype) {
      char name[YOL_PATH_CHARS];
      fileref_getname(fr, name);
      type = hooks.filetype(name, fileref_getparentpath(fr), flags);
    }
  }
  fr->fr_type = type;
  fr->fr_flags |= FILEREF_FLAG_TYPESET;
  return type;
}

// Something that is not a link succeeds unchanged. With `chains` nonzero the whole chain is
// followed, otherwise a single link. `fr` is replaced only after the target was found, so a broken
// link leaves it alone.
short fileref_resolvealias(t_fileref *fr, short chains, short *is_folder_out, short *was_alias_out) {
  if (!fr) return -1;
  struct stat lst;
  if (lstat(fr->fr_ref.fs_path, &lst) != 0) return -1;
  char target[YOL_PATH_CHARS];
  bool alias = S_ISLNK(lst.st_mode);
  if (alias) {
    if (chains) {
      char *resolved = realpath(fr->fr_ref.fs_path, nullptr);
      if (!resolved) return -1;
      bool fits = strlen(resolved) < sizeof target;
      if (fits) copy_text(target, resolved, sizeof target);
      free(resolved);
      if (!fits) return -1;
    } else {
      char link[YOL_PATH_CHARS];
      ssize_t n = readlink(fr->fr_ref.fs_path, link, sizeof link - 1);
      // readlink neither terminates the text nor reports cutting it, so a completely filled buffer
      // is treated as too long.
      if (n < 0 || (size_t)n >= sizeof link - 1) return -1;
      link[n] = 0;
      if (link[0] == '/') {
        copy_text(target, link, sizeof target);
      } else {
        // A relative target counts from the folder holding the link: "../c" in /a/b/link gives
        // "/a/b/../c", which fsref_fromnative reduces to "/a/c".
        char dir[YOL_PATH_CHARS];
        copy_text(dir, fr->fr_ref.fs_path, sizeof dir);
        char *slash = strrchr(dir, '/');
        if (slash) *slash = 0;
        if ((size_t)snprintf(target, sizeof target, "%s/%s", dir, link) >= sizeof target) return -1;
      }
    }
    t_fsref r;
    if (fsref_fromnative(&r, target) != 0) return -1;
    t_fileref out;
    // Starting from zero drops the link's parent and settled type, which need not hold for the
    // target.
    memset(&out, 0, sizeof out);
    if (fileref_fromfsref(&out, &r) != 0) return -1;
    out.fr_name = gensym(native_lastname(r.fs_path));
    *fr = out;
  }
  if (is_folder_out) *is_folder_out = (fr->fr_flags & FILEREF_FLAG_FOLDER) ? 1 : 0;
  if (was_alias_out) *was_alias_out = alias ? 1 : 0;
  return 0;
}

void fileref_fromapp(t_fileref *fr) {
  if (fr) *fr = s_path_appfileref;
}

short path_getapppath(void) { return g_yol_path; }

short path_contentspath(void) {
  if (!s_path_hascontents) return 0;
  // The id is stored in the static record, so only the first successful call has to go to the
  // table.
  return pathobject_genpath(&s_path_contents_pathobject);
}

short path_getappresourcespath(short *path_out) {
  if (!s_path_hascontents) return -1;
  t_pathobject res;
  if (pathobject_subfolder(&s_path_contents_pathobject, "Resources", &res) != 0) return -1;
  short id = pathobject_genpath(&res);
  if (!id) return -1;
  if (path_out) *path_out = id;
  return 0;
}

short path_tempfolder(void) {
  const char *tmp = getenv("TMPDIR");
  // A TMPDIR that is not absolute is ignored, since fsref_fromnative accepts only paths that begin
  // with '/'.
  if (!tmp || tmp[0] != '/') tmp = "/tmp";
  t_fsref r;
  if (fsref_fromnative(&r, tmp) != 0) {
    // An empty path means the text itself was unusable. Otherwise the missing folder is created
    // for this user only; mkdir makes just the last component, so its parent must exist.
    if (!r.fs_path[0] || mkdir(r.fs_path, 0700) != 0) return 0;
  }
  return path_fromfsref(&r);
}

// Records the application and the folder it lies in. All steps that can fail come before the
// globals are written, so a failed call leaves the earlier values in force.
short path_setappbundle(const char *bundle) {
  t_fsref r;
  if (fsref_fromnative(&r, bundle) != 0) return -1;
  t_fileref app;
  memset(&app, 0, sizeof app);
  if (fileref_fromfsref(&app, &r) != 0) return -1;
  app.fr_name = gensym(native_lastname(r.fs_path));
  t_pathobject bundle_po, folder;
  bundle_po.po_path = 0;
  bundle_po.po_ref = r;
  if (pathobject_getparent(&bundle_po, &folder) != 0) return -1;
  // Writes the id into `folder`, from which the next lines take it.
  if (!pathobject_genpath(&folder)) return -1;
  app.fr_parent = folder.po_path;
  s_path_appfileref = app;
  g_yol_app_pathobject = folder;
  g_yol_path = folder.po_path;
  // Cleared first, so the Contents folder of a previous bundle cannot remain when the new one is a
  // plain file or has none.
  s_path_hascontents = false;
  if (app.fr_flags & FILEREF_FLAG_FOLDER) {
    t_pathobject contents;
    if (pathobject_subfolder(&bundle_po, "Contents", &contents) == 0) {
      s_path_contents_pathobject = contents;
      s_path_hascontents = true;
    }
  }
  return 0;
}

YOL_END_C
