// The functions of the expression language and reading integer tables ("tabledata" objects bound
// to a name, reached through table_get).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "expr/expr_internal.h"
#include "yol/ext_errorsub.h"
#include "yol/ext_object.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"

namespace {

using namespace exv;

// Integers go through double because it holds every 32-bit value exactly, while a float starts to
// round at 16777217.
inline double dval(const ex_ex *v) { return isflt(v) ? v->ex_cont.v_flt : static_cast<double>(ex_ival(v)); }
// Converts toward zero and clamps to the 32-bit range, so -2.7 gives -2 and 3e9 gives 2147483647.
// NaN and the limits have to be tested before the cast, since casting a value that doesn't fit is
// undefined in C++.
inline t_atom_long dtoi(double d) {
  if (std::isnan(d)) return INT32_MIN;
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return static_cast<t_atom_long>(d);
}

// ---- numbers -----------------------------------------------------------------------------------------

void fn_min(t_expr *, t_atom_long, const ex_ex *a, ex_ex *r) {
  // One float operand makes the comparison a float one, but the winner is copied whole and keeps
  // its own type: min(2, 2.5) is the integer 2. On a tie, or with NaN, the test is false and the
  // second argument is the result.
  const bool less = (isflt(a) || isflt(a + 1)) ? fval(a) < fval(a + 1) : ex_ival(a) < ex_ival(a + 1);
  *r = less ? a[0] : a[1];
}
void fn_max(t_expr *, t_atom_long, const ex_ex *a, ex_ex *r) {
  // Ties and NaN choose the second argument here too, so max(2, 2.0) is the float 2.0.
  const bool more = (isflt(a) || isflt(a + 1)) ? fval(a) > fval(a + 1) : ex_ival(a) > ex_ival(a + 1);
  *r = more ? a[0] : a[1];
}
void fn_int(t_expr *, t_atom_long, const ex_ex *a, ex_ex *r) { set_int(r, tval(a)); }
void fn_float(t_expr *, t_atom_long, const ex_ex *a, ex_ex *r) { set_flt(r, fval(a)); }
void fn_pow(t_expr *, t_atom_long, const ex_ex *a, ex_ex *r) {
  // Two integers give an integer, cut and clamped by dtoi: pow(2, 10) is 1024, pow(2, -1) is 0 and
  // pow(2, 31) is 2147483647. One float argument is enough to make the result a float.
  const double p = std::pow(dval(a), dval(a + 1));
  if (!isflt(a) && !isflt(a + 1))
    set_int(r, dtoi(p));
  else
    set_flt(r, static_cast<float>(p));
}

// One-argument float functions: the single-precision routine for a float, the double one for an
// integer.
template <float (*FF)(float), double (*DF)(double)>
void fn_math(t_expr *, t_atom_long, const ex_ex *a, ex_ex *r) {
  // The arguments aren't checked against the function's domain: the square root of -1 gives NaN
  // and the logarithm of 0 gives minus infinity, both handed on as floats.
  if (isflt(a))
    set_flt(r, FF(a->ex_cont.v_flt));
  else
    set_flt(r, static_cast<float>(DF(static_cast<double>(ex_ival(a)))));
}
// The C library's routines under plain function types.
float f_sqrt(float x) { return std::sqrt(x); }
double d_sqrt(double x) { return std::sqrt(x); }
float f_exp(float x) { return std::exp(x); }
double d_exp(double x) { return std::exp(x); }
float f_log10(float x) { return std::log10(x); }
double d_log10(double x) { return std::log10(x); }
float f_log(float x) { return std::log(x); }
double d_log(double x) { return std::log(x); }
float f_sin(float x) { return std::sin(x); }
double d_sin(double x) { return std::sin(x); }
float f_cos(float x) { return std::cos(x); }
double d_cos(double x) { return std::cos(x); }
float f_tan(float x) { return std::tan(x); }
double d_tan(double x) { return std::tan(x); }
float f_asin(float x) { return std::asin(x); }
double d_asin(double x) { return std::asin(x); }
float f_acos(float x) { return std::acos(x); }
double d_acos(double x) { return std::acos(x); }
float f_atan(float x) { return std::atan(x); }
double d_atan(double x) { return std::atan(x); }
float f_sinh(float x) { return std::sinh(x); }
double d_sinh(double x) { return std::sinh(x); }
float f_cosh(float x) { return std::cosh(x); }
double d_cosh(double x) { return std::cosh(x); }
float f_tanh(float x) { return std::tanh(x); }
double d_tanh(double x) { return std::tanh(x); }

void fn_atan2(t_expr *, t_atom_long, const ex_ex *a, ex_ex *r) {
  // The first argument is y and the second x, so atan2(1, 0) is about 1.5708.
  set_flt(r, static_cast<float>(std::atan2(dval(a), dval(a + 1))));
}

// 0 for 0 and below; from 34 on the product holds 32 factors of 2 and wraps to 0, so the loop is
// short whatever the argument.
void fn_fact(t_expr *, t_atom_long, const ex_ex *a, ex_ex *r) {
  const t_atom_long n = tval(a);
  if (n <= 0 || n >= 34) {
    set_int(r, 0);
    return;
  }
  // Unsigned, so that a product too large for 32 bits wraps instead of overflowing. Results are
  // exact up to 12 (479001600); 13 already gives 1932053504, which is 13! less 2^32.
  uint32_t p = 1;
  for (t_atom_long i = 2; i <= n; ++i) p *= static_cast<uint32_t>(i);
  set_int(r, static_cast<t_atom_long>(p));
}

void fn_random(t_expr *, t_atom_long, const ex_ex *a, ex_ex *r) {
  // The bounds are cut to 16 bits, so 40000 becomes -25536. This keeps the scaling below within 32
  // bits: the widest span, 65535, times 32767 is 2147385345.
  const t_atom_long lo = static_cast<int16_t>(tval(a));
  const t_atom_long hi = static_cast<int16_t>(tval(a + 1));
  // A value from 0 to 32767, used as a fraction of 32768. With bounds 10 and 20, 0 gives 10 and
  // 32767 gives 10 + 9 = 19.
  const t_atom_long x = rerand() & 0x7fff;
  // Taken from the lower bound up, or from the upper bound down when the bounds are reversed, so
  // that the first bound is included and the second never reached.
  if (lo <= hi)
    set_int(r, lo + (((hi - lo) * x) >> 15));
  else
    set_int(r, lo - (((lo - hi) * x) >> 15));
}

void fn_abs(t_expr *, t_atom_long, const ex_ex *a, ex_ex *r) {
  if (isflt(a)) {
    set_flt(r, std::fabs(a->ex_cont.v_flt));
  } else {
    const t_atom_long v = ex_ival(a);
    // Negated as unsigned because the lowest 32-bit integer has no positive counterpart, and
    // negating it as signed would overflow.
    set_int(r, v < 0 ? static_cast<t_atom_long>(0u - static_cast<uint32_t>(v)) : v);
  }
}

// Only the lowest bit counts: odd numbers give 127, even ones 0.
void fn_bitfill(t_expr *, t_atom_long, const ex_ex *a, ex_ex *r) { set_int(r, (tval(a) & 1) ? 127 : 0); }

void fn_checksum(t_expr *e, t_atom_long, const ex_ex *a, ex_ex *r) {
  static t_symbol *const s_sx = gensym("__sxformat__");
  static t_symbol *const s_checksum = gensym("checksum");
  // Looked up on every call, since the object bound to the symbol can change between calls; only
  // the symbols themselves are kept.
  t_object *o = s_sx->s_thing;
  if (!o) {
    ex_error(e, "checksum: no current object");
    set_int(r, 0);
    return;
  }
  // The method answers through this variable, passed as its last argument. It starts at 0, so a
  // method that writes nothing yields 0.
  t_atom_long result = 0;
  object_method(o, s_checksum, reinterpret_cast<void *>(static_cast<t_ptr_int>(tval(a))),
                reinterpret_cast<void *>(static_cast<t_ptr_int>(tval(a + 1))),
                reinterpret_cast<void *>(static_cast<t_ptr_int>(tval(a + 2))), &result);
  set_int(r, result);
}

// ---- tables ------------------------------------------------------------------------------------------

// The table named by the first argument: false after "<fn>: need a table name" (result 0); a
// name without a table, or an unset quoted symbol inlet, gives true with *vals null.
bool table_arg(t_expr *e, const char *fn, const ex_ex *a, ex_ex *r, t_atom_long **vals, t_atom_long *count) {
  *vals = nullptr;
  *count = 0;
  // Set before any check, so callers can simply return on failure and still leave a valid result.
  set_int(r, 0);
  if (a->ex_type != ET_SYM) {
    ex_error(e, "%s: need a table name", fn);
    return false;
  }
  t_atom_long **h = nullptr;
  t_atom_long n = 0;
  // A non-null *vals therefore implies a count above 0, which the callers that divide by the count
  // rely on. The pointer leads to the table's own values, not to a copy.
  if (a->ex_cont.v_sym && table_get(a->ex_cont.v_sym, &h, &n) == 0 && h && *h && n > 0) {
    *vals = *h;
    *count = n;
  }
  return true;
}

t_atom_long range_sum(const t_atom_long *v, t_atom_long from, t_atom_long to) {
  // Summed as unsigned, so large totals wrap at 32 bits. When from isn't below to, the loop
  // doesn't run and the sum is 0.
  uint32_t s = 0;
  for (t_atom_long i = from; i < to; ++i) s += static_cast<uint32_t>(v[i]);
  return static_cast<t_atom_long>(s);
}

void fn_size(t_expr *e, t_atom_long, const ex_ex *a, ex_ex *r) {
  t_atom_long *v, n;
  // Needs no test of v: the count is already 0 when there is no table.
  if (table_arg(e, "size", a, r, &v, &n)) set_int(r, n);
}
void fn_sum(t_expr *e, t_atom_long, const ex_ex *a, ex_ex *r) {
  t_atom_long *v, n;
  if (table_arg(e, "sum", a, r, &v, &n) && v) set_int(r, range_sum(v, 0, n));
}
void fn_avg(t_expr *e, t_atom_long, const ex_ex *a, ex_ex *r) {
  t_atom_long *v, n;
  // Integer division drops the fraction: a sum of 7 over 2 values gives 3.
  if (table_arg(e, "avg", a, r, &v, &n) && v) set_int(r, range_sum(v, 0, n) / n);
}

// Sum and Avg over from ... to - 1: a negative start counts as 0, an end above the count or -1 as
// the count.
template <bool AVG>
void fn_range(t_expr *e, t_atom_long, const ex_ex *a, ex_ex *r) {
  const char *fn = AVG ? "Avg" : "Sum";
  t_atom_long *v, n;
  if (!table_arg(e, fn, a, r, &v, &n)) return;
  // Float bounds are refused, not converted. This comes before the test for a missing table, so
  // the error is posted in that case too.
  if (a[1].ex_type != ET_INT || a[2].ex_type != ET_INT) {
    ex_error(e, "%s: boundries have to be int values", fn);
    return;
  }
  if (!v) return;
  const t_atom_long from = a[1].ex_cont.v_int, to = a[2].ex_cont.v_int;
  const t_atom_long lo = from < 0 ? 0 : from;
  // In a table of 10 values, bounds -3 and 20 become 0 and 10. Any other negative end stays as it
  // is and selects nothing.
  const t_atom_long hi = (to > n || to == -1) ? n : to;
  const t_atom_long s = range_sum(v, lo, hi);
  if (!AVG) {
    set_int(r, s);
    return;
  }
  // The divisor is the difference as given; only a positive one divides.
  const int64_t d = static_cast<int64_t>(to) - from;
  // Bounds 2 and 5 over the values 4, 5 and 8 give 17 / 3 = 5. An end of -1 leaves no positive
  // difference from a start of 0, so that average is 0.
  set_int(r, d > 0 ? static_cast<t_atom_long>(s / d) : 0);
}

void fn_store(t_expr *e, t_atom_long, const ex_ex *a, ex_ex *r) {
  t_atom_long *v, n;
  if (!table_arg(e, "store", a, r, &v, &n)) return;
  if (a[1].ex_type != ET_INT || a[2].ex_type != ET_INT) {
    ex_error(e, "store: arguments have to be integer");
    return;
  }
  const t_atom_long value = a[2].ex_cont.v_int;
  // The stored value is also the result, even when the name has no table and nothing is written.
  set_int(r, value);
  if (!v) return;
  const t_atom_long index = a[1].ex_cont.v_int;
  // Negative indexes all write to the first slot, while those past the end wrap: in a table of 128
  // values, 130 writes to slot 2. Reading in ex_tableread differs, as it wraps negative indexes as
  // well.
  v[index < 0 ? 0 : index % n] = value;
  table_dirty(a->ex_cont.v_sym);
}

}  // namespace

