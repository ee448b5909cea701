// Fixtures of the sound-file header tests: byte builders for chunked files, a temporary folder
// with its path id, and reading a written file back.
#ifndef YOL_NAVSERV_TESTS_SNDFILE_FIXTURE_H
#define YOL_NAVSERV_TESTS_SNDFILE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "console_capture.h"
#include "files/path_internal.h"
#include "temp_tree.h"
#include "yol/ext_ieee80.h"
#include "yol/ext_sndfile.h"
#include "yol/ext_sysmem.h"

namespace sndtest {

using Bytes = std::string;

// Builds sound files in memory as byte strings and runs the header reader on them. The byte-order
// builders feed chunk_be and chunk_le, these feed the builders of single AIFF and WAVE chunks, and
// form and riff wrap the joined chunks in the outer header. SndFileTest writes such a string into
// a temporary folder with put and reads it back through info into info_. That record owns two
// chunk copies, which release frees before each read through info and at the end of the test.
inline Bytes be32(uint32_t v) {
  return Bytes{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
inline Bytes be16(uint32_t v) { return Bytes{static_cast<char>(v >> 8), static_cast<char>(v)}; }
inline Bytes le32(uint32_t v) {
  return Bytes{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
inline Bytes le16(uint32_t v) { return Bytes{static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline Bytes zeros(size_t n) { return Bytes(n, '\0'); }
inline Bytes bytes(std::initializer_list<int> list) {
  Bytes b;
  for (int c : list) b.push_back(static_cast<char>(c));
  return b;
}

// A chunk: code, size (big- or little-endian) and body, with a pad byte after an odd size.
inline Bytes chunk_be(const char *code, const Bytes &body) {
  // The size field counts the body without the pad byte: a body of 3 bytes gives size 3 and a
  // chunk of 8 + 3 + 1 = 12 bytes.
  Bytes c = Bytes(code, 4) + be32(static_cast<uint32_t>(body.size())) + body;
  if (body.size() & 1) c.push_back('\0');
  return c;
}
inline Bytes chunk_le(const char *code, const Bytes &body) {
  Bytes c = Bytes(code, 4) + le32(static_cast<uint32_t>(body.size())) + body;
  if (body.size() & 1) c.push_back('\0');
  return c;
}

// The 80-bit float of common rates.
inline Bytes rate80(double rate) {
  unsigned char b[10];
  double_to_ieee_80(rate, b);
  return Bytes(reinterpret_cast<char *>(b), 10);
}

// AIFF chunks.
inline Bytes comm18(int channels, int bits, double rate, uint32_t frames = 0) {
  return chunk_be("COMM", be16(channels) + be32(frames) + be16(bits) + rate80(rate));
}
inline Bytes comm_c(int channels, int bits, double rate, const char *comp) {
  // The two closing zeros are an empty length-prefixed compression name and its pad, which keep
  // the body even: 2 + 4 + 2 + 10 + 4 + 2 = 24 bytes.
  return chunk_be("COMM", be16(channels) + be32(0) + be16(bits) + rate80(rate) + Bytes(comp, 4) + bytes({0, 0}));
}
// The two zero words are the offset and block-size fields. They count in the chunk's size, so
// ssnd(1000) states 1008.
inline Bytes ssnd(size_t databytes) { return chunk_be("SSND", be32(0) + be32(0) + zeros(databytes)); }
inline Bytes form(const char *type, const Bytes &chunks) {
  // The size covers the type code and the chunks but not the 8 bytes before them. Bytes that a
  // test appends to the result lie outside this size.
  return Bytes("FORM", 4) + be32(static_cast<uint32_t>(4 + chunks.size())) + Bytes(type, 4) + chunks;
}

// WAVE chunks.
inline Bytes fmt16(int tag, int channels, uint32_t rate, int bits) {
  // Bytes per frame, rounded down: 2 channels of 16 bits give 4, one channel of 4 bits gives 0.
  const int align = channels * bits / 8;
  return chunk_le("fmt ", le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits));
}
inline Bytes guid_le(const t_sfguid &g) {
  // Only the three integer fields have a byte order; the last eight bytes are stored as they
  // stand.
  return le32(g.Data1) + le16(g.Data2) + le16(g.Data3) + Bytes(reinterpret_cast<const char *>(g.Data4), 8);
}
inline Bytes guid_be(const t_sfguid &g) {
  return be32(g.Data1) + be16(g.Data2) + be16(g.Data3) + Bytes(reinterpret_cast<const char *>(g.Data4), 8);
}
inline Bytes fmt_ext(int channels, uint32_t rate, int bits, const Bytes &guid) {
  const int align = channels * bits / 8;
  // The 22 counts the bytes that follow it: valid bits 2, channel mask 4, GUID 16. The whole body
  // is 40 bytes.
  return chunk_le("fmt ", le16(0xFFFE) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) +
                              le16(bits) + le16(22) + le16(bits) + le32(0x3) + guid);
}
inline Bytes riff(const char *type, const Bytes &chunks) {
  return Bytes("RIFF", 4) + le32(static_cast<uint32_t>(4 + chunks.size())) + Bytes(type, 4) + chunks;
}

inline Bytes read_file(const std::string &native) {
  std::ifstream in(native, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A test folder with a path id, and an info record freed at the end.
class SndFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t_fsref ref;
    ASSERT_EQ(fsref_fromnative(&ref, tree_.at().c_str()), 0);
    path_ = path_fromfsref(&ref);
    ASSERT_NE(path_, 0);
    std::memset(&info_, 0, sizeof info_);
  }
  void TearDown() override { release(); }
  void release() {
    if (info_.sfi_inst) sysmem_freeptr(info_.sfi_inst);
    if (info_.sfi_mark) sysmem_freeptr(info_.sfi_mark);
    // Nulling the pointers makes a second call harmless: TearDown calls this again after the last
    // read.
    info_.sfi_inst = info_.sfi_mark = nullptr;
  }

  // Writes bytes to name in the folder.
  std::string put(const std::string &name, const Bytes &data) const {
    // The stream closes on return, so the bytes are in the file before a reader opens it. An
    // existing file of that name is replaced, which lets a loop reuse one name.
    const std::string native = tree_.at(name);
    std::ofstream out(native, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return native;
  }
  // Reads name's header as type (0: looked up).
  t_yol_err info(const std::string &name, t_fourcc type = 0) {
    // The copies of the previous read must go first; the call below overwrites their pointers.
    release();
    return sndfile_info(name.c_str(), path_, type, &info_);
  }
  t_yol_err info_of(const Bytes &data, t_fourcc type, const std::string &name = "f.snd") {
    put(name, data);
    return info(name, type);
  }

  yoltest::TempTree tree_{"yolsnd"};
  short path_ = 0;
  t_sndfileinfo info_;
};

inline std::string fourcc_text(t_fourcc c) {
  return std::string{static_cast<char>(c >> 24), static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
}

}  // namespace sndtest

#endif
