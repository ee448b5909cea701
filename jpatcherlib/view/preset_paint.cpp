// The preset box drawn: a row at a time, each bubble filled by its state, the hovered one ringed
// and, with "showtrack", numbered inside it or beside it.
#include "yol/jpreset_paint.h"

#include <cstdio>

#include "yol/jpatcher_api.h"

namespace {

// Paints the preset grid in one pass over bubbles numbered from 1, then labels the hovered one
// last so that no later bubble covers its number. The gradients use absolute coordinates, so
// gradient is called anew for the three filled states at the start of each row, and a bubble in
// another state gets the flat empty colour. The caller owns the pattern gradient returns, which is
// null when it cannot be created. Patterns, fonts and layouts are destroyed by the function that
// obtained them.
t_jpattern *gradient(double top, double bottom, const t_jrgba &from, const t_jrgba &to) {
  t_jpattern *p = jgraphics_pattern_create_linear(0, top, 0, bottom);
  if (!p) return nullptr;
  jgraphics_pattern_add_color_stop_rgba(p, 0, from.red, from.green, from.blue, from.alpha);
  jgraphics_pattern_add_color_stop_rgba(p, 1, to.red, to.green, to.blue, to.alpha);
  return p;
}

// The ringed bubble's number: inside it when it fits, else beside it (to the left near the right
// edge), kept within the box's height.
void draw_label(t_jgraphics *g, t_jpreset *x, t_atom_long n, const t_rect &b, double w, double h) {
  auto *box = reinterpret_cast<t_object *>(x);
  t_symbol *name = jbox_get_fontname(box);
  const t_uint8 face = x->p_box.b_fontface;  // 1 bold, 2 italic
  t_jfont *font = jfont_create(name && name->s_name[0] ? name->s_name : "Arial",
                               (face & 2) ? JGRAPHICS_SLANT_ITALIC : JGRAPHICS_SLANT_NORMAL,
                               (face & 1) ? JGRAPHICS_WEIGHT_BOLD : JGRAPHICS_WEIGHT_NORMAL, jbox_get_fontsize(box));
  t_jtextlayout *layout = jtextlayout_withbgcolor(g, &x->p_bgcolor);
  if (font && layout) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(n));
    // This first layout is only for measuring: the 1000 by 1000 area leaves room for the number,
    // and one of the calls below sets the real position.
    jtextlayout_set(layout, text, font, 0, 0, 1000, 1000, 0, JGRAPHICS_TEXTLAYOUT_ONELINE);
    double tw = 0, th = 0;
    jtextlayout_measure(layout, 0, -1, 0, &tw, &th, nullptr);
    const double spacing = static_cast<double>(x->p_spacing);
    // Inside needs room to spare: a number 10 wide and 12 high goes into a bubble 12 by 15, but
    // not into one 12 by 14, since 12 + 2 is not below 14.
    if (tw + 1 < b.width && th + 2 < b.height) {
      jtextlayout_set(layout, text, font, b.x, b.y, b.width, b.height, 36, JGRAPHICS_TEXTLAYOUT_ONELINE);
    } else {
      // Beside the bubble, a number no larger than it is laid out in an area of the bubble's size,
      // and a larger one in an area of its own size.
      const bool fits = b.width > tw && b.height > th;
      double lx = b.x + b.width + spacing;
      // With a box 100 wide, a bubble 12 wide at 80, a number 10 wide and spacing 2, 10 + 80 + 12
      // + 5 = 107 exceeds 98, so a number that fits goes left, to 80 - 12 - 2 = 66.
      if (tw + b.x + b.width + 5 > w - 2) lx = b.x - (fits ? b.width : tw) - spacing;
      // A number that would run past the bottom is moved up to end on it: at 30 with height 14 in
      // a box 40 high it starts at 26.
      const double ly = b.y + th > h ? h - th : b.y;
      if (fits)
        jtextlayout_set(layout, text, font, lx, ly, b.width, b.height, 36, JGRAPHICS_TEXTLAYOUT_ONELINE);
      else
        jtextlayout_set(layout, text, font, lx, ly, tw, th, 33, JGRAPHICS_TEXTLAYOUT_ONELINE);
    }
    jtextlayout_settextcolor(layout, &x->p_textcolor);
    jtextlayout_draw(layout, g);
  }
  // Either may have been created without the other, so each is released on its own test.
  if (layout) jtextlayout_destroy(layout);
  if (font) jfont_destroy(font);
}

}  // namespace

YOL_BEGIN_C

void jpreset_paintin(t_jgraphics *g, t_jpreset *x, double w, double h) {
  if (!g || !x) return;
  const t_jpreset_grid grid = jpreset_grid(x, w, h);
  // The order clicked, active, stored has to match the states 0, 1 and 2 from jpreset_bubblestate,
  // which index the fills made from these arrays.
  const t_jrgba from[3] = {x->p_clicked1, x->p_active1, x->p_stored1};
  const t_jrgba to[3] = {x->p_clicked2, x->p_active2, x->p_stored2};
  t_jpattern *fills[3] = {nullptr, nullptr, nullptr};
  t_rect ringed{};
  // Stays 0 when no bubble is hovered, which is unambiguous because numbering starts at 1.
  t_atom_long ring = 0;
  // A grid without rows or columns skips the loop, so the remainder below is not taken with zero
  // columns.
  for (t_atom_long i = 1; i <= grid.rows * grid.columns; ++i) {
    const t_rect b = jpreset_bubblerect(x, &grid, i);
    if ((i - 1) % grid.columns == 0)  // a new row: its gradients run from its bubbles' top to bottom
      for (int s = 0; s < 3; ++s) {
        if (fills[s]) jgraphics_pattern_destroy(fills[s]);
        fills[s] = gradient(b.y, b.y + b.height, from[s], to[s]);
      }
    const t_atom_long state = jpreset_bubblestate(x, i);
    if (state < 3) {
      jgraphics_set_source(g, fills[state]);
    } else {
      t_jrgba empty = x->p_emptycolor;
      jgraphics_set_source_jrgba(g, &empty);
    }
    jgraphics_ellipse(g, b.x, b.y, b.width, b.height);
    jgraphics_fill(g);
    if (i == x->p_hover) {
      t_jrgba circle = x->p_circlecolor;
      jgraphics_set_source_jrgba(g, &circle);
      jgraphics_set_line_width(g, static_cast<double>(x->p_spacing));
      // The ring follows an ellipse one unit outside the bubble on each side.
      jgraphics_ellipse(g, b.x - 1, b.y - 1, b.width + 2, b.height + 2);
      jgraphics_stroke(g);
      ringed = b;
      ring = i;
    }
  }
  for (t_jpattern *p : fills)
    if (p) jgraphics_pattern_destroy(p);
  if (ring && x->p_showtrack) draw_label(g, x, ring, ringed, w, h);
}

void jpreset_paintinview(t_object *view, t_jpreset *x, double w, double h) {
  jpreset_paintin(static_cast<t_jgraphics *>(patcherview_get_jgraphics(view)), x, w, h);
}

YOL_END_C
