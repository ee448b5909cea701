/* How a user changes a number box in a locked patcher: dragging it up and down, typing a value into
   its text field through the view's text editing, the arrow keys, Tab, and the keyboard focus. The
   box layer sends these messages on the main thread. */
#include <ctype.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <wctype.h>

#include "jnumber.h"
#include "uibox.h"
#include "yol/ext_atom.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_qelem.h"
#include "yol/jpatcher_api.h"

/* Modifier bits as the box layer passes them. */
enum { JNUMBER_MOD_SHIFT = 2 };

static t_object *as_object(t_jnumber *x) { return (t_object *)x; }

/* The jps_key symbols carry their key code as a number in s_thing, so the pointer is converted and
   not followed. */
static t_atom_long keycode(t_symbol *s) { return (t_atom_long)(t_ptr_int)s->s_thing; }

/* Takes a wider integer than it returns, so that a caller may first step past the 32-bit range:
   2147483647 + 1 comes back as 2147483647. */
static t_atom_long clamp32(long long n) {
  if (n > 2147483647LL) return 2147483647L;
  if (n < -2147483647LL - 1) return -2147483647L - 1;
  return (t_atom_long)n;
}

static void set_textfieldcolor(t_jnumber *x, const t_jrgba *c) {
  t_object *tf = jbox_get_textfield(as_object(x));
  if (tf) textfield_set_textcolor(tf, c);
}

/* The first drag step of a drag: the highlighted colours. */
static void begin_drag(t_jnumber *x) {
  /* Later steps of the same drag stop here, so the colours change once. The flag stays set until
     end_drag and also keeps jnumber_key and apply_field from interfering. */
  if (x->dragging) return;
  set_textfieldcolor(x, &x->htextcolor);
  x->dragging = 1;
  jbox_redraw(&x->j_box);
}

/* Runs at each mouse up, also after a click without a drag step, where it only sets the normal
   colour again. The redraw is left to the caller. */
static void end_drag(t_jnumber *x) {
  set_textfieldcolor(x, &x->textcolor);
  x->dragging = 0;
}

/* ---- Number drag --------------------------------------------------------------------------------- */

/* A press on a box that cannot change: no drag, and nothing for the mouse up to send or restore. */
static void refuse_drag(t_jnumber *x) {
  jbox_set_mousedragdelta(as_object(x), 0);
  x->clickvalue = x->value;
  x->savedplaces = x->numdecimalplaces;
}

void jnumber_mousedown(t_jnumber *x, t_object *view, t_pt pt, t_atom_long modifiers) {
  if (x->cantchange) {
    refuse_drag(x);
    return;
  }
  /* Goes out before the drag is set up, so a click sends the value as it stood. */
  if (x->outputonclick) jnumber_output(x);
  jbox_set_mousedragdelta(as_object(x), 1);
  x->dragaccum = 0.;
  x->dragstep = 1.;
  /* jnumber_mouseup compares with this to tell whether the drag as a whole changed anything. */
  x->clickvalue = x->value;
}

void jnumber_mousedragdelta(t_jnumber *x, t_object *view, t_pt delta, t_atom_long modifiers) {
  begin_drag(x);
  /* Counted in tenths of a step, so that whole pixels add up exactly: with shift a pixel is one. */
  x->dragaccum += (modifiers & JNUMBER_MOD_SHIFT) ? delta.y : 10. * delta.y;
  /* A negative delta.y raises the value. With shift, 25 pixels make 25 tenths: two steps are taken
     and 5 tenths wait for the next delta. Truncation goes towards zero, so the rest keeps its sign
     in both directions. */
  const double steps = trunc(x->dragaccum / 10.);
  if (steps == 0. || !isfinite(steps)) return;
  const t_atom_long old = x->value.a_w.w_long;
  /* The subtraction is done in double, so it cannot overflow an integer before the conversion. */
  jnumber_assign(x, uibox_float_to_long((double)old - steps), 0);
  /* The steps are used up even when a limit stopped the value. Dragging far past the maximum
     stores nothing, and turning back takes effect at once. */
  x->dragaccum -= 10. * steps;
  if (x->value.a_w.w_long == old) return;
  if (!x->mouseup) jnumber_output(x);
  jbox_redraw(&x->j_box);
}

