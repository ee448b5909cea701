/* The box classes "number" and "flonum" of the plug-in numbox: registration, attributes, the value
   with its limits and outputs, older patchers' forms, values for storages and presets. The display
   is in jnumber_text.c, the mouse, keys and typed entry in jnumber_edit.c. */
#include <float.h>
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "jnumber.h"
#include "uibox.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_fontinfo.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_qelem.h"
#include "yol/ext_register.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_build.h"
#include "yol/jpreset.h"

/* Two box classes run on one t_jnumber record: "number" holds integers and "flonum" 32-bit floats.
   numbox_main fills the symbol table first, then builds both classes from shared method and
   attribute tables plus a few tables of their own. A value message goes through an assign
   function, which clips it, stores it, notifies and queues a redraw of the text, and then through
   jnumber_output to the outlet. Limits and format reach the same assign functions through
   attribute setters, but without output. Older patchers come in through jnumber_stdargs, which
   writes dictionary entries for jnumber_new to read, or through the "flags" and "color" messages. */
t_jnumber_symbols jnumber_sym;

/* Filled by uibox_register at start-up; jnumber_new allocates from one or the other according to
   the name it is called with. */
static t_class *s_jnumber_class, *s_jflonum_class;

static t_object *as_object(t_jnumber *x) { return (t_object *)x; }

/* A double as the 32-bit float a flonum keeps: beyond the float range it is an infinity. */
static t_atom_float to_float32(double f) {
  /* The range is tested first because converting an out-of-range double to float is undefined in
     C. 1e39 becomes INFINITY; a NaN fails both tests and passes through the cast as NaN. */
  if (f > FLT_MAX) return INFINITY;
  if (f < -FLT_MAX) return -INFINITY;
  return (t_atom_float)f;
}

/* ---- Assigning and output ------------------------------------------------------------------------ */

/* A number's limits are integer atoms, a flonum's float atoms (setlimit): read in place. */
void jnumber_assign(t_jnumber *x, t_atom_long n, t_atom_long force) {
  /* The minimum is applied before the maximum, so the maximum wins when the two cross: with
     minimum 10 and maximum 5, an incoming 7 is raised to 10 and then cut to 5. */
  if (x->minimum.a_type != A_NOTHING && n < x->minimum.a_w.w_long) n = x->minimum.a_w.w_long;
  if (x->maximum.a_type != A_NOTHING && n > x->maximum.a_w.w_long) n = x->maximum.a_w.w_long;
  x->value.a_w.w_long = n;
  /* Sent on each assignment, even when the number is the same as before; only the redraw below
     depends on a change. */
  object_notify(x, _sym_modified, NULL);
  /* shownvalue is the value last queued for display, so repeating a number queues nothing. Callers
     pass force when the text may differ although the number does not, as after a change of format. */
  if (force || n != x->shownvalue.a_w.w_long) {
    x->shownvalue.a_w.w_long = n;
    /* The text field is updated later, from the queue element; several values arriving before it
       runs need only one update. */
    qelem_set(x->updateqelem);
  }
}

/* The flonum counterpart of jnumber_assign, with the same order of limits and the same use of
   force. Clipping is done in double; the result is narrowed to float once, just before it is
   stored. */
void jflonum_assign(t_jnumber *x, double f, t_atom_long force) {
  /* A NaN has no order, so the limits are passed over and it is stored as it is. */
  if (!isnan(f)) {
    if (x->minimum.a_type != A_NOTHING) {
      const double lo = x->minimum.a_w.w_float;
      if (lo > f) f = lo;
    }
    if (x->maximum.a_type != A_NOTHING) {
      const double hi = x->maximum.a_w.w_float;
      if (hi < f) f = hi;
    }
  }
  const t_atom_float stored = to_float32(f);
  x->value.a_w.w_float = stored;
  object_notify(x, _sym_modified, NULL);
  /* Written as a negated equality so that a NaN, which is unequal even to itself, counts as
     changed and queues an update each time. */
  if (force || !(stored == x->shownvalue.a_w.w_float)) {
    x->shownvalue.a_w.w_float = stored;
    qelem_set(x->updateqelem);
  }
}

/* Sends the stored value, after clipping, and not what a message brought in. It changes no state,
   so it can be called at any time to repeat the value. */
void jnumber_output(t_jnumber *x) {
  if (jnumber_isfloat(x))
    outlet_float(x->valueout, x->value.a_w.w_float);
  else
    outlet_int(x->valueout, x->value.a_w.w_long);
}

/* ---- Value messages ------------------------------------------------------------------------------ */

void jnumber_int(t_jnumber *x, t_atom_long n) {
  /* Assigning comes first so that the outlet gets the clipped number: with maximum 127, an
     incoming 200 sends 127. */
  jnumber_assign(x, n, 0);
  jnumber_output(x);
}

static void jnumber_float(t_jnumber *x, double f) { jnumber_int(x, uibox_float_to_long(f)); }

