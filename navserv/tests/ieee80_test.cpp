// Conversion between doubles and 80-bit extended floats, and the AIFF reader's variant of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "yol/ext_ieee80.h"
#include "yol/ext_sndfile.h"

namespace {

// Checks double_to_ieee_80 byte by byte, then both decoders by round trip and on hand-built bytes,
// and last the conversions between doubles and unsigned 32-bit integers. encode hands the ten
// output bytes over as ints, to be compared with a listed vector; it fills the buffer with 0xEE
// first, so that a byte the encoder left unwritten shows up as a mismatch.
std::vector<int> encode(double v) {
  unsigned char b[10];
  std::memset(b, 0xEE, sizeof b);
  double_to_ieee_80(v, b);
  return std::vector<int>(b, b + 10);
}

TEST(Ieee80, EncodesKnownValues) {
  // 44100 is 0xAC44, whose leading bit is worth 2^15, so the exponent field is 16383 + 15 = 0x400E
  // and the significand begins with AC 44. A minus sign only sets the top bit of the first byte:
  // 0x40 becomes 0xC0.
  struct Case {
    double value;
    std::vector<int> bytes;
  } const cases[] = {
      {44100.0, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
      {48000.0, {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}},
      {-44100.0, {0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
      {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {1.0, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
      {0.75, {0x3F, 0xFE, 0xC0, 0, 0, 0, 0, 0, 0, 0}},  // below 1 the significand stays normalised
      {std::numeric_limits<double>::infinity(), {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto &c : cases) EXPECT_EQ(encode(c.value), c.bytes) << c.value;
}

TEST(Ieee80, RoundTripsExactly) {
  const double values[] = {1.0,    0.5,     8000.0, 11025.0, 22050.0,  96000.0, 192000.0, 123456.789,
                           -3.25,  1e-300,  1e300,  4294967295.0, 4294967296.5, std::ldexp(1.0, -1074),
                           std::nextafter(1.0, 2.0), std::numeric_limits<double>::max()};
  for (double v : values) {
    unsigned char b[10];
    double_to_ieee_80(v, b);
    // Equality can be exact because the 64-bit significand holds all 53 bits of a double. The
    // smallest subnormal, 2^-1074, comes out normalised in the wider exponent range, so the
    // leading-bit check holds for it too.
    EXPECT_EQ(ieee_80_to_double(b), v) << v;
    EXPECT_EQ(aiff_extended80ToDouble(b), v) << v;
    EXPECT_NE(b[2] & 0x80, 0) << "leading bit of " << v;
  }
  // NaN equals nothing, itself included, so its bits are checked: all 15 exponent bits and the
  // quiet bit, 0x40 in the third byte.
  unsigned char nan[10];
  double_to_ieee_80(std::nan(""), nan);
  EXPECT_EQ(((nan[0] & 0x7F) << 8) | nan[1], 0x7FFF);
  EXPECT_NE(nan[2] & 0x40, 0);
}

TEST(Ieee80, DecodesByTheSumOfBothHalves) {
  // An unnormalised significand still counts: high 1 at exponent 16383 + 31 is 1.0, low 1 at
  // exponent 16383 + 63 is 1.0.
  const unsigned char high_one[10] = {0x40, 0x1E, 0, 0, 0, 1, 0, 0, 0, 0};
  const unsigned char low_one[10] = {0x40, 0x3E, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(ieee_80_to_double(high_one), 1.0);
  EXPECT_EQ(ieee_80_to_double(low_one), 1.0);
  // -0.0 compares equal to 0.0, so signbit is needed to see the sign.
  const unsigned char negzero[10] = {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::signbit(ieee_80_to_double(negzero)));
}

TEST(Ieee80, AiffReaderTakesTopExponentAsOne) {
  const unsigned char top[10] = {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
  const unsigned char negtop[10] = {0xFF, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
  const unsigned char zero[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(aiff_extended80ToDouble(top), 1.0);
  EXPECT_EQ(aiff_extended80ToDouble(negtop), -1.0);
  EXPECT_EQ(aiff_extended80ToDouble(zero), 0.0);
  EXPECT_TRUE(std::isinf(ieee_80_to_double(top)));  // the plain conversion has no such case
}

TEST(Ieee80, UnsignedConversions) {
  EXPECT_EQ(myUlongToDouble(0xFFFFFFFFu), 4294967295.0);
  EXPECT_EQ(myUlongToDouble(0x80000001u), 2147483649.0);
  EXPECT_EQ(myDoubleToUlong(3.99), 3u);
  EXPECT_EQ(myDoubleToUlong(4294967295.0), 0xFFFFFFFFu);
  EXPECT_EQ(myDoubleToUlong(2147483649.5), 0x80000001u);
  // Outside the callers' range: the nearer end, never undefined behaviour.
  EXPECT_EQ(myDoubleToUlong(-5.0), 0u);
  EXPECT_EQ(myDoubleToUlong(1e20), 0xFFFFFFFFu);
  EXPECT_EQ(myDoubleToUlong(std::nan("")), 0u);
}

}  // namespace