void jnumber_mouseup(t_jnumber *x, t_object *view, t_pt pt, t_atom_long modifiers) {
  end_drag(x);
  /* With "mouseup" set the drag steps sent nothing. The final value goes out once here, unless the
     drag came back to where it began. */
  if (x->mouseup && x->value.a_w.w_long != x->clickvalue.a_w.w_long) jnumber_output(x);
  jbox_redraw(&x->j_box);
}

void jnumber_mousewheel(t_jnumber *x) {}

/* ---- Flonum drag --------------------------------------------------------------------------------- */

/* The spacing of 32-bit floats at the binary exponent of f. */
static double float_spacing(t_atom_float f) {
  /* Keeping only the exponent bits gives the power of two at or below the magnitude of f, and
     setting the lowest bit gives the next float above it. For 1000 these are 512 and 512 +
     1/16384. f must be finite, since infinity would give NaN. */
  t_uint32 bits;
  memcpy(&bits, &f, sizeof bits);
  const t_uint32 exponent = bits & 0x7f800000u, next = exponent | 1u;
  t_atom_float a, b;
  memcpy(&a, &exponent, sizeof a);
  memcpy(&b, &next, sizeof b);
  return (double)b - (double)a;
}

/* The drag step of a click at x on the laid-out text: the decimal clicked on, or 1. */
static double clicked_step(t_jnumber *x, t_object *view, double at) {
  /* Clicks are matched against the same fitted layout that the paint draws, so what counts is the
     character on the screen. The box's numdecimalplaces must already be what the layout is to use. */
  t_jtextlayout *layout = jflonum_createtextlayout(x, view);
  if (!layout) return 1.;
  const t_atom_long n = jtextlayout_getnumchars(layout);
  /* A click to the right of the text finds no character box and so counts as one on the last
     character. */
  t_atom_long dot = -1, clicked = n - 1;
  for (t_atom_long i = 0; i < n; ++i) {
    t_atom_long c = 0;
    if (jtextlayout_getchar(layout, i, &c) == 0 && c == '.') dot = i;
    t_rect box;
    if (jtextlayout_getcharbox(layout, i, &box) == 0 && box.x + box.width >= at) {
      clicked = i;
      break;
    }
  }
  jtextlayout_destroy(layout);
  /* A click in the integer part leaves the loop before the point is reached, so dot is still -1. A
     click on the point itself gives clicked equal to dot. Both drag in whole numbers and show no
     fixed decimals meanwhile. */
  if (dot <= 0 || clicked <= dot) {
    x->numdecimalplaces = 0;
    return 1.;
  }
  /* In "3.14" the point has index 1. A click on the 4, index 3, gives k = 2 and a step of 0.01. */
  const t_atom_long k = clicked - dot;
  double step = 1.;
  for (t_atom_long i = 0; i < k; ++i) step *= 0.1;
  /* Without a fixed number of decimals, the drag shows as many as the clicked position needs. A
     count set by the user stays. */
  if (x->savedplaces == 0) x->numdecimalplaces = k;
  return step;
}

void jflonum_mousedown(t_jnumber *x, t_object *view, t_pt pt, t_atom_long modifiers) {
  if (x->cantchange) {
    refuse_drag(x);
    return;
  }
  /* No drag step leads from infinity or NaN back to a finite value, and float_spacing needs a
     finite one. */
  if (!isfinite(x->value.a_w.w_float)) x->value.a_w.w_float = 0.f;
  if (x->outputonclick) jnumber_output(x);
  jbox_set_mousedragdelta(as_object(x), 1);
  /* Saved before the next line and clicked_step change the count. clicked_step also reads it to
     learn whether the user had set one. */
  x->savedplaces = x->numdecimalplaces;
  /* With 0 the text loses its trailing zeros, and a value such as 3 would have no decimals to
     click on. Six are laid out for the click. */
  if (x->numdecimalplaces == 0) x->numdecimalplaces = 6;
  /* The step may be too fine for the value's size. At 1000000 neighbouring floats lie 0.0625
     apart, so a click on the second decimal ends with a step of 0.1 instead of 0.01. */
  double step = clicked_step(x, view, pt.x);
  /* A step never vanishes in single precision. */
  const double spacing = float_spacing(x->value.a_w.w_float);
  while (step < spacing) step *= 10.;
  x->dragstep = step;
  x->clickvalue = x->value;
}