static void jflonum_float(t_jnumber *x, double f) {
  jflonum_assign(x, f, 0);
  jnumber_output(x);
}

static void jflonum_int(t_jnumber *x, t_atom_long n) { jflonum_float(x, (double)n); }

/* No assignment takes place, so a bang repeats the value without a notification or a redraw. */
static void jnumber_bang(t_jnumber *x) { jnumber_output(x); }

/* Stores and shows the number but sends nothing, which lets a patch update the box without setting
   off what is connected to it. */
static void jnumber_set(t_jnumber *x, t_atom_long n) { jnumber_assign(x, n, 0); }

static void jflonum_set(t_jnumber *x, double f) { jflonum_assign(x, f, 0); }

/* Recalling a stored value acts like an incoming number: it is clipped and also sent out. Only the
   first atom is read, and an empty list leaves the value alone. */
static t_yol_err jnumber_setvalueof(t_jnumber *x, t_atom_long ac, t_atom *av) {
  if (ac && av) jnumber_int(x, atom_getlong(av));
  return 0;
}

static t_yol_err jflonum_setvalueof(t_jnumber *x, t_atom_long ac, t_atom *av) {
  if (ac && av) jflonum_float(x, atom_getfloat(av));
  return 0;
}

static t_yol_err jnumber_getvalueof(t_jnumber *x, t_atom_long *ac, t_atom **av) {
  t_atom *a = uibox_valueatom(ac, av);
  /* The whole atom is copied with its type, which is why one getter serves both classes. It relies
     on jnumber_startvalues having set that type. */
  if (a) *a = x->value;
  return 0;
}

static void jnumber_preset(t_jnumber *x) { preset_int(x, x->value.a_w.w_long); }

/* Writes the record into the binbuf that the "_preset" symbol points to while a preset is
   collecting: the object, its class name, the symbol "float" and the value. Recalling it thus
   sends a "float" message, which also outputs. */
static void jflonum_preset(t_jnumber *x) {
  t_object *b = jnumber_sym.preset->s_thing;
  /* The symbol may have nothing bound to it, or something other than a binbuf; in both cases
     nothing is recorded. */
  if (b && object_classname(b) == jnumber_sym.binbuf)
    binbuf_vinsert((t_binbuf *)b, "ossf", x, object_classname(x), jnumber_sym.floatsym,
                   (double)x->value.a_w.w_float);
}

/* ---- Limits -------------------------------------------------------------------------------------- */

static int outside(t_jnumber *x) {
  /* Each class is compared in its own type, since the value's atom holds either a long or a float.
     A NaN is not outside of any limit, as both comparisons are false. */
  if (jnumber_isfloat(x)) {
    const double v = x->value.a_w.w_float;
    return (x->minimum.a_type != A_NOTHING && v < atom_getfloat(&x->minimum)) ||
           (x->maximum.a_type != A_NOTHING && v > atom_getfloat(&x->maximum));
  }
  const t_atom_long v = x->value.a_w.w_long;
  return (x->minimum.a_type != A_NOTHING && v < atom_getlong(&x->minimum)) ||
         (x->maximum.a_type != A_NOTHING && v > atom_getlong(&x->maximum));
}

/* A limit from attribute atoms: none, the symbol "<none>" or the empty symbol clear it, another
   symbol leaves it, a number sets it as the value's type. Then the value is clipped to it. */
static t_yol_err setlimit(t_jnumber *x, t_atom *limit, t_atom_long ac, t_atom *av) {
  if (ac < 1 || !av) {
    limit->a_type = A_NOTHING;
  } else if (av->a_type == A_SYM) {
    /* An unknown symbol returns before the clipping step, so both the limit and the value stay as
       they were. */
    if (av->a_w.w_sym != jnumber_sym.none && av->a_w.w_sym != jnumber_sym.empty) return 0;
    limit->a_type = A_NOTHING;
  } else if (av->a_type == A_LONG || av->a_type == A_FLOAT) {
    /* The limit is stored in the value's own type because the assign functions read a_w directly
       without looking at a_type beyond A_NOTHING. A limit atom of the other type would be misread
       there. */
    if (jnumber_isfloat(x))
      atom_setfloat(limit, to_float32(atom_getfloat(av)));
    else
      atom_setlong(limit, atom_getlong(av));
  } else {
    return 0;
  }
  /* A value still within the limits is left alone, without a notification. With value 100, setting
     maximum to 50 assigns 50 and redraws it, but nothing goes to the outlet. */
  if (outside(x)) {
    if (jnumber_isfloat(x))
      jflonum_assign(x, x->value.a_w.w_float, 1);
    else
      jnumber_assign(x, x->value.a_w.w_long, 1);
  }
  return 0;
}

static t_yol_err getlimit(t_atom *limit, t_atom_long *ac, t_atom **av) {
  t_atom *a = uibox_valueatom(ac, av);
  if (a) *a = limit->a_type != A_NOTHING ? *limit : jnumber_sym.noneatom;
  return 0;
}

