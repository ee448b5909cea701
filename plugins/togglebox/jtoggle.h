/* The box class "toggle": a square box that keeps an integer state, draws an X while the state is
   not zero, flips it when clicked and sends it out of its outlet. */
#ifndef TOGGLEBOX_JTOGGLE_H
#define TOGGLEBOX_JTOGGLE_H

#include "yol/jbox.h"

YOL_BEGIN_C

/* laststate before the first "int": whatever comes first is a change. */
#define JTOGGLE_NOSTATE (-123456789)

typedef struct _jtoggle {
  t_jbox j_box;          /* its first-inlet target is the toggle itself */
  t_atom_long state;     /* "state": not zero is on */
  t_atom_long laststate; /* the state "int" last asked a redraw for */
  t_jrgba bgcolor;       /* "bgcolor" */
  t_jrgba bordercolor;   /* "bordercolor" */
  t_jrgba checkedcolor;  /* "checkedcolor": the X */
  void *outlet;          /* the integer outlet, the object's first */
} t_jtoggle;

YOL_END_C

#endif
