// Writing a file so that it takes an older file's place only once it is complete.
#include <fcntl.h>
#include <sys/stat.h>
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