static t_yol_err jnumber_attr_setmin(t_jnumber *x, t_object *attr, t_atom_long ac, t_atom *av) {
  return setlimit(x, &x->minimum, ac, av);
}
static t_yol_err jnumber_attr_setmax(t_jnumber *x, t_object *attr, t_atom_long ac, t_atom *av) {
  return setlimit(x, &x->maximum, ac, av);
}
static t_yol_err jnumber_attr_getmin(t_jnumber *x, t_object *attr, t_atom_long *ac, t_atom **av) {
  return getlimit(&x->minimum, ac, av);
}
static t_yol_err jnumber_attr_getmax(t_jnumber *x, t_object *attr, t_atom_long *ac, t_atom **av) {
  return getlimit(&x->maximum, ac, av);
}

/* "min" and "max": the attribute set to no limit or to a number; other atoms are ignored. */
static void setlimit_message(t_jnumber *x, t_symbol *name, t_atom_long ac, t_atom *av) {
  /* A number goes as it is: the setter takes it as the value's type. */
  if (ac >= 1 && av && (av->a_type == A_LONG || av->a_type == A_FLOAT))
    object_attr_setvalueof(as_object(x), name, 1, av);
  else if (ac < 1 || !av || (av->a_type == A_SYM && av->a_w.w_sym == jnumber_sym.none))
    object_attr_setvalueof(as_object(x), name, 1, &jnumber_sym.noneatom);
}

static void jnumber_min(t_jnumber *x, t_symbol *s, t_atom_long ac, t_atom *av) {
  setlimit_message(x, jnumber_sym.minimum, ac, av);
}
static void jnumber_max(t_jnumber *x, t_symbol *s, t_atom_long ac, t_atom *av) {
  setlimit_message(x, jnumber_sym.maximum, ac, av);
}

/* ---- Other attribute setters --------------------------------------------------------------------- */

static t_yol_err jnumber_attr_setformat(t_jnumber *x, t_object *attr, t_atom_long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  const t_atom_long format = atom_getlong(av);
  /* Setting the format already in use stops here, without a notification or a redraw. */
  if (format == x->format) return 0;
  x->format = format;
  /* The number itself is unchanged, so the update has to be forced for the text to appear in the
     new format. */
  jnumber_assign(x, x->value.a_w.w_long, 1);
  return 0;
}

static double clip01(double c) {
  /* The negated test also sends a NaN to 0, which "c <= 0." would let through. */
  if (!(c > 0.)) return 0.;
  return c >= 1. ? 1. : c;
}

static t_yol_err jnumber_attr_settextcolor(t_jnumber *x, t_object *attr, t_atom_long ac, t_atom *av) {
  /* A colour with fewer than four components is ignored as a whole, so the stored one is not left
     half changed; the field is refreshed all the same. */
  if (ac >= 4 && av) {
    x->textcolor.red = clip01(atom_getfloat(av));
    x->textcolor.green = clip01(atom_getfloat(av + 1));
    x->textcolor.blue = clip01(atom_getfloat(av + 2));
    x->textcolor.alpha = clip01(atom_getfloat(av + 3));
  }
  jnumber_fieldchanged(x);
  return 0;
}

static t_yol_err jnumber_attr_settriangle(t_jnumber *x, t_object *attr, t_atom_long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  /* Any non-zero number is stored as 1. */
  x->triangle = atom_getlong(av) != 0;
  jnumber_fieldchanged(x);
  return 0;
}

static t_yol_err jnumber_attr_settriscale(t_jnumber *x, t_object *attr, t_atom_long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->triscale = atom_getfloat(av);
  jnumber_fieldchanged(x);
  return 0;
}

/* ---- Older patchers' forms ----------------------------------------------------------------------- */

/* The display format of an older flag word. */
static t_atom_long flags_format(t_atom_long flags) {
  /* Several format bits may be set at once, and the order of the tests decides: 272 is 256 + 16
     and gives hex, not MIDI. A word with none of these bits gives decimal. */
  if (flags & 16) return JNUMBER_HEX;
  if (flags & 2048) return JNUMBER_BINARY;
  if (flags & 1024) return JNUMBER_ROLANDOCTAL;
  if (flags & 4096) return JNUMBER_MIDIC4;
  if (flags & 256) return JNUMBER_MIDI;
  return JNUMBER_DECIMAL;
}

/* The flag word says only whether a limit applies, not its number. With the bit set, the present
   limit is set again; with it clear, the limit is removed. */
static void keep_or_clear(t_jnumber *x, t_symbol *name, t_atom *limit, t_atom_long keep) {
  /* A copy is passed because the setter writes to the same limit atom that would otherwise be its
     input. */
  t_atom a = keep && limit->a_type != A_NOTHING ? *limit : jnumber_sym.noneatom;
  object_attr_setvalueof(as_object(x), name, 1, &a);
}

/* Changes the opacity alone: the colour is read, its alpha replaced and the result written back.
   If the colour can't be read, nothing is written. */
