// Reading sound-file headers: AIFF and AIFF-C, WAVE, AU and Sound Designer II, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "sndfile_fixture.h"
#include "sndfile_internal.h"
#include "yol/ext_post.h"

using namespace sndtest;

namespace {

// Feeds hand-built files to the sound-file header readers and checks the info record, the posted
// messages and the error answers. The usual path is to build the bytes with the fixture's chunk
// helpers, write and read them through info_of, and compare info_. Some tests open a handle and
// call aiff_readchunk, aiff_parse or au_parse directly, to see answers that the record does not
// show. The Sound Designer II tests install FakeStore through sd2_setstore; that setting outlives
// a test, so SndRead2 puts the default back in TearDown.
constexpr t_fourcc kAIFF = SF_TYPE_AIFF;
constexpr t_fourcc kWAVE = SF_TYPE_WAVE;
constexpr t_fourcc kAU = SF_TYPE_ULAW;

using SndRead = SndFileTest;

// ---- AIFF ----

TEST_F(SndRead, AiffStereo16) {
  // 250 frames of 2 channels and 2 bytes make the 1000 data bytes, so the COMM frame count and the
  // data length agree here.
  const Bytes file = form("AIFF", comm18(2, 16, 44100, 250) + ssnd(1000));
  put("take.aif", file);
  ASSERT_EQ(info("take.aif"), 0);  // the type is looked up
  EXPECT_EQ(info_.sfi_filetype, kAIFF);
  EXPECT_EQ(info_.sfi_rate, 44100);
  EXPECT_EQ(info_.sfi_channels, 2);
  EXPECT_EQ(info_.sfi_samplesize, 2);
  EXPECT_EQ(info_.sfi_format, SF_FORMAT_INT);
  EXPECT_EQ(info_.sfi_byteorder, 0);
  EXPECT_EQ(info_.sfi_length, 1000);
  EXPECT_EQ(info_.sfi_framesize, 4);
  EXPECT_EQ(info_.sfi_frames, 250);
  // FORM header 12, COMM 8 + 18, then the SSND header of 8 with its offset and block-size fields
  // of 8: samples start at 54.
  EXPECT_EQ(info_.sfi_offset, 12 + 26 + 16);
  EXPECT_STREQ(info_.sfi_name, "take.aif");
  EXPECT_EQ(info_.sfi_inst, nullptr);
  EXPECT_EQ(info_.sfi_mark, nullptr);
}

TEST_F(SndRead, AifcCompressionTypes) {
  // The compression type outranks the bit count: IN24 with 16 bits still gives 3 bytes a sample.
  // NONE and sowt take the size from the bits, and sowt also turns the byte order to 1. An
  // unsupported type such as ima4 does not fail the read: its code becomes the format, the size
  // comes from the bits, and an error text is posted.
  struct Case {
    const char *comp;
    int bits;
    t_fourcc format;
    t_atom_long size;
    t_atom_long byteorder;
    bool posts;
  } const cases[] = {
      {"NONE", 24, SF_FORMAT_INT, 3, 0, false},     {"sowt", 16, SF_FORMAT_INT, 2, 1, false},
      {"IN24", 16, SF_FORMAT_INT, 3, 0, false},     {"in32", 16, SF_FORMAT_INT, 4, 0, false},
      {"fl32", 16, SF_FORMAT_FLOAT32, 4, 0, false}, {"FL32", 32, SF_FORMAT_FLOAT32, 4, 0, false},
      {"fl64", 16, SF_FORMAT_FLOAT64, 8, 0, false}, {"ulaw", 16, SF_FORMAT_ULAW, 1, 0, false},
      {"ALAW", 16, SF_FORMAT_ALAW, 1, 0, false},    {"ima4", 16, YOL_FOURCC('i', 'm', 'a', '4'), 2, 0, true},
  };
  for (const auto &c : cases) {
    yoltest::ConsoleCapture cap;
    const Bytes file = form("AIFC", chunk_be("FVER", be32(0xA2805140)) + comm_c(1, c.bits, 22050, c.comp) + ssnd(60));
    ASSERT_EQ(info_of(file, SF_TYPE_AIFC), 0) << c.comp;
    EXPECT_EQ(info_.sfi_format, c.format) << c.comp;
    EXPECT_EQ(info_.sfi_samplesize, c.size) << c.comp;
    EXPECT_EQ(info_.sfi_byteorder, c.byteorder) << c.comp;
    EXPECT_EQ(info_.sfi_rate, 22050) << c.comp;
    // Whole frames only: 60 bytes of 8-byte samples give 7, and the 4 bytes left over are dropped.
    EXPECT_EQ(info_.sfi_frames, 60 / c.size) << c.comp;
    EXPECT_EQ(cap.contains("Unsupported AIFF format"), c.posts) << c.comp;
  }
}

TEST_F(SndRead, AiffOtherFormTypeEndsTheParse) {
  EXPECT_EQ(info_of(form("8SVX", comm18(1, 8, 8000) + ssnd(10)), kAIFF), -1);
  // The parse itself still answers 0 and the form flag marks the refusal.
  t_filehandle fh = nullptr;
  put("x.aif", form("8SVX", comm18(1, 8, 8000)));
  ASSERT_EQ(path_opensysfile("x.aif", path_, &fh, SYSFILE_READ_PERM), 0);
  t_atom_long flag = 0, o, l, c, s, r, bo;
  t_fourcc f;
  char *inst = nullptr, *mark = nullptr;
  t_atom_long eof = 0;
  sysfile_geteof(fh, &eof);
  EXPECT_EQ(aiff_readchunk(fh, &flag, &o, &l, &c, &s, &r, &f, &inst, &mark, &bo, eof), -1);
  EXPECT_EQ(flag, 0xFFFF);
  // The chunk reader works from the handle's position, so the handle goes back to the start before
  // the whole parse.
  sysfile_setpos(fh, SYSFILE_FROMSTART, 0);
  EXPECT_EQ(aiff_parse(fh, &o, &l, &c, &s, &r, &f, &inst, &mark, &bo), 0);
  // The file's COMM chunk states one channel; 0 shows that the parse stopped before reaching it.
  EXPECT_EQ(c, 0);
  sysfile_close(fh);
}

TEST_F(SndRead, OddChunksArePaddedAndLaterChunksWin) {
  const Bytes file = form("AIFF", chunk_be("ANNO", Bytes("abc")) + comm18(1, 8, 8000) + chunk_be("NAME", Bytes("x")) +
                                      comm18(2, 24, 96000) + ssnd(11) + chunk_be("APPL", Bytes("12345")));
  ASSERT_EQ(info_of(file, kAIFF), 0);
  EXPECT_EQ(info_.sfi_channels, 2);
  EXPECT_EQ(info_.sfi_samplesize, 3);
  EXPECT_EQ(info_.sfi_rate, 96000);
  EXPECT_EQ(info_.sfi_length, 11);
  // The later COMM sets 2 channels of 3 bytes, so 11 data bytes hold one 6-byte frame. The length
  // stays 11: neither the unfinished frame nor the pad byte changes it.
  EXPECT_EQ(info_.sfi_frames, 1);
  // FORM 12, ANNO 8+3+1, COMM 26, NAME 8+1+1, COMM 26, SSND header 16.
  EXPECT_EQ(info_.sfi_offset, 12 + 12 + 26 + 10 + 26 + 16);
}

TEST_F(SndRead, InstrumentAndMarkerChunksAreCopied) {
  // 20 bytes, so that the copy with its 8-byte chunk header takes 28.
  const Bytes inst_body = bytes({60, 0, 0, 127, 1, 127, 0, 0, 0, 1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0});
  // A count of one marker, then its id, position and length-prefixed name: 2 + 2 + 4 + 1 + 3 = 12
  // bytes, or 20 as a chunk.
  Bytes mark_body = be16(1) + be16(1) + be32(100) + bytes({3}) + "one";
  Bytes big_mark = be16(0) + zeros(400);
  const Bytes file = form("AIFF", comm18(1, 16, 44100) + chunk_be("INST", inst_body) + chunk_be("MARK", mark_body) +
                                      ssnd(4));
  ASSERT_EQ(info_of(file, kAIFF), 0);
  ASSERT_NE(info_.sfi_inst, nullptr);
  ASSERT_NE(info_.sfi_mark, nullptr);
  EXPECT_EQ(sysmem_ptrsize(info_.sfi_inst), 28u);
  // The 20-byte marker chunk still gets a block of 272 bytes, and the byte right after the chunk
  // is checked to be zero below.
  EXPECT_EQ(sysmem_ptrsize(info_.sfi_mark), 272u);
  EXPECT_EQ(Bytes(info_.sfi_inst, 28), chunk_be("INST", inst_body));
  const Bytes mark_chunk = chunk_be("MARK", mark_body);
  EXPECT_EQ(Bytes(info_.sfi_mark, mark_chunk.size()), mark_chunk);
  EXPECT_EQ(info_.sfi_mark[mark_chunk.size()], 0);

  // A larger chunk gets a block of its own size; a second one replaces the first.
  const Bytes file2 = form("AIFF", comm18(1, 16, 44100) + chunk_be("MARK", mark_body) + chunk_be("MARK", big_mark));
  ASSERT_EQ(info_of(file2, kAIFF), 0);
  ASSERT_NE(info_.sfi_mark, nullptr);
  // 8 header bytes and a body of 2 + 400 make 410, more than the 272 that a small marker chunk
  // gets.
  EXPECT_EQ(sysmem_ptrsize(info_.sfi_mark), 410u);
  EXPECT_EQ(Bytes(info_.sfi_mark, 410), chunk_be("MARK", big_mark));

  // A file that gives no sample size hands back no copies.
  EXPECT_EQ(info_of(form("AIFF", chunk_be("INST", inst_body)), kAIFF), -1);
  EXPECT_EQ(info_.sfi_inst, nullptr);
}

TEST_F(SndRead, TruncatedChunkCopyHoldsOnlyTheFile) {
  // The marker chunk claims 1,000 bytes but the file ends 10 bytes into it.
  const Bytes file = form("AIFF", comm18(1, 16, 44100)) + Bytes("MARK", 4) + be32(1000) + zeros(10);
  ASSERT_EQ(info_of(file, kAIFF), 0);
  ASSERT_NE(info_.sfi_mark, nullptr);
  EXPECT_EQ(sysmem_ptrsize(info_.sfi_mark), 272u);
  // The size inside the copy is rewritten from 1000 to the 10 bytes that were there, so code that
  // walks the copy by its size field stays within the data.
  EXPECT_EQ(Bytes(info_.sfi_mark, 8), Bytes("MARK", 4) + be32(10));
}

// Damaged AIFF files: every read ends, takes nothing from outside the file and answers as the
// fields it found allow.
TEST_F(SndRead, DamagedAiffFiles) {
  const Bytes good = form("AIFF", comm18(2, 16, 44100) + ssnd(8));
  // The answer hangs on the bit count, which lies in bytes 26 and 27 of the good file. Cut to 27
  // bytes, half of it is missing and the result is -1; cut to 28, it is whole and the result is 0
  // although the rate is gone. A COMM body of 6 bytes ends before the bit count, so it fails even
  // with an SSND chunk behind it. A missing FORM header alone does not fail the read.
  struct Case {
    const char *what;
    Bytes file;
    t_yol_err result;
  } const cases[] = {
      {"empty", Bytes(), -1},
      {"five bytes", Bytes("FORM\0", 5), -1},
      {"form without type", Bytes("FORM", 4) + be32(100), -1},
      {"cut inside COMM", good.substr(0, 12 + 15), -1},  // the bit count is missing
      {"cut after COMM fields", good.substr(0, 12 + 8 + 8), 0},
      {"COMM shorter than its fields", form("AIFF", chunk_be("COMM", be16(2) + be32(0))) + ssnd(8), -1},
      {"huge COMM size", form("AIFF", Bytes("COMM", 4) + be32(0xFFFFFFF0) + be16(1) + be32(0) + be16(8)), 0},
      {"huge SSND size", form("AIFF", comm18(1, 8, 8000) + Bytes("SSND", 4) + be32(0xFFFFFFFF)), 0},
      {"huge SSND size with data", form("AIFF", comm18(1, 8, 8000) + Bytes("SSND", 4) + be32(0xFFFFFFF0) + zeros(20)), 0},
      {"SSND size under 8", form("AIFF", comm18(1, 8, 8000) + chunk_be("SSND", be32(0))), 0},
      {"huge INST size", form("AIFF", comm18(1, 8, 8000) + Bytes("INST", 4) + be32(0xFFFFFFFE) + zeros(3)), 0},
      {"no form at all", comm18(1, 8, 8000), 0},
      {"garbage", Bytes(100, '\x7F'), -1},
  };
  yoltest::ConsoleCapture cap;
  for (const auto &c : cases) {
    EXPECT_EQ(info_of(c.file, kAIFF), c.result) << c.what;
    if (c.result == 0) {
      EXPECT_GE(info_.sfi_length, 0) << c.what;
    }
  }
  // A size of 2 GB or more counts the bytes after the offset and block-size fields.
  ASSERT_EQ(info_of(cases[8].file, kAIFF), 0);
  // 20 bytes follow the SSND header and 8 of them are its two fields, which leaves 12. The case is
  // picked by its index, counted from 0, so a case inserted above it would shift the index.
  EXPECT_EQ(info_.sfi_length, 12);
  // A rate beyond every integer is cut to the largest one.
  const Bytes huge = form("AIFF", chunk_be("COMM", be16(1) + be32(0) + be16(8) + bytes({0x43, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0})));
  ASSERT_EQ(info_of(huge, kAIFF), 0);
  // Exponent 0x43FF is 16383 + 1024, so the rate is 2^1024, already beyond the largest double.
  EXPECT_EQ(info_.sfi_rate, 2147483647);
  // A frame size of -1 and a length of -2^31 do not trap.
  const Bytes odd = form("AIFF", chunk_be("COMM", be16(0xFFFF) + be32(0) + be16(8) + rate80(8000))) +
                    Bytes("SSND", 4) + be32(0x80000008u) + zeros(8);
  ASSERT_EQ(info_of(odd, kAIFF), 0);
  // The channel field 0xFFFF is taken as a signed 16-bit number, -1, and multiplied by one byte a
  // sample.
  EXPECT_EQ(info_.sfi_framesize, -1);
}

// ---- WAVE ----

TEST_F(SndRead, WaveFormatTags) {
  // Tag 1 splits on the bit count: 8-bit samples are unsigned, wider ones signed. Tag 3 splits
  // too, into 32-bit and 64-bit floats.
  struct Case {
    int tag;
    int bits;
    t_fourcc format;
  } const cases[] = {
      {1, 16, SF_FORMAT_INT},     {1, 8, SF_FORMAT_UNSIGNED}, {1, 24, SF_FORMAT_INT},  {3, 32, SF_FORMAT_FLOAT32},
      {3, 64, SF_FORMAT_FLOAT64}, {6, 8, SF_FORMAT_ALAW},     {7, 8, SF_FORMAT_ULAW},
  };
  for (const auto &c : cases) {
    yoltest::ConsoleCapture cap;
    // The 3-byte LIST body is odd, so the reader must skip its pad byte to find the data chunk.
    // The data holds ten frames: bits / 4 is the size of a two-channel frame, 4 bytes for 16 bits.
    const Bytes file = riff("WAVE", fmt16(c.tag, 2, 48000, c.bits) + chunk_le("LIST", Bytes("odd")) +
                                        chunk_le("data", zeros(static_cast<size_t>(c.bits) / 4 * 10)));
    put("t.wav", file);
    ASSERT_EQ(info("t.wav"), 0) << c.tag;
    EXPECT_EQ(info_.sfi_filetype, kWAVE);
    EXPECT_EQ(info_.sfi_format, c.format) << c.tag << "/" << c.bits;
    EXPECT_EQ(info_.sfi_samplesize, c.bits / 8);
    EXPECT_EQ(info_.sfi_channels, 2);
    EXPECT_EQ(info_.sfi_rate, 48000);
    EXPECT_EQ(info_.sfi_byteorder, 1);
    EXPECT_EQ(info_.sfi_frames, 10);
    // RIFF header 12, fmt 8 + 16, LIST 8 + 3 + 1, data header 8.
    EXPECT_EQ(info_.sfi_offset, 12 + 24 + 12 + 8);
    EXPECT_EQ(cap.count(), 0u);
  }
}

TEST_F(SndRead, WaveUnknownTagPostsAndFailsOnShortBits) {
  yoltest::ConsoleCapture cap;
  // 4 bits come to 0 whole bytes a sample, and without a sample size the read fails. The unknown
  // tag itself only posts the text checked below, which speaks of a SubFormat although the tag is
  // a plain one.
  EXPECT_EQ(info_of(riff("WAVE", fmt16(2, 1, 8000, 4) + chunk_le("data", zeros(8))), kWAVE), -1);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"wave_parse: unknown WAVE_FORMAT_EXTENSIBLE SubFormat"});
  // With a whole-byte bit count the record is filled, format unknown.
  ASSERT_EQ(info_of(riff("WAVE", fmt16(0x55, 1, 8000, 8) + chunk_le("data", zeros(8))), kWAVE), 0);
  EXPECT_EQ(info_.sfi_format, SF_FORMAT_UNKNOWN);
}

