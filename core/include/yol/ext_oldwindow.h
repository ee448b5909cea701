// Routines for windows of the old kind: where the grow box, the text area and the scroll bars of a
// scrolling text window lie, painting the grow box alone, scroll controls whose 16-bit value stands
// for a 32-bit range (the long controls), and the alert that a plug-in needs to be updated.
//
//   t_oldrect r;
//   CalcGrowIconRect(&w, &r);          // the 14 by 14 corner at the bottom right
//   LCAttach(&bar);                    // the control's own range becomes its long range
//   LCSetMax(&bar, 100000);
//   LCSetValue(&bar, 50000);           // the control shows the middle of its range
//
// Main thread.
#ifndef YOL_EXT_OLDWINDOW_H
#define YOL_EXT_OLDWINDOW_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// A rectangle of 16-bit coordinates.
typedef struct _oldrect {
  t_int16 top, left, bottom, right;
} t_oldrect;

struct _oldwindow;
// Paints the window's grow icon into its drawing target, clipped to the rectangle.
typedef void (*t_oldwindow_growpainter)(void *target, const t_oldrect *clip);
// Removes a rectangle from the window's update region.
typedef void (*t_oldwindow_validator)(struct _oldwindow *window, const t_oldrect *r);

typedef struct _oldwindow {
  t_oldrect w_bounds;                // the port's bounds; bottom and right give the size
  void *w_target;                    // what the program's layer paints into (a juce::Graphics)
  t_oldwindow_validator w_validate;  // null: the window keeps no update region
} t_oldwindow;

// The program's layer paints the grow icon; without it nothing is painted.
void oldwindow_setgrowpainter(t_oldwindow_growpainter fn);

void CalcGrowIconRect(const t_oldwindow *w, t_oldrect *r);
void CalcTextRect(const t_oldwindow *w, t_oldrect *r);
// which 0: the vertical bar at the right edge; 1: the horizontal bar at the bottom; else r is
// left as it is.
void CalcScrollBarRect(const t_oldwindow *w, t_atom_long which, t_oldrect *r);
// Paints the grow box and nothing else of the frame; a nonzero validate removes it from the
// window's update region.
void MyDrawGrowIcon(t_oldwindow *w, t_atom_long validate);

// The long range of a scroll control, held as the control's reference.
typedef struct _lcdata {
  t_int32 value, minimum, maximum;
} LCData;

// A scroll control: its 16-bit value and range, and its reference.
typedef struct _oldcontrol {
  t_int16 c_value, c_min, c_max;
  void *c_ref;
} t_oldcontrol;

enum { LC_MEMFULLERR = -108 };

// 0, or LC_MEMFULLERR when the range cannot be allocated (nothing attached then).
t_atom_long LCAttach(t_oldcontrol *c);
void LCDetach(t_oldcontrol *c);
void LCSetValue(t_oldcontrol *c, t_int32 value);
void LCSetMin(t_oldcontrol *c, t_int32 minimum);
void LCSetMax(t_oldcontrol *c, t_int32 maximum);
t_int32 LCGetValue(const t_oldcontrol *c);
t_int32 LCGetMin(const t_oldcontrol *c);
t_int32 LCGetMax(const t_oldcontrol *c);
// The long value from where the user moved the control (not clamped; the control is not touched).
void LCSynch(t_oldcontrol *c);
t_atom_long MySendControlMessage(void *unused);

// 16.16 fixed-point arithmetic. A zero divisor gives 0.
t_int32 oldfix_ratio(t_int16 numerator, t_int16 denominator);
t_int32 oldfix_div(t_int32 a, t_int32 b);
t_int32 oldfix_mul(t_int32 a, t_int32 b);  // rounded to the nearest unit
t_int16 oldfix_round(t_int32 x);

// A file reference of the old kind: its name is length-prefixed.
typedef struct _oldfilespec {
  t_int16 vrefnum;
  t_int32 parid;
  unsigned char name[64];
} t_oldfilespec;

// Shows "The plug-in %s needs to be updated for Vandrel 3.0" with the file's name, or the given
// name when the file's is empty; a null first argument shows nothing. Answers 0.
t_atom_long vstplug_load(void *first, const char *name, void *unused, const t_oldfilespec *file);

YOL_END_C

#endif
