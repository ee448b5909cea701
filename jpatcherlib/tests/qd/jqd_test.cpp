// The pen-and-port layer drawing into images in process: its defaults, the pen's geometry, arcs,
// the recorder of polygons and regions, the state copy, the conversions of the older records, and
// a scene of every shape compared with its reference image.
#include <cmath>

#include "graphics/graphics_fixture.h"
#include "patcher_fixture.h"
#include "yol/ext_object.h"
#include "yol/jqd.h"

namespace {

using graphicstest::Canvas;

// A derived fixture for the tests that build a t_qd. GoogleTest constructs it anew and runs SetUp
// before each test, so qd_initclass is called once per test and has to bear repeated calls in one
// process.
class QdTest : public patchertest::PatcherFixture {
 protected:
  void SetUp() override { qd_initclass(); }
};

// The state freed with the canvas it draws on.
struct Port {
  // The canvas is declared before q, so canvas.g already exists when qd_new receives it. The
  // destructor body runs before members are destroyed, so the state goes while its context is
  // still alive. Swapping the two members would break the first half of this.
  Port(int w, int h) : canvas(w, h), q(qd_new(canvas.g)) {}
  ~Port() { object_free(q); }
  Canvas canvas;
  t_qd *q;
};

// Compares all four channels, so a fully transparent pixel, whose colour channels are also zero,
// does not pass as black.
bool opaque_black(const juce::Colour &c) { return c.getARGB() == 0xff000000; }

TEST_F(QdTest, ANewPortDrawsOpaqueBlackAndErasesInOpaqueBlack) {
  Port p(20, 20);
  Rect r;
  qd_SetRect(&r, 2, 2, 8, 8);
  qd_PaintRect(p.q, &r);
  EXPECT_TRUE(opaque_black(p.canvas.at(4, 4)));
  qd_SetRect(&r, 10, 10, 18, 18);
  qd_EraseRect(p.q, &r);  // no background set yet
  EXPECT_TRUE(opaque_black(p.canvas.at(14, 14)));
  t_jrgba op;
  qd_GetOpJColor(p.q, &op);
  EXPECT_EQ(op.alpha, 0);  // a new object's operation colour is all zero

  // An erase leaves the foreground as the source, whatever the source was.
  const RGBColor red = {65535, 0, 0}, white = {65535, 65535, 65535};
  qd_RGBForeColor(p.q, &red);
  qd_RGBBackColor(p.q, &white);
  // Green is set on the context directly, bypassing the layer. The last paint must still come out
  // red: the erase has to put back the stored foreground, not the source it found.
  jgraphics_set_source_rgba(p.canvas.g, 0, 1, 0, 1);
  qd_SetRect(&r, 0, 0, 20, 20);
  qd_EraseRect(p.q, &r);
  EXPECT_EQ(p.canvas.at(14, 14), juce::Colours::white);
  qd_SetRect(&r, 0, 0, 4, 4);
  qd_PaintRect(p.q, &r);
  EXPECT_EQ(p.canvas.at(1, 1), juce::Colours::red);
}

TEST_F(QdTest, AFramedRectangleIsThePenWidthThickOnEverySide) {
  Port p(20, 20);
  qd_PenSize(p.q, 3, 5);  // the height is never drawn with
  Rect r;
  qd_SetRect(&r, 2, 2, 18, 16);
  qd_FrameRect(p.q, &r);
  // The runs alternate painted and unpainted, starting with painted. Row 9 begins with 0 painted,
  // then 2 clear, the left side at x 2 to 4, 10 clear, the right side at 15 to 17, and 2 clear.
  // The frame thus lies wholly inside the rectangle.
  EXPECT_EQ(p.canvas.runs(9, 0, 20), (std::vector<int>{0, 2, 3, 10, 3, 2}));  // a row across
  EXPECT_EQ(p.canvas.column_count(9, 0, 20), 6);                              // 3 at the top, 3 below
  // The top side covers y 2 to 4 and the bottom one 13 to 15. Had the pen height of 5 been used,
  // rows 5 and 12 would be painted too.
  EXPECT_TRUE(p.canvas.painted(9, 4));
  EXPECT_FALSE(p.canvas.painted(9, 5));
  EXPECT_TRUE(p.canvas.painted(9, 13));
  EXPECT_FALSE(p.canvas.painted(9, 12));
}

TEST_F(QdTest, PenLinesHangBelowRightOfThePenWithSquareCapsWhenStraight) {
  Port p(20, 8);
  qd_PenSize(p.q, 2, 2);
  qd_MoveTo(p.q, 0, 0);
  qd_LineTo(p.q, 10, 0);  // (1, 1) to (11, 1), 2 wide, square caps one more on each end
  EXPECT_EQ(jgraphics_get_line_cap(p.canvas.g), JGRAPHICS_LINE_CAP_SQUARE);
  EXPECT_EQ(p.canvas.runs(0, 0, 20), (std::vector<int>{12, 8}));
  EXPECT_EQ(p.canvas.runs(1, 0, 20), (std::vector<int>{12, 8}));
  EXPECT_FALSE(p.canvas.painted(4, 2));
  // The reported location is the logical pen, without the half-pen shift used for stroking. The
  // relative qd_Line below starts from it: (10, 0) plus (5, 5) gives (15, 5).
  double x, y;
  qd_GetPenLoc(p.q, &x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 0);
  qd_Line(p.q, 5, 5);  // a diagonal
  EXPECT_EQ(jgraphics_get_line_cap(p.canvas.g), JGRAPHICS_LINE_CAP_ROUND);
  qd_GetPenLoc(p.q, &x, &y);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 5);
}

