/* How the number boxes show their value: the text of each display format with the plug-in's own
   note names, the box's text field (which draws a number's text), the text a flonum lays out and
   fits to its box itself, the triangle, the drawing parameters and the size rule. All of it runs
   on the main thread. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "jnumber.h"
#include "uibox.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_object.h"
#include "yol/ext_systhread.h"
#include "yol/jpatcher_api.h"

/* ---- Text of a value ----------------------------------------------------------------------------- */

void jnumber_notename(t_atom_long n, t_atom_long c4, char *text) {
  static const char *const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  /* Values outside the MIDI range have no name and show only the side on which they lie. */
  if (n < 0) {
    strcpy(text, "-");
    return;
  }
  if (n > 127) {
    strcpy(text, "+");
    return;
  }
  /* Shifted after the range test, so the C4 naming covers the same 128 notes. 60 is "C3" without
     the shift and "C4" with it. */
  if (c4) n += 12;
  /* Octave 0 here is the one named -2, so note 0 is "C-2" and note 24 is "C0". */
  const t_atom_long octave = n / 12;
  if (octave > 1)
    snprintf(text, JNUMBER_TEXTSIZE, "%s%d", names[n % 12], (int)(octave - 2));
  else
    snprintf(text, JNUMBER_TEXTSIZE, "%s-%d", names[n % 12], (int)(2 - octave));
}

/* The bits from the highest set one down (a single 0 for 0). */
static void binary(t_atom_long v, char *text) {
  /* As an unsigned number, -1 shows as 32 ones. 5 has its highest bit at 2 and gives "101". The
     text takes at most 33 bytes. */
  const t_uint32 u = (t_uint32)v;
  int top = 31;
  while (top > 0 && !(u & (1u << top))) --top;
  int i = 0;
  for (int bit = top; bit >= 0; --bit) text[i++] = (u & (1u << bit)) ? '1' : '0';
  text[i] = 0;
}

void jnumber_tostring(t_jnumber *x, char *text) {
  const t_atom_long v = x->value.a_w.w_long;
  switch (x->format) {
    case JNUMBER_HEX:
      snprintf(text, JNUMBER_TEXTSIZE, "%X", (unsigned)(t_uint32)v);
      break;
    case JNUMBER_ROLANDOCTAL:
      /* Two numbers counted from 1, the upper part and the low three bits: 10 gives "23". The
         first can exceed 8, as 64 gives "91". */
      snprintf(text, JNUMBER_TEXTSIZE, "%d%d", (int)(short)((v >> 3) + 1), (int)((v & 7) + 1));
      break;
    case JNUMBER_BINARY:
      binary(v, text);
      break;
    case JNUMBER_MIDI:
    case JNUMBER_MIDIC4:
      jnumber_notename(v, x->format == JNUMBER_MIDIC4, text);
      break;
    default:
      snprintf(text, JNUMBER_TEXTSIZE, "%ld", (long)v);
      break;
  }
}

void jflonum_floattostring(double f, char *text, t_atom_long places) {
  if (places == -1)
    snprintf(text, JNUMBER_TEXTSIZE, "%f", f);
  else
    snprintf(text, JNUMBER_TEXTSIZE, "%.*f", (int)places, f);
  /* printf leaves out the point when no decimals are asked for. It is added so that the text still
     reads as a float: 3.7 becomes "4.". */
  if (places == 0) {
    const size_t n = strlen(text);
    if (n + 1 < JNUMBER_TEXTSIZE) {
      text[n] = '.';
      text[n + 1] = 0;
    }
  }
}

void jflonum_tostring(t_jnumber *x, char *text) {
  const double v = x->value.a_w.w_float;
  if (x->numdecimalplaces > 0) {
    jflonum_floattostring(v, text, x->numdecimalplaces);
    return;
  }
  jflonum_floattostring(v, text, -1);
  /* Infinity and NaN have no point and stay as they are. Otherwise the point stops the removal of
     zeros, so 3.5 gives "3.5" and 100 gives "100." with its own zeros intact. */
  if (!strchr(text, '.')) return;
  size_t n = strlen(text);
  while (n > 0 && text[n - 1] == '0') text[--n] = 0;
}

/* ---- The text field ------------------------------------------------------------------------------ */

double jnumber_leftmargin(const t_jnumber *x) { return x->triangle ? 6. * x->triscale + 4. + 2. : 4.; }