void jflonum_mousedragdelta(t_jnumber *x, t_object *view, t_pt delta, t_atom_long modifiers) {
  double s = x->dragstep;
  begin_drag(x);
  /* Shift makes a flonum drag ten times coarser, whereas it makes a number drag ten times finer. */
  if (modifiers & JNUMBER_MOD_SHIFT) s *= 10.;
  const double v = x->value.a_w.w_float;
  /* The value is counted in steps and rounded, so a drag lands on multiples of the step: 3.14159
     with step 0.01 and delta.y -1 becomes round(315.159) * 0.01, or 3.15. From zero there is no
     rounding, so part of a pixel also moves the value. */
  const double f = v != 0. ? round(v * (1. / s) - delta.y) * s : -s * delta.y;
  jflonum_assign(x, f, 0);
  if (!x->mouseup) jnumber_output(x);
  jbox_redraw(&x->j_box);
}

void jflonum_mouseup(t_jnumber *x, t_object *view, t_pt pt, t_atom_long modifiers) {
  end_drag(x);
  if (x->mouseup && !(x->value.a_w.w_float == x->clickvalue.a_w.w_float)) jnumber_output(x);
  /* Ends the temporary count of decimals that the mouse down and clicked_step set for the drag. */
  x->numdecimalplaces = x->savedplaces;
  jbox_redraw(&x->j_box);
}

/* ---- Keys ---------------------------------------------------------------------------------------- */

static void end_entry(t_object *view) {
  if (view) object_method_typed(view, jnumber_sym.endeditbox, 0, NULL, NULL);
}

/* Whether the character belongs to the format's digits. */
static int format_takes(t_jnumber *x, t_atom_long c) {
  /* A flonum takes decimal digits whatever "format" holds. Its minus and point are let through by
     jnumber_keyfilter. */
  const t_atom_long format = jnumber_isfloat(x) ? JNUMBER_DECIMAL : x->format;
  switch (format) {
    case JNUMBER_DECIMAL:
      return c >= '0' && c <= '9';
    case JNUMBER_HEX:
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    case JNUMBER_ROLANDOCTAL:
      return c >= '1' && c <= '8';
    case JNUMBER_BINARY:
      return c == '0' || c == '1';
    case JNUMBER_MIDI:
    case JNUMBER_MIDIC4:
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'g') || (c >= 'A' && c <= 'G') || c == '#';
    default:
      return 0;
  }
}

/* Returns 1 for a key the text may take, and 0 for one refused or dealt with here. A null pointer
   counts as 0, and the key and character are only read. */
t_atom_long jnumber_keyfilter(t_jnumber *x, t_object *view, t_atom_long *keyp, t_atom_long *modifiersp,
                              t_atom_long *characterp) {
  const t_atom_long key = keyp ? *keyp : 0, c = characterp ? *characterp : 0;
  if (key == keycode(jps_key_tab)) {
    end_entry(view);
    outlet_bang(x->tabout);
    return 0;
  }
  /* The position of the minus is not checked. The MIDI formats need it inside the text, before the
     octave, as in "C-2". */
  if (c == '-') return jnumber_isfloat(x) || x->format != JNUMBER_ROLANDOCTAL;
  if (key == keycode(jps_key_leftarrow) || key == keycode(jps_key_rightarrow) ||
      key == keycode(jps_key_delete) || key == keycode(jps_key_backspace) || key == keycode(jps_key_home) ||
      key == keycode(jps_key_end) || key == keycode(jps_key_enter) || key == keycode(jps_key_return))
    return 1;
  if (c == '.' && jnumber_isfloat(x)) return 1;
  /* Escape drops the entry: the field gets the text of the stored value back before the editing
     ends, so the typed text is no longer in it by then. */
  if (key == keycode(jps_key_esc)) {
    char text[JNUMBER_TEXTSIZE] = "";
    jnumber_valuetext(x, text);
    t_object *tf = jbox_get_textfield(as_object(x));
    if (tf) object_method(tf, jnumber_sym.settext, text);
    end_entry(view);
    jbox_redraw(&x->j_box);
    return 0;
  }
  return format_takes(x, c);
}