TEST_F(QdTest, APaintedArcIsAWedgeClockwiseFromTwelve) {
  Port p(40, 40);
  Rect r;
  qd_SetRect(&r, 0, 0, 40, 40);
  qd_PaintArc(p.q, &r, 0, 90);  // 12 to 3 o'clock
  // The centre is (20, 20). The three painted probes sit in the middle and near both edges of the
  // upper right quarter, and the three clear ones in the other quarters, so a wrong zero angle or
  // direction shows up.
  EXPECT_TRUE(p.canvas.painted(30, 10));
  EXPECT_TRUE(p.canvas.painted(21, 2));  // just right of 12 o'clock
  EXPECT_TRUE(p.canvas.painted(38, 19));
  EXPECT_FALSE(p.canvas.painted(10, 10));
  EXPECT_FALSE(p.canvas.painted(30, 30));
  EXPECT_FALSE(p.canvas.painted(10, 30));
}

TEST_F(QdTest, ThePolygonRecorderRecordsOneKindAtATime) {
  Port p(20, 20);
  qd_OpenPoly(p.q);
  qd_OpenRgn(p.q);  // nothing while a polygon is open
  EXPECT_EQ(p.q->recording, QD_RECORDING_POLYGON);
  qd_MoveTo(p.q, 0, 0);
  qd_LineTo(p.q, 20, 0);
  qd_LineTo(p.q, 0, 20);
  EXPECT_FALSE(p.canvas.painted(5, 0));  // recorded, not drawn
  // Closing the wrong kind returns null and must leave the polygon open, since qd_ClosePoly still
  // has to return it.
  EXPECT_EQ(qd_CloseRgn(p.q), nullptr);
  t_jpath *poly = qd_ClosePoly(p.q);
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(p.q->recording, QD_RECORDING_NONE);
  EXPECT_EQ(qd_ClosePoly(p.q), nullptr);
  qd_PaintPoly(p.q, poly);
  // The two recorded lines give three corners, and the fill closes the third side. Points with x +
  // y below 20 are inside, so (4, 4) is painted and (15, 15) is not.
  EXPECT_TRUE(p.canvas.painted(4, 4));
  EXPECT_FALSE(p.canvas.painted(15, 15));
  qd_KillPoly(p.q, poly);
}

