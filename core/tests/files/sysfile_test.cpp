// File handles: memory handles, windows, plain files, text files, copying between handles.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "files/path_internal.h"
#include "files/sysfile_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_sysmem.h"

namespace {

// The initializer registers the environment before main runs, and GoogleTest takes ownership of
// it, so nothing here deletes it. The variable exists only to make that call, hence the unused
// mark.
[[maybe_unused]] ::testing::Environment *const s_root_env =
    ::testing::AddGlobalTestEnvironment(new filestest::TempRoot("sysfile_test"));

class SysfileTest : public filestest::FolderTest {
 protected:
  // A failed open is recorded but does not stop the test, and the caller may then get a null
  // handle.
  t_filehandle open(const char *name, short perm = SYSFILE_RW_PERM) const {
    t_filehandle fh = nullptr;
    EXPECT_EQ(path_opensysfile(name, path_, &fh, perm), 0) << name;
    return fh;
  }
  // Reads a file through sysfile_readtextfile and answers the handle's bytes.
  std::string readtext(const char *name, t_atom_long flags, t_yol_err *result = nullptr, t_atom_long limit = 0) {
    t_filehandle fh = open(name, SYSFILE_READ_PERM);
    t_handle h = sysmem_newhandle(0);
    t_yol_err err = sysfile_readtextfile(fh, h, limit, flags);
    if (result) *result = err;
    // The length comes from the handle, not from a zero byte, so an added terminator shows up in
    // the result and can be tested.
    std::string out(*h, sysmem_handlesize(h));
    sysmem_freehandle(h);
    sysfile_close(fh);
    return out;
  }
};

// The file handle only borrows the memory. The caller owns both and must close the file handle
// before freeing hout's block.
t_filehandle memhandle(const std::string &bytes, t_handle *hout) {
  t_handle h = sysmem_newhandle(bytes.size());
  std::memcpy(*h, bytes.data(), bytes.size());
  t_filehandle fh = nullptr;
  EXPECT_EQ(sysfile_openhandle(h, 0, &fh), 0);
  *hout = h;
  return fh;
}

TEST(SysfileMemory, ReadsAreCutAtTheEndAndNeverFail) {
  t_handle h;
  t_filehandle fh = memhandle("0123456789", &h);
  char buf[8];
  // Ten bytes read four at a time give 4, 4, 2 and then 0. The status stays 0 throughout, so the
  // end shows only in the count, unlike a plain file, which answers SYSFILE_ERR_EOF.
  t_atom_long expect[] = {4, 4, 2, 0};
  std::string got;
  for (t_atom_long e : expect) {
    // The count goes in as the request and comes out as the bytes read, so it must be set again
    // for each call.
    t_atom_long n = 4;
    EXPECT_EQ(sysfile_read(fh, &n, buf), 0);
    EXPECT_EQ(n, e);
    got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, "0123456789");
  t_atom_long len = 0;
  EXPECT_EQ(sysfile_geteof(fh, &len), 0);
  EXPECT_EQ(len, 10);
  // A memory handle cannot be written.
  t_atom_long n = 1;
  EXPECT_NE(sysfile_write(fh, &n, "x"), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(sysfile_close(fh), 0);
  EXPECT_EQ(std::string(*h, 10), "0123456789");  // borrowed: still the caller's
  sysmem_freehandle(h);
}

TEST(SysfileMemory, PositionModes) {
  struct Case {
    // Targets are clamped to 0..10. From the end, 10 + 5 stays 10 and 10 - 15 becomes 0; from mark
    // 3, 3 - 9 becomes 0 and 3 + 20 becomes 10.
    t_atom_long start, mode, offset, expect;
  } cases[] = {
      {3, SYSFILE_FROMLEOF, 5, 10},   {3, SYSFILE_FROMLEOF, -5, 5},  {3, SYSFILE_FROMLEOF, -15, 0},
      {3, SYSFILE_FROMSTART, -2, 0},  {3, SYSFILE_FROMSTART, 7, 7},  {3, SYSFILE_FROMSTART, 70, 10},
      {3, SYSFILE_FROMMARK, 4, 7},    {3, SYSFILE_FROMMARK, -9, 0},  {3, SYSFILE_FROMMARK, 20, 10},
      {10, SYSFILE_FROMMARK, -4, 10},  // at the end already: nothing changes
      {3, 9, 2, 3},                    // unknown mode: nothing changes
  };
  for (const Case &c : cases) {
    t_handle h;
    t_filehandle fh = memhandle("0123456789", &h);
    ASSERT_EQ(sysfile_setpos(fh, SYSFILE_FROMSTART, c.start), 0);
    EXPECT_EQ(sysfile_setpos(fh, c.mode, c.offset), 0);
    // No expected position is -1, so this start value exposes a position that was never written.
    t_atom_long pos = -1;
    EXPECT_EQ(sysfile_getpos(fh, &pos), 0);
    EXPECT_EQ(pos, c.expect) << "start " << c.start << " mode " << c.mode << " offset " << c.offset;
    sysfile_close(fh);
    sysmem_freehandle(h);
  }
}

TEST(SysfileMemory, SetEofWithinTheBlockOnly) {
  t_handle h;
  t_filehandle fh = memhandle("0123456789", &h);
  ASSERT_EQ(sysfile_setpos(fh, SYSFILE_FROMSTART, 8), 0);
  EXPECT_EQ(sysfile_seteof(fh, 5), 0);
  t_atom_long pos = 0, len = 0;
  sysfile_getpos(fh, &pos);
  sysfile_geteof(fh, &len);
  EXPECT_EQ(pos, 5);  // pulled back to the new end
  EXPECT_EQ(len, 5);
  EXPECT_EQ(sysfile_seteof(fh, 10), 0);  // the block still has room
  // The limit is the block's size of 10, not the current length. Both refused calls must leave the
  // length at 10, which is read back below.
  EXPECT_EQ(sysfile_seteof(fh, 11), -1);
  EXPECT_EQ(sysfile_seteof(fh, -1), -1);
  sysfile_geteof(fh, &len);
  EXPECT_EQ(len, 10);
  sysfile_close(fh);
  sysmem_freehandle(h);
}

TEST(SysfileMemory, PointerHandleLeavesTheCallersBytes) {
  char *block = static_cast<char *>(sysmem_newptr(6));
  std::memcpy(block, "abcdef", 6);
  t_filehandle fh = nullptr;
  // The handle covers "bcde" only, so reading or closing it must touch neither the byte before it
  // nor the one after.
  ASSERT_EQ(sysfile_openptrsize(block + 1, 4, 0, &fh), 0);
  char *all = nullptr;
  // The bytes come back in a new block that the caller frees; its size is the only record of the
  // length.
  ASSERT_EQ(sysfile_readtoptr(fh, &all), 0);
  EXPECT_EQ(std::string(all, sysmem_ptrsize(all)), "bcde");
  sysmem_freeptr(all);
  EXPECT_EQ(sysfile_close(fh), 0);
  EXPECT_EQ(std::string(block, 6), "abcdef");
  sysmem_freeptr(block);
  EXPECT_EQ(sysfile_openptrsize(nullptr, 3, 0, &fh), SYSFILE_ERR_PARAM);
  // fh still held the closed handle's address, so this shows that a failed open resets it to null.
  EXPECT_EQ(fh, nullptr);
}

TEST_F(SysfileTest, PlainFileReadWriteAndEndOfFile) {
  t_filehandle fh = nullptr;
  ASSERT_EQ(path_createsysfile("a.bin", path_, 0, &fh), 0);
  t_atom_long n = 6;
  EXPECT_EQ(sysfile_write(fh, &n, "hello!"), 0);
  EXPECT_EQ(n, 6);
  t_atom_long pos = 0, len = 0;
  EXPECT_EQ(sysfile_getpos(fh, &pos), 0);
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(sysfile_geteof(fh, &len), 0);
  EXPECT_EQ(len, 6);
  EXPECT_EQ(sysfile_setpos(fh, SYSFILE_FROMLEOF, -2), 0);
  char buf[8];
  n = 8;
  // Two bytes before the end of six is position 4, so a request for 8 delivers 2. They are valid
  // although the call answers an error, and n tells how many there are.
  EXPECT_EQ(sysfile_read(fh, &n, buf), SYSFILE_ERR_EOF);  // the end came before the count
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "o!");
  // A plain file refuses a position before its start, where a memory handle or a window would stop
  // at 0.
  EXPECT_EQ(sysfile_setpos(fh, SYSFILE_FROMMARK, -100), SYSFILE_ERR_POS);
  EXPECT_EQ(sysfile_seteof(fh, 3), 0);
  EXPECT_EQ(sysfile_close(fh), 0);
  EXPECT_EQ(get("a.bin"), "hel");
}

TEST_F(SysfileTest, WindowConfinesReadsAndPositions) {
  std::string bytes;
  // The letters repeat every 26 bytes, so a read from the wrong place shows unless it is off by a
  // multiple of 26.
  for (int i = 0; i < 300; i++) bytes += static_cast<char>('a' + i % 26);
  put("w.bin", bytes);
  t_filehandle fh = open("w.bin", SYSFILE_READ_PERM);
  // The window covers file bytes 50 to 149, and from here on positions and length count from its
  // start.
  ASSERT_EQ(sysfile_subfile(fh, 50, 100), 0);
  t_atom_long len = 0, pos = -1;
  EXPECT_EQ(sysfile_geteof(fh, &len), 0);
  EXPECT_EQ(len, 100);
  EXPECT_EQ(sysfile_getpos(fh, &pos), 0);
  EXPECT_EQ(pos, 0);
  char buf[200];
  EXPECT_EQ(sysfile_setpos(fh, SYSFILE_FROMSTART, 90), 0);
  // Position 90 leaves 10 of the window's 100 bytes, so 50 shrinks to 10. They come from file byte
  // 50 + 90 = 140, and a read that was merely cut short still answers 0.
  t_atom_long n = 50;
  EXPECT_EQ(sysfile_read(fh, &n, buf), 0);
  EXPECT_EQ(n, 10);  // cut at the window's end
  EXPECT_EQ(std::string(buf, 10), bytes.substr(140, 10));
  EXPECT_EQ(sysfile_setpos(fh, SYSFILE_FROMSTART, 150), 0);
  EXPECT_EQ(sysfile_getpos(fh, &pos), 0);
  EXPECT_EQ(pos, 100);
  n = 4;
  // With nothing left in the window the read does answer the end-of-file error, unlike a memory
  // handle.
  EXPECT_EQ(sysfile_read(fh, &n, buf), SYSFILE_ERR_EOF);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(sysfile_setpos(fh, SYSFILE_FROMMARK, -500), 0);  // at the end: nothing changes
  EXPECT_EQ(sysfile_getpos(fh, &pos), 0);
  EXPECT_EQ(pos, 100);
  // 100 - 130 falls before the window and stops at its start, not at a file byte in front of it.
  EXPECT_EQ(sysfile_setpos(fh, SYSFILE_FROMLEOF, -130), 0);
  EXPECT_EQ(sysfile_getpos(fh, &pos), 0);
  EXPECT_EQ(pos, 0);
  sysfile_close(fh);
}

TEST_F(SysfileTest, ReadWholeFileToPointerAndHandle) {
  put("whole.txt", "some bytes");
  t_filehandle fh = open("whole.txt", SYSFILE_READ_PERM);
  char *p = nullptr;
  ASSERT_EQ(sysfile_readtoptr(fh, &p), 0);
  EXPECT_EQ(std::string(p, sysmem_ptrsize(p)), "some bytes");
  sysmem_freeptr(p);
  // The first read left the position at the end, and the next one starts from the current
  // position, so it must be set back.
  sysfile_setpos(fh, SYSFILE_FROMSTART, 0);
  char **h = nullptr;
  ASSERT_EQ(sysfile_readtohandle(fh, &h), 0);
  EXPECT_EQ(std::string(*h, sysmem_handlesize(h)), "some bytes");
  sysmem_freehandle(h);
  put("empty.txt", "");
  t_filehandle e = open("empty.txt", SYSFILE_READ_PERM);
  EXPECT_EQ(sysfile_readtoptr(e, &p), 0);
  // An empty file still yields a block, which the caller has to free like any other.
  EXPECT_NE(p, nullptr);
  sysmem_freeptr(p);
  EXPECT_EQ(sysfile_readtohandle(e, &h), 0);
  EXPECT_EQ(sysmem_handlesize(h), 0u);
  sysmem_freehandle(h);
  sysfile_close(e);
  // From the end, the whole length is no longer there: the error is answered, nothing handed out.
  EXPECT_EQ(sysfile_readtoptr(fh, &p), SYSFILE_ERR_EOF);
  // p last held a block that has been freed, so null here proves that the failing call cleared it.
  EXPECT_EQ(p, nullptr);
  sysfile_close(fh);
}

TEST_F(SysfileTest, ReadTextConvertsLineBreaks) {
  // The text holds all three kinds of break, "\r\n", "\r" and "\n". Each counts as one break, so
  // the pair must not turn into two.
  struct Case {
    t_atom_long flags;
    std::string expect;
  } cases[] = {
      {TEXT_LB_NATIVE, "a\nb\nc\nd"},
      {TEXT_LB_UNIX, "a\nb\nc\nd"},
      {TEXT_LB_MAC, "a\rb\rc\rd"},
      {TEXT_LB_PC, "a\r\nb\r\nc\r\nd"},
      {TEXT_LB_MAC | TEXT_LB_PC, "a\rb\rc\rd"},  // the lowest bit counts
      {0, "a\r\nb\rc\nd"},
      {TEXT_NULL_TERMINATE, std::string("a\r\nb\rc\nd", 8) + '\0'},
  };
  put("lb.txt", "a\r\nb\rc\nd");
  for (const Case &c : cases) {
    t_yol_err err = -9;
    EXPECT_EQ(readtext("lb.txt", c.flags, &err), c.expect) << "flags " << c.flags;
    EXPECT_EQ(err, 0);
  }
  put("one.txt", "a\n");
  // An explicit length of 4 keeps the zero byte in the expected string, which a plain literal
  // would lose.
  EXPECT_EQ(readtext("one.txt", TEXT_LB_PC | TEXT_NULL_TERMINATE), std::string("a\r\n\0", 4));
  EXPECT_EQ(readtext("lb.txt", 0, nullptr, 3), "a\r\n");  // a limit without conversion
}

TEST_F(SysfileTest, ReadTextJoinsABreakSplitAcrossReads) {
  // After 1023 letters the "\r" is byte 1024 and the "\n" byte 1025, so a read of 1024 bytes ends
  // between them. Converting each half alone would give two breaks. The lone "\r" at the very end
  // has no next byte to wait for and must still be converted.
  std::string text(1023, 'x');
  text += "\r\ny\r";
  put("split.txt", text);
  std::string got = readtext("split.txt", TEXT_LB_UNIX);
  EXPECT_EQ(got, std::string(1023, 'x') + "\ny\n");
}

TEST_F(SysfileTest, ReadTextEncodings) {
  put("bom.txt", "\xEF\xBB\xBFhi\n");
  EXPECT_EQ(readtext("bom.txt", 0), "hi\n");
  EXPECT_EQ(readtext("bom.txt", TEXT_NULL_TERMINATE), std::string("hi\n\0", 4));
  EXPECT_EQ(readtext("bom.txt", TEXT_ENCODING_USE_FILE), "\xEF\xBB\xBFhi\n");
  // UTF-16 with a byte-order mark comes back as UTF-8, the mark dropped.
  put("u16.txt", std::string("\xFF\xFEh\0\xE9\0", 6));
  t_yol_err err = -9;
  // The mark FF FE means low byte first, so E9 00 is U+00E9, which takes the two UTF-8 bytes C3
  // A9. With "h" and the terminator that makes 4 bytes.
  EXPECT_EQ(readtext("u16.txt", TEXT_NULL_TERMINATE, &err), std::string("h\xC3\xA9\0", 4));
  EXPECT_EQ(err, 0);
}

TEST_F(SysfileTest, WriteTextConvertsBreaksAndEndsTheFile) {
  // The old content is longer than the new, so any of it left behind would show that the file was
  // not cut at the end of the text.
  put("out.txt", "a much longer previous content");
  t_filehandle fh = open("out.txt");
  const char text[] = "x\r\ny\n";  // with its zero byte
  t_handle h = sysmem_newhandle(sizeof text);
  std::memcpy(*h, text, sizeof text);
  EXPECT_EQ(sysfile_writetextfile(fh, h, TEXT_LB_MAC), 0);
  sysfile_close(fh);
  EXPECT_EQ(get("out.txt"), "x\ry\r");
  fh = open("out.txt");
  // Getting "\r\n" back here also shows that the earlier conversion left the caller's handle
  // unchanged.
  EXPECT_EQ(sysfile_writetextfile(fh, h, 0), 0);  // unchanged, less the zero byte
  sysfile_close(fh);
  EXPECT_EQ(get("out.txt"), "x\r\ny\n");
  // Long texts are written in several writes; every break is converted whole.
  std::string big(3000, 'q');
  // The breaks fall at 1023, 1723 and 2423. The first is the last byte of a 1024-byte block, where
  // its two-byte replacement no longer fits, and the output grows from 3000 to 3003 bytes.
  for (size_t i = 1023; i < big.size(); i += 700) big[i] = '\n';
  sysmem_resizehandle(h, big.size());
  std::memcpy(*h, big.data(), big.size());
  fh = open("out.txt");
  EXPECT_EQ(sysfile_writetextfile(fh, h, TEXT_LB_PC), 0);
  sysfile_close(fh);
  std::string expect;
  for (char c : big) expect += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(get("out.txt"), expect);
  sysmem_freehandle(h);
}

TEST_F(SysfileTest, SpoolCopyCountsAndWholeLength) {
  std::string src;
  // A period of 251 does not divide the usual power-of-two buffer sizes, so a block that is
  // skipped or copied twice changes the result.
  for (int i = 0; i < 10000; i++) src += static_cast<char>(i % 251);
  put("src.bin", src);
  // A count of 0 means everything up to the end of the source.
  for (t_atom_long count : {1500, 0}) {
    t_filehandle in = open("src.bin", SYSFILE_READ_PERM);
    t_filehandle out = nullptr;
    path_deletefile("dst.bin", path_);
    ASSERT_EQ(path_createsysfile("dst.bin", path_, 0, &out), 0);
    EXPECT_EQ(sysfile_spoolcopy(in, out, count), 0);
    sysfile_close(in);
    sysfile_close(out);
    EXPECT_EQ(get("dst.bin"), count ? src.substr(0, 1500) : src);
  }
}

TEST_F(SysfileTest, SpoolCopyReportsWriteAndReadErrors) {
  put("src.bin", std::string(5000, 'z'));
  t_filehandle in = open("src.bin", SYSFILE_READ_PERM);
  // On Linux this device opens normally but fails each write as if the disk were full. Where it
  // cannot be opened, this part is skipped.
  int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full >= 0) {
    t_filehandle out = sysfile_newfd(full);
    EXPECT_EQ(sysfile_spoolcopy(in, out, 0), SYSFILE_ERR_NOSPACE);  // a truncated copy fails
    sysfile_close(out);
  }
  // A destination opened for reading only refuses the write.
  sysfile_setpos(in, SYSFILE_FROMSTART, 0);
  t_filehandle ro = open("src.bin", SYSFILE_READ_PERM);
  EXPECT_NE(sysfile_spoolcopy(in, ro, 100), 0);
  sysfile_close(ro);
  // A source that cannot be read (a write-only handle) fails too.
  t_filehandle wo = open("src.bin", SYSFILE_WRITE_PERM);
  t_filehandle out = nullptr;
  ASSERT_EQ(path_createsysfile("d2.bin", path_, 0, &out), 0);
  EXPECT_NE(sysfile_spoolcopy(wo, out, 100), 0);
  sysfile_close(wo);
  sysfile_close(out);
  sysfile_close(in);
}

