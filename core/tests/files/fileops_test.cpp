// File and folder operations: opening and creating, copying, renaming, deleting, dates, folder
// iteration, saves and temporary files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "files_fixture.h"
#include "files/path_internal.h"
#include "files/sysfile_internal.h"
#include "yol/ext_path.h"

namespace {

// A namespace-scope variable, so the environment is registered before main runs the tests.
// GoogleTest owns the environment, and the pointer itself is never read.
[[maybe_unused]] ::testing::Environment *const s_root_env =
    ::testing::AddGlobalTestEnvironment(new filestest::TempRoot("fileops_test"));

using filestest::folder_id;

// The file-size limit lowered for the test's life, so writes past it fail (EFBIG) as a full disk
// would.
class FileSizeLimit {
 public:
  // The signal is ignored before the limit drops, because the default action of SIGXFSZ ends the
  // process; ignored, the write returns an error. The limit covers the whole process, test output
  // to a file included, so objects of this type belong in a small block around the call under
  // test.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldsig_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = old_;
    // Lowers the soft limit alone. The hard limit stays, so the destructor can raise the soft one
    // again without privileges.
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    // The limit goes back first: with the signal's old action restored earlier, a write past the
    // low limit could end the process.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldsig_);
  }

 private:
  struct rlimit old_;
  void (*oldsig_)(int);
};

class FileopsTest : public filestest::FolderTest {
 protected:
  bool exists(const std::string &rel) const {
    struct stat st;
    // lstat looks at the item itself, so a link counts as existing even when its target is gone.
    return lstat(at(rel).c_str(), &st) == 0;
  }
  void mkdirs(const std::string &rel) const { ASSERT_EQ(mkdir(at(rel).c_str(), 0777), 0) << rel; }
  // Gives the folder's names sorted, since the order of iteration is not fixed. The types are
  // sorted along with them, so types[i] belongs to names[i] as long as the caller passes an empty
  // vector.
  std::vector<std::string> list(short path, std::vector<t_int32> *types = nullptr) const {
    std::vector<std::pair<std::string, t_int32>> items;
    t_folderstate *fs = path_openfolder(path);
    EXPECT_NE(fs, nullptr);
    char name[MAX_FILENAME_CHARS];
    t_int32 type = 0;
    while (fs && path_foldernextfile(fs, &type, name, 0)) items.emplace_back(name, type);
    path_closefolder(fs);
    std::sort(items.begin(), items.end());
    std::vector<std::string> names;
    for (auto &i : items) {
      names.push_back(i.first);
      if (types) types->push_back(i.second);
    }
    return names;
  }
};

constexpr t_int32 kFold = 0x666F6C64;  // 'fold'
constexpr t_int32 kText = 0x54455854;  // 'TEXT'

TEST_F(FileopsTest, CreateKeepsAnExistingFilesContents) {
  put("keep.txt", "0123456789");
  t_filehandle fh = nullptr;
  ASSERT_EQ(path_createsysfile("keep.txt", path_, kText, &fh), 0);
  // The count goes in by pointer and the write starts at byte 0, so 3 bytes replace "012".
  t_atom_long n = 3;
  EXPECT_EQ(sysfile_write(fh, &n, "abc"), 0);
  EXPECT_EQ(sysfile_close(fh), 0);
  EXPECT_EQ(get("keep.txt"), "abc3456789");  // the old tail stays unless the caller sets the end
  // A folder has no data to open or create.
  mkdirs("sub");
  EXPECT_NE(path_createsysfile("sub", path_, kText, &fh), 0);
  // fh still held the handle closed above, so null here shows that the failed call cleared it.
  EXPECT_EQ(fh, nullptr);
}

TEST_F(FileopsTest, CreateTakesAFullNameWithTheDefaultFolder) {
  mkdirs("a");
  short a = folder_id(at("a"));
  char full[MAX_PATH_CHARS];
  // The full name points into "a" while the default folder is its parent. The folder in the name
  // must win, hence the checks that a/new.txt exists and new.txt does not.
  ASSERT_EQ(path_topotentialname(a, "new.txt", full, 0), 0);
  // The default folder is shared by the whole process, so it is saved here and put back at the
  // end.
  short before = path_getdefault();
  path_setdefault(path_, 0);
  ASSERT_EQ(path_getdefault(), path_);
  t_filehandle fh = nullptr;
  EXPECT_EQ(path_createsysfile(full, path_getdefault(), kText, &fh), 0) << full;
  if (fh) sysfile_close(fh);
  EXPECT_TRUE(exists("a/new.txt"));
  EXPECT_FALSE(exists("new.txt"));
  // A plain name with path id 0 lands in the default folder.
  ASSERT_EQ(path_createsysfile("plain.txt", 0, kText, &fh), 0);
  sysfile_close(fh);
  EXPECT_TRUE(exists("plain.txt"));
  path_setdefault(before, 0);
}

