// Assistance texts: what the bubble over an inlet or outlet of a box says, and whether an inlet is
// cold. The object's own "assist" method writes its text after the box's name prefix; without one
// a default line is made from the box's "description", its scripting name and the message types of
// the inlet or outlet. Every text buffer here holds ASSIST_STRING_MAX bytes (yol/ext_obj.h); what
// does not fit is cut and the text is always terminated. Display-free; main thread.
#ifndef YOL_JASSIST_H
#define YOL_JASSIST_H

#include "yol/ext_mess.h"
#include "yol/ext_obj.h"

YOL_BEGIN_C

// Kinds of assistance asked for.
enum { ASSIST_INLET = 1, ASSIST_OUTLET = 2 };

// Fills text with the assistance of inlet (kind 1) or outlet (kind 2) number (from 0) of the box,
// and *cold (may be null) with the inlet's cold flag (nonzero: the inlet does not trigger output;
// set by the object's "inletinfo" method, else 0). 0; YOL_ERR_INVALID_PTR for a null box or text
// (a text is then left empty when there is one).
t_atom_long assist_getstring(t_object *box, t_atom_long kind, t_atom_long number, char *text, char *cold);
// The box's name prefix: "description (scripting name): ", "description: ", or empty without a
// description.
void assist_boxname(char *text, t_object *box);
// The default line: "description (name) inlet n (type)" and the like; for an outlet only when the
// box has a description (else empty); the first inlet lists the messages the object takes.
void assist_line1(t_object *box, t_atom_long kind, t_atom_long number, char *text);
// The first inlet's message list "(bang,int,float,list...)": the object's class methods in order,
// without typed-wrapper-only ones and badsym names, at most four and "..." after the fourth. 1 when
// a list was written, else 0 (nothing listable, or a patcher).
t_atom_long ob_gathertypes(t_object *x, char *text);
// The message type of kernel inlet number - 1 (inlet number, from 1) and of outlet number (from 0);
// null when untyped or missing.
const char *ob_intype(t_object *x, t_atom_long number);
const char *ob_outtype(t_object *x, t_atom_long number);
// 1 for a message that is never listed: "preset", and "in" or "ft" followed by a digit.
t_atom_long badsym(t_symbol *s);

YOL_END_C

#endif
