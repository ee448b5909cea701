// Image resampling: the filter kernels and their tables, the two-pass resampler and the pixel-buffer
// descriptor.
#include "bitwrap_internal.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "yol/ext_sysmem.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The tables in the order start-up makes them.
t_bitwrap_table s_tables[BITWRAP_TABLE_COUNT] = {
    {bitwrap_lanczos3_filter, 3.0, 0, nullptr}, {bitwrap_mitchell_filter, 2.0, 0, nullptr},
    {bitwrap_bspline_filter, 2.0, 0, nullptr},  {bitwrap_bell_filter, 1.5, 0, nullptr},
    {bitwrap_triangle_filter, 1.0, 0, nullptr}, {bitwrap_box_filter, 0.5, 0, nullptr},
    {bitwrap_filter_filter, 1.0, 0, nullptr}};

double *kernelgen(t_bitwrap_filter filter, double support, t_atom_long *n_out) {
  const auto n = static_cast<t_atom_long>(support * static_cast<double>(BITWRAP_TABLE_STEPS));
  auto *t = static_cast<double *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1) * sizeof(double)));
  if (!t) return nullptr;
  for (t_atom_long i = 0; i <= n; ++i)
    t[i] = filter(support * static_cast<double>(i) / static_cast<double>(n));
  *n_out = n;
  return t;
}

// Start-up asks for the tables (bitwrap_init) but each is made when it is first asked for, since
// most programs never ask: from bitwrap_init to bitwrap_quit a table asked for is there, made as
// start-up would have made it. The lock covers the tables and the flag.
std::mutex s_tables_lock;
bool s_tables_wanted = false;

// The table, made now when start-up asked for the tables and it has not been made yet.
t_bitwrap_table &table_made(t_bitwrap_table &t) {
  if (s_tables_wanted && !t.values) t.values = kernelgen(t.filter, t.support, &t.n);
  return t;
}

// One source pixel of a contributor list: its byte offset along the pass and its weight.
struct Contributor {
  t_ptr_diff offset;
  double weight;
};

// A source index past an edge, reflected at it; one still outside is the edge pixel.
inline long long reflect(long long j, long long n) {
  if (j < 0) j = -j;
  if (j >= n) j = 2 * n - j - 1;
  return j < 0 ? 0 : (j >= n ? n - 1 : j);
}

// The contributor lists of one pass: for each destination index, its first entry and count. Lists
// longer than this many entries in all are refused (no memory could hold them usefully).
constexpr double kMaxEntries = double(1 << 26);

struct Contributors {
  Contributor *entries = nullptr;
  t_ptr_size *start = nullptr;
  t_atom_long *count = nullptr;

  Contributors() = default;
  Contributors(const Contributors &) = delete;
  Contributors &operator=(const Contributors &) = delete;
  ~Contributors() {
    if (entries) sysmem_freeptr(entries);
    if (start) sysmem_freeptr(start);
    if (count) sysmem_freeptr(count);
  }

  // The lists for nd destination indexes over ns source indexes, the offset of source index j
  // being j x stride.
  bool build(t_atom_long nd, t_atom_long ns, t_bitwrap_filter filter, double support, t_ptr_diff stride) {
    // The corners correspond; a side of one pixel scales by 1.
    const double scale = (nd > 1 && ns > 1) ? static_cast<double>(nd - 1) / static_cast<double>(ns - 1) : 1.0;
    const bool minify = scale < 1.0;
    const double w = minify ? support / scale : support;
    const double per = std::floor(2.0 * w + 1.0) + 1.0;
    if (!(per * static_cast<double>(nd) <= kMaxEntries)) return false;
    const auto cap = static_cast<t_ptr_size>(per);
    entries =
        static_cast<Contributor *>(sysmem_newptr(cap * static_cast<t_ptr_size>(nd) * sizeof(Contributor)));
    start = static_cast<t_ptr_size *>(sysmem_newptr(static_cast<t_ptr_size>(nd) * sizeof(t_ptr_size)));
    count = static_cast<t_atom_long *>(sysmem_newptr(static_cast<t_ptr_size>(nd) * sizeof(t_atom_long)));
    if (!entries || !start || !count) return false;
    for (t_atom_long i = 0; i < nd; ++i) {
      const double c = static_cast<double>(i) / scale;
      const auto first = static_cast<long long>(std::ceil(c - w)),
                 last = static_cast<long long>(std::floor(c + w));
      Contributor *e = entries + static_cast<t_ptr_size>(i) * cap;
      t_atom_long k = 0;
      for (long long j = first; j <= last && static_cast<t_ptr_size>(k) < cap; ++j, ++k) {
        const double d = c - static_cast<double>(j);
        e[k].weight = minify ? scale * filter(scale * d) : filter(d);
        e[k].offset = static_cast<t_ptr_diff>(reflect(j, ns)) * stride;
      }
      start[i] = static_cast<t_ptr_size>(i) * cap;
      count[i] = k;
    }
    return true;
  }
};

