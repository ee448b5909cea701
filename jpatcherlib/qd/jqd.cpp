// The pen-and-port drawing layer: every call carried out on the state's drawing context with the
// graphics layer's paths, fills, strokes and colours.
#include "yol/jqd.h"

#include <cmath>

#include "graphics/jgraphics_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/jpatcher_api.h"

namespace {

// Translates pen-and-port calls into path, fill and stroke calls on the context held in a t_qd.
// The foreground is kept in the state and also set as the context's source, which the fills and
// strokes use; the background is only stored until an erase needs it. Pen moves and lines check
// the recorder: while it is open they extend the context's current path, otherwise lines are
// stroked at once. Closing the recorder hands the caller a copy of that path to paint, frame and
// finally destroy. Shapes use the same current path without checking the recorder, so they belong
// outside a recording.
t_class *s_qd_class = nullptr;

constexpr double kFromChannel = 1.5259021896696422e-05;  // 1 / 65535
constexpr double kDegrees = 0.017453292519943295;        // pi / 180
constexpr double kTwelveOClock = 4.71238898038469;       // 3 pi / 2: y grows downward

bool recording(const t_qd *x) { return x->recording != QD_RECORDING_NONE; }

// A 16-bit value of the older records: truncated toward zero, its low 16 bits kept.
t_int16 to16(double v) { return static_cast<t_int16>(jgraphics_trunc(v)); }

t_rect trect(const Rect *r) {
  t_rect t;
  qd_RectToTRect(r, &t);
  return t;
}

t_rect inset(t_rect r, double d) {
  qd_InsetTRect(&r, d, d);
  return r;
}

// The elliptical arc of the rectangle from start over arc degrees, radii less the inset.
void arc_path(t_qd *x, const Rect *r, double start, double arc, double radius_inset) {
  const t_rect t = trect(r);
  // Shifts the zero angle from 3 o'clock to 12: a start of 0 becomes 3 pi / 2, straight up, and a
  // start of 90 becomes 2 pi, which points right.
  const double a1 = start * kDegrees + kTwelveOClock;
  jgraphics_ovalarc(x->g, t.x + t.width / 2, t.y + t.height / 2, t.width / 2 - radius_inset,
                    t.height / 2 - radius_inset, a1, a1 + arc * kDegrees);
}

// The wedge of the arc: the arc, a line to the centre, closed.
void pie_path(t_qd *x, const Rect *r, double start, double arc) {
  arc_path(x, r, start, arc, 0);
  const t_rect t = trect(r);
  // The line to the centre makes one straight side of the wedge; closing the path draws the other,
  // back to where the arc began.
  jgraphics_line_to(x->g, t.x + t.width / 2, t.y + t.height / 2);
  jgraphics_close_path(x->g);
}

// The line width lives in the context, so changing the pen size has no effect there until it is
// set here, just before the stroke.
void stroke_with_pen(t_qd *x) {
  jgraphics_set_line_width(x->g, x->penwidth);
  jgraphics_stroke(x->g);
}

void open_recording(t_qd *x, t_int16 kind) {
  // Recordings do not nest: a second open, of either kind, is ignored and the first carries on.
  if (recording(x)) return;
  x->recording = kind;
  // Drops whatever path the context still held, so that the recording starts empty.
  jgraphics_new_path(x->g);
}

t_jpath *close_recording(t_qd *x, t_int16 kind) {
  // Closing the wrong kind returns null and leaves the running recording open.
  if (x->recording != kind) return nullptr;
  // Joins the last point to the first; it has to come before the copy, or the caller's path would
  // lack its closing side.
  jgraphics_close_path(x->g);
  t_jpath *path = jgraphics_copy_path(x->g);
  x->recording = QD_RECORDING_NONE;
  if (kind == QD_RECORDING_POLYGON) x->reserved_w = 0;
  return path;
}

// Replaces the context's current path with the given one. The given path is not destroyed here, so
// the caller can draw it again and still has to release it.
void draw_path(t_qd *x, t_jpath *path, bool fill) {
  jgraphics_new_path(x->g);
  jgraphics_append_path(x->g, path);
  if (fill)
    jgraphics_fill(x->g);
  else
    jgraphics_stroke(x->g);
}

}  // namespace

YOL_BEGIN_C

// ---- State, pen and colours
// --------------------------------------------------------------------------------

void qd_initclass(void) {
  // Makes repeated calls harmless, which qd_new relies on when it registers the class on first
  // use.
  if (s_qd_class) return;
  t_class *c = class_new("qd", nullptr, nullptr, sizeof(t_qd), nullptr, 0);
  class_register(CLASS_NOBOX, c);
  s_qd_class = c;
}

