// Writing sound-file headers: the bytes of each layout, reading written files back, write errors,
// and a cross-check of written files with sox (skipped when sox is not installed).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "sndfile_fixture.h"

using namespace sndtest;

namespace {

// These name file types, the second argument of sndfile_writeheader. They are separate from the
// SF_FORMAT_* sample formats passed last, so AU files are asked for with SF_TYPE_ULAW whatever
// their samples hold.
constexpr t_fourcc kAIFF = SF_TYPE_AIFF;
constexpr t_fourcc kWAVE = SF_TYPE_WAVE;
constexpr t_fourcc kAU = SF_TYPE_ULAW;

// The helpers go through real files in path_, so the tests compare what reached the disk. Lengths
// are in bytes of sample data, not in frames: 250 stereo 16-bit frames are a length of 1000.
class SndWrite : public SndFileTest {
 protected:
  // Creates name and writes a header (and, when asked, the sample bytes); answers the header's
  // result.
  t_yol_err write(const std::string &name, t_fourcc type, t_atom_long length, t_atom_long channels,
                  t_atom_long samplesize, t_atom_long rate, t_fourcc format, bool samples = false) {
    t_filehandle fh = nullptr;
    EXPECT_EQ(path_createsysfile(name.c_str(), path_, type, &fh), 0);
    // ASSERT_* cannot be used in a function that returns a value, so a failed creation leaves by
    // hand. No test expects -999, so the caller's comparison fails as well.
    if (!fh) return -999;
    const t_yol_err err = sndfile_writeheader(fh, type, length, channels, samplesize, rate, format);
    if (samples && err == 0) {
      // The samples are silence; the tests look at sizes and layout, not at sample values.
      const Bytes data(static_cast<size_t>(length), '\0');
      // sysfile_write takes the count by pointer, hence the copy.
      t_atom_long n = length;
      EXPECT_EQ(sysfile_write(fh, &n, data.data()), 0);
    }
    // Closed before the result is used, so that a reader opening the file next finds its complete
    // contents.
    sysfile_close(fh);
    return err;
  }
  // No sample bytes are written, so the whole file is the header, although its fields declare
  // length bytes of data. The name "h" is reused by later calls.
  Bytes header(t_fourcc type, t_atom_long length, t_atom_long channels, t_atom_long samplesize, t_atom_long rate,
               t_fourcc format) {
    EXPECT_EQ(write("h", type, length, channels, samplesize, rate, format), 0);
    return read_file(tree_.at("h"));
  }
};

TEST_F(SndWrite, AiffHeaderBytes) {
  // 1000 bytes at 2 channels of 2 bytes give 250 frames. FORM counts what follows its own 8 bytes:
  // 54 + 1000 - 8 = 1046. SSND counts its two zero words too: 1000 + 8 = 1008. The rate is an
  // 80-bit extended float: exponent 0x400E is 16383 + 15, and the mantissa starts with 0xAC44,
  // which is 44100.
  const Bytes h = header(kAIFF, 1000, 2, 2, 44100, SF_FORMAT_INT);
  const Bytes expected = Bytes("FORM", 4) + be32(1046) + "AIFF" + "COMM" + be32(18) + be16(2) + be32(250) + be16(16) +
                         bytes({0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}) + "SSND" + be32(1008) + be32(0) + be32(0);
  EXPECT_EQ(h, expected);
  EXPECT_EQ(h.size(), 54u);
}

TEST_F(SndWrite, AifcHeaderForOtherFormats) {
  // A format other than plain integers turns the form into AIFC, which adds an FVER chunk and a
  // compression code. COMM grows from 18 to 24 bytes by the 4-byte code and a 2-byte empty name.
  // FORM is 72 + 400 - 8 = 464, and 400 bytes of mono 4-byte samples are 100 frames.
  const Bytes h = header(kAIFF, 400, 1, 4, 48000, SF_FORMAT_FLOAT32);
  const Bytes expected = Bytes("FORM", 4) + be32(464) + "AIFC" + "FVER" + be32(4) + be32(0xA2805140) + "COMM" +
                         be32(24) + be16(1) + be32(100) + be16(32) + bytes({0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}) +
                         "fl32" + bytes({0, 0}) + "SSND" + be32(408) + be32(0) + be32(0);
  EXPECT_EQ(h, expected);
  EXPECT_EQ(h.size(), 72u);
  struct Case {
    t_fourcc format;
    const char *code;
  } const cases[] = {{SF_FORMAT_FLOAT64, "fl64"}, {SF_FORMAT_ALAW, "alaw"}, {SF_FORMAT_ULAW, "ulaw"},
                     {YOL_FOURCC('s', 'o', 'w', 't'), "sowt"}};
  // The form header and FVER take 12 bytes each and COMM's own header 8, so its fields start at
  // 32: channels at 32, frames at 34, bits at 38, rate at 40 and the code at 50.
  for (const auto &c : cases) EXPECT_EQ(header(kAIFF, 8, 1, 1, 8000, c.format).substr(50, 4), c.code);
  // The bit count: the sample's, but 16 for µ-law and A-law.
  EXPECT_EQ(header(kAIFF, 16, 1, 8, 8000, SF_FORMAT_FLOAT64).substr(38, 2), be16(64));
  EXPECT_EQ(header(kAIFF, 16, 1, 1, 8000, SF_FORMAT_ULAW).substr(38, 2), be16(16));
  EXPECT_EQ(header(kAIFF, 16, 1, 1, 8000, SF_FORMAT_ALAW).substr(38, 2), be16(16));
}

TEST_F(SndWrite, WaveHeaderBytes) {
  // The fmt chunk is 20 bytes, with two zero 16-bit words after the bit count, so the header is 12
  // + 8 + 20 + 8 = 48 bytes. RIFF counts 48 + 1000 - 8 = 1040. A frame is 4 bytes, giving 44100 *
  // 4 = 176400 bytes a second.
  const Bytes h = header(kWAVE, 1000, 2, 2, 44100, SF_FORMAT_INT);
  const Bytes expected = Bytes("RIFF", 4) + le32(1040) + "WAVE" + "fmt " + le32(20) + le16(1) + le16(2) + le32(44100) +
                         le32(176400) + le16(4) + le16(16) + le16(0) + le16(0) + "data" + le32(1000);
  EXPECT_EQ(h, expected);
  EXPECT_EQ(h.size(), 48u);
  const std::map<t_fourcc, int> tags = {
      {SF_FORMAT_ALAW, 6}, {SF_FORMAT_FLOAT32, 3}, {SF_FORMAT_FLOAT64, 3}, {SF_FORMAT_ULAW, 7}, {SF_FORMAT_UNSIGNED, 1}};
  // The tag is the first fmt field, after 12 bytes of RIFF header and 8 of chunk header. Both
  // float widths share tag 3. The sample size stays 1 throughout because nothing but the tag is
  // compared.
  for (const auto &[format, tag] : tags) EXPECT_EQ(header(kWAVE, 8, 1, 1, 8000, format).substr(20, 2), le16(tag));
}

TEST_F(SndWrite, WaveExtensibleHeaderBytes) {
  // More than two channels bring the extensible layout: tag 0xFFFE, a 40-byte fmt chunk and a
  // 68-byte header. RIFF counts 68 + 1800 - 8 = 1860. A frame is 6 * 3 = 18 bytes, so 48000 * 18 =
  // 864000 a second. The 22 extra bytes are the valid bits, the channel mask (six low bits, 0x3F)
  // and the 16-byte subtype.
  const Bytes h = header(kWAVE, 1800, 6, 3, 48000, SF_FORMAT_INT);
  const Bytes expected = Bytes("RIFF", 4) + le32(1860) + "WAVE" + "fmt " + le32(40) + le16(0xFFFE) + le16(6) +
                         le32(48000) + le32(864000) + le16(18) + le16(24) + le16(22) + le16(24) + le32(0x3F) +
                         guid_le(s_subtype_pcm) + "data" + le32(1800);
  EXPECT_EQ(h, expected);
  EXPECT_EQ(h.size(), 68u);
  // In this layout the real format is told by the subtype, at byte 44, as the tag at byte 20 is
  // 0xFFFE for any of them. Three channels are enough to get it.
  EXPECT_EQ(header(kWAVE, 8, 3, 4, 8000, SF_FORMAT_FLOAT32).substr(44, 16), guid_le(s_subtype_float));
  EXPECT_EQ(header(kWAVE, 8, 3, 1, 8000, SF_FORMAT_ALAW).substr(44, 16), guid_le(s_subtype_alaw));
  EXPECT_EQ(header(kWAVE, 8, 3, 1, 8000, SF_FORMAT_ULAW).substr(44, 16), guid_le(s_subtype_mulaw));
  // The mask at byte 40 has 32 bits, fewer than the 40 channels, so it must fill up rather than
  // come from a shift past its width.
  EXPECT_EQ(header(kWAVE, 8, 40, 1, 8000, SF_FORMAT_INT).substr(40, 4), le32(0xFFFFFFFF));  // every bit
}

TEST_F(SndWrite, AuHeaderBytes) {
  // Six big-endian words: the magic, the offset of the data (24, the header's own size), the data
  // length, the encoding, the rate and the channels.
  EXPECT_EQ(header(kAU, 100, 1, 1, 8000, SF_FORMAT_ULAW),
            Bytes(".snd", 4) + be32(24) + be32(100) + be32(1) + be32(8000) + be32(1));
  struct Case {
    t_fourcc format;
    t_atom_long size;
    uint32_t encoding;
  } const cases[] = {{SF_FORMAT_FLOAT64, 8, 7}, {SF_FORMAT_FLOAT32, 4, 6}, {SF_FORMAT_INT, 1, 2},
                     {SF_FORMAT_INT, 2, 3},     {SF_FORMAT_INT, 3, 4},     {SF_FORMAT_INT, 4, 5},
                     {SF_FORMAT_ALAW, 1, 2},    {SF_FORMAT_INT, 7, 3}};
  // The encoding is the fourth word, at byte 12. For integers it follows the sample size, 1 to 4
  // bytes giving 2 to 5; the unusual size 7 is expected to fall back to 3, the code of 2-byte
  // samples.
  for (const auto &c : cases) EXPECT_EQ(header(kAU, 8, 1, c.size, 8000, c.format).substr(12, 4), be32(c.encoding));
}

TEST_F(SndWrite, UnknownTypesWriteNothing) {
  // SF_TYPE_AIFC is refused as a file type: an AIFC file is got by asking for SF_TYPE_AIFF with a
  // format that needs it.
  for (t_fourcc type : {SF_TYPE_AIFC, SF_TYPE_SD2, YOL_FOURCC('T', 'E', 'X', 'T')}) {
    EXPECT_EQ(write("n", type, 100, 1, 2, 8000, SF_FORMAT_INT), -1);
    // The file exists because write creates it first; the type must be turned down before a single
    // byte goes out.
    EXPECT_EQ(read_file(tree_.at("n")).size(), 0u);
  }
}

TEST_F(SndWrite, NoFrameSizeWritesNoFrames) {
  // With no channels a frame is 0 bytes, so the frame count cannot be had by dividing the length.
  // It sits at byte 22: 12 of form header, 8 of chunk header and 2 of channels.
  const Bytes h = header(kAIFF, 100, 0, 2, 8000, SF_FORMAT_INT);
  EXPECT_EQ(h.substr(22, 4), be32(0));
}

TEST_F(SndWrite, WrittenFilesReadBack) {
  struct Case {
    t_fourcc type;
    t_atom_long channels, samplesize, rate;
    t_fourcc format;
    t_fourcc readformat;
    // offset is where the samples start, equal to the header's size in the tests above. byteorder
    // is 1 for the little-endian WAVE files and 0 for the big-endian others.
    t_atom_long offset, byteorder;
  } const cases[] = {
      {kAIFF, 2, 2, 44100, SF_FORMAT_INT, SF_FORMAT_INT, 54, 0},
      {kAIFF, 1, 3, 96000, SF_FORMAT_INT, SF_FORMAT_INT, 54, 0},
      {kAIFF, 2, 4, 48000, SF_FORMAT_FLOAT32, SF_FORMAT_FLOAT32, 72, 0},
      {kAIFF, 1, 8, 22050, SF_FORMAT_FLOAT64, SF_FORMAT_FLOAT64, 72, 0},
      {kAIFF, 1, 1, 8000, SF_FORMAT_ULAW, SF_FORMAT_ULAW, 72, 0},
      {kWAVE, 1, 1, 8000, SF_FORMAT_UNSIGNED, SF_FORMAT_UNSIGNED, 48, 1},
      {kWAVE, 2, 2, 44100, SF_FORMAT_INT, SF_FORMAT_INT, 48, 1},
      {kWAVE, 2, 4, 48000, SF_FORMAT_FLOAT32, SF_FORMAT_FLOAT32, 48, 1},
      {kWAVE, 6, 3, 48000, SF_FORMAT_INT, SF_FORMAT_INT, 68, 1},
      {kWAVE, 4, 8, 96000, SF_FORMAT_FLOAT64, SF_FORMAT_FLOAT64, 68, 1},
      {kWAVE, 3, 1, 8000, SF_FORMAT_ALAW, SF_FORMAT_ALAW, 68, 1},
      {kAU, 1, 1, 8000, SF_FORMAT_ULAW, SF_FORMAT_ULAW, 24, 0},
      {kAU, 2, 2, 44100, SF_FORMAT_INT, SF_FORMAT_INT, 24, 0},
      {kAU, 2, 8, 32000, SF_FORMAT_FLOAT64, SF_FORMAT_FLOAT64, 24, 0},
  };
  for (const auto &c : cases) {
    // Fifty frames make an even number of bytes in any case here, such as 1 * 3 * 50 = 150, so no
    // chunk needs a padding byte.
    const t_atom_long length = c.channels * c.samplesize * 50;
    ASSERT_EQ(write("rt", c.type, length, c.channels, c.samplesize, c.rate, c.format, true), 0);
    // A failed read stops the test, since info_ would then not describe this case's file.
    ASSERT_EQ(info("rt", c.type), 0) << fourcc_text(c.type) << " " << fourcc_text(c.format);
    EXPECT_EQ(info_.sfi_channels, c.channels);
    EXPECT_EQ(info_.sfi_samplesize, c.samplesize);
    EXPECT_EQ(info_.sfi_rate, c.rate);
    EXPECT_EQ(info_.sfi_format, c.readformat);
    EXPECT_EQ(info_.sfi_frames, 50);
    EXPECT_EQ(info_.sfi_length, length);
    EXPECT_EQ(info_.sfi_offset, c.offset);
    EXPECT_EQ(info_.sfi_byteorder, c.byteorder);
  }
}

TEST_F(SndWrite, WriteErrorsAreReported) {
  // A handle opened for reading only.
  put("ro.aif", "");
  t_filehandle fh = nullptr;
  ASSERT_EQ(path_opensysfile("ro.aif", path_, &fh, SYSFILE_READ_PERM), 0);
  // Any nonzero result will do here; the exact code is checked for the full device alone.
  for (t_fourcc type : {kAIFF, kWAVE, kAU}) EXPECT_NE(sndfile_writeheader(fh, type, 10, 1, 2, 8000, SF_FORMAT_INT), 0);
  sysfile_close(fh);
  EXPECT_NE(sndfile_writeheader(nullptr, kWAVE, 10, 1, 2, 8000, SF_FORMAT_INT), 0);
  // A full device.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // The checks above have already run when a system without /dev/full skips the rest.
  fh = nullptr;
  ASSERT_EQ(path_createsysfile("/dev/full", 0, 0, &fh), 0);
  // Opening /dev/full works, but writing to it fails for want of space. That error must come back
  // as it is; the 8-channel WAVE checks the same for the extensible layout.
  EXPECT_EQ(sndfile_writeheader(fh, kAIFF, 10, 1, 2, 8000, SF_FORMAT_INT), SYSFILE_ERR_NOSPACE);
  EXPECT_EQ(sndfile_writeheader(fh, kWAVE, 10, 8, 2, 8000, SF_FORMAT_INT), SYSFILE_ERR_NOSPACE);
  sysfile_close(fh);
}

// ---- Cross-check with sox ----

bool have_sox() { return std::system("sox --version >/dev/null 2>&1") == 0; }

// The output of a command.
std::string run(const std::string &command) {
  // A command that cannot be started gives an empty string, which then fails the caller's
  // comparison. Line ends are cut from the end so that the text can be compared with
  // std::to_string directly.
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The quotes keep a path with spaces in one piece. Error text is dropped, so a file sox refuses
// shows up as a mismatch.
std::string soxi(const std::string &option, const std::string &file) {
  return run("sox --i " + option + " '" + file + "' 2>/dev/null");
}

TEST_F(SndWrite, SoxReadsWrittenFiles) {
  if (!have_sox()) GTEST_SKIP() << "sox is not installed";
  struct Case {
    t_fourcc type;
    const char *soxtype;
    t_atom_long channels, samplesize, rate;
    t_fourcc format;
    const char *encoding;
  } const cases[] = {
      {kAIFF, "aiff", 2, 2, 44100, SF_FORMAT_INT, "Signed Integer PCM"},
      {kAIFF, "aiff", 1, 3, 96000, SF_FORMAT_INT, "Signed Integer PCM"},
      {kAIFF, "aifc", 2, 4, 48000, SF_FORMAT_FLOAT32, "Floating Point PCM"},
      {kAIFF, "aifc", 1, 8, 22050, SF_FORMAT_FLOAT64, "Floating Point PCM"},  // (sox has no AIFF-C µ-law)
      {kWAVE, "wav", 2, 2, 44100, SF_FORMAT_INT, "Signed Integer PCM"},
      {kWAVE, "wav", 1, 1, 22050, SF_FORMAT_UNSIGNED, "Unsigned Integer PCM"},
      {kWAVE, "wav", 2, 4, 48000, SF_FORMAT_FLOAT32, "Floating Point PCM"},
      {kWAVE, "wav", 6, 3, 48000, SF_FORMAT_INT, "Signed Integer PCM"},
      {kWAVE, "wav", 3, 1, 8000, SF_FORMAT_ULAW, "u-law"},
      {kAU, "au", 1, 1, 8000, SF_FORMAT_ULAW, "u-law"},
      {kAU, "au", 2, 2, 44100, SF_FORMAT_INT, "Signed Integer PCM"},
      {kAU, "au", 1, 4, 32000, SF_FORMAT_FLOAT32, "Floating Point PCM"},
  };
  for (const auto &c : cases) {
    const t_atom_long frames = 100;
    const std::string name = std::string("sox.") + c.soxtype;
    ASSERT_EQ(write(name, c.type, c.channels * c.samplesize * frames, c.channels, c.samplesize, c.rate, c.format,
                    true),
              0);
    // sox runs outside the program and needs the native path, not the name and path id the sysfile
    // calls take.
    const std::string file = tree_.at(name);
    const std::string what = std::string(c.soxtype) + " " + fourcc_text(c.format) + " " + std::to_string(c.channels);
    EXPECT_EQ(soxi("-c", file), std::to_string(c.channels)) << what;
    EXPECT_EQ(soxi("-r", file), std::to_string(c.rate)) << what;
    // -s counts samples per channel, which is the frame count: 100 for six channels too, although
    // that file holds 6 * 3 * 100 = 1800 bytes.
    EXPECT_EQ(soxi("-s", file), std::to_string(frames)) << what;
    EXPECT_EQ(soxi("-e", file), c.encoding) << what;
  }
}

TEST_F(SndWrite, ReadsFilesSoxWrites) {
  if (!have_sox()) GTEST_SKIP() << "sox is not installed";
  struct Case {
    const char *file;
    const char *options;
    t_atom_long channels, samplesize, rate;
    t_fourcc format;
    t_atom_long byteorder;
  } const cases[] = {
      {"a.aif", "-b 16 -e signed", 2, 2, 44100, SF_FORMAT_INT, 0},
      {"b.aif", "-b 24 -e signed", 1, 3, 96000, SF_FORMAT_INT, 0},
      {"c.aifc", "-b 32 -e float", 2, 4, 48000, SF_FORMAT_FLOAT32, 0},
      {"d.wav", "-b 16 -e signed", 2, 2, 44100, SF_FORMAT_INT, 1},
      {"e.wav", "-b 8 -e unsigned", 1, 1, 8000, SF_FORMAT_UNSIGNED, 1},
      {"f.wav", "-b 24 -e signed", 6, 3, 48000, SF_FORMAT_INT, 1},
      {"g.wav", "-b 32 -e float", 4, 4, 96000, SF_FORMAT_FLOAT32, 1},
      {"h.wav", "-b 8 -e mu-law", 1, 1, 8000, SF_FORMAT_ULAW, 1},
      {"i.au", "-b 16 -e signed", 2, 2, 22050, SF_FORMAT_INT, 0},
      {"j.au", "-b 8 -e a-law", 1, 1, 8000, SF_FORMAT_INT, 0},  // AU encoding 27 is none of the table's
  };
  for (const auto &c : cases) {
    const std::string native = tree_.at(c.file);
    // -n stands for no input file, so the rate and channels before it describe the generated sine,
    // and the options after it the output file. "441s" is a length in samples, not seconds.
    const std::string command = "sox -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " -n " +
                                c.options + " '" + native + "' synth 441s sine 440 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const t_yol_err err = info(c.file);
    // The table marks this row by a 1-byte SF_FORMAT_INT, a pair no other row has. The reader must
    // refuse it, so there is no info to compare.
    if (c.samplesize == 1 && c.format == SF_FORMAT_INT) {  // sox's A-law AU: an unknown encoding
      EXPECT_EQ(err, -1) << c.file;
      continue;
    }
    ASSERT_EQ(err, 0) << c.file;
    EXPECT_EQ(info_.sfi_channels, c.channels) << c.file;
    EXPECT_EQ(info_.sfi_samplesize, c.samplesize) << c.file;
    EXPECT_EQ(info_.sfi_rate, c.rate) << c.file;
    EXPECT_EQ(info_.sfi_format, c.format) << c.file;
    EXPECT_EQ(info_.sfi_byteorder, c.byteorder) << c.file;
    // 441 frames can make an odd length: 24-bit mono is 1323 bytes, and AIFF and WAVE chunks are
    // padded to even. The padding must not count as sample data, and the check below lets the file
    // be longer than its data.
    EXPECT_EQ(info_.sfi_frames, 441) << c.file;
    // The data ends the file.
    EXPECT_LE(info_.sfi_offset + info_.sfi_length, static_cast<t_atom_long>(read_file(native).size())) << c.file;
  }
}

}  // namespace