inline unsigned char to_byte(double sum) {
  const double v = sum + 0.5;
  if (v <= 0.0) return 0;
  if (v >= 255.0) return 255;
  return static_cast<unsigned char>(v);
}

bool usable(const t_bitwrap *b) {
  return b && b->data && b->width >= 1 && b->height >= 1 && b->planecount == 4 &&
         static_cast<long long>(b->rowbytes) >= 4LL * b->width;
}

struct Buffer {
  void *p = nullptr;
  explicit Buffer(t_ptr_size bytes) : p(sysmem_newptr(bytes)) {}
  Buffer(const Buffer &) = delete;
  Buffer &operator=(const Buffer &) = delete;
  ~Buffer() {
    if (p) sysmem_freeptr(p);
  }
};

}  // namespace

YOL_BEGIN_C

// ---- Filters ---------------------------------------------------------------------------------------

double bitwrap_sinc(double x) {
  if (x == 0.0) return 1.0;
  x *= kPi;
  return std::sin(x) / x;
}

double bitwrap_box_filter(double t) { return (t > -0.5 && t <= 0.5) ? 1.0 : 0.0; }

double bitwrap_triangle_filter(double t) {
  t = std::fabs(t);
  return t < 1.0 ? 1.0 - t : 0.0;
}

double bitwrap_bell_filter(double t) {
  t = std::fabs(t);
  if (t < 0.5) return 0.75 - t * t;
  if (t < 1.5) {
    t -= 1.5;
    return 0.5 * t * t;
  }
  return 0.0;
}

double bitwrap_bspline_filter(double t) {
  t = std::fabs(t);
  if (t < 1.0) return 0.5 * t * t * t - t * t + 2.0 / 3.0;
  if (t < 2.0) {
    t = 2.0 - t;
    return t * t * t / 6.0;
  }
  return 0.0;
}

double bitwrap_mitchell_filter(double t) {
  t = std::fabs(t);
  const double tt = t * t;
  if (t < 1.0) return (7.0 * t * tt - 12.0 * tt + 16.0 / 3.0) / 6.0;
  if (t < 2.0) return ((-7.0 / 3.0) * t * tt + 12.0 * tt - 20.0 * t + 32.0 / 3.0) / 6.0;
  return 0.0;
}

double bitwrap_lanczos3_filter(double t) {
  t = std::fabs(t);
  return t < 3.0 ? bitwrap_sinc(t) * bitwrap_sinc(t / 3.0) : 0.0;
}

double bitwrap_filter_filter(double t) {
  t = std::fabs(t);
  return t < 1.0 ? t * t * (2.0 * t - 3.0) + 1.0 : 0.0;
}

t_bitwrap_filter bitwrap_filter_default(void) { return bitwrap_mitchell_filter; }

t_atom_long bitwrap_filter_support(t_bitwrap_filter filter, double *support, const double **table) {
  for (t_bitwrap_table &t : s_tables)
    if (t.filter == filter) {
      if (support) *support = t.support;
      if (table) {
        const std::lock_guard<std::mutex> hold(s_tables_lock);
        *table = table_made(t).values;
      }
      return 1;
    }
  return 0;
}

const t_bitwrap_table *bitwrap_table_at(t_atom_long i) {
  if (i < 0 || i >= BITWRAP_TABLE_COUNT) return nullptr;
  const std::lock_guard<std::mutex> hold(s_tables_lock);
  return &table_made(s_tables[i]);
}

void bitwrap_init(void) {
  const std::lock_guard<std::mutex> hold(s_tables_lock);
  s_tables_wanted = true;
}

void bitwrap_quit(void) {
  const std::lock_guard<std::mutex> hold(s_tables_lock);
  s_tables_wanted = false;
  for (t_bitwrap_table &t : s_tables) {
    if (t.values) sysmem_freeptr(t.values);
    t.values = nullptr;
    t.n = 0;
  }
}

// ---- Resampling ------------------------------------------------------------------------------------

