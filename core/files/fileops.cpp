// File and folder operations named by a path id and a file name: opening and creating files,
// copying, renaming and deleting, dates and file facts, folder iteration, temporary files.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/path_internal.h"
#include "files/sysfile_internal.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"

// The folder iteration state.
struct _folderstate {
  // Overwritten at each item; all zeros when the item's name could not be resolved to a file
  // reference.
  t_fileref last;        // the last item handed out
  t_pathobject folder;   // the folder iterated
  // Counted before the item is resolved, so dangling links are included while ".", ".." and
  // ".DS_Store" are not.
  t_atom_long items;     // items seen
  t_atom_long folders;   // folders seen
  // Null until path_foldernextfile runs, so a state that was opened but never read holds no
  // descriptor for path_closefolder to close.
  DIR *dir;              // opened on the first request
};

namespace {

constexpr t_uint32 kTypeFolder = 0x666F6C64;  // 'fold'
constexpr t_uint32 kTypeBinaryPatcher = 0x796F6C62;  // 'yolb'
constexpr t_uint32 kCreatorKernel = 0x796F6C32;  // 'yol2'
// The span is 66 years with 17 leap days: 24107 days of 86400 seconds make 2082844800.
constexpr t_uint32 kSecondsTo1970 = 2082844800u;  // from 1 January 1904 to 1 January 1970
const char *const kTypeAttr = "user.yol.type";
const char *const kCreatorAttr = "user.yol.creator";

// Opens files inside collectives; installed by the collective layer.
t_collective_openfn s_collective_open = nullptr;

// The template file of path_setexistingfile (main thread).
std::string s_existing_name;
// Means something only while s_existing_name is not empty; path_createsysfile tests the name, not
// this id.
short s_existing_path = 0;

// Temporary files deleted at quit.
struct TempFile {
  // Held as a name and a folder id, not as a native path: the native path is worked out again when
  // the file is deleted.
  std::string name;
  short path;
};
std::mutex s_temp_lock;
std::vector<TempFile> *s_tempfiles = nullptr;  // made on first use, never freed

// Colons and backslashes count as separators too, so native_name sends names in those styles to
// the path parser instead of joining them to a folder. Null counts as having none.
bool has_separator(const char *s) { return s && (std::strchr(s, '/') || std::strchr(s, ':') || std::strchr(s, '\\')); }

// An empty name gives the folder itself, which lets path_getmoddate and path_deletefolder work on
// a folder through the same route as a file. A folder that ends in a slash gets no second one: "/"
// and "a" give "/a", "/x" and "a" give "/x/a".
std::string join(const std::string &folder, const char *name) {
  if (!name || !*name) return folder;
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The native path of a folder id; false when the id names no folder (collectives included).
bool folder_native(short path, std::string &out) {
  // Positive ids belong to collectives, which have no place in the file system, so they are
  // refused before any lookup.
  if (path > 0) return false;
  t_fsref ref;
  if (path_tofsref(path, nullptr, &ref) != 0 || !ref.fs_path[0]) return false;
  out = ref.fs_path;
  return true;
}

t_uint32 to1904(int64_t unixsec) { return yol_files::date_1904(unixsec); }

// stat follows links, so a link to a folder counts as a folder here, unlike in the lstat tests of
// the copy and delete code. An item that cannot be examined counts as no folder.
bool is_dir(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// 4-character codes in extended attributes, written most significant byte first.
void put_code(const std::string &p, const char *attr, t_uint32 code) {
  // Shifting fixes the byte order on any machine: 0x666F6C64 is stored as 66 6F 6C 64, which reads
  // as "fold" in the attribute. get_code reverses exactly this.
  unsigned char b[4] = {static_cast<unsigned char>(code >> 24), static_cast<unsigned char>(code >> 16),
                        static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
  // Code 0 means "no code" and removes the attribute, so get_code answers 0 for it afterwards.
  // Neither call's result is checked: a code that cannot be stored does not fail the operation
  // around it.
  if (code)
    setxattr(p.c_str(), attr, b, 4, 0);  // file systems without user attributes keep no type
  else
    removexattr(p.c_str(), attr);
}

t_uint32 get_code(const std::string &p, const char *attr) {
  unsigned char b[4];
  // A missing attribute, a shorter one and a longer one (which does not fit the four-byte buffer
  // and makes the call fail) all end up as 0, "no code".
  if (getxattr(p.c_str(), attr, b, 4) != 4) return 0;
  return (t_uint32(b[0]) << 24) | (t_uint32(b[1]) << 16) | (t_uint32(b[2]) << 8) | t_uint32(b[3]);
}

// Opens a native path and wraps the descriptor in a file handle. *fh is written only on success,
// so callers clear it beforehand.
t_yol_err open_native(const std::string &p, int oflags, t_filehandle *fh) {
  int fd;
  // A signal can interrupt open before it has done anything, so that one error is tried again
  // instead of being reported.
  do {
    fd = open(p.c_str(), oflags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return yol_files::last_error();
  struct stat st;
  // Opening a folder for reading succeeds at the system level, so the refusal has to come from
  // looking at the opened descriptor.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {  // a folder has no data to open
    close(fd);
    return SYSFILE_ERR_GENERIC;
  }
  // A handle that was made owns the descriptor from here on; when none could be made the
  // descriptor is still ours and must be closed by hand.
  t_filehandle x = sysfile_newfd(fd);
  if (!x) {
    close(fd);
    return SYSFILE_ERR_MEMORY;
  }
  *fh = x;
  return 0;
}

// Copies the bytes of one file into a new file beside the destination, then puts it in the
// destination's place: a copy that fails leaves the destination as it was.
t_yol_err copy_regular(const std::string &src, const std::string &dst, const struct stat &st) {
  int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return yol_files::last_error();
  // The new file sits in the destination's own folder because rename works only within one file
  // system. The process id keeps two processes from writing to the same name: process 812 copying
  // to "/a/b" writes "/a/b.yoltmp-812".
  std::string tmp = dst + ".yoltmp-" + std::to_string(getpid());
  // O_TRUNC empties a leftover of the same name. The source's permission bits are requested, less
  // whatever the process umask takes away.
  int out = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    t_yol_err e = yol_files::last_error();
    close(in);
    return e;
  }
  t_filehandle a = sysfile_newfd(in);
  t_filehandle b = sysfile_newfd(out);
  t_yol_err err = (a && b) ? sysfile_spoolcopy(a, b, 0) : SYSFILE_ERR_MEMORY;
  // The data is forced to disk before the rename, so that a crash cannot leave the destination's
  // name on a file whose bytes were not yet written. With err at 0 both handles exist, so the
  // descriptor is still open.
  if (!err && fsync(out) != 0) err = yol_files::last_error();
  // Where a handle was made it is closed through the handle, otherwise the raw descriptor is
  // closed; doing both would close a descriptor twice.
  if (a) sysfile_close(a); else close(in);
  // A write error may show up only at close, so b's result counts as a failure of the copy unless
  // an earlier error is already held.
  t_yol_err cerr = b ? sysfile_close(b) : (close(out), 0);
  if (!err) err = cerr;
  if (!err) {
    // The dates are set after the last write and the close, since writing would move the
    // modification date again. A failure here does not spoil the copy.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(AT_FDCWD, tmp.c_str(), times, 0);
    t_uint32 type = get_code(src, kTypeAttr), creator = get_code(src, kCreatorAttr);
    if (type) put_code(tmp, kTypeAttr, type);
    if (creator) put_code(tmp, kCreatorAttr, creator);
    // Replaces an existing destination in one step. If the destination is a link, the link itself
    // is replaced and its target stays untouched.
    if (rename(tmp.c_str(), dst.c_str()) != 0) err = yol_files::last_error();
  }
  if (err) unlink(tmp.c_str());
  return err;
}

// Removes an item and everything inside it, depth first, never following links. 0, or nonzero
// when anything could not be removed.
int remove_tree_at(int dirfd, const char *name) {
  struct stat st;
  // An item that is already gone counts as removed, so something else deleting at the same time
  // does not turn into a failure.
  if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : -1;
  // A link to a folder lands here, because the look above did not follow it: the link goes and the
  // folder it points to stays.
  if (!S_ISDIR(st.st_mode)) return unlinkat(dirfd, name, 0) == 0 ? 0 : -1;
  // O_NOFOLLOW makes the open fail if the folder was exchanged for a link since it was examined.
  int fd = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  DIR *d = fdopendir(fd);
  if (!d) {
    close(fd);
    return -1;
  }
  int result = 0;
  // The names are collected before anything is removed, because deleting entries while readdir
  // walks the folder leaves it unspecified what the walk still returns.
  std::vector<std::string> names;
  while (struct dirent *e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    names.emplace_back(e->d_name);
  }
  // A failure is remembered but does not stop the loop, so as much as possible is removed.
  for (const std::string &n : names)
    if (remove_tree_at(fd, n.c_str())) result = -1;
  // Must come after the loop: the children are addressed relative to fd.
  closedir(d);  // closes fd
  // The folder goes last since only an empty one can be removed; if a child stayed, this fails as
  // well.
  if (unlinkat(dirfd, name, AT_REMOVEDIR) != 0) result = -1;
  return result;
}

int remove_tree(const std::string &p) { return remove_tree_at(AT_FDCWD, p.c_str()); }

// Declared ahead because copy_tree and copy_item call each other for nested folders.
t_yol_err copy_item(const std::string &src, const std::string &dst);

// A package or folder copied whole, links as links.
t_yol_err copy_tree(const std::string &src, const std::string &dst, const struct stat &st) {
  struct stat dstst;
  // An existing destination is removed whole and not merged with the source. lstat also finds a
  // dangling link, which would otherwise make mkdir fail.
  if (lstat(dst.c_str(), &dstst) == 0) {
    if (remove_tree(dst)) return SYSFILE_ERR_GENERIC;
  }
  if (mkdir(dst.c_str(), st.st_mode & 07777) != 0) return yol_files::last_error();
  DIR *d = opendir(src.c_str());
  if (!d) return yol_files::last_error();
  t_yol_err err = 0;
  while (struct dirent *e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    // Unlike remove_tree_at, the copy stops at the first error; what was copied by then stays in
    // the destination.
    err = copy_item(join(src, e->d_name), join(dst, e->d_name));
    if (err) break;
  }
  closedir(d);
  return err;
}

t_yol_err copy_item(const std::string &src, const std::string &dst) {
  struct stat st;
  if (lstat(src.c_str(), &st) != 0) return yol_files::last_error();
  // The link's text is copied as it stands, so a relative link is afterwards resolved from its new
  // folder.
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    // One byte is held back because readlink writes no terminating zero.
    ssize_t n = readlink(src.c_str(), target, sizeof target - 1);
    if (n < 0) return yol_files::last_error();
    target[n] = 0;
    struct stat dstst;
    // symlink does not replace an existing item, so the old one has to go first.
    if (lstat(dst.c_str(), &dstst) == 0 && remove_tree(dst)) return SYSFILE_ERR_GENERIC;
    return symlink(target, dst.c_str()) == 0 ? 0 : yol_files::last_error();
  }
  if (S_ISDIR(st.st_mode)) return copy_tree(src, dst, st);
  // Pipes, sockets and devices are refused; opening a pipe to read it could block.
  if (!S_ISREG(st.st_mode)) return SYSFILE_ERR_PARAM;
  struct stat dstst;
  // Only a folder in the way is removed beforehand, as rename cannot put a file in a folder's
  // place. An existing file is left for copy_regular to replace at the end.
  if (lstat(dst.c_str(), &dstst) == 0 && S_ISDIR(dstst.st_mode) && remove_tree(dst)) return SYSFILE_ERR_GENERIC;
  return copy_regular(src, dst, st);
}

// Folds every failure into id 0, which the callers here treat as "no folder".
short folder_id_of(short parent, const char *name) {
  short id = 0;
  if (path_getpath(parent, name, &id) != 0) return 0;
  return id;
}

t_yol_err copyfolder(short srcpath, short dstpath, const char *name, t_atom_long subfolders, short *newpath,
                     std::set<std::pair<uint64_t, uint64_t>> &seen) {
  short np = 0;
  // An existing folder of that name is accepted, so the copy merges into it instead of replacing
  // it.
  if (path_createfolder(dstpath, name, &np)) return -1;
  // Set before any item is copied, so the caller knows the folder even when the copy then reports
  // a failure.
  if (newpath) *newpath = np;
  t_fsref ref;
  // Folders are told apart by device and inode, which stay the same whatever link led there.
  // Copying A into a new folder B inside A records B before the scan, so meeting B among A's items
  // skips it instead of nesting without end.
  if (path_tofsref(np, nullptr, &ref) == 0) seen.insert({ref.fs_dev, ref.fs_ino});  // never copy into itself
  if (path_tofsref(srcpath, nullptr, &ref) == 0) seen.insert({ref.fs_dev, ref.fs_ino});
  t_folderstate *fs = path_openfolder(srcpath);
  if (!fs) return -1;
  t_yol_err result = 0;
  t_int32 type = 0;
  char item[MAX_FILENAME_CHARS];
  // With flag 1 a package comes with its own type instead of the folder type, so it goes to
  // path_copyfile and is copied whole, even when subfolders is 0.
  while (path_foldernextfile(fs, &type, item, 1)) {
    if (static_cast<t_uint32>(type) == kTypeFolder) {
      if (!subfolders) continue;
      short sub = folder_id_of(srcpath, item);  // a link to a folder is followed
      t_fsref subref;
      if (!sub || path_tofsref(sub, nullptr, &subref) != 0) {
        // One item that fails marks the result as -1, but the rest is still copied.
        result = -1;
        continue;
      }
      // Entries are not taken out again, so a folder reached through two links is copied only the
      // first time.
      if (seen.count({subref.fs_dev, subref.fs_ino})) continue;  // a loop of links, or the copy itself
      short dummy = 0;
      if (copyfolder(sub, np, item, 1, &dummy, seen)) result = -1;
    } else if (path_copyfile(srcpath, item, np, item)) {
      result = -1;
    }
  }
  path_closefolder(fs);
  return result;
}

}  // namespace

namespace yol_files {

// Turns an id and a name into a native path for nearly all operations here. Callers that want the
// system's own error for a missing file pass mustexist as false and let the later call fail.
bool native_name(short path, const char *name, std::string &out, bool mustexist) {
  if (path > 0) return false;
  if (!name) name = "";
  std::string folder;
  // Only id 0 lets the name be a whole path; with any other id the name is joined to that folder
  // as it stands. An empty name therefore means the folder itself.
  if (path == 0 && has_separator(name)) {
    short p = 0;
    char file[MAX_PATH_CHARS];
    file[0] = 0;
    if (path_frompotentialpathname(name, &p, file) != 0 || !folder_native(p, folder)) return false;
    out = join(folder, file);
  } else {
    if (!folder_native(path, folder)) return false;
    out = join(folder, name);
  }
  if (mustexist) {
    struct stat st;
    // lstat makes a dangling link count as existing, so it can still be renamed or deleted.
    if (lstat(out.c_str(), &st) != 0) return false;
  }
  return true;
}

t_uint32 date_1904(int64_t unixsec) {
  // The sum is made in 64 bits and then cut to 32. Unix time 0 gives 2082844800; the largest date,
  // 4294967295, is reached at Unix time 2212122495 in February 2040, and the next second wraps to
  // 0.
  return static_cast<t_uint32>(static_cast<uint64_t>(unixsec + kSecondsTo1970));
}

}  // namespace yol_files

YOL_BEGIN_C

// ---- Opening and creating ----

void path_setcollectiveopen(t_collective_openfn fn) { s_collective_open = fn; }

t_yol_err path_opensysfile(const char *name, short path, t_filehandle *fh, short perm) {
  if (!fh) return SYSFILE_ERR_PARAM;
  *fh = nullptr;
  if (!name) return SYSFILE_ERR_PARAM;
  // Positive ids go to the installed collective opener; until one is installed such opens fail.
  if (path > 0) {
    if (!s_collective_open) return SYSFILE_ERR_GENERIC;
    t_yol_err err = s_collective_open(name, path, fh, perm);
    if (err && *fh) {  // a failed open never hands out a handle
      sysfile_close(*fh);
      *fh = nullptr;
    }
    return err;
  }
  std::string p;
  if (!yol_files::native_name(path, name, p, false)) return SYSFILE_ERR_GENERIC;
  switch (perm) {
    case SYSFILE_READ_PERM: return open_native(p, O_RDONLY, fh);
    case SYSFILE_WRITE_PERM: return open_native(p, O_WRONLY, fh);
    case SYSFILE_RW_PERM: return open_native(p, O_RDWR, fh);
    // Any other perm value asks for the best access possible: read and write first, then read only
    // if the refusal was about rights. A missing file keeps its first error and is not tried
    // twice.
    default: {
      t_yol_err err = open_native(p, O_RDWR, fh);
      if (err == SYSFILE_ERR_ACCESS || err == SYSFILE_ERR_WRITEPROT || err == SYSFILE_ERR_PERM)
        err = open_native(p, O_RDONLY, fh);
      return err;
    }
  }
}

t_yol_err path_createsysfile(const char *name, short path, t_int32 type, t_filehandle *fh) {
  if (!fh) return SYSFILE_ERR_PARAM;
  *fh = nullptr;
  if (!name || !*name) return SYSFILE_ERR_PARAM;
  if (path > 0) return SYSFILE_ERR_GENERIC;
  // The default folder's id is exchanged for 0 because native_name parses a name such as
  // "/x/a.txt" as a path only under id 0.
  if (path != 0 && path == path_getdefault()) path = 0;
  std::string p;
  if (!yol_files::native_name(path, name, p, false)) return SYSFILE_ERR_GENERIC;
  int fd;
  bool made = true;
  do {
    // O_EXCL makes creation fail if the file exists, which is how made learns whether this call
    // created it.
    fd = open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == EEXIST) {  // an existing file is opened with its contents untouched
    made = false;
    do {
      fd = open(p.c_str(), O_RDWR | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
  }
  if (fd < 0) return yol_files::last_error();
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return SYSFILE_ERR_GENERIC;
  }
  // Only a file created just now takes over the template's type, creator and dates; an existing
  // one keeps its own.
  if (made && !s_existing_name.empty()) {
    std::string tpl;
    struct stat tst;
    if (yol_files::native_name(s_existing_path, s_existing_name.c_str(), tpl, true) && stat(tpl.c_str(), &tst) == 0) {
      t_uint32 ttype = get_code(tpl, kTypeAttr), tcreator = get_code(tpl, kCreatorAttr);
      if (ttype) put_code(p, kTypeAttr, ttype);
      // The creator of a binary patcher is fixed, whatever the template carries. This is the only
      // use of the type argument here.
      if (static_cast<t_uint32>(type) == kTypeBinaryPatcher) tcreator = kCreatorKernel;
      if (tcreator) put_code(p, kCreatorAttr, tcreator);
      struct timespec times[2] = {tst.st_atim, tst.st_mtim};
      futimens(fd, times);
    }
  }
  t_filehandle x = sysfile_newfd(fd);
  if (!x) {
    close(fd);
    return SYSFILE_ERR_MEMORY;
  }
  *fh = x;
  return 0;
}

// This and the next two functions fail on every call, but clear the output so that the caller is
// not left with an old handle or number.
t_yol_err path_createressysfile(const char *, short, t_int32, t_filehandle *fh) {
  if (fh) *fh = nullptr;
  return SYSFILE_ERR_GENERIC;
}

t_yol_err path_openressysfile(const char *, short, t_filehandle *fh, short) {
  if (fh) *fh = nullptr;
  return SYSFILE_ERR_GENERIC;
}

t_yol_err path_openresfile(const char *, short, short *refnum, short) {
  if (refnum) *refnum = 0;
  return SYSFILE_ERR_GENERIC;
}

t_yol_err path_infoforopensysfile(t_filehandle fh, char *name, short *path) {
  if (!fh || fh->fh_memory || fh->fh_fd < 0) return -1;
  char link[64];
  // Linux shows each open descriptor as a link under /proc/self/fd whose text is the file's
  // current path, so the answer follows a rename made after the open.
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", static_cast<int>(fh->fh_fd));
  char target[MAX_PATH_CHARS];
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return -1;
  target[n] = 0;
  // Pipes and sockets show text such as "pipe:[123]" instead of a path.
  if (target[0] != '/') return -1;
  struct stat st;
  if (fstat(fh->fh_fd, &st) != 0 || st.st_nlink == 0) return -1;  // the file was deleted
  char *slash = std::strrchr(target, '/');
  std::string file = slash + 1;
  // A file directly in the root needs its own case, since cutting at the slash would leave an
  // empty folder: "/a" gives "/" and "a", "/x/a" gives "/x" and "a".
  std::string folder = slash == target ? std::string("/") : std::string(target, static_cast<size_t>(slash - target));
  t_fsref ref;
  if (fsref_fromnative(&ref, folder.c_str()) != 0) return -1;
  short id = path_fromfsref(&ref);
  if (!id) return -1;
  // Outputs are written only after every step has succeeded; name must have room for
  // MAX_FILENAME_CHARS.
  if (name) std::snprintf(name, MAX_FILENAME_CHARS, "%s", file.c_str());
  if (path) *path = id;
  return 0;
}

// ---- Copying, deleting, renaming ----

t_yol_err path_copyfile(short srcpath, const char *srcname, short dstpath, const char *dstname) {
  if (!srcname || !*srcname || !dstname || !*dstname || std::strchr(dstname, '/')) return -1;
  std::string src, dst;
  if (!yol_files::native_name(srcpath, srcname, src, true) || !yol_files::native_name(dstpath, dstname, dst, false))
    return -1;
  // Copying a file onto itself is a success with nothing to do. The check also keeps copy_item
  // from removing a folder that is source and destination at once.
  if (src == dst) return 0;
  return copy_item(src, dst) ? -1 : 0;
}

t_yol_err path_deletefile(const char *name, short path) {
  if (!name || !*name) return -1;
  std::string p;
  if (!yol_files::native_name(path, name, p, true)) return -1;
  struct stat st;
  if (lstat(p.c_str(), &st) != 0) return -1;
  // rmdir takes only an empty folder, so this call cannot delete a folder's contents;
  // path_deletefolder is the one that does.
  int r = S_ISDIR(st.st_mode) ? rmdir(p.c_str()) : unlink(p.c_str());
  return r == 0 ? 0 : -1;
}

t_yol_err path_renamefile(const char *name, short path, const char *newname) {
  if (!name || !*name || !newname || !*newname || std::strchr(newname, '/') || !std::strcmp(newname, ".") ||
      !std::strcmp(newname, ".."))
    return -1;
  std::string from;
  if (!yol_files::native_name(path, name, from, true)) return -1;
  // The new name stays in the item's own folder: "/x/a.txt" renamed to "b.txt" becomes "/x/" plus
  // "b.txt".
  std::string to = from.substr(0, from.rfind('/') + 1) + newname;
  if (to == from) return 0;
  // An item of the new name is never replaced.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These two errors mean that the flag or the call is not supported. Any other error, such as a
  // name already taken, is final.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  struct stat st;  // a file system without the no-replace rename
  if (lstat(to.c_str(), &st) == 0) return -1;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

t_yol_err path_deletefolder(short path, const char *name) {
  std::string p;
  if (!yol_files::native_name(path, name ? name : "", p, true)) return -1;
  // With an empty name the id's own folder is the target, which could be the root; that is
  // refused.
  if (p == "/") return -1;
  return remove_tree(p) ? -1 : 0;
}

// ---- Dates and facts ----

t_yol_err path_getfilecreationdate(const char *name, short path, t_uint32 *date) {
  if (!date) return -1;
  std::string p;
  if (!yol_files::native_name(path, name, p, false)) return -1;
  struct statx sx;
  if (statx(AT_FDCWD, p.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0) return -1;
  // Without a birth time (some file systems keep none) the modification date stands in.
  *date = to1904((sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec);
  return 0;
}

t_yol_err path_getfilemoddate(const char *name, short path, t_uint32 *date) {
  if (!date) return -1;
  std::string p;
  if (!yol_files::native_name(path, name, p, false)) return -1;
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return -1;
  *date = to1904(st.st_mtim.tv_sec);
  return 0;
}

// An empty name joins to the folder itself, so this is the folder's own modification date.
t_yol_err path_getmoddate(short path, t_uint32 *date) { return path_getfilemoddate("", path, date); }

t_yol_err path_setfileinfo(const char *name, short path, t_fileinfo *info) {
  if (!info) return -1;
  std::string p;
  if (!yol_files::native_name(path, name, p, true)) return -1;
  // The alias bit cannot turn a file into a link: only type and creator are kept.
  put_code(p, kTypeAttr, static_cast<t_uint32>(info->type));
  // A code of 0 removes the attribute. The result stays 0 even when the file system stores no such
  // attributes.
  put_code(p, kCreatorAttr, static_cast<t_uint32>(info->creator));
  return 0;
}

short path_namesfolder(short path, const char *name, short nopackage) {
  std::string p;
  if (!yol_files::native_name(path, name, p, true) || !is_dir(p)) return 0;
  if (!nopackage) return 1;
  t_pathobject po;
  t_fileref fr;
  // A folder that cannot be resolved for the package test counts as a plain folder.
  if (pathobject_frompath(&po, path) != 0 || pathobject_getfileref_name(&po, &fr, name) != 0) return 1;
  return fileref_ispackage(&fr) ? 0 : 1;
}

// ---- Folders ----

t_yol_err path_createfolder(short path, const char *name, short *newpath) {
  if (!name || !*name || std::strchr(name, '/')) return -1;
  std::string p;
  if (!yol_files::native_name(path, name, p, false)) return -1;
  // A folder that is already there is as good as a new one, while a file of that name is a
  // failure. errno is read before is_dir can change it.
  if (mkdir(p.c_str(), 0777) != 0 && !(errno == EEXIST && is_dir(p))) return -1;
  short id = folder_id_of(path, name);
  if (!id) return -1;
  if (newpath) *newpath = id;
  return 0;
}

t_yol_err path_createnewfolder(short path, const char *name, short *newpath) {
  if (!name || !*name || std::strchr(name, '/')) return -1;
  std::string p;
  if (!yol_files::native_name(path, name, p, false)) return -1;
  struct stat st;
  // Whatever bears the name, with all its contents, is removed first, so the folder that follows
  // starts out empty.
  if (lstat(p.c_str(), &st) == 0 && remove_tree(p)) return -1;
  return path_createfolder(path, name, newpath);
}

t_yol_err path_copyfolder(short srcpath, short dstpath, const char *name, t_atom_long subfolders, short *newpath) {
  // One set serves the whole recursion, so loops are noticed at any depth.
  std::set<std::pair<uint64_t, uint64_t>> seen;
  return copyfolder(srcpath, dstpath, name, subfolders, newpath, seen);
}

t_folderstate *path_openfolder(short path) {
  if (path > 0) return nullptr;
  t_pathobject po;
  if (pathobject_frompath(&po, path) != 0 || !is_dir(po.po_ref.fs_path)) return nullptr;
  // The cleared block gives null for dir and 0 for both counts. The caller gives the state back
  // with path_closefolder.
  t_folderstate *x = static_cast<t_folderstate *>(sysmem_newptrclear(sizeof(t_folderstate)));
  if (!x) return nullptr;
  x->folder = po;
  return x;
}

short path_foldernextfile(t_folderstate *x, t_int32 *filetype, char *name, short flags) {
  if (!x) return 0;
  if (!x->dir) {
    // A folder that cannot be opened looks like an empty one to the caller.
    x->dir = opendir(x->folder.po_ref.fs_path);
    if (!x->dir) return 0;
  }
  while (struct dirent *e = readdir(x->dir)) {
    const char *n = e->d_name;
    if (!std::strcmp(n, ".") || !std::strcmp(n, "..") || !std::strcmp(n, ".DS_Store")) continue;
    t_fileref fr;
    std::memset(&fr, 0, sizeof fr);
    t_uint32 type = 0;
    x->items++;
    if (pathobject_getfileref_name(&x->folder, &fr, n) == 0) {
      fr.fr_parent = x->folder.po_path;
      if (fr.fr_flags & FILEREF_FLAG_FOLDER) {
        x->folders++;
        if (fileref_ispackage(&fr)) {
          type = fr.fr_type;
          // Without flag 1 the reference kept in last is marked through fileref_forcepackage; the
          // type handed out is the same either way.
          if (!(flags & 1)) fileref_forcepackage(&fr, 1);
        } else {
          type = kTypeFolder;
        }
      } else {
        type = fileref_getfiletype(&fr, flags & 6);
      }
    }
    // An item that cannot be read (a dangling link) is handed out with no type.
    x->last = fr;
    if (filetype) *filetype = static_cast<t_int32>(type);
    if (name) std::snprintf(name, MAX_FILENAME_CHARS, "%s", n);
    return 1;
  }
  return 0;
}

void path_closefolder(t_folderstate *x) {
  if (!x) return;
  if (x->dir) closedir(x->dir);
  sysmem_freeptr(x);
}

// ---- Replacing a file's contents ----

t_yol_err path_overwritefile(const char *srcname, short path, const char *dstname, t_int32 type) {
  if (!srcname || !dstname) return -1;
  if (!std::strcmp(srcname, dstname)) return 0;
  t_filehandle src = nullptr, dst = nullptr;
  // The source is opened before the destination is touched, so a missing source cannot cost the
  // old contents.
  t_yol_err err = path_opensysfile(srcname, path, &src, SYSFILE_READ_PERM);
  if (err) {
    error("%s: error %d renaming file", srcname, static_cast<int>(err));
    return err;
  }
  err = path_opensysfile(dstname, path, &dst, SYSFILE_WRITE_PERM);
  // Any failure to open leads to an attempt to create, and the error reported is then that of the
  // creation.
  if (err) err = path_createsysfile(dstname, path, type, &dst);
  if (err) {
    if (err == SYSFILE_ERR_ACCESS)
      error("%s: file is read-only", dstname);
    else
      error("%s: error %d creating file", dstname, static_cast<int>(err));
    sysfile_close(src);
    return err;
  }
  // The destination is emptied and refilled in place, not exchanged by rename, so links to it and
  // its permissions stay.
  err = sysfile_seteof(dst, 0);
  if (!err) err = sysfile_spoolcopy(src, dst, 0);
  if (!err && fsync(dst->fh_fd) != 0) err = yol_files::last_error();
  sysfile_close(src);
  t_yol_err cerr = sysfile_close(dst);
  if (!err) err = cerr;
  if (err) {
    // The save did not reach the file: the source still holds everything, and the caller is told.
    error("%s: error %d renaming file", srcname, static_cast<int>(err));
    return err;
  }
  std::string p;
  // Done once the contents are on disk; type 0 removes an earlier type.
  if (yol_files::native_name(path, dstname, p, true)) put_code(p, kTypeAttr, static_cast<t_uint32>(type));
  return 0;
}

// ---- Template and temporary files ----

void path_setexistingfile(const char *name, short path) {
  s_existing_name = name ? name : "";
  s_existing_path = s_existing_name.empty() ? 0 : path;
}

t_yol_err path_tempfilename(const char *suffix, char *name, short *path) {
  if (!name || !path) return -1;
  short tp = path_tempfolder();
  if (!tp) return -1;
  while (suffix && *suffix == '.') suffix++;
  // Leading dots were skipped above, so "wav" and ".wav" give the same name. Only a name is made
  // here, no file.
  if (suffix && *suffix)
    std::snprintf(name, MAX_FILENAME_CHARS, "%s.%s", symbol_unique()->s_name, suffix);
  else
    std::snprintf(name, MAX_FILENAME_CHARS, "%s", symbol_unique()->s_name);
  *path = tp;
  return 0;
}

void path_appendtempfile(short path, const char *name) {
  if (!name || !*name) return;
  std::lock_guard<std::mutex> lock(s_temp_lock);
  if (!s_tempfiles) s_tempfiles = new std::vector<TempFile>;
  s_tempfiles->push_back({std::string(name).substr(0, 255), path});
}

void path_deletetempfiles(void) {
  std::vector<TempFile> files;
  {
    std::lock_guard<std::mutex> lock(s_temp_lock);
    if (!s_tempfiles) return;
    // The list is taken over under the lock and worked through outside it, so slow deletions do
    // not hold up path_appendtempfile. A name added meanwhile waits for the next call.
    files.swap(*s_tempfiles);
  }
  for (const TempFile &t : files) path_deletefile(t.name.c_str(), t.path);  // failures are left
}

t_yol_err path_copytotempfile(short srcpath, const char *srcname, short *outpath, char *outname) {
  if (!srcname || !outpath || !outname) return -1;
  const char *dot = std::strrchr(srcname, '.');
  char tmpname[MAX_FILENAME_CHARS];
  short tp = 0;
  // The last suffix is kept so that the copy is recognised like the source: "a.tar.gz" gives a
  // name ending in ".gz".
  if (path_tempfilename(dot ? dot : "", tmpname, &tp)) return -1;
  std::string srcnative;
  t_uint32 type = yol_files::native_name(srcpath, srcname, srcnative, true) ? get_code(srcnative, kTypeAttr) : 0;
  t_filehandle src = nullptr, dst = nullptr;
  // Opening through path_opensysfile lets a file inside a collective be the source, which has no
  // native path and so got type 0 above.
  if (path_opensysfile(srcname, srcpath, &src, SYSFILE_READ_PERM)) return -1;
  if (path_createsysfile(tmpname, tp, static_cast<t_int32>(type), &dst)) {
    sysfile_close(src);
    return -1;
  }
  t_yol_err err = sysfile_spoolcopy(src, dst, 0);
  sysfile_close(src);
  t_yol_err cerr = sysfile_close(dst);
  // The close of the written file counts too; after either error the partial copy is deleted.
  if (err || cerr) {
    path_deletefile(tmpname, tp);
    return -1;
  }
  // Only a finished copy is put on the list for deletion at quit.
  path_appendtempfile(tp, tmpname);
  *outpath = tp;
  std::snprintf(outname, MAX_FILENAME_CHARS, "%s", tmpname);
  return 0;
}

YOL_END_C
