// The collective container: the exact bytes the writer produces, what the reader accepts, and the
// corrupt files it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "console_capture.h"
#include "files/collective_internal.h"
#include "files/loader_internal.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"

namespace {

// Built during static initialisation, so the environment is registered before the tests run; the
// framework then owns and deletes it. Nothing reads the variable, hence the attribute.
[[maybe_unused]] ::testing::Environment *const s_root_env =
    ::testing::AddGlobalTestEnvironment(new filestest::TempRoot("collective_format_test"));

constexpr t_fourcc kText = YOL_FOURCC('T', 'E', 'X', 'T');

// Big-endian byte builders.
std::string be32(t_uint32 v) {
  std::string s(4, '\0');
  // The shifts run 24, 16, 8, 0, so the highest byte comes first: 21 becomes 00 00 00 15 in hex.
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (24 - 8 * i));
  return s;
}
// Takes exactly four characters and leaves out the terminator.
std::string code(const char *c) { return std::string(c, 4); }
// A chunk's size counts its own code and size fields: 4 + 4 + 4 for the value makes 12.
std::string num(const char *c, t_uint32 v) { return code(c) + be32(12) + be32(v); }
std::string str(const char *c, const std::string &text) {
  // The terminator goes in before the padding, so a text whose length is already a multiple of 4
  // still grows: "abcd" has a body of 8 bytes and a size of 16.
  std::string body = text + '\0';
  while (body.size() % 4) body += '\0';
  return code(c) + be32(static_cast<t_uint32>(8 + body.size())) + body;
}
// Adds no padding, so nested chunks and deliberately odd lengths stay as the caller built them.
std::string chunk(const char *c, const std::string &data) {
  return code(c) + be32(static_cast<t_uint32>(8 + data.size())) + data;
}
// The header is itself a chunk of 16 bytes, whose data is the high and the low half of the
// directory's offset.
std::string header(t_uint32 hi, t_uint32 lo) { return code("yl@c") + be32(16) + be32(hi) + be32(lo); }

// A whole collective: header, entry bytes, then a "dlst" of the given "dire" data.
std::string collective(const std::string &data, const std::vector<std::string> &dires) {
  std::string dl;
  for (const auto &d : dires) dl += chunk("dire", d);
  // The directory follows the entry bytes directly: for "hello" its offset is 16 + 5 = 21.
  return header(0, static_cast<t_uint32>(16 + data.size())) + data + chunk("dlst", dl);
}

// Describes five bytes that start right after the header. The order of the fields matters, because
// the writer's output is compared with this byte for byte.
std::string a_txt_dire() {
  return num("type", kText) + str("fnam", "a.txt") + num("sz32", 5) + num("of32", 16) + num("vers", 0) +
         num("flag", 0);
}

class CollectiveFormat : public filestest::FolderTest {
 protected:
  // The switch holds for the whole process, and a test that stops at a failed assertion would
  // otherwise leave it on for the next.
  void TearDown() override { xpcoll_setdebug(0); }

  // Opens file name of the test's folder; the collective or null.
  t_xpcoll *open(const char *name) { return xpcoll_open(name, path_, XPCOLL_CODE_HEADER, 0, 0, nullptr); }

  // Entries come in directory order. They belong to the collective and must not be used after
  // xpcoll_free.
  t_xpcentry *entry(t_xpcoll *x, t_atom_long i) {
    return static_cast<t_xpcentry *>(linklist_getindex(x->c_entries, i));
  }
};

TEST_F(CollectiveFormat, EmptyCollectiveIsTwentyFourBytes) {
  t_xpcoll *x = nullptr;
  ASSERT_EQ(xpcoll_beginwrite("empty.ylf", path_, &x), 0);
  ASSERT_NE(x, nullptr);
  // A collective that is being written gets no volume id, so lookups by volume cannot reach it.
  EXPECT_EQ(x->c_volume, 0);
  EXPECT_EQ(xpcoll_endwrite(x), 0);
  // With no entries the directory starts right behind the header at 16, and an empty "dlst" is
  // just its 8 bytes of code and size.
  EXPECT_EQ(get("empty.ylf"), header(0, 16) + code("dlst") + be32(8));
}

TEST_F(CollectiveFormat, OneEntryLayoutIsExact) {
  put("a.txt", "hello");
  t_xpcoll *x = nullptr;
  ASSERT_EQ(xpcoll_beginwrite("one.ylf", path_, &x), 0);
  ASSERT_EQ(xpcoll_addfile(x, "a.txt", "a.txt", path_, kText), 0);
  ASSERT_EQ(xpcoll_endwrite(x), 0);
  const std::string want = header(0, 21) + "hello" + chunk("dlst", chunk("dire", a_txt_dire()));
  EXPECT_EQ(get("one.ylf"), want);
  // The "fnam" sub-chunk of a.txt is 16 bytes: 6 of text and 2 of padding.
  EXPECT_EQ(str("fnam", "a.txt").size(), 16u);
}