t_qd *qd_new(t_jgraphics *g) {
  if (!s_qd_class) qd_initclass();
  auto *x = static_cast<t_qd *>(object_alloc(s_qd_class));
  // A failed allocation is passed on as null, without initialising anything.
  if (x) qd_initialize(x, g);
  return x;
}

void qd_initialize(t_qd *x, t_jgraphics *g) {
  x->penx = x->peny = 0;
  x->g = g;
  x->forecolor = {0, 0, 0, 1};
  x->backcolor = {0, 0, 0, 1};  // black, as the older ports began
  x->penwidth = x->penheight = 1;
  x->recording = QD_RECORDING_NONE;
  x->reserved_d1 = x->reserved_d2 = 0;
  x->reserved_w = 0;
  x->opcolor.red = x->opcolor.green = x->opcolor.blue = 0;
}

// Copies fields only and makes no graphics call, so the destination context's source colour and
// current path stay as they were. The recorder's mode does come across, and decides how later pen
// calls on the destination behave.
void qd_copystate(t_qd *dst, t_qd *src) {
  dst->penx = src->penx;
  dst->peny = src->peny;
  dst->penwidth = src->penwidth;
  dst->penheight = src->penheight;
  dst->forecolor = src->forecolor;
  dst->backcolor = src->backcolor;
  dst->opcolor = src->opcolor;
  dst->recording = src->recording;
  dst->reserved_d1 = src->reserved_d1;
  dst->reserved_d2 = src->reserved_d2;
  dst->reserved_s1 = src->reserved_s1;
  dst->reserved_s2 = src->reserved_s2;
  dst->reserved_s3 = src->reserved_s3;
}

void qd_PenNormal(t_qd *x) { qd_PenSize(x, 1, 1); }

void qd_PenSize(t_qd *x, double width, double height) {
  x->penwidth = width;
  x->penheight = height;
}

void qd_GetPenSize(t_qd *x, double *width, double *height) {
  *width = x->penwidth;
  *height = x->penheight;
}

void qd_GetPenLoc(t_qd *x, double *px, double *py) {
  *px = x->penx;
  *py = x->peny;
}

void qd_SetForeJColor(t_qd *x, t_jrgba *c) {
  x->forecolor = *c;
  // Fills and strokes take their colour from the context, not from forecolor, so the two are set
  // together.
  jgraphics_set_source_rgba(x->g, c->red, c->green, c->blue, c->alpha);
}

void qd_SetBackJColor(t_qd *x, t_jrgba *c) { x->backcolor = *c; }
void qd_SetOpJColor(t_qd *x, t_jrgba *c) { x->opcolor = *c; }
void qd_GetForeJColor(t_qd *x, t_jrgba *c) { *c = x->forecolor; }
void qd_GetBackJColor(t_qd *x, t_jrgba *c) { *c = x->backcolor; }
void qd_GetOpJColor(t_qd *x, t_jrgba *c) { *c = x->opcolor; }

// Scales 0 to 65535 onto 0 to 1: 65535 gives 1 and 32768 gives about 0.50001.
void qd_RGBColorToJRGBA(const RGBColor *rgb, t_jrgba *c) {
  *c = {rgb->red * kFromChannel, rgb->green * kFromChannel, rgb->blue * kFromChannel, 1};
}

void qd_JRGBAToRGBColor(const t_jrgba *c, RGBColor *rgb) {
  // Adding a half before truncating rounds to the nearest step, so a channel survives the trip to
  // a double and back: 0.5 gives 32767.5 + 0.5 = 32768. Alpha has no place in the older record and
  // is dropped.
  auto channel = [](double v) { return static_cast<t_uint16>(jgraphics_trunc(v * 65535 + 0.5)); };
  rgb->red = channel(c->red);
  rgb->green = channel(c->green);
  rgb->blue = channel(c->blue);
}

void qd_RGBForeColor(t_qd *x, const RGBColor *rgb) {
  t_jrgba c;
  qd_RGBColorToJRGBA(rgb, &c);
  qd_SetForeJColor(x, &c);
}

void qd_RGBBackColor(t_qd *x, const RGBColor *rgb) { qd_RGBColorToJRGBA(rgb, &x->backcolor); }

void qd_OpColor(t_qd *x, const RGBColor *rgb) { qd_RGBColorToJRGBA(rgb, &x->opcolor); }