t_atom_long bitwrap_interp(t_bitwrap *src, t_bitwrap *dst, t_bitwrap_filter filter, double support) {
  if (!src || !dst || src->planecount != dst->planecount || src->bitdepth != dst->bitdepth || !filter ||
      !usable(src) || !usable(dst))
    return -1;
  bitwrap_filter_support(filter, &support, nullptr);
  if (!(support > 0.0) || !std::isfinite(support)) return -1;

  const t_atom_long sw = src->width, sh = src->height, dw = dst->width, dh = dst->height;
  const auto *sdata = static_cast<const unsigned char *>(src->data);
  auto *ddata = static_cast<unsigned char *>(dst->data);
  const auto planes = static_cast<t_ptr_size>(dw) * 4;

  // Rows into the intermediate: sh rows of dw pixels of four floats.
  Buffer inter(static_cast<t_ptr_size>(sh) * planes * sizeof(float));
  Buffer acc(planes * sizeof(double));
  if (!inter.p || !acc.p) return -1;
  auto *im = static_cast<float *>(inter.p);
  {
    Contributors cols;
    if (!cols.build(dw, sw, filter, support, 4)) return -1;
    for (t_atom_long y = 0; y < sh; ++y) {
      const unsigned char *row = sdata + static_cast<t_ptr_diff>(y) * src->rowbytes;
      float *out = im + static_cast<t_ptr_size>(y) * planes;
      for (t_atom_long i = 0; i < dw; ++i, out += 4) {
        const Contributor *e = cols.entries + cols.start[i];
        double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
        for (t_atom_long k = 0; k < cols.count[i]; ++k) {
          const unsigned char *p = row + e[k].offset;
          const double w = e[k].weight;
          a0 += w * p[0];
          a1 += w * p[1];
          a2 += w * p[2];
          a3 += w * p[3];
        }
        out[0] = static_cast<float>(a0);
        out[1] = static_cast<float>(a1);
        out[2] = static_cast<float>(a2);
        out[3] = static_cast<float>(a3);
      }
    }
  }
  // Columns into the destination, one destination row at a time.
  Contributors rows;
  if (!rows.build(dh, sh, filter, support, static_cast<t_ptr_diff>(planes))) return -1;
  auto *sum = static_cast<double *>(acc.p);
  for (t_atom_long y = 0; y < dh; ++y) {
    std::memset(sum, 0, planes * sizeof(double));
    const Contributor *e = rows.entries + rows.start[y];
    for (t_atom_long k = 0; k < rows.count[y]; ++k) {
      const float *r = im + e[k].offset;
      const double w = e[k].weight;
      for (t_ptr_size p = 0; p < planes; ++p) sum[p] += w * r[p];
    }
    unsigned char *out = ddata + static_cast<t_ptr_diff>(y) * dst->rowbytes;
    for (t_ptr_size p = 0; p < planes; ++p) out[p] = to_byte(sum[p]);
  }
  return 0;
}

t_atom_long bitwrap_wrap_gworld(t_bitwrap *x, t_sketch_native_image *world, const t_rect16 *rect) {
  if (!x || !world || !world->data || !rect) return 1;
  if (rect->top < 0 || rect->left < 0 || rect->bottom <= rect->top || rect->right <= rect->left ||
      rect->right > world->width || rect->bottom > world->height)
    return 1;
  // The row stride is taken whole: a native image has no flag bits in it.
  x->rowbytes = world->rowstride;
  x->planecount = 4;
  x->bitdepth = 8;
  x->width = rect->right - rect->left;
  x->height = rect->bottom - rect->top;
  x->data = world->data + static_cast<t_ptr_diff>(world->rowstride) * rect->top + 4 * rect->left;
  x->reserved[0] = x->reserved[1] = 0;
  return 0;
}

// ---- The descriptor --------------------------------------------------------------------------------

t_atom_long bitwrap_set(t_bitwrap *x, void *data, t_atom_long width, t_atom_long height, t_atom_long rowbytes,
                        t_atom_long planecount, t_atom_long bitdepth) {
  if (!x) return 1;
  x->data = data;
  x->width = width;
  x->height = height;
  x->rowbytes = rowbytes;
  x->planecount = planecount;
  x->bitdepth = bitdepth;
  x->reserved[0] = x->reserved[1] = 0;
  return 0;
}

t_atom_long bitwrap_data_set(t_bitwrap *x, void *data) {
  if (!x) return 1;
  x->data = data;
  return 0;
}
void *bitwrap_data_get(t_bitwrap *x) { return x ? x->data : nullptr; }

#define BITWRAP_FIELD(name)                                       \
  t_atom_long bitwrap_##name##_set(t_bitwrap *x, t_atom_long v) { \
    if (!x) return 1;                                             \
    x->name = v;                                                  \
    return 0;                                                     \
  }                                                               \
  t_atom_long bitwrap_##name##_get(t_bitwrap *x) { return x ? x->name : 0; }
BITWRAP_FIELD(width)
BITWRAP_FIELD(height)
BITWRAP_FIELD(rowbytes)
BITWRAP_FIELD(planecount)
BITWRAP_FIELD(bitdepth)
#undef BITWRAP_FIELD

YOL_END_C
