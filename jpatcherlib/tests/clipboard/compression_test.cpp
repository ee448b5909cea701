// Compressed patcher text: the exact bytes written, the zlib stream inside, expansion of texts that
// mail and editors have changed, and damaged or cut-off texts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "clipboard/compression_internal.h"
#include "console_capture.h"
#include "yol/ext_default.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"
#include "yol/jclipboard.h"

namespace {

const std::string kBegin = JCLIPBOARD_BEGIN_MARKER, kEnd = JCLIPBOARD_END_MARKER;

struct Handle {
  t_handle h = sysmem_newhandle(0);
  ~Handle() { sysmem_freehandle(h); }
  std::string str() const { return std::string(*h); }
  size_t size() const { return sysmem_handlesize(h); }
};

std::string compress(const std::string &text) {
  Handle h;
  EXPECT_EQ(compression_compressjson(text.data(), static_cast<t_atom_long>(text.size()), h.h), 0);
  return h.str();
}

// The payload lines (between the markers) joined.
std::string payload_of(const std::string &c) {
  std::string p;
  size_t pos = kBegin.size() + 1;
  for (size_t cr; (cr = c.find('\r', pos)) != std::string::npos && c.compare(pos, kEnd.size(), kEnd) != 0;
       pos = cr + 1)
    p += c.substr(pos, cr - pos);
  return p;
}

std::vector<unsigned char> stream_of(const std::string &payload) {
  const size_t dot = payload.find('.');
  const size_t n = std::stoul(payload.substr(0, dot));
  std::vector<unsigned char> bytes(n);
  EXPECT_EQ(binarydata_decode(payload.data() + dot + 1, static_cast<t_atom_long>(payload.size() - dot - 1),
                              bytes.data(), static_cast<t_atom_long>(n)),
            0);
  return bytes;
}

t_yol_err expand(const std::string &text, std::string &out) {
  Handle h;
  const t_yol_err err = compression_decompressjson(text.data(), static_cast<t_atom_long>(text.size()), h.h);
  if (err == 0) out = h.str();
  return err;
}

const std::string kPatcher =
    "{\n\t\"boxes\" : [ {\n\t\t\t\"box\" : {\n\t\t\t\t\"id\" : \"obj-1\",\n\t\t\t\t\"yolclass\" : "
    "\"newobj\",\n"
    "\t\t\t\t\"patching_rect\" : [ 10.0, 20.0, 50.0, 22.0 ],\n\t\t\t\t\"text\" : \"+ "
    "5\"\n\t\t\t}\n\t\t}\n\t],\n"
    "\t\"lines\" : [  ]\n}\n";

TEST(Compression, WritesMarkersSixtyCharacterLinesAndCarriageReturnsOnly) {
  Handle h;
  ASSERT_EQ(compression_compressjson(kPatcher.data(), static_cast<t_atom_long>(kPatcher.size()), h.h), 0);
  const std::string c = h.str();
  EXPECT_EQ(c.find('\n'), std::string::npos);
  EXPECT_EQ(c.compare(0, kBegin.size() + 1, kBegin + "\r"), 0);
  EXPECT_EQ(c.compare(c.size() - kEnd.size() - 1, kEnd.size() + 1, kEnd + "\r"), 0);
  EXPECT_EQ((*h.h)[c.size()], 0);  // a NUL after the last CR
  EXPECT_GE(h.size(), c.size() + 1);
  // Every payload line but the last holds exactly 60 characters.
  std::vector<size_t> lengths;
  size_t pos = kBegin.size() + 1;
  while (c.compare(pos, kEnd.size(), kEnd) != 0) {
    const size_t cr = c.find('\r', pos);
    lengths.push_back(cr - pos);
    pos = cr + 1;
  }
  ASSERT_GE(lengths.size(), 2u);
  for (size_t i = 0; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], 60u);
  EXPECT_GE(lengths.back(), 1u);
  EXPECT_LE(lengths.back(), 60u);
  // The payload is the stream's byte count, a ".", and six bits a character: a zlib stream.
  const std::vector<unsigned char> z = stream_of(payload_of(c));
  ASSERT_GE(z.size(), 2u);
  EXPECT_EQ(z[0], 0x78);
  EXPECT_EQ(z[1], 0xDA);
  std::string back;
  ASSERT_EQ(expand(c, back), 0);
  EXPECT_EQ(back, kPatcher);
}

