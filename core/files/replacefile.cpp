// Writing a file so that it takes an older file's place only once it is complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/sysfile_internal.h"

namespace {

std::atomic<unsigned> s_counter{0};

// Makes the folder's new entry durable, so that a crash right after the rename finds one of the
// two files; a folder that cannot be opened is no error: the data itself is on the disk.
void sync_folder(const std::string &file) {
  const std::string folder = file.substr(0, file.rfind('/') + 1);
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The extended attributes of an open file (the file types among them), as one text; false when
// they cannot be read or are many.
bool attributes_of(int fd, std::string &out) {
  char names[1024];
  const ssize_t n = flistxattr(fd, names, sizeof names);
  if (n < 0) return false;
  out.clear();
  for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[256];
    const ssize_t v = fgetxattr(fd, names + at, value, sizeof value);
    if (v < 0) return false;
    out.append(names + at).append(1, '=').append(value, static_cast<size_t>(v)).append(1, 0);
  }
  return true;
}

// Whether the file dst is what renaming the open file fd onto it would leave: a file of one name
// (no link) with the same bytes (read from the start), extended attributes, mode and owner. Files
// past a few megabytes are taken as different unread.
bool same_file(int fd, const std::string &dst) {
  constexpr off_t kMostCompared = 4 << 20;
  struct stat a, b;
  if (fstat(fd, &a) != 0 || lstat(dst.c_str(), &b) != 0 || !S_ISREG(b.st_mode) || b.st_nlink != 1 ||
      a.st_size != b.st_size || a.st_size > kMostCompared || a.st_mode != b.st_mode || a.st_uid != b.st_uid ||
      a.st_gid != b.st_gid)
    return false;
  const int other = open(dst.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (other < 0) return false;
  std::string mine, theirs;
  bool same = attributes_of(fd, mine) && attributes_of(other, theirs) && mine == theirs;
  char a_bytes[4096], b_bytes[4096];
  for (off_t at = 0; same && at < a.st_size;) {
    const ssize_t n = pread(fd, a_bytes, sizeof a_bytes, at);
    same = n > 0 && pread(other, b_bytes, static_cast<size_t>(n), at) == n &&
           std::memcmp(a_bytes, b_bytes, static_cast<size_t>(n)) == 0;
    at += n > 0 ? n : 0;
  }
  close(other);
  return same;
}

}  // namespace

YOL_BEGIN_C

t_yol_err path_replacefile(const char *name, short path, t_int32 type, t_path_writefn write, void *arg) {
  if (!name || !*name || std::strchr(name, '/') || !write) return SYSFILE_ERR_PARAM;
  std::string dst;
  if (!yol_files::native_name(path, name, dst, false)) return SYSFILE_ERR_DIRNOTFOUND;
  // A short hidden name beside it, unique in this process: a long file name still fits.
  char tmpname[64];
  std::snprintf(tmpname, sizeof tmpname, ".yolreplace-%ld-%u", static_cast<long>(getpid()), s_counter++);
  t_filehandle fh = nullptr;
  t_yol_err err = path_createsysfile(tmpname, path, type, &fh);
  if (err) return err;
  std::string tmp = dst.substr(0, dst.rfind('/') + 1) + tmpname;
  struct stat old;
  if (stat(dst.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fh->fh_fd, old.st_mode & 07777);
  err = sysfile_seteof(fh, 0);  // what an earlier process of the same id may have left
  if (!err) err = write(fh, arg);
  // A file that already holds exactly these bytes stays as it is (the preferences are written at
  // every quit, mostly unchanged): no flush to the disk, no new entry in the folder.
  if (!err && same_file(fh->fh_fd, dst)) {
    sysfile_close(fh);
    unlink(tmp.c_str());
    return 0;
  }
  if (!err && fsync(fh->fh_fd) != 0) err = yol_files::last_error();
  const t_yol_err closed = sysfile_close(fh);
  if (!err) err = closed;
  if (!err && rename(tmp.c_str(), dst.c_str()) != 0) err = yol_files::last_error();
  if (err) {
    unlink(tmp.c_str());
    return err;
  }
  sync_folder(dst);
  return 0;
}

YOL_END_C