// String sub-chunks are padded to a multiple of 4 with zeros.
TEST_F(CollectiveFormat, NamePaddingBySize) {
  // The size is 8 plus the text and its terminator, rounded up to 4. "abcdefg" needs exactly 8
  // bytes and gives 16; "abcdefgh" needs 9, which become 12, and gives 20.
  const struct {
    const char *name;
    t_uint32 size;
  } cases[] = {{"abc", 12}, {"abcd", 16}, {"a.txt", 16}, {"abcdefg", 16}, {"abcdefgh", 20}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    t_xpcoll *x = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("pad.ylf", path_, &x), 0);
    t_handle h = sysmem_newhandle(1);
    **h = 'z';
    ASSERT_NE(xpcoll_addhandle(x, h, c.name, kText, 0, 0, 0), nullptr);
    // The bytes are the caller's again as soon as xpcoll_addhandle returns, although the file is
    // not finished yet.
    sysmem_freehandle(h);
    ASSERT_EQ(xpcoll_endwrite(x), 0);
    const std::string f = get("pad.ylf");
    const size_t at = f.find("fnam");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(f.substr(at + 4, 4), be32(c.size));
    // Compares the body alone, past the 8 bytes of code and size, so that the terminator and the
    // zero padding are checked too.
    EXPECT_EQ(f.substr(at + 8, c.size - 8), str("fnam", c.name).substr(8));
  }
}

TEST_F(CollectiveFormat, RoundTripKeepsEveryField) {
  put("b.json", "{ }\n");
  t_xpcoll *x = nullptr;
  ASSERT_EQ(xpcoll_beginwrite("rt.ylf", path_, &x), 0);
  t_handle h = sysmem_newhandle(3);
  std::memcpy(*h, "abc", 3);
  // The last argument is the load flag, which comes back as XPCOLL_FLAG_LOAD. The two before it,
  // zero here, are the resource type and id; the next entry sets them and so becomes a resource.
  t_xpcentry *first = xpcoll_addhandle(x, h, "Main.YOLPAT", YOL_FOURCC('J', 'S', 'O', 'N'), 0, 0, 1);
  t_xpcentry *res =
      xpcoll_addhandle(x, h, "icon", YOL_FOURCC('r', 's', 'r', 'c'), YOL_FOURCC('P', 'I', 'C', 'T'), 128, 0);
  sysmem_freehandle(h);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(res, nullptr);
  // The directory is written by xpcoll_endwrite, so fields set on an entry before that call still
  // reach the file.
  res->e_resname = gensym("picture");
  first->e_creator = YOL_FOURCC('y', 'o', 'l', '!');
  first->e_version = 7;
  first->e_compression = 0x1234;
  ASSERT_EQ(xpcoll_addfile(x, "b.json", "sub/b.json", path_, YOL_FOURCC('J', 'S', 'O', 'N')), 0);
  ASSERT_EQ(xpcoll_endwrite(x), 0);

  t_xpcoll *c = open("rt.ylf");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(linklist_getsize(c->c_entries), 3);
  t_xpcentry *e = entry(c, 0);
  EXPECT_EQ(e->e_name, gensym("Main.YOLPAT"));
  // The name keeps its spelling while the key is its lower-case form, which lets lookups ignore
  // case.
  EXPECT_EQ(e->e_key, gensym("main.yolpat"));
  EXPECT_EQ(e->e_offset, 16);
  EXPECT_EQ(e->e_size, 3);
  EXPECT_EQ(e->e_flags, XPCOLL_FLAG_LOAD);
  EXPECT_EQ(e->e_version, 7);
  EXPECT_EQ(e->e_creator, YOL_FOURCC('y', 'o', 'l', '!'));
  EXPECT_EQ(e->e_compression, 0x1234);
  EXPECT_EQ(e->e_decryptor, gensym(""));
  t_xpcentry *r = entry(c, 1);
  EXPECT_EQ(r->e_restype, YOL_FOURCC('P', 'I', 'C', 'T'));
  EXPECT_EQ(r->e_resid, 128);
  EXPECT_EQ(r->e_resname, gensym("picture"));
  EXPECT_EQ(r->e_flags, XPCOLL_FLAG_RESOURCE);
  EXPECT_EQ(xpcoll_getnamedentry(c, gensym("icon")), nullptr);  // resources are never found by name
  // Entry bytes are packed without padding: the header's 16 bytes and two entries of 3 bytes put
  // the third at 22.
  EXPECT_EQ(entry(c, 2)->e_offset, 22);
  EXPECT_EQ(entry(c, 2)->e_size, 4);
  xpcoll_free(c);
}

