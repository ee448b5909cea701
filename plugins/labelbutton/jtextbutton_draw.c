/* How a text button draws itself (the button, its colours for each look, the label fitted into it,
   the dot of mode 2), sizes itself to its labels when the font link is on, and follows the mouse.
   Everything here runs on the main thread, called by the box layer. The font is made and the label
   measured on every paint: fitting a label costs one measurement per character it loses. */
#include <string.h>

#include "jtextbutton.h"
#include "uibox.h"
#include "yol/ext_charset.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_register.h"
#include "yol/jpatcher_api.h"

static const char s_ellipsis[] = "...";

/* ---- The shown label --------------------------------------------------------------------------- */

/* Copies the bytes of the first n characters of the text to the end of the buffer's used part, as
   far as they fit in room bytes (cut at a character boundary), and ends the text after them. The
   bytes copied. */
static size_t copyutf8range(const char *source, char *destination, t_atom_long n, size_t room) {
  t_atom_long bytes = 0;
  if (n > 0) charset_utf8_offset((char *)source, n, &bytes);
  size_t length = bytes > 0 ? (size_t)bytes : 0;
  if (length > room) {
    length = room;
    while (length > 0 && ((unsigned char)source[length] & 0xC0) == 0x80) --length;
  }
  memcpy(destination, source, length);
  destination[length] = '\0';
  return length;
}

/* The bytes of the last m characters of a text of c characters, at most limit of them: the start
   moves forward to the character boundary that keeps the tail within the limit. */
static const char *last_chars(const char *text, t_atom_long c, t_atom_long m, size_t limit) {
  const char *tail = charset_utf8_offset((char *)text, c - m, NULL);
  size_t bytes = strlen(tail);
  while (bytes > limit) {
    do {
      ++tail;
      --bytes;
    } while (bytes > 0 && ((unsigned char)*tail & 0xC0) == 0x80);
  }
  return tail;
}

const char *jtextbutton_get_real_text(t_jtextbutton *x, t_atom_long i) {
  t_symbol *label = i ? x->texton : x->text;
  if (!label) return NULL;
  const char *text = label->s_name;
  char *out = x->textbuffer;
  const size_t room = JTEXTBUTTON_TEXTBUFFER - 1;
  const size_t dots = sizeof s_ellipsis - 1;
  const t_atom_long c = charset_utf8_count(text, NULL);
  const t_atom_long n = x->textlength[i];
  if (n <= 3 || n == c || (x->truncate != 1 && x->truncate != 2)) {
    copyutf8range(text, out, n, room);
  } else if (x->truncate == 1) {
    const size_t used = copyutf8range(text, out, n - 1, room - dots);
    memcpy(out + used, s_ellipsis, sizeof s_ellipsis);
  } else {
    /* Both ends as far as the buffer holds them; when it does not, the tail takes no more than
       its half and keeps the label's last character, and the head takes the rest. */
    const t_atom_long m = n / 2;
    t_atom_long headbytes = 0;
    if (m > 1) charset_utf8_offset((char *)text, m - 1, &headbytes);
    const size_t text_room = room - dots;
    const size_t head_wanted = headbytes > 0 ? (size_t)headbytes : 0;
    const size_t half = text_room / 2;
    const char *tail = last_chars(text, c, m, head_wanted < half ? text_room - head_wanted : text_room - half);
    const size_t tailbytes = strlen(tail);
    size_t used = copyutf8range(text, out, m - 1, text_room - tailbytes);
    memcpy(out + used, s_ellipsis, sizeof s_ellipsis);
    used += dots;
    memcpy(out + used, tail, tailbytes + 1);
  }
  return out;
}

void jtextbutton_reset_text_length(t_jtextbutton *x) {
  x->textlength[0] = x->text ? charset_utf8_count(x->text->s_name, NULL) : 0;
  x->textlength[1] = x->texton ? charset_utf8_count(x->texton->s_name, NULL) : 0;
}

/* The button looks on in Toggle mode while the state is 1. */
static t_atom_long looks_on(const t_jtextbutton *x) { return x->mode == JTEXTBUTTON_TOGGLE && x->state == 1; }