static void set_alpha(t_jnumber *x, t_symbol *name, double alpha) {
  t_jrgba c;
  if (object_attr_getcolor(as_object(x), name, &c) != 0) return;
  c.alpha = alpha;
  object_attr_setcolor(as_object(x), name, &c);
}

/* Applies an older flag word to a live box through its attributes, so that their setters run. For
   8193, which is 8192 + 1, the minimum is kept, the maximum removed, the triangle hidden and the
   background, highlighted background and border made transparent. The bits mean the same as in
   jnumber_stdargs; a change to one belongs in both. */
static void jnumber_flags(t_jnumber *x, t_atom_long flags) {
  keep_or_clear(x, jnumber_sym.minimum, &x->minimum, flags & 1);
  keep_or_clear(x, jnumber_sym.maximum, &x->maximum, flags & 2);
  object_attr_setlong(x, jnumber_sym.triangle, (flags & (32 | 8192)) ? 0 : 1);
  object_attr_setlong(x, jnumber_sym.mouseup, (flags & 64) != 0);
  object_attr_setlong(x, jnumber_sym.cantchange, (flags & 128) != 0);
  object_attr_setlong(x, jnumber_sym.format, flags_format(flags));
  const double alpha = (flags & 8192) ? 0. : 1.;
  set_alpha(x, jps_bgcolor, alpha);
  set_alpha(x, jnumber_sym.hbgcolor, alpha);
  set_alpha(x, jnumber_sym.bordercolor, alpha);
  object_attr_setlong(x, jps_fontface, (flags & 4) ? 1 : 0);
}

/* The legacy box colour index as the background, directly. */
static void jnumber_color(t_jnumber *x, t_atom_long n) {
  /* The message counts colours from 0 and the colour table from 1: 3 becomes 4, negative numbers
     give 1, and 15 or more gives 16. */
  const t_atom_long index = n <= 0 ? 1 : n >= 16 ? 16 : n + 1;
  set_jrgba_from_boxcolor_index(index, &x->bgcolor);
  /* The field is written without its attribute, so the repaint has to be asked for here. */
  jbox_redraw(&x->j_box);
}

/* Reads three atoms from av without a count, so the caller must have checked that they exist. 255
   becomes 1.0 and 51 becomes 0.2; the colour is fully opaque. */
static void append_color(t_dictionary *d, const char *key, t_atom *av) {
  const t_jrgba c = {(double)atom_getlong(av) / 255., (double)atom_getlong(av + 1) / 255.,
                     (double)atom_getlong(av + 2) / 255., 1.};
  dictionary_appendjrgba(d, gensym(key), &c);
}

/* An older patcher's number box: left, top, width, font size number, minimum, maximum, flag word,
   font number, then up to twelve colour components 0 ... 255. */