void qd_GetForeColor(t_qd *x, RGBColor *rgb) { qd_JRGBAToRGBColor(&x->forecolor, rgb); }
void qd_GetBackColor(t_qd *x, RGBColor *rgb) { qd_JRGBAToRGBColor(&x->backcolor, rgb); }
void qd_GetPortOpColor(t_qd *x, RGBColor *rgb) { qd_JRGBAToRGBColor(&x->opcolor, rgb); }

void qd_BoxcolorIndexForeColor(t_qd *x, t_int16 index) {
  t_jrgba c;
  set_jrgba_from_boxcolor_index(index, &c);
  qd_SetForeJColor(x, &c);
}

void qd_IndexForeColor(t_qd *x, t_int16 index) {
  // Starts from the present foreground, so a component the lookup does not write keeps its value.
  t_jrgba c = x->forecolor;
  set_jrgba_from_palette_index(index, &c);
  qd_SetForeJColor(x, &c);
}

void qd_IndexBackColor(t_qd *x, t_int16 index) { set_jrgba_from_palette_index(index, &x->backcolor); }

void qd_Black(t_qd *x) {
  t_jrgba c = {0, 0, 0, 1};
  qd_SetForeJColor(x, &c);
}

void qd_White(t_qd *x) {
  t_jrgba c = {1, 1, 1, 1};
  qd_SetForeJColor(x, &c);
}

// Works on a surface directly, so no state, pen or foreground colour takes part.
void qd_SetCPixel(t_jsurface *s, t_int32 x, t_int32 y, const RGBColor *rgb) {
  t_jrgba c;
  qd_RGBColorToJRGBA(rgb, &c);
  jgraphics_image_surface_set_pixel(s, x, y, c);
}

void qd_GetCPixel(t_jsurface *s, double x, double y, RGBColor *rgb) {
  t_jrgba c;
  // Fractions are cut off, not rounded: x = 3.9 reads column 3.
  jgraphics_image_surface_get_pixel(s, jgraphics_trunc(x), jgraphics_trunc(y), &c);
  qd_JRGBAToRGBColor(&c, rgb);
}

// ---- Rectangles and points
// -----------------------------------------------------------------------------------

void qd_SetRect(Rect *r, t_int16 left, t_int16 top, t_int16 right, t_int16 bottom) {
  r->left = left;
  r->top = top;
  r->right = right;
  r->bottom = bottom;
}

// Each side moves by the full amount: left 10 and right 50 with dh 5 become 15 and 45. Negative
// amounts enlarge the rectangle. Sums are made as int and cut back to 16 bits, and nothing stops
// the sides from crossing.
void qd_InsetRect(Rect *r, t_int16 dh, t_int16 dv) {
  r->left = static_cast<t_int16>(r->left + dh);
  r->right = static_cast<t_int16>(r->right - dh);
  r->top = static_cast<t_int16>(r->top + dv);
  r->bottom = static_cast<t_int16>(r->bottom - dv);
}

void qd_OffsetRect(Rect *r, t_int16 dh, t_int16 dv) {
  r->left = static_cast<t_int16>(r->left + dh);
  r->right = static_cast<t_int16>(r->right + dh);
  r->top = static_cast<t_int16>(r->top + dv);
  r->bottom = static_cast<t_int16>(r->bottom + dv);
}