/* Text outside Toggle mode; in Toggle mode the state's label, or while pressed the other one's. */
static t_atom_long shown_index(const t_jtextbutton *x) {
  if (x->mode != JTEXTBUTTON_TOGGLE) return 0;
  const t_atom_long on = x->state == 1;
  return x->pressed ? !on : on;
}

static void jtextbutton_calcbuttonrects(t_jtextbutton *x, t_jfont *font, const t_rect *rect) {
  const double b = (double)x->border;
  x->buttonrect.x = b / 2.;
  x->buttonrect.y = b / 2.;
  x->buttonrect.width = rect->width - b;
  x->buttonrect.height = rect->height - b;
  if (x->truncate == 0) return;
  const t_atom_long i = shown_index(x);
  for (;;) {
    const char *text = jtextbutton_get_real_text(x, i);
    if (!text) return;
    double width = 0., height = 0.;
    jfont_text_measure(font, text, &width, &height);
    if (width < x->buttonrect.width - x->spacing_x || width != width) return;
    if (x->textlength[i] - 1 <= 1) return;
    --x->textlength[i];
  }
}

void jtextbutton_calcfontlink(t_jtextbutton *x, t_jfont *font) {
  if (!x->fontlink) return;
  double width = 0., height = 0.;
  const char *text = jtextbutton_get_real_text(x, 0);
  if (text) jfont_text_measure(font, text, &width, &height);
  if (x->mode == JTEXTBUTTON_TOGGLE && (text = jtextbutton_get_real_text(x, 1)) != NULL) {
    double w1 = 0., h1 = 0.;
    jfont_text_measure(font, text, &w1, &h1);
    if (w1 > width) {
      width = w1;
      height = h1;
    }
  }
  const t_size size = {width + 2. * x->spacing_x + 8., height + 2. * x->spacing_y};
  jbox_set_size((t_object *)x, &size);
  if (size.width != x->lastsize[0] || size.height != x->lastsize[1]) {
    x->lastsize[0] = size.width;
    x->lastsize[1] = size.height;
  }
}

/* ---- Painting ------------------------------------------------------------------------------------ */

static const t_jrgba *jtextbutton_get_buttoncolor(const t_jtextbutton *x) {
  if (looks_on(x)) return x->pressed ? &x->bgcolor : x->hover ? &x->bgoveroncolor : &x->bgoncolor;
  return x->pressed ? &x->bgoncolor : x->hover ? &x->bgovercolor : &x->bgcolor;
}

static t_jrgba jtextbutton_set_textcolor(const t_jtextbutton *x) {
  if (looks_on(x)) return x->pressed ? x->textcolor : x->hover ? x->textoveroncolor : x->textoncolor;
  return x->pressed ? x->textoncolor : x->hover ? x->textovercolor : x->textcolor;
}

static void set_source(t_jgraphics *g, const t_jrgba *c) {
  jgraphics_set_source_rgba(g, c->red, c->green, c->blue, c->alpha);
}

static t_atom_long justification(t_atom_long align) {
  switch (align) {
    case 0:
      return JGRAPHICS_JUSTIFY_LEFT | JGRAPHICS_JUSTIFY_VCENTRED;
    case 1:
      return JGRAPHICS_JUSTIFY_HCENTRED | JGRAPHICS_JUSTIFY_VCENTRED;
    case 2:
      return JGRAPHICS_JUSTIFY_RIGHT | JGRAPHICS_JUSTIFY_VCENTRED;
    default:
      return JGRAPHICS_JUSTIFY_VCENTRED;
  }
}

void jtextbutton_paint(t_jtextbutton *x, t_object *view) {
  t_jgraphics *g = (t_jgraphics *)patcherview_get_jgraphics(view);
  t_rect r;
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &r) != 0) return;
  t_jfont *font = uibox_createfont((t_object *)x);
  jtextbutton_reset_text_length(x);
  jfont_set_underline(font, (char)(x->underline != 0));
  jtextbutton_calcbuttonrects(x, font, &r);

  t_jrgba bg = *jtextbutton_get_buttoncolor(x);
  set_source(g, &bg);
  jgraphics_rectangle_rounded(g, x->buttonrect.x, x->buttonrect.y, x->buttonrect.width, x->buttonrect.height,
                              x->rounded, x->rounded);
  jgraphics_fill(g);

  if (x->mode == JTEXTBUTTON_DOT) {
    set_source(g, &x->textcolor);
    jgraphics_oval(g, (x->border + x->buttonrect.width) / 2. - 2.,
                   (x->border + x->buttonrect.height) / 2. - 2., 4., 4.);
    jgraphics_fill(g);
  } else if (font) {
    t_jtextlayout *layout = jtextlayout_withbgcolor(g, &bg);
    t_jrgba color = jtextbutton_set_textcolor(x);
    jtextlayout_settextcolor(layout, &color);
    const char *text = jtextbutton_get_real_text(x, shown_index(x));
    if (text)
      jtextlayout_set(layout, text, font, 4., 4., r.width - 8., r.height - 8., justification(x->align),
                      x->truncate ? JGRAPHICS_TEXTLAYOUT_ONELINE : 0);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
  }
  jfont_destroy(font);
}

