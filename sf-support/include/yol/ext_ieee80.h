// Conversion between doubles and 80-bit extended floats, the form AIFF files give their sample
// rate in. The ten bytes are big-endian: bit 7 of byte 0 is the sign, the other 15 bits of bytes 0
// and 1 the exponent (bias 16383), bytes 2 to 9 a 64-bit significand with an explicit leading bit.
//
//   unsigned char b[10];
//   double_to_ieee_80(44100.0, b);   // 40 0E AC 44 00 00 00 00 00 00
//   double rate = ieee_80_to_double(b);
#ifndef YOL_EXT_IEEE80_H
#define YOL_EXT_IEEE80_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// Writes value as ten bytes with a normalised significand (leading bit set); 0 gives ten zero
// bytes, infinities and NaNs the format's own infinity and quiet NaN (exponent 0x7FFF).
void double_to_ieee_80(double value, unsigned char *bytes);
// The value of ten bytes: high × 2^(e − 16383 − 31) + low × 2^(e − 16383 − 63), negated when the
// sign bit is set; 0 when exponent and significand are zero.
double ieee_80_to_double(const unsigned char *bytes);

// Exact conversion of an unsigned 32-bit number to a double.
double myUlongToDouble(t_uint32 u);
// A non-negative double cut toward zero to unsigned 32 bits; values outside 0 .. 2^32 − 1 (and
// NaN) give the nearer end of that range (0 for NaN).
t_uint32 myDoubleToUlong(double d);

YOL_END_C

#endif