static t_yol_err jnumber_stdargs(t_dictionary *d, t_symbol *s, t_atom_long argc, t_atom *argv) {
  /* Position and width are the least a box needs; with fewer arguments the dictionary is left as
     it was. */
  if (!d || argc < 3 || !argv) return 0;
  t_atom rect[4] = {argv[0], argv[1], argv[2]};
  /* The older form has no height, so the rectangle's fourth number is 0. */
  atom_setlong(rect + 3, 0);
  dictionary_appendatoms(d, jps_patching_rect, 4, rect);
  double fontsize = 0.;
  if (argc >= 4) fontsize = fontinfo_getsize(atom_getlong(argv + 3));
  t_object *patcher = NULL;
  /* The font number can only be resolved by the patcher. Without the eighth argument or a patcher,
     the size from the fourth argument stands and no font name is written. */
  if (argc >= 8 && dictionary_getobject(d, gensym("#P"), &patcher) == 0 && patcher) {
    /* The call takes the size as an integer by address, so any fraction is dropped and whatever
       the variable holds afterwards is used. */
    t_atom_long size = (t_atom_long)fontsize;
    t_symbol *name = NULL;
    jpatcher_getboxfont(patcher, atom_getlong(argv + 7), &size, &name);
    fontsize = (double)size;
    if (name) dictionary_appendsym(d, jps_fontname, name);
  }
  /* A size of 0 means that none was found; no entry is made. */
  if (fontsize > 0.) dictionary_appendfloat(d, jps_fontsize, fontsize);
  /* Read as a float and then converted, so the flag word may be stored as either kind of number.
     Without a seventh argument, all flags are clear. */
  const t_atom_long flags = argc >= 7 ? uibox_float_to_long(atom_getfloat(argv + 6)) : 0;
  const int isnumber = s == jnumber_sym.number;
  /* The two limit arguments are present even when unused; bits 1 and 2 say whether they count.
     With arguments 0 and 127 and flags 3, both limits are written; with flags 2, only the maximum
     127. They are written as integers for "number" and as floats for "flonum". */
  if ((flags & 1) && argc >= 5) {
    isnumber ? dictionary_appendlong(d, jnumber_sym.minimum, uibox_float_to_long(atom_getfloat(argv + 4)))
             : dictionary_appendfloat(d, jnumber_sym.minimum, atom_getfloat(argv + 4));
  }
  if ((flags & 2) && argc >= 6) {
    isnumber ? dictionary_appendlong(d, jnumber_sym.maximum, uibox_float_to_long(atom_getfloat(argv + 5)))
             : dictionary_appendfloat(d, jnumber_sym.maximum, atom_getfloat(argv + 5));
  }
  /* Bit 8192 is the transparent form: it hides the triangle whatever bit 32 says. */
  if (flags & 8192) {
    const t_jrgba clear = {1., 1., 1., 0.};
    dictionary_appendjrgba(d, jps_bgcolor, &clear);
    dictionary_appendjrgba(d, jnumber_sym.hbgcolor, &clear);
    dictionary_appendjrgba(d, jnumber_sym.bordercolor, &clear);
    dictionary_appendlong(d, jnumber_sym.triangle, 0);
  } else {
    dictionary_appendlong(d, jnumber_sym.triangle, (flags & 32) ? 0 : 1);
  }
  dictionary_appendlong(d, jnumber_sym.mouseup, (flags & 64) != 0);
  dictionary_appendlong(d, jnumber_sym.cantchange, (flags & 128) != 0);
  dictionary_appendfloat(d, gensym("triscale"), 0.9);
  if (flags & 4) dictionary_appendlong(d, jps_fontface, 1);
  dictionary_appendlong(d, jnumber_sym.format, flags_format(flags));
  /* Colours come in groups of three starting at argument 8, and each group is used only when its
     last component exists: 8 to 10, 11 to 13, 14 to 16 and 17 to 19. */
  if (argc > 10) append_color(d, "textcolor", argv + 8);
  /* Skipped for a transparent box, since append_color writes alpha 1 and would undo the clear
     background set above. The highlighted background below follows the same rule. */
  if (argc > 13 && !(flags & 8192)) append_color(d, "bgcolor", argv + 11);
  if (argc > 16) append_color(d, "htextcolor", argv + 14);
  if (argc > 19 && !(flags & 8192)) append_color(d, "hbgcolor", argv + 17);
  return 0;
}

/* ---- Notifications and assistance ---------------------------------------------------------------- */

static t_yol_err jnumber_notify(t_jnumber *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  uibox_copylegacycolor(as_object(x), msg, data);
  jbox_notify(&x->j_box, s, msg, sender, data);
  return 0;
}

/* Outlet 0 is valueout and outlet 1 is tabout, the left-to-right order that results from
   jnumber_new creating them from the right. */
static void jnumber_assist(t_jnumber *x, void *b, t_atom_long kind, t_atom_long index, char *text) {
  if (kind == UIBOX_ASSIST_INLET && index == 0)
    strcpy(text, "Set Displayed Number and Repeat to Output");
  else if (kind == UIBOX_ASSIST_OUTLET && index == 0)
    strcpy(text, "Output Incoming or Entered Number");
  else if (kind == UIBOX_ASSIST_OUTLET && index == 1)
    strcpy(text, "bang When Tab Key Pressed");
}

/* "tostring": the value's text into the caller's buffer (a number's of the size given, a flonum's of
   JNUMBER_TEXTSIZE characters). */
static void jnumber_tostring_m(t_jnumber *x, char *text, t_atom_long size) {
  /* The size bounds the copy: the text is built in a full-size buffer, then cut to fit with its
     terminating zero. */
  if (!text || size <= 0) return;
  char full[JNUMBER_TEXTSIZE];
  jnumber_tostring(x, full);
  snprintf(text, (size_t)size, "%s", full);
}
static void jflonum_tostring_m(t_jnumber *x, char *text) {
  if (text) jflonum_tostring(x, text);
}

/* ---- Life ---------------------------------------------------------------------------------------- */

#define JNUMBER_BOXFLAGS                                                                     \
  (JBOX_DRAWFIRSTIN | JBOX_UNUSED3 | JBOX_CANHILITE | JBOX_TEXTFIELD | JBOX_MOUSEDRAGDELTA | \
   JBOX_FILLBACKGROUND | JBOX_FONTATTR)

/* The assign functions write only the number inside an atom, so the types are set here once and
   must match the class. This has to run before the attributes are read, because the limit and
   format setters already use the value. */
static void jnumber_startvalues(t_jnumber *x, int isfloat) {
  if (isfloat) {
    atom_setfloat(&x->value, 0.);
    /* shownvalue starts from a special marker instead of 0, as nothing has been displayed yet. */
    atom_setfloat(&x->shownvalue, JNUMBER_NOSHOWN_FLOAT);
    atom_setfloat(&x->clickvalue, 0.);
  } else {
    atom_setlong(&x->value, 0);
    atom_setlong(&x->shownvalue, JNUMBER_NOSHOWN_INT);
    atom_setlong(&x->clickvalue, 0);
  }
  x->focused = 0;
  x->dragging = 0;
}