/* A character that may open typed entry. */
static int opens_entry(t_atom_long c) {
  if (c == '-' || c == '.') return 1;
  /* isalnum is defined only for values of an unsigned char, hence the range test. Letters the
     format has no use for pass here and are refused by jnumber_keyfilter. */
  if (c > 0 && c < 128) return isalnum((int)c) != 0;
  return c >= 128 && iswalnum((wint_t)c);
}

/* The character as UTF-8. */
static void utf8(t_atom_long c, char *out) {
  /* Writes up to five bytes with the closing zero, which the caller's buffer must hold. Character
     0xE9 becomes the two bytes C3 A9. */
  const t_uint32 u = (t_uint32)c;
  if (u < 0x80) {
    out[0] = (char)u;
    out[1] = 0;
  } else if (u < 0x800) {
    out[0] = (char)(0xc0 | (u >> 6));
    out[1] = (char)(0x80 | (u & 0x3f));
    out[2] = 0;
  } else if (u < 0x10000) {
    out[0] = (char)(0xe0 | (u >> 12));
    out[1] = (char)(0x80 | ((u >> 6) & 0x3f));
    out[2] = (char)(0x80 | (u & 0x3f));
    out[3] = 0;
  } else {
    out[0] = (char)(0xf0 | ((u >> 18) & 0x07));
    out[1] = (char)(0x80 | ((u >> 12) & 0x3f));
    out[2] = (char)(0x80 | ((u >> 6) & 0x3f));
    out[3] = (char)(0x80 | (u & 0x3f));
    out[4] = 0;
  }
}

t_atom_long jnumber_key(t_jnumber *x, t_object *view, t_atom_long key, t_atom_long modifiers,
                        t_atom_long character) {
  if (x->cantchange || x->dragging) return 0;
  /* The filter acts by itself on Tab and Escape, so opens_entry comes first and the filter is
     asked only about characters that could start a text. */
  if (opens_entry(character) && jnumber_keyfilter(x, view, &key, &modifiers, &character)) {
    char text[8];
    utf8(character, text);
    t_atom av[2];
    av[0].a_type = A_OBJ; /* the box, set in place: the list of names holds no atom_setobj */
    av[0].a_w.w_obj = as_object(x);
    atom_setsym(av + 1, gensym(text));
    if (view) object_method_typed(view, jnumber_sym.insertboxtext, 2, av, NULL);
    jbox_redraw(&x->j_box);
    return 1;
  }
  if (!jnumber_isfloat(x) && (key == keycode(jps_key_uparrow) || key == keycode(jps_key_downarrow))) {
    /* The wide type lets the step go past the 32-bit range before clamp32 brings it back, so the
       up arrow at the largest value does not wrap. */
    const long long step = key == keycode(jps_key_uparrow) ? 1 : -1;
    jnumber_int(x, clamp32((long long)x->value.a_w.w_long + step));
    return 1;
  }
  if (key == keycode(jps_key_tab)) {
    outlet_bang(x->tabout);
    return 1;
  }
  return 0;
}

/* ---- Committing typed text ----------------------------------------------------------------------- */