// ELOOP has no code of its own here and shares the general input/output error with EIO.
TEST(SysfileErrors, ErrnoMapsToFileCodes) {
  struct Case {
    int err;
    t_atom_long code;
  } cases[] = {{0, 0},
               {ENOENT, SYSFILE_ERR_NOTFOUND},
               {EACCES, SYSFILE_ERR_ACCESS},
               {ENOSPC, SYSFILE_ERR_NOSPACE},
               {EEXIST, SYSFILE_ERR_DUPLICATE},
               {EMFILE, SYSFILE_ERR_TOOMANY},
               {EROFS, SYSFILE_ERR_WRITEPROT},
               {EBADF, SYSFILE_ERR_BADREF},
               {EIO, SYSFILE_ERR_IO},
               {ELOOP, SYSFILE_ERR_IO}};
  for (const Case &c : cases) EXPECT_EQ(sysfile_errno(c.err), c.code) << c.err;
}

// The owner of a handle hears "fclose" when it closes.
struct t_owner {
  // Being first, this member has the same address as the whole struct, so the pointer from
  // object_alloc can be used as either.
  t_object ob;
  int closed;
};
void owner_fclose(t_owner *x) { x->closed++; }

TEST(SysfileOwner, OwnerIsToldOfTheClose) {
  // The static variable makes the class once per process, even if the test is repeated.
  static t_class *c = [] {
    t_class *made = class_new("sysfile_owner", nullptr, nullptr, sizeof(t_owner), nullptr, 0);
    class_addmethod(made, yol_method(owner_fclose), "fclose", A_CANT, 0);
    class_register(CLASS_NOBOX, made);
    return made;
  }();
  t_owner *x = static_cast<t_owner *>(object_alloc(c));
  ASSERT_NE(x, nullptr);
  x->closed = 0;
  t_filehandle fh = nullptr;
  // The cast only satisfies the parameter type; the literal must not be written, and this test
  // just opens and closes the handle. The size 3 leaves out its zero byte.
  ASSERT_EQ(sysfile_openptrsize(const_cast<char *>("abc"), 3, 0, &fh), 0);
  sysfile_setobject(fh, &x->ob);
  EXPECT_EQ(sysfile_close(fh), 0);
  EXPECT_EQ(x->closed, 1);
  // The owner is freed only after the close, because closing calls into it.
  object_free(x);
}

}  // namespace