t_atom_long qd_EqualRect(const Rect *a, const Rect *b) {
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Since the right and bottom edges count as inside, a rectangle from 0 to 10 accepts eleven whole
// values of h, 0 through 10.
t_atom_long qd_PtInRect(Point pt, const Rect *r) {
  return r->left <= pt.h && pt.h <= r->right && r->top <= pt.v && pt.v <= r->bottom;
}

// Turns edges into origin and size: 10, 20, 30, 50 gives x 10, y 20, width 20, height 30.
void qd_SetTRect(t_rect *r, double left, double top, double right, double bottom) {
  *r = {left, top, right - left, bottom - top};
}

// The size shrinks by twice the inset because both sides move: x 0 and width 20 with dx 3 give x 3
// and width 14.
void qd_InsetTRect(t_rect *r, double dx, double dy) {
  r->x += dx;
  r->y += dy;
  r->width -= 2 * dx;
  r->height -= 2 * dy;
}

void qd_OffsetTRect(t_rect *r, double dx, double dy) {
  r->x += dx;
  r->y += dy;
}

t_atom_long qd_EqualTRect(const t_rect *a, const t_rect *b) {
  return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}

t_atom_long qd_TPtInTRect(t_pt pt, const t_rect *r) {
  // Comparisons with a coordinate that is not a number are false: such a point is outside.
  return r->x <= pt.x && pt.x <= r->x + r->width && r->y <= pt.y && pt.y <= r->y + r->height;
}

void qd_RectToTRect(const Rect *r, t_rect *t) {
  *t = {static_cast<double>(r->left), static_cast<double>(r->top), static_cast<double>(r->right - r->left),
        static_cast<double>(r->bottom - r->top)};
}

// Truncates the edges rather than the size: x 1.6 and width 2.6 give left 1 and right 4, three
// wide, while qd_TRectToRectZero truncates the width itself and gives 2.
void qd_TRectToRect(const t_rect *t, Rect *r) {
  qd_SetRect(r, to16(t->x), to16(t->y), to16(t->x + t->width), to16(t->y + t->height));
}

void qd_TRectToRectZero(const t_rect *t, Rect *r) { qd_SetRect(r, 0, 0, to16(t->width), to16(t->height)); }

void qd_TRectToTRectZero(const t_rect *src, t_rect *dst) { *dst = {0, 0, src->width, src->height}; }

void qd_PointToTPt(const Point *p, t_pt *t) { *t = {static_cast<double>(p->h), static_cast<double>(p->v)}; }

// For positive values this rounds to the nearest whole number: 2.4 gives 2 and 2.5 gives 3.
void qd_TPtToPoint(const t_pt *t, Point *p) {
  p->h = to16(t->x + 0.5);
  p->v = to16(t->y + 0.5);
}

// ---- Pen drawing
// -----------------------------------------------------------------------------------------------

void qd_MoveTo(t_qd *x, double px, double py) {
  // Outside a recording only the stored pen moves. During one, the path gets a new starting point
  // as well.
  if (recording(x)) jgraphics_move_to(x->g, px, py);
  x->penx = px;
  x->peny = py;
}

void qd_Move(t_qd *x, double dx, double dy) { qd_MoveTo(x, x->penx + dx, x->peny + dy); }

void qd_LineTo(t_qd *x, double px, double py) {
  if (recording(x))
    jgraphics_line_to(x->g, px, py);
  else
    qd_LineSegment(x, x->penx, x->peny, px, py);
  // The pen moves only after the segment is drawn, since the segment starts from the old location.
  // It is kept up during a recording too, so relative moves and lines go on from the right place.
  x->penx = px;
  x->peny = py;
}

void qd_Line(t_qd *x, double dx, double dy) { qd_LineTo(x, x->penx + dx, x->peny + dy); }

// Takes both ends from the caller and leaves the pen location alone.
void qd_LineSegment(t_qd *x, double x1, double y1, double x2, double y2) {
  if (recording(x)) {
    // Recorded points go in exactly as given; the half-pen shift below applies only to lines
    // stroked at once.
    jgraphics_move_to(x->g, x1, y1);
    jgraphics_line_to(x->g, x2, y2);
    return;
  }
  // The pen hangs below and right of its location: the line runs half a pen width in.
  const double h = x->penwidth * 0.5;
  jgraphics_new_path(x->g);
  // With pen width 1, a line from (0, 0) to (10, 0) runs from (0.5, 0.5) to (10.5, 0.5). Square
  // caps add half a unit at each end, so it covers x 0 to 11 and y 0 to 1, both end pixels
  // included.
  jgraphics_move_to(x->g, x1 + h, y1 + h);
  jgraphics_line_to(x->g, x2 + h, y2 + h);
  jgraphics_set_line_width(x->g, x->penwidth);
  // Square caps suit horizontal and vertical lines, whose ends then fall on the pen's own edges;
  // slanted lines get round ones. A line whose ends coincide counts as straight.
  jgraphics_set_line_cap(x->g, x1 == x2 || y1 == y2 ? JGRAPHICS_LINE_CAP_SQUARE : JGRAPHICS_LINE_CAP_ROUND);
  jgraphics_stroke(x->g);
}

// ---- Shapes
// ------------------------------------------------------------------------------------------------------

void qd_PaintTRect(t_qd *x, const t_rect *r) {
  jgraphics_rectangle_fill_fast(x->g, r->x, r->y, r->width, r->height);
}

void qd_EraseTRect(t_qd *x, const t_rect *r) {
  // Only the context's source is switched, so forecolor still holds the colour to put back after
  // the fill. Without that last step later painting would come out in the background colour.
  jgraphics_set_source_jrgba(x->g, &x->backcolor);
  qd_PaintTRect(x, r);
  qd_SetForeJColor(x, &x->forecolor);
}

void qd_PaintTOval(t_qd *x, const t_rect *r) {
  jgraphics_oval(x->g, r->x, r->y, r->width, r->height);
  jgraphics_fill(x->g);
}

void qd_PaintRect(t_qd *x, const Rect *r) {
  const t_rect t = trect(r);
  qd_PaintTRect(x, &t);
}

void qd_EraseRect(t_qd *x, const Rect *r) {
  const t_rect t = trect(r);
  qd_EraseTRect(x, &t);
}

void qd_FrameRect(t_qd *x, const Rect *r) {
  const t_rect t = trect(r);
  // Takes the full rectangle and passes the pen width along, where the oval and rounded frames
  // inset the shape themselves.
  jgraphics_rectangle_draw_fast(x->g, t.x, t.y, t.width, t.height, x->penwidth);
}

void qd_PaintOval(t_qd *x, const Rect *r) {
  const t_rect t = trect(r);
  qd_PaintTOval(x, &t);
}

void qd_FrameOval(t_qd *x, const Rect *r) {
  // A stroke spreads equally to both sides of its path, so half a pen of inset keeps it within the
  // rectangle: for a width of 20 and pen 4, the oval spans 2 to 18 and the ink 0 to 20.
  const t_rect t = inset(trect(r), x->penwidth / 2);
  jgraphics_oval(x->g, t.x, t.y, t.width, t.height);
  stroke_with_pen(x);
}

void qd_PaintArc(t_qd *x, const Rect *r, double startangle, double arcangle) {
  pie_path(x, r, startangle, arcangle);
  jgraphics_fill(x->g);
}

void qd_FramePie(t_qd *x, const Rect *r, double startangle, double arcangle) {
  pie_path(x, r, startangle, arcangle);
  jgraphics_stroke(x->g);
}

void qd_FrameArc(t_qd *x, const Rect *r, double startangle, double arcangle) {
  // Takes half a pen off the radii for the same reason: a width of 20 with pen 4 gives radius 8,
  // inked from 6 to 10.
  arc_path(x, r, startangle, arcangle, x->penwidth / 2);
  stroke_with_pen(x);
}

void qd_PaintRoundRect(t_qd *x, const Rect *r, t_int32 ovalwidth, t_int32 ovalheight) {
  const t_rect t = inset(trect(r), x->penwidth / 2);
  jgraphics_rectangle_rounded(x->g, t.x, t.y, t.width, t.height, ovalwidth, ovalheight);
  // Keeps the path for the stroke that follows; a plain fill would use it up.
  jgraphics_fill_preserve(x->g);
  jgraphics_stroke(x->g);
}

void qd_FrameRoundRect(t_qd *x, const Rect *r, t_int32 ovalwidth, t_int32 ovalheight) {
  const t_rect t = inset(trect(r), x->penwidth / 2);
  jgraphics_rectangle_rounded(x->g, t.x, t.y, t.width, t.height, ovalwidth, ovalheight);
  stroke_with_pen(x);
}

// Filled without a stroke, so no inset is taken and the shape spans the whole rectangle.
void qd_PaintRoundTRect(t_qd *x, const t_rect *r, double ovalwidth, double ovalheight) {
  jgraphics_rectangle_rounded(x->g, r->x, r->y, r->width, r->height, ovalwidth, ovalheight);
  jgraphics_fill(x->g);
}

// ---- Polygons and regions
// -----------------------------------------------------------------------------------------

void qd_OpenPoly(t_qd *x) { open_recording(x, QD_RECORDING_POLYGON); }
void qd_OpenRgn(t_qd *x) { open_recording(x, QD_RECORDING_REGION); }
t_jpath *qd_ClosePoly(t_qd *x) { return close_recording(x, QD_RECORDING_POLYGON); }
t_jpath *qd_CloseRgn(t_qd *x) { return close_recording(x, QD_RECORDING_REGION); }
void qd_PaintPoly(t_qd *x, t_jpath *poly) { draw_path(x, poly, true); }
void qd_FramePoly(t_qd *x, t_jpath *poly) { draw_path(x, poly, false); }
void qd_PaintRgn(t_qd *x, t_jpath *rgn) { draw_path(x, rgn, true); }
void qd_FrameRgn(t_qd *x, t_jpath *rgn) { draw_path(x, rgn, false); }
// Releases a path handed out by qd_ClosePoly. The state plays no part, and the path must not be
// drawn afterwards.
void qd_KillPoly(t_qd *, t_jpath *poly) { jgraphics_path_destroy(poly); }
void qd_DisposeRgn(t_qd *, t_jpath *rgn) { jgraphics_path_destroy(rgn); }

YOL_END_C