static void set_margins(t_object *tf, t_jnumber *x) {
  textfield_set_textmargins(tf, jnumber_leftmargin(x), 3., 4., 3.);
}

static void apply_field(t_jnumber *x) {
  t_object *tf = jbox_get_textfield((t_object *)x);
  if (!tf) return;
  /* During a drag the field keeps the highlighted colour from begin_drag. end_drag then sets the
     current text colour. */
  if (!x->dragging) textfield_set_textcolor(tf, &x->textcolor);
  set_margins(tf, x);
}

void jnumber_fieldchanged(t_jnumber *x) {
  if (systhread_ismainthread()) {
    apply_field(x);
    return;
  }
  /* The flag is set before the queue element, so the update that follows finds it. The release
     order makes the colour and margin values written before it visible to the main thread. */
  __atomic_store_n(&x->fieldstale, 1, __ATOMIC_RELEASE);
  qelem_set(x->updateqelem);
}

void jnumber_textfield_setup(t_jnumber *x) {
  t_object *tf = jbox_get_textfield((t_object *)x);
  if (!tf) return;
  textfield_set_noactivate(tf, 1);
  textfield_set_editonclick(tf, 0);
  set_margins(tf, x);
  textfield_set_textcolor(tf, &x->textcolor);
  textfield_set_wordwrap(tf, 0);
  /* A number that is too wide is shortened by the field itself, while a flonum fits its text in
     jflonum_createtextlayout. */
  textfield_set_useellipsis(tf, !jnumber_isfloat(x));
  textfield_set_wantsreturn(tf, 0);
  textfield_set_wantstab(tf, 0);
  textfield_set_autoscroll(tf, 1);
  /* The hidden field still supplies the flonum's font and margins. */
  if (jnumber_isfloat(x)) object_attr_setchar(tf, gensym("visible"), 0);
  object_attr_setchar(tf, gensym("dontsave"), 1);
  object_method(tf, jnumber_sym.settext, "0");
}

void jnumber_valuetext(t_jnumber *x, char *text) {
  if (jnumber_isfloat(x))
    jflonum_tostring(x, text);
  else
    jnumber_tostring(x, text);
}

void jnumber_updatetextfieldqfn(t_jnumber *x) {
  /* The flag is cleared before the field is brought up to date, so a change that arrives meanwhile
     sets it again and is not lost. */
  if (__atomic_exchange_n(&x->fieldstale, 0, __ATOMIC_ACQUIRE)) apply_field(x);
  char text[JNUMBER_TEXTSIZE] = "";
  /* The value is read when the update runs, so the field gets the latest one, not the one that
     requested the update. */
  jnumber_valuetext(x, text);
  t_object *tf = jbox_get_textfield((t_object *)x);
  if (text[0] && tf) object_method(tf, jnumber_sym.settext, text);
  jbox_redraw(&x->j_box);
}

/* ---- The flonum's fitted text -------------------------------------------------------------------- */

