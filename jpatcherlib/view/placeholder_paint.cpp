// Placeholder boxes drawn: the frame, the hatching and the missing class's name.
#include "yol/jplaceholder_paint.h"

#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_api.h"

YOL_BEGIN_C

void juibogus_paintin(t_jgraphics *g, t_jbox *box, double w, double h, const char *text) {
  if (!g || w <= 0 || h <= 0) return;
  t_jrgba frame{0.8, 0.8, 0.8, 1.0}, grey{0.6, 0.6, 0.6, 1.0}, hatch{0.0, 0.0, 0.0, 1.0};
  jgraphics_set_source_jrgba(g, &frame);
  jgraphics_rectangle(g, 0, 0, w, h);
  jgraphics_stroke(g);
  if (box) jbox_get_boguscolor(box, &hatch);
  jgraphics_set_source_jrgba(g, &hatch);
  jgraphics_diagonal_line_fill(g, 5, 0, 0, w, h);
  // The name, bold, fitted between 10 and 24 inside a tenth of the box (left and top); a box too
  // small for it at 10 shows no name.
  t_symbol *font = preferences_getsym("system_fontname");
  if (!font || !font->s_name[0]) font = gensym("Arial");
  t_rect r{0, 0, w, h};
  if (text) jgraphics_textbox(g, text, &r, &grey, 9, font, JGRAPHICS_SLANT_NORMAL, JGRAPHICS_WEIGHT_BOLD, 0.1, 10, 24);
}

void juibogus_paintinview(t_object *view, t_jbox *box, double w, double h, const char *text) {
  juibogus_paintin(static_cast<t_jgraphics *>(patcherview_get_jgraphics(view)), box, w, h, text);
}

YOL_END_C
