// The subpatcher inlet and outlet boxes drawn from their descriptions: the grey rounded square,
// the coloured inner square with its stem, then the number in white.
#include "yol/jsubpatch_paint.h"

#include "yol/jpatcher_api.h"

YOL_BEGIN_C

void jsubpatch_paint(t_jgraphics *g, double w, double h, const t_jsubpatch_drawing *d) {
  if (!g || !d || w <= 0 || h <= 0) return;
  t_jrgba outer = d->d_outercolor, fill = d->d_fillcolor, text = d->d_textcolor;
  jgraphics_save(g);
  jgraphics_scale(g, w, h);  // the squares and the stem are in a unit square
  jgraphics_set_source_jrgba(g, &outer);
  jgraphics_rectangle_rounded(g, d->d_outer.x, d->d_outer.y, d->d_outer.width, d->d_outer.height, d->d_outerradius,
                              d->d_outerradius);
  jgraphics_fill(g);
  jgraphics_set_source_jrgba(g, &fill);
  jgraphics_rectangle_rounded(g, d->d_inner.x, d->d_inner.y, d->d_inner.width, d->d_inner.height, d->d_innerradius,
                              d->d_innerradius);
  jgraphics_fill(g);
  jgraphics_rectangle(g, d->d_stem.x, d->d_stem.y, d->d_stem.width, d->d_stem.height);
  jgraphics_fill(g);
  jgraphics_restore(g);
  if (!d->d_haslabel) return;
  t_jfont *font = jfont_create(d->d_fontname ? d->d_fontname->s_name : "Arial", JGRAPHICS_SLANT_NORMAL,
                               JGRAPHICS_WEIGHT_BOLD, d->d_fontsize);
  t_jrgba bg = d->d_textbgcolor;
  t_jtextlayout *layout = jtextlayout_withbgcolor(g, &bg);
  if (font && layout) {
    jtextlayout_set(layout, d->d_label, font, d->d_labelrect.x, d->d_labelrect.y, d->d_labelrect.width,
                    d->d_labelrect.height, d->d_justification, JGRAPHICS_TEXTLAYOUT_ONELINE);
    jtextlayout_settextcolor(layout, &text);
    jtextlayout_draw(layout, g);
  }
  if (layout) jtextlayout_destroy(layout);
  if (font) jfont_destroy(font);
}

void jsubpatch_paintinview(t_object *view, double w, double h, const t_jsubpatch_drawing *d) {
  jsubpatch_paint(static_cast<t_jgraphics *>(patcherview_get_jgraphics(view)), w, h, d);
}

YOL_END_C
