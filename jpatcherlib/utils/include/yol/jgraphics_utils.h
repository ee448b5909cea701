// Services around drawing: the mouse pointer and the cursor over a box, the displays' rectangles,
// the modifier keys and mouse buttons as one bit set, and placing and testing rectangles.
//
// Coordinates are screen pixels unless a call says otherwise. Without a display (decided once at
// start-up, jpatcherlib_ui_hasdisplay) the pointer reads as (0, 0) and never moves, no display is
// counted, display rectangles are empty, no modifier is down and cursors are left alone.
//
//   t_rect r = {0, 0, 200, 100};
//   t_pt at = {500, 300};
//   rect_positionrect(NULL, at, &r, RECT_POSITION_CENTREX | RECT_POSITION_BELOW, 5);
#ifndef YOL_JGRAPHICS_UTILS_H
#define YOL_JGRAPHICS_UTILS_H

#include "yol/jgraphics.h"

YOL_BEGIN_C

// Modifier bits of mouse and key events. The Ctrl key is the command key here; control (4) never
// comes from the keyboard. A pop-up click is a right click.
typedef enum _jmodifiers {
  JMOD_COMMAND = 1,
  JMOD_SHIFT = 2,
  JMOD_CONTROL = 4,
  JMOD_OPTION = 8,  // Alt
  JMOD_LEFTBUTTON = 16,
  JMOD_RIGHTBUTTON = 32,
  JMOD_MIDDLEBUTTON = 64,
  JMOD_POPUP = 128,
  JMOD_CAPSLOCK = 256
} t_jmodifiers;

// Character codes of keys that have no text character.
typedef enum _jkey_code {
  JKEY_HOME = 1,
  JKEY_END = 4,
  JKEY_PAGEUP = 11,
  JKEY_PAGEDOWN = 12,
  JKEY_FUNCTION = 16,  // every one of F1 to F12
  JKEY_LEFTARROW = 28,
  JKEY_RIGHTARROW = 29,
  JKEY_UPARROW = 30,
  JKEY_DOWNARROW = 31,
  JKEY_FORWARDDELETE = 127
} t_jkey_code;

// Cursor kinds; any other value gives the normal arrow.
typedef enum _jmouse_cursortype {
  JMOUSE_CURSOR_NONE = 0,
  JMOUSE_CURSOR_ARROW,
  JMOUSE_CURSOR_WAIT,
  JMOUSE_CURSOR_IBEAM,
  JMOUSE_CURSOR_CROSSHAIR,
  JMOUSE_CURSOR_COPYING,
  JMOUSE_CURSOR_POINTINGHAND,
  JMOUSE_CURSOR_DRAGGINGHAND,
  JMOUSE_CURSOR_RESIZE_LEFTRIGHT,
  JMOUSE_CURSOR_RESIZE_UPDOWN,
  JMOUSE_CURSOR_RESIZE_FOURWAY,
  JMOUSE_CURSOR_RESIZE_TOPEDGE,
  JMOUSE_CURSOR_RESIZE_BOTTOMEDGE,
  JMOUSE_CURSOR_RESIZE_LEFTEDGE,
  JMOUSE_CURSOR_RESIZE_RIGHTEDGE,
  JMOUSE_CURSOR_RESIZE_TOPLEFTCORNER,
  JMOUSE_CURSOR_RESIZE_TOPRIGHTCORNER,
  JMOUSE_CURSOR_RESIZE_BOTTOMLEFTCORNER,
  JMOUSE_CURSOR_RESIZE_BOTTOMRIGHTCORNER
} t_jmouse_cursortype;

// ---- Mouse -----------------------------------------------------------------------------------------

// The pointer's position (each output may be null).
void jmouse_getposition_global(t_atom_long *x, t_atom_long *y);
void jmouse_setposition_global(t_atom_long x, t_atom_long y);
// To a canvas point of the view (through its "canvastoscreen"); nothing for a null view.
void jmouse_setposition_view(t_object *patcherview, double cx, double cy);
// To a point relative to the box's top-left corner in the view; nothing for a null view.
void jmouse_setposition_box(t_object *patcherview, t_object *box, double bx, double by);
// The cursor of the box's component in the view ("boxcomponent"), or with a null view in every
// view of the box's patcher. Nothing for a null box.
void jmouse_setcursor(t_object *patcherview, t_object *box, t_jmouse_cursortype type);
// The same with a cursor made of the surface's image and its hot spot.
void jmouse_setcursor_surface(t_object *patcherview, t_object *box, t_jsurface *surface, t_atom_long xhot,
                              t_atom_long yhot);

// ---- Displays (the work area is the part that windows may use) --------------------------------------

t_atom_long jmonitor_getnumdisplays(void);
// Display index's rectangle, its work area when workarea > 0; an index with no display gives an
// empty rectangle.
void jmonitor_getdisplayrect(t_atom_long workarea, t_atom_long displayindex, t_rect *rect);
void jmonitor_getdisplayrect_foralldisplays(t_atom_long workarea, t_rect *rect);
// The display holding the point (truncated), or the nearest one.
void jmonitor_getdisplayrect_forpoint(t_atom_long workarea, t_pt pt, t_rect *rect);

// ---- Keyboard -----------------------------------------------------------------------------------------

// Modifier bits as the last event reported them.
t_atom_long jkeyboard_getcurrentmodifiers(void);
// Modifier bits read from the system now.
t_atom_long jkeyboard_getcurrentmodifiers_realtime(void);

// ---- Rectangles (-1 true, 0 false) -----------------------------------------------------------------------

// Whether a, which must have a positive size, overlaps b; rectangles that only touch do not.
t_atom_long jgraphics_rectintersectsrect(const t_rect *a, const t_rect *b);
// Whether inner lies inside outer (shared edges count).
t_atom_long jgraphics_rectcontainsrect(const t_rect *outer, const t_rect *inner);
// Moves placed (its size kept) beside the anchor: below, else above, else right, else left, as
// there is room in bounds, then inside bounds.
void jgraphics_position_one_rect_near_another_rect_but_keep_inside_a_third_rect(t_rect *placed,
                                                                                const t_rect *anchor,
                                                                                const t_rect *bounds);

// Flags of rect_positionrect, applied in this order (a later one wins on its coordinate); p the
// point, m the margin.
enum {
  RECT_POSITION_CENTREX = 1,       // x = p.x - width / 2
  RECT_POSITION_CENTREY = 2,       // y = p.y - height / 2
  RECT_POSITION_BELOW = 4,         // y = p.y + m
  RECT_POSITION_ABOVE = 8,         // y = p.y - (m + height)
  RECT_POSITION_LEFT = 16,         // x = p.x - (m + width)
  RECT_POSITION_RIGHT = 32,        // x = p.x + m
  RECT_POSITION_ALIGNRIGHT = 64,   // right edges of placed and anchor aligned
  RECT_POSITION_ALIGNLEFT = 256,   // left edges aligned
  RECT_POSITION_ALIGNTOP = 512,    // tops aligned
  RECT_POSITION_ALIGNBOTTOM = 128  // bottoms aligned
};
// Places the rectangle about the point (x -1 and y -1: the anchor's centre), then keeps it 10
// pixels inside the work area of the display holding the point.
void rect_positionrect(const t_rect *anchor, t_pt pt, t_rect *placed, t_atom_long flags, t_atom_long margin);

YOL_END_C

#endif