TEST_F(QdTest, AnOvalPaintedWhileRecordingConsumesTheRecording) {
  Port p(40, 20);
  qd_OpenPoly(p.q);
  qd_MoveTo(p.q, 0, 0);
  qd_LineTo(p.q, 10, 0);
  qd_LineTo(p.q, 0, 10);
  Rect r;
  qd_SetRect(&r, 20, 0, 40, 20);
  qd_PaintOval(p.q, &r);
  EXPECT_TRUE(p.canvas.painted(30, 10));
  EXPECT_TRUE(p.canvas.painted(2, 2));  // the triangle recorded so far went with the fill
  t_jpath *poly = qd_ClosePoly(p.q);
  ASSERT_NE(poly, nullptr);
  // The first canvas already shows the triangle and the oval, so only a fresh one can tell that
  // the returned path, though not null, holds neither.
  Canvas other(40, 20);
  t_qd *q2 = qd_new(other.g);
  qd_PaintPoly(q2, poly);
  EXPECT_FALSE(other.painted(2, 2));  // the polygon went with the oval's fill
  EXPECT_FALSE(other.painted(30, 10));
  qd_KillPoly(q2, poly);
  object_free(q2);
}

TEST_F(QdTest, CopiedStateLeavesTheDestinationsContextAndSource) {
  Port src(10, 10), dst(10, 10);
  const RGBColor red = {65535, 0, 0};
  qd_RGBForeColor(src.q, &red);
  qd_PenSize(src.q, 4, 6);
  qd_MoveTo(src.q, 3, 7);
  // A marker that a plain copy of the whole structure would carry over; the destination must keep
  // its 0.
  src.q->reserved_w = 9;
  qd_copystate(dst.q, src.q);
  EXPECT_EQ(dst.q->g, dst.canvas.g);
  EXPECT_EQ(dst.q->reserved_w, 0);
  RGBColor fore;
  qd_GetForeColor(dst.q, &fore);
  EXPECT_EQ(fore.red, 65535);
  double w, h, x, y;
  qd_GetPenSize(dst.q, &w, &h);
  qd_GetPenLoc(dst.q, &x, &y);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 7);
  Rect r;
  qd_SetRect(&r, 0, 0, 10, 10);
  qd_PaintRect(dst.q, &r);
  EXPECT_TRUE(opaque_black(dst.canvas.at(5, 5)));  // its context's source is still black
}

TEST(QdRecords, ConversionsOfTheOlderRecords) {
  Rect r;
  qd_SetRect(&r, 0, 0, 10, 10);
  struct PointCase {
    t_int16 h, v;
    // The right and bottom edges count as inside: 10 is in the range 0 to 10, while 11 and -1 are
    // out.
    t_atom_long inside;
  } const points[] = {{10, 5, 1}, {5, 10, 1}, {0, 0, 1}, {11, 5, 0}, {5, -1, 0}};
  for (const PointCase &c : points) {
    Point pt;
    pt.h = c.h;
    pt.v = c.v;
    EXPECT_EQ(qd_PtInRect(pt, &r), c.inside) << c.h << "," << c.v;
  }

  struct RectCase {
    t_rect t;
    // Edges are truncated toward zero, after the size is added to the origin. In the first case
    // -0.5 gives 0 and -0.5 + 10 = 9.5 gives 9. In the second, 1.9 + 0.2 = 2.1 gives 2, where
    // truncating origin and width separately would give 1.
    t_int16 left, top, right, bottom;
  } const rects[] = {{{-0.5, 1.9, 10, 10}, 0, 1, 9, 11}, {{1.9, -1.5, 0.2, 3}, 1, -1, 2, 1}};
  for (const RectCase &c : rects) {
    qd_TRectToRect(&c.t, &r);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.right, c.right);
    EXPECT_EQ(r.bottom, c.bottom);
  }
  // Points round instead, with halves going up: 2.5 becomes 3 and -2.5 becomes -2, not -3.
  const t_pt tp = {2.5, -2.5};
  Point pt;
  qd_TPtToPoint(&tp, &pt);
  EXPECT_EQ(pt.h, 3);
  EXPECT_EQ(pt.v, -2);

  struct ColourCase {
    double channel;
    t_uint16 value;
  } const colours[] = {{0.5, 32768}, {1.0, 65535}, {0.0, 0}, {1.0 / 65535, 1}};
  for (const ColourCase &c : colours) {
    // RGBColor has no alpha, so the 0.3 is lost and the way back yields 1. The tolerance covers
    // the 16-bit step: 0.5 returns as 32768 / 65535, about 0.0000076 too high.
    const t_jrgba j = {c.channel, c.channel, c.channel, 0.3};
    RGBColor rgb;
    qd_JRGBAToRGBColor(&j, &rgb);
    EXPECT_EQ(rgb.red, c.value) << c.channel;
    t_jrgba back;
    qd_RGBColorToJRGBA(&rgb, &back);
    EXPECT_EQ(back.alpha, 1);
    EXPECT_NEAR(back.red, c.channel, 1e-5);
  }
  t_rect t;
  qd_SetTRect(&t, 1, 2, 11, 22);
  qd_InsetTRect(&t, 1, 2);
  EXPECT_EQ(qd_TPtInTRect(t_pt{10, 20}, &t), 1);
  // Comparisons with NaN are false, so the containment test has to treat a failed comparison as
  // outside.
  EXPECT_EQ(qd_TPtInTRect(t_pt{std::nan(""), 10}, &t), 0);
}