// Each entry of the table below holds a name, its function and its argument count. The functions
// index their arguments without checking how many there are, so the count must match what each one
// reads. The entry with a null name ends the search in ex_findfunc and must stay last.
YOL_BEGIN_C

const t_ex_func g_ex_funcs[] = {
    {"min", fn_min, 2},
    {"max", fn_max, 2},
    {"int", fn_int, 1},
    {"float", fn_float, 1},
    {"pow", fn_pow, 2},
    {"sqrt", fn_math<f_sqrt, d_sqrt>, 1},
    {"exp", fn_math<f_exp, d_exp>, 1},
    {"log10", fn_math<f_log10, d_log10>, 1},
    {"ln", fn_math<f_log, d_log>, 1},
    {"log", fn_math<f_log, d_log>, 1},
    {"sin", fn_math<f_sin, d_sin>, 1},
    {"cos", fn_math<f_cos, d_cos>, 1},
    {"tan", fn_math<f_tan, d_tan>, 1},
    {"asin", fn_math<f_asin, d_asin>, 1},
    {"acos", fn_math<f_acos, d_acos>, 1},
    {"atan", fn_math<f_atan, d_atan>, 1},
    {"atan2", fn_atan2, 2},
    {"sinh", fn_math<f_sinh, d_sinh>, 1},
    {"cosh", fn_math<f_cosh, d_cosh>, 1},
    {"tanh", fn_math<f_tanh, d_tanh>, 1},
    {"fact", fn_fact, 1},
    {"random", fn_random, 2},
    {"abs", fn_abs, 1},
    {"size", fn_size, 1},
    {"sum", fn_sum, 1},
    {"Sum", fn_range<false>, 3},
    {"avg", fn_avg, 1},
    {"Avg", fn_range<true>, 3},
    {"store", fn_store, 3},
    {"checksum", fn_checksum, 3},
    {"bitfill", fn_bitfill, 1},
    {nullptr, nullptr, 0},
};

