// Tool files and binary atom files: buffered reading and writing on files and handles, the exact
// bytes of the binary form, reading it back, and files cut short.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "binary_numbers.h"
#include "console_capture.h"
#include "files/binfile_internal.h"
#include "obj/sysmem_internal.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_obj.h"
#include "yol/ext_path.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_toolfile.h"

namespace {

using yoltest::ConsoleCapture;
using yoltest::F;
using yoltest::L;
using yoltest::S;

// Files of the tests live in the temporary folder under names of their own.
struct TempFile {
  std::string name;
  // The process id keeps two runs of the program at the same time out of each other's files; tests
  // within one run are kept apart by the stem, so each needs a stem of its own.
  explicit TempFile(const char *stem) : name(std::string(stem) + "." + std::to_string(getpid())) {}
  ~TempFile() { unlink(native().c_str()); }
  // The library is given the bare name plus the temporary folder, while the standard streams and
  // unlink need a full path, so the folder is resolved here to reach the same file.
  std::string native() const {
    t_fsref ref;
    path_tofsref(path_tempfolder(), nullptr, &ref);
    return std::string(ref.fs_path) + "/" + name;
  }
  // Reads what is on disk now, so a tool file must be released before this is asked. A file that
  // can't be opened gives an empty string, just as an empty file does.
  std::string bytes() const {
    std::ifstream in(native(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The stream is a temporary that is destroyed at the end of the statement, so the bytes are
  // flushed and the file closed before put returns. Earlier content is replaced.
  void put(const std::string &b) const { std::ofstream(native(), std::ios::binary) << b; }
};

// The handle holds exactly the bytes of b, without a terminator, and the caller frees it. An empty
// b skips the copy, so the handle's data pointer isn't used.
t_handle handle_of(const std::string &b) {
  t_handle h = sysmem_newhandle(b.size());
  if (!b.empty()) std::memcpy(*h, b.data(), b.size());
  return h;
}

void release(t_toolfile *tf) { freeobject(reinterpret_cast<t_object *>(tf)); }

TEST(ToolFile, WritesAFileThroughItsBuffer) {
  TempFile f("toolfile_write");
  t_toolfile *tf = toolfile_new(f.name.c_str(), path_tempfolder(), 0x54455854);
  ASSERT_NE(tf, nullptr);
  // No flush is asked for: the bytes still in the buffer have to reach the file when the tool file
  // is freed, which is why the size is checked after release.
  for (int i = 0; i < 1000; i++) ASSERT_EQ(toolfile_putc(tf, i & 0xFF), 0);
  release(tf);
  const std::string b = f.bytes();
  ASSERT_EQ(b.size(), 1000u);
  // 999 & 0xFF is 231, which a signed char would hold as -25; the cast makes both sides compare as
  // 231.
  EXPECT_EQ(static_cast<unsigned char>(b[999]), 999 & 0xFF);
}

TEST(ToolFile, EmptyFileEndsAtOnceUntilASeek) {
  TempFile f("toolfile_empty");
  f.put("");
  t_toolfile *tf = toolfile_new(f.name.c_str(), path_tempfolder(), 0);
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(toolfile_getc(tf), -1);
  EXPECT_EQ(toolfile_getc(tf), -1);
  f.put("z");  // the file grows meanwhile: only a seek looks again
  EXPECT_EQ(toolfile_getc(tf), -1);
  toolfile_seek(tf, 0);
  EXPECT_EQ(toolfile_getc(tf), 'z');
  release(tf);
  ConsoleCapture cap;
  EXPECT_EQ(toolfile_new("no such file here", path_tempfolder(), 0), nullptr);
  EXPECT_NE(g_yol_file_error, 0);
}

TEST(ToolFile, HandlesBurpAndNumbers) {
  t_handle h = handle_of("0123456789");
  // The second argument bounds the file, not the handle: of ten bytes three are readable, so a
  // request for sixteen answers 3.
  t_toolfile *tf = toolfile_fromhandle(h, 3);
  char buf[16];
  EXPECT_EQ(toolfile_fread(tf, buf, 16), 3);
  EXPECT_EQ(toolfile_length(tf), 3);
  release(tf);
  // Releasing the tool file leaves the handle alive, so the handle is freed separately, and after
  // it.
  sysmem_freehandle(h);

  // The starting size of 5 is too small on purpose: the handle must end at exactly 600 bytes, and
  // that is asked only after the release.
  t_handle out = sysmem_newhandle(5);
  tf = toolfile_tohandle(out);
  std::vector<char> big(600, 'q');
  EXPECT_EQ(toolfile_fwrite(tf, big.data(), 600), 600);
  release(tf);
  EXPECT_EQ(sysmem_handlesize(out), 600u);
  sysmem_freehandle(out);

  TempFile f("toolfile_burp");
  std::string content(2000, 'a');
  // The length 4 is given because the first zero byte would otherwise end the string. The bytes 00
  // 00 01 00 read in big-endian order as 256, and the file stays 2000 bytes long.
  content.replace(0, 4, std::string("\x00\x00\x01\x00", 4));
  f.put(content);
  tf = toolfile_new(f.name.c_str(), path_tempfolder(), 0);
  t_int32 v = 0;
  EXPECT_EQ(toolfile_longfrombigendian(tf, &v, 1), 1);
  EXPECT_EQ(v, 256);
  for (int i = 0; i < 600; i++) toolfile_getc(tf);  // into the second buffer
  toolfile_burp(tf);
  // Four bytes went to the number and 600 to the loop, so burp drops 604 and 1396 remain; the next
  // read goes on from the same place.
  EXPECT_EQ(toolfile_length(tf), 2000 - 604);
  EXPECT_EQ(toolfile_getc(tf), 'a');
  toolfile_freedata(tf);
  release(tf);
}

// The binary form of atoms, written into a handle.
std::string binary(std::vector<t_atom> atoms) {
  t_handle h = sysmem_newhandle(0);
  EXPECT_EQ(bf_writetohandle(h), 0);
  // Neither bf_putatom nor bf_closewrite names a file: they work on the one opened by
  // bf_writetohandle, so the order is open, put, close, with one file being written at a time.
  for (const t_atom &a : atoms) bf_putatom(&a);
  bf_closewrite();
  // The form contains zero bytes, so the copy takes its length from the handle.
  std::string b(*h, sysmem_handlesize(h));
  sysmem_freehandle(h);
  return b;
}

// Reads atoms back from bytes; the last answer of bf_getatom in *last.
std::vector<t_atom> read_back(const std::string &bytes, t_atom_long *last = nullptr) {
  t_handle h = handle_of(bytes);
  t_toolfile *tf = toolfile_fromhandle(h, static_cast<t_atom_long>(bytes.size()));
  std::vector<t_atom> out;
  // Once opened, the tool file is finished by bf_closeread; when the open is refused it still
  // belongs to this function and is released here. The handle has to outlive both paths, so it is
  // freed last.
  if (bf_openfromtoolfile(tf, 1) == 0) {
    t_atom a;
    t_atom_long r;
    while ((r = bf_getatom(&a)) == BF_ATOM) out.push_back(a);
    if (last) *last = r;
    bf_closeread();
  } else {
    release(tf);
    if (last) *last = 1;
  }
  sysmem_freehandle(h);
  return out;
}

std::string hex(const std::string &b) {
  std::string s;
  char two[4];
  // Unsigned matters: a byte such as FF held in a signed char would be widened to FFFFFFFF and no
  // longer fit the two digits, blank and terminator of the buffer.
  for (unsigned char c : b) {
    std::snprintf(two, sizeof two, "%02X ", c);
    s += two;
  }
  return s;
}

TEST(BinaryAtomFile, ExactBytes) {
  t_atom semi;
  semi.a_type = A_SEMI;
  semi.a_w.w_long = 0;
  // The first "foo" is 70 with its name and a zero, the second is 70 alone. 300 is 12 2C 01, low
  // byte first. The literals are split after 70 because the f of "foo" would be read as another
  // hex digit.
  EXPECT_EQ(hex(binary({S("foo"), L(1), S("foo"), L(300), L(-2), F(2.5), semi})),
            hex(std::string("\x02\x00\x00\x00" "\x70" "foo\0" "\x51" "\x70" "\x12\x2C\x01" "\x12\xFE\xFF"
                            "\x24\x00\x00\x20\x40" "\xA0", 23)));
  const std::string header("\x02\x00\x00\x00", 4);
  struct Case {
    t_atom_long v;
    std::string bytes;
  } const numbers[] = {{15, "\x5F"}, {16, "\x11\x10"}, {255, "\x11\xFF"}, {256, std::string("\x12\x00\x01", 3)},
                       {40000, std::string("\x14\x40\x9C\x00\x00", 5)}, {-40000, "\x14\xC0\x63\xFF\xFF"}};
  // The shortest form is chosen by value: 15 sits inside the byte 5F, 16 needs a byte after 11,
  // 256 two after 12. One byte is unsigned, so 255 fits but -2 above took two; two bytes are
  // signed, so 40000 takes four.
  for (const Case &c : numbers) EXPECT_EQ(hex(binary({L(c.v)})), hex(header + c.bytes)) << c.v;
  t_atom dollar, dollsym;
  dollar.a_type = A_DOLLAR;
  dollar.a_w.w_long = 1;
  dollsym.a_type = A_DOLLSYM;
  // The symbol of such an atom is kept without its dollar sign, and the bytes hold the same text,
  // ended by a zero.
  dollsym.a_w.w_sym = gensym("1-freq");
  EXPECT_EQ(hex(binary({dollar, dollsym})), hex(header + "\xC1" + std::string("\x90" "1-freq\0", 8)));
}

TEST(BinaryAtomFile, ReadsBackWhatItWrote) {
  std::vector<t_atom> atoms;
  char name[16];
  // The 1500 different names need more symbol numbers than one byte can count, and the repeated
  // "s7" must then find an early one again.
  for (int i = 0; i < 1500; i++) {
    std::snprintf(name, sizeof name, "s%d", i);
    atoms.push_back(S(name));
  }
  atoms.push_back(S("s7"));
  atoms.push_back(L(-70000));
  atoms.push_back(F(-0.5));
  std::vector<t_atom> back = read_back(binary(atoms));
  ASSERT_EQ(back.size(), atoms.size());
  EXPECT_EQ(atom_getsym(&back[1499]), gensym("s1499"));
  EXPECT_EQ(atom_getsym(&back[1500]), gensym("s7"));
  EXPECT_EQ(atom_getlong(&back[1501]), -70000);
  EXPECT_FLOAT_EQ(atom_getfloat(&back[1502]), -0.5f);
}

TEST(BinaryAtomFile, CutFilesAndBadBytes) {
  ConsoleCapture cap;
  const std::string header("\x02\x00\x00\x00", 4);
  t_atom_long last = 0;
  // Cut between atoms: what came before reads back.
  std::vector<t_atom> back = read_back(header + "\x51\x52", &last);
  EXPECT_EQ(back.size(), 2u);
  EXPECT_EQ(last, BF_END);
  // Cut inside an atom: refused, never read past the end.
  for (const std::string &cut : {header + "\x51\x12\x2C", header + "\x51\x70" "fo", header + "\x24\x00\x00",
                                 header + "\x34"}) {
    // Cleared on each pass so that the message found below comes from this cut and not from the
    // one before.
    cap.clear();
    read_back(cut, &last);
    EXPECT_EQ(last, BF_CUT) << hex(cut);
    EXPECT_TRUE(cap.contains("binary file ends inside an atom")) << hex(cut);
  }
  cap.clear();
  // The zero is added as a counted string because inside a literal it would end the text. Reading
  // stops at it: 51 is kept and 52 is not reached.
  back = read_back(header + "\x51" + std::string(1, '\0') + "\x52", &last);
  EXPECT_EQ(back.size(), 1u);
  EXPECT_TRUE(cap.contains("bad file byte 0"));
  read_back(std::string("\x04\x00\x00\x00\x51", 5), &last);
  EXPECT_EQ(last, 1);  // a header other than 2 or 3 is refused
  read_back(std::string("\x02\x00", 2), &last);
  EXPECT_EQ(last, 1);
}

TEST(BinaryAtomFile, FilesAreWrittenUnderATemporaryNameAndChecked) {
  TempFile f("binfile");
  ASSERT_EQ(bf_opentowrite(f.name.c_str(), path_tempfolder(), 1), 0);
  const t_atom a = L(7);
  bf_putatom(&a);
  ASSERT_EQ(bf_closewrite(), 0);
  EXPECT_EQ(hex(f.bytes()), hex(std::string("\x02\x00\x00\x00\x57", 5)));
  // Starts at -1 so that the 1 expected below must have been set by bf_chktype, which also hands
  // over an open tool file for the caller to release.
  t_atom_long isnew = -1;
  t_toolfile *tf = bf_chktype(f.name.c_str(), path_tempfolder(), &isnew);
  ASSERT_NE(tf, nullptr);
  EXPECT_EQ(isnew, 1);
  release(tf);
  ConsoleCapture cap;
  EXPECT_EQ(bf_fastload("missing file", path_tempfolder(), 1, 0, nullptr), nullptr);
  EXPECT_TRUE(cap.contains("missing file: can't open, error"));
  f.put(std::string("\x05\x00\x00\x00", 4));
  EXPECT_EQ(bf_fastload(f.name.c_str(), path_tempfolder(), 1, 0, nullptr), nullptr);
  EXPECT_TRUE(cap.contains(": can't open, bad header."));
}

TEST(BinaryAtomFile, ATableFileMakesNoTableAndKeepsNothing) {
  // "table" and its numbers: no table takes the numbers in this system, and they are given back.
  const auto in_use = [] {
    t_ptr_size n = 0;
    // Sums bytes taken minus bytes given back over both heaps; a heap that is null counts as zero.
    for (t_memoryheap *h : {s_util_heap_yol_mem, s_util_heap_yol_16mem})
      if (h) n += memoryheap_gotten(h) - memoryheap_freed(h);
    return n;
  };
  TempFile f("binfile_table");
  f.put(std::string("\x02\x00\x00\x00\x70table\x00\x51\x52\x53", 13));
  EXPECT_EQ(bf_fastload(f.name.c_str(), path_tempfolder(), 1, 0, nullptr), nullptr);
  // Measured after a first load, so that whatever is set up once and kept doesn't count; ten more
  // loads must then leave the sum unchanged.
  const t_ptr_size before = in_use();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(bf_fastload(f.name.c_str(), path_tempfolder(), 1, 0, nullptr), nullptr);
  EXPECT_EQ(in_use(), before);
}

TEST(BinaryAtomFile, ALargeFileIsReadWhole) {
  // Two thousand messages of a thousand small numbers each: all two million atoms arrive. (How the
  // time grows with the file is the benchmark BM_BinaryFileFastLoad's to show: room grown by a fixed
  // step, as before, read this file too, in seventeen seconds here instead of a third of one.)
  t_object *adder = yoltest::new_adder("toolfile_adder");
  TempFile f("binfile_large");
  f.put(yoltest::binary_numbers("toolfile_adder", 2000, 1000));
  yoltest::added() = 0;
  bf_fastload(f.name.c_str(), path_tempfolder(), 1, 0, nullptr);
  EXPECT_EQ(yoltest::added(), 2000 * 1000);
  // The symbol is unbound before the object is freed, so that no later message to that name
  // reaches freed memory.
  gensym("toolfile_adder")->s_thing = nullptr;
  freeobject(adder);
}

}  // namespace