t_jtextlayout *jflonum_createtextlayout(t_jnumber *x, t_object *view) {
  t_rect r;
  /* A box without a rectangle in this view, or without any area, has no layout. Callers must
     expect NULL. */
  if (jbox_get_rect_for_view((t_object *)x, view, &r) != 0 || r.width == 0. || r.height == 0.) return NULL;
  t_object *tf = jbox_get_textfield((t_object *)x);
  /* The font belongs to this function and is destroyed on each way out from here. */
  t_jfont *font = tf ? (t_jfont *)object_method(tf, jnumber_sym.createfont) : NULL;
  if (!font) return NULL;
  t_jtextlayout *layout = jtextlayout_withbgcolor((t_jgraphics *)patcherview_get_jgraphics(view),
                                                  x->dragging ? &x->hbgcolor : &x->bgcolor);
  if (!layout) {
    jfont_destroy(font);
    return NULL;
  }
  double l = 0., t = 0., rm = 0., b = 0.;
  textfield_get_textmargins(tf, &l, &t, &rm, &b);
  char text[JNUMBER_TEXTSIZE + 4] = "";
  jflonum_tostring(x, text);
  const double w = r.width - l - rm, h = r.height - t - b;
  /* The first layout holds the whole text and serves to find out how many characters fit. The text
     is then shortened and set again where needed. */
  jtextlayout_set(layout, text, font, l, t, w, h, JGRAPHICS_JUSTIFY_LEFT, JGRAPHICS_TEXTLAYOUT_ONELINE);

  t_atom_long k = jtextlayout_getnumchars(layout) - 1;
  if (k < 0) k = 0;
  const t_atom_long length = (t_atom_long)strlen(text);
  if (k < length - 1 || x->numdecimalplaces != 0) {
    const char *dot = strchr(text, '.');
    if (dot) {
      /* If three characters of "12345.6" fit, k is 2 and the text becomes "12...". The extra room
         in the buffer is for these dots. */
      const t_atom_long p = (t_atom_long)(dot - text);
      if (k < p) {
        /* The integer part does not fit: what fits of it, then an ellipsis. */
        strcpy(text + k, "...");
      } else {
        /* The decimals are formatted again, so the last one is rounded and not cut off: with five
           characters of "3.14159" fitting, k - p is 3 and the text is "3.142". A count set by the
           user is an upper bound. */
        t_atom_long places = k - p;
        if (x->numdecimalplaces && x->numdecimalplaces < places) places = x->numdecimalplaces;
        jflonum_floattostring(x->value.a_w.w_float, text, places);
      }
    } else {
      /* Text without a point, such as infinity, is cut to the characters that fit. */
      text[k + 1] = 0;
    }
    /* The ellipsis is for text that is still too wide. Rounding can add a character, as when 9.96
       with one decimal becomes "10.0". */
    jtextlayout_set(layout, text, font, l, t, w, h, JGRAPHICS_JUSTIFY_LEFT,
                    JGRAPHICS_TEXTLAYOUT_ONELINE | JGRAPHICS_TEXTLAYOUT_ELLIPSIS);
  }
  jfont_destroy(font);
  return layout;
}

/* ---- Drawing ------------------------------------------------------------------------------------- */

void jnumber_paint(t_jnumber *x, t_object *view) {
  t_jgraphics *g = (t_jgraphics *)patcherview_get_jgraphics(view);
  t_rect r;
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &r) != 0) return;
  if (x->triangle) {
    /* The triangle is centred vertically and its tip lies at 4 + 6 * s, which leaves two units
       before the text margin of jnumber_leftmargin. */
    const double s = x->triscale, t = 12. * s, y0 = (r.height - t) / 2.;
    jgraphics_move_to(g, 4., y0);
    jgraphics_line_to(g, 4. + 6. * s, y0 + t / 2.);
    jgraphics_line_to(g, 4., y0 + t);
    jgraphics_close_path(g);
    jgraphics_set_source_jrgba(g, x->focused ? &x->htricolor : &x->tricolor);
    jgraphics_fill(g);
  }
  /* A number's text is drawn by its text field, so only the triangle is painted here. */
  if (!jnumber_isfloat(x)) return;
  /* A flonum typed into in this view shows the text being typed, not its own. */
  t_object *tf = jbox_get_textfield((t_object *)x);
  if (tf && object_attr_getobj(tf, jnumber_sym.editview) == view) return;
  t_jtextlayout *layout = jflonum_createtextlayout(x, view);
  if (!layout) return;
  jtextlayout_settextcolor(layout, x->dragging ? &x->htextcolor : &x->textcolor);
  jtextlayout_draw(layout, g);
  jtextlayout_destroy(layout);
}

void jnumber_getdrawparams(t_jnumber *x, t_object *view, t_jboxdrawparams *params) {
  params->d_borderthickness = x->bordercolor.alpha != 0. ? 2.f : 0.f; /* a NaN alpha too */
  params->d_bordercolor = x->bordercolor;
  params->d_cornersize = 6.f;
  /* The same choice of colour as for the layout's background in jflonum_createtextlayout, and the
     two must agree. */
  params->d_boxfillcolor = x->dragging ? x->hbgcolor : x->bgcolor;
}

t_yol_err jnumber_oksize(t_jnumber *x, t_rect *rect) {
  t_jfont *font = uibox_createfont((t_object *)x);
  double mw = 0., mh = 0.;
  if (font) {
    jfont_text_measure(font, "M", &mw, &mh);
    jfont_destroy(font);
  }
  /* The height is set from the font whatever was asked for: one line and the margins of 3 above
     and below. The small subtraction keeps a measured 14.00001 from becoming 15. */
  rect->height = ceil(mh - 0.0001) + 6.;
  /* At least one "M" must fit between the left margin and the right one of 4. Only a narrower box
     is changed. */
  const double least = jnumber_leftmargin(x) + mw + 4.;
  if (rect->width < least) rect->width = least;
  return 0;
}