// Names match exactly, case included, which is what keeps "sum" and "Sum" apart. The answer points
// into the static table, or is null for an unknown or null name.
const t_ex_func *ex_findfunc(const char *name) {
  if (!name) return nullptr;
  for (const t_ex_func *f = g_ex_funcs; f->f_name; ++f)
    if (std::strcmp(f->f_name, name) == 0) return f;
  return nullptr;
}

// Returns 0 on success and -1 after posting an error; the result is 0 in the error cases. Unlike
// in table_arg, an unknown table is an error here, while one without values quietly reads as 0.
t_atom_long ex_tableread(t_expr *e, t_symbol *name, const ex_ex *index, ex_ex *result) {
  t_atom_long **h = nullptr;
  t_atom_long n = 0;
  set_int(result, 0);
  if (!name || table_get(name, &h, &n) != 0) {
    ex_error(e, "no such table \"%s\"", name ? name->s_name : "");
    return -1;
  }
  if (!h || !*h || n <= 0) return 0;
  if (index->ex_type != ET_INT && index->ex_type != ET_FLT) {
    ex_error(e, "bad argument for table \"%s\"", name->s_name);
    return -1;
  }
  const t_atom_long *v = *h;
  auto wrapi = [n](t_atom_long i) {
    // The remainder takes the sign of i, so negative ones are shifted up: with 128 values, -2
    // becomes 126.
    t_atom_long k = i % n;
    return k < 0 ? k + n : k;
  };
  if (index->ex_type == ET_INT) {
    // The integer -1 yields the table's name as a symbol instead of a value. A float -1.0 doesn't
    // come here and reads a value.
    if (index->ex_cont.v_int == -1) {
      result->ex_cont.v_sym = name;
      result->ex_type = ET_SYM;
    } else {
      set_int(result, v[wrapi(index->ex_cont.v_int)]);
    }
    return 0;
  }
  const float x = index->ex_cont.v_flt;
  const t_atom_long i = wrapi(ex_ftoi(x));
  // Below 0 (and for NaN) the value at the wrapped index, without interpolation.
  if (i == n - 1 || !(x >= 0.f)) {
    // The last value is also returned as it is, because interpolating would read past the end of
    // the table.
    set_int(result, v[i]);
    return 0;
  }
  // Taken from x itself, so a wrapped index keeps its fraction: 130.5 in a table of 128 values
  // lies halfway between slots 2 and 3.
  const float frac = x - std::trunc(x);
  // The difference is formed in 64 bits, as two 32-bit values can lie further apart than 32 bits
  // can hold. With 10 and 20 as neighbours, a fraction of 0.5 gives a step of 5 and the result 15.
  const float step = frac * static_cast<float>(static_cast<int64_t>(v[i + 1]) - v[i]);
  set_int(result,
          static_cast<t_atom_long>(static_cast<uint32_t>(v[i]) + static_cast<uint32_t>(ex_ftoi(step))));
  return 0;
}

YOL_END_C