static void *jnumber_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = object_dictionaryarg(argc, argv);
  if (!d) return NULL;
  /* The box header needs the patcher: without one, no object is begun. */
  t_object *patcher = NULL;
  if (dictionary_getobject(d, gensym("#P"), &patcher) != 0 || !patcher) return NULL;
  /* Any name other than "number" makes a flonum. */
  const int isfloat = s != jnumber_sym.number;
  t_jnumber *x = (t_jnumber *)object_alloc(isfloat ? s_jflonum_class : s_jnumber_class);
  if (!x) return NULL;
  /* The patcher checked above is the one way a box dictionary's jbox_new fails: a record left here
     would need object_free, which the plug-in does not take. The check follows jbox_new's. */
  if (jbox_new(&x->j_box, JNUMBER_BOXFLAGS, argc, argv) != 0) return NULL;
  /* The queue elements must exist before the attributes are processed, since a setter can reach
     qelem_set through the assign functions. */
  x->updateqelem = qelem_new(x, (method)jnumber_updatetextfieldqfn);
  x->selectqelem = qelem_new(x, (method)jnumber_selectqfn);
  /* Outlets are created from right to left, so the tab outlet is made first to stand at the right. */
  x->tabout = bangout(x);
  x->valueout = isfloat ? floatout(x) : intout(x);
  x->j_box.b_firstin = as_object(x);
  jnumber_startvalues(x, isfloat);
  attr_dictionary_process(x, d);
  jnumber_textfield_setup(x);
  /* The forced 0 is clipped to the limits just loaded and queues the first text: a box saved with
     minimum 10 starts at 10. Nothing is sent out. */
  isfloat ? jflonum_assign(x, 0., 1) : jnumber_assign(x, 0, 1);
  jbox_ready(&x->j_box);
  return x;
}

/* The queue elements belong to the object and outlast the box part, so a qelem_set made while
   jbox_free runs still finds a live element. Both must be freed, or a queued call could run with a
   freed object. */
static void jnumber_free(t_jnumber *x) {
  jbox_free(&x->j_box);
  qelem_free(x->selectqelem);
  qelem_free(x->updateqelem);
}

/* ---- Registration -------------------------------------------------------------------------------- */

#define FIELD(f) offsetof(t_jnumber, f)
/* Expands to initialisers without braces, so a table entry can add fields such as .setter or
   .declared after it; TRACKING below is a complete entry. */
#define COLOR(n, f, d, l)                                                                        \
  .name = n, .type = UIBOX_RGBA, .offset = FIELD(f), .category = "Color", .label = l, .dflt = d, \
  .props = UIBOX_SAVE | UIBOX_PAINT | UIBOX_DEFAULTNAME
#define TRACKING(n, f, l)                                                                           \
  {                                                                                                 \
    .name = n, .type = "char", .offset = FIELD(f), .category = "Tracking", .label = l, .dflt = "0", \
    .style = "onoff", .props = UIBOX_SAVE | UIBOX_PAINT                                             \
  }

/* The legacy aliases of the colours: the "rgb" form of each pair is not shown. */
static const char *const s_aliases[][3] = {
    {"bgcolor", "brgb", "brgba"},  {"textcolor", "frgb", "frgba"},   {"htextcolor", "rgb2", "rgba2"},
    {"hbgcolor", "rgb3", "rgba3"}, {"bordercolor", "rgb4", "rgba4"},
};

/* Called through the .declared field of a colour, once per attribute, and picks that attribute's
   row by name: "bgcolor" gets "brgb" and "brgba". A colour without a row gets no alias. */
static void add_aliases(t_class *c, const t_uibox_attr *a) {
  for (size_t i = 0; i < sizeof s_aliases / sizeof s_aliases[0]; ++i) {
    if (strcmp(s_aliases[i][0], a->name)) continue;
    uibox_addalias(c, a->name, s_aliases[i][1], 1);
    uibox_addalias(c, a->name, s_aliases[i][2], 0);
  }
}

/* Only the text colour has a setter of its own: it clips the components and refreshes the text
   field, which the others don't do here. */
static const t_uibox_attr s_colors[] = {
    {COLOR("bgcolor", bgcolor, "1. 1. 1. 1.", "Background Color"), .declared = add_aliases},
    {COLOR("textcolor", textcolor, "0. 0. 0. 1.", "Text Color"), .setter = (method)jnumber_attr_settextcolor,
     .declared = add_aliases},
    {COLOR("htextcolor", htextcolor, "1. 1. 1. 1.", "Highlighted Text Color"), .declared = add_aliases},
    {COLOR("hbgcolor", hbgcolor, "0. 0. 0. 1.", "Highlighted Background Color"), .declared = add_aliases},
    {COLOR("bordercolor", bordercolor, "0.5 0.5 0.5 1.", "Border Color"), .declared = add_aliases},
    {COLOR("tricolor", tricolor, "0.75 0.75 0.75 1.", "Triangle Color")},
    {COLOR("htricolor", htricolor, "0.87 0.82 0.24 1.", "Highlighted Triangle Color")},
};

