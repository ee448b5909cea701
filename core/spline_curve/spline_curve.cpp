// Spline curves: points, curves and their evaluation (control values, knots, de Boor sampling).
#include "spline_curve/spline_curve.h"

#include <cstring>

#include "yol/ext_sysmem.h"

namespace {

// Stores curves as owned copies of points and turns them into samples, one dimension at a time.
// For an interpolated dimension, spline_curve_evaluate builds control values and knots, then
// bspl_to_points walks the knot intervals and calls spline_deboor for each sample. Memory comes
// zeroed, and the cleanup of half-built results counts on that. Points, curves and results each
// have their own free function.
constexpr t_atom_long kMaxDegree = 64;
// A result buffer holds no more doubles than this (1 GB).
constexpr t_atom_ulong kMaxSamples = t_atom_ulong(1) << 27;

template <typename T>
T *alloc(t_atom_ulong n) {
  // Checking the count against a fixed bound before the multiplication keeps n * sizeof(T) from
  // overflowing.
  if (n == 0 || n > kMaxSamples) return nullptr;
  return static_cast<T *>(sysmem_newptrclear(static_cast<t_ptr_size>(n * sizeof(T))));
}

// The knots of an interpolated dimension of degree k over n points: n + 2k - 2 of them, none for
// an open curve of one point (it has no interval to sample).
t_atom_long fill_knots(double *t, t_atom_long n, t_atom_long k, bool closed) {
  if (!closed && n < 2) return 0;
  const t_atom_long count = n + 2 * k - 2;
  if (closed) {
    t_atom_long m = ((n - k + 1) % n + n) % n;
    for (t_atom_long i = 0; i < count; ++i) t[i] = static_cast<double>((m + i) % n);
    return count;
  }
  t_atom_long i = 0;
  // For n = 4 and k = 3 the open knots are 0 0 0 1 2 3 3 3. The k-fold ends make the curve start
  // at the first control value and finish at the last.
  for (t_atom_long j = 0; j < k; ++j) t[i++] = 0;
  for (t_atom_long j = 1; j <= n - 2; ++j) t[i++] = static_cast<double>(j);
  for (t_atom_long j = 0; j < k; ++j) t[i++] = static_cast<double>(n - 1);
  return count;
}

// Samples the B-spline: every non-empty knot interval from k - 1 to n + k - 3 at segments + 1
// evenly spaced parameters, both ends included.
t_atom_long bspl_to_points(t_atom_long k, t_atom_long n, const double *c, const double *t, t_atom_long nknots,
                           t_atom_long segments, double *out) {
  t_atom_long count = 0;
  for (t_atom_long l = k - 1; l <= n + k - 3 && l + 1 < nknots; ++l) {
    // Equal neighbours would give a zero step, so only rising intervals are sampled. At most n - 1
    // of them qualify, and a knot shared by two is sampled twice: an open curve with n = 4 and 20
    // segments gives 3 x 21 = 63 samples.
    if (!(t[l + 1] > t[l])) continue;
    const double step = (t[l + 1] - t[l]) / static_cast<double>(segments);
    for (t_atom_long s = 0; s <= segments; ++s)
      out[count++] = spline_deboor(k, c, t, t[l] + static_cast<double>(s) * step, l);
  }
  return count;
}

}  // namespace

YOL_BEGIN_C

t_spline_point *spline_point_new(t_atom_long dimcount, const t_spline_point *tmpl) {
  if (dimcount < 1) return nullptr;
  auto *p = static_cast<t_spline_point *>(sysmem_newptrclear(sizeof(t_spline_point)));
  if (!p) return nullptr;
  p->values = alloc<double>(static_cast<t_atom_ulong>(dimcount));
  if (!p->values) {
    sysmem_freeptr(p);
    return nullptr;
  }
  p->dimcount = dimcount;
  // A template with fewer dimensions is ignored altogether, flags included, since the copy would
  // read past its end. A wider one gives its first dimcount values.
  if (tmpl && tmpl->values && tmpl->dimcount >= dimcount) {
    p->flags = tmpl->flags;
    std::memcpy(p->values, tmpl->values, static_cast<size_t>(dimcount) * sizeof(double));
  }
  return p;
}

void spline_point_free(t_spline_point *p) {
  if (!p) return;
  if (p->values) sysmem_freeptr(p->values);
  sysmem_freeptr(p);
}

t_spline_curve *spline_curve_new(t_atom_long dimcount, t_atom_long degree) {
  if (dimcount < 1) dimcount = 1;
  auto *c = static_cast<t_spline_curve *>(sysmem_newptrclear(sizeof(t_spline_curve)));
  if (!c) return nullptr;
  c->degrees = alloc<t_atom_long>(static_cast<t_atom_ulong>(dimcount));
  if (!c->degrees) {
    sysmem_freeptr(c);
    return nullptr;
  }
  c->dimcount = dimcount;
  // A degree of 0 or below becomes 3 here, so a constant dimension is made by writing to degrees
  // afterwards.
  for (t_atom_long d = 0; d < dimcount; ++d) c->degrees[d] = degree > 0 ? degree : 3;
  return c;
}

void spline_curve_free(t_spline_curve *c) {
  if (!c) return;
  for (t_atom_long i = 0; i < c->pointcount; ++i) spline_point_free(c->points[i]);
  if (c->points) sysmem_freeptr(c->points);
  if (c->degrees) sysmem_freeptr(c->degrees);
  sysmem_freeptr(c);
}