// Fields the reader does not know are skipped, wherever they are; "xcfm" reads as "iLaF"; only
// the low 32 bits of the directory offset count; chunks other than "dire" in "dlst" are skipped.
TEST_F(CollectiveFormat, ReaderToleratesWhatLaterWritersAdd) {
  std::string dire = num("type", YOL_FOURCC('x', 'c', 'f', 'm')) + num("zzzz", 9) + str("fnam", "Frag") +
                     str("what", "ever") + num("sz32", 2) + num("of32", 16) + num("cksm", 44) +
                     num("flag", 1);
  std::string dl = chunk("note", "1234") + chunk("dire", dire);
  // The high half of the offset is all ones and has to be ignored; the low half is 16 plus the two
  // bytes "xy", which is 18.
  std::string f = header(0xFFFFFFFFu, 18) + "xy" + chunk("dlst", dl);
  put("tol.ylf", f);
  t_xpcoll *c = open("tol.ylf");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(linklist_getsize(c->c_entries), 1);
  t_xpcentry *e = entry(c, 0);
  EXPECT_EQ(e->e_type, YOL_FOURCC('i', 'L', 'a', 'F'));
  EXPECT_EQ(e->e_key, gensym("frag"));
  EXPECT_EQ(e->e_size, 2);
  EXPECT_EQ(e->e_checksum, 44);
  EXPECT_EQ(e->e_flags, 1);
  xpcoll_free(c);
}

