// The pen-and-port drawing layer of older plug-ins: a small state object (class "qd") standing for a
// drawing port, with a pen (location and size), foreground, background and operation colours and a
// polygon or region recorder, bound to one drawing context on which every call draws. Also the
// conversions between the older integer records (Rect, Point, RGBColor) and the graphics layer's.
//
//   t_qd *q = qd_new(g);                 // draws in opaque black, pen 1 x 1
//   qd_RGBForeColor(q, &red);
//   qd_MoveTo(q, 0, 0);
//   qd_LineTo(q, 10, 0);                 // a 1-pixel line, stroked at once
//   qd_OpenPoly(q); ... t_jpath *poly = qd_ClosePoly(q);
//   qd_PaintPoly(q, poly);
//   qd_KillPoly(q, poly);
//   object_free(q);
//
// Nothing checks its arguments: the state, its context and every pointer must be valid. Angles are
// degrees clockwise from 12 o'clock. Integer answers are 1 for true and 0 for false.
#ifndef YOL_JQD_H
#define YOL_JQD_H

#include "yol/ext_mess.h"
#include "yol/jgraphics.h"

YOL_BEGIN_C

// What the recorder is recording.
enum { QD_RECORDING_NONE = 0, QD_RECORDING_POLYGON = 1, QD_RECORDING_REGION = 2 };

typedef struct _qd {
  t_object ob;
  double penx, peny;  // the pen location
  t_jgraphics *g;     // the context drawn on (not owned)
  t_jrgba forecolor;
  t_jrgba backcolor;
  double penwidth, penheight;  // only the width is drawn with
  t_int16 recording;           // QD_RECORDING_
  double reserved_d1, reserved_d2;
  t_int32 reserved_w;
  t_int16 reserved_s1, reserved_s2, reserved_s3;
  t_jrgba opcolor;  // stored and handed back; nothing draws with it
} t_qd;

// ---- State, pen and colours
// --------------------------------------------------------------------------------

void qd_initclass(void);  // once, at start-up
t_qd *qd_new(t_jgraphics *g);
// Binds the context and resets pen, recorder, foreground and background (both opaque black) and the
// operation colour's red, green and blue.
void qd_initialize(t_qd *x, t_jgraphics *g);
// Pen, colours, recorder and the reserved doubles and 16-bit words; not the context.
void qd_copystate(t_qd *dst, t_qd *src);
void qd_PenNormal(t_qd *x);
void qd_PenSize(t_qd *x, double width, double height);
void qd_GetPenSize(t_qd *x, double *width, double *height);
void qd_GetPenLoc(t_qd *x, double *px, double *py);
void qd_SetForeJColor(t_qd *x, t_jrgba *c);  // also the context's source colour
void qd_SetBackJColor(t_qd *x, t_jrgba *c);
void qd_SetOpJColor(t_qd *x, t_jrgba *c);
void qd_GetForeJColor(t_qd *x, t_jrgba *c);
void qd_GetBackJColor(t_qd *x, t_jrgba *c);
void qd_GetOpJColor(t_qd *x, t_jrgba *c);
// 16-bit channels to doubles (alpha 1) and back (channel x 65535 + 0.5, truncated; not clamped).
void qd_RGBColorToJRGBA(const RGBColor *rgb, t_jrgba *c);
void qd_JRGBAToRGBColor(const t_jrgba *c, RGBColor *rgb);
void qd_RGBForeColor(t_qd *x, const RGBColor *rgb);
void qd_RGBBackColor(t_qd *x, const RGBColor *rgb);
void qd_OpColor(t_qd *x, const RGBColor *rgb);
void qd_GetForeColor(t_qd *x, RGBColor *rgb);
void qd_GetBackColor(t_qd *x, RGBColor *rgb);
void qd_GetPortOpColor(t_qd *x, RGBColor *rgb);
void qd_BoxcolorIndexForeColor(t_qd *x, t_int16 index);  // the box colour table, 1 to 16
void qd_IndexForeColor(t_qd *x, t_int16 index);          // the system palette
void qd_IndexBackColor(t_qd *x, t_int16 index);
void qd_Black(t_qd *x);
void qd_White(t_qd *x);
void qd_SetCPixel(t_jsurface *s, t_int32 x, t_int32 y, const RGBColor *rgb);
void qd_GetCPixel(t_jsurface *s, double x, double y, RGBColor *rgb);