static const t_uibox_attr s_attrs[] = {
    TRACKING("mouseup", mouseup, "Send Value on Mouse Up"),
    TRACKING("cantchange", cantchange, "Can't Change"),
    TRACKING("outputonclick", outputonclick, "Send Value on Mouse Click"),
    {.name = "triangle",
     .type = "char",
     .offset = FIELD(triangle),
     .category = "Appearance",
     .label = "Draw Triangle",
     .style = "onoff",
     .dflt = "1",
     .setter = (method)jnumber_attr_settriangle,
     .props = UIBOX_SAVE | UIBOX_PAINT},
    {.name = "triscale",
     .type = "float64",
     .offset = FIELD(triscale),
     .category = "Appearance",
     .label = "Triangle Scale Factor",
     .dflt = "1",
     .setter = (method)jnumber_attr_settriscale,
     .props = UIBOX_SAVE | UIBOX_PAINT},
    {.name = "minimum",
     .type = "atom",
     .offset = FIELD(minimum),
     .category = "Value",
     .label = "Minimum",
     .dflt = "<none>",
     .order = "1",
     .getter = (method)jnumber_attr_getmin,
     .setter = (method)jnumber_attr_setmin,
     .props = UIBOX_SAVE | UIBOX_PAINT},
    {.name = "maximum",
     .type = "atom",
     .offset = FIELD(maximum),
     .category = "Value",
     .label = "Maximum",
     .dflt = "<none>",
     .order = "2",
     .getter = (method)jnumber_attr_getmax,
     .setter = (method)jnumber_attr_setmax,
     .props = UIBOX_SAVE | UIBOX_PAINT},
};

/* The stored format is an index into this list, from 0 for Decimal to 5 for MIDI (C4), and it is
   saved with the patcher. Reordering the names would change what saved boxes show; adding one also
   needs the clip in jnumber_initclass raised. */
static const t_uibox_attr s_format = {.name = "format",
                                      .type = "long",
                                      .offset = FIELD(format),
                                      .category = "Appearance",
                                      .label = "Display Format",
                                      .style = "enumindex",
                                      .enumvals = "Decimal Hex \"Roland Octal\" Binary MIDI \"MIDI (C4)\"",
                                      .dflt = "0",
                                      .setter = (method)jnumber_attr_setformat,
                                      .props = UIBOX_SAVE | UIBOX_PAINT};

static const t_uibox_attr s_places = {.name = "numdecimalplaces",
                                      .type = "long",
                                      .offset = FIELD(numdecimalplaces),
                                      .category = "Appearance",
                                      .label = "Number of Decimal Places",
                                      .dflt = "0",
                                      .props = UIBOX_SAVE | UIBOX_PAINT};

/* The methods both classes share; the value and mouse methods of each follow. */
static const t_uibox_method s_methods[] = {
    {"enter", (method)jnumber_enter, A_CANT},
    {"select", (method)jnumber_select, A_NOTHING},
    {"key", (method)jnumber_key, A_CANT},
    {"keyfilter", (method)jnumber_keyfilter, A_CANT},
    {"paint", (method)jnumber_paint, A_CANT},
    {"oksize", (method)jnumber_oksize, A_CANT},
    {"getdrawparams", (method)jnumber_getdrawparams, A_CANT},
    {"focusgained", (method)jnumber_focusgained, A_CANT},
    {"focuslost", (method)jnumber_focuslost, A_CANT},
    {"assist", (method)jnumber_assist, A_CANT},
    {"notify", (method)jnumber_notify, A_CANT},
    {"getvalueof", (method)jnumber_getvalueof, A_CANT},
    {"stdargs", (method)jnumber_stdargs, A_CANT},
};

/* "set" takes an integer here and a float in the flonum's table, so the argument arrives in the
   type that each assign function expects. */
static const t_uibox_method s_number_methods[] = {
    {"int", (method)jnumber_int, A_LONG},
    {"float", (method)jnumber_float, A_FLOAT},
    {"set", (method)jnumber_set, A_LONG},
    {"bang", (method)jnumber_bang, A_NOTHING},
    {"tostring", (method)jnumber_tostring_m, A_CANT},
    {"preset", (method)jnumber_preset, A_NOTHING},
    {"min", (method)jnumber_min, A_GIMME},
    {"max", (method)jnumber_max, A_GIMME},
    {"mousedown", (method)jnumber_mousedown, A_CANT},
    {"mousedragdelta", (method)jnumber_mousedragdelta, A_CANT},
    {"mouseup", (method)jnumber_mouseup, A_CANT},
    {"mousewheel", (method)jnumber_mousewheel, A_CANT},
    {"setvalueof", (method)jnumber_setvalueof, A_CANT},
};

