// What a patch cord draws in a view ("paint"): its path from the outlet through its corners to the
// inlet, on half units with corners rounded by 3, into the view's current drawing context. A
// message cord is 1 unit wide (2 selected) in its colour, or while it pulsates as wide as the pulse's
// phase in a red that darkens as it widens; a signal cord is a 3-unit line in the patcher's signal
// cord colour under a dashed one in its own.
#include <algorithm>

#include "yol/ext_symbol.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatchline.h"
#include "yol/jpatchline_component.h"

namespace {

constexpr double kCornerRadius = 3.0;
constexpr double kSignalWidth = 3.0;
constexpr t_jrgba kSignalSelected{230.0 / 255.0, 191.0 / 255.0, 14.0 / 255.0, 1.0};
constexpr t_jrgba kPulseBase{0.866, 0.274, 0.321, 1.0};
constexpr double kPulseDarkening = 0.05;  // a channel per unit of width beyond the first

double pulse_width(int phase) {
  phase = std::clamp(phase, 0, 5);
  return phase <= 3 ? phase + 1 : 6 - phase;
}

void trace_path(t_jgraphics *g, t_jpatchline *x) {
  jgraphics_new_path(g);
  double px = 0, py = 0;
  jpatchline_getstartpoint(x, &px, &py);
  jgraphics_move_to(g, px + 0.5, py + 0.5);
  if (const t_jpatchline_midpoints *m = x->l_midpoints)
    for (t_int32 i = 0; i < m->count; ++i) jgraphics_line_to(g, m->points[i].x + 0.5, m->points[i].y + 0.5);
  if (jpatchline_getendpoint(x, &px, &py) == 0) jgraphics_line_to(g, px + 0.5, py + 0.5);
  jgraphics_path_roundcorners(g, kCornerRadius);
}

void paint_signal(t_jgraphics *g, t_jpatchline *x, bool selected) {
  const auto *p = reinterpret_cast<const t_jpatcher *>(x->l_patcher);
  t_jrgba under = selected ? kSignalSelected : (p ? p->p_default_sigplcolor : kSignalSelected);
  t_jrgba over = x->l_color;
  if (!selected) over.alpha *= 0.75;
  jgraphics_set_line_width(g, kSignalWidth);
  jgraphics_set_source_jrgba(g, &under);
  jgraphics_stroke_preserve(g);
  double dashes[2] = {3.0, 3.0};
  jgraphics_set_dash(g, dashes, 2, 0.0);
  jgraphics_set_source_jrgba(g, &over);
  jgraphics_stroke(g);
  jgraphics_set_dash(g, nullptr, 0, 0.0);
}

void paint_cord(t_jpatchline *x, t_object *view, t_atom_long selected) {
  t_jgraphics *g = view ? patcherview_get_jgraphics(view) : nullptr;
  if (!g) return;
  jgraphics_save(g);
  trace_path(g, x);
  static t_symbol *const signal = gensym("signal");
  if (jpatchline_gettype(x) == signal) {
    paint_signal(g, x, selected != 0);
  } else {
    double width = selected ? 2.0 : 1.0;
    t_jrgba colour = x->l_color;
    if (x->l_pulsating) {
      width = pulse_width(x->l_pulsephase);
      if (width > 1.0) {
        const double d = (width - 1.0) * kPulseDarkening;
        colour = {std::max(kPulseBase.red - d, 0.0), std::max(kPulseBase.green - d, 0.0),
                  std::max(kPulseBase.blue - d, 0.0), x->l_color.alpha};
      }
    }
    jgraphics_set_line_width(g, width);
    jgraphics_set_source_jrgba(g, &colour);
    jgraphics_stroke(g);
  }
  jgraphics_restore(g);
}

}  // namespace

void patchline_component_installpaint() {
  static const bool installed = [] {
    jpatchline_setpaintfn(paint_cord);
    return true;
  }();
  (void)installed;
}