void jtextbutton_getdrawparams(t_jtextbutton *x, t_object *view, t_jboxdrawparams *params) {
  static const t_jrgba black = {0., 0., 0., 1.};
  params->d_cornersize = (float)x->rounded;
  params->d_borderthickness = (float)x->border;
  params->d_bordercolor = x->state ? x->borderoncolor : x->bordercolor;
  params->d_boxfillcolor = black;
}

/* ---- Mouse ------------------------------------------------------------------------------------------ */

/* On the button rectangle (edges included) and within the box's height. */
static t_atom_long inside(t_jtextbutton *x, t_object *view, t_pt pt) {
  t_rect r = {0., 0., 0., 0.};
  jbox_get_rect_for_view((t_object *)x, view, &r);
  const t_rect *b = &x->buttonrect;
  return pt.x >= b->x && pt.x <= b->x + b->width && pt.y >= b->y && pt.y <= b->y + b->height && pt.y >= 0. &&
         pt.y <= r.height;
}

void jtextbutton_mousedown(t_jtextbutton *x, t_object *view, t_pt pt, t_atom_long modifiers) {
  object_notify(x, _sym_mousedown, &pt);
  if (x->outputmode == 0) {
    jtextbutton_int(x, 1 - x->state);
    x->pressed = 0;
    x->downinside = 0;  // no press of its own to follow: dragging over the button shows nothing
  } else {
    x->hover = 0;
    x->pressed = x->downinside = inside(x, view, pt);
  }
  jtextbutton_redraw(x);
}

void jtextbutton_mousedrag(t_jtextbutton *x, t_object *view, t_pt pt, t_atom_long modifiers) {
  object_notify(x, _sym_mousedrag, &pt);
  const t_atom_long in = inside(x, view, pt);
  if (x->pressed && !in) {
    x->pressed = 0;
    jtextbutton_redraw(x);
  } else if (!x->pressed && in == x->downinside) {
    x->pressed = in;
    jtextbutton_redraw(x);
  }
}

void jtextbutton_mouseup(t_jtextbutton *x, t_object *view, t_pt pt, t_atom_long modifiers) {
  if (x->outputmode != 1) return;
  object_notify(x, _sym_mouseup, &pt);
  const t_atom_long in = inside(x, view, pt);
  if (x->pressed == 1 && in) jtextbutton_int(x, 1 - x->state);
  x->pressed = 0;  // also after a release off the button that no drag reported
  x->hover = in;
  jtextbutton_redraw(x);
}

void jtextbutton_mousemove(t_jtextbutton *x, t_object *view, t_pt pt, t_atom_long modifiers) {
  const t_atom_long in = inside(x, view, pt);
  if (in == x->hover) return;
  x->hover = in;
  jtextbutton_redraw(x);
}

void jtextbutton_mouseenter(t_jtextbutton *x, t_object *view, t_pt pt, t_atom_long modifiers) {
  outlet_int(x->outlet_right, 1);
}

void jtextbutton_mouseleave(t_jtextbutton *x, t_object *view, t_pt pt, t_atom_long modifiers) {
  if (x->hover || x->pressed) {
    x->hover = x->pressed = 0;
    jtextbutton_redraw(x);
  }
  outlet_int(x->outlet_right, 0);
}

void jtextbutton_mousedoubleclick(t_jtextbutton *x, t_object *view, t_pt pt, t_atom_long modifiers) {
  object_notify(x, _sym_mousedoubleclick, &pt);
}