// ---- Rectangles and points
// -----------------------------------------------------------------------------------

void qd_SetRect(Rect *r, t_int16 left, t_int16 top, t_int16 right, t_int16 bottom);
void qd_InsetRect(Rect *r, t_int16 dh, t_int16 dv);
void qd_OffsetRect(Rect *r, t_int16 dh, t_int16 dv);
t_atom_long qd_EqualRect(const Rect *a, const Rect *b);
t_atom_long qd_PtInRect(Point pt, const Rect *r);  // all four edges inside
void qd_SetTRect(t_rect *r, double left, double top, double right, double bottom);
void qd_InsetTRect(t_rect *r, double dx, double dy);
void qd_OffsetTRect(t_rect *r, double dx, double dy);
t_atom_long qd_EqualTRect(const t_rect *a, const t_rect *b);
t_atom_long qd_TPtInTRect(t_pt pt, const t_rect *r);  // edges inside
void qd_RectToTRect(const Rect *r, t_rect *t);
void qd_TRectToRect(const t_rect *t, Rect *r);      // truncated toward zero
void qd_TRectToRectZero(const t_rect *t, Rect *r);  // at the origin
void qd_TRectToTRectZero(const t_rect *src, t_rect *dst);
void qd_PointToTPt(const Point *p, t_pt *t);
void qd_TPtToPoint(const t_pt *t, Point *p);  // each coordinate + 0.5, truncated

// ---- Pen drawing
// -----------------------------------------------------------------------------------------------

void qd_MoveTo(t_qd *x, double px, double py);
void qd_Move(t_qd *x, double dx, double dy);
void qd_LineTo(t_qd *x, double px, double py);
void qd_Line(t_qd *x, double dx, double dy);
void qd_LineSegment(t_qd *x, double x1, double y1, double x2, double y2);

// ---- Shapes: added to the context's current path, which the fill or stroke consumes -----------------------

void qd_PaintTRect(t_qd *x, const t_rect *r);
void qd_EraseTRect(t_qd *x, const t_rect *r);  // in the background; the foreground is the source after
void qd_PaintTOval(t_qd *x, const t_rect *r);
void qd_PaintRect(t_qd *x, const Rect *r);
void qd_EraseRect(t_qd *x, const Rect *r);
void qd_FrameRect(t_qd *x, const Rect *r);  // the outline inside the rectangle, pen width thick
void qd_PaintOval(t_qd *x, const Rect *r);
void qd_FrameOval(t_qd *x, const Rect *r);
void qd_PaintArc(t_qd *x, const Rect *r, double startangle, double arcangle);  // a wedge
void qd_FrameArc(t_qd *x, const Rect *r, double startangle, double arcangle);
void qd_FramePie(t_qd *x, const Rect *r, double startangle, double arcangle);
void qd_PaintRoundRect(t_qd *x, const Rect *r, t_int32 ovalwidth, t_int32 ovalheight);
void qd_FrameRoundRect(t_qd *x, const Rect *r, t_int32 ovalwidth, t_int32 ovalheight);
void qd_PaintRoundTRect(t_qd *x, const t_rect *r, double ovalwidth, double ovalheight);

// ---- Polygons and regions: recorded in the context's current path
// ---------------------------------------------

void qd_OpenPoly(t_qd *x);  // nothing while anything is recorded
void qd_OpenRgn(t_qd *x);
t_jpath *qd_ClosePoly(t_qd *x);  // the caller's path; null when no polygon is recorded
t_jpath *qd_CloseRgn(t_qd *x);
void qd_PaintPoly(t_qd *x, t_jpath *poly);
void qd_FramePoly(t_qd *x, t_jpath *poly);
void qd_PaintRgn(t_qd *x, t_jpath *rgn);
void qd_FrameRgn(t_qd *x, t_jpath *rgn);
void qd_KillPoly(t_qd *x, t_jpath *poly);
void qd_DisposeRgn(t_qd *x, t_jpath *rgn);

YOL_END_C

#endif
