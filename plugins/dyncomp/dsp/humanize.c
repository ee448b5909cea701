// The display conversion of parameter values: the number a user reads for a value on its own
// scale, selected by the parameter's display code.
#include <math.h>

#include "dynamics.h"

// To the nearest integer, halves away from zero.
static double whole(double x) { return trunc(x > 0.0 ? x + 0.5 : x < 0.0 ? x - 0.5 : x); }
// Rounds to the nearest 0.5 by doubling, rounding to a whole number and halving: 24.12 becomes
// 48.24, then 48, then 24.0.
static double half(double x) { return whole(x + x) / 2.0; }
static double quarter(double x) { return whole(4.0 * x) / 4.0; }

// 19.93158 log10(base^v times a times b): the decibel scales of the older codes.
static double decibels(double base, double v, double a, double b) {
  // 19.93158 times log10(2) is 6.0, so a doubling counts as 6 dB. The product a times b is the
  // linear value at v = 0: 131072 times 7.62939453125e-06 is 1 and starts a scale at 0 dB, 1024
  // times 0.000244140625 is 0.25 and starts it at -12 dB.
  return 19.93158 * log10(pow(base, v) * a * b);
}

double Humanize(t_int32 value, t_int32 code) {
  const double v = (double)value;
  switch (code) {
    case 1:
      return quarter(0.24 * v - 12.0);
    case 2:
      return quarter(12.0 - 0.24 * v);
    case 3:
      return quarter(0.12 * v - 6.0);
    case 4:
      return quarter(0.18 * v);
    case 5:
      return quarter(0.24 * v);
    case 6:
      return half(0.36 * v);
    case 7:
      return quarter(12.0 - 0.12 * v);
    case 8:
      return quarter(0.12 * v);
    case 9:
      return quarter(0.3 * v);
    case 10:
      return quarter(12.0 - 0.155 * v);
    case 11:
      return quarter(0.06 * v - 3.0);
    case 12:
      return quarter(0.3 * v - 30.0);
    case 13: {
      // The step widens with the value: 0.1 up to 3.6, 0.2 up to 6.9, 0.5 up to 20 and 1 above.
      // For v = 50 the power is about 7.11, so m is 2, 14.2 rounds to 14 and the result is 7.0.
      const double p = pow(1.04, v);
      const double m = p <= 3.6 ? 10.0 : p <= 6.9 ? 5.0 : p <= 20.0 ? 2.0 : 1.0;
      return whole(p * m) / m;
    }
    case 14:
      return quarter(0.18 * v - 18.0);
    case 15:
      return whole(decibels(1.03527, v, 131072.0, 7.62939453125e-06));
    case 16:
      return -v;
    case 17:
      return quarter(decibels(1.02101213, v, 131072.0, 7.62939453125e-06));
    case 18:
      return quarter(decibels(1.02812, v, 1024.0, 0.000244140625));
    case 19:
      return quarter(-decibels(1.01808, v, 1024.0, 0.000244140625));
    case 20:
      return quarter(decibels(1.01396, v, 2048.0, 0.000244140625));
    case 21:
      return quarter(decibels(1.00696, v, 2896.0, 0.000244140625));
    case 22:
      return quarter(decibels(1.035264923841, v, 128.0, 0.000244140625));
    case 23:
      // The integer division truncates towards zero, so 100 to 113 give 8 and 114 gives 9, but 87
      // to 99 give 8 as well.
      return (double)((value - 100) / 14 + 8);
    case 24:
      return (double)((value - 100) / 12 + 9);
    case 25:
      return half(0.36 * v - 36.0);
    case 26:
      return half(0.48 * v - 48.0);
    case 27:
      return quarter(0.24 * v - 24.0);
    case 28:
      return value == 1 ? 2.0 : value == 2 ? 3.0 : value == 3 ? 5.0 : v;
    case 29:
      return half(0.72 * v - 36.0);
    case 30:
      return quarter(0.48 * v - 36.0);
    case 31:
      return quarter(0.48 * v - 24.0);
    case 32:
      return whole(0.9 * v - 90.0);
    default:
      // Code 0 and codes without a case show the stored value unchanged.
      return v;
  }
}