// Every shape of the layer on one canvas, as a person has looked at it.
TEST_F(QdTest, EveryShapeMatchesItsReferenceImage) {
  // The shapes occupy separate areas, so a difference from the reference points to one of them.
  // Moving or adding a shape changes the picture and needs a new reference image.
  Port p(160, 100);
  const RGBColor white = {65535, 65535, 65535}, blue = {0, 0, 65535}, red = {65535, 0, 0},
                 green = {0, 40000, 0};
  qd_RGBBackColor(p.q, &white);
  Rect r;
  qd_SetRect(&r, 0, 0, 160, 100);
  qd_EraseRect(p.q, &r);

  qd_RGBForeColor(p.q, &blue);
  qd_PenSize(p.q, 3, 3);
  qd_SetRect(&r, 5, 5, 45, 35);
  qd_FrameRect(p.q, &r);
  qd_SetRect(&r, 50, 5, 90, 35);
  qd_FrameOval(p.q, &r);
  qd_SetRect(&r, 95, 5, 155, 35);
  qd_FrameRoundRect(p.q, &r, 16, 16);

  qd_RGBForeColor(p.q, &red);
  qd_SetRect(&r, 5, 40, 45, 80);
  qd_PaintArc(p.q, &r, 45, 270);
  qd_SetRect(&r, 50, 40, 90, 80);
  qd_FrameArc(p.q, &r, -90, 180);
  qd_SetRect(&r, 95, 40, 125, 70);
  qd_PaintOval(p.q, &r);
  qd_SetRect(&r, 128, 40, 155, 70);
  qd_PaintRoundRect(p.q, &r, 10, 10);

  qd_RGBForeColor(p.q, &green);
  qd_PenSize(p.q, 1, 1);
  qd_MoveTo(p.q, 5, 90);
  qd_LineTo(p.q, 60, 90);
  qd_LineSegment(p.q, 65, 98, 85, 84);
  qd_OpenRgn(p.q);
  qd_MoveTo(p.q, 95, 95);
  qd_LineTo(p.q, 120, 75);
  qd_LineTo(p.q, 145, 95);
  t_jpath *rgn = qd_CloseRgn(p.q);
  ASSERT_NE(rgn, nullptr);
  // The same region is filled and then outlined, so painting must leave the path usable. It is
  // released only after both calls.
  qd_PaintRgn(p.q, rgn);
  qd_Black(p.q);
  qd_FrameRgn(p.q, rgn);
  qd_DisposeRgn(p.q, rgn);
  EXPECT_TRUE(graphicstest::matches_reference(*p.canvas.surface->image, "qd/shapes.png", 8));
}

}  // namespace