TEST_F(FileopsTest, OpenAnswersFileCodes) {
  // Never used as a handle: a value other than null makes the checks below show that a failed open
  // clears it.
  t_filehandle fh = reinterpret_cast<t_filehandle>(1);
  EXPECT_EQ(path_opensysfile("missing.txt", path_, &fh, SYSFILE_READ_PERM), SYSFILE_ERR_NOTFOUND);
  EXPECT_EQ(fh, nullptr);
  mkdirs("folder");
  EXPECT_EQ(path_opensysfile("folder", path_, &fh, SYSFILE_READ_PERM), -1);
  EXPECT_EQ(path_opensysfile("x", 12, &fh, SYSFILE_READ_PERM), -1);  // a collective id
  EXPECT_EQ(fh, nullptr);
  EXPECT_EQ(path_openressysfile("x", path_, &fh, SYSFILE_READ_PERM), -1);  // no resource files here
  EXPECT_EQ(path_createressysfile("x", path_, kText, &fh), -1);
  EXPECT_EQ(fh, nullptr);
  EXPECT_FALSE(exists("x"));
}

// Stands in for the collective layer: knows one entry, "in.txt" in id 10, and answers -43 to
// anything else. The bytes are static so they outlive the call, whether or not the handle copies
// them.
t_yol_err fake_collective_open(const char *name, short path, t_filehandle *fh, short) {
  static char bytes[] = "entry";
  if (path != 10 || std::strcmp(name, "in.txt")) return -43;
  return sysfile_openptrsize(bytes, 5, 0, fh);
}

TEST_F(FileopsTest, CollectiveIdsGoToTheCollectiveLayer) {
  t_filehandle fh = nullptr;
  EXPECT_EQ(path_opensysfile("in.txt", 10, &fh, SYSFILE_READ_PERM), -1);  // no layer yet
  path_setcollectiveopen(fake_collective_open);
  ASSERT_EQ(path_opensysfile("in.txt", 10, &fh, SYSFILE_READ_PERM), 0);
  char buf[8];
  t_atom_long n = 8;
  EXPECT_EQ(sysfile_read(fh, &n, buf), 0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "entry");
  sysfile_close(fh);
  // The layer's own error comes back unchanged, unlike the -1 given when no layer is set.
  EXPECT_EQ(path_opensysfile("other.txt", 10, &fh, SYSFILE_READ_PERM), -43);
  EXPECT_EQ(fh, nullptr);
  path_setcollectiveopen(nullptr);
}

TEST_F(FileopsTest, InfoForAnOpenHandle) {
  put("info.txt", "x");
  t_filehandle fh = nullptr;
  ASSERT_EQ(path_opensysfile("info.txt", path_, &fh, SYSFILE_READ_PERM), 0);
  char name[MAX_FILENAME_CHARS] = "";
  short p = 0;
  EXPECT_EQ(path_infoforopensysfile(fh, name, &p), 0);
  EXPECT_STREQ(name, "info.txt");
  EXPECT_EQ(p, path_);
  sysfile_close(fh);
  t_filehandle mem = nullptr;
  ASSERT_EQ(sysfile_openptrsize(name, 1, 0, &mem), 0);
  // A handle over memory has no file behind it, so there is no name or folder to report.
  EXPECT_EQ(path_infoforopensysfile(mem, name, &p), -1);
  sysfile_close(mem);
}

