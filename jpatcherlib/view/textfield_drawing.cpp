// The drawing of a box's text field: the text laid out in the box less the text margins, in the
// box's font, drawn into a view's current context (the text field component sets it around "paint").
#include "yol/jtextfield_drawing.h"

#include "obj/selectorcall.h"
#include "yol/ext_mess.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jvalues.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"
#include "yol/jtextfield.h"

namespace {

// The text to show in the view: the owner's own "getptr_forview" (field, view) when its class has
// one, else the field's; its empty text when that is empty.
const char *text_for_view(t_textfield *x, t_object *view) {
  static t_symbol *const getptr_forview = gensym("getptr_forview");
  const char *text = nullptr;
  if (method m = my_object_getmethod(x->tf_owner, getptr_forview))
    text = selector_call<const char *(*)(t_object *, t_textfield *, t_object *)>(m, x->tf_owner, x, view);
  else
    text = textfield_getptr_forview(x, view);
  if (!text || !*text) text = x->tf_emptytext ? x->tf_emptytext->s_name : "";
  return text;
}

}  // namespace

YOL_BEGIN_C

t_jfont *textfield_createfont(t_textfield *x) {
  t_jfont *font = x ? jbox_createfont(x->tf_owner) : nullptr;
  if (font && x->tf_underline) jfont_set_underline(font, 1);
  return font;
}

t_yol_err textfield_newtextlayout(t_textfield *x, t_object *view, t_jtextlayout **layout) {
  if (!x) return -1;
  t_jgraphics *g = view ? patcherview_get_jgraphics(view) : nullptr;
  const char *text = text_for_view(x, view);
  if (!layout) return -1;
  *layout = jtextlayout_withbgcolor(g, nullptr);
  if (!*layout) return -1;
  t_jfont *font = textfield_createfont(x);
  if (!font) return -1;  // the layout is handed out all the same
  t_rect r{};
  if (jbox_get_presentation(x->tf_owner))
    jbox_get_rect_for_view(x->tf_owner, view, &r);
  else
    jbox_get_patching_rect(x->tf_owner, &r);
  const double *m = x->tf_margins;
  // An ellipsis always lays one line out; else the text wraps unless word wrap is off.
  const t_atom_long flags = x->tf_useellipsis ? JGRAPHICS_TEXTLAYOUT_ONELINE | JGRAPHICS_TEXTLAYOUT_ELLIPSIS
                            : x->tf_wordwrap  ? 0
                                              : JGRAPHICS_TEXTLAYOUT_ONELINE;
  jtextlayout_set(*layout, text, font, 0., 0., r.width - m[0] - m[2], r.height - m[1] - m[3],
                  JGRAPHICS_JUSTIFY_LEFT, flags);
  jfont_destroy(font);
  return 0;
}

void textfield_paint(t_textfield *x, t_object *view) {
  if (!x || !view || x->tf_editview == view) return;
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  t_jtextlayout *layout = nullptr;
  if (textfield_newtextlayout(x, view, &layout) == 0) {
    // The empty text is shown in grey.
    t_jrgba grey{0.5, 0.5, 0.5, 1.0};
    jtextlayout_settextcolor(layout, x->tf_text[0] ? &x->tf_textcolor : &grey);
    jtextlayout_draw(layout, g);
  }
  if (layout) jtextlayout_destroy(layout);
}

void textfield_drawing_install(void) {
  static const t_textfield_drawing drawing{textfield_newtextlayout, textfield_createfont, textfield_paint};
  textfield_setdrawing(&drawing);
}

YOL_END_C