t_atom_long spline_curve_append(t_spline_curve *c, const t_spline_point *p) {
  if (!c || !p) return -1;
  if (c->pointcount == c->pointcapacity) {
    const t_atom_long cap = c->pointcapacity ? 2 * c->pointcapacity : 16;
    auto **grown = alloc<t_spline_point *>(static_cast<t_atom_ulong>(cap));
    if (!grown) return -1;
    if (c->points) {
      std::memcpy(grown, c->points, static_cast<size_t>(c->pointcount) * sizeof(t_spline_point *));
      sysmem_freeptr(c->points);
    }
    c->points = grown;
    c->pointcapacity = cap;
  }
  // The copy keeps the point's own dimcount, which may differ from the curve's; evaluation reads
  // missing dimensions as 0. The count rises only after the copy succeeds.
  t_spline_point *copy = spline_point_new(p->dimcount, p);
  if (!copy) return -1;
  c->points[c->pointcount++] = copy;
  return 0;
}

double spline_deboor(t_atom_long k, const double *c, const double *t, double u, t_atom_long l) {
  double d[kMaxDegree + 1];
  if (k < 1) return c[l];
  if (k > kMaxDegree) k = kMaxDegree;
  const t_atom_long base = l - k + 1;
  for (t_atom_long j = 0; j <= k; ++j) d[j] = c[base + j];
  // i runs downwards because d[j - 1] must still hold the previous round's value when d[j] is
  // formed. With k = 1, c = {10, 20}, t = {0, 1}, l = 0 and u = 0.25, a is 0.25 and the result is
  // 0.75 * 10 + 0.25 * 20 = 12.5.
  for (t_atom_long r = 1; r <= k; ++r)
    for (t_atom_long i = l + 1; i >= base + r; --i) {
      const t_atom_long j = i - base;
      const double span = t[i + k - r] - t[i - 1];
      // Repeated knots can make the span 0; a = 0 then keeps d[j - 1] instead of dividing by zero.
      const double a = span != 0 ? (u - t[i - 1]) / span : 0;
      d[j] = (1 - a) * d[j - 1] + a * d[j];
    }
  return d[k];
}

t_spline_result *spline_curve_evaluate(const t_spline_curve *c, t_atom_long segments) {
  if (!c) return nullptr;
  if (segments < 1) segments = 1;
  auto *r = static_cast<t_spline_result *>(sysmem_newptrclear(sizeof(t_spline_result)));
  if (!r) return nullptr;
  r->dims = alloc<t_spline_samples>(static_cast<t_atom_ulong>(c->dimcount));
  if (!r->dims) {
    sysmem_freeptr(r);
    return nullptr;
  }
  r->dimcount = c->dimcount;
  const t_atom_long n = c->pointcount;
  const bool closed = (c->flags & SPLINE_CURVE_CLOSED) != 0;
  double *ctrl = nullptr, *knots = nullptr;
  bool ok = true;
  for (t_atom_long d = 0; d < c->dimcount && ok; ++d) {
    t_spline_samples &out = r->dims[d];
    const t_atom_long k = c->degrees[d] > kMaxDegree ? kMaxDegree : c->degrees[d];
    if (k <= 0) {
      out.samples = alloc<double>(1);
      ok = out.samples != nullptr;
      if (!ok) break;
      out.capacity = out.count = 1;
      out.samples[0] = n > 0 && c->points[0]->dimcount > d ? c->points[0]->values[d] : 0;
      continue;
    }
    if (n < 1) {
      ok = false;
      break;
    }
    // Control values: the points', then k - 1 more (the last repeated, or the curve wrapped).
    const t_atom_ulong nctrl = static_cast<t_atom_ulong>(n + k - 1),
                       nknots = static_cast<t_atom_ulong>(n + 2 * k - 2);
    const t_atom_ulong per = static_cast<t_atom_ulong>(segments) + 1,
                       rows = static_cast<t_atom_ulong>(n + 2 * k + 2);
    // Dividing the limit avoids an overflow in rows * per. Leaving here skips the frees below, so
    // buffers of an earlier dimension are released after the loop.
    if (per > kMaxSamples / rows) {
      ok = false;
      break;
    }
    if (ctrl) sysmem_freeptr(ctrl);
    if (knots) sysmem_freeptr(knots);
    ctrl = alloc<double>(nctrl);
    knots = alloc<double>(nknots);
    out.samples = alloc<double>(rows * per);
    if (!ctrl || !knots || !out.samples) {
      ok = false;
      break;
    }
    out.capacity = static_cast<t_atom_long>(rows * per);
    auto value = [&](t_atom_long i) { return c->points[i]->dimcount > d ? c->points[i]->values[d] : 0.; };
    // Interval l reads ctrl[l - k + 1] to ctrl[l + 1], up to index n + k - 2. An open curve with n
    // = 4 and k = 3 therefore gets p0 p1 p2 p3 p3 p3.
    for (t_atom_long i = 0; i < n; ++i) ctrl[i] = value(i);
    for (t_atom_long j = 0; j < k - 1; ++j) ctrl[n + j] = closed ? value((n - 1 + j) % n) : value(n - 1);
    const t_atom_long made = fill_knots(knots, n, k, closed);
    out.count = made ? bspl_to_points(k, n, ctrl, knots, made, segments, out.samples) : 0;
  }
  if (ctrl) sysmem_freeptr(ctrl);
  if (knots) sysmem_freeptr(knots);
  if (!ok) {
    // Dimensions not reached still have null samples, because dims was zeroed, so a partial result
    // is freed like a complete one.
    spline_result_free(r);
    return nullptr;
  }
  return r;
}

void spline_result_free(t_spline_result *r) {
  if (!r) return;
  if (r->dims) {
    for (t_atom_long d = 0; d < r->dimcount; ++d)
      if (r->dims[d].samples) sysmem_freeptr(r->dims[d].samples);
    sysmem_freeptr(r->dims);
  }
  sysmem_freeptr(r);
}

YOL_END_C