TEST_F(FileopsTest, CopyReplacesAndCopiesPackagesWhole) {
  put("src.txt", "new contents");
  put("dst.txt", "old");
  EXPECT_EQ(path_copyfile(path_, "src.txt", path_, "dst.txt"), 0);
  EXPECT_EQ(get("dst.txt"), "new contents");
  mkdirs("pkg.app");
  mkdirs("pkg.app/Contents");
  put("pkg.app/Contents/data", "inside");
  ASSERT_EQ(symlink("data", at("pkg.app/Contents/link").c_str()), 0);
  mkdirs("out");
  short out = folder_id(at("out"));
  EXPECT_EQ(path_copyfile(path_, "pkg.app", out, "copy.app"), 0);
  EXPECT_EQ(get("out/copy.app/Contents/data"), "inside");
  char target[64] = {0};
  // readlink adds no ending zero. The zeroed buffer and the size less one keep the text
  // terminated.
  EXPECT_GT(readlink(at("out/copy.app/Contents/link").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "data");  // links stay links
  EXPECT_EQ(path_copyfile(path_, "missing", out, "m"), -1);
}

TEST_F(FileopsTest, FailedCopyLeavesTheDestination) {
  put("big.bin", std::string(20000, 'b'));
  put("dst.bin", "precious");
  {
    FileSizeLimit limit(4096);
    // 20000 bytes against a limit of 4096: the copy cannot finish. Neither the old destination nor
    // the folder listing may show that it was tried.
    EXPECT_EQ(path_copyfile(path_, "big.bin", path_, "dst.bin"), -1);
  }
  EXPECT_EQ(get("dst.bin"), "precious");
  std::vector<std::string> names = list(path_);
  EXPECT_EQ(names, (std::vector<std::string>{"big.bin", "dst.bin"}));  // no copy left behind
}

TEST_F(FileopsTest, DeleteAndRename) {
  put("a.txt", "a");
  put("b.txt", "b");
  mkdirs("empty");
  mkdirs("full");
  put("full/x", "x");
  // POSIX rename would replace b.txt without a word, so path_renamefile itself has to refuse a
  // taken name.
  EXPECT_EQ(path_renamefile("a.txt", path_, "b.txt"), -1);  // an existing item is never replaced
  EXPECT_EQ(get("b.txt"), "b");
  EXPECT_EQ(path_renamefile("a.txt", path_, "sub/c.txt"), -1);
  EXPECT_EQ(path_renamefile("a.txt", path_, "c.txt"), 0);
  EXPECT_EQ(get("c.txt"), "a");
  EXPECT_EQ(path_renamefile("nothing", path_, "d.txt"), -1);
  EXPECT_EQ(path_deletefile("c.txt", path_), 0);
  EXPECT_FALSE(exists("c.txt"));
  EXPECT_EQ(path_deletefile("empty", path_), 0);
  EXPECT_FALSE(exists("empty"));
  EXPECT_EQ(path_deletefile("full", path_), -1);
  EXPECT_EQ(path_deletefile("c.txt", path_), -1);
}

TEST_F(FileopsTest, DatesAreSecondsSince1904) {
  put("d.txt", "d");
  // Access time first, then modification time. The differing values show which one is read, and
  // the 500 nanoseconds must not change the result. 2082844800 is the number of seconds from 1904
  // to 1970: 1600000000 + 2082844800 = 3682844800, which fits 32 bits only when unsigned.
  struct timespec times[2] = {{1000000000, 0}, {1600000000, 500}};
  ASSERT_EQ(utimensat(AT_FDCWD, at("d.txt").c_str(), times, 0), 0);
  t_uint32 date = 0;
  EXPECT_EQ(path_getfilemoddate("d.txt", path_, &date), 0);
  EXPECT_EQ(date, 1600000000u + 2082844800u);
  // Set after d.txt was made, because adding a file changes the folder's own modification time.
  ASSERT_EQ(utimensat(AT_FDCWD, dir_.c_str(), times, 0), 0);
  EXPECT_EQ(path_getmoddate(path_, &date), 0);
  EXPECT_EQ(date, 1600000000u + 2082844800u);
  EXPECT_EQ(path_getfilecreationdate("d.txt", path_, &date), 0);
  EXPECT_GT(date, 3000000000u);  // some time after 1999
  EXPECT_EQ(path_getfilemoddate("none.txt", path_, &date), -1);
  EXPECT_EQ(path_getfilecreationdate("none.txt", path_, &date), -1);
  t_fileinfo info = {kText, 0x79617070, 0, 0};
  EXPECT_EQ(path_setfileinfo("d.txt", path_, &info), 0);
  EXPECT_EQ(path_setfileinfo("none.txt", path_, &info), -1);
}

TEST_F(FileopsTest, FoldersCreatedAndMadeNew) {
  short sub = 0, again = 0;
  EXPECT_EQ(path_createfolder(path_, "sub", &sub), 0);
  EXPECT_LT(sub, 0);
  put("sub/f.txt", "f");
  EXPECT_EQ(path_createfolder(path_, "sub", &again), 0);  // an existing folder is used
  EXPECT_EQ(again, sub);
  EXPECT_TRUE(exists("sub/f.txt"));
  put("file", "x");
  EXPECT_EQ(path_createfolder(path_, "file", &again), -1);
  EXPECT_EQ(path_namesfolder(path_, "sub", 0), 1);
  EXPECT_EQ(path_namesfolder(path_, "file", 0), 0);
  EXPECT_EQ(path_namesfolder(path_, "missing", 0), 0);
  mkdirs("sub/deeper");
  put("sub/deeper/g", "g");
  short fresh = 0;
  // Unlike path_createfolder, this one must empty a folder that exists, nested folders included.
  EXPECT_EQ(path_createnewfolder(path_, "sub", &fresh), 0);
  EXPECT_TRUE(exists("sub"));
  EXPECT_TRUE(list(fresh).empty());
}

TEST_F(FileopsTest, DeleteFolderRemovesLinksNotTheirTargets) {
  mkdirs("kept");
  put("kept/k.txt", "k");
  mkdirs("gone");
  mkdirs("gone/inner");
  put("gone/inner/i.txt", "i");
  ASSERT_EQ(symlink(at("kept").c_str(), at("gone/link").c_str()), 0);
  ASSERT_EQ(symlink(at("kept/k.txt").c_str(), at("gone/filelink").c_str()), 0);
  EXPECT_EQ(path_deletefolder(path_, "gone"), 0);
  EXPECT_FALSE(exists("gone"));
  EXPECT_EQ(get("kept/k.txt"), "k");
  short kept = folder_id(at("kept"));
  EXPECT_EQ(path_deletefolder(kept, nullptr), 0);  // the folder itself
  EXPECT_FALSE(exists("kept"));
  EXPECT_NE(path_deletefolder(path_, "gone"), 0);
}

TEST_F(FileopsTest, IterationSkipsDotEntriesAndDsStore) {
  put(".hidden", "h");
  put(".DS_Store", "d");
  put("a.txt", "a");
  mkdirs("f");
  std::vector<t_int32> types;
  // "." and ".." are left out, but other dot names are not: ".hidden" is listed and sorts first.
  EXPECT_EQ(list(path_, &types), (std::vector<std::string>{".hidden", "a.txt", "f"}));
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[2], kFold);
  EXPECT_EQ(path_openfolder(7), nullptr);  // a collective
  path_closefolder(nullptr);
}