TEST(Compression, EmptyTextIsAnEightByteStream) {
  const std::string p = payload_of(compress(""));
  EXPECT_EQ(p.size(), 13u);  // "8", ".", 11 characters
  EXPECT_EQ(p.substr(0, 2), "8.");
  EXPECT_EQ(stream_of(p), (std::vector<unsigned char>{0x78, 0xDA, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
  std::string back = "x";
  ASSERT_EQ(expand(compress(""), back), 0);
  EXPECT_EQ(back, "");
}

// A payload whose length is a multiple of 60 fills its lines with no empty line after them. (Of
// such lengths 120 cannot occur: a stream of n bytes gives the digits of n, a ".", and 4n/3 rounded
// up characters, never 120 in all; 180 does, for 132 bytes.)
TEST(Compression, PayloadOfExactlyThreeLines) {
  std::string text;
  unsigned seed = 12345;
  for (int i = 0; i < 600; ++i) {
    seed = seed * 1103515245u + 12345u;
    text.push_back(static_cast<char>(33 + (seed >> 16) % 90));
    const std::string c = compress(text);
    if (payload_of(c).size() != 180) continue;
    EXPECT_EQ(c.size(), 39u + 183u + 39u);
    for (size_t cr : {39u + 60u, 39u + 121u, 39u + 182u}) EXPECT_EQ(c[cr], '\r') << cr;
    EXPECT_EQ(c.compare(39 + 183, kEnd.size(), kEnd), 0);
    return;
  }
  FAIL() << "no text gave a payload of 180 characters";
}

TEST(Compression, ExpandsTextsChangedOnTheWay) {
  const std::string c = compress(kPatcher);
  auto replace_all = [](std::string s, const std::string &from, const std::string &to) {
    for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
      s.replace(p, from.size(), to);
    return s;
  };
  struct Case {
    const char *name;
    std::function<std::string(const std::string &)> change;
  } const cases[] = {
      {"LF line ends", [&](const std::string &s) { return replace_all(s, "\r", "\n"); }},
      {"CR LF line ends", [&](const std::string &s) { return replace_all(s, "\r", "\r\n"); }},
      {"mail quoting", [&](const std::string &s) { return "> " + replace_all(s, "\r", "\r> "); }},
      {"spaces in the payload", [&](const std::string &s) { return replace_all(s, "A", " A "); }},
      {"text around it", [&](const std::string &s) { return "Here it is:\n\n" + s + "\nBye\n"; }},
  };
  for (const Case &k : cases) {
    std::string back;
    ASSERT_EQ(expand(k.change(c), back), 0) << k.name;
    EXPECT_EQ(back, kPatcher) << k.name;
  }
}

TEST(Compression, RecognisesTheBeginMarkerOnlyWithRoomAfterIt) {
  const std::string m = kBegin;
  EXPECT_EQ(compression_istextcompressedjson(m.c_str(), static_cast<t_atom_long>(m.size())), 0);
  EXPECT_EQ(compression_istextcompressedjson(("ab" + m).c_str(), static_cast<t_atom_long>(m.size() + 2)), 0);
  EXPECT_EQ(compression_istextcompressedjson((m + "x").c_str(), static_cast<t_atom_long>(m.size() + 1)), 1);
  const std::string hidden = std::string("ab\0", 3) + m + "xyz";  // past a NUL
  EXPECT_EQ(compression_istextcompressedjson(hidden.data(), static_cast<t_atom_long>(hidden.size())), 0);
  EXPECT_EQ(compression_istextcompressedjson(nullptr, 100), 0);
  std::string out;
  EXPECT_EQ(expand("no marker here at all, just some words to make it long enough", out), -1);
}

// Damaged and cut-off texts: the expansion either fails cleanly or gives part of the text.
TEST(Compression, DamagedPayloads) {
  const std::string c = compress(kPatcher);
  const std::string p = payload_of(c);
  const std::string body = p.substr(p.find('.') + 1);
  auto wrap = [](const std::string &payload) { return kBegin + "\r" + payload + "\r" + kEnd + "\r"; };
  struct Case {
    const char *name;
    std::string text;
    t_yol_err result;
  } const cases[] = {
      {"no count", wrap("." + body), -1},
      {"letters in the count", wrap("12ab." + body), -1},
      {"no dot at all", wrap(body), -1},
      {"sign in the count is dropped", wrap("-" + p), 0},
      {"huge count", wrap("99999999999999999999." + body), 0},
      {"count far beyond the payload", wrap("2000000000." + body), 0},
      {"damaged stream", wrap(p.substr(0, p.size() / 2) + "zzzzzzzzzz" + p.substr(p.size() / 2 + 10)), 0},
      {"cut off, no end marker", c.substr(0, c.size() / 2), 0},
      {"end marker lost", c.substr(0, c.size() - kEnd.size() - 1), 0},
  };
  for (const Case &k : cases) {
    Handle h;
    const t_yol_err err =
        compression_decompressjson(k.text.data(), static_cast<t_atom_long>(k.text.size()), h.h);
    EXPECT_EQ(err, k.result) << k.name;
    if (err != 0) {
      EXPECT_EQ(h.size(), 0u) << k.name;  // left alone
      continue;
    }
    const std::string out = h.str();
    EXPECT_LE(h.size(), kPatcher.size() + 1 + 32768) << k.name;
    if (std::strcmp(k.name, "damaged stream") != 0) {
      EXPECT_EQ(kPatcher.compare(0, out.size(), out), 0) << k.name;
    }
  }
}

// A few hundred kilobytes of text may stand for gigabytes: a text expands up to the limit, and
// one byte more is refused with an empty text; compressing stops at the same limit, with the same
// posted error. (The limit is made small here; JCLIPBOARD_MAX_PATCHERTEXT is 256 MiB.)
TEST(Compression, TextsCompressAndExpandUpToTheLimitAndNoFurther) {
  constexpr t_atom_long kLimit = 1 << 20;
  compressiontest::set_limit(kLimit * 4);
  std::string text(kLimit, ' ');
  text.front() = '{';
  text.back() = '}';
  const std::string at_limit = compress(text);
  text.back() = ' ';
  text += '}';
  const std::string past_limit = compress(text);
  EXPECT_LT(past_limit.size(), 2000u);
  compressiontest::set_limit(kLimit);

  yoltest::ConsoleCapture console;
  std::string out;
  ASSERT_EQ(expand(at_limit, out), 0);
  EXPECT_EQ(out.size(), static_cast<size_t>(kLimit));
  Handle h;
  EXPECT_EQ(compression_decompressjson(past_limit.data(), static_cast<t_atom_long>(past_limit.size()), h.h),
            YOL_ERR_OUT_OF_MEM);
  EXPECT_EQ(h.str(), "");
  Handle z;
  EXPECT_EQ(compression_compressjson(text.data(), static_cast<t_atom_long>(text.size()), z.h), YOL_ERR_OUT_OF_MEM);
  const std::string posted = "patcher text of more than 1048576 bytes is not compressed or expanded";
  EXPECT_EQ(console.texts(POST_KIND_ERROR), (std::vector<std::string>{posted, posted}));
  compressiontest::set_limit(0);
}

}  // namespace