static const t_uibox_method s_flonum_methods[] = {
    {"int", (method)jflonum_int, A_LONG},
    {"float", (method)jflonum_float, A_FLOAT},
    {"set", (method)jflonum_set, A_FLOAT},
    {"bang", (method)jnumber_bang, A_NOTHING},
    {"tostring", (method)jflonum_tostring_m, A_CANT},
    {"preset", (method)jflonum_preset, A_NOTHING},
    {"min", (method)jnumber_min, A_GIMME},
    {"max", (method)jnumber_max, A_GIMME},
    {"mousedown", (method)jflonum_mousedown, A_CANT},
    {"mousedragdelta", (method)jflonum_mousedragdelta, A_CANT},
    {"mouseup", (method)jflonum_mouseup, A_CANT},
    {"mousewheel", (method)jnumber_mousewheel, A_CANT},
    {"setvalueof", (method)jflonum_setvalueof, A_CANT},
};

static const t_uibox_method s_legacy[] = {
    {"color", (method)jnumber_color, A_LONG},
    {"flags", (method)jnumber_flags, A_LONG},
};

/* The attributes of both classes, in the inspector's order. */
static void jnumber_common_attributes(t_class *c) {
  uibox_addattrs(c, s_colors, UIBOX_COUNT(s_colors));
  uibox_addattrs(c, s_attrs, UIBOX_COUNT(s_attrs));
  /* The clip refers to an attribute by name, so it follows the adding of the tables. */
  uibox_clip(c, "triscale", 0., 2., 1, 1);
  uibox_hidecolor(c);
}

static t_class *jnumber_makeclass(const char *name, const t_uibox_method *methods, t_atom_long count) {
  t_class *c = uibox_class_new(name, (method)jnumber_new, (method)jnumber_free, sizeof(t_jnumber),
                               JBOX_TEXTFIELD | JBOX_COLOR);
  if (!c) return NULL;
  uibox_addmethods(c, methods, count);
  uibox_addmethods(c, s_methods, UIBOX_COUNT(s_methods));
  uibox_addmethods(c, s_legacy, UIBOX_COUNT(s_legacy));
  uibox_undocumented(c, "color");
  uibox_undocumented(c, "flags");
  jnumber_common_attributes(c);
  return c;
}

static void jnumber_initclass(void) {
  t_class *c = jnumber_makeclass("number", s_number_methods, UIBOX_COUNT(s_number_methods));
  uibox_addattrs(c, &s_format, 1);
  uibox_clip(c, "format", 0, 5, 1, 1);
  uibox_register(c, "0 0 50 0", &s_jnumber_class);
}

static void jflonum_initclass(void) {
  t_class *c = jnumber_makeclass("flonum", s_flonum_methods, UIBOX_COUNT(s_flonum_methods));
  uibox_addattrs(c, &s_places, 1);
  uibox_clip(c, "numdecimalplaces", 0, 52, 1, 1);
  uibox_register(c, "0 0 50 0", &s_jflonum_class);
}

/* Must run before the classes are made and before any object exists: jnumber_new tells the classes
   apart by comparing with jnumber_sym.number, and the limits use none, empty and noneatom. */
static void jnumber_symbols(void) {
  jnumber_sym.none = gensym("<none>");
  jnumber_sym.empty = gensym("");
  atom_setsym(&jnumber_sym.noneatom, jnumber_sym.none);
  jnumber_sym.preset = gensym("_preset");
  jnumber_sym.minimum = gensym("minimum");
  jnumber_sym.maximum = gensym("maximum");
  jnumber_sym.settext = gensym("settext");
  jnumber_sym.getptr = gensym("getptr");
  jnumber_sym.editview = gensym("editview");
  jnumber_sym.createfont = gensym("createfont");
  jnumber_sym.number = gensym("number");
  jnumber_sym.floatsym = gensym("float");
  jnumber_sym.binbuf = gensym("binbuf");
  jnumber_sym.triangle = gensym("triangle");
  jnumber_sym.mouseup = gensym("mouseup");
  jnumber_sym.cantchange = gensym("cantchange");
  jnumber_sym.format = gensym("format");
  jnumber_sym.hbgcolor = gensym("hbgcolor");
  jnumber_sym.bordercolor = gensym("bordercolor");
  jnumber_sym.insertboxtext = gensym("insertboxtext");
  jnumber_sym.endeditbox = gensym("endeditbox");
}

/* The function has its own name in C but is exported under the symbol "main", and default
   visibility keeps it findable in the built bundle. The declaration carries both attributes, so it
   has to precede the definition. */
__attribute__((visibility("default"))) int numbox_main(void *bundle) __asm__("main");

int numbox_main(void *bundle) {
  (void)bundle;
  /* The shared symbols come first: _sym_modified and the jps_ names are used by the code below as
     soon as a box is made. */
  common_symbols_init();
  jpatcher_syms_init();
  jnumber_symbols();
  jnumber_initclass();
  jflonum_initclass();
  return 0;
}