TEST_F(FileopsTest, CopyFolderTopOnlyOrWhole) {
  mkdirs("src");
  put("src/one.txt", "1");
  mkdirs("src/pkg.app");
  put("src/pkg.app/in", "p");
  mkdirs("src/deep");
  put("src/deep/two.txt", "2");
  ASSERT_EQ(symlink(at("src").c_str(), at("src/deep/loop").c_str()), 0);  // a link back up
  short src = folder_id(at("src"));
  // Without file kinds, no folder is a package: a folder is left out of a top-only copy.
  short top = 0;
  // The fourth argument chooses the depth: 0 copies the top level, 1 copies subfolders too.
  EXPECT_EQ(path_copyfolder(src, path_, "top", 0, &top), 0);
  EXPECT_LT(top, 0);
  EXPECT_EQ(list(top), (std::vector<std::string>{"one.txt"}));
  short whole = 0;
  EXPECT_EQ(path_copyfolder(src, path_, "whole", 1, &whole), 0);
  EXPECT_EQ(get("whole/one.txt"), "1");
  EXPECT_EQ(get("whole/pkg.app/in"), "p");
  EXPECT_EQ(get("whole/deep/two.txt"), "2");
  EXPECT_FALSE(exists("whole/deep/loop/one.txt"));  // the loop is not followed forever
  // Copying a folder into itself stops at the copy.
  short inside = 0;
  // The copy lies inside its own source, so a walk that entered "again" would copy it into itself
  // without end.
  EXPECT_EQ(path_copyfolder(src, src, "again", 1, &inside), 0);
  EXPECT_EQ(get("src/again/one.txt"), "1");
  EXPECT_FALSE(exists("src/again/again"));
}

