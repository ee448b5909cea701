/* The box class "textbutton": a rounded button showing a label. In Button mode a click or a value
   message sends the label and a bang; in Toggle mode it switches between off and on, each with its
   own label and colours, and sends the label and the state. Entering and leaving the box are
   reported out of the right outlet. */
#ifndef LABELBUTTON_JTEXTBUTTON_H
#define LABELBUTTON_JTEXTBUTTON_H

#include "yol/jbox.h"
#include "yol/jgraphics.h"

YOL_BEGIN_C

/* The bytes of the shown label, its terminating 0 included. */
#define JTEXTBUTTON_TEXTBUFFER 512

enum { JTEXTBUTTON_BUTTON = 0, JTEXTBUTTON_TOGGLE = 1, JTEXTBUTTON_DOT = 2 };

typedef struct _jtextbutton {
  t_jbox j_box;                            /* its first-inlet target is the button itself */
  t_atom_long mode;                        /* "mode": 0 Button, 1 Toggle, 2 a button that shows a dot */
  t_atom_long outputmode;                  /* "outputmode": 0 acts on mouse down, 1 on mouse up */
  t_atom_long state;                       /* "state": 0 or 1 */
  t_symbol *text;                          /* "text": the label (the off label in Toggle mode) */
  t_symbol *texton;                        /* "texton": the on label */
  t_atom_long textlength[2];               /* characters shown of text and texton */
  char textbuffer[JTEXTBUTTON_TEXTBUFFER]; /* the shown label */
  t_rect buttonrect;                       /* the button in box coordinates */
  double lastsize[2];                      /* the size the font link last gave the box */
  double spacing_x, spacing_y;             /* "spacing_x", "spacing_y" */
  double rounded;                          /* "rounded" */
  t_atom_long border;                      /* "border" */
  t_atom_long fontlink;                    /* "fontlink", 0 or 1 */
  t_atom_long hover;                       /* the pointer is over the button */
  t_atom_long pressed;                     /* a press that began on the button is over it */
  t_atom_long truncate;                    /* "truncate": 0 wraps, 1 cuts at the right, 2 in the middle */
  t_atom_long downinside;                  /* the last press (acting on mouse up) began on the button */
  t_atom_long align;                       /* "align": 0 left, 1 centre, 2 right */
  t_atom_long tosymbol;                    /* "tosymbol": the label goes out as one symbol */
  t_jrgba bgcolor, textcolor, bgovercolor, textovercolor, bgoncolor, textoncolor, bgoveroncolor,
      textoveroncolor, bordercolor, borderoncolor;
  t_symbol *annotation_name; /* "annotation_name" */
  t_atom_long underline;     /* "underline" */
  void *outlet_left, *outlet_middle, *outlet_right;
} t_jtextbutton;

/* Between the two files of the class. */
void jtextbutton_int(t_jtextbutton *x, t_atom_long n);
void jtextbutton_redraw(t_jtextbutton *x);
/* Builds the shown label of index i (0 text, 1 texton) in textbuffer and returns it; null when the
   label is not set. */
const char *jtextbutton_get_real_text(t_jtextbutton *x, t_atom_long i);
void jtextbutton_reset_text_length(t_jtextbutton *x);
void jtextbutton_calcfontlink(t_jtextbutton *x, t_jfont *font);
void jtextbutton_paint(t_jtextbutton *x, t_object *view);
void jtextbutton_getdrawparams(t_jtextbutton *x, t_object *view, t_jboxdrawparams *params);
void jtextbutton_mousedown(t_jtextbutton *x, t_object *view, t_pt pt, t_atom_long modifiers);
void jtextbutton_mousedrag(t_jtextbutton *x, t_object *view, t_pt pt, t_atom_long modifiers);
void jtextbutton_mouseup(t_jtextbutton *x, t_object *view, t_pt pt, t_atom_long modifiers);
void jtextbutton_mousemove(t_jtextbutton *x, t_object *view, t_pt pt, t_atom_long modifiers);
void jtextbutton_mouseenter(t_jtextbutton *x, t_object *view, t_pt pt, t_atom_long modifiers);
void jtextbutton_mouseleave(t_jtextbutton *x, t_object *view, t_pt pt, t_atom_long modifiers);
void jtextbutton_mousedoubleclick(t_jtextbutton *x, t_object *view, t_pt pt, t_atom_long modifiers);

YOL_END_C

#endif
