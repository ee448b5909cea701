// Doubles and 80-bit extended floats (big-endian: sign and 15-bit exponent, then a 64-bit
// significand whose leading bit is explicit).
#include "yol/ext_ieee80.h"

#include <cmath>

namespace {

constexpr int kBias = 16383;
constexpr int kMaxExponent = 0x7FFF;

void put_u32(unsigned char *p, t_uint32 v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

t_uint32 get_u32(const unsigned char *p) {
  return (static_cast<t_uint32>(p[0]) << 24) | (static_cast<t_uint32>(p[1]) << 16) |
         (static_cast<t_uint32>(p[2]) << 8) | static_cast<t_uint32>(p[3]);
}

void put_exponent(unsigned char *bytes, int e, bool negative) {
  bytes[0] = static_cast<unsigned char>(((e >> 8) & 0x7F) | (negative ? 0x80 : 0));
  bytes[1] = static_cast<unsigned char>(e & 0xFF);
}

}  // namespace

YOL_BEGIN_C

void double_to_ieee_80(double value, unsigned char *bytes) {
  if (!bytes) return;
  for (int i = 0; i < 10; i++) bytes[i] = 0;
  if (value == 0.0) return;
  const bool negative = std::signbit(value);
  if (std::isnan(value)) {  // the quiet NaN of the format
    put_exponent(bytes, kMaxExponent, negative);
    bytes[2] = 0xC0;
    return;
  }
  if (std::isinf(value)) {  // infinity: the highest exponent and only the leading bit
    put_exponent(bytes, kMaxExponent, negative);
    bytes[2] = 0x80;
    return;
  }
  // x = f × 2^p with 0.5 <= f < 1: the exponent of the leading bit is p − 1, and the significand
  // f × 2^64 is exact (a double has 53 bits). Every double's exponent fits the 80-bit range.
  int p = 0;
  const double f = std::frexp(std::fabs(value), &p);
  const int e = p - 1 + kBias;
  const double m = std::ldexp(f, 32);  // 2^31 <= m < 2^32
  const auto high = static_cast<t_uint32>(m);
  const auto low = static_cast<t_uint32>(std::ldexp(m - static_cast<double>(high), 32));
  put_exponent(bytes, e, negative);
  put_u32(bytes + 2, high);
  put_u32(bytes + 6, low);
}

double ieee_80_to_double(const unsigned char *bytes) {
  if (!bytes) return 0.0;
  const int e = ((bytes[0] & 0x7F) << 8) | bytes[1];
  const t_uint32 high = get_u32(bytes + 2);
  const t_uint32 low = get_u32(bytes + 6);
  double v = 0.0;
  if (e != 0 || high != 0 || low != 0)
    v = std::ldexp(static_cast<double>(high), e - kBias - 31) + std::ldexp(static_cast<double>(low), e - kBias - 63);
  return (bytes[0] & 0x80) ? -v : v;
}

double myUlongToDouble(t_uint32 u) { return static_cast<double>(u); }

t_uint32 myDoubleToUlong(double d) {
  if (!(d > 0.0)) return 0;  // negative, zero and NaN
  if (d >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<t_uint32>(d);
}

YOL_END_C