TEST_F(FileopsTest, OverwriteReplacesContentsAndReportsFailures) {
  yoltest::ConsoleCapture cap;
  put("same.txt", "s");
  // Source and destination are the same file, so opening it for writing and cutting it short would
  // lose the data.
  EXPECT_EQ(path_overwritefile("same.txt", path_, "same.txt", kText), 0);
  EXPECT_EQ(get("same.txt"), "s");
  put("saved.tmp", "short");
  put("doc.txt", "a longer old document");
  // The new contents are 5 bytes and the old ones 21. Nothing of the old tail may stay, in
  // contrast to path_createsysfile, which keeps it.
  EXPECT_EQ(path_overwritefile("saved.tmp", path_, "doc.txt", kText), 0);
  EXPECT_EQ(get("doc.txt"), "short");
  EXPECT_EQ(path_overwritefile("saved.tmp", path_, "newdoc.txt", kText), 0);  // created when missing
  EXPECT_EQ(get("newdoc.txt"), "short");
  EXPECT_EQ(cap.count(), 0u);
  EXPECT_EQ(path_overwritefile("absent.tmp", path_, "doc.txt", kText), SYSFILE_ERR_NOTFOUND);
  EXPECT_TRUE(cap.contains("absent.tmp: error -43 renaming file"));
  // A save cut short by a failing write is reported, never answered as a success.
  put("bigsave.tmp", std::string(50000, 'w'));
  cap.clear();
  t_yol_err err;
  {
    FileSizeLimit limit(8192);
    err = path_overwritefile("bigsave.tmp", path_, "doc.txt", kText);
  }
  EXPECT_NE(err, 0);
  EXPECT_TRUE(cap.contains("bigsave.tmp: error"));
  EXPECT_EQ(get("bigsave.tmp").size(), 50000u);  // the saved data is still there
}

TEST_F(FileopsTest, TemporaryFiles) {
  put("orig.json", "{}");
  short tp = 0;
  char name[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_tempfilename("..json", name, &tp), 0);
  EXPECT_EQ(tp, path_tempfolder());
  std::string n = name;
  // Shows there is more than the suffix, and keeps n.size() - 5 from wrapping below zero in the
  // next check.
  ASSERT_GT(n.size(), 5u);
  EXPECT_EQ(n.substr(n.size() - 5), ".json");
  short outpath = 0;
  char outname[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_copytotempfile(path_, "orig.json", &outpath, outname), 0);
  EXPECT_EQ(outpath, path_tempfolder());
  EXPECT_NE(std::string(outname), n);  // a new unique name each time
  t_fsref ref;
  ASSERT_EQ(path_tofsref(outpath, outname, &ref), 0);
  std::ifstream in(ref.fs_path);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "{}");
  EXPECT_EQ(path_copytotempfile(path_, "nothing.json", &outpath, outname), -1);
  path_deletetempfiles();
  struct stat st;
  EXPECT_NE(stat(ref.fs_path, &st), 0);
}

TEST_F(FileopsTest, TemplateFileGivesItsDates) {
  put("template.txt", "t");
  struct timespec times[2] = {{1200000000, 0}, {1300000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, at("template.txt").c_str(), times, 0), 0);
  // Stays in force for files created from now on, until the null call below clears it. made.txt
  // then carries the template's modification date and not the current time.
  path_setexistingfile("template.txt", path_);
  t_filehandle fh = nullptr;
  ASSERT_EQ(path_createsysfile("made.txt", path_, kText, &fh), 0);
  sysfile_close(fh);
  // Cleared before the next create: plain.txt must get a date of its own, and later tests must not
  // inherit the template.
  path_setexistingfile(nullptr, 0);
  t_uint32 date = 0;
  EXPECT_EQ(path_getfilemoddate("made.txt", path_, &date), 0);
  EXPECT_EQ(date, 1300000000u + 2082844800u);
  ASSERT_EQ(path_createsysfile("plain.txt", path_, kText, &fh), 0);
  sysfile_close(fh);
  EXPECT_EQ(path_getfilemoddate("plain.txt", path_, &date), 0);
  EXPECT_NE(date, 1300000000u + 2082844800u);
}

}  // namespace