TEST_F(SndRead, WaveExtensibleSubFormats) {
  // A GUID that matches none of the known ones. Unlike an unknown plain tag, it leaves the console
  // empty; the record is still filled, with the format unknown.
  const t_sfguid unknown = {0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
  // The float GUID is accepted in either byte order of its three integer fields. As with plain
  // tags, the bit count then chooses between signed and unsigned integers and between the two
  // float sizes.
  struct Case {
    const char *what;
    Bytes guid;
    int bits;
    t_fourcc format;
  } const cases[] = {
      {"pcm", guid_le(s_subtype_pcm), 24, SF_FORMAT_INT},
      {"pcm 8", guid_le(s_subtype_pcm), 8, SF_FORMAT_UNSIGNED},
      {"float", guid_le(s_subtype_float), 32, SF_FORMAT_FLOAT32},
      {"double", guid_le(s_subtype_float), 64, SF_FORMAT_FLOAT64},
      {"alaw", guid_le(s_subtype_alaw), 8, SF_FORMAT_ALAW},
      {"mulaw", guid_le(s_subtype_mulaw), 8, SF_FORMAT_ULAW},
      {"float stored big-endian", guid_be(s_subtype_float), 32, SF_FORMAT_FLOAT32},
      {"unknown", guid_le(unknown), 16, SF_FORMAT_UNKNOWN},
  };
  for (const auto &c : cases) {
    yoltest::ConsoleCapture cap;
    ASSERT_EQ(info_of(riff("WAVE", fmt_ext(6, 44100, c.bits, c.guid) + chunk_le("data", zeros(600))), kWAVE), 0)
        << c.what;
    EXPECT_EQ(info_.sfi_format, c.format) << c.what;
    EXPECT_EQ(info_.sfi_channels, 6);
    EXPECT_EQ(info_.sfi_samplesize, c.bits / 8);
    EXPECT_EQ(cap.count(), 0u) << c.what;
  }
}

TEST_F(SndRead, DamagedWaveFiles) {
  // The first case has a valid fmt chunk behind the 46-byte one; -1 shows that it is not reached.
  // The bit count sits at bytes 34 and 35, so a file cut to 30 bytes fails. The extensible file
  // cut to 50 keeps the bit count and 6 of the 16 GUID bytes, and is still answered with 0.
  struct Case {
    const char *what;
    Bytes file;
    t_yol_err result;
  } const cases[] = {
      {"fmt of 46 bytes ends the parse", riff("WAVE", chunk_le("fmt ", zeros(46)) + fmt16(1, 1, 8000, 16)), -1},
      {"RIFF of another form", riff("AVI ", fmt16(1, 1, 8000, 16)), -1},
      {"fmt of 8 bytes", riff("WAVE", chunk_le("fmt ", le16(1) + le16(1) + le32(8000))), -1},
      {"cut in fmt", riff("WAVE", fmt16(1, 1, 8000, 16)).substr(0, 30), -1},
      {"extensible cut before its GUID", riff("WAVE", fmt_ext(3, 8000, 16, guid_le(s_subtype_pcm))).substr(0, 50), 0},
      {"huge data size", riff("WAVE", fmt16(1, 1, 8000, 16)) + Bytes("data", 4) + le32(0x7FFFFFFF), 0},
      {"RIFF alone", Bytes("RIFF", 4), -1},
  };
  yoltest::ConsoleCapture cap;
  for (const auto &c : cases) EXPECT_EQ(info_of(c.file, kWAVE), c.result) << c.what;
  // A size of 2 GB or more (a file written as a stream) counts the bytes the file holds.
  ASSERT_EQ(info_of(riff("WAVE", fmt16(1, 1, 8000, 16)) + Bytes("data", 4) + le32(0xFFFFFFFF) + zeros(30), kWAVE), 0);
  EXPECT_EQ(info_.sfi_length, 30);
  // 30 bytes of 16-bit mono are 15 frames.
  EXPECT_EQ(info_.sfi_frames, 15);
}

// ---- AU ----

Bytes au(uint32_t magic, uint32_t offset, uint32_t size, uint32_t enc, uint32_t rate, uint32_t ch) {
  // Six big-endian words, 24 bytes in all, so an offset of 24 puts the samples right behind the
  // header.
  return be32(magic) + be32(offset) + be32(size) + be32(enc) + be32(rate) + be32(ch);
}
// The characters ".snd" read as a big-endian word.
constexpr uint32_t kSnd = 0x2E736E64;

TEST_F(SndRead, AuEncodings) {
  // Encodings 2 to 5 are integers of 1 to 4 bytes. One-byte samples are plain integers here,
  // whereas WAVE reads 8 bits as unsigned.
  struct Case {
    uint32_t encoding;
    t_fourcc format;
    t_atom_long size;
  } const cases[] = {
      {1, SF_FORMAT_ULAW, 1}, {2, SF_FORMAT_INT, 1},     {3, SF_FORMAT_INT, 2},     {4, SF_FORMAT_INT, 3},
      {5, SF_FORMAT_INT, 4},  {6, SF_FORMAT_FLOAT32, 4}, {7, SF_FORMAT_FLOAT64, 8},
  };
  for (const auto &c : cases) {
    put("t.au", au(kSnd, 24, 48, c.encoding, 8000, 2) + zeros(48));
    ASSERT_EQ(info("t.au", kAU), 0) << c.encoding;
    EXPECT_EQ(info_.sfi_format, c.format);
    EXPECT_EQ(info_.sfi_samplesize, c.size);
    // 48 divides evenly by every frame size in the table, from 2 bytes (24 frames) to 16 bytes (3
    // frames).
    EXPECT_EQ(info_.sfi_frames, 48 / (2 * c.size));
    EXPECT_EQ(info_.sfi_offset, 24);
    EXPECT_EQ(info_.sfi_byteorder, 0);
  }
  // Looked up by its magic.
  put("n.snd", au(kSnd, 24, 4, 3, 8000, 1) + zeros(4));
  ASSERT_EQ(info("n.snd"), 0);
  EXPECT_EQ(info_.sfi_filetype, SF_TYPE_NEXT);
}

TEST_F(SndRead, AuLengthsAndFailures) {
  ASSERT_EQ(info_of(au(kSnd, 32, 0xFFFFFFFF, 3, 44100, 1) + zeros(1008), kAU), 0);
  // The file is 24 + 1008 = 1032 bytes long and its data starts at 32, so the streamed size
  // resolves to 1000.
  EXPECT_EQ(info_.sfi_length, 1000);
  ASSERT_EQ(info_of(au(kSnd, 5000, 0xFFFFFFFF, 3, 44100, 1), kAU), 0);
  EXPECT_EQ(info_.sfi_length, 0);  // the data offset lies beyond the file
  // The magic differs from kSnd in its last byte alone.
  EXPECT_EQ(info_of(au(0x2E736E65, 24, 0, 3, 44100, 1), kAU), -1);
  // An encoding outside the table above is refused rather than read with an unknown format.
  EXPECT_EQ(info_of(au(kSnd, 24, 0, 23, 44100, 1), kAU), -1);
  EXPECT_EQ(info_of(Bytes(".snd", 4) + be32(24), kAU), -1);  // shorter than the header
  // Any channel count: the frame size keeps its low 32 bits, without overflow.
  ASSERT_EQ(info_of(au(kSnd, 24, 64, 7, 8000, 0x7FFFFFFF) + zeros(64), kAU), 0);
  // 0x7FFFFFFF channels of 8 bytes make 0x3FFFFFFF8; its low 32 bits, 0xFFFFFFF8, are -8 as a
  // signed number. Dividing 64 by that would give -8 frames, so the count is 0 instead.
  EXPECT_EQ(info_.sfi_framesize, -8);
  EXPECT_EQ(info_.sfi_frames, 0);
  EXPECT_EQ(info_of(au(kSnd, 24, 0, 3, 44100, 1), YOL_FOURCC('M', 'P', '3', ' ')), -1);  // no reader

  t_filehandle fh = nullptr;
  put("bad.au", Bytes("abcd") + zeros(20));
  ASSERT_EQ(path_opensysfile("bad.au", path_, &fh, SYSFILE_READ_PERM), 0);
  // Starting at 9 makes the check below meaningful: zeros can only come from au_parse, which sets
  // its outputs even when it refuses the file.
  t_atom_long o = 9, l = 9, c = 9, s = 9, r = 9;
  t_fourcc f = 0;
  EXPECT_EQ(au_parse(fh, &o, &l, &c, &s, &r, &f), -1);
  EXPECT_EQ(o + l + c + s + r, 0);
  EXPECT_EQ(f, SF_FORMAT_INT);
  sysfile_close(fh);
}

TEST_F(SndRead, MissingFileAnswersTheOpenError) {
  // With a type given, the open's own error comes through. Without one the type has to be looked
  // up first, so the next check asks only for a failure.
  EXPECT_EQ(info("none.aif", kAIFF), SYSFILE_ERR_NOTFOUND);
  EXPECT_NE(info("none.aif"), 0);
}

TEST_F(SndRead, RecordFromAPlatformReference) {
  const std::string native = put("r.wav", riff("WAVE", fmt16(1, 1, 32000, 16) + chunk_le("data", zeros(20))));
  t_fsref ref;
  ASSERT_EQ(fsref_fromnative(&ref, native.c_str()), 0);
  // This call bypasses info and therefore release. That is fine for the first read of a test;
  // after an earlier read, release has to be called first or its chunk copies would leak.
  ASSERT_EQ(soundfile_getinfo(&ref, 0, &info_), 0);
  EXPECT_EQ(info_.sfi_rate, 32000);
  EXPECT_EQ(info_.sfi_frames, 10);
  EXPECT_STREQ(info_.sfi_name, "r.wav");
}

TEST_F(SndRead, LongNamesAreCut) {
  const std::string name(200, 'n');
  put(name, au(kSnd, 24, 2, 3, 8000, 1) + zeros(2));
  ASSERT_EQ(info(name, kAU), 0);
  // The file opens under its full name of 200 characters; only the record's copy is cut to 127.
  EXPECT_EQ(std::string(info_.sfi_name), name.substr(0, 127));
}

// ---- Sound Designer II ----

// A resource store of string resources for the tests.
struct FakeStore {
  // The members are static because t_sd2_store holds plain function pointers, which carry no
  // object. Their values therefore outlast a test and are reset in SndRead2::SetUp.
  static std::map<short, Bytes> strings;
  static bool present;
  static int opens, closes;
  static t_yol_err open(const char *, short, void **store) {
    // A refused open is counted as well, and the reader does not close after one, so opens and
    // closes match only while present is true.
    ++opens;
    *store = &strings;
    return present ? 0 : -1;
  }
  static t_yol_err get(void *, t_fourcc type, short id, const unsigned char **data, t_atom_long *size) {
    // The data handed out points into the map's own string, so the map must not change while the
    // store is open. The tests assign it between reads.
    auto it = strings.find(id);
    if (type != YOL_FOURCC('S', 'T', 'R', ' ') || it == strings.end()) return -1;
    *data = reinterpret_cast<const unsigned char *>(it->second.data());
    *size = static_cast<t_atom_long>(it->second.size());
    return 0;
  }
  static void close(void *) { ++closes; }
};
std::map<short, Bytes> FakeStore::strings;
bool FakeStore::present = false;
int FakeStore::opens = 0;
int FakeStore::closes = 0;

// The form fetch_string expects: a length byte, then the text. One byte holds the length, so the
// text may have at most 255 characters.
Bytes pstr(const std::string &s) { return Bytes(1, static_cast<char>(s.size())) + s; }

class SndRead2 : public SndFileTest {
 protected:
  void SetUp() override {
    SndFileTest::SetUp();
    // Static because sd2_setstore keeps the pointer, not a copy; a local table would be gone once
    // SetUp returns.
    static const yol_sndfile::t_sd2_store store = {FakeStore::open, FakeStore::get, FakeStore::close};
    FakeStore::strings.clear();
    FakeStore::present = true;
    FakeStore::opens = FakeStore::closes = 0;
    yol_sndfile::sd2_setstore(&store);
  }
  void TearDown() override {
    // Without this, a later test that relies on the default store would get FakeStore's strings.
    yol_sndfile::sd2_setstore(nullptr);
    SndFileTest::TearDown();
  }
};

// Uses the plain fixture, so the default store is in place and its open fails. The reader then
// returns with the defaults before it reaches the warning, hence the empty console at the end.
TEST_F(SndFileTest, Sd2WithoutResourceForkReadsAsDefaults) {
  yoltest::ConsoleCapture cap;
  ASSERT_EQ(info_of(zeros(4000), SF_TYPE_SD2, "voice.sd2"), 0);
  EXPECT_EQ(info_.sfi_samplesize, 2);
  EXPECT_EQ(info_.sfi_channels, 1);
  EXPECT_EQ(info_.sfi_rate, 44100);
  EXPECT_EQ(info_.sfi_length, 4000);
  EXPECT_EQ(info_.sfi_frames, 2000);
  EXPECT_EQ(info_.sfi_format, SF_FORMAT_INT);
  EXPECT_EQ(info_.sfi_offset, 0);
  EXPECT_EQ(cap.count(), 0u);
}

TEST_F(SndRead2, Sd2ResourcesGiveTheFormat) {
  // The rate is cut toward zero, 48000.75 to 48000. Frames are 3 * 2 = 6 bytes, so 600 bytes hold
  // 100.
  FakeStore::strings = {{1000, pstr("3")}, {1001, pstr("48000.75")}, {1002, pstr("2")}};
  yoltest::ConsoleCapture cap;
  ASSERT_EQ(info_of(zeros(600), SF_TYPE_SD2, "v.sd2"), 0);
  EXPECT_EQ(info_.sfi_samplesize, 3);
  EXPECT_EQ(info_.sfi_rate, 48000);
  EXPECT_EQ(info_.sfi_channels, 2);
  EXPECT_EQ(info_.sfi_frames, 100);
  EXPECT_EQ(cap.count(), 0u);
  EXPECT_EQ(FakeStore::closes, FakeStore::opens);
}

TEST_F(SndRead2, Sd2MissingResourcesPostTheWarning) {
  // Each resource falls back on its own: a missing, empty or non-numeric one keeps its default
  // while the others still count, and the warning prints the values in use. In the last case the
  // length byte claims 64 characters but one follows, so "2" is read and nothing is posted. Its
  // literal is split because the hex escape would otherwise swallow the digit 2.
  struct Case {
    const char *what;
    std::map<short, Bytes> strings;
    t_atom_long samplesize, channels, rate;
    const char *text;
  } const cases[] = {
      {"no channels", {{1000, pstr("2")}, {1001, pstr("22050")}}, 2, 1, 22050,
       "sfgetinfo: warning v.sd2 does not appear to have valid SD2 resources. assuming 1 channel, 22050.000000 hz "
       "sampling rate"},
      {"empty rate", {{1000, pstr("1")}, {1001, Bytes()}, {1002, pstr("4")}}, 1, 4, 44100,
       "sfgetinfo: warning v.sd2 does not appear to have valid SD2 resources. assuming 4 channel, 44100.000000 hz "
       "sampling rate"},
      {"rate not a number", {{1000, pstr("2")}, {1001, pstr("fast")}, {1002, pstr("2")}}, 2, 2, 44100,
       "sfgetinfo: warning v.sd2 does not appear to have valid SD2 resources. assuming 2 channel, 44100.000000 hz "
       "sampling rate"},
      // A length byte beyond the resource's data reads only the data.
      {"length past data", {{1000, Bytes("\x40" "2", 2)}, {1001, pstr("8000")}, {1002, pstr("1")}}, 2, 1, 8000,
       nullptr},
  };
  for (const auto &c : cases) {
    FakeStore::strings = c.strings;
    yoltest::ConsoleCapture cap;
    ASSERT_EQ(info_of(zeros(64), SF_TYPE_SD2, "v.sd2"), 0) << c.what;
    EXPECT_EQ(info_.sfi_samplesize, c.samplesize) << c.what;
    EXPECT_EQ(info_.sfi_channels, c.channels) << c.what;
    EXPECT_EQ(info_.sfi_rate, c.rate) << c.what;
    // A null text marks a case that must leave the console empty.
    if (c.text)
      EXPECT_EQ(cap.texts(POST_KIND_POST), std::vector<std::string>{c.text}) << c.what;
    else
      EXPECT_EQ(cap.count(), 0u) << c.what;
  }
}

}  // namespace