/* The note of a MIDI format's text: letter, sharp, octave. */
static t_atom_long midi_note(const char *text, t_atom_long c4) {
  /* Semitones above C, in the order of the letters from a. */
  static const int notes[7] = {9, 11, 0, 2, 4, 5, 7}; /* a ... g */
  const int letter = tolower((unsigned char)text[0]);
  t_atom_long note = letter >= 'a' && letter <= 'g' ? notes[letter - 'a'] : 0;
  size_t i = text[0] ? 1 : 0;
  if (text[i] == '#') {
    ++note;
    ++i;
  }
  int negative = 0;
  if (text[i] == '-') {
    negative = 1;
    ++i;
  }
  /* One digit is read. At the end of the text this gives -48, or 48 after a minus, which the range
     test below turns into octave 0. */
  t_atom_long octave = (t_atom_long)text[i] - '0';
  if (negative) octave = -octave;
  /* The inverse of jnumber_notename: "C3" is 0 + 12 * 5 = 60 in the MIDI format, and "C4" is 60 in
     the MIDI (C4) format. */
  const t_atom_long shift = c4 ? 1 : 2;
  if (octave + shift >= 0 && octave + shift <= 10) return note + 12 * (octave + shift);
  return note + 12 * shift;
}

void jnumber_assignstring(t_jnumber *x, const char *text) {
  if (!text) text = "";
  if (jnumber_isfloat(x)) {
    char *end = NULL;
    const double f = strtod(text, &end);
    /* Text that does not begin with a number gives 0. */
    jflonum_assign(x, end == text ? 0. : f, 0);
    return;
  }
  const int negative = text[0] == '-';
  const char *rest = text + negative;
  long long n = 0;
  t_uint32 bits = 0;
  int wraps = 1; /* the digit formats wrap at 32 bits as they shift in */
  switch (x->format) {
    case JNUMBER_DECIMAL:
      n = strtoll(rest, NULL, 10);
      wraps = 0;
      break;
    case JNUMBER_HEX:
      /* The low 32 bits are kept, so "FFFFFFFF" becomes -1, the value that is shown that way. */
      bits = (t_uint32)strtoull(rest, NULL, 16);
      break;
    case JNUMBER_BINARY:
      /* Starts at the minus, if there is one, and skips it like any other character that is not a
         digit. The sign is applied after the switch. */
      for (const char *c = text; *c; ++c)
        if (*c == '0' || *c == '1') bits = 2u * bits + (t_uint32)(*c - '0');
      break;
    case JNUMBER_ROLANDOCTAL:
      /* The digits 1 to 8 stand for 0 to 7: "23" is 8 * 1 + 2 = 10. */
      for (const char *c = text; *c; ++c)
        if (*c >= '1' && *c <= '8') bits = 8u * bits + (t_uint32)(*c - '1');
      break;
    case JNUMBER_MIDI:
    case JNUMBER_MIDIC4:
      n = midi_note(text, x->format == JNUMBER_MIDIC4);
      wraps = 0;
      break;
    default:
      wraps = 0;
      break;
  }
  t_atom_long v;
  if (wraps) {
    if (negative) bits = 0u - bits;
    v = (t_atom_long)(t_int32)bits;
  } else {
    /* Clamped before the negation too, so that negating a number at the end of the wide range
       cannot overflow. */
    v = negative ? clamp32(-(long long)clamp32(n)) : clamp32(n);
  }
  jnumber_assign(x, v, 0);
}

/* Takes the text from the field and sends the value even if it did not change. The output comes
   after the assignment, so the clipped value goes out. A box without a text field is treated as if
   the text were empty. */
void jnumber_enter(t_jnumber *x) {
  t_object *tf = jbox_get_textfield(as_object(x));
  const char *text = tf ? (const char *)object_method(tf, jnumber_sym.getptr) : NULL;
  jnumber_assignstring(x, text);
  jbox_redraw(&x->j_box);
  jnumber_output(x);
}

/* ---- Focus --------------------------------------------------------------------------------------- */

void jnumber_select(t_jnumber *x) { qelem_set(x->selectqelem); }

/* Only asks for the focus. The focused flag is set in jnumber_focusgained. */
void jnumber_selectqfn(t_jnumber *x) { jbox_grabfocus(&x->j_box); }

void jnumber_focusgained(t_jnumber *x, t_object *view) {
  /* A box that cannot change ignores keys in jnumber_key, so it does not show its triangle as
     focused either. */
  if (x->cantchange) return;
  x->focused = 1;
  jbox_redraw(&x->j_box);
}

void jnumber_focuslost(t_jnumber *x, t_object *view) {
  if (x->cantchange) return;
  x->focused = 0;
  jbox_redraw(&x->j_box);
}
