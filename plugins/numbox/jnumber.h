/* The box classes "number" and "flonum" of the plug-in numbox: one record, one constructor and
   most methods for both. A number holds an integer, a flonum a 32-bit float; the type of the value
   atom tells them apart wherever they differ. The value is kept between optional limits, goes out
   of the left outlet, and is shown as text (a number through the box's text field, a flonum laid
   out and fitted by its own paint). Value messages may come from any thread: they only change the
   record, notify "modified" and set the display update's queue element. */
#ifndef NUMBOX_JNUMBER_H
#define NUMBOX_JNUMBER_H

#include "yol/ext_qelem.h"
#include "yol/jbox.h"
#include "yol/jgraphics.h"

YOL_BEGIN_C

/* The display formats of a number ("format"); a flonum is always Decimal. */
enum {
  JNUMBER_DECIMAL = 0,
  JNUMBER_HEX = 1,
  JNUMBER_ROLANDOCTAL = 2,
  JNUMBER_BINARY = 3,
  JNUMBER_MIDI = 4,
  JNUMBER_MIDIC4 = 5
};

/* The shown value before the first assignment: whatever comes first updates the display. */
#define JNUMBER_NOSHOWN_INT (-123456789)
#define JNUMBER_NOSHOWN_FLOAT (-12345.6789f)

/* The room the text of a value is written into (the caller's buffer of "tostring"). */
#define JNUMBER_TEXTSIZE 256

typedef struct _jnumber {
  t_jbox j_box;                 /* its first-inlet target is the box itself */
  t_atom minimum;               /* "minimum": nothing (tag 0) when there is none */
  t_atom maximum;               /* "maximum" */
  t_atom value;                 /* an integer atom in a number, a float atom in a flonum */
  t_atom shownvalue;            /* the value the display was last brought up to date for */
  t_atom clickvalue;            /* the value at the last mouse down */
  double dragaccum;             /* vertical drag not yet turned into steps, in tenths (number) */
  double dragstep;              /* what one pixel of drag changes a flonum by */
  void *tabout;                 /* the right outlet: a bang when Tab ends typed entry */
  void *valueout;               /* the left outlet: the value */
  char cantchange;              /* "cantchange" */
  char mouseup;                 /* "mouseup" */
  char triangle;                /* "triangle" */
  char dragging;                /* from the first drag step to mouse up */
  char outputonclick;           /* "outputonclick" */
  t_atom_long format;           /* "format" (number only) */
  t_atom_long numdecimalplaces; /* "numdecimalplaces" (flonum only) */
  t_atom_long savedplaces;      /* numdecimalplaces when a flonum drag began */
  t_atom_long focused;          /* 1 while the box has the keyboard focus */
  char fieldstale;              /* the text field waits for the display update's colour and margins */
  t_jrgba bgcolor, textcolor, htextcolor, hbgcolor, bordercolor, tricolor, htricolor;
  double triscale;      /* "triscale" */
  t_qelem *updateqelem; /* the display update, on the main thread */
  t_qelem *selectqelem; /* the focus request of "select", on the main thread */
} t_jnumber;

/* The words the classes use, interned once by the entry point before the classes are made. */
typedef struct _jnumber_symbols {
  t_symbol *none, *empty, *minimum, *maximum, *settext, *getptr, *editview, *createfont, *preset, *number,
      *floatsym, *binbuf, *triangle, *mouseup, *cantchange, *format, *hbgcolor, *bordercolor, *insertboxtext,
      *endeditbox;
  t_atom noneatom; /* the symbol "<none>": no limit */
} t_jnumber_symbols;
extern t_jnumber_symbols jnumber_sym;

/* Whether the box is a flonum. */
static inline int jnumber_isfloat(const t_jnumber *x) { return x->value.a_type == A_FLOAT; }

/* ---- Between the files of the classes (jnumber.c values, jnumber_text.c display, jnumber_edit.c
   editing) ---- */

/* The only ways the value changes: clipped to the limits, stored, "modified" notified, and the
   display update requested when the value shown differs (or force is set). Nothing goes out. */
void jnumber_assign(t_jnumber *x, t_atom_long n, t_atom_long force);
void jflonum_assign(t_jnumber *x, double f, t_atom_long force);
/* The value out of the left outlet. */
void jnumber_output(t_jnumber *x);
void jnumber_int(t_jnumber *x, t_atom_long n);

/* The left text margin: room for the triangle when there is one. */
double jnumber_leftmargin(const t_jnumber *x);
/* The box's text colour (unless a drag shows its own) and margins on its text field: at once on the
   main thread, from another by the display update (the text field belongs to the views). */
void jnumber_fieldchanged(t_jnumber *x);
/* The box's text field set up for the class (margins, colour, one line; a flonum's is not drawn). */
void jnumber_textfield_setup(t_jnumber *x);
/* The value as text, into a buffer of JNUMBER_TEXTSIZE. */
void jnumber_tostring(t_jnumber *x, char *text);
void jflonum_tostring(t_jnumber *x, char *text);
/* The value as text by the box's class, into a buffer of JNUMBER_TEXTSIZE. */
void jnumber_valuetext(t_jnumber *x, char *text);
/* x with the number of decimals (-1: printf's "%f"; 0: the integer and a "."). */
void jflonum_floattostring(double f, char *text, t_atom_long places);
/* The note name of a MIDI note number (c4: the MIDI (C4) naming). */
void jnumber_notename(t_atom_long n, t_atom_long c4, char *text);
/* The flonum's fitted text laid out in the box for the view; the caller destroys it. */
t_jtextlayout *jflonum_createtextlayout(t_jnumber *x, t_object *view);
void jnumber_updatetextfieldqfn(t_jnumber *x);
void jnumber_paint(t_jnumber *x, t_object *view);
void jnumber_getdrawparams(t_jnumber *x, t_object *view, t_jboxdrawparams *params);
t_yol_err jnumber_oksize(t_jnumber *x, t_rect *rect);

void jnumber_mousedown(t_jnumber *x, t_object *view, t_pt pt, t_atom_long modifiers);
void jnumber_mousedragdelta(t_jnumber *x, t_object *view, t_pt delta, t_atom_long modifiers);
void jnumber_mouseup(t_jnumber *x, t_object *view, t_pt pt, t_atom_long modifiers);
void jflonum_mousedown(t_jnumber *x, t_object *view, t_pt pt, t_atom_long modifiers);
void jflonum_mousedragdelta(t_jnumber *x, t_object *view, t_pt delta, t_atom_long modifiers);
void jflonum_mouseup(t_jnumber *x, t_object *view, t_pt pt, t_atom_long modifiers);
void jnumber_mousewheel(t_jnumber *x);
t_atom_long jnumber_key(t_jnumber *x, t_object *view, t_atom_long keycode, t_atom_long modifiers,
                        t_atom_long character);
t_atom_long jnumber_keyfilter(t_jnumber *x, t_object *view, t_atom_long *keycode, t_atom_long *modifiers,
                              t_atom_long *character);
void jnumber_enter(t_jnumber *x);
/* Typed text as a value (clipped, no output). */
void jnumber_assignstring(t_jnumber *x, const char *text);
void jnumber_select(t_jnumber *x);
void jnumber_selectqfn(t_jnumber *x);
void jnumber_focusgained(t_jnumber *x, t_object *view);
void jnumber_focuslost(t_jnumber *x, t_object *view);

YOL_END_C

#endif