TEST_F(CollectiveFormat, DebugSwitchDescribesTheDirectory) {
  put("dbg.ylf", collective("hello", {a_txt_dire()}));
  xpcoll_setdebug(1);
  ::testing::internal::CaptureStdout();
  t_xpcoll *c = open("dbg.ylf");
  // The capture ends before the first assertion, since a failed one leaves the function and
  // standard output would stay redirected.
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_NE(c, nullptr);
  EXPECT_NE(out.find("(dbg.ylf) reading directory: starts at offset 21\n"), std::string::npos) << out;
  EXPECT_NE(out.find("--- chunk type dire:\n  filetype: TEXT\n  filename: a.txt\n  size: 5\n  offset: 16\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("version"), std::string::npos);  // shown only when nonzero
  EXPECT_NE(out.find("-------\n---- end of directory for"), std::string::npos) << out;
  xpcoll_free(c);
}

// Every corrupt file is refused with a posted error; nothing is read outside the file.
TEST_F(CollectiveFormat, CorruptCollectivesAreRefused) {
  const std::string good = collective("hello", {a_txt_dire()});
  std::string longname(600, 'n');
  // Each case bends a size, an offset or a code that the reader must check before following it. In
  // the overflow case the two values add up to 0xFFFFFFFE, which is -2 as a signed 32-bit number
  // and would pass a plain comparison with the file's length. Likewise 0xFFFFFFF0 reads as -16, a
  // place before the file's start.
  const struct {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"short header", good.substr(0, 12)},
      {"unfinished (offset 0)", header(0, 0) + "hello" + chunk("dlst", "")},
      {"offset past the end", header(0, 4000) + "hello" + chunk("dlst", "")},
      {"offset inside the header", header(0, 4) + "hello" + chunk("dlst", "")},
      {"not dlst", header(0, 21) + "hello" + chunk("dirx", "")},
      {"dlst size below 8", header(0, 21) + "hello" + code("dlst") + be32(4)},
      {"dlst past the end", header(0, 21) + "hello" + code("dlst") + be32(400) + "abcd"},
      {"dire past dlst", header(0, 21) + "hello" + chunk("dlst", code("dire") + be32(200) + a_txt_dire())},
      {"field past dire", collective("hello", {num("type", kText) + code("sz32") + be32(64) + be32(5)})},
      {"field size below 8", collective("hello", {num("type", kText) + code("sz32") + be32(3)})},
      {"number without value", collective("hello", {code("sz32") + be32(8)})},
      {"name without end", collective("hello", {code("fnam") + be32(12) + "abcd"})},
      {"name too long", collective("hello", {str("fnam", longname) + num("sz32", 5) + num("of32", 16)})},
      {"entry past the end", collective("hello", {str("fnam", "a") + num("sz32", 500) + num("of32", 16)})},
      {"negative offset",
       collective("hello", {str("fnam", "a") + num("sz32", 5) + num("of32", 0xFFFFFFF0u)})},
      {"negative size", collective("hello", {str("fnam", "a") + num("sz32", 0x80000000u) + num("of32", 16)})},
      {"offset and size overflow",
       collective("hello", {num("sz32", 0x7FFFFFFFu) + num("of32", 0x7FFFFFFFu)})},
      {"trailing bytes in dire", collective("hello", {a_txt_dire() + "xyz"})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    put("bad.ylf", c.bytes);
    const t_atom_long before = xpcoll_opencount();
    yoltest::ConsoleCapture cap;
    EXPECT_EQ(open("bad.ylf"), nullptr);
    EXPECT_TRUE(cap.contains("bad.ylf: error ")) << cap.last();
    // A refused file must not leave a half-opened collective in the list of open ones.
    EXPECT_EQ(xpcoll_opencount(), before);
  }
}

TEST_F(CollectiveFormat, MissingFileAndUnwritableTarget) {
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(open("nothere.ylf"), nullptr);
  EXPECT_TRUE(cap.contains("nothere.ylf: error opening file"));
  // Starts as a pointer that is not null, so the check below proves that a failed
  // xpcoll_beginwrite clears it.
  t_xpcoll *x = reinterpret_cast<t_xpcoll *>(1);
  EXPECT_EQ(xpcoll_beginwrite("no/such/folder.ylf", path_, &x), -1);
  EXPECT_EQ(x, nullptr);
  EXPECT_TRUE(cap.contains("no/such/folder.ylf: can't create file error"));
}

// Start-up registers a sniffer that knows a collective by its first four bytes, and hands the
// loader its openers.
TEST_F(CollectiveFormat, StartUpHooksInTheSnifferAndTheLoader) {
  xpcoll_init_base();
  put("noname.bin", collective("", {}));
  // Differs from the collective's code in the fourth byte only, so a shorter comparison would
  // accept it.
  put("other.bin", "yl@x and more");
  const t_fourcc only[] = {XPCOLL_CODE_HEADER};
  t_fourcc t = 0;
  EXPECT_EQ(fileformat_sniff("noname.bin", path_, &t, only, 1), 1);
  EXPECT_EQ(t, XPCOLL_CODE_HEADER);
  EXPECT_EQ(fileformat_sniff("other.bin", path_, &t, only, 1), 0);
  t_loader_hooks hooks;
  loader_gethooks(&hooks);
  EXPECT_NE(hooks.xpcoll_open, nullptr);
  EXPECT_EQ(hooks.xpcoll_extload, &xpcoll_extload);
}

// Writing reports the first write error instead of a success.
TEST_F(CollectiveFormat, EndWriteReportsWriteErrors) {
  t_xpcoll *x = nullptr;
  ASSERT_EQ(xpcoll_beginwrite("ro.ylf", path_, &x), 0);
  // Swaps the writable handle for a read-only one on the same file, which makes every later write
  // fail while the collective itself stays intact.
  sysfile_close(x->c_file);
  ASSERT_EQ(path_opensysfile("ro.ylf", path_, &x->c_file, SYSFILE_READ_PERM), 0);
  t_handle h = sysmem_newhandle(4);
  std::memcpy(*h, "data", 4);
  xpcoll_addhandle(x, h, "d.txt", kText, 0, 0, 0);
  sysmem_freehandle(h);
  // The result of xpcoll_addhandle is not looked at above: the error must still come out here.
  EXPECT_NE(xpcoll_endwrite(x), 0);
}

TEST_F(CollectiveFormat, ChunkReadersStayInsideTheirChunk) {
  // Big-endian 5, then "ab" with its terminator and one byte of padding.
  unsigned char data[8] = {0, 0, 0, 5, 'a', 'b', 0, 0};
  t_xpcoll_chunk k{};
  k.k_data = data;
  // The size includes the 8 bytes of code and size, while the data pointer starts after them, so 8
  // readable bytes remain.
  k.k_size = 8 + 8;
  t_uint32 v = 0;
  EXPECT_EQ(xpcoll_getchunk32bit(&k, &v), 0);
  EXPECT_EQ(v, 5u);
  char buf[XPCOLL_NAME_CHARS];
  EXPECT_EQ(xpcoll_getchunkstring(&k, buf), 0);
  EXPECT_STREQ(buf, "ab");
  // The number took 4 bytes and the string took 4 with its padding, which leaves the cursor at the
  // end. Further reads fail, and the string reader empties the buffer rather than leave the old
  // text in it.
  EXPECT_EQ(k.k_cursor, 8);
  EXPECT_EQ(xpcoll_getchunkstring(&k, buf), -1);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(xpcoll_getchunk32bit(&k, &v), -1);
  int64_t w = 0;
  k.k_cursor = 4;
  // Only 4 bytes remain from here, too few for 8, so nothing may be read.
  EXPECT_EQ(xpcoll_getchunk64bit(&k, &w), -1);
  k.k_cursor = 0;
  EXPECT_EQ(xpcoll_getchunk64bit(&k, &w), 0);
  // The first four bytes are the high half, so 5 is shifted up by 32 bits and 'a', 'b', 0, 0 fill
  // the low half.
  EXPECT_EQ(w, (int64_t(5) << 32) | 0x61620000);
}

}  // namespace
